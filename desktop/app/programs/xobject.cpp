// External components (see xobject.h). The archive side is the platform's:
// 7za by argument vector with the names behind "--", packing into a name
// of its own that is renamed into place only when complete, unpacking only
// flat AAAA... entries into a private work copy. Copies take regular files
// only: a link in a component's folder or in a work copy is never followed.
#include "xobject.h"

#include "compstart.h"
#include "objects/deskdelete.h"
#include "deskdesc.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desklist.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "objects/deskcreate.h"
#include "base/desksheet.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "extarch.h"
#include "proctable.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "runinfo.h"

#include "plat/archive.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/shellexec.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The one archive run of the program, shared between the calling thread and the worker. The caller
// fills in unpack, archive, folder and log and sets busy to 1; the worker writes status and then
// clears busy. Being a single record it allows one run at a time, so its fields must not be
// touched until busy is 0 again.
ARCHIVE_RUN Archive_Run;
// Replacements for the two dialogs of this code: when choose_file or confirm_convert is set, it is
// called in place of the file selector or the confirmation sheet and its result is used as it is.
XOBJECT_HOOKS Xobject_Hooks;

namespace {

// Literals here are UTF-8 while the drawing and message calls take CP850, so text with umlauts
// passes through here first.
std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string env_text(const char* name) {
    const char* v = QVEGetEnv(name);
    std::string s = v ? v : "";
    while (s.size() > 1 && (s.back() == ' ' || is_sep(s.back()))) s.pop_back();
    return s;
}

// Removes blanks at both ends, but no tabs or line ends; a text of blanks alone becomes empty. The
// sheet's fields and the stored link are padded with blanks, so paths need this before they are
// used as file names.
std::string trimmed(const std::string& text) {
    size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// A system path joined with a name ("" the current folder).
std::string join(const std::string& folder, const std::string& name) {
    // Without a folder the bare name is returned, since a separator in front would turn it into a
    // path from the root. A folder that already ends in a separator gets no second one.
    if (folder.empty()) return name;
    return is_sep(folder.back()) ? folder + name : folder + "\\" + name;
}

std::string native(const std::string& system_path) { return plat_native(system_path); }

// A message titled "Fehler" (or the given title); the lines in UTF-8.
void say(const char* title, const std::vector<std::string>& utf8_lines) {
    // Every line is converted before either way out is chosen, so the sink and the drawn message
    // receive the same CP850 text.
    std::vector<std::string> lines;
    for (const std::string& l : utf8_lines) lines.push_back(u(l.c_str()));
    // With a sink installed, or without a title, the lines go through Desk_Message and a given
    // title is dropped. Otherwise the message is built by hand, which is the way that can carry a
    // title.
    if (Desk_Message_Sink || !title) {
        Desk_Message(lines);
        return;
    }
    // The message keeps the title's pointer until it is drawn.
    const std::string shown_title = u(title);
    Init_Message();
    Set_Message_Title(shown_title.c_str());
    for (const std::string& l : lines) Fill_Message(l.c_str());
    Draw_Message();
}

// Without TEMP the result is empty, and the archive runs treat an empty log name as no log at all.
std::string log_file() {
    const std::string temp = env_text("TEMP");
    return temp.empty() ? std::string() : native(temp + "\\7zprot.txt");
}

// lstat looks at the entry itself, so a link to a regular file does not count as regular. The
// copying, importing and recovering code relies on this to stay away from link targets.
bool regular(const std::string& native_path) {
    struct stat st;
    return lstat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Counts anything that occupies the name, including folders and links whose target is gone; a stat
// would report such a link as missing and the name as free.
bool exists_at_all(const std::string& native_path) {
    struct stat st;
    return lstat(native_path.c_str(), &st) == 0;
}

// The names of the regular files of a folder (Linux path) that begin with
// `prefix`, sorted. Links and folders are passed over.
std::vector<std::string> files_beginning(const std::string& folder, const std::string& prefix) {
    // A folder that cannot be opened gives an empty list, just like one without matches. The
    // prefix is compared with regard to case, and the sorting makes the order independent of the
    // directory's own.
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* de = readdir(d)) {
            const std::string n = de->d_name;
            if (n.compare(0, prefix.size(), prefix) != 0) continue;
            if (regular((folder.empty() ? std::string(".") : folder) + "/" + n)) out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Copies a file (system paths) keeping its DOS time; a link standing at the
// target is removed first, never written through.
bool copy_plain(const std::string& from, const std::string& to) {
    // The target is examined before copying because opening an existing link for writing would
    // change the file it points to. A folder at the target fails the copy; a regular file is left
    // for the copy routine to deal with.
    const std::string t = native(to);
    struct stat st;
    if (lstat(t.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode) || ::unlink(t.c_str()) != 0) return false;
    }
    return Copy_File_With_Progress(from.c_str(), to.c_str()) == 1;
}

bool ends_with_nocase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) !=
            std::toupper(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

// The screen point of an object's busy animation: below its symbol.
void object_point(const DESKTOP_OBJECT* o, int* x, int* y) {
    *x = o->x - DESKV.scroll_x + DESKV.left - 7;
    *y = o->y - DESKV.scroll_y + DESKV.top + 65;
}

// `path` is both the suggestion and the result: the chosen name overwrites it, cut to `size`. On
// cancel or failure 0 is returned and the selector's result is not copied into it.
int choose_file(int save, const char* title, const char* filter, char* path, int size) {
    if (Xobject_Hooks.choose_file) return Xobject_Hooks.choose_file(save, title, filter, path, size);
    QVE_GET_FILE_NAME_EX r;
    const std::string t = u(title);
    InitQVEGetFileNameEx(&r, save ? 0x2000 | 0x0008 : 0x0001, t.c_str(), path, filter, nullptr, nullptr, 0, 300);
    if (QVEGetFileNameWinEx(&r) != 0) return 0;
    std::snprintf(path, size_t(size), "%s", r.file_buffer);
    return 1;
}

} // namespace

// ---- Work copies and archive runs --------------------------------------------

std::string Make_Work_Copy_Dir() {
    // Returns only a free name under the work root; the folder itself is not made here. The caller
    // creates it with mkdir, which fails if the name has been taken meanwhile. An empty result
    // means that no work area is available.
    const std::string home = env_text("HOME");
    if (home.empty()) return {};
    const std::string root = External_Work_Root(home.c_str());
    const std::string root_native = native(root);
    struct stat st;
    // The root is made on first use, readable by its owner only. If the name is already taken it
    // must be a real folder: lstat makes a link in its place fail the test, so no work copy is
    // placed through it.
    if (lstat(root_native.c_str(), &st) != 0) {
        if (::mkdir(root_native.c_str(), 0700) != 0) return {};
    } else if (!S_ISDIR(st.st_mode)) {
        return {};
    }
    if (access(root_native.c_str(), R_OK | W_OK | X_OK) != 0) return {};
    return Free_External_Work_Name(root);
}

// Takes the path of the work copy's "AAAA" base name, not of its folder: for "root\x\AAAA" the
// folder is "root\x". The required ending keeps a wrong argument from clearing some other folder.
// Returns 1 only when the folder itself is gone.
int Remove_Work_Copy(const char* path) {
    if (!path) return 0;
    std::string p = path;
    if (p.size() < 4 || p.compare(p.size() - 4, 4, "AAAA") != 0) return 0;
    const std::string dir = p.substr(0, p.size() - 4);
    std::string dir_native = native(dir.empty() ? "." : dir);
    while (dir_native.size() > 1 && dir_native.back() == '/') dir_native.pop_back();
    // Files and links beginning with AAAA, never through a link.
    std::vector<std::string> names;
    bool any = false;
    if (DIR* d = opendir(dir_native.c_str())) {
        while (dirent* de = readdir(d)) {
            const std::string n = de->d_name;
            if (n.compare(0, 4, "AAAA") != 0) continue;
            struct stat st;
            // Links pass this test and are later unlinked themselves; subfolders do not. A
            // subfolder therefore stays, and rmdir then fails and keeps the folder.
            if (lstat((dir_native + "/" + n).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            names.push_back(n);
            any = true;
        }
        closedir(d);
    }
    // A folder without AAAA files is left standing, so callers that made the folder themselves
    // follow up with an rmdir of their own.
    if (!any) return 0;
    for (const std::string& n : names) ::unlink((dir_native + "/" + n).c_str());
    ::unlink((dir_native + "/#PROLOG").c_str());
    // rmdir removes empty folders only. A file not beginning with AAAA, other than #PROLOG, thus
    // survives together with its folder, and the result is 0.
    return ::rmdir(dir_native.c_str()) == 0 ? 1 : 0;
}

// Does one run as described in Archive_Run, either on a thread of its own or called directly by
// pack_folder. It reports through status and busy only and touches neither the screen nor the
// desk's objects.
void Archive_Worker_Thread() {
    ARCHIVE_RUN& r = Archive_Run;
    const char* log = r.log.empty() ? nullptr : r.log.c_str();
    int status = 1;
    if (r.unpack) {
        // Only flat file entries: a folder, a path, a link or a name 7za
        // would write elsewhere refuses the whole archive.
        std::vector<PLAT_ARCHIVE_ENTRY> entries;
        // The listing is checked completely before anything is unpacked, so a refused archive
        // leaves no files behind. One bad entry is enough to refuse it.
        int rc = plat_archive_list(r.archive, entries, log);
        if (rc == PLAT_ARCHIVE_OK) {
            for (const PLAT_ARCHIVE_ENTRY& e : entries)
                if (e.folder || e.link || e.path.find_first_of("/\\:") != std::string::npos ||
                    plat_archive_base_name(e.path) != e.path)
                    rc = PLAT_ARCHIVE_REFUSED;
        }
        // The pattern leaves out entries that passed the check but do not begin with AAAA, since
        // Remove_Work_Copy would not delete them and the work folder could not be removed.
        if (rc == PLAT_ARCHIVE_OK) rc = plat_archive_extract(r.archive, {"AAAA*"}, r.folder, log);
        status = rc == PLAT_ARCHIVE_OK ? 0 : 1;
    } else {
        // An empty folder counts as a failure, so that no archive without content is produced. The
        // names go over one by one, which keeps #PROLOG and other foreign files out of the
        // archive.
        const std::vector<std::string> names = files_beginning(r.folder, "AAAA");
        status = !names.empty() && plat_archive_pack(r.archive, "7z", r.folder, names, log) == PLAT_ARCHIVE_OK ? 0 : 1;
    }
    r.status = status;
    r.busy.store(0); // last: the caller reads the status after this
}

// Expects the other fields of Archive_Run to be filled in. busy must be 1 before the thread
// starts: set afterwards, it could overwrite the worker's final 0 and the loop below would never
// end.
int Run_Archive_Command() {
    Archive_Run.busy.store(1);
    std::thread worker(Archive_Worker_Thread);
    while (Archive_Run.busy.load()) {
        // Keys typed meanwhile would act on the desk afterwards.
        while (hitkey() >= 0) getkey();
        QVESleep(60);
    }
    // The join is needed although busy is already 0: the thread may still be returning, and
    // destroying a std::thread that has not been joined ends the program.
    worker.join();
    return Archive_Run.status;
}

namespace {

// Packs the AAAA files of `folder` (Linux path) into `archive` (Linux
// path) under a name of its own beside it, renamed into place only when
// complete and never over an existing file. 0 success.
int pack_folder(const std::string& folder, const std::string& archive, const std::string& log, int in_worker) {
    // The temporary name lies beside the target, so the later rename stays within one file system
    // and does not become a copy. mkstemp replaces the six X in the string itself.
    std::string temp = archive + ".part-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return 1;
    ::close(fd);
    ::unlink(temp.c_str()); // 7za makes the archive itself
    Archive_Run.unpack = 0;
    Archive_Run.archive = temp;
    Archive_Run.folder = folder;
    Archive_Run.log = log;
    int status;
    if (in_worker) {
        // With in_worker the keyboard is drained while 7za runs; without it the same worker
        // function runs on this thread and the call simply blocks until it is done.
        status = Run_Archive_Command();
    } else {
        Archive_Run.busy.store(1);
        Archive_Worker_Thread();
        status = Archive_Run.status;
    }
    // The rename refuses an existing target, which also covers a file that appeared after the
    // caller looked for a free name. Such a collision turns a successful packing into a failure.
    if (status == 0 && plat_fs_rename_noreplace(temp.c_str(), archive.c_str()) != 0) status = 1;
    ::unlink(temp.c_str());
    return status;
}

} // namespace

// Writes each entry as a heading line and a value line, texts between the CP850 characters « and
// ». An empty owner is left out, and the three program entries are written only with a program
// folder. A null `info` gives an empty file, which still counts as success.
int Write_External_Info(const char* path, const EXTERNAL_ARCHIVE_INFO* info) {
    if (!path) return 0;
    FILE* f = std::fopen(native(path).c_str(), "wb");
    if (!f) return 0;
    const std::string owner = trimmed(info && info->owner ? info->owner : "");
    if (!owner.empty()) std::fprintf(f, "OWNER:\n \xAE%s\xAF\n", owner.c_str());
    if (info && info->program_folder) {
        std::fprintf(f, "PROGHOME:\n \xAE%s\xAF\n", info->program_folder);
        std::fprintf(f, "PROGNAME:\n \xAE%s\xAF\n", info->program_name ? info->program_name : "");
        std::fprintf(f, "APPNUM:\n %d\n", info->class_number);
    }
    const bool ok = std::ferror(f) == 0;
    // fclose is always reached, so the file is never left open. Its result counts as well, because
    // buffered data may not be written until then and a full disk can show up only here.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

// Builds the archive in a work folder of its own: info file, copies of the component's files under
// the base name AAAA, then the packing. The originals are only read. The work folder is gone
// afterwards on success and on failure alike, provided it can be removed.
int Make_External_Archive(const char* folder, const char* name, const char* archive, const char* work_dir,
                          const EXTERNAL_ARCHIVE_INFO* info, const char* log, int run_in_worker) {
    if (!name || !archive || !work_dir || !*work_dir) return XARCHIVE_NO_DIR;
    const std::string work = work_dir, work_native = native(work);
    // The folder must not exist yet. That makes everything in it this run's own, so give_up may
    // delete it, and it is why this failure returns without calling give_up.
    if (::mkdir(work_native.c_str(), 0700) != 0) return XARCHIVE_NO_DIR;
    const std::string aaaa = join(work, "AAAA");
    auto give_up = [&](int code) {
        // Everything of this run goes; an empty work copy is removed too.
        Remove_Work_Copy(aaaa.c_str());
        ::rmdir(work_native.c_str());
        return code;
    };
    if (!Write_External_Info(join(work, "AAAA.info").c_str(), info)) return give_up(XARCHIVE_INFO);
    const std::string from = folder ? folder : "";
    const std::string base = name;
    // Only the base name is exchanged and the rest is kept: with the name "B012", "B012.QVE" is
    // copied to "AAAA.QVE". The archive is thus independent of the name on this desk, and an
    // import can put any free name in its place.
    for (const std::string& n : files_beginning(native(from.empty() ? "." : from), base))
        if (!copy_plain(join(from, n), join(work, "AAAA" + n.substr(base.size())))) return give_up(XARCHIVE_COPY);
    const int status = pack_folder(work_native, native(archive), log ? log : "", run_in_worker);
    give_up(0);
    return status == 0 ? XARCHIVE_OK : XARCHIVE_PACK;
}

// Gives the at-rest name for whatever was typed: "D:\a\Part", "D:\a\Part.xqve" and
// "D:\a\Part.~QVE" all become "D:\a\Part.XQVE". Another ending is kept as part of the name, so
// "Part.7z" becomes "Part.7z.XQVE". A path without a file name, such as "D:\a\", gives an empty
// text.
std::string External_Archive_Path(const char* chosen) {
    std::string p = trimmed(chosen ? chosen : "");
    size_t base = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (is_sep(p[i])) base = i + 1;
    if (base >= p.size()) return {};
    // Both names of one archive: the one at rest and the one in use.
    const size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && dot > base &&
        (ends_with_nocase(p, ".XQVE") || ends_with_nocase(p, ".~QVE")) && p.size() - dot == 5)
        p.resize(dot);
    if (p.size() <= base) return {};
    return p + ".XQVE";
}

// ---- Converting --------------------------------------------------------------------

namespace {

int confirm_convert_sheet() {
    if (Xobject_Hooks.confirm_convert) return Xobject_Hooks.confirm_convert();
    // The sheet's centre outlives the call: the first time it is the middle of the screen, later
    // the place to which the user moved the sheet.
    static int cx = -1, cy = -1;
    enum { W = 259, H = 184, CONVERT = 1, CANCEL = 2 };
    if (cx < 0) cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
    int x1 = cx - W / 2, y1 = cy - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, u("in externes Bauteil umwandeln").c_str(), 8, 1);
    // Bold: the line drawn twice, one pixel apart.
    for (int b = 0; b < 2; ++b) {
        Draw_Funny_Text_to_PS(x1 + 14 + b, y1 + 40, u("Das aktuell ausgewählte Bauteil wird").c_str(), 2, 2);
        Draw_Funny_Text_to_PS(x1 + 14 + b, y1 + 54, u("in ein externes Bauteil umgewandelt.").c_str(), 2, 2);
    }
    pxDrawTransparentDIB("XObject.msk", x1 + 14, y1 + 70, x1 + 77, y1 + 133, 0, PX_COLOR(0x80000000), 192, 192,
                         192);
    Draw_Funny_Text_to_PS(x1 + 88, y1 + 82, u("Wenn Sie mehr über externe").c_str(), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 88, y1 + 96, u("Bauteile erfahren möchten,").c_str(), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 88, y1 + 110, u("klicken Sie bitte auf den").c_str(), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 88, y1 + 124, u("Hilfe-Button.").c_str(), 2, 2);
    Add_Single_Button_to_PS(x1 + 14, y1 + 152, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 92, y1 + 152, 1, 0, nullptr, "XOBJECTS");
    Add_Single_Button_to_PS(x1 + 160, y1 + 152, 1, CONVERT, "umwandeln", nullptr);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    // The help button and other events come back here without closing the sheet. A negative code
    // ends the loop too and counts as not confirmed.
    do code = Edit_Desk_Sheet(CANCEL);
    while (code != CANCEL && code != CONVERT && code >= 0);
    // The displacement is added only after editing, when dx and dy hold how far the sheet was
    // dragged.
    cx += dx, cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == CONVERT ? 1 : 0;
}

// The desk is redrawn first, so that the message stands on a clean desk and not on remains of the
// animation.
void convert_failed(const char* line) {
    Redraw_Desk_Area();
    say("Fehler", {line, "Das externe Bauteilarchiv konnte nicht erstellt werden."});
}

} // namespace

// Turns the active component into a link to a new archive. Nothing of the component is deleted
// until the archive is complete and the link's path is written, so every earlier exit leaves it
// usable on the desk.
void Convert_To_External_Component() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return;
    // A program working on it would go on writing files that no longer
    // belong to a component.
    if (Check_Object_In_Process && Check_Object_In_Process(o->name, 1)) return;
    // Compressed categories must be expanded first, because the archive gets the files as they lie
    // in the folder and the object's compressed_mask is cleared at the end.
    if (Ensure_Categories_Decompressed(o->compressed_mask) != 0) return;
    char chosen[300];
    std::snprintf(chosen, sizeof chosen, "%s", trimmed(o->display_name).c_str());
    if (!choose_file(1, "Dateiname des zu erzeugenden externen Bauteilarchivs",
                     "externes Bauteil (.XQVE)\0*.XQVE;*.~QVE\0\0", chosen, sizeof chosen))
        return;
    const std::string archive = External_Archive_Path(chosen);
    if (archive.empty()) return;
    const std::string base = External_Archive_Base(archive);
    // An archive that is open elsewhere lies under its in-use name, so both names must be free.
    // Testing the chosen one alone would allow a second archive with the same base.
    if (exists_at_all(native(External_Archive_Name(base, EXT_ARCHIVE_AT_REST))) ||
        exists_at_all(native(External_Archive_Name(base, EXT_ARCHIVE_IN_USE)))) {
        say(nullptr, {"Die Datei existiert bereits!"});
        return;
    }
    if (!confirm_convert_sheet()) return;

    const std::string work = Make_Work_Copy_Dir();
    if (work.empty()) {
        convert_failed("kein freier Platz im XQVE-Bereich!");
        return;
    }
    int ax, ay;
    object_point(o, &ax, &ay);
    Start_Animation(ax, ay);
    char owner[64] = "";
    if (const char* n = QVEGetEnv("NAME")) std::snprintf(owner, sizeof owner, "%s", n);
    EXTERNAL_ARCHIVE_INFO info{owner, nullptr, nullptr, 0};
    // Without a program class the folder stays null, and the info file then carries the owner at
    // most.
    if (o->class_entry) {
        info.program_folder = o->class_entry->folder;
        info.program_name = o->class_entry->program_name;
        info.class_number = o->class_entry->class_no;
    }
    // The archive carries the description as the desk knows it now (the
    // categories just expanded are no longer marked compressed).
    Write_Object_Description(o);
    const std::string log = log_file();
    // The empty folder means the current one, where the desk's files lie. `work` is only a name so
    // far; Make_External_Archive creates the folder and removes it again.
    const int rc = Make_External_Archive("", o->name, archive.c_str(), work.c_str(), &info,
                                         log.empty() ? nullptr : log.c_str(), 1);
    Stop_Animation();
    switch (rc) {
    case XARCHIVE_OK: break;
    case XARCHIVE_NO_DIR: convert_failed("Verzeichnis im XQVE-Bereich kann nicht erzeugt werden!"); return;
    case XARCHIVE_INFO: convert_failed("Info-Datei kann nicht erzeugt werden!"); return;
    case XARCHIVE_COPY: convert_failed("Fehler beim Kopieren der Bauteildaten!"); return;
    default: convert_failed("Fehler bei der Archiverstellung!"); return;
    }

    // The archive is complete: the link's path first, then the component's
    // files go (its title stays), then the link's description and symbol.
    const std::string name = o->name;
    if (!Write_Link_Path("", name.c_str(), archive.c_str())) {
        say("Fehler", {"Der Link auf das externe Bauteil kann nicht geschrieben werden.",
                       "Das Bauteil bleibt auf dem Schreibtisch; das Archiv ist erstellt."});
        Redraw_Desk_Area();
        return;
    }
    // Files and links of the component (a link itself, never its target).
    std::vector<std::string> gone;
    // The names are collected first and deleted after closedir, because deleting entries while
    // readdir is running leaves it open what it still returns.
    if (DIR* d = opendir(".")) {
        while (dirent* de = readdir(d)) {
            const std::string n = de->d_name;
            struct stat st;
            if (n.compare(0, name.size(), name) != 0 || lstat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            const std::string rest = n.substr(name.size());
            // Spared are the title, in either case of its ending, and the .PTH file, without which
            // the link would be lost. Longer endings that merely finish in .TIT are not spared.
            if ((ends_with_nocase(rest, ".TIT") && rest.size() == 4) || rest == ".PTH") continue;
            gone.push_back(n);
        }
        closedir(d);
    }
    for (const std::string& n : gone) ::unlink(n.c_str());
    // From here on the object is a link. Its masks, state and class entry described files that no
    // longer exist, so they are cleared before the description is written anew.
    o->kind = DESK_KIND_EXTERNAL;
    o->changed_mask = o->compressed_mask = o->state = 0;
    o->class_entry = nullptr;
    Write_Object_Description(o);
    const std::string data = env_text("DATA");
    copy_plain(join(data, "XObject.msk"), name + ".msk");
    // The layers in memory still show the old component's symbol; count and pointer are reset
    // together so that nothing reads freed layers.
    Free_Mask_Layers(o->layers);
    o->layers = nullptr;
    o->layer_count = 0;
    o->picture = 1;
    Write_Desktop_Index(1);
    Redraw_Desk_Area();
}

// ---- Opening with Werkgriff --------------------------------------------------------

void Open_External_Component() {
    // Hands the linked archive to the program Werkgriff as its only argument. The object gets
    // state 5 only when the process has started, and its description is written in either case.
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_EXTERNAL) return;
    char filer[261], basic[261], suffix[261];
    Get_Object_Texts(filer, basic, suffix);
    Write_CurOb_File(filer, basic, suffix);
    std::string archive;
    if (!Read_Link_Path("", o->name, &archive) || trimmed(archive).empty()) {
        say("Fehler", {"Der Link zum externen Objekt ist nicht ermittelbar."});
        Deactivate_Cookie();
        Clear_Object_Env();
        return;
    }
    archive = trimmed(archive);
    Write_Desktop_Index(1);
    std::string program = join(env_text("EXEC"), "Werkgriff");
    std::vector<std::string> args{program, archive};
    // argv points into the strings of `args`, so `args` must not be changed or go out of scope
    // before the start. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (Start_Object_Process(argv.data(), program.c_str(), o->name, o->display_name, "Werkgriff",
                             "externes Bauteil geöffnet"))
        o->state = 5;
    Write_Object_Description(o);
    Deactivate_Cookie();
    Clear_Object_Env();
}

// ---- Local copy ------------------------------------------------------------------------

void Import_External_Component() {
    // Unpacks the linked archive into a work copy, copies the files to a free object name and sets
    // up a new component beside the link. The link and the archive are left as they are. Each
    // failure before the object exists drops the work copy, stops the animation and reports.
    DESKTOP_OBJECT* link = Active_Desk_Object;
    if (!link || link->kind != DESK_KIND_EXTERNAL) return;
    const char* failed = "Das Bauteil konnte nicht erstellt werden.";
    std::string archive;
    if (!Read_Link_Path("", link->name, &archive) || trimmed(archive).empty()) {
        say("Fehler", {"Der Pfad des Linkes kann nicht ermittelt werden."});
        return;
    }
    archive = trimmed(archive);
    if (!regular(native(archive))) {
        say("Fehler", {"das externe Objekt existiert nicht!", failed});
        return;
    }
    const std::string work = Make_Work_Copy_Dir();
    // Make_Work_Copy_Dir gave a name only. mkdir claims it, and fails if it is in use by now, so
    // the unpacking always starts in an empty folder.
    if (work.empty() || ::mkdir(native(work).c_str(), 0700) != 0) {
        say("Fehler", {"kein freier Platz im XQVE-Bereich!", failed});
        return;
    }
    const std::string work_native = native(work);
    int ax, ay;
    object_point(link, &ax, &ay);
    Start_Animation(ax, ay);
    auto drop_work = [&] {
        Remove_Work_Copy(join(work, "AAAA").c_str());
        ::rmdir(work_native.c_str());
    };
    Archive_Run.unpack = 1;
    Archive_Run.archive = native(archive);
    Archive_Run.folder = work_native;
    Archive_Run.log = log_file();
    if (Run_Archive_Command() != 0) {
        drop_work();
        Stop_Animation();
        say("Fehler", {"Das externe Objekt kann nicht entschlüsselt werden.", failed});
        return;
    }
    ::unlink((work_native + "/AAAA.info").c_str());
    if (!regular(work_native + "/AAAA.QVE")) {
        // Without its description the archive holds no component: nothing
        // of it comes onto the desk.
        drop_work();
        Stop_Animation();
        say("Fehler", {"Das externe Objekt enthält kein Bauteil.", failed});
        return;
    }
    char name[5];
    if (!Find_Free_Object_Name(name)) {
        drop_work();
        Stop_Animation();
        say("Fehler", {"Kein Platz mehr auf dem Desktop!", failed});
        return;
    }
    const std::vector<std::string> files = files_beginning(work_native, "AAAA");
    size_t copied = 0;
    // The four characters AAAA give way to the new name: with "B013", "AAAA.QVE" arrives as
    // "B013.QVE". A failed copy does not stop the others; the count decides about a message at the
    // end.
    for (const std::string& n : files)
        if (copy_plain(join(work, n), name + n.substr(4))) ++copied;
    drop_work();

    DESK_INDEX_LINE line{};
    // The description decides whether the copy can live on the desk. If it cannot be read, every
    // file copied under the new name is deleted again, so that no half component keeps the name
    // occupied.
    if (!Read_Object_Description("", name, &line)) {
        for (const std::string& n : files) ::unlink(native(name + n.substr(4)).c_str());
        Stop_Animation();
        say("Fehler", {"Bauteidaten konnten nicht vollständig kopiert werden!", failed});
        return;
    }
    DESKTOP_OBJECT* o = New_Desk_Object(name);
    if (!o) {
        for (const std::string& n : files) ::unlink(native(name + n.substr(4)).c_str());
        Stop_Animation();
        say("Fehler", {"Der Speicher reicht nicht aus.", failed});
        return;
    }
    std::snprintf(o->name, sizeof o->name, "%s", name);
    Stop_Animation();
    // The line carries the values the component had when it was packed, so it must be applied
    // first; kind, state, position and id are then overwritten with those of the copy.
    Apply_Index_Line(line, o);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", line.has_display ? line.display_name : "");
    o->kind = DESK_KIND_COMPONENT;
    if (o->state == 5) o->state = 0; // no program of this desk works on the copy
    // The copy lies 40 to the right of and 20 below its link, so that it does not cover it: a link
    // at (100, 60) gives a copy at (140, 80).
    o->x = int16_t(link->x + 40);
    o->y = int16_t(link->y + 20);
    // A fresh number is drawn because the description still holds the one from the archive, which
    // another object here may bear.
    o->id = int32_t(Next_Object_Id());
    Bind_Program_Class(o);
    Active_Desk_Object = nullptr;
    Write_Object_Description(o);
    Write_Desktop_Index(0);
    Read_Desktop_Index();
    Redraw_Desk_Area();
    // Missing files are reported but do not undo the import, since the description was readable
    // and the object already stands on the desk.
    if (copied != files.size()) say("Fehler", {"Bauteidaten konnten nicht vollständig kopiert werden!"});
}

// ---- Recovery -----------------------------------------------------------------------------

void Recover_External_Work_Copies() {
    // Looks through the work root for copies left by a session that broke off. Complete ones are
    // packed into archives in the user's desktop folder and then removed; the incomplete ones are
    // removed without packing. It does nothing while this desk still has processes.
    const std::string home = env_text("HOME");
    if (home.empty()) return;
    // Work copies of a program that this desk still runs are in use.
    if (Desk_Has_Processes(Desk_Number_Of_Path(DESK.home[0] ? DESK.home : home.c_str()))) return;
    const std::string root = External_Work_Root(home.c_str()), root_native = native(root);
    struct stat st;
    if (lstat(root_native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // The folders are listed before any is handled, since the loop below deletes them. Links in
    // the root are skipped, so nothing outside it is packed or removed.
    std::vector<std::string> dirs;
    if (DIR* d = opendir(root_native.c_str())) {
        while (dirent* de = readdir(d)) {
            const std::string n = de->d_name;
            if (n == "." || n == "..") continue;
            if (lstat((root_native + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dirs.push_back(n);
        }
        closedir(d);
    }
    std::sort(dirs.begin(), dirs.end());
    int packed = 0;
    const std::string log = log_file();
    for (const std::string& n : dirs) {
        const std::string copy = join(root, n), copy_native = root_native + "/" + n;
        // Complete means description, info file and symbol are present as regular files and no
        // #PROLOG exists. Names are compared with their case here, as the Linux file system does.
        const bool complete = regular(copy_native + "/AAAA.QVE") && regular(copy_native + "/AAAA.info") &&
                              regular(copy_native + "/AAAA.MSK") && !exists_at_all(copy_native + "/#PROLOG");
        if (complete) {
            const std::string desktop = plat_desktop_folder();
            std::error_code ec;
            if (!desktop.empty()) std::filesystem::create_directories(native(desktop), ec);
            std::string archive;
            // Takes the first free number from 1 to 9999: if Lost+Found(1).XQVE exists, the next
            // copy goes to Lost+Found(2).XQVE. With none free `archive` stays empty, which counts
            // as a failure below and keeps the copy.
            for (int i = 1; i < 10000; ++i) {
                const std::string candidate = native(desktop + "/Lost+Found(" + std::to_string(i) + ").XQVE");
                if (!exists_at_all(candidate)) {
                    archive = candidate;
                    break;
                }
            }
            Start_Animation(NPIXEL_X / 2, NPIXEL_Y / 2);
            const int status = desktop.empty() || archive.empty() ? 1 : pack_folder(copy_native, archive, log, 1);
            Stop_Animation();
            // A copy that could not be packed is all there is of that work:
            // it stays for the next start.
            if (status != 0) continue;
            ++packed;
        }
        Remove_Work_Copy(join(copy, "AAAA").c_str());
    }
    if (packed)
        say(nullptr, {"In der letzten Sitzung wurde die Bearbeitung", "eines externen Bauteils irregulär abgebrochen!",
                      "Die Daten befinden sich in der Bauteildatei", "\"Lost+Found.XQVE\" auf dem Windows-Desktop."});
}

// ---- The link sheet ------------------------------------------------------------------------

namespace {

// Reads at most 299 characters of the title file's first line and strips its line end. A missing
// or empty file gives an empty text, so the sheet just shows an empty field.
std::string first_title_line(const std::string& name) {
    std::string line;
    if (FILE* f = std::fopen(native(name + ".TIT").c_str(), "rb")) {
        char buffer[300];
        if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
        std::fclose(f);
    }
    line.erase(line.find_last_not_of("\r\n") == std::string::npos ? 0 : line.find_last_not_of("\r\n") + 1);
    return line;
}

// The part of the desk's HOME after its last separator's first dot: the
// desk's number (nothing when there is none).
std::string desk_suffix() {
    const std::string home = env_text("HOME");
    size_t base = 0;
    for (size_t i = 0; i < home.size(); ++i)
        if (is_sep(home[i])) base = i + 1;
    // The search begins behind the last separator, so dots in parent folders do not count:
    // "C:\a.b\desk.3" gives "3". env_text has already removed a trailing separator, which would
    // otherwise leave an empty last part.
    const size_t dot = home.find('.', base);
    return dot == std::string::npos ? std::string() : home.substr(dot + 1);
}

// The chosen file as the link: ".~QVE" (an archive in use) becomes ".XQVE".
std::string link_of_choice(const std::string& chosen) {
    // Only the fourth character from the end is examined: in "a.~QVE" it is the tilde, giving
    // "a.XQVE". The link thus names the archive at rest, a name that lasts beyond the current use.
    // Other names, such as "a.pdf", stay unchanged.
    std::string p = chosen;
    if (p.size() >= 4 && p[p.size() - 4] == '~') p[p.size() - 4] = 'X';
    return p;
}

int choose_link_file(const DESKTOP_OBJECT* o, char* link, int size) {
    char path[300];
    std::snprintf(path, sizeof path, "%s", trimmed(link).c_str());
    const bool pdf = o->kind == DESK_KIND_PRINT_LIST;
    if (!choose_file(0, pdf ? "Dateiname der PDF-Datei" : "Dateiname des vorhandenen externen Bauteilarchivs",
                     pdf ? "PDF-Datei (.pdf)\0*.pdf\0\0" : "externes Bauteil (.XQVE)\0*.XQVE;*.~QVE\0\0", path,
                     sizeof path))
        return 0;
    // The link is padded with blanks to 260 characters, the length of the sheet's text field, so
    // `size` must be at least 261. On cancel it returns earlier and the old link stays.
    std::snprintf(link, size_t(size), "%-260.260s", link_of_choice(path).c_str());
    return 1;
}

} // namespace

// Each part is written even if an earlier one failed, so as much as possible of the edit is kept;
// 0 says that at least one failed. The files are written relative to the current folder, which
// must be the desk's.
int Apply_Link_Edit(DESKTOP_OBJECT* o, const char* name, const char* description, const char* link) {
    if (!o) return 0;
    std::snprintf(o->display_name, sizeof o->display_name, "%s", trimmed(name ? name : "").c_str());
    int ok = 1;
    if (FILE* f = std::fopen(native(std::string(o->name) + ".TIT").c_str(), "wb")) {
        std::fprintf(f, "%s\n", trimmed(description ? description : "").c_str());
        if (std::fclose(f) != 0) ok = 0;
    } else {
        ok = 0;
    }
    if (!Write_Link_Path("", o->name, link)) ok = 0;
    if (!Write_Object_Description(o)) ok = 0;
    return ok;
}

// Edits name, title and link of an external component or of a print list with sub 1. The sheet
// works on local buffers, and only CONFIRM passes them to Apply_Link_Edit; every other way out
// leaves the object and its files alone.
void Edit_Link_Object(int file_choice) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || !(o->kind == DESK_KIND_EXTERNAL || (o->kind == DESK_KIND_PRINT_LIST && o->sub == 1))) return;
    static int cx = -1, cy = -1;
    enum { W = 522, H = 180, CANCEL = 1, CONFIRM = 2, FOLDER = 3, SEARCH = 4 };
    char name[33], description[33], link[261];
    std::snprintf(name, sizeof name, "%-32.32s", o->display_name);
    std::snprintf(description, sizeof description, "%-32.32s", first_title_line(o->name).c_str());
    std::string read;
    Read_Link_Path("", o->name, &read);
    std::snprintf(link, sizeof link, "%-260.260s", read.c_str());
    // The file selector may come before the sheet. Its choice only fills the link field, so the
    // user can still cancel, and cancelling the selector itself goes on with the stored link.
    if (file_choice) choose_link_file(o, link, sizeof link);

    const int update = pxBuff(-1);
    if (cx < 0) cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
    int x1 = cx - W / 2, y1 = cy - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Name, Bezeichnung und Link", 16, 1);
    char ident[120];
    const std::string suffix = desk_suffix();
    std::snprintf(ident, sizeof ident, "Bauteilkennung:   %s   ID=%ld.%s", o->name, long(o->id), suffix.c_str());
    // The button is laid over the ident text drawn below it and gets its width from the text, 8
    // pixels per character: 30 characters make it 240 wide.
    const int ident_button = Add_HTMLStyle_Button_to_PS(x1 + 76, y1 + 36, x1 + 76 + 8 * int(std::strlen(ident)),
                                                         y1 + 52, 1, FOLDER, nullptr, nullptr);
    Set_Comment_to_Button_PS(ident_button, u("geöffneten Ordner im Dateimanager zeigen").c_str());
    Draw_Funny_Text_to_PS(x1 + 80, y1 + 48, ident, 4098, 2);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 70, "Name:", 2, 2);
    const int name_field = Add_Text_to_PS(x1 + 60, y1 + 57, 25, 1, 0, name);
    Set_Text_Button_to_ScrollMode(name_field, 32);
    Add_Text_to_PS(x1 + 60, y1 + 85, 32, 1, 0, description);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 127, "Link:", 2, 2);
    const int link_field = Add_Text_to_PS(x1 + 60, y1 + 114, 50, 1, 0, link);
    Set_Text_Button_to_ScrollMode(link_field, 260);
    const int search = Add_HTMLStyle_Button_to_PS(x1 + 470, y1 + 108, x1 + 505, y1 + 138, 1, SEARCH, nullptr, nullptr);
    Set_Comment_to_Button_PS(search, "mit dem Dateimanager suchen");
    pxDrawTransparentDIB("expl_but.bmp", x1 + 478, y1 + 113, x1 + 497, y1 + 132, 0, PX_COLOR(0x80000000), 255, 0, 0);
    Add_Single_Button_to_PS(x1 + 17, y1 + 150, 1, CANCEL, "abbrechen", nullptr);
    Add_Help_to_PS(x1 + 228, y1 + 150, 1, 0, nullptr, "XOBJECTS");
    Add_Single_Button_to_PS(x1 + 410, y1 + 150, 1, CONFIRM, CP850("bestätigen"), nullptr);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Quick_Mark_Next_WinTextBuffer();
    Quick_Edit_Prop_Sheet(name_field);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CANCEL || code == CONFIRM || code == FOLDER || code < 0) break;
        // Searching keeps the sheet open. The selector writes into the buffer behind the link
        // field, and the field is then activated again so that the new text appears.
        if (code == SEARCH) {
            choose_link_file(o, link, sizeof link);
            Change_Activity_PS(link_field, 1);
        }
    }
    cx += dx, cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // Opens the current folder in the file manager, after the sheet is closed; changes typed into
    // the fields are dropped on this way.
    if (code == FOLDER) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) plat_shell_open(cwd);
    } else if (code == CONFIRM) {
        Apply_Link_Edit(o, name, description, link);
    }
    Deactivate_Cookie();
}

// ---- Wiring -----------------------------------------------------------------------------------

void Install_External_Component_Operations() {
    // Enters the functions into the desk's tables and hooks; until this has run the desk cannot
    // reach them through those. Recovery is entered twice, as a desk operation and as a step of
    // the desk's start.
    Desk_Operations[OP_OPEN_EXTERNAL_COMPONENT].run = Open_External_Component;
    Desk_Operations[OP_CONVERT_TO_EXTERNAL_COMPONENT].run = Convert_To_External_Component;
    Desk_Operations[OP_EDIT_LINK_OBJECT].run = [] { Edit_Link_Object(0); };
    Desk_Operations[OP_IMPORT_EXTERNAL_COMPONENT].run = Import_External_Component;
    Desk_Operations[OP_RECOVER_EXTERNAL_WORK_COPIES].run = Recover_External_Work_Copies;
    Desk_Start_Operations.recover_external_work_copies = Recover_External_Work_Copies;
    Desk_Create_Hooks.edit_link_object = Edit_Link_Object;
    Pseudo_Hooks.edit_link_object = Edit_Link_Object;
    Desk_Pointer_Hooks.edit_link_object = Edit_Link_Object;
    // Open_External_Component takes no argument and works on the active object, so the object
    // under the pointer is made active first.
    Desk_Pointer_Hooks.open_external_component = [](DESKTOP_OBJECT* o) {
        Active_Desk_Object = o;
        Open_External_Component();
    };
}
