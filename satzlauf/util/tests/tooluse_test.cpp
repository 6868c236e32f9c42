// Companion tools and their services: the file-name check, line breaking
// through the probe, the chooser's result file, archive extraction through
// 7za (also through the probe), and the launchers with stand-in tools in a
// temporary EXEC.
#include "satzutil/toolrt.h"
#include "satzutil/tooluse.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qveframe.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"

#include "trov_test_dir.h"
#include "golden_png.h"
#include "tool_run_util.h"

#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, not an error. The launcher tests rely on this
// when they look for a log that no tool has written yet.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next line hands the file to a reader or a tool.
void write_all(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one test and puts the old value back.
class EnvScope {
  public:
    // The old value is fetched before the new one is set. A null value takes the variable away,
    // which the tests for a missing EXEC or TEMP use.
    EnvScope(const char* name, const char* value) : name_(name) {
        had_ = plat_env_get(name, old_);
        plat_env_set(name, value);
    }
    // Scopes in one block end in reverse order, so two of them on the same name unwind correctly:
    // the inner one restores the outer one's value, then the outer one restores the original.
    ~EnvScope() { plat_env_set(name_, had_ ? old_.c_str() : nullptr); }

  private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass literals.
    const char* name_;
    std::string old_;
    // Tells a variable that was absent from one that was set but empty, so the destructor can
    // remove it again.
    bool had_ = false;
};

TEST(CheckFileName, AcceptedAndRefusedNames) {
    // Only the exact names "." and ".." are refused, while "..." passes. Path separators, the
    // drive colon, wildcards, pipe, quotes and angle brackets are refused wherever they stand.
    struct Case {
        const char* name;
        int ok;
    } cases[] = {
        {"", 1},   {"bericht.kvl", 1}, {"...", 1},   {"a b", 1}, {".", 0},
        {"..", 0}, {"a|b", 0},         {"a\\b", 0},  {"a/b", 0}, {"c:x", 0},
        {"x*", 0}, {"wer?", 0},        {"\"q\"", 0}, {"<a", 0},  {"a>", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check_File_Name(c.name, 0), c.ok) << c.name;
    // Null passes like the empty name, so a result of 1 doesn't prove that there is a name at all.
    EXPECT_EQ(Check_File_Name(nullptr, 0), 1);
}

TEST(ComponentChoice, MarkedTextsAndAMissingOpeningByte) {
    TempDir t;
    // Texts between 0xAE and 0xAF; the third lacks its opening byte.
    std::string file = "12 34\n\xAE"
                       "Stahltr\x84ger"
                       "\xAF \t\xAE"
                       "HEB 200\xAF\n drei\xAF\n\xAE"
                       "vier\xAF"
                       "\xAE"
                       "f\x81nf\xAF \xAE"
                       "sechs\xAF 1\n\xAE"
                       "sieben\xAF";
    write_all(t / "Teilwahl.tmp", file);
    KVL_COMPONENT_CHOICE c{};
    // Old contents show what the reader leaves alone: "drei" has no opening byte, so text 3 must
    // still be "alt" afterwards, and the texts behind it must not move up by one.
    std::snprintf(c.text3, sizeof c.text3, "alt");
    // A value the file doesn't contain, so the 1 found later can only come from the reading.
    c.extra = 9;
    FILE* f = std::fopen((t / "Teilwahl.tmp").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Read_Component_Choice(f, &c), 1);
    std::fclose(f);
    EXPECT_EQ(c.number1, 12);
    EXPECT_EQ(c.number2, 34);
    EXPECT_STREQ(c.text1, "Stahltr\x84ger");
    EXPECT_STREQ(c.text2, "HEB 200");
    EXPECT_STREQ(c.text3, "alt");
    EXPECT_STREQ(c.text4, "vier");
    EXPECT_STREQ(c.text5, "f\x81nf");
    EXPECT_STREQ(c.text6, "sechs");
    // The 1 after "sechs" announces the seventh text, which is why "sieben" is read below.
    EXPECT_EQ(c.extra, 1);
    EXPECT_STREQ(c.text7, "sieben");

    // Without the extra flag text 7 is cleared; long texts are cut to their
    // field.
    write_all(t / "b.tmp",
              "1 2 \xAE" + std::string(60, 'x') + "\xAF\xAE\xAF\xAE\xAF\xAE\xAF\xAE\xAF\xAE\xAF 0");
    f = std::fopen((t / "b.tmp").c_str(), "rb");
    EXPECT_EQ(Read_Component_Choice(f, &c), 1);
    std::fclose(f);
    // Of the 60 characters 39 are kept. The reader must still skip the rest up to the closing
    // byte, or the next text would not come out empty.
    EXPECT_EQ(std::string(c.text1), std::string(39, 'x'));
    EXPECT_STREQ(c.text2, "");
    EXPECT_EQ(c.extra, 0);
    // The same structure is used again, so without the clearing "sieben" from the first file would
    // still be here.
    EXPECT_STREQ(c.text7, "");
}

// ---- Archives -----------------------------------------------------------------------
class Extract : public ::testing::Test {
  protected:
    TempDir t{"trov-7z"};
    // The tests set EXEC and TEMP to the first two folders; archives are made from src and
    // unpacked into out.
    std::string exec, temp, out, src;
    void SetUp() override {
        ASSERT_TRUE(t.ok());
        exec = t / "exec";
        temp = t / "temp";
        out = t / "out";
        src = t / "src";
        for (const std::string& d : {exec, temp, out, src})
            fs::create_directories(d);
        write_all(src + "/a.txt", "erste Datei\n");
        write_all(src + "/b.txt", "zweite Datei\n");
        // This file lies outside both src and out. Links point to it, so a change in its text
        // would show that something was written through a link.
        write_all(t / "outside.txt", "bleibt\n");
    }
    // 7za a ARCHIVE FILES... in src (links stored as links).
    void make_archive(const std::string& archive, const std::vector<std::string>& files) {
        // The two dashes end the options, so what follows is taken as file names.
        std::vector<std::string> argv{"/usr/bin/7za", "a", "-snl", "-bd", archive, "--"};
        argv.insert(argv.end(), files.begin(), files.end());
        PLAT_SPAWN_OPTS o;
        // Running inside src lets the files be named without a folder, so the entries carry bare
        // names and land directly in out.
        o.cwd = src.c_str();
        std::string log = t / "make.log";
        // The options hold a pointer into this string, so it has to live until the process has
        // been started.
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        // A failing ASSERT returns from the function it stands in, which works only because this
        // helper returns void.
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0) << read_all(log);
    }
    std::vector<std::string> listing(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Extract, ListedFilesArriveAndTheLogIsInTemp) {
    make_archive(t / "two.7z", {"a.txt", "b.txt"});
    EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
    // The second argument picks the entry to unpack; null, as further down, takes the whole
    // archive.
    EXPECT_EQ(Extract_With_7za((t / "two.7z").c_str(), "a.txt", out.c_str()), 0);
    EXPECT_EQ(listing(out), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(read_all(out + "/a.txt"), "erste Datei\n");
    EXPECT_NE(read_all(temp + "/7zprot.txt").find("a.txt"), std::string::npos);
    // All files; an existing link of the same name is replaced, never
    // written through.
    fs::create_symlink(t / "outside.txt", out + "/b.txt");
    EXPECT_EQ(Extract_With_7za((t / "two.7z").c_str(), nullptr, out.c_str()), 0);
    EXPECT_EQ(listing(out), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(fs::is_symlink(out + "/b.txt"));
    EXPECT_EQ(read_all(out + "/b.txt"), "zweite Datei\n");
    // The link in out was replaced by a regular file, so its former target keeps its text.
    EXPECT_EQ(read_all(t / "outside.txt"), "bleibt\n");
}

TEST_F(Extract, ALinkEntryRefusesTheArchive) {
    fs::create_symlink(t / "outside.txt", src + "/link.txt");
    make_archive(t / "link.7z", {"a.txt", "link.txt"});
    EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
    // The ordinary a.txt in the same archive isn't delivered either: one link entry refuses
    // everything, with the same code as a failing 7za.
    EXPECT_EQ(Extract_With_7za((t / "link.7z").c_str(), nullptr, out.c_str()), 5);
    EXPECT_TRUE(listing(out).empty()); // nothing written, no private folder left
}

TEST_F(Extract, FailureCodes) {
    make_archive(t / "two.7z", {"a.txt"});
    const std::string archive = t / "two.7z";
    {
        EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
        // Each call breaks one condition and leaves the others intact: 1 is a missing archive, 2 a
        // missing target folder, 5 a failed extraction, 3 no EXEC and 4 no TEMP.
        EXPECT_EQ(Extract_With_7za((t / "none.7z").c_str(), nullptr, out.c_str()), 1);
        EXPECT_EQ(Extract_With_7za(archive.c_str(), nullptr, (t / "missing").c_str()), 2);
        // Not an archive: the extraction fails.
        write_all(t / "bad.7z", "kein Archiv");
        EXPECT_EQ(Extract_With_7za((t / "bad.7z").c_str(), nullptr, out.c_str()), 5);
        EXPECT_TRUE(listing(out).empty());
    }
    {
        EnvScope e1("EXEC", nullptr), e2("TEMP", temp.c_str());
        EXPECT_EQ(Extract_With_7za(archive.c_str(), nullptr, out.c_str()), 3);
    }
    {
        EnvScope e1("EXEC", exec.c_str()), e2("TEMP", nullptr);
        EXPECT_EQ(Extract_With_7za(archive.c_str(), nullptr, out.c_str()), 4);
    }
}

TEST_F(Extract, ThroughTheProbe) {
    make_archive(t / "two.7z", {"a.txt", "b.txt"});
    std::vector<std::string> env;
    // Inherited EXEC and TEMP entries are dropped first. With two entries of one name it would be
    // open which of them the probe sees.
    for (const std::string& v : plat_env_native())
        if (v.rfind("EXEC=", 0) != 0 && v.rfind("TEMP=", 0) != 0) env.push_back(v);
    env.push_back("EXEC=" + exec);
    env.push_back("TEMP=" + temp);
    ToolRunInput in;
    in.env = &env;
    // The probe takes the target folder before the file to unpack, the reverse of the function's
    // own order.
    ToolRun r = run_tool(t, "satzutil-probe", {"extract", t / "two.7z", out, "b.txt"}, in);
    EXPECT_EQ(r.code, 0) << r.err;
    // The probe prints the function's result, while its exit code tells only about the probe
    // itself.
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(listing(out), (std::vector<std::string>{"b.txt"}));
    r = run_tool(t, "satzutil-probe", {"checkname", "a|b"}, in);
    // For a name check the printed 0 means refused, whereas above it meant success.
    EXPECT_EQ(r.out, "0\n");
}

// Packing: only the prefix's regular files, into a new archive, and back
// through the extraction.
TEST_F(Extract, PackTakesThePrefixFilesIntoANewArchive) {
    write_all(src + "/AAAA.QVE", "Objekt\n");
    write_all(src + "/AAAA.HIS", "Geschichte\n");
    write_all(src + "/BBBB.QVE", "fremd\n");
    // The folder and the link both begin with the prefix, so only their kind can keep them out of
    // the archive.
    fs::create_directories(src + "/AAAAdir");
    fs::create_symlink(t / "outside.txt", src + "/AAAA.LNK");
    const std::string archive = t / "x.-QVE";
    // A stale archive of an earlier attempt: its entry must not come back.
    {
        // The helper packs from src, so src points to another folder for a moment. It must be back
        // before packing, or the wrong files would be taken.
        std::string keep = src;
        src = t / "old";
        fs::create_directories(src);
        write_all(src + "/AAAA.OLD", "alt\n");
        make_archive(archive, {"AAAA.OLD"});
        src = keep;
    }
    EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
    ASSERT_EQ(Pack_With_7za(archive.c_str(), src.c_str(), "AAAA"), 0) << read_all(temp + "/7zprot.txt");
    ASSERT_EQ(Extract_With_7za(archive.c_str(), nullptr, out.c_str()), 0);
    // Two names are left: BBBB.QVE has another prefix, the folder and the link aren't regular
    // files, and AAAA.OLD went with the stale archive.
    EXPECT_EQ(listing(out), (std::vector<std::string>{"AAAA.HIS", "AAAA.QVE"}));
    EXPECT_EQ(read_all(out + "/AAAA.QVE"), "Objekt\n");
    EXPECT_NE(read_all(temp + "/7zprot.txt").find("AAAA.HIS"), std::string::npos);
}

TEST_F(Extract, PackFailureCodes) {
    write_all(src + "/AAAA.QVE", "Objekt\n");
    const std::string archive = t / "y.-QVE";
    {
        EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
        EXPECT_EQ(Pack_With_7za(archive.c_str(), (t / "missing").c_str(), "AAAA"), 2);
        // The folder exists but no file in it matches, which has its own code, 6; a missing folder
        // gives 2.
        EXPECT_EQ(Pack_With_7za(archive.c_str(), src.c_str(), "ZZZZ"), 6);
        // A place where no archive can be made (below a file): 7za fails.
        write_all(t / "blocked", "Datei\n");
        // "blocked" is a regular file, so no path below it can be created.
        const std::string blocked = t / "blocked/z.-QVE";
        EXPECT_EQ(Pack_With_7za(blocked.c_str(), src.c_str(), "AAAA"), 5);
        EXPECT_FALSE(fs::exists(blocked));
    }
    {
        EnvScope e1("EXEC", nullptr), e2("TEMP", temp.c_str());
        EXPECT_EQ(Pack_With_7za(archive.c_str(), src.c_str(), "AAAA"), 3);
    }
    {
        EnvScope e1("EXEC", exec.c_str()), e2("TEMP", nullptr);
        EXPECT_EQ(Pack_With_7za(archive.c_str(), src.c_str(), "AAAA"), 4);
    }
    // None of the refused calls may leave an archive behind, not even an empty one.
    EXPECT_FALSE(fs::exists(archive));
}

TEST(WrapProbe, AWordWiderThanTheWidth) {
    TempDir t;
    write_all(t / "text.txt", "Ein Stahltr\x84gerquerschnittsnachweis folgt\n\nEnde");
    ToolRun r = run_tool(t, "satzutil-probe", {"wrap", "60", t / "text.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Every line but the cut word fits; the cut word goes on in the next line.
    std::vector<std::string> lines;
    // Only lines ended by a line feed are collected, so the probe has to end its last line too.
    for (size_t a = 0, b; (b = r.out.find('\n', a)) != std::string::npos; a = b + 1)
        lines.push_back(r.out.substr(a, b - a));
    // "Ein ", the empty line and "Ende" make three, so at least two more must hold the long word
    // and what follows it.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Ein ");
    std::string joined;
    // Where the word is cut depends on the font, so the pieces are joined again and compared as a
    // whole. This shows that no character was lost and no hyphen added. The last two lines are
    // left out.
    for (size_t i = 1; i + 2 < lines.size(); ++i)
        joined += lines[i];
    EXPECT_EQ(joined, "Stahltr\x84gerquerschnittsnachweis folgt");
    // The empty line between the paragraphs must survive the wrapping.
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "Ende");
}

// ---- Launchers ---------------------------------------------------------------------
class Launch : public ::testing::Test {
  protected:
    TempDir t{"trov-launch"};
    std::string exec, temp;
    void SetUp() override {
        ASSERT_TRUE(t.ok());
        exec = t / "exec";
        temp = t / "temp";
        fs::create_directories(exec);
        fs::create_directories(temp);
        // All three links lead to one program, which picks its role from the name it was started
        // under.
        for (const char* tool : {"Teilwahl", "Planschau", "Bildraum"})
            fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/fake_tool", exec + "/" + tool);
        // The frame must be there before a test reads its pixels; the asserts end the setup if one
        // of the steps fails.
        ASSERT_EQ(pxGmd(8), 0);
        Init_RFont();
        ASSERT_EQ(Init_Screen_Rectangle((t / "#00500001").c_str()), 0);
    }
    void TearDown() override {
        // Tools still running are stopped here, before the fixture's temporary folder is destroyed
        // with it.
        TerminateAllQVEProcesses();
        Exit_Screen_Rectangle();
    }
    // One line for each start, the tool's name in lower case and then its arguments; empty as long
    // as nothing was started.
    std::string starts() { return read_all(temp + "/starts.txt"); }
    // Returns a copy, so later drawing doesn't change a picture taken earlier. Whole rows with
    // their stride are copied, which is enough for comparing two states of the same buffer.
    static std::vector<uint32_t> screen() {
        PLAT_SURFACE* s = plat_window_back_buffer(QVEFrameHandle());
        return std::vector<uint32_t>(s->pixels, s->pixels + size_t(s->stride) * s->height);
    }
};

TEST_F(Launch, ChooserAnswerIsReadAndItsFileDeleted) {
    write_all(t / "answer", "5 6 \xAE"
                            "Platte\xAF \xAE\xAF \xAE\xAF \xAE\xAF \xAE\xAF \xAE\xAF 0");
    EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str()),
        e3("TOOLTEST_ANSWER", (t / "answer").c_str());
    std::vector<uint32_t> before = screen();
    KVL_COMPONENT_CHOICE* c = Choose_Component(42);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->number1, 5);
    EXPECT_STREQ(c->text1, "Platte");
    EXPECT_EQ(starts(), "teilwahl 42\n");
    // The deletion also matters for the second call below: a file left over would pass for the
    // answer of a chooser that gave none.
    EXPECT_FALSE(fs::exists(temp + "/Teilwahl.tmp"));
    EXPECT_EQ(screen(), before); // the waiting box is gone
    // No answer file: null.
    EnvScope e4("TOOLTEST_ANSWER", nullptr);
    EXPECT_EQ(Choose_Component(1), nullptr);
}

TEST_F(Launch, ASecondChooserIsRefusedWhileOneRuns) {
    std::vector<std::string> env;
    // TROVINPUT is dropped as well, so that the chooser started by hand gets no script; the probe
    // receives its own further down.
    for (const std::string& v : plat_env_native())
        if (v.rfind("EXEC=", 0) != 0 && v.rfind("TEMP=", 0) != 0 && v.rfind("TROVINPUT=", 0) != 0)
            env.push_back(v);
    env.push_back("EXEC=" + exec);
    env.push_back("TEMP=" + temp);
    std::vector<std::string> running_env = env;
    // Only the first chooser gets the long hold. Eight seconds keep its frame open while the probe
    // starts, shows its message and takes the key.
    running_env.push_back("TOOLTEST_HOLD_MS=8000");
    PLAT_SPAWN_OPTS o;
    o.env = &running_env;
    o.stop_pipe = false;
    PLAT_PROC running;
    ASSERT_EQ(plat_spawn({exec + "/Teilwahl"}, &o, &running), 0);
    // Polls up to 100 times with pauses of 20 ms, about two seconds. The number 20 in the call is
    // the length of the title. Without the wait the probe could look before the frame exists and
    // start a chooser of its own.
    for (int i = 0; i < 100 && !FindQVEWindow("QVE - Bauteilauswahl", 20); ++i)
        plat_sleep_ms(20);
    ASSERT_NE(FindQVEWindow("QVE - Bauteilauswahl", 20), 0u);
    // The probe's chooser shows the message; Return closes it.
    const std::string shot = t / "busy.png";
    write_all(t / "in.txt", "+1000 screenshot " + shot + "\n+100 key Return\n");
    env.push_back("TROVINPUT=" + (t / "in.txt"));
    env.push_back("TROVREGISTRY=" + (t / "reg"));
    ToolRunInput in;
    in.env = &env;
    ToolRun r = run_tool(t, "satzutil-probe", {"choose", "3"}, in);
    // Stopped before the checks, since nothing needs the first chooser any longer.
    plat_proc_terminate(&running, 100);
    EXPECT_NE(r.out.find("keine Auswahl\n"), std::string::npos) << r.out << r.err;
    // The single line has no number because the test started that tool itself without arguments; a
    // chooser started by the probe would have added "teilwahl 3".
    EXPECT_EQ(starts(), "teilwahl\n"); // nothing more was started
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) +
                                                "/fixtures/chooser_active.png"));
}

TEST_F(Launch, PlanEditorRunsAndWithoutExecNothingStarts) {
    {
        EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
        EXPECT_EQ(Edit_Plan("haus.pln", "2"), 1);
        EXPECT_EQ(Edit_Plan_File("dach.pln"), 1);
        // The log is read straight after the calls, so they may not return before the tool has
        // written its line. The second form passes the plan alone.
        EXPECT_EQ(starts(), "planschau haus.pln 2\nplanschau dach.pln\n");
    }
    EnvScope e1("EXEC", nullptr), e2("TEMP", temp.c_str());
    EXPECT_EQ(Edit_Plan_File("dach.pln"), 0);
    EXPECT_EQ(Choose_Component(1), nullptr);
    // The log still has its two old lines, so neither call without EXEC reached a tool.
    EXPECT_EQ(starts(), "planschau haus.pln 2\nplanschau dach.pln\n");
}

TEST_F(Launch, ThreeDViewStartsOnceWhileItRuns) {
    EnvScope e1("EXEC", exec.c_str()), e2("TEMP", temp.c_str());
    Start_3D_View(7);
    // Wait for its window, then ask again.
    for (int i = 0; i < 100 && !FindQVEWindow("QVE - Bildraum", 14); ++i)
        plat_sleep_ms(20);
    ASSERT_NE(FindQVEWindow("QVE - Bildraum", 14), 0u);
    Start_3D_View(7);
    // Another number doesn't open a second view either: what counts is that one is running, not
    // what it shows.
    Start_3D_View(8);
    // A tool started by mistake would need a moment to write its line; without the pause the check
    // could pass too early.
    plat_sleep_ms(100);
    EXPECT_EQ(starts(), "bildraum 7\n");
    // Once it ended, the next call starts a new view.
    TerminateAllQVEProcesses();
    // The log is polled because the call doesn't wait for the tool's first line. If the line never
    // comes, the loop gives up after about two seconds and the comparison fails.
    Start_3D_View(9);
    for (int i = 0; i < 100 && starts().find("bildraum 9") == std::string::npos; ++i)
        plat_sleep_ms(20);
    EXPECT_EQ(starts(), "bildraum 7\nbildraum 9\n");
}

} // namespace
