// A list set into the viewer's files holds the very rows a driver gets for
// it, page by page; the control lines of a block that moves to the next
// page come once, after the index line of the page it left.
#include "kvl_test_util.h"

#include "kvl/furniture.h"

#include "viewer_test_util.h"

#include <sstream>

namespace {

// One entry for each begin_page call. capture_row appends to the last entry, so a page has to be
// begun before a row is put.
std::vector<std::vector<ViewerRow>> driver_pages;
int driver_row = 0;

int capture_begin() {
    driver_pages.emplace_back();
    driver_row = 0;
    return 1;
}
int capture_row(int depth, const unsigned char* row, int length) {
    ViewerRow r;
    r.number = driver_row++;
    r.depth = depth;
    // Rows of depth 1 pack eight pixels to a byte and round up, so 9 pixels take 2 bytes; at depth
    // 24, 10 pixels take 30.
    r.bytes.assign(row, row + (depth == 1 ? (length + 7) / 8 : length * depth / 8));
    driver_pages.back().push_back(r);
    return 1;
}
int capture_skip(int n) {
    // The number is absolute: after a skip to 40 the next captured row is number 40, and the rows
    // left out get no entry.
    driver_row = n;
    return 1;
}

std::string lines(int from, int to) {
    std::string s = "#SHOWTEXT\n";
    for (int i = from; i <= to; ++i)
        s += " Zeile " + std::to_string(i) + " des Textes\n";
    return s + "#END_OF_TEXT\n";
}

class ViewerPages : public Interpreter {
  protected:
    void TearDown() override {
        // This also runs after a failed ASSERT, so an open control file or the viewer mode cannot
        // reach the next test.
        Close_Viewer_Ctrl_File();
        KVL_VIEWER_FILE_MODE = 0;
        Interpreter::TearDown();
    }
    void run(const std::string& path) {
        // Restarting both counters lets the same list be run twice in one test with the same page
        // numbering.
        KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
        Begin_KVL_Run();
        ASSERT_TRUE(Run_KVL_List(path.c_str()));
        End_KVL_Run();
    }
};

TEST_F(ViewerPages, DataFileHoldsThePrintedRowsAndBlockLinesComeOnce) {
    const std::string list = this->list("L.KVL", "#BOOKMARK\n1\n Anfang\n" + lines(1, 60) +
                                                     "#OPENBLOCK\n0\n#BOOKMARK\n1\n Block\n" +
                                                     lines(61, 90) + "#CLOSEBLOCK\n0\n");
    driver_pages.clear();
    driver.begin_page = capture_begin;
    driver.put_row = capture_row;
    driver.skip_to_row = capture_skip;
    run(list);
    ASSERT_EQ(driver_pages.size(), 2u); // the block went whole to page 2

    const std::string ctr = dir / "v.CTR", dat = dir / "v.DAT";
    ASSERT_TRUE(Open_Viewer_Ctrl_File(ctr.c_str(), dat.c_str()));
    KVL_VIEWER_FILE_MODE = 1;
    Viewer_Set_Last_Indexed_Page(0); // the run starts at page 1
    run(list);
    KVL_VIEWER_FILE_MODE = 0;
    Viewer_Ctrl_Printf(" 4: End of Dokument\n");
    Close_Viewer_Ctrl_File();

    std::ifstream d(dat, std::ios::binary);
    std::vector<ViewerPage> pages;
    ASSERT_TRUE(Decode_Viewer_Data(std::string(std::istreambuf_iterator<char>(d), {}), &pages));
    // Checked before the loops because they index driver_pages by the decoded page and row.
    ASSERT_EQ(pages.size(), driver_pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(pages[p].rows.size(), driver_pages[p].size()) << p;
        for (size_t r = 0; r < pages[p].rows.size(); ++r) {
            EXPECT_EQ(pages[p].rows[r].number, driver_pages[p][r].number) << p << "/" << r;
            EXPECT_EQ(pages[p].rows[r].bytes, driver_pages[p][r].bytes) << p << "/" << r;
        }
    }
    std::ifstream c(ctr, std::ios::binary);
    // Page 1 starts at offset 0 and page 2 at the offset the decoder found, so the control file is
    // checked against the data file itself.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(c), {}),
              " 5:\n22:Anfang\n 3: 1 0\n22:Block\n 3: 2 " + std::to_string(pages[1].offset) +
                  "\n 4: End of Dokument\n");
}

} // namespace
