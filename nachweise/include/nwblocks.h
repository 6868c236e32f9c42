// Timber verifications write their load collectives and extremisations
// into the load-group text together with a parameter block: the material
// factor, the modification factor kmod of the load duration and, for
// deflections, the creep factor kdef. The older timber rules take their
// values from the verification text, the EN 1995 rules from the current
// national annex.
#pragma once
#include <cstdio>

struct NACHWEIS_RECORD;
struct LKOM_RECORD;
struct EXTR_RECORD;
struct EINWIRKUNG_ITEM;

double EC5_Kmod_Of_Action(const EINWIRKUNG_ITEM* action);
double Old_Kmod(int duration_class);
double Max_Kmod_Of_Lkom(const LKOM_RECORD* collective);
double Max_Old_Kmod_Of_Lkom(const LKOM_RECORD* collective);
// The action of a type (100 earthquake, 99 special load) among the
// elements of an extremisation; null when none.
const EINWIRKUNG_ITEM* Find_Earthquake_Action_Of_Lkom(const EXTR_RECORD* extremisation);
const EINWIRKUNG_ITEM* Find_Special_Action_Of_Lkom(const EXTR_RECORD* extremisation);

// Generated load collectives (type codes 121/125, 221/225, 224).
void Write_Old_Timber_Block(FILE* out, const NACHWEIS_RECORD* v, const LKOM_RECORD* l, int flags);
void Write_EC5_Timber_Block(FILE* out, const NACHWEIS_RECORD* v, const LKOM_RECORD* l, int flags);
void Write_EC5_Fire_Block(FILE* out, const NACHWEIS_RECORD* v, const LKOM_RECORD* l, int flags);
// Extremisations (type codes 121, 122, 123, 221, 222, 224).
void Write_Old_Timber_Cases(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags);
void Write_Old_Deflection_Block(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x,
                                int flags);
void Write_Creep_Scaled_Rows(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags);
void Write_EC5_Timber_Cases(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags);
void Write_EC5_Deflection_Block(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x,
                                int flags);
void Write_EC5_Fire_Rows(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags);

// The writer of the verification's type code; 1 when it has one (the
// record was written), 0 for the type codes written without a block.
int Write_Lkom_With_Block(FILE* out, const NACHWEIS_RECORD* v, const LKOM_RECORD* l, int flags);
int Write_Extr_With_Block(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags);
