// Hash table collections: HashBase (open addressing with a state byte per
// slot), ClassNoList and ClassNameList (the registry's index tables).
#pragma once
#include "cltn/collection.h"

enum : uint8_t { HASH_EMPTY = 'E', HASH_OCCUPIED = 'O', HASH_DELETED = 'D' };
enum : int32_t { HASH_MAX_SIZE = 536870911 };

struct HashCursor : CltnCursor {
    int32_t index; // 0..size; cursor order is slot order
};

class HashBase : public UnordCltnBase {
public:
    void** slots;       // size element pointers, null before the first growth
    uint8_t* states;    // size state bytes 'E', 'O', 'D'
    int32_t count;      // occupied slots
    int32_t size;       // slots
    int32_t capacity;   // elements accepted before growing
    int32_t deleted;    // slots in state 'D'

    explicit HashBase(const ElemFuncs* funcs = nullptr); // HashBase_Construct
    HashBase(const HashBase& other);
    explicit HashBase(std::istream& in);   // text form
    explicit HashBase(std::streambuf& in); // object form
    ~HashBase() override;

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

    int Count() override { return count; }
    int Capacity() override { return capacity; }
    void* Add(void* elem) override;
    void* Remove(const void* key) override;
    void RemoveAll() override;
    void* Find(const void* key) override;
    int Occurrences(const void* key) override;
    bool Apply(CltnApplyFn fn, void* data) override;
    bool Resize(int n) override;
    bool IsEmpty() override { return count == 0; }

    // Slot of the key, or -1.
    int32_t FindSlot(const void* key);

protected:
    // Stream re-reads: guards detached, elements disposed, arrays freed.
    void clearForRead();
    // The stored bodies, read with the table's element functions.
    void readText(std::istream& in);
    void readObject(std::streambuf& in);

private:
    // The first slot of a hash, h % size, by two multiplications with the
    // size's inverse (kept for the size it was made for) in place of a
    // division; exact for every h and size.
    uint32_t startSlot(uint32_t h)
    {
        if (inverseOf != uint32_t(size)) {
            inverseOf = uint32_t(size);
            inverse = ~uint64_t(0) / inverseOf + 1;
        }
        return uint32_t((static_cast<unsigned __int128>(inverse * h) * inverseOf) >> 64);
    }
    uint64_t inverse = 0;
    uint32_t inverseOf = 0;

    bool rehash(int a, int32_t newSize);
    void leaveSlot(int32_t slot);
    void freeArrays();
    void clearToEmpty();
};

// Hash of a string: length, then pairs of bytes from both ends.
uint32_t String_Hash(const char* s);

class ClassNoList : public HashBase {
public:
    ClassNoList();
};

class ClassNameList : public HashBase {
public:
    ClassNameList();
};

extern const ElemFuncs* ClassNoList_Elem_Funcs;
extern const ElemFuncs* ClassNameList_Elem_Funcs;

HashBase* New_HashBase_From_Text(std::istream& in);
HashBase* New_HashBase_From_Object(std::streambuf& in);
