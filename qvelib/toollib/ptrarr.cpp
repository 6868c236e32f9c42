// Pointer arrays and the allocation wrappers.
#include "ptrarr.h"

#include "qvestdio.h"

#include <algorithm>
#include <cstring>

namespace {
// Passed with line and function to the allocation calls, so each block is labelled with the place
// that asked for it.
const char kModule[] = "ptrarr";
}

void* Alloc_With_Source(const char* module, int line, const char* function, size_t size)
{
    return QVEMemMalloc(module, line, function, size);
}

void* Realloc_With_Source(const char* module, int line, const char* function, void* block, size_t size)
{
    return QVEMemRealloc(module, line, function, block, size);
}

void Free_With_Source(const char* module, int line, const char* function, void* block)
{
    QVEMemFree(module, line, function, block);
}

char* Strdup_With_Source(const char* module, int line, const char* function, const char* text)
{
    return QVEMemStrdup(module, line, function, text);
}

// A capacity of zero or less gives a valid array without a cell block. If the cells cannot be
// allocated, the header is freed again and null returned.
PtrArray* CreatePtrArray(int capacity)
{
    auto* array = static_cast<PtrArray*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(PtrArray)));
    if (!array) return nullptr;
    *array = PtrArray{nullptr, 0, 0};
    if (!ResizePtrArray(array, capacity)) {
        Free_With_Source(kModule, __LINE__, __func__, array);
        return nullptr;
    }
    return array;
}

// Overwrites the header without freeing old cells, so it is meant for fresh storage. Such an array
// is released with FreePtrArray, as DestroyPtrArray would free the header too.
int Init_PtrArray(PtrArray* array, int capacity)
{
    if (!array) return 0;
    *array = PtrArray{nullptr, 0, 0};
    return ResizePtrArray(array, capacity);
}

int ResizePtrArray(PtrArray* array, int capacity)
{
    if (!array) return 0;
    if (capacity <= 0) {
        FreePtrArray(array);
        return 1;
    }
    auto* items = static_cast<void**>(Realloc_With_Source(kModule, __LINE__, __func__, array->items,
                                                          sizeof(void*) * static_cast<size_t>(capacity)));
    // On failure the array keeps its old cells, capacity and count.
    if (!items) return 0;
    // New cells start as null, which lets Set_PtrArray_Item leave gaps that read as null.
    for (int i = array->capacity; i < capacity; ++i) items[i] = nullptr;
    array->items = items;
    array->capacity = capacity;
    // Shrinking drops the items past the end without freeing them.
    if (array->count > capacity) array->count = capacity;
    return 1;
}

// Frees the cells, not what they point to, and leaves an empty array that can be filled again.
void FreePtrArray(PtrArray* array)
{
    if (!array) return;
    if (array->items) Free_With_Source(kModule, __LINE__, __func__, array->items);
    *array = PtrArray{nullptr, 0, 0};
}

void DestroyPtrArray(PtrArray* array)
{
    if (!array) return;
    FreePtrArray(array);
    Free_With_Source(kModule, __LINE__, __func__, array);
}

// Returns the item it replaced. Null can also mean a new cell, a null that was replaced or a
// failure, so the result alone does not show success.
void* Set_PtrArray_Item(PtrArray* array, int index, void* item)
{
    if (!array || index < 0) return nullptr;
    if (index >= array->capacity) {
        // A growing list gains at least ten cells at a time.
        int64_t wanted = std::max<int64_t>(int64_t(array->capacity) + 10, int64_t(index) + 1);
        // The sum is made in 64 bits so that it cannot overflow near the largest index. From
        // capacity 5, index 5 asks for 15 cells and index 30 for 31.
        if (wanted > INT32_MAX || !ResizePtrArray(array, static_cast<int>(wanted))) return nullptr;
    }
    if (index >= array->count) {
        array->count = index + 1;
        array->items[index] = item;
        return nullptr;
    }
    void* old = array->items[index];
    array->items[index] = item;
    return old;
}

void* Get_PtrArray_Item(const PtrArray* array, int index)
{
    if (!array || index < 0 || index >= array->count) return nullptr;
    return array->items[index];
}

int Count_PtrArray(const PtrArray* array)
{
    return array ? array->count : 0;
}

int Count_PtrArray_Safe(const PtrArray* array)
{
    return array ? array->count : 0;
}

int Append_to_PtrArray(PtrArray* array, void* item)
{
    if (!array || !item) return 0;
    int at = array->count;
    Set_PtrArray_Item(array, at, item);
    // Read back because the setter's null does not tell success from failure; a null item is
    // refused above.
    return Get_PtrArray_Item(array, at) == item ? 1 : 0;
}

// Later items move down one index and keep their order; the capacity stays. Removing index 0 from
// a, b, c leaves b, c and a null third cell.
void* Remove_from_PtrArray(PtrArray* array, int index)
{
    if (!array || index < 0 || index >= array->count) return nullptr;
    void* item = array->items[index];
    std::memmove(array->items + index, array->items + index + 1,
                 sizeof(void*) * static_cast<size_t>(array->count - index - 1));
    array->items[--array->count] = nullptr;
    return item;
}

void* Find_in_PtrArray(const PtrArray* array, const void* key, PTRARRAY_MATCH_FCT match, int* index)
{
    int count = array && array->count > 0 ? array->count : 0;
    if (match)
        for (int i = 0; i < count; ++i)
            if (match(array->items[i], key)) {
                if (index) *index = i;
                return array->items[i];
            }
    // A miss reports the count, one past the last item, or 0 for a null array.
    if (index) *index = count;
    return nullptr;
}

void Sort_PtrArray(PtrArray* array, PTRARRAY_COMPARE_FCT compare)
{
    if (!array || !compare || array->count < 2) return;
    // Nulls never reach the caller's compare function: they sort last. A merge
    // sort stays inside the array even for a compare function that is not a
    // strict order.
    std::stable_sort(array->items, array->items + array->count, [compare](const void* a, const void* b) {
        // A null is never less than anything, and two nulls count as equal.
        if (!a || !b) return a && !b;
        return compare(a, b) < 0;
    });
}
