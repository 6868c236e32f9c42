// Kraftwahl: start-up in the order the caller relies on (command line,
// environment before any window, graphics, sheets, callbacks, help), the
// export file and the bar file loaded, the old result deleted, and the
// rebuild loop of the selection sheet.
#include "kraftwahl_app.h"

#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvesheet.h"
#include "qvetoolutil.h"

#include <plat/text.h>

#include <cstdio>
#include <cstring>

char KW_Exec[260], KW_Data[260], KW_Temp[260], KW_Dram[260];
int KW_Phase = 1;

void KW_Message(const char* title, const char* const* lines, int count) {
    Show_Titled_Message(title, lines, count);
}

// The program's own start; a build with KW_NO_MAIN (the benchmark) drives
// the sheets itself and needs none of it.
#ifndef KW_NO_MAIN
namespace {

int Sheet_Close_Callback() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}

bool copy_env(const char* name, char* target) {
    const char* value = QVEGetEnv(name);
    if (!value || !*value) return false;
    std::snprintf(target, 260, "%s", value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    static const char* strings[15] = {
        nullptr, "0",     "QVE - Schnittgr\x94\xe1" "enauswahl", nullptr, nullptr,
        nullptr, nullptr, "APL-ICON", nullptr, nullptr,
        nullptr, nullptr, nullptr,    "0x5",   "KraftwahlWindowSize"};
    KW_COMMAND_LINE line;
    std::string why;
    if (!Parse_Kraftwahl_Command_Line(argc, argv, &line, &why)) {
        // More names than the table holds: said on the console, no window.
        if (!why.empty()) plat_message(stderr, "%s\n", why.c_str());
        return 0;
    }
    QVESetClientStrings(strings, 15);
    Init_Window_Library_Link();
    if (!copy_env("EXEC", KW_Exec) || !copy_env("DRAM", KW_Dram) || !copy_env("TEMP", KW_Temp) ||
        !copy_env("DATA", KW_Data)) {
        Free_Kraftwahl_Command_Line(&line);
        return 0;
    }
    Init_Kraftwahl_State(&line, KW_Temp);
    Init_Grafik_Mode();
    Init_RFont();
    Init_Prop_Sheets();
    QVESetCloseFct(Sheet_Close_Callback);
    QVESetSizeFct(Sheet_Resize_Callback);
    Init_Hilfsblick(KW_Data, "QVE_EXEC.HLP");
    if (g_kw.args.named_count > 0) Build_Identification_Menu();
    Load_Component_Export(g_kw.args.export_path);
    Read_Bar_Geometry_File(g_kw.args.export_path);
    Delete_Selection_Result();
    if (g_kw.args.object_kind == 1) Rotate_Plate_Forces();
    Install_Extreme_Table();
    do {
        Run_Selection_Sheet();
    } while (Rebuild_Flag && !KW_Leave);
    if (KW_Leave == 2) Write_Result_And_Say();
    Free_Kraftwahl_State();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
#endif
