// The desk-management lock LOCATION.BAT and the desks' LOCKFILE, with the
// sheets that show a lock held by another workstation.
//
// Both locks are taken by creating the file, never by testing for it first:
// LOCATION.BAT is created exclusively and held open, so that of two
// workstations starting together exactly one gets it.
#include "desklock.h"
#include "base/desksheet.h"

#include "deskmsg.h"
#include "deskstate.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvekeys.h"
#include "qvesheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int FONT_SMALL = 2; // fixed, 6 pixels a character

// -1 means the management lock is not held. Otherwise this is the descriptor returned when the
// lock file was created, kept open until release so that the file can be recognised again. It is
// set and cleared together with g_held_path.
int g_held_fd = -1;
std::string g_held_path; // native

// The centre a small sheet stands around: the screen centre at first, then
// where the user left it.
struct Place {
    // While this is false, cx and cy mean nothing yet and place_sheet starts from the screen
    // centre.
    bool known = false;
    int cx = 0, cy = 0;
};
Place g_busy_place, g_stale_place;

// Turns a centre and a size into inclusive corners: with cx 400 and w 342, x1 is 229 and x2 is
// 570. The frame check gets the corners by address and may change them, so the centre is worked
// out again from the result; otherwise the stored place would drift from where the sheet stands.
// Without `remember` the sheet is centred anew on each call.
void place_sheet(Place& p, bool remember, int w, int h, int* x1, int* y1, int* x2, int* y2) {
    if (!p.known || !remember) {
        p.cx = NPIXEL_X / 2;
        p.cy = NPIXEL_Y / 2;
        p.known = true;
    }
    *x1 = p.cx - w / 2, *y1 = p.cy - h / 2, *x2 = *x1 + w - 1, *y2 = *y1 + h - 1;
    Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    p.cx = *x1 + w / 2, p.cy = *y1 + h / 2;
}

// Packs red into the low byte, green and blue above it, under one fixed high bit: direct(50, 50,
// 200) gives 0x20C83232. The parts are not masked, so each must lie within 0 to 255.
PX_COLOR direct(int r, int g, int b) { return PX_COLOR(0x20000000 | b << 16 | g << 8 | r); }

void text(int x, int y, const char* s, int type = 2) { Draw_Funny_Text_to_PS(x, y, s, FONT_SMALL, type); }


void pause_second() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

// Only pointers are passed on, so a string given through c_str() has to outlive the call.
void tell(const std::vector<const char*>& lines) { Desk_Message(lines.data(), int(lines.size())); }

// Adds a backslash only where the folder does not already end in a separator; a null or empty
// folder yields the bare name. The result is still in the desk's own path notation, and callers
// pass it through plat_native before any system call.
std::string in_folder(const char* folder, const char* name) {
    std::string p = folder ? folder : "";
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + name;
}

// Desk paths as the desk lists write them: separators and the case of
// letters do not count, nor a trailing separator.
bool same_desk_path(const char* a, const char* b) {
    std::string x = plat_path_normalize(a), y = plat_path_normalize(b);
    if (x.size() != y.size()) return false;
    // The equal lengths checked above let one index serve both strings. The cast matters for bytes
    // above 127, such as umlauts: as negative char values they would be undefined input for
    // toupper.
    for (size_t i = 0; i < x.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(x[i])) != std::toupper(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// Null counts as an empty name, and only blanks at the end are cut.
std::string trimmed(const char* s) {
    std::string t = s ? s : "";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// ---- LOCATION.BAT held elsewhere -----------------------------------------------------

const char* const BUSY_TITLE = "QVE-Schreibtischverwaltung";
const char* const STALE_TITLE = "Wenn diese Meldung immer wieder kommt ...";

// "QVE-Schreibtischverwaltung": 1 confirmed, 2 the link to the stale-lock
// sheet, anything else gives up.
int busy_sheet() {
    // A null entry is no text but a gap: the loop below advances 10 pixels for it instead of 16.
    static const char* const lines[] = {
        "Die Schreibtischverwaltung sorgt bei einer", CP850("Netzwerkinstallation dafür, dass ein Schreib-"),
        "tisch immer nur von einer Workstation besetzt", "werden kann. Sie wird aktiviert beim Start des",
        "QVE-Systems sowie beim Schreibtischwechsel.", nullptr,
        "Zur Zeit wird die Schreibtischverwaltung von", "einer anderen Workstation in Anspruch genommen",
        CP850("und steht für diesen (kurzen) Zeitraum nicht"), CP850("zur Verfügung."), nullptr,
        CP850("Bitte versuchen Sie es zu einem späteren"), "Zeitpunkt noch einmal."};
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    place_sheet(g_busy_place, true, 342, 345, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, BUSY_TITLE, 4, 1);
    int y = y1 + 48;
    for (const char* l : lines) {
        if (l) text(x1 + 22, y, l);
        y += l ? 16 : 10;
    }
    const int ok = Add_Single_Button_to_PS(x1 + 126, y2 - 70, 1, 1, CP850("bestätigen"), nullptr);
    // The link: its text in blue, a link button over it.
    const char* link = STALE_TITLE;
    // The width relies on the fixed 6-pixel font: the 41 characters of the title make 246 pixels.
    // The underline and the link button are both measured from it.
    const int lw = int(std::strlen(link)) * 6;
    const int lx = (x1 + x2) / 2 - lw / 2, ly = y2 - 30;
    {
        Pop_RFont(FONT_SMALL);
        pxFgc(direct(50, 50, 200));
        // Drawing one character at a time at steps of 6 pixels keeps the text exactly as wide as
        // the computed width.
        for (int i = 0; link[i]; ++i) pxText(lx + 6 * i, ly, link + i, 1);
        pxLine(lx, ly + 8, lx + lw - 1, ly + 8);
        Push_RFont();
    }
    Add_HTMLStyle_Button_to_PS(lx - 2, ly - 2, lx + lw + 1, ly + 11, 1, 2, nullptr, nullptr);
    // Closing the window yields 3, a code that neither button here uses. The caller goes on only
    // with 2, so this counts as giving up.
    Set_Windows_Break_Button(3);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(ok, 0, 0);
    int dx = 0, dy = 0;
    // The addresses are handed over before the sheet is edited and the values read afterwards.
    // Added to the centre, they make the sheet reappear where it was left: a move of 30 to the
    // right takes cx from 400 to 430.
    Prop_Sheet_Displacement(&dx, &dy);
    int code = Edit_Desk_Sheet(3);
    g_busy_place.cx += dx, g_busy_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

// "Wenn diese Meldung immer wieder kommt ...": 2 asks to delete the lock.
int stale_sheet(const std::string& lock_path) {
    static const char* const first[] = {
        "... kann es sein, dass ein Benutzer an einer Work-", "station das System im Augenbick der Schreibtisch-",
        "auswahl gewaltsam zum Absturz gebracht hat, so das",
        CP850("eine Lock-Datei nicht mehr gelöscht werden konnte."), "Die Existenz dieser Lock-Datei mit dem Namen"};
    static const char* const second[] = {CP850("dient als Indikator für den Aktivitätszustand der"),
                                         "Schreibtischverwaltung. Solange diese Datei",
                                         "existiert verweigert sich die Schreibtischver-",
                                         "waltung und QVE kann nicht gestartet werden."};
    static const char* const bold[] = {"Beenden Sie das Betriebsystem und die Anwendungs-",
                                       CP850("programme immer auf dem hierfür vorgesehenen Weg.")};
    static const char* const last[] = {"Wenn Sie sich sicher sind, dass die oben beschrie-",
                                       CP850("bene Aktion Grund für die Existenz der Lock-Datei"),
                                       CP850("ist, so kann diese gelöscht werden. Andernfalls"),
                                       CP850("setzen Sie durch das Löschen einen Sicherheits-"),
                                       "mechanismus von QVE ausser Kraft."};
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    place_sheet(g_stale_place, true, 377, 427, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, STALE_TITLE, 4, 1);
    const int x = x1 + 18;
    int y = y1 + 48;
    for (const char* l : first) text(x, y, l), y += 14;
    text(x + 8, y, lock_path.c_str()), y += 14;
    for (const char* l : second) text(x, y, l), y += 14;
    y += 8;
    // Each line is drawn twice, one pixel apart, which thickens the strokes without a second font.
    for (const char* l : bold) {
        text(x, y, l);
        text(x + 1, y, l);
        y += 14;
    }
    y += 8;
    for (const char* l : last) text(x, y, l), y += 14;
    const int del = Add_Single_Button_to_PS(x1 + 18, y2 - 40, 1, 2, nullptr, &SYMBOLIC_REMOVE_RASTER);
    (void)del;
    text(x1 + 64, y2 - 24, CP850("Lock-Datei jetzt löschen"));
    const int cancel = Add_Single_Button_to_PS(x2 - 58, y2 - 40, 1, 1, nullptr, &SYMBOLIC_BREAK_RASTER);
    // Closing the window gives the same code as the cancel button, so only the delete button can
    // return 2.
    Set_Windows_Break_Button(1);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code = Edit_Desk_Sheet(1);
    g_stale_place.cx += dx, g_stale_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

// The first line of a lock file (at most 98 characters) without its line
// end; "" when nothing can be read.
std::string first_line(const std::string& native) {
    // Binary mode may leave a carriage return before the newline, so both are stripped below:
    // "WS1\r\n" becomes "WS1". An empty file gives the same "" as an unreadable one.
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return "";
    char line[99] = "";
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    size_t len = read ? std::strlen(line) : 0;
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    return std::string(line, len);
}

bool really_delete() {
    Init_Message();
    Set_Message_Symbol(2, 0, 0, 0);
    Fill_Message(CP850("Lock-Datei wirlich löschen?"));
    return Answer_is_Yes(0) == 1;
}

} // namespace

// ---- The desk-management lock ------------------------------------------------------------

int Holds_Desk_Management_Lock() { return g_held_fd >= 0 ? 1 : 0; }

// Returns 0 when nothing was held or the file was removed, and -1 when the file is gone, belongs
// to someone else or cannot be deleted. In each case the lock counts as no longer held afterwards.
int Release_Desk_Management_Lock() {
    if (g_held_fd < 0) return 0;
    // Only the file this desktop made: when a user of another workstation
    // has deleted it as stale and taken the lock anew, the new file is his.
    struct stat held, now;
    // Has to run before the close: while the descriptor is open the inode cannot be reused, so
    // equal device and inode numbers prove that the path still names the file created here.
    const bool ours = fstat(g_held_fd, &held) == 0 && stat(g_held_path.c_str(), &now) == 0 &&
                      held.st_dev == now.st_dev && held.st_ino == now.st_ino;
    close(g_held_fd);
    g_held_fd = -1;
    int r = ours && unlink(g_held_path.c_str()) == 0 ? 0 : -1;
    g_held_path.clear();
    return r;
}

int Take_Desk_Management_Lock() {
    // A lock still held from before would make the exclusive create below fail on this desktop's
    // own file and show the busy sheet against itself.
    if (g_held_fd >= 0) Release_Desk_Management_Lock();
    // Without network mode the answer is 1 although no file is created, so
    // Holds_Desk_Management_Lock still reports 0.
    if (!Network_Mode()) return 1;
    const char* top = QVEGetEnv("TROVTOP");
    if (!top) return 0;
    const std::string lock = in_folder(top, "LOCATION.BAT");
    const std::string native = plat_native(lock);
    bool screen_filled = false;
    // Each round tries the create again. The loop ends with 1 once the file is made, or with 0
    // when the user backs out of one of the sheets or the deletion fails.
    for (;;) {
        int fd;
        // A signal can interrupt the open; that is no sign of a held lock, so the call is simply
        // repeated.
        do
            fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            g_held_fd = fd;
            g_held_path = native;
            return 1;
        }
        // At startup the screen is painted grey behind the sheet, once only, however many rounds
        // follow.
        if (DESK.startup_mode && !screen_filled) {
            pxFgc(direct(100, 100, 100));
            pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
            pxFlsh();
            screen_filled = true;
        }
        int code = busy_sheet();
        if (code != 2) return 0;
        if (stale_sheet(lock) != 2) return 0;
        if (!really_delete()) return 0;
        pause_second();
        // A file that has vanished meanwhile is as good as deleted, so ENOENT does not stop the
        // attempt.
        if (unlink(native.c_str()) != 0 && errno != ENOENT) {
            tell({"QVE kann die Lock-Datei", lock.c_str(), CP850("nicht löschen!"), " ",
                  CP850("Dies ist ein Indiz dafür,"), "dass die Datei noch an anderer",
                  CP850("Stelle benötigt wird, schreib-"), CP850("geschützt ist oder aber"),
                  "mit Administratorenrechten er-", "zeugt wurde!", " ", "Versuchen Sie, die Datei",
                  CP850("manuell zu löschen.")});
            return 0;
        }
        // Deleting the file does not grant the lock. The next round must win the exclusive create,
        // and if another workstation is quicker the busy sheet comes up again.
        tell({CP850("Lock-Datei gelöscht")});
        pause_second();
    }
}

// ---- The desk lock ------------------------------------------------------------------------

int Desk_Locked_Sheet(const DESK_ENTRY* entry, const char* workstation) {
    static const char* const before[] = {"Nach QVE-internen Informationen"};
    static const char* const after[] = {CP850("besetzt. Sie können die daraus"), "resultierende Sperrung aufheben,",
                                        "sollten dabei aber sicher sein,", CP850("daß an dem Schreibtisch aktuell"),
                                        CP850("tatsächlich nicht gearbeitet wird.")};
    const std::string name = std::string("ist der Schreibtisch ") + trimmed(entry ? entry->name : "");
    const std::string ws = workstation && *workstation ? workstation : "";
    const int update = pxBuff(-1);
    const int w = 279, h = 199;
    int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Der Schreibtisch ist gesperrt", 5, 1);
    Set_RPC_Color(-1, Nearest_Color_Index(229, 175, 113), MENUE_CI, MENUE_SHAD_CI, MENUE_LIN_CI, MENUE_SUN_CI,
                  Nearest_Color_Index(239, 239, 0));
    Draw_RPC_File("#TIP.RPC", x1 + 10, y1 + 34);
    int y = y1 + 46;
    // The seven text lines run from y1 + 46 in steps of 13, the last at y1 + 124. The check box
    // follows at y1 + 128, so a further line needs the layout below moved.
    text(x1 + 64, y, before[0]), y += 13;
    text(x1 + 64, y, name.c_str()), y += 13;
    for (const char* l : after) text(x1 + 64, y, l), y += 13;
    // The check box gets the address of this variable; when the box reports code 4, the variable
    // is read as its new state.
    int lift = 0;
    const int box = Add_Logical_Button_to_PS(x1 + 64, y1 + 128, 1, 4, &lift, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                             &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, x1 + 86, y1 + 140, "Sperrung aufheben", FONT_SMALL, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    // Starts inactive (-1) and is switched on only while the box is ticked, so lifting the lock
    // takes two deliberate steps.
    const int ok = Add_Single_Button_to_PS(x2 - 58, y2 - 38, -1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    const int cancel = Add_Single_Button_to_PS(x1 + 14, y2 - 38, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS((x1 + x2) / 2 - 12, y2 - 38, 1, 0, nullptr, "_DESKTOP_IS_LOCKED");
    // Closing the window shares code 3 with the cancel button and leaves the result at 0.
    Set_Windows_Break_Button(3);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    int result = 0;
    for (;;) {
        int code = Edit_Desk_Sheet(3);
        if (code == 2) {
            result = 1;
            break;
        }
        if (code == 3) break;
        if (code != 4) continue;
        Change_Activity_PS(ok, lift ? 1 : -1);
        pxFlsh();
        // The warning names the workstation to look at, so it is left out when the lock file gave
        // no name.
        if (lift && !ws.empty())
            tell({"Die Mehrfachbelegung eines", "Schreibtisches kann zu", CP850("Datenverlusten führen."),
                  "Bitte kontrollieren Sie die", "Aktionen an der Arbeitsstation", ws.c_str()});
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    return result;
}

// Returns 1 when desk n may be occupied, 0 when it does not exist or the user leaves the lock in
// place. Lifting only deletes the other lock; this desktop's own is written by Write_Desk_Lock.
int Check_Desk_Lock(int n) {
    if (!Network_Mode()) return 1;
    const DESK_ENTRY* e = Desk_List_Entry(n);
    if (!e) return 0;
    // The desk in use carries this desktop's own LOCKFILE, which must not be reported as a foreign
    // lock.
    if (DESK.home[0] && same_desk_path(e->path, DESK.home)) return 1;
    const std::string lock = plat_native(in_folder(e->path, "LOCKFILE"));
    if (access(lock.c_str(), F_OK) != 0) return 1;
    const std::string holder = first_line(lock);
    if (!Desk_Locked_Sheet(e, holder.empty() ? nullptr : holder.c_str())) return 0;
    unlink(lock.c_str());
    return 1;
}

// Returns 1 also when there is nothing to lock: no network mode, or no desk in use. The file holds
// the value of TROVNET and a newline, which first_line reads back without the newline; if TROVNET
// is unset, the holder reads as empty.
int Write_Desk_Lock() {
    if (!Network_Mode() || !DESK.home[0]) return 1;
    const char* node = QVEGetEnv("TROVNET");
    std::string content = std::string(node ? node : "") + "\n";
    const std::string lock = in_folder(DESK.home, "LOCKFILE");
    const std::string native = plat_native(lock);
    int fd;
    // Unlike LOCATION.BAT this file is not created exclusively: an existing LOCKFILE is emptied
    // and overwritten, so the decision about a foreign lock has to be made before, in
    // Check_Desk_Lock.
    do
        fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    bool ok = fd >= 0;
    if (ok) {
        ok = write(fd, content.data(), content.size()) == ssize_t(content.size());
        // Some file systems, network ones above all, report a failed write only at the close, so
        // its result counts too.
        if (close(fd) != 0) ok = false;
    }
    if (ok) return 1;
    tell({"Der Schreibtisch kann nicht gesperrt werden:", "die Sperrdatei", lock.c_str(),
          "kann nicht geschrieben werden.", " ", CP850("Andere Arbeitsplätze sehen den"),
          "Schreibtisch als frei!"});
    return 0;
}

int Remove_Desk_Lock() {
    if (!DESK.home[0]) return -1;
    const std::string lock = plat_native(in_folder(DESK.home, "LOCKFILE"));
    // A lock another workstation wrote after lifting ours is its own.
    if (Network_Mode()) {
        const char* node = QVEGetEnv("TROVNET");
        const std::string holder = first_line(lock);
        // The file stays only when both names are known and differ: holder "WS2" with TROVNET
        // "WS1" returns -1. With an empty lock file or no TROVNET the deletion goes ahead.
        if (!holder.empty() && node && holder != node) return -1;
    }
    return unlink(lock.c_str()) == 0 ? 0 : -1;
}

// Passes `value` through when no desk is in use, otherwise replaces it with the result of the
// removal. Desktop_End_Steps hands in the result of releasing the management lock, which is
// therefore given up before the desk's own lock.
int Release_Desk_Lock(int value) {
    if (!DESK.home[0]) return value;
    return Remove_Desk_Lock();
}
