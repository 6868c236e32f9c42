// Starts the picture view with the description in TEMP, or brings the one
// still running from an earlier picture to the front.
#include "kraftwahl_app.h"

#include "qvemouse.h"
#include "qveproc.h"

#include <plat/path.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// -1 or a slot <= 0: no picture view of ours is known to run.
int Viewer_Slot = -1;

} // namespace

void Start_Picture_Viewer() {
    if (Viewer_Slot > 0) {
        int32_t code = 0;
        if (CheckQVEProcess(Viewer_Slot, &code) == 5) {
            ShowQVEProcessWindow(Viewer_Slot, 4);
            return;
        }
        Viewer_Slot = -1;
    }
    const int cursor = currentMouseCursor();
    char previous[260];
    if (!::getcwd(previous, sizeof previous)) previous[0] = 0;
    const std::string temp = plat_native(KW_Temp);
    if (::chdir(temp.c_str()) != 0) return;
    setMouseCursor(6);
    const std::string program = std::string(KW_Exec) + "\\Bildraum.EXE";
    std::string arg = "~~~~";
    char* argv[3] = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
    const int slot = QVESpawnv(QVE_SPAWN_REGISTER, program.c_str(), argv);
    // A full table (0) or a failed start: the next picture tries again.
    Viewer_Slot = slot > 0 ? slot : -1;
    setMouseCursor(cursor);
    // The program's own folder again; a vanished one is said on the console.
    if (previous[0] && ::chdir(previous) != 0) std::perror("Kraftwahl");
}

void Show_Picture(int written) {
    if (written) Start_Picture_Viewer();
}

// The close picture only when a picture view of ours runs: starting one
// just to close it would flash a window.
int Close_Picture_Viewer() {
    if (Viewer_Slot <= 0) return 0;
    int32_t code = 0;
    if (CheckQVEProcess(Viewer_Slot, &code) != 5) {
        Viewer_Slot = -1;
        return 0;
    }
    if (Write_Close_Picture()) Start_Picture_Viewer();
    return 1;
}
