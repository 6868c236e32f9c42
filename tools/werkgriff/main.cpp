// Werkgriff <archive path>: opens an external component, lets the user work
// on it and packs it back. Without an argument it ends at once.
#include "werkgriff.h"

#include "extarch.h"

#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolutil.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Sets the program up around Run_Werkgriff and takes it down again. The archive path is made
// absolute and the environment folders are copied into WG, which the later steps share. Graphics
// must open before the palette, font and sheets are set up, and the help needs the DATA folder
// read earlier. A missing variable is only reported on the output and leaves its WG field
// unchanged.
void Check_Environment() {
    struct {
        const char* name;
        std::string* target;
    } vars[] = {{"EXEC", &WG.exec}, {"DATA", &WG.data}, {"TEMP", &WG.temp},
                {"HOME", &WG.home}, {"DRAM", &WG.dram}, {"TROVOBJ", &WG.trovobj}};
    for (auto& v : vars) {
        const char* value = QVEGetEnv(v.name);
        if (value) *v.target = value;
        else std::printf("unknown %s (Environment\n", v.name);
    }
    std::fflush(stdout);
}

// Loads 23 colours and then names the entries the sheets draw with, so the indices must follow the
// table: BUTTON_CI = 10 is the entry 177, 139, 95.
void Init_Werkgriff_Palette() {
    static const int colours[23][3] = {
        {0, 0, 0},       {255, 255, 255}, {176, 176, 176}, {255, 0, 0},     {255, 255, 0},   {0, 0, 255},
        {120, 120, 105}, {208, 208, 208}, {50, 200, 50},   {80, 80, 70},    {177, 139, 95},  {148, 116, 79},
        {97, 76, 52},    {229, 175, 113}, {46, 36, 24},    {255, 255, 255}, {235, 245, 225}, {128, 128, 0},
        {128, 128, 128}, {0, 255, 255},   {192, 192, 192}, {229, 175, 113}, {120, 0, 0}};
    for (int i = 0; i < 23; ++i)
        pxSCR(i, colours[i][0], colours[i][1], colours[i][2]);
    BLACK_CI = 0;
    BUTTON_CI = 10;
    MENUE_CI = 11;
    MENUE_SHAD_CI = 12;
    MENUE_SUN_CI = 13;
    MENUE_LIN_CI = 14;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !argv[1][0]) return 0;
    static const char* strings[14] = {nullptr, "3", "QVE - Externes Bauteil", nullptr, nullptr, nullptr, nullptr,
                                      "APL-ICON", nullptr, "423", "350", nullptr, nullptr, "0x9"};
    QVESetClientStrings(strings, 14);
    WG.archive = argv[1];
    // The program stands in the work area while it runs: a relative path
    // would name a file there.
    if (WG.archive[0] != '/' && WG.archive[0] != '\\' && !(WG.archive.size() > 1 && WG.archive[1] == ':')) {
        char cwd[4096];
        // If the current folder can't be read, the path stays relative.
        if (getcwd(cwd, sizeof cwd)) WG.archive = std::string(cwd) + "/" + WG.archive;
    }
    Init_Window_Library_Link();
    Check_Environment();
    if (Init_Grafik_Mode() != 0) {
        std::printf("Werkgriff: keine Grafik\n");
        // Ends with 0 here too; only the printed line tells a caller that no graphics came up.
        return 0;
    }
    Init_Werkgriff_Palette();
    Init_RFont();
    Init_Prop_Sheets();
    QVESetCloseFct(Werkgriff_Close_Request);
    Init_Hilfsblick(WG.data.c_str(), "QVE_EXEC.HLP");
    WG.display_archive = WG.archive;
    Run_Werkgriff();
    // Taken down in reverse order, the sheets before the graphics they were set up on.
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
