// The print-list bit fonts: the generated files, the sets of each class,
// the tables, single fonts, the character width and the mono size option.
#include "font_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Base names only: the load test builds each path as F<dpi>X<dpi>/<name>.BFF below the data
// folder, so 26 names at three resolutions make 78 files. SCRIPT has no "#" names, which fits the
// file name cases below, where family 3 with hash 1 still gives SCRIPT_M.BFF.
const char* const kFiles[] = {"TIMES_S", "TIMES_M", "TIMES_L", "TIMES_H", "TIMES#S", "TIMES#M",
                              "TIMES#L", "TIMES#H", "SWISS_S", "SWISS_M", "SWISS_L", "SWISS_H",
                              "SWISS#S", "SWISS#M", "SWISS#L", "SWISS#H", "SCRIPT_S", "SCRIPT_M",
                              "SCRIPT_L", "SCRIPT_H", "TINY_S",  "TINY#S",  "MONOS_M", "MONON_M",
                              "MONOS_S", "MONON_S"};

// Counts the set pixels of one glyph. A failed lookup and a glyph without bits both count as 0, so
// a caller that expects ink sees either as a failure.
int ink_of(const BITFONT* f, int ch) {
    GLYPH_RASTER g;
    if (Bitfont_Glyph_Box(f, 0, 0, ch, &g) != 0 || !g.bits) return 0;
    int n = 0;
    // Both corners of the box belong to the glyph, hence <=. The leftmost pixel is the high bit of
    // its byte: column 10 lies in byte 1, shifted down by 7 - 2 = 5.
    for (int r = 0; r <= g.y1 - g.y0; ++r)
        for (int c = 0; c <= g.x1 - g.x0; ++c)
            n += (g.bits[r * g.bytes_per_row + c / 8] >> (7 - c % 8)) & 1;
    return n;
}

TEST(GeneratedBitFonts, EveryFileLoadsWithThePrintListCodes) {
    for (int dpi : {180, 300, 360}) {
        // Starts at 0 for each resolution, so the lower bound after the loop fails if SWISS_M was
        // never reached.
        int normal_height = 0;
        for (const char* name : kFiles) {
            std::string path = data_dir() + "/F" + std::to_string(dpi) + "X" + std::to_string(dpi) +
                               "/" + name + ".BFF";
            BITFONT* f = Bitfont_Load(path.c_str());
            // An assertion rather than an expectation, because the lines below read through the
            // pointer.
            ASSERT_NE(f, nullptr) << path;
            EXPECT_EQ(f->first, 32) << path;
            EXPECT_EQ(f->last, 222) << path;
            EXPECT_EQ(f->charset, 2) << path;
            EXPECT_GT(f->height, 5) << path;
            // German letters of code page 850 reach glyphs of their own.
            EXPECT_GT(ink_of(f, 'A'), 0) << path;
            EXPECT_GT(ink_of(f, 0x84), 0) << path;            // ä
            EXPECT_NE(ink_of(f, 0x84), ink_of(f, 'a')) << path; // the dots
            EXPECT_GT(ink_of(f, 0xE1), 0) << path;            // ß
            EXPECT_EQ(german_letters_fault(f), "") << path;
            if (std::strcmp(name, "SWISS_M") == 0) normal_height = f->height;
            Bitfont_Free(f);
        }
        // Eight points: about 1/9 inch from top to bottom of the face.
        EXPECT_GT(normal_height, dpi / 11) << dpi;
        // The divisions drop the fraction, so the heights let through are 17 to 29 at 180 dpi, 28
        // to 49 at 300 and 33 to 59 at 360.
        EXPECT_LT(normal_height, dpi / 6) << dpi;
    }
}

class BitFontSets : public GeneratedFonts {};

TEST_F(BitFontSets, EveryClassLoadsAndFillsTheTables) {
    for (int dpi : {180, 300, 360})
        for (int cls = 0; cls <= 6; ++cls) {
            use(dpi, cls);
            ASSERT_EQ(Load_Bit_Fonts(), 1);
            // Class 0 brings no proportional family: its small and huge fonts stay null, while the
            // two tiny fonts must be there in each class.
            bool family = cls >= 1;
            EXPECT_EQ(KVL_FONT_SMALL != nullptr, family) << cls;
            EXPECT_EQ(KVL_FONT_HUGE != nullptr, family) << cls;
            ASSERT_NE(KVL_FONT_MONO_TINY, nullptr);
            ASSERT_NE(KVL_FONT_TINY, nullptr);
            // Compares pointers, not contents: classes 1 and 3 use one font object under both
            // names, which is why freeing has to release it only once.
            EXPECT_EQ(KVL_FONT_TINY == KVL_FONT_MONO_TINY, cls == 1 || cls == 3) << cls;
            // Each pair is the font expected in KVL_FONT_TABLE and its companion in
            // KVL_INDEX_FONT_TABLE. The pairs are built after the load, since they hold the
            // pointers of the current set. Rows 8 and 9 repeat rows 1 and 0 in that order, and in
            // class 0 the entries taken from KVL_FONT_SMALL are null.
            BITFONT* const want[12][2] = {
                {KVL_FONT_MONO_NORMAL_S, KVL_FONT_MONO_TINY},
                {KVL_FONT_MONO_SMALL_S, KVL_FONT_MONO_TINY},
                {KVL_FONT_TINY, KVL_FONT_TINY},
                {KVL_FONT_SMALL, KVL_FONT_TINY},
                {KVL_FONT_NORMAL, KVL_FONT_SMALL},
                {KVL_FONT_BIG, KVL_FONT_NORMAL},
                {KVL_FONT_MONO_SMALL_M, KVL_FONT_MONO_SMALL_S},
                {KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S},
                {KVL_FONT_MONO_SMALL_S, KVL_FONT_MONO_TINY},
                {KVL_FONT_MONO_NORMAL_S, KVL_FONT_MONO_TINY},
                {KVL_FONT_MONO_TINY, KVL_FONT_MONO_TINY},
                {KVL_FONT_HUGE, nullptr},
            };
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(KVL_FONT_TABLE[i], want[i][0]) << cls << " index " << i;
                EXPECT_EQ(KVL_INDEX_FONT_TABLE[i], want[i][1]) << cls << " index " << i;
            }
            EXPECT_EQ(KVL_FONT_ROLES.mono_normal_m, KVL_FONT_MONO_NORMAL_M);
            EXPECT_EQ(KVL_FONT_ROLES.index0_companion, KVL_FONT_MONO_TINY);
            EXPECT_EQ(KVL_FONT_ROLES.mono_text_flags, 0x4000);
            if (family) {
                EXPECT_EQ(Bitfont_Get_Spacing(KVL_FONT_SMALL), 1);
            }
            // The spacing goes with the size letter, not with small or normal: -2 for both M
            // fonts, -1 for both S fonts.
            EXPECT_EQ(Bitfont_Get_Spacing(KVL_FONT_MONO_SMALL_M), -2);
            EXPECT_EQ(Bitfont_Get_Spacing(KVL_FONT_MONO_NORMAL_M), -2);
            EXPECT_EQ(Bitfont_Get_Spacing(KVL_FONT_MONO_SMALL_S), -1);
            EXPECT_EQ(Bitfont_Get_Spacing(KVL_FONT_MONO_NORMAL_S), -1);
            // The heavier monospaced font carries more ink.
            EXPECT_GT(ink_of(KVL_FONT_MONO_NORMAL_M, 'H'), ink_of(KVL_FONT_MONO_SMALL_M, 'H'));
        }
}

TEST_F(BitFontSets, FreeingEmptiesEverythingAndFreesSharedFontsOnce) {
    // Classes 1 and 3 share the tiny font with the monospaced set, class 4 has one of its own, so
    // both ways of freeing are run.
    for (int cls : {1, 3, 4}) {
        use(180, cls);
        Load_Bit_Fonts();
        Load_Bit_Fonts(); // frees the first set (sanitizers see a double free)
        Free_Bit_Fonts();
        EXPECT_EQ(KVL_FONT_TINY, nullptr);
        EXPECT_EQ(KVL_FONT_MONO_TINY, nullptr);
        EXPECT_EQ(KVL_FONT_ROLES.tiny, nullptr);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(KVL_FONT_TABLE[i], nullptr);
        // A second free finds the pointers already null and must have nothing left to release.
        Free_Bit_Fonts();
    }
}

TEST_F(BitFontSets, MediumMonospacedOption) {
    use(300, 3);
    // Set before the load, which fills rows 0 and 1 according to it: M fonts with S companions
    // instead of S fonts with the tiny one.
    KVL_MONO_SIZE_OPTION = 1;
    Load_Bit_Fonts();
    EXPECT_EQ(KVL_FONT_TABLE[0], KVL_FONT_MONO_NORMAL_M);
    EXPECT_EQ(KVL_INDEX_FONT_TABLE[0], KVL_FONT_MONO_NORMAL_S);
    EXPECT_EQ(KVL_FONT_TABLE[1], KVL_FONT_MONO_SMALL_M);
    EXPECT_EQ(KVL_INDEX_FONT_TABLE[1], KVL_FONT_MONO_SMALL_S);
    // Switches back without another load, so the tables and the roles must both be refilled from
    // the fonts already in memory.
    Select_Text_Fonts(2);
    EXPECT_EQ(KVL_FONT_TABLE[0], KVL_FONT_MONO_NORMAL_S);
    EXPECT_EQ(KVL_INDEX_FONT_TABLE[1], KVL_FONT_MONO_TINY);
    EXPECT_EQ(KVL_FONT_ROLES.index1, KVL_FONT_MONO_SMALL_S);
}

TEST_F(BitFontSets, AMissingFontEndsTheRunWithExitCode2) {
    plat_env_set("DATA", "/nonexistent-trov-data");
    Set_Resolution_Folders(180, nullptr);
    KVL_FONT_CLASS = 2;
    // The block runs in a child process, so its exit does not end the test. The text is matched
    // against the child's standard error, hence the redirection. Class 2 stops at the small font;
    // class 0 has none and stops at the tiny one.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the line goes to standard output
            Load_Bit_Fonts();
        },
        ::testing::ExitedWithCode(2), "Loading Small BitFont failed");
    KVL_FONT_CLASS = 0;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Load_Bit_Fonts();
        },
        ::testing::ExitedWithCode(2), "Loading Tiny BitFont failed");
}

struct FileCase {
    int family, hash, index;
    const char* file;
};

// Indexes 3, 4, 5 and 11 give the letters S, M, L and H. Index 2 is the tiny font and follows the
// hash, index 10 is TINY_S even with hash 1. The unknown family 9 falls back to SWISS, and indexes
// outside 0 to 11 give an empty string, not null.
TEST(SingleBitFonts, FileNames) {
    const FileCase cases[] = {
        {0, 0, 11, "SWISS_H.BFF"},  {3, 1, 4, "SCRIPT_M.BFF"}, {3, 1, 2, "TINY#S.BFF"},
        {1, 0, 2, "TINY_S.BFF"},    {1, 1, 2, "TINY#S.BFF"},   {1, 1, 3, "TIMES#S.BFF"},
        {1, 0, 5, "TIMES_L.BFF"},   {2, 1, 11, "SWISS#H.BFF"}, {2, 0, 0, "MONON_M.BFF"},
        {2, 0, 7, "MONON_M.BFF"},   {2, 0, 1, "MONOS_M.BFF"},  {2, 0, 6, "MONOS_M.BFF"},
        {2, 0, 8, "MONOS_S.BFF"},   {2, 0, 9, "MONON_S.BFF"},  {2, 1, 10, "TINY_S.BFF"},
        {9, 0, 4, "SWISS_M.BFF"},   {2, 0, 12, ""},            {2, 0, -1, ""},
    };
    for (const FileCase& c : cases)
        EXPECT_STREQ(Bit_Font_File_Name(c.family, c.hash, c.index), c.file)
            << c.family << " " << c.hash << " " << c.index;
}

TEST(SingleBitFonts, LoadingFromTheDataFolder) {
    plat_env_set("DATA", data_dir().c_str());
    // 600 is not among the resolutions of the file test above, yet it must still yield a font.
    for (int res : {180, 300, 360, 600}) {
        BITFONT* f = Load_Bit_Font(0, 0, res, 11);
        ASSERT_NE(f, nullptr) << res;
        Free_Bit_Font(f);
    }
    EXPECT_EQ(Load_Bit_Font(2, 0, 300, 12), nullptr);
    // The setter returns the family in force before the call, so this line relies on 2 at the
    // start. The refused 7 leaves 3 in place, and the last call puts 2 back.
    EXPECT_EQ(Set_Bit_Font_Family(3), 2);
    EXPECT_EQ(Get_Bit_Font_Family(), 3);
    EXPECT_EQ(Set_Bit_Font_Family(7), 3); // refused
    EXPECT_EQ(Set_Bit_Font_Family(2), 3);
    plat_env_unset("DATA");
    // Without the data folder a single load returns null, whereas Load_Bit_Fonts ends the run.
    EXPECT_EQ(Load_Bit_Font(2, 0, 300, 4), nullptr);
}

// A font record with the header's average and maximum width.
struct FakeFont {
    unsigned char header[BITFONT_HEADER_SIZE] = {};
    BITFONT font{};
    // Writes both widths as low byte first with a zero high byte, so only 0 to 255 fit. The font
    // points into this object's own header, so a copied FakeFont would still refer to the
    // original's.
    FakeFont(int avg, int max, int spacing) {
        header[50] = uint8_t(avg), header[51] = 0;
        header[52] = uint8_t(max), header[53] = 0;
        font.header = header;
        font.spacing = int16_t(spacing);
    }
};

// The excess is the maximum less the average, 13 - 10 = 3, but 30 against 10 is held at 15, and a
// maximum below the average gives 0. Spacing shifts the width, 15 to 13 for -2, and leaves the
// excess alone.
TEST(CharWidth, TypicalWidthOfAFont) {
    struct Case {
        int avg, max, spacing, width, excess;
    } cases[] = {
        {10, 30, 0, 15, 15}, {10, 8, 0, 10, 0}, {10, 13, 0, 11, 3},
        {10, 30, -2, 13, 15}, {7, 9, 1, 9, 2},  {0, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FakeFont f(c.avg, c.max, c.spacing);
        // No case expects -1, so a call that fails to write the excess is noticed.
        int excess = -1;
        EXPECT_EQ(Bit_Font_Char_Width(&f.font, &excess), c.width) << c.avg << " " << c.max;
        EXPECT_EQ(excess, c.excess) << c.avg << " " << c.max;
    }
    int excess = 9;
    EXPECT_EQ(Bit_Font_Char_Width(nullptr, &excess), 0);
    EXPECT_EQ(excess, 0);
}

// With a device default of 0 the word needs bit 0x10 to count: 0x2 leaves option 0, 0x12 gives 2.
// With default 1, 0x2 is enough. The code is 2 for option 2 and 3 for options 0 and 1.
TEST(MonoOption, LayoutWordAndDeviceDefault) {
    struct Case {
        int device_default, word, option, code;
    } cases[] = {
        {1, 0x2, 2, 2},  {1, 0x3, 1, 3},  {1, 0x0, 1, 3},    {2, 0x15, 2, 2},
        {0, 0x2, 0, 3},  {0, 0x12, 2, 2}, {0, 0x13, 1, 3}, {0, 0x10, 1, 3},
    };
    for (const Case& c : cases) {
        KVL_MONO_SIZE_DEFAULT = c.device_default;
        Apply_Layout_Mono_Option(c.word);
        EXPECT_EQ(KVL_MONO_SIZE_OPTION, c.option) << c.device_default << " " << c.word;
        EXPECT_EQ(Layout_Mono_Option_Code(), c.code) << c.device_default << " " << c.word;
    }
    // These are globals and no fixture resets them here, so they go back to 0 for tests that run
    // later in the same process.
    KVL_MONO_SIZE_DEFAULT = 0;
    KVL_MONO_SIZE_OPTION = 0;
}

} // namespace
