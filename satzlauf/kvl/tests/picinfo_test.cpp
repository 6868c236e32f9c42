// The picture-info file and the question to the picture-information tool
// (a stand-in in a temporary EXEC).
#include "kvl/picinfo.h"
#include "writer_test_util.h"

#include "satzutil/toolrt.h"
#include "trov_test_dir.h"

#include "plat/env.h"
#include "plat/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using writertest::Scratch;

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary EXEC folder in which the name Bildkunde links to a probe program, so
// that questions to the picture tool end there. The probe's behaviour is chosen through
// BILDKUNDE_PROBE, and its calls are read back from a log file with calls(). Tests that only write
// or read the info file use scratch streams and leave the probe alone.
class PictureInfo : public ::testing::Test {
  protected:
    TempDir dir{"kvlpicinfo"};
    std::string exec, temp;
    void SetUp() override {
        writertest::register_stdio();
        exec = dir / "EXEC";
        fs::create_directory(exec);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/bildkunde_probe", exec + "/Bildkunde");
        plat_env_set("EXEC", exec.c_str());
        plat_env_set("BILDKUNDE_PROBE_LOG", (dir / "aufrufe.txt").c_str());
    }
    // The environment belongs to the whole process, so values left set would reach later tests.
    // BILDKUNDE_PROBE is set by a single test but is removed here, even if that test stops early.
    void TearDown() override {
        plat_env_unset("EXEC");
        plat_env_unset("BILDKUNDE_PROBE");
        plat_env_unset("BILDKUNDE_PROBE_LOG");
    }
    // Returns an empty string when the log does not exist, that is, when no call has been logged.
    std::string calls() {
        std::ifstream in(dir / "aufrufe.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Files left in the process's temporary folder.
    int temp_files() {
        int n = 0;
        // Adds 1 for a regular file and 0 for anything else; subfolders are neither counted nor
        // entered.
        for (const auto& e : fs::directory_iterator(Tool_Temp_Folder()))
            n += e.is_regular_file();
        return n;
    }
};

void expect_default(const KVL_PICTURE_INFO& r) {
    EXPECT_STREQ(r.name, "???");
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(r.resolution, 300);
    EXPECT_EQ(r.width_cm, 0);
    EXPECT_EQ(r.height_cm, 0);
}

TEST_F(PictureInfo, WrittenAndReadBack) {
    Scratch s;
    // A null info writes the default record. The bytes AE and AF frame the name, which lets a name
    // with blanks be read back whole.
    EXPECT_EQ(Write_Picture_Info(s.f, nullptr), 1);
    EXPECT_EQ(s.text(), "KVL_GRAPHIC_Picture_Info\n\xAE???\xAF\n0 0\n300\n0.0000 0.0000\n");

    KVL_PICTURE_INFO info;
    Default_Picture_Info(&info);
    std::snprintf(info.name, sizeof info.name, "%s", "plan mit blank.png");
    info.width = 640, info.height = 480, info.resolution = 150;
    info.width_cm = 10.83733, info.height_cm = 8.128;
    Scratch t;
    ASSERT_EQ(Write_Picture_Info(t.f, &info), 1);
    EXPECT_EQ(
        t.text(),
        "KVL_GRAPHIC_Picture_Info\n\xAEplan mit blank.png\xAF\n640 480\n150\n10.8373 8.1280\n");
    // The stream was just written, and C requires repositioning before it may be read.
    std::rewind(t.f);
    KVL_PICTURE_INFO back;
    ASSERT_EQ(Read_Picture_Info(t.f, &back), 1);
    EXPECT_STREQ(back.name, "plan mit blank.png");
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.resolution, 150);
    // Centimetres are written with four decimals, so 10.83733 comes back as 10.8373.
    EXPECT_DOUBLE_EQ(back.width_cm, 10.8373);
    EXPECT_DOUBLE_EQ(back.height_cm, 8.128);
    EXPECT_EQ(Write_Picture_Info(nullptr, &info), 0);
    // A failed write must show in the result, not only a missing stream.
    FILE* bad = writertest::failing_stream();
    EXPECT_EQ(Write_Picture_Info(bad, &info), 0);
    std::fclose(bad);
}

TEST_F(PictureInfo, ReaderKeepsTheDefaultsOfWhatItCannotRead) {
    // The fields are read in order, and what was read before the failure stays: with the
    // resolution missing, name and width are set but the result is 0. Width and height count as a
    // pair, so a lone 3 leaves the width at 0. The 25-character name is cut to 19 characters
    // without spoiling the rest. Some literals are split after \xAE because a following a or b
    // would be taken as another hex digit.
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* name;
        int width, resolution;
    } cases[] = {
        {"25-character name",
         "KVL_GRAPHIC_Picture_Info\n\xAE"
         "abcdefghijklmnopqrstuvwxy\xAF\n3 4\n72\n1 2\n",
         1, "abcdefghijklmnopqrs", 3, 72},
        {"other tag",
         "KVL_OTHER\n\xAE"
         "a\xAF\n3 4\n72\n1 2\n",
         0, "???", 0, 300},
        {"empty name", "KVL_GRAPHIC_Picture_Info\n\xAE\xAF\n3 4\n72\n1 2\n", 0, "???", 0, 300},
        {"name without marks", "KVL_GRAPHIC_Picture_Info\nplan\n3 4\n72\n1 2\n", 0, "???", 0, 300},
        {"sizes missing",
         "KVL_GRAPHIC_Picture_Info\n\xAE"
         "b\xAF\n3\n",
         0, "b", 0, 300},
        {"resolution missing",
         "KVL_GRAPHIC_Picture_Info\n\xAE"
         "b\xAF\n3 4\n",
         0, "b", 3, 300},
        {"centimetres missing",
         "KVL_GRAPHIC_Picture_Info\n\xAE"
         "b\xAF\n3 4\n96\n1\n",
         0, "b", 3, 96},
        {"empty file", "", 0, "???", 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        std::fputs(c.text.c_str(), s.f);
        std::rewind(s.f);
        KVL_PICTURE_INFO r;
        // A stale value shows that the reader sets the defaults itself.
        r.width = 99;
        EXPECT_EQ(Read_Picture_Info(s.f, &r), c.result);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.resolution, c.resolution);
    }
    KVL_PICTURE_INFO r;
    EXPECT_EQ(Read_Picture_Info(nullptr, &r), 0);
    expect_default(r);
    Scratch s;
    EXPECT_EQ(Read_Picture_Info(s.f, nullptr), 0);
}

TEST_F(PictureInfo, TheToolAnswersThroughAPrivateFile) {
    const std::string picture = dir / "bauteil.png";
    std::vector<uint32_t> px(size_t(30) * 20, 0xFFFFFFFFu);
    ASSERT_EQ(plat_png_write(picture.c_str(), px.data(), 30, 20, 30), 0);
    // Compared as a difference, so files already in the folder do not disturb the check.
    const int before = temp_files();
    struct Case {
        const char* mode;
        int result;
    } cases[] = {{"antwort", 1}, {"nichts", 0}, {"ende255", 0}};
    // Only "antwort" yields a result. The other two modes must return 0 and replace the stale
    // width 77 with the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        plat_env_set("BILDKUNDE_PROBE", c.mode);
        KVL_PICTURE_INFO r;
        r.width = 77;
        EXPECT_EQ(Get_Picture_Info(picture.c_str(), &r), c.result);
        if (c.result) {
            EXPECT_STREQ(r.name, "bauteil.png");
            EXPECT_EQ(r.width, 30);
            EXPECT_EQ(r.height, 20);
            EXPECT_EQ(r.resolution, 300);
            // 30 pixels at 300 per inch are 0.1 inch, or 0.254 cm.
            EXPECT_NEAR(r.width_cm, 0.254, 1e-4);
        } else {
            expect_default(r);
        }
        // The answer file is gone afterwards.
        EXPECT_EQ(temp_files(), before);
    }
    // The tool got the picture and a file in the private temporary folder.
    const std::string log = calls();
    const std::string prefix = picture + "|" + Tool_Temp_Folder() + "/";
    ASSERT_EQ(log.compare(0, prefix.size(), prefix), 0) << log;

    // Without EXEC or a picture nothing is asked.
    KVL_PICTURE_INFO r;
    // Tried while EXEC is still set, so the 0 comes from the missing picture and not from a
    // missing tool folder.
    EXPECT_EQ(Get_Picture_Info(nullptr, &r), 0);
    plat_env_unset("EXEC");
    EXPECT_EQ(Get_Picture_Info(picture.c_str(), &r), 0);
    expect_default(r);
    // One log line per mode makes three. The log was read before the two refused calls, so an
    // unchanged log proves that neither started the tool.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
    EXPECT_EQ(calls(), log);
}

} // namespace
