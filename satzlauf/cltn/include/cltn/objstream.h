// Stream input and output of Things.
//
// Text streams are the standard character streams. Object streams are a
// standard stream buffer used as a raw byte channel (sgetn/sputn). Values go
// little-endian without padding. One process-wide status flag covers every
// object stream: after a short transfer or a failed operation it is cleared
// and all later object-stream transfers are skipped.
#pragma once
#include "cltn/thing.h"

#include <cstdint>
#include <iosfwd>

bool Obj_Stream_Ok();
void Obj_Stream_Fail();
// Starts a new object-stream session with a good status (for a program that
// deliberately begins again after a failed one).
void Obj_Stream_Reset();

// The five transfers for every width: T is one of int8_t, uint8_t, int16_t,
// uint16_t, int32_t, uint32_t, float, double. Each answers the flag after it.
template <class T> bool Obj_Read_One(std::streambuf& in, T& value);
template <class T> bool Obj_Read_Array(std::streambuf& in, T* values, uint32_t n);
// A new array (delete[]) or null: flag bad, n 0 or not all bytes arrived.
template <class T> T* Obj_Read_New(std::streambuf& in, uint32_t n);
template <class T> bool Obj_Write_One(std::streambuf& out, T value);
template <class T> bool Obj_Write_Array(std::streambuf& out, const T* values, uint32_t n);

#define CLTN_OBJ_EXTERN(T)                                                      \
    extern template bool Obj_Read_One<T>(std::streambuf&, T&);                 \
    extern template bool Obj_Read_Array<T>(std::streambuf&, T*, uint32_t);     \
    extern template T* Obj_Read_New<T>(std::streambuf&, uint32_t);             \
    extern template bool Obj_Write_One<T>(std::streambuf&, T);                 \
    extern template bool Obj_Write_Array<T>(std::streambuf&, const T*, uint32_t);
CLTN_OBJ_EXTERN(int8_t)
CLTN_OBJ_EXTERN(uint8_t)
CLTN_OBJ_EXTERN(int16_t)
CLTN_OBJ_EXTERN(uint16_t)
CLTN_OBJ_EXTERN(int32_t)
CLTN_OBJ_EXTERN(uint32_t)
CLTN_OBJ_EXTERN(float)
CLTN_OBJ_EXTERN(double)
#undef CLTN_OBJ_EXTERN

// The forms the library itself uses.
bool Obj_Read_Byte(std::streambuf& in, uint8_t& value);
uint8_t* Obj_Read_Bytes_New(std::streambuf& in, uint32_t n);
bool Obj_Read_Int(std::streambuf& in, int32_t& value);
bool Obj_Read_ULong(std::streambuf& in, uint32_t& value);
bool Obj_Write_Byte(std::streambuf& out, uint8_t value);
bool Obj_Write_Bytes(std::streambuf& out, const uint8_t* values, uint32_t n);
bool Obj_Write_Int(std::streambuf& out, int32_t value);
bool Obj_Write_ULong(std::streambuf& out, uint32_t value);

// Plain-pointer elements: the pointer value as an unsigned 32-bit number.
// A value that does not fit 32 bits is a failed write (never truncated).
void Plain_Write_Text(void* elem, std::ostream& out);
void* Plain_Read_Text(std::istream& in);
void Plain_Write_Object(void* elem, std::streambuf& out);
void* Plain_Read_Object(std::streambuf& in);

// A Thing with its class header ("*NULL*" / class number 0 for null).
void Write_Thing_Text(std::ostream& out, Thing* object);
Thing* Read_Thing_Text(std::istream& in);
void Write_Thing_Object(std::streambuf& out, Thing* object);
Thing* Read_Thing_Object(std::streambuf& in);

// Reference-aware forms: handed to the current object-id context of their
// kind when one is set (cltn/context.h); without one exactly the plain
// transfers.
void Write_Thing_Text_Ref(std::ostream& out, Thing* object);
Thing* Read_Thing_Text_Ref(std::istream& in);
void Write_Thing_Object_Ref(std::streambuf& out, Thing* object);
Thing* Read_Thing_Object_Ref(std::streambuf& in);

// Class-checking readers: an object of another class is destroyed (after
// KINDOF, when the handler returns) and the stream marked failed.
class CltnBase;
class SortCltnBase;
class TreeBase;
class HashBase;
CltnBase* Read_CltnBase_Text(std::istream& in);
CltnBase* Read_CltnBase_Object(std::streambuf& in);
SortCltnBase* Read_SortCltnBase_Text(std::istream& in);
SortCltnBase* Read_SortCltnBase_Object(std::streambuf& in);
TreeBase* Read_TreeBase_Text(std::istream& in);
TreeBase* Read_TreeBase_Object(std::streambuf& in);
HashBase* Read_HashBase_Text(std::istream& in);
HashBase* Read_HashBase_Object(std::streambuf& in);
