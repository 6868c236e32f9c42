// Moving desk objects between the open project folder and the storage
// folders: the transfer mode (asked with a pop-up menu when so set), the
// file transfer with the progress strip, the clean-up of a storage name
// before use, putting an object into a tab (or the waste bin) and taking it
// back onto the desk.
#include "storage.h"

#include "catwalk.h"
#include "objects/deskcreate.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "deskdesc.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "desk/desksettings.h"
#include "start/deskstart.h"
#include "deskview.h"
#include "runinfo.h"
#include "start/startchecks.h"

#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvemenu.h"
#include "qvetoolbusy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

void say(const char* title, const std::vector<std::string>& lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    Storage_Message(title, p.data(), int(p.size()));
}

// A system path split at its last separator.
void split(const std::string& path, std::string& dir, std::string& name) {
    // Either separator counts, whichever comes last: "D:\Pool\AAAB" gives "D:\Pool" and "AAAB", a
    // bare "AAAB" gives the folder ".".
    const size_t k = path.find_last_of("\\/");
    if (k == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = path.substr(0, k);
        name = path.substr(k + 1);
        if (dir.empty()) dir = "\\";
    }
}

std::string native_dir(const std::string& dir) {
    std::string n = plat_native(dir);
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    return n;
}

std::string sys_name(const std::string& native) {
    return plat_is_utf8(native) ? plat_utf8_to_cp850(native) : native;
}

// The normal files <name>*.* of a folder (native names) with their sizes.
struct FoundFile {
    std::string native;
    long long size;
};
// The list is complete before it is returned, so callers can create and delete files while going
// through it. The pattern is tested on the system form of a name, while the native form is kept
// for file calls.
std::vector<FoundFile> object_files(const std::string& dir_native, const std::string& name) {
    std::vector<FoundFile> out;
    DIR* d = opendir(dir_native.c_str());
    if (!d) return out;
    const std::string pattern = name + "*.*";
    while (struct dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() < name.size() || !plat_name_equal_nocase(n.substr(0, name.size()), name)) continue;
        if (!plat_dos_pattern_match(pattern.c_str(), sys_name(n).c_str())) continue;
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link is left out just like a folder.
        if (lstat((dir_native + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({n, (long long)st.st_size});
    }
    closedir(d);
    return out;
}

struct TreeTotals {
    long long total = 0;
};
// Bytes found by the counting pass of Transfer_Object_Files; it must be set before the copying
// pass, which takes it as the progress bar's whole.
TreeTotals g_tree;

// Gives move, copy, or a value that Transfer_Object_Files takes as cancel (0 or TRANSFER_ASK). The
// current tab decides, not the direction: an object taken out of the waste bin is moved just like
// one put in.
int choose_mode() {
    switch (Storage_Current_Tab) {
    case STORAGE_TAB_WASTE:
        return TRANSFER_MOVE;
    case STORAGE_TAB_AREA:
        if (Storage_Settings.transfer_storage != TRANSFER_ASK) return Storage_Settings.transfer_storage;
        break;
    case STORAGE_TAB_USB:
        if (Storage_Settings.transfer_usb != TRANSFER_ASK) return Storage_Settings.transfer_usb;
        break;
    default:
        return 0;
    }
    if (Storage_Hooks.ask_transfer_mode) return Storage_Hooks.ask_transfer_mode();
    static int chosen;
    // Reset at each call, or a menu left without a choice would return the answer of an earlier
    // transfer.
    chosen = 0;
    static char move[] = "verschieben", copy[] = "kopieren", cancel[] = "abbrechen";
    static QVE_MENUE_ITEM items[3] = {
        {move, 1, nullptr, 0, nullptr, [] { chosen = TRANSFER_MOVE; }},
        {copy, 1, nullptr, 0, nullptr, [] { chosen = TRANSFER_COPY; }},
        {cancel, 1, nullptr, 0, nullptr, [] { chosen = TRANSFER_ASK; }},
    };
    static QVE_MENUE menu{3, {0, 0, 0, 0}, items};
    Menue_Manager(&menu);
    return chosen;
}

// Owns the progress strip for a scope. While bar is -1, set does nothing, so a transfer runs the
// same without a strip. close may be called twice, which lets a failing transfer take the strip
// down before its message and leaves the destructor nothing to do.
struct Strip {
    int bar = -1;
    void open(const char* label) {
        if (Open_Progress_Strip(label)) {
            opened = true;
            bar = Step_Progress_Strip(250);
        }
    }
    void set(long long done, long long total) {
        if (bar >= 0 && total > 0) Set_Progress_Bar(bar, double(done) / double(total));
    }
    void close() {
        if (bar >= 0) Remove_Progress_Bar(bar);
        bar = -1;
        if (opened) Close_Progress_Strip();
        opened = false;
    }
    ~Strip() { close(); }
    bool opened = false;
};

void transfer_failed() { say("Fehler", {"Verschiebeaktion fehlgeschlagen"}); }

// Screen edges of the panel and the desk.
int panel_left() { return DESKV.panel_left; }

// The storage folder of a tab followed by a backslash, "" when unusable.
std::string tab_folder(int tab) {
    const std::string f = Storage_Folder_Of(tab);
    // An empty path gets no backslash, so that the length tests of the callers still catch it.
    return f.empty() ? "" : f + "\\";
}

// Writes <folder><name>.QVE of a stored object.
int write_storage_description(const std::string& folder, const DESKTOP_OBJECT* o) {
    FILE* f = std::fopen(plat_native(folder + o->name + ".QVE").c_str(), "wb");
    if (!f) return 0;
    const int written = Write_Index_Line(f, o);
    // fclose stands first so that the file is closed even if the line failed; buffered data may
    // also fail to reach the disk only at that point.
    return std::fclose(f) == 0 && written ? 1 : 0;
}

// Holds Storage_Transfer_Running at 1 for a scope, so every early return clears it. The destructor
// sets 0, not the former value: two marks must not be nested.
struct TransferMark {
    TransferMark() { Storage_Transfer_Running = 1; }
    ~TransferMark() { Storage_Transfer_Running = 0; }
};

// Set while Move_Object_To_Waste_Bin runs Put_Object_Into_Storage. The waste bin is then the
// current tab just for the moment, and a redraw from inside would show its list in a panel that
// may be on another tab.
int g_put_from_waste = 0;

} // namespace

// Callers compare the result with the size they expect. A failure after the target was opened
// therefore removes the target and gives -1, not a partial count.
long long Copy_File_Keep_Time(const char* source, const char* target) {
    const int in = ::open(plat_native(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    const std::string target_native = plat_native(target);
    // An existing target is emptied and reused, but O_NOFOLLOW makes the open fail when the target
    // itself is a symbolic link.
    const int out = ::open(target_native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    // Copied in large blocks; a short write removes the copy.
    char buf[65536];
    long long copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            ::close(in);
            ::close(out);
            ::unlink(target_native.c_str());
            return -1;
        }
        ssize_t done = 0;
        // write may take fewer bytes than it was given; the rest is offered again from buf + done.
        // A result of 0 or less gives the copy up.
        while (done < n) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w <= 0) {
                ::close(in);
                ::close(out);
                ::unlink(target_native.c_str());
                return -1;
            }
            done += w;
        }
        copied += n;
    }
    uint16_t date = 0, time = 0;
    const int dated = Read_File_Dos_Time(source, &date, &time);
    ::close(in);
    if (::close(out) != 0) {
        ::unlink(target_native.c_str());
        return -1;
    }
    // Comes after the last write, since writing would set the file's time to now.
    if (dated) Set_File_Dos_Time(target, date, time);
    return copied;
}

// One call handles one level: files, then links, then subfolders by recursion. count and bytes are
// the same variables on every level, so they add up over the tree. A 1 from a lower level is
// passed straight up and ends the walk.
int Walk_Folder_Tree(const char* source, const char* target, int mode, long* count, long long* bytes, int bar) {
    if (mode == 3) {
        // The tree being moved, removed without following links.
        Remove_Storage_Tree(source);
        return 0;
    }
    const std::string src = source, dst = target ? target : "";
    const std::string src_native = native_dir(src);
    if (mode == 2) ::mkdir(native_dir(dst).c_str(), 0777);
    DIR* d = opendir(src_native.c_str());
    // When copying, an unreadable folder must count as a failure, or a move would go on to delete
    // a tree that was not copied. Counting just finds nothing there.
    if (!d) return mode == 2 ? 1 : 0;
    // Names are gathered and the folder closed before the recursion, so the walk holds one folder
    // handle at a time however deep the tree is.
    std::vector<std::string> files, dirs, links;
    while (struct dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        if (lstat((src_native + "/" + n).c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) files.push_back(n);
        else if (S_ISDIR(st.st_mode)) dirs.push_back(n);
        else if (S_ISLNK(st.st_mode)) links.push_back(n);
    }
    closedir(d);
    for (const std::string& n : files) {
        struct stat st;
        if (lstat((src_native + "/" + n).c_str(), &st) != 0) continue;
        if (count) ++*count;
        if (bytes) *bytes += st.st_size;
        if (mode == 2) {
            const std::string name = sys_name(n);
            const long long c = Copy_File_Keep_Time((src + "\\" + name).c_str(), (dst + "\\" + name).c_str());
            if (c != (long long)st.st_size) return 1;
            // bytes already includes this file: 300 of 1200 bytes set the bar to 0.25.
            if (bar >= 0 && g_tree.total > 0 && bytes) Set_Progress_Bar(bar, double(*bytes) / double(g_tree.total));
        }
    }
    // A link inside the tree goes along as a link: it is never followed.
    if (mode == 2)
        for (const std::string& n : links) {
            char buf[4096];
            const ssize_t k = ::readlink((src_native + "/" + n).c_str(), buf, sizeof buf - 1);
            if (k < 0) return 1;
            buf[k] = '\0';
            if (::symlink(buf, (native_dir(dst) + "/" + n).c_str()) != 0) return 1;
        }
    for (const std::string& n : dirs) {
        const std::string name = sys_name(n);
        if (Walk_Folder_Tree((src + "\\" + name).c_str(), (dst + "\\" + name).c_str(), mode, count, bytes, bar))
            return 1;
    }
    return 0;
}

// Leaves the mode in Transfer_Mode, where the callers read it to choose between handing over the
// record and cloning it. After a cancel it still holds an earlier transfer's mode, so it counts
// only when the result is 1.
int Transfer_Object_Files(const char* source, const char* target, int folder) {
    const int mode = choose_mode();
    if (mode != TRANSFER_MOVE && mode != TRANSFER_COPY) return 0;
    Transfer_Mode = mode;
    std::string src_dir, src_name, dst_dir, dst_name;
    split(source, src_dir, src_name);
    split(target, dst_dir, dst_name);
    if (!folder) {
        const std::string src_native = native_dir(src_dir);
        const std::vector<FoundFile> found = object_files(src_native, src_name);
        long long total = 0;
        for (const FoundFile& f : found) total += f.size;
        Strip strip;
        strip.open(mode == TRANSFER_MOVE ? "Verschiebe Bauteil" : "Kopiere Bauteil");
        long long done = 0;
        for (const FoundFile& f : found) {
            // The part behind the source's name: "AAAB.QVE" gives ".QVE", which with a target
            // ending in "AACD" makes "AACD.QVE".
            const std::string rest = sys_name(f.native).substr(src_name.size());
            const long long c = Copy_File_Keep_Time((src_dir + "\\" + sys_name(f.native)).c_str(),
                                                    (std::string(target) + rest).c_str());
            // No source file has been deleted yet, so the object is still whole where it was.
            // Copies already made stay under the target name until Clear_Unregistered_Files is run
            // on it again.
            if (c != f.size) {
                strip.close();
                transfer_failed();
                return 0;
            }
            done += c;
            strip.set(done, total);
        }
        // Deletes from the listing that was copied, so a file that turned up in between is not
        // lost. Deleting each source right after its copy would split the object over two folders
        // when a later copy fails.
        if (mode == TRANSFER_MOVE)
            for (const FoundFile& f : found) ::unlink((src_native + "/" + f.native).c_str());
        Forget_Folder_Listings();
        return 1;
    }
    long count = 0;
    long long bytes = 0;
    Walk_Folder_Tree(source, nullptr, 1, &count, &bytes, -1);
    g_tree.total = bytes;
    {
        Strip strip;
        strip.open(mode == TRANSFER_MOVE ? "Verschiebe Projektordner" : "Kopiere Projektordner");
        long c2 = 0;
        long long b2 = 0;
        if (Walk_Folder_Tree(source, target, 2, &c2, &b2, strip.bar)) {
            strip.close();
            transfer_failed();
            return 0;
        }
        // Reached once the walk has copied the tree; a failure above has returned with the source
        // untouched.
        if (mode == TRANSFER_MOVE) Walk_Folder_Tree(source, nullptr, 3, nullptr, nullptr, -1);
    }
    Forget_Folder_Listings();
    return 1;
}

// Makes a name that is free in the lists free on disk too. Files left under it would match the
// object's pattern and later be copied and deleted with it. Plain files go first, then a folder of
// exactly that name.
int Clear_Unregistered_Files(const char* path) {
    std::string dir, name;
    split(path, dir, name);
    const std::string dir_native = native_dir(dir);
    int failed = 0;
    std::string last;
    for (const FoundFile& f : object_files(dir_native, name)) {
        if (::unlink((dir_native + "/" + f.native).c_str()) != 0) {
            ++failed;
            last = dir + "\\" + sys_name(f.native);
        }
    }
    if (failed) {
        say("Hinweis", {"Warnung:", " ", "Es existieren im QVE-Datenbereich", "unregistrierte Dateien nach dem Muster",
                        " ", last, " ", u("die von QVE nicht gelöscht werden können."),
                        "Bitte bereinigen Sie den Zustand, bevor", "Sie die Ablage verwenden."});
        return 1;
    }
    struct stat st;
    if (lstat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Remove_Storage_Tree(path);
    return 0;
}

// Files are transferred first and the record changed after, so a cancel or failure leaves the
// object in the open folder's list with its old name and kind. After a move the same record joins
// the tab's list; after a copy a clone does.
int Put_Object_Into_Storage(DESKTOP_OBJECT* object) {
    if (!object) return 0;
    TransferMark mark;
    const int tab = Storage_Current_Tab;
    if (tab < 1 || tab > 3) return 0;
    DESKV.storage = Storage_Object_Lists[tab].head;
    if (tab == STORAGE_TAB_USB) {
        if (!Check_USB_Path()) return 0;
        // The free name is looked up in the tab's list, so the list must match the stick now
        // plugged in.
        Refresh_USB_List();
    }
    char name[5];
    if (!Find_Free_Storage_Name(tab, name)) return 0;
    const std::string folder = tab_folder(tab);
    // An unusable tab gives "" here. Without this test the target would be just the four letters,
    // and the clearing below would work on the current directory.
    if (folder.size() <= 9) return 0;
    // The folder may be missing (removed behind the desk's back).
    ::mkdir(native_dir(folder).c_str(), 0777);
    const std::string target = folder + name;
    if (Clear_Unregistered_Files(target.c_str())) return 0;
    const std::string source = std::string(DESKV.folder_path) + "\\" + object->name;
    int done;
    switch (object->kind) {
    case DESK_KIND_COMPONENT:
    case DESK_KIND_EXTERNAL:
    case DESK_KIND_PRINT_LIST:
        done = Transfer_Object_Files(source.c_str(), target.c_str(), 0);
        break;
    case DESK_KIND_FOLDER:
        done = Transfer_Object_Files(source.c_str(), target.c_str(), 1);
        // A folder's description lies beside its tree, so the walk does not take it along. For the
        // other kinds it matches the name pattern and goes with the files.
        if (done && Transfer_Mode == TRANSFER_MOVE) ::unlink(plat_native(source + ".QVE").c_str());
        break;
    default:
        done = 0;
    }
    if (!done) return 0;
    DESKTOP_OBJECT* o = object;
    if (Transfer_Mode == TRANSFER_MOVE) {
        Remove_Object_From_List(object);
        // No longer the desk's: no desk operation may act on it.
        if (Active_Desk_Object == object) Active_Desk_Object = nullptr;
    } else {
        o = Clone_Desk_Object(object);
        if (!o) return 0;
    }
    std::snprintf(o->name, sizeof o->name, "%s", name);
    // The shift marks the record as stored; Take_Object_From_Storage tests for the shifted kinds
    // and takes the shift off again.
    o->kind = int16_t(o->kind + DESK_KIND_STORAGE);
    // From screen to panel coordinates: a drop at x 750 with the panel's edge at 700 gives 50. The
    // panel sets its own position when it next draws the row.
    o->x = int16_t(o->x - panel_left());
    o->y = int16_t(o->y - DESKV.top);
    Append_Storage_Object(tab, o);
    // The line is written from the record, which must have its storage name, kind and position by
    // now. It replaces a description copied along with the files.
    write_storage_description(folder, o);
    if (!g_put_from_waste && Storage_Hooks.redraw_list) Storage_Hooks.redraw_list(1);
    return Transfer_Mode == TRANSFER_MOVE ? 1 : 0;
}

// Makes the waste bin the current tab for the length of one Put_Object_Into_Storage: this selects
// the folder and the list, and choose_mode answers move without a question. The tab and the redraw
// flag are put back whatever the result.
int Move_Object_To_Waste_Bin(DESKTOP_OBJECT* object) {
    const int tab = Storage_Current_Tab;
    const int redraw = Storage_List_Redraw;
    Storage_Current_Tab = STORAGE_TAB_WASTE;
    DESKV.storage = Storage_Object_Lists[STORAGE_TAB_WASTE].head;
    Storage_List_Redraw = 0;
    g_put_from_waste = 1;
    const int r = Put_Object_Into_Storage(object);
    g_put_from_waste = 0;
    Storage_Current_Tab = tab;
    // Read anew, not restored from a saved pointer: the waste bin's head changes when its first
    // object arrives.
    DESKV.storage = Storage_Object_Lists[tab >= 1 && tab <= 3 ? tab : 1].head;
    Storage_List_Redraw = redraw;
    Active_Desk_Object = nullptr;
    if (DESKV.panel_open && tab == STORAGE_TAB_WASTE && Storage_Hooks.redraw_list) Storage_Hooks.redraw_list(1);
    return r;
}

// The object goes to the end of its list, its files are transferred, then the record is cut off
// that end or cloned for the desk. A cancelled or failed transfer leaves the object stored, but
// last in its list.
void Take_Object_From_Storage(DESKTOP_OBJECT* object, int x, int y) {
    const int tab = Storage_Current_Tab;
    if (!object || tab < 1 || tab > 3) return;
    STORAGE_LIST& list = Storage_Object_Lists[tab];
    DESKV.storage = list.head;
    // To the end of its tab's list, at the drop point.
    {
        DESKTOP_OBJECT* before = nullptr;
        DESKTOP_OBJECT* o = list.head;
        while (o && o != object) before = o, o = o->next;
        if (!o) return;
        if (object != list.tail) {
            if (before) before->next = object->next;
            else list.head = object->next;
            object->next = nullptr;
            list.tail->next = object;
            list.tail = object;
        }
        if (tab == Storage_Current_Tab) DESKV.storage = list.head;
    }
    object->x = int16_t(x);
    object->y = int16_t(y);
    TransferMark mark;
    const auto redraw = [] {
        if (Storage_Hooks.redraw_list) Storage_Hooks.redraw_list(0);
    };
    if (tab == STORAGE_TAB_USB) {
        const std::string folder = Storage_Folder_Of(tab);
        DESK_INDEX_LINE line{};
        // The same four-letter name can exist on another stick, so finding it proves nothing;
        // kind, sub and id must agree as well.
        const bool same = !folder.empty() && Read_Object_Description(folder.c_str(), object->name, &line) &&
                          line.kind == object->kind && line.sub == object->sub && line.id == object->id;
        if (!same) {
            say("Ups", {"Bitte aktivieren Sie beim Wechsel des USB-Sticks",
                        "die Funktion \"USB-Bauteilliste aktualisieren\""});
            if (Check_USB_Path()) Refresh_USB_List();
            redraw();
            return;
        }
    }
    char name[5];
    // The storage name may be in use in the open folder, so the object gets a new one.
    if (!Find_Free_Object_Name(name)) return;
    const std::string target = std::string(DESKV.folder_path) + "\\" + name;
    if (Clear_Unregistered_Files(target.c_str())) return;
    const std::string folder = tab_folder(tab);
    if (folder.size() <= 9) return;
    const std::string source = folder + object->name;
    int done;
    switch (object->kind) {
    case DESK_KIND_COMPONENT + DESK_KIND_STORAGE:
    case DESK_KIND_EXTERNAL + DESK_KIND_STORAGE:
    case DESK_KIND_PRINT_LIST + DESK_KIND_STORAGE:
        done = Transfer_Object_Files(source.c_str(), target.c_str(), 0);
        break;
    case DESK_KIND_FOLDER + DESK_KIND_STORAGE:
        done = Transfer_Object_Files(source.c_str(), target.c_str(), 1);
        if (done && Transfer_Mode == TRANSFER_MOVE) ::unlink(plat_native(source + ".QVE").c_str());
        break;
    default:
        done = 0;
    }
    if (!done) return;
    DESKTOP_OBJECT* o = object;
    if (Transfer_Mode == TRANSFER_MOVE) {
        DESKTOP_OBJECT* before = nullptr;
        // Relies on the object being last, as arranged above; clearing before->next would
        // otherwise drop everything behind it. Taking A from A, B, C first gives B, C, A, and the
        // cut leaves B, C with C as tail. A lone object leaves head and tail null.
        for (DESKTOP_OBJECT* p = list.head; p && p != object; p = p->next) before = p;
        if (before) before->next = nullptr;
        else list.head = nullptr;
        list.tail = before;
        if (tab == Storage_Current_Tab) DESKV.storage = list.head;
    } else {
        o = Clone_Desk_Object(object);
        if (!o) return;
    }
    o->next = nullptr;
    if (DESKV.tail) DESKV.tail->next = o;
    else DESKV.head = o;
    DESKV.tail = o;
    std::snprintf(o->name, sizeof o->name, "%s", name);
    // From screen to desk coordinates, with the scrolled part added: x 400, scroll_x 150 and left
    // 20 give 530.
    o->x = int16_t(x + DESKV.scroll_x - DESKV.left);
    o->y = int16_t(y + DESKV.scroll_y - DESKV.top);
    o->kind = int16_t(o->kind - DESK_KIND_STORAGE);
    if (o->kind == DESK_KIND_COMPONENT) o->class_entry = Find_Program_Class(o->sub);
    Release_List_Icon(o);
    // Name, kind and position must have their desk values before the description and the index are
    // written.
    Write_Object_Description(o);
    Write_Desktop_Index(1);
    Draw_Desk_Object(o);
    // Needed after a copy too, since the object has moved to the end of its list.
    redraw();
}

// The lambdas read the globals when they are called, so a later change of the settings or the tab
// is seen without installing again.
void Install_Storage_Operations() {
    Desk_Start_Operations.reload_storage_lists = Reload_Storage_Lists;
    Desk_Object_Hooks.move_object_to_waste_bin = Move_Object_To_Waste_Bin;
    Start_Check_Hooks.files_moving = [] { return Storage_Transfer_Running; };
    Desk_Settings_Hooks.get_transfer = [](int usb) {
        return usb ? Storage_Settings.transfer_usb : Storage_Settings.transfer_storage;
    };
    Desk_Settings_Hooks.set_transfer = [](int usb, int mode) {
        // Values outside 1 to 3 are dropped, so that choose_mode finds a mode it knows. This
        // changes the setting in memory; writing the file is left to save_storage_settings.
        if (mode < TRANSFER_MOVE || mode > TRANSFER_ASK) return;
        (usb ? Storage_Settings.transfer_usb : Storage_Settings.transfer_storage) = mode;
    };
    Desk_Settings_Hooks.save_storage_settings = [] { Save_Storage_Settings(); };
    Desk_Create_Hooks.put_into_storage = Put_Object_Into_Storage;
    Desk_Create_Hooks.panel_shows_waste_bin = [] { return Storage_Current_Tab == STORAGE_TAB_WASTE ? 1 : 0; };
}
