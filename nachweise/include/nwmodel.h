// The program's own model of actions and verifications: global doubly
// linked lists of records with fixed-size, blank-padded names, filled by
// the readers of the verification and action texts (nwtexts.h) and used by
// the selection lists, the generation of load collectives and the factor
// rules.
#pragma once
#include "nwgen.h"

#include <cstdint>
#include <cstdio>

struct NACHWEIS_DEFINITION;

// The element of a load collective: target (load case, or minus the
// imperfection number), weight flag, coefficient, factor and their product.
struct LKOM_ELEMENT {
    int32_t number;
    int32_t weight_flag;
    double factor; // combination coefficient
    double gamma;  // partial factor
    double product;
};

struct EXTR_ELEMENT {
    int32_t number;
    double values[4];
};

struct EXTR_RECORD {
    char name[31];
    int32_t number;
    int32_t n_elements;
    int32_t extr_class;     // 1 automatic, 2 user-defined
    int32_t automatic_kind; // class 1: 1, 2, 4 or 8
    int32_t settings[10];
    NACHWEIS_RECORD* owner;
    EXTR_ELEMENT* elements;
    EXTR_RECORD* previous;
    EXTR_RECORD* next;
};

struct LKOM_RECORD {
    char name[31];
    int32_t number;
    int32_t n_elements;
    int32_t settings[10];
    NACHWEIS_RECORD* owner;
    LKOM_ELEMENT* elements;
    LKOM_RECORD* previous;
    LKOM_RECORD* next;
};

struct NACHWEIS_RECORD {
    char name[51];
    char* comment;
    int32_t number;
    int32_t kind;
    int32_t property_flag;
    int32_t reserved[3];
    int32_t* lists[3]; // each: count, then the values; null when empty
    int32_t properties[20];
    int32_t n_extr, n_lkom, n_rules;
    int32_t state;
    NACHWEIS_DEFINITION* definition;
    EXTR_RECORD *extr_first, *extr_last;
    LKOM_RECORD *lkom_first, *lkom_last;
    LKOM_GEN_RULE *rule_first, *rule_last;
    NACHWEIS_RECORD* previous;
    NACHWEIS_RECORD* next;
};

struct EINWIRKUNG_RECORD {
    char name[25];
    char* comment;
    int32_t ID;
    int32_t number;
    int32_t type; // 1 to 5; 6 accidental; 7 earthquake
    int32_t subtype;
    int32_t flag;
    int32_t derive;
    int32_t code; // 0 to 4
    int32_t kind;
    EINWIRKUNG_RECORD* previous;
    EINWIRKUNG_RECORD* next;
};

struct ORDNER_RECORD {
    char name[32];
    char* comment;
    int32_t folder_class; // 0, 1, 2
    int32_t value;
    int32_t position;
    int32_t kind;
    ORDNER_RECORD* link;
    EINWIRKUNG_RECORD* action;
    ORDNER_RECORD* previous;
    ORDNER_RECORD* next;
};

struct LASTFALL_RECORD {
    char name[25];
    char* comment;
    int32_t ID;
    int32_t number;
    int32_t lf_class;
    int32_t subclass;
    int32_t hook_value;
    ORDNER_RECORD* folder;
    EINWIRKUNG_RECORD* action;
    LASTFALL_RECORD* previous;
    LASTFALL_RECORD* next;
};

struct IMPERFEKTION_ROW {
    int32_t value;
    double x;
};

struct IMPERFEKTION_RECORD {
    char name[25];
    char* comment;
    int32_t ID;
    int32_t number;
    int32_t kind;
    int32_t n_rows;
    int32_t int1, int2;
    double double1, double2;
    IMPERFEKTION_ROW* rows;
    IMPERFEKTION_RECORD* previous;
    IMPERFEKTION_RECORD* next;
};

// The global factor settings of the verification text.
struct NACHWEIS_GLOBALS {
    int32_t snow;
    int32_t para_int[2];
    double para[8];
    int32_t holz_int[4];
    double holz[9];
    int32_t more_int;
    double more[6];
    int32_t rest;
    int32_t rest_value;
};

typedef int (*LASTFALL_HOOK_FCT)(int32_t ID);

struct NACHWEIS_MODEL {
    NACHWEIS_RECORD *first, *last;
    EINWIRKUNG_RECORD *actions_first, *actions_last;
    ORDNER_RECORD *folders_first, *folders_last;
    LASTFALL_RECORD *cases_first, *cases_last;
    IMPERFEKTION_RECORD *imperfections_first, *imperfections_last;
    int32_t n_verifications;
    int32_t n_actions, n_folders, n_cases, n_imperfections;
    int32_t action_ids, case_ids, imperfection_ids; // ID counters
    int32_t reserved;
    char alt_names[11][46];
    NACHWEIS_GLOBALS globals;
    LASTFALL_HOOK_FCT hook;
};

extern NACHWEIS_MODEL Model;
// The default global factors (those of the verification group's payload).
void Reset_Nachweis_Globals(void);

// ---- Creation (null after the allocation message) ----------------------------
NACHWEIS_RECORD* New_Nachweis_Record(void);
EXTR_RECORD* New_Extremierung_Record(NACHWEIS_RECORD* verification);
EXTR_RECORD* New_Extremierung_Record_First(NACHWEIS_RECORD* verification);
LKOM_RECORD* New_Lastkollektiv_Record(NACHWEIS_RECORD* verification);
LKOM_GEN_RULE* New_Generation_Rule(NACHWEIS_RECORD* verification);
EINWIRKUNG_RECORD* New_Einwirkung_Record(void);
ORDNER_RECORD* New_Ordner_Record(void);
LASTFALL_RECORD* New_Lastfall_Record(void);
IMPERFEKTION_RECORD* New_Imperfektion_Record(void);

// ---- Freeing -------------------------------------------------------------------
void Free_Extr(EXTR_RECORD* extremisation);
void Free_Lastkollektiv_Record(LKOM_RECORD* collective);
void Free_Generation_Rule(LKOM_GEN_RULE* rule);
// Unlinks one verification from the model and frees it with its lists.
void Free_Nachweis_Record(NACHWEIS_RECORD* verification);
void Free_Verification_Model(void);
void Free_Action_Model(void);

// ---- Look-ups ----------------------------------------------------------------------
int Index_of_Nachweis_Record(const NACHWEIS_RECORD* verification);
int Max_Rule_Number(const NACHWEIS_RECORD* verification);
EINWIRKUNG_RECORD* Get_Einwirkung_Record(int index);
int Index_of_Einwirkung_Record(const EINWIRKUNG_RECORD* action);
ORDNER_RECORD* Get_Ordner_Record(int index);
int Folder_Key(const ORDNER_RECORD* folder);
int Count_Lastfaelle_in_Folder_Key(int key);
int Count_Folders_with_Key(int key);

struct EINWIRKUNG_ITEM;
struct LKOM_RECORD;
double Psi2_of_Action(const EINWIRKUNG_ITEM* action);
double Psi2_of_Action_Snow(const EINWIRKUNG_ITEM* action);
// Rows of (number, pair, alternative pair): for fire situations the
// current annex may choose the alternative coefficients.
struct EC0_ALTERNATIVE_ROW {
    int32_t number;
    double pair[2];
    double alternative[2];
};
void Apply_EC0_Alternatives(int by_load_case, EC0_ALTERNATIVE_ROW* rows, int count);
int Has_Earthquake_Load_Case(const LKOM_RECORD* collective);
int Has_Accidental_Load_Case(const LKOM_RECORD* collective);

// ---- Model operations ------------------------------------------------------------------
int Derived_Action_Code(int type, int subtype);
void Derive_Action_Codes(void);
// Hands the action model to the selection lists and numbers the
// alternative groups.
void Publish_Action_Model(int flag);
// The chosen number lists of the definition's list entries. 1 when
// anything changed.
int Update_Chosen_Number_Lists(void);
// The verification model brought up to date: the automatic (class 1)
// extremisations get their elements from the factors of their
// verification's kind, every generation rule generates anew and stores
// its count, then the chosen number lists. 1 when anything changed;
// nothing without load cases in the selection lists.
int Update_Verification_Model(void);
// The load-group text of rule rule_index (from 0) of verification
// verification_index (from 0, in the model): generated anew and written
// with the parameter blocks of timber verifications. The number of
// collectives; 0 when the rule is not there or generates none.
int Write_Rule_Load_Groups(int verification_index, int rule_index, FILE* stream);
