// The four object-id tables: their element functions, the pair stored forms
// and the stream constructors and casting readers.
#include "cltn/objid.h"
#include "cltn/context.h"
#include "cltn/objstream.h"
#include "checked.h"

#include <istream>
#include <ostream>

// Supplies what four hash classes need to hold pairs of an object id and an object. There are two
// kinds of pair, ObjIDThing with a direct pointer and ObjIDRef with a counted handle, and each can
// be keyed from either side. A table of element functions per class picks the side through its
// hash, key, compare and equality entries, while the two tables of one pair kind share the
// copying, attaching and stored forms. The readers at the end build whole tables from a stream.
ClassDescriptor ObjIDThingHash_Desc = {nullptr, nullptr, "ObjIDThingHash", 33};
ClassDescriptor ThingObjIDHash_Desc = {nullptr, nullptr, "ThingObjIDHash", 34};
ClassDescriptor ObjIDRefHash_Desc = {nullptr, nullptr, "ObjIDRefHash", 53};
ClassDescriptor RefObjIDHash_Desc = {nullptr, nullptr, "RefObjIDHash", 54};

namespace {

ObjIDThing* tp(const void* e) { return static_cast<ObjIDThing*>(const_cast<void*>(e)); }
ObjIDRef* rp(const void* e) { return static_cast<ObjIDRef*>(const_cast<void*>(e)); }
ObjID id_key(const void* key) { return *static_cast<const ObjID*>(key); }
const RefHandle* handle_key(const void* key) { return static_cast<const RefHandle*>(key); }

// An address folded to 32 bits; addresses compare as -1, 0, 1.
uint32_t address_hash(const void* p)
{
    auto v = reinterpret_cast<uintptr_t>(p);
    // The upper half is mixed in so that it counts too: 0x100000010 gives 0x10 ^ 0x1 = 0x11. The
    // widening to 64 bits comes before the shift because shifting a 32-bit uintptr_t by 32 is
    // undefined.
    return uint32_t(v) ^ uint32_t(uint64_t(v) >> 32);
}
int address_compare(const void* a, const void* b)
{
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x == y ? 0 : (x < y ? -1 : 1);
}

uint32_t id_hash(const void* key) { return uint32_t(id_key(key)); }
// Compares instead of subtracting, since a difference can overflow: -2147483648 against 1 answers
// -1 here.
int id_diff(ObjID a, ObjID b) { return a == b ? 0 : (a < b ? -1 : 1); }

// ObjIDThing tables.
const void* thing_id_keyof(void* e) { return &tp(e)->id; }
int thing_id_compare(void* e, const void* key) { return id_diff(tp(e)->id, id_key(key)); }
int thing_id_isequal(void* e, const void* key) { return tp(e)->id == id_key(key); }
// The key is the object pointer itself, not the address of the field as for ids, so address_hash
// and thing_obj_compare get the object's address directly.
const void* thing_obj_keyof(void* e) { return tp(e)->object; }
int thing_obj_compare(void* e, const void* key) { return address_compare(tp(e)->object, key); }
int thing_obj_isequal(void* e, const void* key) { return tp(e)->object == key; }
// Never looks into the pair, which is why the ObjIDRef tables can use it as well.
void* thing_pair_same(void* e) { return e; }
// Makes a new pair around the same object pointer; the Thing is not cloned.
void* thing_pair_copy(void* e) { return new ObjIDThing{tp(e)->id, tp(e)->object}; }
void thing_pair_dispose(void* e) { delete tp(e); }
void* thing_pair_attach(void* e) { return tp(e)->object ? tp(e)->object->attach() : nullptr; }
void thing_pair_detach(void* e, void* arg)
{
    if (tp(e)->object)
        tp(e)->object->detach(arg);
}

// ObjIDRef tables.
const RefDesc* desc_of(const RefHandle* h) { return h ? h->desc : nullptr; }
// Hashes the descriptor's address, not the handle's, so that two handles on one RefDesc land on
// the same hash. ref_handle_compare and ref_handle_isequal go by the descriptor too, and the three
// must stay in step or lookups miss. A null key counts as a handle without a descriptor.
uint32_t ref_handle_hash(const void* key) { return address_hash(desc_of(handle_key(key))); }
const void* ref_id_keyof(void* e) { return &rp(e)->id; }
int ref_id_compare(void* e, const void* key) { return id_diff(rp(e)->id, id_key(key)); }
int ref_id_isequal(void* e, const void* key) { return rp(e)->id == id_key(key); }
// Points at the handle inside the pair, so the key is valid only as long as the pair lives.
const void* ref_handle_keyof(void* e) { return &rp(e)->ref; }
int ref_handle_compare(void* e, const void* key) { return address_compare(rp(e)->ref.desc, desc_of(handle_key(key))); }
int ref_handle_isequal(void* e, const void* key) { return rp(e)->ref.desc == desc_of(handle_key(key)); }
void* ref_pair_copy(void* e) { return new ObjIDRef{rp(e)->id, rp(e)->ref}; }
void ref_pair_dispose(void* e) { delete rp(e); } // the handle gives its count back
// Attaches twice: first the descriptor, which answers its object or null, then the object itself,
// whose answer is passed on.
void* ref_pair_attach(void* e)
{
    RefDesc* d = rp(e)->ref.desc;
    if (!d)
        return nullptr;
    Thing* o = d->AttachObject(); // the attachment stays either way
    return o ? o->attach() : nullptr;
}
void ref_pair_detach(void* e, void* arg)
{
    RefDesc* d = rp(e)->ref.desc;
    if (!d)
        return;
    // Undoes ref_pair_attach in reverse order: the object is told while the descriptor is still
    // attached. Without attachments or an object only the descriptor's own detach runs.
    if (d->attaches && d->object)
        d->object->detach(arg);
    d->DetachObject();
}

} // namespace

// The entries are matched by position, so their order has to follow the members of ElemFuncs.
const ElemFuncs ObjIDThingHash_Elem_Table = {
    id_hash, thing_id_keyof, nullptr, thing_pair_same, thing_pair_copy, thing_pair_dispose,
    thing_id_compare, thing_id_isequal, thing_pair_attach, thing_pair_detach,
    ObjIDThing_Read_Text, ObjIDThing_Read_Object, ObjIDThing_Write_Text, ObjIDThing_Write_Object,
};
// Differs from the table above only in the hash, key, compare and equality entries, so both
// classes store their pairs in the same form.
const ElemFuncs ThingObjIDHash_Elem_Table = {
    address_hash, thing_obj_keyof, nullptr, thing_pair_same, thing_pair_copy, thing_pair_dispose,
    thing_obj_compare, thing_obj_isequal, thing_pair_attach, thing_pair_detach,
    ObjIDThing_Read_Text, ObjIDThing_Read_Object, ObjIDThing_Write_Text, ObjIDThing_Write_Object,
};
const ElemFuncs ObjIDRefHash_Elem_Table = {
    id_hash, ref_id_keyof, nullptr, thing_pair_same, ref_pair_copy, ref_pair_dispose,
    ref_id_compare, ref_id_isequal, ref_pair_attach, ref_pair_detach,
    ObjIDRef_Read_Text, ObjIDRef_Read_Object, ObjIDRef_Write_Text, ObjIDRef_Write_Object,
};
const ElemFuncs RefObjIDHash_Elem_Table = {
    ref_handle_hash, ref_handle_keyof, nullptr, thing_pair_same, ref_pair_copy, ref_pair_dispose,
    ref_handle_compare, ref_handle_isequal, ref_pair_attach, ref_pair_detach,
    ObjIDRef_Read_Text, ObjIDRef_Read_Object, ObjIDRef_Write_Text, ObjIDRef_Write_Object,
};

// ---- pair stored forms ----

void ObjIDThing_Write_Text(void* pair, std::ostream& out)
{
    out << tp(pair)->id << '\n';
    Write_Thing_Text(out, tp(pair)->object);
}

void* ObjIDThing_Read_Text(std::istream& in)
{
    ObjID id = 0;
    in >> id;
    if (in.fail())
        return nullptr;
    // May be null with the stream still good, as for a stored null object; such a pair is kept.
    Thing* object = Read_Thing_Text(in);
    // Nothing has to be deleted here, because Read_Thing_Text answers an object only while the
    // stream is good.
    if (in.fail())
        return nullptr;
    if (ThingLoadContext* c = Current_Thing_Load_Context())
        c->Register(id, object); // a stored table predefines ids
    return new ObjIDThing{id, object};
}

void ObjIDThing_Write_Object(void* pair, std::streambuf& out)
{
    Obj_Write_Int(out, tp(pair)->id);
    Write_Thing_Object(out, tp(pair)->object);
}

void* ObjIDThing_Read_Object(std::streambuf& in)
{
    ObjID id = 0;
    if (!Obj_Read_Int(in, id))
        return nullptr;
    Thing* object = Read_Thing_Object(in);
    // Unlike the text reader, Read_Thing_Object can answer an object although the flag was cleared
    // while its contents were read, so it is deleted here. Deleting null does nothing.
    if (!Obj_Stream_Ok()) {
        delete object;
        return nullptr;
    }
    return new ObjIDThing{id, object};
}

void ObjIDRef_Write_Text(void* pair, std::ostream& out)
{
    // The reference comes before the id, the other way round from ObjIDThing; the readers depend
    // on this order.
    Write_RefHandle_Text(out, rp(pair)->ref);
    out << rp(pair)->id << '\n';
}

void* ObjIDRef_Read_Text(std::istream& in)
{
    RefHandle ref = Read_RefHandle_Text(in);
    ObjID id = 0;
    in >> id;
    // One test covers both parts: if reading the handle failed the stream, the extraction of the
    // id fails too. The local handle is then destroyed on return.
    if (in.fail())
        return nullptr;
    // The cast does what std::move does and lets the pair take over the local handle.
    return new ObjIDRef{id, static_cast<RefHandle&&>(ref)};
}

void ObjIDRef_Write_Object(void* pair, std::streambuf& out)
{
    Write_RefHandle_Object(out, rp(pair)->ref);
    Obj_Write_Int(out, rp(pair)->id);
}

void* ObjIDRef_Read_Object(std::streambuf& in)
{
    RefHandle ref = Read_RefHandle_Object(in);
    ObjID id = 0;
    // Obj_Read_Int also answers false when the flag was cleared earlier, so a handle that failed
    // is caught here as well.
    if (!Obj_Read_Int(in, id))
        return nullptr;
    return new ObjIDRef{id, static_cast<RefHandle&&>(ref)};
}

// ---- stream constructors and casting readers ----

ObjIDThingHash* New_ObjIDThingHash_From_Text(std::istream& in) { return new_from_text<ObjIDThingHash>(in); }
ObjIDThingHash* New_ObjIDThingHash_From_Object(std::streambuf& in) { return new_from_object<ObjIDThingHash>(in); }
ThingObjIDHash* New_ThingObjIDHash_From_Text(std::istream& in) { return new_from_text<ThingObjIDHash>(in); }
ThingObjIDHash* New_ThingObjIDHash_From_Object(std::streambuf& in) { return new_from_object<ThingObjIDHash>(in); }
ObjIDRefHash* New_ObjIDRefHash_From_Text(std::istream& in) { return new_from_text<ObjIDRefHash>(in); }
ObjIDRefHash* New_ObjIDRefHash_From_Object(std::streambuf& in) { return new_from_object<ObjIDRefHash>(in); }
RefObjIDHash* New_RefObjIDHash_From_Text(std::istream& in) { return new_from_text<RefObjIDHash>(in); }
RefObjIDHash* New_RefObjIDHash_From_Object(std::streambuf& in) { return new_from_object<RefObjIDHash>(in); }

// The template argument and the descriptor have to name the same class: one sets the pointer type
// of the answer, the other is what the check has at run time. The same holds for the readers
// below.
ObjIDThingHash* Read_ObjIDThingHash_Text(std::istream& in)
{
    return checked_text<ObjIDThingHash>(in, &ObjIDThingHash_Desc);
}
ObjIDThingHash* Read_ObjIDThingHash_Object(std::streambuf& in)
{
    return checked_object<ObjIDThingHash>(in, &ObjIDThingHash_Desc);
}
ThingObjIDHash* Read_ThingObjIDHash_Text(std::istream& in)
{
    return checked_text<ThingObjIDHash>(in, &ThingObjIDHash_Desc);
}
ThingObjIDHash* Read_ThingObjIDHash_Object(std::streambuf& in)
{
    return checked_object<ThingObjIDHash>(in, &ThingObjIDHash_Desc);
}
ObjIDRefHash* Read_ObjIDRefHash_Text(std::istream& in) { return checked_text<ObjIDRefHash>(in, &ObjIDRefHash_Desc); }
ObjIDRefHash* Read_ObjIDRefHash_Object(std::streambuf& in)
{
    return checked_object<ObjIDRefHash>(in, &ObjIDRefHash_Desc);
}
RefObjIDHash* Read_RefObjIDHash_Text(std::istream& in) { return checked_text<RefObjIDHash>(in, &RefObjIDHash_Desc); }
RefObjIDHash* Read_RefObjIDHash_Object(std::streambuf& in)
{
    return checked_object<RefObjIDHash>(in, &RefObjIDHash_Desc);
}
