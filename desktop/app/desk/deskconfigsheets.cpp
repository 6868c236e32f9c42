// The desk configuration's file side: the print manager's settings job of
// the hardware sheet, the mark switches and the desk colours.
#include "deskconfigsheets.h"

#include "deskconf.h"
#include "deskdraw.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvefont.h"
#include "qverpc.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An unset variable becomes an empty string, since a std::string must not be built from null.
std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// Starts a program from the EXEC directory and comes back when it has ended. The path is held in a
// local string because argv needs writable characters that last through the call.
int run_waiting(const char* program) {
    std::string path = env("EXEC") + "\\" + program;
    char* argv[] = {path.data(), nullptr};
    return QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv);
}

} // namespace

// Writes the fixed job text, in which only the colour numbers of the first line come from the
// desk's constants. Returns 0 if the file can't be opened, written or closed.
int Write_Hardware_Print_Job(const char* path) {
    FILE* f = std::fopen(plat_native(path).c_str(), "w");
    if (!f) return 0;
    std::fprintf(f, "%d %d %d ", BLACK_CI, 6, 2);
    std::fprintf(f, "%d %d %d ", 7, 15, 1);
    std::fprintf(f, "%d %d %d ", 4, BUTTON_CI, MENUE_CI);
    std::fprintf(f, "%d %d %d\n", MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI);
    std::fprintf(f, " 3 0 0\n");
    std::fprintf(f, "$PRNTWIN.DEF\n");
    std::fprintf(f, "\xAEWindows-Drucker\xAF\n");
    std::fprintf(f, "PRN%d_WIN.DEF\n", 1);
    std::fprintf(f, "0000\n");
    std::fprintf(f, "KVL-TEST\n");
    std::fprintf(f, "WINSPOOL 0 0 0 0 0\n");
    // The error flag has to be read before fclose() ends the stream. The close counts as well,
    // because buffered text may reach the disk only then.
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

// Writes the job into TEMP first and starts the print program only if that worked; otherwise a
// message names the file and the result is 0. The program's own exit code is not passed on, so 1
// means only that the job was written.
int Hardware_Printer_Action() {
    const std::string job = env("TEMP") + "\\#PRINT.JOB";
    if (!Write_Hardware_Print_Job(job.c_str())) {
        const char* lines[] = {"AUTSCH !! - Die Datei", job.c_str(), "kann nicht erzeugt werden."};
        Desk_Message(lines, 3);
        return 0;
    }
    // Empties the desktop's pending output before another program starts to write.
    std::fflush(nullptr);
    run_waiting("Druckhof");
    Reset_Screen_Care_Intervall();
    return 1;
}

void Hardware_Plotter_Action() { run_waiting("PLANSCHAU"); }

// Takes the values in the order save, lock, result, mem. Only a changed switch is copied and
// exported, as five digits (1 becomes "00001"), while the configuration is written in either case.
void Store_Mark_Switches(const int values[4]) {
    int* switches[4] = {&Desk_Mark_Switches.save, &Desk_Mark_Switches.lock, &Desk_Mark_Switches.result,
                        &Desk_Mark_Switches.mem};
    static const char* const names[4] = {"INFO.SAVE", "INFO.LOCK", "INFO.RESULT", "INFO.MEM"};
    for (int i = 0; i < 4; ++i) {
        if (*switches[i] == values[i]) continue;
        *switches[i] = values[i];
        char buf[16];
        std::snprintf(buf, sizeof buf, "%05d", values[i]);
        QVESetEnv(names[i], buf, 1);
    }
    Write_Desk_Config();
}

// Maps a point relative to the sheet's corner to a palette index, or to -1 outside the fields. The
// palette is four blocks of 8 by 8 fields, 18 pixels apart, with a block every 152 pixels. For
// (200, 260): block 184 / 152 = 1, row 27 / 18 = 1, column 32 / 18 = 1, so the index is 64 + 8 + 1
// = 73.
int Colour_Palette_Index_At(int x, int y, int sheet_width) {
    if (x < 16 || y < 233 || x > sheet_width - 16 || y > 377) return -1;
    const int block = (x - 16) / 152, row = (y - 233) / 18, column = ((x - 16) % 152) / 18;
    // Eight columns take 144 of a block's 152 pixels, so the 8 pixels between blocks come out as
    // column 8. In the same way y = 377 gives row 8.
    if (column > 7 || block > 3 || row > 7) return -1;
    return 64 * block + 8 * row + column;
}

// Returns the number of the colour shown at a point of the preview, counted from 1, or 0 for none.
// The small rectangles must be tested before the wide areas they lie in: (100, 150) is 4, though
// the test for x < 210 further down would call it 5.
int Colour_Preview_Choice_At(int x, int y) {
    if (x >= 78 && x <= 142 && y >= 124 && y <= 188) return 4;
    if (x >= 228 && x <= 292 && y >= 82 && y <= 146) return 2;
    if (x >= 314 && x <= 378 && y >= 73 && y <= 137) return 2;
    if (x >= 414 && x <= 478 && ((y >= 63 && y <= 127) || (y >= 135 && y <= 199))) return 3;
    if (x < 210 && y > 60) return 5;
    if (x > 240 && x < 408 && y > 60) return 1;
    return 0;
}

// Makes the colours current before the file call and passes that call's result on.
int Store_Desk_Colours(const int colours[5]) {
    for (int i = 0; i < 5; ++i) Desk_Colours[i] = colours[i];
    return Desk_Colours_File(0);
}

// ---- The two symbol sheets ---------------------------------------------------

namespace {

struct SymbolSpec {
    const char* mask;  // symbol file in DATA, without .MSK
    const char* label; // shown under it
    int dx, dy;        // from the sheet's top left
};

struct SymbolSheet;
// The symbol sheet open now (its set-aside folder list is put back while the
// desk is redrawn behind it).
SymbolSheet* g_symbol_sheet = nullptr;

// A sheet of symbols on a blue field: the open folder's list is set aside
// while it is open and the symbols live in the then empty list, so that the
// desk's drawing serves them.
struct SymbolSheet {
    // The folder's list ends and active object as open() found them. close() puts them back, and
    // Desk_Colours_Sheet() uses and updates the list ends in between.
    DESKTOP_OBJECT *head = nullptr, *tail = nullptr, *active = nullptr;
    std::vector<DESKTOP_OBJECT*> symbols;
    // The corners where the sheet was last drawn by this code; follow() brings them up to date
    // after a move.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The address of moved_x and moved_y goes to Prop_Sheet_Displacement(), and seen_x and seen_y
    // hold the part already applied. The struct must therefore stay in place while its sheet is
    // open.
    int moved_x = 0, moved_y = 0, seen_x = 0, seen_y = 0;

    void open(int left, int top, int right, int bottom, const char* title, const char* help,
              const std::vector<SymbolSpec>& specs) {
        msHdCu();
        x1 = left, y1 = top, x2 = right, y2 = bottom;
        // May change the corners, so every position below is worked out after this call.
        Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
        Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, title, int(specs.size()) + 3, 1);
        Set_MoveButton_ReturnCode(7);
        Add_Single_Button_to_PS(x2 - 60, y2 - 27, 1, 8, "Ende", nullptr);
        Add_Help_to_PS(x1 + 10, y2 - 27, 1, 0, "Hilfe", help);
        for (size_t i = 0; i < specs.size(); ++i)
            Add_Escape_Area_to_PS(x1 + specs[i].dx, y1 + specs[i].dy, x1 + specs[i].dx + 63, y1 + specs[i].dy + 63, 1,
                                  int(i) + 1);
        Activate_Prop_Sheet();
        Prop_Sheet_Displacement(&moved_x, &moved_y);
        // The folder's list must be saved and emptied before the first New_Desk_Object(), or the
        // symbols would mix with the folder's objects.
        head = DESKV.head, tail = DESKV.tail, active = Active_Desk_Object;
        DESKV.head = DESKV.tail = nullptr;
        g_symbol_sheet = this;
        Active_Desk_Object = nullptr;
        field();
        // The masks are named without a path, so DATA is the working directory while the objects
        // are made; the former one is restored after the loop.
        char here[4096];
        const bool have = getcwd(here, sizeof here) != nullptr;
        if (chdir(plat_native(env("DATA")).c_str()) != 0) {
        }
        for (const SymbolSpec& s : specs) {
            DESKTOP_OBJECT* o = New_Desk_Object(s.mask);
            if (!o) continue;
            o->kind = DESK_KIND_TOOL3;
            // Object positions are absolute screen coordinates, which is why follow() has to shift
            // them with the sheet.
            o->x = int16_t(x1 + s.dx);
            o->y = int16_t(y1 + s.dy);
            std::snprintf(o->display_name, sizeof o->display_name, "%s", s.label);
            symbols.push_back(o);
            Draw_Desk_Object(o);
        }
        if (have) (void)!chdir(here);
        pxFlsh();
        msShCu();
    }
    // Paints the area between the title and the button row, 37 pixels in from the top and the
    // bottom, then its edges: one colour at the right and below, another at the left and above. It
    // covers the symbols, so they have to be drawn after it.
    void field() {
        pxFgc(Nearest_RGB_Color(64, 128, 192));
        pxRect(x1 + 7, y1 + 37, x2 - 7, y2 - 37);
        pxFgc(GetQVEColor(-2));
        pxLine(x1 + 7, y2 - 37, x2 - 7, y2 - 37);
        pxLine(x2 - 7, y1 + 37, x2 - 7, y2 - 37);
        pxFgc(GetQVEColor(-3));
        pxLine(x1 + 7, y1 + 37, x2 - 7, y1 + 37);
        pxLine(x1 + 7, y1 + 37, x1 + 7, y2 - 37);
    }
    // Code 7: the symbols follow the sheet.
    void follow() {
        // The displacement is a running total: if moved_x goes from 30 to 45, only the 15 not yet
        // seen are added.
        const int dx = moved_x - seen_x, dy = moved_y - seen_y;
        seen_x = moved_x, seen_y = moved_y;
        x1 += dx, x2 += dx, y1 += dy, y2 += dy;
        for (DESKTOP_OBJECT* o : symbols) {
            o->x = int16_t(o->x + dx);
            o->y = int16_t(o->y + dy);
        }
        field();
        for (DESKTOP_OBJECT* o : symbols) Draw_Desk_Object(o);
        pxFlsh();
    }
    // Draws symbol i as the active object or as a normal one. The active pointer is set first
    // because the drawing goes by it; an index past the list does nothing.
    void show(size_t i, bool on) {
        if (i >= symbols.size()) return;
        Active_Desk_Object = on ? symbols[i] : nullptr;
        Draw_Desk_Object(symbols[i]);
        pxFlsh();
    }
    // Holds the caller until the left button is up, so one long press isn't taken as a second
    // choice. The present button state goes into the message as the one to change from, and the
    // end of the message loop also ends the wait.
    void wait_release() {
        while (M_LEFT) {
            QVE_MESSAGE r{};
            r.left = M_LEFT;
            if (GetQVEMessage(QVE_LEFT_CHANGE, &r) & QVE_LOOP_ENDED) break;
        }
    }
    // The symbols leave the list while DESKV still points to it; only then do the folder's own
    // ends come back. With the order reversed, they would be taken out of the folder's list.
    void close() {
        Undefine_Prop_Sheet();
        for (DESKTOP_OBJECT* o : symbols) {
            Remove_Object_From_List(o);
            Free_Desk_Object(o);
        }
        symbols.clear();
        g_symbol_sheet = nullptr;
        DESKV.head = head, DESKV.tail = tail;
        // Show may have left a symbol as the active object, and that symbol has just been freed.
        Active_Desk_Object = active;
        pxFlsh();
    }
};

} // namespace

// Runs the sheet until "Ende" or a negative code. Codes 1 and 2 keep their symbol highlighted
// while the started program runs, since both actions wait for its end.
void Hardware_Configuration_Sheet() {
    SymbolSheet s;
    s.open(NPIXEL_X / 2 - 130, NPIXEL_Y / 2 - 205, NPIXEL_X / 2 + 50, NPIXEL_Y / 2 - 35, "Hardware Konfiguration",
           "_HARDCONFIG", {{"#PRINTER", "Drucker", 20, 50}, {"#PLOTTER", "Plotter", 100, 50}});
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 8 || code < 0) break;
        if (code == 1) {
            s.show(0, true);
            Hardware_Printer_Action();
            s.show(0, false);
        } else if (code == 2) {
            s.show(1, true);
            Hardware_Plotter_Action();
            s.show(1, false);
        } else if (code == 7) {
            s.follow();
        }
        // Reached after each code that doesn't end the loop, before the sheet is asked again.
        s.wait_release();
    }
    s.close();
}

// Works like the hardware sheet, but its three symbols open further sheets on top of this one. s
// stays registered in g_symbol_sheet meanwhile, which lets the colours sheet redraw the desk
// behind it.
void Desk_Configuration_Sheet() {
    SymbolSheet s;
    s.open(NPIXEL_X / 2 - 195, NPIXEL_Y / 2 - 205, NPIXEL_X / 2 + 115, NPIXEL_Y / 2 - 35,
           "Schreibtisch Konfiguration", "_DESKCONFIG",
           {{"#ICINFOS", "Symbol-Layout", 30, 50}, {"#MENUCOL", "Menues+Farben", 125, 50},
            {"#ANIMATE", "Einstellungen", 220, 50}});
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 8 || code < 0) break;
        if (code >= 1 && code <= 3) {
            s.show(size_t(code - 1), true);
            if (code == 1) {
                Mark_Switches_Sheet();
            } else if (code == 2) {
                Desk_Colours_Sheet();
            } else {
                // The hook may be unset; the configuration is written all the same.
                if (Desk_Config_Hooks.settings_sheet) Desk_Config_Hooks.settings_sheet();
                Write_Desk_Config();
            }
            s.show(size_t(code - 1), false);
        } else if (code == 7) {
            s.follow();
        }
        s.wait_release();
    }
    s.close();
}

// ---- Mark switches ------------------------------------------------------------

namespace {
// Top left corner for the next opening, kept while the program runs. A negative x means that the
// sheet has no position yet and starts near the middle of the screen.
int g_marks_x = -1, g_marks_y = -1;
}

namespace {

// A black arrow from (x1, y1) to (x2, y2) with its head at the end.
void draw_arrow(int x1, int y1, int x2, int y2) {
    pxLine(x1, y1, x2, y2);
    // The head is two strokes from the tip, each 8 pixels back along the shaft and 4 to one side.
    // An arrow from (0, 0) to (20, 0) gets them to (12, 4) and (12, -4).
    const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    // Start and end on the same point would divide by zero below.
    if (len < 1) return;
    const double ux = dx / len, uy = dy / len;
    for (int side : {-1, 1}) {
        const int hx = int(std::lround(x2 - 8 * ux + side * 4 * uy)),
                  hy = int(std::lround(y2 - 8 * uy - side * 4 * ux));
        pxLine(x2, y2, hx, hy);
    }
}

} // namespace

// The buttons work on a copy of the switches, so cancelling with code 2 needs no undoing. The
// symbol and the arrows are drawn once, after the sheet itself is up.
void Mark_Switches_Sheet() {
    if (g_marks_x < 0) g_marks_x = NPIXEL_X / 2 - 115, g_marks_y = NPIXEL_Y / 2 - 110;
    int x1 = g_marks_x, y1 = g_marks_y, x2 = x1 + 310, y2 = y1 + 160;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    int values[4] = {Desk_Mark_Switches.save, Desk_Mark_Switches.lock, Desk_Mark_Switches.result,
                     Desk_Mark_Switches.mem};
    // The previous setting is kept and handed back once everything is drawn.
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Bauteilsymbol Zusatzanzeige", 8, 1);
    Add_Single_Button_to_PS(x2 - 40, y2 - 28, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Single_Button_to_PS(x1 + 15, y2 - 28, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS((x1 + x2) / 2 - 10, y2 - 28, 1, 0, nullptr, "_CONFIG_SYMBOLINFOS");
    // save, lock at the left; mem, result at the right.
    const int switch_at[4][2] = {
        {x1 + 40, y1 + 50}, {x1 + 40, y1 + 89}, {x2 - 80, y1 + 50}, {x2 - 80, y1 + 89}};
    // The screen order differs from that of values: the upper right switch is mem, values[3], and
    // the lower right one is result, values[2]. Store_Mark_Switches() relies on the order of
    // values, so only the pointers are crossed.
    int* const switch_value[4] = {&values[0], &values[1], &values[3], &values[2]};
    int ends[4][2] = {};
    for (int i = 0; i < 4; ++i) {
        Add_Logical_Button_to_PS(switch_at[i][0], switch_at[i][1], 1, 10, switch_value[i], "an ",
                                 "aus", nullptr, nullptr);
        // The arrow leaves the switch (three characters wide) on the
        // symbol's side.
        ends[i][0] = i < 2 ? switch_at[i][0] + 46 : switch_at[i][0] - 6;
        ends[i][1] = switch_at[i][1] + 9;
    }
    Activate_Prop_Sheet();
    // The symbol "Symbol-Layout" without its label in the middle, framed,
    // with an arrow from each switch.
    const int sx = (x1 + x2) / 2 - 30, sy = (y1 + y2) / 2 - 32;
    char here[4096];
    const bool have = getcwd(here, sizeof here) != nullptr;
    if (chdir(plat_native(env("DATA")).c_str()) != 0) {
    }
    // The object exists just for this one drawing. It is unlinked before it is freed, or the
    // desk's list would keep a dangling pointer.
    if (DESKTOP_OBJECT* o = New_Desk_Object("#ICINFOS")) {
        o->kind = DESK_KIND_TOOL3;
        o->x = int16_t(sx), o->y = int16_t(sy);
        o->display_name[0] = 0;
        // With no active object the symbol is drawn in its normal look; the former one comes back
        // straight after.
        DESKTOP_OBJECT* const was = Active_Desk_Object;
        Active_Desk_Object = nullptr;
        Draw_Desk_Object(o);
        Active_Desk_Object = was;
        Remove_Object_From_List(o);
        Free_Desk_Object(o);
    }
    if (have) (void)!chdir(here);
    pxFgc(MENUE_LIN_CI);
    // The symbol covers sx to sx + 63, so the frame at -2 and +65 leaves one pixel free all round.
    pxLine(sx - 2, sy - 2, sx + 65, sy - 2);
    pxLine(sx - 2, sy - 2, sx - 2, sy + 65);
    pxFgc(0x10000000 + 15);
    pxLine(sx - 2, sy + 65, sx + 65, sy + 65);
    pxLine(sx + 65, sy - 2, sx + 65, sy + 65);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    // In the order of switch_at: the two left switches point at the left edge, the two right ones
    // at the right edge, each pair with the upper one first.
    const int aim[4][2] = {
        {sx - 4, sy + 12}, {sx - 4, sy + 50}, {sx + 67, sy + 12}, {sx + 67, sy + 50}};
    for (int i = 0; i < 4; ++i)
        draw_arrow(ends[i][0], ends[i][1], aim[i][0], aim[i][1]);
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    // Code 10 only reports that a switch was flipped, so editing goes on.
    do code = Edit_Prop_Sheet();
    while (code == 10);
    // The checked corner plus the distance moved, remembered also when the changes are dropped.
    g_marks_x = x1 + dx, g_marks_y = y1 + dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 2) Store_Mark_Switches(values);
}

// ---- Colours -----------------------------------------------------------------

namespace {
// Centre of the sheet for its next opening, not its corner; negative until the first one.
int g_colours_cx = -1, g_colours_cy = -1;
}

DESK_CONFIG_HOOKS Desk_Config_Hooks;

// Edits a copy of the five colours and stores it only on code 3. After each other code that keeps
// the sheet open, the preview, the numbers and the palette are painted again from that copy.
void Desk_Colours_Sheet() {
    if (g_colours_cx < 0) g_colours_cx = NPIXEL_X / 2, g_colours_cy = NPIXEL_Y / 2;
    int x1 = g_colours_cx - 314, y1 = g_colours_cy - 212, x2 = x1 + 628, y2 = y1 + 425;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    int colours[5];
    for (int i = 0; i < 5; ++i) colours[i] = Desk_Colours[i];
    // Index of the colour being edited, 0 to 4. The radio buttons carry the same choice as codes
    // 11 to 15, so edited and radio must change together.
    int edited = 0;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Schreibtisch-Farben", 14, 1);
    Add_Single_Button_to_PS(x1 + 499, y1 + 45, 1, 1, nullptr, &SYMBOLIC_MORE_RASTER);
    // Both areas report only that they were clicked, 10 for the palette and 20 for the preview.
    // What was hit is worked out from the mouse position in the loop.
    Add_Escape_Area_to_PS(x1 + 16, y1 + 233, x2 - 16, y1 + 377, 1, 10);
    Add_Escape_Area_to_PS(x1 + 13, y1 + 42, x1 + 488, y1 + 208, 1, 20);
    int radio = 11, radios[5];
    for (int i = 0; i < 5; ++i)
        radios[i] = Add_Alternativ_Button_to_PS(x1 + 499, y1 + 88 + 24 * i, 1, 11 + i, 1, 11 + i,
                                                nullptr, &RADIO_BUTTON_LAYOUT, &radio);
    Add_Single_Button_to_PS(x2 - 40, y2 - 28, 1, 3, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Single_Button_to_PS(x1 + 15, y2 - 28, 1, 4, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS((x1 + x2) / 2 - 10, y2 - 28, 1, 0, nullptr, "CONFIG_WINCOLORS");
    Activate_Prop_Sheet();
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    auto label = [&](int x, int y, const char* text) {
        Pop_RFont(0x1000);
        pxFgc(black);
        pxText(x1 + x, y1 + y, text, int(std::strlen(text)));
        Push_RFont();
    };
    // The column right of the preview is too narrow for the preset's text
    // beside its button: it stands above it.
    label(499, 42, "trov-Voreinstellung");
    label(499, 80, "Farbauswahl");
    label(530, 226, "R   G   B");
    auto paint = [&] {
        // The preview: three pictures of the installation, the last one in
        // the five edited colours.
        pxFgc(GetQVEColor(-1));
        pxRect(x1 + 13, y1 + 42, x1 + 488, y1 + 208);
        Set_RPC_Color(-1, 6, 6, 5, BLACK_CI, 3, 15);
        Draw_RPC_File("COL_RP2.RPC", x1 + 15, y1 + 44);
        Set_RPC_Color(-1, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, -1, -1, 1);
        Draw_RPC_File("COL_RP3.RPC", x1 + 15, y1 + 44);
        // The picture takes the second colour before the first, so the order of these arguments is
        // not that of the array.
        Set_RPC_Color(-1, colours[1], colours[0], colours[2], colours[3], colours[4],
                      GetQVEColor(-1));
        Draw_RPC_File("COL_RPC.RPC", x1 + 15, y1 + 44);
        Init_RPC_Color();
        // Each colour's red, green and blue beside its radio button.
        for (int i = 0; i < 5; ++i) {
            int r = 0, g = 0, b = 0;
            pxQCR(colours[i], &r, &g, &b);
            char text[16];
            std::snprintf(text, sizeof text, "%3d %3d %3d", r, g, b);
            pxFgc(Nearest_RGB_Color(255, 255, 255));
            pxRect(x1 + 520, y1 + 88 + 24 * i, x1 + 610, y1 + 104 + 24 * i);
            pxFgc(GetQVEColor(-2));
            pxLine(x1 + 520, y1 + 88 + 24 * i, x1 + 610, y1 + 88 + 24 * i);
            pxLine(x1 + 520, y1 + 88 + 24 * i, x1 + 520, y1 + 104 + 24 * i);
            Pop_RFont(0x1000);
            pxFgc(black);
            pxText(x1 + 528, y1 + 100 + 24 * i, text, int(std::strlen(text)));
            Push_RFont();
        }
        for (int i = 0; i < 256; ++i) {
            // The reverse of Colour_Palette_Index_At(), so the two must use the same measures:
            // index 73 gives block 1, row 1, column 1 and a field at (186, 251) in the sheet.
            const int b = i / 64, r = (i % 64) / 8, k = i % 8;
            const int sx = x1 + 16 + 152 * b + 18 * k, sy = y1 + 233 + 18 * r;
            pxFgc(GetQVEColor(-1));
            pxRect(sx - 2, sy - 2, sx + 17, sy + 17);
            pxFgc(0x10000000 + i);
            pxRect(sx, sy, sx + 15, sy + 15);
            // A colour picked from the palette is its index plus 0x10000000, so the low byte gives
            // the field to mark.
            if (i == (colours[edited] & 0xff)) {
                pxFgc(black);
                for (int d = 1; d <= 2; ++d) {
                    pxLine(sx - d, sy - d, sx + 15 + d, sy - d);
                    pxLine(sx - d, sy + 15 + d, sx + 15 + d, sy + 15 + d);
                    pxLine(sx - d, sy - d, sx - d, sy + 15 + d);
                    pxLine(sx + 15 + d, sy - d, sx + 15 + d, sy + 15 + d);
                }
            }
        }
        pxFlsh();
    };
    paint();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 3 || code == 4 || code < 0) break;
        if (code == 1) {
            for (int i = 0; i < 5; ++i) colours[i] = DESK_COLOUR_PRESET[i];
        } else if (code == 10) {
            // x1 and y1 still hold the position before this pass, so a move made meanwhile is
            // subtracted too. With x1 = 100, dx = 20 and the mouse at 320, the point is 200 in the
            // sheet.
            const int index = Colour_Palette_Index_At(M_XPOS - x1 - dx, M_YPOS - y1 - dy, x2 - x1);
            // A click between the fields gives -1 and leaves the colour as it was.
            if (index >= 0) colours[edited] = 0x10000000 + index;
        } else if (code >= 11 && code <= 15) {
            edited = code - 11;
        } else if (code == 20) {
            const int c = Colour_Preview_Choice_At(M_XPOS - x1 - dx, M_YPOS - y1 - dy);
            if (c) {
                // A choice of 3 edits index 2 and selects the button with code 13.
                edited = c - 1, radio = 10 + c;
                // The radio buttons drawn anew with the choice.
                for (int r : radios)
                    Change_Activity_PS(r, 1);
            }
        }
        // The move goes into the corners and the centre and is then zeroed, so the next pass
        // doesn't count it twice. paint() draws from x1 and y1 and must come after this.
        x1 += dx, x2 += dx, y1 += dy, y2 += dy;
        g_colours_cx += dx, g_colours_cy += dy;
        dx = dy = 0;
        paint();
    }
    // The break skips the addition in the loop, so the last move is added here, for cancelling as
    // well.
    g_colours_cx += dx, g_colours_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 3) return;
    Store_Desk_Colours(colours);
    // Read after the new colours are stored: an open drawer has the first one as background, the
    // desk itself the fifth.
    DESK.background = DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4];
    pxBgc(DESK.background);
    // The desk behind the configuration sheet in its new colours: the
    // folder's own objects back for the moment, the sheet hidden.
    SymbolSheet* const sheet = g_symbol_sheet;
    DESKTOP_OBJECT *own_head = DESKV.head, *own_tail = DESKV.tail, *own_active = Active_Desk_Object;
    if (sheet) {
        Hide_Prop_Sheet();
        DESKV.head = sheet->head, DESKV.tail = sheet->tail, Active_Desk_Object = sheet->active;
    }
    Redraw_Desk_Area();
    if (sheet) {
        // The redraw may change the ends of the folder's list. They are saved again because
        // close() will put them back, and the symbols' list returns to DESKV before the sheet is
        // shown.
        sheet->head = DESKV.head, sheet->tail = DESKV.tail;
        DESKV.head = own_head, DESKV.tail = own_tail, Active_Desk_Object = own_active;
        Show_Prop_Sheet();
    }
    pxFlsh();
}
