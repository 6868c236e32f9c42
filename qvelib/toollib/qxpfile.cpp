// The QXP export file: its sections, the target resolution of its links,
// their order and the texts that describe them.
#include "qveexport.h"

#include "qvetext.h"
#include "qxp_int.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <unordered_map>

namespace {

const char kModule[] = "qveexport";
const char kUnknown[] = "????";
// Shared result buffer for text calls without a buffer of their own. The next such call overwrites
// it, so two texts needed at once want separate buffers.
char g_text[100];

// The connection to the group records, which this module handles only through these callbacks. The
// pointer may be null, so users test it and the single callback before a call.
const QVEEXPORT_GROUP_READERS* g_readers = &QVEExport_Standard_Group_Readers;

// Indexed directly by target type 0 to 10, so the row order must not change.
const QVEEXPORT_TARGET_TYPE kTargetTypes[] = {
    {"System", "", 3, 3, 0, 1},
    {"Einwirkung", "Lastfall", 0, 0, 1, 2},
    {"Einwirkung", "Imperfektion", 0, 0, 1, 103},
    {"Einwirkung", "Einwirkung", 0, 6, 1, 4},
    {"Nachweis", "Extremierung", 0, 4, 2, 1002},
    {"Nachweis", "Lastkollektiv", 0, 0, 2, 1003},
    {"Nachweis", "Generierung", 0, 4, 2, 1011},
    {"Nachweis", "Generierung", 0, 6, 2, 1012},
    {"Nachweis", "Zusammenfassung Nachweis", 0, 6, 2, 2001},
    {"Zusammenfassung", "", 3, 3, 3, 3001},
    {"Nachweis", "Extremierung", 0, 4, 2, 1001},
};
// Types outside 0..10: the rank is the type itself (filled in per call).
thread_local QVEEXPORT_TARGET_TYPE g_other = {kUnknown, "", 3, 3, 0, 0};

// The look-ups a file keeps while it is read: objects by (ID, type) and
// resolved targets by (type, ID), each holding the first match.
struct Lookup {
    // Keyed with the ID first and the type second, unlike the targets, where the type comes first.
    // Each search has to build its key in the matching order.
    std::unordered_map<uint64_t, QVEExportObject*> objects;
    struct Target {
        void* owner;
        void* item;
    };
    // Also holds failed searches, as a pair of null pointers, so that the records are not searched
    // again for them.
    std::unordered_map<uint64_t, Target> targets;
};

// The casts to 32 bits without sign come first: otherwise a negative b would be sign-extended and
// overwrite the half that belongs to a. The pair -1, 2 gives 0xFFFFFFFF00000002.
uint64_t pair_key(int32_t a, int32_t b)
{
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

Lookup* lookup_of(const QVEExportFile* file)
{
    return static_cast<Lookup*>(file->lookup);
}

// Needed whenever the objects change, since the look-up holds plain pointers to them. Later
// searches then run through the array.
void drop_lookup(QVEExportFile* file)
{
    delete lookup_of(file);
    file->lookup = nullptr;
}

// Gives null without a record, without readers or without the callback, so callers can chain it to
// a search that may find nothing.
const QVEName* name_of(int kind, const void* record)
{
    if (!record || !g_readers || !g_readers->name_of) return nullptr;
    return g_readers->name_of(kind, record);
}

int target_type(const QVEExportParamLink* link)
{
    return link->key[QXP_KEY_TARGET_TYPE];
}

// The record whose number counts for an item: for load collectives the
// group that generated them, when there is one.
const QVEName* number_record(const QVEExportParamLink* link)
{
    int type = target_type(link);
    if (!link->item || type < 1 || type > 10) return nullptr;
    // Without a generating group the item's own record counts, through the return at the end. With
    // one, the group supplies the name as well as the number.
    if ((type == 5 || type == 6) && g_readers && g_readers->generating_group) {
        if (void* group = g_readers->generating_group(link->item))
            return name_of(QXP_RECORD_LOAD_COLLECTIVE_GROUP, group);
    }
    return name_of(QVEExport_Item_Kind(type), link->item);
}

// The group of a type-6 or -7 item, the top extremisation of a type-4 or
// -10 item.
const QVEName* item_group(const QVEExportParamLink* link)
{
    int type = target_type(link);
    if (!link->item || !g_readers) return nullptr;
    if (type == 6 && g_readers->generating_group)
        return name_of(QXP_RECORD_LOAD_COLLECTIVE_GROUP, g_readers->generating_group(link->item));
    if (type == 7) return name_of(QXP_RECORD_LOAD_COLLECTIVE_GROUP, link->item);
    if (type == 10 && g_readers->outer_extremisation)
        return name_of(QXP_RECORD_EXTREMISATION, g_readers->outer_extremisation(link->item));
    if (type == 4) return name_of(QXP_RECORD_EXTREMISATION, link->item);
    return nullptr;
}

// Compares instead of subtracting, which could overflow for values far apart.
int ascending(long a, long b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Missing sorts last; two missing are equal (`decided` stays false).
int compare_groups(const QVEName* a, const QVEName* b, bool& decided)
{
    decided = true;
    if (!a && !b) {
        decided = false;
        return 0;
    }
    if (!a) return 1;
    if (!b) return -1;
    return ascending(a->number, b->number);
}

// Orders two items of the same owner. Types 6 and 7 are compared by their group's number first,
// and types 4 and 10 by their extremisation's, so that related items stand together; the table's
// rank decides between equal numbers. Other pairings go by rank alone.
int target_order(const QVEExportParamLink* a, const QVEExportParamLink* b)
{
    int ta = target_type(a), tb = target_type(b);
    bool both_groups = (ta == 6 || ta == 7) && (tb == 6 || tb == 7);
    bool both_extremisations = (ta == 4 || ta == 10) && (tb == 4 || tb == 10);
    if (both_groups || both_extremisations) {
        bool decided;
        int c = compare_groups(item_group(a), item_group(b), decided);
        if (!decided) return 0;
        if (c) return c;
    }
    return ascending(Get_Target_Type_Entry(ta)->rank, Get_Target_Type_Entry(tb)->rank);
}

// Both arguments are references: a missing buffer is replaced in the caller's own variables,
// together with the size that belongs to it.
char* text_buffer(char*& buffer, int& size)
{
    if (!buffer) {
        buffer = g_text;
        size = sizeof g_text;
    }
    return buffer;
}

// Cuts by bytes and ends the text in every case: size 5 makes Schn of Schnitt. The size must be at
// least 1, which the caller checks before.
void cut_copy(char* buffer, int size, const char* text)
{
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// Removing from the end keeps the remaining indexes valid while the array shrinks. The links go
// before the objects they point to.
void free_links_and_objects(QVEExportFile* file)
{
    if (file->links) {
        for (int i = Count_PtrArray(file->links) - 1; i >= 0; --i)
            Free_QVEExportParamLink(static_cast<QVEExportParamLink*>(Remove_from_PtrArray(file->links, i)));
        DestroyPtrArray(file->links);
    }
    if (file->objects) {
        for (int i = Count_PtrArray(file->objects) - 1; i >= 0; --i)
            Free_QVEExportObject(static_cast<QVEExportObject*>(Remove_from_PtrArray(file->objects, i)));
        DestroyPtrArray(file->objects);
    }
    file->links = file->objects = nullptr;
}

// Line (from 1) of a byte offset: counted once, only for a broken link.
int line_of(FILE* stream, long offset)
{
    std::rewind(stream);
    int line = 1;
    for (long i = 0; i < offset; ++i) {
        int c = std::fgetc(stream);
        if (c == EOF) break;
        if (c == '\n') ++line;
    }
    return line;
}

// Appends to a list that may grow to hundreds of thousands of items: the
// array doubles ahead of the ten cells a time that storing alone adds.
int append_growing(PtrArray* array, void* item)
{
    // Below 64 cells the array is left to its normal growth. A full array of 70 cells goes to 140,
    // and the limit keeps the doubling within 32 bits. On failure the item is not stored and still
    // belongs to the caller.
    if (array && array->count == array->capacity && array->capacity >= 64 &&
        array->capacity <= INT32_MAX / 2 && !ResizePtrArray(array, array->capacity * 2))
        return 0;
    return Append_to_PtrArray(array, item);
}

} // namespace

// Tells name_of how to read a link's owner. Type 9 is left out of the range because its owner is
// the verification group itself; type 0 and unknown types fall there too.
int QVEExport_Owner_Kind(int type)
{
    if (type >= 1 && type <= 3) return QXP_RECORD_ACTION;
    if (type >= 4 && type <= 10 && type != 9) return QXP_RECORD_VERIFICATION;
    return QXP_RECORD_VERIFICATION_GROUP;
}

// The counterpart for a link's item. It must agree with what find_target delivers for each type,
// because the record is passed on as an untyped pointer.
int QVEExport_Item_Kind(int type)
{
    switch (type) {
    case 1:
    case 2: return QXP_RECORD_PARTIAL_ACTION;
    case 3: return QXP_RECORD_ACTION;
    case 4:
    case 10: return QXP_RECORD_EXTREMISATION;
    case 5:
    case 6: return QXP_RECORD_LOAD_COLLECTIVE;
    case 7: return QXP_RECORD_LOAD_COLLECTIVE_GROUP;
    case 8: return QXP_RECORD_VERIFICATION;
    default: return QXP_RECORD_VERIFICATION_GROUP;
    }
}

const QVEEXPORT_GROUP_READERS* Get_QVEExport_Group_Readers(void)
{
    return g_readers;
}

// Only the pointer is kept, so the table must outlive its use. Group records are also freed
// through it: the readers that made them must stay connected until the file is freed.
void Set_QVEExport_Group_Readers(const QVEEXPORT_GROUP_READERS* readers)
{
    g_readers = readers;
}

// Never null. For a type outside 0 to 10 the result is one entry per thread, whose rank the next
// such call overwrites, so it should be read at once and not kept.
const QVEEXPORT_TARGET_TYPE* Get_Target_Type_Entry(int type)
{
    if (type >= 0 && type <= 10) return &kTargetTypes[type];
    g_other.rank = type;
    return &g_other;
}

const char* QVEExport_Section_Name(int section)
{
    switch (section) {
    case QXP_SECTION_HEADER: return "#QXP_HEADER";
    case QXP_SECTION_GROUPS: return "#QXP_EINWNCHW";
    case QXP_SECTION_OBJECTS: return "#QXP_OBJECTS";
    case QXP_SECTION_PARAM: return "#QXP_PARAM";
    default: return "#QXP_??????";
    }
}

// Without rewind the search goes forward from the current position, so the sections have to be
// asked for in the order in which they stand.
int Seek_QVEExport_Section(FILE* stream, int section, int rewind)
{
    return Seek_Marker_Line(stream, QVEExport_Section_Name(section), rewind);
}

// Sets all fields without freeing anything, so the record must be new or already freed. With
// create set it also makes the two arrays; if either fails, both are given back and the record
// stays empty.
int Init_QVEExportFile(QVEExportFile* file, int create)
{
    if (!file) return 0;
    file->path[0] = 0;
    file->header = nullptr;
    file->actions = nullptr;
    file->verifications = nullptr;
    file->objects = nullptr;
    file->links = nullptr;
    // -1 stands for a link section without a broken link; Read_QVEExportFile stores an offset here
    // otherwise.
    file->links_end = -1;
    file->links_end_line = 0;
    file->lookup = nullptr;
    if (!create) return 1;
    file->objects = CreatePtrArray(0);
    file->links = CreatePtrArray(0);
    if (!file->objects || !file->links) {
        DestroyPtrArray(file->objects);
        DestroyPtrArray(file->links);
        file->objects = file->links = nullptr;
        return 0;
    }
    return 1;
}

// Releases all that the file owns and leaves an empty record, which makes a second call harmless.
// The failure paths of Read_QVEExportFile use it on half-filled files too.
int Free_QVEExportFile(QVEExportFile* file)
{
    if (!file) return 0;
    Free_QVEExportObject(file->header);
    // The verifications point into the actions: they go first.
    Free_QVEExport_Groups(file->actions, file->verifications);
    free_links_and_objects(file);
    drop_lookup(file);
    return Init_QVEExportFile(file, 0);
}

// Gives both groups or neither. The outputs are set to null first, and a group that was read alone
// is released again.
int Read_QVEExport_Groups(FILE* stream, EinwirkungsGruppe** actions, NachweisGruppe** verifications)
{
    if (actions) *actions = nullptr;
    if (verifications) *verifications = nullptr;
    if (!stream || !actions || !verifications || !g_readers || !g_readers->read_actions ||
        !g_readers->read_verifications)
        return 0;
    EinwirkungsGruppe* a = g_readers->read_actions(stream);
    // The verifications are read with the actions at hand, because they refer to them.
    NachweisGruppe* v = a ? g_readers->read_verifications(stream, a) : nullptr;
    if (!a || !v) {
        Free_QVEExport_Groups(a, v);
        return 0;
    }
    *actions = a;
    *verifications = v;
    return 1;
}

// Does nothing without connected readers, since only they know how to destroy the records. The
// verifications go first, as they point into the actions.
void Free_QVEExport_Groups(EinwirkungsGruppe* actions, NachweisGruppe* verifications)
{
    if (!g_readers) return;
    if (verifications && g_readers->destroy_verifications) g_readers->destroy_verifications(verifications);
    if (actions && g_readers->destroy_actions) g_readers->destroy_actions(actions);
}

// Accepts only an object of the header type and brings its block to 3 integers, no doubles and 6
// strings. A shorter header thus gets zeros and null strings in place of missing cells.
QVEExportObject* Read_QVEExport_Header(FILE* stream)
{
    QVEExportObject* header = Read_QVEExportObject(stream);
    if (!header) return nullptr;
    if (header->name.type != QVEEXPORT_HEADER || !Realloc_QVEParam(&header->block, 3, 0, 6)) {
        Free_QVEExportObject(header);
        return nullptr;
    }
    return header;
}

QVEExportObject* Get_QVEExportFile_Object(const QVEExportFile* file, int i)
{
    return file ? static_cast<QVEExportObject*>(Get_PtrArray_Item(file->objects, i)) : nullptr;
}

int Count_QVEExportFile_Objects(const QVEExportFile* file)
{
    return file ? Count_PtrArray_Safe(file->objects) : 0;
}

// On success the file owns the object. The look-up is dropped beforehand, since it would not know
// the new object. The object goes to the end; nothing is sorted here.
int Add_QVEExportFile_Object(QVEExportFile* file, QVEExportObject* object)
{
    if (!file) return 0;
    drop_lookup(file);
    return Append_to_PtrArray(file->objects, object);
}

// Hands the object back to the caller. Links that point to it are not touched, so they must not be
// used after it is freed.
QVEExportObject* Remove_QVEExportFile_Object(QVEExportFile* file, int i)
{
    if (!file) return nullptr;
    drop_lookup(file);
    return static_cast<QVEExportObject*>(Remove_from_PtrArray(file->objects, i));
}

QVEExportParamLink* Get_QVEExportFile_ParamLink(const QVEExportFile* file, int i)
{
    return file ? static_cast<QVEExportParamLink*>(Get_PtrArray_Item(file->links, i)) : nullptr;
}

int Count_QVEExportFile_ParamLinks(const QVEExportFile* file)
{
    return file ? Count_PtrArray_Safe(file->links) : 0;
}

// Needs no change to the look-up, which holds objects and targets but no links. The new link goes
// to the end, outside the sorted order.
int Add_QVEExportFile_ParamLink(QVEExportFile* file, QVEExportParamLink* link)
{
    return file ? Append_to_PtrArray(file->links, link) : 0;
}

QVEExportParamLink* Remove_QVEExportFile_ParamLink(QVEExportFile* file, int i)
{
    return file ? static_cast<QVEExportParamLink*>(Remove_from_PtrArray(file->links, i)) : nullptr;
}

// Takes the first object whose ID and type equal those in the key. The look-up answers while it
// exists; after objects were added or removed, the array is searched instead. A miss is reported
// on standard output.
QVEExportObject* Find_QVEExportParam_Obj(const QVEExportParamLink* link, const QVEExportFile* file)
{
    if (!link || !file) return nullptr;
    QVEExportObject* found = nullptr;
    if (Lookup* lookup = lookup_of(file)) {
        auto it = lookup->objects.find(pair_key(link->key[QXP_KEY_OBJECT_ID], link->key[QXP_KEY_OBJECT_TYPE]));
        if (it != lookup->objects.end()) found = it->second;
    } else {
        for (int i = 0; !found && i < Count_PtrArray_Safe(file->objects); ++i) {
            auto* object = static_cast<QVEExportObject*>(Get_PtrArray_Item(file->objects, i));
            if (Match_QVEExportObject(object, link->key)) found = object;
        }
    }
    if (!found)
        std::printf("Find_QVEExportParam_Obj: (type=%d, ID=%d) nicht gefunden\n", link->key[QXP_KEY_OBJECT_TYPE],
                    link->key[QXP_KEY_OBJECT_ID]);
    return found;
}

// Resolves the key's target type and ID to an owner and an item, both borrowed from the group
// records. Either output may be null if not wanted. The result is 1 only when both were found, so
// a target type outside 1 to 10 always gives 0.
int Find_QVEExportParam_Loadcomb(const QVEExportParamLink* link, const QVEExportFile* file, void** owner,
                                 void** item)
{
    void* o = nullptr;
    void* it = nullptr;
    if (owner) *owner = nullptr;
    if (item) *item = nullptr;
    if (!link || !file) return 0;
    int type = target_type(link);
    int32_t id = link->key[QXP_KEY_TARGET_ID];
    Lookup* lookup = lookup_of(file);
    // Without a look-up this is an empty iterator, and the test below never touches it because
    // lookup is checked first.
    auto cached = lookup ? lookup->targets.find(pair_key(type, id)) : std::unordered_map<uint64_t, Lookup::Target>::iterator{};
    if (lookup && cached != lookup->targets.end()) {
        o = cached->second.owner;
        it = cached->second.item;
    } else {
        // Type 9 means the verification group as a whole: it is its own owner and item, and the ID
        // plays no part.
        if (type == 9) {
            o = it = file->verifications;
        } else if (type >= 1 && type <= 10 && g_readers && g_readers->find_target &&
                   (file->actions || file->verifications)) {
            // A failed search may have set one of the two, so both are reset.
            if (!g_readers->find_target(file->actions, file->verifications, type, id, &o, &it)) o = it = nullptr;
        }
        // Stored even when nothing was found, so many links to one missing target cost one search.
        if (lookup) lookup->targets.emplace(pair_key(type, id), Lookup::Target{o, it});
    }
    if (owner) *owner = o;
    if (item) *item = it;
    if (!o || !it) {
        std::printf("Find_QVEExportParam_Loadcomb: (type=%d, ID=%d) nicht gefunden\n", type, id);
        return 0;
    }
    return 1;
}

// Sorts by type, then number, then ID, with null last. The arguments are the stored items
// themselves, not pointers to array cells as qsort would pass them.
int Compare_QVEExportObjects(const void* pa, const void* pb)
{
    auto* a = static_cast<const QVEExportObject*>(pa);
    auto* b = static_cast<const QVEExportObject*>(pb);
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    if (int c = ascending(a->name.type, b->name.type)) return c;
    if (int c = ascending(a->name.number, b->name.number)) return c;
    return ascending(a->name.ID, b->name.ID);
}

// Sorts by object type and number, owner, item and at last the two order words. The links should
// be resolved before sorting: a missing owner or item goes behind a present one, and a missing
// object counts as number -1.
int Compare_QVEExportParamLinks(const void* pa, const void* pb)
{
    auto* a = static_cast<const QVEExportParamLink*>(pa);
    auto* b = static_cast<const QVEExportParamLink*>(pb);
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    if (int c = ascending(a->key[QXP_KEY_OBJECT_TYPE], b->key[QXP_KEY_OBJECT_TYPE])) return c;
    if (int c = ascending(a->object ? a->object->name.number : -1, b->object ? b->object->name.number : -1))
        return c;
    if (!a->owner || !b->owner) {
        if (a->owner || b->owner) return a->owner ? -1 : 1;
    } else {
        int ta = target_type(a), tb = target_type(b);
        // The class comes before the owner's number, since numbers of owners of different classes
        // say nothing about each other.
        if (int c = ascending(Get_Target_Type_Entry(ta)->klass, Get_Target_Type_Entry(tb)->klass)) return c;
        const QVEName* oa = name_of(QVEExport_Owner_Kind(ta), a->owner);
        const QVEName* ob = name_of(QVEExport_Owner_Kind(tb), b->owner);
        if (int c = ascending(oa ? oa->number : -1, ob ? ob->number : -1)) return c;
        if (!a->item || !b->item) {
            if (a->item || b->item) return a->item ? -1 : 1;
        } else {
            if (int c = target_order(a, b)) return c;
            const QVEName* na = number_record(a);
            const QVEName* nb = number_record(b);
            if (int c = ascending(na ? na->number : -1, nb ? nb->number : -1)) return c;
        }
    }
    if (int c = ascending(a->key[QXP_KEY_ORDER_1], b->key[QXP_KEY_ORDER_1])) return c;
    return ascending(a->key[QXP_KEY_ORDER_2], b->key[QXP_KEY_ORDER_2]);
}

// Builds name, number, bracket and record name in this order, and cuts the result to the buffer.
// Flag 1 leaves out the number and flag 2 the record name, while flag 4 adds the bracket. The name
// Extremierung, number record 3 and record 2 named Max give Extremierung 3/2: Max.
const char* Compose_Target_Text(const char* name, const char* bracket, const QVEName* record,
                                const QVEName* number_record, char* buffer, int size, int flags)
{
    if (!buffer || size <= 0) return kUnknown;
    char bracket_part[20] = "", name_part[200] = "", number_part[20] = "";
    if ((flags & 4) && bracket && *bracket) std::snprintf(bracket_part, sizeof bracket_part, " [%s]", bracket);
    if (!(flags & 2) && record && record->name && *record->name)
        std::snprintf(name_part, sizeof name_part, ": %s", record->name);
    // Numbers start at 1 here; 0 or less counts as not numbered and leaves out the whole part,
    // including the record's own number.
    if (!(flags & 1) && number_record && number_record->number > 0) {
        // Compares the records, not their numbers: two different records with the same number 2
        // give 2/2, one record gives 2.
        if (record && record != number_record)
            std::snprintf(number_part, sizeof number_part, " %d/%d", number_record->number, record->number);
        else
            std::snprintf(number_part, sizeof number_part, " %d", number_record->number);
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s%s%s", name ? name : "", number_part, bracket_part,
                  name_part);
    return buffer;
}

// Callers must use the returned pointer: for a link without an owner it is the constant text, and
// the buffer stays untouched.
const char* Get_QVEExportParam_Owner_Text(const QVEExportParamLink* link, char* buffer, int size, int flags)
{
    if (!link || !link->owner) return kUnknown;
    int type = target_type(link);
    const QVEEXPORT_TARGET_TYPE* row = Get_Target_Type_Entry(type);
    const QVEName* owner = name_of(QVEExport_Owner_Kind(type), link->owner);
    text_buffer(buffer, size);
    // The table's flags are added to the caller's, so a part that the table leaves out cannot be
    // switched on again.
    return Compose_Target_Text(row->category, nullptr, owner, owner, buffer, size, flags | row->owner_flags);
}

const char* Get_QVEExportParam_Item_Text(const QVEExportParamLink* link, char* buffer, int size, int flags)
{
    if (!link || !link->item) return kUnknown;
    int type = target_type(link);
    const QVEEXPORT_TARGET_TYPE* row = Get_Target_Type_Entry(type);
    const QVEName* record = number_record(link);
    const QVEName* numbers = record;
    // For type 10 the number shown first is that of the outer extremisation and the item's own
    // follows after the slash. For all other types both pointers are the same record, which gives
    // a single number.
    if (type == 10 && g_readers && g_readers->outer_extremisation)
        numbers = name_of(QXP_RECORD_EXTREMISATION, g_readers->outer_extremisation(link->item));
    text_buffer(buffer, size);
    return Compose_Target_Text(row->sub_name, Get_QVEExportParam_Comment(link), record, numbers, buffer, size,
                               flags | row->item_flags);
}

// Text made from the object's data when it has no name. The object type is taken from the link's
// key, and types other than 3 and 4 give the unknown text.
const char* Get_QVEExportObject_Default_Text(const QVEExportParamLink* link, char* buffer, int size)
{
    if (!link || !link->object) return kUnknown;
    const QVEExportObject* object = link->object;
    int type = link->key[QXP_KEY_OBJECT_TYPE];
    if (type != 3 && type != 4) return kUnknown;
    text_buffer(buffer, size);
    if (size <= 0) return kUnknown;
    const QVEParam* b = &object->block;
    auto n = static_cast<size_t>(size);
    // Number 4 with integer 0 = 7 and double 0 = 1.5 gives Schnitt 4: Stab 7 bei s = 1.50 m.
    if (type == 3) {
        std::snprintf(buffer, n, "Schnitt %d: Stab %d bei s = %.2f m", object->name.number, Get_QVEParam_Int(b, 0),
                      Get_QVEParam_Double(b, 0));
        return buffer;
    }
    // Integer 1 tells how many coordinates are shown. With integers 2, 2 and doubles 1, 2.5 the
    // text is Punkt 2 bei x = 1.00 m, y = 2.50 m. Any other value shows the number alone.
    switch (Get_QVEParam_Int(b, 1)) {
    case 1:
        std::snprintf(buffer, n, "Punkt %d bei x = %.2f m", Get_QVEParam_Int(b, 0), Get_QVEParam_Double(b, 0));
        break;
    case 2:
        std::snprintf(buffer, n, "Punkt %d bei x = %.2f m, y = %.2f m", Get_QVEParam_Int(b, 0),
                      Get_QVEParam_Double(b, 0), Get_QVEParam_Double(b, 1));
        break;
    case 3:
        std::snprintf(buffer, n, "Punkt %d bei x = %.2f m, y = %.2f m, z = %.2f m", Get_QVEParam_Int(b, 0),
                      Get_QVEParam_Double(b, 0), Get_QVEParam_Double(b, 1), Get_QVEParam_Double(b, 2));
        break;
    default: std::snprintf(buffer, n, "Punkt %d", Get_QVEParam_Int(b, 0)); break;
    }
    return buffer;
}

// Prefers the object's own name and falls back on the default text when it is null or empty. The
// last parameter has no effect.
const char* Get_QVEExportParam_Object_Text(const QVEExportParamLink* link, char* buffer, int size, int)
{
    if (!link || !link->object) return kUnknown;
    int type = link->key[QXP_KEY_OBJECT_TYPE];
    const char* name = link->object->name.name;
    if (name && *name) {
        if (type != 3 && type != 4) return kUnknown;
        text_buffer(buffer, size);
        if (size <= 0) return kUnknown;
        cut_copy(buffer, size, name);
        return buffer;
    }
    return Get_QVEExportObject_Default_Text(link, buffer, size);
}

// Reads the sections in file order, since each search only goes forward. Returns 1 with a filled
// file, or 0 with an emptied one. Links that do not fit the pattern, do not resolve, have no kind
// table or are refused by accept are left out without an error. The file record must be empty on
// entry, as it is initialised without a release.
int Read_QVEExportFile(const char* path, const int32_t* pattern, QVEExportFile* file, QVEEXPORT_ACCEPT_FCT accept,
                       void* user)
{
    if (!file || !path) return 0;
    if (!Init_QVEExportFile(file, 1)) return 0;
    std::error_code ec;
    // The record keeps the full, normalised path, so it stays valid when the working directory
    // changes. A path that does not fit the field with its closing zero fails instead of being
    // cut.
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || full.size() >= sizeof file->path) {
        Free_QVEExportFile(file);
        return 0;
    }
    std::memcpy(file->path, full.c_str(), full.size() + 1);
    FILE* stream = std::fopen(path, "rb");
    if (!stream) {
        Free_QVEExportFile(file);
        return 0;
    }
    // Common exit for every failure while the stream is open. An object or link not yet stored in
    // the file is not covered and has to be freed before the call.
    auto fail = [&] {
        std::fclose(stream);
        Free_QVEExportFile(file);
        return 0;
    };
    if (!Seek_QVEExport_Section(stream, QXP_SECTION_HEADER, 0)) return fail();
    file->header = Read_QVEExport_Header(stream);
    if (!file->header) return fail();
    if (!Seek_QVEExport_Section(stream, QXP_SECTION_GROUPS, 0)) return fail();
    // Without connected readers the group section is passed over by the
    // search for the objects' marker; links to group records are dropped.
    if (g_readers && !Read_QVEExport_Groups(stream, &file->actions, &file->verifications)) return fail();
    if (!Seek_QVEExport_Section(stream, QXP_SECTION_OBJECTS, 0)) return fail();
    // The list has no count: an object of the end type closes it and is not stored. If the data
    // stops without one, the next read fails and so does the whole file.
    for (;;) {
        QVEExportObject* object = Read_QVEExportObject(stream);
        if (!object) return fail();
        if (object->name.type == QVEEXPORT_END) {
            Free_QVEExportObject(object);
            break;
        }
        if (!append_growing(file->objects, object)) {
            Free_QVEExportObject(object);
            return fail();
        }
    }
    Sort_PtrArray(file->objects, Compare_QVEExportObjects);
    if (!Seek_QVEExport_Section(stream, QXP_SECTION_PARAM, 0)) return fail();

    // The file's searches (object among all objects, target through all
    // records) go through look-ups that keep the first match of each key.
    auto* lookup = new (std::nothrow) Lookup;
    if (!lookup) return fail();
    file->lookup = lookup;
    // Runs backwards so that, among objects with equal ID and type, the first in sorted order is
    // written last and stays, as in the search through the array. It must follow the sorting for
    // that reason.
    for (int i = Count_PtrArray(file->objects) - 1; i >= 0; --i) {
        auto* object = static_cast<QVEExportObject*>(Get_PtrArray_Item(file->objects, i));
        lookup->objects[pair_key(object->name.ID, static_cast<int32_t>(object->name.type))] = object;
    }

    for (;;) {
        // Each round makes its own link, because a kept link passes to the file; a link that is
        // not kept is freed in the same round.
        QVEExportParamLink* link = Create_QVEExportParamLink();
        if (!link) return fail();
        long stop_at = -1;
        int got = Read_QVEExportParamLink_At(stream, pattern, link, &stop_at);
        if (got <= 0) {
            Free_QVEExportParamLink(link);
            // A link that does not read ends the section, and the read
            // still succeeds; the record keeps where.
            if (got < 0) {
                file->links_end = stop_at;
                file->links_end_line = line_of(stream, stop_at);
            }
            break;
        }
        // The object is looked up first, and the target only if it was found. Owner and item are
        // set in the link itself, where the sorting and the text functions expect them.
        link->object = Find_QVEExportParam_Obj(link, file);
        bool keep = link->object && Find_QVEExportParam_Loadcomb(link, file, &link->owner, &link->item);
        if (keep) link->kind = Get_Link_Kind_Descriptor(link);
        // The caller's filter comes last, so it sees only links with object, owner, item and kind
        // in place. It must not free the link.
        keep = keep && link->kind && (!accept || accept(link, user));
        if (!keep) {
            Free_QVEExportParamLink(link);
            continue;
        }
        if (!append_growing(file->links, link)) {
            Free_QVEExportParamLink(link);
            return fail();
        }
    }
    // Waits until all links are resolved, since the comparison reads the numbers of their objects,
    // owners and items.
    Sort_PtrArray(file->links, Compare_QVEExportParamLinks);
    std::fclose(stream);
    return 1;
}
