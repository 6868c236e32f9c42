// PArrBase: the ring's moves, growth, cursors kept on their elements, the
// binary search, sorting, copies, the stored form and the sequence defaults.
#include "cltn_test_util.h"
#include "cltn/parr.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <sstream>

namespace {

// The slots of an array as text: element values, '.' for a free slot.
std::string picture(const PArrBase& a)
{
    std::string out;
    for (int32_t s = 0; s < a.capacity; ++s) {
        // Turns a slot back into an element index. With capacity 8 and start 6, slot 7 gives 7 - 6
        // = 1 and slot 0 gives 0 + 8 - 6 = 2; an index at or past size means the slot is free.
        int32_t i = s >= a.start ? s - a.start : s + a.capacity - a.start;
        if (s)
            out += ' ';
        out += i < a.size ? std::to_string(V(a.store[s])) : ".";
    }
    return out;
}

// Lays values out as a ring of cap slots starting at slot start.
void lay_out(PArrBase& a, int32_t cap, int32_t start, std::initializer_list<intptr_t> values)
{
    // The array has to be empty before start is set by hand, or elements already stored would
    // change their index. Writing the slots directly keeps the chosen capacity and start, so the
    // list must not hold more than cap values.
    a.RemoveAll();
    a.Resize(cap);
    a.start = start;
    for (intptr_t v : values) {
        a.store[a.SlotOf(a.size)] = E(v);
        ++a.size;
    }
}

std::vector<intptr_t> elements(PArrBase& a)
{
    std::vector<intptr_t> out;
    // The callback returns 1 each time so that the walk goes on to the last element.
    a.Apply([](void* e, void* d) -> int { static_cast<std::vector<intptr_t>*>(d)->push_back(V(e)); return 1; }, &out);
    return out;
}

TEST(PArrBase, FirstInsertionGrowsTo17SlotsAndGrowthFollowsTheFactor)
{
    PArrBase a;
    EXPECT_EQ(a.store, nullptr);
    ASSERT_EQ(a.AddFirst(E(1)), E(1));
    EXPECT_EQ(a.capacity, 17);
    // The front insertion steps back from slot 0 and wraps to the last of the 17 slots.
    EXPECT_EQ(a.start, 16);
    EXPECT_EQ(a.store[16], E(1));
    // Seventeen more per growth until a tenth is more than that.
    std::vector<int32_t> grown;
    for (intptr_t v = 2; v <= 230; ++v) {
        int32_t before = a.capacity;
        a.AddLast(E(v));
        if (a.capacity != before)
            grown.push_back(a.capacity);
    }
    // The step is the larger of 17 and a tenth, fraction dropped: 170 + 17 = 187, 187 + 18 = 205,
    // 205 + 20 = 225, 225 + 22 = 247. The first 17 is missing here because AddFirst caused it
    // before the loop.
    EXPECT_EQ(grown, (std::vector<int32_t>{34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 205, 225, 247}));
    EXPECT_EQ(a.start, 0); // every growth lays the elements out from slot 0
    // Null is the failure answer of these calls, so it cannot be an element and is refused.
    EXPECT_EQ(a.AddLast(nullptr), nullptr);
    EXPECT_EQ(a.AddFirst(nullptr), nullptr);
    EXPECT_EQ(a.InsertAt(0, nullptr), nullptr);
}

TEST(PArrBase, InsertionAndRemovalMoveTheShorterSide)
{
    // One move in an 8-slot ring: values are laid out from slot start, then index is inserted at
    // (value 9) or removed, and want is the resulting slot picture.
    struct Case {
        const char* what;
        int32_t start;
        std::initializer_list<intptr_t> values;
        bool insert;
        int index;
        const char* want;
    };
    // In the first case one element lies before index 1 and five from it on, so 1 moves from slot
    // 2 to slot 1 and 9 takes slot 2. On a tie insertion moves the back, while removal moves the
    // front. The slot pictures tell the two sides apart, which a comparison of the element order
    // alone could not.
    const Case cases[] = {
        {"insert, front shorter", 2, {1, 2, 3, 4, 5, 6}, true, 1, ". 1 9 2 3 4 5 6"},
        {"insert, front shorter from slot 0", 0, {1, 2, 3, 4, 5}, true, 1, "9 2 3 4 5 . . 1"},
        {"insert, equal sides: the back moves", 0, {1, 2, 3, 4}, true, 2, "1 2 9 3 4 . . ."},
        {"insert, back ends at the last slot", 4, {1, 2, 3, 4}, true, 3, "4 . . . 1 2 3 9"},
        {"insert into the wrapped part", 6, {1, 2, 3, 4, 5}, true, 3, "3 9 4 5 . . 1 2"},
        {"insert into the upper part", 6, {1, 2, 3, 4, 5}, true, 1, "3 4 5 . . 1 9 2"},
        {"insert at 0 from slot 0 wraps", 0, {1, 2}, true, 0, "1 2 . . . . . 9"},
        {"insert at the end wraps", 6, {1, 2}, true, 2, "9 . . . . . 1 2"},
        {"remove, equal sides: the front moves", 0, {1, 2, 3, 4, 5}, false, 2, ". 1 2 4 5 . . ."},
        {"remove, back shorter", 0, {1, 2, 3, 4, 5}, false, 3, "1 2 3 5 . . . ."},
        {"remove from the wrapped part", 6, {1, 2, 3, 4, 5}, false, 3, "3 5 . . . . 1 2"},
        {"remove from the upper part", 6, {1, 2, 3, 4, 5}, false, 1, "3 4 5 . . . . 1"},
        {"remove the first at the last slot", 7, {1, 2, 3}, false, 0, "2 3 . . . . . ."},
        {"remove the last", 6, {1, 2, 3}, false, 2, ". . . . . . 1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PArrBase a(Counting::funcs());
        lay_out(a, 8, c.start, c.values);
        // Counting starts after the layout, so that just the move under test is measured.
        Counting::reset();
        if (c.insert) {
            ASSERT_EQ(a.InsertAt(c.index, E(9)), E(9));
        } else {
            // Read before the removal, because afterwards this index belongs to a neighbour or is
            // out of range.
            intptr_t gone = V(a.At(c.index));
            ASSERT_EQ(a.RemoveAt(c.index), E(gone));
            // The removed element is disposed exactly once although RemoveAt also returns it. The
            // returned value can still be compared because it is a number in a pointer, not an
            // address to follow.
            Counting::expect_each_once({gone});
        }
        EXPECT_EQ(picture(a), c.want);
    }
}

// An insertion or removal at index i shifts cursors beyond i and leaves one standing exactly at i
// where it is. AddFirst differs: it also shifts a cursor at position 0.
TEST(PArrBase, CursorsStayOnTheirElements)
{
    PArrBase a;
    for (intptr_t v = 10; v < 20; ++v)
        a.AddLast(E(v));
    CursorGuard on5(a), at2(a), end(a);
    ASSERT_TRUE(a.CursorSeek(on5.cursor, 5));
    a.CursorSeek(at2.cursor, 2);
    end.Last();
    // on5 goes from position 5 to 6 and at2 from 2 to 3, so both still show 15 and 12.
    a.AddFirst(E(1));
    EXPECT_EQ(on5.Current(), E(15));
    EXPECT_EQ(at2.Current(), E(12));
    a.CursorSeek(at2.cursor, 2);
    // at2 was put back on position 2, which held 11. The insertion at 2 leaves it there, now on
    // the new element, while on5 moves from 6 to 7.
    a.InsertAt(2, E(2));
    EXPECT_EQ(on5.Current(), E(15));
    EXPECT_EQ(at2.Current(), E(2)); // the new element took its position
    // Removing position 1 brings on5 from 7 back to 6, as checked below.
    a.RemoveAt(1);
    EXPECT_EQ(on5.Current(), E(15));
    EXPECT_EQ(a.CursorIndex(on5.cursor), 6);
    EXPECT_TRUE(end.AtEnd());

    // CursorInsertBefore keeps every cursor at that position on its element;
    // after CursorInsert the cursors at that position stand on the new one.
    CursorGuard twin(on5);
    // Both cursors stood at position 6; 3 goes in there and they move on to 7 together with 15.
    EXPECT_EQ(a.CursorInsertBefore(on5.cursor, E(3)), E(3));
    EXPECT_EQ(on5.Current(), E(15));
    EXPECT_EQ(twin.Current(), E(15));
    // This time 4 goes in at position 7 and both cursors stay at 7, which pushes 15 to position 8.
    EXPECT_EQ(a.CursorInsert(on5.cursor, E(4)), E(4));
    EXPECT_EQ(on5.Current(), E(4));
    EXPECT_EQ(twin.Current(), E(4));
    EXPECT_EQ(end.Current(), nullptr);

    // A seek out of range fails but still moves the cursor to the nearest bound: -1 leads to 0,
    // Count() + 1 to Count(). Count() itself is a valid position, the one behind the last element.
    EXPECT_FALSE(a.CursorSeek(on5.cursor, -1));
    EXPECT_EQ(a.CursorIndex(on5.cursor), 0);
    EXPECT_TRUE(a.CursorSeek(on5.cursor, a.Count()));
    EXPECT_FALSE(a.CursorSeek(on5.cursor, a.Count() + 1));
    EXPECT_EQ(a.CursorIndex(on5.cursor), a.Count());
    // Emptying the array brings its cursors back to position 0 and gives up the slots as well.
    a.RemoveAll();
    EXPECT_EQ(a.CursorIndex(twin.cursor), 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(PArrBase, MoveSwapAndRangeChecks)
{
    PArrBase a;
    for (intptr_t v = 1; v <= 5; ++v)
        a.AddLast(E(v));
    // The target index counts after the element has been taken out: without 2 the list is 1 3 4 5,
    // and index 4 is its end. That is why 4 is the highest valid target and 5 is refused below.
    EXPECT_TRUE(a.Move(1, 4));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{1, 3, 4, 5, 2}));
    EXPECT_TRUE(a.Move(4, 1));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(a.Move(2, 2));
    EXPECT_FALSE(a.Move(0, 5));
    EXPECT_FALSE(a.Move(-1, 2));
    EXPECT_TRUE(a.Swap(0, 4));
    EXPECT_FALSE(a.Swap(0, 5));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{5, 2, 3, 4, 1}));
    EXPECT_EQ(a.At(5), nullptr);
    EXPECT_EQ(a.At(-1), nullptr);
    // Insertion accepts index 5, the end of five elements, so 6 is the first one refused; access,
    // removal and replacement already refuse 5.
    EXPECT_EQ(a.InsertAt(6, E(9)), nullptr);
    EXPECT_EQ(a.RemoveAt(5), nullptr);
    EXPECT_EQ(a.ReplaceAt(5, E(9)), nullptr);
    EXPECT_EQ(a.ReplaceAt(0, nullptr), nullptr);
    EXPECT_EQ(a.IndexOf(E(3)), 2);
    // A miss answers the element count, here 5, and not -1.
    EXPECT_EQ(a.IndexOf(E(7)), 5);
    // Replacement answers the old element, so 3 comes back and 8 now stands at index 2, from where
    // the next call removes it.
    EXPECT_EQ(a.ReplaceEqual(E(3), E(8)), E(3));
    EXPECT_EQ(a.Remove(E(8)), E(8));
    EXPECT_EQ(a.First(), E(5));
    EXPECT_EQ(a.Last(), E(1));
    EXPECT_EQ(a.RemoveFirst(), E(5));
    EXPECT_EQ(a.RemoveLast(), E(1));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{2, 4}));
    PArrBase empty;
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.RemoveLast(), nullptr);
    EXPECT_EQ(empty.ReplaceFirst(E(1)), nullptr);
}

// Records the elements a search compares, in order.
struct SearchProbe {
    // The comparison functions take one data pointer, so the value sought and the log of compared
    // elements travel together. The log keeps growing if the same probe serves several searches.
    intptr_t want;
    std::vector<intptr_t> seen;
};
int probe_cmp(void* e, void* data)
{
    auto* p = static_cast<SearchProbe*>(data);
    p->seen.push_back(V(e));
    // The sign says where the element lies relative to the value sought: negative means it comes
    // before. Swapping the two would turn the search away from the match.
    return V(e) < p->want ? -1 : (V(e) > p->want ? 1 : 0);
}

TEST(PArrBase, BinarySearchComparesLastThenFirstThenBisects)
{
    PArrBase a;
    for (intptr_t v = 1; v <= 10; ++v)
        a.AddFirst(E(11 - v)); // a wrapped ring of 1..10
    struct Case {
        intptr_t want;
        std::vector<intptr_t> seen;
        bool found;
    };
    // For 7 the ends 10 and 1 are compared first, then halving visits 6, 9, 8 and 7. The extra
    // look at 6 settles that no equal element comes earlier. Beyond the ends a search stops early:
    // 11 after one comparison, 0 after two.
    const Case cases[] = {
        {7, {10, 1, 6, 9, 8, 7, 6}, true}, // then the neighbour below
        {10, {10, 9}, true},
        {1, {10, 1}, true},
        {11, {10}, false},
        {0, {10, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // A fresh probe per case, since the comparison below expects the log of a single search.
        SearchProbe p{c.want, {}};
        EXPECT_EQ(a.FindBy(probe_cmp, &p) != nullptr, c.found);
        EXPECT_EQ(p.seen, c.seen);
    }

    // Equal neighbours: the first for FindBy and CursorSeekNext, the last
    // for CursorSeekPrev; misses leave the cursor at the insertion point.
    PArrBase b;
    for (intptr_t v : {1, 2, 2, 2, 3, 5})
        b.AddLast(E(v));
    int at = -1;
    SearchProbe p{2, {}};
    // In 1 2 2 2 3 5 the value 2 fills indexes 1 to 3; the flag chooses between the first of them
    // and the last.
    EXPECT_EQ(b.SearchRange(0, 6, probe_cmp, &p, false, &at), E(2));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(b.SearchRange(0, 6, probe_cmp, &p, true, &at), E(2));
    EXPECT_EQ(at, 3);
    CursorGuard g(b);
    // The cursor already stands on a 2 at index 2, yet the search answers index 3: it begins
    // behind the cursor's own position.
    b.CursorSeek(g.cursor, 2);
    EXPECT_EQ(b.CursorSeekNext(g.cursor, probe_cmp, &p), E(2));
    EXPECT_EQ(b.CursorIndex(g.cursor), 3);
    // Going back from index 5, the nearest match is the last 2, at index 3.
    b.CursorSeek(g.cursor, 5);
    EXPECT_EQ(b.CursorSeekPrev(g.cursor, probe_cmp, &p), E(2));
    EXPECT_EQ(b.CursorIndex(g.cursor), 3);
    SearchProbe four{4, {}};
    b.CursorFirst(g.cursor);
    // 4 belongs between 3 and 5, so the miss leaves the cursor at index 5, where an insertion
    // would keep the order.
    EXPECT_EQ(b.CursorSeekNext(g.cursor, probe_cmp, &four), nullptr);
    EXPECT_EQ(b.CursorIndex(g.cursor), 5);
    EXPECT_EQ(b.SearchRange(0, 6, probe_cmp, &four, false, &at), nullptr);
    EXPECT_EQ(at, 5);
}

TEST(PArrBase, SortMakesAWrappedRingContiguousAndResetsCursors)
{
    PArrBase a(Counting::funcs());
    // From slot 5 six values fill slots 5, 6, 7, 0, 1 and 2, so the ring wraps.
    lay_out(a, 8, 5, {7, 3, 9, 1, 5, 4});
    CursorGuard g(a);
    a.CursorSeek(g.cursor, 4);
    Counting::reset();
    a.Sort();
    EXPECT_EQ(picture(a), "1 3 4 5 7 9 . .");
    // Sorting does not carry cursors along with their elements: the one set to index 4 is back at
    // 0.
    EXPECT_EQ(a.CursorIndex(g.cursor), 0);
    EXPECT_GT(Counting::compares(), 0);
    // A ring that does not wrap is sorted where it stands.
    lay_out(a, 8, 2, {4, 2, 3});
    a.Sort();
    EXPECT_EQ(picture(a), ". . 2 3 4 . . .");
    // By the caller's function: descending.
    a.SortBy([](void* x, void* y) -> int { return int(V(y) - V(x)); });
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{4, 3, 2}));
    // Sorted insertion goes behind equal elements; sorted removal takes the first.
    a.Sort();
    // Sorted insertion needs the array in its own ascending order, which the descending SortBy had
    // undone, hence the Sort just before.
    EXPECT_EQ(a.AddSorted(E(3)), E(3));
    EXPECT_EQ(a.AddSorted(E(1)), E(1));
    EXPECT_EQ(a.AddSorted(E(5)), E(5));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{1, 2, 3, 3, 4, 5}));
    EXPECT_EQ(a.RemoveSorted(E(3)), E(3));
    EXPECT_EQ(a.RemoveSorted(E(6)), nullptr);
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
}

// Copies get their own value: CopyOnCopy adds 100.
struct Copying {
    static void* copy(void* e) { return E(V(e) + 100); }
    static void* refuse(void*) { return nullptr; }
    static const ElemFuncs* funcs()
    {
        // Static because arrays keep the pointer to their function table, so the table has to
        // outlive them.
        static ElemFuncs f;
        Make_Elem_Funcs(&f, Counting::funcs(),
                        {Elem_Pair(ELEM_COPYONCOPY, &copy), Elem_Pair(ELEM_COPYONADD, &copy), Elem_Pairs_End});
        return &f;
    }
};

TEST(PArrBase, CopiesAssignmentAndCopyAddingForms)
{
    PArrBase a(Copying::funcs());
    lay_out(a, 8, 6, {1, 2, 3});
    PArrBase copy(a);
    // The copy is cut to size: capacity 3 instead of 8, with the elements laid out from slot 0
    // although the source began at slot 6.
    EXPECT_EQ(copy.capacity, 3);
    EXPECT_EQ(copy.start, 0);
    EXPECT_EQ(elements(copy), (std::vector<intptr_t>{101, 102, 103}));
    auto* clone = static_cast<PArrBase*>(a.Clone());
    EXPECT_EQ(elements(*clone), (std::vector<intptr_t>{101, 102, 103}));
    delete clone;
    PArrBase empty(Copying::funcs());
    PArrBase empty_copy(empty);
    EXPECT_EQ(empty_copy.store, nullptr);

    PArrBase target(Counting::funcs());
    target.AddLast(E(7));
    CursorGuard g(target);
    Counting::reset();
    // The elements are copied with the source's functions, hence 101 to 103, but the target keeps
    // its own table, as checked below. Its old element 7 is disposed once.
    target = a;
    Counting::expect_each_once({7});
    EXPECT_EQ(g.collection, nullptr); // guards were detached
    EXPECT_EQ(target.elemFuncs, Counting::funcs());
    EXPECT_EQ(elements(target), (std::vector<intptr_t>{101, 102, 103}));
    PArrBase& same = target;
    // Self-assignment must not empty the array before reading from it.
    target = same;
    EXPECT_EQ(elements(target), (std::vector<intptr_t>{101, 102, 103}));

    // The result is a plain block in element order, not slot order: index 2 is 3 + 100, although 3
    // sits in slot 0 of the ring. The caller owns the block and releases it with std::free.
    void** plain = a.CopyElements();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(V(plain[2]), 103);
    std::free(plain);

    Counting::reset();
    EXPECT_EQ(a.AddFirstCopy(E(5)), E(105));
    // The copy is made before the index is checked, so 106 already exists when index 9 is refused
    // and has to be disposed.
    EXPECT_EQ(a.InsertCopyAt(9, E(6)), nullptr); // refused: the copy goes
    Counting::expect_each_once({106});
    EXPECT_EQ(a.ReplaceAtCopy(0, E(8)), E(105));
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{108, 1, 2, 3}));
}

// A subclass whose Resize decides growth.
class FixedArray : public PArrBase {
public:
    std::vector<int> asked;
    bool Resize(int n) override
    {
        asked.push_back(n);
        return false;
    }
};

TEST(PArrBase, ASubclassResizeDecidesGrowth)
{
    FixedArray a;
    // The refused growth must leave the array as it was: null as the answer, one request for 17
    // slots and no element counted.
    EXPECT_EQ(a.AddLast(E(1)), nullptr);
    EXPECT_EQ(a.asked, (std::vector<int>{17}));
    EXPECT_EQ(a.Count(), 0);
}

TEST(PArrBase, TheBaseDefaultsWorkThroughCursors)
{
    // The sequence defaults run on any sequence: here on PArrBase's cursor
    // operations, called past its own overrides.
    PArrBase a(Counting::funcs());
    SeqCltnBase& s = a;
    // The class-qualified name switches off virtual dispatch for this one call; the cursor
    // operations it uses inside still reach PArrBase.
    EXPECT_EQ(s.SeqCltnBase::AddLast(E(2)), E(2));
    EXPECT_EQ(s.SeqCltnBase::AddFirst(E(1)), E(1));
    EXPECT_EQ(s.SeqCltnBase::InsertAt(2, E(4)), E(4));
    // With three elements index 3 would be the end, so 4 is out of range.
    EXPECT_EQ(s.SeqCltnBase::InsertAt(4, E(9)), nullptr);
    EXPECT_EQ(s.SeqCltnBase::At(1), E(2));
    EXPECT_EQ(s.SeqCltnBase::At(3), nullptr);
    EXPECT_EQ(s.SeqCltnBase::IndexOf(E(4)), 2);
    EXPECT_EQ(s.SeqCltnBase::IndexOf(E(7)), 3);
    Counting::reset();
    EXPECT_EQ(s.SeqCltnBase::ReplaceEqual(E(2), E(3)), E(2));
    EXPECT_EQ(s.SeqCltnBase::ReplaceFirst(E(5)), E(1));
    EXPECT_EQ(s.SeqCltnBase::ReplaceLast(E(6)), E(4));
    EXPECT_EQ(s.SeqCltnBase::ReplaceAt(1, E(7)), E(3));
    // The replacements lead from 1 2 4 over 1 3 4, 5 3 4 and 5 3 6 to 5 7 6. Each element pushed
    // out is disposed once, including 3, which itself came in as a replacement.
    Counting::expect_each_once({1, 2, 3, 4});
    EXPECT_EQ(elements(a), (std::vector<intptr_t>{5, 7, 6}));
    EXPECT_EQ(s.OrdCltnBase::First(), E(5));
    EXPECT_EQ(s.OrdCltnBase::Last(), E(6));
    EXPECT_EQ(s.SeqCltnBase::RemoveAt(1), E(7));
    EXPECT_EQ(s.OrdCltnBase::RemoveFirst(), E(5));
    EXPECT_EQ(s.OrdCltnBase::RemoveLast(), E(6));
    EXPECT_TRUE(a.IsEmpty());
}

TEST(PArrBase, StoredArraysReadBackWithPlainElements)
{
    Cltn_Startup();
    // A streambuf has no error bits of its own, so success of the object form is kept in a shared
    // state that has to be reset first.
    Obj_Stream_Reset();
    PArrBase a(Counting::funcs());
    lay_out(a, 20, 18, {5, 6, 7});
    std::ostringstream text;
    Write_Thing_Text(text, &a);
    // Size and capacity are stored but the start slot is not, which is why the arrays read back
    // below begin at slot 0 although this one began at 18.
    EXPECT_EQ(text.str(), "PArrBase\n3 20\n5\n6\n7\n");
    std::stringbuf bytes;
    Write_Thing_Object(bytes, &a);
    EXPECT_EQ(bytes.str().size(), 4u + 8u + 12u);

    std::istringstream text_in(text.str());
    PArrBase* t = Read_PArrBase_Text(text_in);
    std::stringbuf bytes_in(bytes.str());
    PArrBase* o = Read_PArrBase_Object(bytes_in);
    for (PArrBase* r : {t, o}) {
        ASSERT_NE(r, nullptr);
        // The stored form does not name a function table, so arrays read back get the plain one
        // and not the counting one.
        EXPECT_EQ(r->elemFuncs, Plain_Elem_Funcs);
        EXPECT_EQ(r->capacity, 20);
        EXPECT_EQ(r->start, 0);
        EXPECT_EQ(elements(*r), (std::vector<intptr_t>{5, 6, 7}));
        delete r;
    }
    EXPECT_TRUE(Obj_Stream_Ok());

    // Invalid headers give an empty array and a failed stream.
    for (const char* body : {"-1 5\n", "6 5\n", "3 536870912\n", "1 -2\n", "x\n", "2 4\n1\n"}) {
        // The bodies cover a negative size, a size above the capacity, an excessive capacity, a
        // negative capacity, text that is no number, and input that ends before the second
        // element.
        SCOPED_TRACE(body);
        std::istringstream in(body);
        PArrBase r(in);
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(r.size, 0);
        EXPECT_EQ(r.capacity, 0);
    }
    std::istringstream none("0 0\n");
    PArrBase r(none);
    // Zero elements in zero slots is a valid form, and no slots are allocated for it.
    EXPECT_FALSE(none.fail());
    EXPECT_EQ(r.store, nullptr);
}

// Element reader of the test: small numbers, the third read fails.
struct FailingReads {
    // One counter serves both readers, so each block of the test sets it to 0 before reading.
    static int& reads()
    {
        static int n = 0;
        return n;
    }
    static void* read_text(std::istream& in)
    {
        void* e = Plain_Read_Text(in);
        // The element is read before the count is checked, so the stream itself is still good on
        // the third call; null is the sole sign of failure.
        return ++reads() == 3 ? nullptr : e;
    }
    static void* read_object(std::streambuf& in)
    {
        void* e = Plain_Read_Object(in);
        return ++reads() == 3 ? nullptr : e;
    }
};

TEST(PArrBase, AFailedElementReadDisposesTheElementsBefore)
{
    Cltn_Startup();
    static ElemFuncs f;
    Make_Elem_Funcs(&f, Counting::funcs(),
                    {Elem_Pair(ELEM_READTEXT, &FailingReads::read_text),
                     Elem_Pair(ELEM_READOBJECT, &FailingReads::read_object), Elem_Pairs_End});
    {
        FailingReads::reads() = 0;
        Counting::reset();
        std::istringstream in("4 8\n11\n12\n13\n14\n");
        PArrBase a(&f);
        // Reads the form without the class name line, which is why the input starts directly with
        // size and capacity.
        a.ReadBodyText(in);
        // Since the element reader left the stream good, the array must have marked it bad itself.
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(a.size, 0);
        EXPECT_EQ(a.capacity, 0);
        // Four elements were announced; 11 and 12 were stored before the third read failed and are
        // disposed once each.
        Counting::expect_each_once({11, 12});
    }
    {
        Obj_Stream_Reset();
        std::stringbuf bytes;
        PArrBase src;
        for (intptr_t v = 21; v <= 24; ++v)
            src.AddLast(E(v));
        // Writes from a plain array, so the counting table sees nothing but the elements of the
        // reading side.
        src.WriteObject(bytes);
        FailingReads::reads() = 0;
        Counting::reset();
        PArrBase a(&f);
        a.ReadBodyObject(bytes);
        EXPECT_FALSE(Obj_Stream_Ok());
        EXPECT_EQ(a.size, 0);
        Counting::expect_each_once({21, 22});
        // The failed state is shared, so it must not be left behind for later tests.
        Obj_Stream_Reset();
    }
}

// Runs the array beside a std::deque and a list of expected cursor positions. After each step the
// size, the ring's bounds and the four cursors are checked, which ties a failure to the operation
// that caused it.
TEST(PArrBase, RandomOperationsAgreeWithADeque)
{
    // A fixed seed gives the same sequence in each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(4711);
    PArrBase a;
    std::deque<intptr_t> model;
    constexpr int kCursors = 4;
    std::vector<std::unique_ptr<CursorGuard>> guards;
    std::vector<int> pos(kCursors, 0);
    for (int k = 0; k < kCursors; ++k)
        guards.push_back(std::make_unique<CursorGuard>(a));
    intptr_t next = 1;
    // The argument must be above 0, as a remainder by zero is undefined; hence pick(n + 1) for
    // positions and the n > 0 test before removals.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    bool wrapped = false;
    for (int step = 0; step < 20000; ++step) {
        int n = int(model.size());
        // Six of eleven choices insert and three remove, so the size drifts upwards. Above 300
        // elements only the removals 6 to 8 are drawn, which holds it at 301 at most.
        int op = n > 300 ? 6 + pick(3) : pick(11);
        if (op <= 1) {
            a.AddFirst(E(next));
            model.push_front(next++);
            // Unlike InsertAt(0), AddFirst moves cursors at position 0 too, so each stays on its
            // element.
            for (int& p : pos)
                ++p;
        } else if (op <= 3) {
            // No position changes here: a cursor at the end keeps its number and so stands on the
            // new element.
            a.AddLast(E(next));
            model.push_back(next++);
        } else if (op <= 5) {
            int i = pick(n + 1);
            a.InsertAt(i, E(next));
            model.insert(model.begin() + i, next++);
            for (int& p : pos)
                if (p > i)
                    ++p;
        } else if (op <= 8 && n > 0) {
            int i = op == 6 ? 0 : (op == 7 ? n - 1 : pick(n));
            ASSERT_EQ(a.RemoveAt(i), E(model[size_t(i)]));
            model.erase(model.begin() + i);
            // A cursor on the removed element keeps its number and so moves on to the successor,
            // or to the end.
            for (int& p : pos)
                if (p > i)
                    --p;
        } else if (op == 9 && n > 1) {
            int i = pick(n), j = pick(n);
            // The expected positions stay untouched: after Move a cursor keeps its index, not its
            // element.
            a.Move(i, j);
            intptr_t v = model[size_t(i)];
            model.erase(model.begin() + i);
            model.insert(model.begin() + j, v);
        } else if (op == 10) {
            int k = pick(kCursors), i = pick(n + 1);
            a.CursorSeek(guards[size_t(k)]->cursor, i);
            pos[size_t(k)] = i;
        }
        ASSERT_LE(a.size, a.capacity);
        ASSERT_TRUE(a.capacity == 0 || (a.start >= 0 && a.start < a.capacity));
        // Says start + size > capacity, that is, the elements run past the last slot and go on at
        // slot 0.
        wrapped = wrapped || a.start > a.capacity - a.size;
        ASSERT_EQ(a.Count(), int(model.size()));
        // The full comparison walks the whole array, so it runs on every 97th step and whenever a
        // move was drawn; cursors are compared on each step.
        if (step % 97 == 0 || op == 9) {
            std::vector<intptr_t> want(model.begin(), model.end());
            ASSERT_EQ(elements(a), want) << "step " << step;
        }
        for (int k = 0; k < kCursors; ++k) {
            ASSERT_EQ(a.CursorIndex(guards[size_t(k)]->cursor), pos[size_t(k)]) << "step " << step;
            void* want = pos[size_t(k)] < int(model.size()) ? E(model[size_t(pos[size_t(k)])]) : nullptr;
            ASSERT_EQ(guards[size_t(k)]->Current(), want) << "step " << step;
        }
    }
    // Without this the test could pass even if no sequence had ever produced a wrapped ring.
    EXPECT_TRUE(wrapped);
}

TEST(PArrBase, KindsAndCheckingReaders)
{
    Cltn_Startup();
    PArrBase a;
    for (const ClassDescriptor* d : {&PArrBase_Desc, &SeqCltnBase_Desc, &OrdCltnBase_Desc, &CltnBase_Desc, &Thing_Desc})
        EXPECT_EQ(a.CastTo(d), &a) << d->name;
    EXPECT_FALSE(a.IsKindOf(&SortCltnBase_Desc));
    EXPECT_FALSE(a.IsKindOf(&UnordCltnBase_Desc));
    std::istringstream hash("HashBase\n0 10\n");
    // A reader for an abstract kind accepts any class derived from it and builds the one named in
    // the text; the caller then owns the object.
    UnordCltnBase* u = Read_UnordCltnBase_Text(hash);
    EXPECT_NE(u, nullptr);
    delete u;
    RecordErrors rec;
    std::istringstream arr("PArrBase\n0 0\n");
    // An array is no unordered collection, so the reader answers null, marks the stream bad and
    // reports exactly one error.
    EXPECT_EQ(Read_UnordCltnBase_Text(arr), nullptr);
    EXPECT_TRUE(arr.bad());
    ASSERT_EQ(RecordErrors::log().size(), 1u);
    EXPECT_EQ(RecordErrors::log()[0].text, "[KINDOF] UnordCltnBase ist keine Subklasse von PArrBase.");
    std::istringstream seq("PArrBase\n0 0\n");
    SeqCltnBase* s = Read_SeqCltnBase_Text(seq);
    ASSERT_NE(s, nullptr);
    delete s;
}

} // namespace
