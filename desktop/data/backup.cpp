// The component backup: the header file <id>.<desk> on the medium (the
// component's folder levels, its index line, symbol and history) and one
// category file <short>\<id>.<desk> per saved data category, a type byte
// and the category's file entries. The package writer shares the header
// and the entries.
#include "data_int.h"

#include "catwalk.h"
#include "deskdrive.h"
#include "deskhist.h"
#include "deskmsg.h"
#include "deskindex.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace deskdata;

// Write_Backup and the entry writers share these globals. Write_Backup opens the output handle for
// one category at a time, clears both failure flags once before its category loop and reads them
// after each walk. Once a flag is set, Write_Backup_File_Entry_Named returns 0 at its first line,
// so a walk that still goes on adds nothing to the file.
char Current_Backup_Path[261] = "";
int Backup_Output_Handle = -1;
int Backup_Medium_Full = 0;
int Backup_Read_Failed = 0;
// The display text of the last Find_Folder_Entry call, at most 35 bytes and the terminator. The
// next call overwrites it, so a caller that needs it longer must copy it.
char Folder_Entry_Text[36] = "";
// A bar of -1 means that no bar is open; the entry writer then leaves done untouched.
DATA_PROGRESS Backup_Progress = {0, 0, -1};

namespace {

constexpr size_t COPY_BLOCK = 9192;
// Set together with Backup_Read_Failed, so that Write_Backup can name the file in its message
// after the walk is over.
std::string unreadable_file;

// write may take fewer bytes than offered, so the loop goes on from where it stopped. A result of
// 0 counts as failure, otherwise the loop could spin without progress.
bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// An empty folder gives the bare name, which is then relative to the current folder. The separator
// is added only where it is missing: "A:\" and "417.12" give "A:\417.12", and "A:\S" gives
// "A:\S\417.12".
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lines of the last drive error report, then the given ones.
bool ask_after_drive_error(std::initializer_list<std::string> more) {
    std::vector<std::string> lines;
    for (int i = 0; const char* l = Crit_Error_Line(i); ++i)
        lines.emplace_back(l);
    for (const std::string& l : more)
        lines.push_back(l);
    // The pointers are taken only now that lines is complete: a vector that still grows moves its
    // strings, and earlier c_str() pointers would dangle.
    std::vector<const char*> p;
    for (const std::string& l : lines)
        p.push_back(l.c_str());
    // When Data_Question is set it answers in place of the message box; any value but 0 means yes.
    if (Data_Question) return Data_Question(p.data(), int(p.size())) != 0;
    Init_Message();
    for (const char* l : p)
        Fill_Message(l);
    return Answer_is_Yes(1) == 1;
}

void say_after_drive_error(const char* last) {
    std::vector<const char*> p;
    for (int i = 0; const char* l = Crit_Error_Line(i); ++i)
        p.push_back(l);
    p.push_back(last);
    Desk_Message(p.data(), int(p.size()));
}

void mouse_hidden(bool hidden) {
    if (!QVEFrameHandle()) return;
    if (hidden) msHdCu();
    else msShCu();
}

// Text of a file copied with every line ended by CR LF.
void copy_as_crlf(FILE* in, FILE* out) {
    int previous = 0;
    for (int c; (c = std::fgetc(in)) != EOF; previous = c) {
        // Only a bare LF gets a CR in front; an existing CR LF stays as it is. "a\nb\r\n" becomes
        // "a\r\nb\r\n".
        if (c == '\n' && previous != '\r') std::fputc('\r', out);
        std::fputc(c, out);
    }
}

std::string desk_number() {
    std::string home = DESK.home[0] ? DESK.home : "";
    if (home.empty()) {
        const char* h = QVEGetEnv("HOME");
        home = h ? h : "";
    }
    // Separators at the end go first, so that they do not end up in the number: "C:\Q\DESK.12\"
    // gives "12".
    while (!home.empty() && (home.back() == '\\' || home.back() == '/'))
        home.pop_back();
    size_t dot = home.find_last_of('.');
    return dot == std::string::npos ? home : home.substr(dot + 1);
}

} // namespace

// Drops the folder and then the first four characters of the file name: "C:\Q\ABCDEFG.LST" gives
// "EFG.LST". A name of four characters or fewer gives an empty string.
std::string Backup_Entry_Name(const char* path) {
    std::string p(path ? path : "");
    size_t cut = p.find_last_of("\\/");
    std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    return name.size() > 4 ? name.substr(4) : "";
}

// Looks the name up in the folder's #DESKTOP file and returns the object's id, or 0 when the file
// or the name is not found. As a side effect the display name goes to Folder_Entry_Text, which
// reads "(unbekannt)" when nothing matched.
long Find_Folder_Entry(const char* folder, const char* name) {
    std::snprintf(Folder_Entry_Text, sizeof Folder_Entry_Text, "(unbekannt)");
    FILE* f = std::fopen(plat_native(join(folder ? folder : "", "#DESKTOP")).c_str(), "rb");
    if (!f) return 0;
    char line[260];
    long found = 0;
    while (std::fgets(line, sizeof line, f)) {
        int kind, sub, x, y;
        unsigned m1, m2, state;
        long id;
        char object[260];
        // The two masks and the state are hexadecimal, the other numbers decimal. The first line
        // without all nine fields ends the search. The object buffer is as large as the line, so a
        // name cannot overrun it.
        if (std::sscanf(line, "%d%d%x%x%x%d%d%ld%259s", &kind, &sub, &m1, &m2, &state, &x, &y, &id, object) != 9)
            break;
        if (std::strcmp(object, name ? name : "") != 0) continue;
        const char* open = std::strchr(line, '\xAE');
        const char* close = open ? std::strchr(open + 1, '\xAF') : nullptr;
        if (open && close) {
            // The text lies between the bytes 0xAE and 0xAF, neither of which is copied; 35 bytes
            // leave room for the terminator.
            size_t n = size_t(close - open - 1);
            if (n > 35) n = 35;
            std::memcpy(Folder_Entry_Text, open + 1, n);
            Folder_Entry_Text[n] = 0;
        } else {
            Folder_Entry_Text[0] = 0;
        }
        found = id;
        break;
    }
    std::fclose(f);
    return found;
}

// Writes the signature, the depth, one line per folder level, the object's index line, its symbol
// layers, a 0xFE line and the history. read_header and Locate_Backed_Up_Component read these lines
// in the same order, so a change here needs one there. Write errors stay recorded in the stream,
// where Write_Backup looks for them.
int Write_Backup_Header(FILE* out) {
    Clear_Crit_Error();
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    const int depth = DESKV.depth < 0 ? 0 : DESKV.depth;
    std::fprintf(out, "QVE-V1.0\r\n%d\r\n", depth);
    // The folder levels are the last `depth` parts of the open folder's
    // path; what stands before them is ROOT.
    std::vector<std::string> parts;
    std::string part;
    // The terminator is handled like a separator, so that the last part is stored too before the
    // loop ends.
    for (const char* p = DESKV.folder_path;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            parts.push_back(part);
            part.clear();
            if (!*p) break;
        } else {
            part += *p;
        }
    }
    // With the path "C:\ROOT\AB\CD" and depth 2 there are four parts and first_level is 2: built
    // starts as "C:\ROOT", and the lines written are those for AB and CD.
    const size_t first_level = parts.size() > size_t(depth) ? parts.size() - size_t(depth) : 0;
    std::string built;
    for (size_t i = 0; i < first_level; ++i)
        built += (i ? "\\" : "") + parts[i];
    // A path that begins with '/' has an empty first part. If only that part stands before the
    // levels, built would be empty and the lookup would go to the current folder, not to the root.
    if (built.empty() && DESKV.folder_path[0] == '/') built = "/";
    for (size_t i = first_level; i < parts.size(); ++i) {
        // The id is looked up in the parent folder's #DESKTOP, so built must not be extended by
        // this level until the line is written.
        std::fprintf(out, "%s %ld\r\n", parts[i].c_str(), Find_Folder_Entry(built.c_str(), parts[i].c_str()));
        built = join(built, parts[i]);
    }
    if (!o) {
        std::fputs("\xFE\r\n", out);
        return 0;
    }
    char line[192];
    int n = Format_Index_Line(o, line, sizeof line);
    // The line's own LF is dropped because CR LF is written after it.
    if (n > 0 && line[n - 1] == '\n') --n;
    std::fwrite(line, 1, size_t(n), out);
    std::fputs("\r\n", out);
    // Each layer is its colour on one line and then 16 rows of 16 hexadecimal words. Both the list
    // end and layer_count stop the loop, so the shorter of the two counts.
    if (!o->picture) {
        int k = 0;
        for (const MASK_LAYER* l = o->layers; l && k < o->layer_count; l = l->next, ++k) {
            std::fprintf(out, "%d\r\n", int(l->colour));
            for (int r = 0; r < 16; ++r) {
                for (int c = 0; c < 16; ++c)
                    std::fprintf(out, "%hx ", static_cast<unsigned short>(l->words[r * 16 + c]));
                std::fputs("\r\n", out);
            }
        }
    }
    // This mark ends the layers. Same_First_History_Line searches for it and takes the line behind
    // it as the first history line, so nothing may be written between the mark and the history.
    std::fputs("\xFE\r\n", out);
    FILE* his = std::fopen(plat_native(std::string(o->name) + ".HIS").c_str(), "rb");
    if (!his) return 0;
    copy_as_crlf(his, out);
    return std::fclose(his);
}

int Write_Backup_File_Entry(const char* path, long size) {
    return Write_Backup_File_Entry_Named(path, Backup_Entry_Name(path).c_str(), size);
}

// Writes one entry: a head of 0xFE, name, blank, size and LF, then exactly size bytes, then a tail
// with the file's date and time between two 0xF0 bytes. Returns 1 only when all three parts were
// written; otherwise one of the two failure flags is set.
int Write_Backup_File_Entry_Named(const char* path, const char* entry_name, long size) {
    if (Backup_Medium_Full || Backup_Read_Failed) return 0;
    int in = ::open(plat_native(path ? path : "").c_str(), O_RDONLY);
    if (in < 0) {
        // The head would announce bytes that cannot come: the category is
        // incomplete and is given up like one on a full medium.
        Backup_Read_Failed = 1;
        unreadable_file = path ? path : "";
        return 0;
    }
    std::string head = "\xFE" + std::string(entry_name ? entry_name : "") + " " + std::to_string(size) + "\n";
    if (!write_all(Backup_Output_Handle, head.data(), head.size())) {
        Backup_Medium_Full = 1;
        ::close(in);
        return 0;
    }
    // The buffer is static and is reused by later entries, so it is allocated once.
    static std::vector<char> block(COPY_BLOCK);
    long copied = 0;
    while (copied < size) {
        // Never asks for more than the head announced, so a file that has grown meanwhile is cut
        // to size. With 20000 bytes the full reads are 9192, 9192 and 1616.
        size_t want = size - copied < long(COPY_BLOCK) ? size_t(size - copied) : COPY_BLOCK;
        ssize_t r = ::read(in, block.data(), want);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (!write_all(Backup_Output_Handle, block.data(), size_t(r))) {
            Backup_Medium_Full = 1;
            ::close(in);
            return 0;
        }
        copied += r;
        // With a multiple choice the bar is not moved from here. The test of total also keeps the
        // division from dividing by zero.
        if (!DESKV.multiple_choice && Backup_Progress.bar >= 0 && Backup_Progress.total > 0) {
            Backup_Progress.done += r;
            Set_Progress(Backup_Progress.bar, double(Backup_Progress.done) / double(Backup_Progress.total));
        }
    }
    ::close(in);
    if (copied < size) {
        // Shrunk since it was measured: the entry is shorter than its head.
        Backup_Read_Failed = 1;
        unreadable_file = path ? path : "";
        return 0;
    }
    uint16_t date = 0, time = 0;
    Read_File_Dos_Time(path, &date, &time);
    char tail[40];
    int n = std::snprintf(tail, sizeof tail, "%c %d %d %c", 0xF0, int(date), int(time), 0xF0);
    if (!write_all(Backup_Output_Handle, tail, size_t(n))) {
        Backup_Medium_Full = 1;
        return 0;
    }
    return 1;
}

// Prepares the medium folder, writes the header and then one file per chosen category. It returns
// 0 when it stops before the header stands. After that it returns 1, also when the loop broke off
// at a category; a category that was finished can be told by its cleared changed flag.
int Write_Backup(DATA_CONDITION* dc) {
    if (!dc) return 0;
    Connect_Data_Actions();
    const std::string medium = Current_Backup_Path;
    for (;;) {
        Clear_Crit_Error();
        // An empty path stands for the current folder. If the folder is not found, a reported
        // drive error leads to the question whether to try again; without one the folder is simply
        // missing and can be created.
        if (is_directory(medium.empty() ? "." : medium)) break;
        if (Report_Crit_Error(1) == 0) {
            if (!ask({"Das Verzeichnis", medium, "existiert nicht!", "", "Soll das Verzeichnis",
                      "neu angelegt werden?"}))
                return 0;
            if (::mkdir(plat_native(medium).c_str(), 0777) != 0) {
                say({"Das Verzeichnis", medium, "kann nicht angelegt werden!"});
                return 0;
            }
            break;
        }
        if (!ask_after_drive_error({"", "Noch einmal versuchen?"})) return 0;
    }
    // Object 417 of desk 12 gives "417.12". The header and the category files all carry this name
    // and differ only in their folder, which is how the index finds them again.
    const std::string file_name = std::to_string(dc->object_id) + "." + desk_number();
    const std::string header_path = join(medium, file_name);
    FILE* header = nullptr;
    for (;;) {
        Clear_Crit_Error();
        header = std::fopen(plat_native(header_path).c_str(), "wb");
        if (header) break;
        if (Report_Crit_Error(1) == 0) {
            say({"Die Datei", header_path, u("kann nicht geöffnet werden!"), "",
                 "Der Sicherungsvorgang wird abgebrochen!", ""});
            return 0;
        }
        if (!ask_after_drive_error({"", "Noch einmal versuchen?"})) return 0;
    }
    const bool own_strip = !DESKV.multiple_choice;
    Backup_Progress.bar = -1;
    if (own_strip && Open_Progress_Strip("Sichere Datenkategorien"))
        Backup_Progress.bar = Step_Progress_Strip(250);
    Backup_Progress.total = 0;
    Backup_Progress.done = 0;
    const int categories = Data_Category_Count(dc);
    for (int i = 0; i < categories; ++i)
        if (dc->chosen[i] && dc->size[i] > 0) Backup_Progress.total += dc->size[i];

    Write_Backup_Header(header);
    // Must be read before fclose, after which the stream may no longer be used. fclose itself can
    // still fail when it writes out the buffered rest.
    const bool header_failed = std::ferror(header) != 0;
    if (std::fclose(header) != 0 || header_failed) {
        // A header that did not reach the medium whole is no backup.
        remove_file(header_path);
        say({"Die Datei", header_path, "kann nicht geschrieben werden!", "",
             "Der Sicherungsvorgang wird abgebrochen!", ""});
        if (own_strip) {
            if (Backup_Progress.bar >= 0) Remove_Progress_Bar(Backup_Progress.bar);
            Backup_Progress.bar = -1;
            Close_Progress_Strip();
        }
        return 0;
    }
    mouse_hidden(true);
    Backup_Medium_Full = 0;
    Backup_Read_Failed = 0;
    bool shown = false;
    for (int i = 0; i < categories; ++i) {
        if (!dc->chosen[i]) continue;
        const DATA_CATEGORY& cat = dc->class_entry->categories[i];
        const std::string folder = join(medium, cat.short_name);
        if (!is_directory(folder) && ::mkdir(plat_native(folder).c_str(), 0777) != 0) {
            // shown records that the mouse pointer is already back for the message, so that it is
            // not shown a second time after the loop.
            mouse_hidden(false), shown = true;
            say({"Das Verzeichnis", folder, "kann nicht erzeugt werden!", "", "Der Sicherungsvorgang wird abgebrochen!",
                 ""});
            break;
        }
        const std::string cat_path = join(folder, file_name);
        // O_TRUNC lets a new backup of the same component replace the old category file.
        Backup_Output_Handle = ::open(plat_native(cat_path).c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
        if (Backup_Output_Handle < 0) {
            mouse_hidden(false), shown = true;
            say({"Die Datei", cat_path, u("kann nicht eröffnet werden!"), "", "Der Sicherungsvorgang wird abgebrochen!",
                 ""});
            break;
        }
        Clear_Crit_Error();
        // The type byte comes before the first entry; Collect_Backup_Categories reads it to tell
        // compressed categories.
        const char type = dc->compressed[i] ? 'C' : 'U';
        if (!write_all(Backup_Output_Handle, &type, 1)) Backup_Medium_Full = 1;
        int32_t bytes = 0, count = 0;
        if (!Backup_Medium_Full) walk(dc, i, dc->compressed[i], CATWALK_BACKUP, &bytes, &count);
        // Some systems report a failed write only on close, so its result counts like a full
        // medium.
        if (::close(Backup_Output_Handle) != 0) Backup_Medium_Full = 1;
        Backup_Output_Handle = -1;
        // A drive error is reported first, since the same fault may also have set one of the flags
        // below and would then get the less exact message.
        if (Report_Crit_Error(1)) {
            mouse_hidden(false), shown = true;
            say_after_drive_error("Der Sicherungsvorgang wird abgebrochen");
            break;
        }
        if (Backup_Medium_Full) {
            mouse_hidden(false), shown = true;
            say({"Fehler:", u("Die Aufnahmekapazität des ausgewählten"), "Sicherungsmediums ist zu klein!",
                 u("Der Sicherungsauftrag kann nicht"), u("(vollständig) ausgeführt werden.")});
            remove_file(cat_path);
            break;
        }
        if (Backup_Read_Failed) {
            mouse_hidden(false), shown = true;
            say({"Die Datei", unreadable_file, "konnte nicht gelesen werden!", "",
                 "Der Sicherungsvorgang wird abgebrochen!"});
            remove_file(cat_path);
            break;
        }
        // Reached only when the category file is complete, so the history entry and the cleared
        // changed flag stand for data that was written.
        Write_History_Entry(dc->name, (std::string(cat.long_name) + " auf Sicherungsmedium gesichert").c_str(), 0);
        dc->changed[i] = 0;
    }
    if (!shown) mouse_hidden(false);
    if (own_strip) {
        if (Backup_Progress.bar >= 0) Remove_Progress_Bar(Backup_Progress.bar);
        Backup_Progress.bar = -1;
        Close_Progress_Strip();
    }
    return 1;
}
