// The class-checking readers' common step (read a Thing, check its kind,
// destroy a wrong one and mark the stream failed) and the stream
// constructors as functions (null, the object destroyed, when the stream
// failed).
#pragma once
#include "cltn/error.h"
#include "cltn/objstream.h"
#include "cltn/thing.h"

#include <istream>

template <class C>
C* checked_text(std::istream& in, const ClassDescriptor* desc)
{
    Thing* t = Read_Thing_Text(in);
    if (!t)
        return nullptr;
    if (Thing* ok = Check_Kind(t, desc))
        return static_cast<C*>(ok);
    delete t;
    in.setstate(std::ios::badbit);
    return nullptr;
}

template <class C>
C* checked_object(std::streambuf& in, const ClassDescriptor* desc)
{
    Thing* t = Read_Thing_Object(in);
    if (!t)
        return nullptr;
    if (Thing* ok = Check_Kind(t, desc))
        return static_cast<C*>(ok);
    delete t;
    Obj_Stream_Fail();
    return nullptr;
}

template <class T>
T* new_from_text(std::istream& in)
{
    auto* t = new T(in);
    if (in.good())
        return t;
    delete t;
    return nullptr;
}

template <class T>
T* new_from_object(std::streambuf& in)
{
    auto* t = new T(in);
    if (Obj_Stream_Ok())
        return t;
    delete t;
    return nullptr;
}
