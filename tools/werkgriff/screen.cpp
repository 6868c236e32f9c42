// Werkgriff's one window: a sheet over the whole client holding one view
// area, drawn anew for the mode (opening, working, cancel warning) and for
// the lock warning; the buttons and the context menu act on the component.
#include "werkgriff.h"

#include "extarch.h"
#include "satzutil/tooluse.h"

#include "plat/path.h"
#include "plat/shellexec.h"
#include "plat/text.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolbusy.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int FONT = 0x1000, BOLD = 0x11000;
constexpr int MOVE_ACTION = 10;

// Index of the view area that holds the window's items, -1 while there is none. Run_Werkgriff
// creates the area and sets this back to -1 at the end; Show_Lock_Warning tests it before it
// draws.
int g_area = -1;
// Written through the pointer handed to each bitmap button. Whoever acts on the value sets it back
// to 0, so 0 means that no button was hit.
int g_button = 0;        // the value a button stored
int g_link_clicked = 0;  // the archive link
int g_picture_clicked = 0;

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

// Adds a text item to g_area, in the plain font unless told otherwise. The screens here are built
// in the same order: Clear_View_Area, the items, then Update_View_Area.
void text(int x, int y, const char* s, PX_COLOR colour, int font = FONT, int align = 0) {
    Add_Text_to_View_Area(g_area, x, y, s, font, colour, align);
}

// ---- The component's picture -------------------------------------------------------
void draw_component_picture(int x1, int y1, int, int, void*) {
    // The view area calls this back for the user item added by Draw_Werkgriff_Window. Only the
    // upper left corner passed in is used; the size comes from the component, with 64 standing in
    // for a missing component or a size of 0 or less.
    const DESKTOP_OBJECT* o = WG.component;
    const int w = o && o->width > 0 ? o->width : 64, h = o && o->height > 0 ? o->height : 64;
    const int x = x1 + 3, y = y1 + 3;
    pxFgc(rgb(255, 255, 255));
    // The white ground reaches 2 pixels beyond the picture and two black frames follow at 3 and 4
    // pixels. With x1 = 10 and a width of 64, x is 13 and the outer frame runs from 9 to 80, the
    // right edge of the item's rectangle.
    pxRect(x - 2, y - 2, x + w + 1, y + h + 1);
    pxFgc(rgb(0, 0, 0));
    pxLine(x - 3, y - 3, x + w + 2, y - 3), pxLine(x + w + 2, y - 3, x + w + 2, y + h + 2);
    pxLine(x + w + 2, y + h + 2, x - 3, y + h + 2), pxLine(x - 3, y + h + 2, x - 3, y - 3);
    pxLine(x - 4, y - 4, x + w + 3, y - 4), pxLine(x + w + 3, y - 4, x + w + 3, y + h + 3);
    pxLine(x + w + 3, y + h + 3, x - 4, y + h + 3), pxLine(x - 4, y + h + 3, x - 4, y - 4);
    if (!o) return;
    // A picture of the component's own wins over the folder bitmaps and the mask layers. The bare
    // file name is resolved in the current folder, as with AAAA.HIS below.
    if (o->picture) {
        pxDrawTransparentDIB("AAAA.MSK", x, y, x + w - 1, y + h - 1, 0xC9, -1, 192, 192, 192);
        return;
    }
    // Group 1 of its own definition (the registry marks a group met before
    // in another class negative).
    if (o->class_entry && (o->class_entry->group == 1 || o->class_entry->group == -1)) {
        int n = 0;
        for (const MASK_LAYER* l = o->layers; l; l = l->next)
            ++n;
        // The folder picture is chosen by the number of layers first: 5 gives Stahl, 6 gives
        // Beton. For other numbers the first layer's colour 2 gives Holz, except with 9 layers,
        // which get Norm like an empty list.
        const char* folder = n == 5 ? "DetailFolderStahl.bmp"
                             : n == 6 ? "DetailFolderBeton.bmp"
                             : (n != 9 && o->layers && o->layers->colour == 2) ? "DetailFolderHolz.bmp"
                                                                               : "DetailFolderNorm.bmp";
        pxDrawTransparentDIB(folder, x, y, x + w - 1, y + h - 1, 0xC9, -1, 192, 192, 192);
        return;
    }
    // Without picture or folder the layers are painted one over the other in list order, so a
    // later layer covers an earlier one where both have bits set.
    for (const MASK_LAYER* l = o->layers; l; l = l->next) {
        unsigned char bytes[512];
        for (int i = 0; i < 256; ++i) {
            // Each 16-bit word is split low byte first, so 0x1234 becomes 34, 12. The order is
            // fixed by the shifts and does not depend on the machine. 256 words fill the 512
            // bytes, which is 64 rows of 8 bytes.
            bytes[2 * i] = static_cast<unsigned char>(l->words[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(l->words[i] >> 8);
        }
        pxFgc(l->colour);
        // The pattern holds 64 by 64 points, so a larger component is limited to that: a width of
        // 120 still ends at x + 63. A smaller one is cut to its own size.
        pxMask(x, y, x + std::min(w, 64) - 1, y + std::min(h, 64) - 1, bytes, 8);
    }
}

// ---- The history list ---------------------------------------------------------------
void draw_last_actions(int y) {
    const PX_COLOR grey = rgb(120, 120, 120), light_red = rgb(255, 100, 100), dark_red = rgb(200, 0, 0),
                   band = rgb(198, 222, 228), black = rgb(0, 0, 0);
    std::vector<std::string> lines;
    // A missing history file is no error: the list stays empty and only its heading is drawn.
    if (FILE* f = std::fopen(plat_native("AAAA.HIS").c_str(), "rb")) {
        char buf[202];
        // fgets stores at most 201 characters here. A longer line keeps these and loses its rest
        // in the loop below; otherwise the rest would come back as a history line of its own and
        // spoil the count that history_mark relies on.
        while (std::fgets(buf, sizeof buf, f)) {
            std::string l = buf;
            if (!l.empty() && l.back() != '\n') { // the rest of a long line is passed over
                int c;
                while ((c = std::fgetc(f)) != EOF && c != '\n') {
                }
            }
            // Takes off LF as well as CR LF, since the file is opened in binary mode and line ends
            // arrive untranslated.
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            lines.push_back(l);
        }
        std::fclose(f);
    }
    const int count = int(lines.size());
    // A negative mark means that none is set yet. It is then put at the end of the list, so lines
    // added later count as fresh. On the first drawing it goes one line back: with 12 lines the
    // mark becomes 11 and the newest line is highlighted at once.
    if (WG.history_mark < 0) {
        WG.history_mark = count;
        if (WG.first_drawing && WG.history_mark > 0) --WG.history_mark;
    }
    // Cleared here and not on the opening screen, because Draw_Werkgriff_Window returns before the
    // list in that mode. The first drawing is thus the first one that shows the history.
    WG.first_drawing = 0;
    text(10, y + 5, "letzte Aktionen", rgb(0, 0, 0), BOLD);
    int row = y + 21;
    // Shows the last ten lines, oldest on top. With 12 lines i runs from 2 to 11; with y = 175 the
    // rows lie at 196, 210 and so on down to 322.
    for (int i = std::max(0, count - 10); i < count; ++i, row += 14) {
        const std::string& l = lines[size_t(i)];
        const bool fresh = i >= WG.history_mark;
        if (fresh) Add_Rect_to_View_Area(g_area, 5, row - 10, 410, row + 4, band);
        char wd[8] = "", paren[16] = "";
        int day = 0, month = 0, year = 0;
        const char* rest = nullptr;
        // The widths 7 and 15 leave room for the closing zero in wd and paren. A line such as "Mo
        // 12.3.2024 (Meier) - Text" fills all five fields; with fewer fields, or without " - ",
        // the line is shown whole.
        if (std::sscanf(l.c_str(), "%7s %d.%d.%d %15s", wd, &day, &month, &year, paren) == 5)
            rest = std::strstr(l.c_str(), " - ");
        if (!rest) { // not a dated line: its text as it stands
            text(127, row, l.c_str(), fresh ? dark_red : black);
            continue;
        }
        const PX_COLOR date = fresh ? light_red : grey;
        char num[16];
        text(10, row, wd, date);
        std::snprintf(num, sizeof num, "%d.", day);
        text(39, row, num, date, FONT, 1);
        std::snprintf(num, sizeof num, "%d.", month);
        text(57, row, num, date, FONT, 1);
        std::snprintf(num, sizeof num, "%d", year);
        text(83, row, num, date, FONT, 1);
        text(86, row, paren, date);
        // The pointer stands on the separator " - ", so 3 characters are skipped to reach the text
        // of the action.
        text(127, row, rest + 3, fresh ? dark_red : black);
    }
}

// One toolbar button: the value stored in g_button on a click, the place and width in the window,
// and the offset of its picture in WerkgriffButs.bmp. The offsets do not follow the button order:
// button 10 starts at 258 and ends at 294, just before button 6 at 295.
struct BUTTON_SPOT {
    int value, x, width, offset;
};
const BUTTON_SPOT BUTTONS[10] = {{1, 5, 37, 0},     {2, 45, 37, 37},   {3, 85, 37, 74},   {4, 125, 37, 111},
                                 {5, 165, 37, 148}, {6, 215, 30, 295}, {7, 260, 36, 185}, {8, 300, 36, 222},
                                 {9, 340, 36, 337}, {10, 380, 36, 258}};
// Runs parallel to BUTTONS by index, so both tables must change together. The literal is split
// after \xE1 because the following "e" is a hex digit and would be read as part of the escape.
const char* const BUTTON_HINTS[10] = {"Datenzustand\nbearbeiten", "Bauteil\nbearbeiten", "drucken",
                                      "Planerstellung", "sonstiges", "Notizen zum Bauteil", "abbrechen",
                                      "Hilfe", "Objektdatei\naktualisieren",
                                      "Daten sichern und\nFenster schlie\xE1" "en"};

// All bitmap buttons share this flag by its address, so it has to outlive the items that point to
// it.
int g_enabled = 1;

} // namespace

// Rebuilds the whole area from WG.mode: the cancel warning and the opening notice each return
// early, and only the working mode goes on to the component's data and the history. Callers set
// the mode first and then call this; nothing is carried over from the former screen.
void Draw_Werkgriff_Window() {
    const PX_COLOR ground = rgb(255, 251, 240), strip = rgb(198, 222, 228), link = rgb(81, 147, 199),
                   label = rgb(140, 140, 140), white = rgb(255, 255, 255), black = rgb(0, 0, 0);
    int width = 0, height = 0;
    Get_View_Area_Visible_Size(g_area, &width, &height);
    // The link's click is served here; the main loop merely draws again when it finds the flag
    // set. The flag is cleared afterwards, or each later drawing would open the folder again.
    if (g_link_clicked) {
        // The archive's folder in the file manager.
        std::string folder = WG.display_archive;
        size_t sep = folder.find_last_of("\\/");
        // The separator is kept, so "C:\Archiv\T.XQVE" gives "C:\Archiv\". A name without any
        // folder gives ".", the current one.
        folder = sep == std::string::npos ? std::string(".") : folder.substr(0, sep + 1);
        QVEExecuteStandardApplication(folder.c_str());
        g_link_clicked = 0;
    }
    // The state is fetched anew before the items are built, since menus and services may have run
    // since the last drawing. The opening screen is drawn before any component data has been read,
    // so it must not take this step.
    if (WG.mode == WERKGRIFF_WORKING) Reload_Component_State();
    Clear_View_Area(g_area);
    if (WG.mode == WERKGRIFF_CANCEL_WARNING) {
        Set_View_Area_Active_Rect(g_area, 1, 285, width - 1, height);
        Set_View_Area_Backcolour(g_area, white);
        Add_Bitmap_to_View_Area(g_area, "WerkgriffWarning.bmp", 50, 10, 379, 280, rgb(192, 192, 192));
        // The warning's text beside its sign.
        const PX_COLOR red = rgb(200, 0, 0), black = rgb(0, 0, 0);
        text(180, 50, "Achtung!", red, BOLD);
        text(180, 75, "Wenn Sie abbrechen, gehen", black);
        text(180, 91, CP850("alle Änderungen seit dem"), black);
        text(180, 107, CP850("Öffnen des Bauteils verloren."), black);
        text(70, 190, "Die Daten werden nicht gesichert,", black);
        text(70, 206, "die Sperre des Bauteils wird aufgehoben.", black);
        // Each button's word centred under it.
        const auto under_button = [&](int button_x, const char* word) {
            // 30 is half the button's width of 61. A word 40 pixels wide under the button at 110
            // starts at 110 + 30 - 20 = 120 and ends at 160, with 10 pixels left on both sides.
            text(button_x + 30 - Text_Width_in_Font(word, FONT) / 2, 330, word, black);
        };
        under_button(110, CP850("zurück"));
        under_button(250, "verwerfen");
        // These two buttons store 1 and 2 in the same variable as the first two toolbar buttons.
        // act_on_button tells them apart by the mode, so the mode must still be the cancel warning
        // when the value is acted on.
        Add_Bitmap_Button_to_View_Area(g_area, 110, 290, 61, 26, "WerkgriffWarning.bmp", 277, rgb(192, 192, 192), 0,
                                       "Zur\x81" "ck zum Bauteil", 1, &g_button, &g_enabled);
        Add_Bitmap_Button_to_View_Area(g_area, 250, 290, 61, 26, "WerkgriffWarning.bmp", 304, rgb(192, 192, 192), 0,
                                       "\x8Enderungen verwerfen", 2, &g_button, &g_enabled);
        Update_View_Area(g_area);
        return;
    }
    Set_View_Area_Active_Rect(g_area, 1, 0, width - 1, 65);
    Set_View_Area_Backcolour(g_area, ground);
    Add_Rect_to_View_Area(g_area, 0, 0, width, 45, strip);
    for (int i = 0; i < 10; ++i) {
        const BUTTON_SPOT& b = BUTTONS[i];
        Add_Bitmap_Button_to_View_Area(g_area, b.x, 5, b.width, 37, "WerkgriffButs.bmp", b.offset,
                                       rgb(198, 222, 228), 0, BUTTON_HINTS[i], b.value, &g_button, &g_enabled);
    }
    // The opening notice has to end here: WG.component and WG.program are filled only after the
    // archive has been opened.
    if (WG.mode == WERKGRIFF_OPENING) {
        text(100, 120, CP850("Das externe Bauteil wird geöffnet"), black, BOLD);
        text(110, 278, "Beachten Sie bitte, dass das", black);
        text(100, 296, CP850("externe Bauteil solange für andere"), black);
        text(115, 312, "Schreibtische gesperrt ist,", black);
        text(100, 330, CP850("wie dieses Fenster geöffnet ist!"), black);
        Update_View_Area(g_area);
        return;
    }
    // Its click sets the flag that tells the loop the archive's link was hit.
    Add_Hot_Text_to_View_Area(g_area, 415, 58, WG.display_archive.c_str(), FONT, link, 1, rgb(0, 0, 255), 1,
                              &g_link_clicked);
    Add_Line_to_View_Area(g_area, 0, 64, width, 64, strip);
    // The area gets a callback and no data pointer; the callback reads WG.component itself. The
    // hot rectangle on the next line has the same corners and reports a click on the picture
    // through g_picture_clicked.
    Add_User_Item_to_View_Area(g_area, 10, 75, 80, 155, nullptr, draw_component_picture);
    Add_Hot_Rect_to_View_Area(g_area, 10, 75, 80, 155, 1, &g_picture_clicked);
    const DESKTOP_OBJECT* o = WG.component;
    const PROGRAM_CLASS* p = WG.program;
    text(95, 83, "Programm:", label);
    text(190, 83, p ? p->program_name : "", black);
    text(95, 99, "Problemklasse:", label);
    text(190, 99, p ? p->class_name : "", black);
    text(95, 119, "Bauteil:", label);
    // The string returned by Desk_Shown_Name is a temporary. It lives until the end of this
    // statement, which covers the call that receives its characters; a pointer kept for later
    // would dangle.
    text(190, 119, o ? Desk_Shown_Name(o->display_name).c_str() : "", black, BOLD);
    int y = 135;
    if (!WG.additional.empty()) {
        text(95, y, "Zusatz:", label);
        text(190, y, WG.additional.c_str(), black);
        y += 16;
    }
    // Looks for a filled variant first, so that the label appears once and not at all when each
    // variant is empty. Empty ones between filled ones take up no row.
    bool any = false;
    for (const std::string& v : WG.variant)
        any = any || !v.empty();
    if (any) {
        text(95, y, "Variante:", label);
        for (const std::string& v : WG.variant)
            if (!v.empty()) {
                text(190, y, v.c_str(), black);
                y += 14;
            }
    }
    // The list starts at 175 or below the last row, whichever is lower on the screen. With Zusatz
    // and three variants y is 135 + 16 + 3 * 14 = 193, so the heading moves down instead of
    // running into them.
    draw_last_actions(std::max(y, 175));
    Update_View_Area(g_area);
}

// ---- Lock warning -----------------------------------------------------------------------
int Show_Lock_Warning(const char* desk, const char* node) {
    // Returns 1 to lift the lock and 2 to leave it. Without a view area nobody can be asked, and
    // the answer is the cautious 2, the same as when the sheet ends with a negative code.
    if (g_area < 0) return 2;
    int width = 0, height = 0;
    Get_View_Area_Visible_Size(g_area, &width, &height);
    Clear_View_Area(g_area);
    // The whole area reacts to the mouse here.
    Set_View_Area_Active_Rect(g_area, 0, 0, width, height);
    Set_View_Area_Backcolour(g_area, rgb(255, 255, 255));
    Add_Bitmap_to_View_Area(g_area, "WerkgriffWarnin2.bmp", 0, 0, 413, 257, rgb(192, 192, 192));
    const PX_COLOR black = rgb(0, 0, 0);
    Add_Text_to_View_Area(g_area, 185, 30, "Das externe Bauteil ist gesperrt!", BOLD, rgb(200, 0, 0), 0);
    Add_Text_to_View_Area(g_area, 185, 63, "Schreibtisch:", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 81, "Knoten:", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 120, "Es wird gerade an einem anderen", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 136, "Schreibtisch bearbeitet.", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 170, "Heben Sie die Sperre nur auf, wenn", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 186, "sicher ist, dass dort niemand mehr", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 185, 202, "an dem Bauteil arbeitet.", FONT, black, 0);
    Add_Text_to_View_Area(g_area, 260, 63, desk, BOLD, rgb(0, 0, 0), 0);
    Add_Text_to_View_Area(g_area, 260, 81, node, BOLD, rgb(0, 0, 0), 0);
    Add_Bitmap_Button_to_View_Area(g_area, 130, 280, 63, 36, "WerkgriffWarnin2.bmp", 264, rgb(192, 192, 192), 0,
                                   "Warnung ignorieren,\nSperrung aufheben und\nBauteil bearbeiten", 1, &g_button,
                                   &g_enabled);
    Add_Bitmap_Button_to_View_Area(g_area, 240, 280, 36, 36, "Davod3.bmp", 0, rgb(192, 192, 192), 0,
                                   CP850("Fenster schließen\n(empfohlen)"), 2, &g_button, &g_enabled);
    Update_View_Area(g_area);
    // Drops a value left from before, which would otherwise be taken as an answer by the loop.
    // This question has its own loop because it is asked while the archive is being opened, before
    // the main loop runs.
    g_button = 0;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code < 0) return 2;
        // Other codes, among them the 0 of the right button, are passed over: no context menu
        // opens during the question.
        if (code != MOVE_ACTION) continue;
        Handle_View_Area_Events(g_area);
        if (g_button == 1 || g_button == 2) {
            const int choice = g_button;
            g_button = 0;
            return choice;
        }
    }
}

// ---- Menus -----------------------------------------------------------------------------
namespace {

void run_history() { Start_Editor_Job(2); }
void run_name() { Edit_Component_Name(); }
void run_data_state() { Edit_Data_State(); }
void run_remarks() { Edit_Remarks(); }
void run_plan() { Run_Plan_Editing("AAAA"); }
void run_print_list() { Run_Fernsatz(); }
void run_entry(MENU_EXEC_ENTRY* entry) {
    if (!entry) return;
    // Exec_Menu_Entry takes no argument and finds its entry in MENUE_EXEC_DATA, so this has to be
    // set right before the call. A null entry, from a class without a default, does nothing.
    MENUE_EXEC_DATA = entry;
    Exec_Menu_Entry();
}
void run_default_work() { run_entry(WG.program ? WG.program->default_service : nullptr); }
void run_default_print() { run_entry(WG.program ? WG.program->default_print : nullptr); }

QVE_MENUE_ITEM g_else_items[3];
QVE_MENUE g_else_menu;
QVE_MENUE_ITEM g_context_items[5];
QVE_MENUE g_context_menu;

void item(QVE_MENUE_ITEM& it, const char* t, int active, QVE_MENUE* sub, void (*fct)()) {
    // The whole item is reset first, because the same static items are filled anew each time and
    // would otherwise keep fields from the last menu. A null sub together with a null fct gives an
    // entry that leads nowhere.
    it = QVE_MENUE_ITEM{};
    it.text = const_cast<char*>(t);
    it.active = active;
    it.sub = sub;
    it.fct = fct;
}

void prepare_menus() {
    // Static, because the menu items keep only pointers to these characters and are used after
    // this function has returned.
    static std::string texts[8] = {
        "Bezeichnung bearbeiten", "Bemerkungen bearbeiten", "Geschichtsverlauf einsehen",
        "Berechnung", "Druckausgabe", "Planerstellung", "Datenzustand", "Sonstiges"};
    item(g_else_items[0], texts[0].c_str(), 1, nullptr, run_name);
    item(g_else_items[1], texts[1].c_str(), 1, nullptr, run_remarks);
    item(g_else_items[2], texts[2].c_str(), 1, nullptr, run_history);
    g_else_menu = QVE_MENUE{};
    g_else_menu.n = 3;
    g_else_menu.items = g_else_items;
    // Without program class: nothing to calculate, the print list printed
    // directly. Otherwise the menus, or their default entries.
    const bool with_class = WG.component && WG.component->sub != 0 && WG.program;
    if (!with_class) {
        item(g_context_items[0], texts[3].c_str(), 0, nullptr, nullptr);
        item(g_context_items[1], texts[4].c_str(), 1, nullptr, run_print_list);
    } else {
        // Either the class's submenu or the default function is set, not both. Show_Program_Menu
        // relies on this when the toolbar opens the same entry directly.
        item(g_context_items[0], texts[3].c_str(), 1, WG.program->service_menu,
             WG.program->service_menu ? nullptr : run_default_work);
        item(g_context_items[1], texts[4].c_str(), 1, WG.program->print_menu,
             WG.program->print_menu ? nullptr : run_default_print);
    }
    item(g_context_items[2], texts[5].c_str(), 1, nullptr, run_plan);
    item(g_context_items[3], texts[6].c_str(), 1, nullptr, run_data_state);
    item(g_context_items[4], texts[7].c_str(), 1, &g_else_menu, nullptr);
    g_context_menu = QVE_MENUE{};
    g_context_menu.n = 5;
    g_context_menu.items = g_context_items;
}

void archive_menu() {
    static char update[] = "Bauteilarchiv aktualisieren", save_as[] = "Speichern unter ...";
    static QVE_MENUE_ITEM items[2];
    // The lambdas capture nothing and so convert to the plain function pointer the item wants;
    // they also drop the results of the two calls.
    item(items[0], update, 1, nullptr, [] { Update_External_Archive(); });
    item(items[1], save_as, 1, nullptr, [] { Save_External_Component_As(); });
    static QVE_MENUE menu;
    menu = QVE_MENUE{};
    menu.n = 2;
    menu.items = items;
    Menue_Manager(&menu);
}

} // namespace

void Show_Program_Menu(int which) {
    // Built anew for each call, so the entries fit the program and component as they are now. 0 is
    // the context menu; 1, 2 and 3 are reached from toolbar buttons 2, 3 and 5.
    prepare_menus();
    switch (which) {
    case 0: Menue_Manager(&g_context_menu); break;
    case 1:
        // With a submenu the toolbar button opens it, without one it runs the default at once. For
        // a component without class the entry is inactive and has no function, so the button does
        // nothing.
        if (g_context_items[0].sub) Menue_Manager(g_context_items[0].sub);
        else if (g_context_items[0].active && g_context_items[0].fct) g_context_items[0].fct();
        break;
    case 2:
        if (g_context_items[1].sub) Menue_Manager(g_context_items[1].sub);
        else if (g_context_items[1].fct) g_context_items[1].fct();
        break;
    case 3: Menue_Manager(&g_else_menu); break;
    }
}

// ---- The main loop ---------------------------------------------------------------------
int Werkgriff_Close_Request() {
    // A wish to close does not end anything by itself: it turns the working mode into the cancel
    // warning, where the user must choose. During the opening, or with the warning already up,
    // nothing changes. The result is 0 in each case.
    if (WG.mode == WERKGRIFF_WORKING) {
        WG.mode = WERKGRIFF_CANCEL_WARNING;
        Draw_Werkgriff_Window();
        pxFlsh();
    }
    return 0;
}

namespace {

int lock_choice_on_screen(const char* desk, const char* node) {
    const int choice = Show_Lock_Warning(desk, node);
    // The lock warning has cleared the area, so the opening notice is put back before the opening
    // goes on with the choice.
    WG.mode = WERKGRIFF_OPENING;
    Draw_Werkgriff_Window();
    pxFlsh();
    return choice;
}

void busy_on_screen(int on) {
    if (on) Start_Busy_Animation(170, 150);
    else Stop_Busy_Animation();
}

// 1 when the loop is to end.
int act_on_button(int value) {
    // The mode is tested first because values 1 and 2 mean something else here than on the
    // toolbar. 1 goes back to work, 2 releases the component without saving and ends the loop. Any
    // other value leaves the warning up.
    if (WG.mode == WERKGRIFF_CANCEL_WARNING) {
        if (value == 1) WG.mode = WERKGRIFF_WORKING;
        if (value == 2) {
            Release_External_Component(WG.archive);
            return 1;
        }
        return 0;
    }
    switch (value) {
    case 1: Edit_Data_State(); break;
    case 2: Show_Program_Menu(1); break;
    case 3: Show_Program_Menu(2); break;
    case 4: Run_Plan_Editing("AAAA"); break;
    case 5: Show_Program_Menu(3); break;
    case 6: Start_Notes(); break;
    case 7: WG.mode = WERKGRIFF_CANCEL_WARNING; break;
    case 8: Hilfsblick("XOBJECTS"); break;
    case 9: archive_menu(); break;
    case 10:
        // A failed save keeps the window: the work stays in the work area
        // and the lock with it, so the user can try again or give up.
        if (Save_External_Component(WG.archive, 1)) return 1;
        break;
    default: break;
    }
    return 0;
}

} // namespace

void Run_Werkgriff() {
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Set_Prop_Sheet_Screen_Base(2, 2, NPIXEL_X - 10, NPIXEL_Y - 10);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 100, -2);
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    // The escape area covers the sheet inside its border, so that mouse movement there ends
    // Edit_Prop_Sheet with MOVE_ACTION. Both loops hand over to the view area on that code alone.
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(1, 1, NPIXEL_X - 2, NPIXEL_Y - 2, 1, MOVE_ACTION), 1);
    g_area = Create_View_Area(1, 1, NPIXEL_X - 2, NPIXEL_Y - 2, 0, 0);
    Set_View_Area_Frameflag(g_area, 0);
    // A right press ends the area's hover wait, so that the sheet sees it
    // and ends for the context menu.
    Set_View_Area_Right_Break(g_area, 1);
    Set_View_Area_Backcolour(g_area, rgb(255, 250, 0));
    Set_Prop_Sheet_Break_by_Menue();
    Activate_Prop_Sheet();
    WG.mode = WERKGRIFF_OPENING;
    Draw_Werkgriff_Window();
    pxFlsh();

    // Set once the sheet and the area exist, since both functions draw on them, and before the
    // opening, which may need to ask about a lock.
    Werkgriff_UI.lock_choice = lock_choice_on_screen;
    Werkgriff_UI.busy = busy_on_screen;
    if (Open_External_Archive(WG.archive)) {
        // The definition is read before the component's data so that the component can be tied to
        // its program class. The mode turns to working only after both, because that drawing reads
        // what they have filled.
        Read_Program_Definition();
        Open_Component_Data();
        WG.mode = WERKGRIFF_WORKING;
        Draw_Werkgriff_Window();
        pxFlsh();
        for (;;) {
            const int code = Edit_Prop_Sheet();
            if (code == 0) {
                // The sheet ends with 0 for the right button (released by
                // then): the context menu.
                Show_Program_Menu(0);
                Draw_Werkgriff_Window();
            } else if (code == MOVE_ACTION) {
                // Cleared before the events are handled, so that a value seen afterwards comes
                // from this round.
                g_button = 0;
                const int changed = Handle_View_Area_Events(g_area);
                if (M_RIGHT) {
                    // The right press ended the area's wait: the context menu.
                    Show_Program_Menu(0);
                    Draw_Werkgriff_Window();
                    // Skips the button handling below: a right press belongs to the menu alone in
                    // this round.
                    continue;
                }
                if (changed && g_button) {
                    const int value = g_button;
                    // The value is taken over and the variable cleared before the action runs,
                    // since an action may take a while and open menus of its own. The drawing
                    // afterwards also shows a mode changed by the action, such as the cancel
                    // warning.
                    g_button = 0;
                    if (act_on_button(value)) break;
                    Draw_Werkgriff_Window();
                }
                if (g_link_clicked) Draw_Werkgriff_Window();
                if (g_picture_clicked) {
                    g_picture_clicked = 0;
                    Run_Default_Service();
                    Draw_Werkgriff_Window();
                }
            } else if (code < 0) {
                break;
            }
        }
    }
    // The hooks go before the area does, so that nothing can call back into a window that is being
    // taken down.
    Werkgriff_UI = WERKGRIFF_UI_HOOKS{};
    Remove_View_Area(g_area);
    g_area = -1;
    Undefine_Prop_Sheet();
}
