// The data-category file walk: patterns, digits, archives, deletes, and
// the refusal of the actions whose writers are not installed.
#include "desk_test_util.h"

#include "catwalk.h"
#include "deskmsg.h"
#include "deskobj.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Names handed to the archive and copy hooks. It sits at namespace scope so that lambdas without a
// capture can fill it, and SetUp empties it for each test.
std::vector<std::string> copied;

class Walk : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        // The order of these lines gives the category index the tests pass: DEF 0, ERG 1, DIG 2,
        // ALL 3. ERG names *.ERG twice so that a file matched by two patterns shows up twice in
        // the count.
        def("P", "APP0101.DEF",
            "#SERVICE\n«K»\n«X.MSK»\n«*»\n«Neu»\n4\nDEF «Eingabe» { *.EIN }\n"
            "ERG «Ergebnis» { @@.DAT *.ERG *.ERG }\nDIG «Viele» { @@@@@@@@@@@@@ }\n"
            "ALL «Alles» { *.* }\n-\n");
        Load_Program_Registry();
        copied.clear();
        Catwalk_Actions = CATWALK_ACTIONS{};
        // A listing kept from an earlier test must not answer for this folder.
        Forget_Folder_Listings();
    }
    void TearDown() override {
        Catwalk_Actions = CATWALK_ACTIONS{};
        ProjectFolder::TearDown();
    }
    // Each file gets the given number of bytes, so a byte total tells which files were counted.
    void files(std::initializer_list<std::pair<const char*, int>> list) {
        for (auto [name, size] : list)
            write_file(folder_ + "/" + name, std::string(static_cast<size_t>(size), 'x'));
        Forget_Folder_Listings();
    }
    // Both results start at -7, so an expected zero proves that the walk wrote it, even when it
    // found nothing or refused.
    std::pair<int, int> walk(int class_no, int cat, int compressed = 0,
                             int action = CATWALK_COUNT) {
        int32_t bytes = -7, count = -7;
        Walk_Category_Files(class_no, cat, compressed, action, &obj_, 42, &bytes, &count);
        return {bytes, count};
    }
    std::set<std::string> left() {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(folder_))
            names.insert(e.path().filename().string());
        return names;
    }
};

using Counts = std::pair<int, int>;

TEST_F(Walk, PatternsCountFilesOfTheComponentOnly) {
    files({{"ABCD1.kvl", 10},
           {"abcd2.KVL", 5},
           {"ABCE1.kvl", 100},
           {"ABCD.upf", 3},
           {"ABCD.EIN", 7},
           {"ABCD.BEM", 1},
           {"ABCDX.BMP", 2},
           {"ABCD12.DAT", 20},
           {"ABCDX2.DAT", 200},
           {"ABCD123.DAT", 400},
           {"ABCD.ERG", 30},
           {"ABCD_DEF.#C#", 1000},
           {"ABCD.#C#", 1000}});
    std::filesystem::create_directories(folder_ + "/ABCDIR.kvl");
    EXPECT_EQ(Counts(15, 2), walk(0, 0));             // "*.kvl", either case, no folder
    EXPECT_EQ(Counts(3, 1), walk(0, 1));              // "*.upf"
    EXPECT_EQ(Counts(0, 0), walk(0, 2));              // index = count
    EXPECT_EQ(Counts(10, 3), walk(101, 0));           // .BEM, *.BMP, *.EIN
    // ABCDX2.DAT fails on its first digit position and ABCD123.DAT has one digit too many.
    EXPECT_EQ(Counts(20 + 30 + 30, 3), walk(101, 1)); // ABCD12.DAT; ABCD.ERG twice
    // 10+5+3+7+1+2+20+200+400+30 = 678 over ten files; ABCE1.kvl belongs to another component.
    EXPECT_EQ(Counts(678, 10), walk(101, 3));         // everything but the archives
    EXPECT_EQ(Counts(0, 0), walk(555, 0));            // no such class
    EXPECT_EQ(Counts(0, 0), walk(101, -1));
}

TEST_F(Walk, DigitPositionsBeyondTwelveAreNotTested) {
    files({{"ABCD1234567890123", 1}, {"ABCD123456789012X", 2}, {"ABCD12345678901X3", 4}});
    // The X in 13th place after ABCD passes, the X in 12th place does not: 1 + 2 = 3 bytes.
    EXPECT_EQ(Counts(3, 2), walk(101, 2));
    EXPECT_TRUE(Category_Name_Matches("@@.DAT", "ABCD12.DAT", 4));
    EXPECT_FALSE(Category_Name_Matches("@@.DAT", "ABCD1X.DAT", 4));
    EXPECT_FALSE(Category_Name_Matches("@@.DAT", "ABCD123.DAT", 4));
    EXPECT_TRUE(Category_Name_Matches("*.dat", "ABCDQ.DAT", 4));
}

TEST_F(Walk, CompressedCategoriesStandForTheirArchive) {
    files({{"ABCD.EIN", 7}, {"ABCD.ERG", 5}});
    // Without an archive, a compressed category counts as empty, and deleting it must not fall
    // back on the plain files.
    EXPECT_EQ(Counts(0, 0), walk(101, 0, 1, CATWALK_DELETE));
    EXPECT_EQ((std::set<std::string>{"ABCD.EIN", "ABCD.ERG"}), left());
    files({{"ABCD_DEF.#C#", 99}});
    EXPECT_EQ(Counts(99, 1), walk(101, 0, 1));
    Catwalk_Actions.archive = [](const char* path, int) { copied.emplace_back(path); };
    // The archive is counted but not handed to the hook, so nothing gets archived twice.
    EXPECT_EQ(Counts(99, 1), walk(101, 0, 1, CATWALK_ARCHIVE));
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(Counts(99, 1), walk(101, 0, 1, CATWALK_DELETE));
    EXPECT_EQ((std::set<std::string>{"ABCD.EIN", "ABCD.ERG"}), left());
}

TEST_F(Walk, DeleteRemovesExactlyWhatWasCounted) {
    files(
        {{"ABCD.EIN", 7}, {"ABCD.BEM", 1}, {"ABCD.ERG", 5}, {"ABCD_DEF.#C#", 9}, {"ABCE.EIN", 3}});
    // 7 + 1 bytes; ABCD_DEF.#C# is left out because the category is walked as uncompressed.
    EXPECT_EQ(Counts(8, 2), walk(101, 0));
    EXPECT_EQ(Counts(8, 2), walk(101, 0, 0, CATWALK_DELETE));
    EXPECT_EQ((std::set<std::string>{"ABCD.ERG", "ABCD_DEF.#C#", "ABCE.EIN"}), left());
    EXPECT_EQ(Counts(0, 0), walk(101, 0));
}

TEST_F(Walk, AKeptListingIsRenewedWhenTheFolderChanges) {
    files({{"ABCD.EIN", 7}});
    // An old change time: the listing is kept after this walk.
    struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // Must follow files(), since creating a file renews the folder's change time.
    ASSERT_EQ(0, utimensat(AT_FDCWD, folder_.c_str(), old, 0));
    EXPECT_EQ(Counts(7, 1), walk(101, 0));
    // Written directly, because files() would drop the listing and hide a stale one.
    write_file(folder_ + "/ABCD.BEM", "12");
    EXPECT_EQ(Counts(9, 2), walk(101, 0));
    std::filesystem::remove(folder_ + "/ABCD.EIN");
    EXPECT_EQ(Counts(2, 1), walk(101, 0));
}

TEST_F(Walk, ActionsWithoutTheirWriterAreRefusedWithAMessage) {
    files({{"ABCD.EIN", 7}});
    for (int action : {CATWALK_BACKUP, CATWALK_ARCHIVE, CATWALK_COPY}) {
        SCOPED_TRACE(action);
        // Cleared on each pass, so the size check below means one message per action.
        desk_messages().clear();
        EXPECT_EQ(Counts(0, 0), walk(101, 0, 0, action));
        ASSERT_EQ(1u, desk_messages().size());
        EXPECT_NE(std::string::npos, desk_messages()[0].find("nicht verf"));
    }
    Catwalk_Actions.copy = [](const char* path) { copied.emplace_back(path); };
    EXPECT_EQ(Counts(7, 1), walk(101, 0, 0, CATWALK_COPY));
    // The hook receives the bare file name, without the folder.
    EXPECT_EQ(std::vector<std::string>{"ABCD.EIN"}, copied);
}

} // namespace
