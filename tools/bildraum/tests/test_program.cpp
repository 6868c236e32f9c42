// Bildraum as a program on the headless display: a project folder with
// the scene file, clicks on the panel from an event script (a click is one
// step), the picture compared with reviewed goldens, and the files the
// program leaves.
#include "bildraum_fixture.h"
#include "demo_run_util.h"
#include "golden_png.h"

#include "plat/clipboard.h"
#include "plat/png.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

namespace test_program {

namespace fs = std::filesystem;

const std::string BILDRAUM = std::string(TROV_BIN_DIR) + "/Bildraum";
const std::string GOLDEN = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// Panel button centres at the frame's smallest size (550 x 430): the
// panel's origin is NPIXEL_X - 81.
struct AT {
    int x, y;
};
constexpr int P = 550 - 81;
constexpr AT button(int dx, int y) { return AT{P + dx + 10, y + 10}; }
constexpr AT TURN_RIGHT = button(57, 64), LIGHT_LEFT = button(13, 260), NEARER = button(13, 136),
             SETTINGS = button(46, 335), END = button(46, 394), WHOLE = button(57, 187), BACK = button(35, 187),
             ZOOM = button(13, 187), OUTPUT = button(12, 335);

std::string click(AT a) { return "click left " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n"; }

class BildraumRun : public DemoRunTest {
  protected:
    std::string work;
    void SetUp() override {
        DemoRunTest::SetUp();
        work = dir + "/work";
        fs::create_directory(work);
        env.push_back("DATA=" + std::string(TROV_DATA_OUT) + "/DATA");
        env.push_back("EXEC=" + std::string(TROV_BIN_DIR));
        write("marke.bmp", bildraum_fixture::marke_bmp());
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(work + "/" + name, std::ios::binary) << bytes;
    }
    bool has(const std::string& name) { return fs::exists(work + "/" + name); }
    // Runs "Bildraum <key>" in the project folder with the script.
    int view(const std::string& script, std::string* output = nullptr, const std::string& key = "ABCD") {
        std::ofstream(dir + "/in.txt") << "+800 " << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.cwd = work.c_str();
        const std::string out = dir + "/out.txt";
        fs::remove(out);
        o.output_file = out.c_str();
        o.stop_pipe = false;
        std::vector<std::string> argv = {BILDRAUM};
        if (!key.empty()) argv.push_back(key);
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = 0;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) {
            plat_proc_terminate(&p);
            code = -1;
            ADD_FAILURE() << "ended after a minute; its output:\n" << slurp(out);
        }
        if (output) *output = slurp(out);
        return code;
    }
    // The pointer leaves the panel first, so that no button comment shows.
    std::string shot(const std::string& name) {
        return "move 200 200\n+300 screenshot " + dir + "/" + name + "\n+300 move 200 200\n";
    }
    ::testing::AssertionResult looks(const std::string& shot_name, const std::string& golden) {
        return png_equals_new_golden(dir + "/" + shot_name, GOLDEN + golden);
    }
};

TEST_F(BildraumRun, NoArgumentPrintsTheUsage) {
    std::string out;
    EXPECT_EQ(view("", &out, ""), 0);
    EXPECT_NE(out.find("usage: "), std::string::npos) << out;
    EXPECT_NE(out.find(" Bauteilkennung"), std::string::npos) << out;
}

// The scene at start, after one rotation step, after one light step; the
// scene file is taken (deleted) and the settings written at the end.
TEST_F(BildraumRun, StartRotationAndLight) {
    write("ABCDfoto.inp", bildraum_fixture::scene());
    EXPECT_EQ(view(shot("start.png") + click(TURN_RIGHT) + "+500 " + shot("turned.png") + click(LIGHT_LEFT) +
                   "+500 " + shot("light.png") + click(END)),
              0);
    EXPECT_TRUE(looks("start.png", "start.png"));
    EXPECT_TRUE(looks("turned.png", "turned.png"));
    EXPECT_TRUE(looks("light.png", "light.png"));
    EXPECT_FALSE(has("ABCDfoto.inp"));
    EXPECT_TRUE(has("ABCDfoto.def"));
}

// Subdivision switched on by the settings file: the long faces in strips,
// their inner edges without lines.
TEST_F(BildraumRun, SubdivisionFromTheSettingsFile) {
    write("ABCDfoto.def", "2 0 200 220 255 18 1 1 1 1\n105 86 115 199 197 233\n93 93 93 233 233 233\n"
                          "140 97 66 255 255 222\n1 0.7\n166 0 0 255 212 212\n");
    write("ABCDfoto.inp", bildraum_fixture::scene());
    EXPECT_EQ(view(shot("strips.png") + "close\n"), 0);
    EXPECT_TRUE(looks("strips.png", "subdivided.png"));
    // The close box writes the settings as they were read.
    EXPECT_EQ(slurp(work + "/ABCDfoto.def").substr(0, 2), "2 ");
    EXPECT_NE(slurp(work + "/ABCDfoto.def").find("\n1 0.700000\n"), std::string::npos);
}

// Picture background: picture 18 of DATA\foto converted to the picture
// rectangle's size; the converted file goes at the end.
TEST_F(BildraumRun, PictureBackground) {
    write("ABCDfoto.def", "2 1 200 220 255 18 1 1 1 1\n105 86 115 199 197 233\n93 93 93 233 233 233\n"
                          "140 97 66 255 255 222\n0 2.0\n166 0 0 255 212 212\n");
    write("ABCDfoto.inp", bildraum_fixture::scene());
    EXPECT_EQ(view(shot("picture.png") + click(END)), 0);
    EXPECT_TRUE(looks("picture.png", "picture_background.png"));
    EXPECT_FALSE(has("ABCDfoto.bmp"));
}

// "Darstellungseigenschaften": type "Bild", the chooser, picture 18,
// confirmed: the background is the converted picture, and the settings
// file keeps the choice.
TEST_F(BildraumRun, SettingsSheetChoosesAPicture) {
    write("ABCDfoto.def", "2 0 200 220 255 1 1 1 1 1\n105 86 115 199 197 233\n93 93 93 233 233 233\n"
                          "140 97 66 255 255 222\n0 2.0\n166 0 0 255 212 212\n");
    write("ABCDfoto.inp", bildraum_fixture::scene());
    const std::string script = click(SETTINGS) + "+800 click left 190 120\n+500 click left 170 154\n+800 " +
                               shot("sheet.png") + "+300 click left 160 180\n+1000 " + shot("chooser.png") +
                               "+300 click left 181 342\n+800 click left 390 360\n+1500 " + shot("chosen.png") +
                               click(END);
    EXPECT_EQ(view(script), 0);
    EXPECT_TRUE(looks("sheet.png", "settings_picture.png"));
    EXPECT_TRUE(looks("chooser.png", "chooser.png"));
    EXPECT_TRUE(looks("chosen.png", "chosen.png"));
    EXPECT_EQ(slurp(work + "/ABCDfoto.def").substr(0, 20), "2 1 200 220 255 18 1");
}

// "in Datei speichern": the dialog's answer gets the picture rectangle as
// a BMP, its extension made ".bmp".
TEST_F(BildraumRun, OutputToABitmapFile) {
    write("ABCDfoto.inp", bildraum_fixture::scene());
    env.push_back("TROVANSWER=" + dir + "/bild.png");
    EXPECT_EQ(view(click(OUTPUT) + "+800 click left 452 349\n+1500 " + click(END)), 0);
    const std::string b = slurp(dir + "/bild.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    auto le = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    EXPECT_EQ(le(18), uint32_t(550 - 98 - 4 + 1));
    EXPECT_EQ(le(22), uint32_t(430 - 22 - 25 + 1));
}

// "auf Drucker ausgeben" and "in Ablage kopieren": the platform's printer
// (the PDF writer chosen in the print dialog; its page rendered again)
// and its clipboard (the headless clipboard file in the runtime folder)
// get the picture rectangle as it is on the screen.
TEST_F(BildraumRun, OutputToPrinterAndClipboard) {
    write("ABCDfoto.inp", bildraum_fixture::scene());
    const std::string run_dir = dir + "/run";
    fs::create_directory(run_dir);
    fs::permissions(run_dir, fs::perms::owner_all, fs::perm_options::replace);
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("XDG_RUNTIME_DIR=", 0) == 0; }),
              env.end());
    env.push_back("XDG_RUNTIME_DIR=" + run_dir);
    env.push_back("TROVANSWER=Drucker=PDF writer;Datei=" + dir + "/druck.pdf");
    EXPECT_EQ(view(shot("vorher.png") + click(OUTPUT) + "+800 click left 386 319\n+2000 " + click(OUTPUT) +
                   "+800 click left 386 349\n+1000 " + click(END)),
              0);
    const int L = 4, T = 25, W = 550 - 98 - L + 1, H = 430 - 22 - T + 1;
    std::vector<uint32_t> screen;
    int sw = 0, sh = 0;
    ASSERT_EQ(plat_png_read((dir + "/vorher.png").c_str(), screen, &sw, &sh), 0);

    // The clipboard: the rectangle's pixels.
    const std::string clip = slurp(run_dir + "/trov/clipboard");
    ASSERT_EQ(clip.rfind("BMP\n", 0), 0u) << clip.substr(0, 10);
    std::vector<uint32_t> px;
    int cw = 0, ch = 0;
    ASSERT_TRUE(plat_bmp_decode(std::string_view(clip).substr(4), px, &cw, &ch));
    ASSERT_EQ(cw, W);
    ASSERT_EQ(ch, H);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            differ += (px[size_t(y) * W + x] & 0xFFFFFF) != (screen[size_t(y + T) * sw + x + L] & 0xFFFFFF);
    EXPECT_EQ(differ, 0);

    // The printer: one page whose picture has the rectangle's proportions.
    ASSERT_EQ(slurp(dir + "/druck.pdf").substr(0, 5), "%PDF-");
    std::string pdftoppm;
    if (!plat_find_program("pdftoppm", pdftoppm)) GTEST_SKIP() << "pdftoppm fehlt (poppler-utils)";
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    PLAT_PROC render;
    ASSERT_EQ(plat_spawn({pdftoppm, "-r", "50", "-png", dir + "/druck.pdf", dir + "/seite"}, &o, &render), 0);
    ASSERT_EQ(plat_proc_wait(&render), 0);
    EXPECT_FALSE(fs::exists(dir + "/seite-2.png"));
    std::vector<uint32_t> page;
    int pw = 0, ph = 0;
    ASSERT_EQ(plat_png_read((dir + "/seite-1.png").c_str(), page, &pw, &ph), 0);
    int x0 = pw, y0 = ph, x1 = -1, y1 = -1;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if ((page[size_t(y) * pw + x] & 0xFFFFFF) != 0xFFFFFF)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GT(x1, x0);
    EXPECT_NEAR(double(x1 - x0 + 1) / (y1 - y0 + 1), double(W) / H, 0.03);
}

// The tabs "Abstände", "Material" and "Optimierung" of the settings sheet:
// a margin typed, the material's "Voreinstellung", the subdivision switched
// on with its length typed; confirmed, all of it is in the settings file.
TEST_F(BildraumRun, SettingsTabsGoIntoTheSettingsFile) {
    write("ABCDfoto.def", "2 0 200 220 255 18 1 1 1 1\n1 2 3 4 5 6\n93 93 93 233 233 233\n"
                          "140 97 66 255 255 222\n0 2.0\n166 0 0 255 212 212\n");
    write("ABCDfoto.inp", bildraum_fixture::scene());
    // The sheet at 550 x 430 lies at (92, 39).
    const std::string clear = "+200 key End\n" + [] {
        std::string k;
        for (int i = 0; i < 7; ++i) k += "+50 key BackSpace\n";
        return k;
    }();
    const std::string script = click(SETTINGS) + "+800 click left 222 81\n" +       // "Abstände"
                               "+500 click left 130 212\n" + clear + "+100 text 2.5\n+200 key Return\n" +
                               "+500 click left 312 81\n" +                          // "Material"
                               "+500 click left 322 197\n" +                         // "Voreinstellung"
                               "+500 click left 392 81\n" +                          // "Optimierung"
                               "+500 click left 119 118\n" +                         // "Optimierung einschalten"
                               "+500 click left 342 151\n" + clear + "+100 text 1.5\n+200 key Return\n" +
                               "+500 " + shot("optimierung.png") + "click left 390 360\n+1500 " + click(END);
    EXPECT_EQ(view(script), 0);
    const std::string def = slurp(work + "/ABCDfoto.def");
    EXPECT_EQ(def, "2 0 200 220 255 18 1.000000 1.000000 1.000000 2.500000\n"
                   "105 86 115 199 197 233\n93 93 93 233 233 233\n140 97 66 255 255 222\n"
                   "1 1.500000\n166 0 0 255 212 212\n");
}

// The settings sheet moved by its title bar and cancelled opens again
// where it was left.
TEST_F(BildraumRun, MovedSettingsSheetOpensWhereItWasLeft) {
    write("ABCDfoto.inp", bildraum_fixture::scene());
    auto at_rest = [&](const std::string& name) { return "+300 move 30 400\n+800 screenshot " + dir + "/" + name + "\n"; };
    const std::string script = click(SETTINGS) + at_rest("centred.png") +
                               "+300 press left 200 60\n+100 move 220 70\n+100 move 240 80\n+100 move 250 90\n"
                               "+200 release left 250 90\n" +
                               at_rest("moved.png") + "+300 click left 225 380\n" + at_rest("closed.png") +
                               click(SETTINGS) + at_rest("again.png") + "+300 click left 225 380\n+800 " + click(END);
    EXPECT_EQ(view(script), 0);
    auto pixels = [&](const std::string& name) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(plat_png_read((dir + "/" + name).c_str(), px, &w, &h), 0) << name;
        return px;
    };
    const std::vector<uint32_t> moved = pixels("moved.png");
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(pixels("centred.png"), moved); // the drag moved it
    EXPECT_NE(pixels("closed.png"), moved);  // "abbrechen" at its new place closed it
    EXPECT_EQ(pixels("again.png"), moved);
}

// "in Druckliste aufnehmen": the picture is converted (the real nconvert),
// shown as the test list by the print manager (a stand-in that keeps a
// copy), then taken with "ja" or left with "nein".
class BildraumPrintList : public BildraumRun {
  protected:
    std::string exec;
    void SetUp() override {
        BildraumRun::SetUp();
        exec = dir + "/exec";
        fs::create_directory(exec);
        fs::create_symlink(std::string(TROV_BIN_DIR) + "/nconvert", exec + "/nconvert");
        std::ofstream(exec + "/Druckhof") << "#!/bin/sh\ncp ABCDTEST.KVL gezeigt.kvl\nexit 0\n";
        fs::permissions(exec + "/Druckhof", fs::perms::owner_all);
        for (std::string& e : env)
            if (e.rfind("EXEC=", 0) == 0) e = "EXEC=" + exec;
        write("ABCDfoto.inp", bildraum_fixture::scene());
    }
    // Output menu, "in Druckliste aufnehmen", the sheet confirmed (with the
    // list's choice first when given), and the answer to the question.
    int take(const std::string& answer, const std::string& choice = "") {
        // "~": each step waits until the program waits for input again (the
        // conversion and the print manager take long on a loaded machine).
        return view(click(OUTPUT) + "~500 click left 452 319\n~500 " + choice + "click left 395 340\n~800 key " +
                    answer + "\n~800 " + click(END));
    }
};

TEST_F(BildraumPrintList, YesAppendsNoLeavesTheList) {
    ASSERT_EQ(take("Return"), 0);
    const std::string shown = slurp(work + "/gezeigt.kvl");
    EXPECT_NE(shown.find("#SHOWTABLE\n 1 2 0\n Hinweis\n"), std::string::npos);
    const std::string first = slurp(work + "/ABCD_DTL.KVL");
    EXPECT_EQ(first.rfind("\n#CONTENTS\n Details, Ansichten\n\n#SETFLAGS\n 7\n#SHOWGRAFIC\n", 0), 0u) << first.substr(0, 80);
    // The block of the list is the block the viewer was shown.
    EXPECT_EQ(first.substr(first.find("#SETFLAGS")), shown.substr(0, shown.find("\n\n#SHOWTABLE") + 1));
    // 2000 x trunc(2000 a), a the picture rectangle's height / width.
    const double a = double(430 - 22 - 25 + 1) / double(550 - 98 - 4 + 1);
    EXPECT_NE(first.find(" " + std::to_string(int(a * 500000)) + "\n"), std::string::npos);
    EXPECT_NE(first.find("27 0.0 0.0 !!INLINE_OCM!!"), std::string::npos);
    EXPECT_NE(first.find("\n ffff\n0\n"), std::string::npos);
    for (const char* gone : {"ABCDTEST.KVL", "ABCDtmp1.bmp", "ABCDtmp2.bmp"}) EXPECT_FALSE(has(gone)) << gone;

    // A second picture, not taken: the list stays as it was.
    write("ABCDfoto.inp", bildraum_fixture::scene());
    ASSERT_EQ(take("Left\n+400 key Return"), 0); // focus on "nein", then Return
    EXPECT_EQ(slurp(work + "/ABCD_DTL.KVL"), first);
    EXPECT_FALSE(has("ABCDTEST.KVL"));

    // A third one taken: appended without a second head.
    write("ABCDfoto.inp", bildraum_fixture::scene());
    ASSERT_EQ(take("Return"), 0);
    const std::string both = slurp(work + "/ABCD_DTL.KVL");
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_EQ(both.find("#CONTENTS", 5), std::string::npos);

    // "bestehende Druckliste voher löschen": list and picture files go
    // first, then the new picture makes a new list.
    write("ABCD001BQ.OCM", "alt");
    write("ABCDfoto.inp", bildraum_fixture::scene());
    ASSERT_EQ(take("Return", "click left 106 128\n+300 "), 0);
    EXPECT_EQ(slurp(work + "/ABCD_DTL.KVL"), first);
    EXPECT_FALSE(has("ABCD001BQ.OCM"));
}

// "Über- und Unterschriften": a line typed into the large headings goes
// into the picture's block with its count.
TEST_F(BildraumPrintList, HeadingsGoIntoTheBlock) {
    ASSERT_EQ(view(click(OUTPUT) + "+800 click left 452 319\n+800 click left 200 180\n+800 click left 118 116\n"
                   "+300 text Halle Nord\n+300 key Return\n+300 click left 459 352\n+800 click left 395 340\n"
                   "~800 key Return\n~800 " +
                   click(END)),
              0);
    const std::string list = slurp(work + "/ABCD_DTL.KVL");
    EXPECT_NE(list.find("#SHOWGRAFIC\n 1 0 0\n Halle Nord\n 0 0 0\n"), std::string::npos) << list.substr(0, 120);
}

// Width and height of a PNG file (0 x 0 when it is none).
std::pair<uint32_t, uint32_t> png_size_of(const std::string& file) {
    const std::string b = slurp(file);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    };
    return {be(16), be(20)};
}

// The scene's "InitialWinSize" sizes the frame at the start; the user's
// resizes rebuild the main sheet at the new size with the picture fitted
// anew (zoomed in before, it shows the whole scene again); a size below
// the smallest frame is held to 550 x 430, where the picture is the one of
// the start. The frame's placement is saved for the next start.
TEST_F(BildraumRun, InitialSizeAndResizes) {
    write("ABCDfoto.inp", bildraum_fixture::scene("InitialWinSize 600 460\n"));
    EXPECT_EQ(view(shot("initial.png") + "close\n"), 0);
    EXPECT_EQ(png_size_of(dir + "/initial.png"), std::make_pair(600u, 460u));

    write("ABCDfoto.inp", bildraum_fixture::scene("InitialWinSize 550 430\n"));
    EXPECT_EQ(view(click(ZOOM) + "+500 move 150 100\n+300 press left 150 100\n+100 move 250 200\n+100 move 350 300\n"
                   "+100 release left 350 300\n+800 resize 700 520\n+1500 " + shot("larger.png") +
                   "resize 400 300\n+1500 " + shot("smallest.png") + "close\n"),
              0);
    EXPECT_EQ(png_size_of(dir + "/larger.png"), std::make_pair(700u, 520u));
    EXPECT_TRUE(looks("larger.png", "resized.png"));
    EXPECT_TRUE(looks("smallest.png", "start.png"));

    // The next start without "InitialWinSize" opens at the saved size.
    write("ABCDfoto.inp", bildraum_fixture::scene());
    EXPECT_EQ(view("resize 640 480\n+1500 close\n"), 0);
    EXPECT_EQ(view(shot("again.png") + "close\n"), 0);
    EXPECT_EQ(png_size_of(dir + "/again.png"), std::make_pair(640u, 480u));
}

// "Auschnitt manuell" with a band of 2 x 2 pixels: the zoom limit and its
// message, then "Ausschnitt zurück" takes the view before it back.
TEST_F(BildraumRun, ZoomBandAtTheLimitAndBack) {
    write("ABCDfoto.inp", bildraum_fixture::scene());
    EXPECT_EQ(view(click(ZOOM) + "+500 move 200 200\n+300 press left 200 200\n+100 move 201 201\n"
                   "+100 move 202 202\n+100 release left 202 202\n+800 screenshot " + dir + "/limit.png\n"
                   "+300 key Return\n+500 " + shot("zoomed.png") + click(BACK) + "+500 " + shot("back.png") +
                   click(END)),
              0);
    EXPECT_TRUE(looks("limit.png", "zoom_limit.png"));
    EXPECT_TRUE(looks("zoomed.png", "zoomed.png"));
    EXPECT_TRUE(looks("back.png", "zoom_back.png"));
}

// A file that is no scene stays in place; a scene that replaces it while
// the view runs is taken and drawn (its first read: the computed eye); one with "CloseWindow" ends the
// program with 0 long before the script would close it.
TEST_F(BildraumRun, ReloadAndCloseWindowFromOutside) {
    write("ABCDfoto.inp", "kein Bild\n");
    write("later.inp", bildraum_fixture::scene());
    write("close.inp", "Foto 2\nCloseWindow\nStartData\n");
    bool refused_file_stayed = false;
    // A thread plays the writer: a temporary name, then the rename.
    std::thread writer([&] {
        auto wait_for = [](const std::function<bool()>& done) {
            for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        wait_for([&] { return fs::exists(dir + "/empty.png"); });
        refused_file_stayed = slurp(work + "/ABCDfoto.inp") == "kein Bild\n";
        fs::rename(work + "/later.inp", work + "/ABCDfoto.inp");
        wait_for([&] { return fs::exists(dir + "/whole.png"); });
        fs::rename(work + "/close.inp", work + "/ABCDfoto.inp");
    });
    const auto start = std::chrono::steady_clock::now();
    const int code = view(shot("empty.png") + "+4000 " + shot("reloaded.png") + click(WHOLE) + "+500 " + shot("whole.png") +
                          "+25000 close\n");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    writer.join();
    EXPECT_EQ(code, 0);
    EXPECT_LT(seconds, 20);
    EXPECT_TRUE(refused_file_stayed);
    EXPECT_TRUE(looks("empty.png", "empty.png"));
    // A reload keeps eye, zoom and centre (here those of the empty view);
    // "Ausschnitt Gesamtsystem" fits the scene as the start does (the
    // same picture but for the pressed button's edge).
    EXPECT_TRUE(looks("reloaded.png", "reloaded.png"));
    EXPECT_TRUE(looks("whole.png", "whole.png"));
    EXPECT_FALSE(has("ABCDfoto.inp"));
    EXPECT_TRUE(has("ABCDfoto.def"));
}

} // namespace test_program
