// The verification definitions file "nachweis.def" in the component's
// private data path: per verification kind its name, switches, default
// settings, property buttons, coded list entries and a factor; then a
// colour table and the display structure that groups the kinds in a tree.
// Read once per process; reading it also reads "nachweis.val".
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int NACHWEIS_DEF_MAX_BUTTONS = 20;
constexpr int NACHWEIS_DEF_MAX_ENTRIES = 3;
constexpr int NACHWEIS_DEF_COLORS = 33;

// Button types: a value field "L", a value field with two further values
// "A", a text "T".
constexpr int NWDEF_BUTTON_VALUE = 1;
constexpr int NWDEF_BUTTON_VALUE2 = 2;
constexpr int NWDEF_BUTTON_TEXT = 3;

struct NACHWEIS_DEF_BUTTON {
    int32_t id;
    int32_t type;
    int32_t int1, int2;
    int32_t default_value;
    int32_t low, high;
    int32_t width;
    int32_t extra_height;
    char text[64];
};

struct NACHWEIS_DEFINITION {
    char name[51]; // padded with blanks to 50
    char text2[71];
    char text3[30];
    int32_t values[11]; // values 1 to 11: [0] the kind
    int32_t values2[3]; // values 12 to 14
    int32_t n_buttons;
    int32_t n_entries;
    int32_t entry_code[NACHWEIS_DEF_MAX_ENTRIES];
    int32_t entry_value[NACHWEIS_DEF_MAX_ENTRIES];
    char entry_text[NACHWEIS_DEF_MAX_ENTRIES][41];
    int32_t panel_height, panel_width;
    double factor;
    NACHWEIS_DEF_BUTTON buttons[NACHWEIS_DEF_MAX_BUTTONS];
    NACHWEIS_DEFINITION* next;
};

struct STRUCTURE_NODE {
    int32_t kind;  // verification kind of a kind node
    int32_t root;  // 1 for the root
    int32_t flags; // 4096, plus 0x10000 when the node's first value is not 0
    int32_t colors[4];
    char name[51];
    STRUCTURE_NODE* next;
    STRUCTURE_NODE* child;
    STRUCTURE_NODE* parent;
};

// The definitions in file order (null before reading or when none).
extern NACHWEIS_DEFINITION* Nachweis_Definitions;
extern STRUCTURE_NODE* Nachweis_Structure;
extern uint32_t Nachweis_Colors[NACHWEIS_DEF_COLORS];
// The help file name the file gave, joined to the data path (empty when none).
extern char Nachweis_Help_File[300];

// 1 when loaded (now or before), 0 when the file cannot be opened (after
// the message "Dateieröffungsfehler:" and the path).
int Read_Nachweis_Def(void);
int Nachweis_Def_Loaded(void);
// Forgets everything read, so that the next call reads again.
void Free_Nachweis_Def(void);
NACHWEIS_DEFINITION* Find_Nachweis_Definition(int kind);
// "#COLORS" and "#STRUCTURE": 1 when the structure was read to its end mark.
int Read_Nachweis_Def_Chapters(FILE* stream);
// One node: kind 1 for "*" (a verification kind), 2 for "+" (a group);
// null after a format error.
STRUCTURE_NODE* Read_Nachweis_Def_Structure(FILE* stream, int node_kind);
void Free_Structure(STRUCTURE_NODE* node);
// Width and height of the property panel, measured in the raster font 0x1000.
void Compute_Panel_Size(NACHWEIS_DEFINITION* definition);
