// The ports on fake devices: files, FIFOs, a pseudo terminal and a stand-in
// lp on PATH.
#include "plat/env.h"
#include "plat/port.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The port table and PATH belong to the whole process, so both are saved before a test changes
// them and put back afterwards, along with removing the test's folder.
class Port : public ::testing::Test {
  protected:
    std::string dir, old_ports, old_path;
    bool had_ports = false;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-port-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // had_ports keeps a variable that was not set apart from one that was set to an empty
        // text.
        had_ports = plat_env_get("TROVPORTS", old_ports);
        old_path = plat_env_str("PATH");
    }
    void TearDown() override {
        plat_env_set("TROVPORTS", had_ports ? old_ports.c_str() : nullptr);
        plat_env_set("PATH", old_path.c_str());
        std::filesystem::remove_all(dir);
    }
    // Replaces the whole table; entries have the form NAME=target and are separated by semicolons.
    void ports(const std::string& table) { plat_env_set("TROVPORTS", table.c_str()); }
};

TEST_F(Port, TargetsComeFromTheTableOrTheDefaults) {
    ports("LPT1=/dev/usb/lp0; com2=/tmp/x;LPT3=lp:Buero");
    // Names match without regard to case, and a blank after the semicolon does no harm. Ports not
    // in the table fall back to a device numbered one lower: LPT2 is /dev/lp1, COM4 is /dev/ttyS3.
    // Names that are no port give an empty target.
    const struct {
        const char* name;
        const char* target;
    } cases[] = {{"LPT1", "/dev/usb/lp0"}, {"lpt2", "/dev/lp1"}, {"LPT3", "lp:Buero"},
                 {"COM1", "/dev/ttyS0"},   {"COM2", "/tmp/x"},   {"COM4", "/dev/ttyS3"},
                 {"PRN", ""},              {"COM", ""},          {"LPT0", ""},
                 {"COMX", ""}};
    for (auto& c : cases)
        EXPECT_EQ(plat_port_target(c.name), c.target) << c.name;
}

TEST_F(Port, AFileIsCreatedPrivateAndAppendedTo) {
    std::string f = dir + "/drucker.out";
    ports("LPT1=" + f);
    // The second round opens the existing file again; truncating it on opening would lose "erste
    // ".
    for (const char* text : {"erste ", "zweite"}) {
        PLAT_PORT* p = nullptr;
        ASSERT_EQ(plat_port_open("LPT1", &p), 0);
        EXPECT_EQ(plat_port_write(p, text, std::strlen(text)), long(std::strlen(text)));
        EXPECT_EQ(plat_port_close(p), 0);
    }
    EXPECT_EQ(trov_read_file(f), "erste zweite");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    // An ordinary creation mode of 0666 under umask 022 would give 0644 and fail here.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Port, PortsThatCannotOpenReportSoAndMakeNothing) {
    // No one reads this FIFO, so opening it for writing without blocking gives ENXIO; a blocking
    // open would hang the test.
    mkfifo((dir + "/fifo").c_str(), 0600);
    ports("LPT1=" + dir + "/fehlt/datei;LPT2=/dev/trov-kein-geraet;LPT3=" + dir + "/fifo;COM1=" +
          dir);
    // A missing folder and a missing device both give ENOENT, and neither may be created. COM1
    // points at a folder and AUX has no target, both reported as EINVAL.
    const struct {
        const char* name;
        int err;
    } cases[] = {{"LPT1", -ENOENT}, {"LPT2", -ENOENT}, {"LPT3", -ENXIO}, {"COM1", -EINVAL},
                 {"AUX", -EINVAL}};
    for (auto& c : cases) {
        // Starts as a non-null value, so the check below proves that a failed open clears the
        // pointer.
        PLAT_PORT* p = reinterpret_cast<PLAT_PORT*>(1);
        EXPECT_EQ(plat_port_open(c.name, &p), c.err) << c.name;
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists("/dev/trov-kein-geraet"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/fehlt"));
}

TEST_F(Port, AFullFifoTakesNothingUntilItIsRead) {
    std::string f = dir + "/fifo";
    ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
    // The reader must exist before the port opens, or the open fails as in the test above.
    // O_NONBLOCK lets this open return without a writer and lets the later reading stop at an
    // empty pipe.
    int rd = open(f.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    ports("LPT1=" + f);
    PLAT_PORT* p = nullptr;
    ASSERT_EQ(plat_port_open("LPT1", &p), 0);
    // Switched on before the first write, because the log's length is compared with the count of
    // writes at the end.
    plat_port_log_writes(p, true);
    char block[256];
    std::memset(block, 'x', sizeof block);
    long total = 0, n = 0;
    // Blocks this small go into a pipe whole or not at all, so total stays a multiple of 256. A
    // full pipe shows as 0, not as an error.
    while ((n = plat_port_write(p, block, sizeof block)) > 0)
        total += n;
    EXPECT_EQ(n, 0);
    EXPECT_GT(total, 0);
    EXPECT_EQ(plat_port_wait(p, 20), 0);
    char sink[4096];
    long got = 0;
    // Ends when the FIFO is empty: the port still holds the writing end, so read fails instead of
    // waiting.
    for (ssize_t r; (r = read(rd, sink, sizeof sink)) > 0;)
        got += r;
    EXPECT_EQ(got, total);
    EXPECT_EQ(plat_port_wait(p, 20), 1);
    EXPECT_EQ(plat_port_write(p, block, sizeof block), 256);
    // One entry per accepted block plus the one after draining; the refused write leaves none. A
    // pipe of 65536 bytes gives 256 + 1 = 257.
    EXPECT_EQ(plat_port_write_log(p).size(), size_t(total / 256 + 1));
    plat_port_close(p);
    close(rd);
}

TEST_F(Port, SerialSettingsAreSetAndPutBackOnAPseudoTerminal) {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. The other
    // end can be opened only after grantpt and unlockpt.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    // A second handle on the same terminal, kept open past the port's close so that the settings
    // can be compared before, during and after.
    int peek = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peek, 0);
    termios before;
    ASSERT_EQ(tcgetattr(peek, &before), 0);
    ports("COM1=" + slave);
    PLAT_PORT* p = nullptr;
    ASSERT_EQ(plat_port_open("COM1", &p), 0);
    // A Linux pseudo terminal always reports 8 data bits without parity:
    // rate and stop bits are what it keeps.
    const struct {
        PLAT_SERIAL set;
        PLAT_SERIAL want;
    } cases[] = {
        {{8, 1, 'N', 9600}, {8, 1, 'N', 9600}},
        {{7, 2, 'E', 0}, {8, 2, 'N', 9600}},
        {{0, 0, 'O', 300}, {8, 2, 'N', 300}},
        {{8, 1, 'S', 110}, {8, 1, 'N', 110}},
    };
    // The order of the cases matters, since a zero leaves a setting as it was: the second keeps
    // 9600 from the first, and the third keeps two stop bits from the second.
    for (auto& c : cases) {
        ASSERT_EQ(plat_port_serial_set(p, &c.set), 0);
        PLAT_SERIAL got;
        ASSERT_EQ(plat_port_serial_get(p, &got), 0);
        EXPECT_EQ(got.data_bits, c.want.data_bits);
        EXPECT_EQ(got.stop_bits, c.want.stop_bits);
        EXPECT_EQ(got.parity, c.want.parity);
        EXPECT_EQ(got.baud, c.want.baud);
    }
    termios during;
    tcgetattr(peek, &during);
    // The last case's rate, seen from outside the port, shows that the terminal itself was
    // changed.
    EXPECT_EQ(cfgetospeed(&during), B110);
    EXPECT_EQ(plat_port_close(p), 0);
    termios after;
    ASSERT_EQ(tcgetattr(peek, &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    close(peek);
    close(master);
}

TEST_F(Port, AFileIsNoSerialLine) {
    // A plain file opens as a COM port without complaint; only asking for line settings fails.
    ports("COM2=" + dir + "/com2.out");
    PLAT_PORT* p = nullptr;
    ASSERT_EQ(plat_port_open("COM2", &p), 0);
    PLAT_SERIAL line;
    EXPECT_EQ(plat_port_serial_get(p, &line), -ENOTTY);
    plat_port_close(p);
}

TEST_F(Port, AnLpPortPipesIntoLpWithItsQueue) {
    // A stand-in lp that notes its arguments and what it was given.
    std::string bin = dir + "/bin";
    std::filesystem::create_directory(bin);
    // The stream is a temporary, so the script is written out and closed by the end of this
    // statement, before anything runs it.
    std::ofstream(bin + "/lp") << "#!/bin/sh\necho \"$@\" > " << dir << "/args\ncat > " << dir
                               << "/data\n";
    chmod((bin + "/lp").c_str(), 0755);
    plat_env_set("PATH", (bin + ":" + old_path).c_str());
    ports("LPT2=lp:Buero 1");
    PLAT_PORT* p = nullptr;
    ASSERT_EQ(plat_port_open("LPT2", &p), 0);
    EXPECT_EQ(plat_port_write(p, "Seite\f", 6), 6);
    // Closing has to wait for lp to finish, as its output files are read straight afterwards.
    EXPECT_EQ(plat_port_close(p), 0);
    EXPECT_EQ(trov_read_file(dir + "/args"), "-d Buero 1 -o raw\n");
    // The form feed must arrive unchanged, as the sixth byte.
    EXPECT_EQ(trov_read_file(dir + "/data"), "Seite\f");
}

} // namespace
