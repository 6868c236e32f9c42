// The RTF and Vorlix export sheets and the sheet of an RTF device's export
// settings. Both export sheets are one sheet for two targets: the file
// name (kept for the run and as a user string), whether the file goes to
// its standard application afterwards, and the print run into the file.
#include "druckhof/exportsheets.h"

#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/exportfilesheet.h"
#include "druckhof/printrun.h"

#include "kvloutput/driver.h"
#include "kvloutput/rtf.h"
#include "kvloutput/vxq.h"

#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include "plat/path.h"
#include "plat/shellexec.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Shared helpers ---------------------------------------------------------------

void tell(std::initializer_list<const char*> lines) {
    // Only the pointers are copied, so a string passed by c_str() must live until the message call
    // returns; unattended() holds who and why in locals for this.
    std::vector<const char*> v(lines);
    Druckhof_Message(v.data(), int(v.size()));
}

// Null when there is no device, no extension or no settings record. The getters then fall back to
// defaults and the setter does nothing.
KVL_RTF_SETTINGS* device_settings(KVL_DEVICE* d) {
    return d && d->settings.extension ? d->settings.extension->settings : nullptr;
}

// ---- The two targets ------------------------------------------------------------------

int write_rtf(const char* name, int open_after);
int write_vxq(const char* name, int open_after);
int rtf_unattended(const char* stored);
int vxq_unattended(const char* stored);
// Run_Export_File_Sheet asks this when the sheet opens, so the check box starts from the current
// device's setting.
int rtf_open_after() { return Get_RTF_Open_After_Export(); }

// Joins the fixed description of a sheet with what is remembered between its calls; mode is the
// number handed to Print_Lists.
struct Target {
    int mode; // print-run mode
    KVL_EXPORT_FILE_SHEET sheet;
    KVL_EXPORT_FILE_STATE state;
};

// The initializers go by position, so their order must follow KVL_EXPORT_FILE_SHEET. The filter
// holds label and pattern as separate zero-terminated strings. In the title, \x84 ends before the
// h because h is no hex digit; a letter from a to f there would be read into the escape.
Target g_rtf = {2,
                {"Export der ausgew\x84hlten Drucklisten in eine RTF-Datei", "KVL\\KVL-RTFExport.bmp",
                 "Standard Textverarbeitung nach Export aufrufen", rtf_open_after, "Name der RTF-Datei",
                 "RTF-Dateien (*.rtf)\0*.rtf\0\0", "rtf", 8220, KVL_EXPORT_NAME_SIZE, "KVLRTFExportFile",
                 "C:\\Drucklisten.rtf", false, write_rtf, rtf_unattended},
                {}};
// With nullptr in place of a start function the check box opens ticked, and its answer serves this
// one export without being stored.
Target g_vxq = {3,
                {"Export der ausgew\x84hlten Drucklisten in eine Vorlix-Datei", "KVL\\KVL-VorlixExport.bmp",
                 "Standard Textverarbeitung nach Export aufrufen", nullptr, "Name der Vorlix-Datei",
                 "Vorlix-Dateien (*.vxq)\0*.vxq\0\0", "vxq", 8220, KVL_EXPORT_NAME_SIZE, "KVLVorlixExportFile",
                 "C:\\Drucklisten.vxq", false, write_vxq, vxq_unattended},
                {}};

// The check box becomes the RTF device's open-after-export setting.
int write_rtf(const char* name, int open_after) {
    // Stored before the print run, so the choice stays even if the export then fails.
    Set_RTF_Open_After_Export(open_after);
    return Write_Export_File(2, name, open_after);
}
int write_vxq(const char* name, int open_after) { return Write_Export_File(3, name, open_after); }

// Nobody to answer the sheet: only a name the user chose before is written
// to, and no application is started.
int unattended(const Target& t, const char* stored) {
    // Null means the user string is absent or empty; the default name is not used here. A stored
    // name of blanks passes this test and ends in Write_Export_File, which returns 0 without a
    // message.
    if (!stored) {
        const std::string who = std::string(CP850("Ohne Benutzer wird die Exportdatei des Geräts \"")) +
                                Device_Name(KVL_CURRENT_DEVICE) + "\" nur unter dem gespeicherten Namen";
        const std::string why = std::string("(") + t.sheet.user_string + ") erzeugt; es ist keiner gespeichert.";
        tell({who.c_str(), why.c_str()});
        return 0;
    }
    return Write_Export_File(t.mode, stored, 0);
}
// The sheet's function pointer carries no target, so each target has its own small function that
// adds it.
int rtf_unattended(const char* stored) { return unattended(g_rtf, stored); }
int vxq_unattended(const char* stored) { return unattended(g_vxq, stored); }

// Mode 2 sets the RTF path, any other value the Vorlix path. Write_Export_File passes null after
// the run to withdraw the name.
void set_export_path(int mode, const char* path) {
    if (mode == 2) Set_RTF_Export_Path(path);
    else Set_VXQ_Export_Path(path);
}

// ---- The settings page ---------------------------------------------------------------

const char* const BUTTONS = "KVL\\KVL-Buts.bmp";
// The strip's row of the button "Werte auf Standard setzen": four cells of
// 34 x 31 from x 0.
const int RESET_ROW = 217, RESET_W = 34, RESET_H = 31;

constexpr int FONT_TEXT = 4096;
constexpr int FONT_TITLE = 0x11000;
constexpr int FONT_VALUE = 0;

struct Colours {
    bool made = false;
    PX_COLOR frame, background, black, grey;
};
Colours C;

// Both settings_sheet and Draw_RTF_Settings_Page call this, so either may come first; the values
// of the first call are kept for the run.
void make_colours() {
    if (C.made) return;
    C.frame = Nearest_RGB_Color(201, 206, 211);
    C.background = Nearest_RGB_Color(236, 238, 246);
    C.black = Nearest_RGB_Color(0, 0, 0);
    C.grey = Nearest_RGB_Color(192, 192, 192);
    C.made = true;
}

// The enable records the page's items point at.
RTF_SETTINGS_ENABLED g_enabled = {1, 1, 1, 1};

void title(int a, int y, const char* t) {
    Add_View_Area_Rectangle(a, 20, y, 470, y + 19, C.frame);
    Add_View_Area_Text(a, 30, y + 13, t, FONT_TITLE, C.black, 0);
}
// Items with the same target are alternatives of one setting, told apart by value. Target and
// enable are passed as addresses, so what they point at must outlive the item.
void choice(int a, int x, int y, const char* t, int value, int32_t* target, int* enable = nullptr) {
    Add_View_Area_Choice_Item(a, x, y, t, FONT_TEXT, C.black, value, target, enable);
}
void check(int a, int x, int y, const char* t, int32_t* target, int* enable = nullptr) {
    Add_View_Area_Check_Item(a, x, y, t, FONT_TEXT, C.black, target, enable);
}
// The colour of the label and the percent sign is chosen while drawing, so a change of the enable
// state shows there only after the page is drawn again.
void percent(int a, int y, const char* t, double* value) {
    Add_View_Area_Text(a, 100, y, t, FONT_TEXT, g_enabled.percentages ? C.black : C.grey, 0);
    Add_View_Area_Number_Field(a, 220, y, value, "%3.0f", FONT_VALUE, C.black, &g_enabled.percentages);
    Add_View_Area_Text(a, 262, y, "%", FONT_TEXT, g_enabled.percentages ? C.black : C.grey, 0);
}

// Runs the sheet on a copy of the settings; 1 and the copy stored in *s when
// confirmed.
int settings_sheet(KVL_RTF_SETTINGS* s) {
    // Needed this early because C.background is used before the page is drawn.
    make_colours();
    // The page's items point into this copy, so it must stay in place until the area is deleted.
    // Cancelling leaves *s untouched.
    KVL_RTF_SETTINGS work = *s;
    RTF_Settings_Enable_Rules(&work);
    // Lasts for the run and is separate from the export sheets' places, so Forget_Export_Sheets
    // does not reset it.
    static KVL_SHEET_PLACE place = {};
    // The height follows the screen. At 600 pixels the sheet is 550 high and leaves about 476 for
    // the page, which reaches down to 612 and so has to scroll; at 768 about 644 remain and it
    // fits.
    const int w = 526, h = NPIXEL_Y - 50;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&place, w, h, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Einstellungen des RTF-Exports", 12, 1);
    // The 5 is the code the loop below tests for keys, as the 4 given to the escape area is the
    // one for events on the page.
    Set_KeyboardBreakEvent_to_PS(5);
    const int ax1 = x1 + 8, ay1 = y1 + 30, ax2 = x2 - 8, ay2 = y2 - 44;
    const int escape = Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 4);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    // Covers the same rectangle as the escape area, whose code 4 tells the loop to let the view
    // area handle the event.
    const int area = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    // Escape must reach the sheet also while the pointer rests on the page.
    Set_View_Area_Key_Break(area, 1);
    int reset = 0;
    Set_View_Area_Background(area, C.background);
    Draw_RTF_Settings_Page(area, &work, &reset);
    Layout_Scrollable_View_Area(area);
    int dx = 0, dy = 0;
    Show_Export_Sheet(x1 + 19, x1 + w / 2 - 7, x2 - 33, y2 - 29, update, &dx, &dy);
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 2 || code == 3 || code < 0) break;
        if (code == 4 && Edit_Scrollable_View_Area(area)) {
            // Assigning into work keeps the addresses held by the items valid. The flag is cleared
            // at once, or the next change would reset the page again. The stored settings change
            // only on confirmation.
            if (reset) work = KVL_RTF_DEFAULTS, reset = 0;
            RTF_Settings_Enable_Rules(&work);
            // The page again with its new enable states, where it stood.
            double fx = 0, fy = 0;
            Get_View_Area_Scroll_Position(area, &fx, &fy);
            // Draw_RTF_Settings_Page only adds items, so the old ones must go first. The scroll
            // position is read before this.
            Clear_Scrollable_View_Area(area);
            Set_View_Area_Background(area, C.background);
            Draw_RTF_Settings_Page(area, &work, &reset);
            Set_View_Area_Scroll_Position(area, fx, fy);
            Layout_Scrollable_View_Area(area);
        }
        // Escape cancels as the cancel button does; other keys are not the sheet's.
        if (code == 5) {
            const int key = hitkey();
            if (key >= 0) getkey();
            if (key == 27) {
                // Gives Escape the cancel code, so the common ending below returns 0 and drops the
                // copy.
                code = 3;
                break;
            }
        }
        pxFlsh();
    }
    // The sheet's displacement is kept after a cancel too, so it opens next time where it was
    // left.
    place.cx += dx, place.cy += dy;
    Delete_Scrollable_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 2) return 0;
    // Stored as the page showed them: its rules applied once more.
    RTF_Settings_Enable_Rules(&work);
    *s = work;
    return 1;
}

} // namespace

// ---- Settings ----------------------------------------------------------------------------

void RTF_Settings_Enable_Rules(KVL_RTF_SETTINGS* s) {
    // Choices out of range fall back to a valid value, so that one item of each group matches.
    // Applying the rules repeatedly changes nothing more, which lets the sheet run them at
    // opening, after changes and on confirmation.
    if (s->text_export != 1 && s->text_export != 2) s->text_export = 1;
    if (s->table_export != 1 && s->table_export != 2) s->table_export = 1;
    if (s->table_form != 1 && s->table_form != 2) s->table_form = 1;
    // The sheet lists the enhanced metafile first.
    if (s->graphic_export < 1 || s->graphic_export > 3) s->graphic_export = 3;
    if (s->positioning != 1 && s->positioning != 2) s->positioning = 1;
    s->page_breaks = s->page_breaks ? 1 : 0;
    s->multi_column = s->multi_column ? 1 : 0;
    s->nested_areas = s->nested_areas ? 1 : 0;
    s->open_after_export = s->open_after_export ? 1 : 0;
    // Must follow the check of positioning. With positioning 2 and page_breaks 0, page_breaks
    // becomes 1, and RTF_Settings_Enabled then locks its box while freeing the multi-column one.
    if (s->positioning == 2) s->page_breaks = 1;
}

// Expects settings already put in order by the rules. For table_export 1 and table_form 2 the form
// can be chosen but the percentages are locked; for table_export 2 both are locked, and their
// values are kept.
RTF_SETTINGS_ENABLED RTF_Settings_Enabled(const KVL_RTF_SETTINGS* s) {
    RTF_SETTINGS_ENABLED e;
    e.page_breaks = s->positioning != 2;
    e.multi_column = s->page_breaks != 0;
    e.table_form = s->table_export == 1;
    e.percentages = s->table_export == 1 && s->table_form == 1;
    return e;
}

// The addresses of s's fields and of reset go into the items, so both must outlive the page.
// g_enabled is filled before any item is added because percent() reads it at once, and being
// shared it serves one page at a time.
void Draw_RTF_Settings_Page(int a, KVL_RTF_SETTINGS* s, int* reset) {
    make_colours();
    g_enabled = RTF_Settings_Enabled(s);
    Add_View_Area_Bitmap_Button(a, 30, 12, RESET_W, RESET_H, BUTTONS, RESET_ROW, C.grey, 0, nullptr, 1, reset,
                                nullptr);
    Add_View_Area_Text(a, 76, 32, "Werte auf Standard setzen", FONT_TEXT, C.black, 0);

    title(a, 56, "Textexport");
    choice(a, 50, 98, "als editierbarer Text", 1, &s->text_export);
    choice(a, 260, 98, "als Rastergrafik", 2, &s->text_export);

    title(a, 118, "Tabellenexport");
    choice(a, 50, 160, "als editierbarer Text", 1, &s->table_export);
    choice(a, 80, 184, "als RTF-Tabelle", 1, &s->table_form, &g_enabled.table_form);
    percent(a, 208, "Zeilenbreite", &s->row_width);
    percent(a, 232, CP850("Zeilenhöhe"), &s->row_height);
    choice(a, 80, 256, "als RTF-Text", 2, &s->table_form, &g_enabled.table_form);
    choice(a, 50, 280, "als Rastergrafik", 2, &s->table_export);
    check(a, 50, 306, "mehrspaltig", &s->multi_column, &g_enabled.multi_column);

    title(a, 326, "Grafikexport");
    choice(a, 50, 368, "als \"Enhanced Metafile\"", 3, &s->graphic_export);
    choice(a, 50, 392, "als \"Windows Metafile\"", 2, &s->graphic_export);
    choice(a, 50, 416, "als \"Device Independent Bitmap\"", 1, &s->graphic_export);

    title(a, 436, "Position der RTF-Paragrafen");
    choice(a, 50, 478, "relativ zum vorigen Paragrafen", 1, &s->positioning);
    choice(a, 50, 502, "absolut auf der Seite", 2, &s->positioning);

    title(a, 522, "Sonstiges");
    check(a, 50, 564, "Seitenvorschub erzeugen", &s->page_breaks, &g_enabled.page_breaks);
    check(a, 50, 588, "geschachtelte Bereiche zulassen", &s->nested_areas);
    Add_View_Area_Rectangle(a, 0, 604, 1, 612, C.background); // room below the last line
}

int Edit_RTF_Settings(KVL_DEVICE_EXTENSION* e) {
    if (!e || !e->settings) {
        tell({"Es sind keine Einstellungen des RTF-Exports vorhanden!"});
        return 0;
    }
    if (!settings_sheet(e->settings)) return 0;
    // Reached only after confirmation, when the new values are already in e->settings. Page breaks
    // can be off only with relative positioning; the owner then loses its header kind, with a
    // message only if it had one.
    KVL_DEVICE* owner = e->owner;
    if (!e->settings->page_breaks && owner && owner->settings.header_kind != KVL_HEADER_EMPTY) {
        tell({CP850("Ohne Seitenvorschub werden keine Kopf- und Fußzeilen ausgegeben.")});
        owner->settings.header_kind = KVL_HEADER_EMPTY;
    }
    return 1;
}

// Without RTF settings the answer is 1, so the check box starts ticked.
int Get_RTF_Open_After_Export() {
    const KVL_RTF_SETTINGS* s = device_settings(KVL_CURRENT_DEVICE);
    return s ? s->open_after_export : 1;
}

void Set_RTF_Open_After_Export(int value) {
    if (KVL_RTF_SETTINGS* s = device_settings(KVL_CURRENT_DEVICE)) s->open_after_export = value;
}

// Returns the device's own record, not a copy, so later edits show through the pointer; it never
// returns null.
const KVL_RTF_SETTINGS* Current_RTF_Settings() {
    const KVL_RTF_SETTINGS* s = device_settings(KVL_CURRENT_DEVICE);
    return s ? s : &KVL_RTF_DEFAULTS;
}

// ---- Export ----------------------------------------------------------------------------

int Write_Export_File(int mode, const char* path, int open_after) {
    // Any mode other than 2 selects the Vorlix target.
    Target& t = mode == 2 ? g_rtf : g_vxq;
    const std::string name = Export_Full_Path(Export_Trimmed(path));
    // A path of nothing but blanks ends here, before the kept name or the user string is touched.
    if (name.empty()) return 0;
    Keep_Export_File_Name(t.state, name.c_str());
    // Name and user string are stored before the run, so they remain even if it fails. The user
    // string is also what an unattended export later reads.
    QVESetUserString(t.sheet.user_string, name.c_str());
    set_export_path(mode, name.c_str());
    const int written = Print_Lists(mode);
    // Cleared before the result is tested, so that a failed run leaves no path behind either.
    set_export_path(mode, nullptr);
    // The writer has told why; a file that was not made is neither opened
    // nor announced.
    if (!written) return 0;
    if (!open_after) {
        tell({"Datei", name.c_str(), "erzeugt"});
        return 1;
    }
    // The shell gets the native form while the message shows the kept one. A failed opening still
    // returns 1, since the file exists.
    const std::string native = plat_native(name);
    if (plat_shell_open(native.c_str()) != PLAT_SHELL_OPENED)
        tell({"Die Datei", name.c_str(), CP850("wurde erzeugt, lässt sich aber mit keinem Programm öffnen.")});
    return 1;
}

int RTF_Export_Sheet() { return Run_Export_File_Sheet(g_rtf.sheet, g_rtf.state); }
int VXQ_Export_Sheet() { return Run_Export_File_Sheet(g_vxq.sheet, g_vxq.state); }

// The next sheet takes its name from the user string again, or from the default if none is stored;
// the user strings themselves stay.
void Forget_Export_Sheets() {
    for (Target* t : {&g_rtf, &g_vxq}) Forget_Export_File_State(t->state);
}
