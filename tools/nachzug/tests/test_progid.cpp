// The scrambled version file: round trip, the reader's refusals and the
// progid tool.
#include "nachzug.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace test_progid {

// The file is a row of 8-byte doubles, and this replaces the one at index in a copy of the bytes.
// The index must lie below size / 8, as nothing checks it.
std::string set_value(std::string bytes, size_t index, double v) {
    memcpy(&bytes[8 * index], &v, 8);
    return bytes;
}

// Waits for the tool to end and returns its exit code, or -100 if it could not be started, which
// the expected codes 0 and 1 cannot be mistaken for. The options hold only a pointer to the name
// in out_file.
int run_progid(const std::vector<std::string>& args, const std::string& out_file = "") {
    std::vector<std::string> argv{std::string(TROV_BIN_DIR) + "/progid"};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    if (!out_file.empty()) o.output_file = out_file.c_str();
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -100;
    return plat_proc_wait(&p);
}

} // namespace test_progid

TEST(ProgId, RoundTripOfShortAndLongTexts) {
    const std::vector<std::vector<std::string>> cases = {
        {"2.10"},
        {"Kalmwerk Demo 0815", "R7-TRAEGER:5/2004-4a", "123456"},
        {"", "x"},
        {std::string(1200, 'L'), "zweiter"}, // the long header form ("!" and six digits)
    };
    for (const auto& texts : cases) {
        std::string bytes = Encode_Prog_Id(texts);
        // Each data value has a partner in the check series, so the file grows by pairs of 8
        // bytes.
        EXPECT_EQ(bytes.size() % 16, 0u);
        std::vector<std::string> back;
        // The return value is the number of texts, and an empty text counts: {"", "x"} gives 2.
        ASSERT_EQ(Decode_Prog_Id(bytes, back), (int)texts.size());
        EXPECT_EQ(back, texts);
        // The plain texts never show in the file.
        if (texts[0].size() > 3) {
            // Shorter texts are left out because an empty one is found in any string and a very
            // short one could turn up by chance.
            EXPECT_EQ(bytes.find(texts[0]), std::string::npos);
        }
    }
}

TEST(ProgId, ReaderRefusesDamagedFiles) {
    std::string good = Encode_Prog_Id({"ident", "R7-TRAEGER:5/2004-4a", "42"});
    std::vector<std::string> t;
    // The undamaged file must pass first, or the refusals below would prove nothing.
    ASSERT_EQ(Decode_Prog_Id(good, t), 3);
    // The first half of the values is data, the second half the check series. So values / 2 is the
    // first check value and values - 1 the last.
    size_t values = good.size() / 8;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case is meant to meet one rule. The 5008 zeros, for example, make 40064 bytes, a
    // multiple of 16, so the length rule does not catch them before the limit on the number of
    // values.
    std::vector<Case> cases = {
        {"length not a multiple of 16", good.substr(0, good.size() - 8)},
        {"empty", ""},
        {"three values or fewer", Encode_Prog_Id({"1"}).substr(0, 16)},
        {"over 5000 values", std::string(5008 * 8, '\0')},
        {"not finite", test_progid::set_value(good, 1, std::numeric_limits<double>::infinity())},
        {"NaN in the check series", test_progid::set_value(good, values - 1, std::nan(""))},
        {"data out of range", test_progid::set_value(good, 0, 5.0)},
        {"data not on the grid", test_progid::set_value(good, 0, 1000.2)},
        {"check series disagrees", test_progid::set_value(good, values / 2, -1.5)},
    };
    for (const auto& c : cases) {
        // The old text must be gone after a refusal, so that a caller cannot take it for the
        // file's content.
        std::vector<std::string> texts{"stale"};
        EXPECT_EQ(Decode_Prog_Id(c.bytes, texts), 0) << c.what;
        EXPECT_TRUE(texts.empty()) << c.what;
    }
}

TEST(ProgId, ToolWritesReadsAndChecksAProgramFolder) {
    TempDir dir("progid");
    std::string prog = dir / "TRAEGER";
    ASSERT_EQ(mkdir(prog.c_str(), 0755), 0);
    ASSERT_TRUE(trov_write_file(prog + "/TRAEGER.EXE", std::string(1000, 'x')));
    ASSERT_TRUE(trov_write_file(prog + "/VERSION", "R7-TRAEGER 5/2004\n"));
    // Two texts are passed but three are written: the tool adds the byte total itself.
    ASSERT_EQ(test_progid::run_progid({"program", prog, "Demo-Kennung", "R7-TRAEGER:5/2004-4a"}), 0);
    std::vector<std::string> texts;
    ASSERT_EQ(Read_Prog_Id(prog + "/PROG.ID", texts), 3);
    EXPECT_EQ(texts[1], "R7-TRAEGER:5/2004-4a");
    // 1000 bytes of TRAEGER.EXE and 18 of VERSION. PROG.ID does not count itself, so the check
    // still agrees once it has been written.
    EXPECT_EQ(texts[2], "1018");
    EXPECT_EQ(test_progid::run_progid({"check", prog}), 0);
    ASSERT_EQ(test_progid::run_progid({"read", prog + "/PROG.ID"}, dir / "out.txt"), 0);
    EXPECT_EQ(trov_read_file(dir / "out.txt"), "Demo-Kennung\nR7-TRAEGER:5/2004-4a\n1018\n");
    // A file added by hand breaks the byte total.
    ASSERT_TRUE(trov_write_file(prog + "/EXTRA.DLL", "zz"));
    // The folder now holds 1020 bytes against the 1018 recorded.
    EXPECT_EQ(test_progid::run_progid({"check", prog}), 1);
    ASSERT_TRUE(trov_write_file(dir / "junk", "not a version file at all"));
    EXPECT_EQ(test_progid::run_progid({"read", dir / "junk"}), 1);
}
