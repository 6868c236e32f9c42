// The program Bildraum (see program.h).
#include "program.h"

#include "printpic.h"
#include "scene.h"
#include "settings.h"
#include "view.h"
#include "viewframe.h"

#include "plat/clock.h"
#include "plat/text.h"
#include "qveclip.h"
#include "qveenv.h"
#include "qvefilesel.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekvlprint.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qveprint.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolbusy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Raised by Resize_Picture_View and read by Run_Main_Sheet to tell a resize from other cases where
// editing ends with code 0. Bildraum_Main clears it before the sheet is built again.
int g_resized = 0;     // set by the size function
int g_return_flag = 0; // ends the main sheet's editing at once
int g_area = -1;       // the scroll area over the picture
// Is 1 while the main sheet is up and editable. scene_reloaded checks it so that a reload outside
// that time prepares the scene without painting.
int g_in_main_sheet = 0;

// The suffix follows the key without a separator: key "A1" and "foto.bmp" give "A1foto.bmp". Files
// of different components therefore do not overwrite each other.
std::string key_file(const char* suffix) { return std::string(COMPONENT_KEY) + suffix; }

bool file_exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

PX_COLOR rgb(const int c[3]) { return Nearest_RGB_Color(c[0], c[1], c[2]); }

// ---- Button pictures ---------------------------------------------------------------------
// The 18 x 18 one-bit pictures of the panel's buttons, drawn from shapes.
enum PICTURE_KIND {
    P_UP, P_LEFT, P_RIGHT, P_DOWN, P_NEAR, P_FAR, P_ZOOM, P_BACK, P_WHOLE, P_LUP, P_LLEFT, P_LRIGHT, P_LDOWN,
    P_PRINT, P_SETTINGS, P_HELP, P_END, P_COUNT
};
// A row of 18 pixels needs 3 bytes, the last 6 bits staying 0, so a picture takes 54 bytes.
// g_pictures points into this array.
unsigned char g_bits[P_COUNT][18 * 3];
RASTER_PICTURE g_pictures[P_COUNT];
// A push button is its picture and 16 x 8 pixels of border: this empty
// picture makes the 18 x 18 box of the panel's buttons.
unsigned char g_empty_bits[10] = {};
RASTER_PICTURE g_empty_picture = {2, 10, 1, g_empty_bits};

bool triangle(int dir, int x, int y, int cx, int cy, int r) {
    // dir 0 up, 1 left, 2 right, 3 down: a filled arrow head of radius r.
    int a = 0, b = 0; // a along the direction, b across
    switch (dir) {
    case 0: a = cy - y, b = x - cx; break;
    case 1: a = cx - x, b = y - cy; break;
    case 2: a = x - cx, b = y - cy; break;
    default: a = y - cy, b = x - cx; break;
    }
    // The half width falls from r at the base (a = -r) to 0 at the tip (a = r). With r = 7 it is 7
    // at a = -7, 3 at a = 0 through integer division, and 0 at a = 7.
    return a >= -r && a <= r && std::abs(b) <= (r - a) / 2 + (a < 0 ? 0 : 0);
}

// Answers for one pixel whether it is set, with x and y from 0 to 17. The shapes are tested around
// pixel 9, so an arrow of radius 7 reaches from 2 to 16.
bool picture_bit(int kind, int x, int y) {
    const int c = 9;
    const int dx = x - c, dy = y - c;
    // Works on squared distances to avoid a root: offset (2,1) gives 5 and stays in the hole,
    // (2,2) gives 8 and lies on the ring, (4,0) gives 16 and is its outermost pixel. The four
    // light buttons share this ring and add a small arrow on their side.
    const bool ring = dx * dx + dy * dy <= 16 && dx * dx + dy * dy >= 6;
    switch (kind) {
    case P_UP: return triangle(0, x, y, c, c, 7);
    case P_LEFT: return triangle(1, x, y, c, c, 7);
    case P_RIGHT: return triangle(2, x, y, c, c, 7);
    case P_DOWN: return triangle(3, x, y, c, c, 7);
    case P_NEAR: return (std::abs(dx) <= 1 && std::abs(dy) <= 7) || (std::abs(dy) <= 1 && std::abs(dx) <= 7);
    case P_FAR: return std::abs(dy) <= 1 && std::abs(dx) <= 7;
    // The modulo 3 leaves out every third pixel of the frame, which makes it look dashed like a
    // rubber band, in contrast to the solid frame of P_WHOLE.
    case P_ZOOM: return (x >= 2 && x <= 15 && (y == 3 || y == 14) && x % 3 != 0) ||
                        (y >= 3 && y <= 14 && (x == 2 || x == 15) && y % 3 != 0);
    case P_BACK: return triangle(1, x, y, 6, c, 4) || (y >= 8 && y <= 10 && x >= 6 && x <= 15);
    case P_WHOLE: return ((x == 2 || x == 15) && y >= 2 && y <= 15) || ((y == 2 || y == 15) && x >= 2 && x <= 15) ||
                         (x >= 6 && x <= 11 && y >= 6 && y <= 11);
    case P_LUP: return ring || triangle(0, x, y, c, 3, 3);
    case P_LLEFT: return ring || triangle(1, x, y, 3, c, 3);
    case P_LRIGHT: return ring || triangle(2, x, y, 14, c, 3);
    case P_LDOWN: return ring || triangle(3, x, y, c, 14, 3);
    case P_PRINT: return (y >= 7 && y <= 12 && x >= 1 && x <= 16) || (y >= 2 && y <= 6 && x >= 5 && x <= 12 && (x == 5 || x == 12 || y == 2)) ||
                         (y >= 13 && y <= 16 && x >= 5 && x <= 12 && (x == 5 || x == 12 || y == 16));
    // Three bars at rows 4, 9 and 14, each with a knob 3 pixels wide and 5 high. The row picks the
    // knob: rows below 7 use x = 6, rows 7 to 11 use x = 12, the rest x = 8.
    case P_SETTINGS: return (y == 4 || y == 9 || y == 14) && x >= 2 && x <= 15 ? true
                                                                            : (std::abs(x - (y < 7 ? 6 : y < 12 ? 12 : 8)) <= 1 &&
                                                                               std::abs(y - (y < 7 ? 4 : y < 12 ? 9 : 14)) <= 2);
    case P_HELP: return (y >= 2 && y <= 3 && x >= 6 && x <= 11) || (x >= 11 && x <= 12 && y >= 3 && y <= 7) ||
                        (y >= 7 && y <= 8 && x >= 8 && x <= 11) || (x >= 8 && x <= 9 && y >= 8 && y <= 11) ||
                        (x >= 8 && x <= 9 && y >= 14 && y <= 15);
    case P_END: return x >= 2 && x <= 15 && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);
    }
    return false;
}

// Packs the shapes with the leftmost pixel in the highest bit: x = 10 goes to byte 1 of its row
// with mask 0x20. It has to run before Run_Main_Sheet, which masks these bits onto the buttons.
void make_pictures() {
    for (int k = 0; k < P_COUNT; ++k) {
        std::memset(g_bits[k], 0, sizeof g_bits[k]);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                if (picture_bit(k, x, y)) g_bits[k][y * 3 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        g_pictures[k] = RASTER_PICTURE{18, 18, 3, g_bits[k]};
    }
}

// ---- Drawing -----------------------------------------------------------------------------

void draw_all() {
    // The value returned here is handed back after both drawing steps, and the flush comes last,
    // so background and scene reach the screen together. The background must be first because it
    // covers the whole picture rectangle.
    const int mode = pxBuff(-1);
    Draw_Background();
    Draw_Scene();
    pxBuff(mode);
    pxFlsh();
}

// After a reload: the chain without refitting, then the picture; a
// "CloseWindow" line ends the program.
void scene_reloaded() {
    // Exit_Picture_View does not return, so a closing request skips the preparation below.
    if (SCENE_REQUEST.close_window) Exit_Picture_View();
    Prepare_Scene();
    if (g_in_main_sheet) draw_all();
}

// Installed as the SUBDIVISION_FAILED hook. It just reports; unlike Memory_Exhausted it lets the
// program go on.
void subdivision_failed() {
    Init_Message();
    Set_Message_Title("Abbruch der Optimierung");
    Fill_Message("Zu wenig Arbeitsspeicher");
    Draw_Message();
}

// Waits the rest of a step of at least `ms` milliseconds.
void pace(uint64_t start, int ms) {
    const uint64_t spent = plat_clock_ms() - start;
    // The comparison comes before the subtraction because the difference is unsigned and would
    // wrap for a step that took too long. With ms = 80 and 30 spent it sleeps 50; with 90 spent it
    // does not sleep.
    if (spent < static_cast<uint64_t>(ms)) QVESleep(static_cast<int>(ms - spent));
}

// M_LEFT is a global that has to be refreshed by Get_Mouse_Event first; without that call the
// rotation loops would test an old button state.
bool left_still_down() {
    Get_Mouse_Event();
    return M_LEFT != 0;
}

// Fire function body for the view buttons: the test stands at the end, so even a short click turns
// the scene by one step. Each step has to project and sort anew, and the light direction is set
// before shading uses it. The clock starts before this work, so VIEW.rot_speed is the length of
// the whole step and not an added pause.
void rotate_view(int direction) {
    do {
        const uint64_t start = plat_clock_ms();
        Rotate_View_Step(direction);
        Project_Scene();
        Sort_Scene();
        Set_Light_Direction();
        Shade_Scene();
        draw_all();
        pace(start, VIEW.rot_speed);
    } while (left_still_down());
}

// Turning the light moves no geometry, so projecting, sorting and repainting the background are
// not repeated here. The step length is fixed at 80 ms instead of following VIEW.rot_speed.
void rotate_light(int direction) {
    do {
        const uint64_t start = plat_clock_ms();
        Rotate_Light_Step(direction);
        Draw_Scene();
        pace(start, 80);
    } while (left_still_down());
}

// The sheet calls a fire function without arguments, so each direction needs its own. The number
// in the name is the button code, not the direction: button 2 turns in direction 3, button 4 in
// direction 1.
void fire_2() { rotate_view(3); }
void fire_3() { rotate_view(2); }
void fire_4() { rotate_view(1); }
void fire_5() { rotate_view(4); }
void fire_6() { rotate_view(5); }
void fire_7() { rotate_view(6); }
void fire_11() { rotate_light(1); }
void fire_12() { rotate_light(2); }
void fire_13() { rotate_light(3); }
void fire_14() { rotate_light(4); }

void zoom_limit_message() {
    Init_Message();
    Fill_Message("maximaler");
    Fill_Message("Zoom-Faktor");
    Fill_Message("erreicht.");
    Draw_Message();
}

void zoom_window() {
    // Saved before the zoom changes anything, so that button 9 can go back to this view through
    // Pop_View_Entry.
    Push_View();
    SetCrossCursorColor(1);
    SetCrossCursorRectangle(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
    Pop_Mouse_Move_Restriction(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
    SetCrossCursorActivity(1);
    // Waits for the press that fixes the first corner. The button is then still held, and
    // Rubber_Rectangle moves the opposite corner x1, y1 from the same starting point.
    do {
        Get_Mouse_Event();
    } while (!M_LEFT);
    SetCrossCursorActivity(0);
    const int x0 = M_XPOS, y0 = M_YPOS;
    int x1 = x0, y1 = y0;
    // Keeps the pointer visibility so that it can be put back once the rubber band is finished.
    const int visible = msVisi(0);
    Rubber_Rectangle(x0, y0, &x1, &y1);
    msVisi(visible);
    Push_Mouse_Move_Restriction();
    const int r = Zoom_To_Rectangle(x0, y0, x1, y1);
    // A negative result leaves without drawing. A result of 1 reports the zoom limit but still
    // draws, since the view may have changed up to that limit.
    if (r < 0) return;
    if (r == 1) zoom_limit_message();
    draw_all();
}

// One button of the panel. dx counts from the panel's left edge, y from the top of the window, and
// picture is a PICTURE_KIND. code is the number the switch in Run_Main_Sheet tests. A button with
// a fire function does its work there and repeats while held; one with nullptr is handled by that
// switch.
struct BUTTON_SPEC {
    int code, dx, y;
    const char* comment;
    int picture;
    bool coloured;
    void (*fire)();
};

// A new action button needs a row here and a case with the same code in Run_Main_Sheet. The texts
// are UTF-8 and are converted when the button is made. The literal in row 9 is split because the
// letter c is a hex digit and would otherwise be read as part of the escape before it.
const BUTTON_SPEC BUTTONS[] = {
    {2, 35, 43, "System nach\noben drehen", P_UP, false, fire_2},
    {3, 13, 64, "System nach\nlinks drehen", P_LEFT, false, fire_3},
    {4, 57, 64, "System nach\nrechts drehen", P_RIGHT, false, fire_4},
    {5, 35, 85, "System nach\nunten drehen", P_DOWN, false, fire_5},
    {6, 13, 136, "System n\xc3\xa4her", P_NEAR, false, fire_6},
    {7, 57, 136, "System weiter", P_FAR, false, fire_7},
    {8, 13, 187, "Auschnitt manuell", P_ZOOM, false, nullptr},
    {9, 35, 187, "Ausschnitt zur\xc3\xbc" "ck", P_BACK, false, nullptr},
    {10, 57, 187, "Ausschnitt Gesamtsystem", P_WHOLE, true, nullptr},
    {11, 35, 239, "Lichtquelle\nnach oben\ndrehen", P_LUP, false, fire_11},
    {12, 13, 260, "Lichtquelle\nnach links\ndrehen", P_LLEFT, false, fire_12},
    {13, 57, 260, "Lichtquelle\nnach rechts\ndrehen", P_LRIGHT, false, fire_13},
    {14, 35, 281, "Lichtquelle\nnach unten\ndrehen", P_LDOWN, false, fire_14},
    {15, 12, 335, "drucken", P_PRINT, true, nullptr},
    {16, 46, 335, "Darstellungs-\neigenschaften", P_SETTINGS, true, nullptr},
    {17, 12, 394, "Hilfe", P_HELP, true, nullptr},
    {18, 46, 394, "Ende Darstellung", P_END, true, nullptr},
};

// Holds the converted comments, one for each row of BUTTONS. They live at file scope because the
// sheet is given bare character pointers that must outlast the loop creating the buttons.
std::string g_comments[sizeof BUTTONS / sizeof BUTTONS[0]];

// The scroll area takes a drawing callback, but the picture is painted directly by Draw_Background
// and Draw_Scene, so this one has nothing to do.
int area_draw(int, int, int, int, int, int, int, intptr_t) { return 0; }

// Runs a program of EXEC and waits; its exit code, or -1.
int run_converter(const std::vector<std::string>& args) {
    const char* exec = QVEGetEnv("EXEC");
    if (!exec) return -1;
    // The doubled backslash is a single one in the path; the n after it belongs to the program
    // name and is no line break.
    std::string program = std::string(exec) + "\\nconvert.exe";
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, so that vector must be complete before this loop
    // and must not change until the call is over. The closing null pointer marks the end of the
    // arguments.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv.data());
}

} // namespace

// ---- Palette, frame functions, ending ---------------------------------------------------------

void Set_Palette() {
    pxSCR(0, 0, 0, 0);
    pxSCR(1, 255, 255, 255);
    pxSCR(4, 120, 120, 120);
    pxSCR(5, 70, 70, 70);
    pxSCR(6, 255, 255, 0);
    pxSCR(7, 210, 0, 0);
    pxSCR(8, 0, 0, 255);
    pxSCR(9, 128, 224, 128);
    // These indices repeat the pxSCR entries above and must be changed together with them: RED_CI
    // is 7 because entry 7 holds 210, 0, 0. The menu colours below are looked up at run time
    // instead.
    BLACK_CI = 0, WHITE_CI = 1, YELLOW_CI = 6, RED_CI = 7, BLUE_CI = 8, GREEN_CI = 9;
    BUTTON_CI = GetQVEColor(-4);
    MENUE_CI = GetQVEColor(-1);
    MENUE_SHAD_CI = GetQVEColor(-15);
    MENUE_LIN_CI = GetQVEColor(-3);
    MENUE_SUN_CI = GetQVEColor(-2);
    Set_Menue_Colours(11, 12, 13, 14, 1, 10);
    Set_Menue_Shadow(7, 7, 14, 28);
    Activate_Call_Allways_Function(0);
}

// Just notes the new size and raises two flags, because the sheet still on the screen is laid out
// for the old one. g_return_flag makes Edit_Prop_Sheet end, Run_Main_Sheet then returns 1, and
// Bildraum_Main builds the sheet again with the new NPIXEL_X and NPIXEL_Y.
int Resize_Picture_View(int width, int height) {
    NPIXEL_X = width;
    NPIXEL_Y = height;
    g_resized = 1;
    g_return_flag = 1;
    return 0;
}

namespace {
// The part shared by both ways to end. The info picture is centred in a box of 100 x 100 pixels: a
// width of 800 gives columns 350 to 449.
void end_program_files() {
    Exit_Prop_Sheets();
    pxDrawTransparentDIB("bildraum_info.bmp", NPIXEL_X / 2 - 50, NPIXEL_Y / 2 - 50, NPIXEL_X / 2 + 49,
                         NPIXEL_Y / 2 + 49, 0, static_cast<PX_COLOR>(0x80000000u), 192, 192, 192);
    pxFlsh();
    Write_Settings();
}
} // namespace

// Installed as the window's close function. It does the final work but returns to its caller
// instead of ending the process itself, as Exit_Picture_View does.
int Close_Picture_View() {
    end_program_files();
    return 0x8000;
}

// Does not return, and callers count on that: scene_reloaded prepares nothing after it, and
// Bildraum_Main has no return value behind its last call.
void Exit_Picture_View() {
    end_program_files();
    Exit_Grafik_Mode();
    std::exit(0);
}

// Ends without end_program_files, so the settings of the session are not written and the sheets
// are not closed first.
void Memory_Exhausted() {
    Init_Message();
    Fill_Message(CP850("Die Aktion erfordert eine Speicherkapazität, die"));
    Fill_Message(CP850("vom Rechner zur Zeit nicht zur Verfügung gestellt"));
    Fill_Message(CP850("wird. Die Sitzung muß leider abgebrochen werden."));
    Draw_Message();
    Exit_Grafik_Mode();
    std::exit(0);
}

// ---- Background --------------------------------------------------------------------------------

void Draw_Background() {
    // Mode 1 shows the file made by Prepare_Background_Picture; other modes fill the rectangle
    // with the background colour. The picture call gets that colour too.
    if (PSET.background_mode == 1) {
        const std::string name = Local_Picture_Name(key_file("foto.bmp").c_str());
        pxDrawDIB(name.c_str(), VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom, 0x40 | 0x1 | 0x80 | 0x8,
                  rgb(PSET.background));
        return;
    }
    pxFgc(rgb(PSET.background));
    pxRect(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
}

// Scales the chosen picture to the present picture rectangle, so it has to run again after a
// resize or a change of settings. Without EXEC or DATA it returns and leaves an existing
// background file as it is.
void Prepare_Background_Picture() {
    if (PSET.background_mode != 1) return;
    const char* exec = QVEGetEnv("EXEC");
    if (!exec) return;
    const char* data_env = QVEGetEnv("DATA");
    if (!data_env) return;
    const std::string data = data_env;
    const std::string out = key_file("foto.bmp");
    char jpg[600];
    std::snprintf(jpg, sizeof jpg, "%s\\foto\\%d.jpg", data.c_str(), PSET.picture_number);
    // The previous picture stays until the new one is there: the
    // converter writes into a side file that replaces it on success.
    const std::string side = key_file("foto.new.bmp");
    // A side file left from an earlier run must go first, or the existence test below could take
    // it for the new result.
    std::remove(side.c_str());
    // The bounds of the rectangle are inclusive, hence the + 1: columns 4 to 702 are 699 pixels
    // wide.
    const int code = run_converter({"-quiet", "-out", "bmp", "-o", side, "-resize",
                                    std::to_string(VIEW.pic_right - VIEW.pic_left + 1),
                                    std::to_string(VIEW.pic_bottom - VIEW.pic_top + 1), jpg});
    if (code == 0 && file_exists(side)) {
        std::rename(side.c_str(), out.c_str());
        // The new picture has the same file name as the old one, so pictures held open have to be
        // let go after the rename for the next drawing to use the new content.
        QVECloseAllDIBs();
    } else {
        std::remove(side.c_str());
    }
}

// ---- Main sheet ---------------------------------------------------------------------------------

int Run_Main_Sheet() {
    // After a resize the sheet that ended has put back the viewport and
    // the mouse range of the old size: the new screen is taken whole.
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxBgc(MENUE_CI);
    pxFgc(MENUE_CI);
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Set_Prop_Sheet_Screen_Base(5, 5, NPIXEL_X - 12, NPIXEL_Y - 22);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 55, -2);
    Add_Escape_Area_to_PS(4, 25, NPIXEL_X - 95, NPIXEL_Y - 19, 1, 19);
    // The rectangle is first set 17 pixels too wide and too high, room for the scroll bars, and
    // cut back after activation. For NPIXEL_X = 800 pic_right is 719 here and 702 later. The
    // area's width of 719 - 4 - 16 = 699 is the inclusive width of columns 4 to 702.
    VIEW.pic_left = 4, VIEW.pic_top = 25, VIEW.pic_right = NPIXEL_X - 98 + 17, VIEW.pic_bottom = NPIXEL_Y - 22 + 17;
    g_area = Add_Scrollable_Area_to_PS(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right - 17, VIEW.pic_bottom - 17, 1, 0,
                                       VIEW.pic_right - VIEW.pic_left - 16, VIEW.pic_bottom - VIEW.pic_top - 16,
                                       area_draw, 0, 0);
    Add_VSlider_to_Scrollable_Area(g_area, 0, 10, 1, 0);
    Add_HSlider_to_Scrollable_Area(g_area, 0, 10, 1, 0);
    pxDrawTransparentDIB("bildraum.bmp", NPIXEL_X - 75, 22, NPIXEL_X + 6, 479, 0x40 | 0x1 | 0x80 | 0x8,
                         static_cast<PX_COLOR>(0x80000000u), 192, 192, 192);
    // Each button is an 18 x 18 box whose face is snapped from the panel
    // with its picture drawn on it (the coloured ones on a raised plate).
    const int p = NPIXEL_X - 81;
    int i = 0;
    for (const BUTTON_SPEC& b : BUTTONS) {
        const int m = Add_Single_Button_to_PS(p + b.dx, b.y, 1, b.code, nullptr, &g_empty_picture);
        const int x0 = p + b.dx + 1, y0 = b.y + 1;
        if (b.coloured) {
            pxFgc(Nearest_RGB_Color(236, 236, 236));
            pxRect(x0, y0, x0 + 17, y0 + 17);
            pxFgc(Nearest_RGB_Color(128, 128, 128));
            pxLine(x0, y0 + 17, x0 + 17, y0 + 17);
            pxLine(x0 + 17, y0, x0 + 17, y0 + 17);
        }
        pxFgc(b.coloured ? Nearest_RGB_Color(0, 0, 120) : BLACK_CI);
        pxMask(x0, y0, x0 + 17, y0 + 17, g_pictures[b.picture].bits, 3);
        // Takes the face from what is on the screen, so plate and picture must be finished by this
        // line.
        Snap_Colored_Layout_of_Single_Button(m);
        g_comments[i] = plat_utf8_to_cp850(b.comment);
        Set_Comment_to_Button_PS(m, g_comments[i].c_str());
        if (b.fire) Add_FireFunction_to_Single_Button_PS(m, b.fire);
        ++i;
    }
    // Gives the sheet the address of the flag, which is how the size function can end an edit that
    // is in progress.
    Set_Prop_Sheet_ReturnFlag(&g_return_flag);
    Activate_Prop_Sheet();
    // The scroll bars take their 17 pixels off the picture rectangle.
    VIEW.pic_right -= 17;
    VIEW.pic_bottom -= 17;
    // Converter size and view fit both depend on the picture rectangle, so they have to come after
    // the 17 pixels are taken off.
    Prepare_Background_Picture();
    Fit_View();
    Draw_Background();
    Draw_Scene();
    pxFlsh();
    // Polling starts after the first picture is drawn. A reload during editing then comes back
    // through SCENE_RELOADED to scene_reloaded.
    Set_CallSometimesFunc_to_PS([] { Poll_Scene_File(); });
    g_in_main_sheet = 1;
    int resized = 0;
    for (;;) {
        // The window can be resized just while the sheet is being edited. Before an action runs,
        // smallest and largest size are both set to the present one, because a new size is acted
        // on nowhere but in this loop.
        QVESetMinMaxSize(550, 430, 2000, 1500);
        // Must be cleared before each edit, otherwise a flag left from before would end it at
        // once.
        g_return_flag = 0;
        const int code = Edit_Prop_Sheet();
        // A code of 0 without a resize does not leave the loop: it falls to the default case and
        // the sheet is edited again.
        if (code == 0 && g_resized) {
            resized = 1;
            break;
        }
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        const int action = code;
        if (action == 18) break;
        switch (action) {
        case 8:
            zoom_window();
            break;
        case 9:
            // When there is no earlier view to return to, the picture on the screen is left as it
            // is.
            if (Pop_View_Entry()) draw_all();
            break;
        case 10:
            Fit_View();
            draw_all();
            break;
        case 15:
            Show_Output_Menu();
            break;
        case 16:
            // The settings can change faces, background and light, so after a confirmed edit the
            // stages are run again before drawing. Subdivision comes first because projection and
            // shading work on the faces it leaves.
            if (Edit_Display_Settings()) {
                PSET.subdivide ? Subdivide_Long_Faces(1, PSET.max_length) : Subdivide_Long_Faces(0, 0);
                Prepare_Background_Picture();
                Project_Scene();
                Set_Light_Direction();
                Shade_Scene();
                Fit_View();
                Sort_Scene();
                draw_all();
            }
            break;
        case 17:
            Show_Help_Menu();
            break;
        default:
            break;
        }
    }
    // The flag and the idle function go before the sheet does, so no poll can reload and paint
    // while the sheet is being taken down.
    g_in_main_sheet = 0;
    Set_CallSometimesFunc_to_PS(nullptr);
    Undefine_Prop_Sheet();
    g_area = -1;
    // 1 asks Bildraum_Main to build the sheet again for the new size; 0, reached through button
    // 18, ends the program.
    return resized;
}

// ---- Start-up --------------------------------------------------------------------------------

int Bildraum_Main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s Bauteilkennung\n", argv[0]);
        return 0;
    }
    // A longer key is cut to 63 characters; the file names are formed from the cut key.
    std::snprintf(COMPONENT_KEY, sizeof COMPONENT_KEY, "%s", argv[1]);
    Set_Picture_View_Frame();
    Init_View_State();
    Default_Settings(PSET);
    make_pictures();
    Set_MouseWheel_Activity(1);
    if (Init_Grafik_Mode() != 0) return 0;
    DispatchPXMessage();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Mouse_Position(NPIXEL_X / 2, NPIXEL_Y / 2);
    Init_RFont();
    Init_Prop_Sheets();
    Set_Palette();
    if (const char* data = QVEGetEnv("DATA")) Init_Hilfsblick(data, "Werkzeuge.hlp");
    QVESetSizeFct(Resize_Picture_View);
    QVESetCloseFct(Close_Picture_View);
    SCENE_RELOADED = scene_reloaded;
    SUBDIVISION_FAILED = subdivision_failed;
    DRAW_MEMORY_EXHAUSTED = [] { Memory_Exhausted(); };

    // The order decides which value wins: the defaults were set above, the stored settings come
    // next, and header lines of the first scene file are written over them in PSET.
    Read_Settings();
    Read_Scene_File();
    Apply_Scene_Frame_Requests();
    DispatchPXMessage();
    if (SCENE_REQUEST.close_window) Exit_Picture_View();
    // Called directly because Read_Scene_File does not call SCENE_RELOADED; that hook is used by
    // Poll_Scene_File alone.
    Prepare_Scene();
    // A resize reported during start-up needs no second pass, since the first sheet already takes
    // its size from NPIXEL_X and NPIXEL_Y.
    g_resized = 0;
    while (Run_Main_Sheet()) g_resized = 0;
    Exit_Picture_View();
}
