// Blattwerk once under a private Xvfb, worked with xdotool as a user would:
// a new document, a paragraph typed into its text sheet, a picture chosen
// in the file dialog (the real dialog program), left-aligned in its
// properties sheet and confirmed, the window kept as a golden picture,
// then "bestätigen". The document holds both elements with the sizes the
// page values of the print manager give, and the `o`, `p` and `v` bitmaps
// have the computed pixel sizes.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_blattwerk_x11 {

namespace fs = std::filesystem;

class BlattwerkX11 : public DemoRunTest {};

// The pixel size of a bitmap file, "w x h", or "missing".
std::string blattwerk_x11_bmp_size(const std::string& path) {
    const std::string b = slurp(path);
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return "missing";
    auto le32 = [&b](size_t at) {
        return int(unsigned(b[at] & 0xFF) | unsigned(b[at + 1] & 0xFF) << 8 | unsigned(b[at + 2] & 0xFF) << 16 |
                   unsigned(b[at + 3] & 0xFF) << 24);
    };
    return std::to_string(le32(18)) + " x " + std::to_string(le32(22));
}

TEST_F(BlattwerkX11, ParagraphAndPictureIntoANewDocument) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    const std::string exec = dir + "/exec", temp = dir + "/temp", work = dir + "/work";
    for (const std::string& d : {exec, work, dir + "/dram", dir + "/bilder"}) fs::create_directories(d);
    for (const char* tool : {"trovdateiwahl", "nconvert"})
        fs::create_symlink(std::string(TROV_BIN_DIR) + "/" + tool, exec + "/" + tool);
    // A print manager that answers the question for the standard printer:
    // a page of 210 x 297 mm with margins of 20 and 15 mm, 150 dpi.
    trov_write_file(exec + "/Druckhof", "#!/bin/sh\nanswer=$(sed -n 4p \"$TEMP/#PRINT.JOB\")\n"
                                        "printf '13\\n0 0 0 0 0 0 0 0 0 150 150 0 0\\n6\\n297 210 15 20 15 20\\n"
                                        "1\\nStandarddrucker\\n' > \"$answer\"\nrm -f \"$TEMP/#PRINT.JOB\"\n"
                                        "touch \"$TEMP/gefragt\"\n");
    fs::permissions(exec + "/Druckhof", fs::perms::owner_all);
    // The picture: 800 x 600 pixels, a dark frame round a light field.
    std::vector<uint32_t> pixels(800 * 600, 0x3A6EA5);
    for (int y = 60; y < 540; ++y)
        for (int x = 60; x < 740; ++x) pixels[size_t(y * 800 + x)] = y < 300 ? 0xF2D16B : 0x7FB77E;
    const std::string picture = dir + "/bilder/Ansicht.png";
    ASSERT_EQ(plat_png_write(picture.c_str(), pixels.data(), 800, 600, 800), 0);
    for (const std::string& v : {"EXEC=" + exec, "DRAM=" + dir + "/dram", "DATA=" + std::string(TROV_DATA_DIR),
                                 "HOME=" + dir})
        x11.xenv.push_back(v);

    const std::string out_file = dir + "/blattwerk.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &x11.xenv;
    o.cwd = work.c_str();
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    X11Program run;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/Blattwerk", "NOTIZ.TXB", "Notiz"}, &o, &run), 0);

    const char* const title = "^QVE - Dokument";
    X11Demo::Frame f = x11.frame(title);
    ASSERT_FALSE(f.id.empty()) << slurp(out_file);
    // The page values are asked for once the frame stands; input before
    // the answer is read would go to the wait for the print manager.
    auto answer_left = [&] {
        for (const auto& e : fs::directory_iterator(temp))
            if (e.path().extension() == ".IFO") return true;
        return false;
    };
    for (int i = 0; i < 100 && (!fs::exists(temp + "/gefragt") || answer_left()); ++i) x11.settle(run.pid, 200);
    ASSERT_TRUE(fs::exists(temp + "/gefragt")) << slurp(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    auto act = [&](std::vector<std::string> args) {
        std::string s;
        EXPECT_EQ(x11.act(f, title, args, &s), 0) << s;
        ASSERT_TRUE(x11.settle(run.pid)) << slurp(out_file);
    };
    auto click = [&](int x, int y) {
        act({"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"});
    };
    // The colour of a point of the frame as the screen shows it.
    auto pixel = [&](int x, int y) -> uint32_t {
        const std::string shot = dir + "/punkt.png";
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!x11.grab(f, shot) || plat_png_read(shot.c_str(), px, &w, &h) != 0 || x >= w || y >= h) return 1u << 31;
        return px[size_t(y * w + x)] & 0xFFFFFF;
    };
    // A click whose effect shows on the screen, once more when it does
    // not (a click the program took before it was ready for it).
    auto click_until = [&](int x, int y, const std::function<bool()>& shown, const char* what) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(x, y);
            for (int i = 0; i < 10; ++i) {
                if (shown()) return;
                x11.settle(run.pid, 500);
            }
        }
        ADD_FAILURE() << what << " zeigt sich nicht";
    };
    // The sheets lie in the middle of the frame.
    const int cx = f.width / 2, cy = f.height / 2;
    const uint32_t band = 0xE8EEF4; // the document view's band left of the elements
    auto new_sheet_shown = [&] { return pixel(120, 60) != band; };
    auto text_sheet_shown = [&] { return (pixel(cx, cy - 228) & 0xFF) < 0x80; }; // its title bar
    auto text_sheet_gone = [&] { return pixel(cx, cy - 228) == 0xFFFFFF; };

    click_until(24, 19, new_sheet_shown, "neues Element");    // "Neu"
    click_until(70, 75, text_sheet_shown, "Inhalt des Absatzes"); // "Absatz"
    click(cx - 212, cy - 84);                                  // into the text field
    act({"type", "--window", "WIN", "--delay", "20", "Ansicht von Westen"});
    click_until(cx + 278, cy - 167, text_sheet_gone, "das Dokument"); // "bestätigen"

    click_until(24, 19, new_sheet_shown, "neues Element"); // "Neu"
    click(118, 75);                                        // "Bild": the file dialog comes first
    // The dialog closes on Return: a key sent to its window (press and
    // release) finds it gone after the press. So the dialog gets the
    // pointer and the focus, and the keys go through the keyboard, the name
    // replacing whatever the field holds. Should the dialog still be open
    // afterwards (the keys came before it listened, or it made a new
    // window), it is looked up again and the name typed once more.
    auto find_dialog = [&](bool sync) {
        std::vector<std::string> argv = {"xdotool", "search"};
        if (sync) argv.push_back("--sync");
        for (const char* a : {"--onlyvisible", "--name", "^Grafikdateiname"}) argv.push_back(a);
        std::string found;
        if (x11.tool(argv, &found) != 0) return std::string();
        return found.substr(0, found.find('\n'));
    };
    const std::string taken = work + "/NOTIZ_PIC001o.bmp";
    std::string dialog = find_dialog(true);
    ASSERT_FALSE(dialog.empty()) << slurp(out_file);
    for (int attempt = 0; attempt < 3 && !dialog.empty() && !fs::exists(taken); ++attempt) {
        ASSERT_TRUE(x11.settle_tree(run.pid)) << slurp(out_file);
        std::string said, focus;
        EXPECT_TRUE(wait_until([&] {
            return x11.tool({"xdotool", "mousemove", "--window", dialog, "20", "20", "windowfocus", "--sync", dialog},
                            &said) == 0 &&
                   x11.tool({"xdotool", "getwindowfocus"}, &focus) == 0 && focus.substr(0, focus.find('\n')) == dialog;
        })) << said << focus;
        ASSERT_TRUE(x11.settle_tree(run.pid)) << slurp(out_file);
        EXPECT_EQ(x11.tool({"xdotool", "key", "ctrl+a"}, &said), 0) << said;
        EXPECT_EQ(x11.tool({"xdotool", "type", "--delay", "20", picture}, &said), 0) << said;
        ASSERT_TRUE(x11.settle_tree(run.pid)) << slurp(out_file);
        EXPECT_EQ(x11.tool({"xdotool", "key", "Return"}, &said), 0) << said;
        // The properties sheet, once the dialog has gone and the picture is in.
        for (int i = 0; i < 50 && !fs::exists(taken); ++i) x11.settle_tree(run.pid, 200);
        if (!fs::exists(taken)) dialog = find_dialog(false);
    }
    for (int i = 0; i < 100 && !fs::exists(taken); ++i) x11.settle_tree(run.pid, 200);
    ASSERT_TRUE(fs::exists(work + "/NOTIZ_PIC001o.bmp")) << slurp(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    const int px = (f.width - 360) / 2, py = (f.height - 250) / 2;
    click(px + 210, py + 136); // "linksbündig"
    click_until(px + 324, py + 218, [&] { return fs::exists(work + "/NOTIZ_PIC001v.bmp"); },
                "das Vorschaubild"); // "bestätigen"
    // The pointer off the buttons for the picture.
    act({"mousemove", "--window", "WIN", std::to_string(f.width - 60), std::to_string(cy)});
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/document.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/document.png",
                                      std::string(TROV_BLATTWERK_FIXTURES) + "/x11_document.png"));

    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, title, "24", std::to_string(f.height - 25), &code)) << slurp(out_file);
    EXPECT_EQ(code, 0);
    // 800 x 600 dots: 16 x 12 cm; at 150 dpi 944 x 708 pixels, the preview
    // 400 x 300.
    EXPECT_EQ(slurp(work + "/NOTIZ.TXB"), "USERDOC 1\n2\n1\nTXB19\n\xAE" "Ansicht von Westen\x01\xAF\n"
                                          "2\n 1 600 800 300 400 1 12.000 16.000\n \xAE" + picture + "\xAF\n");
    EXPECT_EQ(blattwerk_x11_bmp_size(work + "/NOTIZ_PIC001o.bmp"), "800 x 600");
    EXPECT_EQ(blattwerk_x11_bmp_size(work + "/NOTIZ_PIC001p.bmp"), "944 x 708");
    EXPECT_EQ(blattwerk_x11_bmp_size(work + "/NOTIZ_PIC001v.bmp"), "400 x 300");
}

} // namespace test_blattwerk_x11
