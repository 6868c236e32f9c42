// Blocks kept together on a page, titles and headings, the viewer's
// bookmark lines and the program name.
#include "kvl_test_util.h"

#include "druckhof/devices.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"

#include "plat/text.h"

#include <cstring>

namespace {

// A block of h rows with ink, made outside any open block.
void place_outside(int y, int h) {
    // The depth is 0 only while the raster is made and is put back before placing, so a block that
    // is open at the time keeps its level.
    int depth = KVL_OPEN_BLOCK_DEPTH;
    KVL_OPEN_BLOCK_DEPTH = 0;
    KVL_RASTER* r = Raster_Create_Page(64, h);
    // Sets the leftmost pixel of each row, so the inked height is exactly h.
    for (int i = 0; i < h; ++i) r->origin[(long long)i * r->stride] = 0x80;
    KVL_OPEN_BLOCK_DEPTH = depth;
    Add_Placed_Block_At(r, 0, y);
}

// Each handler reads its own records from the current file; the loop ends when the search finds no
// further keyword, which is also when blocks still open are closed.
void run_keywords() {
    while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
}

std::string text_lines(int n) {
    std::string s = "#SHOWTEXT\n";
    for (int i = 0; i < n; ++i) s += " Zeile " + std::to_string(i) + "\n";
    return s + "#END_OF_TEXT\n";
}

// Structure state and the viewer's level are global, so they are cleared on both sides of a test.
// The viewer file is only named here; a test that wants its lines opens it itself.
class Structure : public ConsoleInterpreter {
protected:
    std::string ctrl;
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        Reset_Structure_State();
        ctrl = dir / "viewer.ctl";
    }
    void TearDown() override {
        Close_Viewer_Ctrl_File();
        Reset_Structure_State();
        KVL_VIEWER_BOOKMARK_LEVEL = 0;
        ConsoleInterpreter::TearDown();
    }
    // Closes the file first so that buffered lines reach the disk. Call it after the last keyword
    // has run, because the file is no longer open afterwards.
    std::string viewer_lines() {
        Close_Viewer_Ctrl_File();
        std::ifstream in(ctrl, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Structure, BlockThatCrossesThePageEndMovesWhole) {
    place_outside(0, 10);
    // Only 200 rows are left, too few for the 30 lines, so the page end falls inside the block.
    KVL_CURRENT_Y = KVL_BOTTOM_LIMIT - 200;
    open("#OPENBLOCK\n0\n" + text_lines(30) + "#CLOSEBLOCK\n0\n#SHOWTEXT\n Danach\n#END_OF_TEXT\n");
    run_keywords();
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].rows, 10); // only the block placed before
    EXPECT_EQ(KVL_OPEN_BLOCK_COUNT, 0);
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 2u);
    // Thirty lines of text need more than one row each, so more than 30 rows means the block
    // arrived here whole.
    EXPECT_GT(recorded_pages()[1].rows, 30);
}

TEST_F(Structure, BlockLongerThanAPageBreaksNormally) {
    open("#OPENBLOCK\n0\n" + text_lines(400) + "#CLOSEBLOCK\n0\n");
    run_keywords();
    Output_Page();
    ASSERT_GE(recorded_pages().size(), 2u);
    // Moving a block that fits on no page would gain nothing; no page, the first included, may
    // come out empty.
    for (const RecordedPage& p : recorded_pages()) EXPECT_GT(p.rows, 0);
}

TEST_F(Structure, BlockThatFitsStaysOnItsPage) {
    place_outside(0, 10);
    open("#OPENBLOCK\n0\n" + text_lines(3) + "#CLOSEBLOCK\n0\n");
    run_keywords();
    EXPECT_TRUE(recorded_pages().empty());
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_GT(recorded_pages()[0].rows, 10);
}

TEST_F(Structure, OpenAndCloseCounts) {
    // Closing with nothing open stays at 0. An #OPENBLOCK with 1 leaves the count alone: in the
    // fourth case 0, 1, 0 and a close give 1 + 0 + 1 - 1 = 1. A missing record, as in the last
    // case, still opens a block.
    struct Case {
        const char* list;
        int open;
    } cases[] = {
        {"#CLOSEBLOCK\n0\n", 0},
        {"#OPENBLOCK\n0\n#OPENBLOCK\n0\n#CLOSEBLOCK\n0\n", 1},
        {"#OPENBLOCK\n1\n#OPENBLOCK\n0\n#CLOSEBLOCK\n0\n", 0},
        {"#OPENBLOCK\n0\n#OPENBLOCK\n1\n#OPENBLOCK\n0\n#CLOSEBLOCK\n", 1},
        {"#OPENBLOCK\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Reset_Structure_State();
        open(c.list);
        // Both are copied after each handler, since the search that finds the list's end already
        // closes the blocks. The -1 would show that no handler ran.
        int count = -1, depth = -1;
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) {
            k->handler();
            count = KVL_OPEN_BLOCK_COUNT, depth = KVL_OPEN_BLOCK_DEPTH;
        }
        EXPECT_EQ(count, c.open);
        EXPECT_EQ(depth, c.open);
        EXPECT_EQ(KVL_OPEN_BLOCK_COUNT, 0); // the list's end closes them
    }
    Reset_Structure_State();
    std::string many;
    for (int i = 0; i < 12; ++i) many += "#OPENBLOCK\n0\n";
    open(many);
    int count = 0;
    while (const KVL_KEYWORD* k = Find_Next_Keyword()) {
        k->handler();
        // Taken inside the loop for the same reason: after it the count is back at 0.
        count = KVL_OPEN_BLOCK_COUNT;
    }
    EXPECT_EQ(count, 10); // further blocks are not recorded
}

TEST_F(Structure, BlocksEndedByTheirIncludedListLowerTheirLevels) {
    // A block left open by an included list ends with it; its content then
    // stays when other content shares the page (no rewind follows).
    std::string inner = list("inner.KVL", "#OPENBLOCK\n0\n" + text_lines(2));
    open("#INCLUDE\n" + inner + "\n");
    run_keywords();
    EXPECT_EQ(KVL_OPEN_BLOCK_COUNT, 0);
    ASSERT_NE(KVL_PLACED_BLOCKS, nullptr);
    // Ending the block has to lower the level stored in the rasters already placed, not just the
    // global count.
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) EXPECT_EQ(b->placed.raster->block_depth, 0);
    place_outside(KVL_CURRENT_Y + 10, 10);
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_GT(recorded_pages()[0].rows, 10);
}

TEST_F(Structure, ContentsMakesTheHeadingAndTheViewerLine) {
    ASSERT_TRUE(Open_Viewer_Ctrl_File(ctrl.c_str()));
    // Lists are read in code page 850, so the umlaut must be converted here and in the expected
    // texts.
    open(CP850("#CONTENTS\n Träger\n#SHOWTEXT\n Text\n#END_OF_TEXT\n"));
    run_keywords();
    EXPECT_STREQ(KVL_TITLE_TEXT, CP850("Träger"));
    EXPECT_STREQ(KVL_HEADER_TITLE, CP850("Träger")); // the heading was placed
    EXPECT_EQ(KVL_PENDING_HEADING, nullptr);
    // The text placed: the first content of the file, then the held line.
    EXPECT_EQ(viewer_lines(), CP850(" 5:\n 1:Träger\n"));
    struct Case {
        const char* title;
        const char* heading;
    } cases[] = {{"Träger", " TRÄGER"}, {"Maß über", " MASS ÜBER"}, {"", " "}};
    char out[100];
    for (const Case& c : cases) {
        // The heading gets a leading blank and capitals, and ß becomes SS, so it can outgrow its
        // title: the 8 characters of "Maß über" become 10. An empty title still gives the blank.
        Make_Heading_Text(plat_utf8_to_cp850(c.title).c_str(), out, sizeof out);
        EXPECT_EQ(out, plat_utf8_to_cp850(c.heading)) << c.title;
    }
    // The escapes are 0xCE with one character and 0xCE with a braced group: a, (b), b, ({x}), c
    // leaves "abc". The literal is split because a b directly after \xCE would be read as another
    // hex digit.
    Make_Heading_Text("a\xCE" "bb\xCE{x}c", out, sizeof out); // escapes removed
    EXPECT_STREQ(out, " ABC");
}

TEST_F(Structure, ActionStringSetsBothTitles) {
    open("#ACTIONSTRING\n Lastfall 1\n");
    run_keywords();
    EXPECT_STREQ(KVL_TITLE_TEXT, "Lastfall 1");
    EXPECT_STREQ(KVL_HEADER_TITLE, "Lastfall 1");
    std::string long_title(200, 'x');
    Set_Action_String(long_title.c_str());
    // The 200 characters are cut to 79.
    EXPECT_EQ(std::strlen(KVL_HEADER_TITLE), 79u);
}

TEST_F(Structure, BookmarkLinesOfTheViewer) {
    ASSERT_TRUE(Open_Viewer_Ctrl_File(ctrl.c_str()));
    std::string inner = list("inner.KVL", CP850("#BOOKMARK\n16\n Unterkapitel\n"));
    open(CP850("#BOOKMARK\n16\n Kapitel\n#BOOKMARK\n17\n#BOOKMARK\n21\n4\n#BOOKMARK\n19\n#BOOKMARK\n24\n"
               "#BOOKMARK\n1\n   Titel\n#BOOKMARK\n9999\n Nicht\n#BOOKMARK\n2\n \n#INCLUDE\n") +
         inner + "\n#BOOKMARK\n14\n");
    run_keywords();
    // In order, 16 gives 20, 17 gives 21, 21 gives 27 with its number, 19 without a number gives
    // 25:0, 24 gives 30, and 1 gives 22 with the title's leading blanks removed. The unknown 9999
    // and the blank title of 2 write nothing. The included list never closes its own 16, yet a 21
    // follows it and the level ends at 0.
    EXPECT_EQ(viewer_lines(), "20:Kapitel\n21:\n27:4\n25:0\n30:\n22:Titel\n20:Unterkapitel\n21:\n");
    EXPECT_EQ(KVL_VIEWER_BOOKMARK_LEVEL, 0);
    EXPECT_EQ(KVL_TITLE_STATE, 0);
}

TEST_F(Structure, RewindTakesBackTheViewerLinesOfTheBlock) {
    ASSERT_TRUE(Open_Viewer_Ctrl_File(ctrl.c_str()));
    place_outside(0, 10);
    // As in the page-end test above, the 30 lines do not fit, so the block is set twice and its
    // bookmark is met twice.
    KVL_CURRENT_Y = KVL_BOTTOM_LIMIT - 200;
    open("#BOOKMARK\n1\n Vorher\n#OPENBLOCK\n0\n#BOOKMARK\n1\n Im Block\n" + text_lines(30) + "#CLOSEBLOCK\n0\n");
    run_keywords();
    // The lines of the block's first setting are cut off; the pending line
    // from before the block comes once.
    EXPECT_EQ(viewer_lines(), " 5:\n22:Vorher\n22:Im Block\n");
}

TEST_F(Structure, ProgramNameMustBeAPlainName) {
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {{"STAB", false}, {"..\\STAB", true}, {"C:STAB", true}, {"a/b", true}, {"..", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of earlier cases may still be in the console text, so only its growth counts.
        std::string before = console_text();
        open(std::string("#SETPROGNAME\n") + c.name + "\n");
        run_keywords();
        EXPECT_EQ(console_text().size() > before.size(), c.refused);
        // The folder is the base folder for accepted and refused names alike; only the message
        // tells them apart.
        EXPECT_EQ(KVL_FOLDERS.program_res, KVL_FOLDERS.base); // no such program folder here
    }
}

TEST_F(Structure, ZtvkFillsTheFormFooter) {
    KVL_DEVICE device{};
    device.settings.header_kind = 2;
    device.settings.title_value_3 = 30;
    KVL_RUN_DEVICE = &device;
    ASSERT_GT(Build_Page_Footer(), 0);
    const KVL_FOOTER_TEXT_BOX b1 = KVL_FOOTER_TEXT_BOXES[0], b2 = KVL_FOOTER_TEXT_BOXES[1];
    // Counts set pixels strictly inside the box, leaving out its border lines. The leftmost pixel
    // is the high bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    auto ink = [](const KVL_FOOTER_TEXT_BOX& b) {
        int n = 0;
        for (int y = b.y1 + 1; y < b.y2; ++y)
            for (int x = b.x1 + 1; x < b.x2; ++x)
                if (KVL_PAGE_FOOTER.origin[(long long)y * KVL_PAGE_FOOTER.stride + x / 8] & (0x80 >> (x % 8))) ++n;
        return n;
    };
    // The first keyword has text for the first box only, the second for the second box only.
    open("#ZTVK\n Vorgang 12\n \n#ZTVK\n \n Block B\n");
    Set_Page_Output(0); // the keyword draws also on pages outside the range
    Find_Next_Keyword()->handler();
    // The handler must leave the output switch as it found it.
    EXPECT_EQ(Get_Page_Output(), 0);
    EXPECT_GT(ink(b1), 0);
    EXPECT_EQ(ink(b2), 0);
    const int first = ink(b1);
    Find_Next_Keyword()->handler(); // an empty text leaves its box as it is
    EXPECT_EQ(ink(b1), first);
    EXPECT_GT(ink(b2), 0);
    Set_Page_Output(1);
    Free_Page_Footer();
    // The device is a local variable, so the global pointer must not outlast this test.
    KVL_RUN_DEVICE = nullptr;
}

} // namespace
