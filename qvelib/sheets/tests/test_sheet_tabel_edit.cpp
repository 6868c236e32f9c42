// The table editor driven by posted keys and clicks: the lines, ids and
// marks it leaves behind for block operations, inserting and deleting,
// cursor moves over inactive columns, Enter at the end of a table; the
// cell editor's keys on number, text and choice-list cells; the sorts
// against a plain transcription of their loops.
#include "calc_link_util.h"
#include "sheet_events_util.h"

#include "qvecalc.h"
#include "qveclip.h"
#include "qvetabel.h"

#include "plat/shm.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

// The editor keeps its state in globals: the mouse buttons, the insert mode, TABEL_EDIT, the last
// message, the polling function. SetUp puts them to known values and TearDown clears most of them
// again, so a test that fails halfway does not decide how the next one starts.
class TabelEdit : public SheetTest {
  protected:
    // The runtime directory as it was before the test. had_xdg tells an unset variable from an
    // empty one, so that TearDown hands back a null pointer instead of an empty text when there
    // was none.
    std::string old_xdg;
    bool had_xdg = false;
    void SetUp() override {
        SheetTest::SetUp();
        had_xdg = plat_env_get("XDG_RUNTIME_DIR", old_xdg);
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        PS_Insert_Mode = 1;
        TABEL_EDIT.tabel = nullptr;
        TABEL_EDIT.cell_store_full = 0;
        TABEL_EDIT.marker.shown = 0;
        PS_Tabel_Last_Message[0] = 0;
        Set_Tabel_Polling_InfoFunc(nullptr);
        g_locked_calls = 0;
    }
    void TearDown() override {
        FlushQVEMessageQueue();
        // Stages that a failed test left waiting would otherwise feed their keys to the next
        // test's editor.
        sheet_input_stages().clear();
        g_sheet_probe = nullptr;
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        plat_env_set("XDG_RUNTIME_DIR", had_xdg ? old_xdg.c_str() : nullptr);
        PS_Insert_Mode = 1;
        TABEL_EDIT.tabel = nullptr;
        SheetTest::TearDown();
    }

  public:
    // Static, because lock_said goes into the table as a plain function without an object; the
    // counter therefore has to be set back by hand between cases.
    static inline int g_locked_calls = 0;
    static void lock_said() { ++g_locked_calls; }

    // A sheet with the table "Nr." (numbers), "Bez." (text, 12), "Wert"
    // (numbers), 8 lines visible, filled with `lines` lines: Nr i + 1,
    // Bez "L<i>", Wert 1.5 i.
    int table = -1, nr = -1, name = -1, value = -1;
    // max_lines -1 sets no limit, constant other than 0 forbids growing, name_activity -1 makes
    // the text column inactive. Tests that build several times close the sheet with
    // Undefine_Prop_Sheet in between.
    void build(int lines, int max_lines = -1, int constant = 0, int name_activity = 1) {
        Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 12, 1);
        table = Add_Tabel_to_PS(0, 8, max_lines);
        // The last argument is the value a new line gets in this column: lines made by F10 or by a
        // click into an empty table come with Nr 1.
        nr = Add_Doub_Column_to_Tabel(120, 90, 1, table, 5, "%5.0f", 1.0);
        name = Add_Text_Column_to_Tabel(186, 90, name_activity, table, 12);
        value = Add_Doub_Column_to_Tabel(320, 90, 1, table, 10, "%10.2f", 0.0);
        if (constant) Set_Tabel_to_Constant_Size(table, constant);
        for (int i = 0; i < lines; ++i) {
            Fill_Doub_Column_of_Tabel(nr, i + 1);
            Fill_Text_Column_of_Tabel(name, ("L" + std::to_string(i)).c_str());
            Fill_Doub_Column_of_Tabel(value, 1.5 * i);
        }
        Activate_Prop_Sheet();
    }
    // Fetched anew at each call and not kept, since one test may build several sheets and the
    // table belongs to the current one.
    PS_TABEL* tabel() { return static_cast<PS_TABEL*>(member(table).data); }
    // "id:Nr:Bez" per line, the text without its blanks.
    std::string dump() {
        std::string out;
        int n = Inquire_Tabel_Length(table);
        for (int i = 0; i < n; ++i) {
            std::string t = Get_Text_Column_of_Tabel(name, i);
            // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole text is erased; a new line with defaults thus reads "0:1:".
            t.erase(t.find_last_not_of(' ') + 1);
            out += std::to_string(Get_Tabel_Line_Id(table, i)) + ":" +
                   std::to_string(int(Get_Doub_Column_of_Tabel(nr, i))) + ":" + t + " ";
        }
        return out;
    }
    // "-1..-1" stands for no mark. Both ends are line indexes counted from 0 and belong to the
    // block: "2..3" is two lines.
    std::string marks() {
        return std::to_string(tabel()->mark_start) + ".." + std::to_string(tabel()->mark_end);
    }
    // Where a click lands on line `line` (visible row) of a column member.
    int row_y(int column, int row) {
        // The middle of the row, counted from the member's top edge. The row equals the table's
        // line only while nothing is scrolled.
        return member(column).y1 + 5 + row * (PS_Char_Height + 2) + (PS_Char_Height + 2) / 2;
    }
};

// A stage that waits for the message (a sheet above the table's) and
// confirms it.
void confirm_message(SheetInput& in) {
    // Return is held back until the sheet at level 1 is activated. Posted together with the
    // table's keys, it could reach the cell editor instead of the message.
    in.then(true, [] { return PS_Level == 1 && PS_Stack[1].activated != 0; }).key("Return");
}

// One case: the cursor starts in column 0 on line `start`, `input` posts the keys, then the dump,
// the marks and the last message are compared. An empty `want` leaves the dump unchecked, except
// for the table of one line, where empty is the expected result.
struct BlockCase {
    const char* name;
    int lines, start;
    std::function<void(SheetInput&)> input;
    std::string want, want_marks, message;
    // Locks the line with index 1 and no other, and asks that the lock callback was called at
    // least once.
    bool locked_line_1 = false;
};

TEST_F(TabelEdit, BlockOperationsTable) {
    const BlockCase cases[] = {
        {"Alt+L on 2 and 3, Alt+Z on 3: copies at 4 and 5 with negated ids", 6, 2,
         [](SheetInput& in) { in.key("alt+l").key("Down").key("alt+l").key("alt+z").key("Escape"); },
         "1:1:L0 2:2:L1 3:3:L2 4:4:L3 -3:3:L2 -4:4:L3 5:5:L4 6:6:L5 ", "2..3", ""},
        {"copying into the block itself on line 2", 6, 2,
         [](SheetInput& in) {
             // The block is 2..3 and Up brings the cursor back to 2, inside it. The copy is
             // refused with a message, the lines stay, and so does the mark.
             in.key("alt+l").key("Down").key("alt+l").key("Up").key("alt+z");
             confirm_message(in);
             in.then().key("Escape");
         },
         "1:1:L0 2:2:L1 3:3:L2 4:4:L3 5:5:L4 6:6:L5 ", "2..3",
         "Ein markierter Block kann nicht\nin sich selbst kopiert werden.\n"},
        {"moving block 4..5 from line 3 onto itself", 6, 4,
         [](SheetInput& in) {
             in.key("alt+l").key("Down").key("alt+l").key("Up").key("Up").key("alt+m");
             confirm_message(in);
             in.then().key("Escape");
         },
         "1:1:L0 2:2:L1 3:3:L2 4:4:L3 5:5:L4 6:6:L5 ", "4..5",
         "Ein markierter Block kann nicht\nin sich selbst verschoben werden.\n"},
        {"moving block 4..5 behind line 0: lines 1 and 2 with their ids", 6, 4,
         [](SheetInput& in) {
             in.key("alt+l").key("Down").key("alt+l");
             for (int i = 0; i < 5; ++i) in.key("Up");
             in.key("alt+m").key("Escape");
         },
         "1:1:L0 5:5:L4 6:6:L5 2:2:L1 3:3:L2 4:4:L3 ", "-1..-1", ""},
        {"Alt+D keeps the locked line", 6, 0,
         [](SheetInput& in) { in.key("alt+l").key("Down").key("Down").key("alt+l").key("alt+d").key("Escape"); },
         "2:2:L1 4:4:L3 5:5:L4 6:6:L5 ", "-1..-1", "", true},
        {"F7 on a locked line keeps it", 3, 1, [](SheetInput& in) { in.key("F7").key("Escape"); },
         "1:1:L0 2:2:L1 3:3:L2 ", "-1..-1", "", true},
        {"F7 on the only line leaves an empty table", 1, 0,
         [](SheetInput& in) { in.key("F7"); }, "", "-1..-1", ""},
        {"F10 on 3 in block 2..5 gives 2..6", 8, 2,
         [](SheetInput& in) {
             // The block is marked from 2 to 5 and two Ups go to 3. The new line goes in before 3,
             // inside the block, so its start stays at 2 and its end shifts from 5 to 6.
             in.key("alt+l").key("Down").key("Down").key("Down").key("alt+l").key("Up").key("Up");
             in.key("F10").key("Escape");
         },
         "1:1:L0 2:2:L1 3:3:L2 0:1:                                                                      ",
         "2..6", ""},
        {"F9 on 7 leaves block 2..5", 8, 2,
         [](SheetInput& in) {
             // Two more Downs lead from 5 to 7, behind the block, so the key there must not shift
             // either end. No dump is given, so only the marks and the message are compared.
             in.key("alt+l").key("Down").key("Down").key("Down").key("alt+l").key("Down").key("Down");
             in.key("F9").key("Escape");
         },
         "", "2..5", ""},
        {"Alt+L on 7 then on 4 marks 4..7", 8, 7,
         [](SheetInput& in) { in.key("alt+l").key("Up").key("Up").key("Up").key("alt+l").key("Escape"); },
         "", "4..7", ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.lines);
        if (c.locked_line_1) {
            Add_Lock_Column_to_Tabel(table, lock_said);
            for (int i = 0; i < c.lines; ++i) Fill_Lock_Column_of_Tabel(table, i == 1);
        }
        // Most cases expect no message, so the text of the case before must be gone.
        PS_Tabel_Last_Message[0] = 0;
        SheetInput in;
        c.input(in);
        // The case that deletes the only line posts no Escape: once the table is empty the editor
        // has to return on its own, otherwise the test would hang.
        Run_Editing_Tabel(table, 0, c.start);
        // A key still waiting means that the editor ended earlier than the script assumes.
        EXPECT_EQ(hitkey(), -1) << "keys left over";
        std::string got = dump();
        // The case is picked out by the beginning of its name, so renaming it would send it into
        // the dump comparison below. Its `want` holds just the first lines and is not compared;
        // the length and two ids are checked instead.
        if (std::string(c.name).rfind("F10", 0) == 0) {
            // The new line stands before the cursor's line 3 with the defaults.
            EXPECT_EQ(Inquire_Tabel_Length(table), 9);
            EXPECT_EQ(Get_Tabel_Line_Id(table, 3), 0);
            EXPECT_EQ(Get_Tabel_Line_Id(table, 4), 4);
        } else if (!c.want.empty() || c.lines == 1) {
            EXPECT_EQ(got, c.want);
        }
        EXPECT_EQ(marks(), c.want_marks);
        EXPECT_EQ(std::string(PS_Tabel_Last_Message), c.message);
        if (c.locked_line_1) {
            EXPECT_GE(g_locked_calls, 1);
        }
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        Undefine_Prop_Sheet();
        // Set back after the check, so that the next locked case has to earn its own call.
        g_locked_calls = 0;
    }
}

// One case: the shape of the table, the starting cell and the keys, then the number of lines and
// the cell and character position at which the editor ended.
struct MoveCase {
    const char* name;
    int lines, max_lines, constant, name_activity, column, line;
    std::function<void(SheetInput&)> input;
    int want_lines, want_column, want_line, want_pos;
};

TEST_F(TabelEdit, CursorMovesAndEnterTable) {
    const MoveCase cases[] = {
        {"Enter in the last cell appends without a limit", 6, -1, 0, 1, 2, 5,
         [](SheetInput& in) { in.key("Return").key("Escape"); }, 7, 0, 6, 0},
        {"Enter with max_lines 5 and 5 lines only returns to the first column", 5, 5, 0, 1, 2, 4,
         [](SheetInput& in) { in.key("Return").key("Escape"); }, 5, 0, 4, 0},
        {"Enter with constant size 1 likewise", 5, -1, 1, 1, 2, 4,
         [](SheetInput& in) { in.key("Return").key("Escape"); }, 5, 0, 4, 0},
        {"Enter in a middle column goes right", 5, -1, 0, 1, 0, 1,
         [](SheetInput& in) { in.key("Return").key("Escape"); }, 5, 1, 1, 0},
        {"Tab wraps in the line", 5, -1, 0, 1, 2, 3,
         [](SheetInput& in) { in.key("Tab").key("Escape"); }, 5, 0, 3, 0},
        {"Tab passes an inactive column", 5, -1, 0, -1, 0, 1,
         [](SheetInput& in) { in.key("Tab").key("Escape"); }, 5, 2, 1, 0},
        {"Left passes it back onto the last character", 5, -1, 0, -1, 2, 1,
         [](SheetInput& in) { in.key("Left").key("Escape"); }, 5, 0, 1, 4},
        {"a vertical move on an inactive column goes on to the right", 5, -1, 0, -1, 1, 1,
         [](SheetInput& in) { in.key("Escape"); }, 5, 2, 1, 0},
        {"Home and End find the active columns", 5, -1, 0, 1, 1, 2,
         [](SheetInput& in) { in.key("End").key("Home").key("End").key("Escape"); }, 5, 2, 2, 0},
        {"Down at the end stays, Up at the top stays", 3, -1, 0, 1, 0, 2,
         [](SheetInput& in) {
             // The start is the last line, 2: Down has no effect, two Ups reach 0 and the third
             // must stay there.
             in.key("Down").key("Up").key("Up").key("Up").key("Escape");
         },
         3, 0, 0, 0},
        {"PgDn scrolls a page", 20, -1, 0, 1, 0, 0,
         [](SheetInput& in) { in.key("Next").key("Escape"); }, 20, 0, 8, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.lines, c.max_lines, c.constant, c.name_activity);
        SheetInput in;
        c.input(in);
        // Cleared so that the code left by the previous case has no part in this run.
        TABEL_EDIT.last_code = 0;
        Run_Editing_Tabel(table, c.column, c.line);
        EXPECT_EQ(hitkey(), -1) << "keys left over";
        EXPECT_EQ(Inquire_Tabel_Length(table), c.want_lines);
        // TABEL_EDIT still holds the last cell after the editor has returned, which is what makes
        // the final position readable here.
        EXPECT_EQ(TABEL_EDIT.column, c.want_column);
        EXPECT_EQ(TABEL_EDIT.line, c.want_line);
        EXPECT_EQ(TABEL_EDIT.char_pos, c.want_pos);
        Undefine_Prop_Sheet();
    }
}

// The sole column has activity -1, so there is no cell to land on. The search for an active column
// must end after a full round; one that went on would hang this test instead of failing it.
TEST_F(TabelEdit, EveryColumnInactiveLeavesTheEditor) {
    Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 4, 1);
    table = Add_Tabel_to_PS(0, 8, -1);
    nr = Add_Doub_Column_to_Tabel(120, 90, -1, table, 5, "%5.0f", 1.0);
    Fill_Doub_Column_of_Tabel(nr, 1);
    Activate_Prop_Sheet();
    Run_Editing_Tabel(table, 0, 0); // no key waits: it must come back on its own
    EXPECT_EQ(TABEL_EDIT.column, 0);
}

TEST_F(TabelEdit, StayInCellKeepsTheMarkerUntilTheNextEdit) {
    build(3);
    // Column 1 is the text column. The sampled point lies 2 pixels inside its left edge and one
    // row down, clear of the letters, so its colour is that of the cell's ground.
    PS_TABEL_COLUMN* c = tabel()->columns[1];
    // A pixel of line 1's cell box left of its text.
    const int px_x = c->x + 2, px_y = c->y + 1 * (PS_Char_Height + 2) + PS_Char_Height;
    // Read before any editing: the colour of a cell at rest, to compare with at the end.
    const uint32_t cell = at(px_x, px_y);
    // The mode is handed over by address, so the flag is static and outlives the scopes in which
    // it may be read.
    static int on = 1;
    Set_Stay_In_Tab_Mode(&on);
    SheetInput in;
    in.key("Escape");
    Run_Editing_Tabel(table, 1, 1);
    EXPECT_EQ(TABEL_EDIT.marker.shown, 1);
    EXPECT_EQ(TABEL_EDIT.marker.line, 1);
    EXPECT_EQ(at(px_x, px_y), px(255, 255, 255)) << "the cell stays in edit colours";
    // The next entry into the editor draws it as a normal cell again.
    Set_Stay_In_Tab_Mode(nullptr);
    // Switching the mode off already takes the marker down, before the editor runs again.
    EXPECT_EQ(TABEL_EDIT.marker.shown, 0);
    SheetInput again;
    again.key("Down").key("Escape");
    Run_Editing_Tabel(table, 1, 0);
    EXPECT_EQ(at(px_x, px_y), cell);
}

TEST_F(TabelEdit, ClicksTable) {
    Set_Tabel_Column_ReturnCode(0, 0);
    struct Case {
        const char* name;
        int lines, row;
        int want_lines, want_line;
    } cases[] = {
        {"a click below the last line lands on it", 3, 6, 3, 2},
        {"a click into an empty table makes its first line", 0, 4, 1, 0},
        {"a click on a line lands there", 5, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.lines);
        // Edit_Prop_Sheet comes back with this code, which shows that the click went into the text
        // column and that leaving its cell ended the sheet's loop.
        Set_Tabel_Column_ReturnCode(name, 77);
        SheetInput in;
        in.click(member(name).x1 + 20, row_y(name, c.row));
        // Escape waits until a cell is shown in edit. Sent sooner, it could act on the sheet
        // before the click has opened the table.
        in.then(false, [] { return TABEL_EDIT.marker.shown != 0; }).key("Escape");
        EXPECT_EQ(Edit_Prop_Sheet(), 77);
        EXPECT_EQ(Inquire_Tabel_Length(table), c.want_lines);
        EXPECT_EQ(TABEL_EDIT.line, c.want_line);
        EXPECT_EQ(TABEL_EDIT.column, 1);
        if (c.lines == 0) {
            // The line made by the click carries the column's default, not 0.
            EXPECT_EQ(Get_Doub_Column_of_Tabel(nr, 0), 1.0);
        }
        Undefine_Prop_Sheet();
    }
}

TEST_F(TabelEdit, PollingInfoTellsTheCursor) {
    static std::vector<TABEL_POLL_INFO> seen;
    // Static, because the function set below is a lambda without captures and cannot reach a
    // local. It is emptied since it outlives a single run of the test.
    seen.clear();
    // The record is copied, so that what was seen stays as it was at the time of the call.
    Set_Tabel_Polling_InfoFunc([](TABEL_POLL_INFO* p) { seen.push_back(*p); });
    build(3);
    SheetInput in;
    in.key("alt+l").key("Down").key("Tab").key("Escape");
    Run_Editing_Tabel(table, 0, 1);
    Set_Tabel_Polling_InfoFunc(nullptr);
    ASSERT_EQ(seen.size(), 5u); // before each of four cell edits, once at the end
    // first line, last line, first column, last column, mark_start set, kind,
    // lines, mark_end set, store full, scroll
    auto row = [](const TABEL_POLL_INFO& p) {
        // Packed into one vector, so that a failed comparison shows all ten values together.
        return std::vector<int>{p.at_first_line, p.at_last_line, p.at_first_column,
                                p.at_last_column, p.mark_start_set, p.kind, p.line_count,
                                p.mark_end_set, p.cell_store_full, p.scroll};
    };
    EXPECT_EQ(row(seen[0]), (std::vector<int>{0, 0, 1, 0, 0, 1, 3, 0, 0, 0}));
    EXPECT_EQ(row(seen[1]), (std::vector<int>{0, 0, 1, 0, 1, 1, 3, 0, 0, 0}));
    // Now on the last line. A single Alt+L has set the mark's start only, so the flag for its end
    // stays 0 through all reports.
    EXPECT_EQ(row(seen[2]), (std::vector<int>{0, 1, 1, 0, 1, 1, 3, 0, 0, 0}));
    // Column 1 is neither first nor last, and the kind changes to 2, text.
    EXPECT_EQ(row(seen[3]), (std::vector<int>{0, 1, 0, 0, 1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(row(seen[4]), row(seen[3]));
}

// ---- cells ----

class TabelCells : public TabelEdit {
  protected:
    // The shared block that the number cells write to and the calculator link uses. The test
    // creates it itself under the program's own name, so the editor finds it as if its host were
    // running.
    PLAT_SHM host;
    // Stays false when creating the block fails: the ASSERT leaves SetUp at once, but TearDown
    // still runs and must not close a block that was not made.
    bool hosted = false;
    void SetUp() override {
        TabelEdit::SetUp();
        ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &host), 0);
        hosted = true;
    }
    void TearDown() override {
        // The program's own mapping is given up first, then the block behind it is closed.
        Unmap_Global_Data_Storage();
        if (hosted) plat_shm_close(&host);
        TabelEdit::TearDown();
    }
    // The number store as a list, in the order in which it is read; only the slots counted by the
    // return value are used.
    std::vector<std::string> stored() {
        char texts[NUMBER_STORAGE_SLOTS][NUMBER_STORAGE_SLOT];
        int n = Read_Number_Storage(texts, NUMBER_STORAGE_SLOTS);
        return std::vector<std::string>(texts, texts + n);
    }
};

TEST_F(TabelCells, NumberCellsTable) {
    struct Case {
        const char* name;
        double start;
        std::function<void(SheetInput&)> input;
        double want;
        // The expected number store, its texts right-aligned with five decimals. An empty list
        // means that the edit must not have reached the store.
        std::vector<std::string> store;
    } cases[] = {
        {"3,5 stores 3.5", 7, [](SheetInput& in) { in.key("F5").text("3,5").key("Return"); }, 3.5,
         {"       3.50000"}},
        {"1*2 reads as 1", 7, [](SheetInput& in) { in.key("F5").text("1*2").key("Return"); }, 1,
         {"       1.00000"}},
        {"Enter without a change still fills the store", 7,
         [](SheetInput& in) { in.key("Return"); }, 7, {"       7.00000"}},
        {"Esc keeps the typed number and leaves the table", 7,
         [](SheetInput& in) { in.key("F5").text("9"); }, 9, {"       9.00000"}},
        {"F4 drops it", 7, [](SheetInput& in) { in.key("F5").text("9").key("F4"); }, 7, {}},
        {"text that is no number leaves the cell", 7,
         [](SheetInput& in) { in.key("F5").text("x").key("Return"); }, 7, {}},
        {"F1 on the first line takes the edit", 7,
         [](SheetInput& in) { in.key("F5").text("4").key("F1"); }, 4, {"       4.00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store lies in this block and outlives the sheet, so the entries of the previous case
        // have to go before the lists are compared.
        std::memset(host.addr, 0, GLOBAL_DATA_STORAGE_SIZE);
        build(2);
        ReSet_Doub_Column_of_Tabel(value, 0, c.start);
        SheetInput in;
        c.input(in);
        // Common to all cases, which is why the one for Escape itself posts just the typing.
        in.key("Escape");
        Run_Editing_Tabel(table, 2, 0);
        EXPECT_EQ(hitkey(), -1) << "the editor ended before the last Escape";
        EXPECT_EQ(Get_Doub_Column_of_Tabel(value, 0), c.want);
        // Return stores the number even when it was not changed, but the closing Escape on a cell
        // nobody typed into adds nothing. So each list holds one entry at most.
        EXPECT_EQ(stored(), c.store);
        Undefine_Prop_Sheet();
    }
}

// A number cell linked to the calculator through the shared block: the
// calculator's value taken into the cell when it sends one (message 2), the
// cell's value sent when it asks (message 1, answered with 3); Escape keeps
// what the cell shows.
TEST_F(TabelCells, TheCalculatorLinkedToANumberCell) {
    for (const CalcLinkCase& c : k_calc_link_cases) {
        SCOPED_TRACE(c.name);
        build(2);
        SheetInput in;
        calc_link_script(static_cast<unsigned char*>(host.addr), c, in, "Escape");
        Run_Editing_Tabel(table, 2, 1);
        EXPECT_TRUE(sheet_input_stages().empty());
        EXPECT_EQ(Get_Doub_Column_of_Tabel(value, 1), c.want_field);
        EXPECT_EQ(calc_value(), c.want_sent);
        EXPECT_EQ(calc_word(CALC_LINK_ACTIVE), 0) << "the link is given up with the cell";
        Undefine_Prop_Sheet();
        // Cleared even though it was just checked: EXPECT goes on after a failure, and leftovers
        // would then run in the next case.
        sheet_input_stages().clear();
    }
}

TEST_F(TabelCells, ANumberHandedInTable) {
    struct Case {
        const char* name;
        int column, extern_mode;
        double want;
    } cases[] = {
        {"a number from the store goes into the cell", 2, 1, 42},
        {"without a number the cell keeps its value", 2, 0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(host.addr, 0, GLOBAL_DATA_STORAGE_SIZE);
        build(2);
        // The number waits in a global. With the mode at 0 it must be ignored, although 42 stands
        // there in both cases.
        FLOAT_EXTERN_VALUE = 42;
        GET_FLOAT_EXTERN_MODE = c.extern_mode;
        // This key has to act before the posted Escape, or the cell would be left without the
        // number.
        PS_Tabel_Set_Pending_Key(298);
        SheetInput in;
        in.key("Escape");
        Run_Editing_Tabel(table, c.column, 1);
        EXPECT_EQ(Get_Doub_Column_of_Tabel(value, 1), c.want);
        // The mode is back at 0 after the run, so a number handed in is used once and does not
        // turn up in a later cell.
        EXPECT_EQ(GET_FLOAT_EXTERN_MODE, 0);
        Undefine_Prop_Sheet();
    }
    // A key handed to an empty table makes its first line; without one the
    // editor only reports and returns.
    build(0);
    // No key is posted or pending here, so the call has to return without waiting for one.
    Run_Editing_Tabel(table, 0, 0);
    EXPECT_EQ(Inquire_Tabel_Length(table), 0);
    PS_Tabel_Set_Pending_Key(298);
    FLOAT_EXTERN_VALUE = 5;
    GET_FLOAT_EXTERN_MODE = 1;
    SheetInput in;
    in.key("Escape");
    Run_Editing_Tabel(table, 0, 0);
    EXPECT_EQ(Inquire_Tabel_Length(table), 1);
    // The handed-in 5 has replaced the default 1 that the new line started with.
    EXPECT_EQ(Get_Doub_Column_of_Tabel(nr, 0), 5);
}

TEST_F(TabelCells, PrintedValuesCutToTheWidth) {
    struct Case {
        double v;
        // The column is 4 wide with one decimal. 12.5 just fits; 123.5 prints as five characters,
        // of which "123" is shown with a blank in front; 1234.5 keeps "1234".
        const char* shown;
        double after_enter;
    } cases[] = {{12.5, "12.5", 12.5}, {123.5, " 123", 123}, {1234.5, "1234", 1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 4, 1);
        table = Add_Tabel_to_PS(0, 8, -1);
        int col = Add_Doub_Column_to_Tabel(120, 90, 1, table, 4, "%.1f", 0.0);
        Fill_Doub_Column_of_Tabel(col, c.v);
        Activate_Prop_Sheet();
        SheetInput in;
        in.key("Escape");
        Run_Editing_Tabel(table, 0, 0);
        // The marker still holds the text of the last edited cell after the editor has closed.
        ASSERT_NE(TABEL_EDIT.marker.text, nullptr);
        EXPECT_EQ(std::string(TABEL_EDIT.marker.text), c.shown);
        SheetInput again;
        // Return reads the shown text back into the cell, so the cut becomes the value: 123.5
        // turns into 123. The first run with Escape alone only looks at the text.
        again.key("Return").key("Escape");
        Run_Editing_Tabel(table, 0, 0);
        EXPECT_EQ(Get_Doub_Column_of_Tabel(col, 0), c.after_enter);
        Undefine_Prop_Sheet();
    }
}

TEST_F(TabelCells, TextCellsAndTheCellStoreTable) {
    // Typing starts at position 0 in insert mode, so "X" on "L0" gives "XL0". All wanted texts are
    // filled with blanks to the column's width of 12.
    struct Case {
        const char* name;
        int line;
        std::function<void(SheetInput&)> input;
        std::vector<std::string> want;
    } cases[] = {
        {"Esc keeps the typed text", 0, [](SheetInput& in) { in.text("X").key("Escape"); },
         {"XL0         ", "L1          ", "L2          "}},
        {"F4 drops the edit", 0, [](SheetInput& in) { in.text("X").key("F4").key("Escape"); },
         {"L0          ", "L1          ", "L2          "}},
        {"F1 on the first line takes the edit", 0,
         [](SheetInput& in) { in.text("Q").key("F1").key("Escape"); },
         {"QL0         ", "L1          ", "L2          "}},
        {"F2 takes the line below", 0, [](SheetInput& in) { in.text("Q").key("F2").key("Escape"); },
         {"L1          ", "L1          ", "L2          "}},
        {"F8 on Stahl, then F3 on another line", 0,
         [](SheetInput& in) {
             in.key("F5").text("Stahl").key("F8").key("Down").key("Down").key("F3").key("Escape");
         },
         {"Stahl       ", "L1          ", "Stahl       "}},
        {"F3 with an empty store takes the edit", 1,
         [](SheetInput& in) { in.text("Z").key("F3").key("Escape"); },
         {"L0          ", "ZL1         ", "L2          "}},
        {"Backspace at 0 does nothing, Delete takes the character", 0,
         [](SheetInput& in) { in.key("BackSpace").key("Delete").key("Escape"); },
         {"0           ", "L1          ", "L2          "}},
        {"overwrite after Insert", 1,
         [](SheetInput& in) { in.key("Insert").text("AB").key("Insert").key("Escape"); },
         {"L0          ", "AB          ", "L2          "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives the sheet. The F8 case leaves "Stahl" in it, and the case right after
        // expects F3 to find it empty.
        TABEL_EDIT.cell_store_full = 0;
        build(3);
        SheetInput in;
        c.input(in);
        Run_Editing_Tabel(table, 1, c.line);
        EXPECT_EQ(hitkey(), -1) << "keys left over";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(Get_Text_Column_of_Tabel(name, i)), c.want[size_t(i)]);
        Undefine_Prop_Sheet();
    }
}

// The cell editor is called directly, without the table loop around it. A key that cannot act
// inside the cell ends it, and its code comes back for the caller to move on with: Right on the
// last of four characters gives 333, Left on the first 331.
TEST_F(TabelCells, EndsOfTheCellTable) {
    build(1);
    char text[8] = "abcd";
    struct Case {
        int pos;
        const char* key;
        int want;
    } cases[] = {{3, "Right", 333}, {0, "Left", 331}, {1, "Up", 328}, {1, "F7", 321}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The position is shared state and doubles as the place where the cell is entered, so it
        // is set before each call.
        TABEL_EDIT.char_pos = c.pos;
        SheetInput in;
        in.key(c.key);
        EXPECT_EQ(Edit_Tabel_Cell_Text(200, 200, text, 4, 0, 0), c.want);
    }
    // One buffer serves all four calls, so a single look at the end shows that none of the keys
    // changed it.
    EXPECT_EQ(std::string(text), "abcd");
}

// A mark dragged in a cell is kept for the cell's next entry: when the
// client's key interpreter then hands in Ctrl+C or Ctrl+X, the copy or the
// cut takes that mark, though the cell was left in between.
TEST_F(TabelCells, APendingCopyOrCutTakesTheMarkBack) {
    // These locals hide the fixture's members of the same name. What they save is the directory
    // SetUp has already set, and the end of the test returns to that.
    std::string old_xdg;
    bool had_xdg = plat_env_get("XDG_RUNTIME_DIR", old_xdg);
    plat_env_set("XDG_RUNTIME_DIR", dir.c_str()); // a clipboard of its own
    build(1);
    const int cw = PS_Char_Width;
    struct Case {
        // The control codes for C and X, the 3rd and the 24th letter.
        int key;
        const char* want_text;
    } cases[] = {{3, "Holzbalken"}, {24, "balken    "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        char text[11] = "Holzbalken";
        // A known other text goes in first, so "Holz" found later has to come from this round and
        // not from the one before.
        ASSERT_EQ(QVESetClipboardText("leer"), 1);
        TABEL_EDIT.char_pos = 0;
        // The program's copy button follows the marked count.
        static std::vector<int> s_marked;
        s_marked.clear();
        Set_Tabel_WinTextBuf_InfoFunc([](int n) { s_marked.push_back(n); });
        SheetInput in;
        // From 1 pixel inside the first character to 1 pixel past the fourth, which marks the four
        // letters of "Holz".
        in.then().drag(200 + 1, 196, 200 + 4 * cw + 1);
        in.then().key("Return");
        // 13 is the code of Return. The mark must outlive this return, because the second call
        // below depends on it.
        EXPECT_EQ(Edit_Tabel_Cell_Text(200, 200, text, 10, 0, 0), 13);
        Set_Tabel_WinTextBuf_InfoFunc(nullptr);
        EXPECT_EQ(s_marked, (std::vector<int>{0, 4, 0})); // entry, the drag, Return
        PS_Tabel_Set_Pending_Key(c.key);
        // The object is gone at the end of this statement, but its stages wait in the shared list
        // and are played during the next call.
        SheetInput().then().key("Escape");
        // Same place, text and width as before, so this counts as entering the same cell again and
        // the pending key finds its mark.
        Edit_Tabel_Cell_Text(200, 200, text, 10, 0, 0);
        EXPECT_TRUE(sheet_input_stages().empty());
        char got[20] = {};
        EXPECT_EQ(QVEGetClipboardText(got, sizeof got), 4);
        EXPECT_EQ(std::string(got), "Holz");
        // After the cut the rest moves to the left and four blanks fill the cell to its width of
        // 10: "balken    ". The copy leaves the text as it was.
        EXPECT_EQ(std::string(text), c.want_text);
    }
    plat_env_set("XDG_RUNTIME_DIR", had_xdg ? old_xdg.c_str() : nullptr);
}

TEST_F(TabelCells, ChoiceCellsTable) {
    // The list takes pointers to writable characters, so these are arrays and not literals; static
    // keeps them in place while the sheet is up.
    static char holz[] = "Holz", balken[] = "Holzbalken";
    static char* entries[] = {holz, balken};
    struct Case {
        const char* name;
        const char* paste;
        const char* want;
        bool list_opens;
    } cases[] = {
        {"a whole entry", "Holzbalken", "Holzbalken", false},
        {"the last entry that matches", "Holzweg", "Holz      ", false},
        {"nothing matches: blank, the list opens", "Stein", "          ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 4, 1);
        table = Add_Tabel_to_PS(0, 8, -1);
        name = Add_Text_Column_to_Tabel(120, 90, 1, table, 10);
        Connect_SelectMenue_to_TabelColumn(name, 2, entries);
        Fill_Text_Column_of_Tabel(name, "");
        Activate_Prop_Sheet();
        QVESetClipboardText(c.paste);
        // The text comes in by one paste, because a typed letter can already open the list, as "W"
        // does for the pictures below. "Holzweg" begins with the entry "Holz" but not with
        // "Holzbalken", so "Holz" is left, filled to 10.
        SheetInput in;
        in.key("ctrl+v").key("Return");
        if (c.list_opens)
            in.then(true, [] { return PS_Level == 1 && PS_Stack[1].activated != 0; }).key("Escape");
        // Escape for the table must wait until the list is closed, otherwise it could go to the
        // list.
        in.then(true, [] { return PS_Level == 0; }).key("Escape");
        Run_Editing_Tabel(table, 0, 0);
        EXPECT_EQ(std::string(Get_Text_Column_of_Tabel(name, 0)), c.want);
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        Undefine_Prop_Sheet();
    }
}

// What is checked is a call outside any cell edit: connecting entries to the column is not enough
// for a match. The result is 0, and the six characters are overwritten with blanks.
TEST_F(TabelCells, CompletionPicksTheLastMatch) {
    static char a[] = "Holz", b[] = "Holzbalken", c[] = "Stahl";
    static char* entries[] = {a, b, c};
    Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 4, 1);
    table = Add_Tabel_to_PS(0, 8, -1);
    name = Add_Text_Column_to_Tabel(120, 90, 1, table, 6);
    Connect_SelectMenue_to_TabelColumn(name, 3, entries);
    Activate_Prop_Sheet();
    // Completion works on the list of the cell being edited: none here.
    char text[8] = "Holzba";
    EXPECT_EQ(Complete_Tabel_Choice_Text(text, 6), 0);
    EXPECT_EQ(std::string(text), "      ");
}

// ---- sorting ----

// The sorts as plain loops, to compare with.
void plain_sort(PS_TABEL* t, int column, bool descending) {
    // Neither loop keeps equal keys in their old order. Which of the equal lines ends up where
    // follows from the exact swaps, so these loops define the expected order and must not be
    // replaced by a library sort.
    PS_TABEL_COLUMN* c = t->columns[column];
    int n = t->line_count;
    // Written as i + 1 < n so that an empty table and one of a single line pass through untouched.
    for (int i = 0; i + 1 < n; ++i) {
        if (c->kind == 1) {
            int best = i;
            for (int j = i + 1; j < n; ++j) {
                double x = c->cells.doub[j].value, y = c->cells.doub[best].value;
                if (descending ? x > y : x < y) best = j;
            }
            if (best != i) Swap_Tabel_Lines(t, i, best);
        } else {
            // Texts: a swap at once for each pair in the wrong order, so text[i] must be read anew
            // in each step. For b B a ascending, b and B change places, then b and a: ids 2 3 1.
            // strcmp goes by bytes, so capitals come before small letters.
            for (int j = i + 1; j < n; ++j) {
                int d = std::strcmp(c->cells.text[i].text, c->cells.text[j].text);
                if (descending ? d < 0 : d > 0) Swap_Tabel_Lines(t, i, j);
            }
        }
    }
}

TEST_F(TabelEdit, SortOrdersTable) {
    Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 4, 1);
    table = Add_Tabel_to_PS(0, 8, -1);
    nr = Add_Doub_Column_to_Tabel(120, 90, 1, table, 5, "%5.0f", 1.0);
    name = Add_Text_Column_to_Tabel(186, 90, 1, table, 3);
    Activate_Prop_Sheet();
    struct Case {
        const char* name;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        int column, descending;
        std::string want; // ids in order
    } cases[] = {
        {"3 1 2 1 ascending: the first 1 comes to 0", {3, 1, 2, 1}, {"a", "b", "c", "d"}, 0, 0,
         "2 4 3 1 "},
        {"3 1 2 1 descending", {3, 1, 2, 1}, {"a", "b", "c", "d"}, 0, 1, "1 3 2 4 "},
        {"b B a ascending: B a b", {0, 0, 0}, {"b", "B", "a"}, 1, 0, "2 3 1 "},
        {"b B a descending", {0, 0, 0}, {"b", "B", "a"}, 1, 1, "1 3 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the ids again from 1, so the wanted strings can name the lines by the order in
        // which they were filled.
        Destroy_Tabel_Contents(table);
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            Fill_Doub_Column_of_Tabel(nr, c.numbers[i]);
            Fill_Text_Column_of_Tabel(name, c.texts[i].c_str());
        }
        // Unlike in build, the lines are filled after the sheet was activated, so the table is
        // checked again before it is sorted.
        Re_Check_Tabel(table);
        Sort_Tabel_Lines(table, c.column, c.descending);
        std::string ids;
        for (size_t i = 0; i < c.numbers.size(); ++i) ids += std::to_string(Get_Tabel_Line_Id(table, int(i))) + " ";
        EXPECT_EQ(ids, c.want);
    }
}

// Two tables of a number and a text column on an activated sheet: the
// second, sorted by the plain loops, beside the first.
struct TwoTables {
    // Index 0 is the table for the sort under test, index 1 the one for the plain loops; the same
    // index in all three arrays belongs to one table.
    int tables[2], numbers[2], texts[2];
};
// Leaves the sheet activated with both tables empty. The tests must fill the two alike, or a
// difference would say nothing about the sorting.
TwoTables two_tables(int text_width) {
    TwoTables two;
    Define_Prop_Sheet(40, 30, 560, 460, 1, 1, "Tabelle", 8, 1);
    for (int k = 0; k < 2; ++k) {
        two.tables[k] = Add_Tabel_to_PS(0, 8, -1);
        two.numbers[k] =
            Add_Doub_Column_to_Tabel(120 + 200 * k, 90, 1, two.tables[k], 5, "%5.0f", 1.0);
        two.texts[k] = Add_Text_Column_to_Tabel(186 + 200 * k, 90, 1, two.tables[k], text_width);
    }
    Activate_Prop_Sheet();
    return two;
}

TEST_F(TabelEdit, SortsEqualThePlainLoopsOnManyEqualKeys) {
    const TwoTables two = two_tables(2);
    const int *tables = two.tables, *numbers = two.numbers, *texts = two.texts;
    // A fixed seed, and the raw numbers taken by remainder: the standard lays down this
    // generator's sequence, so a failing round comes back the same on the next run.
    std::mt19937 rng(25);
    for (int round = 0; round < 8; ++round) {
        int n = 1 + int(rng() % 400);
        // At most 12 keys for up to 400 lines, so larger tables are full of equal keys, where the
        // order depends on the exact swaps.
        int keys = 1 + int(rng() % 12);
        for (int k = 0; k < 2; ++k) Destroy_Tabel_Contents(tables[k]);
        for (int i = 0; i < n; ++i) {
            // Drawn once and filled into both tables; drawing inside the inner loop would give
            // them different lines.
            double v = double(rng() % unsigned(keys));
            char t[3] = {char('A' + rng() % unsigned(keys)), char(rng() % 2 ? 'a' : ' '), 0};
            for (int k = 0; k < 2; ++k) {
                Fill_Doub_Column_of_Tabel(numbers[k], v);
                Fill_Text_Column_of_Tabel(texts[k], t);
            }
        }
        for (int k = 0; k < 2; ++k) Re_Check_Tabel(tables[k]);
        // Rounds 0 to 3 go through both columns ascending, then both descending; rounds 4 to 7
        // repeat that with other lines.
        int column = round % 2, descending = (round / 2) % 2;
        SCOPED_TRACE("round " + std::to_string(round));
        Sort_Tabel_Lines(tables[0], column, descending);
        plain_sort(static_cast<PS_TABEL*>(member(tables[1]).data), column, descending);
        for (int i = 0; i < n; ++i) {
            // The id is the sharpest check: lines with equal number and text can be told apart by
            // it alone.
            ASSERT_EQ(Get_Tabel_Line_Id(tables[0], i), Get_Tabel_Line_Id(tables[1], i)) << i;
            ASSERT_EQ(Get_Doub_Column_of_Tabel(numbers[0], i), Get_Doub_Column_of_Tabel(numbers[1], i));
            ASSERT_STREQ(Get_Text_Column_of_Tabel(texts[0], i), Get_Text_Column_of_Tabel(texts[1], i));
        }
    }
}

// The text sort against the exchange loop on many tables of few and many
// distinct texts (shared beginnings, code page 850 letters, one text only,
// all different), ascending and descending: the same line ids, cells and
// lock values everywhere. Where the locks reach over every line the lines
// are placed once; where they reach over only some, the swaps are made one
// by one, and both must give the loop's table.
TEST_F(TabelEdit, TextSortEqualsTheExchangeLoopLineForLine) {
    const TwoTables two = two_tables(4);
    const int *tables = two.tables, *numbers = two.numbers, *texts = two.texts;
    struct Case {
        const char* name;
        // Upper bounds, not fixed sizes: a round has 2 to max_lines lines and draws from 1 to
        // max_keys texts. The pool can contain the same text twice, so the number of different
        // ones may be smaller.
        int rounds, max_lines, max_keys;
        int locks; // 0 none, 1 on every line, 2 on some lines only
    } cases[] = {
        {"few lines, few texts", 300, 24, 5, 0},
        {"some hundred lines, up to 60 texts", 40, 400, 60, 0},
        {"texts mostly different", 12, 300, 5000, 0},
        {"with locks on every line", 40, 200, 20, 1},
        {"with locks on some lines", 40, 200, 20, 2},
        {"two thousand lines", 2, 2000, 40, 1},
    };
    std::mt19937 rng(124);
    for (const Case& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const int n = 2 + int(rng() % unsigned(c.max_lines - 1));
            const int keys = 1 + int(rng() % unsigned(c.max_keys));
            // The texts: drawn from `keys` of four letters that share their
            // beginnings, some with blanks at the end or letters above 127.
            std::vector<std::string> pool;
            for (int k = 0; k < keys; ++k) {
                std::string t;
                for (int j = 0; j < 4; ++j) {
                    unsigned r = rng() % 10;
                    // Out of ten, five are A or B for shared beginnings, two a blank, two a small
                    // letter, and one a byte from 0x81 to 0x83. strcmp compares bytes as unsigned,
                    // so these last sort behind all plain letters even where char is signed.
                    t += r < 5   ? char('A' + r % 2)
                         : r < 7 ? ' '
                         : r < 9 ? char('a' + rng() % 26)
                                 : char(0x81 + rng() % 3);
                }
                pool.push_back(t);
            }
            // Some lines only means 0 to n - 1, so at least the last line has no lock value; that
            // keeps this case apart from locks on every line.
            const int locked = c.locks == 1 ? n : c.locks == 2 ? int(rng() % unsigned(n)) : 0;
            for (int k = 0; k < 2; ++k) Destroy_Tabel_Contents(tables[k]);
            for (int i = 0; i < n; ++i) {
                const std::string& t = pool[rng() % pool.size()];
                for (int k = 0; k < 2; ++k) {
                    // The number is the line's original place, so each line stays recognisable
                    // even when its text occurs many times.
                    Fill_Doub_Column_of_Tabel(numbers[k], double(i));
                    Fill_Text_Column_of_Tabel(texts[k], t.c_str());
                }
            }
            for (int k = 0; k < 2; ++k) Re_Check_Tabel(tables[k]);
            for (int i = 0; i < locked; ++i) {
                const int v = int(rng() % 3);
                for (int k = 0; k < 2; ++k) Fill_Lock_Column_of_Tabel(tables[k], v);
            }
            const int descending = int(rng() % 2);
            PS_TABEL* mine = static_cast<PS_TABEL*>(member(tables[0]).data);
            PS_TABEL* loop = static_cast<PS_TABEL*>(member(tables[1]).data);
            // Makes sure that the round really has the reach of locks it was meant to have, since
            // this decides how the lines are placed.
            ASSERT_EQ(mine->lock_count, locked);
            Sort_Tabel_Lines(tables[0], 1, descending);
            plain_sort(loop, 1, descending != 0);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(Get_Tabel_Line_Id(tables[0], i), Get_Tabel_Line_Id(tables[1], i)) << i;
                ASSERT_EQ(Get_Doub_Column_of_Tabel(numbers[0], i), Get_Doub_Column_of_Tabel(numbers[1], i)) << i;
                ASSERT_STREQ(Get_Text_Column_of_Tabel(texts[0], i), Get_Text_Column_of_Tabel(texts[1], i)) << i;
            }
            // Lock values exist for the first `locked` lines only, so the comparison stops there.
            for (int i = 0; i < locked; ++i) ASSERT_EQ(mine->locks[i], loop->locks[i]) << i;
        }
    }
}

// ---- the fill and sort sheets ----

bool top_open() { return PS_Level == 1 && PS_Stack[1].activated != 0; }
// Level 0 is the table's own sheet. The closing Escape waits for this, so that it ends the table
// editor and not the sheet above it.
bool back_in_table() { return PS_Level == 0; }

// The fill sheet of a column of `width` characters around the screen's
// centre: its left and top edge. It is at least as wide as its longest
// label ("markierter Bereich", at x1 + 70) needs.
int fill_x1(int width) {
    // Sets the font in which the label is measured; the call after the measurement closes the
    // pair.
    Pop_RFont(4096);
    int label = 0;
    pxQTxX("markierter Bereich", 18, &label, nullptr, nullptr, nullptr);
    Push_RFont();
    // The widest of three needs, centred on 512. If 198 is the largest, the left edge is 512 - 99
    // = 413. The clicks in the tests are offsets from this edge, so they miss their targets if the
    // sheet's layout changes and this does not.
    return 512 - std::max({width * PS_Char_Width + 40, 198, 70 + label + 8}) / 2;
}
// The top edge, 99 above the centre 384, so 285; click heights are counted from it.
constexpr int FY = 384 - 99;

TEST_F(TabelEdit, FillTable) {
    struct Case {
        const char* name;
        int start_line;
        std::vector<std::string> mark_keys; // before Alt+C
        bool marked_range;                  // choose "markierter Bereich"
        std::vector<std::string> want;
        int want_activity;
    } cases[] = {
        {"marked lines 3..5 exactly", 3, {"alt+l", "Down", "Down", "alt+l", "Up", "Up"}, true,
         {"L0", "L1", "L2", "L3", "L3", "L3", "L6", "L7"}, 1},
        {"without a mark the range is inactive; the whole column", 2, {}, false,
         {"L2", "L2", "L2", "L2", "L2", "L2", "L2", "L2"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(8);
        static int s_activity;
        // Neither 1 nor -1, so a sheet that did not open shows up as a wrong activity.
        s_activity = 0;
        const int x1 = fill_x1(12);
        SheetInput in;
        for (const std::string& k : c.mark_keys) in.key(k);
        in.key("alt+c");
        in.then(false, [] {
            if (!top_open()) return false;
            // Read while the sheet is open, since its members are gone by the time the editor
            // returns. Member 3 is the choice of range.
            s_activity = PS_Stack[1].members[3].activity;
            return true;
        });
        if (c.marked_range) {
            in.click(x1 + 55, FY + 142);
            // The next click is held back until the choice has taken the value 2, the marked
            // range; otherwise the sheet could be accepted with the old choice.
            in.then(false, [] {
                return *static_cast<PS_ALTERNATIV_BUTTON*>(PS_Stack[1].members[3].data)->value == 2;
            });
        }
        in.click(x1 + 165, FY + 178);
        in.then(true, back_in_table).key("Escape");
        Run_Editing_Tabel(table, 1, c.start_line);
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        EXPECT_EQ(s_activity, c.want_activity);
        for (int i = 0; i < 8; ++i) {
            std::string t = Get_Text_Column_of_Tabel(name, i);
            // Cells are filled with blanks, so the text is cut at the first one.
            EXPECT_EQ(t.substr(0, t.find(' ')), c.want[size_t(i)]) << i;
        }
        Undefine_Prop_Sheet();
    }
}

TEST_F(TabelEdit, SortSheetSortsAndReopensWhereItWasMoved) {
    build(6);
    // The sort sheet's centre is kept in globals. While they are 0 the sheet opens around the
    // middle of the screen: 512 - 100 = 412 and 384 - 79 = 305. Reading them here makes the test
    // independent of which tests ran before.
    const int x1 = PS_Sort_Cx ? PS_Sort_Cx - 100 : 412, y1 = PS_Sort_Cy ? PS_Sort_Cy - 79 : 305;
    // Descending by column 1.
    {
        SheetInput in;
        in.key("alt+s");
        in.then(false, top_open).click(x1 + 52, y1 + 105);
        in.then(false, [] {
            return *static_cast<PS_ALTERNATIV_BUTTON*>(PS_Stack[1].members[3].data)->value == 2;
        }).click(x1 + 169, y1 + 137);
        in.then(true, back_in_table).key("Escape");
        Run_Editing_Tabel(table, 0, 3);
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        // The first 24 characters cover three whole lines of the dump and the start of the fourth.
        EXPECT_EQ(dump().substr(0, 24), "6:6:L5 5:5:L4 4:4:L3 3:3");
        EXPECT_EQ(TABEL_EDIT.line, 0);
        EXPECT_EQ(tabel()->scroll, 0);
    }
    // Moved (100 to the right, 12 down), then cancelled: nothing sorted,
    // and the next sheet opens there.
    {
        const int cx = PS_Sort_Cx, cy = PS_Sort_Cy;
        SheetInput in;
        in.key("Up").key("alt+s");
        // The condition itself moves the sheet once it is open. The click that follows is aimed
        // 100 to the right and 12 down, so it finds the button only if the move took place.
        in.then(false, [] {
            if (!top_open()) return false;
            Set_NewPosition_of_PS(100, 12);
            return true;
        }).click(x1 + 100 + 21, y1 + 12 + 137);
        in.then(true, back_in_table).key("Escape");
        Run_Editing_Tabel(table, 0, 1);
        sheet_input_stages().clear();
        EXPECT_EQ(PS_Sort_Cx, cx + 100);
        EXPECT_EQ(PS_Sort_Cy, cy + 12);
        // The table is still in the descending order of the first part, so cancelling changed
        // nothing.
        EXPECT_EQ(dump().substr(0, 6), "6:6:L5");
        static int s_x1;
        // Stays -1 if the sheet does not open, which no left edge here would match.
        s_x1 = -1;
        SheetInput again;
        again.key("alt+s");
        again.then(false, [] {
            if (!top_open()) return false;
            s_x1 = PS_Stack[1].x1;
            return true;
        }).click(x1 + 100 + 21, y1 + 12 + 137);
        again.then(true, back_in_table).key("Escape");
        Run_Editing_Tabel(table, 0, 1);
        sheet_input_stages().clear();
        EXPECT_EQ(s_x1, x1 + 100);
    }
    // The sheet does not open for a single line.
    Undefine_Prop_Sheet();
    build(1);
    SheetInput in;
    // No stage waits for a sheet: Alt+S has to pass without effect, so that Escape goes straight
    // to the table.
    in.key("alt+s").key("Escape");
    Run_Editing_Tabel(table, 0, 0);
    EXPECT_EQ(hitkey(), -1);
}

// ---- pictures ----

// The screen of the moment the stage's condition first holds: the top
// sheet with its shadow, or the table's lines.
std::string g_tabel_shot;
// Tells a picture taken in this round from the file of an earlier one, as all shots write to the
// same name.
bool g_tabel_taken = false;
void shoot_top() {
    const PROP_SHEET& t = PS_Stack[PS_Level];
    // The 9 extra pixels to the right and below take in the shadow.
    write_region_png(g_tabel_shot, t.x1, t.y1, t.x2 + 9, t.y2 + 9);
    g_tabel_taken = true;
}

TEST_F(TabelEdit, PicturesEqualTheGoldens) {
    static char w0[] = "Eigengewicht", w1[] = "Schnee", w2[] = "Wind", w3[] = "Verkehr";
    static char* choices[] = {w0, w1, w2, w3};
    struct Shot {
        const char* golden;
        std::function<void(SheetInput&)> input;
        int column, line;
    } shots[] = {
        {"tabel/zelle.png",
         [](SheetInput& in) {
             in.key("alt+l").key("Down").key("alt+l");
             in.then(false, [] {
                 if (!TABEL_EDIT.marker.shown || TABEL_EDIT.tabel->mark_end != 2) return false;
                 write_region_png(g_tabel_shot, 100, 80, 460, 200);
                 // An assignment, not a comparison: it notes the picture as taken and at the same
                 // time reports the condition as met, so Escape follows.
                 return g_tabel_taken = true;
             }).key("Escape");
         },
         1, 1},
        {"tabel/auswahl.png",
         [](SheetInput& in) {
             in.text("W");
             // The comma expression takes the picture when the list is open and then gives true,
             // so the shot is made before the Escape that closes the list.
             in.then(true, [] { return top_open() && (shoot_top(), true); }).key("Escape");
             in.then(true, back_in_table).key("Escape");
         },
         1, 0},
        {"tabel/belegen.png",
         [](SheetInput& in) {
             in.key("alt+c");
             // The picture is taken first and only then comes the click that closes the sheet. The
             // column edited here is the number column, 5 wide, hence fill_x1(5).
             in.then(false, [] { return top_open() && (shoot_top(), true); })
                 .click(fill_x1(5) + 23, FY + 178);
             in.then(true, back_in_table).key("Escape");
         },
         0, 2},
        {"tabel/sortieren.png",
         [](SheetInput& in) {
             in.key("alt+s");
             in.then(false, [] { return top_open() && (shoot_top(), true); })
                 .click(PS_Sort_Cx - 100 + 21, PS_Sort_Cy - 79 + 137);
             in.then(true, back_in_table).key("Escape");
         },
         0, 2},
    };
    for (const Shot& sh : shots) {
        SCOPED_TRACE(sh.golden);
        build(6);
        Connect_SelectMenue_to_TabelColumn(name, 4, choices);
        g_tabel_shot = dir + "/shot.png";
        g_tabel_taken = false;
        // Both sheets reopen where they last stood, and another test moves the sort sheet, so the
        // pictures need a fixed centre. It must be set before sh.input, because the sort shot
        // works out its click from these values while the script is being written.
        PS_Sort_Cx = PS_Fill_Cx = 512, PS_Sort_Cy = PS_Fill_Cy = 384;
        SheetInput in;
        sh.input(in);
        Run_Editing_Tabel(table, sh.column, sh.line);
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        // An ASSERT, because without a new picture the comparison below would use the file left by
        // the previous shot.
        ASSERT_TRUE(g_tabel_taken);
        EXPECT_TRUE(sheet_golden(g_tabel_shot, sh.golden));
        Undefine_Prop_Sheet();
    }
}

} // namespace
