// The storage statistics and the memory setting. Drives are asked one by
// one in a thread of their own: a network mount that hangs must not hang
// the desktop, so a drive that has not answered in time counts as one that
// does not answer at all.
#include "diskstat.h"

#include "backuppath.h"
#include "base/desksheet.h"
#include "deskstate.h"

#include "plat/path.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Gathers drive space and memory figures, draws them on a statistics sheet and lets the user set
// TROVMEM. Both sheets get their figures through the table Disk_Stat_Queries, whose drive entry
// leads to Disk_Free_With_Timeout and whose memory entry leads to System_Memory_Figures.
// Collect_Disk_Stat_Lines joins the drive answers with the backup path list into lines, which
// draw_statistics puts into the view. Each sheet is defined, filled, activated, edited and
// undefined in that order, and a static place keeps its position for the next opening.
int system_disk_free(unsigned drive, DISK_SPACE_INFO* info) { return Disk_Free_With_Timeout(drive, info); }
int system_drive_error() { return Report_Crit_Error(0); }
void system_clear_drive_error() { Clear_Crit_Error(); }

// The result is a temporary: its c_str() holds until the end of the calling expression and must
// not be kept.
std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

using Place = Desk_Sheet_Place;
Place g_statistics_place, g_memory_place;

constexpr int FONT = 4101; // the fixed 6 x 12 screen font
constexpr double MB = 1048576.0;

} // namespace

DISK_STAT_QUERIES Disk_Stat_Queries = {system_disk_free, system_drive_error, system_clear_drive_error,
                                       System_Memory_Figures};
// Milliseconds, read anew by each query. Drives are asked one after another, so two hanging drives
// at 3000 hold the statistics up for about 6 seconds.
int Disk_Query_Timeout_Ms = 3000;

// Runs the query in a detached thread and waits on a condition variable. A hung query leaves its
// thread behind but holds the caller no longer than the time-out. Apart from the query's own
// result, -1 means no thread could be started or the time ran out.
int Disk_Free_With_Timeout(unsigned drive, DISK_SPACE_INFO* info, int (*query)(unsigned, DISK_SPACE_INFO*)) {
    struct Query {
        std::mutex m;
        std::condition_variable done_cv;
        bool done = false;
        int result = -1;
        DISK_SPACE_INFO info{};
    };
    // Shared ownership keeps mutex, condition variable and result alive for whichever side
    // finishes last. After a time-out the caller has returned while the thread may still write; a
    // local variable would then be a dead stack frame.
    auto q = std::make_shared<Query>();
    try {
        std::thread([q, drive, query] {
            // The query fills a local copy without the lock. Were the mutex held meanwhile,
            // wait_for could not take it back and return at the time-out.
            DISK_SPACE_INFO i{};
            const int r = query(drive, &i);
            std::lock_guard<std::mutex> lock(q->m);
            q->result = r, q->info = i, q->done = true;
            q->done_cv.notify_all();
        }).detach();
    } catch (...) {
        return -1;
    }
    std::unique_lock<std::mutex> lock(q->m);
    // The predicate covers a thread that finished before the wait began, whose notification nobody
    // heard, as well as spurious wake-ups.
    if (!q->done_cv.wait_for(lock, std::chrono::milliseconds(Disk_Query_Timeout_Ms), [&] { return q->done; }))
        return -1;
    if (q->result == 0 && info) *info = q->info;
    return q->result;
}

bool System_Memory_Figures(MEMORY_FIGURES* out) {
    if (!out) return false;
    uint64_t total = 0, available = 0, swap_free = 0, swap_total = 0;
    // The three readings are independent, and one success is enough for true. *out is written even
    // when false is returned; both sheets ignore the result and show what is there.
    const bool a = plat_memory_total(&total);
    const bool b = plat_memory_status(&available, &swap_free);
    const bool c = plat_swap_total(&swap_total);
    out->physical_total = double(total);
    out->physical_free = double(available);
    out->page_total = double(swap_total);
    out->page_free = double(swap_free);
    return a || b || c;
}

int Automatic_Memory_Figure(double physical_bytes) {
    // The limits are 1000, 500 and 200 MB of 1048576 bytes. A 512 MB machine (536870912 bytes)
    // passes the second and gets 128; an unknown size of 0 falls through to 32.
    if (physical_bytes >= 1048576000.0) return 256;
    if (physical_bytes >= 524288000.0) return 128;
    if (physical_bytes >= 209715200.0) return 64;
    return 32;
}

// `out` needs room for 26 lines: each letter adds at most one, either because it answers or
// because a backup path names it. The lines come in letter order.
void Collect_Disk_Stat_Lines(DISK_STAT_LINE* out, int* count) {
    int n = 0;
    Load_Backup_Paths();
    for (int drive = 1; drive <= 26; ++drive) {
        const char letter = char('A' + drive - 1);
        // Cleared before each letter; otherwise an error recorded for drive A would make a good
        // answer of drive C count as failed below.
        if (Disk_Stat_Queries.clear_drive_error) Disk_Stat_Queries.clear_drive_error();
        DISK_SPACE_INFO info{};
        const bool answered = Disk_Stat_Queries.disk_free && Disk_Stat_Queries.disk_free(unsigned(drive), &info) == 0 &&
                              !(Disk_Stat_Queries.drive_error && Disk_Stat_Queries.drive_error());
        DISK_STAT_LINE l{letter, answered, 0, 0, false};
        if (answered) {
            // Double, since clusters times cluster size can exceed 32 bits. With 8 sectors of 512
            // bytes the unit is 4096; 1000000 clusters with 250000 free give 75 % used and 0.95 GB
            // free.
            const double unit = double(info.sectors_per_cluster) * double(info.bytes_per_sector);
            const double total = unit * info.total_clusters, free = unit * info.free_clusters;
            // A drive that reports no clusters counts as 100 % used, which avoids dividing by
            // zero.
            l.used_percent = total > 0 ? (1.0 - free / total) * 100.0 : 100.0;
            l.free_gb = free / 1073741824.0;
            l.full = free <= 0;
            out[n++] = l;
            continue;
        }
        // Leading blanks and case do not matter: " d:\save" matches D. The break keeps a drive
        // named by several paths to one line.
        for (const BACKUP_PATH_ENTRY* e = Backup_Path_List.head; e; e = e->next) {
            const char* p = e->path;
            while (*p == ' ') ++p;
            if (std::toupper(static_cast<unsigned char>(*p)) == letter) {
                out[n++] = l;
                break;
            }
        }
    }
    *count = n;
}

namespace {

// DESK.dram stands in for an empty home. A path starting like "c:" gives its letter directly,
// others are made native and looked up; '?' means no drive was found.
char desk_drive() {
    const char* home = DESK.home[0] ? DESK.home : DESK.dram;
    if (home[0] && home[1] == ':') return char(std::toupper(static_cast<unsigned char>(home[0])));
    PLAT_DRIVE d;
    if (home[0] && plat_drive_of_native(plat_native(home), &d)) return d.letter;
    return '?';
}

void draw_statistics(int view) {
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), red = Nearest_RGB_Color(255, 0, 0);
    int y = 16;
    Add_View_Area_Text(view, 8, y, "Laufwerksinformationen:", FONT | VA_BOLD, black, 0);
    y += 20;
    DISK_STAT_LINE lines[26];
    int n = 0;
    Collect_Disk_Stat_Lines(lines, &n);
    char text[80];
    for (int i = 0; i < n; ++i, y += 16) {
        const DISK_STAT_LINE& l = lines[i];
        std::snprintf(text, sizeof text, "Laufwerk %c:", l.drive);
        Add_View_Area_Text(view, 16, y, text, FONT, black, 0);
        if (!l.answered) {
            Add_View_Area_Text(view, 180, y, "kein Zugriff", FONT, red, 1);
            continue;
        }
        const PX_COLOR c = l.full ? red : black;
        std::snprintf(text, sizeof text, "%.1f %% belegt", l.used_percent);
        Add_View_Area_Text(view, 180, y, text, FONT, c, 1);
        std::snprintf(text, sizeof text, "%.2f GB frei", l.free_gb);
        Add_View_Area_Text(view, 310, y, text, FONT, c, 1);
    }
    y += 6;
    std::snprintf(text, sizeof text, "(Desktop liegt auf Laufwerk %c:)", desk_drive());
    Add_View_Area_Text(view, 16, y, text, FONT, black, 0);
    y += 26;
    Add_View_Area_Text(view, 8, y, "Hauptspeicherinformationen:", FONT | VA_BOLD, black, 0);
    y += 20;
    MEMORY_FIGURES m{};
    if (Disk_Stat_Queries.memory) Disk_Stat_Queries.memory(&m);
    const struct {
        const char* label;
        double value;
    } rows[] = {{"physikalisch eingebaut:", m.physical_total},
                {"davon zur Zeit frei:", m.physical_free},
                {"Größe der Auslagerungsdatei:", m.page_total},
                {"davon zur Zeit frei:", m.page_free}};
    for (const auto& r : rows) {
        Add_View_Area_Text(view, 16, y, u(r.label).c_str(), FONT, black, 0);
        std::snprintf(text, sizeof text, "%.2f MB", r.value / MB);
        Add_View_Area_Text(view, 310, y, text, FONT, black, 1);
        y += 16;
    }
    if (const char* mem = QVEGetEnv("TROVMEM")) {
        y += 4;
        Add_View_Area_Text(view, 16, y, "maximale Anforderung (TROVMEM):", FONT, black, 0);
        std::snprintf(text, sizeof text, "%.20s.00 MB", mem);
        Add_View_Area_Text(view, 310, y, text, FONT, black, 1);
    }
}

} // namespace

void Show_Storage_Statistics() {
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_statistics_place.corners(360, 300, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Speicherstatistik", 8, 1);
    Set_Windows_Break_Button(2);
    const int ax1 = x1 + 6, ay1 = y1 + 32, ax2 = x2 - 6, ay2 = y2 - 42;
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    Set_View_Area_Background(view, Nearest_RGB_Color(255, 255, 255));
    draw_statistics(view);
    Layout_Scrollable_View_Area(view);
    const int cancel = Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    // dx and dy are read only after the sheet was left; then view and sheet are taken down in
    // reverse order of their creation.
    Edit_Desk_Sheet(2);
    g_statistics_place.moved(dx, dy);
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
}

void Edit_Memory_Setting() {
    enum { AUTOMATIC = 1, CONFIRM = 2, CANCEL = 3 };
    MEMORY_FIGURES m{};
    if (Disk_Stat_Queries.memory) Disk_Stat_Queries.memory(&m);
    const int automatic_value = Automatic_Memory_Figure(m.physical_total);
    int automatic = 1;
    char user[32] = "";
    // Unset, unreadable or "0" leaves the automatic choice on; "0" is what confirming that choice
    // stores at the end.
    if (QVEGetUserString("TROVMEM", user, sizeof user) == 1 && std::atof(user) > 0) automatic = 0;
    double value = 0;
    // The field starts with the figure in the environment, also under the automatic choice, where
    // the stored user value holds no figure.
    if (const char* e = QVEGetEnv("TROVMEM"))
        if (std::atof(e) > 0) value = std::atof(e);

    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_memory_place.corners(346, 419, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Speicherverwaltung", 16, 1);
    Set_Windows_Break_Button(CANCEL);
    static const char* const EXPLANATION[] = {
        "Die Umgebungsvariable TROVMEM legt fest, wieviel", "Hauptspeicher die trov-Rechenprogramme, die mit",
        "großen Gleichungssystemen arbeiten, maximal von",  "Windows anfordern. Wird weiterer Speicher benö-",
        "tigt, so werden aktuell nicht benötigte Daten von", "den trov-Rechenprogrammen nach einem optimierten",
        "Verfahren in Arbeitsdateien ausgelagert. Dieser",  "Mechanismus verhindert, dass die Auslagerungsdatei",
        "von Windows aktiv wird, was sich in der Regel als", "ungünstiger erweist. Die günstigste Lösung ist",
        "natürlich die, bei der hinreichend viel Speicher-", "platz zur Verfügung steht, so dass keine Daten",
        "ausgelagert werden müssen (Incore-Lösung)."};
    int y = y1 + 48;
    for (const char* l : EXPLANATION) {
        Draw_Funny_Text_to_PS(x1 + 16, y, u(l).c_str(), 2, 2);
        y += 14;
    }
    y += 10;
    Draw_Funny_Text_to_PS(x1 + 16, y, u("Sie können hier den Wert für TROVMEM festlegen:").c_str(), 2, 2);
    y += 24;
    char text[40];
    Draw_Funny_Text_to_PS(x1 + 16, y, "physikalisch eingebauter Speicher:", 2, 2);
    std::snprintf(text, sizeof text, "%6.0f MB", m.physical_total / MB);
    Draw_Funny_Text_to_PS(x1 + 250, y, text, 2, 2);
    y += 16;
    Draw_Funny_Text_to_PS(x1 + 16, y, u("davon aktuell verfügbar:").c_str(), 2, 2);
    std::snprintf(text, sizeof text, "%6.0f MB", m.physical_free / MB);
    Draw_Funny_Text_to_PS(x1 + 250, y, text, 2, 2);
    y += 14;
    const int box = Add_Logical_Button_to_PS(x1 + 16, y, 1, AUTOMATIC, &automatic, nullptr, nullptr,
                                             &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, x1 + 38, y + 12, "TROVMEM automatisch festlegen", 2, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    y += 34;
    Draw_Funny_Text_to_PS(x1 + 16, y + 12, "TROVMEM =", 2, 2);
    const int field = Add_Float_to_PS(x1 + 100, y, 6, "%6.0f", automatic ? -1 : 1, 0, &value);
    Add_SingleStep_to_Float(field, 16, 32, 1024);
    Draw_Funny_Text_to_PS(x1 + 200, y + 12, "MB", 2, 2);
    const int cancel = Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x2 - 40, y2 - 32, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CONFIRM || code == CANCEL || code < 0) break;
        if (code == AUTOMATIC) {
            // Switching the automatic choice on puts its figure into the field; switching it off
            // leaves that figure as the start for the user's own.
            if (automatic) value = automatic_value;
            Change_Activity_PS(field, automatic ? -1 : 1);
            pxFlsh();
        }
    }
    g_memory_place.moved(dx, dy);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != CONFIRM) return;
    // With the automatic choice and nothing in the field the programs get
    // the automatic figure, never a limit of 0.
    if (automatic && value <= 0) value = automatic_value;
    std::snprintf(text, sizeof text, "%.0f", value);
    // The user string records the choice, the environment the figure. Automatic with 128 in the
    // field stores "0" and sets the variable to "128"; a manual 300 goes to both as "300".
    QVESetUserString("TROVMEM", automatic ? "0" : text);
    QVESetEnv("TROVMEM", text, 1);
    std::printf("TROVMEM=%s (neu gesetzt)\n", text);
    std::fflush(stdout);
}
