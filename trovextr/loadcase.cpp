// The action records: the action group, actions, partial-action groups,
// partial actions (load cases and imperfections) and load pictures, with
// their readers, look-ups and walks.
#include "extr_int.h"

#include <string>
#include <vector>

namespace {

// Reads load actions from a text stream into an owned tree (group, actions, partial groups and
// partial actions, load pictures) and offers look-ups, list access, freeing and walks over that
// tree. Each reader allocates its record, reads its fields, then its children, and on failure
// destroys what it built and returns null, so one bad record fails the whole read. Payloads are
// read and freed by per-kind tables, found through the table set in g_table while a read runs.
// Within an action, partial groups come before partial actions, because the latter refer to the
// former by ID.
const char kModule[] = "loadcase";

const KIND_FCT* no_kind(int)
{
    return nullptr;
}
// All four slots are filled because the readers call them without a null check. With this table in
// force a record of any kind is accepted and gets no payload.
const EINWIRKUNG_KIND_TABLE kEmptyTable = {no_kind, no_kind, no_kind, no_kind};
// Shared by all readers here. Lies_EinwirkungsGruppe_With_Callbacks swaps it for the length of one
// read, so outside such a call the empty table applies.
const EINWIRKUNG_KIND_TABLE* g_table = &kEmptyTable;

// Tolerates a record whose read stopped before its payload was set: a null payload or table is
// skipped. A table without a destroy slot leaves the payload alone.
void free_payload(const KIND_FCT* table, void* payload)
{
    if (payload && table && table->destroy) table->destroy(payload, table);
}

// The payload of a record of that kind, read through its table's read slot.
// False when the table reads and answers null.
bool read_payload(FILE* stream, const KIND_FCT* table, void* owner, const KIND_FCT** table_out, void** payload)
{
    *table_out = table;
    *payload = nullptr;
    // A kind with no table or no read slot counts as success with a null payload, and nothing is
    // taken from the stream for it.
    if (!table || !table->read) return true;
    *payload = table->read(stream, owner, nullptr);
    return *payload != nullptr;
}

// The cast is unchecked, so T must be the type the list was filled with.
template <class T> T* item(const PtrArray* list, int i)
{
    return static_cast<T*>(Get_PtrArray_Item(list, i));
}

} // namespace

const EINWIRKUNG_KIND_TABLE* Empty_Einwirkung_Kind_Table(void)
{
    return &kEmptyTable;
}

// Lets code called during a read, such as a payload reader, get at the table in force.
const EINWIRKUNG_KIND_TABLE* Get_Einwirkung_Kind_Table(void)
{
    return g_table;
}

// ---- Look-ups ---------------------------------------------------------------------
void* Find_by_ID(const PtrArray* list, int32_t ID)
{
    for (int i = 0; i < Count_PtrArray_Safe(list); ++i) {
        auto* name = static_cast<QVEName*>(Get_PtrArray_Item(list, i));
        if (name && name->ID == ID) return name;
    }
    return nullptr;
}

void* Find_by_Number(const PtrArray* list, int32_t number)
{
    for (int i = 0; i < Count_PtrArray_Safe(list); ++i) {
        auto* name = static_cast<QVEName*>(Get_PtrArray_Item(list, i));
        if (name && name->number == number) return name;
    }
    return nullptr;
}

// Compares addresses, not contents. A null wanted gives -1 at once, so a null slot in the list is
// never reported as a match.
int Index_in_PtrArray(const PtrArray* list, const void* wanted)
{
    if (!wanted) return -1;
    for (int i = 0; i < Count_PtrArray_Safe(list); ++i)
        if (Get_PtrArray_Item(list, i) == wanted) return i;
    return -1;
}

Einwirkung* Find_Einwirkung_by_Number(const EinwirkungsGruppe* group, int32_t number)
{
    return group ? static_cast<Einwirkung*>(Find_by_Number(&group->actions, number)) : nullptr;
}

TeilEinwirkung* Find_TeilEinwirkung_by_Number(const Einwirkung* action, int32_t number)
{
    return action ? static_cast<TeilEinwirkung*>(Find_by_Number(&action->partials, number)) : nullptr;
}

// Searches action by action in list order, so if two actions hold the same number the earlier
// action's partial is returned. A null group counts as having no actions and gives null.
TeilEinwirkung* Find_Lastfall_by_Number(const EinwirkungsGruppe* group, int32_t number)
{
    for (int i = 0; i < Count_EinwirkungsGruppe_Einwirkungen(group); ++i)
        if (TeilEinwirkung* found = Find_TeilEinwirkung_by_Number(item<Einwirkung>(&group->actions, i), number))
            return found;
    return nullptr;
}

TeilEinwirkungsGruppe* Find_TeilEinwirkungsGruppe_by_ID(const Einwirkung* action, int32_t ID)
{
    return action ? static_cast<TeilEinwirkungsGruppe*>(Find_by_ID(&action->groups, ID)) : nullptr;
}

// ---- Accessors ----------------------------------------------------------------------
Einwirkung* Get_EinwirkungsGruppe_Einwirkung(const EinwirkungsGruppe* group, int i)
{
    return group ? item<Einwirkung>(&group->actions, i) : nullptr;
}
int Count_EinwirkungsGruppe_Einwirkungen(const EinwirkungsGruppe* group)
{
    return group ? Count_PtrArray(&group->actions) : 0;
}
// The removed action is no longer reached by Destroy_EinwirkungsGruppe, so the caller takes over
// freeing it.
Einwirkung* Remove_EinwirkungsGruppe_Einwirkung(EinwirkungsGruppe* group, int i)
{
    return group ? static_cast<Einwirkung*>(Remove_from_PtrArray(&group->actions, i)) : nullptr;
}
// On 0 the action has not joined the group and still belongs to the caller, which is why the
// readers destroy it themselves after a failed append.
int Append_EinwirkungsGruppe_Einwirkung(EinwirkungsGruppe* group, Einwirkung* action)
{
    return group ? extr::append(&group->actions, action) : 0;
}
TeilEinwirkung* Get_Einwirkung_TeilEinwirkung(const Einwirkung* action, int i)
{
    return action ? item<TeilEinwirkung>(&action->partials, i) : nullptr;
}
int Count_Einwirkung_TeilEinwirkungen(const Einwirkung* action)
{
    return action ? Count_PtrArray(&action->partials) : 0;
}
TeilEinwirkung* Remove_Einwirkung_TeilEinwirkung(Einwirkung* action, int i)
{
    return action ? static_cast<TeilEinwirkung*>(Remove_from_PtrArray(&action->partials, i)) : nullptr;
}
int Append_Einwirkung_TeilEinwirkung(Einwirkung* action, TeilEinwirkung* partial)
{
    return action ? extr::append(&action->partials, partial) : 0;
}
TeilEinwirkungsGruppe* Get_Einwirkung_TeilEinwirkungsGruppe(const Einwirkung* action, int i)
{
    return action ? item<TeilEinwirkungsGruppe>(&action->groups, i) : nullptr;
}
int Count_Einwirkung_TeilEinwirkungsGruppen(const Einwirkung* action)
{
    return action ? Count_PtrArray(&action->groups) : 0;
}
int Append_Einwirkung_TeilEinwirkungsGruppe(Einwirkung* action, TeilEinwirkungsGruppe* group)
{
    return action ? extr::append(&action->groups, group) : 0;
}
int Append_TeilEinwirkung_Lastbild(TeilEinwirkung* partial, Lastbild* picture)
{
    return partial ? extr::append(&partial->pictures, picture) : 0;
}

// ---- Freeing -------------------------------------------------------------------------
void Destroy_Lastbild(Lastbild* picture)
{
    if (!picture) return;
    free_payload(picture->table, picture->payload);
    Free_With_Source(kModule, __LINE__, __func__, picture);
}

void Destroy_TeilEinwirkungsGruppe(TeilEinwirkungsGruppe* group)
{
    if (!group) return;
    Destroy_QVEName(&group->name);
    free_payload(group->table, group->payload);
    Free_With_Source(kModule, __LINE__, __func__, group);
}

// Frees what the partial owns: pictures, name, parameter block, payload and the nested action. The
// owner and group pointers are only references and are left alone.
void Destroy_TeilEinwirkung(TeilEinwirkung* partial)
{
    if (!partial) return;
    for (int i = Count_PtrArray(&partial->pictures) - 1; i >= 0; --i)
        Destroy_Lastbild(item<Lastbild>(&partial->pictures, i));
    Destroy_QVEName(&partial->name);
    FreePtrArray(&partial->pictures);
    // Destroy_QVEParam releases the block's contents; the block itself was allocated separately
    // and needs its own free.
    if (partial->param) {
        Destroy_QVEParam(partial->param);
        Free_With_Source(kModule, __LINE__, __func__, partial->param);
    }
    free_payload(partial->table, partial->payload);
    // Mutual recursion with Destroy_Einwirkung, ended by the null check there when no nested
    // action exists.
    Destroy_Einwirkung(partial->action);
    Free_With_Source(kModule, __LINE__, __func__, partial);
}

void Destroy_Einwirkung(Einwirkung* action)
{
    if (!action) return;
    // Partials go before groups because they point at them through their group member; this way no
    // live partial refers to a freed group.
    for (int i = Count_PtrArray(&action->partials) - 1; i >= 0; --i)
        Destroy_TeilEinwirkung(item<TeilEinwirkung>(&action->partials, i));
    for (int i = Count_PtrArray(&action->groups) - 1; i >= 0; --i)
        Destroy_TeilEinwirkungsGruppe(item<TeilEinwirkungsGruppe>(&action->groups, i));
    FreePtrArray(&action->partials);
    FreePtrArray(&action->groups);
    free_payload(action->table, action->payload);
    Destroy_QVEName(&action->name);
    Free_With_Source(kModule, __LINE__, __func__, action);
}

void Destroy_EinwirkungsGruppe(EinwirkungsGruppe* group)
{
    if (!group) return;
    for (int i = Count_PtrArray(&group->actions) - 1; i >= 0; --i)
        Destroy_Einwirkung(item<Einwirkung>(&group->actions, i));
    FreePtrArray(&group->actions);
    Destroy_Einwirkung(group->further);
    Free_With_Source(kModule, __LINE__, __func__, group);
}

// ---- Reading --------------------------------------------------------------------------
Lastbild* Lies_Lastbild(FILE* stream, TeilEinwirkung* partial)
{
    auto* picture = extr::alloc<Lastbild>(kModule, __LINE__, __func__);
    if (!picture) return nullptr;
    // Set before the payload is read, since the payload reader is handed this half-built picture
    // and may follow it upwards.
    picture->owner = partial;
    if (!extr::scan_int(stream, &picture->kind) ||
        !read_payload(stream, g_table->picture(picture->kind), picture, &picture->table, &picture->payload)) {
        Destroy_Lastbild(picture);
        return nullptr;
    }
    return picture;
}

// Kinds 0 and 1 have no text of their own, kind 2 is followed by a parameter block, and any other
// kind fails. The kind is stored even when the call then fails.
int _Lies_TeilEinwirkung_Param(FILE* stream, int param_kind, int32_t* kind_out, QVEParam** block_out)
{
    if (kind_out) *kind_out = param_kind;
    if (block_out) *block_out = nullptr;
    if (param_kind == 0 || param_kind == 1) return 1;
    if (param_kind != 2) return 0;
    auto* block = extr::alloc<QVEParam>(kModule, __LINE__, __func__);
    if (!block) return 0;
    if (!Read_QVEParam(stream, 0, 0, 0, block, QVEPARAM_STREAM_COUNTS)) {
        Destroy_QVEParam(block);
        Free_With_Source(kModule, __LINE__, __func__, block);
        return 0;
    }
    // Without a receiver the block is still read, so that the stream moves past it, and then
    // dropped.
    if (block_out)
        *block_out = block;
    else {
        Destroy_QVEParam(block);
        Free_With_Source(kModule, __LINE__, __func__, block);
    }
    return 1;
}

TeilEinwirkung* Lies_TeilEinwirkung(FILE* stream, Einwirkung* action)
{
    auto* partial = extr::alloc<TeilEinwirkung>(kModule, __LINE__, __func__);
    if (!partial) return nullptr;
    partial->owner = action;
    // Runs the full destroy on a partly filled record, which needs every member not yet read to be
    // null or empty.
    auto fail = [&] {
        Destroy_TeilEinwirkung(partial);
        return nullptr;
    };
    if (!Read_QVEName(stream, &partial->name)) return fail();
    if (action && (action->flags & EINWIRKUNG_HAS_GROUPS)) {
        int32_t id;
        if (!extr::scan_int(stream, &id)) return fail();
        // A negative ID means the partial belongs to no group. Any other must match a group
        // already read into the action, or the read fails.
        if (id >= 0) {
            partial->group = Find_TeilEinwirkungsGruppe_by_ID(action, id);
            if (!partial->group) return fail();
        }
    }
    std::string rest;
    int32_t param_kind = 0;
    if (!extr::scan_int(stream, &partial->kind)) return fail();
    // The parameter kind stands on the same line as the kind, but its block follows the payload,
    // so it is held until then. It stays 0, meaning no block, when the line has no rest.
    if (extr::rest_of_line(stream, rest)) extr::ints_of(rest, &param_kind, 1);
    if (!read_payload(stream, g_table->partial(partial->kind), partial, &partial->table, &partial->payload))
        return fail();
    if (!_Lies_TeilEinwirkung_Param(stream, param_kind, &partial->param_kind, &partial->param)) return fail();
    int32_t n;
    if (!extr::scan_int(stream, &n)) return fail();
    for (int i = 0; i < n; ++i) {
        Lastbild* picture = Lies_Lastbild(stream, partial);
        if (!picture) return fail();
        if (!Append_TeilEinwirkung_Lastbild(partial, picture)) {
            Destroy_Lastbild(picture);
            return fail();
        }
    }
    return partial;
}

// With a link receiver the stored ID is handed back unresolved, or -1 if the action's flags
// announce none. Without one it is resolved at once, which finds only groups already appended to
// the action.
TeilEinwirkungsGruppe* _Lies_TeilEinwirkungsGruppe(FILE* stream, Einwirkung* action, int32_t* link)
{
    auto* group = extr::alloc<TeilEinwirkungsGruppe>(kModule, __LINE__, __func__);
    if (!group) return nullptr;
    group->owner = action;
    if (link) *link = -1;
    auto fail = [&] {
        Destroy_TeilEinwirkungsGruppe(group);
        return nullptr;
    };
    if (!Read_QVEName(stream, &group->name)) return fail();
    if (action && (action->flags & EINWIRKUNG_HAS_GROUPS)) {
        int32_t id;
        if (!extr::scan_int(stream, &id)) return fail();
        if (link)
            *link = id;
        else if (id >= 0) {
            group->link = Find_TeilEinwirkungsGruppe_by_ID(action, id);
            if (!group->link) return fail();
        }
    }
    if (!extr::scan_int(stream, &group->kind) || !extr::scan_int(stream, &group->value)) return fail();
    if (!read_payload(stream, g_table->partial_group(group->kind), group, &group->table, &group->payload))
        return fail();
    return group;
}

Einwirkung* Lies_Einwirkung(FILE* stream)
{
    auto* action = extr::alloc<Einwirkung>(kModule, __LINE__, __func__);
    if (!action) return nullptr;
    auto fail = [&] {
        Destroy_Einwirkung(action);
        return nullptr;
    };
    if (!Read_QVEName(stream, &action->name) || !extr::scan_int(stream, &action->kind)) return fail();
    std::string rest;
    if (extr::rest_of_line(stream, rest)) {
        // Zeroed first, so that type, subtype, flags and code have a defined value even if the
        // line holds fewer than four numbers.
        int32_t v[4] = {0, 0, 0, 0};
        extr::ints_of(rest, v, 4);
        action->type = v[0];
        action->subtype = v[1];
        action->flags = v[2];
        action->code = v[3];
    } else {
        // With no rest of line the type is derived from the name's own type: nonzero gives 2, zero
        // gives 1. Flags are not set here, so no group section is read.
        action->type = action->name.type ? 2 : 1;
        action->subtype = 1;
    }
    if (!read_payload(stream, g_table->action(action->kind), action, &action->table, &action->payload))
        return fail();
    if (action->flags & EINWIRKUNG_HAS_GROUPS) {
        int32_t g;
        if (!extr::scan_int(stream, &g)) return fail();
        // Links may name a later group: they are resolved once all are read.
        std::vector<int32_t> links;
        for (int i = 0; i < g; ++i) {
            int32_t link;
            TeilEinwirkungsGruppe* group = _Lies_TeilEinwirkungsGruppe(stream, action, &link);
            if (!group) return fail();
            if (!Append_Einwirkung_TeilEinwirkungsGruppe(action, group)) {
                Destroy_TeilEinwirkungsGruppe(group);
                return fail();
            }
            links.push_back(link);
        }
        // links[i] belongs to group i because both lists grow in the same pass. Say groups with
        // IDs 5 and 7 store links 7 and -1: when 5 is read, 7 is not yet in the list, but here it
        // is found, and the second group is skipped.
        for (int i = 0; i < g; ++i) {
            int32_t link = links[i];
            if (link < 0) continue;
            auto* group = item<TeilEinwirkungsGruppe>(&action->groups, i);
            group->link = Find_TeilEinwirkungsGruppe_by_ID(action, link);
            if (!group->link) return fail();
        }
    }
    int32_t n;
    if (!extr::scan_int(stream, &n)) return fail();
    for (int i = 0; i < n; ++i) {
        TeilEinwirkung* partial = Lies_TeilEinwirkung(stream, action);
        if (!partial) return fail();
        if (!Append_Einwirkung_TeilEinwirkung(action, partial)) {
            Destroy_TeilEinwirkung(partial);
            return fail();
        }
    }
    // Set only after the partials are read. Earlier, Lies_TeilEinwirkung would expect a group ID
    // in records whose stored flags say there is none.
    action->flags |= EINWIRKUNG_HAS_GROUPS;
    return action;
}

EinwirkungsGruppe* Lies_EinwirkungsGruppe(FILE* stream)
{
    auto* group = extr::alloc<EinwirkungsGruppe>(kModule, __LINE__, __func__);
    if (!group) return nullptr;
    int32_t n;
    if (!extr::scan_int(stream, &n)) {
        Destroy_EinwirkungsGruppe(group);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        Einwirkung* action = Lies_Einwirkung(stream);
        if (!action || !Append_EinwirkungsGruppe_Einwirkung(group, action)) {
            // Covers both failures: after a failed read action is null and this does nothing;
            // after a failed append the group does not hold the action, so it must be freed
            // separately.
            Destroy_Einwirkung(action);
            Destroy_EinwirkungsGruppe(group);
            return nullptr;
        }
    }
    return group;
}

EinwirkungsGruppe* Lies_EinwirkungsGruppe_With_Callbacks(FILE* stream, const EINWIRKUNG_KIND_TABLE* table)
{
    // Saved and put back rather than reset to the empty table, so a payload reader may start a
    // nested read with its own table. A null table keeps the one in force.
    const EINWIRKUNG_KIND_TABLE* previous = g_table;
    if (table) g_table = table;
    EinwirkungsGruppe* group = Lies_EinwirkungsGruppe(stream);
    g_table = previous;
    return group;
}

// ---- Walks ------------------------------------------------------------------------------
int ForEach_Einwirkung(EinwirkungsGruppe* group, EINWIRKUNG_WALK_FCT callback, void* user)
{
    if (!group || !callback) return 0;
    int result = 0;
    for (int i = 0; i < Count_PtrArray(&group->actions); ++i) {
        // A copy, so a callback that writes to the index cannot disturb the loop.
        int index = i;
        result = callback(item<Einwirkung>(&group->actions, i), &index, user);
        if (result == 0) break;
        if (result == -1) {
            Destroy_Einwirkung(Remove_EinwirkungsGruppe_Einwirkung(group, i));
            // The next action has moved into slot i. With A, B, C and B removed at i = 1, i drops
            // to 0 and the loop's step brings it back to 1, now C.
            --i;
        }
    }
    return result;
}

int ForEach_TeilEinwirkung(EinwirkungsGruppe* group, TEILEINWIRKUNG_WALK_FCT callback, void* user)
{
    if (!group || !callback) return 0;
    int result = 0;
    for (int a = 0; a < Count_PtrArray(&group->actions); ++a) {
        Einwirkung* action = item<Einwirkung>(&group->actions, a);
        for (int i = 0; i < Count_Einwirkung_TeilEinwirkungen(action); ++i) {
            // The callback gets the index of the action, not of the partial within it.
            int index = a;
            result = callback(item<TeilEinwirkung>(&action->partials, i), &index, user);
            // Returns straight away because a break would leave only the inner loop and go on with
            // the next action.
            if (result == 0) return 0;
            if (result == -1) {
                Destroy_TeilEinwirkung(Remove_Einwirkung_TeilEinwirkung(action, i));
                --i;
            }
        }
    }
    return result;
}
