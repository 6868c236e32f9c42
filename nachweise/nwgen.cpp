// The factor rows of a generation rule as the verification text carries
// them.
#include "nwgen.h"

#include "ptrarr.h"

#include <cstdlib>

namespace {

// Reads the five-number head of a generation rule and its three blocks of factor rows from a text
// stream, and frees them again. Read_Generation_Rule calls read_rows once per block with one
// shared ok flag, so the first bad row leaves the later blocks empty. The row arrays belong to the
// rule and are released by Free_Generation_Rule_Arrays or by the next read into the same rule.
const char* const kModule = "nwgen";

// Reads up to n rows into a new array; *read gets how many converted.
RULE_FACTOR_ROW* read_rows(FILE* stream, int n, int* read, bool* ok) {
    *read = 0;
    if (n <= 0 || !*ok) return nullptr;
    // Counts come from the text: the array grows as rows arrive.
    RULE_FACTOR_ROW* rows = nullptr;
    int capacity = 0;
    for (int i = 0; i < n; ++i) {
        RULE_FACTOR_ROW row{};
        if (std::fscanf(stream, "%d%d%lf%lf%lf%lf", &row.number, &row.valid, &row.lead,
                        &row.accompany, &row.unfavourable, &row.favourable) != 6) {
            *ok = false;
            break;
        }
        if (*read == capacity) {
            // Capacity goes 8, 16, 32: a head that claims a million rows but brings three costs
            // one block of eight.
            int grown = capacity ? capacity * 2 : 8;
            auto* bigger = static_cast<RULE_FACTOR_ROW*>(Realloc_With_Source(
                kModule, __LINE__, __func__, rows, sizeof(RULE_FACTOR_ROW) * size_t(grown)));
            if (!bigger) {
                *ok = false;
                break;
            }
            rows = bigger;
            capacity = grown;
        }
        rows[(*read)++] = row;
    }
    return rows;
}

} // namespace

void Free_Generation_Rule_Arrays(LKOM_GEN_RULE* rule) {
    if (!rule) return;
    Free_With_Source(kModule, __LINE__, __func__, rule->entries);
    Free_With_Source(kModule, __LINE__, __func__, rule->load_case_rows);
    Free_With_Source(kModule, __LINE__, __func__, rule->action_rows);
    Free_With_Source(kModule, __LINE__, __func__, rule->imperfection_rows);
    rule->entries = nullptr;
    rule->n_entries = 0;
    rule->load_case_rows = rule->action_rows = rule->imperfection_rows = nullptr;
    rule->n_load_case_rows = rule->n_action_rows = rule->n_imperfection_rows = 0;
}

// The rule must come with valid or null row pointers, since they are freed first; entries is left
// alone. After a bad row the rule keeps the rows read before it, with matching counts.
int Read_Generation_Rule(FILE* stream, LKOM_GEN_RULE* rule) {
    if (!stream || !rule) return 0;
    Free_With_Source(kModule, __LINE__, __func__, rule->load_case_rows);
    Free_With_Source(kModule, __LINE__, __func__, rule->action_rows);
    Free_With_Source(kModule, __LINE__, __func__, rule->imperfection_rows);
    rule->load_case_rows = rule->action_rows = rule->imperfection_rows = nullptr;
    rule->n_load_case_rows = rule->n_action_rows = rule->n_imperfection_rows = 0;
    rule->automatic = 1;
    rule->situation_or_per_action = 1;
    int v[5] = {0, 0, 1, 1, 0};
    // The counts are the first, second and fifth number: "2 1 0 1 3" means two load-case rows, one
    // action row and three imperfection rows, with automatic 0 and situation_or_per_action 1.
    int n = std::fscanf(stream, "%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (n != 5) return 0;
    rule->automatic = v[2];
    rule->situation_or_per_action = v[3];
    // Load-case rows first: the order every writer of the text uses.
    bool ok = true;
    int got = 0;
    rule->load_case_rows = read_rows(stream, v[0], &got, &ok);
    rule->n_load_case_rows = got;
    rule->action_rows = read_rows(stream, v[1], &got, &ok);
    rule->n_action_rows = got;
    rule->imperfection_rows = read_rows(stream, v[4], &got, &ok);
    rule->n_imperfection_rows = got;
    return ok ? 1 : 0;
}
