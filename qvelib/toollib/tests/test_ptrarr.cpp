// Pointer arrays: growth, storing, removal, resizing, search and the sort
// that keeps nulls last.
#include "ptrarr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Ends the array through its own function. The items in these tests are static or local buffers,
// so the array must not free them.
struct ArrayDeleter {
    void operator()(PtrArray* a) const { DestroyPtrArray(a); }
};
using Array = std::unique_ptr<PtrArray, ArrayDeleter>;

// Separate buffers, so that the checks compare addresses and not texts.
char A[] = "A", B[] = "B", C[] = "C";

// Checks a rule the array keeps: the cells between count and capacity are null.
void expect_tail_null(const PtrArray* a)
{
    for (int i = a->count; i < a->capacity; ++i) EXPECT_EQ(a->items[i], nullptr) << "cell " << i;
}

TEST(PtrArray, EmptyArrayGrowsByTenThenToTheIndex)
{
    Array a(CreatePtrArray(0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->items, nullptr);
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->capacity, 0);
    EXPECT_EQ(Get_PtrArray_Item(a.get(), 0), nullptr);

    EXPECT_EQ(Set_PtrArray_Item(a.get(), 0, A), nullptr);
    EXPECT_EQ(a->capacity, 10);
    EXPECT_EQ(a->count, 1);
    expect_tail_null(a.get());

    // Growth takes the larger of ten more cells and just enough for the index: 10 + 10 = 20 would
    // not reach index 25, so the capacity becomes 26. Later, index 26 needs 27 cells and gets 26 +
    // 10 = 36.
    EXPECT_EQ(Set_PtrArray_Item(a.get(), 25, B), nullptr);
    EXPECT_EQ(a->capacity, 26);
    EXPECT_EQ(a->count, 26);
    // The skipped cells count as items and read as null.
    for (int i = 1; i < 25; ++i) EXPECT_EQ(Get_PtrArray_Item(a.get(), i), nullptr);
    EXPECT_EQ(Get_PtrArray_Item(a.get(), 25), B);

    // Replacing returns the old item; storing at count returns null.
    EXPECT_EQ(Set_PtrArray_Item(a.get(), 25, C), B);
    EXPECT_EQ(Set_PtrArray_Item(a.get(), 26, A), nullptr);
    EXPECT_EQ(a->capacity, 36);
    // Null is also the answer for a store into a new cell, so the unchanged count of 27 is what
    // shows that the negative index was refused.
    EXPECT_EQ(Set_PtrArray_Item(a.get(), -1, A), nullptr);
    EXPECT_EQ(a->count, 27);
}

TEST(PtrArray, RemovalMovesDownAndKeepsCapacity)
{
    Array a(CreatePtrArray(5));
    ASSERT_EQ(a->capacity, 5);
    ASSERT_TRUE(Append_to_PtrArray(a.get(), A));
    ASSERT_TRUE(Append_to_PtrArray(a.get(), B));
    ASSERT_TRUE(Append_to_PtrArray(a.get(), C));
    EXPECT_EQ(Remove_from_PtrArray(a.get(), 0), A);
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(a->capacity, 5);
    EXPECT_EQ(a->items[0], B);
    EXPECT_EQ(a->items[1], C);
    // The cell vacated by the move is cleared, which keeps the tail null.
    EXPECT_EQ(a->items[2], nullptr);
    EXPECT_EQ(Remove_from_PtrArray(a.get(), 2), nullptr);
    EXPECT_EQ(Remove_from_PtrArray(a.get(), -1), nullptr);
    EXPECT_EQ(Append_to_PtrArray(nullptr, A), 0);
    EXPECT_EQ(Count_PtrArray_Safe(nullptr), 0);
}

TEST(PtrArray, ResizeBelowCountCutsAndZeroFreesAll)
{
    Array a(CreatePtrArray(0));
    for (char* p : {A, B, C}) Append_to_PtrArray(a.get(), p);
    // The third item is dropped and the capacity shrinks along with the count.
    EXPECT_EQ(ResizePtrArray(a.get(), 2), 1);
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(a->capacity, 2);
    EXPECT_EQ(Get_PtrArray_Item(a.get(), 1), B);
    EXPECT_EQ(ResizePtrArray(a.get(), 6), 1);
    expect_tail_null(a.get());
    EXPECT_EQ(ResizePtrArray(a.get(), 0), 1);
    EXPECT_EQ(a->items, nullptr);
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->capacity, 0);

    // This header lives on the stack, so Init_PtrArray and FreePtrArray handle the cells and leave
    // the header itself alone.
    PtrArray own;
    EXPECT_EQ(Init_PtrArray(&own, 3), 1);
    EXPECT_EQ(own.capacity, 3);
    EXPECT_EQ(own.count, 0);
    FreePtrArray(&own);
    EXPECT_EQ(own.items, nullptr);
}

// Receives the items themselves, not pointers to their cells as with qsort.
int by_name(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Nonzero means a match, the reverse of strcmp. Null items are let through and do not match.
int same_name(const void* item, const void* key)
{
    return item && !std::strcmp(static_cast<const char*>(item), static_cast<const char*>(key));
}

TEST(PtrArray, SortPutsNullsLastAndNeverHandsThemOver)
{
    struct Case {
        std::vector<char*> in, out;
    } cases[] = {
        {{nullptr, B, A}, {A, B, nullptr}},
        {{C, nullptr, nullptr, A, B}, {A, B, C, nullptr, nullptr}},
        {{B}, {B}},
        {{nullptr, nullptr}, {nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        Array a(CreatePtrArray(0));
        for (size_t i = 0; i < c.in.size(); ++i) Set_PtrArray_Item(a.get(), int(i), c.in[i]);
        // by_name would crash on a null.
        Sort_PtrArray(a.get(), by_name);
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(a->items[i], c.out[i]) << i;
    }
}

TEST(PtrArray, FindGivesFirstMatchOrCount)
{
    Array a(CreatePtrArray(0));
    // The odd start value shows that the index is written even when the array is empty.
    int index = 99;
    EXPECT_EQ(Find_in_PtrArray(a.get(), "A", same_name, &index), nullptr);
    EXPECT_EQ(index, 0);
    // Same text at another address, so getting A back proves that the first match wins.
    char A2[] = "A";
    for (char* p : {B, A, A2}) Append_to_PtrArray(a.get(), p);
    EXPECT_EQ(Find_in_PtrArray(a.get(), "A", same_name, &index), A);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Find_in_PtrArray(a.get(), "Z", same_name, &index), nullptr);
    // Without a match the index equals the count.
    EXPECT_EQ(index, 3);
}

} // namespace
