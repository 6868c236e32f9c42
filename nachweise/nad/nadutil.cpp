// Line reading, scanf with a required count, paths under the installation's
// folders and the write-then-rename of whole files.
#include "nad_int.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qveenv.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace nad {

// A literal that does not match gives 0 and the end of the file gives EOF, so both answer false.
// Input consumed before the mismatch is not put back.
bool scan(FILE* stream, int want, const char* format, ...) {
    if (!stream) return false;
    va_list args;
    va_start(args, format);
    int got = std::vfscanf(stream, format, args);
    va_end(args);
    return got == want;
}

// With size 5 the line "abcdef" gives "abcd", and the next call starts on the following line. An
// empty line answers true with an empty buffer, as does a last line without LF with its text.
bool read_line(FILE* stream, char* buffer, int size) {
    if (!stream || !buffer || size < 1) return false;
    int c, n = 0;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < size - 1) buffer[n++] = char(c);
    }
    buffer[n] = 0;
    if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = 0;
    return any;
}

std::string env_path(const char* variable, const std::string& rest) {
    const char* value = QVEGetEnv(variable);
    if (!value) return {};
    std::string native;
    if (plat_path_to_native(std::string(value) + rest, native) != PLAT_PATH_OK) return {};
    return native;
}

int write_replacing(const std::string& native, bool (*write)(FILE*, void*), void* context) {
    if (native.empty()) return 0;
    // The process number keeps two running programs from writing the same temporary file.
    std::string temp = native + ".~" + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    bool ok = write(f, context);
    ok = !std::ferror(f) && plat_fs_flush_stream(f) == 0 && ok;
    // fclose stands left of `ok` so that the stream is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), native.c_str()) == 0) return 1;
    std::remove(temp.c_str());
    return 0;
}

} // namespace nad
