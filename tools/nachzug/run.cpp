// The run of the patch installer without its screen: start, mode, patch
// list, the lock and the installation loop.
#include "nachzug.h"

#include "journal.h"

#include "plat/env.h"
#include "plat/net.h"
#include "plat/path.h"
#include "qveframe.h"
#include "qvereg.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

const char* const NACHZUG_DESKTOP_TITLE = "QVE - Kalmwerk - trov GmbH";

namespace {

// Returns false for an unset or empty variable and then leaves native untouched. The printed value
// is the raw one; native gets the converted path without trailing slashes, so callers can append
// "/NAME". A lone "/" is kept.
bool env_path(const char* name, std::string& native, bool print) {
    std::string value;
    if (!plat_env_get(name, value) || value.empty()) return false;
    if (print) printf("%s=%s\n", name, value.c_str());
    native = plat_native(value);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return true;
}

} // namespace

std::string Patch_List_File(const NACHZUG_RUN& run) { return run.top + "/Nachzug.lst"; }

// An existing PatchLock is rewritten, not refused. The result tells whether the whole text reached
// the file.
bool Write_Patch_Lock(const NACHZUG_RUN& run) {
    std::string lock = run.top + "/PatchLock";
    int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // The text uses a single-byte DOS code page, where \x94 is the ö. The terminating zero is left
    // out of the write.
    const char text[] = "Installationsarbeiten!\nBitte nicht st\x94ren!\n";
    bool ok = write(fd, text, sizeof text - 1) == (ssize_t)(sizeof text - 1);
    return close(fd) == 0 && ok;
}

// The names are compared without regard to case, so a lock stored as "PATCHLOCK" goes too. They
// are collected first and deleted after closedir, so the folder does not change while it is being
// read.
void Remove_Patch_Lock(const NACHZUG_RUN& run) {
    DIR* d = opendir(run.top.c_str());
    if (!d) return;
    std::vector<std::string> found;
    while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, "PatchLock") == 0) found.push_back(e->d_name);
    closedir(d);
    for (const auto& n : found) unlink((run.top + "/" + n).c_str());
}

void Delete_Patch_List(const NACHZUG_RUN& run) {
    unlink(Patch_List_File(run).c_str());
    unlink((Patch_List_File(run) + ".sig").c_str());
}

// The codes are those Nachzug_Start puts in run.refused: 2 for an address that is not allowed, 1
// for a list without a valid signature. Other values give no lines.
std::vector<std::string> Patch_List_Refusal_Lines(int refused) {
    if (refused == 2)
        return {"Die Adresse des Patch-Servers ist unsicher:", "unverschl\x81sselt (http://) geht nur zum",
                "eigenen Rechner. Bitte tragen Sie eine", "https://-Adresse ein.", "Es wird nichts installiert."};
    if (refused == 1)
        return {"Die Patch-Liste des trov-Servers ist nicht", "g\x81ltig signiert: die Signatur fehlt",
                "oder ist falsch. Die Liste wurde verworfen;", "es wird nichts installiert."};
    return {};
}

bool Play_Patch_Sound(const NACHZUG_RUN& run) { return plat_play_sound(run.org_data + "/NACHZUG.WAV"); }

// Returns false only when TROVTOP, TROVWIN or EXEC is missing. A download folder that cannot be
// prepared returns true with folder_error set, and refusals and connection errors are reported
// through run.
bool Nachzug_Start(NACHZUG_RUN& run, bool* dialogs, bool* folder_error) {
    *dialogs = false;
    *folder_error = false;
    const std::string dashes(47, '-');
    printf("%s\n", dashes.c_str());
    bool ok = env_path("TROVTOP", run.top, true);
    // The call stands before "&& ok" so that each variable is read and printed even if an earlier
    // one is missing. TROVNET is optional and only sets run.network.
    ok = env_path("TROVWIN", run.win, true) && ok;
    std::string net;
    run.network = env_path("TROVNET", net, true);
    ok = env_path("EXEC", run.exec, true) && ok;
    if (!ok) return false;
    // An installation that was cut off is rolled back before anything else.
    run.recovered = Nachzug_Recover(run.top, run.win, &run.recovered_patch);
    if (run.recovered == NACHZUG_RECOVER_ROLLED_BACK) Remove_Patch_Lock(run); // its installer is gone
    for (const std::string& l : Nachzug_Recovery_Lines(run.recovered, run.recovered_patch)) printf("%s\n", l.c_str());
    run.org_exec = run.win + "/EXEC";
    run.org_data = run.win + "/DATA";
    printf("ORG_EXEC=%s\nORG_DATA=%s\nDISKROOT=%s\n%s\n", run.org_exec.c_str(), run.org_data.c_str(),
           (run.top + "/Download/pack/").c_str(), dashes.c_str());
    printf("GrafTool initialized\n");
    // The desktop's title is compared over its own length.
    run.busy = FindQVEWindow(NACHZUG_DESKTOP_TITLE, (int)strlen(NACHZUG_DESKTOP_TITLE)) != 0;
    printf(run.busy ? "MODE: QVE is busy\n" : "MODE: QVE is down\n");
    // While the desktop is running, run.download is not set here. Run_Installation refuses to work
    // with an empty one.
    if (!run.busy) {
        ShowQVEConsole(3);
        run.download = Prepare_Download_Folder(run.top);
        if (run.download.empty()) {
            *folder_error = true;
            return true;
        }
    }
    run.server = Nachzug_Server_Settings();
    run.connection_error = false;
    run.refused = 0;
    // Results of an earlier start are dropped, since the failing branches below do not touch these
    // lists.
    run.entries.clear();
    run.patches.clear();
    const std::string list = Patch_List_File(run), sig = list + ".sig";
    unlink(sig.c_str());
    if (!Nachzug_Server_Allowed(run.server.url)) {
        run.refused = 2;
        // The result is ignored on purpose: refused is already set, and the call serves only for
        // its message.
        Load_Patch_List(run.server, list); // tells why on the console
    } else if (Load_Patch_List(run.server, list)) {
        // The list counts only with its signature, made with the patches'
        // key; only the verified text is evaluated.
        std::string bytes, body;
        // If the fetch or the opening fails, bytes stays empty and goes through the same signature
        // check as a fetched one.
        if (Http_Get_File(run.server, "/main/download/nachzug.lst.sig", sig, "Nachzug", nullptr, nullptr)) {
            FILE* f = fopen(sig.c_str(), "rb");
            if (f) {
                char b[128];
                size_t n = fread(b, 1, sizeof b, f);
                bytes.assign(b, n);
                fclose(f);
            }
        }
        if (Check_Patch_List_Signature(list, bytes, run.server.public_key, body)) {
            // The comparison uses body, the text that was verified, and not the file again, which
            // could have changed in between. If it returns false, patches stays empty.
            if (Compare_Patch_List_Text(body, run.win, run.entries)) Make_Patch_Names(run.entries, run.patches);
        } else {
            printf("\nPatch-Liste verworfen: Signatur fehlt oder ist falsch\n");
            run.refused = 1;
        }
    } else {
        run.connection_error = true;
    }
    // The list files stay only when the desktop is busy and there are patches to offer. A
    // connection error while the desktop is down leaves dialogs false, whereas a refusal sets it.
    if (!run.busy || run.patches.empty()) Delete_Patch_List(run);
    *dialogs = !run.patches.empty() || run.busy || run.refused != 0;
    return true;
}

// Returns false only when the download folder is not usable. Cancelling, or having no chosen
// patch, still returns true, and the outcome of single patches is not part of the result.
bool Run_Installation(NACHZUG_RUN& run, bool delete_downloads, NACHZUG_ASK_FCT ask_cancel, PATCH_STAGE_FCT stage,
                      HTTP_PROGRESS_FCT progress, void* user) {
    // The lock is set before the folder check, so the early return below has to remove it as well.
    Write_Patch_Lock(run);
    run.installing = true;
    // The download folder is checked again: it must still be ours.
    if (Prepare_Download_Folder(run.top) != run.download || run.download.empty() || chdir(run.download.c_str()) != 0) {
        Remove_Patch_Lock(run);
        run.installing = false;
        return false;
    }
    INSTALL_CONTEXT ctx;
    ctx.trovtop = run.top;
    ctx.trovwin = run.win;
    ctx.exec = run.exec;
    // The same key that verified the list in Nachzug_Start is handed on for the patches.
    ctx.public_key = run.server.public_key;
    for (auto& p : run.patches) {
        if (!p.relevant || !p.chosen) continue;
        // A cancel request is looked at here between patches, before the next one starts. If the
        // user declines, or there is no callback to ask, the request is cleared and the loop goes
        // on.
        if (run.cancel_request) {
            if (ask_cancel && ask_cancel(user)) break;
            run.cancel_request = false;
        }
        Install_Patch(ctx, run.server, run.download, p, stage, progress, user, delete_downloads);
    }
    // This is reached after a cancel too. The pack folder is cleared while the lock still stands.
    Clear_Pack_Folder(run.download);
    Remove_Patch_Lock(run);
    run.installing = false;
    unlink((run.download + "/prot.txt").c_str());
    return true;
}

// Unticked is stored as an explicit "-1", not as "0" or an empty value, so readers of the setting
// must compare with that.
void Write_Auto_Mode(bool ticked) { QVESetUserString("NachzugAutoMode", ticked ? "1" : "-1"); }
