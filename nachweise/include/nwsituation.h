// Design situations and factor sets: which tables of partial factors and
// combination coefficients apply to a verification (by standard, limit
// state, combination, variant and kind, and by the special and earthquake
// loads selected), the warnings about the design situation a selection
// causes, and the factor records of the selected actions or load cases.
#pragma once
#include <cstdint>

struct NACHWEIS_RECORD;

struct FACTOR_RECORD {
    int32_t number; // action or load-case number
    double lead;
    double accompany;
    double unfavourable;
    double favourable;
};

// 1 while the generation computes factors: no warning is shown.
extern int Suppress_Situation_Messages;
// Non-zero: the DIN1045 psi tables with snow replace the plain ones. It is
// the "Snow" value of the global factors (the model's), under this name.
extern int& Snow_Psi_Variant;
// 2: the ..._nor1 tables, 3: the ..._nor2 tables, otherwise ..._norm.
extern int DIN1045_Variant;
// Counts as one selected special load (the model's accidental extremisation).
extern int Force_Special_Situation;

// Records are allocated cleared; the caller frees them with this.
void Free_Factor_Records(FACTOR_RECORD* records);

FACTOR_RECORD* Compute_Situation_Factors(NACHWEIS_RECORD* verification, int* count, int standard,
                                         int per_load_case, int limit_state, int combination,
                                         int variant);
FACTOR_RECORD* Compute_Kind_Factors(NACHWEIS_RECORD* verification, int* count, int* standard,
                                    int* by_action_code, int* limit_state, int* combination);
FACTOR_RECORD* Check_Special_And_Earthquake(NACHWEIS_RECORD* verification, int* count, int report);
FACTOR_RECORD* Build_Factor_Records(int per_load_case, const double* inf, const double* sup,
                                    const double* lead_psi, const double* accompany_psi, int* count,
                                    int keep_all);
int Factor_Records_Differ(const FACTOR_RECORD* a, int count_a, const FACTOR_RECORD* b, int count_b);
