// The verification records: the verification group, verifications, their
// extremisations (which may nest), load collectives and load-collective
// groups, with their readers, accessors and walk.
#include "extr_int.h"

#include <string>

namespace {

// Reads verification records from a text stream into a tree, frees that tree and gives indexed
// access to it. Lies_NachweisGruppe drives the reading: first the group's own data, then each
// verification with its extremisations, load collectives and optional collective groups. A record
// belongs to its reader until it is appended to its parent, which frees it from then on; a reader
// that fails destroys its partly built record and returns null, so failure unwinds level by level.
// Kind-specific payloads go through function tables looked up in g_table, which
// Lies_NachweisGruppe_With_Callbacks swaps for the length of one read.
const char kModule[] = "loadnchw";

// Reports no function table for any kind, so under kEmptyTable records are read without a payload
// and no payload text is consumed.
const KIND_FCT* no_kind(int)
{
    return nullptr;
}
// The readers call these three entries without a null check, so a replacement table must fill each
// of them. Returning null from an entry is how a kind says it has no functions.
const NACHWEIS_KIND_TABLE kEmptyTable = {no_kind, no_kind, no_kind};
// Consulted when a record's kind has been read. The record then keeps the KIND_FCT it was given,
// so a later change here does not alter how its payload is freed.
const NACHWEIS_KIND_TABLE* g_table = &kEmptyTable;

// The payload is opaque here, so only the table stored beside it can free it. Without a destroy
// hook it is left untouched.
void free_payload(const KIND_FCT* table, void* payload)
{
    if (payload && table && table->destroy) table->destroy(payload, table);
}

// The lists hold untyped pointers and the cast is unchecked, so T must be the type that was
// appended to that list.
template <class T> T* item(const PtrArray* list, int i)
{
    return static_cast<T*>(Get_PtrArray_Item(list, i));
}

// The record an element names: an action (kind 1) or the first partial
// action with that number (kind 2). False for any other kind.
bool find_target(EinwirkungsGruppe* actions, int32_t kind, int32_t number, void** target)
{
    // A known kind whose number matches nothing still returns true, with *target null. The callers
    // rely on the difference: false makes the read fail, a null target only drops that element.
    if (kind == TARGET_ACTION)
        *target = Find_Einwirkung_by_Number(actions, number);
    else if (kind == TARGET_LOAD_CASE)
        *target = Find_Lastfall_by_Number(actions, number);
    else
        return false;
    return true;
}

// The option word (when the type word announces one) and the parameter
// block it may announce, kept at 10 integers and 10 doubles.
bool read_option_and_block(FILE* stream, uint32_t type, int32_t* option, QVEParam* param)
{
    *option = 0;
    // Without the flag the option stays 0, so the test below cannot succeed and no block is taken
    // from the stream.
    if ((type & NAME_HAS_OPTION) && !extr::scan_int(stream, option)) return false;
    if (*option & OPTION_PARAM_BLOCK) {
        // The block is read into a temporary, so param is not touched until reading and resizing
        // have succeeded. The resize comes before the copy to bring whatever counts the stream
        // gave to the fixed 10 and 10. The temporary is destroyed before ok is tested, which
        // covers both outcomes.
        QVEParam read;
        Clear_QVEParam(&read);
        bool ok = Read_QVEParam(stream, 0, 0, 0, &read, QVEPARAM_STREAM_COUNTS) &&
                  Realloc_QVEParam(&read, 10, 10, 0) && Copy_QVEParam(param, &read);
        Destroy_QVEParam(&read);
        if (!ok) return false;
    }
    return true;
}

Extremierung* read_extremierung(FILE* stream, EinwirkungsGruppe* actions, int depth)
{
    // Nesting is dictated by the stream, so this limit is what bounds the recursion. Depth starts
    // at 0 and a depth equal to the limit still passes, so a chain may be one level longer than
    // EXTREMIERUNG_MAX_DEPTH.
    if (!actions || depth > EXTREMIERUNG_MAX_DEPTH) return nullptr;
    Extremierung* x = Create_Extremierung(0, 0, 0, nullptr);
    if (!x) return nullptr;
    // Elements and subs already appended are destroyed along with x, so an exit through here
    // releases all that this level has read. Something not yet appended must be freed separately
    // first.
    auto fail = [&] {
        Destroy_Extremierung(x);
        return nullptr;
    };
    if (!Read_QVEName(stream, &x->name)) return fail();
    if (!read_option_and_block(stream, x->name.type, &x->option, &x->param)) return fail();
    int32_t m;
    if (!extr::scan_int(stream, &m)) return fail();
    // A zero or negative count reads no elements and is not an error.
    for (int i = 0; i < m; ++i) {
        int32_t kind, number;
        double v[4];
        if (!extr::scan_int(stream, &kind) || !extr::scan_int(stream, &number)) return fail();
        for (double& value : v)
            if (!extr::scan_double(stream, &value)) return fail();
        // The kind, the number and all four values are consumed before the lookup, so an element
        // that gets dropped still leaves the stream at the start of the next one.
        void* target = nullptr;
        if (!find_target(actions, kind, number, &target)) return fail();
        // An element naming an absent record is skipped, so x can end up with fewer elements than
        // the text announced: with m = 3 and one unknown number, two are kept.
        if (target && !Add_Extremierung_Element(x, kind, target, v)) return fail();
    }
    // The count of nested extremisations is present in the text only when this bit is set; reading
    // it unconditionally would swallow the number that follows x.
    if (x->option & OPTION_SUB_EXTREMA) {
        int32_t n;
        if (!extr::scan_int(stream, &n)) return fail();
        for (int i = 0; i < n; ++i) {
            Extremierung* sub = read_extremierung(stream, actions, depth + 1);
            if (!sub) return fail();
            // The link upwards is set before the append. Until the append succeeds x does not know
            // sub, so fail() would not free it and the error branch has to destroy it first.
            sub->parent = x;
            if (!extr::append(&x->subs, sub)) {
                Destroy_Extremierung(sub);
                return fail();
            }
        }
    }
    return x;
}

// Reads a list of n records with `read` and appends them with `add`.
template <class T, class Read, class Add> bool read_list(FILE* stream, Read read, Add add)
{
    int32_t n;
    if (!extr::scan_int(stream, &n)) return false;
    for (int i = 0; i < n; ++i) {
        T* record = read();
        if (!record) return false;
        // `add` takes over the record whatever the outcome: when it returns false it must already
        // have destroyed it, since nothing is freed here.
        if (!add(record)) return false;
    }
    return true;
}

} // namespace

const NACHWEIS_KIND_TABLE* Empty_Nachweis_Kind_Table(void)
{
    return &kEmptyTable;
}

const NACHWEIS_KIND_TABLE* Get_Nachweis_Kind_Table(void)
{
    return g_table;
}

// ---- Making and freeing --------------------------------------------------------------
Extremierung* Create_Extremierung(uint32_t type, int32_t number, int32_t ID, const char* name)
{
    auto* x = extr::alloc<Extremierung>(kModule, __LINE__, __func__);
    if (!x) return nullptr;
    // The parameter block starts at 10 integers and 10 doubles, the same size
    // read_option_and_block keeps, so records made by hand and records read from text have equal
    // room. On failure the destroy function has to cope with a half-built record.
    if (!Set_QVEName(type, number, ID, name, &x->name) || !Realloc_QVEParam(&x->param, 10, 10, 0)) {
        Destroy_Extremierung(x);
        return nullptr;
    }
    return x;
}

Lastkollektiv* Create_Lastkollektiv(uint32_t type, int32_t number, int32_t ID, const char* name)
{
    auto* lc = extr::alloc<Lastkollektiv>(kModule, __LINE__, __func__);
    if (!lc) return nullptr;
    if (!Set_QVEName(type, number, ID, name, &lc->name) || !Realloc_QVEParam(&lc->param, 10, 10, 0)) {
        Destroy_Lastkollektiv(lc);
        return nullptr;
    }
    return lc;
}

// Sets the link to the owner but does not add the element to the owner's list;
// Add_Extremierung_Element does both. A null `values` gives four zeros.
ExtremierungsElement* Create_ExtremierungsElement(Extremierung* owner, int target_kind, void* target,
                                                  const double values[4])
{
    auto* e = extr::alloc<ExtremierungsElement>(kModule, __LINE__, __func__);
    if (!e) return nullptr;
    e->owner = owner;
    e->target_kind = target_kind;
    e->target = target;
    for (int i = 0; i < 4; ++i) e->values[i] = values ? values[i] : 0.0;
    return e;
}

// Factor comes before coefficient. Both are doubles, so the compiler will not notice a swap, and
// the group text read by Read_CALC_LGRP has them the other way round.
LastkollektivElement* Create_LastkollektivElement(Lastkollektiv* owner, int target_kind, void* target,
                                                  double factor, double coefficient)
{
    auto* e = extr::alloc<LastkollektivElement>(kModule, __LINE__, __func__);
    if (!e) return nullptr;
    e->owner = owner;
    e->target_kind = target_kind;
    e->target = target;
    e->factor = factor;
    e->coefficient = coefficient;
    return e;
}

// Frees the element alone. Its target is a record of the action group and stays alive, so that
// group must outlive the elements while their targets are used.
void Free_ExtremierungsElement(ExtremierungsElement* element)
{
    Free_With_Source(kModule, __LINE__, __func__, element);
}

void Free_LastkollektivElement(LastkollektivElement* element)
{
    Free_With_Source(kModule, __LINE__, __func__, element);
}

// Frees the whole subtree, children before the arrays that hold the pointers to them. It does not
// take x out of a parent's list, so the caller must have removed it there or be destroying the
// parent as well.
void Destroy_Extremierung(Extremierung* x)
{
    if (!x) return;
    for (int i = Count_PtrArray(&x->elements) - 1; i >= 0; --i)
        Free_ExtremierungsElement(item<ExtremierungsElement>(&x->elements, i));
    for (int i = Count_PtrArray(&x->subs) - 1; i >= 0; --i) Destroy_Extremierung(item<Extremierung>(&x->subs, i));
    FreePtrArray(&x->elements);
    FreePtrArray(&x->subs);
    Destroy_QVEParam(&x->param);
    Destroy_QVEName(&x->name);
    Free_With_Source(kModule, __LINE__, __func__, x);
}

// Neither the owner nor the group is told, so a collective still in a list must be removed from it
// before this is called directly.
void Destroy_Lastkollektiv(Lastkollektiv* lc)
{
    if (!lc) return;
    for (int i = Count_PtrArray(&lc->elements) - 1; i >= 0; --i)
        Free_LastkollektivElement(item<LastkollektivElement>(&lc->elements, i));
    FreePtrArray(&lc->elements);
    Destroy_QVEParam(&lc->param);
    Destroy_QVEName(&lc->name);
    Free_With_Source(kModule, __LINE__, __func__, lc);
}

void Destroy_LastkollektivGruppe(LastkollektivGruppe* group)
{
    if (!group) return;
    // The payload goes while the group is still whole, because its collectives may point back to
    // the group.
    free_payload(group->table, group->payload);
    Destroy_Extremierung(group->extremisation);
    Destroy_QVEName(&group->name);
    Free_With_Source(kModule, __LINE__, __func__, group);
}

void Destroy_Nachweis(Nachweis* v)
{
    if (!v) return;
    for (int i = Count_PtrArray(&v->extremisations) - 1; i >= 0; --i)
        Destroy_Extremierung(item<Extremierung>(&v->extremisations, i));
    for (int i = Count_PtrArray(&v->collectives) - 1; i >= 0; --i)
        Destroy_Lastkollektiv(item<Lastkollektiv>(&v->collectives, i));
    for (int i = Count_PtrArray(&v->groups) - 1; i >= 0; --i)
        Destroy_LastkollektivGruppe(item<LastkollektivGruppe>(&v->groups, i));
    FreePtrArray(&v->extremisations);
    FreePtrArray(&v->collectives);
    FreePtrArray(&v->groups);
    // By now the three lists and their records are gone. A destroy hook gets only the payload and
    // its table, and must not follow pointers it may have kept to those records.
    free_payload(v->table, v->payload);
    Destroy_QVEName(&v->name);
    Free_With_Source(kModule, __LINE__, __func__, v);
}

void Destroy_NachweisGruppe(NachweisGruppe* group)
{
    if (!group) return;
    for (int i = Count_PtrArray(&group->verifications) - 1; i >= 0; --i)
        Destroy_Nachweis(item<Nachweis>(&group->verifications, i));
    FreePtrArray(&group->verifications);
    free_payload(group->table, group->payload);
    Destroy_QVEName(&group->name);
    Free_With_Source(kModule, __LINE__, __func__, group);
}

// ---- Reading ---------------------------------------------------------------------------
Extremierung* Lies_Extremierung(FILE* stream, EinwirkungsGruppe* actions)
{
    return read_extremierung(stream, actions, 0);
}

Lastkollektiv* Lies_Lastkollektiv(FILE* stream, EinwirkungsGruppe* actions)
{
    if (!actions) return nullptr;
    Lastkollektiv* lc = Create_Lastkollektiv(0, 0, 0, nullptr);
    if (!lc) return nullptr;
    auto fail = [&] {
        Destroy_Lastkollektiv(lc);
        return nullptr;
    };
    if (!Read_QVEName(stream, &lc->name)) return fail();
    if (!read_option_and_block(stream, lc->name.type, &lc->option, &lc->param)) return fail();
    int32_t m;
    if (!extr::scan_int(stream, &m)) return fail();
    for (int i = 0; i < m; ++i) {
        // Each entry is kind, number, factor, coefficient. Read_CALC_LGRP differs in two ways: it
        // reads the coefficient before the factor, and it fails on an unknown target where this
        // reader just drops the entry.
        int32_t kind, number;
        double factor, coefficient;
        if (!extr::scan_int(stream, &kind) || !extr::scan_int(stream, &number) ||
            !extr::scan_double(stream, &factor) || !extr::scan_double(stream, &coefficient))
            return fail();
        void* target = nullptr;
        if (!find_target(actions, kind, number, &target)) return fail();
        if (target && !Add_Lastkollektiv_Element(lc, kind, target, factor, coefficient)) return fail();
    }
    return lc;
}

LastkollektivGruppe* Lies_LastkollektivGruppe(FILE* stream, EinwirkungsGruppe* actions)
{
    auto* group = extr::alloc<LastkollektivGruppe>(kModule, __LINE__, __func__);
    if (!group) return nullptr;
    auto fail = [&] {
        Destroy_LastkollektivGruppe(group);
        return nullptr;
    };
    if (!Read_QVEName(stream, &group->name)) return fail();
    // The group's extremisation is not in the text. It is made here from the number, ID and name
    // just read, and the group frees it.
    group->extremisation =
        Create_Extremierung(EXTREMIERUNG_OF_GROUP, group->name.number, group->name.ID, group->name.name);
    if (!group->extremisation || !extr::scan_int(stream, &group->kind)) return fail();
    // The table is stored before its reader runs, so that fail() can release the group through the
    // same path at any later point. A kind without a read hook consumes nothing, so its text must
    // go straight on with whatever follows the group.
    group->table = g_table->load_collective_group(group->kind);
    if (group->table && group->table->read) {
        group->payload = group->table->read(stream, group, actions);
        if (!group->payload) return fail();
    }
    return group;
}

Nachweis* Lies_Nachweis(FILE* stream, EinwirkungsGruppe* actions)
{
    auto* v = extr::alloc<Nachweis>(kModule, __LINE__, __func__);
    if (!v) return nullptr;
    auto fail = [&] {
        Destroy_Nachweis(v);
        return nullptr;
    };
    if (!Read_QVEName(stream, &v->name) || !extr::scan_int(stream, &v->kind)) return fail();
    v->table = g_table->verification(v->kind);
    // A null payload from an existing read hook counts as a failed read, whereas having no hook at
    // all is fine and leaves the payload unset.
    if (v->table && v->table->read) {
        v->payload = v->table->read(stream, v, actions);
        if (!v->payload) return fail();
    }
    // The order is fixed by the text: payload, extremisations, load collectives, then groups. Each
    // list begins with its own count, so an empty one still needs its 0.
    bool ok = read_list<Extremierung>(
        stream, [&] { return Lies_Extremierung(stream, actions); },
        [&](Extremierung* x) {
            // Only the outermost extremisations get an owner here; nested ones are reached through
            // their parent link.
            x->owner = v;
            if (Append_Nachweis_Extremierung(v, x)) return true;
            Destroy_Extremierung(x);
            return false;
        });
    ok = ok && read_list<Lastkollektiv>(
                   stream, [&] { return Lies_Lastkollektiv(stream, actions); },
                   [&](Lastkollektiv* lc) {
                       lc->owner = v;
                       if (Append_Nachweis_Lastkollektiv(v, lc)) return true;
                       Destroy_Lastkollektiv(lc);
                       return false;
                   });
    // The group list, count included, exists in the text only when the type word carries this
    // flag.
    if (ok && (v->name.type & NACHWEIS_HAS_GROUPS))
        ok = read_list<LastkollektivGruppe>(
            stream, [&] { return Lies_LastkollektivGruppe(stream, actions); },
            [&](LastkollektivGruppe* g) {
                // The group's payload was read before the group knew its
                // verification: its load collectives learn it now.
                g->owner = v;
                // Count and access go through the hooks of the group's kind, and a kind without
                // them yields no collectives. The test on lc->group leaves alone any collective
                // that a hook hands out but that belongs to a different group.
                for (int k = 0; k < Count_LastkollektivGruppe_Lastkollektive(g); ++k)
                    if (Lastkollektiv* lc = Get_LastkollektivGruppe_Lastkollektiv(g, k); lc && lc->group == g)
                        lc->owner = v;
                if (Append_Nachweis_LastkollektivGruppe(v, g)) return true;
                Destroy_LastkollektivGruppe(g);
                return false;
            });
    if (!ok) return fail();
    // Set on each verification read successfully, even when the text had no group list, so
    // afterwards the flag does not show whether groups exist; the count does. It has to come after
    // the test above, which needs the flag as it stood in the text.
    v->name.type |= NACHWEIS_HAS_GROUPS;
    return v;
}

NachweisGruppe* Lies_NachweisGruppe(FILE* stream, EinwirkungsGruppe* actions)
{
    auto* group = extr::alloc<NachweisGruppe>(kModule, __LINE__, __func__);
    if (!group) return nullptr;
    auto fail = [&] {
        Destroy_NachweisGruppe(group);
        return nullptr;
    };
    int32_t n;
    if (!extr::scan_int(stream, &n)) return fail();
    std::string rest;
    int32_t kind = 0;
    // What follows the count on the first line selects the layout. "5 2" means five verifications
    // in a group of kind 2, with a name and perhaps a payload next. "5" alone means neither is
    // there, and the verifications follow at once.
    if (extr::rest_of_line(stream, rest) && extr::ints_of(rest, &kind, 1) == 1) {
        group->kind = kind;
        if (!Read_QVEName(stream, &group->name)) return fail();
        group->table = g_table->group(kind);
        if (group->table && group->table->read) {
            group->payload = group->table->read(stream, group, actions);
            if (!group->payload) return fail();
        }
    } else {
        group->table = g_table->group(0);
        // Nothing is read in this layout, so the default payload comes from kind 0's create hook.
        // Unlike a failed read, a null result is accepted here.
        if (group->table && group->table->create) group->payload = group->table->create(group);
    }
    for (int i = 0; i < n; ++i) {
        Nachweis* v = Lies_Nachweis(stream, actions);
        if (!v) return fail();
        // A refused record is not in the group yet, so it has to be destroyed before fail()
        // releases the group and the verifications already appended.
        if (!Append_NachweisGruppe_Nachweis(group, v)) {
            Destroy_Nachweis(v);
            return fail();
        }
    }
    return group;
}

NachweisGruppe* Lies_NachweisGruppe_With_Callbacks(FILE* stream, EinwirkungsGruppe* actions,
                                                   const NACHWEIS_KIND_TABLE* table)
{
    // The previous table is put back after success and failure alike, so nested calls restore
    // correctly. A null table keeps the current one. The records keep pointers to the KIND_FCT
    // entries they were given, so those must outlive the returned group.
    const NACHWEIS_KIND_TABLE* previous = g_table;
    if (table) g_table = table;
    NachweisGruppe* group = Lies_NachweisGruppe(stream, actions);
    g_table = previous;
    return group;
}

// ---- Accessors ---------------------------------------------------------------------------
Nachweis* Get_NachweisGruppe_Nachweis(const NachweisGruppe* group, int i)
{
    return group ? item<Nachweis>(&group->verifications, i) : nullptr;
}
int Count_NachweisGruppe_Nachweise(const NachweisGruppe* group)
{
    return group ? Count_PtrArray(&group->verifications) : 0;
}
int Index_of_Nachweis(const NachweisGruppe* group, const Nachweis* v)
{
    return group ? Index_in_PtrArray(&group->verifications, v) : -1;
}
// Detaches the verification without freeing it: the caller then owns it and must destroy it or
// append it again.
Nachweis* Remove_NachweisGruppe_Nachweis(NachweisGruppe* group, int i)
{
    return group ? static_cast<Nachweis*>(Remove_from_PtrArray(&group->verifications, i)) : nullptr;
}
// A result of 0 leaves the verification with the caller. This holds for the other append functions
// too, and none of them sets the owner link; the readers do that beforehand.
int Append_NachweisGruppe_Nachweis(NachweisGruppe* group, Nachweis* v)
{
    return group ? extr::append(&group->verifications, v) : 0;
}
Extremierung* Get_Nachweis_Extremierung(const Nachweis* v, int i)
{
    return v ? item<Extremierung>(&v->extremisations, i) : nullptr;
}
int Count_Nachweis_Extremierungen(const Nachweis* v)
{
    return v ? Count_PtrArray(&v->extremisations) : 0;
}
int Append_Nachweis_Extremierung(Nachweis* v, Extremierung* x)
{
    return v ? extr::append(&v->extremisations, x) : 0;
}
Lastkollektiv* Get_Nachweis_Lastkollektiv(const Nachweis* v, int i)
{
    return v ? item<Lastkollektiv>(&v->collectives, i) : nullptr;
}
int Count_Nachweis_Lastkollektive(const Nachweis* v)
{
    return v ? Count_PtrArray(&v->collectives) : 0;
}
int Append_Nachweis_Lastkollektiv(Nachweis* v, Lastkollektiv* lc)
{
    return v ? extr::append(&v->collectives, lc) : 0;
}
LastkollektivGruppe* Get_Nachweis_LastkollektivGruppe(const Nachweis* v, int i)
{
    return v ? item<LastkollektivGruppe>(&v->groups, i) : nullptr;
}
int Count_Nachweis_LastkollektivGruppen(const Nachweis* v)
{
    return v ? Count_PtrArray(&v->groups) : 0;
}
int Index_of_LastkollektivGruppe(const Nachweis* v, const LastkollektivGruppe* group)
{
    return v ? Index_in_PtrArray(&v->groups, group) : -1;
}
int Append_Nachweis_LastkollektivGruppe(Nachweis* v, LastkollektivGruppe* group)
{
    return v ? extr::append(&v->groups, group) : 0;
}
Lastkollektiv* Get_LastkollektivGruppe_Lastkollektiv(const LastkollektivGruppe* group, int i)
{
    // Negative indexes are stopped here, while the upper bound is left to the hook.
    if (!group || !group->table || !group->table->get || i < 0) return nullptr;
    return group->table->get(group, i, group->table);
}
int Count_LastkollektivGruppe_Lastkollektive(const LastkollektivGruppe* group)
{
    if (!group || !group->table || !group->table->count) return 0;
    return group->table->count(group, group->table);
}
LastkollektivElement* Get_Lastkollektiv_Element(const Lastkollektiv* lc, int i)
{
    return lc ? item<LastkollektivElement>(&lc->elements, i) : nullptr;
}
int Count_Lastkollektiv_Elemente(const Lastkollektiv* lc)
{
    return lc ? Count_PtrArray(&lc->elements) : 0;
}
int Add_Lastkollektiv_Element(Lastkollektiv* lc, int target_kind, void* target, double factor, double coefficient)
{
    if (!lc) return 0;
    // The new element is freed again if the list cannot take it, so a result of 0 leaves lc as it
    // was. The target is stored without a check; a null one has to be filtered out by the caller.
    LastkollektivElement* e = Create_LastkollektivElement(lc, target_kind, target, factor, coefficient);
    if (e && extr::append(&lc->elements, e)) return 1;
    Free_LastkollektivElement(e);
    return 0;
}
ExtremierungsElement* Get_Extremierung_Element(const Extremierung* x, int i)
{
    return x ? item<ExtremierungsElement>(&x->elements, i) : nullptr;
}
int Count_Extremierung_Elemente(const Extremierung* x)
{
    return x ? Count_PtrArray(&x->elements) : 0;
}
int Add_Extremierung_Element(Extremierung* x, int target_kind, void* target, const double values[4])
{
    if (!x) return 0;
    ExtremierungsElement* e = Create_ExtremierungsElement(x, target_kind, target, values);
    if (e && extr::append(&x->elements, e)) return 1;
    Free_ExtremierungsElement(e);
    return 0;
}

// Calls back for each verification in order until the callback returns 0. A return of -1 removes
// and destroys the current one, and other values just continue. The result is the last callback's
// value, or 0 for an empty group or a null argument.
int ForEach_Nachweis(NachweisGruppe* group, NACHWEIS_WALK_FCT callback, void* user)
{
    if (!group || !callback) return 0;
    int result = 0;
    for (int i = 0; i < Count_PtrArray(&group->verifications); ++i) {
        // The callback gets the address of a copy, so writing to it cannot move the loop.
        int index = i;
        result = callback(item<Nachweis>(&group->verifications, i), &index, user);
        if (result == 0) break;
        if (result == -1) {
            // Removal shifts the rest down, hence the step back. With A, B, C and -1 returned for
            // B at index 1, i drops to 0, the loop raises it to 1, and C is visited there. The
            // callback must not destroy the record itself, since that happens here.
            Destroy_Nachweis(Remove_NachweisGruppe_Nachweis(group, i));
            --i;
        }
    }
    return result;
}
