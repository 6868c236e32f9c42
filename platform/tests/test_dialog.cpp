// Message boxes on the headless backend: text on stderr, the answer from
// TROVANSWER.
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/text.h"

#include "support/trov_test_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <string>

// Drives the message box and the font dialog without a screen: each table row puts an answer into
// TROVANSWER, makes the call with stderr captured, and compares the result and the note printed.
// The last test covers the path to the font dialog's helper, from the argument list it parses to
// the answer file that brings back a choice, a cancel or a failure. The setting belongs to the
// whole process, so rows without an answer unset it explicitly and the tests using it unset it at
// the end.
TEST(MessageBox, HeadlessAnswersFromTheSetting) {
    plat_env_set("TROVDISPLAY", "headless");
    struct Case {
        const char* answer; // null: unset
        int buttons;
        int default_button;
        int expect;
        bool warned;
    };
    // The default button counts from 0 and a numeric answer from 1: on OK/Cancel, default 1 and
    // answer "2" both mean Cancel. Names match in German or English, whatever their case and with
    // blanks around them.
    const Case cases[] = {
        {nullptr, PLAT_MB_OKCANCEL, 0, PLAT_ID_OK, false},
        {nullptr, PLAT_MB_YESNOCANCEL, 2, PLAT_ID_CANCEL, false},
        {nullptr, PLAT_MB_YESNO, 5, PLAT_ID_YES, false}, // no such button: the first
        {"Abbrechen", PLAT_MB_OKCANCEL, 0, PLAT_ID_CANCEL, false},
        {"abbrechen", PLAT_MB_ABORTRETRYIGNORE, 1, PLAT_ID_ABORT, false},
        {"Cancel", PLAT_MB_RETRYCANCEL, 0, PLAT_ID_CANCEL, false},
        {" Nein ", PLAT_MB_YESNO, 0, PLAT_ID_NO, false},
        {"yes", PLAT_MB_YESNOCANCEL, 1, PLAT_ID_YES, false},
        {"Wiederholen", PLAT_MB_RETRYCANCEL, 1, PLAT_ID_RETRY, false},
        {"Ignore", PLAT_MB_ABORTRETRYIGNORE, 0, PLAT_ID_IGNORE, false},
        {"2", PLAT_MB_OKCANCEL, 0, PLAT_ID_CANCEL, false},
        {"OK", PLAT_MB_OK, 0, PLAT_ID_OK, false},
        // An answer the box does not offer: the default button, and a note.
        {"Ja", PLAT_MB_OKCANCEL, 1, PLAT_ID_CANCEL, true},
        {"7", PLAT_MB_OK, 0, PLAT_ID_OK, true},
        {"vielleicht", PLAT_MB_YESNO, 1, PLAT_ID_NO, true},
    };
    for (const Case& c : cases) {
        if (c.answer) plat_env_set("TROVANSWER", c.answer);
        else plat_env_unset("TROVANSWER");
        // googletest allows one stderr capture at a time, so each pass has to fetch its own before
        // the next one starts.
        testing::internal::CaptureStderr();
        int r = plat_message_box(nullptr, "Abbruch", CP850("Daten gehen verloren.\nWirklich?"),
                                 c.buttons, PLAT_MB_ICON_QUESTION, c.default_button);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.expect) << (c.answer ? c.answer : "(unset)");
        EXPECT_NE(err.find("[Abbruch] Daten gehen verloren.\nWirklich?"), std::string::npos) << err;
        // Checked both ways: the note naming the setting must appear for an answer that does not
        // fit and must be absent otherwise.
        EXPECT_EQ(err.find("TROVANSWER") != std::string::npos, c.warned) << err;
    }
    // The message leaves as UTF-8 also when stderr is no terminal.
    plat_env_set("TROVANSWER", "OK");
    testing::internal::CaptureStderr();
    plat_message_box(nullptr, CP850("Größe"), CP850("Länge"), PLAT_MB_OK);
    std::string err = testing::internal::GetCapturedStderr();
    // The arguments went in as CP850 while this literal is UTF-8, so it is found only if the text
    // was converted on the way out.
    EXPECT_NE(err.find("[Größe] Länge"), std::string::npos) << err;
    plat_env_unset("TROVANSWER");
}

TEST(FontDialog, HeadlessAnswersFromTheSetting) {
    // The defaults let a refused row stop after the expected result.
    struct Case {
        const char* answer; // null: unset
        int expect;
        const char* face = "";
        int tenths = 0, weight = 0;
        bool italic = false, fixed = false;
    };
    // Sizes come back in tenths of a point, with comma or point as the decimal sign: "8,5" gives
    // 85, and "9.25" is 92.5 tenths, rounded up to 93. After the size, words and a numeric weight
    // may follow; one bad part refuses the whole answer.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"Abbrechen", 0},
        {"DejaVu Sans;10", 1, "DejaVu Sans", 100, 400, false, false},
        {" Liberation Mono ; 8,5 ; fest ; kursiv ", 1, "Liberation Mono", 85, 400, true, true},
        {"DejaVu Serif;12;fett", 1, "DejaVu Serif", 120, 700, false, false},
        {"DejaVu Serif;9.25;600", 1, "DejaVu Serif", 93, 600, false, false},
        // Not understood: cancelled, nothing taken.
        {"DejaVu Sans", 0},
        {";10", 0},
        {"DejaVu Sans;zehn", 0},
        {"DejaVu Sans;-3", 0},
        {"DejaVu Sans;10;halbfett", 0},
        {"DejaVu Sans;10;950", 0},
    };
    // Bold and italic on purpose: "DejaVu Sans;10" must still give weight 400 and upright, so an
    // accepted answer does not inherit style from the initial font.
    PLAT_FONT_CHOICE initial;
    initial.face = "Arial";
    initial.weight = 700;
    initial.italic = true;
    for (const Case& c : cases) {
        if (c.answer) plat_env_set("TROVANSWER", c.answer);
        else plat_env_unset("TROVANSWER");
        PLAT_FONT_CHOICE got;
        // A marker that shows whether a refused answer wrote to the result.
        got.face = "unberuehrt";
        testing::internal::CaptureStderr();
        int r = plat_font_dialog_headless(initial, got);
        std::string err = testing::internal::GetCapturedStderr();
        // Names the row in each failure up to the end of this pass.
        SCOPED_TRACE(c.answer ? c.answer : "(unset)");
        ASSERT_EQ(r, c.expect);
        if (r == 0) {
            EXPECT_EQ(got.face, "unberuehrt");
            // Only what was given and not understood is said.
            EXPECT_EQ(err.empty(), !c.answer || !*c.answer || std::string(c.answer) == "Abbrechen") << err;
            // A refused row has only default values in the remaining fields, which say nothing
            // about the result.
            continue;
        }
        EXPECT_EQ(got.face, c.face);
        EXPECT_EQ(got.point_tenths, c.tenths);
        EXPECT_EQ(got.weight, c.weight);
        EXPECT_EQ(got.italic, c.italic);
        EXPECT_EQ(got.fixed_pitch, c.fixed);
    }
    plat_env_unset("TROVANSWER");
}

TEST(FontDialog, RequestAndAnswerSurviveTheirWay) {
    TempDir dir("fontdlg");
    ASSERT_TRUE(dir.ok());
    PLAT_FONT_CHOICE f;
    f.face = CP850("Schrift Größe");
    f.point_tenths = 105;
    f.weight = 300;
    f.italic = true;
    f.fixed_pitch = true;
    // The request: what the helper reads is what the caller asked.
    std::vector<std::string> args = {"--answer", dir / "a", "--face", f.face, "--size", "105", "--weight", "300",
                                     "--italic", "--fixed", "--title", "Texte", "--owner", "77"};
    PLAT_FONT_CHOICE back;
    std::string title, answer;
    uint64_t owner = 0;
    ASSERT_TRUE(plat_font_dialog_parse(args, back, title, owner, answer));
    EXPECT_EQ(back.face, f.face);
    // The argument is in tenths already, so "105" stays 105 (10.5 points), unlike TROVANSWER,
    // where the number is in points.
    EXPECT_EQ(back.point_tenths, 105);
    EXPECT_EQ(back.weight, 300);
    EXPECT_TRUE(back.italic && back.fixed_pitch);
    EXPECT_EQ(title, "Texte");
    EXPECT_EQ(owner, 77u);
    EXPECT_EQ(answer, dir / "a");
    // In order: no answer file named, a negative size, an unknown option, an option without its
    // value, and a size that is not a plain number.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--face", "x"}, {"--answer", "a", "--size", "-1"}, {"--answer", "a", "--gross"},
          {"--answer", "a", "--weight"}, {"--answer", "a", "--size", "1e9"}})
        EXPECT_FALSE(plat_font_dialog_parse(bad, back, title, owner, answer)) << bad.back();

    // The answer file.
    ASSERT_TRUE(plat_font_dialog_write_answer(dir / "a", &f));
    PLAT_FONT_CHOICE read;
    ASSERT_EQ(plat_font_dialog_answer(dir / "a", read), 1);
    EXPECT_EQ(read.face, f.face);
    EXPECT_EQ(read.point_tenths, 105);
    EXPECT_EQ(read.weight, 300);
    EXPECT_TRUE(read.italic && read.fixed_pitch);
    // Null stands for a cancelled dialog. It is still written out, so the reader can tell a cancel
    // (0) from a helper that failed (-1).
    ASSERT_TRUE(plat_font_dialog_write_answer(dir / "a", nullptr));
    EXPECT_EQ(plat_font_dialog_answer(dir / "a", read), 0);
    // A missing, empty or cut answer is the helper's failure, not a choice.
    EXPECT_EQ(plat_font_dialog_answer(dir / "fehlt", read), -1);
    // The temporary stream is closed at the end of the statement, so the empty file exists before
    // it is read.
    std::ofstream(dir / "leer");
    EXPECT_EQ(plat_font_dialog_answer(dir / "leer", read), -1);
    // Three lines where a full answer has six: OK, face, size, weight, italic, fixed pitch.
    std::ofstream(dir / "halb") << "OK\nArial\n100\n";
    EXPECT_EQ(plat_font_dialog_answer(dir / "halb", read), -1);
    // All six lines are there, but the size is a word.
    std::ofstream(dir / "krumm") << "OK\nArial\nzehn\n400\n0\n0\n";
    EXPECT_EQ(plat_font_dialog_answer(dir / "krumm", read), -1);
}
