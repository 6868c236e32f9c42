// SeqCltnBase defaults and PArrBase: a ring of element pointers in which an
// insertion or removal inside moves only the shorter side.
#include "cltn/parr.h"
#include "cltn/error.h"
#include "cltn/objstream.h"
#include "alloc.h"
#include "checked.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

// The base class builds sequence operations from cursor calls, and the array class replaces most
// of them with index arithmetic on its ring. An element enters through InsertAt or AddFirst, which
// make room with grow, place it with insertSlot and then correct the registered cursors; it leaves
// through RemoveAt, which closes the gap, corrects the cursors and then disposes of it. Sorted
// access goes through SearchRange, cursor scans through ScanRange. The guards list is the state
// these steps share: it holds the cursors that follow insertions and removals.
ClassDescriptor SeqCltnBase_Desc = {nullptr, nullptr, "SeqCltnBase", 12};
ClassDescriptor PArrBase_Desc = {nullptr, nullptr, "PArrBase", 15};

// ---- SeqCltnBase: the defaults through a temporary cursor ----

const ClassDescriptor* SeqCltnBase::ClassDesc() { return &SeqCltnBase_Desc; }
bool SeqCltnBase::IsKindOf(const ClassDescriptor* d) { return d == &SeqCltnBase_Desc || OrdCltnBase::IsKindOf(d); }
Thing* SeqCltnBase::CastTo(const ClassDescriptor* d) { return d == &SeqCltnBase_Desc ? this : OrdCltnBase::CastTo(d); }

void* SeqCltnBase::AddFirst(void* elem)
{
    CursorGuard g(*this);
    return CursorInsertBefore(g.cursor, elem);
}

void* SeqCltnBase::AddLast(void* elem)
{
    CursorGuard g(*this);
    CursorLast(g.cursor);
    return CursorInsert(g.cursor, elem);
}

// The copy made here is disposed of when InsertAt fails, so the caller has no copy to release.
void* SeqCltnBase::InsertCopyAt(int i, void* elem)
{
    void* copy = elemFuncs->CopyOnAdd(elem);
    if (!copy)
        return nullptr;
    void* added = InsertAt(i, copy);
    if (!added)
        ElemDispose(copy);
    return added;
}

void* SeqCltnBase::InsertAt(int i, void* elem)
{
    CursorGuard g(*this);
    // PArrBase's CursorSeek accepts 0 to the size inclusive, so an index equal to the size
    // appends.
    return CursorSeek(g.cursor, i) ? CursorInsert(g.cursor, elem) : nullptr;
}

void* SeqCltnBase::RemoveAt(int i)
{
    CursorGuard g(*this);
    return CursorSeek(g.cursor, i) ? CursorRemove(g.cursor) : nullptr;
}

void* SeqCltnBase::ReplaceEqual(const void* key, void* elem)
{
    CursorGuard g(*this);
    // CursorFindNext stops one past the match, so the element to replace lies before the cursor.
    return CursorFindNext(g.cursor, key) ? CursorReplacePrev(g.cursor, elem) : nullptr;
}

void* SeqCltnBase::ReplaceFirst(void* elem)
{
    CursorGuard g(*this);
    return CursorReplace(g.cursor, elem);
}

void* SeqCltnBase::ReplaceLast(void* elem)
{
    CursorGuard g(*this);
    CursorLast(g.cursor);
    return CursorReplacePrev(g.cursor, elem);
}

void* SeqCltnBase::ReplaceAt(int i, void* elem)
{
    CursorGuard g(*this);
    return CursorSeek(g.cursor, i) ? CursorReplace(g.cursor, elem) : nullptr;
}

void* SeqCltnBase::At(int i)
{
    CursorGuard g(*this);
    return CursorSeek(g.cursor, i) ? CursorCurrent(g.cursor) : nullptr;
}

int SeqCltnBase::IndexOf(const void* key)
{
    CursorGuard g(*this);
    // A match at index 4 leaves the cursor at 5, hence the 1 taken off; a miss gives Count().
    if (CursorFindNext(g.cursor, key))
        return CursorIndex(g.cursor) - 1;
    return Count();
}

// ---- PArrBase ----

namespace {

ParrCursor* pc(CltnCursor* c) { return static_cast<ParrCursor*>(c); }

void** alloc_store(int32_t slots) { return static_cast<void**>(Cltn_Alloc(sizeof(void*) * size_t(slots))); }

// Wanted capacity of a full array of n elements: n * 1.1 (the single
// precision constant), at least 17 more.
int64_t growth_for(int32_t n)
{
    // With n = 0 the result is 17; n = 100 gives 110, not above 116, so 117; n = 200 gives 220,
    // above 216, so 220. The 64-bit result lets grow compare it with PARR_MAX_CAPACITY before
    // narrowing.
    auto g = int64_t(double(n) * double(1.1f));
    return g > int64_t(n) + 16 ? g : int64_t(n) + 17;
}

// The array being sorted and the caller's function: the platform's
// quicksort passes no context to its comparison.
PArrBase* sorting = nullptr;
CltnSeekFn sorting_fn = nullptr;

// qsort passes pointers to slots, so each is dereferenced once. ElemCompare takes an element and a
// key, so the key comes from b and is released after use.
int by_elem_funcs(const void* a, const void* b)
{
    void* ea = *static_cast<void* const*>(a);
    void* eb = *static_cast<void* const*>(b);
    const void* key = sorting->ElemKeyOf(eb);
    int r = sorting->ElemCompare(ea, key);
    sorting->ElemReleaseKey(eb, key);
    return r;
}

int by_caller_fn(const void* a, const void* b)
{
    return sorting_fn(*static_cast<void* const*>(a), *static_cast<void* const*>(b));
}

} // namespace

PArrBase::PArrBase(const ElemFuncs* funcs) : SeqCltnBase(funcs), store(nullptr), size(0), capacity(0), start(0) {}

PArrBase::PArrBase(const PArrBase& other) : SeqCltnBase(other), store(nullptr), size(0), capacity(0), start(0)
{
    copyFrom(other);
}

PArrBase& PArrBase::operator=(const PArrBase& other)
{
    // Without this test disposeAll would destroy the source. disposeAll has to run before
    // copyFrom, which overwrites the store fields without freeing anything.
    if (this == &other)
        return *this;
    Detach_Guards(this);
    disposeAll();
    copyFrom(other);
    return *this;
}

PArrBase::PArrBase(std::istream& in) : PArrBase() { ReadBodyText(in); }
PArrBase::PArrBase(std::streambuf& in) : PArrBase() { ReadBodyObject(in); }

PArrBase::~PArrBase()
{
    Detach_Guards(this);
    disposeAll();
}

// Expects an array without a store. The copy has no spare room and starts at slot 0. Null copies
// are skipped: five elements with one null copy give size 4 and capacity 5.
void PArrBase::copyFrom(const PArrBase& other)
{
    if (other.size == 0)
        return;
    store = alloc_store(other.size);
    capacity = other.size;
    start = 0;
    size = 0;
    for (int32_t i = 0; i < other.size; ++i) {
        void* copy = other.elemFuncs->CopyOnCopy(other.store[other.SlotOf(i)]);
        if (copy) // the array never holds null
            store[size++] = copy;
    }
}

// The store goes too, so the next insertion finds capacity 0 and grow asks for 17 slots.
void PArrBase::disposeAll()
{
    for (int32_t i = 0; i < size; ++i)
        ElemDispose(store[SlotOf(i)]);
    Cltn_Free(store);
    store = nullptr;
    size = capacity = start = 0;
}

Thing* PArrBase::NewInstance() { return new PArrBase; }
Thing* PArrBase::Clone() { return new PArrBase(*this); }

TextFactoryFn PArrBase::TextFactory()
{
    return [](std::istream& in) -> Thing* { return new PArrBase(in); };
}

ObjectFactoryFn PArrBase::ObjectFactory()
{
    return [](std::streambuf& in) -> Thing* { return new PArrBase(in); };
}

const ClassDescriptor* PArrBase::ClassDesc() { return &PArrBase_Desc; }
bool PArrBase::IsKindOf(const ClassDescriptor* d) { return d == &PArrBase_Desc || SeqCltnBase::IsKindOf(d); }
Thing* PArrBase::CastTo(const ClassDescriptor* d) { return d == &PArrBase_Desc ? this : SeqCltnBase::CastTo(d); }

// ---- growth and the two basic moves ----

bool PArrBase::Resize(int n)
{
    // A request below the size is raised to it, so Resize(0) trims the spare room and, in an empty
    // array, frees the store.
    int32_t want = n > size ? n : size;
    if (want == capacity)
        return true;
    if (want > PARR_MAX_CAPACITY) {
        Error_No_Memory();
        return false;
    }
    // Copying in index order unwraps the ring, so start returns to 0. Cursors hold indexes, not
    // slots, and need no correction.
    void** fresh = want > 0 ? alloc_store(want) : nullptr;
    for (int32_t i = 0; i < size; ++i)
        fresh[i] = store[SlotOf(i)];
    Cltn_Free(store);
    store = fresh;
    capacity = want;
    start = 0;
    return true;
}

// A full array grows before an insertion. Resize of this class replaces the
// store exactly as the inline growth would; a subclass's Resize decides.
bool PArrBase::grow()
{
    if (size < capacity)
        return true;
    int64_t g = growth_for(size);
    if (g > PARR_MAX_CAPACITY) {
        Error_No_Memory();
        return false;
    }
    // A subclass's Resize may report success without making room, so the free slot is checked
    // again.
    return Resize(int(g)) && size < capacity;
}

// The test is strict, so a cursor exactly at above stays; AddFirst passes -1 to move those at 0 as
// well.
void PArrBase::shiftCursors(int32_t above, int delta)
{
    for (CursorGuard* g = guards; g; g = g->next)
        if (pc(g->cursor)->position > above)
            pc(g->cursor)->position += delta;
}

// Puts elem at index i (0 <= i <= size) of an array with a free slot.
void PArrBase::insertSlot(int32_t i, void* elem)
{
    // Stepping back from slot 0 leads to the top slot, which is free because the array is not
    // full.
    if (i == 0) {
        start = start == 0 ? capacity - 1 : start - 1;
        store[start] = elem;
    } else if (i == size) {
        store[SlotOf(size)] = elem;
    } else {
        int32_t p = SlotOf(i);
        // The part holding p moves, whatever its length, so one memmove suffices without crossing
        // the seam. Capacity 8, start 6 and size 5 use slots 6, 7, 0, 1, 2: for index 3, p is 1,
        // end is 3, slots 1 and 2 move up and elem takes slot 1.
        if (start > capacity - size) { // the elements wrap
            if (p < start) {
                int32_t end = start + size - capacity; // one past the wrapped part
                std::memmove(store + p + 1, store + p, sizeof(void*) * size_t(end - p));
                store[p] = elem;
            } else {
                // The elements before p move down into the free slot below start, so elem takes p
                // - 1. In the same ring index 1 has p = 7: slot 6 goes to 5 and elem to 6.
                std::memmove(store + start - 1, store + start, sizeof(void*) * size_t(p - start));
                --start;
                store[p - 1] = elem;
            }
        } else {
            // f counts the elements before p, b those from p on; the smaller group moves, the rear
            // on a tie.
            int32_t f = p - start, b = start + size - p;
            if (f < b) {
                if (start == 0) {
                    // The first element wraps to the top slot before the front moves down.
                    // Capacity 8, size 6, index 2: slot 0 goes to 7, slot 1 to 0, elem to 1, and
                    // start becomes 7.
                    store[capacity - 1] = store[0];
                    std::memmove(store, store + 1, sizeof(void*) * size_t(p - 1));
                    start = capacity - 1;
                } else {
                    std::memmove(store + start - 1, store + start, sizeof(void*) * size_t(f));
                    --start;
                }
                store[p - 1] = elem;
            } else {
                int32_t last = start + size - 1;
                if (last == capacity - 1) {
                    // Slot 0 is free because a ring that is not full and ends at the top cannot
                    // start at 0. The last element must be copied there before the memmove
                    // overwrites its slot.
                    store[0] = store[last];
                    std::memmove(store + p + 1, store + p, sizeof(void*) * size_t(last - p));
                } else {
                    std::memmove(store + p + 1, store + p, sizeof(void*) * size_t(b));
                }
                store[p] = elem;
            }
        }
    }
    ++size;
}

// Takes element i (0 <= i < size) out of the ring; disposing is the caller's.
void PArrBase::removeSlot(int32_t i)
{
    // Neither end needs a move: the first element goes by advancing start, the last by the smaller
    // size alone.
    if (i == 0) {
        if (++start == capacity)
            start = 0;
    } else if (i != size - 1) {
        int32_t p = SlotOf(i);
        if (start > capacity - size) {
            if (p < start) {
                int32_t end = start + size - capacity;
                std::memmove(store + p, store + p + 1, sizeof(void*) * size_t(end - p - 1));
            } else {
                std::memmove(store + start + 1, store + start, sizeof(void*) * size_t(p - start));
                ++start;
            }
        } else if (p - start < start + size - p) {
            std::memmove(store + start + 1, store + start, sizeof(void*) * size_t(p - start));
            ++start;
        } else {
            std::memmove(store + p, store + p + 1, sizeof(void*) * size_t(start + size - p - 1));
        }
    }
    --size;
}

// ---- element operations ----

void* PArrBase::InsertAt(int i, void* elem)
{
    // grow is tried last, so a null elem or a bad index does not enlarge the store. On null the
    // caller still owns elem.
    if (!elem || i < 0 || i > size || !grow())
        return nullptr;
    insertSlot(i, elem);
    // Cursors at i stay and now stand on elem; those behind it keep their element.
    shiftCursors(i, 1);
    return elem;
}

void* PArrBase::AddFirst(void* elem)
{
    if (!elem || !grow())
        return nullptr;
    insertSlot(0, elem);
    // Unlike InsertAt(0), this also moves cursors at 0, so they keep their element.
    shiftCursors(-1, 1);
    return elem;
}

void* PArrBase::AddLast(void* elem) { return InsertAt(size, elem); }

void* PArrBase::RemoveAt(int i)
{
    if (i < 0 || i >= size)
        return nullptr;
    void* e = store[SlotOf(i)];
    removeSlot(i);
    // A cursor at i now stands on the following element. Gap and cursors are settled before
    // ElemDispose runs, so a dispose function that looks at the array finds it consistent.
    shiftCursors(i, -1);
    ElemDispose(e);
    return e;
}

void* PArrBase::ReplaceAt(int i, void* elem)
{
    if (!elem || i < 0 || i >= size)
        return nullptr;
    void*& slot = store[SlotOf(i)];
    void* old = slot;
    slot = elem;
    ElemDispose(old);
    return old;
}

void* PArrBase::ReplaceEqual(const void* key, void* elem)
{
    int i = IndexOf(key);
    return i < size ? ReplaceAt(i, elem) : nullptr;
}

void* PArrBase::At(int i) { return i >= 0 && i < size ? store[SlotOf(i)] : nullptr; }

// A linear scan that needs no sorted order; a miss gives size, not -1.
int PArrBase::IndexOf(const void* key)
{
    for (int32_t i = 0; i < size; ++i)
        if (ElemIsEqual(store[SlotOf(i)], key))
            return i;
    return size;
}

void* PArrBase::Remove(const void* key)
{
    int i = IndexOf(key);
    return i < size ? RemoveAt(i) : nullptr;
}

void PArrBase::Clear() { disposeAll(); }

void PArrBase::RemoveAll()
{
    disposeAll();
    for (CursorGuard* g = guards; g; g = g->next)
        pc(g->cursor)->position = 0;
}

void* PArrBase::Find(const void* key)
{
    int i = IndexOf(key);
    return i < size ? store[SlotOf(i)] : nullptr;
}

void* PArrBase::FindIf(CltnApplyFn pred, void* data)
{
    int at = 0;
    return ScanRange(0, size, pred, data, false, &at);
}

void* PArrBase::FindBy(CltnSeekFn fn, void* data)
{
    int at = 0;
    return SearchRange(0, size, fn, data, false, &at);
}

// With capacity 8, start 6 and size 5, first_run is 2 for slots 6 and 7, and the second loop takes
// slots 0 to 2. fn must not add or remove elements, since first_run is worked out once.
bool PArrBase::Apply(CltnApplyFn fn, void* data)
{
    // One or two contiguous runs of the ring, in order.
    int32_t first_run = std::min(size, capacity - start);
    for (int32_t s = start; s < start + first_run; ++s)
        if (!(fn(store[s], data) & 0xFF))
            return false;
    for (int32_t s = 0; s < size - first_run; ++s)
        if (!(fn(store[s], data) & 0xFF))
            return false;
    return true;
}

bool PArrBase::Swap(int i, int j)
{
    if (i < 0 || i >= size || j < 0 || j >= size)
        return false;
    std::swap(store[SlotOf(i)], store[SlotOf(j)]);
    return true;
}

// The elements between shift by one: Move(1, 3) turns a b c d into a c d b. Cursors keep their
// index, not their element.
bool PArrBase::Move(int i, int j)
{
    if (i < 0 || i >= size || j < 0 || j >= size)
        return false;
    void* moving = store[SlotOf(i)];
    if (i < j)
        for (int k = i; k < j; ++k)
            store[SlotOf(k)] = store[SlotOf(k + 1)];
    else
        for (int k = i; k > j; --k)
            store[SlotOf(k)] = store[SlotOf(k - 1)];
    store[SlotOf(j)] = moving;
    return true;
}

void** PArrBase::CopyElements()
{
    if (size == 0)
        return nullptr;
    void** out = alloc_store(size);
    for (int32_t i = 0; i < size; ++i)
        out[i] = elemFuncs->CopyOnCopy(store[SlotOf(i)]);
    return out;
}

// ---- sorting and the binary search ----

void PArrBase::SortBy(CltnSeekFn fn)
{
    if (size > 1) {
        if (start > capacity - size) { // a wrapped ring is made contiguous from slot 0
            std::rotate(store, store + start, store + capacity);
            start = 0;
        }
        // Saved and restored so that a comparison may itself sort another array. All arrays share
        // both variables, so sorts must not run at once in several threads.
        PArrBase* outer = sorting;
        CltnSeekFn outer_fn = sorting_fn;
        sorting = this;
        sorting_fn = fn;
        std::qsort(store + start, size_t(size), sizeof(void*), fn ? by_caller_fn : by_elem_funcs);
        sorting = outer;
        sorting_fn = outer_fn;
    }
    for (CursorGuard* g = guards; g; g = g->next)
        pc(g->cursor)->position = 0;
}

void PArrBase::Sort() { SortBy(nullptr); }

// The range must be sorted in fn's order: fn gives less than 0 for an element before the target,
// more than 0 for one behind it. On a miss *index is where the target would fit. Seeking 25 in 10
// 20 30 40 probes 40, 10, 30 and 20 and leaves index 2.
void* PArrBase::SearchRange(int lo, int hi, CltnSeekFn fn, void* data, bool last, int* index)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, int(size));
    int found = -1;
    if (lo >= hi) {
        *index = lo;
        return nullptr;
    }
    // Trying the last element first settles a target behind all others with one call, as when
    // elements arrive at AddSorted in ascending order.
    int c = fn(store[SlotOf(hi - 1)], data);
    if (c == 0) {
        found = hi - 1;
    } else if (c < 0) {
        *index = hi;
        return nullptr;
    } else {
        c = fn(store[SlotOf(lo)], data);
        if (c == 0) {
            found = lo;
        } else if (c > 0) {
            *index = lo;
            return nullptr;
        } else {
            int l = lo, h = hi;
            while (l < h) {
                int mid = (l + h) / 2;
                c = fn(store[SlotOf(mid)], data);
                if (c == 0) {
                    found = mid;
                    break;
                }
                if (c < 0)
                    l = mid + 1;
                else
                    h = mid;
            }
            if (found < 0) {
                *index = l;
                return nullptr;
            }
        }
    }
    // The bisection may hit the middle of a run of equals. In 5 7 7 7 9 the search for 7 hits
    // index 2, then walks to 3 with last and to 1 without.
    if (last)
        while (found + 1 < hi && fn(store[SlotOf(found + 1)], data) == 0)
            ++found;
    else
        while (found > lo && fn(store[SlotOf(found - 1)], data) == 0)
            --found;
    *index = found;
    return store[SlotOf(found)];
}

// The low byte of pred's result decides. On a miss *index is the end the scan ran towards, or lo
// for an empty range.
void* PArrBase::ScanRange(int lo, int hi, CltnApplyFn pred, void* data, bool backward, int* index)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, int(size));
    if (backward) {
        for (int i = hi - 1; i >= lo; --i)
            if (pred(store[SlotOf(i)], data) & 0xFF) {
                *index = i;
                return store[SlotOf(i)];
            }
        *index = lo;
    } else {
        for (int i = lo; i < hi; ++i)
            if (pred(store[SlotOf(i)], data) & 0xFF) {
                *index = i;
                return store[SlotOf(i)];
            }
        *index = hi < lo ? lo : hi;
    }
    return nullptr;
}

void* PArrBase::AddSorted(void* elem)
{
    if (!elem)
        return nullptr;
    CltnKeyData k{this, ElemKeyOf(elem)};
    int at = 0;
    // On a hit at is the last equal element and steps past it, so equals keep the order of adding:
    // 7 goes to index 3 in 5 7 7 9.
    if (SearchRange(0, size, Compare_With_Key, &k, true, &at))
        ++at;
    ElemReleaseKey(elem, k.key);
    return InsertAt(at, elem);
}

void* PArrBase::RemoveSorted(const void* key)
{
    CltnKeyData k{this, key};
    int at = 0;
    return SearchRange(0, size, Compare_With_Key, &k, false, &at) ? RemoveAt(at) : nullptr;
}

// ---- cursors ----

CltnCursor* PArrBase::NewCursor()
{
    // Raw memory without a constructor: a field added to ParrCursor must be set here, and
    // FreeCursor returns the memory to Cltn_Free.
    auto* c = static_cast<ParrCursor*>(Cltn_Alloc(sizeof(ParrCursor)));
    c->collection = this;
    c->position = 0;
    return c;
}

void PArrBase::FreeCursor(CltnCursor* c) { Cltn_Free(c); }

void PArrBase::CopyCursor(CltnCursor* dest, CltnCursor* src)
{
    dest->collection = src->collection;
    pc(dest)->position = pc(src)->position;
}

void PArrBase::CursorFirst(CltnCursor* c) { pc(c)->position = 0; }
void PArrBase::CursorLast(CltnCursor* c) { pc(c)->position = size; }
bool PArrBase::CursorAtFirst(CltnCursor* c) { return pc(c)->position == 0; }
bool PArrBase::CursorAtEnd(CltnCursor* c) { return pc(c)->position == size; }

void* PArrBase::CursorNext(CltnCursor* c)
{
    // The position is the index of the next element, and size means the end.
    int32_t& p = pc(c)->position;
    if (p < 0 || p >= size)
        return nullptr;
    return store[SlotOf(p++)];
}

void* PArrBase::CursorPrev(CltnCursor* c)
{
    int32_t& p = pc(c)->position;
    // The upper test also covers a position that Clear left beyond the new size.
    if (p <= 0 || p > size)
        return nullptr;
    return store[SlotOf(--p)];
}

void* PArrBase::CursorCurrent(CltnCursor* c) { return At(pc(c)->position); }
void* PArrBase::CursorPeekPrev(CltnCursor* c) { return At(pc(c)->position - 1); }
void* PArrBase::CursorRemove(CltnCursor* c) { return RemoveAt(pc(c)->position); }
void* PArrBase::CursorRemovePrev(CltnCursor* c) { return RemoveAt(pc(c)->position - 1); }

bool PArrBase::CursorSeek(CltnCursor* c, int i)
{
    // The cursor moves even when the result is false: -1 puts it at 0.
    pc(c)->position = std::clamp(i, 0, int(size));
    return i >= 0 && i <= size;
}

int PArrBase::CursorIndex(CltnCursor* c) { return pc(c)->position; }

void* PArrBase::CursorInsert(CltnCursor* c, void* elem)
{
    // Cursors above the position move on; this one stays and stands on elem.
    return InsertAt(pc(c)->position, elem);
}

void* PArrBase::CursorInsertBefore(CltnCursor* c, void* elem)
{
    int32_t at = pc(c)->position;
    if (!InsertAt(at, elem))
        return nullptr;
    // InsertAt left cursors at this index standing on elem; stepping on returns them to their
    // former element. A registered c moves here, so the test below does not move it twice.
    for (CursorGuard* g = guards; g; g = g->next)
        if (pc(g->cursor)->position == at)
            ++pc(g->cursor)->position;
    if (pc(c)->position == at) // an unregistered cursor keeps its element too
        ++pc(c)->position;
    return elem;
}

void* PArrBase::CursorReplace(CltnCursor* c, void* elem) { return ReplaceAt(pc(c)->position, elem); }
void* PArrBase::CursorReplacePrev(CltnCursor* c, void* elem) { return ReplaceAt(pc(c)->position - 1, elem); }

void* PArrBase::CursorFindNext(CltnCursor* c, const void* key)
{
    CltnKeyData k{this, key};
    int at = 0;
    void* e = ScanRange(pc(c)->position, size, Equal_To_Key, &k, false, &at);
    // One past the match, so the next call continues behind it.
    pc(c)->position = e ? at + 1 : size;
    return e;
}

void* PArrBase::CursorFindPrev(CltnCursor* c, const void* key)
{
    CltnKeyData k{this, key};
    int at = 0;
    void* e = ScanRange(0, pc(c)->position, Equal_To_Key, &k, true, &at);
    pc(c)->position = e ? at : 0;
    return e;
}

void* PArrBase::CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data)
{
    int at = 0;
    void* e = ScanRange(pc(c)->position, size, pred, data, false, &at);
    pc(c)->position = e ? at + 1 : size;
    return e;
}

void* PArrBase::CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data)
{
    int at = 0;
    void* e = ScanRange(0, pc(c)->position, pred, data, true, &at);
    pc(c)->position = e ? at : 0;
    return e;
}

void* PArrBase::CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data)
{
    int at = 0;
    void* e = SearchRange(pc(c)->position, size, fn, data, false, &at);
    // On a miss the cursor stops where the target would fit, not at the end.
    pc(c)->position = e ? at + 1 : at;
    return e;
}

void* PArrBase::CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data)
{
    int at = 0;
    void* e = SearchRange(0, pc(c)->position, fn, data, true, &at);
    pc(c)->position = at;
    return e;
}

// ---- copy-adding forms ----

namespace {

// op must return null when the array did not take the copy, which is then disposed of here.
template <class Op>
void* with_copy(PArrBase& a, void* elem, Op op)
{
    void* copy = a.elemFuncs->CopyOnAdd(elem);
    if (!copy)
        return nullptr;
    void* done = op(copy);
    if (!done)
        a.ElemDispose(copy);
    return done;
}

} // namespace

void* PArrBase::AddFirstCopy(void* elem) { return with_copy(*this, elem, [&](void* x) { return AddFirst(x); }); }
void* PArrBase::AddLastCopy(void* elem) { return with_copy(*this, elem, [&](void* x) { return AddLast(x); }); }
void* PArrBase::ReplaceEqualCopy(const void* key, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return ReplaceEqual(key, x); });
}
void* PArrBase::ReplaceFirstCopy(void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return ReplaceFirst(x); });
}
void* PArrBase::ReplaceLastCopy(void* elem) { return with_copy(*this, elem, [&](void* x) { return ReplaceLast(x); }); }
void* PArrBase::ReplaceAtCopy(int i, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return ReplaceAt(i, x); });
}
void* PArrBase::CursorInsertCopy(CltnCursor* c, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return CursorInsert(c, x); });
}
void* PArrBase::CursorInsertBeforeCopy(CltnCursor* c, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return CursorInsertBefore(c, x); });
}
void* PArrBase::CursorReplaceCopy(CltnCursor* c, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return CursorReplace(c, x); });
}
void* PArrBase::CursorReplacePrevCopy(CltnCursor* c, void* elem)
{
    return with_copy(*this, elem, [&](void* x) { return CursorReplacePrev(c, x); });
}

// ---- stored form ----

void PArrBase::WriteText(std::ostream& out)
{
    // start is not written, since elements go out in index order; the capacity lets a reader
    // restore the spare room.
    out << size << ' ' << capacity << '\n';
    for (int32_t i = 0; i < size; ++i)
        elemFuncs->WriteText(store[SlotOf(i)], out);
}

void PArrBase::WriteObject(std::streambuf& out)
{
    Obj_Write_Int(out, size);
    Obj_Write_Int(out, capacity);
    for (int32_t i = 0; i < size; ++i)
        elemFuncs->WriteObject(store[SlotOf(i)], out);
}

// The elements read are kept aside until all have arrived, so that a false
// capacity in a short stream costs no store; then the store of the stored
// capacity takes them. False (nothing kept) when it cannot be had.
bool PArrBase::adoptRead(void** read, int32_t n, int32_t cap)
{
    // This store later goes to Cltn_Free like the others, so that function must accept memory from
    // std::malloc.
    auto* fresh = static_cast<void**>(std::malloc(sizeof(void*) * size_t(cap)));
    if (!fresh)
        return false;
    // An empty vector may give a null pointer, which memcpy is not bound to accept even for 0
    // bytes.
    if (n > 0)
        std::memcpy(fresh, read, sizeof(void*) * size_t(n));
    store = fresh;
    capacity = cap;
    size = n;
    start = 0;
    return true;
}

namespace {

// A stored header is kept only when 0 <= size <= capacity <= the largest store.
bool header_valid(int32_t n, int32_t cap) { return n >= 0 && cap >= n && cap <= PARR_MAX_CAPACITY; }

} // namespace

void PArrBase::ReadBodyText(std::istream& in)
{
    int32_t n = 0, cap = 0;
    in >> n >> cap;
    if (in.fail() || !header_valid(n, cap)) {
        in.setstate(std::ios::badbit);
        return;
    }
    // malloc(0) may return null, which adoptRead would report as a failure, so an empty store is
    // left out here.
    if (cap == 0)
        return;
    std::vector<void*> read;
    for (int32_t i = 0; i < n; ++i) {
        void* e = elemFuncs->ReadText(in);
        if (!e || in.fail()) {
            if (e)
                ElemDispose(e);
            // The vector's destructor does not dispose of what its pointers name. The array itself
            // is still empty at this point.
            for (auto it = read.rbegin(); it != read.rend(); ++it)
                ElemDispose(*it);
            in.setstate(std::ios::badbit);
            return;
        }
        read.push_back(e);
    }
    if (!adoptRead(read.data(), n, cap)) {
        for (auto it = read.rbegin(); it != read.rend(); ++it)
            ElemDispose(*it);
        in.setstate(std::ios::badbit);
    }
}

void PArrBase::ReadBodyObject(std::streambuf& in)
{
    if (!Obj_Stream_Ok())
        return;
    int32_t n = 0, cap = 0;
    Obj_Read_Int(in, n);
    Obj_Read_Int(in, cap);
    // The failure state lies outside the stream buffer, so both reads are checked through it at
    // once.
    if (!Obj_Stream_Ok() || !header_valid(n, cap)) {
        Obj_Stream_Fail();
        return;
    }
    if (cap == 0)
        return;
    std::vector<void*> read;
    for (int32_t i = 0; i < n; ++i) {
        void* e = elemFuncs->ReadObject(in);
        if (!e || !Obj_Stream_Ok()) {
            if (e)
                ElemDispose(e);
            for (auto it = read.rbegin(); it != read.rend(); ++it)
                ElemDispose(*it);
            Obj_Stream_Fail();
            return;
        }
        read.push_back(e);
    }
    if (!adoptRead(read.data(), n, cap)) {
        for (auto it = read.rbegin(); it != read.rend(); ++it)
            ElemDispose(*it);
        Obj_Stream_Fail();
    }
}

void PArrBase::ReadText(std::istream& in)
{
    Detach_Guards(this);
    // Must come before elemFuncs changes, so that the old elements are disposed of by their own
    // functions. The stored form does not name the functions, so reading returns to
    // Plain_Elem_Funcs.
    disposeAll();
    elemFuncs = Plain_Elem_Funcs;
    ReadBodyText(in);
}

void PArrBase::ReadObject(std::streambuf& in)
{
    Detach_Guards(this);
    disposeAll();
    elemFuncs = Plain_Elem_Funcs;
    ReadBodyObject(in);
}

PArrBase* New_PArrBase_From_Text(std::istream& in) { return new_from_text<PArrBase>(in); }
PArrBase* New_PArrBase_From_Object(std::streambuf& in) { return new_from_object<PArrBase>(in); }

OrdCltnBase* Read_OrdCltnBase_Text(std::istream& in) { return checked_text<OrdCltnBase>(in, &OrdCltnBase_Desc); }
OrdCltnBase* Read_OrdCltnBase_Object(std::streambuf& in) { return checked_object<OrdCltnBase>(in, &OrdCltnBase_Desc); }
SeqCltnBase* Read_SeqCltnBase_Text(std::istream& in) { return checked_text<SeqCltnBase>(in, &SeqCltnBase_Desc); }
SeqCltnBase* Read_SeqCltnBase_Object(std::streambuf& in) { return checked_object<SeqCltnBase>(in, &SeqCltnBase_Desc); }
UnordCltnBase* Read_UnordCltnBase_Text(std::istream& in)
{
    return checked_text<UnordCltnBase>(in, &UnordCltnBase_Desc);
}
UnordCltnBase* Read_UnordCltnBase_Object(std::streambuf& in)
{
    return checked_object<UnordCltnBase>(in, &UnordCltnBase_Desc);
}
PArrBase* Read_PArrBase_Text(std::istream& in) { return checked_text<PArrBase>(in, &PArrBase_Desc); }
PArrBase* Read_PArrBase_Object(std::streambuf& in) { return checked_object<PArrBase>(in, &PArrBase_Desc); }
