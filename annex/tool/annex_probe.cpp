// annex-probe: the annex editor's document list and package service
// without its window.
//
//   annex-probe
//
// With DATA, DRAM and TEMP set, reads commands from standard input, one a
// line:
//
//   load [NAME]        loads the documents as the editor does when started
//                      with NAME (again: from the files anew)
//   list               one line per document: "*" for the current one, "U"
//                      user or "S" shipped, the national code, the name
//   new | copy         a new document with standard values | a copy of the
//                      current one (then made unique, as the editor does)
//   select N           makes document N (counted from 1) current
//   rename NAME CODE   the current document's name and national code
//   delete             deletes the current document (the question answered
//                      yes)
//   save               writes the user documents
//   export FILE        the current user document as a package file FILE
//   export-to PLACE NAME   the same into the desktop (1) or documents (2)
//                      folder (XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, or
//                      Desktop and Documents in the home folder)
//   import FILE        imports a package (plain or uuencoded)
//
// Input may be UTF-8 or code page 850; output is code page 850 (UTF-8 on a
// terminal). Messages go to stderr as "Meldung: line | line".
#include "annex.h"

#include "qveenv.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void print_message(const char* title, const char* const* lines, int count) {
    std::string text = title ? std::string(title) + ": " : std::string("Meldung: ");
    for (int i = 0; i < count; ++i) {
        if (i) text += " | ";
        text += lines[i];
    }
    std::fflush(stdout);
    plat_write_message(stderr, text + "\n");
}

int answer_yes(const char* question) {
    std::fflush(stdout);
    plat_write_message(stderr, std::string("Frage: ") + question + " ja\n");
    return 1;
}

void print_list() {
    std::string out;
    for (ANNEX_DOCUMENT* d = Annex_Document_List.first; d; d = d->next)
        plat_appendf(out, "%c %c %2d \xae%s\xaf\n", d == Annex_Document_List.current ? '*' : ' ',
                     d->nad.user_flag ? 'U' : 'S', d->nad.national_code, d->nad.name);
    plat_write_data(stdout, out);
    std::fflush(stdout);
}

std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t a = rest.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : rest.substr(a);
}

bool need_loaded() {
    if (Annex_Document_List.first) return true;
    plat_message(stderr, "annex-probe: keine Dokumente geladen (load)\n");
    return false;
}

} // namespace

int main() {
    for (const char* v : {"DATA", "DRAM", "TEMP"})
        if (!QVEGetEnv(v)) {
            plat_message(stderr, "annex-probe: %s fehlt\n", v);
            return 2;
        }
    Annex_Message_Fct = print_message;
    Annex_Question_Fct = answer_yes;
    std::string raw;
    while (std::getline(std::cin, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = plat_is_utf8(raw) ? plat_utf8_to_cp850(raw) : raw;
        std::istringstream in(line);
        std::string command;
        if (!(in >> command)) continue;
        if (command == "load") {
            Free_All_Documents();
            Set_Start_Document_Name(rest_of(in).c_str());
            if (!Load_All_Documents()) plat_message(stderr, "annex-probe: nicht geladen\n");
        } else if (command == "list") {
            print_list();
        } else if (!need_loaded()) {
            continue;
        } else if (command == "new" || command == "copy") {
            if (!(command == "new" ? New_Default_Document() : Copy_Current_Document()))
                plat_message(stderr, "annex-probe: kein Dokument angelegt\n");
            Make_Document_Names_Unique();
        } else if (command == "select") {
            int n = 0;
            in >> n;
            if (ANNEX_DOCUMENT* d = Document_At(n - 1))
                Annex_Document_List.current = d;
            else
                plat_message(stderr, "annex-probe: kein Dokument %d\n", n);
        } else if (command == "rename") {
            std::string text = rest_of(in);
            size_t cut = text.find_last_of(' ');
            if (cut == std::string::npos) {
                plat_message(stderr, "annex-probe: rename NAME CODE\n");
                continue;
            }
            if (!Check_Document_Changeable("ge\x84ndert")) continue;
            Apply_Document_Name(text.substr(0, cut).c_str(), std::atoi(text.c_str() + cut + 1));
            Make_Document_Names_Unique();
        } else if (command == "delete") {
            Delete_Current_Document();
        } else if (command == "save") {
            std::printf("save %s\n", Save_All_User_Documents() ? "ok" : "fehlgeschlagen");
            std::fflush(stdout);
        } else if (command == "export" || command == "export-to") {
            int place = 3;
            if (command == "export-to") in >> place;
            std::string file = rest_of(in);
            ANNEX_DOCUMENT* d = Annex_Document_List.current;
            if (!d->nad.user_flag) {
                plat_message(stderr,
                             "annex-probe: mitgelieferte Dokumente werden nicht exportiert\n");
                continue;
            }
            size_t slash = file.find_last_of("/\\");
            std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
            std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
            std::printf("export %s\n",
                        Export_Package(d->nad.name, name.c_str(), 2, place, folder.c_str())
                            ? "ok"
                            : "fehlgeschlagen");
            std::fflush(stdout);
        } else if (command == "import") {
            std::string file = rest_of(in);
            std::string shown = file;
            if (Uudecode_Package(file.c_str()))
                shown = std::string(QVEGetEnv("TEMP")) + "\\NADPACK.PCK";
            NAD_PACKAGE_INFO info{};
            Read_NAD_Package_Info(shown.c_str(), &info);
            if (!info.package || !info.has_srv || std::string(info.srv) != "Annexpultor") {
                std::printf("import kein NAD-Paket\n");
            } else {
                std::printf("import %s\n",
                            Import_Package_File(shown.c_str()) ? "ok" : "fehlgeschlagen");
                Make_Document_Names_Unique();
            }
            std::fflush(stdout);
        } else {
            plat_message(stderr, "annex-probe: unbekannter Befehl %s\n", command.c_str());
        }
    }
    Free_All_Documents();
    return 0;
}
