// The editor job, the text file and the print list (see files.h).
#include "files.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace {

void message(ZEILWERK& z, std::vector<std::string> lines) {
    if (z.hooks) z.hooks->Message(lines);
}

void status(ZEILWERK& z, const std::string& text) {
    if (z.hooks) z.hooks->Status(text);
}

bool read_all(const std::string& native, std::string& out) {
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return false;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The largest count of lines, columns or kept lines a job may ask for: far
// beyond any screen or header, and small enough that no size computed from
// it overflows.
constexpr long long JOB_COUNT_MAX = 100000;

// A decimal number at *p (blanks before it passed over), *p moved past it;
// false when none stands there. The value is held within
// [-JOB_COUNT_MAX, JOB_COUNT_MAX]: a job file is outside input, and a number
// that does not fit an int must not become one.
bool job_number(const char*& p, int* number) {
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) return false;
    p = end;
    *number = int(std::clamp(v, -JOB_COUNT_MAX, JOB_COUNT_MAX));
    return true;
}

} // namespace

// ---- The job ------------------------------------------------------------------------

bool Find_Job_Key(const char* key, const char* job_file, int* number) {
    if (number) *number = 0;
    FILE* f = std::fopen(plat_native(job_file).c_str(), "rb");
    if (!f) return false;
    const size_t n = std::strlen(key);
    char line[200];
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0) {
            found = true;
            const char* p = line + n;
            if (number) job_number(p, number);
            break;
        }
    }
    std::fclose(f);
    return found;
}

bool Read_Edit_Job(const char* job_file, EDIT_JOB& job) {
    job = EDIT_JOB{};
    FILE* f = std::fopen(plat_native(job_file).c_str(), "rb");
    if (!f) return false;
    int c;
    while ((c = std::fgetc(f)) == ' ' || c == '\t') {
    }
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        job.path += static_cast<char>(c);
        c = std::fgetc(f);
    }
    // The sizes follow the path after any blanks and line ends.
    char sizes[256] = "";
    const size_t got = c == EOF ? 0 : std::fread(sizes, 1, sizeof sizes - 1, f);
    sizes[got] = 0;
    std::fclose(f);
    const char* p = sizes;
    if (!job_number(p, &job.lines)) job.lines = 0;
    else if (!job_number(p, &job.columns)) job.columns = 0;
    Find_Job_Key("SKIPLINES", job_file, &job.skip_lines);
    if (job.skip_lines < 0) job.skip_lines = 0;
    job.read_only = Find_Job_Key("READONLY", job_file, nullptr) ? 1 : 0;
    return true;
}

std::string Frame_Title_From_Argument(const char* argument) {
    std::string title = argument ? argument : "";
    for (char& c : title)
        if (c == '~') c = ' ';
    return title;
}

void Editor_Window_Size(const EDIT_JOB& job, int screen_w, int screen_h, int* w, int* h) {
    // The counts are bounded when read; a window larger than the screen
    // would open partly outside it.
    *w = job.columns < 1 ? screen_w : std::min(screen_w, job.columns * 8 + 33);
    *h = job.lines < 1 ? screen_h : std::min(screen_h, job.lines * 15 + 83);
}

// ---- Loading and saving ---------------------------------------------------------------

bool Load_Text_File(ZEILWERK& z) {
    EDITOR& ed = z.ed;
    z.header.clear();
    std::string data;
    if (!read_all(plat_native(z.job.path), data)) {
        // A file that is not there yet is a new text.
        Clear_Editor_Text(ed);
        return true;
    }
    size_t pos = 0;
    for (int i = 0; i < z.job.skip_lines && pos < data.size(); ++i) {
        const size_t end = data.find('\n', pos);
        pos = end == std::string::npos ? data.size() : end + 1;
    }
    z.header.assign(data, 0, pos);

    Begin_Editor_Load(ed);
    char line[EDIT_LINE_MAX];
    int length = 0;
    int count = 0;
    bool too_long = false;
    auto finish = [&]() -> bool {
        if (!Append_Editor_Line(ed, line, length)) {
            message(z, {"Die Datei kann nicht geladen", CP850("werden, da nicht genügend"),
                        "Arbeitsspeicher vorhanden ist!"});
            return false;
        }
        ++count;
        length = 0;
        return true;
    };
    for (size_t i = pos; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\n') {
            // Lines end with LF or CR LF.
            if (length > 0 && line[length - 1] == '\r') --length;
            if (!finish()) {
                Clear_Editor_Text(ed);
                return false;
            }
            continue;
        }
        const int room = c == '\t' ? (length / 8 + 1) * 8 - length : 1;
        if (length + room > EDIT_LINE_MAX) {
            too_long = true;
            break;
        }
        if (c == '\t') {
            std::memset(line + length, ' ', static_cast<size_t>(room));
            length += room;
        } else {
            line[length++] = c;
        }
    }
    if (too_long) {
        Clear_Editor_Text(ed);
        message(z, {"Die Datei kann nicht geladen", "werden, da mindestens eine Zeile",
                    CP850("mehr als 256 Zeichen enthält!")});
        return false;
    }
    // The last line without line end; a final line end adds no empty line.
    if ((length > 0 || count == 0) && !finish()) {
        Clear_Editor_Text(ed);
        return false;
    }
    ed.cursor_index = 0;
    ed.cursor_line = ed.first;
    ed.cursor_column = 0;
    ed.top_index = 0;
    ed.top_line = ed.first;
    ed.left_column = 0;
    ed.insert_mode = 1;
    ed.modified = 0;
    ed.read_only = z.job.read_only;
    Editor_Dirty_All(ed);
    return true;
}

bool Save_Text_File(ZEILWERK& z) {
    EDITOR& ed = z.ed;
    if (ed.read_only) {
        message(z, {"Die Datei kann nicht ", "geschrieben werden!", "(Read-only-Status)"});
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = plat_native(z.job.path);
    // Through a link the file it names is replaced, not the link.
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Written beside the file and renamed over it: a failed write leaves
    // the file as it was.
    const std::string temp = (folder / ("." + target.filename().string() + ".zw" + std::to_string(getpid()))).string();
    plat_fs_delete_file(temp.c_str());
    const int fd = plat_fs_open(temp.c_str(), PLAT_FS_CREATE_NEW, 0666);
    if (fd < 0) {
        message(z, {"Die Datei kann nicht ", "geschrieben werden!", CP850("(Dateieröffnungsfehler)")});
        return false;
    }
    std::string out = z.header;
    out.reserve(out.size() + static_cast<size_t>(ed.line_count) * 40);
    for (const EDIT_LINE* l = ed.first; l; l = l->next) {
        out.append(l->text, static_cast<size_t>(l->length));
        out += '\n';
    }
    bool ok = true;
    for (size_t done = 0; ok && done < out.size();) {
        const ssize_t n = plat_fs_write(fd, out.data() + done, out.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (ok && plat_fs_sync(fd) != 0) ok = false;
    if (plat_fs_close(fd) != 0) ok = false;
    if (ok) {
        const fs::perms mode = fs::status(target, ec).permissions();
        if (!ec && mode != fs::perms::unknown) fs::permissions(temp, mode, ec);
        ok = std::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        plat_fs_delete_file(temp.c_str());
        message(z, {"Die Datei kann nicht ", "geschrieben werden!", "(Schreibfehler)"});
        return false;
    }
    ed.modified = 0;
    char text[80];
    std::snprintf(text, sizeof text, "%d Zeilen in Datei gesichert", ed.line_count);
    status(z, text);
    return true;
}

// ---- The print list --------------------------------------------------------------------

std::string Print_List_Text(const EDITOR& ed, const std::string& title, const PLAT_TIME& t) {
    std::string out = "\n#SETFLAGS\n768\n\n#SHOWTABLE\n 1 1 0\n";
    out += " " + title + "\n";
    out += " QVE-Editor-Liste, erzeugt am ";
    out += plat_weekday_name(t.wday);
    plat_appendf(out, " %02d.%02d.%04d ", t.day, t.month, t.year);
    plat_appendf(out, "(%02d:", t.hour);
    plat_appendf(out, "%02d)\n", t.minute);
    out += " 0 0 -1 -1\n#END_OF_TEXT\n#SHOWTABLE\n 0 0 0\n 0 0 -1 -1\n";
    for (const EDIT_LINE* l = ed.first; l; l = l->next) {
        out += "  ";
        out.append(l->text, static_cast<size_t>(l->length));
        out += '\n';
    }
    out += "#END_OF_TEXT\n";
    return out;
}

void Print_Text(ZEILWERK& z, const PLAT_TIME* when) {
    const char* temp = QVEGetEnv("TEMP");
    if (!temp) return;
    const std::string list = std::string(temp) + "\\ZEILED.KVL";
    PLAT_TIME now{};
    if (when) now = *when;
    else plat_local_time(plat_time_now(), &now);
    const std::string text = Print_List_Text(z.ed, z.title, now);
    FILE* f = std::fopen(plat_native(list).c_str(), "wb");
    if (!f) return;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) return;
    if (z.hooks) z.hooks->Submit(list);
}

// ---- Ending ------------------------------------------------------------------------------

bool Ask_Save_And_End(ZEILWERK& z) {
    Clear_Selection(z.ed);
    if (z.ed.modified && !z.ed.read_only) {
        const bool yes = z.hooks && z.hooks->Ask({CP850("Sie haben die Daten inhaltlich geändert!"),
                                                 CP850("Sollen die Änderungen gesichert werden?")});
        // A failed save keeps the editor open: the changes are not lost.
        if (yes && !Save_Text_File(z)) return false;
    }
    return true;
}

bool Save_And_End(ZEILWERK& z) {
    Clear_Selection(z.ed);
    if (z.ed.read_only) {
        Save_Text_File(z); // shows the refusal; nothing can be saved
        return true;
    }
    return Save_Text_File(z);
}

int Editor_Close_Result(ZEILWERK& z) {
    if (z.ed.modified) return Ask_Save_And_End(z) ? 0x8000 : 0;
    return 0x8000;
}
