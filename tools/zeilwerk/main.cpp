// Zeilwerk <title>: the text editor. It reads its job <TEMP>\#EDIT.JOB (the
// file, the window's rows and columns, SKIPLINES, READONLY), opens its
// frame at the job's size with the title (blanks written as '~'), loads the
// file and runs the main sheet until the user ends it. Every regular end
// is exit code 0; the close box ends with 0x8000 by the window library's
// rule.
#include "files.h"
#include "screen.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <cstdio>
#include <string>

namespace {

ZEILWERK* g_editor = nullptr;

// The close box: with unsaved changes as "Ende"; 0x8000 lets the window
// library end the program (it saves the frame's placement and takes the
// window down itself), 0 keeps it running after a failed save.
int close_function() {
    if (!g_editor) return 0x8000;
    return Editor_Close_Result(*g_editor);
}

} // namespace

int main(int argc, char** argv) {
    static const char* strings[15] = {nullptr, "0", "QVE-Editor", nullptr, nullptr, nullptr, nullptr, "APL-ICON",
                                      nullptr, nullptr, nullptr, nullptr, nullptr, "0x5", "ZEILEDSize"};
    QVESetClientStrings(strings, 15);

    std::string data, temp;
    if (const char* v = QVEGetEnv("DATA")) data = v;
    else plat_write_message(stdout, "Fehler: Die Umgebungsvariable DATA ist nicht definiert.\n");
    if (const char* v = QVEGetEnv("TEMP")) temp = v;
    else plat_write_message(stdout, "Fehler: Die Umgebungsvariable TEMP ist nicht definiert.\n");
    std::fflush(stdout);
    if (data.empty() || temp.empty()) return 0;

    static ZEILWERK z;
    const std::string job_file = temp + "\\#EDIT.JOB";
    if (!Read_Edit_Job(job_file.c_str(), z.job)) return 0;
    z.title = Frame_Title_From_Argument(argc > 1 ? argv[1] : nullptr);

    int sl = 0, st = 0, sw = 0, sh = 0;
    QVEGetWorkArea(&sl, &st, &sw, &sh);
    int w = 0, h = 0;
    Editor_Window_Size(z.job, sw, sh, &w, &h);
    QVESetCreateWindowPos(-100000, -100000, w, h, -1);

    Set_MouseWheel_Activity(1);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "Zeilwerk: kein Grafikmodus\n");
        return 0;
    }
    g_editor = &z;
    QVESetCloseFct(close_function);
    QVESetSizeFct(Editor_Size_Function);
    QVESetMinMaxSize(w, h, w, h);
    DispatchPXMessage();
    if (!z.title.empty()) QVESetFrameTitle(z.title.c_str());
    BLACK_CI = 0;
    WHITE_CI = 1;
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Init_Editor_Look(z);
    Init_Hilfsblick(data.c_str(), "Werkzeuge.hlp");

    if (!Load_Text_File(z)) {
        Exit_Grafik_Mode();
        return 0;
    }
    z.ed.read_only = z.job.read_only;
    if (z.ed.read_only) {
        EDLOOK.status = "READ ONLY: Die Datei kann nicht " + std::string(CP850("verändert")) + " werden!";
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%d Zeilen eingelesen", z.ed.line_count);
        EDLOOK.status = text;
    }
    for (;;) {
        Layout_Text_Area(z);
        if (Editor_Main_Sheet(z)) break;
    }
    g_editor = nullptr;
    Exit_Grafik_Mode();
    return 0;
}
