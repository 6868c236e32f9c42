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
//   sheet CHAPTER [--user]   builds the chapter's sheet (EC0 .. EC9 or its
//                      number) for the current document and prints its
//                      items: type, position, size, text or format,
//                      activity and the bound field; --user builds it as
//                      for a user document (every field editable)
//   flags CHAPTER APPLICATION [--all-rules]   the chapter's display flags
//                      for a program without rule strings of that
//                      application number, one digit per position
//   kvl NAME [--application N | --all-rules] [--chapters EC0,EC1,...] OUT.KVL
//                      makes the document NAME current (Select_NAD) and
//                      writes the print list as the editor's print does,
//                      without its sheet and hand-off: all chapters of the
//                      chapter mask, or those named; with the filter of
//                      application N (its rule strings when EXEC lists
//                      it, else the built-in choice for its number), or
//                      no filter; a NAME with blanks in double quotes
//
// Input may be UTF-8 or code page 850; output is code page 850 (UTF-8 on a
// terminal). Messages go to stderr as "Meldung: line | line".
#include "annex.h"
#include "annex_print.h"
#include "annex_sheets.h"
#include "nad.h"
#include "qvefont.h"
#include "qveviewarea.h"

#include "qveenv.h"
#include "qvetoolutil.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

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

int chapter_of(const std::string& word) {
    std::string w = word;
    if (w.size() > 2 && (w[0] == 'E' || w[0] == 'e') && (w[1] == 'C' || w[1] == 'c')) w = w.substr(2);
    if (w.size() != 1 || w[0] < '0' || w[0] > '9') return -1;
    return w[0] - '0';
}

void print_flags(std::istringstream& in) {
    std::string chapter_word, option;
    int number = 0;
    in >> chapter_word >> number >> option;
    const int chapter = chapter_of(chapter_word);
    // The program stands for a component of that application that lists
    // no rule strings: the chapter's built-in table decides.
    Reset_Applications();
    APPLICATION_ENTRY& e = Application_Table[0];
    e = APPLICATION_ENTRY{};
    e.number = number;
    e.chapter_mask = ALL_NAD_CHAPTERS;
    Application_Count = 1;
    Current_Application_Index = 0;
    Current_Application_Number = number;
    Application_Filter_On = 1;
    All_Rules_Flag = option == "--all-rules" ? 1 : 0;
    int count = 0;
    const int* flags = Compute_Display_Flags(chapter, &count);
    Application_Count = 0;
    Reset_Applications();
    if (!flags) {
        plat_message(stderr, "annex-probe: Kapitel %s hat keine Anzeigepositionen\n",
                     chapter_word.c_str());
        return;
    }
    std::string out = "EC" + std::to_string(chapter) + " " + std::to_string(number) + " ";
    for (int i = 0; i < count; ++i) out += flags[i] ? '1' : '0';
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

void print_sheet(std::istringstream& in) {
    std::string chapter_word, option;
    in >> chapter_word >> option;
    const int chapter = chapter_of(chapter_word);
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    if (chapter < 0 || !d) {
        plat_message(stderr, "annex-probe: sheet EC0..EC9 [--user]\n");
        return;
    }
    static int area = -1;
    if (area < 0) {
        // The check items measure their labels in the screen fonts.
        Init_RFont();
        area = Reserve_Scrollable_View_Area();
        // The visible size of the editor's content area on 1024 x 768,
        // which the sheets that span the area's width measure.
        if (area >= 0) {
            SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[area];
            a.x1 = 0, a.y1 = 0, a.x2 = 760, a.y2 = 630;
        }
    }
    if (!Chapter_Sheet_Table[chapter]) {
        plat_message(stderr, "annex-probe: Kapitel %d hat kein Blatt\n", chapter);
        return;
    }
    const int editable = option == "--user" ? 1 : (d->nad.user_flag ? 1 : 0);
    Chapter_Sheet_Table[chapter](area, &d->nad, editable);
    std::fflush(stdout);
    Print_Sheet_Items(stdout, area, &d->nad);
    std::fflush(stdout);
}

// The filter state of application `number`: its row of the definition
// files when EXEC lists it, else a row without rule strings.
void use_application(int number) {
    Scan_Applications();
    for (int i = 0; i < Application_Count; ++i)
        if (Application_Table[i].number == number) {
            Current_Application_Index = i;
            Current_Application_Number = number;
            Chapter_Mask = Application_Table[i].chapter_mask;
            Application_Filter_On = 1;
            All_Rules_Flag = 0;
            return;
        }
    if (Application_Count >= MAX_APPLICATIONS) return;
    APPLICATION_ENTRY& e = Application_Table[Application_Count];
    e = APPLICATION_ENTRY{};
    e.number = number;
    e.chapter_mask = ALL_NAD_CHAPTERS;
    Current_Application_Index = Application_Count++;
    Current_Application_Number = number;
    Chapter_Mask = ALL_NAD_CHAPTERS;
    Application_Filter_On = 1;
    All_Rules_Flag = 0;
}

void write_print_list(std::istringstream& in) {
    // A name with blanks stands in double quotes.
    std::string rest = rest_of(in), name;
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close != std::string::npos) {
            name = rest.substr(1, close - 1);
            rest = rest.substr(close + 1);
        }
    }
    std::istringstream words_in(rest);
    std::vector<std::string> words;
    for (std::string w; words_in >> w;) words.push_back(w);
    std::string out, chapters;
    int application = -1;
    bool all_rules = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--application" && i + 1 < words.size())
            application = std::atoi(words[++i].c_str());
        else if (words[i] == "--all-rules")
            all_rules = true;
        else if (words[i] == "--chapters" && i + 1 < words.size())
            chapters = words[++i];
        else if (name.empty())
            name = words[i];
        else
            out = words[i];
    }
    if (name.empty() || out.empty() || (application >= 0 && all_rules)) {
        plat_message(stderr, "annex-probe: kvl NAME [--application N | --all-rules] "
                             "[--chapters EC0,EC1,...] OUT.KVL\n");
        return;
    }
    Scan_Applications();
    Select_NAD(name.c_str());
    if (application >= 0) {
        use_application(application);
    } else {
        Current_Application_Number = 0;
        Chapter_Mask = ALL_NAD_CHAPTERS;
        Application_Filter_On = 0;
        All_Rules_Flag = 1;
    }
    int enabled[10];
    Print_Chosen_Set_Up = 0;
    Prepare_Print_Chapters(enabled);
    if (!chapters.empty()) {
        int wanted[10] = {};
        std::istringstream list(chapters);
        for (std::string c; std::getline(list, c, ',');) {
            const int k = chapter_of(c);
            if (k < 0) {
                plat_message(stderr, "annex-probe: kein Kapitel %s\n", c.c_str());
                return;
            }
            wanted[k] = 1;
        }
        for (int k = 0; k < 10; ++k)
            if (!wanted[k]) Print_Chosen_Chapters[k] = 0;
    }
    FILE* f = std::fopen(out.c_str(), "w");
    if (!f) {
        plat_message(stderr, "annex-probe: %s kann nicht geschrieben werden\n", out.c_str());
        return;
    }
    Write_NAD_Print_List(f, Print_Chosen_Chapters);
    const bool failed = std::ferror(f) != 0;
    std::printf("kvl %s\n", std::fclose(f) == 0 && !failed ? "ok" : "fehlgeschlagen");
    std::fflush(stdout);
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
    // The user documents' folder made (or the old table file's entries
    // taken over) as the editor does at its start: a fresh desk has none,
    // and a save needs it.
    Safeguard_Proper_Version();
    // The print-list writers write through the window library's stdio.
    Hand_Stdio_To_Window_Library();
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
        } else if (command == "flags") {
            print_flags(in);
        } else if (command == "kvl") {
            write_print_list(in);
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
        } else if (command == "sheet") {
            print_sheet(in);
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
