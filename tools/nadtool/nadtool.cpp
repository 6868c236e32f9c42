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
//
// A change list: lines beginning with "#" are comments; the first other line
// is the header "<national code> <table-source flag> <name>"; every further
// line is "SECTION.field[i]... = value # clause", and the clause comment is
// required. Errors go to stderr in German; the exit code is then 1 (2 for a
// wrong command line).
#include "nad.h"

#include <plat/text.h>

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
        "        | tables NAME [NUMMER] | migrate | standard-name CODE [--edition] [--short]\n");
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

int tables(const char* name, int number) {
    EC1_TABLES t{};
    if (Read_EC1_Table_Definitions(&t) == 0)
        return fail("%s", "Keine Tabellendefinitionen (DATA\\NAD\\BRAX-Tabs.def).");
    int found = Load_NAD_EC1_Tables(number, name, &t);
    if (!found) {
        Free_EC1_Tables(&t);
        return fail("Keine Tabellen f\x81r %s gefunden.", name);
    }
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
    Free_EC1_Tables(&t);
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
    return usage();
}
