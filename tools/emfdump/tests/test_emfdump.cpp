// emfdump: the header of a metafile we wrote, its bitmap as PNG, and the
// refusal of bytes that are no metafile.
#include "plat/display.h"
#include "plat/metafile.h"
#include "plat/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, so a test then fails in its text search.
std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the built program from TROV_BIN_DIR as a separate process. Each test gets its own temporary
// folder, which holds the metafiles, the PNGs and the log and is removed afterwards.
class Emfdump : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // Has to be a writable array: mkdtemp replaces the XXXXXX in place.
        char tmpl[] = "/tmp/trov-emfdump-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int run(const std::string& args, std::string* out) {
        const std::string log = dir + "/log.txt";
        // The line goes through a shell without quoting, so arguments must hold no spaces. stderr
        // is joined to the log after stdout has been redirected; the other order would send it
        // elsewhere.
        int rc = std::system((std::string(TROV_BIN_DIR) + "/emfdump " + args + " >" + log + " 2>&1").c_str());
        *out = slurp(log);
        // std::system returns a wait status, not the exit code. A program ended by a signal gives
        // -1, which matches no expected code.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // A metafile of a 20 x 6 picture with a black diagonal at (3, 2).
    void write(int kind, const std::string& file, std::vector<uint32_t>* pixels) {
        // The caller keeps these white and black pixels to compare them with the PNG later.
        pixels->assign(20 * 6, 0xFFFFFF);
        for (int i = 0; i < 6; ++i) (*pixels)[size_t(i) * 20 + i] = 0;
        PLAT_SURFACE s;
        s.pixels = pixels->data(), s.width = 20, s.height = 6, s.stride = 20;
        PLAT_DC* src = plat_dc_create_surface(&s);
        PLAT_METAFILE_SETUP setup;
        // Mapping 30 x 10 onto 10 x 3 explains the expected bounds 1 0 7 2: left 3*10/30 = 1, top
        // 2*3/10 = 0, last column 22*10/30 = 7, last row 7*3/10 = 2, fractions dropped.
        setup.window_w = 30, setup.window_h = 10;
        setup.viewport_w = 10, setup.viewport_h = 3;
        setup.frame[2] = 254, setup.frame[3] = 85;
        // The length 9 is needed because of the embedded zeros (4 + 1 + 2 + 2); without it the
        // text would end after "trov".
        setup.description.assign("trov\0..\0\0", 9);
        PLAT_DC* dc = plat_metafile_create(kind, file.c_str(), &setup);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(dc, nullptr);
        plat_dc_blit(dc, 3, 2, 20, 6, src, 0, 0, PLAT_ROP_SRCCOPY);
        plat_dc_destroy(src);
        PLAT_METAFILE* mf = plat_metafile_close(dc);
        ASSERT_NE(mf, nullptr);
        plat_metafile_delete(mf);
    }
};

TEST_F(Emfdump, ShowsTheHeaderAndWritesTheBitmap) {
    std::vector<uint32_t> want;
    write(PLAT_METAFILE_EMF, dir + "/a.emf", &want);
    std::string out;
    ASSERT_EQ(run(dir + "/a.emf --png " + dir + "/a.png", &out), 0) << out;
    for (const char* line : {"Art: EMF (erweiterte Metadatei), Version 0x00010000\n",
                             "Rahmen: 0 0 254 85 (1/100 mm)\n", "Beschreibung: \"trov\\0..\\0\\0\"\n",
                             "Bezugsgerät: 1920 x 1440 Pixel, 508 x 381 mm",
                             "Abbildung: 8 (anisotrop), Fenster 30 x 10 ab 0,0, Darstellung 10 x 3\n",
                             "Satz 5: STRETCHDIBITS (0x0051)",
                             "Bild 1: 20 x 6 Pixel, 1 Bit; Ziel 3,2 20 x 6; Quelle 0,0 20 x 6; Grenzen 1 0 7 2\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((dir + "/a.png").c_str(), px, &w, &h), 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 6);
    // The report shows the bitmap stored with 1 bit, so this also proves that both colours come
    // back exactly.
    EXPECT_EQ(px, want);

    write(PLAT_METAFILE_WMF, dir + "/b.wmf", &want);
    ASSERT_EQ(run(dir + "/b.wmf", &out), 0) << out;
    EXPECT_NE(out.find("Art: WMF (Windows-Metadatei, Datei), Version 0x0300\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Satz 3: STRETCHDIB (0x0F43)"), std::string::npos) << out;
}

TEST_F(Emfdump, RefusesWhatIsNoMetafile) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program runs.
    std::ofstream(dir + "/x.emf") << "kein Bild, nur Text";
    std::string out;
    EXPECT_EQ(run(dir + "/x.emf --png " + dir + "/x.png", &out), 1);
    EXPECT_NE(out.find("keine gültige Metadatei"), std::string::npos) << out;
    // A refused input must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
    EXPECT_EQ(run("", &out), 2);
    EXPECT_NE(out.find("Aufruf: emfdump DATEI [--png AUS]"), std::string::npos);
}

} // namespace
