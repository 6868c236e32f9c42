#include "draw3d/json.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The parser hands every number over as its text; it is converted here,
// correctly rounded, so that any number the writer prints (the shortest
// text of a double) reads back as the very same double. The parser's own
// conversion is either not exact (default) or, in its exact mode, wrong for
// some texts (a zero with many digits). Kinds stay as the parser would give
// them: an integer that fits 32 bits signed or unsigned, then 64 bits, then
// a double.
template <typename Document> struct DomBuilderOf
{
    Document &d;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

    bool Null() { return d.Null(); }
    bool Bool(bool b) { return d.Bool(b); }
    bool Int(int i) { return d.Int(i); }
    bool Uint(unsigned u) { return d.Uint(u); }
    bool Int64(int64_t i) { return d.Int64(i); }
    bool Uint64(uint64_t u) { return d.Uint64(u); }
    bool Double(double v) { return d.Double(v); }
    bool String(const char *s, rapidjson::SizeType n, bool copy) { return d.String(s, n, copy); }
    bool StartObject() { return d.StartObject(); }
    bool Key(const char *s, rapidjson::SizeType n, bool copy) { return d.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { return d.EndObject(n); }
    bool StartArray() { return d.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return d.EndArray(n); }

    bool RawNumber(const char *s, rapidjson::SizeType n, bool)
    {
        const char *end = s + n;
        // Most numbers of a document are short: up to fifteen digits, with
        // or without a point, no exponent. Integers of that size fit 64
        // bits and get the kind the long way gives them. A decimal's digits
        // as an integer are exact in a double, and so is the power of ten
        // it is divided by: the one division rounds once, and so correctly,
        // as from_chars does.
        if (n <= 17) {
            const bool negative = *s == '-';
            uint64_t mantissa = 0;
            int digits = 0, decimals = 0;
            bool point = false, plain = true;
            for (const char *p = negative ? s + 1 : s; p < end; ++p) {
                const char c = *p;
                if (c >= '0' && c <= '9') {
                    mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
                    ++digits;
                    decimals += point;
                } else if (c == '.' && !point) {
                    point = true;
                } else {
                    plain = false;
                    break;
                }
            }
            if (plain && digits > 0 && digits <= 15) {
                if (!point) {
                    if (negative) {
                        const int64_t v = -static_cast<int64_t>(mantissa);
                        if (v >= std::numeric_limits<int32_t>::min())
                            return d.Int(static_cast<int32_t>(v));
                        return d.Int64(v);
                    }
                    if (mantissa <= std::numeric_limits<uint32_t>::max())
                        return d.Uint(static_cast<uint32_t>(mantissa));
                    return d.Uint64(mantissa);
                }
                const double v = static_cast<double>(mantissa) / kPowers[decimals];
                return d.Double(negative ? -v : v);
            }
        }
        const bool integer = std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
        if (integer) {
            if (*s == '-') {
                int64_t v = 0;
                if (std::from_chars(s, end, v).ec == std::errc()) {
                    if (v >= std::numeric_limits<int32_t>::min())
                        return d.Int(static_cast<int32_t>(v));
                    return d.Int64(v);
                }
            } else {
                uint64_t v = 0;
                if (std::from_chars(s, end, v).ec == std::errc()) {
                    if (v <= std::numeric_limits<uint32_t>::max())
                        return d.Uint(static_cast<uint32_t>(v));
                    return d.Uint64(v);
                }
            }
        }
        double v = 0.0;
        const auto [ptr, ec] = std::from_chars(s, end, v);
        if (ec == std::errc::result_out_of_range)
            v = outOfRange(s, end);
        return d.Double(v);
    }

    // A number beyond the range of a double: zero when it is too small,
    // infinity when too large (which no reader of a value accepts).
    static double outOfRange(const char *s, const char *end)
    {
        const bool negative = *s == '-';
        const char *mantissaEnd = std::find_if(s, end, [](char c) { return c == 'e' || c == 'E'; });
        // Decimal order of the mantissa: digits before the point (without
        // leading zeros), or minus the zeros right after it.
        long order = 0;
        bool seenNonZero = false, afterPoint = false;
        for (const char *p = s; p < mantissaEnd; ++p) {
            if (*p == '.') {
                afterPoint = true;
            } else if (*p >= '0' && *p <= '9') {
                if (*p != '0' && !seenNonZero) {
                    seenNonZero = true;
                    if (afterPoint)
                        break;
                }
                if (seenNonZero && !afterPoint)
                    ++order;
                else if (!seenNonZero && afterPoint)
                    --order;
            }
        }
        long exponent = 0;
        if (mantissaEnd < end) {
            const char *p = mantissaEnd + 1;
            const bool negExp = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+'))
                ++p;
            for (; p < end && exponent < 100000; ++p)
                exponent = exponent * 10 + (*p - '0');
            if (negExp)
                exponent = -exponent;
        }
        const double magnitude = seenNonZero && order + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
};

using DomBuilder = DomBuilderOf<rapidjson::Document>;

// The parse stack of a stream's elements: one block for the whole stream.
// A document lets go of its stack after every parse (rapidjson frees it
// through the static Free), so each element would take a new block from
// the heap; here Free keeps it and the block is the allocator's until its
// end. The stack holds one block at a time, and only a larger one replaces
// it.
class KeptStackAllocator
{
public:
    static const bool kNeedFree = true;
    KeptStackAllocator() = default;
    KeptStackAllocator(const KeptStackAllocator &) = delete;
    KeptStackAllocator &operator=(const KeptStackAllocator &) = delete;
    ~KeptStackAllocator() { std::free(m_block); }

    void *Malloc(size_t size) { return Realloc(nullptr, 0, size); }
    void *Realloc(void *original, size_t originalSize, size_t newSize)
    {
        if (newSize > m_size) {
            void *block = std::malloc(newSize);
            if (!block)
                return nullptr;
            if (original && originalSize)
                std::memcpy(block, original, std::min(originalSize, newSize));
            std::free(m_block);
            m_block = block;
            m_size = newSize;
        }
        return newSize ? m_block : nullptr;
    }
    static void Free(void *) {}

private:
    void *m_block = nullptr;
    size_t m_size = 0;
};

// A text parsed in place: strings are unescaped where they stand and the
// tree points into the text, so no string is copied. The text ends in NUL.
class InSituText : public rapidjson::InsituStringStream
{
public:
    InSituText(char *text, size_t length) : rapidjson::InsituStringStream(text), m_end(text + length) {}

    // The first byte from p on that is no JSON white space (the closing NUL
    // at the latest). A document file is indented: after most tokens comes
    // one blank or none, and a line break is followed by a run of spaces,
    // taken sixteen bytes at a time. A byte above the blank ends the skip
    // with one comparison.
    char *skipBlank(char *p) const
    {
        auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        if (static_cast<unsigned char>(*p) > ' ' || !blank(*p))
            return p;
        ++p;
        if (static_cast<unsigned char>(*p) > ' ')
            return p;
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi8(' ');
        while (m_end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space))) & 0xffffu;
            if (!other) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(other);
            // A line break or tab within the run: the run goes on after it.
            if (!blank(*p))
                return p;
            ++p;
        }
#endif
        while (blank(*p))
            ++p;
        return p;
    }

    const char *end() const { return m_end; }

private:
    const char *m_end;
};

} // namespace

namespace rapidjson {
// The parser copies the stream while it reads a value and puts it back
// after (it takes the start of an in-place number from the original).
template <> struct StreamTraits<InSituText>
{
    enum { copyOptimization = 1 };
};
template <> inline void SkipWhitespace(InSituText &is)
{
    is.src_ = is.skipBlank(is.src_);
}
// The bytes of a string up to its first quote, backslash or control byte,
// moved to where the unescaped string is being written (nothing moves
// before the first escape): sixteen at a time where the text has them,
// then one by one. The parser goes on from that byte as it would have
// after taking the bytes one by one itself.
template <>
template <>
inline void GenericReader<UTF8<>, UTF8<>, CrtAllocator>::ScanCopyUnescapedString<InSituText, InSituText>(InSituText &is,
                                                                                                         InSituText &)
{
    char *p = is.src_;
    char *q = is.dst_;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x19);
    while (is.end() - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask) {
            const unsigned n = static_cast<unsigned>(__builtin_ctz(mask));
            if (p != q)
                std::memmove(q, p, n);
            is.src_ = p + n;
            is.dst_ = q + n;
            return;
        }
        if (p != q)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(q), bytes);
        p += 16;
        q += 16;
    }
#endif
    // The text ends in NUL, a control byte: the loop stops there at the latest.
    while (*p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        *q++ = *p++;
    is.src_ = p;
    is.dst_ = q;
}
} // namespace rapidjson

namespace {

struct Parse
{
    const char *text;
    size_t length;
    char *inSitu; // the same text, to be parsed in place; null: copy it
    rapidjson::ParseResult result;

    bool operator()(rapidjson::Document &d)
    {
        // Strict JSON as by default; iterative so that deeply nested input
        // costs heap, never the call stack. Grammar and error codes are the
        // same; numbers come as text (see DomBuilder).
        constexpr unsigned kFlags =
            rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        rapidjson::Reader reader(nullptr, 1024);
        DomBuilder builder{d};
        if (inSitu) {
            InSituText in(inSitu, length);
            result = reader.Parse<kFlags | rapidjson::kParseInsituFlag>(in, builder);
        } else {
            rapidjson::MemoryStream memory(text, length);
            rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(memory);
            result = reader.Parse<kFlags>(in, builder);
        }
        return !result.IsError();
    }
};

} // namespace

// ---------------------------------------------------------------- reader

struct QVEDraw3dJsonReader::Dom
{
    rapidjson::Document document; // memory pool of 64 KiB chunks, parse stack 1024 bytes
};

struct QVEDraw3dJsonReader::Frame
{
    enum State : int { NotEntered = 0, Entered = 1, Exhausted = 2 };
    const rapidjson::Value *value;
    int state;
    unsigned index; // arrays: the element whose frame lies above this one
    // Entered objects: one bit (keyBit) per member name. Most look-ups ask
    // for a member the object does not have; a clear bit answers them
    // without comparing a single name.
    uint64_t keys;
};

namespace {

// The value of the first member of that name (same length, same bytes) of
// an entered object; none when it has no such member.
const rapidjson::Value *findMember(const rapidjson::Value &object, uint64_t keys, const char *name, size_t length)
{
    if (!(keys & (uint64_t(1) << QVEDraw3dJsonReader::keyBit(name, length))))
        return nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (it->name.GetStringLength() == length && std::memcmp(it->name.GetString(), name, length) == 0)
            return &it->value;
    }
    return nullptr;
}

} // namespace

struct QVEDraw3dJsonReader::Stack
{
    std::vector<Frame> frames;
};

namespace {

// Where the scan of a group stream hands what it finds, in text order: the
// head of each group and each element, parsed.
class GroupSink
{
public:
    virtual ~GroupSink() = default;
    // A group of this type whose elements stand under the member key; false:
    // the scan gives up.
    virtual bool group(const char *type, size_t typeLength, const char *key, size_t keyLength) = 0;
    // The pool the next element's tree is made in.
    virtual rapidjson::MemoryPoolAllocator<> &pool() = 0;
    // One element's tree, made in pool(); the sink may take its value over
    // (it is left null then). False: the scan gives up.
    virtual bool element(rapidjson::Value &tree) = 0;
};

// The scan of a group stream front to back: the frame of groups and element
// lists strictly (any other text, however valid, is left to the reader of
// the whole), and each element parsed alone, in place, by the parser and
// with the numbers of the reader of the whole.
class GroupScanner
{
public:
    GroupScanner(char *text, size_t length, GroupSink &sink) : m_text(text, length), m_sink(sink), m_parser(nullptr, 1024) {}

    // [ {"type": "...", "<list>": [ element, ... ]}, ... ] and the end.
    bool run()
    {
        if (!take('['))
            return false;
        if (!take(']')) {
            do {
                if (!group())
                    return false;
            } while (take(','));
            if (!take(']'))
                return false;
        }
        blank();
        // The text's own end, not a NUL within it: every other NUL stops the
        // scan where it stands, as no token goes on over one.
        return m_text.src_ == m_text.end();
    }

private:
    static constexpr int kMaxElementDepth = 1024;
    static constexpr size_t kStack = 4096;
    using Element = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, KeptStackAllocator>;

    void blank() { rapidjson::SkipWhitespace(m_text); }
    // The byte c after blanks, taken; false (nothing taken) for another.
    bool take(char c)
    {
        blank();
        if (m_text.Peek() != c)
            return false;
        m_text.Take();
        return true;
    }
    // A string without escapes: its bytes; false for any other.
    bool plainString(const char *&begin, size_t &length)
    {
        if (!take('"'))
            return false;
        begin = m_text.src_;
        while (true) {
            const char c = m_text.Peek();
            if (c == '"')
                break;
            // Escapes, control bytes and the end are the whole reader's.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
                return false;
            m_text.Take();
        }
        length = static_cast<size_t>(m_text.src_ - begin);
        m_text.Take();
        return true;
    }
    bool key(const char *name)
    {
        const char *begin = nullptr;
        size_t length = 0;
        return plainString(begin, length) && length == std::strlen(name) && std::memcmp(begin, name, length) == 0 &&
               take(':');
    }
    bool group()
    {
        const char *type = nullptr, *list = nullptr;
        size_t typeLength = 0, listLength = 0;
        if (!take('{') || !key("type") || !plainString(type, typeLength) || !take(',') ||
            !plainString(list, listLength) || !take(':') || !m_sink.group(type, typeLength, list, listLength) ||
            !take('['))
            return false;
        if (!take(']')) {
            do {
                if (!element())
                    return false;
            } while (take(','));
            if (!take(']'))
                return false;
        }
        return take('}');
    }
    // One element: parsed alone, the parser stopping after its value. The
    // parser descends by calls here (its loop over an explicit stack costs
    // more per value), so the depth of an element is bounded: a deeper one
    // is left to the reader of the whole, which takes any depth without the
    // call stack. No document the reader accepts comes near the bound (a
    // level of drawing objects is two of JSON, and they end at 256).
    bool element()
    {
        blank();
        constexpr unsigned kFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseNumbersAsStringsFlag |
                                    rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseInsituFlag;
        struct Bounded : DomBuilderOf<Element>
        {
            using DomBuilder = DomBuilderOf<Element>;
            int depth = 0;
            bool StartObject() { return ++depth <= kMaxElementDepth && DomBuilder::StartObject(); }
            bool EndObject(rapidjson::SizeType n)
            {
                --depth;
                return DomBuilder::EndObject(n);
            }
            bool StartArray() { return ++depth <= kMaxElementDepth && DomBuilder::StartArray(); }
            bool EndArray(rapidjson::SizeType n)
            {
                --depth;
                return DomBuilder::EndArray(n);
            }
        };
        struct One
        {
            rapidjson::Reader &parser;
            InSituText &text;
            bool ok = false;
            bool operator()(Element &d)
            {
                Bounded builder{{d}};
                ok = !parser.Parse<kFlags>(text, builder).IsError();
                return ok;
            }
        } one{m_parser, m_text};
        Element tree(&m_sink.pool(), kStack, &m_stack);
        tree.Populate(one);
        return one.ok && m_sink.element(tree);
    }

    InSituText m_text;
    GroupSink &m_sink;
    KeptStackAllocator m_stack;
    rapidjson::Reader m_parser;
};

} // namespace

// A group stream read front to back, each element handed to the client as
// soon as it is parsed: on the caller's thread, or (two threads) scanned and
// parsed on a second thread while the client reads the elements parsed
// before, a few hundred elements at a time. The client sees the same calls
// in the same order either way, always on the caller's thread.
class QVEDraw3dJsonGroupStream
{
public:
    QVEDraw3dJsonGroupStream(QVEDraw3dJsonReader &reader, QVEDraw3dJsonGroupClient &client, char *text, size_t length)
        : m_reader(reader), m_client(client), m_text(text), m_length(length)
    {
    }

    bool run(QVEDraw3dJsonReader::Threads threads)
    {
        if (threads == QVEDraw3dJsonReader::Threads::Two) {
            std::unique_ptr<Pipeline> pipeline;
            try {
                pipeline = std::make_unique<Pipeline>(*this);
            } catch (const std::system_error &) {
                // No second thread to be had: the text is untouched yet.
                pipeline.reset();
            }
            if (pipeline)
                return pipeline->consume();
        }
        OneThread sink(*this);
        GroupScanner scanner(m_text, m_length, sink);
        return scanner.run();
    }

private:
    static constexpr size_t kPool = size_t(1) << 16;

    bool group(const char *type, size_t typeLength, const char *key, size_t keyLength)
    {
        const char *list = m_client.beginGroup(type, typeLength);
        return list && std::strlen(list) == keyLength && std::memcmp(list, key, keyLength) == 0;
    }
    bool element(const rapidjson::Value &tree)
    {
        m_reader.standOn(&tree);
        return m_client.element(m_reader);
    }

    // Everything on the caller's thread: one tree at a time, in one pool
    // used again for every element.
    class OneThread : public GroupSink
    {
    public:
        explicit OneThread(QVEDraw3dJsonGroupStream &stream) : m_stream(stream), m_buffer(new char[kPool]), m_pool(m_buffer.get(), kPool) {}
        bool group(const char *type, size_t typeLength, const char *key, size_t keyLength) override
        {
            return m_stream.group(type, typeLength, key, keyLength);
        }
        rapidjson::MemoryPoolAllocator<> &pool() override
        {
            m_pool.Clear();
            return m_pool;
        }
        bool element(rapidjson::Value &tree) override { return m_stream.element(tree); }

    private:
        QVEDraw3dJsonGroupStream &m_stream;
        std::unique_ptr<char[]> m_buffer;
        rapidjson::MemoryPoolAllocator<> m_pool;
    };

    // What the scanning thread has found: group heads and element trees in
    // text order, the trees in the batch's own pool.
    struct Batch
    {
        struct Item
        {
            const char *type = nullptr; // a group's head; null: an element
            size_t typeLength = 0;
            const char *key = nullptr;
            size_t keyLength = 0;
            rapidjson::Value tree;
        };
        std::unique_ptr<char[]> buffer{new char[kBatchPool]};
        rapidjson::MemoryPoolAllocator<> pool{buffer.get(), kBatchPool};
        std::vector<Item> items;
        bool last = false; // the scan ended with this batch
        bool scanned = false; // ... and the whole text had the layout
        // The first batches are short, so that the reader starts early;
        // then kBatchItems at most.
        bool full(unsigned handed) const
        {
            const size_t items = handed < 4 ? kFirstBatchItems << (2 * handed) : kBatchItems;
            return this->items.size() >= items || pool.Size() >= kBatchPool - kBatchPool / 4;
        }
    };
    static constexpr size_t kBatchPool = size_t(1) << 17;
    static constexpr size_t kBatchItems = 256;
    static constexpr size_t kFirstBatchItems = 4;
    static constexpr unsigned kBatches = 4;

    // The scanning thread fills batches in a ring of kBatches, the caller's
    // thread empties them in the same order. Counts of batches handed over
    // and given back, each changed by one thread only; a give-up of the
    // caller sets kStop in the count given back, which wakes the scanner.
    class Pipeline : public GroupSink
    {
    public:
        explicit Pipeline(QVEDraw3dJsonGroupStream &stream) : m_stream(stream), m_batches(kBatches)
        {
            for (Batch &b : m_batches)
                b.items.reserve(kBatchItems);
            m_thread = std::thread([this] { scan(); });
        }
        ~Pipeline()
        {
            // Also on the way out of an exception from the client.
            m_given.fetch_or(kStop, std::memory_order_release);
            m_given.notify_one();
            m_thread.join();
        }

        bool consume()
        {
            bool ok = true;
            for (unsigned n = 0;; ++n) {
                // Until the scanner has handed batch n over.
                unsigned handed = m_handed.load(std::memory_order_acquire);
                while (handed == n) {
                    m_handed.wait(handed, std::memory_order_acquire);
                    handed = m_handed.load(std::memory_order_acquire);
                }
                Batch &b = m_batches[n % kBatches];
                for (Batch::Item &item : b.items) {
                    ok = item.type ? m_stream.group(item.type, item.typeLength, item.key, item.keyLength)
                                   : m_stream.element(item.tree);
                    if (!ok)
                        break;
                }
                const bool last = b.last;
                ok = ok && (!last || b.scanned);
                if (!ok || last)
                    return ok;
                m_given.fetch_add(1, std::memory_order_release);
                m_given.notify_one();
            }
        }

    private:
        static constexpr unsigned kStop = 1u << 31;

        bool group(const char *type, size_t typeLength, const char *key, size_t keyLength) override
        {
            Batch::Item &item = m_current->items.emplace_back();
            item.type = type;
            item.typeLength = typeLength;
            item.key = key;
            item.keyLength = keyLength;
            return next();
        }
        rapidjson::MemoryPoolAllocator<> &pool() override { return m_current->pool; }
        bool element(rapidjson::Value &tree) override
        {
            m_current->items.emplace_back().tree = tree; // taken over: tree is null now
            return next();
        }
        // A full batch handed over and the next one taken; false when the
        // caller has given up.
        bool next()
        {
            if (!m_current->full(m_handedHere))
                return true;
            hand(false, false);
            return take();
        }
        // The batch to fill after those handed over, once it is given back
        // (false: the caller gave up).
        bool take()
        {
            unsigned given = m_given.load(std::memory_order_acquire);
            while (!(given & kStop) && m_handedHere - given >= kBatches) {
                m_given.wait(given, std::memory_order_acquire);
                given = m_given.load(std::memory_order_acquire);
            }
            if (given & kStop)
                return false;
            m_current = &m_batches[m_handedHere % kBatches];
            m_current->items.clear();
            m_current->pool.Clear();
            return true;
        }
        void hand(bool last, bool scanned)
        {
            m_current->last = last;
            m_current->scanned = scanned;
            ++m_handedHere;
            m_handed.store(m_handedHere, std::memory_order_release);
            m_handed.notify_one();
        }
        void scan()
        {
            bool scanned = false;
            if (take()) {
                try {
                    GroupScanner scanner(m_stream.m_text, m_stream.m_length, *this);
                    scanned = scanner.run();
                } catch (...) {
                    // No memory for a batch: the read of the whole decides.
                    scanned = false;
                }
                if (!(m_given.load(std::memory_order_acquire) & kStop))
                    hand(true, scanned);
            }
        }

        QVEDraw3dJsonGroupStream &m_stream;
        std::vector<Batch> m_batches;
        Batch *m_current = nullptr;
        unsigned m_handedHere = 0; // the scanner's own count
        std::atomic<unsigned> m_handed{0};
        std::atomic<unsigned> m_given{0};
        std::thread m_thread;
    };

    QVEDraw3dJsonReader &m_reader;
    QVEDraw3dJsonGroupClient &m_client;
    char *m_text;
    size_t m_length;
};

QVEDraw3dJsonReader::QVEDraw3dJsonReader(const char *text, QVEDraw3dJsonContext *context) : m_context(context)
{
    parse(text ? text : "", text ? std::strlen(text) : 0, nullptr);
}

QVEDraw3dJsonReader::QVEDraw3dJsonReader(const char *text, size_t length, QVEDraw3dJsonContext *context)
    : m_context(context)
{
    parse(text ? text : "", text ? length : 0, nullptr);
}

QVEDraw3dJsonReader::QVEDraw3dJsonReader(InSitu, char *text, size_t length, QVEDraw3dJsonContext *context)
    : m_context(context)
{
    // In place the parser stops at the first NUL; a text with a NUL before
    // its end must fail as the copying parser fails it.
    if (text && text[length] == '\0' && !std::memchr(text, '\0', length))
        parse(text, length, text);
    else
        parse(text ? text : "", text ? length : 0, nullptr);
}

QVEDraw3dJsonReader::QVEDraw3dJsonReader(Stream, QVEDraw3dJsonContext *context) : m_context(context)
{
    m_stack = new Stack;
    m_stack->frames.reserve(32);
}

void QVEDraw3dJsonReader::standOn(const void *value)
{
    m_stack->frames.clear();
    m_stack->frames.push_back({static_cast<const rapidjson::Value *>(value), Frame::NotEntered, 0, 0});
    m_enteredKeys = 0;
}

bool QVEDraw3dJsonReader::streamGroups(char *text, size_t length, QVEDraw3dJsonGroupClient &client, Threads threads)
{
    // A NUL within the text fails the scan where it stands (no search for
    // one beforehand: that would be one more pass over the whole text).
    if (m_failed || !m_stack || !text || text[length] != '\0')
        return false;
    // The grammar and the numbers of the reader of the whole (Parse):
    // what passes here passes there.
    QVEDraw3dJsonGroupStream stream(*this, client, text, length);
    const bool ok = stream.run(threads);
    m_stack->frames.clear();
    m_enteredKeys = 0;
    return ok && !m_failed;
}

QVEDraw3dJsonReader::~QVEDraw3dJsonReader()
{
    delete m_stack;
    delete m_dom;
}

void QVEDraw3dJsonReader::parse(const char *text, size_t length, char *inSitu)
{
    m_dom = new Dom;
    Parse parse{text, length, inSitu, rapidjson::ParseResult()};
    m_dom->document.Populate(parse);
    if (parse.result.IsError()) {
        m_failed = true;
        m_parseCode = static_cast<unsigned>(parse.result.Code());
        m_parseOffset = parse.result.Offset();
        std::printf("JSON parse error: %s (%u)\n", rapidjson::GetParseError_En(parse.result.Code()),
                    static_cast<unsigned>(m_parseOffset));
        return;
    }
    m_stack = new Stack;
    m_stack->frames.reserve(32);
    m_stack->frames.push_back({&m_dom->document, Frame::NotEntered, 0, 0});
}

size_t QVEDraw3dJsonReader::depth() const
{
    return m_stack ? m_stack->frames.size() : 0;
}

void QVEDraw3dJsonReader::beginObject()
{
    beginObjectFields(nullptr, nullptr);
}

QVEDraw3dJsonReader::FieldSet::FieldSet(const Field *f, size_t n) : fields(f), count(n < 16 ? n : 16)
{
    std::fill(std::begin(slot), std::end(slot), static_cast<signed char>(-1));
    for (size_t i = 0; i < count; ++i) {
        lengths[i] = std::strlen(fields[i].name);
        const unsigned bit = keyBit(fields[i].name, lengths[i]);
        mask |= uint64_t(1) << bit;
        slot[bit] = slot[bit] == -1 ? static_cast<signed char>(i) : static_cast<signed char>(-2);
    }
}

namespace {

// The field of the set a member of that name, length and bit stands for
// (set.count for none).
[[gnu::always_inline]] inline size_t fieldOfMember(const QVEDraw3dJsonReader::FieldSet &set, const char *name, size_t length, unsigned bit)
{
    if (!(set.mask & (uint64_t(1) << bit)))
        return set.count;
    // Member names are a few bytes: compared here, not by a call, four or
    // eight bytes at once from both ends where they are as long.
    auto same = [&](size_t f) {
        if (set.lengths[f] != length)
            return false;
        const char *want = set.fields[f].name;
        auto same8 = [](const char *a, const char *b) {
            uint64_t x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            return x == y;
        };
        auto same4 = [](const char *a, const char *b) {
            uint32_t x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x == y;
        };
        if (length >= 8 && length <= 16)
            return same8(want, name) && same8(want + length - 8, name + length - 8);
        if (length >= 4 && length < 8)
            return same4(want, name) && same4(want + length - 4, name + length - 4);
        for (size_t i = 0; i < length; ++i)
            if (want[i] != name[i])
                return false;
        return true;
    };
    if (set.slot[bit] >= 0) {
        const size_t f = static_cast<size_t>(set.slot[bit]);
        return same(f) ? f : set.count;
    }
    size_t f = 0;
    while (f < set.count && !(QVEDraw3dJsonReader::keyBit(set.fields[f].name, set.lengths[f]) == bit && same(f)))
        ++f;
    return f;
}

// The member's value into the field's (the first member of the name wins);
// false when it is of another kind than the field's.
[[gnu::always_inline]] inline bool takeField(const QVEDraw3dJsonReader::Field &field, QVEDraw3dJsonReader::FieldValue &value, const rapidjson::Value &v)
{
    if (value.present)
        return true;
    value.present = true;
    if (field.kind == QVEDraw3dJsonReader::Field::Int) {
        if (!v.IsInt())
            return false;
        value.number = v.GetInt();
        return true;
    }
    if (!v.IsString())
        return false;
    value.text = v.GetString();
    value.textLength = v.GetStringLength();
    // Up to the first NUL (an escaped \u0000), as read() into a string.
    if (const void *nul = std::memchr(value.text, '\0', value.textLength))
        value.textLength = static_cast<size_t>(static_cast<const char *>(nul) - value.text);
    return true;
}

} // namespace

void QVEDraw3dJsonReader::readFields(const FieldSet &set, FieldValue *values)
{
    for (size_t f = 0; f < set.count; ++f)
        values[f] = FieldValue();
    if (m_failed || m_stack->frames.empty())
        return;
    const Frame &top = m_stack->frames.back();
    // Where optionalKey finds nothing, nothing is read.
    if (!top.value->IsObject() || top.state != Frame::Entered || !(set.mask & top.keys))
        return;
    for (auto it = top.value->MemberBegin(); it != top.value->MemberEnd(); ++it) {
        const size_t length = it->name.GetStringLength();
        const char *name = it->name.GetString();
        const size_t f = fieldOfMember(set, name, length, keyBit(name, length));
        if (f < set.count && !takeField(set.fields[f], values[f], it->value)) {
            m_failed = true;
            return;
        }
    }
}

void QVEDraw3dJsonReader::beginObject(const FieldSet &set, FieldValue *values)
{
    for (size_t f = 0; f < set.count; ++f)
        values[f] = FieldValue();
    beginObjectFields(&set, values);
}

QVEDraw3dJsonReader::Frame *QVEDraw3dJsonReader::unenteredTop(bool object)
{
    if (m_failed)
        return nullptr;
    if (m_stack->frames.empty()) {
        m_failed = true;
        return nullptr;
    }
    Frame &top = m_stack->frames.back();
    if (!(object ? top.value->IsObject() : top.value->IsArray()) || top.state != Frame::NotEntered) {
        m_failed = true;
        return nullptr;
    }
    return &top;
}

void QVEDraw3dJsonReader::beginObjectFields(const FieldSet *set, FieldValue *values)
{
    Frame *entered = unenteredTop(true);
    if (!entered)
        return;
    Frame &top = *entered;
    top.state = Frame::Entered;
    // The name mask, and in the same pass the fields asked for (none after
    // a member of the wrong kind: the reader has failed then).
    uint64_t keys = 0;
    bool fields = set != nullptr;
    for (auto it = top.value->MemberBegin(); it != top.value->MemberEnd(); ++it) {
        const size_t length = it->name.GetStringLength();
        const char *name = it->name.GetString();
        const unsigned bit = keyBit(name, length);
        keys |= uint64_t(1) << bit;
        if (!fields)
            continue;
        const size_t f = fieldOfMember(*set, name, length, bit);
        if (f < set->count && !takeField(set->fields[f], values[f], it->value)) {
            m_failed = true;
            fields = false;
        }
    }
    top.keys = keys;
    m_enteredKeys = keys;
}

bool QVEDraw3dJsonReader::hasMember(const char *name, size_t length) const
{
    if (m_failed || !name || m_stack->frames.empty())
        return false;
    const Frame &top = m_stack->frames.back();
    if (!top.value->IsObject() || top.state != Frame::Entered)
        return false;
    return findMember(*top.value, top.keys, name, length) != nullptr;
}

void QVEDraw3dJsonReader::key(const char *name, size_t length)
{
    if (m_failed)
        return;
    if (!name || m_stack->frames.empty()) {
        m_failed = true;
        return;
    }
    Frame &top = m_stack->frames.back();
    if (!top.value->IsObject() || top.state != Frame::Entered) {
        m_failed = true;
        return;
    }
    const rapidjson::Value *member = findMember(*top.value, top.keys, name, length);
    if (!member) {
        m_failed = true;
        return;
    }
    m_stack->frames.push_back({member, Frame::NotEntered, 0, 0});
    m_enteredKeys = 0;
}

bool QVEDraw3dJsonReader::optionalKey(const char *name, size_t length)
{
    if (m_failed || !name || m_stack->frames.empty())
        return false;
    Frame &top = m_stack->frames.back();
    if (!top.value->IsObject() || top.state != Frame::Entered)
        return false;
    const rapidjson::Value *member = findMember(*top.value, top.keys, name, length);
    if (!member)
        return false;
    m_stack->frames.push_back({member, Frame::NotEntered, 0, 0});
    m_enteredKeys = 0;
    return true;
}

void QVEDraw3dJsonReader::beginArray(unsigned &count)
{
    Frame *entered = unenteredTop(false);
    if (!entered)
        return;
    Frame &top = *entered;
    const rapidjson::Value *array = top.value;
    count = array->Size();
    if (count == 0) {
        top.state = Frame::Exhausted;
        return;
    }
    top.state = Frame::Entered;
    top.index = 0;
    m_stack->frames.push_back({&(*array)[0], Frame::NotEntered, 0, 0});
    m_enteredKeys = 0;
}

void QVEDraw3dJsonReader::endObject()
{
    if (m_failed)
        return;
    if (m_stack->frames.empty()) {
        m_failed = true;
        return;
    }
    const Frame &top = m_stack->frames.back();
    if (!top.value->IsObject() || top.state != Frame::Entered) {
        m_failed = true;
        return;
    }
    advance();
}

void QVEDraw3dJsonReader::endArray()
{
    if (m_failed)
        return;
    if (m_stack->frames.empty()) {
        m_failed = true;
        return;
    }
    const Frame &top = m_stack->frames.back();
    if (!top.value->IsArray() || top.state != Frame::Exhausted) {
        m_failed = true;
        return;
    }
    advance();
}

const void *QVEDraw3dJsonReader::scalarTop()
{
    if (m_failed)
        return nullptr;
    if (m_stack->frames.empty()) {
        m_failed = true;
        return nullptr;
    }
    return m_stack->frames.back().value;
}

void QVEDraw3dJsonReader::read(int &out)
{
    const auto *v = static_cast<const rapidjson::Value *>(scalarTop());
    if (!v)
        return;
    // Only what the parser holds as a signed 32-bit integer: 5.0 and
    // three billion are not ints.
    if (!v->IsInt()) {
        m_failed = true;
        return;
    }
    out = v->GetInt();
    advance();
}

void QVEDraw3dJsonReader::read(double &out)
{
    const auto *v = static_cast<const rapidjson::Value *>(scalarTop());
    if (!v)
        return;
    // A number beyond the range of a double is no value this archive hands
    // out.
    if (!v->IsNumber() || !std::isfinite(v->GetDouble())) {
        m_failed = true;
        return;
    }
    out = v->GetDouble();
    advance();
}

void QVEDraw3dJsonReader::read(std::string &out)
{
    const auto *v = static_cast<const rapidjson::Value *>(scalarTop());
    if (!v)
        return;
    if (!v->IsString()) {
        m_failed = true;
        return;
    }
    // Up to the first NUL: an escaped \u0000 ends the text.
    out.assign(v->GetString());
    advance();
}

void QVEDraw3dJsonReader::read(bool &out)
{
    const auto *v = static_cast<const rapidjson::Value *>(scalarTop());
    if (!v)
        return;
    if (!v->IsBool()) {
        m_failed = true;
        return;
    }
    out = v->GetBool();
    advance();
}

void QVEDraw3dJsonReader::read(unsigned &out)
{
    const auto *v = static_cast<const rapidjson::Value *>(scalarTop());
    if (!v)
        return;
    if (!v->IsUint()) {
        m_failed = true;
        return;
    }
    out = v->GetUint();
    advance();
}

void QVEDraw3dJsonReader::advance()
{
    std::vector<Frame> &frames = m_stack->frames;
    frames.pop_back();
    m_enteredKeys = 0;
    if (frames.empty())
        return;
    Frame &top = frames.back();
    if (!top.value->IsArray()) {
        if (top.value->IsObject() && top.state == Frame::Entered)
            m_enteredKeys = top.keys;
        return;
    }
    if (top.state != Frame::Entered) {
        m_failed = true;
        return;
    }
    if (top.index + 1 < top.value->Size()) {
        ++top.index;
        const rapidjson::Value *element = &(*top.value)[top.index];
        frames.push_back({element, Frame::NotEntered, 0, 0});
    } else {
        top.state = Frame::Exhausted;
    }
}

// ---------------------------------------------------------------- writer

struct QVEDraw3dJsonWriter::Impl
{
    using Pretty = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    using Compact = rapidjson::Writer<rapidjson::StringBuffer>;

    rapidjson::StringBuffer buffer{nullptr, 256};
    std::unique_ptr<Pretty> pretty;
    std::unique_ptr<Compact> compact;

    template <typename F> bool call(F &&f)
    {
        return pretty ? f(*pretty) : f(*compact);
    }
};

QVEDraw3dJsonWriter::QVEDraw3dJsonWriter(const QVEDraw3dJsonWriteOptions &options, QVEDraw3dJsonContext *context)
    : m_context(context), m_impl(new Impl)
{
    if (options.pretty) {
        m_impl->pretty = std::make_unique<Impl::Pretty>(m_impl->buffer);
        m_impl->pretty->SetIndent(' ', options.indent);
        m_impl->pretty->SetFormatOptions(rapidjson::kFormatSingleLineArray);
        m_impl->pretty->SetMaxDecimalPlaces(static_cast<int>(options.maxDecimalPlaces));
    } else {
        m_impl->compact = std::make_unique<Impl::Compact>(m_impl->buffer);
        m_impl->compact->SetMaxDecimalPlaces(static_cast<int>(options.maxDecimalPlaces));
    }
}

QVEDraw3dJsonWriter::~QVEDraw3dJsonWriter()
{
    delete m_impl;
}

void QVEDraw3dJsonWriter::beginObject()
{
    m_ok = m_impl->call([](auto &w) { return w.StartObject(); }) && m_ok;
}

void QVEDraw3dJsonWriter::endObject()
{
    m_ok = m_impl->call([](auto &w) { return w.EndObject(); }) && m_ok;
}

void QVEDraw3dJsonWriter::beginArray(unsigned &)
{
    m_ok = m_impl->call([](auto &w) { return w.StartArray(); }) && m_ok;
}

void QVEDraw3dJsonWriter::endArray()
{
    m_ok = m_impl->call([](auto &w) { return w.EndArray(); }) && m_ok;
}

void QVEDraw3dJsonWriter::key(const char *name)
{
    const rapidjson::SizeType n = static_cast<rapidjson::SizeType>(std::strlen(name));
    m_ok = m_impl->call([&](auto &w) { return w.Key(name, n); }) && m_ok;
}

void QVEDraw3dJsonWriter::write(int value)
{
    m_ok = m_impl->call([&](auto &w) { return w.Int(value); }) && m_ok;
}

void QVEDraw3dJsonWriter::write(double value)
{
    // Without the NaN option the JSON writer refuses NaN and infinity after
    // it has already put out the separator: the text is broken from here on.
    m_ok = m_impl->call([&](auto &w) { return w.Double(value); }) && m_ok;
}

void QVEDraw3dJsonWriter::write(const std::string &value)
{
    const auto n = static_cast<rapidjson::SizeType>(value.size());
    m_ok = m_impl->call([&](auto &w) { return w.String(value.data(), n); }) && m_ok;
}

void QVEDraw3dJsonWriter::write(bool value)
{
    m_ok = m_impl->call([&](auto &w) { return w.Bool(value); }) && m_ok;
}

void QVEDraw3dJsonWriter::write(unsigned value)
{
    m_ok = m_impl->call([&](auto &w) { return w.Uint(value); }) && m_ok;
}

void QVEDraw3dJsonWriter::writeNull()
{
    m_ok = m_impl->call([](auto &w) { return w.Null(); }) && m_ok;
}

const char *QVEDraw3dJsonWriter::text() const
{
    return m_impl->buffer.GetString();
}

size_t QVEDraw3dJsonWriter::size() const
{
    return m_impl->buffer.GetSize();
}
