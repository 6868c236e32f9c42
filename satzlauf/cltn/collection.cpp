// Element function tables, the collection bases and cursor guards.
#include "cltn/collection.h"
#include "cltn/objstream.h"

// Supplies the part of the collections that does not depend on how elements are stored. A table of
// element functions decides whether an element is handled as a bare pointer or as a Thing, and the
// collection calls through it for keys, copies, comparison and disposal. Searches open a
// short-lived CursorGuard and drive the concrete class through its cursor calls; bulk operations
// hand a callback and a small record to Apply. Each collection heads a linked list of the guards
// open on it, and a concrete destructor has to detach these while its cursor functions still work.
ClassDescriptor CltnBase_Desc = {nullptr, nullptr, "CltnBase", 10};
ClassDescriptor OrdCltnBase_Desc = {nullptr, nullptr, "OrdCltnBase", 11};
ClassDescriptor SortCltnBase_Desc = {nullptr, nullptr, "SortCltnBase", 13};
ClassDescriptor UnordCltnBase_Desc = {nullptr, nullptr, "UnordCltnBase", 14};

namespace {

uint32_t plain_hash(const void* key)
{
    // Folds the upper half of a 64-bit address into the lower: 0x0000000100000002 gives 2 ^ 1 = 3.
    // Widening to uint64_t first keeps the shift by 32 defined where pointers have only 32 bits.
    auto v = reinterpret_cast<uintptr_t>(key);
    return uint32_t(v) ^ uint32_t(uint64_t(v) >> 32);
}
const void* plain_keyof(void* e) { return e; }
void* plain_copy(void* e) { return e; }
int plain_compare(void* e, const void* key)
{
    // Compared as integers, because ordering unrelated pointers with < is unspecified in C++.
    auto a = reinterpret_cast<uintptr_t>(e), b = reinterpret_cast<uintptr_t>(key);
    return a == b ? 0 : (a < b ? -1 : 1);
}
int plain_isequal(void* e, const void* key) { return e == key; }

// Filled by position, so the order must match the fields of ElemFuncs. Null entries stand for
// steps a bare pointer does not need: releasing a key, disposing, attaching and detaching.
const ElemFuncs plain_table = {
    plain_hash, plain_keyof, nullptr, plain_copy, plain_copy, nullptr, plain_compare, plain_isequal,
    nullptr, nullptr, Plain_Read_Text, Plain_Read_Object, Plain_Write_Text, Plain_Write_Object,
};

// The void pointer must have been made from a Thing*. With multiple inheritance the address of a
// derived object can differ from that of its Thing part, and this cast cannot correct it.
Thing* as_thing(const void* p) { return static_cast<Thing*>(const_cast<void*>(p)); }

uint32_t thing_hash(const void* key) { return as_thing(key)->Hash(); }
const void* thing_keyof(void* e) { return as_thing(e)->KeyOf(); }
void thing_releasekey(void* e, const void* key) { as_thing(e)->ReleaseKey(key); }
void* thing_copyonadd(void* e) { return as_thing(e)->CopyOnAdd(); }
void* thing_copyoncopy(void* e) { return as_thing(e)->CopyOnCopy(); }
void thing_dispose(void* e) { as_thing(e)->Dispose(); }
int thing_compare(void* e, const void* key) { return as_thing(e)->Compare(key); }
int thing_isequal(void* e, const void* key) { return as_thing(e)->IsEqual(key); }
void* thing_attach(void* e) { return as_thing(e)->attach(); }
void thing_detach(void* e, void* arg) { as_thing(e)->detach(arg); }
void* thing_readtext(std::istream& in) { return Read_Thing_Text(in); }
void* thing_readobject(std::streambuf& in) { return Read_Thing_Object(in); }
void thing_writetext(void* e, std::ostream& out) { Write_Thing_Text(out, as_thing(e)); }
void thing_writeobject(void* e, std::streambuf& out) { Write_Thing_Object(out, as_thing(e)); }

const ElemFuncs thing_table = {
    thing_hash, thing_keyof, thing_releasekey, thing_copyonadd, thing_copyoncopy, thing_dispose,
    thing_compare, thing_isequal, thing_attach, thing_detach, thing_readtext, thing_readobject,
    thing_writetext, thing_writeobject,
};

// The cast drops all type checking: the function passed must really have the signature of the
// slot, since it is later called through the slot's type.
template <class T>
void set_entry(T& slot, ElemFn fn)
{
    slot = reinterpret_cast<T>(fn);
}

} // namespace

const ElemFuncs* Plain_Elem_Funcs = &plain_table;
const ElemFuncs* Thing_Elem_Funcs = &thing_table;

// Copies the template (the plain table when there is none) and lays the given pairs over it. Hash
// has no entry number here, so it comes from the template. The caller owns dest and must keep it
// alive as long as a collection uses it, because collections keep only the pointer.
ElemFuncs* Make_Elem_Funcs(ElemFuncs* dest, const ElemFuncs* templ, std::initializer_list<ElemFuncPair> pairs)
{
    *dest = templ ? *templ : plain_table;
    for (const ElemFuncPair& p : pairs) {
        // The first pair with an entry outside 1 to 13 or a null function ends the list; pairs
        // after it are ignored, even valid ones.
        if (p.entry < 1 || p.entry > 13 || !p.fn)
            break;
        switch (p.entry) {
        case ELEM_KEYOF: set_entry(dest->KeyOf, p.fn); break;
        case ELEM_RELEASEKEY: set_entry(dest->ReleaseKey, p.fn); break;
        case ELEM_COPYONADD: set_entry(dest->CopyOnAdd, p.fn); break;
        case ELEM_COPYONCOPY: set_entry(dest->CopyOnCopy, p.fn); break;
        case ELEM_DISPOSE: set_entry(dest->Dispose, p.fn); break;
        case ELEM_COMPARE: set_entry(dest->Compare, p.fn); break;
        case ELEM_ISEQUAL: set_entry(dest->IsEqual, p.fn); break;
        case ELEM_ATTACH: set_entry(dest->attach, p.fn); break;
        case ELEM_DETACH: set_entry(dest->detach, p.fn); break;
        case ELEM_READTEXT: set_entry(dest->ReadText, p.fn); break;
        case ELEM_READOBJECT: set_entry(dest->ReadObject, p.fn); break;
        case ELEM_WRITETEXT: set_entry(dest->WriteText, p.fn); break;
        case ELEM_WRITEOBJECT: set_entry(dest->WriteObject, p.fn); break;
        }
    }
    return dest;
}

// ---- CltnBase ----

CltnBase::CltnBase(const ElemFuncs* funcs) : elemFuncs(funcs ? funcs : Plain_Elem_Funcs), guards(nullptr) {}

// The copy shares the function table but starts without guards, since those on the other
// collection hold cursors into that one. Elements are not copied here.
CltnBase::CltnBase(const CltnBase& other) : Thing(other), elemFuncs(other.elemFuncs), guards(nullptr) {}

// The derived part is already destroyed at this point, so cursors can no longer be handed back to
// it. Clearing the collection pointer makes a guard's later unlink return at once.
CltnBase::~CltnBase()
{
    // The concrete destructors have detached (and freed) every cursor; a
    // guard still listed here is only made inert.
    while (guards) {
        CursorGuard* g = guards;
        guards = g->next;
        g->collection = nullptr;
        g->cursor = nullptr;
        g->next = nullptr;
    }
}

namespace {

struct HashAcc {
    CltnBase* c;
    uint32_t h;
};

} // namespace

// Starts with the element count and XORs in the hash of each key, so the order of traversal does
// not matter. Two elements with key hashes 5 and 9 give 2 ^ 5 ^ 9 = 14.
uint32_t CltnBase::Hash()
{
    HashAcc acc{this, uint32_t(Count())};
    Apply(
        [](void* e, void* data) -> int {
            auto* a = static_cast<HashAcc*>(data);
            const void* key = a->c->ElemKeyOf(e);
            a->h ^= a->c->ElemHash(key);
            // Released only after hashing, as KeyOf may have made the key just for this call.
            a->c->ElemReleaseKey(e, key);
            return 1;
        },
        &acc);
    return acc.h;
}

Thing* CltnBase::attach() { return this; }
const ClassDescriptor* CltnBase::ClassDesc() { return &CltnBase_Desc; }
// Each class answers for its own descriptor, compared by address, and passes other ones up to its
// base. A sorted collection therefore also counts as ordered, and CastTo must follow the same
// chain.
bool CltnBase::IsKindOf(const ClassDescriptor* d) { return d == &CltnBase_Desc || Thing::IsKindOf(d); }
Thing* CltnBase::CastTo(const ClassDescriptor* d) { return d == &CltnBase_Desc ? this : Thing::CastTo(d); }

int CltnBase::AnswerZero() { return 0; }
int CltnBase::Capacity() { return Count(); }

// The guard gives the search a fresh cursor and frees it on return, so cursors held by callers do
// not move.
void* CltnBase::Find(const void* key)
{
    CursorGuard g(*this);
    return CursorFindNext(g.cursor, key);
}

void* CltnBase::FindIf(CltnApplyFn pred, void* data)
{
    CursorGuard g(*this);
    return CursorScanNext(g.cursor, pred, data);
}

void* CltnBase::FindBy(CltnSeekFn fn, void* data)
{
    CursorGuard g(*this);
    return CursorSeekNext(g.cursor, fn, data);
}

bool CltnBase::Contains(const void* key) { return Find(key) != nullptr; }

int CltnBase::Occurrences(const void* key)
{
    CursorGuard g(*this);
    int n = 0;
    // Relies on each call continuing behind the previous match; the count ends at the first null
    // answer.
    while (CursorFindNext(g.cursor, key))
        ++n;
    return n;
}

// The default cannot change the size: it only reports whether the collection already holds n
// elements.
bool CltnBase::Resize(int n) { return Count() == n; }
bool CltnBase::IsEmpty() { return Count() == 0; }

// Adds what CopyOnAdd returns, which for plain elements is the same pointer. If Add refuses it,
// the copy is disposed here because nobody else holds it.
void* CltnBase::AddCopy(void* elem)
{
    void* copy = elemFuncs->CopyOnAdd(elem);
    if (!copy)
        return nullptr;
    void* added = Add(copy);
    if (!added) {
        ElemDispose(copy);
        return nullptr;
    }
    return added;
}

namespace {

// Carries the arguments through Apply's single data pointer. It lives on the caller's stack and is
// valid only during that Apply.
struct BulkData {
    CltnBase* target;
    CltnApplyFn pred;
    void* data;
};

// Copies with CopyOnCopy, not the CopyOnAdd of AddCopy. An element that cannot be copied is
// skipped, and a copy the target refuses is disposed.
int add_one(void* e, void* data)
{
    auto* b = static_cast<BulkData*>(data);
    // Without a predicate every element passes. Only the low byte of the answer counts: 0x101
    // means yes, 0x100 means no.
    if (b->pred && !(b->pred(e, b->data) & 0xFF))
        return 1;
    void* copy = b->target->elemFuncs->CopyOnCopy(e);
    if (copy && !b->target->Add(copy))
        b->target->ElemDispose(copy);
    return 1;
}

int remove_one(void* e, void* data)
{
    auto* b = static_cast<BulkData*>(data);
    if (b->pred && !(b->pred(e, b->data) & 0xFF))
        return 1;
    // The key is taken from the source's element with the target's functions, so both collections
    // must hold elements of a kind those functions understand.
    const void* key = b->target->ElemKeyOf(e);
    b->target->Remove(key);
    b->target->ElemReleaseKey(e, key);
    return 1;
}

} // namespace

void CltnBase::AddAll(CltnBase& source)
{
    BulkData b{this, nullptr, nullptr};
    source.Apply(add_one, &b);
}

void CltnBase::AddAllIf(CltnBase& source, CltnApplyFn pred, void* data)
{
    BulkData b{this, pred, data};
    source.Apply(add_one, &b);
}

void CltnBase::RemoveAllOf(CltnBase& source)
{
    BulkData b{this, nullptr, nullptr};
    source.Apply(remove_one, &b);
}

void CltnBase::RemoveAllOfIf(CltnBase& source, CltnApplyFn pred, void* data)
{
    BulkData b{this, pred, data};
    source.Apply(remove_one, &b);
}

// NewInstance answers only a Thing, so the kind is checked before the cast and a wrong object is
// deleted. The result holds copies made by CopyOnCopy and belongs to the caller.
CltnBase* CltnBase::Select(CltnApplyFn pred, void* data)
{
    Thing* made = NewInstance();
    Thing* checked = Check_Kind(made, &CltnBase_Desc);
    if (!checked) {
        delete made;
        return nullptr;
    }
    auto* result = static_cast<CltnBase*>(checked);
    result->AddAllIf(*this, pred, data);
    return result;
}

// ---- OrdCltnBase, SortCltnBase, UnordCltnBase ----

const ClassDescriptor* OrdCltnBase::ClassDesc() { return &OrdCltnBase_Desc; }
bool OrdCltnBase::IsKindOf(const ClassDescriptor* d) { return d == &OrdCltnBase_Desc || CltnBase::IsKindOf(d); }
Thing* OrdCltnBase::CastTo(const ClassDescriptor* d) { return d == &OrdCltnBase_Desc ? this : CltnBase::CastTo(d); }

// Depends on a new cursor standing on the first element.
void* OrdCltnBase::First()
{
    CursorGuard g(*this);
    return CursorCurrent(g.cursor);
}

void* OrdCltnBase::Last()
{
    CursorGuard g(*this);
    // CursorLast moves behind the last element, which is why the element is then fetched
    // backwards; RemoveLast works the same way.
    CursorLast(g.cursor);
    return CursorPeekPrev(g.cursor);
}

void* OrdCltnBase::RemoveFirst()
{
    CursorGuard g(*this);
    return CursorRemove(g.cursor);
}

void* OrdCltnBase::RemoveLast()
{
    CursorGuard g(*this);
    CursorLast(g.cursor);
    return CursorRemovePrev(g.cursor);
}

const ClassDescriptor* SortCltnBase::ClassDesc() { return &SortCltnBase_Desc; }
bool SortCltnBase::IsKindOf(const ClassDescriptor* d) { return d == &SortCltnBase_Desc || OrdCltnBase::IsKindOf(d); }
Thing* SortCltnBase::CastTo(const ClassDescriptor* d) { return d == &SortCltnBase_Desc ? this : OrdCltnBase::CastTo(d); }

const ClassDescriptor* UnordCltnBase::ClassDesc() { return &UnordCltnBase_Desc; }
bool UnordCltnBase::IsKindOf(const ClassDescriptor* d) { return d == &UnordCltnBase_Desc || CltnBase::IsKindOf(d); }
Thing* UnordCltnBase::CastTo(const ClassDescriptor* d) { return d == &UnordCltnBase_Desc ? this : CltnBase::CastTo(d); }

// ---- CursorGuard ----

CursorGuard::CursorGuard(CltnBase& c) : collection(nullptr), cursor(nullptr), next(nullptr) { link(&c); }

// Opens a cursor of its own at the other's position, so the two move independently. Copying a
// detached guard gives a detached one.
CursorGuard::CursorGuard(const CursorGuard& other) : collection(nullptr), cursor(nullptr), next(nullptr)
{
    if (other.collection) {
        link(other.collection);
        collection->CopyCursor(cursor, other.cursor);
    }
}

CursorGuard& CursorGuard::operator=(const CursorGuard& other)
{
    if (this == &other)
        return *this;
    if (collection != other.collection) {
        // The old cursor must go back to its own collection before link overwrites the fields.
        // Within the same collection the cursor is kept and only repositioned.
        unlink();
        if (other.collection)
            link(other.collection);
    }
    if (collection)
        collection->CopyCursor(cursor, other.cursor);
    return *this;
}

CursorGuard::~CursorGuard() { unlink(); }

// Puts the guard at the head of the collection's list. It must not be linked already, or its old
// cursor and list place would be lost.
void CursorGuard::link(CltnBase* c)
{
    collection = c;
    cursor = c->NewCursor();
    next = c->guards;
    c->guards = this;
}

void CursorGuard::unlink()
{
    if (!collection)
        return;
    // Walking the address of each link lets the head and a middle entry be taken out by the same
    // assignment.
    for (CursorGuard** p = &collection->guards; *p; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
    collection->FreeCursor(cursor);
    collection = nullptr;
    cursor = nullptr;
    next = nullptr;
}

void CursorGuard::First() { if (collection) collection->CursorFirst(cursor); }
void CursorGuard::Last() { if (collection) collection->CursorLast(cursor); }
// A detached guard reports being both at the first position and at the end, so a loop testing
// AtEnd stops; its element calls answer null.
bool CursorGuard::AtFirst() { return !collection || collection->CursorAtFirst(cursor); }
bool CursorGuard::AtEnd() { return !collection || collection->CursorAtEnd(cursor); }
void* CursorGuard::Next() { return collection ? collection->CursorNext(cursor) : nullptr; }
void* CursorGuard::Prev() { return collection ? collection->CursorPrev(cursor) : nullptr; }
void* CursorGuard::Current() { return collection ? collection->CursorCurrent(cursor) : nullptr; }
void* CursorGuard::PeekPrev() { return collection ? collection->CursorPeekPrev(cursor) : nullptr; }
void* CursorGuard::Remove() { return collection ? collection->CursorRemove(cursor) : nullptr; }
void* CursorGuard::RemovePrev() { return collection ? collection->CursorRemovePrev(cursor) : nullptr; }
void* CursorGuard::FindNext(const void* key) { return collection ? collection->CursorFindNext(cursor, key) : nullptr; }
void* CursorGuard::FindPrev(const void* key) { return collection ? collection->CursorFindPrev(cursor, key) : nullptr; }

// Frees the cursors and leaves the guard objects to their owners, whose destructors then find
// nothing to do. It must run while FreeCursor still reaches the concrete class.
void Detach_Guards(CltnBase* c)
{
    CursorGuard* g = c->guards;
    c->guards = nullptr;
    while (g) {
        CursorGuard* next = g->next;
        c->FreeCursor(g->cursor);
        g->collection = nullptr;
        g->cursor = nullptr;
        g->next = nullptr;
        g = next;
    }
}

// Callback form of ElemCompare: data must point to a CltnKeyData. The element is the left side, so
// with plain elements one below the key gives -1.
int Compare_With_Key(void* elem, void* data)
{
    auto* k = static_cast<CltnKeyData*>(data);
    return k->collection->ElemCompare(elem, k->key);
}

int Equal_To_Key(void* elem, void* data)
{
    auto* k = static_cast<CltnKeyData*>(data);
    return k->collection->ElemIsEqual(elem, k->key);
}
