// Object-stream primitives, plain-pointer entries and Thing transfers.
#include "cltn/objstream.h"
#include "cltn/collection.h"
#include "cltn/error.h"
#include "cltn/hash.h"
#include "cltn/tree.h"
#include "checked.h"

#include <cstring>
#include <iomanip>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <streambuf>
#include <type_traits>

namespace {

// Moves numbers, plain pointers and Things to and from a streambuf in a byte order that is the
// same on every machine. A streambuf has no error state of its own, so this one flag, shared by
// all object streams, stands in for it: the first short transfer clears it, and the primitives
// then move nothing until Obj_Stream_Reset. Things are stored as a class number, or a class name
// in text, followed by their contents; reading looks up the descriptor and lets its prototype name
// the factory.
unsigned char stream_ok = 1;

// Names the unsigned type of the same width, on which shifts are well defined. The general
// template has no body, so a type not listed below does not compile.
template <class T>
struct Bits;
template <> struct Bits<int8_t> { using U = uint8_t; };
template <> struct Bits<uint8_t> { using U = uint8_t; };
template <> struct Bits<int16_t> { using U = uint16_t; };
template <> struct Bits<uint16_t> { using U = uint16_t; };
template <> struct Bits<int32_t> { using U = uint32_t; };
template <> struct Bits<uint32_t> { using U = uint32_t; };
template <> struct Bits<float> { using U = uint32_t; };
template <> struct Bits<double> { using U = uint64_t; };

// Copies the bit pattern, which also works for float and double, and puts the lowest byte first:
// 0x12345678 becomes 78 56 34 12, and 1.0f, 0x3F800000, becomes 00 00 80 3F.
template <class T>
void encode(T value, unsigned char* out)
{
    typename Bits<T>::U u;
    std::memcpy(&u, &value, sizeof u);
    for (size_t i = 0; i < sizeof u; ++i)
        out[i] = static_cast<unsigned char>(u >> (8 * i));
}

template <class T>
T decode(const unsigned char* in)
{
    typename Bits<T>::U u = 0;
    // Each byte is widened before the shift; as a plain int it could not be moved up by the 56
    // bits that the last byte of a double needs.
    for (size_t i = 0; i < sizeof u; ++i)
        u |= static_cast<typename Bits<T>::U>(in[i]) << (8 * i);
    T value;
    std::memcpy(&value, &u, sizeof u);
    return value;
}

bool get_bytes(std::streambuf& in, unsigned char* buf, std::streamsize n)
{
    std::streamsize got = in.sgetn(reinterpret_cast<char*>(buf), n);
    // A short read leaves the bytes it did get consumed, so the stream cannot simply be read again
    // from the same place.
    if (got != n)
        stream_ok = 0;
    return stream_ok != 0;
}

bool put_bytes(std::streambuf& out, const unsigned char* buf, std::streamsize n)
{
    std::streamsize put = out.sputn(reinterpret_cast<const char*>(buf), n);
    if (put != n)
        stream_ok = 0;
    return stream_ok != 0;
}

} // namespace

bool Obj_Stream_Ok() { return stream_ok != 0; }
void Obj_Stream_Fail() { stream_ok = 0; }
void Obj_Stream_Reset() { stream_ok = 1; }

template <class T>
bool Obj_Read_One(std::streambuf& in, T& value)
{
    if (!stream_ok)
        return false;
    unsigned char buf[sizeof(T)];
    // The value is set only after a complete read; on failure the caller's old value stays.
    if (get_bytes(in, buf, sizeof buf))
        value = decode<T>(buf);
    return stream_ok != 0;
}

template <class T>
bool Obj_Read_Array(std::streambuf& in, T* values, uint32_t n)
{
    // An empty array succeeds without touching the stream, unless the flag is already cleared.
    if (!stream_ok || n == 0)
        return stream_ok != 0;
    // Single bytes have no order to convert and go across in one call.
    if constexpr (sizeof(T) == 1) {
        return get_bytes(in, reinterpret_cast<unsigned char*>(values), n);
    } else {
        unsigned char buf[sizeof(T)];
        for (uint32_t i = 0; i < n; ++i) {
            // On failure the elements before this one have already been overwritten.
            if (!get_bytes(in, buf, sizeof buf))
                return false;
            values[i] = decode<T>(buf);
        }
        return true;
    }
}

// Answers an array the caller frees with delete[]. Null means either failure or n == 0;
// Obj_Stream_Ok tells them apart.
template <class T>
T* Obj_Read_New(std::streambuf& in, uint32_t n)
{
    if (!stream_ok || n == 0)
        return nullptr;
    // Catches a byte size that does not fit size_t. With a 32-bit size_t and double the limit is
    // 4294967295 / 8 = 536870911 elements.
    if (uint64_t(n) > std::numeric_limits<size_t>::max() / sizeof(T)) {
        Error_No_Memory();
        stream_ok = 0;
        return nullptr;
    }
    // The nothrow form answers null when memory is short, so that this too ends as a cleared flag
    // and not as an exception.
    T* values = new (std::nothrow) T[n];
    if (!values) {
        Error_No_Memory();
        stream_ok = 0;
        return nullptr;
    }
    if (!Obj_Read_Array(in, values, n)) {
        delete[] values;
        return nullptr;
    }
    return values;
}

template <class T>
bool Obj_Write_One(std::streambuf& out, T value)
{
    if (!stream_ok)
        return false;
    unsigned char buf[sizeof(T)];
    encode(value, buf);
    return put_bytes(out, buf, sizeof buf);
}

template <class T>
bool Obj_Write_Array(std::streambuf& out, const T* values, uint32_t n)
{
    if (!stream_ok || n == 0)
        return stream_ok != 0;
    if constexpr (sizeof(T) == 1) {
        return put_bytes(out, reinterpret_cast<const unsigned char*>(values), n);
    } else {
        unsigned char buf[sizeof(T)];
        for (uint32_t i = 0; i < n; ++i) {
            encode(values[i], buf);
            if (!put_bytes(out, buf, sizeof buf))
                return false;
        }
        return true;
    }
}

// The templates are defined only in this source file, so other files can link just the types
// instantiated here. A new type needs a line below and a Bits entry.
#define CLTN_OBJ_INSTANTIATE(T)                                            \
    template bool Obj_Read_One<T>(std::streambuf&, T&);                   \
    template bool Obj_Read_Array<T>(std::streambuf&, T*, uint32_t);       \
    template T* Obj_Read_New<T>(std::streambuf&, uint32_t);               \
    template bool Obj_Write_One<T>(std::streambuf&, T);                   \
    template bool Obj_Write_Array<T>(std::streambuf&, const T*, uint32_t);
CLTN_OBJ_INSTANTIATE(int8_t)
CLTN_OBJ_INSTANTIATE(uint8_t)
CLTN_OBJ_INSTANTIATE(int16_t)
CLTN_OBJ_INSTANTIATE(uint16_t)
CLTN_OBJ_INSTANTIATE(int32_t)
CLTN_OBJ_INSTANTIATE(uint32_t)
CLTN_OBJ_INSTANTIATE(float)
CLTN_OBJ_INSTANTIATE(double)
#undef CLTN_OBJ_INSTANTIATE

bool Obj_Read_Byte(std::streambuf& in, uint8_t& value) { return Obj_Read_One(in, value); }
uint8_t* Obj_Read_Bytes_New(std::streambuf& in, uint32_t n) { return Obj_Read_New<uint8_t>(in, n); }
bool Obj_Read_Int(std::streambuf& in, int32_t& value) { return Obj_Read_One(in, value); }
bool Obj_Read_ULong(std::streambuf& in, uint32_t& value) { return Obj_Read_One(in, value); }
bool Obj_Write_Byte(std::streambuf& out, uint8_t value) { return Obj_Write_One(out, value); }
bool Obj_Write_Bytes(std::streambuf& out, const uint8_t* values, uint32_t n) { return Obj_Write_Array(out, values, n); }
bool Obj_Write_Int(std::streambuf& out, int32_t value) { return Obj_Write_One(out, value); }
bool Obj_Write_ULong(std::streambuf& out, uint32_t value) { return Obj_Write_One(out, value); }

// ---- plain-pointer entries ----

void Plain_Write_Text(void* elem, std::ostream& out)
{
    uint64_t v = reinterpret_cast<uintptr_t>(elem);
    // The stored form has 32 bits. A larger value fails the stream instead of being cut:
    // 0x100000000 would come back as 0.
    if (v > 0xFFFFFFFFu) {
        out.setstate(std::ios::badbit);
        return;
    }
    out << v << "\n";
}

void* Plain_Read_Text(std::istream& in)
{
    unsigned long long v = 0;
    in >> v;
    if (in.fail())
        return nullptr;
    // Keeps to the same range as Plain_Write_Text. As a stored 0 also reads as null, only the
    // stream state shows a failure.
    if (v > 0xFFFFFFFFull) {
        in.setstate(std::ios::failbit);
        return nullptr;
    }
    return reinterpret_cast<void*>(uintptr_t(v));
}

void Plain_Write_Object(void* elem, std::streambuf& out)
{
    uint64_t v = reinterpret_cast<uintptr_t>(elem);
    if (v > 0xFFFFFFFFu) {
        Obj_Stream_Fail();
        return;
    }
    Obj_Write_ULong(out, uint32_t(v));
}

void* Plain_Read_Object(std::streambuf& in)
{
    uint32_t v = 0;
    // Null again stands for both a stored 0 and a failure, told apart by Obj_Stream_Ok.
    if (!Obj_Read_ULong(in, v))
        return nullptr;
    return reinterpret_cast<void*>(uintptr_t(v));
}

// ---- Things ----

void Write_Thing_Text(std::ostream& out, Thing* object)
{
    if (!object) {
        out << "*NULL*\n";
        return;
    }
    const ClassDescriptor* d = object->ClassDesc();
    if (d && d->name)
        out << d->name;
    else
        out.setstate(std::ios::badbit);
    out << "\n";
    object->WriteText(out);
}

Thing* Read_Thing_Text(std::istream& in)
{
    // The width of 80 limits the word to 79 characters plus the closing zero, so the buffer cannot
    // overflow.
    char word[80] = {0};
    in >> std::setw(80) >> word;
    // Asks for good() and not just for no failure: a word that runs into the end of the input sets
    // eofbit and is refused. The line break the writer puts after the name prevents that.
    if (!in.good()) {
        in.setstate(std::ios::badbit);
        return nullptr;
    }
    if (word[0] == '*') {
        if (std::strcmp(word, "*NULL*") != 0)
            in.setstate(std::ios::badbit);
        return nullptr;
    }
    const ClassDescriptor* d = Class_By_Name(word);
    if (!d || !d->prototype)
        return nullptr;
    // The prototype only serves to reach the virtual TextFactory; the object itself comes from the
    // factory.
    Thing* made = d->prototype->TextFactory()(in);
    if (!made)
        return nullptr;
    if (in.good())
        return made;
    // Reaching the end of the input counts as failure here too, so an object is answered only
    // together with a good stream.
    delete made;
    in.setstate(std::ios::badbit);
    return nullptr;
}

void Write_Thing_Object(std::streambuf& out, Thing* object)
{
    if (!object) {
        // Number 0 marks the null object, and no contents follow it.
        if (Obj_Stream_Ok())
            Obj_Write_Int(out, 0);
        return;
    }
    if (Obj_Stream_Ok()) {
        const ClassDescriptor* d = object->ClassDesc();
        Obj_Write_Int(out, d ? d->number : 0);
    }
    object->WriteObject(out);
}

Thing* Read_Thing_Object(std::streambuf& in)
{
    if (!Obj_Stream_Ok())
        return nullptr;
    int32_t number = 0;
    // A stored 0 answers null with the flag still set, while a failed read answers null with it
    // cleared.
    if (!Obj_Read_Int(in, number) || number == 0)
        return nullptr;
    const ClassDescriptor* d = Class_By_Number(number);
    if (!d || !d->prototype)
        return nullptr;
    // The factory's answer is passed on as it is. Whether the contents were complete shows only in
    // the flag, which ObjIDThing_Read_Object therefore asks before it keeps the object.
    return d->prototype->ObjectFactory()(in);
}


// In each of these readers the descriptor has to belong to the class in the template argument, as
// the answer is typed by the one and checked by the other.
CltnBase* Read_CltnBase_Text(std::istream& in) { return checked_text<CltnBase>(in, &CltnBase_Desc); }
CltnBase* Read_CltnBase_Object(std::streambuf& in) { return checked_object<CltnBase>(in, &CltnBase_Desc); }
SortCltnBase* Read_SortCltnBase_Text(std::istream& in) { return checked_text<SortCltnBase>(in, &SortCltnBase_Desc); }
SortCltnBase* Read_SortCltnBase_Object(std::streambuf& in) { return checked_object<SortCltnBase>(in, &SortCltnBase_Desc); }
TreeBase* Read_TreeBase_Text(std::istream& in) { return checked_text<TreeBase>(in, &TreeBase_Desc); }
TreeBase* Read_TreeBase_Object(std::streambuf& in) { return checked_object<TreeBase>(in, &TreeBase_Desc); }
HashBase* Read_HashBase_Text(std::istream& in) { return checked_text<HashBase>(in, &HashBase_Desc); }
HashBase* Read_HashBase_Object(std::streambuf& in) { return checked_object<HashBase>(in, &HashBase_Desc); }
