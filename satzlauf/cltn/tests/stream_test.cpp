// Object-stream primitives, plain-pointer entries, Thing transfers and the
// checks on stored hash tables.
#include "cltn_test_util.h"
#include "cltn/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Drives the library's object-stream and text-stream transfers through in-memory buffers and
// compares exact bytes, answers and error states. The object form reports failure through one flag
// shared by all object streams: a failed transfer clears it, Obj_Stream_Ok reads it and
// Obj_Stream_Reset sets it again. The fixture resets it around each test, so a test that ends with
// the flag cleared does not spoil the next one. The text form reports through the state of its own
// stream instead. Stored objects begin with a class name or number, by which the reader chooses
// what to make.
class Streams : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cltn_Startup();
        Obj_Stream_Reset();
    }
    void TearDown() override { Obj_Stream_Reset(); }
};

// Appends value by value because the expected data holds zero bytes, at which a string made from a
// plain C literal would end.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s += char(v);
    return s;
}

TEST_F(Streams, PrimitivesAreLittleEndianWithoutPadding)
{
    std::stringbuf out;
    EXPECT_TRUE(Obj_Write_Byte(out, 0xAB));
    EXPECT_TRUE(Obj_Write_One<int16_t>(out, -2));
    EXPECT_TRUE(Obj_Write_Int(out, 0x01020304));
    EXPECT_TRUE(Obj_Write_ULong(out, 0xFFFFFFFEu));
    EXPECT_TRUE(Obj_Write_One<float>(out, 1.0f));
    EXPECT_TRUE(Obj_Write_One<double>(out, -2.0));
    const uint16_t arr[2] = {0x1234, 0xBEEF};
    EXPECT_TRUE(Obj_Write_Array<uint16_t>(out, arr, 2));
    // The 27 bytes are 1 + 2 + 4 + 4 + 4 + 8 + 4, so nothing is inserted to align the wider
    // values. -2 as int16_t is 0xFFFE and gives FE FF; 1.0f is 0x3F800000 and gives 00 00 80 3F.
    EXPECT_EQ(out.str(), bytes({0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 0x34, 0x12, 0xEF, 0xBE}));

    std::stringbuf in(out.str());
    uint8_t b = 0;
    int16_t s = 0;
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    double d = 0;
    // The stream carries no type marks, so the reads have to repeat the order and widths of the
    // writes.
    EXPECT_TRUE(Obj_Read_Byte(in, b));
    EXPECT_TRUE(Obj_Read_One(in, s));
    EXPECT_TRUE(Obj_Read_Int(in, i));
    EXPECT_TRUE(Obj_Read_ULong(in, u));
    EXPECT_TRUE(Obj_Read_One(in, f));
    EXPECT_TRUE(Obj_Read_One(in, d));
    uint16_t* back = Obj_Read_New<uint16_t>(in, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(u, 0xFFFFFFFEu);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(back[1], 0xBEEF);
    // The array from Obj_Read_New belongs to the caller and is freed with delete[].
    delete[] back;
    EXPECT_EQ(Obj_Read_New<uint16_t>(in, 0), nullptr); // n = 0: nothing read
    EXPECT_TRUE(Obj_Stream_Ok());
}

TEST_F(Streams, OneShortReadDisablesEveryLaterTransfer)
{
    std::stringbuf shortIn(bytes({1, 2}));
    int32_t v = 77;
    // Two bytes are there and four are needed, which clears the shared flag.
    EXPECT_FALSE(Obj_Read_Int(shortIn, v));
    EXPECT_FALSE(Obj_Stream_Ok());
    std::stringbuf healthy;
    // The failure came from another buffer, yet this write is refused too, because the flag is not
    // kept per stream.
    EXPECT_FALSE(Obj_Write_Int(healthy, 5));
    EXPECT_TRUE(healthy.str().empty());
    std::stringbuf more(le32(9));
    EXPECT_FALSE(Obj_Read_Int(more, v));
    EXPECT_EQ(more.in_avail(), 4); // nothing consumed
    EXPECT_EQ(Obj_Read_Bytes_New(more, 4), nullptr);
    // A short array read frees what it had.
    Obj_Stream_Reset();
    // The flag has to be set again first; otherwise the read would be refused before it touched
    // the three bytes.
    std::stringbuf three(bytes({1, 2, 3}));
    EXPECT_EQ(Obj_Read_Bytes_New(three, 4), nullptr);
    EXPECT_FALSE(Obj_Stream_Ok());
}

TEST_F(Streams, PlainPointerEntries)
{
    std::ostringstream text;
    Plain_Write_Text(E(42), text);
    EXPECT_EQ(text.str(), "42\n");
    std::stringbuf obj;
    Plain_Write_Object(E(42), obj);
    // Four bytes are written whatever the pointer width, so the stored form is the same on 32-bit
    // and 64-bit builds.
    EXPECT_EQ(obj.str(), bytes({0x2A, 0, 0, 0}));

    // Leading blanks and line ends only separate the numbers. 4294967295 is 2^32 - 1, the largest
    // value accepted; the next number is one more and fails.
    std::istringstream in("  42\n4294967295 4294967296");
    EXPECT_EQ(V(Plain_Read_Text(in)), 42);
    EXPECT_EQ(uintptr_t(V(Plain_Read_Text(in))), 0xFFFFFFFFu);
    EXPECT_EQ(Plain_Read_Text(in), nullptr); // above 32 bits
    EXPECT_TRUE(in.fail());
    std::stringbuf objIn(obj.str());
    EXPECT_EQ(V(Plain_Read_Object(objIn)), 42);
    // The first read used up all four bytes, so this one finds the buffer empty.
    EXPECT_EQ(Plain_Read_Object(objIn), nullptr);
    EXPECT_FALSE(Obj_Stream_Ok());

    // A pointer value beyond 32 bits is a failed write, never truncated.
    if (sizeof(void*) > 4) {
        Obj_Stream_Reset();
        // Cut to 32 bits this value would be 1 and look like a valid entry. Where pointers have 32
        // bits such a value cannot exist, hence the size test around the block.
        void* wide = reinterpret_cast<void*>(uintptr_t(0x100000001ull));
        std::ostringstream t;
        Plain_Write_Text(wide, t);
        EXPECT_TRUE(t.bad());
        EXPECT_EQ(t.str(), "");
        std::stringbuf o;
        Plain_Write_Object(wide, o);
        EXPECT_FALSE(Obj_Stream_Ok());
        EXPECT_EQ(o.str(), "");
    }
}

TEST_F(Streams, NullObjectsAndHeaderWords)
{
    std::ostringstream out;
    Write_Thing_Text(out, nullptr);
    EXPECT_EQ(out.str(), "*NULL*\n");
    std::istringstream in(out.str());
    EXPECT_EQ(Read_Thing_Text(in), nullptr);
    // The null marker is an answer and not an error, so the caller has to look at the stream state
    // to tell it from a failed read.
    EXPECT_TRUE(in.good());
    // The marker must be followed directly by the line end; the X behind it sets badbit.
    std::istringstream star("*NULL*X\n");
    EXPECT_EQ(Read_Thing_Text(star), nullptr);
    EXPECT_TRUE(star.bad());
    // An unknown class is no error: null, stream as it was.
    std::istringstream unknown("Gibtsnicht\n1 2\n");
    EXPECT_EQ(Read_Thing_Text(unknown), nullptr);
    EXPECT_TRUE(unknown.good());
    // A long word is read as its first 79 characters.
    std::istringstream longWord(std::string(79, 'H') + "ashBase\n");
    EXPECT_EQ(Read_Thing_Text(longWord), nullptr);
    std::string rest;
    longWord >> rest;
    EXPECT_EQ(rest, "ashBase");

    std::stringbuf obj;
    Write_Thing_Object(obj, nullptr);
    EXPECT_EQ(obj.str(), le32(0));
    std::stringbuf objIn(obj.str());
    EXPECT_EQ(Read_Thing_Object(objIn), nullptr);
    EXPECT_TRUE(Obj_Stream_Ok());
    // As in the text form, an unknown number gives null without clearing the flag, so null alone
    // does not mean a failed transfer.
    std::stringbuf unknownNo(le32(99) + "rest");
    EXPECT_EQ(Read_Thing_Object(unknownNo), nullptr);
    EXPECT_TRUE(Obj_Stream_Ok());
}

TEST_F(Streams, ClassNumber17ReadsAsAnEmptyTreeWithTheFlagCleared)
{
    std::stringbuf in(le32(17));
    // The caller gets an object and a cleared flag together and still has to delete the object.
    // The text form below answers null and sets badbit.
    Thing* t = Read_Thing_Object(in);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ClassDesc(), &TreeBase_Desc);
    EXPECT_EQ(static_cast<TreeBase*>(t)->Count(), 0);
    EXPECT_FALSE(Obj_Stream_Ok());
    delete t;
    Obj_Stream_Reset();
    std::istringstream text("TreeBase\n");
    EXPECT_EQ(Read_Thing_Text(text), nullptr);
    EXPECT_TRUE(text.bad());
}

TEST_F(Streams, HashBaseRoundTripsInBothForms)
{
    HashBase h;
    // Twelve entries less one removed leave the count of 11 that both stored headers show; the
    // capacity is 20.
    for (int i = 1; i <= 12; ++i)
        h.Add(E(i));
    h.Remove(E(4)); // a 'D' state travels along
    std::ostringstream text;
    Write_Thing_Text(text, &h);
    // The text header is class name, count and capacity. The number of slots is not part of it,
    // while the object form below stores it as its third word.
    EXPECT_EQ(text.str().substr(0, 16), "HashBase\n11 20\n1");
    std::istringstream tin(text.str());
    std::unique_ptr<HashBase> fromText(Read_HashBase_Text(tin));
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->Count(), 11);
    EXPECT_EQ(V(fromText->Find(E(12))), 12);
    EXPECT_EQ(fromText->Find(E(4)), nullptr);

    std::stringbuf obj;
    Write_Thing_Object(obj, &h);
    std::string stored = obj.str();
    EXPECT_EQ(stored.substr(0, 16), le32(18) + le32(11) + le32(31) + le32(20));
    std::stringbuf oin(stored);
    std::unique_ptr<HashBase> fromObj(Read_HashBase_Object(oin));
    ASSERT_NE(fromObj, nullptr);
    EXPECT_TRUE(Obj_Stream_Ok());
    EXPECT_EQ(fromObj->size, 31);
    EXPECT_EQ(fromObj->deleted, 1);
    // The object form keeps the state of all 31 slots, the removed one included. That is why
    // writing the copy again gives identical bytes.
    EXPECT_EQ(std::memcmp(fromObj->states, h.states, 31), 0);
    std::stringbuf again;
    Write_Thing_Object(again, fromObj.get());
    EXPECT_EQ(again.str(), stored);

    // A wrong class is refused by the checking reader.
    RecordErrors rec;
    std::stringbuf asTree(stored);
    EXPECT_EQ(Read_TreeBase_Object(asTree), nullptr);
    EXPECT_FALSE(Obj_Stream_Ok());
    ASSERT_EQ(RecordErrors::log().size(), 1u);
    EXPECT_EQ(RecordErrors::log()[0].text, "[KINDOF] TreeBase ist keine Subklasse von HashBase.");
}

// Builds the stored form of a HashBase by hand: class number 18, count, size and capacity, then
// the state bytes and the elements. Nothing is checked against the rest, so a case can contradict
// itself on purpose.
std::string object_form(int32_t count, int32_t size, int32_t capacity, const std::string& states,
                        std::initializer_list<uint32_t> elems)
{
    std::string s = le32(18) + le32(count) + le32(size) + le32(capacity) + states;
    for (uint32_t e : elems)
        s += le32(int32_t(e));
    return s;
}

TEST_F(Streams, StoredHashTablesAreCheckedBeforeAnythingIsSized)
{
    // Slots 1 and 2 are 'O', slot 3 is 'D' and the others stay 'E'. The matching count is
    // therefore 2, since 'D' does not count as an element.
    std::string e17(17, 'E');
    std::string good = e17;
    good[1] = 'O';
    good[2] = 'O';
    good[3] = 'D';
    struct Case {
        const char* what;
        std::string data;
        bool ok;
    };
    // Slot 5 was an 'E', so the number of 'O' still fits the count and only the unknown byte can
    // be the reason for refusal.
    std::string bad_byte = good;
    bad_byte[5] = 'X';
    // Each bad case is meant to break one rule, so the state strings are adjusted to the size: 16
    // bytes for size 16 and 17 + 32 = 49 for size 49. 536870913 is 2^29 + 1. 536870909 is 2^29 -
    // 3, odd and not divisible by 7, so it passes the size rules and fails because only 25 bytes
    // follow the header.
    const Case cases[] = {
        {"valid", object_form(2, 17, 10, good, {1, 2}), true},
        {"empty table", object_form(0, 0, 0, "", {}), true},
        {"count above capacity", object_form(2, 17, 1, good, {1, 2}), false},
        {"negative count", object_form(-1, 17, 10, good, {1, 2}), false},
        {"negative size", object_form(0, -17, 10, "", {}), false},
        {"capacity not below size", object_form(2, 17, 17, good, {1, 2}), false},
        {"even size", object_form(2, 16, 10, good.substr(1), {1, 2}), false},
        {"size divisible by 7", object_form(2, 49, 10, good + std::string(32, 'E'), {1, 2}), false},
        {"size beyond 2^29 - 1", object_form(2, 536870913, 10, good, {1, 2}), false},
        {"huge size, few bytes sent", object_form(2, 536870909, 10, good, {1, 2}), false},
        {"count not the number of 'O'", object_form(1, 17, 10, good, {1, 2}), false},
        {"unknown state byte", object_form(2, 17, 10, bad_byte, {1, 2}), false},
        {"null element", object_form(2, 17, 10, good, {1, 0}), false},
        {"element missing", object_form(2, 17, 10, good, {1}), false},
        {"count with size 0", object_form(3, 0, 0, "", {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the first bad case would leave the flag cleared and the later valid data
        // would be refused as well.
        Obj_Stream_Reset();
        std::stringbuf in(c.data);
        std::unique_ptr<HashBase> h(Read_HashBase_Object(in));
        EXPECT_EQ(Obj_Stream_Ok(), c.ok);
        ASSERT_NE(h, nullptr); // the object reader answers what the factory made
        if (c.ok) {
            // The header alone has 16 bytes and the valid case 16 + 17 + 8 = 41, so the limit of
            // 20 separates the empty table from the one with two elements.
            EXPECT_EQ(h->Count(), c.data.size() > 20 ? 2 : 0);
        } else {
            // A refused table is left empty with no slots, not filled up to the point of the
            // error.
            EXPECT_EQ(h->Count(), 0);
            EXPECT_EQ(h->size, 0);
        }
    }
}

TEST_F(Streams, StoredTextTablesAreChecked)
{
    struct Case {
        const char* text;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"HashBase\n3 10\n5\n6\n7\n", true, 3},
        {"HashBase\n0 0\n", true, 0},
        {"HashBase\n3 2\n5\n6\n7\n", false, 0},       // count above capacity
        {"HashBase\n-1 10\n", false, 0},              // negative count
        {"HashBase\n2 10\n5\n5\n", false, 0},          // duplicate
        {"HashBase\n2 10\n5\n0\n", false, 0},          // null element
        {"HashBase\n3 10\n5\n6\n", false, 0},          // too few
        {"HashBase\n1 400000000\n5\n", false, 0},      // more slots than allowed
        {"HashBase\n1 300000000\nx\n", false, 0},      // large header, nothing behind it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        std::unique_ptr<HashBase> h(Read_HashBase_Text(in));
        // Unlike the object reader, the text reader answers null for bad data, so no empty table
        // is left for the caller to mistake for a valid one.
        EXPECT_EQ(h != nullptr, c.ok);
        if (h) {
            EXPECT_EQ(h->Count(), c.count);
        }
        EXPECT_EQ(in.bad(), !c.ok);
    }
}

} // namespace
