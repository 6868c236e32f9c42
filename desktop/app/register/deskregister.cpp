// The desk operations of the selection sheet: naming a desk, the desk data
// sheet, the new desk made from the prototype, the deletion question and
// the removal of a desk with all its data.
#include "deskregister.h"

#include "deskcopy.h"
#include "desk/desklayout.h"
#include "desklist.h"
#include "start/desklock.h"
#include "deskmsg.h"
#include "programs/proctable.h"
#include "deskreg.h"
#include "start/desksel.h"
#include "base/desksheet.h"
#include "storage/storage.h"
#include "deskstate.h"
#include "deskuser.h"
#include "deskview.h"
#include "dirtree.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvesheet.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Keeps the entries of DESK.list, the folders on disk and the register file in step while desks
// are made, changed or removed. The selection sheet enters through the actions that
// Install_Desk_Register_Operations puts into Desk_Choice_Hooks; they call the sheet, the clone or
// the deletion and write the register afterwards. Desk_Data_Sheet leaves its result in the entry
// and in the Desk_Identity texts, from which USER.id is written once the folder exists.
// Delete_Desk tells its action through Current_Desk_Deleted that the occupied desk went. While
// Desk_Message_Sink is set, messages are recorded and the wait messages stay off the screen.
DESK_REGISTER_HOOKS Desk_Register_Hooks{};
int Current_Desk_Deleted = 0;

namespace {

std::string reg_cp(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// Lines given in UTF-8 (or already in code page 850 when marked raw).
struct RegLines {
    std::vector<std::string> text;
    void add(const char* utf8) { text.push_back(reg_cp(utf8)); }
    void raw(const std::string& cp850) { text.push_back(cp850); }
    // The pointers lead into the strings held here, so they are valid only as long as this object
    // lives and no further line is added.
    std::vector<const char*> pointers() const {
        std::vector<const char*> p;
        for (const std::string& t : text) p.push_back(t.c_str());
        return p;
    }
};

// A symbol needs the message window built by hand; without one, or while messages are recorded,
// the plain Desk_Message does the work and the symbol is dropped.
void reg_tell(const RegLines& lines, int symbol = 0) {
    std::vector<const char*> p = lines.pointers();
    if (Desk_Message_Sink || !symbol) {
        Desk_Message(p.data(), static_cast<int>(p.size()));
        return;
    }
    Init_Message();
    Set_Message_Symbol(symbol, 0, 0, 0);
    for (const char* l : p) Fill_Message(l);
    Draw_Message();
}

void reg_tell(std::initializer_list<const char*> utf8) {
    RegLines l;
    for (const char* t : utf8) l.add(t);
    reg_tell(l);
}

// A message shown without waiting (nothing while messages are recorded).
void reg_show(std::initializer_list<const char*> utf8) {
    if (Desk_Message_Sink) return;
    // The message keeps the lines' pointers while it stands.
    static std::vector<std::string> shown;
    // All lines are stored before the first pointer is handed out: a growing vector moves its
    // strings, and a pointer taken earlier would then be stale.
    shown.clear();
    for (const char* t : utf8) shown.push_back(reg_cp(t));
    Init_Message();
    for (const std::string& t : shown) Fill_Message(t.c_str());
    Show_Message();
    pxFlsh();
}

// Counterpart of reg_show with the same test of the sink, so that a message is closed only if one
// was opened. The sink must not change between the two calls.
void reg_quit() {
    if (!Desk_Message_Sink) Quit_Message();
}

// Strips blanks only, no tabs, and takes null as empty: "  Neu  " gives "Neu", a text of blanks
// alone gives "".
std::string reg_trim(const char* s) {
    std::string t = s ? s : "";
    size_t a = 0, b = t.size();
    while (a < b && t[a] == ' ') ++a;
    while (b > a && t[b - 1] == ' ') --b;
    return t.substr(a, b - a);
}

// Adds the separator only where it is missing: "T:\WIN" and "USER" give "T:\WIN\USER". An empty
// folder gets none, and an empty name just closes the folder with its separator.
std::string reg_in_folder(std::string folder, const char* name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

// stat follows links, so a link to a folder counts as a folder here, unlike in reg_exists.
bool reg_is_dir(const std::string& syspath) {
    struct stat st;
    return stat(plat_native(syspath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the name itself: a link whose target is gone still occupies the name and counts
// as existing.
bool reg_exists(const std::string& syspath) {
    struct stat st;
    return lstat(plat_native(syspath).c_str(), &st) == 0;
}

// A text field's buffer: the text padded with blanks to its width.
void reg_pad(char* field, int width, const std::string& text) {
    // The precision cuts a longer text, the width fills up a shorter one. The buffer must
    // therefore hold width + 1 characters, as the arrays of DeskDataSheet do.
    std::snprintf(field, size_t(width) + 1, "%-*.*s", width, width, text.c_str());
}

} // namespace

namespace {

// The process table brought up to date and asked for the desk's number.
int reg_programs_running(int number) {
    if (Desk_Register_Hooks.refresh_process_states)
        Desk_Register_Hooks.refresh_process_states();
    else
        Refresh_Process_States();
    return Desk_Register_Hooks.desk_has_processes ? Desk_Register_Hooks.desk_has_processes(number)
                                                  : Desk_Has_Processes(number);
}

} // namespace

// ---- Names -----------------------------------------------------------------------------

int Check_Desk_Name(const DESK_ENTRY* entry, const char* name) {
    // The trimmed name is tested, as blanks at the ends are padding of the sheet's fields and of
    // the entries.
    const std::string n = reg_trim(name);
    if (n.empty()) {
        reg_tell({"Der Name eines Schreibtisches muß aus", "mindestens einem Buchstaben bestehen!"});
        return 0;
    }
    // The register keeps a desk as a line "name=folder", for example "Buero=T:\USER.1"; a sign in
    // the name would make the line ambiguous.
    if (n.find('=') != std::string::npos) {
        reg_tell({"Der Name eines Schreibtisches darf", "kein Gleichheitszeichen (=) enthalten!"});
        return 0;
    }
    for (const DESK_ENTRY* e = DESK.list; e; e = e->next) {
        // The desk being named must not clash with itself, so "BUERO" is accepted for the entry
        // "Buero". A null entry matches none and is compared with the whole list.
        if (e == entry) continue;
        if (strcasecmp(reg_trim(e->name).c_str(), n.c_str()) == 0) {
            RegLines l;
            l.add("Es existiert bereits ein");
            l.add("Schreibtisch mit dem Namen");
            l.raw(n);
            reg_tell(l);
            return 0;
        }
    }
    return 1;
}

// ---- The prototype desk ------------------------------------------------------------------

int Clone_Prototype_Desk(DESK_ENTRY* entry) {
    if (!entry) return 0;
    const char* z = QVEGetEnv("ZEDAZUR");
    const std::string zedazur = z ? z : "";
    if (zedazur.empty()) {
        reg_tell({"FEHLER", "Die Umgebungsvariable ZEDAZUR", "kann nicht identifiziert werden!"});
        return 0;
    }
    const std::string proto = reg_in_folder(zedazur, "USER");
    if (!reg_is_dir(proto)) {
        RegLines l;
        l.add("FEHLER");
        l.add("Kann Prototyp-Schreibtisch:");
        l.raw(proto);
        l.add("nicht finden!");
        reg_tell(l);
        return 0;
    }
    const std::string folder = entry->path;
    // Shared ending of the three refusals for the target folder; it returns 0 so that each can
    // leave the method in one statement.
    auto refuse = [&](const char* why) {
        RegLines l;
        l.add("FEHLER");
        l.add("Das für den neuen Schreibtisch");
        l.add("vorgesehene Verzeichnis");
        l.raw(folder);
        l.add(why);
        reg_tell(l);
        return 0;
    };
    if (folder.empty()) return refuse("kann nicht erzeugt werden!");
    // An existing folder is refused before anything is written, so the removal further down can
    // only hit a folder made by this call.
    if (reg_exists(folder)) return refuse("existiert bereits!");
    // mkdir makes the last level only: for "T:\ANDERS\USER.2" the folder ANDERS must already be
    // there.
    if (mkdir(plat_native(folder).c_str(), 0777) != 0) return refuse("kann nicht erzeugt werden!");
    if (Copy_Directory_Tree(proto.c_str(), folder.c_str())) return 1;
    // The folder was made here a moment ago: a half copy goes again, so
    // that the number stays free and no broken desk is left behind.
    std::string buffer = reg_in_folder(folder, "");
    std::vector<char> b(buffer.begin(), buffer.end());
    // The removal gets the path in a writable buffer together with its length; the 4096 zero bytes
    // end the text and leave room behind it.
    b.resize(b.size() + 4096, 0);
    Remove_Directory_Tree(b.data(), static_cast<int>(buffer.size()));
    return 0;
}

// ---- The desk data sheet ---------------------------------------------------------------

namespace {

// Size of the sheet, return codes of its fields and widths of the place field. The codes 1 to 5
// keep the sheet open, 11 and 12 end it. The place shows 40 characters and scrolls up to 260.
enum {
    DD_W = 498,
    DD_H = 365,
    DD_NAME = 1,
    DD_ORT = 2,
    DD_NUMBER = 3,
    DD_AUTO = 4,
    DD_BROWSE = 5,
    DD_OK = 11,
    DD_CANCEL = 12,
    DD_ORT_WIDTH = 40,
    DD_ORT_MAX = 260,
};

// Centre of the sheet, kept from one call to the next so that it opens where it was last moved to;
// -1 means not yet placed.
int g_dd_cx = -1, g_dd_cy = -1;

// State of one run of the sheet. The fields edit these buffers in place, so the object must live
// until the sheet is undefined. Texts are padded with blanks to the field width and have to be
// trimmed before use. The button handles are -1 until the buttons are added.
struct DeskDataSheet {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int new_flag = 0;
    char name[DESK_NAME_LENGTH + 1] = {};
    char first[41] = {}, last[41] = {}, remark[41] = {};
    char ort[DD_ORT_MAX + 1] = {};
    // A double because the float field edits it; dd_folder prints it without decimals.
    double number = 1;
    int automatic = 1;
    int ort_field = -1, number_field = -1, browse = -1, ok = -1;
    bool ort_ok = true;
};

// Without TROVTOP the result is a lone "\", never an empty text.
std::string dd_top_folder() {
    const char* t = QVEGetEnv("TROVTOP");
    std::string top = t ? t : "";
    if (top.empty() || (top.back() != '\\' && top.back() != '/')) top += '\\';
    return top;
}

std::string dd_folder(const DeskDataSheet& s) {
    char b[DD_ORT_MAX + 32];
    // The place must already end in its separator: "T:\" and 2 give "T:\USER.2". The 32 extra
    // bytes of the buffer hold "USER.", the number and the terminator.
    std::snprintf(b, sizeof b, "%sUSER.%.0f", reg_trim(s.ort).c_str(), s.number);
    return b;
}

bool dd_ort_accessible(const DeskDataSheet& s) {
    const std::string o = reg_trim(s.ort);
    return !o.empty() && Desk_Path_Accessible(o.c_str());
}

// A line of the sheet in a colour (black, red, or erased only).
void dd_line(const DeskDataSheet& s, int y, const std::string& text, PX_COLOR colour) {
    const int x = s.x1 + 110;
    pxFgc(PS_Sheet_Color(6));
    // Erases the old text first, since a shorter one would leave its rest standing. The line at
    // 285 covers the rows 274 to 288 and the one at 300 starts at 289, so neither wipes out the
    // other.
    pxRect(x - 2, y - 11, s.x1 + DD_W - 14, y + 3);
    if (text.empty()) return;
    Set_RFont(0);
    pxFgc(colour);
    pxText(x, y, text.c_str(), static_cast<int>(text.size()));
}

// Recomputes the folder from place and number and decides about OK: the button is active only when
// the place is accessible and, for a new desk, the folder is still free. It has to run after each
// change of either field.
void dd_show_folder(DeskDataSheet& s) {
    const PX_COLOR red = Nearest_RGB_Color(200, 0, 0), black = Nearest_RGB_Color(0, 0, 0);
    const std::string folder = dd_folder(s);
    const bool ort_ok = dd_ort_accessible(s);
    dd_line(s, s.y1 + 285, folder, ort_ok ? black : red);
    // An existing desk's folder is its own: only a new desk needs a free one.
    const bool exists = s.new_flag && reg_exists(folder);
    Change_Activity_PS(s.ok, !exists && ort_ok ? 1 : -1);
    dd_line(s, s.y1 + 314, exists ? "Ordner exisitiert bereits!" : "", red);
    pxFlsh();
}

// Closes the place with a separator, which dd_folder relies on, and writes it back to the field:
// "T:\ANDERS" becomes "T:\ANDERS\". The folder line and OK follow through dd_show_folder.
void dd_check_ort(DeskDataSheet& s) {
    std::string o = reg_trim(s.ort);
    if (o.empty() || (o.back() != '\\' && o.back() != '/')) o += '\\';
    reg_pad(s.ort, DD_ORT_MAX, o);
    const bool ok = dd_ort_accessible(s);
    dd_line(s, s.y1 + 300, ok ? "" : "Ordner existiert nicht oder kein Zugriffsrecht!", Nearest_RGB_Color(200, 0, 0));
    dd_show_folder(s);
}

// Place, number and browse button can be used only while "automatisch" is off. For an existing
// desk the switch itself is inactive and stays on, so its folder cannot be changed here.
void dd_set_activity(DeskDataSheet& s) {
    const int a = s.automatic ? -1 : 1;
    Change_Activity_PS(s.ort_field, a);
    Change_Activity_PS(s.number_field, a);
    if (s.browse < 0) return;
    Change_Activity_PS(s.browse, a);
    // The button's picture (pure red transparent) over its area, drawn
    // again whenever the button was.
    pxDrawTransparentDIB("expl_but.bmp", s.x1 + 452, s.y1 + 231, s.x1 + 484, s.y1 + 249, 0, PX_COLOR(0x80000000),
                         255, 0, 0);
}

void dd_reset_automatic(DeskDataSheet& s) {
    // The number is free in the desk lists only; a folder of that name may still lie unregistered
    // on the disk, which dd_show_folder finds out.
    s.number = Next_Desk_Number();
    reg_pad(s.ort, DD_ORT_MAX, dd_top_folder());
}

} // namespace

int Desk_Data_Sheet(int n, int new_flag) {
    DESK_ENTRY* e = Desk_List_Entry(n);
    if (!e) return 0;
    DeskDataSheet s;
    s.new_flag = new_flag;
    reg_pad(s.first, 40, "");
    reg_pad(s.last, 40, "");
    reg_pad(s.remark, 40, "");
    if (new_flag) {
        reg_pad(s.name, DESK_NAME_LENGTH, "");
        dd_reset_automatic(s);
    } else {
        reg_pad(s.name, DESK_NAME_LENGTH, reg_trim(e->name));
        const std::string path = e->path;
        // Splits the path into place and number: in "T:\USER.3" the last dot is at index 7, the
        // part before it loses "USER" and leaves "T:\", the part behind gives 3. Without a dot the
        // whole path becomes the place and the number stays 0.
        const size_t dot = path.rfind('.');
        std::string ort = path;
        s.number = 0;
        if (dot != std::string::npos) {
            ort = path.substr(0, dot);
            s.number = std::atoi(path.c_str() + dot + 1);
            if (ort.size() >= 4 && ort.compare(ort.size() - 4, 4, "USER") == 0) ort.resize(ort.size() - 4);
        }
        reg_pad(s.ort, DD_ORT_MAX, ort);
        char nm[DESK_USER_TEXT], fi[DESK_USER_TEXT], la[DESK_USER_TEXT], re[DESK_USER_TEXT];
        // The name read from USER.id is not used: the sheet shows the one from the desk list.
        Read_User_Id(e->path, nm, fi, la, re);
        reg_pad(s.first, 40, fi);
        reg_pad(s.last, 40, la);
        reg_pad(s.remark, 40, re);
    }

    const int update = pxBuff(-1);
    if (g_dd_cx < 0) g_dd_cx = NPIXEL_X / 2, g_dd_cy = NPIXEL_Y / 2;
    s.x1 = g_dd_cx - DD_W / 2, s.y1 = g_dd_cy - DD_H / 2, s.x2 = s.x1 + DD_W - 1, s.y2 = s.y1 + DD_H - 1;
    // The corners are passed by address and may come back changed, so x1 and y1 are copied only
    // afterwards.
    Check_Prop_Sheet_Frames(&s.x1, &s.y1, &s.x2, &s.y2);
    const int x1 = s.x1, y1 = s.y1;
    Define_Prop_Sheet(s.x1, s.y1, s.x2, s.y2, 1, 1, new_flag ? "neuer Schreibtisch" : "bestehender Schreibtisch",
                      18, 1);
    const int font = 2;
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 40, s.x2 - 8, y1 + 88, 0);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 96, s.x2 - 8, y1 + 186, 0);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 194, s.x2 - 8, y1 + 320, 0);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 52, "Schreibtisch", font, 1);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 108, "Hauptnutzer, Ansprechpartner", font, 1);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 206, "Pfadangaben", font, 1);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 76, "Name", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 130, "Vorname", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 152, "Nachname", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 174, "Bemerkung", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 244, "Ort", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 266, "User ID", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 285, "Pfad", font, DESK_LABEL_TEXT);

    Add_Text_to_PS(x1 + 110, y1 + 64, DESK_NAME_LENGTH, 1, DD_NAME, s.name);
    Add_Text_to_PS(x1 + 110, y1 + 118, 40, 1, 0, s.first);
    Add_Text_to_PS(x1 + 110, y1 + 140, 40, 1, 0, s.last);
    Add_Text_to_PS(x1 + 110, y1 + 162, 40, 1, 0, s.remark);
    const int automatic = Add_Logical_Button_to_PS(x1 + 110, y1 + 210, new_flag ? 1 : -1, DD_AUTO, &s.automatic,
                                                   nullptr, nullptr, &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(automatic, x1 + 132, y1 + 222, "automatisch", font, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    s.ort_field = Add_Text_to_PS(x1 + 110, y1 + 232, DD_ORT_WIDTH, 1, DD_ORT, s.ort);
    Set_Text_Button_to_ScrollMode(s.ort_field, DD_ORT_MAX);
    {
        s.browse = Add_HTMLStyle_Button_to_PS(x1 + 450, y1 + 228, x1 + 486, y1 + 252, 1, DD_BROWSE, nullptr, nullptr);
        Set_Comment_to_Button_PS(s.browse, "mit Explorer suchen");
    }
    // The number field two pixels higher and the desk folder's line three
    // lower than they were: the line's box ran into the field's lower edge.
    s.number_field = Add_Float_to_PS(x1 + 110, y1 + 254, 3, "%3.0f", 1, DD_NUMBER, &s.number);
    // Numbers run from 1 to 999, matching the three digits of the field.
    Add_SingleStep_to_Float(s.number_field, 1, 1, 999);
    Add_Single_Button_to_PS(x1 + 14, s.y2 - 36, 1, DD_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + DD_W / 2 - 12, s.y2 - 36, 1, 0, nullptr, "_NEW_DESKTOP_NAME");
    s.ok = Add_Single_Button_to_PS(s.x2 - 46, s.y2 - 36, 1, DD_OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(DD_CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    // Both calls need the button handles and draw straight onto the sheet, so they come after its
    // activation.
    dd_set_activity(s);
    dd_show_folder(s);
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 130, y1 + 70);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(DD_CANCEL);
        if (code == DD_OK || code == DD_CANCEL || code < 0) break;
        switch (code) {
        case DD_NAME: {
            const std::string n = reg_trim(s.name);
            reg_pad(s.name, DESK_NAME_LENGTH, n);
            // Only an early warning: the result is ignored and the sheet stays open. The check
            // after OK decides.
            Check_Desk_Name(e, n.c_str());
            break;
        }
        case DD_BROWSE: {
            char chosen[DD_ORT_MAX + 1];
            // The chooser works on a copy, so cancelling leaves the place field as it was.
            std::snprintf(chosen, sizeof chosen, "%s", reg_trim(s.ort).c_str());
            const std::string title = reg_cp("Bitte Pfad für neuen Schreibtisch auswählen");
            const int picked = Desk_Register_Hooks.browse_for_folder
                                   ? Desk_Register_Hooks.browse_for_folder(title.c_str(), chosen, sizeof chosen)
                                   : Browse_For_Folder(chosen, title.c_str());
            // Leaves the switch, not the loop: the sheet goes on.
            if (!picked) break;
            reg_pad(s.ort, DD_ORT_MAX, chosen);
            Change_Activity_PS(s.ort_field, 1);
            dd_check_ort(s);
            break;
        }
        case DD_ORT:
            dd_check_ort(s);
            break;
        case DD_NUMBER:
            dd_show_folder(s);
            break;
        case DD_AUTO:
            // Switching back to automatic throws away a place or number entered by hand. The two
            // fields are made active here and set inactive again by dd_set_activity, which must
            // therefore come after.
            if (s.automatic) {
                dd_reset_automatic(s);
                Change_Activity_PS(s.ort_field, 1);
                Change_Activity_PS(s.number_field, 1);
            }
            dd_set_activity(s);
            // The place may have been replaced by the top folder, so an old complaint about it is
            // removed.
            dd_line(s, s.y1 + 300, "", 0);
            dd_show_folder(s);
            break;
        default:
            break;
        }
    }
    g_dd_cx += dx, g_dd_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != DD_OK) return 0;
    const std::string name = reg_trim(s.name);
    // A refused name ends like a cancel, before the entry or any file is changed.
    if (!Check_Desk_Name(e, name.c_str())) return 0;
    Set_Desk_Entry_Name(e, name.c_str());
    // Write_User_Id receives only the folder; the texts for USER.id reach it through these
    // globals.
    std::snprintf(Desk_Identity_Name, sizeof Desk_Identity_Name, "%s", name.c_str());
    std::snprintf(Desk_Identity_First, sizeof Desk_Identity_First, "%s", reg_trim(s.first).c_str());
    std::snprintf(Desk_Identity_Last, sizeof Desk_Identity_Last, "%s", reg_trim(s.last).c_str());
    std::snprintf(Desk_Identity_Remark, sizeof Desk_Identity_Remark, "%s", reg_trim(s.remark).c_str());
    if (new_flag) {
        // The folder does not exist yet, so USER.id is not written here: New_Desk_Action does it
        // after the clone.
        std::snprintf(e->path, sizeof e->path, "%s", dd_folder(s).c_str());
        return new_flag;
    }
    Write_User_Id(e->path);
    return 1;
}

int Edit_Desk(int n, int new_flag) {
    if (g_dd_cx < 0) g_dd_cx = NPIXEL_X / 2, g_dd_cy = NPIXEL_Y / 2;
    return Desk_Data_Sheet(n, new_flag);
}

// ---- Deleting a desk ---------------------------------------------------------------------

int Confirm_Desk_Deletion(const DESK_ENTRY* entry) {
    if (!entry) return 0;
    // An empty DESK.home means that no desk is occupied; it must not match an entry.
    const bool in_use = DESK.home[0] && strcasecmp(entry->path, DESK.home) == 0;
    enum { W = 400, H = 214, DELETE = 1, CANCEL = 2 };
    const int update = pxBuff(-1);
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, reg_cp("Vorsicht Löschaktion").c_str(), 3, 1);
    // The pictures in fixed colours; the picture colours put back after.
    int colours[7];
    // The three pictures each set their own colours before they are drawn. These are shared with
    // all other pictures, hence the saving and putting back.
    Get_RPC_Color(colours);
    Set_RPC_Color(-1, Nearest_Color_Index(229, 175, 113), Nearest_Color_Index(176, 176, 176),
                  Nearest_Color_Index(120, 120, 105), Nearest_Color_Index(0, 0, 0), Nearest_Color_Index(255, 255, 255),
                  Nearest_Color_Index(239, 239, 0));
    Draw_RPC_File("#DESK0.RPC", x1 + 16, y1 + 44);
    Set_RPC_Color(-1, -1, -1, -1, Nearest_Color_Index(0, 0, 0), Nearest_Color_Index(200, 0, 0),
                  Nearest_Color_Index(255, 255, 255));
    Draw_RPC_File("#WARNING.RPC", x1 + 16, y1 + 100);
    Set_RPC_Color(-1, Nearest_Color_Index(0, 0, 0), Nearest_Color_Index(96, 96, 96), Nearest_Color_Index(128, 128, 128),
                  Nearest_Color_Index(160, 160, 160), Nearest_Color_Index(200, 200, 200),
                  Nearest_Color_Index(230, 200, 60));
    Draw_RPC_File("EIMER.RPC", x1 + 26, y1 + 150);
    Set_RPC_Color(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5], colours[6]);
    std::vector<std::string> lines = {"Der Schreibtisch", reg_trim(entry->name)};
    // Added behind the name, so that the name keeps index 1, by which the drawing loop makes it
    // bold.
    if (in_use) lines.push_back("(=AKTUELL BESETZTER SCHREIBTISCH!)");
    for (const char* l : {"soll mit allen Projektordnern", "und Bauteildaten gelöscht werden?", "WARNUNG:",
                          "Diese Aktion kann nicht", "rückgängig gemacht werden!"})
        lines.push_back(reg_cp(l));
    int y = y1 + 48;
    Set_RFont(0);
    // Lines stand 15 pixels apart: the eighth, present only for the occupied desk, lies at 48 + 7
    // * 15 = 153, still above the buttons at 179.
    for (size_t i = 0; i < lines.size(); ++i, y += 15) {
        const bool bold = i == 1 || lines[i] == "WARNUNG:";
        const bool red = lines[i][0] == '(' || lines[i] == "WARNUNG:";
        pxFgc(red ? Nearest_RGB_Color(200, 0, 0) : Nearest_RGB_Color(0, 0, 0));
        const int len = static_cast<int>(lines[i].size());
        pxText(x1 + 80, y, lines[i].c_str(), len);
        // Bold is the same text drawn once more, one pixel to the right.
        if (bold) pxText(x1 + 81, y, lines[i].c_str(), len);
    }
    Add_Single_Button_to_PS(x1 + 80, y2 - 34, 1, DELETE, CP850("löschen"), nullptr);
    const int cancel = Add_Single_Button_to_PS(x2 - 110, y2 - 34, 1, CANCEL, "abbrechen", nullptr);
    Set_Windows_Break_Button(CANCEL);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // The mouse starts on "abbrechen", so a click without moving it deletes nothing.
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    int code;
    do {
        // A negative code ends the question too and counts as no.
        code = Edit_Desk_Sheet(CANCEL);
    } while (code != DELETE && code != CANCEL && code >= 0);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == DELETE ? 1 : 0;
}

namespace {

void refuse_nonconforming(const DESK_ENTRY* e) {
    RegLines l;
    l.add("QVE-internen Kenntnissen zufolge lautet");
    l.add("das Datenverzeichnis des Schreibtisches");
    l.raw(std::string(e->name) + " " + e->path);
    l.add(" ");
    l.add("Da dies eine nicht-QVE-konforme Bezeichnung");
    l.add("ist, verweigert QVE das Löschen der Dateien");
    l.add("aus sicherheitstechnischen Gründen.");
    reg_tell(l);
}

// ROOT\#DESKTOP of the desk holds at least one line.
bool desk_has_objects(const std::string& native) {
    FILE* f = std::fopen((native + "/ROOT/#DESKTOP").c_str(), "rb");
    if (!f) return false;
    const int c = std::fgetc(f);
    std::fclose(f);
    return c != EOF;
}

} // namespace

// Goes from checks without effect to the irreversible step: form of the folder, running programs,
// question or lock, second check, removal. Any 0 leaves the entry in the list; the entry is
// dropped only when the whole tree is gone.
int Delete_Desk(int n) {
    Current_Desk_Deleted = 0;
    DESK_ENTRY* e = Desk_List_Entry(n);
    if (!e) return 0;
    char native[4096];
    if (Check_Desk_Removal(e->path, native, sizeof native) != DESK_REMOVAL_OK) {
        refuse_nonconforming(e);
        return 0;
    }
    const int number = Desk_Folder_Number(e->path);
    if (reg_programs_running(number)) {
        RegLines l;
        for (const char* t : {"Der ausgewählte Schreibtisch", "kann nicht gelöscht werden!", "",
                              "Auf dem Schreibtisch sind", "noch Prozesse aktiv!"})
            l.add(t);
        reg_tell(l, 1);
        return 0;
    }
    const bool in_use = DESK.home[0] && strcasecmp(e->path, DESK.home) == 0;
    if (!in_use) {
        const std::string lock = std::string(native) + "/LOCKFILE";
        // For a locked network desk the lock sheet takes the place of the deletion question, even
        // if the desk holds objects. A 0 from it keeps both desk and lock.
        if (Network_Mode() && access(lock.c_str(), F_OK) == 0) {
            if (!Check_Desk_Lock(n)) return 0;
            unlink(lock.c_str());
        } else if (desk_has_objects(native) && !Confirm_Desk_Deletion(e)) {
            return 0;
        }
    } else {
        // The occupied desk always asks, even when it is empty.
        if (!Confirm_Desk_Deletion(e)) return 0;
        const char* top = QVEGetEnv("TROVTOP");
        const std::string t = top ? top : "";
        // The program may be standing in a folder of this desk, so it moves to the top folder
        // before the tree goes.
        if (!t.empty()) Change_To_Folder(t.c_str());
    }
    reg_show({"Moment bitte ...              ", "Der Schreibtisch wird gelöscht"});
    // Checked once more after the questions: the folder may have been
    // replaced in the meantime.
    char again[4096];
    // Not only must the form still be right: the path must resolve to the same place and number
    // that were checked and asked about.
    if (Check_Desk_Removal(e->path, again, sizeof again) != DESK_REMOVAL_OK || std::strcmp(again, native) != 0 ||
        Desk_Folder_Number(again) != number) {
        // The wait message is closed before the next message opens.
        reg_quit();
        refuse_nonconforming(e);
        return 0;
    }
    std::string buffer = std::string(again) + "/";
    std::vector<char> b(buffer.begin(), buffer.end());
    b.resize(b.size() + 4096, 0);
    const int removed = Remove_Directory_Tree(b.data(), static_cast<int>(buffer.size()));
    reg_quit();
    // After an incomplete removal the entry stays, so the remaining folder is still listed and can
    // be deleted again.
    if (!removed) {
        RegLines l;
        l.add("Der Schreibtisch");
        l.raw(reg_trim(e->name));
        l.add("konnte nicht vollständig gelöscht werden.");
        l.add("Verzeichnis:");
        l.raw(e->path);
        reg_tell(l);
        return 0;
    }
    if (in_use) {
        // From here on there is no current desk: nothing is written into
        // the removed folders any more (the end steps save the settings
        // only for a desk).
        Current_Desk_Deleted = 1;
        DESK.home[0] = DESK.root[0] = DESK.temp[0] = DESK.dram[0] = 0;
    }
    // Comes last because the path and name of the entry are needed up to here; e must not be used
    // afterwards.
    Remove_Desk_Entry(e);
    return 1;
}

// ---- The selection sheet's actions ------------------------------------------------------

int New_Desk_Action() {
    DESK_ENTRY* e = Append_Desk_Entry(&DESK.list, "", "");
    if (!e) return 0;
    ++DESK.count;
    const int n = DESK.count - 1;
    if (!Edit_Desk(n, 1)) {
        // Also takes back the count raised above.
        Remove_Desk_Entry(e);
        return 1;
    }
    reg_show({"Moment bitte ...                  ", "Der Schreibtisch wird eingerichtet"});
    // USER.id needs the cloned folder, and the register takes up the desk only after both. If the
    // clone fails, the entry stays in the list as not accessible and the register file is left
    // alone.
    if (Clone_Prototype_Desk(e)) {
        e->accessible = 1;
        Write_User_Id(e->path);
        Write_Desk_Register();
        DESK.selected = n;
    } else {
        e->accessible = 0;
    }
    reg_quit();
    return 1;
}

int Rename_Desk_Action(int n) {
    if (!Edit_Desk(n, 0)) return 0;
    // Entry and USER.id are already changed at this point; the result is that of writing the
    // register.
    return Write_Desk_Register();
}

namespace {

// The occupied desk is gone: its objects leave the screen. The selection
// sheet steps aside while the desk area is emptied (filled, its edges
// sunk in), and the process table forgets what the desk left.
void clear_deleted_desk_area() {
    // With the sheet hidden, the area beneath it is emptied as well, so no remains of the old desk
    // appear when the sheet is closed later.
    const bool hide = Inquire_Prop_Sheet_Stack() >= 0;
    if (hide) Hide_Prop_Sheet();
    msHdCu();
    const int update = pxBuff(-1);
    // The right and bottom bounds are exclusive: a right of 800 makes 799 the last column painted.
    const int x1 = DESKV.left, y1 = DESKV.top, x2 = DESKV.right - 1, y2 = DESKV.bottom - 1;
    if (x2 > x1 && y2 > y1) {
        pxFgc(GetQVEColor(-1));
        pxRect(x1, y1, x2, y2);
        pxFgc(GetQVEColor(-2));
        pxLine(x1, y2, x2, y2);
        pxLine(x2, y1, x2, y2);
        // Top and left are drawn last and so own the two corners they share with the right and
        // bottom edges.
        pxFgc(GetQVEColor(-3));
        pxLine(x1, y1, x2, y1);
        pxLine(x1, y1, x1, y2);
    }
    pxBuff(update);
    if (hide) Show_Prop_Sheet();
    pxFlsh();
    msShCu();
    if (Desk_Register_Hooks.refresh_process_states)
        Desk_Register_Hooks.refresh_process_states();
    else
        Refresh_Process_States();
}

} // namespace

int Delete_Desk_Action(int n) {
    if (!Delete_Desk(n)) return 0;
    // Written whatever the deletion's kind: the folder is gone and the entry must not return from
    // the file.
    Write_Desk_Register();
    if (Current_Desk_Deleted) clear_deleted_desk_area();
    return 1;
}

void Install_Desk_Register_Operations() {
    Desk_Choice_Hooks.new_desk = New_Desk_Action;
    Desk_Choice_Hooks.rename_desk = Rename_Desk_Action;
    Desk_Choice_Hooks.delete_desk = Delete_Desk_Action;
    // A question already installed by someone else is kept, while the three actions above are
    // replaced each time.
    if (!Desk_Choice_Hooks.programs_running) Desk_Choice_Hooks.programs_running = reg_programs_running;
}
