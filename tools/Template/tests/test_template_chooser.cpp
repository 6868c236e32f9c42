// The chooser as a program on a desk with two templates of class 101: on
// the headless display with event scripts (cancel, a class without
// templates), and once under Xvfb with xdotool as a user works it (the
// second template chosen, OK: the result file names 2.ppd, exit code 1,
// the sheet against its golden screenshot).
#include "objects/templates.h"

#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/text.h"
#include "qveenv.h"

#include <filesystem>

namespace template_chooser_test {

namespace fs = std::filesystem;

const std::string kTemplate = TROV_TEMPLATE;

// Two stripes in two colours: a symbol that shows whose it is.
std::string chooser_symbol(int colour_a, int colour_b) {
    std::string text;
    for (int layer = 0; layer < 2; ++layer) {
        text += std::to_string(layer ? colour_b : colour_a) + "\n";
        for (int row = 0; row < 64; ++row) {
            const bool on = layer ? (row >= 36 && row < 56) : (row >= 8 && row < 28);
            text += on ? "ffff ffff ffff ffff\n" : "0 0 0 0\n";
        }
    }
    return text;
}

class TemplateChooser : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ram_ = dir + "/RAM";
        store_ = ram_ + "/Templates/101";
        fs::create_directories(store_);
        env.push_back("DRAM=" + ram_);
        env.push_back("DATA=" + std::string(TROV_DATA_OUT) + "/DATA");
        env.push_back("EXEC=" + dir);
        // The desk's two templates as the desktop files them.
        const std::string index = store_ + "/index.101";
        const std::string d1 = plat_utf8_to_cp850("Einfeldträger für ein Satteldach,\nSpannweite 6,0 m.");
        const std::string d2 = plat_utf8_to_cp850("Pfette der Lagerhalle als Durchlaufträger über zwei Felder "
                                                  "mit Schnee und Wind.\nStahl S235.");
        ASSERT_EQ(1, Append_Template_Index_Entry(index.c_str(), 1, plat_utf8_to_cp850("Dachträger").c_str(),
                                                 d1.c_str()));
        ASSERT_EQ(1, Append_Template_Index_Entry(index.c_str(), 2, "Pfette Halle", d2.c_str()));
        for (int n : {1, 2}) {
            write(store_ + "/" + std::to_string(n) + ".ppd", "QVE-PostPack V1\r\n");
            write(store_ + "/" + std::to_string(n) + ".msk", n == 1 ? chooser_symbol(4, 1) : chooser_symbol(2, 12));
        }
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string result() const { return dir + "/temp/Template.101"; }
    std::vector<std::string> args(const char* class_no = "101") const {
        return {kTemplate, class_no, plat_utf8_to_cp850("Einfeldträger"), "TRAEGER"};
    }
    std::string run_script(const std::vector<std::string>& argv, const std::string& script, int* code) {
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        return run_argv(argv, e, code);
    }
    std::string ram_, store_;
};

// The sheet's middle at 1024 x 768: its corner (277, 224), the list's
// rows from (287, 280), 18 high; "abbrechen" at (297, 508), OK at (686, 508).
TEST_F(TemplateChooser, CancelAndAClassWithoutTemplatesWriteNothing) {
    int code = -1;
    std::string out = run_script(args(), "~200 click left 300 290\n~200 click left 313 520\n", &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_FALSE(fs::exists(result()));
    out = run_script(args("102"), "~200 key Return\n", &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_FALSE(fs::exists(dir + "/temp/Template.102"));
    // Without arguments: how to call it.
    out = run_argv({kTemplate}, env, &code);
    EXPECT_EQ(0, code);
    EXPECT_NE(std::string::npos, out.find("Aufruf: Template"));
}

TEST_F(TemplateChooser, OkWritesTheFirstTemplatesPackage) {
    int code = -1;
    const std::string out = run_script(args(), "~200 click left 702 520\n", &code);
    EXPECT_EQ(1, code) << out;
    EXPECT_EQ(ram_ + "\\Templates\\101\\1.ppd\n", slurp(result()));
}

// Under Xvfb (left out of the sanitizer pass by its name).
class TemplateChooserX11 : public TemplateChooser {};

TEST_F(TemplateChooserX11, SecondTemplateChosenAndConfirmed) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    BackgroundRun chooser;
    std::vector<std::string> e = x11.xenv;
    ASSERT_TRUE(chooser.start(args(), e, dir + "/x11.txt"));
    X11Demo::Frame f = x11.frame("Vorlagen - ");
    ASSERT_FALSE(f.id.empty()) << slurp(dir + "/x11.txt");
    ASSERT_TRUE(x11.settle(chooser.proc.pid));
    // The sheet in the frame's middle: the second row of the list.
    const int x1 = f.width / 2 - 235, y1 = f.height / 2 - 160, x2 = x1 + 469, y2 = y1 + 319;
    const std::string row_x = std::to_string(x1 + 60), row_y = std::to_string(y1 + 56 + 27);
    // A click that the program has not taken yet is repeated: the row is
    // chosen when the screenshot shows its description.
    const std::string shot = dir + "/chooser.png";
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/chooser_second.png";
    bool same = false;
    for (int attempt = 0; attempt < 3 && !same; ++attempt) {
        ASSERT_EQ(0, x11.act(f, "Vorlagen - ", x_at(row_x.c_str(), row_y.c_str(), {"click", "1"})));
        ASSERT_TRUE(x11.settle(chooser.proc.pid));
        ASSERT_TRUE(x11.drawn(chooser.proc.pid));
        ASSERT_TRUE(x11.grab(f, shot));
        same = attempt < 2 ? static_cast<bool>(png_equals_golden(shot, golden)) : false;
    }
    EXPECT_TRUE(png_equals_new_golden(shot, golden));
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&chooser.proc, f, "Vorlagen - ", std::to_string(x2 - 44),
                                   std::to_string(y2 - 24), &code))
        << slurp(dir + "/x11.txt");
    EXPECT_EQ(1, code);
    EXPECT_EQ(ram_ + "\\Templates\\101\\2.ppd\n", slurp(result()));
}

} // namespace template_chooser_test
