// The collection protocol: element functions, the abstract collection bases,
// cursor guards, key adaptors and bulk operations.
#pragma once
#include "cltn/thing.h"

#include <initializer_list>

// Element behaviour of a collection. A null ReleaseKey, Dispose, attach or
// detach means "nothing to do"; the others are always set. Boolean answers
// are tested on their low byte.
struct ElemFuncs {
    uint32_t (*Hash)(const void* key);
    const void* (*KeyOf)(void* elem);
    void (*ReleaseKey)(void* elem, const void* key);
    void* (*CopyOnAdd)(void* elem);  // null = refuse
    void* (*CopyOnCopy)(void* elem);
    void (*Dispose)(void* elem);
    int (*Compare)(void* elem, const void* key);
    int (*IsEqual)(void* elem, const void* key);
    void* (*attach)(void* elem);
    void (*detach)(void* elem, void* argument);
    void* (*ReadText)(std::istream& in);
    void* (*ReadObject)(std::streambuf& in);
    void (*WriteText)(void* elem, std::ostream& out);
    void (*WriteObject)(void* elem, std::streambuf& out);
};

// Plain pointers (the default of every collection) and Thing elements.
extern const ElemFuncs* Plain_Elem_Funcs;
extern const ElemFuncs* Thing_Elem_Funcs;

// Entry numbers of ElemFuncs, in table order.
enum ElemEntry {
    ELEM_HASH, ELEM_KEYOF, ELEM_RELEASEKEY, ELEM_COPYONADD, ELEM_COPYONCOPY, ELEM_DISPOSE,
    ELEM_COMPARE, ELEM_ISEQUAL, ELEM_ATTACH, ELEM_DETACH, ELEM_READTEXT, ELEM_READOBJECT,
    ELEM_WRITETEXT, ELEM_WRITEOBJECT
};

using ElemFn = void (*)();
struct ElemFuncPair {
    int entry;
    ElemFn fn;
};
template <class F>
ElemFuncPair Elem_Pair(int entry, F fn)
{
    return {entry, reinterpret_cast<ElemFn>(fn)};
}
inline constexpr ElemFuncPair Elem_Pairs_End{-1, nullptr};

// Copies the template (the plain table when null) into dest, then sets the
// paired entries; the list ends at -1, at an entry outside 1..13 (so Hash is
// never replaced this way) or at a null function. Answers dest.
ElemFuncs* Make_Elem_Funcs(ElemFuncs* dest, const ElemFuncs* templ,
                           std::initializer_list<ElemFuncPair> pairs);

class CltnBase;
class CursorGuard;

// Every cursor starts with its collection; the rest belongs to the class.
struct CltnCursor {
    CltnBase* collection;
};

using CltnApplyFn = int (*)(void* elem, void* data); // low byte 0 = stop / false
using CltnSeekFn = int (*)(void* elem, void* data);  // 0 = hit, sign as Compare

class CltnBase : public Thing {
public:
    const ElemFuncs* elemFuncs; // shared, never owned
    CursorGuard* guards;        // registered cursor guards

    explicit CltnBase(const ElemFuncs* funcs = nullptr);
    CltnBase(const CltnBase& other); // same element functions, no guards
    CltnBase& operator=(const CltnBase&) = delete;
    ~CltnBase() override;

    // Thing protocol.
    uint32_t Hash() override;
    Thing* attach() override;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    // Cursors.
    virtual CltnCursor* NewCursor() = 0;
    virtual void FreeCursor(CltnCursor* c) = 0;
    virtual void CopyCursor(CltnCursor* dest, CltnCursor* src) = 0;
    virtual void CursorFirst(CltnCursor* c) = 0;
    virtual void CursorLast(CltnCursor* c) = 0;
    virtual bool CursorAtFirst(CltnCursor* c) = 0;
    virtual bool CursorAtEnd(CltnCursor* c) = 0;
    virtual void* CursorNext(CltnCursor* c) = 0;
    virtual void* CursorPrev(CltnCursor* c) = 0;
    virtual void* CursorCurrent(CltnCursor* c) = 0;
    virtual void* CursorPeekPrev(CltnCursor* c) = 0;
    virtual void* CursorRemove(CltnCursor* c) = 0;
    virtual void* CursorRemovePrev(CltnCursor* c) = 0;
    virtual void* CursorFindNext(CltnCursor* c, const void* key) = 0;
    virtual void* CursorFindPrev(CltnCursor* c, const void* key) = 0;
    virtual void* CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data) = 0;
    virtual void* CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data) = 0;
    virtual void* CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data) = 0;
    virtual void* CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data) = 0;

    // Collection operations.
    virtual int AnswerZero();
    virtual int Count() = 0;
    virtual int Capacity();
    virtual void* Add(void* elem) = 0;
    virtual void* Remove(const void* key) = 0;
    virtual void RemoveAll() = 0;
    virtual void* Find(const void* key);
    virtual void* FindIf(CltnApplyFn pred, void* data);
    virtual void* FindBy(CltnSeekFn fn, void* data);
    virtual bool Contains(const void* key);
    virtual int Occurrences(const void* key);
    virtual bool Apply(CltnApplyFn fn, void* data) = 0;
    virtual bool Resize(int n);
    virtual bool IsEmpty();

    // Bulk operations.
    void* AddCopy(void* elem);
    void AddAll(CltnBase& source);
    void AddAllIf(CltnBase& source, CltnApplyFn pred, void* data);
    void RemoveAllOf(CltnBase& source);
    void RemoveAllOfIf(CltnBase& source, CltnApplyFn pred, void* data);
    CltnBase* Select(CltnApplyFn pred, void* data);

    // The element functions, with the null entries meaning "nothing".
    uint32_t ElemHash(const void* key) const { return elemFuncs->Hash(key); }
    const void* ElemKeyOf(void* e) const { return elemFuncs->KeyOf(e); }
    void ElemReleaseKey(void* e, const void* key) const
    {
        if (elemFuncs->ReleaseKey)
            elemFuncs->ReleaseKey(e, key);
    }
    void ElemDispose(void* e) const
    {
        if (elemFuncs->Dispose)
            elemFuncs->Dispose(e);
    }
    int ElemCompare(void* e, const void* key) const { return elemFuncs->Compare(e, key); }
    bool ElemIsEqual(void* e, const void* key) const { return (elemFuncs->IsEqual(e, key) & 0xFF) != 0; }
};

class OrdCltnBase : public CltnBase {
public:
    using CltnBase::CltnBase;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    virtual void* First();
    virtual void* Last();
    virtual void* RemoveFirst();
    virtual void* RemoveLast();
    virtual void Sort() = 0;
};

class SortCltnBase : public OrdCltnBase {
public:
    using OrdCltnBase::OrdCltnBase;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;
    void Sort() override {} // always sorted
};

class UnordCltnBase : public CltnBase {
public:
    using CltnBase::CltnBase;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;
};

// A registered cursor: the collection keeps it valid across changes and
// detaches it when the collection is destroyed, after which it is inert
// (collection and cursor null; its operations answer null).
class CursorGuard {
public:
    CltnBase* collection;
    CltnCursor* cursor;
    CursorGuard* next;

    explicit CursorGuard(CltnBase& c);
    CursorGuard(const CursorGuard& other);
    CursorGuard& operator=(const CursorGuard& other);
    ~CursorGuard();

    void First();
    void Last();
    bool AtFirst();
    bool AtEnd();
    void* Next();
    void* Prev();
    void* Current();
    void* PeekPrev();
    void* Remove();
    void* RemovePrev();
    void* FindNext(const void* key);
    void* FindPrev(const void* key);

private:
    void link(CltnBase* c);
    void unlink();
};

// First step of every collection destructor (and of stream re-reads).
void Detach_Guards(CltnBase* c);

// Key adaptors: data points to a CltnKeyData.
struct CltnKeyData {
    CltnBase* collection;
    const void* key;
};
int Compare_With_Key(void* elem, void* data);
int Equal_To_Key(void* elem, void* data);
