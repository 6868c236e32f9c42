// Backup, restore and refresh of the drawer's files. Each action writes the
// drawer first and reads it again at the end, so that tools whose files came
// back show up at once.
#include "drawerbackup.h"

#include "objects/deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "deskview.h"
#include "drawer.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Copies the drawer's files to and from a backup directory, or puts the installation's prototype
// in their place. A list file in DATA names groups of file patterns; Drawer_Backup_Sheet reads it
// and sets one flag per group in Drawer_Group_Flags, and Copy_Drawer_Groups copies the groups
// whose flag is set. The flags are matched to the groups by position only, so both must come from
// the same list. Once settled, an action calls Write_Drawer, which empties the object list, and
// must end with read_drawer_again to fill it.
std::vector<int> Drawer_Group_Flags;
DRAWER_BACKUP_HOOKS Drawer_Backup_Hooks;

namespace {

// Code page 850's « and », which enclose a group's name in the list file just as they enclose an
// entry's text in DRAWER.DEF.
constexpr int OPEN_MARK = 0xAE, CLOSE_MARK = 0xAF;

std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

std::string list_path() { return env("DATA") + "\\$DRWSAVE.DEF"; }

// The rest of the line passed over.
void skip_line(FILE* f) {
    int c;
    // Stops behind the newline, or at the end of the file when the last line has none.
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
}

// Directory and last part of a path (either separator).
void split(const std::string& path, std::string* dir, std::string* last) {
    // "A:\SUB\X.DEF" gives "A:\SUB" and "X.DEF". Without a separator the directory is empty and
    // the whole path is the last part.
    const size_t cut = path.find_last_of("\\/");
    *dir = cut == std::string::npos ? "" : path.substr(0, cut);
    *last = cut == std::string::npos ? path : path.substr(cut + 1);
}

// A file found by a pattern. The stamp holds the DOS date in the upper 16 bits and the time in the
// lower 16, so the larger number is the later moment.
struct Found {
    std::string dir, name;
    unsigned long long size;
    unsigned long stamp;
};

// The search returns bare names, so each result gets the directory of the pattern. A pattern
// ending in a separator, or one that matches nothing, gives an empty vector.
std::vector<Found> files_of(const std::string& pattern) {
    std::vector<Found> out;
    std::string dir, last;
    split(pattern, &dir, &last);
    if (last.empty()) return out;
    DOS_FIND_BUFFER b{};
    if (DOSFindFirstFile(pattern.c_str(), &b) == 0) {
        // The date is widened before the shift so that its bits are not lost. A date of 0x2A21 and
        // a time of 0x6000 become 0x2A216000.
        do out.push_back({dir, b.name, b.size, (unsigned long)b.date << 16 | b.time});
        while (DOSFindNext(&b) == 0);
        // Closed only after a successful first search, since otherwise no search was opened.
        DOSFindClose(&b);
    }
    return out;
}

bool is_dir(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void message(std::initializer_list<const char*> l) {
    std::vector<std::string> cp;
    for (const char* s : l) cp.push_back(plat_utf8_to_cp850(s));
    // The pointers are collected in a second loop, after all strings are in place; while cp still
    // grows, its strings may move and earlier pointers would become invalid.
    std::vector<const char*> p;
    for (const std::string& s : cp) p.push_back(s.c_str());
    Desk_Message(p.data(), int(p.size()));
}

void list_error() { message({"Dateieröffnungsfehler:", "Die angeforderte Aktion kann", "nicht durchgeführt werden!"}); }

// Makes sure the directory exists; false when it cannot be made.
bool ensure_dir(const std::string& path) {
    if (is_dir(path)) return true;
    // mkdir makes one level only, so the parent must exist. Save_Drawer therefore calls this for
    // the chosen path first and then for #DRAWER below it.
    if (mkdir(plat_native(path).c_str(), 0777) == 0) return true;
    const std::string l2 = path;
    const char* lines[] = {"Das Verzeichnis", l2.c_str(), "kann nicht angelegt werden!"};
    Desk_Message(lines, 3);
    return false;
}

// Fills the list Write_Drawer has emptied. DATA is the current folder only for the reading,
// because the entries' symbols come from there; afterwards the former folder is entered again if
// it was known.
void read_drawer_again() {
    char here[4096];
    const bool have = getcwd(here, sizeof here) != nullptr;
    if (chdir(plat_native(env("DATA")).c_str()) == 0) Read_Drawer();
    Refresh_Desk();
    if (have) (void)!chdir(here);
    msShCu();
}

} // namespace

// Replaces each <NAME> by the value of that environment variable. In "<DRAM>\*.DEF" the closing
// sign is at index 5, the name is DRAM and copying goes on at index 6. An unset variable leaves
// nothing, a "<" without a ">" is copied as it stands, and inserted values are not expanded again.
std::string Expand_Drawer_Pattern(const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '<') {
            const size_t close = pattern.find('>', i);
            if (close != std::string::npos) {
                out += env(pattern.substr(i + 1, close - i - 1).c_str());
                i = close + 1;
                continue;
            }
        }
        out += pattern[i++];
    }
    return out;
}

// The file starts with the number of groups. Each group has its name between the marks and a count
// of lines, then one pattern per line. False means that the file could not be opened; a missing or
// unreadable count gives true with no groups.
bool Read_Drawer_Backup_List(std::vector<DRAWER_BACKUP_GROUP>& groups) {
    groups.clear();
    FILE* f = std::fopen(plat_native(list_path()).c_str(), "rb");
    if (!f) return false;
    int count = 0;
    if (std::fscanf(f, "%d", &count) != 1) count = 0;
    skip_line(f);
    // The limits of 1000 groups and 1000 lines keep a wrong count in the file from running on
    // endlessly.
    for (int g = 0; g < count && g < 1000; ++g) {
        DRAWER_BACKUP_GROUP group;
        int c;
        while ((c = std::fgetc(f)) == ' ' || c == '\t' || c == '\r' || c == '\n') {
        }
        if (c != OPEN_MARK) {
            // No name: an empty group, the next read from here.
            if (c != EOF) std::ungetc(c, f);
            groups.push_back(group);
            continue;
        }
        // A name is cut at 255 characters but read up to its closing mark, because the count of
        // lines stands behind it.
        while ((c = std::fgetc(f)) != EOF && c != CLOSE_MARK)
            if (group.name.size() < 255) group.name += char(c);
        int lines = 0;
        if (c == EOF || std::fscanf(f, "%d", &lines) != 1) lines = 0;
        skip_line(f);
        for (int l = 0; l < lines && l < 1000; ++l) {
            char buf[1024];
            if (!std::fgets(buf, sizeof buf, f)) break;
            std::string p = buf;
            // The pattern ends at the first blank or tab, so the rest of the line has no effect.
            // An empty line adds no pattern but still uses up one of the counted lines.
            const size_t end = p.find_first_of(" \t\r\n");
            if (end != std::string::npos) p.resize(end);
            if (!p.empty()) group.patterns.push_back(p);
            // Without a newline in the buffer the line was longer than 1023 characters, and its
            // rest would otherwise be read as the next pattern.
            if (!std::strchr(buf, '\n')) skip_line(f);
        }
        groups.push_back(group);
    }
    std::fclose(f);
    return true;
}

// Total size and latest stamp of a group's files, both 0 when nothing matches. With a backup
// directory only the last part of each pattern counts: "<DRAM>\*.DEF" is looked up as
// "A:\#DRAWER\*.DEF" when the backup is in A:\#DRAWER. A file matched by two patterns is added
// twice.
DRAWER_GROUP_STATE Drawer_Group_State(const DRAWER_BACKUP_GROUP& group, const char* backup_dir) {
    DRAWER_GROUP_STATE s{0, 0};
    for (const std::string& p : group.patterns) {
        std::string pattern = Expand_Drawer_Pattern(p);
        if (backup_dir) {
            std::string dir, last;
            split(pattern, &dir, &last);
            pattern = std::string(backup_dir) + "\\" + last;
        }
        for (const Found& f : files_of(pattern)) {
            s.size += f.size;
            if (f.stamp > s.newest) s.newest = f.stamp;
        }
    }
    return s;
}

// Saving searches the expanded pattern and copies into the backup directory; loading searches
// there and copies to the pattern's directory. The backup keeps no directories, so on loading the
// pattern alone tells where a file belongs. Returns the number of files copied.
int Copy_Drawer_Groups(const std::vector<DRAWER_BACKUP_GROUP>& groups, const std::string& backup_dir, int load) {
    int copied = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        // The list is read again between the sheet and the copying, so a group beyond the flags is
        // treated as not chosen.
        if (g >= Drawer_Group_Flags.size() || !Drawer_Group_Flags[g]) continue;
        for (const std::string& p : groups[g].patterns) {
            const std::string pattern = Expand_Drawer_Pattern(p);
            std::string dir, last;
            split(pattern, &dir, &last);
            const std::string search = load ? backup_dir + "\\" + last : pattern;
            for (const Found& f : files_of(search)) {
                const std::string from = f.dir + "\\" + f.name;
                const std::string to = (load ? dir : backup_dir) + "\\" + f.name;
                // A file that cannot be copied is passed over.
                if (QVECopyFile(from.c_str(), to.c_str(), 0)) ++copied;
            }
        }
    }
    return copied;
}

// Returns 1 when the choice was confirmed, else 0; the choice itself stays in Drawer_Group_Flags.
// A null backup_dir means saving and shows the state of the desk's files, otherwise that of the
// backup is shown.
int Drawer_Backup_Sheet(const char* backup_dir) {
    std::vector<DRAWER_BACKUP_GROUP> groups;
    if (!Read_Drawer_Backup_List(groups)) {
        list_error();
        // Flags of an earlier sheet must not remain, as Copy_Drawer_Groups would still go by them.
        Drawer_Group_Flags.clear();
        return 0;
    }
    Drawer_Group_Flags.assign(groups.size(), 0);
    std::vector<DRAWER_GROUP_STATE> states;
    for (size_t g = 0; g < groups.size(); ++g) {
        states.push_back(Drawer_Group_State(groups[g], backup_dir));
        // Groups with files are chosen from the start. The test is the total size, so a group with
        // only empty files counts as having none.
        Drawer_Group_Flags[g] = states.back().size > 0 ? 1 : 0;
    }
    // The hook takes the place of the sheet only after the flags are set, so it finds the same
    // starting choice and may change it.
    if (Drawer_Backup_Hooks.sheet) return Drawer_Backup_Hooks.sheet(backup_dir);

    int x1 = NPIXEL_X / 2 - 177, y1 = NPIXEL_Y / 2 - 225, x2 = NPIXEL_X / 2 + 177, y2 = NPIXEL_Y / 2 + 224;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, backup_dir ? "Schubladeninhalt laden" : "Schubladeninhalt sichern", 6, 1);
    Add_Escape_Area_to_PS(x1 + 5, y1 + 37, x2 - 21, y2 - 35, 1, 1);
    const int view = Create_Scrollable_View_Area(x1 + 5, y1 + 37, x2 - 6, y2 - 35, 0, 1);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), grey = Nearest_RGB_Color(128, 128, 128);
    Add_View_Area_Text(view, 16, 20, "Sicherungsauswahl", 1, black, 0);
    const std::string head = plat_utf8_to_cp850(backup_dir ? "letzte Sicherung" : "letzte Änderung");
    // The date column begins where its head and the dates end inside the
    // list (left of its slider) in this font; further right they were cut.
    enum { DATE_X = 186 };
    Add_View_Area_Text(view, DATE_X - 1, 20, head.c_str(), 1, black, 0);
    // Given its full size before the loop, so that the strings do not move and the pointers handed
    // to the view area stay valid while the sheet is shown.
    std::vector<std::string> dates(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        const int y = 40 + 16 * int(g);
        // A group without files appears in grey and without a check box, so its flag stays 0.
        if (!Drawer_Group_Flags[g]) {
            Add_View_Area_Text(view, 35, y, groups[g].name.c_str(), 1, grey, 0);
            continue;
        }
        // The check item works directly on the flag through its address. Drawer_Group_Flags must
        // therefore not change its size while the sheet is open.
        Add_View_Area_Check_Item(view, 35, y, groups[g].name.c_str(), 1, black, &Drawer_Group_Flags[g], nullptr);
        // The DOS fields are taken apart: day in 5 bits, month in 4, then years since 1980; hours,
        // then minutes in 6 bits. From 0x2A216000 come day 1, month 1, year (21 + 80) % 100 = 1
        // and hour 12, shown as "01.01.01 12.00".
        const unsigned date = unsigned(states[g].newest >> 16), time = unsigned(states[g].newest & 0xffff);
        char text[40];
        std::snprintf(text, sizeof text, "%02u.%02u.%02u %02u.%02u", date & 31, (date >> 5) & 15,
                      ((date >> 9) + 80) % 100, time >> 11, (time >> 5) & 63);
        dates[g] = text;
        Add_View_Area_Text(view, DATE_X, y, dates[g].c_str(), 1, black, 0);
    }
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x2 - 40, y2 - 27, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Single_Button_to_PS(x1 + 17, y2 - 27, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(NPIXEL_X / 2 - 10, y2 - 27, 1, 0, nullptr, "CHECK_DRAWER_CATS");
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        // Code 1 is the escape area over the list: the view area handles the input there, and the
        // sheet is then edited further. Code 2 confirms, while 3 and negative codes leave without
        // confirming.
        if (code == 1) {
            Edit_Scrollable_View_Area(view);
            continue;
        }
        if (code == 2 || code == 3 || code < 0) break;
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == 2 ? 1 : 0;
}

namespace {

// The mode is 2 for saving and 1 for loading. Without a hook the path is empty, and both callers
// then end without doing anything.
std::string chosen_backup_path(int mode) {
    return Drawer_Backup_Hooks.choose_backup_path ? Drawer_Backup_Hooks.choose_backup_path(mode) : std::string();
}

// Saving or loading once the backup directory is settled.
void copy_groups(const std::string& backup_dir, int load) {
    // Brings DRAWER.DEF up to the shown arrangement before files are copied. As this empties the
    // list, the drawer is read again even when the group list cannot be opened.
    Write_Drawer();
    std::vector<DRAWER_BACKUP_GROUP> groups;
    if (!Read_Drawer_Backup_List(groups))
        list_error();
    else
        Copy_Drawer_Groups(groups, backup_dir, load);
    read_drawer_again();
}

} // namespace

// The groups are chosen before the place, since the sheet shows the desk's own files. Leaving
// either step ends the action before the drawer is touched.
void Save_Drawer() {
    if (!Drawer_Backup_Sheet(nullptr)) return;
    std::string path = chosen_backup_path(2);
    if (path.empty()) return;
    if (!ensure_dir(path)) return;
    // A drive root: #DRAWER right below it.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // With the separators removed, "A:\" has become "A:" and gives "A:\#DRAWER" without a doubled
    // separator.
    const std::string dir = path + "\\#DRAWER";
    if (!ensure_dir(dir)) return;
    copy_groups(dir, 0);
}

// Here the place comes first, because the sheet shows which groups the backup holds and how old
// they are.
void Load_Drawer() {
    std::string path = chosen_backup_path(1);
    if (path.empty()) return;
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const std::string dir = path + "\\#DRAWER";
    if (!is_dir(dir)) {
        message({"Auf dem ausgewählten Medium", "befindet sich keine", "Schubladensicherung!"});
        return;
    }
    if (!Drawer_Backup_Sheet(dir.c_str())) return;
    copy_groups(dir, 1);
}

// Asks before the refresh and returns 1 only for the OK button. The codes differ from the backup
// sheet's: here 1 is OK and 2 is break, and a negative code also counts as no.
int Refresh_Drawer_Sheet() {
    // Wide enough for the whole title in the title bar's font.
    const int x1 = NPIXEL_X / 2 - 160, y1 = NPIXEL_Y / 2 - 125, x2 = x1 + 319, y2 = y1 + 249;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Schubladeninhalt aktualisieren", 4, 1);
    Draw_Funny_Area_to_PS(4, x1 + 12, y1 + 40, x2 - 12, y2 - 48, 0);
    Draw_Funny_Text_to_PS(x1 + 24, y1 + 60, "Schublade aktualisieren", 4096, 2);
    static const char* const lines[] = {"Die Funktion aktualisiert",
                                        "das Werkzeugangebot der QVE-Schublade",
                                        "Die Aktivierung dieser Funktion",
                                        "ist normalerweise nur erforderlich,",
                                        "wenn eine neue QVE-Version auf dem",
                                        "Rechner (bzw. im Netz) installiert",
                                        "wurde."};
    for (int i = 0; i < 7; ++i) Draw_Funny_Text_to_PS(x1 + 24, y1 + 86 + 14 * i, lines[i], 2, 2);
    Add_Single_Button_to_PS(x1 + 17, y2 - 37, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(NPIXEL_X / 2 - 10, y2 - 37, 1, 0, nullptr, "_REFRESHDRAWER");
    Add_Single_Button_to_PS(x2 - 40, y2 - 37, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    do code = Edit_Prop_Sheet();
    while (code != 1 && code != 2 && code >= 0);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == 1 ? 1 : 0;
}

// The prototype takes the place of the desk's DRAWER.DEF, so entries and positions of the desk's
// own are replaced; the program tools are added again when the drawer is read.
void Refresh_Drawer() {
    const int yes = Drawer_Backup_Hooks.refresh_question ? Drawer_Backup_Hooks.refresh_question()
                                                         : Refresh_Drawer_Sheet();
    if (!yes) return;
    // Empties the list for the reading at the end. If the prototype cannot be opened, the file
    // written here remains and the drawer comes back as it was.
    Write_Drawer();
    const std::string proto = env("ZEDAZUR") + "\\USER\\RAM\\DRAWER.DEF";
    if (FILE* in = std::fopen(plat_native(proto).c_str(), "rb")) {
        // Opening with "wb" clears the desk's file, so this happens only once the prototype is
        // open.
        if (FILE* out = std::fopen(plat_native(env("DRAM") + "\\DRAWER.DEF").c_str(), "wb")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, out);
            std::fclose(out);
        }
        std::fclose(in);
    }
    read_drawer_again();
}

namespace {
// Both menus share one array: items 0 to 2 are the contents menu, items 3 and 4 the main menu,
// whose first item opens the contents as its submenu. With contents_only the submenu is shown by
// itself.
void show_drawer_menu(bool contents_only) {
    static const std::string texts[5] = {plat_utf8_to_cp850("sichern"), plat_utf8_to_cp850("laden"),
                                         plat_utf8_to_cp850("aktualisieren"), plat_utf8_to_cp850("Schubladeninhalt"),
                                         plat_utf8_to_cp850("Schublade schließen")};
    static const char* const keys[5] = {"_SAVEDRAWER", "_LOADDRAWER", "_REFRESHDRAWER", nullptr, "_CLOSEDRAWER"};
    // Static like the texts and menus, so that the pointers between them remain valid after the
    // function returns. The items are set anew at each call.
    static QVE_MENUE_ITEM items[5];
    static QVE_MENUE contents{}, menu{};
    for (int i = 0; i < 5; ++i) {
        items[i] = QVE_MENUE_ITEM{};
        items[i].text = const_cast<char*>(texts[i].c_str());
        items[i].active = 1;
        items[i].data = const_cast<char*>(keys[i]);
        // The item with the submenu has no key and so gets no function.
        if (keys[i])
            items[i].fct = [] {
                // One function serves all items: the key comes from the chosen item's data and is
                // dispatched to the row registered under that name.
                if (const char* key = static_cast<const char*>(MENUE_EXEC_DATA)) Dispatch_Desk_Key(key);
            };
    }
    contents.n = 3;
    contents.items = items;
    items[3].sub = &contents;
    menu.n = 2;
    menu.items = items + 3;
    Menue_Manager(contents_only ? &contents : &menu);
}

} // namespace

void Show_Drawer_Menu() { show_drawer_menu(false); }
void Show_Drawer_Contents_Menu() { show_drawer_menu(true); }

// Registers the keys the menu sends; "_CLOSEDRAWER" is registered by Install_Drawer_Actions. The
// rows apply only with the drawer open, and the menu itself only when no object is active.
void Install_Drawer_Backup_Actions() {
    auto open = [] { return DESKV.drawer_open; };
    auto open_nothing_active = [] { return DESKV.drawer_open && !Active_Desk_Object ? 1 : 0; };
    Add_Desk_Action({23, nullptr, +open_nothing_active, Show_Drawer_Menu});
    Add_Desk_Action({0, "_SAVEDRAWER", +open, Save_Drawer});
    Add_Desk_Action({0, "_LOADDRAWER", +open, Load_Drawer});
    Add_Desk_Action({0, "_REFRESHDRAWER", +open, Refresh_Drawer});
}
