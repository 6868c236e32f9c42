// The viewer's files: the run-length code of page rows, the records the
// driver layer writes in viewer-file mode, the control lines held until
// content is placed, the page index, the page geometry line, and the state
// a block saves and puts back.
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads all that was written so far and leaves the position at the end, so the writer can go on.
// The flush and the seeks are needed because C streams require one between writing and reading. A
// short read gives an empty string.
std::string text_of(FILE* f) {
    std::fflush(f);
    long end = std::ftell(f);
    std::string s(size_t(end > 0 ? end : 0), '\0');
    std::rewind(f);
    if (!s.empty() && std::fread(&s[0], 1, s.size(), f) != s.size()) s.clear();
    std::fseek(f, 0, SEEK_END);
    return s;
}

Bytes bytes_of(FILE* f) {
    std::string s = text_of(f);
    return Bytes(s.begin(), s.end());
}

Bytes code(const Bytes& units, int unit) {
    Bytes out;
    // The coder counts units, not bytes: six bytes of colour are two units.
    Viewer_Code_Runs(units.data(), int(units.size()) / unit, unit, &out);
    return out;
}

Bytes repeat(int n, unsigned char b) { return Bytes(size_t(n), b); }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes counting(int n, int from = 0) {
    Bytes out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(from + i));
    return out;
}

TEST(ViewerRuns, CodesAsTheViewerReadsThem) {
    // A header below 128 is followed by that many single units; above 128 it is followed by one
    // unit to repeat header - 128 times. So 200 equal bytes are 0xFF (127) and 0xC9 (73). In the
    // case of 127 literals the last one equals the next byte, so it leaves the literal run, which
    // becomes 0x7E, and joins the pair as 0x82.
    struct Case {
        const char* what;
        Bytes units;
        int unit;
        Bytes coded;
    } cases[] = {
        {"one byte", {0xFF}, 1, {0x01, 0xFF}},
        {"eight equal bytes", repeat(8, 0x55), 1, {0x88, 0x55}},
        {"a pair after a literal", {0xA, 0xB, 0xB}, 1, {0x01, 0xA, 0x82, 0xB}},
        {"a pair after two literals", {0xA, 0xB, 0xC, 0xC, 0xD}, 1, {0x02, 0xA, 0xB, 0x82, 0xC, 0x01, 0xD}},
        {"a repeat, then something else", {7, 7, 7, 9}, 1, {0x83, 7, 0x01, 9}},
        {"literal runs end at 127", counting(130), 1, cat({{0x7F}, counting(127), {0x03}, counting(3, 127)})},
        {"repeats end at 127", repeat(200, 0x11), 1, {0xFF, 0x11, 0xC9, 0x11}},
        {"127 literals, then a pair", cat({counting(127), {126}}), 1, cat({{0x7E}, counting(126), {0x82, 126}})},
        {"two colour literals", cat({repeat(3, 1), {1, 2, 3}}), 3, {0x02, 1, 1, 1, 1, 2, 3}},
        {"a colour pair", {1, 2, 3, 1, 2, 3}, 3, {0x82, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(code(c.units, c.unit), c.coded) << c.what;
    Bytes none;
    Viewer_Code_Runs(nullptr, 0, 1, &none);
    EXPECT_TRUE(none.empty());
}

class ViewerFiles : public ::testing::Test {
protected:
    // Temporary files, opened anew for each test and removed when they are closed.
    FILE* control = std::tmpfile();
    FILE* data = std::tmpfile();
    void SetUp() override {
        ASSERT_NE(control, nullptr);
        ASSERT_NE(data, nullptr);
        Clear_Page_Range();
        KVL_PRINT_SELECTION = 0;
        KVL_PAGE_NUMBER = 1;
        Open_Viewer_Files(control, data);
        // Switched on only after the files are open, and off again in TearDown before they are
        // closed.
        KVL_VIEWER_FILE_MODE = 1;
    }
    void TearDown() override {
        KVL_VIEWER_FILE_MODE = 0;
        Close_Viewer_Files();
        // Closed after Close_Viewer_Files, because until then the viewer code still holds these
        // pointers.
        std::fclose(control);
        std::fclose(data);
        Clear_Page_Range();
    }
};

TEST_F(ViewerFiles, PagesReachTheDataFileThroughTheDriverLayer) {
    ASSERT_EQ(Driver_Begin_Page(), 1);
    const unsigned char blank[2] = {0, 0}, half[2] = {0xFF, 0x00};
    // Each blank row still counts. The first row with content is therefore preceded by a record
    // with its number, 2, as four bytes, lowest first.
    Driver_Put_Row(1, blank, 16); // blank rows write nothing
    Driver_Put_Row(1, blank, 16);
    Driver_Put_Row(1, half, 16);
    // 200 grey pixels of a 24-bit row, then white.
    Bytes colour(300 * 3, 0xFF);
    // The raster holds blue, green, red and the file red, green, blue, so 10 20 30 is written as
    // 30 20 10. The 200 pixels are coded as 127 + 73, and the white ones after them are left out.
    for (int x = 0; x < 200; ++x) colour[size_t(x) * 3] = 0x10, colour[size_t(x) * 3 + 1] = 0x20, colour[size_t(x) * 3 + 2] = 0x30;
    Driver_Put_Row(24, colour.data(), 300);
    // A 32-bit pixel whose fourth byte is not 0 is not white.
    const unsigned char rgba[8] = {0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x00};
    // The second pixel is white and is dropped; the first is written with its three colour bytes
    // only.
    Driver_Put_Row(32, rgba, 2);
    ASSERT_EQ(Driver_End_Page(), 1);
    const Bytes want = {2, 2, 0, 0, 0,                    // row 2 comes next
                        4, 2, 0, 0, 0, 0x01, 0xFF,        // FF 00: one literal byte
                        3, 8, 0, 0, 0, 0xFF, 0x30, 0x20, 0x10, 0xC9, 0x30, 0x20, 0x10, // red, green, blue
                        3, 4, 0, 0, 0, 0x01, 0xFF, 0xFF, 0xFF,
                        0};
    EXPECT_EQ(bytes_of(data), want);
    EXPECT_EQ(text_of(control), " 3: 1 0\n");
}

TEST_F(ViewerFiles, EachPageIsIndexedOnceAtItsDataOffset) {
    // The single page-end byte puts page 2 at offset 1. Its row takes 1 tag, 4 length and 2 code
    // bytes, and with the page end page 5 starts at 9.
    Driver_Begin_Page(); // a blank page: its index line and a page end
    Driver_End_Page();
    KVL_PAGE_NUMBER = 2;
    Driver_Begin_Page();
    const unsigned char row[1] = {0x80};
    Driver_Put_Row(1, row, 8);
    Driver_End_Page();
    Driver_Begin_Page(); // the same number again: no second line
    KVL_PAGE_NUMBER = 5;
    Driver_Begin_Page();
    EXPECT_EQ(text_of(control), " 3: 1 0\n 3: 2 1\n 3: 5 9\n");
    EXPECT_EQ(bytes_of(data), Bytes({0, 4, 2, 0, 0, 0, 0x01, 0x80, 0}));
}

TEST_F(ViewerFiles, LinesWaitForContentAndFollowThePageIndex) {
    Viewer_Ctrl_Text(22, "Tabelle 1");
    // Held in memory: the control file stays empty until content is placed.
    Viewer_Ctrl_Int(27, 4);
    EXPECT_EQ(text_of(control), "");
    Driver_Begin_Page(); // the page output before the content comes
    Flush_Viewer_Ctrl_Buffer();
    Viewer_Ctrl_Text(23, "Bild");
    Flush_Viewer_Ctrl_Buffer(); // " 5:" only once
    // Added after the last flush, so it waits for Write_Viewer_Ctrl_Pending. Codes of one digit
    // are padded to two places.
    Viewer_Ctrl_Text(2, "Ende");
    EXPECT_EQ(text_of(control), " 3: 1 0\n 5:\n22:Tabelle 1\n27:4\n23:Bild\n");
    Write_Viewer_Ctrl_Pending();
    EXPECT_EQ(text_of(control), " 3: 1 0\n 5:\n22:Tabelle 1\n27:4\n23:Bild\n 2:Ende\n");
}

TEST_F(ViewerFiles, ContentOutsideThePrintRangeWritesNoContentLine) {
    KVL_FIRST_PAGE = 3;
    // Page 1 lies before the first page to print, so this flush writes nothing and the " 5:" is
    // still to come for page 3.
    Flush_Viewer_Ctrl_Buffer();
    KVL_PAGE_NUMBER = 3;
    Viewer_Ctrl_Text(22, "Drei");
    Flush_Viewer_Ctrl_Buffer();
    EXPECT_EQ(text_of(control), " 5:\n22:Drei\n");
}

TEST_F(ViewerFiles, LongLinesAreCutButKeepTheirEnd) {
    Viewer_Ctrl_Text(2, std::string(1500, 'x').c_str());
    Viewer_Ctrl_Int(25, 0);
    Write_Viewer_Ctrl_Pending();
    const std::string got = text_of(control);
    // The cut line is " 2:", 995 times x and the line feed, 999 bytes together. The second line
    // must start right behind it.
    ASSERT_EQ(got.size(), 999u + 5u);
    EXPECT_EQ(got.substr(0, 3), " 2:");
    EXPECT_EQ(got[998], '\n');
    EXPECT_EQ(got.substr(999), "25:0\n");
}

TEST_F(ViewerFiles, BlockStateTakesBackWhatFollowedIt) {
    Viewer_Ctrl_Text(22, "Vorher");
    Driver_Begin_Page();
    // Taken while "Vorher" is still held and the page line is already written. Restoring cuts the
    // file back to this point and holds "Vorher" again, while both lines of the block are gone.
    VIEWER_CTRL_STATE* state = Save_Viewer_Ctrl_State();
    ASSERT_NE(state, nullptr);
    Viewer_Ctrl_Text(22, "Im Block");
    Flush_Viewer_Ctrl_Buffer();
    Viewer_Ctrl_Text(2, "Spaeter");
    Restore_Viewer_Ctrl_State(state);
    EXPECT_EQ(text_of(control), " 3: 1 0\n");
    Flush_Viewer_Ctrl_Buffer(); // " 5:" again: its first writing was cut off
    EXPECT_EQ(text_of(control), " 3: 1 0\n 5:\n22:Vorher\n");
    EXPECT_EQ(Free_Viewer_Ctrl_State(state), nullptr);

    // A state of another file, or one without a position, does nothing.
    VIEWER_CTRL_STATE* other = Save_Viewer_Ctrl_State();
    ASSERT_NE(other, nullptr);
    FILE* second = std::tmpfile();
    Open_Viewer_Files(second, data);
    Viewer_Ctrl_Text(2, "Zweite");
    Restore_Viewer_Ctrl_State(other);
    Restore_Viewer_Ctrl_State(nullptr);
    Write_Viewer_Ctrl_Pending();
    EXPECT_EQ(text_of(second), " 2:Zweite\n");
    Free_Viewer_Ctrl_State(other);
    Close_Viewer_Files();
    std::fclose(second);
    // With no file open a state is still handed out, marked invalid, and it has to be freed like
    // any other.
    VIEWER_CTRL_STATE* none = Save_Viewer_Ctrl_State();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->invalid);
    Free_Viewer_Ctrl_State(none);
}

TEST_F(ViewerFiles, PageGeometryLineComesFirst) {
    KVL_DEVICE_PAGE& page = KVL_DEVICE_PAGE_SETTINGS;
    // The settings are global, so they are copied here and put back at the end.
    const KVL_DEVICE_PAGE saved = page;
    page = KVL_DEVICE_PAGE{};
    page.left = 25.4f, page.right = 12.7f, page.top = 10, page.bottom = 20;
    page.paper_width = 210, page.paper_height = 297;
    page.printer_resolution = 600; // class 300
    struct Case {
        int duplex;
        const char* flags;
    } cases[] = {{0, "0 0"}, {KVL_DUPLEX_SWAP_SIDES, "1 0"}, {KVL_DUPLEX_SWAP_TOP_BOTTOM, "0 1"}};
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        Open_Viewer_Files(f, data);
        KVL_DEVICE_RANGE.duplex_mode = c.duplex;
        int w = 0, h = 0;
        EXPECT_EQ(Setup_Page_Geometry(&w, &h, f), 1);
        EXPECT_EQ(w, Mm_To_Pixels(210 - 25.4f - 12.7f, 300));
        EXPECT_EQ(h, Mm_To_Pixels(297 - 10 - 20, 300));
        // After the size and the resolution come the margins left, top, right and bottom at 300
        // dpi: 25.4 mm are 300, 10 mm 118, 12.7 mm 150 and 20 mm 236.
        EXPECT_EQ(text_of(f), " 0: " + std::to_string(w) + " " + std::to_string(h) + " 300 118 150 236 " +
                                  c.flags + "\n");
        Close_Viewer_Files();
        std::fclose(f);
    }
    // Without the control file nothing is written.
    Open_Viewer_Files(control, data);
    int w = 0, h = 0;
    Setup_Page_Geometry(&w, &h);
    EXPECT_EQ(text_of(control), "");
    KVL_DEVICE_RANGE.duplex_mode = 0;
    page = saved;
}

} // namespace
