// Text routines: marker lines, integer lists, marked texts, text blocks and
// the fixed-width texts, also under the print manager's names.
#include "qvetext.h"
#include "stream_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Texts from Read_Text_Block are released with std::free, not delete. unique_ptr skips the deleter
// for null, so a missing text can be held too.
struct FreeText {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeText>;

TEST(Text, MarkerLineFoundBehindShortLinesAndStreamAtNextLine)
{
    // The marker must stand at the start of a line in the same case, but may begin a longer word:
    // #QXP_PARAMETER is found, #QXP_PARA is one letter short.
    struct Case {
        std::string file;
        int found;
        std::string rest;
    } cases[] = {
        // A nine-character line directly before does not hide the marker.
        {"abcdefghi\n#QXP_PARAM with words\nnext\n", 1, "next\n"},
        {"short\n#QXP_PARA\n#QXP_PARAMETER\nx", 1, "x"},
        {"#qxp_param\n", 0, ""},
        {"x#QXP_PARAM\n", 0, ""},
        {"#QXP_PARAM", 1, ""},
    };
    for (const Case& c : cases) {
        ReadStream s(c.file);
        EXPECT_EQ(Seek_Marker_Line(s, "#QXP_PARAM", 0), c.found) << c.file;
        if (c.found) {
            EXPECT_EQ(s.rest(), c.rest) << c.file;
        }
    }
    // With 0 the search goes on from the current position, so #A is no longer found behind #B;
    // with 1 it begins at the start again.
    ReadStream s("#A\n#B\n");
    ASSERT_EQ(Seek_Marker_Line(s, "#B", 0), 1);
    EXPECT_EQ(Seek_Marker_Line(s, "#A", 0), 0);
    EXPECT_EQ(Seek_Marker_Line(s, "#A", 1), 1);
    EXPECT_EQ(Seek_Marker_Line(s, "", 1), 0);
    EXPECT_EQ(Seek_Marker_Line(nullptr, "#A", 1), 0);
}

TEST(Text, KeywordLineIsAPrefixAndTakesANumber)
{
    // The #PRT line carries no number, so n keeps its -5; #PRTX 12 then stores 12.
    ReadStream s("x\n#PRT abc\n#PRTX 12\n");
    int n = -5;
    EXPECT_EQ(Find_Section_Line("#PRT", s, &n), 1);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(Find_Keyword_Line("#PRTX", s, &n), 1);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(Find_Keyword_Line("#NONE", s, &n), 0);
}

TEST(Text, IntListLines)
{
    // The prefix gives the base: 0x1f is 31, 010 is octal 8. A word ends the reading and the
    // places left become 0, so 3 word 5 gives 3, 0, 0.
    struct Case {
        std::string line;
        int n;
        std::vector<int> want;
    } cases[] = {
        {"12 0x1f 7\n", 4, {12, 31, 7, 0}},
        {"3 word 5\n", 3, {3, 0, 0}},
        {"0x10 7 x 9\n", 3, {16, 7, 0}},
        {"010\t-4\n", 2, {8, -4}},
    };
    for (const Case& c : cases) {
        ReadStream s(c.line);
        std::vector<int> got(c.n, 77);
        EXPECT_EQ(Read_Ints_Line(s, got.data(), c.n), 1) << c.line;
        EXPECT_EQ(got, c.want) << c.line;
    }
    ReadStream empty("");
    int v[2] = {5, 5};
    EXPECT_EQ(Read_Int_List(empty, v, 2), 0);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
}

TEST(Text, MarkedTexts)
{
    char buf[256];
    {
        // G puts its text between the bytes 0xAE and 0xAF. Blanks before the opening mark are
        // skipped, and the stream ends up directly behind the closing one.
        ReadStream s("  " + G("Name") + "rest");
        EXPECT_EQ(Read_Marked_String(s, buf), 4);
        EXPECT_STREQ(buf, "Name");
        EXPECT_EQ(s.rest(), "rest");
    }
    {
        // Without an opening mark the text is empty, but the byte looked at is gone from the
        // stream.
        ReadStream s("Name");
        EXPECT_EQ(Read_Marked_String(s, buf), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(s.rest(), "ame");
    }
    {
        ReadStream s("\xAE" "ab");
        EXPECT_EQ(Read_Short_Guillemet_Token(s, buf), 2);
        EXPECT_STREQ(buf, "ab");
    }
    {
        // 100 bytes or more: 99 kept, the reading stops after the 100th.
        ReadStream s(G(std::string(100, 'x') + "yz"));
        EXPECT_EQ(Read_Short_Guillemet_Token(s, buf), 99);
        EXPECT_EQ(std::string(buf), std::string(99, 'x'));
        EXPECT_EQ(s.rest(), "yz\xAF");
    }
    {
        // A token stops at 255 bytes; the rest stays in the stream.
        ReadStream s("\t\n " + G(std::string(300, 'a')));
        EXPECT_EQ(Read_Marked_Text(s, buf), 255);
        EXPECT_EQ(std::strlen(buf), 255u);
        EXPECT_EQ(s.rest(), std::string(45, 'a') + "\xAF");
    }
    {
        // A wrong first byte gives -1 here, not the 0 of Read_Marked_String, and is consumed too.
        ReadStream s("x" + G("a"));
        EXPECT_EQ(Read_Guillemet_Token(s, buf), -1);
        EXPECT_EQ(s.rest(), G("a"));
    }
}

TEST(Text, DelimitedFieldsKeepSizeMinusOne)
{
    char buf[16];
    {
        // Size 4 on ten bytes: three kept, the whole field consumed.
        ReadStream s(" " + G("0123456789") + "!");
        EXPECT_EQ(Read_Quoted_String(s, buf, 4, 0xAE, 0xAF), 3);
        EXPECT_STREQ(buf, "012");
        EXPECT_EQ(s.rest(), "!");
    }
    {
        ReadStream s(G("abcdefgh"));
        EXPECT_EQ(Read_Delimited_Field(s, buf, 5, 0xAE, 0xAF), 4);
        EXPECT_STREQ(buf, "abcd");
    }
    {
        // With one byte as both marks, the first one behind the opening ends the field; doubling
        // does not escape it.
        ReadStream s("'it''");
        EXPECT_EQ(Read_Quoted_String(s, buf, 16, '\'', '\''), 2);
        EXPECT_STREQ(buf, "it");
    }
    // Size 0, a null buffer or a null stream give -1; a missing opening mark gives 0 and an empty
    // text.
    ReadStream s("x");
    EXPECT_EQ(Read_Quoted_String(s, buf, 0, 0xAE, 0xAF), -1);
    EXPECT_EQ(Read_Quoted_String(s, nullptr, 4, 0xAE, 0xAF), -1);
    EXPECT_EQ(Read_Quoted_String(nullptr, buf, 4, 0xAE, 0xAF), -1);
    EXPECT_EQ(Read_Quoted_String(s, buf, 4, 0xAE, 0xAF), 0);
    EXPECT_STREQ(buf, "");

    WriteStream w;
    EXPECT_EQ(Write_Delimited_Field(w, "a b", '<', '>'), 0);
    EXPECT_EQ(Write_Marked_String(w, nullptr), 0);
    EXPECT_EQ(w.text(), "<a b>" + G(""));
    EXPECT_EQ(Write_Quoted_String(nullptr, "x", '<', '>'), 1);
}

std::string text_block(const char* text)
{
    WriteStream w;
    EXPECT_GE(Write_Text_Block(w, text), 0);
    return w.text();
}

TEST(Text, TextBlocksRoundTrip)
{
    // The header counts the newline as well: 6 + 1 + 2 = 9. In the chunk it is written as the byte
    // 1, which keeps the chunk on one line.
    std::string two_lines = "abcdef\nxy";
    EXPECT_EQ(text_block(two_lines.c_str()), "TXB9\n" + G("abcdef\x01xy") + "\n");
    EXPECT_EQ(text_block(nullptr), "TXB0\n");
    EXPECT_EQ(text_block(""), "TXB0\n");

    std::string long_text;
    for (int i = 0; i < 250; ++i) long_text += (i % 37 == 36) ? '\n' : char('a' + i % 26);
    std::string written = text_block(long_text.c_str());
    ASSERT_EQ(written.substr(0, 7), "TXB250\n");
    // Chunks of 100, 100 and 50 bytes, each on its own line.
    std::string body = written.substr(7);
    // Two marks and a newline add 3 bytes to each chunk. The first takes 0 to 102, with its text
    // at 1 to 100; the second starts at 103 and ends with the newline at 205.
    EXPECT_EQ(body.size(), 250u + 3 * 3);
    EXPECT_EQ(body[101], '\xAF');
    EXPECT_EQ(body[102], '\n');
    EXPECT_EQ(body[205], '\n');
    ReadStream s(written + "after\n");
    Text back(Read_Text_Block(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back.get()), long_text);
    EXPECT_EQ(text_block(back.get()), written);

    // An empty block comes back as null, so null and the empty text are the same after a round
    // trip.
    ReadStream zero("TXB0\n");
    EXPECT_EQ(Read_Text_Block(zero), nullptr);
}

TEST(Text, TextBlockHeadersAndChunksThatDoNotFit)
{
    // The announced length is an upper limit: 6 announced with two chunks of 2 bytes give 4. A
    // negative length or another keyword gives no text.
    struct Case {
        std::string file;
        const char* want; // null: no text
    } cases[] = {
        {"\n  TXB3\n\t" + G("abc"), "abc"},     // tabs before a chunk are skipped
        {"\tTXB3\n" + G("abc"), nullptr},       // but not before the header
        {"TXB -2\n" + G("ab"), nullptr},
        {"TXA3\n" + G("abc"), nullptr},
        {"TXB4\n" + G("abcdef"), "abcd"},         // cut at the announced length
        {"TXB6\n" + G("ab") + "\n" + G("cd") + "\nX", "abcd"}, // ends where the chunks end
        {"TXB2000000000\n" + G("one chunk"), "one chunk"},
    };
    for (const Case& c : cases) {
        ReadStream s(c.file);
        Text t(Read_Text_Block(s));
        if (!c.want) {
            EXPECT_EQ(t, nullptr) << c.file;
        } else {
            ASSERT_TRUE(t) << c.file;
            EXPECT_STREQ(t.get(), c.want);
        }
    }
}

TEST(Text, FixedWidthAndTrimmedTexts)
{
    // The text is cut or filled with blanks to the width, with 511 bytes as the limit; null counts
    // as empty.
    EXPECT_STREQ(Pad_To_Width("ab", 5), "ab   ");
    EXPECT_STREQ(Pad_Text("abcdef", 3), "abc");
    EXPECT_EQ(std::strlen(Pad_Text("x", 600)), 511u);
    EXPECT_STREQ(Pad_Text(nullptr, 2), "  ");
    EXPECT_STREQ(Trim_Blanks("  a b  "), "a b");
    EXPECT_STREQ(Trim_Text("\ta "), "\ta");
    EXPECT_STREQ(Trim_Text(nullptr), "");

    // Both work in place and return the new length. Mode 2 takes the white space at the end and
    // leaves 6 bytes; mode 1 then takes blank, tab and blank from the front and leaves 3.
    char t[] = " \t a b \r\n";
    EXPECT_EQ(Trim_White_Space(t, 2), 6);
    EXPECT_STREQ(t, " \t a b");
    EXPECT_EQ(Strip_Blanks(t, 1), 3);
    EXPECT_STREQ(t, "a b");
    EXPECT_EQ(Strip_Blanks(nullptr, 3), 0);

    char buf[16];
    // Eight letters need a size of nine. With 8 the result is null although the cut text stands in
    // the buffer, so callers must check the pointer.
    EXPECT_EQ(Build_Temp_Path(buf, "ABCD.TMP", 9), buf);
    EXPECT_STREQ(buf, "ABCD.TMP");
    EXPECT_EQ(Build_Temp_Path(buf, "ABCD.TMP", 8), nullptr);
    EXPECT_STREQ(buf, "ABCD.TM");
    EXPECT_EQ(Build_Temp_Path(nullptr, "x", 8), nullptr);
}

} // namespace

#include "text_int.h"

#include <random>

namespace {

TEST(Text, NumberReadersReadWhatStrtodReads)
{
    // 12.5e has no exponent digits: strtod stops before the e and gives 12.5, and the reader has
    // to do the same.
    std::vector<std::string> numbers = {"0",         "-0.0",      "1.500000e+00", "-3.000000e+00", "2.500000e-01",
                                        "0.1",       "1e22",      "1e23",         "123456789012345", "1234567890123456",
                                        "9.999999e-23", "4.9e-324", "1.7976931348623157e308", "0x1p3", "inf",
                                        "+7",        ".5",        "5.",           "12.5e"};
    std::mt19937 rng(17);
    for (int i = 0; i < 2000; ++i) {
        char buf[64];
        // v is a fraction from -0.5 up to 0.5, scaled by two to the power of -60 to 59. Odd rounds
        // print six decimals with %e, even ones 1 to 17 significant digits with %g.
        double v = std::ldexp(double(rng()) / 4294967296.0 - 0.5, int(rng() % 120) - 60);
        std::snprintf(buf, sizeof buf, i % 2 ? "%.*e" : "%.*g", i % 2 ? 6 : int(rng() % 17) + 1, v);
        numbers.push_back(buf);
    }
    for (const std::string& n : numbers) {
        ReadStream s(" \n\t" + n + "|");
        double got = -1;
        ASSERT_EQ(Scan_Double(s, &got), 1) << n;
        double want = std::strtod(n.c_str(), nullptr);
        // Comparing the bytes tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << n;
    }
    ReadStream words("x1");
    double d;
    EXPECT_EQ(Scan_Double(words, &d), 0);
    int i = 0;
    // The bar ends -12 and stays in the stream, so fgetc takes it before the next number. A number
    // too large for int counts as read and becomes INT_MAX.
    ReadStream ints(" -12|+3\n 99999999999 x");
    EXPECT_EQ(Scan_Int(ints, &i), 1);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(std::fgetc(ints), '|');
    EXPECT_EQ(Scan_Int(ints, &i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(Scan_Int(ints, &i), 1);
    EXPECT_EQ(i, INT_MAX);
    EXPECT_EQ(Scan_Int(ints, &i), 0);
}

} // namespace

namespace {

TEST(Text, LinesNumbersAndFieldsOfTheSystemFiles)
{
    ReadStream s("erste Zeile\n1.5 -2 x 4\n 7\n\n 0x10 9 010\nletzte");
    // Eight bytes hold seven letters and the terminator, so the first line comes in two parts,
    // without its newline.
    char line[8];
    EXPECT_STREQ(Read_Line(line, sizeof line, s), "erste Z");
    EXPECT_STREQ(Read_Line(line, sizeof line, s), "eile");
    double d[4] = {9, 9, 9, 9};
    // The x ends the reading, but the whole line is consumed: the 4 does not turn up in the next
    // call.
    EXPECT_EQ(Read_Doubles_Line(s, d, 4), 1);
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{1.5, -2, 0, 0}));
    // Across lines, hexadecimal as strtod reads it; a word ends the reading.
    EXPECT_EQ(Read_Doubles(s, d, 4), 4);
    // 010 is ten here but eight in Read_Ints below, which goes by the octal prefix.
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{7, 16, 9, 10}));
    EXPECT_EQ(Read_Doubles(s, d, 2), 0);
    EXPECT_EQ(d[0], 0.0);
    ReadStream t(" 0x10 9\n 010 x");
    int v[5];
    EXPECT_EQ(Read_Ints(t, v, 5), 3);
    EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{16, 9, 8, 0, 0}));
    EXPECT_EQ(Read_Line(nullptr, 4, s), nullptr);
    ReadStream empty("");
    EXPECT_EQ(Read_Line(line, sizeof line, empty), nullptr);

    EXPECT_EQ(Trimmed_Length("ab  "), 2);
    EXPECT_EQ(Trimmed_Length("   "), 0);
    char field[6];
    // The field is filled to its size less the terminator, here 5: blanks in front go, longer
    // texts are cut, and null gives blanks.
    EXPECT_EQ(Copy_Field(" ab ", field, 6, 7), 5);
    EXPECT_STREQ(field, "ab   ");
    EXPECT_EQ(Copy_Field("abcdefgh", field, 6, 0), 5);
    EXPECT_STREQ(field, "abcde");
    EXPECT_EQ(Copy_Field(nullptr, field, 6, 4), 5);
    EXPECT_STREQ(field, "     ");
    EXPECT_EQ(Copy_Field("x", nullptr, 6, 0), 0);
}

TEST(Text, PackageServiceUmlautNames)
{
    // The literal is split because the e would count as another hexadecimal digit of the escape
    // before it.
    const char pc[] = "\x8E\x99\x9A\x84\x94\x81\xE1 Stra\xE1" "e";
    const char latin1[] = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF Stra\xDF" "e";
    EXPECT_STREQ(Umlauts_PC_To_Latin1(pc), latin1);
    EXPECT_STREQ(Umlauts_Latin1_To_PC(Umlauts_PC_To_Latin1(pc)), pc);
    // Bytes outside the table stay, 0x81 in a Latin-1 text as well.
    EXPECT_STREQ(Umlauts_Latin1_To_PC("a\x81" "b\xE9"), "a\x81" "b\xE9");
    // Both cut at 511 bytes, each into its own buffer.
    std::string long_pc(600, '\x84'), long_latin1(600, '\xE4');
    char* to_latin1 = Umlauts_PC_To_Latin1(long_pc.c_str());
    char* to_pc = Umlauts_Latin1_To_PC(long_latin1.c_str());
    EXPECT_EQ(std::string(to_latin1), std::string(511, '\xE4'));
    EXPECT_EQ(std::string(to_pc), std::string(511, '\x84'));
}

TEST(Text, LetterConversions)
{
    EXPECT_STREQ(Ansi_To_Oem_Umlauts("\xC4\xD6\xDC\xDF\xE4\xF6\xFC!"), "\x8E\x99\x9A\xE1\x84\x94\x81!");
    EXPECT_STREQ(Oem_To_Ansi_Umlauts("\x8E\x99\x9A\xE1\x84\x94\x81!"), "\xC4\xD6\xDC\xDF\xE4\xF6\xFC!");
    EXPECT_STREQ(Umlauts_To_Html("Stra\xE1" "e \x81" "ber"), "Stra&szlig;e &uuml;ber");
    // The output stops once it has passed 503 bytes.
    EXPECT_EQ(std::strlen(Umlauts_To_Html(std::string(600, '\x81').c_str())), 504u);
    // An entity is not cut: 84 umlauts of 6 bytes are 504, and 503 letters plus one sharp s of 7
    // bytes are 510.
    EXPECT_EQ(std::strlen(Umlauts_To_Html(std::string(503, 'a').append(10, '\xE1').c_str())), 510u);
    EXPECT_STREQ(Apostrophes_To_Accents("it's"), "it\xB4s");
    // The way back is not exact: the question mark that stood there before becomes a blank as
    // well.
    char word[] = "a b ?c";
    EXPECT_EQ(Blanks_To_Question_Marks(word), 6);
    EXPECT_STREQ(word, "a?b??c");
    EXPECT_EQ(Question_Marks_To_Blanks(word), 6);
    EXPECT_STREQ(word, "a b  c");
    EXPECT_EQ(Sign_Of(0.0), 1);
    EXPECT_EQ(Sign_Of(-1e-300), -1);
}

} // namespace

#include "qvefont.h"
#include "qvepx.h"

#include <plat/env.h>

namespace {

TEST(Text, WidthsInRasterFonts)
{
    // The built-in fonts only.
    plat_env_unset("DATA");
    pxSetFontDirectory(nullptr);
    Init_RFont();
    ASSERT_EQ(Pop_RFont(0), 0);
    int id = -1;
    // A fixed cell: every character adds the same step.
    int w1 = Text_Width_in_Current_Font("a"), w2 = Text_Width_in_Current_Font("ab");
    EXPECT_GT(w2, w1);
    EXPECT_GT(w1, 0);
    // The step from one to two characters is the cell: with widths 7 and 15 it is 8, and four
    // characters take 31.
    EXPECT_EQ(Text_Width_in_Current_Font("abcd"), w2 + 2 * (w2 - w1));
    EXPECT_EQ(Text_Width_in_Current_Font(nullptr), 0);
    // Font 1 is wider than font 2; the current font stays.
    EXPECT_GT(Text_Width_in_Font("abcd", 1), Text_Width_in_Font("abcd", 2));
    pxQFID(&id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Text_Width_in_Font("abcd", 0), w2 + 2 * (w2 - w1));
    Push_RFont();
}

} // namespace
