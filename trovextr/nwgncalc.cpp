// The plain load-collective group kind: its payload is a list of ready load
// collectives read from the load-group text.
//
//   n /
//   number flags m 'name' [option] /       per load collective
//   target coefficient factor /            per entry
//
// Flag word bit 0: the entries name actions, else load cases (a negative
// target names the imperfection of that number); 0x100 and 0x200 stand for
// the type-word flags 0x100000 and 0x200000.
#include "extr_int.h"

#include "qvenumber.h"
#include "qvetext.h"

#include <string>

namespace {

// Implements the group kind whose payload owns a list of load collectives, with hooks to create,
// read, write, count, fetch and destroy them. Read_CALC_LGRP builds the payload, resolving each
// entry's number to a record of the action group, and returns it for the caller to store in the
// group. Counting and fetching go back through the group to that payload and compare its id with
// the table's first. Write_LastkollektivGruppe uses those same accessors and emits text the reader
// accepts, though without option words and parameter blocks.
const char kModule[] = "nwgncalc";

CALC_LGRP* payload_of(const void* owner, const KIND_FCT* table)
{
    auto* group = static_cast<const LastkollektivGruppe*>(owner);
    auto* payload = group ? static_cast<CALC_LGRP*>(group->payload) : nullptr;
    // An id that differs from the table's marks a payload of another family. It is then treated as
    // absent, so calc_count gives 0 and calc_get gives null.
    if (!payload || !table || payload->id != table->id) return nullptr;
    return payload;
}

int calc_count(const void* owner, const KIND_FCT* table)
{
    CALC_LGRP* payload = payload_of(owner, table);
    return payload ? Count_PtrArray(&payload->collectives) : 0;
}

Lastkollektiv* calc_get(const void* owner, int index, const KIND_FCT* table)
{
    CALC_LGRP* payload = payload_of(owner, table);
    return payload ? static_cast<Lastkollektiv*>(Get_PtrArray_Item(&payload->collectives, index)) : nullptr;
}

void* calc_create(void*)
{
    return CREATE_CALC_LGRP_FCT_0(0);
}

void* calc_read(FILE* stream, void* owner, EinwirkungsGruppe* actions)
{
    return Read_CALC_LGRP(stream, static_cast<LastkollektivGruppe*>(owner), actions);
}

int calc_write(FILE* stream, const void* group, const KIND_FCT*)
{
    return Write_LastkollektivGruppe(stream, static_cast<const LastkollektivGruppe*>(group));
}

uint32_t calc_type(void)
{
    return 0;
}

uint32_t type_of_flags(int32_t flags)
{
    // The low 16 bits of the type word hold the target kind, and the flags sit above them. Flags
    // 0x101 therefore become an action type with LASTKOLLEKTIV_FLAG_1 set.
    uint32_t type = (flags & 1) ? TARGET_ACTION : TARGET_LOAD_CASE;
    if (flags & 0x100) type |= LASTKOLLEKTIV_FLAG_1;
    if (flags & 0x200) type |= LASTKOLLEKTIV_FLAG_2;
    return type;
}

int32_t flags_of_type(uint32_t type)
{
    // The reverse of type_of_flags for the three bits that the text knows; other bits of the type
    // word are lost. A low word that is not TARGET_ACTION is written as 0 and read back as a load
    // case.
    int32_t flags = (type & 0xFFFF) == TARGET_ACTION ? 1 : 0;
    if (type & LASTKOLLEKTIV_FLAG_1) flags |= 0x100;
    if (type & LASTKOLLEKTIV_FLAG_2) flags |= 0x200;
    return flags;
}

// The number an element is written with: imperfections as minus their own
// number.
int32_t written_target(const LastkollektivElement* e)
{
    if (!e->target) return 0;
    if (e->target_kind == TARGET_ACTION) return static_cast<Einwirkung*>(e->target)->name.number;
    // A number above the offset marks an imperfection.
    int32_t number = static_cast<TeilEinwirkung*>(e->target)->name.number;
    // The number offset + 3 is written as -3, and the reader turns -3 back into offset + 3. The
    // offset itself is not above the limit and stays positive.
    return number > IMPERFEKTION_NUMBER_OFFSET ? -(number - IMPERFEKTION_NUMBER_OFFSET) : number;
}

// The name between single quotes: at most 99 characters kept, a longer
// one read whole. False when no quote opens or none closes.
bool read_name(FILE* stream, char name[100])
{
    int c = Skip_Blanks(stream);
    if (c != '\'') return false;
    size_t n = 0;
    // There is no escape, so the first quote after the opening one ends the name. Characters past
    // the limit are still consumed, which leaves the stream just behind the closing quote.
    while ((c = std::fgetc(stream)) != EOF && c != '\'')
        if (n < 99) name[n++] = static_cast<char>(c);
    name[n] = 0;
    return c == '\'';
}

} // namespace

const KIND_FCT CALC_LGRP_FCT_0 = {
    0, calc_create, CALC_LGRP_FCT_0_destroy, calc_read, calc_write, nullptr, calc_count, calc_get, calc_type,
    nullptr,
};

CALC_LGRP* CREATE_CALC_LGRP_FCT_0(int capacity)
{
    auto* payload = extr::alloc<CALC_LGRP>(kModule, __LINE__, __func__);
    if (!payload) return nullptr;
    // The capacity only reserves room in advance; with 0 the list is left to grow as collectives
    // are appended.
    if (capacity > 0 && !Init_PtrArray(&payload->collectives, capacity)) {
        Free_With_Source(kModule, __LINE__, __func__, payload);
        return nullptr;
    }
    return payload;
}

void DESTROY_CALC_LGRP_FCT_0(CALC_LGRP* payload)
{
    if (!payload) return;
    for (int i = Count_PtrArray(&payload->collectives) - 1; i >= 0; --i)
        Destroy_Lastkollektiv(static_cast<Lastkollektiv*>(Get_PtrArray_Item(&payload->collectives, i)));
    FreePtrArray(&payload->collectives);
    Free_With_Source(kModule, __LINE__, __func__, payload);
}

void CALC_LGRP_FCT_0_destroy(void* payload, const KIND_FCT* table)
{
    auto* calc = static_cast<CALC_LGRP*>(payload);
    if (!calc) return;
    // A payload of another family: only its own block is ours to free.
    if (table && calc->id != table->id) {
        Free_With_Source(kModule, __LINE__, __func__, calc);
        return;
    }
    DESTROY_CALC_LGRP_FCT_0(calc);
}

CALC_LGRP* Read_CALC_LGRP(FILE* stream, LastkollektivGruppe* group, EinwirkungsGruppe* actions)
{
    CALC_LGRP* payload = CREATE_CALC_LGRP_FCT_0(0);
    if (!payload) return nullptr;
    // Number and ID fall back to 0 without a group. The number serves only the messages, while the
    // ID is the base for the IDs of the collectives.
    int32_t gnum = group ? group->name.number : 0;
    int32_t gid = group ? group->name.ID : 0;
    auto fail = [&] {
        DESTROY_CALC_LGRP_FCT_0(payload);
        return nullptr;
    };
    int32_t n;
    // A negative count is an error here, whereas the list readers of the verification records take
    // it as empty.
    if (!stream || !extr::scan_int(stream, &n) || n < 0) {
        PrintMessage("Lesefehler: Lastkollektivgruppe %d: %d. Lastkollektiv.", gnum, 1);
        return fail();
    }
    extr::skip_line(stream);
    for (int k = 0; k < n; ++k) {
        int32_t number, flags, m;
        char name[100];
        if (!extr::scan_int(stream, &number) || !extr::scan_int(stream, &flags) || !extr::scan_int(stream, &m) ||
            !read_name(stream, name)) {
            PrintMessage("Lesefehler: Lastkollektivgruppe %d: %d. Lastkollektiv.", gnum, k + 1);
            return fail();
        }
        Strip_Blanks(name, 2);
        std::string rest;
        int32_t option = 0;
        // The option may be left out: a line that ends in "/" after the name gives no integer, and
        // option stays 0.
        if (extr::rest_of_line(stream, rest)) extr::ints_of(rest, &option, 1);
        // IDs count on from the group's in 32 bits: a group ID near the top
        // of the range wraps instead of overflowing.
        int32_t id = static_cast<int32_t>(static_cast<uint32_t>(gid) + static_cast<uint32_t>(k));
        Lastkollektiv* lc = Create_Lastkollektiv(type_of_flags(flags), number, id, name);
        // The collective joins the payload before its entries are read, so each later fail() frees
        // it too. Only when the append itself fails must it be destroyed separately.
        if (!lc || !extr::append(&payload->collectives, lc)) {
            Destroy_Lastkollektiv(lc);
            PrintMessage("Interner Fehler: Lastkollektivgruppe %d: Lastkollektiv %d.", gnum, number);
            return fail();
        }
        lc->option = option;
        lc->owner = group ? group->owner : nullptr;
        // Lies_Nachweis compares this link with the group before it fills in the owner, which is
        // usually still null while the group is being read.
        lc->group = group;
        if (option & LGRP_OPTION_PARAM_BLOCK) {
            // A temporary again takes the block, so lc->param changes only after the read and the
            // resize to 10 and 10 have worked.
            QVEParam block;
            Clear_QVEParam(&block);
            bool ok = Read_QVEParam(stream, 0, 0, 0, &block, QVEPARAM_STREAM_COUNTS) &&
                      Realloc_QVEParam(&block, 10, 10, 0) && Copy_QVEParam(&lc->param, &block);
            Destroy_QVEParam(&block);
            if (!ok) return fail();
            extr::skip_line(stream);
        }
        // Any nonzero option means one more line is dropped here, on top of the one skipped after
        // a parameter block.
        if (option) extr::skip_line(stream);
        for (int e = 0; e < m; ++e) {
            int32_t target_number;
            double coefficient, factor;
            if (!extr::scan_int(stream, &target_number) || !extr::scan_double(stream, &coefficient) ||
                !extr::scan_double(stream, &factor)) {
                PrintMessage("Lesefehler: Lastkollektivgruppe %d: Lastkollektiv %d.", gnum, number);
                return fail();
            }
            extr::skip_line(stream);
            // The kind comes from the collective's type word, so all entries of one collective
            // name actions or none does.
            int32_t kind = static_cast<int32_t>(lc->name.type & 0xFFFF);
            void* target;
            if (kind == TARGET_ACTION) {
                target = Find_Einwirkung_by_Number(actions, target_number);
                if (!target) {
                    PrintMessage("Fehler: Lastkollektivgruppe %d: Lastkollektiv %d: Einwirkung %d existiert nicht.",
                                 gnum, number, target_number);
                    return fail();
                }
            } else if (target_number >= 0) {
                target = Find_Lastfall_by_Number(actions, target_number);
                if (!target) {
                    PrintMessage("Fehler: Nachweis %d: Lastkollektiv %d: Lastfall %d existiert nicht.", gnum, number,
                                 target_number);
                    return fail();
                }
            } else {
                // The sum is formed in 64 bits because a large negative target would overflow 32.
                // A result that does not fit is reported like an imperfection that does not exist.
                int64_t wanted = IMPERFEKTION_NUMBER_OFFSET - int64_t(target_number);
                target = wanted <= INT32_MAX ? Find_Lastfall_by_Number(actions, static_cast<int32_t>(wanted)) : nullptr;
                if (!target) {
                    PrintMessage("Fehler: Nachweis %d: Lastkollektiv %d: Imperfektion %d existiert nicht.", gnum,
                                 number, target_number);
                    return fail();
                }
            }
            // The text gives the coefficient first, but this call takes the factor first.
            if (!Add_Lastkollektiv_Element(lc, kind, target, factor, coefficient)) {
                PrintMessage("Interner Fehler: Nachweis %d: Lastkollektiv %d: %d. Zeile", gnum, number, e + 1);
                return fail();
            }
        }
    }
    return payload;
}

int Write_LastkollektivGruppe(FILE* stream, const LastkollektivGruppe* group)
{
    if (!stream || !group) return 0;
    // Count and access use the hooks of the group's kind, so a group without them is written as "0
    // /".
    int n = Count_LastkollektivGruppe_Lastkollektive(group);
    std::fprintf(stream, "%d /\n", n);
    for (int k = 0; k < n; ++k) {
        const Lastkollektiv* lc = Get_LastkollektivGruppe_Lastkollektiv(group, k);
        // A collective that cannot be fetched ends the writing with 0, but the lines already
        // written stay in the stream.
        if (!lc) return 0;
        int m = Count_Lastkollektiv_Elemente(lc);
        // IDs are not written either: on reading they are counted up from the group's ID by
        // position, so reordering the collectives changes them.
        std::fprintf(stream, "%d %d %d '%s' /\n", lc->name.number, flags_of_type(lc->name.type), m,
                     lc->name.name ? lc->name.name : "");
        for (int e = 0; e < m; ++e) {
            const LastkollektivElement* el = Get_Lastkollektiv_Element(lc, e);
            // Coefficient before factor, as the reader expects. Six decimals are kept, so
            // 0.0000004 is written as 0.000000 and comes back as 0.
            std::fprintf(stream, "%d %.6f %.6f /\n", written_target(el), el->coefficient, el->factor);
        }
    }
    return std::ferror(stream) ? 0 : 1;
}
