// The storage statistics with fixed figures (a full drive in red, a drive
// that does not answer shown only when a backup path uses it, the desk's
// drive, TROVMEM) and the memory setting: the automatic figure and what OK
// leaves in the user string, the environment and on the console. A drive
// whose query hangs counts as not answering.
#include "desk_test_util.h"
#include "sheet_answer_util.h"

#include "backuppath.h"
#include "deskstate.h"
#include "diskstat.h"

#include "qveenv.h"
#include "qvereg.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace diskstat_test {

namespace fs = std::filesystem;

// Fixed drives: C a quarter used, D full, E and F not answering (E a
// backup path's drive), G answering but with a drive error recorded.
int g_error_drive = 0;
int fixed_disk_free(unsigned drive, DISK_SPACE_INFO* info) {
    g_error_drive = 0;
    switch (drive) {
    case 3: *info = {1000000, 250000, 8, 512}; return 0;
    case 4: *info = {2000000, 0, 8, 512}; return 0;
    case 7: g_error_drive = 7; *info = {1000, 1000, 8, 512}; return 0;
    default: return -1;
    }
}
int fixed_drive_error() { return g_error_drive ? 1 : 0; }
void fixed_clear() {}
bool fixed_memory(MEMORY_FIGURES* m) {
    *m = {600.0 * 1048576, 250.5 * 1048576, 2048.0 * 1048576, 1024.25 * 1048576};
    return true;
}

class StatisticsSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
        saved_ = Disk_Stat_Queries;
        Disk_Stat_Queries = {fixed_disk_free, fixed_drive_error, fixed_clear, fixed_memory};
        fs::create_directories(dir_ / "RAM");
        QVESetEnv("DRAM", (dir_ / "RAM").c_str(), 1);
        Free_Backup_Paths();
        write_file(dir_ / "RAM/SAVEMEDIA.DEF", "1 0 1 \xAE" "Band\xAF \xAE" "e:\\SICH\xAF\n");
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "D:\\TROV\\USER.1");
        had_mem_ = QVEGetEnv("TROVMEM") != nullptr;
        if (had_mem_) old_mem_ = QVEGetEnv("TROVMEM");
    }
    void TearDown() override {
        Disk_Stat_Queries = saved_;
        Free_Backup_Paths();
        DESK = DESK_STATE{};
        QVESetEnv("DRAM", nullptr, 1);
        QVESetEnv("TROVMEM", had_mem_ ? old_mem_.c_str() : nullptr, 1);
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"diskstat"};
    DISK_STAT_QUERIES saved_{};
    bool had_mem_ = false;
    std::string old_mem_;
};

TEST_F(StatisticsSheet, DrivesAndMemoryShown) {
    DISK_STAT_LINE lines[26];
    int n = 0;
    Collect_Disk_Stat_Lines(lines, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(lines[0].drive, 'C');
    EXPECT_TRUE(lines[0].answered);
    EXPECT_DOUBLE_EQ(lines[0].used_percent, 75.0);
    EXPECT_NEAR(lines[0].free_gb, 250000.0 * 4096 / 1073741824.0, 1e-12);
    EXPECT_FALSE(lines[0].full);
    EXPECT_EQ(lines[1].drive, 'D');
    EXPECT_TRUE(lines[1].full);
    EXPECT_DOUBLE_EQ(lines[1].used_percent, 100.0);
    // E does not answer but a backup path (in small letters) lies on it;
    // F and G (a drive error) are left out.
    EXPECT_EQ(lines[2].drive, 'E');
    EXPECT_FALSE(lines[2].answered);

    QVESetEnv("TROVMEM", "96", 1);
    answer_with({{"Speicherstatistik", 2, ""}});
    Show_Storage_Statistics();
    EXPECT_TRUE(looks("Speicherstatistik", "diskstat/statistics.png"));
}

std::atomic<bool> g_release{false};
std::atomic<int> g_hung_done{0};
int hanging_query(unsigned, DISK_SPACE_INFO* info) {
    while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    *info = {1, 1, 1, 1};
    ++g_hung_done;
    return 0;
}

TEST(DiskQuery, HungDriveCountsAsNotAnswering) {
    // The system's query: the drive table's C answers, a drive it lacks
    // fails.
    DISK_SPACE_INFO info{};
    EXPECT_EQ(Disk_Free_With_Timeout(3, &info), 0);
    EXPECT_GT(info.total_clusters, 0u);
    EXPECT_NE(Disk_Free_With_Timeout(17, &info), 0);
    // A query that hangs is given up after the time-out; its late answer
    // changes nothing.
    const int timeout = Disk_Query_Timeout_Ms;
    Disk_Query_Timeout_Ms = 100;
    g_release = false;
    g_hung_done = 0;
    info = DISK_SPACE_INFO{7, 7, 7, 7};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Disk_Free_With_Timeout(3, &info, hanging_query), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    g_release = true;
    for (int i = 0; i < 2000 && !g_hung_done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_hung_done, 1);
    EXPECT_EQ(info.total_clusters, 7u);
    Disk_Query_Timeout_Ms = timeout;
}

TEST(MemoryFigure, SystemFiguresFromMemInfo) {
    unsigned long long total = 0, swap = 0;
    std::ifstream f("/proc/meminfo");
    std::string l;
    while (std::getline(f, l)) {
        std::sscanf(l.c_str(), "MemTotal: %llu kB", &total);
        std::sscanf(l.c_str(), "SwapTotal: %llu kB", &swap);
    }
    MEMORY_FIGURES m{};
    ASSERT_TRUE(System_Memory_Figures(&m));
    EXPECT_EQ(m.physical_total, double(total) * 1024);
    EXPECT_EQ(m.page_total, double(swap) * 1024);
    EXPECT_LE(m.physical_free, m.physical_total);
    EXPECT_LE(m.page_free, m.page_total);
}

TEST(MemoryFigure, AutomaticByPhysicalMemory) {
    const struct {
        double mb;
        int want;
    } cases[] = {{0, 32}, {199, 32}, {199.99, 32}, {200, 64}, {499, 64}, {500, 128}, {600, 128}, {999.9, 128},
                 {1000, 256}, {64000, 256}};
    for (const auto& c : cases) EXPECT_EQ(Automatic_Memory_Figure(c.mb * 1048576), c.want) << c.mb;
}

TEST_F(StatisticsSheet, MemorySettingConfirmed) {
    const std::string title = "Speicherverwaltung";
    auto user = [] {
        char buf[32] = "";
        return QVEGetUserString("TROVMEM", buf, sizeof buf) == 1 ? std::string(buf) : std::string("-");
    };
    struct Case {
        const char* user_before; // null: not set
        const char* env_before;
        std::vector<SheetAnswer> answers;
        const char* user_after;
        const char* env_after;
        const char* said;
    };
    const Case cases[] = {
        // Automatic, nothing in the field: the automatic figure (600 MB).
        {nullptr, nullptr, {{title, 2, ""}}, "0", "128", "TROVMEM=128 (neu gesetzt)\n"},
        // Automatic: the figure the field showed stays.
        {"0", "200", {{title, 2, ""}}, "0", "200", "TROVMEM=200 (neu gesetzt)\n"},
        // A number of the user's.
        {"300", "300", {{title, 2, ""}}, "300", "300", "TROVMEM=300 (neu gesetzt)\n"},
        // Switched to automatic: the field takes the automatic figure.
        {"300", "300", {{title, 1, ""}, {title, 0, "look"}, {title, 2, ""}}, "0", "128",
         "TROVMEM=128 (neu gesetzt)\n"},
        // Cancelled: nothing changes.
        {"300", "300", {{title, 1, ""}, {title, 3, ""}}, "300", "300", ""},
    };
    for (const Case& c : cases) {
        if (c.user_before)
            QVESetUserString("TROVMEM", c.user_before);
        else
            QVESetUserString("TROVMEM", "");
        QVESetEnv("TROVMEM", c.env_before, 1);
        answer_with(c.answers);
        ::testing::internal::CaptureStdout();
        Edit_Memory_Setting();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(user(), c.user_after) << c.env_before;
        const char* env = QVEGetEnv("TROVMEM");
        EXPECT_EQ(std::string(env ? env : "-"), c.env_after);
        EXPECT_EQ(out, c.said);
        if (&c == &cases[2]) {
            EXPECT_TRUE(looks(title, "diskstat/memory.png"));
        }
        if (&c == &cases[3]) {
            // The look after the switch: the field inactive with 128.
            int n = 0;
            for (const SeenSheet& s : g_seen_sheets)
                if (s.title == title && n++ == 1) {
                    const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
                    const std::string shot = dir + "/memory_auto.png";
                    ASSERT_EQ(plat_png_write(shot.c_str(), s.pixels.data(), w, h, w), 0);
                    EXPECT_TRUE(png_equals_new_golden(
                        shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/diskstat/memory_auto.png"));
                }
            EXPECT_EQ(n, 2);
        }
    }
}

} // namespace diskstat_test
