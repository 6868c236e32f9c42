// The directive writers: exact text of every directive, mode words, the
// two failure rules through client fprintf functions, null streams.
#include "kvlwrite.h"

#include "qvestdio.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the directive writers by handing them an in-memory stream and a chosen fprintf, then
// comparing the text, the return value and the number of fprintf calls. The writers reach their
// output through the registered function table, so swapping the table's fprintf is enough to
// simulate a failing client. The replacement functions share two globals, the result to report and
// the call counter, and registering a function sets the counter back to 0. The fixture registers a
// working fprintf before each of its tests and removes the table afterwards; the last test runs
// without a table.
int g_fprintf_result = 0; // what the faking fprintf reports
// Counts calls of whichever replacement is registered. Tests that make several calls under one
// registration must zero it themselves between them.
int g_fprintf_calls = 0;

int real_fprintf(FILE* f, const char* format, ...) {
    ++g_fprintf_calls;
    va_list a;
    va_start(a, format);
    // The arguments arrive as a va_list, so only the v form of fprintf can pass them on; its
    // result goes back unchanged for the writer's failure rule to judge.
    int r = std::vfprintf(f, format, a);
    va_end(a);
    return r;
}
// Writes nothing and reports what the test asks for.
int fake_fprintf(FILE*, const char*, ...) {
    ++g_fprintf_calls;
    return g_fprintf_result;
}

void register_fprintf(QVE_FPRINTF_FCT fct) {
    // The braces null every entry that is not set below, so fprintf is the only function this
    // table offers.
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fprintf = fct;
    QVESetStdioFctPtr(&t);
    // Zeroed last, so each registration starts a fresh count and a test can compare with absolute
    // numbers.
    g_fprintf_calls = 0;
}

// A stream into memory; text() gives what was written.
struct Capture {
    // buf and size must stay declared before f: members are initialised in this order, and
    // open_memstream keeps their addresses. With f first, their own initialisers would run after
    // the stream was opened and overwrite what it had stored.
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    ~Capture() {
        // The stream has to be closed before the buffer is freed, because closing still flushes
        // into it and may move it.
        if (f) std::fclose(f);
        std::free(buf);
    }
    std::string text() {
        // open_memstream brings buf and size up to date only on a flush or close; without this the
        // string could miss the latest output.
        std::fflush(f);
        return std::string(buf, size);
    }
};

class Writers : public ::testing::Test {
protected:
    void SetUp() override { register_fprintf(real_fprintf); }
    // Takes the table away again, so no test inherits the fprintf of the one before.
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
};

struct Case {
    const char* name;
    std::function<int(FILE*)> write;
    const char* expected;
};

TEST_F(Writers, EveryDirectiveInItsExactForm) {
    // The expected words are decimal. For the dots position 0xF3 keeps 3, and 3 | 0x200 = 515. For
    // the margins in dots 0xA5ABCDE7 & 0xFF000F = 0xAB0007, and with 0x200 that is 0xAB0207 =
    // 11207175. For the margins with characters 0x10002 | 0x300 = 0x10302 = 66306.
    const std::vector<Case> cases = {
        {"flags", [](FILE* f) { return KVL_setFlags(f, -3); }, "#SETFLAGS\n-3\n"},
        {"layout", [](FILE* f) { return KVL_setLayout(f, 12); }, "#SETLAYOUT\n12\n"},
        {"ypos cm, reference cut to bits 0-3", [](FILE* f) { return KVL_setYPositionCM(f, 0x1F, 2.0f); },
         "#SETYPOS\n271 2.000\n"},
        {"ypos dots", [](FILE* f) { return KVL_setYPositionDot(f, 0xF3, 40); }, "#SETYPOS\n515 40\n"},
        {"begin cm: second first", [](FILE* f) { return KVL_setYPositionBeginCM(f, 2, 1.5f, 3.0f); },
         "#SETYPOS\n16642 3.000\n#SETYPOS\n8450 1.500\n"},
        {"begin dots", [](FILE* f) { return KVL_setYPositionBeginDot(f, 2, 10, 20); },
         "#SETYPOS\n16898 20\n#SETYPOS\n8706 10\n"},
        {"store", [](FILE* f) { return KVL_storeYPosition(f, 5); }, "#SETYPOS\n768 5\n"},
        {"restore", [](FILE* f) { return KVL_restoreYPosition(f, 5); }, "#SETYPOS\n1024 5\n"},
        {"check cm", [](FILE* f) { return KVL_checkYPositionCM(f, 0x21, 0.25f); }, "#SETYPOS\n4353 0.250\n"},
        {"check dots", [](FILE* f) { return KVL_checkYPositionDot(f, 1, 300); }, "#SETYPOS\n4609 300\n"},
        {"reserve cm", [](FILE* f) { return KVL_reserveSpaceCM(f, 1.0f); }, "#SETYPOS\n4353 1.000\n"},
        {"reserve dots", [](FILE* f) { return KVL_reserveSpaceDot(f, 7); }, "#SETYPOS\n4609 7\n"},
        {"reserve nothing", [](FILE* f) { return KVL_reserveSpaceCM(f, 0.0f) | KVL_reserveSpaceDot(f, -2); }, ""},
        {"margins cm 0x1F", [](FILE* f) { return KVL_setMarginsCM(f, 0x1F, 2.5f, 1.25f); },
         "#SETMARGINS\n271 2.500 1.250\n"},
        // Bits 4-15 and 24-31 go, bits 0-3 and 16-23 stay.
        {"margins dots, mask", [](FILE* f) { return KVL_setMarginsDot(f, int(0xA5ABCDE7u), 10, 20); },
         "#SETMARGINS\n11207175 10 20\n"},
        {"margins with characters", [](FILE* f) { return KVL_setMarginsChar(f, 0x10002, 1.0f, 4, 0.5f, 2); },
         "#SETMARGINS\n66306 1.000 4 0.500 2\n"},
        {"reset max margin", [](FILE* f) { return KVL_resetMaxMargin(f); }, "#SETMARGINS\n1024\n"},
        {"push margins", [](FILE* f) { return KVL_pushMargins(f); }, "#SETMARGINS\n1280\n"},
        {"pop margins keeps only 16-23", [](FILE* f) { return KVL_popMargins(f, 0x7F3400F); },
         "#SETMARGINS\n15926784\n"},
        {"store page number", [](FILE* f) { return KVL_storePageNr(f, 9); }, "#STOREPAGENR\n9\n"},
        {"store page escape", [](FILE* f) { return KVL_storePageNr_Text(f, 4); }, "\316{sP4}"},
        {"page escape without format", [](FILE* f) { return KVL_getPageNr_Text(f, 3, nullptr); }, "\316{P3}"},
        {"page escape with format", [](FILE* f) { return KVL_getPageNr_Text(f, 1, "Seite %d"); },
         "\316{P1\"Seite %d\"}"},
        {"conversion", [](FILE* f) { return KVL_setConvertionFlags(f, 6); }, "#CONVERSION\n6\n"},
        {"open block", [](FILE* f) { return KVL_openBlock(f, 2); }, "#OPENBLOCK\n2\n"},
        {"close block", [](FILE* f) { return KVL_closeBlock(f, 2); }, "#CLOSEBLOCK\n2\n"},
        {"bookmark", [](FILE* f) { return KVL_setBookmark(f, 1, "Lasten"); }, "#BOOKMARK\n1\n Lasten\n"},
        {"bookmark without text", [](FILE* f) { return KVL_setBookmark(f, 1, nullptr); }, "#BOOKMARK\n1\n"},
        {"bookmark number", [](FILE* f) { return KVL_setBookmarkInt(f, 2, -7); }, "#BOOKMARK\n2\n -7\n"},
        {"bookmark lowest number", [](FILE* f) { return KVL_setBookmarkInt(f, 0, -2147483647 - 1); },
         "#BOOKMARK\n0\n -2147483648\n"},
        {"contents null", [](FILE* f) { return KVL_setCONTENTS(f, nullptr); }, "#CONTENTS\n \n"},
        {"contents", [](FILE* f) { return KVL_setCONTENTS(f, "Inhalt"); }, "#CONTENTS\n Inhalt\n"},
        {"page header", [](FILE* f) { return KVL_setPageHeaderString(f, "Pos. 1"); }, "#ACTIONSTRING\n Pos. 1\n"},
        {"page header null", [](FILE* f) { return KVL_setPageHeaderString(f, nullptr); }, "#ACTIONSTRING\n \n"},
    };
    for (const Case& c : cases) {
        // A new stream per case, so the text compared below holds the output of this one writer
        // only.
        Capture cap;
        ASSERT_NE(cap.f, nullptr);
        EXPECT_EQ(0, c.write(cap.f)) << c.name;
        EXPECT_EQ(c.expected, cap.text()) << c.name;
    }
}

// Every writer of a stream refuses a null one without calling fprintf; a
// positive reserve height is no exception, a height of nothing is.
TEST_F(Writers, NullStreamIsAFailureWithoutAWrite) {
    // The two reserve writers need a positive height here, since they return 0 for anything else
    // before they look at the stream.
    const std::vector<std::function<int(FILE*)>> writers = {
        [](FILE* f) { return KVL_setFlags(f, 1); },
        [](FILE* f) { return KVL_setLayout(f, 1); },
        [](FILE* f) { return KVL_setYPositionCM(f, 0, 1.0f); },
        [](FILE* f) { return KVL_setYPositionDot(f, 0, 1); },
        [](FILE* f) { return KVL_setYPositionBeginCM(f, 0, 1.0f, 2.0f); },
        [](FILE* f) { return KVL_setYPositionBeginDot(f, 0, 1, 2); },
        [](FILE* f) { return KVL_storeYPosition(f, 1); },
        [](FILE* f) { return KVL_restoreYPosition(f, 1); },
        [](FILE* f) { return KVL_checkYPositionCM(f, 0, 1.0f); },
        [](FILE* f) { return KVL_checkYPositionDot(f, 0, 1); },
        [](FILE* f) { return KVL_reserveSpaceCM(f, 1.0f); },
        [](FILE* f) { return KVL_reserveSpaceDot(f, 1); },
        [](FILE* f) { return KVL_setMarginsCM(f, 0, 1.0f, 1.0f); },
        [](FILE* f) { return KVL_setMarginsDot(f, 0, 1, 1); },
        [](FILE* f) { return KVL_setMarginsChar(f, 0, 1.0f, 1, 1.0f, 1); },
        [](FILE* f) { return KVL_resetMaxMargin(f); },
        [](FILE* f) { return KVL_pushMargins(f); },
        [](FILE* f) { return KVL_popMargins(f, 0); },
        [](FILE* f) { return KVL_storePageNr(f, 1); },
        [](FILE* f) { return KVL_storePageNr_Text(f, 1); },
        [](FILE* f) { return KVL_getPageNr_Text(f, 1, nullptr); },
        [](FILE* f) { return KVL_setConvertionFlags(f, 1); },
        [](FILE* f) { return KVL_openBlock(f, 1); },
        [](FILE* f) { return KVL_closeBlock(f, 1); },
        [](FILE* f) { return KVL_setBookmark(f, 1, "x"); },
        [](FILE* f) { return KVL_setBookmarkInt(f, 1, 1); },
        [](FILE* f) { return KVL_setCONTENTS(f, "x"); },
        [](FILE* f) { return KVL_setPageHeaderString(f, "x"); },
    };
    for (size_t i = 0; i < writers.size(); ++i) EXPECT_EQ(-1, writers[i](nullptr)) << "writer " << i;
    // The counter was zeroed by the registration in SetUp, so 0 shows that every writer above
    // returned before reaching fprintf.
    EXPECT_EQ(0, g_fprintf_calls);
    EXPECT_EQ(0, KVL_reserveSpaceCM(nullptr, 0.0f));
    EXPECT_EQ(0, KVL_reserveSpaceDot(nullptr, 0));
    EXPECT_EQ(0, KVL_reserveSpaceCM(nullptr, -1.0f));
}

// A client fprintf that reports 0 (nothing written) or -1: rule A takes 0 as
// success, rule B as failure; both fail on -1. The first failing write of
// two ends the call.
TEST_F(Writers, RulesAAndBWithClientResults) {
    struct R {
        const char* name;
        std::function<int(FILE*)> write;
        bool rule_b;
        int calls_on_failure; // fprintf calls when every write fails
        int calls_on_zero;    // fprintf calls when every write reports 0
    };
    // The two counts differ only for the begin writers: a reported 0 is success under rule A, so
    // their second directive follows, while -1 stops them after the first. The two-line rule B
    // writers stop after one call in both rounds, since 0 already fails them.
    const std::vector<R> rows = {
        {"flags", [](FILE* f) { return KVL_setFlags(f, 1); }, false, 1, 1},
        {"begin cm", [](FILE* f) { return KVL_setYPositionBeginCM(f, 0, 1.0f, 2.0f); }, false, 1, 2},
        {"begin dots", [](FILE* f) { return KVL_setYPositionBeginDot(f, 0, 1, 2); }, false, 1, 2},
        {"pop margins", [](FILE* f) { return KVL_popMargins(f, 0); }, false, 1, 1},
        {"page escape", [](FILE* f) { return KVL_getPageNr_Text(f, 1, "x"); }, false, 1, 1},
        {"open block", [](FILE* f) { return KVL_openBlock(f, 1); }, true, 1, 1},
        {"bookmark", [](FILE* f) { return KVL_setBookmark(f, 1, "x"); }, true, 1, 1},
        {"bookmark number", [](FILE* f) { return KVL_setBookmarkInt(f, 1, 5); }, true, 1, 1},
        {"contents", [](FILE* f) { return KVL_setCONTENTS(f, nullptr); }, true, 1, 1},
        {"page header", [](FILE* f) { return KVL_setPageHeaderString(f, "x"); }, true, 1, 1},
    };
    register_fprintf(fake_fprintf);
    FILE* any = stdout; // never written: the fake writes nothing
    for (const R& r : rows) {
        // Three rounds per writer, with -1, 0 and 1 as the reported result. The counter is zeroed
        // before each round, because the fake function is registered only once for all rows.
        g_fprintf_result = -1;
        g_fprintf_calls = 0;
        EXPECT_EQ(-1, r.write(any)) << r.name;
        EXPECT_EQ(r.calls_on_failure, g_fprintf_calls) << r.name;
        g_fprintf_result = 0;
        g_fprintf_calls = 0;
        // Only this round separates the rules: the same 0 must come back as -1 from a rule B
        // writer and as 0 from a rule A writer.
        EXPECT_EQ(r.rule_b ? -1 : 0, r.write(any)) << r.name;
        EXPECT_EQ(r.calls_on_zero, g_fprintf_calls) << r.name;
        g_fprintf_result = 1;
        g_fprintf_calls = 0;
        EXPECT_EQ(0, r.write(any)) << r.name;
    }
    // Of a two-write rule-B writer, a failing second write fails the call.
    struct Second {
        // Reports 5 for the first call and -1 for later ones, judged by the shared counter, which
        // must therefore be 0 when a writer starts. It is a static member because a function
        // cannot be defined directly inside another.
        static int fprintf(FILE*, const char*, ...) { return ++g_fprintf_calls == 1 ? 5 : -1; }
    };
    register_fprintf(Second::fprintf);
    // The number line passes with 5, then the text line fails with -1.
    EXPECT_EQ(-1, KVL_setBookmark(any, 1, "x"));
    // The bookmark has left the counter at 2. Without this reset the next writer would fail on its
    // first write, and the expectation would hold without its second write being tried.
    g_fprintf_calls = 0;
    EXPECT_EQ(-1, KVL_setYPositionBeginDot(any, 1, 1, 2));
}

// Without a registered table the default fprintf writes nothing and
// reports 0.
TEST(WritersUnregistered, RuleADirectivesSucceedRuleBFail) {
    // This test does not use the fixture, so it clears the table itself and does not depend on
    // what ran before.
    QVESetStdioFctPtr(nullptr);
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    ASSERT_NE(f, nullptr);
    // Under rule A the caller is told of success although nothing reaches the stream; the size
    // check at the end confirms that.
    EXPECT_EQ(0, KVL_setFlags(f, 1));
    EXPECT_EQ(0, KVL_setMarginsCM(f, 0, 1.0f, 1.0f));
    EXPECT_EQ(-1, KVL_openBlock(f, 1));
    EXPECT_EQ(-1, KVL_setCONTENTS(f, "x"));
    // Closing sets size to its final value, so it comes before the check, and buf may be freed
    // only after it.
    std::fclose(f);
    EXPECT_EQ(0u, size);
    std::free(buf);
}

} // namespace
