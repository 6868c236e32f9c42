// The safety-factor rules of road bridges: every line of "nachweise-probe
// factors" against the tables transcribed by hand (fixtures/
// factor-tables.txt), whose sources are evaluated against the document
// under test as the nad library reads it; once for "EC-Standardparameter"
// and once for a document made by nadtool in which every row the rules
// read has a value of its own. Then the rules' edge cases as direct calls.
#include "demo_run_util.h"
#include "nad.h"
#include "nw_test_util.h"
#include "nwcodes.h"
#include "nwrules.h"
#include "tool_run_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test_nwrules {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// ---- The transcribed tables ----------------------------------------------------------

struct FxRow {
    // codes is "other" or a comma list of numbers and ranges, condition is "-" or one of the words
    // fx_holds knows. The values stay text, in the CSV's order leading, accompanying,
    // unfavourable, favourable, because evaluate needs the table and the document to turn them
    // into numbers.
    std::string codes, condition;
    std::string values[4];
};

struct FxType {
    int code;
    std::vector<std::string> variants; // empty: all
};

// The rows are tried from the top and the first match counts, so their order in the text file
// matters. situation picks the first index of EC0.bridge_factors; nad_scatter makes the r_ values
// come from the document's EC2 part instead of the four built-in ones.
struct FxTable {
    std::string name;
    std::vector<FxType> types;
    int situation = 0;
    bool nad_scatter = false;
    std::vector<FxRow> rows;
};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    // getline yields no part after a separator at the very end: "a;b;" gives two parts, and an
    // empty string gives none. A table row whose sixth cell is empty therefore comes out with five
    // cells and is reported by read_tables.
    while (std::getline(in, part, by))
        parts.push_back(trim(part));
    return parts;
}

// A line starting with "TABLE " opens a table, and the rows after it are added to the last one
// opened. Unknown words on that line are passed over without a message. If the file can't be
// opened the result is empty, which the count of 42 in the first golden test catches.
std::vector<FxTable> read_tables() {
    std::vector<FxTable> tables;
    std::ifstream in(kFixtures + "factor-tables.txt");
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("TABLE ", 0) == 0) {
            FxTable t;
            std::istringstream words(line.substr(6));
            words >> t.name;
            std::string word;
            while (words >> word) {
                if (word.rfind("types=", 0) == 0) {
                    // "571[p=3|p=4]" inside a comma list: split outside brackets.
                    std::string list = word.substr(6), item;
                    int depth = 0;
                    // The comma added at the end flushes the last entry without a second copy of
                    // the code below. For "331,571[p=3|p=4]" the first comma stores 331, depth is
                    // 1 inside the brackets, and the added comma, at depth 0 again, stores 571
                    // with the variants p=3 and p=4.
                    for (char c : list + ",") {
                        if (c == ',' && depth == 0) {
                            FxType type;
                            size_t open = item.find('[');
                            type.code = std::atoi(item.substr(0, open).c_str());
                            // Without a bracket open is npos and the whole item is the number.
                            // Otherwise the length leaves out the number and both brackets:
                            // "571[p=3|p=4]" has 12 characters and open is 3, so 12 - 3 - 2 = 7
                            // characters remain, "p=3|p=4".
                            if (open != std::string::npos)
                                type.variants =
                                    split(item.substr(open + 1, item.size() - open - 2), '|');
                            t.types.push_back(type);
                            item.clear();
                            continue;
                        }
                        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
                        item += c;
                    }
                } else if (word.rfind("situation=", 0) == 0) {
                    t.situation = std::atoi(word.c_str() + 10);
                } else if (word == "scatter=nad") {
                    t.nad_scatter = true;
                }
            }
            tables.push_back(t);
            continue;
        }
        std::vector<std::string> cells = split(line, ';');
        EXPECT_EQ(cells.size(), 6u) << line;
        // EXPECT records the failure and goes on, so the row must be skipped here: with fewer
        // cells cells[5] would lie outside the vector, and tables.back() is undefined before the
        // first TABLE line.
        if (cells.size() != 6 || tables.empty()) continue;
        FxRow row{cells[0], cells[1], {cells[2], cells[3], cells[4], cells[5]}};
        tables.back().rows.push_back(row);
    }
    return tables;
}

bool fx_covers(const std::string& codes, int code) {
    if (codes == "other") return true;
    for (const std::string& range : split(codes, ',')) {
        // A lone number is a range of its own: 105 gives low = high = 105, while 100-104 includes
        // both ends.
        size_t dash = range.find('-');
        int low = std::atoi(range.substr(0, dash).c_str());
        int high = dash == std::string::npos ? low : std::atoi(range.substr(dash + 1).c_str());
        if (code >= low && code <= high) return true;
    }
    return false;
}

// ---- The document under test -------------------------------------------------------------

struct FxDocument {
    // doc starts zeroed, so the destructor finds defined contents even if loading failed. The
    // object owns the tables of doc.ec1 and is handed on by reference; a copy would make a second
    // destructor run on the same tables.
    NAD_DOCUMENT doc{};
    ~FxDocument() { Free_EC1_Tables(&doc.ec1); }
    double field(const std::string& name) const {
        double v = 0;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A misspelt field name thus yields 0 and a failure that names it.
        EXPECT_EQ(Get_NAD_Field(&doc, name.c_str(), &v), 1) << name;
        return v;
    }
};

// Row index within one situation of EC0.bridge_factors: in a table with situation=2, "sup(E)"
// reads EC0.bridge_factors[2][14][0], which is 1.53 in Testwerte.
const std::map<std::string, int> kBridgeRows = {{"G", 0},  {"PL", 1}, {"SL", 4},
                                                {"QR", 6}, {"QF", 7}, {"Q", 10},
                                                {"T", 12}, {"A", 13}, {"E", 14}};
const std::map<std::string, int> kPsiRows = {
    {"TS", 0}, {"UDL", 1}, {"FW", 2}, {"W", 8}, {"TL", 11}};

struct FxLine {
    int type, code, present;
    std::string variant;
};

// One value of a transcribed row.
double evaluate(const std::string& source, const FxTable& t, const FxDocument& d) {
    char* end = nullptr;
    double number = std::strtod(source.c_str(), &end);
    // strtod also reads "inf" as infinity. For "inf(G)" it stops at the bracket, so neither this
    // test nor the one for '*' applies, and the name is looked up further down. The comparison
    // with the start rejects an empty source, where *end is 0 as well.
    if (*end == 0 && end != source.c_str()) return number;
    if (*end == '*' && end != source.c_str()) return number * evaluate(end + 1, t, d);
    // A product without a leading number is split at its first star and both sides are evaluated
    // on their own, for example 1.57 * 1.32 for a bridge factor times r_sup_post of Testwerte.
    size_t star = source.find('*');
    if (star != std::string::npos)
        return evaluate(source.substr(0, star), t, d) * evaluate(source.substr(star + 1), t, d);
    if (source.rfind("r_", 0) == 0) {
        if (t.nad_scatter) return d.field("EC2." + source);
        const std::map<std::string, double> builtin = {{"r_sup_pretensioned", 1.05},
                                                       {"r_sup_post", 1.10},
                                                       {"r_inf_pretensioned", 0.95},
                                                       {"r_inf_post", 0.90}};
        EXPECT_EQ(builtin.count(source), 1u) << source;
        return builtin.count(source) ? builtin.at(source) : -99;
    }
    size_t open = source.find('('), close = source.find(')');
    std::string function = source.substr(0, open);
    std::string row = source.substr(open + 1, close - open - 1);
    if (function.rfind("psi", 0) == 0) {
        EXPECT_EQ(kPsiRows.count(row), 1u) << source;
        // "psi1(TS)" becomes EC0.bridge_psi[0][1]: the row comes from the map, the column from
        // what follows "psi".
        return d.field("EC0.bridge_psi[" + std::to_string(kPsiRows.at(row)) + "][" +
                       function.substr(3) + "]");
    }
    EXPECT_EQ(kBridgeRows.count(row), 1u) << source;
    std::string base = "EC0.bridge_factors[" + std::to_string(t.situation) + "][" +
                       std::to_string(kBridgeRows.at(row)) + "]";
    double sup = d.field(base + "[0]"), inf = d.field(base + "[1]");
    // The '!' stands at the end of the function name, as in "sup!(E)". The pair is taken as 1/1
    // only if both values are 0; with a single 0 it stays as read. So 0/0 in situation 2 of the
    // standard document counts as 1/1, whereas 1.53/1.54 of Testwerte is left alone.
    if (function.back() == '!' && sup == 0 && inf == 0) sup = inf = 1;
    return function[0] == 's' ? sup : inf;
}

bool fx_holds(const std::string& c, const FxLine& line, const FxDocument& d) {
    // A variant of another sort, such as "-" or "Situation=1", leaves p and q at 0. It therefore
    // satisfies "p!=2" and "q!=1,2" as well.
    int p = line.variant.rfind("p=", 0) == 0 ? std::atoi(line.variant.c_str() + 2) : 0;
    int q = line.variant.rfind("q=", 0) == 0 ? std::atoi(line.variant.c_str() + 2) : 0;
    if (c == "-") return true;
    if (c == "108=0") return line.present == 0;
    if (c == "108=1") return line.present == 1;
    if (c == "p=2") return p == 2;
    if (c == "p!=2") return p != 2;
    if (c == "q=1") return q == 1;
    if (c == "q=2") return q == 2;
    if (c == "q!=1,2") return q != 1 && q != 2;
    if (c == "s=0") return d.doc.ec2.na_switch == 0;
    if (c == "s!=0") return d.doc.ec2.na_switch != 0;
    if (c == "type=63") return line.type == 63;
    ADD_FAILURE() << "Bedingung " << c;
    return false;
}

// Searches to the end instead of stopping at the first hit, so that two tables claiming the same
// type and variant are noticed. A type listed without variants matches whatever the variant is.
// The result points into tables, which has to outlive it; null means that no table covers the
// line.
const FxTable* table_of(const std::vector<FxTable>& tables, const FxLine& line) {
    const FxTable* found = nullptr;
    for (const FxTable& t : tables)
        for (const FxType& type : t.types) {
            if (type.code != line.type) continue;
            bool variant = type.variants.empty();
            for (const std::string& v : type.variants)
                variant = variant || v == line.variant;
            if (!variant) continue;
            EXPECT_EQ(found, nullptr) << "zwei Tabellen für " << line.type << " " << line.variant;
            found = &t;
        }
    return found;
}

// Compares every line of the probe's CSV with the tables; the number of
// lines each table covered.
std::map<std::string, int>
compare_factors(const std::string& csv, const std::vector<FxTable>& tables, const FxDocument& d) {
    std::map<std::string, int> used;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Typcode,Aktionscode,Variante,Code108,leitend,begleitend,unguenstig,guenstig");
    int failures = 0;
    // After 20 failures the rest of the CSV is not read. The counts returned are then too small,
    // so the callers' checks of them can fail as a consequence.
    while (std::getline(in, line) && failures < 20) {
        std::vector<std::string> f = split(line, ',');
        if (f.size() != 8) {
            ADD_FAILURE() << line;
            ++failures;
            continue;
        }
        // The braces follow the field order type, code, present, variant, so column 3 comes before
        // column 2.
        FxLine l{std::atoi(f[0].c_str()), std::atoi(f[1].c_str()), std::atoi(f[3].c_str()), f[2]};
        const FxTable* t = table_of(tables, l);
        if (!t) {
            ADD_FAILURE() << "keine Tabelle: " << line;
            ++failures;
            continue;
        }
        ++used[t->name];
        // Stays "?" if no row covers the code under its condition; the probe's text has three
        // commas in it and so cannot equal this.
        std::string expected = "?";
        for (const FxRow& row : t->rows) {
            if (!fx_covers(row.codes, l.code) || !fx_holds(row.condition, l, d)) continue;
            char text[200];
            // Compared as text with four decimals, the form of the probe's numbers; a difference
            // that vanishes in this rounding is not seen.
            std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f,%.4f", evaluate(row.values[0], *t, d),
                          evaluate(row.values[1], *t, d), evaluate(row.values[2], *t, d),
                          evaluate(row.values[3], *t, d));
            expected = text;
            break;
        }
        std::string got = f[4] + "," + f[5] + "," + f[6] + "," + f[7];
        if (got != expected) {
            ADD_FAILURE() << t->name << ": " << line << " erwartet " << expected;
            ++failures;
        }
    }
    return used;
}

class NwFactorGolden : public DemoRunTest {
  protected:
    std::string dram;
    void SetUp() override {
        DemoRunTest::SetUp();
        dram = dir + "/DRAM";
        std::filesystem::create_directories(dram + "/NADS");
        // These go into env, the environment of the child processes. load() sets the same two
        // paths in the test's own process, so that both sides of the comparison read the same
        // documents.
        Nw_Set_Env(env, "DATA", TROV_DATA_DIR);
        Nw_Set_Env(env, "DRAM", dram);
        // The fixture document as user document 1.
        TempDir t("nwrules");
        ToolRun made =
            run_tool(t, "nadtool", {"make", kFixtures + "brueckenwerte.txt", dram + "/NADS/1.NAD"});
        ASSERT_EQ(made.code, 0) << made.err;
    }
    // The current object: an application whose number the rule situation
    // accepts or not.
    void application(int number) {
        std::ofstream(dir + "/CUR.OBJ") << "AKTE\nBAUTEIL\nSUFFIX\nTRAEGER\n"
                                        << number << "\n1\n1.0\nAB12\n";
        Nw_Set_Env(env, "TROVOBJ", dir + "/CUR.OBJ");
    }
    // The environment is the fixture's env, so application() has to be called before this if the
    // run is to find TROVOBJ in it.
    ToolRun factors(const std::vector<std::string>& args) {
        TempDir t("nwrules");
        ToolRunInput input;
        input.env = &env;
        std::vector<std::string> all = {"factors"};
        all.insert(all.end(), args.begin(), args.end());
        return run_tool(t, "nachweise-probe", all, input);
    }
    void load(FxDocument& d, int number, const char* name) {
        NwScopedEnv scope;
        scope.set("DATA", TROV_DATA_DIR);
        scope.set("DRAM", dram);
        ASSERT_EQ(Load_NAD(number, name, &d.doc), 1) << name;
    }
};

TEST_F(NwFactorGolden, EveryLineFollowsTheTablesOfTheStandardDocument) {
    std::vector<FxTable> tables = read_tables();
    ASSERT_EQ(tables.size(), 42u); // F1-F9, U1-U3, S1-S14, N1-N14, two for the rest
    application(114);
    ToolRun run = factors({"--nad", "EC-Standardparameter"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("Hinweis"), std::string::npos) << run.err;
    FxDocument d;
    load(d, 0, "Standard");
    ASSERT_EQ(d.doc.ec2.na_switch, 0);
    std::map<std::string, int> used = compare_factors(run.out, tables, d);
    // Every table was reached, each type code with every variant, with and
    // without possible settlements, for the action codes 100 to 128.
    for (const FxTable& t : tables) {
        // Counts the type and variant pairs of the table. Each pair has 2 lines for Code108 times
        // 29 for the codes 100 to 128, so a table with one plain type covers 58 lines, and S5 with
        // 3 * 3 pairs covers 522. 61 and 91 listed without variants add nothing here; the tables
        // named below get their number set directly.
        int expected = 0;
        for (const FxType& type : t.types)
            expected += int(type.variants.empty() ? (type.code == 61 || type.code == 91 ? 0 : 1)
                                                  : type.variants.size());
        if (t.name == "S3" || t.name == "S9" || t.name == "S12") expected = 6;
        if (t.name == "S5") expected = 3 * 3;
        EXPECT_EQ(used[t.name], expected * 2 * 29) << t.name;
    }
}

TEST_F(NwFactorGolden, EveryLineFollowsTheTablesOfADocumentWithDistinctRows) {
    std::vector<FxTable> tables = read_tables();
    application(115);
    ToolRun run = factors({"--nad", "Testwerte"});
    ASSERT_EQ(run.code, 0) << run.err;
    FxDocument d;
    load(d, 1, "Testwerte");
    // The rows the rules read differ from one another and from the
    // standard, so that a wrong row, situation or column shows.
    ASSERT_EQ(d.doc.ec2.na_switch, 1);
    ASSERT_DOUBLE_EQ(d.field("EC0.bridge_factors[2][14][0]"), 1.53);
    ASSERT_DOUBLE_EQ(d.field("EC2.r_sup_post"), 1.32);
    std::map<std::string, int> used = compare_factors(run.out, tables, d);
    EXPECT_EQ(used["N3"], (2 + 1) * 2 * 29);
    EXPECT_EQ(used["U2"], (2 + 1) * 2 * 29);
}

TEST_F(NwFactorGolden, OutsideTheBridgeApplicationsOnlyThePersistentSituation) {
    application(100);
    ToolRun run = factors({});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("Hinweis: Die Anwendung 100 ist nicht 114 oder 115; für die "
                           "Typcodes 61 und 91 gilt nur die Situation -1."),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("\n61,120,Situation=-1,0,0.0000,0.0000,1.5000,1.5000\n"),
              std::string::npos);
    // "Situation=-1" does not contain "Situation=1", as the minus sign lies between, so the lines
    // for -1 do not disturb this check.
    EXPECT_EQ(run.out.find("Situation=1"), std::string::npos);
    EXPECT_EQ(run.out.find("Situation=2"), std::string::npos);
    // Without --nad: the current document as the programs get it.
    EXPECT_NE(run.out.find("\n531,101,-,0,1.0000,1.0000,1.3500,1.0000\n"), std::string::npos);
}

TEST_F(NwFactorGolden, AnUnknownDocumentIsAnErrorNotTheFallback) {
    ToolRun run = factors({"--nad", "Atlantis"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Ein Anwendungsdokument «Atlantis» gibt es nicht."), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Typcode"), std::string::npos);
}

// ---- Edge cases as direct calls ----------------------------------------------------------

int32_t application_100() {
    // Assigned to the function pointer Rule_Application_Number, which TearDown sets back to
    // CurOb_Application_Number; the rules then see a fixed number without a current object.
    return 100;
}
int32_t application_114() {
    return 114;
}

// The current document by name from the built DATA and a DRAM with the
// fixture document; forgotten again at the end.
class NwRules : public ::testing::Test {
  protected:
    TempDir t{"nwrules"};
    NwScopedEnv scope;
    void SetUp() override {
        std::filesystem::create_directories(t / "NADS");
        ToolRun made =
            run_tool(t, "nadtool", {"make", kFixtures + "brueckenwerte.txt", t / "NADS/1.NAD"});
        ASSERT_EQ(made.code, 0) << made.err;
        scope.set("DATA", TROV_DATA_DIR);
        scope.set("DRAM", t / "");
        Nw_Fresh(t);
        Reset_Current_NAD();
        Rule_Situation = -1;
    }
    void TearDown() override {
        // The tests can share one process, so what they set in globals has to be undone here: the
        // document, the function pointer, the situation and the action model.
        Reset_Current_NAD();
        Rule_Application_Number = CurOb_Application_Number;
        Rule_Situation = -1;
        Free_Action_Model();
    }
    void select(const char* name) {
        ASSERT_EQ(Select_NAD(name), 0);
        // The name is compared because the return value alone would not show that the document
        // asked for is the current one; a fallback could hide behind it.
        ASSERT_STREQ(Current_NAD_Name, name);
    }
    // A load case in a folder of the possible settlement (108).
    void add_possible_settlement() {
        EINWIRKUNG_RECORD* a = New_Einwirkung_Record();
        ORDNER_RECORD* o = New_Ordner_Record();
        LASTFALL_RECORD* l = New_Lastfall_Record();
        o->folder_class = 2;
        o->value = 7;
        o->action = a;
        l->folder = o;
        l->action = a;
    }
};

// p goes to properties[0] and q to properties[3] of the call; the other 18 entries stay 0. The
// last four numbers are the expected factors in the order of the function's output pointers.
struct RULE_CASE {
    const char* what;
    const char* nad;
    int type, code, situation, p, q;
    bool settlement;
    double lead, accompany, unfavourable, favourable;
};

TEST_F(NwRules, EdgeCases) {
    Rule_Application_Number = application_114;
    const double n = -1; // not checked
    // clang-format off
    const RULE_CASE cases[] = {
        {"331/107 ohne 108",       "EC-Standardparameter", 331, 107, -1, 0, 0, false, 1, 1, 0.4, 0},
        {"331/107 mit 108",        "EC-Standardparameter", 331, 107, -1, 0, 0, true,  0, 0, 0, 0},
        {"331/114 halbe Verkehrslast", "EC-Standardparameter", 331, 114, -1, 0, 0, false, 1, 0.4, 0.75, 0},
        {"61/120 Situation 1",     "EC-Standardparameter", 61, 120, 1, 0, 0, false, 1, 1, 1, 1},
        {"61/120 Situation -1",    "EC-Standardparameter", 61, 120, -1, 0, 0, false, 0, 0, 1.5, 1.5},
        {"322/119 wirkt nicht",    "EC-Standardparameter", 322, 119, -1, 0, 0, false, 0, 1, 0, 0},
        {"1/128",                  "EC-Standardparameter", 1, 128, -1, 0, 0, false, 0, 0, 0, 0},
        {"371/116 p=2",            "EC-Standardparameter", 371, 116, -1, 2, 0, false, 0, 0, 0, 0},
        {"371/116 p=3",            "EC-Standardparameter", 371, 116, -1, 3, 0, false, 0.8, 0.4, 1, 0},
        {"343/121 q=2",            "EC-Standardparameter", 343, 121, -1, 0, 2, false, 1, 1, 1.75, 0},
        {"342/126",                "EC-Standardparameter", 342, 126, -1, 0, 0, false, 1, 1, 1.05, 0.95},
        {"342/105",                "EC-Standardparameter", 342, 105, -1, 0, 0, false, 1, 1, 1.05, 1.05},
        {"341/105 ohne Streuung",  "Testwerte", 341, 105, -1, 0, 0, false, 1, 1, 1, 1},
        {"352/105 Streuung des Dokuments", "Testwerte", 352, 105, -1, 0, 0, false, 1, 1, 1.31, 0.71},
        {"350/106 eingebaute Streuung", "Testwerte", 350, 106, -1, 0, 0, false, 1, 1, 1.1, 0.9},
        {"360/110 wirkt nicht",    "Testwerte", 360, 110, -1, 0, 0, false, 0.8, 0.6, 0, 0},
        {"531/110 Standard",       "EC-Standardparameter", 531, 110, -1, 0, 0, false, 1, 0.6, 0.9, 0},
        {"91/119 Situation 2, Zeile 14", "Testwerte", 91, 119, 2, 0, 0, false, 1, 1, 1.53, 1.54},
        {"91/119 Situation 2, 0/0 gilt als 1/1", "EC-Standardparameter", 91, 119, 2, 0, 0, false, 1, 1, 1, 1},
        {"532/120, 0/0 gilt als 1/1", "EC-Standardparameter", 532, 120, -1, 0, 0, false, 1, 1, 1, 1},
        {"532/120 wie gelesen",    "Testwerte", 532, 120, -1, 0, 0, false, 1, 1, 1.33, 1.34},
        {"531/120 bleibt 0",       "EC-Standardparameter", 531, 120, -1, 0, 0, false, 0, 0, 0, 0},
        {"532/119 bleibt 0",       "EC-Standardparameter", 532, 119, -1, 0, 0, false, 1, 1, 0, 0},
        {"92/106",                 "Testwerte", 92, 106, -1, 0, 0, false, 1, 1, 1.57 * 1.32, 1.58 * 0.72},
        {"93/105 eingebaut",       "Testwerte", 93, 105, -1, 0, 0, false, 1, 1, 1.05, 1.05},
        {"542/118 na_switch 0",    "EC-Standardparameter", 542, 118, -1, 0, 0, false, 0.75, 0, 0.7, 0},
        {"542/118 na_switch 1",    "Testwerte", 542, 118, -1, 0, 0, false, 0.12, 0.13, 1, 0},
        {"571 p=5 setzt nichts",   "Testwerte", 571, 101, -1, 5, 0, false, 0, 0, 0, 0},
        {"572 p=6 setzt nichts",   "Testwerte", 572, 113, -1, 6, 0, false, 0, 0, 0, 0},
    };
    // clang-format on
    (void)n;
    for (const RULE_CASE& c : cases) {
        // Clears the settlement load case of an earlier row. It would otherwise still count as
        // present, and a later 331/107 without 108 would give 0 0 0 0 instead of 1 1 0.4 0.
        Free_Action_Model();
        if (c.settlement) add_possible_settlement();
        select(c.nad);
        Set_Rule_Situation(c.situation);
        int32_t properties[20] = {};
        properties[0] = c.p;
        properties[3] = c.q;
        double l = 9, a = 9, u = 9, f = 9; // stale values a rule must not leave
        Choose_Action_Code_Factors(c.type, c.code, properties, &l, &a, &u, &f);
        EXPECT_NEAR(l, c.lead, 1e-12) << c.what;
        EXPECT_NEAR(a, c.accompany, 1e-12) << c.what;
        EXPECT_NEAR(u, c.unfavourable, 1e-12) << c.what;
        EXPECT_NEAR(f, c.favourable, 1e-12) << c.what;
    }
}

TEST_F(NwRules, UnlistedTypeCodesAndThePersistentSituationOf61) {
    select("Deutschland");
    for (int type : {0, 4, 1000, -1})
        for (int code = 100; code <= 128; ++code) {
            double f[4] = {9, 9, 9, 9};
            Choose_Action_Code_Factors(type, code, nullptr, &f[0], &f[1], &f[2], &f[3]);
            EXPECT_EQ(f[0], 1);
            EXPECT_EQ(f[1], 1);
            EXPECT_EQ(f[2], 1);
            EXPECT_EQ(f[3], 0) << type << "/" << code;
        }
    Rule_Situation = -1;
    for (int code = 100; code <= 128; ++code) {
        double a[4], b[4];
        Choose_Action_Code_Factors(61, code, nullptr, &a[0], &a[1], &a[2], &a[3]);
        // With situation -1 type 61 has to follow type 331 code by code, so the second call is the
        // expectation and no numbers are repeated here.
        Choose_Action_Code_Factors(331, code, nullptr, &b[0], &b[1], &b[2], &b[3]);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(a[k], b[k]) << code;
    }
}

TEST_F(NwRules, RuleSituationOnlyUnderTheBridgeApplications) {
    Rule_Application_Number = application_100;
    // The return value is the application number, not the situation. A refused call gives no error
    // and leaves Rule_Situation at -1.
    EXPECT_EQ(Set_Rule_Situation(2), 100);
    EXPECT_EQ(Rule_Situation, -1);
    Rule_Application_Number = application_114;
    EXPECT_EQ(Set_Rule_Situation(2), 114);
    EXPECT_EQ(Rule_Situation, 2);
    EXPECT_EQ(Situation_of_Action_Code(118), 0);
    EXPECT_EQ(Is_Alternative_Action_Code(112), 0);
}

TEST_F(NwRules, ScatterFactorsOfThePreparations) {
    select("Testwerte");
    Prepare_NAD_Bridge_Factors();
    EXPECT_EQ(Rule_Context.r_sup_pretensioned, 1.31);
    EXPECT_EQ(Rule_Context.r_sup_post, 1.32);
    EXPECT_EQ(Rule_Context.r_inf_pretensioned, 0.71);
    EXPECT_EQ(Rule_Context.r_inf_post, 0.72);
    // Both preparations fill the same Rule_Context, so the later call wins and the values of
    // Testwerte are gone.
    Prepare_Builtin_Bridge_Factors();
    EXPECT_EQ(Rule_Context.r_sup_pretensioned, 1.05);
    EXPECT_EQ(Rule_Context.r_sup_post, 1.10);
    EXPECT_EQ(Rule_Context.r_inf_pretensioned, 0.95);
    EXPECT_EQ(Rule_Context.r_inf_post, 0.90);
    int codes[200];
    int n = Rule_Dispatch_Type_Codes(codes, 200);
    EXPECT_EQ(n, 60);
}

} // namespace test_nwrules
