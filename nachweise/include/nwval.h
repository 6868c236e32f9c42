// The built-in tables of partial safety factors (gamma, six values, one per
// action type) and combination coefficients (psi, eleven values, one per
// coefficient class) and their override file "nachweis.val" in the
// component's private data path.
#pragma once

constexpr int NACHWEIS_VAL_TABLES = 45;

struct NACHWEIS_VAL_TABLE {
    const char* word; // control word, colon included
    int count;        // 6 or 11
    double* values;
};

// The 45 overridable tables in the order their control words are tried.
extern const NACHWEIS_VAL_TABLE Nachweis_Val_Tables[NACHWEIS_VAL_TABLES];
// The table of a control word; null when there is none.
double* Nachweis_Val_Table(const char* word);

// Five fixed tables, not overridable.
extern const double Eurocode_gamma_inf_earthquake[6];
extern const double Eurocode_gamma_sup_earthquake[6];
extern const double Eurocode_psi_earthquake[11];
extern const double Eurocode_gamma_inf_service[6];
extern const double Eurocode_gamma_sup_service[6];

// Reads the file when it exists; called by Read_Nachweis_Def.
void Read_Nachweis_Val(void);
// 1 when the line begins with the control word (whether its values could
// be read or not), else 0.
int Read_Nachweis_Val_Values(const char* line, const char* word, double* table, int count);
// Puts every table back to its built-in values.
void Reset_Nachweis_Val(void);
