// Drives of the drive table, file attributes and times in DOS words, and
// the critical-error report.
#include "trov_test_dir.h"

#include "deskdrive.h"

#include "plat/path.h"
#include "plat/sysinfo.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvesysinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the DOS-style drive, disk space, attribute and time calls against two temporary folders
// that TROVDRIVES maps to C: and D:. Results are compared with what the system itself reports: the
// process's current folder, the file system's block counts, or the date words set beforehand.
// Changing drives moves the whole process, so TearDown has to lead it back. The critical-error
// test at the end needs no drives and feeds hand-made records to the report.
class Drives : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(c_.ok() && d_.ok());
        cwd_ = trov_test_private_root();
        std::string table = "C:=" + c_.path() + ";D:=" + d_.path();
        QVESetEnv("TROVDRIVES", table.c_str(), 1);
    }
    void TearDown() override {
        // Leaves the temporary folders first, since the current folder belongs to the process and
        // would carry over into later tests.
        ASSERT_EQ(0, chdir(cwd_.c_str()));
        QVESetEnv("TROVDRIVES", nullptr, 1);
    }
    std::string here() {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }
    TempDir c_{"drivec"}, d_{"drived"};
    std::string cwd_;
};

TEST_F(Drives, ChangingDrivesComesBackToTheFolderLeft) {
    // Bit 0 stands for A:, so C: and D: give 4 + 8 = 12. The calls below count from 1 instead,
    // with C: as 3 and D: as 4.
    EXPECT_EQ((1u << 2) | (1u << 3), _getdrives());
    std::filesystem::create_directories(d_ / "SUB");
    int count = 0;
    EXPECT_EQ(0, Set_Current_Drive(4, &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(d_.path(), here());
    // This move bypasses the drive functions. The later return to D:\SUB works only if the folder
    // is noted at the moment the drive is left, not when it was entered.
    ASSERT_EQ(0, chdir((d_ / "SUB").c_str()));
    EXPECT_EQ(0, _chdrive(3));
    EXPECT_EQ(c_.path(), here());
    EXPECT_EQ(3, _getdrive());
    EXPECT_EQ(0, _chdrive(4));
    EXPECT_EQ(d_ / "SUB", here());
    // Drive 5 is not in the table and 0 is no drive; a refused change must leave the current
    // folder alone.
    EXPECT_NE(0, _chdrive(5));
    EXPECT_NE(0, _chdrive(0));
    EXPECT_EQ(d_ / "SUB", here());
}

TEST_F(Drives, FreeSpaceIsThatOfTheFileSystem) {
    DISK_SPACE_INFO info{};
    ASSERT_EQ(0, Get_Disk_Free(3, &info));
    PLAT_FS_SPACE fs{};
    ASSERT_TRUE(plat_fs_space(c_.path(), &fs));
    double bytes_per_cluster = double(info.sectors_per_cluster) * info.bytes_per_sector;
    EXPECT_EQ(double(fs.block_size), bytes_per_cluster);
    // Cluster counts are held to 32 bits: a file system with 5000000000 blocks is reported as
    // 4294967295. The expected values are capped the same way before comparing.
    uint64_t cap = 0xFFFFFFFFu;
    EXPECT_EQ(std::min<uint64_t>(fs.blocks, cap), info.total_clusters);
    // Free space moves while other programs write; a few megabytes apart at most.
    double free_bytes = double(info.free_clusters) * bytes_per_cluster;
    double want = double(std::min<uint64_t>(fs.blocks_available, cap)) * double(fs.block_size);
    EXPECT_NEAR(want, free_bytes, 64.0 * 1048576);
    EXPECT_NE(0, Get_Disk_Free(5, &info));
}

TEST_F(Drives, AttributesAndTimesInDosWords) {
    std::string file = c_ / "A.TXT";
    std::ofstream(file) << "x";
    // The marker value shows that a failed call returns 1 and leaves the caller's variables
    // untouched.
    uint16_t date = 0xBEEF, time = 0xBEEF, attrib = 0xBEEF;
    EXPECT_EQ(1, Get_File_Dos_Time("C:\\FEHLT.TXT", &date, &time));
    EXPECT_EQ(0xBEEF, date);
    EXPECT_EQ(0xBEEF, time);
    EXPECT_EQ(1, Get_File_Dos_Attributes("C:\\FEHLT.TXT", &attrib));
    EXPECT_EQ(0xBEEF, attrib);

    // The date word is (41 << 9) + (3 << 5) + 14 = 21102 for 14 March 2021. Seconds are stored in
    // steps of two, 26 as 13, so an odd number could not come back unchanged.
    QVE_DOS_DATE_TIME set{static_cast<uint16_t>(((2021 - 1980) << 9) | (3 << 5) | 14),
                          static_cast<uint16_t>((15 << 11) | (9 << 5) | (26 / 2))};
    QVE_FILE_TIME ft;
    ASSERT_EQ(1, QVEDosDateAndTimeToFileTime(&set, &ft));
    ASSERT_EQ(1, QVESetFileTime("C:\\A.TXT", nullptr, nullptr, &ft));
    // The file was made as A.TXT, so this also needs the path lookup to ignore case.
    EXPECT_EQ(0, Get_File_Dos_Time("C:\\a.txt", &date, &time));
    EXPECT_EQ(set.date, date);
    EXPECT_EQ(set.time, time);

    EXPECT_EQ(0, Set_File_Dos_Attributes("C:\\A.TXT", DOS_ATTR_READONLY));
    EXPECT_EQ(0, Get_File_Dos_Attributes("C:\\A.TXT", &attrib));
    // Masked because other attribute bits may be set as well.
    EXPECT_EQ(DOS_ATTR_READONLY, attrib & DOS_ATTR_READONLY);
    EXPECT_EQ(1, Set_File_Dos_Attributes("C:\\FEHLT.TXT", DOS_ATTR_READONLY));
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(CritError, ReportLinesFollowTheRecord) {
    Init_Crit_Error();
    Clear_Crit_Error();
    EXPECT_EQ(0, Report_Crit_Error(1)); // nothing is recorded on this system
    // The result is the error code plus one, 12 giving 13, which keeps code 0 apart from the 0 for
    // "nothing recorded". An unknown code such as 0x2A is reported by its number. Some texts are
    // split after a hex escape because a following b or f would be read as another digit of it.
    struct Case {
        DOS_CRIT_ERR rec;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {{0, 0, 12, 'A'}, 13, {"Fehler beim Lesen von Laufwerk A:", "Allgemeiner Fehler"}},
        {{1, 1, 12, 'B'},
         13,
         {"Fehler beim Schreiben auf Laufwerk B:", "Allgemeiner Fehler",
          "(vermutlich unformatiertes Medium)"}},
        {{1, 0, 12, 'B'}, 13, {"Fehler beim Schreiben auf Laufwerk B:", "Allgemeiner Fehler"}},
        {{0, 1, 4, 'C'},
         5,
         {"Fehler beim Lesen von Laufwerk C:", "CRC-\x9A"
                                               "berpr\x81"
                                               "fung"}},
        {{1, 2, 0, 'A'},
         1,
         {"Fehler beim Schreiben auf Laufwerk A:", "Die Diskette ist schreibgesch\x81tzt"}},
        {{0, 0, 0x2A, 'D'}, 0x2B, {"Fehler beim Lesen von Laufwerk D:", "Fehlernummer 0x2a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        EXPECT_EQ(c.result, Report_Crit_Error_Record(&c.rec, 1));
        size_t i = 0;
        for (; i < c.lines.size(); ++i) {
            const char* line = Crit_Error_Line(static_cast<int>(i));
            EXPECT_EQ(c.lines[i], line ? line : "");
        }
        // The line after the last must be null. The third case checks this best, as it has two
        // lines right after a case with three.
        EXPECT_EQ(nullptr, Crit_Error_Line(static_cast<int>(i)));
    }
    // Without the flag, or without a record, the last lines stay.
    DOS_CRIT_ERR other{1, 1, 12, 'Z'};
    // The code is still turned into 13, but drive Z must not appear in the stored lines.
    EXPECT_EQ(13, Report_Crit_Error_Record(&other, 0));
    EXPECT_EQ(0, Report_Crit_Error_Record(nullptr, 1));
    EXPECT_STREQ("Fehler beim Lesen von Laufwerk D:", Crit_Error_Line(0));
}

} // namespace
