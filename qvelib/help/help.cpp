// The help viewer: registered help files, the names under which their
// compiled help lies below the installation tree, the key maps beside them,
// and the start of the viewer programs. WinHelp files have no viewer on
// this system, so only Qt help and compiled HTML help are shown.
#include "qvehelp.h"

#include "qveenv.h"
#include "qveproc.h"

#include <plat/path.h>
#include <plat/shellexec.h>
#include <plat/text.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <string>
#include <vector>

QVE_HELP_PICTURE* HELP_MASK_PICTURE[QVE_HELP_MASK_COUNT];

namespace {

constexpr size_t PATH_MAX_CHARS = 259; // 260 with the terminator
constexpr size_t MAP_LINE_MAX = 521;

std::string g_dir, g_first;
std::vector<std::string> g_files;

std::string bounded(const char* s) {
    std::string out = s ? s : "";
    if (out.size() > PATH_MAX_CHARS) out.resize(PATH_MAX_CHARS);
    return out;
}

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

bool equal_nocase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The directories of a path (drive prefix left out) and the file name
// without its extension.
void split_path(const char* full, std::vector<std::string>& dirs, std::string& name) {
    std::string p = full ? full : "";
    dirs.clear();
    size_t sep = p.find_last_of("\\/");
    std::string file = sep == std::string::npos ? p : p.substr(sep + 1);
    size_t dot = file.rfind('.');
    name = dot == std::string::npos ? file : file.substr(0, dot);
    if (sep == std::string::npos) return;
    std::string cur;
    for (size_t i = 0; i < sep; ++i) {
        if (is_sep(p[i])) {
            if (!cur.empty()) dirs.push_back(cur);
            cur.clear();
        } else {
            cur += p[i];
        }
    }
    if (!cur.empty()) dirs.push_back(cur);
    if (!dirs.empty() && dirs[0].size() == 2 && dirs[0][1] == ':' &&
        std::isalpha(static_cast<unsigned char>(dirs[0][0])))
        dirs.erase(dirs.begin());
}

// The folder a help file's compiled help is named after: its last
// directory, a deferring one ("DATA", and for the WinHelp layout also
// "WINHELP") giving way to the one above; the installation folder
// "TROV-WIN" stands for "QVE".
std::string help_folder(const std::vector<std::string>& dirs, bool winhelp_defers, bool had_sep) {
    if (dirs.empty()) return had_sep ? "QVE" : "HLP";
    size_t i = dirs.size() - 1;
    if (equal_nocase(dirs[i], "DATA") || (winhelp_defers && equal_nocase(dirs[i], "WINHELP"))) {
        if (i == 0) return "QVE";
        --i;
    }
    if (equal_nocase(dirs[i], "TROV-WIN")) return "QVE";
    return dirs[i];
}

bool has_sep(const char* p) {
    return p && std::strpbrk(p, "\\/") != nullptr;
}

std::string dashes_to_underscores(std::string s) {
    for (char& c : s)
        if (c == '-') c = '_';
    return s;
}

// A map target names a page inside the help set; one that climbs out of
// it or names another drive or the file system's root is not taken.
bool target_safe(const std::string& t) {
    if (t.find("..") != std::string::npos) return false;
    if (!t.empty() && is_sep(t[0])) return false;
    if (t.size() >= 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' &&
        (t.size() == 2 || t[2] != ':'))
        return false;
    return true;
}

std::string replace_extension(const std::string& path, const char* ext) {
    size_t dot = path.rfind('.');
    size_t sep = path.find_last_of("\\/");
    std::string s = path;
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) s.resize(dot);
    return s + ext;
}

std::string env_copy(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? std::string(v) : std::string();
}

struct MAP_HIT {
    int number = 0;
    bool has_target = false;
    std::string target;
};

// Searches the map file for the key (names compared without case).
bool find_in_map(const std::string& map_path, const std::string& key, MAP_HIT& hit) {
    std::ifstream f(plat_native(map_path), std::ios::binary);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        if (line.size() > MAP_LINE_MAX) line.resize(MAP_LINE_MAX);
        char name[101], target[101];
        int number = 0;
        int n = std::sscanf(line.c_str(), " #define %100s %i %100s", name, &number, target);
        if (n < 2) continue;
        if (strcasecmp(name, key.c_str()) != 0) continue;
        hit.number = number;
        hit.has_target = n >= 3;
        hit.target = hit.has_target ? target : "";
        return true;
    }
    return false;
}

enum HELP_KIND { KIND_QCH, KIND_CHM };

struct FOUND {
    std::string path;     // system path of the compiled help
    std::string dir_part; // directory part of the derived name ("" or "A\B\")
    std::string base;     // derived name's last part, base of "%s_INDEX"
    HELP_KIND kind;
};

// The first existing compiled help of a help file.
bool find_compiled(const std::string& root, const std::string& file, FOUND& out) {
    std::string winhelp = Hilfsblick_Winhelp_Path(file.c_str());
    size_t last = winhelp.rfind('\\');
    struct CAND {
        std::string rel, dir_part, base;
    } cands[] = {
        {winhelp, winhelp.substr(0, last + 1), winhelp.substr(last + 1)},
        {"WINHELP\\" + Hilfsblick_Prefixed_Name(file.c_str()), "", Hilfsblick_Prefixed_Name(file.c_str())},
        {"WINHELP\\" + Hilfsblick_QVE_Name(file.c_str()), "", Hilfsblick_QVE_Name(file.c_str())},
    };
    for (const CAND& c : cands) {
        for (HELP_KIND k : {KIND_QCH, KIND_CHM}) {
            std::string p = root + "\\" + c.rel + (k == KIND_QCH ? ".qch" : ".CHM");
            if (QVEPathExist(p.c_str())) {
                out = {p, c.dir_part, c.base, k};
                return true;
            }
        }
    }
    return false;
}

int spawn_forget(const std::vector<std::string>& args) {
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    return QVESpawnv(QVE_SPAWN_FORGET, nullptr, argv.data());
}

int start_qt_viewer(const std::string& help_file, const std::string* page) {
    std::string exec = env_copy("EXEC");
    if (exec.empty()) return 0;
    std::vector<std::string> args = {exec + "\\Hilfeleser.exe", plat_native(help_file)};
    if (page) args.push_back(*page);
    return spawn_forget(args) == 0 ? 1 : 0;
}

// A help file on the installation's share is viewed from the local cache.
std::string cached(const std::string& help_file, const std::string& root) {
    std::string base = env_copy("LOCALAPPDATA");
    if (base.empty() || help_file.size() >= QVE_HELP_PATH_MAX) return help_file;
    char buf[QVE_HELP_PATH_MAX];
    std::snprintf(buf, sizeof buf, "%s", help_file.c_str());
    Hilfsblick_Cache_Help_File(buf, root.c_str(), base.c_str());
    return buf;
}

// Compiled HTML help is known by its name or by its signature, never by
// what the desktop guesses from the contents: a small or damaged help file
// passes for plain text there and would go to a text editor.
bool is_html_help(const std::string& native) {
    if (native.size() >= 4 && strcasecmp(native.c_str() + native.size() - 4, ".chm") == 0)
        return true;
    std::ifstream f(native, std::ios::binary);
    char head[4] = {};
    return f.read(head, sizeof head) && std::memcmp(head, "ITSF", 4) == 0;
}

// The desktop's viewer for compiled HTML help when one is registered (it
// is handed the file alone: desktop viewers take no page address), else our
// hh with "file::/page". A viewer that cannot open the file leaves the page
// to hh; the user sees the help either way, so only the log hears of it.
int show_chm(const std::string& help_file, const std::string& page_suffix) {
    std::string native = plat_native(help_file);
    if (is_html_help(native)) {
        PLAT_SHELL_OPEN_RESULT r =
            plat_shell_open_as(native.c_str(), {"application/vnd.ms-htmlhelp", "application/x-chm"});
        if (r == PLAT_SHELL_OPENED) return 1;
        if (r == PLAT_SHELL_FAILED) {
            plat_message(stderr,
                         CP850("Hilfsblick: der Hilfe-Betrachter des Desktops kann \"%s\" nicht öffnen, "
                               "hh zeigt die Hilfe\n"),
                         plat_utf8_to_cp850(native).c_str());
            std::fflush(stderr);
        }
    }
    return spawn_forget({"hh", native + page_suffix}) == 0 ? 1 : 0;
}

} // namespace

std::string Hilfsblick_Winhelp_Path(const char* full_path) {
    std::vector<std::string> dirs;
    std::string name;
    split_path(full_path, dirs, name);
    return "EXEC\\" + help_folder(dirs, true, has_sep(full_path)) + "\\WINHELP\\" + name;
}

std::string Hilfsblick_Prefixed_Name(const char* full_path) {
    std::vector<std::string> dirs;
    std::string name;
    split_path(full_path, dirs, name);
    return dashes_to_underscores(help_folder(dirs, false, has_sep(full_path)) + "_" + name);
}

std::string Hilfsblick_QVE_Name(const char* full_path) {
    std::vector<std::string> dirs;
    std::string name;
    split_path(full_path, dirs, name);
    return dashes_to_underscores("QVE_" + name);
}

std::string Hilfsblick_Map_Key(const char* key, const std::string& base) {
    if (!key || !*key || std::isspace(static_cast<unsigned char>(*key)) || std::strcmp(key, "INDEX#") == 0)
        return base + "_INDEX";
    std::string out = key;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) c = '_';
    }
    return out;
}

int Hilfsblick_File_Count() {
    return static_cast<int>(g_files.size());
}

std::string Hilfsblick_State_Directory() {
    return g_dir;
}

std::string Hilfsblick_State_First() {
    return g_first;
}

std::string Hilfsblick_State_File(int i) {
    return i >= 0 && i < static_cast<int>(g_files.size()) ? g_files[i] : std::string();
}

void Hilfsblick_State_Clear() {
    g_dir.clear();
    g_first.clear();
    g_files.clear();
}

int Init_Hilfsblick(const char* directory, const char* name) {
    g_dir = bounded(directory);
    g_first = bounded(name);
    g_files.assign(1, bounded((g_dir + "\\" + g_first).c_str()));
    return 0;
}

void Append_Helpfile(const char* path) {
    if (!path || g_files.size() >= QVE_HELP_FILES_MAX) return;
    g_files.push_back(bounded(path));
}

void Set_Hilfsblick_Call_Allways_Flag(int) {}

int Hilfsblick(const char* key) {
    if (g_files.empty()) return 0;
    std::string root = env_copy("ZEDAZUR");
    if (root.empty()) return 0;

    bool have_fallback = false;
    FOUND fallback;
    for (const std::string& file : g_files) {
        FOUND f;
        if (!find_compiled(root, file, f)) {
            if (!have_fallback) break;
            continue;
        }
        if (!have_fallback) {
            fallback = f;
            have_fallback = true;
        }
        std::string mkey = Hilfsblick_Map_Key(key, f.base);
        MAP_HIT hit;
        if (!find_in_map(replace_extension(f.path, ".HH"), mkey, hit)) continue;
        if (hit.has_target && !target_safe(hit.target)) continue;
        const bool raw = hit.number & 0x40000;
        const bool other = !raw && (hit.number & 0x10000);
        size_t cc = hit.target.find("::");
        if (other && hit.has_target && cc != std::string::npos &&
            !target_safe(hit.target.substr(0, cc)))
            continue;

        if (f.kind == KIND_QCH) {
            std::string help_file = f.path;
            std::string page;
            bool has_page = hit.has_target;
            if (hit.has_target) {
                if (raw) {
                    page = hit.target;
                } else if (other) {
                    if (cc != std::string::npos) {
                        help_file = root + "\\" + f.dir_part + hit.target.substr(0, cc);
                        page = hit.target.substr(cc + 2);
                    } else {
                        page = hit.target;
                    }
                } else {
                    page = hit.target + ".htm#" + mkey;
                }
            }
            return start_qt_viewer(help_file, has_page ? &page : nullptr);
        }

        std::string help_file = cached(f.path, root);
        std::string suffix;
        if (!hit.has_target) {
            suffix = "::/" + mkey + ".htm";
        } else if (raw) {
            suffix = "::/" + hit.target;
        } else if (other) {
            if (f.dir_part.empty()) {
                suffix = "::/" + mkey + ".htm";
            } else {
                std::string before = cc == std::string::npos ? hit.target : hit.target.substr(0, cc);
                help_file = cached(root + "\\" + f.dir_part + before, root);
                if (cc != std::string::npos) suffix = hit.target.substr(cc);
            }
        } else {
            suffix = "::/" + hit.target + ".htm#" + mkey;
        }
        return show_chm(help_file, suffix);
    }

    if (key) {
        std::printf("Hilfsblick: \"%s\" nicht gefunden !!!\n", key);
        std::fflush(stdout);
    }
    if (!have_fallback) return 0;
    if (fallback.kind == KIND_QCH) return start_qt_viewer(fallback.path, nullptr);
    return show_chm(cached(fallback.path, root), "");
}

void QVECloseHelp() {
    std::string exec = env_copy("EXEC");
    if (exec.empty()) return;
    spawn_forget({exec + "\\Hilfsblick.EXE", "-x"});
}
