// The network check: the desks of this computer's registers, whether they
// are occupied, the logout request through their messenger files and what
// became of it.
#include "nachzug.h"
#include "plat/text.h"

#include "plat/path.h"
#include "qvetext.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// Send_Logout_Request puts this text into the CHAT folder of each occupied desk, and
// Check_Chat_States then follows the files there. The literal is split after \xE1 because a hex
// escape swallows every hex digit behind it, and the "e" that follows is one.
const char* const NACHZUG_LOGOUT_TEXT =
    "Bitte schlie\xE1" "en Sie alle R7-Anwendungen und beenden Sie das QVE-System. Es werden neue Patches installiert!\n";

namespace {

std::string native(const std::string& folder) { return plat_native(folder); }

bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

std::string chat_file(const std::string& folder, const char* ext) {
    return native(folder) + "/CHAT/Systemverwaltung." + ext;
}

// Takes lines of the form NAME=folder; lines without "=" or with nothing before it are skipped. A
// register that cannot be opened adds nothing.
void read_register(const std::string& file, std::vector<DESK_CHECK_ENTRY>& list) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 200) line.resize(200);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        DESK_CHECK_ENTRY e;
        e.name = line.substr(0, eq).substr(0, 14);
        e.folder = line.substr(eq + 1).substr(0, 259);
        // The check comes after the cut to 14 characters, so two names that agree in their first
        // 14 count as one desk and the first one read stays. It respects case, unlike the sort in
        // Load_Desk_List.
        if (Desk_In_List(list, e.name)) continue;
        e.desk_state = Desk_State(e.folder);
        plat_message(stdout, "%s ->%s -> %d\n", e.name.c_str(), e.folder.c_str(), e.desk_state);
        list.push_back(e);
    }
}

} // namespace

bool Desk_In_List(const std::vector<DESK_CHECK_ENTRY>& list, const std::string& name) {
    for (const auto& e : list)
        if (e.name == name) return true;
    return false;
}

// The mere existence of LOCKFILE means occupied; its content is not read. A folder that is
// missing, or not both readable and writable, gives 0 before the lock is looked for.
int Desk_State(const std::string& folder) {
    std::string f = native(folder);
    struct stat st;
    if (f.empty() || stat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(f.c_str(), R_OK | W_OK) != 0) return 0;
    return exists(f + "/LOCKFILE") ? 2 : 1;
}

const char* Desk_State_Text(int s) {
    switch (s) {
    case 0: return "kein Zugriff";
    case 1: return "frei";
    case 2: return "besetzt";
    default: return "???";
    }
}

const char* Message_State_Text(int s) {
    switch (s) {
    case 1: return "gesendet";
    case 2: return "angezeigt";
    case 3: return "gelesen";
    default: return "--";
    }
}

// The order of reading decides duplicates: an entry from TROVTOP wins over one of the same name in
// the user's own register.
void Load_Desk_List(const std::string& trovtop, const std::string& documents, std::vector<DESK_CHECK_ENTRY>& list) {
    list.clear();
    read_register(trovtop + "/LOCATION.DEF", list);
    plat_message(stdout, "NEXT------------------------------\n");
    std::string own = documents + "/trov";
    if (access(own.c_str(), R_OK | W_OK) == 0 && access((own + "/location.def").c_str(), R_OK | W_OK) == 0) {
        read_register(own + "/location.def", list);
        plat_message(stdout, "SORT------------------------------\n");
    }
    // The stable sort keeps names that differ only in case in the order they were read.
    std::stable_sort(list.begin(), list.end(), [](const DESK_CHECK_ENTRY& a, const DESK_CHECK_ENTRY& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    plat_message(stdout, "DONE------------------------------\n");
}

void Send_Logout_Request(std::vector<DESK_CHECK_ENTRY>& list) {
    for (auto& e : list) {
        e.desk_state = Desk_State(e.folder);
        if (e.desk_state != 2) continue;
        std::string chat = native(e.folder) + "/CHAT";
        // The result is not needed: the folder may exist already, and if it is unusable the fopen
        // below fails.
        mkdir(chat.c_str(), 0775);
        std::string file = chat_file(e.folder, "MESSAGE");
        // The text is written beside the target and renamed, so whoever reads MESSAGE never meets
        // a half-written one.
        std::string fresh = file + ".~neu";
        FILE* f = fopen(fresh.c_str(), "wbx");
        if (!f) continue;
        bool ok = Write_Text_Block(f, NACHZUG_LOGOUT_TEXT) >= 0;
        // fclose stands first so that the file is closed even after a failed write, and an error
        // while flushing counts too.
        ok = fclose(f) == 0 && ok;
        if (ok && rename(fresh.c_str(), file.c_str()) == 0) e.message_state = 1;
        else unlink(fresh.c_str());
    }
}

// Returns the number of state changes, 0 when nothing moved. An occupied desk whose message was
// read and which then becomes free counts 2: the desk state and the reset message state.
int Check_Chat_States(std::vector<DESK_CHECK_ENTRY>& list) {
    int changes = 0;
    for (auto& e : list) {
        int s = Desk_State(e.folder);
        if (s != e.desk_state) changes++;
        e.desk_state = s;
        if (s == 2) {
            if (e.message_state == 1 && exists(chat_file(e.folder, "WINDOW"))) {
                e.message_state = 2;
                changes++;
            }
            // Taking MESSAGE away counts as reading it. Both steps can happen in one call: with
            // WINDOW present and MESSAGE gone, state 1 passes through 2 to 3 and adds 2 changes.
            if ((e.message_state == 1 || e.message_state == 2) && !exists(chat_file(e.folder, "MESSAGE"))) {
                e.message_state = 3;
                changes++;
            }
        } else if (e.message_state != 0) {
            e.message_state = 0;
            changes++;
        }
    }
    return changes;
}

int Occupied_Desks(const std::vector<DESK_CHECK_ENTRY>& list) {
    int n = 0;
    for (const auto& e : list)
        if (e.desk_state == 2) n++;
    return n;
}
