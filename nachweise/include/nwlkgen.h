// The automatic generation of load collectives from a generation rule: the
// rule's entries and options applied to the selection lists, the factor
// tables (automatic or the rule's own rows), the stepper over every
// admissible combination of load-case states, alternatives and
// imperfections, the filters, the three combination procedures, and the
// collecting verification "<automatisch generiert>" that receives what is
// kept.
#pragma once
#include "nwgen.h"
#include "nwmodel.h"

#include <cstdint>

struct RB_TREE;

struct FACTOR_ROW {
    int32_t number;
    int32_t valid; // 0: no factors
    char name[31];
    double lead;         // combination coefficient when the row's action leads
    double accompany;    // ... when it accompanies
    double unfavourable; // partial factor, unfavourable state
    double favourable;   // partial factor, favourable state
};

constexpr int MAX_ALT_GROUPS = 250;
constexpr int N_COUPLING_GROUPS = 9;

// A member of a coupling list: kind 2 load case, 3 imperfection (0 ends
// the list); index into the selection list of that kind.
struct COUPLING_MEMBER {
    int32_t kind;
    int32_t index;
};

extern FACTOR_ROW* Load_Case_Factors;
extern int N_Load_Case_Factors;
extern FACTOR_ROW* Action_Factors;
extern int N_Action_Factors;
extern FACTOR_ROW* Imperfection_Factors;
extern int N_Imperfection_Factors;

extern int Automatic_Factors;
extern int Factors_Per_Action;
extern int Design_Situation;
extern int Has_Special_Action;
extern int Has_Earthquake_Action;

extern int Gen_Mode;
extern int Gen_Limit_State;
extern int Gen_Combination;
extern int Gen_Allow_No_Imperfection;
extern int Gen_Allow_Several_Imperfections;
extern int Gen_Imperfection_Signs;
extern int Gen_Leading_Unfavourable;
extern int Gen_All_Variable_Together;
extern int Gen_Verification_Index;
// 1 when the current verification's kind uses imperfections (value 12 of
// its definition is 2); set by Prepare_Lkom_Generation.
extern int Gen_Uses_Imperfections;

extern RB_TREE* LKOM_RBTree;
extern int Use_RBTree;
extern int N_GENERATED_LKOMS_EXIST;
extern int MAX_GENERATED_LKOMS;

extern int N_Alt_Groups;
extern int Alt_Count[MAX_ALT_GROUPS + 1];
extern int Alt_Position[MAX_ALT_GROUPS + 1];
extern COUPLING_MEMBER* Coupling_Lists[N_COUPLING_GROUPS];
extern int Coupling_Constraint[N_COUPLING_GROUPS];

// What the last generation did: combinations visited, whether it stopped
// at the limit, and whether Esc ended it.
extern long long Gen_Combinations_Visited;
extern int Gen_Limit_Reached;
extern int Gen_Interrupted;
// Combinations between two looks at the keyboard during the enumeration.
extern int Gen_Key_Poll_Interval;
// 1: no tree is made, duplicates are found by the linear scan (as when the
// tree cannot be made).
extern int Gen_No_RBTree;

// The collecting verification (set up by the first Prepare_Lkom_Generation).
NACHWEIS_RECORD* Auto_Lkom_Verification(void);

LKOM_GEN_RULE* Store_Generation_Rule(NACHWEIS_RECORD* verification, LKOM_GEN_RULE* rule);
void Apply_Generation_Rule(LKOM_GEN_RULE* rule);
void Build_Factor_Tables(void);
void Restore_Rule_Factor_Rows(LKOM_GEN_RULE* rule);
void Store_Rule_Factor_Rows(LKOM_GEN_RULE* rule);
void Compute_Automatic_Factors(void);
void Get_Load_Case_Factors(int index, double* lead, double* accompany, double* unfavourable,
                           double* favourable);
void Do_Generate_Lkoms(void);
void Generate_Lkoms_Keeping_Selection(void);
void Prepare_Lkom_Generation(void);
// Frees the factor tables, the coupling lists and the collected
// collectives and puts the options back as at the start (at the end of a
// run, between tests).
void Free_Generation_Tables(void);

// The stepper and the filters, open for tests and the benchmark.
int Next_Load_Case_Combination(int first);
void Disable_Load_Cases_Of_Inactive_Folders(void);
int Check_State_Constraints(void);
int Check_Coupling_Groups(int leading); // leading: action index, -1 none
int Check_Imperfection_Count(void);
int Check_Single_Leading_Action(int action_index);
int Check_Leading_Unfavourable(int action_index);

LKOM_RECORD* Create_Auto_Lastkollektiv(int n, int leading);
int Keep_Generated_Lkom(void);
int Compare_Generated_Lkoms(const void* a, const void* b);
