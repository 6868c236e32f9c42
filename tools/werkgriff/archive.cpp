// The external component's life cycle: lock, work area, unpack, work, pack,
// unlock; and the opening of the unpacked component.
#include "werkgriff.h"

#include "deskhist.h"
#include "deskindex.h"
#include "extarch.h"
#include "runinfo.h"
#include "satzutil/tooluse.h"

#include "plat/archive.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvesheet.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

WERKGRIFF_STATE WG;
WERKGRIFF_UI_HOOKS Werkgriff_UI;

// Goes to the hook if one is installed, otherwise to the library's message box. title may be null,
// as the editor job passes it.
void Werkgriff_Message(const char* title, const std::vector<std::string>& lines) {
    if (Werkgriff_UI.message) {
        Werkgriff_UI.message(title, lines);
        return;
    }
    // The pointers refer to the strings in lines, which outlive the call below.
    std::vector<const char*> p;
    for (const std::string& l : lines)
        p.push_back(l.c_str());
    Show_Titled_Message(title, p.data(), int(p.size()));
}

// Returns the hook's own value, or 1 and 0 from the library's dialog, where only an answer of
// exactly 1 counts as yes.
int Werkgriff_Ask_Yes(const char* title, const std::vector<std::string>& lines) {
    if (Werkgriff_UI.ask_yes) return Werkgriff_UI.ask_yes(title, lines);
    Init_Message();
    if (title) Set_Message_Title(title);
    for (const std::string& l : lines)
        Fill_Message(l.c_str());
    return Answer_is_Yes(0) == 1 ? 1 : 0;
}

namespace {

void busy(int on) {
    if (Werkgriff_UI.busy) Werkgriff_UI.busy(on);
}

// True only for an existing regular file that grants the access asked for. stat follows symbolic
// links, so a link to a regular file passes, while a folder does not.
bool regular_file(const std::string& syspath, int access_mode) {
    const std::string n = plat_native(syspath);
    struct stat st;
    return stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(n.c_str(), access_mode) == 0;
}

// Cuts blanks, tabs and line ends at both ends but keeps those inside. Text of nothing else gives
// an empty string, which must be caught first because substr would throw on npos.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string env_text(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// The display copy: the rest name with ".XQVE".
std::string display_of(const std::string& path) {
    std::string d = path;
    if (External_Archive_Has_Extension(d, EXT_ARCHIVE_IN_USE))
        d = External_Archive_Name(External_Archive_Base(d), EXT_ARCHIVE_AT_REST);
    return d;
}

// Lives on the stack of Unpack_Archive_7za while the worker uses it; that holds because
// Run_7za_Thread joins the worker before it returns.
struct UnpackJob {
    std::string archive, folder;
};

// Runs on the worker thread and returns 1 for success, 0 for any failure. The whole list is
// checked before the first file is written, so a refused archive leaves nothing in the folder.
int unpack_job(void* user) {
    UnpackJob* job = static_cast<UnpackJob*>(user);
    // Werkgriff's archives hold the component's files flat: a folder, a
    // path, a link, a device or a FIFO among the entries refuses the whole
    // archive.
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    if (plat_archive_list(plat_native(job->archive), entries) != PLAT_ARCHIVE_OK) return 0;
    for (const PLAT_ARCHIVE_ENTRY& e : entries)
        if (e.folder || plat_archive_entry_special(e) || e.path.find_first_of("/\\") != std::string::npos ||
            plat_archive_base_name(e.path) != e.path)
            return 0;
    // The worker touches no window: the extraction itself, not the
    // library's call with its mouse cursor.
    const std::string log = WG.temp.empty() ? std::string() : plat_native(WG.temp + "\\7zprot.txt");
    return plat_archive_extract(plat_native(job->archive), {}, plat_native(job->folder),
                                log.empty() ? nullptr : log.c_str()) == PLAT_ARCHIVE_OK
               ? 1
               : 0;
}

struct PackJob {
    std::string archive, folder;
};

// Turns the packer's 0 for success into the 1 that the callers of Run_7za_Thread test for.
int pack_job(void* user) {
    PackJob* job = static_cast<PackJob*>(user);
    return Pack_With_7za(job->archive.c_str(), job->folder.c_str(), "AAAA") == 0 ? 1 : 0;
}

} // namespace

// Runs fn on a second thread while the calling thread keeps invoking the waiting hook, so window
// work stays on the caller's side. It blocks until fn is done and hands back fn's result.
int Run_7za_Thread(int (*fn)(void* user), void* user) {
    std::atomic<int> running{1};
    int result = 0;
    // The lambda captures by reference, so result, running, fn and user must stay alive until the
    // join.
    std::thread worker([&] {
        result = fn(user);
        running.store(0); // last: the caller reads the result after this
    });
    while (running.load()) {
        if (Werkgriff_UI.waiting) Werkgriff_UI.waiting();
        QVESleep(60);
    }
    // The loop ends on the flag, but the thread may still be finishing; a std::thread destroyed
    // without a join would terminate the program.
    worker.join();
    return result;
}

int Unpack_Archive_7za(const std::string& archive, const std::string& work_area) {
    UnpackJob job{archive, work_area};
    return Run_7za_Thread(unpack_job, &job);
}

// Packs whatever WG.work_area names at this moment, so the work area must still be there.
int Pack_Archive_7za(const std::string& archive) {
    PackJob job{archive, WG.work_area};
    return Run_7za_Thread(pack_job, &job);
}

// The codes are those of Lock_External_Component and Open_External_Archive. Code 99, the user's
// refusal, has no text because the opening ends silently on it.
const char* External_Archive_Error_Text(int code) {
    switch (code) {
    case 2: return CP850("keine Lese- und Schreibrechte an Objektdatei!");
    case 4: return CP850("Kein Platz mehr im XQVE-Bereich!");
    case 5: return CP850("Die Objektdatei kann nicht decodiert werden!");
    case 6: return CP850("Kann Current Directory nicht ändern!");
    case 7: return CP850("Unzulässige Dateinamenendung!");
    case 8: return CP850("Dateinamenumbenennung fehlgeschlagen!");
    case 9: return CP850("Datei existiert nicht oder kann nicht geöffnet werden!");
    default: return "???";
    }
}

// Returns 0 with path changed to the in-use name, or a code with path untouched: 2 no access, 7
// wrong extension, 8 renaming failed, 9 no such component, 99 left locked by the user's choice.
int Lock_External_Component(std::string& path) {
    const std::string base = External_Archive_Base(path);
    const std::string rest = External_Archive_Name(base, EXT_ARCHIVE_AT_REST);
    // While the archive is missing under its rest name, someone may hold it. After a lock is
    // broken the loop tests again, and it is left only once the rest name exists.
    while (!plat_fs_exists(plat_native(rest).c_str())) {
        if (!External_Archive_Has_Extension(path, EXT_ARCHIVE_AT_REST)) return 7;
        std::string desk, node;
        // Neither the archive at rest nor a readable lock file: there is nobody to name as the
        // holder, so the component counts as not existing.
        if (!Read_External_Lock_File(base, desk, node)) return 9;
        // Without a hook the choice is 2, so a foreign lock is never broken unless the user
        // interface offers it. Breaking it takes choice 1 and a second confirmation.
        int choice = Werkgriff_UI.lock_choice ? Werkgriff_UI.lock_choice(desk.c_str(), node.c_str()) : 2;
        if (choice != 1) return 99;
        if (!Werkgriff_Ask_Yes("Sperrung aufheben", {"Sind Sie sicher?"})) return 99;
        plat_fs_delete_file(plat_native(External_Archive_Name(base, EXT_ARCHIVE_LOCK)).c_str());
        // A failed take-over would find the same state again: stop there.
        if (Give_Back_External_Lock(base) != 0) return 8;
    }
    if (!regular_file(rest, R_OK | W_OK)) return 2;
    // Needed again here, because the loop body with its own test is skipped when the archive is at
    // rest. A path with the in-use extension would otherwise get through.
    if (!External_Archive_Has_Extension(path, EXT_ARCHIVE_AT_REST)) return 7;
    if (Take_External_Lock(base) != 0) return 8;
    path = External_Archive_Name(base, EXT_ARCHIVE_IN_USE);
    Write_External_Lock_File(base); // the lock is taken even without its file
    return 0;
}

// Returns 1 with the lock held, the archive unpacked and the current folder set to the work area.
// Any failure returns 0 after undoing what was done. The current folder matters, since the
// component's files are addressed as plain "AAAA" names.
int Open_External_Archive(std::string& path) {
    int code = Lock_External_Component(path);
    if (code == 99) return 0;
    if (code == 0) {
        busy(1);
        WG.work_area = Make_External_Work_Area(WG.home.empty() ? nullptr : WG.home.c_str());
        // The steps depend on each other, and the first failure sets the code and skips the rest.
        // With code 4 there is no work area yet, and Remove_Work_Area then returns at once.
        if (WG.work_area.empty()) code = 4;
        else if (!Unpack_Archive_7za(path, WG.work_area)) code = 5;
        else if (chdir(plat_native(WG.work_area).c_str()) != 0) code = 6;
        busy(0);
        if (code != 0) {
            // The lock goes back with the work area: a failed opening must
            // not show as a foreign lock the next time.
            Give_Back_External_Lock(External_Archive_Base(path));
            path = External_Archive_Name(External_Archive_Base(path), EXT_ARCHIVE_AT_REST);
            Remove_Work_Area();
        }
    }
    if (code == 0) {
        WG.display_archive = display_of(path);
        return 1;
    }
    Werkgriff_Message("Fehler", {External_Archive_Error_Text(code)});
    return 0;
}

// Does nothing when no work area is set, so a second call is harmless. Clearing the name
// afterwards is what marks it as gone.
void Remove_Work_Area() {
    if (WG.work_area.empty()) return;
    // Out of the folder that goes; where HOME cannot be entered the removal
    // goes on all the same (Linux removes a folder one stands in).
    const int left = WG.home.empty() ? -1 : chdir(plat_native(WG.home).c_str());
    (void)left;
    Remove_External_Work_Area(WG.work_area);
    WG.work_area.clear();
}

// Packs the work area and puts the result in place of the component's archive. With closing set,
// path also returns to the rest name and the work area goes; otherwise work continues under the
// lock. Every failure returns 0 before the work area is removed, so the user's files remain for
// another try.
int Save_External_Component(std::string& path, int closing) {
    const std::string desk = trimmed(env_text("NAME"));
    // The entry is made before packing, while the work area is still the current folder. The test
    // is on NAME being set, so a blank NAME still gives an entry, with an empty desk name.
    if (QVEGetEnv("NAME") && WG.component) {
        std::string text = std::string("Am Schreibtisch ") + desk + (closing ? " geschlossen" : " aktualisiert");
        Write_History_Entry("AAAA", text.c_str(), 0);
    }
    // Saving needs the in-use name, thus a lock already taken. The length test asks for at least
    // one character before a five-character extension such as ".~QVE".
    if (path.size() < 6 || !External_Archive_Has_Extension(path, EXT_ARCHIVE_IN_USE)) {
        Werkgriff_Message("Fehler", {"falsche Dateiextension"});
        return 0;
    }
    const std::string base = External_Archive_Base(path);
    busy(1);
    // Pack_With_7za makes the archive anew: a stale ".-QVE" adds nothing.
    if (!Pack_Archive_7za(External_Archive_Name(base, EXT_ARCHIVE_BUILDING))) {
        busy(0);
        // The archive is built under a name of its own, so a failed packing costs only this
        // partial file and the one in use is not replaced.
        plat_fs_delete_file(plat_native(External_Archive_Name(base, EXT_ARCHIVE_BUILDING)).c_str());
        Werkgriff_Message("Fehler", {"Archiverstellungsfehler"});
        return 0;
    }
    int rc = Commit_External_Archive(base, closing);
    busy(0);
    if (rc != 0) {
        Werkgriff_Message("Fehler", {"Reorganisationsfehler"});
        return 0;
    }
    // Only after a successful commit may the work area go, as until then it holds the only copy of
    // unsaved changes.
    if (closing) {
        path = External_Archive_Name(base, EXT_ARCHIVE_AT_REST);
        Remove_Work_Area();
    } else {
        WG.history_mark = -1;
    }
    return 1;
}

int Update_External_Archive() { return Save_External_Component(WG.archive, 0); }

// Gives the lock back without packing, so changes since the last save are dropped. The work area
// is removed even when the release fails; path then keeps its in-use name.
void Release_External_Component(std::string& path) {
    const std::string base = External_Archive_Base(path);
    if (!regular_file(External_Archive_Name(base, EXT_ARCHIVE_IN_USE), R_OK) ||
        Give_Back_External_Lock(base) != 0)
        Werkgriff_Message("Fehler", {"Die Freigabe der externen", "Bauteildatei ist fehlgeschlagen!"});
    else
        path = External_Archive_Name(base, EXT_ARCHIVE_AT_REST);
    Remove_Work_Area();
}

// Returns 0 and rewrites path to the in-use name, or shows a message and returns 1 for a name
// already taken, 2 for the extension, 3 for the file name. path stays as it was in these cases.
int Check_Archive_Name(std::string& path) {
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: in "C:\a.b\Teil" the dot is at 4 and the name starts
    // at 7, so the extension is empty and case 2 follows.
    if (dot == std::string::npos || dot < start) dot = path.size();
    const std::string name = path.substr(start, dot - start);
    const std::string ext = path.substr(dot);
    int kase = 0;
    if (name.empty() || !Check_File_Name(name.c_str(), 0)) kase = 3;
    else if (strcasecmp(ext.c_str(), ".XQVE") != 0 && strcasecmp(ext.c_str(), ".~QVE") != 0) kase = 2;
    else {
        // Either name blocks the choice, since a component in use elsewhere exists only under its
        // in-use name.
        const std::string base = path.substr(0, dot);
        if (plat_fs_exists(plat_native(External_Archive_Name(base, EXT_ARCHIVE_IN_USE)).c_str()) ||
            plat_fs_exists(plat_native(External_Archive_Name(base, EXT_ARCHIVE_AT_REST)).c_str()))
            kase = 1;
        else
            path = External_Archive_Name(base, EXT_ARCHIVE_IN_USE);
    }
    switch (kase) {
    case 1:
        Werkgriff_Message("Fehler", {"Es existiert bereits ein externes", "QVE-Bauteil mit dem angegebenen Namen!"});
        break;
    case 2: Werkgriff_Message("Fehler", {CP850("unzulässige Extension!")}); break;
    case 3:
        Werkgriff_Message("Fehler", {CP850("unter Windows dürfen Dateinamen die"), CP850("nachfolgend aufgeführten Sonderzeichen"),
                                     "nicht enthalten: \\ / : * ?  < > |"});
        break;
    }
    return kase;
}

// Offers the current component's rest name as the start value. Returns 0 when the dialog is left
// without a file, and path is then not to be used.
int Ask_Archive_File_Name(std::string& path) {
    QVE_GET_FILE_NAME_EX request;
    char chosen[300] = "";
    const std::string start = display_of(WG.archive);
    InitQVEGetFileNameEx(&request, 8204, "Dateiname des externen Bauteils", start.c_str(),
                         "externe Objekte\0*.XQVE;*.~QVE\0\0", "XQVE", chosen, sizeof chosen, 260);
    if (QVEGetFileNameEx(&request) != 0) return 0;
    path = request.file;
    return path.empty() ? 0 : 1;
}

int Move_External_Component(const std::string& old_path, const std::string& new_path) {
    return Move_External_Lock(External_Archive_Base(old_path), External_Archive_Base(new_path)) == 0 ? 1 : 0;
}

// The order counts: Check_Archive_Name turns the chosen path into the in-use name, the lock moves
// to it, and only then is the archive packed there. Leaving the dialog or failing the check
// changes nothing.
int Save_External_Component_As() {
    std::string chosen;
    if (!Ask_Archive_File_Name(chosen)) return 0;
    if (Check_Archive_Name(chosen) != 0) return 0;
    if (!Move_External_Component(WG.archive, chosen)) {
        Werkgriff_Message("Fehler", {"Reorganisationsfehler"});
        return 0;
    }
    // The lock already stands under the new name, so WG follows before the save; should the save
    // fail, later saves and the release still address the right files.
    WG.archive = chosen;
    WG.display_archive = display_of(chosen);
    return Save_External_Component(WG.archive, 0);
}
