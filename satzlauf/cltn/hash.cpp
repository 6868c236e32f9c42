// HashBase: open addressing with one state byte per slot, per-key probe
// steps, lazy deletion marks and growth by rehashing; the registry's index
// tables ClassNoList and ClassNameList.
#include "cltn/hash.h"
#include "cltn/error.h"
#include "cltn/objstream.h"
#include "alloc.h"
#include "checked.h"

#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

// The address of this descriptor is the identity of the class: IsKindOf and CastTo compare
// pointers, not names, and hand other descriptors on to the base class.
ClassDescriptor HashBase_Desc = {nullptr, nullptr, "HashBase", 18};

namespace {

HashCursor* hc(CltnCursor* c) { return static_cast<HashCursor*>(c); }

template <class F>
void for_cursors(CursorGuard* g, F f)
{
    for (; g; g = g->next)
        f(static_cast<HashCursor*>(g->cursor));
}

// Slot count for a capacity: a * 1.5 (single precision, truncated), odd, not
// divisible by 3, 5 or 7; 0 when it would exceed the largest table.
int32_t size_for(int a)
{
    // For 10 this gives 15, which is odd but divisible by 3, so the loop goes on to 17; 20 gives
    // 30, then 31. With 2, 3, 5 and 7 ruled out, each probe step from 1 to 8 shares no factor with
    // the size, and a probe visits all slots before it repeats.
    float f = float(a) * 1.5f;
    if (!(f <= float(HASH_MAX_SIZE) + 16.0f))
        return 0;
    int64_t s = int64_t(f);
    if (s % 2 == 0)
        ++s;
    while (s % 3 == 0 || s % 5 == 0 || s % 7 == 0)
        s += 2;
    return s > HASH_MAX_SIZE ? 0 : int32_t(s);
}

bool size_valid(int64_t s)
{
    return s > 0 && s <= HASH_MAX_SIZE && s % 2 == 1 && s % 3 && s % 5 && s % 7;
}

// Tables up to this capacity are sized from a stream header before their
// elements arrive; bigger ones grow as the elements are read.
constexpr int TEXT_PRESIZE_LIMIT = 1 << 16;
constexpr uint32_t STATE_READ_CHUNK = 1 << 16;

} // namespace

// ---- construction ----

HashBase::HashBase(const ElemFuncs* funcs)
    : UnordCltnBase(funcs), slots(nullptr), states(nullptr), count(0), size(0), capacity(0), deleted(0)
{
}

HashBase::HashBase(const HashBase& other)
    : UnordCltnBase(other), slots(nullptr), states(nullptr), count(0), size(0), capacity(0), deleted(0)
{
    if (other.size == 0)
        return;
    slots = static_cast<void**>(Cltn_Alloc(sizeof(void*) * size_t(other.size)));
    states = static_cast<uint8_t*>(Cltn_Alloc(size_t(other.size)));
    size = other.size;
    capacity = other.capacity;
    // Copies keep the slots of their originals and the deleted marks come along, so the probe
    // paths hold in the new table without hashing anything.
    std::memcpy(states, other.states, size_t(size));
    deleted = other.deleted;
    count = 0;
    for (int32_t i = 0; i < size; ++i) {
        slots[i] = nullptr;
        if (states[i] != HASH_OCCUPIED)
            continue;
        void* copy = elemFuncs->CopyOnCopy(other.slots[i]);
        if (copy) {
            slots[i] = copy;
            ++count;
        } else {
            // A refused copy leaves its slot like a removal would.
            states[i] = HASH_DELETED;
            ++deleted;
        }
    }
    if (count == 0) {
        std::memset(states, HASH_EMPTY, size_t(size));
        deleted = 0;
    }
}

HashBase::HashBase(std::istream& in) : HashBase() { readText(in); }
HashBase::HashBase(std::streambuf& in) : HashBase() { readObject(in); }

HashBase::~HashBase()
{
    Detach_Guards(this);
    // The state byte alone says whether a slot holds an element: a deleted slot keeps its old
    // pointer, and an empty one made by rehash has not been set at all.
    for (int32_t i = 0; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            ElemDispose(slots[i]);
    freeArrays();
}

void HashBase::freeArrays()
{
    Cltn_Free(slots);
    Cltn_Free(states);
    slots = nullptr;
    states = nullptr;
    count = size = capacity = deleted = 0;
}

void HashBase::clearToEmpty()
{
    // The arrays go too, so capacity is 0 and the next Add starts again at capacity 10. Cursors
    // stay attached and are put to the start.
    freeArrays();
    for_cursors(guards, [](HashCursor* c) { c->index = 0; });
}

Thing* HashBase::NewInstance() { return new HashBase; }
Thing* HashBase::Clone() { return new HashBase(*this); }

TextFactoryFn HashBase::TextFactory()
{
    return [](std::istream& in) -> Thing* { return new HashBase(in); };
}

ObjectFactoryFn HashBase::ObjectFactory()
{
    return [](std::streambuf& in) -> Thing* { return new HashBase(in); };
}

const ClassDescriptor* HashBase::ClassDesc() { return &HashBase_Desc; }
bool HashBase::IsKindOf(const ClassDescriptor* d) { return d == &HashBase_Desc || UnordCltnBase::IsKindOf(d); }
Thing* HashBase::CastTo(const ClassDescriptor* d) { return d == &HashBase_Desc ? this : UnordCltnBase::CastTo(d); }

// ---- growth ----

bool HashBase::Resize(int n)
{
    int a = n;
    // At least 10 and at least count, so the elements fit: Resize(0) on an empty table gives
    // capacity 10 and 17 slots.
    if (a < 10)
        a = 10;
    if (a < count)
        a = count;
    int32_t new_size = size_for(a);
    if (!new_size) {
        Error_No_Memory();
        return false;
    }
    return rehash(a, new_size);
}

bool HashBase::rehash(int a, int32_t new_size)
{
    // Both arrays are in hand before the table is touched, so a failed allocation leaves it as it
    // was.
    auto* new_slots = static_cast<void**>(std::malloc(sizeof(void*) * size_t(new_size)));
    auto* new_states = static_cast<uint8_t*>(std::malloc(size_t(new_size)));
    if (!new_slots || !new_states) {
        std::free(new_slots);
        std::free(new_states);
        Error_No_Memory();
        return false;
    }
    // Each cursor notes the element at or after its index.
    struct Noted {
        HashCursor* c;
        void* elem;
    };
    // An index means nothing once the elements have moved, so a cursor is carried over by element:
    // noted now, looked up by key in the new arrays at the end. A cursor with nothing after it
    // goes to the end. The elements that follow the noted one may be others than before.
    std::vector<Noted> noted;
    for_cursors(guards, [&](HashCursor* c) {
        void* e = nullptr;
        for (int32_t i = c->index; i >= 0 && i < size; ++i) {
            if (states[i] == HASH_OCCUPIED) {
                e = slots[i];
                break;
            }
        }
        noted.push_back({c, e});
    });
    void** old_slots = slots;
    uint8_t* old_states = states;
    int32_t old_size = size;
    slots = new_slots;
    states = new_states;
    std::memset(states, HASH_EMPTY, size_t(new_size));
    count = 0;
    deleted = 0;
    capacity = a;
    size = new_size;
    for (int32_t i = 0; i < old_size; ++i) {
        if (old_states[i] != HASH_OCCUPIED)
            continue;
        void* e = old_slots[i];
        const void* key = ElemKeyOf(e);
        uint32_t h = ElemHash(key);
        uint32_t pos = startSlot(h), step = 0;
        // The old elements are known to differ, so no comparison is needed and the first empty
        // slot will do; the new table has no deleted marks.
        while (states[pos] != HASH_EMPTY) {
            if (!step)
                step = (h & 7) + 1;
            // With size 17, position 15 and a hash whose low three bits are 5, the step is 6, and
            // 21 wraps to 4. A step is at most 8 and so less than the size, which makes one
            // subtraction enough.
            pos += step;
        if (pos >= uint32_t(size))
            pos -= uint32_t(size);
        }
        ElemReleaseKey(e, key);
        slots[pos] = e;
        states[pos] = HASH_OCCUPIED;
        ++count;
    }
    std::free(old_slots);
    std::free(old_states);
    for (const Noted& n : noted) {
        int32_t slot = -1;
        if (n.elem) {
            const void* key = ElemKeyOf(n.elem);
            slot = FindSlot(key);
            ElemReleaseKey(n.elem, key);
        }
        n.c->index = slot >= 0 ? slot : size;
    }
    return true;
}

// ---- element operations ----

int32_t HashBase::FindSlot(const void* key)
{
    if (size == 0)
        return -1;
    uint32_t h = ElemHash(key);
    uint32_t pos = startSlot(h), step = 0;
    for (int32_t n = 0; n < size; ++n) {
        uint8_t s = states[pos];
        // An empty slot ends the path, because Add would have used it. A deleted one does not,
        // since the element may have been placed beyond it. The loop bound ends the search in a
        // table without empty slots.
        if (s == HASH_EMPTY)
            return -1;
        if (s == HASH_OCCUPIED && ElemIsEqual(slots[pos], key))
            return int32_t(pos);
        if (!step)
            step = (h & 7) + 1;
        pos += step;
        if (pos >= uint32_t(size))
            pos -= uint32_t(size);
    }
    return -1;
}

// Takes ownership only on success. Null comes back for a null element, for an equal one already
// present and for a failed growth; elem then still belongs to the caller.
void* HashBase::Add(void* elem)
{
    if (!elem)
        return nullptr;
    // Growing comes before probing, since it moves the slots. A full table of capacity 10 doubles
    // to 20, which gives 31 slots. The clean-out at the same size starts, with 17 slots and
    // capacity 10, once (17 - 10) / 2 = 3 empty slots are left.
    if (count >= capacity) {
        if (!Resize(int(float(count) * 2.0f)))
            return nullptr;
    } else if (size - count - deleted <= (size - capacity) / 2) {
        // Deleted marks have eaten most of the empty slots: probing ends only
        // at an empty slot, so clean them out at the same size.
        if (!rehash(capacity, size))
            return nullptr;
    }
    const void* key = ElemKeyOf(elem);
    uint32_t h = ElemHash(key);
    uint32_t pos = startSlot(h), step = 0;
    int32_t first_deleted = -1, empty = -1;
    for (int32_t n = 0; n < size; ++n) {
        uint8_t s = states[pos];
        if (s == HASH_EMPTY) {
            empty = int32_t(pos);
            break;
        }
        if (s == HASH_OCCUPIED) {
            if (ElemIsEqual(slots[pos], key)) {
                ElemReleaseKey(elem, key);
                return nullptr;
            }
        } else if (first_deleted < 0) {
            // The first deleted slot is only remembered: an equal element may still lie further
            // along, so the probe goes on to an empty slot before this one is reused.
            first_deleted = int32_t(pos);
        }
        if (!step)
            step = (h & 7) + 1;
        pos += step;
        if (pos >= uint32_t(size))
            pos -= uint32_t(size);
    }
    ElemReleaseKey(elem, key);
    int32_t target = first_deleted >= 0 ? first_deleted : empty;
    if (target < 0)
        return nullptr;
    if (states[target] == HASH_DELETED)
        --deleted;
    slots[target] = elem;
    states[target] = HASH_OCCUPIED;
    ++count;
    return elem;
}

void HashBase::leaveSlot(int32_t slot)
{
    // When the last element goes, all marks are wiped at once, as no path needs them. Otherwise
    // the slot becomes deleted, not empty, because an empty slot would cut off elements placed
    // beyond it.
    if (--count <= 0) {
        count = 0;
        std::memset(states, HASH_EMPTY, size_t(size));
        deleted = 0;
    } else {
        states[slot] = HASH_DELETED;
        ++deleted;
    }
}

void* HashBase::Remove(const void* key)
{
    int32_t slot = FindSlot(key);
    if (slot < 0)
        return nullptr;
    void* e = slots[slot];
    // Disposed of before it is returned, so where dispose deletes, the answer only tells that
    // something was removed.
    ElemDispose(e);
    leaveSlot(slot);
    return e;
}

void HashBase::RemoveAll()
{
    for (int32_t i = 0; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            ElemDispose(slots[i]);
    clearToEmpty();
}

void* HashBase::Find(const void* key)
{
    int32_t slot = FindSlot(key);
    return slot < 0 ? nullptr : slots[slot];
}

int HashBase::Occurrences(const void* key) { return Find(key) ? 1 : 0; }

bool HashBase::Apply(CltnApplyFn fn, void* data)
{
    // The function must not change the table, so the arrays are read once.
    const uint8_t* st = states;
    void* const* sl = slots;
    const int32_t n = size;
    // Only the low byte of the function's answer counts: 256 & 0xFF is 0 and stops the walk like
    // false.
    for (int32_t i = 0; i < n; ++i)
        if (st[i] == HASH_OCCUPIED && !(fn(sl[i], data) & 0xFF))
            return false;
    return true;
}

// ---- cursors ----

CltnCursor* HashBase::NewCursor()
{
    auto* c = static_cast<HashCursor*>(Cltn_Alloc(sizeof(HashCursor)));
    c->collection = this;
    // The index stands in front of a slot: Next looks from it upward, Prev below it. With elements
    // in slots 3 and 8, Next from 0 answers slot 3 and leaves 4, then slot 8 and leaves 9; Prev
    // then answers slot 8 again and leaves 8.
    c->index = 0;
    return c;
}

void HashBase::FreeCursor(CltnCursor* c) { Cltn_Free(c); }

void HashBase::CopyCursor(CltnCursor* dest, CltnCursor* src)
{
    hc(dest)->collection = src->collection;
    hc(dest)->index = hc(src)->index;
}

void HashBase::CursorFirst(CltnCursor* c) { hc(c)->index = 0; }
void HashBase::CursorLast(CltnCursor* c) { hc(c)->index = size; }

bool HashBase::CursorAtFirst(CltnCursor* c)
{
    // Empty and deleted slots do not count, so the index may be above 0 and the cursor still be at
    // the first element.
    for (int32_t i = hc(c)->index - 1; i >= 0; --i)
        if (i < size && states[i] == HASH_OCCUPIED)
            return false;
    return true;
}

bool HashBase::CursorAtEnd(CltnCursor* c)
{
    for (int32_t i = hc(c)->index; i < size; ++i)
        if (i >= 0 && states[i] == HASH_OCCUPIED)
            return false;
    return true;
}

namespace {

// First occupied slot at or after i, or -1.
int32_t next_occupied(const uint8_t* states, int32_t size, int32_t i)
{
    for (i = i < 0 ? 0 : i; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            return i;
    return -1;
}

// Last occupied slot below i, or -1.
int32_t prev_occupied(const uint8_t* states, int32_t size, int32_t i)
{
    for (i = (i > size ? size : i) - 1; i >= 0; --i)
        if (states[i] == HASH_OCCUPIED)
            return i;
    return -1;
}

} // namespace

void* HashBase::CursorNext(CltnCursor* c)
{
    int32_t i = next_occupied(states, size, hc(c)->index);
    if (i < 0) {
        hc(c)->index = size;
        return nullptr;
    }
    hc(c)->index = i + 1;
    return slots[i];
}

void* HashBase::CursorPrev(CltnCursor* c)
{
    int32_t i = prev_occupied(states, size, hc(c)->index);
    if (i < 0) {
        hc(c)->index = 0;
        return nullptr;
    }
    hc(c)->index = i;
    return slots[i];
}

void* HashBase::CursorCurrent(CltnCursor* c)
{
    int32_t i = next_occupied(states, size, hc(c)->index);
    return i < 0 ? nullptr : slots[i];
}

void* HashBase::CursorPeekPrev(CltnCursor* c)
{
    int32_t i = prev_occupied(states, size, hc(c)->index);
    return i < 0 ? nullptr : slots[i];
}

void* HashBase::CursorRemove(CltnCursor* c)
{
    int32_t i = next_occupied(states, size, hc(c)->index);
    if (i < 0) {
        hc(c)->index = size;
        return nullptr;
    }
    // The cursor stays on the slot being emptied, so the following Next goes on with the element
    // after it.
    hc(c)->index = i;
    void* e = slots[i];
    ElemDispose(e);
    leaveSlot(i);
    return e;
}

void* HashBase::CursorRemovePrev(CltnCursor* c)
{
    int32_t i = prev_occupied(states, size, hc(c)->index);
    if (i < 0) {
        hc(c)->index = 0;
        return nullptr;
    }
    hc(c)->index = i + 1;
    void* e = slots[i];
    ElemDispose(e);
    leaveSlot(i);
    return e;
}

void* HashBase::CursorFindNext(CltnCursor* c, const void* key)
{
    if (hc(c)->index >= size) {
        hc(c)->index = size;
        return nullptr;
    }
    int32_t slot = FindSlot(key);
    // Add refuses equal elements, so one lookup finds the only candidate. It counts only if it
    // lies at or after the index; otherwise the cursor goes to the end.
    if (slot >= 0 && slot >= hc(c)->index) {
        hc(c)->index = slot + 1;
        return slots[slot];
    }
    hc(c)->index = size;
    return nullptr;
}

void* HashBase::CursorFindPrev(CltnCursor* c, const void* key)
{
    if (hc(c)->index <= 0) {
        hc(c)->index = 0;
        return nullptr;
    }
    int32_t slot = FindSlot(key);
    if (slot >= 0 && slot < hc(c)->index) {
        hc(c)->index = slot;
        return slots[slot];
    }
    hc(c)->index = 0;
    return nullptr;
}

void* HashBase::CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data)
{
    for (int32_t i = next_occupied(states, size, hc(c)->index); i >= 0; i = next_occupied(states, size, i + 1)) {
        // A seek function answers like a comparison, so 0 is a hit, while the scan methods below
        // take a non-zero low byte for one.
        if (fn(slots[i], data) == 0) {
            hc(c)->index = i + 1;
            return slots[i];
        }
    }
    hc(c)->index = size;
    return nullptr;
}

void* HashBase::CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data)
{
    for (int32_t i = prev_occupied(states, size, hc(c)->index); i >= 0; i = prev_occupied(states, size, i)) {
        if (fn(slots[i], data) == 0) {
            hc(c)->index = i;
            return slots[i];
        }
    }
    hc(c)->index = 0;
    return nullptr;
}

void* HashBase::CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data)
{
    for (int32_t i = next_occupied(states, size, hc(c)->index); i >= 0; i = next_occupied(states, size, i + 1)) {
        if (pred(slots[i], data) & 0xFF) {
            hc(c)->index = i + 1;
            return slots[i];
        }
    }
    hc(c)->index = size;
    return nullptr;
}

void* HashBase::CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data)
{
    for (int32_t i = prev_occupied(states, size, hc(c)->index); i >= 0; i = prev_occupied(states, size, i)) {
        if (pred(slots[i], data) & 0xFF) {
            hc(c)->index = i;
            return slots[i];
        }
    }
    hc(c)->index = 0;
    return nullptr;
}

// ---- stored forms ----

void HashBase::WriteText(std::ostream& out)
{
    // The number of slots is not written: the reader works it out from the capacity and adds each
    // element anew, so slot positions need not survive.
    out << count << ' ' << capacity << '\n';
    for (int32_t i = 0; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            elemFuncs->WriteText(slots[i], out);
}

void HashBase::readText(std::istream& in)
{
    int32_t n = 0, cap = 0;
    in >> n >> cap;
    if (in.fail())
        return;
    // The size_for test turns down a capacity past the largest table before Resize could raise the
    // out-of-memory error, which ends the program under the standard handler.
    if (n < 0 || cap < 0 || n > cap || !size_for(cap < 10 ? 10 : cap)) {
        in.setstate(std::ios::badbit);
        return;
    }
    if (!Resize(cap < TEXT_PRESIZE_LIMIT ? cap : TEXT_PRESIZE_LIMIT)) {
        in.setstate(std::ios::badbit);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        void* e = elemFuncs->ReadText(in);
        // A refused element, such as a duplicate, still belongs to this loop and is disposed of.
        // Then the whole table is emptied, so a failed read leaves no half-filled one.
        if (!e || !in || !Add(e)) {
            if (e)
                ElemDispose(e);
            RemoveAll();
            in.setstate(std::ios::badbit);
            return;
        }
    }
    // Brings the capacity up to the stored one when the presizing was cut short.
    if (cap > capacity)
        Resize(cap);
}

void HashBase::clearForRead()
{
    Detach_Guards(this);
    for (int32_t i = 0; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            ElemDispose(slots[i]);
    freeArrays();
}

void HashBase::ReadText(std::istream& in)
{
    // The old elements must go while their own functions are still set; only then do the plain
    // ones take over.
    clearForRead();
    elemFuncs = Plain_Elem_Funcs;
    readText(in);
}

// The state bytes are written as they are, so the reader can put the elements back into the same
// slots unhashed. The element hash must therefore give the same values when the stream is read.
void HashBase::WriteObject(std::streambuf& out)
{
    Obj_Write_Int(out, count);
    Obj_Write_Int(out, size);
    Obj_Write_Int(out, capacity);
    if (size > 0)
        Obj_Write_Bytes(out, states, uint32_t(size));
    for (int32_t i = 0; i < size; ++i)
        if (states[i] == HASH_OCCUPIED)
            elemFuncs->WriteObject(slots[i], out);
}

void HashBase::readObject(std::streambuf& in)
{
    if (!Obj_Stream_Ok())
        return;
    int32_t n = 0, sz = 0, cap = 0;
    Obj_Read_Int(in, n);
    Obj_Read_Int(in, sz);
    Obj_Read_Int(in, cap);
    if (!Obj_Stream_Ok())
        return;
    if (sz == 0) {
        if (n != 0)
            Obj_Stream_Fail();
        return;
    }
    // A cap below sz leaves a slot unused at full capacity, and n <= cap with n not negative also
    // rules out a negative cap.
    if (n < 0 || n > cap || cap >= sz || !size_valid(sz)) {
        Obj_Stream_Fail();
        return;
    }
    // The state bytes arrive before anything is sized after them, in pieces,
    // so a false size in the header costs no more than the bytes really sent.
    std::vector<uint8_t> st;
    for (uint32_t done = 0; done < uint32_t(sz);) {
        uint32_t piece = uint32_t(sz) - done;
        if (piece > STATE_READ_CHUNK)
            piece = STATE_READ_CHUNK;
        st.resize(done + piece);
        if (!Obj_Read_Array(in, st.data() + done, piece))
            return;
        done += piece;
    }
    int32_t occupied = 0, dels = 0;
    for (uint8_t s : st) {
        if (s == HASH_OCCUPIED)
            ++occupied;
        else if (s == HASH_DELETED)
            ++dels;
        else if (s != HASH_EMPTY) {
            Obj_Stream_Fail();
            return;
        }
    }
    // n becomes count, while one element is read per occupied mark, so the two have to agree
    // before anything is allocated.
    if (occupied != n) {
        Obj_Stream_Fail();
        return;
    }
    slots = static_cast<void**>(Cltn_Alloc(sizeof(void*) * size_t(sz)));
    states = static_cast<uint8_t*>(Cltn_Alloc(size_t(sz)));
    std::memcpy(states, st.data(), size_t(sz));
    size = sz;
    capacity = cap;
    count = n;
    deleted = dels;
    for (int32_t i = 0; i < size; ++i) {
        slots[i] = nullptr;
        if (states[i] != HASH_OCCUPIED)
            continue;
        void* e = elemFuncs->ReadObject(in);
        if (!Obj_Stream_Ok() || !e) {
            if (e)
                ElemDispose(e);
            // Only slots before i hold elements yet. Occupied marks from i on have none, so
            // RemoveAll, which goes by the marks alone, cannot do this clean-up.
            for (int32_t j = i - 1; j >= 0; --j)
                if (states[j] == HASH_OCCUPIED)
                    ElemDispose(slots[j]);
            clearToEmpty();
            Obj_Stream_Fail();
            return;
        }
        slots[i] = e;
    }
}

void HashBase::ReadObject(std::streambuf& in)
{
    clearForRead();
    elemFuncs = Plain_Elem_Funcs;
    readObject(in);
}

HashBase* New_HashBase_From_Text(std::istream& in) { return new_from_text<HashBase>(in); }
HashBase* New_HashBase_From_Object(std::streambuf& in) { return new_from_object<HashBase>(in); }

// ---- string hash and the registry's index tables ----

uint32_t String_Hash(const char* s)
{
    // Each pair of bytes makes h = (h * 27 + front) * 27 + back, which is
    // h * 729 + (front * 27 + back) (all modulo 2^32). Four pairs at once
    // then add h * 729^4 and each pair's sum times its own power of 729:
    // the four products do not wait on each other as the steps one by one
    // do.
    const size_t len = std::strlen(s);
    const auto* b = reinterpret_cast<const unsigned char*>(s);
    const size_t pairs = (len + 1) / 2;
    auto pair = [b, len](size_t i) { return uint32_t(b[i]) * 27u + b[len - 1 - i]; };
    constexpr uint32_t p1 = 729, p2 = p1 * p1, p3 = p2 * p1, p4 = p3 * p1;
    // The length starts the hash. "ab" has one pair, 97 * 27 + 98 = 2717, and gives 2 * 729 + 2717
    // = 4175. In an odd length the middle byte is paired with itself: in "abc", pair(1) is 98 * 27
    // + 98 = 2744.
    uint32_t h = uint32_t(len);
    size_t i = 0;
    for (; i + 4 <= pairs; i += 4)
        h = h * p4 + pair(i) * p3 + pair(i + 1) * p2 + pair(i + 2) * p1 + pair(i + 3);
    for (; i < pairs; ++i)
        h = h * p1 + pair(i);
    return h;
}

namespace {

ClassDescriptor* as_desc(void* e) { return static_cast<ClassDescriptor*>(e); }
// A copy is the same pointer, so copied index tables refer to the same descriptors.
void* desc_copy(void* e) { return e; }

uint32_t no_hash(const void* key) { return uint32_t(*static_cast<const int32_t*>(key)); }
// The key lies inside the descriptor, so number must not change while the descriptor is in the
// table; the same goes for name in the other table.
const void* no_keyof(void* e) { return &as_desc(e)->number; }
int no_compare(void* e, const void* key)
{
    int32_t a = as_desc(e)->number, b = *static_cast<const int32_t*>(key);
    return a < b ? -1 : (a > b ? 1 : 0);
}
int no_isequal(void* e, const void* key) { return as_desc(e)->number == *static_cast<const int32_t*>(key); }

uint32_t name_hash(const void* key) { return String_Hash(static_cast<const char*>(key)); }
const void* name_keyof(void* e) { return as_desc(e)->name; }
int name_compare(void* e, const void* key) { return std::strcmp(as_desc(e)->name, static_cast<const char*>(key)); }
int name_isequal(void* e, const void* key) { return std::strcmp(as_desc(e)->name, static_cast<const char*>(key)) == 0; }

const ElemFuncs no_table = {
    no_hash, no_keyof, nullptr, desc_copy, desc_copy, nullptr, no_compare, no_isequal,
    nullptr, nullptr, Plain_Read_Text, Plain_Read_Object, Plain_Write_Text, Plain_Write_Object,
};

const ElemFuncs name_table = {
    name_hash, name_keyof, nullptr, desc_copy, desc_copy, nullptr, name_compare, name_isequal,
    nullptr, nullptr, Plain_Read_Text, Plain_Read_Object, Plain_Write_Text, Plain_Write_Object,
};

} // namespace

// These pointers are constant-initialised, so an index table built during static initialisation
// already finds them set.
const ElemFuncs* ClassNoList_Elem_Funcs = &no_table;
const ElemFuncs* ClassNameList_Elem_Funcs = &name_table;

// A second descriptor with a number already present is refused by Add, which answers null;
// ClassNameList does the same for names.
ClassNoList::ClassNoList() : HashBase(ClassNoList_Elem_Funcs) {}
ClassNameList::ClassNameList() : HashBase(ClassNameList_Elem_Funcs) {}
