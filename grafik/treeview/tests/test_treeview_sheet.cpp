// A tree view in a property sheet: activation and its members, clicks
// posted to the frame and handed from the sheet to the view, the element
// event results, scrolling with moved pixels, activity, reshaping,
// switching and the selection.
#include "treeview_test_util.h"

namespace {

// Shows trees in a property sheet and works them as a program would: a test places a press at a
// label or box, turn lets the sheet find the member hit and passes its button to updateTreeView,
// and the test then compares item flags, scroll position and screen pixels. Each of the view's
// members answers to this base plus its index in v->members, such as 47 for the list area and 43
// for the vertical slider. A sheet is defined before the view is activated in it and is itself
// activated last.
constexpr int kBase = 40;
const uint32_t kSelected = tv_px(170, 200, 250);
const uint32_t kCheck = tv_px(120, 200, 120);

// Haus (open) > {Dach > {Ziegel, Latten, First}, Keller > {Beton}}, and
// eight more leaves under Haus.
std::string house_text() {
    // The root has ten children, Dach, Keller and eight rooms. With both branches closed that
    // makes eleven lines: Haus 1, Dach 2, Keller 3 and the rooms from 4 on. Many tests count on
    // these positions.
    std::string t = " Haus\n2 1 0 10\n Dach\n0 2 0 3\n Ziegel\n0 3 0 0\n Latten\n0 4 0 0\n"
                    " First\n0 5 0 0\n Keller\n0 6 0 1\n Beton\n0 7 0 0\n";
    for (int i = 0; i < 8; ++i)
        t += " Raum " + std::to_string(i) + "\n0x10 " + std::to_string(10 + i) + " 0 0\n";
    return t;
}

// Common set-up for the sheet tests and the arithmetic between list and screen coordinates. Pixel
// helpers read v->geo at the moment of the call, so points must be worked out again after anything
// that scrolls or changes the layout.
class TreeViewSheet : public TreeViewScreen {
  public:
    TREEVIEW_AREA area(int flags = 0, int y2 = 200) {
        TREEVIEW_AREA a{};
        a.flags = TVA_RASTER_FONTS | flags;
        a.x1 = 20, a.y1 = 20, a.x2 = 300, a.y2 = y2;
        a.button_base = kBase;
        a.first_line = 1;
        a.first_column = 1;
        return a;
    }
    // Keeps the order the view needs: the sheet must exist when the view adds its members, and
    // activating the sheet comes after that. A test that calls this twice has to deactivate the
    // view and undefine the sheet in between.
    TREEVIEW* shown(const TREEVIEW_AREA& a, const std::string& text = house_text()) {
        TREEVIEW* v = read_view(text);
        EXPECT_NE(v, nullptr);
        EXPECT_EQ(Define_Prop_Sheet(0, 0, 600, 500, 0, 0, "", 30, -1), 0);
        EXPECT_EQ(activateTreeView(v, &a), 1);
        Activate_Prop_Sheet();
        return v;
    }
    // Screen point of a line's label or box.
    static void label_point(const TREEVIEW* v, int line, int* x, int* y) {
        const TREEVIEW_GEOMETRY& g = v->geo;
        const TREEVIEW_ELEMENT* e = v->table[line - 1];
        *x = g.origin_x + g.list[0] + (1 - g.first_column) * g.column_width + e->label[0] + 2;
        *y = g.origin_y + g.list[1] + (1 - g.first_line) * g.line_pitch +
             (e->label[1] + e->label[3]) / 2;
    }
    static void box_point(const TREEVIEW* v, int line, int* x, int* y) {
        const TREEVIEW_GEOMETRY& g = v->geo;
        // As for labels, but 4 pixels into the 10 pixel box, near its middle.
        const TREEVIEW_ELEMENT* e = v->table[line - 1];
        *x = g.origin_x + g.list[0] + (1 - g.first_column) * g.column_width + e->box[0] + 4;
        *y = g.origin_y + g.list[1] + (1 - g.first_line) * g.line_pitch + e->box[1] + 4;
    }
    // One turn of an owner's event loop: wait for a press, let the sheet
    // take it, hand the member's button to the view.
    static int turn(TREEVIEW* v) {
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        GetQVEMessage(QVE_LEFT_DOWN, &rec);
        int member = Quick_Check_Prop_Sheet();
        int button = getTreeViewButton(v, member);
        // A member that is not the view's gives -1, which is returned as it is and never reaches
        // updateTreeView.
        if (button < 0) return button;
        return updateTreeView(v, v->geo.origin_x, v->geo.origin_y, button);
    }
    static TREEVIEW_ELEMENT* by_id(TREEVIEW* v, int id) {
        return searchTreeViewItemID(v, nullptr, id);
    }
    // Whether the line shows the selection colour at its left end.
    static bool line_selected(const TREEVIEW* v, int line) {
        const TREEVIEW_GEOMETRY& g = v->geo;
        // One pixel is enough: the left end of the list, one row below the line's top. It says
        // something only for a line that is inside the window.
        return at(g.list[0], g.list[1] + (line - g.first_line) * g.line_pitch + 1) == kSelected;
    }
};

// Between 20 and 120 there are 101 rows, 85 without the margins. A line takes at least 11, so
// seven fit at most and the eleven lines need the vertical slider. Once the view is deactivated,
// its old member numbers no longer map to buttons.
TEST_F(TreeViewSheet, ActivationAddsAreaAndSliders) {
    TREEVIEW_AREA a = area(0, 120);
    TREEVIEW* v = shown(a);
    EXPECT_EQ(v->state & 3, 3);
    int area_member = v->members[7];
    ASSERT_GE(area_member, 0);
    EXPECT_EQ(getTreeViewButton(v, area_member), kBase + 7);
    ASSERT_GE(v->members[3], 0) << "eleven lines do not fit";
    EXPECT_EQ(getTreeViewButton(v, v->members[3]), kBase + 3);
    // A part that the view does not have is held as -1.
    EXPECT_EQ(v->members[0], -1);
    EXPECT_EQ(getTreeViewButton(v, 99), -1);
    EXPECT_EQ(getTreeViewButton(v, -1), -1);
    EXPECT_EQ(activateTreeView(v, &a), 0) << "already shown";
    EXPECT_EQ(Get_Prop_Sheet_ReturnCode(area_member), kBase + 7);
    EXPECT_EQ(deactivateTreeView(v), 1);
    EXPECT_EQ(deactivateTreeView(v), 0);
    EXPECT_EQ(getTreeViewButton(v, area_member), -1);
    EXPECT_EQ(activateTreeView(nullptr, &a), 0);
    EXPECT_EQ(activateTreeView(v, nullptr), 0);
}

TEST_F(TreeViewSheet, LabelClickTogglesAndPropagates) {
    TREEVIEW* v = shown(area());
    TREEVIEW_ELEMENT* keller = by_id(v, 6);
    keller->item->flags |= TV_OPEN;
    // The flag was changed directly, so the table of lines is still the old one; the redraw lays
    // the view out again and gives Beton a line.
    redrawTreeView(v);
    int line = 0;
    for (int j = 1; j <= v->visible_count; ++j)
        if (getTreeViewElementAtPosition(v, j)->item->id == 7) line = j;
    ASSERT_GT(line, 0);
    int x, y;
    label_point(v, line, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    TREEVIEW_ELEMENT* beton = by_id(v, 7);
    // Mask 5 takes the checked and partly bits together. Beton is Keller's only child, so Keller
    // becomes fully checked, while Haus has nine other unchecked children and is only partly
    // checked.
    EXPECT_EQ(beton->item->flags & 5, TV_CHECKED);
    EXPECT_EQ(keller->item->flags & 5, TV_CHECKED);
    EXPECT_EQ(v->root->item->flags & 5, TV_PARTLY);
    EXPECT_FALSE(beton->item->flags & TV_PRESSED);
    // Drawn: Beton's and Keller's labels are filled now.
    EXPECT_GT(count(x, y - 2, x + 20, y + 2, kCheck), 0);
    label_point(v, line - 1, &x, &y);
    EXPECT_GT(count(x, y - 2, x + 20, y + 2, kCheck), 0);
    // Clicking again unchecks both.
    label_point(v, line, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(beton->item->flags & 5, 0);
    EXPECT_EQ(keller->item->flags & 5, 0);
    EXPECT_EQ(v->root->item->flags & 5, 0);
    EXPECT_EQ(count(x, y - 2, x + 20, y + 2, kCheck), 0);
    // A click that checks is not reported as a pick.
    EXPECT_EQ(TreeViewElementPick, nullptr);
}

// A double click on a box opens the branch with everything below it, a single click changes that
// one element. Lines go from 3 (R, A, Z) to 5 with B and C, and back to 3. B keeps its open flag
// while hidden, so opening A again would show C at once.
TEST_F(TreeViewSheet, BoxClicksOpenOneOrTheWholeBranch) {
    std::string deep = " R\n2 1 0 2\n A\n0 2 0 1\n B\n0 3 0 1\n C\n0 4 0 0\n Z\n0 5 0 0\n";
    TREEVIEW* v = shown(area(TVA_DOUBLE_CLICKS), deep);
    ASSERT_EQ(v->visible_count, 3);
    int x, y;
    box_point(v, 2, &x, &y);
    double_click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_TRUE(by_id(v, 2)->item->flags & TV_OPEN);
    EXPECT_TRUE(by_id(v, 3)->item->flags & TV_OPEN);
    EXPECT_EQ(v->visible_count, 5);
    // A single click closes A only; B stays open inside.
    box_point(v, 2, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_FALSE(by_id(v, 2)->item->flags & TV_OPEN);
    EXPECT_TRUE(by_id(v, 3)->item->flags & TV_OPEN);
    EXPECT_EQ(v->visible_count, 3);
    EXPECT_EQ(v->root->item->flags & 5, 0) << "a box click checks nothing";
}

TEST_F(TreeViewSheet, OpeningOnTheLastRowScrollsTheChildrenIn) {
    // Haus open, Dach closed with 3 children: a window of 6 lines whose
    // last row is Dach after scrolling.
    std::string t = " Haus\n2 1 0 7\n";
    for (int i = 0; i < 6; ++i)
        t += " L" + std::to_string(i) + "\n0x10 " + std::to_string(20 + i) + " 0 0\n";
    t += " Dach\n0 2 0 3\n Ziegel\n0 3 0 0\n Latten\n0 4 0 0\n First\n0 5 0 0\n";
    TREEVIEW_AREA a = area();
    TREEVIEW* probe = read_view(t);
    TREEVIEW_GEOMETRY g;
    // The probe view is never shown; it only supplies the line pitch, from which the height for
    // exactly six lines is set.
    layoutTreeView(probe, &a, &g, nullptr);
    a.y2 = a.y1 + 16 + 6 * g.line_pitch - 1 + 16; // room for a horizontal slider too
    a.flags |= TVA_NO_HSLIDER;
    a.y2 -= 16;
    TREEVIEW* v = shown(a, t);
    ASSERT_EQ(v->geo.lines_fit, 6);
    ASSERT_EQ(v->visible_count, 8);
    ASSERT_EQ(scrollTreeView(v, 0, 0, 1, 3), 1);
    ASSERT_EQ(v->geo.first_line, 3);
    int x, y;
    box_point(v, 8, &x, &y); // Dach on the last row
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(v->visible_count, 11);
    EXPECT_EQ(v->geo.first_line, 6) << "scrolled down by the three children";
    int sx = 0, sy = 0;
    Inquire_Scrollable_Area_PS(v->members[7], &sx, &sy);
    // The sheet keeps its own offset in pixels and must follow when the view scrolls by itself:
    // five lines above the window, five pitches.
    EXPECT_EQ(sy, 5 * v->geo.line_pitch);
    EXPECT_STREQ(getTreeViewElementAtPosition(v, 11)->item->text, "First");
}

int g_pick_calls;
// Hands the picked element out through the pick data, which must point to an element pointer. Its
// -1 does not change what updateTreeView returns: the turn still gives 1.
int count_pick(TREEVIEW*, TREEVIEW_ELEMENT* e, void* d) {
    ++g_pick_calls;
    *static_cast<TREEVIEW_ELEMENT**>(d) = e;
    return -1;
}

TEST_F(TreeViewSheet, PicksAndEventResults) {
    // Without check marks a click picks.
    TREEVIEW* v = shown(area(TVA_NO_CHECKS));
    int x, y;
    label_point(v, 2, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(TreeViewElementPick, by_id(v, 2));
    EXPECT_EQ(by_id(v, 2)->item->flags & 5, 0);
    deactivateTreeView(v);
    // The next shown defines a sheet of its own, so the first one has to go.
    Undefine_Prop_Sheet();
    // A double click with 0x4000 calls the pick call-back instead of
    // checking; its result is the event result.
    TREEVIEW_ELEMENT* picked = nullptr;
    TREEVIEW_AREA a = area(TVA_DOUBLE_CLICKS);
    a.pick_fct = count_pick;
    a.pick_data = &picked;
    g_pick_calls = 0;
    v = shown(a);
    label_point(v, 3, &x, &y);
    double_click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(g_pick_calls, 1);
    EXPECT_EQ(picked, v->table[2]);
    EXPECT_EQ(TreeViewElementPick, nullptr);
    // A single click still checks.
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(g_pick_calls, 1);
    EXPECT_EQ(v->table[2]->item->flags & 1, 1);
}

int direct_change(TREEVIEW* v, TREEVIEW_ELEMENT* e, int, void*) {
    // Flags changed by hand; -5 asks the view for the recount.
    e->item->flags |= TV_CHECKED;
    (void)v;
    return -5;
}

// The call-back replaces the default check and marks only the clicked element. The parents are
// right afterwards only because -5 makes the view recount: one checked room of ten children leaves
// Haus partly checked.
TEST_F(TreeViewSheet, ResultMinusFiveRecounts) {
    TREEVIEW_AREA a = area();
    a.event_fct = direct_change;
    TREEVIEW* v = shown(a);
    int x, y;
    label_point(v, 2, &x, &y); // Dach: its children stay unchecked
    TREEVIEW_ELEMENT* raum = v->table[3];
    label_point(v, 4, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(v), 1);
    EXPECT_EQ(raum->item->flags & 1, 1);
    EXPECT_EQ(v->root->item->flags & 5, TV_PARTLY);
}

// Scrolling may shift pixels already on the screen and draw only the new lines. For each target
// the result is grabbed, the same lines are drawn in full and the two pictures must match. The
// targets cover two lines down, single lines up and a jump to the end.
TEST_F(TreeViewSheet, ScrollingMovesPixelsLikeAFullDrawing) {
    TREEVIEW_AREA a = area(0, 120);
    TREEVIEW* v = shown(a);
    const TREEVIEW_GEOMETRY& g = v->geo;
    ASSERT_GE(g.last_first_line, 3);
    int ax = g.list_box[0] + 2, ay = g.list_box[1] + 2;
    // The compared region reaches past the list on every side, so traces left beside it by moved
    // frames would show up as well.
    const int lx1 = g.list[0] - 1, ly1 = g.list[1] - 2, lx2 = g.list[2] + 1, ly2 = g.list[3] + 2;
    for (int target : {3, 2, 1, g.last_first_line}) {
        TreeView_Draw_Fct(0, 0, (target - 1) * g.line_pitch, ax, ay, 0, 0,
                          reinterpret_cast<intptr_t>(v));
        ASSERT_EQ(g.first_line, target);
        std::vector<uint32_t> moved = grab(lx1, ly1, lx2, ly2);
        drawTreeViewLines(v, 0, 0, g.first_column, target, 0, 0);
        EXPECT_EQ(moved, grab(lx1, ly1, lx2, ly2)) << "to line " << target;
    }
    // scrollTreeView beyond the end shows the last first line.
    EXPECT_EQ(scrollTreeView(v, 0, 0, 1, 99), 1);
    EXPECT_EQ(g.first_line, g.last_first_line);
    EXPECT_EQ(scrollTreeView(nullptr, 0, 0, 1, 1), 0);
}

// An inactive view with state 0 is covered completely by colour 5: 281 columns from 20 to 300 and
// 181 rows from 20 to 200. The button is still accepted with 1 while it is switched off, but no
// flag changes.
TEST_F(TreeViewSheet, ActivityAndReshape) {
    TREEVIEW* v = shown(area());
    EXPECT_EQ(getTreeViewActivity(v), 1);
    EXPECT_EQ(setTreeViewActivity(v, -1), 1);
    EXPECT_EQ(getTreeViewActivity(v), -1);
    EXPECT_EQ(setTreeViewActivity(v, 0), 1);
    EXPECT_EQ(getTreeViewActivity(v), 0);
    TREEVIEW_COLOURS c;
    getTreeViewColours(&c);
    EXPECT_EQ(count(20, 20, 300, 200, Get_PX_Pixel_Value(c.colour[5]) & 0xFFFFFF), 281 * 181);
    // Switched off, a click does nothing.
    int x = 80, y = 40;
    TREEVIEW_ELEMENT* dach = by_id(v, 2);
    EXPECT_EQ(updateTreeView(v, 0, 0, kBase + 7), 1);
    EXPECT_EQ(dach->item->flags & 1, 0);
    (void)x, (void)y;
    EXPECT_EQ(setTreeViewActivity(v, 1), 1);
    EXPECT_EQ(getTreeViewActivity(v), 1);
    // A new rectangle and the small font through the record.
    TREEVIEW_RECT r{TVA_SMALL_FONT, 30, 30, 250, 180};
    redrawTreeViewEx(v, &r);
    EXPECT_EQ(v->area.x1, 30);
    EXPECT_EQ(v->area.y2, 180);
    // Slot 1 needs the raster flag as well as the small one. The record carries only the small
    // one, so its flags are added to those the view was shown with.
    EXPECT_EQ(v->geo.font_slot, 1);
    // The new left edge 30 plus the margin of 8.
    EXPECT_EQ(v->geo.list[0], 38);
    EXPECT_EQ(setTreeViewActivity(nullptr, 1), 0);
    deactivateTreeView(v);
    // A view that is not shown reports 1, and setting its activity is refused.
    EXPECT_EQ(getTreeViewActivity(v), 1);
    EXPECT_EQ(setTreeViewActivity(v, 0), 0);
}

// The second view takes over the sheet members of the first without any being added or removed, so
// the owner's button numbers stay valid. Only the shown bit, 2, moves across. A second switch
// fails as v is no longer shown, and so does switching a view to itself.
TEST_F(TreeViewSheet, SwitchHandsThePlaceOver) {
    TREEVIEW* v = shown(area());
    TREEVIEW* other = read_view(" Anderer\n0 1 0 1\n Baum\n1 2 0 0\n");
    ASSERT_NE(other, nullptr);
    int members[10];
    std::copy(std::begin(v->members), std::end(v->members), members);
    EXPECT_EQ(switchTreeView(v, other), 1);
    EXPECT_EQ(v->state & 2, 0);
    EXPECT_EQ(other->state & 2, 2);
    EXPECT_TRUE(std::equal(std::begin(members), std::end(members), other->members));
    EXPECT_EQ(other->visible_count, 1);
    EXPECT_EQ(switchTreeView(v, other), 0);
    EXPECT_EQ(switchTreeView(other, other), 0);
    // Clicks now reach the other view.
    int x, y;
    label_point(other, 1, &x, &y);
    click(x, y);
    EXPECT_EQ(turn(other), 1);
    // Baum was read as checked, so this click unchecks, and through the closed root it reaches the
    // child too.
    EXPECT_EQ(other->root->item->flags & 1, 0);
    EXPECT_EQ(other->root->first_child->item->flags & 1, 0);
}

TEST_F(TreeViewSheet, SelectionInClosedBranches) {
    for (bool whole : {false, true}) {
        TREEVIEW* v = shown(area(whole ? TVA_WHOLE_TREE : 0));
        TREEVIEW_ELEMENT* latten = by_id(v, 4);
        TREEVIEW_SELECTION s{latten->item, nullptr, 0};
        EXPECT_EQ(setTreeViewSelection(v, &s), 1);
        if (whole) {
            EXPECT_TRUE(by_id(v, 2)->item->flags & TV_OPEN);
            EXPECT_EQ(v->selected_position, 4);
            EXPECT_EQ(v->selected_element, latten);
            EXPECT_TRUE(line_selected(v, 4));
        } else {
            EXPECT_FALSE(by_id(v, 2)->item->flags & TV_OPEN);
            EXPECT_EQ(v->selected_position, 0);
        }
        // A visible element: the old line loses the colour.
        TREEVIEW_ELEMENT* keller = by_id(v, 6);
        TREEVIEW_SELECTION k{keller->item, keller, 0};
        setTreeViewSelection(v, &k);
        int pos = v->selected_position;
        EXPECT_GT(pos, 0);
        EXPECT_TRUE(line_selected(v, pos));
        if (whole) {
            EXPECT_FALSE(line_selected(v, 4));
        }
        TREEVIEW_SELECTION out{};
        EXPECT_EQ(getTreeViewSelection(v, &out), 1);
        EXPECT_EQ(out.item, keller->item);
        EXPECT_EQ(out.position, pos);
        // Deactivating takes away the colour only and keeps the selected item; clearing drops the
        // item as well.
        EXPECT_EQ(deactivateTreeViewSelection(v), 1);
        EXPECT_FALSE(line_selected(v, pos));
        EXPECT_EQ(v->selected_item, keller->item);
        EXPECT_EQ(clearTreeViewSelection(v), 1);
        EXPECT_EQ(v->selected_item, nullptr);
        deactivateTreeView(v);
        Undefine_Prop_Sheet();
    }
    // Made-up pointers that are compared and never followed. They show that a null view resets
    // just the item and leaves element and position untouched.
    TREEVIEW_SELECTION out{reinterpret_cast<TREEVIEW_ITEM*>(1),
                           reinterpret_cast<TREEVIEW_ELEMENT*>(2), 3};
    EXPECT_EQ(getTreeViewSelection(nullptr, &out), 0);
    EXPECT_EQ(out.item, nullptr);
    EXPECT_EQ(out.element, reinterpret_cast<TREEVIEW_ELEMENT*>(2));
    EXPECT_EQ(out.position, 3);
    EXPECT_EQ(setTreeViewSelection(nullptr, &out), 0);
    EXPECT_EQ(clearTreeViewSelection(nullptr), 0);
}

TEST_F(TreeViewSheet, ShowElementOpensScrollsAndModeZeroGivesTheSelectionBack) {
    TREEVIEW* v = shown(area(0, 100));
    TREEVIEW_ELEMENT* keller = by_id(v, 6);
    TREEVIEW_SELECTION k{keller->item, keller, 0};
    setTreeViewSelection(v, &k);
    int keller_line = v->selected_position;
    ASSERT_EQ(keller_line, 3);
    ASSERT_TRUE(line_selected(v, 3));
    TREEVIEW_ELEMENT* beton = by_id(v, 7);
    EXPECT_EQ(showTreeViewElement(v, beton, 0), 1);
    EXPECT_TRUE(keller->item->flags & TV_OPEN) << "opened whatever 0x2000 says";
    EXPECT_EQ(v->selected_item, keller->item);
    EXPECT_EQ(v->selected_element, keller);
    EXPECT_EQ(v->selected_position, 3);
    // The screen shows the selection the view holds: Keller, not Beton.
    EXPECT_TRUE(line_selected(v, 3));
    EXPECT_FALSE(line_selected(v, 4));
    // Mode 1 keeps the element; far down, the view scrolls it to the top.
    TREEVIEW_ELEMENT* last = by_id(v, 17);
    EXPECT_EQ(showTreeViewElement(v, last, 1), 1);
    EXPECT_EQ(v->selected_element, last);
    // Raum 7 is the last of now twelve lines, so the window can only go to its last first line.
    EXPECT_EQ(v->selected_position, v->visible_count);
    EXPECT_EQ(v->geo.first_line, v->geo.last_first_line);
    EXPECT_TRUE(line_selected(v, v->visible_count));
    EXPECT_FALSE(line_selected(v, 3) && v->geo.first_line <= 3);
    // Not shown: the words only, result 0.
    deactivateTreeView(v);
    EXPECT_EQ(showTreeViewElement(v, beton, 1), 0);
    // The element is remembered although the result is 0; only its line is missing, as nothing is
    // laid out.
    EXPECT_EQ(v->selected_element, beton);
    EXPECT_EQ(v->selected_position, 0);
    EXPECT_EQ(showTreeViewElement(v, nullptr, 1), 0);
}

// Replaces the whole tree of a view on screen, which stays shown with its members. Haus was the
// old root; the new root is read without a check mark and gets one because both of its children
// are checked.
TEST_F(TreeViewSheet, RefreshRedrawsAShownView) {
    TREEVIEW* v = shown(area());
    MemStream next(" Neu\n2 1 0 2\n Eins\n1 2 0 0\n Zwei\n1 3 0 0\n");
    EXPECT_EQ(refreshTreeView(v, next.f), 1);
    EXPECT_EQ(v->state & 3, 3);
    EXPECT_EQ(v->visible_count, 3);
    EXPECT_EQ(v->root->item->flags & 5, TV_CHECKED);
    int x, y;
    label_point(v, 2, &x, &y);
    EXPECT_GT(count(x, y - 2, x + 20, y + 2, kCheck), 0);
    // The lines below the new tree are blank.
    const TREEVIEW_GEOMETRY& g = v->geo;
    // Every pixel from the fourth row to the bottom of the list must be white, so nothing of the
    // eleven old lines is left.
    EXPECT_EQ(
        count(g.list[0], g.list[1] + 3 * g.line_pitch, g.list[2], g.list[3], tv_px(255, 255, 255)),
        (g.list[2] - g.list[0] + 1) * (g.list[3] - g.list[1] - 3 * g.line_pitch + 1));
}

} // namespace
