// The safety-factor rules of road bridges. Every rule is a table of rows:
// the action codes it covers (in the range form "101-104, 107"), a
// condition, and the four values lead, accompany, unfavourable, favourable.
// A value is a number or a source: a bridge row of the national annex
// (sup/inf in the table's design situation, optionally times a constant or
// a prestress scatter factor), a combination coefficient row, or a scatter
// factor. The first row that covers the code and whose condition holds
// gives the factors.
#include "nwrules.h"

#include "nad.h"
#include "nwmodel.h"
#include "qvecurob.h"

#include <cstdlib>

// Turns a type code and an action code into four factors. Choose_Action_Code_Factors is the entry:
// it zeroes the outputs, counts the load cases of key 108, resets Rule_Context and finds the type
// code in DISPATCH, which leads to a table or to a rule function. A rule function prepares the
// context, picks a table and lets apply evaluate it. Rules can be called directly too, but then go
// by the settlement count, and in part the scatter factors, that the last call left. All of this
// shares file-wide variables, so calls must not overlap.
int Rule_Situation = -1;
// Number of load cases under folder key 108, renewed by each Choose_Action_Code_Factors call and
// read by NO_108 and HAS_108. A rule called directly goes by the value of the last dispatch, or 0
// at the start.
int Possible_Settlement_Count = 0;
// Starts with the same values that Prepare_Builtin_Bridge_Factors sets, so the context is usable
// before any preparation. A null EN 1990 section is a valid state: value and bridge_pair then
// fetch the current one when a cell needs it.
RULE_CONTEXT Rule_Context = {1.05, 1.10, 0.95, 0.90, nullptr};
// Replaceable source of the application number that Set_Rule_Situation checks. Null is allowed
// there and counts as application 0.
int32_t (*Rule_Application_Number)(void) = CurOb_Application_Number;

namespace {

// ---- Values -------------------------------------------------------------------------

enum SOURCE { SRC_CONST, SRC_SUP, SRC_INF, SRC_PSI0, SRC_PSI1, SRC_PSI2 };
// Each entry names a field of Rule_Context, not a number, so the same cell can give another result
// after Prepare_NAD_Bridge_Factors than after Prepare_Builtin_Bridge_Factors.
enum SCATTER { SC_NONE, SC_SUP_PRE, SC_SUP_POST, SC_INF_PRE, SC_INF_POST };

// One cell of a table, evaluated as base times k times scatter. The base comes from source and
// row; for SRC_CONST it is 1 and row is not read. The member order matters, since the helpers
// below fill the struct by position.
struct RULE_VALUE {
    SOURCE source;
    int row;
    double k;
    SCATTER scatter;
};

// Rows of bridge_factors ...
constexpr int G = 0, PL = 1, SL = 4, QR = 6, QF = 7, Q = 10, T = 12, A = 13, E = 14;
// ... and of bridge_psi.
constexpr int TS = 0, UDL = 1, FW = 2, W = 8, TL = 11;

constexpr RULE_VALUE K(double x) {
    return {SRC_CONST, 0, x, SC_NONE};
}
// Base and k are both 1, which leaves the scatter factor alone: R(rSP) is 1.05 in the built-in
// context.
constexpr RULE_VALUE R(SCATTER s) {
    return {SRC_CONST, 0, 1.0, s};
}
// Takes the first value of the annex pair, times k. With a pair of 1.2 / 1.0, Sup(SL, 0.4) gives
// 0.48 and Inf(SL, 0.4) gives 0.40.
constexpr RULE_VALUE Sup(int row, double k = 1.0) {
    return {SRC_SUP, row, k, SC_NONE};
}
constexpr RULE_VALUE Inf(int row, double k = 1.0) {
    return {SRC_INF, row, k, SC_NONE};
}
constexpr RULE_VALUE SupR(int row, SCATTER s) {
    return {SRC_SUP, row, 1.0, s};
}
constexpr RULE_VALUE InfR(int row, SCATTER s) {
    return {SRC_INF, row, 1.0, s};
}
// The row indexes bridge_psi here, not bridge_factors, and both sets of row constants are plain
// ints. Psi0(QR) would compile and read row 6 of the psi table, so only TS, UDL, FW, W and TL
// belong in the three Psi helpers.
constexpr RULE_VALUE Psi0(int row) {
    return {SRC_PSI0, row, 1.0, SC_NONE};
}
constexpr RULE_VALUE Psi1(int row) {
    return {SRC_PSI1, row, 1.0, SC_NONE};
}
constexpr RULE_VALUE Psi2(int row) {
    return {SRC_PSI2, row, 1.0, SC_NONE};
}
constexpr SCATTER rSP = SC_SUP_PRE, rSB = SC_SUP_POST, rIP = SC_INF_PRE, rIB = SC_INF_POST;

// ---- Conditions -------------------------------------------------------------------------

enum CONDITION {
    ALL,
    NO_108,  // no load case of code 108
    HAS_108, // load cases of code 108 exist
    P_2,     // property value 1 is 2
    P_NOT_2,
    Q_1, // property value 4 is 1
    Q_2,
    Q_OTHER, // property value 4 neither 1 nor 2
    S_0,     // na_switch of the EN 1992 section is 0
    S_NOT_0,
    TYPE_63, // the type code is 63
};

// A row applies when its codes cover the action code and its condition holds. If only the
// condition fails, the search goes on, so a code may stand in several rows with different
// conditions.
struct RULE_ROW {
    const char* codes; // "101-104, 107, 127" or "other"
    CONDITION condition;
    RULE_VALUE lead, accompany, unfavourable, favourable;
};

// The situation belongs to the table and is used only by Sup and Inf cells. Rule_Situation does
// not change it; it only decides which table types 61 and 91 use.
struct RULE_TABLE {
    const char* name;
    int situation; // of the national-annex rows sup and inf
    const RULE_ROW* rows;
    int n_rows;
};

// The row count comes from sizeof, so rows has to be the array itself, not a pointer to it. A row
// added to an array needs no other change.
#define RULE_TABLE_OF(name, situation, rows)                                                       \
    { name, situation, rows, int(sizeof rows / sizeof rows[0]) }

// clang-format off

// ---- Fixed factors ---------------------------------------------------------------------
const RULE_ROW F1[] = {
    {"101-104, 107, 127",     ALL,     K(1), K(1), K(1),   K(1)},
    {"105-106, 126",          ALL,     K(1), K(1), K(0.9), K(0.9)},
    {"108",                   ALL,     K(1), K(1), K(0.4), K(0)},
    {"109, 119",              ALL,     K(1), K(1), K(0),   K(0)},
    {"110-111, 121-125",      ALL,     K(0), K(0), K(0),   K(0)},
    {"112-118, 120",          ALL,     K(1), K(1), K(1),   K(0)},
    {"other",                 ALL,     K(0), K(0), K(0),   K(0)},
};
// Types 301 and 317. Without load cases of key 108, code 107 gets 1, 1, 0.4, 0. As soon as one
// exists, 107 is all zero and only 108 carries the 0.4.
const RULE_ROW F2[] = {
    {"101-104",               ALL,     K(1), K(1), K(1.75), K(1)},
    {"105-106, 126-127",      ALL,     K(1), K(1), K(1),    K(1)},
    {"107",                   NO_108,  K(1), K(1), K(0.4),  K(0)},
    {"107",                   HAS_108, K(0), K(0), K(0),    K(0)},
    {"108",                   ALL,     K(1), K(1), K(0.4),  K(0)},
    {"109",                   ALL,     K(1), K(1), K(0),    K(0)},
    {"110-111",               ALL,     K(1), K(1), K(0.6),  K(0)},
    {"112-118, 120",          ALL,     K(1), K(1), K(1.75), K(0)},
    {"119",                   ALL,     K(1), K(1), K(1),    K(0)},
    {"121-125",               ALL,     K(0), K(0), K(0),    K(0)},
    {"other",                 ALL,     K(0), K(0), K(0),    K(0)},
};
// Type 312. Only 105 to 107, 126 and 127 have an unfavourable value other than 0, and of these
// only 107 has favourable 0. The first row keeps lead and accompany at 1 with both partial values
// 0, which sets it apart from the all-zero rows.
const RULE_ROW F3[] = {
    {"101-104, 108-109, 112-114", ALL, K(1), K(1), K(0), K(0)},
    {"105-106, 126-127",      ALL,     K(1), K(1), K(1), K(1)},
    {"107",                   ALL,     K(1), K(1), K(1), K(0)},
    {"110-111, 115-125",      ALL,     K(0), K(0), K(0), K(0)},
    {"other",                 ALL,     K(0), K(0), K(0), K(0)},
};
// Type 316. The first four rows cover each code from 101 to 127 exactly once, so their order has
// no effect and the last row is reached only from outside that range.
const RULE_ROW F4[] = {
    {"101-106, 126-127",      ALL,     K(1), K(1), K(1), K(1)},
    {"107, 113-118",          ALL,     K(1), K(1), K(1), K(0)},
    {"108-109, 112, 120",     ALL,     K(1), K(1), K(0), K(0)},
    {"110-111, 119, 121-125", ALL,     K(0), K(0), K(0), K(0)},
    {"other",                 ALL,     K(0), K(0), K(0), K(0)},
};
// Type 321. Only 101, 105, 106, 126 and 127 have all four values at 1. Codes 102 to 104 keep lead
// and accompany at 1 but have partial values 0.
const RULE_ROW F5[] = {
    {"101, 105-106, 126-127", ALL,     K(1), K(1), K(1), K(1)},
    {"102-104, 110-114, 117-120", ALL, K(1), K(1), K(0), K(0)},
    {"107-109, 115-116, 121-125", ALL, K(0), K(0), K(0), K(0)},
    {"other",                 ALL,     K(0), K(0), K(0), K(0)},
};
// Type 322. Against F5, codes 102 and 103 gain partial values of 1, 117 and 118 drop to all zero,
// and 119 keeps only accompany: it returns 0, 1, 0, 0.
const RULE_ROW F6[] = {
    {"101-103, 105-106, 126-127", ALL, K(1), K(1), K(1), K(1)},
    {"104, 110-114, 120",     ALL,     K(1), K(1), K(0), K(0)},
    {"107-109, 115-118, 121-125", ALL, K(0), K(0), K(0), K(0)},
    {"119",                   ALL,     K(0), K(1), K(0), K(0)},
    {"other",                 ALL,     K(0), K(0), K(0), K(0)},
};
// Type 323. Codes 113 and 114 differ from 115 to 118 only in accompany: 114 gives 1, 1, 0.5, 0 and
// 115 gives 1, 0, 0.5, 0. Joining the two rows would change the result.
const RULE_ROW F7[] = {
    {"101-103, 105-106, 126-127", ALL, K(1), K(1), K(1),   K(1)},
    {"104, 112",              ALL,     K(1), K(1), K(0),   K(0)},
    {"107",                   ALL,     K(1), K(0), K(1),   K(0)},
    {"108",                   ALL,     K(1), K(0), K(0.4), K(0)},
    {"109-111, 119, 121-125", ALL,     K(0), K(0), K(0),   K(0)},
    {"113-114",               ALL,     K(1), K(1), K(0.5), K(0)},
    {"115-118",               ALL,     K(1), K(0), K(0.5), K(0)},
    {"120",                   ALL,     K(1), K(1), K(1),   K(0)},
    {"other",                 ALL,     K(0), K(0), K(0),   K(0)},
};
// Type 324. This is the one table that separates 110 from 111: 110 has partial values 0, while 111
// goes with 107 and 112 to 118 and has unfavourable 1. The pair 110-111 of the other tables must
// not be carried over.
const RULE_ROW F8[] = {
    {"101-106, 126-127",      ALL,     K(1), K(1), K(1),   K(1)},
    {"107, 111-118, 120",     ALL,     K(1), K(1), K(1),   K(0)},
    {"108",                   ALL,     K(1), K(1), K(0.4), K(0)},
    {"109, 119, 121-125",     ALL,     K(0), K(0), K(0),   K(0)},
    {"110",                   ALL,     K(1), K(1), K(0),   K(0)},
    {"other",                 ALL,     K(0), K(0), K(0),   K(0)},
};
// Type 999. Codes 107 and 110 to 118 have unfavourable 1 and favourable 0; 108, 109 and 120 keep
// lead and accompany at 1 with partial values 0. Every value is 0 or 1.
const RULE_ROW F9[] = {
    {"101-106, 126-127",      ALL,     K(1), K(1), K(1), K(1)},
    {"107, 110-118",          ALL,     K(1), K(1), K(1), K(0)},
    {"108-109, 120",          ALL,     K(1), K(1), K(0), K(0)},
    {"119, 121-125",          ALL,     K(0), K(0), K(0), K(0)},
    {"other",                 ALL,     K(0), K(0), K(0), K(0)},
};

// ---- Built-in ultimate limit state -------------------------------------------------------
const RULE_ROW U1[] = {
    {"101-103",               ALL,     K(1), K(1),    K(1.35), K(1)},
    {"104",                   ALL,     K(1), K(1),    K(1.5),  K(1)},
    {"105-106, 126-127",      ALL,     K(1), K(1),    K(1),    K(1)},
    {"107",                   NO_108,  K(1), K(1),    K(0.4),  K(0)},
    {"107",                   HAS_108, K(0), K(0),    K(0),    K(0)},
    {"108",                   ALL,     K(1), K(1),    K(0.4),  K(0)},
    {"109, 121-125",          ALL,     K(0), K(0),    K(0),    K(0)},
    {"110-111",               ALL,     K(1), K(0.8),  K(0.81), K(0)},
    {"112",                   ALL,     K(1), K(0.3),  K(1.5),  K(0)},
    {"113, 115-117",          ALL,     K(1), K(0.4),  K(1.5),  K(0)},
    {"114",                   ALL,     K(1), K(0.4),  K(0.75), K(0)},
    {"118",                   ALL,     K(1), K(0.75), K(1.5),  K(0)},
    {"119",                   ALL,     K(0), K(0),    K(1.5),  K(0)},
    {"120",                   ALL,     K(0), K(0),    K(1.5),  K(1.5)},
    {"other",                 ALL,     K(0), K(0),    K(1.5),  K(1)},
};
// Types 332 and 337, and 61 when Rule_Situation is 1. The all-zero HAS_108 row is needed: without
// it, 107 would run on to the last row and get unfavourable 1.5 and favourable 1.
const RULE_ROW U2[] = {
    {"101-103, 105-106, 120, 126-127", ALL, K(1), K(1), K(1), K(1)},
    {"104",                   ALL,     K(1),    K(1),   K(0),   K(0)},
    {"107",                   NO_108,  K(1),    K(1),   K(0),   K(0)},
    {"107",                   HAS_108, K(0),    K(0),   K(0),   K(0)},
    {"108",                   ALL,     K(1),    K(1),   K(0),   K(0)},
    {"109, 121-125",          ALL,     K(0),    K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.6),  K(0.5), K(0.6), K(0)},
    {"112",                   ALL,     K(0.5),  K(0),   K(1),   K(0)},
    {"113, 115-117",          ALL,     K(0.4),  K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.4),  K(0.2), K(0.5), K(0)},
    {"118",                   ALL,     K(0.75), K(0.2), K(1),   K(0)},
    {"119",                   ALL,     K(0),    K(0),   K(1),   K(1)},
    {"other",                 ALL,     K(0),    K(0),   K(1.5), K(1)},
};
// Types 333 and 338, and 61 when Rule_Situation is 2. Codes 119 and 120 trade places against U2:
// here 119 has all values 1 and 120 has lead and accompany 0. Code 118 joins 113 with 0.2, and
// lead equals accompany in every row.
const RULE_ROW U3[] = {
    {"101-103, 105-106, 119, 126-127", ALL, K(1), K(1), K(1), K(1)},
    {"104",                   ALL,     K(1),   K(1),   K(0),   K(0)},
    {"107",                   NO_108,  K(1),   K(1),   K(0),   K(0)},
    {"107",                   HAS_108, K(0),   K(0),   K(0),   K(0)},
    {"108",                   ALL,     K(1),   K(1),   K(0),   K(0)},
    {"109, 121-125",          ALL,     K(0),   K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.5), K(0.5), K(0.6), K(0)},
    {"112",                   ALL,     K(0),   K(0),   K(1),   K(0)},
    {"113, 115-118",          ALL,     K(0.2), K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.2), K(0.2), K(0.5), K(0)},
    {"120",                   ALL,     K(0),   K(0),   K(1),   K(1)},
    {"other",                 ALL,     K(1),   K(1),   K(1.5), K(1)},
};

// ---- Built-in serviceability and fatigue ---------------------------------------------------
const RULE_ROW S1[] = {
    {"101-106, 126-127",      ALL,     K(1),   K(1),    K(1),   K(1)},
    {"107",                   ALL,     K(1),   K(1),    K(1),   K(0)},
    {"108-109, 120-125",      ALL,     K(0),   K(0),    K(0),   K(0)},
    {"110-111",               ALL,     K(0.8), K(0.6),  K(1),   K(0)},
    {"112",                   ALL,     K(0.6), K(0.5),  K(1),   K(0)},
    {"113, 115-117",          ALL,     K(0.8), K(0.4),  K(1),   K(0)},
    {"114",                   ALL,     K(0.8), K(0.4),  K(0.5), K(0)},
    {"118",                   ALL,     K(0.8), K(0.75), K(1),   K(0)},
    {"119",                   ALL,     K(1),   K(1),    K(0),   K(0)},
    {"other",                 ALL,     K(1),   K(1),    K(1),   K(1)},
};
// Type 352. S1 with scatter factors for 105, 106 and 126 in place of 1; the other codes give the
// same values. Its rule calls Prepare_NAD_Bridge_Factors first, so the factors come from the
// current EN 1992 section and need not be the built-in 1.05 or 1.10.
const RULE_ROW S2[] = {
    {"101-104, 127",          ALL,     K(1),   K(1),    K(1),    K(1)},
    {"105, 126",              ALL,     K(1),   K(1),    R(rSP),  R(rIP)},
    {"106",                   ALL,     K(1),   K(1),    R(rSB),  R(rIB)},
    {"107",                   ALL,     K(1),   K(1),    K(1),    K(0)},
    {"108-109, 120-125",      ALL,     K(0),   K(0),    K(0),    K(0)},
    {"110-111",               ALL,     K(0.8), K(0.6),  K(1),    K(0)},
    {"112",                   ALL,     K(0.6), K(0.5),  K(1),    K(0)},
    {"113, 115-117",          ALL,     K(0.8), K(0.4),  K(1),    K(0)},
    {"114",                   ALL,     K(0.8), K(0.4),  K(0.5),  K(0)},
    {"118",                   ALL,     K(0.8), K(0.75), K(1),    K(0)},
    {"119",                   ALL,     K(1),   K(1),    K(0),    K(0)},
    {"other",                 ALL,     K(1),   K(1),    K(1),    K(1)},
};
// Type 371, which is S2 split by property value 1. Value 2 switches off 102, 103 and 113 to 118
// and fixes 106 at 1.1 / 0.95. For code 118 with value 2 the P_NOT_2 row fails and the P_2 row
// gives zeros; without that row, 118 would reach the last one and get 1 throughout. Null
// properties read as 0 and so take the P_NOT_2 rows.
const RULE_ROW S3[] = {
    {"101, 104, 127",         ALL,     K(1),   K(1),    K(1),    K(1)},
    {"102-103",               P_NOT_2, K(1),   K(1),    K(1),    K(1)},
    {"102-103",               P_2,     K(0),   K(0),    K(0),    K(0)},
    {"105, 126",              ALL,     K(1),   K(1),    R(rSP),  R(rIP)},
    {"106",                   P_NOT_2, K(1),   K(1),    R(rSB),  R(rIB)},
    {"106",                   P_2,     K(1),   K(1),    K(1.1),  K(0.95)},
    {"107",                   ALL,     K(1),   K(1),    K(1),    K(0)},
    {"108-109, 120-125",      ALL,     K(0),   K(0),    K(0),    K(0)},
    {"110-111",               ALL,     K(0.8), K(0.6),  K(1),    K(0)},
    {"112",                   ALL,     K(0.6), K(0.5),  K(1),    K(0)},
    {"113, 115-117",          P_NOT_2, K(0.8), K(0.4),  K(1),    K(0)},
    {"113, 115-117",          P_2,     K(0),   K(0),    K(0),    K(0)},
    {"114",                   P_NOT_2, K(0.8), K(0.4),  K(0.5),  K(0)},
    {"114",                   P_2,     K(0),   K(0),    K(0),    K(0)},
    {"118",                   P_NOT_2, K(0.8), K(0.75), K(1),    K(0)},
    {"118",                   P_2,     K(0),   K(0),    K(0),    K(0)},
    {"119",                   ALL,     K(1),   K(1),    K(0),    K(0)},
    {"other",                 ALL,     K(1),   K(1),    K(1),    K(1)},
};
// Type 342. For 105 and 106 the upper scatter factor stands in both partial values, so the
// built-in context gives 1.05 / 1.05 and 1.10 / 1.10; only 126 has the spread 1.05 / 0.95. Codes
// 110 and 111 also have 1 on the favourable side.
const RULE_ROW S4[] = {
    {"101-104, 107, 127",     ALL,     K(1),    K(1),   K(1),   K(1)},
    {"105",                   ALL,     K(1),    K(1),   R(rSP), R(rSP)},
    {"106",                   ALL,     K(1),    K(1),   R(rSB), R(rSB)},
    {"108-109, 119-125",      ALL,     K(0),    K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.6),  K(0.6), K(1),   K(1)},
    {"112",                   ALL,     K(0.5),  K(0),   K(1),   K(0)},
    {"113, 115-117",          ALL,     K(0.4),  K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.4),  K(0.2), K(0.5), K(0)},
    {"118",                   ALL,     K(0.75), K(0.2), K(1),   K(0)},
    {"126",                   ALL,     K(1),    K(1),   R(rSP), R(rIP)},
    {"other",                 ALL,     K(1),    K(1),   K(1),   K(1)},
};
// Types 63, 343 and 543. Row order matters for 121: TYPE_63 has to stand before the Q rows. Type
// 63 with property value 4 at 1 stops there and gets unfavourable 1, while type 343 with the same
// property goes on to Q_1 and gets 1.4, or 1.75 for value 2. Any other value, and null properties,
// give 1.
const RULE_ROW S5[] = {
    {"101-104, 107, 127",     ALL,     K(1),   K(1),   K(1),    K(1)},
    {"105",                   ALL,     K(1),   K(1),   R(rSP),  R(rSP)},
    {"106",                   ALL,     K(1),   K(1),   R(rSB),  R(rSB)},
    {"108-109, 112-120, 122, 124-125", ALL, K(0), K(0), K(0),   K(0)},
    {"110-111",               ALL,     K(0.6), K(0.6), K(1),    K(1)},
    {"121",                   TYPE_63, K(1),   K(1),   K(1),    K(0)},
    {"121",                   Q_OTHER, K(1),   K(1),   K(1),    K(0)},
    {"121",                   Q_1,     K(1),   K(1),   K(1.4),  K(0)},
    {"121",                   Q_2,     K(1),   K(1),   K(1.75), K(0)},
    {"123",                   ALL,     K(1),   K(1),   K(1),    K(0)},
    {"126",                   ALL,     K(1),   K(1),   R(rSP),  R(rIP)},
    {"other",                 ALL,     K(0),   K(0),   K(0),    K(0)},
};
// Types 350 and 351. Lead is 1 for each code from 110 to 118, and the reduction sits in accompany:
// 112 gives 1, 0.3, 1, 0 and 118 gives 1, 0.75, 1, 0. Codes 110 and 111 have accompany 0.
const RULE_ROW S6[] = {
    {"101-104, 127",          ALL,     K(1), K(1),    K(1),   K(1)},
    {"105, 126",              ALL,     K(1), K(1),    R(rSP), R(rIP)},
    {"106",                   ALL,     K(1), K(1),    R(rSB), R(rIB)},
    {"107",                   ALL,     K(1), K(1),    K(1),   K(0)},
    {"108, 120-125",          ALL,     K(0), K(0),    K(0),   K(0)},
    {"109, 119",              ALL,     K(1), K(1),    K(0),   K(0)},
    {"110-111",               ALL,     K(1), K(0),    K(1),   K(0)},
    {"112",                   ALL,     K(1), K(0.3),  K(1),   K(0)},
    {"113, 115-117",          ALL,     K(1), K(0.4),  K(1),   K(0)},
    {"114",                   ALL,     K(1), K(0.4),  K(0.5), K(0)},
    {"118",                   ALL,     K(1), K(0.75), K(1),   K(0)},
    {"other",                 ALL,     K(1), K(1),    K(1),   K(1)},
};
const RULE_ROW S7[] = {
    {"101-104, 127",          ALL,     K(1),    K(1),   K(1),   K(1)},
    {"105, 126",              ALL,     K(1),    K(1),   R(rSP), R(rIP)},
    {"106",                   ALL,     K(1),    K(1),   R(rSB), R(rIB)},
    {"107",                   ALL,     K(1),    K(1),   K(1),   K(0)},
    {"108-109, 120-125",      ALL,     K(0),    K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.6),  K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0.5),  K(0),   K(1),   K(0)},
    {"113, 115-117",          ALL,     K(0.4),  K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.4),  K(0.2), K(0.5), K(0)},
    {"118",                   ALL,     K(0.75), K(0.2), K(1),   K(0)},
    {"119",                   ALL,     K(1),    K(1),   K(0),   K(0)},
    {"other",                 ALL,     K(1),    K(1),   K(1),   K(1)},
};
// Type 380. S7 without scatter factors: 105, 106 and 126 move into the first row with 1. The
// remaining rows repeat S7, so a change to one of them has to be weighed for S8 and S9 too.
const RULE_ROW S8[] = {
    {"101-106, 126-127",      ALL,     K(1),    K(1),   K(1),   K(1)},
    {"107",                   ALL,     K(1),    K(1),   K(1),   K(0)},
    {"108-109, 120-125",      ALL,     K(0),    K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.6),  K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0.5),  K(0),   K(1),   K(0)},
    {"113, 115-117",          ALL,     K(0.4),  K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.4),  K(0.2), K(0.5), K(0)},
    {"118",                   ALL,     K(0.75), K(0.2), K(1),   K(0)},
    {"119",                   ALL,     K(1),    K(1),   K(0),   K(0)},
    {"other",                 ALL,     K(1),    K(1),   K(1),   K(1)},
};
// Type 372, which is S7 split by property value 1. With value 2, code 106 goes from the built-in
// 1.10 / 0.90 to the fixed 1.1 / 0.95, so only the favourable side moves, and 102, 103 and 113 to
// 118 become zero.
const RULE_ROW S9[] = {
    {"101, 104, 127",         ALL,     K(1),    K(1),   K(1),   K(1)},
    {"102-103",               P_NOT_2, K(1),    K(1),   K(1),   K(1)},
    {"102-103",               P_2,     K(0),    K(0),   K(0),   K(0)},
    {"105, 126",              ALL,     K(1),    K(1),   R(rSP), R(rIP)},
    {"106",                   P_NOT_2, K(1),    K(1),   R(rSB), R(rIB)},
    {"106",                   P_2,     K(1),    K(1),   K(1.1), K(0.95)},
    {"107",                   ALL,     K(1),    K(1),   K(1),   K(0)},
    {"108-109, 120-125",      ALL,     K(0),    K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.6),  K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0.5),  K(0),   K(1),   K(0)},
    {"113, 115-117",          P_NOT_2, K(0.4),  K(0.2), K(1),   K(0)},
    {"113, 115-117",          P_2,     K(0),    K(0),   K(0),   K(0)},
    {"114",                   P_NOT_2, K(0.4),  K(0.2), K(0.5), K(0)},
    {"114",                   P_2,     K(0),    K(0),   K(0),   K(0)},
    {"118",                   P_NOT_2, K(0.75), K(0.2), K(1),   K(0)},
    {"118",                   P_2,     K(0),    K(0),   K(0),   K(0)},
    {"119",                   ALL,     K(1),    K(1),   K(0),   K(0)},
    {"other",                 ALL,     K(1),    K(1),   K(1),   K(1)},
};
// Type 355. Lead and accompany are equal in every row, so it makes no difference which action
// leads. Code 112 has both at 0 although its unfavourable value is 1.
const RULE_ROW S10[] = {
    {"101-104, 127",          ALL,     K(1),   K(1),   K(1),   K(1)},
    {"105, 126",              ALL,     K(1),   K(1),   R(rSP), R(rIP)},
    {"106",                   ALL,     K(1),   K(1),   R(rSB), R(rIB)},
    {"107",                   ALL,     K(1),   K(1),   K(1),   K(0)},
    {"108-109, 119-125",      ALL,     K(0),   K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.5), K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0),   K(0),   K(1),   K(0)},
    {"113, 115-118",          ALL,     K(0.2), K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.2), K(0.2), K(0.5), K(0)},
    {"other",                 ALL,     K(1),   K(1),   K(1),   K(1)},
};
const RULE_ROW S11[] = {
    {"101-106, 126-127",      ALL,     K(1),   K(1),   K(1),   K(1)},
    {"107",                   ALL,     K(1),   K(1),   K(1),   K(0)},
    {"108-109, 119-125",      ALL,     K(0),   K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.5), K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0),   K(0),   K(1),   K(0)},
    {"113, 115-118",          ALL,     K(0.2), K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.2), K(0.2), K(0.5), K(0)},
    {"other",                 ALL,     K(1),   K(1),   K(1),   K(1)},
};
// Type 373. S10 split by property value 1 as S9 splits S7: with value 2, code 114 goes from 0.2,
// 0.2, 0.5, 0 to all zero and 106 gets 1.1 / 0.95. The P_2 rows must stay, since the last row
// would otherwise give these codes 1 throughout.
const RULE_ROW S12[] = {
    {"101, 104, 127",         ALL,     K(1),   K(1),   K(1),   K(1)},
    {"102-103",               P_NOT_2, K(1),   K(1),   K(1),   K(1)},
    {"102-103",               P_2,     K(0),   K(0),   K(0),   K(0)},
    {"105, 126",              ALL,     K(1),   K(1),   R(rSP), R(rIP)},
    {"106",                   P_NOT_2, K(1),   K(1),   R(rSB), R(rIB)},
    {"106",                   P_2,     K(1),   K(1),   K(1.1), K(0.95)},
    {"107",                   ALL,     K(1),   K(1),   K(1),   K(0)},
    {"108-109, 119-125",      ALL,     K(0),   K(0),   K(0),   K(0)},
    {"110-111",               ALL,     K(0.5), K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0),   K(0),   K(1),   K(0)},
    {"113, 115-118",          P_NOT_2, K(0.2), K(0.2), K(1),   K(0)},
    {"113, 115-118",          P_2,     K(0),   K(0),   K(0),   K(0)},
    {"114",                   P_NOT_2, K(0.2), K(0.2), K(0.5), K(0)},
    {"114",                   P_2,     K(0),   K(0),   K(0),   K(0)},
    {"other",                 ALL,     K(1),   K(1),   K(1),   K(1)},
};
// Type 364. Code 101 is all zero, and 106 keeps lead and accompany at 1 with both partial values
// 0, while 105 and 126 give 1 without scatter. Codes 110 to 118 match S10.
const RULE_ROW S13[] = {
    {"101, 108-109, 119-125", ALL,     K(0),   K(0),   K(0),   K(0)},
    {"102-105, 126-127",      ALL,     K(1),   K(1),   K(1),   K(1)},
    {"106",                   ALL,     K(1),   K(1),   K(0),   K(0)},
    {"107",                   ALL,     K(1),   K(1),   K(1),   K(0)},
    {"110-111",               ALL,     K(0.5), K(0.5), K(1),   K(0)},
    {"112",                   ALL,     K(0),   K(0),   K(1),   K(0)},
    {"113, 115-118",          ALL,     K(0.2), K(0.2), K(1),   K(0)},
    {"114",                   ALL,     K(0.2), K(0.2), K(0.5), K(0)},
    {"other",                 ALL,     K(1),   K(1),   K(1),   K(1)},
};
// Type 360. Among 110 to 118 only 112 has an unfavourable value other than 0, namely 1 with lead
// 0.6 and accompany 0.5. The others keep lead and accompany, such as 0.8 and 0.4 for 113, but have
// partial values 0.
const RULE_ROW S14[] = {
    {"101, 104-106, 126-127", ALL,     K(1),   K(1),    K(1), K(1)},
    {"102-103, 108-109, 120-125", ALL, K(0),   K(0),    K(0), K(0)},
    {"107",                   ALL,     K(1),   K(1),    K(1), K(0)},
    {"110-111",               ALL,     K(0.8), K(0.6),  K(0), K(0)},
    {"112",                   ALL,     K(0.6), K(0.5),  K(1), K(0)},
    {"113-117",               ALL,     K(0.8), K(0.4),  K(0), K(0)},
    {"118",                   ALL,     K(0.8), K(0.75), K(0), K(0)},
    {"119",                   ALL,     K(1),   K(1),    K(0), K(0)},
    {"other",                 ALL,     K(0),   K(0),    K(0), K(0)},
};

// ---- National annex: ultimate limit state ---------------------------------------------
const RULE_ROW N1[] = {
    {"101-103",               ALL,     K(1), K(1),       Sup(G),       Inf(G)},
    {"104",                   ALL,     K(1), K(1),       Sup(Q),       Inf(Q)},
    {"105-106, 126-127",      ALL,     K(1), K(1),       Sup(PL),      Inf(PL)},
    {"107",                   NO_108,  K(1), K(1),       Sup(SL, 0.4), Inf(SL, 0.4)},
    {"107",                   HAS_108, K(0), K(0),       K(0),         K(0)},
    {"108",                   ALL,     K(1), K(1),       Sup(SL, 0.4), Inf(SL, 0.4)},
    {"109, 121-125",          ALL,     K(0), K(0),       K(0),         K(0)},
    {"110-111",               ALL,     K(1), Psi0(TL),   Sup(T, 0.6),  Inf(T, 0.6)},
    {"112",                   ALL,     K(1), Psi0(W),    Sup(Q),       Inf(Q)},
    {"113, 115-117",          ALL,     K(1), Psi0(UDL),  Sup(QR),      Inf(QR)},
    {"114",                   ALL,     K(1), Psi0(FW),   Sup(QF),      Inf(QF)},
    {"118",                   ALL,     K(1), Psi0(TS),   Sup(QR),      Inf(QR)},
    {"119",                   ALL,     K(0), K(0),       Sup(E),       Inf(E)},
    {"120",                   ALL,     K(0), K(0),       Sup(A),       Inf(A)},
    {"other",                 ALL,     K(0), K(0),       K(1.5),       K(1)},
};
// Types 532 and 537, and 91 when Rule_Situation is 1. Code 120 depends on bridge_pair, which turns
// an annex pair of 0/0 in row A into 1/1 for this situation. The HAS_108 row again keeps 107 from
// reaching the last row with its 1.5.
const RULE_ROW N2[] = {
    {"101-103",               ALL,     K(1),      K(1),      Sup(G),       Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),       Inf(Q)},
    {"105-106, 126-127",      ALL,     K(1),      K(1),      Sup(PL),      Inf(PL)},
    {"107",                   NO_108,  K(1),      K(1),      Sup(SL, 0.4), Inf(SL, 0.4)},
    {"107",                   HAS_108, K(0),      K(0),      K(0),         K(0)},
    {"108",                   ALL,     K(1),      K(1),      Sup(SL, 0.4), Inf(SL, 0.4)},
    {"109, 121-125",          ALL,     K(0),      K(0),      K(0),         K(0)},
    {"110-111",               ALL,     Psi1(TL),  Psi2(TL),  Sup(T, 0.6),  Inf(T, 0.6)},
    {"112",                   ALL,     Psi1(W),   Psi2(W),   Sup(Q),       Inf(Q)},
    {"113, 115-117",          ALL,     Psi1(UDL), Psi2(UDL), Sup(QR),      Inf(QR)},
    {"114",                   ALL,     Psi1(FW),  Psi2(FW),  Sup(QF),      Inf(QF)},
    {"118",                   ALL,     Psi1(TS),  Psi2(TS),  Sup(QR),      Inf(QR)},
    {"119",                   ALL,     K(1),      K(1),      Sup(E),       Inf(E)},
    {"120",                   ALL,     K(1),      K(1),      Sup(A),       Inf(A)},
    {"other",                 ALL,     K(0),      K(0),      K(1.5),       K(1)},
};
// Types 533 and 538, and 91 when Rule_Situation is 2. Now 119 is the code whose 0/0 pair becomes
// 1/1; 120 reads row A as it stands and has lead and accompany 0. Codes 110 to 118 use psi2 for
// lead and accompany alike.
const RULE_ROW N3[] = {
    {"101-103",               ALL,     K(1),      K(1),      Sup(G),       Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),       Inf(Q)},
    {"105-106, 126-127",      ALL,     K(1),      K(1),      Sup(PL),      Inf(PL)},
    {"107",                   NO_108,  K(1),      K(1),      Sup(SL, 0.4), Inf(SL, 0.4)},
    {"107",                   HAS_108, K(0),      K(0),      K(0),         K(0)},
    {"108",                   ALL,     K(1),      K(1),      Sup(SL, 0.4), Inf(SL, 0.4)},
    {"109, 121-125",          ALL,     K(0),      K(0),      K(0),         K(0)},
    {"110-111",               ALL,     Psi2(TL),  Psi2(TL),  Sup(T, 0.6),  Inf(T, 0.6)},
    {"112",                   ALL,     Psi2(W),   Psi2(W),   Sup(Q),       Inf(Q)},
    {"113, 115-117",          ALL,     Psi2(UDL), Psi2(UDL), Sup(QR),      Inf(QR)},
    {"114",                   ALL,     Psi2(FW),  Psi2(FW),  Sup(QF),      Inf(QF)},
    {"118",                   ALL,     Psi2(TS),  Psi2(TS),  Sup(QR),      Inf(QR)},
    {"119",                   ALL,     K(1),      K(1),      Sup(E),       Inf(E)},
    {"120",                   ALL,     K(0),      K(0),      Sup(A),       Inf(A)},
    {"other",                 ALL,     K(0),      K(0),      K(1.5),       K(1)},
};

// ---- National annex: serviceability and fatigue (situation 3) ---------------------------
const RULE_ROW N4[] = {
    {"101-103",               ALL,     K(1),      K(1),      Sup(G),         Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),         Inf(Q)},
    {"105, 126",              ALL,     K(1),      K(1),      SupR(PL, rSP),  InfR(PL, rIP)},
    {"106",                   ALL,     K(1),      K(1),      SupR(PL, rSB),  InfR(PL, rIB)},
    {"107",                   ALL,     K(1),      K(1),      Sup(SL),        Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0),      K(0),      K(0),           K(0)},
    {"110-111",               ALL,     Psi1(TL),  Psi2(TL),  Sup(T),         Inf(T)},
    {"112",                   ALL,     Psi1(W),   Psi2(W),   Sup(Q),         Inf(Q)},
    {"113, 115-117",          ALL,     Psi1(UDL), Psi2(UDL), Sup(QR),        Inf(QR)},
    {"114",                   ALL,     Psi1(FW),  Psi2(FW),  Sup(QF),        Inf(QF)},
    {"118",                   ALL,     Psi1(TS),  Psi2(TS),  Sup(QR),        Inf(QR)},
    {"127",                   ALL,     K(1),      K(1),      Sup(PL),        Inf(PL)},
    {"other",                 ALL,     K(1),      K(1),      K(1),           K(1)},
};
// Types 94 and 550, also 571 with property value 1 at 3 or 4, and 572 with 4. Codes 110 to 118
// have lead 1 and psi0 as accompany. Code 105 multiplies two sources: an annex value of 1.0 and a
// scatter factor of 1.05 give 1.05 unfavourable.
const RULE_ROW N5[] = {
    {"101-103",               ALL,     K(1), K(1),      Sup(G),        Inf(G)},
    {"104",                   ALL,     K(1), K(1),      Sup(Q),        Inf(Q)},
    {"105, 126",              ALL,     K(1), K(1),      SupR(PL, rSP), InfR(PL, rIP)},
    {"106",                   ALL,     K(1), K(1),      SupR(PL, rSB), InfR(PL, rIB)},
    {"107",                   ALL,     K(1), K(1),      Sup(SL),       Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0), K(0),      K(0),          K(0)},
    {"110-111",               ALL,     K(1), Psi0(TL),  Sup(T),        Inf(T)},
    {"112",                   ALL,     K(1), Psi0(W),   Sup(Q),        Inf(Q)},
    {"113, 115-117",          ALL,     K(1), Psi0(UDL), Sup(QR),       Inf(QR)},
    {"114",                   ALL,     K(1), Psi0(FW),  Sup(QF),       Inf(QF)},
    {"118",                   ALL,     K(1), Psi0(TS),  Sup(QR),       Inf(QR)},
    {"127",                   ALL,     K(1), K(1),      Sup(PL),       Inf(PL)},
    {"other",                 ALL,     K(1), K(1),      K(1),          K(1)},
};
// Type 561. N5 without scatter: 105, 106 and 126 share one row that takes the annex pair as it is.
// The other rows equal those of N5.
const RULE_ROW N6[] = {
    {"101-103",               ALL,     K(1), K(1),      Sup(G),  Inf(G)},
    {"104",                   ALL,     K(1), K(1),      Sup(Q),  Inf(Q)},
    {"105-106, 126",          ALL,     K(1), K(1),      Sup(PL), Inf(PL)},
    {"107",                   ALL,     K(1), K(1),      Sup(SL), Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0), K(0),      K(0),    K(0)},
    {"110-111",               ALL,     K(1), Psi0(TL),  Sup(T),  Inf(T)},
    {"112",                   ALL,     K(1), Psi0(W),   Sup(Q),  Inf(Q)},
    {"113, 115-117",          ALL,     K(1), Psi0(UDL), Sup(QR), Inf(QR)},
    {"114",                   ALL,     K(1), Psi0(FW),  Sup(QF), Inf(QF)},
    {"118",                   ALL,     K(1), Psi0(TS),  Sup(QR), Inf(QR)},
    {"127",                   ALL,     K(1), K(1),      Sup(PL), Inf(PL)},
    {"other",                 ALL,     K(1), K(1),      K(1),    K(1)},
};
// Type 562, the default in Rule_NAD_Quasi_Permanent. Codes 110 to 118 read psi2 for both lead and
// accompany, and no cell has a scatter factor.
const RULE_ROW N7[] = {
    {"101-103",               ALL,     K(1),      K(1),      Sup(G),  Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),  Inf(Q)},
    {"105-106, 126",          ALL,     K(1),      K(1),      Sup(PL), Inf(PL)},
    {"107",                   ALL,     K(1),      K(1),      Sup(SL), Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0),      K(0),      K(0),    K(0)},
    {"110-111",               ALL,     Psi2(TL),  Psi2(TL),  Sup(T),  Inf(T)},
    {"112",                   ALL,     Psi2(W),   Psi2(W),   Sup(Q),  Inf(Q)},
    {"113, 115-117",          ALL,     Psi2(UDL), Psi2(UDL), Sup(QR), Inf(QR)},
    {"114",                   ALL,     Psi2(FW),  Psi2(FW),  Sup(QF), Inf(QF)},
    {"118",                   ALL,     Psi2(TS),  Psi2(TS),  Sup(QR), Inf(QR)},
    {"127",                   ALL,     K(1),      K(1),      Sup(PL), Inf(PL)},
    {"other",                 ALL,     K(1),      K(1),      K(1),    K(1)},
};
// Type 564. As in S13, code 101 is all zero and 106 has partial values 0. Code 127 is fixed at 1
// instead of reading row PL, so a changed annex pair does not reach it.
const RULE_ROW N8[] = {
    {"101, 108-109, 119-125", ALL,     K(0),      K(0),      K(0),    K(0)},
    {"102-103",               ALL,     K(1),      K(1),      Sup(G),  Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),  Inf(Q)},
    {"105, 126",              ALL,     K(1),      K(1),      Sup(PL), Inf(PL)},
    {"106",                   ALL,     K(1),      K(1),      K(0),    K(0)},
    {"107",                   ALL,     K(1),      K(1),      Sup(SL), Inf(SL)},
    {"110-111",               ALL,     Psi2(TL),  Psi2(TL),  Sup(T),  Inf(T)},
    {"112",                   ALL,     Psi2(W),   Psi2(W),   Sup(Q),  Inf(Q)},
    {"113, 115-117",          ALL,     Psi2(UDL), Psi2(UDL), Sup(QR), Inf(QR)},
    {"114",                   ALL,     Psi2(FW),  Psi2(FW),  Sup(QF), Inf(QF)},
    {"118",                   ALL,     Psi2(TS),  Psi2(TS),  Sup(QR), Inf(QR)},
    {"127",                   ALL,     K(1),      K(1),      K(1),    K(1)},
    {"other",                 ALL,     K(1),      K(1),      K(1),    K(1)},
};
// Type 542. The partial values are fixed numbers chosen by na_switch, while psi and scatter come
// from the document. With na_switch 0, codes 113, 114 and 118 get 0.3, 0.15 and 0.7 unfavourable,
// otherwise 1, 0.5 and 1. Each S_0 row needs its S_NOT_0 partner, or the code would reach the last
// row with 1 throughout.
const RULE_ROW N9[] = {
    {"101-104, 107, 127",     ALL,     K(1),      K(1),      K(1),    K(1)},
    {"105",                   ALL,     K(1),      K(1),      R(rSP),  R(rSP)},
    {"106",                   ALL,     K(1),      K(1),      R(rSB),  R(rSB)},
    {"108-109, 119-125",      ALL,     K(0),      K(0),      K(0),    K(0)},
    {"110-111",               ALL,     Psi1(TL),  Psi1(TL),  K(1),    K(1)},
    {"112",                   ALL,     Psi1(W),   Psi2(W),   K(1),    K(0)},
    {"113, 115-117",          S_0,     Psi1(UDL), Psi2(UDL), K(0.3),  K(0)},
    {"113, 115-117",          S_NOT_0, Psi1(UDL), Psi2(UDL), K(1),    K(0)},
    {"114",                   S_0,     Psi1(FW),  Psi2(FW),  K(0.15), K(0)},
    {"114",                   S_NOT_0, Psi1(FW),  Psi2(FW),  K(0.5),  K(0)},
    {"118",                   S_0,     Psi1(TS),  Psi2(TS),  K(0.7),  K(0)},
    {"118",                   S_NOT_0, Psi1(TS),  Psi2(TS),  K(1),    K(0)},
    {"126",                   ALL,     K(1),      K(1),      R(rSP),  R(rIP)},
    {"other",                 ALL,     K(1),      K(1),      K(1),    K(1)},
};
// Type 93. Codes 121 and 123 give 1, 1, 1, 0, without the split by property that S5 makes for 121.
// Codes 110 and 111 read psi1 for lead and accompany alike and have 1 on both sides.
const RULE_ROW N10[] = {
    {"101-104, 107, 127",     ALL,     K(1),     K(1),     K(1),   K(1)},
    {"105",                   ALL,     K(1),     K(1),     R(rSP), R(rSP)},
    {"106",                   ALL,     K(1),     K(1),     R(rSB), R(rSB)},
    {"108-109, 112-120, 122, 124-125", ALL, K(0), K(0),    K(0),   K(0)},
    {"110-111",               ALL,     Psi1(TL), Psi1(TL), K(1),   K(1)},
    {"121, 123",              ALL,     K(1),     K(1),     K(1),   K(0)},
    {"126",                   ALL,     K(1),     K(1),     R(rSP), R(rIP)},
    {"other",                 ALL,     K(0),     K(0),     K(0),   K(0)},
};
// Type 572 with property value 1 at 1. N7 with scatter factors multiplied onto the annex pair for
// 105, 106 and 126; the other rows are the same.
const RULE_ROW N11[] = {
    {"101-103",               ALL,     K(1),      K(1),      Sup(G),        Inf(G)},
    {"104",                   ALL,     K(1),      K(1),      Sup(Q),        Inf(Q)},
    {"105, 126",              ALL,     K(1),      K(1),      SupR(PL, rSP), InfR(PL, rIP)},
    {"106",                   ALL,     K(1),      K(1),      SupR(PL, rSB), InfR(PL, rIB)},
    {"107",                   ALL,     K(1),      K(1),      Sup(SL),       Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0),      K(0),      K(0),          K(0)},
    {"110-111",               ALL,     Psi2(TL),  Psi2(TL),  Sup(T),        Inf(T)},
    {"112",                   ALL,     Psi2(W),   Psi2(W),   Sup(Q),        Inf(Q)},
    {"113, 115-117",          ALL,     Psi2(UDL), Psi2(UDL), Sup(QR),       Inf(QR)},
    {"114",                   ALL,     Psi2(FW),  Psi2(FW),  Sup(QF),       Inf(QF)},
    {"118",                   ALL,     Psi2(TS),  Psi2(TS),  Sup(QR),       Inf(QR)},
    {"127",                   ALL,     K(1),      K(1),      Sup(PL),       Inf(PL)},
    {"other",                 ALL,     K(1),      K(1),      K(1),          K(1)},
};
// Type 571 with property value 1 at 1. Codes 113 to 118 have the fixed coefficient 0.3 instead of
// psi2, but still annex partial values. Codes 123 to 125 have 0.2 for lead and accompany with
// partial values 0, and 107 to 111 are all zero.
const RULE_ROW N12[] = {
    {"101-103",               ALL,     K(1),    K(1),    Sup(G),        Inf(G)},
    {"104",                   ALL,     K(1),    K(1),    Sup(Q),        Inf(Q)},
    {"105, 126",              ALL,     K(1),    K(1),    SupR(PL, rSP), InfR(PL, rIP)},
    {"106",                   ALL,     K(1),    K(1),    SupR(PL, rSB), InfR(PL, rIB)},
    {"107-111, 119-122",      ALL,     K(0),    K(0),    K(0),          K(0)},
    {"112",                   ALL,     Psi2(W), Psi2(W), Sup(Q),        Inf(Q)},
    {"113, 115-118",          ALL,     K(0.3),  K(0.3),  Sup(QR),       Inf(QR)},
    {"114",                   ALL,     K(0.3),  K(0.3),  Sup(QF),       Inf(QF)},
    {"123-125",               ALL,     K(0.2),  K(0.2),  K(0),          K(0)},
    {"127",                   ALL,     K(1),    K(1),    Sup(PL),       Inf(PL)},
    {"other",                 ALL,     K(1),    K(1),    K(1),          K(1)},
};
// Type 571 with property value 1 at 2, and 572 with 3. Codes 101 to 103 and 113 to 118 are all
// zero, which leaves 104 to 107, 110 to 112, 126 and 127.
const RULE_ROW N13[] = {
    {"101-103, 108-109, 113-125", ALL, K(0),     K(0),     K(0),          K(0)},
    {"104",                   ALL,     K(1),     K(1),     Sup(Q),        Inf(Q)},
    {"105, 126",              ALL,     K(1),     K(1),     SupR(PL, rSP), InfR(PL, rIP)},
    {"106",                   ALL,     K(1),     K(1),     SupR(PL, rSB), InfR(PL, rIB)},
    {"107",                   ALL,     K(1),     K(1),     Sup(SL),       Inf(SL)},
    {"110-111",               ALL,     Psi2(TL), Psi2(TL), Sup(T),        Inf(T)},
    {"112",                   ALL,     Psi2(W),  Psi2(W),  Sup(Q),        Inf(Q)},
    {"127",                   ALL,     K(1),     K(1),     Sup(PL),       Inf(PL)},
    {"other",                 ALL,     K(1),     K(1),     K(1),          K(1)},
};
// Type 572 with property value 1 at 2 or 5. N11 with a fixed 0.5 in place of psi2 for 113 to 118,
// so 118 needs no row of its own.
const RULE_ROW N14[] = {
    {"101-103",               ALL,     K(1),     K(1),     Sup(G),        Inf(G)},
    {"104",                   ALL,     K(1),     K(1),     Sup(Q),        Inf(Q)},
    {"105, 126",              ALL,     K(1),     K(1),     SupR(PL, rSP), InfR(PL, rIP)},
    {"106",                   ALL,     K(1),     K(1),     SupR(PL, rSB), InfR(PL, rIB)},
    {"107",                   ALL,     K(1),     K(1),     Sup(SL),       Inf(SL)},
    {"108-109, 119-125",      ALL,     K(0),     K(0),     K(0),          K(0)},
    {"110-111",               ALL,     Psi2(TL), Psi2(TL), Sup(T),        Inf(T)},
    {"112",                   ALL,     Psi2(W),  Psi2(W),  Sup(Q),        Inf(Q)},
    {"113, 115-118",          ALL,     K(0.5),   K(0.5),   Sup(QR),       Inf(QR)},
    {"114",                   ALL,     K(0.5),   K(0.5),   Sup(QF),       Inf(QF)},
    {"127",                   ALL,     K(1),     K(1),     Sup(PL),       Inf(PL)},
    {"other",                 ALL,     K(1),     K(1),     K(1),          K(1)},
};
// clang-format on

const RULE_TABLE TABLE_F1 = RULE_TABLE_OF("F1", 0, F1), TABLE_F2 = RULE_TABLE_OF("F2", 0, F2),
                 TABLE_F3 = RULE_TABLE_OF("F3", 0, F3), TABLE_F4 = RULE_TABLE_OF("F4", 0, F4),
                 TABLE_F5 = RULE_TABLE_OF("F5", 0, F5), TABLE_F6 = RULE_TABLE_OF("F6", 0, F6),
                 TABLE_F7 = RULE_TABLE_OF("F7", 0, F7), TABLE_F8 = RULE_TABLE_OF("F8", 0, F8),
                 TABLE_F9 = RULE_TABLE_OF("F9", 0, F9);
// The cells of the F, U and S tables hold only constants and scatter factors, so their situation
// number has no effect yet. It starts to count as soon as a Sup or Inf cell is added.
const RULE_TABLE TABLE_U1 = RULE_TABLE_OF("U1", 0, U1), TABLE_U2 = RULE_TABLE_OF("U2", 1, U2),
                 TABLE_U3 = RULE_TABLE_OF("U3", 2, U3);
const RULE_TABLE TABLE_S1 = RULE_TABLE_OF("S1", 3, S1), TABLE_S2 = RULE_TABLE_OF("S2", 3, S2),
                 TABLE_S3 = RULE_TABLE_OF("S3", 3, S3), TABLE_S4 = RULE_TABLE_OF("S4", 3, S4),
                 TABLE_S5 = RULE_TABLE_OF("S5", 3, S5), TABLE_S6 = RULE_TABLE_OF("S6", 3, S6),
                 TABLE_S7 = RULE_TABLE_OF("S7", 3, S7), TABLE_S8 = RULE_TABLE_OF("S8", 3, S8),
                 TABLE_S9 = RULE_TABLE_OF("S9", 3, S9), TABLE_S10 = RULE_TABLE_OF("S10", 3, S10),
                 TABLE_S11 = RULE_TABLE_OF("S11", 3, S11), TABLE_S12 = RULE_TABLE_OF("S12", 3, S12),
                 TABLE_S13 = RULE_TABLE_OF("S13", 3, S13), TABLE_S14 = RULE_TABLE_OF("S14", 3, S14);
// Here the number counts: N1, N2 and N3 read Sup and Inf from situations 0, 1 and 2, the others
// from 3. N9 and N10 have no such cells, and psi values do not depend on the situation.
const RULE_TABLE TABLE_N1 = RULE_TABLE_OF("N1", 0, N1), TABLE_N2 = RULE_TABLE_OF("N2", 1, N2),
                 TABLE_N3 = RULE_TABLE_OF("N3", 2, N3), TABLE_N4 = RULE_TABLE_OF("N4", 3, N4),
                 TABLE_N5 = RULE_TABLE_OF("N5", 3, N5), TABLE_N6 = RULE_TABLE_OF("N6", 3, N6),
                 TABLE_N7 = RULE_TABLE_OF("N7", 3, N7), TABLE_N8 = RULE_TABLE_OF("N8", 3, N8),
                 TABLE_N9 = RULE_TABLE_OF("N9", 3, N9), TABLE_N10 = RULE_TABLE_OF("N10", 3, N10),
                 TABLE_N11 = RULE_TABLE_OF("N11", 3, N11), TABLE_N12 = RULE_TABLE_OF("N12", 3, N12),
                 TABLE_N13 = RULE_TABLE_OF("N13", 3, N13), TABLE_N14 = RULE_TABLE_OF("N14", 3, N14);

// ---- Evaluation ------------------------------------------------------------------------

// Whether a code list ("101-104, 107" or "other") covers the code.
bool covers(const char* codes, int code) {
    if (codes[0] == 'o') return true;
    const char* p = codes;
    while (*p) {
        while (*p == ' ' || *p == ',')
            ++p;
        if (!*p) break;
        char* end;
        // Take the list 101-104, 107 and code 107: the first round reads 101 and, after the
        // hyphen, 104, which does not fit; the second skips comma and blank and reads 107 as both
        // bounds. Lists may hold only digits, hyphens, commas and blanks, because strtol does not
        // move past anything else and the loop would not end.
        long low = std::strtol(p, &end, 10);
        long high = low;
        p = end;
        if (*p == '-') high = std::strtol(p + 1, &end, 10), p = end;
        if (code >= low && code <= high) return true;
    }
    return false;
}

// What the conditions can look at. Property values count from 1 in the comments, so value 1 is
// array entry 0 and value 4 is entry 3.
struct RULE_INPUT {
    int type_code;
    int p; // property value 1
    int q; // property value 4
};

// Besides its arguments it reads Possible_Settlement_Count and, for the two S_ conditions,
// na_switch from the current EN 1992 section. That section is used without a null check, so it has
// to exist.
bool holds(CONDITION c, const RULE_INPUT& in) {
    switch (c) {
    case ALL:
        return true;
    case NO_108:
        return Possible_Settlement_Count <= 0;
    case HAS_108:
        return Possible_Settlement_Count > 0;
    case P_2:
        return in.p == 2;
    case P_NOT_2:
        return in.p != 2;
    case Q_1:
        return in.q == 1;
    case Q_2:
        return in.q == 2;
    case Q_OTHER:
        return in.q != 1 && in.q != 2;
    case S_0:
        return Get_Current_EC2_Params()->na_switch == 0;
    case S_NOT_0:
        return Get_Current_EC2_Params()->na_switch != 0;
    case TYPE_63:
        return in.type_code == 63;
    }
    return false;
}

// The (unfavourable, favourable) pair of a bridge row. Rows 13 and 14
// (accidental and earthquake actions) are zero in the standard values and
// no editor shows them, so a 0/0 pair there would make the special load
// drop out of the accidental situation and the earthquake out of its own:
// in those two places 0/0 counts as 1/1, as in the built-in rules.
void bridge_pair(int situation, int row, double pair[2]) {
    // The section in the context goes first; the current one steps in when the context was last
    // prepared with the built-in values.
    const EC0_PARAMS* ec0 = Rule_Context.ec0 ? Rule_Context.ec0 : Get_Current_EC0_Params();
    pair[0] = ec0->bridge_factors[situation][row][0];
    pair[1] = ec0->bridge_factors[situation][row][1];
    // Both values must be 0 and the row must fit the situation: in situation 1 a pair of 1/0 in
    // row A stays 1/0, and in situation 2 row A stays 0/0.
    bool defining = (situation == 1 && row == A) || (situation == 2 && row == E);
    if (defining && pair[0] == 0 && pair[1] == 0) pair[0] = pair[1] = 1;
}

double scatter(SCATTER s) {
    switch (s) {
    case SC_SUP_PRE:
        return Rule_Context.r_sup_pretensioned;
    case SC_SUP_POST:
        return Rule_Context.r_sup_post;
    case SC_INF_PRE:
        return Rule_Context.r_inf_pretensioned;
    case SC_INF_POST:
        return Rule_Context.r_inf_post;
    case SC_NONE:
        break;
    }
    return 1.0;
}

// SupR(PL, rSB) with an annex pair of 1.1 / 0.9 and a factor of 1.10 gives 1.1 * 1 * 1.10 = 1.21.
// The situation matters only for Sup and Inf. The scatter factor is read at this moment, so a rule
// has to prepare the context before it calls apply.
double value(const RULE_VALUE& v, int situation) {
    double base = 1.0;
    const EC0_PARAMS* ec0 = Rule_Context.ec0;
    switch (v.source) {
    case SRC_CONST:
        break;
    case SRC_SUP:
    case SRC_INF: {
        double pair[2];
        bridge_pair(situation, v.row, pair);
        base = v.source == SRC_SUP ? pair[0] : pair[1];
        break;
    }
    case SRC_PSI0:
    case SRC_PSI1:
    case SRC_PSI2:
        if (!ec0) ec0 = Get_Current_EC0_Params();
        // Relies on SRC_PSI0, SRC_PSI1 and SRC_PSI2 following each other in SOURCE: the distance
        // from SRC_PSI0 is the column, so SRC_PSI2 reads column 2.
        base = ec0->bridge_psi[v.row][v.source - SRC_PSI0];
        break;
    }
    return base * v.k * scatter(v.scatter);
}

// The first matching row ends the search. Without a match the outputs would keep what they held;
// the tables prevent that by ending in an other row with ALL. The pointers are written unchecked,
// and only Choose_Action_Code_Factors replaces null ones, so whoever calls a rule directly has to
// pass four real addresses.
void apply(const RULE_TABLE& table, const RULE_INPUT& in, int action_code, double* lead,
           double* accompany, double* unfavourable, double* favourable) {
    for (int i = 0; i < table.n_rows; ++i) {
        const RULE_ROW& row = table.rows[i];
        if (!covers(row.codes, action_code) || !holds(row.condition, in)) continue;
        *lead = value(row.lead, table.situation);
        *accompany = value(row.accompany, table.situation);
        *unfavourable = value(row.unfavourable, table.situation);
        *favourable = value(row.favourable, table.situation);
        return;
    }
}

// A property array has to have at least four entries. Null gives 0 for both values, which selects
// P_NOT_2 and Q_OTHER and makes by_property find no rule.
RULE_INPUT input(int type_code, const int32_t* properties) {
    return {type_code, properties ? properties[0] : 0, properties ? properties[3] : 0};
}

// The EN 1990 section only: the scatter factors stay as they are.
void fetch_ec0() {
    Rule_Context.ec0 = Get_Current_EC0_Params();
}

// ---- The dispatcher's table --------------------------------------------------------------

enum RULE_KIND {
    FIXED,
    BUILTIN_PERSISTENT,
    BUILTIN_ACCIDENTAL,
    BUILTIN_EARTHQUAKE,
    BUILTIN_BY_SITUATION,
    NAD_PERSISTENT,
    NAD_ACCIDENTAL,
    NAD_EARTHQUAKE,
    NAD_BY_SITUATION,
    NAD_BY_PROPERTY,
    OTHER_RULE,
};

// Leads from type codes to a way of finding the factors. The table is set only for FIXED and the
// rule only for OTHER_RULE; the remaining kinds leave both null and get their function from the
// switch in Choose_Action_Code_Factors. Type codes have to be listed singly: covers would accept a
// range, but Rule_Dispatch_Type_Codes would read 1-3 as 1 and -3.
struct DISPATCH_ROW {
    const char* type_codes;
    RULE_KIND kind;
    const RULE_TABLE* table; // FIXED
    RULE_FCT rule;           // OTHER_RULE
};

// clang-format off
const DISPATCH_ROW DISPATCH[] = {
    {"1, 2, 3, 311",            FIXED,                &TABLE_F1, nullptr},
    {"301, 317",                FIXED,                &TABLE_F2, nullptr},
    {"312",                     FIXED,                &TABLE_F3, nullptr},
    {"316",                     FIXED,                &TABLE_F4, nullptr},
    {"321",                     FIXED,                &TABLE_F5, nullptr},
    {"322",                     FIXED,                &TABLE_F6, nullptr},
    {"323",                     FIXED,                &TABLE_F7, nullptr},
    {"324",                     FIXED,                &TABLE_F8, nullptr},
    {"999",                     FIXED,                &TABLE_F9, nullptr},
    {"331, 336",                BUILTIN_PERSISTENT,   nullptr, nullptr},
    {"332, 337",                BUILTIN_ACCIDENTAL,   nullptr, nullptr},
    {"333, 338",                BUILTIN_EARTHQUAKE,   nullptr, nullptr},
    {"61",                      BUILTIN_BY_SITUATION, nullptr, nullptr},
    {"64, 341, 361, 363, 541",  OTHER_RULE,           nullptr, Rule_Builtin_Nonfrequent},
    {"352",                     OTHER_RULE,           nullptr, Rule_Builtin_Nonfrequent},
    {"371",                     OTHER_RULE,           nullptr, Rule_Builtin_Nonfrequent},
    {"342",                     OTHER_RULE,           nullptr, Rule_Builtin_Frequent_Scatter},
    {"63, 343, 543",            OTHER_RULE,           nullptr, Rule_Builtin_Temperature_Prestress},
    {"350, 351",                OTHER_RULE,           nullptr, Rule_Builtin_Characteristic},
    {"62, 353, 380",            OTHER_RULE,           nullptr, Rule_Builtin_Frequent},
    {"372",                     OTHER_RULE,           nullptr, Rule_Builtin_Frequent},
    {"355, 362",                OTHER_RULE,           nullptr, Rule_Builtin_Quasi_Permanent},
    {"373",                     OTHER_RULE,           nullptr, Rule_Builtin_Quasi_Permanent},
    {"364",                     OTHER_RULE,           nullptr, Rule_Builtin_Quasi_Permanent_Reduced},
    {"360",                     OTHER_RULE,           nullptr, Rule_Builtin_Wind_Only},
    {"531, 536",                NAD_PERSISTENT,       nullptr, nullptr},
    {"532, 537",                NAD_ACCIDENTAL,       nullptr, nullptr},
    {"533, 538",                NAD_EARTHQUAKE,       nullptr, nullptr},
    {"91",                      NAD_BY_SITUATION,     nullptr, nullptr},
    {"92, 551",                 OTHER_RULE,           nullptr, Rule_NAD_Frequent},
    {"94, 550",                 OTHER_RULE,           nullptr, Rule_NAD_Characteristic},
    {"561",                     OTHER_RULE,           nullptr, Rule_NAD_Characteristic},
    {"562",                     OTHER_RULE,           nullptr, Rule_NAD_Quasi_Permanent},
    {"564",                     OTHER_RULE,           nullptr, Rule_NAD_Quasi_Permanent_Reduced},
    {"542",                     OTHER_RULE,           nullptr, Rule_NAD_Traffic_Reduced},
    {"93",                      OTHER_RULE,           nullptr, Rule_NAD_Temperature_Prestress},
    {"571, 572",                NAD_BY_PROPERTY,      nullptr, nullptr},
};
// clang-format on

// Type code 571 or 572 by property value 1: which rule, or none.
RULE_FCT by_property(int type_code, int p) {
    // The table is picked afterwards from the same value: 1 ends at N12, 2 at N13, and 3 or 4 at
    // N5.
    if (type_code == 571) {
        if (p == 1 || p == 2) return Rule_NAD_Quasi_Permanent;
        if (p == 3 || p == 4) return Rule_NAD_Characteristic;
        return nullptr;
    }
    // Here 1 ends at N11, 2 and 5 at N14, 3 at N13 and 4 at N5.
    if (p == 1 || p == 2 || p == 3 || p == 5) return Rule_NAD_Quasi_Permanent;
    if (p == 4) return Rule_NAD_Characteristic;
    return nullptr;
}

} // namespace

// ---- Context ---------------------------------------------------------------------------------

void Prepare_Builtin_Bridge_Factors(void) {
    Rule_Context.r_sup_pretensioned = 1.05;
    Rule_Context.r_sup_post = 1.10;
    Rule_Context.r_inf_pretensioned = 0.95;
    Rule_Context.r_inf_post = 0.90;
    // Drops the section kept from an earlier annex rule, so that the next look-up starts from the
    // current one.
    Rule_Context.ec0 = nullptr;
}

// Has to run before apply, and its effect lasts: a later rule that only calls fetch_ec0 works with
// these scatter factors unless Prepare_Builtin_Bridge_Factors has run in between, as it does in
// the dispatcher. Both sections are kept or read as pointers, so they have to exist.
void Prepare_NAD_Bridge_Factors(void) {
    Rule_Context.ec0 = Get_Current_EC0_Params();
    const EC2_PARAMS* ec2 = Get_Current_EC2_Params();
    Rule_Context.r_sup_pretensioned = ec2->r_sup_pretensioned;
    Rule_Context.r_sup_post = ec2->r_sup_post;
    Rule_Context.r_inf_pretensioned = ec2->r_inf_pretensioned;
    Rule_Context.r_inf_post = ec2->r_inf_post;
}

// Takes the situation over only for applications 114 and 115, but returns the application number
// either way, so the caller can tell. The start value -1, like any value except 1 and 2, leads
// types 61 and 91 to the persistent rules.
int Set_Rule_Situation(int situation) {
    int application = Rule_Application_Number ? int(Rule_Application_Number()) : 0;
    if (application == 114 || application == 115) Rule_Situation = situation;
    return application;
}

// Returns how many type codes the table lists, even if that is more than max, and writes at most
// max of them. A call with null codes therefore gives the size needed for a second call.
int Rule_Dispatch_Type_Codes(int* codes, int max) {
    int n = 0;
    for (const DISPATCH_ROW& row : DISPATCH) {
        const char* p = row.type_codes;
        while (*p) {
            while (*p == ' ' || *p == ',')
                ++p;
            if (!*p) break;
            char* end;
            long code = std::strtol(p, &end, 10);
            p = end;
            if (codes && n < max) codes[n] = int(code);
            ++n;
        }
    }
    return n;
}

// ---- Rules ------------------------------------------------------------------------------------

void Rule_Builtin_Persistent(double* l, double* a, double* u, double* f, int code) {
    Prepare_Builtin_Bridge_Factors();
    // U1 to U3 use only the conditions ALL, NO_108 and HAS_108, so the type code and the two zeros
    // passed here do not affect the result. The settlement count does, and it is not renewed here.
    apply(TABLE_U1, {331, 0, 0}, code, l, a, u, f);
}
void Rule_Builtin_Accidental(double* l, double* a, double* u, double* f, int code) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_U2, {332, 0, 0}, code, l, a, u, f);
}
void Rule_Builtin_Earthquake(double* l, double* a, double* u, double* f, int code) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_U3, {333, 0, 0}, code, l, a, u, f);
}

// Its scatter factors (S2, S3) are those of the current document; its
// coefficients stay the built-in ones.
void Rule_Builtin_Nonfrequent(double* l, double* a, double* u, double* f, int code, int type,
                              const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    // Types other than 352 and 371 get S1, which has no scatter cell, so for them the preparation
    // above makes no difference.
    const RULE_TABLE& t = type == 352 ? TABLE_S2 : type == 371 ? TABLE_S3 : TABLE_S1;
    apply(t, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Frequent(double* l, double* a, double* u, double* f, int code, int type,
                           const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    // S7 is the default and serves 62 and 353. The type code alone selects the table; property
    // value 1 then matters only in S9.
    const RULE_TABLE& t = type == 380 ? TABLE_S8 : type == 372 ? TABLE_S9 : TABLE_S7;
    apply(t, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Quasi_Permanent(double* l, double* a, double* u, double* f, int code, int type,
                                  const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    // Type 362 leaves the scatter factors out, 373 adds the split by property value 1, and 355
    // takes the default S10.
    const RULE_TABLE& t = type == 362 ? TABLE_S11 : type == 373 ? TABLE_S12 : TABLE_S10;
    apply(t, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Characteristic(double* l, double* a, double* u, double* f, int code, int type,
                                 const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_S6, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Frequent_Scatter(double* l, double* a, double* u, double* f, int code, int type,
                                   const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_S4, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Temperature_Prestress(double* l, double* a, double* u, double* f, int code,
                                        int type, const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_S5, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Quasi_Permanent_Reduced(double* l, double* a, double* u, double* f, int code,
                                          int type, const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_S13, input(type, props), code, l, a, u, f);
}
void Rule_Builtin_Wind_Only(double* l, double* a, double* u, double* f, int code, int type,
                            const int32_t* props) {
    Prepare_Builtin_Bridge_Factors();
    apply(TABLE_S14, input(type, props), code, l, a, u, f);
}

// The ultimate-limit-state rules fetch the EN 1990 section themselves and
// keep the scatter factors the dispatcher set.
void Rule_NAD_Persistent(double* l, double* a, double* u, double* f, int code) {
    fetch_ec0();
    // N1 has no scatter cell, and neither have N2 and N3, so the factors left in the context do
    // not affect these three rules.
    apply(TABLE_N1, {531, 0, 0}, code, l, a, u, f);
}
void Rule_NAD_Accidental(double* l, double* a, double* u, double* f, int code) {
    fetch_ec0();
    apply(TABLE_N2, {532, 0, 0}, code, l, a, u, f);
}
void Rule_NAD_Earthquake(double* l, double* a, double* u, double* f, int code) {
    fetch_ec0();
    apply(TABLE_N3, {533, 0, 0}, code, l, a, u, f);
}
void Rule_NAD_Frequent(double* l, double* a, double* u, double* f, int code, int type,
                       const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    apply(TABLE_N4, input(type, props), code, l, a, u, f);
}
void Rule_NAD_Characteristic(double* l, double* a, double* u, double* f, int code, int type,
                             const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    // Types 571 and 572 can arrive here through by_property and get N5, as only 561 has the table
    // without scatter.
    apply(type == 561 ? TABLE_N6 : TABLE_N5, input(type, props), code, l, a, u, f);
}
void Rule_NAD_Quasi_Permanent(double* l, double* a, double* u, double* f, int code, int type,
                              const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    RULE_INPUT in = input(type, props);
    // N7 stays for type 562. The branches below expect the values that by_property lets through, 1
    // and 2 for 571 and 1, 2, 3 and 5 for 572. A direct call for 571 with value 4 would end at N13
    // instead of N5.
    const RULE_TABLE* t = &TABLE_N7;
    if (type == 572)
        t = in.p == 1 ? &TABLE_N11 : in.p == 3 ? &TABLE_N13 : &TABLE_N14;
    else if (type == 571)
        t = in.p == 1 ? &TABLE_N12 : &TABLE_N13;
    apply(*t, in, code, l, a, u, f);
}
void Rule_NAD_Quasi_Permanent_Reduced(double* l, double* a, double* u, double* f, int code,
                                      int type, const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    apply(TABLE_N8, input(type, props), code, l, a, u, f);
}
void Rule_NAD_Traffic_Reduced(double* l, double* a, double* u, double* f, int code, int type,
                              const int32_t* props) {
    Prepare_NAD_Bridge_Factors();
    apply(TABLE_N9, input(type, props), code, l, a, u, f);
}
// Fixed partial factors; the scatter factors are the built-in ones the
// dispatcher set.
void Rule_NAD_Temperature_Prestress(double* l, double* a, double* u, double* f, int code, int type,
                                    const int32_t* props) {
    fetch_ec0();
    apply(TABLE_N10, input(type, props), code, l, a, u, f);
}

// ---- The dispatcher -----------------------------------------------------------------------------

int Choose_Action_Code_Factors(int type_code, int action_code, const int32_t* properties,
                               double* lead, double* accompany, double* unfavourable,
                               double* favourable) {
    // Null outputs are allowed: each gets a slot in sink, so the rules below can write without
    // checks.
    double sink[4];
    if (!lead) lead = &sink[0];
    if (!accompany) accompany = &sink[1];
    if (!unfavourable) unfavourable = &sink[2];
    if (!favourable) favourable = &sink[3];
    // A rule that sets nothing leaves "does not act", never stale values.
    *lead = *accompany = *unfavourable = *favourable = 0;
    // Has to come before the rules, since NO_108 and HAS_108 read it. It counts load-case records,
    // not published items, so it follows the model even before Publish_Action_Model has run.
    Possible_Settlement_Count = Count_Lastfaelle_in_Folder_Key(108);
    // Removes what the last call left in the context. Rule_NAD_Temperature_Prestress depends on
    // this, because it sets no scatter factors itself.
    Prepare_Builtin_Bridge_Factors();
    const RULE_INPUT in = input(type_code, properties);
    // The first row that covers the type code decides, and the function returns from inside the
    // loop. Type 61 with Rule_Situation 1 and action code 113 goes through Rule_Builtin_Accidental
    // to U2 and gives 0.4, 0.2, 1, 0.
    for (const DISPATCH_ROW& row : DISPATCH) {
        if (!covers(row.type_codes, type_code)) continue;
        switch (row.kind) {
        case FIXED:
            apply(*row.table, in, action_code, lead, accompany, unfavourable, favourable);
            break;
        case BUILTIN_BY_SITUATION:
            if (Rule_Situation == 1)
                Rule_Builtin_Accidental(lead, accompany, unfavourable, favourable, action_code);
            else if (Rule_Situation == 2)
                Rule_Builtin_Earthquake(lead, accompany, unfavourable, favourable, action_code);
            else
                Rule_Builtin_Persistent(lead, accompany, unfavourable, favourable, action_code);
            break;
        case BUILTIN_PERSISTENT:
            Rule_Builtin_Persistent(lead, accompany, unfavourable, favourable, action_code);
            break;
        case BUILTIN_ACCIDENTAL:
            Rule_Builtin_Accidental(lead, accompany, unfavourable, favourable, action_code);
            break;
        case BUILTIN_EARTHQUAKE:
            Rule_Builtin_Earthquake(lead, accompany, unfavourable, favourable, action_code);
            break;
        case NAD_BY_SITUATION:
            if (Rule_Situation == 1)
                Rule_NAD_Accidental(lead, accompany, unfavourable, favourable, action_code);
            else if (Rule_Situation == 2)
                Rule_NAD_Earthquake(lead, accompany, unfavourable, favourable, action_code);
            else
                Rule_NAD_Persistent(lead, accompany, unfavourable, favourable, action_code);
            break;
        case NAD_PERSISTENT:
            Rule_NAD_Persistent(lead, accompany, unfavourable, favourable, action_code);
            break;
        case NAD_ACCIDENTAL:
            Rule_NAD_Accidental(lead, accompany, unfavourable, favourable, action_code);
            break;
        case NAD_EARTHQUAKE:
            Rule_NAD_Earthquake(lead, accompany, unfavourable, favourable, action_code);
            break;
        case NAD_BY_PROPERTY:
            // Without a rule the four zeros stay. Type 571 with property value 9 is still covered
            // by its row, so it does not reach the fallback after the loop.
            if (RULE_FCT rule = by_property(type_code, in.p))
                rule(lead, accompany, unfavourable, favourable, action_code, type_code, properties);
            break;
        case OTHER_RULE:
            row.rule(lead, accompany, unfavourable, favourable, action_code, type_code, properties);
            break;
        }
        return 0;
    }
    // Not a bridge verification: every load case acts unfavourably.
    *lead = *accompany = *unfavourable = 1;
    *favourable = 0;
    return 0;
}
