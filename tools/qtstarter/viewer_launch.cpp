#include "viewer_launch.h"

#include <plat/path.h>

#include <cstring>

namespace {

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// One line without its line end; false at the end of the file. *at_end
// tells whether the file ends right after it.
bool read_line(FILE* f, std::string& line, bool* at_end) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += char(c);
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int next = std::fgetc(f);
    *at_end = next == EOF;
    if (next != EOF) std::ungetc(next, f);
    return true;
}

// Splits the last element of a path into base name and extension (with
// its dot).
void split_name(const std::string& own, std::string* folder, std::string* base, std::string* ext) {
    size_t slash = own.find_last_of("/\\");
    std::string name = slash == std::string::npos ? own : own.substr(slash + 1);
    if (folder) *folder = slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
    size_t dot = name.rfind('.');
    if (base) *base = dot == std::string::npos ? name : name.substr(0, dot);
    if (ext) *ext = dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

bool Seek_Key_Line(FILE* f, const char* key, bool from_start) {
    if (!f || !key) return false;
    if (from_start) std::rewind(f);
    size_t n = std::strlen(key);
    if (n > 100) n = 100;
    std::string line;
    bool at_end;
    while (read_line(f, line, &at_end))
        if (line.compare(0, n, key, n) == 0) return true;
    return false;
}

bool Find_Program_Folder(const char* exec, const char* program, int32_t application,
                         const std::string& base, std::string& folder) {
    if (!exec || !*exec || !program || !*program || base.empty()) return false;
    char name[32];
    std::snprintf(name, sizeof name, "app%04d.def", int(application));
    // Found in any spelling of the folder and the file.
    std::string file = plat_native(std::string(exec) + "/" + program + "/" + name);
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    bool found = false;
    if (Seek_Key_Line(f, "#CWD", true)) {
        std::string line;
        bool at_end = false;
        while (read_line(f, line, &at_end)) {
            if (line.empty() || line[0] == ' ' || line[0] == '\t') break;
            if (line.size() <= base.size() || line[base.size()] != '=') continue;
            bool same = true;
            for (size_t i = 0; i < base.size() && same; ++i)
                same = lower_ascii(line[i]) == lower_ascii(base[i]);
            if (!same) continue;
            std::string rest = line.substr(base.size() + 1);
            // An entry without a folder as the file's last line ends the
            // search with nothing.
            if (rest.empty() && at_end) break;
            folder = std::string(exec) + "/" + rest;
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

std::string Real_Program_Path(const std::string& own) {
    std::string folder, base, ext;
    split_name(own, &folder, &base, &ext);
    return folder + "_" + base + "_" + ext;
}

std::string Launcher_Base_Name(const std::string& own) {
    std::string base;
    split_name(own, nullptr, &base, nullptr);
    return base;
}
