// The list's number readers against fscanf itself: for plain and odd
// inputs alike, the same results, the same values to the bit, and the same
// characters left in the stream.
#include "../scan.h"

#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace scan_test {

// One reader's view: what each operation returned and stored, then where
// the stream stood and what was left of it.
struct Trace {
    std::vector<std::string> steps;
    long position = 0;
    bool at_end = false;
    std::string rest;
};

std::string float_bits(float v) {
    unsigned bits;
    std::memcpy(&bits, &v, sizeof bits);
    return std::to_string(bits);
}

// Operations: f " %f", i " %d", s "%*[^\n]".
Trace run_ops(const std::string& path, const std::string& ops, bool fast) {
    Trace t;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return t;
    for (char op : ops) {
        if (op == 'f') {
            float v = -7.25f;
            const bool ok = fast ? Kvl_Scan_Float(f, &v) : std::fscanf(f, " %f", &v) == 1;
            t.steps.push_back(std::string("f") + (ok ? "1:" : "0:") + float_bits(v));
        } else if (op == 'i') {
            int v = -77;
            const bool ok = fast ? Kvl_Scan_Int(f, &v) : std::fscanf(f, " %d", &v) == 1;
            t.steps.push_back(std::string("i") + (ok ? "1:" : "0:") + std::to_string(v));
        } else {
            const bool ok = fast ? Kvl_Scan_Skip_Line(f) : std::fscanf(f, "%*[^\n]") != EOF;
            t.steps.push_back(ok ? "s1" : "s0");
        }
    }
    t.position = std::ftell(f);
    t.at_end = std::feof(f) != 0;
    int c;
    while ((c = std::fgetc(f)) != EOF) t.rest += char(c);
    std::fclose(f);
    return t;
}

void expect_same_as_fscanf(const std::string& text, const std::string& ops) {
    TempDir dir("scan");
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "list.txt";
    trov_write_file(path, text);
    const Trace slow = run_ops(path, ops, false), fast = run_ops(path, ops, true);
    const std::string what = "input \"" + text.substr(0, 80) + "\", operations " + ops.substr(0, 40);
    ASSERT_EQ(fast.steps.size(), slow.steps.size()) << what;
    for (size_t i = 0; i < slow.steps.size(); ++i) EXPECT_EQ(fast.steps[i], slow.steps[i]) << what << ", step " << i;
    EXPECT_EQ(fast.position, slow.position) << what;
    EXPECT_EQ(fast.at_end, slow.at_end) << what;
    EXPECT_EQ(fast.rest, slow.rest) << what;
}

const char* const scan_inputs[] = {
    // Plain numbers as the lists hold them.
    "46 0.0000 0.0940 0.1910 -0.0899 14.0000 13.9060 0.5 -2.25 +3\n1 2 3\n",
    " .5 7. -0.0000 1e3 1.5E-2 2.5e+1 12345678.9 0.1 16777217 0.30000001\n",
    "3.4028235e38 1e39 -1e-50 1e-45 0.12345678901234567890123456789 123456789012345678901234\n",
    "\t\r\n 42\r\n-17 +8 007 -2147483648 2147483647 99999999999 123456789 1234567890\n",
    // Forms fscanf reads its own way or refuses: what each consumed stays
    // consumed, what it left stays.
    "1e 5 1e+ 5 1e- 2 - 5 + .e1 . -. 1.5x 12abc 0x1p3 0X1A inf -nan NaN(12) infinity\n",
    "1,5 2;3 4\xAE" "text\xAF 5e5e5 6..7 --8 +-9 12.5 -.25e-1x\n",
    "3 \xAEtext\xAF\n8\xA0 9\x0B" "10\x0C" "11\n",
    // Rest-of-line skips: at a line feed, amid a line, at the end.
    "abc 1 2\n\n5 rest\n6",
    "",
    "   ",
    "7",
    "-",
    "1e",
    "0.",
};

TEST(Scan, ReadsLikeFscanf) {
    for (const char* input : scan_inputs)
        for (const char* ops : {"ffffffffffffffffffffffff", "iiiiiiiiiiiiiiiiiiiiiiii", "fisfisfisfisfisfisfisfis",
                                "sfsisfffsiiisfffffffffff", "ifffsifffsifffsifffsifff"})
            expect_same_as_fscanf(input, ops);
}

// Numbers that stand across the end of the stream's buffer, plain and odd:
// whatever was read of them goes back across it.
TEST(Scan, NumbersAcrossTheBufferEnd) {
    for (int pad = 4080; pad < 4100; ++pad)
        for (const char* tail : {"-12.375e-1 5\n", "1.5x 5\n", "12345678901 6\n", "0x1p3 7\n", "1e+ 8\n"}) {
            std::string text(size_t(pad), ' ');
            text += tail;
            expect_same_as_fscanf(text, "fif");
            expect_same_as_fscanf(text, "iff");
        }
}

// A list of many plain numbers: every one to the bit.
TEST(Scan, ManyPlainNumbersToTheBit) {
    std::string text;
    char number[64];
    unsigned seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double v = (double(seed % 2000001u) - 1000000.0) / 1000.0;
        const char* const forms[] = {"%.4f", "%.2f", "%.3f", "%.0f", "%.6f", "%.9g", "%g"};
        std::snprintf(number, sizeof number, forms[i % 7], v / double(1 + i % 13));
        text += number;
        text += i % 9 == 8 ? "\n" : " ";
    }
    expect_same_as_fscanf(text, std::string(3001, 'f'));
}

} // namespace scan_test
