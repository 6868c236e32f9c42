// The print-list writers byte for byte: paragraph records, tab lists and
// closing lines, graphic block header and picture record, and the running
// text writer with its paragraph changes.
#include "kvl/writers.h"
#include "writer_test_util.h"

#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using writertest::Scratch;

namespace {

// The character count of fprintf becomes 1 for success and 0 for failure. The user value is
// written through, so user 7 gives "1 0 7".
int caption(FILE* f, int user) {
    return std::fprintf(f, "1 0 %d\n Titel\n", user) > 0;
}
int refusing(FILE*, int) {
    return 0;
}

class PrintListWriters : public ::testing::Test {
  protected:
    TempDir dir{"kvlwriters"};
    void SetUp() override {
        // The stream calls have to be registered before a writer is used. The running text writer
        // keeps its state between calls, so each test starts from the reset state and leaves it
        // that way.
        writertest::register_stdio();
        KVL_Reset_Text_Writer();
    }
    void TearDown() override { KVL_Reset_Text_Writer(); }
};

TEST_F(PrintListWriters, RecordsAreWrittenByteForByte) {
    KVL_WRITE_PARA_RECORD spacing;
    Default_Para_Record(&spacing);
    // No flag is set by hand here: the writer derives the 0xc00 in the expected bytes from the
    // factor and the addition.
    spacing.line_factor = 1.5;
    spacing.line_addition = 3;
    spacing.line_addition_unit = 1;
    KVL_WRITE_PARA_RECORD full;
    Default_Para_Record(&full);
    // The word written is 0x2b1: 0x80 passes through, 0x01 stays because an upper caption is set,
    // 0x400 goes because the line factor keeps its default, and 0x10, 0x20 and 0x200 come from the
    // other fields.
    full.flags = 0x80 | 0x01 | 0x400; // 0x01 and 0x400 follow the fields
    full.upper_caption = caption;
    full.user = 7;
    full.font = 6;
    full.space_before = 0.25;
    full.left_indent = 1;
    full.left_indent_unit = 0; // characters
    full.second_indent = 2.5;
    full.keep_start = 2;
    KVL_GRAPHIC_HEADER_RECORD fixed;
    Default_Graphic_Header_Record(&fixed);
    fixed.flags = 0x10000;
    fixed.size_code = -3;
    fixed.scale_ratio = 50;
    fixed.margin_left = 1.5;
    fixed.margin_top = 2;
    fixed.lower_caption = caption;
    const double stops[3] = {1, 2.5, 12.125};
    // Unit numbers are not written as given: in a tab list 2 becomes 1, 1 becomes 0 and 0 becomes
    // 2, which the three expected lines show with one stop each.
    const int units[3] = {2, 1, 0};
    // A space of 0 takes bit 0x1000 away: 0.4 yields 0x1004 and the line "2 0.4", while 0x3000
    // without space is written as 0x2004 and no space line.
    const KVL_TEXT_CLOSING with_space{0x1000, 0.4, 2}, without_space{0x2000 | 0x1000, 0, 2};
    struct Case {
        const char* what;
        std::function<int(FILE*)> write;
        // The tab writers return 1 on success and 0 on failure, the other writers 0 and -1, so the
        // expected result is given for each case.
        int result;
        std::string bytes;
    } cases[] = {
        {"null paragraph record", [](FILE* f) { return Write_SHOWPARA_Record(f, nullptr, 0); }, 0,
         "0x0\n4\n"},
        {"with the keyword", [](FILE* f) { return Write_SHOWPARA(f, nullptr); }, 0,
         "\n#SHOWPARA\n0x0\n4\n"},
        {"factor 1.5, addition 3 in dots",
         [&](FILE* f) { return Write_SHOWPARA_Record(f, &spacing, 0); }, 0, "0xc00\n4\n1.5\n1 3\n"},
        {"every field", [&](FILE* f) { return Write_SHOWPARA_Record(f, &full, 0); }, 0,
         "0x2b1\n1 0 7\n Titel\n6\n2 0.25\n4 1 2 2.5\n2 0\n"},
        {"tab list", [&](FILE* f) { return Write_Tab_List(f, 2, units, stops, 3); }, 1,
         "0x0 3\n1 1\n0 2.5\n2 12.125\n"},
        {"tab list of one unit", [&](FILE* f) { return Write_Tab_List(f, 1, nullptr, stops, 2); },
         1, "0x0 2\n0 1\n0 2.5\n"},
        {"negative tab count", [&](FILE* f) { return Write_Tab_List(f, 1, nullptr, stops, -4); }, 1,
         "0x0 0\n"},
        {"single tab", [](FILE* f) { return Write_Single_Tab(f, 2, 4.5); }, 1, "0x2\n1 4.5\n"},
        {"closing with space after",
         [&](FILE* f) { return Write_Text_Closing(f, &with_space, nullptr); }, 0,
         "0x1004\n2 0.4\n0x0\n4\n"},
        {"closing without space",
         [&](FILE* f) { return Write_Text_Closing(f, &without_space, &spacing); }, 0,
         "0x2004\n0xc00\n4\n1.5\n1 3\n"},
        {"closing without a record",
         [](FILE* f) { return Write_Text_Closing(f, nullptr, nullptr); }, 0, "0x4\n0x0\n4\n"},
        {"end with space after", [&](FILE* f) { return Write_Text_End(f, &with_space); }, 0,
         "0x1000\n2 0.4\n-1\n"},
        {"end without space", [&](FILE* f) { return Write_Text_End(f, &without_space); }, 0,
         "0x2000\n-1\n"},
        {"minus one and end of text",
         [](FILE* f) { return Write_Minus_One(f) | Write_End_Of_Text(f); }, 0,
         "-1\n#END_OF_TEXT\n"},
        {"null graphic header", [](FILE* f) { return Write_Graphic_Block_Header(f, nullptr); }, 0,
         "\n\n#SHOWGRAFIC\n0 0 0\n0 0 0\n1\n0 10 0 5\n"},
        {"fixed scale with page margins",
         [&](FILE* f) { return Write_Graphic_Block_Header(f, &fixed); }, 0,
         "\n\n#SHOWGRAFIC\n0 0 0\n1 0 0\n Titel\n-999 65536 -3\n1.5 0 2 0\n0 10 0 5\n50\n"},
        {"block end", [](FILE* f) { return Write_Graphic_Block_End(f); }, 0, "0\n\n"},
        {"refusing caption writer",
         [&](FILE* f) {
             KVL_WRITE_PARA_RECORD r;
             Default_Para_Record(&r);
             // The flag word is already out when the callback fails, so the writer returns -1 with
             // "0x2" left in the stream.
             r.lower_caption = refusing;
             return Write_SHOWPARA_Record(f, &r, 0);
         },
         -1, "0x2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        EXPECT_EQ(c.write(s.f), c.result);
        EXPECT_EQ(s.text(), c.bytes);
    }
}

TEST_F(PrintListWriters, PictureRecords) {
    // 65 bytes: one full line of 64 and one byte on the next.
    std::string bytes;
    // The values run from 0 to 192, which covers bytes above 0x7F as well as those that need a
    // leading zero in hex.
    for (int i = 0; i < 65; ++i)
        bytes += char(i * 3);
    const std::string file = dir / "bild.dat";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string hex;
    for (int i = 0; i < 65; ++i) {
        char b[3];
        // The cast keeps a byte such as 0x81 from being sign-extended where char is signed; the
        // three-character buffer would then hold "ff" instead of "81".
        std::snprintf(b, sizeof b, "%.2x", (unsigned char)bytes[size_t(i)]);
        hex += b;
        if (i == 63) hex += "\n";
    }
    KVL_WRITE_PICTURE_OPTIONS embed;
    Default_Picture_Options(&embed);
    embed.flags = KVL_PICTURE_EMBED;
    KVL_WRITE_PICTURE_OPTIONS all;
    Default_Picture_Options(&all);
    // 0x3F asks for every optional operand. 0.5 and 4 are set here; the 300, 1 and 10 in the
    // expected record are defaults.
    all.flags = 0x3F;
    all.x_factor = 0.5;
    all.width = 4;
    // The only dot is in the directory name. An extension search that crossed the last separator
    // would find ".punkt/bild", but the expected record has an empty extension.
    const std::string plain_dir = dir / "ohne.punkt";
    std::filesystem::create_directory(plain_dir);
    std::ofstream(plain_dir + "/bild", std::ios::binary) << "x";
    struct Case {
        const char* what;
        std::string path;
        const KVL_WRITE_PICTURE_OPTIONS* options;
        int result;
        std::string bytes;
    } cases[] = {
        {"embedded 65 bytes", file, &embed, 0, "75 4096 1 2 \xAE.dat\xAF\n{" + hex + "}\n"},
        {"by name with every operand", "C:\\BILDER\\plan.bmp", &all, 0,
         "75 63 1 2 300 0.5 1 4 10 \xAE"
         "C:\\BILDER\\plan.bmp\xAF\n"},
        {"default options", "plan.pcx", nullptr, 0, "75 0 1 2 \xAEplan.pcx\xAF\n"},
        {"embedded without extension", plain_dir + "/bild", &embed, 0,
         "75 4096 1 2 \xAE\xAF\n{78}\n"},
        {"embedded file missing", dir / "fehlt.png", &embed, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        // For the missing file nothing may have been written, so the writer has to open the
        // picture before it starts the record.
        EXPECT_EQ(Write_Picture_Record(s.f, 1, 2, c.path.c_str(), c.options), c.result);
        EXPECT_EQ(s.text(), c.bytes);
    }
    Scratch s;
    EXPECT_EQ(Write_Picture_Record(s.f, 1, 2, nullptr, nullptr), -1);
}

TEST_F(PrintListWriters, NullAndFailingStreamsAreRefused) {
    FILE* bad = writertest::failing_stream();
    ASSERT_NE(bad, nullptr);
    const double stop = 1;
    for (FILE* f : {static_cast<FILE*>(nullptr), bad}) {
        EXPECT_EQ(Write_SHOWPARA_Record(f, nullptr, 1), -1);
        EXPECT_EQ(Write_Graphic_Block_Header(f, nullptr), -1);
        EXPECT_EQ(Write_Graphic_Block_End(f), -1);
        EXPECT_EQ(Write_Text_End(f, nullptr), -1);
        EXPECT_EQ(Write_Tab_List(f, 2, nullptr, &stop, 1), 0);
        EXPECT_EQ(Write_Single_Tab(f, 2, 1), 0);
        EXPECT_EQ(Write_Picture_Record(f, 0, 0, "a.bmp", nullptr), -1);
        EXPECT_EQ(KVL_Print_Text(f, "a"), -1);
    }
    std::fclose(bad);
}

TEST_F(PrintListWriters, RunningTextJoinsPiecesAndOpensParagraphsOnChanges) {
    Scratch s;
    EXPECT_EQ(KVL_Print_Text(s.f, "a"), 0);
    EXPECT_EQ(KVL_Print_Text(s.f, "b\nc"), 0);
    // text() reads to the end of the stream, so the calls that follow append after what was
    // checked here.
    EXPECT_EQ(s.text(), "\n#SHOWPARA\n0x0\n4\n-1\n ab\n c");
    // Space between two paragraphs becomes the first one's space after; a
    // kept-together pair carries 0x100; the closing ends the run.
    KVL_Set_Para_Flags(0x80 | 0x4000);
    KVL_Add_Vertical_Space(0.5);
    // The leading newline gives an empty first line, written as a lone blank. The trailing one
    // completes the line, so the closing adds no second newline.
    EXPECT_EQ(KVL_Print_Text(s.f, "\nd\n"), 0);
    KVL_Set_Para_Flags(0x80);
    KVL_Set_Left_Indent(1.5);
    EXPECT_EQ(KVL_Print_Text(s.f, "e"), 0);
    // No attribute changes between "e" and "f", yet the mark alone opens a new paragraph, with
    // 0x2000 in the closing and no space value.
    KVL_Mark_Space_After();
    EXPECT_EQ(KVL_Print_Text(s.f, "f"), 0);
    EXPECT_EQ(KVL_End_Text(s.f), 0);
    EXPECT_EQ(s.text(),
              "\n#SHOWPARA\n0x0\n4\n-1\n ab\n c\n#END_OF_TEXT\n0x1004\n2 0.5\n0x80\n4\n-1\n \n d\n"
              "#END_OF_TEXT\n0x104\n0xa0\n4\n2 1.5 2 0\n-1\n e\n#END_OF_TEXT\n0x2104\n0xa0\n4\n2 "
              "1.5 2 0\n-1\n"
              " f\n#END_OF_TEXT\n0x100\n-1\n");
    // Closed: the next text opens a new run with the default record.
    EXPECT_EQ(KVL_End_Text(s.f), -1);
    EXPECT_EQ(KVL_Get_Left_Indent(), 0);
}

TEST_F(PrintListWriters, RunningTextRefusesLongTextsAndClosesOnlyOpenOnes) {
    Scratch s;
    EXPECT_EQ(KVL_End_Text(s.f), -1); // nothing open yet
    const std::string longest(999, 'x'), too_long(1000, 'x');
    // One character over the limit refuses the whole text before the run is opened, so the next
    // call still writes the opening record.
    EXPECT_EQ(KVL_Print_Text(s.f, "%s", too_long.c_str()), -1);
    EXPECT_EQ(s.text(), "");
    EXPECT_EQ(KVL_Print_Text(s.f, "%s", longest.c_str()), 0);
    // An empty text is accepted in an open run and adds no byte.
    EXPECT_EQ(KVL_Print_Text(s.f, "%s", ""), 0);
    EXPECT_EQ(KVL_End_Text(s.f), 0);
    EXPECT_EQ(s.text(), "\n#SHOWPARA\n0x0\n4\n-1\n " + longest + "\n#END_OF_TEXT\n0x0\n-1\n");
}

TEST_F(PrintListWriters, TabStopsOfTheRunningText) {
    std::vector<double> stops(150);
    // Stop number n lies at n / 2, so the hundredth is at 50 and the first one cut off at 50.5.
    for (int i = 0; i < 150; ++i)
        stops[size_t(i)] = 0.5 * (i + 1);
    KVL_Set_Tab_Stops(2, nullptr, stops.data(), 150);
    EXPECT_EQ(KVL_Tab_Stop_Count(), KVL_TAB_STOPS_MAX);
    Scratch s;
    EXPECT_EQ(Write_Tab_Stops(s.f, 0), 1);
    const std::string text = s.text();
    EXPECT_EQ(text.substr(0, 8), "0x0 100\n");
    EXPECT_NE(text.find("\n1 50\n"), std::string::npos);
    EXPECT_EQ(text.find("\n1 50.5\n"), std::string::npos);

    Scratch p;
    KVL_Set_Single_Tab(1, 4);
    // -1 marks a single tab, as opposed to 0 for no stops and a positive count for a list.
    EXPECT_EQ(KVL_Tab_Stop_Count(), -1);
    EXPECT_EQ(KVL_Print_Text(p.f, "x\ty"), 0);
    KVL_Set_Single_Tab(1, 0); // cleared: a change, the next text starts a paragraph
    EXPECT_EQ(KVL_Tab_Stop_Count(), 0);
    EXPECT_EQ(KVL_Print_Text(p.f, "z"), 0);
    KVL_Clear_Tab_Stops(); // already empty: no change
    EXPECT_EQ(KVL_Print_Text(p.f, "w"), 0);
    EXPECT_EQ(
        p.text(),
        "\n#SHOWPARA\n0x40\n4\n0x2\n0 4\n-1\n x\ty\n#END_OF_TEXT\n0x4\n0x40\n4\n0x0 0\n-1\n zw");
}

} // namespace
