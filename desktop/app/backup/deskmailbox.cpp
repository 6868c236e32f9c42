// The desk mailbox: the poller behind the window library's mouse polling
// and its three commands. Any program of the user that maps the block can
// make the desktop copy, delete and write files, so every request is
// checked before anything is touched: the folder must lie in the desk's
// ROOT, names are four capitals, a deletion pattern names no other folder,
// the symbol file is a regular file, and every text is read within its
// field. A request that fails a check is answered "busy" and changes
// nothing.
#include "deskmailbox.h"

#include "deskdata.h"
#include "deskdesc.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "start/deskstart.h"
#include "deskplace.h"
#include "desk/deskpointer.h"
#include "deskstate.h"
#include "deskview.h"
#include "base/globalstore.h"
#include "programs/proctable.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void (*Mailbox_Names_In_Use)(const char* folder, unsigned char* used) = nullptr;

namespace {

int32_t g_last_request = 0;

unsigned char* block() { return Desk_Global_Storage(); }

int32_t get_word(int at) {
    int32_t v = 0;
    if (unsigned char* b = block()) std::memcpy(&v, b + at, 4);
    return v;
}
void put_word(int at, int32_t v) {
    if (unsigned char* b = block()) std::memcpy(b + at, &v, 4);
}
// A path field, never read past its 256 bytes.
std::string get_path(int at) {
    unsigned char* b = block();
    if (!b) return "";
    const char* p = reinterpret_cast<const char*>(b + at);
    return std::string(p, strnlen(p, GDS_MAILBOX_PATH_SIZE));
}
void put_path(int at, const char* text) {
    unsigned char* b = block();
    if (!b) return;
    char* p = reinterpret_cast<char*>(b + at);
    std::memset(p, 0, GDS_MAILBOX_PATH_SIZE);
    std::strncpy(p, text, GDS_MAILBOX_PATH_SIZE - 1);
}

std::string trim_blanks(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool capital_name(const std::string& n) {
    if (n.size() != 4) return false;
    for (char c : n)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// The real Linux path of a system path naming a directory, "" when it
// does not exist or is no directory.
std::string real_folder(const std::string& syspath) {
    if (syspath.empty()) return "";
    std::string native;
    if (plat_path_to_native(syspath, native) != PLAT_PATH_OK) return "";
    char* r = ::realpath(native.c_str(), nullptr);
    if (!r) return "";
    std::string out = r;
    std::free(r);
    struct stat st;
    if (::stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return out;
}

bool at_or_below(const std::string& path, const std::string& top) {
    if (top.empty()) return false;
    if (path == top) return true;
    const std::string t = top == "/" ? top : top + "/";
    return path.compare(0, t.size(), t) == 0;
}

// One request as the commands see it.
struct Request {
    std::string folder;    // as given (system path), for the process titles
    std::string real;      // its real Linux path, inside the desk's ROOT
    std::string name;      // the four letters of path 1
    bool open_folder = false;
};

std::string file_in(const Request& r, const std::string& file) { return r.real + "/" + file; }

// Splits path 1 into folder and name and checks both: a name of four
// capitals ("????" where allowed), a folder at or below the desk's ROOT
// once every link in it is resolved.
bool read_path1(Request& r, bool allow_unknown) {
    const std::string p = get_path(GDS_MAILBOX_PATH1);
    if (p.size() < 6) return false;
    const char sep = p[p.size() - 5];
    if (sep != '\\' && sep != '/') return false;
    r.folder = p.substr(0, p.size() - 5);
    r.name = p.substr(p.size() - 4);
    if (!capital_name(r.name) && !(allow_unknown && r.name == "????")) return false;
    r.real = real_folder(r.folder);
    if (r.real.empty()) return false;
    const char* root_text = DESK.root[0] ? DESK.root : QVEGetEnv("ROOT");
    const std::string root = real_folder(root_text ? root_text : "");
    if (!at_or_below(r.real, root)) return false;
    const std::string open = DESKV.folder_path[0] ? real_folder(DESKV.folder_path) : "";
    r.open_folder = !open.empty() && open == r.real;
    return true;
}

// The busy rule: the desk-choice sheet, or for the open folder a sheet
// above the one on the desk, multiple choice or the backup selection.
bool desk_busy(const Request& r) {
    if (DESK.sheet_open) return true;
    if (!r.open_folder) return false;
    return Inquire_Prop_Sheet_Stack() > 1 || DESKV.multiple_choice || Backup_Selection_Mode;
}

void finish(int result) {
    put_word(GDS_MAILBOX_ANSWER, result);
    put_word(GDS_MAILBOX_COMMAND, 0);
    Flush_Global_Data_Storage();
}

// The frame of every command: checks, "accepted", the command's body, its
// result; the poller stays off meanwhile so that nothing re-enters.
void run_command(bool allow_unknown, bool (*check)(const Request&), int (*body)(const Request&)) {
    Activate_Call_Allways_Function(0);
    Request r;
    if (!read_path1(r, allow_unknown) || desk_busy(r) || (check && !check(r))) {
        finish(MAILBOX_REFUSED);
        Activate_Call_Allways_Function(1);
        return;
    }
    put_word(GDS_MAILBOX_ANSWER, MAILBOX_ACCEPTED);
    Flush_Global_Data_Storage();
    const int result = body(r);
    finish(result);
    Activate_Call_Allways_Function(1);
}

// The open folder's desk shown anew, with `change` done to its objects
// first; a sheet above the desk's own is put aside meanwhile.
void refresh_on_desk(const Request& r, void (*change)(const Request&)) {
    if (!r.open_folder || DESKV.drawer_open) return;
    const int level = Inquire_Prop_Sheet_Stack();
    if (level > 0) {
        Hide_Prop_Sheet();
        Increment_Prop_Sheet_Stack(-1);
    }
    if (change) change(r);
    if (QVEFrameHandle()) Refresh_Desk();
    if (level > 0) {
        Increment_Prop_Sheet_Stack(1);
        Show_Prop_Sheet();
    }
}

DESKTOP_OBJECT* open_object(const std::string& name) {
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        if (name == o->name) return o;
    return nullptr;
}

// Regular files of the folder whose names begin with the four letters.
std::vector<std::string> object_files(const Request& r, const std::string& name) {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(r.real.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, name.c_str(), 4) != 0) continue;
            struct stat st;
            if (::lstat(file_in(r, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(e->d_name);
        }
        ::closedir(d);
    }
    return files;
}

// ---- Places -------------------------------------------------------------------------------
// An object the mailbox puts into a folder stands where the request's
// offset from its reference puts it when nothing is there; where that
// place is taken (the offset lands it on its reference or a neighbour,
// symbol or label) it goes to the nearest free place of the desk's grid.

// An object of the folder as its index line describes it, for what it
// takes of the desk: a symbol is assumed, so that its label counts.
DESKTOP_OBJECT stand_in(int kind, int x, int y, const char* name, const std::string& display) {
    DESKTOP_OBJECT o{};
    std::snprintf(o.name, sizeof o.name, "%s", name);
    std::snprintf(o.display_name, sizeof o.display_name, "%s", display.c_str());
    o.kind = int16_t(kind);
    o.x = int16_t(x);
    o.y = int16_t(y);
    o.width = int16_t(kind == DESK_KIND_FOLDER ? 44 : 64);
    o.height = 64;
    o.picture = 1;
    return o;
}

// What the folder's objects take of its desk: on the desk showing the
// folder the objects as it holds them, else the lines of its index.
std::vector<DESK_BOX> taken_places(const Request& r, const std::string& folder) {
    std::vector<DESK_BOX> taken;
    if (r.open_folder && !DESKV.drawer_open) {
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) taken.push_back(Desk_Object_Layout_Box(o, nullptr));
        return taken;
    }
    std::string text;
    Desk_Read_Whole_File(file_in(r, "#DESKTOP"), text);
    size_t pos = 0;
    DESK_INDEX_LINE l;
    while (Parse_Index_Line(text.data(), text.size(), &pos, &l)) {
        const DESKTOP_OBJECT o = stand_in(l.kind, l.x, l.y, l.name, l.has_display ? l.display_name : "");
        taken.push_back(Desk_Object_Layout_Box(&o, folder.c_str()));
    }
    return taken;
}

// The folder's layout width as the desk shows it: its #LAYOUT, at least
// the desk area's width.
int layout_width(const Request& r) {
    if (r.open_folder && !DESKV.drawer_open) return DESKV.layout_width;
    int width = 0, height = 0;
    Read_Layout_Size(file_in(r, "#LAYOUT"), DESKV.right - DESKV.left, DESKV.bottom - DESKV.top, &width, &height);
    return width;
}

// The place for `o` in the folder, starting from where it stands.
void free_place(const Request& r, const std::string& folder, DESKTOP_OBJECT o, int* x, int* y) {
    o.x = o.y = 0;
    const DESK_BOX own = Desk_Object_Layout_Box(&o, folder.c_str());
    Nearest_Free_Desk_Place(layout_width(r), taken_places(r, folder), own, x, y);
}

// ---- Command 1 -----------------------------------------------------------------------------

bool pattern_ok(const std::string& pattern) {
    return pattern.find('/') == std::string::npos && pattern.find('\\') == std::string::npos &&
           pattern.find("..") == std::string::npos;
}

bool check_take_over(const Request& r) {
    if (!pattern_ok(get_path(GDS_MAILBOX_PATH3))) return false;
    // Only a component with a readable description can be taken over: a
    // project folder's copy would stand in the index without its folder.
    DESK_INDEX_LINE l;
    return Read_Object_Description(plat_path_from_native(r.real).c_str(), r.name.c_str(), &l) == 1 &&
           l.kind == DESK_KIND_COMPONENT;
}

char g_new_name[5];

// The new object's name: the first one without a description in the
// folder, nor among the names the desk counts as taken besides.
bool free_name(const std::string& folder) {
    std::vector<unsigned char> used(DESK_NAME_COUNT, 0);
    if (!Mark_Description_Names(folder.c_str(), used.data())) return false;
    if (Mailbox_Names_In_Use) Mailbox_Names_In_Use(folder.c_str(), used.data());
    return First_Free_Name(used.data(), g_new_name) == 1;
}

void take_over_on_desk(const Request& r) {
    DESKTOP_OBJECT* o = open_object(r.name);
    DESK_INDEX_LINE l;
    if (o && Read_Object_Description("", r.name.c_str(), &l)) {
        Apply_Index_Line(l, o);
        std::strncpy(o->display_name, l.display_name, sizeof o->display_name - 1);
        o->display_name[sizeof o->display_name - 1] = 0;
        o->class_entry = nullptr;
        if (o->kind == DESK_KIND_COMPONENT) Bind_Program_Class(o);
    }
    Fit_Desk_Layout(o);
    Fit_Desk_Layout(Load_Object_From_Description(g_new_name));
    Move_Object_To_End(o);
    Move_Object_To_End(Active_Desk_Object);
}

int take_over(const Request& r) {
    const std::string folder = plat_path_from_native(r.real);
    if (!free_name(folder)) return MAILBOX_NO_NAME;
    const std::string old_name = r.name, new_name = g_new_name;
    const std::vector<std::string> files = object_files(r, old_name);
    int64_t total = 0;
    for (const std::string& f : files) {
        struct stat st;
        if (::stat(file_in(r, f).c_str(), &st) == 0) total += st.st_size;
    }
    const int strip = Open_Progress_Strip("Moment bitte");
    Take_Over_Progress = TAKE_OVER_PROGRESS{total, 0, strip ? Step_Progress_Strip(250) : -1};
    if (strip) Label_Progress_Segment(Add_Progress_Segment(90), "externer Auftrag");
    std::vector<std::string> made;
    bool copied = true;
    for (const std::string& f : files) {
        const std::string target = file_in(r, new_name + f.substr(4));
        if (!Copy_File_With_Progress(file_in(r, f).c_str(), target.c_str())) {
            copied = false;
            break;
        }
        made.push_back(target);
    }
    if (Take_Over_Progress.bar >= 0) Remove_Progress_Bar(Take_Over_Progress.bar);
    Take_Over_Progress = TAKE_OVER_PROGRESS{0, 0, -1};
    if (strip) Close_Progress_Strip();
    if (!copied) {
        // A copy cut short would leave the desk a component without its
        // data: none is kept, and no description changes.
        for (const std::string& m : made)
            ::unlink(m.c_str());
        return MAILBOX_REFUSED;
    }
    const std::string pattern = get_path(GDS_MAILBOX_PATH3);
    if (pattern.size() > 2) {
        const std::string glob = new_name + pattern;
        for (const std::string& f : object_files(r, new_name))
            if (::fnmatch(glob.c_str(), f.c_str(), FNM_CASEFOLD) == 0) ::unlink(file_in(r, f).c_str());
    }
    const std::string display = get_path(GDS_MAILBOX_PATH2);
    // The component taken over moves 20 right and 10 down, off its copy
    // that stays where it stood; onto a free place, as its copy's symbol
    // and label are there.
    DESK_INDEX_LINE was;
    int dx = 20, dy = 10;
    if (Read_Object_Description(folder.c_str(), old_name.c_str(), &was)) {
        const std::string shown = trim_blanks(display);
        int x = was.x + dx, y = was.y + dy;
        free_place(r, folder,
                   stand_in(was.kind, x, y, old_name.c_str(),
                            shown.empty() ? std::string(was.has_display ? was.display_name : "") : shown),
                   &x, &y);
        dx = x - was.x, dy = y - was.y;
    }
    Update_Object_Description(folder.c_str(), old_name.c_str(), nullptr, dx, dy, 1, old_name.c_str(),
                              display.c_str());
    Update_Object_Description(folder.c_str(), new_name.c_str(), "0000", 0, 0, 0, new_name.c_str(), nullptr);
    Reorder_Desktop_Index(folder.c_str(), new_name.c_str(), old_name.c_str());
    refresh_on_desk(r, take_over_on_desk);
    // The running programs of the component taken over carry its new name.
    const std::string component =
        (r.open_folder ? std::string(DESKV.folder_path) : r.folder) + "\\" + old_name;
    Set_Process_Titles(component.c_str(), trim_blanks(display).c_str());
    put_word(GDS_MAILBOX_VALUE, int32_t(DESK.max_oid));
    return MAILBOX_DONE;
}

// ---- Command 2 -----------------------------------------------------------------------------

void reload_on_desk(const Request& r) { Reload_Object_Symbol(r.name.c_str()); }

int refresh_symbol(const Request& r) {
    refresh_on_desk(r, reload_on_desk);
    return MAILBOX_DONE;
}

// ---- Command 3 -----------------------------------------------------------------------------

bool check_create(const Request&) {
    const int32_t p = get_word(GDS_MAILBOX_VALUE);
    if (p > SHRT_MAX || p < -SHRT_MAX) return false;
    const std::string symbol = get_path(GDS_MAILBOX_PATH3);
    std::string native;
    if (symbol.empty() || plat_path_to_native(symbol, native) != PLAT_PATH_OK) return false;
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void create_on_desk(const Request&) { Fit_Desk_Layout(Load_Object_From_Description(g_new_name)); }

int create_object(const Request& r) {
    const std::string folder = plat_path_from_native(r.real);
    if (!free_name(folder)) return MAILBOX_NO_NAME;
    const std::string new_name = g_new_name;
    // A reference without a description places the object as "????" does,
    // so that it still gets its description and its line in the index.
    int x = 0, y = 0;
    DESK_INDEX_LINE ref;
    if (r.name != "????" && Read_Object_Description(folder.c_str(), r.name.c_str(), &ref)) {
        x = ref.x;
        y = ref.y;
    }
    const int32_t p = get_word(GDS_MAILBOX_VALUE);
    DESK_INDEX_LINE l{};
    l.kind = int16_t(p >= 0 ? DESK_KIND_COMPONENT : -p);
    l.sub = int16_t(p >= 0 ? p : 0);
    const std::string display = trim_blanks(get_path(GDS_MAILBOX_PATH2));
    // Beside the reference, or the nearest free place when that is taken.
    x += 30, y += 10;
    free_place(r, folder, stand_in(l.kind, x, y, new_name.c_str(), display), &x, &y);
    l.x = int16_t(x);
    l.y = int16_t(y);
    l.id = Next_Object_Id();
    std::memcpy(l.name, new_name.c_str(), 5);
    std::strncpy(l.display_name, display.c_str(), sizeof l.display_name - 1);
    l.has_display = 1;
    Write_Description_Line(folder.c_str(), new_name.c_str(), &l);
    Reorder_Desktop_Index(folder.c_str(), new_name.c_str(), "???");
    Copy_File_With_Progress(get_path(GDS_MAILBOX_PATH3).c_str(), (folder + "\\" + new_name + ".MSK").c_str());
    const std::string history = get_path(GDS_MAILBOX_PATH4);
    if (!history.empty()) Write_History_Entry((folder + "\\" + new_name).c_str(), history.c_str(), 1);
    refresh_on_desk(r, create_on_desk);
    put_path(GDS_MAILBOX_PATH1, new_name.c_str());
    return MAILBOX_DONE;
}

} // namespace

void Mailbox_Take_Over_Component() { run_command(false, check_take_over, take_over); }
void Mailbox_Refresh_Symbol() { run_command(false, nullptr, refresh_symbol); }
void Mailbox_Create_Object() { run_command(true, check_create, create_object); }

void Poll_Desk_Mailbox() {
    unsigned char* b = block();
    if (!b) return;
    const int32_t request = get_word(GDS_MAILBOX_REQUEST);
    if (request != 0) {
        g_last_request = request;
        switch (get_word(GDS_MAILBOX_COMMAND)) {
        case MAILBOX_TAKE_OVER: Mailbox_Take_Over_Component(); break;
        case MAILBOX_REFRESH_SYMBOL: Mailbox_Refresh_Symbol(); break;
        case MAILBOX_CREATE: Mailbox_Create_Object(); break;
        default: break;
        }
        return;
    }
    if (g_last_request == 0) return;
    put_word(GDS_MAILBOX_COMMAND, 0);
    put_word(GDS_MAILBOX_ANSWER, 0);
    std::memset(b + GDS_MAILBOX_AREA1, 0, GDS_MAILBOX_AREA_SIZE);
    std::memset(b + GDS_MAILBOX_AREA2, 0, GDS_MAILBOX_AREA_SIZE);
    for (int at : {GDS_MAILBOX_PATH1, GDS_MAILBOX_PATH2, GDS_MAILBOX_PATH3, GDS_MAILBOX_PATH4, GDS_MAILBOX_PATH5})
        std::memset(b + at, 0, GDS_MAILBOX_PATH_SIZE);
    Flush_Global_Data_Storage();
    g_last_request = 0;
}

void Install_Communication_Layer() {
    if (!Desk_Global_Storage()) return; // without the block there is no mailbox to poll
    Define_Call_Allways_Function(Poll_Desk_Mailbox);
    Activate_Call_Allways_Function(1);
}

void Install_Mailbox_Operations() {
    Desk_Operations[OP_INSTALL_COMMUNICATION_LAYER].run = Install_Communication_Layer;
}

void Reset_Desk_Mailbox() { g_last_request = 0; }
