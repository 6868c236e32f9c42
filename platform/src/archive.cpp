// 7-Zip archives through 7za (see plat/archive.h).
#include "plat/archive.h"

#include "plat/path.h"
#include "plat/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs 7za (`given`, else the one on PATH) with the arguments; its output
// goes to `out_file` (appended). The exit code, or PLAT_ARCHIVE_NO_PROGRAM.
int run_7za(const std::vector<std::string>& args, const std::string& out_file,
            const char* cwd = nullptr, const std::string& given = {}) {
    std::string program = given;
    if (program.empty() && !plat_find_program("7za", program)) return PLAT_ARCHIVE_NO_PROGRAM;
    if (access(program.c_str(), X_OK) != 0) return PLAT_ARCHIVE_NO_PROGRAM;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS opts;
    opts.output_file = out_file.c_str();
    opts.stop_pipe = false;
    opts.cwd = cwd;
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC); // never waits for an answer
    opts.stdin_fd = in;
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &opts, &proc);
    if (in >= 0) ::close(in);
    if (rc != 0) return PLAT_ARCHIVE_NO_PROGRAM;
    return plat_proc_wait(&proc);
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A scratch file for one listing (removed by the caller).
std::string scratch_file() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/trov-7zl-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

void append_file(const std::string& from, const char* log) {
    if (!log) return;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << in.rdbuf();
}

// The entry's kind from the first letter of its Unix mode: only files and
// folders are taken; a link, a device, a FIFO or a socket is marked.
void mark_kind(PLAT_ARCHIVE_ENTRY& e, char kind) {
    switch (kind) {
    case '-': break;
    case 'd': e.folder = true; break;
    case 'l': e.link = true; break;
    default: e.special = true; break; // c, b, p, s and anything unknown
    }
}

bool bad_name(const std::string& base) {
    return base.empty() || base == "." || base == "..";
}

} // namespace

std::string plat_archive_base_name(const std::string& entry_path) {
    size_t end = entry_path.find_last_not_of("/\\");
    if (end == std::string::npos) return {};
    size_t start = entry_path.find_last_of("/\\", end);
    start = start == std::string::npos ? 0 : start + 1;
    return entry_path.substr(start, end - start + 1);
}

int plat_archive_list(const std::string& archive, std::vector<PLAT_ARCHIVE_ENTRY>& entries,
                      const char* log, const std::string& program) {
    entries.clear();
    std::string listing = scratch_file();
    if (listing.empty()) return PLAT_ARCHIVE_FAILED;
    int rc = run_7za({"l", "-slt", "--", archive}, listing, nullptr, program);
    append_file(listing, log);
    std::ifstream in(listing);
    std::string line;
    bool in_entries = false;
    PLAT_ARCHIVE_ENTRY* e = nullptr;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line == "----------") {
            in_entries = true;
            continue;
        }
        if (!in_entries) continue;
        size_t eq = line.find(" = ");
        std::string key =
            eq == std::string::npos ? trim(line.substr(0, line.find('='))) : line.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 3);
        if (key == "Path") {
            entries.push_back({});
            e = &entries.back();
            e->path = value;
        } else if (!e) {
            continue;
        } else if (key == "Folder") {
            e->folder = value == "+";
        } else if (key == "Size") {
            e->size = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "Attributes" || key == "Mode") {
            // "D drwxr-xr-x", "A lrwxrwxrwx" (7z), " lrwxrwxrwx" (zip made
            // on Unix), "prw-r--r--" (tar's Mode): the Windows letters, then
            // the Unix mode when the archive keeps one.
            std::istringstream words(value);
            std::string first, mode;
            words >> first >> mode;
            if (key == "Attributes" && first.find('D') != std::string::npos && first.size() < 10)
                e->folder = true;
            if (mode.empty() && first.size() == 10) mode = first;
            if (mode.size() == 10) mark_kind(*e, mode[0]);
        } else if ((key == "Symbolic Link" || key == "Hard Link" || key == "Link") &&
                   !value.empty()) {
            e->link = true;
        }
    }
    std::remove(listing.c_str());
    if (rc == PLAT_ARCHIVE_NO_PROGRAM) return rc;
    return rc == 0 ? PLAT_ARCHIVE_OK : PLAT_ARCHIVE_FAILED;
}

int plat_archive_extract(const std::string& archive, const std::vector<std::string>& names,
                         const std::string& folder, const char* log) {
    if (log) std::ofstream(log, std::ios::binary | std::ios::trunc);
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    int rc = plat_archive_list(archive, entries, log);
    if (rc != PLAT_ARCHIVE_OK) return rc;
    for (const PLAT_ARCHIVE_ENTRY& e : entries) {
        if (plat_archive_entry_special(e)) return PLAT_ARCHIVE_REFUSED;
        if (!e.folder && bad_name(plat_archive_base_name(e.path))) return PLAT_ARCHIVE_REFUSED;
    }

    // A private folder inside the target: 7za writes only there.
    std::string work = folder + "/.7za-XXXXXX";
    if (!mkdtemp(work.data())) return PLAT_ARCHIVE_FAILED;
    ::chmod(work.c_str(), 0700);
    std::vector<std::string> args{"e", "-y", "-bd", "-o" + work, "--", archive};
    args.insert(args.end(), names.begin(), names.end());
    std::string out = log ? std::string(log) : "/dev/null";
    rc = run_7za(args, out);
    int result = rc == PLAT_ARCHIVE_NO_PROGRAM ? rc
                 : rc == 0                     ? PLAT_ARCHIVE_OK
                                               : PLAT_ARCHIVE_FAILED;

    if (result == PLAT_ARCHIVE_OK) {
        // Only regular files move, and only when nothing else came out: a
        // link, a device, a FIFO or a file with a second name that the
        // listing did not show refuses the whole archive. rename() replaces
        // a target file or link itself and never follows it.
        std::vector<std::string> files;
        if (DIR* d = opendir(work.c_str())) {
            while (dirent* de = readdir(d)) {
                std::string name = de->d_name;
                if (bad_name(name)) continue;
                struct stat st;
                if (lstat((work + "/" + name).c_str(), &st) != 0) {
                    result = PLAT_ARCHIVE_FAILED;
                } else if (S_ISDIR(st.st_mode)) {
                    continue;
                } else if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
                    result = PLAT_ARCHIVE_REFUSED;
                    break;
                }
                files.push_back(name);
            }
            closedir(d);
        } else {
            result = PLAT_ARCHIVE_FAILED;
        }
        for (size_t i = 0; result == PLAT_ARCHIVE_OK && i < files.size(); ++i)
            if (std::rename((work + "/" + files[i]).c_str(), (folder + "/" + files[i]).c_str()) != 0)
                result = PLAT_ARCHIVE_FAILED;
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return result;
}

int plat_archive_pack(const std::string& archive, const char* type, const std::string& folder,
                      const std::vector<std::string>& names, const char* log) {
    if (log) std::ofstream(log, std::ios::binary | std::ios::trunc);
    if (!type || (std::strcmp(type, "7z") != 0 && std::strcmp(type, "zip") != 0)) return PLAT_ARCHIVE_FAILED;
    if (archive.empty() || folder.empty() || names.empty()) return PLAT_ARCHIVE_FAILED;
    for (const std::string& n : names)
        if (!plat_path_inside(folder, n)) return PLAT_ARCHIVE_FAILED;
    // 7za runs in `folder`: a relative archive name is made absolute first.
    std::string target = archive;
    if (target[0] != '/') {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        if (ec) return PLAT_ARCHIVE_FAILED;
        target = cwd + "/" + target;
    }
    // -snl: a link inside the folder is stored as a link, never followed out
    // of the tree (and an extraction here refuses it).
    std::vector<std::string> args{"a", std::string("-t") + type, "-snl", "-bd", "-y", "--", target};
    args.insert(args.end(), names.begin(), names.end());
    std::string out = log ? std::string(log) : "/dev/null";
    int rc = run_7za(args, out, folder.c_str());
    if (rc == PLAT_ARCHIVE_NO_PROGRAM) return rc;
    return rc == 0 ? PLAT_ARCHIVE_OK : PLAT_ARCHIVE_FAILED;
}

int plat_archive_extract_tree(const std::string& archive, const std::string& folder, const char* log,
                              const std::string& program) {
    namespace fs = std::filesystem;
    if (log) std::ofstream(log, std::ios::binary | std::ios::trunc);
    struct stat st;
    if (folder.empty() || lstat(folder.c_str(), &st) == 0) return PLAT_ARCHIVE_FAILED;
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    int rc = plat_archive_list(archive, entries, log, program);
    if (rc != PLAT_ARCHIVE_OK) return rc;
    for (const PLAT_ARCHIVE_ENTRY& e : entries)
        if (plat_archive_entry_special(e) || !plat_path_inside(folder, e.path)) return PLAT_ARCHIVE_REFUSED;

    if (::mkdir(folder.c_str(), 0700) != 0) return PLAT_ARCHIVE_FAILED;
    std::string out = log ? std::string(log) : "/dev/null";
    rc = run_7za({"x", "-y", "-bd", "-o" + folder, "--", archive}, out, nullptr, program);
    int result = rc == PLAT_ARCHIVE_NO_PROGRAM ? rc
                 : rc == 0                     ? PLAT_ARCHIVE_OK
                                               : PLAT_ARCHIVE_FAILED;
    // Whatever the listing did not show: only files and folders may stay.
    std::error_code ec;
    if (result == PLAT_ARCHIVE_OK) {
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            struct stat st;
            if (lstat(it->path().c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) ||
                (S_ISREG(st.st_mode) && st.st_nlink != 1)) {
                result = PLAT_ARCHIVE_REFUSED;
                break;
            }
        }
        if (ec && result == PLAT_ARCHIVE_OK) result = PLAT_ARCHIVE_FAILED;
    }
    if (result != PLAT_ARCHIVE_OK) fs::remove_all(folder, ec);
    return result;
}
