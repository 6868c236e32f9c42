// The full-screen selection sheet: the header with its buttons and status
// text, the table of cuts, groups, subgroups and rows with their pictures,
// and the pending clicks that the table's items leave for the next drawing.
#include "kraftwahl_app.h"

#include "qvefont.h"
#include "qvetext.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qvetoolutil.h"
#include "qveviewarea.h"
#include "treeview.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

// Builds the sheet, waits for events and redraws the table and header after each change. Items
// never change the selection themselves: they leave a number in one of the static variables below,
// and the table drawing applies it before it rebuilds its items, while the loop acts on header
// buttons. The table is drawn before the header, which shows the resulting count.
// Run_Selection_Sheet returns when the user leaves or when a new window size asks for a rebuild,
// and the caller then runs it again.
int KW_Table_Area = -1;
int KW_Leave = 0;

namespace {

// The id of the pressed header button, 0 for none; the event loop takes and clears it.
int Header_Action = 0;
int Clicked_Row = 0;         // index + 1 into Shown_Rows
int Group_Button_Value = 0;  // +n select, -n deselect
int Rule_Button_Value = 0;   // cut position from 1
// The selectable rows of the open subgroups in drawing order, filled anew by each table drawing. A
// click number is only meaningful against the drawing that gave it out.
std::vector<FORCE_ROW*> Shown_Rows;
// Canvas range of the new formula subgroup, -1 when it was not drawn, for instance because its
// group is closed.
int Formula_Top = -1, Formula_Bottom = -1;
int Always = 1;
// Kept as statics because the header buttons hold pointers to them after the drawing function has
// returned.
int Enable_Selected = 0, Enable_Back = 0, Enable_Next = 0;

// Column layout and component flags, fixed at the first drawing.
bool Layout_Fixed = false;
int Col_Width[KW_COMPONENTS], Col_Right[KW_COMPONENTS];
int Label_X = 0, Table_End = 0;
// 1 for the components whose bit is set in the command line's mask; these columns are marked.
int Component_On[KW_COMPONENTS];

// The tree's closed and open pictures: a 9 x 9 box with a plus or minus.
unsigned char Box_Bits[18], Plus_Bits[18], Minus_Bits[18];
RASTER_PICTURE Box_Picture = {9, 9, 2, Box_Bits}, Plus_Picture = {9, 9, 2, Plus_Bits},
               Minus_Picture = {9, 9, 2, Minus_Bits};
RASTER_PICTURE* Closed_Layers[2] = {&Box_Picture, &Plus_Picture};
RASTER_PICTURE* Open_Layers[2] = {&Box_Picture, &Minus_Picture};
int32_t Tree_Colours[2];
TREEVIEW_IMAGE Tree_Closed = {2, Tree_Colours, 0, Closed_Layers};
TREEVIEW_IMAGE Tree_Open = {2, Tree_Colours, 0, Open_Layers};

// Sets the bits of the box, the minus and the plus once; the bits are only ever added, starting
// from zeroed arrays.
void make_tree_images() {
    static bool made = false;
    if (made) return;
    made = true;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // The highest bit is the leftmost pixel: x = 8 falls into the second byte of the row
            // as 0x80.
            const unsigned char bit = uint8_t(0x80 >> (x % 8));
            if (x == 0 || y == 0 || x == 8 || y == 8) Box_Bits[y * 2 + x / 8] |= bit;
            const bool bar = y == 4 && x >= 2 && x <= 6;
            if (bar) Minus_Bits[y * 2 + x / 8] |= bit;
            if (bar || (x == 4 && y >= 2 && y <= 6)) Plus_Bits[y * 2 + x / 8] |= bit;
        }
    Tree_Colours[0] = Nearest_Color_Index(0, 0, 0);
    Tree_Colours[1] = Nearest_Color_Index(0, 0, 0);
}

// Adds an item that switches an open flag and gives it the plus and minus pictures. The image call
// names no item, so it has to stay directly behind the add.
void add_check(int area, int x, int y, const char* text, int font, PX_COLOR colour, int32_t* flag) {
    make_tree_images();
    Add_Check_Item_to_View_Area(area, x, y, text, font, colour, reinterpret_cast<int*>(flag),
                                &Always);
    Set_View_Area_Item_Images(area, &Tree_Open, &Tree_Closed);
}

constexpr int GROUP_FONT = 0x11003, SUBGROUP_FONT = 0x21003;

// Measures the columns once, at the first table drawing, and keeps them through rebuilds. The
// cuts, groups and widths in g_kw must be loaded by then.
void fix_layout() {
    if (Layout_Fixed) return;
    Layout_Fixed = true;
    for (int c = 0; c < KW_COMPONENTS; ++c) {
        Col_Width[c] = g_kw.widest_value[c];
        // A mask of 5 switches on components 0 and 2.
        Component_On[c] = (g_kw.args.mask >> c) & 1;
    }
    // Group and subgroup names share the tree's label column with the row
    // names: the first value column starts after the longest of them all
    // (30 pixels after it, as after the longest row name).
    int tree_end = 75 + g_kw.widest_row_name;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        for (SELECT_GROUP* group = cut->groups; group; group = group->next) {
            tree_end = std::max(tree_end, 23 + Text_Width_in_Font(group->name, GROUP_FONT) + 1);
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                tree_end = std::max(tree_end, 60 + Text_Width_in_Font(sub->name, SUBGROUP_FONT));
        }
    const int name = tree_end - 75;
    // Right edges, with 20 pixels between columns. With name = 20 and all widths 50 they are 175,
    // 245, 315 and so on up to 525, and the labels start at 550.
    Col_Right[0] = name + Col_Width[0] + 105;
    Col_Right[1] = name + Col_Width[0] + Col_Width[1] + 125;
    for (int c = 2; c < KW_COMPONENTS; ++c)
        Col_Right[c] = Col_Right[c - 1] + Col_Width[c] + 20;
    Label_X = Col_Right[5] + 25;
    Table_End = Col_Right[5] + g_kw.widest_label + 35;
}

// Paints the background bands of the marked components between two heights, 5 pixels wider than
// the column on both sides. With named cuts there are no bands.
void marks(int area, int y0, int y1, PX_COLOR colour) {
    if (g_kw.args.named_count > 0) return;
    for (int c = 0; c < KW_COMPONENTS; ++c)
        if (Component_On[c])
            Add_Rect_to_View_Area(area, Col_Right[c] - Col_Width[c] - 5, y0, Col_Right[c] + 5, y1,
                                  colour);
}

// Both buttons write to one variable and differ in sign: for sequence 7 the left one leaves 7 and
// the right one -7. A sequence must not be 0, which means no click.
void group_buttons(int area, int y, int sequence) {
    Add_Bitmap_Button_to_View_Area(area, Label_X, y, 107, 16, KW_BITMAP, KW_ROW_GROUP_SELECT,
                                   KW_Colour().paper, 5, "alle Zeilen ausw\x84hlen", sequence,
                                   &Group_Button_Value, &Always);
    Add_Bitmap_Button_to_View_Area(area, Label_X + 120, y, 107, 16, KW_BITMAP,
                                   KW_ROW_GROUP_DESELECT, KW_Colour().paper, 5,
                                   "alle Zeilen abw\x84hlen", -sequence, &Group_Button_Value,
                                   &Always);
}

// Decides whether the buttons for whole groups make sense: a limit of 0 or 1 gives none, a
// negative one does.
bool several_allowed() {
    return g_kw.args.maximum > 1 || g_kw.args.maximum < 0;
}

// Applies what the last drawing's items left behind. It must run before Shown_Rows is cleared,
// because the clicked number is an index into the old list. Each value is reset, so that a click
// acts once.
void handle_pending_clicks() {
    // The upper bound matters because the number can also come from Set_Clicked_Row.
    if (Clicked_Row > 0 && Clicked_Row <= int(Shown_Rows.size())) {
        if (!Click_Row(Shown_Rows[size_t(Clicked_Row - 1)]))
            KW_Message(nullptr, KW_MAXIMUM_MESSAGE, 3);
    }
    Clicked_Row = 0;
    if (Group_Button_Value) {
        Select_Group_Rows(Group_Button_Value);
        Group_Button_Value = 0;
    }
    if (Rule_Button_Value) {
        SELECT_CUT* cut = Cut_At(Rule_Button_Value - 1);
        // Cleared before the sheet opens, since that sheet runs its own event loop and returns
        // only when it is closed.
        Rule_Button_Value = 0;
        if (cut && g_kw.args.object_kind != 2) Edit_Transformation_Rules(cut);
    }
}

// The rows of an open subgroup are one painted item: a click rebuilds the
// whole table, and with thousands of open rows their texts, numbers and
// pictures as items of their own made every click slow. The item paints
// only the rows that meet the visible part, with the state of the
// rebuild, exactly as the single items would have painted them.
struct ROW_BLOCK {
    int area;
    FORCE_ROW* first;
    bool selectable;
    int top;                  // canvas y of the item's upper edge
    // An index and not a pointer, because Row_Selected may move in memory while later blocks are
    // added.
    size_t selected;          // index of the first row's flag in Row_Selected
    // Copies taken at the rebuild, so painting does not follow later changes of the cut.
    double transform[9], sign[KW_COMPONENTS];
    bool transformed;
};
// Adding at the end of a deque leaves the existing elements where they are; a vector could move
// them and the items' pointers would dangle.
std::deque<ROW_BLOCK> Row_Blocks; // stays in place while items point at it
std::vector<unsigned char> Row_Selected;
// Colour of the area at the last rebuild, needed to blend the text shadows.
PX_COLOR Row_Block_Background = 0;

// The corners may come in either order, and boxes that only touch at an edge count as meeting.
bool box_meets(int x1, int y1, int x2, int y2, int vx1, int vy1, int vx2, int vy2) {
    return std::max(x1, x2) >= vx1 && std::min(x1, x2) <= vx2 && std::max(y1, y2) >= vy1 &&
           std::min(y1, y2) <= vy2;
}

// A plain text of the shadowed fonts of the rows, left at x.
void paint_row_text(int x, int y, const char* text, int font, PX_COLOR colour, PX_COLOR shade,
                    int vx2, int vy1, int vy2) {
    // Here y is the base line. Text reaches upwards from it, so a line up to 12 pixels below the
    // visible part may still show its top and is painted.
    if (y < vy1 || y > vy2 + 12 || x > vx2) return;
    const int n = int(std::strlen(text));
    Pop_RFont(unsigned(font));
    pxFgc(shade);
    // The shadow goes first, one pixel to the right, so that the text itself lies over it.
    pxText(x + 1, y, text, n);
    pxFgc(colour);
    pxText(x, y, text, n);
    Push_RFont();
}

void paint_row_rect(int x1, int y1, int x2, int y2, PX_COLOR colour, int vx1, int vy1, int vx2,
                    int vy2) {
    if (!box_meets(x1, y1, x2, y2, vx1, vy1, vx2, vy2)) return;
    pxFgc(colour);
    pxRect(x1, y1, x2, y2);
}

// Paints the visible rows of one block from the state saved at the rebuild. The item was added at
// canvas x = 50 and at the block's top, so x1 and y1 give the shift from canvas to screen. Within
// a row the selection band comes first, then the column marks, then pictures and texts on top of
// them.
void paint_row_block(int x1, int y1, int, int, void* user) {
    const ROW_BLOCK& b = *static_cast<const ROW_BLOCK*>(user);
    const KW_COLOURS& k = KW_Colour();
    // The visible rectangle on the screen, as the area's painter culls with.
    int vx1 = 0, vy1 = 0, vw = 0, vh = 0;
    Get_View_Area_Origin(b.area, &vx1, &vy1);
    Get_View_Area_Size(b.area, &vw, &vh);
    const int vx2 = vx1 + vw, vy2 = vy1 + vh;
    // Screen position of the canvas origin.
    const int dx = x1 - 50, dy = y1 - b.top;
    // Fonts of the rows without their shadow flag, as the area keeps them.
    const int name_font = KW_FONT_ROW_NAME & 0xFFFF, label_font = KW_FONT_LABEL & 0xFFFF;
    PX_COLOR shade_of[3] = {0, 0, 0};
    bool shade_known[3] = {false, false, false};
    // Blends a shadow colour at its first use and keeps it for the rest of this painting. An index
    // must therefore stand for one colour only, which holds for black, red and grey below.
    auto shade = [&](int which, PX_COLOR colour) {
        if (!shade_known[which]) {
            shade_of[which] = Blend_Colours(Row_Block_Background, colour, 0.9);
            shade_known[which] = true;
        }
        return shade_of[which];
    };
    const int colour_index_black = 0, colour_index_red = 1, colour_index_grey = 2;
    size_t flag = b.selected;
    int y = b.top + 12;
    // The base line and the flag index advance in the loop header, so they stay in step with the
    // row even when one is skipped.
    for (FORCE_ROW* row = b.first; row; row = row->next, y += 16, ++flag) {
        const int sy = y + dy;
        // A row covers sy - 12 to sy + 3. With the visible part starting at 100, a row at 96 ends
        // at 99 and is skipped, while one at 97 is painted.
        if (sy + 3 < vy1) continue;
        // Rows follow each other downwards, so the first one clearly below the visible part ends
        // the work.
        if (sy - 12 > vy2 + 12) break;
        // Taken from the saved flags and not from the row, so a changed selection shows after the
        // next rebuild.
        const bool sel = Row_Selected[flag] != 0;
        if (sel && b.selectable)
            paint_row_rect(50 + dx, sy - 12, Table_End + dx, sy + 3, k.selected_row, vx1, vy1, vx2,
                           vy2);
        if (g_kw.args.named_count == 0)
            for (int c = 0; c < KW_COMPONENTS; ++c)
                if (Component_On[c])
                    paint_row_rect(Col_Right[c] - Col_Width[c] - 5 + dx, sy - 12,
                                   Col_Right[c] + 5 + dx, sy + 3,
                                   sel ? k.selected_mark : k.yellow, vx1, vy1, vx2, vy2);
        if (b.selectable && sel) Draw_KW_Picture(Table_End - 14 + dx, sy - 12, 33);
        const PX_COLOR plain = b.selectable ? k.black : k.dark_grey;
        const int plain_index = b.selectable ? colour_index_black : colour_index_grey;
        paint_row_text(75 + dx, sy, row->name, name_font, k.black,
                       shade(colour_index_black, k.black), vx2, vy1, vy2);
        Draw_KW_Picture(53 + dx, sy - 12, row->kind == 2 ? 2 : 4);
        // The transformation works on this copy; the row keeps its forces as loaded.
        double v[KW_COMPONENTS];
        for (int c = 0; c < KW_COMPONENTS; ++c)
            v[c] = row->forces[c];
        if (b.transformed) {
            // A temporary cut carries the saved matrix and signs to Apply_Transformation.
            SELECT_CUT snapshot{};
            std::memcpy(snapshot.transform, b.transform, sizeof b.transform);
            std::memcpy(snapshot.sign, b.sign, sizeof b.sign);
            Apply_Transformation(&snapshot, v);
        }
        for (int c = 0; c < KW_COMPONENTS; ++c) {
            char text[40];
            std::snprintf(text, sizeof text, "%.2f", v[c]);
            const bool red = sel && Component_On[c];
            const PX_COLOR colour = red ? k.red : plain;
            // Right-aligned: a text 40 pixels wide in a column ending at 175 starts at 135.
            const int x = Col_Right[c] - Text_Width_in_Font(text, name_font) + dx;
            paint_row_text(x, sy, text, name_font, colour,
                           shade(red ? colour_index_red : plain_index, colour), vx2, vy1, vy2);
        }
        paint_row_text(Label_X + dx, sy, row->label ? row->label : "", label_font, plain,
                       shade(plain_index, plain), vx2, vy1, vy2);
    }
}

// The painted item of a subgroup's rows (first and last row's base line).
// It grows the area's content as the single items would have grown it:
// down to the hot rectangles of selectable rows (3 pixels below the last
// base line) or else the kind pictures (2); across, the cut's band above
// reaches further than any row.
void add_row_block(int area, SELECT_CUT* cut, FORCE_ROW* first, bool selectable, int first_y,
                   int last_y) {
    // The reference stays valid for the item added at the end of this function, and for as long as
    // Row_Blocks is not cleared.
    ROW_BLOCK& b = Row_Blocks.emplace_back();
    b.area = area;
    b.first = first;
    b.selectable = selectable;
    b.top = first_y - 12;
    // Read before the flags are appended: after a first block of three rows the next one starts at
    // index 3.
    b.selected = Row_Selected.size();
    for (FORCE_ROW* row = first; row; row = row->next)
        Row_Selected.push_back(row->selected != 0);
    std::memcpy(b.transform, cut->transform, sizeof b.transform);
    std::memcpy(b.sign, cut->sign, sizeof b.sign);
    // Object kind 2 shows its values as they are.
    b.transformed = g_kw.args.object_kind != 2;
    Add_User_Item_to_View_Area(area, 50, b.top, Table_End,
                                last_y + (selectable ? 3 : 2), &b, paint_row_block);
}

const char* const UNIT[KW_COMPONENTS] = {"kN", "kN", "kN", "kNm", "kNm", "kNm"};
const char* const HEADINGS[3][KW_COMPONENTS] = {
    {"N", "V\xc1", "V\xd3", "T", "M\xc1", "M\xd3"},
    {"N", "Vm", "Vn", "T", "Mm", "Mn"},
    {"APr", "APs", "APt", "AMr", "AMs", "AMt"}};

// Draws one cut from base line y downwards and leaves y at the base line for whatever comes next.
// A closed cut takes only its bar, 21 pixels; an open one adds the comment band, the headings and
// its groups. The position, counted from 1, is what the rule button reports.
void draw_cut_table(int area, SELECT_CUT* cut, int position, int& y, int width) {
    const KW_COLOURS& k = KW_Colour();
    const bool named = g_kw.args.named_count > 0;
    const bool qualifies = Cut_Qualifies(cut) != 0;
    y += 3;
    Add_Rect_to_View_Area(area, 0, y - 12, width, y + 3, qualifies ? k.blue : k.grey);
    if (!named) {
        Add_Text_to_View_Area(area, 25, y, cut->name, KW_FONT_CUT_NAME, k.white, 0);
        if (cut->open && g_kw.args.object_kind != 2)
            Add_Bitmap_Button_to_View_Area(area, g_kw.widest_cut_name + 50, y - 13, 20, 19,
                                           KW_BITMAP, KW_ROW_RULES, k.paper, 5,
                                           "Transformations-\nvorschriften", position,
                                           &Rule_Button_Value, &Always);
    } else {
        Add_Text_to_View_Area(area, g_kw.widest_cut_name + 70, y, cut->name, KW_FONT_CUT_NAME,
                              k.white, 0);
        const int p = cut->identified_as;
        Add_Rect_to_View_Area(area, 25, y - 12, g_kw.widest_cut_name + 60, y + 3, k.name_label);
        Add_Text_to_View_Area(area, 35, y, p > 0 ? g_kw.args.names[p - 1] : "", KW_FONT_CUT_NAME,
                              k.white, 0);
    }
    // A cut that does not qualify gets no switch, so a click cannot open or close it.
    if (qualifies)
        add_check(area, 25, y, "                                ", KW_FONT_CUT_NAME, k.white,
                  &cut->open);
    if (!cut->open && !named) {
        Add_KW_Picture(area, g_kw.widest_cut_name + 50, y - 10, 20 + cut->icon);
        if (cut->comment)
            Add_Text_to_View_Area(area, g_kw.widest_cut_name + 73, y, cut->comment,
                                  KW_FONT_CUT_NAME, k.white, 0);
    }
    y += 18;
    if (!cut->open) return;
    if (cut->comment || cut->description) {
        Add_Rect_to_View_Area(area, 0, y - 12, width, y + 19, k.comment_band);
        Add_Line_to_View_Area(area, 0, y + 19, width, y + 19, k.comment_line);
        // Limits the codes to 20 to 23, the cut icons that source_of knows.
        if (cut->icon >= 0 && cut->icon <= 3) Add_KW_Picture(area, 25, y - 10, 20 + cut->icon);
        if (cut->comment)
            Add_Text_to_View_Area(area, 48, y, cut->comment, 0x21003, k.comment_text, 0);
        if (cut->description)
            Add_Text_to_View_Area(area, 25, y + 14, cut->description, 0x21006, k.comment_text, 0);
        // The band covers y - 12 to y + 19, which is 32 rows, so the next block joins it without a
        // gap.
        y += 32;
    }
    marks(area, y - 12, y + 20, k.yellow);
    // An object kind outside 0 to 2 falls back to the first set of headings instead of reading
    // beyond the table.
    const int kind = g_kw.args.object_kind >= 0 && g_kw.args.object_kind <= 2
                         ? g_kw.args.object_kind
                         : 0;
    static const int head_dx[KW_COMPONENTS] = {30, 35, 35, 30, 35, 35};
    for (int c = 0; c < KW_COMPONENTS; ++c) {
        Add_Text_to_View_Area(area, Col_Right[c] - head_dx[c], y, HEADINGS[kind][c], 0x21003,
                              k.black, 0);
        Add_Text_to_View_Area(area, Col_Right[c] - head_dx[c], y + 14, UNIT[c], 0x41006, k.black,
                              0);
    }
    Add_Text_to_View_Area(area, Label_X, y, "Kommentar", 0x21003, k.black, 0);
    Add_Line_to_View_Area(area, Col_Right[0] - Col_Width[0] - 5, y + 18, Table_End, y + 18,
                          k.black);
    y += 22;
    for (SELECT_GROUP* group = cut->groups; group; group = group->next) {
        y += 2;
        marks(area, y - 12, y + 6, k.yellow);
        // The null pointer asks about the group as a whole; further down the same question is put
        // for a single subgroup.
        if (group->open && several_allowed() && Group_Buttons_Shown(group, nullptr))
            group_buttons(area, y - 12, group->sequence);
        Add_Text_to_View_Area(area, 23, y, group->name, GROUP_FONT, k.black, 0);
        add_check(area, 25, y, "", 0x11003, k.black, &group->open);
        y += 18;
        if (!group->open) continue;
        for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next) {
            // Kept from before y moves on, so that scrolling to a new formula subgroup includes
            // its heading.
            const int sub_top = y - 12;
            y += 2;
            marks(area, y - 12, y + 6, k.yellow);
            if (sub->open && several_allowed() && Group_Buttons_Shown(group, sub))
                group_buttons(area, y - 12, sub->sequence);
            Add_Text_to_View_Area(area, 60, y, sub->name, SUBGROUP_FONT, k.black, 0);
            add_check(area, 40, y, "", 0x21003, k.black, &sub->open);
            Add_KW_Picture(area, 38, y - 11, sub->kind);
            y += 18;
            if (sub->open && sub->rows) {
                // Decided once for the subgroup, since it holds for all its rows alike.
                const bool selectable = Row_Is_Selectable(group, sub) && Cut_Qualifies(cut);
                const int first_y = y;
                int last_y = y;
                // With three rows from 100 on, last_y ends at 132 while y has moved on to 148. The
                // block needs the former, the next heading the latter.
                for (FORCE_ROW* row = sub->rows; row; row = row->next, y += 16) {
                    last_y = y;
                    if (!selectable) continue;
                    Shown_Rows.push_back(row);
                    // The list's size after the push is the row's number from 1, which matches the
                    // index + 1 that Clicked_Row expects.
                    Add_Hot_Rect_to_View_Area(area, 50, y - 12, Table_End, y + 3,
                                              int(Shown_Rows.size()), &Clicked_Row);
                }
                add_row_block(area, cut, sub->rows, selectable, first_y, last_y);
            }
            if (sub == g_kw.formula_subgroup) {
                Formula_Top = sub_top;
                Formula_Bottom = y;
            }
        }
    }
}

} // namespace

// Applies the pending clicks and rebuilds all items of the table. During the identification phase
// the same area shows the identification instead, and nothing here is measured or cleared.
void Draw_Selection_Table(int area) {
    if (g_kw.args.named_count > 0 && KW_Phase == 1) {
        Draw_Identification_View(area);
        return;
    }
    fix_layout();
    handle_pending_clicks();
    Shown_Rows.clear();
    Clear_View_Area(area);
    // Emptied only after the area is cleared, because until then its items point into the blocks.
    Row_Blocks.clear();
    Row_Selected.clear();
    Row_Block_Background = Get_View_Area_Backcolour(area);
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(area, &w, &h);
    // The bands reach over everything the table holds, the group buttons
    // beside the comment column too.
    const int width = std::max(w, std::max(Table_End, Label_X + 120 + 107) + 10);
    int y = 25;
    Formula_Top = Formula_Bottom = -1;
    if (g_kw.args.named_count > 0) {
        // In named mode the cuts appear in the order of the requested names, and a name without a
        // cut is passed over.
        for (int i = 0; i < g_kw.args.named_count; ++i)
            if (SELECT_CUT* cut = g_kw.named[i]) {
                int p = 1;
                for (SELECT_CUT* c = g_kw.cuts; c && c != cut; c = c->next)
                    ++p;
                draw_cut_table(area, cut, p, y, width);
            }
    } else {
        int position = 1;
        for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next, ++position)
            draw_cut_table(area, cut, position, y, width);
    }
    Update_View_Area(area);
    if (g_kw.formula_subgroup) {
        // The new formula subgroup is scrolled into view once.
        if (Formula_Top >= 0) Scroll_View_Area_To(area, 0, Formula_Top, 100, Formula_Bottom);
        // Reset even when the subgroup was not visible, so that a later drawing does not jump to
        // it.
        g_kw.formula_subgroup = nullptr;
    }
}

// Rebuilds the header from the current phase and selection. It relies on the table having been
// drawn first, because that is where a clicked row changes the selected count.
void Draw_Selection_Header(int area) {
    const KW_COLOURS& k = KW_Colour();
    const bool named = g_kw.args.named_count > 0;
    Clear_View_Area(area);
    const int width = NPIXEL_X;
    Enable_Selected = g_kw.selected_count >= 1;
    Enable_Back = KW_Phase == 2;
    // Going on is possible once as many cuts are identified as names were requested.
    Enable_Next = Identified_Count() == g_kw.args.named_count;
    const PX_COLOR back = Get_View_Area_Backcolour(area);
    auto button = [&](int x, int row, const char* label, int id, int* enable) {
        Add_Bitmap_Button_to_View_Area(area, x, 3, 30, 29, KW_BITMAP, row, back, 5, label, id,
                                       &Header_Action, enable);
    };
    // The left place holds one of two buttons: back to the identification with named cuts, the
    // formulas otherwise.
    if (named)
        button(10, KW_ROW_BACK, "zur\x81" "ck zur\nIdentifizierung", 9, &Enable_Back);
    else
        button(10, KW_ROW_FORMULAS,
               "aktuell ausgew\x84hlte\nSummierungsvorschriften\nkopieren, bearbeiten", 5,
               &Enable_Selected);
    const int phase1 = named && KW_Phase == 1;
    // Static because the buttons keep its address. While names are being assigned there is no row
    // selection to clear, so both deselect buttons stay disabled.
    static int never = 0;
    button(45, KW_ROW_DESELECT, "aktuelle Auswahl abw\x84hlen", 6,
           phase1 ? &never : &Enable_Selected);
    button(80, KW_ROW_DUPLICATES, "doppelte Zeilen abw\x84hlen", 7,
           phase1 ? &never : &Enable_Selected);
    button(width - 100, KW_ROW_CANCEL, "abbrechen", 2, &Always);
    button(width - 68, KW_ROW_HELP, "Hilfe", 3, &Always);
    // The right corner moves on to the selection in the first phase and confirms the result in the
    // second.
    if (phase1)
        button(width - 36, KW_ROW_NEXT, "weiter zur Schnittgr\x94\xe1" "enauswahl", 8,
               &Enable_Next);
    else
        button(width - 36, KW_ROW_CONFIRM, "Fenster schlie\xe1" "en und\nAuswahl \x81" "bernehmen",
               4, &Enable_Selected);
    char text[200];
    int x = width / 2 - 180;
    if (phase1) {
        std::snprintf(text, sizeof text, "Identifizierungsphase");
        x = width / 2 - Text_Width_in_Font(text, 0x11003) / 2;
    } else if (g_kw.args.maximum < 1) {
        std::snprintf(text, sizeof text, "aktuell sind %d Schnittgr\x94\xe1" "enkombinationen ausgew\x84hlt",
                      g_kw.selected_count);
    } else if (g_kw.args.maximum == 1) {
        std::snprintf(text, sizeof text, "Es ist %s Schnittgr\x94\xe1" "enkombinationen ausgew\x84hlt",
                      g_kw.selected_count ? "eine" : "keine");
    } else {
        std::snprintf(text, sizeof text,
                      "Es sind %d Schnittgr\x94\xe1" "enkombinationen von maximal %d ausgew\x84hlt",
                      g_kw.selected_count, g_kw.args.maximum);
        x = width / 2 - 220;
    }
    Add_Text_to_View_Area(area, x, 24, text, 0x11003, k.black, 0);
    Update_View_Area(area);
}

// Handles one build of the sheet for one window size. It ends with KW_Leave set, or with
// Rebuild_Flag set and KW_Leave still 0, in which case the caller runs it again with the new size.
void Run_Selection_Sheet() {
    // Cleared before the build; a flag left over from the last round would end this one at its
    // first idle return.
    Rebuild_Flag = 0;
    const int X = NPIXEL_X, Y = NPIXEL_Y;
    Init_Mouse_Move_Restriction(0, 0, X - 1, Y - 1);
    Set_Prop_Sheet_Screen_Base(2, 2, X - 10, Y - 10);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, X - 1, Y - 1, 0, 0, "", 20, -2);
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, X - 1, Y - 1);
    // The last argument is the code that Edit_Prop_Sheet returns for the area: 10 for the header,
    // 11 for the table below. The loop depends on both.
    const int head_escape = Add_Escape_Area_to_PS(1, 1, X - 2, 33, 1, 10);
    Set_Escape_Area_to_MouseMoveEvent(head_escape, 1);
    const int header = Create_View_Area(1, 1, X - 2, 33, 0, 0);
    // The table scrolls sideways too: its columns are as wide as their
    // texts, and a small frame shows only a part of them. The escape area
    // leaves both sliders to the sheet.
    const int table_escape = Add_Escape_Area_to_PS(3, 39, X - 26, Y - 25, 1, 11);
    Set_Escape_Area_to_MouseMoveEvent(table_escape, 1);
    KW_Table_Area = Create_View_Area(3, 39, X - 6, Y - 5, 1, 1);
    // A new size ends the areas' waits over themselves, so that the sheet
    // is built again at once, wherever the mouse rests.
    Set_View_Area_Stop_Flag(header, &Rebuild_Flag);
    Set_View_Area_Stop_Flag(KW_Table_Area, &Rebuild_Flag);
    Activate_Prop_Sheet();
    // This order is kept at each redraw, since pending clicks are applied in the table drawing and
    // the header's count and enabled buttons follow from them.
    Draw_Selection_Table(KW_Table_Area);
    Draw_Selection_Header(header);
    while (!KW_Leave) {
        pxFlsh();
        QVESetMinMaxSize(380, 320, 3000, 2000);
        const int code = Edit_Prop_Sheet();
        // The areas wait over themselves while the mouse rests on them: the
        // size stays free through that wait too, else a resize meanwhile
        // would be held to the old size and never reach the size function.
        int changed = 0;
        if (code == 10)
            changed = Handle_View_Area_Events(header);
        else if (code == 11)
            changed = Handle_View_Area_Events(KW_Table_Area);
        // Outside the wait the size is held at the present one, so it stays put while the areas
        // are redrawn for it.
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        // Nothing happened in the areas; this is the point where a requested rebuild leaves the
        // loop.
        if (code == 0) {
            if (Rebuild_Flag) break;
            continue;
        }
        if (code == 10) {
            if (!changed && !Header_Action) continue;
            const int action = Header_Action;
            // Cleared before the action runs, because the formula sheet and help may take a while
            // and the click must not count twice.
            Header_Action = 0;
            bool redraw = true;
            switch (action) {
            case 2:
                KW_Leave = 1;
                break;
            case 3:
                Hilfsblick(KW_HELP_TOPIC);
                redraw = false;
                break;
            case 4:
                KW_Leave = 2;
                break;
            case 5:
                // A cancelled formula sheet changes nothing, so the redraw is spared; the same
                // goes for duplicates when none were found.
                redraw = Edit_Summation_Formulas() != 0;
                break;
            case 6:
                Deselect_All_Rows();
                break;
            case 7:
                redraw = Deselect_Duplicate_Rows() != 0;
                break;
            case 8:
                End_Identification();
                break;
            case 9:
                // The rows are deselected before going back, because the names may be given to
                // other cuts and the old selection would no longer fit.
                Deselect_All_Rows();
                KW_Phase = 1;
                break;
            default:
                redraw = false;
            }
            // Leaves the loop before anything is drawn for a sheet that is about to be removed.
            if (KW_Leave) break;
            if (redraw) {
                Draw_Selection_Table(KW_Table_Area);
                Draw_Selection_Header(header);
            }
        } else if (code == 11) {
            // An open flag switched by its item arrives as a change. The numbers are tested as
            // well, so that a click left by an item, or set through Set_Clicked_Row, is applied by
            // the drawing.
            if (changed || Clicked_Row || Group_Button_Value || Rule_Button_Value ||
                KW_Pending_Position) {
                Draw_Selection_Table(KW_Table_Area);
                Draw_Selection_Header(header);
            }
        }
    }
    Remove_View_Area(header);
    Remove_View_Area(KW_Table_Area);
    // The area is gone, and -1 marks that no table exists until the next build.
    KW_Table_Area = -1;
    Undefine_Prop_Sheet();
}

// A click on the n-th clickable row of the last drawing (from 1), as the
// row's hot rectangle reports it; taken by the next table drawing.
void Set_Clicked_Row(int n) {
    Clicked_Row = n;
}

// The highest number Set_Clicked_Row can usefully be given; valid until the next table drawing.
int Shown_Row_Count() {
    return int(Shown_Rows.size());
}
