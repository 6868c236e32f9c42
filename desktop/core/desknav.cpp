// The recently opened project folders and NAVIGATE.REM.
#include "desknav.h"

#include "desk_int.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qveenv.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

RECENT_FOLDER* Recent_Folders = nullptr;
RECENT_FOLDER* Recent_Back_Target = nullptr;

namespace {

constexpr int kOpen = 0xAE;  // « in code page 850
constexpr int kClose = 0xAF; // »

void unlink_entry(RECENT_FOLDER* e) {
    if (e->previous) e->previous->next = e->next;
    else Recent_Folders = e->next;
    if (e->next) e->next->previous = e->previous;
    if (Recent_Back_Target == e) Recent_Back_Target = nullptr;
    std::free(e);
}

RECENT_FOLDER* oldest() {
    RECENT_FOLDER* e = Recent_Folders;
    while (e && e->next)
        e = e->next;
    return e;
}

RECENT_FOLDER* push_front(int depth, const char* display_path, const char* directory) {
    auto* e = static_cast<RECENT_FOLDER*>(std::calloc(1, sizeof(RECENT_FOLDER)));
    if (!e) return nullptr;
    e->depth = depth;
    Copy_Cut(e->display_path, sizeof e->display_path, display_path ? display_path : "");
    Copy_Cut(e->directory, sizeof e->directory, directory ? directory : "");
    e->next = Recent_Folders;
    if (Recent_Folders) Recent_Folders->previous = e;
    Recent_Folders = e;
    return e;
}

void cap_list() {
    while (Count_Recent_Folders() > RECENT_FOLDER_MAX)
        unlink_entry(oldest());
}

bool folder_exists(const char* directory) {
    return directory[0] && plat_fs_is_dir(plat_native(directory).c_str());
}

// A folder of the desk's project tree: ROOT or below it. The file is no
// reason to open (and write an index into) a folder elsewhere.
bool inside_root(const char* directory) {
    std::string root = DESK.root;
    if (root.empty()) {
        const char* v = QVEGetEnv("ROOT");
        root = v ? v : "";
    }
    if (root.empty()) return false;
    const std::string r = plat_native(root), d = plat_native(directory);
    if (d.size() < r.size() || strncasecmp(d.c_str(), r.c_str(), r.size()) != 0) return false;
    return d.size() == r.size() || d[r.size()] == '/' || r == "/";
}

std::string navigation_file() {
    std::string dram = DESK.dram;
    if (dram.empty()) {
        const char* v = QVEGetEnv("DRAM");
        dram = v ? v : "";
    }
    if (dram.empty()) return "";
    if (dram.back() != '\\' && dram.back() != '/') dram += '\\';
    return dram + "NAVIGATE.REM";
}

// The next text between the marks (white space before the opening mark
// passed over). False at the end of the file or when something else
// stands where the mark belongs; `whole` false when the text did not fit.
bool read_marked(FILE* f, char* out, size_t size, bool* whole) {
    int c;
    while ((c = std::fgetc(f)) == ' ' || c == '\t' || c == '\n' || c == '\r') {
    }
    if (c != kOpen) return false;
    size_t n = 0;
    *whole = true;
    while ((c = std::fgetc(f)) != EOF && c != kClose) {
        if (n + 1 < size) out[n++] = char(c);
        else *whole = false;
    }
    out[n] = 0;
    return c == kClose;
}

} // namespace

void Add_Recent_Folder(int depth, const char* display_path, const char* directory) {
    RECENT_FOLDER* e = push_front(depth, display_path, directory);
    if (!e) return;
    for (RECENT_FOLDER* o = e->next; o;) {
        RECENT_FOLDER* next = o->next;
        if (strcasecmp(o->directory, e->directory) == 0) unlink_entry(o);
        o = next;
    }
    cap_list();
    Recent_Back_Target = e->next;
}

void Drop_Vanished_Recent_Folders() {
    for (RECENT_FOLDER* e = Recent_Folders; e;) {
        RECENT_FOLDER* next = e->next;
        if (!folder_exists(e->directory)) unlink_entry(e);
        e = next;
    }
}

void Free_Recent_Folders() {
    while (Recent_Folders)
        unlink_entry(Recent_Folders);
    Recent_Back_Target = nullptr;
}

int Count_Recent_Folders() {
    int n = 0;
    for (const RECENT_FOLDER* e = Recent_Folders; e; e = e->next)
        ++n;
    return n;
}

void Read_Navigation() {
    Free_Recent_Folders();
    const std::string path = navigation_file();
    if (path.empty()) return;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return;
    int depth;
    char display[DESK_DISPLAY_PATH_MAX + 1];
    char directory[DESK_PATH_MAX + 1];
    bool display_whole, directory_whole;
    // Oldest first in the file: each entry goes in front of the older ones.
    // A cut path could name another folder: such an entry is dropped.
    while (std::fscanf(f, "%d", &depth) == 1 && read_marked(f, display, sizeof display, &display_whole) &&
           read_marked(f, directory, sizeof directory, &directory_whole)) {
        if (display_whole && directory_whole && inside_root(directory) && folder_exists(directory))
            push_front(depth, display, directory);
    }
    std::fclose(f);
    cap_list();
}

void Write_Navigation() {
    const std::string path = navigation_file();
    if (path.empty()) return;
    FILE* f = std::fopen(plat_native(path).c_str(), "wb");
    if (!f) return;
    for (const RECENT_FOLDER* e = oldest(); e; e = e->previous)
        std::fprintf(f, "%d %c%s%c\n   %c%s%c\n", e->depth, kOpen, e->display_path, kClose, kOpen, e->directory,
                     kClose);
    std::fclose(f);
}
