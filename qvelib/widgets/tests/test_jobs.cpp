// Job queues on a temporary desk (through jobq, one process per run, since
// the ring and the counters live as long as the process) and the port
// services on fake devices: files, FIFOs and pseudo terminals.
#include "job_int.h"
#include "tool_run_util.h"

#include "plat/env.h"
#include "plat/port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Replaces from left to right and goes on behind each inserted text, so a replacement that
// contains the searched text is not searched again. The searched text must not be empty: find
// would match at each position and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// Fixture for the queue tests. Each test has its own desk, and each run starts a fresh process:
// the ring of devices is empty again, while job, source and queue files stay on disk from one run
// to the next within a test.
class JobQueue : public ::testing::Test {
  protected:
    TempDir t{"trov-jobs"};
    std::string spool;
    std::vector<std::string> env;
    void SetUp() override {
        spool = t / "desk/SPOOL";
        fs::create_directories(spool);
        // The inherited HOME and TROVPORTS are left out so that the entries added below are the
        // only ones of their name; with two entries it would be open which one the tool reads.
        for (const std::string& e : plat_env_native())
            if (e.rfind("HOME=", 0) != 0 && e.rfind("TROVPORTS=", 0) != 0) env.push_back(e);
        // The slash binds tighter than the plus, so the path is joined first and the name put in
        // front of it afterwards.
        env.push_back("HOME=" + t / "desk");
        // The steps never reach a port; a stray open finds a file here.
        env.push_back("TROVPORTS=LPT1=" + t / "lpt1;COM1=" + t / "com1");
    }
    std::string write(const std::string& path, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a tool run reads it. An existing file is replaced, which the tests use to refill
        // a queue file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A job file in the spool folder for a source of n bytes (none for n < 0).
    std::string job(const std::string& name, int n, int action = 7) {
        // First line the action number, second line the source path. job("1", 5) gives "7" and the
        // path of 1.SRC with five bytes in it; n = 0 still makes an empty source, and only a
        // negative n leaves the second line out.
        std::string text = std::to_string(action) + "\n";
        if (n >= 0) text += write(spool + "/" + name + ".SRC", std::string(size_t(n), 'x')) + "\n";
        return write(spool + "/" + name + ".JOB", text);
    }
    // Runs the steps named by args in one process. The exit code has to be 0 even where a step
    // reports an error such as "queue: 5"; the results of the steps are in the returned output.
    std::string run(const std::vector<std::string>& args) {
        ToolRunInput in;
        in.env = &env;
        ToolRun r = run_tool(t, "jobq", args, in);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
};

TEST_F(JobQueue, AnEmptyQueueGivesFiveAfterTheDeviceJoinedTheRing) {
    // The first queue file holds nothing but blanks, the second does not exist. Both give 5, and
    // yet both devices show up in the dump.
    std::string q = write(spool + "/#LPT1.QUE", "  \n");
    EXPECT_EQ(run({"queue", "LPT1", q, "queue", "COM2", spool + "/fehlt.QUE", "dump"}),
              "queue: 5\nqueue: 5\nAnzahl Queues: 2\nAnzahl aktiver Jobs: 0\n"
              "*** LPT1 ***\nKein Job in der Queue.\n*** COM2 ***\nKein Job in der Queue.\n");
}

TEST_F(JobQueue, FinishedJobsAreBlankedInPlaceAndTheNextIsTaken) {
    std::string j1 = job("1", 1000), j2 = job("2", 10);
    std::string q = write(spool + "/#LPT1.QUE", j1 + "\n" + j2 + "\n");
    // Removing and taking the next job are separate steps: after "remove" the state is 2 with no
    // job name, and only "check" brings the second job in.
    std::string out = run({"queue", "LPT1", q, "state", "LPT1", "remove", "LPT1", "-1", "state",
                           "LPT1", "check", "LPT1", "state", "LPT1"});
    EXPECT_EQ(out, "queue: 0\nstate: 0 0x1005 0 " + j1 + "\nremove: 0\nstate: 2 0 0 \ncheck: 0\n" +
                       "state: 0 0x1005 0 " + j2 + "\n");
    EXPECT_FALSE(fs::exists(j1));
    EXPECT_FALSE(fs::exists(spool + "/1.SRC"));
    EXPECT_TRUE(fs::exists(j2));
    // The finished entry is overwritten with as many blanks as its path was long, so the file
    // keeps its length and the second entry its place.
    EXPECT_EQ(tool_run_slurp(q), std::string(j1.size(), ' ') + "\n" + j2 + "\n");
}

// The mask picks the files to delete: 2 takes the job file, 4 the source, -1 has both bits set and
// takes both, 0 takes neither. The queue entry is blanked in all four cases.
TEST_F(JobQueue, RemoveKeepsWhatItsMaskDoesNotName) {
    const struct {
        const char* mask;
        bool job_left, source_left;
    } cases[] = {{"0", true, true}, {"2", false, true}, {"4", true, false}, {"-1", false, false}};
    for (auto& c : cases) {
        // Both files are written anew in each round, since the round before may have deleted them.
        std::string j = job("1", 5);
        std::string q = write(spool + "/#LPT2.QUE", j + "\n");
        EXPECT_EQ(run({"queue", "LPT2", q, "remove", "LPT2", c.mask}), "queue: 0\nremove: 0\n");
        EXPECT_EQ(fs::exists(j), c.job_left) << c.mask;
        EXPECT_EQ(fs::exists(spool + "/1.SRC"), c.source_left) << c.mask;
        EXPECT_EQ(tool_run_slurp(q), std::string(j.size(), ' ') + "\n");
    }
}

TEST_F(JobQueue, AJobWithoutSourceIsDoneAndStepsNeverTransfer) {
    // With no source there is nothing to transfer, so the job stands at 100 percent at once. The
    // queue file has no line end here: a last line without one still counts as an entry.
    std::string j = job("1", -1, 2);
    std::string q = write(spool + "/#COM1.QUE", j);
    EXPECT_EQ(run({"queue", "COM1", q, "state", "COM1"}), "queue: 0\nstate: 0 0x5 100 " + j + "\n");
    // Neither kind of port takes data in a step: the job stays running.
    j = job("2", 100);
    // The queue file is refilled with the second job and then serves both runs below, under LPT1
    // and under COM1. Neither run removes the job, so the entry is still there for the second.
    write(q, j);
    EXPECT_EQ(run({"init", "LPT1", "0 0 2", "queue", "LPT1", q, "steps", "1000", "state", "LPT1"}),
              "init: 0\nqueue: 0\nsteps: 0\nstate: 0 0x1005 0 " + j + "\n");
    EXPECT_EQ(run({"queue", "COM1", q, "steps", "1000", "state", "COM1"}),
              "queue: 0\nsteps: 0\nstate: 0 0x5 0 " + j + "\n");
}

TEST_F(JobQueue, TheDumpListsTheRingFromItsHead) {
    // The action goes into the job file in decimal, so 0x22 is written as 34.
    std::string j1 = job("1", 300), j2 = job("2", -1, 0x22);
    // The second queue file is used for COM2 and again for LPT3 in the run below, so two devices
    // of the ring name the same job.
    std::string q1 = write(spool + "/#LPT1.QUE", j1), q2 = write(spool + "/#COM2.QUE", j2);
    std::string out = run({"queue", "LPT1", q1, "queue", "COM2", q2, "queue", "LPT3", q2, "steps",
                           "3", "dump"});
    std::string golden = tool_run_slurp(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/jobs/dump.txt");
    // The spool path differs from run to run, so it is replaced by a fixed mark before the
    // comparison with the stored dump.
    EXPECT_EQ(replace_all(out, spool, "<SPOOL>"), golden);
}

TEST_F(JobQueue, PathsOutsideTheSpoolOrTooLongReadAndDeleteNothing) {
    fs::create_directories(t / "other");
    // A well-formed job file, wrong only in its place: it lies beside the desk's spool folder.
    std::string outside = write(t / "other/1.JOB", "7\n" + spool + "/x.SRC\n");
    std::string src_outside = write(t / "other/keep.SRC", "data");
    // The opposite case: the job file lies in the spool folder, but the source it names does not.
    std::string names_outside = write(spool + "/2.JOB", "7\n" + src_outside + "\n");
    // The link's own name is in the spool folder and only its target is outside, so a check of the
    // written path alone would let it pass.
    fs::create_symlink(outside, spool + "/link.JOB");
    std::string long_name = spool + "/" + std::string(130, 'a') + ".JOB";
    write(long_name, "2\n");
    // The first line must be a number; a word in its place refuses the job.
    std::string no_action = write(spool + "/3.JOB", "sieben\n");
    // Action 7 needs a source line, unlike action 2, which the tests use without one.
    std::string no_source = write(spool + "/4.JOB", "7\n");
    const struct {
        std::string token;
        const char* result;
    } cases[] = {{outside, "5"},
                 {names_outside, "5"},
                 {spool + "/link.JOB", "5"},
                 {long_name, "5"},
                 {no_action, "5"},
                 {no_source, "5"},
                 {spool + "/fehlt.JOB", "1"}};
    for (auto& c : cases) {
        std::string q = write(spool + "/#LPT1.QUE", c.token + "\n");
        // Remove with -1 would delete both files of a job that had been taken. After a refused one
        // it returns 0, deletes nothing and leaves the queue entry unblanked. A missing job file
        // gives 1, the refused ones 5.
        EXPECT_EQ(run({"queue", "LPT1", q, "remove", "LPT1", "-1", "state", "LPT1"}),
                  std::string("queue: ") + c.result + "\nremove: 0\nstate: 2 0 0 \n")
            << c.token;
        EXPECT_EQ(tool_run_slurp(q), c.token + "\n");
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(src_outside));
    EXPECT_TRUE(fs::exists(names_outside));
    EXPECT_TRUE(fs::exists(long_name));
}

// In this process: COM3 and COM4 only, so the cases stay apart.
TEST(JobQueueInProcess, StateBufferSwitchAndAFailedStartCountedOnce) {
    TempDir t{"trov-jobs"};
    fs::create_directories(t / "desk/SPOOL");
    std::string home_was = plat_env_str("HOME");
    // The calls below run in this process, so HOME itself is moved to the temporary desk, where
    // the spool folder lies, and put back at the end.
    plat_env_set("HOME", (t / "desk").c_str());
    std::string j = t / "desk/SPOOL/1.JOB";
    std::ofstream(j) << "2\n";
    std::string q = t / "desk/SPOOL/#COM4.QUE";
    std::ofstream(q) << j << "\n";
    ASSERT_EQ(SetJobQueue("COM4", q.c_str()), 0);
    char small[4] = "abc";
    int16_t state = 0, percent = 0;
    // Four bytes cannot hold the path of the job, which gives 8; a device not known gives 1.
    EXPECT_EQ(GetJobState("COM4", small, 4, &state, &percent), 8);
    EXPECT_EQ(GetJobState("COM9", small, 4, &state, &percent), 1);
    // The switch returns its former position: 1 when turned off, 0 when turned on again. While it
    // is off, DoNextJob gives 2 although a job is active.
    EXPECT_EQ(SetJobOnOff(0), 1);
    EXPECT_EQ(DoNextJob(5), 2);
    EXPECT_EQ(SetJobOnOff(1), 0);
    EXPECT_EQ(StopJob("COM4"), 0);
    GetJobState("COM4", nullptr, 0, &state, &percent);
    // Only the two bits that change places are compared; the state word may carry others.
    EXPECT_EQ(state & (JOB_RUNNING | JOB_STOPPED), JOB_STOPPED);
    EXPECT_EQ(StartJob("COM4"), 0);
    GetJobState("COM4", nullptr, 0, &state, &percent);
    EXPECT_EQ(state & (JOB_RUNNING | JOB_STOPPED), JOB_RUNNING);
    int16_t active = 0;
    EXPECT_EQ(ActiveJobQueues(&active), 1);
    // Mask 0 keeps the job file, which the second half of the test needs again. The count of
    // active jobs falls from 1 to 0.
    EXPECT_EQ(RemoveJob("COM4", 0), 0);
    EXPECT_EQ(ActiveJobQueues(&active), 0);

    // A device whose start fails: the job is uncounted once, not twice.
    JOB_DEVICE* d = Find_Job_Device("COM3");
    ASSERT_NE(d, nullptr);
    // The device record lives as long as the process, so its start function is kept here and put
    // back below; otherwise later users of COM3 would get the failing one.
    JOB_FCT start = d->start;
    d->start = [](JOB_ENTRY*) { return 0x30; };
    // The removal above blanked the entry, so the queue file is written again.
    std::ofstream(q) << j << "\n";
    EXPECT_EQ(SetJobQueue("COM3", q.c_str()), 0x30);
    EXPECT_EQ(ActiveJobQueues(&active), 0);
    EXPECT_EQ(RemoveJob("COM3", 0), 0);
    // Still 0: taking the failed job away after its start had already uncounted it must not bring
    // the count to -1.
    EXPECT_EQ(ActiveJobQueues(&active), 0);
    EXPECT_EQ(DoNextJob(5), 2);
    d->start = start;
    plat_env_set("HOME", home_was.c_str());
}

// ---- Port services -------------------------------------------------------------------

class Ports : public ::testing::Test {
  protected:
    TempDir t{"trov-ports"};
    std::string was;
    bool had = false;
    // The flag tells a variable that was not set from one that was set but empty, so that TearDown
    // can hand over null for the first and the old text for the second.
    void SetUp() override { had = plat_env_get("TROVPORTS", was); }
    void TearDown() override { plat_env_set("TROVPORTS", had ? was.c_str() : nullptr); }
    void ports(const std::string& table) { plat_env_set("TROVPORTS", table.c_str()); }
};

TEST_F(Ports, PrinterOnAFileTakesChunksOf256) {
    std::string f = t / "lpt1.out";
    ports("LPT1=" + f);
    ASSERT_EQ(BiosPrinterOpen(0), 144);
    plat_port_log_writes(Printer_Port(0), true);
    // The letters repeat every 26 bytes, which does not divide 256, so chunks written in the wrong
    // order would show in the file.
    std::string data(600, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    int16_t written = -1;
    EXPECT_EQ(BiosPrinterWrite(0, data.data(), 600, 1, &written), 144);
    EXPECT_EQ(written, 600);
    // 600 bytes go out as 256 + 256 + 88.
    EXPECT_EQ(plat_port_write_log(Printer_Port(0)), (std::vector<size_t>{256, 256, 88}));
    // A length of 0 writes nothing and only asks for the status.
    EXPECT_EQ(BiosPrinterWrite(0, data.data(), 0, 1, &written), 144);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(BiosPrinterClose(0), 144);
    EXPECT_EQ(BiosPrinterClose(0), 8);
    // After the close the port answers 8, and the count is set to 0 instead of keeping an earlier
    // value.
    EXPECT_EQ(BiosPrinterWrite(0, data.data(), 10, 3, &written), 8);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(tool_run_slurp(f), data);
}

TEST_F(Ports, APrinterReadLateGetsEveryByte) {
    std::string f = t / "fifo";
    ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
    // The reading end has to be opened first: a non-blocking open for writing fails on a FIFO that
    // has no reader.
    int rd = open(f.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    // The FIFO is full before the port writes.
    int fill = open(f.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fill, 0);
    size_t before = 0;
    char junk[512] = {};
    // Writes until the FIFO takes no more. The bytes are counted because the reader gets them
    // ahead of the printer's data.
    for (ssize_t n; (n = write(fill, junk, sizeof junk)) > 0;)
        before += size_t(n);
    close(fill);
    ports("LPT2=" + f);
    ASSERT_EQ(BiosPrinterOpen(1), 144);
    std::string data(9000, 0);
    // Steps of 7 run through all 256 byte values, zero included, so a port that changed or
    // swallowed special bytes would be noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    int16_t written = 0;
    // Nobody reads: the port fills, the rest waits.
    EXPECT_EQ(BiosPrinterWrite(1, data.data(), int(data.size()), 1, &written), 17);
    EXPECT_EQ(written, 256); // handed over, not yet taken
    int16_t polled = -1;
    // The poll still reports the full port, and it counts 0, so the 256 bytes of the call before
    // are not reported a second time.
    EXPECT_EQ(BiosPrinterWrite(1, data.data(), 0, 1, &polled), 17);
    EXPECT_EQ(polled, 0);
    std::string got;
    // Starts reading after a tenth of a second, when the write below is meant to be waiting
    // already. The descriptor does not block, so an empty FIFO costs 10 ms a round; after 300 such
    // rounds in a row, about three seconds, the thread gives up and the test cannot hang.
    std::thread reader([&] {
        usleep(100000);
        char buf[1024];
        for (int idle = 0; idle < 300 && got.size() < before + data.size();) {
            ssize_t n = read(rd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, size_t(n)), idle = 0;
            else
                usleep(10000), ++idle;
        }
    });
    // Read late, the rest goes with the attempts of one call.
    int16_t rest = 0;
    // Goes on behind the 256 bytes already handed over, so 8744 remain. 50 attempts instead of 1
    // give the reader time to make room.
    EXPECT_EQ(BiosPrinterWrite(1, data.data() + written, int(data.size()) - written, 50, &rest), 144);
    EXPECT_EQ(written + rest, int(data.size()));
    EXPECT_EQ(BiosPrinterClose(1), 144);
    reader.join();
    close(rd);
    // The filler is cut off the front; what follows must be the data in order and without a gap.
    EXPECT_TRUE(got.size() == before + data.size() && got.substr(before) == data);
}

TEST_F(Ports, APrinterThatCannotOpenSaysSoOnce) {
    // The folder in this path is not created, so the file cannot be opened.
    ports("LPT3=" + t / "fehlt/lpt3");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BiosPrinterOpen(2), 8);
    EXPECT_EQ(BiosPrinterOpen(2), 8);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Drucken nach LPT3"), std::string::npos) << err;
    // The first and the last place found are the same, so the message came once for two failed
    // opens.
    EXPECT_EQ(err.find("Drucken nach LPT3"), err.rfind("Drucken nach LPT3"));
    // Preset to a wrong value so that the 0 below must come from the call.
    int16_t written = 5;
    EXPECT_EQ(BiosPrinterWrite(2, "x", 1, 3, &written), 8);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(BiosPrinterWrite(3, "x", 1, 3, &written), 8);
    EXPECT_EQ(BiosPrinterOpen(3), 8);
    EXPECT_EQ(BiosPrinterClose(2), 8);
}

// A pseudo terminal that stands in for a serial device. The port under test opens the slave by its
// path, while peek is a second descriptor on the same slave through which the test reads the line
// settings. If a step of the set-up fails, peek stays -1, which the tests check first.
struct Pty {
    int master = -1, peek = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ptsname(master);
        peek = open(slave.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (peek >= 0) close(peek);
        if (master >= 0) close(master);
    }
    termios now() const {
        termios t{};
        tcgetattr(peek, &t);
        return t;
    }
};

TEST_F(Ports, LineBytesSetTheSerialLine) {
    Pty pty;
    ASSERT_GE(pty.peek, 0);
    ports("COM1=" + pty.slave + ";COM5=" + t / "com5");
    // The order of the rows matters, since some keep what the row before has set: 0x23 keeps the
    // 9600 of 0xE3, and 0xB3 with 0x100 keeps the 300 of 0x4F.
    const struct {
        int line;
        tcflag_t size, stop, parity;
        speed_t speed;
    } cases[] = {
        {0xE3, CS8, 0, 0, B9600},                      // 9600 8N1
        {0x23, CS8, 0, 0, B9600},                      // the rate stays
        {0x1A, CS7, 0, PARENB, B110},                  // 110 7E1
        {0x4F, CS8, CSTOPB, PARENB | PARODD, B300},    // 300 8O2
        {0xB3 | 0x100, CS8, 0, PARENB | CMSPAR, B300}, // space parity; the rate stays
        {0xC1, CS8, 0, 0, B4800},                      // 1 data bit: the size stays
    };
    for (auto& c : cases) {
        // The result is a negative number: -32768 as unsigned 32 bits is 0xFFFF8000. It is the
        // same for each row, so the settings have to be looked up.
        EXPECT_EQ(unsigned(_bios_serialcom(0, 0, c.line)), 0xFFFF8000u);
        // A Linux pseudo terminal keeps rate and stop bits but always
        // reports 8 data bits without parity: those come from the settings.
        termios now = pty.now();
        EXPECT_EQ(now.c_cflag & CSTOPB, c.stop) << std::hex << c.line;
        PLAT_SERIAL s = Serial_Line_Settings(c.line);
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        // The table starts at 5 data bits, so 7 bits take index 2, CS7. 0 data bits means that the
        // size is not changed, which counts as the 8 bits already there.
        EXPECT_EQ(s.data_bits ? sizes[s.data_bits - 5] : CS8, c.size) << std::hex << c.line;
        tcflag_t parity = s.parity == 'O' ? PARENB | PARODD
                          : s.parity == 'E' ? PARENB
                          : s.parity == 'S' ? PARENB | CMSPAR
                                            : 0;
        EXPECT_EQ(parity, c.parity) << std::hex << c.line;
        EXPECT_EQ(cfgetospeed(&now), c.speed) << std::hex << c.line;
    }
    // Another service changes nothing; port 4 opens nothing.
    EXPECT_EQ(unsigned(_bios_serialcom(1, 0, 0x43)), 0xFFFF8000u);
    termios now = pty.now();
    // 4800 is what the last row left behind.
    EXPECT_EQ(cfgetospeed(&now), B4800);
    // Ports count from 0, so port 4 would be COM5. Its entry in the table names a plain file,
    // which would show that something was opened.
    EXPECT_EQ(unsigned(_bios_serialcom(0, 4, 0xE3)), 0xFFFF8000u);
    EXPECT_FALSE(fs::exists(t / "com5"));
}

TEST_F(Ports, TheSerialLineIsPutBackAtProcessEnd) {
    Pty pty;
    ASSERT_GE(pty.peek, 0);
    termios before = pty.now();
    // A rate different from the 9600 that 0xE3 asks for, so that a line not put back would be
    // seen.
    cfsetospeed(&before, B1200);
    cfsetispeed(&before, B1200);
    tcsetattr(pty.peek, TCSANOW, &before);
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native())
        if (e.rfind("TROVPORTS=", 0) != 0) env.push_back(e);
    env.push_back("TROVPORTS=COM2=" + pty.slave);
    ToolRunInput in;
    in.env = &env;
    // Runs as a process of its own because the line is put back when the process ends. The pseudo
    // terminal stays open here, so its settings can be read afterwards.
    ToolRun r = run_tool(t, "jobq", {"com", "1", "0xE3"}, in);
    EXPECT_EQ(r.out, "com: 0xffff8000\n");
    termios after = pty.now();
    EXPECT_EQ(cfgetospeed(&after), B1200);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

} // namespace
