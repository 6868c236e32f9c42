// The desktop's personal settings, kept in memory with a loaded flag:
// every reader loads them first. The animation bits travel in the desk's
// DESKCONF.BAT, the rest in the user's strings.
#include "desksettings.h"

#include "deskconf.h"
#include "deskconfigsheets.h"
#include "deskpointer.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvereg.h"
#include "qveviewarea.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

// Holds the settings in one global record, filled on first use from ANIMATION and the user
// strings. Settings_Sheet edits most of them in a working copy that Confirm_Desktop_Settings takes
// over on OK, while the start animation and the short keys are changed directly in the record.
// Confirming stores the console state, the mouse placement and the short keys; the animation bits,
// the added text, the search tool and the start animation are written by Write_Desktop_Settings,
// which the desk configuration calls through a hook. The values here are the defaults for whatever
// is not stored.
DESKTOP_SETTINGS Desktop_Settings = {0, -1, 1, 1, 1, {0, 0, 0, 0}, 1, 1};
// Static storage starts all entries as null, and each call below tests its entry first.
DESK_SETTINGS_HOOKS Desk_Settings_Hooks;

// One index serves this table and short_keys, in loading and in storing; reordering one without
// the other would swap the users' stored keys.
const char* const DESK_SHORT_KEY_NAMES[4] = {"UseSheetBreakShortKey", "UseSheetOkShortKey",
                                             "UseSheetHelpShortKey", "UseSheetJumpShortKey"};

namespace {

// A user string as a number ("%d"); missing or no number: the value stays.
void read_user_int(const char* name, int* value) {
    char buf[32] = "";
    if (!QVEGetUserString(name, buf, sizeof buf)) return;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(buf, &end, 10);
    // Digits at the start are enough: "12abc" gives 12, while "abc" or a number too large for long
    // leaves the caller's value.
    if (end == buf || errno == ERANGE) return;
    *value = int(v);
}

void write_user_int(const char* name, int value) {
    // Sixteen bytes hold any 32-bit int, at most 11 characters and the terminating 0.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    QVESetUserString(name, buf);
}

// ANIMATION in hexadecimal; missing or no number: every animation on.
int animation_from_env() {
    const char* v = QVEGetEnv("ANIMATION");
    if (!v || !*v) return -1;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(v, &end, 16);
    if (end == v || errno == ERANGE) return -1;
    // The way through unsigned brings back negative values: -1 is written as ffffffff and read
    // here as -1 again, also where long has 64 bits.
    return int(unsigned(n));
}

// Load_Desktop_Settings must not use the readers that call this, because it sets the flag only at
// its end.
void ensure_loaded() {
    if (!Desktop_Settings.loaded) Load_Desktop_Settings();
}

// Console state to the library's show mode.
int console_show_mode(int state) {
    switch (state) {
    case 2: return 9;
    case 3: return 6;
    default: return 1;
    }
}

// The view areas and the sheets of this run take changed short keys at
// once, not only at the next start.
void tell_short_keys() {
    const int* k = Desktop_Settings.short_keys;
    Set_Prop_Sheet_Short_Keys(k[0], k[1], k[2], k[3]);
    View_Area_Short_Keys.escape = Desktop_Settings.short_keys[0];
    View_Area_Short_Keys.enter = Desktop_Settings.short_keys[1];
    View_Area_Short_Keys.help = Desktop_Settings.short_keys[2];
    View_Area_Short_Keys.jump = Desktop_Settings.short_keys[3];
}

} // namespace

void Load_Desktop_Settings() {
    DESKTOP_SETTINGS& s = Desktop_Settings;
    // Animation, mouse placement and short keys are reset before reading, so a missing string
    // gives the default. The other four keep their present value when their string is missing,
    // which matters on a reload.
    s.animation = animation_from_env();
    s.auto_mouse = 1;
    for (int& k : s.short_keys) k = 0;
    read_user_int("QVEStartAnimationFlag", &s.start_animation);
    read_user_int("SetAddedTextFlag", &s.added_text);
    read_user_int("AutoMouseMoveMode", &s.auto_mouse);
    for (int k = 0; k < 4; ++k) read_user_int(DESK_SHORT_KEY_NAMES[k], &s.short_keys[k]);
    read_user_int("ConsoleOpenFlag", &s.console);
    read_user_int("SearchFileToolFlag", &s.search_tool);
    s.loaded = 1;
}

// Values changed in memory but not yet stored are lost here wherever a stored value exists.
void Reload_Desktop_Settings() {
    Desktop_Settings.loaded = 0;
    Load_Desktop_Settings();
}

// Returns the bits themselves, not 0 or 1: mask 4 on a stored 7 gives 4.
int Get_Animation_Flags(int mask) {
    ensure_loaded();
    return Desktop_Settings.animation & mask;
}

int Get_Added_Text_Flag() {
    ensure_loaded();
    return Desktop_Settings.added_text;
}

void Apply_Console_Setting() {
    ensure_loaded();
    // Read again even when the settings are loaded, so a string changed in the meantime wins over
    // the value in memory.
    read_user_int("ConsoleOpenFlag", &Desktop_Settings.console);
    // Without a console window the state is only kept.
    ShowQVEConsole(console_show_mode(Desktop_Settings.console));
    char buf[32] = "";
    // Written only when missing, so that a stored choice is not replaced.
    if (!QVEGetUserString("SearchFileToolFlag", buf, sizeof buf))
        write_user_int("SearchFileToolFlag", Desktop_Settings.search_tool);
}

void Write_Desktop_Settings(FILE* batch) {
    ensure_loaded();
    // The format has to stay hexadecimal to match animation_from_env; 5 becomes 00000005. Without
    // a batch file only the user strings are written.
    if (batch) std::fprintf(batch, "SET ANIMATION=%08x\n", unsigned(Desktop_Settings.animation));
    write_user_int("ConsoleOpenFlag", Desktop_Settings.console);
    write_user_int("SearchFileToolFlag", Desktop_Settings.search_tool);
    write_user_int("SetAddedTextFlag", Desktop_Settings.added_text);
    write_user_int("QVEStartAnimationFlag", Desktop_Settings.start_animation);
}

// Reduces each animation bit to 0 or 1 for the check items; the initial -1 ticks all three. The
// start animation and short keys are missing because the sheet edits them in the record.
DESKTOP_SETTINGS_EDIT Desktop_Settings_Edit_Copy() {
    ensure_loaded();
    const DESKTOP_SETTINGS& s = Desktop_Settings;
    DESKTOP_SETTINGS_EDIT e;
    e.folder_animation = (s.animation & DESK_ANIMATE_FOLDER) != 0;
    e.drawer_animation = (s.animation & DESK_ANIMATE_DRAWER) != 0;
    e.info_flags = (s.animation & DESK_ANIMATE_INFO) != 0;
    e.console = s.console;
    e.search_tool = s.search_tool;
    e.added_text = s.added_text;
    e.auto_mouse = s.auto_mouse;
    return e;
}

void Set_Desk_Short_Key(int which, int on) {
    // Other indexes are ignored, since they would write outside the four entries.
    if (which < 0 || which > 3) return;
    ensure_loaded();
    // Any value other than 0 counts as on. The user string is not written here;
    // Confirm_Desktop_Settings does that.
    Desktop_Settings.short_keys[which] = on ? 1 : 0;
    tell_short_keys();
}

void Confirm_Desktop_Settings(const DESKTOP_SETTINGS_EDIT& e) {
    ensure_loaded();
    DESKTOP_SETTINGS& s = Desktop_Settings;
    // Built afresh from the three ticks, so other bits are dropped: folder and info alone give 1 |
    // 4 = 5, and an initial -1 with all three ticked becomes 7.
    s.animation = (e.folder_animation ? DESK_ANIMATE_FOLDER : 0) | (e.drawer_animation ? DESK_ANIMATE_DRAWER : 0) |
                  (e.info_flags ? DESK_ANIMATE_INFO : 0);
    s.console = e.console;
    write_user_int("ConsoleOpenFlag", s.console);
    ShowQVEConsole(console_show_mode(s.console));
    // The search tool and the added text change only in memory here; Write_Desktop_Settings stores
    // them.
    s.search_tool = e.search_tool;
    s.added_text = e.added_text;
    s.auto_mouse = e.auto_mouse;
    write_user_int("AutoMouseMoveMode", s.auto_mouse);
    for (int k = 0; k < 4; ++k) write_user_int(DESK_SHORT_KEY_NAMES[k], s.short_keys[k]);
    tell_short_keys();
    Reset_msStCu_Mode();
    if (Desk_Settings_Hooks.save_storage_settings) Desk_Settings_Hooks.save_storage_settings();
}

void Install_Desktop_Settings() {
    // The lambda drops the sheet's result, which the hook's caller does not get.
    Desk_Config_Hooks.settings_sheet = [] { Settings_Sheet(); };
    Desk_Config_Reload_Animation = Reload_Desktop_Settings;
    Desk_Config_Write_Settings = Write_Desktop_Settings;
    // An entry installed earlier stays in force. The hook has no mask, so ~0 asks for all bits.
    if (!Desk_Pointer_Hooks.animation_flags)
        Desk_Pointer_Hooks.animation_flags = [] { return Get_Animation_Flags(~0); };
}

namespace {
// A negative x means that the sheet has no position yet and is placed from the screen size.
int g_sheet_x = -1, g_sheet_y = -1;
// The desktop's text font: the sheet's longest lines fit its view area.
constexpr int VIEW_FONT = 4096;
}

int Settings_Sheet() {
    ensure_loaded();
    // 134 and 223 are half the sheet's width and height: it stands centred vertically and 100
    // pixels left of the middle. On a screen of 1024 by 768 that gives 278 and 161.
    if (g_sheet_x < 0) g_sheet_x = NPIXEL_X / 2 - 100 - 134, g_sheet_y = NPIXEL_Y / 2 - 223;
    int x1 = g_sheet_x, y1 = g_sheet_y, x2 = x1 + 269, y2 = y1 + 446;
    // The corners go in by address, and everything below is laid out from the values as they come
    // back.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    DESKTOP_SETTINGS_EDIT e = Desktop_Settings_Edit_Copy();
    // Without the hook the mode is 0, which none of the choices 1 to 3 carries.
    int store = Desk_Settings_Hooks.get_transfer ? Desk_Settings_Hooks.get_transfer(0) : 0;
    int usb = Desk_Settings_Hooks.get_transfer ? Desk_Settings_Hooks.get_transfer(1) : 0;
    // Kept for comparison after the sheet closes, so that only a changed mode is passed on.
    const int before_store = store, before_usb = usb;
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), blue = Nearest_RGB_Color(50, 50, 220),
                   grey = Nearest_RGB_Color(90, 90, 90);
    // The earlier state is handed back to pxBuff once the sheet is complete, just before the
    // flush.
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Einstellungen", 4, 1);
    Add_Escape_Area_to_PS(x1 + 6, y1 + 37, x1 + 260, y1 + 413, 1, 1);
    const int view = Create_Scrollable_View_Area(x1 + 6, y1 + 37, x1 + 260, y1 + 413, 0, 1);
    auto cp = [](const char* utf8) {
        static std::vector<std::string> keep;
        keep.push_back(plat_utf8_to_cp850(utf8));
        return keep.back().c_str();
    };
    Add_View_Area_Text(view, 10, 25, "Darstellung, Animationen", VIEW_FONT, blue, 0);
    // Bound to the global record, not to the copy, so a change here remains after cancel.
    Add_View_Area_Check_Item(view, 30, 45, "QVE-Start-Animation", VIEW_FONT, black,
                             &Desktop_Settings.start_animation, nullptr);
    Add_View_Area_Check_Item(view, 30, 62, cp("Projektordner öffnen"), VIEW_FONT, black,
                             &e.folder_animation, nullptr);
    Add_View_Area_Check_Item(view, 30, 79, cp("Schublade öffnen"), VIEW_FONT, black,
                             &e.drawer_animation, nullptr);
    Add_View_Area_Check_Item(view, 30, 96, "Zusatzbezeichnung darstellen", VIEW_FONT, black,
                             &e.added_text, nullptr);
    Add_View_Area_Check_Item(view, 30, 113, cp("Info-Fähnchen an Bauteilsymbolen"), VIEW_FONT,
                             black, &e.info_flags, nullptr);
    Add_View_Area_Check_Item(view, 30, 130, "Mausposition optimieren", VIEW_FONT, black,
                             &e.auto_mouse, nullptr);
    Add_View_Area_Text(view, 10, 152, cp("Tastaturkürzel in Eigenschaftsblättern"), VIEW_FONT, blue,
                       0);
    static const char* const keys[4] = {"[esc]", "[enter]", "[F1]", "[tab]"};
    static const char* const meaning[4] = {"= abbrechen", "= bestätigen", "= Hilfe", "= Sprung ins nächste"};
    // The rows are 17 pixels apart, at 172, 189, 206 and 223; the text at 238 carries on the label
    // of the last one.
    for (int k = 0; k < 4; ++k) {
        Add_View_Area_Text(view, 30, 172 + 17 * k, keys[k], VIEW_FONT, grey, 0);
        Add_View_Area_Check_Item(view, 90, 172 + 17 * k, cp(meaning[k]), VIEW_FONT, black,
                                 &Desktop_Settings.short_keys[k], nullptr);
    }
    Add_View_Area_Text(view, 108, 238, "Eingabefeld", VIEW_FONT, black, 0);
    Add_View_Area_Text(view, 10, 260, "Zustand der Konsole", VIEW_FONT, blue, 0);
    // The three choices share e.console, and their values are the states that the user string
    // stores.
    Add_View_Area_Choice_Item(view, 30, 280, "unsichtbar", VIEW_FONT, black, 1, &e.console,
                              nullptr);
    Add_View_Area_Choice_Item(view, 30, 297, "minimiert", VIEW_FONT, black, 2, &e.console, nullptr);
    Add_View_Area_Choice_Item(view, 30, 314, cp("geöffnet"), VIEW_FONT, black, 3, &e.console,
                              nullptr);
    Add_View_Area_Text(view, 10, 336, "Dateien suchen mit", VIEW_FONT, blue, 0);
    Add_View_Area_Choice_Item(view, 30, 356, "Windows Explorer", VIEW_FONT, black, 1,
                              &e.search_tool, nullptr);
    Add_View_Area_Choice_Item(view, 30, 373, "QVE Explorer", VIEW_FONT, black, 2, &e.search_tool,
                              nullptr);
    Add_View_Area_Text(view, 10, 395, "Datentransfer zwischen Desktop und", VIEW_FONT, blue, 0);
    Add_View_Area_Text(view, 10, 412, "Ablage", VIEW_FONT, blue, 0);
    Add_View_Area_Text(view, 130, 412, "USB-Stick", VIEW_FONT, blue, 0);
    static const char* const modes[3] = {"verschieben", "kopieren", "nachfragen"};
    // Two columns with the same three modes, one for each variable; the value is m + 1 because the
    // modes count from 1.
    for (int m = 0; m < 3; ++m) {
        Add_View_Area_Choice_Item(view, 30, 432 + 17 * m, modes[m], VIEW_FONT, black, m + 1, &store,
                                  nullptr);
        Add_View_Area_Choice_Item(view, 150, 432 + 17 * m, modes[m], VIEW_FONT, black, m + 1, &usb,
                                  nullptr);
    }
    Layout_Scrollable_View_Area(view);
    // The codes 3 and 2 given to the buttons are those the loop below ends on.
    Add_Single_Button_to_PS(x1 + 75, y1 + 419, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 170, y1 + 419, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        // A negative code ends the loop too and is returned as 3, like a cancel.
        if (code == 2 || code == 3 || code < 0) break;
        if (code == 1) {
            Edit_Scrollable_View_Area(view);
            // The short keys hold for this run at once.
            tell_short_keys();
        }
    }
    g_sheet_x = x1 + dx, g_sheet_y = y1 + dy;
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The transfer modes are edited in place, like the short keys; only
    // OK stores them.
    if (Desk_Settings_Hooks.set_transfer) {
        // Done before the code is tested, so a changed mode is passed on after cancel as well; the
        // saving hook is called only by Confirm_Desktop_Settings.
        if (store != before_store) Desk_Settings_Hooks.set_transfer(0, store);
        if (usb != before_usb) Desk_Settings_Hooks.set_transfer(1, usb);
    }
    // Leaving here drops the working copy, so nothing held in it reaches the record.
    if (code != 2) return 3;
    Confirm_Desktop_Settings(e);
    return 2;
}
