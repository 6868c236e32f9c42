// The printer driver: the choice of resolution class and stretching, and
// rows of every depth on the page canvas of a virtual printer.
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/printer.h"

#include "plat/env.h"
#include "plat/png.h"
#include "plat/print.h"

#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks the choice of printer scale and then prints whole pages on a virtual printer, reading
// them back as PNG. In the scale cases 600 dots become class 300 stretched twofold, and 1440
// beside 1200 still gives the factor 4. For the pages the fixture writes a settings file, points
// the environment at it and installs a port whose print mode comes from the g_ variables. The page
// helper then takes the rows through the driver's calls from selection to the end of the document.
TEST(PrinterScale, ClassAndFactorsOfAPrinter) {
    struct Case {
        int x, y, stretch, k, fx, fy, state;
    } cases[] = {
        {180, 180, 1, 180, 1, 1, 0},   {200, 200, 1, 180, 1, 1, 0},  {300, 300, 1, 300, 1, 1, 0},
        {400, 400, 1, 360, 1, 1, 0},   {600, 600, 1, 300, 2, 2, 2},  {720, 720, 1, 360, 2, 2, 2},
        {1200, 1200, 1, 300, 4, 4, 2}, {1440, 1440, 1, 360, 4, 4, 2}, {1200, 1440, 1, 300, 4, 4, 2},
        {600, 300, 1, 300, 2, 1, 2},
        // Without stretching the printer keeps its own resolution.
        {600, 600, 0, 600, 1, 1, 0},
    };
    for (const Case& c : cases) {
        KVL_PRINTER_SCALE s = Choose_Printer_Scale(c.x, c.y, c.stretch, 1);
        EXPECT_EQ(s.resolution_class, c.k) << c.x << "x" << c.y;
        EXPECT_EQ(s.fx, c.fx) << c.x << "x" << c.y;
        EXPECT_EQ(s.fy, c.fy) << c.x << "x" << c.y;
        EXPECT_EQ(s.state, c.state) << c.x << "x" << c.y;
    }
    EXPECT_EQ(Choose_Printer_Scale(600, 600, 1, 0).state, 1);
}

// A port onto the virtual printer "P" of a settings file, with a print mode.
int g_block = 0, g_top_down = 1, g_optimised = 0;
// Looks the printer up by name in the settings the fixture wrote. Returns 0 when it is not there,
// otherwise fills in the device name and its capabilities.
int port_open(PLAT_PAGE_SETUP* ps, PLAT_PRINT_CAPS* caps) {
    PLAT_PRINTER dev;
    if (!plat_printer_find("P", &dev)) return 0;
    ps->printer = dev.name;
    plat_printer_caps(dev, false, caps);
    return 1;
}
int port_mode(int* b, int* t, int* o) {
    *b = g_block, *t = g_top_down, *o = g_optimised;
    return 1;
}
const KVL_PRINTER_PORT port = {port_open, port_mode, nullptr, nullptr};

class PrinterRows : public ::testing::Test {
protected:
    TempDir temp{"kvlprinter"};
    // Must stay below temp: members are initialised in the order of declaration, and this one
    // reads the path of the other.
    std::string dir = temp.path();
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a printer is looked up.
        std::ofstream(dir + "/p.txt") << "P | 300 | 50 | 40 | 0 | | ablage=" << dir << "\n";
        plat_env_set("TROVPRINTERS", (dir + "/p.txt").c_str());
        plat_env_set("TROVPRINTPNG", (dir + "/seite-%d.png").c_str());
        plat_env_set("TEMP", dir.c_str());
        KVL_PRINTER_DEVICE = &port;
        // Repeats the 50, 40 and 300 of the settings line; the two have to agree.
        KVL_DEVICE_PAGE_SETTINGS = KVL_DEVICE_PAGE{0, 0, 0, 0, 50, 40, 300, 1};
        KVL_PRINT_SELECTION = 0;
    }
    void TearDown() override {
        // The context is released first, while the port, the driver and the environment are still
        // in place.
        Release_Printer_DC();
        KVL_CURRENT_DRIVER = nullptr;
        KVL_PRINTER_DEVICE = nullptr;
        for (const char* v : {"TROVPRINTERS", "TROVPRINTPNG", "TEMP"}) plat_env_unset(v);
    }
    // One page of the rows (depth, bytes) at rows 0, 1, ...; its pixels.
    std::vector<uint32_t> page(const std::vector<std::pair<int, std::vector<unsigned char>>>& rows, int* w) {
        EXPECT_EQ(Select_Printer_Driver(), 1);
        int width = 0, height = 0;
        EXPECT_EQ(Driver_Set_Page_Records(&width, &height), 1) << Printer_Last_Error();
        EXPECT_EQ(Driver_Begin_Page(), 1);
        for (const auto& r : rows) {
            int bytes_per_pixel = r.first == 1 ? 0 : r.first / 8;
            // The driver wants the length in pixels: 4 bytes at 1 bit are 32, 9 bytes at 24 bits
            // are 3, and 8 bytes at 32 bits are 2.
            int length = bytes_per_pixel ? int(r.second.size()) / bytes_per_pixel : int(r.second.size()) * 8;
            Driver_Put_Row(r.first, r.second.data(), length);
        }
        EXPECT_EQ(Driver_End_Page(), 1);
        EXPECT_EQ(Driver_End_Document(), 1) << Printer_Last_Error();
        std::vector<uint32_t> px;
        int h = 0;
        // Read only after the document has ended. The 1 is the page number put in for %d.
        EXPECT_EQ(plat_png_read((dir + "/seite-1.png").c_str(), px, w, &h), 0);
        return px;
    }
};

TEST_F(PrinterRows, RowsOfEveryDepthInEveryRowMode) {
    // Ink from pixel 8 in a 1-bit row, a red pixel in 24 and 32 bits, with
    // a white row between them.
    std::vector<std::pair<int, std::vector<unsigned char>>> rows = {
        {1, {0x00, 0xF0, 0x00, 0x00}},
        {1, {0x00, 0x00, 0x00}},
        {24, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {32, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}},
    };
    struct Mode {
        int top_down, optimised;
    } modes[] = {{1, 0}, {1, 1}, {0, 1}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(std::to_string(m.top_down) + std::to_string(m.optimised));
        // Set before the page is made, because port_mode passes these values on when it is asked
        // for the mode.
        g_top_down = m.top_down, g_optimised = m.optimised;
        int w = 0;
        std::vector<uint32_t> px = page(rows, &w);
        // The picture has the width of the page, 50 mm at 300 dots, however short the rows were.
        ASSERT_EQ(w, Mm_To_Pixels(50, 300));
        auto at = [&](int x, int y) { return px[size_t(y) * w + x]; };
        EXPECT_EQ(at(7, 0), 0xFFFFFFu);
        // 0xF0 in the second byte covers pixels 8 to 11.
        for (int x = 8; x < 12; ++x) EXPECT_EQ(at(x, 0), 0u) << x;
        EXPECT_EQ(at(12, 0), 0xFFFFFFu);
        EXPECT_EQ(at(8, 1), 0xFFFFFFu);
        // Colour rows keep their colour (blue, green, red in the row).
        EXPECT_EQ(at(0, 2), 0xFFFFFFu);
        EXPECT_EQ(at(1, 2), 0xFF0000u);
        EXPECT_EQ(at(2, 2), 0xFFFFFFu);
        EXPECT_EQ(at(1, 3), 0xFF0000u);
        EXPECT_EQ(at(0, 3), 0xFFFFFFu);
        // Removed so that the next mode cannot pass on the page left by this one.
        std::filesystem::remove(dir + "/seite-1.png");
    }
}

TEST_F(PrinterRows, SeventeenRowsLeaveInTwoBands) {
    g_top_down = 0, g_optimised = 1;
    std::vector<std::pair<int, std::vector<unsigned char>>> rows;
    // Each row has a single dot, one place further right than in the row before, starting again
    // after eight.
    for (int i = 0; i < 17; ++i) rows.push_back({1, {static_cast<unsigned char>(0x80 >> (i % 8))}});
    int w = 0;
    std::vector<uint32_t> px = page(rows, &w);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(px[size_t(i) * w + i % 8], 0u) << i;
        // The dot to the right belongs to the next row, so a page shifted by one row fails: row 9
        // has dot 1 black and dot 2 white.
        EXPECT_EQ(px[size_t(i) * w + (i + 1) % 8], 0xFFFFFFu) << i;
    }
}

} // namespace
