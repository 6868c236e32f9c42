// Screen rectangles: the save stack with its header and resume, the copy
// file's whole-screen slots, the window file's offsets and parts, files at
// an offset, misuse of the stack and damaged files.
#include "qvescreen.h"

#include "file_bytes_util.h"
#include "px_test_util.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A pixel value that differs from pixel to pixel and from seed to seed.
uint32_t rect_pattern(int x, int y, int seed) {
    // The products wrap as unsigned 32-bit values and the mask keeps the low 24 bits, so the top
    // byte of a painted pixel is zero. A step of one in x adds 7919 modulo 2^24, which is why a
    // row shifted by a column shows up as a mismatch.
    return (uint32_t(x) * 7919u + uint32_t(y) * 104729u + uint32_t(seed) * 1299709u) & 0xFFFFFF;
}

// Each test starts with a fresh directory and an empty stack on `base`, a name without extension;
// the library's files are found at `base` plus .SRF (stack), .CRF (copies) and .WRF (window
// rectangles).
class ScreenRect : public PxTest {
  protected:
    std::string dir, base;
    void SetUp() override {
        PxTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/trov-srect-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        base = dir + "/#005000" + "01";
        ASSERT_EQ(Init_Screen_Rectangle(base.c_str()), 0);
    }
    void TearDown() override {
        // The library lets go of its files before their directory is removed, and the screen from
        // PxTest::SetUp goes last.
        Exit_Screen_Rectangle();
        std::filesystem::remove_all(dir);
        PxTest::TearDown();
    }
    // Corners are inclusive. The colour depends on the absolute position, not on the place within
    // the rectangle, so pixels moved elsewhere differ from what paint would put there with the
    // same seed.
    static void paint(int x0, int y0, int x1, int y1, int seed) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, rect_pattern(x, y, seed));
    }
    // The pixels of a rectangle, row by row.
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        // The result is indexed as (y - y0) * width + (x - x0), with width = x1 - x0 + 1; the
        // checks further down compute their indexes this way.
        std::vector<uint32_t> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.push_back(at(x, y));
        return out;
    }
    static std::vector<uint32_t> whole() {
        return grab(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    }
};

TEST_F(ScreenRect, StackRestoresInReverseOrderAndReusesItsPlace) {
    paint(10, 10, 59, 29, 1); // A
    std::vector<uint32_t> a = grab(10, 10, 59, 29);
    // A is saved before B is painted over its corner, so the overlap at 30..59 x 20..29 has seed 1
    // in A's entry and seed 2 in B's.
    ASSERT_EQ(Save_Screen_Rectangle(10, 10, 59, 29), 0);
    paint(30, 20, 89, 49, 2); // B overlaps A
    std::vector<uint32_t> b = grab(30, 20, 89, 49);
    ASSERT_EQ(Save_Screen_Rectangle(30, 20, 89, 49), 0);
    std::string srf = file_bytes(base + ".SRF");
    // The header takes 84 bytes, A 50 * 20 * 4 = 4000 and B 60 * 30 * 4 = 7200, together 11284.
    // The file is read while the stack is open, so a save has to reach it at once.
    EXPECT_EQ(srf.size(), 84u + 50 * 20 * 4 + 60 * 30 * 4);
    paint(0, 0, 199, 199, 3); // a sheet drawn over both
    // The last rectangle saved comes back first. Restoring A afterwards also puts its own pixels
    // back where B had covered them.
    ASSERT_EQ(Restore_Screen_Rectangle(30, 20, 89, 49), 0);
    EXPECT_EQ(grab(30, 20, 89, 49), b);
    ASSERT_EQ(Restore_Screen_Rectangle(10, 10, 59, 29), 0);
    EXPECT_EQ(grab(10, 10, 59, 29), a);
    // A third save lands where A was.
    paint(0, 0, 9, 9, 4);
    ASSERT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    srf = file_bytes(base + ".SRF");
    // With both entries popped the next save starts right behind the header, at byte 84, and takes
    // 10 * 10 * 4 = 400 bytes. The comparison is limited to that range because the file may still
    // hold older bytes behind it.
    EXPECT_EQ(srf.compare(84, 400,
                          std::string(reinterpret_cast<const char*>(grab(0, 0, 9, 9).data()), 400)),
              0);
}

TEST_F(ScreenRect, RestoreWithRowsReversedStillPops) {
    paint(0, 0, 19, 9, 5);
    std::vector<uint32_t> a = grab(0, 0, 19, 9);
    ASSERT_EQ(Save_Screen_Rectangle(0, 0, 19, 9), 0);
    paint(100, 100, 109, 109, 6);
    ASSERT_EQ(Save_Screen_Rectangle(100, 100, 109, 109), 0);
    paint(0, 0, 199, 199, 7);
    std::vector<uint32_t> after = whole();
    // Row 109 before row 100 is refused with 1, yet the entry is gone: the next restore gets the
    // first rectangle and not this one.
    EXPECT_EQ(Restore_Screen_Rectangle(100, 109, 109, 100), 1);
    EXPECT_EQ(whole(), after); // nothing drawn
    ASSERT_EQ(Restore_Screen_Rectangle(0, 0, 19, 9), 0);
    EXPECT_EQ(grab(0, 0, 19, 9), a);
}

TEST_F(ScreenRect, ClosedStackResumesInAnotherProcess) {
    for (int i = 0; i < 3; ++i) {
        // Three rectangles of 30 x 15 pixels, 1800 bytes each, on rows 0..14, 20..34 and 40..54.
        // As they do not overlap, grabbing them after the loop still gives what was saved.
        paint(i * 20, i * 20, i * 20 + 29, i * 20 + 14, 10 + i);
        ASSERT_EQ(Save_Screen_Rectangle(i * 20, i * 20, i * 20 + 29, i * 20 + 14), 0);
    }
    std::vector<uint32_t> saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = grab(i * 20, i * 20, i * 20 + 29, i * 20 + 14);
    // Taken before the close, this is 84 + 3 * 1800 = 5484, the place where a fourth rectangle
    // would go.
    int64_t top = int64_t(std::filesystem::file_size(base + ".SRF"));
    Close_Screen_Rectangle();
    std::string srf = file_bytes(base + ".SRF");
    EXPECT_EQ(word_at(srf, 0), 3);
    // The header is the depth followed by 20 entries of four bytes, 4 + 20 * 4 = 84. The first
    // entry holds the size of the first rectangle as a negative number, -1800; entry[3] lies at 4
    // + 3 * 4 = 16.
    EXPECT_EQ(word_at(srf, 4), -30 * 15 * 4);
    EXPECT_EQ(word_at(srf, 16), top);                // entry[depth]: the top
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 1); // closed
    paint(0, 0, 199, 199, 20);
    // fork copies unflushed stdio output into the child, where it could come out a second time;
    // the buffer is emptied first.
    fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // A failed assertion in the child would not reach the parent's result, so the child gathers
    // its findings as bits of the exit status: 1 open failed, 2 a restore failed, 4 pixels differ,
    // 8 the emptied stack still gave something.
    if (pid == 0) {
        int bad = Open_Screen_Rectangle(base.c_str()) != 0;
        for (int i = 2; i >= 0; --i)
            bad |= (Restore_Screen_Rectangle(i * 20, i * 20, i * 20 + 29, i * 20 + 14) != 0) << 1;
        for (int i = 0; i < 3; ++i)
            bad |= (grab(i * 20, i * 20, i * 20 + 29, i * 20 + 14) != saved[i]) << 2;
        bad |= (Restore_Screen_Rectangle(0, 0, 9, 9) != 1) << 3; // empty now
        // _exit ends the child without returning into the test, so TearDown does not run there and
        // the files stay for the parent.
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child did not close it again: it resumes here as well.
    ASSERT_EQ(Open_Screen_Rectangle(base.c_str()), 0);
    ASSERT_EQ(Restore_Screen_Rectangle(40, 40, 69, 54), 0);
}

TEST_F(ScreenRect, StackMisuseFailsWithALine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Restore_Screen_Rectangle(0, 0, 9, 9), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Restore_Screen_Rectangle: kein Rechteck gesichert\n");
    // Twenty rectangles of one pixel fill the stack exactly; the next save has to be the first one
    // refused.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Save_Screen_Rectangle(i, 0, i, 0), 0) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 0, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Save_Screen_Rectangle: mehr als 20 Rechtecke gesichert\n");
    // A full stack cannot record its top: closing it says so and leaves an
    // empty stack to resume.
    testing::internal::CaptureStdout();
    // The top is recorded in entry[depth]. With depth 20 that would be byte 4 + 20 * 4 = 84, where
    // the pixels of the first rectangle begin.
    Close_Screen_Rectangle();
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(Open_Screen_Rectangle(base.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Restore_Screen_Rectangle(0, 0, 0, 0), 1);
    testing::internal::GetCapturedStdout();
    // A failed save leaves the stack as it was.
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    testing::internal::CaptureStdout();
    // The column -5 is off the screen. The line printed comes from the writing function, and
    // find() == 0 asks that it starts with that name.
    EXPECT_EQ(Save_Screen_Rectangle(-5, 0, 9, 9), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Write_Screen_Rectangle("), 0u);
    paint(0, 0, 9, 9, 8);
    std::vector<uint32_t> a = grab(0, 0, 9, 9);
    // After the refused save a push and pop must still work as a pair: the pixels of seed 8 return
    // over those of seed 9, while the earlier save stays below them.
    ASSERT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    paint(0, 0, 9, 9, 9);
    ASSERT_EQ(Restore_Screen_Rectangle(0, 0, 9, 9), 0);
    EXPECT_EQ(grab(0, 0, 9, 9), a);
}

TEST_F(ScreenRect, FailedInitMakesSavesFail) {
    // The directory "fehlt" is not created, so the stack file cannot be opened. SetUp had already
    // opened a good stack; the calls below show that the failed init does not leave that one in
    // use.
    std::string bad = dir + "/fehlt/#000000";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Init_Screen_Rectangle(bad.c_str()), 1);
    // A line for people, in UTF-8 as every console and its log on Linux.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Init_Screen_Rectangle: Dateier\xC3\xB6"
                                                      "ffnungsfehler " +
                                                          bad + ".SRF\n");
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 1);
    EXPECT_EQ(Restore_Screen_Rectangle(0, 0, 9, 9), 1);
    EXPECT_EQ(Copy_Screen_Rectangle(0, 0, 9, 9), 1);
    EXPECT_EQ(Write_Window_Rectangle(0, 0, 0, 9, 9), -1);
    EXPECT_EQ(Close_Screen_Rectangle(), -2);
    // A planted link is not followed.
    std::string target = dir + "/ziel";
    // The link points to a file that does not exist. An open that followed it with leave to create
    // would make "ziel", so its absence afterwards is the proof.
    std::filesystem::create_symlink(target, dir + "/link.SRF");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Init_Screen_Rectangle((dir + "/link").c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_EQ(Init_Screen_Rectangle(base.c_str()), 0);
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    // Exactly read and write for the owner are expected; any bit for group or others fails the
    // test. The mask leaves the set-id and sticky bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(base + ".SRF").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ScreenRect, DamagedStackHeaderIsRefused) {
    ASSERT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    Close_Screen_Rectangle();
    struct Case {
        // With one 10 x 10 rectangle the good header holds depth 1, entry[0] = -400 and the top
        // 484 at byte 8. The cases give a depth above 20, a negative depth, a size with the wrong
        // sign and a top that does not fit.
        size_t at;
        int32_t value;
    } cases[] = {{0, 25}, {0, -1}, {4, 400}, {8, 12345}};
    std::string good = file_bytes(base + ".SRF");
    for (const Case& c : cases) {
        // Every case starts again from the good bytes, so one field is wrong at a time; the file
        // itself has to be written anew because a failed open deletes it.
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.at + i] = char(uint32_t(c.value) >> (8 * i));
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before it is opened below.
        std::ofstream(base + ".SRF", std::ios::binary) << bytes;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Open_Screen_Rectangle(base.c_str()), 1) << c.at << " " << c.value;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Open_Screen_Rectangle: "),
                  std::string::npos);
        EXPECT_EQ(Restore_Screen_Rectangle(0, 0, 9, 9), 1);
        EXPECT_FALSE(std::filesystem::exists(base + ".SRF")); // a failed open removes it
    }
    // 50 bytes do not even hold the 84 of the header.
    std::ofstream(base + ".SRF", std::ios::binary) << good.substr(0, 50); // short
    testing::internal::CaptureStdout();
    EXPECT_EQ(Open_Screen_Rectangle(base.c_str()), 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(ScreenRect, WholeScreenCopiesLieAtTheirSlots) {
    int w = PXScreen.width, h = PXScreen.height;
    int64_t S = int64_t(w) * h * 4;
    EXPECT_EQ(Paste_Screen(-1), 1);
    EXPECT_EQ(Copy_Screen(-1), 1);
    paint(0, 0, w - 1, h - 1, 30);
    std::vector<uint32_t> screen = whole();
    ASSERT_EQ(Copy_Screen(2), 0);
    // Slot n starts at (n + 1) * S, since the first S bytes belong to the clipboard rectangle.
    // Slot 2 covers 3 * S to 4 * S, and the file gets that length although slots 0 and 1 were not
    // written.
    EXPECT_EQ(int64_t(std::filesystem::file_size(base + ".CRF")), 4 * S);
    std::string crf = file_bytes(base + ".CRF");
    EXPECT_EQ(crf.compare(size_t(3 * S), size_t(S),
                          std::string(reinterpret_cast<const char*>(screen.data()), size_t(S))),
              0);
    // Slot 5 would start at 6 * S, beyond the end of the file.
    EXPECT_EQ(Paste_Screen(5), 1);
    paint(0, 0, w - 1, h - 1, 31);
    ASSERT_EQ(Paste_Screen(2), 0);
    EXPECT_EQ(whole(), screen);
    // The clipboard rectangle at offset 0 leaves the slots alone.
    paint(5, 5, 24, 14, 32);
    std::vector<uint32_t> clip = grab(5, 5, 24, 14);
    ASSERT_EQ(Copy_Screen_Rectangle(5, 5, 24, 14), 0);
    paint(0, 0, 99, 99, 33);
    // The target may lie elsewhere as long as it has the same 20 x 10 pixels; this one is outside
    // the area just painted over.
    EXPECT_EQ(Paste_Screen_Rectangle(105, 105, 124, 114), 0);
    EXPECT_EQ(grab(105, 105, 124, 114), clip);
    EXPECT_EQ(Paste_Screen_Rectangle(5, 14, 24, 5), 1);
    ASSERT_EQ(Paste_Screen(2), 0);
    EXPECT_EQ(whole(), screen);
}

TEST_F(ScreenRect, WindowRectanglesAtOffsets) {
    paint(0, 0, 39, 19, 40);
    std::vector<uint32_t> r1 = grab(0, 0, 39, 19);
    paint(50, 50, 59, 79, 41);
    std::vector<uint32_t> r2 = grab(50, 50, 59, 79);
    int o1 = Write_Window_Rectangle(0, 0, 0, 39, 19);
    EXPECT_EQ(o1, 40 * 20 * 4);
    // A write returns the offset behind its data, which serves as the place of the next rectangle:
    // 3200 first, then 3200 + 1200 = 4400.
    int o2 = Write_Window_Rectangle(o1, 50, 50, 59, 79);
    EXPECT_EQ(o2, o1 + 10 * 30 * 4);
    paint(0, 0, 199, 199, 42);
    ASSERT_EQ(Read_Window_Rectangle(o1, 150, 10, 159, 39), 0);
    EXPECT_EQ(grab(150, 10, 159, 39), r2);
    ASSERT_EQ(Read_Window_Rectangle(0, 100, 100, 139, 119), 0);
    EXPECT_EQ(grab(100, 100, 139, 119), r1);

    // A part of the first rectangle updated from the screen, drawn alone.
    paint(0, 0, 39, 19, 43);
    std::vector<uint32_t> fresh = grab(10, 5, 19, 9);
    // The update lies inside the first 3200 bytes, yet the result is 4400, the end of the second
    // rectangle.
    EXPECT_EQ(Write_Partial_Window_Rectangle(0, 0, 0, 39, 19, 10, 5, 19, 9), o2);
    // Kept to show that the two refused writes below, with column 40 and row 20 just past the
    // rectangle, change no byte.
    std::string wrf = file_bytes(base + ".WRF");
    EXPECT_EQ(Write_Partial_Window_Rectangle(0, 0, 0, 39, 19, 30, 5, 40, 9), -1); // sticks out
    EXPECT_EQ(Write_Partial_Window_Rectangle(0, 0, 0, 39, 19, 10, 15, 19, 20), -1);
    EXPECT_EQ(file_bytes(base + ".WRF"), wrf);
    paint(0, 0, 99, 99, 44);
    std::vector<uint32_t> outside = grab(0, 0, 39, 19);
    ASSERT_EQ(Read_Partial_Window_Rectangle(0, 0, 0, 39, 19, 10, 5, 19, 9), 0);
    EXPECT_EQ(grab(10, 5, 19, 9), fresh);
    EXPECT_EQ(at(9, 5), outside[5 * 40 + 9]); // columns beside the part stay
    EXPECT_EQ(at(10, 4), outside[4 * 40 + 10]);
    EXPECT_EQ(Read_Partial_Window_Rectangle(0, 0, 0, 39, 19, 10, 5, 19, 25), 1);

    // The whole first rectangle back: the part and the rest as first saved.
    ASSERT_EQ(Read_Window_Rectangle(0, 0, 0, 39, 19), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            bool part = x >= 10 && x <= 19 && y >= 5 && y <= 9;
            // `fresh` is 10 columns wide and starts at (10, 5), `r1` is 40 wide and starts at (0,
            // 0). Pixel (12, 7) is therefore fresh[22].
            ASSERT_EQ(at(x, y), part ? fresh[(y - 5) * 10 + (x - 10)] : r1[y * 40 + x])
                << x << "," << y;
        }
}

TEST_F(ScreenRect, PartialCopyBetweenWindowRectangles) {
    paint(0, 0, 39, 19, 50);
    std::vector<uint32_t> src = grab(0, 0, 39, 19);
    paint(0, 0, 9, 29, 51);
    std::vector<uint32_t> dst = grab(0, 0, 9, 29);
    // The source takes bytes 0..3199 and the target follows at 3200. The copy names the target by
    // other screen corners, 100..109 x 200..229, than it was written from: corner (104, 223) means
    // column 4, row 23 within it.
    int o1 = Write_Window_Rectangle(0, 0, 0, 39, 19);
    ASSERT_GT(Write_Window_Rectangle(o1, 0, 0, 9, 29), 0);
    // The part 30..35 x 2..8 of the source to the target's lower right
    // corner: it ends on the target's last row and column.
    ASSERT_EQ(Copy_Partial_Window_Rectangle(0, 0, 0, 39, 19, 30, 2, 35, 8, o1, 100, 200, 109, 229,
                                            104, 223),
              0);
    EXPECT_EQ(Copy_Partial_Window_Rectangle(0, 0, 0, 39, 19, 30, 2, 36, 8, o1, 100, 200, 109, 229,
                                            104, 223),
              1); // one column too many
    EXPECT_EQ(Copy_Partial_Window_Rectangle(0, 0, 0, 39, 19, 30, 2, 35, 20, o1, 100, 200, 109, 229,
                                            100, 200),
              1); // outside the source
    paint(0, 0, 99, 99, 52);
    ASSERT_EQ(Read_Window_Rectangle(o1, 0, 0, 9, 29), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 10; ++x) {
            bool part = x >= 4 && y >= 23;
            // The 6 x 7 part fills columns 4..9 and rows 23..29. Its first pixel (4, 23) comes
            // from column 30, row 2 of the source, src[2 * 40 + 30].
            uint32_t want = part ? src[(y - 23 + 2) * 40 + (x - 4 + 30)] : dst[y * 10 + x];
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
}

TEST_F(ScreenRect, FilesAtAnOffset) {
    std::string f = dir + "/bild.bin";
    paint(0, 0, 99, 119, 60); // 400 bytes a row: pieces of 50, 50 and 20 rows
    std::vector<uint32_t> r = grab(0, 0, 99, 119);
    // Put returns the number of bytes written, 48000 without the 16 skipped in front, and 0 on
    // failure. Get returns 1 for success and 0 for failure, the reverse of the stack calls.
    EXPECT_EQ(Put_Screen_to_File(0, 0, 99, 119, f.c_str(), 16), 400 * 120);
    EXPECT_EQ(std::filesystem::file_size(f), 16u + 400 * 120);
    EXPECT_EQ(Put_Screen_to_File(0, 10, 99, 0, f.c_str(), 16), 0);
    EXPECT_EQ(Put_Screen_to_File(-1, 0, 99, 0, f.c_str(), 16), 0);
    paint(0, 0, 199, 199, 61);
    ASSERT_EQ(Get_Screen_from_File(100, 50, 199, 169, f.c_str(), 16), 1);
    EXPECT_EQ(grab(100, 50, 199, 169), r);
    EXPECT_EQ(Get_Screen_from_File(0, 0, 9, 9, (dir + "/fehlt").c_str(), 0), 0);
}

TEST_F(ScreenRect, ShortFilesDrawWhatTheyHold) {
    std::string f = dir + "/kurz.bin";
    paint(0, 0, 99, 119, 70);
    std::vector<uint32_t> r = grab(0, 0, 99, 119);
    ASSERT_EQ(Put_Screen_to_File(0, 0, 99, 119, f.c_str(), 0), 400 * 120);
    // The cut leaves 123 bytes of row 70, that is 30 pixels and three bytes. Column 50 would start
    // at byte 200 of that row, so the check below expects the old pixel there.
    std::filesystem::resize_file(f, 400 * 70 + 123); // 70 whole rows and a bit
    paint(0, 0, 199, 199, 71);
    std::vector<uint32_t> before = grab(0, 0, 99, 119);
    EXPECT_EQ(Get_Screen_from_File(0, 0, 99, 119, f.c_str(), 0), 0);
    for (int y = 0; y < 120; ++y)
        ASSERT_EQ(at(50, y), y < 70 ? r[y * 100 + 50] : before[y * 100 + 50]) << y;

    // The same through the window file: the later read fails with its line.
    paint(0, 0, 99, 119, 72);
    r = grab(0, 0, 99, 119);
    ASSERT_EQ(Write_Window_Rectangle(0, 0, 0, 99, 119), 400 * 120);
    // 60 rows are left: the first piece of 50 rows arrives whole, the second with 10. The call
    // fails, but those 60 * 100 = 6000 pixels are on the screen.
    std::filesystem::resize_file(base + ".WRF", 400 * 60);
    paint(0, 0, 199, 199, 73);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read_Window_Rectangle(0, 0, 0, 99, 119), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(", 0, 0, 99, 119) : Lesefehler\n"), std::string::npos) << out;
    EXPECT_EQ(grab(0, 0, 99, 59), std::vector<uint32_t>(r.begin(), r.begin() + 6000));
    // Nothing at all there: 1 without a line.
    testing::internal::CaptureStdout();
    // Offset 24000 is exactly the end of the shortened file.
    EXPECT_EQ(Read_Window_Rectangle(400 * 60, 0, 0, 99, 119), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ScreenRect, ExitDeletesTheFiles) {
    ASSERT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 0);
    ASSERT_EQ(Copy_Screen_Rectangle(0, 0, 9, 9), 0);
    ASSERT_GT(Write_Window_Rectangle(0, 0, 0, 9, 9), 0);
    EXPECT_EQ(Exit_Screen_Rectangle(), 0);
    for (const char* ext : {".SRF", ".CRF", ".WRF"})
        EXPECT_FALSE(std::filesystem::exists(base + ext)) << ext;
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, 9, 9), 1);
    // Init again: the window file is opened only when used.
    ASSERT_EQ(Init_Screen_Rectangle(base.c_str()), 0);
    // This time no window rectangle was written, so Exit answers -1 where it gave 0 above with all
    // three files in use. TearDown calls it once more after this.
    EXPECT_EQ(Exit_Screen_Rectangle(), -1);
}

} // namespace

namespace {

// A screen over 5,000 pixels wide (as two monitors make): a row longer than the 20,000 bytes of the
// transfer buffer still moves, one row per piece.
TEST(ScreenRectWide, RowsLongerThanTheTransferBuffer) {
    // The screen is taken down first so that pxGmd builds a new one from the monitor setting
    // below.
    Shutdown_Window_Layer();
    std::string old;
    bool had = plat_env_get("TROVMONITORS", old);
    plat_env_set("TROVMONITORS", "6000x80+0+0");
    ASSERT_EQ(pxGmd(8), 0);
    // The setting is needed just for pxGmd; the old value goes back at once, before the checks
    // that can leave the test early.
    plat_env_set("TROVMONITORS", had ? old.c_str() : nullptr);
    int w = PXScreen.width;
    // 5000 pixels of four bytes are the 20,000 bytes of the buffer; at a width of 6000 a row takes
    // 24,000.
    ASSERT_GT(w, 5000);
    char tmpl[] = "/tmp/trov-srect-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string base = std::string(tmpl) + "/#000000";
    ASSERT_EQ(Init_Screen_Rectangle(base.c_str()), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < w; ++x)
            PXScreen.bits[y * PXScreen.stride + x] = rect_pattern(x, y, 80);
    // Whole strides are copied, so the comparison at the end also covers any pixels between the
    // width and the stride, which must stay as they were.
    std::vector<uint32_t> rows(PXScreen.bits, PXScreen.bits + 10 * PXScreen.stride);
    EXPECT_EQ(Save_Screen_Rectangle(0, 0, w - 1, 9), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < w; ++x)
            PXScreen.bits[y * PXScreen.stride + x] = 0;
    EXPECT_EQ(Restore_Screen_Rectangle(0, 0, w - 1, 9), 0);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), PXScreen.bits));
    Exit_Screen_Rectangle();
    std::filesystem::remove_all(tmpl);
    // Takes the wide screen down so that it does not remain for a test run later in the same
    // process.
    Shutdown_Window_Layer();
}

} // namespace
