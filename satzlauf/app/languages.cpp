// The languages of the current object's programs: translation files found
// in the desk (DRAM\P#L.trn) and in the programs' LANG folders, one record
// per program with one index per language across all programs, the choice
// list of the device dialog, and LANGUAGE.TXT for the translation tool.
#include "druckhof/languages.h"

#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/job.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/sheetplace.h"
#include "druckhof/translate.h"

#include "kvl/graphic.h"
#include "kvloutput/textrun.h"
#include "satzutil/lines.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvecurob.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Gathers the translation files of the current object's programs and hands out languages by index.
// Reading fills a record per program and merges the same finds into a global table, so an index
// means the same language in both. Loading is lazy: lookups that need the table call ensure(), and
// after Free_Language_Table the next of them reads the folders again. The selected record decides
// whose file paths are handed out. The export runs print lists through the converter, whose
// callbacks write the texts and follow the program changes inside a list, and then starts the
// tool.
std::vector<std::unique_ptr<PROGRAM_LANGUAGES>> g_records;
PROGRAM_LANGUAGES g_global;
// Points at a record of g_records or at g_global; null until something is selected and again once
// the table is freed. Records are allocated one by one, so growth of the vector does not move what
// this points to.
PROGRAM_LANGUAGES* g_selected = nullptr;
// -1 stands for no chosen program. Free_Language_Table resets it, so it must be set after
// ensure(), which may read the table anew.
int g_export_choice = -1; // the record chosen for the export
// Not reset with the table, so the next export starts on the program taken last.
int g_last_choice = 0;    // preselected in the sheet
bool g_loaded = false;
// The names in here are borrowed from g_global.slots and stay valid until the table is freed.
SELECTOR_ENTRY g_choices[KVL_LANGUAGE_SLOTS];
KVL_SHEET_PLACE g_place = {};

void tell(const std::string& text) { Druckhof_Message_Text(text.c_str()); }

// The copy comes from malloc because clear_entry releases it with free. Null in, or no memory,
// gives null.
char* dup(const char* s) {
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

// Needs a field of at least 261 bytes: longer text is cut to 260 characters, null becomes an empty
// string.
void copy_field(char* field, const char* text) { std::snprintf(field, 261, "%s", text ? text : ""); }

// The pointers are null afterwards, so clearing an entry twice does no harm.
void clear_entry(LANGUAGE_ENTRY& e) {
    std::free(e.name);
    std::free(e.installed_file);
    std::free(e.desk_file);
    e = LANGUAGE_ENTRY{nullptr, nullptr, nullptr, 0, -1};
}

void clear_record(PROGRAM_LANGUAGES& r) {
    for (LANGUAGE_ENTRY& e : r.slots) clear_entry(e);
    r.slot_count = 0;
    r.program_string[0] = r.program_name[0] = r.program_path[0] = 0;
}

// Overwrites the slots without freeing them, so the record must be new or already cleared. Slot 0
// becomes "deutsch" and available in every record, which is why index 0 can serve as the fallback
// and why language files start at index 1.
void init_record(PROGRAM_LANGUAGES& r) {
    for (LANGUAGE_ENTRY& e : r.slots) e = LANGUAGE_ENTRY{nullptr, nullptr, nullptr, 0, -1};
    clear_record(r);
    r.slots[0].name = dup("deutsch");
    r.slots[0].available = 1;
    r.slot_count = 1;
}

// Merges what an entry adds into a slot: names and paths already there
// stay; an installed file makes the language available.
void merge(LANGUAGE_ENTRY& slot, const char* name, const char* installed, const char* desk, int available) {
    if (!slot.name) slot.name = dup(name);
    if (!slot.installed_file && installed) slot.installed_file = dup(installed);
    if (!slot.desk_file && desk) slot.desk_file = dup(desk);
    // The three states of available: 1 for an installed file, -1 for a file found in the desk
    // alone, 0 for none. A desk file does not lower a 1, so the order of the two scans does not
    // matter for the state.
    if (available > 0) slot.available = 1;
    else if (available < 0 && slot.available == 0) slot.available = -1;
}

// The global index of a language; a new one takes the next free slot
// (-1 beyond the last).
int global_index(const char* name) {
    for (int i = 0; i < g_global.slot_count; ++i)
        if (g_global.slots[i].name && strcasecmp(g_global.slots[i].name, name) == 0) return i;
    if (g_global.slot_count >= KVL_LANGUAGE_SLOTS) return -1;
    return g_global.slot_count;
}

// Takes the index from the global table and uses it in both tables. With three global languages, a
// new one gets index 3 and g_global.slot_count becomes 4; a record that knew just "deutsch" also
// goes to 4, and its slots 1 and 2 stay without a name. Readers of a record must therefore expect
// gaps. A language beyond the last slot is dropped silently.
void add_entry(PROGRAM_LANGUAGES& r, const char* name, const char* installed, const char* desk, int available) {
    const int i = global_index(name);
    if (i < 0) return;
    merge(g_global.slots[i], name, installed, desk, available);
    merge(r.slots[i], name, installed, desk, available);
    // Raised after the merge: until then the index equals the count, which is how a new language
    // is told from a known one.
    if (g_global.slot_count <= i) g_global.slot_count = i + 1;
    if (r.slot_count <= i) r.slot_count = i + 1;
}

// The language a file name names: the text after its first '#' once
// ".trn" is cut off, at least two characters.
std::string language_of(const std::string& file) {
    // Without this the subtraction below would wrap around for names under four characters.
    if (file.size() < 4) return std::string();
    std::string base = file.substr(0, file.size() - 4);
    // For "P1#englisch.trn" the base is "P1#englisch" with the mark at 2; 11 - 2 - 1 = 8
    // characters follow, giving "englisch". "P1#e.trn" leaves one character and yields the empty
    // string, which find_files skips.
    std::size_t hash = base.find('#');
    if (hash == std::string::npos || base.size() - hash - 1 < 2) return std::string();
    return base.substr(hash + 1);
}

// Every file matching the pattern in `folder`: (language, path).
void find_files(const std::string& folder, const std::string& pattern, int available, PROGRAM_LANGUAGES& r) {
    PLAT_FIND_ENTRY e;
    PLAT_FIND* h = plat_fs_find_first((folder + "\\" + pattern).c_str(), &e);
    if (!h) return;
    do {
        // In a do-while loop, continue goes on to the condition, so a skipped entry still advances
        // the search.
        if (e.attrib & 0x10) continue; // a folder
        std::string language = language_of(e.name);
        if (language.empty()) continue;
        std::string path = folder + "\\" + e.name;
        add_entry(r, language.c_str(), available > 0 ? path.c_str() : nullptr, available < 0 ? path.c_str() : nullptr,
                  available);
    } while (plat_fs_find_next(h, &e));
    plat_fs_find_close(h);
}

// Fills a fresh record from two places: the desk, if DRAM is set, and the LANG folder, if the
// program has a path. The finds also go into the global table, so g_global must have been
// initialised before.
void scan_program(PROGRAM_LANGUAGES& r, const char* program_string, const char* program_name,
                  const char* program_path) {
    init_record(r);
    copy_field(r.program_string, program_string);
    copy_field(r.program_name, program_name);
    copy_field(r.program_path, program_path);
    if (const char* dram = QVEGetEnv("DRAM"))
        find_files(dram, std::string(program_string) + "#*.trn", -1, r);
    if (program_path && *program_path)
        find_files(std::string(program_path) + "\\LANG", std::string(program_string) + "#*.trn", 1, r);
}

// The caller has to fill the record, normally through scan_program, which also sets the texts that
// has_program_string and record_by_name compare.
PROGRAM_LANGUAGES* append_record() {
    if (g_records.size() % 10 == 0) g_records.reserve(g_records.size() + 10);
    g_records.push_back(std::make_unique<PROGRAM_LANGUAGES>());
    PROGRAM_LANGUAGES* r = g_records.back().get();
    for (LANGUAGE_ENTRY& e : r->slots) e = LANGUAGE_ENTRY{nullptr, nullptr, nullptr, 0, -1};
    r->slot_count = 0;
    return r;
}

// Compares exactly, with case, while record_by_name looks at the program name and ignores case.
bool has_program_string(const char* ps) {
    for (const auto& r : g_records)
        if (std::strcmp(r->program_string, ps) == 0) return true;
    return false;
}

// Several levels can belong to the same program; it gets one record, made at its first level. A
// level without a program string gets none.
void take_current_program() {
    const char* ps = CurOb_Programstring();
    if (!ps || !*ps || has_program_string(ps)) return;
    PROGRAM_LANGUAGES* r = append_record();
    scan_program(*r, ps, CurOb_Programname(), CurOb_Programpath());
}

// Desk and installed file together give (0,150,150), the desk file alone (0,150,0), the installed
// file alone (0,0,150), neither gives black. Has to run again after every scan, as a scan can add
// languages or give known ones a further file.
void compute_colours() {
    for (int i = 0; i < g_global.slot_count; ++i) {
        const LANGUAGE_ENTRY& e = g_global.slots[i];
        int g = 0, b = 0;
        if (e.desk_file && e.installed_file) g = 150, b = 150;
        else if (e.desk_file) g = 150;
        else if (e.installed_file) b = 150;
        g_choices[i] = SELECTOR_ENTRY{Nearest_Color_Index(0, g, b), e.name ? e.name : ""};
    }
}

void ensure() {
    if (!g_loaded) Read_Language_Table();
}

// Keeps the selected record and the translation's program together; setting g_selected directly
// would leave the translation on the program before.
void select(PROGRAM_LANGUAGES* r) {
    g_selected = r;
    Set_Translation_Program(r ? r->program_string : "");
}

// With no program known the global table stands in, so callers get a usable record in any case.
PROGRAM_LANGUAGES* first_record() { return g_records.empty() ? &g_global : g_records.front().get(); }

PROGRAM_LANGUAGES* record_by_name(const char* name) {
    for (const auto& r : g_records)
        if (strcasecmp(r->program_name, name) == 0) return r.get();
    return nullptr;
}

// A folder below EXEC named by a print list: a plain name only.
bool plain_folder_name(const char* folder) {
    if (!folder || !*folder || std::strlen(folder) > 100) return false;
    if (std::strcmp(folder, ".") == 0 || std::strstr(folder, "..")) return false;
    for (const char* p = folder; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || static_cast<unsigned char>(*p) < 0x20 || *p == '*' ||
            *p == '?')
            return false;
    return true;
}

// The records' texts are freed with the table, before the vector that
// holds the records goes away at the end of the program (destroyed after
// this object, as it was made before it).
struct TableAtExit {
    ~TableAtExit() { Free_Language_Table(); }
} g_table_at_exit;

} // namespace

// Ends the life of every name, path and record pointer handed out before. The texts go first,
// since dropping the records does not free them. With g_loaded false the next ensure() reads
// everything again.
void Free_Language_Table() {
    for (auto& r : g_records) clear_record(*r);
    g_records.clear();
    clear_record(g_global);
    g_selected = nullptr;
    g_export_choice = -1;
    g_loaded = false;
}

void Read_Language_Table() {
    Free_Language_Table();
    init_record(g_global);
    g_loaded = true;
    const int levels = CurOb_MultiProg_Level();
    // Without levels the current object itself is the single program to take.
    if (levels <= 0) {
        take_current_program();
    } else {
        for (int level = 1; level <= levels; ++level) {
            // The CurOb_ queries in take_current_program answer for the level set here, so it has
            // to be set first; level 0 is put back after the loop.
            Set_CurOb_MultiProg(level);
            take_current_program();
        }
        Set_CurOb_MultiProg(0);
    }
    compute_colours();
}

// The array belongs to this module. An index outside the table is set to 0, which exists because
// the global table starts with "deutsch".
const SELECTOR_ENTRY* Get_Language_Choices(int* count, int* index) {
    ensure();
    if (count) *count = g_global.slot_count;
    if (index && (*index < 0 || *index >= g_global.slot_count)) *index = 0;
    return g_choices;
}

// Null for index 0 too: the base language has no translation to name. A language with just a desk
// file (-1) counts as available here.
const char* Get_Language_Name(int n) {
    ensure();
    if (n <= 0 || n >= g_global.slot_count || !g_global.slots[n].available) return nullptr;
    return g_global.slots[n].name;
}

// Returns the state, not a plain yes or no: -1 for a desk file alone is also true in a condition.
int Is_Language_Available(int n) {
    ensure();
    if (n == 0) return 1;
    if (n < 0 || n >= g_global.slot_count) return 0;
    return g_global.slots[n].available;
}

// Replaces the name by the table's spelling, padded to the width, and sets the index to match. The
// buffer must hold width + 1 bytes. An unknown name turns into "deutsch" with index 0 and the
// result 0; bad arguments also give 0 but leave index and name alone.
int Find_Language(int* index, char* name, int width, int message) {
    ensure();
    if (!index || !name || width < 0) return 0;
    const std::string wanted = Trim_Blanks(name);
    int found = -1;
    // The index passed in is tried first, which saves the search when it still fits the name.
    if (*index >= 0 && *index < g_global.slot_count && g_global.slots[*index].name &&
        strcasecmp(g_global.slots[*index].name, wanted.c_str()) == 0)
        found = *index;
    for (int i = 0; found < 0 && i < g_global.slot_count; ++i)
        if (g_global.slots[i].name && strcasecmp(g_global.slots[i].name, wanted.c_str()) == 0) found = i;
    if (found < 0) {
        if (message) {
            char text[400];
            std::snprintf(text, sizeof text, "Die Sprache \"%s\" existiert nicht.\nEs wird der Standard \"%s\" verwendet.",
                          wanted.c_str(), "deutsch");
            tell(text);
        }
        *index = 0;
        std::memcpy(name, Pad_To_Width("deutsch", width), std::size_t(width) + 1);
        return 0;
    }
    *index = found;
    std::memcpy(name, Pad_To_Width(g_global.slots[found].name, width), std::size_t(width) + 1);
    return 1;
}

int Get_Language_Name_Padded(int n, char* buffer, int width) {
    ensure();
    if (!buffer || n < 0 || n >= g_global.slot_count || !g_global.slots[n].name) return 0;
    std::memcpy(buffer, Pad_To_Width(g_global.slots[n].name, width), std::size_t(width) + 1);
    return 1;
}

// Adds a record for a program that is not among the object's own. New languages go behind the
// known ones, so indexes handed out earlier keep their meaning. It does not look for an existing
// record; Select_Program_Languages does that before calling. Null if EXEC is not set, the name is
// not plain or the folder does not exist.
PROGRAM_LANGUAGES* Add_Program_By_Folder(const char* folder) {
    ensure();
    const char* exec = QVEGetEnv("EXEC");
    if (!exec || !plain_folder_name(folder)) return nullptr;
    const std::string path = std::string(exec) + "\\" + folder;
    if (!plat_fs_is_dir(plat_native(path).c_str())) return nullptr;
    // The folder name serves as program string unless the first APP*.def found has a non-blank
    // text under #NAME.
    std::string program_string = folder;
    PLAT_FIND_ENTRY e;
    if (PLAT_FIND* h = plat_fs_find_first((path + "\\APP*.def").c_str(), &e)) {
        std::string def = path + "\\" + e.name;
        plat_fs_find_close(h);
        if (FILE* f = std::fopen(plat_native(def).c_str(), "rb")) {
            char text[300];
            if (Find_Section_Line("#NAME", f, nullptr) && Read_Marked_Text(f, text) > 0) {
                std::string t = Trim_Blanks(text);
                if (!t.empty()) program_string = t;
            }
            std::fclose(f);
        }
    }
    PROGRAM_LANGUAGES* r = append_record();
    scan_program(*r, program_string.c_str(), folder, path.c_str());
    compute_colours();
    return r;
}

// A name counts once a program's record is selected. With no name, with nothing or the global
// table selected, or with a program that cannot be found, the first record is taken. The export
// uses the null case to start each list afresh.
void Select_Program_Languages(const char* program_name) {
    ensure();
    if (program_name && *program_name && g_selected && g_selected != &g_global) {
        if (strcasecmp(g_selected->program_name, program_name) == 0) {
            // Selected again although it is the same record, so that the translation is told its
            // program string once more.
            select(g_selected);
            return;
        }
        PROGRAM_LANGUAGES* r = record_by_name(program_name);
        if (!r) r = Add_Program_By_Folder(program_name);
        if (r) {
            select(r);
            return;
        }
    }
    select(first_record());
}

// Gives the path of the installed file, so a language with a desk file alone yields null. Index 0
// has none.
const char* Get_Language_Entry_Text(int n) {
    ensure();
    const PROGRAM_LANGUAGES* r = g_selected ? g_selected : first_record();
    if (n <= 0 || n >= r->slot_count || r->slots[n].available <= 0) return nullptr;
    return r->slots[n].installed_file;
}

// The counterpart for the desk file: both states other than 0 pass, and the result is null if the
// language is merely installed.
const char* Get_Language_Entry_Value(int n) {
    ensure();
    const PROGRAM_LANGUAGES* r = g_selected ? g_selected : first_record();
    if (n <= 0 || n >= r->slot_count || r->slots[n].available == 0) return nullptr;
    return r->slots[n].desk_file;
}

int Get_Program_Record_Count() {
    ensure();
    return int(g_records.size());
}

const PROGRAM_LANGUAGES* Get_Program_Record(int i) {
    ensure();
    return i >= 0 && i < int(g_records.size()) ? g_records[std::size_t(i)].get() : nullptr;
}

const PROGRAM_LANGUAGES* Selected_Program_Record() { return g_selected; }
const PROGRAM_LANGUAGES* Global_Language_Table() {
    ensure();
    return &g_global;
}

// ---- LANGUAGE.TXT ------------------------------------------------------------------------

namespace {

// The key text of a text: numbers as "###", or the text itself and a line
// break when the list asks for no templates.
void put_key(FILE* out, const char* text, KVL_CONVERTER* c) {
    if (Converter_Uses_Templates(c)) {
        Write_Number_Template(out, text);
    } else {
        std::fputs(text, out);
        std::fputc('\n', out);
    }
}

// Writes the full text under #CONTENTS and its key, with the numbers replaced, under #LINE. An
// empty text writes nothing.
int ex_single(FILE* out, const char* text, KVL_CONVERTER* c) {
    if (!Converter_Translates(c) || !*text) return 1;
    std::fprintf(out, "#CONTENTS\n%s\n\n#LINE\n", text);
    Write_Number_Template(out, text);
    std::fputs("\n\n", out);
    return 1;
}
int ex_showtext(FILE* out, const char* text, KVL_CONVERTER* c) {
    if (Converter_Translates(c)) std::fprintf(out, "%s\n", text);
    return 1;
}
int ex_head_begin(FILE* out, int lines, KVL_CONVERTER* c) {
    if (Converter_Translates(c)) std::fprintf(out, "#TABHEAD\n%d\n", lines);
    return 1;
}
int ex_line(FILE* out, const char* text, KVL_CONVERTER* c) {
    if (!Converter_Translates(c)) return 1;
    put_key(out, text, c);
    std::fputc('\n', out);
    return 1;
}
int ex_end(FILE* out, KVL_CONVERTER* c) {
    if (Converter_Translates(c)) std::fputc('\n', out);
    return 1;
}
// Texts without words, which have nothing to translate, are left out.
int ex_words(FILE* out, const char* text, KVL_CONVERTER* c) {
    if (!Converter_Translates(c) || Text_Has_No_Words(text)) return 1;
    std::fputs("#WORDS\n", out);
    put_key(out, text, c);
    std::fputs("\n\n", out);
    return 1;
}
// One line is announced by #LINE, several by #BLOCK and their count; for 3 lines that is "#BLOCK"
// and "3". A count of 0 writes no mark.
int ex_text_begin(FILE* out, int lines, KVL_CONVERTER* c) {
    if (!Converter_Translates(c)) return 1;
    if (lines > 1) std::fprintf(out, "#BLOCK\n%d\n", lines);
    else if (lines == 1) std::fputs("#LINE\n", out);
    return 1;
}
// Called when a list changes to another program: selects its record and sets flag 0x1 while that
// is not the program chosen for the export. Records are compared by address. With no chosen
// program (-1) the flag stays clear.
int ex_program(FILE*, const char* text, KVL_CONVERTER* c) {
    std::string name = Trim_Blanks(text);
    name = name.substr(0, 100);
    Select_Program_Languages(name.empty() ? nullptr : name.c_str());
    const PROGRAM_LANGUAGES* chosen = Get_Program_Record(g_export_choice);
    if (chosen && g_selected != chosen) c->conversion_flags |= 0x1;
    else c->conversion_flags &= ~0x1;
    return 1;
}


// Asks next(true) for the first list and next(false) for the following ones until it gets null. A
// list that cannot be converted is reported and the run goes on, so the result speaks just of
// opening and closing the output file.
template <class Next> int write_texts(const char* path, Next next) {
    FILE* out = std::fopen(plat_native(path).c_str(), "wb");
    if (!out) return 0;
    // Both translation settings are 0 during the run and are put back at the end. They are saved
    // after the file is open, so the early return above has nothing to restore.
    const int language = KVL_TRANSLATION_MODE;
    KVL_TRANSLATION_MODE = 0;
    const int active = KVL_TRANSLATION_ACTIVE;
    KVL_TRANSLATION_ACTIVE = 0;
    KVL_CONVERTER conv{};
    conv.out = out;
    conv.follow_includes = 1;
    conv.on_single_text = ex_single;
    conv.on_showtext_line = ex_showtext;
    conv.on_table_head_begin = ex_head_begin;
    conv.on_table_head_line = ex_line;
    conv.on_table_head_end = ex_end;
    conv.on_table_body_line = ex_words;
    conv.on_text_begin = ex_text_begin;
    conv.on_text_line = ex_line;
    conv.on_text_end = ex_end;
    conv.on_graphic_text = ex_words;
    conv.on_program_name = ex_program;
    for (const char* list = next(true); list; list = next(false)) {
        // Each list starts on the first record and without flags; otherwise the last program of
        // the list before would carry over.
        Select_Program_Languages(nullptr);
        if (Is_Plain_Text_List(list)) continue;
        conv.conversion_flags = 0;
        if (!Convert_KVLFile(list, &conv)) {
            std::printf("Fehler in Convert_KVLFile(%s,...)\n", list);
            std::fflush(stdout);
        }
    }
    KVL_TRANSLATION_MODE = language;
    KVL_TRANSLATION_ACTIVE = active;
    return std::fclose(out) == 0 ? 1 : 0;
}

} // namespace

int Write_Translation_Texts(const char* path, const char* const* lists, int count, int program) {
    // Before g_export_choice is set, because a first load would reset it to -1.
    ensure();
    g_export_choice = program;
    int i = 0;
    return write_texts(path, [&](bool first) -> const char* {
        if (first) i = 0;
        return i < count ? lists[i++] : nullptr;
    });
}

// The sheet comes up for two programs or more: none gives -1, a single one gives 0 at once.
// Cancelling also gives -1, so the caller has to look at the number of records to tell the two
// apart.
int Choose_Export_Program(int preselected) {
    ensure();
    const int n = int(g_records.size());
    if (n == 0) return -1;
    if (n == 1) return 0;
    int choice = preselected >= 0 && preselected < n ? preselected : 0;
    int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&g_place, 330, 250, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Programmname", 12, 1);
    const char* lines[4] = {"Die Drucklisten bestehen aus Ausgaben mehrerer",
                            CP850("Programme. Die Übersetzungsdatei wird für jedes"),
                            CP850("Programm separat erstellt. Wählen Sie das zu"),
                            CP850("übersetzende Programm aus der Liste aus:")};
    for (int i = 0; i < 4; ++i) Draw_Funny_Text_to_PS(x1 + 16, y1 + 48 + 16 * i, lines[i], 2, 2);
    Draw_Funny_Text_to_PS(x1 + 16, y1 + 132, "Programmname", 2, 2);
    int list = Add_Stringlist_to_PS(x1 + 16, y1 + 140, 1, 3, 33, n < 5 ? n : 5, n, &choice);
    for (const auto& r : g_records) Fill_Stringlist_of_PS(list, BLACK_CI, r->program_string);
    Add_Single_Button_to_PS(x1 + 17, y1 + 215, 1, 1, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 288, y1 + 215, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    do code = Edit_Prop_Sheet();
    while (code != 1 && code != 2);
    // Keeps how far the user moved the sheet, so it opens there next time.
    g_place.cx += dx, g_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 2) return -1;
    return choice >= 0 && choice < n ? choice : 0;
}

void Export_Translation_Texts() {
    ensure();
    int program = -1;
    if (!g_records.empty()) {
        program = Choose_Export_Program(g_last_choice);
        // With a single record the choice is 0, so a negative value here means the user cancelled.
        if (program < 0 && g_records.size() > 1) return;
        g_last_choice = program;
    }
    const char* temp = KVL_TEMP_PATH[0] ? KVL_TEMP_PATH : QVEGetEnv("TEMP");
    const std::string file = std::string(temp ? temp : ".") + "\\LANGUAGE.TXT";
    g_export_choice = program;
    write_texts(file.c_str(), [](bool first) { return first ? First_Print_List() : Next_Print_List(); });
    const char* exec = KVL_EXEC_PATH[0] ? KVL_EXEC_PATH : QVEGetEnv("EXEC");
    std::string tool = plat_native(std::string(exec ? exec : "") + "\\Language.exe");
    std::vector<std::string> args = {tool};
    if (const PROGRAM_LANGUAGES* r = Get_Program_Record(program))
        args.insert(args.end(), {r->program_string, r->program_name, r->program_path});
    std::vector<char*> argv;
    // The pointers are taken when args is complete; adding to it later could move the strings. The
    // list ends with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv.data()) == QVE_SPAWN_FAILED)
        tell(CP850("Das Übersetzungsprogramm \"Language\" kann nicht gestartet werden."));
    // Files the tool wrote are found at the next use.
    Free_Language_Table();
}
