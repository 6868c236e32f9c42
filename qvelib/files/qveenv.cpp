// Environment access of the window library on the platform's serialised
// environment, and the path test on the platform's path mapping.
#include "qveenv.h"

#include <plat/env.h>
#include <plat/path.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// Each thread has its own growing buffer: the built-in shell reads variables
// on its worker thread while the frame's thread goes on reading its own, and
// neither may overwrite the text the other is still using. Never shrunk, so
// a pointer the thread still holds stays readable; freed when the thread
// ends.
struct EnvBuffer {
    char* text = nullptr;
    size_t size = 0;
    ~EnvBuffer() { std::free(text); }
};
thread_local EnvBuffer env_buffer;
} // namespace

char* QVEGetEnv(const char* name) {
    if (!name) return nullptr;
    std::string value;
    if (!plat_env_get(name, value) || value.empty()) return nullptr;
    EnvBuffer& buf = env_buffer;
    if (value.size() + 1 > buf.size) {
        size_t want = value.size() + 1 + 50;
        char* grown = static_cast<char*>(std::realloc(buf.text, want));
        if (!grown) return nullptr;
        buf.text = grown;
        buf.size = want;
    }
    std::memcpy(buf.text, value.c_str(), value.size() + 1);
    return buf.text;
}

int QVESetEnv(const char* name, const char* value, int force) {
    if (!name) return 1;
    if (force || !plat_env_has(name)) plat_env_set(name, value);
    return 1;
}

int QVEPathExist(const char* path) {
    if (!path || !*path) return 0;
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return 0;
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 ? 1 : 0;
}
