// The component's actions besides the archive: the error file and the
// history in the text editor (through the editor job), and the neighbouring
// programs for notes, remarks, printing and plans. All of them stand in the
// work area, the current folder.
#include "werkgriff.h"

#include "errfile.h"
#include "satzutil/tooluse.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvehelp.h"
#include "qveproc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the child's path from WG.exec and passes args on as separate arguments, so a value with
// blanks stays one argument in the vector. Without a program folder nothing is started and
// QVE_SPAWN_FAILED comes back; callers here ignore the result.
int spawn(uint32_t mode, const std::string& program, const std::vector<std::string>& args) {
    if (WG.exec.empty()) return QVE_SPAWN_FAILED;
    std::vector<std::string> all{WG.exec + "\\" + program};
    all.insert(all.end(), args.begin(), args.end());
    // The vector holds bare pointers into the strings of all, so all must not grow or change from
    // here until the spawn call has returned.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Flushes every open output stream, so text still buffered here comes out before anything the
    // child writes.
    std::fflush(nullptr);
    return QVESpawnv(mode, nullptr, argv.data());
}

// Clears only states 2 and 4; any other state of the component is left as it is.
void reset_error_state() {
    if (WG.component && (WG.component->state == 2 || WG.component->state == 4)) WG.component->state = 0;
}

} // namespace

// Takes 1 for the error file; any other value means the history. Only the error file is checked
// beforehand, and the editor finds out what to show from the job file, not from its arguments.
void Start_Editor_Job(int which) {
    if (which == 1) {
        FILE* f = std::fopen(plat_native("AAAA.ERF").c_str(), "rb");
        if (!f) {
            Werkgriff_Message(nullptr, {"Bzgl. des zuletzt gestarteten", "Rechenlaufes liegen keine",
                                        "Fehlermeldungen oder Warnungen vor."});
            reset_error_state();
            return;
        }
        // An error file without a single line counts as no errors: it is deleted and the state
        // cleared, with no message and no editor.
        char first[200];
        if (!std::fgets(first, sizeof first, f)) {
            std::fclose(f);
            plat_fs_delete_file(plat_native("AAAA.ERF").c_str());
            reset_error_state();
            return;
        }
        std::fclose(f);
        // Only a file whose first line does not begin with "#RD" goes through the expansion.
        if (std::strncmp(first, "#RD", 3) != 0) {
            // The desk's expansion with the program folder's ERRORS.TXT.
            Active_Desk_Object = WG.component;
            Expand_Error_File();
        }
    }
    FILE* job = std::fopen(plat_native(WG.temp + "\\#EDIT.JOB").c_str(), "wb");
    if (!job) return;
    std::fprintf(job, "%s\n22 76 15 140\n%sREADONLY\n", which == 1 ? "AAAA.ERF" : "AAAA.HIS",
                 which == 1 ? "SKIPLINES 1\n" : "");
    if (std::fclose(job) != 0) return;
    std::string title = which == 1 ? std::string("Fehlermeldungen + Warnungen")
                                   : std::string("Geschichte des Bauteils '") +
                                         (WG.component ? WG.component->display_name : "") + "'";
    // The title is handed over without blanks: "Fehlermeldungen + Warnungen" becomes
    // "Fehlermeldungen~+~Warnungen".
    for (char& c : title)
        if (c == ' ') c = '~';
    spawn(QVE_SPAWN_WAIT, "Zeilwerk", {title});
}

void Show_Error_File() { Start_Editor_Job(1); }
void Show_History_File() { Start_Editor_Job(2); }

void Start_Notes() {
    if (!WG.component) return;
    spawn(QVE_SPAWN_FORGET, "NOTES.EXE", {"AAAA.TXB", WG.component->display_name});
}

void Edit_Remarks() { spawn(QVE_SPAWN_WAIT, "Randnotiz", {"AAAA"}); }

void Run_Fernsatz() { spawn(QVE_SPAWN_WAIT, "Fernsatz", {"AAAA"}); }

void Show_Global_Help() {
    if (!WG.program) return;
    Hilfsblick((std::string(WG.program->folder) + ":GLOBALHELPKEY").c_str());
}

void Run_Plan_Editing(const char* base) {
    if (WG.exec.empty()) return;
    Edit_Plan(base, nullptr);
}
