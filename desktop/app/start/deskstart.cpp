// The desk start-up: the desk chosen (alone or in the selection sheet),
// the desk in use put away, the new one occupied (its scratch folders
// emptied, its environment set, its lock written, its settings read) and
// loaded. What belongs to the desk's objects, navigation and storage panel
// goes through Desk_Start_Operations.
#include "deskstart.h"

#include "deskconf.h"
#include "deskend.h"
#include "desklist.h"
#include "desklock.h"
#include "deskmsg.h"
#include "desksel.h"
#include "deskstate.h"
#include "messenger.h"
#include "startchecks.h"
#include "startscreen.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvepx.h"
#include "qvereg.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

DESK_START_OPERATIONS Desk_Start_Operations{};
int Backup_Selection_Mode = 0;

namespace {

namespace fs = std::filesystem;

std::string in_folder(const std::string& folder, const std::string& name) {
    std::string p = folder;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + name;
}

// Deletes the files of a folder, never its sub-folders (a link is a file:
// the link goes, not what it points at).
void delete_files_in(const std::string& syspath) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(plat_native(syspath), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() == fs::file_type::directory) continue;
        plat_fs_delete_file(it->path().c_str());
    }
}

// Start-up only: steps 1..7 of the desktop's start screen.
void step(int n, const char* text) {
    if (!DESK.startup_mode) return;
    Set_Start_Progress(n);
    Set_Start_Status_Text(text);
    Step_Start_Screen();
}

template <typename F, typename... A> void call(F* f, A... a) {
    if (f) f(a...);
}

void free_lists() {
    Free_Desk_List(DESK.list);
    Free_Desk_List(DESK.other);
    DESK.list = nullptr;
    DESK.other = nullptr;
    DESK.count = 0;
}

// The entry whose path is `path` (without regard to case), -1 when none.
int entry_of_path(const char* path) {
    if (!path || !*path) return -1;
    for (int n = 0; DESK_ENTRY* e = Desk_List_Entry(n); ++n)
        if (strcasecmp(e->path, path) == 0) return n;
    return -1;
}

// Stage 3: the desk of entry n occupied. False when the list ends before n.
bool occupy(int n) {
    const DESK_ENTRY* e = Desk_List_Entry(n);
    if (!e) return false;
    const std::string name = e->name, path = e->path;
    if (!DESK.startup_mode) {
        if (DESK.home[0]) {
            // The old desk is no longer occupied by this workstation.
            Clean_Desk_Temp_Folders(DESK.home);
            Remove_Desk_Lock();
        }
    } else {
        step(1, CP850("bereinige temporäre Verzeichnisse"));
    }
    Clean_Desk_Temp_Folders(path.c_str());

    // Copied first: the environment's answers live only until its next call.
    const char* net = QVEGetEnv("TROVNET");
    const std::string node = net ? net : "";
    const char* top_value = QVEGetEnv("TROVTOP");
    const std::string top = top_value ? top_value : "";
    const int number = node.empty() ? 0 : Node_Number(node.c_str());
    QVESetEnv("NAME", name.c_str(), 1);
    QVESetEnv("HOME", path.c_str(), 1);
    QVESetEnv("DRAM", in_folder(path, "RAM").c_str(), 1);
    QVESetEnv("TEMP", in_folder(path, "TMP").c_str(), 1);
    QVESetEnv("ROOT", in_folder(path, "ROOT").c_str(), 1);
    QVESetEnv("WORK", in_folder(path, "ROOT").c_str(), 1);
    QVESetEnv("NODE", node.empty() ? CP850("(netzunabhängig)") : node.c_str(), 1);
    QVESetEnv("HARD", in_folder(top, std::to_string(number) + ".HWD").c_str(), 1);
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    std::snprintf(DESK.name, sizeof DESK.name, "%s", trimmed.c_str());
    std::snprintf(DESK.node, sizeof DESK.node, "%s", node.c_str());
    // A drawer batch restarts the desktop with DRAW=ON: the first desk
    // keeps it so that main opens the drawer; a change never does.
    if (!DESK.startup_mode || !QVEGetEnv("DRAW")) QVESetEnv("DRAW", "OFF", 1);
    QVESetUserString("LastDesktop", path.c_str());
    free_lists();

    Read_Desk_Environment();
    if (DESK.root[0] && chdir(plat_native(DESK.root).c_str()) != 0)
        plat_message(stdout, "%s: %s\n", DESK.root, std::strerror(errno));

    step(2, CP850("überprüfe Schreibberechtigungen"));
    const std::string index = plat_native(in_folder(in_folder(path, "ROOT"), "#DESKTOP"));
    struct stat st;
    if (stat(index.c_str(), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        call(Desk_Start_Operations.integrity_test, path.c_str());
    call(Desk_Start_Operations.ensure_folder_symbol);

    DESK.max_oid = 0;
    if (FILE* f = std::fopen(plat_native(in_folder(path, "MAXOID.NUM")).c_str(), "r")) {
        if (std::fscanf(f, "%ld", &DESK.max_oid) != 1) DESK.max_oid = 0;
        std::fclose(f);
    }

    step(3, "verriegele Schreibtischzugang");
    Write_Desk_Lock();

    Read_Desk_Config();
    Desk_Colours_File(1);

    step(4, "initialisiere globalen Schreibtischspeicher");
    DESK.background = int(Desk_Colours[4]);
    pxBgc(Desk_Colours[4]);

    if (!DESK.startup_mode) {
        call(Desk_Start_Operations.write_organizer_list);
        call(Desk_Start_Operations.write_program_lists);
    } else {
        step(5, "lese Schreibtischnavigation");
    }
    return true;
}

// Stage 4: the desk loaded (after an occupation or a cancelled change).
void load_desk() {
    const DESK_START_OPERATIONS& o = Desk_Start_Operations;
    call(o.read_navigation);
    call(o.recover_external_work_copies);
    step(6, "lade Schreibtischdaten");
    call(o.read_desktop_index);
    const bool ready = o.main_sheet_ready && o.main_sheet_ready();
    if (ready) call(o.reset_storage_panel);
    step(7, CP850("überprüfe Schreibtischablage"));
    call(o.reload_storage_lists);
    if (ready) call(o.remind_storage_not_empty);
    if (!DESK.startup_mode) call(o.redraw_desk_area);
    else Step_Start_Screen();
    Release_Desk_Management_Lock();
    if (!DESK.startup_mode) Start_Chat_Receiver();
    DESK.sheet_open = 0;
}

} // namespace

void Clean_Desk_Temp_Folders(const char* path) {
    if (!path || !*path) return;
    const std::string tmp = in_folder(path, "TMP");
    const std::string native = plat_native(tmp);
    if (!plat_fs_is_dir(native.c_str()) && mkdir(native.c_str(), 0777) != 0 && !plat_fs_is_dir(native.c_str())) {
        plat_message(stdout, " WARNUNG: das Verzeichnis %s\n", tmp.c_str());
        plat_message(stdout, "%s\n", CP850("          existiert nicht und kann auch nicht erzeugt werden."));
    }
    delete_files_in(tmp);
    delete_files_in(in_folder(path, "SPOOL"));
}

void Select_Desk() {
    if (!QVEGetEnv("TROVTOP")) {
        const char* const lines[] = {"INSTALLATIONSFEHLER:", "Die Umgebungsvariable \"TROVTOP\"",
                                     "ist nicht identifizierbar!"};
        Desk_Message(lines, 3);
        return;
    }
    Update_Desk_List_Flags();
    if (!Take_Desk_Management_Lock()) return;
    Load_Desk_Lists();

    const bool change = !DESK.startup_mode;
    if (change) {
        call(Desk_Start_Operations.write_desktop_index, 0);
        call(Desk_Start_Operations.write_navigation);
        Stop_Chat_Receiver();
    } else if (DESK.count == 1 && DESK.list && DESK.list->accessible && Check_Desk_Lock(0)) {
        // The only desk: occupied without asking.
        DESK.selected = 0;
        occupy(0);
        load_desk();
        return;
    }

    if (change) {
        const int current = entry_of_path(DESK.home);
        DESK.selected = current < 0 ? 0 : current;
    } else {
        char last[DESK_PATH_MAX + 1] = "";
        QVEGetUserString("LastDesktop", last, sizeof last);
        const int remembered = entry_of_path(last);
        DESK.selected = remembered < 0 ? 0 : remembered;
    }
    const int action = Run_Desk_Choice_Sheet();
    DESK.sheet_open = 1; // until the desk is loaded
    if (action == DESK_ACTION_OCCUPY) {
        occupy(DESK.selected);
        load_desk();
        return;
    }
    // Cancelled. Without a desk to go back to the desktop ends. The current
    // desk is kept while its folder is there, also when the list shown last
    // (the other source) does not name it.
    const int current = change ? entry_of_path(DESK.home) : -1;
    const bool keep = change && DESK.home[0] && (current >= 0 || Desk_Path_Accessible(DESK.home)) &&
                      DESK.count > 0;
    if (!keep) {
        Release_Desk_Management_Lock();
        free_lists();
        End_Desktop();
    }
    if (current >= 0) {
        QVESetEnv("NAME", Desk_List_Entry(current)->name, 1);
    } else {
        char padded[DESK_NAME_LENGTH + 1];
        std::snprintf(padded, sizeof padded, "%-14.14s", DESK.name);
        QVESetEnv("NAME", padded, 1);
    }
    load_desk();
}
