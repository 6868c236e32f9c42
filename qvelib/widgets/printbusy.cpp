// The busy check before a program writes TEMP\#PRINT.JOB itself: a job
// still there with the print manager's window open means the print manager
// is working on it, and the user chooses in a sheet what happens to the new
// print.
#include "qvekvlprint.h"

#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/events.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char* const kPrintManagerTitle = "QVE - Veriduvavara";
int g_close_wait_ms = 10000;

// The sheet's picture: a printer with its paper, three 32 x 32 layers in
// the colours 102 (yellow paper), 103 (grey body) and 104 (olive shadow).
struct Layers {
    unsigned char bits[3][32 * 4] = {};
    Layers() {
        auto set = [this](int layer, int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) bits[layer][y * 4 + x / 8] |= (unsigned char)(0x80 >> (x % 8));
        };
        set(0, 9, 2, 22, 12);  // paper going in
        set(0, 9, 25, 22, 30); // paper coming out
        set(1, 3, 12, 28, 24); // body
        set(2, 5, 24, 28, 25); // shadow below the body
        set(2, 28, 13, 29, 25);
        set(2, 6, 16, 25, 17); // the slot
    }
};

void draw_picture(int x, int y) {
    static const Layers pic;
    pxSCR(102, 255, 255, 0);
    pxSCR(103, 128, 128, 128);
    pxSCR(104, 128, 128, 0);
    for (int l = 0; l < 3; ++l) {
        pxFgc(PX_COLOR(GetQVEColor(102 + l)));
        pxMask(x, y, x + 31, y + 31, pic.bits[l], 4);
    }
}

void text(int x, int y, const char* t) { Draw_Funny_Text_to_PS(x, y, t, 0, 2); }

// The sheet; the decision (KVL_BUSY_*).
int busy_sheet() {
    int x0 = NPIXEL_X / 2 - 198, x1 = NPIXEL_X / 2 + 197;
    int y0 = NPIXEL_Y / 2 - 148, y1 = NPIXEL_Y / 2 + 148;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, CP850("Der Veriduvavara ist beschäftigt"), 6, 1);
    int state[3] = {1, 0, 0};
    // Sheet order postpone, show, cancel; codes 4, 3, 2.
    const int codes[3] = {4, 3, 2};
    const int ys[3] = {115, 168, 221};
    int box[3];
    for (int i = 0; i < 3; ++i)
        box[i] = Add_Logical_Button_to_PS(x0 + 13, y0 + ys[i], i == KVL_BUSY_CANCEL ? -1 : 1, codes[i], &state[i],
                                          nullptr, nullptr, &SYMBOLIC_YES_RASTER, &SYMBOLIC_NO_RASTER);
    Add_Single_Button_to_PS(x0 + 352, y0 + 268, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_OK_Button(1);
    Activate_Prop_Sheet();
    Draw_Funny_Line_to_PS(1, x0 + 1, y0 + 81, x0 + 394, y0 + 81);
    draw_picture(x0 + 10, y0 + 40);
    text(x0 + 54, y0 + 53, "Der                    ist zur Zeit mit");
    // The product in the emphasised font, in the gap the line leaves.
    Draw_Funny_Text_to_PS(x0 + 86, y0 + 54, "QVE-VERIDUVAVARA", 1, 2);
    text(x0 + 54, y0 + 69, CP850("einem anderen Druckauftrag beschäftigt!"));
    text(x0 + 14, y0 + 102, CP850("Sie können  ..."));
    static const struct {
        int y;
        const char* line;
    } lines[] = {{122, CP850("den neuen Druckauftrag auf einen späteren")},
                 {138, CP850("Zeitpunkt verschieben, sodaß der aktuelle")},
                 {154, CP850("Druckauftrag zu Ende geführt werden kann,")},
                 {175, "das Fenster des Veriduvavaras aktivieren,"},
                 {191, "um den aktuellen Verlauf der Druckerzeugung"},
                 {207, "zu kontrollieren,"},
                 {228, "den aktuellen Druckauftrag abbrechen, um"},
                 {244, "sofort mit dem neuen Auftrag zu beginnen."}};
    for (const auto& l : lines) text(x0 + 39, y0 + l.y, l.line);
    pxBuff(update);
    pxFlsh();
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 1) break;
        for (int i = 0; i < 3; ++i) {
            if (code != codes[i]) continue;
            KVL_Busy_Switched(state, i);
            for (int b : box) Change_Activity_PS(b, 1);
            pxFlsh();
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    return KVL_Busy_Decision(state);
}

void tell(std::initializer_list<const char*> lines) {
    Init_Message();
    for (const char* l : lines) Fill_Message(l);
    Draw_Message();
}

// The process that owns the frame (0 when unknown).
int owner_of(QVE_HWND window) {
    for (const PLAT_FRAME_INFO& f : plat_frames_find(nullptr, kPrintManagerTitle))
        if (f.id == window) return f.pid;
    return 0;
}

// Whether the process has ended (an ended child not yet waited for counts).
// Its first thread is a zombie as soon as it has called exit; the process
// has ended only once its other threads are gone too.
bool process_gone(int pid) {
    if (pid <= 0) return true;
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z') return false;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec))
        if (task.path().filename() != std::to_string(pid)) return false;
    return true;
}

// Asks the print manager's window to close and waits, bounded, until no
// such window is left and its process has ended (it deletes its job on the
// way out): true when it is gone.
bool close_print_manager(QVE_HWND window) {
    const int pid = owner_of(window);
    CloseQVEWindow(window);
    const uint64_t until = plat_clock_ms() + uint64_t(g_close_wait_ms);
    for (;;) {
        if (!FindQVEWindow(kPrintManagerTitle, 18) && process_gone(pid)) return true;
        if (plat_clock_ms() >= until) return false;
        Pump_Messages();
        QVESleep(20);
    }
}

} // namespace

void KVL_Busy_Switched(int state[3], int which) {
    if (which < 0 || which > 2) return;
    state[which] = state[which] ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (i != which) state[i] = !state[which];
}

int KVL_Busy_Decision(const int state[3]) {
    if (state[KVL_BUSY_POSTPONE]) return KVL_BUSY_POSTPONE;
    if (state[KVL_BUSY_CANCEL]) return KVL_BUSY_CANCEL;
    if (state[KVL_BUSY_SHOW]) return KVL_BUSY_SHOW;
    return KVL_BUSY_POSTPONE;
}

int KVL_Set_Busy_Close_Wait(int ms) {
    int old = g_close_wait_ms;
    if (ms > 0) g_close_wait_ms = ms;
    return old;
}

int Check_Print_Manager_Busy() {
    const char* temp = QVEGetEnv("TEMP");
    if (!temp) return 1;
    std::string job = std::string(temp) + "\\#PRINT.JOB";
    std::string native = plat_native(job);
    if (access(native.c_str(), F_OK) != 0) return 1;
    QVE_HWND window = FindQVEWindow(kPrintManagerTitle, 18);
    if (!window) {
        // Left behind by a print manager that ended without taking it.
        plat_fs_delete_file(native.c_str());
        return 1;
    }
    if (!QVEFrameHandle()) {
        // Nobody to ask: the running print goes first.
        plat_message(stdout, "%s\n", CP850("Der Veriduvavara ist beschäftigt: der Druckauftrag wird verschoben."));
        std::fflush(stdout);
        return 0;
    }
    switch (busy_sheet()) {
    case KVL_BUSY_CANCEL:
        // The print manager deletes its job file when it ends: only once it
        // is gone may the new job take that name.
        if (!close_print_manager(window)) {
            tell({" ", CP850("Der Veriduvavara läßt sich nicht beenden."),
                  "Der neue Druckauftrag wird verschoben.", " "});
            return 0;
        }
        plat_fs_delete_file(native.c_str());
        return 1;
    case KVL_BUSY_SHOW:
        if (QVE_HWND w = FindQVEWindow(kPrintManagerTitle, 18)) ShowQVEWindow(w, 4);
        return 0;
    default:
        return 0;
    }
}
