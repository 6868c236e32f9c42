// Under a private Xvfb: a second program sends system command 10000 to a
// running frame (framedemo); the picture the frame then offers on CLIPBOARD,
// read with xclip as PNG, equals the screen the frame shows (its screenshot).
#include "../../../platform/tests/xvfb_server.h"
#include "trov_test_dir.h"
#include "x11_rest_util.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/process.h"
#include "plat/clipboard.h"
#include "plat/text.h"
#include "qveclip.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exchanges clipboard content with other programs through a private X server. The first test
// starts framedemo as a second process, sends it system command 10000, fetches the picture with
// xclip and compares it with the frame's own screenshot. The other tests make this process the
// clipboard's owner or its reader, with xclip on the other side. Since the programs run side by
// side, the tests poll with a limit of 20 seconds instead of expecting an answer at once.
const std::string k_clip_demo = std::string(TROV_BIN_DIR) + "/framedemo";

// Sets environment variables and puts the old values back at the end of the scope. The text "\x01"
// stands for a variable that was not set, which differs from one that is set but empty.
struct EnvKeep {
    std::vector<std::pair<std::string, std::string>> saved;
    void set(const char* name, const char* value) {
        std::string old;
        saved.emplace_back(name, plat_env_get(name, old) ? old : std::string("\x01"));
        plat_env_set(name, value);
    }
    ~EnvKeep() {
        plat_display_close(); // before the server goes: the connection must not outlive it
        // Backwards, so that for a name set twice the oldest value is written last and stays.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            plat_env_set(it->first, it->second == "\x01" ? nullptr : it->second.c_str());
    }
};

TEST(ClipX11, SystemCommandFromAnotherProgramPutsTheScreenOnTheClipboard) {
    std::string xclip;
    if (!plat_find_program("xclip", xclip)) GTEST_SKIP() << "xclip nicht installiert";
    XvfbServer x;
    if (!x.start("1024x768x24")) GTEST_SKIP() << x.why;
    char tmpl[] = "/tmp/trov-clipx11-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // Must be declared after the server: destructors run in reverse order, so the display
    // connection is closed while the server still runs.
    EnvKeep keep;
    keep.set("DISPLAY", x.display.c_str());
    keep.set("TROVDISPLAY", nullptr);
    keep.set("XDG_RUNTIME_DIR", dir.c_str());
    if (plat_display_backend() != PLAT_BACKEND_X11) {
        // GTEST_SKIP leaves the function at once, so the directory has to go first.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "X11-Anzeige nicht eingebaut";
    }
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        std::string name = e.substr(0, e.find('='));
        // The caller's own TROV settings are dropped, so the child sees just the registry and
        // screenshot paths added below.
        if (name.rfind("TROV", 0) == 0) continue;
        env.push_back(e);
    }
    env.push_back("TROVREGISTRY=" + dir + "/reg");
    env.push_back("TROVSCREENSHOT=" + dir + "/shot.png");
    // The process id keeps the title apart from frames of other test runs; the closing call below
    // finds the frame by it.
    std::string title = "QVE - Clipdemo " + std::to_string(getpid());
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    std::string out_file = dir + "/out.txt";
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC frame;
    ASSERT_EQ(plat_spawn({k_clip_demo, "--title", title}, &o, &frame), 0);
    unsigned long long id = 0;
    uint64_t t0 = plat_clock_ms();
    // The child prints its frame id once the window exists. The output file is read again every 20
    // ms until the whole line parses, as it may be there half written.
    while (plat_clock_ms() - t0 < 20000) {
        std::string s = trov_read_file(out_file);
        size_t p = s.find("frame ");
        int a, b, c, d;
        if (p != std::string::npos &&
            std::sscanf(s.c_str() + p, "frame %d %d %d %d id %llu", &a, &b, &c, &d, &id) == 5)
            break;
        plat_sleep_ms(20);
    }
    ASSERT_NE(id, 0u) << trov_read_file(out_file);
    // The frame drawn and waiting in its message loop.
    ASSERT_TRUE(wait_until_all_idle({frame.pid, x.proc.pid}));

    ASSERT_EQ(plat_frame_send(id, PLAT_EV_SYSCOMMAND, 10000), 0);
    // The frame answers from its message pump; xclip waits for the answer.
    std::string clip = dir + "/clip.png";
    std::vector<uint32_t> got;
    int gw = 0, gh = 0;
    t0 = plat_clock_ms();
    while (plat_clock_ms() - t0 < 20000) {
        // Removing the file first keeps a picture of an earlier round from being taken for this
        // one's.
        std::filesystem::remove(clip);
        PLAT_SPAWN_OPTS xo;
        xo.env = &env;
        xo.output_file = clip.c_str();
        xo.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({xclip, "-o", "-selection", "clipboard", "-t", "image/png"}, &xo, &p), 0);
        // xclip may fail while the frame has not yet taken the clipboard, so a round counts when
        // xclip succeeds and its output is a readable PNG.
        if (plat_proc_wait(&p) == 0 && plat_png_read(clip.c_str(), got, &gw, &gh) == 0) break;
        plat_sleep_ms(100);
    }
    ASSERT_GT(gw, 0) << trov_read_file(clip);

    PLAT_PROC closer;
    std::string close_out = dir + "/close.txt";
    o.output_file = close_out.c_str();
    ASSERT_EQ(plat_spawn({k_clip_demo, "--close", title}, &o, &closer), 0);
    EXPECT_EQ(plat_proc_wait(&closer), 0);
    int code = -1;
    // Waits for the frame to end, or stops it after 10 seconds, before its screenshot is read
    // below.
    if (plat_proc_wait_ms(&frame, 10000, &code) != 1) plat_proc_terminate(&frame, 200);

    std::vector<uint32_t> shot;
    int sw = 0, sh = 0;
    ASSERT_EQ(plat_png_read((dir + "/shot.png").c_str(), shot, &sw, &sh), 0);
    // Equal sizes are required here because the loop below indexes both pictures with one counter.
    ASSERT_EQ(gw, sw);
    ASSERT_EQ(gh, sh);
    size_t diff = 0;
    // The top byte is masked out, so the comparison covers the colours alone.
    for (size_t i = 0; i < shot.size(); ++i) diff += (shot[i] & 0xFFFFFF) != (got[i] & 0xFFFFFF);
    EXPECT_EQ(diff, 0u);
    std::filesystem::remove_all(dir);
}

// A private X server for this process's display, with xclip to talk to it.
struct ClipX11Server {
    std::string xclip, why;
    XvfbServer x;
    // Last member on purpose: it is destroyed before x and so closes the display while the server
    // is still there.
    EnvKeep keep;
    // Gives false with the cause in why when a tool, the server or the X11 display is lacking; the
    // tests then skip.
    bool ready() {
        if (!plat_find_program("xclip", xclip)) {
            why = "xclip nicht installiert";
            return false;
        }
        if (!x.start()) {
            why = x.why;
            return false;
        }
        keep.set("DISPLAY", x.display.c_str());
        keep.set("TROVDISPLAY", nullptr);
        if (plat_display_backend() != PLAT_BACKEND_X11) {
            why = "X11-Anzeige nicht eingebaut";
            return false;
        }
        return true;
    }
};

TEST(ClipX11, ProgramTextIsUtf8ForOthersAndComesBackInCodePage850) {
    ClipX11Server server;
    if (!server.ready()) GTEST_SKIP() << server.why;
    const std::string& xclip = server.xclip;
    XvfbServer& x = server.x;
    QVEClipboardTextMode(0);
    ASSERT_EQ(QVESetClipboardText(CP850("Länge\n")), 1);
    // xclip reads while we answer (as the frame's pump would).
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.stdout_fd = fds[1];
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({xclip, "-o", "-selection", "clipboard"}, &o, &p), 0);
    // Our copy of the writing end must be closed, or read would not see the end of the data after
    // xclip exits.
    close(fds[1]);
    std::string out;
    uint64_t t0 = plat_clock_ms();
    for (bool done = false; !done && plat_clock_ms() - t0 < 20000;) {
        // This process owns the text and has to answer xclip's request itself. The poll below
        // waits 20 ms at most, so the service call comes round again soon; a blocking read here
        // would leave both sides waiting.
        plat_clipboard_service();
        pollfd pf{fds[0], POLLIN, 0};
        if (poll(&pf, 1, 20) == 1) {
            char buf[256];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0) out.append(buf, size_t(n));
            else done = true;
        }
    }
    close(fds[0]);
    EXPECT_EQ(plat_proc_wait(&p), 0);
    EXPECT_EQ(out, "L\xC3\xA4nge\n");

    // Text another program owns, with CR LF: our code page, LF.
    char tmpl[] = "/tmp/trov-clipx11-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string f = std::string(tmpl) + "/t.txt";
    std::ofstream(f, std::ios::binary) << "Gr\xC3\xB6\xC3\x9F" "e\r\n";
    ASSERT_EQ(x.run({xclip, "-i", "-selection", "clipboard", f}), 0);
    char buf[32] = {};
    int n = 0;
    t0 = plat_clock_ms();
    // xclip's server process takes the selection a moment after xclip returns.
    while (((n = QVEGetClipboardText(buf, sizeof buf)) == 0 || buf[0] == 'L') &&
           plat_clock_ms() - t0 < 20000)
        plat_sleep_ms(10);
    // Nine bytes of UTF-8 become six: five letters of one byte each in code page 850 and LF. The
    // loop above also goes on while the buffer starts with L, our own earlier text.
    EXPECT_EQ(n, 6);
    EXPECT_STREQ(buf, CP850("Größe\n"));
    std::filesystem::remove_all(tmpl);
}

TEST(ClipX11, LargeTextInPiecesAndLatin1OnlyOwnersAreRead) {
    ClipX11Server server;
    if (!server.ready()) GTEST_SKIP() << server.why;
    const std::string& xclip = server.xclip;
    XvfbServer& x = server.x;
    char tmpl[] = "/tmp/trov-clipx11-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Larger than one request: the owner hands it over in pieces (INCR).
    std::string big;
    // Just over 3 million bytes. The two-byte ä in each line means that a cut between pieces may
    // fall inside a character.
    for (int i = 0; big.size() < 3000000; ++i) big += "Zeile " + std::to_string(i) + " \xC3\xA4\n";
    std::string f = std::string(tmpl) + "/big.txt";
    std::ofstream(f, std::ios::binary) << big;
    ASSERT_EQ(x.run({xclip, "-i", "-selection", "clipboard", f}), 0);
    std::string got;
    uint64_t t0 = plat_clock_ms();
    while ((plat_clipboard_get_text(got) != 0 || got.size() != big.size()) &&
           plat_clock_ms() - t0 < 20000)
        plat_sleep_ms(20);
    EXPECT_EQ(got.size(), big.size());
    // Compared as a truth value, so a mismatch does not print both texts in full.
    EXPECT_TRUE(got == big);

    // An owner that offers Latin-1 (STRING) only.
    std::string g = std::string(tmpl) + "/l1.txt";
    std::ofstream(g, std::ios::binary) << "Ma\xDF und Gewicht";
    ASSERT_EQ(x.run({xclip, "-i", "-selection", "clipboard", "-t", "STRING", g}), 0);
    t0 = plat_clock_ms();
    // Until the new owner has taken over, the large text beginning with Zeile is still read, so
    // the loop waits for the first letters of the new one.
    while ((plat_clipboard_get_text(got) != 0 || got.rfind("Ma", 0) != 0) &&
           plat_clock_ms() - t0 < 20000)
        plat_sleep_ms(20);
    // The Latin-1 byte DF is ß, which takes the two bytes C3 9F in UTF-8.
    EXPECT_EQ(got, "Ma\xC3\x9F und Gewicht");
    std::filesystem::remove_all(tmpl);
}

} // namespace
