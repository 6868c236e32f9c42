// The folder index of the open project folder: reading #LAYOUT and
// #DESKTOP into the open folder's list, writing it back, the index line
// shared with the object descriptions, free object names, title files, the
// folder symbol, object sizes and the id counter.
#include "deskindex.h"

#include "desk_int.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"
#include "integrity.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvetext.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// Moves the open folder between its files and the list at DESKV.head. Read_Desktop_Index empties
// the list, reads the layout, then parses the index line by line into new objects and lets
// finish_read settle scrolling and the layout file; Write_Desktop_Index formats the list back.
// File names without a path refer to the process's current folder, so Enter_Tool_Folder changes
// directory before it reads. Ids come from DESK.max_oid, which has to be loaded with Read_Max_Oid
// before Next_Object_Id is used.
DESK_INDEX_HOOKS Desk_Index_Hooks{};

namespace {

constexpr unsigned char kOpen = 0xAE;  // « in code page 850
constexpr unsigned char kClose = 0xAF; // »
// The number of names from AAAA to ZZZZ, 456976; name_index yields 0 to 456975 and so can index a
// table of this size.
constexpr int kNameCount = 26 * 26 * 26 * 26;

bool scan_short(const char* s, size_t n, size_t& i, int16_t& out) {
    long v;
    if (!Desk_Scan_Decimal(s, n, i, v)) return false;
    out = int16_t(v);
    return true;
}

std::string env_or_empty(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// The current folder as a system path.
std::string current_folder() {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return ".";
    return plat_path_from_native(buf);
}

// The open folder's path for the process table (the desk's own form when
// it is known).
std::string open_folder_path() {
    if (DESKV.folder_path[0]) return DESKV.folder_path;
    return current_folder();
}

// Index of a four-letter name AAAA..ZZZZ (either case), -1 for others.
int name_index(const char* name, size_t length) {
    if (length != 4) return -1;
    int v = 0;
    for (size_t i = 0; i < 4; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return -1;
        // Reads the name as a number in base 26: "AAAB" is 1, "AABA" is 26. Find_Free_Object_Name
        // reverses this.
        v = v * 26 + (c - 'A');
    }
    return v;
}

void free_open_list() {
    for (DESKTOP_OBJECT* o = DESKV.head; o;) {
        // The successor has to be fetched before the object is freed.
        DESKTOP_OBJECT* next = o->next;
        Free_Desk_Object(o);
        o = next;
    }
    DESKV.head = DESKV.tail = nullptr;
}

} // namespace

// Returns whether the file could be read. Width and height are filled in either way, starting from
// the minimum, so the caller can use them even after false.
bool Read_Layout_Size(const std::string& native, int min_w, int min_h, int* width, int* height) {
    *width = min_w;
    *height = min_h;
    std::string text;
    if (!Desk_Read_Whole_File(native, text)) return false;
    // A damaged file still counts as a layout: the positions stay as stored.
    long v[3] = {0, 0, 0};
    size_t i = 0;
    // Scanning stops at the first value that is missing or unreadable; it and those after it stay
    // 0, and the minimum then replaces a zero size.
    for (long& x : v)
        if (!Desk_Scan_Decimal(text.data(), text.size(), i, x)) break;
    long w = v[0], h = v[1];
    // A nonzero third value means the size is stored in units of 64: "10 8 1" gives 640 by 512,
    // while "640 512 0" is taken as it stands.
    if (v[2] != 0) {
        w *= 64;
        h *= 64;
    }
    // Beyond what a desk coordinate can hold nothing is drawn.
    if (w > 32767) w = 32767;
    if (h > 32767) h = 32767;
    *width = int(w < min_w ? min_w : w);
    *height = int(h < min_h ? min_h : h);
    return true;
}

namespace {

// #LAYOUT read into DESKV (multiple choice off only).
void read_layout() {
    // The visible area of the desk is the minimum, so the layout is not smaller than the window.
    DESKV.has_layout = Read_Layout_Size(plat_native("#LAYOUT"), DESKV.right - DESKV.left,
                                        DESKV.bottom - DESKV.top, &DESKV.layout_width, &DESKV.layout_height)
                           ? 1
                           : 0;
}

// Step 6 of the reader: scroll offsets, #LAYOUT for a folder without one,
// the scrollable area.
void finish_read() {
    if (DESKV.multiple_choice) return;
    // A saved scroll position is used for one read and then dropped; later reads start at the top
    // left again.
    if (DESKV.saved_scroll_valid) {
        DESKV.scroll_x = DESKV.saved_scroll_x;
        DESKV.scroll_y = DESKV.saved_scroll_y;
        DESKV.saved_scroll_valid = 0;
    } else {
        DESKV.scroll_x = DESKV.scroll_y = 0;
    }
    if (!DESKV.has_layout) {
        if (FILE* f = std::fopen(plat_native("#LAYOUT").c_str(), "w")) {
            // The size is already in full units, hence the closing 0, which keeps Read_Layout_Size
            // from multiplying it by 64. Once this file exists positions are read without the 1.25
            // scaling, which fits the index after the scaled list has been written back.
            std::fprintf(f, "%d %d %d\n", DESKV.layout_width, DESKV.layout_height, 0);
            if (std::fclose(f) == 0) DESKV.has_layout = 1;
        }
    }
    // The hook comes last because the offsets and the layout size must be settled before the
    // scroll area is updated.
    if (DESKV.scroll_area >= 0 && Desk_Index_Hooks.update_scrolling) Desk_Index_Hooks.update_scrolling();
}

void bind_class(DESKTOP_OBJECT* o) {
    // Looks the program number up directly first and, if it has no class, through the mapping. A
    // mapped number replaces o->sub, so the next index write stores the new number. class_entry
    // stays null when neither lookup finds a class.
    o->class_entry = Find_Program_Class(o->sub);
    if (o->class_entry) return;
    const int mapped = Map_Program_Class(o->sub);
    if (mapped > 0) {
        o->sub = int16_t(mapped);
        o->class_entry = Find_Program_Class(mapped);
    }
}

} // namespace

// Copies the numeric fields; the name and display name are left to the callers, which cut them to
// the object's buffers.
void Apply_Index_Line(const DESK_INDEX_LINE& l, DESKTOP_OBJECT* o) {
    o->kind = l.kind;
    o->sub = l.sub;
    o->changed_mask = l.changed_mask;
    o->compressed_mask = l.compressed_mask;
    o->state = l.state;
    o->x = l.x;
    o->y = l.y;
    o->id = int32_t(l.id);
}

void Bind_Program_Class(DESKTOP_OBJECT* object) {
    if (object) bind_class(object);
}

// Parses one entry from *pos: kind, sub, three hex words, x, y, id, name and «display name», as in
// "0 1 0000 0000 0005 100 80 42 AAAB «Text»". On success *pos moves behind what was read, so
// repeated calls walk through a whole index. On failure, which includes the end of the text, it
// returns 0 and leaves *pos and *out untouched.
int Parse_Index_Line(const char* s, size_t n, size_t* pos, DESK_INDEX_LINE* out) {
    DESK_INDEX_LINE l{};
    size_t i = *pos;
    if (!scan_short(s, n, i, l.kind) || !scan_short(s, n, i, l.sub) || !Desk_Scan_Hex_Word(s, n, i, l.changed_mask) ||
        !Desk_Scan_Hex_Word(s, n, i, l.compressed_mask) || !Desk_Scan_Hex_Word(s, n, i, l.state) || !scan_short(s, n, i, l.x) ||
        !scan_short(s, n, i, l.y) || !Desk_Scan_Decimal(s, n, i, l.id))
        return 0;
    while (i < n && Desk_Is_Space(s[i]))
        ++i;
    if (i >= n) return 0;
    size_t taken = 0;
    // A longer name is cut; its rest is no field of its own.
    while (i < n && !Desk_Is_Space(s[i]) && (unsigned char)s[i] != kOpen) {
        // The last byte is never filled, and l starts zeroed, so the name is always terminated.
        if (taken < sizeof l.name - 1) l.name[taken++] = s[i];
        ++i;
    }
    // These kinds are expected to have a display name, and the search for « below does not stop at
    // a line end for them. Read_Object_Description therefore cuts its text to a single line before
    // parsing.
    const bool named = l.kind <= 2 || l.kind == 6 || l.kind == 7;
    size_t k = i;
    if (!named) {
        // Other kinds carry no display name; take one that stands on the
        // same line all the same, so that the next line can be read.
        while (k < n && s[k] != '\n' && (unsigned char)s[k] != kOpen)
            ++k;
        if (k >= n || s[k] == '\n') {
            *pos = i;
            *out = l;
            return 1;
        }
    }
    while (k < n && (unsigned char)s[k] != kOpen)
        ++k;
    if (k < n) {
        ++k;
        size_t d = 0;
        while (k < n && (unsigned char)s[k] != kClose) {
            if (d < sizeof l.display_name - 1) l.display_name[d++] = s[k];
            ++k;
        }
        // has_display is set when the closing » was found. Without it the characters taken so far
        // stay in display_name, but Read_Object_Description rejects the line.
        if (k < n) {
            ++k;
            l.has_display = 1;
        }
    }
    *pos = k;
    *out = l;
    return 1;
}

// Writes the fields in the order in which Parse_Index_Line reads them; a change to one needs the
// same change in the other. The name is cut to 12 characters and the display name to 32.
int Format_Index_Line(const DESKTOP_OBJECT* o, char* buffer, size_t size) {
    char name[13], display[33];
    Copy_Cut(name, sizeof name, o->name);
    Copy_Cut(display, sizeof display, o->display_name);
    int n = std::snprintf(buffer, size, "%d %d %04x %04x %04x %d %d %ld %s %c%s%c\n", o->kind, o->sub,
                          unsigned(o->changed_mask), unsigned(o->compressed_mask), unsigned(o->state), o->x,
                          o->y, long(o->id), name, char(kOpen), display, char(kClose));
    if (n < 0) return 0;
    // snprintf reports the length it would have needed. When that does not fit, the length really
    // in the buffer is size - 1, so a caller never writes past it.
    return size_t(n) < size ? n : int(size) - 1;
}

int Write_Index_Line(FILE* file, const DESKTOP_OBJECT* object) {
    char line[192];
    const int n = Format_Index_Line(object, line, sizeof line);
    return std::fwrite(line, 1, size_t(n), file) == size_t(n) ? 1 : 0;
}

// Replaces the open list with the index of the current folder. The old objects are freed first, so
// pointers into the former list are invalid afterwards, even when no index can be read.
void Read_Desktop_Index() {
    free_open_list();
    // Must come before the entries: has_layout decides whether their positions are scaled, and the
    // layout size is what they then enlarge.
    if (!DESKV.multiple_choice) read_layout();

    {
        // The integrity test walks the desk; the folder being read stays
        // the current one.
        char here[4096];
        const bool known = ::getcwd(here, sizeof here) != nullptr;
        if (Check_Index_Read_Only((plat_path_from_native(known ? here : ".") + "/#DESKTOP").c_str()) && known &&
            ::chdir(here) != 0)
            return; // nothing is read from, or written into, another folder
    }

    std::string text;
    if (!Desk_Read_Whole_File(plat_native("#DESKTOP"), text)) {
        // An empty folder is still laid out, so that what is put into it
        // later keeps its place when the folder is read again.
        finish_read();
        return;
    }
    const std::string folder = open_folder_path();
    const int in_process_check = Check_Object_In_Process != nullptr;
    const char* s = text.data();
    const size_t n = text.size();
    size_t pos = 0;
    DESK_INDEX_LINE l;
    while (Parse_Index_Line(s, n, &pos, &l)) {
        if (!DESKV.has_layout) {
            // Without a #LAYOUT positions are enlarged by a quarter and the fraction dropped: 101
            // becomes 126.
            l.x = int16_t(l.x * 1.25);
            l.y = int16_t(l.y * 1.25);
        }
        DESKTOP_OBJECT* o = New_Desk_Object(l.kind == DESK_KIND_FOLDER ? "!" : l.name);
        if (!o) break;
        // Folders are created under "!", so the real name has to be put in afterwards.
        Copy_Cut(o->name, sizeof o->name, l.name);
        Apply_Index_Line(l, o);
        if (o->kind == DESK_KIND_COMPONENT && o->state == 5) {
            const std::string path = folder + "\\" + o->name;
            // State 5 is kept while the process check confirms the component. If it does not, or
            // no check is installed, the state becomes 6.
            if (!in_process_check || !Check_Object_In_Process(path.c_str(), 0)) o->state = 6;
        }
        if (o->kind == DESK_KIND_COMPONENT) bind_class(o);
        Copy_Cut(o->display_name, sizeof o->display_name, l.display_name);
        if (!DESKV.multiple_choice) {
            // Keeps a margin of 20 to the right of the object: with x 600, width 32 and a layout
            // of 640, 651 is past the edge and the layout grows to 652. The next line does the
            // same for the height.
            if (o->x + o->width + 19 >= DESKV.layout_width) DESKV.layout_width = o->x + o->width + 20;
            if (o->y + o->height + 19 >= DESKV.layout_height) DESKV.layout_height = o->y + o->height + 20;
            // A label wider than that margin: the layout reaches past its
            // end, so that it can be scrolled to whole.
            if (Desk_Index_Hooks.object_reach) {
                int right, bottom;
                Desk_Index_Hooks.object_reach(o, &right, &bottom);
                DESKV.layout_width = std::max(DESKV.layout_width, right);
                DESKV.layout_height = std::max(DESKV.layout_height, bottom);
            }
        }
    }
    finish_read();
}

// Returns 1 when each line and the close succeeded. With keep 0 the list is freed after writing,
// even if a write failed; if the file cannot be opened the function returns before that and the
// list stays.
int Write_Desktop_Index(int keep) {
    FILE* f = std::fopen(plat_native("#DESKTOP").c_str(), "w");
    if (!f) return 0;
    int ok = 1;
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        if (!Write_Index_Line(f, o)) ok = 0;
    if (std::fclose(f) != 0) ok = 0;
    if (!keep) free_open_list();
    return ok;
}

void Close_Desktop_Index() {
    Write_Desktop_Index(0);
}

// name needs room for five bytes. The name is not reserved: until an object in the list or a
// description file uses it, the next call finds the same one. Returns 0 when no name is left.
int Find_Free_Object_Name(char* name) {
    std::vector<unsigned char> used(kNameCount, 0); // 1 object, 2 description file only
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        const int k = name_index(o->name, std::strlen(o->name));
        if (k >= 0) used[size_t(k)] = 1;
    }
    // One scan of the folder for the description files.
    if (DIR* d = ::opendir(".")) {
        while (const dirent* e = ::readdir(d)) {
            const size_t len = std::strlen(e->d_name);
            if (len != 8 || strcasecmp(e->d_name + 4, ".QVE") != 0) continue;
            const int k = name_index(e->d_name, 4);
            // An object in the list takes precedence, so 2 remains for description files that no
            // listed object owns.
            if (k >= 0 && !used[size_t(k)]) used[size_t(k)] = 2;
        }
        ::closedir(d);
    }
    bool warned = false;
    for (int k = 0; k < kNameCount; ++k) {
        if (used[size_t(k)] == 1) continue;
        // Such a name is passed over, since a new object would take over the lost one's file. The
        // message appears once per call, however many are met, and those beyond the first free
        // name are not reported.
        if (used[size_t(k)] == 2) {
            if (!warned) {
                warned = true;
                const char* const lines[] = {"WARNUNG",
                                             "Verlorenes Objekt entdeckt!",
                                             CP850("Führen Sie die Menüfunktion"),
                                             CP850("\"sonstiges -> Integritätstest\""),
                                             "durch, um das Projekt wieder",
                                             "zu restaurieren"};
                Desk_Message(lines, 6);
            }
            continue;
        }
        // Takes base 26 digits from the right: k = 27 gives B, then B, then A twice, so "AABB".
        for (int i = 3, v = k; i >= 0; --i, v /= 26)
            name[i] = char('A' + v % 26);
        name[4] = 0;
        return 1;
    }
    return 0;
}

// Each buffer must hold 33 bytes. Without an active object they are left as they are; a missing
// title file or line gives an empty title.
void Read_Object_Titles(char* display, char* line1, char* line2, char* line3, char* line4) {
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    std::snprintf(display, 33, "%s", Pad_Text(o->display_name, 32));
    char* lines[4] = {line1, line2, line3, line4};
    FILE* f = std::fopen(plat_native(std::string(o->name) + ".TIT").c_str(), "rb");
    for (char* out : lines) {
        char buf[98] = "";
        if (f && std::fgets(buf, sizeof buf, f)) {
            const size_t len = std::strlen(buf);
            // A longer line's rest belongs to no other line.
            if (len == sizeof buf - 1 && buf[len - 1] != '\n') {
                int c;
                while ((c = std::fgetc(f)) != EOF && c != '\n') {
                }
            }
        } else {
            buf[0] = 0;
        }
        std::snprintf(out, 33, "%s", Pad_Text(buf, 32));
    }
    if (f) std::fclose(f);
}

void Load_Folder_Symbol() {
    MASK_LAYER* old = DESKV.folder_symbol;
    DESKV.folder_symbol = nullptr;
    DESKV.folder_symbol_count = 0;
    MASK_LAYER* layers = nullptr;
    int count = 0;
    if (Read_Mask_File((env_or_empty("DATA") + "\\AKTE.MSK").c_str(), &layers, &count, nullptr)) {
        DESKV.folder_symbol = layers;
        DESKV.folder_symbol_count = count;
    }
    // Set even when the file could not be read, so Ensure_Folder_Symbol does not try again on each
    // call.
    DESKV.folder_symbol_loaded = 1;
    if (!old) return;
    // The objects that share the old symbol take the new one before the
    // old one is freed.
    for (DESKTOP_OBJECT* list : {DESKV.head, DESKV.tools, DESKV.storage})
        for (DESKTOP_OBJECT* o = list; o; o = o->next)
            if (o->layers == old) {
                o->layers = DESKV.folder_symbol;
                o->layer_count = int16_t(DESKV.folder_symbol_count);
            }
    Free_Mask_Layers(old);
}

void Ensure_Folder_Symbol() {
    if (!DESKV.folder_symbol_loaded) Load_Folder_Symbol();
}

// Adds up the regular files in the current folder whose names begin with name in either case, so
// AAAB.QVE and AAAB.TIT both count for "AAAB". The result is in millions of bytes: 1500000 bytes
// give 1.5.
double Object_Files_Size(const char* name) {
    const size_t len = std::strlen(name);
    double bytes = 0;
    if (DIR* d = ::opendir(".")) {
        while (const dirent* e = ::readdir(d)) {
            if (strncasecmp(e->d_name, name, len) != 0) continue;
            struct stat st;
            if (::stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) bytes += double(st.st_size);
        }
        ::closedir(d);
    }
    return bytes * 1e-6;
}

// Fills in sizes that are still 0. One pass over the folder serves the objects with four-letter
// names, instead of one pass for each object.
void Size_Folder_Objects() {
    // Objects by their four-letter name; other names are sized one by one.
    std::unordered_map<int, DESKTOP_OBJECT*> by_name;
    std::vector<DESKTOP_OBJECT*> others;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        if (o->size != 0) continue;
        const int k = name_index(o->name, std::strlen(o->name));
        // name_index ignores case, so a second object with the same letters finds its key taken
        // and is sized by itself.
        if (k < 0 || !by_name.emplace(k, o).second) others.push_back(o);
    }
    if (!by_name.empty()) {
        std::unordered_map<int, double> bytes;
        if (DIR* d = ::opendir(".")) {
            const int dfd = ::dirfd(d);
            while (const dirent* e = ::readdir(d)) {
                // name_index reads four characters here without looking at the name's real length,
                // so shorter names have to be left out first.
                if (std::strlen(e->d_name) < 4) continue;
                const int k = name_index(e->d_name, 4);
                if (k < 0 || !by_name.count(k)) continue;
                struct stat st;
                if (::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) bytes[k] += double(st.st_size);
            }
            ::closedir(d);
        }
        for (auto& [k, o] : by_name) {
            auto it = bytes.find(k);
            o->size = it == bytes.end() ? 0 : it->second * 1e-6;
        }
    }
    for (DESKTOP_OBJECT* o : others)
        o->size = Object_Files_Size(o->name);
}

long Read_Max_Oid() {
    // Cleared first, so a missing or unreadable file leaves the counter at 0.
    DESK.max_oid = 0;
    const std::string home = DESK.home[0] ? DESK.home : env_or_empty("HOME");
    if (FILE* f = std::fopen(plat_native(home + "\\MAXOID.NUM").c_str(), "r")) {
        if (std::fscanf(f, "%ld", &DESK.max_oid) != 1) DESK.max_oid = 0;
        std::fclose(f);
    }
    return DESK.max_oid;
}

int Write_Max_Oid() {
    const std::string home = DESK.home[0] ? DESK.home : env_or_empty("HOME");
    FILE* f = std::fopen(plat_native(home + "\\MAXOID.NUM").c_str(), "w");
    if (!f) return 0;
    const bool written = std::fprintf(f, "%ld\n", DESK.max_oid) > 0;
    return (std::fclose(f) == 0 && written) ? 1 : 0;
}

// Counts up before returning: with 41 stored the new id is 42. The counter is written at once, so
// that a later Read_Max_Oid carries on after this id.
long Next_Object_Id() {
    ++DESK.max_oid;
    Write_Max_Oid();
    return DESK.max_oid;
}

namespace {
std::string env_value(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}
} // namespace

// Prepares the environment and DESK for a program run on a desk. A given pult sets HOME, ROOT and
// TEMP below itself; otherwise the inherited values are used. Returns 0, with DESK unchanged, when
// HOME or ROOT is empty.
int Set_Up_Tool_Desk(const char* pult) {
    if (pult && *pult) {
        // The copy keeps the text valid even if pult points at an environment value that the next
        // calls replace.
        const std::string desk = pult;
        QVESetEnv("HOME", desk.c_str(), 1);
        QVESetEnv("ROOT", (desk + "\\ROOT").c_str(), 1);
        QVESetEnv("TEMP", (desk + "\\TMP").c_str(), 1);
    }
    if (env_value("HOME").empty() || env_value("ROOT").empty()) return 0;
    if (env_value("TEMP").empty()) QVESetEnv("TEMP", (env_value("HOME") + "\\TMP").c_str(), 1);
    std::snprintf(DESK.home, sizeof DESK.home, "%s", env_value("HOME").c_str());
    std::snprintf(DESK.root, sizeof DESK.root, "%s", env_value("ROOT").c_str());
    std::snprintf(DESK.temp, sizeof DESK.temp, "%s", env_value("TEMP").c_str());
    // Comes after DESK.home is set, because the counter file is looked up there.
    Read_Max_Oid();
    return 1;
}

// folder is a path below ROOT with either separator; null or empty means ROOT itself at depth 0.
// If the directory cannot be entered, DESKV and its open list stay as they were.
int Enter_Tool_Folder(const char* folder) {
    const std::string levels = folder ? folder : "";
    std::string path = env_value("ROOT");
    int depth = 0;
    std::string part;
    for (size_t i = 0; i <= levels.size(); ++i) {
        // One pass beyond the end supplies a closing separator, so the last part is added like the
        // others: "AAAB/AAAC" gives two parts and depth 2. Empty parts and "." add nothing.
        const char c = i < levels.size() ? levels[i] : '\\';
        if (c == '\\' || c == '/') {
            if (!part.empty() && part != ".") {
                path += "\\" + part;
                ++depth;
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (::chdir(plat_native(path).c_str()) != 0) return 0;
    // The path must be stored before the index is read, since Read_Desktop_Index uses it for the
    // process check.
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", path.c_str());
    DESKV.depth = depth;
    Read_Desktop_Index();
    return 1;
}
