// The kind payloads beyond the plain load-collective group: the
// generation-rule payload of a load-collective group (kind id 100), the
// verification-group payload with the global factors (id 100) and the
// verification payload with its extension (id 0).
//
// The generation-rule text stores its factor rows in this order: the
// load-case rows, then the action rows, then the imperfection rows. Readers
// of the program's own copy of a rule must take them in the same order.
#pragma once
#include "nachweis.h"

// ---- Generation rule (load-collective group, id 100) -----------------------------
struct TROV_LGRP_FACTOR_ROW {
    int32_t number;
    int32_t valid;
    float lead, accompany, unfavourable, favourable;
};

struct TROV_LGRP {
    int32_t id;      // 100
    int32_t version; // 4 when made
    int32_t flags;   // bit 0: the load collectives have been generated
    int32_t n_generated;
    int32_t n_entries;
    int32_t mode, limit_state, combination, allow_no_imperfection, allow_several_imperfections,
        leading_must_be_unfavourable, all_variable_together, imperfection_signs;
    int32_t (*entries)[4];
    int32_t n_load_case_rows, n_action_rows, n_imperfection_rows;
    int32_t automatic, situation_or_per_action;
    TROV_LGRP_FACTOR_ROW* rows; // load cases, actions, imperfections
    CALC_LGRP* generated;       // owned; null until generated
};

extern const KIND_FCT TROV_LGRP_FCT_0;

TROV_LGRP* CREATE_TROV_LGRP_FCT_0(int entries, int load_case_rows, int action_rows, int imperfection_rows);
// Negative counts as 0; the leading rows of each part are kept. 1, or 0 when
// memory runs out (the object unchanged).
int RESIZE_TROV_LGRP_FCT_0(TROV_LGRP* rule, int entries, int load_case_rows, int action_rows,
                           int imperfection_rows);
void TROV_LGRP_FCT_0_destroy(void* payload, const KIND_FCT* table);
void DESTROY_TROV_LGRP_FCT_0(TROV_LGRP* rule);
void* TROV_LGRP_FCT_0_lies(FILE* stream, void* group, EinwirkungsGruppe* actions);
// Generates the group's load collectives (and with all those of every
// other rule group not yet generated) through the program's own model:
// the export file's actions and verifications as texts into the model,
// the model brought up to date, the rule's load-group text read back into
// the payload. Nothing when already generated. 1 when every step worked.
int Build_Load_Groups(LastkollektivGruppe* group, TROV_LGRP* rule, int all);
// The rule text in version 4; 0 for a payload of another id or a stream error.
int Write_TROV_LGRP_FCT_0(FILE* stream, const void* rule, const KIND_FCT* table);

// ---- Verification-group payload (id 100) -------------------------------------------
struct TROV_NACHWEIS_GRUPPE_RECORD {
    int32_t snow;
    int32_t para_int[2];
    double para[8];
    int32_t holz_int[4];
    double holz[9];
    int32_t more_int;
    double more[6];
};

extern const KIND_FCT TROV_NACHWEIS_GRUPPE;
extern const TROV_NACHWEIS_GRUPPE_RECORD TROV_NACHWEIS_GRUPPE_DEFAULT;

void* TROV_NACHWEIS_GRUPPE_create(void* owner);
void TROV_NACHWEIS_GRUPPE_destroy(void* payload, const KIND_FCT* table);
void* TROV_NACHWEIS_GRUPPE_lies(FILE* stream, void* group, EinwirkungsGruppe* actions);
// Version 2; null writes the defaults. 1, or 0 on a stream error.
int Write_TROV_NACHWEIS_GRUPPE(FILE* stream, const TROV_NACHWEIS_GRUPPE_RECORD* payload);

// ---- Verification payload (id 0) ---------------------------------------------------------
constexpr int TROV_SETTINGS_WIDTH = 12;
constexpr int TROV_ELEMENT_WIDTH = 2;

// Settings rows belong to the extremisations and then the load collectives
// by position; int 0 repeats the record's number, int 1 is the index of
// its first element row. Element rows: target number and weight flag.
struct Trov_Nachweis_Data {
    int32_t n_settings;
    int32_t capacity_settings;
    int32_t (*settings)[TROV_SETTINGS_WIDTH];
    int32_t n_elements;
    int32_t capacity_elements;
    int32_t (*elements)[TROV_ELEMENT_WIDTH];
};

struct NACHWEIS_KIND_RECORD {
    int32_t n_extra; // extra ints of a payload of that kind
};
typedef const NACHWEIS_KIND_RECORD* (*NACHWEIS_KIND_RECORD_FCT)(int kind);

struct Nachweis_Data {
    int32_t kind;
    int32_t n_double;
    double* doubles; // one block: doubles, ints, extra ints
    int32_t n_int;
    int32_t* ints;
    int32_t* extra;
    const NACHWEIS_KIND_RECORD* kind_record;
    Trov_Nachweis_Data* extension; // owned
};

extern const KIND_FCT NACHWEIS_DATA_FCT_0;

Nachweis_Data* Create_Nachweis_Data(int kind, int n_double, int n_int, NACHWEIS_KIND_RECORD_FCT kind_record);
void Destroy_Nachweis_Data(Nachweis_Data* data);
Trov_Nachweis_Data* Create_Trov_Nachweis_Data(void);
void Destroy_Trov_Nachweis_Data(Trov_Nachweis_Data* data);
// New rows are the default rows; 1, or 0 when memory runs out.
int Resize_Trov_Nachweis_Data(Trov_Nachweis_Data* data, int rows);
int Resize_Trov_Nachweis_Data_LkSup(Trov_Nachweis_Data* data, int rows);
// The default row {-1 ten times, 0, 0} when out of range.
const int32_t* Get_Settings_Row(const Trov_Nachweis_Data* data, int index);
// The element rows of settings row index; null when its start is out of range.
const int32_t (*Get_Element_Rows(const Trov_Nachweis_Data* data, int index))[TROV_ELEMENT_WIDTH];
// The verification data text; null writes an empty payload. 1, or 0 on a
// stream error.
int Write_Nachweis_Data(FILE* stream, const Nachweis_Data* data);
// Reads into the payload; a conversion failure ends the read and what was
// read stays. 1 when the whole text read.
int Read_Nachweis_Data(FILE* stream, Nachweis_Data* data);
