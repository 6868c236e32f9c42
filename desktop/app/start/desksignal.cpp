// The desktop's signals. The handlers only set words (and wake the frame's
// loop, a write into its wake pipe); everything visible happens on the main
// thread when the window library polls the mouse and finds the pending word
// set. SIGFPE and SIGABRT are synchronous here: returning from their handler
// would repeat the fault, so their handler writes the kind on standard
// output with plain writes and lets the signal's default action end the
// process.
#include "desksignal.h"
#include "base/desksheet.h"

#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/events.h"
#include "plat/text.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

SIGNAL_RECORD Signal_Record{};

namespace {

void (*g_end)() = nullptr;
void (*g_session_end)() = nullptr;
bool g_installed = false;
bool g_term_installed = false; // the session's end alone, from early in the start-up
bool g_sheet_open = false;
struct sigaction g_old_int, g_old_quit, g_old_term, g_old_fpe, g_old_abrt;
PLAT_WINDOW* volatile g_wake_window = nullptr;

struct TypeText {
    int signal, sub_code;
    const char* text;
};
// sub_code -1: any.
const TypeText TYPE_TEXTS[] = {
    {DESK_SIGNAL_ABRT, -1, "TYP: ABNORMAL TERM."},
    {DESK_SIGNAL_BREAK, -1, "TYP: CONTROL BREAK"},
    {DESK_SIGNAL_INT, -1, "TYP: CONTROL C"},
    {DESK_SIGNAL_FPE, 129, "TYP: INVALID FLOAT-OP"},
    {DESK_SIGNAL_FPE, 130, "TYP: DENORMAL FLOAT-OP"},
    {DESK_SIGNAL_FPE, 131, "TYP: ZERODIVIDE"},
    {DESK_SIGNAL_FPE, 132, "TYP: OVERFLOW FLOAT-OP"},
    {DESK_SIGNAL_FPE, 133, "TYP: UNDERFLOW FLOAT-OP"},
    {DESK_SIGNAL_FPE, 134, "TYP: INEXACT FLOAT-OP"},
    {DESK_SIGNAL_FPE, 135, "TYP: UNEMULATED FLOAT-OP"},
    {DESK_SIGNAL_FPE, 136, "TYP: SQRTNEG FLOAT-OP"},
    {DESK_SIGNAL_FPE, 138, "TYP: STACKOVERFLOW"},
    {DESK_SIGNAL_FPE, 139, "TYP: STACKUNDERFLOW"},
    {DESK_SIGNAL_FPE, 140, "TYP: EXPLICITGEN FLOAT-OP"},
};

void wake_loop() {
    if (PLAT_WINDOW* w = g_wake_window) plat_events_wake(w);
}

// Ctrl+C and Ctrl+\: noted for the loop.
void console_handler(int sig) {
    Signal_Record.signal = sig == SIGQUIT ? DESK_SIGNAL_BREAK : DESK_SIGNAL_INT;
    Signal_Record.sub_code = 0;
    Signal_Record.pending = 1;
    wake_loop();
}

void term_handler(int) {
    Signal_Record.terminate = 1;
    Signal_Record.pending = 1;
    wake_loop();
}

// The window system's end of the session takes the way of SIGTERM: the
// loop runs the saving steps where it stands next, not inside whatever
// sheet the pump serves now.
void session_end_request() { term_handler(SIGTERM); }

// A fault the process cannot go on from: its line, then the default
// action (the signal is blocked in its handler and arrives again as soon as
// the handler returns).
void fault_handler(int sig, siginfo_t* info, void*) {
    const int ours = sig == SIGFPE ? DESK_SIGNAL_FPE : DESK_SIGNAL_ABRT;
    const int sub = sig == SIGFPE && info ? Float_Fault_Sub_Code(info->si_code) : 0;
    const char* text = Signal_Type_Text(ours, sub);
    ssize_t r = write(STDOUT_FILENO, text, std::strlen(text));
    r = write(STDOUT_FILENO, "\n", 1);
    (void)r;
    Reset_Float_Unit();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The end button's picture: an open door with an arrow leading out.
RASTER_PICTURE& end_picture() {
    static unsigned char bits[6 * 32];
    static RASTER_PICTURE p{48, 32, 6, bits};
    static bool made = false;
    if (made) return p;
    made = true;
    auto set = [](int x, int y) { bits[y * 6 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8)); };
    // The door frame.
    for (int x = 4; x <= 27; ++x) set(x, 2), set(x, 29);
    for (int y = 2; y <= 29; ++y) set(4, y), set(27, y);
    // The open leaf, turned into the room.
    for (int y = 4; y <= 27; ++y) set(16, y), set(17, y);
    for (int x = 17; x <= 26; ++x) set(x, 4 - (x - 17) / 4 + 2), set(x, 27 + (x - 17) / 4);
    // The arrow leading out.
    for (int x = 22; x <= 44; ++x) set(x, 15), set(x, 16);
    for (int d = 0; d <= 6; ++d) set(44 - d, 15 - d), set(44 - d, 16 + d), set(43 - d, 15 - d), set(43 - d, 16 + d);
    return p;
}

// One sheet; 1 when the user ended the work there.
bool run_sheet() {
    const int cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(cx - 149, cy - 95, cx + 149, cy + 94, 0, 0, "SIGNAL EMPFANGEN", 2, 1);
    Draw_Funny_Area_to_PS(2, cx - 102, cy + 52, cx + 104, cy + 83, 0);
    Draw_Funny_Text_to_PS(cx - 93, cy + 71, "Signal ignorieren:", 2, DESK_LABEL_TEXT);
    // The question marks about the top corners.
    const int marks[][2] = {{-140, -80}, {-128, -70}, {-136, -58}, {-118, -84},
                            {128, -80}, {116, -70}, {134, -60}, {108, -84}};
    for (const auto& m : marks) Draw_Funny_Text_to_PS(cx + m[0], cy + m[1], "?", 1, DESK_LABEL_TEXT);
    Draw_Funny_Line_to_PS(0, cx - 145, cy - 43, cx + 145, cy - 43);
    const char* const lines[] = {"Wenn die aktuelle Sitzung", "abgebrochen werden soll,", "klicken Sie auf den neben-",
                                 "stehenden Button oder betätigen", "Sie die ESC-Taste."};
    const int ys[] = {-21, -6, 9, 24, 39};
    for (int i = 0; i < 5; ++i) Draw_Funny_Text_to_PS(cx - 134, cy + ys[i], plat_utf8_to_cp850(lines[i]).c_str(), 2, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(cx - 85, cy - 53, "TYP:", 2, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(cx - 84, cy - 52, Signal_Type_Text(Signal_Record.signal, Signal_Record.sub_code), 2, DESK_LABEL_TEXT);
    Add_Single_Button_to_PS(cx + 72, cy + 56, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    const int end = Add_Single_Button_to_PS(cx + 88, cy - 30, 1, 2, nullptr, &end_picture());
    Change_Action_State_PS(end, 0);
    Reset_Button_Frame(end);
    constexpr int KEY_PRESSED = 900;
    Set_KeyboardBreakEvent_to_PS(KEY_PRESSED);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    bool ended = false;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 1) break;
        if (code == 2) {
            ended = true;
            break;
        }
        if (code == KEY_PRESSED && hitkey() >= 0) {
            ended = getkey() == 27;
            break;
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    return ended;
}

} // namespace

const char* Signal_Type_Text(int signal, int sub_code) {
    for (const TypeText& t : TYPE_TEXTS)
        if (t.signal == signal && (t.sub_code < 0 || t.sub_code == sub_code)) return t.text;
    return "TYP:";
}

int Float_Fault_Sub_Code(int si_code) {
    switch (si_code) {
    case FPE_INTDIV:
    case FPE_FLTDIV: return 131;
    case FPE_INTOVF:
    case FPE_FLTOVF: return 132;
    case FPE_FLTUND: return 133;
    case FPE_FLTRES: return 134;
    case FPE_FLTINV:
    case FPE_FLTSUB: return 129;
    default: return 0;
    }
}

int Reset_Float_Unit() { return 0; }

void Show_Signal_Sheet() {
    // A signal while the sheet stands: shown again once it is closed.
    if (g_sheet_open) return;
    while (Signal_Record.pending) {
        Signal_Record.pending = 0;
        if (Signal_Record.terminate) {
            if (void (*f)() = g_session_end ? g_session_end : g_end) f();
            return;
        }
        while (hitkey() != -1) getkey();
        g_sheet_open = true;
        const bool ended = run_sheet();
        g_sheet_open = false;
        if (ended && g_end) g_end();
    }
}

namespace {

// SIGTERM and the window system's end of the session, what SIGTERM had
// before kept once.
void install_term(struct sigaction* keep) {
    struct sigaction term{};
    term.sa_handler = term_handler;
    sigemptyset(&term.sa_mask);
    term.sa_flags = SA_RESTART;
    struct sigaction ignored;
    sigaction(SIGTERM, &term, g_installed || g_term_installed ? &ignored : keep);
    g_term_installed = true;
    Put_Signal_Response_to_Event_Loop(const_cast<int*>(&Signal_Record.pending), Show_Signal_Sheet);
    Put_Session_End_Response(session_end_request);
}

} // namespace

void Install_Session_End_Handling(void (*session_end)()) {
    if (g_installed) return; // the whole handling stands already
    Signal_Record = SIGNAL_RECORD{};
    g_end = nullptr;
    g_session_end = session_end;
    g_wake_window = QVEFrameHandle();
    install_term(&g_old_term);
}

void Install_Signal_Handling(void (*end)(), void (*session_end)()) {
    Reset_Float_Unit();
    // A SIGTERM that came before is still to be answered.
    const int term_pending = g_term_installed && !g_installed ? Signal_Record.terminate : 0;
    Signal_Record = SIGNAL_RECORD{};
    if (term_pending) {
        // As in term_handler: whoever sees pending finds terminate set already.
        Signal_Record.terminate = 1;
        Signal_Record.pending = 1;
    }
    g_end = end;
    g_session_end = session_end;
    g_wake_window = QVEFrameHandle();
    struct sigaction console{}, term{}, fault{};
    console.sa_handler = console_handler;
    sigemptyset(&console.sa_mask);
    console.sa_flags = SA_RESTART;
    term.sa_handler = term_handler;
    sigemptyset(&term.sa_mask);
    term.sa_flags = SA_RESTART;
    fault.sa_sigaction = fault_handler;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO;
    // Kept once: a second installation must not lose what stood before.
    struct sigaction* old[] = {&g_old_int, &g_old_quit, &g_old_term, &g_old_fpe, &g_old_abrt};
    struct sigaction ignored[5];
    for (int i = 0; i < 5; ++i)
        if (g_installed || (i == 2 && g_term_installed)) old[i] = &ignored[i];
    sigaction(SIGINT, &console, old[0]);
    sigaction(SIGQUIT, &console, old[1]);
    sigaction(SIGTERM, &term, old[2]);
    sigaction(SIGFPE, &fault, old[3]);
    sigaction(SIGABRT, &fault, old[4]);
    g_installed = true;
    Put_Signal_Response_to_Event_Loop(const_cast<int*>(&Signal_Record.pending), Show_Signal_Sheet);
    Put_Session_End_Response(session_end_request);
}

void Remove_Signal_Handling() {
    Put_Signal_Response_to_Event_Loop(nullptr, nullptr);
    Put_Session_End_Response(nullptr);
    if (g_term_installed && !g_installed) sigaction(SIGTERM, &g_old_term, nullptr);
    g_term_installed = false;
    if (!g_installed) {
        g_end = g_session_end = nullptr;
        g_wake_window = nullptr;
        Signal_Record = SIGNAL_RECORD{};
        return;
    }
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGQUIT, &g_old_quit, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
    sigaction(SIGFPE, &g_old_fpe, nullptr);
    sigaction(SIGABRT, &g_old_abrt, nullptr);
    g_installed = false;
    g_end = g_session_end = nullptr;
    g_wake_window = nullptr;
    Signal_Record = SIGNAL_RECORD{};
}
