// Loading a component backup: the chosen category files of one backup on
// the medium are unpacked into a component that still stands at its old
// place, or into a new component of the open folder (a new index line, a
// new object id, its symbol and a fresh history). Afterwards the
// component's index line tells which categories are now stored compressed,
// and the files of a category's old form are removed.
#include "backupload.h"

#include "data_int.h"

#include "catwalk.h"
#include "deskhist.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskplace.h"
#include "deskstate.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvetoolbusy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace deskdata;

std::string Backup_Load_Problems;

namespace {

constexpr int BAR_WIDTH = 250;
// Large blocks: a category of many megabytes is copied at the speed of a
// plain file copy; the bar is redrawn only when it grows by a pixel.
constexpr size_t COPY_BLOCK = 256 * 1024;

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

std::string home_folder() {
    if (DESK.home[0]) return DESK.home;
    const char* h = QVEGetEnv("HOME");
    return h ? h : "";
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Hidden while the files are copied; shown once.
bool mouse_is_hidden = false;
void mouse_hidden(bool hidden) {
    if (!QVEFrameHandle() || hidden == mouse_is_hidden) return;
    mouse_is_hidden = hidden;
    if (hidden) msHdCu();
    else msShCu();
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A display name from a medium as it may stand in an index line: no
// control byte, no line end, none of the marks that enclose it.
std::string clean_display_name(const char* name) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p && out.size() < 32;
         ++p)
        if (*p >= 0x20 && *p != 0x7F && *p != 0xAE && *p != 0xAF) out += char(*p);
    return out;
}

// The lines of a folder's #DESKTOP; false when it exists but cannot be
// read. A missing index is an empty folder.
bool read_index_lines(const std::string& folder, std::vector<std::string>& lines, bool* missing = nullptr) {
    lines.clear();
    const std::string native = plat_native(join(folder, "#DESKTOP"));
    FILE* f = std::fopen(native.c_str(), "rb");
    if (missing) *missing = false;
    if (!f) {
        struct stat st;
        if (stat(native.c_str(), &st) != 0 && errno == ENOENT) {
            if (missing) *missing = true;
            return true;
        }
        return false;
    }
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += char(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The ninth field of an index line (the object's file name), "" when the
// line has fewer fields.
std::string index_line_name(const std::string& line) {
    char name[13] = "";
    if (std::sscanf(line.c_str(), "%*s%*s%*s%*s%*s%*s%*s%*s%12s", name) != 1) return "";
    return name;
}

// The messages of one load, shown together at its end.
struct Problems {
    std::vector<std::string> lines;
    void add(std::initializer_list<std::string> more) {
        for (const std::string& l : more)
            lines.push_back(l);
    }
};

// The progress of the copy: the bar is set only when its filled width
// grows.
struct Progress {
    int bar = -1;
    double total = 0;
    double done = 0;
    int pixels = 0;
    void add(size_t n) {
        done += double(n);
        if (bar < 0 || total <= 0) return;
        const int now = int(done / total * BAR_WIDTH);
        if (now > pixels) {
            pixels = now;
            Set_Progress(bar, done / total);
        }
    }
};

// Copies `size` bytes of the category file to fd (-1: passes them over).
// The bytes actually read.
long long copy_entry(FILE* in, int fd, long long size, Progress& progress, bool* write_failed) {
    static std::unique_ptr<char[]> block(new char[COPY_BLOCK]);
    long long copied = 0;
    while (copied < size) {
        const size_t want = size - copied < (long long)COPY_BLOCK ? size_t(size - copied) : COPY_BLOCK;
        const size_t n = std::fread(block.get(), 1, want, in);
        if (n == 0) break;
        if (fd >= 0 && !*write_failed && !write_all(fd, block.get(), n)) *write_failed = true;
        copied += (long long)n;
        progress.add(n);
        if (n < want) break;
    }
    return copied;
}

struct CategoryResult {
    bool opened = false;
    bool compressed = false;
};

// Unpacks one category file into the files prefix + entry name.
CategoryResult load_category(const std::string& category_path, const std::string& prefix, Progress& progress,
                             Problems& problems) {
    CategoryResult result;
    FILE* in = std::fopen(plat_native(category_path).c_str(), "rb");
    if (!in) {
        problems.add({"Die Datei", category_path, u("kann nicht geöffnet werden.")});
        return result;
    }
    static std::unique_ptr<char[]> buffer(new char[COPY_BLOCK]);
    std::setvbuf(in, buffer.get(), _IOFBF, COPY_BLOCK);
    const int type = std::fgetc(in);
    if (type != 'C' && type != 'U') {
        problems.add({"Die Datei", category_path, "ist keine Kategoriedatei einer Sicherung."});
        std::fclose(in);
        return result;
    }
    result.opened = true;
    result.compressed = type == 'C';
    int c = std::fgetc(in);
    while (c == 0xFE) {
        char name[261];
        long long size = 0;
        int plain = 0;
        if (!Read_Backup_Entry_Head(in, name, sizeof name, &size, &plain)) {
            problems.add({"Die Datei", category_path, u("enthält einen fehlerhaften Eintrag;"),
                          "der Rest der Kategorie fehlt."});
            break;
        }
        const std::string target = prefix + name;
        int fd = -1;
        if (!plain) {
            // Only names of the component itself: the entry could otherwise
            // write anywhere.
            problems.add({u("Ein Eintrag mit unzulässigem Namen"), "in " + category_path, u("wurde übergangen.")});
        } else {
            int flags = O_CREAT | O_TRUNC | O_RDWR;
#ifdef O_NOFOLLOW
            flags |= O_NOFOLLOW;
#endif
            fd = ::open(plat_native(target).c_str(), flags, 0600);
            if (fd < 0) problems.add({"Die Datei", target, "kann nicht angelegt werden."});
        }
        bool write_failed = false;
        const long long copied = copy_entry(in, fd, size, progress, &write_failed);
        if (fd >= 0 && ::close(fd) != 0) write_failed = true;
        if (write_failed) problems.add({"Die Datei", target, "kann nicht geschrieben werden."});
        if (copied < size) {
            problems.add({"Die Datei", category_path, "endet vorzeitig."});
            break;
        }
        c = std::fgetc(in);
        if (c == 0xF0) {
            std::string stamp;
            while ((c = std::fgetc(in)) != EOF && c != 0xF0)
                if (stamp.size() < 43) stamp += char(c);
            int date = 0, time = 0;
            if (fd >= 0 && !write_failed && std::sscanf(stamp.c_str(), "%d%d", &date, &time) == 2)
                Set_File_Dos_Time(target.c_str(), unsigned(date) & 0xFFFF, unsigned(time) & 0xFFFF);
            if (c == EOF) break;
            c = std::fgetc(in);
        }
    }
    // Whatever follows the last entry is no entry of the writer's: it is
    // not taken.
    if (c != EOF && c != 0xFE) problems.add({"Die Datei", category_path, u("enthält unbekannte Daten.")});
    if (std::ferror(in)) problems.add({"Die Datei", category_path, "kann nicht gelesen werden."});
    std::fclose(in);
    return result;
}

// The new component's symbol file <path>.MSK from the backup's layers.
bool write_symbol(const std::string& path, const DESKTOP_OBJECT* o) {
    FILE* m = create_target(path + ".MSK");
    if (!m) return false;
    int k = 0;
    for (const MASK_LAYER* l = o->layers; l && k < o->layer_count; l = l->next, ++k) {
        std::fprintf(m, "\n%d\n", int(l->colour));
        for (int w = 0; w < 256; ++w)
            std::fprintf(m, "%hx ", static_cast<unsigned short>(l->words[w]));
    }
    return std::fclose(m) == 0;
}

// Rewrites the index with the component's line changed: its first four
// fields (kind, class, changed mask, compressed mask) anew, the rest as it
// stands. Beside the index first, then renamed over it.
bool rewrite_index_line(const std::string& folder, const std::string& name, uint16_t clear_bits,
                        uint16_t compressed_loaded, int* sub_out, uint16_t* old_compressed, uint16_t* new_compressed,
                        bool* found) {
    *found = false;
    std::vector<std::string> lines;
    bool missing = false;
    if (!read_index_lines(folder, lines, &missing)) return false;
    if (missing) return true;
    std::string out;
    for (const std::string& line : lines) {
        if (*found || index_line_name(line) != name) {
            out += line + "\n";
            continue;
        }
        int kind = 0, sub = 0, n = 0;
        unsigned changed = 0, compressed = 0;
        if (std::sscanf(line.c_str(), "%d%d%x%x%n", &kind, &sub, &changed, &compressed, &n) != 4) {
            out += line + "\n";
            continue;
        }
        *found = true;
        *sub_out = sub;
        *old_compressed = uint16_t(compressed);
        *new_compressed = uint16_t((compressed & ~clear_bits) | compressed_loaded);
        char head[64];
        std::snprintf(head, sizeof head, "%d %d %04x %04x", kind, sub, unsigned(changed & ~clear_bits & 0xFFFF),
                      unsigned(*new_compressed));
        out += head + line.substr(size_t(n)) + "\n";
    }
    if (!*found) return true;
    const std::string native = plat_native(join(folder, "#DESKTOP"));
    const std::string temp = native + ".$LD";
    FILE* f = create_target(plat_path_from_native(temp));
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), native.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Removes the files of category i in its old form (the archive, or the
// plain files) of the component <folder>\<name>. The walk works on names
// of the current folder: it is entered for the while.
void delete_old_form(const std::string& folder, const std::string& name, int class_no, int i, int old_bit,
                     long id) {
    char here[4096];
    if (!::getcwd(here, sizeof here)) return;
    const std::string native = plat_native(folder.empty() ? "." : folder);
    if (::chdir(native.c_str()) != 0) return;
    DESKTOP_OBJECT o;
    std::memset(&o, 0, sizeof o);
    std::snprintf(o.name, sizeof o.name, "%s", name.c_str());
    o.kind = DESK_KIND_COMPONENT;
    o.sub = int16_t(class_no);
    o.class_entry = Find_Program_Class(class_no);
    Forget_Folder_Listings();
    int32_t bytes = 0, count = 0;
    Walk_Category_Files(class_no, i, old_bit, CATWALK_DELETE, &o, int32_t(id), &bytes, &count);
    if (::chdir(here) != 0) {
    }
    Forget_Folder_Listings();
}

// The names (first four characters, upper case) of a folder's files and
// folders.
std::set<std::string> names_in_folder(const std::string& folder) {
    std::set<std::string> used;
    DIR* d = ::opendir(plat_native(folder.empty() ? "." : folder).c_str());
    if (!d) return used;
    while (const dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.size() < 4) continue;
        n.resize(4);
        for (char& ch : n)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        used.insert(n);
    }
    ::closedir(d);
    return used;
}

} // namespace

void Find_Free_Backup_Place(const short* xs, const short* ys, int count, int layout_width, int* x, int* y) {
    // Every object counts as a cell of the grid's size.
    std::vector<DESK_BOX> taken;
    for (int k = 0; k < count; ++k)
        taken.push_back({xs[k], ys[k], xs[k] + DESK_GRID_STEP_X - 1, ys[k] + DESK_GRID_STEP_Y - 1});
    First_Free_Desk_Place(layout_width, taken, {0, 0, DESK_GRID_STEP_X - 1, DESK_GRID_STEP_Y - 1}, x, y);
}

int Find_Free_Backup_Name(const char* folder, char* name) {
    std::vector<std::string> lines;
    read_index_lines(folder ? folder : "", lines);
    std::set<std::string> used = names_in_folder(folder ? folder : "");
    for (const std::string& l : lines) {
        std::string n = index_line_name(l);
        for (char& ch : n)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        used.insert(n);
    }
    char candidate[5] = "AAAA";
    for (int k = 0; k < 26 * 26 * 26 * 26; ++k) {
        int v = k;
        for (int p = 3; p >= 0; --p, v /= 26)
            candidate[p] = char('A' + v % 26);
        if (!used.count(candidate)) {
            std::memcpy(name, candidate, 5);
            return 1;
        }
    }
    return 0;
}

int Load_Backup(int mode, char* path, long* id, const char* file_name, const BACKUP_CATEGORIES* offered) {
    Backup_Load_Problems.clear();
    if (!offered) offered = &Backup_Categories;
    Problems problems;
    const bool own_strip = !DESKV.multiple_choice;
    Progress progress;
    bool strip_opened = false;
    if (own_strip && Open_Progress_Strip("Lade Sicherungen")) {
        strip_opened = true;
        progress.bar = Step_Progress_Strip(BAR_WIDTH);
    }
    mouse_hidden(true);
    auto finish = [&](int result) {
        mouse_hidden(false);
        if (strip_opened) {
            if (progress.bar >= 0) Remove_Progress_Bar(progress.bar);
            Close_Progress_Strip();
        }
        if (!problems.lines.empty()) {
            std::vector<std::string> message = {"Beim Laden der Sicherung", "ist ein Fehler aufgetreten:", ""};
            message.insert(message.end(), problems.lines.begin(), problems.lines.end());
            for (const std::string& l : message)
                Backup_Load_Problems += l + "\n";
            Desk_Message(message);
            result = 0;
        }
        return result;
    };

    const std::string backup_name = file_name ? file_name : "";
    if (backup_name.empty() || !Is_Plain_Stored_Name(backup_name.c_str())) {
        problems.add({"Keine Sicherung angegeben."});
        return finish(0);
    }
    long object_id = id ? *id : 0;
    std::string component = path ? path : "";
    if (mode != 0) {
        DESKTOP_OBJECT* o = Active_Desk_Object;
        const std::string folder = DESKV.folder_path;
        std::vector<std::string> lines;
        if (!o) {
            problems.add({"Kein gesichertes Bauteil angegeben."});
            return finish(0);
        }
        if (!read_index_lines(folder, lines)) {
            problems.add({"Das Ordnerverzeichnis", join(folder, "#DESKTOP"), "kann nicht gelesen werden."});
            return finish(0);
        }
        char name[5];
        if (!Find_Free_Backup_Name(folder.c_str(), name)) {
            problems.add({"Im Projektordner ist kein", "Objektname mehr frei!"});
            return finish(0);
        }
        std::vector<short> xs, ys;
        for (const std::string& l : lines) {
            int x = 0, y = 0;
            if (std::sscanf(l.c_str(), "%*s%*s%*s%*s%*s%d%d", &x, &y) == 2) {
                xs.push_back(short(x));
                ys.push_back(short(y));
            }
        }
        int x = 9, y = 9;
        Find_Free_Backup_Place(xs.data(), ys.data(), int(xs.size()), DESKV.layout_width, &x, &y);
        // The counter may have moved since the desk read it (another
        // program of the desk made a component): the larger one counts.
        const long known = DESK.max_oid;
        if (Read_Max_Oid() < known) DESK.max_oid = known;
        ++DESK.max_oid;
        const long new_id = DESK.max_oid;
        FILE* index = std::fopen(plat_native(join(folder, "#DESKTOP")).c_str(), "a+b");
        if (!index) {
            --DESK.max_oid;
            problems.add({"Das Ordnerverzeichnis", join(folder, "#DESKTOP"), "kann nicht geschrieben werden."});
            return finish(0);
        }
        const std::string display = clean_display_name(o->display_name);
        // An index whose last line lacks its end (edited by hand) would
        // take the new line into that one.
        if (std::fseek(index, -1, SEEK_END) == 0) {
            const int last = std::fgetc(index);
            std::fseek(index, 0, SEEK_END);
            if (last != '\n' && last != EOF) std::fputc('\n', index);
        }
        const int written = std::fprintf(index, "%d %d %04x %04x %04x %d %d %ld %s  \xAE%s\xAF\n", 1, int(o->sub), 0,
                                         0, 0, x, y, new_id, name, display.c_str());
        if (std::fclose(index) != 0 || written <= 0) {
            --DESK.max_oid;
            problems.add({"Das Ordnerverzeichnis", join(folder, "#DESKTOP"), "kann nicht geschrieben werden."});
            return finish(0);
        }
        o->kind = DESK_KIND_COMPONENT;
        if (!Write_Max_Oid())
            problems.add({"Der Objektnummernzähler", join(home_folder(), "MAXOID.NUM"), "kann nicht geschrieben werden."});
        component = join(folder, name);
        if (!write_symbol(component, o))
            problems.add({"Die Symboldatei", component + ".MSK", "kann nicht angelegt werden."});
        Write_History_Entry(component.c_str(), "Beim Laden einer Sicherung erzeugt", 1);
        object_id = new_id;
        if (path) std::snprintf(path, 261, "%s", component.c_str());
        if (id) *id = new_id;
    } else {
        if (component.empty()) {
            problems.add({"Kein Bauteil zum Restaurieren angegeben."});
            return finish(0);
        }
        Write_History_Entry(component.c_str(), "Durch Laden einer Sicherung restauriert", 0);
    }

    for (int k = 0; k < offered->count && k < BACKUP_CATEGORY_MAX; ++k)
        if (offered->entries[k].chosen && offered->entries[k].bytes > 0) progress.total += offered->entries[k].bytes;
    uint16_t loaded = 0, compressed_loaded = 0;
    const std::string medium = Current_Backup_Path;
    for (int k = 0; k < offered->count && k < BACKUP_CATEGORY_MAX; ++k) {
        const BACKUP_CATEGORY& cat = offered->entries[k];
        if (!cat.chosen) continue;
        if (!Is_Plain_Stored_Name(cat.short_name) || !cat.short_name[0]) continue;
        const std::string category_path = join(join(medium, cat.short_name), backup_name);
        std::string prefix = component;
        if (Is_Cad_Category(cat.short_name)) {
            const std::string cad = Cad_Folder();
            if (!is_directory(cad) && ::mkdir(plat_native(cad).c_str(), 0777) != 0) {
                problems.add({"Das Verzeichnis", cad, "kann nicht angelegt werden."});
                continue;
            }
            prefix = join(cad, std::to_string(object_id));
        }
        const CategoryResult r = load_category(category_path, prefix, progress, problems);
        if (!r.opened) continue;
        loaded = uint16_t(loaded | cat.bit);
        if (r.compressed) compressed_loaded = uint16_t(compressed_loaded | cat.bit);
    }
    mouse_hidden(false);

    // The index line: the loaded categories count as backed up, and their
    // compressed bits are those of the backup.
    const size_t cut = component.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "" : component.substr(0, cut);
    const std::string name = cut == std::string::npos ? component : component.substr(cut + 1);
    int sub = 0;
    uint16_t old_compressed = 0, new_compressed = 0;
    bool found = false;
    if (!rewrite_index_line(folder, name, loaded, compressed_loaded, &sub, &old_compressed, &new_compressed, &found))
        problems.add({"Das Ordnerverzeichnis", join(folder, "#DESKTOP"), "kann nicht geschrieben werden."});
    else if (!found && loaded)
        problems.add({"Das Bauteil " + name + " fehlt im Ordnerverzeichnis", join(folder, "#DESKTOP") + "."});
    if (found && old_compressed != new_compressed) {
        if (PROGRAM_CLASS* entry = Find_Program_Class(sub)) {
            Connect_Data_Actions();
            for (int i = 0; i < entry->category_count && i < DATA_CATEGORY_MAX; ++i) {
                const int bit = 1 << i;
                if ((old_compressed & bit) != (new_compressed & bit))
                    delete_old_form(folder, name, sub, i, (old_compressed & bit) ? 1 : 0, object_id);
            }
        }
    }
    return finish(1);
}

int Load_Backups(int mode, char* path, long id) {
    const BACKUP_INDEX_ENTRY* entry = Backup_Index.current;
    if (!entry) return 0;
    long object_id = id;
    return Load_Backup(mode, path, &object_id, entry->file_name, &Backup_Categories);
}
