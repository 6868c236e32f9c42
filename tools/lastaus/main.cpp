// Lastaus: exports internal forces or support reactions of components as a
// print list, a text file or an XML spreadsheet, in a four-phase wizard.
#include "lastaus.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"

int Run_Export_Wizard();

namespace {
int Close_Export_Wizard() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}
} // namespace

int main() {
    Init_Tool_Runtime();
    Set_MouseWheel_Activity(1);
    for (const char* name : {"EXEC", "DRAM", "TEMP", "DATA"})
        if (plat_env_str(name).empty()) return 0;
    static const char* strings[15] = {nullptr, "1",     "QVE - Schnittgr\x94\xE1" "enexport", "380", "360",
                                      nullptr, nullptr, "APL-ICON",  nullptr, nullptr,
                                      nullptr, nullptr, nullptr,     "0x1",   "LastausWindowPos"};
    QVESetClientStrings(strings, 15);
    if (Init_Grafik_Mode() != 0) return 0;
    Init_RFont();
    Init_Prop_Sheets();
    QVESetCloseFct(Close_Export_Wizard);
    Init_Hilfsblick(plat_env_str("DATA").c_str(), "QVE_EXEC.HLP");
    Load_Additional_Text_Mode();
    Run_Export_Wizard();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
