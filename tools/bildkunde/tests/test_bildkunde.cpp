// Bildkunde with the real converter (the size in centimetres, the file the
// print lists' reader takes back) and with a stand-in converter whose
// answers show how the lines are read; failures end with 255 and leave no
// output file.
#include "kvl/picinfo.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"
#include "plat/png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_bildkunde {

namespace fs = std::filesystem;

const std::string BILDKUNDE = std::string(TROV_BIN_DIR) + "/Bildkunde";

// A 24-bit BMP of w x h pixels.
std::string bmp(int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string s(54 + size_t(row) * size_t(h), '\x40');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 19778, 2);
    put(2, uint32_t(s.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t i = 30; i < 54; ++i) s[i] = 0;
    return s;
}

class Bildkunde : public ::testing::Test {
  protected:
    TempDir dir{"bildkunde"};
    std::string exec = dir / "EXEC", temp = dir / "TEMP";
    void SetUp() override {
        Init_Tool_Runtime();
        fs::create_directories(exec);
        fs::create_directories(temp);
    }
    // A stand-in converter that prints `answer` whatever it is asked.
    void stand_in(const std::string& answer) {
        fs::remove(exec + "/nconvert");
        trov_write_file(exec + "/nconvert", "#!/bin/sh\ncat <<'ENDE'\n" + answer + "ENDE\n");
        fs::permissions(exec + "/nconvert", fs::perms::owner_all);
    }
    int run(const std::vector<std::string>& args, bool with_exec = true) {
        std::vector<std::string> env = {"TEMP=" + temp, "PATH=/usr/bin:/bin", "HOME=" + dir.path()};
        if (with_exec) env.push_back("EXEC=" + exec);
        std::vector<std::string> argv = {BILDKUNDE};
        argv.insert(argv.end(), args.begin(), args.end());
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 30000, &code) != 1) plat_proc_terminate(&p);
        return code;
    }
    KVL_PICTURE_INFO info(const std::string& file) {
        KVL_PICTURE_INFO r;
        FILE* f = std::fopen(file.c_str(), "r");
        EXPECT_TRUE(f) << file;
        EXPECT_EQ(Read_Picture_Info(f, &r), 1);
        if (f) std::fclose(f);
        return r;
    }
};

TEST_F(Bildkunde, RealConverterGivesTheSizeInCentimetres) {
    fs::create_symlink(std::string(TROV_BIN_DIR) + "/nconvert", exec + "/nconvert");
    std::vector<uint32_t> pixels(1200 * 600, 0x336699);
    ASSERT_EQ(plat_png_write((dir / "halle.png").c_str(), pixels.data(), 1200, 600, 1200), 0);
    const std::string out = dir / "info.txt";
    ASSERT_EQ(run({dir / "halle.png", out}), 0);
    EXPECT_EQ(trov_read_file(out), "KVL_GRAPHIC_Picture_Info\n\xAEhalle.png\xAF\n1200 600\n300\n10.1600 5.0800\n");
    // No answer file stays behind in TEMP.
    int left = 0;
    for (const auto& e : fs::recursive_directory_iterator(temp)) left += e.is_regular_file();
    EXPECT_EQ(left, 0);
}

TEST_F(Bildkunde, AnswerLinesAsTheConverterWritesThem) {
    trov_write_file(dir / "bild.bmp", "irgendwas");
    struct Case {
        const char* what;
        const char* answer;
        const char* name;
        int width, height;
        double width_cm, height_cm;
    } cases[] = {
        {"all three", "Name : a.bmp\nWidth : 600\nHeight : 300\n", "a.bmp", 600, 300, 5.08, 2.54},
        {"no Height line", "Name : a.bmp\nWidth : 1200\n", "a.bmp", 1200, 0, 10.16, 0.0},
        {"a long name is cut to 19", "Name : abcdefghijklmnopqrstuvwxyz.bmp\nWidth : 3\nHeight : 3\n",
         "abcdefghijklmnopqrs", 3, 3, 3 / 300.0 * 2.54, 3 / 300.0 * 2.54},
        {"a name with blanks keeps its first word", "Name : Stahl Halle.bmp\nWidth : 3\nHeight : 3\n", "Stahl",
         3, 3, 3 / 300.0 * 2.54, 3 / 300.0 * 2.54},
        {"a colon that sticks to the key is not taken, a later line is",
         "Width: 99\nHeight:99\n  Width   :   300\nHeight : 150 Pixel\n", "???", 300, 150, 2.54, 1.27},
        {"other words before the key and longer keys are skipped",
         "File Name : x.bmp\nWidths : 9\nWidth : 30\nHeight : 60\n", "???", 30, 60, 0.254, 0.508},
        {"no answer at all", "", "???", 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand_in(c.answer);
        const std::string out = dir / "info.txt";
        fs::remove(out);
        ASSERT_EQ(run({dir / "bild.bmp", out}), 0);
        const KVL_PICTURE_INFO r = info(out);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.resolution, 300);
        EXPECT_NEAR(r.width_cm, c.width_cm, 5e-5);
        EXPECT_NEAR(r.height_cm, c.height_cm, 5e-5);
    }
}

// A failed run ends with 255 and takes back only what it made itself: an
// output file that was there before, or a link standing in its place (as
// /dev/stdout does), stays as it was; no new file is left behind.
TEST_F(Bildkunde, FailuresEndWith255AndKeepWhatWasThereBefore) {
    stand_in("Name : a.bmp\nWidth : 1\nHeight : 1\n");
    trov_write_file(dir / "bild.bmp", "irgendwas");
    const std::string out = dir / "info.txt", link = dir / "ausgabe", target = dir / "ziel.txt";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool with_exec;
    } cases[] = {
        {"one argument", {dir / "bild.bmp"}, true},
        {"a missing picture", {dir / "fehlt.bmp", out}, true},
        {"a folder for a picture", {dir.path(), out}, true},
        {"no EXEC", {dir / "bild.bmp", out}, false},
        {"a missing picture, the output a link", {dir / "fehlt.bmp", link}, true},
        {"no EXEC, the output a link", {dir / "bild.bmp", link}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Before the run: a file of its own, and a link to another file.
        trov_write_file(out, "alt");
        trov_write_file(target, "Ziel");
        fs::remove(link);
        fs::create_symlink(target, link);
        EXPECT_EQ(run(c.args, c.with_exec), 255);
        EXPECT_EQ(trov_read_file(out), "alt");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(trov_read_file(target), "Ziel");
        // Without anything there before, nothing is there after.
        fs::remove(out);
        EXPECT_EQ(run(c.args, c.with_exec), 255);
        EXPECT_FALSE(fs::exists(out));
    }
    // An output in a missing folder is not made either.
    EXPECT_EQ(run({dir / "bild.bmp", dir / "fehlt/info.txt"}), 255);
    EXPECT_FALSE(fs::exists(dir / "fehlt"));
}

// The answer goes through a link the caller named (as to /dev/stdout):
// the link stays a link, its target holds the answer.
TEST_F(Bildkunde, AnOutputLinkIsWrittenThrough) {
    stand_in("Name : a.bmp\nWidth : 1200\nHeight : 600\n");
    trov_write_file(dir / "bild.bmp", "irgendwas");
    const std::string link = dir / "ausgabe", target = dir / "ziel.txt";
    trov_write_file(target, "alt");
    fs::create_symlink(target, link);
    ASSERT_EQ(run({dir / "bild.bmp", link}), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(trov_read_file(target), "KVL_GRAPHIC_Picture_Info\n\xAE" "a.bmp\xAF\n1200 600\n300\n10.1600 5.0800\n");
}

// The print lists' question goes to the real tool and converter.
TEST_F(Bildkunde, ThePrintListsQuestionIsAnswered) {
    fs::create_symlink(std::string(TROV_BIN_DIR) + "/nconvert", exec + "/nconvert");
    fs::create_symlink(BILDKUNDE, exec + "/Bildkunde");
    trov_write_file(dir / "plan.bmp", bmp(300, 150));
    Init_Tool_Runtime();
    plat_env_set("EXEC", exec.c_str());
    KVL_PICTURE_INFO r;
    EXPECT_EQ(Get_Picture_Info((dir / "plan.bmp").c_str(), &r), 1);
    plat_env_unset("EXEC");
    EXPECT_STREQ(r.name, "plan.bmp");
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 150);
    EXPECT_NEAR(r.width_cm, 2.54, 5e-5);
    EXPECT_NEAR(r.height_cm, 1.27, 5e-5);
}

} // namespace test_bildkunde
