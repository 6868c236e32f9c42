// The clipboard: BMP and PNG encodings, the headless per-user clipboard, and
// under a private Xvfb the CLIPBOARD selection as xclip sees it (we answer
// from the display pump; another owner's data reads back; a silent owner
// costs the time-out).
#include "test_x11_server.h"

#include "plat/clipboard.h"
#include "plat/clock.h"
#include "plat/png.h"
#include "plat_test_util.h"

#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>

#ifdef TROV_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

// Checks the clipboard at three levels: the BMP coder alone, the headless clipboard kept in a file
// below the runtime directory, and the X selection exchanged with xclip or with an owner made by
// hand. pattern() feeds them pixels whose value tells their place, in rows that may be longer than
// the picture; the surplus holds 0xDEADBEEF, so padding that leaks into a result shows. The
// headless fixture has to set the environment before the first clipboard call. In the X tests a
// child can read our data only while run_pumping() keeps the display pump going.
std::vector<uint32_t> pattern(int w, int h, int stride) {
    std::vector<uint32_t> px(size_t(stride) * size_t(h), 0xDEADBEEF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * stride + x] = uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | uint32_t(x + y);
    return px;
}

// Builds a little-endian word from four bytes; the caller makes sure that at + 3 is inside the
// string. Each byte goes through uint8_t first, because a plain char may be signed and 0xFF would
// then spread ones over the upper bytes.
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST(ClipboardBmp, Header32BitAndRowsBottomUp) {
    const int w = 3, h = 2, stride = 5;
    // Stride 5 for width 3 leaves two padding pixels at the end of each row.
    auto px = pattern(w, h, stride);
    std::string b = plat_bmp32_encode(px.data(), w, h, stride);
    // 66 + 3 * 2 * 4 = 90 bytes. Fatal, because the reads below index into the string.
    ASSERT_EQ(b.size(), 66u + w * h * 4);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 66u);   // 14 + 40 + three masks
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 30), 3u);    // bit fields
    // The red mask, first of the three, directly after the two headers (14 + 40 = 54).
    EXPECT_EQ(le32(b, 54), 0x00FF0000u);
    // First stored row is the bottom one; the padding of the stride is not written.
    EXPECT_EQ(le32(b, 66), px[size_t(1) * stride + 0] & 0xFFFFFF);
    // Third pixel of the stored row, 8 bytes on: x = 2, y = 1 gives 0x503203.
    EXPECT_EQ(le32(b, 66 + 8), px[size_t(1) * stride + 2] & 0xFFFFFF);
    // The decoded picture is packed and top-down again, so it is indexed with w where the source
    // uses stride.
    std::vector<uint32_t> back;
    int bw = 0, bh = 0;
    ASSERT_TRUE(plat_bmp_decode(b, back, &bw, &bh));
    ASSERT_EQ(bw, w);
    ASSERT_EQ(bh, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(back[size_t(y) * w + x], px[size_t(y) * stride + x] & 0xFFFFFF);
}

TEST(ClipboardBmp, BadSizesAndDamagedFilesRefused) {
    uint32_t one = 0;
    EXPECT_TRUE(plat_bmp32_encode(&one, 0, 1, 1).empty());
    EXPECT_TRUE(plat_bmp32_encode(&one, 1, -1, 1).empty());
    EXPECT_TRUE(plat_bmp32_encode(nullptr, 1, 1, 1).empty());
    auto px = pattern(4, 4, 4);
    std::string good = plat_bmp32_encode(px.data(), 4, 4, 4);
    std::vector<uint32_t> out;
    int w, h;
    EXPECT_FALSE(plat_bmp_decode(good.substr(0, good.size() - 1), out, &w, &h)); // cut short
    std::string huge = good;
    // Bytes 18 to 21 are the width, low byte first: 4 becomes 0x000FFFFF, or 1048575 pixels a row,
    // while the data still holds 4.
    huge[18] = '\xFF';
    huge[19] = '\xFF';
    huge[20] = '\x0F'; // width far beyond the data
    EXPECT_FALSE(plat_bmp_decode(huge, out, &w, &h));
    std::string bits8 = good;
    // Low byte of the bits per pixel, 32 before.
    bits8[28] = 8;
    EXPECT_FALSE(plat_bmp_decode(bits8, out, &w, &h));
    // The right magic with no header behind it: the length has to be checked before any field is
    // read.
    EXPECT_FALSE(plat_bmp_decode("BM", out, &w, &h));
}

// Gives each test a runtime directory of its own, so that the clipboard file starts out missing
// and the user's real one is not touched.
class HeadlessClipboard : public testing::Test {
protected:
    std::string dir, old_xdg, old_disp;
    // Tells an unset variable from an empty one, so that TearDown can unset it again instead of
    // leaving an empty string.
    bool had_xdg = false;
    void SetUp() override {
        dir = make_temp_dir("trovclip");
        ASSERT_FALSE(dir.empty());
        had_xdg = plat_env_get("XDG_RUNTIME_DIR", old_xdg);
        plat_env_get("TROVDISPLAY", old_disp);
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
        plat_env_set("TROVDISPLAY", "headless");
    }
    void TearDown() override {
        if (had_xdg) plat_env_set("XDG_RUNTIME_DIR", old_xdg.c_str());
        else plat_env_unset("XDG_RUNTIME_DIR");
        // Recursive, since the clipboard creates a trov directory with its file in here.
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
    }
};

TEST_F(HeadlessClipboard, TextAndPictureShareOneUserFile) {
    std::string t;
    EXPECT_EQ(plat_clipboard_get_text(t), -1); // nothing yet
    ASSERT_EQ(plat_clipboard_set_text("L\xC3\xA4nge\nzwei"), 0);
    ASSERT_EQ(plat_clipboard_get_text(t), 0);
    EXPECT_EQ(t, "L\xC3\xA4nge\nzwei");
    struct stat st;
    ASSERT_EQ(stat((dir + "/trov/clipboard").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must let the owner alone read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A picture replaces the text, as on every clipboard.
    auto px = pattern(5, 3, 7);
    ASSERT_EQ(plat_clipboard_set_image(px.data(), 5, 3, 7), 0);
    EXPECT_EQ(plat_clipboard_get_text(t), -1);
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_EQ(plat_clipboard_get_image(back, &w, &h), 0);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    // Last pixel of the picture: index 14 in the packed result, 18 in the source with stride 7.
    EXPECT_EQ(back[2 * 5 + 4], px[2 * 7 + 4] & 0xFFFFFF);
    EXPECT_EQ(plat_clipboard_set_image(px.data(), 0, 3, 7), -1);
}

TEST_F(HeadlessClipboard, FileOfAnotherKindOrALinkIsNotRead) {
    std::string t;
    ASSERT_EQ(plat_clipboard_set_text("x"), 0);
    std::string f = dir + "/trov/clipboard";
    // A symbolic link put in place of the file is not followed.
    std::string target = dir + "/elsewhere";
    { std::ofstream(target) << "TEXT\ngeheim"; }
    // The name has to be free first, as symlink() fails on an existing one.
    ASSERT_EQ(std::remove(f.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), f.c_str()), 0);
    EXPECT_EQ(plat_clipboard_get_text(t), -1);
    // Setting replaces the link, never writes through it.
    ASSERT_EQ(plat_clipboard_set_text("neu"), 0);
    // Read after the set call: had it written through the link, this file would now hold the new
    // text.
    std::ifstream in(target);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "TEXT\ngeheim");
    ASSERT_EQ(plat_clipboard_get_text(t), 0);
    EXPECT_EQ(t, "neu");
}

#ifdef TROV_HAVE_X11
// Adds a way to run a client program against our own selection; the reader and the answering owner
// have to make progress at the same time.
class X11Clipboard : public X11Test {
protected:
    // Runs a program while pumping our window, so that we answer its
    // selection requests; its standard output, complete once the program
    // closes it (a loaded machine may take long to start it).
    std::string run_pumping(PLAT_WINDOW* win, std::vector<std::string> argv, int* code) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        o.stdout_fd = fds[1];
        PLAT_PROC p;
        int rc = plat_spawn(argv, &o, &p);
        // The child has its own copy of the write end. If ours stayed open, read() would not
        // report the end of the output and the loop would run to its deadline.
        close(fds[1]);
        std::string out;
        if (rc != 0) {
            close(fds[0]);
            *code = -1;
            return out;
        }
        // One deadline of 60 seconds for the whole run, not for each read.
        uint64_t end = plat_clock_ms() + 60000;
        bool done = false;
        while (!done && plat_clock_ms() < end) {
            plat_display_pump(win);
            pollfd pf{fds[0], POLLIN, 0};
            // Waits at most 20 ms, so the pump gets its turn even while the child is silent. A
            // closed pipe also makes poll() return 1; read() then gives 0 and ends the loop.
            if (poll(&pf, 1, 20) == 1) {
                char buf[4096];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n > 0) out.append(buf, size_t(n));
                else done = true;
            }
        }
        close(fds[0]);
        // Past the deadline the child may still be running, and the wait below needs it to end.
        if (!done) plat_proc_terminate(&p, 200);
        *code = plat_proc_wait(&p);
        return out;
    }
};

TEST_F(X11Clipboard, XclipReadsOurTextAndPictureFromThePump) {
    if (!have("xclip")) GTEST_SKIP() << "xclip nicht installiert";
    PLAT_WINDOW_OPTS o;
    o.width = 40;
    o.height = 30;
    PLAT_WINDOW* win = plat_window_create(&o);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(plat_clipboard_set_text("L\xC3\xA4nge\n"), 0);
    int code = 0;
    EXPECT_EQ(run_pumping(win, {"xclip", "-o", "-selection", "clipboard"}, &code), "L\xC3\xA4nge\n");
    EXPECT_EQ(code, 0);
    std::string targets = run_pumping(win, {"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, &code);
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    // TARGETS lists what the owner can deliver at the moment; with text held, no picture format
    // may be offered.
    EXPECT_EQ(targets.find("image/png"), std::string::npos) << targets;

    auto px = pattern(7, 5, 7);
    ASSERT_EQ(plat_clipboard_set_image(px.data(), 7, 5, 7), 0);
    std::string png = run_pumping(win, {"xclip", "-o", "-selection", "clipboard", "-t", "image/png"}, &code);
    std::string dir = make_temp_dir("trovclip");
    std::string f = dir + "/c.png";
    { std::ofstream(f, std::ios::binary) << png; }
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(f.c_str(), back, &w, &h), 0) << png.size();
    ASSERT_EQ(w, 7);
    ASSERT_EQ(h, 5);
    // Stride equals width here, so one running index covers all 7 * 5 = 35 pixels.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(back[size_t(i)] & 0xFFFFFF, px[size_t(i)] & 0xFFFFFF) << i;
    std::string bmp = run_pumping(win, {"xclip", "-o", "-selection", "clipboard", "-t", "image/bmp"}, &code);
    EXPECT_EQ(bmp, plat_bmp32_encode(px.data(), 7, 5, 7));
    // A text request on a picture is refused: xclip fails.
    run_pumping(win, {"xclip", "-o", "-selection", "clipboard"}, &code);
    EXPECT_NE(code, 0);
    std::remove(f.c_str());
    rmdir(dir.c_str());
    plat_window_destroy(win);
}

TEST_F(X11Clipboard, TextOfAnotherOwnerReadsBack) {
    if (!have("xclip")) GTEST_SKIP() << "xclip nicht installiert";
    std::string dir = make_temp_dir("trovclip");
    std::string f = dir + "/t.txt";
    { std::ofstream(f, std::ios::binary) << "Gr\xC3\xB6\xC3\x9F" "e\r\nzwei"; }
    ASSERT_EQ(server->run({"xclip", "-i", "-selection", "clipboard", f}), 0);
    // xclip goes on in the background, and takes the selection there: until
    // then there is nothing to read.
    std::string t;
    int rc = -1;
    // The lambda keeps the last result in rc, so the assertion after it judges the same call that
    // ended the wait.
    wait_until([&] { return (rc = plat_clipboard_get_text(t)) == 0; }, 60000);
    ASSERT_EQ(rc, 0);
    // The literal is split before the e, which would otherwise be read as another digit of the
    // \x9F escape.
    EXPECT_EQ(t, "Gr\xC3\xB6\xC3\x9F" "e\r\nzwei"); // line ends are the caller's business
    std::remove(f.c_str());
    rmdir(dir.c_str());
}

TEST_F(X11Clipboard, SilentOwnerCostsTheTimeOutNotAHang) {
    // A second connection in this process plays the other owner. Its events are not read, so a
    // request for the selection gets no reply.
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
    // Waits until the server has handled the ownership change, so that it is in force before the
    // clock starts.
    XSync(d, False); // owns it, and never answers
    std::string t;
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(plat_clipboard_get_text(t), -1);
    uint64_t took = plat_clock_ms() - t0;
    // The lower bound shows that the call waited for an answer instead of failing at once; the
    // upper one leaves room for a loaded machine.
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 5000u);
    XCloseDisplay(d);
}
#endif

} // namespace
