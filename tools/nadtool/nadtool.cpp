// nadtool: national annex documents on the command line.
//
//   nadtool standard OUT              the standard document
//   nadtool make CHANGES OUT          the standard document with a change list
//   nadtool dump FILE [--old]         every field by name (--old: each entry
//                                     of an old NADs-EC2.DEF)
//   nadtool upgrade IN OUT            any version in, the current versions out
//   nadtool tables NAME [NUMBER]      the EN 1991 tables of a document
//                                     (DATA, and DRAM for a user number)
//   nadtool migrate                   the move of DRAM's old single file
//   nadtool standard-name CODE [--edition] [--short]
//   nadtool list                      the documents to choose from
//   nadtool current [EC0|EC1|EC2|EC3|EC5|EC6|EC9]
//                                     the current document's name and the
//                                     section's fields, as the programs get them
//   nadtool select NAME               makes NAME current (the warning sheet
//                                     when it falls back) and prints the result
//   nadtool choose [--halten]         the selection sheet
//   nadtool apps                      the scanned applications and the filter
//                                     state (TROVOBJ names the current object)
//   nadtool options [--halten]        the display options sheet
//   (--halten: "Bereit" once the window is there, "Ende" after the sheet,
//   then the window stays until a key is typed)
//
// DATA, DRAM and EXEC are the programs' folders; the sheets need a display.
//
// A change list: lines beginning with "#" are comments; the first other line
// is the header "<national code> <table-source flag> <name>"; every further
// line is "SECTION.field[i]... = value # clause", and the clause comment is
// required. Errors go to stderr in German; the exit code is then 1 (2 for a
// wrong command line).
#include "nad.h"
#include "qveenv.h"

#include <plat/text.h>

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct DocDeleter {
    void operator()(NAD_DOCUMENT* d) const {
        if (d) Free_EC1_Tables(&d->ec1);
        delete d;
    }
};
using Doc = std::unique_ptr<NAD_DOCUMENT, DocDeleter>;

Doc standard(const char* name = "EC-Standardparameter") {
    Doc d(new NAD_DOCUMENT{});
    Set_Standard_Document(d.get(), name);
    return d;
}

int fail(const char* format, const char* what) {
    plat_message(stderr, format, what);
    std::fputc('\n', stderr);
    return 1;
}

int usage() {
    plat_message(
        stderr,
        "Aufruf: nadtool standard AUS | make \x8eNDERUNGEN AUS | dump DATEI [--old] | upgrade EIN "
        "AUS\n"
        "        | tables NAME [NUMMER] | migrate | standard-name CODE [--edition] [--short]\n"
        "        | list | current [EC0|EC1|EC2|EC3|EC5|EC6|EC9] | select NAME | choose [--halten]\n"
        "        | apps | options [--halten]\n");
    return 2;
}

int write_out(NAD_DOCUMENT* d, const char* out) {
    if (!Write_NAD_File(out, d)) return fail("Die Datei %s kann nicht geschrieben werden.", out);
    return 0;
}

std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int make(const char* changes, const char* out) {
    FILE* f = std::fopen(changes, "rb");
    if (!f)
        return fail("Die \x8enderungsliste %s kann nicht ge\x94"
                    "ffnet werden.",
                    changes);
    Doc d = standard();
    bool header = false;
    int number = 0;
    char buffer[1024];
    std::string error;
    while (error.empty() && std::fgets(buffer, sizeof buffer, f)) {
        ++number;
        std::string line = trim(buffer);
        if (line.empty() || line[0] == '#') continue;
        std::string where = std::string(changes) + ", Zeile " + std::to_string(number);
        if (!header) {
            int code, flag, used = 0;
            if (std::sscanf(line.c_str(), "%d %d %n", &code, &flag, &used) < 2 || used == 0 ||
                trim(line.substr(size_t(used))).empty()) {
                error = where + ": Kopfzeile \"<Code> <Tabellenquelle> <Name>\" erwartet";
                break;
            }
            std::string name = plat_utf8_to_cp850(trim(line.substr(size_t(used))));
            d->national_code = code;
            d->table_source = flag;
            std::memset(d->name, 0, sizeof d->name);
            std::strncpy(d->name, name.c_str(), NAD_NAME_LENGTH);
            header = true;
            continue;
        }
        size_t eq = line.find('='), hash = line.find('#');
        if (eq == std::string::npos || hash == std::string::npos || hash < eq ||
            trim(line.substr(hash + 1)).empty()) {
            error = where + ": \"Feld = Wert # Abschnitt\" erwartet";
            break;
        }
        std::string field = trim(line.substr(0, eq)),
                    value = trim(line.substr(eq + 1, hash - eq - 1));
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        if (value.empty() || *end) {
            error = where + ": \"" + value + "\" ist keine Zahl";
            break;
        }
        if (!Set_NAD_Field(d.get(), field.c_str(), v))
            error = where + ": unbekanntes Feld " + field;
    }
    std::fclose(f);
    if (error.empty() && !header) error = std::string(changes) + ": die Kopfzeile fehlt";
    if (!error.empty()) return fail("%s", error.c_str());
    return write_out(d.get(), out);
}

void print_document(NAD_DOCUMENT* d) {
    std::string name = plat_cp850_to_utf8(d->name);
    std::printf("name = %s\n", name.c_str());
    Print_NAD_Fields(stdout, d);
}

int dump(const char* file, bool old) {
    FILE* f = std::fopen(file, "rb");
    if (!f)
        return fail("Die Datei %s kann nicht ge\x94"
                    "ffnet werden.",
                    file);
    Doc d = standard();
    int result = 0;
    if (old) {
        int n = 0;
        while (Read_Old_NAD_Entry(f, d.get())) {
            ++n;
            std::printf("%s[Eintrag %d]\n", n > 1 ? "\n" : "", n);
            print_document(d.get());
        }
        if (!n) result = fail("%s enth\x84lt keinen Eintrag \"#NAD\".", file);
    } else if (Read_NAD(f, d.get())) {
        print_document(d.get());
    } else {
        result = fail("%s ist keine NAD-Datei (\"NAD/Version\" fehlt).", file);
    }
    std::fclose(f);
    return result;
}

int upgrade(const char* in, const char* out) {
    FILE* f = std::fopen(in, "rb");
    if (!f)
        return fail("Die Datei %s kann nicht ge\x94"
                    "ffnet werden.",
                    in);
    Doc d = standard();
    int ok = Read_NAD(f, d.get());
    std::fclose(f);
    if (!ok) return fail("%s ist keine NAD-Datei (\"NAD/Version\" fehlt).", in);
    return write_out(d.get(), out);
}

void print_tables(const EC1_TABLES& t) {
    std::printf("Quelle = %d\nBrand psi veraenderlich = %d\nBrand psi Wind = %d\nSchnee =",
                t.source, t.fire_psi_index_variable, t.fire_psi_index_wind);
    for (int s : t.snow_switch)
        std::printf(" %d", s);
    std::printf("\n");
    for (int slot = 0; slot < 10; ++slot) {
        EC1_TABLE* e = t.table[slot];
        if (!e) continue;
        std::string title = plat_cp850_to_utf8(e->title), remark = plat_cp850_to_utf8(e->remark);
        std::string set = e->data_set_name ? plat_cp850_to_utf8(e->data_set_name) : "-";
        std::printf("\nTabelle %d: %s\n  %s\n  Datensatz: %s\n  %d x %d, %s\n", slot + 1,
                    title.c_str(), remark.c_str(), e->loaded ? set.c_str() : "(nicht geladen)",
                    e->rows, e->columns, e->number_format);
        if (!e->loaded) continue;
        for (int r = 0; r < e->rows; ++r) {
            std::printf(" ");
            for (int c = 0; c < e->columns; ++c) {
                std::printf(" ");
                // The format passed the definition reader's check: one
                // floating conversion.
                std::printf(e->number_format, e->values[r * e->columns + c]);
            }
            std::printf("\n");
        }
    }
}

int tables(const char* name, int number) {
    EC1_TABLES t{};
    if (Read_EC1_Table_Definitions(&t) == 0)
        return fail("%s", "Keine Tabellendefinitionen (DATA\\NAD\\BRAX-Tabs.def).");
    int found = Load_NAD_EC1_Tables(number, name, &t);
    if (!found) {
        Free_EC1_Tables(&t);
        return fail("Keine Tabellen f\x81r %s gefunden.", name);
    }
    print_tables(t);
    Free_EC1_Tables(&t);
    return 0;
}

// ---- The current document, the applications and the sheets --------------------------

std::string utf8(const char* cp850) { return plat_cp850_to_utf8(cp850 ? cp850 : ""); }

bool g_hold = false;

void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The window library on the display, for the sheets.
int open_screen() {
    static const char* const strings[15] = {nullptr, "0", "QVE - Nationale Anwendungsdokumente",
                                            "1024", "768"};
    QVESetClientStrings(strings, 5);
    if (Init_Grafik_Mode() != 0) return fail("%s", "Der Bildschirm ist nicht erreichbar.");
    Set_MouseWheel_Activity(1);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    // The sheets stand on a plain desk.
    pxFgc(Nearest_RGB_Color(58, 110, 165));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
    if (g_hold) say("Bereit\n");
    return 0;
}

void close_screen() {
    if (g_hold) {
        say("Ende\n");
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        GetQVEMessage(QVE_KEY_REMOVE, &rec);
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
}

void print_current_name() { std::printf("NAD = %s\n", utf8(Get_Current_NAD_Name()).c_str()); }

int list() {
    Build_NAD_List();
    for (int i = 0; i < NAD_List.count; ++i)
        std::printf("%d\t%d\t%d\t%s\n", i, NAD_List.number[i], NAD_List.code[i],
                    utf8(NAD_List.name[i]).c_str());
    return 0;
}

int current(const char* section) {
    static const char* const sections[] = {"EC0", "EC1", "EC2", "EC3", "EC5", "EC6", "EC9"};
    bool known = !section;
    for (const char* s : sections)
        if (section && std::strcmp(section, s) == 0) known = true;
    if (!known) return fail("Unbekannter Abschnitt %s (EC0, EC1, EC2, EC3, EC5, EC6, EC9).", section);
    // Every accessor, as the programs call them; all answer the same document.
    NAD_DOCUMENT* d = &Current_NAD;
    bool same = Get_Current_EC0_Params() == &d->ec0 && Get_Current_EC1_Tables() == &d->ec1 &&
                Get_Current_EC2_Params() == &d->ec2 && Get_Current_EC3_Params() == &d->ec3 &&
                Get_Current_EC5_Params() == &d->ec5 && Get_Current_EC6_Params() == &d->ec6 &&
                Get_Current_EC9_Params() == &d->ec9;
    if (!same) return fail("%s", "Die Abschnitte geh\x94ren nicht zu einem Dokument.");
    print_current_name();
    std::printf("name = %s\nnational_code = %d\n", utf8(d->name).c_str(), d->national_code);
    if (section && std::strcmp(section, "EC1") == 0) {
        print_tables(d->ec1);
        return 0;
    }
    // The fields of the section: the lines of the whole list that name it.
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&text, &size);
    if (!memory) return fail("%s", "Kein Speicher.");
    Print_NAD_Fields(memory, d);
    std::fclose(memory);
    std::string prefix = section ? std::string(section) + "." : std::string();
    const char* line = text;
    while (line && *line) {
        const char* end = std::strchr(line, '\n');
        size_t n = end ? size_t(end - line) : std::strlen(line);
        if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0)
            std::printf("%.*s\n", int(n), line);
        line = end ? end + 1 : nullptr;
    }
    std::free(text);
    return 0;
}

int select_nad(const char* name) {
    if (open_screen() != 0) return 1;
    std::string wanted = plat_utf8_to_cp850(name);
    Scan_Applications();
    int result = Select_NAD(wanted.c_str());
    close_screen();
    std::printf("Ergebnis = %d\n", result);
    print_current_name();
    return 0;
}

int choose() {
    if (open_screen() != 0) return 1;
    Get_Current_NAD_Name();
    int result = Run_NAD_Selection_Sheet();
    std::printf("Ergebnis = %d\n", result);
    print_current_name();
    std::fflush(stdout);
    close_screen();
    return 0;
}

void print_filter() {
    std::printf("Filter = %d\nAnwendung = %d\nIndex = %d\nKapitel = %d\nAlle Regeln = %d\n",
                Application_Filter_On, Current_Application_Number, Current_Application_Index,
                Chapter_Mask, All_Rules_Flag);
}

int apps() {
    if (!QVEGetEnv("EXEC")) return fail("%s", "EXEC ist nicht gesetzt.");
    Scan_Applications();
    for (int i = 0; i < Application_Count; ++i) {
        const APPLICATION_ENTRY& e = Application_Table[i];
        std::printf("%d\t%s\t%s\t%d\t%d", e.number, utf8(e.name).c_str(), utf8(e.service).c_str(),
                    e.chapter_mask, e.per_rule);
        for (int k = 0; k < 10; ++k)
            if (e.rules[k]) std::printf("\tEC%d=%s", k, utf8(e.rules[k]).c_str());
        std::printf("\n");
    }
    print_filter();
    return 0;
}

int options() {
    if (!QVEGetEnv("EXEC")) return fail("%s", "EXEC ist nicht gesetzt.");
    Scan_Applications();
    if (open_screen() != 0) return 1;
    int result = Run_Display_Options_Sheet();
    std::printf("Ergebnis = %d\n", result);
    print_filter();
    std::fflush(stdout);
    close_screen();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "standard" && argc == 3) return write_out(standard().get(), argv[2]);
    if (cmd == "make" && argc == 4) return make(argv[2], argv[3]);
    if (cmd == "dump" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--old") == 0)))
        return dump(argv[2], argc == 4);
    if (cmd == "upgrade" && argc == 4) return upgrade(argv[2], argv[3]);
    if (cmd == "tables" && (argc == 3 || argc == 4))
        return tables(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    if (cmd == "migrate" && argc == 2) {
        if (Safeguard_Proper_Version() != 0)
            return fail("%s", "Die alten NAD-Dokumente konnten nicht \x81"
                              "bernommen werden.");
        return 0;
    }
    if (cmd == "standard-name" && argc >= 3) {
        char* end;
        unsigned long code = std::strtoul(argv[2], &end, 10);
        if (*end) return fail("\"%s\" ist keine Normnummer.", argv[2]);
        int edition = 0, short_form = 0;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--edition") == 0)
                edition = 1;
            else if (std::strcmp(argv[i], "--short") == 0)
                short_form = 1;
            else
                return usage();
        }
        std::string text =
            plat_cp850_to_utf8(Get_Standard_Name(unsigned(code), edition, short_form));
        std::printf("%s\n", text.c_str());
        return 0;
    }
    if (cmd == "list" && argc == 2) return list();
    if (cmd == "current" && argc <= 3) return current(argc == 3 ? argv[2] : nullptr);
    if (cmd == "select" && argc == 3) return select_nad(argv[2]);
    g_hold = argc == 3 && std::strcmp(argv[2], "--halten") == 0;
    if (cmd == "choose" && (argc == 2 || g_hold)) return choose();
    if (cmd == "apps" && argc == 2) return apps();
    if (cmd == "options" && (argc == 2 || g_hold)) return options();
    return usage();
}
