// The user's comment: its lines in a print list (wrapped at the wrap width,
// the block beside the comment symbol against a golden list) and in a view
// area, and the comment sheet as viewarea_demo shows it, driven by event
// scripts: one click confirms or cancels after typing, Escape and the
// title bar's close button cancel, a click below the text puts the cursor
// after its last character.
#include "satzutil/comment.h"
#include "satzutil/toolrt.h"

#include "data_demo_util.h"
#include "golden_png.h"

#include "kvl/writers.h"

#include "qvefont.h"
#include "qvereg.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a writer put into a file; its result in *result.
std::string written(int (*writer)(FILE*, const char*), const char* text, int* result = nullptr) {
    Init_Tool_Runtime();
    Init_RFont();
    KVL_Reset_Text_Writer();
    FILE* f = std::tmpfile();
    int r = writer(f, text);
    if (result) *result = r;
    std::string out;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;)
        out += char(c);
    std::fclose(f);
    return out;
}

// The text lines of a SHOWPARA text: the lines after its "-1" that start
// with the blank marker, without it.
std::vector<std::string> text_lines(const std::string& kvl) {
    std::vector<std::string> lines;
    bool in_text = false;
    for (size_t a = 0, b; (b = kvl.find('\n', a)) != std::string::npos; a = b + 1) {
        std::string line = kvl.substr(a, b - a);
        if (line == "#END_OF_TEXT") in_text = false;
        if (in_text && !line.empty() && line[0] == ' ') lines.push_back(line.substr(1));
        if (line == "-1" && kvl.rfind("#SHOWPARA", a) != std::string::npos) in_text = true;
    }
    return lines;
}

int default_font_width(const std::string& text) {
    Pop_RFont(0x1000);
    int w = Text_Width_in_Current_Font(text.c_str());
    Push_RFont();
    return w;
}

TEST(CommentWriters, NothingForAnEmptyTextABlankOrANewline) {
    for (const char* text : {static_cast<const char*>(nullptr), "", " ", "\n"}) {
        SCOPED_TRACE(text ? text : "(null)");
        int r = -1;
        EXPECT_EQ(written(Write_User_Comment_Block, text, &r), "");
        EXPECT_EQ(r, 0);
        EXPECT_EQ(written(Write_User_Comment_Text, text, &r), "");
        EXPECT_EQ(r, 0);
    }
}

TEST(CommentWriters, TheBlockEqualsItsGoldenList) {
    const char* text = "Die Lasten wurden nach DIN EN 1991 angesetzt.\n\nDer Nachweis der "
                       "Durchbiegung folgt auf der n\x84"
                       "chsten Seite, gemeinsam mit der Auflagerpressung.";
    int r = -1;
    std::string kvl = written(Write_User_Comment_Block, text, &r);
    EXPECT_EQ(r, 0);
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/comment_block.kvl";
    if (!std::filesystem::exists(golden) && std::getenv("TROVWRITEGOLDEN"))
        std::ofstream(golden, std::ios::binary) << kvl;
    EXPECT_EQ(kvl, read_file(golden));
}

TEST(CommentWriters, TheTextFormWrapsAt675Pixels) {
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "Auflager ";
    int r = -1;
    std::string kvl = written(Write_User_Comment_Text, words.c_str(), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(kvl.rfind("#SETFLAGS\n16777216\n#SETFLAGS\n134217728\n#SETFLAGS\n512\n", 0), 0u)
        << kvl;
    EXPECT_EQ(kvl.find("#SETMARGINS"), std::string::npos) << kvl;
    EXPECT_NE(kvl.find("#SETFLAGS\n33554432\n"), std::string::npos);
    std::vector<std::string> lines = text_lines(kvl);
    ASSERT_GE(lines.size(), 2u) << kvl;
    std::string joined;
    for (const std::string& l : lines) {
        // A line ends after its blank; without it, it fits the width.
        EXPECT_LE(default_font_width(l.substr(0, l.size() - 1)), 675) << l;
        joined += l;
    }
    EXPECT_EQ(joined, words);
    // One more word would have made the first line too wide.
    EXPECT_GT(default_font_width(lines[0] + "Auflager"), 675);
}

TEST(WrappedText, LinesOfTheWrapWidthEmptyLinesAsABlankAndALongWordCut) {
    struct Case {
        int width;
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {600, "eins\n\nzwei", {"eins", "", "zwei"}},
        {600, "ohne Zeilenende", {"ohne Zeilenende"}},
        {600, "Ende mit Zeilenende\n", {"Ende mit Zeilenende"}},
        // "Ein " fits, the long word is cut where it grows too wide.
        {60, "Ein Stahltr\x84gerquerschnittsnachweis", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int previous = Set_Wrap_Width(c.width);
        auto paragraph = [](FILE* f, const char* t) {
            Pop_RFont(0x1000);
            KVL_Begin_Paragraph();
            int r = Write_Wrapped_Text(f, t);
            if (KVL_End_Text(f)) r = -1;
            Push_RFont();
            return r;
        };
        int r = -1;
        std::string kvl = written(paragraph, c.text, &r);
        Set_Wrap_Width(previous);
        EXPECT_EQ(r, 0);
        std::vector<std::string> lines = text_lines(kvl);
        if (!c.lines.empty()) {
            std::vector<std::string> want;
            for (const std::string& l : c.lines)
                want.push_back(l.empty() ? " " : l); // an empty line is a blank
            EXPECT_EQ(lines, want) << kvl;
            continue;
        }
        ASSERT_GE(lines.size(), 3u) << kvl;
        EXPECT_EQ(lines[0], "Ein ");
        std::string joined;
        for (size_t i = 1; i < lines.size(); ++i) {
            joined += lines[i];
            // Each cut piece is one character wider than the width allows.
            if (i + 1 < lines.size()) {
                EXPECT_GT(default_font_width(lines[i]), 60) << lines[i];
                EXPECT_LE(default_font_width(lines[i].substr(0, lines[i].size() - 1)), 60);
            }
        }
        EXPECT_EQ(joined, "Stahltr\x84gerquerschnittsnachweis");
    }
}

TEST(WrappedText, AFailedWriteIsReported) {
    EXPECT_EQ(Write_Wrapped_Text(nullptr, "Text"), -1);
    EXPECT_EQ(Write_User_Comment_Block(nullptr, "Text"), -1);
    EXPECT_EQ(Write_User_Comment_Text(nullptr, "Text"), -1);
}

TEST(WrappedTextItems, OneTextItemPerLineAndYBelowTheLast) {
    Init_RFont();
    int slot = Reserve_Scrollable_View_Area();
    ASSERT_GE(slot, 0);
    int y = 30;
    Add_Wrapped_Text_Items(slot, 12, 60, &y, "Ein Stahltr\x84gerquerschnitt\n\nEnde", 0x1000, 0,
                           15);
    std::vector<std::string> texts;
    std::vector<int> ys;
    for (VIEW_AREA_ITEM* it = Scrollable_View_Areas[slot].first; it; it = it->next) {
        EXPECT_EQ(it->type, VA_TEXT);
        EXPECT_EQ(it->x1, 12);
        texts.push_back(it->text ? it->text : "");
        ys.push_back(it->y1);
    }
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts.front(), "Ein ");
    EXPECT_EQ(texts[texts.size() - 2], "");
    EXPECT_EQ(texts.back(), "Ende");
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_EQ(ys[i], 30 + 15 * int(i));
    EXPECT_EQ(y, 30 + 15 * int(ys.size()));
    // A null text adds nothing and leaves y.
    Add_Wrapped_Text_Items(slot, 12, 60, &y, nullptr, 0x1000, 0, 15);
    EXPECT_EQ(y, 30 + 15 * int(ys.size()));
    Delete_Scrollable_View_Area(slot);
}

// ---- The comment sheet in viewarea_demo ---------------------------------------------
// The sheet of 600 x 400 in the middle of the demo's 800 x 600 window:
// the area at (100, 100), its edit field from (105, 160) to (695, 495), the
// buttons "abbrechen", "Hilfe" and "bestätigen" centred at x 598, 638 and
// 678, y 133; the title bar's close button at (695, 75).
const std::string kField = "+200 click left 400 400\n"; // below the text: at its end
const std::string kCancel = "+300 click left 598 133\n", kHelp = "+300 click left 638 133\n",
                  kConfirm = "+300 click left 678 133\n";

class CommentDemo : public DataDemoTest {
  protected:
    // The demo's printed comment, its list and its output.
    struct Result {
        int code;
        std::string comment, kvl, out;
    };
    Result run_demo(const std::string& script) {
        std::ofstream(dir + "/in.txt") << "+300 move 300 50\n" + script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        const std::string list = dir + "/out.kvl";
        std::filesystem::remove(list);
        Result r;
        r.out =
            run_argv({std::string(TROV_BIN_DIR) + "/viewarea_demo", "comment", list}, e, &r.code);
        size_t at = r.out.find("Anmerkung \"");
        if (at != std::string::npos) {
            at += 11;
            r.comment = r.out.substr(at, r.out.find("\"\n", at) - at);
        }
        r.kvl = read_file(list);
        return r;
    }
};

TEST_F(CommentDemo, EndingsOfTheSheet) {
    const std::string unchanged = "Vorbemerkung zur Statik|";
    struct Case {
        const char* name;
        std::string script;
        std::string comment;
    } cases[] = {
        {"one click confirms after typing",
         kField +
             "+200 text , gepr\xc3\xbc"
             "ft\n" +
             kConfirm,
         "Vorbemerkung zur Statik, gepr\xc3\xbc"
         "ft|"},
        {"one click cancels after typing", kField + "+200 text xyz\n" + kCancel, unchanged},
        {"Escape while typing cancels", kField + "+200 text xyz\n+200 key Escape\n", unchanged},
        {"Escape over the sheet cancels", "+300 move 400 300\n+300 key Escape\n", unchanged},
        {"Escape beside the sheet cancels", "+300 key Escape\n", unchanged},
        {"the title bar's close button cancels", kField + "+200 text xyz\n+300 click left 695 75\n",
         unchanged},
        {"Help goes on, the sheet stays",
         kHelp + kField + "+200 key Return\n+200 text b\n" + kConfirm,
         "Vorbemerkung zur Statik|b|"},
        {"Ctrl+A, Ctrl+X and new text",
         kField + "+200 key ctrl+a\n+200 key ctrl+x\n+200 text Neu\n" + kConfirm, "Neu|"},
        {"a click into the first line, then typing",
         "+200 click left 108 176\n+200 text Eine \n" + kConfirm, "Eine Vorbemerkung zur Statik|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run_demo(c.script);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.comment, c.comment) << r.out;
        // The block of the text given back, whatever it is.
        EXPECT_NE(r.kvl.find("#SHOWGRAFIC"), std::string::npos) << r.kvl;
        // Tool programs open their sheets without the sheet library's
        // complaints.
        EXPECT_EQ(r.out.find("Check_Prop_Sheet_Frames"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Pop_Mouse_Move_Restriction"), std::string::npos) << r.out;
    }
}

TEST_F(CommentDemo, WithTheUsersEscapeShortKeyEscapeCancelsAsWell) {
    with_registry([] { QVESetUserString("UseSheetBreakShortKey", "1"); });
    for (const std::string& script :
         {kField + "+200 text xyz\n+200 key Escape\n", std::string("+300 key Escape\n")}) {
        SCOPED_TRACE(script);
        Result r = run_demo(script);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.comment, "Vorbemerkung zur Statik|") << r.out;
    }
}

TEST_F(CommentDemo, TheSheetWithASelectionAndTheListOfTheConfirmedText) {
    const std::string shot = dir + "/comment.png";
    // Typed in pieces: the keyboard buffer holds 32 keys. The drag selects
    // from the second line's middle into the third line.
    Result r = run_demo(kField +
                        "+200 key Return\n+200 text Die Auflagerkr\xc3\xa4"
                        "fte sind mit \n"
                        "+300 text den Teilsicherheitsbeiwerten \n"
                        "+300 text nach Tabelle A.1 erh\xc3\xb6ht worden.\n"
                        "+300 press left 500 190\n+100 move 400 196\n+100 move 200 204\n"
                        "+100 release left 200 204\n+400 screenshot " +
                        shot + "\n+200 move 300 50\n" + kConfirm);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) +
                                                "/fixtures/comment_sheet.png"));
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/comment_demo.kvl";
    if (!std::filesystem::exists(golden) && std::getenv("TROVWRITEGOLDEN"))
        std::ofstream(golden, std::ios::binary) << r.kvl;
    EXPECT_EQ(r.kvl, read_file(golden));
}

} // namespace

// ---- Every item type in viewarea_demo areas ------------------------------------------
namespace {

// The demo's 800 x 600 window: the area from (20, 50), canvas (x, y) on the
// screen at (x + 20, y + 50); "Ende" at (40, 557).
const std::string kAreasEnd = "+300 move 300 520\n+200 click left 40 557\n";

class AreasDemo : public CommentDemo {
  protected:
    std::string run_areas(const std::string& script, int* code) {
        std::ofstream(dir + "/in.txt") << "+300 move 300 520\n" + script + kAreasEnd;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        return run_argv({std::string(TROV_BIN_DIR) + "/viewarea_demo", "areas"}, e, code);
    }
    static std::string last_variables(const std::string& out) {
        size_t at = out.rfind("Haken=");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }
};

} // namespace

TEST_F(AreasDemo, EveryItemTypeEnabledAndDisabledThePictureListAndTheEditField) {
    struct Case {
        const char* golden;
        std::string script;
    } cases[] = {
        {"areas.png", "+600 screenshot SHOT\n"},
        // The picture selector's twelve hatchings fit neither below nor
        // above it: the shortened list with its scroll bar.
        {"areas_picture_list.png",
         "+300 move 185 278\n+200 click left 185 278\n+500 screenshot SHOT\n+200 key Escape\n"},
        // A selection over two lines; six lines in a field of four: both
        // gauges.
        {"areas_edit_field.png", "+300 click left 200 485\n+200 key ctrl+End\n+200 text x\n"
                                 "+300 press left 150 481\n+100 move 120 470\n+100 move 100 467\n"
                                 "+100 release left 100 467\n+400 screenshot SHOT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string shot = dir + "/" + c.golden;
        std::string script = c.script;
        script.replace(script.find("SHOT"), 4, shot);
        int code = -1;
        std::string out = run_areas(script, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" +
                                                    c.golden));
    }
}

TEST_F(AreasDemo, ClicksAndKeysOnTheItems) {
    struct Case {
        const char* name;
        const char* script;
        const char* want; // part of the last printed line
    } cases[] = {
        {"nothing done", "",
         "Haken=1 Wahl=2 Heiss=0 Klick=0 Zahl=12.50 Text=\"Stahl S235\" Profil=3 Muster=4"},
        {"the check box toggles", "+200 click left 46 180\n", "Haken=0 "},
        {"the disabled one does not", "+200 click left 406 180\n", "Haken=1 "},
        {"a choice", "+200 click left 46 205\n", "Wahl=1 "},
        {"the hot text", "+200 click left 400 105\n", "Heiss=1 "},
        {"the hot rectangle", "+200 click left 280 110\n", "Klick=12 "},
        {"the bitmap button", "+200 click left 78 388\n", "Klick=18 "},
        {"the disabled bitmap button does not", "+200 click left 438 388\n", "Klick=0 "},
        {"Down, Enter in the picture list",
         "+200 click left 185 278\n+400 key Down\n+200 key Return\n", "Muster=5 "},
        {"Escape keeps the picture", "+200 click left 185 278\n+400 key Down\n+200 key Escape\n",
         "Muster=4 "},
        {"Down, Enter in the selector list",
         "+200 click left 190 310\n+400 key Down\n+200 key Return\n+300 key Escape\n", "Profil=4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        std::string out = run_areas(c.script, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(last_variables(out).find(c.want), std::string::npos) << out;
    }
}
