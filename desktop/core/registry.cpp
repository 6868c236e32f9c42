// The program registry: entry 0 built in, entries 1 and 2 for the pseudo
// classes, then one entry per application definition file found in the
// program folders below EXEC.
#include "progreg.h"

#include "deskobj.h"

#include "desk_int.h"

#include "plat/fs.h"
#include "plat/fsattr.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvetext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Fills a fixed table of program classes from the APP definition files and answers lookups by
// class number. Load_Program_Registry releases the old entries, builds the fixed ones at the
// front, then walks the folders and hands each usable file to load_class, which always fills the
// slot at Program_Class_Count. Menu texts live in the shared menu pool, so pool and entries are
// reset together. Hooks must be set before the load, because they are called in the middle of it.
// Most format errors in a class block end the program.
PROGRAM_CLASS Program_Class_Table[PROGRAM_CLASS_MAX];
int Program_Class_Count = 0;
ALIAS_LIST Alias_List;
PROGRAM_REGISTRY_HOOKS Program_Registry_Hooks;

namespace {

// Stays true until a load has reached its end; while it is true, folders with definition files
// announce their help file.
bool first_load = true;
// Entries whose service menu is the desktop's document menu (not ours to free).
bool foreign_service_menu[PROGRAM_CLASS_MAX];
// Borrowed from the file name passed to load_class, which sets it back to an empty text before
// that name goes away.
const char* current_file = ""; // for the loader's messages

std::string env_or_empty(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

FILE* open_system(const std::string& path, const char* mode) {
    return std::fopen(plat_native(path).c_str(), mode);
}

bool is_folder(const std::string& syspath) {
    return plat_fs_is_dir(plat_native(syspath).c_str());
}

[[noreturn]] void fatal(bool wait) {
    if (wait) Wait_Before_Fatal_Exit(0);
    std::fflush(stdout);
    std::exit(1);
}

// The text serves as a printf format and receives current_file, so it must hold exactly one %s and
// no other conversion.
[[noreturn]] void fatal_msg(const char* format, bool wait) {
    std::printf(format, current_file);
    std::printf("\n");
    fatal(wait);
}

// Does not return null. The zeroed next pointer makes every new pattern the end of its list.
CATEGORY_PATTERN* new_pattern(const char* text) {
    auto* p = static_cast<CATEGORY_PATTERN*>(std::calloc(1, sizeof(CATEGORY_PATTERN)));
    if (!p) {
        std::printf("Error in APP???.DEF: out of memory\n");
        fatal(false);
    }
    Copy_Cut(p->text, sizeof p->text, text);
    return p;
}

void free_patterns(CATEGORY_PATTERN* p) {
    while (p) {
        CATEGORY_PATTERN* next = p->next;
        std::free(p);
        p = next;
    }
}

// The lists an earlier load left in an entry. Entry 0 and the pseudo
// classes own nothing but their patterns; menus handed in by the desktop
// (document and context menus) are the desktop's.
void release_entry(PROGRAM_CLASS* e) {
    // The guard covers entries that never had categories. After the final memset all pointers are
    // null, so releasing an entry twice does no harm.
    for (int i = 0; e->categories && i < e->category_count; ++i)
        free_patterns(e->categories[i].patterns);
    std::free(e->categories);
    Free_Mask_Layers(e->layers);
    std::free(e->default_service);
    std::free(e->default_print);
    Free_Menu_Definition(e->print_menu);
    // The flag is found by the entry's position, so e must point into Program_Class_Table and not
    // at a copy.
    bool& foreign = foreign_service_menu[e - Program_Class_Table];
    if (!foreign) Free_Menu_Definition(e->service_menu);
    foreign = false;
    std::memset(e, 0, sizeof *e);
}

void build_entry_zero() {
    PROGRAM_CLASS* e = &Program_Class_Table[0];
    e->class_no = 0;
    Copy_Cut(e->class_name, sizeof e->class_name, "keine Zuordnung");
    Copy_Cut(e->mask_file, sizeof e->mask_file, "#NOCLASS.MSK");
    Copy_Cut(e->default_name, sizeof e->default_name, "-?-");
    Copy_Cut(e->program_name, sizeof e->program_name, "QVE-intern");
    e->os_mask = 6;
    e->category_count = 2;
    e->categories = static_cast<DATA_CATEGORY*>(std::calloc(2, sizeof(DATA_CATEGORY)));
    static const char* const names[2][3] = {{"LST", "Drucklisten   ", "*.kvl"},
                                            {"PLT", "Grafiken/Pl\x84ne", "*.upf"}};
    for (int i = 0; i < 2; ++i) {
        DATA_CATEGORY* c = &e->categories[i];
        Copy_Cut(c->short_name, sizeof c->short_name, names[i][0]);
        Copy_Cut(c->long_name, sizeof c->long_name, names[i][1]);
        c->pattern_count = 1;
        c->patterns = new_pattern(names[i][2]);
    }
    // Both long names above are 14 characters long, the first one padded with blanks to reach
    // that.
    e->longest_long_name = 14;
}

void read_categories(FILE* f, PROGRAM_CLASS* e, int count) {
    // No categories is a valid case: the pointer stays null and category_count 0.
    if (count <= 0) return;
    e->categories =
        static_cast<DATA_CATEGORY*>(std::calloc(static_cast<size_t>(count), sizeof(DATA_CATEGORY)));
    if (!e->categories) {
        std::printf("Error in APP???.DEF: out of memory\n");
        fatal(false);
    }
    e->category_count = static_cast<int16_t>(count);
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        DATA_CATEGORY* c = &e->categories[i];
        char word[100];
        // Short names have at most three characters, which is checked before the strcpy below.
        if (std::fscanf(f, "%99s", word) != 1 || std::strlen(word) > 3) {
            std::printf("Error in APP???.DEF: Shortname of Category too long\n");
            fatal(false);
        }
        std::strcpy(c->short_name, word);
        char text[112];
        if (Read_Marked_String(f, text) <= 0) {
            std::printf("Error in APP???.DEF: invalid Longname of Category\n");
            fatal(false);
        }
        Copy_Cut(c->long_name, sizeof c->long_name, text);
        // Measured after the cut, so the width matches the stored name and not the text in the
        // file.
        int len = static_cast<int>(std::strlen(c->long_name));
        if (len > longest) longest = len;
        if (Skip_Blanks(f) != '{') {
            std::printf("Error in APP???.DEF: Missing '{' in Category-Description\n");
            fatal(false);
        }
        // tail always points at the link where the next pattern goes, so patterns keep the order
        // of the file.
        CATEGORY_PATTERN** tail = &c->patterns;
        // The DEF category starts with two built-in patterns; tail then moves behind the second so
        // that those from the file follow them.
        if (std::strcmp(c->short_name, "DEF") == 0) {
            *tail = new_pattern(".BEM");
            (*tail)->next = new_pattern("*.BMP");
            tail = &(*tail)->next->next;
            c->pattern_count = 2;
        }
        // Counts only patterns from the file, so a DEF category must still name at least one of
        // its own.
        int own = 0;
        // The closing brace must stand alone as a word: in "*.TXT }" it ends the list, while
        // "*.TXT}" is read as one pattern.
        while (std::fscanf(f, "%99s", word) == 1 && std::strcmp(word, "}") != 0) {
            // At most 13 characters pass.
            if (std::strlen(word) >= 14) {
                std::printf("Error in APP???.DEF: WildCard too long\n");
                fatal(false);
            }
            *tail = new_pattern(word);
            tail = &(*tail)->next;
            ++c->pattern_count;
            ++own;
        }
        if (own == 0) {
            std::printf("Error in APP???.DEF: Missing WildCards in Category-Discription\n");
            fatal(false);
        }
    }
    e->longest_long_name = static_cast<int16_t>(longest);
}

// The values after #SERVICE have no names and are read by position: class name, mask file, extra
// mask file, default name, category count, categories, menu. A change in the reading order shifts
// all that follow. Missing mask files are only reported, whereas an unreadable value ends the
// program.
void read_class_block(FILE* f, PROGRAM_CLASS* e) {
    char text[112];
    if (!Seek_Marker_Line(f, "#SERVICE", 1) || Read_Marked_String(f, text) <= 0) {
        std::printf("Error in %s: invalid Class-Name\n", current_file);
        std::printf("or no #SERVICE-Description\n");
        fatal(true);
    }
    Copy_Cut(e->class_name, sizeof e->class_name, text);
    if (Read_Marked_String(f, text) <= 0) fatal_msg("Error in %s: invalid Maskfile-Name", true);
    Copy_Cut(e->mask_file, sizeof e->mask_file, text);
    // Needs class_no and folder in the entry already, as the path is derived from them.
    std::string data = Program_Data_Path(e);
    if (!QVEPathExist((data + "\\" + e->mask_file).c_str()))
        std::printf("Error in %s: Maskfile doesn't exist\n", current_file);
    if (Read_Marked_String(f, text) <= 0) fatal_msg("Error in %s: invalid SupMaskfile-Name", true);
    // A single asterisk means that the class has no extra mask file.
    if (std::strcmp(text, "*") != 0) {
        int layer_count = 0;
        if (!Read_Mask_File((data + "\\" + text).c_str(), &e->layers, &layer_count, nullptr))
            std::printf("Error in %s: Can't open SupMaskfile\n", current_file);
    }
    if (Read_Marked_String(f, text) <= 0) fatal_msg("Error in %s: invalid Default-Name", true);
    Copy_Cut(e->default_name, sizeof e->default_name, text);
    int count;
    if (std::fscanf(f, "%d", &count) != 1)
        fatal_msg("Error in %s: invalid Number of Categories", true);
    read_categories(f, e, count);
    // Null when no opening brace follows, which leaves the class without a service menu.
    e->service_menu = Read_Menu_Definition(f);
}

// The class's group: the last valid #GROUP occurrence; +n for the first
// class of this load with n, -n for every later one. Every valid
// occurrence marks its n as used, also one a later occurrence overrides.
void read_group(FILE* f, PROGRAM_CLASS* e, bool used[10]) {
    // A snapshot from before this class, so that a repeated #GROUP does not make the class a later
    // one of its own group. A first class naming group 4 twice keeps 4; the next class naming it
    // gets -4.
    bool earlier[10];
    std::memcpy(earlier, used, sizeof earlier);
    for (int first = 1; Seek_Marker_Line(f, "#GROUP", first); first = 0) {
        int n, number2 = 0;
        char name[112], desc[112];
        if (std::fscanf(f, "%d", &n) != 1) continue;
        // An invalid occurrence is skipped without marking a group as used and leaves the values
        // of an earlier valid one.
        if (Read_Marked_String(f, name) <= 0 || n < 1 || n > 9) continue;
        // The second number is optional and counts as 0 when missing.
        if (std::fscanf(f, "%d", &number2) != 1) number2 = 0;
        Skip_Rest_of_Line(f);
        e->group = static_cast<int16_t>(earlier[n] ? -n : n);
        used[n] = true;
        Copy_Cut(e->group_name, sizeof e->group_name, name);
        e->group_number2 = number2;
        if (Read_Marked_String(f, desc) > 0)
            Copy_Cut(e->group_description, sizeof e->group_description, desc);
    }
}

// Reads one definition file into the next entry. False when the table is
// full afterwards.
bool load_class(const std::string& folder_path, const std::string& folder, const std::string& file,
                int class_no, bool used_groups[10]) {
    // The slot lies just past the counted entries. It becomes part of the table only when the
    // count is raised near the end, so the hooks below receive the index and cannot find the entry
    // through Find_Program_Class.
    int index = Program_Class_Count;
    PROGRAM_CLASS* e = &Program_Class_Table[index];
    release_entry(e);
    e->class_no = static_cast<int16_t>(class_no);
    Copy_Cut(e->folder, sizeof e->folder, folder.c_str());
    for (char* p = e->folder; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // The folder name in capitals is the default and stays unless #NAME gives another.
    Copy_Cut(e->program_name, sizeof e->program_name, e->folder);
    e->version[0] = 0;

    FILE* f = open_system(folder_path + "\\" + file, "rb");
    // The count is unchanged, so the next file takes over this slot; true lets the search go on.
    if (!f) return true;
    current_file = file.c_str();

    read_group(f, e, used_groups);
    int number;
    // The last occurrence with a readable number wins. The catalogue's CLASSES section later
    // leaves a nonzero number alone.
    for (int first = 1; Seek_Marker_Line(f, "#EGROUP", first); first = 0)
        if (std::fscanf(f, "%d", &number) == 1) e->display_group = static_cast<int16_t>(number);
    char text[112];
    if (Seek_Marker_Line(f, "#NAME", 1) && Read_Marked_String(f, text) > 0)
        Copy_Cut(e->program_name, sizeof e->program_name, text);
    e->os_mask = 6;
    unsigned mask;
    // Written in hexadecimal; without a readable value the default set above stays.
    if (Seek_Marker_Line(f, "#OSTEST", 1) && std::fscanf(f, "%x", &mask) == 1)
        e->os_mask = static_cast<int32_t>(mask);

    read_class_block(f, e);
    if (Seek_Marker_Line(f, "#PRINTMENUE", 1)) e->print_menu = Read_Menu_Definition(f);
    if (Seek_Marker_Line(f, "#DEFAULTSERVICE", 1)) e->default_service = Read_Default_Entry(f);
    if (Seek_Marker_Line(f, "#DEFAULTPRINT", 1)) e->default_print = Read_Default_Entry(f);
    // The drawer hook is called for every class. Without the marker it gets the file positioned at
    // its end, so there is nothing left to read.
    if (!Seek_Marker_Line(f, "#DRAWER", 1)) std::fseek(f, 0, SEEK_END);
    if (Program_Registry_Hooks.drawer_tool) Program_Registry_Hooks.drawer_tool(f, index);
    if (class_no == 902) {
        if (Program_Registry_Hooks.document_menu) {
            // The menu read from the file gives way to the desktop's. Batch_Menu_Items holds
            // pointers into the text pool and not to the items, so its entries survive this.
            Free_Menu_Definition(e->service_menu);
            e->service_menu = Program_Registry_Hooks.document_menu;
            // Keeps release_entry from freeing a menu that belongs to the desktop.
            foreign_service_menu[index] = true;
        }
        if (Program_Registry_Hooks.auftakt_class) Program_Registry_Hooks.auftakt_class(index);
    }
    ++Program_Class_Count;
    std::fclose(f);
    current_file = "";
    // False as soon as this class has taken the last slot, so the caller never starts a file
    // without room for it.
    return Program_Class_Count < PROGRAM_CLASS_MAX;
}

// The names of a search, in the order the search gives them.
std::vector<PLAT_FIND_ENTRY> search(const std::string& pattern) {
    // All names are collected and the search is closed before any file is read, so searches of
    // folders and of files do not overlap.
    std::vector<PLAT_FIND_ENTRY> found;
    PLAT_FIND_ENTRY entry;
    PLAT_FIND* find = plat_fs_find_first(pattern.c_str(), &entry);
    if (!find) return found;
    do {
        if (entry.name != "." && entry.name != "..") found.push_back(entry);
    } while (plat_fs_find_next(find, &entry));
    plat_fs_find_close(find);
    return found;
}

void read_alias_list() {
    Alias_List.count = 0;
    FILE* f = open_system(env_or_empty("DATA") + "\\ALIAS1.LST", "rb");
    if (!f) return;
    int number;
    // Reading stops at the first word that is not a number, or when the list is full.
    while (Alias_List.count < ALIAS_LIST_MAX && std::fscanf(f, "%d", &number) == 1)
        Alias_List.classes[Alias_List.count++] = static_cast<int16_t>(number);
    std::fclose(f);
    if (Alias_List.count == ALIAS_LIST_MAX) std::printf("Warning: *** Alias-List Overflow\n");
}

} // namespace

// Appends at Program_Class_Count, which has to be 1 here so that position and class number agree.
// The folder stays empty, and that is how other code tells these entries from classes of
// definition files.
void Register_Pseudo_Classes() {
    static const char* const values[2][3] = {
        {"externes Verzeichnis", "Windows-Ordner", "#LINK.MSK"},
        {"Notizen", "Notizen", "#NOTES.MSK"}};
    for (int i = 0; i < 2; ++i) {
        PROGRAM_CLASS* e = &Program_Class_Table[Program_Class_Count];
        release_entry(e);
        e->class_no = static_cast<int16_t>(i + 1);
        e->category_count = 0;
        e->longest_long_name = 99;
        e->group = 3;
        e->os_mask = 0xFFFF;
        Copy_Cut(e->class_name, sizeof e->class_name, values[i][0]);
        Copy_Cut(e->default_name, sizeof e->default_name, values[i][1]);
        Copy_Cut(e->mask_file, sizeof e->mask_file, values[i][2]);
        Copy_Cut(e->program_name, sizeof e->program_name, "QVE-intern");
        ++Program_Class_Count;
    }
}

void Load_Program_Registry() {
    // Old menu texts lose their place in the pool from here on; the menus pointing at them are
    // released just below, before new texts are stored.
    Menu_Text_Pool_Used = 0;
    Menu_Nesting_Count = 0;
    Batch_Menu_Item_Count = 0;
    Alias_List.count = 0; // a list of an earlier load does not outlive it
    // Storage stays in place: desk objects point into the table.
    for (int i = 0; i < PROGRAM_CLASS_MAX; ++i)
        release_entry(&Program_Class_Table[i]);
    Program_Class_Count = 0;
    build_entry_zero();
    // Entry 0 must be counted before the pseudo classes are appended, or they would overwrite it.
    Program_Class_Count = 1;
    Register_Pseudo_Classes();
    if (Program_Registry_Hooks.pseudo_classes_added) Program_Registry_Hooks.pseudo_classes_added();

    // Without EXEC there is nothing to search (and no root folder to list).
    std::string exec = env_or_empty("EXEC");
    if (exec.empty()) return;
    std::vector<PLAT_FIND_ENTRY> folders;
    for (PLAT_FIND_ENTRY& e : search(exec + "\\*"))
        if (e.attrib & PLAT_ATTR_DIRECTORY) folders.push_back(e);
    if (folders.empty()) return;

    // Shared by all folders, so the class that leads a group depends on the order in which the
    // search returns folders and files.
    bool used_groups[10] = {};
    for (const PLAT_FIND_ENTRY& folder : folders) {
        std::string folder_path = exec + "\\" + folder.name;
        bool matched = false;
        for (const PLAT_FIND_ENTRY& file : search(folder_path + "\\APP*.DEF")) {
            if (file.attrib & PLAT_ATTR_DIRECTORY) continue;
            matched = true;
            int class_no;
            // Skips the three letters APP and reads up to four digits: APP0120.DEF gives 120.
            // Names without a number there are passed over.
            if (std::sscanf(file.name.c_str() + 3, "%4d", &class_no) != 1) continue;
            // Number 0 belongs to the built-in entry, so a definition file may not claim it.
            if (class_no < 1) {
                std::printf("Error %s: Class-Id <=0\n", file.name.c_str());
                fatal(false);
            }
            if (!load_class(folder_path, folder.name, file.name, class_no, used_groups)) return;
        }
        // One help file per folder, however many definition files it holds.
        if (matched && first_load) {
            std::string help = folder_path + "\\HELPFILE";
            if (Program_Registry_Hooks.help_file)
                Program_Registry_Hooks.help_file(help.c_str());
            else
                Append_Helpfile(help.c_str());
        }
    }
    read_alias_list();
    QVESetEnv("TROVOBJ", nullptr, 1);
    first_load = false;
}

// Prefers a DATA folder inside the class's own program folder and falls back to the general one.
// The result points into a static string and is valid only until the next call, so callers that
// keep it must copy it.
const char* Program_Data_Path(const PROGRAM_CLASS* entry) {
    static std::string path;
    path = env_or_empty("DATA");
    if (!entry || entry->class_no == 0) return path.c_str();
    std::string own = env_or_empty("EXEC") + "\\" + entry->folder + "\\DATA";
    if (is_folder(own)) path = own;
    return path.c_str();
}

// All classes on the alias list map to one, the listed class that comes first in the table. With
// 15 and 40 listed and 40 loaded first, both give 40. A class not on the list gives -1.
int Map_Program_Class(int class_no) {
    bool listed = false;
    for (int i = 0; i < Alias_List.count; ++i)
        listed = listed || Alias_List.classes[i] == class_no;
    if (!listed) return -1;
    for (int e = 0; e < Program_Class_Count; ++e)
        for (int i = 0; i < Alias_List.count; ++i)
            if (Program_Class_Table[e].class_no == Alias_List.classes[i])
                return Program_Class_Table[e].class_no;
    return -1;
}

// The first match in table order wins when numbers repeat; an unknown number gives null.
PROGRAM_CLASS* Find_Program_Class(int class_no) {
    for (int e = 0; e < Program_Class_Count; ++e)
        if (Program_Class_Table[e].class_no == class_no) return &Program_Class_Table[e];
    return nullptr;
}
