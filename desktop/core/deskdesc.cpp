// Object descriptions of any folder and the folder index rewritten around
// named objects: both go through the folder index's line reader and writer,
// so a description is exactly one #DESKTOP line. Also the objects of the
// open folder made from descriptions, free names of a folder, and the
// file copy with the take-over's progress bar.
#include "deskdesc.h"

#include "desk_int.h"
#include "deskindex.h"
#include "deskdata.h"
#include "deskview.h"

#include "plat/path.h"
#include "qvetoolbusy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TAKE_OVER_PROGRESS Take_Over_Progress{0, 0, -1};

namespace {

constexpr int kNameCount = 26 * 26 * 26 * 26;

// <folder>\<file> as a system path ("" folder: the current one).
std::string in_folder(const char* folder, const std::string& file) {
    if (!folder || !*folder) return file;
    std::string f = folder;
    if (f.back() != '\\' && f.back() != '/') f += '\\';
    return f + file;
}

bool read_text(const std::string& syspath, std::string& text) {
    return Desk_Read_Whole_File(plat_native(syspath), text);
}

// Writes `data` as the file: beside it first, then renamed over it, so a
// failed write never leaves a half file under the real name.
bool replace_file(const std::string& syspath, const std::string& data) {
    const std::string native = plat_native(syspath);
    const std::string temp = native + ".neu";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), native.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The fields of a line on a stack object, for the index's writer.
void line_to_object(const DESK_INDEX_LINE& l, DESKTOP_OBJECT& o) {
    o = DESKTOP_OBJECT{};
    Copy_Cut(o.name, sizeof o.name, l.name);
    Copy_Cut(o.display_name, sizeof o.display_name, l.display_name);
    Apply_Index_Line(l, &o);
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Index of a four-letter name of capitals, -1 for others.
int capital_name_index(const char* name, size_t length) {
    if (length != 4) return -1;
    int v = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (name[i] < 'A' || name[i] > 'Z') return -1;
        v = v * 26 + (name[i] - 'A');
    }
    return v;
}

// The line's name field as read (for comparing with a and b).
bool line_names(const char* text, size_t length, const char* a, const char* b) {
    size_t pos = 0;
    DESK_INDEX_LINE l;
    if (!Parse_Index_Line(text, length, &pos, &l)) return false;
    return (a && std::strcmp(l.name, a) == 0) || (b && std::strcmp(l.name, b) == 0);
}

// The first line of a file, at most 199 characters, with a newline.
bool first_line(const std::string& syspath, std::string& line) {
    FILE* f = std::fopen(plat_native(syspath).c_str(), "rb");
    if (!f) return false;
    char buf[200];
    const bool got = std::fgets(buf, sizeof buf, f) != nullptr;
    std::fclose(f);
    if (!got) return false;
    line = buf;
    if (line.empty() || line.back() != '\n') line += '\n';
    return true;
}

// The active object to the end of the open folder's list (drawn last).
void active_to_end(DESKTOP_OBJECT* object) {
    if (!object || object == DESKV.tail || object->kind > DESK_KIND_STORAGE) return;
    if (object != DESKV.head && !Find_Object_Predecessor(object)) return; // not in the open folder
    Remove_Object_From_List(object);
    if (DESKV.tail) DESKV.tail->next = object;
    else DESKV.head = object;
    DESKV.tail = object;
}

} // namespace

int Read_Object_Description(const char* folder, const char* name, DESK_INDEX_LINE* out) {
    if (!name || !*name) return 0;
    std::string text;
    if (!read_text(in_folder(folder, std::string(name) + ".QVE"), text)) return 0;
    // One line only: a description never takes the next line's fields.
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    size_t pos = 0;
    DESK_INDEX_LINE l;
    if (!Parse_Index_Line(text.data(), text.size(), &pos, &l) || !l.has_display) return 0;
    if (out) *out = l;
    return 1;
}

int Write_Description_Line(const char* folder, const char* name, const DESK_INDEX_LINE* line) {
    if (!name || !*name || !line) return 0;
    DESKTOP_OBJECT o;
    line_to_object(*line, o);
    char buf[192];
    const int n = Format_Index_Line(&o, buf, sizeof buf);
    if (n <= 0) return 0;
    return replace_file(in_folder(folder, std::string(name) + ".QVE"), std::string(buf, size_t(n))) ? 1 : 0;
}

int Update_Object_Description(const char* folder, const char* name, const char* state_text, int dx, int dy,
                              int new_id, const char* name_field, const char* display_name) {
    DESK_INDEX_LINE l;
    if (!Read_Object_Description(folder, name, &l)) return 0;
    if (state_text) {
        uint16_t state = 0;
        size_t i = 0;
        if (Desk_Scan_Hex_Word(state_text, std::strlen(state_text), i, state)) l.state = state;
    }
    l.x = int16_t(l.x + dx);
    l.y = int16_t(l.y + dy);
    if (new_id) l.id = Next_Object_Id();
    if (name_field) Copy_Cut(l.name, sizeof l.name, name_field);
    if (display_name) Copy_Cut(l.display_name, sizeof l.display_name, trimmed(display_name).c_str());
    Write_Description_Line(folder, name, &l);
    return 1;
}

int Reorder_Desktop_Index(const char* folder, const char* a, const char* b) {
    const std::string index = in_folder(folder, "#DESKTOP");
    std::string text;
    if (!read_text(index, text)) {
        // A folder that has never been opened has no index yet: the objects
        // named here start it (else they would stand in no index at all).
        struct stat st;
        if (::stat(plat_native(index).c_str(), &st) == 0) return 0;
    }
    std::string out;
    out.reserve(text.size() + 400);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        const char* line = text.data() + start;
        const size_t length = stop - start;
        // Lines of a and b leave; every other line, readable or not, stays
        // as it stands.
        if (!line_names(line, length, a, b)) {
            out.append(line, length);
            out += '\n';
        }
        start = stop + 1;
    }
    for (const char* n : {a, b}) {
        std::string l;
        if (n && *n && first_line(in_folder(folder, std::string(n) + ".QVE"), l)) out += l;
    }
    const std::string temp = plat_native(in_folder(folder, "#Temporary"));
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), plat_native(index).c_str()) != 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return 1;
}

DESKTOP_OBJECT* Load_Object_From_Description(const char* name) {
    DESK_INDEX_LINE l;
    if (!Read_Object_Description("", name, &l)) return nullptr;
    DESKTOP_OBJECT* o = New_Desk_Object(l.kind == DESK_KIND_FOLDER ? "!" : name);
    if (!o) return nullptr;
    Copy_Cut(o->name, sizeof o->name, name);
    Apply_Index_Line(l, o);
    Copy_Cut(o->display_name, sizeof o->display_name, l.display_name);
    if (o->kind == DESK_KIND_COMPONENT) Bind_Program_Class(o);
    // The active object is drawn last: it stays at the end of the list.
    active_to_end(Active_Desk_Object);
    return o;
}

void Reload_Object_Symbol(const char* name) {
    if (!name) return;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        if (std::strcmp(o->name, name) == 0) {
            Reload_Object_Symbol(o);
            return;
        }
}

int Mark_Description_Names(const char* folder, unsigned char* used) {
    DIR* d = ::opendir(plat_native(folder && *folder ? folder : ".").c_str());
    if (!d) return 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strlen(e->d_name) != 8 || std::strcmp(e->d_name + 4, ".QVE") != 0) continue;
        const int k = capital_name_index(e->d_name, 4);
        if (k >= 0) used[size_t(k)] = 1;
    }
    ::closedir(d);
    return 1;
}

int First_Free_Name(const unsigned char* used, char* name) {
    for (int k = 0; k < kNameCount; ++k) {
        if (used[size_t(k)]) continue;
        for (int i = 3, v = k; i >= 0; --i, v /= 26)
            name[i] = char('A' + v % 26);
        name[4] = 0;
        return 1;
    }
    return 0;
}

int Find_Free_Description_Name(const char* folder, char* name) {
    std::vector<unsigned char> used(kNameCount, 0);
    if (!Mark_Description_Names(folder, used.data())) return 0;
    return First_Free_Name(used.data(), name);
}

int Copy_File_With_Progress(const char* source, const char* target) {
    if (!source || !target) return 0;
    const int in = ::open(plat_native(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    const std::string out_path = plat_native(target);
    const int out = ::open(out_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return 0;
    }
    char block[9192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        if (::write(out, block, size_t(n)) != n) {
            ok = false;
            break;
        }
        if (Take_Over_Progress.bar >= 0) {
            Take_Over_Progress.done += n;
            Set_Progress_Bar(Take_Over_Progress.bar,
                             Take_Over_Progress.total > 0 ? double(Take_Over_Progress.done) / double(Take_Over_Progress.total) : 1.0);
        }
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(out_path.c_str());
        return 0;
    }
    uint16_t date = 0, time = 0;
    if (Read_File_Dos_Time(source, &date, &time)) Set_File_Dos_Time(target, date, time);
    return 1;
}
