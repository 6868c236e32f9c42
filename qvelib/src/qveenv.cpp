// Environment access of the window library on the platform's serialised
// environment, and the path test on the platform's path mapping.
#include "qveenv.h"

#include <plat/env.h>
#include <plat/path.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {
// One growing buffer for the whole process; never shrunk, so a pointer that
// a caller still holds stays readable (its contents may change).
char* env_buffer = nullptr;
size_t env_buffer_size = 0;
std::mutex env_buffer_lock;
} // namespace

char* QVEGetEnv(const char* name)
{
    if (!name) return nullptr;
    std::string value;
    if (!plat_env_get(name, value) || value.empty()) return nullptr;
    std::lock_guard<std::mutex> guard(env_buffer_lock);
    if (value.size() + 1 > env_buffer_size) {
        size_t want = value.size() + 1 + 50;
        char* grown = static_cast<char*>(std::realloc(env_buffer, want));
        if (!grown) return nullptr;
        env_buffer = grown;
        env_buffer_size = want;
    }
    std::memcpy(env_buffer, value.c_str(), value.size() + 1);
    return env_buffer;
}

int QVESetEnv(const char* name, const char* value, int force)
{
    if (!name) return 1;
    if (force || !plat_env_has(name)) plat_env_set(name, value);
    return 1;
}

int QVEPathExist(const char* path)
{
    if (!path || !*path) return 0;
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return 0;
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 ? 1 : 0;
}
