// templatestore: files a component of a project folder as a template of
// its program class in the desk's store, as the desktop's "als Vorlage
// speichern" does (package of the input data, index entry, symbol).
//   templatestore --pult DESK ORDNER NAME BEZEICHNUNG [BESCHREIBUNG]
// DESK is the desk folder (USER.<n>: HOME, its ROOT, TMP and RAM), ORDNER
// the project folder below ROOT ("." for ROOT itself, levels separated by
// "\" or "/"), NAME the component's four-letter name or its display name.
// Prints the template's package; the result is 0, or 1 after the message.
#include "objects/templates.h"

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
#include <string>
#include <vector>

namespace {

bool failed = false;

void on_message(const char* const* lines, int n) {
    failed = true;
    for (int i = 0; i < n; ++i)
        plat_message(stderr, "%s\n", lines[i]);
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

int fail(const char* text, const std::string& detail = "") {
    plat_message(stderr, "%s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a;
    std::string pult;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--pult" && i + 1 < argc)
            pult = argv[++i];
        else
            a.push_back(arg_text(argv[i]));
    }
    if (pult.empty() || a.size() < 3 || a.size() > 4) {
        plat_message(stderr, "Aufruf: templatestore --pult PULT ORDNER NAME BEZEICHNUNG [BESCHREIBUNG]\n");
        return 2;
    }
    Desk_Message_Sink = on_message;
    Data_Question = [](const char* const*, int) { return 1; };
    QVESetEnv("HOME", pult.c_str(), 1);
    QVESetEnv("ROOT", (pult + "\\ROOT").c_str(), 1);
    QVESetEnv("TEMP", (pult + "\\TMP").c_str(), 1);
    QVESetEnv("DRAM", (pult + "\\RAM").c_str(), 1);
    std::snprintf(DESK.home, sizeof DESK.home, "%s", env("HOME").c_str());
    std::snprintf(DESK.root, sizeof DESK.root, "%s", env("ROOT").c_str());
    std::snprintf(DESK.temp, sizeof DESK.temp, "%s", env("TEMP").c_str());
    Read_Max_Oid();
    if (env("DATA").empty() && !env("EXEC").empty())
        QVESetEnv("DATA", plat_path_normalize(env("EXEC") + "/../DATA").c_str(), 1);
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();

    // The project folder, entered as the desktop does.
    std::string path = env("ROOT"), part;
    int depth = 0;
    for (size_t i = 0; i <= a[0].size(); ++i) {
        const char c = i < a[0].size() ? a[0][i] : '\\';
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (!part.empty() && part != ".") path += "\\" + part, ++depth;
        part.clear();
    }
    if (::chdir(plat_native(path).c_str()) != 0) return fail("Der Projektordner existiert nicht", a[0]);
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", path.c_str());
    DESKV.depth = depth;
    Read_Desktop_Index();
    DESKTOP_OBJECT* o = nullptr;
    for (DESKTOP_OBJECT* d = DESKV.head; d && !o; d = d->next)
        if (d->kind == DESK_KIND_COMPONENT && (plat_name_equal_nocase(d->name, a[1]) || a[1] == d->display_name))
            o = d;
    if (!o) return fail("Das Bauteil gibt es im Projektordner nicht", a[1]);
    if (!o->class_entry) o->class_entry = Find_Program_Class(o->sub);
    Active_Desk_Object = o;
    const int n = Store_Active_Template(a[2].c_str(), a.size() > 3 ? a[3].c_str() : "\n");
    if (!n) return fail("Die Vorlage kann nicht gespeichert werden", a[1]);
    const int class_no = o->class_entry ? o->class_entry->class_no : o->sub;
    plat_message(stdout, "%s\\%d.ppd\n", Template_Class_Folder(class_no).c_str(), n);
    return failed ? 1 : 0;
}
