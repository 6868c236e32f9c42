// Printer-property sets: slots, derived and full copies, filling and the
// SETPRTPROPS writers; the DEVMODE block in text form.
#include "kvl/printprops.h"
#include "put.h"

#include "qvecurob.h"
#include "qvestdio.h"
#include "qvetext.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Sizes include the terminating zero. The buffers lie back to back in the store and add up to the
// 1430 bytes asserted below, so a changed size moves the slots behind it.
const int KVL_PROPS_TEXT_SIZE[KVL_PROPS_TEXT_SLOTS] = {11, 6,  101, 100, 150, 200, 80, 80,
                                                       80, 20, 20,  261, 30,  30,  261};

namespace {

// Adds up the sizes before the slot: slot 2 starts at 11 + 6 = 17. The slot must be in range,
// which the public functions check first.
int text_offset(int slot) {
    int at = 0;
    for (int i = 0; i < slot; ++i)
        at += KVL_PROPS_TEXT_SIZE[i];
    return at;
}
char* text_of(KVL_PRINTER_PROPS* r, int slot) {
    return r->store + text_offset(slot);
}
const char* text_of(const KVL_PRINTER_PROPS* r, int slot) {
    return r->store + text_offset(slot);
}

bool int_slot(int slot) {
    return slot >= 0 && slot < KVL_PROPS_INT_SLOTS;
}
bool real_slot(int slot) {
    return slot >= 0 && slot < KVL_PROPS_REAL_SLOTS;
}
bool text_slot(int slot) {
    return slot >= 0 && slot < KVL_PROPS_TEXT_SLOTS;
}

// The value a set slot reads: its own, or through the chain of sources.
int int_value(const KVL_PRINTER_PROPS* r, int slot) {
    while (!r->ints[slot].own && r->source)
        r = r->source;
    // Reached at the nearest set that owns the slot, or at the end of the chain. The sources must
    // therefore stay alive and unmoved as long as a set derived from them is read.
    return r->ints[slot].value;
}
double real_value(const KVL_PRINTER_PROPS* r, int slot) {
    while (!r->reals[slot].own && r->source)
        r = r->source;
    return r->reals[slot].value;
}

} // namespace

static_assert(sizeof(KVL_PRINTER_PROPS::store) == 1430, "text slot buffers");

// The zeroed record has no slot set and no source, so reading a slot gives -1 until it is filled.
int Init_Printer_Props(KVL_PRINTER_PROPS* record, int flags) {
    if (!record) return -1;
    std::memset(record, 0, sizeof *record);
    record->flags = flags;
    return 0;
}

int Set_Printer_Prop_Int(KVL_PRINTER_PROPS* record, int slot, int value) {
    if (!record || !int_slot(slot)) return -1;
    // The first mark says that the slot is set, the second that its value is held here and hides
    // the one of a source.
    record->ints[slot] = {1, 1, value};
    return 0;
}

int Set_Printer_Prop_Real(KVL_PRINTER_PROPS* record, int slot, double value) {
    if (!record || !real_slot(slot)) return -1;
    record->reals[slot].set = 1;
    record->reals[slot].own = 1;
    record->reals[slot].value = value;
    return 0;
}

// Text is cut to the slot's size less one: slot 1 with 6 bytes keeps 5 characters, so "abcdefg"
// becomes "abcde". A null text clears the slot, while an empty one leaves it set.
int Set_Printer_Prop_Text(KVL_PRINTER_PROPS* record, int slot, const char* text) {
    if (!record || !text_slot(slot)) return -1;
    char* buffer = text_of(record, slot);
    if (!text) {
        record->text_set[slot] = 0;
        buffer[0] = 0;
        return 0;
    }
    const size_t n = strnlen(text, size_t(KVL_PROPS_TEXT_SIZE[slot] - 1));
    // The text may point into this same store, as a pointer from Printer_Prop_Text does, so the
    // copy has to allow overlap.
    std::memmove(buffer, text, n);
    buffer[n] = 0;
    record->text_set[slot] = 1;
    return 0;
}

int Get_Printer_Prop_Int(const KVL_PRINTER_PROPS* record, int slot, int* out) {
    if (!record || !out || !int_slot(slot)) return -1;
    *out = 0;
    // The set mark is taken from the record itself and not from its source. A slot first set in
    // the source after deriving therefore stays unset here, though a later change of an inherited
    // value is seen.
    if (!record->ints[slot].set) return -1;
    *out = int_value(record, slot);
    return 0;
}

int Get_Printer_Prop_Real(const KVL_PRINTER_PROPS* record, int slot, double* out) {
    if (!record || !out || !real_slot(slot)) return -1;
    *out = 0;
    if (!record->reals[slot].set) return -1;
    *out = real_value(record, slot);
    return 0;
}

int Get_Printer_Prop_Text(const KVL_PRINTER_PROPS* record, int slot, char* buffer, int size) {
    if (!buffer || size <= 0) return -1;
    // Emptied before the checks, so the caller gets a terminated string even when the result is
    // -1. Longer text is cut to size - 1 characters.
    buffer[0] = 0;
    if (!record || !text_slot(slot) || !record->text_set[slot]) return -1;
    const char* text = text_of(record, slot);
    const size_t n = strnlen(text, size_t(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return 0;
}

// The pointer leads into the record's store: it lasts as long as the record, and its content
// changes when the slot is set again.
const char* Printer_Prop_Text(const KVL_PRINTER_PROPS* record, int slot) {
    if (!record || !text_slot(slot) || !record->text_set[slot]) return nullptr;
    return text_of(record, slot);
}

// Numbers stay linked to the source and are looked up when read; texts are copied now, so later
// text changes in the source do not show. A null source gives an empty set.
int Derive_Printer_Props(const KVL_PRINTER_PROPS* source, KVL_PRINTER_PROPS* target) {
    if (!target) return -1;
    if (source == target) return 0;
    Init_Printer_Props(target, 0);
    if (!source) return 0;
    // Only the upper 16 bits of the flags are passed on: 0x00030005 becomes 0x00030000.
    target->flags = int(unsigned(source->flags) & 0xFFFF0000u);
    target->source = source;
    // Just the set mark is copied. The own mark stays 0 from the initialising, which is what sends
    // reads on to the source.
    for (int i = 0; i < KVL_PROPS_INT_SLOTS; ++i)
        target->ints[i].set = source->ints[i].set;
    for (int i = 0; i < KVL_PROPS_REAL_SLOTS; ++i)
        target->reals[i].set = source->reals[i].set;
    for (int i = 0; i < KVL_PROPS_TEXT_SLOTS; ++i)
        if (source->text_set[i]) Set_Printer_Prop_Text(target, i, text_of(source, i));
    return 0;
}

// Derives first, for flags and texts, then gives the target its own numbers. The lower 16 flag
// bits are dropped here as well.
int Copy_Printer_Props(const KVL_PRINTER_PROPS* source, KVL_PRINTER_PROPS* target) {
    if (!target) return -1;
    if (source == target) return 0;
    if (Derive_Printer_Props(source, target) != 0) return -1;
    if (!source) return 0;
    // int_value follows the source's own chain, so inherited values are fixed in the copy too.
    for (int i = 0; i < KVL_PROPS_INT_SLOTS; ++i)
        if (source->ints[i].set) Set_Printer_Prop_Int(target, i, int_value(source, i));
    for (int i = 0; i < KVL_PROPS_REAL_SLOTS; ++i)
        if (source->reals[i].set) Set_Printer_Prop_Real(target, i, real_value(source, i));
    // Every set number is now owned by the target, so the link can go and the source may be
    // changed or freed afterwards.
    target->source = nullptr;
    return 0;
}

int Fill_Printer_Props_From_Current_Object(KVL_PRINTER_PROPS* record) {
    if (!record) return -1;
    char* (*const names[6])() = {CurOb_Filername,   CurOb_Basicname,     CurOb_Suffixname,
                                 CurOb_Programname, CurOb_Programstring, CurOb_Identification};
    // The six names go to text slots 6 to 11 in the order of the table. A null name clears its
    // slot.
    for (int i = 0; i < 6; ++i)
        Set_Printer_Prop_Text(record, 6 + i, names[i]());
    return 0;
}

int Read_PRT_Section(KVL_PRINTER_PROPS* record, const char* path) {
    if (!record || !path) return -1;
    FILE* f = std::fopen(path, "r");
    // A file that cannot be opened, or has no #PRT section, counts as success and leaves the
    // record as it was.
    if (!f) return 0;
    if (Find_Section_Line("#PRT", f, nullptr)) {
        char line[KVL_PROPS_TEXT_MAX];
        for (int slot = 12; slot <= 14; ++slot) {
            // A line that cannot be read leaves its slot unchanged, and the loop goes on to the
            // next one.
            if (!Read_Line(line, sizeof line, f)) continue;
            if (slot < 14) {
                Set_Printer_Prop_Text(record, slot, line);
                continue;
            }
            // For slot 14 a line of blanks clears the slot, whereas slots 12 and 13 take their
            // lines untrimmed.
            const char* trimmed = Trim_Blanks(line);
            Set_Printer_Prop_Text(record, 14, *trimmed ? trimmed : nullptr);
        }
        int a = 0, b = 0;
        // Slots 20 and 21 are set together or not at all, so one number alone changes nothing.
        if (std::fscanf(f, "%d%d", &a, &b) == 2) {
            Set_Printer_Prop_Int(record, 20, a);
            Set_Printer_Prop_Int(record, 21, b);
        }
    }
    std::fclose(f);
    return 0;
}

// Writes the flags and then three groups for whole numbers, reals and texts. Each group is a count
// followed by its set slots with their index; with only slots 3 and 20 set, the first group is "2"
// and two lines beginning with 3 and 20. An empty group still writes its 0.
int Write_SETPRTPROPS(FILE* file, const KVL_PRINTER_PROPS* record) {
    if (!file || !record) return -1;
    if (Kvl_Put(file, "#SETPRTPROPS\n%d\n", record->flags)) return -1;
    int n = 0;
    for (const auto& s : record->ints)
        n += s.set != 0;
    if (Kvl_Put(file, "%d\n", n)) return -1;
    // Values are looked up through the sources, so a derived set is written out complete and
    // without reference to them.
    for (int i = 0; i < KVL_PROPS_INT_SLOTS; ++i)
        if (record->ints[i].set && Kvl_Put(file, "%d %d\n", i, int_value(record, i))) return -1;
    n = 0;
    for (const auto& s : record->reals)
        n += s.set != 0;
    if (Kvl_Put(file, "%d\n", n)) return -1;
    for (int i = 0; i < KVL_PROPS_REAL_SLOTS; ++i)
        if (record->reals[i].set && Kvl_Put(file, "%d %.8le\n", i, real_value(record, i)))
            return -1;
    n = 0;
    for (int s : record->text_set)
        n += s != 0;
    if (Kvl_Put(file, "%d\n", n)) return -1;
    // No source is asked here, because deriving has already copied the texts. Each one takes the
    // line after its index.
    for (int i = 0; i < KVL_PROPS_TEXT_SLOTS; ++i)
        if (record->text_set[i] && Kvl_Put(file, "%d\n%s\n", i, text_of(record, i))) return -1;
    return 0;
}

int Write_Push_Printer_Props(FILE* file) {
    return Kvl_Put(file, "#SETPRTPROPS\n%d\n", KVL_PROPS_PUSH);
}
int Write_Pop_Printer_Props(FILE* file) {
    return Kvl_Put(file, "#SETPRTPROPS\n%d\n", KVL_PROPS_POP);
}

// ---- DEVMODE ------------------------------------------------------------------------

int Devmode_Size(const unsigned char* devmode) {
    // The low byte comes first: bytes 0x2C and 0x01 give 44 + 256 = 300. The shift binds tighter
    // than the or.
    return devmode ? devmode[KVL_DEVMODE_SIZE_AT] | devmode[KVL_DEVMODE_SIZE_AT + 1] << 8 : 0;
}
int Devmode_Driver_Extra(const unsigned char* devmode) {
    return devmode ? devmode[KVL_DEVMODE_EXTRA_AT] | devmode[KVL_DEVMODE_EXTRA_AT + 1] << 8 : 0;
}

// Writes the two lengths and then every byte as a decimal number, ten to a row. Returns 1 on
// success and 0 on failure.
int Write_DEVMODE(FILE* file, const unsigned char* devmode) {
    if (!file || !devmode) return 0;
    const int size = Devmode_Size(devmode), extra = Devmode_Driver_Extra(devmode);
    if (Kvl_Put(file, "%d %d\n", size, extra)) return 0;
    const int n = size + extra;
    for (int i = 0; i < n; ++i)
        if (Kvl_Put(file, (i + 1) % 10 == 0 ? "%u\n" : "%u ", unsigned(devmode[i]))) return 0;
    // Ends a row left open: 23 bytes leave three numbers in the last row, while 20 bytes have
    // already ended with a line break.
    if (n % 10 != 0 && Kvl_Put(file, "\n")) return 0;
    return 1;
}

// Returns a malloc block that the caller must free, or null on a failure.
unsigned char* Read_DEVMODE(FILE* file) {
    if (!file) return nullptr;
    int size = 0, extra = 0;
    // %i also takes numbers with 0x as hexadecimal and with a leading 0 as octal.
    if (QVE_STDIO_FCT->fscanf(file, " %i%i", &size, &extra) != 2) return nullptr;
    if (extra < 0) extra = 0;
    // Both are 16-bit fields of the block: larger counts cannot match it.
    if (size < KVL_DEVMODE_MIN_SIZE || size > 0xFFFF || extra > 0xFFFF) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(size) + size_t(extra)));
    if (!block) return nullptr;
    for (int i = 0; i < size + extra; ++i) {
        int v = 0;
        if (QVE_STDIO_FCT->fscanf(file, " %i", &v) != 1) {
            std::free(block);
            return nullptr;
        }
        // The cast keeps the low byte only, so 300 is stored as 44.
        block[i] = static_cast<unsigned char>(v);
    }
    // The lengths inside the block must equal those in front of it, because Copy_DEVMODE and
    // Write_DEVMODE take their byte count from the block itself.
    if (Devmode_Size(block) != size || Devmode_Driver_Extra(block) != extra) {
        std::free(block);
        return nullptr;
    }
    return block;
}

unsigned char* Copy_DEVMODE(const unsigned char* devmode) {
    if (!devmode) return nullptr;
    // The block must really hold as many bytes as its two length fields say, since nothing else
    // limits the copy.
    const size_t n = size_t(Devmode_Size(devmode)) + size_t(Devmode_Driver_Extra(devmode));
    // malloc(0) may return null, which would look like a lack of memory.
    auto* copy = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (!copy) return nullptr;
    std::memcpy(copy, devmode, n);
    return copy;
}

void Free_If_Set(void* pointer) {
    if (pointer) std::free(pointer);
}
