// Settings in the registry: the two settings keys of the current user, the
// string helpers on them, the per-user strings of the programs, and the
// creation of a directory path. This file is also compiled into the small
// static library of the start programs, so it uses nothing of the window
// layer.
#include "qvereg.h"

#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/registry.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

struct QVE_REGKEY {
    PLAT_HIVE hive;
    std::string path;
    int access;
    bool owned; // made by Open_Settings_Key (the roots are static)
};

namespace {

// The system treats the current user's hive as the home of both settings
// keys (the rule of the newer Windows generations, which is the only one
// this platform knows).
const char k_user_path[] = "SOFTWARE\\trov-GmbH";
const char k_install_path[] = "SOFTWARE\\trov-GmbH\\INST";
const char k_root_name[] = "HKEY_CURRENT_USER";

QVE_REGKEY g_user_root{PLAT_HIVE_USER, "", QVE_KEY_READ | QVE_KEY_WRITE, false};

// The largest expansion of an expandable string (without terminator).
constexpr size_t k_expand_max = 299;

} // namespace

QVE_HKEY Open_Current_User_Key() { return &g_user_root; }
const char* Get_User_Key_Path() { return k_user_path; }
const char* Get_Install_Key_Path() { return k_install_path; }
QVE_HKEY Get_User_Root_Key() { return &g_user_root; }
QVE_HKEY Get_Install_Root_Key() { return &g_user_root; }
const char* Get_User_Root_Key_Name() { return k_root_name; }
const char* Get_Install_Root_Key_Name() { return k_root_name; }

QVE_HKEY Open_Settings_Key(int user, int access) {
    QVE_HKEY root = user ? Get_User_Root_Key() : Get_Install_Root_Key();
    const char* path = user ? Get_User_Key_Path() : Get_Install_Key_Path();
    if (!plat_reg_key_exists(root->hive, path)) return nullptr;
    return new QVE_REGKEY{root->hive, path, access & (QVE_KEY_READ | QVE_KEY_WRITE), true};
}

void Close_Settings_Key(QVE_HKEY key) {
    if (key && key->owned) delete key;
}

int Read_Registry_String(QVE_HKEY key, const char* name, char* buffer, int size) {
    if (!buffer || size <= 0) return 1;
    buffer[0] = 0;
    if (!key || !(key->access & QVE_KEY_READ)) return 1;
    PLAT_REG_TYPE type = PLAT_REG_NONE;
    size_t len = 0;
    if (plat_reg_get(key->hive, key->path.c_str(), name ? name : "", &type, buffer, size_t(size),
                     &len) != PLAT_REG_OK) {
        buffer[0] = 0;
        return 1;
    }
    if ((type != PLAT_REG_SZ && type != PLAT_REG_EXPAND_SZ) || len == 0) {
        buffer[0] = 0;
        return 1;
    }
    if (type == PLAT_REG_SZ) return 0;
    char expanded[k_expand_max + 1];
    size_t need = plat_expand_env(buffer, expanded, sizeof expanded);
    // An expansion longer than the work area, or longer than the caller's
    // buffer, must never be written past that buffer: it counts as a value
    // that is too long.
    if (need == 0 || need > sizeof expanded || need > size_t(size)) {
        buffer[0] = 0;
        return 1;
    }
    std::memcpy(buffer, expanded, need);
    return buffer[0] ? 0 : 1;
}

int Read_Settings_String(QVE_HKEY key, const char* name, char* buffer, int size) {
    if (!buffer) return 1;
    return Read_Registry_String(key, name, buffer, size);
}

int Write_Settings_String(QVE_HKEY key, const char* name, const char* text) {
    if (!text) return 1;
    if (!key) return PLAT_REG_BAD_ARG;
    if (!(key->access & QVE_KEY_WRITE)) return 5; // access denied
    return plat_reg_set(key->hive, key->path.c_str(), name ? name : "", PLAT_REG_SZ, text, false);
}

int Create_Settings_String(int user, const char* name, const char* text) {
    if (!name || !text) return 1;
    QVE_HKEY root = user ? Get_User_Root_Key() : Get_Install_Root_Key();
    const char* path = user ? Get_User_Key_Path() : Get_Install_Key_Path();
    return plat_reg_set(root->hive, path, name, PLAT_REG_SZ, text, true);
}

int QVESetUserString(const char* name, const char* text) {
    if (!name || !text) return 0;
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_WRITE);
    if (!key) return 0;
    int r = Write_Settings_String(key, name, text);
    Close_Settings_Key(key);
    return r == 0 ? 1 : 0;
}

int QVEGetUserString(const char* name, char* buffer, int size) {
    if (!name || !buffer || size <= 0) return 0;
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_READ);
    if (!key) return 0;
    int r = Read_Registry_String(key, name, buffer, size);
    Close_Settings_Key(key);
    return r == 0 ? 1 : 0;
}

namespace {

int path_attributes(const char* syspath) {
    unsigned attrib = 0;
    if (plat_fs_get_attrib(plat_native(syspath).c_str(), &attrib) != 0) return -1;
    // A plain file without other bits reports 0 on Windows as "normal" (0x80).
    return attrib ? int(attrib) : 0x80;
}

} // namespace

int Create_Directory_Path(char* path, int protected_length) {
    if (!path || !*path) return 0;
    int attrib = path_attributes(path);
    if (attrib >= 0) return attrib;
    int len = int(std::strlen(path));
    for (int i = len - 1; i > protected_length && i > 0; --i) {
        if (path[i] != '\\' && path[i] != '/') continue;
        char sep = path[i];
        path[i] = 0;
        if (path_attributes(path) < 0) Create_Directory_Path(path, protected_length);
        path[i] = sep;
        break;
    }
    std::error_code ec;
    return std::filesystem::create_directory(plat_native(path), ec) && !ec ? 1 : 0;
}

void QVESetLogFct(QVE_LOG_FCT) {}
