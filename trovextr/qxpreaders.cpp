// The readers the export file reads its action and verification groups
// with, and the walks it resolves link targets through.
#include "extr_int.h"

#include "qveexport.h"

namespace {

// Supplies the callbacks with which an export file reads its groups and resolves links, bundled in
// QVEExport_Standard_Group_Readers. The kind lookups ignore the number they get: no_kind answers
// null, every_group_plain always the same plain table. The verification reader takes the action
// group as an argument, so the actions have to be read first. For a link, find_target turns a type
// and an ID into the record and its owner, and the small functions at the end step from a record
// to its name, group or parent.
const KIND_FCT* no_kind(int)
{
    return nullptr;
}

// The plain kind's table, copied once, with the group writer in its write
// slot (the standard table has it there already; the copy keeps the export
// file's table its own).
const KIND_FCT* every_group_plain(int)
{
    static const KIND_FCT table = [] {
        KIND_FCT t = CALC_LGRP_FCT_0;
        // The lambda captures nothing and so converts to the plain function pointer the slot
        // holds. The copied table has its own address: comparing it with &CALC_LGRP_FCT_0 fails
        // although the id is the same.
        t.write = [](FILE* stream, const void* group, const KIND_FCT*) {
            return Write_LastkollektivGruppe(stream, static_cast<const LastkollektivGruppe*>(group));
        };
        return t;
    }();
    return &table;
}

const EINWIRKUNG_KIND_TABLE kActionKinds = {no_kind, no_kind, no_kind, no_kind};
const NACHWEIS_KIND_TABLE kVerificationKinds = {no_kind, no_kind, every_group_plain};

EinwirkungsGruppe* read_actions(FILE* stream)
{
    return Lies_EinwirkungsGruppe_With_Callbacks(stream, &kActionKinds);
}

NachweisGruppe* read_verifications(FILE* stream, EinwirkungsGruppe* actions)
{
    return Lies_NachweisGruppe_With_Callbacks(stream, actions, &kVerificationKinds);
}

// The first extremisation with the ID nested anywhere below x.
Extremierung* nested_with_id(const Extremierung* x, int32_t id)
{
    // Goes depth first: with subs A (containing A1) and B, the order is A, A1, B. x itself is not
    // tested.
    for (int i = 0; i < Count_PtrArray(&x->subs); ++i) {
        auto* sub = static_cast<Extremierung*>(Get_PtrArray_Item(&x->subs, i));
        if (sub->name.ID == id) return sub;
        if (Extremierung* deeper = nested_with_id(sub, id)) return deeper;
    }
    return nullptr;
}

// Returns 1 with both outputs set, or 0 with both null. Types 1 to 3 search the actions; 4 to 8
// and 10 search the verifications, where the first one with a match wins. Other types find
// nothing.
int find_target(EinwirkungsGruppe* actions, NachweisGruppe* verifications, int type, int32_t id, void** owner,
                 void** item)
{
    *owner = *item = nullptr;
    if (type >= 1 && type <= 3) {
        for (int a = 0; a < Count_EinwirkungsGruppe_Einwirkungen(actions); ++a) {
            Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(actions, a);
            // Type 3 means the action itself, which is then both owner and item; types 1 and 2
            // both look among the partial actions.
            if (type == 3) {
                if (action->name.ID != id) continue;
                *owner = *item = action;
                return 1;
            }
            if (void* partial = Find_by_ID(&action->partials, id)) {
                *owner = action;
                *item = partial;
                return 1;
            }
        }
        return 0;
    }
    for (int i = 0; i < Count_NachweisGruppe_Nachweise(verifications); ++i) {
        Nachweis* v = Get_NachweisGruppe_Nachweis(verifications, i);
        void* found = nullptr;
        switch (type) {
        case 4: found = Find_by_ID(&v->extremisations, id); break;
        case 5: found = Find_by_ID(&v->collectives, id); break;
        case 6:
            // The owner reported for a collective is the verification, not the group it was found
            // in; generating_group leads to that group. Testing found in both loops stops the
            // search at the first match.
            for (int g = 0; !found && g < Count_Nachweis_LastkollektivGruppen(v); ++g) {
                LastkollektivGruppe* group = Get_Nachweis_LastkollektivGruppe(v, g);
                for (int k = 0; !found && k < Count_LastkollektivGruppe_Lastkollektive(group); ++k) {
                    Lastkollektiv* lc = Get_LastkollektivGruppe_Lastkollektiv(group, k);
                    if (lc && lc->name.ID == id) found = lc;
                }
            }
            break;
        case 7: found = Find_by_ID(&v->groups, id); break;
        case 8: found = v->name.ID == id ? v : nullptr; break;
        case 10:
            // Looks only below the extremisations held directly by the verification; those
            // themselves are not matched under this type.
            for (int x = 0; !found && x < Count_Nachweis_Extremierungen(v); ++x)
                found = nested_with_id(Get_Nachweis_Extremierung(v, x), id);
            break;
        default: return 0;
        }
        if (found) {
            *owner = v;
            *item = found;
            return 1;
        }
    }
    return 0;
}

// Every record begins with its name record.
const QVEName* name_of(int, const void* record)
{
    return static_cast<const QVEName*>(record);
}

void* generating_group(const void* lc)
{
    return static_cast<const Lastkollektiv*>(lc)->group;
}

void* outer_extremisation(const void* x)
{
    // One step outward, the reverse of the descent in nested_with_id.
    return static_cast<const Extremierung*>(x)->parent;
}

} // namespace

const EINWIRKUNG_KIND_TABLE* QVEExport_Einwirkung_Kinds(void)
{
    return &kActionKinds;
}

const NACHWEIS_KIND_TABLE* QVEExport_Nachweis_Kinds(void)
{
    return &kVerificationKinds;
}

// A const at namespace scope is local to its file by default; extern gives it external linkage.
// The entries are assigned by position.
extern const QVEEXPORT_GROUP_READERS QVEExport_Standard_Group_Readers = {
    read_actions, read_verifications, Destroy_EinwirkungsGruppe, Destroy_NachweisGruppe,
    find_target,  name_of,            generating_group,          outer_extremisation,
};
