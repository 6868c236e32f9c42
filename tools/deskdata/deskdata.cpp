// deskdata: the desktop's data services for one component of a project
// folder, where the sheets that offer them are not at hand.
//   deskdata [--pult DESK] compress|expand|delete ORDNER NAME KAT...
//   deskdata [--pult DESK] backup MEDIUM ORDNER NAME KAT...
//   deskdata [--pult DESK] pack [--compress] [--uu] ORDNER NAME [KAT...] AUS.ppd
//   deskdata show PAKET
//   deskdata [--pult DESK] load PAKET ORDNER [--into NAME] [--at X Y]
//   deskdata uudecode DATEI
// DESK is the desk folder (USER.<n>; default HOME, ROOT and TEMP as the
// desktop gives them to its programs), ORDNER the project folder below
// ROOT ("." for ROOT itself, levels separated by "\" or "/"), NAME the
// component's four-letter name or its display name, KAT the short names
// of data categories. Index and history are written as the desktop does;
// the result is 0, or 1 after the German message.
#include "deskdata.h"

#include "deskhist.h"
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

// Set as soon as a data service reports a message. finish() and pack() turn it into exit status 1,
// even when the index itself was written.
bool failed = false;

// Installed by main as Desk_Message_Sink, so messages of the desktop's services end up on stderr
// instead of in a sheet.
void on_message(const char* const* lines, int n) {
    failed = true;
    for (int i = 0; i < n; ++i)
        plat_message(stderr, "%s\n", lines[i]);
}

// Installed as Data_Question: whatever the services ask is answered with yes, so a command, delete
// included, runs through without waiting for anyone.
int yes(const char* const*, int) {
    return 1;
}

// Status 2 keeps a wrong call apart from a command that failed with 1.
int usage() {
    plat_message(stderr,
                 "Aufruf: deskdata [--pult PULT] compress|expand|delete ORDNER NAME KAT...\n"
                 "        deskdata [--pult PULT] backup MEDIUM ORDNER NAME KAT...\n"
                 "        deskdata [--pult PULT] pack [--compress] [--uu] ORDNER NAME [KAT...] AUS.ppd\n"
                 "        deskdata show PAKET\n"
                 "        deskdata [--pult PULT] load PAKET ORDNER [--into NAME] [--at X Y]\n"
                 "        deskdata uudecode DATEI\n");
    return 2;
}

// Returns 1 so that a command can leave with "return fail(...)". Texts are in code page 850, hence
// the hex escapes for umlauts.
int fail(const char* text, const std::string& detail = "") {
    plat_message(stderr, "%s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

// An unset variable and an empty one look the same to the callers, which test with empty().
std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

std::string upper(std::string s) {
    for (char& c : s)
        c = char(plat_cp850_toupper(static_cast<unsigned char>(c)));
    // The cast above matters for umlauts: their codes lie beyond 127 and would be negative in a
    // signed char.
    return s;
}

// Arguments come from a Linux terminal: UTF-8 to the program's code page.
std::string arg_text(const char* a) {
    // Text that is not valid UTF-8 is taken to be in the program's code page already and passes
    // unchanged.
    std::string s(a);
    return plat_is_utf8(s) ? plat_utf8_to_cp850(s) : s;
}

// The desk: HOME, ROOT, TEMP and DRAM from --pult or the environment.
bool set_up_desk(const std::string& pult) {
    // Only --pult redirects DRAM, to the RAM folder below that desk; otherwise the value from the
    // environment stays.
    if (!pult.empty()) QVESetEnv("DRAM", (pult + "\\RAM").c_str(), 1);
    return Set_Up_Tool_Desk(pult.c_str()) != 0;
}

void load_registry() {
    // Without DATA the folder is taken to lie beside EXEC: C:\QVE\EXEC leads to C:\QVE\DATA.
    if (env("DATA").empty() && !env("EXEC").empty())
        QVESetEnv("DATA", plat_path_normalize(env("EXEC") + "/../DATA").c_str(), 1);
    // The hooks are cleared and the help hook gets an empty function before the registry is
    // loaded, so that loading already meets them in this state.
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
}

// The short name matches in any case, the display name only exactly. The first match in the list
// wins.
DESKTOP_OBJECT* find_component(const std::string& name) {
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        if (o->kind == DESK_KIND_COMPONENT &&
            (upper(o->name) == upper(name) || std::string(o->display_name) == name))
            return o;
    return nullptr;
}

// Chooses the named categories; false with the message for an unknown one.
bool choose(DATA_CONDITION* dc, const std::vector<std::string>& names) {
    // An empty list succeeds and leaves the choice as Fill_Data_Condition set it, which pack needs
    // because its categories are optional. On an unknown name the earlier ones stay chosen, but
    // the callers give up then.
    for (const std::string& n : names) {
        bool found = false;
        for (int i = 0; i < Data_Category_Count(dc); ++i)
            if (upper(dc->class_entry->categories[i].short_name) == upper(n)) dc->chosen[i] = found = true;
        if (!found) {
            fail("Unbekannte Datenkategorie", n);
            return false;
        }
    }
    return true;
}

// The common end of the commands that write the index: 0 only if the index was written and no
// service reported a message.
int finish(int written) {
    if (!written) return fail("Der Ordnerindex kann nicht geschrieben werden");
    return failed ? 1 : 0;
}

struct Component {
    DESKTOP_OBJECT* object = nullptr;
};

// Folder and component of a command; null after the message.
DESKTOP_OBJECT* open_component(const std::string& folder, const std::string& name) {
    // The folder has to be entered first, because find_component searches the object list in
    // DESKV.
    if (!Enter_Tool_Folder(folder.c_str())) {
        fail("Der Projektordner existiert nicht", folder);
        return nullptr;
    }
    DESKTOP_OBJECT* o = find_component(name);
    if (!o) {
        fail("Das Bauteil gibt es im Projektordner nicht", name);
        return nullptr;
    }
    // The callers reach the category names through the class entry, so one not yet set is looked
    // up by the class number.
    if (!o->class_entry) o->class_entry = Find_Program_Class(o->sub);
    // Write_Package and Load_Package get no object as a parameter; the component meant is handed
    // over in this global.
    Active_Desk_Object = o;
    return o;
}

// Declared ahead because backup() needs it before its definition further down.
std::string from_start(const std::string& start, const std::string& path);

// Expects folder, name and at least one category. The service does the work on the files;
// afterwards the object's masks, the history and the index are brought into line with the result.
int category_action(const std::string& command, const std::vector<std::string>& a) {
    if (a.size() < 3) return usage();
    DESKTOP_OBJECT* o = open_component(a[0], a[1]);
    if (!o) return 1;
    DATA_CONDITION* dc = &Data_Condition;
    Fill_Data_Condition(dc, o);
    if (!choose(dc, std::vector<std::string>(a.begin() + 2, a.end()))) return 1;
    int before[DATA_CATEGORY_MAX];
    // The state is kept before the service runs, since dc->compressed afterwards holds the new
    // one. Comparing both tells which categories really changed.
    std::memcpy(before, dc->compressed, sizeof before);
    const char* done = "";
    if (command == "compress") {
        Compress_Chosen_Categories(dc);
        done = " komprimiert";
    } else if (command == "expand") {
        Expand_Chosen_Categories(dc);
        done = " dekomprimiert";
    } else {
        // When nothing was deleted, the index is left alone. The 1 stands in for a successful
        // write, so only a reported message makes the status 1.
        if (!Delete_Chosen_Categories(dc)) return finish(1);
        done = " gel\x94" "scht";
    }
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        if (!dc->chosen[i]) continue;
        const DATA_CATEGORY& cat = dc->class_entry->categories[i];
        // Bit i of each mask belongs to category i of the class: category 3 has the value 8.
        const uint16_t bit = uint16_t(1u << i);
        if (command == "delete") {
            // Deleted data can be neither changed nor compressed, so both marks go.
            o->changed_mask = uint16_t(o->changed_mask & ~bit);
            o->compressed_mask = uint16_t(o->compressed_mask & ~bit);
        } else if (dc->compressed[i]) {
            // The mark follows the state after the service, not the command given, so a category
            // that was not compressed is not marked as such.
            o->compressed_mask = uint16_t(o->compressed_mask | bit);
        } else {
            o->compressed_mask = uint16_t(o->compressed_mask & ~bit);
        }
        // Compressing what is compressed already changes nothing: it gets no history entry and is
        // reported as unchanged. A deletion always counts as a change.
        const bool changed = command == "delete" || dc->compressed[i] != before[i];
        if (changed) Write_History_Entry(o->name, (std::string(cat.long_name) + done).c_str(), 0);
        // For component ABCD and category X a compression prints "ABCD X: komprimiert
        // (ABCD_X.#C#)". The temporary strings behind c_str() live until this call ends.
        plat_message(stdout, "%s %s:%s%s\n", o->name, cat.short_name, changed ? done : " unver\x84ndert",
                     command != "delete" && dc->compressed[i]
                         ? (" (" + std::string(o->name) + "_" + cat.short_name + ".#C#)").c_str()
                         : "");
    }
    return finish(Write_Desktop_Index(0));
}

int backup(const std::string& start, const std::vector<std::string>& a) {
    if (a.size() < 4) return usage();
    // Write_Backup gets only the data condition; the medium reaches it through this global, which
    // must be set before.
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", from_start(start, a[0]).c_str());
    DESKTOP_OBJECT* o = open_component(a[1], a[2]);
    if (!o) return 1;
    DATA_CONDITION* dc = &Data_Condition;
    Fill_Data_Condition(dc, o);
    if (!choose(dc, std::vector<std::string>(a.begin() + 3, a.end()))) return 1;
    if (!Write_Backup(dc)) {
        // The index is written after a failed backup too, but the status stays 1.
        Write_Desktop_Index(0);
        return 1;
    }
    // Every category no longer counted as changed loses its mark, so the masks follow what
    // Write_Backup left in dc.
    for (int i = 0; i < Data_Category_Count(dc); ++i)
        if (!dc->changed[i]) o->changed_mask = uint16_t(o->changed_mask & ~(1u << i));
    plat_message(stdout, "%s gesichert nach %s (%ld.%s)\n", o->name, a[0].c_str(), long(o->id),
                 [] {
                     // The desk's number is what follows the last dot of HOME: with USER.3 and the
                     // object id 12 the message ends in "(12.3)".
                     std::string h = env("HOME");
                     size_t d = h.find_last_of('.');
                     return d == std::string::npos ? h : h.substr(d + 1);
                 }()
                     .c_str());
    return finish(Write_Desktop_Index(0));
}

// Closing the target is checked as well, because buffered data may only be written then and a full
// disk would show only there.
bool copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(plat_native(from).c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(plat_native(to).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buf(1 << 16);
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        if (std::fwrite(buf.data(), 1, n, out) != n) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    return ok;
}

// The fixed name under which both Write_Package and Uudecode_Package_File leave their result. It
// is put together on each call, since main may set TEMP first.
std::string temp_package() {
    return env("TEMP") + "\\POSTPACK.PCK";
}

// A path given relative to where the tool was started.
std::string from_start(const std::string& start, const std::string& path) {
    // start is the folder noted at the beginning of main, so a relative path means the same even
    // after a project folder was entered.
    if (plat_path_is_absolute(path)) return path;
    return plat_path_from_native(start) + "/" + path;
}

int pack(const std::string& start, std::vector<std::string> a) {
    int compress = 0, uu = 0;
    std::vector<std::string> rest;
    // The options may stand anywhere. What remains is folder, name, categories and, last, the
    // output file: ". ABCD X AUS.ppd" chooses only X, and three arguments choose none by name.
    for (const std::string& s : a)
        if (s == "--compress") compress = 1;
        else if (s == "--uu") uu = 1;
        else rest.push_back(s);
    if (rest.size() < 3) return usage();
    const std::string out = from_start(start, rest.back());
    DESKTOP_OBJECT* o = open_component(rest[0], rest[1]);
    if (!o) return 1;
    DATA_CONDITION* dc = &Data_Condition;
    Fill_Data_Condition(dc, o);
    if (!choose(dc, std::vector<std::string>(rest.begin() + 2, rest.end() - 1))) return 1;
    if (!Write_Package(compress, uu)) return 1;
    // The package is built in TEMP and then copied to its destination; it is removed there only
    // once the copy succeeded.
    if (!copy_file(temp_package(), out)) return fail("Die Paketdatei kann nicht geschrieben werden", out);
    std::remove(plat_native(temp_package()).c_str());
    plat_message(stdout, "%s gepackt in %s\n", o->name, out.c_str());
    // Packing alters no object, so the index is closed without being written and finish() is not
    // used.
    Close_Desktop_Index();
    return failed ? 1 : 0;
}

// The package itself, or its decoded form when it travelled as text.
std::string readable_package(const std::string& path) {
    // Without TEMP there is no place to decode to. If decoding fails, the path itself is returned
    // and read as a plain package.
    if (!env("TEMP").empty() && Uudecode_Package_File(path.c_str())) return temp_package();
    return path;
}

int show(const std::string& path) {
    PACKAGE_INFO info;
    const std::string p = readable_package(path);
    Read_Package_Info(p.c_str(), &info);
    // The literal is split because the f after \x94 would otherwise be read as another hex digit.
    if (!info.opened) return fail("Die Datei kann nicht ge\x94" "ffnet werden", path);
    plat_message(stdout, "Paket: %s%s\n", path.c_str(), p != path ? " (uucodiert)" : "");
    // Not being a package is a valid answer to show, so the status is 0; only a file that cannot
    // be opened gives 1.
    if (!info.is_package) {
        plat_message(stdout, "Die Datei ist keine QVE-Paketdienst-Datei\nladbar: nein\n");
        return 0;
    }
    auto row = [](const char* label, int has, const std::string& value) {
        if (has) plat_message(stdout, "%-15s%s\n", label, value.c_str());
    };
    row("Dienst:", info.has_srv, info.srv);
    row("QVE-Version:", info.has_ver, info.ver);
    row("Schreibtisch:", info.has_dsk, info.dsk);
    row("gepackt am:", info.has_dat, info.dat);
    row("Bezeichnung:", info.has_obj, info.obj);
    row("Pfad:", info.has_pth, info.pth);
    row("Programm:", info.has_cls, info.cls);
    // Only the first version line carries the label; the others are indented to the same column.
    for (size_t i = 0; i < info.cvr.size(); ++i)
        plat_message(stdout, "%-15s%s\n", i ? "" : "Version:", info.cvr[i].c_str());
    row("Problemklasse:", info.has_cln, info.cln);
    plat_message(stdout, "Lieferumfang:\n");
    for (const std::string& c : info.cnm)
        plat_message(stdout, "  %s\n", c.c_str());
    if (info.loadable)
        plat_message(stdout, "ladbar: ja\n");
    else if (info.srv == "DETAILS")
        plat_message(stdout, "ladbar: nein (Paket des Detailnachweis-Programms)\n");
    else if (info.srv == "R7-DUNO")
        plat_message(stdout, "ladbar: nein (Paket des Querschnittsprogramms)\n");
    else
        plat_message(stdout, "ladbar: nein (Die QVE-Paketdienst-Datei enth\x84lt keine Bauteildaten!)\n");
    return 0;
}

// The placing hook has no parameter for data of its own, so load() leaves the position from --at
// here for place_at.
int at_x = 0, at_y = 0;
int place_at(DESKTOP_OBJECT*, int* x, int* y) {
    *x = at_x;
    *y = at_y;
    return 1;
}

int load(const std::string& start, const std::vector<std::string>& a) {
    if (a.size() < 2) return usage();
    std::string into;
    bool at = false;
    // Options follow package and folder. Each needs its values complete: "--at 10" alone ends in
    // the usage text.
    for (size_t i = 2; i < a.size(); ++i) {
        if (a[i] == "--into" && i + 1 < a.size()) into = a[++i];
        else if (a[i] == "--at" && i + 2 < a.size()) {
            at = true;
            at_x = std::atoi(a[i + 1].c_str());
            at_y = std::atoi(a[i + 2].c_str());
            i += 2;
        } else
            return usage();
    }
    // The package is resolved and checked before the project folder is entered, so an unsuitable
    // file leaves that folder untouched.
    const std::string package = readable_package(from_start(start, a[0]));
    PACKAGE_INFO info;
    Read_Package_Info(package.c_str(), &info);
    if (!info.opened) return fail("Die Datei kann nicht ge\x94" "ffnet werden", a[0]);
    if (!info.is_package || !info.loadable)
        return fail("Die Datei ist kein ladbares QVE-Bauteilpaket", a[0]);
    if (!Enter_Tool_Folder(a[1].c_str())) return fail("Der Projektordner existiert nicht", a[1]);
    DESKTOP_OBJECT* made = nullptr;
    if (!into.empty()) {
        DESKTOP_OBJECT* o = find_component(into);
        if (!o) return fail("Das Bauteil gibt es im Projektordner nicht", into);
        Active_Desk_Object = o;
        // The comma drops the result of finish(): the index is still written, with a message if
        // that fails, but the status is 1 in any case.
        if (!Load_Package(package.c_str(), 0)) return finish(Write_Desktop_Index(0)), 1;
        made = o;
    } else {
        // Without --at the hook is null and no position is prescribed. In this mode Load_Package
        // makes a new component and returns it in made.
        Package_Load_Hooks.place = at ? place_at : nullptr;
        if (!Load_Package(package.c_str(), 1, &made) || !made) return finish(Write_Desktop_Index(0)), 1;
    }
    plat_message(stdout, "%s %s (Id %ld, Klasse %d) bei %d %d\n", into.empty() ? "geladen als" : "geladen in",
                 made->name, long(made->id), made->sub, made->x, made->y);
    return finish(Write_Desktop_Index(0));
}

} // namespace

// Notes the start folder, installs the hooks and then splits: show and uudecode manage without a
// desk, all other commands need desk, EXEC and registry.
int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string pult;
    for (int i = 1; i < argc; ++i) {
        // --pult is accepted at any place, even behind the command. As the last argument it has no
        // value and is passed on like any other.
        if (std::strcmp(argv[i], "--pult") == 0 && i + 1 < argc) pult = arg_text(argv[++i]);
        else args.push_back(arg_text(argv[i]));
    }
    if (args.empty()) return usage();
    char cwd[4096];
    const std::string start = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    Desk_Message_Sink = on_message;
    Data_Question = yes;
    const std::string command = args[0];
    args.erase(args.begin());
    // Decoding writes %TEMP%\POSTPACK.PCK: the desk's TEMP when there is a
    // desk, else a private folder of its own in the system's scratch folder
    // (a fixed name in a folder that everyone writes could be planted).
    std::string scratch;
    if (command == "show" || command == "uudecode") {
        // The desk is always tried first; a private folder is made only if there is none and TEMP
        // is empty as well.
        if (!set_up_desk(pult) && env("TEMP").empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/deskdata-XXXXXX";
            // mkdtemp replaces the XXXXXX within the string itself, so folder holds the real name
            // only after this call.
            if (!::mkdtemp(folder.data())) return fail("Kein privater Ordner im TMP-Verzeichnis", folder);
            scratch = folder;
            QVESetEnv("TEMP", plat_path_from_native(scratch).c_str(), 1);
        }
    }
    if (command == "show") {
        // The status is kept because the private folder must be cleared before returning. The file
        // goes first, as rmdir only removes an empty folder.
        const int rc = args.size() == 1 ? show(from_start(start, args[0])) : usage();
        if (!scratch.empty()) {
            ::unlink((scratch + "/POSTPACK.PCK").c_str());
            ::rmdir(scratch.c_str());
        }
        return rc;
    }
    if (command == "uudecode") {
        if (args.size() != 1) return usage();
        if (!Uudecode_Package_File(from_start(start, args[0]).c_str())) {
            if (!scratch.empty()) {
                // Only a failed decoding clears the private folder; after a success it stays,
                // because it holds the package whose path is printed.
                for (const char* n : {"/POSTPACK.PCK", "/POSTPACK.DEC"}) ::unlink((scratch + n).c_str());
                ::rmdir(scratch.c_str());
            }
            return fail("Die Datei ist kein vollst\x84ndiges uucodiertes QVE-Paket", args[0]);
        }
        plat_message(stdout, "entpackt nach %s\n", plat_utf8_to_cp850(plat_native(temp_package())).c_str());
        return 0;
    }
    if (!set_up_desk(pult)) return fail("Kein Schreibtisch (HOME, ROOT)");
    if (env("EXEC").empty()) return fail("EXEC ist nicht gesetzt");
    // The registry must be loaded before a command runs, as open_component looks up classes in it.
    load_registry();
    if (command == "compress" || command == "expand" || command == "delete") return category_action(command, args);
    if (command == "backup") return backup(start, args);
    if (command == "pack") return pack(start, args);
    if (command == "load") return load(start, args);
    // An unknown command gets here only with a desk and EXEC in place; without them their message
    // comes first.
    return usage();
}
