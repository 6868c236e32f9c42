// The generation-rule payload of a load-collective group: the rule values,
// its entries and factor rows, and the load collectives generated from it.
#include "extr_int.h"
#include "nwdef.h"
#include "nwmodel.h"
#include "nwpayload.h"
#include "nwtexts.h"

#include <plat/env.h>
#include <plat/path.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives a load-collective group a payload of generation rules and fills it lazily with the
// collectives those rules yield. TROV_LGRP_FCT_0 ties creation, reading, writing, counting and
// destruction together; its count and get go through Build_Load_Groups. That function sends the
// exported actions and verifications as text through one scratch file into the program's model,
// then has the load groups written there and reads them back into rule->generated. Bit 0 of flags
// marks a rule as done, so later calls answer from the stored list. The payload owns its entries,
// its factor rows and the generated list.
const char kModule[] = "nwgntrov";
// The writer puts this number first whatever version the payload was read with, and the reader
// refuses anything higher.
constexpr int kVersion = 4;

// Null unless the payload's id equals the table's, so a payload of another kind counts as empty
// instead of being read as a rule. A null table also gives null.
TROV_LGRP* rule_of(const void* owner, const KIND_FCT* table)
{
    auto* group = static_cast<const LastkollektivGruppe*>(owner);
    auto* rule = group ? static_cast<TROV_LGRP*>(group->payload) : nullptr;
    return rule && table && rule->id == table->id ? rule : nullptr;
}

// The first count or get generates the collectives of every rule group.
int rule_count(const void* owner, const KIND_FCT* table)
{
    TROV_LGRP* rule = rule_of(owner, table);
    if (!rule) return 0;
    // The const is cast away because counting may generate. The result is ignored: after a failure
    // the list is null and the count 0. A failure before generate_group has opened its file leaves
    // bit 0 clear, so a later call tries again.
    Build_Load_Groups(static_cast<LastkollektivGruppe*>(const_cast<void*>(owner)), rule, 1);
    // Counted from the list and not from n_generated, which after reading a file holds the number
    // from the text while no list exists yet.
    return rule->generated ? Count_PtrArray(&rule->generated->collectives) : 0;
}

Lastkollektiv* rule_get(const void* owner, int index, const KIND_FCT* table)
{
    TROV_LGRP* rule = rule_of(owner, table);
    if (!rule) return nullptr;
    // Generates here too, so a get does not depend on an earlier count.
    Build_Load_Groups(static_cast<LastkollektivGruppe*>(const_cast<void*>(owner)), rule, 1);
    if (!rule->generated) return nullptr;
    return static_cast<Lastkollektiv*>(Get_PtrArray_Item(&rule->generated->collectives, index));
}

// A private scratch file in TEMP (then TMPDIR, then /tmp) with a name of
// its own: two programs of one desk must not share it. Empty on failure.
std::string scratch_path()
{
    std::string folder;
    if (!plat_env_get("TEMP", folder) || folder.empty()) {
        const char* t = std::getenv("TMPDIR");
        folder = t && *t ? t : "/tmp";
    } else {
        folder = plat_native(folder);
    }
    std::string name = folder + "/LGRP.XXXXXX";
    // The suffix takes 12 characters, so a folder of up to 247 passes and a longer one gives the
    // empty result.
    if (name.size() > 259) return {};
    // mkstemp replaces the X's in place and needs a writable, zero-terminated buffer. It also
    // creates the file, so whoever receives the path must remove it.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return {};
    ::close(fd);
    return buffer.data();
}

// The position of the verification among those the model keeps (a kind
// with a definition), and of the group among its rule groups; false when
// either is not there.
bool model_position(const NachweisGruppe* verifications, const LastkollektivGruppe* group, int* v, int* g)
{
    const Nachweis* owner = group->owner;
    if (!owner || !verifications) return false;
    int kept = 0;
    bool found = false;
    for (int i = 0; i < Count_NachweisGruppe_Nachweise(verifications); ++i) {
        const Nachweis* n = Get_NachweisGruppe_Nachweis(verifications, i);
        if (n == owner) {
            found = true;
            break;
        }
        // Only verifications before the owner are counted, and those without a definition leave no
        // gap: with kinds defined, undefined, defined, the third gets position 1.
        if (Find_Nachweis_Definition(n->kind)) ++kept;
    }
    // The owner needs a definition itself, otherwise the position counted so far would point at a
    // different verification in the model.
    if (!found || !Find_Nachweis_Definition(owner->kind)) return false;
    int rules = 0;
    for (int k = 0; k < Count_Nachweis_LastkollektivGruppen(owner); ++k) {
        const LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(owner, k);
        if (lg == group) {
            *v = kept;
            *g = rules;
            return true;
        }
        // Counts the rule groups before the wanted one. In the order plain, rule, plain, rule the
        // last group gets 1. The outputs are written only on success.
        if (lg->table && lg->table->id == 100 && lg->payload) ++rules;
    }
    return false;
}

// The load-group text of one rule group written into the scratch file and
// read back into its payload; false when a step failed.
bool generate_group(const std::string& path, LastkollektivGruppe* group, TROV_LGRP* rule)
{
    int v = 0, g = 0;
    if (!model_position(Export_Verifications(), group, &v, &g)) return false;
    FILE* f = std::fopen(path.c_str(), "w+");
    if (!f) return false;
    bool ok = true;
    int count = Write_Rule_Load_Groups(v, g, f);
    if (std::ferror(f)) ok = false;
    // A count of 0 is a success without a list: the rule is marked done and keeps generated as
    // null.
    if (ok && count > 0) {
        // A stream opened for update must be repositioned between writing and reading; this also
        // returns to the start of the text.
        std::rewind(f);
        CALC_LGRP* list = Read_CALC_LGRP(f, group, Export_Actions());
        if (list) {
            // The old list goes only once the new one has been read; from then on the rule owns
            // the new one.
            DESTROY_CALC_LGRP_FCT_0(rule->generated);
            rule->generated = list;
            rule->n_generated = Count_PtrArray(&list->collectives);
        } else {
            ok = false;
        }
    }
    std::fclose(f);
    // Set even when the text could not be written or read back, so such a rule is not generated
    // again on every count.
    rule->flags |= 1;
    return ok;
}

// Opening with "w+" empties the file, so the same path can serve one step after another. The
// reader runs only if the writer returned 1, and both must return 1 for success.
bool text_round_trip(const std::string& path, int (*write)(FILE*), int (*read)(FILE*))
{
    FILE* f = std::fopen(path.c_str(), "w+");
    if (!f) return false;
    bool ok = write(f) == 1;
    std::rewind(f);
    if (ok) ok = read(f) == 1 && !std::ferror(f);
    std::fclose(f);
    return ok;
}

void* rule_create(void*)
{
    return CREATE_TROV_LGRP_FCT_0(0, 0, 0, 0);
}

uint32_t rule_type(void)
{
    return 0x10000001;
}

// The three parts lie one after another in a single array: load cases, actions, imperfections.
int rows_of(const TROV_LGRP* r)
{
    return r->n_load_case_rows + r->n_action_rows + r->n_imperfection_rows;
}

// Null means either failure or n == 0, so the caller has to check the count to tell them apart.
template <class T> T* alloc_cleared(size_t n, const char* function)
{
    if (n == 0) return nullptr;
    auto* p = static_cast<T*>(Alloc_With_Source(kModule, __LINE__, function, n * sizeof(T)));
    if (p) std::memset(p, 0, n * sizeof(T));
    return p;
}

} // namespace

// The 100 is the id that creation stamps into each payload and that rule_of, the writer and the
// destroy function compare with.
const KIND_FCT TROV_LGRP_FCT_0 = {
    100,       rule_create, TROV_LGRP_FCT_0_destroy, TROV_LGRP_FCT_0_lies, Write_TROV_LGRP_FCT_0, nullptr,
    rule_count, rule_get,    rule_type,               nullptr,
};

// Returns 1 when the rule is done, at once if bit 0 is already set. With all nonzero, the other
// unfinished rule groups are generated in the same pass while the model is loaded, and a failure
// among them also turns the result to 0.
int Build_Load_Groups(LastkollektivGruppe* group, TROV_LGRP* rule, int all)
{
    if (!group || !rule) return 0;
    if (rule->flags & 1) return 1;
    // Cleared before the first step that can fail, so a failed build leaves an empty rule and no
    // dangling pointer.
    DESTROY_CALC_LGRP_FCT_0(rule->generated);
    rule->generated = nullptr;
    rule->n_generated = 0;
    // Must come before model_position, which looks up each verification's kind in these
    // definitions.
    if (!Nachweis_Def_Loaded() && !Read_Nachweis_Def()) return 0;
    int v = 0, g = 0;
    // Checked before the scratch file exists, so a group the model does not keep returns without
    // leaving a file.
    if (!model_position(Export_Verifications(), group, &v, &g)) return 0;
    std::string path = scratch_path();
    if (path.empty()) return 0;
    // Each step runs only if the one before succeeded. The actions are read and published before
    // the verification text is written and read.
    bool ok = text_round_trip(path, Write_Einwirk_2003, Read_Einwirk_2003);
    if (ok) Publish_Action_Model(0);
    ok = ok && text_round_trip(path, Write_Nachweise_2003, Read_Nachweise_2003);
    if (ok) Update_Verification_Model();
    ok = ok && generate_group(path, group, rule);
    if (ok && all) {
        const NachweisGruppe* verifications = Export_Verifications();
        for (int i = 0; i < Count_NachweisGruppe_Nachweise(verifications); ++i) {
            const Nachweis* n = Get_NachweisGruppe_Nachweis(verifications, i);
            for (int k = 0; k < Count_Nachweis_LastkollektivGruppen(n); ++k) {
                LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(n, k);
                auto* other = lg->table == &TROV_LGRP_FCT_0 ? static_cast<TROV_LGRP*>(lg->payload) : nullptr;
                // The requested group was marked by generate_group above and is skipped here, as
                // is any rule finished earlier.
                if (!other || other->id != 100 || (other->flags & 1)) continue;
                DESTROY_CALC_LGRP_FCT_0(other->generated);
                other->generated = nullptr;
                other->n_generated = 0;
                // One failure does not stop the loop; the remaining groups still get their
                // collectives.
                if (!generate_group(path, lg, other)) ok = false;
            }
        }
    }
    // Every path after scratch_path succeeded comes through here, so the file goes after failures
    // too.
    std::remove(path.c_str());
    return ok ? 1 : 0;
}

TROV_LGRP* CREATE_TROV_LGRP_FCT_0(int entries, int load_case_rows, int action_rows, int imperfection_rows)
{
    auto* rule = extr::alloc<TROV_LGRP>(kModule, __LINE__, __func__);
    if (!rule) return nullptr;
    rule->id = 100;
    rule->version = kVersion;
    rule->mode = rule->limit_state = rule->combination = -1;
    rule->all_variable_together = 1;
    rule->automatic = rule->situation_or_per_action = 1;
    if (!RESIZE_TROV_LGRP_FCT_0(rule, entries, load_case_rows, action_rows, imperfection_rows)) {
        // A failed resize leaves the rule as it was, so only the block itself has to be freed.
        Free_With_Source(kModule, __LINE__, __func__, rule);
        return nullptr;
    }
    return rule;
}

// Changes the counts while keeping existing contents; added entries and rows are zero and negative
// counts mean 0. On failure it returns 0 with the rule untouched, because the old arrays are freed
// only after both new ones exist.
int RESIZE_TROV_LGRP_FCT_0(TROV_LGRP* rule, int entries, int load_case_rows, int action_rows, int imperfection_rows)
{
    if (!rule) return 0;
    // Held in 64 bits so that the sum of three large counts cannot overflow before the limit test.
    int64_t want[3] = {std::max(load_case_rows, 0), std::max(action_rows, 0), std::max(imperfection_rows, 0)};
    int64_t n_entries = std::max(entries, 0);
    if (want[0] + want[1] + want[2] > INT32_MAX / int64_t(sizeof(TROV_LGRP_FACTOR_ROW))) return 0;
    // An entry takes 16 bytes, so at most 134217727 entries keep the byte size within 32 bits.
    if (n_entries > INT32_MAX / 16) return 0;
    auto* new_entries = alloc_cleared<int32_t[4]>(size_t(n_entries), __func__);
    auto* new_rows = alloc_cleared<TROV_LGRP_FACTOR_ROW>(size_t(want[0] + want[1] + want[2]), __func__);
    if ((n_entries && !new_entries) || (want[0] + want[1] + want[2] && !new_rows)) {
        Free_With_Source(kModule, __LINE__, __func__, new_entries);
        Free_With_Source(kModule, __LINE__, __func__, new_rows);
        return 0;
    }
    if (rule->entries && n_entries)
        std::memcpy(new_entries, rule->entries, sizeof(int32_t[4]) * size_t(std::min<int64_t>(n_entries, rule->n_entries)));
    // Each part keeps its leading rows.
    int32_t have[3] = {rule->n_load_case_rows, rule->n_action_rows, rule->n_imperfection_rows};
    int64_t from = 0, to = 0;
    for (int part = 0; part < 3; ++part) {
        // Going from 2 load-case rows and 1 action row to 1 and 2: the first load-case row stays
        // at index 0, the action row moves from index 2 to 1, and index 2 stays zero. The offsets
        // advance by the full part sizes even where rows are dropped.
        int64_t keep = std::min<int64_t>(have[part], want[part]);
        if (keep > 0 && rule->rows) std::memcpy(new_rows + to, rule->rows + from, sizeof(TROV_LGRP_FACTOR_ROW) * size_t(keep));
        from += have[part];
        to += want[part];
    }
    Free_With_Source(kModule, __LINE__, __func__, rule->entries);
    Free_With_Source(kModule, __LINE__, __func__, rule->rows);
    rule->entries = new_entries;
    rule->rows = new_rows;
    rule->n_entries = static_cast<int32_t>(n_entries);
    rule->n_load_case_rows = static_cast<int32_t>(want[0]);
    rule->n_action_rows = static_cast<int32_t>(want[1]);
    rule->n_imperfection_rows = static_cast<int32_t>(want[2]);
    return 1;
}

void DESTROY_TROV_LGRP_FCT_0(TROV_LGRP* rule)
{
    if (!rule) return;
    DESTROY_CALC_LGRP_FCT_0(rule->generated);
    Free_With_Source(kModule, __LINE__, __func__, rule->entries);
    Free_With_Source(kModule, __LINE__, __func__, rule->rows);
    Free_With_Source(kModule, __LINE__, __func__, rule);
}

void TROV_LGRP_FCT_0_destroy(void* payload, const KIND_FCT* table)
{
    auto* rule = static_cast<TROV_LGRP*>(payload);
    if (!rule) return;
    // With a foreign id only the block is freed, since its other fields cannot be taken for a
    // rule's pointers. Without a table the payload is taken to be a rule.
    if (table && rule->id != table->id) {
        Free_With_Source(kModule, __LINE__, __func__, rule);
        return;
    }
    DESTROY_TROV_LGRP_FCT_0(rule);
}

int Write_TROV_LGRP_FCT_0(FILE* stream, const void* payload, const KIND_FCT* table)
{
    auto* r = static_cast<const TROV_LGRP*>(payload);
    if (!stream || !r || (table && r->id != table->id)) return 0;
    // Only the number of generated collectives is written, not the collectives; they are generated
    // anew after reading.
    std::fprintf(stream, "%d %d %d %d %d %d %d %d %d %d %d\n", kVersion, r->n_generated, r->n_entries, r->mode,
                 r->limit_state, r->combination, r->allow_no_imperfection, r->allow_several_imperfections,
                 r->leading_must_be_unfavourable, r->all_variable_together, r->imperfection_signs);
    for (int i = 0; i < r->n_entries; ++i)
        std::fprintf(stream, "%d %d %d %d\n", r->entries[i][0], r->entries[i][1], r->entries[i][2], r->entries[i][3]);
    // The imperfection count stands last, after the two switches, because the reader expects it as
    // the fifth number, present only from version 3.
    std::fprintf(stream, "%d %d %d %d %d\n", r->n_load_case_rows, r->n_action_rows, r->automatic,
                 r->situation_or_per_action, r->n_imperfection_rows);
    for (int i = 0; i < rows_of(r); ++i) {
        const TROV_LGRP_FACTOR_ROW& row = r->rows[i];
        // Four decimals are kept, so 1.00004 comes back as 1.
        std::fprintf(stream, "%d %d %.4f %.4f %.4f %.4f\n", row.number, row.valid, row.lead, row.accompany,
                     row.unfavourable, row.favourable);
    }
    // The stream's error mark stays set, so one test at the end covers all the writes above.
    return std::ferror(stream) ? 0 : 1;
}

// Reads versions up to kVersion and returns a new payload, or null if a number is missing. Until
// the rule is created only vectors hold data, so the early returns have nothing to free.
void* TROV_LGRP_FCT_0_lies(FILE* stream, void*, EinwirkungsGruppe*)
{
    int32_t head[11] = {};
    for (int i = 0; i < 10; ++i)
        if (!extr::scan_int(stream, &head[i])) return nullptr;
    int32_t version = head[0];
    if (version > kVersion) return nullptr;
    // The eleventh number, imperfection_signs, exists only from version 4; before that it is 0.
    if (version >= 4 && !extr::scan_int(stream, &head[10])) return nullptr;
    // Entries and rows grow as they are read: a count beyond the text
    // allocates nothing.
    std::vector<int32_t> entries;
    for (int64_t i = 0; i < head[2]; ++i)
        for (int k = 0; k < 4; ++k) {
            int32_t v;
            if (!extr::scan_int(stream, &v)) return nullptr;
            entries.push_back(v);
        }
    // Texts before version 2 have none of these numbers and keep the defaults: no rows and both
    // switches 1. Version 2 supplies the first four, version 3 all five.
    int32_t counts[5] = {0, 0, 1, 1, 0}; // load cases, actions, automatic, situation, imperfections
    if (version >= 2) {
        for (int k = 0; k < (version >= 3 ? 5 : 4); ++k)
            if (!extr::scan_int(stream, &counts[k])) return nullptr;
    }
    int64_t parts[3] = {std::max(counts[0], 0), std::max(counts[1], 0), std::max(counts[4], 0)};
    std::vector<TROV_LGRP_FACTOR_ROW> rows;
    for (int64_t i = 0; i < parts[0] + parts[1] + parts[2]; ++i) {
        TROV_LGRP_FACTOR_ROW row;
        double v[4];
        if (!extr::scan_int(stream, &row.number) || !extr::scan_int(stream, &row.valid)) return nullptr;
        for (double& x : v)
            if (!extr::scan_double(stream, &x)) return nullptr;
        row.lead = float(v[0]);
        row.accompany = float(v[1]);
        row.unfavourable = float(v[2]);
        row.favourable = float(v[3]);
        rows.push_back(row);
    }
    // The entries were collected as a flat list, four numbers each. The rows were read in the part
    // order the rule stores them in, so one copy per array suffices below.
    TROV_LGRP* rule = CREATE_TROV_LGRP_FCT_0(int(entries.size() / 4), int(parts[0]), int(parts[1]), int(parts[2]));
    if (!rule) return nullptr;
    rule->version = version;
    rule->n_generated = head[1];
    int32_t* values[8] = {&rule->mode,
                          &rule->limit_state,
                          &rule->combination,
                          &rule->allow_no_imperfection,
                          &rule->allow_several_imperfections,
                          &rule->leading_must_be_unfavourable,
                          &rule->all_variable_together,
                          &rule->imperfection_signs};
    // head[3] to head[10] follow the order of this list, which must match the order in the
    // writer's first line.
    for (int i = 0; i < 8; ++i) *values[i] = head[3 + i];
    if (version < 4) rule->imperfection_signs = 0;
    rule->automatic = counts[2];
    rule->situation_or_per_action = counts[3];
    if (!entries.empty()) std::memcpy(rule->entries, entries.data(), entries.size() * sizeof(int32_t));
    if (!rows.empty()) std::memcpy(rule->rows, rows.data(), rows.size() * sizeof(TROV_LGRP_FACTOR_ROW));
    return rule;
}
