// Blattwerk <document> <title>: edits a user document of paragraphs and
// pictures in a full window.
#include "blattwerk.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvetoolutil.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"

namespace {
int Close_Blattwerk() { return Ask_Quit_Without_Saving(); }
} // namespace

int Blattwerk_Main(int argc, char** argv) {
    if (argc < 3) return 0;
    Set_Document_Name(argv[1]);
    Init_Tool_Runtime();
    Set_MouseWheel_Activity(1);
    for (const char* name : {"EXEC", "DRAM", "TEMP", "DATA"})
        if (plat_env_str(name).empty()) return 0;
    static const char* strings[15] = {nullptr, "0",     "QVE - Dokument", nullptr, nullptr,
                                      nullptr, nullptr, "APL-ICON",       nullptr, nullptr,
                                      nullptr, nullptr, nullptr,          "0x5",   "BlattwerkWindowSize"};
    QVESetClientStrings(strings, 15);
    if (Init_Grafik_Mode() != 0) return 0;
    Init_RFont();
    Init_Prop_Sheets();
    QVESetCloseFct(Close_Blattwerk);
    QVESetSizeFct(Sheet_Resize_Callback);
    QVESetFrameTitle(argv[2]);
    Init_Hilfsblick(plat_env_str("DATA").c_str(), "QVE_EXEC.HLP");
    Read_User_Document();
    Read_Page_Values();
    while (Document_Main_Sheet() == 2) {
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    Free_User_Document();
    return 0;
}

int main(int argc, char** argv) { return Blattwerk_Main(argc, argv); }
