// The desk's three storage folders and their object lists: the settings
// file Clipboard.def, loading the lists (old waste-bin entries purged on
// the way), the USB path's test, emptying the waste bin, clearing the USB
// folder, the keep-days sheet, the list icons, the deep copy of a desk
// object and the guarded removal of whole storage trees.
#include "storage.h"

#include "deskdata.h"
#include "deskdesc.h"
#include "deskdrive.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "base/desksheet.h"
#include "catwalk.h"
#include "deskstate.h"
#include "deskview.h"
#include "objects/pseudocomp.h"

#include "plat/clock.h"
#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvegraf.h"
#include "qvesheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Maps the storage tabs to folders on disk and to linked lists of desk objects, and keeps the two
// in step. Storage_Folder_Of gives a tab's folder, Load_Storage_List turns its .QVE descriptions
// into objects, and DESKV.storage mirrors the head of the current tab's list, so code that changes
// that list sets it again. Settings have to be read before the waste list, because loading that
// list deletes entries by their age. Paths stay in DOS form until plat_native converts them for a
// system call. Folders are deleted through Remove_Storage_Tree, which accepts only a few known
// places, and Storage_Hooks can replace questions, redraws and pauses.
STORAGE_SETTINGS Storage_Settings = {"F:\\", 14, TRANSFER_ASK, TRANSFER_ASK};
// Indexed directly by tab number; the functions accept 1 to 3, so slot 0 stays empty.
STORAGE_LIST Storage_Object_Lists[4];
int Storage_Current_Tab = STORAGE_TAB_AREA;
// -1 stands for unknown. Check_USB_Path resets it before testing and fills it only for a usable
// path with a drive letter.
double USB_Free_Megabytes = -1;
int Storage_Transfer_Running = 0;
int Transfer_Mode = TRANSFER_MOVE;
int Storage_List_Redraw = 1;
STORAGE_HOOKS Storage_Hooks{};

namespace {

constexpr unsigned char kOpen = 0xAE;  // « in code page 850
constexpr unsigned char kClose = 0xAF; // »
// Appended directly to the USB path, which therefore has to end in a backslash.
// Remove_Storage_Tree also compares a folder's last component with it exactly.
constexpr const char* kUsbFolder = "-QVE-Bauteildaten";

std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// Null and all-blank text both give an empty string. The USB path is stored padded with blanks, so
// it has to pass through here before it is used as a path.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Pads with blanks to the fixed field width and cuts off anything longer.
void store_usb_path(const std::string& path) {
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "%-*.*s",
                  int(STORAGE_USB_PATH_WIDTH), int(STORAGE_USB_PATH_WIDTH), path.c_str());
}

// An empty value counts as not set and falls back to the environment variable; if that is missing
// too, the result is empty.
std::string desk_dir(const char* value, const char* env) {
    if (value && *value) return value;
    const char* v = QVEGetEnv(env);
    return v ? v : "";
}

std::string settings_file() { return desk_dir(DESK.dram, "DRAM") + "\\Clipboard.def"; }

std::string desk_root() {
    if (DESK.root[0]) return DESK.root;
    return desk_dir(DESK.home, "HOME") + "\\ROOT";
}

void set_defaults() {
    store_usb_path("F:\\");
    Storage_Settings.keep_days = 14;
    Storage_Settings.transfer_storage = TRANSFER_ASK;
    Storage_Settings.transfer_usb = TRANSFER_ASK;
}

// stat follows links, so a link to a directory counts as a directory here.
bool is_directory(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A single "/" is kept. The stripping matters for Remove_Storage_Tree: with a trailing slash,
// lstat would look through a link instead of at it.
std::string strip_slashes(std::string native) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

// Resolves links and dot components. A path that does not exist gives an empty string, so callers
// test for empty before they compare.
std::string real_path(const std::string& native) {
    char buf[PATH_MAX];
    if (!::realpath(native.c_str(), buf)) return "";
    return buf;
}

bool four_capitals(const std::string& name) {
    if (name.size() != 4) return false;
    for (char c : name)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// A four-letter name's number (AAAA = 0), -1 for others.
int name_number(const char* name) {
    int v = 0;
    // Stops at the first character that is no capital, the terminator included, so a shorter name
    // is not read past its end.
    for (int i = 0; i < 4; ++i) {
        const char c = name[i];
        if (c < 'A' || c > 'Z') return -1;
        // Base 26 with A as 0: AABC gives 1 * 26 + 2 = 28, and ZZZZ gives 456975, the last index
        // of a table of 26^4 entries.
        v = v * 26 + (c - 'A');
    }
    return name[4] == '\0' ? v : -1;
}

void unlink_tree_entries(int dirfd, dev_t device, bool& complete);

// Deletes everything inside the open directory `dirfd`: links and files
// removed as they are, directories of the same file system emptied and
// removed, others left (and the tree reported incomplete).
void unlink_tree_entries(int dirfd, dev_t device, bool& complete) {
    // On success the stream takes over the descriptor and closedir closes it at the end; only when
    // this fails must it be closed by hand.
    DIR* dir = fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        complete = false;
        return;
    }
    // The names are collected before anything is deleted, because removing entries during a
    // readdir walk leaves open what the walk still returns.
    std::vector<std::string> names;
    while (struct dirent* d = readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.emplace_back(d->d_name);
    const int fd = dirfd;
    for (const std::string& n : names) {
        struct stat st;
        // A link is examined as a link, so it goes to the plain unlinkat below and its target
        // stays untouched.
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            complete = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // Another device number means a mounted file system, which is left alone.
            if (st.st_dev != device) {
                complete = false;
                continue;
            }
            // O_NOFOLLOW makes the open fail if the entry has become a link since the fstatat, so
            // the walk cannot leave the tree.
            const int sub = openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                complete = false;
                continue;
            }
            // The recursive call closes `sub` itself. It can only turn `complete` to false, so one
            // failure deep down reaches the top.
            unlink_tree_entries(sub, device, complete);
            if (unlinkat(fd, n.c_str(), AT_REMOVEDIR) != 0) complete = false;
        } else if (unlinkat(fd, n.c_str(), 0) != 0) {
            complete = false;
        }
    }
    closedir(dir);
}

// Free and load a list with the desk's open list set aside: the object
// constructor appends to the open folder's list.
struct SetAside {
    DESKTOP_OBJECT* head = DESKV.head;
    DESKTOP_OBJECT* tail = DESKV.tail;
    // The member initialisers have already saved the old pointers when this body clears them.
    SetAside() { DESKV.head = DESKV.tail = nullptr; }
    // Runs on leaving the block by whatever way, so a list built meanwhile must be picked up
    // before that.
    ~SetAside() {
        DESKV.head = head;
        DESKV.tail = tail;
    }
};

// The shared fallback symbol (QUESTION.MSK of DATA) read once per list
// load; each object gets copies of its layers.
struct FallbackSymbol {
    MASK_LAYER* layers = nullptr;
    int count = 0;
    int bitmap = 0;
    bool read = false;
    // Separate from `read`, so that a missing or bad file is not tried again for the following
    // objects.
    bool tried = false;
    // Frees only the original layers; the objects own their copies.
    ~FallbackSymbol() { Free_Mask_Layers(layers); }
    void load() {
        if (tried) return;
        tried = true;
        read = Read_Mask_File((desk_dir(nullptr, "DATA") + "\\QUESTION.MSK").c_str(), &layers, &count, &bitmap);
    }
};

MASK_LAYER* copy_layers(const MASK_LAYER* first) {
    MASK_LAYER* head = nullptr;
    // Points at the link to be filled next, so the first layer needs no special case.
    MASK_LAYER** tail = &head;
    for (const MASK_LAYER* l = first; l; l = l->next) {
        auto* c = static_cast<MASK_LAYER*>(std::malloc(sizeof(MASK_LAYER)));
        // When memory runs out the chain simply ends early; it is still properly terminated.
        if (!c) break;
        *c = *l;
        c->next = nullptr;
        *tail = c;
        tail = &c->next;
    }
    return head;
}

// The display name of a description: from the first 0xAE after `from` (the
// fields before it hold none) up
// to 0xAF, at most 32 bytes; the end of the text ends the search and the
// name.
void read_display_name(const std::string& text, size_t from, char* out) {
    out[0] = '\0';
    size_t k = text.find(char(kOpen), from);
    if (k == std::string::npos) return;
    ++k;
    size_t d = 0;
    while (k < text.size() && (unsigned char)text[k] != kClose && d < 32) out[d++] = text[k++];
    // With up to 32 bytes of name before it, `out` needs room for 33.
    out[d] = '\0';
}

bool read_whole(const std::string& native, std::string& out) {
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    // Cleared only after the file has opened, so on failure the caller's text keeps its old
    // content.
    out.clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return true;
}

// The waste bin's age test: 1 when a description of this modification
// time is to be purged. A time after the present (a clock set back) has
// no age: such an entry stays.
bool purge_due(const std::string& native) {
    uint16_t date = 0, time = 0;
    // Without a readable time the entry is kept.
    if (!Read_File_Dos_Time(plat_path_from_native(native).c_str(), &date, &time)) return false;
    const int64_t t = Dos_Time_Seconds(date, time);
    const int64_t now = plat_time_now();
    if (now < t) return false;
    // Whole days count: with 14 days to keep, an age of 13 days and 23 hours divides to 13 and
    // stays, while 1209600 seconds give 14 and the entry goes.
    return (now - t) / 86400 >= Storage_Settings.keep_days;
}

// The normal files <name>*.* among the listed names of a folder.
std::vector<std::string> files_of(const std::string& folder_native, const std::vector<std::string>& names,
                                  const std::string& object) {
    std::vector<std::string> out;
    const std::string pattern = object + "*.*";
    for (const std::string& n : names) {
        // A cheap prefix test, exact first and then without regard to case, before the name is
        // converted and matched.
        if (n.compare(0, object.size(), object) != 0 && !plat_name_equal_nocase(n.substr(0, object.size()), object))
            continue;
        // The pattern match works on code page 850, so UTF-8 names are converted; other names are
        // passed as they are.
        const std::string sys = plat_is_utf8(n) ? plat_utf8_to_cp850(n) : n;
        if (!plat_dos_pattern_match(pattern.c_str(), sys.c_str())) continue;
        struct stat st;
        // lstat keeps links and directories out of the result, so the caller unlinks regular files
        // only.
        if (lstat((folder_native + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back(n);
    }
    return out;
}

void redraw_list(int to_end) {
    if (Storage_List_Redraw && Storage_Hooks.redraw_list) Storage_Hooks.redraw_list(to_end);
}

// A hook replaces the message box and its answer is returned unchanged; otherwise only a result of
// 1 from Answer_is_Yes counts as yes.
int ask(const std::vector<std::string>& lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    if (Storage_Hooks.question) return Storage_Hooks.question(p.data(), int(p.size()));
    Init_Message();
    for (const char* l : p) Fill_Message(l);
    return Answer_is_Yes(1) == 1 ? 1 : 0;
}

} // namespace

// ---- Messages ------------------------------------------------------------------------

void Storage_Message(const char* title, const char* const* lines, int count) {
    // With a sink set, the title becomes the first line and nothing is shown on the screen; a null
    // title becomes an empty line.
    if (Desk_Message_Sink) {
        std::vector<const char*> p;
        p.push_back(title ? title : "");
        for (int i = 0; i < count; ++i) p.push_back(lines[i]);
        Desk_Message_Sink(p.data(), int(p.size()));
        return;
    }
    Show_Titled_Message(title, lines, count);
}

// ---- Settings ------------------------------------------------------------------------

int Save_Storage_Settings() {
    FILE* f = std::fopen(plat_native(settings_file()).c_str(), "wb");
    if (!f) return 0;
    const std::string path = trimmed(Storage_Settings.usb_path);
    // The first line holds the path between the two marks, without its padding. The second holds
    // the keep days, a 1, the two transfer modes and a 0; Load_Storage_Settings reads them back in
    // this order.
    std::fprintf(f, "%c%s%c\n", char(kOpen), path.c_str(), char(kClose));
    std::fprintf(f, " %d 1", Storage_Settings.keep_days);
    std::fprintf(f, " %d %d 0\n", Storage_Settings.transfer_storage, Storage_Settings.transfer_usb);
    // Buffered data may reach the disk only now, so the result of closing decides whether the save
    // succeeded.
    return std::fclose(f) == 0 ? 1 : 0;
}

int Load_Storage_Settings() {
    const std::string native = plat_native(settings_file());
    std::string text;
    // A file that cannot be opened is replaced by one with the defaults, and the result is then
    // that of the save.
    if (!read_whole(native, text)) {
        set_defaults();
        return Save_Storage_Settings();
    }
    size_t i = 0;
    // The path between the marks, at most 99 characters; none leaves it.
    const size_t open = text.find(char(kOpen));
    if (open != std::string::npos) {
        const size_t close = text.find(char(kClose), open + 1);
        // Without a closing mark the path runs to the end of the text, and no numbers are left to
        // read.
        const size_t end = close == std::string::npos ? text.size() : close;
        const std::string path = trimmed(text.substr(open + 1, std::min<size_t>(end - open - 1, 99)).c_str());
        if (!path.empty()) store_usb_path(path);
        i = close == std::string::npos ? text.size() : close + 1;
    }
    long v[5];
    int got = 0;
    const bool had_path = open != std::string::npos;
    const char* p = text.c_str() + i;
    // Reads one number and moves on. strtol skips blanks and line ends itself; if it finds no
    // digits, `p` stays where it is and the reading stops.
    auto next = [&](long& out) {
        char* end = nullptr;
        out = std::strtol(p, &end, 10);
        if (end == p) return false;
        p = end;
        return true;
    };
    while (got < 2 && next(v[got])) ++got;
    // A file with a path but too few numbers still counts as read; the current numbers then stay
    // in force.
    if (!had_path && got < 2) {
        // Nothing of the file could be read: the defaults, written anew.
        set_defaults();
        return Save_Storage_Settings();
    }
    if (got == 2) {
        // A value out of range is ignored and leaves the setting as it was.
        if (v[0] >= 1 && v[0] <= 999) Storage_Settings.keep_days = int(v[0]);
        // The second number switches the transfer modes on. For " 7 1 2 3 0" the days become 7,
        // the storage mode 2 and the USB mode 3; with 0 in second place both modes keep their
        // values.
        if (v[1] != 0) {
            while (got < 5 && next(v[got])) ++got;
            if (got >= 3 && v[2] >= 1 && v[2] <= 3) Storage_Settings.transfer_storage = int(v[2]);
            if (got >= 4 && v[3] >= 1 && v[3] <= 3) Storage_Settings.transfer_usb = int(v[3]);
        }
    }
    return 1;
}

int Check_USB_Path() {
    std::string path = trimmed(Storage_Settings.usb_path);
    // The missing backslash is added and stored back, since the folder name is appended directly
    // to this path. The change is in memory only until the settings are saved.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    store_usb_path(path);
    USB_Free_Megabytes = -1;
    const std::string native = plat_native(path);
    if (access(native.c_str(), W_OK) != 0 || !is_directory(native)) return 0;
    // Paths without a drive letter are accepted without a space query, and the free space stays at
    // -1.
    if (path.size() >= 2 && path[1] == ':') {
        Clear_Crit_Error();
        DISK_SPACE_INFO info{};
        // Drives count from A = 1, so 'F' (70) gives 6.
        const int drive = std::toupper((unsigned char)path[0]) - 64;
        if (_getdiskfree(unsigned(drive), &info) != 0 || Report_Crit_Error(0) != 0) return 0;
        // Multiplied as doubles so that large media do not overflow an int: 8 sectors of 512 bytes
        // and 262144 free clusters make 1024 megabytes.
        USB_Free_Megabytes = double(info.sectors_per_cluster) * double(info.bytes_per_sector) *
                             double(info.free_clusters) / 1048576.0;
    }
    return 1;
}

std::string Storage_Folder_Of(int tab) {
    switch (tab) {
    case STORAGE_TAB_AREA:
        return desk_root() + "\\#CLIP";
    case STORAGE_TAB_WASTE:
        return desk_root() + "\\#DELE";
    case STORAGE_TAB_USB:
        // Asking for this folder tests the path each time, which also rewrites the stored path and
        // the free space. An empty result means the USB path is unusable.
        if (!Check_USB_Path()) return "";
        return trimmed(Storage_Settings.usb_path) + kUsbFolder;
    default:
        return "";
    }
}

const char* Storage_Tab_Folder() {
    // One static buffer: the next call overwrites the text, so a caller who keeps it must copy it.
    static char buffer[DESK_PATH_MAX + 32];
    const std::string folder = Storage_Folder_Of(Storage_Current_Tab);
    if (folder.empty()) std::snprintf(buffer, sizeof buffer, "?");
    else std::snprintf(buffer, sizeof buffer, "%s\\", folder.c_str());
    return buffer;
}

// ---- Lists ---------------------------------------------------------------------------

void Select_Storage_Tab(int tab) {
    if (tab < 1 || tab > 3) return;
    Storage_Current_Tab = tab;
    DESKV.storage = Storage_Object_Lists[tab].head;
}

void Free_Storage_Object(DESKTOP_OBJECT* object) {
    if (!object) return;
    // The icon goes first, because the object may not be touched after Free_Desk_Object.
    Release_List_Icon(object);
    Free_Desk_Object(object);
}

void Free_Storage_List(int tab) {
    if (tab < 1 || tab > 3) return;
    STORAGE_LIST& l = Storage_Object_Lists[tab];
    for (DESKTOP_OBJECT* o = l.head; o;) {
        // The successor is saved before the object is unlinked and freed.
        DESKTOP_OBJECT* next = o->next;
        o->next = nullptr;
        Free_Storage_Object(o);
        o = next;
    }
    l.head = l.tail = nullptr;
    // Otherwise the view would keep pointing at freed objects.
    if (tab == Storage_Current_Tab) DESKV.storage = nullptr;
}

// The list takes over the object and overwrites its `next`, so the object must not still hang in
// another list.
void Append_Storage_Object(int tab, DESKTOP_OBJECT* object) {
    if (tab < 1 || tab > 3 || !object) return;
    STORAGE_LIST& l = Storage_Object_Lists[tab];
    object->next = nullptr;
    if (l.tail) l.tail->next = object;
    else l.head = object;
    l.tail = object;
    if (tab == Storage_Current_Tab) DESKV.storage = l.head;
}

int Storage_List_Count(int tab) {
    if (tab < 1 || tab > 3) return 0;
    int n = 0;
    for (DESKTOP_OBJECT* o = Storage_Object_Lists[tab].head; o; o = o->next) ++n;
    return n;
}

// Replaces the list slot without freeing what it held, so the callers here free the list first.
// The early returns leave the slot as it is; a missing folder is created and has nothing to load.
void Load_Storage_List(int tab) {
    if (tab < 1 || tab > 3) return;
    const std::string folder = Storage_Folder_Of(tab);
    if (folder.empty()) return;
    const std::string native = strip_slashes(plat_native(folder));
    if (!is_directory(native)) {
        ::mkdir(native.c_str(), 0777);
        return;
    }
    DIR* dir = opendir(native.c_str());
    if (!dir) return;
    // The whole listing is taken first, because purging deletes files while the descriptions are
    // being worked through.
    std::vector<std::string> names;
    while (struct dirent* d = readdir(dir)) names.emplace_back(d->d_name);
    closedir(dir);

    char here[4096];
    const bool known = ::getcwd(here, sizeof here) != nullptr;
    // The bare file names used below are relative to this folder. Nothing has been built yet, so a
    // failure can simply return.
    if (chdir(native.c_str()) != 0) return;
    // Declared outside the block so that it outlives SetAside, which restores the open folder's
    // list at the closing brace.
    STORAGE_LIST built{};
    {
        SetAside aside;
        FallbackSymbol fallback;
        // Which names have a symbol file of their own (one listing for all).
        std::vector<char> has_mask(26 * 26 * 26 * 26, 0);
        std::vector<std::string> descriptions;
        for (const std::string& n : names) {
            if (n.size() < 5) continue;
            const std::string ext = n.substr(n.size() - 4);
            // Eight characters are four letters plus the extension; names of other lengths have no
            // place in the table.
            if (plat_name_equal_nocase(ext, ".MSK") && n.size() == 8) {
                const int k = name_number(n.substr(0, 4).c_str());
                if (k >= 0) has_mask[size_t(k)] = 1;
            }
            if (plat_name_equal_nocase(ext, ".QVE")) descriptions.push_back(n);
        }
        const bool waste = tab == STORAGE_TAB_WASTE;
        std::string text;
        for (const std::string& n : descriptions) {
            struct stat st;
            if (stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const std::string base = n.substr(0, n.size() - 4);
            // Tested before the description is read, so an old entry is purged even when its text
            // is unreadable.
            if (waste && purge_due(n)) {
                // Removes all files that belong to the object; for ABCD.QVE the search runs with
                // ABCD.
                for (const std::string& f : files_of(".", names, base)) unlink(f.c_str());
                continue;
            }
            if (!read_whole(n, text)) continue;
            DESK_INDEX_LINE line{};
            size_t pos = 0;
            // A description whose index line cannot be parsed is left out of the list, but its
            // files stay on disk.
            if (!Parse_Index_Line(text.data(), text.size(), &pos, &line)) continue;
            DESKTOP_OBJECT* o;
            if (line.kind == DESK_KIND_FOLDER + DESK_KIND_STORAGE) {
                o = New_Desk_Object("!");
            } else {
                const int k = name_number(line.name);
                if (k >= 0 && has_mask[size_t(k)]) {
                    o = New_Desk_Object(line.name);
                } else {
                    // No symbol file of its own: the fallback, read once.
                    o = New_Desk_Object("<empty>");
                    fallback.load();
                    if (o && fallback.read) {
                        // Copied because `fallback` frees its own layers at the end of the block.
                        o->layers = copy_layers(fallback.layers);
                        o->layer_count = int16_t(fallback.count);
                        o->picture = int16_t(fallback.bitmap);
                    }
                }
            }
            // Ends the loading, but the objects built so far are kept as the list.
            if (!o) break;
            // Replaces the "!" or "<empty>" with which the object may have been created by its
            // real name.
            std::snprintf(o->name, sizeof o->name, "%s", line.name);
            Apply_Index_Line(line, o);
            // The index line's display name has priority; otherwise the name is searched for
            // between the marks in the whole text.
            if (line.has_display) std::snprintf(o->display_name, sizeof o->display_name, "%s", line.display_name);
            else read_display_name(text, 0, o->display_name);
        }
        // Must happen before the block ends, when DESKV gets back the open folder's list.
        built.head = DESKV.head;
        built.tail = DESKV.tail;
    }
    if (known && chdir(here) != 0) {
        // The folder left is gone: nothing else to return to.
    }
    Storage_Object_Lists[tab] = built;
    if (tab == Storage_Current_Tab) DESKV.storage = built.head;
}

void Reload_Storage_Lists() {
    Free_Storage_List(STORAGE_TAB_AREA);
    Free_Storage_List(STORAGE_TAB_WASTE);
    // Read before the waste list is loaded, since purging compares ages with keep_days. The USB
    // list is not touched here.
    Load_Storage_Settings();
    Load_Storage_List(STORAGE_TAB_AREA);
    Load_Storage_List(STORAGE_TAB_WASTE);
}

void Free_USB_List() { Free_Storage_List(STORAGE_TAB_USB); }

void Refresh_USB_List() {
    Free_USB_List();
    Load_Storage_List(STORAGE_TAB_USB);
}

int Find_Free_Storage_Name(int tab, char* name) {
    std::vector<unsigned char> used(DESK_NAME_COUNT, 0);
    if (tab >= 1 && tab <= 3) {
        for (DESKTOP_OBJECT* o = Storage_Object_Lists[tab].head; o; o = o->next) {
            const int k = name_number(o->name);
            if (k >= 0) used[size_t(k)] = 1;
        }
        // Lets the hook mark further names as taken that are not in this list.
        if (Storage_Hooks.names_in_use) Storage_Hooks.names_in_use(tab, used.data());
    }
    return First_Free_Name(used.data(), name);
}

// ---- Removing whole trees --------------------------------------------------------------

int Remove_Storage_Tree(const char* path) {
    if (!path || !*path) return 0;
    const std::string native = strip_slashes(plat_native(path));
    struct stat top;
    if (lstat(native.c_str(), &top) != 0) return errno == ENOENT ? 1 : 0;
    // A link is never followed, whatever it points at.
    if (!S_ISDIR(top.st_mode)) return 0;
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return 0;
    const std::string base = native.substr(slash + 1);
    const std::string parent = real_path(slash == 0 ? "/" : native.substr(0, slash));
    const std::string real = real_path(native);
    // The resolved path must equal the resolved parent plus the last component as given. This
    // refuses endings such as "..": for /d/x/.. the real path is /d, which does not match.
    if (parent.empty() || real.empty() || real != (parent == "/" ? "" : parent) + "/" + base) return 0;

    const std::string waste = real_path(strip_slashes(plat_native(desk_root() + "\\#DELE")));
    const std::string clip = real_path(strip_slashes(plat_native(desk_root() + "\\#CLIP")));
    std::string usb;
    const std::string usb_path = trimmed(Storage_Settings.usb_path);
    if (!usb_path.empty()) usb = real_path(strip_slashes(plat_native(usb_path + kUsbFolder)));
    const std::string open_folder = DESKV.folder_path[0] ? real_path(strip_slashes(plat_native(DESKV.folder_path))) : "";
    char here[4096];
    const std::string cwd = ::getcwd(here, sizeof here) ? real_path(here) : "";

    // Only the waste bin and the USB folder may go as a whole; the #CLIP folder is not accepted by
    // this test.
    bool allowed = (!waste.empty() && real == waste) || (!usb.empty() && real == usb && base == kUsbFolder);
    // Otherwise the folder needs a name of four capitals and must lie directly in one of the five
    // places. Empty entries are skipped, so an unresolved place permits nothing.
    if (!allowed && four_capitals(base))
        for (const std::string* p : std::initializer_list<const std::string*>{&waste, &clip, &usb, &open_folder, &cwd})
            if (!p->empty() && parent == *p) allowed = true;
    if (!allowed) return 0;

    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    bool complete = true;
    // The device of the top folder is the limit for the whole walk.
    unlink_tree_entries(fd, top.st_dev, complete);
    // Fails as long as anything is left inside; the folder listings are then not dropped.
    if (::rmdir(native.c_str()) != 0) return 0;
    Forget_Folder_Listings();
    return complete ? 1 : 0;
}

// ---- Emptying and clearing --------------------------------------------------------------

void Empty_Waste_Bin() {
    int mx = 0, my = 0;
    msStat(&mx, &my);
    msStCu(mx - 70, my);
    const int cursor = currentMouseCursor();
    setMouseCursor(6);
    // With a message sink set, no waiting message is put on the screen.
    const bool shown = !Desk_Message_Sink;
    if (shown) {
        Init_Message();
        Fill_Message("Moment bitte");
        Show_Message();
    }
    // The disk is cleared before the list; the objects taken out below exist only in memory by
    // then.
    Remove_Storage_Tree((desk_root() + "\\#DELE").c_str());
    if (shown) Quit_Message();
    // The list empties visibly: object by object with a pause of 100 ms
    // for a short list, in at most 20 steps of 100 ms for a long one, so
    // that the whole takes about two seconds at most.
    const int count = Storage_List_Count(STORAGE_TAB_WASTE);
    // Rounded up so that 20 steps are enough: 45 objects give 64 / 20 = 3 per step and 15 steps,
    // 21 objects give 2 per step and 11 steps.
    const int batch = count > 20 ? (count + 19) / 20 : 1;
    STORAGE_LIST& l = Storage_Object_Lists[STORAGE_TAB_WASTE];
    while (l.head) {
        for (int k = 0; k < batch && l.head; ++k) {
            DESKTOP_OBJECT* o = l.head;
            l.head = o->next;
            if (!l.head) l.tail = nullptr;
            o->next = nullptr;
            Free_Storage_Object(o);
        }
        // Set before the redraw, which would otherwise start from a freed object.
        if (Storage_Current_Tab == STORAGE_TAB_WASTE) DESKV.storage = l.head;
        redraw_list(0);
        if (Storage_Hooks.empty_pause) Storage_Hooks.empty_pause(100);
        else usleep(100 * 1000);
    }
    // Reads the folder again, so entries that could not be deleted reappear; if the folder is gone
    // it is created anew.
    Load_Storage_List(STORAGE_TAB_WASTE);
    redraw_list(0);
    // Shape 6 is not left behind, even if it was already set on entry.
    setMouseCursor(cursor == 6 ? 0 : cursor);
}

void Ask_Empty_Waste_Bin() {
    if (ask({u("Der Inhalt des Mülleimers soll gelöscht werden?")})) Empty_Waste_Bin();
}

void Clear_USB_Stick() {
    if (!ask({u("Die Bauteile auf dem USB-Stick sollen gelöscht werden?")})) return;
    // Offered on the USB tab only: never another tab's folder.
    if (Storage_Current_Tab != STORAGE_TAB_USB) return;
    std::string folder = Storage_Tab_Folder();
    // An unusable USB path gives "?", which ends here.
    if (folder.size() <= 9) return;
    Remove_Storage_Tree(folder.c_str());
    Free_USB_List();
    // Measures the free space again after the removal and creates the folder anew only if the path
    // is still usable.
    if (Check_USB_Path()) {
        const std::string native = strip_slashes(plat_native(Storage_Folder_Of(STORAGE_TAB_USB)));
        ::mkdir(native.c_str(), 0777);
    }
    redraw_list(0);
}

// ---- Keep-days sheet -------------------------------------------------------------------

namespace {
// Centre of the sheet, kept between openings; a negative x means it has not been placed yet.
int g_keep_cx = -1, g_keep_cy = -1;

int keep_days_sheet(int current) {
    enum { W = 324, H = 192, CHANGED = 1, CONFIRM = 2, CANCEL = 3 };
    // The sheet edits this variable in place, so it must live until the sheet is undefined.
    double value = current;
    const int update = pxBuff(-1);
    if (g_keep_cx < 0) g_keep_cx = NPIXEL_X / 2, g_keep_cy = NPIXEL_Y / 2;
    int x1 = g_keep_cx - W / 2, y1 = g_keep_cy - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, u("Mülleimer").c_str(), 16, 1);
    Draw_Funny_Text_to_PS(x1 + 32, y1 + 60, u("Die Eingabedaten gelöschter Bauteile werden").c_str(), 2, DESK_LABEL_TEXT);
    Set_Prop_Sheet_Edit_Float_Auto_Mode();
    const int field = Add_Float_to_PS(x1 + 118, y1 + 72, 3, "%3.0f", 1, CHANGED, &value);
    Add_SingleStep_to_Float(field, 1, 1, 999);
    Draw_Funny_Text_to_PS(x1 + 180, y1 + 85, "Tage", 2, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 57, y1 + 111, u("nach dem eigentlichen Löschvorgang").c_str(), 2, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 47, y1 + 133, u("automatisch aus dem Mülleimer entfernt.").c_str(), 2, DESK_LABEL_TEXT);
    const int cancel = Add_Single_Button_to_PS(x1 + 19, y1 + 164, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 279, y1 + 164, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CHANGED) {
            // A number below 1 is corrected in the field at once and the editing goes on.
            if (value < 1) {
                value = 1;
                Change_Activity_PS(field, 1);
            }
            continue;
        }
        if (code == CANCEL || code == CONFIRM || code < 0) break;
    }
    // Applied after cancelling as well, so the next opening uses the new position.
    g_keep_cx += dx, g_keep_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // 0 tells the caller to leave the setting unchanged.
    if (code != CONFIRM) return 0;
    // Limited to 1 to 999, then the fraction is cut: 7.9 becomes 7.
    return int(std::min(999.0, std::max(1.0, value)));
}
} // namespace

void Edit_Waste_Bin_Keep_Days() {
    const int days = Storage_Hooks.keep_days_sheet ? Storage_Hooks.keep_days_sheet(Storage_Settings.keep_days)
                                                   : keep_days_sheet(Storage_Settings.keep_days);
    if (days <= 0) return;
    // A hook may return more than 999, which Load_Storage_Settings would ignore on the next
    // reading.
    Storage_Settings.keep_days = std::min(999, days);
    Save_Storage_Settings();
}

// ---- List icons ----------------------------------------------------------------------

int32_t* Make_List_Icon(int layer_count, const MASK_LAYER* first, int background) {
    // 16 by 16 colour values in rows. The caller owns them; for a desk object Release_List_Icon
    // frees them.
    auto* icon = static_cast<int32_t*>(std::malloc(256 * sizeof(int32_t)));
    if (!icon) return nullptr;
    // Three colour planes of 64 by 64 bytes, shared by all calls, so the background fill has to
    // overwrite the previous picture first.
    static unsigned char plane[3][64][64];
    int br = 0, bg = 0, bb = 0;
    pxQCR(background, &br, &bg, &bb);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) plane[0][y][x] = (unsigned char)br, plane[1][y][x] = (unsigned char)bg,
                                     plane[2][y][x] = (unsigned char)bb;
    int n = 0;
    // Stops at the smaller of the count and the chain's length. Later layers cover earlier ones.
    for (const MASK_LAYER* l = first; l && n < layer_count; l = l->next, ++n) {
        int r = 0, g = 0, b = 0;
        pxQCR(l->colour, &r, &g, &b);
        for (int y = 0; y < 64; ++y)
            for (int w = 0; w < 4; ++w) {
                const uint16_t word = l->words[y * 4 + w];
                for (int p = 0; p < 16; ++p) {
                    // The low byte holds the left eight pixels, with the highest bit leftmost: the
                    // word 0x0180 sets pixels 0 and 15.
                    const unsigned byte = p < 8 ? (word & 0xFFu) : (word >> 8);
                    if (!(byte & (0x80u >> (p % 8)))) continue;
                    const int x = w * 16 + p;
                    plane[0][y][x] = (unsigned char)r, plane[1][y][x] = (unsigned char)g,
                    plane[2][y][x] = (unsigned char)b;
                }
            }
    }
    for (int oy = 0; oy < 16; ++oy)
        for (int ox = 0; ox < 16; ++ox) {
            int sum[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) sum[c] += plane[c][oy * 4 + dy][ox * 4 + dx];
            // Averages each block of 4 by 4 pixels, which softens the edges: eight pixels of 255
            // and eight of 0 give 2040 / 16 = 127.
            icon[oy * 16 + ox] = Nearest_RGB_Color(sum[0] / 16, sum[1] / 16, sum[2] / 16);
        }
    return icon;
}

int32_t* Storage_List_Icon(DESKTOP_OBJECT* object, int background) {
    if (!object) return nullptr;
    // Built on the first request and kept in `extra`. A different background has no effect until
    // Release_List_Icon has dropped the icon.
    if (!object->extra && object->layers && object->layer_count > 0)
        object->extra = Make_List_Icon(object->layer_count, object->layers, background);
    return static_cast<int32_t*>(object->extra);
}

void Draw_List_Icon(int x, int y, DESKTOP_OBJECT* object) {
    // Draws only an icon that already exists; Storage_List_Icon has to be called first.
    if (!object || !object->extra) return;
    const int32_t* icon = static_cast<const int32_t*>(object->extra);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            pxFgc(icon[r * 16 + c]);
            pxDot(x + c, y + r);
        }
}

void Release_List_Icon(DESKTOP_OBJECT* object) {
    if (!object) return;
    std::free(object->extra);
    // Cleared so that the icon can be built again and is not freed twice.
    object->extra = nullptr;
}

// ---- Deep copy -----------------------------------------------------------------------

DESKTOP_OBJECT* Clone_Desk_Object(const DESKTOP_OBJECT* object) {
    if (!object) return nullptr;
    auto* c = static_cast<DESKTOP_OBJECT*>(std::malloc(sizeof(DESKTOP_OBJECT)));
    if (!c) return nullptr;
    *c = *object;
    // The plain copy took over the original's links; the list link and the icon pointer must not
    // be shared.
    c->next = nullptr;
    c->extra = nullptr;
    // The common folder symbol is not copied; the clone keeps pointing at it.
    if (object->layers && object->layers != DESKV.folder_symbol) {
        c->layers = copy_layers(object->layers);
        // No layer could be copied, so the count must not promise any.
        if (!c->layers) c->layer_count = 0;
    }
    // If there is no memory for the icon, `extra` stays null and Storage_List_Icon can build it
    // later.
    if (object->extra) {
        auto* icon = static_cast<int32_t*>(std::malloc(256 * sizeof(int32_t)));
        if (icon) std::memcpy(icon, object->extra, 256 * sizeof(int32_t));
        c->extra = icon;
    }
    return c;
}

// ---- Folder choice ---------------------------------------------------------------------

int Browse_For_Folder(char* path, const char* title) {
    if (!path) return 0;
    char chosen[DESK_PATH_MAX + 1] = "";
    const std::string t = title ? std::string(title) : u("Pfad für USB-Stick auswählen:");
    // The caller's path is unchanged when nothing was chosen.
    if (!Browse_Folder(t.c_str(), chosen, sizeof chosen)) return 0;
    std::string p = chosen;
    while (p.size() > 1 && (p.back() == '\\' || p.back() == '/') && !(p.size() == 3 && p[1] == ':')) p.pop_back();
    // A drive root loses its backslash here, so "F:\" becomes "F:"; Check_USB_Path adds it again.
    if (p.size() == 3 && p[1] == ':') p.pop_back();
    if (p.empty()) return 0;
    // The caller's buffer must hold DESK_PATH_MAX + 1 bytes.
    std::snprintf(path, DESK_PATH_MAX + 1, "%s", p.c_str());
    return 1;
}
