// The settings sheet "Darstellungseigenschaften", the picture chooser, the
// help choice and the info sheet of the picture view.
#include "program.h"

#include "scene.h"
#include "settings.h"
#include "view.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// The dialogs' screen centres, kept while the program runs.
int g_settings_cx = -1, g_settings_cy = -1;
int g_chooser_cx = -1, g_chooser_cy = -1;

// A negative x marks a place not yet set; both coordinates then become the middle of the screen.
// Later calls leave a place the user has chosen alone.
void centre_of(int* cx, int* cy) {
    if (*cx < 0) *cx = NPIXEL_X / 2, *cy = NPIXEL_Y / 2;
}

PX_COLOR rgb3(const int c[3]) { return Nearest_RGB_Color(c[0], c[1], c[2]); }

// Takes UTF-8 and converts it to code page 850 before drawing, so literals passed here must not be
// in CP850 already.
void text_at(int x, int y, const char* utf8, int bold = 0) {
    Draw_Funny_Text_to_PS(x, y, plat_utf8_to_cp850(utf8).c_str(), bold ? 0x10000 | 4096 : 4096, 0);
}

// A page of the register: its members are shown and its texts drawn once
// the sheet is active (the register hides what lies on its pages).
struct PAGE {
    std::vector<std::pair<int, int>> members; // member, activity
    struct TEXT {
        int x, y;
        const char* utf8;
    };
    // Holds bare pointers, so a text must live until show() has run; the string literals used here
    // do.
    std::vector<TEXT> texts;
    void member(int m, int activity = 1) { members.push_back({m, activity}); }
    void text(int x, int y, const char* utf8) { texts.push_back({x, y, utf8}); }
    // Must run after Activate_Prop_Sheet and after the tab has been selected, otherwise the
    // register's hiding would undo it.
    void show() const {
        for (const auto& m : members) Change_Activity_PS(m.first, m.second);
        for (const TEXT& t : texts) text_at(t.x, t.y, t.utf8);
    }
};

// The sheet's working copies: only confirm stores them.
struct SETTINGS_WORK {
    PICTURE_SETTINGS s;
    double rgb[3];      // the sliders of the shown colour
    double speed;       // 0..190: 200 minus the rotation speed
    double increment;
    int shade;          // 0 dunkel, 1 hell
    int type;           // list index of Typ
    int material;
};

// Loads the sliders from the colour they currently stand for: on tab 3 the dark or light colour of
// the chosen material, on the other tabs the background. Call it after tab, material or shade has
// changed.
void sliders_from(SETTINGS_WORK& w) {
    const int* c = w.s.background;
    if (w.s.tab == 3) c = w.shade ? w.s.light[w.material] : w.s.dark[w.material];
    for (int k = 0; k < 3; ++k) w.rgb[k] = c[k];
}

// The reverse of sliders_from, with the same choice of target. It has to run while tab, material
// and shade still name the colour the sliders were loaded from, or that colour lands in another
// entry. Fractions are cut off.
void sliders_to(SETTINGS_WORK& w) {
    int* c = w.s.background;
    if (w.s.tab == 3) c = w.shade ? w.s.light[w.material] : w.s.dark[w.material];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<int>(w.rgb[k]);
}

} // namespace

// Draws one vertical line per column, both ends included, blending from dark at x0 to light at x1.
// For the default Stahl colours the middle column has t = 0.5 and gets 152, 141, 174 (141.5 is
// cut). A ramp one column wide takes the dark colour, since n = 0 would otherwise divide by zero.
void Draw_Color_Ramp(int x0, int y0, int x1, int y1, const int dark[3], const int light[3]) {
    const int n = x1 - x0;
    for (int x = x0; x <= x1; ++x) {
        const double t = n > 0 ? double(x - x0) / n : 0;
        pxFgc(Nearest_RGB_Color(static_cast<int>(dark[0] + t * (light[0] - dark[0])),
                                static_cast<int>(dark[1] + t * (light[1] - dark[1])),
                                static_cast<int>(dark[2] + t * (light[2] - dark[2]))));
        pxLine(x, y0, x, y1);
    }
}

namespace {

// The preview of the first tab and the ramp of the third.
void draw_preview(const SETTINGS_WORK& w, int x, int y) {
    // Tabs 2 and 4 have no preview, so for them only the flush at the end runs. The caller passes
    // the sheet's present corner, including any shift by the user.
    if (w.s.tab == 1) {
        if (w.type == 0) {
            pxFgc(rgb3(w.s.background));
            pxRect(x + 220, y + 80, x + 340, y + 160);
        } else {
            char name[64];
            std::snprintf(name, sizeof name, "foto\\%d.BMP", w.s.picture_number);
            pxDrawDIB(name, x + 200, y + 80, x + 341, y + 175, 0, Nearest_RGB_Color(192, 192, 192));
        }
    } else if (w.s.tab == 3) {
        Draw_Color_Ramp(x + 200, y + 100, x + 340, y + 130, w.s.dark[w.material], w.s.light[w.material]);
    }
    pxFlsh();
}

// One build of the sheet for the current tab; the code that ended it.
int settings_round(SETTINGS_WORK& w) {
    // Returns 0 when the sheet must be built again, 1 for confirm and 2 for cancel. The members
    // are given pointers into w, so w has to outlive the sheet. Texts and members are collected in
    // page first and shown only after activation.
    const int W = 367, H = 352;
    // The corner follows from the kept centre: in a 600 x 460 window the first opening lies at 300
    // - 183 = 117 and 230 - 176 = 54.
    const int x = g_settings_cx - W / 2, y = g_settings_cy - H / 2;
    Define_Prop_Sheet(x, y, x + W - 1, y + H - 1, 1, 2, "Darstellungseigenschaften", 40, 1);
    const int reg = Add_Register_to_PS(x + 8, y + 30, x + W - 9, y + H - 50, y + 52);
    const char* tabs[4] = {"Hintergrund", "Abst\xc3\xa4nde", "Material", "Optimierung"};
    int tab_members[4];
    PAGE page;
    for (int i = 0; i < 4; ++i) {
        const int tx = x + 10 + 87 * i;
        // A tab's code is 10000 plus its number from 1 to 4, which the event loop turns back by
        // subtraction. The tabs are 84 wide at a pitch of 87, so the last ends at x + 355, inside
        // the register's right edge at x + 358.
        tab_members[i] = Add_Member_to_Register(reg, tx, tx + 84, 1, 10001 + i);
        page.text(tx + 6, y + 46, tabs[i]);
    }
    static const char* TYPE[2] = {"Farbe", "Bild"};
    static const char* MATERIAL[4] = {"Stahl", "Beton", "Holz", "sonstige"};
    static const char* RGB[3] = {"R", "G", "B"};
    // Only the members of the current tab are created, which is why a change of tab needs a new
    // build.
    switch (w.s.tab) {
    case 1: {
        page.text(x + 20, y + 80, "Typ");
        const int list = Add_Stringlist_to_PS(x + 60, y + 72, 1, 101, 8, 2, 2, &w.type);
        for (const char* t : TYPE) Fill_Stringlist_of_PS(list, BLACK_CI, t);
        page.member(list);
        if (w.type == 0) {
            for (int k = 0; k < 3; ++k) {
                page.text(x + 20, y + 130 + 30 * k, RGB[k]);
                page.member(Add_Slide_Control_to_PS(x + 40, y + 120 + 30 * k, 1, 111, 1, x + 180, y + 131 + 30 * k, 0,
                                                    255, &w.rgb[k], -1));
            }
        } else {
            page.member(Add_Single_Button_to_PS(x + 40, y + 130, 1, 102, CP850("ausw\xc3\xa4hlen  "), nullptr));
        }
        break;
    }
    case 2: {
        // The four arrays run in parallel as left, top, right, bottom. The fields work on the
        // margins of the working copy directly, so their codes 201 to 204 need no case in the
        // event loop.
        double* m[4] = {&w.s.margin_left, &w.s.margin_top, &w.s.margin_right, &w.s.margin_bottom};
        const char* name[4] = {"links", "oben", "rechts", "unten"};
        const int px[4] = {x + 20, x + 150, x + 270, x + 150}, py[4] = {y + 160, y + 75, y + 160, y + 240};
        for (int i = 0; i < 4; ++i) {
            page.text(px[i], py[i] - 4, name[i]);
            page.member(Add_Float_to_PS(px[i], py[i] + 4, 6, "%6.2f", 1, 201 + i, m[i]));
        }
        break;
    }
    case 3: {
        const int list = Add_Stringlist_to_PS(x + 20, y + 72, 1, 301, 9, 4, 4, &w.material);
        for (const char* t : MATERIAL) Fill_Stringlist_of_PS(list, BLACK_CI, t);
        page.member(list);
        // Both radio buttons share w.shade; this one stands for 0 and the next for 1, the values
        // sliders_from tests.
        const int d = Add_Alternativ_Button_to_PS(x + 150, y + 72, 1, 302, 1, 0, nullptr, &RADIO_BUTTON_LAYOUT, &w.shade);
        page.member(d);
        page.text(x + 172, y + 83, "dunkel");
        const int h = Add_Alternativ_Button_to_PS(x + 250, y + 72, 1, 303, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &w.shade);
        page.member(h);
        page.text(x + 272, y + 83, "hell");
        page.text(x + 200, y + 96, "Farbschema");
        for (int k = 0; k < 3; ++k) {
            page.text(x + 20, y + 160 + 30 * k, RGB[k]);
            page.member(Add_Slide_Control_to_PS(x + 40, y + 150 + 30 * k, 1, 311, 1, x + 180, y + 161 + 30 * k, 0, 255,
                                                &w.rgb[k], -1));
        }
        page.member(Add_Single_Button_to_PS(x + 200, y + 150, 1, 304, "Voreinstellung", nullptr));
        break;
    }
    // Tab 4, as Edit_Display_Settings admits only 1 to 4.
    default: {
        page.member(Add_Logical_Button_to_PS(x + 20, y + 72, 1, 401, &w.s.subdivide, nullptr, nullptr,
                                             &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT));
        page.text(x + 44, y + 84, "Optimierung einschalten");
        // The literal is split because a hex escape takes in as many hex digits as follow: the "c"
        // of "chen" would become part of \xa4.
        page.text(x + 20, y + 114, "lange Fl\xc3\xa4" "chen unterteilen auf maximal");
        // The length gets activity -1 instead of 1 while the subdivision is off. Code 401 rebuilds
        // the page, so the field follows the check box.
        page.member(Add_Float_to_PS(x + 240, y + 104, 5, "%5.2f", 1, 402, &w.s.max_length), w.s.subdivide ? 1 : -1);
        page.text(x + 300, y + 114, "m");
        page.text(x + 20, y + 160, "Drehgeschwindigkeit (bei gedr\xc3\xbc" "ckt gehaltener Maus)");
        // The slider runs from 0 at "langsam" to 190 at "schnell", against the sense of rot_speed,
        // where smaller is faster.
        page.member(Add_Slide_Control_to_PS(x + 80, y + 170, 1, 403, 1, x + 260, y + 181, 0, 190, &w.speed, -1));
        page.text(x + 20, y + 195, "langsam");
        page.text(x + 270, y + 195, "schnell");
        page.text(x + 20, y + 225, "Rotationsinkrement");
        page.member(Add_Float_to_PS(x + 180, y + 215, 5, "%5.2f", 1, 404, &w.increment));
        page.text(x + 240, y + 225, "Grad");
        break;
    }
    }
    Add_Single_Button_to_PS(x + 10, y + H - 40, 1, 2, "abbrechen", nullptr);
    Add_Help_to_PS(x + W / 2 - 30, y + H - 40, 1, 0, "Hilfe", "Bildraum");
    Add_Single_Button_to_PS(x + W - 100, y + H - 40, 1, 1, CP850("best\xc3\xa4tigen"), nullptr);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    // The sheet moved by the user keeps its place for the next page and
    // the next opening.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // The destructor adds the shift on each return path, so confirm, cancel and rebuild alike keep
    // the sheet's place. It holds references because dx and dy go on changing while the sheet is
    // edited.
    struct KEEP_PLACE {
        int &dx, &dy;
        ~KEEP_PLACE() { g_settings_cx += dx, g_settings_cy += dy; }
    } keep{dx, dy};
    Set_Selected_Register_Member(tab_members[w.s.tab - 1]);
    page.show();
    // Drawn after the page is shown, like the preview below, because it is painted straight onto
    // the screen and is no member of the sheet.
    if (w.s.tab == 2)
        pxDrawTransparentDIB("bildraum_frame.bmp", x + 120, y + 110, x + 250, y + 220, 0, static_cast<PX_COLOR>(0x80000000u),
                             192, 192, 192);
    draw_preview(w, x, y);
    for (;;) {
        const int index = Edit_Prop_Sheet();
        const int code = index;
        switch (code) {
        case 1:
        case 2:
            Undefine_Prop_Sheet();
            return code;
        case 10001:
        case 10002:
        case 10003:
        case 10004:
            // This leaves the switch, not the loop: a click on the tab already shown changes
            // nothing.
            if (code - 10000 == w.s.tab) break;
            // The order matters. The sliders are stored under the old tab, then the tab changes,
            // then they are loaded for the new one. Reversed, a material colour would be written
            // into the background or the other way round.
            sliders_to(w);
            w.s.tab = code - 10000;
            sliders_from(w);
            Undefine_Prop_Sheet();
            return 0;
        case 101:
        case 301:
        case 302:
        case 303:
        case 401:
            // The page changes its members: build it again.
            w.s.background_mode = w.type;
            // Only loads and does not store: the list or radio button has already changed material
            // or shade, so storing now would put the old colour into the new entry. Slider moves
            // were stored at codes 111 and 311.
            sliders_from(w);
            Undefine_Prop_Sheet();
            return 0;
        case 102:
            // The choice goes into the working copy, so cancelling the sheet drops it too.
            Choose_Background_Picture_Into(&w.s.picture_number);
            draw_preview(w, x + dx, y + dy);
            break;
        case 111:
        case 311:
            sliders_to(w);
            draw_preview(w, x + dx, y + dy);
            break;
        case 304: {
            // Resets both ends of the chosen material's ramp, whichever shade is selected; the
            // other materials keep their colours.
            std::memcpy(w.s.dark[w.material], w.s.dark_default[w.material], sizeof w.s.dark[0]);
            std::memcpy(w.s.light[w.material], w.s.light_default[w.material], sizeof w.s.light[0]);
            sliders_from(w);
            Undefine_Prop_Sheet();
            return 0;
        }
        default:
            break;
        }
    }
}

} // namespace

// Runs the sheet on a copy of PSET, round after round, until it is confirmed or cancelled. Returns
// 1 only when PSET and VIEW have taken the new values; nothing here writes the settings file.
int Edit_Display_Settings() {
    centre_of(&g_settings_cx, &g_settings_cy);
    SETTINGS_WORK w;
    w.s = PSET;
    if (w.s.tab < 1 || w.s.tab > 4) w.s.tab = 1;
    w.type = w.s.background_mode;
    w.material = w.s.material_choice;
    w.shade = 0;
    // Turned round for the slider: a rot_speed of 10 shows as 190, one of 200 as 0. The way back
    // on confirm uses the same subtraction.
    w.speed = 200 - VIEW.rot_speed;
    w.increment = VIEW.rot_increment;
    sliders_from(w);
    int code = 0;
    while ((code = settings_round(w)) == 0) {
    }
    if (code != 1) {
        PSET.tab = w.s.tab; // the last chosen tab opens again
        return 0;
    }
    sliders_to(w);
    w.s.background_mode = w.type;
    w.s.material_choice = w.material;
    PSET = w.s;
    VIEW.rot_speed = 200 - static_cast<int>(w.speed);
    // Keeps the speed within 10 to 200, the range the slider can express, even if VIEW held a
    // value outside it at opening.
    if (VIEW.rot_speed < 10) VIEW.rot_speed = 10;
    if (VIEW.rot_speed > 200) VIEW.rot_speed = 200;
    VIEW.rot_increment = w.increment;
    return 1;
}

// ---- Picture chooser ----------------------------------------------------------------------------

// Lists "\\foto\\<n>.BMP" of DATA whose names read as a number (at most
// 300, in the order of their numbers) into the view area: each picture a
// bitmap item of 142 x 96 in two columns, rows 104 apart, with a hot
// rectangle over it that stores its place in the list plus one into
// *selection. The numbers in the list's order.
int Fill_Picture_Chooser(int area, int* selection, std::vector<int>& numbers) {
    // Emptied first, so the early returns for an unset DATA or a folder that cannot be opened
    // leave an empty list to match their 0.
    numbers.clear();
    const char* data = QVEGetEnv("DATA");
    if (!data) return 0;
    const std::string folder = std::string(data) + "/foto";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        int n = 0;
        char rest[8] = "";
        char tail = 0;
        // Exactly two conversions must succeed. "18.BMP" gives 18 and "BMP" with nothing left for
        // tail; "18.BMP.old" also fills tail, giving 3, and is passed over. The comparison is
        // case-sensitive, so "18.bmp" is not listed.
        if (std::sscanf(e->d_name, "%d.%7[^.]%c", &n, rest, &tail) == 2 && std::strcmp(rest, "BMP") == 0 &&
            numbers.size() < 300)
            numbers.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order, and the position in this list decides both the place on the sheet
    // and the number a click stands for.
    std::sort(numbers.begin(), numbers.end());
    // Magenta does not occur in the photographs: nothing of them is left out.
    const PX_COLOR none = Nearest_RGB_Color(255, 0, 255);
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Even places go left, odd ones right. The fifth picture, i = 4, lands at x = 10, y = 4 +
        // 2 * 104 = 212.
        const int x = i % 2 ? 160 : 10, y = 4 + static_cast<int>(i / 2) * 104;
        char name[64];
        std::snprintf(name, sizeof name, "foto\\%d.BMP", numbers[i]);
        Add_Bitmap_to_View_Area(area, name, x, y, x + 141, y + 95, none);
        // One is added so that 0 can mean that no picture has been clicked.
        Add_Hot_Rect_to_View_Area(area, x, y, x + 141, y + 95, static_cast<int>(i) + 1, selection);
    }
    return static_cast<int>(numbers.size());
}

// Returns 1 after storing the clicked picture's number in *number; on cancel it returns 0 and
// leaves *number as it was.
int Choose_Background_Picture_Into(int* number) {
    centre_of(&g_chooser_cx, &g_chooser_cy);
    // The height leaves 40 pixels free above and below a centred sheet: in a window 460 high it is
    // 380 and starts at 40.
    const int W = 345, H = NPIXEL_Y - 80;
    const int x = g_chooser_cx - W / 2, y = g_chooser_cy - H / 2;
    // This title is in code page 850 already, where 0x84 is the a-umlaut, so it goes in without
    // conversion.
    Define_Prop_Sheet(x, y, x + W - 1, y + H - 1, 1, 2, "Hintergrundbilder ausw\x84hlen", 20, 1);
    Set_Windows_Break_Button(2);
    Draw_Funny_Text_to_PS(x + 12, y + 40, "Klicken Sie auf das Bild, um es zu aktivieren", 4096, 0);
    const int ax0 = x + 8, ay0 = y + 50, ax1 = x + W - 9, ay1 = y + H - 10;
    // A click on the pictures ends the sheet's editing (code 50) and goes
    // to the view area; its scroll bar (the 17 pixels at the right) is the
    // area's own.
    Add_Escape_Area_to_PS(ax0, ay0, ax1 - 17, ay1, 1, 50);
    const int area = Create_View_Area(ax0, ay0, ax1, ay1, 0, 1);
    Set_View_Area_Backcolour(area, Nearest_RGB_Color(255, 255, 255));
    int clicked = 0;
    std::vector<int> numbers;
    Fill_Picture_Chooser(area, &clicked, numbers);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy); // grow while the user moves the sheet
    Update_View_Area(area);
    pxFlsh();
    int result = 0;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 2 || code < 0) break;
        // Code 50 alone does not choose: a click between the pictures leaves clicked at 0 and the
        // loop goes on. The upper bound guards the index into numbers.
        if (code == 50 && Handle_View_Area_Events(area) && clicked > 0 &&
            clicked <= static_cast<int>(numbers.size())) {
            *number = numbers[size_t(clicked - 1)];
            result = 1;
            break;
        }
        pxFlsh();
    }
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // A chooser moved by the user opens again where it was left.
    g_chooser_cx += dx;
    g_chooser_cy += dy;
    return result;
}

// For use outside the settings sheet: the choice goes straight into PSET, with no confirm step.
int Choose_Background_Picture() { return Choose_Background_Picture_Into(&PSET.picture_number); }

// ---- Help and info -------------------------------------------------------------------------------

void Show_Help_Menu() {
    const int x0 = NPIXEL_X - 158, y0 = 331, x1 = NPIXEL_X - 82, y1 = 402;
    Define_Prop_Sheet(x0, y0, x1, y1, 0, 0, nullptr, 4, 1);
    // A click outside and a key both end the editing with 99, which matches neither button, so the
    // menu just closes.
    Set_ClickOutsideEvent_to_PS(99);
    Set_KeyboardBreakEvent_to_PS(99);
    pxDrawDIB("bildraum_help.bmp", x0 + 2, y0 + 2, x1 - 2, y1 - 2, 0, static_cast<PX_COLOR>(0x80000000u));
    const int info = Add_Single_Button_to_PS(x0 + 8, y0 + 10, 1, 1, " i ", nullptr);
    Set_Comment_to_Button_PS(info, "Informationen zum Programm");
    const int doc = Add_Single_Button_to_PS(x0 + 8, y0 + 40, 1, 2, " ? ", nullptr);
    Set_Comment_to_Button_PS(doc, "Hilfedokument einsehen");
    Activate_Prop_Sheet();
    pxFlsh();
    const int index = Edit_Prop_Sheet();
    const int code = index;
    // The menu is taken down before the info sheet or the help document opens, so the two never
    // stand on screen together.
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code == 1) Show_Info();
    else if (code == 2) Hilfsblick("Bildraum");
}

void Show_Info() {
    const int W = 283, H = 265;
    const int x = NPIXEL_X / 2 - W / 2, y = NPIXEL_Y / 2 - H / 2;
    Define_Prop_Sheet(x, y, x + W - 1, y + H - 1, 1, 1, "Info", 4, 1);
    Draw_Funny_Text_to_PS(x + 20, y + 48, "QVE - Bildraum", 0x10000 | 4096, 0);
    // The same text one pixel to the right thickens the title.
    Draw_Funny_Text_to_PS(x + 21, y + 48, "QVE - Bildraum", 0x10000 | 4096, 0);
    Draw_Funny_Text_to_PS(x + 20, y + 66, "Version 1.0", 4096, 0);
    pxDrawTransparentDIB("bildraum_info.bmp", x + W - 90, y + 30, x + W - 15, y + 105, 0,
                         static_cast<PX_COLOR>(0x80000000u), 192, 192, 192);
    const char* lines[] = {"Die Hintergrundbilder haben wir gefunden", "Die Konvertierung der Hintergrundbilder",
                           "\xc3\xbc" "bernimmt NConvert mit freundlicher",
                           "Die Bilder zeichnet ein Generator der", "Installation mit Magick++; NConvert",
                           "arbeitet hier mit ImageMagick (imagemagick.org)."};
    for (int i = 0; i < 6; ++i) text_at(x + 12, y + 118 + 18 * i, lines[i]);
    // "NConvert" a second time, one pixel over.
    const std::string before = plat_utf8_to_cp850("\xc3\xbc" "bernimmt ");
    Draw_Funny_Text_to_PS(x + 13 + Text_Width_in_Font(before.c_str(), 4096), y + 118 + 36, "NConvert", 4096, 0);
    Add_Single_Button_to_PS(x + W / 2 - 25, y + H - 36, 1, 1, " ok ", nullptr);
    Activate_Prop_Sheet();
    pxFlsh();
    while (true) {
        const int index = Edit_Prop_Sheet();
        const int code = index;
        if (code == 1 || code == 2 || code == 99) break;
    }
    Undefine_Prop_Sheet();
    pxFlsh();
}
