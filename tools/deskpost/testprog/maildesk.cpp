// maildesk: a desk for the mailbox tests, standing in for the desktop as
// far as its mailbox goes. It occupies the desk of HOME and ROOT, opens the
// folder given on the command line, creates the shared block, installs the
// mailbox as the desktop's start-up does, and waits in its main sheet
// (mode "desk"), under one sheet above it ("sheet"), under a sheet with a
// message standing on it ("message"),
// with multiple choice on ("choice"), with the desk-choice sheet up
// ("register"), with a program started for the
// component ABCD ("process"), or with every four-letter name counted as
// taken ("voll"). On SIGTERM it prints the open
// folder's objects as the desk holds them and ends.
#include "deskdesc.h"
#include "deskindex.h"
#include "backup/deskmailbox.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "deskview.h"
#include "base/globalstore.h"
#include "programs/proctable.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qveproc.h"
#include "qvesheet.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t g_stop_signal = 0;
int g_stop_word = 0;

void on_term(int) {
    g_stop_signal = 1;
    g_stop_word = 1;
}

void stop() {
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        std::printf("objekt %s %d %d %d %d %ld %s\n", o->name, o->kind, o->sub, o->x, o->y, long(o->id),
                    o->display_name);
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        std::printf("symbol %s %d %d\n", o->name, o->layer_count, o->picture);
    for (const PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0) std::printf("programm %s %s\n", e.component_path, e.title1);
    std::printf("ebene %d\n", Inquire_Prop_Sheet_Stack());
    std::printf("aktiv %s\n", Active_Desk_Object ? Active_Desk_Object->name : "-");
    std::fflush(stdout);
    Release_Global_Data_Storage();
    for (PROCESS_ENTRY& e : Process_Table)
        if (e.slot >= 0) KillQVEProcess(e.slot, 1);
    std::_Exit(0);
}

void copy_env(char* field, size_t size, const char* name) {
    const char* v = std::getenv(name);
    std::snprintf(field, size, "%s", v ? v : "");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: maildesk ORDNER desk|sheet|message|choice|register|process|voll\n");
        return 2;
    }
    const std::string mode = argv[2];
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, nullptr);

    copy_env(DESK.home, sizeof DESK.home, "HOME");
    copy_env(DESK.root, sizeof DESK.root, "ROOT");
    Read_Max_Oid();
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", argv[1]);
    if (::chdir(plat_native(argv[1]).c_str()) != 0) return 3;

    static const char* const strings[15] = {nullptr, "0", "QVE - Postfachtest", "1024", "768"};
    QVESetClientStrings(strings, 5);
    if (pxGmd(8) != 0) return 4;
    pxView(0, 0, 1023, 767);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, 1023, 767);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, 1000, 700);
    DESKV.left = 10;
    DESKV.top = 60;
    DESKV.right = 900;
    DESKV.bottom = 650;
    DESKV.scroll_area = -1;
    Read_Desktop_Index();
    if (mode == "choice") DESKV.multiple_choice = 1;
    if (mode == "register") DESK.sheet_open = 1;
    if (mode == "voll")
        Mailbox_Names_In_Use = [](const char*, unsigned char* used) { std::memset(used, 1, DESK_NAME_COUNT); };

    Create_Global_Data_Storage();
    if (!Desk_Global_Storage()) return 5;
    Install_Mailbox_Operations();
    Call_Desk_Operation(OP_INSTALL_COMMUNICATION_LAYER);
    Put_Signal_Response_to_Event_Loop(&g_stop_word, stop);

    Define_Prop_Sheet(0, 0, 1000, 700, 1, 0, "Schreibtisch", 4, 0);
    Add_Single_Button_to_PS(900, 650, 1, 1, "Ende", nullptr);
    Activate_Prop_Sheet();
    if (mode == "message" || mode == "sheet") {
        Define_Prop_Sheet(100, 100, 600, 400, 1, 0, "Blatt", 4, 0);
        Add_Single_Button_to_PS(500, 350, 1, 1, "OK", nullptr);
        Activate_Prop_Sheet();
    }
    if (mode == "process") {
        Install_Process_Table();
        char* const child[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("60"), nullptr};
        const std::string component = std::string(argv[1]) + "\\ABCD";
        if (!Start_Object_Process(child, "sleep 60", component.c_str(), "Traeger", "TRAEGER", "Eingabe")) return 6;
    }
    std::printf("bereit\n");
    std::fflush(stdout);
    if (mode == "message") {
        Init_Message();
        Fill_Message("Eine Meldung steht");
        Draw_Message();
    }
    // A test that forgets its desk does not leave it running.
    const uint64_t t0 = plat_clock_ms();
    while (plat_clock_ms() - t0 < 180000) {
        Edit_Prop_Sheet();
        if (g_stop_signal) stop();
    }
    stop();
}
