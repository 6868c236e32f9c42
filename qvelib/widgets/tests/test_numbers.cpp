// Number formats, printed numbers, tick steps, tensor and polar values, the
// blank test and PrintMessage on the headless display.
#include "qvenumber.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "screen_int.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct FormatCase {
    double a, b;
    int flags, W, D, P;
    const char* format;
    int record_flags;
    int min_exponent;
};

TEST(NumberFormat, ChoosesTheFormatForARange) {
    const FormatCase cases[] = {
        {0, 100, 0x10, 8, 0, 2, "%8.2f", 0x12, 0},
        {0, 100, 0x00, 8, 0, 2, "%#8.2f", 0x02, 0}, // the forced point takes a place
        {0, 1e12, 0x10, 8, 4, 2, "%5.3fE%2.2d", 0x11, 0},
        {-5, 5, 0x10, 8, 0, 2, "% 8.2f", 0x12, 0},   // a place for the sign
        {-1, 100, 0x10, 8, 0, 2, "%8.2f", 0x12, 0},  // the positive side is longer
        {-5, 5, 0x50, 8, 0, 2, "%8.2f", 0x52, 0},    // no sign place wanted
        {0, 0.05, 0x11, 10, 0, 3, "%7.3fE-%1.1d", 0x11, -9},
        {0, 1e-20, 0x11, 10, 0, 3, "%6.3fE-%2.2d", 0x11, -99},
        {0, 1e-200, 0x11, 10, 0, 3, "%5.3fE-%3.3d", 0x11, -999},
        {12345, 12345, 0x411, 8, 3, 2, "%5.2fE+%1.1d", 0x411, 0},
        {12340, 12340, 0x91, 5, 4, 3, "%3.2fE%1.1d", 0x91, 0}, // mantissa shrinks
        {12340, 12340, 0x11, 5, 4, 3, "%4.3fE%1.1d", 0x11, 0},
        {3.14159, 3.14159, 0x110, 8, 0, 2, "%.2f", 0x112, 0},
        {-1e12, -1e12, 0x150, 8, 4, 2, ".3fE%2.2d", 0x151, 0}, // no width; " " added below
        {0.0123, 0.0123, 0x210, 8, 3, 5, "%8.3f", 0x212, 0},
        {0.0123, 0.0123, 0x210, 8, 4, 2, "%8.2f", 0x212, 0}, // the decimals bound the digits
    };
    for (const FormatCase& c : cases) {
        NUMBER_FORMAT rec;
        ASSERT_EQ(numberFormat(c.a, c.b, c.flags, c.W, c.D, c.P, &rec), &rec);
        std::string want = c.format;
        if (c.flags == 0x150) want = "% " + want; // exponent format of a negative value
        EXPECT_EQ(std::string(rec.format), want) << c.a << " " << c.b << " " << std::hex << c.flags;
        EXPECT_EQ(rec.flags, c.record_flags) << c.format;
        EXPECT_EQ(rec.min_exponent, c.min_exponent) << c.format;
    }
}

TEST(NumberFormat, PrintsWithTheRecord) {
    NUMBER_FORMAT rec;
    numberFormat(0, 1e12, 0x10, 8, 4, 2, &rec);
    char buf[NUMBER_TEXT_SIZE];
    EXPECT_STREQ(formatNumberFormat(&rec, 1e12, buf), "1.000E12");
    EXPECT_STREQ(formatNumberFormat(&rec, 3.5e11, buf), "3.500E11");

    // Below 0.1: the exponent's sign is in the format, its digits are |x|;
    // zero shows the exponent digit 0.
    numberFormat(0, 0.05, 0x11, 10, 0, 3, &rec);
    EXPECT_STREQ(formatNumberFormat(&rec, 0.05, buf), "  5.000E-2");
    EXPECT_STREQ(formatNumberFormat(&rec, 0, buf), "  0.000E-0");
    // Below the minimum exponent the exponent stays at the minimum.
    EXPECT_STREQ(formatNumberFormat(&rec, 2e-11, buf), "  0.020E-9");

    numberFormat(0, 100, 0x10, 8, 0, 2, &rec);
    EXPECT_STREQ(formatNumberFormat(&rec, 42.125, buf), "   42.12");
    EXPECT_STREQ(formatNumberFormat(&rec, -3, buf), "   -3.00");
}

TEST(NumberFormat, FormatNumberCases) {
    struct Case {
        double v;
        int flags, W, D, P;
        const char* text;
    };
    const Case cases[] = {
        {2.5, 0x30, 8, 0, 2, "    2.5"},
        {2.0, 0x30, 8, 0, 2, "    2"},  // the point goes with the zeros
        {2.0, 0x20, 8, 0, 2, "    2."}, // a forced point stays
        {1e12, 0x30, 8, 4, 2, "1E12"},  // the exponent moves up
        {1.5e12, 0x30, 8, 4, 2, "1.5E12"},
        {100, 0x30, 8, 0, 2, "  100"},  // zeros before the point stay
        {12345, 0x411, 8, 3, 2, " 1.23E+4"},
        {12340, 0x91, 5, 4, 3, "1.23E4"},
        {12340, 0x11, 5, 4, 3, "1.234E4"},
        {3.14159, 0x110, 8, 0, 2, "3.14"},
        {-1e12, 0x150, 8, 4, 2, "-1.000E12"},
        {INFINITY, 0x10, 8, 0, 2, "     inf"},
        {-INFINITY, 0x11, 8, 0, 2, "  -infE0"},
        {NAN, 0x10, 8, 0, 2, "     nan"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(formatNumber(c.v, c.flags, c.W, c.D, c.P, nullptr), c.text) << c.v;
}

TEST(NumberFormat, TwentyBuffersInTurn) {
    char* first[21];
    for (int i = 0; i < 21; ++i) first[i] = formatNumber(i, 0x10, 8, 0, 2, nullptr);
    std::set<char*> distinct(first, first + 20);
    EXPECT_EQ(distinct.size(), 20u);
    EXPECT_EQ(first[20], first[0]); // the 21st call reuses the first buffer
    EXPECT_STREQ(first[1], "    1.00"); // still valid 19 calls later
    EXPECT_STREQ(first[20], "   20.00");
    char own[NUMBER_TEXT_SIZE];
    EXPECT_EQ(formatNumber(7, 0x10, 8, 0, 2, own), own);
    EXPECT_STREQ(own, "    7.00");
}

TEST(NumberFormat, FarOutsideTheRangeStaysInTheBuffers) {
    NUMBER_FORMAT rec;
    numberFormat(0, 100, 0x10, 8, 0, 2, &rec);
    char buf[NUMBER_TEXT_SIZE + 8];
    std::memset(buf, 'x', sizeof buf);
    formatNumberFormat(&rec, 1e35, buf);
    EXPECT_EQ(std::strlen(buf), size_t(NUMBER_TEXT_SIZE - 1));
    EXPECT_EQ(std::string(buf, 9), "100000004"); // single precision, cut at 29
    EXPECT_EQ(buf[NUMBER_TEXT_SIZE], 'x');
    // A huge width and decimals: the format text is cut, never overrun.
    numberFormat(1, 1, 0, 2000000000, 0, 1999999999, &rec);
    EXPECT_LT(std::strlen(rec.format), sizeof rec.format);
    EXPECT_EQ(rec.format[0], '%');
    EXPECT_EQ(std::strlen(formatNumber(1, 0, 1000, 0, 5, nullptr)), size_t(NUMBER_TEXT_SIZE - 1));
}

TEST(NumberStep, Table) {
    struct Case {
        double a, b;
        int n;
        double step;
    };
    const Case cases[] = {{0, 100, 5, 20},  {100, 0, 5, -20}, {3, 3, 5, 1},
                          {0, 1, 10, 0.1},  {0, 7, 2, 5},     {-50, 50, 4, 25},
                          {0, 1e6, 5, 2e5}, {0, 30, 10, 5}, {0, 0.0013, 3, 0.0005}};
    for (const Case& c : cases)
        EXPECT_NEAR(calcNumberStep(c.a, c.b, c.n), c.step, std::fabs(c.step) * 1e-9)
            << c.a << " " << c.b << " " << c.n;
}

TEST(TensorAndPolar, Values) {
    double p, q, w;
    calcEigenValues(1, 1, 0, &p, &q, &w);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(w, 0);
    calcEigenValues(3, 1, 1, &p, &q, &w);
    EXPECT_NEAR(p, 2 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(q, 2 - std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(w, 22.5, 1e-9);
    calcEigenValues(0, 0, 2, &p, &q, &w);
    EXPECT_NEAR(w, 45, 1e-9);
    calcPolarValues(0, 0, &p, &w);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(w, 0);
    calcPolarValues(0, 1, &p, &w);
    EXPECT_EQ(p, 1);
    EXPECT_NEAR(w, 90, 1e-12);
    calcPolarValues(-3, -4, &p, &w);
    EXPECT_EQ(p, 5);
    EXPECT_NEAR(w, -126.86989764584402, 1e-9);
}

TEST(StringIsSpace, Texts) {
    EXPECT_EQ(StringIsSpace(nullptr), 1);
    EXPECT_EQ(StringIsSpace(""), 1);
    EXPECT_EQ(StringIsSpace(" \t\r\n\v\f"), 1);
    EXPECT_EQ(StringIsSpace("  x "), 0);
    EXPECT_EQ(StringIsSpace("\xFF"), 0);
}

TEST(MessageTable, SameCharacterOrTheListedStandIns) {
    // Derived apart from the table: the 1252 byte of each 850 character, and
    // the stand-ins for what 1252 lacks.
    std::string plus = "\xBB\xBC\xBF\xC0\xC3\xC5\xC8\xC9\xCE\xD9\xDA", minus = "\xC1\xC2\xC4\xCA\xCB\xCD",
                bar = "\xB3\xB4\xB9\xBA\xCC", under = "\xB0\xB1\xB2\xDB\xDC\xF2\xFE";
    for (int b = 0; b < 256; ++b) {
        char c = char(b);
        int want;
        if (b == 0x0F) want = 0xA4;
        else if (b == 0x14) want = 0xB6;
        else if (b == 0x15) want = 0xA7;
        else if (b == 0xD5) want = 'i';
        else if (b == 0xDF) want = 0xB7;
        else if (b == 0xFF) want = ' ';
        else if (plus.find(c) != std::string::npos) want = '+';
        else if (minus.find(c) != std::string::npos) want = '-';
        else if (bar.find(c) != std::string::npos) want = 0xA6;
        else if (under.find(c) != std::string::npos) want = '_';
        else want = plat_unicode_to_cp1252(plat_cp850_unicode[b]);
        EXPECT_EQ(int(QVE_CP850_TO_CP1252[b]), want) << std::hex << b;
    }
}

class PrintMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_env_set("TROVDISPLAY", "headless");
        plat_env_unset("TROVANSWER");
        old_mode = SetPrintMessageMode(1);
    }
    void TearDown() override { SetPrintMessageMode(old_mode); }
    template <class... A> static std::string shown(const char* format, A... args) {
        testing::internal::CaptureStderr();
        PrintMessage(format, args...);
        return testing::internal::GetCapturedStderr();
    }
    int old_mode = 0;
};

TEST_F(PrintMessageTest, ModeOneShowsTheTextWithoutEscapes) {
    EXPECT_EQ(GetPrintMessageMode(), 1);
    std::string err = shown("Datei %s: \316{U 1 3}Fehler \316bNr. %d\316n.", "a.txt", 7);
    EXPECT_NE(err.find("[QVE-Meldung] Datei a.txt: Fehler Nr. 7."), std::string::npos) << err;
    EXPECT_EQ(err.find('\316'), std::string::npos);
    // A line break ends a group and stays; the end of the text ends an escape.
    err = shown("%s", "a\316{x\nb}c\316");
    EXPECT_NE(err.find("[QVE-Meldung] a\nb}c\n"), std::string::npos) << err;
    err = shown("%s", "ab\316{U 1");
    EXPECT_NE(err.find("[QVE-Meldung] ab\n"), std::string::npos) << err;
}

TEST_F(PrintMessageTest, UmlautsStayBoxDrawingBecomesAscii) {
    std::string err = shown("%s", CP850("Länge ┌─┬─┐ │║ ▓█ ß"));
    // The box's text leaves as UTF-8, also when stderr is no terminal.
    EXPECT_NE(err.find("Länge +---+ ¦¦ __ ß"), std::string::npos) << err;
}

TEST_F(PrintMessageTest, NothingForAnEmptyTextAndLongTextsAreBounded) {
    EXPECT_EQ(shown("%s", ""), "");
    std::string name(5000, 'n');
    std::string err = shown("Datei %s fehlt", name.c_str());
    size_t at = err.find("[QVE-Meldung] Datei n");
    ASSERT_NE(at, std::string::npos);
    std::string names = err.substr(at + 20);
    EXPECT_EQ(names.find_first_not_of('n'), 1003u - 6u) << "cut at 1,003 bytes";
    EXPECT_EQ(names[1003 - 6], '\n');
}

// A reader in a program without a frame (a tool, a test) reports in mode 0
// too: with no screen for the sheet, the message goes to the box (stderr
// when headless) instead of waiting for ever.
TEST_F(PrintMessageTest, WithoutAFrameTheSheetRouteUsesTheBox) {
    ASSERT_EQ(PXScreen.win, nullptr);
    SetPrintMessageMode(0);
    std::string err = shown("Lesefehler: Lastkollektivgruppe %d", 3);
    EXPECT_NE(err.find("[QVE-Meldung] Lesefehler: Lastkollektivgruppe 3"), std::string::npos) << err;
}

// The screen while the message waits (taken at the second poll, when the
// sheet is drawn), and Return posted until the message is closed.
int g_polls = 0;
std::vector<uint32_t> g_screen;
void grab_and_answer() {
    if (++g_polls < 2) return;
    if (g_polls == 2) g_screen.assign(PXScreen.bits, PXScreen.bits + PXScreen.stride * PXScreen.height);
    PLAT_EVENT ev;
    ev.type = PLAT_EV_CHAR;
    ev.ch = 13;
    plat_events_post(QVEFrameHandle(), &ev);
}

TEST_F(PrintMessageTest, OtherModesShowTheMessageSheet) {
    char tmpl[] = "/tmp/trov-printmessage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, old_reg;
    bool had_reg = plat_env_get("TROVREGISTRY", old_reg);
    plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
    ASSERT_EQ(pxGmd(8), 0);
    pxBuff(1);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(0x20102030);
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    std::vector<uint32_t> background(PXScreen.bits, PXScreen.bits + PXScreen.stride * PXScreen.height);
    Define_Call_Allways_Function(grab_and_answer);
    Activate_Call_Allways_Function(1);

    EXPECT_EQ(SetPrintMessageMode(0), 1);
    EXPECT_EQ(GetPrintMessageMode(), 0);
    g_polls = 0;
    PrintMessage("Speicher %d%% voll\nBitte Dateien l%cschen", 90, 0x94);
    std::vector<uint32_t> shown = g_screen;
    FlushQVEMessageQueue();
    // The same two lines as a message of the program's own.
    g_polls = 0;
    Init_Message();
    Fill_Message("Speicher 90% voll");
    Fill_Message(CP850("Bitte Dateien löschen"));
    Draw_Message();
    FlushQVEMessageQueue();
    Activate_Call_Allways_Function(0);
    Define_Call_Allways_Function(nullptr);

    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown == g_screen) << "a \"Hinweis\" with both lines";
    EXPECT_FALSE(shown == background);
    EXPECT_TRUE(std::equal(background.begin(), background.end(), PXScreen.bits)) << "closed again";
    plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
