// Object-id tables: hash tables of id pairs that map ids to objects or
// references (used while reading) and objects or references to ids (used
// while writing). Each is a HashBase that differs only in its element
// functions, its class descriptor and its prototype.
#pragma once
#include "cltn/hash.h"
#include "cltn/refdesc.h"

// Names an object within one context; 0 is the null reference.
using ObjID = int32_t;

// The pairs; each is allocated by itself. The object is never owned.
struct ObjIDThing {
    ObjID id;
    Thing* object;
};
struct ObjIDRef {
    ObjID id;
    RefHandle ref; // holds one handle count
};

extern ClassDescriptor ObjIDThingHash_Desc; // "ObjIDThingHash", 33
extern ClassDescriptor ThingObjIDHash_Desc; // "ThingObjIDHash", 34
extern ClassDescriptor ObjIDRefHash_Desc;   // "ObjIDRefHash", 53
extern ClassDescriptor RefObjIDHash_Desc;   // "RefObjIDHash", 54

// Keys: a pointer to the id (id tables), the object's address
// (ThingObjIDHash) or the address of a RefHandle (RefObjIDHash).
extern const ElemFuncs ObjIDThingHash_Elem_Table;
extern const ElemFuncs ThingObjIDHash_Elem_Table;
extern const ElemFuncs ObjIDRefHash_Elem_Table;
extern const ElemFuncs RefObjIDHash_Elem_Table;

// Pair stored forms. Reading an ObjIDThing pair from a text stream while a
// ThingLoadContext is current registers (id, object) there as well.
void ObjIDThing_Write_Text(void* pair, std::ostream& out);
void* ObjIDThing_Read_Text(std::istream& in);
void ObjIDThing_Write_Object(void* pair, std::streambuf& out);
void* ObjIDThing_Read_Object(std::streambuf& in);
void ObjIDRef_Write_Text(void* pair, std::ostream& out);
void* ObjIDRef_Read_Text(std::istream& in);
void ObjIDRef_Write_Object(void* pair, std::streambuf& out);
void* ObjIDRef_Read_Object(std::streambuf& in);

// One class per table kind: everything but the element functions and the
// descriptor comes from HashBase.
template <class Self, ClassDescriptor* D, const ElemFuncs* F>
class IdHash : public HashBase {
public:
    explicit IdHash(const ElemFuncs* funcs = nullptr) : HashBase(funcs ? funcs : F) {}
    IdHash(const IdHash& other) : HashBase(other) {}
    explicit IdHash(std::istream& in) : HashBase(F) { readText(in); }
    explicit IdHash(std::streambuf& in) : HashBase(F) { readObject(in); }
    static const ElemFuncs* Funcs() { return F; }

    Thing* NewInstance() override { return new Self; }
    Thing* Clone() override { return new Self(static_cast<Self&>(*this)); }
    TextFactoryFn TextFactory() override
    {
        return [](std::istream& in) -> Thing* { return new Self(in); };
    }
    ObjectFactoryFn ObjectFactory() override
    {
        return [](std::streambuf& in) -> Thing* { return new Self(in); };
    }
    void ReadText(std::istream& in) override
    {
        clearForRead();
        elemFuncs = F;
        readText(in);
    }
    void ReadObject(std::streambuf& in) override
    {
        clearForRead();
        elemFuncs = F;
        readObject(in);
    }
    const ClassDescriptor* ClassDesc() override { return D; }
    bool IsKindOf(const ClassDescriptor* d) override { return d == D || HashBase::IsKindOf(d); }
    Thing* CastTo(const ClassDescriptor* d) override { return d == D ? this : HashBase::CastTo(d); }
};

class ObjIDThingHash final : public IdHash<ObjIDThingHash, &ObjIDThingHash_Desc, &ObjIDThingHash_Elem_Table> {
public:
    using IdHash::IdHash;
};
class ThingObjIDHash final : public IdHash<ThingObjIDHash, &ThingObjIDHash_Desc, &ThingObjIDHash_Elem_Table> {
public:
    using IdHash::IdHash;
};
class ObjIDRefHash final : public IdHash<ObjIDRefHash, &ObjIDRefHash_Desc, &ObjIDRefHash_Elem_Table> {
public:
    using IdHash::IdHash;
};
class RefObjIDHash final : public IdHash<RefObjIDHash, &RefObjIDHash_Desc, &RefObjIDHash_Elem_Table> {
public:
    using IdHash::IdHash;
};

// A table made from a stream; null (the table destroyed) when it failed.
ObjIDThingHash* New_ObjIDThingHash_From_Text(std::istream& in);
ObjIDThingHash* New_ObjIDThingHash_From_Object(std::streambuf& in);
ThingObjIDHash* New_ThingObjIDHash_From_Text(std::istream& in);
ThingObjIDHash* New_ThingObjIDHash_From_Object(std::streambuf& in);
ObjIDRefHash* New_ObjIDRefHash_From_Text(std::istream& in);
ObjIDRefHash* New_ObjIDRefHash_From_Object(std::streambuf& in);
RefObjIDHash* New_RefObjIDHash_From_Text(std::istream& in);
RefObjIDHash* New_RefObjIDHash_From_Object(std::streambuf& in);

// Any stored object cast to the class: null stays null; another class
// raises KINDOF and, when the handler returns, is destroyed with the stream
// failed.
ObjIDThingHash* Read_ObjIDThingHash_Text(std::istream& in);
ObjIDThingHash* Read_ObjIDThingHash_Object(std::streambuf& in);
ThingObjIDHash* Read_ThingObjIDHash_Text(std::istream& in);
ThingObjIDHash* Read_ThingObjIDHash_Object(std::streambuf& in);
ObjIDRefHash* Read_ObjIDRefHash_Text(std::istream& in);
ObjIDRefHash* Read_ObjIDRefHash_Object(std::streambuf& in);
RefObjIDHash* Read_RefObjIDHash_Text(std::istream& in);
RefObjIDHash* Read_RefObjIDHash_Object(std::streambuf& in);

// A handle's descriptor attached and its object cast to the table class.
using ObjIDRefHashRef = TypedRef<ObjIDRefHash, &ObjIDRefHash_Desc>;
using RefObjIDHashRef = TypedRef<RefObjIDHash, &RefObjIDHash_Desc>;
