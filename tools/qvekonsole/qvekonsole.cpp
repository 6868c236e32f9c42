// qvekonsole, installed as _qvestrt: the console stage of the start chain.
// Sets the installation variables TROVTOP, TROVWIN, TROVNET and TROVMEM,
// puts the program folder in front of PATH, starts the shell with the start
// script and removes the start program's temporary copy named by its
// arguments.
#include "startchain.h"

#include "qvereg.h"

#include <plat/env.h>
#include <plat/sysinfo.h>
#include <plat/text.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The copy to remove when the program ends, whatever way it ends.
std::string g_remove;

int finish(int code) {
    if (!g_remove.empty()) unlink(g_remove.c_str());
    return code;
}

// TROVMEM: a positive number of the user key is taken; anything else gets
// the automatic figure, and a value that is not exactly 0 is replaced by
// "0" so that the user sees the setting.
std::string memory_figure() {
    char buf[2610];
    long long v = 0;
    bool read = QVEGetUserString("TROVMEM", buf, sizeof buf) == 1;
    bool number = read && Start_Leading_Number(buf, &v);
    if (number && v > 0) return std::to_string(v);
    if (!number || v != 0) Create_Settings_String(1, "TROVMEM", "0");
    uint64_t total = 0;
    plat_memory_total(&total);
    return std::to_string(Start_Auto_Memory((long long)(total / 1048576)));
}

int Start_Start_Script(const std::string& own, const std::string& win) {
    // The shell beside us, else wherever the program search finds it.
    std::string shell = "trovsh";
    if (!own.empty()) {
        std::string beside = Start_Folder_Of(own) + "/trovsh";
        if (access(beside.c_str(), X_OK) == 0) shell = Start_System(beside);
    }
    return Start_Program({shell, Start_Native(win + "/EXEC/qvestart.sh")}, true, false) == 0 ? 0
                                                                                             : 2;
}

} // namespace

int Console_Launcher_Main(int argc, char** argv) {
    // The whole command line after the program names the file to remove.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) g_remove += ' ';
        g_remove += argv[i];
    }
    // Before PATH changes: a bare name is looked up on it.
    std::string own;
    if (!Start_Own_Path(argv[0], own)) own.clear();
    std::string env_net = Start_Env_Net();
    START_INSTALL inst;
    Start_Read_Install(&inst);
    std::string mem = memory_figure();
    if (inst.net.empty() && !env_net.empty()) {
        Create_Settings_String(0, "TROVNET", env_net.c_str());
        inst.net = env_net;
    }
    if (inst.top.empty() || inst.win.empty()) {
        Start_Message(
            Start_Format(CP850("Fehler der QVE-Einstellungen in die Registrierungskonfiguration:\n"
                               "   TROVTOP=%s\n   TROVWIN=%s\nFühren Sie die Netzwerkregistrierung "
                               "durch oder installieren Sie QVE neu."),
                         inst.top.empty() ? START_UNDEFINED : inst.top.c_str(),
                         inst.win.empty() ? START_UNDEFINED : inst.win.c_str()));
        return finish(2);
    }
    Start_Set_Top(inst.top);
    bool ok = plat_env_set("TROVTOP", inst.top.c_str()) == 0 &&
              plat_env_set("TROVWIN", inst.win.c_str()) == 0 &&
              plat_env_set("TROVMEM", mem.c_str()) == 0;
    if (ok && !inst.net.empty() && inst.net != env_net)
        ok = plat_env_set("TROVNET", inst.net.c_str()) == 0;
    if (!ok) {
        Start_Message(
            "Fehler beim Setzen der Umgebungsvariablen:\nTROVTOP, TROVWIN, TROVNET, TROVMEM");
        return finish(2);
    }
    // The old PATH stays whole behind the program folder: cut off, the
    // system's own programs could no longer be found.
    std::string exec = Start_System(Start_Native(inst.win + "/EXEC"));
    std::string old_path = plat_env_str("PATH");
    std::string path = old_path.empty() ? exec : exec + ":" + old_path;
    if (plat_env_set("PATH", path.c_str()) != 0) {
        Start_Message("Fehler beim Setzen des Programmpfades");
        return finish(2);
    }
    return finish(Start_Start_Script(own, inst.win));
}

int main(int argc, char** argv) {
    plat_env_init();
    return Console_Launcher_Main(argc, argv);
}
