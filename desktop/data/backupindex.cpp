// The backup index of a medium: the header files <id>.<desk> of the backup
// path read into a list of entries and a tree of the desks and folders they
// came from; the categories a backup holds, the search for the backed-up
// component on the desk, and deleting a backup. What stands on a medium is
// outside input: every field is read with its width, names that go into a
// path must be plain, display names lose their control bytes.
#include "backupindex.h"

#include "data_int.h"
#include "deskdrive.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/path.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace deskdata;

// Read_Backup_Index appends an entry for each readable header and rebuilds the folder tree.
// Entries already in the list stay there, so Free_Backup_Index has to run first where a fresh list
// is wanted. The functions for categories, location and deletion work on current, which is set
// elsewhere, and do nothing while it is null.
BACKUP_INDEX Backup_Index = {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0};
// Desks are chained by next and hold their folders under child. Entries refer to the tree by desk
// and folder_id, not by pointer, so the tree can be freed without touching them.
BACKUP_FOLDER_TREE Backup_Folder_Tree = {nullptr, nullptr};
// Uses the same bits as the bit field of the entries in Backup_Categories.
int Backup_Compressed_Categories = 0;
BACKUP_CATEGORIES Backup_Categories = {};

namespace {

// A header line is read at most this long; the rest of a longer line is
// passed over.
constexpr size_t HEADER_LINE_MAX = 97;

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The number behind the last point of a desk path or file name; false when
// there is none.
bool number_behind_point(std::string text, long* number) {
    // "C:\Q\DESK.12\" gives 12. "DESK." and "DESK.12A" give false, because digits must follow the
    // point and nothing may follow them.
    while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    const size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || dot + 1 >= text.size()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older value would look
    // like a failure.
    errno = 0;
    const long n = std::strtol(text.c_str() + dot + 1, &end, 10);
    if (errno || end == text.c_str() + dot + 1 || *end) return false;
    *number = n;
    return true;
}

std::string home_path() {
    if (DESK.home[0]) return DESK.home;
    const char* h = QVEGetEnv("HOME");
    return h ? h : "";
}

// A question after a drive error: the error's lines, then the given ones.
bool ask_after_drive_error(std::initializer_list<const char*> more) {
    std::vector<const char*> p;
    for (int i = 0; const char* l = Crit_Error_Line(i); ++i)
        p.push_back(l);
    for (const char* l : more)
        p.push_back(l);
    if (Data_Question) return Data_Question(p.data(), int(p.size())) != 0;
    Init_Message();
    for (const char* l : p)
        Fill_Message(l);
    return Answer_is_Yes(1) == 1;
}

// Copies a display name from a medium: control bytes dropped, at most
// `keep` bytes.
void clean_display_name(const char* from, size_t n, char* out, size_t keep) {
    // k counts the kept bytes only, so dropped control bytes do not use up the limit. out needs
    // room for keep + 1 bytes.
    size_t k = 0;
    for (size_t i = 0; i < n && k < keep; ++i) {
        const unsigned char c = static_cast<unsigned char>(from[i]);
        if (c < 0x20 || c == 0x7F) continue;
        out[k++] = char(c);
    }
    out[k] = 0;
}

// A folder or component name from a medium may only name something in its
// own folder.
bool plain_object_name(const char* name, size_t longest) {
    // Callers allow 4 characters for a folder and 12 for a component.
    const size_t n = std::strlen(name);
    return n > 0 && n <= longest && Is_Plain_Stored_Name(name) && std::strcmp(name, ".") != 0;
}

// A header file held in memory, read line by line; CR LF and LF both end a
// line.
struct header_text {
    std::string bytes;
    // Stands at the start of a line or at the end of the bytes. read_header also moves it by hand,
    // past the object line.
    size_t pos = 0;

    bool at_end() const { return pos >= bytes.size(); }
    // The next line without its end, cut to `longest` bytes; false at the end.
    bool line(std::string& out, size_t longest = HEADER_LINE_MAX) {
        if (at_end()) return false;
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        size_t stop = end;
        if (stop > pos && bytes[stop - 1] == '\r') --stop;
        // The limit cuts only what is handed out; pos still moves past the whole line, so a long
        // line does not leave its rest to be read as the next one.
        out.assign(bytes, pos, std::min(stop - pos, longest));
        pos = end < bytes.size() ? end + 1 : end;
        return true;
    }
};

bool read_whole(const std::string& path, std::string& out) {
    const int fd = ::open(plat_native(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    out.clear();
    struct stat st;
    // The file size only reserves memory; the reading goes on until read delivers nothing more.
    if (fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(size_t(st.st_size));
    char block[16384];
    for (;;) {
        const ssize_t r = ::read(fd, block, sizeof block);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(block, size_t(r));
    }
    ::close(fd);
    return true;
}

// A new node starts with state -1 and the name for a deleted folder. Both stay unless
// Resolve_Backup_Folder_Names finds the folder on the desk or Mark_Folders_Unknown relabels it.
BACKUP_FOLDER_NODE* new_node(int32_t state, int32_t folder_id, int32_t level, int32_t desk, const char* name) {
    auto* n = static_cast<BACKUP_FOLDER_NODE*>(std::calloc(1, sizeof(BACKUP_FOLDER_NODE)));
    if (!n) return nullptr;
    n->state = state;
    n->folder_id = folder_id;
    n->expanded = 1;
    n->level = level;
    n->desk = desk;
    std::snprintf(n->name, sizeof n->name, "%s", name);
    std::snprintf(n->display_name, sizeof n->display_name, "%s", cp("gelöschter Ordner").c_str());
    return n;
}

BACKUP_FOLDER_NODE* desk_node(int32_t desk) {
    // at points to the link itself, not to a node, so a new desk can be hooked in at the end
    // without a special case for an empty list. The result is null when there is no memory.
    BACKUP_FOLDER_NODE** at = &Backup_Folder_Tree.desks;
    for (; *at; at = &(*at)->next)
        if ((*at)->desk == desk) return *at;
    *at = new_node(-1, 0, 0, desk, "");
    return *at;
}

// The child of parent with the folder id, made when missing.
BACKUP_FOLDER_NODE* folder_node(BACKUP_FOLDER_NODE* parent, int32_t id, int32_t level, const char* name) {
    BACKUP_FOLDER_NODE** at = &parent->child;
    // The id alone decides. Backups from the same folder share one node, which keeps the name from
    // the header read first.
    for (; *at; at = &(*at)->next)
        if ((*at)->folder_id == id) return *at;
    *at = new_node(-1, id, level, parent->desk, name);
    return *at;
}

// The lines the reading shows in the sheet's list area; nothing without a
// frame.
void show_reading_texts() {
    if (!QVEFrameHandle()) return;
    // The pointer stays hidden during the whole reading; Read_Backup_Index shows it again after
    // its loop.
    msHdCu();
    Set_RFont(0);
    pxFgc(GetQVEColor(-3));
    const int x = Backup_Index.list_left + 140, y = Backup_Index.list_top;
    const char* lines[] = {"     MOMENT BITTE", "Die Informationen zu den", " gesicherten Bauteilen",
                           "   werden eingelesen"};
    const int dy[] = {100, 130, 145, 160};
    for (int i = 0; i < 4; ++i)
        pxText(x, y + dy[i], lines[i], int(std::strlen(lines[i])));
    pxFlsh();
}

// The count shown last and when the screen was last flushed: the count is
// drawn at most 25 times a second (and once at the end), so that a medium
// of thousands of backups is not read at the pace of screen updates.
int shown_count = 0;
std::chrono::steady_clock::time_point shown_at;

void show_count(int old_count, int count) {
    if (!QVEFrameHandle()) return;
    char text[16];
    const int x = Backup_Index.list_left + 140, y = Backup_Index.list_top + 180;
    pxFgc(GetQVEColor(-1));
    // The old number is drawn over first at the same place and in the same width of 12, then the
    // new one follows in the text colour. The caller must therefore pass exactly the count that
    // was drawn last.
    std::snprintf(text, sizeof text, "%12d", old_count);
    pxText(x, y, text, int(std::strlen(text)));
    pxFgc(GetQVEColor(-3));
    std::snprintf(text, sizeof text, "%12d", count);
    pxText(x, y, text, int(std::strlen(text)));
    pxFlsh();
}

// Lets names such as "417.12" through. "." and ".." pass as well, but read_header turns them away
// because reading a folder gives no signature line.
bool digits_and_points(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
    return true;
}

// One header file read into an entry appended to the index; false when it
// gives none.
bool read_header(const std::string& path, const char* file_name, uint16_t date, uint16_t time) {
    header_text h;
    if (!read_whole(path, h.bytes)) return false;
    std::string line;
    if (!h.line(line) || line.compare(0, 8, "QVE-V1.0") != 0) return false;
    int depth = 0;
    if (!h.line(line) || std::sscanf(line.c_str(), "%d", &depth) != 1) return false;

    // folder_id is -1 when the place is unknown, 0 when the component lay directly on the desk,
    // and otherwise the id of its innermost folder.
    int32_t folder_id = -1, desk = 0;
    int a = 0, b = 0;
    BACKUP_FOLDER_NODE* node = nullptr;
    // For "417.12" a is 417 and b is 12; only the desk number b is used further.
    if (std::sscanf(file_name, "%d.%d", &a, &b) == 2) {
        desk = b;
        node = desk_node(desk);
        folder_id = 0;
    }
    // The folder lines are passed over in any case, so that the object line
    // is found even where no node can be made.
    for (int level = 1; level <= depth; ++level) {
        // A depth larger than the number of lines in the file ends here, so a wrong number cannot
        // keep the loop running.
        if (!h.line(line)) {
            folder_id = -1;
            break;
        }
        if (!node) continue;
        char name[16];
        int id = 0;
        // A bad folder line makes the place unknown and drops node, but the loop goes on to count
        // off the remaining levels.
        if (std::sscanf(line.c_str(), "%15s%d", name, &id) != 2 || !plain_object_name(name, 4)) {
            folder_id = -1;
            node = nullptr;
            continue;
        }
        node = folder_node(node, id, level, name);
        folder_id = node ? id : -1;
    }

    // The object line; its display name may run past the line end.
    const size_t object_start = h.pos;
    // The object line gets a higher limit than the other header lines, since the display name
    // follows the nine fields.
    if (!h.line(line, 1024)) return false;
    int kind, sub, x, y;
    unsigned changed, compressed, state;
    long id;
    char name[16];
    if (std::sscanf(line.c_str(), "%d%d%x%x%x%d%d%ld%15s", &kind, &sub, &changed, &compressed, &state, &x, &y, &id,
                    name) != 9)
        return false;
    // If the display name follows without a blank, %15s takes its opening mark along; the name
    // ends there.
    if (char* mark = std::strchr(name, '\xAE')) *mark = 0;
    if (!plain_object_name(name, 12)) return false;

    char display[33] = "";
    size_t after = h.bytes.size();
    // The search runs over the raw bytes from the start of the object line, not over line, because
    // the name may go past the line end. Without a closing mark the rest of the file counts as the
    // name, of which at most 32 bytes are kept.
    const size_t open = h.bytes.find('\xAE', object_start);
    if (open != std::string::npos) {
        size_t close = h.bytes.find('\xAF', open + 1);
        if (close == std::string::npos) close = h.bytes.size();
        clean_display_name(h.bytes.data() + open + 1, close - open - 1, display, 32);
        after = close;
        // The rest of the line of the closing mark.
        const size_t end = h.bytes.find('\n', after);
        after = end == std::string::npos ? h.bytes.size() : end + 1;
    }
    h.pos = after;

    // The symbol layers up to the 0xFE line.
    size_t layers_end = h.pos;
    // Moves from line start to line start, so a 0xFE byte within a line does not end the layers.
    // Without a mark the layers reach to the end of the file.
    while (layers_end < h.bytes.size() && h.bytes[layers_end] != '\xFE') {
        const size_t nl = h.bytes.find('\n', layers_end);
        layers_end = nl == std::string::npos ? h.bytes.size() : nl + 1;
    }
    int layer_count = 0;
    MASK_LAYER* layers = Parse_Mask_Layers(h.bytes.data() + h.pos, layers_end - h.pos, &layer_count, nullptr);

    auto* e = static_cast<BACKUP_INDEX_ENTRY*>(std::calloc(1, sizeof(BACKUP_INDEX_ENTRY)));
    DESKTOP_OBJECT* o = e ? New_Desk_Object("<empty>") : nullptr;
    // o is null when either allocation failed, so this one test covers both. The layers do not
    // belong to an object yet and must be freed here.
    if (!o) {
        std::free(e);
        Free_Mask_Layers(layers);
        return false;
    }
    std::snprintf(o->name, sizeof o->name, "%.12s", name);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", display);
    // The kind on the medium is read only to check that the line has nine fields; the object gets
    // 0 instead.
    o->kind = 0;
    o->sub = int16_t(sub);
    o->changed_mask = uint16_t(changed);
    o->compressed_mask = uint16_t(compressed);
    o->state = uint16_t(state);
    o->x = int16_t(x);
    o->y = int16_t(y);
    o->id = int32_t(id);
    o->width = o->height = 64;
    o->layers = layers;
    o->layer_count = int16_t(layer_count);
    // May be null for a class that is not registered. Delete_Backup then searches the category
    // folders of the medium.
    o->class_entry = Find_Program_Class(sub);

    e->date = date;
    e->time = time;
    e->folder_id = folder_id;
    e->desk = desk;
    std::snprintf(e->file_name, sizeof e->file_name, "%s", file_name);
    e->object = o;
    // The back link lets Delete_Backup take an entry out without walking the list.
    e->previous = Backup_Index.tail;
    if (Backup_Index.tail) Backup_Index.tail->next = e;
    else Backup_Index.head = e;
    Backup_Index.tail = e;
    return true;
}

// Without a folder this is the header's path, with one it is a category file's: "A:\S", "DEF" and
// "417.12" give "A:\S\DEF\417.12".
std::string medium_file(const char* folder, const char* file_name) {
    std::string p = Current_Backup_Path;
    if (folder && *folder) p = join_path(p, folder);
    return join_path(p, file_name);
}

// The category table of a class for a backup: registered, mapped, or the
// six built-in categories.
struct category_view {
    // Both pointers are borrowed from the class table or from strings that live as long as the
    // program; a view must not be given a temporary string.
    const char* short_name;
    const char* long_name;
};

std::vector<category_view> categories_of_class(int class_no) {
    std::vector<category_view> out;
    const PROGRAM_CLASS* c = Find_Program_Class(class_no);
    if (!c) {
        // A class that is not registered may be mapped to one that is; only a positive result is
        // looked up.
        const int mapped = Map_Program_Class(class_no);
        if (mapped > 0) c = Find_Program_Class(mapped);
    }
    if (c && c->categories) {
        for (int i = 0; i < c->category_count && i < BACKUP_CATEGORY_MAX; ++i)
            out.push_back({c->categories[i].short_name, c->categories[i].long_name});
        return out;
    }
    // Static, because the table returned below keeps a pointer into this string after the function
    // has ended.
    static const std::string plt = cp("Grafiken/Pläne");
    out = {{"DEF", "Eingabedaten"}, {"LST", "Drucklisten"}, {"PLT", plt.c_str()},
           {"RES", "Ergebnisse"},   {"SKZ", "Zeichnungen"}, {"ZWI", "Arbeitsdaten"}};
    return out;
}

bool first_line_of(FILE* f, std::string& out) {
    out.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        out += char(c);
    // An empty line is a line and returns true; false comes only when the file ends before any
    // character. A last line without LF still counts.
    if (c == EOF && out.empty()) return false;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

} // namespace

void Free_Backup_Folder_Tree(BACKUP_FOLDER_NODE* node) {
    while (node) {
        // next has to be read before the node is freed. The recursion follows child only, so its
        // depth is the number of folder levels and not the number of folders.
        BACKUP_FOLDER_NODE* next = node->next;
        Free_Backup_Folder_Tree(node->child);
        std::free(node);
        node = next;
    }
}

// Relabels the nodes of this level and everything below them. It serves for other desks, whose
// folder names are not looked up.
void Mark_Folders_Unknown(BACKUP_FOLDER_NODE* node) {
    for (; node; node = node->next) {
        node->state = 11;
        std::snprintf(node->display_name, sizeof node->display_name, "unbekannter Ordner");
        Mark_Folders_Unknown(node->child);
    }
}

void Free_Backup_Index() {
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e;) {
        BACKUP_INDEX_ENTRY* next = e->next;
        if (e->object) {
            // New_Desk_Object enters the object in a desk list, so it must be taken out there
            // before it is freed, or the list would keep a pointer to freed memory.
            Remove_Object_From_List(e->object);
            Free_Desk_Object(e->object);
        }
        std::free(e);
        e = next;
    }
    // current would point to a freed entry and is cleared with the list. The folder tree is left
    // as it is.
    Backup_Index.head = Backup_Index.tail = Backup_Index.current = nullptr;
    Backup_Index.chosen_count = 0;
}

// Reads all headers of the medium and returns how many gave an entry; 0 also stands for a missing
// medium folder or a retry that was declined. Folder names are settled only after the loop, when
// the tree is complete.
int Read_Backup_Index() {
    const std::string medium = Current_Backup_Path;
    for (;;) {
        Clear_Crit_Error();
        if (is_directory(medium.empty() ? "." : medium)) break;
        if (Report_Crit_Error(1) == 0) {
            say({"Das Verzeichnis", medium, "existiert nicht!", "", "Der Ladevorgang wird abgebrochen!", ""});
            return 0;
        }
        if (!ask_after_drive_error({"", "Noch einmal versuchen?"})) return 0;
    }
    show_reading_texts();
    Free_Backup_Folder_Tree(Backup_Folder_Tree.desks);
    // selected points into the tree just freed and has to go with it.
    Backup_Folder_Tree.desks = Backup_Folder_Tree.selected = nullptr;

    std::string pattern = medium;
    // A drive root such as "A:\" already ends in a separator and gives "A:\*.*"; "A:\S" becomes
    // "A:\S\*.*".
    if (!(pattern.size() == 3 && pattern[1] == ':' && pattern[2] == '\\')) pattern += "\\";
    pattern += "*.*";
    int count = 0;
    shown_count = 0;
    shown_at = std::chrono::steady_clock::now();
    DOS_FIND_BUFFER found{};
    bool searching = DOSFindFirstFile(pattern.c_str(), &found) == 0;
    // searching is false after the last file, so any remembers that a search was opened and has to
    // be closed, also after a break.
    bool any = searching;
    while (searching) {
        const std::string name = found.name ? found.name : "";
        // The length test makes sure that the name fits into the entry uncut; a cut name would
        // lead to other files later on.
        if (digits_and_points(name.c_str()) && name.size() < sizeof(BACKUP_INDEX_ENTRY::file_name)) {
            const std::string path = join_path(medium, name);
            Clear_Crit_Error();
            const int before = count;
            if (read_header(path, name.c_str(), found.date, found.time)) ++count;
            // After a drive error the user may go on with the next file; declining ends the loop
            // but keeps the entries read so far.
            if (Report_Crit_Error(1) && !ask_after_drive_error({"", "Weiter lesen?"})) break;
            if (count != before && std::chrono::steady_clock::now() - shown_at >= std::chrono::milliseconds(40)) {
                show_count(shown_count, count);
                shown_count = count;
                shown_at = std::chrono::steady_clock::now();
            }
        }
        searching = DOSFindNext(&found) == 0;
    }
    if (any) DOSFindClose(&found);
    // Draws the final number when the time limit in the loop held back the last updates.
    if (count != shown_count) show_count(shown_count, count);
    if (QVEFrameHandle()) msShCu();

    if (count == 0) {
        say({cp("Auf dem ausgewählten"), "Sicherungsmedium", "(Laufwerk/Pfad)", "befinden sich keine",
             "Bauteilsicherungen"});
        return 0;
    }
    long this_desk = 0;
    // Without a desk number of its own the program cannot tell its backups from those of others,
    // so the nodes keep the names they were created with.
    if (!number_behind_point(home_path(), &this_desk)) return count;
    BACKUP_FOLDER_NODE* own = nullptr;
    for (BACKUP_FOLDER_NODE* d = Backup_Folder_Tree.desks; d; d = d->next) {
        if (d->desk == this_desk) {
            own = d;
            continue;
        }
        std::snprintf(d->display_name, sizeof d->display_name, "fremder Schreibtisch");
        Mark_Folders_Unknown(d->child);
    }
    if (!own) return count;
    const char* name = QVEGetEnv("NAME");
    clean_display_name(name ? name : "", name ? std::strlen(name) : 0, own->display_name,
                       sizeof own->display_name - 1);
    // The names are looked up from the folder ROOT below the home folder, which holds the first
    // level of the tree.
    Resolve_Backup_Folder_Names(own->child, join_path(home_path(), "ROOT").c_str());
    Backup_Folder_Tree.selected = Backup_Folder_Tree.desks;
    return count;
}

// Gives the nodes of one level the display names from the #DESKTOP file in path and then goes down
// into the folders it found. Nodes without a match keep their earlier name and state.
void Resolve_Backup_Folder_Names(BACKUP_FOLDER_NODE* first, const char* path) {
    if (!first || !path) return;
    const std::string folder = path;
    std::string text;
    if (read_whole(join_path(folder, "#DESKTOP"), text)) {
        header_text t{text, 0};
        std::string line;
        while (t.line(line, 118)) {
            int kind, sub, x, y;
            unsigned m1, m2, state;
            long id;
            char name[16];
            if (std::sscanf(line.c_str(), "%d%d%x%x%x%d%d%ld%15s", &kind, &sub, &m1, &m2, &state, &x, &y, &id,
                            name) != 9)
                break;
            if (kind != DESK_KIND_FOLDER) continue;
            for (BACKUP_FOLDER_NODE* n = first; n; n = n->next) {
                // Id and name must both agree. A folder of the same name with another id is a
                // different one, and the node goes on counting as deleted.
                if (n->folder_id != id || std::strcmp(n->name, name) != 0) continue;
                const size_t open = line.find('\xAE');
                if (open != std::string::npos) {
                    size_t close = line.find('\xAF', open + 1);
                    if (close == std::string::npos) close = line.size();
                    clean_display_name(line.data() + open + 1, close - open - 1, n->display_name,
                                       sizeof n->display_name - 1);
                }
                // The state changes from -1 to the folder's sub value, which the recursion below
                // tests.
                n->state = sub;
                break;
            }
        }
    }
    // Folders that were not found still have state -1 and are not entered, so their subfolders
    // also keep the name for deleted folders.
    for (BACKUP_FOLDER_NODE* n = first; n; n = n->next)
        if (n->child && n->state > 0) Resolve_Backup_Folder_Names(n->child, join_path(folder, n->name).c_str());
}

// Rebuilds the category list for the current entry by looking for its file in each category
// folder. The list is emptied first, so it is also empty when there is no current entry.
void Collect_Backup_Categories() {
    Backup_Categories.count = 0;
    Backup_Compressed_Categories = 0;
    const BACKUP_INDEX_ENTRY* e = Backup_Index.current;
    if (!e || !e->object) return;
    const std::vector<category_view> table = categories_of_class(e->object->sub);
    for (size_t i = 0; i < table.size() && i < BACKUP_CATEGORY_MAX; ++i) {
        // The short name becomes part of a path, so an empty or unsuitable one is passed over.
        if (!Is_Plain_Stored_Name(table[i].short_name) || !table[i].short_name[0]) continue;
        const std::string path = medium_file(table[i].short_name, e->file_name);
        FILE* f = std::fopen(plat_native(path).c_str(), "rb");
        if (!f) continue;
        // The type byte has to be read before the seek to the end that measures the file.
        const int type = std::fgetc(f);
        long length = -1;
        if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
        std::fclose(f);
        // A category file of the type byte alone holds no file.
        if (length <= 1) continue;
        BACKUP_CATEGORY& c = Backup_Categories.entries[Backup_Categories.count++];
        std::memset(&c, 0, sizeof c);
        std::snprintf(c.long_name, sizeof c.long_name, "%s", table[i].long_name);
        std::snprintf(c.short_name, sizeof c.short_name, "%s", table[i].short_name);
        c.chosen = 0;
        c.file_count = 1;
        // The bit follows the place in the class table, not the place in the result. If only DEF
        // and PLT of the built-in table are present, they are entries 0 and 1 but carry the bits 1
        // and 4.
        c.bit = uint16_t(1u << i);
        // The length of the whole category file with type byte, heads and tails, capped at the
        // largest 32-bit value.
        c.bytes = length > 0x7FFFFFFF ? 0x7FFFFFFF : int(length);
        if (type == 'C') Backup_Compressed_Categories |= c.bit;
    }
}

// Compares the first history line in a backup header with that of the component's .HIS file.
// header is read on from its present position, which must lie before the 0xFE line; the stream
// stays open and belongs to the caller. An empty history file gives 0.
int Same_First_History_Line(FILE* header, const char* folder, const char* name) {
    if (!header || !folder || !name) return 0;
    FILE* his = std::fopen(plat_native(join_path(folder, std::string(name) + ".HIS")).c_str(), "rb");
    if (!his) return 0;
    std::string line;
    bool marked = false;
    while (first_line_of(header, line)) {
        if (!line.empty() && line[0] == '\xFE') {
            marked = true;
            break;
        }
    }
    std::string from_header, from_history;
    if (marked) first_line_of(header, from_header);
    const bool have_history = first_line_of(his, from_history);
    std::fclose(his);
    return marked && have_history && from_header == from_history ? 1 : 0;
}

// Follows the folder levels of the current backup from ROOT down and returns 1 only if each
// folder, the component and its first history line still agree with the header. The outputs are
// set only then; path_out must hold 261 bytes, and either pointer may be null.
int Locate_Backed_Up_Component(char* path_out, long* id_out) {
    const BACKUP_INDEX_ENTRY* e = Backup_Index.current;
    // An active desk object takes precedence over the object read from the backup.
    const DESKTOP_OBJECT* o = Active_Desk_Object ? Active_Desk_Object : (e ? e->object : nullptr);
    if (!e || !o) return 0;
    long this_desk = 0, entry_desk = 0;
    // The ids in the header are compared with this desk's #DESKTOP files, so a backup from another
    // desk is turned away before its file is opened.
    if (!number_behind_point(home_path(), &this_desk) || !number_behind_point(e->file_name, &entry_desk) ||
        this_desk != entry_desk)
        return 0;
    FILE* h = std::fopen(plat_native(medium_file(nullptr, e->file_name)).c_str(), "rb");
    if (!h) return 0;
    std::string line;
    int depth = -1;
    if (!first_line_of(h, line) || line.compare(0, 8, "QVE-V1.0") != 0 || !first_line_of(h, line) ||
        std::sscanf(line.c_str(), "%d", &depth) != 1 || depth < 0) {
        std::fclose(h);
        return 0;
    }
    const char* root = QVEGetEnv("ROOT");
    std::string path = root ? root : "";
    for (int level = 0; level < depth; ++level) {
        char name[16];
        long id = 0;
        // Each level must be listed under the same id and also exist as a folder. path grows only
        // after these checks, because both look into the parent.
        if (!first_line_of(h, line) || std::sscanf(line.c_str(), "%15s%ld", name, &id) != 2 ||
            !plain_object_name(name, 4) || Find_Folder_Entry(path.c_str(), name) != id ||
            !is_directory(join_path(path, name))) {
            std::fclose(h);
            return 0;
        }
        path = join_path(path, name);
    }
    // Find_Folder_Entry returns 0 for a name it does not find, so an object with id 0 must be
    // refused before the comparison. The stream now stands behind the folder lines, where
    // Same_First_History_Line goes on to the mark.
    if (o->id <= 0 || !plain_object_name(o->name, 12) || Find_Folder_Entry(path.c_str(), o->name) != o->id ||
        !Same_First_History_Line(h, path.c_str(), o->name)) {
        std::fclose(h);
        return 0;
    }
    std::fclose(h);
    const std::string full = join_path(path, o->name);
    // 260 characters and the terminator just fill the caller's buffer; a longer path is refused
    // and not cut.
    if (full.size() > 260) return 0;
    if (path_out) std::snprintf(path_out, 261, "%s", full.c_str());
    if (id_out) *id_out = o->id;
    return 1;
}

// Removes the current entry from the index and its files from the medium. The question is asked
// only for a single backup; with a multiple choice the caller has to have asked.
void Delete_Backup() {
    BACKUP_INDEX_ENTRY* e = Backup_Index.current;
    if (!e) return;
    if (!DESKV.multiple_choice) {
        const std::string l1 = cp("Die Sicherung des ausgewählten");
        const std::string l3 = cp("soll gelöscht werden?");
        const char* lines[] = {l1.c_str(), "Bauteils auf dem Sicherungsmedium", l3.c_str()};
        int yes;
        if (Data_Question) {
            yes = Data_Question(lines, 3);
        } else {
            Init_Message();
            for (const char* l : lines)
                Fill_Message(l);
            yes = Answer_is_Yes(1) == 1;
        }
        if (!yes) return;
    }
    if (e->previous) e->previous->next = e->next;
    else Backup_Index.head = e->next;
    if (e->next) e->next->previous = e->previous;
    else Backup_Index.tail = e->previous;
    if (e->chosen && Backup_Index.chosen_count > 0) --Backup_Index.chosen_count;

    // The file name and the class are fetched before the object and the entry are freed, since the
    // file deletion below still needs both.
    const std::string file_name = e->file_name;
    const PROGRAM_CLASS* c = e->object ? e->object->class_entry : nullptr;
    if (e->object) {
        Remove_Object_From_List(e->object);
        Free_Desk_Object(e->object);
        e->object = nullptr;
    }
    remove_file(medium_file(nullptr, file_name.c_str()));
    if (c && c->categories) {
        for (int i = 0; i < c->category_count; ++i)
            if (Is_Plain_Stored_Name(c->categories[i].short_name) && c->categories[i].short_name[0])
                remove_file(medium_file(c->categories[i].short_name, file_name.c_str()));
    } else {
        // Without a category list: the backup's file in every category
        // folder of the medium (names of at most three characters).
        std::string pattern = Current_Backup_Path;
        if (!(pattern.size() == 3 && pattern[1] == ':' && pattern[2] == '\\')) pattern += "\\";
        pattern += "*.*";
        // The folder names are collected first and the search is closed before a file is deleted,
        // so the search does not run over a medium that is changing.
        std::vector<std::string> folders;
        DOS_FIND_BUFFER found{};
        if (DOSFindFirstDirectory(pattern.c_str(), &found) == 0) {
            do {
                const std::string name = found.name ? found.name : "";
                if (!name.empty() && name.size() <= 3 && Is_Plain_Stored_Name(name.c_str()) && name != ".")
                    folders.push_back(name);
            } while (DOSFindNext(&found) == 0);
            DOSFindClose(&found);
        }
        for (const std::string& f : folders) {
            const std::string target = medium_file(f.c_str(), file_name.c_str());
            // Other short folders may lie on the medium too; a file is removed only where a
            // regular one of this name exists.
            if (is_regular_file(target)) remove_file(target);
        }
    }
    std::free(e);
    Backup_Index.current = nullptr;
    // The active object may be the one freed above, so the pointer is cleared along with current.
    Active_Desk_Object = nullptr;
}

// Builds one text line from the file name, date, time, desk, folder id and object. Date and time
// are packed in the DOS way: date 22629 is day 5, month 3 and 1980 + 44, shown as 05.03.2024, and
// time 24773 is 12:06:10, with seconds stored in steps of two.
std::string Backup_Entry_Line(const BACKUP_INDEX_ENTRY* e) {
    if (!e) return "";
    char head[96];
    std::snprintf(head, sizeof head, "%-15s %02u.%02u.%04u %02u:%02u:%02u  %d  %d  ", e->file_name, e->date & 31u,
                  (e->date >> 5) & 15u, 1980u + (e->date >> 9), e->time >> 11, (e->time >> 5) & 63u,
                  (e->time & 31u) * 2u, int(e->desk), int(e->folder_id));
    std::string out = head;
    if (!e->object) return out;
    const DESKTOP_OBJECT* o = e->object;
    char object[96];
    std::snprintf(object, sizeof object, "%d %d %04x %04x %04x %d %d %ld %s", int(o->kind), int(o->sub),
                  unsigned(o->changed_mask), unsigned(o->compressed_mask), unsigned(o->state), int(o->x), int(o->y),
                  long(o->id), o->name);
    out += object;
    out += "  \"";
    out += o->display_name;
    out += "\"";
    return out;
}

// Reads one line of name, blank and size: "EFG.LST 1200" gives the name "EFG.LST" and 1200. A 0xFE
// byte in front is not skipped here and would become part of the name. size and plain may be null,
// and on a result of 0 neither they nor name are changed.
int Read_Backup_Entry_Head(FILE* file, char* name, size_t name_size, long long* size, int* plain) {
    if (!file || !name || name_size == 0) return 0;
    std::string line;
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        if (line.size() >= 300) return 0;
        line += char(c);
    }
    // A head without its LF was cut off by the end of the file and does not count.
    if (c != '\n') return 0;
    // The last blank separates the size, so the name itself may contain blanks.
    const size_t blank = line.find_last_of(' ');
    if (blank == std::string::npos || blank + 1 >= line.size()) return 0;
    long long n = 0;
    for (size_t i = blank + 1; i < line.size(); ++i) {
        // The limit is tested before the multiplication: n is then at most 2 to the power of 50,
        // and ten times that plus 9 still fits into 64 bits.
        if (line[i] < '0' || line[i] > '9' || n > (1LL << 50)) return 0;
        n = n * 10 + (line[i] - '0');
    }
    // The name takes blank bytes and a terminator, so a buffer of exactly blank bytes is too
    // small.
    if (blank >= name_size) return 0;
    std::memcpy(name, line.data(), blank);
    name[blank] = 0;
    if (size) *size = n;
    // A zero byte inside the name makes strlen shorter than blank. Such a name is reported as not
    // plain, because later string calls would see only its first part.
    if (plain) *plain = std::strlen(name) == blank && Is_Plain_Stored_Name(name) ? 1 : 0;
    return 1;
}
