// The user document file byte for byte, its reading (with and without the
// USERDOC line, broken and unknown records), the picture numbers and file
// names, and the element list's deletions and moves.
#include "document.h"

#include "plat/path.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace test_blattwerk_document {

namespace fs = std::filesystem;

// Every test works on the one global DOCUMENT and on relative file names. The fixture therefore
// gives each test its own folder as working directory and an empty document, and undoes both
// afterwards.
class BlattwerkDocument : public ::testing::Test {
  protected:
    TempDir t{"blattwerk"};
    std::string old_cwd;
    void SetUp() override {
        old_cwd = fs::current_path();
        fs::current_path(t.path());
        Free_User_Document();
    }
    // This runs before the member t is destroyed, so the process has already left the test folder
    // by then.
    void TearDown() override {
        Free_User_Document();
        fs::current_path(old_cwd);
    }
    // The file is read as raw bytes, not through Read_User_Document, so a mistake shared by writer
    // and reader still shows. EXPECT is needed here because gtest's ASSERT macros only work in
    // functions returning void.
    std::string write_and_read_back() {
        EXPECT_EQ(Write_User_Document(), 1);
        return trov_read_file(t / DOCUMENT.path);
    }
};

TEST_F(BlattwerkDocument, WrittenByteForByte) {
    Set_Document_Name("DOK.TXB");
    Append_Element(ELEMENT_PARAGRAPH, "ab\nc", nullptr);
    // "ab\nc" counts as 4 characters, and its line break is stored as \x01. The literals are split
    // because a hex escape would swallow a following a, b or c as further digits.
    EXPECT_EQ(write_and_read_back(), "USERDOC 1\n1\n1\nTXB4\n\xAE" "ab\x01" "c\xAF\n");
    // 250 characters: chunks of 100, 100 and 50.
    Free_User_Document();
    // No name is set again: the path has to outlast Free_User_Document.
    const std::string long_text(250, 'x');
    Append_Element(ELEMENT_PARAGRAPH, long_text.c_str(), nullptr);
    PICTURE_RECORD* p = New_Picture_Record();
    Append_Element(ELEMENT_PICTURE, nullptr, p);
    Append_Element(ELEMENT_PARAGRAPH, nullptr, nullptr);
    // A paragraph without text writes TXB0 and no \xAE...\xAF chunk at all, while a picture
    // without a source keeps its empty pair.
    EXPECT_EQ(write_and_read_back(), "USERDOC 1\n3\n1\nTXB250\n\xAE" + std::string(100, 'x') + "\xAF\n\xAE" +
                                         std::string(100, 'x') + "\xAF\n\xAE" + std::string(50, 'x') +
                                         "\xAF\n2\n 1 0 0 0 0 2 0.000 0.000\n \xAE\xAF\n1\nTXB0\n");
}

TEST_F(BlattwerkDocument, ReadBackAndOtherForms) {
    Set_Document_Name("DOK.TXB");
    Append_Element(ELEMENT_PARAGRAPH, "Absatz\nzwei", nullptr);
    PICTURE_RECORD* p = New_Picture_Record();
    // Heights differ from widths, so a reader that mixes them up fails the checks on width_dots
    // and width.
    p->height_dots = 1200, p->width_dots = 1600, p->preview_height = 300, p->preview_width = 400;
    p->alignment = ALIGN_RIGHT, p->height = 12, p->width = 16, p->source = "C:\\Bilder\\Halle.png";
    Append_Element(ELEMENT_PICTURE, nullptr, p);
    const std::string written = write_and_read_back();
    // Reading replaces the list still in memory; appending to it would give 4 elements instead of
    // 2.
    Read_User_Document();
    ASSERT_EQ(DOCUMENT.count, 2);
    EXPECT_EQ(DOCUMENT.current, nullptr);
    EXPECT_EQ(DOCUMENT.first->text, "Absatz\nzwei");
    const PICTURE_RECORD* q = DOCUMENT.last->picture;
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->width_dots, 1600);
    EXPECT_EQ(q->alignment, ALIGN_RIGHT);
    EXPECT_DOUBLE_EQ(q->width, 16.0);
    EXPECT_EQ(q->source, "C:\\Bilder\\Halle.png");
    // Writing again what was read covers the record's fields that are not compared one by one.
    EXPECT_EQ(write_and_read_back(), written);

    struct Case {
        const char* what;
        std::string file;
        int count;
        const char* first_text;
    } cases[] = {
        {"a text block without USERDOC is one paragraph", "TXB5\n\xAEHallo\xAF\n", 1, "Hallo"},
        {"lines before USERDOC are skipped", "Kopf\nUSERDOC 7\n1\n1\nTXB2\n\xAE" "ab\xAF\n", 1, "ab"},
        {"a kind that does not read ends the list", "USERDOC 1\n3\n1\nTXB1\n\xAEz\xAF\nX\n", 1, "z"},
        {"a broken picture ends the list", "USERDOC 1\n2\n1\nTXB1\n\xAEz\xAF\n2\n 1 2 x\n", 1, "z"},
        {"an unknown kind stays without content", "USERDOC 1\n2\n5\n1\nTXB1\n\xAEz\xAF\n", 2, nullptr},
    };
    // The count expected is that of the elements really read, not the one in the file's head: the
    // third case announces 3 and yields 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trov_write_file(t / "DOK.TXB", c.file);
        Read_User_Document();
        EXPECT_EQ(DOCUMENT.count, c.count);
        ASSERT_NE(DOCUMENT.first, nullptr);
        if (c.first_text) {
            EXPECT_EQ(DOCUMENT.first->text, c.first_text);
        }
    }
    // The unknown kind is written back with its kind alone.
    EXPECT_EQ(write_and_read_back(), "USERDOC 1\n2\n5\n1\nTXB1\n\xAEz\xAF\n");
    // A file that cannot be opened: an empty document.
    Set_Document_Name("FEHLT");
    // The two elements from before must be gone although nothing could be read. The name had no
    // extension, so .BEM was added.
    Read_User_Document();
    EXPECT_EQ(DOCUMENT.count, 0);
    EXPECT_EQ(DOCUMENT.path, "FEHLT.BEM");
}

TEST_F(BlattwerkDocument, PictureNumbersAndFiles) {
    trov_write_file(t / "B1.TXB", "USERDOC 1\n2\n2\n 7 0 0 0 0 2 0.000 0.000\n \xAE\xAF\n2\n 3 0 0 0 0 1 0.000 0.000\n \xAE\xAF\n");
    Set_Document_Name("B1.TXB");
    Read_User_Document();
    EXPECT_EQ(DOCUMENT.last->picture->source, "");
    PICTURE_RECORD* p = New_Picture_Record();
    // The next number is the highest plus one: with 7 and 3 in the list it is 8, not 4 (after the
    // last) or 3 (after the count).
    EXPECT_EQ(p->number, 8);
    // This record was never appended to the list, so the test itself has to delete it.
    delete p;
    const std::string cwd = plat_path_from_native(t.path());
    // Numbers are padded to three digits, and a leading ".\" vanishes in the absolute path.
    EXPECT_EQ(Picture_File_Name("B1", 1, "o"), cwd + "\\B1_PIC001o.bmp");
    EXPECT_EQ(Picture_File_Name(".\\B1", 12, "v"), cwd + "\\B1_PIC012v.bmp");
    // Deleting the current picture deletes its files (only those there).
    for (const char* s : {"o", "v"}) trov_write_file(t / ("B1_PIC007" + std::string(s) + ".bmp"), "bmp");
    // Picture 3 belongs to the element that stays, so its file must survive the deletion.
    trov_write_file(t / "B1_PIC003o.bmp", "bmp");
    DOCUMENT.current = DOCUMENT.first;
    Delete_Current_Element();
    EXPECT_EQ(DOCUMENT.count, 1);
    EXPECT_EQ(DOCUMENT.current, nullptr);
    EXPECT_FALSE(fs::exists(t / "B1_PIC007o.bmp"));
    EXPECT_FALSE(fs::exists(t / "B1_PIC007v.bmp"));
    EXPECT_TRUE(fs::exists(t / "B1_PIC003o.bmp"));
}

TEST_F(BlattwerkDocument, MovesInTheList) {
    // The text after the bar comes from DOCUMENT.last, so a move that relinks the chain but
    // forgets the end pointer fails too.
    auto order = [] {
        std::string s;
        for (DOC_ELEMENT* e = DOCUMENT.first; e; e = e->next) s += e->text;
        s += DOCUMENT.last ? "|" + DOCUMENT.last->text : "|";
        return s;
    };
    struct Case {
        int pick; // 0-based position made current
        int how;
        const char* want;
    } cases[] = {
        {2, 1, "cabd|d"}, {2, 2, "acbd|d"}, {1, 3, "acbd|d"}, {0, 4, "bcda|a"},
        {0, 1, "abcd|d"}, {0, 2, "abcd|d"}, {3, 3, "abcd|d"}, {3, 4, "abcd|d"}, {3, 1, "dabc|c"},
    };
    for (const Case& c : cases) {
        Free_User_Document();
        for (const char* s : {"a", "b", "c", "d"}) Append_Element(ELEMENT_PARAGRAPH, s, nullptr);
        DOC_ELEMENT* e = DOCUMENT.first;
        for (int i = 0; i < c.pick; ++i) e = e->next;
        DOCUMENT.current = e;
        // Ways 1 to 4 are: to the front, one place forward, one place back, to the end. Picking 2
        // ("c") with way 2 gives "acbd"; a move beyond either end changes nothing.
        Move_Current_Element(c.how);
        EXPECT_EQ(order(), c.want) << c.pick << " " << c.how;
        // The same node must still be current: a move relinks elements and does not replace them.
        EXPECT_EQ(DOCUMENT.current, e);
    }
}

} // namespace test_blattwerk_document
