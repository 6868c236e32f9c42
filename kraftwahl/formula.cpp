// Summation formulas: the labels of selected rows as a formula text, and
// the text applied to a cut, each line a new row summed from the cut's
// load-case results.
#include "kraftwahl.h"
#include "kw_int.h"

#include <plat/text.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

const char kFormulaSet[] = "Satz kopierter Summierungsformeln";
const char kNotFound[] = "*** Fehler: Lastkollektiv nicht gefunden";

// One load-case row of the cut. Number 0 marks a row whose name gave no usable number; it stays in
// the table but is neither matched nor summed. The row is borrowed, not owned.
struct LoadCase {
    int number;
    double factor;
    const FORCE_ROW* row;
};
// Shared between build_case_table, which fills it for one cut, and Make_Result, which rewrites the
// factors for each formula line. It must be rebuilt before formulas are applied to another cut,
// and its row pointers last only as long as that cut's rows.
std::vector<LoadCase> g_cases;

bool starts_with(const char* text, const char* word) {
    return text && std::strncmp(text, word, std::strlen(word)) == 0;
}

// "[n]:" of a verification group, "[?]:" for any other.
std::string group_prefix(const SELECT_GROUP* group) {
    int n;
    // "Nachweis" has eight letters, so the scan starts right behind it: "Nachweis 3" gives "[3]:".
    if (starts_with(group->name, "Nachweis") && std::sscanf(group->name + 8, "%d", &n) == 1) {
        char text[24];
        std::snprintf(text, sizeof text, "[%d]:", n);
        return text;
    }
    return "[?]:";
}

void build_case_table(const SELECT_CUT* cut) {
    g_cases.clear();
    if (!cut->results) return;
    for (const SELECT_SUBGROUP* sub = cut->results->subgroups; sub; sub = sub->next)
        for (const FORCE_ROW* row = sub->rows; row; row = row->next) {
            if (row->kind != 2) continue;
            int n = 0;
            // The length test keeps name + 9 inside the string, at worst on its terminator.
            // "Lastfall 12:" yields 12.
            if (std::strlen(row->name) < 9 || std::sscanf(row->name + 9, "%d", &n) != 1 || n <= 0)
                n = 0;
            g_cases.push_back({n, 0.0, row});
        }
}

// A negative maximum means no limit. Once the limit is reached, new rows are still created but
// stay unselected; with named requests the selection is left alone altogether.
void select_new_row(FORCE_ROW* row) {
    if (g_kw.args.named_count > 0) return;
    if (g_kw.selected_count < g_kw.args.maximum || g_kw.args.maximum < 0) {
        row->selected = 1;
        ++g_kw.selected_count;
    }
}

FORCE_ROW* new_formula_row(SELECT_SUBGROUP* subgroup, int line_number, const std::string& label) {
    char name[32];
    std::snprintf(name, sizeof name, "Zeile %d:", line_number);
    return KW_New_Row(subgroup, 4, name, label.c_str());
}

// A line "Lk[n]:name": the row of verification n's group whose label is
// the name.
size_t make_lk_result(const char* text, size_t pos, size_t end, int line_number, SELECT_CUT* cut,
                      SELECT_SUBGROUP* subgroup) {
    std::string line(text + pos, end - pos);
    int n = 0, used = 0;
    size_t colon = line.rfind(':');
    // sscanf already returns 1 after the number, so only used > 0 proves that the closing bracket
    // was there as well.
    bool readable = std::sscanf(line.c_str(), "Lk[%d]%n", &n, &used) == 1 && used > 0 && n > 0 &&
                    colon != std::string::npos;
    const FORCE_ROW* found = nullptr;
    if (readable) {
        std::string name = line.substr(colon + 1);
        for (const SELECT_GROUP* group = cut->groups; group && !found; group = group->next) {
            int k;
            if (!starts_with(group->name, "Nachweis") ||
                std::sscanf(group->name + 8, "%d", &k) != 1 || k != n)
                continue;
            for (const SELECT_SUBGROUP* sub = group->subgroups; sub && !found; sub = sub->next)
                for (const FORCE_ROW* row = sub->rows; row && !found; row = row->next)
                    if (name == row->label) found = row;
        }
    }
    // A readable reference without a match also gets the error label, but evaluation goes on with
    // the next line.
    FORCE_ROW* row = new_formula_row(subgroup, line_number, found ? line : std::string(kNotFound));
    if (row && found) {
        std::memcpy(row->forces, found->forces, sizeof row->forces);
        select_new_row(row);
    }
    // A line that is no reference at all ends the evaluation after its
    // error row: what follows cannot be trusted to be formulas.
    if (!readable) return 0;
    return text[end] ? end + 1 : end;
}

} // namespace

// Writes one line per selected, labelled row, in the form Make_Result reads back. A null argument
// covers all cuts, otherwise just the given one.
std::string Build_Formula_Text(const SELECT_CUT* only) {
    std::string out;
    for (const SELECT_CUT* cut = only ? only : g_kw.cuts; cut; cut = only ? nullptr : cut->next)
        for (const SELECT_GROUP* group = cut->groups; group; group = group->next) {
            std::string prefix = group_prefix(group);
            for (const SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (const FORCE_ROW* row = sub->rows; row; row = row->next) {
                    if (!row->selected || !row->label) continue;
                    if (row->kind == 2) {
                        int n = 0;
                        // An unreadable name gives "Ex:Lf0", which matches no load case when
                        // evaluated.
                        if (std::sscanf(row->name, "Lastfall%d:", &n) != 1) n = 0;
                        char text[32];
                        std::snprintf(text, sizeof text, "Ex:Lf%d\n", n);
                        out += text;
                        continue;
                    }
                    // The prefix decides how the line is read back: "Lk" looks up a finished row,
                    // anything else is summed from load cases. Summary labels starting with "Ex"
                    // and formula-set labels already hold a whole line, so they go out unchanged.
                    switch (sub->kind) {
                    case KW_SUB_COLLECTIVE:
                    case KW_SUB_GENERATED:
                        out += "Lk" + prefix;
                        break;
                    case KW_SUB_SUMMARY:
                        if (!starts_with(row->label, "Ex")) out += "Lk" + prefix;
                        break;
                    case KW_SUB_FORMULA_SET:
                        break;
                    default:
                        out += "Ex:";
                        break;
                    }
                    out += row->label;
                    out += '\n';
                }
        }
    return out;
}

// Evaluates the line starting at pos and returns the start of the next one, or 0 to stop. The sum
// is parsed completely before its row is created, so a malformed formula leaves no row behind. The
// case table must already belong to this cut.
size_t Make_Result(const char* text, size_t pos, int line_number, SELECT_CUT* cut,
                   SELECT_SUBGROUP* subgroup) {
    if (!text || !cut || !subgroup) return 0;
    size_t end = pos;
    while (text[end] && text[end] != '\n')
        ++end;
    if (starts_with(text + pos, "Lk"))
        return make_lk_result(text, pos, end, line_number, cut, subgroup);
    const char* colon = static_cast<const char*>(std::memchr(text + pos, ':', end - pos));
    // This also ends a normal run: after the last line pos stands on the terminator, the line is
    // empty and has no colon. A blank line in the middle stops evaluation the same way.
    if (!colon) return 0;
    // Without this reset, load cases of the previous line would leak into this sum.
    for (LoadCase& c : g_cases)
        c.factor = 0.0;
    // Factor collects the multipliers in front of a load case. In "Ex:1.35*Lf1+1.5*(Lf2+Lf3)" Lf1
    // gets 1.35 and the factor returns to 1; the bracket then holds 1.5 for both Lf2 and Lf3 until
    // it closes.
    double factor = 1.0;
    bool bracket = false;
    const char* p = colon + 1;
    const char* stop = text + end;
    auto error = [] {
        std::printf("Make_Result: Error in MainLoop\n");
        std::fflush(stdout);
        return size_t(0);
    };
    while (p < stop) {
        if (*p == '(') {
            bracket = true;
            ++p;
        } else if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.') {
            size_t n = std::strspn(p, "0123456789.");
            float number = 0;
            std::string token(p, n);
            if (std::sscanf(token.c_str(), "%f", &number) != 1) return 0;
            factor *= number;
            p += n;
            // A number is accepted only as a multiplier, so "1.35Lf1" is an error.
            if (p >= stop || *p != '*') return error();
            ++p;
        } else if (p[0] == 'L' && p + 1 < stop && p[1] == 'f' && p + 2 < stop &&
                   std::isdigit(static_cast<unsigned char>(p[2]))) {
            int number = 0;
            int used = 0;
            // The digit test above guarantees that used is positive, so the scan always moves
            // forward.
            std::sscanf(p + 2, "%d%n", &number, &used);
            // A number missing from the table sets no factor and simply adds nothing to the sum.
            for (LoadCase& c : g_cases)
                if (c.number > 0 && c.number == number) c.factor = factor;
            if (!bracket) factor = 1.0;
            p += 2 + used;
            if (p < stop && *p != '+' && *p != ')') return error();
        } else if (*p == ')') {
            factor = 1.0;
            bracket = false;
            ++p;
            if (p < stop && *p != '+') return error();
        } else if (*p == '+') {
            ++p;
        } else {
            return 0;
        }
    }
    FORCE_ROW* row = new_formula_row(subgroup, line_number, std::string(text + pos, end - pos));
    if (row) {
        for (int k = 0; k < KW_COMPONENTS; ++k) {
            float sum = 0.0f;
            // Cases the line did not mention still have factor 0 and drop out here.
            for (const LoadCase& c : g_cases)
                if (c.number > 0) sum += static_cast<float>(c.factor) * c.row->forces[k];
            row->forces[k] = sum;
        }
        select_new_row(row);
    }
    return text[end] ? end + 1 : end;
}

// Adds a new formula subgroup to the cut on each call, reusing the group if it exists. The
// subgroup is returned even when a line stops evaluation early, with the rows made so far.
SELECT_SUBGROUP* Evaluate_Formulas(int target, const char* text) {
    SELECT_CUT* cut = Cut_At(target);
    if (!cut || !text) return nullptr;
    build_case_table(cut);
    const char* group_name = CP850("temporäre, benutzerdefinierte Kombinationen");
    SELECT_GROUP* group = cut->groups;
    while (group && std::strcmp(group->name, group_name) != 0)
        group = group->next;
    if (!group) group = KW_New_Group(cut, group_name);
    SELECT_SUBGROUP* subgroup = group ? KW_New_Subgroup(group, kFormulaSet) : nullptr;
    if (!subgroup) return nullptr;
    // Has to come before the loop, since select_new_row marks the rows as they are made.
    if (g_kw.args.named_count == 0) Deselect_All_Rows();
    size_t pos = 0;
    // Line numbers start at 1 and show up in the row names, as in "Zeile 1:".
    for (int line = 1;; ++line) {
        size_t next = Make_Result(text, pos, line, cut, subgroup);
        if (next == 0) break;
        pos = next;
    }
    g_kw.formula_subgroup = subgroup;
    cut->open = 1;
    return subgroup;
}
