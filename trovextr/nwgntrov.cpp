// The generation-rule payload of a load-collective group: the rule values,
// its entries and factor rows, and the load collectives generated from it.
#include "extr_int.h"
#include "nwpayload.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kModule[] = "nwgntrov";
constexpr int kVersion = 4;

TROV_LGRP* rule_of(const void* owner, const KIND_FCT* table)
{
    auto* group = static_cast<const LastkollektivGruppe*>(owner);
    auto* rule = group ? static_cast<TROV_LGRP*>(group->payload) : nullptr;
    return rule && table && rule->id == table->id ? rule : nullptr;
}

// Until the generation is built, count and get answer from the generated
// list as it stands: empty after a read.
int rule_count(const void* owner, const KIND_FCT* table)
{
    TROV_LGRP* rule = rule_of(owner, table);
    return rule && rule->generated ? Count_PtrArray(&rule->generated->collectives) : 0;
}

Lastkollektiv* rule_get(const void* owner, int index, const KIND_FCT* table)
{
    TROV_LGRP* rule = rule_of(owner, table);
    if (!rule || !rule->generated) return nullptr;
    return static_cast<Lastkollektiv*>(Get_PtrArray_Item(&rule->generated->collectives, index));
}

void* rule_create(void*)
{
    return CREATE_TROV_LGRP_FCT_0(0, 0, 0, 0);
}

uint32_t rule_type(void)
{
    return 0x10000001;
}

int rows_of(const TROV_LGRP* r)
{
    return r->n_load_case_rows + r->n_action_rows + r->n_imperfection_rows;
}

template <class T> T* alloc_cleared(size_t n, const char* function)
{
    if (n == 0) return nullptr;
    auto* p = static_cast<T*>(Alloc_With_Source(kModule, __LINE__, function, n * sizeof(T)));
    if (p) std::memset(p, 0, n * sizeof(T));
    return p;
}

} // namespace

const KIND_FCT TROV_LGRP_FCT_0 = {
    100,       rule_create, TROV_LGRP_FCT_0_destroy, TROV_LGRP_FCT_0_lies, Write_TROV_LGRP_FCT_0, nullptr,
    rule_count, rule_get,    rule_type,               nullptr,
};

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
        Free_With_Source(kModule, __LINE__, __func__, rule);
        return nullptr;
    }
    return rule;
}

int RESIZE_TROV_LGRP_FCT_0(TROV_LGRP* rule, int entries, int load_case_rows, int action_rows, int imperfection_rows)
{
    if (!rule) return 0;
    int64_t want[3] = {std::max(load_case_rows, 0), std::max(action_rows, 0), std::max(imperfection_rows, 0)};
    int64_t n_entries = std::max(entries, 0);
    if (want[0] + want[1] + want[2] > INT32_MAX / int64_t(sizeof(TROV_LGRP_FACTOR_ROW))) return 0;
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
    std::fprintf(stream, "%d %d %d %d %d %d %d %d %d %d %d\n", kVersion, r->n_generated, r->n_entries, r->mode,
                 r->limit_state, r->combination, r->allow_no_imperfection, r->allow_several_imperfections,
                 r->leading_must_be_unfavourable, r->all_variable_together, r->imperfection_signs);
    for (int i = 0; i < r->n_entries; ++i)
        std::fprintf(stream, "%d %d %d %d\n", r->entries[i][0], r->entries[i][1], r->entries[i][2], r->entries[i][3]);
    std::fprintf(stream, "%d %d %d %d %d\n", r->n_load_case_rows, r->n_action_rows, r->automatic,
                 r->situation_or_per_action, r->n_imperfection_rows);
    for (int i = 0; i < rows_of(r); ++i) {
        const TROV_LGRP_FACTOR_ROW& row = r->rows[i];
        std::fprintf(stream, "%d %d %.4f %.4f %.4f %.4f\n", row.number, row.valid, row.lead, row.accompany,
                     row.unfavourable, row.favourable);
    }
    return std::ferror(stream) ? 0 : 1;
}

void* TROV_LGRP_FCT_0_lies(FILE* stream, void*, EinwirkungsGruppe*)
{
    int32_t head[11] = {};
    for (int i = 0; i < 10; ++i)
        if (!extr::scan_int(stream, &head[i])) return nullptr;
    int32_t version = head[0];
    if (version > kVersion) return nullptr;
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
    for (int i = 0; i < 8; ++i) *values[i] = head[3 + i];
    if (version < 4) rule->imperfection_signs = 0;
    rule->automatic = counts[2];
    rule->situation_or_per_action = counts[3];
    if (!entries.empty()) std::memcpy(rule->entries, entries.data(), entries.size() * sizeof(int32_t));
    if (!rows.empty()) std::memcpy(rule->rows, rows.data(), rows.size() * sizeof(TROV_LGRP_FACTOR_ROW));
    return rule;
}
