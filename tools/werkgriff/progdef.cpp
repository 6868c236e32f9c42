// The component's program class: named by the program information that
// travels inside the archive (AAAA.info), read through the desk's program
// registry, and the running of its menu entries.
#include "werkgriff.h"

#include "extarch.h"
#include "progreg.h"

#include "plat/path.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvetext.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

void Show_Error_File();
void Run_Fernsatz();
void Show_Global_Help();

namespace {

// While the definition is read, a broken file ends the program (exit code
// 1) from inside the reader: the lock and the work area go back first.
bool g_reading = false;

void give_back_on_fatal_exit() {
    if (!g_reading) return;
    g_reading = false;
    Give_Back_External_Lock(External_Archive_Base(WG.archive));
    Remove_Work_Area();
}

} // namespace

int Read_Program_Info(PROGRAM_INFO& info) {
    info = PROGRAM_INFO{};
    FILE* f = std::fopen(plat_native("AAAA.info").c_str(), "rb");
    if (!f) return 0;
    char word[256];
    while (std::fscanf(f, "%255s", word) == 1) {
        std::string* target = !std::strcmp(word, "OWNER:")      ? &info.owner
                              : !std::strcmp(word, "PROGHOME:") ? &info.proghome
                              : !std::strcmp(word, "PROGNAME:") ? &info.progname
                                                                : nullptr;
        if (target) {
            char value[260];
            if (Read_Guillemet_Token(f, value) >= 0) *target = value;
        } else if (!std::strcmp(word, "APPNUM:")) {
            if (std::fscanf(f, "%d", &info.appnum) != 1) info.appnum = -1;
        }
    }
    std::fclose(f);
    return 1;
}

int Program_Home_Allowed(const std::string& proghome, const std::string& exec) {
    // The name travels with the archive: one plain folder name under EXEC,
    // never a path, a drive or a way out.
    if (proghome.empty() || proghome.size() > 12 || proghome == "." || proghome == "..") return 0;
    if (proghome.find_first_of("\\/:") != std::string::npos) return 0;
    struct stat st;
    const std::string folder = plat_native(exec + "\\" + proghome);
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int Read_Program_Definition() {
    WG.program = nullptr;
    PROGRAM_INFO info;
    if (!Read_Program_Info(info)) return 1;
    if (info.appnum <= 0 || !Program_Home_Allowed(info.proghome, WG.exec)) {
        std::printf("AAAA.info: unzul\x84ssige Programmangabe, keine Programmdefinition\n");
        std::fflush(stdout);
        return 2;
    }
    std::string folder = info.proghome;
    for (char& c : folder)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    static bool registered = false;
    if (!registered) {
        std::atexit(give_back_on_fatal_exit);
        registered = true;
    }
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.menu_runner = Exec_Menu_Entry;
    g_reading = true;
    Load_Program_Registry();
    g_reading = false;
    for (int i = 0; i < Program_Class_Count; ++i) {
        PROGRAM_CLASS* e = &Program_Class_Table[i];
        if (e->class_no == info.appnum && folder == e->folder) {
            WG.program = e;
            break;
        }
    }
    if (!WG.program) return 2;
    if (WG.component) WG.component->class_entry = WG.program;
    return 0;
}

void Exec_Menu_Entry() {
    const MENU_EXEC_ENTRY* e = static_cast<const MENU_EXEC_ENTRY*>(MENUE_EXEC_DATA);
    if (!e) return;
    if (e->kind == MENU_KIND_INTERNAL) {
        if (!std::strcmp(e->program, "_SHOW_GLOBAL_HELP")) Show_Global_Help();
        else if (!std::strcmp(e->program, "_SHOW_ERROR_FILE")) Show_Error_File();
        else if (!std::strcmp(e->program, "_DUMP_KVL_FILE") || !std::strcmp(e->program, "_PRINT_KVL_FILE"))
            Run_Fernsatz();
        return;
    }
    if (e->kind != MENU_KIND_WATCHED || WG.exec.empty() || !e->program[0]) return;
    // A plain program name of the EXEC folder, nothing else.
    if (std::strpbrk(e->program, "\\/:") || !std::strcmp(e->program, "..")) return;
    std::string path = WG.exec + "\\" + e->program, base = "AAAA";
    char* argv[] = {path.data(), base.data(), nullptr};
    std::fflush(nullptr);
    QVESpawnv(QVE_SPAWN_WAIT, nullptr, argv);
}

void Run_Default_Service() {
    if (!DOUBLE_CLICK || !WG.program || !WG.program->default_service) return;
    MENUE_EXEC_DATA = WG.program->default_service;
    Exec_Menu_Entry();
    DOUBLE_CLICK = 0;
}
