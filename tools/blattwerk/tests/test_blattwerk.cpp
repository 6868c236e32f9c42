// The program's computations (picture sizes, print and preview pixels, the
// fit to the page, bitmap sizes), taking a chosen bitmap, and the print
// list of a document against its golden file.
#include "blattwerk.h"

#include "kvl/writers.h"
#include "qvefont.h"
#include "satzutil/toolrt.h"

#include "golden_png.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace test_blattwerk_program {

namespace fs = std::filesystem;

// A bitmap header of w x h (no pixels: only the header is read).
std::string blattwerk_bmp_header(int w, int h) {
    std::string s(54, '\0');
    s[0] = 'B', s[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        s[18 + i] = char((unsigned(w) >> (8 * i)) & 0xFF);
        s[22 + i] = char((unsigned(h) >> (8 * i)) & 0xFF);
    }
    return s;
}

class BlattwerkProgram : public ::testing::Test {
  protected:
    TempDir t{"blattwerk"};
    std::string old_cwd;
    void SetUp() override {
        old_cwd = fs::current_path();
        fs::current_path(t.path());
        Free_User_Document();
        PAGE = PAGE_VALUES{};
    }
    void TearDown() override {
        Free_User_Document();
        fs::current_path(old_cwd);
    }
};

TEST(BlattwerkSizes, DefaultPrintAndPreviewSizes) {
    struct Case {
        int w, h;
        double cm_w, cm_h;
    } cases[] = {{1600, 1200, 16, 12}, {3000, 1000, 18, 6}, {1000, 1000, 12, 12}, {1200, 2400, 6, 12}};
    for (const Case& c : cases) {
        PICTURE_RECORD r;
        r.width_dots = c.w, r.height_dots = c.h;
        Default_Picture_Size(&r);
        EXPECT_NEAR(r.width, c.cm_w, 1e-9) << c.w << " x " << c.h;
        EXPECT_NEAR(r.height, c.cm_h, 1e-9) << c.w << " x " << c.h;
    }
    PICTURE_RECORD r;
    r.width = 10, r.height = 5;
    PAGE_VALUES page;
    page.x_dpi = page.y_dpi = 300;
    int pw = 0, ph = 0, vw = 0, vh = 0;
    Print_Pixel_Size(&r, page, &pw, &ph);
    EXPECT_EQ(pw, 1181);
    EXPECT_EQ(ph, 590);
    Preview_Pixel_Size(pw, ph, &vw, &vh);
    EXPECT_EQ(vw, 400);
    EXPECT_EQ(vh, 199);
    // Unequal resolutions each on their own axis.
    page.y_dpi = 600;
    Print_Pixel_Size(&r, page, &pw, &ph);
    EXPECT_EQ(ph, 1181);
}

TEST(BlattwerkSizes, TextSheetOnScreensOfEverySize) {
    struct Case {
        int screen_w, screen_h, w, h;
    } cases[] = {{1024, 768, 600, 400}, {800, 600, 600, 400}, {800, 400, 600, 350},
                 {640, 480, 590, 400}, {650, 450, 600, 400}, {600, 400, 550, 350}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Text_Sheet_Size(c.screen_w, c.screen_h, &w, &h);
        EXPECT_EQ(w, c.w) << c.screen_w << " x " << c.screen_h;
        EXPECT_EQ(h, c.h) << c.screen_w << " x " << c.screen_h;
    }
}

// The demo's notes document: read and written back byte for byte, its
// picture's bitmaps (drawn in the data build) of the sizes its record
// gives: the source's dots, the print bitmap at 300 dpi and the preview.
TEST_F(BlattwerkProgram, TheDemoNotesDocumentAndItsBitmaps) {
    const std::string demo = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/NOTIZ.TXB";
    const std::string original = trov_read_file(demo);
    ASSERT_FALSE(original.empty()) << demo;
    fs::copy_file(demo, t / "NOTIZ.TXB");
    for (const char* s : {"o", "p", "v"})
        fs::copy_file(std::string(TROV_DATA_DIR) + "/BEISPIELE/NOTIZ_PIC001" + s + ".bmp",
                      t / (std::string("NOTIZ_PIC001") + s + ".bmp"));
    Set_Document_Name("NOTIZ.TXB");
    Read_User_Document();
    ASSERT_EQ(DOCUMENT.count, 4);
    const PICTURE_RECORD* r = nullptr;
    for (DOC_ELEMENT* e = DOCUMENT.first; e; e = e->next)
        if (e->kind == ELEMENT_PICTURE) r = e->picture;
    ASSERT_NE(r, nullptr);
    int w = 0, h = 0;
    ASSERT_EQ(Read_Bitmap_Size(Picture_File_Name(DOCUMENT.base_name, r->number, "o").c_str(), &w, &h), 1);
    EXPECT_EQ(w, r->width_dots);
    EXPECT_EQ(h, r->height_dots);
    int pw = 0, ph = 0, vw = 0, vh = 0;
    Print_Pixel_Size(r, PAGE_VALUES{}, &pw, &ph);
    ASSERT_EQ(Read_Bitmap_Size(Picture_File_Name(DOCUMENT.base_name, r->number, "p").c_str(), &w, &h), 1);
    EXPECT_EQ(w, pw);
    EXPECT_EQ(h, ph);
    Preview_Pixel_Size(pw, ph, &vw, &vh);
    EXPECT_EQ(vw, r->preview_width);
    EXPECT_EQ(vh, r->preview_height);
    ASSERT_EQ(Read_Bitmap_Size(Picture_File_Name(DOCUMENT.base_name, r->number, "v").c_str(), &w, &h), 1);
    EXPECT_EQ(w, vw);
    EXPECT_EQ(h, vh);
    ASSERT_TRUE(Write_User_Document());
    EXPECT_EQ(trov_read_file(t / "NOTIZ.TXB"), original);
}

TEST(BlattwerkSizes, EditedSizesStayOnThePage) {
    PAGE_VALUES page;
    page.width = 19.0, page.height = 27.0;
    PICTURE_RECORD r;
    r.width_dots = 2000, r.height_dots = 1000;
    r.width = 25.0; // typed: wider than the page
    Fit_Picture_Size(&r, true, page);
    EXPECT_DOUBLE_EQ(r.width, 19.0);
    EXPECT_DOUBLE_EQ(r.height, 9.5);
    // A tall picture: the width fits but the height it brings does not.
    r.width_dots = 1000, r.height_dots = 4000;
    r.width = 10.0;
    Fit_Picture_Size(&r, true, page);
    EXPECT_DOUBLE_EQ(r.height, 27.0);
    EXPECT_DOUBLE_EQ(r.width, 6.75);
    // The height typed: the width follows.
    r.width_dots = 2000, r.height_dots = 1000;
    r.height = 4.0;
    Fit_Picture_Size(&r, false, page);
    EXPECT_DOUBLE_EQ(r.width, 8.0);
    r.height = 40.0;
    Fit_Picture_Size(&r, false, page);
    EXPECT_DOUBLE_EQ(r.width, 19.0);
    EXPECT_DOUBLE_EQ(r.height, 9.5);
    // Without dot sizes nothing is touched.
    PICTURE_RECORD none;
    none.width = 99;
    Fit_Picture_Size(&none, true, page);
    EXPECT_EQ(none.width, 99);
}

TEST_F(BlattwerkProgram, BitmapSizeAndTakingABitmap) {
    trov_write_file(t / "a.bmp", blattwerk_bmp_header(1600, 1200));
    trov_write_file(t / "b.bmp", "XM" + blattwerk_bmp_header(1, 1).substr(2));
    trov_write_file(t / "c.bmp", "BM12");
    int w = 0, h = 0;
    EXPECT_EQ(Read_Bitmap_Size("a.bmp", &w, &h), 1);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    for (const char* bad : {"b.bmp", "c.bmp", "missing.bmp"}) EXPECT_EQ(Read_Bitmap_Size(bad, &w, &h), 0) << bad;

    Set_Document_Name("DOK.TXB");
    PICTURE_RECORD* r = New_Picture_Record();
    ASSERT_EQ(Take_Picture_File(r, "a.bmp"), 1);
    EXPECT_EQ(r->width_dots, 1600);
    EXPECT_EQ(r->height_dots, 1200);
    EXPECT_DOUBLE_EQ(r->width, 16.0);
    EXPECT_EQ(r->source, "a.bmp");
    EXPECT_EQ(trov_read_file(t / "DOK_PIC001o.bmp"), blattwerk_bmp_header(1600, 1200));
    // A broken bitmap leaves the record and the o bitmap as they were.
    EXPECT_EQ(Take_Picture_File(r, "c.bmp"), 0);
    EXPECT_EQ(Take_Picture_File(r, "missing.bmp"), 0);
    EXPECT_EQ(r->width_dots, 1600);
    EXPECT_EQ(r->source, "a.bmp");
    EXPECT_EQ(trov_read_file(t / "DOK_PIC001o.bmp"), blattwerk_bmp_header(1600, 1200));
    delete r;
}

TEST_F(BlattwerkProgram, PrintListGolden) {
    Init_Tool_Runtime();
    Init_RFont();
    PAGE.width = 18.0, PAGE.height = 27.0;
    Set_Document_Name("DOK.TXB");
    Append_Element(ELEMENT_PARAGRAPH,
                   "Die Halle wird als Zweigelenkrahmen berechnet. Die Lasten stammen aus der Lastzusammenstellung "
                   "vom Mai.\n\nZweiter Absatz nach einer Leerzeile.",
                   nullptr);
    const int aligns[] = {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT};
    for (int a : aligns) {
        PICTURE_RECORD* p = New_Picture_Record();
        p->alignment = a, p->width = 10.0, p->height = 5.0, p->width_dots = 1000, p->height_dots = 500;
        Append_Element(ELEMENT_PICTURE, nullptr, p);
    }
    // Nothing for a paragraph of one line feed, a blank or no text.
    Append_Element(ELEMENT_PARAGRAPH, "\n", nullptr);
    Append_Element(ELEMENT_PARAGRAPH, " ", nullptr);
    Append_Element(ELEMENT_PARAGRAPH, nullptr, nullptr);
    // An element of unknown kind prints nothing.
    Append_Element(7, nullptr, nullptr);
    ASSERT_EQ(Write_Print_List_File("Blattwerk.kvl"), 1);
    std::string kvl = trov_read_file(t / "Blattwerk.kvl");
    const std::string dir = plat_path_from_native(fs::current_path().string());
    for (size_t at; (at = kvl.find(dir)) != std::string::npos;) kvl.replace(at, dir.size(), "<DIR>");
    const std::string golden = std::string(TROV_BLATTWERK_FIXTURES) + "/Blattwerk.kvl";
    if (std::getenv("TROVWRITEGOLDEN")) trov_write_file(golden, kvl);
    EXPECT_EQ(kvl, trov_read_file(golden));

    // The print manager's renderer draws the page: the paragraph, then the
    // three print bitmaps at the left, in the middle and at the right.
    const unsigned char colours[3][3] = {{200, 40, 40}, {40, 160, 40}, {40, 40, 200}};
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DOK_PIC%03dp.bmp", i + 1);
        std::string bmp = blattwerk_bmp_header(120, 60);
        const int row = 120 * 3;
        bmp.resize(54 + size_t(row) * 60);
        bmp[2] = char(bmp.size() & 0xFF), bmp[3] = char((bmp.size() >> 8) & 0xFF), bmp[4] = char(bmp.size() >> 16);
        bmp[10] = 54, bmp[14] = 40, bmp[26] = 1, bmp[28] = 24;
        for (size_t at = 54; at + 2 < bmp.size(); at += 3)
            bmp[at] = char(colours[i][2]), bmp[at + 1] = char(colours[i][1]), bmp[at + 2] = char(colours[i][0]);
        trov_write_file(t / name, bmp);
    }
    std::vector<std::string> env = plat_env_native();
    env.push_back("DATA=" + std::string(TROV_DATA_DIR));
    const std::string log = t / "kvlrender.txt";
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.output_file = log.c_str();
    o.env = &env;
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/kvlrender", t / "Blattwerk.kvl", "--out", t / "seite-%03d.png"},
                         &o, &proc),
              0);
    EXPECT_EQ(plat_proc_wait(&proc), 0) << trov_read_file(log);
    EXPECT_TRUE(png_equals_new_golden(t / "seite-001.png", std::string(TROV_BLATTWERK_FIXTURES) + "/Blattwerk-seite.png"))
        << trov_read_file(log);

    // Only the empty paragraphs: an empty list.
    Free_User_Document();
    Append_Element(ELEMENT_PARAGRAPH, "\n", nullptr);
    ASSERT_EQ(Write_Print_List_File("Leer.kvl"), 1);
    EXPECT_EQ(trov_read_file(t / "Leer.kvl"), "");
    // A list that cannot be created.
    EXPECT_EQ(Write_Print_List_File("kein/Ordner/Blattwerk.kvl"), 0);
}

} // namespace test_blattwerk_program
