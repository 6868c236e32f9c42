// Growable arrays of untyped pointers and the allocation wrappers of the
// shared program library. Every list of the export-file modules and of the
// verification readers is a PtrArray; the array owns its cells, never the
// items (owners free their items first, from the last index down).
//
// The wrappers take the caller's module, line and function for tracing and
// allocate through the window library's QVEMem* functions, so that the
// whole program has one allocator.
#pragma once
#include <cstddef>
#include <cstdint>

struct PtrArray {
    void** items;     // null when capacity is 0
    int32_t count;    // items in use, 0 .. count-1
    int32_t capacity; // cells; cells from count on are null
};

// Match function of Find_in_PtrArray: non-zero when item matches key.
typedef int (*PTRARRAY_MATCH_FCT)(const void* item, const void* key);
// Compare function of Sort_PtrArray: receives two non-null items.
typedef int (*PTRARRAY_COMPARE_FCT)(const void* a, const void* b);

PtrArray* CreatePtrArray(int capacity);
int Init_PtrArray(PtrArray* array, int capacity);
int ResizePtrArray(PtrArray* array, int capacity);
void FreePtrArray(PtrArray* array);
void DestroyPtrArray(PtrArray* array);
void* Set_PtrArray_Item(PtrArray* array, int index, void* item);
void* Get_PtrArray_Item(const PtrArray* array, int index);
int Count_PtrArray(const PtrArray* array);
void* Remove_from_PtrArray(PtrArray* array, int index);
void* Find_in_PtrArray(const PtrArray* array, const void* key, PTRARRAY_MATCH_FCT match, int* index);
void Sort_PtrArray(PtrArray* array, PTRARRAY_COMPARE_FCT compare);

// Stores the item at index count; 1 when it stands there afterwards, 0 on
// failure or null arguments.
int Append_to_PtrArray(PtrArray* array, void* item);
// The count; 0 for a null array.
int Count_PtrArray_Safe(const PtrArray* array);

void* Alloc_With_Source(const char* module, int line, const char* function, size_t size);
void* Realloc_With_Source(const char* module, int line, const char* function, void* block, size_t size);
void Free_With_Source(const char* module, int line, const char* function, void* block);
char* Strdup_With_Source(const char* module, int line, const char* function, const char* text);
