// Parameter blocks and name records.
#include "qveparam.h"

#include "ptrarr.h"
#include "qvetext.h"
#include "text_int.h"

#include <cstring>

namespace {

const char kModule[] = "qveparam";
// Answer for a string outside a block. It is a constant, so callers must not free what the string
// getter returns.
const char kEmpty[] = "";

// Resizes one array of n cells of size `cell`, clearing the new ones.
bool resize_cells(void** cells, int32_t& count, int n, size_t cell, const char* function)
{
    // Also covers an empty array that is to stay empty, which then never reaches the allocator.
    if (n == count) return true;
    // A null pointer and a count of 0 go together; Realloc_QVEParam relies on this pairing.
    if (n <= 0) {
        Free_With_Source(kModule, __LINE__, function, *cells);
        *cells = nullptr;
        count = 0;
        return true;
    }
    // The cells and the count change only after success, so a failed growth leaves the old array
    // and its count in step.
    void* more = Realloc_With_Source(kModule, __LINE__, function, *cells, cell * static_cast<size_t>(n));
    if (!more) return false;
    // Cleared cells read as 0 and, for strings, as null pointers, which the release loops can take
    // without knowing which cells were ever filled.
    if (n > count) std::memset(static_cast<char*>(more) + cell * count, 0, cell * static_cast<size_t>(n - count));
    *cells = more;
    count = n;
    return true;
}

// The next size of an array that is being filled up to `want` cells and
// must now hold cell i.
int grow(int i, int want)
{
    // Doubles with a floor of 16 and a ceiling of want. For want = 100 the sizes are 16 at i = 0,
    // 32 at i = 16, 64 at i = 32 and 100 at i = 64, where 128 is cut back. The 64-bit product
    // keeps a large i from overflowing.
    int64_t n = int64_t(i) * 2 > 16 ? int64_t(i) * 2 : 16;
    if (n < int64_t(i) + 1) n = int64_t(i) + 1;
    return static_cast<int>(n < want ? n : want);
}

} // namespace

// Forgets the arrays without freeing them. Meant for new memory or after a release; on a filled
// block the arrays would be lost.
int Clear_QVEParam(QVEParam* block)
{
    if (!block) return 0;
    *block = QVEParam{0, 0, 0, nullptr, nullptr, nullptr};
    return 1;
}

// Brings the three arrays to the given sizes, keeps the values that still fit and sets new cells
// to 0 or null. Negative sizes count as 0. On failure arrays handled earlier keep their new size,
// but each count still fits its array.
int Realloc_QVEParam(QVEParam* block, int n_int, int n_double, int n_string)
{
    if (!block) return 0;
    if (n_int < 0) n_int = 0;
    if (n_double < 0) n_double = 0;
    if (n_string < 0) n_string = 0;
    // A count without an array would make the resizing believe that old cells exist and leave part
    // of the new ones uncleared.
    if (!block->ints) block->n_int = 0;
    if (!block->doubles) block->n_double = 0;
    if (!block->strings) block->n_string = 0;
    if (!resize_cells(reinterpret_cast<void**>(&block->ints), block->n_int, n_int, sizeof(int32_t), __func__))
        return 0;
    if (!resize_cells(reinterpret_cast<void**>(&block->doubles), block->n_double, n_double, sizeof(double),
                      __func__))
        return 0;
    if (n_string != block->n_string) {
        // Texts beyond the new size are freed first, since shrinking the array drops the only
        // pointers to them.
        for (int i = n_string; i < block->n_string; ++i) {
            Free_With_Source(kModule, __LINE__, __func__, block->strings[i]);
            block->strings[i] = nullptr;
        }
        int32_t old = block->n_string;
        if (!resize_cells(reinterpret_cast<void**>(&block->strings), block->n_string, n_string, sizeof(char*),
                          __func__)) {
            // The dropped texts are gone already; the cells left stay valid.
            block->n_string = n_string < old ? n_string : old;
            return 0;
        }
    }
    return 1;
}

// Releases texts before the array that holds them and ends with a cleared block, which can be
// filled or destroyed again.
int Destroy_QVEParam(QVEParam* block)
{
    if (!block) return 0;
    Free_With_Source(kModule, __LINE__, __func__, block->ints);
    Free_With_Source(kModule, __LINE__, __func__, block->doubles);
    if (block->strings) {
        for (int i = 0; i < block->n_string; ++i) Free_With_Source(kModule, __LINE__, __func__, block->strings[i]);
        Free_With_Source(kModule, __LINE__, __func__, block->strings);
    }
    return Clear_QVEParam(block);
}

// Deep copy: the destination gets its own texts. It must be a valid block, as its arrays are
// reused. A null source empties it, and copying a block onto itself changes nothing.
int Copy_QVEParam(QVEParam* destination, const QVEParam* source)
{
    if (!destination) return 0;
    if (!source) return Realloc_QVEParam(destination, 0, 0, 0);
    if (destination == source) return 1;
    int n_int = source->ints ? source->n_int : 0;
    int n_double = source->doubles ? source->n_double : 0;
    int n_string = source->strings ? source->n_string : 0;
    if (!Realloc_QVEParam(destination, n_int, n_double, n_string)) return 0;
    if (n_int) std::memcpy(destination->ints, source->ints, sizeof(int32_t) * n_int);
    if (n_double) std::memcpy(destination->doubles, source->doubles, sizeof(double) * n_double);
    int result = 1;
    for (int i = 0; i < n_string; ++i) {
        // The resizing keeps the destination's old texts in the cells that remain, so each is
        // freed before it is replaced.
        Free_With_Source(kModule, __LINE__, __func__, destination->strings[i]);
        destination->strings[i] = nullptr;
        if (source->strings[i]) {
            destination->strings[i] = Strdup_With_Source(kModule, __LINE__, __func__, source->strings[i]);
            // The loop goes on after a failed copy: the cell stays null, the others are still
            // filled, and the result reports the gap.
            if (!destination->strings[i]) result = 0;
        }
    }
    return result;
}

int32_t Get_QVEParam_Int(const QVEParam* block, int i)
{
    if (!block || !block->ints || i < 0 || i >= block->n_int) return 0;
    return block->ints[i];
}

double Get_QVEParam_Double(const QVEParam* block, int i)
{
    if (!block || !block->doubles || i < 0 || i >= block->n_double) return 0.0;
    return block->doubles[i];
}

// An index outside the block gives the empty text, but a cell that was never filled gives its null
// pointer.
const char* Get_QVEParam_String(const QVEParam* block, int i)
{
    if (!block || !block->strings || i < 0 || i >= block->n_string) return kEmpty;
    return block->strings[i];
}

// Fills up to three caller arrays in one call; a null array is skipped. Cells beyond the block
// take the matching default, or 0 or the empty text without defaults. The strings are borrowed
// from the block or the defaults.
int Get_QVEParam_Arrays(const QVEParam* block, int32_t* ints, const int32_t* int_defaults, int n,
                        double* doubles, const double* double_defaults, int m, const char** strings,
                        const char* const* string_defaults, int k)
{
    if (!block) return 0;
    if (ints)
        for (int i = 0; i < n; ++i)
            ints[i] = block->ints && i < block->n_int ? block->ints[i] : int_defaults ? int_defaults[i] : 0;
    if (doubles)
        for (int i = 0; i < m; ++i)
            doubles[i] = block->doubles && i < block->n_double ? block->doubles[i]
                         : double_defaults                     ? double_defaults[i]
                                                               : 0.0;
    if (strings)
        for (int i = 0; i < k; ++i)
            strings[i] = block->strings && i < block->n_string ? block->strings[i]
                         : string_defaults                     ? string_defaults[i]
                                                               : kEmpty;
    return 1;
}

// Writes the three counts on one line, then the integers, the doubles and one string per line.
// Empty groups leave no line. Read_QVEParam reads the same order back.
int Write_QVEParam(FILE* stream, const QVEParam* block)
{
    if (!stream || !block) return 0;
    int n_int = block->ints ? block->n_int : 0;
    int n_double = block->doubles ? block->n_double : 0;
    int n_string = block->strings ? block->n_string : 0;
    std::fprintf(stream, "%d %d %d\n", n_int, n_double, n_string);
    if (n_int) {
        for (int i = 0; i < n_int; ++i) std::fprintf(stream, " %d", block->ints[i]);
        std::fputc('\n', stream);
    }
    if (n_double) {
        // Seven significant digits are kept: 1234.56789 goes out as 1.234568e+03, so a block read
        // back can differ slightly from the one written.
        for (int i = 0; i < n_double; ++i) std::fprintf(stream, " %.6e", block->doubles[i]);
        std::fputc('\n', stream);
    }
    for (int i = 0; i < n_string; ++i) {
        Write_Guillemet_String(stream, block->strings[i]);
        std::fputc('\n', stream);
    }
    return std::ferror(stream) ? 0 : 1;
}

// Reads counts, then values. The block's final size comes from the stream's counts when the flag
// is set, otherwise from the presets. After a failure the block may be partly filled, and the
// caller has to destroy it.
int Read_QVEParam(FILE* stream, int preset_int, int preset_double, int preset_string, QVEParam* block,
                  int flags)
{
    if (!stream || !block) return 0;
    // Nothing is freed here, so the block must be new or already destroyed.
    Clear_QVEParam(block);
    int presets[3] = {preset_int, preset_double, preset_string};
    int counts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // A negative preset says that the stream has no count for this group. The count stays 0,
        // and no values of the group are read.
        if (presets[k] < 0) continue;
        if (!Scan_Int(stream, &counts[k])) return 0;
        // A negative count in the stream announces nothing.
        if (counts[k] < 0) return 0;
    }
    // A count beyond the bytes the file still holds cannot be true: every
    // value takes a byte at least. Small counts are not worth the look.
    if (int64_t(counts[0]) + counts[1] + counts[2] > 1024) {
        long remaining = Remaining_Bytes(stream);
        for (int k = 0; k < 3; ++k)
            if (counts[k] > remaining) return 0;
    }
    int sizes[3];
    for (int k = 0; k < 3; ++k) sizes[k] = (flags & QVEPARAM_STREAM_COUNTS) ? counts[k] : presets[k] < 0 ? 0 : presets[k];
    // Counts in the stream size nothing before their values are there: the
    // block grows as the values are read, up to its intended size.
    int32_t want_int = sizes[0], want_double = sizes[1], want_string = sizes[2];
    for (int i = 0; i < counts[0]; ++i) {
        int v;
        if (!Scan_Int(stream, &v)) return 0;
        // Values beyond the wanted size are still read, so that the next group starts at the right
        // place, and are then dropped.
        if (i < want_int) {
            // The other two sizes are passed unchanged, so only the array being filled grows.
            if (i >= block->n_int && !Realloc_QVEParam(block, grow(i, want_int), block->n_double, block->n_string))
                return 0;
            block->ints[i] = v;
        }
    }
    for (int i = 0; i < counts[1]; ++i) {
        double v;
        if (!Scan_Double(stream, &v)) return 0;
        if (i < want_double) {
            if (i >= block->n_double &&
                !Realloc_QVEParam(block, block->n_int, grow(i, want_double), block->n_string))
                return 0;
            block->doubles[i] = v;
        }
    }
    for (int i = 0; i < counts[2]; ++i) {
        // A string that is not there ends the block as a format error, so
        // that a count from the file never makes strings out of nothing.
        int c = Skip_Blanks(stream);
        if (c != QVE_TEXT_OPEN) return 0;
        // The opening mark was taken only to test for it; the token reader needs it back.
        std::ungetc(c, stream);
        char text[100];
        Read_Short_Guillemet_Token(stream, text);
        if (i < want_string) {
            if (i >= block->n_string &&
                !Realloc_QVEParam(block, block->n_int, block->n_double, grow(i, want_string)))
                return 0;
            block->strings[i] = Strdup_With_Source(kModule, __LINE__, __func__, text);
            if (!block->strings[i]) return 0;
        }
    }
    // Presets larger than the stream's counts: the rest stays 0.
    if (!Realloc_QVEParam(block, want_int, want_double, want_string)) return 0;
    return 1;
}

// Overwrites without freeing, like Clear_QVEParam.
void Clear_QVEName(QVEName* record)
{
    if (record) *record = QVEName{0, 0, 0, nullptr, nullptr};
}

// Replaces all fields but the comment. The old name is freed before the new one is copied, so the
// record must be initialised and the given name must not be the record's own.
int Set_QVEName(uint32_t type, int32_t number, int32_t ID, const char* name, QVEName* record)
{
    if (!record) return 0;
    record->type = type;
    record->number = number;
    record->ID = ID;
    Free_With_Source(kModule, __LINE__, __func__, record->name);
    record->name = nullptr;
    if (name) {
        record->name = Strdup_With_Source(kModule, __LINE__, __func__, name);
        if (!record->name) return 0;
    }
    return 1;
}

void Destroy_QVEName(QVEName* record)
{
    if (!record) return;
    Free_With_Source(kModule, __LINE__, __func__, record->name);
    Free_With_Source(kModule, __LINE__, __func__, record->comment);
    record->name = nullptr;
    record->comment = nullptr;
}

// Type 3, number 7 and ID 12 give 0x3 7, the quoted name, then 12 0. The last figure is 1 when a
// comment block and its end marker follow.
int Write_QVEName(FILE* stream, const QVEName* record)
{
    if (!stream || !record) return 0;
    std::fprintf(stream, "0x%x %d ", record->type, record->number);
    Write_Guillemet_String(stream, record->name);
    std::fprintf(stream, " %d %d\n", record->ID, record->comment ? 1 : 0);
    if (record->comment) {
        Write_Text_Block(stream, record->comment);
        std::fputs("#EOC\n", stream);
    }
    return std::ferror(stream) ? 0 : 1;
}

int Read_QVEName(FILE* stream, QVEName* record)
{
    if (!stream || !record) return 0;
    Clear_QVEName(record);
    long type;
    int number;
    // The %li conversion takes the 0x prefix that Write_QVEName puts before the type.
    if (std::fscanf(stream, " %li%d", &type, &number) != 2) return 0;
    char name[200];
    Read_Quoted_String(stream, name, sizeof name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE);
    int rest[2];
    Read_Int_List(stream, rest, 2);
    // The name is set from a buffer, so a record read with success has a name that is not null,
    // though it can be empty. Users test its first character as well.
    if (!Set_QVEName(static_cast<uint32_t>(type), number, rest[0], name, record)) return 0;
    // Only bit 0 announces a comment. After it the stream is moved behind the end marker, where
    // the next data starts.
    if (rest[1] & 1) {
        record->comment = Read_Text_Block(stream);
        Seek_Marker_Line(stream, "#EOC", 0);
    }
    return 1;
}
