// Parameter blocks and name records: resizing, copying, the getters and
// the text forms, read back and written again byte for byte.
#include "qveparam.h"
#include "stream_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Ties a QVEParam to a scope, so that Destroy also runs when a failed ASSERT leaves the test
// early. Clear has to come first, as the other calls would otherwise meet uninitialised counts and
// pointers. Pass get() on, not a copied Block: the copy would hand the same arrays to a second
// Destroy.
struct Block {
    QVEParam b;
    Block() { Clear_QVEParam(&b); }
    ~Block() { Destroy_QVEParam(&b); }
    QVEParam* operator->() { return &b; }
    QVEParam* get() { return &b; }
};

struct Name {
    QVEName n;
    Name() { Clear_QVEName(&n); }
    ~Name() { Destroy_QVEName(&n); }
    QVEName* get() { return &n; }
};

std::string write_block(const QVEParam* b)
{
    WriteStream w;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and compiles
    // only in void functions.
    EXPECT_EQ(Write_QVEParam(w, b), 1);
    return w.text();
}

std::string write_name(const QVEName* n)
{
    WriteStream w;
    EXPECT_EQ(Write_QVEName(w, n), 1);
    return w.text();
}

// The strings go in as heap copies, and a null entry leaves a null cell. The block must hold no
// strings when it comes in, since cells are overwritten without being freed. An ASSERT that fails
// here ends fill only; the calling test goes on.
void fill(QVEParam* b, std::vector<int> ints, std::vector<double> doubles, std::vector<const char*> strings)
{
    ASSERT_EQ(Realloc_QVEParam(b, int(ints.size()), int(doubles.size()), int(strings.size())), 1);
    for (size_t i = 0; i < ints.size(); ++i) b->ints[i] = ints[i];
    for (size_t i = 0; i < doubles.size(); ++i) b->doubles[i] = doubles[i];
    for (size_t i = 0; i < strings.size(); ++i) b->strings[i] = strings[i] ? strdup(strings[i]) : nullptr;
}

TEST(QVEParam, TextFormsRoundTrip)
{
    // The text starts with the three counts. Ints and doubles follow on a line each, with a space
    // before every value, then one line per string. A count of 0 writes no line, so the empty
    // block is just "0 0 0". A null string is written like an empty one.
    struct Case {
        std::vector<int> ints;
        std::vector<double> doubles;
        std::vector<const char*> strings;
        std::string text;
    } cases[] = {
        {{}, {}, {}, "0 0 0\n"},
        {{2, -7}, {1.5}, {"Stab \x84"}, "2 1 1\n 2 -7\n 1.500000e+00\n" + G("Stab \x84") + "\n"},
        {{}, {0.25, -3}, {nullptr, "x"}, "0 2 2\n 2.500000e-01 -3.000000e+00\n" + G("") + "\n" + G("x") + "\n"},
    };
    for (const Case& c : cases) {
        Block b;
        fill(b.get(), c.ints, c.doubles, c.strings);
        std::string text = write_block(b.get());
        EXPECT_EQ(text, c.text);
        Block back;
        ReadStream s(text);
        ASSERT_EQ(Read_QVEParam(s, 0, 0, 0, back.get(), QVEPARAM_STREAM_COUNTS), 1);
        EXPECT_EQ(back->n_int, int(c.ints.size()));
        EXPECT_EQ(back->n_double, int(c.doubles.size()));
        EXPECT_EQ(back->n_string, int(c.strings.size()));
        if (c.ints.empty()) {
            EXPECT_EQ(back->ints, nullptr);
        }
        // The checks above cover only the counts; writing the block again compares the values too.
        EXPECT_EQ(write_block(back.get()), text);
    }
}

TEST(QVEParam, PresetsFixTheBlockWhateverTheStreamHolds)
{
    std::string stream = "3 12 2\n 1 2 3\n";
    for (int i = 0; i < 12; ++i) stream += " " + std::to_string(i) + ".5";
    stream += "\n" + G("a") + "\n" + G("b") + "\nafter";
    {
        Block b;
        ReadStream s(stream);
        // The 3 ints are filled up with zeros to 10. Of the 12 doubles, 0.5 to 11.5, the first ten
        // stay, so index 9 holds 9.5. The surplus ones must still be read, or the stream would not
        // stand behind the block afterwards.
        ASSERT_EQ(Read_QVEParam(s, 10, 10, 0, b.get(), 0), 1);
        EXPECT_EQ(b->n_int, 10);
        EXPECT_EQ(b->n_double, 10);
        EXPECT_EQ(b->n_string, 0);
        EXPECT_EQ(Get_QVEParam_Int(b.get(), 2), 3);
        for (int i = 3; i < 10; ++i) EXPECT_EQ(b->ints[i], 0);
        EXPECT_EQ(b->doubles[9], 9.5);
        // The two strings are read and dropped.
        EXPECT_EQ(s.rest(), "\nafter");
    }
    {
        // Preset -1: the string count is not in the stream at all.
        Block b;
        ReadStream s("2 1\n 4 5\n 1.0\n" + G("not read"));
        ASSERT_EQ(Read_QVEParam(s, 10, 10, -1, b.get(), 0), 1);
        EXPECT_EQ(b->n_int, 10);
        EXPECT_EQ(b->ints[1], 5);
        // The line end after the last value is left in the stream, as in the case above.
        EXPECT_EQ(s.rest(), "\n" + G("not read"));
    }
    struct Bad {
        std::string text;
    } bad[] = {{"2 0 0\n 1\n"}, {"0 3 0\n 1.0 2.0\n"}, {"x"}, {"1 0"}, {"-1 0 0\n"}, {"2000000000 0 0\n 1 2\n"}};
    // Too few values, a text that is no number, a missing or a negative count all give 0. The
    // count 2000000000 still fits a 32-bit int, but only two values follow it. The Block is
    // destroyed after each failure, so a failed read must leave it fit for that.
    for (const Bad& c : bad) {
        Block b;
        ReadStream s(c.text);
        EXPECT_EQ(Read_QVEParam(s, 0, 0, 0, b.get(), QVEPARAM_STREAM_COUNTS), 0) << c.text;
    }
}

TEST(QVEParam, ReallocCopyAndGetters)
{
    Block b;
    fill(b.get(), {1}, {}, {"s0", "s1", "s2"});
    // One int grows to three and three strings shrink to one: cells within both sizes keep their
    // values, new numbers start at 0.
    ASSERT_EQ(Realloc_QVEParam(b.get(), 3, 1, 1), 1);
    EXPECT_EQ(b->ints[1], 0);
    EXPECT_EQ(b->doubles[0], 0.0);
    EXPECT_STREQ(Get_QVEParam_String(b.get(), 0), "s0");
    // Out of range: an empty text, never null; a null cell stays null.
    EXPECT_STREQ(Get_QVEParam_String(b.get(), 1), "");
    EXPECT_EQ(Get_QVEParam_Int(b.get(), 3), 0);
    EXPECT_EQ(Get_QVEParam_Double(nullptr, 0), 0.0);
    ASSERT_EQ(Realloc_QVEParam(b.get(), 0, 0, 2), 1);
    EXPECT_EQ(b->ints, nullptr);
    EXPECT_EQ(b->strings[1], nullptr);
    EXPECT_EQ(Get_QVEParam_String(b.get(), 1), nullptr);

    Block copy;
    fill(copy.get(), {9, 9}, {1.0}, {"old"});
    // The copy takes over the sizes of the source, so the two ints and the text "old" are gone
    // afterwards.
    ASSERT_EQ(Copy_QVEParam(copy.get(), b.get()), 1);
    EXPECT_EQ(copy->n_int, 0);
    EXPECT_EQ(copy->n_string, 2);
    // Each block needs string cells of its own, because both are destroyed at the end of the test.
    EXPECT_NE(copy->strings[0], b->strings[0]);
    EXPECT_STREQ(copy->strings[0], "s0");
    ASSERT_EQ(Copy_QVEParam(copy.get(), nullptr), 1);
    EXPECT_EQ(copy->n_string, 0);

    int32_t ints[4];
    int32_t int_defaults[4] = {5, 6, 7, 8};
    double doubles[2];
    const char* strings[3];
    fill(copy.get(), {1, 2}, {}, {"t"});
    // The block has 2 ints, no doubles and 1 string, fewer than the arrays take. The rest comes
    // from the defaults, as ints[2] = 7 shows, or is 0.0 and "" where the defaults are null.
    ASSERT_EQ(Get_QVEParam_Arrays(copy.get(), ints, int_defaults, 4, doubles, nullptr, 2, strings, nullptr, 3), 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 7);
    EXPECT_EQ(doubles[1], 0.0);
    EXPECT_STREQ(strings[0], "t");
    EXPECT_STREQ(strings[2], "");
    EXPECT_EQ(Get_QVEParam_Arrays(nullptr, ints, nullptr, 4, nullptr, nullptr, 0, nullptr, nullptr, 0), 0);
}

TEST(QVEName, LinesAndComments)
{
    {
        Name n;
        ReadStream s("0x3 7 " + G("Feld 1") + " 42 0\nnext");
        ASSERT_EQ(Read_QVEName(s, n.get()), 1);
        EXPECT_EQ(n.n.type, 3u);
        EXPECT_EQ(n.n.number, 7);
        EXPECT_EQ(n.n.ID, 42);
        EXPECT_STREQ(n.n.name, "Feld 1");
        EXPECT_EQ(n.n.comment, nullptr);
        EXPECT_EQ(s.rest(), "next");
    }
    {
        Name n;
        // A line may end after the name; the ID is then 0 and there is no comment.
        ReadStream s("0x10000004 2 " + G("x") + "\n");
        ASSERT_EQ(Read_QVEName(s, n.get()), 1);
        EXPECT_EQ(n.n.type, 0x10000004u);
        EXPECT_EQ(n.n.ID, 0);
        EXPECT_EQ(n.n.comment, nullptr);
    }
    struct Case {
        uint32_t type;
        int number, id;
        const char* name;
        const char* comment;
        std::string text;
    } cases[] = {
        {0x3, 1, 10, "Stab", nullptr, "0x3 1 " + G("Stab") + " 10 0\n"},
        {0x80000, -2, 0, nullptr, "zwei\nZeilen", "0x80000 -2 " + G("") + " 0 1\nTXB11\n" + G("zwei\x01Zeilen") + "\n#EOC\n"},
    };
    for (const Case& c : cases) {
        Name n;
        ASSERT_EQ(Set_QVEName(c.type, c.number, c.id, c.name, n.get()), 1);
        // Set_QVEName takes no comment, so a heap copy is put into the record directly. In the
        // text its line break becomes the byte 1, which keeps the comment on one line.
        if (c.comment) n.n.comment = strdup(c.comment);
        std::string text = write_name(n.get());
        EXPECT_EQ(text, c.text);
        Name back;
        ReadStream s(text + "rest");
        ASSERT_EQ(Read_QVEName(s, back.get()), 1);
        EXPECT_EQ(back.n.type, c.type);
        EXPECT_EQ(back.n.number, c.number);
        EXPECT_EQ(back.n.ID, c.id);
        EXPECT_STREQ(back.n.name, c.name ? c.name : "");
        if (c.comment) {
            EXPECT_STREQ(back.n.comment, c.comment);
        }
        EXPECT_EQ(s.rest(), "rest");
        EXPECT_EQ(write_name(back.get()), text);
    }
    Name n;
    ReadStream s("abc");
    EXPECT_EQ(Read_QVEName(s, n.get()), 0);
    EXPECT_EQ(Read_QVEName(nullptr, n.get()), 0);
}

} // namespace

#include "trov_test_dir.h"

#include <fstream>

namespace {

TEST(QVEParam, CountsTheFileCannotHoldFailAtOnce)
{
    {
        // Strings announced but not there.
        Block b;
        ReadStream s("0 0 3\n" + G("a") + "\n");
        EXPECT_EQ(Read_QVEParam(s, 0, 0, 0, b.get(), QVEPARAM_STREAM_COUNTS), 0);
    }
    TempDir t("qveparam");
    std::string path = t / "block.txt";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // fopen.
    std::ofstream(path) << "0 0 99999999\n" << G("a") << "\n";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    Block b;
    EXPECT_EQ(Read_QVEParam(f, 0, 0, 0, b.get(), QVEPARAM_STREAM_COUNTS), 0);
    // Failed at the counts: no value was read.
    EXPECT_EQ(b->strings, nullptr);
    // The position is 12, right behind the counts "0 0 99999999".
    EXPECT_EQ(std::ftell(f), long(std::string("0 0 99999999").size()));
    std::fclose(f);
}

} // namespace
