// Random mutations of the fixtures with a fixed seed: bit flips, byte
// changes, truncations, splices, duplicated pieces and deep nesting. The
// oracle: no crash, every object given back, and a text that reads is
// written to a form that reads back to the very same text. Run it in the
// sanitizer build (TROV_SANITIZE=ON) to catch memory faults as well.
#include "doc_test_util.h"
#include "doc_tool.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "model_test.h"

#include <random>

namespace {

class Mutator
{
public:
    Mutator(std::vector<std::string> seeds, unsigned seed) : m_seeds(std::move(seeds)), m_random(seed) {}

    std::string next()
    {
        std::string s = m_seeds[pick(m_seeds.size())];
        const int rounds = pick(3) == 0 ? 2 : 1;
        for (int i = 0; i < rounds && !s.empty(); ++i)
            mutate(s);
        return s;
    }

private:
    size_t pick(size_t n) { return n ? m_random() % n : 0; }

    void mutate(std::string &s)
    {
        static const char kTokens[] = "[]{},:\"0123456789.-eE \\u";
        switch (pick(8)) {
        case 0: // flip one bit
            s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
            break;
        case 1: // one byte becomes a JSON token character
            s[pick(s.size())] = kTokens[pick(sizeof kTokens - 1)];
            break;
        case 2: // truncate
            s.resize(pick(s.size()));
            break;
        case 3: { // splice a piece of another seed in
            const std::string &other = m_seeds[pick(m_seeds.size())];
            const size_t from = pick(other.size());
            const size_t len = pick(std::min<size_t>(200, other.size() - from) + 1);
            s.insert(pick(s.size() + 1), other, from, len);
            break;
        }
        case 4: { // duplicate a piece of itself
            const size_t from = pick(s.size());
            const size_t len = pick(std::min<size_t>(120, s.size() - from) + 1);
            s.insert(pick(s.size() + 1), s.substr(from, len));
            break;
        }
        case 5: { // delete a piece
            const size_t from = pick(s.size());
            s.erase(from, pick(std::min<size_t>(40, s.size() - from) + 1));
            break;
        }
        case 6: { // change a number
            const size_t at = s.find_first_of("0123456789", pick(s.size()));
            if (at != std::string::npos) {
                static const char *const kNumbers[] = {"0", "1", "2", "-1", "3000000000", "1.5", "1e308", "16", "7"};
                s.replace(at, 1, kNumbers[pick(9)]);
            }
            break;
        }
        default: { // deep nesting: wrap a piece in many brackets
            const size_t levels = 200 + pick(5000);
            const size_t at = pick(s.size() + 1);
            const bool objects = pick(2) == 0;
            std::string open, close;
            for (size_t i = 0; i < levels; ++i) {
                open += objects ? R"({"type": "assembly", "parts": [)" : "[";
                close += objects ? "]}" : "]";
            }
            s.insert(at, open + close);
            break;
        }
        }
    }

    std::vector<std::string> m_seeds;
    std::mt19937 m_random;
};

} // namespace

class DocumentFuzz : public ModelTest {};

TEST_F(DocumentFuzz, MutatedFixturesNeverCrashLeakOrDriftOnRewrite)
{
    QVEDraw3dDocument generated;
    generateDocument(generated, 60);
    QVEDraw3dJsonWriteOptions compactOptions;
    compactOptions.pretty = false;
    std::string generatedText;
    ASSERT_TRUE(generated.toJson(generatedText, compactOptions));
    std::vector<std::string> seeds = {fixture("document.json"), fixture("document_source.json"), generatedText,
                                      R"([{"type": "tools", "parts": [{"id": 1, "type": "appearance", "state": 2}]},)"
                                      R"({"type": "objects", "parts": [{"id": 2, "type": "reference", "refid": 3}]}])"};

    Mutator mutator(seeds, 20261213u);
    int readable = 0;
    const QVEDraw3dJsonWriteOptions options;
    // The parse error lines are captured; so would be the test's own
    // failure messages, so a fault is only noted in the loop and reported
    // after the capture has ended.
    std::string fault, faultInput;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 6000 && fault.empty(); ++i) {
        const std::string text = mutator.next();
        const int live = QVEDraw3dBaseObject::liveObjects();
        {
            QVEDraw3dDocument doc;
            if (doc.fromJson(text.data(), text.size())) {
                ++readable;
                std::string first, second;
                QVEDraw3dDocument back;
                if (!doc.toJson(first, options))
                    fault = "a document that was read could not be written";
                else if (!back.fromJson(first.data(), first.size()))
                    fault = "the written text does not read back:\n" + first;
                else if (!back.toJson(second, options) || first != second)
                    fault = "the text changed on the second round:\n" + first + "\n---\n" + second;
            }
        }
        if (fault.empty() && QVEDraw3dBaseObject::liveObjects() != live)
            fault = "drawing objects leaked or freed twice";
        if (!fault.empty())
            faultInput = text;
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fault.empty()) << fault << "\nmutated input:\n" << faultInput;
    // The mutations must keep a fair share readable, or the oracle would
    // hardly ever get past the parser.
    std::printf("%d of 6000 mutated texts were readable\n", readable);
    EXPECT_GT(readable, 600);
}
