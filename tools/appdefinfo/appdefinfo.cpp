// appdefinfo [EXEC]: loads the program registry and lists every entry with
// its categories, menus and default entries, then the alias list, the batch
// items and the help files.
//   --menu CLASS [print]   shows the service (or print) menu, prints the choice
//   --walk CLASS CAT PATH [--packed] [--delete]   walks one data category
//   --errors PATH --class N [--kvl OUT] [--cancelled]   error files
//   --classes            the problem-class catalogue: display groups and classes
//   --choose-class N     the class choice (N < 0: a new component), then
//                        its result, default name and mask path
#include "catwalk.h"
#include "deskmsg.h"
#include "desk/deskdraw.h"
#include "deskobj.h"
#include "errfile.h"
#include "probclass.h"
#include "objects/probsheet.h"
#include "progreg.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvesheet.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvetext.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each mode appends here and main writes it in one piece as its last step, so a run that returns
// early with an error leaves stdout empty. The literals hold code page 850 bytes: \x81 is ü, \x84
// is ä, \xae and \xaf are the guillemets.
std::string out;   // the listing
// Kept apart from the listing because the hooks fire while the registry loads, before anything is
// listed. list_registry adds them after the entries; the other modes drop them.
std::string hooks; // hook calls while loading
std::vector<std::string> help_files;
// Set in main from the environment before the registry loads; while one is empty, shown_path does
// not shorten by it.
std::string exec_dir, data_dir;

// A path shown relative to the installation, so that listings compare.
std::string shown_path(const std::string& p) {
    // An empty prefix would match every path, hence the test. With exec_dir "/opt/q/EXEC" the path
    // "/opt/q/EXEC/a.msk" becomes "%EXEC%/a.msk". EXEC is tried first, so a DATA folder lying
    // inside it shows as %EXEC% too.
    if (!exec_dir.empty() && p.compare(0, exec_dir.size(), exec_dir) == 0)
        return "%EXEC%" + p.substr(exec_dir.size());
    if (!data_dir.empty() && p.compare(0, data_dir.size(), data_dir) == 0)
        return "%DATA%" + p.substr(data_dir.size());
    return p;
}

const char* kind_name(int kind) {
    switch (kind) {
    case MENU_KIND_PROGRAM:
        return "Programm";
    case MENU_KIND_SERVER:
        return "Server";
    case MENU_KIND_SIMPLE:
        return "einfach";
    case MENU_KIND_WATCHED:
        return "beobachtet";
    case MENU_KIND_INTERNAL:
        return "intern";
    default:
        return "ohne";
    }
}

void list_entry(const char* indent, const MENU_EXEC_ENTRY* e) {
    plat_appendf(out, "%sArt %d (%s), Programm \xae%s\xaf, Maske 0x%04x%s\n", indent, e->kind,
                 kind_name(e->kind), e->program, e->category_mask, e->batch ? ", Stapel" : "");
}

// Prints a menu and, by calling itself, the menus below it. The recursion ends where an item has
// no submenu, so the menus must not form a ring.
void list_menu(const QVE_MENUE* m, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    plat_appendf(out, "%s{ %d Punkte, Breite %d, Ebene %d, Untermen\x81 %d, %d }\n", indent.c_str(),
                 m->n, m->reserved[0], m->reserved[1], m->reserved[2], m->reserved[3]);
    for (int i = 0; i < m->n; ++i) {
        const QVE_MENUE_ITEM* it = &m->items[i];
        plat_appendf(out, "%s  %s \xae%s\xaf Hilfe \xae%s\xaf\n", indent.c_str(),
                     it->active ? "aktiv" : "grau ", it->text, Menu_Item_Help_Key(it));
        // The item's data is an untyped pointer; the cast relies on the registry's menus holding
        // MENU_EXEC_ENTRY records there, as on_menu_entry does too.
        if (it->data)
            list_entry((indent + "    ").c_str(), static_cast<const MENU_EXEC_ENTRY*>(it->data));
        // Two levels deeper puts the submenu's brace in the column of the entry line: at depth 2
        // this menu's brace stands at column 4, the entry and the submenu's brace at column 8.
        if (it->sub) list_menu(it->sub, depth + 2);
    }
}

// Reads the global tables, so Load_Program_Registry must have run. Hook lines, aliases, batch
// items and help files follow after the last entry.
void list_registry() {
    for (int i = 0; i < Program_Class_Count; ++i) {
        const PROGRAM_CLASS* e = &Program_Class_Table[i];
        plat_appendf(out, "Eintrag %d: Klasse %d\n", i, e->class_no);
        plat_appendf(out, "  Gruppe %d \xae%s\xaf Nummer %d \xae%s\xaf, Anzeigegruppe %d\n",
                     e->group, e->group_name, e->group_number2, e->group_description,
                     e->display_group);
        plat_appendf(out, "  OS-Maske 0x%x\n", static_cast<unsigned>(e->os_mask));
        plat_appendf(out,
                     "  Klasse \xae%s\xaf, Vorgabename \xae%s\xaf, Programm \xae%s\xaf, Ordner "
                     "\xae%s\xaf, Version \xae%s\xaf\n",
                     e->class_name, e->default_name, e->program_name, e->folder, e->version);
        std::string data = Program_Data_Path(e);
        std::string mask = data + "\\" + e->mask_file;
        // Without a mask file the joined path would name the folder itself, so the existence test
        // is skipped and "-" printed.
        plat_appendf(out, "  Datenpfad %s, Symbol \xae%s\xaf %s\n", shown_path(data).c_str(),
                     e->mask_file,
                     e->mask_file[0] ? (QVEPathExist(mask.c_str()) ? "vorhanden" : "fehlt") : "-");
        // One pass over the linked list both counts the layers and collects their colours: layers
        // coloured 4, 2 and 7 print "3, Farben 4 2 7", no layers just "0".
        int layers = 0;
        std::string colours;
        for (const SYMBOL_LAYER* l = e->layers; l; l = l->next, ++layers)
            plat_appendf(colours, " %d", l->colour);
        plat_appendf(out, "  Symbolebenen %d%s%s\n", layers, layers ? ", Farben" : "",
                     colours.c_str());
        plat_appendf(out, "  Kategorien %d, l\x84ngster Langname %d\n", e->category_count,
                     e->longest_long_name);
        // The pointer is tested along with the index, so an entry without a category array lists
        // none, whatever its count says.
        for (int c = 0; e->categories && c < e->category_count; ++c) {
            const DATA_CATEGORY* cat = &e->categories[c];
            plat_appendf(out, "    %d %s \xae%s\xaf (%d):", c, cat->short_name, cat->long_name,
                         cat->pattern_count);
            for (const CATEGORY_PATTERN* p = cat->patterns; p; p = p->next)
                plat_appendf(out, " %s", p->text);
            out += "\n";
        }
        if (e->service_menu) {
            out += "  Service-Men\x81\n";
            list_menu(e->service_menu, 2);
        }
        if (e->print_menu) {
            out += "  Druck-Men\x81\n";
            list_menu(e->print_menu, 2);
        }
        if (e->default_service) {
            out += "  Vorgabe Service: ";
            list_entry("", e->default_service);
        }
        if (e->default_print) {
            out += "  Vorgabe Druck: ";
            list_entry("", e->default_print);
        }
    }
    out += hooks;
    out += "Aliasliste:";
    for (int i = 0; i < Alias_List.count; ++i)
        plat_appendf(out, " %d", Alias_List.classes[i]);
    plat_appendf(out, "\nStapelpunkte %d\n", Batch_Menu_Item_Count);
    for (int i = 0; i < Batch_Menu_Item_Count; ++i)
        plat_appendf(out, "  \xae%s\xaf\n", Batch_Menu_Items[i]);
    plat_appendf(out, "Hilfedateien %zu\n", help_files.size());
    for (const std::string& h : help_files)
        plat_appendf(out, "  %s\n", shown_path(h).c_str());
}

// The count is taken at the moment of the call, so the line shows how many entries the table held
// then, which may differ from the number listed.
void on_pseudo() {
    plat_appendf(hooks, "Aufruf Pseudoklassen: %d Eintr\x84ge\n", Program_Class_Count);
}
void on_auftakt(int entry) {
    plat_appendf(hooks, "Aufruf Auftakt-Men\x81: Eintrag %d\n", entry);
}
// Takes the tool's fields from the stream handed to the hook and thereby moves its position.
void on_drawer(FILE* f, int entry) {
    int unused, x, y;
    char name[40], title[112];
    // The first number is read only to get past it. The width 39 leaves the last byte of name for
    // the terminator; fewer than four converted fields count as no tool.
    if (std::fscanf(f, "%d %d %d %39s", &unused, &x, &y, name) != 4) {
        plat_appendf(hooks, "Aufruf Schublade: Eintrag %d, kein Werkzeug\n", entry);
        return;
    }
    Read_Marked_String(f, title);
    plat_appendf(hooks, "Aufruf Schublade: Eintrag %d, %s \xae%s\xaf bei %d, %d\n", entry, name,
                 title, x, y);
}
void on_help(const char* path) {
    help_files.emplace_back(path);
}
// Installed as the menu runner: it reports the chosen entry and starts no program. The choice
// arrives in globals, and its text may be null, which shows as empty guillemets.
void on_menu_entry() {
    const auto* e = static_cast<const MENU_EXEC_ENTRY*>(MENUE_EXEC_DATA);
    std::string chosen =
        std::string("Gew\x84hlt: \xae") + (MENUE_EXEC_TEXT ? MENUE_EXEC_TEXT : "") + "\xaf ";
    out += chosen;
    if (e) list_entry("", e);
}
// Messages go to stderr at once, so they stay out of the listing and also appear when the run
// fails.
void on_message(const char* const* lines, int count) {
    for (int i = 0; i < count; ++i)
        plat_message(stderr, "%s\n", lines[i]);
}

void list_class_row(const CLASS_ROW& r) {
    // A heading row is dealt with first, so that its entry pointer is never followed.
    if (r.kind == CLASS_ROW_EARLIER_HEADER) {
        out += "  Vorg\x84ngerversionen:\n";
        return;
    }
    plat_appendf(out, "  %d \xae%s\xaf Programm \xae%s\xaf\n", r.result, r.entry->class_name,
                 r.entry->program_name);
}

// The catalogue as the class choice shows it; without it the list sheet's
// classes.
void list_classes() {
    if (!Load_Problem_Class_Catalogue()) {
        out += "Kein Problemklassenkatalog: Listenauswahl\n";
        PROGRAM_CLASS* entries[PROGRAM_CLASS_MAX];
        const int n = Problem_Class_List_Entries(entries, PROGRAM_CLASS_MAX);
        // The precision cuts the class name to 29 characters.
        for (int i = 0; i < n; ++i)
            plat_appendf(out, "  %d \xae%.29s\xaf\n", entries[i]->class_no, entries[i]->class_name);
        return;
    }
    for (const DISPLAY_GROUP* g = Display_Group_List; g; g = g->next) {
        plat_appendf(out, "Gruppe %d \xae%s\xaf %s (%d %d %d %d)\n", g->number, g->name, g->word,
                     g->values[0], g->values[1], g->values[2], g->values[3]);
        // The four extra places leave room for rows that are no classes, such as the heading of
        // the earlier versions; the same limit goes to Display_Group_Rows.
        CLASS_ROW rows[PROGRAM_CLASS_MAX + 4];
        const int n = Display_Group_Rows(g->number, rows, PROGRAM_CLASS_MAX + 4);
        for (int i = 0; i < n; ++i) list_class_row(rows[i]);
    }
}

// Returns the exit code 2 so that callers can write "return usage()"; failures of the work itself
// end with 1.
int usage() {
    std::fprintf(
        stderr,
        "appdefinfo [EXEC] [--menu CLASS [print]] [--walk CLASS CAT PATH [--packed] [--delete]]\n"
        "           [--errors PATH --class N [--kvl OUT] [--cancelled]]\n");
    return 2;
}

// Enters the folder of a component path; its name (at most 12 characters).
bool enter_component(const std::string& path, DESKTOP_OBJECT* obj) {
    // Either separator ends the folder part, and without one the current directory stays.
    // "P1/KOMP" enters "P1/" and names the object KOMP. Keeping the separator lets "/KOMP" enter
    // "/" instead of an empty path.
    size_t cut = path.find_last_of("\\/");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (cut != std::string::npos && chdir(plat_native(path.substr(0, cut + 1)).c_str()) != 0)
        return false;
    // A path ending in a separator gives an empty name and is refused. The length test has to stay
    // ahead of the strcpy, which checks nothing. The directory has already changed by then, and
    // relative names used later start from the component's folder.
    if (name.empty() || name.size() > 12) return false;
    // Clears the fields that are not set here; main fills in more of them for the error files.
    std::memset(obj, 0, sizeof *obj);
    std::strcpy(obj->name, name.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string menu_class, walk_class, walk_cat, walk_path, err_path, err_class, kvl_out;
    std::string choose_class;
    bool print_menu = false, packed = false, del = false, cancelled = false, classes = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument as a value and moves i past it; at the end of the list it
        // returns false and leaves v alone. A leading "-" is accepted, which lets --choose-class
        // take -1.
        auto next = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        if (a == "--menu") {
            if (!next(menu_class)) return usage();
            // Only the literal word "print" is consumed. Any other word is left for the next
            // round, where a bare word becomes the EXEC folder.
            if (i + 1 < args.size() && args[i + 1] == "print") print_menu = (++i, true);
        } else if (a == "--walk") {
            if (!next(walk_class) || !next(walk_cat) || !next(walk_path)) return usage();
        } else if (a == "--packed")
            packed = true;
        else if (a == "--delete")
            del = true;
        else if (a == "--errors") {
            if (!next(err_path)) return usage();
        } else if (a == "--class") {
            if (!next(err_class)) return usage();
        } else if (a == "--kvl") {
            if (!next(kvl_out)) return usage();
        } else if (a == "--cancelled")
            cancelled = true;
        else if (a == "--classes")
            classes = true;
        else if (a == "--choose-class") {
            if (!next(choose_class)) return usage();
        }
        else if (!a.empty() && a[0] != '-')
            QVESetEnv("EXEC", a.c_str(), 1);
        else
            return usage();
    }
    // Read back from the environment, so a folder given as an argument and an inherited one are
    // treated alike.
    if (const char* e = QVEGetEnv("EXEC")) exec_dir = e;
    // A DATA already set wins; otherwise the folder beside EXEC is taken. It goes into the
    // environment, not just into data_dir, so that the registry's code can find it as well.
    if (!QVEGetEnv("DATA") && !exec_dir.empty()) {
        std::string guess = exec_dir + "/../DATA";
        QVESetEnv("DATA", plat_path_normalize(guess).c_str(), 1);
    }
    if (const char* d = QVEGetEnv("DATA")) data_dir = d;

    // Hooks and message sink must be in place before Load_Program_Registry, since the load calls
    // them.
    Program_Registry_Hooks.menu_runner = on_menu_entry;
    Program_Registry_Hooks.pseudo_classes_added = on_pseudo;
    Program_Registry_Hooks.auftakt_class = on_auftakt;
    Program_Registry_Hooks.drawer_tool = on_drawer;
    Program_Registry_Hooks.help_file = on_help;
    Desk_Message_Sink = on_message;
    Load_Program_Registry();

    // The first mode that matches wins when several are given: classes, class choice, menu, walk,
    // error files. With none of them the whole registry is listed.
    if (classes) {
        list_classes();
    } else if (!choose_class.empty()) {
        // The sheet as the desktop shows it: its palette and sheet colours.
        Init_Grafik_Mode();
        Init_RFont();
        // The limits are the last valid pixels, hence one less than the resolution.
        Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
        Init_Prop_Sheets();
        Setup_Desk_Palette();
        const int r = Choose_Problem_Class(std::atoi(choose_class.c_str()));
        plat_appendf(out, "Ergebnis %d\n", r);
        // After -1 the chosen name and mask path are not read; the run still ends with 0.
        if (r != -1)
            plat_appendf(out, "Vorgabename \xae%s\xaf\nMaske %s\n", Chosen_Class_Default_Name,
                         shown_path(Chosen_Class_Mask_Path).c_str());
    } else if (!menu_class.empty()) {
        PROGRAM_CLASS* e = Find_Program_Class(std::atoi(menu_class.c_str()));
        // An unknown class and a class without the wanted menu both end in a null pointer and
        // share one message.
        QVE_MENUE* m = e ? (print_menu ? e->print_menu : e->service_menu) : nullptr;
        if (!m) {
            plat_message(stderr, "Klasse %s hat kein solches Men\x81\n", menu_class.c_str());
            return 1;
        }
        int r = Menue_Manager(m);
        plat_appendf(out, "Men\x81-Ergebnis %d\n", r);
    } else if (!walk_class.empty()) {
        DESKTOP_OBJECT obj;
        if (!enter_component(walk_path, &obj)) return usage();
        int32_t bytes, count;
        // --packed and --delete matter only here; without --delete the files are just counted.
        Walk_Category_Files(std::atoi(walk_class.c_str()), std::atoi(walk_cat.c_str()),
                            packed ? 1 : 0, del ? CATWALK_DELETE : CATWALK_COUNT, &obj, 0, &bytes,
                            &count);
        plat_appendf(out, "Bytes %d, Dateien %d\n", bytes, count);
    } else if (!err_path.empty()) {
        DESKTOP_OBJECT obj;
        if (!enter_component(err_path, &obj)) return usage();
        obj.kind = 1;
        // The class number is narrowed to 16 bits before the lookup, so the object and its
        // registry entry agree on the same number.
        obj.sub = static_cast<int16_t>(std::atoi(err_class.c_str()));
        obj.class_entry = Find_Program_Class(obj.sub);
        // The next functions get no argument, so the global has to name the component before they
        // run. It points to a local that ends with this block.
        Active_Desk_Object = &obj;
        // Has to come before the expansion, so that the cancelled run's error is already written
        // when Expand_Error_File looks for it.
        if (cancelled && !Write_Cancelled_Run_Error()) return 1;
        if (!Expand_Error_File()) {
            plat_message(stderr, "Keine Fehlerdatei %s.ERF\n", obj.name);
            return 1;
        }
        // The name is relative: enter_component has made the component's folder the current
        // directory.
        std::string erf = std::string(obj.name) + ".ERF";
        FILE* f = std::fopen(plat_native(erf).c_str(), "rb");
        if (!f) return 1;
        char buf[4096];
        size_t n;
        // Binary mode and append with a length carry the bytes over unchanged, zero bytes
        // included.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        // The stream is kept open past the loop because the conversion takes it too; both ways out
        // close it. If the conversion fails, the error text already collected is not printed.
        if (!kvl_out.empty() && !Convert_Error_File(f, kvl_out.c_str())) {
            std::fclose(f);
            plat_message(stderr, "Druckliste %s nicht geschrieben\n", kvl_out.c_str());
            return 1;
        }
        std::fclose(f);
    } else
        list_registry();
    plat_write_data(stdout, out);
    return 0;
}
