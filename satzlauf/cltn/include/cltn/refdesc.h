// Reference descriptors: a RefDesc stands for an object that lives elsewhere
// and is loaded on demand. It counts the handles that hold it and the
// attachments that use the loaded object, and asks its concrete class to
// load, unload, save or discard the object at the right moments. RefHandle
// is the counted handle; TypedRef holds a handle and one attachment with the
// object cast to a class.
#pragma once
#include "cltn/collection.h"

#include <cstdint>

extern ClassDescriptor RefDesc_Desc; // "RefDesc", 2

enum : uint32_t {
    REFDESC_NEEDS_SAVE = 0x02,
    REFDESC_DISCARD = 0x08,    // discard when the last handle goes
    REFDESC_MADE = 0x10,       // set by the object constructor
    REFDESC_UNLOAD = 0x20,     // unload when the last attachment ends
};

class RefDesc : public Thing {
public:
    Thing* object;     // the loaded object; null while nothing is loaded
    uint32_t flags;
    uint16_t handles;  // handles, collection elements and typed references
    uint16_t attaches; // current uses of the loaded object

    RefDesc();
    explicit RefDesc(Thing* x); // raises NULL for a null x

    Thing* CopyOnAdd() override;  // one more handle, the descriptor itself
    Thing* CopyOnCopy() override; // likewise
    void Dispose() override;      // Release
    Thing* attach() override;
    void detach(void* argument) override;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    // The concrete class's part.
    virtual Thing* Load() = 0;        // the object, null when it cannot be had
    virtual Thing* LastDetach() = 0;  // what stays loaded after the last detach
    virtual Thing* Unload() = 0;      // what stays loaded, normally null
    virtual Thing* LastRelease() = 0; // what stays loaded after the last handle
    virtual void Reserved1() = 0;     // never called by the library
    virtual void Discard() = 0;
    virtual void Save() = 0;
    virtual void Reserved2() = 0;     // never called by the library
    virtual void Finish() = 0;        // last step of a release or detach that left nothing
    virtual RefDesc* MakeRef(Thing* x) = 0;
    virtual RefDesc* MakeAltRef(Thing* x) = 0;
    virtual RefDesc* ReadObjectRef(std::streambuf& in) = 0; // on the prototype
    virtual RefDesc* ReadTextRef(std::istream& in) = 0;     // on the prototype

    // Loads when needed (NULL "RefDesc::_rptr" when that fails; null then),
    // counts one attachment and answers the object.
    Thing* AttachObject();
    void DetachObject();
    // Handle release: the last one asks LastRelease and, when nothing stays,
    // carries out a pending discard and finishes.
    void Release();
    void RequestUnload();
    bool RequestDiscard();
    bool SaveIfModified();
    void FinishRelease();
};

// A counted handle to a descriptor (null allowed).
class RefHandle {
public:
    RefDesc* desc;

    RefHandle() : desc(nullptr) {}
    explicit RefHandle(RefDesc* d);
    RefHandle(const RefHandle& other);
    RefHandle(RefHandle&& other) noexcept : desc(other.desc) { other.desc = nullptr; }
    RefHandle& operator=(const RefHandle& other);
    RefHandle& operator=(RefHandle&& other) noexcept;
    ~RefHandle();

    // Points the handle at MakeRef(arg) (MakeAltRef(arg)) of its descriptor;
    // the old descriptor is marked for discarding and released. False for a
    // null handle or when no descriptor was made.
    bool Repoint(Thing* arg);
    bool RepointAlt(Thing* arg);
    // Gives the count up to the caller: the handle becomes null.
    RefDesc* Take();
    // Holds d with the count the caller already took for it.
    void Adopt(RefDesc* d);
    void Reset();
};

// Handle to a descriptor with one attachment and the object cast to a class
// (KINDOF when it is of another class). It gives up the attachment first,
// then the handle.
template <class T, const ClassDescriptor* D>
class TypedRef {
public:
    RefHandle handle;
    T* object;

    TypedRef() : object(nullptr), attached_(false) {}
    explicit TypedRef(const RefHandle& h) : handle(h), object(nullptr), attached_(false) { attachNow(); }
    explicit TypedRef(RefDesc* d) : handle(d), object(nullptr), attached_(false) { attachNow(); }
    // Takes over an attachment the caller made already (attach count not 0).
    static TypedRef Attached(RefDesc* d)
    {
        TypedRef r;
        r.handle = RefHandle(d);
        if (d && d->attaches && d->object) {
            r.attached_ = true;
            r.object = static_cast<T*>(Check_Kind(d->object, D));
        }
        return r;
    }
    TypedRef(TypedRef&& other) noexcept
        : handle(static_cast<RefHandle&&>(other.handle)), object(other.object), attached_(other.attached_)
    {
        other.object = nullptr;
        other.attached_ = false;
    }
    TypedRef(const TypedRef&) = delete;
    TypedRef& operator=(const TypedRef&) = delete;
    ~TypedRef()
    {
        if (attached_ && handle.desc)
            handle.desc->DetachObject();
    }

private:
    void attachNow()
    {
        if (!handle.desc)
            return;
        Thing* o = handle.desc->AttachObject();
        if (!o)
            return;
        attached_ = true;
        object = static_cast<T*>(Check_Kind(o, D));
    }
    bool attached_;
};

using ThingRef = TypedRef<Thing, &Thing_Desc>;

// Elements that are descriptors: the element's own Thing operations, a
// handle count per copy, the handle release as Dispose and the handle's
// stored forms.
extern const ElemFuncs* RefDesc_Elem_Funcs;

RefDesc* Read_RefDesc_Text(std::istream& in);
RefDesc* Read_RefDesc_Object(std::streambuf& in);
// A descriptor made by the prototype of the class named in the stream (class
// number in an object stream, a word in a text stream); null, with the
// stream failed, when there is no such class or it is no descriptor class.
RefDesc* Read_RefDesc_By_Class_Object(std::streambuf& in);
RefDesc* Read_RefDesc_By_Class_Text(std::istream& in);
// The same after the class number was read.
RefDesc* Read_RefDesc_Of_Class(int32_t number, std::streambuf& in);
