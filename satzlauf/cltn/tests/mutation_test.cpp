// Damaged stored streams: the golden streams of cltn-probe (and a stored
// array) cut short, with flipped bytes and with huge counts, read back with
// the plain readers and in a load context. Nothing may crash or leak (the
// sanitizer build watches), and a cut stream either fails or reads as the
// whole one did.
#include "cltn_test_util.h"
#include "cltn/context.h"
#include "cltn/parr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

// The stream a golden output shows after "text form (N bytes):" (as it
// stands) or "object form (N bytes):" (as hex).
std::string golden_stream(const char* file, const char* form)
{
    std::string all = Slurp(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + file);
    std::string head = std::string(form) + " form (";
    size_t at = all.find(head);
    if (at == std::string::npos)
        return "";
    size_t n = std::stoul(all.substr(at + head.size()));
    size_t body = all.find('\n', at) + 1;
    if (std::string(form) == "text")
        return all.substr(body, n);
    std::istringstream hex(all.substr(body));
    std::string out;
    unsigned v = 0;
    while (out.size() < n && (hex >> std::hex >> v))
        out += char(v);
    return out;
}

struct Stream {
    const char* name;
    std::string bytes;
    bool text;
    int reads;       // stored objects or references in it
    bool references; // read in a load context
};

// What reading gave: one word per read, then whether the stream failed.
// The objects read are deleted.
std::string read_all(const Stream& s, const std::string& bytes)
{
    Obj_Stream_Reset();
    ThingLoadContext load;
    ThingLoadContext* outer = Set_Thing_Load_Context(s.references ? &load : nullptr);
    std::istringstream text(bytes);
    std::stringbuf object(bytes);
    std::set<Thing*> got;
    std::map<Thing*, int> names;
    std::string out;
    for (int k = 0; k < s.reads; ++k) {
        Thing* t = s.text ? Read_Thing_Text_Ref(text) : Read_Thing_Object_Ref(object);
        if (t && !names.count(t))
            names[t] = int(names.size());
        out += t ? t->ClassDesc()->name + std::to_string(names[t]) : std::string("null");
        if (auto* c = t ? static_cast<CltnBase*>(t->CastTo(&CltnBase_Desc)) : nullptr)
            out += "(" + std::to_string(c->Count()) + ")";
        out += ' ';
        if (t)
            got.insert(t);
    }
    bool failed = s.text ? text.fail() : !Obj_Stream_Ok();
    out += failed ? "failed" : "good";
    for (Thing* t : got)
        delete t;
    Set_Thing_Load_Context(outer);
    Obj_Stream_Reset();
    return out;
}

std::vector<Stream> streams()
{
    Cltn_Startup();
    std::vector<Stream> all = {
        {"stream.txt text", golden_stream("stream.txt", "text"), true, 1, false},
        {"stream.txt object", golden_stream("stream.txt", "object"), false, 1, false},
        {"graph.txt", golden_stream("graph.txt", "text"), true, 5, true},
        {"graph_object.txt", golden_stream("graph_object.txt", "object"), false, 5, true},
    };
    PArrBase a;
    for (intptr_t v = 5; v <= 9; ++v)
        a.AddFirst(E(v));
    std::ostringstream text;
    Write_Thing_Text(text, &a);
    std::stringbuf bytes;
    Obj_Stream_Reset();
    Write_Thing_Object(bytes, &a);
    all.push_back({"array text", text.str(), true, 1, false});
    all.push_back({"array object", bytes.str(), false, 1, false});
    return all;
}

TEST(DamagedStreams, CutFlippedAndHugeCountsNeitherCrashNorLeak)
{
    RecordErrors rec; // a report would not end the run, but is counted below
    std::mt19937 rng(20261213);
    for (const Stream& s : streams()) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.bytes.empty());
        const std::string whole = read_all(s, s.bytes);
        ASSERT_EQ(whole.substr(whole.size() - 4), "good") << whole;

        // Cut short: the stream fails, or the cut lost nothing a reader needs.
        for (size_t n = 0; n < s.bytes.size(); ++n) {
            std::string got = read_all(s, s.bytes.substr(0, n));
            if (got.substr(got.size() - 4) == "good") {
                EXPECT_EQ(got, whole) << "cut at " << n;
            }
        }

        // Flipped bytes.
        for (int k = 0; k < 400; ++k) {
            std::string b = s.bytes;
            b[rng() % b.size()] ^= char(1 + rng() % 255);
            if (k % 2)
                b[rng() % b.size()] ^= char(1 + rng() % 255);
            read_all(s, b);
        }

        // Huge counts: every number of a text, every 4-byte window of an
        // object stream.
        if (s.text) {
            for (size_t at = 0; at < s.bytes.size(); ++at) {
                if (!isdigit(static_cast<unsigned char>(s.bytes[at])) ||
                    (at > 0 && isdigit(static_cast<unsigned char>(s.bytes[at - 1]))))
                    continue;
                size_t end = at;
                while (end < s.bytes.size() && isdigit(static_cast<unsigned char>(s.bytes[end])))
                    ++end;
                for (const char* huge : {"2147483647", "4294967296", "99999999999999", "536870912", "-2147483648"}) {
                    std::string b = s.bytes.substr(0, at) + huge + s.bytes.substr(end);
                    read_all(s, b);
                }
            }
        } else {
            for (size_t at = 0; at + 4 <= s.bytes.size(); ++at) {
                for (uint32_t huge : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x20000000u}) {
                    std::string b = s.bytes;
                    for (int i = 0; i < 4; ++i)
                        b[at + size_t(i)] = char(huge >> (8 * i));
                    read_all(s, b);
                }
            }
        }
    }
    // Failures are the streams' states alone: no error was raised.
    for (const RecordErrors::Raised& r : RecordErrors::log())
        ADD_FAILURE() << r.text;
}

} // namespace
