// The data-condition sheet (see datacond.h). The sheet works on the shared
// category table Data_Condition: the archive, backup and package
// operations read the chosen flags from there and leave their results in
// it; the sheet carries them into the component's masks and history and
// redraws its rows from the table.
#include "datacond.h"

#include "backuppath.h"
#include "catwalk.h"
#include "deskdata.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "base/desksheet.h"
#include "packsheet.h"
#include "progreg.h"
#include "runinfo.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Three replaceable steps: backing up, choosing a file and mailing. Each is tested before use, and
// where it is empty the built-in Backup_Active_Component, Choose_Package_Path or Mail_Package_File
// runs instead.
DATA_CONDITION_HOOKS Data_Condition_Hooks;

namespace {

// One remembered place for each sheet: corners() supplies the opening position and moved() takes
// in the user's displacement at the end, so moving one sheet does not shift the other.
Desk_Sheet_Place g_condition_place, g_package_place;

// ---- The data-condition sheet's layout --------------------------------------------------

enum { SHEET_W = 355, BUTTON_W = 36, BUTTON_H = 34, BUTTON_Y = 39, ROW_FONT = 4096 };
// The values are also positions: the button for action a sits at index a - 1 of the button arrays,
// and loops run from ACT_COMPRESS to ACT_PACKAGE as 1 to 5. Keep them consecutive. All check boxes
// share ACT_CHOICE, so the code does not tell which box was clicked.
enum {
    ACT_COMPRESS = 1,
    ACT_EXPAND = 2,
    ACT_BACKUP = 3,
    ACT_DELETE = 4,
    ACT_PACKAGE = 5,
    ACT_HELP = 6,
    ACT_END = 7,
    ACT_CHOICE = 8
};

const int BUTTON_X[7] = {14, 59, 104, 149, 194, 239, 284};

// The buttons' pictures: one strip of seven 36 x 34 pictures, the active
// look above the inactive one, on the transparent light grey.
constexpr const char* BUTTON_STRIP = "DataCondButs.bmp";
constexpr const char* MARK_COMPRESSED = "DataCondZip.bmp";
constexpr const char* MARK_DATA = "DataCondData.bmp";

// State of the one sheet that can be open, reset as a whole on each opening. It has to outlive
// single calls because the sheet system is given the addresses of dx and dy. The object is only
// referred to here, not owned.
struct ConditionSheet {
    bool open = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int dx = 0, dy = 0; // the user's moves of the sheet so far
    int categories = 0;
    // Stays -1 when the class has no such category; input_chosen tests for that before using it as
    // an index.
    int input_category = -1; // the first category whose short name begins with "DEF"
    int button[7] = {};
    // Mirror of the activity last given to the sheet system, 1 for active and -1 for inactive. The
    // pictures are chosen from it, so a change that bypasses set_button would leave the wrong
    // picture showing.
    int active[7] = {-1, -1, -1, -1, -1, -1, -1};
    int choice[DATA_CATEGORY_MAX] = {};
    DESKTOP_OBJECT* object = nullptr;
};
ConditionSheet g_sheet;

// The sheet's present left edge: the opening corner plus the moves so far. Everything painted
// after activation must start from left() and top(), otherwise it lands where the sheet stood at
// first.
int left() { return g_sheet.x1 + g_sheet.dx; }
int top() { return g_sheet.y1 + g_sheet.dy; }

void draw_text(int x, int y, const std::string& text) { Draw_Funny_Text_to_PS(x, y, text.c_str(), ROW_FONT, 2); }

void draw_button_pictures() {
    for (int k = 0; k < 7; ++k) {
        const int x = left() + BUTTON_X[k], y = top() + BUTTON_Y;
        // Example: the third button (k = 2), inactive, takes the source picture at (72, 34) and
        // paints it from left() + 104, top() + 39 to left() + 139, top() + 72.
        pxDrawPartialTransparentDIB(BUTTON_STRIP, k * BUTTON_W, g_sheet.active[k] > 0 ? 0 : BUTTON_H, BUTTON_W,
                                    BUTTON_H, x, y, x + BUTTON_W - 1, y + BUTTON_H - 1, 201, PX_COLOR(0x80000000),
                                    192, 192, 192);
    }
}

// The head of the sheet: its picture under the buttons, the buttons in
// their states.
void draw_head() {
    pxDrawTransparentDIB("datacond.bmp", left() + 16, top() + 42, left() + 323, top() + 68, 201,
                         PX_COLOR(0x80000000), 192, 192, 192);
    draw_button_pictures();
}

// Takes an ACT_ code from 1 to 7, not an index. An unchanged activity returns early, which spares
// the sheet system a needless call. The picture is not painted here; draw_head does that at the
// end of the event loop's pass.
void set_button(int action, int activity) {
    const int k = action - 1;
    if (g_sheet.active[k] == activity) return;
    g_sheet.active[k] = activity;
    Change_Activity_PS(g_sheet.button[k], activity);
}

std::string row_name(int j) {
    return Desk_Trimmed(Data_Condition.class_entry->categories[j].long_name);
}

// Row j's text and marks; with bytes the size in bytes (after a deletion).
void draw_row(int j, bool bytes = false) {
    // Paints over whatever is there, so a row that is already on the screen needs clear_row first,
    // or old and new text would overlap. Kilobytes are cut off, not rounded: 1535 bytes show as 1
    // KB and 1023 as 0 KB. The unsigned conversion lets the overflow value set by recount show as
    // 2097152 KB instead of a negative number.
    const DATA_CONDITION& dc = Data_Condition;
    char text[120];
    if (bytes)
        std::snprintf(text, sizeof text, "%s (%ld Bytes)", row_name(j).c_str(), long(unsigned(dc.size[j])));
    else
        std::snprintf(text, sizeof text, "%s (%u KB)", row_name(j).c_str(), unsigned(dc.size[j]) / 1024u);
    const int x = left() + 117, y = top() + 121 + 20 * j;
    draw_text(x, y, text);
    // The marks follow the measured end of the text with a gap of 6 pixels. The data mark moves 13
    // pixels further right only if the compressed mark stands before it.
    int mx = x + Text_Width_in_Font(text, ROW_FONT) + 6;
    const int my = y - 10;
    if (dc.compressed[j]) {
        pxDrawTransparentDIB(MARK_COMPRESSED, mx, my, mx + 9, my + 10, 201, PX_COLOR(0x80000000), 192, 192, 192);
        mx += 13;
    }
    if (dc.changed[j])
        pxDrawTransparentDIB(MARK_DATA, mx, my, mx + 9, my + 10, 201, PX_COLOR(0x80000000), 192, 192, 192);
}

// Clears 16 of the 20 pixels of a row's height, beginning 2 pixels left of the text. The check box
// at x offset 96 begins outside this strip and is not painted over at its left edge.
void clear_row(int j) {
    pxFgc(PS_Sheet_Color(1));
    pxRect(left() + 115, top() + 110 + 20 * j, left() + 351, top() + 125 + 20 * j);
}

// Counts category j of the component again from its files (or archive).
void recount(int j) {
    // dc.compressed[j] decides whether the archive or the loose files are walked, so it must
    // already hold the new state when this is called after an archive action.
    DATA_CONDITION& dc = Data_Condition;
    DESKTOP_OBJECT* o = g_sheet.object;
    int32_t bytes = 0, count = 0;
    Walk_Category_Files(dc.class_entry->class_no, j, dc.compressed[j], CATWALK_COUNT, o, o->id, &bytes, &count);
    // A negative total means that the 32-bit sum ran over. It is pinned to the one bit pattern
    // 0x80000000, which draw_row reads as unsigned 2 GB.
    dc.size[j] = bytes < 0 ? int(0x80000000u) : bytes;
    dc.file_count[j] = count;
}

bool input_chosen() {
    return g_sheet.input_category >= 0 && Data_Condition.chosen[g_sheet.input_category];
}

// The activity of the five action buttons from the choice.
void choice_changed() {
    // Works out the buttons afresh from all rows, since the event does not name the changed box.
    // Compressing needs a choice of plain categories only, expanding one of compressed categories
    // only. With one of each chosen, both are off while backup, delete and package stay on.
    const DATA_CONDITION& dc = Data_Condition;
    int packed = 0, plain = 0;
    for (int j = 0; j < g_sheet.categories; ++j)
        if (dc.chosen[j]) ++(dc.compressed[j] ? packed : plain);
    if (packed + plain == 0) {
        for (int a = ACT_COMPRESS; a <= ACT_PACKAGE; ++a) set_button(a, -1);
        return;
    }
    set_button(ACT_BACKUP, 1);
    set_button(ACT_DELETE, 1);
    set_button(ACT_PACKAGE, 1);
    if (packed == 0) {
        // The "DEF" category blocks compressing as soon as it is among the chosen, even together
        // with others.
        set_button(ACT_COMPRESS, input_chosen() ? -1 : 1);
        set_button(ACT_EXPAND, -1);
    } else if (plain == 0) {
        set_button(ACT_COMPRESS, -1);
        set_button(ACT_EXPAND, 1);
    } else {
        set_button(ACT_COMPRESS, -1);
        set_button(ACT_EXPAND, -1);
    }
}

// After compressing or expanding: history, mask bit, new count and row of
// each chosen category.
void after_archive_action(const char* what, bool compressing) {
    // Runs after the archive operation has left its results in the table. Only the history line
    // depends on the choice; mask bits, counts and rows are brought up to date for every category
    // of the class.
    DATA_CONDITION& dc = Data_Condition;
    DESKTOP_OBJECT* o = g_sheet.object;
    for (int j = 0; j < g_sheet.categories; ++j) {
        if (dc.chosen[j]) {
            const std::string line = std::string(dc.class_entry->categories[j].long_name) + what;
            Write_History_Entry(dc.name, line.c_str(), 0);
        }
        // The bit follows the result in the table, not the request: a category that did not become
        // compressed keeps its old bit. Category 3, for example, sets 0x0008. The masks are 16
        // bits wide, one bit for each category number.
        if (compressing && dc.compressed[j]) o->compressed_mask |= uint16_t(1u << j);
        if (!compressing && !dc.compressed[j]) o->compressed_mask &= uint16_t(~(1u << j));
        recount(j);
        clear_row(j);
        draw_row(j);
    }
}

void delete_chosen() {
    DATA_CONDITION& dc = Data_Condition;
    DESKTOP_OBJECT* o = g_sheet.object;
    // If the deletion reports 0, table, masks, history and rows all stay as they were.
    if (!Delete_Chosen_Categories(&dc)) return;
    Forget_Folder_Listings();
    for (int j = 0; j < g_sheet.categories; ++j) {
        if (!dc.chosen[j]) continue;
        const std::string line =
            std::string(dc.class_entry->categories[j].long_name) + Desk_Cp850(" gelöscht");
        Write_History_Entry(dc.name, line.c_str(), 0);
        // Clearing chosen[j] also clears the check box, which is bound to this very field. It
        // happens after the test and the history line above, which still need the old state.
        dc.compressed[j] = dc.file_count[j] = dc.size[j] = dc.chosen[j] = 0;
        dc.changed[j] = 0;
        o->changed_mask &= uint16_t(~(1u << j));
        o->compressed_mask &= uint16_t(~(1u << j));
        // An emptied category has nothing left to choose, so its box is switched off, just as
        // boxes of size 0 are when the sheet opens.
        Change_Activity_PS(g_sheet.choice[j], -1);
        clear_row(j);
        draw_row(j, true);
    }
    // No chosen category remains after the loop, so the five action buttons go off directly, with
    // the same result choice_changed would give.
    for (int a = ACT_COMPRESS; a <= ACT_PACKAGE; ++a) set_button(a, -1);
}

void backup_chosen() {
    DATA_CONDITION& dc = Data_Condition;
    if (Data_Condition_Hooks.backup)
        Data_Condition_Hooks.backup();
    else
        Backup_Active_Component(&dc);
    for (int j = 0; j < g_sheet.categories; ++j) {
        // The backup leaves its outcome in dc.changed. Bits are only taken away here: a category
        // still marked as changed keeps its bit in the object, and its row keeps the data mark.
        if (!dc.changed[j]) g_sheet.object->changed_mask &= uint16_t(~(1u << j));
        clear_row(j);
        draw_row(j);
    }
}

void no_class_message() {
    Desk_Message({"UNBEKANNTE PROBLEMKLASSE", "Es existieren keine", "Datenzustandsinformationen"});
}

} // namespace

// Returns a copy of the button states, with -1 for all seven while the sheet is closed, so states
// left over from the last run do not show.
DATA_CONDITION_BUTTONS Data_Condition_Button_State() {
    DATA_CONDITION_BUTTONS b;
    for (int k = 0; k < 7; ++k) b.active[k] = g_sheet.open ? g_sheet.active[k] : -1;
    return b;
}

// Runs the sheet from start to end for the active desk object. The table is filled first, the
// controls are built on its fields, then each pass of the loop handles one event and repaints the
// head. Without an active object nothing happens; without a class only a message appears.
void Edit_Data_Condition() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    PROGRAM_CLASS* cls = o->class_entry ? o->class_entry : Find_Program_Class(o->sub);
    if (!cls) {
        no_class_message();
        return;
    }
    DATA_CONDITION& dc = Data_Condition;
    Fill_Data_Condition(&dc, o);
    // Set after the fill, so that a class found through o->sub stands in the table even if the
    // object has no class_entry of its own. The row names and history lines read it from there.
    dc.class_entry = cls;
    g_sheet = ConditionSheet{};
    g_sheet.object = o;
    g_sheet.categories = Data_Category_Count(&dc);
    for (int j = 0; j < g_sheet.categories; ++j)
        if (std::strncmp(cls->categories[j].short_name, "DEF", 3) == 0) {
            g_sheet.input_category = j;
            break;
        }
    const int n = g_sheet.categories;
    // Up to three categories fit the minimum height of 200; from four on the sheet grows by 20
    // pixels a row: 4 give 204, 6 give 244.
    const int h = std::max(200, 20 * n + 124);
    int x1, y1, x2, y2;
    g_condition_place.corners(SHEET_W, h, &x1, &y1, &x2, &y2);
    g_sheet.x1 = x1, g_sheet.y1 = y1, g_sheet.x2 = x2, g_sheet.y2 = y2;
    const int update = pxBuff(-1);
    // No button row at the bottom: no separator above one.
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Datenzustand", 7 + n + 4, 1);
    Draw_Funny_Line_to_PS(1, x1 + 4, y1 + 77, x2 - 4, y1 + 77);
    static const char* const COMMENTS[7] = {"komprimieren", "extrahieren", "sichern", "l\x94schen",
                                            "Paketdienst:\nf\x81r E-Mail vorbereiten", "Hilfe",
                                            "Ende Datenzustand"};
    for (int k = 0; k < 7; ++k) {
        // Only help and end start active. The five actions wait for choice_changed to find
        // something chosen.
        const int active = k >= 5 ? 1 : -1;
        const int bx = x1 + BUTTON_X[k], by = y1 + BUTTON_Y;
        g_sheet.button[k] =
            Add_HTMLStyle_Button_to_PS(bx, by, bx + BUTTON_W - 1, by + BUTTON_H - 1, active, k + 1, nullptr, nullptr);
        Set_Comment_to_Button_PS(g_sheet.button[k], COMMENTS[k]);
        g_sheet.active[k] = active;
    }
    for (int j = 0; j < n; ++j) {
        // A category without bytes has nothing to act on; its data mark
        // goes with its data.
        if (dc.size[j] == 0 && dc.changed[j]) {
            dc.changed[j] = 0;
            o->changed_mask &= uint16_t(~(1u << j));
        }
        // The box writes straight into dc.chosen[j], so the archive, backup and package operations
        // see the choice without any copying. A category of size 0 gets an inactive box.
        g_sheet.choice[j] = Add_Logical_Button_to_PS(x1 + 96, y1 + 110 + 20 * j, dc.size[j] > 0 ? 1 : -1, ACT_CHOICE,
                                                     &dc.chosen[j], nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                                     &CHBOX_BUTTON_LAYOUT);
    }
    Set_Windows_Break_Button(ACT_END);
    // From here on the sheet system keeps dx and dy up to date; left() and top() rely on it.
    Prop_Sheet_Displacement(&g_sheet.dx, &g_sheet.dy);
    Activate_Prop_Sheet();
    g_sheet.open = true;
    auto draw_all = [&] {
        draw_head();
        char line[80];
        std::snprintf(line, sizeof line, "Bauteil: %s", Desk_Shown_Name(o->display_name).c_str());
        draw_text(left() + 14, top() + 98, line);
        // The same line once more, one pixel to the right, makes the name look bold.
        draw_text(left() + 15, top() + 98, line);
        Draw_Object_Centred(o, left() + 14, top() + 110, left() + 83, top() + 175, 1);
        for (int j = 0; j < n; ++j) draw_row(j);
    };
    draw_all();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Desk_Sheet(ACT_END);
        if (code == ACT_END || code < 0) break;
        switch (code) {
        case ACT_CHOICE: choice_changed(); break;
        case ACT_COMPRESS:
            setMouseCursor(6);
            Compress_Chosen_Categories(&dc);
            // The files have just changed on disk, so remembered folder listings are dropped
            // before anything counts or shows them again.
            Forget_Folder_Listings();
            after_archive_action(" komprimiert", true);
            set_button(ACT_COMPRESS, -1);
            set_button(ACT_EXPAND, 1);
            setMouseCursor(0);
            break;
        case ACT_EXPAND:
            setMouseCursor(6);
            Expand_Chosen_Categories(&dc);
            Forget_Folder_Listings();
            after_archive_action(" dekomprimiert", false);
            set_button(ACT_EXPAND, -1);
            // Expanded categories could be compressed again, except when the "DEF" category is
            // among the chosen, the same rule as in choice_changed.
            set_button(ACT_COMPRESS, input_chosen() ? -1 : 1);
            setMouseCursor(0);
            break;
        case ACT_BACKUP: backup_chosen(); break;
        case ACT_DELETE: delete_chosen(); break;
        case ACT_PACKAGE: Data_Condition_Package_Sheet(); break;
        case ACT_HELP: Hilfsblick("_DATACONDITION"); break;
        default: break;
        }
        // Needed after each event: set_button only records the new activity, and this brings the
        // pictures into line with it.
        draw_head();
        pxFlsh();
    }
    g_sheet.open = false;
    // Must read the displacement before g_sheet is reset by the next opening; that is how the
    // sheet comes back where the user left it.
    g_condition_place.moved(g_sheet.dx, g_sheet.dy);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The size shown on the symbol is counted anew.
    o->size = 0;
    // During the sheet the masks were changed in the object in memory. These two calls write the
    // object and the index whatever the user did, even if no action was chosen.
    Write_Object_Description(o);
    Write_Desktop_Index(1);
    Deactivate_Cookie();
}

// ---- The package sheet --------------------------------------------------------------

std::string Proposed_Package_File() {
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    // Without an active object there is no name to build on, so a bare file name without a folder
    // is proposed.
    if (!o) return "Versand.ppd";
    // The user's desktop folder (the XDG one, in the user's real home, not
    // the desk that HOME names here), made when it is missing, so that the
    // proposal can be written as it stands. The path is shown as the
    // user's system writes it.
    std::string folder = plat_desktop_folder();
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty()) {
        std::error_code ec;
        // A failure is not reported at this point; the check with writable() when the user
        // confirms shows whether the file can be created there.
        std::filesystem::create_directories(plat_native(folder), ec);
    }
    return folder + "/" + Desk_Trimmed(Make_Package_Name(Desk_Trimmed(o->display_name).c_str(), 1));
}

namespace {

enum { PACK_W = 332, PACK_H = 275 };
// PACK_BOX serves both check boxes. The loop has no branch for it, because the boxes write their
// values directly into compress and uuencode.
enum { PACK_OK = 1, PACK_CANCEL = 2, PACK_CHOOSE = 3, PACK_MAIL = 4, PACK_BOX = 5, PACK_NAME = 6 };

// The file can be written: an existing one is opened without being
// truncated (its contents stay until the package replaces them), a new one
// is made empty.
bool writable(const std::string& name) {
    if (name.empty()) return false;
    const std::string native = plat_native(name);
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Copies source over target through a new file beside it, so that the old
// target goes only for a complete copy. 1 copied.
int copy_over(const std::string& source, const std::string& target) {
    // The new file lies in the target's own folder, so the final rename stays within one file
    // system and replaces the target in one step. This also replaces the file that writable() may
    // have created empty.
    const std::string to = plat_native(target);
    std::string part;
    for (int n = 0; n < 1000; ++n) {
        // Process number and counter keep the name apart from other files, as in "x.ppd.~4711_0".
        // If that name is taken (-EEXIST), the next number is tried; any other error gives up with
        // the target untouched.
        part = to + ".~" + std::to_string(::getpid()) + "_" + std::to_string(n);
        const int rc = plat_fs_copy_file(plat_native(source).c_str(), part.c_str());
        if (rc == 0) break;
        if (rc != -EEXIST) return 0;
    }
    if (std::rename(part.c_str(), to.c_str()) != 0) {
        ::unlink(part.c_str());
        return 0;
    }
    ::chmod(to.c_str(), 0644);
    return 1;
}

// The caller supplies the buffer of 261 bytes; a result other than 0 means that path holds a
// chosen file.
int choose_file(char* path) {
    if (Data_Condition_Hooks.choose_file) return Data_Condition_Hooks.choose_file(path);
    return Choose_Package_Path(path, 1, nullptr);
}

int mail_file(const char* path) {
    if (Data_Condition_Hooks.mail) return Data_Condition_Hooks.mail(path);
    return Mail_Package_File(path);
}

} // namespace

// Asks for file name and options, then writes the package. It opens on top of the data-condition
// sheet and uses the same table: Write_Package receives only the two switches, the categories come
// from the flags chosen there.
void Data_Condition_Package_Sheet() {
    // 260 characters padded with blanks, plus the terminator. The text control edits this buffer
    // in place, which is why the name is trimmed before it is used as a path.
    static char field[261];
    Desk_Set_Padded(field, 260, Proposed_Package_File());
    int compress = 1, uuencode = 1;
    int x1, y1, x2, y2;
    g_package_place.corners(PACK_W, PACK_H, &x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Paketdienst", 14, 1);
    // Takes the displacement as parameters because the first call comes before dx and dy exist.
    // Here pure red is the transparent colour, not the light grey of the other sheet.
    auto pictures = [&](int dx, int dy) {
        pxDrawTransparentDIB("Postpack.bmp", x1 + 10 + dx, y1 + 43 + dy, x1 + 327 + dx, y1 + 268 + dy, 201,
                             PX_COLOR(0x80000000), 255, 0, 0);
        pxDrawTransparentDIB("expl_but.bmp", x1 + 301 + dx, y1 + 215 + dy, x1 + 321 + dx, y1 + 235 + dy, 201,
                             PX_COLOR(0x80000000), 255, 0, 0);
    };
    pictures(0, 0);
    static const char* const TEXTS[6] = {"Der Paketdienst packt alle",      "ausgew\x84hlten Datenkategorien",
                                         "und Objektdaten sowie weitere",   "n\x81tzliche Informationen in eine",
                                         "Datei, die dann sehr einfach per", "E-Mail versand werden kann."};
    for (int i = 0; i < 6; ++i) Draw_Funny_Text_to_PS(x1 + 136, y1 + 57 + 17 * i, TEXTS[i], ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 10, y1 + 226, "Dateiname", ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 10, y1 + 257, "E-Mail jetzt versenden", ROW_FONT, 2);
    const int name_field = Add_Text_to_PS(x1 + 78, y1 + 213, 25, 1, PACK_NAME, field);
    Set_Text_Button_to_ScrollMode(name_field, 260);
    const int box1 = Add_Logical_Button_to_PS(x1 + 136, y1 + 164, 1, PACK_BOX, &compress, nullptr, nullptr,
                                              &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box1, x1 + 154, y1 + 175, "Paket komprimieren", ROW_FONT, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    const int box2 = Add_Logical_Button_to_PS(x1 + 136, y1 + 182, 1, PACK_BOX, &uuencode, nullptr, nullptr,
                                              &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box2, x1 + 154, y1 + 193, "UU-Kodierung aktivieren", ROW_FONT, 0, BLACK_CI,
                                       PS_Sheet_Color(6));
    const int browse = Add_HTMLStyle_Button_to_PS(x1 + 298, y1 + 213, x1 + 324, y1 + 237, 1, PACK_CHOOSE, nullptr,
                                                  nullptr);
    Set_Comment_to_Button_PS(browse, "Datei mit dem Dateimanager\nvon Windows suchen");
    const int mail = Add_HTMLStyle_Button_to_PS(x1 + 147, y1 + 242, x1 + 173, y1 + 266, 1, PACK_MAIL, nullptr,
                                                nullptr);
    Set_Comment_to_Button_PS(mail, "E-Mail jetzt abschicken");
    Add_Single_Button_to_PS(x1 + 225, y1 + 243, 1, PACK_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 262, y1 + 244, 1, 0, nullptr, "_SAVE_DATA_PAKET");
    Add_Single_Button_to_PS(x1 + 297, y1 + 243, 1, PACK_OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(PACK_CANCEL);
    int dx = 0, dy = 0;
    // dx and dy are locals whose addresses the sheet holds, so the sheet has to be undefined
    // before this function returns.
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    // The mail button's picture: the parcel's letter (a small envelope).
    auto envelope = [&] {
        // The envelope is 20 x 14 pixels, set 3 pixels right of and 5 below the mail button's
        // corner. Its two flap lines meet near the middle at ey + 7.
        const int ex = x1 + 150 + dx, ey = y1 + 247 + dy;
        pxFgc(Nearest_RGB_Color(255, 255, 240));
        pxRect(ex, ey, ex + 19, ey + 13);
        pxFgc(BLACK_CI);
        pxLine(ex, ey, ex + 19, ey);
        pxLine(ex, ey + 13, ex + 19, ey + 13);
        pxLine(ex, ey, ex, ey + 13);
        pxLine(ex + 19, ey, ex + 19, ey + 13);
        pxLine(ex, ey, ex + 10, ey + 7);
        pxLine(ex + 19, ey, ex + 9, ey + 7);
    };
    pictures(dx, dy);
    envelope();
    // Puts the mouse pointer on the cancel button, 8 pixels inside its corner at (225, 243).
    msStCu(x1 + 233, y1 + 251);
    pxBuff(update);
    pxFlsh();
    int code;
    std::string file;
    for (;;) {
        code = Edit_Desk_Sheet(PACK_CANCEL);
        if (code == PACK_CANCEL || code < 0) break;
        if (code == PACK_CHOOSE) {
            char chosen[261];
            if (choose_file(chosen)) {
                Desk_Set_Padded(field, 260, chosen);
                Change_Activity_PS(name_field, 1);
            }
        } else if (code == PACK_OK || code == PACK_MAIL) {
            file = Desk_Trimmed(field);
            // The name is tested while the sheet is still open, so after the message the user can
            // correct it without losing the other settings.
            if (writable(file)) break;
            Desk_Message({"Die Datei", file, Desk_Cp850("kann nicht geöffnet werden!"),
                          "Bitte kontrollieren Sie den Dateinamen."});
        }
        pictures(dx, dy);
        envelope();
        pxFlsh();
    }
    g_package_place.moved(dx, dy);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != PACK_OK && code != PACK_MAIL) return;

    setMouseCursor(6);
    // Written only after the sheet is closed. The package first goes to a temporary file and is
    // then copied to the chosen name; if nothing was written, the existing target is left alone.
    const int written = Write_Package(compress, uuencode);
    setMouseCursor(0);
    if (!written) return;
    const std::string package = Desk_Temp_Path("POSTPACK.PCK");
    // Mailing and the confirmation both get the saved file, not the temporary one, which is
    // removed afterwards whether or not the copy succeeded.
    if (copy_over(package, file)) {
        if (code == PACK_MAIL)
            mail_file(file.c_str());
        else
            Show_Package_Confirmation(file.c_str());
    } else {
        Desk_Message({"Die Paketdatei kann nicht gespeichert werden:", file});
    }
    ::unlink(plat_native(package).c_str());
}

void Show_Package_Confirmation(const char* path) {
    static std::string name;
    // A null path is taken as an empty name, so the sheet still opens.
    name = path ? path : "";
    enum { H = 205, CONFIRM = 1 };
    int w = 500;
    const int text_width = Text_Width_in_Font(name.c_str(), ROW_FONT);
    // The name starts 96 pixels from the left edge, so the extra 120 leave 24 at the right. The
    // width grows smoothly from the limit: 380 pixels of text give 500, 400 give 520.
    if (text_width > 380) w = text_width + 120;
    int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + w - 1, y2 = y1 + H - 1;
    // May change the corners, so everything below is placed from x1 and y1 only after this call.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "QVE-Paketdienst", 4, 1);
    Draw_Funny_Text_to_PS(x1 + 96, y1 + 79, "Die Bauteil-Paket-Datei", ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 96, y1 + 95, name.c_str(), ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 96, y1 + 111, "wurde erzeugt.", ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 15, y1 + 138, "Sie kann per E-Mail verschickt und in jedem QVE-System ab Version 2.97",
                          ROW_FONT, 2);
    Draw_Funny_Text_to_PS(x1 + 15, y1 + 154,
                          "\x81" "ber die Funktion \"Sicherungen laden\" mit Hilfe des o.a. Symbols geladen werden.",
                          ROW_FONT, 2);
    Draw_Funny_Area_to_PS(4, x1 + 16, y1 + 47, x1 + 84, y1 + 113, 0);
    pxDrawTransparentDIB("DataCondLoad.bmp", x1 + 16, y1 + 47, x1 + 79, y1 + 110, 201, PX_COLOR(0x80000000), 192,
                         192, 192);
    Add_Single_Button_to_PS(x1 + 190, y1 + 169, 1, CONFIRM, "best\x84tigen", nullptr);
    Set_ShortKeyOK_Returnvalue(CONFIRM);
    Set_Windows_Break_Button(CONFIRM);
    Activate_Prop_Sheet();
    msStCu(x1 + 93, y1 + 207);
    pxBuff(update);
    pxFlsh();
    // Any end of the one edit step closes it (Enter confirms).
    Edit_Prop_Sheet();
    Undefine_Prop_Sheet();
    pxFlsh();
}

// Forgets both remembered positions, so that the next opening of each sheet starts like the first
// one.
void Reset_Data_Condition_Sheets() {
    g_condition_place = Desk_Sheet_Place{};
    g_package_place = Desk_Sheet_Place{};
}

// Edit_Data_Condition fetches the active object itself, so the operation table needs nothing but
// the function. Until this has run, the table entry does not lead to the sheet.
void Install_Data_Condition_Operations() { Desk_Operations[OP_EDIT_DATA_CONDITION].run = Edit_Data_Condition; }
