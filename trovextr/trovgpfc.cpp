// The verification-group payload: the global partial factors, the timber
// values and the deflection limits.
#include "extr_int.h"
#include "nwpayload.h"

namespace {

const char kModule[] = "trovgpfc";

// "Para" holds para 1 to 4, then 7 and 8, then 5 and 6 in the text.
const int kParaOrder[8] = {0, 1, 2, 3, 6, 7, 4, 5};

} // namespace

// Used twice: a new record starts as a copy of it, and the writer falls back to it for a null
// payload. The values are positional, so they must follow the order of the record's fields.
const TROV_NACHWEIS_GRUPPE_RECORD TROV_NACHWEIS_GRUPPE_DEFAULT = {
    0,
    {4, 1},
    {1.5, 1.15, 1.3, 1.0, 1.5, 1.15, 1.5, 1.15},
    {0, 1, 1, 1},
    {1.3, 1.3, 1.0, 0.6, 0.6, 0.7, 0.8, 0.9, 1.1},
    1,
    {300, 150, 200, 100, 200, 100},
};

// Code that holds only an untyped payload recognises its type by this table's address, so there
// must be just one such object.
const KIND_FCT TROV_NACHWEIS_GRUPPE = {
    100,
    TROV_NACHWEIS_GRUPPE_create,
    TROV_NACHWEIS_GRUPPE_destroy,
    TROV_NACHWEIS_GRUPPE_lies,
    [](FILE* stream, const void* payload, const KIND_FCT*) {
        return Write_TROV_NACHWEIS_GRUPPE(stream, static_cast<const TROV_NACHWEIS_GRUPPE_RECORD*>(payload));
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

void* TROV_NACHWEIS_GRUPPE_create(void*)
{
    auto* record = extr::alloc<TROV_NACHWEIS_GRUPPE_RECORD>(kModule, __LINE__, __func__);
    if (record) *record = TROV_NACHWEIS_GRUPPE_DEFAULT;
    return record;
}

void TROV_NACHWEIS_GRUPPE_destroy(void* payload, const KIND_FCT*)
{
    Free_With_Source(kModule, __LINE__, __func__, payload);
}

// Writes version 2 whatever version was read. Returns 0 for a null stream or a stream in error.
int Write_TROV_NACHWEIS_GRUPPE(FILE* stream, const TROV_NACHWEIS_GRUPPE_RECORD* payload)
{
    if (!stream) return 0;
    const TROV_NACHWEIS_GRUPPE_RECORD& r = payload ? *payload : TROV_NACHWEIS_GRUPPE_DEFAULT;
    std::fprintf(stream, " %d", 2);
    std::fprintf(stream, " %d", r.snow);
    std::fprintf(stream, " %d %d", r.para_int[0], r.para_int[1]);
    // The last value has two decimals, the others three. With the defaults, positions 4 to 7 take
    // para[6], para[7], para[4] and para[5]: 1.500 1.150 1.500 1.15.
    for (int i = 0; i < 8; ++i) std::fprintf(stream, i == 7 ? " %.2f" : " %.3f", r.para[kParaOrder[i]]);
    std::fprintf(stream, " %d %d %d %d %.3f %.3f %.3f %.3f", r.holz_int[0], r.holz_int[1], r.holz_int[2],
                 r.holz_int[3], r.holz[0], r.holz[1], r.holz[2], r.holz[3]);
    for (int i = 4; i < 9; ++i) std::fprintf(stream, " %.3f", r.holz[i]);
    std::fprintf(stream, "\n %d %.3f %.3f %.3f %.3f %.3f %.3f\n", r.more_int, r.more[0], r.more[1], r.more[2],
                 r.more[3], r.more[4], r.more[5]);
    return std::ferror(stream) ? 0 : 1;
}

// The record starts with the defaults, so a version 1 text, which ends after the para values,
// keeps the default timber and deflection values.
void* TROV_NACHWEIS_GRUPPE_lies(FILE* stream, void*, EinwirkungsGruppe*)
{
    auto* r = static_cast<TROV_NACHWEIS_GRUPPE_RECORD*>(TROV_NACHWEIS_GRUPPE_create(nullptr));
    if (!r) return nullptr;
    int32_t version = 0;
    // The chain stops at the first value that fails, and ok then skips all later loops.
    bool ok = extr::scan_int(stream, &version) && (version == 1 || version == 2) && extr::scan_int(stream, &r->snow) &&
              extr::scan_int(stream, &r->para_int[0]) && extr::scan_int(stream, &r->para_int[1]);
    for (int i = 0; ok && i < 8; ++i) ok = extr::scan_double(stream, &r->para[kParaOrder[i]]);
    if (ok && version >= 2) {
        for (int i = 0; ok && i < 4; ++i) ok = extr::scan_int(stream, &r->holz_int[i]);
        for (int i = 0; ok && i < 9; ++i) ok = extr::scan_double(stream, &r->holz[i]);
        ok = ok && extr::scan_int(stream, &r->more_int);
        for (int i = 0; ok && i < 6; ++i) ok = extr::scan_double(stream, &r->more[i]);
    }
    // A half-read record is never returned: it is freed, and the caller gets null.
    if (!ok) {
        TROV_NACHWEIS_GRUPPE_destroy(r, &TROV_NACHWEIS_GRUPPE);
        return nullptr;
    }
    return r;
}
