// The JSON archive: the reader's value stack with its sticky error flag, the
// parse error line, the strict int rule, and the writer's two layouts.
#include "draw3d/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives a JSON reader and writer through tables of texts and scripted calls and compares values,
// failure flags and printed messages. A reader parses its whole text on construction and is then
// walked in order: enter an array or object, pick a key, read a value, leave. A wrong step sets a
// flag that stays set, after which reads leave their targets alone, so most tables give each row
// its own reader. The writer takes matching begin, key, write and end calls, and its text is
// compared literally or fed back to the reader.
struct ParseCase
{
    const char *name;
    std::string text;
    // The parser's error number; 0 stands for a text that parses.
    unsigned code;
    // Position of the error in bytes, counted from 0: in [1, 2,] the closing bracket is at 6.
    unsigned offset;
    // Null if the text must parse, in which case nothing may be printed either.
    const char *message;
};

// The parser's line for text, parsed as a copy or in place (on a copy the
// test owns, which the parse changes).
std::string parseLine(const std::string &text, bool inSitu, unsigned &code, size_t &offset, bool &failed)
{
    // Parsing in place writes into its buffer, while text belongs to the caller. The copy is
    // declared before the reader and so outlives it.
    std::string own = text;
    // The capture must begin before the reader is built, because the constructor is what parses
    // and prints.
    testing::internal::CaptureStdout();
    {
        // The inner block destroys the reader before the captured text is collected.
        std::unique_ptr<QVEDraw3dJsonReader> reader =
            inSitu ? std::make_unique<QVEDraw3dJsonReader>(QVEDraw3dJsonReader::InSitu{}, own.data(), own.size(),
                                                           nullptr)
                   : std::make_unique<QVEDraw3dJsonReader>(text.data(), text.size(), nullptr);
        code = reader->parseErrorCode();
        offset = reader->parseErrorOffset();
        failed = reader->failed();
    }
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(JsonReaderParse, SyntaxErrorsPrintTheParsersTextAndOffset)
{
    const std::string deep(100000, '[');
    // Offsets point at the first byte that cannot be right, or at the start of a number that is
    // too big. For the bad escape this is the backslash at 3, after the bracket, the quote and the
    // letter. Texts with a NUL inside carry an explicit length, as a plain literal would be cut
    // there. In the last row x follows 2 + 40 + 3 + 18 bytes, hence 63.
    const ParseCase cases[] = {
        {"empty", "", 1, 0, "The document is empty."},
        {"white space only", " \t\r\n  ", 1, 6, "The document is empty."},
        {"two roots", "[] []", 2, 3, "The document root must not be followed by other values."},
        {"trailing comma", "[1, 2,]", 3, 6, "Invalid value."},
        {"comment", "[1] // x", 2, 4, "The document root must not be followed by other values."},
        {"NaN", "[NaN]", 3, 1, "Invalid value."},
        {"missing colon", "{\"a\" 1}", 5, 5, "Missing a colon after a name of object member."},
        {"unclosed array", "[1, 2", 7, 5, "Missing a comma or ']' after an array element."},
        {"bad escape", "[\"a\\x\"]", 10, 3, "Invalid escape character in string."},
        {"unterminated string", "[\"abc", 11, 5, "Missing a closing quotation mark in string."},
        {"number too big", "[1e400]", 13, 1, "Number too big to be stored in double."},
        {"missing fraction", "[1.]", 14, 3, "Miss fraction part in number."},
        // Deep nesting costs heap only; the text just ends too early.
        {"deeply nested", deep, 3, 100000, "Invalid value."},
        // A NUL ends the text for both ways of parsing.
        {"NUL in a string", std::string("[\"a\0b\"]", 7), 11, 3, "Missing a closing quotation mark in string."},
        {"NUL after the root", std::string("[1] \0 x", 8), 0, 0, nullptr},
        {"long indentation", "[\n" + std::string(40, ' ') + "1,\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tx]", 3, 63,
         "Invalid value."},
    };
    // Each row runs both ways with the same expectations, so code, offset and message may not
    // depend on whether the text is copied.
    for (const bool inSitu : {false, true}) {
        for (const ParseCase &c : cases) {
            unsigned code = 0;
            size_t offset = 0;
            bool failed = false;
            const std::string line = parseLine(c.text, inSitu, code, offset, failed);
            const std::string name = std::string(c.name) + (inSitu ? " (in place)" : "");
            EXPECT_EQ(failed, c.message != nullptr) << name;
            EXPECT_EQ(code, c.code) << name;
            EXPECT_EQ(offset, c.offset) << name;
            // The whole output is compared, line end included, for example "JSON parse error:
            // Invalid value. (6)" and a newline. A second message would fail the test as well.
            EXPECT_EQ(line, c.message ? "JSON parse error: " + std::string(c.message) + " (" +
                                            std::to_string(c.offset) + ")\n"
                                      : std::string())
                << name;
        }
    }
}

TEST(JsonReaderParse, InPlaceReadsTheSameValuesAsACopy)
{
    // Escapes decoded where they stand, numbers of every kind, and white
    // space runs longer than sixteen bytes between them.
    const std::string text = "{\"s\": \"x\\u00fcy\\n\\\"z\",\r\n" + std::string(37, ' ') +
                             "\"n\": [-7, 3000000000, 0.1, 1e-5],\t\t\"e\": \"\", \"z\": \"a\\u0000b\"}";
    struct Values
    {
        std::string s, e, z;
        int i = 0;
        unsigned u = 0;
        double d = 0, f = 0;
        // Starts as true, so a result that no walk has filled in does not pass for a success.
        bool failed = true;
    };
    // One walk for both readers, so any difference comes from the way of parsing. The four array
    // elements are read in text order, each as the kind it fits: 3000000000 is beyond int and goes
    // into the unsigned.
    auto read = [](QVEDraw3dJsonReader &r) {
        Values v;
        unsigned n = 0;
        r.beginObject();
        r.key("s");
        r.read(v.s);
        r.key("n");
        r.beginArray(n);
        r.read(v.i);
        r.read(v.u);
        r.read(v.d);
        r.read(v.f);
        r.endArray();
        r.key("e");
        r.read(v.e);
        r.key("z");
        r.read(v.z);
        r.endObject();
        v.failed = r.failed();
        return v;
    };
    QVEDraw3dJsonReader copy(text.data(), text.size(), nullptr);
    const Values a = read(copy);
    // The reader needs bytes it may change, and they must stay alive until the last value has been
    // read.
    std::string own = text;
    QVEDraw3dJsonReader inPlace(QVEDraw3dJsonReader::InSitu{}, own.data(), own.size(), nullptr);
    const Values b = read(inPlace);
    EXPECT_FALSE(a.failed);
    EXPECT_FALSE(b.failed);
    EXPECT_EQ(a.s, "x\xc3\xbcy\n\"z");
    // The string ends at the escaped NUL: the b behind it is dropped.
    EXPECT_EQ(a.z, "a");
    // The copy's strings were checked against literals above, so comparing both results with them
    // also settles the one parsed in place.
    for (const Values *v : {&a, &b}) {
        EXPECT_EQ(v->s, a.s);
        EXPECT_EQ(v->e, "");
        EXPECT_EQ(v->z, a.z);
        EXPECT_EQ(v->i, -7);
        EXPECT_EQ(v->u, 3000000000u);
        EXPECT_EQ(v->d, 0.1);
        EXPECT_EQ(v->f, 1e-5);
    }
}

TEST(JsonReaderParse, ValidTextPrintsNothingAndReadsTheRoot)
{
    testing::internal::CaptureStdout();
    QVEDraw3dJsonReader reader("  [ ]\n", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // 99 shows that beginArray really stores the count, which is 0 here.
    unsigned count = 99;
    reader.beginArray(count);
    EXPECT_EQ(count, 0u);
    reader.endArray();
    EXPECT_FALSE(reader.failed());
    // Leaving the root brings the depth back to 0.
    EXPECT_EQ(reader.depth(), 0u);
    // Nothing is left to read: any further call fails.
    reader.beginArray(count);
    EXPECT_TRUE(reader.failed());
}

// One scripted walk per row: the script drives a reader over the text and
// says whether the reader must have failed at the end.
struct WalkCase
{
    const char *name;
    const char *text;
    // Makes the calls on a fresh reader. A script can also call fail() itself to report a wrong
    // value.
    std::function<void(QVEDraw3dJsonReader &)> script;
    // The state expected after the last call; which call failed is not recorded.
    bool fails;
};

TEST(JsonReaderWalk, StackRulesAndScalarKinds)
{
    // Targets shared by the scripts, which capture them by reference. They keep their values from
    // row to row, so a script that checks one must read it first.
    int i = 0;
    double d = 0.0;
    std::string s;
    unsigned count = 0;
    bool b = false;
    unsigned u = 0;
    // Shorthand for entering the root object and selecting one member, after which the value is
    // ready to be read.
    auto key = [](QVEDraw3dJsonReader &r, const char *name) {
        r.beginObject();
        r.key(name);
    };
    // Arrays and objects differ in what may be left over. An array must be read to its end, so
    // endArray on [1] without a read fails, while endObject accepts members that were never read.
    // Kinds are strict: 1.0 is no int and "1" is no number, but an integer is accepted as a
    // double. Most rows meant to fail stop at the offending call.
    const WalkCase cases[] = {
        {"int", R"({"a": -7})", [&](auto &r) { key(r, "a"); r.read(i); r.endObject(); }, false},
        {"int above 32 bits", R"({"a": 3000000000})", [&](auto &r) { key(r, "a"); r.read(i); }, true},
        {"int written as 1.0", R"({"a": 1.0})", [&](auto &r) { key(r, "a"); r.read(i); }, true},
        {"int from a string", R"({"a": "3"})", [&](auto &r) { key(r, "a"); r.read(i); }, true},
        {"double from int64", R"({"a": 3000000000})", [&](auto &r) { key(r, "a"); r.read(d); r.endObject(); }, false},
        {"double from a string", R"({"a": "1"})", [&](auto &r) { key(r, "a"); r.read(d); }, true},
        {"string with escaped NUL", R"({"a": "ab\u0000cd"})", [&](auto &r) { key(r, "a"); r.read(s); r.endObject(); },
         false},
        {"bool and unsigned", R"([true, 4000000000])",
         [&](auto &r) { r.beginArray(count); r.read(b); r.read(u); r.endArray(); }, false},
        {"unsigned from negative", R"([-1])", [&](auto &r) { r.beginArray(count); r.read(u); }, true},
        {"array of two, then end", R"({"a": [1, 2]})",
         [&](auto &r) { key(r, "a"); r.beginArray(count); r.read(d); r.read(d); r.endArray(); r.endObject(); }, false},
        {"third read instead of end", R"({"a": [1, 2]})",
         [&](auto &r) { key(r, "a"); r.beginArray(count); r.read(d); r.read(d); r.read(d); }, true},
        {"end right after begin on []", "[]", [&](auto &r) { r.beginArray(count); r.endArray(); }, false},
        {"end right after begin on [1]", "[1]", [&](auto &r) { r.beginArray(count); r.endArray(); }, true},
        {"key before the object is entered", R"({"a": 1})", [&](auto &r) { r.key("a"); }, true},
        {"missing key", R"({"a": 1})", [&](auto &r) { key(r, "b"); }, true},
        {"key needs the same length", R"({"ab": 1})", [&](auto &r) { key(r, "a"); }, true},
        {"second key while a value is pending", R"({"a": 1, "b": 2})",
         [&](auto &r) { key(r, "a"); r.key("b"); }, true},
        {"members in any order, some unread", R"({"a": 1, "b": 2, "c": 3})",
         [&](auto &r) { key(r, "c"); r.read(i); r.key("a"); r.read(i); r.endObject(); }, false},
        // Names that share a bit of the object's name mask ("state" and
        // "scale", "classid" and "cut") are still told apart.
        {"absent name sharing a bit", R"({"scale": 2, "cut": 3})",
         [&](auto &r) {
             r.beginObject();
             // Both lookups must answer false for an absent name without failing the reader. The
             // script turns a wrong true into a failure, which the row does not expect.
             if (r.hasMember("state") || r.optionalKey("classid"))
                 r.fail();
         },
         false},
        {"present name sharing a bit", R"({"scale": 2, "state": 5})",
         [&](auto &r) { key(r, "state"); r.read(i); if (i != 5) r.fail(); r.endObject(); }, false},
        {"first member of a name wins", R"({"a": 1, "a": 2})",
         [&](auto &r) { r.beginObject(); if (r.optionalKey("a")) r.read(i); if (i != 1) r.fail(); r.endObject(); },
         false},
        {"empty name", R"({"": 4})", [&](auto &r) { key(r, ""); r.read(i); if (i != 4) r.fail(); r.endObject(); },
         false},
        {"endObject on an array", "[]", [&](auto &r) { r.endObject(); }, true},
        {"beginObject twice", "{}", [&](auto &r) { r.beginObject(); r.beginObject(); }, true},
        {"beginArray on an object", "{}", [&](auto &r) { r.beginArray(count); }, true},
        {"nested arrays", "[[1], [], [2, 3]]",
         [&](auto &r) {
             r.beginArray(count);
             for (int k = 0; k < 3; ++k) {
                 unsigned n = 0;
                 r.beginArray(n);
                 // The inner counts are 1, 0 and 2. Each element has to be read before endArray,
                 // and the empty array is left straight away.
                 for (unsigned e = 0; e < n; ++e)
                     r.read(d);
                 r.endArray();
             }
             r.endArray();
         },
         false},
    };
    for (const WalkCase &c : cases) {
        QVEDraw3dJsonReader reader(c.text, nullptr);
        // A text that does not even parse would look like the expected failure in many rows, so
        // this is ruled out before the script runs.
        ASSERT_FALSE(reader.failed()) << c.name;
        c.script(reader);
        EXPECT_EQ(reader.failed(), c.fails) << c.name;
    }
}

TEST(JsonReaderWalk, ValuesAndStickyFailure)
{
    // The members are fetched as big, s and a, not in the order of the text.
    QVEDraw3dJsonReader reader(R"({"a": [1, 2], "big": 3000000000, "s": "x\u0000y", "t": "z"})", nullptr);
    reader.beginObject();
    EXPECT_TRUE(reader.hasMember("big"));
    EXPECT_FALSE(reader.hasMember("c"));
    reader.key("big");
    // 3000000000 is too large for an int but exact as a double.
    double d = 0.0;
    reader.read(d);
    EXPECT_EQ(d, 3.0e9);
    reader.key("s");
    // The old content has to be replaced, not extended, and the new one stops at the escaped NUL.
    std::string s = "vorher";
    reader.read(s);
    EXPECT_EQ(s, "x");
    reader.key("a");
    unsigned count = 7;
    reader.beginArray(count);
    EXPECT_EQ(count, 2u);
    int i = 0;
    reader.read(i);
    EXPECT_EQ(i, 1);
    // A wrong kind fails; from then on nothing changes any target.
    reader.read(s);
    ASSERT_TRUE(reader.failed());
    // A value that the text does not hold, so any write after the failure would show.
    i = 42;
    reader.read(i);
    EXPECT_EQ(i, 42);
    count = 9;
    reader.beginArray(count);
    EXPECT_EQ(count, 9u);
    // The object does have a member t. Once the reader has failed, even a plain question gets the
    // answer false.
    EXPECT_FALSE(reader.hasMember("t"));
}

TEST(JsonReaderWalk, HasMemberOutsideAnEnteredObjectIsFalseAndHarmless)
{
    QVEDraw3dJsonReader reader(R"({"a": 1})", nullptr);
    // The root has not been entered yet. Asking is harmless here, whereas key() at the same place
    // is an error.
    EXPECT_FALSE(reader.hasMember("a"));
    EXPECT_FALSE(reader.failed());
    reader.key("a");
    EXPECT_TRUE(reader.failed());
}

TEST(JsonWriter, PrettyAndCompactLayouts)
{
    // Writes the same small document under the given options, so the expected texts differ in
    // layout alone. Taking size() along also checks the reported length.
    auto write = [](const QVEDraw3dJsonWriteOptions &options) {
        QVEDraw3dJsonWriter w(options, nullptr);
        unsigned n = 2;
        w.beginObject();
        w.key("a");
        w.beginArray(n);
        w.write(1);
        w.write(2);
        w.endArray();
        w.endObject();
        EXPECT_TRUE(w.ok());
        return std::string(w.text(), w.size());
    };
    QVEDraw3dJsonWriteOptions pretty;
    // By default members are indented by four spaces, and an array of numbers stays on one line
    // with a space after each comma.
    EXPECT_EQ(write(pretty), "{\n    \"a\": [1, 2]\n}");
    pretty.indent = 2;
    EXPECT_EQ(write(pretty), "{\n  \"a\": [1, 2]\n}");
    QVEDraw3dJsonWriteOptions compact;
    compact.pretty = false;
    // The compact form has no white space at all, neither after the colon nor after the commas.
    EXPECT_EQ(write(compact), "{\"a\":[1,2]}");
}

TEST(JsonWriter, NumbersStringsAndRefusedValues)
{
    struct Case
    {
        std::function<void(QVEDraw3dJsonWriter &)> script;
        // Compared just for rows that must succeed; a refused value leaves nothing worth
        // comparing.
        std::string text;
        bool ok;
    };
    QVEDraw3dJsonWriteOptions compact;
    compact.pretty = false;
    // A copy of the compact options, so the limit on decimals is the one difference.
    QVEDraw3dJsonWriteOptions twoPlaces = compact;
    twoPlaces.maxDecimalPlaces = 2;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Passed as the element count although up to three values follow. The expected texts contain
    // them all, so the count given does not limit what is written.
    unsigned n = 0;
    const Case cases[] = {
        {[&](auto &w) { w.beginArray(n); w.write(1.0); w.write(0.1); w.write(-2.5e-7); w.endArray(); },
         "[1.0,0.1,-2.5e-7]", true},
        {[&](auto &w) { w.beginArray(n); w.write(true); w.write(4000000000u); w.writeNull(); w.endArray(); },
         "[true,4000000000,null]", true},
        {[&](auto &w) { w.beginArray(n); w.write(std::string("a\"b\n\x01")); w.endArray(); },
         "[\"a\\\"b\\n\\u0001\"]", true},
        // NaN and infinity are refused; the writer says so instead of
        // handing out broken text as if it were fine.
        {[&](auto &w) { w.beginArray(n); w.write(1.0); w.write(nan); w.endArray(); }, "", false},
        {[&](auto &w) { w.beginArray(n); w.write(-inf); w.endArray(); }, "", false},
    };
    for (const Case &c : cases) {
        QVEDraw3dJsonWriter w(compact, nullptr);
        c.script(w);
        EXPECT_EQ(w.ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(w.text()), c.text);
        }
    }
    QVEDraw3dJsonWriter w(twoPlaces, nullptr);
    w.beginArray(n);
    w.write(3.14159);
    w.endArray();
    // Two decimals of 3.14159 are 3.14 whether the rest is cut off or rounded, so this value does
    // not tell which of the two happens.
    EXPECT_EQ(std::string(w.text()), "[3.14]");
}

TEST(JsonReaderNumbers, KindsAndCorrectlyRoundedValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rows sit on the edges. 2.5e-324 is just over half the smallest positive double, about
    // 2.47e-324, and rounds up to it, while 2.4e-324 becomes 0. Range is judged for digits and
    // exponent together: -0.001e312 is -1e309 and too big, but twenty-two decimals ending in 1
    // with e310 make 1e288, which fits.
    const struct
    {
        const char *text;
        // Whether read(int) succeeds: the text must be a plain integer within 32 signed bits, so
        // 5.0 and 1E+2 do not qualify.
        bool isInt;
        int asInt;
        bool isDouble; // read(double) succeeds
        // Compared just when isDouble is set; the infinities in the refused rows merely show which
        // way the number overflows.
        double asDouble;
    } cases[] = {
        {"7", true, 7, true, 7.0},
        {"-0", true, 0, true, 0.0},
        {"2147483647", true, 2147483647, true, 2147483647.0},
        {"-2147483648", true, -2147483647 - 1, true, -2147483648.0},
        {"2147483648", false, 0, true, 2147483648.0},
        {"-2147483649", false, 0, true, -2147483649.0},
        {"18446744073709551615", false, 0, true, 18446744073709551615.0},
        {"18446744073709551616", false, 0, true, 18446744073709551616.0},
        {"123456789012345678901234567890", false, 0, true, 1.2345678901234568e29},
        {"5.0", false, 0, true, 5.0},
        {"1E+2", false, 0, true, 100.0},
        {"0.30000000000000004", false, 0, true, 0.1 + 0.2},
        // A zero of many digits is zero (an exact-mode parser got this wrong).
        {"0.0000000000000000000000000000000000000000000000", false, 0, true, 0.0},
        {"2.5e-324", false, 0, true, 4.9406564584124654e-324},
        {"2.4e-324", false, 0, true, 0.0}, // below half the smallest double
        {"1e-400", false, 0, true, 0.0},
        {"-1e-400", false, 0, true, -0.0},
        // Beyond the double range: no value at all.
        {"1.8e308", false, 0, false, inf},
        {"-0.001e312", false, 0, false, -inf},
        {"-0.0000000000000000000001e310", false, 0, true, -1e288},
    };
    for (const auto &c : cases) {
        const std::string text = std::string("[") + c.text + "]";
        // None of the rows holds -99, so a target left untouched cannot pass for a value that was
        // read.
        int i = -99;
        unsigned n = 0;
        // Each kind gets its own reader, as a refused int would leave the first one failed and
        // spoil the read as a double.
        QVEDraw3dJsonReader asInt(text.c_str(), nullptr);
        asInt.beginArray(n);
        asInt.read(i);
        EXPECT_EQ(!asInt.failed(), c.isInt) << c.text;
        if (c.isInt) {
            EXPECT_EQ(i, c.asInt) << c.text;
        }
        double d = -99.0;
        QVEDraw3dJsonReader asDouble(text.c_str(), nullptr);
        asDouble.beginArray(n);
        asDouble.read(d);
        EXPECT_EQ(!asDouble.failed(), c.isDouble) << c.text;
        if (c.isDouble) {
            EXPECT_EQ(d, c.asDouble) << c.text;
            // 0.0 and -0.0 compare equal, so the sign needs a check of its own. The integer -0
            // reads as positive zero, while -1e-400 underflows to negative zero.
            EXPECT_EQ(std::signbit(d), std::signbit(c.asDouble)) << c.text;
        }
    }
}

TEST(JsonReaderNumbers, EveryWrittenDoubleReadsBackExactly)
{
    std::mt19937_64 random(42);
    QVEDraw3dJsonWriteOptions compact;
    compact.pretty = false;
    QVEDraw3dJsonWriter w(compact, nullptr);
    std::vector<double> values;
    unsigned n = 0;
    w.beginArray(n);
    for (int i = 0; i < 20000; ++i) {
        double v;
        // Random bits, not random values, so all exponents turn up, the very large and the very
        // small alike.
        const uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        // About one pattern in 2048 is an infinity or NaN. The writer refuses these, and one of
        // them would make the whole text useless.
        if (!std::isfinite(v))
            continue;
        // Odd rounds use values with up to three decimals: bits ending in 123456 give 123.456.
        if (i % 2)
            v = static_cast<double>(bits % 1000000) / 1000.0; // short decimals too
        values.push_back(v);
        w.write(v);
    }
    w.endArray();
    ASSERT_TRUE(w.ok());
    QVEDraw3dJsonReader r(w.text(), nullptr);
    unsigned count = 0;
    r.beginArray(count);
    // The count comes from the parsed text, not from the 0 handed to the writer. It must match
    // before the values can be compared pair by pair.
    ASSERT_EQ(count, values.size());
    for (double expected : values) {
        double v = 0.0;
        r.read(v);
        // Equality without tolerance: the writer has to put out enough digits to identify each
        // double, and the reader has to round them back to the same one.
        ASSERT_EQ(v, expected);
    }
    r.endArray();
    EXPECT_FALSE(r.failed());
}

TEST(JsonReaderWalk, ReadFieldsTakesTheFirstMemberOfEachNameAsKeyAndReadDo)
{
    using Field = QVEDraw3dJsonReader::Field;
    using Value = QVEDraw3dJsonReader::FieldValue;
    // Present, absent, repeated (the first counts), a text cut at its NUL.
    QVEDraw3dJsonReader reader(R"({"name": "a\u0000b", "id": 7, "x": 1, "id": "zwei", "type": "NULL"})", nullptr);
    reader.beginObject();
    // Results come back in the order of this table, whatever the order in the text: name stands
    // first there but fills values[3].
    const Field fields[] = {
        {"id", Field::Int}, {"classid", Field::Int}, {"type", Field::Text}, {"name", Field::Text}, {"description", Field::Text}};
    const QVEDraw3dJsonReader::FieldSet set(fields, 5);
    Value values[5];
    reader.readFields(set, values);
    ASSERT_FALSE(reader.failed());
    // id occurs twice, first as 7 and later as a string. The second neither replaces the number
    // nor fails the reader for being of the wrong kind.
    EXPECT_TRUE(values[0].present);
    EXPECT_EQ(values[0].number, 7);
    // An absent field is no error, unlike an absent name given to key(); present tells the two
    // outcomes apart.
    EXPECT_FALSE(values[1].present);
    ASSERT_TRUE(values[2].present);
    // The text comes as a pointer with a length, and the length is used here instead of relying on
    // a closing NUL.
    EXPECT_EQ(std::string(values[2].text, values[2].textLength), "NULL");
    ASSERT_TRUE(values[3].present);
    EXPECT_EQ(std::string(values[3].text, values[3].textLength), "a");
    EXPECT_FALSE(values[4].present);
    // The reader still stands in the object: key() and read() go on.
    reader.key("x");
    int x = 0;
    reader.read(x);
    EXPECT_EQ(x, 1);
    reader.endObject();
    EXPECT_FALSE(reader.failed());

    // Names that share a name bit ("ab" and "bb" differ only inside) are
    // told apart by their bytes.
    const Field shared[] = {{"axb", Field::Int}, {"ayb", Field::Int}};
    // Makes sure of the premise: if the two names ever got different bits, the rest would pass
    // without testing the comparison of bytes.
    ASSERT_EQ(QVEDraw3dJsonReader::keyBit("axb", 3), QVEDraw3dJsonReader::keyBit("ayb", 3));
    const QVEDraw3dJsonReader::FieldSet sharedSet(shared, 2);
    // The members come in the opposite order to the table, with azb between them, which is not
    // asked for and must not be taken for either.
    QVEDraw3dJsonReader both(R"({"ayb": 2, "azb": 9, "axb": 1})", nullptr);
    both.beginObject();
    Value pair[2];
    both.readFields(sharedSet, pair);
    EXPECT_FALSE(both.failed());
    EXPECT_TRUE(pair[0].present && pair[1].present);
    EXPECT_EQ(pair[0].number, 1);
    EXPECT_EQ(pair[1].number, 2);

    // A member of another kind fails as read() fails; outside an entered
    // object nothing is read and nothing fails.
    struct Case
    {
        const char *text;
        // Whether beginObject is called before the fields are read. For the array in the last row
        // that call itself is the failure.
        bool enter;
        bool failed;
    } cases[] = {
        {R"({"id": 1.5})", true, true},
        {R"({"id": 3000000000})", true, true},
        {R"({"type": 4})", true, true},
        {R"({"id": 2})", false, false},
        {R"([{"id": 2}])", true, true},
    };
    const Field two[] = {{"id", Field::Int}, {"type", Field::Text}};
    const QVEDraw3dJsonReader::FieldSet twoSet(two, 2);
    for (const Case &c : cases) {
        QVEDraw3dJsonReader r(c.text, nullptr);
        if (c.enter)
            r.beginObject();
        Value v[2];
        r.readFields(twoSet, v);
        EXPECT_EQ(r.failed(), c.failed) << c.text;
        // Without an entered object the field must be reported as absent, although the text does
        // contain id.
        if (!c.enter) {
            EXPECT_FALSE(v[0].present) << c.text;
        }
    }
}

// Entering an object and reading its fields in one pass reads what the two
// steps read, and a member of another kind fails the reader the same way.
TEST(JsonReaderWalk, BeginObjectWithFieldsReadsAsBeginObjectThenReadFields)
{
    using Field = QVEDraw3dJsonReader::Field;
    using Value = QVEDraw3dJsonReader::FieldValue;
    const Field fields[] = {
        {"id", Field::Int}, {"classid", Field::Int}, {"type", Field::Text}, {"name", Field::Text}, {"description", Field::Text}};
    const QVEDraw3dJsonReader::FieldSet set(fields, 5);
    // The texts cover a repeated name, absent fields, an empty string, an empty object, wrong
    // kinds for a number and for a text, and a root that is no object.
    const char *texts[] = {
        R"({"name": "a\u0000b", "id": 7, "x": 1, "id": "zwei", "type": "NULL"})",
        R"({"x": 1, "description": "", "classid": 10})",
        R"({})",
        R"({"id": 1.5, "x": 1})",
        R"({"type": 4})",
        R"([{"id": 2}])",
    };
    for (const char *text : texts) {
        QVEDraw3dJsonReader twoSteps(text, nullptr);
        Value expected[5];
        twoSteps.beginObject();
        twoSteps.readFields(set, expected);
        QVEDraw3dJsonReader onePass(text, nullptr);
        Value got[5];
        // The form under test: one call enters the object and fills the fields.
        onePass.beginObject(set, got);
        ASSERT_EQ(onePass.failed(), twoSteps.failed()) << text;
        // The fields are compared even when both readers failed, so the two ways must also agree
        // on what had been stored up to that point.
        for (int f = 0; f < 5; ++f) {
            EXPECT_EQ(got[f].present, expected[f].present) << text << " " << f;
            EXPECT_EQ(got[f].number, expected[f].number) << text << " " << f;
            // A field without text may hold a null pointer, from which no std::string can be
            // built, so an empty literal stands in for it.
            EXPECT_EQ(std::string(got[f].text ? got[f].text : "", got[f].textLength),
                      std::string(expected[f].text ? expected[f].text : "", expected[f].textLength))
                << text << " " << f;
        }
        // A failed reader has no object left to ask or to leave, so the remaining checks apply to
        // good texts.
        if (onePass.failed())
            continue;
        // Both stand in the object with the same names at hand.
        EXPECT_EQ(onePass.hasMember("x"), twoSteps.hasMember("x")) << text;
        onePass.endObject();
        EXPECT_FALSE(onePass.failed()) << text;
    }
}

TEST(JsonReaderParse, ShortDecimalsReadAsTheCorrectlyRoundedDouble)
{
    // Numbers with a point and up to fifteen digits take a short way;
    // longer ones, exponents and integers the long one. Every one must be
    // the double strtod gives (correctly rounded), signs of zero included.
    std::mt19937 random(98);
    // The list has numbers on both sides of the fifteen digit limit. 9007199254740.993 uses the
    // digits of 2^53 + 1, the first integer a double cannot hold, so scaling its rounded digits
    // could round twice.
    std::vector<std::string> numbers = {"0.0", "-0.0", "1.0", "0.1", "0.3", "-2.675", "123456789012.345",
                                        "999999999999999.0", "0.000000000000001", "9007199254740.993",
                                        "1234567890123456.7", "0.1234567890123456", "1.5e3", "-0.0000001"};
    for (int i = 0; i < 2000; ++i) {
        // From 1 to 17 digits, so both the short and the long way are taken. The numbers come
        // straight from the generator, whose sequence the standard fixes, and not through a
        // distribution, which may differ between libraries.
        const int digits = 1 + int(random() % 17);
        std::string n = random() % 2 ? "-" : "";
        // Index of the digit that gets the point in front of it. With three digits and point 1 the
        // result looks like 4.07; with point 0 a zero is put first, as in 0.407.
        const int point = int(random() % unsigned(digits));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                n += n.empty() || n == "-" ? "0." : ".";
            // No leading zero before more digits (not JSON).
            n += char((d == 0 && point != 0 ? '1' : '0') + random() % (d == 0 && point != 0 ? 9 : 10));
        }
        if (n.find('.') == std::string::npos)
            n += ".5";
        numbers.push_back(n);
    }
    std::string text = "[";
    // The text holds just the bracket before the first number, so a comma goes in from the second
    // one on.
    for (const std::string &n : numbers)
        text += (text.size() > 1 ? "," : "") + n;
    text += "]";
    QVEDraw3dJsonReader reader(text.c_str(), nullptr);
    unsigned count = 0;
    reader.beginArray(count);
    // A generated number that is not valid JSON would fail the parse and show up here. The message
    // is cut to 200 characters because the text holds over two thousand numbers.
    ASSERT_EQ(count, numbers.size()) << text.substr(0, 200);
    for (const std::string &n : numbers) {
        double d = 42.0;
        reader.read(d);
        const double want = std::strtod(n.c_str(), nullptr);
        // Comparing the bytes catches an error in the last bit and also tells -0.0 from 0.0, which
        // == would not.
        EXPECT_EQ(std::memcmp(&d, &want, sizeof d), 0) << n << ": " << d << " != " << want;
    }
    reader.endArray();
    EXPECT_FALSE(reader.failed());
}

TEST(JsonReaderParse, ShortIntegersKeepTheirKinds)
{
    // Signed 32 bits, unsigned 32 bits, then 64 bits: read(int) takes only
    // the first, read(unsigned) only non-negative ones up to 2^32 - 1.
    struct Case
    {
        const char *text;
        // The edges are 2147483647 for int and 4294967295 for unsigned. Negative integers are
        // refused as unsigned, but -0 is accepted as 0.
        bool isInt, isUint;
        double value;
    } cases[] = {
        {"0", true, true, 0},
        {"-0", true, true, 0},
        {"-2147483648", true, false, -2147483648.0},
        {"-2147483649", false, false, -2147483649.0},
        {"2147483647", true, true, 2147483647.0},
        {"2147483648", false, true, 2147483648.0},
        {"4294967295", false, true, 4294967295.0},
        {"4294967296", false, false, 4294967296.0},
        {"-999999999999999", false, false, -999999999999999.0},
        {"9999999999999999", false, false, 9999999999999999.0},
    };
    for (const Case &c : cases) {
        int i = 0;
        unsigned u = 0;
        double d = 0;
        // The number is the root itself, so it can be read at once with no array or object to
        // enter. A refused kind fails its reader for good, hence three readers for each row.
        QVEDraw3dJsonReader asInt(c.text, nullptr);
        asInt.read(i);
        EXPECT_EQ(!asInt.failed(), c.isInt) << c.text;
        QVEDraw3dJsonReader asUint(c.text, nullptr);
        asUint.read(u);
        EXPECT_EQ(!asUint.failed(), c.isUint) << c.text;
        QVEDraw3dJsonReader asDouble(c.text, nullptr);
        asDouble.read(d);
        EXPECT_FALSE(asDouble.failed()) << c.text;
        // Every row must read as a double. 9999999999999999 lies above 2^53, where neighbouring
        // doubles are 2 apart, so both the text and the constant in the table round to
        // 10000000000000000.
        EXPECT_EQ(d, c.value) << c.text;
    }
}
