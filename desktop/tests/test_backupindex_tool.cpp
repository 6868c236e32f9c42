// The tool backupinfo run as a program: the index and the tree of origins
// of a medium, one backup loaded into its component where it still stands
// and as a new component elsewhere, and the German message of a medium
// without backups.
#include "deskdata_test_util.h"

#include "backupindex.h"

namespace backupindex_tool_test {

using namespace deskdata_test;

// `out` holds standard output and error output together, in the order they were written to one
// file.
struct BackupToolRun {
    int code;
    std::string out;
};

// Sets up a component ABCD in the folder AAAA with its backup 17.7, and beside it a backup from
// desk 3. The tests then start the real program on this medium and compare its exit code and text.
class BackupTool : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        medium_ = dir_ / "SICHERUNG";
        std::filesystem::create_directories(medium_);
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium_.c_str());
        write_file(root_ + "/#DESKTOP", "2 4 0000 0000 0000 10 10 5 AAAA \xAE" "Neubau\xAF\n");
        write_file(root_ + "/#LAYOUT", "800 600 0\n");
        folder_ = root_ + "/AAAA";
        std::filesystem::create_directories(folder_);
        ASSERT_EQ(0, chdir(folder_.c_str()));
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s\\AAAA", root_.c_str());
        DESKV.depth = 1;
        write_file(folder_ + "/#DESKTOP", "1 101 0007 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n");
        write_file(folder_ + "/ABCD.HIS", "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
        put("ABCD.DEF", "Eingabe");
        // The tests call random_bytes() with the same arguments again to check what was loaded, so
        // both places must be changed together.
        put("ABCD.ERG", random_bytes(3000, 5));
        DATA_CONDITION dc = table({0, 1});
        EXPECT_EQ(1, Write_Backup(&dc));
        // A backup from another desk beside it.
        write_file(medium_ + "/31.3", "QVE-V1.0\n1\nAAAC 8\n1 101 0 0 0 1 1 31 QQQQ \xAE" "Fremd\xAF\n\xFE\n");
        // Has to come after Write_Backup(), which makes the file; the listing is compared with
        // this very date and time.
        set_mtime(medium_ + "/17.7", 2024, 7, 14, 15, 30, 10);
        QVESetEnv("NAME", "Statik", 1);
        QVESetEnv("HOME", nullptr, 1);
        QVESetEnv("ROOT", nullptr, 1);
        QVESetEnv("TEMP", nullptr, 1);
    }
    void TearDown() override {
        Current_Backup_Path[0] = 0;
        clear_desk_view();
        DataFolder::TearDown();
    }
    // The program starts in dir_, so tests can name the medium simply as SICHERUNG. `args` goes to
    // the shell unquoted and may hold several words, while the paths are quoted.
    BackupToolRun run(const std::string& args) {
        const std::string out = dir_ / "tool.out";
        const std::string cmd = "cd '" + dir_.path() + "' && '" + std::string(TROV_BIN_DIR) +
                                "/backupinfo' --pult '" + desk_ + "' " + args + " > '" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        // A program ended by a signal has no exit code of its own and gives -1, which no test
        // expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out)};
    }
    std::string medium_;
};

TEST_F(BackupTool, IndexAndTreeOfOrigins) {
    const BackupToolRun r = run("SICHERUNG");
    ASSERT_EQ(0, r.code) << r.out;
    // The entries come in the order the medium lists them.
    const std::string own = "17.7            14.07.2024 15:30:10  7  5  0 101 0007 0000 0000 40 60 17 ABCD  "
                            "\"Dachträger\"\n"
                            "    Kategorien: DEF ERG\n"
                            "    auf dem Schreibtisch: " + desk_ + "\\ROOT\\AAAA\\ABCD (Id 17)\n";
    EXPECT_NE(std::string::npos, r.out.find(own)) << r.out;
    // The pattern starts at the desk number, since the file 31.3 keeps the time at which it was
    // written and its date changes with every run.
    EXPECT_NE(std::string::npos, r.out.find("  3  8  0 101 0000 0000 0000 1 1 31 QQQQ  \"Fremd\"\n"
                                            "    Kategorien: -\n"
                                            "    auf dem Schreibtisch: nicht gefunden\n"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("2 Sicherungen\n\nHerkunft:\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Schreibtisch 7: Statik")) << r.out;
    // The number in brackets is the folder's state: 4 from its index line here, and 11 for the
    // folder of the foreign desk.
    EXPECT_NE(std::string::npos, r.out.find("  AAAA (Id 5): Neubau [4]\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Schreibtisch 3: fremder Schreibtisch")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("  AAAC (Id 8): unbekannter Ordner [11]\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("[ausgewählt]")) << r.out;
}

TEST_F(BackupTool, LoadRestoresWhereFoundElseMakesANewComponent) {
    // The component still stands: its categories come back in place.
    put("ABCD.DEF", "geändert");
    std::filesystem::remove(f("ABCD.ERG"));
    BackupToolRun r = run("SICHERUNG --load 17.7 .");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ("restauriert " + desk_ + "\\ROOT\\AAAA\\ABCD (Id 17): DEF ERG\n", r.out);
    EXPECT_EQ("Eingabe", read_file(f("ABCD.DEF")));
    EXPECT_TRUE(read_file(f("ABCD.ERG")) == random_bytes(3000, 5));

    // Gone from its folder: a new component in ROOT, beside the folder AAAA.
    write_file(folder_ + "/#DESKTOP", "");
    r = run("SICHERUNG --load 17.7 .");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ("neu angelegt " + desk_ + "\\ROOT\\AAAB (Id 41): DEF ERG\n", r.out);
    EXPECT_EQ("Eingabe", read_file(root_ + "/AAAB.DEF"));
    EXPECT_TRUE(read_file(root_ + "/AAAB.ERG") == random_bytes(3000, 5));
    const std::string index = read_file(root_ + "/#DESKTOP");
    // The blanks on both sides make sure that 41 and AAAB are whole fields of the new index line.
    EXPECT_NE(std::string::npos, index.find(" 41 AAAB ")) << index;
}

TEST_F(BackupTool, MediumWithoutBackupsAndUnknownBackup) {
    std::filesystem::create_directories(dir_ / "LEER");
    BackupToolRun r = run("LEER");
    // Exit code 1 stands for a request that could not be met, with the message as the only output;
    // an incomplete command line such as --load without its arguments gives 2.
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("Auf dem ausgewählten\nSicherungsmedium\n(Laufwerk/Pfad)\nbefinden sich keine\nBauteilsicherungen\n",
              r.out);
    r = run("SICHERUNG --load 99.7 .");
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("Die Sicherung gibt es auf dem Sicherungsmedium nicht: 99.7\n", r.out);
    r = run("SICHERUNG --load");
    EXPECT_EQ(2, r.code);
}

} // namespace backupindex_tool_test
