// The viewer's files read back: pages from the coded rows, bookmarks with
// their pages and nesting, damaged files refused with a reason; the
// stand-ins Blattschau and Blattprobe making the PDF and handing it to the
// desktop's PDF program, and saying so when there is none; kvlviewdump.
#include "viewfiles.h"

#include "pdf_outline_util.h"
#include "trov_test_dir.h"

#include "plat/png.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string int32(int n) {
    const uint32_t u = uint32_t(n);
    return std::string{char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24 & 0xFF)};
}
std::string record(int tag, const std::string& bytes) { return char(tag) + int32(int(bytes.size())) + bytes; }

// Two pages of 64 x 4 pixels with margins 2, 1, 2, 1: page 1 has its first
// row (8 pixels of ink, then a byte FF repeated 7 times, cut at the row's
// 8 bytes) and row 3 (one literal byte 0x0F); page 2 two red pixels in
// row 1. Bookmarks: a group with a chapter on page 1, a level-1 mark on
// page 2 inside the group, and one after the group.
struct Pair {
    std::string page1 = record(4, std::string("\x01\xFF\x87\xFF", 4)) + char(2) + int32(3) +
                        record(4, std::string("\x01\x0F", 2)) + char(0);
    std::string page2 = char(2) + int32(1) + record(3, std::string("\x82\xFF\x00\x00", 4)) + char(0);
    std::string data() const { return page1 + page2; }
    std::string control() const {
        return " 0: 64 4 2 1 2 1 0 0\n 9: 0: ABCD\n 5:\n20:Gruppe\n 1:KAPITEL\n 3: 1 0\n22:Zweite Seite\n23:Tiefer\n" +
               std::string(" 3: 2 ") + std::to_string(page1.size()) + "\n21:\n22:Nach der Gruppe\n 4: End of Dokument\n";
    }
};

class ViewFilesTest : public ::testing::Test {
protected:
    TempDir dir{"blattschau"};
    std::string base;
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        base = dir / "#KVL0000";
        put(Pair().control(), Pair().data());
    }
    void put(const std::string& control, const std::string& data) {
        write_file(base + ".CTR", control);
        write_file(base + ".DAT", data);
    }
};

TEST_F(ViewFilesTest, PagesAndBookmarksAreReadBack) {
    VIEW_FILES f;
    std::string why;
    ASSERT_TRUE(Read_View_Files(base, &f, &why)) << why;
    EXPECT_EQ(f.sheet_width(), 68);
    EXPECT_EQ(f.sheet_height(), 6);
    EXPECT_EQ(f.object_name, "ABCD");
    ASSERT_EQ(f.pages.size(), 2u);
    EXPECT_EQ(f.pages[1].number, 2);
    EXPECT_EQ(f.lines.size(), 12u);
    EXPECT_EQ(f.lines[4].code, 1);
    EXPECT_EQ(f.lines[4].text, "KAPITEL");
    // Each mark stands on the page whose index line follows it; the group
    // holds what comes before its end, by rank.
    struct Want {
        std::string text;
        int page, level;
    };
    const std::vector<Want> want = {{"Gruppe", 0, 0}, {"KAPITEL", 0, 1}, {"Zweite Seite", 1, 1},
                                    {"Tiefer", 1, 2}, {"Nach der Gruppe", 1, 0}};
    ASSERT_EQ(f.marks.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(f.marks[i].text, want[i].text);
        EXPECT_EQ(f.marks[i].page, want[i].page) << want[i].text;
        EXPECT_EQ(f.marks[i].level, want[i].level) << want[i].text;
    }

    VIEW_SHEET s;
    ASSERT_TRUE(Decode_View_Page(f, 0, &s, &why)) << why;
    EXPECT_FALSE(s.colour);
    // Row 0 of the page is sheet row 1, its pixel 0 sheet column 2.
    for (int x = 0; x < 68; ++x) {
        const bool ink = x >= 2 && x < 66;
        EXPECT_EQ(s.pixel(x, 1), ink ? 0u : 0xFFFFFFu) << x;
        EXPECT_EQ(s.pixel(x, 4), x >= 6 && x < 10 ? 0u : 0xFFFFFFu) << x;
    }
    for (int y : {0, 2, 3, 5}) EXPECT_EQ(s.pixel(30, y), 0xFFFFFFu);
    ASSERT_TRUE(Decode_View_Page(f, 1, &s, &why)) << why;
    EXPECT_TRUE(s.colour);
    EXPECT_EQ(s.pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(s.pixel(3, 2), 0xFF0000u);
    EXPECT_EQ(s.pixel(4, 2), 0xFFFFFFu);
    EXPECT_EQ(s.pixel(2, 1), 0xFFFFFFu);
}

TEST_F(ViewFilesTest, DamagedFilesAreRefusedWithAReason) {
    const Pair p;
    struct Case {
        const char* name;
        std::string control, data;
        bool reads; // the control file is taken; the page then fails
        std::string reason;
    };
    const std::string two = p.control();
    const std::vector<Case> cases = {
        {"no geometry first", " 5:\n" + two, p.data(), false, "Seitengeometrie"},
        {"geometry without flags", " 0: 64 4 2 1 2 1\n", "", false, "Seitengeometrie"},
        {"not a control line", " 0: 64 4 2 1 2 1 0 0\nkaputt\n", "", false, "keine Steuerzeile"},
        {"page beyond the data", " 0: 64 4 2 1 2 1 0 0\n 3: 1 999\n", p.data(), false, "passt nicht"},
        {"header 128", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n", record(4, std::string("\x80\xFF", 2)) + char(0), true,
         "falsch codiert"},
        {"run cut short", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n", record(4, std::string("\x05\xFF", 2)) + char(0), true,
         "falsch codiert"},
        {"record cut short", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n", std::string("\x04\x09\x00\x00\x00\x01", 6), true,
         "abgeschnitten"},
        {"unknown tag", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n", record(7, "x") + char(0), true, "Unbekannter Satz 7"},
        {"no page end", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n", record(4, std::string("\x01\xFF", 2)), true,
         "mitten in einer Seite"},
        {"row number back", " 0: 64 4 2 1 2 1 0 0\n 3: 1 0\n",
         char(2) + int32(3) + record(4, std::string("\x01\xFF", 2)) + char(2) + int32(1) + char(0), true,
         "Zeilennummer"},
    };
    for (const Case& c : cases) {
        put(c.control, c.data);
        VIEW_FILES f;
        std::string why;
        const bool read = Read_View_Files(base, &f, &why);
        EXPECT_EQ(read, c.reads) << c.name << ": " << why;
        if (read) {
            VIEW_SHEET s;
            EXPECT_FALSE(Decode_View_Page(f, 0, &s, &why)) << c.name;
        }
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    std::filesystem::remove(base + ".DAT");
    VIEW_FILES f;
    std::string why;
    EXPECT_FALSE(Read_View_Files(base, &f, &why));
    EXPECT_NE(why.find(".DAT"), std::string::npos) << why;
}

TEST_F(ViewFilesTest, TheSheetsResolutionComesFromItsPaper) {
    struct Case {
        int sheet_w, sheet_h, dpi;
    };
    // A4 at the three resolution classes (also a sheet of rounded margins),
    // A3 across at 360, and a paper of no common format.
    for (const Case& c : {Case{1488, 2104, 180}, Case{1486, 2102, 180}, Case{2480, 3508, 300},
                          Case{2976, 4209, 360}, Case{5953, 4209, 360}, Case{1000, 1000, 300}}) {
        VIEW_FILES f;
        f.width = c.sheet_w - 20, f.height = c.sheet_h - 30, f.left = 10, f.right = 10, f.top = 15, f.bottom = 15;
        EXPECT_EQ(View_Sheet_Resolution(f), c.dpi) << c.sheet_w << "x" << c.sheet_h;
    }
    EXPECT_TRUE(View_Pattern_Ok("seite-%03d.png"));
    for (const char* bad : {"seite.png", "%d-%d.png", "%s.png", "%n.png", "%123d.png"}) EXPECT_FALSE(View_Pattern_Ok(bad)) << bad;
}

// ---- The programs ------------------------------------------------------------------

// A desktop of the test's own in which only the registered programs exist.
class ViewerProgramTest : public ViewFilesTest {
protected:
    std::vector<std::string> env;
    void SetUp() override {
        ViewFilesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* d : {"home", "data/applications", "config", "sysdata", "sysconfig", "bin"})
            std::filesystem::create_directories(dir / d);
        env = {"PATH=/usr/bin:/bin",
               "HOME=" + dir / "home",
               "XDG_DATA_HOME=" + dir / "data",
               "XDG_DATA_DIRS=" + dir / "sysdata",
               "XDG_CONFIG_HOME=" + dir / "config",
               "XDG_CONFIG_DIRS=" + dir / "sysconfig",
               "TEMP=" + dir.path(),
               "TROVDISPLAY=headless"};
    }
    int run(const std::vector<std::string>& args, std::string* out) {
        std::vector<std::string> argv = args;
        argv[0] = std::string(TROV_BIN_DIR) + "/" + args[0];
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        const std::string log = dir / "run.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        o.cwd = dir.path().c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) {
            plat_proc_terminate(&p);
            code = -1;
        }
        *out = read_file(log);
        return code;
    }
    // A tool of the machine; its exit code, its output in *out.
    int tool(const std::vector<std::string>& argv, std::string* out) {
        PLAT_SPAWN_OPTS o;
        const std::vector<std::string> tool_env = {"PATH=/usr/bin:/bin"};
        o.env = &tool_env;
        const std::string log = dir / "tool.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) {
            plat_proc_terminate(&p);
            code = -1;
        }
        *out = read_file(log);
        return code;
    }
    void pdf_program() {
        const std::string prog = dir / "bin/pdfansicht";
        write_file(prog, "#!/bin/sh\necho \"$@\" >> '" + dir / "pdfansicht.log" + "'\n");
        chmod(prog.c_str(), 0700);
        write_file(dir / "data/applications/pdfansicht.desktop",
                   "[Desktop Entry]\nType=Application\nName=PDF-Ansicht\nExec=" + prog + " %f\nMimeType=application/pdf;\n");
        write_file(dir / "config/mimeapps.list", "[Default Applications]\napplication/pdf=pdfansicht.desktop\n");
    }
};

TEST_F(ViewerProgramTest, TheViewerAndCheckerOpenTheirPdfWithTheDesktopsProgram) {
    pdf_program();
    std::string out;
    for (const char* program : {"Blattschau", "Blattprobe"}) {
        std::filesystem::remove(dir / "pdfansicht.log");
        std::filesystem::remove(base + ".pdf");
        ASSERT_EQ(run({program, base}, &out), 0) << program << ": " << out;
        EXPECT_EQ(read_file(dir / "pdfansicht.log"), base + ".pdf\n") << program;
        // The bookmarks are the outline, each leading to its page.
        const std::string pdf = read_file(base + ".pdf");
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << program;
        const std::vector<PDF_OUTLINE_ENTRY> want = {{"Gruppe", 0, 1}, {"KAPITEL", 1, 1}, {"Zweite Seite", 1, 2},
                                                     {"Tiefer", 2, 2}, {"Nach der Gruppe", 0, 2}};
        EXPECT_EQ(Pdf_Outline(pdf), want) << program;
        // The pair stays for the print manager to remove.
        EXPECT_TRUE(std::filesystem::exists(base + ".CTR"));
    }
    if (!std::filesystem::exists("/usr/bin/pdftoppm") || !std::filesystem::exists("/usr/bin/pdfimages"))
        GTEST_SKIP() << "pdftoppm oder pdfimages fehlt";
    // The PDF's pages are the pages of the files; no temporary file stays.
    ASSERT_EQ(run({"kvlviewdump", base, "--png", dir / "seite-%d.png"}, &out), 0) << out;
    EXPECT_EQ(out, Pair().control());
    // Each page is one picture of the sheet at 300 dpi (68 x 6 pixels make
    // no common paper): pdfimages gives the pictures back as stored, and
    // pdftoppm draws the 1-bit page exactly (colour pictures it smooths).
    ASSERT_EQ(tool({"/usr/bin/pdfimages", "-list", base + ".pdf"}, &out), 0) << out;
    EXPECT_NE(out.find("   1     0 stencil    68     6  -       1   1  image  no"), std::string::npos) << out;
    EXPECT_NE(out.find("   2     1 image      68     6  rgb     3   8  image  no"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
    ASSERT_EQ(tool({"/usr/bin/pdfimages", "-png", base + ".pdf", dir / "bild"}, &out), 0) << out;
    ASSERT_EQ(tool({"/usr/bin/pdftoppm", "-r", "300", "-png", "-f", "1", "-l", "1", base + ".pdf", dir / "pdf"}, &out),
              0)
        << out;
    const std::pair<std::string, std::string> same[] = {{"seite-1.png", "bild-000.png"},
                                                        {"seite-2.png", "bild-001.png"},
                                                        {"seite-1.png", "pdf-1.png"}};
    for (const auto& [page, picture] : same) {
        std::vector<uint32_t> a, b;
        int aw = 0, ah = 0, bw = 0, bh = 0;
        ASSERT_EQ(plat_png_read((dir / page).c_str(), a, &aw, &ah), 0) << page;
        ASSERT_EQ(plat_png_read((dir / picture).c_str(), b, &bw, &bh), 0) << picture;
        ASSERT_EQ(aw, bw) << picture;
        ASSERT_EQ(ah, bh) << picture;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF) << picture << ": " << i;
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("trovdruck", 0) == 0) names.push_back(e.path().filename());
    EXPECT_TRUE(names.empty()) << names.front();
}

TEST_F(ViewerProgramTest, WithoutAPdfProgramOneGermanLineAndAFailure) {
    std::string out;
    const int code = run({"Blattschau", base}, &out);
    EXPECT_NE(code, 0);
    EXPECT_EQ(out, "Blattschau: F\xC3\xBCr PDF-Dateien ist kein Programm eingerichtet; die Seiten liegen in " + base +
                       ".pdf\n");
    // Files that cannot be read: a reason, no PDF.
    std::filesystem::remove(base + ".pdf");
    std::filesystem::remove(base + ".DAT");
    pdf_program();
    EXPECT_NE(run({"Blattprobe", base}, &out), 0);
    EXPECT_NE(out.find("Blattprobe: Die Datendatei"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(base + ".pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pdfansicht.log"));
    // Wrong calls.
    EXPECT_EQ(run({"Blattschau"}, &out), 2);
    EXPECT_EQ(run({"kvlviewdump", base, "--png", dir / "ohne-zahl.png"}, &out), 2);
    EXPECT_EQ(run({"kvlviewdump"}, &out), 2);
}

} // namespace
