// The display module on the headless backend.
#include "plat/display.h"
#include "plat/env.h"
#include "plat/png.h"
#include "plat/text.h"
#include "trov_test_dir.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests the headless display from its settings to its pixels: monitor list, theme colours,
// windows, blits and screenshots. A window has a back buffer that is drawn into and an image that
// stands for the screen; transfers copy rectangles from one to the other, and the tests read the
// image to see what arrived. Many of them number the pixels, so that a copied value tells where it
// came from. The theme is remembered once read, so each change of TROVTHEME has to be followed by
// plat_sys_color_reload().
std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

} // namespace

TEST(DisplayMonitors, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<PLAT_MONITOR> mons;
    };
    // Each entry is width x height and then a signed position. Blanks around the list are
    // accepted, but a missing position, a zero width, a trailing comma or a stray character
    // refuses the whole list.
    const Case cases[] = {
        {"1280x1024+0+0,1024x768+1280+0", true, {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}}},
        {" 800x600+0+0 ", true, {{0, 0, 800, 600}}},
        {"1024x768-1024+0", true, {{-1024, 0, 1024, 768}}},
        {"1024x768", false, {}},
        {"0x768+0+0", false, {}},
        {"1024x768+0+0,", false, {}},
        {"1024x768+0+0x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<PLAT_MONITOR> out;
        EXPECT_EQ(plat_parse_monitors(c.text, out), c.ok) << c.text;
        if (!c.ok) continue;
        // Fatal, because the loop indexes both lists with the same i.
        ASSERT_EQ(out.size(), c.mons.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, c.mons[i].x);
            EXPECT_EQ(out[i].y, c.mons[i].y);
            EXPECT_EQ(out[i].width, c.mons[i].width);
            EXPECT_EQ(out[i].height, c.mons[i].height);
        }
    }
}

TEST(DisplayMonitors, FromTheSettingWithDefault) {
    plat_env_set("TROVMONITORS", "1024x768+0+0,1600x900+1024+0,1280x1024+2624+0");
    // Area decides, not height or order: 1600 * 900 = 1440000 against 1280 * 1024 = 1310720.
    PLAT_MONITOR m = plat_display_largest_monitor();
    EXPECT_EQ(m.width, 1600); // 1600 x 900 has more pixels than 1280 x 1024
    EXPECT_EQ(m.x, 1024);
    EXPECT_EQ(plat_display_monitors().size(), 3u);
    // An unreadable list gives the default monitor instead of an error. The new value counts at
    // once; unlike the theme, no reload is needed.
    plat_env_set("TROVMONITORS", "garbage");
    m = plat_display_largest_monitor();
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 768);
    plat_env_unset("TROVMONITORS");
    EXPECT_EQ(plat_display_monitors().size(), 1u);
    EXPECT_EQ(plat_display_backend(), PLAT_BACKEND_HEADLESS);
}

// The theme's complaints name the file in UTF-8, also when stderr is no
// terminal.
TEST(DisplayTheme, ComplaintsAreUtf8) {
    std::string dir = make_temp_dir("pxdisplay");
    std::string sub = dir + "/Größe";
    ASSERT_EQ(0, mkdir(sub.c_str(), 0700));
    std::ofstream(sub + "/theme.ini") << "InfoText = 300 0 0\n";
    struct Case {
        std::string file;
        const char* expect;
    };
    const Case cases[] = {{sub + "/theme.ini", "Größe/theme.ini, Zeile 1: nicht lesbar"},
                          {sub + "/fehlt.ini", "Größe/fehlt.ini kann nicht gelesen werden"}};
    for (const Case& c : cases) {
        // The setting carries the path in CP850, while the complaint has to come out in UTF-8.
        plat_env_set("TROVTHEME", plat_utf8_to_cp850(c.file).c_str());
        // Only forgets the old colours. The file is read at the next colour query, which is why
        // the capture can start after this call.
        plat_sys_color_reload();
        testing::internal::CaptureStderr();
        plat_sys_color(PLAT_SYSCOLOR_INFO_TEXT);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(plat_is_utf8(err)) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    plat_env_unset("TROVTHEME");
    // After the unset, so that later tests get the built-in colours and not those of the deleted
    // file.
    plat_sys_color_reload();
    std::filesystem::remove_all(dir);
}

TEST(DisplayTheme, FixedColoursAndOverrides) {
    plat_env_unset("TROVTHEME");
    plat_sys_color_reload();
    // Kept to prove at the end that dropping the theme brings the default back.
    uint32_t face = plat_sys_color(PLAT_SYSCOLOR_BUTTON_FACE);
    EXPECT_EQ(plat_sys_color(PLAT_SYSCOLOR_BUTTON_HIGHLIGHT), 0xFFFFFFu);
    EXPECT_EQ(plat_sys_color(-1), 0u);
    EXPECT_STREQ(plat_sys_color_name(PLAT_SYSCOLOR_BUTTON_FACE), "ButtonFace");
    std::string dir = make_temp_dir("pxdisplay");
    std::string file = dir + "/theme.ini";
    std::ofstream(file) << "# our colours\nbuttonface = 1 2 3\nHighlight=10 20 30 # blue-ish\n"
                           "Nonsense = 1 2 3\nInfoText = 300 0 0\n";
    plat_env_set("TROVTHEME", file.c_str());
    plat_sys_color_reload();
    testing::internal::CaptureStderr();
    // Red is the high byte: "1 2 3" becomes 0x010203. This first query after the reload reads the
    // file, so the complaints fall into the capture.
    EXPECT_EQ(plat_sys_color(PLAT_SYSCOLOR_BUTTON_FACE), 0x010203u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat_sys_color(PLAT_SYSCOLOR_HIGHLIGHT), 0x0A141Eu);
    EXPECT_EQ(plat_sys_color(PLAT_SYSCOLOR_INFO_TEXT), 0u); // bad line: default kept
    EXPECT_NE(err.find("Zeile 4"), std::string::npos) << err;
    EXPECT_NE(err.find("Zeile 5"), std::string::npos) << err;
    plat_env_unset("TROVTHEME");
    plat_sys_color_reload();
    EXPECT_EQ(plat_sys_color(PLAT_SYSCOLOR_BUTTON_FACE), face);
    unlink(file.c_str());
    rmdir(dir.c_str());

    uint32_t pal[32];
    // The result is the number of entries filled, 20, not the room offered; the rest of the array
    // stays unset and must not be read.
    EXPECT_EQ(plat_default_palette(pal, 32), 20);
    EXPECT_EQ(pal[0], 0u);
    EXPECT_EQ(pal[9], 0xA6CAF0u);
    EXPECT_EQ(pal[10], 0xFFFBF0u);
    EXPECT_EQ(pal[19], 0xFFFFFFu);
}

TEST(DisplayWindow, TransfersReachTheImageAndTheLog) {
    PLAT_WINDOW_OPTS o;
    o.width = 40;
    o.height = 30;
    // Larger than the window, so that cuts at the window's edge and at the buffer's edge can be
    // told apart.
    o.buffer_width = 50;
    o.buffer_height = 35;
    PLAT_WINDOW* w = plat_window_create(&o);
    ASSERT_NE(w, nullptr);
    PLAT_SURFACE* b = plat_window_back_buffer(w);
    ASSERT_EQ(b->width, 50);
    EXPECT_EQ(b->stride, 50);
    PLAT_SURFACE* img = plat_window_image(w);
    ASSERT_EQ(img->width, 40);
    int sw, sh;
    plat_window_screen_size(w, &sw, &sh);
    EXPECT_EQ(sw, 40);
    EXPECT_EQ(sh, 30);
    // Each pixel holds its own index, y * 50 + x.
    for (int i = 0; i < 50 * 35; ++i) b->pixels[i] = uint32_t(i);
    plat_window_log_transfers(w, true);
    EXPECT_EQ(plat_window_transfer(w, 8, 6, 2, 3), 0); // corners in any order
    EXPECT_EQ(img->pixels[3 * 40 + 2], uint32_t(3 * 50 + 2));
    EXPECT_EQ(img->pixels[5 * 40 + 7], uint32_t(5 * 50 + 7));
    // Right and bottom edges are exclusive: the sorted rectangle covers columns 2 to 7 and rows 3
    // to 5, so (8, 6) keeps its initial 0.
    EXPECT_EQ(img->pixels[6 * 40 + 8], 0u);
    // Scrolled: back buffer (20, 20) shows at (10, 15); beyond the window cut.
    plat_window_transfer(w, 20, 20, 60, 40, 10, 5);
    // The last two arguments are subtracted from the position: 20 - 10 = 10 and 20 - 5 = 15.
    EXPECT_EQ(img->pixels[15 * 40 + 10], uint32_t(20 * 50 + 20));
    // The rectangle asked for ends at (60, 40) but the buffer at 50 x 35; its last pixel (49, 34)
    // lands on (39, 29), the window's last.
    EXPECT_EQ(img->pixels[29 * 40 + 39], uint32_t(34 * 50 + 49));
    std::vector<PLAT_TRANSFER> log = plat_window_transfer_log(w);
    ASSERT_EQ(log.size(), 2u);
    // The log holds the sorted corners, not the order in which the caller gave them.
    EXPECT_EQ(log[0].x0, 2);
    EXPECT_EQ(log[0].y1, 6);
    plat_window_clear_transfer_log(w);
    EXPECT_TRUE(plat_window_transfer_log(w).empty());
    EXPECT_EQ(plat_window_transfer(nullptr, 0, 0, 1, 1), -1);
    plat_window_destroy(w);
    o.width = 0;
    EXPECT_EQ(plat_window_create(&o), nullptr);
}

// The headless image keeps scrolls pending until somebody looks at it. A
// window looked at from the start (moved at once) and one looked at only
// later must show the same pixels after any mix of drawing, transfers,
// scrolls (the same rectangle again and again, and in some runs others
// and sideways ones), fills and resizes.
TEST(DisplayWindow, PendingScrollsShowWhatImmediateOnesShow) {
    // Fixed seeds make each run repeatable; the seed in the failure message is enough to replay
    // it.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        // Both ends are included: pick(-9, 9) chooses among 19 values. hi must not be below lo.
        auto pick = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        const PLAT_WINDOW_OPTS o{.width = 48, .height = 40, .buffer_width = 56, .buffer_height = 44};
        PLAT_WINDOW* now = plat_window_create(&o);
        PLAT_WINDOW* later = plat_window_create(&o);
        ASSERT_TRUE(now && later);
        plat_window_image(now); // handed out: kept current from here on
        // In every third run the second window is looked at midway too, so pending scrolls are
        // settled in the middle of the sequence; -1 matches no step.
        const int look_at = seed % 3 == 0 ? pick(0, 199) : -1;
        for (int step = 0; step < 200; ++step) {
            if (step == look_at) plat_window_image(later);
            const int what = pick(0, 99);
            // Out of 100: 30 drawings, 30 transfers, 30 scrolls, 6 fills and 4 resizes.
            if (what < 30) { // draw into both back buffers alike
                const int x = pick(0, 55), y = pick(0, 43), w = pick(1, 20), h = pick(1, 12);
                // Random numbers are taken once, before the loop over the windows. Taken inside
                // it, they would give the two windows different pictures.
                const uint32_t v = rng() & 0xFFFFFFu;
                for (PLAT_WINDOW* win : {now, later}) {
                    PLAT_SURFACE* b = plat_window_back_buffer(win);
                    // Direct writes are not clipped by the display module, so the loops have to
                    // stop at the buffer's edge themselves.
                    for (int r = y; r < std::min(y + h, b->height); ++r)
                        for (int c = x; c < std::min(x + w, b->width); ++c)
                            b->pixels[size_t(r) * b->stride + c] = v + uint32_t(r * 64 + c);
                }
            } else if (what < 60) {
                // May begin up to 4 pixels outside and end beyond the far edge, so clipping is
                // part of the mix.
                const int x0 = pick(-4, 55), y0 = pick(-4, 43), x1 = x0 + pick(1, 30), y1 = y0 + pick(1, 20);
                const int sx = what < 55 ? 0 : pick(-6, 6), sy = what < 55 ? 0 : pick(-6, 6);
                for (PLAT_WINDOW* win : {now, later}) plat_window_transfer(win, x0, y0, x1, y1, sx, sy);
            } else if (what < 90) {
                // Mostly the text area's scroll: columns 5..40, rows 6..35.
                int x0 = 5, x1 = 41, y0 = 6, y1 = 36, dx = 0, dy = pick(-9, 9);
                // Other rectangles come only in seeds 1, 5, 9 and so on, and sideways moves only
                // for 86 to 89; the remaining runs repeat one rectangle with changing distances.
                if (what >= 80 && seed % 4 == 1) {
                    x0 = pick(0, 30), y0 = pick(0, 25), x1 = x0 + pick(1, 17), y1 = y0 + pick(1, 14);
                    dx = what >= 86 ? pick(-4, 4) : 0;
                }
                // Keeps target and source inside the area: dy = 4 moves rows 6..31 to 10..35, dy =
                // -4 moves rows 10..35 to 6..31. A small random rectangle can end up empty, as
                // with y0 = 5, y1 = 8, dy = 9, and both windows must treat that alike.
                if (dy > 0) y0 += dy; else y1 += dy; // target inside, source above or below it
                int a = plat_window_scroll(now, x0, y0, x1, y1, dx, dy);
                int b = plat_window_scroll(later, x0, y0, x1, y1, dx, dy);
                // The result must not depend on whether the pixels have moved yet.
                ASSERT_EQ(a, b);
            } else if (what < 96) {
                const int x = pick(-3, 47), y = pick(-3, 39), w = pick(1, 15), h = pick(1, 15);
                const uint32_t v = rng() & 0xFFFFFFu;
                for (PLAT_WINDOW* win : {now, later}) plat_window_fill(win, x, y, w, h, v);
            } else {
                // Ranges on both sides of the initial 48 x 40, so windows shrink as well as grow.
                const int w = pick(30, 60), h = pick(25, 50);
                for (PLAT_WINDOW* win : {now, later}) plat_window_move_resize(win, 0, 0, w, h);
            }
        }
        const PLAT_SURFACE* a = plat_window_image(now);
        // Asking for the image settles whatever is still pending in this window.
        const PLAT_SURFACE* b = plat_window_image(later);
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        // Counted, so that a bad seed gives one message instead of one for each pixel.
        int differ = 0;
        for (int y = 0; y < a->height; ++y)
            for (int x = 0; x < a->width; ++x)
                differ += a->pixels[size_t(y) * a->stride + x] != b->pixels[size_t(y) * b->stride + x];
        EXPECT_EQ(differ, 0) << "seed " << seed;
        plat_window_destroy(now);
        plat_window_destroy(later);
    }
}

TEST(DisplayBlit, RasterOperationsMonoAndOverlap) {
    PLAT_WINDOW_OPTS o;
    o.width = 16;
    o.height = 8;
    PLAT_WINDOW* w = plat_window_create(&o);
    ASSERT_NE(w, nullptr);
    PLAT_DC* bb = plat_window_dc(w, PLAT_DC_BACK_BUFFER);
    PLAT_SURFACE* s = plat_dc_surface(bb);
    // No buffer size was given, so the back buffer is as large as the window, and row y begins at
    // index 16 * y.
    for (int i = 0; i < 16 * 8; ++i) s->pixels[i] = uint32_t(i);
    // Overlapping copy within one context, right by 3.
    EXPECT_EQ(plat_dc_blit(bb, 3, 0, 8, 1, bb, 0, 0, PLAT_ROP_SRCCOPY), 0);
    // A plain copy from left to right would overwrite pixel 3 before reading it and repeat 0, 1,
    // 2.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s->pixels[3 + x], uint32_t(x));
    // Colour to 1-bit: white becomes 1, anything else 0; and back.
    PLAT_DC* mono = plat_dc_create_mono(10, 2);
    s->pixels[16] = 0xFFFFFF;
    // One step off white, to show that the test is for exact white and not for brightness.
    s->pixels[17] = 0xFFFFFE;
    s->pixels[18] = 0xFFFFFF;
    EXPECT_EQ(plat_dc_blit(mono, 0, 0, 3, 1, bb, 0, 1, PLAT_ROP_SRCCOPY), 0);
    int mw, mh, ms;
    uint8_t* bits = plat_dc_mono_bits(mono, &mw, &mh, &ms);
    // Ten pixels need ten bits, hence two whole bytes a row.
    EXPECT_EQ(ms, 2);
    // The leftmost pixel is the highest bit: 1, 0, 1 gives 1010 0000.
    EXPECT_EQ(bits[0], 0xA0);
    // The inverting copy turns a 1 into black and a 0 into white.
    EXPECT_EQ(plat_dc_blit(bb, 0, 2, 3, 1, mono, 0, 0, PLAT_ROP_NOTSRCCOPY), 0);
    EXPECT_EQ(s->pixels[32], 0u);
    EXPECT_EQ(s->pixels[33], 0xFFFFFFu);
    // Source partly outside: only the overlapping part is copied.
    s->pixels[16 * 3] = 77;
    // Source columns -2 and -1 do not exist, so targets 0 and 1 stay as they were (the 77), and
    // target 2 gets mono pixel 0, which is white.
    EXPECT_EQ(plat_dc_blit(bb, 0, 3, 4, 1, mono, -2, 0, PLAT_ROP_SRCCOPY), 0);
    EXPECT_EQ(s->pixels[16 * 3], 77u);
    EXPECT_EQ(s->pixels[16 * 3 + 2], 0xFFFFFFu);
    // An unknown operation is reported once and copies.
    testing::internal::CaptureStderr();
    plat_dc_blit(bb, 0, 4, 1, 1, mono, 0, 0, 0x00AA0029);
    plat_dc_blit(bb, 0, 4, 1, 1, mono, 0, 0, 0x00AA0029);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->pixels[16 * 4], 0xFFFFFFu);
    // First and last place are the same only if the code was printed once for the two calls. They
    // are also equal when it is missing, hence the next check.
    EXPECT_EQ(err.find("0x00AA0029"), err.rfind("0x00AA0029"));
    EXPECT_NE(err.find("0x00AA0029"), std::string::npos);
    EXPECT_EQ(plat_dc_blit(bb, 0, 0, 1, 1, nullptr, 0, 0, PLAT_ROP_SRCCOPY), -1);
    // Whiteness reads no source, so null is accepted here, while the copy above fails.
    EXPECT_EQ(plat_dc_blit(bb, 0, 0, 2, 1, nullptr, 0, 0, PLAT_ROP_WHITENESS), 0);
    EXPECT_EQ(s->pixels[1], 0xFFFFFFu);
    plat_dc_set_mix(bb, 3);
    EXPECT_EQ(plat_dc_mix(bb), 3);
    plat_dc_destroy(mono);
    plat_window_destroy(w);
}

TEST(DisplayScreenshot, WrittenWholeOrNotAtAll) {
    std::string dir = make_temp_dir("pxdisplay");
    ASSERT_FALSE(dir.empty());
    PLAT_WINDOW_OPTS o;
    o.width = 20;
    o.height = 10;
    o.buffer_width = 30;
    PLAT_WINDOW* w = plat_window_create(&o);
    PLAT_SURFACE* b = plat_window_back_buffer(w);
    // Nothing is transferred to the image afterwards, so the colour found in the file comes from
    // the back buffer.
    for (int i = 0; i < 30 * 10; ++i) b->pixels[i] = 0x102030;
    // Smaller than window and buffer; the picture must have this size.
    plat_window_set_screen_size(w, 12, 7);
    std::string shot = dir + "/shot.png";
    ASSERT_EQ(plat_display_screenshot(w, shot.c_str()), 0);
    std::vector<uint32_t> px;
    int pw, ph;
    ASSERT_EQ(plat_png_read(shot.c_str(), px, &pw, &ph), 0);
    EXPECT_EQ(pw, 12);
    EXPECT_EQ(ph, 7);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x102030u);
    std::string old = trov_read_file(shot);

    // A target that cannot be replaced: the old one stays, no temporary
    // file is left, one German line names the file.
    ASSERT_EQ(mkdir((dir + "/busy.png").c_str(), 0700), 0);
    // A directory with something in it cannot be replaced by a renamed file, so the last step of
    // writing has to fail.
    std::ofstream(dir + "/busy.png/inside") << "x";
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat_display_screenshot(w, (dir + "/busy.png").c_str()), -1);
    EXPECT_EQ(plat_display_screenshot(w, (dir + "/none/x.png").c_str()), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Bildschirmfoto " + dir + "/busy.png kann nicht geschrieben werden"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Ordner nicht vorhanden"), std::string::npos) << err;
    // Two failed calls, one line each.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    std::vector<std::string> files = list_dir(dir);
    // readdir() gives names in no particular order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"busy.png", "shot.png"}));
    EXPECT_EQ(trov_read_file(shot), old);

    // rmdir() takes only empty directories, so the content goes first.
    unlink((dir + "/busy.png/inside").c_str());
    rmdir((dir + "/busy.png").c_str());
    plat_window_destroy(w);
    unlink(shot.c_str());
    rmdir(dir.c_str());
}

// The keep-above request ("SetWindowTop"): the headless backend records
// it; nothing else of the window changes.
TEST(DisplayWindow, KeepAboveIsRecorded) {
    PLAT_WINDOW_OPTS o;
    o.width = 40;
    o.height = 30;
    PLAT_WINDOW* w = plat_window_create(&o);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(plat_window_keep_above(w));
    plat_window_set_keep_above(w, true);
    EXPECT_TRUE(plat_window_keep_above(w));
    // The size, and the minimized state below, must be as they were before the request.
    int cw = 0, ch = 0;
    plat_window_client_size(w, &cw, &ch);
    EXPECT_EQ(cw, 40);
    EXPECT_EQ(ch, 30);
    EXPECT_FALSE(plat_window_minimized(w));
    plat_window_set_keep_above(w, false);
    EXPECT_FALSE(plat_window_keep_above(w));
    // Without a window the request does nothing and the query answers false.
    plat_window_set_keep_above(nullptr, true);
    EXPECT_FALSE(plat_window_keep_above(nullptr));
    plat_window_destroy(w);
}
