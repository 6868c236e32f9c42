// bffinfo on a hand-made font: header, pairs and one glyph as text.
#include "test_bff_util.h"

#include "plat/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Runs the tool with its output sent to the file out, and reads that file only after the process
// has ended, so the text is complete. rc gets the exit code, or -1 when the process could not be
// started.
std::string run_bffinfo(const std::vector<std::string>& args, const std::string& out, int* rc) {
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/bffinfo"};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS opts;
    opts.output_file = out.c_str();
    PLAT_PROC proc;
    *rc = plat_spawn(argv, &opts, &proc) == 0 ? plat_proc_wait(&proc) : -1;
    std::ifstream f(out);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(BffInfo, PrintsHeaderPairsAndGlyph) {
    TempDir dir;
    small_font().write(dir / "S.BFF");
    int rc = -1;
    std::string text = run_bffinfo({dir / "S.BFF", "B"}, dir / "out.txt", &rc);
    EXPECT_EQ(rc, 0);
    // Each piece is searched for on its own, so their order in the output is not checked. Pairs
    // appear as character codes: 65 67 -2 is A followed by C.
    for (const char* want : {"proportional", "height        10", "baseline      8", "codes         65..67 default 65",
                             "pairs         2", " 65  67 -2", " 65  66 -1",
                             "glyph 66: offset 7, 4 x 7", "####\n####\n"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

    // A damaged file: the loader's error, exit code 1.
    BffBuilder b = small_font();
    // Z is code 90, outside the font's 65..67.
    b.fallback = 'Z';
    b.write(dir / "D.BFF");
    text = run_bffinfo({dir / "D.BFF"}, dir / "out2.txt", &rc);
    EXPECT_EQ(rc, 1);
}

} // namespace
