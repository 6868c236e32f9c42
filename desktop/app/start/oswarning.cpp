// The warning about installed programs that do not name the running system
// in their OS test mask. It is shown after the registry is loaded, once per
// start, until the user ticks "Diese Meldung zukünftig nicht mehr anzeigen".
#include "oswarning.h"

#include "base/desksheet.h"
#include "progreg.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qvesysinfo.h"
#include "qveviewarea.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Packs the channels with red in the lowest byte and sets the bit 0x20000000 beside them:
// HIGHLIGHT, made from 176, 0, 0, comes out as 0x200000B0.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR HIGHLIGHT = rgb(176, 0, 0);
constexpr int FONT_TEXT = 4096;
constexpr int W = 400, H = 300;
enum { VIEW = 10, CLOSE = 2 };

std::string cp(const char* utf8) { return plat_utf8_to_cp850(utf8); }

} // namespace

int OS_Incompatible_Entries(int kind, int* out, int max) {
    int n = 0;
    for (int i = 2; i < Program_Class_Count; ++i) {
        // 0xFFFF stands for every system, also for kinds beyond its bits.
        const int32_t mask = Program_Class_Table[i].os_mask;
        if ((mask & kind) || mask == 0xFFFF) continue;
        // Entries past max are still counted but not stored. The result is cut to max afterwards,
        // so a caller may read out at every index below it.
        if (n < max) out[n] = i;
        ++n;
    }
    return n < max ? n : max;
}

void Check_OS_Compatibility() {
    char switched_off[20];
    // A positive result ends the check before anything is drawn. The text itself is not looked at,
    // so the stored "0" switches the warning off like any other text.
    if (QVEGetUserString("OSMismatchMessage", switched_off, sizeof switched_off) > 0) return;
    QVE_OS_INFO os{};
    QVEOSInfo(&os);
    std::vector<int> entries(PROGRAM_CLASS_MAX);
    const int n = OS_Incompatible_Entries(os.kind, entries.data(), PROGRAM_CLASS_MAX);
    if (n == 0) return;

    const int update = pxBuff(-1);
    // Both edges belong to the sheet, hence the - 1: with NPIXEL_X at 1024 it runs from 312 to
    // 711, which is 400 pixels.
    int x1 = NPIXEL_X / 2 - W / 2, y1 = NPIXEL_Y / 2 - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, os.name ? os.name : "", 4, 1);
    Set_Windows_Break_Button(CLOSE);
    const int ax1 = x1 + 6, ay1 = y1 + 30, ax2 = x2 - 6, ay2 = y2 - 6;
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, VIEW);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    Set_View_Area_Background(view, rgb(255, 255, 255));
    Add_View_Area_Text(view, 10, 10, "Warnung", FONT_TEXT | VA_BOLD, BLACK, 0);
    int y = 34;
    for (const char* l : {"Bei den nachfolgend aufgelisteten Programmen ist die",
                          "Kompatibilität zum aktuell verwendeten Betriebssystem", "nicht gewährleistet!"}) {
        Add_View_Area_Text(view, 10, y, cp(l).c_str(), FONT_TEXT, HIGHLIGHT, 0);
        y += 16;
    }
    y = 100;
    // Each entry takes a row of 16 pixels and y ends one row below the last: three entries lie at
    // 100, 116 and 132, and the tick box at 160.
    for (int k = 0; k < n; ++k, y += 16) {
        const PROGRAM_CLASS& e = Program_Class_Table[entries[size_t(k)]];
        Add_View_Area_Text(view, 10, y, e.program_name, FONT_TEXT | VA_BOLD, BLACK, 0);
        const bool grouped = e.group != 0;
        Add_View_Area_Text(view, 130, y, grouped ? "Detailnachweis:" : "Problemklasse:", FONT_TEXT, BLACK, 0);
        Add_View_Area_Text(view, 230, y, grouped ? e.group_description : e.class_name, FONT_TEXT, BLACK, 0);
    }
    // ticked changes only through the address given to the check item, so it must live through the
    // editing below; it is read once the sheet is gone.
    int ticked = 0, enabled = 1;
    Add_View_Area_Check_Item(view, 30, y + 12, cp("Diese Meldung zukünftig nicht mehr anzeigen").c_str(), FONT_TEXT,
                             BLACK, &ticked, &enabled);
    Layout_Scrollable_View_Area(view);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // CLOSE or a negative code ends the sheet. VIEW passes control to the view area, and the
    // screen is flushed only when that returns non-zero.
    for (;;) {
        const int code = Edit_Desk_Sheet(CLOSE);
        if (code == CLOSE || code < 0) break;
        if (code == VIEW && Edit_Scrollable_View_Area(view)) pxFlsh();
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (ticked) QVESetUserString("OSMismatchMessage", "0");
}
