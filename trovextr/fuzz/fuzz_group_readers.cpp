// libFuzzer entry: any bytes as the action and verification section of an
// export file, read with the export file's kind tables. Every load-group
// text a read gives, written and read again, must give the same text.
#include "nachweis.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string written(const LastkollektivGruppe* group)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    if (!out || !Write_LastkollektivGruppe(out, group)) std::abort();
    std::fclose(out);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    EinwirkungsGruppe* actions = Lies_EinwirkungsGruppe_With_Callbacks(in, QVEExport_Einwirkung_Kinds());
    NachweisGruppe* verifications =
        actions ? Lies_NachweisGruppe_With_Callbacks(in, actions, QVEExport_Nachweis_Kinds()) : nullptr;
    std::fclose(in);
    for (int i = 0; i < Count_NachweisGruppe_Nachweise(verifications); ++i) {
        Nachweis* v = Get_NachweisGruppe_Nachweis(verifications, i);
        for (int g = 0; g < Count_Nachweis_LastkollektivGruppen(v); ++g) {
            LastkollektivGruppe* group = Get_Nachweis_LastkollektivGruppe(v, g);
            std::string a = written(group);
            FILE* again = fmemopen(a.data(), a.size(), "rb");
            LastkollektivGruppe copy = *group;
            copy.payload = Read_CALC_LGRP(again, &copy, actions);
            std::fclose(again);
            if (!copy.payload || written(&copy) != a) std::abort();
            DESTROY_CALC_LGRP_FCT_0(static_cast<CALC_LGRP*>(copy.payload));
        }
    }
    Destroy_NachweisGruppe(verifications);
    Destroy_EinwirkungsGruppe(actions);
    return 0;
}
