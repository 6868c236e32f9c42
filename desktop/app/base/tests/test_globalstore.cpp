// The desk's shared block: loading NUMSTORE (a short line ends it, 50
// lines at most, 21 characters a slot, the single 0.0 of an empty start),
// saving it, a number stored by another program while the desktop holds
// the block, and the desktop running on without a block.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "start/deskend.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "globalstore.h"

#include "plat/shm.h"
#include "qveenv.h"
#include "qvesheet.h"

#include <sys/wait.h>
#include <unistd.h>

namespace globalstore_test {

namespace fs = std::filesystem;

class GlobalStore : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dram_.ok());
        QVESetEnv("DRAM", dram_.path().c_str(), 1);
    }
    void TearDown() override {
        Release_Global_Data_Storage();
        Unmap_Global_Data_Storage();
        SheetTest::TearDown();
    }
    std::string numstore() { return dram_ / "NUMSTORE"; }
    int count() {
        int32_t n;
        std::memcpy(&n, Desk_Global_Storage() + GDS_NUMBER_COUNT, 4);
        return n;
    }
    std::string slot(int i) {
        return std::string(reinterpret_cast<const char*>(Desk_Global_Storage() + GDS_NUMBERS + i * 22));
    }
    TempDir dram_{"globalstore"};
};

TEST_F(GlobalStore, Loading) {
    struct Case {
        std::string file;
        int count;
        std::string first, last;
    } cases[] = {
        {"      12.50000\n      -3.25000\n 13 character\n       9.00000\n", 2, "      12.50000", "      -3.25000"},
        {std::string(), 1, "       0.00000", "       0.00000"},
        {"123456789012345678901234567890\n", 1, "123456789012345678901", "123456789012345678901"},
        {"\n       1.00000\n", 1, "       0.00000", "       0.00000"},
    };
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "      " + std::to_string(10 + i) + ".00000\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.file.empty()) fs::remove(numstore()); else write_file(numstore(), c.file);
        Create_Global_Data_Storage();
        ASSERT_NE(Desk_Global_Storage(), nullptr);
        EXPECT_EQ(count(), c.count);
        EXPECT_EQ(slot(0), c.first);
        EXPECT_EQ(slot(c.count - 1), c.last);
        Release_Global_Data_Storage();
    }
    write_file(numstore(), sixty);
    Create_Global_Data_Storage();
    EXPECT_EQ(count(), 50);
    EXPECT_EQ(slot(49), "      59.00000");
    // Saving writes exactly the count's lines.
    Save_Number_Store();
    EXPECT_EQ(read_file(numstore()), sixty.substr(0, 50 * 15));
    Release_Global_Data_Storage();
    // An empty start saves the one line of 0.0.
    fs::remove(numstore());
    Create_Global_Data_Storage();
    Save_Number_Store();
    EXPECT_EQ(read_file(numstore()), "       0.00000\n");
}

// The mailbox and link words start cleared; the numbers stay as loaded.
TEST_F(GlobalStore, ClearedAtCreation) {
    write_file(numstore(), "       7.00000\n");
    Create_Global_Data_Storage();
    unsigned char* b = Desk_Global_Storage();
    for (int at : {GDS_CALCULATOR_WINDOW, GDS_LINK_ACTIVE, GDS_MESSAGE_CODE, GDS_MAILBOX_REQUEST, GDS_MAILBOX_COMMAND})
        EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(b[GDS_MAILBOX_PATH1], 0);
    // A number stored through the window library lands in the block and
    // in the file at the end.
    EXPECT_EQ(Fill_Number_Storage(2.5), 2);
    Save_Number_Store();
    EXPECT_EQ(read_file(numstore()), "       2.50000\n       7.00000\n");
}

#ifdef TROV_NUMSTORE
// Another program stores a number while the desktop holds the block.
TEST_F(GlobalStore, NumberFromAnotherProgram) {
    fs::remove(numstore());
    Create_Global_Data_Storage();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(TROV_NUMSTORE, "numstore", "put", "4.75", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Save_Number_Store();
    EXPECT_EQ(read_file(numstore()), "       4.75000\n       0.00000\n");
}
#endif

// A block that cannot be made: the console line, no file at the end.
TEST_F(GlobalStore, NoBlock) {
    PLAT_SHM other;
    ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GDS_SIZE, &other), 0);
    testing::internal::CaptureStdout();
    Create_Global_Data_Storage();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Can't create Global-Data-MapFile\n");
    EXPECT_EQ(Desk_Global_Storage(), nullptr);
    Save_Number_Store();
    EXPECT_FALSE(fs::exists(numstore()));
    plat_shm_close(&other);
}

} // namespace globalstore_test

namespace globalstore_test {

// The orderly end writes NUMSTORE and NAVIGATE.REM and ends with code 0;
// the close function refuses while the desk selection is open.
TEST_F(GlobalStore, DesktopEnd) {
    write_file(numstore(), "       7.00000\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Create_Global_Data_Storage();
        Fill_Number_Storage(1.5);
        Desk_Start_Operations = DESK_START_OPERATIONS{};
        Desk_Start_Operations.save_number_store = Save_Number_Store;
        Desk_Start_Operations.write_navigation = [] { write_file(std::string(QVEGetEnv("DRAM")) + "/NAVIGATE.REM", ""); };
        End_Desktop();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(numstore()), "       1.50000\n       7.00000\n");
    EXPECT_TRUE(fs::exists(dram_ / "NAVIGATE.REM"));

    desk_said().clear();
    Desk_Message_Sink = record_desk_message;
    DESK.sheet_open = 1;
    EXPECT_EQ(Desktop_Close(), 0);
    DESK.sheet_open = 0;
    Desk_Message_Sink = nullptr;
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Bitte schlie\xe1" "en Sie zun\x84" "chst|das Eigenschaftsblatt zur|Schreibtischauswahl!");
}

} // namespace globalstore_test
