// qvestart: brings the installation up. The installed program makes sure
// that only one desktop runs and that no maintenance is going on, and hands
// over to a temporary copy of itself (so that a patch may replace the
// installed one); the copy runs the patch installer when a patch check is
// due and starts the console stage _qvestrt. One program, three roles,
// told apart by the path it was started under.
#include "startchain.h"

#include "journal.h"
#include "qvereg.h"

#include <plat/env.h>
#include <plat/events.h>
#include <plat/text.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Everything is a system path (code page 850) unless named "native".
struct START {
    START_INSTALL inst;
    bool patch_mode = false; // <TROVWIN>/EXEC/PATCH exists
    std::string own;         // own path (native), empty when unknown
};

std::string show(const std::string& v) {
    return v.empty() ? START_UNDEFINED : v;
}

bool is_folder(const std::string& syspath) {
    struct stat st;
    return stat(Start_Native(syspath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The maintenance lock, "Patchlock" in any spelling.
bool find_patch_lock(const std::string& top, std::string& native) {
    return Start_Find_Nocase(Start_Native(top), "Patchlock", native);
}

bool Patch_Check_Due(const std::string& top) {
    std::string list;
    if (Start_Find_Nocase(Start_Native(top), "Nachzug.lst", list)) return true;
    char buf[10];
    long long v = 0;
    return QVEGetUserString("NachzugAutoMode", buf, sizeof buf) == 1 &&
           Start_Leading_Number(buf, &v) && v == 1;
}

// An installation of a patch that was cut off (power, kill) is rolled back
// before anything of the installation runs, and the user is told. Its
// maintenance lock is then stale: nobody installs any more.
void Recover_Interrupted_Patch(const START& s) {
    std::string patch;
    const int r = Nachzug_Recover(Start_Native(s.inst.top), Start_Native(s.inst.win), &patch);
    const std::vector<std::string> lines = Nachzug_Recovery_Lines(r, patch);
    if (r == NACHZUG_RECOVER_ROLLED_BACK) {
        std::string lock;
        if (find_patch_lock(s.inst.top, lock)) Remove_File_Forced(lock);
    }
    if (lines.empty()) return;
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    Start_Message(text);
}

// Starts the copy (or the patch folder's start program); true for success,
// also when maintenance refused the start.
bool Start_Copy(const START& s) {
    std::string lock;
    if (find_patch_lock(s.inst.top, lock)) {
        Start_Message(
            CP850("Warnung: Am QVE-System werden zur Zeit wichtige\nWartungsarbeiten durchgeführt. "
                  "Bitte schließen\nSie dieses Fenster und versuchen es in wenigen\nMinuten noch "
                  "einmal."));
        return true;
    }
    std::string program; // native
    bool made_copy = false;
    if (s.patch_mode) {
        program = Start_Folder_Of(s.own) + "/PATCH/_qvestart";
    } else {
        std::string temp = s.inst.top + "/TEMP";
        if (!is_folder(temp)) {
            Start_Message(Start_Format("Das Verzeichnis\n%s\nexistiert nicht!", temp.c_str()));
            return false;
        }
        std::string temp_native = Start_Native(temp);
        int dirfd = open(temp_native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0) {
            Start_Message(
                Start_Format("Fehler beim Kopieren von\n%s", Start_System(s.own).c_str()));
            return false;
        }
        // The first free number; a name taken meanwhile by another start
        // moves on to the next.
        for (int n = 0; n <= 9999 && program.empty(); ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "QVEX%04d", n);
            int rc = Start_Copy_Into(s.own, dirfd, name);
            if (rc == -EEXIST) continue;
            if (rc != 0) {
                close(dirfd);
                Start_Message(
                    Start_Format("Fehler beim Kopieren von\n%s", Start_System(s.own).c_str()));
                return false;
            }
            program = temp_native + "/" + name;
        }
        close(dirfd);
        if (program.empty()) {
            Start_Message(Start_Format("Es kann kein Startprogramm in\n%s\nangelegt werden.",
                                       (temp + "/QVEX").c_str()));
            return false;
        }
        made_copy = true;
    }
    std::string sys = Start_System(program);
    if (Start_Program({sys}, true, false) != 0) {
        Start_Message(Start_Format("Fehler beim Aufruf von\n%s", sys.c_str()));
        // A copy that never ran is of no use to anyone.
        if (made_copy) unlink(program.c_str());
        return false;
    }
    // The copy runs from its file; the console stage removes it.
    return true;
}

// The variables the patch run changes, put back afterwards where they
// named the private folder: it lies in a TEMP that others may share, and
// once it is gone a folder of the same name could be anybody's.
struct SAVED_ENV {
    const char* name;
    bool had;
    std::string value;
};

void Run_Patch_Installer(const START& s) {
    const std::string& top = s.inst.top;
    const std::string& win = s.inst.win;
    const std::string temp = top + "/TEMP";
    if (!is_folder(win) || !is_folder(temp)) {
        Start_Message(Start_Format("Das Verzeichnis\n%s\nexistiert nicht!",
                                   (is_folder(win) ? temp : win).c_str()));
        return;
    }
    std::string dir_native, exec_value, temp_value, program;
    int dirfd = -1;
    if (s.patch_mode) {
        temp_value = temp;
        exec_value = win + "/EXEC/PATCH";
        program = exec_value + "/Nachzug";
    } else {
        // A private folder: made at once with its final rights, so nobody
        // else can place anything in it; a number taken moves on.
        std::string temp_native = Start_Native(temp);
        int n = 0;
        for (; n <= 9999; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "/I%04d", n);
            std::string cand = temp_native + name;
            if (mkdir(cand.c_str(), 0700) == 0) {
                dir_native = cand;
                break;
            }
            if (errno != EEXIST) {
                Start_Message(Start_Format("Das Verzeichnis\n%s\nkann nicht erzeugt werden.",
                                           Start_System(cand).c_str()));
                return;
            }
        }
        if (dir_native.empty()) {
            Start_Message(
                Start_Format("Es kann kein Patch-Unterverzeichnis in\n%s\nangelegt werden.",
                             (temp + "/I").c_str()));
            return;
        }
        dirfd = open(dir_native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        temp_value = exec_value = Start_System(dir_native);
        program = exec_value + "/Nachzug";
    }
    std::vector<SAVED_ENV> saved;
    for (const char* name : {"TEMP", "EXEC", "DATA", "PATH"}) {
        SAVED_ENV e{name, false, {}};
        e.had = plat_env_get(name, e.value);
        saved.push_back(e);
    }
    auto finish = [&]() {
        if (dirfd >= 0) close(dirfd);
        if (s.patch_mode) return;
        if (Remove_Directory_Tree(dir_native) != 0)
            Start_Message(Start_Format(CP850("Das Verzeichnis\n%s\nkann nicht gelöscht werden."),
                                       Start_System(dir_native).c_str()));
        for (const SAVED_ENV& e : saved)
            plat_env_set(e.name, e.had ? e.value.c_str() : nullptr);
    };
    if (plat_env_set("TEMP", temp_value.c_str()) != 0 ||
        plat_env_set("EXEC", exec_value.c_str()) != 0 ||
        plat_env_set("DATA", exec_value.c_str()) != 0) {
        Start_Message("Fehler beim Setzen des TEMP-Verzeichnisses");
        return finish();
    }
    std::string old_path = plat_env_str("PATH");
    std::string path = old_path.empty() ? exec_value : exec_value + ":" + old_path;
    if (plat_env_set("PATH", path.c_str()) != 0) {
        Start_Message("Fehler beim Setzen des Programmpfades");
        return finish();
    }
    if (!s.patch_mode) {
        if (dirfd < 0 || mkdirat(dirfd, "SCREEN", 0700) != 0) {
            Start_Message(Start_Format("Das Verzeichnis\n%s\nkann nicht erzeugt werden.",
                                       (exec_value + "/SCREEN").c_str()));
            return finish();
        }
        int screen = openat(dirfd, "SCREEN", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct FILE_ROW {
            const char* source; // below TROVWIN
            const char* target; // below the private folder
        };
        static const FILE_ROW rows[] = {
            {"EXEC/libtrovwin.so", "libtrovwin.so"},
            {"EXEC/libtrovgrft.so", "libtrovgrft.so"},
            {"EXEC/7za", "7za"},
            {"DATA/PatchInstSym.bmp", "PatchInstSym.bmp"},
            {"DATA/PatchInstBG.bmp", "PatchInstBG.bmp"},
            {"DATA/SCREEN/Font0.bff", "SCREEN/Font0.bff"},
            {"DATA/SCREEN/Font1.bff", "SCREEN/Font1.bff"},
            {"DATA/SCREEN/Font2.bff", "SCREEN/Font2.bff"},
            {"DATA/SCREEN/Font3.bff", "SCREEN/Font3.bff"},
            {"DATA/SCREEN/Font4.bff", "SCREEN/Font4.bff"},
            {"DATA/SCREEN/Font5.bff", "SCREEN/Font5.bff"},
            {"DATA/SCREEN/Font6.bff", "SCREEN/Font6.bff"},
            {"EXEC/Nachzug", "Nachzug"},
        };
        for (const FILE_ROW& r : rows) {
            std::string source = win + "/" + r.source;
            std::string native = Start_Native(source); // any spelling
            struct stat st;
            if (stat(native.c_str(), &st) != 0) {
                if (screen >= 0) close(screen);
                Start_Message(Start_Format("Die Datei\n%s\nexistiert nicht!", source.c_str()));
                // The private folder stays, as after every failed copy.
                if (dirfd >= 0) close(dirfd);
                for (const SAVED_ENV& e : saved)
                    plat_env_set(e.name, e.had ? e.value.c_str() : nullptr);
                return;
            }
            bool in_screen = std::strncmp(r.target, "SCREEN/", 7) == 0;
            int rc = in_screen
                         ? (screen >= 0 ? Start_Copy_Into(native, screen, r.target + 7) : -EBADF)
                         : Start_Copy_Into(native, dirfd, r.target);
            if (rc != 0) {
                if (screen >= 0) close(screen);
                Start_Message(
                    Start_Format("Die Datei\n%s\nkann nicht kopiert werden!", source.c_str()));
                if (dirfd >= 0) close(dirfd);
                for (const SAVED_ENV& e : saved)
                    plat_env_set(e.name, e.had ? e.value.c_str() : nullptr);
                return;
            }
        }
        if (screen >= 0) close(screen);
    }
    // The installer loads the copied libraries, not the installed ones it
    // may replace.
    std::vector<std::string> env = plat_env_native();
    std::string lib = Start_Native(exec_value);
    std::string old_lib = plat_cp850_to_utf8(plat_env_str("LD_LIBRARY_PATH"));
    for (auto it = env.begin(); it != env.end();)
        it = it->compare(0, 16, "LD_LIBRARY_PATH=") == 0 ? env.erase(it) : it + 1;
    env.push_back("LD_LIBRARY_PATH=" + (old_lib.empty() ? lib : lib + ":" + old_lib));
    // Nothing is started from a folder that is not ours alone.
    bool ours = s.patch_mode || Start_Folder_Is_Ours(dir_native, dirfd);
    if (!ours || Start_Program({program}, true, true, &env) < 0)
        Start_Message(Start_Format("Fehler beim Aufruf von\n%s", program.c_str()));
    // An installer that ended in the middle of a patch left its journal.
    Recover_Interrupted_Patch(s);
    std::string lock;
    if (find_patch_lock(top, lock)) Remove_File_Forced(lock);
    finish();
}

int Start_Console_Stage(const START& s, bool hand_path) {
    std::vector<std::string> argv = {s.inst.win + "/EXEC/_qvestrt"};
    if (hand_path) argv.push_back(s.own);
    return Start_Program(argv, false, false) == 0 ? 0 : 2;
}

int run_as_copy(START& s, bool fallback) {
    if (Patch_Check_Due(s.inst.top)) {
        const char* failed = nullptr;
        if (plat_env_set("TROVTOP", s.inst.top.c_str()) != 0)
            failed = "TROVTOP";
        else if (plat_env_set("TROVWIN", s.inst.win.c_str()) != 0)
            failed = "TROVWIN";
        else if (Set_Env_Or_Remove("TROVNET", s.inst.net.empty() ? nullptr : s.inst.net.c_str()) !=
                 1)
            failed = "TROVNET";
        if (failed)
            Start_Message(Start_Format(
                "Fehler beim Setzen der TROV-Variablen (%s):\n   TROVTOP=%s\n   TROVWIN=%s\n"
                "   TROVNET=%s",
                failed, show(s.inst.top).c_str(), show(s.inst.win).c_str(),
                show(s.inst.net).c_str()));
        else
            Run_Patch_Installer(s);
    }
    return Start_Console_Stage(s, !fallback && !s.patch_mode && !s.own.empty());
}

} // namespace

int main(int, char** argv) {
    plat_env_init();
    START s;
    std::string env_net = Start_Env_Net();
    Start_Read_Install(&s.inst);
    if (s.inst.net.empty()) s.inst.net = env_net;
    if (s.inst.top.empty() || s.inst.win.empty()) {
        Start_Message(
            Start_Format(CP850("Fehler der QVE-Einstellungen in die Registrierungskonfiguration:\n"
                               "   TROVTOP=%s\n   TROVWIN=%s\nFühren Sie die Netzwerkregistrierung "
                               "durch oder installieren Sie QVE neu."),
                         show(s.inst.top).c_str(), show(s.inst.win).c_str()));
        return 2;
    }
    Start_Set_Top(s.inst.top);
    Recover_Interrupted_Patch(s);
    s.patch_mode = is_folder(s.inst.win + "/EXEC/PATCH");
    if (!Start_Own_Path(argv[0], s.own)) {
        s.own.clear();
        Start_Message(CP850("qvestart: Programmpfad läßt sich nicht ermitteln."));
        return run_as_copy(s, true);
    }
    if (Start_Is_Installed_Starter(s.own)) {
        // The desktop runs already: bring it to the front.
        std::vector<PLAT_FRAME_INFO> frames = plat_frames_find(nullptr, START_TITLE);
        if (!frames.empty()) {
            plat_frame_send(frames.front().id, PLAT_EV_RAISE);
            plat_frame_send(frames.front().id, PLAT_EV_RESTORE);
            return 1;
        }
        if (Start_Copy(s)) return 0;
        return run_as_copy(s, true);
    }
    return run_as_copy(s, false);
}
