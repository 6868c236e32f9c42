// Object-id contexts: while one is current, the reference-aware transfers
// write every object once ("&" id and the object, later "#" id) and read
// such a graph back with its sharing intact.
//
// Text forms read: "&N" and a stored object (definition), "#N" (back
// reference), "#0" / "&0" (null), "*N" and a stored object (inline, no id),
// ":N:path:key:" (definition of N read from a file after its "#key" line).
// Object streams carry one mark byte ('#', '&', '*') and a 4-byte number.
//
// Every kind has one current slot, empty at start: the system's own streams
// carry the plain form. Set_*_Context makes a context current and answers
// the previous one, which the caller puts back when done.
#pragma once
#include "cltn/objid.h"
#include "cltn/parr.h"

#include <iosfwd>

// The stack of id tables of one context; the top one is current. Removing
// a table from the stack deletes it.
template <class Table>
class IdTableStack {
public:
    PArrBase stack;
    Table* current; // null only when the first push failed

    IdTableStack();
    IdTableStack(const IdTableStack&) = delete;
    IdTableStack& operator=(const IdTableStack&) = delete;

    // A new empty table on top; false (the table deleted) when refused.
    bool PushTable();
    // Drops the top table unless it is the last one.
    bool PopTable();

protected:
    // The first element with that key, current table first; null when none.
    void* lookup(const void* key);
    // Adds a pair to the current table; false (the pair disposed) when
    // there is none or it refuses.
    bool addPair(void* pair);
};

class ThingStoreContext : public IdTableStack<ThingObjIDHash> {
public:
    int32_t nextId = 0; // ids handed out so far

    ThingStoreContext() = default;
    ~ThingStoreContext();

    bool Register(Thing* object, ObjID id);
    bool Unregister(Thing* object);
    // The id of a known object; else the next new one (*known false, not
    // yet registered).
    ObjID IdOf(Thing* object, bool* known);
    void WriteRef(std::ostream& out, Thing* object);
    void WriteRef(std::streambuf& out, Thing* object);
};

class ThingLoadContext : public IdTableStack<ObjIDThingHash> {
public:
    ThingLoadContext() = default;
    ~ThingLoadContext();

    bool Register(ObjID id, Thing* object);
    bool Unregister(ObjID id);
    Thing* ObjectOf(ObjID id);
    // Objects read belong to the caller; the tables only point to them.
    Thing* ReadRef(std::istream& in);
    Thing* ReadRef(std::streambuf& in);
};

class RefStoreContext : public IdTableStack<RefObjIDHash> {
public:
    int32_t nextId = 0;

    RefStoreContext() = default;
    ~RefStoreContext();

    bool Register(const RefHandle& ref, ObjID id);
    bool Unregister(const RefHandle& ref);
    ObjID IdOf(const RefHandle& ref, bool* known);
    // The referenced object, attached for the write.
    void WriteRef(std::ostream& out, const RefHandle& ref);
    void WriteRef(std::streambuf& out, const RefHandle& ref);
};

class RefLoadContext : public IdTableStack<ObjIDRefHash> {
public:
    RefHandle maker; // its MakeRef turns each object read into a descriptor

    explicit RefLoadContext(RefDesc* makerDesc = nullptr);
    ~RefLoadContext();

    bool Register(ObjID id, const RefHandle& ref);
    bool Unregister(ObjID id);
    RefHandle ObjectOf(ObjID id);
    RefHandle ReadRef(std::istream& in);
    RefHandle ReadRef(std::streambuf& in);
};

ThingStoreContext* Set_Thing_Store_Context(ThingStoreContext* context);
ThingLoadContext* Set_Thing_Load_Context(ThingLoadContext* context);
RefStoreContext* Set_Ref_Store_Context(RefStoreContext* context);
RefLoadContext* Set_Ref_Load_Context(RefLoadContext* context);
ThingStoreContext* Current_Thing_Store_Context();
ThingLoadContext* Current_Thing_Load_Context();
RefStoreContext* Current_Ref_Store_Context();
RefLoadContext* Current_Ref_Load_Context();

// A handle's stored forms. Text: the reference form while a RefStoreContext
// is current, else nothing; read only while a RefLoadContext is current,
// else a null handle. Object: the descriptor's class number (0 for none)
// and its own body.
void Write_RefHandle_Text(std::ostream& out, const RefHandle& ref);
RefHandle Read_RefHandle_Text(std::istream& in);
void Write_RefHandle_Object(std::streambuf& out, const RefHandle& ref);
RefHandle Read_RefHandle_Object(std::streambuf& in);

// Start-up: the element functions of the four table stacks.
void Contexts_Startup();
