// The data path and the search of data files along it.
#include "qvedatapath.h"

#include "plat/env.h"
#include "plat/path.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Finds a data file by trying the folders of a semicolon-separated list in order and then the
// folder in DATA. The list lives in this one buffer, which starts empty, so until
// Set_QVE_Data_Path is called only DATA is searched. A name that is already a full path bypasses
// both.
char g_data_path[201];

bool exists(const std::string& name) {
    std::string native;
    // A name that cannot be converted, or a failing file system query, counts as not there.
    if (plat_path_to_native(name, native) != PLAT_PATH_OK) return false;
    std::error_code ec;
    return std::filesystem::exists(native, ec);
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A full path already: absolute, and folding it changes nothing.
bool is_full_path(const std::string& name) {
    bool drive = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                 name[1] == ':' && is_sep(name[2]);
    // "C:B.DAT" has no separator after the drive and is therefore searched for like a plain name.
    if (!drive && !(name.size() >= 1 && is_sep(name[0]))) return false;
    std::string slashes = name;
    for (char& c : slashes)
        if (c == '\\') c = '/';
    return plat_path_normalize(name) == slashes;
}

int give(const std::string& candidate, char* out, int size) {
    // One byte is kept for the final zero: size 10 takes at most 9 characters.
    if (int64_t(candidate.size()) < size) {
        std::memcpy(out, candidate.c_str(), candidate.size() + 1);
        return 0;
    }
    out[0] = 0;
    return -1;
}

} // namespace

const char* Set_QVE_Data_Path(const char* list) {
    if (!list) return nullptr;
    std::strncpy(g_data_path, list, 200);
    // strncpy writes no final zero when the list has 200 characters or more.
    g_data_path[200] = 0;
    return g_data_path;
}

int Get_QVE_Data_Path(char* buf, int size) {
    if (!buf) return -1;
    size_t n = std::strlen(g_data_path);
    if (size <= 0 || int64_t(n) >= size) return -1;
    std::memcpy(buf, g_data_path, n + 1);
    return 0;
}

int QVE_Data_File_Name(const char* name, char* out, int size) {
    if (!out || size <= 0) return -1;
    out[0] = 0;
    if (!name) return -1;
    std::string n = name;
    std::string candidate;
    if (is_full_path(n)) {
        candidate = n;
    } else {
        std::string list = g_data_path;
        size_t pos = 0;
        for (; !list.empty();) {
            size_t semi = list.find(';', pos);
            std::string entry = list.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
            // An empty entry stands for the name as given: "A;;B" tries A\X.DAT, X.DAT, then
            // B\X.DAT.
            std::string c = entry.empty() ? n
                            : is_sep(entry.back()) ? entry + n
                                                   : entry + "\\" + n;
            // The first folder that has the file ends the search, even when
            // the name does not fit the buffer.
            if (exists(c)) return give(c, out, size);
            if (semi == std::string::npos) break;
            pos = semi + 1;
        }
        std::string data;
        if (!plat_env_get("DATA", data)) return -1;
        candidate = data.empty() ? n : is_sep(data.back()) ? data + n : data + "\\" + n;
    }
    if (!exists(candidate)) return -1;
    return give(candidate, out, size);
}
