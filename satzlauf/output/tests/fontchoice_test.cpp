// The font dialog for a face: what it is asked with and what an answer does
// to the face, through a stand-in helper and through the real one answering
// headless.
#include "kvloutput/fontchoice.h"

#include "trov_test_dir.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs each test with its own EXEC and TEMP folders, so the helper called and any answer file left
// behind can be checked.
class FontChoice : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        std::filesystem::create_directories(dir / "exec");
        std::filesystem::create_directories(dir / "temp");
        // The old values have to be read before the settings below replace them, since TearDown
        // restores from this list.
        keep("EXEC");
        keep("TEMP");
        keep("PATH");
        keep("TROVANSWER");
        plat_env_set("EXEC", (dir / "exec").c_str());
        plat_env_set("TEMP", (dir / "temp").c_str());
        plat_env_set("PATH", "/usr/bin:/bin");
    }
    void TearDown() override {
        // A variable saved as empty is handed back as null instead of an empty text.
        for (auto& [name, value] : saved) plat_env_set(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    void keep(const char* name) {
        std::string v;
        plat_env_get(name, v);
        saved.emplace_back(name, v);
    }
    // A helper that records its arguments and writes `answer` to its file.
    void stand_in(const std::string& answer) {
        std::string path = dir / "exec/trovschriftwahl";
        // The script writes its arguments one a line, then shifts until --answer is first, so $2
        // is the file to fill. The answer serves as printf's format, which turns each \n into a
        // line break; a percent sign or a single quote in it would not come through as written.
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it runs.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args")
                            << "'\nwhile [ \"$1\" != --answer ]; do shift; done\nprintf '" << answer
                            << "' > \"$2\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string args() {
        std::ifstream in(dir / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool temp_empty() { return std::filesystem::is_empty(dir / "temp"); }
    // Bold, italic and pitch 2 are set so that an answer with other values visibly changes the
    // face, and a cancelled one visibly does not.
    static KVL_WIN_FONT_FACE face(const char* name, double height) {
        KVL_WIN_FONT_FACE f{};
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.height = height;
        f.weight = 700;
        f.italic = 1;
        f.pitch = 2;
        return f;
    }
    TempDir dir{"fontchoice"};
    std::vector<std::pair<std::string, std::string>> saved;
};

// Sizes convert at 300 dpi: 33.333 * 72 / 300 is 8 points, asked as 80 tenths. The answer 90 is 9
// points, stored as 9 * 300 / 72 = 37.5 pixels. An answer of 85 is stored as 8 points. An answer
// that breaks off after the name counts as a cancel and leaves the face alone.
TEST_F(FontChoice, TheDialogStartsAtTheFaceAndItsAnswerIsStoredInWholePoints) {
    struct Case {
        const char* name;
        double height;       // pixels at 300 dpi
        const char* size;    // tenths of a point the dialog is asked with
        const char* answer;  // the helper's answer file
        int want;
        const char* want_name;
        double want_height;
        int want_pitch, want_italic;
    } cases[] = {
        {"Arial", 33.333, "80", "OK\\nDejaVu Sans\\n90\\n400\\n0\\n0\\n", 1, "DejaVu Sans", 37.5, 2, 0},
        // No name: the dialog starts at Arial; a negative height is a size too.
        {"", -50, "120", "OK\\nLiberation Mono\\n85\\n700\\n1\\n1\\n", 1, "Liberation Mono", 8 * 300.0 / 72, 1, 1},
        // 8.8 points become 9.
        {"Arial", 41.667, "100", "OK\\nArial\\n88\\n400\\n0\\n0\\n", 1, "Arial", 37.5, 2, 0},
        {"Arial", 33.333, "80", "CANCEL\\n", 0, "Arial", 33.333, 2, 1},
        {"Arial", 33.333, "80", "OK\\nArial\\n", 0, "Arial", 33.333, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        stand_in(c.answer);
        KVL_WIN_FONT_FACE f = face(c.name, c.height);
        EXPECT_EQ(Choose_Windows_Font(&f), c.want);
        std::string a = args();
        EXPECT_NE(a.find(std::string("--face\n") + (c.name[0] ? c.name : "Arial") + "\n"), std::string::npos) << a;
        EXPECT_NE(a.find(std::string("--size\n") + c.size + "\n"), std::string::npos) << a;
        EXPECT_NE(a.find("--weight\n700\n--italic\n"), std::string::npos) << a;
        // These faces have pitch 2, and the dialog is not asked to restrict itself to fixed fonts.
        EXPECT_EQ(a.find("--fixed"), std::string::npos) << a;
        EXPECT_STREQ(f.name, c.want_name);
        EXPECT_NEAR(f.height, c.want_height, 1e-9);
        EXPECT_EQ(f.pitch, c.want_pitch);
        EXPECT_EQ(f.italic, c.want_italic);
        EXPECT_TRUE(temp_empty()) << "the answer file is removed";
    }
}

TEST_F(FontChoice, WithoutTheHelperNothingChanges) {
    KVL_WIN_FONT_FACE f = face("Arial", 33.333);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Choose_Windows_Font(&f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Schriftauswahl"), std::string::npos);
    EXPECT_STREQ(f.name, "Arial");
    EXPECT_DOUBLE_EQ(f.height, 33.333);
    EXPECT_TRUE(temp_empty());
    EXPECT_EQ(Choose_Windows_Font(nullptr), 0);
}

TEST_F(FontChoice, TheRealHelperAnswersHeadless) {
    // EXEC now leads to the built programs, while TEMP remains the test's folder so the leftover
    // check still works.
    plat_env_set("EXEC", TROV_BIN_DIR);
    plat_env_set("TROVDISPLAY", "headless");
    KVL_WIN_FONT_FACE f = face("Arial", 33.333);
    // The size has a decimal comma: 10.5 points are stored as 10, or 41.667 pixels. The word
    // "fest" gives pitch 1; naming no weight or slant resets the bold italic face to 400 and
    // upright.
    plat_env_set("TROVANSWER", "DejaVu Sans Mono;10,5;fest");
    ASSERT_EQ(Choose_Windows_Font(&f), 1);
    EXPECT_STREQ(f.name, "DejaVu Sans Mono");
    EXPECT_DOUBLE_EQ(f.height, 10 * 300.0 / 72);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.italic, 0);
    EXPECT_EQ(f.pitch, 1);
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(Choose_Windows_Font(&f), 0);
    // Cancelling keeps the face from the previous answer, not the one the test began with.
    EXPECT_STREQ(f.name, "DejaVu Sans Mono");
    EXPECT_TRUE(temp_empty());
}

} // namespace
