// backupinfo: the component backups on a backup medium, where the
// desktop's selection sheet is not at hand.
//   backupinfo [--pult DESK] MEDIUM
//       the index (header file, date and time of the backup, desk, folder
//       id, object line, name, the categories it offers, where the
//       component stands on this desk) and the tree of origins;
//   backupinfo [--pult DESK] MEDIUM --load DATEI ORDNER
//       loads every category of the backup DATEI ("<id>.<desk>") as the
//       selection sheet would: into the component where it still stands,
//       else as a new component of the project folder ORDNER below ROOT
//       ("." for ROOT itself, levels separated by "\" or "/").
// DESK is the desk folder (USER.<n>); default HOME and ROOT as the desktop
// gives them to its programs. The result is 0, or 1 after the German
// message.
#include "backupindex.h"
#include "backupload.h"
#include "deskdata.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool failed = false;

void on_message(const char* const* lines, int n) {
    failed = true;
    for (int i = 0; i < n; ++i)
        plat_message(stderr, "%s\n", lines[i]);
}

int yes(const char* const*, int) {
    return 1;
}

int usage() {
    plat_message(stderr, "Aufruf: backupinfo [--pult PULT] MEDIUM [--load DATEI ORDNER]\n");
    return 2;
}

int fail(const char* text, const std::string& detail = "") {
    plat_message(stderr, "%s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// Arguments come from a Linux terminal: UTF-8 to the program's code page.
std::string arg_text(const char* a) {
    std::string s(a);
    return plat_is_utf8(s) ? plat_utf8_to_cp850(s) : s;
}

void load_registry() {
    if (env("EXEC").empty()) return; // without a registry: the built-in categories
    if (env("DATA").empty()) QVESetEnv("DATA", plat_path_normalize(env("EXEC") + "/../DATA").c_str(), 1);
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
}

std::string from_start(const std::string& start, const std::string& path) {
    if (plat_path_is_absolute(path) || (path.size() >= 2 && path[1] == ':')) return path;
    return plat_path_from_native(start) + "/" + path;
}

// Opens the project folder as the desktop does (current directory, path,
// depth and layout); its objects are let go again, as the selection sheet
// empties the list before reading the index.
bool enter_folder(const std::string& folder) {
    if (!Enter_Tool_Folder(folder.c_str())) return false;
    while (DESKTOP_OBJECT* o = DESKV.head) {
        DESKV.head = o->next;
        Free_Desk_Object(o);
    }
    DESKV.tail = nullptr;
    return true;
}

std::string offered_text() {
    std::string s;
    for (int i = 0; i < Backup_Categories.count; ++i) {
        const BACKUP_CATEGORY& c = Backup_Categories.entries[i];
        s += std::string(i ? " " : "") + c.short_name;
        if (Backup_Compressed_Categories & c.bit) s += "(C)";
    }
    return s.empty() ? "-" : s;
}

void print_tree(const BACKUP_FOLDER_NODE* n) {
    for (; n; n = n->next) {
        const std::string indent(size_t(2 * n->level), ' ');
        if (n->level == 0)
            plat_message(stdout, "Schreibtisch %d: %s%s\n", int(n->desk), n->display_name,
                         n == Backup_Folder_Tree.selected ? "  [ausgew\x84hlt]" : "");
        else
            plat_message(stdout, "%s%s (Id %d): %s [%d]\n", indent.c_str(), n->name, int(n->folder_id),
                         n->display_name, int(n->state));
        print_tree(n->child);
    }
}

int show_index() {
    const int count = Read_Backup_Index();
    if (count == 0) return 1;
    plat_message(stdout, "Sicherungsmedium: %s\n", Current_Backup_Path);
    plat_message(stdout, "%-15s %-19s  %s  %s  %s\n", "Datei", "Datum", "Pult", "Ordner", "Objektzeile  Name");
    for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) {
        plat_message(stdout, "%s\n", Backup_Entry_Line(e).c_str());
        Backup_Index.current = e;
        Active_Desk_Object = e->object;
        Collect_Backup_Categories();
        plat_message(stdout, "    Kategorien: %s\n", offered_text().c_str());
        char path[261];
        long id = 0;
        if (Locate_Backed_Up_Component(path, &id))
            plat_message(stdout, "    auf dem Schreibtisch: %s (Id %ld)\n", path, id);
        else
            plat_message(stdout, "    auf dem Schreibtisch: nicht gefunden\n");
    }
    Backup_Index.current = nullptr;
    Active_Desk_Object = nullptr;
    plat_message(stdout, "%d Sicherung%s\n\nHerkunft:\n", count, count == 1 ? "" : "en");
    print_tree(Backup_Folder_Tree.desks);
    return 0;
}

int load(const std::string& file_name, const std::string& folder) {
    if (!enter_folder(folder)) return fail("Der Projektordner existiert nicht", folder);
    if (Read_Backup_Index() == 0) return 1;
    BACKUP_INDEX_ENTRY* e = Backup_Index.head;
    while (e && file_name != e->file_name)
        e = e->next;
    if (!e) return fail("Die Sicherung gibt es auf dem Sicherungsmedium nicht", file_name);
    Backup_Index.current = e;
    Active_Desk_Object = e->object;
    Collect_Backup_Categories();
    if (Backup_Categories.count == 0) return fail("Die Sicherung enth\x84lt keine Datenkategorien", file_name);
    for (int i = 0; i < Backup_Categories.count; ++i)
        Backup_Categories.entries[i].chosen = 1;
    const std::string categories = offered_text();
    char path[261] = "";
    long id = 0;
    const int mode = Locate_Backed_Up_Component(path, &id) ? 0 : 1;
    const int loaded = Load_Backup(mode, path, &id, e->file_name, &Backup_Categories);
    if (loaded)
        plat_message(stdout, "%s %s (Id %ld): %s\n", mode == 0 ? "restauriert" : "neu angelegt", path, id,
                     categories.c_str());
    return loaded && !failed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string pult, load_file, load_folder;
    bool do_load = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pult") == 0 && i + 1 < argc) {
            pult = arg_text(argv[++i]);
        } else if (std::strcmp(argv[i], "--load") == 0 && i + 2 < argc) {
            do_load = true;
            load_file = arg_text(argv[++i]);
            load_folder = arg_text(argv[++i]);
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            args.push_back(arg_text(argv[i]));
        }
    }
    if (args.size() != 1) return usage();
    char cwd[4096];
    const std::string start = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    Desk_Message_Sink = on_message;
    Data_Question = yes;
    if (!Set_Up_Tool_Desk(pult.c_str())) return fail("Kein Schreibtisch (HOME, ROOT)");
    load_registry();
    const std::string medium = from_start(start, args[0]);
    if (medium.size() >= sizeof Current_Backup_Path) return fail("Der Pfad des Sicherungsmediums ist zu lang");
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium.c_str());
    const int result = do_load ? load(load_file, load_folder) : show_index();
    Free_Backup_Index();
    Free_Backup_Folder_Tree(Backup_Folder_Tree.desks);
    Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
    return result;
}
