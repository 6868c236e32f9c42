// table_demo end to end on the headless display: paging and the wheel
// through Set_Tabel_Scroll, the dump through the Get functions, and
// screenshots against reviewed goldens.
#include "demo_script_util.h"
#include "golden_png.h"

#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/table_demo";
const std::string k_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/tabledemo/";

class TableDemo : public ScriptedDemoTest {
  protected:
    std::string demo(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                     int* code) {
        return run_script(k_demo, timed_script(lines, 200, "key Escape"), args, code);
    }
};

TEST_F(TableDemo, PagingAndTheWheelTable) {
    struct Run {
        const char* name;
        std::vector<std::string> args, lines;
        std::string want;
    } runs[] = {
        {"two pages down and one up", {}, {"key Next", "key Next", "key Prior"},
         "Zeile 21 oben\nZeile 41 oben\nZeile 21 oben\n"},
        {"the wheel moves three lines", {}, {"move 300 200", "wheel -120 300 200", "wheel -240 300 200", "wheel 120 300 200"},
         "Zeile 4 oben\nZeile 10 oben\nZeile 7 oben\n"},
        {"the last page stops at the end, the first at the start", {"--lines", "50"},
         {"key Next", "key Next", "key Next", "key Prior", "key Prior", "key Prior"},
         "Zeile 21 oben\nZeile 31 oben\nZeile 11 oben\nZeile 1 oben\n"},
        {"a table shorter than a page does not move", {"--lines", "12"}, {"key Next"}, ""},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        int code = -1;
        std::string out = demo(r.lines, r.args, &code);
        std::string shown = after_ready(out);
        size_t saved = shown.find("SavePX");
        EXPECT_EQ(shown.substr(0, saved), r.want) << out;
        EXPECT_EQ(code, 0);
    }
}

TEST_F(TableDemo, TheDumpReadsEveryCellAndId) {
    int code = -1;
    std::string out = demo({}, {"--lines", "1000", "--dump"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("1000 Zeilen\n"), std::string::npos) << out.substr(0, 400);
    for (const char* line : {"0: Id 1 Nr 1 Bezeichnung \"Eigengewicht 1          \" Wert 1.25\n",
                             "6: Id 7 Nr 7 Bezeichnung \"Schnee 2                \" Wert 8.75\n",
                             "999: Id 1000 Nr 1000 Bezeichnung \"Temperatur 200          \" Wert 1250.00\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("1000: "), std::string::npos);
}

TEST_F(TableDemo, PicturesEqualTheGoldens) {
    struct Shot {
        std::vector<std::string> args, lines;
        const char* golden;
    } shots[] = {
        {{}, {"screenshot " + dir + "/oben.png"}, "oben.png"},
        {{},
         {"key Next", "key Next", "key Next", "key Next", "key Next", "key Next", "key Next",
          "key Next", "key Next", "key Next", "+300 screenshot " + dir + "/ende.png"},
         "ende.png"},
        {{"--lines", "1000"},
         {"key Next", "key Next", "key Next", "key Next", "key Next", "move 300 200", "wheel -120 300 200",
          "+300 screenshot " + dir + "/tausend.png"},
         "tausend.png"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.golden);
        int code = -1;
        demo(s.lines, s.args, &code);
        EXPECT_TRUE(png_equals_new_golden(dir + "/" + s.golden, k_golden + s.golden));
    }
}

} // namespace
