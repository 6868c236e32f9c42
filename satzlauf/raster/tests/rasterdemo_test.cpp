// rasterdemo as a program: the gallery script gives the reviewed page, bad
// lines are named and leave no file, BMP headers are shown.
#include "trov_test_dir.h"

#include "plat/png.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Outcome of one run of the program: `status` is its exit code, or -1 if the command did not exit
// normally, and `out` holds stdout and stderr together, so tests can search error messages and
// print them on failure.
struct DemoRun {
    int status;
    std::string out;
};

// Runs the program through the shell and waits for it, so the log is complete when it is read
// back. `args` goes into the command unquoted: callers put their own single quotes round paths.
// Each call overwrites log.txt in `dir`.
DemoRun rasterdemo(const std::string& args, const TempDir& dir)
{
    std::string log = dir / "log.txt";
    std::string cmd = std::string("'") + TROV_BIN_DIR + "/rasterdemo' " + args + " > '" + log +
                      "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream f(log);
    std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";

TEST(RasterDemo, GalleryEqualsTheReviewedPage)
{
    TempDir dir("rdemo");
    std::string out = dir / "gallery.png";
    DemoRun r = rasterdemo("'" + fixtures + "/gallery.rd' '" + out + "'", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint32_t> got, want;
    int gw = 0, gh = 0, ww = 0, wh = 0;
    ASSERT_EQ(plat_png_read(out.c_str(), got, &gw, &gh), 0);
    ASSERT_EQ(plat_png_read((fixtures + "/gallery.png").c_str(), want, &ww, &wh), 0);
    // Equal sizes must be established before the loop, which indexes `want` by the length of
    // `got`.
    ASSERT_EQ(gw, ww);
    ASSERT_EQ(gh, wh);
    size_t differ = 0, first = 0;
    // The mask leaves the top byte out of the comparison. `differ++` is reached only for unequal
    // pixels and is zero just once, so `first` keeps the earliest mismatch; in an image 100 wide,
    // index 250 is reported as 50,2.
    for (size_t i = 0; i < got.size(); ++i)
        if ((got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF) && !differ++)
            first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % size_t(gw) << "," << first / size_t(gw);
}

TEST(RasterDemo, BadLinesAreNamedAndWriteNothing)
{
    TempDir dir("rdemo");
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"page 10 10 1\nblock 0 0 0 1 8 8\nline 0 0 x 3\n", "Zeile 3: keine Zahl"},
        {"page 10 10 1\n\n# note\nfrobnicate 1\n", "Zeile 4: unbekannter Befehl"},
        {"page 10 10 7\n", "Zeile 1: Tiefe 7"},
        {"page 10 10 1\nline 0 0 3 3\n", "Zeile 2: kein Block offen"},
        {"page 10 10 1\nblock 0 0 0 1 8 8\nbits 0 0 9 0 0 2 ff ff\n", "Zeile 3: Kasten"},
        {"page 10 10 1\nblock 0 0 0 1 8 8\nglyph 0 0 7 3 1 ff\n", "Zeile 3: zu wenige"},
        {"page 10 10 1\nblock 0 0 5 1 8 8\n", "Zeile 2: Wert 5"},
        {"page 10 10 1\nblock 0 0 0 1 8 8\nocm 0 0 !!INLINE_OCM!!\nc1\nffff\nspan 0 3\n",
         "Zeile 6: \"span\" erwartet 4"},
        {"block 0 0 0 1 8 8\n", "keine Seite"},
        {"page 10 10 1\nblock 0 0 0 1 8 8\nstripe 8 2 1\n", "Streifen nicht angehängt"},
    };
    for (const Case& c : cases) {
        std::string script = dir / "bad.rd", out = dir / "bad.png";
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the program starts.
        std::ofstream(script) << c.script;
        DemoRun r = rasterdemo("'" + script + "' '" + out + "'", dir);
        EXPECT_EQ(r.status, 2) << c.script;
        // `rfind` with position 0 matches only at the start, so the line number must come before
        // any other output.
        EXPECT_EQ(r.out.rfind("rasterdemo: Zeile ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_TRUE(plat_is_utf8(r.out)) << r.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.script;
    }
}

TEST(RasterDemo, BmpHeaderFields)
{
    TempDir dir("rdemo");
    DemoRun r = rasterdemo("--bmp '" + fixtures + "/g565.bmp'", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Breite 12\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Bits 16\n"), std::string::npos);
    EXPECT_NE(r.out.find("Kompression 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("Masken 0000f800 000007e0 0000001f"), std::string::npos) << r.out;
    // A file that is not a BMP gives status 1, unlike the 2 of a bad script line.
    EXPECT_EQ(rasterdemo("--bmp '" + fixtures + "/gallery.rd'", dir).status, 1);
}

} // namespace
