// The integrity test: read-only attributes of the desk folder cleared,
// then the project folders walked from ROOT and each folder index repaired
// against the folder's object descriptions. The index is read leniently
// here (each line on its own, names and display names within their
// widths): the test exists for the very files the normal reader gives up
// on.
#include "integrity.h"

#include "desk_int.h"

#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "progreg.h"

#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

INTEGRITY_COUNTS Integrity_Counts{};
INTEGRITY_HOOKS Integrity_Hooks{};

namespace {

namespace fs = std::filesystem;

// One entry of the folder being checked.
struct TEST_NODE {
    char name[13];
    char display_name[33];
    int16_t kind, sub;
    uint16_t changed_mask, compressed_mask, state;
    int16_t x, y;
    int32_t id;
    int adapted; // the class number was adapted: its description follows
    TEST_NODE* next;
};

// The module buffers of one run: the folder path (system path) and the
// project path text shown in the protocol.
std::string g_folder_path;
std::string g_project_text;
// Files seen by the attribute pass (for the progress marks).
long g_entries = 0;
// Folders whose read-only index has been tested in this run.
std::set<std::string> g_tested;

void line(int kind, const std::string& text) {
    if (Integrity_Hooks.line) Integrity_Hooks.line(kind, text.c_str());
}
void separator() {
    if (Integrity_Hooks.separator) Integrity_Hooks.separator();
}
void progress_mark() {
    if (Integrity_Hooks.progress_mark) Integrity_Hooks.progress_mark();
}
template <typename... A> std::string format(const char* f, A... a) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, f, a...);
    return buffer;
}

std::string in_folder(const std::string& folder, const std::string& name) {
    std::string p = folder;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + name;
}

bool is_upper_name(const std::string& s) {
    if (s.size() != 4) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}
bool is_letter_name(const std::string& s) {
    if (s.size() != 4) return false;
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127) return false;
    return true;
}
std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool has_display_name(int kind) {
    return kind <= 2 || kind == 6 || kind == 7;
}

// The next index line of `text` from `pos` as a node (the name within its
// width, the display name for the kinds that have one); `pos` then stands
// at the start of the following line. False when the nine leading fields
// are not all there.
bool next_line(const std::string& text, size_t* pos, TEST_NODE* n) {
    DESK_INDEX_LINE l{};
    if (!Parse_Index_Line(text.data(), text.size(), pos, &l)) return false;
    while (*pos < text.size() && text[*pos] != '\n')
        ++*pos;
    if (*pos < text.size()) ++*pos;
    std::memset(n, 0, sizeof *n);
    std::snprintf(n->name, sizeof n->name, "%s", l.name);
    if (has_display_name(l.kind)) std::snprintf(n->display_name, sizeof n->display_name, "%s", l.display_name);
    n->kind = l.kind;
    n->sub = l.sub;
    n->changed_mask = l.changed_mask;
    n->compressed_mask = l.compressed_mask;
    n->state = l.state;
    n->x = l.x;
    n->y = l.y;
    n->id = int32_t(l.id);
    return true;
}

// The class adaptation of components whose class is not registered.
int adapted_class(int sub) {
    static const struct {
        int from, to;
    } table[] = {{3, 103},  {13, 103}, {4, 104},   {14, 104},  {5, 105},  {15, 105}, {20, 220},
                 {120, 220}, {21, 121}, {42, 242}, {142, 242}, {90, 91}};
    if (Find_Program_Class(sub)) return sub;
    for (const auto& t : table)
        if (t.from == sub) return Find_Program_Class(t.to) ? t.to : sub;
    return sub;
}

DESKTOP_OBJECT as_object(const TEST_NODE* n) {
    DESKTOP_OBJECT o{};
    std::snprintf(o.name, sizeof o.name, "%s", n->name);
    std::snprintf(o.display_name, sizeof o.display_name, "%s", has_display_name(n->kind) ? n->display_name : "");
    o.kind = n->kind;
    o.sub = n->sub;
    o.changed_mask = n->changed_mask;
    o.compressed_mask = n->compressed_mask;
    o.state = n->state;
    o.x = n->x;
    o.y = n->y;
    o.id = n->id;
    return o;
}

void free_nodes(TEST_NODE* n) {
    while (n) {
        TEST_NODE* next = n->next;
        delete n;
        n = next;
    }
}

// Files of a folder (names as on disk), in byte order.
std::vector<std::string> files_of(const std::string& native) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(native, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() != fs::file_type::regular) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool has_qve_extension(const std::string& name, std::string* base) {
    if (name.size() < 4) return false;
    const std::string ext = name.substr(name.size() - 4);
    if (upper(ext) != ".QVE") return false;
    if (base) *base = name.substr(0, name.size() - 4);
    return true;
}

bool exists(const std::string& native) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(native, ec));
}

void check_read_only(const std::string& native, const std::string& shown) {
    line(INTEGRITY_INFO, format("Verzeichnis: %s", shown.c_str()));
    std::vector<std::string> files, folders;
    std::error_code ec;
    for (auto it = fs::directory_iterator(native, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code sec;
        const fs::file_type t = it->symlink_status(sec).type();
        // Links are never followed: what they point at lies outside the desk.
        if (t == fs::file_type::directory)
            folders.push_back(it->path().filename().string());
        else if (t == fs::file_type::regular)
            files.push_back(it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& f : files) {
        ++g_entries;
        if (g_entries == 1 || g_entries % 10 == 0) progress_mark();
        const std::string path = native + "/" + f;
        unsigned attrib = 0;
        if (plat_fs_get_attrib(path.c_str(), &attrib) != 0 || !(attrib & PLAT_ATTR_READONLY)) continue;
        if (plat_fs_change_attrib(path.c_str(), 0, PLAT_ATTR_READONLY) == 0 &&
            plat_fs_get_attrib(path.c_str(), &attrib) == 0 && !(attrib & PLAT_ATTR_READONLY))
            ++Integrity_Counts.read_only_cleared;
        else
            ++Integrity_Counts.read_only_failed;
    }
    for (const std::string& d : folders)
        check_read_only(native + "/" + d, in_folder(shown, plat_path_from_native(d)));
}

// The folder of an index path, as the key of the once-per-run guard.
std::string folder_key(const char* index_path) {
    std::string native = plat_native(index_path ? index_path : "");
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(native), ec).lexically_normal();
    return p.parent_path().string();
}

// Reads the folder's index into a list; false when a node could not be
// allocated (the memory flag is then set).
bool read_index(const std::string& native_folder, TEST_NODE** head, TEST_NODE** tail, int* entries, int* changes) {
    std::string text;
    if (!Desk_Read_Whole_File(native_folder + "/#DESKTOP", text)) return true;
    size_t pos = 0;
    TEST_NODE n;
    while (next_line(text, &pos, &n)) {
        if (!is_upper_name(n.name)) {
            ++Integrity_Counts.removed;
            ++*changes;
            continue;
        }
        if (n.kind == 1) {
            const int to = adapted_class(n.sub);
            if (to != n.sub) {
                n.sub = int16_t(to);
                n.adapted = 1;
                ++Integrity_Counts.adapted;
                ++*changes;
            }
        }
        TEST_NODE* node = new (std::nothrow) TEST_NODE(n);
        if (!node) {
            Integrity_Counts.memory_failed = 1;
            return false;
        }
        node->next = nullptr;
        (*tail ? (*tail)->next : *head) = node;
        *tail = node;
        ++*entries;
    }
    return true;
}

void check_folder(int depth) {
    const std::string folder = g_folder_path;
    const std::string native = plat_native(folder);
    ++Integrity_Counts.folders;
    line(INTEGRITY_HEADING, format("untersuche Projekt: %s", g_project_text.c_str()));
    line(INTEGRITY_INFO, format("Verzeichnis %s", folder.c_str()));
    separator();
    const std::string index = in_folder(folder, "#DESKTOP");
    line(INTEGRITY_INFO, format(" .... lese %s", index.c_str()));
    // Checked in this run: reading the folder later does not test again.
    g_tested.insert(folder_key(index.c_str()));

    TEST_NODE *head = nullptr, *tail = nullptr;
    int entries = 0, changes = 0;
    const bool read = read_index(native, &head, &tail, &entries, &changes);
    line(INTEGRITY_INFO, format(" .... %d Eintr\x84ge gefunden", entries));
    if (!read) {
        free_nodes(head);
        return;
    }

    // Description names in another case are put in capitals, so that
    // they count as the objects they describe; only names that cannot be
    // object names are removed.
    for (const std::string& f : files_of(native)) {
        std::string base;
        if (!has_qve_extension(f, &base) || (is_upper_name(base) && f.substr(4) == ".QVE")) continue;
        if (!is_letter_name(base)) continue;
        const std::string target = upper(base) + ".QVE";
        if (exists(native + "/" + target)) continue;
        std::error_code ec;
        fs::rename(native + "/" + f, native + "/" + target, ec);
    }

    // Descriptions written anew for entries that have none; the entries
    // whose class was adapted get theirs rewritten as well, since index and
    // description of an object are always written together.
    for (TEST_NODE* n = head; n; n = n->next) {
        const std::string qve = std::string(n->name) + ".QVE";
        if (exists(native + "/" + qve)) {
            if (n->adapted)
                if (FILE* f = std::fopen((native + "/" + qve).c_str(), "wb")) {
                    const DESKTOP_OBJECT o = as_object(n);
                    Write_Index_Line(f, &o);
                    std::fclose(f);
                }
            continue;
        }
        const std::string shown = in_folder(folder, qve);
        line(INTEGRITY_REPAIR, format(" .... erzeuge %s", shown.c_str()));
        const DESKTOP_OBJECT o = as_object(n);
        if (FILE* f = std::fopen((native + "/" + qve).c_str(), "wb")) {
            Write_Index_Line(f, &o);
            std::fclose(f);
            ++Integrity_Counts.recreated;
        } else {
            line(INTEGRITY_REPAIR, " ???? Datei kann nicht ge\x94\x66\x66net werden");
        }
    }

    // The folder's descriptions: invalid names removed, lost objects taken
    // back.
    for (const std::string& f : files_of(native)) {
        std::string base;
        if (!has_qve_extension(f, &base)) continue;
        if (!is_upper_name(base)) {
            if (is_letter_name(base)) continue; // its capital form is taken: left alone
            std::error_code ec;
            if (fs::remove(native + "/" + f, ec)) {
                ++Integrity_Counts.removed;
                ++changes;
            }
            continue;
        }
        if (f.substr(4) != ".QVE") continue; // a second spelling of a name in capitals
        bool known = false;
        for (TEST_NODE* n = head; n && !known; n = n->next)
            known = base == n->name;
        if (known) continue;
        const std::string shown = in_folder(folder, f);
        TEST_NODE n;
        std::string text;
        size_t pos = 0;
        if (!Desk_Read_Whole_File(native + "/" + f, text) || !next_line(text, &pos, &n)) {
            line(INTEGRITY_REPAIR, format(" .... irreparables Objekt \"%s\" entdeckt:", shown.c_str()));
            ++Integrity_Counts.irreparable;
            continue;
        }
        // The file's name is the object's name: its other files bear it.
        std::snprintf(n.name, sizeof n.name, "%s", base.c_str());
        TEST_NODE* node = new (std::nothrow) TEST_NODE(n);
        if (!node) {
            Integrity_Counts.memory_failed = 1;
            break;
        }
        node->next = nullptr;
        (tail ? tail->next : head) = node;
        tail = node;
        ++Integrity_Counts.taken_back;
        ++changes;
        if (n.kind == 2)
            line(INTEGRITY_REPAIR, format(" .... verlorenes Projekt \"%s\" entdeckt", n.display_name));
        else if (n.kind == 1 || n.kind == 6)
            line(INTEGRITY_REPAIR, format(" .... verlorenes Bauteil \"%s\" entdeckt", n.display_name));
    }

    if (changes) {
        line(INTEGRITY_HEADING, " .... restauriere Projekt");
        if (FILE* f = std::fopen((native + "/#DESKTOP").c_str(), "wb")) {
            for (TEST_NODE* n = head; n; n = n->next) {
                const DESKTOP_OBJECT o = as_object(n);
                Write_Index_Line(f, &o);
            }
            std::fclose(f);
        } else {
            line(INTEGRITY_REPAIR, "#DESKTOP kann nicht ge\x94\x66\x66net werden");
        }
    } else {
        line(INTEGRITY_PLAIN, " .... Projekt ist ok");
    }
    line(INTEGRITY_PLAIN, "");

    // Objects other than folders are counted and let go; the folders are
    // checked in index order below this one.
    const std::string own_path = g_folder_path, own_text = g_project_text;
    for (TEST_NODE* n = head; n;) {
        TEST_NODE* next = n->next;
        if (n->kind != 2) {
            ++Integrity_Counts.components;
        } else if (!Integrity_Counts.memory_failed) {
            g_folder_path = in_folder(own_path, n->name);
            g_project_text = own_text + " -> " + n->display_name;
            // The path's width bounds the depth (a folder linked into
            // itself cannot lead the walk on for ever).
            if (g_folder_path.size() <= DESK_PATH_MAX && depth < DESK_PATH_MAX / 5) check_folder(depth + 1);
        }
        delete n;
        n = next;
    }
    g_folder_path = own_path;
    g_project_text = own_text;
}

std::string desk_home() {
    if (DESK.home[0]) return DESK.home;
    const char* home = QVEGetEnv("HOME");
    return home ? home : "";
}

void run(bool own_folder) {
    // Without a desk there is nothing of it to check (and no ROOT to walk).
    if (desk_home().empty()) return;
    // At the desk's start-up and while the desk selection is up no folder
    // is open: nothing is written (an empty list would empty the index).
    own_folder = own_folder && !DESK.sheet_open && !DESK.startup_mode;
    if (own_folder && Integrity_Hooks.write_open_folder) Integrity_Hooks.write_open_folder();
    if (Integrity_Hooks.open_protocol) Integrity_Hooks.open_protocol();
    const char* name = QVEGetEnv("NAME");
    std::string text = name ? name : "";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    if (!name) text = "Schreibtisch";
    Integrity_Counts = INTEGRITY_COUNTS{};
    if (Integrity_Hooks.busy) Integrity_Hooks.busy(1);

    const std::string home = desk_home();
    line(INTEGRITY_HEADING, CP850("überprüfe Zugriffsrechte"));
    separator();
    g_entries = 0;
    Check_Read_Only_Files(home.c_str());
    separator();
    if (Integrity_Counts.read_only_cleared > 0)
        line(INTEGRITY_REPAIR,
             format("Read-Only-Flag von %d Dateien zur\x81\x63kgesetzt", Integrity_Counts.read_only_cleared));
    else if (Integrity_Counts.read_only_failed == 0)
        line(INTEGRITY_PLAIN, "Zugriffsrechte sind in Ordnung");
    line(INTEGRITY_PLAIN, "");
    if (Integrity_Counts.read_only_failed > 0) {
        const char* const lines[] = {"Einige zum Schreibtisch geh\x94rende Dateien",
                                     "sind vom Betriebssystem als 'schreibgesch\x81tzt'",
                                     "deklariert. QVE besitzt derzeit nicht das Recht,",
                                     "diesen Zustand zu \x84ndern.",
                                     " ",
                                     "Dies kann zu fatalen Abst\x81rzen f\x81hren!"};
        if (Integrity_Hooks.warning)
            Integrity_Hooks.warning(lines, 6);
        else
            Desk_Message(lines, 6);
    }

    g_folder_path = in_folder(home, "ROOT");
    g_project_text = text;
    Check_Project_Folder();

    if (Integrity_Counts.memory_failed) {
        const char* const lines[] = {"Bei der Durchf\x81hrung des Konsistenztests",
                                     "ist ein Speicherallokierungsfehler aufgetreten!",
                                     "Es ist nicht gew\x84hrleistet, da\xE1 der Test",
                                     "vollst\x84ndig durchgef\x81hrt wurde."};
        Desk_Message(lines, 4);
    }

    const INTEGRITY_COUNTS& c = Integrity_Counts;
    line(INTEGRITY_PLAIN, "");
    line(INTEGRITY_HEADING, "Zusammenfassung");
    separator();
    if (c.read_only_cleared > 0)
        line(INTEGRITY_PLAIN, "Read-Only-Status korrigiert");
    else if (c.read_only_failed == 0)
        line(INTEGRITY_PLAIN, "Zugriffsrechte sind in Ordnung");
    line(INTEGRITY_PLAIN, format("%d Projekte untersucht", c.folders));
    line(INTEGRITY_PLAIN, format("%d Bauteile gefunden", c.components));
    line(INTEGRITY_PLAIN, format("%d Sicherungsdateien angelegt", c.recreated));
    line(INTEGRITY_PLAIN, format("%d verlorene Objekte eingegliedert", c.taken_back));
    line(INTEGRITY_PLAIN, format("%d irreparable Objekte entdeckt", c.irreparable));
    line(INTEGRITY_PLAIN, format("%d Partisanen entfernt", c.removed));
    line(INTEGRITY_PLAIN, format("%d Problemklassenanpassungen vorgenommen", c.adapted));

    if (Integrity_Hooks.busy) Integrity_Hooks.busy(0);
    if (Integrity_Hooks.close_protocol) Integrity_Hooks.close_protocol();
    if (own_folder && Integrity_Hooks.reread_open_folder) Integrity_Hooks.reread_open_folder();
}

bool space_ok() {
    return !Integrity_Hooks.space_ok || Integrity_Hooks.space_ok(desk_home().c_str());
}

} // namespace

void Check_Read_Only_Files(const char* directory) {
    if (!directory || !*directory) return;
    check_read_only(plat_native(directory), directory);
}

void Check_Project_Folder() {
    check_folder(0);
}

void Integrity_Test() {
    // The open folder is written before and read again after the run; the
    // indexes of the folders checked count as tested for the rest of the run.
    run(true);
}

void Check_Desktop_Integrity() {
    if (space_ok()) Integrity_Test();
}

int Check_Index_Read_Only(const char* index_path) {
    if (!index_path || !*index_path) return 0;
    unsigned attrib = 0;
    const std::string native = plat_native(index_path);
    if (plat_fs_get_attrib(native.c_str(), &attrib) != 0 || !(attrib & PLAT_ATTR_READONLY)) return 0;
    const std::string key = folder_key(index_path);
    if (g_tested.count(key)) return 0;
    g_tested.insert(key);
    if (!space_ok()) return 0;
    // The caller is reading its folder: it neither is written first nor
    // read again afterwards.
    run(false);
    return 1;
}

void Note_Integrity_Tested(const char* index_path) {
    if (index_path && *index_path) g_tested.insert(folder_key(index_path));
}

int Integrity_Tested(const char* index_path) {
    return index_path && *index_path && g_tested.count(folder_key(index_path)) ? 1 : 0;
}

void Forget_Integrity_Runs() {
    g_tested.clear();
}
