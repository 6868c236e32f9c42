// The hand-off from a program with a frame: the notice while the print
// manager runs, the screen afterwards, and the busy question answered "nein".
#include "golden_png.h"
#include "print_run_util.h"

#include "plat/png.h"

namespace {

namespace fs = std::filesystem;

class PrintDemo : public PrintInstallTest {
protected:
    void SetUp() override {
        PrintInstallTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR); // the message symbols
    }
    std::string demo() { return std::string(TROV_BIN_DIR) + "/print_demo"; }
};

TEST_F(PrintDemo, NoticeWhileThePrintManagerRunsThenTheScreenAsBefore) {
    set("STANDIN_WAIT", "4000");
    set("STANDIN_SPOOL", "1");
    int code = -1;
    // The last screenshot comes well after the stand-in has ended; "q" is
    // sent again and again, since one that arrives while the hand-off still
    // waits for the print manager is not for the demo's loop.
    std::string script = "+800 screenshot " + dir + "/before.png\nkey p\n+2000 screenshot " + dir +
                         "/during.png\n+6000 screenshot " + dir + "/after.png\nkey q\n";
    for (int i = 0; i < 15; ++i) script += "+1000 key q\n";
    std::string out = run(demo(), script, &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_NE(std::string::npos, out.find("Drucken: Ergebnis 1")) << out;
    EXPECT_TRUE(png_equals_new_golden(dir + "/during.png", std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print/notice.png"));
    // Where the notice stood, the screen is as it was before.
    std::vector<uint32_t> before, after;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_EQ(0, plat_png_read((dir + "/before.png").c_str(), before, &w, &h));
    ASSERT_EQ(0, plat_png_read((dir + "/after.png").c_str(), after, &w2, &h2));
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int differ = 0;
    for (int y = 120; y < 240 && y < h; ++y)
        for (int x = 150; x < 400 && x < w; ++x)
            differ += (before[size_t(y * w + x)] & 0xFFFFFF) != (after[size_t(y * w + x)] & 0xFFFFFF);
    EXPECT_EQ(0, differ);
    // The frame's program started it with the job, as from a console.
    EXPECT_EQ("2\n" + exec + "/Druckhof\n" + temp + "/#PRINT.JOB\n", recorded_args());
}

TEST_F(PrintDemo, BusyQuestionAnsweredNo) {
    std::ofstream(temp + "/#PRINT.JOB") << "alt";
    int code = -1;
    std::string out = run(demo(), "+800 key p\n+1500 click left 120 228\n+1500 key q\n", &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_NE(std::string::npos, out.find("JOBFILE existiert bereits")) << out;
    EXPECT_NE(std::string::npos, out.find("Drucken: Ergebnis 0")) << out;
    EXPECT_EQ("alt", slurp(temp + "/#PRINT.JOB"));
    EXPECT_FALSE(recorded());
}

// Checking passes 0x2000: no notice, and the frame blocks while the print
// manager runs, even with a frame.
TEST_F(PrintDemo, CheckWithoutTheFramesMessages) {
    set("STANDIN_SPOOL", "1");
    int code = -1;
    std::string out = run(demo(), "+800 key c\n+1000 key q\n", &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_NE(std::string::npos, out.find("fen: Ergebnis 1")) << out;
    std::string job = recorded_job();
    EXPECT_NE(std::string::npos, job.find("\n-2 1 2\n")) << job;
    EXPECT_EQ("45056\n", job.substr(job.rfind('\n', job.size() - 2) + 1)) << job;
}

} // namespace
