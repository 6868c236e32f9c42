// Thing defaults, kind checks and the class registry.
#include "cltn/thing.h"
#include "cltn/cltn.h"
#include "cltn/error.h"
#include "cltn/hash.h"
#include "cltn/objid.h"
#include "cltn/parr.h"
#include "cltn/refdesc.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>

// Has no prototype, so creating a Thing from a stream by this name or number answers null.
ClassDescriptor Thing_Desc = {nullptr, nullptr, "Thing", 1};
// Head of a list linked through the descriptors' own next fields; registering allocates nothing.
ClassDescriptor* ClassDescList = nullptr;

namespace {

// Both indexes exist only between Class_Registry_Startup and Class_Registry_Shutdown; outside that
// they are null, and the look-ups answer null.
ClassNameList* name_index = nullptr;
ClassNoList* number_index = nullptr;
bool index_built = false;

// Fills both indexes from the list on the first look-up. Later calls stop at index_built, so the
// list is walked for this once per startup.
void build_index()
{
    Cltn_Startup();
    if (index_built || !name_index || !number_index)
        return;
    int n = 0;
    for (ClassDescriptor* d = ClassDescList; d; d = d->next)
        ++n;
    // Sized before filling: the 14 classes registered at startup alone give 42.
    name_index->Resize(3 * n);
    number_index->Resize(3 * n);
    for (ClassDescriptor* d = ClassDescList; d; d = d->next) {
        name_index->Add(d);
        number_index->Add(d);
    }
    index_built = true;
}

// Folds the upper half of the address into the lower: 0x00007F1234567890 gives 0x34567890 ^ 0x7F12
// = 0x34560782. Widening to 64 bits first keeps the shift by 32 defined where pointers have 32
// bits.
uint32_t address_hash(const void* p)
{
    auto v = reinterpret_cast<uintptr_t>(p);
    return uint32_t(v) ^ uint32_t(uint64_t(v) >> 32);
}

} // namespace

// Must not return: callers such as NewInstance have a result type but no return statement behind
// this call.
void Abstract_Operation(const char* name)
{
    Error_Not_Implemented(name);
    // An installed handler may return; the operation still has no body.
    std::fflush(stderr);
    std::exit(3);
}

Thing::~Thing() = default;

Thing* Thing::NewInstance() { Abstract_Operation("NewInstance"); }
Thing* Thing::Clone() { Abstract_Operation("Clone"); }
// By default an object is its own key, and hash, order and equality all go by address. A class
// that compares by content has to override these together, or equal objects get different hashes.
uint32_t Thing::Hash() { return address_hash(this); }
const void* Thing::KeyOf() { return this; }
void Thing::ReleaseKey(const void*) {}
// Handing out the object itself, together with the empty Dispose, means that a collection using
// these defaults neither copies nor frees it.
Thing* Thing::CopyOnAdd() { return this; }
Thing* Thing::CopyOnCopy() { return this; }
void Thing::Dispose() {}

int Thing::Compare(const void* key)
{
    if (key == this)
        return 0;
    // Compared as integers, because < on unrelated pointers has no specified result. The order
    // holds only within one run of the program.
    return reinterpret_cast<uintptr_t>(this) < reinterpret_cast<uintptr_t>(key) ? -1 : 1;
}

bool Thing::IsEqual(const void* key) { return key == this; }
Thing* Thing::attach() { return nullptr; }
void Thing::detach(void*) {}
TextFactoryFn Thing::TextFactory() { Abstract_Operation("TextFactory"); }
ObjectFactoryFn Thing::ObjectFactory() { Abstract_Operation("ObjectFactory"); }
void Thing::WriteText(std::ostream&) { Abstract_Operation("WriteText"); }
void Thing::ReadText(std::istream&) { Abstract_Operation("ReadText"); }
void Thing::WriteObject(std::streambuf&) { Abstract_Operation("WriteObject"); }
void Thing::ReadObject(std::streambuf&) { Abstract_Operation("ReadObject"); }
const ClassDescriptor* Thing::ClassDesc() { return &Thing_Desc; }
bool Thing::IsKindOf(const ClassDescriptor* desc) { return desc == &Thing_Desc; }
Thing* Thing::CastTo(const ClassDescriptor* desc) { return desc == &Thing_Desc ? this : nullptr; }

// A null object or descriptor answers null without an error. A wrong class raises TOOLERR_KINDOF
// with the wanted name and then the object's own; if that call returns, the answer is null.
Thing* Check_Kind(Thing* object, const ClassDescriptor* desc)
{
    if (!object || !desc)
        return nullptr;
    Thing* cast = object->CastTo(desc);
    if (!cast) {
        const ClassDescriptor* own = object->ClassDesc();
        Raise_Error(TOOLERR_KINDOF, 2, desc->name ? desc->name : "",
                    own && own->name ? own->name : "");
    }
    return cast;
}

// Links the descriptor itself, so it must live until shutdown, and must not be in the list
// already: registering the head again would make it its own successor. Register before the first
// look-up, which fills the indexes.
void Register_Class(ClassDescriptor* desc)
{
    desc->next = ClassDescList;
    ClassDescList = desc;
}

void Class_Registry_Startup()
{
    Tool_Error_Use();
    name_index = new ClassNameList;
    number_index = new ClassNoList;
    index_built = false;
    Register_Class(&Thing_Desc);
    Register_Class(&RefDesc_Desc);
    Register_Class(&CltnBase_Desc);
    Register_Class(&OrdCltnBase_Desc);
    Register_Class(&SeqCltnBase_Desc);
    Register_Class(&SortCltnBase_Desc);
    Register_Class(&UnordCltnBase_Desc);
    Register_Class(&PArrBase_Desc);
    Register_Class(&TreeBase_Desc);
    Register_Class(&HashBase_Desc);
    Register_Class(&ObjIDThingHash_Desc);
    Register_Class(&ThingObjIDHash_Desc);
    Register_Class(&ObjIDRefHash_Desc);
    Register_Class(&RefObjIDHash_Desc);
}

// Unlinks every descriptor and clears its next field, so that a later startup can register it
// again. Tool_Error_Unuse pairs with the Tool_Error_Use at startup.
void Class_Registry_Shutdown()
{
    delete name_index;
    delete number_index;
    name_index = nullptr;
    number_index = nullptr;
    index_built = false;
    while (ClassDescList) {
        ClassDescriptor* d = ClassDescList;
        ClassDescList = d->next;
        d->next = nullptr;
    }
    Tool_Error_Unuse();
}

const ClassDescriptor* Class_By_Name(const char* name)
{
    build_index();
    if (!name || !name_index)
        return nullptr;
    return static_cast<const ClassDescriptor*>(name_index->Find(name));
}

const ClassDescriptor* Class_By_Number(int32_t number)
{
    build_index();
    if (!number_index)
        return nullptr;
    // The index takes its key by pointer, hence the address of the parameter.
    return static_cast<const ClassDescriptor*>(number_index->Find(&number));
}

namespace {

// The class's prototype supplies the factory, which then reads the stream. For an unknown class or
// one without a prototype the answer is null and the stream is left unread.
Thing* from_text(const ClassDescriptor* d, std::istream& in)
{
    if (!d || !d->prototype)
        return nullptr;
    return d->prototype->TextFactory()(in);
}

Thing* from_object(const ClassDescriptor* d, std::streambuf& in)
{
    if (!d || !d->prototype)
        return nullptr;
    return d->prototype->ObjectFactory()(in);
}

} // namespace

Thing* New_By_Name_From_Text(const char* name, std::istream& in) { return from_text(Class_By_Name(name), in); }
Thing* New_By_Number_From_Text(int32_t number, std::istream& in) { return from_text(Class_By_Number(number), in); }
Thing* New_By_Name_From_Object(const char* name, std::streambuf& in) { return from_object(Class_By_Name(name), in); }
Thing* New_By_Number_From_Object(int32_t number, std::streambuf& in) { return from_object(Class_By_Number(number), in); }

void dumpClassDescList() { dumpClassDescList(std::cout); }

void dumpClassDescList(std::ostream& out)
{
    build_index();
    if (!name_index)
        return;
    out << "dumpClassDescList: size=" << name_index->Count() << std::endl;
    name_index->Apply(
        [](void* elem, void* data) -> int {
            auto* d = static_cast<ClassDescriptor*>(elem);
            auto& os = *static_cast<std::ostream*>(data);
            os << static_cast<const void*>(d);
            // The width applies to the name alone, which is right-aligned in 20 columns. Without a
            // name badbit is set, and the stream drops further output until its state is cleared.
            if (d->name)
                os << std::setw(20) << d->name;
            else
                os.setstate(std::ios::badbit);
            os << '\t' << uint32_t(d->number) << '\t' << static_cast<const void*>(d->prototype) << std::endl;
            return 1;
        },
        &out);
}
