// Zeilwerk as a program on the headless display: a private TEMP, registry
// and work folder, the job in TEMP, keys and clicks from an event script,
// the screens compared with reviewed pictures, files and exit codes read
// afterwards.
#include "demo_run_util.h"
#include "golden_png.h"

#include "plat/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string ZEILWERK = std::string(TROV_BIN_DIR) + "/Zeilwerk";
const std::string GOLDEN = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

std::string cp(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// A demo text: tabs, an umlaut, more lines than the window shows.
std::string demo_text() {
    std::string t = cp("Statische Berechnung\tPosition 12\n\tTräger über zwei Felder\nLasten:\n");
    for (int i = 1; i <= 30; ++i) t += "  Zeile " + std::to_string(i) + "\tq = " + std::to_string(i * 3) + ".5 kN/m\n";
    return t;
}

class ZeilwerkRun : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back("DATA=" + std::string(TROV_DATA_OUT) + "/DATA");
        fs::create_directory(dir + "/work");
    }
    void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    void job(const std::string& text) { write(dir + "/temp/#EDIT.JOB", text); }
    // Through the registry tool: the editor reads the same registry file.
    void set_user(const char* name, const char* value) {
        std::vector<std::string> e = env;
        int code = 0;
        run_argv({std::string(TROV_BIN_DIR) + "/qvereg", "set", "SOFTWARE\\trov-GmbH", name, value}, e, &code);
        ASSERT_EQ(code, 0);
    }
    // Runs the editor in the work folder with the title and the script.
    // The window library drops the keys typed before it is up, and a
    // message box those typed before it opens, so the script's first line
    // and the answers to boxes come a moment later; within one burst the
    // library reads the mouse before the keys, so a drag after typing waits
    // for the typing too.
    int edit(const std::string& title, const std::string& script, std::string* output = nullptr,
             const std::vector<std::string>* environment = nullptr) {
        std::ofstream(dir + "/in.txt") << "+300 " << script;
        std::vector<std::string> e = environment ? *environment : env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        const std::string work = dir + "/work", out = dir + "/out.txt";
        o.cwd = work.c_str();
        fs::remove(out);
        o.output_file = out.c_str();
        o.stop_pipe = false;
        std::vector<std::string> argv = {ZEILWERK};
        if (!title.empty()) argv.push_back(title);
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = 0;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) {
            plat_proc_terminate(&p);
            code = -1;
        }
        if (output) *output = slurp(out);
        if (code == -1) ADD_FAILURE() << "ended after a minute; its output:\n" << slurp(out);
        return code;
    }
    ::testing::AssertionResult looks(const std::string& shot, const std::string& golden) {
        return png_equals_new_golden(dir + "/" + shot, GOLDEN + golden);
    }
    std::string shot(const std::string& name) { return "screenshot " + dir + "/" + name + "\n"; }
    // A picture, and the next line a moment after it: a click in the same
    // burst as a picture can be lost to the sheet that it opens.
    std::string shot_then(const std::string& name) { return shot(name) + "+300 "; }
};

// ---- Start-up and ending ---------------------------------------------------------------

TEST_F(ZeilwerkRun, MissingEnvironmentOrJobEndsWithZero) {
    struct Case {
        const char* drop;
        const char* line;
    };
    for (const Case& c : {Case{"DATA=", "Fehler: Die Umgebungsvariable DATA ist nicht definiert.\n"},
                          Case{"TEMP=", "Fehler: Die Umgebungsvariable TEMP ist nicht definiert.\n"},
                          Case{"", ""}}) {
        std::vector<std::string> e;
        for (const std::string& v : env)
            if (!*c.drop || v.rfind(c.drop, 0) != 0) e.push_back(v);
        fs::remove(dir + "/temp/#EDIT.JOB"); // no job in the last case
        std::string out;
        EXPECT_EQ(edit("", "key F4\n", &out, &e), 0) << c.drop;
        if (*c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("Fehler"), std::string::npos) << out;
        }
    }
}

// A line of 257 characters: the message, then the end with 0 and the file
// untouched.
TEST_F(ZeilwerkRun, OverlongLineRefusesTheLoad) {
    const std::string text = "kurz\n" + std::string(257, 'x') + "\n";
    write(dir + "/work/lang.txt", text);
    job("lang.txt\n22 76\n");
    std::string out;
    EXPECT_EQ(edit("Lang", shot("refused.png") + "+400 key Return\n", &out), 0) << out;
    EXPECT_EQ(slurp(dir + "/work/lang.txt"), text);
    EXPECT_TRUE(fs::exists(dir + "/refused.png"));
}

// Typing, F3: the file holds the kept header and the edited lines, with
// CR LF in the header as it was; the frame's placement stands in the
// registry.
TEST_F(ZeilwerkRun, F3SavesAndEnds) {
    write(dir + "/work/AAAA.ERF", "#RD\r\nzweite\r\nText\n");
    job("AAAA.ERF\n22 76 15 140\nSKIPLINES 2\n");
    EXPECT_EQ(edit("Fehlermeldungen~+~Warnungen", "key End\ntext !\nkey Return\ntext neu\nkey F3\n"), 0);
    EXPECT_EQ(slurp(dir + "/work/AAAA.ERF"), "#RD\r\nzweite\r\nText!\nneu\n");
    EXPECT_NE(reg_value("ZEILEDSize"), "");
}

// The close box ends the unchanged editor with 0x8000, which is 0 as a
// process's exit code (the question after a change is the Ending table's).
TEST_F(ZeilwerkRun, CloseBoxEndsWithZero) {
    write(dir + "/work/t.txt", "eins\n");
    job("t.txt\n10 40\n");
    EXPECT_EQ(edit("", "close\n"), 0);
    EXPECT_EQ(slurp(dir + "/work/t.txt"), "eins\n");
    EXPECT_NE(reg_value("ZEILEDSize"), "");
}

// After a change the close box asks first; "nein" (its button in the
// question's box) ends without saving.
TEST_F(ZeilwerkRun, CloseBoxAsksAfterAChange) {
    write(dir + "/work/t.txt", "eins\n");
    job("t.txt\n22 76\n");
    EXPECT_EQ(edit("", "text x\n+400 close\n" + shot_then("ask.png") + "click left 190 242\n"), 0);
    EXPECT_TRUE(fs::exists(dir + "/ask.png"));
    EXPECT_EQ(slurp(dir + "/work/t.txt"), "eins\n");
}

// A save that fails (the file's folder is a file) keeps the editor open
// with the change: the close box's "ja" shows the message and the editor
// stays; F4 and "nein" end it.
TEST_F(ZeilwerkRun, FailedSaveFromTheCloseBoxStays) {
    write(dir + "/work/notadir", "");
    job("notadir/t.txt\n22 76\n");
    const std::string script = "text x\n+400 close\n" + shot_then("ask.png") + "click left 374 242\n+400 " +
                               shot_then("failed.png") + "key Return\n+400 key F4\n+400 " + shot_then("again.png") +
                               "click left 190 242\n";
    EXPECT_EQ(edit("", script), 0);
    EXPECT_TRUE(looks("failed.png", "save_failed.png"));
    EXPECT_TRUE(fs::exists(dir + "/again.png"));
    EXPECT_EQ(slurp(dir + "/work/notadir"), "");
}

// ---- Screens -------------------------------------------------------------------------------

// Without user settings: medium font, Windows behaviour, line ends marked;
// the status line counts the lines read.
TEST_F(ZeilwerkRun, StartScreen) {
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    EXPECT_EQ(edit("Statik~Position~12", shot("start.png") + "key F4\n"), 0);
    EXPECT_TRUE(looks("start.png", "start.png"));
}

// The user may resize the frame while the editor waits: the sheet is laid
// out anew for the new size, text area, sliders and status line with it.
TEST_F(ZeilwerkRun, ResizedWhileWaiting) {
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    EXPECT_EQ(edit("", "resize 800 500\n+300 key Down\n" + shot("resized.png") + "key F4\n"), 0);
    EXPECT_TRUE(looks("resized.png", "resized.png"));
}

// Alt+L twice marks lines 2 to 4; a drag marks characters; Insert shows the
// overwrite cursor.
TEST_F(ZeilwerkRun, BlockSelectionAndOverwriteCursor) {
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    // The keys come in one burst; the drag follows once they are done (the
    // library reads a burst's mouse state before its keys).
    const std::string script = "key Down\nkey alt+l\nkey Down\nkey Down\nkey alt+l\n"
                               "+400 press left 30 130\nmove 60 140\nmove 120 145\nrelease left 120 145\n" +
                               shot("block.png") + "key Insert\nkey Right\n" + shot("overwrite.png") +
                               "key F4\nkey Return\n";
    EXPECT_EQ(edit("", script), 0);
    EXPECT_TRUE(looks("block.png", "block_selection.png"));
    EXPECT_TRUE(looks("overwrite.png", "overwrite.png"));
}

// EditorFontSize 1 starts with "groß  " in the list; choosing "klein"
// stores 2.
TEST_F(ZeilwerkRun, LargeFontAndChoosingSmall) {
    set_user("EditorFontSize", "1");
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    // The open list takes the choice once it waits for it, and sees the
    // button held.
    EXPECT_EQ(edit("", shot_then("large.png") + "click left 150 16\n+400 press left 135 63\n+200 release left 135 63\n+300 key F4\n"), 0);
    EXPECT_TRUE(looks("large.png", "font_large.png"));
    EXPECT_EQ(reg_value("EditorFontSize"), "2");
}

// A right click without a line block: "markierter Bereich" grey.
TEST_F(ZeilwerkRun, ContextMenu) {
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    EXPECT_EQ(edit("", "move 200 150\nclick right 200 150\n" + shot("menu.png") + "key Escape\nkey F4\n"), 0);
    EXPECT_TRUE(looks("menu.png", "context_menu.png"));
}

// The settings sheet; clearing the switch and confirming stores the paper
// colour 1 and the Windows behaviour 1.
TEST_F(ZeilwerkRun, SettingsSheet) {
    write(dir + "/work/demo.txt", demo_text());
    job("demo.txt\n22 76 15 140\n");
    EXPECT_EQ(edit("", "click left 346 16\n" + shot("settings.png") + "key Escape\nkey F4\n"), 0);
    EXPECT_TRUE(looks("settings.png", "settings.png"));
    EXPECT_EQ(reg_value("EditorPaperShow"), "");
    // The switch at its place on the sheet, then the confirming button.
    EXPECT_EQ(edit("", "click left 346 16\nclick left 188 137\nclick left 442 288\n" + shot("white.png") + "key F4\n"), 0);
    EXPECT_EQ(reg_value("EditorPaperShow"), "1");
    EXPECT_EQ(reg_value("EditorWinStyle"), "1");
    EXPECT_TRUE(looks("white.png", "paper_white.png"));
}

// READONLY: the status line says so, "speichern" is grey, F3 is refused
// and the editor ends without asking; the file stays.
TEST_F(ZeilwerkRun, ReadOnly) {
    write(dir + "/work/AAAA.HIS", "Geschichte\n");
    job("AAAA.HIS\n22 76 15 140\nREADONLY\n");
    EXPECT_EQ(edit("", shot("readonly.png") + "text x\nkey F3\n" + shot("refusal.png") + "+400 key Return\n"), 0);
    EXPECT_TRUE(looks("readonly.png", "readonly.png"));
    EXPECT_TRUE(fs::exists(dir + "/refusal.png"));
    EXPECT_EQ(slurp(dir + "/work/AAAA.HIS"), "Geschichte\n");
}

} // namespace
