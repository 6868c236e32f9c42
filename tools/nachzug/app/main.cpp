// Nachzug: looks for patches of the installed programs on the maker's patch
// server and installs them while the desktop is down; with the desktop
// running it only tells what is available.
#include "nachzug_app.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvesheet.h"
#include "journal.h"

#include "plat/net.h"

#include <cstdio>

void Open_Nachzug_Page(const std::string& path) {
    const NACHZUG_SERVER server = NACHZUG.server.url.empty() ? Nachzug_Server_Settings() : NACHZUG.server;
    plat_open_web_page(server.url + path);
}

int main() {
    static const char* strings[14] = {nullptr, "3",     "QVE - Patchinstallation", "496", "371", nullptr, nullptr,
                                      "APL-ICON", nullptr, "496", "371", nullptr, nullptr, "0x9"};
    QVESetClientStrings(strings, 14);
    bool dialogs = false, folder_error = false;
    if (!Nachzug_Start(NACHZUG, &dialogs, &folder_error)) return 0;
    if (folder_error) {
        NACHZUG.server = Nachzug_Server_Settings();
        if (Init_Grafik_Mode() == 0) {
            Init_RFont();
            Init_Prop_Sheets();
            Nachzug_Folder_Error(NACHZUG.top + "/Download");
            Exit_Prop_Sheets();
            Exit_Grafik_Mode();
        } else {
            Nachzug_Folder_Error(NACHZUG.top + "/Download");
        }
        return 0;
    }
    // A rolled-back installation is told even when nothing else is shown.
    if (!dialogs && Nachzug_Recovery_Lines(NACHZUG.recovered, NACHZUG.recovered_patch).empty()) return 0;
    if (NACHZUG.busy) Play_Patch_Sound(NACHZUG);
    Run_Patch_Dialogs();
    return 0;
}
