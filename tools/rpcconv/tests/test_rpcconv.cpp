// rpcconv: text maps to exact RPC bytes, PNG -> RPC -> PNG pixel for pixel
// (with the default colours and with colours of the picture's own), and
// the refusals: too many colours, a foreign character, a short file.
#include "plat/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a temporary folder of its own, removed with its contents afterwards, and runs the
// built program as a separate process. Exit code, messages and files written are what the tests
// can look at.
class Rpcconv : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-rpcconv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Exit code; stdout and stderr in *out.
    int run(const std::string& args, std::string* out = nullptr) {
        std::string log = dir + "/log.txt";
        // The command passes through a shell and args stands in it unquoted, so file names used in
        // the tests must not contain blanks or shell characters. The log is overwritten by each
        // run.
        int rc = std::system(
            (std::string(TROV_BIN_DIR) + "/rpcconv " + args + " >" + log + " 2>&1").c_str());
        if (out) *out = slurp(log);
        // A program that did not exit normally gives -1, which matches none of the expected codes.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string path(const char* name) { return dir + "/" + name; }
    void text(const char* name, const std::string& content) {
        std::ofstream(path(name)) << content;
    }
    // Takes ints because values such as 0xE1 would be a narrowing error in a list of signed char.
    static std::string bytes(std::initializer_list<int> b) {
        std::string s;
        for (int c : b)
            s += char(c);
        return s;
    }
};

TEST_F(Rpcconv, TextMapsGiveTheirBytes) {
    // In the first case the lower row 1110 loses its last 0 and becomes 0x23; the upper row 0220
    // becomes one pixel of code 1 and two of code 2, 0x21 0x42. The third case has 40 pixels, too
    // many for the one-byte form, and so takes the form with two length bytes.
    struct Case {
        std::string map;
        std::string rpc;
    } cases[] = {
        // bottom row first; no pixels at the end, code-1 runs inside
        {"0220\n1110\n", bytes({2, 0, 0x23, 0x00, 0x21, 0x42, 0x00})},
        {"# comment\r\n7\r\n\r\n", bytes({2, 0, 0x00, 0xE1, 0x00})},
        {std::string(40, '2') + "33\n", bytes({1, 0, 0x40, 40, 0, 0x62, 0x00})},
        {"..5.\n", bytes({1, 0, 0x22, 0xA1, 0x00})},
    };
    // The same two names serve every case, so from the second case on the program also has to
    // replace an existing output file.
    for (const Case& c : cases) {
        text("bild.map", c.map);
        ASSERT_EQ(run(path("bild.map") + " " + path("bild.rpc")), 0) << c.map;
        EXPECT_EQ(slurp(path("bild.rpc")), c.rpc) << c.map;
    }
    std::string out;
    text("falsch.map", "0123\n0189\n");
    EXPECT_EQ(run(path("falsch.map") + " " + path("falsch.rpc"), &out), 1);
    EXPECT_NE(out.find("falsch.map:2:"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path("falsch.rpc")));
}

TEST_F(Rpcconv, PngRoundTripIsPixelExact) {
    const uint32_t table[7] = {0xFFFFFF, 0x000000, 0x800000, 0x008000,
                               0x808000, 0x000080, 0x800080};
    const uint32_t own[5] = {0x102030, 0xFFFFFF, 0xA0B0C0, 0x00FF00, 0x808000};
    // The first pass uses the default colours, the second five colours of which only FFFFFF and
    // 808000 are in the default table. The other three take the free codes 2, 3 and 4 in their
    // order of appearance.
    for (const uint32_t* colors : {table, own}) {
        int n = colors == table ? 7 : 5;
        const int w = 700, h = 30;
        std::vector<uint32_t> px(w * h);
        unsigned seed = 7;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w;) {
                seed = seed * 1103515245u + 12345u;
                // Every third row has runs of up to 400 pixels, the others of up to 40, so both
                // the one-byte form up to 31 and the longer form occur. The fixed seed makes the
                // picture the same on each run.
                int run = 1 + int(seed >> 16) % (y % 3 == 0 ? 400 : 40);
                uint32_t c = colors[(seed >> 8) % n];
                for (int i = 0; i < run && x < w; ++i)
                    px[y * w + x++] = c;
            }
        ASSERT_EQ(plat_png_write(path("ein.png").c_str(), px.data(), w, h, w), 0);
        std::string out;
        ASSERT_EQ(run(path("ein.png") + " " + path("bild.rpc"), &out), 0) << out;
        std::string farben;
        if (colors == own) {
            ASSERT_EQ(out.rfind("Farben: ", 0), 0u) << out;
            // Cuts out the seven colours behind the eight characters of "Farben: ". The way back
            // needs them, since the RPC file holds codes but no colours.
            farben = "--farben " + out.substr(8, out.find('\n') - 8) + " ";
        } else {
            EXPECT_EQ(out, "");
        }
        ASSERT_EQ(run(farben + path("bild.rpc") + " " + path("aus.png"), &out), 0) << out;
        std::vector<uint32_t> back;
        int bw = 0, bh = 0;
        ASSERT_EQ(plat_png_read(path("aus.png").c_str(), back, &bw, &bh), 0);
        EXPECT_EQ(bw, w);
        EXPECT_EQ(bh, h);
        EXPECT_TRUE(back == px);
    }
}

TEST_F(Rpcconv, Refusals) {
    std::vector<uint32_t> px(8);
    for (int i = 0; i < 8; ++i)
        px[i] = uint32_t(i) * 0x101010;
    ASSERT_EQ(plat_png_write(path("acht.png").c_str(), px.data(), 8, 1, 8), 0);
    std::string out;
    EXPECT_EQ(run(path("acht.png") + " " + path("acht.rpc"), &out), 1);
    EXPECT_NE(out.find("mehr als sieben Farben"), std::string::npos) << out;
    // A file that ends inside its second line of three: what it holds is
    // written, and the end is reported.
    std::ofstream(path("kurz.rpc"), std::ios::binary) << bytes({3, 0, 0x45, 0x00, 0x43});
    EXPECT_EQ(run(path("kurz.rpc") + " " + path("kurz.png"), &out), 1);
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(path("kurz.png").c_str(), back, &w, &h), 0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(back[2 * 5 + 4], 0x000000u); // the first line, lowest
    EXPECT_EQ(back[1 * 5 + 2], 0x000000u);
    // Columns 3 and 4 of the unfinished line and the whole missing top row have no run, so they
    // show the colour of code 1.
    EXPECT_EQ(back[1 * 5 + 3], 0xFFFFFFu);
    EXPECT_EQ(back[0], 0xFFFFFFu);
    // A single colour of five digits fails in parse_table with exit code 1, whereas the missing
    // output name below gives the usage text and 2.
    EXPECT_EQ(run("--farben 12345 " + path("kurz.rpc") + " " + path("x.png")), 1);
    EXPECT_EQ(run(path("fehlt.rpc") + " " + path("x.png")), 1);
    EXPECT_EQ(run(path("kurz.rpc")), 2);
}

} // namespace
