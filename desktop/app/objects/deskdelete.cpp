// Deleting desk objects and marking copies. Every deletion asks first (a
// folder without content and a folder whose directory is gone excepted),
// erases the object from the desk, hands it to the waste bin where there
// is one, removes its files and draws the neighbours it overlapped again.
#include "deskdelete.h"

#include "catwalk.h"
#include "deskconf.h"
#include "deskcopy.h"
#include "deskdata.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "dirtree.h"

#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Runs the delete, mark-copy and decompress operations on the active desk object.
// Delete_Desk_Object picks a routine by kind; that routine asks, takes the object off the desk and
// out of the list, and removes what it has on disk. Afterwards the list itself shows whether the
// object went, and only then is the index written. The routines share Active_Desk_Object, DESKV
// and Copy_Mark, and file names without a path are resolved against the current directory, which
// therefore has to be the open folder. Hooks left null fall back to built-in behaviour or skip
// their step.
DESK_OBJECT_HOOKS Desk_Object_Hooks;

namespace {

// Message texts reach the desk in code page 850. Literals written with escapes such as \x94 (ö)
// are already in it and must not pass through here.
std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// The pointer array borrows from `lines`, so it is valid only for the duration of the Desk_Ask
// call.
int ask(const std::vector<std::string>& lines, int default_yes, int symbol, int a, int b, int c) {
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    return Desk_Ask(p.data(), int(p.size()), default_yes, symbol, a, b, c);
}

void say(const std::vector<std::string>& lines) { Desk_Message(lines); }

bool is_directory(const std::string& syspath) {
    struct stat st;
    return stat(plat_native(syspath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string object_folder(const DESKTOP_OBJECT* o) {
    return std::string(DESKV.folder_path) + "\\" + o->name;
}

// Out of the open folder's list and freed: what the waste bin does with
// it where there is one.
void drop_object(DESKTOP_OBJECT* o) {
    // Cleared before the free, so that the global never points at released memory.
    if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
    Remove_Object_From_List(o);
    o->next = nullptr;
    Free_Desk_Object(o);
}

// Into the waste bin, or out of the list when there is none.
void to_waste_bin(DESKTOP_OBJECT* o) {
    // A missing hook and a hook returning 0 are treated alike: the object is then unlinked and
    // freed. In either case the caller must not use `o` afterwards, so names and paths are copied
    // beforehand.
    if (Desk_Object_Hooks.move_object_to_waste_bin && Desk_Object_Hooks.move_object_to_waste_bin(o)) {
        if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
        return;
    }
    drop_object(o);
}

void enter_choice(DESKTOP_OBJECT* o) {
    if (Desk_Object_Hooks.add_object_to_choice) Desk_Object_Hooks.add_object_to_choice(o);
}

// The whole desk area again (a folder object gone without the bin).
void redraw_all() {
    Active_Desk_Object = nullptr;
    Redraw_Desk_Area();
    pxFlsh();
}

// Hands over a writable, zero-filled buffer of 4096 bytes and the length including the trailing
// backslash: for "C:\P1" the text is "C:\P1\" and the length 6.
int remove_tree(const std::string& folder) {
    std::string buffer = folder + "\\";
    buffer.resize(4096, '\0');
    return Remove_Directory_Tree(buffer.data(), int(folder.size() + 1));
}

// Sub type 902 takes a path of its own: it bypasses the waste bin and its input data is not
// stripped, and its folder is removed as well, which is why its question says "unumkehrbar".
void delete_component(DESKTOP_OBJECT* o) {
    const bool auftakt = o->sub == 902;
    // For the component marked for copying, this warning replaces the ordinary question, so the
    // user is asked once. It defaults to no, and the mark is cleared only after a yes.
    if (Copy_Is_Marked() && Copy_Mark.id == o->id) {
        if (!ask({"Das Bauteil wurde zur Erstellung", "einer Kopie markiert. Wenn das Bauteil",
                  "jetzt gel\x94scht wird, kann die Kopie", "nicht mehr erzeugt werden!",
                  "Soll das Bauteil trotzdem gel\x94scht werden?"},
                 0, 2, 4, -50, 10))
            return;
        Clear_Copy_Mark();
    } else {
        const char* pseudo[3];
        std::vector<std::string> lines;
        // The lookup reads Active_Desk_Object rather than `o`; it fits because Delete_Desk_Object
        // passes the active object in.
        if (Pseudo_Delete_Question(pseudo))
            lines.assign(pseudo, pseudo + 3);
        else
            lines = {"Das Bauteil soll", "gel\x94scht werden?"};
        if (!ask(lines, 1, 2, 4, -40, -8)) return;
    }
    enter_choice(o);
    // Into the bin with its input data only.
    if (!auftakt) Strip_To_Input_Data(o);
    Erase_Desk_Object(o);
    // Name and folder are saved here because the object may be freed by the next step, while its
    // files are removed after that.
    char name[13];
    std::snprintf(name, sizeof name, "%s", o->name);
    const std::string folder = object_folder(o);
    if (auftakt)
        drop_object(o);
    else
        to_waste_bin(o);
    Delete_Object_Files(name);
    if (auftakt) remove_tree(folder);
}

// 1 when the folder's deletion went ahead as far as its own redraw.
void delete_folder(DESKTOP_OBJECT* o) {
    const std::string folder = object_folder(o);
    // Checked ahead of everything else, so a folder with running processes is left untouched.
    if (Desk_Object_Hooks.folder_has_processes && Desk_Object_Hooks.folder_has_processes(folder.c_str())) {
        say({"In dem ausgew\x84hlten Projektordner", "arbeiten noch aktive Prozesse.", " ",
             u("Der Ordner kann nicht gelöscht werden!")});
        return;
    }
    const std::string qve = std::string(o->name) + ".QVE";
    // With the directory gone there is nothing to lose: the entry and its .QVE file go without a
    // question.
    if (!is_directory(folder)) {
        drop_object(o);
        std::remove(plat_native(qve).c_str());
        redraw_all();
        return;
    }
    const std::string index = plat_native(folder + "\\#DESKTOP");
    struct stat st;
    if (stat(index.c_str(), &st) != 0) {
        std::remove(plat_native(folder + "\\#LAYOUT").c_str());
        // rmdir succeeds only on an empty directory. If anything else is still inside, the object
        // stays in the list.
        if (rmdir(plat_native(folder).c_str()) != 0) return;
        drop_object(o);
        std::remove(plat_native(qve).c_str());
        redraw_all();
        return;
    }
    // An index of zero bytes means no objects are listed, so the warning is skipped.
    if (st.st_size > 0 &&
        !ask({"WARNUNG:", " ", u("Mit dem Löschen eines Projektordners"), "werden alle Projekte und Bauteile, die",
              u("sich in dem Ordner befinden, gelöscht."), " ", u("Wollen Sie den Ordner immer noch löschen?")},
             0, 2, 1, 30, 90))
        return;
    // The separator test after the prefix keeps similar names apart: for folder "C:\A\P1" a mark
    // under "C:\A\P10" matches the first seven characters, but the next one is '0', so it does not
    // count as inside.
    if (Copy_Is_Marked() && std::strncmp(Copy_Mark.path, folder.c_str(), folder.size()) == 0 &&
        (Copy_Mark.path[folder.size()] == '\\' || Copy_Mark.path[folder.size()] == '/')) {
        if (!ask({"In dem ausgew\x84hlten Ordner wurde ein Bauteil", "zur Erstellung einer Kopie markiert.",
                  "Wenn das Bauteil gel\x94scht ist, wird das Ein-",
                  u("fügen der Bauteildaten nicht mehr möglich sein!"),
                  u("Wollen Sie den Ordner immer noch löschen?")},
                 1, 2, 1, 30, 90))
            return;
        Clear_Copy_Mark();
    }
    enter_choice(o);
    Strip_To_Input_Data(o);
    Erase_Desk_Object(o);
    const bool binned = Desk_Object_Hooks.move_object_to_waste_bin && Desk_Object_Hooks.move_object_to_waste_bin(o);
    if (binned) {
        if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
    } else {
        // Without the bin nothing keeps the folder's description.
        drop_object(o);
        std::remove(plat_native(qve).c_str());
    }
    // Runs whether or not the bin took the object, so the bin hook must have finished with the
    // directory's contents when it returns.
    remove_tree(folder);
}

// Handles external links and print lists, which differ only in the question.
void delete_link(DESKTOP_OBJECT* o) {
    std::vector<std::string> lines;
    if (o->kind == DESK_KIND_EXTERNAL)
        lines = {"Hinweis: Es wird nur der Link auf das externe Objekt",
                 "gel\x94scht - nicht jedoch das externe Objekt selbst.", " ", u("Link löschen?")};
    else
        lines = {"Die extern erzeugte Druckliste", u("soll gelösch werden?")};
    if (!ask(lines, 1, 2, 4, -40, -8)) return;
    Erase_Desk_Object(o);
    char name[13];
    std::snprintf(name, sizeof name, "%s", o->name);
    to_waste_bin(o);
    Delete_Object_Files(name);
}

} // namespace

// A question hook replaces the message box entirely and its result is passed on unchanged; the
// built-in path returns exactly 1 for yes and 0 otherwise.
int Desk_Ask(const char* const* lines, int count, int default_yes, int symbol, int a, int b, int c) {
    if (Desk_Object_Hooks.question) return Desk_Object_Hooks.question(lines, count, default_yes, symbol, a, b, c);
    Init_Message();
    for (int i = 0; i < count; ++i) Fill_Message(lines[i]);
    Set_Message_Symbol(symbol, a, b, c);
    return Answer_is_Yes(default_yes) == 1 ? 1 : 0;
}

void Erase_Desk_Object(DESKTOP_OBJECT* o) {
    // Whatever its drawing covered (a label is often wider than the symbol)
    // cleared, and the neighbours that lay there drawn again whole.
    Take_Object_Off_Desk(o);
}

void Delete_Object_Files(const char* name) {
    // An empty name would turn the pattern into "*.*" and no longer be tied to one object.
    if (!name || !*name) return;
    const std::string pattern = std::string(name) + "*.*";
    DIR* dir = opendir(".");
    if (!dir) return;
    std::vector<std::string> doomed;
    while (struct dirent* d = readdir(dir)) {
        struct stat st;
        // lstat looks at a symbolic link itself, so a link to a directory counts as a file here,
        // and removing it leaves the target alone. Real directories are skipped.
        if (lstat(d->d_name, &st) != 0 || S_ISDIR(st.st_mode)) continue;
        const std::string native = d->d_name;
        // Object names are in code page 850, so a UTF-8 directory entry is converted for matching,
        // while the native spelling is kept for unlink.
        const std::string sys = plat_is_utf8(native) ? plat_utf8_to_cp850(native) : native;
        if (plat_dos_pattern_match(pattern.c_str(), sys.c_str())) doomed.push_back(native);
    }
    closedir(dir);
    // Deleting waits until the directory has been read to the end, so the listing does not change
    // under readdir.
    for (const std::string& f : doomed) unlink(f.c_str());
    Forget_Folder_Listings();
}

// Fills `lines` only when it returns 1. The texts are static, so the pointers stay valid after the
// call.
int Pseudo_Delete_Question(const char* lines[3]) {
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return 0;
    static const char* const link[3] = {"Der Link zum Windows-Ordner", "soll aus dem QVE-Projektordner",
                                        "entfernt werden?"};
    static const char* const notes[3] = {"Die Notizen sollen", "aus dem QVE-Projektordner", "entfernt werden?"};
    static const char* const auftakt[3] = {"Das Auftakt-Werkzeug soll", "aus dem QVE-Projektordner",
                                           "unumkehrbar entfernt werden?"};
    const char* const* chosen = o->sub == 1 ? link : o->sub == 2 ? notes : o->sub == 902 ? auftakt : nullptr;
    if (!chosen) return 0;
    for (int i = 0; i < 3; ++i) lines[i] = chosen[i];
    return 1;
}

void Delete_Desk_Object() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    const int kind = o->kind;
    switch (kind) {
    case DESK_KIND_COMPONENT: delete_component(o); break;
    case DESK_KIND_FOLDER: delete_folder(o); break;
    case DESK_KIND_EXTERNAL:
    case DESK_KIND_PRINT_LIST: delete_link(o); break;
    default: return;
    }
    // Still there: the user said no, or a folder step redrew everything.
    bool gone = true;
    // `o` may already be freed, so its address is only compared and never followed.
    for (DESKTOP_OBJECT* p = DESKV.head; p; p = p->next)
        if (p == o) gone = false;
    if (!gone) return;
    // Its place was cleared and its neighbours drawn again as it went.
    Active_Desk_Object = nullptr;
    // The folder's index follows its objects at once.
    Write_Desktop_Index(1);
    if (DESKV.multiple_choice && Desk_Object_Hooks.choice_changed) Desk_Object_Hooks.choice_changed();
    pxFlsh();
}

// Ends by deselecting the object, whether or not a mark was set.
void Mark_Copy() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return;
    if (!o->class_entry) {
        say({"unbekannte Problemklasse!", "Es exisitieren QVE-intern keine Informationen",
             u("über die Datenkategorien des aktuell ausgewählten"), "Bauteils."});
    } else {
        uint16_t bits = 0;
        if (Desk_Object_Hooks.choose_copy_categories)
            bits = Desk_Object_Hooks.choose_copy_categories(o);
        else
            for (int i = 0; i < o->class_entry->category_count && i < 16; ++i) bits |= uint16_t(1u << i);
        // An empty selection leaves an earlier copy mark as it was.
        if (bits) {
            Set_Copy_Mark(o, DESKV.folder_path, bits);
            if (Desk_Object_Hooks.raise_refresh) Desk_Object_Hooks.raise_refresh();
        }
    }
    Deselect_Desk_Object();
}

// Returns 0 when the caller may go on and 1 when it must stop, either because the user declined or
// because something is still compressed.
int Ask_Decompress() {
    int yes;
    if (Desk_Object_Hooks.decompress_question) {
        yes = Desk_Object_Hooks.decompress_question();
    } else {
        enum { W = 306, H = 157, CANCEL = 2, GO = 1 };
        const int update = pxBuff(-1);
        // Centres the sheet with inclusive corners: on a width of 1024, x1 is 512 - 153 = 359 and
        // x2 is 664. The frame check takes the corners by pointer and may move them, so the
        // contents are placed relative to them afterwards.
        int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
        Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
        Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Hinweis", 3, 1);
        const int font = 2;
        Draw_Funny_Text_to_PS(x1 + 20, y1 + 45, "Bevor die ausgew\x84hlte Funktion mit dem Bauteil", font, DESK_LABEL_TEXT);
        Draw_Funny_Text_to_PS(x1 + 20, y1 + 60, u("durchgeführt werden kann, müssen die Daten-").c_str(), font, DESK_LABEL_TEXT);
        Draw_Funny_Text_to_PS(x1 + 20, y1 + 75, "kategorien dekomprimiert werden.", font, DESK_LABEL_TEXT);
        Add_Single_Button_to_PS(x1 + 19, y2 - 35, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
        const int go = Add_Single_Button_to_PS(x1 + 130, y2 - 35, 1, GO, "jetzt dekomprimieren", nullptr);
        Set_Windows_Break_Button(CANCEL);
        yes = Run_Question_Sheet(update, go, GO, CANCEL) == GO;
    }
    if (!yes) return 1;
    if (!Active_Desk_Object) return 0;
    Decompress_All_Categories(Active_Desk_Object);
    // An archive that could not be expanded keeps its category compressed:
    // the function must not run on half the data.
    return Active_Desk_Object->compressed_mask ? 1 : 0;
}

// Asks only if a requested category is compressed: with mask 0110, a request for 0001 returns 0 at
// once, while 0010 asks. A yes then expands all categories, not just the requested ones.
int Ensure_Categories_Decompressed(uint16_t categories) {
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || (o->compressed_mask & categories) == 0) return 0;
    return Ask_Decompress();
}

void Install_Desk_Object_Actions() {
    Connect_Copy_Action();
    // Deleting is blocked while the drawer is open. The unary plus below turns these captureless
    // lambdas into plain function pointers.
    auto any = [] { return Active_Desk_Object && !DESKV.drawer_open ? 1 : 0; };
    auto component = [] {
        return Active_Desk_Object && Active_Desk_Object->kind == DESK_KIND_COMPONENT ? 1 : 0;
    };
    Add_Desk_Action({20, "_DELETE", +any, Delete_Desk_Object});
    // Mark_Copy is registered twice, once under its menu key and once under code 14, with the same
    // condition.
    Add_Desk_Action({0, "COPY", +component, Mark_Copy});
    Add_Desk_Action({14, nullptr, +component, Mark_Copy});
}
