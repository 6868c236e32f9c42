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

struct ParseCase
{
    const char *name;
    std::string text;
    unsigned code;
    unsigned offset;
    const char *message;
};

// The parser's line for text, parsed as a copy or in place (on a copy the
// test owns, which the parse changes).
std::string parseLine(const std::string &text, bool inSitu, unsigned &code, size_t &offset, bool &failed)
{
    std::string own = text;
    testing::internal::CaptureStdout();
    {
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
        bool failed = true;
    };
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
    std::string own = text;
    QVEDraw3dJsonReader inPlace(QVEDraw3dJsonReader::InSitu{}, own.data(), own.size(), nullptr);
    const Values b = read(inPlace);
    EXPECT_FALSE(a.failed);
    EXPECT_FALSE(b.failed);
    EXPECT_EQ(a.s, "x\xc3\xbcy\n\"z");
    EXPECT_EQ(a.z, "a");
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
    unsigned count = 99;
    reader.beginArray(count);
    EXPECT_EQ(count, 0u);
    reader.endArray();
    EXPECT_FALSE(reader.failed());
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
    std::function<void(QVEDraw3dJsonReader &)> script;
    bool fails;
};

TEST(JsonReaderWalk, StackRulesAndScalarKinds)
{
    int i = 0;
    double d = 0.0;
    std::string s;
    unsigned count = 0;
    bool b = false;
    unsigned u = 0;
    auto key = [](QVEDraw3dJsonReader &r, const char *name) {
        r.beginObject();
        r.key(name);
    };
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
        ASSERT_FALSE(reader.failed()) << c.name;
        c.script(reader);
        EXPECT_EQ(reader.failed(), c.fails) << c.name;
    }
}

TEST(JsonReaderWalk, ValuesAndStickyFailure)
{
    QVEDraw3dJsonReader reader(R"({"a": [1, 2], "big": 3000000000, "s": "x\u0000y", "t": "z"})", nullptr);
    reader.beginObject();
    EXPECT_TRUE(reader.hasMember("big"));
    EXPECT_FALSE(reader.hasMember("c"));
    reader.key("big");
    double d = 0.0;
    reader.read(d);
    EXPECT_EQ(d, 3.0e9);
    reader.key("s");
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
    i = 42;
    reader.read(i);
    EXPECT_EQ(i, 42);
    count = 9;
    reader.beginArray(count);
    EXPECT_EQ(count, 9u);
    EXPECT_FALSE(reader.hasMember("t"));
}

TEST(JsonReaderWalk, HasMemberOutsideAnEnteredObjectIsFalseAndHarmless)
{
    QVEDraw3dJsonReader reader(R"({"a": 1})", nullptr);
    EXPECT_FALSE(reader.hasMember("a"));
    EXPECT_FALSE(reader.failed());
    reader.key("a");
    EXPECT_TRUE(reader.failed());
}

TEST(JsonWriter, PrettyAndCompactLayouts)
{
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
    EXPECT_EQ(write(pretty), "{\n    \"a\": [1, 2]\n}");
    pretty.indent = 2;
    EXPECT_EQ(write(pretty), "{\n  \"a\": [1, 2]\n}");
    QVEDraw3dJsonWriteOptions compact;
    compact.pretty = false;
    EXPECT_EQ(write(compact), "{\"a\":[1,2]}");
}

TEST(JsonWriter, NumbersStringsAndRefusedValues)
{
    struct Case
    {
        std::function<void(QVEDraw3dJsonWriter &)> script;
        std::string text;
        bool ok;
    };
    QVEDraw3dJsonWriteOptions compact;
    compact.pretty = false;
    QVEDraw3dJsonWriteOptions twoPlaces = compact;
    twoPlaces.maxDecimalPlaces = 2;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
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
    EXPECT_EQ(std::string(w.text()), "[3.14]");
}

TEST(JsonReaderNumbers, KindsAndCorrectlyRoundedValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *text;
        bool isInt;
        int asInt;
        bool isDouble; // read(double) succeeds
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
        int i = -99;
        unsigned n = 0;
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
        const uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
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
    ASSERT_EQ(count, values.size());
    for (double expected : values) {
        double v = 0.0;
        r.read(v);
        ASSERT_EQ(v, expected);
    }
    r.endArray();
    EXPECT_FALSE(r.failed());
}
