// A generation rule of load collectives as the program keeps it: which
// actions, load cases and imperfections take part (the entries), the
// options of the combination procedure and, when its factors are not taken
// automatically, its own factor rows.
#pragma once
#include <cstdint>
#include <cstdio>

struct NACHWEIS_RECORD;

// kind 1 action, 2 load case, 3 imperfection.
struct LKOM_RULE_ENTRY {
    int32_t kind;
    int32_t number;
    int32_t value1;
    int32_t value2;
};

struct RULE_FACTOR_ROW {
    int32_t number;
    int32_t valid;
    double lead, accompany, unfavourable, favourable;
};

struct LKOM_GEN_RULE {
    char name[31];
    int32_t number;
    int32_t n_generated;
    int32_t n_entries;
    int32_t n_load_case_rows, n_action_rows, n_imperfection_rows;
    int32_t automatic;
    int32_t situation_or_per_action;
    int32_t mode;
    int32_t limit_state;
    int32_t combination;
    int32_t allow_no_imperfection;
    int32_t allow_several_imperfections;
    int32_t imperfection_signs;
    int32_t leading_must_be_unfavourable;
    int32_t all_variable_together;
    LKOM_RULE_ENTRY* entries;
    RULE_FACTOR_ROW* load_case_rows;
    RULE_FACTOR_ROW* action_rows;
    RULE_FACTOR_ROW* imperfection_rows;
    NACHWEIS_RECORD* owner;
    LKOM_GEN_RULE* previous;
    LKOM_GEN_RULE* next;
};

// Replaces the rule's factor rows by those of the text: one line with the
// load-case, action and imperfection row counts between the two switches,
// then the rows. The load-case rows come first, then the action rows, then
// the imperfection rows, the order in which every writer puts them. A row
// that does not convert keeps the rows before it (the count is cut). 1 when
// the whole text read.
int Read_Generation_Rule(FILE* stream, LKOM_GEN_RULE* rule);
// Frees the entries and the three row arrays (not the record).
void Free_Generation_Rule_Arrays(LKOM_GEN_RULE* rule);
