// Scaling, the print range reader and the resolution folders.
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"

#include "plat/env.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The device has the same resolution both ways in these cases, yet x and y are listed apart
// because each has its own function.
struct ScaleCase {
    int dpi, length, x, y;
};

// At 300 dpi the factor is not quite 1: 100 becomes 101 and 1000 becomes 1010. At 180 dpi 100
// becomes 60, but a length of 1 stays 1 instead of vanishing, and negative lengths mirror the
// positive ones.
TEST(Scaling, LengthsInBasePixelsBecomeDevicePixels) {
    const ScaleCase cases[] = {
        {180, 0, 0, 0},     {180, 1, 1, 1},       {180, -1, -1, -1},   {180, 100, 60, 60},
        {180, -100, -60, -60}, {300, 100, 101, 101}, {300, 3, 3, 3},   {360, 100, 121, 121},
        {360, 50, 60, 60},  {300, 1000, 1010, 1010},
    };
    for (const ScaleCase& c : cases) {
        Set_Device_Resolution(c.dpi, c.dpi);
        EXPECT_EQ(Scale_To_Device_X(c.length), c.x) << c.dpi << " " << c.length;
        EXPECT_EQ(Scale_To_Device_Y(c.length), c.y) << c.dpi << " " << c.length;
        // Only the third argument decides the result here; it scales like a Y length whatever the
        // first two are.
        EXPECT_EQ(Scale_Line_Width(7, -3, c.length), c.y) << c.dpi << " " << c.length;
    }
}

// Only unequal resolutions show the crossing: with 180 and 360 an X length of 100 gives 121, the
// value for 360, and a Y length gives 60, the value for 180. Line widths go with Y.
TEST(Scaling, XTakesTheVerticalFactorAndYTheHorizontal) {
    Set_Device_Resolution(180, 360);
    EXPECT_EQ(Scale_To_Device_X(100), 121);
    EXPECT_EQ(Scale_To_Device_Y(100), 60);
    EXPECT_EQ(Scale_Line_Width(0, 1, 100), 60);
    // The resolution is global and outlives the test.
    Set_Device_Resolution(300, 300);
}

TEST(Scaling, MillimetresToPixels) {
    EXPECT_EQ(Mm_To_Pixels(25.4f, 300), 300);
    EXPECT_EQ(Mm_To_Pixels(10.0f, 180), 70); // trunc(1800 / 25.4) = 70
    // 210 * 300 / 25.4 is 2480.3, cut to 2480.
    EXPECT_EQ(Mm_To_Pixels(210.0f, 300), 2480);
    EXPECT_EQ(Mm_To_Pixels(0.0f, 360), 0);
    EXPECT_EQ(Mm_To_Pixels(0.05f, 300), 0); // trunc(15) / 25.4
}

struct NormCase {
    const char* in;
    const char* out;
};

// A hyphen survives only between two numbers, so "1-x5" and "1--5" both become "1,5". Other
// characters act as separators; runs of them merge into one comma, and those at either end
// disappear.
TEST(PageList, Normalising) {
    const NormCase cases[] = {
        {"1 3", "1,3"},       {"2 - 5;9", "2-5,9"}, {"1-x5", "1,5"},   {"  4  ", "4"},
        {"x7-9.", "7-9"},     {"1--5", "1,5"},      {"abc", ""},       {"12,,13", "12,13"},
        {"3 -5 , 8", "3-5,8"},
    };
    for (const NormCase& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        Normalize_Page_List(buf);
        std::string want = c.out;
        // The list is rewritten in place and keeps its length, the rest being filled with spaces:
        // "1-x5" becomes "1,5" and one space.
        want.resize(std::strlen(c.in), ' ');
        EXPECT_EQ(std::string(buf), want) << c.in;
    }
}

// The spans stand in the order of the list, while first and last are the smallest and largest page
// over all of them.
struct RangeCase {
    const char* list;
    int first_page, offset;
    std::vector<KVL_PAGE_SPAN> spans;
    int first, last;
};

// A backward span such as 3-1 is dropped. The first page cuts off what lies below it, so 2-4 from
// page 3 gives 3-4, and the offset moves 2-3 to 12-13. "9,2-3" keeps its order though it starts at
// 2. An empty list ends at 0, before its start at 1, so no page fits.
TEST(PageList, ReadingTheSelectedPages) {
    const RangeCase cases[] = {
        {"3-1,5", 1, 0, {{5, 5}}, 5, 5},
        {"2-4", 3, 0, {{3, 4}}, 3, 4},
        {"4", 1, 0, {{4, 4}}, 4, 4},
        {"2-5;9", 1, 0, {{2, 5}, {9, 9}}, 2, 9},
        {"9,2-3", 1, 0, {{9, 9}, {2, 3}}, 2, 9},
        {"2-3", 1, 10, {{12, 13}}, 12, 13},
        {"1-2,x", 1, 0, {{1, 2}}, 1, 2},
        {"", 1, 0, {}, 1, 0},
    };
    for (const RangeCase& c : cases) {
        KVL_DEVICE_RANGE = {};
        // The page list counts only under this setting; a whole-document range ignores it.
        KVL_DEVICE_RANGE.range = KVL_RANGE_SELECTED;
        std::strcpy(KVL_DEVICE_RANGE.page_list, c.list);
        Parse_Page_Range(c.first_page, c.offset);
        // Stops the test on a wrong count, since the loop below indexes the list by the expected
        // one.
        ASSERT_EQ(KVL_PAGE_LIST_COUNT, int(c.spans.size())) << c.list;
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(KVL_PAGE_LIST[i].from, c.spans[i].from) << c.list;
            EXPECT_EQ(KVL_PAGE_LIST[i].to, c.spans[i].to) << c.list;
        }
        EXPECT_EQ(KVL_FIRST_PAGE, c.first) << c.list;
        EXPECT_EQ(KVL_LAST_PAGE, c.last) << c.list;
    }
    Clear_Page_Range();
}

TEST(PageList, ManyRangesGrowTheList) {
    KVL_DEVICE_RANGE = {};
    KVL_DEVICE_RANGE.range = KVL_RANGE_SELECTED;
    std::string s;
    for (int i = 1; i <= 30; ++i) s += std::to_string(2 * i) + ",";
    // Guards the strcpy into the fixed array: the thirty numbers and their commas take 86
    // characters.
    ASSERT_LT(s.size(), sizeof KVL_DEVICE_RANGE.page_list);
    std::strcpy(KVL_DEVICE_RANGE.page_list, s.c_str());
    Parse_Page_Range(1, 0);
    // The comma at the end of the text adds no entry of its own.
    EXPECT_EQ(KVL_PAGE_LIST_COUNT, 30);
    EXPECT_EQ(KVL_LAST_PAGE, 60);
    EXPECT_TRUE(Page_Number_In_Range(44));
    EXPECT_FALSE(Page_Number_In_Range(45));
    char text[200];
    Format_Page_Range(text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 8), "2,4,6,8,");
    Clear_Page_Range();
}

// A count of -1 means there is no list, as opposed to 0 for an empty one. The first page is 3 + 2
// = 5, and the end is set 999999 pages further on.
TEST(PageList, WholeDocumentSelectionAndMirroring) {
    KVL_DEVICE_RANGE = {};
    KVL_DEVICE_RANGE.duplex_mode = KVL_DUPLEX_SWAP_SIDES;
    EXPECT_EQ(Parse_Page_Range(3, 2), 0);
    EXPECT_EQ(KVL_PAGE_LIST_COUNT, -1);
    EXPECT_EQ(KVL_FIRST_PAGE, 5);
    EXPECT_EQ(KVL_LAST_PAGE, 5 + 999999);
    EXPECT_EQ(KVL_MIRROR_LEFT_RIGHT, 1);
    EXPECT_EQ(KVL_MIRROR_TOP_BOTTOM, 0);

    KVL_DEVICE_RANGE.duplex_mode = KVL_DUPLEX_SWAP_TOP_BOTTOM;
    Parse_Page_Range(1, 0);
    EXPECT_EQ(KVL_MIRROR_LEFT_RIGHT, 0);
    EXPECT_EQ(KVL_MIRROR_TOP_BOTTOM, 1);

    // A selection of odd or even pages never mirrors.
    KVL_DEVICE_RANGE.selection = 2;
    // The result is the selection itself, 2 for even pages. The page test then applies it on top
    // of the range, so 4 passes and 3 does not.
    EXPECT_EQ(Parse_Page_Range(1, 0), 2);
    EXPECT_EQ(KVL_MIRROR_TOP_BOTTOM, 0);
    EXPECT_TRUE(Page_Number_In_Range(4));
    EXPECT_FALSE(Page_Number_In_Range(3));
    char text[40];
    Format_Page_Range(text, sizeof text);
    // The text shows the bounds only, 1 and 1 + 999999, with no sign of the even-page selection.
    EXPECT_STREQ(text, "1-1000000");

    KVL_DEVICE_RANGE = {};
    KVL_DEVICE_RANGE.range = KVL_RANGE_SELECTED;
    KVL_DEVICE_RANGE.selection = 1;
    std::strcpy(KVL_DEVICE_RANGE.page_list, "2-3 5");
    Parse_Page_Range(1, 0);
    Format_Page_Range(text, sizeof text);
    EXPECT_STREQ(text, "2-3,5");
    // A page must pass both tests: 2 is in the list but even, and 4 is neither odd nor listed,
    // while 3 and 5 are both.
    EXPECT_FALSE(Page_Number_In_Range(2));
    EXPECT_TRUE(Page_Number_In_Range(3));
    EXPECT_TRUE(Page_Number_In_Range(5));
    EXPECT_FALSE(Page_Number_In_Range(4));
    KVL_DEVICE_RANGE = {};
    Clear_Page_Range();
}

// Whole multiples of 300 or 360 go to that class, so 600 gives 300 and 720 gives 360. The rest go
// by size: up to 239 gives 180, 240 gives 300 and 400 gives 360. An unset resolution of 0 counts
// as 300.
TEST(PageGeometry, ResolutionClasses) {
    const int cases[][2] = {{0, 300},    {150, 180},  {180, 180},  {300, 300},  {360, 360},
                            {400, 360},  {600, 300},  {720, 360},  {1200, 300}, {1440, 360},
                            {2400, 300}, {2880, 360}, {239, 180},  {240, 300}};
    for (const auto& c : cases) EXPECT_EQ(Resolution_Class(c[0]), c[1]) << c[0];
}

// Lengths are in millimetres; the unprintable borders and the origin stay 0 until a test sets
// them.
KVL_PAGE_RECORD a4(float left, float right, float top, float bottom) {
    KVL_PAGE_RECORD p{};
    p.left = left, p.right = right, p.top = top, p.bottom = bottom;
    p.paper_width = 210, p.paper_height = 297;
    return p;
}

// Even pages swap the sides: 25.4 mm on the left gives 300 pixels for odd pages, and the right
// margin of 12.7 mm gives 150 for even ones. Top and bottom swap in the same way, so the print
// area is equal on both.
TEST(PageGeometry, MarginsOfOddAndEvenPages) {
    Set_Device_Resolution(300, 300);
    KVL_PRINT_SELECTION = 0;
    KVL_PAGE_RECORD p = a4(25.4f, 12.7f, 10, 20);
    Compute_Page_Margins(&p, 0, 0);
    EXPECT_EQ(KVL_LEFT_MARGIN_ODD, 300);
    EXPECT_EQ(KVL_LEFT_MARGIN_EVEN, 150);
    EXPECT_EQ(KVL_PRINT_WIDTH, Mm_To_Pixels(210 - 25.4f - 12.7f, 300));
    EXPECT_EQ(KVL_TOP_MARGIN_ODD, Mm_To_Pixels(10, 300));
    EXPECT_EQ(KVL_TOP_MARGIN_EVEN, Mm_To_Pixels(20, 300));
    EXPECT_EQ(KVL_PRINT_HEIGHT, Mm_To_Pixels(267, 300));
    EXPECT_EQ(KVL_LEFT_MARGIN, 300);
    // Even pages only: every printed page takes the right margin on the left.
    KVL_PRINT_SELECTION = 2;
    // The selection is read inside the call, so it has to be set first. The odd and even left
    // margins trade places compared with the call above.
    Compute_Page_Margins(&p, 0, 0);
    EXPECT_EQ(KVL_LEFT_MARGIN, 150);
    EXPECT_EQ(KVL_LEFT_MARGIN_EVEN, 300);
    KVL_PRINT_SELECTION = 0;
    // Unprintable borders raise the margins; the origin shifts them; the
    // extra room narrows the page.
    p = a4(2, 2, 2, 2);
    p.unprintable_left = 5, p.origin_x = 4, p.origin_y = 3;
    Compute_Page_Margins(&p, 10, 0);
    // The left margin of 2 mm is raised to the unprintable 5, then the origin takes off 4, leaving
    // 1. The top gives 2 - 3 and stops at 0. The width uses the raised margin but not the origin.
    EXPECT_EQ(KVL_LEFT_MARGIN_ODD, Mm_To_Pixels(1, 300));
    EXPECT_EQ(KVL_LEFT_MARGIN_EVEN, 0); // 2 - 4 mm: below 0
    EXPECT_EQ(KVL_TOP_MARGIN_ODD, 0);
    EXPECT_EQ(KVL_PRINT_WIDTH, Mm_To_Pixels(210 - 5 - 2 - 10, 300));
    // The job's own margins come first.
    const float job[4] = {30, 10, 15, 15};
    // The global holds a bare pointer to this local array, so it is cleared again before the test
    // ends. The first value is the left margin: 30 - 4 = 26 mm.
    KVL_JOB_MARGINS = job;
    Compute_Page_Margins(&p, 0, 0);
    EXPECT_EQ(KVL_LEFT_MARGIN_ODD, Mm_To_Pixels(26, 300));
    KVL_JOB_MARGINS = nullptr;
}

// An installation with DATA, EXEC and TROVTOP in a temporary folder.
class Folders : public ::testing::Test {
protected:
    TempDir dir{"kvlfolders"};
    // Just the 300 dpi folder exists at the start. The language and picture names are globals that
    // change the lookup, so they are emptied before and after each test.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        plat_env_set("DATA", (dir / "DATA").c_str());
        plat_env_set("EXEC", (dir / "EXEC").c_str());
        plat_env_set("TROVTOP", (dir / "TOP").c_str());
        std::filesystem::create_directories(dir / "DATA/F300X300");
        KVL_PRINT_LANGUAGE.clear();
        KVL_HEADER_PICTURE_NAME.clear();
    }
    void TearDown() override {
        KVL_PRINT_LANGUAGE.clear();
        KVL_HEADER_PICTURE_NAME.clear();
    }
    void mkdir(const std::string& rel) { std::filesystem::create_directories(dir / rel); }
    // Expected names mix a system path with the backslashes the folder code appends, whereas mkdir
    // takes forward slashes for the same folders.
    std::string sys(const std::string& rel) { return dir.path() + "/" + rel; }
};

// The name is not classed first: 600 gets the 360 folder here, although Resolution_Class puts 600
// in 300.
TEST_F(Folders, ResolutionFolderNames) {
    EXPECT_STREQ(Resolution_Folder_Name(180), "\\F180X180");
    EXPECT_STREQ(Resolution_Folder_Name(300), "\\F300X300");
    EXPECT_STREQ(Resolution_Folder_Name(360), "\\F360X360");
    EXPECT_STREQ(Resolution_Folder_Name(600), "\\F360X360");
}

// The base folder is taken without a look at the disk, since F180X180 is never created here.
// Numbers 0 to 4 are the alternatives, and 5 gives an empty text.
TEST_F(Folders, WithoutProgramEverythingIsTheBaseFolder) {
    Set_Resolution_Folders(180, nullptr);
    std::string base = sys("DATA") + "\\F180X180";
    EXPECT_EQ(KVL_FOLDERS.base, base);
    EXPECT_EQ(KVL_FOLDERS.layout, base);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Font_Folder_Alternative(n), base) << n;
    EXPECT_EQ(KVL_FOLDERS.no_independent_folder, 1);
    EXPECT_EQ(Font_Folder_Alternative(5), "");
}

// The search goes from special to general: language folders, program folders, then the base. The
// resolution-free folder has no englisch subfolder, so alternative 1 falls back to the folder
// itself and equals alternative 3. The layout folder is used because TOP/layout exists, though its
// F300X300 does not.
TEST_F(Folders, ProgramAndLanguageFoldersWhenTheyExist) {
    mkdir("EXEC/statik/F300X300/englisch");
    mkdir("EXEC/statik/F___X___");
    mkdir("TOP/layout");
    KVL_PRINT_LANGUAGE = "englisch";
    Set_Resolution_Folders(300, "statik");
    std::string prog = sys("EXEC") + "\\statik";
    EXPECT_EQ(KVL_FOLDERS.layout, sys("TOP") + "\\layout\\F300X300");
    EXPECT_EQ(Font_Folder_Alternative(0), prog + "\\F300X300\\englisch");
    EXPECT_EQ(Font_Folder_Alternative(1), prog + "\\F___X___");
    EXPECT_EQ(Font_Folder_Alternative(2), prog + "\\F300X300");
    EXPECT_EQ(Font_Folder_Alternative(3), prog + "\\F___X___");
    EXPECT_EQ(Font_Folder_Alternative(4), sys("DATA") + "\\F300X300");
    EXPECT_EQ(KVL_FOLDERS.no_independent_folder, 0);
}

// The program folder alone is not enough. With neither subfolder present, both program entries
// become the base and the flag reports that there is no resolution-free folder.
TEST_F(Folders, MissingProgramFoldersFallBack) {
    mkdir("EXEC/statik");
    Set_Resolution_Folders(360, "statik");
    std::string base = sys("DATA") + "\\F360X360";
    EXPECT_EQ(KVL_FOLDERS.program_res, base);
    EXPECT_EQ(KVL_FOLDERS.program_indep, base);
    EXPECT_EQ(KVL_FOLDERS.no_independent_folder, 1);
    EXPECT_EQ(Font_Folder_Alternative(0), base);
}

TEST_F(Folders, HeaderPictureIsLookedUpInTheLanguageFoldersFirst) {
    mkdir("EXEC/statik/F180X180");
    mkdir("EXEC/statik/F___X___");
    KVL_HEADER_PICTURE_NAME = "KOPF.BMP";
    Set_Resolution_Folders(180, "statik");
    // The picture exists nowhere yet, but the resolution-free path is still given as the last
    // resort.
    EXPECT_EQ(KVL_FOLDERS.header_picture, sys("EXEC") + "\\statik\\F___X___\\KOPF.BMP");
    // An empty file will do, as only its presence matters. The lookup happens when the folders are
    // set, so they must be set again for it to count.
    FILE* f = std::fopen((dir / "EXEC/statik/F180X180/KOPF.BMP").c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    Set_Resolution_Folders(180, "statik");
    EXPECT_EQ(KVL_FOLDERS.header_picture, sys("EXEC") + "\\statik\\F180X180\\KOPF.BMP");
}

} // namespace
