// Writing the desk register and the identity file, the next free desk
// number, and the checks a folder must pass before it is removed as a desk.
#include "deskreg.h"

#include "desk_int.h"
#include "desklist.h"
#include "deskmsg.h"
#include "deskstate.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

char Desk_Identity_Name[DESK_IDENTITY_TEXT];
char Desk_Identity_First[DESK_IDENTITY_TEXT];
char Desk_Identity_Last[DESK_IDENTITY_TEXT];
char Desk_Identity_Remark[DESK_IDENTITY_TEXT];

namespace {

std::string without_trailing_blanks(const char* s) {
    std::string t = s ? s : "";
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// The last component of a system or native path (trailing separators
// ignored).
std::string last_component(const char* path) {
    std::string p = path ? path : "";
    while (!p.empty() && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    const size_t cut = p.find_last_of("\\/:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// The number a desk folder carries for the numbering: the digits after the
// first "." of its last component, 0 when there are none. A dot earlier in
// the path ("/x.y/USER.2") does not count.
int numbering_number(const char* path) {
    const std::string last = last_component(path);
    const size_t dot = last.find('.');
    if (dot == std::string::npos) return 0;
    return std::atoi(last.c_str() + dot + 1);
}

bool list_has_number(const DESK_ENTRY* e, int n) {
    for (; e; e = e->next)
        if (numbering_number(e->path) == n) return true;
    return false;
}

// The real path of a native path (no link resolved: compared against the
// path itself by the caller); "" when it does not exist.
std::string real_path(const std::string& native) {
    char buf[PATH_MAX];
    if (!realpath(native.c_str(), buf)) return "";
    return buf;
}

// `inner` is `outer` or lies below it.
bool is_or_below(const std::string& inner, const std::string& outer) {
    if (outer.empty() || inner.empty()) return false;
    if (inner == outer) return true;
    if (outer == "/") return true;
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

} // namespace

int Write_Desk_Register() {
    const std::string file = Desk_List_File(DESK.list_source);
    const std::string native = plat_native(file);
    const std::string part = native + ".NEU";
    bool ok = false;
    if (FILE* f = std::fopen(part.c_str(), "wb")) {
        ok = true;
        for (const DESK_ENTRY* e = DESK.list; e && ok; e = e->next)
            ok = std::fprintf(f, "%s=%s\n", without_trailing_blanks(e->name).c_str(), e->path) > 0;
        ok = std::fclose(f) == 0 && ok;
        // The register is replaced only by a complete file: another
        // workstation reading it never sees it half written.
        ok = ok && std::rename(part.c_str(), native.c_str()) == 0;
        if (!ok) std::remove(part.c_str());
    }
    if (ok) return 1;
    const char* lines[] = {"WARNUNG:", "Die Datei", file.c_str(), "kann nicht modifiziert werden!"};
    Desk_Message(lines, 4);
    return 0;
}

void Remove_Desk_Entry(DESK_ENTRY* entry) {
    if (!entry) return;
    bool listed = false;
    for (DESK_ENTRY* e = DESK.list; e; e = e->next)
        if (e == entry) listed = true;
    if (!listed) return;
    if (entry->previous)
        entry->previous->next = entry->next;
    else
        DESK.list = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    std::free(entry);
    if (DESK.count > 0) --DESK.count;
}

int Desk_Folder_Number(const char* path) {
    const std::string last = last_component(path);
    if (last.size() < 6 || last.compare(0, 5, "USER.") != 0) return 0;
    for (size_t i = 5; i < last.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(last[i]))) return 0;
    if (last.size() > 14) return 0;
    return std::atoi(last.c_str() + 5);
}

int Next_Desk_Number() {
    int n = 1;
    while (list_has_number(DESK.list, n) || list_has_number(DESK.other, n))
        ++n;
    return n;
}

int Write_User_Id(const char* folder) {
    if (!folder || !*folder) return 0;
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    FILE* f = std::fopen(plat_native(path + "USER.id").c_str(), "wb");
    if (!f) return 0;
    bool ok = std::fprintf(f, "#NAME\n\xAE%s\xAF\n#OWNER\n\xAE%s\xAF\n\xAE%s\xAF\n\xAE%s\xAF\n", Desk_Identity_Name,
                           Desk_Identity_First, Desk_Identity_Last, Desk_Identity_Remark) > 0;
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

int Check_Desk_Removal(const char* path, char* native_out, int size) {
    if (native_out && size > 0) native_out[0] = 0;
    if (!path || !plat_path_is_absolute(path)) return DESK_REMOVAL_NOT_ABSOLUTE;
    if (Desk_Folder_Number(path) <= 0) return DESK_REMOVAL_NOT_USER;
    std::string native = plat_native(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty() || native[0] != '/') return DESK_REMOVAL_NOT_ABSOLUTE;
    // The name the register gives must be the folder itself: a link on the
    // way would lead the removal somewhere else.
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DESK_REMOVAL_MISSING;
    const std::string real = real_path(native);
    if (real.empty() || real != native) return DESK_REMOVAL_MISSING;
    if (Desk_Folder_Number(real.c_str()) <= 0) return DESK_REMOVAL_NOT_USER;
    struct stat root;
    const std::string root_path = real + "/ROOT";
    if (lstat(root_path.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) return DESK_REMOVAL_NO_ROOT;
    if (root.st_dev != st.st_dev) return DESK_REMOVAL_OTHER_DEVICE;
    // Neither the installation's top folder nor a user's home, nor a folder
    // that holds one of them.
    std::vector<std::string> protect;
    if (const char* top = QVEGetEnv("TROVTOP"); top && *top) protect.push_back(plat_native(top));
    protect.push_back(plat_user_home());
    if (const char* home = std::getenv("HOME"); home && *home) protect.push_back(home);
    for (const std::string& p : protect) {
        if (p.empty()) continue;
        std::string r = real_path(p);
        if (r.empty()) r = plat_path_normalize(p);
        if (is_or_below(r, real)) return DESK_REMOVAL_PROTECTED;
    }
    if (native_out && size > 0) Copy_Cut(native_out, static_cast<size_t>(size), real.c_str());
    return DESK_REMOVAL_OK;
}
