// The programs the desktop started: their table, the checks against it and
// the poller that takes back what an ended program left.
#include "proctable.h"

#include "batchlist.h"
#include "compstart.h"
#include "objects/deskdelete.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desklist.h"
#include "desk/desklayout.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "start/desksel.h"
#include "base/desksheet.h"
#include "deskstate.h"
#include "deskview.h"
#include "errfile.h"
#include "runinfo.h"
#include "start/startchecks.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Records each child program started for a component and carries its result back into the
// component's folder once it has ended. Start_Object_Process fills an entry,
// Refresh_Process_States may note the end early, and Poll_Processes passes the exit code to
// end_entry, which updates the component and frees the entry. Path checks compare strings made by
// full_path, the form in which an entry stores its component. g_running counts the entries in use
// and has to change together with them. Install_Process_Table connects the checks and the poller
// to the desk.
PROCESS_ENTRY Process_Table[PROCESS_TABLE_SIZE];

namespace {

// Entries whose slot is not negative. At zero most checks return without looking at the table.
int g_running = 0;
bool g_initialised = false;

// Null becomes an empty text, and a long text is cut to size - 1 characters: a 33-byte title keeps
// 32.
void copy_cut(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// A negative slot is what marks an entry free. The file number must be negative too, because 0 is
// a valid number (#CUR0000.OBJ).
void free_entry(PROCESS_ENTRY& e) {
    e = PROCESS_ENTRY{};
    e.slot = -1;
    e.curob_number = -1;
}

void init_table() {
    // Static storage starts with slot 0, which the tests for slot >= 0 would take for a program in
    // use, so the entries are freed once before use.
    if (g_initialised) return;
    for (PROCESS_ENTRY& e : Process_Table) free_entry(e);
    g_initialised = true;
}

// The messages of this module: lines split at the line feeds.
void say(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // "A\nB" gives the lines "A" and "B"; a text without a line feed gives one line.
    for (;;) {
        const size_t nl = text.find('\n', start);
        parts.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // The pointers are taken only when parts is complete: a growing vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<const char*> lines;
    for (const std::string& p : parts) lines.push_back(p.c_str());
    Desk_Message(lines.data(), int(lines.size()));
}

std::string cwd_native() {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return ".";
    return buf;
}

// A path as this table keeps it: the Linux path, made full against the
// current folder and folded, so that every spelling of one place compares
// equal.
std::string full_path(const char* path) {
    if (!path || !*path) return std::string();
    std::string native = plat_native(path);
    if (native.empty() || native[0] != '/') native = cwd_native() + "/" + native;
    std::string folded = plat_path_normalize(native);
    // 260 characters are what component_path holds beside its terminator. Cutting here makes a
    // fresh path equal to the stored one even when it is too long.
    if (folded.size() > 260) folded.resize(260);
    return folded;
}

bool starts_with(const char* text, const std::string& prefix) {
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

int desk_number_now() {
    const char* home = QVEGetEnv("HOME");
    return Desk_Number_Of_Path(DESK.home[0] ? DESK.home : home ? home : "");
}

std::string temp_file(const char* pattern, int number) {
    const char* temp = QVEGetEnv("TEMP");
    char name[32];
    // The number is padded to four digits: 7 with "#CUR%4.4d.OBJ" gives "#CUR0007.OBJ".
    std::snprintf(name, sizeof name, pattern, number);
    return plat_native(std::string(temp ? temp : ".") + "\\" + name);
}

DESKTOP_OBJECT* find_in_list(DESKTOP_OBJECT* head, const char* name) {
    for (DESKTOP_OBJECT* o = head; o; o = o->next)
        // A link is what Werkgriff works on: it shows state 5 meanwhile too.
        if ((o->kind == DESK_KIND_COMPONENT || o->kind == DESK_KIND_EXTERNAL) && std::strcmp(o->name, name) == 0)
            return o;
    return nullptr;
}

// The update of the active component from the end of its program.
void update_component(int exit_code) {
    // Works on the active object because the two functions called below take no argument. Callers
    // set it first and read it again afterwards, as it may then be another object.
    if (!Active_Desk_Object) return;
    if (exit_code == 255) {
        Active_Desk_Object->state = 6;
        Write_Cancelled_Run_Error();
    } else {
        Active_Desk_Object->state = 0;
        Read_Run_Info();
    }
}

// The component in the open folder: updated in place and drawn.
void update_in_open_folder(const char* name, int exit_code) {
    DESKTOP_OBJECT* o = find_in_list(DESKV.head, name);
    if (!o) return;
    DESKTOP_OBJECT* before = Active_Desk_Object;
    Active_Desk_Object = o;
    update_component(exit_code);
    // The run information puts a new object in the old one's place.
    DESKTOP_OBJECT* now = Active_Desk_Object;
    if (now) Write_Object_Description(now);
    Deactivate_Cookie();
    // If the updated component was itself the active one, the old pointer may no longer be valid,
    // so its replacement is taken.
    Active_Desk_Object = before == o ? now : before;
}

// The component in a folder not shown: that folder's index loaded, the
// component updated, the index written back; the open folder as it was.
void update_in_other_folder(const std::string& folder, const char* name, int exit_code) {
    // A plain copy of the view keeps the open folder's list: head and tail are only set to null
    // below, and the copy still points to the objects.
    DESK_VIEW saved = DESKV;
    DESKTOP_OBJECT* active = Active_Desk_Object;
    const std::string back = cwd_native();
    // The index and the component's files are reached through the current folder, so the change
    // must come before any reading. If it fails, nothing has been altered yet.
    if (::chdir(folder.c_str()) != 0) return;
    DESKV.head = DESKV.tail = nullptr;
    // The index reader asks the table about components in work with the
    // open folder's path: here that is the loaded folder.
    copy_cut(DESKV.folder_path, sizeof DESKV.folder_path, plat_path_from_native(folder).c_str());
    DESKV.saved_scroll_valid = 0;
    Active_Desk_Object = nullptr;
    auto scrolling = Desk_Index_Hooks.update_scrolling;
    // Switched off while the hidden folder is read, so that its objects do not drive the scrolling
    // of the folder on screen.
    Desk_Index_Hooks.update_scrolling = nullptr;
    Read_Desktop_Index();
    Desk_Index_Hooks.update_scrolling = scrolling;
    if (DESKTOP_OBJECT* o = find_in_list(DESKV.head, name)) {
        Active_Desk_Object = o;
        update_component(exit_code);
        if (Active_Desk_Object) Write_Object_Description(Active_Desk_Object);
    }
    Active_Desk_Object = nullptr;
    Write_Desktop_Index(0);
    if (::chdir(back.c_str()) != 0) {
        // The folder of before has gone: the desk shows what it held all
        // the same; the next folder change sets the directory again.
    }
    // The shared folder symbol may have been loaded by that read: it stays.
    MASK_LAYER* symbol = DESKV.folder_symbol;
    const int symbol_count = DESKV.folder_symbol_count, symbol_loaded = DESKV.folder_symbol_loaded;
    // The copy would also bring back the old symbol values, so the three picked out above are put
    // in again after it.
    DESKV = saved;
    DESKV.folder_symbol = symbol;
    DESKV.folder_symbol_count = symbol_count;
    DESKV.folder_symbol_loaded = symbol_loaded;
    Active_Desk_Object = active;
    Refresh_Desk_Scrolling();
}

void end_entry(PROCESS_ENTRY& e, int exit_code) {
    // A negative number means that the start had no files to remove.
    if (e.curob_number >= 0) {
        std::remove(temp_file("#CUR%4.4d.OBJ", e.curob_number).c_str());
        std::remove(temp_file("DUMP%4.4d.OBJ", e.curob_number).c_str());
    }
    const std::string path = e.component_path;
    // The path ends in a separator and four letters, five characters in all: "/q/ROOT/ABCD" (12)
    // splits into "/q/ROOT" (7) and "ABCD". A shorter path has no folder part and updates nothing.
    if (path.size() > 5) {
        const std::string folder = path.substr(0, path.size() - 5);
        const std::string name = path.substr(path.size() - 4);
        // The list in memory is used only if no drawer is open and the folder is the current one;
        // otherwise the update goes through the index on disk.
        if (!DESKV.drawer_open && folder == full_path(".")) update_in_open_folder(name.c_str(), exit_code);
        else update_in_other_folder(folder, name.c_str(), exit_code);
    }
    // Freed only after the update, so an index read in between can still find this component in
    // work; update_component then replaces that state.
    free_entry(e);
    --g_running;
}

void bold(int x, int y, const char* text) {
    Draw_Funny_Text_to_PS(x, y, text, 2, 2);
    // The second drawing, one pixel to the right, thickens the strokes.
    Draw_Funny_Text_to_PS(x + 1, y, text, 2, 2);
}

// "Bauteil in Bearbeitung": who holds the component; 2 "more", 3 break.
int in_work_sheet(const PROCESS_ENTRY& e) {
    const int w = 388, h = 150;
    const int update = pxBuff(-1);
    // Centred on the screen: at a width of 1024, x1 is 512 - 194 = 318 and x2 is 705. The frame
    // check gets the corners by address and may change them, so everything below is placed
    // relative to them.
    int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Bauteil in Bearbeitung", 3, 1);
    if (Start_Check_Hooks.draw_state_mark) Start_Check_Hooks.draw_state_mark(5, x1 + 14, y1 + 34);
    const int tx = x1 + 90;
    int y = y1 + 42;
    Draw_Funny_Text_to_PS(tx, y, "Das Bauteil", 2, 2);
    bold(tx + 72, y, e.title1);
    y += 14;
    Draw_Funny_Text_to_PS(tx, y, "wird zur Zeit vom Prozess", 2, 2);
    y += 14;
    std::string second = e.title2;
    bold(tx, y, second.c_str());
    if (e.task[0]) {
        const std::string task = "(... " + std::string(e.task) + ")";
        // Six pixels per character, one character of space and one pixel for the bold shift:
        // "TRAEGER" puts the task at tx + 8 * 6 + 1 = tx + 49.
        Draw_Funny_Text_to_PS(tx + int(second.size() + 1) * 6 + 1, y, task.c_str(), 2, 2);
    }
    y += 14;
    Draw_Funny_Text_to_PS(tx, y, "bearbeitet!", 2, 2);
    Add_Help_to_PS(x1 + 14, y2 - 38, 1, 0, nullptr, "Index");
    const int more = Add_Single_Button_to_PS(x1 + 112, y2 - 38, 1, 2, nullptr, &SYMBOLIC_MORE_RASTER);
    Draw_Funny_Text_to_PS(x1 + 158, y2 - 24, CP850("Prozeßfenster aktivieren"), 2, 2);
    Add_Single_Button_to_PS(x2 - 58, y2 - 38, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Set_Windows_Break_Button(3);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(more, 0, 0);
    int code;
    // Any other code, such as that of the help button, keeps the sheet open.
    do
        code = Edit_Desk_Sheet(3);
    while (code != 2 && code != 3);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

} // namespace

int Start_Object_Process(char* const* argv, const char* command, const char* component_path,
                         const char* title1, const char* title2, const char* task) {
    init_table();
    const std::string full = full_path(component_path);
    // Asked without the sheet: a second start for the same component is simply refused. An ended
    // program still counts until the poller has taken its result.
    if (g_running > 0 && Show_Object_In_Process(component_path, 0)) {
        say("Das Bauteil wird bereits verwendet.\nDas Programm kann nicht gestartet werden.");
        return 0;
    }
    // A full table refuses before anything starts: a program started then
    // could neither be watched nor give back its results.
    PROCESS_ENTRY* free_one = nullptr;
    // The search begins at 1, so entry 0 is never given out and 20 entries hold 19 programs.
    for (int i = 1; i < PROCESS_TABLE_SIZE && !free_one; ++i)
        if (Process_Table[i].slot < 0) free_one = &Process_Table[i];
    if (!free_one) {
        char text[120];
        std::snprintf(text, sizeof text, "Zu viele Prozesse:%d\nBeenden Sie den gestarteten Prozess.", g_running);
        say(text);
        return 0;
    }
    const int slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, argv);
    // Only a positive slot is a started child; on failure the chosen entry is still untouched and
    // stays free.
    if (slot <= 0) {
        say(std::string("Fehler beim Programmaufruf:\n") + (command ? command : ""));
        return 0;
    }
    PROCESS_ENTRY& e = *free_one;
    e.slot = slot;
    // This is the number of the current-object file written last. No other such file may be
    // written between preparing a start and this line, or end_entry would remove the wrong files.
    e.curob_number = Last_CurOb_File_Number;
    e.ended = 0;
    e.exit_code = 0;
    copy_cut(e.title1, sizeof e.title1, title1);
    copy_cut(e.title2, sizeof e.title2, title2);
    copy_cut(e.task, sizeof e.task, task);
    copy_cut(e.component_path, sizeof e.component_path, full.c_str());
    e.desk_number = desk_number_now();
    ++g_running;
    return 1;
}

void Poll_Processes() {
    if (g_running < 1) return;
    for (PROCESS_ENTRY& e : Process_Table) {
        if (e.slot < 0) continue;
        int exit_code = 0;
        // An end already noted by Refresh_Process_States is taken from the entry and the library
        // is not asked again.
        if (e.ended) {
            exit_code = e.exit_code;
        } else {
            int32_t code = 0;
            const int state = CheckQVEProcess(e.slot, &code);
            // 5 means still running, 1 means ended with a code.
            if (state == 5) continue;
            // Any other state gives no exit code to update the component from. The entry is given
            // up, so the message does not come back at every poll.
            if (state != 1) {
                char text[64];
                std::snprintf(text, sizeof text, "QVE_PROCESS_????[%d]: %d", e.slot, state);
                say(text);
                free_entry(e);
                --g_running;
                continue;
            }
            exit_code = code;
        }
        end_entry(e, exit_code);
    }
}

int Show_Object_In_Process(const char* component_path, int ask) {
    init_table();
    const std::string full = full_path(component_path);
    PROCESS_ENTRY* found = nullptr;
    // Entries marked as ended match too, since their results have not reached the component yet.
    for (PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0 && full == e.component_path) {
            found = &e;
            break;
        }
    if (!found) return 0;
    if (!ask) return 1;
    if (in_work_sheet(*found) == 2) {
        // The program may have ended while the sheet was open, so its state is asked again before
        // its window is brought up.
        Refresh_Process_States();
        if (found->ended) {
            const char* lines[] = {CP850("Der Prozeß ist"), "soeben fertig", "geworden."};
            Desk_Message(lines, 3);
        } else {
            ShowQVEProcessWindow(found->slot, 4);
        }
    }
    return 1;
}

int Check_Process_Of_Object(const char* component_path, int ask) {
    // Spares the path work while nothing runs.
    if (g_running < 1) return 0;
    return Show_Object_In_Process(component_path, ask);
}

int Folder_Path_Has_Processes(const char* folder) {
    if (g_running < 1 || !folder) return 0;
    // The separator after the folder: a sibling whose name only begins
    // like this folder's is another folder.
    const std::string prefix = full_path(folder) + "/";
    // Deeper folders count as well: a program on "/q/ROOT/AB/ABCD" makes both "/q/ROOT/AB" and
    // "/q/ROOT" busy.
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0 && starts_with(e.component_path, prefix)) return 1;
    return 0;
}

int Folder_Has_Processes(const DESKTOP_OBJECT* object) {
    if (!object || g_running < 1) return 0;
    // An empty folder path stands for the current folder.
    const std::string open = DESKV.folder_path[0] ? DESKV.folder_path : ".";
    return Folder_Path_Has_Processes((open + "\\" + object->name).c_str());
}

void Set_Process_Titles(const char* path_prefix, const char* title) {
    if (!path_prefix) return;
    // No separator is added here, unlike in the folder check, so the full path of a single
    // component matches its own entry too.
    const std::string prefix = full_path(path_prefix);
    for (PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0 && starts_with(e.component_path, prefix)) copy_cut(e.title1, sizeof e.title1, title);
}

int Desk_Has_Processes(int desk_number) {
    // Reads only the marks in the table. For a current answer call Refresh_Process_States first,
    // as the hook in Install_Process_Table does.
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0 && !e.ended && e.desk_number == desk_number) return 1;
    return 0;
}

void Refresh_Process_States() {
    for (PROCESS_ENTRY& e : Process_Table) {
        // A marked entry is skipped, which keeps the exit code read the first time. Nothing is
        // freed or counted down here; that is left to Poll_Processes.
        if (e.slot < 0 || e.ended) continue;
        int32_t code = 0;
        if (CheckQVEProcess(e.slot, &code) == 1) {
            e.ended = 1;
            e.exit_code = code;
        }
    }
}

int Running_Process_Count() { return g_running; }

int Process_Has_Ended() {
    if (g_running < 1) return 0;
    Refresh_Process_States();
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0 && e.ended) return 1;
    return 0;
}

void Reset_Process_Table() {
    // Clearing the flag makes init_table free the entries again. Children still running are not
    // stopped, only forgotten.
    g_initialised = false;
    init_table();
    g_running = 0;
}

void Install_Process_Table() {
    init_table();
    Check_Object_In_Process = Check_Process_Of_Object;
    Desk_Operations[OP_POLL_PROCESSES].run = Poll_Processes;
    Desk_Pointer_Hooks.poll_processes = Poll_Processes;
    Desk_Pointer_Hooks.process_ended = Process_Has_Ended;
    // The marks are refreshed first, so a program that has just ended no longer counts for its
    // desk.
    Desk_Choice_Hooks.programs_running = [](int desk) {
        Refresh_Process_States();
        return Desk_Has_Processes(desk);
    };
    Desk_Object_Hooks.folder_has_processes = Folder_Path_Has_Processes;
    Start_Check_Hooks.components_in_work = Running_Process_Count;
}
