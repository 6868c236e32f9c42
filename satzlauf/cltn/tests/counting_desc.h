// A concrete descriptor class of the tests: every call of the concrete part
// is counted. Descriptors made by MakeRef or read from a stream own their
// object and delete themselves in Finish.
#pragma once
#include "cltn/hash.h"
#include "cltn/objstream.h"
#include "cltn/refdesc.h"

#include <istream>

inline ClassDescriptor CountingDesc_Desc = {nullptr, nullptr, "CountingDesc", 901};

class CountingDesc : public RefDesc {
public:
    struct Calls {
        int load = 0, lastDetach = 0, unload = 0, lastRelease = 0, discard = 0, save = 0, finish = 0;
        int makeRef = 0, makeAltRef = 0;
    };
    Calls calls;
    Thing* loadable = nullptr;  // what Load answers
    bool keepOnDetach = true;   // LastDetach keeps the object
    bool keepOnRelease = false; // LastRelease keeps the object
    bool selfDeleting = false;  // Finish deletes the descriptor (and an owned object)
    bool owns = false;
    int32_t tag = 0;            // the stored body
    static int& finished()
    {
        static int n = 0;
        return n;
    }

    CountingDesc() = default;
    explicit CountingDesc(Thing* x) : RefDesc(x) {}
    ~CountingDesc() override
    {
        if (owns)
            delete object;
    }

    const ClassDescriptor* ClassDesc() override { return &CountingDesc_Desc; }
    bool IsKindOf(const ClassDescriptor* d) override { return d == &CountingDesc_Desc || RefDesc::IsKindOf(d); }
    Thing* CastTo(const ClassDescriptor* d) override { return d == &CountingDesc_Desc ? this : RefDesc::CastTo(d); }
    void WriteObject(std::streambuf& out) override { Obj_Write_Int(out, tag); }

    Thing* Load() override
    {
        ++calls.load;
        return loadable;
    }
    Thing* LastDetach() override
    {
        ++calls.lastDetach;
        return keepOnDetach ? object : drop();
    }
    Thing* Unload() override
    {
        ++calls.unload;
        return drop();
    }
    Thing* LastRelease() override
    {
        ++calls.lastRelease;
        return keepOnRelease ? object : drop();
    }
    void Reserved1() override {}
    void Discard() override { ++calls.discard; }
    void Save() override { ++calls.save; }
    void Reserved2() override {}
    void Finish() override
    {
        ++calls.finish;
        if (selfDeleting) {
            ++finished();
            delete this;
        }
    }
    // Unloads: an owned object goes with it.
    Thing* drop()
    {
        if (owns) {
            delete object;
            object = nullptr;
        }
        return nullptr;
    }
    static CountingDesc* owning(Thing* x)
    {
        auto* d = new CountingDesc(x);
        d->selfDeleting = true;
        d->owns = true;
        return d;
    }
    RefDesc* MakeRef(Thing* x) override
    {
        ++calls.makeRef;
        return owning(x);
    }
    RefDesc* MakeAltRef(Thing* x) override
    {
        ++calls.makeAltRef;
        return owning(x);
    }
    RefDesc* ReadObjectRef(std::streambuf& in) override
    {
        int32_t t = 0;
        if (!Obj_Read_Int(in, t))
            return nullptr;
        CountingDesc* d = owning(new HashBase);
        d->tag = t;
        return d;
    }
    RefDesc* ReadTextRef(std::istream& in) override
    {
        int32_t t = 0;
        if (!(in >> t))
            return nullptr;
        CountingDesc* d = owning(new HashBase);
        d->tag = t;
        return d;
    }
};
