// The safety-factor rules of road bridges: by the verification's type code
// and the bridge action code of a load case's folder (101 to 127), the four
// factors of a factor record (lead, accompany, unfavourable, favourable).
// Fixed tables, built-in road-bridge values, or the current national annex
// document (its EN 1990 bridge rows and EN 1992 prestress scatter).
#pragma once
#include <cstdint>

struct EC0_PARAMS;

// Design situation of the type codes 61 and 91: 0 persistent and transient,
// 1 accidental, 2 earthquake; -1 (the start) counts as persistent.
extern int Rule_Situation;
// Load cases whose folder has the action code 108 (possible settlement);
// counted anew by every call of the dispatcher.
extern int Possible_Settlement_Count;

// The rule context every rule prepares: the prestress scatter factors and,
// for the national-annex rules, the current document's EN 1990 section
// (null for the built-in rules, whose road-bridge values stand in their
// tables as numbers).
struct RULE_CONTEXT {
    double r_sup_pretensioned, r_sup_post, r_inf_pretensioned, r_inf_post;
    const EC0_PARAMS* ec0;
};
extern RULE_CONTEXT Rule_Context;

// Writes the four factors; the answer carries no meaning. Every factor is
// 0 first: a rule that sets none leaves "does not act".
int Choose_Action_Code_Factors(int type_code, int action_code, const int32_t* properties,
                               double* lead, double* accompany, double* unfavourable,
                               double* favourable);
// Stores the situation only under the applications 114 and 115; answers
// the application number.
int Set_Rule_Situation(int situation);
// Where the application number comes from (the current object); a test or
// a tool may stand in.
extern int32_t (*Rule_Application_Number)(void);

void Prepare_Builtin_Bridge_Factors(void);
void Prepare_NAD_Bridge_Factors(void);

// The type codes the dispatcher knows, in table order; how many (at most
// max are written).
int Rule_Dispatch_Type_Codes(int* codes, int max);

// The rules (each writes all four factors unless its table says otherwise).
typedef double* RULE_OUT;
void Rule_Builtin_Persistent(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                             RULE_OUT favourable, int action_code);
void Rule_Builtin_Accidental(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                             RULE_OUT favourable, int action_code);
void Rule_Builtin_Earthquake(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                             RULE_OUT favourable, int action_code);
// Those read the type code (which table) and the property values.
typedef void (*RULE_FCT)(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                         RULE_OUT favourable, int action_code, int type_code,
                         const int32_t* properties);
void Rule_Builtin_Nonfrequent(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_Builtin_Frequent(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_Builtin_Quasi_Permanent(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_Builtin_Characteristic(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_Builtin_Frequent_Scatter(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int,
                                   const int32_t*);
void Rule_Builtin_Temperature_Prestress(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int,
                                        const int32_t*);
void Rule_Builtin_Quasi_Permanent_Reduced(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int,
                                          const int32_t*);
void Rule_Builtin_Wind_Only(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_NAD_Persistent(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                         RULE_OUT favourable, int action_code);
void Rule_NAD_Accidental(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                         RULE_OUT favourable, int action_code);
void Rule_NAD_Earthquake(RULE_OUT lead, RULE_OUT accompany, RULE_OUT unfavourable,
                         RULE_OUT favourable, int action_code);
void Rule_NAD_Frequent(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_NAD_Characteristic(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_NAD_Quasi_Permanent(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_NAD_Quasi_Permanent_Reduced(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int,
                                      const int32_t*);
void Rule_NAD_Traffic_Reduced(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int, const int32_t*);
void Rule_NAD_Temperature_Prestress(RULE_OUT, RULE_OUT, RULE_OUT, RULE_OUT, int, int,
                                    const int32_t*);
