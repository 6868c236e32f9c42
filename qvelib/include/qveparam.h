// Typed parameter blocks (a variable number of integers, doubles and
// strings) and name records, with their text forms. Every record of the
// export files and of the action and verification files starts with a
// QVEName and most carry a QVEParam; they are read and written only here.
// Memory goes through the allocation wrappers of ptrarr.h.
#pragma once
#include <cstdint>
#include <cstdio>

struct QVEParam {
    int32_t n_int;
    int32_t n_double;
    int32_t n_string;
    int32_t* ints;    // null when n_int is 0
    double* doubles;  // null when n_double is 0
    char** strings;   // each text owned; a cell may be null
};

struct QVEName {
    uint32_t type;  // low part: what the record is; high bits: the record's flags
    int32_t number; // shown to the user
    int32_t ID;     // what other records refer to
    char* name;     // owned or null
    char* comment;  // owned or null; stored as a text block
};

// The flag of Read_QVEParam: size the block to the counts in the stream.
constexpr int QVEPARAM_STREAM_COUNTS = 1;

int Clear_QVEParam(QVEParam* block);
int Realloc_QVEParam(QVEParam* block, int n_int, int n_double, int n_string);
int Destroy_QVEParam(QVEParam* block);
int Copy_QVEParam(QVEParam* destination, const QVEParam* source);
int32_t Get_QVEParam_Int(const QVEParam* block, int i);
double Get_QVEParam_Double(const QVEParam* block, int i);
// String i (which may be null); an empty text of the module when i is out
// of range or the block has no strings.
const char* Get_QVEParam_String(const QVEParam* block, int i);
int Get_QVEParam_Arrays(const QVEParam* block, int32_t* ints, const int32_t* int_defaults, int n,
                        double* doubles, const double* double_defaults, int m, const char** strings,
                        const char* const* string_defaults, int k);
int Write_QVEParam(FILE* stream, const QVEParam* block);
// Negative presets: that count is not in the stream. With flag bit 0 the
// block takes the stream's counts, else the presets.
int Read_QVEParam(FILE* stream, int preset_int, int preset_double, int preset_string, QVEParam* block,
                  int flags);

void Clear_QVEName(QVEName* record);
int Set_QVEName(uint32_t type, int32_t number, int32_t ID, const char* name, QVEName* record);
void Destroy_QVEName(QVEName* record);
int Write_QVEName(FILE* stream, const QVEName* record);
int Read_QVEName(FILE* stream, QVEName* record);
