// A set of printer properties a print list carries (numbered integer, real
// and text settings that override the device's own), its copies, its
// filling from the current object and from a program definition's "#PRT"
// section, the writers of the SETPRTPROPS keyword, and the text form of a
// printer's DEVMODE block. Needs only the stdio hook table and the field
// writers: programs that write print lists link it without the interpreter.
#pragma once
#include <cstdio>

enum {
    KVL_PROPS_INT_SLOTS = 24,
    KVL_PROPS_REAL_SLOTS = 5,
    KVL_PROPS_TEXT_SLOTS = 15,
    KVL_PROPS_TEXT_MAX = 499, // longest text a copy or a reader takes over
};
// The flags word: the low 16 bits are the action when written, the high
// ones travel with the record.
enum {
    KVL_PROPS_DERIVE_BASE = 0,
    KVL_PROPS_DERIVE_CURRENT = 1,
    KVL_PROPS_PUSH = 2,
    KVL_PROPS_POP = 3,
    KVL_PROPS_CONTINUE_NUMBERS = 0x10000, // page numbering relative to the current page
    KVL_PROPS_SET_NUMBERS = 0x20000,      // page and sheet numbers set anew
};
// Buffer sizes of the text slots (the text is cut to the size minus one).
extern const int KVL_PROPS_TEXT_SIZE[KVL_PROPS_TEXT_SLOTS];

struct KVL_PRINTER_PROPS {
    int flags;
    struct {
        int set;
        int own; // 0 in a derived copy: the value is read from `source`
        int value;
    } ints[KVL_PROPS_INT_SLOTS];
    struct {
        int set;
        int own;
        double value;
    } reals[KVL_PROPS_REAL_SLOTS];
    int text_set[KVL_PROPS_TEXT_SLOTS];
    const KVL_PRINTER_PROPS* source; // the record a derived copy follows
    char store[1430];                // the text slots' buffers one after another
};

int Init_Printer_Props(KVL_PRINTER_PROPS* record, int flags);
int Set_Printer_Prop_Int(KVL_PRINTER_PROPS* record, int slot, int value);
int Set_Printer_Prop_Real(KVL_PRINTER_PROPS* record, int slot, double value);
int Set_Printer_Prop_Text(KVL_PRINTER_PROPS* record, int slot, const char* text);
int Get_Printer_Prop_Int(const KVL_PRINTER_PROPS* record, int slot, int* out);
int Get_Printer_Prop_Real(const KVL_PRINTER_PROPS* record, int slot, double* out);
int Get_Printer_Prop_Text(const KVL_PRINTER_PROPS* record, int slot, char* buffer, int size);
// The text of a set slot in the record's own buffer, null when not set.
const char* Printer_Prop_Text(const KVL_PRINTER_PROPS* record, int slot);
// target follows source until its slots are set in itself (the texts are
// copied). The source must live as long as the copy reads through it.
int Derive_Printer_Props(const KVL_PRINTER_PROPS* source, KVL_PRINTER_PROPS* target);
// A full copy that no longer depends on source.
int Copy_Printer_Props(const KVL_PRINTER_PROPS* source, KVL_PRINTER_PROPS* target);
int Fill_Printer_Props_From_Current_Object(KVL_PRINTER_PROPS* record);
int Read_PRT_Section(KVL_PRINTER_PROPS* record, const char* path);

int Write_SETPRTPROPS(FILE* file, const KVL_PRINTER_PROPS* record);
int Write_Push_Printer_Props(FILE* file);
int Write_Pop_Printer_Props(FILE* file);

// ---- DEVMODE blocks in text form -------------------------------------------------
// dmSize and dmDriverExtra: 16-bit fields at bytes 36 and 38 of the block.
enum { KVL_DEVMODE_SIZE_AT = 36, KVL_DEVMODE_EXTRA_AT = 38, KVL_DEVMODE_MIN_SIZE = 116 };
int Devmode_Size(const unsigned char* devmode);
int Devmode_Driver_Extra(const unsigned char* devmode);
// 1 written, 0 on a failure or null arguments.
int Write_DEVMODE(FILE* file, const unsigned char* devmode);
// A new block (free()), null when the file does not hold a sound one.
unsigned char* Read_DEVMODE(FILE* file);
unsigned char* Copy_DEVMODE(const unsigned char* devmode);
void Free_If_Set(void* pointer);
