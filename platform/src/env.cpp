// The process environment, seen the way the system's programs expect it:
// names match without regard to case ("Path" finds PATH), and values are
// code page 850. The environment itself keeps UTF-8 so that the Linux
// programs we start read proper text.
//
// setenv/unsetenv may move or free the strings that environ points to, and
// the built-in shell reads and writes variables on its own thread, so every
// access of this module goes through one mutex.
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex g_env_mutex;

// UTF-8 of the environment to CP850. A byte that is no part of valid UTF-8
// is taken as it stands: such a value was most likely written by one of the
// system's own scripts in code page 850 already.
std::string native_to_cp850(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t at = i;
        int32_t cp = plat_utf8_decode(s, i);
        if (cp < 0) {
            out.push_back(s[at]);
            continue;
        }
        int c = plat_unicode_to_cp850(uint32_t(cp));
        out.push_back(c < 0 ? '?' : char(c));
    }
    return out;
}

bool valid_name(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The entry of environ that `name` (CP850) refers to: the exact spelling when
// present, else the first spelling that differs only in case. Caller holds
// the mutex. Returns null when missing; `spelling` gets the stored name
// (UTF-8).
const char* find_entry(std::string_view name, std::string* spelling) {
    const std::string native = plat_cp850_to_utf8(name);
    const char* match = nullptr;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = strchr(*e, '=');
        if (!eq) continue;
        std::string_view entry_name(*e, size_t(eq - *e));
        if (entry_name == native) {
            if (spelling) spelling->assign(entry_name);
            return eq + 1;
        }
        if (!match && plat_cp850_icompare(native_to_cp850(entry_name), name) == 0) {
            match = eq + 1;
            if (spelling) spelling->assign(entry_name);
        }
    }
    return match;
}

bool get_locked(std::string_view name, std::string& value) {
    if (!valid_name(name)) return false;
    const char* v = find_entry(name, nullptr);
    if (!v) return false;
    value = native_to_cp850(v);
    return true;
}

int set_locked(std::string_view name, const char* value) {
    if (!valid_name(name)) return -1;
    if (!value) {
        // Removing takes every spelling: afterwards the name is gone for
        // every lookup, as on a system that only ever holds one spelling.
        std::string spelling;
        while (find_entry(name, &spelling))
            if (unsetenv(spelling.c_str()) != 0) return -1;
        return 0;
    }
    std::string spelling;
    if (!find_entry(name, &spelling)) spelling = plat_cp850_to_utf8(name);
    return setenv(spelling.c_str(), plat_cp850_to_utf8(value).c_str(), 1) == 0 ? 0 : -1;
}

std::string password_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? size_t(size) : 16384u, '\0');
    passwd pw;
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

} // namespace

bool plat_env_get(std::string_view name, std::string& value) {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    return get_locked(name, value);
}

std::string plat_env_str(std::string_view name, std::string_view def) {
    std::string value;
    if (plat_env_get(name, value)) return value;
    return std::string(def);
}

bool plat_env_has(std::string_view name) {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    return valid_name(name) && find_entry(name, nullptr) != nullptr;
}

int plat_env_set(std::string_view name, const char* value) {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    return set_locked(name, value);
}

std::vector<std::string> plat_env_list() {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        out.push_back(native_to_cp850(*e));
    return out;
}

std::vector<std::string> plat_env_native() {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        out.emplace_back(*e);
    return out;
}

void plat_env_init() {
    // Numbers in every file of the system are written with a point.
    setlocale(LC_NUMERIC, "C");

    std::lock_guard<std::mutex> lock(g_env_mutex);
    if (find_entry("TROVUSERHOME", nullptr)) return;
    // The desktop later points HOME at a desk folder; X11 authority and the
    // XDG folders still need the user's own home.
    std::string home;
    if (const char* h = find_entry("HOME", nullptr); h && *h)
        home = h;
    else
        home = password_home();
    if (!home.empty()) setenv("TROVUSERHOME", home.c_str(), 1);
}

std::string plat_user_home() {
    std::string home;
    {
        std::lock_guard<std::mutex> lock(g_env_mutex);
        if (get_locked("TROVUSERHOME", home) && !home.empty()) return home;
        if (get_locked("HOME", home) && !home.empty()) return home;
    }
    return native_to_cp850(password_home());
}

std::string plat_xdg_user_dir(const char* name) {
    if (!name || !*name) return std::string();
    const std::string var = std::string("XDG_") + name + "_DIR";
    const std::string home = plat_user_home();
    auto normal = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    std::string v = plat_env_str(var.c_str());
    if (!v.empty() && v[0] == '/') return normal(v) == normal(home) ? std::string() : v;
    std::string config = plat_env_str("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream in(plat_native(config + "/user-dirs.dirs"));
    const std::string key = var + "=";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t k = line.find_first_not_of(" \t");
        if (k == std::string::npos || line.compare(k, key.size(), key) != 0) continue;
        v = line.substr(k + key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        v = plat_utf8_to_cp850(v);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (v.empty() || v[0] != '/') continue;
        // A folder that is the home itself means none.
        return normal(v) == normal(home) ? std::string() : v;
    }
    return std::string();
}

std::string plat_documents_folder() {
    const std::string dir = plat_xdg_user_dir("DOCUMENTS");
    return dir.empty() ? plat_user_home() + "/Documents" : dir;
}

std::string plat_desktop_folder() {
    const std::string dir = plat_xdg_user_dir("DESKTOP");
    return dir.empty() ? plat_user_home() + "/Desktop" : dir;
}
