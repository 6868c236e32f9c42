// The root class Thing, class descriptors and the class registry.
#pragma once
#include <cstdint>
#include <iosfwd>

class Thing;

struct ClassDescriptor {
    ClassDescriptor* next; // next descriptor of ClassDescList
    Thing* prototype;      // static instance of a concrete class, else null
    const char* name;
    int32_t number;        // fixed: written into object streams; 0 = null object
};

using TextFactoryFn = Thing* (*)(std::istream& in);
using ObjectFactoryFn = Thing* (*)(std::streambuf& in);

// Descriptors of the classes of this library.
extern ClassDescriptor Thing_Desc;         // "Thing", 1
extern ClassDescriptor CltnBase_Desc;      // "CltnBase", 10
extern ClassDescriptor OrdCltnBase_Desc;   // "OrdCltnBase", 11
extern ClassDescriptor SortCltnBase_Desc;  // "SortCltnBase", 13
extern ClassDescriptor UnordCltnBase_Desc; // "UnordCltnBase", 14
extern ClassDescriptor TreeBase_Desc;      // "TreeBase", 17
extern ClassDescriptor HashBase_Desc;      // "HashBase", 18

// Head of the list of registered descriptors (newest first).
extern ClassDescriptor* ClassDescList;

class Thing {
public:
    Thing() = default;
    Thing(const Thing&) = default;
    Thing& operator=(const Thing&) = default;
    virtual ~Thing();

    // Operations without a default end the program when called (NOTIMPL).
    virtual Thing* NewInstance();
    virtual Thing* Clone();
    virtual uint32_t Hash();                        // the object's address
    virtual const void* KeyOf();                    // the object itself
    virtual void ReleaseKey(const void* key);       // nothing
    virtual Thing* CopyOnAdd();                     // the object itself
    virtual Thing* CopyOnCopy();                    // the object itself
    virtual void Dispose();                         // nothing
    virtual int Compare(const void* key);           // by address
    virtual bool IsEqual(const void* key);          // identity
    virtual Thing* attach();                        // 0
    virtual void detach(void* argument);            // nothing
    virtual TextFactoryFn TextFactory();
    virtual ObjectFactoryFn ObjectFactory();
    virtual void WriteText(std::ostream& out);
    virtual void ReadText(std::istream& in);
    virtual void WriteObject(std::streambuf& out);
    virtual void ReadObject(std::streambuf& in);
    virtual const ClassDescriptor* ClassDesc();
    virtual bool IsKindOf(const ClassDescriptor* desc);
    virtual Thing* CastTo(const ClassDescriptor* desc);
};

// Ends the program through NOTIMPL for an operation a class leaves open.
[[noreturn]] void Abstract_Operation(const char* name);

// CastTo(desc); when that is null raises KINDOF (required name, then the
// object's class name) and answers null.
Thing* Check_Kind(Thing* object, const ClassDescriptor* desc);

// Puts a descriptor at the head of ClassDescList (start-up only).
void Register_Class(ClassDescriptor* desc);

const ClassDescriptor* Class_By_Name(const char* name);
const ClassDescriptor* Class_By_Number(int32_t number);
Thing* New_By_Name_From_Text(const char* name, std::istream& in);
Thing* New_By_Number_From_Text(int32_t number, std::istream& in);
Thing* New_By_Name_From_Object(const char* name, std::streambuf& in);
Thing* New_By_Number_From_Object(int32_t number, std::streambuf& in);

// Debug listing of the registry (standard output unless told otherwise).
void dumpClassDescList();
void dumpClassDescList(std::ostream& out);

// Start-up and exit of the registry (called by Cltn_Startup/Cltn_Shutdown).
void Class_Registry_Startup();
void Class_Registry_Shutdown();
