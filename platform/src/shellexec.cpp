// Opening documents with their registered program: through xdg-utils when
// the desktop may decide the type, through the association lists and the
// handler's desktop entry when the caller has decided it.
#include "plat/shellexec.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (tolower((unsigned char)s[s.size() - n + i]) != tolower((unsigned char)tail[i])) return false;
    return true;
}

// Runs a program with argv and gives back its first line of output (at most
// a few kilobytes are read); "" on any failure or a non-zero exit.
std::string first_line_of(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    PLAT_SPAWN_OPTS opts;
    opts.stdout_fd = fds[1];
    opts.stdin_fd = devnull;
    opts.stderr_fd = devnull;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &opts, &proc);
    close(fds[1]);
    if (devnull >= 0) close(devnull);
    std::string out;
    if (rc == 0) {
        char buf[1024];
        // A silent program costs at most a few seconds, never a hang.
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            if (out.size() < 8192) out.append(buf, (size_t)n);
        }
    }
    close(fds[0]);
    if (rc != 0) return {};
    int code = 0;
    if (plat_proc_wait_ms(&proc, 5000, &code) != 1) {
        plat_proc_terminate(&proc, 200);
        return {};
    }
    if (code != 0) return {};
    size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    while (!out.empty() && isspace((unsigned char)out.back())) out.pop_back();
    return out;
}

bool mime_is_code(const std::string& mime) {
    static const char* const kinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
        "application/x-shellscript", "application/x-desktop", "application/x-msdownload",
        "application/x-ms-dos-executable", "application/x-msdos-program", "application/x-perl",
        "text/x-python", "text/x-python3", "application/x-python-code", "application/x-csh",
        "text/x-shellscript", "application/vnd.microsoft.portable-executable",
        "application/x-dosexec", "application/x-bat", "application/x-ms-shortcut",
    };
    for (const char* k : kinds)
        if (mime == k) return true;
    return false;
}

} // namespace

bool plat_shell_refused(const char* native_path) {
    if (!native_path || !*native_path) return true;
    std::string p(native_path);
    if (ends_with_nocase(p, ".desktop")) return true;
    struct stat st;
    if (stat(native_path, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return true;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    int fd = open(native_path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) fd = open(native_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // unreadable: the opening program will say so
    unsigned char head[4] = {0, 0, 0, 0};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
    if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
    if (n >= 2 && head[0] == 'M' && head[1] == 'Z') return true;
    return false;
}

std::string plat_shell_mime_type(const char* native_path) {
    if (!native_path) return {};
    return first_line_of({"xdg-mime", "query", "filetype", native_path});
}

std::string plat_shell_default_handler(const std::string& mime) {
    if (mime.empty()) return {};
    return first_line_of({"xdg-mime", "query", "default", mime});
}

namespace {

// What a document must pass before any program is asked to open it:
// PLAT_SHELL_OPENED when it may be opened.
PLAT_SHELL_OPEN_RESULT check_document(const char* native_path) {
    if (!native_path || !*native_path) return PLAT_SHELL_MISSING;
    struct stat st;
    if (stat(native_path, &st) != 0) return PLAT_SHELL_MISSING;
    if (plat_shell_refused(native_path)) return PLAT_SHELL_REFUSED;
    return PLAT_SHELL_OPENED;
}

// A path as the opening program's argument: "--" would be taken as a file
// name by some of them, so a path starting with '-' is made explicit.
std::string as_argument(const char* native_path) {
    std::string arg = native_path;
    if (arg[0] == '-') arg = "./" + arg;
    return arg;
}

// Starts the opening program and waits a short while for its answer.
PLAT_SHELL_OPEN_RESULT start_opener(const std::vector<std::string>& argv) {
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    opts.stdin_fd = devnull;
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &opts, &proc);
    if (devnull >= 0) close(devnull);
    if (rc != 0) return PLAT_SHELL_FAILED;
    int code = 0;
    int w = plat_proc_wait_ms(&proc, 3000, &code);
    if (w == 0) {
        // Viewers and some desktops' xdg-open stay until the document is
        // closed.
        plat_proc_release(&proc);
        return PLAT_SHELL_OPENED;
    }
    return (w == 1 && code == 0) ? PLAT_SHELL_OPENED : PLAT_SHELL_FAILED;
}

bool is_regular(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An XDG folder variable (native form); relative values do not count.
std::string xdg_home(const char* var, const char* below_home) {
    std::string v;
    if (plat_env_get(var, v) && !v.empty() && v[0] == '/') return plat_cp850_to_utf8(v);
    return plat_cp850_to_utf8(plat_user_home()) + below_home;
}

// The items of a list value, empty ones left out.
std::vector<std::string> split_list(const std::string& v, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < v.size()) {
        size_t end = v.find(sep, start);
        if (end == std::string::npos) end = v.size();
        if (end > start) out.push_back(v.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The absolute folders of a ':' list (native form).
std::vector<std::string> folder_list(const std::string& cp850) {
    std::vector<std::string> out;
    for (const std::string& d : split_list(plat_cp850_to_utf8(cp850), ':'))
        if (d[0] == '/') out.push_back(d);
    return out;
}

// A folder list variable, or its default when unset or empty.
std::vector<std::string> xdg_dirs(const char* var, const char* def) {
    std::string dirs;
    if (!plat_env_get(var, dirs) || dirs.empty()) dirs = def;
    return folder_list(dirs);
}

std::vector<std::string> data_folders() {
    std::vector<std::string> out = {xdg_home("XDG_DATA_HOME", "/.local/share")};
    for (const std::string& d : xdg_dirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        out.push_back(d);
    return out;
}

// The id's file below an applications folder: each '-' of the id may stand
// for a folder level.
bool find_below(const std::string& folder, const std::string& id, std::string& out) {
    if (is_regular(folder + "/" + id)) {
        out = folder + "/" + id;
        return true;
    }
    for (size_t i = id.find('-'); i != std::string::npos; i = id.find('-', i + 1)) {
        std::string sub = folder + "/" + id.substr(0, i);
        if (is_folder(sub) && find_below(sub, id.substr(i + 1), out)) return true;
    }
    return false;
}

// The file of the desktop entry with the id, from the folder of highest
// rank that has it.
bool entry_file(const std::string& id, std::string& path) {
    if (id.empty() || id.find('/') != std::string::npos || id[0] == '.') return false;
    for (const std::string& d : data_folders())
        if (find_below(d + "/applications", id, path)) return true;
    return false;
}

// A string value's escapes (\s \n \t \r \\); others stay for the Exec
// quoting rules.
std::string unescape_value(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char n = v[i + 1];
        const char* from = "sntr\\";
        const char* to = " \n\t\r\\";
        const char* at = std::strchr(from, n);
        if (at) {
            out += to[at - from];
            ++i;
        } else {
            out += '\\';
        }
    }
    return out;
}

// The keys of a desktop key file ("[Group]" lines, "Key=Value" lines,
// '#' comments), each with its group, in file order; values unescaped.
struct KEY_LINE {
    std::string group, key, value;
};

bool read_key_file(const std::string& path, std::vector<KEY_LINE>& out) {
    out.clear();
    std::ifstream f(path);
    if (!f) return false;
    std::string group, line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            group = close == std::string::npos ? std::string() : line.substr(1, close - 1);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && isspace((unsigned char)key.back())) key.pop_back();
        size_t vs = eq + 1;
        while (vs < line.size() && isspace((unsigned char)line[vs])) ++vs;
        out.push_back({group, key, unescape_value(line.substr(vs))});
    }
    return true;
}

// The main group of a desktop entry; also whether it is hidden (deleted)
// and the types it lists.
bool read_entry(const std::string& path, PLAT_DESKTOP_ENTRY& entry, bool* hidden = nullptr,
                std::vector<std::string>* types = nullptr) {
    std::vector<KEY_LINE> lines;
    if (!read_key_file(path, lines)) return false;
    entry = PLAT_DESKTOP_ENTRY{};
    entry.path = path;
    bool have_exec = false, have_name = false, have_icon = false, have_term = false;
    if (hidden) *hidden = false;
    if (types) types->clear();
    for (const KEY_LINE& l : lines) {
        if (l.group != "Desktop Entry") continue;
        if (l.key == "Exec" && !have_exec) {
            entry.exec = l.value;
            have_exec = true;
        } else if (l.key == "Name" && !have_name) {
            entry.name = l.value;
            have_name = true;
        } else if (l.key == "Icon" && !have_icon) {
            entry.icon = l.value;
            have_icon = true;
        } else if (l.key == "Terminal" && !have_term) {
            entry.terminal = l.value == "true";
            have_term = true;
        } else if (l.key == "Hidden" && hidden) {
            *hidden = l.value == "true";
        } else if (l.key == "MimeType" && types) {
            *types = split_list(l.value, ';');
        }
    }
    return have_exec;
}

// Every desktop entry below an applications folder, its id built from its
// path below the folder ('/' read as '-'), in name order. A few folder
// levels at most: a link loop must not make it endless.
void entries_below(const std::string& folder, const std::string& prefix,
                   std::vector<std::pair<std::string, std::string>>& out, int depth = 0) {
    if (depth > 4) return;
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string p = folder + "/" + n;
        if (is_folder(p)) entries_below(p, prefix + n + "-", out, depth + 1);
        else if (ends_with_nocase(n, ".desktop") && is_regular(p)) out.push_back({prefix + n, p});
    }
}

// The desktop entry registered for a type by the desktop's association
// lists: the defaults of the mimeapps.list files (the current desktop's
// own before the common one, the user's folders before the system's), then
// the added associations, then the entries that list the type, first the
// user's; an association that a list of higher rank removes does not count,
// nor an entry that is not installed or is hidden.
std::string handler_for(const std::string& mime) {
    std::vector<std::string> folders = {xdg_home("XDG_CONFIG_HOME", "/.config")};
    for (const std::string& d : xdg_dirs("XDG_CONFIG_DIRS", "/etc/xdg")) folders.push_back(d);
    const std::vector<std::string> data = data_folders();
    for (const std::string& d : data) folders.push_back(d + "/applications");
    std::string current;
    plat_env_get("XDG_CURRENT_DESKTOP", current);
    for (char& c : current) c = (char)tolower((unsigned char)c);
    const std::vector<std::string> desktops = split_list(current, ':');
    std::vector<std::string> lists;
    for (const std::string& f : folders) {
        for (const std::string& d : desktops) lists.push_back(f + "/" + d + "-mimeapps.list");
        lists.push_back(f + "/mimeapps.list");
    }

    std::vector<std::string> removed, added;
    auto usable = [&](const std::string& id) {
        if (std::find(removed.begin(), removed.end(), id) != removed.end()) return false;
        std::string path;
        PLAT_DESKTOP_ENTRY e;
        bool hidden = false;
        return entry_file(id, path) && read_entry(path, e, &hidden) && !hidden;
    };
    for (const std::string& l : lists) {
        std::vector<KEY_LINE> lines;
        if (!read_key_file(l, lines)) continue;
        for (const KEY_LINE& k : lines) {
            if (k.key != mime) continue;
            if (k.group == "Default Applications") {
                for (const std::string& id : split_list(k.value, ';'))
                    if (usable(id)) return id;
            }
        }
        for (const KEY_LINE& k : lines) {
            if (k.key != mime) continue;
            for (const std::string& id : split_list(k.value, ';')) {
                if (k.group == "Added Associations" &&
                    std::find(removed.begin(), removed.end(), id) == removed.end())
                    added.push_back(id);
                else if (k.group == "Removed Associations")
                    removed.push_back(id);
            }
        }
    }
    for (const std::string& id : added)
        if (usable(id)) return id;
    // An id of a folder of higher rank hides the same id further down.
    std::vector<std::string> seen;
    for (const std::string& d : data) {
        std::vector<std::pair<std::string, std::string>> entries;
        entries_below(d + "/applications", "", entries);
        for (const auto& [id, path] : entries) {
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            seen.push_back(id);
            if (std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
            PLAT_DESKTOP_ENTRY e;
            bool hidden = false;
            std::vector<std::string> types;
            if (!read_entry(path, e, &hidden, &types) || hidden) continue;
            if (std::find(types.begin(), types.end(), mime) != types.end()) return id;
        }
    }
    return {};
}

// Exec's words: blanks separate, "..." groups, and inside quotes a
// backslash takes the next '"', '`', '$' or '\' as it stands. False for an
// unclosed quote.
bool split_exec(const std::string& exec, std::vector<std::string>& words) {
    words.clear();
    std::string cur;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                cur += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(cur);
            cur.clear();
            in_word = false;
        } else {
            if (c == '"') quoted = true;
            else cur += c;
            in_word = true;
        }
    }
    if (quoted) return false;
    if (in_word) words.push_back(cur);
    return true;
}

} // namespace

bool plat_desktop_entry_find(const std::string& id, PLAT_DESKTOP_ENTRY& entry) {
    std::string path;
    return entry_file(id, path) && read_entry(path, entry);
}

std::vector<std::string> plat_desktop_entry_argv(const PLAT_DESKTOP_ENTRY& entry,
                                                 const std::string& file) {
    std::vector<std::string> words;
    if (!split_exec(entry.exec, words)) return {};
    std::vector<std::string> argv;
    bool file_given = false;
    for (const std::string& w : words) {
        if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
            argv.push_back(file);
            file_given = true;
            continue;
        }
        if (w == "%i") {
            if (!entry.icon.empty()) {
                argv.push_back("--icon");
                argv.push_back(entry.icon);
            }
            continue;
        }
        if (w == "%d" || w == "%D" || w == "%n" || w == "%N" || w == "%v" || w == "%m") continue;
        std::string out;
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i] != '%' || i + 1 == w.size()) {
                out += w[i];
                continue;
            }
            switch (w[++i]) {
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                out += file;
                file_given = true;
                break;
            case 'c': out += entry.name; break;
            case 'k': out += entry.path; break;
            case 'i': out += entry.icon; break;
            case '%': out += '%'; break;
            default: break; // deprecated or unknown: dropped
            }
        }
        argv.push_back(out);
    }
    if (argv.empty() || argv[0].empty()) return {};
    if (!file_given) argv.push_back(file);
    return argv;
}

PLAT_SHELL_OPEN_RESULT plat_shell_open(const char* native_path) {
    PLAT_SHELL_OPEN_RESULT ok = check_document(native_path);
    if (ok != PLAT_SHELL_OPENED) return ok;
    std::string mime = plat_shell_mime_type(native_path);
    if (mime_is_code(mime)) return PLAT_SHELL_REFUSED;
    if (plat_shell_default_handler(mime).empty()) return PLAT_SHELL_NO_HANDLER;
    return start_opener({"xdg-open", as_argument(native_path)});
}

PLAT_SHELL_OPEN_RESULT plat_shell_open_as(const char* native_path,
                                          const std::vector<std::string>& mime_types) {
    PLAT_SHELL_OPEN_RESULT ok = check_document(native_path);
    if (ok != PLAT_SHELL_OPENED) return ok;
    for (const std::string& m : mime_types)
        if (mime_is_code(m)) return PLAT_SHELL_REFUSED;
    std::string id;
    for (const std::string& m : mime_types) {
        id = handler_for(m);
        if (!id.empty()) break;
    }
    if (id.empty()) return PLAT_SHELL_NO_HANDLER;
    PLAT_DESKTOP_ENTRY entry;
    if (!plat_desktop_entry_find(id, entry) || entry.terminal) return PLAT_SHELL_FAILED;
    std::vector<std::string> argv = plat_desktop_entry_argv(entry, as_argument(native_path));
    if (argv.empty()) return PLAT_SHELL_FAILED;
    return start_opener(argv);
}
