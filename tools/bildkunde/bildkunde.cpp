// Bildkunde PICTURE OUTPUT
//
// The picture-information tool the print manager asks for the size of a
// picture a print list names: the image converter (EXEC/nconvert -quiet
// -info PICTURE) reports name, width and height; the tool writes them with
// the size in centimetres at 300 dpi as a picture-info file. No window.
// Exit code 0 when the file was written, 255 on every failure. A failed
// run takes back only what it made: an output file it created goes again,
// a file or link that was there before the run stays where it was.
#include "kvl/picinfo.h"
#include "satzutil/toolrt.h"

#include "qveenv.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FAILED = 255;

// One converter line: the first word must be the key exactly, then a
// colon (blanks before it allowed), then the value; the rest of the line
// is ignored. Returns the value's start, or null.
const char* keyed_value(const char* line, const char* key) {
    while (*line == ' ' || *line == '\t') ++line;
    const size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return nullptr;
    const char* p = line + n;
    if (*p && !std::isspace(static_cast<unsigned char>(*p))) return nullptr; // a longer word
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ':') return nullptr;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool read_int(const char* p, int* out) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > 1000000) return false;
    *out = int(v);
    return true;
}

// Reads the converter's answer into the record; false when the file cannot
// be opened. Values not found keep their start values.
bool read_answer(const std::string& path, KVL_PICTURE_INFO* r) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    bool name = false, width = false, height = false;
    char line[1024];
    while (!(name && width && height) && std::fgets(line, sizeof line, f)) {
        // The rest of an overlong line is skipped as well.
        if (!std::strchr(line, '\n')) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        const char* v;
        if (!name && (v = keyed_value(line, "Name"))) {
            size_t n = 0;
            while (v[n] && !std::isspace(static_cast<unsigned char>(v[n]))) ++n;
            if (n > 0) {
                if (n > sizeof r->name - 1) n = sizeof r->name - 1;
                std::memcpy(r->name, v, n);
                r->name[n] = 0;
                name = true;
            }
        } else if (!width && (v = keyed_value(line, "Width"))) {
            width = read_int(v, &r->width);
        } else if (!height && (v = keyed_value(line, "Height"))) {
            height = read_int(v, &r->height);
        }
    }
    std::fclose(f);
    return true;
}

// Opens the output for writing; *created tells whether this run made it.
// A new file is made exclusively (a planted link is not followed into a
// new file); a name that exists already is written through as it is, so
// that a device or a link the caller named (/dev/stdout) gets the answer.
FILE* open_output(const std::string& path, bool* created) {
    *created = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        *created = true;
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        if (*created) ::unlink(path.c_str());
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return FAILED;
    Init_Tool_Runtime();
    const std::string picture = argv[1], output = argv[2];
    // Every failure before the output is opened leaves it untouched.
    auto fail = [] { return FAILED; };
    struct stat st;
    if (::stat(plat_native(picture).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail();

    std::string exec = plat_env_str("EXEC");
    if (const size_t semicolon = exec.find(';'); semicolon != std::string::npos) exec.resize(semicolon);
    char answer[TOOL_PREFIX_MAX + 1];
    if (exec.empty() || !Make_Temp_File_Name(answer)) return fail();
    struct Removed {
        const char* path;
        ~Removed() { unlink(path); }
    } removed{answer};

    // The converter's standard output goes into the answer file; its exit
    // code says nothing the answer does not.
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.output_file = answer;
    PLAT_PROC p;
    if (plat_spawn({plat_native(exec) + "/nconvert", "-quiet", "-info", picture}, &o, &p) == 0)
        plat_proc_wait(&p);

    KVL_PICTURE_INFO r;
    Default_Picture_Info(&r);
    if (!read_answer(answer, &r)) return fail();
    const int dpi = r.resolution < 1 ? 300 : r.resolution;
    r.width_cm = double(r.width) / dpi * 2.54;
    r.height_cm = double(r.height) / dpi * 2.54;

    const std::string native_output = plat_native(output);
    bool created = false;
    FILE* out = open_output(native_output, &created);
    if (!out) return fail();
    const bool written = Write_Picture_Info(out, &r) == 1;
    if (std::fclose(out) != 0 || !written) {
        if (created) ::unlink(native_output.c_str());
        return FAILED;
    }
    return 0;
}
