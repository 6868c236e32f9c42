// National annex documents (NAD): the nationally determined Eurocode
// parameters of one country or of the user, as the forces selection and the
// annex editor share them. A document holds an EN 1990 section (EC0), the
// EN 1991 wind and snow tables (EC1, kept in table files of their own) and
// the material sections EC2, EC3, EC5, EC6 and EC9.
//
// Every section carries its own version: readers accept every older version
// and take only the values that version carries; writers always write the
// newest. Readers take CR LF and LF line ends; writers write LF.
//
// Files: shipped documents "%s\NAD\%s.NAD" under DATA, user documents
// "%s\NADS\%d.NAD" under DRAM, the table files "NAD\BRAX-Tabs.def" and
// "NAD\BRAX-Tabs.val" under DATA and "BRAX-NADs.def" under DRAM. Paths are
// system paths and found without regard to case.
#pragma once
#include <cstdint>
#include <cstdio>

// ---- EN 1990 -------------------------------------------------------------------
// Design situations: 0 persistent/transient, 1 accidental, 2 earthquake,
// 3 serviceability and fatigue.
struct EC0_PARAMS {
    int32_t version;
    double building_factors[4][7][2]; // [situation][action type] (sup, inf)
    double building_psi[12][4];       // psi0, psi1, psi2, psi2,E per category
    double bridge_factors[4][15][2];  // [situation][action type] (sup, inf)
    double bridge_psi[53][3];         // rows 0..51 psi0..psi2; 52: factor a
};

// ---- EN 1991 tables ----------------------------------------------------------------
struct EC1_TABLE {
    char* title;
    char* remark;
    char* data_set_name; // null until a values block names it
    char* number_format; // one floating conversion
    int32_t columns;
    int32_t rows;
    int32_t loaded;
    int32_t x1, y1, x2, y2;
    int32_t first_dx, first_dy;
    int32_t column_pitch, row_pitch;
    double* values; // rows x columns, row by row
};

struct EC1_TABLES {
    int32_t source; // 2 with the document's table-source flag set, else 1
    int32_t fire_psi_index_variable;
    int32_t fire_psi_index_wind;
    int32_t snow_switch[10];
    EC1_TABLE* table[10]; // slots 1..10; null without definition
};

// ---- EN 1992 -----------------------------------------------------------------------
struct EC2_PARAMS {
    int32_t na_switch;
    int32_t version;
    char exposure_class_name[12][5];
    char joint_name[4][11];
    char situation_name[4][21];
    double c_min_dur[12];
    double delta_c_dur_gamma[12];
    double gamma_c[4];
    double gamma_s[4];
    double gamma_c_bridge[4];
    double gamma_s_bridge[4];
    double gamma_c_sls;
    double gamma_s_sls;
    double delta_c_dev;
    double delta_c_dur_st;
    double delta_c_dur_add;
    double alpha_cc;
    double alpha_ct;
    double alpha_cc_pl;
    double alpha_ct_pl;
    double alpha_lcc;
    double alpha_lct;
    double gamma_cE;
    double as_min_beam;
    double as_min_column;
    double as_vmin_wall;
    double as_min_beam_lower;
    double as_min_column_lower;
    double k_redistribution[6];
    double value_v12;
    double C_Rd_c;
    double v_min;
    double k1_shear;
    double nu_shear;
    double nu_torsion;
    double C_lRd_c;
    double v_l_min;
    double k_l1;
    double nu_l_shear;
    double nu_l_torsion;
    double cot_theta_min;
    double cot_theta_max;
    double nu1;
    double nu1_l;
    double alpha_cw;
    double k_flange;
    double joint_c[4];
    double joint_mu[4];
    double joint_nu[4];
    double rho_w_min;
    double cot_theta_f_tension;
    double cot_theta_f_compression;
    double k_p;
    double k3_crack;
    double k4_crack;
    double k1_fatigue;
    double gamma_F_fat;
    double K_system[5];
    double k1_bar_spacing;
    double beta1;
    double beta2;
    double theta0_denominator;
    double fire_lambda_factor;
    double k_fire_section;
    double k_m;
    double lambda_lim;
    double alpha_cc_bridge;
    double alpha_ct_bridge;
    double C_Rd_c_bridge;
    double v_min_bridge;
    double k1_shear_bridge;
    double cot_theta_min_bridge;
    double cot_theta_max_bridge;
    double alpha_cw_bridge;
    double nu1_bridge;
    double k1_fatigue_bridge;
    double k_stress_bridge[5];
    double as_min_column_bridge;
    double as_min_column_lower_bridge;
    double r_sup_pretensioned;
    double r_sup_post;
    double r_inf_pretensioned;
    double r_inf_post;
    // 1: the value is a constant; 2: the factor of the standard's function.
    int32_t as_min_beam_switch;
    int32_t as_min_column_switch;
    int32_t as_vmin_wall_switch;
    int32_t k2_switch;
    int32_t k4_switch;
    int32_t v_min_switch;
    int32_t nu_switch;
    int32_t v_l_min_switch;
    int32_t nu_l_switch;
    int32_t nu1_switch;
    int32_t nu1_l_switch;
    int32_t rho_w_min_switch;
    int32_t fire_lambda_switch;
    int32_t steel_class_fire;
    int32_t hsc_class;
    int32_t lambda_lim_switch;
    int32_t as_min_column_bridge_switch;
    int32_t v_min_bridge_switch;
    int32_t nu1_bridge_switch;
    double value_v1;
    double value_token;
    int32_t mode_v7;
};

// ---- EN 1993, 1995, 1996, 1999 ---------------------------------------------------
struct EC3_1_PARAMS {
    int32_t version;
    double gamma_M0, gamma_M1, gamma_M2;
    double gamma_M0_acc, gamma_M1_acc, gamma_M2_acc;
    int32_t f_modifies_chi_lt;
    double gamma_M_fi;
    double lambda_lt0;
    double beta_lt;
    int32_t f_given;
    double f_factor;
    int32_t kc_from_table;
    double k_c;
};

struct EC3_8_PARAMS {
    int32_t version;
    double gamma_M3, gamma_M4, gamma_M5, gamma_M6_ser, gamma_M7, gamma_M3_ser;
    int32_t shear_lag_note;
    double eta;
    double gamma_Mf[4];
    double gamma_M_ser;
};

struct EC3_PARAMS {
    int32_t na_switch;
    EC3_1_PARAMS part1;
    EC3_8_PARAMS part8;
};

struct EC5_PARAMS {
    int32_t na_switch;
    int32_t version;
    int32_t na_table_na1;
    int32_t na_na11;
    double gamma_M_lvl, gamma_M_particle, gamma_M_hard_fibre, gamma_M_medium_fibre;
    double gamma_M_mdf, gamma_M_soft_fibre, gamma_M_connections, gamma_M_plates;
    double gamma_M_steel, gamma_M_gypsum;
    int32_t na_table_na4;
    int32_t na_table_na15;
    int32_t na_threaded_rods;
    int32_t na_ltb_and_fasteners;
    int32_t spare_int_1, spare_int_2, spare_int_3;
    double gamma_M_solid, gamma_M_glulam, gamma_M_accidental, gamma_M_fire;
    double kmod[5][3]; // [load-duration class][service class]
    double kdef[3];
    double w_limit[3][2]; // w_inst, w_fin, w_net,fin: (normal, cantilever)
    int32_t crack_factor_switch;
    int32_t sls3_switch;
    double k_cr_solid, k_cr_other;
    int32_t na_reduction_9242, na_increase_9242;
    int32_t na_tension_61;
    int32_t na_bolt_hole_86;
    double k_shape_factor, k_shape_max;
    double nci_633_factor;
    double gamma_M_clt;
};

struct EC6_PARAMS {
    int32_t na_switch;
    double gamma_M[4]; // persistent, accidental, earthquake, serviceability
};

struct EC9_PARAMS {
    int32_t na_switch;
    int32_t version;
    double gamma_M1, gamma_M2, gamma_Mp, gamma_Mw, gamma_Ms_ser, gamma_Ms_ult, gamma_Ma,
        gamma_Mp_ser;
    double constant_C;
};

// ---- The document ------------------------------------------------------------------
constexpr int NAD_NAME_LENGTH = 25;

struct NAD_DOCUMENT {
    int32_t national_code; // 18 Deutschland, 19 EC standard, 0..16 flag picture
    int32_t user_flag;     // 1 when loaded from a numbered user file
    int32_t table_source;  // the header's flag word
    char name[NAD_NAME_LENGTH + 1];
    EC0_PARAMS ec0;
    EC1_TABLES ec1;
    EC2_PARAMS ec2;
    EC3_PARAMS ec3;
    EC5_PARAMS ec5;
    EC6_PARAMS ec6;
    EC9_PARAMS ec9;
};

// ---- NAD file and storage ------------------------------------------------------------
int Read_NAD(FILE* stream, NAD_DOCUMENT* document);
int Load_NAD(int number, const char* name, NAD_DOCUMENT* document);
int Write_NAD(FILE* stream, NAD_DOCUMENT* document);
// Writes DRAM's NADS\<number>.NAD through a temporary file renamed over the
// old one; without a document deletes it. 1 on success, 0 on any failure
// (an older file then stays whole).
int Save_User_NAD(int number, NAD_DOCUMENT* document);
// The same for any system path (the migration and the tool use it).
int Write_NAD_File(const char* path, NAD_DOCUMENT* document);
int Safeguard_Proper_Version();
// The next entry of the old single file "NADs-EC2.DEF": its header line
// ("#NAD", national code, name) and its sections, from the standard values
// of every section. 1 when an entry was read, 0 at the end.
int Read_Old_NAD_Entry(FILE* stream, NAD_DOCUMENT* document);
// 1 heading found (stream behind its line), 2 stop marker met, 0 end of
// file (in both latter cases the stream is back where it stood).
int Seek_Section_Or_Stop(FILE* stream, const char* heading, const char* stop, int* version);
// The standard values of every section (EC1 tables excepted) and the
// header of the standard document: code 19, flag 0, the given name.
void Set_Standard_Document(NAD_DOCUMENT* document, const char* name);

// ---- Sections ------------------------------------------------------------------------
int Read_EC0_Section(FILE* stream, EC0_PARAMS* record, int mode);
int Write_EC0_Section(FILE* stream, EC0_PARAMS* record);
void Set_EC0_Defaults(EC0_PARAMS* record);

int Read_EC2_Section(FILE* stream, EC2_PARAMS* record);
int Write_EC2_Section(FILE* stream, EC2_PARAMS* record);
void Set_EC2_Defaults(unsigned int standard_code, EC2_PARAMS* record);
void Reset_EC2_Defaults(EC2_PARAMS* record);

int Read_EC3_Section(FILE* stream, EC3_PARAMS* record, int mode);
int Write_EC3_Section(FILE* stream, EC3_PARAMS* record);
void Init_EC3_Params(EC3_PARAMS* record);
int Read_EC3_1_Params(FILE* stream, EC3_1_PARAMS* part);
int Write_EC3_1_Params(FILE* stream, EC3_1_PARAMS* part);
void Set_EC3_1_Defaults(EC3_1_PARAMS* part);
int Read_EC3_8_Params(FILE* stream, EC3_8_PARAMS* part);
int Write_EC3_8_Params(FILE* stream, EC3_8_PARAMS* part);
void Set_EC3_8_Defaults(EC3_8_PARAMS* part);

int Read_EC5_Section(FILE* stream, EC5_PARAMS* record, int mode);
int Write_EC5_Section(FILE* stream, EC5_PARAMS* record);
void Set_EC5_Defaults(EC5_PARAMS* record);

int Read_EC6_Section(FILE* stream, EC6_PARAMS* record);
int Write_EC6_Section(FILE* stream, EC6_PARAMS* record);
void Set_EC6_Defaults(unsigned int standard_code, EC6_PARAMS* record);
void Reset_EC6_Defaults(EC6_PARAMS* record);
void Clear_EC6_Params(EC6_PARAMS* record);

int Read_EC9_Section(FILE* stream, EC9_PARAMS* record);
int Write_EC9_Section(FILE* stream, EC9_PARAMS* record);
void Set_EC9_Defaults(EC9_PARAMS* record);
void Clear_EC9_Params(EC9_PARAMS* record);

// ---- EN 1991 tables --------------------------------------------------------------------
int Read_EC1_Table_Definitions(EC1_TABLES* tables);
int Read_EC1_Tables(FILE* stream, EC1_TABLES* tables);
int Load_EC1_Tables_By_Name(const char* path, const char* name, EC1_TABLES* tables);
int Load_NAD_EC1_Tables(int number, const char* name, EC1_TABLES* tables);
int Load_EC1_Standard_Tables(EC1_TABLES* tables);
void Set_EC1_Table_Source(EC1_TABLES* tables, int flag);
int Write_EC1_Tables(FILE* stream, EC1_TABLES* tables);
int Save_EC1_User_Tables(int append, const char* name, EC1_TABLES* tables);
void Free_EC1_Tables(EC1_TABLES* tables);

// ---- Standards ---------------------------------------------------------------------------
char* Get_Standard_Name(unsigned int code, int with_edition, int short_form);

// ---- Section copies (the destination keeps its own bookkeeping) ---------------------------
void Copy_EC0_Params(EC0_PARAMS* destination, const EC0_PARAMS* source);
void Copy_EC1_Tables(EC1_TABLES* destination, const EC1_TABLES* source);
void Copy_EC2_Params(EC2_PARAMS* destination, const EC2_PARAMS* source);
void Copy_EC3_Params(EC3_PARAMS* destination, const EC3_PARAMS* source);
void Copy_EC3_1_Params(EC3_1_PARAMS* destination, const EC3_1_PARAMS* source);
void Copy_EC3_8_Params(EC3_8_PARAMS* destination, const EC3_8_PARAMS* source);
void Copy_EC5_Params(EC5_PARAMS* destination, const EC5_PARAMS* source);
void Copy_EC6_Params(EC6_PARAMS* destination, const EC6_PARAMS* source);
void Copy_EC9_Params(EC9_PARAMS* destination, const EC9_PARAMS* source);

// ---- Fields by name (the tools and tests address values as "EC2.alpha_cc",
// "EC0.building_factors[0][1][0]") --------------------------------------------------
struct NAD_FIELD {
    const char* name; // "EC2.alpha_cc"
    char type;        // 'd' double, 'i' int32
    size_t offset;    // from the start of NAD_DOCUMENT
    int dims[3];      // array extents, 0 where unused
};
// The table of every numeric field of the sections (EC1 excepted).
const NAD_FIELD* Get_NAD_Fields(int* count);
// Sets one element ("SECTION.field" plus one index per dimension); 1 when
// the name and indices exist, else 0. Integers take the value rounded.
int Set_NAD_Field(NAD_DOCUMENT* document, const char* name, double value);
// Reads one element into *value; 1 when it exists.
int Get_NAD_Field(const NAD_DOCUMENT* document, const char* name, double* value);
// Prints every element as "name = value", one per line.
int Print_NAD_Fields(FILE* stream, const NAD_DOCUMENT* document);

// ---- Applications and the display filter ---------------------------------------------------
// Every application that declares "#NADS" in one of its definition files
// APP%04d.DEF under EXEC: the chapters of a national annex document it uses
// and, per chapter, its rule string (one character per rule position; '0'
// hides the rule there, positions beyond the end are hidden).
constexpr int MAX_APPLICATIONS = 300;
// EC0, EC1, EC2, EC3, EC5, EC6, EC9.
constexpr int ALL_NAD_CHAPTERS = 623;

struct APPLICATION_ENTRY {
    char* name;      // upper-cased (ASCII letters)
    char* service;   // the service or group text
    char* rules[10]; // per chapter EC0..EC9, null without a rule string
    int32_t chapter_mask;
    int32_t number;
    int32_t per_rule; // 1: rules listed per chapter; 0: only a mask
};
extern APPLICATION_ENTRY Application_Table[MAX_APPLICATIONS];
extern int Application_Count;

// The filter state (the editor's display options change it).
extern int Current_Application_Number; // -1 until looked up, then the number or 0
extern int Current_Application_Index;
extern int Application_Filter_On;
extern int Chapter_Mask; // bit k: chapter EC k is shown
extern int All_Rules_Flag;

// Once per run: the table and the current application (tried again at the
// next call while EXEC or its folders are missing).
void Scan_Applications();
// The rows of one program folder under EXEC; how many were added.
int Read_Application_Definition(const char* folder);
// The current component's application number, 0 when it is not listed.
int Find_Current_Application();
// Empties the table and the filter state; the next scan runs again.
void Reset_Applications();

// 1 without filter, else the current application's per-rule flag.
int Get_Rule_Filter_Flag();
// Whether the rule at the position of the chapter is shown.
int Is_Rule_Shown(int chapter, int position);
// The sheet "Darstellungsoptionen": 1 when confirmed with "ok" (the filter
// state was replaced), else 0.
int Run_Display_Options_Sheet();

// ---- The current national annex document ---------------------------------------------------
constexpr int MAX_NAD_LIST = 300;

// Entry 0 "EC-Standardparameter" and entry 1 "Deutschland" (shipped,
// number 0), then the user documents in file-number order.
struct NAD_LIST_TABLE {
    char* name[MAX_NAD_LIST];
    int32_t code[MAX_NAD_LIST];
    int32_t number[MAX_NAD_LIST];
    int count;
};
extern NAD_LIST_TABLE NAD_List;
extern NAD_DOCUMENT Current_NAD;
extern char* Current_NAD_Name;

// Each prepares the current document on first use (the application scan,
// then "Deutschland") and never answers null.
EC0_PARAMS* Get_Current_EC0_Params();
EC1_TABLES* Get_Current_EC1_Tables();
EC2_PARAMS* Get_Current_EC2_Params();
EC3_PARAMS* Get_Current_EC3_Params();
EC5_PARAMS* Get_Current_EC5_Params();
EC6_PARAMS* Get_Current_EC6_Params();
EC9_PARAMS* Get_Current_EC9_Params();
const char* Get_Current_NAD_Name();

// The standard document ("EC-Standard") as the current one.
void Set_NAD_Defaults();
void Build_NAD_List();
// Makes a document current by name (null or "lokale Definitionen":
// "Deutschland"); a name that is not listed falls back to "Deutschland"
// and shows the warning.
int Select_NAD(const char* name);
int Load_Selected_NAD();
int Run_NAD_Selection_Sheet();
int Warn_NAD_Not_Found(const char* wanted, const char* taken);
// Starts EXEC\Annexpult with the current document's name and waits; its
// exit code.
int Start_Annex_Editor();
// A static copy that fits 180 pixels in font 4096 (cut with "...").
char* Shorten_Text_To_Fit(const char* text);
// The editor's form: 150 pixels.
char* Shorten_Text_To_Fit_150(const char* text);
// Frees the list and the current document; the next accessor starts anew.
void Reset_Current_NAD();
