// Printing devices and the page set-up answer: the settings file, lpstat
// queues (only plain names reach lp), the PDF writer, the TROVANSWER fields,
// and a job's device geometry in both orientations.
#include "plat/env.h"
#include "plat/png.h"
#include "plat/print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own temporary folder, which holds the settings file, acts as TEMP and has a
// bin folder at the front of PATH. A test writes its own lpstat script into bin and so decides
// which queues the code under test gets to see.
class PrintTest : public testing::Test {
protected:
    std::string dir, old_path;
    void SetUp() override {
        char tmpl[] = "/tmp/trovprint-XXXXXX";
        // mkdtemp fills in the six X in place, so the template has to be a writable array and not
        // a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        mkdir((dir + "/bin").c_str(), 0700);
        plat_env_get("PATH", old_path);
        // The old PATH stays behind the new folder because the scripts and the shell commands
        // below still need touch, rm, ls and grep.
        plat_env_set("PATH", (dir + "/bin:" + old_path).c_str());
        plat_env_set("TROVPRINTERS", (dir + "/drucker.txt").c_str());
        plat_env_set("TEMP", dir.c_str());
    }
    void TearDown() override {
        plat_env_set("PATH", old_path.c_str());
        plat_env_unset("TROVPRINTERS");
        plat_env_unset("TROVANSWER");
        plat_env_unset("TEMP");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
    }
    // The stream is a temporary that is closed at the end of its statement, before chmod and
    // before anything runs the file. Linux refuses to execute a file that is still open for
    // writing. An existing file is replaced, which lets a test swap lpstat halfway through.
    void write(const std::string& f, const std::string& text, bool exec = false) {
        std::ofstream(f) << text;
        if (exec) chmod(f.c_str(), 0700);
    }
};

TEST_F(PrintTest, DevicesComeFromSettingsLpstatAndThePdfWriter) {
    // Only Plotter survives. One row has no columns, Riesig has an impossible resolution, and the
    // queue of Boese begins with a dash, which a command would read as an option.
    write(dir + "/drucker.txt",
          "# Name | dpi | Breite | Hoehe | Rand | Warteschlange\n"
          "Plotter | 150 | 420 | 594 | 3 | plot\n"
          "ohne Spalten\n"
          "Riesig | 99999 | 210 | 297 | 0 |\n"
          "Boese | 300 | 210 | 297 | 0 | -oraw\n");
    // Of the five lines printed here, the one starting with a dash, the one with a slash and the
    // empty one must be dropped, which leaves kueche and buero.
    write(dir + "/bin/lpstat", "#!/bin/sh\nprintf 'kueche\\n-d boese\\nmit/strich\\n\\nbuero\\n'\n", true);
    auto all = plat_printers();
    std::vector<std::string> names;
    // Joining name and queue lets one comparison check the order, the pairing and the rejected
    // entries together. The PDF writer has no queue, hence the bare equals sign at its end.
    for (auto& p : all) names.push_back(p.name + "=" + p.queue);
    EXPECT_EQ(names, (std::vector<std::string>{"Plotter=plot", "kueche=kueche", "buero=buero", "PDF writer="}));
    EXPECT_EQ(all[0].dpi, 150);
    EXPECT_DOUBLE_EQ(all[0].paper_w_mm, 420);
    PLAT_PRINTER p;
    // Device names are matched without regard to case.
    EXPECT_TRUE(plat_printer_find("pdf WRITER", &p));
    EXPECT_FALSE(plat_printer_find("Riesig", &p));
    // A device of the settings file is found without asking lpstat.
    write(dir + "/bin/lpstat", "#!/bin/sh\ntouch '" + dir + "/gefragt'\necho kueche\n", true);
    EXPECT_TRUE(plat_printer_find("plotter", &p));
    EXPECT_EQ(p.queue, "plot");
    // The script creates gefragt when it runs. Its absence proves that the search ended at the
    // settings file, and its presence after the next search proves that the script would have left
    // the mark.
    EXPECT_FALSE(std::ifstream(dir + "/gefragt").good());
    EXPECT_TRUE(plat_printer_find("kueche", &p));
    EXPECT_TRUE(std::ifstream(dir + "/gefragt").good());
    // lpstat failing: no queues, the rest stays.
    write(dir + "/bin/lpstat", "#!/bin/sh\necho kueche\nexit 1\n", true);
    // The two are Plotter and the PDF writer. The script did print kueche, but its exit status of
    // 1 makes the whole output void.
    EXPECT_EQ(plat_printers().size(), 2u);
}

TEST_F(PrintTest, PageSetupTakesTheAnsweredFieldsAndKeepsTheRest) {
    // The fields left and bottom are margin[0] and margin[3] after the call. Four numbers in
    // Raender replace the margins, so 10 20 30 40 gives 10 and 40, while two numbers leave 1 and 4
    // standing. In the last row the UTF-8 pair C3 BC arrives as the single CP850 byte 81. Its
    // literals are split because a hex escape would swallow the following c as another digit.
    struct Case {
        const char* answer;
        int result;
        const char* printer;
        bool landscape;
        double left, bottom;
        const char* file;
    } cases[] = {
        {"Abbrechen", 0, "alt", false, 1, 4, "f"},
        {"", 0, "alt", false, 1, 4, "f"},
        {"Format=Quer", 1, "alt", true, 1, 4, "f"},
        {"Drucker=PDF writer; Raender=10 20 30 40 ;Datei=/x/y.pdf", 1, "PDF writer", false, 10, 40, "/x/y.pdf"},
        {"Raender=10 20", 1, "alt", false, 1, 4, "f"}, // incomplete: kept
        {"Drucker=K\xC3\xBC" "che", 1, "K\x81" "che", false, 1, 4, "f"},
    };
    for (const Case& c : cases) {
        // A fresh set-up for each row keeps one answer's fields from showing up in the next row.
        PLAT_PAGE_SETUP ps;
        ps.printer = "alt";
        ps.margin[0] = 1;
        ps.margin[3] = 4;
        ps.file = "f";
        plat_env_set("TROVANSWER", c.answer);
        EXPECT_EQ(plat_page_setup(nullptr, &ps), c.result) << c.answer;
        EXPECT_EQ(ps.printer, c.printer) << c.answer;
        EXPECT_EQ(ps.landscape, c.landscape) << c.answer;
        EXPECT_EQ(ps.margin[0], c.left) << c.answer;
        EXPECT_EQ(ps.margin[3], c.bottom) << c.answer;
        EXPECT_EQ(ps.file, c.file) << c.answer;
    }
}

TEST_F(PrintTest, JobGeometryFollowsDeviceAndOrientation) {
    // The numbers come out whole: 254 mm at 100 dpi is 254 / 25.4 * 100 = 1000 dots, 508 mm is
    // 2000, and the margin of 2.54 mm is 10. The queue column is empty, so the job goes to a file.
    write(dir + "/drucker.txt", "Klein | 100 | 254 | 508 | 2.54 |\n");
    for (bool quer : {false, true}) {
        PLAT_PAGE_SETUP ps;
        ps.printer = "Klein";
        ps.landscape = quer;
        ps.file = dir + "/k.pdf";
        std::string why;
        PLAT_PRINT_JOB* job = plat_print_begin(&ps, "QVE", &why);
        ASSERT_NE(job, nullptr) << why;
        PLAT_PRINT_CAPS c;
        plat_print_caps(job, &c);
        EXPECT_EQ(c.dpi_x, 100);
        // Landscape swaps only the two page lengths. The margin is the same on every side, so the
        // offset stays 10 and the printable width is 20 dots less than the page in both
        // orientations.
        EXPECT_EQ(c.phys_w, quer ? 2000 : 1000);
        EXPECT_EQ(c.phys_h, quer ? 1000 : 2000);
        EXPECT_EQ(c.offset_x, 10);
        EXPECT_EQ(c.printable_w, c.phys_w - 20);
        uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0};
        EXPECT_EQ(plat_print_picture(job, 0, 0, 100, 100, px, 2, 2, 2), 0);
        // A target of no width is refused with -1, and the job must still finish normally
        // afterwards.
        EXPECT_EQ(plat_print_picture(job, 0, 0, 0, 100, px, 2, 2, 2), -1);
        std::string pdf;
        ASSERT_EQ(plat_print_end(job, &why, &pdf), 0) << why;
        EXPECT_EQ(pdf, dir + "/k.pdf");
        std::ifstream in(pdf);
        // Prefilled with blanks, so a missing or short file fails the comparison.
        std::string head(5, ' ');
        in.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
    }
    // A file device without a file, an unknown device: no job, a reason.
    PLAT_PAGE_SETUP ps;
    ps.printer = "Klein";
    std::string why;
    EXPECT_EQ(plat_print_begin(&ps, "QVE", &why), nullptr);
    EXPECT_FALSE(why.empty());
    ps.printer = "Gibt es nicht";
    ps.file = dir + "/z.pdf";
    EXPECT_EQ(plat_print_begin(&ps, "QVE", &why), nullptr);
    // The variable still held the first refusal's text. Finding the unknown name in it shows that
    // the second refusal wrote its own reason.
    EXPECT_NE(why.find("Gibt es nicht"), std::string::npos);
}

TEST_F(PrintTest, OptionalFieldsDescribeTheDevice) {
    // After the six fixed columns come optional key=value fields. An unknown value
    // (farbe=vielleicht) or an unknown key (tinte=ja) discards the whole row, not just the field.
    write(dir + "/drucker.txt",
          "Farbig | 600 | 210 | 297 | 4 | | dpiy=1200 | duplex=kurz | ablage=/x/PDF\n"
          "Grau | 300 | 210 | 297 | 0 | | farbe=nein | raster=nein | duplex=lang\n"
          "Schlecht | 300 | 210 | 297 | 0 | | farbe=vielleicht\n"
          "Unbekannt | 300 | 210 | 297 | 0 | | tinte=ja\n"
          "Schlicht | 240 | 297 | 420 | 0 |\n");
    auto all = plat_printers();
    ASSERT_EQ(all.size(), 4u); // the two faulty lines are passed over
    // The index i follows the order of the rows in the settings file, with the PDF writer behind
    // them. Without dpiy the vertical resolution equals the dpi column, and without farbe and
    // raster both abilities count as present.
    struct Case {
        int i;
        const char* name;
        int dpi_x, dpi_y;
        bool colour, raster;
        int duplex;
        const char* folder;
    } cases[] = {
        {0, "Farbig", 600, 1200, true, true, PLAT_DUPLEX_SHORT, "/x/PDF"},
        {1, "Grau", 300, 300, false, false, PLAT_DUPLEX_LONG, ""},
        {2, "Schlicht", 240, 240, true, true, PLAT_DUPLEX_NONE, ""},
    };
    for (const Case& c : cases) {
        const PLAT_PRINTER& p = all[c.i];
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.folder, c.folder) << c.name;
        PLAT_PRINT_CAPS caps;
        // The capabilities come straight from the device record, with no job started.
        plat_printer_caps(p, true, &caps);
        EXPECT_EQ(caps.dpi_x, c.dpi_x) << c.name;
        EXPECT_EQ(caps.dpi_y, c.dpi_y) << c.name;
        EXPECT_EQ(caps.colour, c.colour) << c.name;
        EXPECT_EQ(caps.raster, c.raster) << c.name;
        EXPECT_EQ(caps.duplex, c.duplex) << c.name;
        EXPECT_TRUE(caps.stretch);
        // Landscape: the long side across, each axis at its own resolution.
        EXPECT_EQ(caps.phys_w, int(p.paper_h_mm / 25.4 * c.dpi_x)) << c.name;
        // For Farbig in landscape the width is 297 / 25.4 * 600 = 7015.7 and the height 210 / 25.4
        // * 1200 = 9921.3. Both are cut to whole dots, not rounded.
        EXPECT_EQ(caps.phys_h, int(p.paper_w_mm / 25.4 * c.dpi_y)) << c.name;
        EXPECT_EQ(caps.printable_h, caps.phys_h - 2 * caps.offset_y) << c.name;
    }
    PLAT_PRINT_CAPS caps;
    plat_printer_caps(all[0], false, &caps);
    // The 4 mm margin gives 94.5 dots across and 189.0 down (188.98 exactly), cut to 94 and 188.
    EXPECT_EQ(caps.offset_x, int(4 / 25.4 * 600));
    EXPECT_EQ(caps.offset_y, int(4 / 25.4 * 1200));
}

TEST_F(PrintTest, DefaultPrinterFollowsMarkThenFileThenLpstatThenPdfWriter) {
    // Each row takes away one source. The mark on B beats the earlier row A, without a mark the
    // first row wins, and without a settings file lpstat decides. A destination starting with a
    // dash is refused like such a queue name.
    struct Case {
        const char* settings; // null: no settings file
        const char* lpstat_d; // null: no lpstat
        const char* want;
    } cases[] = {
        {"A | 300 | 210 | 297 | 0 |\nB | 300 | 210 | 297 | 0 | | standard=ja\n", "system default destination: kueche\n", "B"},
        {"A | 300 | 210 | 297 | 0 |\nB | 300 | 210 | 297 | 0 |\n", "system default destination: kueche\n", "A"},
        {nullptr, "system default destination: kueche\n", "kueche"},
        {nullptr, "system default destination: -oboese\n", "PDF writer"},
        {nullptr, "no system default destination\n", "PDF writer"},
        {nullptr, nullptr, "PDF writer"},
    };
    for (const Case& c : cases) {
        // Both files go first, so that a row with a null entry doesn't inherit them from the row
        // before.
        std::remove((dir + "/drucker.txt").c_str());
        std::remove((dir + "/bin/lpstat").c_str());
        if (c.settings) write(dir + "/drucker.txt", c.settings);
        // The script answers -d with the given line and any other call with the queue kueche. The
        // refused destination therefore ends at the PDF writer although a usable queue is listed.
        // The text sits in a quoted printf format, so it must contain neither a single quote nor a
        // percent sign.
        if (c.lpstat_d)
            write(dir + "/bin/lpstat",
                  std::string("#!/bin/sh\nif [ \"$1\" = -d ]; then printf '") + c.lpstat_d +
                      "'; else echo kueche; fi\n",
                  true);
        EXPECT_EQ(plat_default_printer().name, c.want) << (c.settings ? c.settings : "-");
        // The set-up's return-default mode asks nothing and takes it.
        PLAT_PAGE_SETUP ps;
        // Landscape is set and the answer is a cancel. A result of 1 with portrait shows that the
        // answer was not consulted and that the orientation was reset.
        ps.landscape = true;
        plat_env_set("TROVANSWER", "Abbrechen");
        EXPECT_EQ(plat_page_setup(nullptr, &ps, PLAT_PS_RETURN_DEFAULT), 1);
        EXPECT_EQ(ps.printer, c.want);
        EXPECT_FALSE(ps.landscape);
    }
}

TEST_F(PrintTest, DriverBlocksHaveThePublicLayout) {
    PLAT_PRINTER p;
    // The name field has 32 bytes, so a longer name is cut to 31 characters and byte 31 is the
    // closing zero.
    p.name = "Ein sehr langer Druckername ueber 32 Zeichen";
    p.dpi = 600;
    p.dpi_y = 1200;
    p.colour = false;
    p.duplex = PLAT_DUPLEX_LONG;
    unsigned char dm[PLAT_DEVMODE_HEAD];
    plat_devmode_make(p, true, dm);
    const int n = PLAT_DEVMODE_HEAD;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dm), 31), p.name.substr(0, 31));
    EXPECT_EQ(dm[31], 0);
    // Lengths are in tenths of a millimetre: 2970 by 2100 is A4, paper code 9, which is the
    // record's default paper. Orientation 2 is landscape, yet length and width stay those of the
    // upright sheet. Colour 1 means monochrome, and duplex 2 turns on the long side.
    struct Field {
        int offset, value;
    } fields[] = {{PLAT_DM_SIZE, 156},        {PLAT_DM_DRIVER_EXTRA, 0}, {PLAT_DM_ORIENTATION, 2},
                  {PLAT_DM_PAPER_SIZE, 9},    {PLAT_DM_PAPER_LENGTH, 2970}, {PLAT_DM_PAPER_WIDTH, 2100},
                  {PLAT_DM_COPIES, 1},        {PLAT_DM_PRINT_QUALITY, 600}, {PLAT_DM_COLOR, 1},
                  {PLAT_DM_DUPLEX, 2},        {PLAT_DM_Y_RESOLUTION, 1200}};
    for (const Field& f : fields) EXPECT_EQ(plat_block_short(dm, n, f.offset), f.value) << f.offset;
    EXPECT_EQ(dm[PLAT_DM_FIELDS] & 0x3, 0x3); // orientation and paper size are set
    // The value takes two bytes and only one is left at n - 1, so the reader returns 0.
    EXPECT_EQ(plat_block_short(dm, n, n - 1), 0); // outside the block
    // 297 by 420 mm is A3, paper code 8.
    p.paper_w_mm = 297;
    p.paper_h_mm = 420;
    plat_devmode_make(p, false, dm);
    EXPECT_EQ(plat_block_short(dm, n, PLAT_DM_PAPER_SIZE), 8);
    EXPECT_EQ(plat_block_short(dm, n, PLAT_DM_ORIENTATION), 1);

    unsigned char dn[PLAT_DEVNAMES_SIZE];
    // The block starts with 16-bit offsets to driver, device and port, here 8, 108 and 208. The
    // device name has 100 bytes before the port begins, so 150 characters are cut to 99 and a
    // zero.
    std::string longname(150, 'x');
    plat_devnames_make("winspool", longname.c_str(), "LPT1:", dn);
    EXPECT_EQ(plat_block_short(dn, PLAT_DEVNAMES_SIZE, 0), 8);
    EXPECT_EQ(plat_block_short(dn, PLAT_DEVNAMES_SIZE, 2), 108);
    EXPECT_EQ(plat_block_short(dn, PLAT_DEVNAMES_SIZE, 4), 208);
    EXPECT_STREQ(reinterpret_cast<char*>(dn + 8), "winspool");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dn + 108)), std::string(99, 'x'));
    EXPECT_STREQ(reinterpret_cast<char*>(dn + 208), "LPT1:");
}

} // namespace

namespace {

// Documents of many pages: blocks copied and stretched onto the canvas and
// cut at its edges, a colour block turning the page to colour, the PDF's
// pages, the folder target that never overwrites, and an abort that leaves
// nothing behind.
TEST_F(PrintTest, DocumentsOfManyPagesOnThePageCanvas) {
    // 25.4 mm at 100 dpi without a margin makes a page of 100 by 100 dots, so canvas positions
    // equal pixels in the PNG files. The ablage folder takes the place of a file name in the
    // set-up.
    write(dir + "/drucker.txt", "Klein | 100 | 25.4 | 25.4 | 0 | | ablage=" + dir + "/ablage\n");
    mkdir((dir + "/ablage").c_str(), 0700);
    plat_env_set("TROVPRINTPNG", (dir + "/seite-%d.png").c_str());
    PLAT_PAGE_SETUP ps;
    ps.printer = "Klein";
    std::string why, pdf;
    PLAT_PRINT_JOB* job = plat_print_doc_start(&ps, "Statik/Halle:1", &why);
    ASSERT_NE(job, nullptr) << why;
    // Page 1: one byte 1010 0000 at x = -1, stretched 2 by 3, copies its
    // white too over a black block beneath.
    ASSERT_EQ(plat_print_page_begin(job), 0);
    // Set bits print black. Eight pixels stretched 1 by 6 blacken columns 0 to 7 of rows 0 to 5,
    // which gives the next copy something to overwrite.
    const unsigned char ink[1] = {0xFF};
    ASSERT_EQ(plat_print_put_mono(job, 0, 0, ink, 1, 8, 1, 0, 1, 6), 0);
    const unsigned char bits[1] = {0xA0};
    ASSERT_EQ(plat_print_put_mono(job, -1, 0, bits, 1, 4, 1, 0, 2, 3), 0);
    // The same byte inverted on row 10.
    ASSERT_EQ(plat_print_put_mono(job, 0, 10, bits, 1, 4, 1, 1, 1, 1), 0);
    ASSERT_EQ(plat_print_page_end(job), 0);
    // Page 2: colour (blue, green, red).
    ASSERT_EQ(plat_print_page_begin(job), 0);
    const unsigned char red[4] = {0, 0, 255, 0};
    // One pixel stretched 3 by 1 covers columns 98 to 100. The page ends at 99, so the last column
    // is cut off.
    ASSERT_EQ(plat_print_put_colour(job, 98, 5, red, 4, 1, 1, 4, 3, 1), 0);
    ASSERT_EQ(plat_print_page_end(job), 0);
    EXPECT_EQ(plat_print_page_count(job), 2);
    ASSERT_EQ(plat_print_end(job, &why, &pdf), 0) << why;
    // The slash and the colon of the title become underscores, so the title can't lead into
    // another folder.
    EXPECT_EQ(pdf, dir + "/ablage/Statik_Halle_1.pdf");
    std::ifstream in(pdf, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_NE(text.find("/Count 2"), std::string::npos);

    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((dir + "/seite-1.png").c_str(), px, &w, &h), 0);
    ASSERT_EQ(w, 100);
    // Captures by reference, so after the second read it looks at page 2.
    auto at = [&](int x, int y) { return px[size_t(y) * w + x]; };
    // Source pixels 1, 0, 1, 0 at x = -1 .. 6: columns 0, 3..4 and 7 are
    // left of the cut (1 pixel), 1..2 white, 3..4 black, 5..6 white.
    const uint32_t B = 0, W = 0xFFFFFF;
    const uint32_t row0[8] = {B, W, W, B, B, W, W, B};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(at(x, 0), row0[x]) << x;
        EXPECT_EQ(at(x, 2), row0[x]) << x;
    }
    EXPECT_EQ(at(1, 3), B); // below the copy the black block goes on
    // The bits 1, 0, 1, 0 inverted are 0, 1, 0, 1, and a set bit is black.
    const uint32_t row10[4] = {W, B, W, B};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, 10), row10[x]) << x;
    ASSERT_EQ(plat_png_read((dir + "/seite-2.png").c_str(), px, &w, &h), 0);
    EXPECT_EQ(at(98, 5), 0xFF0000u);
    EXPECT_EQ(at(99, 5), 0xFF0000u);
    EXPECT_EQ(at(97, 5), W);

    // The next document of that name gets a number; an aborted one leaves
    // no file, in the folder or in TEMP.
    job = plat_print_doc_start(&ps, "Statik/Halle:1", &why);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(plat_print_page_begin(job), 0);
    ASSERT_EQ(plat_print_page_end(job), 0);
    ASSERT_EQ(plat_print_end(job, &why, &pdf), 0) << why;
    EXPECT_EQ(pdf, dir + "/ablage/Statik_Halle_1-2.pdf");
    job = plat_print_doc_start(&ps, "Weg", &why);
    ASSERT_NE(job, nullptr);
    plat_print_abort(job);
    int left = 0;
    // The empty entry is the test folder itself, which is also TEMP. ls doesn't descend, so the
    // two finished documents are counted once, in ablage, and a leftover of the aborted job in
    // either place would raise the sum.
    for (const char* d : {"/ablage", ""}) {
        std::string cmd = "ls '" + dir + d + "' | grep -c '\\.pdf$'";
        FILE* p = popen(cmd.c_str(), "r");
        int n = 0;
        if (p && std::fscanf(p, "%d", &n) == 1) left += n;
        if (p) pclose(p);
    }
    EXPECT_EQ(left, 2);
    // TearDown doesn't unset this variable, so the test does it here.
    plat_env_unset("TROVPRINTPNG");
}

} // namespace
