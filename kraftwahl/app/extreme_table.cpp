// Writing the result with the program's messages, and the interactive
// extreme table (option 0x40) that shows the multi-cut evaluation step by
// step and asks before duplicate rows are dropped.
#include "kraftwahl_app.h"

#include "qveframe.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolutil.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>

namespace {

// The row names stand whole in their column: the column blocks start 60
// pixels after the widest name, as after a name of 150 pixels at x 230.
int first_block_x(const KW_EXTREME_VIEW& view) {
    int widest = 150;
    for (const KW_EXTREME_VIEW_ROW& row : view.rows)
        if (row.name) widest = std::max(widest, Text_Width_in_Font(row.name, 3));
    return 20 + widest + 60;
}

void draw_extreme_table(const KW_EXTREME_VIEW& view) {
    const int area = KW_Table_Area;
    if (area < 0) return;
    const KW_COLOURS& k = KW_Colour();
    Clear_View_Area(area);
    const int n = view.named;
    const int x0 = first_block_x(view);
    const int right = x0 + 370 * n;
    static const char* const HEAD[KW_COMPONENTS] = {"N", "V\xc1", "V\xd3", "T", "M\xc1", "M\xd3"};
    for (int i = 0; i < n; ++i) {
        const int x = x0 + 370 * i;
        Add_Text_to_View_Area(area, x + 100, 25, g_kw.args.names[i], 0x11003, k.black, 0);
        for (int c = 0; c < KW_COMPONENTS; ++c)
            Add_Text_to_View_Area(area, x - 30 + 60 * c, 45, HEAD[c], 0x11003, k.black, 0);
    }
    int y = 70;
    int set = -1;
    for (const KW_EXTREME_VIEW_ROW& row : view.rows) {
        if (row.set != set) {
            if (set >= 0) y += 10;
            set = row.set;
            Add_Line_to_View_Area(area, 10, y - 14, right + 200, y - 14, k.black);
        }
        for (int j = 0; j < KW_COMPONENTS * n && j < int(row.values.size()); ++j) {
            const int block = j / KW_COMPONENTS, c = j % KW_COMPONENTS;
            char text[40];
            std::snprintf(text, sizeof text, "%.2f", row.values[size_t(j)]);
            Add_Text_to_View_Area(area, x0 + 370 * block + 60 * c + 20, y, text,
                                  block == row.set ? 0x10003 : 3, row.kept ? k.black : k.grey, 1);
        }
        Add_Text_to_View_Area(area, 20, y, row.name ? row.name : "", 3,
                              row.kept ? k.black : k.grey, 0);
        Add_Text_to_View_Area(area, right + 10, y, row.label ? row.label : "", 0x1000, k.black, 0);
        y += 17;
    }
    // The lines stand in the gap between a block's last values (right-aligned
    // up to x + 320) and the next block's first heading (x + 340), not
    // through the last column.
    for (int i = 1; i <= n; ++i)
        Add_Line_to_View_Area(area, x0 + 370 * i - 40, 30, x0 + 370 * i - 40, y, k.grey);
    Update_View_Area(area);
    pxFlsh();
    QVESleep(200);
}

int ask_duplicates() {
    Init_Message();
    Fill_Message("Es wurden zu den ausgew\x84hlten Extremalwerten");
    Fill_Message("die jeweils zugeh\x94rigen Schnttgr\x94\xe1" "en ermittelt.");
    Fill_Message(" ");
    Fill_Message("Sollen doppelte Zeilen gel\x94scht werden?");
    return Answer_is_Yes(1);
}

} // namespace

void Install_Extreme_Table() {
    KW_Extreme_Progress = draw_extreme_table;
    KW_Extreme_Ask = ask_duplicates;
}

void Write_Result_And_Say() {
    const bool interactive = g_kw.args.named_count > 0 && g_kw.args.interactive;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    const int sx = NPIXEL_X, sy = NPIXEL_Y;
    if (interactive) {
        // The evaluation is watched on the whole screen: the frame fills the
        // screen's work area and no more (a larger frame would stand partly
        // off the screen); a table wider than that scrolls sideways.
        QVEGetWindowPos(&wx, &wy, &ww, &wh);
        int ax = 0, ay = 0, aw = 0, ah = 0;
        QVEGetWorkArea(&ax, &ay, &aw, &ah);
        if (aw <= 0 || ah <= 0) ax = ay = 0, aw = sx, ah = sy;
        aw = std::min(aw, 3000);
        ah = std::min(ah, 2000);
        NPIXEL_X = aw;
        NPIXEL_Y = ah;
        QVESetMinMaxSize(380, 320, 3000, 2000);
        // A frame that gets less than asked for tells its size through the
        // size function, which sets the screen size to it.
        QVESetWindowPos(ax, ay, aw, ah);
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        if (KW_Table_Area < 0) {
            Set_NoFrameFlag_to_Next_PropSheet();
            Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 20, -2);
            // The sliders stand inside the screen, as beside the selection
            // table, and nothing of the sheet before shows beside them.
            pxFgc(GetQVEColor(-1));
            pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
            KW_Table_Area = Create_View_Area(1, 1, NPIXEL_X - 6, NPIXEL_Y - 5, 1, 1);
            Activate_Prop_Sheet();
        } else {
            // A reshaped area takes its own box, the sliders beside it.
            Reshape_View_Area(KW_Table_Area, 1, 1, NPIXEL_X - 23, NPIXEL_Y - 22);
        }
    }
    KW_WRITE_RESULT result = Write_Selection_Result();
    if (interactive) {
        QVESleep(300);
        NPIXEL_X = sx;
        NPIXEL_Y = sy;
        QVESetMinMaxSize(380, 320, 3000, 2000);
        QVESetWindowPos(wx, wy, ww, wh);
        QVESetMinMaxSize(ww, wh, ww, wh);
        Rebuild_Flag = 0;
    }
    if (result.status == KW_WRITE_DONE) return;
    if (result.status == KW_WRITE_FAILED) {
        const char* lines[3] = {result.lines[0].c_str(), result.lines[1].c_str(),
                                result.lines[2].c_str()};
        KW_Message("Fehler", lines, 3);
        return;
    }
    const char* line = Write_Status_Text(result.status);
    KW_Message(nullptr, &line, 1);
}
