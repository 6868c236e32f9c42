// The viewer run: the lists of the table set once more into page rows that
// go to the viewer's data file, with the control file beside it, and the
// viewer or checker started on the pair.
#include "druckhof/viewrun.h"
#include "druckhof/busybox.h"
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/job.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/interp.h"
#include "kvl/prtprops.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"

#include "qveproc.h"
#include "qvesheet.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

int KVL_CHECKER_RUN = 0;

namespace {

std::string base_name;

FILE* console() { return KVL_APP_CONSOLE ? KVL_APP_CONSOLE : stderr; }

// A message of two lines: a box when somebody watches, else the console.
void tell(const char* line1, const char* line2) {
    if (KVL_UNATTENDED_RUN) {
        plat_message(console(), "Druckhof: %s %s\n", line1, line2);
        return;
    }
    Init_Message();
    Fill_Message(line1);
    Fill_Message(line2);
    Show_Message();
}

// The first number whose control file does not exist yet; the control file
// is made at once (exclusively), so that no other run takes the number.
bool claim_file_number(std::string* base) {
    const std::string temp = KVL_TEMP_PATH[0] ? KVL_TEMP_PATH : ".";
    for (int n = 0; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "\\#KVL%4.4d", n);
        const std::string ctr = plat_native(temp + name + ".CTR");
        const int fd = open(ctr.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            *base = temp + name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void remove_files(const std::string& base) {
    std::remove(plat_native(base + ".CTR").c_str());
    std::remove(plat_native(base + ".DAT").c_str());
}

// What the viewer program's exit code says: its pages are made (the PDF
// beside the pair) but no program on this desktop opens them.
const int VIEWER_NOT_OPENED = 3;

void tell_lines(std::initializer_list<const char*> lines) {
    std::vector<const char*> v(lines);
    Druckhof_Message(v.data(), int(v.size()));
}

// Starts the viewer or checker on the files and waits for it: its exit
// code, QVE_SPAWN_FAILED when it does not start.
int start_program(int checker, const std::string& base) {
    const char* exec = KVL_EXEC_PATH[0] ? KVL_EXEC_PATH : "";
    std::string program = plat_native(std::string(exec) + (checker ? "\\Blattprobe.EXE" : "\\Blattschau.EXE"));
    std::string file = plat_native(base);
    char* argv[] = {program.data(), file.data(), nullptr};
    return QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv);
}

// Whatever kept the pages from the user's eyes is said on the screen, with
// the file that holds them (once the busy box is gone).
void tell_outcome(int checker, const std::string& base, int code) {
    const char* name = checker ? "Blattprobe" : "Blattschau";
    if (code == QVE_SPAWN_FAILED) {
        const std::string line = std::string(name) + CP850(" lässt sich nicht starten.");
        tell_lines({line.c_str(), CP850("Die Drucklisten können nicht angezeigt werden.")});
        return;
    }
    const std::string pdf = plat_native(base) + ".pdf";
    if (code == VIEWER_NOT_OPENED && plat_fs_exists(pdf.c_str())) {
        // The PDF lies in TEMP, which the desktop empties at its next start.
        const std::string where = plat_utf8_to_cp850(pdf);
        tell_lines({CP850("Die Seiten wurden in die Datei"), where.c_str(),
                    CP850("geschrieben, lassen sich aber mit keinem Programm öffnen."),
                    CP850("Der Ordner wird beim nächsten Start des Desktops geleert:"),
                    CP850("kopieren Sie die Datei, wenn Sie sie behalten wollen.")});
    } else if (code > 0) {
        char line[120];
        std::snprintf(line, sizeof line, CP850("%s hat die Drucklisten nicht anzeigen können (Code %d)."), name, code);
        tell_lines({line});
    }
}

} // namespace

const char* Viewer_Run_Base_Name() { return base_name.c_str(); }

int Make_Viewer_Files(int mode) {
    const int checker = KVL_CHECKER_RUN;
    KVL_CHECKER_RUN = mode == 1;
    base_name.clear();
    std::string base;
    if (!claim_file_number(&base) ||
        !Open_Viewer_Ctrl_File(plat_native(base + ".CTR").c_str(), plat_native(base + ".DAT").c_str())) {
        if (!base.empty()) remove_files(base);
        tell("Die f\x81r den Viewer erforderlichen", "Dateien k\x94nnen nicht erzeugt werden!");
        KVL_CHECKER_RUN = checker;
        return 0;
    }
    base_name = plat_native(base);
    if (!Init_Device_Output(1)) {
        // Nobody reads the files of a run that never starts: they go.
        Close_Viewer_Ctrl_File();
        remove_files(base);
        base_name.clear();
        KVL_VIEWER_FILE_MODE = 0;
        KVL_CHECKER_RUN = checker;
        End_Device_Output();
        return 0;
    }
    int width = 0, height = 0;
    Setup_Page_Geometry(&width, &height, Viewer_Control_File());
    Viewer_Set_Last_Indexed_Page(KVL_PAGE_NUMBER - 1);
    Show_Busy_Box("erzeuge Viewer-Informationen", 1, 1);
    Attach_Busy_Box_To_Interpreter();
    Prepare_Run_Page(width, height);

    // The lists in the device's print language, as on paper; the end of
    // the run ends the translation.
    Begin_KVL_Run();
    Start_Translation(nullptr);
    // A list that does not open ends the run; the pages before it are
    // shown, and the user is told which list is missing from them.
    std::string unopened;
    for (const char* list = First_Print_List(); list; list = Next_Print_List()) {
        if (!Run_KVL_List(list)) {
            unopened = list;
            break;
        }
    }
    End_KVL_Run();
    KVL_VIEWER_FILE_MODE = 0;
    Viewer_Ctrl_Printf(" 4: End of Dokument\n");
    Check_Busy_Box(nullptr);
    Close_Viewer_Ctrl_File();
    Free_Page_Furniture();
    KVL_RUN_DEVICE = nullptr;
    Free_Bit_Fonts();

    Check_Busy_Box(mode == 1 ? "Der Checker wird gestartet" : "Der Viewer wird gestartet");
    const int code = start_program(mode == 1, base);
    KVL_CHECKER_RUN = checker;
    Close_Busy_Box();
    remove_files(base);
    if (!unopened.empty())
        tell_lines({"Die Druckliste", unopened.c_str(),
                    CP850("lässt sich nicht öffnen und fehlt in der Anzeige.")});
    tell_outcome(mode == 1, base, code);
    const int ended = End_Device_Output();
    return code != QVE_SPAWN_FAILED ? ended : 0;
}

void View_Lists() { Make_Viewer_Files(0); }
void Check_Lists() { Make_Viewer_Files(1); }
