// The device answer: the questions with their failures, the values of a
// device, the raster classes of printer resolutions, the paper codes, and
// the answer files that are refused.
#include "app_test_util.h"

#include <sstream>

namespace {

// Asks Write_Device_Info for answer files and compares their text. A question carries its code in
// the low 16 bits and a position or id above them; the answer is three counted groups of integers,
// reals and texts. The first integer is the result, 0 or 3 for a device not found, and the second
// the number of devices. The devices must be in the list, with the standard ones fixed, before a
// question goes out, since the answer is made from those globals.
class DeviceInfoTest : public AppTest {
protected:
    std::string answer() { return dir / "TEMP/#PRN0007.IFO"; }
    // The answer's groups as one line each: "ints|reals|texts".
    std::string ask(int query) {
        // An answer left from an earlier question must not be read as this one's.
        std::filesystem::remove(answer());
        EXPECT_EQ(Write_Device_Info(query, answer().c_str()), 1);
        std::istringstream in(read_file(answer()));
        std::string out, line;
        // Each group is a line with its count, then that many lines. So "2, 0, 3, 0, 0" on five
        // lines becomes "0 3||". A missing count line makes stoi throw, which fails the test.
        for (int g = 0; g < 3; ++g) {
            int n = 0;
            std::getline(in, line);
            n = std::stoi(line);
            if (g) out += "|";
            for (int i = 0; i < n; ++i) {
                std::getline(in, line);
                out += (i ? " " : "") + line;
            }
        }
        return out;
    }
    void three_devices() {
        add("Drucker", KVL_KIND_PRINTER, 1, "Buero");
        KVL_DEVICE* v = add("Viewer", KVL_KIND_VIEWER, 1);
        v->symbol = 13;
        KVL_DEVICE* t = add("Textdatei", KVL_KIND_TEXT_FILE);
        t->paper_format = 3;
        // Format 3 and margin 12 differ from the other devices' values, so they show up in the
        // answer as the seventh integer and the third real.
        t->settings.margin_top = 12;
        // Sheets as a list read from its file gives them (new devices
        // take the default printer's page).
        for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) {
            d->height = 297;
            d->width = 210;
        }
        Fix_Standard_Devices();
    }
};

TEST_F(DeviceInfoTest, QuestionsFindTheirDevice) {
    EXPECT_EQ(ask(0), "0 0||");
    EXPECT_EQ(ask(2), "3 0||");
    three_devices();
    const std::string printer =
        "0 3 0 0 1 1 0 600 600 300 300 1 0|297.000000 210.000000 10.000000 20.000000 10.000000 10.000000|Drucker Buero";
    struct Case {
        int query;
        std::string want;
    } cases[] = {
        {0, "0 3||"},
        {1 | 0 << 16, printer},
        {2, printer},
        {4 | 1 << 16, printer},
        {3, "0 3 1 1 1 1 0 300 300 300 300 2 13|297.000000 210.000000 10.000000 20.000000 10.000000 10.000000|Viewer "},
        {1 | 2 << 16, "0 3 2 2 0 1 3 300 300 300 300 3 0|297.000000 210.000000 12.000000 20.000000 10.000000 10.000000|Textdatei "},
        {1 | 5 << 16, "3 3||"},
        {4 | 9 << 16, "3 3||"},
        {5, "3 3||"},
    };
    // Code 1 counts positions from 0 and code 4 looks for an id, so 1 with 0 and 4 with 1 both
    // find the printer. The shift binds before the or. Failed questions still report the 3
    // devices.
    for (const Case& c : cases) EXPECT_EQ(ask(c.query), c.want) << std::hex << c.query;
    // No standard viewer any more.
    KVL_CURRENT_DEVICE = KVL_STANDARD_VIEWER;
    Delete_Device();
    EXPECT_EQ(ask(3), "3 2||");
}

TEST_F(DeviceInfoTest, RasterClassesOfPrinterResolutions) {
    struct Case {
        int dpi, raster;
    } cases[] = {{100, 180}, {239, 180}, {240, 300}, {329, 300},  {330, 360},  {449, 360},  {450, 300},
                 {600, 300}, {659, 300}, {660, 360}, {720, 360},  {799, 360},  {800, 360},  {1200, 300},
                 {1440, 360}, {2400, 300}};
    std::string lines;
    // One printer per row, named after its dpi, so that add can pick it by name; the list has to
    // be written before the first add.
    for (const Case& c : cases)
        lines += "P" + std::to_string(c.dpi) + " | " + std::to_string(c.dpi) + " | 210 | 297 | 0 |\n";
    write_file(dir / "drucker.txt", lines);
    for (const Case& c : cases) {
        Clear_Device_List();
        add("d", KVL_KIND_PRINTER, 1, ("P" + std::to_string(c.dpi)).c_str());
        Fix_Standard_Devices();
        // Only the thirteen integers are read; the last extraction stops at the bar. Index 7 is
        // the printer's resolution, 9 and 10 are the raster class. The rows sit on both sides of
        // the changes at 240, 330, 450 and 660. Higher up no single bound will do: 1200 and 2400
        // give 300, but 1440 between them gives 360.
        std::istringstream in(ask(2));
        std::vector<int> v(13);
        for (int& x : v) in >> x;
        EXPECT_EQ(v[7], c.dpi) << c.dpi;
        EXPECT_EQ(v[9], c.raster) << c.dpi;
        EXPECT_EQ(v[10], c.raster) << c.dpi;
    }
}

TEST_F(DeviceInfoTest, PaperCodesOfPrinterSheets) {
    struct Case {
        double height, width;
        int code;
    } cases[] = {{296.999, 210.004, 0}, {297, 210, 0},   {210, 297, 1},     {420, 297, 2},
                 {297, 420, 3},         {296.99, 210, 4}, {297, 210.006, 4}, {594, 420, 4}};
    // Height comes first. A width 0.004 mm off still counts as 210, 0.006 mm off does not and
    // gives 4, the code for other sheets.
    for (const Case& c : cases) EXPECT_EQ(Sheet_Paper_Code(c.height, c.width), c.code) << c.height << "x" << c.width;
    // A PDF writer's code is worked out from its sheet as for a printer, whereas the text file in
    // three_devices answers with its paper_format.
    KVL_DEVICE* d = add("d", KVL_KIND_PDF_WRITER, 0, "Buero");
    d->height = 296.999;
    d->width = 210.004;
    d->paper_format = 4; // not what a printer's code comes from
    std::istringstream in(ask(4 | d->id << 16));
    std::vector<int> v(13);
    for (int& x : v) in >> x;
    EXPECT_EQ(v[3], KVL_KIND_PDF_WRITER);
    EXPECT_EQ(v[6], 0);
}

TEST_F(DeviceInfoTest, OnlyTheAnswerFileInTempIsWritten) {
    three_devices();
    std::string outside = dir / "DRAM/DEVICES.KVL";
    write_file(outside, "bleibt\n");
    const std::string t = dir / "TEMP/";
    // The name has to be #PRN, four digits and .IFO, directly in TEMP; the rows break one of these
    // conditions at a time.
    for (const std::string& path : {outside, t + "#PRN7.IFO", t + "#PRNabcd.IFO", t + "x/#PRN0001.IFO",
                                     t + "#PRN0001.TXT", t + "../DRAM/#PRN0001.IFO", std::string()}) {
        EXPECT_EQ(Write_Device_Info(0, path.c_str()), 0) << path;
        EXPECT_NE(console_text().find("keine Antwort"), std::string::npos) << path;
    }
    EXPECT_EQ(read_file(outside), "bleibt\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "DRAM/#PRN0001.IFO"));
    // Not through a link planted in TEMP either.
    std::filesystem::create_symlink(outside, t + "#PRN0002.IFO");
    EXPECT_EQ(Write_Device_Info(0, (t + "#PRN0002.IFO").c_str()), 0);
    EXPECT_EQ(read_file(outside), "bleibt\n");
    // The Windows form of the path is taken.
    EXPECT_EQ(Write_Device_Info(0, (t + "#PRN0003.IFO").c_str()), 1);
    EXPECT_EQ(read_file(t + "#PRN0003.IFO"), "2\n0\n3\n0\n0\n");
}

} // namespace
