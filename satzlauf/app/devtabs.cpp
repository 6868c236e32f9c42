// The property tabs of the current device. Every item is bound to a field of
// the current device record, so an edit changes the device at once; the
// main sheet draws the tab again after each edit, and that drawing also
// carries out what a button of the tab asked for (the pending action), so
// that dialogs and outside programs run outside the area's event handling.
#include "druckhof/devtabs.h"

#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/job.h"
#include "druckhof/languages.h"
#include "druckhof/sheetplace.h"
#include "druckhof/testpage.h"

#include "kvl/layout.h"
#include "kvloutput/fontchoice.h"
#include "kvloutput/geometry.h"

#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include "plat/clock.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Paths are written with backslashes as on Windows; the drawing functions receive them in this
// form.
const char* const BUTTONS = "KVL\\KVL-Buts.bmp";
const char* const LAYOUT_PROPS = "KVL\\HF_Udef_Props.bmp";

// Raster fonts of the tabs.
constexpr int FONT_TEXT = 4096;
constexpr int FONT_TITLE = 0x11000;
constexpr int FONT_SMALL = 4098;
constexpr int FONT_LAYOUT = 135171;
constexpr int FONT_VALUE = 0;

// Pending actions of the tab buttons.
enum {
    // The values are what a button leaves in g_pending, where 0 stands for no action, so no action
    // may be given the value 0.
    ACTION_SYMBOL = 1,
    ACTION_PRINTER = 2,
    ACTION_TEST_PAGE = 3,
    ACTION_PRINT_MODE = 4,
    ACTION_LOGO_EDITOR = 21,
    ACTION_TEXT_FONT = '#',
    ACTION_TABLE_FONT = '$',
    ACTION_SETTINGS = '\'',
};

// The colours are unset until make_colours has run, so both drawing entry points, Draw_Device_Tab
// and Choose_Device_Symbol, call it first.
struct Colours {
    bool made = false;
    PX_COLOR frame, background, red, blue, white, black, grey, layout_key, choice_back;
};
Colours C;

void make_colours() {
    if (C.made) return;
    C.frame = Nearest_RGB_Color(201, 206, 211);
    C.background = Nearest_RGB_Color(236, 238, 246);
    C.red = Nearest_RGB_Color(255, 0, 0);
    C.blue = Nearest_RGB_Color(0, 128, 255);
    C.white = Nearest_RGB_Color(255, 255, 255);
    C.black = Nearest_RGB_Color(0, 0, 0);
    C.grey = Nearest_RGB_Color(192, 192, 192); // the strip's transparent grey
    C.layout_key = Nearest_RGB_Color(255, 251, 240);
    C.choice_back = Nearest_RGB_Color(215, 219, 236);
    C.made = true;
}

// What the tab's buttons and cells leave for the next drawing.
int g_pending = 0;
// Stored one higher than the logo's index, so that 0 can mean that no logo was clicked.
int g_logo_clicked = 0;   // entry + 1
int g_layout_editor = 0;  // the user asked for the layout editor
// The kind of a Vorlix or PDF device shown as a fifth choice.
int g_kind_shown = 0;

// Activity records of items whose activity depends on other fields.
int g_left_active = 1, g_flags_active = 1, g_date_text_active = 1, g_prefix_active = 1;
// Items keep the address of their activity record beyond the drawing that made them, which is why
// these are file variables and not locals of the tab functions.
int g_headers_active = 1;

// The user layout's position in its index, for the device drawn last (its
// record and id: a new device may take a deleted one's memory).
const KVL_DEVICE* g_layout_device = nullptr;
int g_layout_device_id = 0;
// The layout selector edits this position rather than the device's layout id; user_layout_part
// turns it into the id at the next drawing.
int g_layout_position = 0;

int g_logo_editor = -1; // -1 not yet decided

// The order is the device kind itself, because the selector writes the chosen index straight into
// the record. The entries are filled at each call, since their colour is known only after
// make_colours.
const SELECTOR_ENTRY* kinds() {
    static SELECTOR_ENTRY e[4];
    e[0] = {C.black, "Drucker"};
    e[1] = {C.black, "Viewer"};
    e[2] = {C.black, "Textdatei"};
    e[3] = {C.black, "RTF-Datei"};
    return e;
}

// The index is the paper format, in the same order as the table of sizes in device_tab; 4 means
// that height and width are entered freely.
const SELECTOR_ENTRY* papers() {
    static SELECTOR_ENTRY e[5];
    e[0] = {C.black, "A4 (hoch)"};
    e[1] = {C.black, "A4 (quer)"};
    e[2] = {C.black, "A3 (hoch)"};
    e[3] = {C.black, "A3 (quer)"};
    e[4] = {C.black, "frei"};
    return e;
}

// The font kinds 0..3; the three raster kinds red where the device can
// only take Windows fonts.
const SELECTOR_ENTRY* font_kinds(bool windows_only) {
    static SELECTOR_ENTRY e[4];
    const PX_COLOR c = windows_only ? C.red : C.black;
    e[0] = {c, "Times"};
    e[1] = {c, "Swiss"};
    e[2] = {c, "Script"};
    e[3] = {C.black, "Windows"};
    return e;
}

const SELECTOR_ENTRY* selections() {
    static SELECTOR_ENTRY e[3];
    e[0] = {C.black, "Alle angegebenen Seiten"};
    e[1] = {C.black, "Nur ungerade Seiten"};
    e[2] = {C.black, "Nur gerade Seiten"};
    return e;
}

// ---- Item helpers ------------------------------------------------------------------

void text(int a, int x, int y, const char* t, PX_COLOR colour = C.black, int font = FONT_TEXT) {
    // The default colour is evaluated at each call, so it follows C.black once the colours have
    // been made.
    Add_View_Area_Text(a, x, y, t, font, colour, 0);
}
void right_text(int a, int x, int y, const char* t) { Add_View_Area_Text(a, x, y, t, FONT_VALUE, C.black, 1); }

void title(int a, int x1, int y1, int x2, int y2, const char* t) {
    Add_View_Area_Rectangle(a, x1, y1, x2, y2, C.frame);
    text(a, x1 + 10, y1 + 13, t, C.black, FONT_TITLE);
}

void white_frame(int a, int x1, int y1, int x2, int y2) { Add_View_Area_Rectangle(a, x1, y1, x2, y2, C.white); }

// The item is bound to the target by address and changes it later, while the sheet is being
// edited, so target and activity record must outlive the drawing.
void check(int a, int x, int y, const char* t, int32_t* target, int* enable = nullptr) {
    Add_View_Area_Check_Item(a, x, y, t, FONT_TEXT, C.black, target, enable);
}
void choice(int a, int x, int y, const char* t, int value, int32_t* target, int* enable = nullptr) {
    Add_View_Area_Choice_Item(a, x, y, t, FONT_TEXT, C.black, value, target, enable);
}
void number(int a, int x, int y, double* value, const char* format, int* enable = nullptr,
            PX_COLOR colour = C.black) {
    Add_View_Area_Number_Field(a, x, y, value, format, FONT_VALUE, colour, enable);
}
void field(int a, int x, int y, char* buffer, int visible = -1, int* enable = nullptr) {
    Add_View_Area_Text_Field(a, x, y, buffer, FONT_VALUE, C.black, enable);
    // Acts on the field added last, so it has to follow directly.
    if (visible > 0) Set_Last_Text_Field_Length(a, visible);
}
// A button of the strip's tab buttons: rows 68 (33 wide), 97 and 126 (28).
void button(int a, int x, int y, int row, int action, const char* tip = nullptr) {
    const int w = row == 68 ? 33 : 28;
    // The action number goes into g_pending when the button is pressed, and run_pending carries it
    // out at the next drawing.
    Add_View_Area_Bitmap_Button(a, x, y, w, 29, BUTTONS, row, C.grey, 0, tip, action, &g_pending, nullptr);
}

// A selector over fixed entries: the width its place asks for, or as wide as
// its longest entry, which it shows whole (the field's text is cut at its
// drop-down button).
void whole_selector(int a, int x, int y, const SELECTOR_ENTRY* e, int width, int count, int* target) {
    // A paper selector asked to be 8 wide grows to 9, because "A4 (hoch)" has nine characters.
    for (int k = 0; k < count; ++k) width = std::max(width, int(std::strlen(e[k].text)));
    Add_View_Area_Selector(a, x, y, e, FONT_VALUE, width, count, target, nullptr);
}

void language_selector(int a, int x, int y, KVL_DEVICE* d) {
    int count = 0;
    const SELECTOR_ENTRY* e = Get_Language_Choices(&count, &d->settings.language_index);
    // Without any language there is nothing to choose from, so the selector is left out and the
    // index keeps its value.
    if (count > 0) Add_View_Area_Selector(a, x, y, e, FONT_VALUE, 11, count, &d->settings.language_index, nullptr);
}

// ---- The actions ----------------------------------------------------------------------

void tell(const std::string& t) { Druckhof_Message_Text(t.c_str()); }

std::string exec_program(const char* name) {
    // The configured path wins over the EXEC variable. If neither exists the name just gets a
    // leading backslash.
    const char* exec = KVL_EXEC_PATH[0] ? KVL_EXEC_PATH : QVEGetEnv("EXEC");
    return std::string(exec ? exec : "") + "\\" + name;
}

// The logo editor is offered where its ninth logo may be written by the
// owner of the installation.
bool logo_editor_available() {
    // The answer is worked out at the first question and kept for the rest of the run, so a later
    // change of the file's mode goes unnoticed.
    if (g_logo_editor < 0) {
        std::string native;
        struct stat st;
        // 0x180 is the read and write bit of the owner. A mode of 0644 contains both and enables
        // the editor; 0444 has only the read bit and does not. A file that does not exist disables
        // it too.
        g_logo_editor = plat_path_to_native(Logo_Folder() + "\\PRT_LOG9.PIX", native) == PLAT_PATH_OK &&
                                stat(native.c_str(), &st) == 0 && (st.st_mode & 0x180) == 0x180
                            ? 1
                            : 0;
    }
    return g_logo_editor == 1;
}

void start_logo_editor() {
    std::string program = plat_native(exec_program("Logomal.exe"));
    // The argument array points into the string's own memory, so program has to live until the
    // call returns. QVE_SPAWN_WAIT makes it return after the editor has ended, when the logos can
    // be loaded anew.
    char* argv[] = {program.data(), nullptr};
    if (QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv) == QVE_SPAWN_FAILED) {
        tell(CP850("Der Logo-Editor \"Logomal\" lässt sich nicht starten."));
        return;
    }
    // The editor may have drawn, changed or removed logos.
    Load_Company_Logos();
}

void run_pending(KVL_DEVICE* d) {
    const int action = g_pending;
    // Taken back before the action runs, so a drawing started from within a dialog does not carry
    // it out a second time.
    g_pending = 0;
    switch (action) {
    case ACTION_SYMBOL:
        Choose_Device_Symbol();
        break;
    case ACTION_PRINTER:
        Current_Printer_Dialog();
        break;
    case ACTION_TEST_PAGE:
        Print_Device_Test_Page();
        break;
    case ACTION_PRINT_MODE:
        Print_Mode_Dialog();
        break;
    case ACTION_LOGO_EDITOR:
        start_logo_editor();
        break;
    case ACTION_TEXT_FONT:
        // Works on a copy inside, so a cancelled choice leaves the device's font as it was.
        Choose_Font_Copy(&d->settings.text_font);
        break;
    case ACTION_TABLE_FONT:
        Choose_Font_Copy(&d->settings.table_font);
        break;
    case ACTION_SETTINGS:
        // Does nothing for a device without an extension or without an edit operation.
        Call_Settings_Operation(d->settings.extension);
        break;
    default:
        break;
    }
}

// ---- What every drawing checks first -------------------------------------------------

void common_start(KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    // In mode 1 the text follows the current day at every drawing; in mode 2 the text entered by
    // the user is left alone. If the time cannot be determined the old text stays.
    if (s.date_on && s.date_mode == 1) {
        PLAT_TIME t{};
        if (plat_local_time(plat_time_now(), &t)) {
            char today[16];
            std::snprintf(today, sizeof today, "%02d.%02d.%04d", t.day, t.month, t.year);
            // The form "dd.mm.yyyy" has exactly ten characters, so the date fills the text field
            // and needs no padding.
            std::memcpy(s.date_text, today, 10);
            s.date_text[10] = 0;
        }
    }
    if (!s.page_numbers_on) s.first_page_number = 1;
    // The order matters, as each limit rests on the one corrected before: with first page 5 and a
    // range from 1 to 3, the start rises to 5 and then the end to 5 as well. Switching page
    // numbers off has already set the first page to 1.
    if (s.range_from < s.first_page_number) s.range_from = s.first_page_number;
    if (s.range_to < s.range_from) s.range_to = s.range_from;
    // Guarantees a terminator before the list is searched and rewritten in place.
    s.page_ranges[sizeof s.page_ranges - 1] = 0;
    Normalize_Page_List(s.page_ranges);
    // The name is derived from the index here, so a change made in the language selector reaches
    // the name at the next drawing.
    Get_Language_Name_Padded(s.language_index, s.language_name, 100);
}

void text_file_explanation(int a) {
    text(a, 50, 150, CP850("Bei der Ausgabe der ausgewählten Drucklisten auf ein Gerät vom Typ \"Textdatei\""));
    text(a, 50, 167, CP850("werden Überschriften, Tabellenköpfe und Tabelleninhalte aus den Drucklisten"));
    text(a, 50, 184, CP850("gefiltert und in eine Textdatei geschrieben. Eine derart erzeugte Datei kann"));
    text(a, 50, 201, CP850("mit einem normalen Editor eingesehen und bearbeitet werden."));
    text(a, 50, 224, CP850("Dieses Gerät verfügt über keine weiteren Eigenschaften."));
}

// Takes the place of the other tabs for a text file device, for which the language is the one
// thing left to set there.
void text_file_page(int a, KVL_DEVICE* d) {
    title(a, 50, 37, 260, 56, "Sprache");
    text(a, 60, 80, "Ausgabe in");
    language_selector(a, 142, 80, d);
    text_file_explanation(a);
}

// ---- Tab 1 "Gerät" -------------------------------------------------------------------------

void kind_changed(intptr_t value) {
    // Runs when the selector with five entries changes. Value 4 is the device's own kind, shown
    // but not choosable, and changes nothing; 0 to 3 go into the record, because this selector is
    // bound to g_kind_shown and not to the kind.
    if (KVL_CURRENT_DEVICE && value >= 0 && value < 4) KVL_CURRENT_DEVICE->kind = int32_t(value);
}

void kind_selector(int a, KVL_DEVICE* d) {
    // For the four choosable kinds the index equals the kind, so the selector can be bound to the
    // record directly.
    if (d->kind >= KVL_KIND_PRINTER && d->kind <= KVL_KIND_RTF_FILE) {
        whole_selector(a, 110, 60, kinds(), 8, 4, &d->kind);
        return;
    }
    // Vorlix files and PDF writers come only from the device list: their own
    // kind is shown after the four that can be chosen.
    static SELECTOR_ENTRY e[5];
    // Copies the entries into an array of its own, because kinds() has room for four only.
    std::memcpy(e, kinds(), 4 * sizeof e[0]);
    e[4] = {C.black, d->kind == KVL_KIND_VORLIX_FILE ? "Vorlix" : "PDF-Writer"};
    // Set again at each drawing, so that the fifth entry is the selected one as long as the device
    // keeps its special kind.
    g_kind_shown = 4;
    whole_selector(a, 110, 60, e, 8, 5, &g_kind_shown);
    // Applies to the item added last, so nothing may be added between the selector and this call.
    Set_Last_Item_Change_Callback(a, kind_changed);
}

void device_tab(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    title(a, 10, 7, 575, 26, CP850("Eigenschaften des aktuellen Ausgabegerätes"));
    text(a, 20, 60, CP850("Gerätetyp:"));
    kind_selector(a, d);
    text(a, 20, 83, "Bezeichnung:");
    field(a, 110, 83, d->name);
    button(a, 20, 99, 97, ACTION_SYMBOL);
    text(a, 55, 116, CP850("anderes Symbol auswählen"));
    // Sets merely the mark in the record; Fix_Standard_Devices settles which device is the
    // standard and clears the others.
    if (d->kind == KVL_KIND_PRINTER) check(a, 40, 146, "als QVE-Standard-Drucker verwenden", &d->standard);
    if (d->kind == KVL_KIND_VIEWER) check(a, 40, 146, "als QVE-Standard-Viewer verwenden", &d->standard);
    // Text files have no paper, margins or printer, so the rest of the tab is left out.
    if (d->kind == KVL_KIND_TEXT_FILE) {
        text_file_explanation(a);
        return;
    }

    // Stays 0 for devices that are not printers, which also suppresses the line with the print
    // quality below.
    int resolution = 0;
    if (d->kind == KVL_KIND_VIEWER || d->kind == KVL_KIND_RTF_FILE || d->kind == KVL_KIND_VORLIX_FILE) {
        static const double sizes[4][2] = {{297, 210}, {210, 297}, {420, 297}, {297, 420}};
        // A fixed format overwrites height and width at each drawing: format 1 gives height 210
        // and width 297. Format 4 keeps the values typed into the fields below.
        if (d->paper_format >= 0 && d->paper_format < 4) {
            d->height = sizes[d->paper_format][0];
            d->width = sizes[d->paper_format][1];
        }
        text(a, 20, 181, "Papierformat");
        whole_selector(a, 110, 181, papers(), 8, 5, &d->paper_format);
        if (d->paper_format == 4) {
            text(a, 20, 204, CP850("Papierhöhe"));
            number(a, 110, 204, &d->height, "%4.0f");
            text(a, 160, 204, "mm");
            text(a, 20, 227, "Papierbreite");
            number(a, 110, 227, &d->width, "%4.0f");
            text(a, 160, 227, "mm");
        }
    }
    if (Is_Printer_Kind(d->kind)) {
        white_frame(a, 20, 166, 320, 256);
        text(a, 30, 186, Printer_Device_Name(), C.black, FONT_TITLE);
        button(a, 30, 194, 68, ACTION_PRINTER);
        text(a, 65, 211, CP850("Windows-Drucker auswählen / einstellen"));
        button(a, 68, 219, 126, ACTION_TEST_PAGE);
        text(a, 100, 236, "Drucker testen");
        resolution = Printer_Resolution();
        // A resolution below 1 means that no usable Windows printer is assigned, so the print mode
        // button is withheld and the page size is not asked for.
        if (resolution < 1) {
            text(a, 20, 276, CP850("Bitte ordnen Sie dem Gerät einen Windows-Drucker zu"), C.red);
        } else {
            button(a, 198, 219, 126, ACTION_PRINT_MODE);
            text(a, 230, 236, "Druckmodus");
            // Resolutions from 300 to 360 dpi inclusive show no hint; 600 dpi does.
            if (resolution < 300 || resolution > 360) {
                text(a, 20, 276, "Die besten Ergebnisse werden erzielt, wenn die", C.red);
                text(a, 20, 292, CP850("Druckqualität mit 300 - 360 dpi festgelegt wird!"), C.red);
            }
            double h = 0, w = 0;
            // The sheet size of a printer comes from its own page setting and replaces the
            // record's values if the query succeeds. It must run before the size is shown further
            // down.
            if (Current_Printer_Page_Size(&h, &w)) d->height = h, d->width = w;
        }
    }

    char value[64];
    text(a, 383, 50, CP850("Blatthöhe:"));
    std::snprintf(value, sizeof value, "%.0f mm", d->height);
    right_text(a, 523, 50, value);
    text(a, 383, 68, "Blattbreite:");
    std::snprintf(value, sizeof value, "%.0f mm", d->width);
    right_text(a, 523, 68, value);
    if (Is_Printer_Kind(d->kind) && resolution > 0) {
        text(a, 383, 86, CP850("Druckqualität:"));
        std::snprintf(value, sizeof value, "%d dpi", resolution);
        right_text(a, 531, 86, value);
    }

    text(a, 383, 111, CP850("Randabstände in mm"));
    Add_View_Area_Bitmap(a, "KVL\\KVL-PageFrames.bmp", 370, 118, 542, 247, C.grey);
    number(a, 442, 145, &s.margin_top, "%3.0f");
    number(a, 380, 197, &s.margin_left, "%3.0f");
    number(a, 442, 235, &s.margin_bottom, "%3.0f");
    number(a, 507, 197, &s.margin_right, "%3.0f");

    const int duplex = Printer_Duplex_Mode(d);
    // Mode 2 is explained as swapping left and right margins on even pages, mode 3 as swapping top
    // and bottom; other modes get no text.
    if (duplex == 2 || duplex == 3) {
        text(a, 383, 261, CP850("2-seitiger Druck: für gerade"));
        text(a, 383, 277, duplex == 2 ? "Seitennummern werden die linken" : "Seitennummern werden die oberen");
        text(a, 383, 293,
             duplex == 2 ? CP850("und rechten Ränder getauscht") : CP850("und unteren Ränder getauscht"));
    }
}

// ---- Tab 2 "Layout" -------------------------------------------------------------------------

void logo_cell_painter(int x1, int y1, int x2, int y2, void* user) {
    // The painted item hands over four single coordinates and the variant bound to it;
    // Paint_Company_Logo wants them as one box.
    const int box[4] = {x1, y1, x2, y2};
    Paint_Company_Logo(box, static_cast<const KVL_LOGO_VARIANT*>(user));
}

void logo_part(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    check(a, 30, 50, "Firmenlogo einbinden", &s.logo_on);
    if (s.logo_on) {
        int limits = 0;
        Current_Device_Colour_Limits(&limits);
        // Variant 1 is used only if neither printer nor program limits the colour and the device
        // is set to colour; in all other cases variant 0 is shown.
        const int variant = limits == 0 && s.colour == 1 ? 1 : 0;
        // The click came from the previous drawing, so the entry is tested again: it counts only
        // if the logo has the variant needed now.
        if (g_logo_clicked > 0 && g_logo_clicked <= KVL_LOGO_COUNT &&
            KVL_COMPANY_LOGOS[g_logo_clicked - 1].variant[variant].present)
            s.logo = &KVL_COMPANY_LOGOS[g_logo_clicked - 1];
        // Cleared whether the click counted or not, so that it acts once.
        g_logo_clicked = 0;
        std::vector<int> shown;
        // The grid has room for two rows of four, so the search stops after eight logos that have
        // the variant.
        for (int i = 0; i < KVL_LOGO_COUNT && shown.size() < 8; ++i)
            if (KVL_COMPANY_LOGOS[i].variant[variant].present) shown.push_back(i);
        if (KVL_COMPANY_LOGOS_FOUND == 0) {
            text(a, 30, 100, CP850("Es sind keine Firmenlogos auf dem Desktop installiert!"));
        } else if (!shown.empty()) {
            const int own = Get_Company_Logo_Index(s.logo);
            // A device whose logo is unknown or lacks this variant gets the first one shown. The
            // drawing thereby changes the record, so that a logo is selected whenever one can be
            // shown.
            if (own < 0 || !KVL_COMPANY_LOGOS[own].variant[variant].present) s.logo = &KVL_COMPANY_LOGOS[shown[0]];
            for (size_t n = 0; n < shown.size(); ++n) {
                // Four cells to a row: n = 5 gives x = 30 + 134 * 1 = 164 and y = 178.
                const int x = 30 + 134 * int(n % 4), y = n < 4 ? 80 : 178;
                KVL_COMPANY_LOGO* e = &KVL_COMPANY_LOGOS[shown[n]];
                if (e == s.logo) {
                    // The frame is made of two filled rectangles, the larger red one first and the
                    // smaller one in the background colour over it; the logo is added last, or it
                    // would be covered.
                    Add_View_Area_Rectangle(a, x - 2, y - 2, x + 133, y + 97, C.red);
                    Add_View_Area_Rectangle(a, x, y, x + 131, y + 95, C.background);
                }
                Add_View_Area_Painted_Item(a, x, y, x + 131, y + 95, &e->variant[variant], logo_cell_painter);
                // Carries the logo's index plus one, which the test of g_logo_clicked above takes
                // off again.
                Add_View_Area_Hot_Rect(a, x, y, x + 131, y + 95, shown[n] + 1, &g_logo_clicked);
            }
        }
    }
    // Stands outside the switch for the logo, so the editor can also be started while no logo is
    // printed.
    if (logo_editor_available()) {
        white_frame(a, 370, 31, 575, 62);
        button(a, 398, 33, 97, ACTION_LOGO_EDITOR);
        text(a, 430, 50, "Logomal starten");
    }
}

void ztvk_part(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    Add_View_Area_Bitmap(a, "KVL\\KVL-ZTVKProps.bmp", 15, 35, 585, 291, C.grey);
    // Ties each flag to its text and to their places on the background picture. The pointers lead
    // into the device record, so the items stay bound to valid memory after this local table is
    // gone.
    struct Row {
        int32_t* flag;
        char* text;
        int fx, fy, tx, ty;
        const char* label;
    } rows[6] = {
        {&s.title_flag_1, s.title_text_1, 305, 105, 311, 105, " "},
        {&s.title_flag_2, s.title_text_2, 65, 126, 71, 126, " "},
        {&s.title_flag_3, s.title_text_3, 65, 147, 71, 147, " "},
        {&s.title_flag_4, s.title_text_4, 65, 227, 71, 227, " "},
        {&s.title_flag_5, s.title_text_5, 65, 274, 71, 274, " "},
        {&s.title_flag_6, s.title_text_6, 437, 205, 424, 227, "Archiv Nr."},
    };
    for (int i = 0; i < 6; ++i) {
        check(a, rows[i].fx, rows[i].fy, rows[i].label, rows[i].flag);
        // The flag is both the target of the check box and the activity record of the field, so a
        // text can be edited only while its box is ticked.
        field(a, rows[i].tx, rows[i].ty, rows[i].text, -1, rows[i].flag);
    }
    number(a, 538, 94, &s.title_value_1, "%4.1f", nullptr, C.blue);
    number(a, 538, 222, &s.title_value_2, "%4.1f", nullptr, C.blue);
    number(a, 448, 259, &s.title_value_3, "%4.1f", nullptr, C.blue);
}

void user_layout_part(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    Add_View_Area_Painted_Item(a, 120, 85, 500, 140, nullptr, Paint_Layout_Picture);
    // The position belongs to one device, so it is looked up again from the stored layout id as
    // soon as another device is drawn. Comparing the id as well catches a new record at the same
    // address.
    if (d != g_layout_device || d->id != g_layout_device_id) {
        g_layout_device = d;
        g_layout_device_id = d->id;
        g_layout_position = Get_Layout_Position(s.layout_index_kind, s.layout_id);
    }
    if (g_layout_editor) {
        // Reset before the editor starts, so that it opens once for each click.
        g_layout_editor = 0;
        double w = 0, h = 0;
        Current_Device_Page_Size(&w, &h);
        // The editor sees the device list as it is now and may write it; the
        // sheet's own list comes back afterwards.
        Backup_Device_List();
        if (!KVL_LAYOUT_MESSAGE) KVL_LAYOUT_MESSAGE = Druckhof_Message_Text;
        Start_Layout_Editor(w, h, s.margin_left, s.margin_right, s.margin_top, s.margin_bottom);
        Restore_Device_List();
        // The editor may have added or removed layouts, so the position is derived again from the
        // id.
        g_layout_position = Get_Layout_Position(s.layout_index_kind, s.layout_id);
    }
    text(a, 130, 160, "zu verwendendes", C.black, FONT_LAYOUT);
    text(a, 130, 176, "Header/Footer-Layout:", C.black, FONT_LAYOUT);
    choice(a, 150, 200, "privat", KVL_LAYOUT_PRIVATE, &s.layout_index_kind);
    choice(a, 230, 200, CP850("öffentlich"), KVL_LAYOUT_PUBLIC, &s.layout_index_kind);
    // Adds the active choice a second time. Any kind other than private is passed as the choice's
    // own value, so it appears under the public label.
    if (s.layout_index_kind == KVL_LAYOUT_PRIVATE)
        choice(a, 150, 200, "privat", KVL_LAYOUT_PRIVATE, &s.layout_index_kind);
    else
        choice(a, 230, 200, CP850("öffentlich"), s.layout_index_kind, &s.layout_index_kind);
    int count = 0;
    const SELECTOR_ENTRY* e = Get_Layout_Choices(s.layout_index_kind, &count);
    // Switching between private and public can lead to a shorter list, where the old position no
    // longer exists; the first layout is taken then.
    if (g_layout_position >= count) g_layout_position = 0;
    if (e && count > 0) {
        // Translates the position chosen in the selector into the id that the record keeps. It
        // runs at each drawing, so a choice becomes effective at the drawing that follows the
        // edit.
        s.layout_id = Get_Layout_Id(s.layout_index_kind, g_layout_position);
        Add_View_Area_Selector(a, 135, 225, e, FONT_VALUE, 27, count, &g_layout_position, nullptr);
    } else {
        text(a, 135, 225, "kein Layout gefunden", C.black, FONT_LAYOUT);
    }
    text(a, 400, 176, "bearbeiten", C.black, FONT_LAYOUT);
    Add_View_Area_Bitmap_Button(a, 410, 185, 46, 46, LAYOUT_PROPS, 0, C.layout_key, 0,
                                "benutzerdefinierte\nHeader/Footer-Layouts\nbearbeiten", 1, &g_layout_editor,
                                nullptr);
}

void layout_tab(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    title(a, 10, 7, 575, 26, "Seitenlayout");
    // The choices stand on the title bar.
    choice(a, 130, 20, "trov", KVL_HEADER_TROV, &s.header_kind);
    // All styles share header_kind as their target, so choosing one changes the field, and the
    // drawing after it shows the matching part below.
    choice(a, 200, 20, "ZTV-K", KVL_HEADER_ZTVK, &s.header_kind);
    choice(a, 280, 20, "minimal", KVL_HEADER_MINIMAL, &s.header_kind);
    choice(a, 365, 20, "benutzerdefiniert", KVL_HEADER_USER, &s.header_kind);
    // Printers are not offered the empty style.
    if (d->kind != KVL_KIND_PRINTER) choice(a, 505, 20, "leer", KVL_HEADER_EMPTY, &s.header_kind);
    switch (s.header_kind) {
    case KVL_HEADER_TROV:
        logo_part(a, d);
        break;
    case KVL_HEADER_ZTVK:
        ztvk_part(a, d);
        break;
    case KVL_HEADER_MINIMAL:
        text(a, 100, 100, "Im Layoutstil \"minimal\" wird auf die Ausgabe von Kopfzeilen");
        text(a, 100, 117, CP850("verzichtet. Es wird nur eine kleine Fußzeile mit den Angaben"));
        // The line is added twice, first in blue one pixel to the right and then in black, so the
        // blue shows as a shadow; the order decides which one lies on top.
        text(a, 101, 134, "Programm / Version / Hersteller / Lizenzkennung ausgegeben.", C.blue);
        text(a, 100, 134, "Programm / Version / Hersteller / Lizenzkennung ausgegeben.");
        break;
    case KVL_HEADER_USER:
        user_layout_part(a, d);
        break;
    // The empty style has no properties, so the tab shows the title bar alone.
    default:
        break;
    }
}

// ---- Tab 3 "Inhalt" -------------------------------------------------------------------------

void content_tab(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    // RTF and Vorlix files take Windows fonts only.
    const bool windows_only = d->kind == KVL_KIND_RTF_FILE || d->kind == KVL_KIND_VORLIX_FILE;
    // Repeated at each drawing, so a raster kind picked from the red entries goes straight back to
    // Windows.
    if (windows_only) s.font_kind = 3;

    title(a, 50, 17, 260, 36, "Schriftstil");
    text(a, 60, 60, "Typ");
    whole_selector(a, 100, 60, font_kinds(windows_only), 6, 4, &s.font_kind);
    if (s.font_kind == 3) {
        // Upright and italic are chosen here for the raster kinds only; with Windows fonts the
        // style is held at 1, normal.
        s.font_style = 1;
        text(a, 60, 90, "Font");
        white_frame(a, 94, 71, 260, 101);
        button(a, 98, 73, 97, ACTION_TEXT_FONT);
        text(a, 130, 90, "Texte");
        button(a, 176, 73, 97, ACTION_TABLE_FONT);
        text(a, 208, 90, "Tabellen");
    } else {
        choice(a, 210, 60, "normal", 1, &s.font_style);
        choice(a, 210, 77, "kursiv", 2, &s.font_style);
    }

    title(a, 50, 117, 260, 136, "Farbe");
    int limits = 0;
    Current_Device_Colour_Limits(&limits);
    // Each bit names a source of the limit, 1 the printer and 2 the program. Without any, colour
    // or black and white can be chosen.
    if (limits == 0) {
        text(a, 60, 160, "Ausgabe in");
        choice(a, 160, 160, "Farbe", 1, &s.colour);
        choice(a, 160, 180, CP850("Schwarz / Weiß"), 2, &s.colour);
    } else {
        text(a, 60, 160, CP850("keine Farbunterstützung:"));
        // The line moves down after the first message, so with both bits set the messages stand at
        // 180 and 200, and with bit 2 alone its message moves up to 180.
        int y = 180;
        if (limits & 1) text(a, 80, y, "vom Drucker"), y += 20;
        if (limits & 2) text(a, 80, y, "vom Programm");
    }

    title(a, 50, 217, 260, 236, "Sprache");
    text(a, 60, 260, "Ausgabe in");
    language_selector(a, 142, 260, d);

    Add_View_Area_Line(a, 300, 15, 300, 295, C.frame);

    title(a, 335, 17, 545, 36, "Texte und Tabellen");
    check(a, 365, 60, "Texte werden gesetzt", &s.texts_on);
    if (!s.texts_on) text(a, 365, 80, "keine Textausgabe...", C.red, FONT_TITLE);
    check(a, 365, 103, "Tabellen werden gesetzt", &s.tables_on);
    if (s.tables_on) {
        choice(a, 385, 123, "normal", 1, &s.table_style);
        choice(a, 465, 123, "kompakt", 2, &s.table_style);
    } else {
        text(a, 365, 123, "keine Tabellenausgabe...", C.red, FONT_TITLE);
    }
    title(a, 335, 150, 545, 169, "Grafiken");
    check(a, 365, 193, "Grafiken werden gesetzt", &s.graphics_on);
    if (s.graphics_on) {
        text(a, 385, 213, "Faktor");
        number(a, 440, 213, &s.graphics_factor, "%6.2f");
    } else {
        text(a, 365, 213, "keine Grafikausgabe...", C.red, FONT_TITLE);
    }
    // The button depends on the extension offering an edit operation, which Attach_RTF_Settings
    // sets for RTF devices; the action goes through Call_Settings_Operation.
    if (s.extension && s.extension->edit) {
        white_frame(a, 335, 240, 545, 275);
        button(a, 340, 243, 97, ACTION_SETTINGS);
        text(a, 372, 260, "weitere Einstellungen");
    }
}

// ---- Tab 4 "Druckbereich" ---------------------------------------------------------------------

void range_tab(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    // Minimal and empty page styles print no numbers; user layouts place
    // them by their own fields, so only the values stay to be set.
    g_left_active = s.header_kind == KVL_HEADER_MINIMAL || s.header_kind == KVL_HEADER_EMPTY ? 0 : 1;
    // With a user layout the check boxes are locked while the values stay open; with minimal or
    // empty pages both are locked.
    g_flags_active = g_left_active && s.header_kind != KVL_HEADER_USER;
    // The date can be typed only in mode 2, as common_start overwrites it with the current day in
    // mode 1.
    g_date_text_active = g_left_active && s.date_mode == 2;
    g_prefix_active = g_left_active && s.sheet_prefix_on;

    title(a, 50, 17, 260, 36, "Nummerierungen");
    check(a, 80, 60, "Ausgabe mit Datum", &s.date_on, &g_flags_active);
    if (s.date_on) {
        choice(a, 100, 83, "aktuelles Datum", 1, &s.date_mode, &g_left_active);
        // The label is blank because the date field itself stands beside the choice and serves as
        // its text.
        choice(a, 100, 106, " ", 2, &s.date_mode, &g_left_active);
        field(a, 108, 106, s.date_text, -1, &g_date_text_active);
    }
    Add_View_Area_Line(a, 60, 120, 250, 120, C.frame);
    check(a, 80, 143, "Ausgabe mit Seitennummern", &s.page_numbers_on, &g_flags_active);
    if (s.page_numbers_on) {
        // Plain text has no activity record, so its colour is changed by hand to match the field
        // next to it.
        text(a, 60, 163, "erste Seitennummer", g_left_active ? C.black : C.grey);
        number(a, 210, 163, &s.first_page_number, "%5.0f", &g_left_active);
    }
    Add_View_Area_Line(a, 60, 177, 250, 177, C.frame);
    check(a, 80, 200, "Ausgabe mit Blattnummern", &s.sheet_numbers_on, &g_flags_active);
    if (s.sheet_numbers_on) {
        text(a, 60, 220, "erste Blattnummer", g_left_active ? C.black : C.grey);
        number(a, 210, 220, &s.first_sheet_number, "%5.0f", &g_left_active);
        check(a, 120, 243, CP850("Blatt_Präfix"), &s.sheet_prefix_on, &g_flags_active);
        field(a, 210, 243, s.sheet_prefix, -1, &g_prefix_active);
    }

    title(a, 335, 17, 545, 36, "Druckbereich");
    choice(a, 365, 60, "gesamtes Dokument", 1, &s.print_range);
    choice(a, 365, 80, CP850("ausgewählte Seiten"), 2, &s.print_range);
    if (s.print_range == 2) {
        // Shows 22 characters of a longer text. At the next drawing common_start brings the
        // entered list into its normal form.
        field(a, 373, 104, s.page_ranges, 22);
        text(a, 375, 124, "(z.B. 1-20,23,31,45-65,96)", C.black, FONT_SMALL);
    }
    text(a, 345, 160, "Druckauswahl");
    // The index goes into the record directly: 0 for all given pages, 1 for odd and 2 for even
    // ones.
    whole_selector(a, 345, 183, selections(), 18, 3, &s.print_selection);
}

// ---- Tab 5 "Kopfzeilen" ----------------------------------------------------------------------

void headers_tab(int a, KVL_DEVICE* d) {
    KVL_DEVICE_SETTINGS& s = d->settings;
    const int k = s.header_kind;
    // Minimal, empty and user layouts do not use these three texts. The fields remain visible but
    // inactive, so the entered texts are kept for a change of style.
    g_headers_active = k == KVL_HEADER_MINIMAL || k == KVL_HEADER_EMPTY || k == KVL_HEADER_USER ? 0 : 1;
    Add_View_Area_Bitmap(a, "KVL\\KVL-TitleProps.bmp", 20, 40, 306, 265, C.grey);
    // Shows 67 characters each, although the record holds 99, 149 and 199 for the three lines.
    field(a, 32, 81, s.header_text_1, 67, &g_headers_active);
    field(a, 32, 145, s.header_text_2, 67, &g_headers_active);
    field(a, 32, 212, s.header_text_3, 67, &g_headers_active);
}

} // namespace

// ---- Interfaces -------------------------------------------------------------------------------

void Paint_Symbol_Choice(int x1, int y1, int, int, void* user) {
    // The user pointer carries the symbol's number itself and must not be followed as an address.
    const int n = int(reinterpret_cast<intptr_t>(user));
    // Symbols stand in rows of four on the bitmap: number 5 starts at x = 362 + 89 = 451 and y =
    // 343 + 73 = 416. Source and target are both 87 by 71 pixels, so nothing is scaled.
    pxDrawPartialTransparentDIB(BUTTONS, 362 + 89 * (n % 4), 343 + 73 * (n / 4), 87, 71, x1, y1, x1 + 86, y1 + 70,
                                0xC9, -1, 192, 192, 192);
}

void Paint_Layout_Picture(int x1, int y1, int, int, void*) {
    // Source and target are both 342 by 49 pixels; the transparent colour is the same as
    // C.layout_key.
    pxDrawPartialTransparentDIB(LAYOUT_PROPS, 0, 49, 342, 49, x1, y1, x1 + 341, y1 + 48, 0xC9, -1, 255, 251, 240);
}

int Choose_Font_Copy(KVL_WIN_FONT_FACE* font) {
    if (!font) return 0;
    // The dialog edits a copy that is written back only after confirmation, so cancelling cannot
    // leave a half-changed font.
    KVL_WIN_FONT_FACE copy = *font;
    if (!Choose_Windows_Font(&copy)) return 0;
    *font = copy;
    return 1;
}

int Call_Settings_Operation(KVL_DEVICE_EXTENSION* extension) {
    if (!extension || !extension->edit) return 0;
    return extension->edit(extension);
}

int Choose_Device_Symbol() {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) return 0;
    make_colours();
    // Static, so the sheet's place is remembered from one call to the next.
    static KVL_SHEET_PLACE place = {};
    // Keeps the present buffering state, which is put back once the sheet has been built and
    // activated.
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&place, 384, 350, &x1, &y1, &x2, &y2);
    const int x = place.cx, y = place.cy;
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Symbolauswahl", 8, 1);
    Set_Windows_Break_Button(2);
    Set_KeyboardBreakEvent_to_PS(4);
    // Covers the same rectangle as the view area below and reports code 3, by which the loop knows
    // that the grid has to handle the event.
    const int escape = Add_Escape_Area_to_PS(x - 187, y - 139, x + 186, y + 169, 1, 3);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_Scrollable_View_Area(x - 187, y - 139, x + 186, y + 169, 0, 0);
    Set_View_Area_Background(area, C.choice_back);
    // Escape must reach the sheet also while the pointer rests on the grid.
    Set_View_Area_Key_Break(area, 1);
    int chosen = 0;
    for (int i = 0; i < 16; ++i) {
        // Cells are 92 apart across and 76 down: symbol 6 lies at x = 5 + 184 = 189 and y = 5 + 76
        // = 81.
        const int cx = 5 + 92 * (i % 4), cy = 5 + 76 * (i / 4);
        Add_View_Area_Painted_Item(area, cx, cy, cx + 86, cy + 70, reinterpret_cast<void*>(intptr_t(i)),
                                   Paint_Symbol_Choice);
        // Leaves the symbol number plus one, so that 0 still means that nothing has been chosen.
        Add_View_Area_Hot_Rect(area, cx, cy, cx + 91, cy + 75, i + 1, &chosen);
    }
    Layout_Scrollable_View_Area(area);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 2 || code < 0) break;
        // The grid is edited only for its own code, and the loop ends as soon as a symbol has been
        // clicked.
        if (code == 3 && Edit_Scrollable_View_Area(area) && chosen > 0) break;
        // Escape cancels as the close button does; other keys are not the sheet's.
        const int key = hitkey();
        // Takes a waiting key out of the queue, even one without a meaning here, so that it does
        // not come up again in the next round.
        if (key >= 0) getkey();
        if (key == 27) break;
        pxFlsh();
    }
    place.cx += dx, place.cy += dy;
    Delete_Scrollable_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // Leaving by Escape or the close button ends here with 0 and the old symbol untouched.
    if (chosen <= 0) return 0;
    d->symbol = chosen - 1;
    return 1;
}

void Draw_Device_Tab(int area, int tab) {
    make_colours();
    // Old items go before the pending action runs, because they are bound to fields of a record
    // that the action may replace.
    Clear_Scrollable_View_Area(area);
    Set_View_Area_Background(area, C.background);
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (d) {
        run_pending(d);
        // The action may have changed the list's current device.
        d = KVL_CURRENT_DEVICE;
    }
    if (d) {
        // Corrects dependent values before any item is bound to them, so the tab shows the
        // corrected state.
        common_start(d);
        // Text files have just the device tab in full; the other tabs share one page with the
        // language.
        if (d->kind == KVL_KIND_TEXT_FILE && tab != KVL_TAB_DEVICE) {
            text_file_page(area, d);
        } else {
            switch (tab) {
            case KVL_TAB_DEVICE:
                device_tab(area, d);
                break;
            case KVL_TAB_LAYOUT:
                layout_tab(area, d);
                break;
            case KVL_TAB_CONTENT:
                content_tab(area, d);
                break;
            case KVL_TAB_RANGE:
                range_tab(area, d);
                break;
            case KVL_TAB_HEADERS:
                headers_tab(area, d);
                break;
            default:
                break;
            }
        }
    }
    // Needed without a current device as well, so that the area is laid out empty and no longer
    // shows the former tab.
    Layout_Scrollable_View_Area(area);
}
