// Clipboard text in code page 850 (and 1252 with mode bit 0), pictures of
// the back buffer on the clipboard (also through the frame's system command
// 10000) and in 32-bit bitmap files, on the headless per-user clipboard.
#include "px_test_util.h"
#include "qveclip.h"

#include <plat/clipboard.h>
#include <plat/env.h>
#include <plat/events.h>
#include <plat/process.h>
#include <plat/text.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Checks the clipboard and bitmap functions by comparing what they store with the raw clipboard
// content, the file bytes and the pixels of the back buffer. The fixture points XDG_RUNTIME_DIR at
// a fresh directory for each test and sets text mode 0 before and after it, so neither clipboard
// content nor mode leaks into the next test. The picture tests paint a pattern that depends on the
// position first, then copy a rectangle and look at its corner pixels.
class ClipTest : public PxTest {
protected:
    std::string dir, old_xdg;
    bool had_xdg = false;
    void SetUp() override {
        PxTest::SetUp();
        char tmpl[] = "/tmp/trovclip-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Remembers whether the variable existed at all, so that TearDown can unset it again
        // instead of leaving an empty one.
        had_xdg = plat_env_get("XDG_RUNTIME_DIR", old_xdg);
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
        QVEClipboardTextMode(0);
    }
    void TearDown() override {
        QVEClipboardTextMode(0);
        if (had_xdg) plat_env_set("XDG_RUNTIME_DIR", old_xdg.c_str());
        else plat_env_unset("XDG_RUNTIME_DIR");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
        PxTest::TearDown();
    }
    static std::string slurp(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Reads four bytes with the lowest first, the order of the numbers in a BMP header, whatever
    // the byte order of the machine.
    static uint32_t le32(const std::string& s, size_t at) {
        return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
               uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
    }
    // Red follows the column and green the row, so a shifted or flipped copy shows up. Pixel (3,
    // 2) gets red 21 and green 6, that is 0x150640.
    static void paint() {
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                PXScreen.bits[y * PXScreen.stride + x] = uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x40;
    }
};

TEST_F(ClipTest, TextConvertsBetweenProgramPageAndUtf8) {
    struct Case {
        int mode;
        const char* program; // what the program passes
        const char* utf8;    // what the clipboard holds
    } cases[] = {
        {0, "L\x84nge\n", "L\xC3\xA4nge\n"},           // CP850 ä, line end stays LF
        {0, "\x94\xE1\x9A", "\xC3\xB6\xC3\x9F\xC3\x9C"}, // ößÜ
        {1, "\xF6\x80", "\xC3\xB6\xE2\x82\xAC"},        // 1252 ö and the euro sign
        {0, "", ""},
    };
    // Each case goes both ways: program text in, UTF-8 checked on the clipboard, then read back to
    // the same program bytes.
    for (const Case& c : cases) {
        QVEClipboardTextMode(c.mode);
        ASSERT_EQ(QVESetClipboardText(c.program), 1) << c.program;
        std::string held;
        ASSERT_EQ(plat_clipboard_get_text(held), 0);
        EXPECT_EQ(held, c.utf8);
        char buf[64];
        EXPECT_EQ(QVEGetClipboardText(buf, sizeof buf), int(std::strlen(c.program)));
        EXPECT_STREQ(buf, c.program);
    }
    EXPECT_EQ(QVEClipboardTextMode(0), 0);
    EXPECT_EQ(QVESetClipboardText(nullptr), 0);
}

TEST_F(ClipTest, ReadingEndsLinesWithLfAndRespectsTheBufferSize) {
    ASSERT_EQ(plat_clipboard_set_text("eins\r\nzwei\r\n\xC3\xA4"), 0);
    char buf[32];
    // Fourteen bytes of UTF-8 with CR LF shrink to 11: two lines of four letters and LF, and one
    // byte for the ä.
    EXPECT_EQ(QVEGetClipboardText(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "eins\nzwei\n\x84");
    ASSERT_EQ(plat_clipboard_set_text("abcdef"), 0);
    std::memset(buf, 'x', sizeof buf);
    // A size of 4 holds three characters and the terminator; buf[4] keeps its x, which proves that
    // nothing is written past the given size.
    EXPECT_EQ(QVEGetClipboardText(buf, 4), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');
    buf[0] = 'x';
    // With a size of 1 there is room for the terminator alone.
    EXPECT_EQ(QVEGetClipboardText(buf, 1), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(QVEGetClipboardText(nullptr, 10), 0);
    // A picture on the clipboard is no text: empty buffer.
    ASSERT_EQ(QVECopyBitmapToClipboard(0, 0, 3, 3), 1);
    std::strcpy(buf, "alt");
    EXPECT_EQ(QVEGetClipboardText(buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(ClipTest, PictureOnClipboardIsTheRectangleAndSystemCommandTakesTheScreen) {
    paint();
    // Corners in either order, inclusive, clipped to the buffer.
    ASSERT_EQ(QVECopyBitmapToClipboard(12, 9, 3, 2), 1);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_clipboard_get_image(px, &w, &h), 0);
    ASSERT_EQ(w, 10);
    ASSERT_EQ(h, 8);
    EXPECT_EQ(px[0], at(3, 2));
    EXPECT_EQ(px[size_t(7) * 10 + 9], at(12, 9));
    // Clipped to columns 0 to 1 and row 0, hence 2 x 1.
    ASSERT_EQ(QVECopyBitmapToClipboard(-5, -5, 1, 0), 1);
    ASSERT_EQ(plat_clipboard_get_image(px, &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(QVECopyBitmapToClipboard(-9, -9, -1, -1), 0); // wholly outside

    // The frame's system command 10000 copies the whole screen.
    PLAT_EVENT ev{};
    ev.type = PLAT_EV_SYSCOMMAND;
    ev.command = 10000;
    plat_events_post(QVEFrameHandle(), &ev);
    // The posted event is handled when the messages are pumped; without this step the clipboard
    // would still hold the 2 x 1 picture.
    Pump_PX_Messages();
    ASSERT_EQ(plat_clipboard_get_image(px, &w, &h), 0);
    ASSERT_EQ(w, PXScreen.width);
    ASSERT_EQ(h, PXScreen.height);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x] != at(x, y)) {
                same = false;
                ADD_FAILURE() << "pixel " << x << "," << y;
                break;
            }
}

TEST_F(ClipTest, BitmapFileHasOffset66AndTheScreenPixels) {
    paint();
    std::string f = dir + "/bild.bmp";
    ASSERT_EQ(QVECopyBitmapToFile(f.c_str(), 5, 4, 20, 10), 1);
    std::string b = slurp(f);
    const int w = 16, h = 7;
    // 16 x 7 pixels of four bytes are 448, plus the 66 bytes before them: 514.
    ASSERT_EQ(b.size(), 66u + w * h * 4);
    EXPECT_EQ(b.substr(0, 2), "BM");
    // A BMP header keeps the offset of the pixels at byte 10, the width at 18 and the height at
    // 22.
    EXPECT_EQ(le32(b, 10), 66u);
    EXPECT_EQ(le32(b, 18), uint32_t(w));
    EXPECT_EQ(le32(b, 22), uint32_t(h));
    // Bottom-up rows: the first stored pixel is the rectangle's bottom left.
    EXPECT_EQ(le32(b, 66), at(5, 10));
    // The last stored pixel is the top right one: 66 + 6 rows of 64 bytes + 15 pixels of 4 bytes
    // is byte 510.
    EXPECT_EQ(le32(b, 66 + size_t(h - 1) * w * 4 + size_t(w - 1) * 4), at(20, 4));
    std::string identify;
    // A second opinion from an independent reader, skipped where the program is not installed.
    if (plat_find_program("identify", identify)) {
        std::string cmd = "identify -format '%w %h' '" + f + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char out[64] = {};
        size_t n = fread(out, 1, sizeof out - 1, p);
        pclose(p);
        EXPECT_EQ(std::string(out, n), "16 7");
    }
}

TEST_F(ClipTest, FailedBitmapWriteLeavesTheOlderFileAlone) {
    paint();
    std::string f = dir + "/alt.bmp";
    { std::ofstream(f, std::ios::binary) << "altes Bild"; }
    // The temporary beside it cannot be made: the write fails.
    std::string blocker = f + ".tmp" + std::to_string(getpid());
    // A directory with the name of the temporary cannot be opened as a file for writing. The name
    // must match the one the writer builds, process id included.
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    EXPECT_EQ(QVECopyBitmapToFile(f.c_str(), 0, 0, 9, 9), 0);
    EXPECT_EQ(slurp(f), "altes Bild");
    rmdir(blocker.c_str());
    // Missing folder, empty rectangle, null name: 0 and nothing written.
    EXPECT_EQ(QVECopyBitmapToFile((dir + "/fehlt/x.bmp").c_str(), 0, 0, 9, 9), 0);
    EXPECT_EQ(QVECopyBitmapToFile(f.c_str(), -9, -9, -2, -2), 0);
    EXPECT_EQ(QVECopyBitmapToFile(nullptr, 0, 0, 9, 9), 0);
    EXPECT_EQ(slurp(f), "altes Bild");
    // And a good write replaces it.
    EXPECT_EQ(QVECopyBitmapToFile(f.c_str(), 0, 0, 9, 9), 1);
    // 10 x 10 pixels of four bytes are the 400.
    EXPECT_EQ(slurp(f).size(), 66u + 400u);
}

} // namespace
