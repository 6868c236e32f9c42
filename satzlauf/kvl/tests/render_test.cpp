// kvlrender end to end: the sample list printed into pages compared with
// reviewed pictures, the page-bitmap and CR LF forms, page selection, raw
// output and the bad-input rules.
#include "golden_png.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

const std::string sample = std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl/";
std::string golden(const std::string& name) {
    return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
}

class Render : public ::testing::Test {
protected:
    TempDir dir{"kvlrender"};
    std::string err;
    std::string data = std::string(TROV_DATA_OUT) + "/DATA", exec = "/nonexistent";
    // Runs kvlrender in the test's folder; the exit code, stderr in err.
    int run(const std::string& args, const std::string& out = "") {
        std::string cmd = "cd '" + dir.path() + "' && DATA='" + data + "' EXEC='" + exec + "' '" +
                          TROV_BIN_DIR + "/kvlrender' " + args + " 2>stderr.txt" +
                          (out.empty() ? "" : " >" + out);
        int rc = std::system(cmd.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        err = s.str();
        fs::remove(dir / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string list(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    int files() {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir.path())) n += e.path().filename() != "stderr.txt";
        return n;
    }
};

TEST_F(Render, SampleListAt180Dpi) {
    ASSERT_EQ(run(sample + "demo.KVL --out seite-%03d.png"), 0) << err;
    for (int i = 1; i <= 4; ++i) {
        std::string n = "00" + std::to_string(i);
        EXPECT_TRUE(png_equals_golden(dir / ("seite-" + n + ".png"), golden("demo_180_" + n + ".png")));
    }
    EXPECT_FALSE(fs::exists(dir / "seite-005.png"));
}

TEST_F(Render, PageBitmapsAndCrLfListGiveTheSamePages) {
    ASSERT_EQ(run(sample + "demo.KVL --bitmaps --out b-%d.png"), 0) << err;
    ASSERT_EQ(run(sample + "demo_crlf.KVL --out c-%d.png"), 0) << err;
    for (int i = 1; i <= 4; ++i) {
        std::string want = golden("demo_180_00" + std::to_string(i) + ".png");
        EXPECT_TRUE(png_equals_golden(dir / ("b-" + std::to_string(i) + ".png"), want));
        EXPECT_TRUE(png_equals_golden(dir / ("c-" + std::to_string(i) + ".png"), want));
    }
}

TEST_F(Render, OtherResolutionsAndWindowsFonts) {
    ASSERT_EQ(run(sample + "demo.KVL --class 7 --pages 1 --out k-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "k-001.png", golden("demo_class7_001.png")));
    ASSERT_EQ(run(sample + "demo.KVL --dpi 300 --pages 2 --out d-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "d-002.png", golden("demo_300_002.png")));
    ASSERT_EQ(run(sample + "demo.KVL --dpi 360 --pages 3 --out e-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "e-003.png", golden("demo_360_003.png")));
    EXPECT_EQ(files(), 3);
}

TEST_F(Render, PageRangeWithOddPages) {
    ASSERT_EQ(run(sample + "demo.KVL --pages 2-3 --select ungerade --out s-%03d.png"), 0) << err;
    EXPECT_EQ(files(), 1);
    EXPECT_TRUE(png_equals_golden(dir / "s-003.png", golden("demo_180_003.png")));
}

TEST_F(Render, RawPagesOnStandardOutput) {
    ASSERT_EQ(run(sample + "demo.KVL --pages 1-2 --out -", "pages.pbm"), 0) << err;
    std::ifstream in(dir / "pages.pbm", std::ios::binary);
    std::string head;
    std::getline(in, head);
    EXPECT_EQ(head, "P4");
    int w = 0, h = 0;
    in >> w >> h;
    EXPECT_EQ(w, 1488);
    EXPECT_EQ(h, 2104);
    size_t page = size_t((w + 7) / 8) * h + std::string("P4\n1488 2104\n").size();
    EXPECT_EQ(fs::file_size(dir / "pages.pbm"), 2 * page);
}

TEST_F(Render, ListThatDoesNotOpenPrintsNothing) {
    std::string good = list("gut.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    EXPECT_EQ(run(good + " fehlt.KVL --out p-%d.png"), 1);
    EXPECT_NE(err.find("Druckliste fehlt.KVL kann nicht geöffnet werden"), std::string::npos) << err;
    EXPECT_EQ(files(), 1); // the list only
}

// A list of tables alone is set as a device sets tables by default; a run
// that hands out no page at all fails and says why.
TEST_F(Render, TablesAloneGivePagesAndARunWithoutPagesFails) {
    const std::string tables = list("tabelle.KVL", "#SHOWTABLE\n1 0 0\n Titel\n0 0 -1 -1\n Zeile 1\n Zeile 2\n#END_OF_TEXT\n");
    ASSERT_EQ(run(tables + " --out t-%d.png"), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "t-1.png"));
    EXPECT_FALSE(fs::exists(dir / "t-2.png"));
    struct Case {
        const char* args;
        const char* why;
    } const cases[] = {
        {"leer.KVL --out l-%d.png", "Keine Seite geschrieben: die Listen enthalten nichts, was auf eine Seite gedruckt wird"},
        {"tabelle.KVL --pages 5 --out l-%d.png", "Keine Seite geschrieben: die Seitenauswahl (5) trifft keine Seite"},
        {"tabelle.KVL --select gerade --out l-%d.png", "Keine Seite geschrieben: die Seitenauswahl (gerade) trifft keine Seite"},
    };
    list("leer.KVL", "#CONTENTS\n Nichts\n");
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 1) << c.args;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.args << ": " << err;
    }
    EXPECT_FALSE(fs::exists(dir / "l-1.png"));
}

TEST_F(Render, UnknownKeywordNamesListAndLineAfterThePages) {
    std::string l = list("fremd.KVL", "#SHOWTEXT\n Vorher\n#END_OF_TEXT\n#FOO\n#SHOWTEXT\n Nachher\n#END_OF_TEXT\n");
    EXPECT_EQ(run(l + " --out p-%d.png", "stdout.txt"), 1);
    EXPECT_NE(err.find("fremd.KVL, Zeile 4: unbekanntes Schlüsselwort #FOO"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(dir / "p-1.png"));
    std::ifstream in(dir / "stdout.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "unknown Keyword: #FOO");
}

TEST_F(Render, UnwritablePageIsNamedAndNothingIsLeftBehind) {
    std::string l = list("a.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    fs::create_directory(dir / "p-1.png"); // the page's name is taken by a folder
    EXPECT_EQ(run(l + " --out p-%d.png"), 1);
    EXPECT_NE(err.find("Seite 1 kann nicht nach p-1.png geschrieben werden"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(dir / "p-1.png"));
    EXPECT_EQ(files(), 2); // the list and the folder: no half-written page
    // Pages that standard output does not take (a full disk) fail the run,
    // in black and white (whole pages) and in colour (runs of rows).
    for (const char* colour : {"", " --colour"}) {
        EXPECT_EQ(run(l + colour + " --out - >/dev/full"), 1) << colour;
        EXPECT_NE(err.find("Seiten können nicht auf die Standardausgabe geschrieben werden"),
                  std::string::npos)
            << colour << ": " << err;
    }
}

TEST_F(Render, BadArguments) {
    std::string l = list("a.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    struct {
        const char* args;
    } cases[] = {{" --out p-%s.png"}, {" --out p-%d-%d.png"}, {" --dpi 200 --out p.png"},
                 {" --class 9 --out p.png"}, {""}, {" --select alle"}};
    for (auto& c : cases) EXPECT_EQ(run(l + c.args), 2) << c.args;
    EXPECT_EQ(files(), 1);
}

} // namespace

namespace {

// Graphic blocks: patterns, lines, arcs, shapes, texts, transformations,
// mirrored and turned blocks, blocks side by side, colours and conditions,
// and the installed stroke fonts (families by name, heights, pens, width
// factor, spacing, turned and slanted texts in filled boxes).
TEST_F(Render, GraphicBlocksMonochromeAndInColour) {
    const std::string list = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/grafik.KVL";
    ASSERT_EQ(run("'" + list + "' --out g-%03d.png"), 0) << err;
    for (int i = 1; i <= 4; ++i) {
        std::string n = "00" + std::to_string(i);
        EXPECT_TRUE(png_equals_golden(dir / ("g-" + n + ".png"), golden("grafik_180_" + n + ".png")));
    }
    EXPECT_FALSE(fs::exists(dir / "g-005.png"));
    // In colour the first two pages stay black and white; the third shows
    // the colours and the section meant for colour devices.
    ASSERT_EQ(run("'" + list + "' --colour --out c-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "c-001.png", golden("grafik_180_001.png")));
    EXPECT_TRUE(png_equals_golden(dir / "c-003.png", golden("grafik_colour_003.png")));
    EXPECT_TRUE(png_equals_golden(dir / "c-004.png", golden("grafik_180_004.png")));
    // Colour pages on standard output, row by row, are the pages the page
    // bitmaps give.
    ASSERT_EQ(run("'" + list + "' --colour --out -", "rows.ppm"), 0) << err;
    ASSERT_EQ(run("'" + list + "' --colour --bitmaps --out -", "bitmaps.ppm"), 0) << err;
    std::ifstream r(dir / "rows.ppm", std::ios::binary), m(dir / "bitmaps.ppm", std::ios::binary);
    std::stringstream rows, bitmaps;
    rows << r.rdbuf();
    bitmaps << m.rdbuf();
    EXPECT_GT(rows.str().size(), 3u * 1488 * 2104 * 3);
    EXPECT_TRUE(rows.str() == bitmaps.str());
    // The sample beside the demo is the same list.
    std::ifstream a(list, std::ios::binary), b(sample + "grafik.KVL", std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
}

// Masks by slot, name and file, macros drawn turned and scaled (one that
// calls itself is drawn once), BMP pictures by device, run-coded pictures
// from a file and from the list, and PNG bytes in the list converted by
// nconvert. The list names its side files below %DATA%\KVL as the demo
// holds them.
TEST_F(Render, MasksMacrosAndPictures) {
    fs::create_directories(dir / "DATA");
    for (auto& e : fs::directory_iterator(data))
        fs::create_symlink(e.path(), fs::path(dir / "DATA") / e.path().filename());
    fs::create_directory_symlink(fs::path(sample), fs::path(dir / "DATA") / "KVL");
    data = dir / "DATA";
    exec = TROV_BIN_DIR;
    const std::string list = sample + "bilder.KVL";
    ASSERT_EQ(run("'" + list + "' --out m-%03d.png", "stdout.txt"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "m-001.png", golden("bilder_180_001.png")));
    EXPECT_FALSE(fs::exists(dir / "m-002.png"));
    ASSERT_EQ(run("'" + list + "' --colour --out c-%03d.png", "stdout.txt"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "c-001.png", golden("bilder_colour_001.png")));
    std::ifstream in(dir / "stdout.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "");
}

// #CONVERT with the substitution file of the program folder --programm
// names: the list is rewritten and printed; without the file the message
// names it and the list prints as it stands.
TEST_F(Render, ConvertThroughTheProgramFolder) {
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/convert";
    std::ifstream in(fixtures + "/liste.KVL", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string l = list("liste.KVL", text.str());
    ASSERT_EQ(run("'" + l + "' --programm '" + fixtures + "' --out p-%d.png", "stdout.txt"), 0) << err;
    std::ifstream a(l, std::ios::binary), b(fixtures + "/liste_golden.KVL", std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
    EXPECT_TRUE(fs::exists(dir / "p-1.png"));
    const std::string again = list("nochmal.KVL", text.str());
    ASSERT_EQ(run("'" + again + "' --programm '" + (dir / "leer") + "' --out q-%d.png", "stdout.txt"), 0) << err;
    EXPECT_NE(err.find("Kann KVL-Ersatztextdatei\n" + (dir / "leer") + "/KVLSUBST.TXT\nnicht öffnen"),
              std::string::npos) << err;
    EXPECT_TRUE(fs::exists(dir / "q-1.png"));
    std::ifstream c(again, std::ios::binary);
    std::stringstream sc;
    sc << c.rdbuf();
    EXPECT_EQ(sc.str(), text.str());
}

// A node net with the ruler frame, and a contour plot with pointers, text
// boxes, graphic records, line and label lists, ruler frame and legend.
TEST_F(Render, NodeNetAndContourPlot) {
    const std::string list = sample + "tragwerk.KVL";
    ASSERT_EQ(run("'" + list + "' --out m-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "m-001.png", golden("tragwerk_180_001.png")));
    EXPECT_FALSE(fs::exists(dir / "m-002.png"));
    ASSERT_EQ(run("'" + list + "' --colour --out c-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "c-001.png", golden("tragwerk_colour_001.png")));
}

// A position plan with the ruler frame: the hatch cycle past twelve areas,
// areas with arcs, lines with markers and arcs, labels and extra numbers.
TEST_F(Render, PositionPlan) {
    ASSERT_EQ(run("'" + sample + "lageplan.KVL' --out m-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "m-001.png", golden("lageplan_180_001.png")));
    EXPECT_FALSE(fs::exists(dir / "m-002.png"));
}

// A section diagram with three curves, touching and separate intervals,
// and its legend beside it.
TEST_F(Render, SectionDiagram) {
    ASSERT_EQ(run("'" + sample + "schnitt.KVL' --out m-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "m-001.png", golden("schnitt_180_001.png")));
    EXPECT_FALSE(fs::exists(dir / "m-002.png"));
}

// A striped picture crossing a page break: the stripe that does not fit
// opens the second page between new copies of both captions.
TEST_F(Render, StripedPictureOverAPageBreak) {
    ASSERT_EQ(run("'" + sample + "streifen.KVL' --out m-%03d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "m-001.png", golden("streifen_180_001.png")));
    EXPECT_TRUE(png_equals_golden(dir / "m-002.png", golden("streifen_180_002.png")));
    EXPECT_FALSE(fs::exists(dir / "m-003.png"));
}

} // namespace
