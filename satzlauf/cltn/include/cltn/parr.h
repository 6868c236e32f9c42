// Positional collections: SeqCltnBase (operations by index and cursor, with
// defaults written in terms of cursors) and PArrBase, a growable array of
// element pointers kept as a ring so that both ends grow and shrink without
// moving the other elements.
#pragma once
#include "cltn/collection.h"

extern ClassDescriptor SeqCltnBase_Desc; // "SeqCltnBase", 12
extern ClassDescriptor PArrBase_Desc;    // "PArrBase", 15

enum : int32_t { PARR_MAX_CAPACITY = 536870911 };

class SeqCltnBase : public OrdCltnBase {
public:
    using OrdCltnBase::OrdCltnBase;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    // Every base default below goes through these (no default of their own).
    virtual void* CursorInsert(CltnCursor* c, void* elem) = 0;       // cursor on elem
    virtual void* CursorInsertBefore(CltnCursor* c, void* elem) = 0; // cursor stays
    virtual void* CursorReplace(CltnCursor* c, void* elem) = 0;
    virtual void* CursorReplacePrev(CltnCursor* c, void* elem) = 0;
    virtual bool CursorSeek(CltnCursor* c, int i) = 0;
    virtual int CursorIndex(CltnCursor* c) = 0;
    virtual void* AddFirst(void* elem);
    virtual void* AddLast(void* elem);
    virtual void* InsertCopyAt(int i, void* elem);
    virtual void* InsertAt(int i, void* elem);
    virtual void* RemoveAt(int i);
    virtual void* ReplaceEqual(const void* key, void* elem);
    virtual void* ReplaceFirst(void* elem);
    virtual void* ReplaceLast(void* elem);
    virtual void* ReplaceAt(int i, void* elem);
    virtual void* At(int i);
    virtual int IndexOf(const void* key);
    virtual bool Swap(int i, int j) = 0;
    virtual bool Move(int i, int j) = 0;

    void* Add(void* elem) override { return AddLast(elem); }
};

struct ParrCursor : CltnCursor {
    int32_t position; // 0..size; size = past the last element
};

class PArrBase : public SeqCltnBase {
public:
    void** store;     // capacity slots; null while capacity is 0
    int32_t size;     // elements
    int32_t capacity; // slots
    int32_t start;    // slot of element 0

    explicit PArrBase(const ElemFuncs* funcs = nullptr);
    PArrBase(const PArrBase& other);
    PArrBase& operator=(const PArrBase& other);
    explicit PArrBase(std::istream& in);   // text form
    explicit PArrBase(std::streambuf& in); // object form
    ~PArrBase() override;

    Thing* NewInstance() override;
    Thing* Clone() override;
    TextFactoryFn TextFactory() override;
    ObjectFactoryFn ObjectFactory() override;
    void WriteText(std::ostream& out) override;
    void ReadText(std::istream& in) override;
    void WriteObject(std::streambuf& out) override;
    void ReadObject(std::streambuf& in) override;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    CltnCursor* NewCursor() override;
    void FreeCursor(CltnCursor* c) override;
    void CopyCursor(CltnCursor* dest, CltnCursor* src) override;
    void CursorFirst(CltnCursor* c) override;
    void CursorLast(CltnCursor* c) override;
    bool CursorAtFirst(CltnCursor* c) override;
    bool CursorAtEnd(CltnCursor* c) override;
    void* CursorNext(CltnCursor* c) override;
    void* CursorPrev(CltnCursor* c) override;
    void* CursorCurrent(CltnCursor* c) override;
    void* CursorPeekPrev(CltnCursor* c) override;
    void* CursorRemove(CltnCursor* c) override;
    void* CursorRemovePrev(CltnCursor* c) override;
    void* CursorFindNext(CltnCursor* c, const void* key) override;
    void* CursorFindPrev(CltnCursor* c, const void* key) override;
    void* CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data) override;
    void* CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data) override;
    void* CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data) override;
    void* CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data) override;
    void* CursorInsert(CltnCursor* c, void* elem) override;
    void* CursorInsertBefore(CltnCursor* c, void* elem) override;
    void* CursorReplace(CltnCursor* c, void* elem) override;
    void* CursorReplacePrev(CltnCursor* c, void* elem) override;
    bool CursorSeek(CltnCursor* c, int i) override;
    int CursorIndex(CltnCursor* c) override;

    int Count() override { return size; }
    int Capacity() override { return capacity; }
    bool IsEmpty() override { return size == 0; }
    void* Add(void* elem) override { return AddLast(elem); }
    void* Remove(const void* key) override;
    void RemoveAll() override;
    void* Find(const void* key) override;
    void* FindIf(CltnApplyFn pred, void* data) override;
    void* FindBy(CltnSeekFn fn, void* data) override;
    bool Apply(CltnApplyFn fn, void* data) override;
    bool Resize(int n) override;
    void* First() override { return At(0); }
    void* Last() override { return At(size - 1); }
    void* RemoveFirst() override { return RemoveAt(0); }
    void* RemoveLast() override { return RemoveAt(size - 1); }
    void Sort() override;

    void* AddFirst(void* elem) override;
    void* AddLast(void* elem) override;
    void* InsertAt(int i, void* elem) override;
    void* RemoveAt(int i) override;
    void* ReplaceEqual(const void* key, void* elem) override;
    void* ReplaceFirst(void* elem) override { return ReplaceAt(0, elem); }
    void* ReplaceLast(void* elem) override { return ReplaceAt(size - 1, elem); }
    void* ReplaceAt(int i, void* elem) override;
    void* At(int i) override;
    int IndexOf(const void* key) override;
    bool Swap(int i, int j) override;
    bool Move(int i, int j) override;

    // Element i's slot (0 <= i < size).
    int32_t SlotOf(int32_t i) const { return i < capacity - start ? start + i : i - (capacity - start); }

    // As RemoveAll, but registered cursors keep their positions.
    void Clear();
    // A new array (Cltn_Free) of size copies made by CopyOnCopy; null when empty.
    void** CopyElements();
    // Sorts by fn(a, b) of two elements; cursors go to 0.
    void SortBy(CltnSeekFn fn);
    // Insertion behind the last element that compares 0 to KeyOf(elem),
    // else at the insertion point; null when refused.
    void* AddSorted(void* elem);
    // Removes the first element that compares 0 to key.
    void* RemoveSorted(const void* key);

    // Copy-adding forms: each stores CopyOnAdd(elem); a null copy answers
    // null, a refused copy is disposed.
    void* AddFirstCopy(void* elem);
    void* AddLastCopy(void* elem);
    void* ReplaceEqualCopy(const void* key, void* elem);
    void* ReplaceFirstCopy(void* elem);
    void* ReplaceLastCopy(void* elem);
    void* ReplaceAtCopy(int i, void* elem);
    void* CursorInsertCopy(CltnCursor* c, void* elem);
    void* CursorInsertBeforeCopy(CltnCursor* c, void* elem);
    void* CursorReplaceCopy(CltnCursor* c, void* elem);
    void* CursorReplacePrevCopy(CltnCursor* c, void* elem);

    // Binary search over lo..hi-1 of an array sorted ascending by fn: the
    // first (or, with last, the last) of the neighbours that compare 0 and
    // its index; none: null and the insertion point in *index.
    void* SearchRange(int lo, int hi, CltnSeekFn fn, void* data, bool last, int* index);
    // The first element of lo..hi-1 (backward: the last) for which pred is
    // true and its index; none: null and the range end (hi, backward lo).
    void* ScanRange(int lo, int hi, CltnApplyFn pred, void* data, bool backward, int* index);

    // The stored bodies read with this array's element functions (the
    // virtual readers first give the array the default functions).
    void ReadBodyText(std::istream& in);
    void ReadBodyObject(std::streambuf& in);

private:
    bool grow();
    void insertSlot(int32_t i, void* elem);
    void removeSlot(int32_t i);
    void shiftCursors(int32_t above, int delta);
    void disposeAll();
    void copyFrom(const PArrBase& other);
    bool adoptRead(void** read, int32_t n, int32_t cap);
};

// Reading an array never keeps a negative size or one above the capacity.
PArrBase* New_PArrBase_From_Text(std::istream& in);
PArrBase* New_PArrBase_From_Object(std::streambuf& in);

// Class-checking readers.
OrdCltnBase* Read_OrdCltnBase_Text(std::istream& in);
OrdCltnBase* Read_OrdCltnBase_Object(std::streambuf& in);
SeqCltnBase* Read_SeqCltnBase_Text(std::istream& in);
SeqCltnBase* Read_SeqCltnBase_Object(std::streambuf& in);
UnordCltnBase* Read_UnordCltnBase_Text(std::istream& in);
UnordCltnBase* Read_UnordCltnBase_Object(std::streambuf& in);
PArrBase* Read_PArrBase_Text(std::istream& in);
PArrBase* Read_PArrBase_Object(std::streambuf& in);
