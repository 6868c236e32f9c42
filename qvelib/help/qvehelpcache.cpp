// The local help cache: a help file on a network share is copied below the
// user's cache folder before the viewer opens it, so that the viewer neither
// locks the share's file nor stalls on a slow line, and the last copy still
// serves when the share is gone.
#include "qveenv.h"
#include "qvereg.h"

#include <plat/env.h>
#include <plat/fsattr.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char CACHE_FOLDER[] = "trov-GmbH\\help-cache\\CHM";

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

// Components of a system path; a leading "\\" gives two empty ones, so that
// "\\server\share" only matches a path of the same server.
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (is_sep(c)) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The part of `path` below `root` (folders compared without regard to case,
// whole names only, the root's trailing separators ignored), separators as
// written; false when the path does not lie below the root.
bool rest_below_root(std::string_view path, std::string_view root, std::string& rest) {
    while (!root.empty() && is_sep(root.back()))
        root.remove_suffix(1);
    if (root.empty()) return false;
    std::vector<std::string> r = split_components(root), p = split_components(path);
    if (p.size() <= r.size()) return false;
    for (size_t i = 0; i < r.size(); ++i)
        if (!plat_name_equal_nocase(plat_cp850_to_utf8(r[i]), plat_cp850_to_utf8(p[i])))
            return false;
    rest.clear();
    for (size_t i = r.size(); i < p.size(); ++i) {
        if (!rest.empty()) rest += '\\';
        rest += p[i];
    }
    return !rest.empty();
}

// Whether a path that is no "\\server" path lies on a network drive: by its
// drive letter, or, for a path without one, by the drive whose folder
// holds it.
bool on_network_drive(const char* path) {
    int drive = 0;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        drive = (path[0] | 0x20) - 'a' + 1;
    } else {
        std::string native;
        PLAT_DRIVE d;
        if (plat_path_to_native(path, native) != PLAT_PATH_OK) return false;
        if (native.empty() || native[0] != '/') return false;
        if (!plat_drive_of_native(native, &d)) return false;
        drive = d.letter - 'A' + 1;
    }
    QVE_VOLUME_INFO info;
    return QVEGetVolumeInformation(drive, &info, 0) != 0 && info.type == QVE_DRIVE_REMOTE;
}

// Copies `from` over `to` (system paths), making the folders of `to` first.
bool copy_into_cache(const std::string& from, const std::string& to) {
    std::string folder = to;
    size_t cut = folder.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) {
        folder.resize(cut);
        std::vector<char> buf(folder.begin(), folder.end());
        buf.push_back(0);
        if (!Create_Directory_Path(buf.data(), 0)) return false;
    }
    std::string src, dst;
    if (plat_path_to_native(from, src) != PLAT_PATH_OK) return false;
    if (plat_path_to_native(to, dst) != PLAT_PATH_OK) return false;
    return plat_fs_copy_keep(src.c_str(), dst.c_str(), false) == 0;
}

// The files a ".cpy" list names, each relative to the network root, go to
// the same place below the cache folder. The list comes from the share: a
// name that is absolute, carries a drive letter or climbs out of either
// folder is passed over.
void copy_listed_files(const std::string& list, const std::string& root, const std::string& cache) {
    std::string native;
    if (plat_path_to_native(list, native) != PLAT_PATH_OK) return;
    std::ifstream in(native, std::ios::binary);
    if (!in) return;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) {
        // Only lines closed by a line feed count: a cut-off last line may be
        // a name that was still being written.
        std::string name = all.substr(start, nl - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (name.empty() || name.find("..") != std::string::npos) continue;
        if (plat_path_is_absolute(name)) continue;
        std::string from, to;
        if (plat_path_join_inside(root, name, from) != PLAT_PATH_OK) continue;
        if (plat_path_join_inside(cache, name, to) != PLAT_PATH_OK) continue;
        if (from.size() >= QVE_HELP_PATH_MAX || to.size() >= QVE_HELP_PATH_MAX) continue;
        copy_into_cache(from, to);
    }
}

} // namespace

bool Hilfsblick_Help_Cache_Base(char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    std::string base;
    if (!plat_env_get("LOCALAPPDATA", base) || base.empty()) {
        if (!plat_env_get("XDG_CACHE_HOME", base) || base.empty() || base[0] != '/') {
            base = plat_user_home();
            if (base.empty()) return false;
            base += "/.cache";
        }
    }
    if (base.size() + 1 > size_t(size)) return false;
    std::memcpy(buffer, base.c_str(), base.size() + 1);
    return true;
}

char* Hilfsblick_Cache_Help_File(char* path, const char* network_root, const char* local_base) {
    if (!path || !network_root || !local_base || !*path || !*local_base) return path;
    size_t path_len = strnlen(path, QVE_HELP_PATH_MAX);
    if (path_len >= QVE_HELP_PATH_MAX) return path;
    const bool unc = is_sep(path[0]) && is_sep(path[1]);
    if (!unc && !on_network_drive(path)) return path;
    std::string rest;
    if (!rest_below_root(std::string_view(path, path_len), network_root, rest)) return path;

    std::string base = local_base;
    while (!base.empty() && is_sep(base.back()))
        base.pop_back();
    // A Linux folder (the user's cache folder) goes on with '/', a system
    // folder with '\\'.
    const char sep =
        base.find('/') != std::string::npos && base.find('\\') == std::string::npos ? '/' : '\\';
    std::string cache = base + sep + CACHE_FOLDER;
    // The rest of the path comes from the help index; it must not lead the
    // copy out of the cache folder.
    std::string checked;
    if (plat_path_join_inside(cache, rest, checked) != PLAT_PATH_OK) return path;
    std::string cached = cache + sep + rest;
    for (char& c : cached)
        if (is_sep(c)) c = sep;
    cache = cached.substr(0, base.size() + 1 + sizeof CACHE_FOLDER - 1);
    if (cached.size() >= QVE_HELP_PATH_MAX) return path;

    const std::string original(path, path_len);
    if (!QVEPathExist(cached.c_str())) {
        if (!copy_into_cache(original, cached)) return path;
    } else if (!copy_into_cache(original, cached)) {
        std::memcpy(path, cached.c_str(), cached.size() + 1);
        return path;
    }
    std::string list = original + ".cpy";
    if (QVEPathExist(list.c_str())) {
        std::string root = network_root;
        while (!root.empty() && is_sep(root.back()))
            root.pop_back();
        copy_listed_files(list, root, cache);
    }
    std::memcpy(path, cached.c_str(), cached.size() + 1);
    return path;
}
