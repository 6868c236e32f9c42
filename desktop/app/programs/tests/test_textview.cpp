// The text viewer's open text (line index, hidden first line, the first
// 499 characters of a line), its searches and highlighting, the history of
// search texts, and the sheet drawn headless: a history with its hits, the
// searches' messages at the ends of the text.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "errview.h"
#include "textview.h"

#include "deskobj.h"
#include "qveenv.h"

#include <unistd.h>

extern int PX_Color_Map[281];

#include <string>
#include <vector>

namespace textview_test {

std::string line_of(int k) {
    char buf[600];
    return Text_Document_Line(k, buf, sizeof buf) ? std::string(buf) : std::string("<end>");
}

class TextDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        Reset_Text_Viewer();
    }
    void TearDown() override {
        Close_Text_Document();
        Reset_Text_Viewer();
    }
    std::string file(const std::string& name, const std::string& text) {
        const std::string p = dir_ / name;
        write_file(p, text);
        return p;
    }
    TempDir dir_{"textview"};
};

// The sizes count the lines ended by a line feed (the hidden first one
// too); a last line without one is shown; a hidden first line is neither
// shown nor found; a line of 600 characters counts in its first 499.
TEST_F(TextDocument, LinesSizesAndTheHiddenFirstLine) {
    struct Case {
        const char* text;
        int hide;
        int lines, longest;
        std::vector<std::string> shown;
    } cases[] = {
        {"eins\nzweizwei\ndrei", 0, 2, 8, {"eins", "zweizwei", "drei"}},
        {"#RD\n Stab X5\nende\n", 1, 3, 8, {" Stab X5", "ende"}},
        {"dos\r\nzeilen\r\n", 0, 2, 6, {"dos", "zeilen"}},
        {"", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1, Open_Text_Document(file("t.txt", c.text).c_str(), c.hide)) << c.text;
        EXPECT_EQ(Text_Document_Lines(), c.lines) << c.text;
        EXPECT_EQ(Text_Document_Longest(), c.longest) << c.text;
        for (size_t k = 0; k < c.shown.size(); ++k) EXPECT_EQ(line_of(int(k)), c.shown[k]) << c.text;
        EXPECT_EQ(line_of(int(c.shown.size())), "<end>") << c.text;
    }
    // The hidden line holds the only "#RD": not found from anywhere.
    ASSERT_EQ(1, Open_Text_Document(file("e.txt", "#RD\na\nb\n").c_str(), 1));
    int sx = 0, sy = 1000;
    EXPECT_EQ(0, Text_Search_Backward("#RD", 8, 12, &sx, &sy));
    sy = 0;
    EXPECT_EQ(0, Text_Search_Forward("#RD", 8, 12, &sx, &sy));

    // 600 characters: a text at 550 is cut off, one at 400 found.
    std::string long_line(600, '.');
    long_line.replace(550, 4, "ZIEL");
    long_line.replace(400, 4, "Mitt");
    ASSERT_EQ(1, Open_Text_Document(file("l.txt", long_line + "\n").c_str(), 0));
    EXPECT_EQ(Text_Document_Longest(), 600);
    EXPECT_EQ(line_of(0).size(), 499u);
    sx = 0, sy = 0;
    EXPECT_EQ(0, Text_Search_Forward("ziel", 8, 12, &sx, &sy));
    EXPECT_EQ(1, Text_Search_Forward("mitt", 8, 12, &sx, &sy));
    EXPECT_EQ(sx, 400 * 8 + 6);
    EXPECT_EQ(0, Open_Text_Document((dir_ / "fehlt.txt").c_str(), 0));
}

// With 8 x 12 pixel characters 22 lines and 61 columns are visible. Hits
// on screen are skipped, so forward twice goes on to the next one out of
// view; backward puts the line third from the bottom.
TEST_F(TextDocument, SearchesMoveToHitsOutOfView) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        std::string l = "Zeile " + std::to_string(i);
        if (i == 5) l += std::string(93, ' ') + "TREFFER"; // column 100, out of view
        if (i == 30 || i == 33 || i == 80) l = "Treffer in " + l;
        text += l + "\n";
    }
    ASSERT_EQ(1, Open_Text_Document(file("s.txt", text).c_str(), 0));
    struct Step {
        bool forward;
        int result, sx, sy;
    } steps[] = {
        {true, 1, 100 * 8 + 6, 2 * 12 + 6},  // line 5 at column 100
        {true, 1, 0 * 8 + 6, 27 * 12 + 6},   // line 30, three lines above it on top
        {true, 1, 0 * 8 + 6, 77 * 12 + 6},   // 33 was on screen: 80
        {true, 0, 0 * 8 + 6, 77 * 12 + 6},   // nothing further
        {false, 1, 0, (33 + 4 - 22) * 12},   // 33, third from the bottom
        {false, 1, 100 * 8, 0},              // 30 is on screen: line 5 at column 100
        {false, 0, 100 * 8, 0},
    };
    int sx = 0, sy = 0, n = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.forward ? Text_Search_Forward("treffer  ", 8, 12, &sx, &sy)
                            : Text_Search_Backward("treffer  ", 8, 12, &sx, &sy),
                  s.result)
            << "step " << n;
        EXPECT_EQ(sx, s.sx) << "step " << n;
        EXPECT_EQ(sy, s.sy) << "step " << n;
        ++n;
    }
    sx = 0, sy = 500 * 12;
    EXPECT_EQ(-1, Text_Search_Forward("treffer", 8, 12, &sx, &sy)); // past the end: nothing
    EXPECT_EQ(0, Text_Search_Forward("   ", 8, 12, &sx, &sy));     // blanks: no search
}

// Matches without regard to case (also the umlauts), left to right and
// without overlap; a blank pattern marks nothing.
TEST_F(TextDocument, OccurrencesAreMarked) {
    struct Case {
        std::string line, pattern, marks;
        int count;
    } cases[] = {
        {"Stab STAB stAb", "stab   ", "1111011110111101111", 3},
        {"aaaa", "aa", "1111", 2},
        {"aaa", "aa", "110", 1},
        {"\x8E" "RGER \x84rger", "\x84rger", "11111011111", 2},
        {"Stab", "   ", "0000", 0},
    };
    for (const Case& c : cases) {
        std::vector<char> m(c.line.size());
        EXPECT_EQ(Mark_Occurrences(c.line.data(), int(c.line.size()), c.pattern.c_str(), m.data()), c.count)
            << c.line;
        std::string got;
        for (char x : m) got += x ? '1' : '0';
        EXPECT_EQ(got, c.marks.substr(0, c.line.size())) << c.line;
    }
}

std::vector<std::string> history() {
    std::vector<std::string> h;
    for (int i = 0; i < Search_History_Count(); ++i) h.push_back(Search_History_Entry(i));
    return h;
}

// The ring: set up with 15 blanks; a text third in it moves to the front
// without a new entry; the newest again changes nothing; a thirteenth new
// text replaces the oldest.
TEST_F(TextDocument, TheHistoryRing) {
    const std::string blank(15, ' ');
    EXPECT_EQ(history(), (std::vector<std::string>{blank}));
    for (const char* t : {"Stab", "Last", "Knoten"}) Remember_Search_Text(t);
    EXPECT_EQ(history(), (std::vector<std::string>{"Knoten", "Last", "Stab", blank}));
    Remember_Search_Text("Stab");
    EXPECT_EQ(history(), (std::vector<std::string>{"Stab", "Knoten", "Last", blank}));
    Remember_Search_Text("Stab");
    EXPECT_EQ(history(), (std::vector<std::string>{"Stab", "Knoten", "Last", blank}));
    Remember_Search_Text("ein sehr langer Suchtext");
    EXPECT_EQ(history().front(), "ein sehr langer");
    for (int i = 0; i < 7; ++i) Remember_Search_Text(("T" + std::to_string(i)).c_str());
    EXPECT_EQ(Search_History_Count(), 12);
    EXPECT_EQ(history().back(), blank);
    Remember_Search_Text("dreizehn");
    EXPECT_EQ(Search_History_Count(), 12);
    EXPECT_EQ(history().front(), "dreizehn");
    EXPECT_EQ(history().back(), "Last"); // the blank entry, the oldest, went
}

// A size change scales the offsets by the content sizes: the same part
// stays in view.
TEST_F(TextDocument, SizeChangeKeepsTheView) {
    EXPECT_EQ(Text_View_Scaled_Offset(1206, 2412, 3618), 1809);
    EXPECT_EQ(Text_View_Scaled_Offset(100, 300, 200), 67);
    EXPECT_EQ(Text_View_Scaled_Offset(0, 300, 200), 0);
    EXPECT_EQ(Text_View_Scaled_Offset(50, 0, 200), 50);
}

// The sheet, headless.
class TextViewSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(dir_.ok());
        Reset_Text_Viewer();
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        // The desktop's palette (the text area's colour 16) and its sheet
        // colours, put back afterwards.
        old_x_ = NPIXEL_X, old_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        std::copy(PS_COLORS, PS_COLORS + 15, saved_ps_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        Setup_Desk_Palette();
        Activate_Call_Allways_Function(1);
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        Reset_Text_Viewer();
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        std::copy(saved_ps_, saved_ps_ + 15, PS_COLORS);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        NPIXEL_X = old_x_, NPIXEL_Y = old_y_;
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"textviewsheet"};
    int old_x_ = 0, old_y_ = 0;
    int saved_map_[23];
    PX_COLOR saved_ps_[15];
    std::vector<int> saved_ci_;
};

// A component history with the search text "stab" from the history: every
// hit highlighted; forward search finds nothing out of view, backward
// nothing above; the file missing gives its message and no sheet.
TEST_F(TextViewSheet, HistoryWithItsHitsAndTheEndMessages) {
    std::string text;
    const char* days[] = {"Mo", "Di", "Mi", "Do", "Fr"};
    for (int i = 0; i < 12; ++i)
        text += std::string(days[i % 5]) + " 0" + std::to_string(1 + i % 9) + ".03.2006 (09:" +
                std::to_string(10 + i) + ") - " + (i % 3 ? "Berechnung Stab " + std::to_string(i) : "Daten geaendert") +
                "\n";
    const std::string path = dir_ / "ABCD.HIS";
    write_file(path, text);
    Remember_Search_Text("stab");
    answer_with({{"BAUTEIL-GESCHICHTE", 4, ""},
                 {"BAUTEIL-GESCHICHTE", 3, ""},
                 {"BAUTEIL-GESCHICHTE", 1, ""}});
    View_Text_Document(path.c_str(), "BAUTEIL-GESCHICHTE", "_HISTORY", nullptr);
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(looks("BAUTEIL-GESCHICHTE", "textview/history.png"));
    EXPECT_EQ(desk_said(), (std::vector<std::string>{std::string(CP850("Vorwärtssuche:")) + "|keine (weitere) Zeichenkette gefunden",
                                                     std::string(CP850("Rückwärtssuche:")) +
                                                         "|keine (weitere) Zeichenkette gefunden"}));
    EXPECT_EQ(Text_Document_Stream(), nullptr); // closed with the sheet

    desk_said().clear();
    answer_with({});
    View_Text_Document((dir_ / "FEHLT.HIS").c_str(), "BAUTEIL-GESCHICHTE", "_HISTORY", nullptr);
    EXPECT_TRUE(g_seen_sheets.empty());
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "BAUTEIL-GESCHICHTE|Die Datei|" + (dir_ / "FEHLT.HIS") + "|" +
                                  CP850("kann nicht geöffnet werden"));
}

// The large font and a long line: the sizes change with the content, and
// the next viewer opens in the size chosen last.
TEST_F(TextViewSheet, LargeFontKeptForTheNextDocument) {
    std::string text = std::string(600, 'x') + "\n";
    for (int i = 0; i < 40; ++i) text += "Zeile " + std::to_string(i) + " Stab\n";
    const std::string path = dir_ / "ABCD.HIS";
    write_file(path, text);
    answer_with({{"BAUTEIL-GESCHICHTE", 6, ""}, {"BAUTEIL-GESCHICHTE", 0, "look"}, {"BAUTEIL-GESCHICHTE", 1, ""}});
    View_Text_Document(path.c_str(), "BAUTEIL-GESCHICHTE", "_HISTORY", nullptr);
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(g_seen_sheets.size(), 2u);
    answer_with({{"BAUTEIL-GESCHICHTE", 1, ""}});
    View_Text_Document(path.c_str(), "BAUTEIL-GESCHICHTE", "_HISTORY", nullptr);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    // Opened again: already in the large size, as the first one was left.
    const SeenSheet& large = g_seen_sheets[0];
    const int w = large.x2 - large.x1 + 1, h = large.y2 - large.y1 + 11;
    const std::string shot = dir + "/large.png";
    ASSERT_EQ(0, plat_png_write(shot.c_str(), large.pixels.data(), w, h, w));
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/textview/large.png"));
}

// The messages of a run: expanded with the program's texts and shown
// without their "#RD" line (the search does not find it); state 2 becomes
// 4. No file, or an empty one (deleted): a message or nothing, state 4 or
// 2 becomes 0, no sheet. The component is left inactive each time.
TEST_F(TextViewSheet, ErrorFileExpandedShownAndStates) {
    const std::string folder = dir_ / "ORDNER", exec = dir_ / "EXEC";
    write_file(exec + "/STAB/ERRORS.TXT", "#17\nStab @1: Ausnutzung @2\n#18\nanderes\n");
    write_file(folder + "/ABCD.ERF", "#NO 17 X5 2.5\n#TX\nfreier Text rd\n");
    const char* old_exec = QVEGetEnv("EXEC");
    const std::string saved_exec = old_exec ? old_exec : "";
    QVESetEnv("EXEC", exec.c_str(), 1);
    ASSERT_EQ(0, chdir(folder.c_str()));
    PROGRAM_CLASS cls{};
    cls.class_no = 101;
    std::strcpy(cls.folder, "STAB");
    DESKTOP_OBJECT o{};
    std::strcpy(o.name, "ABCD");
    o.kind = 1, o.sub = 101, o.class_entry = &cls, o.state = 2;
    Active_Desk_Object = &o;
    Remember_Search_Text("#rd");
    answer_with({{"FEHLERMELDUNGEN+WARNUNGEN", 4, ""}, {"FEHLERMELDUNGEN+WARNUNGEN", 1, ""}});
    Show_Error_File();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_EQ(read_file(folder + "/ABCD.ERF"), "#RD\nStab X5: Ausnutzung 2.5\nfreier Text rd\n");
    EXPECT_TRUE(looks("FEHLERMELDUNGEN+WARNUNGEN", "textview/errors.png"));
    // "#rd" only in the hidden line: "rd" of the free text is no hit.
    EXPECT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(o.state, 4);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(Text_Viewer_Error_List, 0);

    struct Case {
        const char* file; // null: none
        int state, after;
        size_t messages;
    } cases[] = {{nullptr, 4, 0, 1}, {"", 2, 0, 0}, {nullptr, 6, 6, 1}};
    for (const Case& c : cases) {
        std::remove((folder + "/ABCD.ERF").c_str());
        if (c.file) write_file(folder + "/ABCD.ERF", c.file);
        desk_said().clear();
        answer_with({});
        o.state = uint16_t(c.state);
        Active_Desk_Object = &o;
        Show_Error_File();
        EXPECT_TRUE(g_seen_sheets.empty());
        EXPECT_EQ(o.state, c.after) << c.state;
        EXPECT_EQ(desk_said().size(), c.messages) << c.state;
        EXPECT_FALSE(std::filesystem::exists(folder + "/ABCD.ERF"));
        EXPECT_EQ(Active_Desk_Object, nullptr);
    }
    EXPECT_EQ(desk_said(), (std::vector<std::string>{
                               "Bzgl. des zuletzt gestarteten|Rechenlaufes liegen keine|Fehlermeldungen oder Warnungen vor."}));
    QVESetEnv("EXEC", saved_exec.empty() ? nullptr : saved_exec.c_str(), 1);
    ASSERT_EQ(0, chdir(trov_test_private_root()));
}

} // namespace textview_test
