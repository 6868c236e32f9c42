// The messenger between desks: receiver thread, desk list with states, the
// sheet "Nachrichten / Verbindungsaufbau" and the sheet of a written
// message. The dialog windows belong to the outside program Messenger,
// started with the peer's and the own desk name as two arguments.
#include "messenger.h"

#include "chatfiles.h"
#include "deskmsg.h"

#include "qvegraf.h"
#include "qveenv.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include "plat/clock.h"
#include "plat/fs.h"
#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

// ---- Receiver ---------------------------------------------------------------------

// The one word the receiver shares with the main thread.
std::atomic<int> g_state{CHAT_RECEIVER_STOPPED};
// Never destroyed: a program that ends without stopping the receiver (the
// library's stop event, a signal) must not be aborted by the destructor of
// a running thread.
std::thread* g_thread = nullptr;
// Counts the successful starts of the receiver. It is raised before it is returned, so the first
// start answers 1 and 0 stays free for a failed one.
intptr_t g_generation = 0;

// Strips blanks at both ends, tabs stay; null or all blanks give "". Needed because NAME can be
// padded to 14 characters: for "ANNA" followed by ten blanks the first non-blank is at 0, the last
// at 3, and 3 - 0 + 1 = 4 characters remain.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Returns a string of its own because an answer of QVEGetEnv lives only until the next call. An
// unset variable gives "".
std::string env_copy(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

void receiver_main() {
    // Home and name are read once, when the thread begins. A desk change therefore has to stop the
    // receiver before HOME and NAME are set anew and start it afterwards, as Select_Desk and
    // load_desk do.
    const std::string home = env_copy("HOME");
    const std::string own = trimmed(env_copy("NAME").c_str());
    if (home.empty() || !Make_Chat_Folder(home.c_str())) {
        // Ending early must also leave the state at STOPPED, otherwise Stop_Chat_Receiver would
        // wait for a thread that no longer answers.
        g_state.store(CHAT_RECEIVER_STOPPED);
        return;
    }
    for (;;) {
        Chat_Receiver_Pass(home.c_str(), own.c_str());
        // The pause between two passes is 10 x 20 ms = 200 ms, cut into slices so that a stop
        // request is noticed within about 20 ms. During a pass the request is not looked at.
        for (int i = 0; i < 10; ++i) {
            // Set again in each round, because a failed exchange overwrites it with the state
            // found; a second try would otherwise compare against RUNNING.
            int expected = CHAT_RECEIVER_STOP_REQUESTED;
            if (g_state.compare_exchange_strong(expected, CHAT_RECEIVER_STOPPED)) return;
            plat_sleep_ms(20);
        }
    }
}

// Turns the spawn result round: 1 when QVESpawnv answers 0, else 0. The argument array follows the
// usual convention, program name first and a null pointer last.
int spawn_messenger(const char* peer, const char* own) {
    char* argv[] = {const_cast<char*>("Messenger"), const_cast<char*>(peer), const_cast<char*>(own), nullptr};
    return QVESpawnv(QVE_SPAWN_FORGET, nullptr, argv) == 0 ? 1 : 0;
}

// Opens the window once the marker is made; `announce` is the console line.
int open_window(const char* home, const char* own, const char* peer, const char* announce) {
    if (!Make_Chat_Folder(home)) return -1;
    char form[64];
    // A peer name that yields no usable file name ends here with -1, before a marker is made or a
    // program started.
    if (Chat_File_Name_Into(peer, form, sizeof form) <= 0) return -1;
    const std::string marker = Chat_File(home, (std::string(form) + ".WINDOW").c_str());
    // The marker comes before the program, so that of two attempts for the same peer, one from the
    // receiver thread and one from the sheet, only the one that makes the marker goes on. The
    // other passes its 0 on, which desk_button reports as a window already active.
    const int made = Create_Chat_Marker(marker.c_str());
    if (made <= 0) return made;
    // The announcement is itself the format string, so it must contain exactly one %s, for the
    // peer.
    std::printf(announce, peer);
    std::fflush(stdout);
    return spawn_messenger(peer, own) ? 1 : -2;
}

} // namespace

// Answers the current state when a receiver is still there, the new generation number after a
// start and 0 when the thread cannot be created.
intptr_t Start_Chat_Receiver() {
    const int state = g_state.load();
    if (state != CHAT_RECEIVER_STOPPED) return state;
    // A receiver that ended by itself (no HOME, no CHAT folder) is gone.
    if (g_thread && g_thread->joinable()) g_thread->join();
    // Must be set before the thread exists. The receiver may set STOPPED at once when it has no
    // HOME; storing RUNNING after that would hide its end, and a later stop would wait forever.
    g_state.store(CHAT_RECEIVER_RUNNING);
    try {
        // The thread object is made once and reused. Assigning to a thread that is still joinable
        // would terminate the program, so the join above has to come first.
        if (!g_thread) g_thread = new std::thread;
        *g_thread = std::thread(receiver_main);
    } catch (...) {
        g_state.store(CHAT_RECEIVER_STOPPED);
        return 0;
    }
    return ++g_generation;
}

// Returns only when the thread has ended, so it can take as long as the pass under way. Calling it
// with no receiver running does nothing more than collect a thread that ended by itself.
void Stop_Chat_Receiver() {
    int expected = CHAT_RECEIVER_RUNNING;
    // When the exchange fails, expected holds the state found. The second test thus catches a
    // request that was already pending and waits for it too; with STOPPED the waiting is skipped.
    if (g_state.compare_exchange_strong(expected, CHAT_RECEIVER_STOP_REQUESTED) ||
        expected == CHAT_RECEIVER_STOP_REQUESTED) {
        while (g_state.load() != CHAT_RECEIVER_STOPPED) plat_sleep_ms(50);
        plat_sleep_ms(10);
    }
    if (g_thread && g_thread->joinable()) g_thread->join();
}

int Chat_Receiver_State() {
    return g_state.load();
}

// One look through the messages of a desk: opens a window for each sender that has none and
// answers how many were started. The message files stay where they are, so whatever is passed over
// now is found again in the next pass.
int Chat_Receiver_Pass(const char* home, const char* own_name) {
    if (!home || !*home) return 0;
    std::vector<std::string> files;
    PLAT_FIND_ENTRY e;
    const std::string pattern = Chat_File(home, "*.MESSAGE");
    if (PLAT_FIND* f = plat_fs_find_first(pattern.c_str(), &e)) {
        // The names are gathered and the search closed before any window is opened, since opening
        // one creates a marker file through the same Chat_File and would change the folder during
        // the search.
        do {
            if (!(e.attrib & PLAT_ATTR_DIRECTORY)) files.push_back(e.name);
        } while (plat_fs_find_next(f, &e));
        plat_fs_find_close(f);
    }
    int tried = 0, started = 0;
    for (const std::string& file : files) {
        if (tried >= CHAT_STARTS_PER_PASS) break;
        char sender[64];
        if (!Chat_Sender_Name(file.c_str(), sender, sizeof sender)) continue;
        const int r = open_window(home, own_name ? own_name : "", sender, "Creating MessageWin for %s\n");
        // Only real attempts to start the program count towards the limit; senders whose window is
        // already open (0) do not use it up. With a limit of 3 and the results 0, 1, -2, 1, tried
        // reaches 3 and started 2, and further files wait for the next pass.
        if (r == 1 || r == -2) ++tried;
        if (r == 1) ++started;
    }
    return started;
}

// Answers 1 when the window's program was started, 0 when the marker was already there, -1 for a
// bad argument, folder, name or marker, and -2 when the program could not be started.
int Open_Messenger_Window(const char* home, const char* own_name, const char* peer) {
    if (!home || !peer) return -1;
    return open_window(home, own_name ? own_name : "", peer, "Open MessengerWindow: %s\n");
}

// ---- Desk list --------------------------------------------------------------------

DESK_PEER* Desk_Peers = nullptr;

// Leaves Desk_Peers null, so it may be called repeatedly. Pointers to peers held elsewhere are
// invalid afterwards.
void Free_Desk_Peers() {
    while (Desk_Peers) {
        DESK_PEER* next = Desk_Peers->next;
        delete Desk_Peers;
        Desk_Peers = next;
    }
}

// Rebuilds Desk_Peers from both desk lists and returns its head, null when there is no other desk.
// Names and paths are copied, so the peers do not depend on the desk lists staying loaded. The
// list belongs to this module and lives until the next build or Free_Desk_Peers.
DESK_PEER* Build_Desk_List() {
    Free_Desk_Peers();
    const std::string own = trimmed(env_copy("NAME").c_str());
    std::vector<DESK_PEER*> peers;
    auto take = [&](const DESK_ENTRY* list) {
        for (const DESK_ENTRY* e = list; e; e = e->next) {
            const std::string name = trimmed(e->name);
            // The own desk is left out by its trimmed name; both sides are trimmed, so padding
            // does not matter.
            if (name.empty() || name == own) continue;
            // A name already taken is skipped, so the list taken first decides path and state of a
            // desk that stands in both.
            if (std::any_of(peers.begin(), peers.end(), [&](DESK_PEER* p) { return name == p->name; })) continue;
            DESK_PEER* p = new DESK_PEER{};
            std::snprintf(p->name, sizeof p->name, "%s", name.c_str());
            std::string home = trimmed(e->path);
            // The cast keeps characters above 127, such as umlauts, from reaching toupper as
            // negative values, for which it is undefined.
            for (char& c : home) c = char(std::toupper(static_cast<unsigned char>(c)));
            std::snprintf(p->home, sizeof p->home, "%s", home.c_str());
            p->state = Desk_Peer_State(p->home);
            peers.push_back(p);
        }
    };
    // The global register's desks first; the local one adds those it alone knows.
    const bool local_shown = DESK.list_source == DESK_LIST_LOCAL;
    // DESK.list is the list on show and DESK.other the remaining one; which of them is the global
    // register depends on the source shown. While the local list is shown, the global one is
    // therefore in DESK.other.
    take(local_shown ? DESK.other : DESK.list);
    take(local_shown ? DESK.list : DESK.other);
    // Sorted without regard to case. Being stable, the sort keeps names that differ only in case
    // in the order they were taken, global before local.
    std::stable_sort(peers.begin(), peers.end(),
                     [](const DESK_PEER* a, const DESK_PEER* b) { return strcasecmp(a->name, b->name) < 0; });
    DESK_PEER* previous = nullptr;
    // The links are set only now, in sorted order. The first peer becomes the head, and the last
    // keeps the null next it was created with.
    for (DESK_PEER* p : peers) {
        p->previous = previous;
        if (previous) previous->next = p;
        else Desk_Peers = p;
        previous = p;
    }
    return Desk_Peers;
}

// Returns the path unchanged when it fits, otherwise shortened in front of its last part. For
// C:\DESKS\ANNA the tail is \ANNA and the head C:\DESKS; the head loses characters from its end
// until, say, "C:\DE ... \ANNA" fits. Without a separator the tail is empty and the whole path
// serves as head.
std::string Shorten_Desk_Path(const char* path, int width, int font) {
    const std::string p = path ? path : "";
    if (Text_Width_in_Font(p.c_str(), font) <= width) return p;
    const size_t sep = p.find_last_of("\\/");
    const std::string tail = sep == std::string::npos ? "" : p.substr(sep);
    const std::string middle = " ... ";
    std::string head = p.substr(0, sep == std::string::npos ? p.size() : sep);
    while (!head.empty() && Text_Width_in_Font((head + middle + tail).c_str(), font) > width) head.pop_back();
    if (!head.empty()) return head + middle + tail;
    // The last part alone is too wide: as much of its end as fits, so that
    // the path never runs into the state column.
    std::string end = p;
    while (!end.empty() && Text_Width_in_Font(("... " + end).c_str(), font) > width) end.erase(0, 1);
    return "... " + end;
}

// ---- Sheets -------------------------------------------------------------------------

namespace {

// The built-in fonts: the small one for texts, the standard one for names.
constexpr int FONT_TEXT = 2;
constexpr int FONT_BOLD = 2 | VA_BOLD;
constexpr int FONT_NAME = 0 | VA_BOLD;
constexpr const char* PICTURES = "Chats.bmp";
// Rows of the button pictures in Chats.bmp: four cells of 30 x 28 each
// (disabled, normal, hover, pressed).
constexpr int BUTTON_W = 30, BUTTON_H = 28;
// The values are pixel offsets into the picture, multiples of BUTTON_H: 0, 28, 56 and 84.
constexpr int ROW_SEND = 0, ROW_DIALOG = 28, ROW_DIALOG_ANYWAY = 56, ROW_STORE = 84;
// Paths begin at x = 8 and so end at 143 at the latest, before the state column at 160.
constexpr int PATH_WIDTH = 135;
// Height of one desk in the list. Desk n begins at y = 94 + 34 n, so the third (n = 2) at 162 with
// its dividing line at 195.
constexpr int BLOCK = 34;

struct Colours {
    PX_COLOR black, grey, light_red, background, white, line, transparent;
};
Colours colours() {
    // The values fill Colours by position, so their order must follow the order of its members.
    return {Nearest_RGB_Color(0, 0, 0),       Nearest_RGB_Color(128, 128, 128), Nearest_RGB_Color(255, 100, 100),
            Nearest_RGB_Color(236, 238, 246), Nearest_RGB_Color(255, 255, 255), Nearest_RGB_Color(180, 184, 196),
            Nearest_RGB_Color(192, 192, 192)};
}

// Where a small sheet stands: first centred 100 pixels left of the screen's
// centre, afterwards where the user left it.
struct Place {
    bool known = false;
    int cx = 0, cy = 0;
};
// Computes the corners from the remembered centre. With a screen 1024 wide and w = 284, cx is 512
// - 100 = 412, x1 = 412 - 142 = 270 and x2 = 553.
void place_sheet(Place& place, int w, int h, int* x1, int* y1, int* x2, int* y2) {
    if (!place.known) {
        place.cx = NPIXEL_X / 2 - 100;
        place.cy = NPIXEL_Y / 2;
        place.known = true;
    }
    *x1 = place.cx - w / 2, *y1 = place.cy - h / 2, *x2 = *x1 + w - 1, *y2 = *y1 + h - 1;
    // The check gets the corners by address and can change them, so the centre is taken from its
    // result; the next opening then starts from where the sheet really stood.
    Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    place.cx = *x1 + w / 2, place.cy = *y1 + h / 2;
}

void tell(const char* line) {
    Desk_Message(&line, 1);
}

// A message with a title (the sink sees the title as its first line).
void tell_titled(const char* title, const char* line) {
    if (Desk_Message_Sink) {
        const char* lines[] = {title, line};
        Desk_Message_Sink(lines, 2);
        return;
    }
    Init_Message();
    Set_Message_Title(title);
    Fill_Message(line);
    Draw_Message();
}

struct StateLook {
    const char* line1;
    const char* line2;
    int row; // button picture, -1 none
    const char* button;
};
// Translates a peer's state into the two lines of the state column and the button. An unknown
// state counts as no access: row -1, hence no button.
StateLook look_of(int state) {
    switch (state) {
    case DESK_PEER_FREE: return {"nicht", "besetzt", ROW_SEND, "Nachricht\nversenden"};
    case DESK_PEER_QUIET: return {"will", "nicht!", ROW_DIALOG_ANYWAY, "Dialog\ntrotzdem\nstarten"};
    case DESK_PEER_READY: return {"bereit", "", ROW_DIALOG, "Dialog\nstarten"};
    default: return {"kein", "Zugriff", -1, nullptr};
    }
}

// Click codes of the buttons in the view area. Desk n reports 100 + n, which keeps the desks apart
// from the store button's 1 and from 0, nothing clicked.
constexpr int STORE_CLICKED = 1, DESK_CLICKED = 100;

// The items of the view area are given the addresses of chosen, clicked and store_enabled, so the
// object must stay in place until the area is deleted.
struct MessengerView {
    int area = -1;
    int chosen = 1, stored = 1;
    int store_enabled = 0;
    int clicked = 0;
    Colours c{};
};

void fill_messenger_view(MessengerView& v) {
    const int a = v.area;
    Set_View_Area_Background(a, v.c.background);
    Add_View_Area_Text(a, 8, 18, "Mein Status:", FONT_BOLD, v.c.black, 0);
    Add_View_Area_Choice_Item(a, 30, 38, "Ich bin bereit", FONT_TEXT, v.c.black, 1, &v.chosen, nullptr);
    Add_View_Area_Choice_Item(a, 30, 56, CP850("Ich will nicht gestört werden"), FONT_TEXT, v.c.black, 2, &v.chosen,
                              nullptr);
    // Saving is offered only while the choice differs from what is stored. The value is worked out
    // at each filling, so it follows a click on a choice only through the redraw.
    v.store_enabled = v.chosen != v.stored;
    Add_View_Area_Bitmap_Button(a, 214, 8, BUTTON_W, BUTTON_H, PICTURES, ROW_STORE, v.c.transparent, 0,
                                "Status\nspeichern", STORE_CLICKED, &v.clicked, &v.store_enabled);
    Add_View_Area_Line(a, 4, 68, 250, 68, v.c.line);
    Add_View_Area_Text(a, 8, 86, "Verbindungsaufbau zu", FONT_BOLD, v.c.black, 0);
    Add_View_Area_Text(a, 160, 86, "Status", FONT_BOLD, v.c.black, 0);
    int y = 94, n = 0;
    for (const DESK_PEER* p = Desk_Peers; p; p = p->next, ++n, y += BLOCK) {
        const StateLook look = look_of(p->state);
        const PX_COLOR state_colour = p->state == DESK_PEER_QUIET   ? v.c.light_red
                                      : p->state == DESK_PEER_READY ? v.c.black
                                                                    : v.c.grey;
        Add_View_Area_Text(a, 8, y + 14, p->name, FONT_NAME, v.c.black, 0);
        Add_View_Area_Text(a, 8, y + 27, Shorten_Desk_Path(p->home, PATH_WIDTH, FONT_TEXT).c_str(), FONT_TEXT,
                           v.c.grey, 0);
        Add_View_Area_Text(a, 160, y + 13, look.line1, FONT_TEXT, state_colour, 0);
        if (*look.line2) Add_View_Area_Text(a, 160, y + 27, look.line2, FONT_TEXT, state_colour, 0);
        if (look.row >= 0)
            Add_View_Area_Bitmap_Button(a, 214, y + 3, BUTTON_W, BUTTON_H, PICTURES, look.row, v.c.transparent, 0,
                                        look.button, DESK_CLICKED + n, &v.clicked, nullptr);
        Add_View_Area_Line(a, 4, y + BLOCK - 1, 250, y + BLOCK - 1, v.c.line);
    }
}

// Rebuilds all items from the current values. The scroll position is fetched before the clearing
// and put back before the layout, so that a long desk list does not jump to its top after a click.
void redraw_messenger_view(MessengerView& v) {
    double fx = 0, fy = 0;
    Get_View_Area_Scroll_Position(v.area, &fx, &fy);
    Clear_Scrollable_View_Area(v.area);
    fill_messenger_view(v);
    Set_View_Area_Scroll_Position(v.area, fx, fy);
    Layout_Scrollable_View_Area(v.area);
}

// The stored state is the presence of the file #QUIET: there for "do not disturb" (2), absent for
// ready (1).
void store_own_state(MessengerView& v, const std::string& home) {
    if (home.empty()) return; // no desk occupied: nothing to store
    const std::string quiet = Chat_File(home.c_str(), "#QUIET");
    if (v.chosen == 2) {
        // A marker that already exists is no failure, only a negative answer is. On failure
        // v.stored keeps its old value, so the store button stays enabled and the user can try
        // again.
        if (!Make_Chat_Folder(home.c_str()) || Create_Chat_Marker(quiet.c_str()) < 0) return;
    } else {
        std::remove(plat_native(quiet).c_str());
    }
    v.stored = v.chosen;
}

// An unoccupied desk gets a written message, a ready or quiet one a dialog window. Any other state
// does nothing.
void desk_button(const DESK_PEER* p, const std::string& home, const std::string& own) {
    if (p->state == DESK_PEER_FREE) {
        Send_Chat_Message(p);
        return;
    }
    if (p->state != DESK_PEER_READY && p->state != DESK_PEER_QUIET) return;
    switch (Open_Messenger_Window(home.c_str(), own.c_str(), p->name)) {
    case 0: tell("Das Fenster ist bereits aktiv"); break;
    case -1: tell_titled("Es ist ein Fehler aufgetreten.", CP850("Das Dialogfenster kann nicht geöffnet werden.")); break;
    case -2: tell_titled("Es ist ein Fehler aufgetreten.", "Das Programm Messenger kann nicht gestartet werden."); break;
    default: break;
    }
}

// Kept for the whole run of the program, one for each sheet, so that each reopens where it was
// left.
Place g_messenger_place, g_message_place;

} // namespace

// Runs the sheet until OK, break or a negative code and answers 2 or 3. The own state is written
// by the store button alone; closing the sheet with a changed choice leaves the stored one as it
// was.
int Messenger_Sheet() {
    MessengerView v;
    v.c = colours();
    Build_Desk_List();
    const std::string home = env_copy("HOME"), own = trimmed(env_copy("NAME").c_str());
    v.stored = !home.empty() && plat_fs_exists(plat_native(Chat_File(home.c_str(), "#QUIET")).c_str()) ? 2 : 1;
    v.chosen = v.stored;

    // The answer is handed back to pxBuff once the sheet is activated, so the two calls belong
    // together.
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    place_sheet(g_messenger_place, 284, 399, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Nachrichten / Verbindungsaufbau", 8, 1);
    Set_Windows_Break_Button(3);
    // Covers the same rectangle as the scrollable area created next and reports 4; that code is
    // what tells the loop below to pass the event on to the view area.
    const int escape = Add_Escape_Area_to_PS(x1 + 6, y1 + 37, x1 + 275, y1 + 366, 1, 4);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    v.area = Create_Scrollable_View_Area(x1 + 6, y1 + 37, x1 + 275, y1 + 366, 0, 1);
    Set_View_Area_Key_Break(v.area, 1);
    fill_messenger_view(v);
    Layout_Scrollable_View_Area(v.area);
    Add_Single_Button_to_PS(x1 + 82, y1 + 372, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 127, y1 + 372, 1, 0, nullptr, "MESSENGER");
    Add_Single_Button_to_PS(x1 + 177, y1 + 372, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // Handed over by address before the loop and read after it, so both must live as long as the
    // sheet does.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);

    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 2 || code == 3 || code < 0) break;
        if (code != 4) continue;
        v.clicked = 0;
        if (!Edit_Scrollable_View_Area(v.area)) continue;
        const int clicked = v.clicked;
        v.clicked = 0;
        if (clicked == STORE_CLICKED) {
            store_own_state(v, home);
        } else if (clicked >= DESK_CLICKED) {
            const DESK_PEER* p = Desk_Peers;
            // The code 102 gives i = 2 and leads two peers on from the head, to the third desk.
            // This matches the buttons because the list is built once, before the sheet, and not
            // changed while it is open.
            for (int i = clicked - DESK_CLICKED; p && i > 0; --i) p = p->next;
            if (p) desk_button(p, home, own);
        }
        redraw_messenger_view(v);
        pxFlsh();
    }
    // Adds the distance the user moved the sheet: a centre at 412 and a move of 40 to the right
    // make 452 for the next opening.
    g_messenger_place.cx += dx, g_messenger_place.cy += dy;
    Delete_Scrollable_View_Area(v.area);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code < 0 ? 3 : code;
}

// Answers 1 only when the message was written; a null desk, a cancelled sheet and a failed write
// all give 0.
int Send_Chat_Message(const DESK_PEER* desk) {
    if (!desk) return 0;
    const Colours c = colours();
    // The buffer has one byte more than the edit field may fill, for the terminating zero. Being
    // static, it is shared by all calls and must be emptied first, or the previous message would
    // appear again.
    static char text[CHAT_TEXT_MAX + 1];
    std::memset(text, 0, sizeof text);
    char title[80], line2[120];
    std::snprintf(title, sizeof title, "Nachricht an %s", desk->name);
    std::snprintf(line2, sizeof line2, "%s eingeblendet, sobald der Schreibtisch besetzt wird.", desk->name);

    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    place_sheet(g_message_place, 450, 244, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, title, 4, 1);
    Set_Windows_Break_Button(3);
    const int escape = Add_Escape_Area_to_PS(x1 + 6, y1 + 30, x2 - 6, y2 - 6, 1, 4);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_Scrollable_View_Area(x1 + 6, y1 + 30, x2 - 6, y2 - 6, 0, 0);
    Set_View_Area_Background(area, c.background);
    Add_View_Area_Text(area, 8, 16, "Geben Sie hier ihre Nachricht ein. Diese wird am Schreibtisch", FONT_TEXT,
                       c.black, 0);
    Add_View_Area_Text(area, 8, 32, line2, FONT_TEXT, c.black, 0);
    Add_View_Area_Edit_Field(area, 8, 44, 340, 200, text, CHAT_TEXT_MAX, c.black, c.white, 1, nullptr);
    int clicked = 0;
    Add_View_Area_Bitmap_Button(area, 375, 80, BUTTON_W, BUTTON_H, PICTURES, ROW_SEND, c.transparent, 0,
                                "Nachricht\nversenden", 1, &clicked, nullptr);
    Add_View_Area_Text(area, 362, 124, "Nachricht", FONT_TEXT, c.black, 0);
    Add_View_Area_Text(area, 362, 138, "versenden", FONT_TEXT, c.black, 0);
    Layout_Scrollable_View_Area(area);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);

    bool send = false;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 2 || code == 3 || code < 0) break;
        if (code != 4) continue;
        // Reset before each edit, so that only a click made in this round can send.
        clicked = 0;
        Edit_Scrollable_View_Area(area);
        if (clicked == 1) {
            send = true;
            break;
        }
    }
    g_message_place.cx += dx, g_message_place.cy += dy;
    Delete_Scrollable_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The sheet is already gone at this point, so the result is reported without it; the text is
    // still there in the static buffer.
    if (!send) return 0;
    const std::string own = trimmed(env_copy("NAME").c_str());
    if (!Write_Chat_Message(desk->home, own.c_str(), text)) {
        tell_titled("Es ist ein Fehler aufgetreten.", "Die Nachricht konnte nicht versendet werden.");
        return 0;
    }
    tell("Die Nachricht wurde versendet");
    return 1;
}
