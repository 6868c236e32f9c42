// qtstarter, installed under the 3D viewer's name: prepares what the viewer
// needs to find its Qt plug-ins, libraries and textures, starts the real
// viewer lying beside it (_<name>_), waits for it and hands its exit code
// back. A stop of the launcher reaches the viewer, which knows nothing of
// the library's stop pipe, as SIGTERM.
#include "viewer_launch.h"

#include "../qvestart/startchain.h"

#include "qvecurob.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qveproc.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

int Viewer_Launcher_Main(int argc, char** argv) {
    std::vector<std::string> args;
    std::vector<char*> vec;
    try {
        args.reserve(size_t(argc > 0 ? argc : 1));
        vec.reserve(size_t(argc > 0 ? argc : 1) + 1);
    } catch (const std::bad_alloc&) {
        std::printf("update_cwd: Allokierungsfehler: argc = %d, argv[0] = \"%s\"\n", argc,
                    argc > 0 && argv[0] ? argv[0] : "NULL");
        std::fflush(stdout);
        return 1;
    }
    std::string own;
    if (argc < 1 || !Start_Own_Path(argv[0], own)) own = argc > 0 && argv[0] ? argv[0] : "";
    std::string base = plat_utf8_to_cp850(Launcher_Base_Name(own));
    args.push_back(Start_System(Real_Program_Path(own)));

    std::string folder, cwd;
    bool have_cwd = false;
    if (Find_Program_Folder(QVEGetEnv("EXEC"), CurOb_Programname(), CurOb_Application_Number(),
                            base, folder)) {
        QVESetEnv("CSF_MDTVTexturesDirectory", (folder + "/Textures").c_str(), 1);
        char buf[4096];
        if (getcwd(buf, sizeof buf)) {
            cwd = Start_System(buf);
            have_cwd = true;
        }
    }
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    for (std::string& a : args)
        vec.push_back(a.data());
    vec.push_back(nullptr);

    if (!folder.empty()) {
        QVESetEnv("QT_PLUGIN_PATH", folder.c_str(), 1);
        if (SetQVEDllDirectory(folder.c_str())) {
            QVESetEnv("_QVE_CWD_", nullptr, 1);
        } else {
            std::printf("update_cwd[%s]: Fehler in SetQVEDllDirectory(%s)\n", base.c_str(),
                        folder.c_str());
            std::fflush(stdout);
            if (chdir(Start_Native(folder).c_str()) != 0) {
                std::printf("update_cwd[%s]: Fehler in SetCurrentDirectory(%s)\n", base.c_str(),
                            folder.c_str());
                std::fflush(stdout);
            }
            QVESetEnv("_QVE_CWD_", have_cwd ? cwd.c_str() : nullptr, 1);
        }
    } else {
        QVESetEnv("_QVE_CWD_", nullptr, 1);
    }
    // A stop of ours ends the waited viewer: it reads no stop pipe, so it
    // gets SIGTERM at once and is ended by force after the library's grace.
    QVESetChildStopWait(0);
    int r = QVESpawnv(QVE_SPAWN_WAIT, vec[0], vec.data());
    // The viewer ended; after a stop the library's stop thread may be
    // ending the process at this very moment. Two threads must not run the
    // exit handlers at once: end here without them.
    std::fflush(nullptr);
    std::_Exit(r & 0xFF);
}

int main(int argc, char** argv) {
    return Viewer_Launcher_Main(argc, argv);
}
