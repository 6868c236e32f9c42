// Lists, step buttons, float fields, slide controls and registers: the
// records and their messages, and the engines driven by posted events (what
// the client's variables hold afterwards).
#include "calc_link_util.h"
#include "sheet_events_util.h"
#include "tool_run_util.h"

#include "plat/clock.h"
#include "plat/shm.h"

#include <signal.h>
#include <sys/mman.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Fixture for driving the sheet engines from one thread. A test opens a sheet, adds members,
// activates it, queues its input as stages and only then calls the engine, which takes the input
// while it runs and returns once it is done. A stage with a condition is held until that condition
// is true, so input can wait for a state inside the engine. The mouse variables, the probe, the
// stages and the message queue are process-wide, so they are reset around each test and, with
// settle(), between the cases of a table.
class SheetLists : public SheetTest {
  protected:
    void SetUp() override {
        // The base class goes first, then the globals, which still hold what the test before left
        // in them. Insert mode is set because the float field cases count on a typed digit pushing
        // the rest along instead of overwriting it.
        SheetTest::SetUp();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        PS_Insert_Mode = 1;
        g_sheet_probe = nullptr;
    }
    void TearDown() override {
        // The probe goes first: it may read a pointer to a local variable of the test body, which
        // is gone by now.
        g_sheet_probe = nullptr;
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        SheetTest::TearDown();
    }
    static void open_sheet(int members = 20) {
        Define_Prop_Sheet(50, 50, 700, 650, 0, 0, nullptr, members, 0);
    }
    // The baseline of row r of the open string list of member m (first
    // visible entry `first`).
    static int row_y(int m, int r, int first = 0) {
        // Entry `first` is drawn in the top row and each later one 13 pixels lower, so with first
        // = 10 entry 14 lies 52 pixels below entry 10. For a scrolled list, r stays the entry's
        // index and is not counted from the top of the window.
        int top = member(m).y2 + 1;
        return top + PS_Char_Height + 1 + 13 * (r - first) - 3;
    }
    // A press read as the edit loop reads it before it hands the click on.
    static void press_now(int x, int y) {
        // The press is posted and taken off the queue again at once, so the engine called next
        // starts with the button already down and has only the moves and the release still to
        // come.
        SheetInput().press(x, y);
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        GetQVEMessage(QVE_LEFT_DOWN, &r);
    }
    // Holds the stages that follow until the engine waits in the open list
    // of member m; opening puts the mouse on the list's middle column. A
    // click read before that goes to the wait for the opening click's
    // release, keys to the emptying of the key buffer.
    static void after_list_opens(SheetInput& in, int m) {
        // Static because the condition captures nothing and is evaluated long after this function
        // has returned. The caller must put the mouse on another column before it starts the
        // engine, or the condition is true from the start and holds nothing back.
        static int s_middle;
        s_middle = (member(m).x1 + member(m).x2) / 2;
        in.then(false, [] { return M_XPOS == s_middle; });
    }
    // Ends whatever the engines left behind for the next case.
    static void settle() {
        // Stages go before the messages, so that nothing is left to post into the emptied queue. A
        // button still counted as down would look like a held press to the next engine.
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
    }
};

// The number in a name is the entry's index. The tables use at most 20 entries, so k_names[i]
// stays within the array.
const char* k_names[20] = {"e0",  "e1",  "e2",  "e3",  "e4",  "e5",  "e6",  "e7",  "e8",  "e9",
                           "e10", "e11", "e12", "e13", "e14", "e15", "e16", "e17", "e18", "e19"};

// ---- records --------------------------------------------------------------------------

TEST_F(SheetLists, VisibleEntriesCapacityAndOverflow) {
    open_sheet();
    // A member that is no list, kept for the wrong member check at the end.
    int info = Add_Info_to_PS(60, 40, 1, 0, "x");
    int sel = 0;
    // The rows opened are the larger of the request and min(5, capacity), and a capacity of 0
    // becomes 1. So 2 of 20 gives 5, 2 of 3 gives 3, and 3 of 2 stays 3, because a request above
    // the capacity is not cut.
    struct {
        int visible, capacity, want_visible, want_capacity;
    } rows[] = {{0, 0, 1, 1}, {2, 20, 5, 20}, {2, 3, 3, 3}, {6, 20, 6, 20}, {3, 2, 3, 2}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.visible) + "/" + std::to_string(r.capacity));
        int i = Add_Stringlist_to_PS(60, 60, 1, 1, 10, r.visible, r.capacity, &sel);
        ASSERT_GE(i, 0);
        auto* l = static_cast<PS_STRINGLIST*>(member(i).data);
        EXPECT_EQ(l->visible, r.want_visible);
        EXPECT_EQ(l->capacity, r.want_capacity);
        // The width follows the text columns alone, plus 32 fixed pixels, whatever the number of
        // rows.
        EXPECT_EQ(member(i).x2, 60 + 10 * PS_Char_Width + 32);
    }
    int i = Add_Stringlist_to_PS(60, 60, 1, 1, 10, 5, 2, &sel);
    auto* l = static_cast<PS_STRINGLIST*>(member(i).data);
    Fill_Stringlist_of_PS(i, 1, "a");
    Fill_Stringlist_of_PS(i, 2, "b");
    // The capacity is 2, so the third entry is refused with a message and the two already there
    // stay.
    EXPECT_EQ(out_of([&] { Fill_Stringlist_of_PS(i, 3, "c"); }),
              "Property-Sheet(Fill_Stringlist_of_PS): Stringlist Overflow\n");
    EXPECT_EQ(l->count, 2);
    // Truncating at or above the count changes no entry but the visible rows.
    Truncate_Stringlist_of_PS(i, 2, 1);
    EXPECT_EQ(l->count, 2);
    EXPECT_STREQ(l->texts[1], "b");
    // One row was asked for, but the rule for new lists holds here too: min(5, capacity 2) gives
    // 2.
    EXPECT_EQ(l->visible, 2);
    // Growing keeps the entries, shrinking does nothing.
    Resize_Stringlist_of_PS(i, 4);
    EXPECT_EQ(l->capacity, 4);
    EXPECT_STREQ(l->texts[0], "a");
    EXPECT_EQ(l->values[1], 2);
    Resize_Stringlist_of_PS(i, 3);
    EXPECT_EQ(l->capacity, 4);
    // A negative count empties the list like 0 does, and the text pointers are cleared with it.
    // Nine visible rows are accepted although the capacity is 4.
    Truncate_Stringlist_of_PS(i, -5, 9);
    EXPECT_EQ(l->count, 0);
    EXPECT_EQ(l->texts[0], nullptr);
    EXPECT_EQ(l->visible, 9);
    EXPECT_EQ(out_of([&] { Fill_Stringlist_of_PS(info, 1, "x"); }),
              "Property-Sheet(Fill_Stringlist_of_PS): wrong member\n");
    // An index past the last member gives the same message as a member of the wrong type, before
    // any record is touched.
    EXPECT_EQ(out_of([&] { Resize_Stringlist_of_PS(99, 9); }),
              "Property-Sheet(Resize_Stringlist_of_PS): wrong member\n");
}

TEST_F(SheetLists, SymbolLayersAndRows) {
    open_sheet();
    int sel = 0;
    static const unsigned char mask[2] = {0xff, 0xff};
    // A one-row request of tall pictures still opens one row.
    int i = Add_Symbollist_to_PS(60, 60, 1, 1, 40, 20, 1, 20, 10, &sel);
    auto* l = static_cast<PS_SYMBOLLIST*>(member(i).data);
    EXPECT_EQ(l->visible, 1);
    EXPECT_EQ(member(i).x2, 60 + 40 + 17);
    Fill_Symbollist_of_PS(i, 2, 3, 8, 2, 1, rgb(1, 1, 1), mask);
    // A null mask is ignored without a message, so the entry keeps the single layer it got when it
    // was filled.
    EXPECT_EQ(out_of([&] { Add_Colored_Mask_to_Symbollist_of_PS(i, 0, rgb(2, 2, 2), nullptr); }),
              "");
    EXPECT_EQ(l->entries[0].layers, 1);
    // The filling made layer 0 and these eight make layers 1 to 8. Nine is the limit, so the next
    // one is refused.
    for (int k = 1; k < 9; ++k) Add_Colored_Mask_to_Symbollist_of_PS(i, 0, rgb(k, 0, 0), mask);
    EXPECT_EQ(l->entries[0].layers, 9);
    EXPECT_EQ(out_of([&] { Add_Colored_Mask_to_Symbollist_of_PS(i, 0, rgb(9, 0, 0), mask); }),
              "Property-Sheet(Add_Colored_Mask_to_Symbollist_of_PS): max. of Masks exceeded\n");
    // Only entry 0 is filled. Layers can be added to an existing entry only, even where the
    // capacity has room for more.
    EXPECT_EQ(out_of([&] { Add_Colored_Mask_to_Symbollist_of_PS(i, 1, rgb(9, 0, 0), mask); }),
              "Property-Sheet(Add_Colored_Mask_to_Symbollist_of_PS): Symbollist not filled\n");
    Resize_Symbollist_of_PS(i, 12);
    EXPECT_EQ(l->capacity, 12);
    // Growing has to carry each entry's layers along: colour 8 is the one added last above.
    EXPECT_EQ(l->entries[0].layers, 9);
    EXPECT_EQ(l->entries[0].colors[8], rgb(8, 0, 0));
    Truncate_Symbollist_of_PS(i, 0, 2);
    EXPECT_EQ(l->count, 0);
    // The layer count is cleared with the entry, so a later filling of this slot does not start on
    // top of old layers. The two rows asked for become min(5, 12) = 5.
    EXPECT_EQ(l->entries[0].layers, 0);
    EXPECT_EQ(l->visible, 5);
}

TEST_F(SheetLists, StepButtonsNeedAFieldAndRoom) {
    open_sheet(2); // three slots with the window button's
    double v = 1.0;
    // The field takes slot 0 and the info text slot 1, which leaves slot 2 for a step button.
    int f = Add_Float_to_PS(60, 60, 8, "%8.2f", 1, 5, &v);
    int t = Add_Info_to_PS(60, 100, 1, 0, "x");
    EXPECT_EQ(out_of([&] { Add_SingleStep_to_Float(t, 0, 1, 2); }),
              "Property-Sheet(Add_SingleStep_to_Float): no Float-member\n");
    // Member 7 does not exist, which is told apart from a member that exists but is no float
    // field.
    EXPECT_EQ(out_of([&] { Add_SingleStep_to_Float(7, 0, 1, 2); }),
              "Property-Sheet(Add_SingleStep_to_Float): wrong member\n");
    // One free slot: only the up button.
    EXPECT_EQ(out_of([&] { Add_SingleStep_to_Float(f, 0, 1, 2); }), k_full_line);
    auto* fr = static_cast<PS_FLOAT*>(member(f).data);
    // The up button is made first and gets the last slot. The down button finds none, the full
    // sheet is reported, and -1 marks it as absent.
    EXPECT_EQ(fr->step_up_member, 2);
    EXPECT_EQ(fr->step_down_member, -1);
    EXPECT_EQ(member(2).type, PS_STEP_BUTTON);
    // A button stands two pixels right of its field and takes over the field's return code, so a
    // step looks to the client like an edit of the field.
    EXPECT_EQ(member(2).x1, member(f).x2 + 2);
    EXPECT_EQ(member(2).return_code, 5);
    Undefine_Prop_Sheet();

    open_sheet();
    int sel = 0;
    int l = Add_Stringlist_to_PS(60, 60, 1, 1, 10, 5, 5, &sel);
    // The mode is kept in the buttons' own records, so it can't be set before the buttons exist.
    EXPECT_EQ(out_of([&] { Set_Stringlist_SingleStep_Mode(l, 1, 1); }),
              "Property-Sheet(Set_Stringlist_SingleStep_Mode): no SingelStep defined\n");
    Add_SingleStep_to_Stringlist(l);
    // The buttons follow their list directly: l + 1 is up and l + 2 is down, 11 pixels lower.
    // Other tests reach them by these offsets too.
    auto* d = static_cast<PS_SINGLESTEP*>(member(l + 2).data);
    EXPECT_EQ(d->direction, -1);
    EXPECT_EQ(member(l + 2).y1, member(l).y1 + 11);
    // A list's buttons get a step of one entry, bounds far wider than any list here, and wrapping
    // at the ends (mode2) switched on until the client turns it off.
    EXPECT_EQ(d->lower, 0.0);
    EXPECT_EQ(d->step, 1.0);
    EXPECT_EQ(d->upper, 99999999.0);
    EXPECT_EQ(d->mode2, 1);
    EXPECT_EQ(out_of([&] { Set_Stringlist_SingleStep_Mode(l, 1, 0); }), "");
    EXPECT_EQ(d->mode1, 1);
    EXPECT_EQ(d->mode2, 0);
}

// ---- the open string list -----------------------------------------------------------------

struct ListRun {
    const char* name;
    int entries, visible, selection;
    int separator_at; // -1 none
    // Called after the stage that waits for the open list has been queued, so what it posts is
    // held back until then.
    std::function<void(SheetInput&, int list)> input;
    // Tells the outcome apart only; the loop turns it into the list's own index or -1.
    int want_result; // the index of Quick_Edit_Prop_Sheet: 0 chosen, -1 not
    int want_selection;
};

TEST_F(SheetLists, OpenStringListTable) {
    // The list's member is 0 in every case; rows are 13 pixels apart.
    auto click_row = [](int r, int first) {
        // The list is passed in later, because its member does not exist yet when the table is
        // built.
        return [r, first](SheetInput& in, int l) {
            in.click(member(l).x1 + 30, SheetLists::row_y(l, r, first));
        };
    };
    // A click on a scroll button, the next input posted only once its
    // release is read: the button's own wait for the release would take the
    // next click's press for it.
    auto button_click = [](SheetInput& in, int x, int y) {
        // The release must not be posted before the press has been read, or both could be gone
        // before the button's action has started.
        in.press(x, y).then(false, [] { return M_LEFT != 0; }).release(x, y);
        in.then(false, [] { return M_LEFT == 0; });
    };
    // A list opens with its selection in the middle of the window, pushed back at the ends: with
    // 20 entries and 5 rows, 12 opens on 10 to 14 and 19 on 15 to 19. Down can stop on a
    // separator, and Return or a click there ends the list as chosen without changing the
    // selection.
    const ListRun runs[] = {
        {"a click on a row chooses it", 20, 5, 0, -1, click_row(3, 0), 0, 3},
        {"Down, Return", 20, 5, 2, -1, [](SheetInput& in, int) { in.key("Down").key("Return"); }, 0,
         3},
        {"Down at the last entry stays", 5, 5, 4, -1,
         [](SheetInput& in, int) { in.key("Down").key("Down").key("Return"); }, 0, 4},
        {"Return on a separator keeps the selection", 5, 5, 1, 2,
         [](SheetInput& in, int) { in.key("Down").key("Return"); }, 0, 1},
        {"a click on a separator keeps it too", 5, 5, 1, 2, click_row(2, 0), 0, 1},
        {"Escape cancels", 20, 5, 2, -1,
         [](SheetInput& in, int) { in.key("Down").key("Escape"); }, -1, 2},
        {"another key cancels", 20, 5, 2, -1,
         [](SheetInput& in, int) { in.key("Down").text("a"); }, -1, 2},
        {"selection 12 opens on 10 .. 14: the first row", 20, 5, 12, -1, click_row(10, 10), 0, 10},
        {"selection 12 opens on 10 .. 14: the last row", 20, 5, 12, -1, click_row(14, 10), 0, 14},
        {"Down past the last visible row scrolls", 20, 5, 14, -1,
         [click_row](SheetInput& in, int l) {
             // Selection 14 opens on 12 to 16. The first two Downs reach 16, the third goes to 17
             // and moves the window to 13 to 17, so entry 13 is then in the top row.
             in.key("Down").key("Down").key("Down");
             // The click has to wait for an empty key buffer: read before the third Down, it would
             // hit the top row while that still shows entry 12.
             in.then(false, [] { return hitkey() < 0; });
             click_row(13, 13)(in, l);
         },
         0, 13},
        {"the close button cancels", 20, 5, 3, -1,
         [](SheetInput& in, int l) {
             // The open list starts one pixel below its box and is 8 + 13 * 5 = 73 pixels high.
             // The close button is at its lower right corner, 10 pixels in from both edges.
             int bottom = member(l).y2 + 9 + 13 * 5;
             in.click(member(l).x2 - 10, bottom - 10);
         },
         -1, 3},
        {"the down button scrolls one entry", 20, 5, 0, -1,
         [click_row, button_click](SheetInput& in, int l) {
             int bottom = member(l).y2 + 9 + 13 * 5;
             // The down button sits 15 pixels above the close button. One step moves the window
             // from 0 to 4 to 1 to 5, so entry 1 is in the top row.
             button_click(in, member(l).x2 - 10, bottom - 25);
             click_row(1, 1)(in, l);
         },
         0, 1},
        {"the up button scrolls back", 20, 5, 19, -1,
         [click_row, button_click](SheetInput& in, int l) {
             // The up button is at the top of the same column. The window moves from 15 to 19 to
             // 14 to 18, and the click in the top row finds entry 14.
             button_click(in, member(l).x2 - 10, member(l).y2 + 8);
             click_row(14, 14)(in, l);
         },
         0, 14},
        {"the thumb dragged to the end shows the last entries", 20, 5, 0, -1,
         [click_row](SheetInput& in, int l) {
             int top = member(l).y2 + 1, bottom = top + 8 + 13 * 5;
             int x = member(l).x2 - 10;
             // At the start of the list the thumb lies just below the up button.
             in.press(x, top + 19);
             // Each step of the drag waits until the one before has been read: the move for the
             // pressed button, the release for the new mouse position. A release read too early
             // would end the drag at the old place.
             in.then(false, [] { return M_LEFT != 0; }).move(x, bottom - 20);
             in.then(false, [] { return M_YPOS > 150; }).release(x, bottom - 20);
             click_row(15, 15)(in, l);
         },
         0, 15},
    };
    // Each case opens its own sheet, so no scroll position or selection carries over.
    for (const ListRun& r : runs) {
        SCOPED_TRACE(r.name);
        open_sheet();
        int sel = r.selection;
        int l = Add_Stringlist_to_PS(100, 100, 1, 7, 10, r.visible, r.entries, &sel);
        for (int i = 0; i < r.entries; ++i)
            Fill_Stringlist_of_PS(l, rgb(1, 1, 1), i == r.separator_at ? STRING_LIST_SEPARATOR : k_names[i]);
        Activate_Prop_Sheet();
        SheetInput in;
        // The order matters: stages are taken in sequence, so this wait has to stand before the
        // input of the case.
        after_list_opens(in, l);
        r.input(in, l);
        // Inside the list's box, but off its middle column, which the wait above relies on.
        M_XPOS = member(l).x1 + 5, M_YPOS = member(l).y1 + 5;
        EXPECT_EQ(Quick_Edit_Prop_Sheet(l), r.want_result == 0 ? l : -1);
        // The client's variable is checked in the cancelled cases too: moving the bar with Down
        // must not change it before the list is confirmed.
        EXPECT_EQ(sel, r.want_selection);
        settle();
        Undefine_Prop_Sheet();
    }
}

TEST_F(SheetLists, EdgeScrollingAndTheMouseOnlySymbolList) {
    open_sheet();
    int sel = 0;
    int l = Add_Stringlist_to_PS(100, 100, 1, 7, 10, 5, 20, &sel);
    for (int i = 0; i < 20; ++i) Fill_Stringlist_of_PS(l, rgb(1, 1, 1), k_names[i]);
    Activate_Prop_Sheet();
    int bottom = member(l).y2 + 9 + 13 * 5;
    // The mouse rests on the lower edge for 1.2 s, counted from when it
    // gets there.
    static uint64_t s_until;
    // The deadline is set by the first call of the condition, which comes only after the move has
    // been taken. Zero stands for not set yet.
    s_until = 0;
    SheetInput in;
    after_list_opens(in, l);
    in.move(member(l).x1 + 30, bottom - 1);
    in.then(false, [] {
        if (!s_until) s_until = plat_clock_ms() + 1200;
        return plat_clock_ms() >= s_until;
    });
    // With 20 entries and 5 rows the window can't start later than entry 15. Getting there takes
    // 15 steps in 1.2 s, one every 80 ms or faster, and scrolling then has to stop, so the top row
    // shows 15.
    in.click(member(l).x1 + 30, row_y(l, 15, 15));
    M_XPOS = member(l).x1 + 5, M_YPOS = member(l).y1 + 5;
    EXPECT_EQ(Quick_Edit_Prop_Sheet(l), l);
    EXPECT_EQ(sel, 15);
    settle();
    Undefine_Prop_Sheet();

    open_sheet();
    static const unsigned char mask[20] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    sel = 2;
    int s = Add_Symbollist_to_PS(100, 100, 1, 7, 60, 20, 4, 20, 6, &sel);
    for (int i = 0; i < 4; ++i) Fill_Symbollist_of_PS(s, 4, 2, 16, 10, 2, rgb(i, 9, 9), mask);
    // Four rows are asked for and min(5, capacity 6) gives 5, which makes room for the row without
    // a picture.
    Truncate_Symbollist_of_PS(s, 6, 4); // visible 5 rows
    // an empty entry in row 4
    auto* yl = static_cast<PS_SYMBOLLIST*>(member(s).data);
    // Only four entries were filled. Raising the count by hand makes the fifth one a valid choice
    // that has no layers.
    yl->count = 5;
    Activate_Prop_Sheet();
    int top = member(s).y2 + 1;
    // Keys do nothing (the list does not read them, so they stay in the
    // buffer); a click on the empty row chooses it.
    SheetInput si;
    after_list_opens(si, s);
    // The rows are 20 pixels high and start 4 below the top edge, so this is the middle of row 4.
    // If the keys were read, Down and Return would choose entry 3 and the click would come too
    // late.
    si.then(false, nullptr, true).key("Down").key("Return").click(member(s).x1 + 20, top + 4 + 4 * 20 + 10);
    M_XPOS = member(s).x1 + 5, M_YPOS = member(s).y1 + 5;
    EXPECT_EQ(Quick_Edit_Prop_Sheet(s), s);
    EXPECT_EQ(sel, 4);
    settle();
}

// ---- step buttons ----------------------------------------------------------------------------

TEST_F(SheetLists, StepsOfListsAndFloats) {
    // `up` says which button is pressed, mode1 swaps the two directions and mode2 lets a step run
    // round the ends. Unlike the keys in the open list, a step never rests on a separator: from 1
    // with a separator at 2 it goes straight to 3.
    struct Case {
        const char* name;
        int entries, separator_at, selection, up, mode1, mode2;
        int want;
    } cases[] = {
        {"down over a separator", 5, 2, 1, 0, 0, 0, 3},
        {"up over a separator", 5, 2, 3, 1, 0, 0, 1},
        {"down at the end stays", 5, -1, 4, 0, 0, 0, 4},
        {"down at the end wraps", 5, -1, 4, 0, 0, 1, 0},
        {"reversed: the up button goes down", 5, -1, 1, 1, 1, 0, 2},
        {"reversed and wrapped at the start", 5, -1, 4, 0, 1, 1, 3},
        {"up at the start wraps to the end", 5, -1, 0, 1, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_sheet();
        int sel = c.selection;
        int l = Add_Stringlist_to_PS(100, 100, 1, 7, 10, 5, c.entries, &sel);
        for (int i = 0; i < c.entries; ++i)
            Fill_Stringlist_of_PS(l, rgb(1, 1, 1), i == c.separator_at ? STRING_LIST_SEPARATOR : k_names[i]);
        Add_SingleStep_to_Stringlist(l);
        Set_Stringlist_SingleStep_Mode(l, c.mode1, c.mode2);
        Activate_Prop_Sheet();
        int b = c.up ? l + 1 : l + 2;
        // The release is posted before the engine starts, so it is found right after the first
        // step and the button doesn't begin to repeat.
        SheetInput().release(member(b).x1 + 3, member(b).y1 + 3);
        M_LEFT = 1, M_XPOS = member(b).x1 + 3, M_YPOS = member(b).y1 + 3;
        // The engine reports the list the button belongs to, not the button.
        EXPECT_EQ(Quick_Edit_Prop_Sheet(b), l);
        EXPECT_EQ(sel, c.want);
        settle();
        Undefine_Prop_Sheet();
    }

    // Colours: the steps go only to entries of the chosen colour.
    open_sheet();
    int sel = 0;
    int l = Add_Stringlist_to_PS(100, 100, 1, 7, 10, 5, 5, &sel);
    // Only entries 0 and 2 have the chosen colour. From 0 the step passes over 1 to 2. From 2 it
    // finds neither 3 nor 4 fitting and, as wrapping is on by default, comes round to 0.
    PX_COLOR colours[5] = {rgb(1, 0, 0), rgb(2, 0, 0), rgb(1, 0, 0), rgb(2, 0, 0), rgb(2, 0, 0)};
    for (int i = 0; i < 5; ++i) Fill_Stringlist_of_PS(l, colours[i], k_names[i]);
    Add_SingleStep_to_Stringlist(l);
    Set_Stringlist_SingleStep_ColorSelect(l, rgb(1, 0, 0));
    Activate_Prop_Sheet();
    // The second pass goes on from the selection the first one left.
    for (int want : {2, 0}) {
        SheetInput().release(member(l + 2).x1 + 3, member(l + 2).y1 + 3);
        M_LEFT = 1;
        Quick_Edit_Prop_Sheet(l + 2);
        EXPECT_EQ(sel, want);
        settle();
    }
    Undefine_Prop_Sheet();

    // A float step that would pass its bound does nothing.
    open_sheet();
    double v = 9.8;
    int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 3, &v);
    // 9.8 + 0.5 = 10.3 is above 10.0, so the up step is dropped and not cut to 10.0. The down step
    // to 9.3 stays within the bounds and is taken.
    Add_SingleStep_to_Float(f, 0.0, 0.5, 10.0);
    Activate_Prop_Sheet();
    SheetInput().release(member(f + 1).x1 + 3, member(f + 1).y1 + 3);
    M_LEFT = 1;
    EXPECT_EQ(Quick_Edit_Prop_Sheet(f + 1), f);
    EXPECT_DOUBLE_EQ(v, 9.8);
    settle();
    SheetInput().release(member(f + 2).x1 + 3, member(f + 2).y1 + 3);
    M_LEFT = 1;
    Quick_Edit_Prop_Sheet(f + 2);
    EXPECT_DOUBLE_EQ(v, 9.3);
}

double cpu_seconds() {
    timespec t{};
    // This clock counts the processor time of all threads of the process. Time spent asleep adds
    // nothing, which is what tells a waiting engine from a spinning one.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

TEST_F(SheetLists, AHeldStepButtonRepeatsWithoutSpinning) {
    // One hold lasts well past the 400 ms before the first repeat, the other ends before it.
    for (int hold : {1000, 250}) {
        SCOPED_TRACE(hold);
        open_sheet();
        double v = 0.0;
        int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 3, &v);
        Add_SingleStep_to_Float(f, 0.0, 1.0, 1000.0);
        Activate_Prop_Sheet();
        // Static because the probe can't capture anything. s_value points to a variable of this
        // pass, so the probe must be taken away before the pass ends.
        static uint64_t s_release;
        static double* s_value;
        static std::vector<uint64_t> s_changes;
        s_value = &v;
        s_changes.clear();
        // The value starts at 0 and grows by 1.0 a step, so it equals the number of steps taken.
        // Each step gets one time stamp, even if several happened since the last call.
        g_sheet_probe = [] {
            while (double(s_changes.size()) < *s_value) s_changes.push_back(plat_clock_ms());
        };
        uint64_t start = plat_clock_ms();
        s_release = start + uint64_t(hold);
        double cpu0 = cpu_seconds();
        int bx = member(f + 1).x1 + 3, by = member(f + 1).y1 + 3;
        press_now(bx, by);
        // This thread is inside the engine until the button is up, so the release has to come from
        // another one.
        std::thread waker = release_left_at(s_release, bx, by);
        Quick_Edit_Prop_Sheet(f + 1);
        waker.join();
        // The real time is measured, not the planned hold, so a late release on a busy machine
        // widens the bounds below along with it.
        double t = double(plat_clock_ms() - start) / 1000.0;
        double cpu = cpu_seconds() - cpu0;
        g_sheet_probe = nullptr;
        if (hold < 400) {
            EXPECT_EQ(v, 1.0);
        } else {
            EXPECT_GE(v, 3.0);
            // One step at once, then after 0.4 s one every 0.05 s, with one more for the repeat
            // that falls on the 0.4 s itself. For t = 1.0 that is 1 + 12 + 1 = 14 at most.
            EXPECT_LE(v, 1 + (t - 0.4) / 0.05 + 1);
            ASSERT_GE(s_changes.size(), 2u);
            // Five milliseconds of slack below the 400, as the stamps are taken by the probe and
            // not by the step itself.
            EXPECT_GE(s_changes[1] - s_changes[0], 395u);
        }
        EXPECT_LT(cpu, t / 10) << "cpu " << cpu << " s over " << t << " s";
        settle();
        Undefine_Prop_Sheet();
    }
}

// ---- float fields and slide controls ---------------------------------------------------------

TEST_F(SheetLists, FloatFieldsTable) {
    // F5 empties the field before the text is typed. What is kept is read back from the text
    // shown, so 3.14159 under %8.2f becomes 3.14. 1e300 under %f has about 300 digits and can't be
    // shown in 8 columns, so the number itself stays.
    struct Case {
        const char* name;
        const char* format;
        double start;
        int col; // the mouse's column at the click
        std::function<void(SheetInput&)> input;
        double want;
    } cases[] = {
        {"letters bring the old value back", "%8.2f", 3.25, 0,
         [](SheetInput& in) { in.key("F5").text("abc").key("Return"); }, 3.25},
        {"nan is no number", "%8.2f", 3.25, 0,
         [](SheetInput& in) { in.key("F5").text("nan").key("Return"); }, 3.25},
        {"inf is no number", "%8.2f", 3.25, 0,
         [](SheetInput& in) { in.key("F5").text("-inf").key("Return"); }, 3.25},
        {"the value kept is the one shown", "%8.2f", 3.14159, 0,
         [](SheetInput& in) { in.key("Return"); }, 3.14},
        {"insert on column 5 of three blanks and 12.50", "%8.2f", 12.5, 5,
         [](SheetInput& in) { in.text("3").key("Return"); }, 123.5},
        {"a value too wide for the text stays", "%f", 1e300, 0,
         [](SheetInput& in) { in.key("Return"); }, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_sheet();
        double v = c.start;
        int f = Add_Float_to_PS(100, 100, 8, c.format, 1, 3, &v);
        Activate_Prop_Sheet();
        SheetInput in;
        c.input(in);
        // The text starts 8 pixels inside the field, and two more put the mouse safely within the
        // column. In "   12.50" column 5 is the point, so a 3 inserted there makes 123.50.
        M_XPOS = member(f).x1 + 8 + c.col * PS_Char_Width + 2, M_YPOS = member(f).y1 + 5;
        EXPECT_EQ(Quick_Edit_Prop_Sheet(f), f);
        EXPECT_DOUBLE_EQ(v, c.want);
        settle();
        Undefine_Prop_Sheet();
    }
}

TEST_F(SheetLists, NumbersGrowLeftwardsWhileTyped) {
    open_sheet();
    double v = 12.5;
    int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 3, &v);
    Activate_Prop_Sheet();
    // Static because the probe, which captures nothing, has to fill it; cleared in case the test
    // runs more than once.
    static std::vector<std::string> s_seen;
    s_seen.clear();
    g_sheet_probe = [] {
        // Outside an edit there is no text to read. The length is given explicitly: eight
        // characters, the width of the field.
        if (PS_Edit_Text) s_seen.emplace_back(PS_Edit_Text, 8);
    };
    SheetInput in;
    // The click sets the cursor on the last digit and Right moves it behind it, so the 3 is
    // appended. The waits for an empty key buffer give the probe a chance to see the text before
    // the digit and again before Return.
    in.key("Right").then(false, [] { return hitkey() < 0; }).text("3");
    in.then(false, [] { return hitkey() < 0; }).key("Return");
    M_XPOS = member(f).x1 + 8 + 7 * PS_Char_Width + 2, M_YPOS = member(f).y1 + 5;
    Quick_Edit_Prop_Sheet(f);
    g_sheet_probe = nullptr;
    EXPECT_NE(std::find(s_seen.begin(), s_seen.end(), "   12.50"), s_seen.end());
    // The full field gives up a leading blank on the left for the new digit.
    EXPECT_NE(std::find(s_seen.begin(), s_seen.end(), "  12.503"), s_seen.end());
    // Kept is what the field shows.
    EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST_F(SheetLists, AForcedEventEditsTheFieldMarked) {
    open_sheet();
    double v = 4.75;
    int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 9, &v);
    Activate_Prop_Sheet();
    // Has to come before the edit loop starts. No mouse input is posted at all, so only this mark
    // can lead into the field.
    Set_Forced_Next_Event_to_Prop_Sheet(f);
    SheetInput().then(true).text("7").key("Return");
    EXPECT_EQ(Edit_Prop_Sheet(), 9);
    // The 7 takes the place of the whole old number and is not inserted into 4.75.
    EXPECT_DOUBLE_EQ(v, 7.0);
    EXPECT_EQ(EDIT_CONFIRM_COUNT, 1);
}

TEST_F(SheetLists, SlideControlAndItsField) {
    open_sheet();
    double v = 5.0;
    int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 3, &v);
    // The bar from x 100 to 216: 116 pixels.
    int s = Add_Slide_Control_to_PS(100, 160, 1, 4, 1, 215, 170, 0.0, 10.0, &v, f);
    Activate_Prop_Sheet();
    auto* sl = static_cast<PS_SLIDE*>(member(s).data);
    EXPECT_EQ(member(s).x2 - member(s).x1, 116);
    // The knob can travel 100 of the 116 pixels, so 5.0 out of 0 to 10 puts it at 50.
    EXPECT_EQ(sl->knob, 50);
    // Dragged to the end: the maximum, shown by the field.
    int k = member(s).x1 + sl->knob + 5, y = member(s).y1 + 5;
    press_now(k, y);
    SheetInput in;
    // 400 lies far beyond the end of the bar at 216: the drag may leave the control, and the value
    // stops at the maximum.
    in.then().move(400, y);
    in.then(false, [] { return M_XPOS >= 200; }).release(400, y);
    EXPECT_EQ(Quick_Edit_Prop_Sheet(s), s);
    EXPECT_DOUBLE_EQ(v, 10.0);
    EXPECT_EQ(sl->knob, 100);
    auto shown = grab(member(f).x1, member(f).y1, member(f).x2, member(f).y2);
    // The field is drawn again with 10.0 and compared with what was there. Equal pixels mean that
    // the drag had already brought the field up to date.
    PS_Show_Float_Value(&member(f), 10.0);
    EXPECT_EQ(shown, grab(member(f).x1, member(f).y1, member(f).x2, member(f).y2));
    settle();
    // 2.5 typed into the field: the knob at a quarter of the track.
    SheetInput().key("F5").text("2.5").key("Return");
    M_XPOS = member(f).x1 + 10, M_YPOS = member(f).y1 + 5;
    Quick_Edit_Prop_Sheet(f);
    EXPECT_DOUBLE_EQ(v, 2.5);
    // The link works in both directions: ending the field's edit redraws the slide control.
    EXPECT_EQ(sl->knob, 25);
    // Out of range values are written back clamped; an empty range keeps
    // the knob at its start.
    v = 12.0;
    Draw_Slide_Control(&member(s));
    EXPECT_DOUBLE_EQ(v, 10.0);
    // Start and end are equal, so no share of the range can be worked out. The 10.0 left from
    // above is outside it and is written back as 3.0.
    sl->start = sl->end = 3.0;
    Draw_Slide_Control(&member(s));
    EXPECT_DOUBLE_EQ(v, 3.0);
    EXPECT_EQ(sl->knob, 0);
}

// ---- registers ------------------------------------------------------------------------------

TEST_F(SheetLists, RegistersNumberClipAndHideTheirPage) {
    open_sheet();
    // Registers are numbered from 0 in the order they are added, so the three here take 0 to 2 and
    // 3 is unknown.
    EXPECT_EQ(Add_Register_to_PS(100, 100, 500, 400, 125), 0);
    EXPECT_EQ(Add_Register_to_PS(100, 450, 500, 600, 475), 1);
    EXPECT_EQ(Add_Register_to_PS(100, 610, 500, 640, 630), 2);
    EXPECT_EQ(out_of([] { Add_Member_to_Register(3, 100, 150, 1, 1); }),
              "Add_Member_to_Register: Register-Id not defined\n");
    // Asked for from 80, but the register starts at 100, so the tab is clipped to that edge.
    int t1 = Add_Member_to_Register(0, 80, 180, 1, 11);
    int t2 = Add_Member_to_Register(0, 190, 290, 1, 12);
    EXPECT_EQ(member(t1).x1, 100);
    EXPECT_EQ(member(t1).type, PS_TAB);
    double v = 1;
    int on_page = Add_Float_to_PS(120, 200, 8, "%8.2f", 1, 3, &v);
    // y 420 lies between the first register, which ends at 400, and the second, which starts at
    // 450. It belongs to no page and must stay active.
    int off_page = Add_Float_to_PS(120, 420, 8, "%8.2f", 1, 3, &v);
    EXPECT_EQ(out_of([&] { Set_Selected_Register_Member(on_page); }),
              "Set_Selected_Register_Member: Mission impossibel\n");
    Activate_Prop_Sheet();
    // Activating the sheet selects the first tab and switches off the members within the
    // register's area. Showing those that belong to the tab is left to the client.
    EXPECT_EQ(member(on_page).activity, 0);
    EXPECT_EQ(member(off_page).activity, 1);
    // The first tab is raised: its top edge two pixels higher.
    EXPECT_EQ(at(member(t1).x1 + 20, 98), sheet_px(2));
    EXPECT_EQ(at(member(t2).x1 + 20, 100), sheet_px(2));
    // Clicking tab 2 selects it and hides the page again.
    Change_Activity_PS(on_page, 1);
    EXPECT_EQ(member(on_page).activity, 1);
    SheetInput().then(true).click(member(t2).x1 + 20, 112);
    EXPECT_EQ(Edit_Prop_Sheet(), 12);
    EXPECT_EQ(member(on_page).activity, 0);
    EXPECT_EQ(at(member(t2).x1 + 20, 98), sheet_px(2));
    // The tab given up loses its raised edge: the two rows of pixels above it are background
    // again.
    EXPECT_EQ(at(member(t1).x1 + 20, 98), sheet_px(1));
    // Both tabs point to the same register record, which holds the index of the selected tab,
    // counted within the register and not among the sheet's members.
    auto* reg = static_cast<PS_REGISTER_TAB*>(member(t2).data)->reg;
    EXPECT_EQ(reg->selected, 1);
    // No change: nothing drawn, the page stays as the client set it.
    Change_Activity_PS(on_page, 1);
    Set_Selected_Register_Member(t2);
    EXPECT_EQ(member(on_page).activity, 1);
}

} // namespace

// ---- the number store --------------------------------------------------------------------------

namespace {

// Adds the shared block that holds the number store. The test process is the block's host and,
// through the library calls, also its user, so a test can change the raw bytes and then see what
// the store makes of them.
class NumberStore : public SheetLists {
  protected:
    PLAT_SHM host;
    // True while the fixture has to close the block. A test that closes it early sets this to
    // false, or it would be closed twice.
    bool hosted = false;
    void SetUp() override {
        SheetLists::SetUp();
        // If this fails the method returns at once and hosted stays false, so TearDown leaves the
        // unmade block alone.
        ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &host), 0);
        hosted = true;
    }
    void TearDown() override {
        // The library's own mapping is given up before the host closes the block, so that no later
        // test goes on with an old one.
        Unmap_Global_Data_Storage();
        if (hosted) plat_shm_close(&host);
        while (g_visual_layers > 0) Undefine_Visual_Number_Layer(), --g_visual_layers;
        SheetLists::TearDown();
    }
    std::vector<std::string> stored() {
        char texts[NUMBER_STORAGE_SLOTS][NUMBER_STORAGE_SLOT];
        // The count returned limits what is read of the array; the slots behind it are not filled.
        int n = Read_Number_Storage(texts, NUMBER_STORAGE_SLOTS);
        return std::vector<std::string>(texts, texts + n);
    }
    unsigned char* block() { return static_cast<unsigned char*>(host.addr); }
    // The layers are kept by the library and outlive a test, so those defined are counted and
    // taken off again in TearDown.
    static inline int g_visual_layers = 0;
};

TEST_F(NumberStore, StoringTable) {
    struct Case {
        const char* name;
        std::vector<double> put;
        std::vector<std::string> want;
    } cases[] = {
        {"a number in fixed form", {1.5}, {"       1.50000"}},
        {"a large one in %g form", {123456789.0}, {"   1.23457e+08"}},
        {"a small negative one in %g form", {-0.001}, {"        -0.001"}},
        {"twice in a row: once", {1.5, 1.5}, {"       1.50000"}},
        {"zero is not stored", {0.0, 2.0}, {"       2.00000"}},
        {"the third comes to the front", {1, 2, 3, 1},
         {"       1.00000", "       3.00000", "       2.00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All zeros mean a count of 0, an empty store.
        std::memset(block(), 0, GLOBAL_DATA_STORAGE_SIZE);
        // The result is 1 for a zero, which is not stored, and 2 otherwise, also when the number
        // is already there. A number stored again moves to the front: 1, 2, 3 and again 1 gives 1,
        // 3, 2, and no second copy is made.
        for (double v : c.put) EXPECT_EQ(Fill_Number_Storage(v), v == 0.0 ? 1 : 2);
        EXPECT_EQ(stored(), c.want);
    }
    // The 51st different number drops the oldest.
    std::memset(block(), 0, GLOBAL_DATA_STORAGE_SIZE);
    for (int i = 1; i <= 51; ++i) Fill_Number_Storage(i);
    auto all = stored();
    // The newest comes first. With 50 slots the number 51 is in front, and 1 has dropped off the
    // end.
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front(), "      51.00000");
    EXPECT_EQ(all.back(), "       2.00000");
    // The mailbox after the last slot is never written.
    EXPECT_EQ(block()[NUMBER_STORAGE_SLOTS_AT + 50 * NUMBER_STORAGE_SLOT], 0);
}

TEST_F(NumberStore, ABlockWrittenByAnyoneIsReadClampedAndCut) {
    // The count claims far more than the 50 slots, and no slot has a closing zero. The reader must
    // limit both, the texts to 21 characters.
    int32_t bad = 1000;
    std::memcpy(block() + NUMBER_STORAGE_COUNT_AT, &bad, 4);
    std::memset(block() + NUMBER_STORAGE_SLOTS_AT, '7', 50 * NUMBER_STORAGE_SLOT);
    auto all = stored();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all[0], std::string(21, '7'));
    // Storing after it keeps within the block.
    std::memset(block() + NUMBER_STORAGE_SLOTS_AT + 50 * NUMBER_STORAGE_SLOT, 0xAB,
                GLOBAL_DATA_STORAGE_SIZE - NUMBER_STORAGE_SLOTS_AT - 50 * NUMBER_STORAGE_SLOT);
    Fill_Number_Storage(4.0);
    EXPECT_EQ(block()[NUMBER_STORAGE_SLOTS_AT + 50 * NUMBER_STORAGE_SLOT], 0xAB);
    EXPECT_EQ(stored()[0], "       4.00000");
    // A negative count is read as an empty store.
    bad = -3;
    std::memcpy(block() + NUMBER_STORAGE_COUNT_AT, &bad, 4);
    EXPECT_TRUE(stored().empty());
}

TEST_F(NumberStore, WithoutABlockNothingIsStored) {
    // Both have to go: while the library still had its mapping, the number could be stored in a
    // block nobody hosts.
    Unmap_Global_Data_Storage();
    plat_shm_close(&host);
    hosted = false;
    EXPECT_EQ(out_of([] { EXPECT_EQ(Fill_Number_Storage(1.5), 0); }), "Can't access MapFile\n");
}

TEST_F(NumberStore, TheStoresSheetHandsANumberOn) {
    // The number stored last is in the first row, so row 0 gives 1.5 and row 1 gives 2.25. The
    // pick of -1 stands for Escape.
    Fill_Number_Storage(2.25);
    Fill_Number_Storage(1.5);
    for (int pick : {0, 1, -1}) {
        SCOPED_TRACE(pick);
        // The sheet takes its place from the mouse, so this fixes all the coordinates below: its
        // corner is 80 pixels to the left and 30 above.
        M_XPOS = 300, M_YPOS = 300;
        // The list opens under its box at (x1 + 8, y1 + 36) of the sheet
        // placed around the mouse.
        static int s_list_y2;
        s_list_y2 = 300 - 30 + 36 + PS_Char_Height + 8;
        int list_y2 = s_list_y2;
        // Posted once the list is open: opening puts the mouse on a row,
        // below the box.
        SheetInput in;
        in.then(false, [] { return M_YPOS > s_list_y2; });
        if (pick >= 0)
            in.click(300 - 80 + 40, list_y2 + 1 + PS_Char_Height + 1 + 13 * pick - 3);
        else
            in.key("Escape");
        // The caller asks for a number by setting this to 1. It stays 1 when FLOAT_EXTERN_VALUE
        // has been filled and falls to 0 when the choice was cancelled.
        GET_FLOAT_EXTERN_MODE = 1;
        Get_Number_from_Storage();
        EXPECT_EQ(GET_FLOAT_EXTERN_MODE, pick >= 0 ? 1 : 0);
        if (pick >= 0) {
            EXPECT_DOUBLE_EQ(FLOAT_EXTERN_VALUE, pick == 0 ? 1.5 : 2.25);
        }
        // No sheet is open any more: the store's own sheet has been taken down on either way out.
        EXPECT_EQ(PS_Level, -1);
        settle();
    }
}

// A float field linked to the calculator program through the desk's block:
// a value the calculator sends comes into the field, which goes on editing
// it; when the calculator asks, the field's value goes to it. The field
// gives the link up when it ends.
TEST_F(NumberStore, TheCalculatorLinkedToAFloatField) {
    for (const CalcLinkCase& c : k_calc_link_cases) {
        SCOPED_TRACE(c.name);
        open_sheet();
        double v = 1.5;
        int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 3, &v);
        Activate_Prop_Sheet();
        SheetInput in;
        // The script writes the calculator's side straight into the block, in stages between the
        // field's own input, so it must be queued before the field starts. Return ends the edit.
        calc_link_script(block(), c, in, "Return");
        M_XPOS = member(f).x1 + 10, M_YPOS = member(f).y1 + 5;
        EXPECT_EQ(Quick_Edit_Prop_Sheet(f), f);
        // A stage left over would mean that the field ended before the exchange was through.
        EXPECT_TRUE(sheet_input_stages().empty());
        EXPECT_DOUBLE_EQ(v, c.want_field);
        EXPECT_EQ(calc_value(), c.want_sent);
        EXPECT_EQ(calc_word(CALC_LINK_ACTIVE), 0) << "the link is given up with the field";
        settle();
        Undefine_Prop_Sheet();
    }
}

TEST_F(NumberStore, TheNumstoreTool) {
    TempDir t("numstore");
    struct Call {
        std::vector<std::string> args;
        int code;
        std::string out;
        const char* err; // part of the error line
    } calls[] = {
        {{"put", "1.5"}, 0, "", ""},
        {{"put", "123456789"}, 0, "", ""},
        {{"put", "1.5"}, 0, "", ""},
        {{"put", "zwei"}, 2, "", "keine Zahl: zwei"},
        {{"put", "nan"}, 2, "", "keine Zahl: nan"},
        {{"list"}, 0, "       1.50000\n   1.23457e+08\n", ""},
        {{"host"}, 1, "", "Zahlenablage kann nicht angelegt werden"},
        {{"hinlegen"}, 2, "", "Aufruf: numstore"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.args[0]);
        ToolRun r = run_tool(t, "numstore", c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        // An empty search text is found in any output, so for the calls that succeed this checks
        // nothing.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    ToolRun d = run_tool(t, "numstore", {"dump"});
    EXPECT_EQ(d.out.substr(0, d.out.find('\n')), "Anzahl 2");
    EXPECT_NE(d.out.find(" 1 202020312e3233343537652b3038"), std::string::npos) << d.out;
    // Without a host nothing is stored, and the tool says so.
    Unmap_Global_Data_Storage();
    plat_shm_close(&host);
    hosted = false;
    ToolRun none = run_tool(t, "numstore", {"put", "2"});
    EXPECT_NE(none.code, 0);
    EXPECT_NE(none.out.find("Can't access MapFile"), std::string::npos);
    EXPECT_NE(none.err.find("keine Zahlenablage"), std::string::npos);
    // Standard input at its end: the host makes the block and gives it up.
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = ::open((t / "host.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PLAT_SPAWN_OPTS o;
    o.stdin_fd = in, o.stdout_fd = out;
    o.stop_pipe = false;
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/numstore", "host"}, &o, &p), 0);
    ::close(in), ::close(out);
    int code = -1;
    // After ten seconds the process is ended by force so that the test can't hang. The code then
    // stays -1 and the check below fails.
    if (plat_proc_wait_ms(&p, 10000, &code) != 1) plat_proc_terminate(&p);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(tool_run_slurp(t / "host.out"), "Zahlenablage bereit\n");
}

// The store lives in the block of the running desktop. Once that has
// ended (killed: it could not remove its block), the block is no store for
// anybody: neither for a program that mapped it while the desktop ran nor
// for one started later; the first to meet it removes it.
TEST_F(NumberStore, ABlockWhoseDesktopEndedIsNoStore) {
    // The host started below can't make its block while the fixture still holds one of the same
    // name.
    Unmap_Global_Data_Storage();
    plat_shm_close(&host);
    hosted = false;
    TempDir t("numstore-dead");
    char obj[256];
    plat_shm_object_name(Global_Data_Storage_Name(), obj, sizeof obj);
    // Asks the system for the name directly, since going through the store's own functions could
    // remove the block.
    auto block_named = [&] {
        int fd = shm_open(obj, O_RDONLY, 0);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    };
    // numstore's host stands for the desktop: it holds the block while its
    // standard input is open.
    int in[2];
    // Closed on exec, so the child does not inherit the writing end. Otherwise it would hold its
    // own input open and never see the end of it.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const std::string ready = t / "host.out";
    int out = ::open(ready.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PLAT_SPAWN_OPTS o;
    o.stdin_fd = in[0], o.stdout_fd = out;
    o.stop_pipe = false;
    PLAT_PROC desk;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/numstore", "host"}, &o, &desk), 0);
    ::close(in[0]), ::close(out);
    // The host's line in the file says that the block exists. Until then, for up to 20 seconds,
    // nothing may be stored.
    const uint64_t t0 = plat_clock_ms();
    while (tool_run_slurp(ready).empty() && plat_clock_ms() - t0 < 20000) plat_sleep_ms(20);
    ASSERT_EQ(tool_run_slurp(ready), "Zahlenablage bereit\n");

    // This maps the block into the test process while the host is alive, which makes it the
    // program that still has a mapping when the host dies.
    EXPECT_EQ(Fill_Number_Storage(2.5), 2);
    EXPECT_EQ(run_tool(t, "numstore", {"put", "3.5"}).code, 0);
    EXPECT_EQ(stored(), (std::vector<std::string>{"       3.50000", "       2.50000"}));

    // SIGKILL can't be caught, so the host has no chance to remove its block.
    ASSERT_EQ(kill(desk.pid, SIGKILL), 0);
    // A process ended by a signal is reported as 128 plus its number, here 137.
    EXPECT_EQ(plat_proc_wait(&desk), 128 + SIGKILL);
    ::close(in[1]);
    ASSERT_TRUE(block_named());
    // The old mapping is still there and readable, but the store has to notice that its host is
    // gone and refuse, as if there were no block.
    EXPECT_EQ(out_of([] { EXPECT_EQ(Fill_Number_Storage(4.5), 0); }), "Can't access MapFile\n");
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(block_named()) << "the dead desktop's block stays";
    // Programs started after that find no block at all and end with 1, whether they want to write
    // or to read.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"put", "5"}, {"list"}, {"dump"}}) {
        SCOPED_TRACE(args[0]);
        ToolRun r = run_tool(t, "numstore", args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "numstore: keine Zahlenablage\n");
    }
}

TEST_F(NumberStore, VisualNumbers) {
    EXPECT_EQ(out_of([] { EXPECT_EQ(Add_Visual_Number(0, 0, 1, 1, 1.0), -1); }),
              "Add_Visual_Number: No Layer defined\n");
    EXPECT_EQ(out_of([] { Undefine_Visual_Number_Layer(); }), "Visual_Number_Layer: Stack-Underflow\n");
    // Twenty layers fill the stack, and the next one is refused with 0. The count goes up only
    // after a success, so TearDown takes off exactly as many as were put on.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Define_Visual_Number_Layer(4), 1);
        ++g_visual_layers;
    }
    EXPECT_EQ(out_of([] { EXPECT_EQ(Define_Visual_Number_Layer(4), 0); }),
              "Visual_Number_Layer: Stack-Overflow\n");
    EXPECT_EQ(Add_Visual_Number(100, 100, 200, 120, 7.0), 0);
    EXPECT_EQ(Add_Visual_Number(150, 110, 250, 130, 8.0), 1);
    // The numbers of the top layer are 0 and 1, so 2 is the first that is not defined.
    EXPECT_EQ(out_of([] { Change_Visual_Number_Value(2, 1.0); }),
              "Change_Visual_Number_Value: Undefined num\n");
    EXPECT_EQ(Search_and_Store_Visual_Number(50, 50), -1);
    // Both hold the point: the one added last wins.
    auto before = grab(140, 100, 260, 160);
    // (160, 115) lies in both rectangles. The 2 is what storing a number returns, and the 8.0
    // found in the store shows which rectangle was taken.
    EXPECT_EQ(Search_and_Store_Visual_Number(160, 115), 2);
    EXPECT_EQ(stored(), std::vector<std::string>{"       8.00000"});
    // The note and the flashing leave the screen as it was.
    EXPECT_EQ(grab(140, 100, 260, 160), before);
    // Pick offsets follow the client's scrolling.
    int dx = 1000, dy = 0;
    // The addresses are handed over, not the values, so a client can scroll on without calling
    // again. With an offset of 1000 neither rectangle is under the point any more.
    Use_Visual_Number_Pick_Offsets(&dx, &dy);
    EXPECT_EQ(Search_and_Store_Visual_Number(160, 115), -1);
}

} // namespace
