// Printing of the screen, headless: the page set-up answer from TROVANSWER,
// the margins file winpage.def, the picture scaled and centred within the
// margins of a PDF page (checked with pdftoppm), a queue handed to a fake
// `lp` on PATH, and every print that cannot be made reported as -1.
#include "px_test_util.h"
#include "qveprint.h"

#include <plat/env.h>
#include <plat/events.h>
#include <plat/png.h>
#include <plat/process.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

int Print_Window_Contents(int x0, int y0, int x1, int y1);

namespace {

class ScrPrintTest : public PxTest {
protected:
    std::string dir;
    std::vector<std::pair<std::string, std::string>> saved;
    void keep_set(const char* name, const std::string& value) {
        std::string old;
        saved.emplace_back(name, plat_env_get(name, old) ? old : std::string("\x01"));
        plat_env_set(name, value.c_str());
    }
    void SetUp() override {
        PxTest::SetUp();
        char tmpl[] = "/tmp/trovdruck-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(mkdir((dir + "/temp").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0700), 0);
        write(dir + "/bin/lp", "#!/bin/sh\necho \"$@\" > '" + dir + "/lp.args'\ncp \"$3\" '" + dir +
                                   "/lp.pdf'\n[ -e '" + dir + "/lp.fail' ] && exit 3\nexit 0\n");
        write(dir + "/bin/lpstat", "#!/bin/sh\necho kueche\n");
        chmod((dir + "/bin/lp").c_str(), 0700);
        chmod((dir + "/bin/lpstat").c_str(), 0700);
        std::string path;
        plat_env_get("PATH", path);
        keep_set("PATH", dir + "/bin:" + path);
        keep_set("DRAM", dir);
        keep_set("TEMP", dir + "/temp");
        keep_set("TROVPRINTERS", dir + "/drucker.txt");
        write(dir + "/drucker.txt", "# Geraete\nKlein | 100 | 100 | 150 | 5 |\nkaputt | x | 1 | 1 | 0 |\n");
        // The screen: a white frame around a red picture, so that the
        // printed picture's edge can be found.
        clear(0xFF0000);
        for (int x = 0; x < PXScreen.width; ++x) {
            PXScreen.bits[x] = 0x0000FF;
            PXScreen.bits[(PXScreen.height - 1) * PXScreen.stride + x] = 0x0000FF;
        }
    }
    void TearDown() override {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second == "\x01") plat_env_unset(it->first);
            else plat_env_set(it->first, it->second.c_str());
        }
        plat_env_unset("TROVANSWER");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
        PxTest::TearDown();
    }
    static void write(const std::string& f, const std::string& text) { std::ofstream(f) << text; }
    static std::string slurp(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::vector<double> margins_written() {
        std::istringstream in(slurp(dir + "/winpage.def"));
        std::vector<double> v;
        double d;
        while (in >> d) v.push_back(d);
        return v;
    }
    int pdf_count(const std::string& folder) {
        int n = 0;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).find(".pdf") != std::string::npos) ++n;
            closedir(d);
        }
        return n;
    }
    // The PDF's page at 50 dpi: size and the box of non-white pixels.
    struct Page {
        int w = 0, h = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    Page render(const std::string& pdf) {
        Page p;
        std::string tool;
        if (!plat_find_program("pdftoppm", tool)) return p;
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        PLAT_PROC proc;
        EXPECT_EQ(plat_spawn({tool, "-r", "50", "-png", "-singlefile", pdf, dir + "/seite"}, &o, &proc), 0);
        EXPECT_EQ(plat_proc_wait(&proc), 0);
        std::vector<uint32_t> px;
        if (plat_png_read((dir + "/seite.png").c_str(), px, &p.w, &p.h) != 0) return p;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if ((px[size_t(y) * p.w + x] & 0xFFFFFF) != 0xFFFFFF) {
                    p.x0 = std::min(p.x0, x);
                    p.y0 = std::min(p.y0, y);
                    p.x1 = std::max(p.x1, x);
                    p.y1 = std::max(p.y1, y);
                }
        return p;
    }
};

TEST_F(ScrPrintTest, PictureIsScaledAndCentredWithinTheMarginsInBothOrientations) {
    std::string tool;
    if (!plat_find_program("pdftoppm", tool)) GTEST_SKIP() << "pdftoppm nicht installiert";
    struct Case {
        const char* format;
        double l, t, r, b; // 1/100 mm
    } cases[] = {{"Hoch", 2000, 1000, 2000, 1000}, {"Quer", 1500, 3000, 500, 2500}, {"Hoch", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        char answer[256];
        std::snprintf(answer, sizeof answer, "Drucker=PDF writer;Format=%s;Raender=%g %g %g %g;Datei=%s/aus.pdf",
                      c.format, c.l, c.t, c.r, c.b, dir.c_str());
        plat_env_set("TROVANSWER", answer);
        ASSERT_EQ(QVECopyBitmapToPrinter(0, 0, PXScreen.width - 1, PXScreen.height - 1), 1) << answer;
        Page p = render(dir + "/aus.pdf");
        ASSERT_GT(p.w, 0);
        bool quer = std::string(c.format) == "Quer";
        EXPECT_EQ(p.w > p.h, quer) << p.w << "x" << p.h;
        const double px_per_mm100 = 50.0 / 2540;
        // Inside the margins (one pixel for rounding).
        EXPECT_GE(p.x0, int(c.l * px_per_mm100) - 1);
        EXPECT_GE(p.y0, int(c.t * px_per_mm100) - 1);
        EXPECT_LE(p.x1, p.w - int(c.r * px_per_mm100));
        EXPECT_LE(p.y1, p.h - int(c.b * px_per_mm100));
        double gl = p.x0 - c.l * px_per_mm100, gr = p.w - 1 - p.x1 - c.r * px_per_mm100;
        double gt = p.y0 - c.t * px_per_mm100, gb = p.h - 1 - p.y1 - c.b * px_per_mm100;
        // Centred, and as large as fits: it touches one pair of margins.
        EXPECT_NEAR(gl, gr, 2.5) << answer;
        EXPECT_NEAR(gt, gb, 2.5) << answer;
        EXPECT_TRUE(std::min(gl, gr) < 2.5 || std::min(gt, gb) < 2.5) << gl << " " << gt;
        // The picture's aspect is kept.
        double aspect = double(p.x1 - p.x0 + 1) / (p.y1 - p.y0 + 1);
        EXPECT_NEAR(aspect, double(PXScreen.width) / PXScreen.height, 0.05);
    }
    EXPECT_EQ(pdf_count(dir + "/temp"), 0); // moved to the chosen file
}

TEST_F(ScrPrintTest, MarginsFileIsReadAndWrittenBackRotatedForLandscape) {
    struct Case {
        const char* file;    // winpage.def before
        const char* format;
        std::vector<double> after;
    } cases[] = {
        {"1000 2000 3000 4000\n", "Hoch", {1000, 2000, 3000, 4000}},
        {"1000 2000 3000 4000\n", "Quer", {2000, 3000, 4000, 1000}},
        {"1000 2000 3000\n", "Hoch", {0, 0, 0, 0}}, // three numbers: ignored
    };
    for (const Case& c : cases) {
        write(dir + "/winpage.def", c.file);
        std::string answer = std::string("Drucker=PDF writer;Format=") + c.format + ";Datei=" + dir + "/m.pdf";
        plat_env_set("TROVANSWER", answer.c_str());
        EXPECT_EQ(QVECopyBitmapToPrinter(0, 0, 19, 9), 1);
        EXPECT_EQ(margins_written(), c.after) << c.file << c.format;
    }
    // A cancelled set-up prints nothing and leaves the file alone.
    write(dir + "/winpage.def", "5 6 7 8\n");
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(Print_Window_Contents(0, 0, 20, 10), -1);
    EXPECT_EQ(QVECopyBitmapToPrinter(0, 0, 19, 9), 0);
    EXPECT_EQ(slurp(dir + "/winpage.def"), "5 6 7 8\n");
}

TEST_F(ScrPrintTest, QueueGetsThePdfThroughLpWithArguments) {
    plat_env_set("TROVANSWER", "Drucker=kueche");
    ASSERT_EQ(Print_Window_Contents(0, 0, 30, 20), 0);
    std::string args = slurp(dir + "/lp.args");
    ASSERT_EQ(args.rfind("-d kueche " + dir + "/temp/", 0), 0u) << args;
    EXPECT_EQ(slurp(dir + "/lp.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(pdf_count(dir + "/temp"), 0); // handed over, not left behind
    // A device from the settings file prints too (its queue is empty: a file).
    plat_env_set("TROVANSWER", ("Drucker=klein;Datei=" + dir + "/klein.pdf").c_str());
    ASSERT_EQ(Print_Window_Contents(0, 0, 30, 20), 0);
    EXPECT_EQ(slurp(dir + "/klein.pdf").substr(0, 5), "%PDF-");
}

TEST_F(ScrPrintTest, PrintsThatCannotBeMadeFailWithMinusOne) {
    struct Case {
        std::string answer;
        int temp_pdfs; // PDFs left in TEMP afterwards
    } cases[] = {
        {"Drucker=Nirgendwo", 0},                                     // no such printer
        {"Drucker=PDF writer", 0},                                    // no file chosen
        {"Drucker=PDF writer;Raender=15000 0 15000 0;Datei=" + dir + "/x.pdf", 0}, // no room
        {"Drucker=kaputt", 0},                                        // malformed device line
    };
    for (const Case& c : cases) {
        plat_env_set("TROVANSWER", c.answer.c_str());
        EXPECT_EQ(Print_Window_Contents(0, 0, 30, 20), -1) << c.answer;
        EXPECT_EQ(pdf_count(dir + "/temp"), c.temp_pdfs) << c.answer;
    }
    EXPECT_EQ(Print_Window_Contents(0, 0, 0, 20), -1); // empty rectangle
    // lp failing: the PDF stays in TEMP for the user. (The margins of the
    // case without room were kept in winpage.def: set them back.)
    write(dir + "/lp.fail", "");
    plat_env_set("TROVANSWER", "Drucker=kueche;Raender=0 0 0 0");
    EXPECT_EQ(Print_Window_Contents(0, 0, 30, 20), -1);
    EXPECT_EQ(pdf_count(dir + "/temp"), 1);
}

TEST_F(ScrPrintTest, SystemCommandPrintsTheWholeScreen) {
    plat_env_set("TROVANSWER", ("Drucker=PDF writer;Datei=" + dir + "/sys.pdf").c_str());
    PLAT_EVENT ev{};
    ev.type = PLAT_EV_SYSCOMMAND;
    ev.command = 10002;
    plat_events_post(QVEFrameHandle(), &ev);
    Pump_PX_Messages();
    EXPECT_EQ(slurp(dir + "/sys.pdf").substr(0, 5), "%PDF-");
}

} // namespace
