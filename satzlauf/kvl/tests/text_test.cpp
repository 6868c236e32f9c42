// #SETFLAGS, #SETLAYOUT, #SETMARGINS, #SHOWTEXT and the text operations.
#include "kvl_test_util.h"

#include "kvlraster/state.h"

#include <cstring>

namespace {

// SETFLAGS reads one word per call. Its high bits choose the command and its low bits are the
// switches: 0x4000040 ORs 0x40 into 0x11 and gives 0x51, while 0x8000040 takes it out again. A
// word without a command replaces all switches.
TEST_F(Interpreter, SetFlagsCommands) {
    struct Case {
        const char* word;
        int before, after;
        int stack;
    } cases[] = {
        {"0x4000040", 0x0011, 0x0051, 0}, // set the ruler frame, keep the others
        {"0x8000040", 0x0051, 0x0011, 0}, // clear it
        {"64", 0x0011, 0x0040, 0},        // plain word: all switches
        {"0x10000040", 0x0011, 0x0011, 0}, // an unknown command changes nothing
        {"x", 0x0011, 0x0000, 0},         // unreadable: 0
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(c.before);
        // The list of the case before is closed first, so that the handler reads this case's word.
        Close_All_KVL_Files();
        open(std::string(c.word) + "\n");
        SETFLAGS_Handler();
        EXPECT_EQ(Pack_Text_Flags(), c.after) << c.word;
    }
    // Push, then pop alone restores nothing; pop with set ORs it back.
    Unpack_Text_Flags(0x0041);
    Close_All_KVL_Files();
    // Two rounds of push, plain 0 and pop, one line for each handler call below. The last word,
    // 0x6000000, joins the pop bit 0x2000000 and the set bit 0x4000000. The first pop only takes
    // the saved 0x41 off the stack and leaves the flags at 0; the second gives 0 | 0x41 = 0x41.
    open("0x1000000\n0\n0x2000000\n0x1000000\n0\n0x6000000\n");
    SETFLAGS_Handler();
    EXPECT_EQ(KVL_FLAG_STACK_COUNT, 1);
    SETFLAGS_Handler();
    SETFLAGS_Handler();
    EXPECT_EQ(Pack_Text_Flags(), 0);
    EXPECT_EQ(KVL_FLAG_STACK_COUNT, 0);
    Unpack_Text_Flags(0x0041);
    SETFLAGS_Handler();
    SETFLAGS_Handler();
    EXPECT_EQ(Pack_Text_Flags(), 0);
    SETFLAGS_Handler();
    EXPECT_EQ(Pack_Text_Flags(), 0x0041);
    // The raster engine's fill modes follow replace and transparent.
    EXPECT_EQ(KVL_FILL_OPAQUE, 1);
    EXPECT_EQ(KVL_FILL_TRANSPARENT, 0);
}

// The 21st push must leave the count at 20. The flag stack has a fixed depth, and a push on a full
// stack is dropped without stopping the run.
TEST_F(Interpreter, SetFlagsStackHoldsTwenty) {
    std::string pushes;
    for (int i = 0; i < 21; ++i) pushes += "0x1000000\n";
    open(pushes);
    for (int i = 0; i < 21; ++i) SETFLAGS_Handler();
    EXPECT_EQ(KVL_FLAG_STACK_COUNT, 20);
}

TEST_F(Interpreter, SetLayoutChoosesMonoSizeAndGraphics) {
    // This global is put to 1 again in the last line. The checks between are EXPECTs, which go on
    // after a failure, so that line is always reached.
    KVL_GRAPHICS_DEFAULT = 0;
    open("0x1011\n0\nx\n");
    SETLAYOUT_Handler();
    EXPECT_EQ(KVL_MONO_SIZE_OPTION, 1);
    EXPECT_EQ(KVL_GRAPHICS_SWITCH, 1);
    EXPECT_EQ(KVL_FONT_TABLE[0], KVL_FONT_MONO_NORMAL_M);
    SETLAYOUT_Handler();
    EXPECT_EQ(KVL_MONO_SIZE_OPTION, 0);
    EXPECT_EQ(KVL_GRAPHICS_SWITCH, 0);
    EXPECT_EQ(KVL_FONT_TABLE[0], KVL_FONT_MONO_NORMAL_S);
    SETLAYOUT_Handler(); // unreadable: nothing
    EXPECT_EQ(KVL_LAYOUT_WORD, 0);
    KVL_GRAPHICS_DEFAULT = 1;
}

struct Margins {
    int left, right;
};
// The left margin is kept in columns of 8 pixels, so it is always a multiple of 8. The right
// margin is not read from a variable but is what the page width leaves over.
Margins margins() {
    return {8 * KVL_LEFT_COLUMN, KVL_PAGE_WIDTH - KVL_USABLE_WIDTH - 8 * KVL_LEFT_COLUMN};
}

TEST_F(Interpreter, SetMarginsModes) {
    // The character case "768 4 3 0 12" gives each margin as a count and a font index: 4
    // characters of font 3 on the left, none on the right. Hence the width of font 3 is needed
    // here.
    int cw = Bit_Font_Char_Width(KVL_FONT_TABLE[3], nullptr);
    struct Case {
        const char* operands;
        int left, right;
    } cases[] = {
        {"256 2.0 3.0", (cm(2.0) + 4) / 8 * 8, 2000 - 2000 + cm(3.0) + cm(2.0) - (cm(2.0) + 4) / 8 * 8},
        {"512 100 200", (100 + 4) / 8 * 8, 0}, // dots
        {"768 4 3 0 12", (int(4 * cw) + 4) / 8 * 8, 0},              // characters; index 12: 0
        {"512 900 1000", (900 + 4) / 8 * 8, 2000 - Scale_To_Device_Y(100) - (900 + 4) / 8 * 8},
        {"x", -1, -1},                                                // unreadable: unchanged
    };
    for (const Case& c : cases) {
        // Each case starts from the default margins; otherwise the unreadable one would be
        // compared with what an earlier case had set.
        Reset_Margins();
        Margins before = margins();
        Close_All_KVL_Files();
        open(std::string(c.operands) + "\n");
        SETMARGINS_Handler();
        Margins m = margins();
        // A negative left value marks the case in which both margins must stay as they were.
        if (c.left < 0) {
            EXPECT_EQ(m.left, before.left);
            EXPECT_EQ(m.right, before.right);
            continue;
        }
        EXPECT_EQ(m.left, c.left) << c.operands;
        EXPECT_EQ(KVL_USABLE_WIDTH + m.left + m.right, 2000) << c.operands;
        // Margins of 900 and 1000 leave only 100 of 2000 pixels, and there the width is expected
        // to be Scale_To_Device_Y(100). The other cases subtract the unrounded margins: 100 and
        // 200 give 1700, although the left margin itself is rounded to 104.
        if (std::strncmp(c.operands, "512 9", 5) == 0)
            EXPECT_EQ(KVL_USABLE_WIDTH, Scale_To_Device_Y(100));
        else
            EXPECT_EQ(KVL_USABLE_WIDTH, 2000 - (c.operands[0] == '2' ? cm(2.0) + cm(3.0) :
                                                c.operands[0] == '5' ? 300 : int(4 * cw)))
                << c.operands;
    }
}

TEST_F(Interpreter, SetMarginsStackAndRelativeIndent) {
    Reset_Margins();
    // The words are decimal here: 256 is 0x100 (cm), 1280 is 0x500 (push), 65793 is 0x10101 and
    // 1536 is 0x600 (pop). Push and pop take no operands.
    open("256 2.0 1.0\n1280\n65793 1.0 0.0\n1536\n");
    SETMARGINS_Handler();
    Margins first = margins();
    int width = KVL_USABLE_WIDTH;
    SETMARGINS_Handler(); // push
    SETMARGINS_Handler(); // 0x10101: relative, cm
    Margins indented = margins();
    EXPECT_EQ(indented.left, (first.left + cm(1.0) + 4) / 8 * 8);
    // The left margin moves by whole columns: the right one by what that
    // rounding takes.
    EXPECT_NEAR(indented.right, first.right, 4);
    SETMARGINS_Handler(); // pop
    EXPECT_EQ(margins().left, first.left);
    EXPECT_EQ(KVL_USABLE_WIDTH, width);
    EXPECT_EQ(KVL_MARGIN_STACK_COUNT, 0);
}

TEST_F(Interpreter, ShowTextLinesAndEmptyLines) {
    int h = KVL_FONT_MONO_NORMAL_M->height;
    open(" Erste\n\n \n#END_OF_TEXT\n");
    KVL_CURRENT_Y = 100;
    SHOWTEXT_Handler();
    ASSERT_NE(KVL_PLACED_BLOCKS, nullptr);
    KVL_PAGE_BLOCK* a = KVL_PLACED_BLOCKS;
    KVL_PAGE_BLOCK* b = a->next;
    ASSERT_NE(b, nullptr); // the line of one blank is set as a line
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->placed.y, 100);
    int first = std::max(a->placed.raster->height, h);
    // The empty line places no block and only moves the position down by half a font height, so
    // the second block stands h / 2 below the end of the first.
    EXPECT_EQ(b->placed.y, 100 + first + h / 2);
    EXPECT_EQ(a->placed.x, Scale_To_Device_Y(5));
    EXPECT_EQ(a->placed.number, 1);
    EXPECT_EQ(KVL_CURRENT_Y, b->placed.y + std::max(b->placed.raster->height, h) +
                                 Scale_To_Device_X(30));
}

TEST_F(Interpreter, ShowTextLongerThanAPageContinuesInGroupOne) {
    std::string text;
    // Ten lines more than fit into 3000 pixels: with a font height of 40 these are 75 + 10 = 85
    // lines, or 3400 pixels.
    int lines = 3000 / KVL_FONT_MONO_NORMAL_M->height + 10;
    for (int i = 0; i < lines; ++i) text += " Zeile " + std::to_string(i) + "\n";
    open(text + "#END_OF_TEXT\n");
    // A value other than 1 beforehand shows that the blocks on the new page get number 1 and do
    // not carry on this sequence.
    KVL_BLOCK_SEQUENCE = 3;
    SHOWTEXT_Handler();
    EXPECT_EQ(recorded_pages().size(), 1u);
    ASSERT_NE(KVL_PLACED_BLOCKS, nullptr);
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) EXPECT_EQ(b->placed.number, 1);
    EXPECT_EQ(KVL_PLACED_BLOCKS->placed.y, 0);
}

TEST_F(Interpreter, PlainTextListsAreSetWhole) {
    std::string path = list("ABCD_TXT.KVL", "#NEWPAGE\nZeile zwei\n");
    ASSERT_EQ(Run_KVL_List(path.c_str()), 1);
    int n = 0;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) ++n;
    EXPECT_EQ(n, 2); // "#NEWPAGE" is text here
    EXPECT_TRUE(recorded_pages().empty());
}

TEST_F(Interpreter, MissingListEndsTheRun) {
    EXPECT_EQ(Run_KVL_List((dir / "fehlt.KVL").c_str()), 0);
}

TEST_F(Interpreter, TextWidthAndDrawing) {
    // One byte stands for each character, hence the length 5. The literal is split because a hex
    // escape runs on over every hex digit, and the "e" would become part of it.
    const char* t = "Gr\x94\xe1" "e";
    int top = 0, bottom = 0;
    // Text_Width gives top and bottom relative to the baseline, while Text_Extent and
    // Raster_Draw_Text work from the start point. With the start at 10, 50 the box top is 50 +
    // top, and both x results are 10 + w.
    int w = Text_Width(KVL_FONT_NORMAL, KVL_FONT_SMALL, t, 5, 0, &top, &bottom);
    EXPECT_GT(w, 0);
    EXPECT_LT(top, 0);    // above the baseline
    EXPECT_GE(bottom, 0); // down to it or below
    KVL_TEXT_BOX box;
    EXPECT_EQ(Text_Extent(KVL_FONT_NORMAL, KVL_FONT_SMALL, 10, 50, t, 5, 0, &box), w);
    EXPECT_EQ(box.top, 50 + top);
    EXPECT_EQ(box.x, 10 + w);
    KVL_RASTER* r = Raster_Create_Page(w + 20, 80);
    int end = Raster_Draw_Text(KVL_FONT_NORMAL, KVL_FONT_SMALL, 10, 50, t, 5, r, 0);
    EXPECT_EQ(end, 10 + w);
    // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1, mask 0x20. No
    // drawn pixel may leave the rows that were measured.
    int ink = 0;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (r->origin[(long long)y * r->stride + x / 8] & (0x80 >> (x % 8))) {
                ++ink;
                EXPECT_GE(y, 50 + top);
                EXPECT_LE(y, 50 + bottom);
            }
    // Without this check a blank raster would pass, as the row checks run only for set pixels.
    EXPECT_GT(ink, 20);
    // The text is walked by its length: the byte after it stays.
    char buffer[8] = "abc!xyz";
    Raster_Draw_Text(KVL_FONT_NORMAL, nullptr, 0, 50, buffer, 3, r, 0);
    EXPECT_STREQ(buffer, "abc!xyz");
    Raster_Free(r);
}

TEST_F(Interpreter, DefaultRastersOfTheExporter) {
    char line[] = "\xce" "B\x9a" "bersicht";
    char* lines[] = {line};
    KVL_RASTER* r = Default_Text_Block_Raster(1, lines);
    ASSERT_NE(r, nullptr);
    // The big font's capital keeps its umlaut: the topmost ink stands as
    // far above the baseline as the dots of the glyph do.
    GLYPH_RASTER u;
    Bitfont_Glyph_Box(KVL_FONT_BIG, 0, KVL_FONT_BIG->baseline, 0x9a, &u);
    // Only the row matters, so whole bytes are tested instead of single pixels. The outer loop
    // ends after the first row with ink.
    int first = -1;
    for (int y = 0; y < r->height && first < 0; ++y)
        for (int x = 0; x < r->stride; ++x)
            if (r->origin[(long long)y * r->stride + x]) first = y;
    // The glyph's top must lie inside the raster, or its dots would be cut off and the comparison
    // would mean nothing.
    EXPECT_GE(u.y0, 0);
    EXPECT_EQ(first, u.y0);
    EXPECT_GE(r->height, KVL_FONT_BIG->height);
    Raster_Free(r);
    // A count of 0 gives no raster even with a valid line array, so callers must be ready for
    // null.
    EXPECT_EQ(Default_Text_Block_Raster(0, lines), nullptr);

    KVL_RASTER* h = Default_Heading_Raster("Kapitel 1");
    ASSERT_NE(h, nullptr);
    EXPECT_LE(h->width, KVL_PAGE_WIDTH);
    Raster_Free(h);

    char g0[] = "Kopf", g2[] = "Fuss";
    char* l0[] = {g0};
    char* l2[] = {g2};
    // Three line counts, then the three line arrays. The middle group has count 0 and a null array
    // and adds no height; group 0 takes a line of the big font and group 2 one of the small font.
    KVL_CAPTION_LINES caption{{1, 0, 1}, {l0, nullptr, l2}};
    KVL_RASTER* c = Default_Caption_Raster(nullptr, &caption);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->height, KVL_FONT_BIG->height + KVL_FONT_SMALL->height);
    Raster_Free(c);
    KVL_CAPTION_LINES empty{};
    EXPECT_EQ(Default_Caption_Raster(nullptr, &empty), nullptr);
}

} // namespace
