// Drive descriptions from the drive table, the mount table and the file
// system's own counts: a folder in RAM (tmpfs), one in the build folder, a
// table entry standing for a network drive.
#include "qveenv.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Checks QVEGetVolumeInformation against a drive table that the fixture puts into TROVDRIVES
// before a test and takes back afterwards. Drives are numbered from A = 1, so 2 is B. The third
// argument asks for parts: 2 gives name, serial number and file system, 4 gives the space counts,
// and the answer is those bits plus 1 for an existing root, so 6 answers 7. Expected values come
// from statvfs and findmnt at run time, so the tests fit different machines.
const long TMPFS_MAGIC_NUMBER = 0x01021994;

// What `findmnt` says the file system type of a folder is; empty when it
// cannot tell.
std::string findmnt_type(const std::string& dir) {
    std::string cmd = "findmnt -n -o FSTYPE -T '" + dir + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    char buf[128] = "";
    // A findmnt that is missing or prints nothing leaves the buffer empty, and callers then skip
    // their comparison.
    if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
    pclose(p);
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Stops at the last whole cluster that fits 32 bits: with 4096-byte clusters at most 1048575
// count, which gives 4294963200 bytes. per_cluster must not be 0, as it is the divisor.
uint64_t expected_bytes(uint64_t per_cluster, uint64_t clusters) {
    return per_cluster * std::min<uint64_t>(clusters, 0xFFFFFFFFull / per_cluster);
}

class Volume : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = std::string(TROV_TEST_BINARY_DIR) + "/vol-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so tmpl is the folder's name from
        // here on.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        build_dir = tmpl;
        std::filesystem::create_directory(build_dir + "/netz");
        struct statfs sf;
        char shm[] = "/dev/shm/vol-XXXXXX";
        // The folder is made only after /dev/shm proved to be tmpfs; otherwise ram_dir stays
        // empty, drive R is left out and the RAM disk test skips itself.
        if (statfs("/dev/shm", &sf) == 0 && sf.f_type == TMPFS_MAGIC_NUMBER && mkdtemp(shm))
            ram_dir = shm;
        plat_env_get("TROVDRIVES", saved);
        // N lies inside B's folder and so shares its file system; M names a folder that is not
        // created, for the case of an entry without a root.
        std::string table = "C:=/;B:=" + build_dir + ",label=BAU;N:=" + build_dir +
                            "/netz,net,label=DATEN;M:=" + build_dir + "/fehlt";
        if (!ram_dir.empty()) table += ";R:=" + ram_dir + ",label=Speicher";
        plat_env_set("TROVDRIVES", table.c_str());
    }
    void TearDown() override {
        // A variable that was unset or empty before is handed back as null.
        plat_env_set("TROVDRIVES", saved.empty() ? nullptr : saved.c_str());
        std::filesystem::remove_all(build_dir);
        if (!ram_dir.empty()) std::filesystem::remove_all(ram_dir);
    }
    // Checks the counts against the file system's own; the free count moves
    // while other programs (parallel builds and tests) write, so it only has
    // to lie within a hundredth of the drive: a wrong unit is far outside.
    void expect_space_of(const QVE_VOLUME_INFO& v, const std::string& dir) {
        struct statvfs vfs;
        ASSERT_EQ(statvfs(dir.c_str(), &vfs), 0);
        // f_blocks is counted in f_frsize units; f_bsize stands in where that is 0.
        uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        uint64_t per_cluster = uint64_t(v.sectors_per_cluster) * v.bytes_per_sector;
        EXPECT_EQ(per_cluster, block);
        EXPECT_EQ(v.total_clusters, std::min<uint64_t>(vfs.f_blocks, 0xFFFFFFFFull));
        EXPECT_EQ(v.total_bytes, expected_bytes(per_cluster, vfs.f_blocks));
        EXPECT_EQ(v.total_bytes % per_cluster, 0u);
        // In clusters: 1000000 blocks allow 10000 either way, while 100000 blocks would allow just
        // 1000 and are raised to 4096.
        double slack = std::max(4096.0, double(vfs.f_blocks) / 100.0);
        EXPECT_NEAR(double(v.free_clusters), double(std::min<uint64_t>(vfs.f_bavail, 0xFFFFFFFFull)),
                    slack);
        // Worked out from the record's own free count, not from a new reading, so this one can be
        // exact.
        EXPECT_EQ(v.free_bytes, expected_bytes(per_cluster, v.free_clusters));
        if (vfs.f_blocks <= 0xFFFFFFFFull / per_cluster) {
            EXPECT_EQ(v.used_bytes, (uint64_t(v.total_clusters) - v.free_clusters) * per_cluster);
        } else {
            // A drive over 4 GB: every byte count stops at the last whole
            // cluster below 4 GB.
            EXPECT_EQ(v.total_bytes, 0xFFFFFFFFull / per_cluster * per_cluster);
        }
        EXPECT_LE(v.used_bytes, v.total_bytes);
    }
    std::string build_dir, ram_dir, saved;
};

TEST_F(Volume, BadDriveNumbersAndNullRecord) {
    for (int drive : {27, -1, 100}) {
        QVE_VOLUME_INFO v;
        // Filled with junk first, so that a field the call forgets to clear shows up; the memcmp
        // below lets only the drive number differ from zero.
        std::memset(&v, 0xAB, sizeof v);
        EXPECT_EQ(QVEGetVolumeInformation(drive, &v, 6), 0) << drive;
        EXPECT_EQ(v.drive, drive);
        QVE_VOLUME_INFO zero;
        std::memset(&zero, 0, sizeof zero);
        zero.drive = drive;
        EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0) << "record not cleared for " << drive;
    }
    EXPECT_EQ(QVEGetVolumeInformation(2, nullptr, 6), 0);
}

TEST_F(Volume, DrivesWithoutFolderAnswerOneAtOnce) {
    struct Case {
        // Q (17) has no table entry and M (13) has one whose folder is missing; both answer 1
        // although 6 asks for everything.
        int drive;
        const char* root;
    } cases[] = {{'Q' - 'A' + 1, "Q:\\"}, {'M' - 'A' + 1, "M:\\"}};
    for (const Case& c : cases) {
        QVE_VOLUME_INFO v;
        EXPECT_EQ(QVEGetVolumeInformation(c.drive, &v, 6), 1);
        EXPECT_EQ(v.type, QVE_DRIVE_NO_ROOT);
        EXPECT_STREQ(v.root_path, c.root);
        EXPECT_EQ(v.total_clusters, 0u);
        EXPECT_STREQ(v.volume_name, "");
    }
}

TEST_F(Volume, BuildFolderIsAFixedDriveWithItsCounts) {
    QVE_VOLUME_INFO v;
    ASSERT_EQ(QVEGetVolumeInformation(2, &v, 0), 1); // type only
    EXPECT_EQ(v.total_clusters, 0u);
    EXPECT_STREQ(v.file_system, "");

    ASSERT_EQ(QVEGetVolumeInformation(2, &v, 6), 7);
    EXPECT_EQ(v.drive, 2);
    EXPECT_STREQ(v.root_path, "B:\\");
    EXPECT_STREQ(v.volume_name, "BAU");
    std::string fs = findmnt_type(build_dir);
    if (!fs.empty()) {
        // A long type name is cut to what the field holds beside its closing zero.
        EXPECT_EQ(fs.substr(0, sizeof v.file_system - 1), v.file_system);
    }
    if (fs != "tmpfs" && fs != "nfs" && fs != "nfs4" && fs != "cifs") {
        EXPECT_TRUE(v.type == QVE_DRIVE_FIXED || v.type == QVE_DRIVE_REMOVABLE) << v.type;
    }
    expect_space_of(v, build_dir);

    QVE_VOLUME_INFO only_space;
    // Each part is asked for alone: 4 must leave the name empty, 2 must leave the counts at 0.
    ASSERT_EQ(QVEGetVolumeInformation(2, &only_space, 4), 5);
    EXPECT_STREQ(only_space.volume_name, "");
    QVE_VOLUME_INFO only_name;
    ASSERT_EQ(QVEGetVolumeInformation(2, &only_name, 2), 3);
    EXPECT_EQ(only_name.total_clusters, 0u);
    EXPECT_EQ(only_name.serial_number, v.serial_number);
}

TEST_F(Volume, TmpfsIsARamDisk) {
    if (ram_dir.empty()) GTEST_SKIP() << "no writable tmpfs at /dev/shm";
    const int r = 'R' - 'A' + 1;
    QVE_VOLUME_INFO v;
    ASSERT_EQ(QVEGetVolumeInformation(r, &v, 6), 7);
    EXPECT_EQ(v.type, QVE_DRIVE_RAMDISK);
    EXPECT_STREQ(v.file_system, "tmpfs");
    EXPECT_STREQ(v.volume_name, "Speicher");
    EXPECT_STREQ(v.root_path, "R:\\");
    expect_space_of(v, ram_dir);

    // Another file system, another serial number.
    QVE_VOLUME_INFO b;
    ASSERT_EQ(QVEGetVolumeInformation(2, &b, 2), 3);
    // With the build folder on tmpfs too, the two numbers are not compared.
    if (findmnt_type(build_dir) != "tmpfs") {
        EXPECT_NE(b.serial_number, v.serial_number);
    }

    // Drive 0 is the drive of the current directory.
    std::string old = std::filesystem::current_path().string();
    // This folder also lies under C:=/, yet R must be reported, so the closer entry wins over the
    // root.
    ASSERT_EQ(chdir(ram_dir.c_str()), 0);
    QVE_VOLUME_INFO cur;
    int res = QVEGetVolumeInformation(0, &cur, 0);
    // Back to the old directory before the checks, as the working directory belongs to the whole
    // process.
    ASSERT_EQ(chdir(old.c_str()), 0);
    EXPECT_EQ(res, 1);
    EXPECT_EQ(cur.drive, r);
    EXPECT_EQ(cur.type, QVE_DRIVE_RAMDISK);
    EXPECT_STREQ(cur.root_path, "R:\\");
}

TEST_F(Volume, NetEntryIsANetworkDrive) {
    const int n = 'N' - 'A' + 1;
    QVE_VOLUME_INFO v;
    ASSERT_EQ(QVEGetVolumeInformation(n, &v, 2), 3);
    // The table's net flag decides the type here, although the folder underneath is the one B sees
    // as its own.
    EXPECT_EQ(v.type, QVE_DRIVE_REMOTE);
    EXPECT_STREQ(v.volume_name, "DATEN");
    EXPECT_STREQ(v.root_path, "N:\\");
    // Same file system as the build folder underneath.
    QVE_VOLUME_INFO b;
    ASSERT_EQ(QVEGetVolumeInformation(2, &b, 2), 3);
    EXPECT_EQ(v.serial_number, b.serial_number);
    EXPECT_STREQ(v.file_system, b.file_system);
    ASSERT_EQ(QVEGetVolumeInformation(n, &v, 6), 7);
    expect_space_of(v, build_dir + "/netz");
}

} // namespace
