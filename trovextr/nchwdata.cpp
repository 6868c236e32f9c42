// The verification payload: per-verification values with the settings of
// its extremisations and load collectives (the extension).
//
//   n_int v...            ints, values beyond the payload's count dropped
//   n_double v...         doubles, likewise
//   rows 12, rows ...     settings rows (at most 12 ints kept)
//   rows 2, rows ...      element rows (at most 2 ints kept)
#include "extr_int.h"
#include "nwpayload.h"

#include <cstring>

namespace {

// Holds the values of one verification and moves them to and from text, reached through the hooks
// in NACHWEIS_DATA_FCT_0. Creation puts doubles, ints and extra ints in one zeroed block and adds
// a separate extension for the two row tables. Reading fills an existing record in the order in
// which writing emits it. The value arrays keep the size set at creation, so surplus values are
// consumed and dropped, while the row tables grow with the text.
const char kModule[] = "nchwdata";

void* data_create(void* owner)
{
    // The verification's kind must already be set, as it is copied here; without an owner it is 0.
    // No kind record is passed, so such a payload has no extra ints.
    auto* v = static_cast<Nachweis*>(owner);
    return Create_Nachweis_Data(v ? v->kind : 0, 10, 10, nullptr);
}

void data_destroy(void* payload, const KIND_FCT*)
{
    Destroy_Nachweis_Data(static_cast<Nachweis_Data*>(payload));
}

// The payload is kept whatever the text holds: a text that ends early
// leaves what was read.
void* data_read(FILE* stream, void* owner, EinwirkungsGruppe*)
{
    auto* data = static_cast<Nachweis_Data*>(data_create(owner));
    if (data) Read_Nachweis_Data(stream, data);
    return data;
}

int data_write(FILE* stream, const void* payload, const KIND_FCT*)
{
    return Write_Nachweis_Data(stream, static_cast<const Nachweis_Data*>(payload));
}

// Rows of `width` ints from the text, each row keeping its first `keep`.
template <int W>
bool read_rows(FILE* stream, Trov_Nachweis_Data* ext, int (*resize)(Trov_Nachweis_Data*, int),
               int32_t (*(Trov_Nachweis_Data::*rows))[W])
{
    int32_t n, width;
    if (!extr::scan_int(stream, &n) || !extr::scan_int(stream, &width)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // Growing row by row ties the memory used to rows that really arrive, not to the count
        // announced. The array is looked up again through the member pointer on each store, so a
        // resize may move it.
        if (ext && !resize(ext, i + 1)) return false;
        for (int32_t k = 0; k < width; ++k) {
            int32_t v;
            if (!extr::scan_int(stream, &v)) return false;
            // With W = 12 and a width of 14, the last two values of each row are read and dropped.
            // Without an extension the rows are still consumed, which keeps the stream in step.
            if (ext && k < W) (ext->*rows)[i][k] = v;
        }
    }
    return true;
}

template <int W> void write_rows(FILE* stream, const int32_t (*rows)[W], int n)
{
    std::fprintf(stream, "%d %d", n, W);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < W; ++k) std::fprintf(stream, k == 0 ? "\n%d" : " %d", rows[i][k]);
    std::fputc('\n', stream);
}

} // namespace

const KIND_FCT NACHWEIS_DATA_FCT_0 = {
    0, data_create, data_destroy, data_read, data_write, nullptr, nullptr, nullptr, nullptr, nullptr,
};

Nachweis_Data* Create_Nachweis_Data(int kind, int n_double, int n_int, NACHWEIS_KIND_RECORD_FCT kind_record)
{
    auto* data = extr::alloc<Nachweis_Data>(kModule, __LINE__, __func__);
    if (!data) return nullptr;
    data->kind = kind;
    data->kind_record = kind_record ? kind_record(kind) : nullptr;
    // A negative extra count is treated as none, so it cannot shrink the block below.
    int n_extra = data->kind_record && data->kind_record->n_extra > 0 ? data->kind_record->n_extra : 0;
    data->n_double = n_double > 0 ? n_double : 0;
    data->n_int = n_int > 0 ? n_int : 0;
    // The doubles come first because they need the stricter alignment. With 10 doubles, 10 ints
    // and no extras the block is 80 + 40 = 120 bytes: the ints start at offset 80, and `extra`
    // points at the end and must not be read.
    size_t bytes = sizeof(double) * size_t(data->n_double) + sizeof(int32_t) * (size_t(data->n_int) + size_t(n_extra));
    void* block = bytes ? Alloc_With_Source(kModule, __LINE__, __func__, bytes) : nullptr;
    data->extension = Create_Trov_Nachweis_Data();
    // A null block is a failure only if bytes were asked for; a record with no values is valid.
    if ((bytes && !block) || !data->extension) {
        Free_With_Source(kModule, __LINE__, __func__, block);
        Destroy_Trov_Nachweis_Data(data->extension);
        Free_With_Source(kModule, __LINE__, __func__, data);
        return nullptr;
    }
    if (bytes) std::memset(block, 0, bytes);
    data->doubles = static_cast<double*>(block);
    data->ints = reinterpret_cast<int32_t*>(static_cast<char*>(block) + sizeof(double) * size_t(data->n_double));
    data->extra = data->ints + data->n_int;
    return data;
}

void Destroy_Nachweis_Data(Nachweis_Data* data)
{
    if (!data) return;
    Destroy_Trov_Nachweis_Data(data->extension);
    // `doubles` is the start of the shared block. `ints` and `extra` point into it and must not be
    // freed on their own.
    Free_With_Source(kModule, __LINE__, __func__, data->doubles);
    Free_With_Source(kModule, __LINE__, __func__, data);
}

int Write_Nachweis_Data(FILE* stream, const Nachweis_Data* data)
{
    if (!stream) return 0;
    // A missing payload is written as two empty value lists and two empty tables, which
    // Read_Nachweis_Data accepts.
    if (!data) {
        std::fputs("0\n0\n0 0\n0 0\n", stream);
        return std::ferror(stream) ? 0 : 1;
    }
    // Only n_int values go out; the extra ints behind them are neither written nor read back.
    std::fprintf(stream, "%d", data->n_int);
    for (int i = 0; i < data->n_int; ++i) std::fprintf(stream, " %d", data->ints[i]);
    std::fprintf(stream, "\n%d", data->n_double);
    // Ten significant digits are kept, so 1/3 comes back as 0.3333333333 and not as the identical
    // double.
    for (int i = 0; i < data->n_double; ++i) std::fprintf(stream, " %.10g", data->doubles[i]);
    std::fputc('\n', stream);
    if (const Trov_Nachweis_Data* ext = data->extension) {
        write_rows<TROV_SETTINGS_WIDTH>(stream, ext->settings, ext->n_settings);
        write_rows<TROV_ELEMENT_WIDTH>(stream, ext->elements, ext->n_elements);
    } else {
        std::fputs("0 0\n0 0\n", stream);
    }
    return std::ferror(stream) ? 0 : 1;
}

int Read_Nachweis_Data(FILE* stream, Nachweis_Data* data)
{
    if (!stream || !data) return 0;
    int32_t n;
    if (!extr::scan_int(stream, &n)) return 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t v;
        if (!extr::scan_int(stream, &v)) return 0;
        // With room for 10, a text of 12 loses its last two, and a text of 4 leaves slots 4 to 9
        // as they were.
        if (i < data->n_int) data->ints[i] = v;
    }
    if (!extr::scan_int(stream, &n)) return 0;
    for (int32_t i = 0; i < n; ++i) {
        double v;
        if (!extr::scan_double(stream, &v)) return 0;
        if (i < data->n_double) data->doubles[i] = v;
    }
    Trov_Nachweis_Data* ext = data->extension;
    if (ext) {
        // Both tables are emptied first, so that reading into a used record replaces its rows.
        // This happens only once the ints and doubles have been read; a text that ends earlier
        // leaves the old rows.
        Resize_Trov_Nachweis_Data(ext, 0);
        Resize_Trov_Nachweis_Data_LkSup(ext, 0);
    }
    return read_rows<TROV_SETTINGS_WIDTH>(stream, ext, Resize_Trov_Nachweis_Data, &Trov_Nachweis_Data::settings) &&
                   read_rows<TROV_ELEMENT_WIDTH>(stream, ext, Resize_Trov_Nachweis_Data_LkSup,
                                                 &Trov_Nachweis_Data::elements)
               ? 1
               : 0;
}
