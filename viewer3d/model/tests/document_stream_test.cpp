// The one-pass read of a document file (QVEDraw3dDocument::streamJson, which
// readFrom tries first) must give exactly what the reader of the whole text
// gives; whatever it does not take goes to that reader, with its messages,
// on the original text.
#include "doc_test_util.h"
#include "doc_tool.h"
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "model_test.h"

#include <sstream>
#include <string>
#include <vector>

namespace document_stream_test {

std::string canonical(const QVEDraw3dDocument &doc)
{
    std::string out;
    QVEDraw3dJsonWriteOptions options;
    options.pretty = false;
    EXPECT_TRUE(doc.toJson(out, options));
    return out;
}

// The outcome of one read: success, what the document holds (with its
// links, as the writer gives them by id) and what was printed.
struct Outcome
{
    bool ok = false;
    std::string content;
    std::string printed;
};

Outcome viaReadFrom(const std::string &text)
{
    Outcome o;
    QVEDraw3dDocument doc;
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    doc.readFrom(in);
    o.printed = testing::internal::GetCapturedStdout();
    o.ok = !in.fail() && !in.bad();
    o.content = canonical(doc);
    return o;
}

Outcome viaWholeReader(const std::string &text)
{
    Outcome o;
    QVEDraw3dDocument doc;
    testing::internal::CaptureStdout();
    o.ok = doc.fromJson(text.data(), text.size());
    o.printed = testing::internal::GetCapturedStdout();
    o.content = canonical(doc);
    return o;
}

// Whether the one pass reads text, on one thread and on two alike (the
// content compared too when both read it).
bool streams(const std::string &text)
{
    bool ok[2] = {};
    std::string content[2];
    const QVEDraw3dDocument::StreamThreads threads[2] = {QVEDraw3dDocument::StreamThreads::One,
                                                         QVEDraw3dDocument::StreamThreads::Two};
    for (int i = 0; i < 2; ++i) {
        std::string copy = text;
        QVEDraw3dDocument doc;
        testing::internal::CaptureStdout();
        ok[i] = doc.streamJson(copy.data(), copy.size(), threads[i]);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the one pass printed";
        if (ok[i])
            content[i] = canonical(doc);
    }
    EXPECT_EQ(ok[0], ok[1]) << "one thread and two disagree";
    EXPECT_EQ(content[0], content[1]) << "one thread and two disagree";
    return ok[0];
}

void expectSameOutcome(const std::string &text, const std::string &label)
{
    const Outcome a = viaReadFrom(text);
    const Outcome b = viaWholeReader(text);
    EXPECT_EQ(a.ok, b.ok) << label;
    EXPECT_EQ(a.content, b.content) << label;
    EXPECT_EQ(a.printed, b.printed) << label;
}

} // namespace document_stream_test

using namespace document_stream_test;

class DocumentStream : public ModelTest
{
};

// Files as the viewer's writer lays them out (every class, shared tools,
// references, presentations and selections that point back into the lists,
// texts with escapes) are read in the one pass, to the same document.
TEST_F(DocumentStream, WrittenDocumentsAreReadInOnePassToTheSameResult)
{
    std::vector<std::pair<std::string, std::string>> cases;
    cases.push_back({"golden", fixture("document.json")});
    {
        QVEDraw3dDocument source;
        ASSERT_TRUE(source.fromJson(fixture("document.json").c_str()));
        QVEDraw3dJsonWriteOptions compact;
        compact.pretty = false;
        std::string text;
        ASSERT_TRUE(source.toJson(text, compact));
        cases.push_back({"golden compact", text});
        compact.flags = JsonWriteClassId;
        ASSERT_TRUE(source.toJson(text, compact));
        cases.push_back({"golden classid", text});
    }
    for (int n : {1, 40, 400}) {
        QVEDraw3dDocument generated;
        generateDocument(generated, n);
        std::string text;
        ASSERT_TRUE(generated.toJson(text, QVEDraw3dJsonWriteOptions()));
        cases.push_back({"generated " + std::to_string(n), text});
    }
    cases.push_back({"empty root", "[]"});
    cases.push_back({"empty lists", R"( [ {"type": "tools", "parts": []}, {"type": "objects", "parts": [ ]} ] )"});
    cases.push_back({"escaped texts",
                     R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL", "name": "a\"b\\c\u00e4\n",
                         "description": "x\u0000y"}, {"type": "reference", "refid": 1}]}])"});
    cases.push_back({"group read twice",
                     R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]},
                         {"type": "objects", "parts": [{"id": 2, "type": "NULL"}, {"type": "reference", "refid": 1}]}])"});
    // Inside an element any member order is the element's own business.
    cases.push_back({"element members in any order",
                     R"([{"type": "objects", "parts": [{"name": "n", "type": "NULL", "id": 3, "id": 4},
                         {"parts": [{"type": "NULL", "id": 5}], "type": "assembly", "id": 6}]}])"});
    for (const auto &[label, text] : cases) {
        EXPECT_TRUE(streams(text)) << label;
        const Outcome a = viaReadFrom(text);
        const Outcome b = viaWholeReader(text);
        EXPECT_TRUE(a.ok) << label;
        EXPECT_EQ(a.content, b.content) << label;
        EXPECT_EQ(a.printed, "") << label;
    }
}

// A frame of groups the writer does not produce is left to the reader of
// the whole, which reads it from the original text: escaped names read in
// place by the one pass before it gave up must come out decoded once.
TEST_F(DocumentStream, OtherLayoutsAreReadByTheWholeReaderFromTheOriginalText)
{
    const std::string named = R"({"id": 1, "type": "NULL", "name": "Tr\u00e4ger \"A\"\\1"})";
    const struct
    {
        const char *label;
        std::string text;
    } cases[] = {
        {"list before type", R"([{"parts": [)" + named + R"(], "type": "objects"}])"},
        {"member after the list", R"([{"type": "objects", "parts": [)" + named + R"(], "note": 1}])"},
        {"unknown group after a list", R"([{"type": "objects", "parts": [)" + named + R"(]}, {"type": "x"}])"},
        {"escaped group key", R"([{"type": "objects", "p\u0061rts": [)" + named + R"(]}])"},
        {"escaped type", R"([{"type": "objects", "parts": [)" + named + R"(]}, {"type": "t\u006fols", "parts": []}])"},
        {"type twice", R"([{"type": "objects", "type": "tools", "parts": [)" + named + R"(]}])"},
        {"selections under parts", R"([{"type": "objects", "parts": [)" + named +
                                       R"(]}, {"type": "selections", "parts": []}])"},
        {"NUL inside", std::string(R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]}])") + std::string(1, '\0') + " "},
        {"NUL in a name", std::string(R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL", "name": "a)") +
                              std::string(1, '\0') + R"(b"}]}])"},
        {"NUL between elements", std::string(R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"},)") +
                                     std::string(1, '\0') + R"( {"id": 2, "type": "NULL"}]}])"},
        {"NUL in a number", std::string(R"([{"type": "objects", "parts": [{"id": 1)") + std::string(1, '\0') +
                                R"(2, "type": "NULL"}]}])"},
        {"NUL in a group head", std::string(R"([{"type": "obj)") + std::string(1, '\0') +
                                    R"(ects", "parts": [{"id": 1, "type": "NULL"}]}])"},
        {"NUL before the blanks at the end", std::string(R"([{"type": "objects", "parts": []}])") +
                                                 std::string(1, '\0') + "\n  \n"},
        {"byte order mark", "\xEF\xBB\xBF" + std::string(R"([{"type": "objects", "parts": [)") + named + "]}]"},
        {"byte order mark and error", "\xEF\xBB\xBF[{]"},
        // Far deeper than the one pass descends (it parses an element by
        // calls, one per level): an unknown member the reader skips.
        {"element nested deeper than the one pass goes", [&named] {
             const int depth = 100000;
             return R"([{"type": "objects", "parts": [{"id": 2, "type": "NULL", "note": )" + std::string(depth, '[') +
                    std::string(depth, ']') + "}, " + named + "]}]";
         }()},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(streams(c.text)) << c.label;
        expectSameOutcome(c.text, c.label);
    }
    // The deep one reads all the same, both of its objects.
    const Outcome deep = viaReadFrom(std::end(cases)[-1].text);
    EXPECT_TRUE(deep.ok);
    EXPECT_NE(deep.content.find(R"("id":2)"), std::string::npos) << deep.content;
    // The one that reads: the name decoded exactly once.
    QVEDraw3dDocument doc;
    std::istringstream in(cases[1].text);
    doc.readFrom(in);
    EXPECT_FALSE(in.fail());
    ASSERT_EQ(doc.m_objects.size(), 1u);
    EXPECT_EQ(doc.m_objects[0]->m_name, "Tr\xC3\xA4ger \"A\"\\1");
}

// Broken files: the one pass prints nothing, the reader of the whole
// prints its one parse-error line and keeps what it read before a failure.
TEST_F(DocumentStream, BrokenFilesGiveTheWholeReadersMessagesAndContent)
{
    const struct
    {
        const char *label;
        std::string text;
    } cases[] = {
        {"syntax error after streamed elements",
         R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL", "name": "\"x\""}, {"id": 2, "type": "NULL"},
             {"id": 3 "type": "NULL"}]}])"},
        {"missing member after streamed elements",
         R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL", "name": "a\tb"}, {"id": 2, "type": "part", "prim": "box"}]}])"},
        {"wrong kind", R"([{"type": "objects", "parts": [{"id": "1", "type": "NULL"}]}])"},
        {"not an object", R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}, 7]}])"},
        {"trailing text", R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]}] x)"},
        {"cut short", R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"})"},
        {"empty", ""},
        {"nesting too deep", [] {
             std::string t = R"([{"type": "objects", "parts": [)";
             for (int i = 0; i < QVEDraw3dDocument::MaxNesting + 1; ++i)
                 t += R"({"type": "assembly", "parts": [)";
             for (int i = 0; i < QVEDraw3dDocument::MaxNesting + 1; ++i)
                 t += "]}";
             return t + "]}]";
         }()},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(streams(c.text)) << c.label;
        expectSameOutcome(c.text, c.label);
        EXPECT_FALSE(viaReadFrom(c.text).ok) << c.label;
    }
    const Outcome syntax = viaReadFrom(cases[0].text);
    EXPECT_EQ(syntax.printed.rfind("JSON parse error: ", 0), 0u) << syntax.printed;
    EXPECT_EQ(syntax.printed.find('\n'), syntax.printed.size() - 1) << "one line";
    const Outcome member = viaReadFrom(cases[1].text);
    EXPECT_EQ(member.printed, "");
    EXPECT_NE(member.content.find(R"("name":"a\tb")"), std::string::npos) << member.content;
}

// A stream that cannot go back is read by the reader of the whole alone.
TEST_F(DocumentStream, StreamsThatCannotSeekAreStillRead)
{
    struct Forward : std::streambuf
    {
        explicit Forward(std::string text) : m_text(std::move(text))
        {
            setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        }
        std::string m_text;
    };
    QVEDraw3dDocument generated;
    generateDocument(generated, 30);
    std::string text;
    ASSERT_TRUE(generated.toJson(text, QVEDraw3dJsonWriteOptions()));
    Forward buffer(text);
    std::istream in(&buffer);
    QVEDraw3dDocument doc;
    doc.readFrom(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(canonical(doc), canonical(generated));
}

// Long files (thousands of elements, parsed on a second thread ahead of the
// reader, in batches used again and again): the same documents as the reader
// of the whole, also where the text or the reader gives up early, midway or
// at the very end, while the parsing thread is ahead or waiting.
TEST_F(DocumentStream, LongFilesReadOnTwoThreadsAsOnOne)
{
    QVEDraw3dDocument generated;
    generateDocument(generated, 6000);
    std::string text;
    ASSERT_TRUE(generated.toJson(text, QVEDraw3dJsonWriteOptions()));
    ASSERT_GT(text.size(), size_t(1) << 20);
    // Positions of element heads, to break the text there.
    std::vector<size_t> heads;
    for (size_t at = text.find("\"id\": "); at != std::string::npos; at = text.find("\"id\": ", at + 1))
        heads.push_back(at);
    ASSERT_GT(heads.size(), 3000u);
    auto broken = [&](size_t head, const char *with) {
        std::string t = text;
        return t.replace(heads[head], 5, with);
    };
    const struct
    {
        const char *label;
        std::string text;
        bool reads;
    } cases[] = {
        {"written", text, true},
        {"compact", canonical(generated), true},
        {"a second object list after it", text.substr(0, text.size() - 1) + R"(, {"type": "objects", "parts": [{"id": 1, "type": "NULL"}]}])", true},
        {"wrong kind near the start", broken(3, R"("id": "7", "x")"), false},
        {"wrong kind midway", broken(heads.size() / 2, R"("id": "7", "x")"), false},
        {"syntax error midway", broken(heads.size() / 2, R"("id" 1, )"), false},
        {"wrong kind in the last element", broken(heads.size() - 1, R"("id": "7", "x")"), false},
        {"unknown group after the lists", text.substr(0, text.size() - 1) + R"(, {"type": "x", "parts": []}])", false},
        {"trailing text", text + " x", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(streams(c.text), c.reads) << c.label;
        expectSameOutcome(c.text, c.label);
    }
}
