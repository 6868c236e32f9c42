// The print lists as annex-probe writes them (the list of the editor's
// print without its sheet and hand-off), compared byte for byte with
// reviewed lists: both shipped documents with all chapters, and lists under
// the display filter of an application.
#include "annex_test_util.h"

#include "golden_png.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_print_lists {

class PrintLists : public annex_test::Install {
  protected:
    void SetUp() override {
        Install::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        exec = dir / "EXEC";
        std::filesystem::create_directories(exec + "/STATIK");
        env.push_back("EXEC=" + exec);
    }
    // The list of `args` (the probe's kvl arguments before the file).
    std::string list(const std::string& args) {
        const std::string out = dir / "list.kvl";
        std::filesystem::remove(out);
        const ToolRun r = probe("kvl " + args + " " + out + "\n");
        EXPECT_NE(r.out.find("kvl ok"), std::string::npos) << r.out << r.err;
        return trov_read_file(out);
    }
    // Compared with the reviewed list; a missing one is written when
    // TROVWRITEGOLDEN is set.
    ::testing::AssertionResult same_as(const std::string& text, const std::string& name) {
        const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
        if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
            std::ofstream(golden, std::ios::binary) << text;
        const std::string want = trov_read_file(golden);
        if (want.empty()) return ::testing::AssertionFailure() << "no golden " << golden;
        if (text == want) return ::testing::AssertionSuccess();
        size_t i = 0;
        while (i < text.size() && i < want.size() && text[i] == want[i]) ++i;
        return ::testing::AssertionFailure() << name << " differs at byte " << i << ": "
                                             << text.substr(i > 40 ? i - 40 : 0, 120);
    }
    std::string exec;
};

TEST_F(PrintLists, ShippedDocumentsWithAllChapters) {
    // EC-Standardparameter: the EN 1995 part without the German annex,
    // whose crack table stands twice (positions 5 and 7).
    EXPECT_TRUE(same_as(list("EC-Standardparameter"), "print_standard.kvl"));
    EXPECT_TRUE(same_as(list("Deutschland"), "print_deutschland.kvl"));
    EXPECT_TRUE(same_as(list("Deutschland --all-rules"), "print_deutschland.kvl"));
}

TEST_F(PrintLists, ApplicationWhoseRuleStringHidesBuildings) {
    // The program lists rule strings: EC0 shows the bridge part only.
    std::ofstream(exec + "/STATIK/APP0301.DEF") << "#NADS -1\n01 0 0 0 0 0 0 0 0 0\n";
    const std::string s = list("Deutschland --application 301");
    EXPECT_TRUE(same_as(s, "print_bridges_only.kvl"));
    EXPECT_EQ(s.find("Hochbau"), std::string::npos);
    EXPECT_EQ(s.find("#CONTENTS\n EC1"), std::string::npos);
}

TEST_F(PrintLists, BridgeApplicationOfConcrete) {
    const std::string s = list("Deutschland --application 114 --chapters EC2");
    EXPECT_TRUE(same_as(s, "print_application_114_ec2.kvl"));
    EXPECT_EQ(s.find("#CONTENTS\n EC0"), std::string::npos);
}

TEST_F(PrintLists, UserDocumentByQuotedName) {
    user_nad(1, "Mein NAD");
    const std::string s = list("\"Mein NAD\" --chapters EC1,EC6");
    EXPECT_NE(s.find(" benutzerdefiniert, editierbar\n"), std::string::npos);
    EXPECT_NE(s.find(" Mein NAD\n"), std::string::npos);
    EXPECT_EQ(s.find("#CONTENTS\n EC0"), std::string::npos);
    EXPECT_NE(s.find("#CONTENTS\n EC6"), std::string::npos);
}

// The pages of "Deutschland" as the print-list renderer sets them from the
// list as the editor writes it: the renderer sets tables as a device does
// by default (a list of tables alone once gave no page at all).
TEST_F(PrintLists, DeutschlandPagesThroughTheRenderer) {
    const std::string list = dir / "NAD.KVL";
    std::filesystem::copy_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print_deutschland.kvl", list);
    std::vector<std::string> render_env;
    for (const std::string& e : env)
        if (e.rfind("DATA=", 0) != 0 && e.rfind("EXEC=", 0) != 0) render_env.push_back(e);
    render_env.push_back("DATA=" + std::string(TROV_DATA_DIR));
    render_env.push_back("EXEC=" + exec);
    ToolRunInput in;
    in.env = &render_env;
    const ToolRun r = run_tool(dir, "kvlrender", {list, "--out", dir / "seite-%03d.png"}, in);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "seite-011.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "seite-012.png"));
    // The pages with the symbols of every chapter: gamma and psi, the wind
    // tables' theta and less-equal, snow's mu, concrete's alpha, Delta,
    // lambda, nu, beta, rho and the square.
    for (int page : {1, 3, 6, 7}) {
        char name[32];
        std::snprintf(name, sizeof name, "seite-%03d.png", page);
        EXPECT_TRUE(png_equals_new_golden(dir / name, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print_deutschland_" +
                                                          name))
            << page;
    }
}

// Where the renderer places the blocks of "Deutschland" (each table's
// caption, heads and rows, the titles and remarks) at the resolutions of
// the print fonts: none runs past the right edge of the text area and none
// lies over another. The tables that stand side by side at their fixed
// distances once ran into each other at 300 dpi and more (the table font's
// width was taken from its widest sign, not from its characters), and the
// railway table beside the road bridges ran past the edge of the page.
TEST_F(PrintLists, DeutschlandBlocksStayApartAndInsideThePage) {
    const std::string list = dir / "NAD.KVL";
    std::filesystem::copy_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print_deutschland.kvl", list);
    std::vector<std::string> render_env;
    for (const std::string& e : env)
        if (e.rfind("DATA=", 0) != 0) render_env.push_back(e);
    render_env.push_back("DATA=" + std::string(TROV_DATA_DIR));
    ToolRunInput in;
    in.env = &render_env;
    struct Block {
        int page, x, y, width, height;
    };
    for (const char* dpi : {"180", "300", "360"}) {
        SCOPED_TRACE(dpi);
        const std::string blocks = dir / (std::string("blocks-") + dpi + ".txt");
        const ToolRun r = run_tool(dir, "kvlrender",
                                   {list, "--dpi", dpi, "--blocks", blocks, "--out", dir / "s-%03d.png"}, in);
        ASSERT_EQ(r.code, 0) << r.err;
        std::istringstream text(trov_read_file(blocks));
        int width = 0, height = 0;
        ASSERT_TRUE(text >> width >> height);
        std::vector<Block> placed;
        for (Block b; text >> b.page >> b.x >> b.y >> b.width >> b.height;) placed.push_back(b);
        ASSERT_GT(placed.size(), 100u);
        for (size_t i = 0; i < placed.size(); ++i) {
            const Block& a = placed[i];
            EXPECT_LE(a.x + a.width, width) << "page " << a.page << " block at " << a.x << "," << a.y;
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Block& b = placed[j];
                const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << "page " << a.page << ": " << a.x << "," << a.y << " " << a.width << "x"
                                   << a.height << " over " << b.x << "," << b.y << " " << b.width << "x" << b.height;
            }
        }
    }
}

} // namespace test_print_lists
