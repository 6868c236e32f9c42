// kvlconvert: the print manager's conversions of print lists, run from
// the command line in the desk environment (DRAM, TEMP, EXEC and the
// current object of TROVOBJ).
//
//   kvlconvert sprachen                         the languages of the current
//                                               object's programs, their
//                                               colours and files
//   kvlconvert kopie LISTE AUS [--sprache NAME] the copy of a list (translated
//                                               into the language; without
//                                               one, texts unchanged)
//   kvlconvert texte LISTE...                   TEMP\LANGUAGE.TXT for the
//                                               translation tool (the tool is
//                                               not started)
//   kvlconvert schluessel DATEI...              the keys of translation files
//   kvlconvert textdatei AUS LISTE... [--sprache NAME]
//                                               the lists' texts as one text
//                                               file (as the text-file device)
//
// Exit status 0 on success, 1 when the work failed, 2 for a wrong call.
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/job.h"
#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/textexport.h"
#include "druckhof/translate.h"

#include "kvl/graphic.h"
#include "kvloutput/geometry.h"
#include "satzutil/lines.h"
#include "satzutil/toolrt.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    plat_write_message(stderr, CP850("Aufruf: kvlconvert sprachen\n"
                                     "       kvlconvert kopie LISTE AUS [--sprache NAME]\n"
                                     "       kvlconvert texte LISTE...\n"
                                     "       kvlconvert schluessel DATEI...\n"
                                     "       kvlconvert textdatei AUS LISTE... [--sprache NAME]\n"));
    return 2;
}

const char* colour_of(const LANGUAGE_ENTRY& e) {
    if (e.desk_file && e.installed_file) return "0,150,150";
    if (e.desk_file) return "0,150,0";
    if (e.installed_file) return "0,0,150";
    return "0,0,0";
}

int languages() {
    Read_Language_Table();
    std::string out;
    const int n = Get_Program_Record_Count();
    plat_appendf(out, "%d Programme\n", n);
    for (int i = 0; i < n; ++i) {
        const PROGRAM_LANGUAGES* r = Get_Program_Record(i);
        plat_appendf(out, "Programm %d \"%s\" (Ordner %s, Pfad %s)\n", i + 1, r->program_string, r->program_name,
                     r->program_path);
        for (int k = 1; k < r->slot_count; ++k) {
            const LANGUAGE_ENTRY& e = r->slots[k];
            if (!e.available) continue;
            plat_appendf(out, "  %d %s:%s%s%s%s\n", k, e.name, e.desk_file ? " Schreibtisch " : "",
                         e.desk_file ? e.desk_file : "", e.installed_file ? " installiert " : "",
                         e.installed_file ? e.installed_file : "");
        }
    }
    int count = 0, index = 0;
    const SELECTOR_ENTRY* choices = Get_Language_Choices(&count, &index);
    (void)choices;
    const PROGRAM_LANGUAGES* g = Global_Language_Table();
    plat_appendf(out, "%d Sprachen\n", count);
    for (int i = 0; i < count; ++i)
        plat_appendf(out, "%2d %-20s Farbe %-9s verfuegbar %d\n", i, g->slots[i].name ? g->slots[i].name : "",
                     colour_of(g->slots[i]), Is_Language_Available(i));
    plat_write_message(stdout, out);
    return 0;
}

// Texts written as they stand: the copy shows the walk alone.
int same_text(FILE* out, const char* text, KVL_CONVERTER*) { return std::fputs(text, out) >= 0; }
int same_name(FILE*, const char*, KVL_CONVERTER*) { return 1; }

int copy(const std::string& list, const std::string& target, const std::string& language) {
    int index = 0;
    if (!language.empty()) {
        char name[104];
        std::snprintf(name, sizeof name, "%s", language.c_str());
        Find_Language(&index, name, 100, 1);
    }
    if (index > 0) {
        KVL_TRANSLATION_MODE = index;
        Start_Program_Translation(nullptr, index);
        KVL_TRANSLATION_ACTIVE = 0; // the list itself is read as it is
        if (Translation_Is_Active()) {
            int ok = Translate_KVL_File(list.c_str(), target.c_str());
            End_Program_Translation();
            return ok ? 0 : 1;
        }
        End_Program_Translation();
    }
    FILE* out = std::fopen(plat_native(target).c_str(), "wb");
    if (!out) {
        plat_message(stderr, CP850("Die Datei %s kann nicht geöffnet werden!\n"), target.c_str());
        return 1;
    }
    KVL_CONVERTER conv{};
    conv.out = out;
    conv.copy_structure = 1;
    conv.on_single_text = conv.on_showtext_line = conv.on_table_head_line = conv.on_table_body_line =
        conv.on_text_line = conv.on_graphic_text = same_text;
    conv.on_program_name = same_name;
    int ok = Convert_KVLFile(list.c_str(), &conv);
    if (std::fclose(out) != 0) ok = 0;
    if (!ok) {
        plat_message(stderr, "Druckliste %s kann nicht umgesetzt werden\n", list.c_str());
        std::remove(plat_native(target).c_str());
    }
    return ok ? 0 : 1;
}

int texts(const std::vector<std::string>& lists) {
    const char* temp = QVEGetEnv("TEMP");
    if (!temp) {
        plat_write_message(stderr, "kvlconvert: die Umgebungsvariable TEMP ist nicht gesetzt\n");
        return 1;
    }
    std::vector<const char*> names;
    for (const std::string& l : lists) names.push_back(l.c_str());
    const std::string file = std::string(temp) + "\\LANGUAGE.TXT";
    const int program = Get_Program_Record_Count() > 0 ? 0 : -1;
    if (!Write_Translation_Texts(file.c_str(), names.data(), int(names.size()), program)) {
        plat_message(stderr, CP850("Die Datei %s kann nicht geöffnet werden!\n"), file.c_str());
        return 1;
    }
    plat_message(stdout, "%s\n", plat_native(file).c_str());
    return 0;
}

int keys(const std::vector<std::string>& files) {
    std::vector<const char*> paths;
    for (const std::string& f : files) paths.push_back(f.c_str());
    for (const char* p : paths)
        if (FILE* f = std::fopen(plat_native(p).c_str(), "rb")) std::fclose(f);
        else plat_message(stderr, CP850("Die Datei %s kann nicht geöffnet werden!\n"), p);
    // Program sections are taken for the current object's (first) program.
    Select_Program_Languages(nullptr);
    // Read one by one: a key twice is named on the console.
    End_Translation();
    for (const char* p : paths) Read_Conversion_File(p, 0, 1);
    if (!Translation_Key_Count()) {
        plat_write_message(stdout, " 0 Schluessel gefunden\n");
        return 0;
    }
    return Write_Translation_Keys(stdout) ? 0 : 1;
}

int text_file(const std::string& target, const std::vector<std::string>& lists, const std::string& language) {
    std::vector<const char*> names;
    for (const std::string& l : lists) names.push_back(l.c_str());
    Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
    // A text-file device of its own (German unless a language is asked for).
    KVL_DEVICE* d = Create_Device_Record();
    if (!d) return 1;
    Set_Device_Name(d, "Textdatei");
    d->kind = KVL_KIND_TEXT_FILE;
    Attach_RTF_Settings(d);
    if (!language.empty()) {
        char name[104];
        std::snprintf(name, sizeof name, "%s", language.c_str());
        int index = 0;
        Find_Language(&index, name, 100, 1);
        d->settings.language_index = index;
        std::memcpy(d->settings.language_name, name, sizeof name);
    }
    KVL_CURRENT_DEVICE = d;
    return Write_Text_Export(target.c_str(), 0) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Init_Tool_Runtime();
    // Nobody answers messages here: they go to the console.
    KVL_UNATTENDED_RUN = 1;
    Install_Translation_Hooks();
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    std::vector<std::string> args;
    std::string language;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sprache") == 0) {
            if (i + 1 >= argc || (mode != "kopie" && mode != "textdatei")) return usage();
            language = plat_utf8_to_cp850(argv[++i]);
        } else {
            // The library takes names in the program's code page, as every
            // text it gets.
            args.push_back(plat_utf8_to_cp850(argv[i]));
        }
    }
    if (mode == "sprachen" && args.empty()) return languages();
    if (mode == "kopie" && args.size() == 2) return copy(args[0], args[1], language);
    if (mode == "texte" && !args.empty()) return texts(args);
    if (mode == "schluessel" && !args.empty()) return keys(args);
    if (mode == "textdatei" && args.size() >= 2)
        return text_file(args[0], std::vector<std::string>(args.begin() + 1, args.end()), language);
    return usage();
}
