// RefDesc counting rules, RefHandle, the element functions of descriptor
// collections and the descriptor readers.
#include "cltn/refdesc.h"
#include "cltn/context.h"
#include "cltn/error.h"
#include "cltn/objstream.h"
#include "checked.h"

#include <iomanip>
#include <istream>

// Counts decide when a shared object is loaded, unloaded and given up. A handle or collection
// element holds one of the descriptor's handles, and a use of the object one of its attaches;
// AttachObject loads on demand, while DetachObject and Release act when the last count goes.
// Unload and discard requests that come too early are noted in flags and carried out later.
// RefHandle and the element function table keep the handle count right, and the readers by class
// find a prototype and let it read the descriptor.
ClassDescriptor RefDesc_Desc = {nullptr, nullptr, "RefDesc", 2};

RefDesc::RefDesc() : object(nullptr), flags(0), handles(0), attaches(0) {}

RefDesc::RefDesc(Thing* x) : object(x), flags(REFDESC_NEEDS_SAVE | REFDESC_MADE), handles(0), attaches(0)
{
    if (!x)
        Error_Null_Pointer("RefDesc::_rptr");
}

Thing* RefDesc::CopyOnAdd()
{
    ++handles;
    return this;
}

Thing* RefDesc::CopyOnCopy()
{
    ++handles;
    return this;
}

void RefDesc::Dispose() { Release(); }

const ClassDescriptor* RefDesc::ClassDesc() { return &RefDesc_Desc; }
bool RefDesc::IsKindOf(const ClassDescriptor* d) { return d == &RefDesc_Desc || Thing::IsKindOf(d); }
Thing* RefDesc::CastTo(const ClassDescriptor* d) { return d == &RefDesc_Desc ? this : Thing::CastTo(d); }

// Loads the object on first use. attaches rises after a successful load, so a failed call needs no
// DetachObject.
Thing* RefDesc::AttachObject()
{
    if (!object) {
        object = Load();
        if (!object) {
            Error_Null_Pointer("RefDesc::_rptr");
            return nullptr;
        }
    }
    ++attaches;
    return object;
}

void RefDesc::DetachObject()
{
    // A surplus call with attaches at 0 takes the last-detach path too, and the count stays 0.
    if (attaches > 1) {
        --attaches;
        return;
    }
    attaches = 0;
    // A pending unload takes the place of LastDetach, and Finish is not called here even without
    // handles.
    if (flags & REFDESC_UNLOAD) {
        flags &= ~REFDESC_UNLOAD;
        if (object)
            object = Unload();
        return;
    }
    object = LastDetach();
    if (!object && handles == 0)
        Finish(); // may end the descriptor: nothing follows
}

Thing* RefDesc::attach()
{
    Thing* o = AttachObject();
    if (!o) {
        Error_Null_Pointer("RefDesc::attach()");
        return nullptr;
    }
    // The object may refuse; the attach count taken above is then given back.
    if (Thing* kept = o->attach())
        return kept;
    DetachObject();
    return nullptr;
}

void RefDesc::detach(void* argument)
{
    // A null argument stands for an attach that returned null and holds no count.
    if (argument)
        DetachObject();
}

void RefDesc::Release()
{
    if (handles > 1) {
        --handles;
        return;
    }
    handles = 0;
    // LastRelease returns the object if it is to be kept, and then neither Discard nor Finish
    // runs.
    object = LastRelease();
    if (object)
        return;
    if (flags & REFDESC_DISCARD) {
        Discard();
        object = nullptr;
    }
    Finish(); // may end the descriptor: nothing follows
}

void RefDesc::RequestUnload()
{
    if (attaches) {
        flags |= REFDESC_UNLOAD;
        return;
    }
    flags &= ~REFDESC_UNLOAD;
    if (object)
        object = Unload();
}

bool RefDesc::RequestDiscard()
{
    if (handles)
        flags |= REFDESC_DISCARD;
    else
        Discard();
    return true;
}

bool RefDesc::SaveIfModified()
{
    if (flags & REFDESC_NEEDS_SAVE) {
        // Cleared before Save, so that a change marked during Save is not lost.
        flags &= ~REFDESC_NEEDS_SAVE;
        Save();
    }
    return true;
}

void RefDesc::FinishRelease()
{
    if (flags & REFDESC_DISCARD) {
        Discard();
        object = nullptr;
    } else if (object) {
        object = Unload();
    }
    Finish();
}

// ---- RefHandle ----

RefHandle::RefHandle(RefDesc* d) : desc(d)
{
    if (desc)
        ++desc->handles;
}

RefHandle::RefHandle(const RefHandle& other) : desc(other.desc)
{
    if (desc)
        ++desc->handles;
}

RefHandle& RefHandle::operator=(const RefHandle& other)
{
    if (desc == other.desc)
        return *this;
    RefDesc* old = desc;
    // The new descriptor is counted before the old one is released, since that release may destroy
    // other or what keeps its descriptor alive.
    desc = other.desc;
    if (desc)
        ++desc->handles;
    if (old)
        old->Release();
    return *this;
}

RefHandle& RefHandle::operator=(RefHandle&& other) noexcept
{
    if (this == &other)
        return *this;
    RefDesc* old = desc;
    desc = other.desc;
    other.desc = nullptr;
    if (old == desc) {
        if (old) // two counts for the same descriptor: give one back
            old->Release();
    } else if (old) {
        old->Release();
    }
    return *this;
}

RefHandle::~RefHandle() { Reset(); }

void RefHandle::Reset()
{
    // desc is cleared first, so a Release that leads back to this handle finds it empty.
    RefDesc* old = desc;
    desc = nullptr;
    if (old)
        old->Release();
}

// The count goes to the caller with the pointer; Adopt is the counterpart and takes a count over
// without raising it.
RefDesc* RefHandle::Take()
{
    RefDesc* d = desc;
    desc = nullptr;
    return d;
}

void RefHandle::Adopt(RefDesc* d)
{
    Reset();
    desc = d;
}

namespace {

// On false the handle is unchanged. made is counted before old is released. With three handles on
// old, Release leaves two, and the discard waits until the last of them goes.
bool repoint(RefHandle& h, RefDesc* made)
{
    if (!made)
        return false;
    ++made->handles;
    RefDesc* old = h.desc;
    h.desc = made;
    old->flags |= REFDESC_DISCARD;
    if (old->handles == 0)
        old->Discard();
    old->Release();
    return true;
}

} // namespace

bool RefHandle::Repoint(Thing* arg) { return desc && repoint(*this, desc->MakeRef(arg)); }
bool RefHandle::RepointAlt(Thing* arg) { return desc && repoint(*this, desc->MakeAltRef(arg)); }

// ---- element functions of descriptor collections ----

namespace {

RefDesc* rd(const void* e) { return static_cast<RefDesc*>(const_cast<void*>(e)); }

uint32_t ref_hash(const void* key) { return rd(key)->Hash(); }
const void* ref_keyof(void* e) { return rd(e)->KeyOf(); }
void ref_releasekey(void* e, const void* key) { rd(e)->ReleaseKey(key); }
// Serves adding and copying alike: both share the descriptor and raise its count.
void* ref_copy(void* e)
{
    if (!e)
        return nullptr;
    ++rd(e)->handles;
    return e;
}
void ref_dispose(void* e) { rd(e)->Release(); }
int ref_compare(void* e, const void* key) { return rd(e)->Compare(key); }
int ref_isequal(void* e, const void* key) { return rd(e)->IsEqual(key); }
void* ref_attach(void* e) { return rd(e)->attach(); }
void ref_detach(void* e, void* arg) { rd(e)->detach(arg); }

// A read handle's count passes to the element.
void* ref_readtext(std::istream& in) { return Read_RefHandle_Text(in).Take(); }
void* ref_readobject(std::streambuf& in) { return Read_RefHandle_Object(in).Take(); }

// Writing through a handle leaves the count as it was.
void ref_writetext(void* e, std::ostream& out)
{
    // The element must hold a count of its own; otherwise this temporary would be the last handle
    // and its end would run LastRelease.
    RefHandle h(rd(e));
    Write_RefHandle_Text(out, h);
}
void ref_writeobject(void* e, std::streambuf& out)
{
    RefHandle h(rd(e));
    Write_RefHandle_Object(out, h);
}

// The order must match the members of ElemFuncs.
const ElemFuncs ref_table = {
    ref_hash, ref_keyof, ref_releasekey, ref_copy, ref_copy, ref_dispose, ref_compare, ref_isequal,
    ref_attach, ref_detach, ref_readtext, ref_readobject, ref_writetext, ref_writeobject,
};

} // namespace

const ElemFuncs* RefDesc_Elem_Funcs = &ref_table;

RefDesc* Read_RefDesc_Text(std::istream& in) { return checked_text<RefDesc>(in, &RefDesc_Desc); }
RefDesc* Read_RefDesc_Object(std::streambuf& in) { return checked_object<RefDesc>(in, &RefDesc_Desc); }

namespace {

// The prototype of a descriptor class, or null (KINDOF for a class of
// another kind).
RefDesc* descriptor_prototype(const ClassDescriptor* d)
{
    if (!d || !d->prototype)
        return nullptr;
    return static_cast<RefDesc*>(Check_Kind(d->prototype, &RefDesc_Desc));
}

} // namespace

RefDesc* Read_RefDesc_Of_Class(int32_t number, std::streambuf& in)
{
    RefDesc* proto = Obj_Stream_Ok() ? descriptor_prototype(Class_By_Number(number)) : nullptr;
    RefDesc* made = proto ? proto->ReadObjectRef(in) : nullptr;
    if (!made || !Obj_Stream_Ok()) {
        // The temporary takes a count and its destructor releases it, which runs the normal end of
        // a descriptor; with null it does nothing.
        RefHandle dropped(made); // a half-read descriptor ends its life
        Obj_Stream_Fail();
        return nullptr;
    }
    return made;
}

RefDesc* Read_RefDesc_By_Class_Object(std::streambuf& in)
{
    int32_t number = 0;
    if (!Obj_Read_Int(in, number))
        return nullptr;
    return Read_RefDesc_Of_Class(number, in);
}

RefDesc* Read_RefDesc_By_Class_Text(std::istream& in)
{
    // The width of 80 limits the word to 79 characters and the closing zero, which fits the
    // buffer.
    char word[80] = {0};
    in >> std::setw(80) >> word;
    RefDesc* proto = in.fail() ? nullptr : descriptor_prototype(Class_By_Name(word));
    RefDesc* made = proto ? proto->ReadTextRef(in) : nullptr;
    if (!made || in.fail()) {
        RefHandle dropped(made);
        in.setstate(std::ios::badbit);
        return nullptr;
    }
    return made;
}
