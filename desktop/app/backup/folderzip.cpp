// Project folders as zip files (see folderzip.h). The archive side is the
// platform's: packing by argument vector, extraction with paths only into
// a new private folder after every entry was checked. The import names,
// copies and only then makes the object, so that a failure leaves nothing
// on the desk.
#include "folderzip.h"

#include "deskdesc.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskmsg.h"
#include "desk/deskoperations.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "dirtree.h"
#include "runinfo.h"

#include "plat/archive.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Packs the active folder of the desk into a zip, and turns such a zip into a new folder object on
// the open desk. Export runs from the picture chooser through the file dialogue to
// Pack_Folder_Zip. Import unpacks into a work folder under TEMP, checks the description and the
// directory found there, copies the tree to a free name and then creates, places and saves the
// object. Both directions work relative to the current directory, share Folder_Zip_Last_Path as
// the proposal for the next dialogue, and let Folder_Zip_Hooks replace the steps that need the
// user.
FOLDER_ZIP_HOOKS Folder_Zip_Hooks;
// Set by export and import as soon as a file name is chosen, so it is remembered even when the
// operation then fails. It lasts only as long as the program runs.
std::string Folder_Zip_Last_Path;

namespace {

std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

void say(const std::vector<std::string>& lines) { Desk_Message(lines); }

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string env_text(const char* name) {
    const char* v = QVEGetEnv(name);
    std::string s = v ? v : "";
    while (!s.empty() && (s.back() == ' ' || is_sep(s.back()))) s.pop_back();
    return s;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The path with its extension replaced by ".zip" (appended without one);
// "" when the path names no file.
std::string as_zip(const std::string& path) {
    size_t base = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (is_sep(path[i])) base = i + 1;
    if (base >= path.size() || path.compare(base, std::string::npos, ".") == 0 ||
        path.compare(base, std::string::npos, "..") == 0)
        return {};
    // A dot counts only behind the first character of the file name. In "C:\a.b\proj" base is 7
    // and the last dot 4, so the result is "C:\a.b\proj.zip"; "proj.txt" becomes "proj.zip" and
    // ".abc" becomes ".abc.zip".
    size_t dot = path.find_last_of('.');
    std::string stem = dot != std::string::npos && dot > base ? path.substr(0, dot) : path;
    return stem + ".zip";
}

// The remembered directory, the first time the user's desktop folder
// (made when missing).
std::string start_folder() {
    if (!Folder_Zip_Last_Path.empty()) {
        size_t cut = Folder_Zip_Last_Path.find_last_of("\\/");
        if (cut != std::string::npos) return Folder_Zip_Last_Path.substr(0, cut);
    }
    std::string desktop = plat_desktop_folder();
    if (!desktop.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(plat_native(desktop), ec);
    }
    return desktop;
}

// `path` carries the proposal in and the chosen name out; 0 means nothing was chosen. The hook has
// to keep to the same contract.
int choose_file(int save, const char* title, char* path, int size) {
    if (Folder_Zip_Hooks.choose_file) return Folder_Zip_Hooks.choose_file(save, title, path, size);
    QVE_GET_FILE_NAME_EX r;
    InitQVEGetFileNameEx(&r, save ? 0x2000 | 0x0008 : 0x0001, title, path, "Zip-File (.zip)\0*.zip\0\0", "zip",
                         nullptr, 0, 300);
    if (QVEGetFileNameWinEx(&r) != 0) return 0;
    std::snprintf(path, size_t(size), "%s", r.file_buffer);
    return 1;
}

// Without TEMP the result is "", which both callers turn into a null log argument.
std::string log_file() {
    std::string temp = env_text("TEMP");
    return temp.empty() ? std::string() : plat_native(temp + "\\7zprot.txt");
}

// ---- Export ----------------------------------------------------------------

void export_failed(const std::string& zip, const char* why) {
    // The promise in the last line rests on Pack_Folder_Zip, which touches the old zip only by the
    // final rename. `zip` is shown as chosen, while the literals are converted from UTF-8.
    say({u("Der Projektordner konnte nicht gezippt werden."), u(why), zip,
         u("Eine vorhandene Zip-Datei bleibt unverändert.")});
}

// The chooser's picture and its two areas, in the view's coordinates.
const char CHOOSER_PICTURE[] = "SaveMedia1.bmp";
enum { CHOOSER_W = 196, CHOOSER_H = 76, CHOOSER_ZIP = 1, CHOOSER_LEAVE = 2, HAND_CURSOR = 18 };

int export_chooser() {
    const int update = pxBuff(-1);
    int x1 = 160, y1 = 30, x2 = 369, y2 = 149;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Projektordner zippen", 3, 1);
    y1 += 10; // the title bar's room
    Set_ClickOutsideEvent_to_PS(CHOOSER_LEAVE);
    Set_Windows_Break_Button(CHOOSER_LEAVE);
    // The picture is centred across the sheet: from x1 = 160 it runs from 167 to 362, which leaves
    // 7 pixels before x2 = 369. Changing the sheet's width or CHOOSER_W breaks this.
    const int ax1 = x1 + 7, ay1 = y1 + 30, ax2 = ax1 + CHOOSER_W - 1, ay2 = ay1 + CHOOSER_H - 1;
    // Over the picture the view takes the mouse (its hover cursor).
    const int escape = Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 0);
    Add_View_Area_Bitmap(view, CHOOSER_PICTURE, 0, 0, CHOOSER_W - 1, CHOOSER_H - 1, -1);
    int chosen = 0;
    // Both areas report through `chosen`. It starts at 0, and any value but CHOOSER_ZIP makes the
    // function return 0, so leaving without a choice exports nothing.
    Add_View_Area_Hot_Rect(view, 11, 9, 141, 40, CHOOSER_ZIP, &chosen);
    Set_Last_Hot_Rect_Cursor(view, HAND_CURSOR);
    Add_View_Area_Hot_Rect(view, 11, 53, 160, 75, CHOOSER_LEAVE, &chosen);
    Set_Last_Hot_Rect_Cursor(view, HAND_CURSOR);
    // The press that asked for the export must not choose an area.
    Run_Picture_Chooser(view, &chosen, update);
    return chosen == CHOOSER_ZIP ? 1 : 0;
}

void export_folder_zip() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_FOLDER) return;
    if (!(Folder_Zip_Hooks.choose_export ? Folder_Zip_Hooks.choose_export() : export_chooser())) return;
    char path[300];
    std::string proposal = start_folder();
    if (!proposal.empty()) proposal += "\\";
    proposal += trimmed(o->display_name);
    std::snprintf(path, sizeof path, "%s", proposal.c_str());
    if (!choose_file(1, "Name der zu erzeugenden Zip-Datei", path, sizeof path)) return;
    const std::string zip = as_zip(path);
    if (zip.empty()) return;
    Folder_Zip_Last_Path = zip;

    const std::string log = log_file();
    // Below the folder's symbol on the screen.
    Start_Animation(o->x - DESKV.scroll_x + DESKV.left - 7, o->y - DESKV.scroll_y + DESKV.top + 65);
    // The folder "." is the open one, in which the object's directory and description lie under
    // o->name. The animation stops before the result is looked at, so no message appears while it
    // runs.
    const int rc = Pack_Folder_Zip(".", o->name, zip.c_str(), log.empty() ? nullptr : log.c_str());
    Stop_Animation();
    switch (rc) {
    case FOLDER_ZIP_OK: return;
    case FOLDER_ZIP_NO_TEMPORARY:
        export_failed(zip, "Die Datei kann in diesem Verzeichnis nicht angelegt werden.");
        return;
    case FOLDER_ZIP_NO_PROGRAM: export_failed(zip, "Das Programm 7za wurde nicht gefunden."); return;
    case FOLDER_ZIP_NOT_REPLACED: export_failed(zip, "Die Zip-Datei kann nicht ersetzt werden."); return;
    default: export_failed(zip, "7za meldet einen Fehler (siehe 7zprot.txt in TEMP)."); return;
    }
}

// ---- Import ----------------------------------------------------------------

void import_failed(const std::vector<std::string>& why) {
    std::vector<std::string> lines{u("Der Ordner konnte nicht geladen werden.")};
    for (const std::string& l : why) lines.push_back(u(l.c_str()));
    say(lines);
}

// Exactly four letters A to Z: "ABCD" passes, "AbCD" and "ABC" do not. Separators and dots are
// thereby excluded too, which matters because the name becomes part of paths.
bool is_folder_name(const std::string& s) {
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The first *.qve file (any case) directly in `dir`, in name order.
std::string first_description(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* de = readdir(d)) {
            std::string n = de->d_name;
            if (n.size() < 4) continue;
            std::string ext = n.substr(n.size() - 4);
            std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(std::tolower(c)); });
            struct stat st;
            // lstat with S_ISREG leaves out directories and links named *.qve. A file called just
            // ".qve" gets through here, but its empty stem fails is_folder_name later.
            if (ext == ".qve" && lstat((dir + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(n);
        }
        closedir(d);
    }
    // readdir gives no fixed order; sorting makes the choice among several descriptions
    // repeatable.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

// The path is copied because the removal takes a writable buffer; the length passed includes the
// closing backslash but not the terminator.
void remove_tree(const std::string& system_path) {
    std::string buffer = system_path + "\\";
    Remove_Directory_Tree(buffer.data(), int(buffer.size()));
}

void import_folder_zip() {
    char path[300];
    std::string proposal = start_folder();
    std::snprintf(path, sizeof path, "%s", proposal.c_str());
    if (!choose_file(0, "Name der existierenden Zip-Datei", path, sizeof path)) return;
    // The extension is replaced as on export: choosing "proj" or "proj.txt" opens "proj.zip".
    const std::string zip = as_zip(path);
    if (zip.empty()) return;
    Folder_Zip_Last_Path = zip;

    const std::string temp = env_text("TEMP");
    const std::string work = temp + "\\zip", work_native = plat_native(work);
    struct stat st;
    // The leftover of an earlier import; a link or file of that name is
    // removed itself, never what a link points to.
    if (lstat(work_native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            remove_tree(work);
        else
            ::unlink(work_native.c_str());
    }
    Start_Animation(NPIXEL_X / 2 - 80, NPIXEL_Y / 2);
    // Only ends the animation and shows the message; the caller must still return. What was
    // unpacked so far stays until the next import clears the work folder.
    auto fail = [](const std::vector<std::string>& why) {
        Stop_Animation();
        import_failed(why);
    };
    // If lstat still finds something here, the leftover could not be removed. Unpacking over it
    // would mix old and new files, so the import ends.
    if (temp.empty() || lstat(work_native.c_str(), &st) == 0 || access(plat_native(temp).c_str(), W_OK | X_OK) != 0) {
        fail({"Der temporäre Ordner konnte nicht erzeugt werden."});
        return;
    }
    const std::string log = log_file();
    const int rc = plat_archive_extract_tree(plat_native(zip), work_native, log.empty() ? nullptr : log.c_str());
    if (rc == PLAT_ARCHIVE_REFUSED) {
        fail({"Der Zip-File konnte nicht entpackt werden.", "Er enthält Namen außerhalb seines Ordners",
              "oder Verweise auf andere Dateien."});
        return;
    }
    if (rc != PLAT_ARCHIVE_OK) {
        fail({"Der Zip-File konnte nicht entpackt werden."});
        return;
    }

    const std::string qve = first_description(work_native);
    if (qve.empty()) {
        fail({"Der Zip-File enthält keinen QVE-File."});
        return;
    }
    const std::string old = qve.substr(0, qve.size() - 4);
    FILE* f = std::fopen((work_native + "/" + qve).c_str(), "rb");
    if (!f) {
        fail({"Der QVE-File kann nicht geöffnet werden."});
        return;
    }
    std::string text;
    char block[512];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
    DESK_INDEX_LINE line{};
    size_t pos = 0;
    if (!Parse_Index_Line(text.data(), text.size(), &pos, &line)) {
        fail({"Der QVE-File kann nicht gelesen werden."});
        return;
    }
    // Only a folder named like one of ours is taken: four capitals, the
    // description's own name, a directory with its index.
    const std::string old_dir = work_native + "/" + old;
    struct stat dst, ist;
    // is_folder_name stands first, so the name is checked before lstat uses it in a path. An
    // accepted zip holds, for example, "ABCD.qve" whose line names ABCD, and a real directory
    // "ABCD" with a regular file "#DESKTOP"; links fail the type tests.
    if (!is_folder_name(old) || old != line.name || lstat(old_dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode) ||
        lstat((old_dir + "/#DESKTOP").c_str(), &ist) != 0 || !S_ISREG(ist.st_mode)) {
        fail({"Der Zip-File enthält keinen QVE-Ordner."});
        return;
    }

    char name[5];
    if (!Find_Free_Object_Name(name)) {
        fail({"Im geöffneten Ordner ist kein Name mehr frei."});
        return;
    }
    // mkdir fails if the name exists, so the directory is known to be newly made by this import.
    // That is why the later failures may remove it, while this one removes nothing.
    if (::mkdir(plat_native(name).c_str(), 0777) != 0) {
        fail({"Ein Verzeichnis kann nicht erzeugt werden."});
        return;
    }
    std::vector<std::string> passed_over;
    // Non-zero means a directory could not be made. Single files that fail do not end the import;
    // they are collected in passed_over and reported at the end.
    if (Copy_Folder_Tree((work + "\\" + old).c_str(), name, &passed_over) != 0) {
        remove_tree(name);
        fail({"Ein Verzeichnis kann nicht erzeugt werden."});
        return;
    }

    DESKTOP_OBJECT* o = New_Desk_Object("!");
    if (!o) {
        remove_tree(name);
        fail({"Der Speicher reicht nicht aus."});
        return;
    }
    std::snprintf(o->name, sizeof o->name, "%s", name);
    o->kind = DESK_KIND_FOLDER;
    // Only the sub value and the display name come from the packed description. Name and id are
    // new, since the old ones may already be taken on this desk.
    o->sub = line.sub;
    o->changed_mask = o->compressed_mask = o->state = 0;
    o->class_entry = nullptr;
    o->id = int32_t(Next_Object_Id());
    std::snprintf(o->display_name, sizeof o->display_name, "%s", line.has_display ? line.display_name : "");
    Active_Desk_Object = o;

    remove_tree(work);
    Stop_Animation();
    int x = 200, y = 200;
    int placed;
    if (Folder_Zip_Hooks.place) {
        placed = Folder_Zip_Hooks.place(o, &x, &y);
    } else {
        msStCu(x, y);
        Drag_Object_Outline(o->width, o->height, &x, &y);
        placed = 1;
    }
    if (placed) {
        // From screen to desk coordinates: x = 200 with scroll_x = 50 and left = 10 is stored as
        // 240. Export's animation position uses the reverse. This must precede the writing below,
        // or the old position is saved.
        o->x = int16_t(x + DESKV.scroll_x - DESKV.left);
        o->y = int16_t(y + DESKV.scroll_y - DESKV.top);
    }
    Write_Object_Description(o);
    Write_Desktop_Index(1);
    Draw_Desk_Object(o);

    if (!passed_over.empty()) {
        // Names on disk are UTF-8; the sheet shows code page 850. A long
        // list is cut so that the message still fits the screen.
        std::vector<std::string> lines{u("Nicht alle Dateien des Ordners konnten kopiert werden:")};
        // Ten names at most: with 13 passed over, 10 are listed and the last line counts "3
        // weitere".
        const size_t shown = std::min<size_t>(passed_over.size(), 10);
        for (size_t i = 0; i < shown; ++i) lines.push_back(u(passed_over[i].c_str()));
        if (passed_over.size() > shown)
            lines.push_back(u(("... und " + std::to_string(passed_over.size() - shown) + " weitere").c_str()));
        say(lines);
    }
}

// Copies the contents of `source` into the existing directory `target`. The names are collected
// and the directory closed before descending, so open handles do not pile up with depth. `rel` is
// empty or ends in "/", giving reports like "sub/a.txt". Links and other special entries are not
// copied but listed in passed_over.
int copy_tree(const std::string& source, const std::string& target, const std::string& rel,
              std::vector<std::string>* passed_over) {
    std::vector<std::string> dirs, files;
    const std::string src = plat_native(source);
    if (DIR* d = opendir(src.c_str())) {
        while (dirent* de = readdir(d)) {
            std::string n = de->d_name;
            if (n == "." || n == "..") continue;
            struct stat st;
            if (lstat((src + "/" + n).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode))
                dirs.push_back(n);
            else if (S_ISREG(st.st_mode))
                files.push_back(n);
            else if (passed_over)
                passed_over->push_back(rel + n);
        }
        closedir(d);
    }
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    for (const std::string& n : dirs) {
        const std::string to = target + "\\" + n;
        struct stat st;
        const std::string to_native = plat_native(to);
        // A directory that already exists is accepted; a link to one is not, because lstat looks
        // at the link itself.
        if (::mkdir(to_native.c_str(), 0777) != 0 && !(lstat(to_native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return 20;
        int rc = copy_tree(source + "\\" + n, to, rel + n + "/", passed_over);
        if (rc != 0) return rc;
    }
    for (const std::string& n : files) {
        const std::string to_native = plat_native(target + "\\" + n);
        // An existing link in the target is replaced, never written through.
        struct stat st;
        if (lstat(to_native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) std::remove(to_native.c_str());
        // A failed file is noted and the loop goes on; with a null list the failure goes
        // unreported.
        if (!Copy_File_With_Progress((source + "\\" + n).c_str(), (target + "\\" + n).c_str()) && passed_over)
            passed_over->push_back(rel + n);
    }
    return 0;
}

} // namespace

// The target directory must exist, as only its subdirectories are made here. Null arguments give
// 20, the same code as a directory that cannot be made.
int Copy_Folder_Tree(const char* source, const char* target, std::vector<std::string>* passed_over) {
    if (!source || !target) return 20;
    return copy_tree(source, target, "", passed_over);
}

int Pack_Folder_Zip(const char* folder, const char* name, const char* zip, const char* log) {
    if (!folder || !name || !zip || !*zip) return FOLDER_ZIP_PACK_FAILED;
    // Packed under a name of its own beside the zip: an old zip is
    // replaced only by a complete new one.
    std::string target = plat_native(zip);
    char cwd[4096];
    const std::string here = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // Target and folder are made absolute, so neither depends on the directory the packing runs
    // in.
    if (!target.empty() && target[0] != '/') target = here + "/" + target;
    std::string dir = plat_native(*folder ? folder : ".");
    if (!dir.empty() && dir[0] != '/') dir = here + "/" + dir;
    // The temporary name lies in the target's own directory, hence normally on the same file
    // system, which rename needs. mkstemp requires the six X at the end.
    std::string temp = target + ".~XXXXXX";
    // Besides finding an unused name, this shows early that the directory can be written to.
    const int fd = mkstemp(temp.data());
    if (fd < 0) return FOLDER_ZIP_NO_TEMPORARY;
    ::close(fd);
    std::remove(temp.c_str()); // 7za makes the archive itself
    const std::string n = name;
    // Both names are relative to `dir`. For "ABCD" the zip holds ABCD.QVE and the directory ABCD
    // side by side at its top, the layout the import looks for.
    const int rc = plat_archive_pack(temp, "zip", dir, {n + ".QVE", n}, log);
    if (rc != PLAT_ARCHIVE_OK) {
        std::remove(temp.c_str());
        return rc == PLAT_ARCHIVE_NO_PROGRAM ? FOLDER_ZIP_NO_PROGRAM : FOLDER_ZIP_PACK_FAILED;
    }
    // rename puts the new zip in the place of an old one in a single step; if it fails, the old
    // one stands and the temporary is removed.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return FOLDER_ZIP_NOT_REPLACED;
    }
    return FOLDER_ZIP_OK;
}

int Folder_Zip_Export_Chooser() { return export_chooser(); }

void Export_Folder_Zip() { export_folder_zip(); }
void Import_Folder_Zip() { import_folder_zip(); }

// Only the table entry is set; the export runs when the operation is called through
// Desk_Operations.
void Install_Folder_Zip_Operations() { Desk_Operations[OP_EXPORT_FOLDER_ZIP].run = Export_Folder_Zip; }
