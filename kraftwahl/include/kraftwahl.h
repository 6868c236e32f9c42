// The forces selection without its window: the command line, the tree of
// cuts, groups, subgroups and rows built from a component's export file,
// the material text of a cut, the transformation rules, the summation
// formulas, the selection rules, the result file Kraftwahl.res and the
// caller's reader of that file.
//
// One program state per process (g_kw), as the program keeps it. Texts are
// code page 850. Forces are stored as float; arithmetic on them is double
// and stored back as float, except the formula sums, which are single
// precision one addition at a time (the program's results depend on it).
#pragma once
#include "qveexport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int KW_COMPONENTS = 6;
constexpr int KW_MAX_NAMED = 10;

// ---- The tree -----------------------------------------------------------------
struct FORCE_ROW {
    int32_t kind;     // 2 load-case result, 4 any other row
    int32_t selected; // 0 or 1
    int32_t number;
    char* name;
    char* label;
    float forces[KW_COMPONENTS];
    float value;
    FORCE_ROW* next;
};

// Subgroup kinds by the name's beginning.
enum {
    KW_SUB_OTHER = 0,
    KW_SUB_ACTION = 1,      // "Einwirkung"
    KW_SUB_EXTREME = 3,     // "Extremierung"
    KW_SUB_COLLECTIVE = 5,  // "Lastkollektiv"
    KW_SUB_GENERATED = 6,   // "Generierung"
    KW_SUB_FORMULA_SET = 7, // "Satz"
    KW_SUB_SUMMARY = 8      // "Zusammenfassung"
};

struct SELECT_SUBGROUP {
    int32_t kind;
    int32_t open;
    int32_t sequence;
    char* name;
    FORCE_ROW *rows, *rows_tail;
    SELECT_SUBGROUP* next;
};

struct SELECT_GROUP {
    int32_t open;
    int32_t sequence;
    char* name;
    SELECT_SUBGROUP *subgroups, *subgroups_tail;
    SELECT_GROUP* next;
};

struct SELECT_CUT {
    int32_t open;
    int32_t material_bit;
    int32_t icon;
    int32_t identified_as; // named-cut position 1..10, 0 none
    int32_t candidate;
    int32_t reverse;
    int32_t rotation; // quarter turns about the bar axis
    int32_t sign_reversal[KW_COMPONENTS];
    double transform[9]; // row by row
    double sign[KW_COMPONENTS];
    double axes[9]; // the axes l, m, n as columns
    double origin[3];
    double plate_rotation[9];
    const QVEExportObject* object; // belongs to the export file
    char* name;
    char* comment;
    char* description;
    SELECT_GROUP* results; // the cut's group "Lastfallergebnisse", when made
    SELECT_GROUP *groups, *groups_tail;
    SELECT_CUT* next;
};

struct BAR_LINE {
    int32_t bar;
    float start[3], end[3];
    BAR_LINE* next;
};

// ---- The command line ------------------------------------------------------------
struct KW_COMMAND_LINE {
    char export_path[QVEEXPORT_PATH_SIZE];
    int32_t maximum;
    int32_t mask;        // component mask (low byte of argument 3)
    int32_t object_kind; // 0 cuts of bars, 1 cuts of plates, 2 points
    int32_t material_mask;
    int32_t no_load_cases;     // 0x10: "Lastfallergebnisse" not selectable, closed
    int32_t no_summaries;      // 0x80: "Zusammenfassung" subgroups closed, not selectable
    int32_t remove_duplicates; // 0x20
    int32_t interactive;       // 0x40
    int32_t named_count;       // 0: normal mode
    char* names[KW_MAX_NAMED];
};

// Reads `Kraftwahl <export file> <maximum> <mask and options> <object kind>
// <material mask> [<count> <name 1> ...]` (argv[0] the program). 1 when the
// line is usable. 0 otherwise: the program ends with exit code 0 and no
// result; `why` then holds a German line (code page 850) to show on stderr,
// or stays empty where the program ends without a word.
int Parse_Kraftwahl_Command_Line(int argc, const char* const* argv, KW_COMMAND_LINE* line,
                                 std::string* why);
void Free_Kraftwahl_Command_Line(KW_COMMAND_LINE* line);

// ---- The program state ----------------------------------------------------------
struct KW_STATE {
    KW_COMMAND_LINE args;
    char temp[QVEEXPORT_PATH_SIZE]; // the folder named by TEMP
    QVEExportFile export_file;
    int export_loaded;
    SELECT_CUT *cuts, *cuts_tail;
    int32_t cut_count;
    BAR_LINE *bars, *bars_tail;
    int32_t bar_count;
    int32_t sequence; // last sequence number given to a group or subgroup
    int32_t selected_count;
    FORCE_ROW* last_selected;
    SELECT_SUBGROUP* formula_subgroup; // the table scrolls to it once
    SELECT_CUT* named[KW_MAX_NAMED];   // named cut per position 1..N (index position - 1)
    // Widest texts in pixels for the table's layout.
    int32_t widest_cut_name, widest_row_name, widest_label;
    int32_t widest_value[KW_COMPONENTS];
    // Position while loading.
    SELECT_CUT* cur_cut;
    SELECT_GROUP* cur_group;
    SELECT_SUBGROUP* cur_subgroup;
    FORCE_ROW* cur_row;
    std::string prefix; // remembered subgroup prefix
};

extern KW_STATE g_kw;

// Takes the command line (moved: the names now belong to the state) and the
// TEMP folder; everything earlier is freed.
void Init_Kraftwahl_State(KW_COMMAND_LINE* line, const char* temp);
void Free_Kraftwahl_State();

// Raster fonts of the table (style words of the view-area texts).
constexpr int KW_FONT_CUT_NAME = 0x11003;
constexpr int KW_FONT_ROW_NAME = 0x41000;
constexpr int KW_FONT_LABEL = 0x41003;

// ---- Building the tree -------------------------------------------------------------
int Load_Component_Export(const char* path);
void Build_Selection_Tree(const QVEExportFile* file);
int Read_Bar_Geometry_File(const char* export_path);

void Add_Cut(const char* name);
void Set_Cut_Comment(const char* comment);
void Set_Cut_Object(const QVEExportObject* object);
void Set_Cut_Icon(int32_t icon);
void Set_Cut_Rotation(const double matrix[9]);
void Set_Cut_Origin(const double origin[3]);
// Checks the axes (columns l, m, n) and says on stdout what is wrong; the
// axes are kept in any case.
void Set_Cut_Axes(const double axes[9]);
void Set_Cut_Material(int32_t bit, const char* text);
void Add_Group(const char* owner);
void Add_Subgroup(const char* name);
void Add_Row(const char* item);
void Set_Row_Component(const char* label, double value);
void Set_Row_Values(int32_t number, double value);
void Set_Row_Label(const char* label);

int Subgroup_Kind_Of(const char* name);
// The component 0..5 of a value label of cuts or points, -1 for others.
int Component_Of_Label(const char* label);

// ---- Material and cross-section ---------------------------------------------------
// The description of cut data (null: none) and its material bit.
int32_t Format_Cut_Material(const QVEExportCutData* data, std::string* text);
void Describe_Cut_Material(const QVEExportParamLink* link);

// ---- Transformation rules -----------------------------------------------------------
void Build_Transformation(SELECT_CUT* cut);
void Apply_Transformation(const SELECT_CUT* cut, double values[KW_COMPONENTS]);
void Transform_Vector(const double matrix[9], double v[3], int about_centre);
void Rotate_Plate_Forces();

// ---- Summation formulas ----------------------------------------------------------------
// The formulas of the selected rows of one cut (null: all cuts); empty when
// there is none.
std::string Build_Formula_Text(const SELECT_CUT* cut);
// Applies the text to the cut at list position `target` (from 0); the new
// subgroup, or null when there is no such cut.
SELECT_SUBGROUP* Evaluate_Formulas(int target, const char* text);
// One line at `pos`: the position of the next line, 0 to end.
size_t Make_Result(const char* text, size_t pos, int line_number, SELECT_CUT* cut,
                   SELECT_SUBGROUP* subgroup);

// ---- Selection ---------------------------------------------------------------------------
// A click on a row: 1 when it changed the selection, 0 when the maximum
// holds it back (the program shows KW_MAXIMUM_MESSAGE).
int Click_Row(FORCE_ROW* row);
extern const char* const KW_MAXIMUM_MESSAGE[3];
void Select_Group_Rows(int32_t value);
void Deselect_All_Rows();
int Deselect_Duplicate_Rows();
// Whether a cut qualifies (object kind 2 or its material in the mask), a
// row can be clicked, and a group or subgroup shows its select buttons.
int Cut_Qualifies(const SELECT_CUT* cut);
// Whether the selection lists the cut: in named-cut mode only cuts with a name.
int Cut_Is_Listed(const SELECT_CUT* cut);
int Row_Is_Selectable(const SELECT_GROUP* group, const SELECT_SUBGROUP* subgroup);
int Group_Buttons_Shown(const SELECT_GROUP* group, const SELECT_SUBGROUP* subgroup);
SELECT_CUT* Cut_At(int index); // from 0

// Assigns a named-cut position (1..N) to the cut at list index; the cut
// that had the position loses it. 0 for a bad position or index.
int Assign_Named_Cut(int position, int index);

// ---- The result file ------------------------------------------------------------------------
enum KW_WRITE_STATUS {
    KW_WRITE_DONE = 0,
    KW_WRITE_NO_ROW,       // nothing selected
    KW_WRITE_NO_COMPONENT, // empty component mask
    KW_WRITE_NO_NAMED_CUT, // named-cut mode without a cut for every name
    KW_WRITE_FAILED        // the file could not be written; `lines` say so
};
struct KW_WRITE_RESULT {
    int status;
    std::string lines[3]; // the message of a failure (title "Fehler")
};
// Why nothing was written, in German, for the program to say.
const char* Write_Status_Text(int status);

// The multi-cut evaluation as it proceeds, for the program's interactive
// table (option 0x40): the rows of all sets with their 6N values (zeros
// where not yet evaluated) and kept flags.
struct KW_EXTREME_VIEW_ROW {
    int set;
    const char* name;
    const char* label;
    int kept;
    std::vector<double> values;
};
struct KW_EXTREME_VIEW {
    int named = 0;
    std::vector<KW_EXTREME_VIEW_ROW> rows;
};
// Set by the program; with the option 0x40 the writer shows each step
// through the first and asks the second before it drops duplicate rows
// (1 drop them).
extern void (*KW_Extreme_Progress)(const KW_EXTREME_VIEW& view);
extern int (*KW_Extreme_Ask)();

KW_WRITE_RESULT Write_Selection_Result();
KW_WRITE_RESULT Write_Extreme_Result();
void Delete_Selection_Result();
std::string Selection_Result_Path();

// ---- The caller's reader of the single-cut form -------------------------------------------
struct SELECTION_ROW {
    float* values;
    int32_t number;
    float value;
    char* texts[7]; // row texts 1 and 2, info texts 1 to 5; null for none
};
struct SELECTION_RESULT {
    int32_t rows;
    int32_t values;
    SELECTION_ROW* row;
};
// Reads Kraftwahl.res (a path the platform opens as it stands); the row
// count, 0 on any failure (the result then holds nothing). A row whose
// numbers or texts do not read makes the whole result invalid; a broken
// info part keeps the rows.
int Read_Selection_Result_File(const char* path, SELECTION_RESULT* result);
void Free_Selection_Result(SELECTION_RESULT* result);
// Values of row i into out (result->values floats); 0 out of range.
int Result_Row_Values(const SELECTION_RESULT* result, int i, float* out);
// Text `which` (0, 1 row texts, 2..6 info texts) of row i, or null.
const char* Result_Row_Text(const SELECTION_RESULT* result, int i, int which);

// ---- The identification's derived data and the pictures -------------------------------------
// Bar number per named-cut position (index position - 1), 0 for none.
extern int32_t Named_Bar_Number[KW_MAX_NAMED];
// The number after the first "Stab" of a cut name, 0 when there is none.
int Bar_Number_Of_Name(const char* name);
// Bar numbers of the names and the candidate flags (unidentified cuts
// closer than 1.0 to an identified one while names are still open).
void Update_Identification();
int Identified_Count();
void Clear_Identification(SELECT_CUT* cut);
const char* Name_Of_Bar(int32_t bar); // the name given to the bar, or null
int Bar_Is_Named(int32_t bar);

// "~~~~foto.inp" in TEMP. The writers return 1 when a picture was written
// (renamed onto its name complete), 0 when there was none or it failed.
std::string Picture_File_Path();
void Write_Bar_Records(FILE* file, const SELECT_CUT* cut);
int Write_Overview_Picture();
int Write_Cut_Picture(const SELECT_CUT* cut);
int Write_Close_Picture();
