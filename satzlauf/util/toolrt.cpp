// File prefix, temporary files, raster-font widths and run-time hooks.
#include "satzutil/toolrt.h"

#include "qvedos.h"
#include "qvetext.h"
#include "qvetoolutil.h"

#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Callers get pointers into these buffers, so a returned text changes with the next call that
// fills the same buffer. Each holds TOOL_PREFIX_MAX characters and the terminator.
char prefix[TOOL_PREFIX_MAX + 1];
char prefix_folder[TOOL_PREFIX_MAX + 1];
char prefixed[TOOL_PREFIX_MAX + 1];

// prefix + name, or false when it would need 261 characters or more.
bool build(const char* name, std::string& out) {
    // A null name gives the bare prefix. out is filled even when the result is false, so callers
    // must test the result before using it.
    out = prefix;
    if (name) out += name;
    return out.size() <= TOOL_PREFIX_MAX;
}

// A slot is free while file is null. The path is kept because the file has to be deleted by name
// when its stream is closed.
struct TempSlot {
    FILE* file;
    std::string path;
};
TempSlot temp_slots[TOOL_TEMP_SLOTS];

// An empty string means there is no folder. The flag records the attempt, not its success, so a
// failed creation is not repeated.
std::string temp_folder;
bool temp_folder_tried = false;

// Removes the process's temporary folder and everything left in it.
void remove_temp_folder() {
    if (temp_folder.empty()) return;
    if (DIR* d = opendir(temp_folder.c_str())) {
        while (dirent* e = readdir(d)) {
            // The folder's own two dot entries are skipped. The files have to go before rmdir,
            // which takes only an empty folder.
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            unlink((temp_folder + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(temp_folder.c_str());
    temp_folder.clear();
}

} // namespace

const char* Set_File_Prefix(const char* p) {
    // A null prefix counts as empty, and an overlong one is cut to the buffer.
    std::snprintf(prefix, sizeof prefix, "%s", p ? p : "");
    const char* slash = std::strrchr(prefix, '\\');
    const char* colon = std::strrchr(prefix, ':');
    // A backslash takes precedence over a colon. "D:\PLAN\A1_" gives the folder "D:\PLAN", "D:A1_"
    // gives "D:", and a prefix with neither gives the current directory.
    if (slash) {
        std::snprintf(prefix_folder, sizeof prefix_folder, "%.*s", int(slash - prefix), prefix);
    } else if (colon) {
        std::snprintf(prefix_folder, sizeof prefix_folder, "%.*s", int(colon - prefix + 1), prefix);
    } else {
        char cwd[TOOL_PREFIX_MAX + 1];
        if (getcwd(cwd, sizeof cwd))
            std::snprintf(prefix_folder, sizeof prefix_folder, "%s", cwd);
        else
            prefix_folder[0] = 0;
    }
    return prefix;
}

const char* Get_File_Prefix() { return prefix; }
const char* Get_Prefix_Folder() { return prefix_folder; }

char* Prefixed_Name_Into(char* buffer, const char* name, int size) {
    if (!buffer || size <= 0) return nullptr;
    std::string full = std::string(prefix) + (name ? name : "");
    // The buffer is filled even when null is returned: with size 8 and a full name of ten
    // characters it holds the first seven. Null therefore means "cut", or an unusable buffer.
    std::snprintf(buffer, size_t(size), "%s", full.c_str());
    return full.size() <= size_t(size - 1) ? buffer : nullptr;
}

const char* Prefixed_Name(const char* name) {
    std::string full;
    if (!build(name, full)) return nullptr;
    // The copy includes the terminator; build has already made sure that the text fits. Each call
    // overwrites the name the previous one returned.
    std::memcpy(prefixed, full.c_str(), full.size() + 1);
    return prefixed;
}

FILE* Open_Prefixed(const char* name, const char* mode) {
    std::string full;
    if (!build(name, full) || !mode) return nullptr;
    // The joined name is in DOS form and has to be converted for the C library.
    return std::fopen(plat_native(full).c_str(), mode);
}

int Prefixed_Exists(const char* name) {
    std::string full;
    return build(name, full) && plat_fs_exists(plat_native(full).c_str()) ? 1 : 0;
}

int Remove_Prefixed(const char* name) {
    std::string full;
    if (!build(name, full)) return 1;
    // Here 0 means success and 1 failure, the reverse of Copy_Prefixed and Rename_Prefixed.
    return std::remove(plat_native(full).c_str()) == 0 ? 0 : 1;
}

int Copy_Prefixed(const char* from, const char* to, int fail_if_exists) {
    std::string a, b;
    if (!build(from, a) || !build(to, b)) return 0;
    // The names go to QVECopyFile in DOS form, while Rename_Prefixed converts them for
    // std::rename.
    return QVECopyFile(a.c_str(), b.c_str(), fail_if_exists) ? 1 : 0;
}

int Rename_Prefixed(const char* from, const char* to) {
    std::string a, b;
    if (!build(from, a) || !build(to, b)) return 0;
    return std::rename(plat_native(a).c_str(), plat_native(b).c_str()) == 0 ? 1 : 0;
}

int Remove_Prefixed_Matching(const char* pattern) {
    std::string full;
    // -1 stands for a pattern that is too long, which keeps it apart from 0 for no match.
    if (!build(pattern, full)) return -1;
    // The matches' folder: the pattern up to its last separator.
    std::string::size_type cut = full.find_last_of("\\/:");
    // The search yields bare names, so the folder has to be put in front again. For
    // "C:\T\A1_*.tmp" it is "C:\T\", with the separator kept.
    std::string folder = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
    DOS_FIND_BUFFER buf{};
    int count = 0;
    for (int rc = DOSFindFirstFile(full.c_str(), &buf); rc == 0; rc = DOSFindNext(&buf)) {
        // The count is of matched names; the result of each removal does not enter it.
        ++count;
        std::remove(plat_native(folder + buf.name).c_str());
    }
    DOSFindClose(&buf);
    return count;
}

const char* Tool_Temp_Folder() {
    // The folder is made on first use and then kept for the process. If it cannot be made, this
    // and later calls return an empty string, not null.
    if (!temp_folder_tried) {
        temp_folder_tried = true;
        std::string base = plat_env_str("TEMP");
        if (base.empty()) base = plat_env_str("TMPDIR", "/tmp");
        std::string pattern = plat_native(base) + "/QVE_" + std::to_string(getpid()) + "_XXXXXX";
        std::string buf = pattern;
        // mkdtemp writes the chosen letters into buf itself, hence the writable copy. The clean-up
        // is registered only once there is a folder to remove.
        if (mkdtemp(buf.data())) {
            chmod(buf.c_str(), 0700);
            temp_folder = buf;
            std::atexit(remove_temp_folder);
        }
    }
    return temp_folder.c_str();
}

char* Make_Temp_File_Name(char* buffer) {
    // The buffer must hold TOOL_PREFIX_MAX bytes, terminator included; a longer name is refused
    // below and its file deleted.
    if (!buffer) return nullptr;
    const char* folder = Tool_Temp_Folder();
    if (!*folder) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(folder) + "/QVEXXXXXX";
        // mkstemp creates the file, which reserves the name; it stays behind empty for the caller
        // to open and later delete. The template is built anew for each attempt because the call
        // changes it.
        int fd = mkstemp(name.data());
        if (fd < 0) continue;
        close(fd);
        if (name.size() >= TOOL_PREFIX_MAX) {
            unlink(name.c_str());
            return nullptr;
        }
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return buffer;
    }
    return nullptr;
}

FILE* Open_Temp_File(const char* mode) {
    for (TempSlot& s : temp_slots) {
        // The first free slot is used; null comes back when all are taken or no file can be made.
        if (s.file) continue;
        char name[TOOL_PREFIX_MAX];
        if (!Make_Temp_File_Name(name)) return nullptr;
        FILE* f = std::fopen(name, mode ? mode : "w+");
        // The name was already reserved by an existing file, so a failed open has to delete it.
        if (!f) {
            unlink(name);
            return nullptr;
        }
        s.file = f;
        s.path = name;
        return f;
    }
    return nullptr;
}

int Close_Temp_File(FILE* file) {
    if (!file) return 0;
    for (TempSlot& s : temp_slots) {
        // Only streams from Open_Temp_File are closed here. For any other the result is 0 and the
        // stream stays open. Clearing file makes the slot free again.
        if (s.file != file) continue;
        std::fclose(file);
        unlink(s.path.c_str());
        s.file = nullptr;
        s.path.clear();
        return 1;
    }
    return 0;
}

int Text_Pixel_Width(const char* text) { return Text_Width_in_Current_Font(text); }
int Text_Pixel_Width_In_Font(const char* text, int font) { return Text_Width_in_Font(text, font); }

void Init_Tool_Runtime() { Init_Window_Library_Link(); }

