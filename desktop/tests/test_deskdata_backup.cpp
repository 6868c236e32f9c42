// The component backup: header file byte for byte, category files, a full
// medium, a file that cannot be read as measured and the desk number.
#include "deskdata_test_util.h"

#include <fcntl.h>
#include <unistd.h>

namespace deskdata_backup_test {

using namespace deskdata_test;

// Points the backup writer at a temporary folder that plays the medium and compares the resulting
// files with bytes spelled out by hand. Input reaches the writer through globals:
// Current_Backup_Path names the medium, DESKV the folder being backed up and DESK.home the desk. A
// test that changes one of these does so before it calls the writer. Results come back as files,
// as history lines in the component's folder and as entries in desk_messages().
class DataBackup : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        medium_ = dir_ / "MEDIUM";
        std::filesystem::create_directories(medium_);
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium_.c_str());
    }
    // Reads the stream back through an int, so that a byte 0xFF is not taken for EOF. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    std::string header() {
        FILE* out = std::tmpfile();
        EXPECT_EQ(0, Write_Backup_Header(out));
        // C requires a repositioning between writing and reading the same stream; it also brings
        // the reading back to the first byte.
        std::rewind(out);
        std::string s;
        for (int c; (c = std::fgetc(out)) != EOF;)
            s += char(c);
        std::fclose(out);
        return s;
    }
    std::string medium_;
};

// The literal is split after \xAE because a hex escape swallows every hex digit that follows, and
// "Da" would be read as two more.
const char* const OBJECT_LINE = "1 101 0007 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\r\n";

TEST_F(DataBackup, HeaderOfAComponentInRootWithoutSymbolOrHistory) {
    EXPECT_EQ(std::string("QVE-V1.0\r\n0\r\n") + OBJECT_LINE + "\xFE\r\n", header());
}

TEST_F(DataBackup, HeaderThreeFoldersDeepWithLayersAndHistory) {
    write_file(root_ + "/#DESKTOP", cp850("2 4 0000 0000 0000 180 40 5 AAAA «Neubau»\n"));
    // AAAB has number 6 here, which gives the header line "AAAB 6". The component QQQQ before it
    // must be passed over. AAAC stands in no index and so gets 0.
    write_file(root_ + "/AAAA/#DESKTOP", cp850("1 101 0000 0000 0000 0 0 3 QQQQ «x»\n2 4 0 0 0 1 1 6 AAAB «Halle»\n"));
    // The third level is missing from its parent's index.
    write_file(root_ + "/AAAA/AAAB/#DESKTOP", "");
    const std::string here = root_ + "/AAAA/AAAB/AAAC";
    std::filesystem::create_directories(here);
    ASSERT_EQ(0, chdir(here.c_str()));
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s\\AAAA\\AAAB\\AAAC", root_.c_str());
    DESKV.depth = 3;
    write_file(here + "/ABCD.HIS", "Mo 04.03.2024 (09:12) - Bauteil angelegt\nDi 05.03.2024 (10:00) - zweite\n");
    MASK_LAYER layer{};
    layer.colour = 4;
    for (int i = 0; i < 256; ++i)
        layer.words[i] = uint16_t(i % 3 == 0 ? 0xF00F : i);
    obj_.layers = &layer;
    obj_.layer_count = 1;
    std::string symbol = "4\r\n";
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            char w[8];
            std::snprintf(w, sizeof w, "%hx ", (unsigned short)layer.words[r * 16 + c]);
            symbol += w;
        }
        symbol += "\r\n";
    }
    EXPECT_EQ(std::string("QVE-V1.0\r\n3\r\nAAAA 5\r\nAAAB 6\r\nAAAC 0\r\n") + OBJECT_LINE + symbol +
                  "\xFE\r\nMo 04.03.2024 (09:12) - Bauteil angelegt\r\nDi 05.03.2024 (10:00) - zweite\r\n",
              header());
    // Each lookup leaves its text in this global. The last folder looked up for the header was the
    // missing AAAC, hence the text for an unknown one.
    EXPECT_STREQ("(unbekannt)", Folder_Entry_Text);
    EXPECT_EQ(6, Find_Folder_Entry((root_ + "/AAAA").c_str(), "AAAB"));
    EXPECT_STREQ("Halle", Folder_Entry_Text);
    // The layer is a local of this test while obj_ belongs to the fixture, which outlives it; the
    // pointer must not remain.
    obj_.layers = nullptr;
}

TEST_F(DataBackup, CategoryFilesPlainCompressedAndEmpty) {
    put("ABCD.ERG", "Ergebnis");
    put("ABCD07.DAT", "");
    put("ABCD.DEF", "Eingabe");
    set_mtime(f("ABCD.ERG"), 2024, 7, 14, 15, 30, 0);
    DATA_CONDITION dc = table({0});
    Compress_Chosen_Categories(&dc);
    // Bit 0 stands for category 0. It turns the fourth field of the object line into 0001 and
    // makes the backup take the archive.
    obj_.compressed_mask = 1;
    const std::string archive = read_file(f("ABCD_DEF.#C#"));
    set_mtime(f("ABCD_DEF.#C#"), 2024, 1, 2, 3, 4, 6);
    dc = table({0, 1, 2});
    ASSERT_EQ(1, Write_Backup(&dc));
    EXPECT_TRUE(desk_messages().empty());
    // Written before the history lines of this backup.
    EXPECT_EQ(std::string("QVE-V1.0\r\n0\r\n1 101 0007 0001 0000 40 60 17 ABCD \xAE") + "Dachtr\x84ger\xAF\r\n\xFE\r\n",
              read_file(medium_ + "/17.7"));
    // DOS date and time: 2024 - 1980 = 44 and 2 January give 22562. 03:04:06 gives 6275, with the
    // seconds halved to 3.
    const std::string date_time = std::to_string((44 << 9) | (1 << 5) | 2) + " " + std::to_string((3 << 11) | (4 << 5) | 3);
    EXPECT_EQ("C\xFE_DEF.#C# " + std::to_string(archive.size()) + "\n" + archive + "\xF0 " + date_time + " \xF0",
              read_file(medium_ + "/DEF/17.7"));
    const std::string summer = std::to_string((44 << 9) | (7 << 5) | 14) + " " + std::to_string((15 << 11) | (30 << 5));
    const std::string erg = read_file(medium_ + "/ERG/17.7");
    // The head takes 9 bytes and the content 8, so the opening 0xF0 is at 17. A search from 20
    // finds the closing one.
    EXPECT_EQ("U\xFE.ERG 8\nErgebnis\xF0 " + summer + " \xF0", erg.substr(0, erg.find("\xF0", 20) + 1));
    EXPECT_NE(std::string::npos, erg.find("\xFE" "07.DAT 0\n\xF0 "));
    // A chosen category without files still gets its file, holding nothing but the leading letter.
    EXPECT_EQ("U", read_file(medium_ + "/LST/17.7"));
    EXPECT_FALSE(exists(medium_ + "/LOG"));
    EXPECT_EQ(0, dc.changed[0]);
    EXPECT_EQ(0, dc.changed[1]);
    EXPECT_EQ(0, dc.changed[2]);
    const std::string his = read_file(f("ABCD.HIS"));
    EXPECT_NE(std::string::npos, his.find("Sa 09.03.2024 (17:00) - Eingabedaten auf Sicherungsmedium gesichert\n"));
    EXPECT_NE(std::string::npos, his.find("Ergebnisse   auf Sicherungsmedium gesichert\n"));
}

TEST_F(DataBackup, FullMediumDuringTheThirdCategory) {
    put("ABCD.DEF", "d");
    put("ABCD.ERG", "e");
    put("ABCD.kvl", random_bytes(50000, 4));
    put("ABCD.LOG", "l");
    // Only the third category, with 50000 bytes, exceeds the limit of 20000. The lambda reports
    // through its result, where 3, 4 and 5 tell which check failed.
    const int code = run_with_file_limit(20000, [this] {
        DATA_CONDITION dc = table({0, 1, 2, 3});
        const int r = Write_Backup(&dc);
        if (r != 1) return 3;
        if (!Backup_Medium_Full) return 4;
        // One message, the full medium's.
        if (desk_messages().size() != 5 || desk_messages()[0] != "Fehler:") return 5;
        return 0;
    });
    EXPECT_EQ(0, code);
    EXPECT_TRUE(exists(medium_ + "/17.7"));
    EXPECT_TRUE(exists(medium_ + "/DEF/17.7"));
    EXPECT_TRUE(exists(medium_ + "/ERG/17.7"));
    // The file begun for the third category is removed again, and the fourth is not tried although
    // its single byte would fit.
    EXPECT_FALSE(exists(medium_ + "/LST/17.7"));
    EXPECT_FALSE(exists(medium_ + "/LOG"));
}

TEST_F(DataBackup, DesksSevenAndTwelveSideBySide) {
    put("ABCD.DEF", "d");
    DATA_CONDITION dc = table({0});
    ASSERT_EQ(1, Write_Backup(&dc));
    // The ending of the home folder supplies the desk number, and with it the ending of the backup
    // files, so the second backup leaves the first in place.
    std::snprintf(DESK.home, sizeof DESK.home, "%s", (dir_ / "USER.12").c_str());
    ASSERT_EQ(1, Write_Backup(&dc));
    EXPECT_TRUE(exists(medium_ + "/17.7"));
    EXPECT_TRUE(exists(medium_ + "/17.12"));
    EXPECT_TRUE(exists(medium_ + "/DEF/17.7"));
    EXPECT_TRUE(exists(medium_ + "/DEF/17.12"));
}

TEST_F(DataBackup, MissingMediumIsMadeOnlyWhenTheUserAgrees) {
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", (dir_ / "NEU").c_str());
    DATA_CONDITION dc = table({0});
    // A lambda without captures converts to the plain function pointer; 0 is the user's no, and
    // then not even the folder may appear.
    Data_Question = [](const char* const*, int) { return 0; };
    EXPECT_EQ(0, Write_Backup(&dc));
    EXPECT_FALSE(exists(dir_ / "NEU"));
    Data_Question = [](const char* const*, int) { return 1; };
    EXPECT_EQ(1, Write_Backup(&dc));
    EXPECT_TRUE(exists(dir_ / "NEU/17.7"));
}

TEST_F(DataBackup, FileShorterThanMeasuredFailsTheCategory) {
    put("ABCD.DEF", "kurz");
    const std::string out = dir_ / "entry";
    Backup_Output_Handle = ::open(out.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
    ASSERT_GE(Backup_Output_Handle, 0);
    EXPECT_EQ(0, Write_Backup_File_Entry("ABCD.DEF", 100));
    EXPECT_EQ(1, Backup_Read_Failed);
    // The result is 0 for the wrong size and for the right one alike, so a short file can be told
    // only from Backup_Read_Failed.
    EXPECT_EQ(0, Write_Backup_File_Entry("ABCD.DEF", 4));
    ::close(Backup_Output_Handle);
    // Both are globals and would carry a closed handle and a failure into whatever runs next.
    Backup_Output_Handle = -1;
    Backup_Read_Failed = 0;
    EXPECT_EQ(".DEF", Backup_Entry_Name("ABCD.DEF"));
    // The dot in the folder name must not count: the folders are cut off first, then the four
    // letters of the component.
    EXPECT_EQ("01.DAT", Backup_Entry_Name("C:\\X.Y\\ABCD01.DAT"));
    EXPECT_EQ("", Backup_Entry_Name("/a/b/ABCD"));
}

} // namespace deskdata_backup_test
