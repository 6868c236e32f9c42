// Lastaus, the internal-forces export: the blocks the wizard collects from
// the forces selection, the wizard's state, and the three writers (print
// list, text file, XML spreadsheet) with their additional texts.
#pragma once
#include <string>
#include <vector>

// One exported row: the values of the chosen components in flag order (the
// rest 0) and its texts: info texts 1..5, row texts 1 and 2 (empty: none).
struct EXPORT_ROW {
    float values[7] = {};
    std::string info[5];
    std::string row_text[2];
};

// One block per successful selection.
struct EXPORT_BLOCK {
    std::string component, folder, desk, type;
    int flags = 0; // 1 2 4 8 16 32: the force components taken
    int kind = 0;  // 0 xi/eta/zeta forces, 1 l/m/n forces, 2 node support forces r/s/t
    std::vector<EXPORT_ROW> rows;
};

enum { OUTPUT_PRINT_LIST = 0, OUTPUT_TEXT = 1, OUTPUT_XML = 2 };
enum { TEXT_MODE_LIST = 0, TEXT_MODE_TEXT = 1, TEXT_MODE_XML = 2 };

struct WIZARD_STATE {
    int phase = 1;    // 1..4, 99 the page of additional texts
    int kind = 0;
    int flags = 63;   // all six components at start
    int output = OUTPUT_PRINT_LIST;
    int additional[7] = {};
    int start_target = 1;
    int store_permanently = 0;
    std::string file_name; // code page 850, as the text field shows it
    std::string last_folder;
    std::vector<EXPORT_BLOCK> blocks;
    int total_rows() const;
};
extern WIZARD_STATE WIZARD;

// The additional texts' names in their order (bits 1, 2, 4 ... 64).
extern const char* const ADDITIONAL_TEXT_NAMES[7];

// The intermediate line before a row (only when it differs from the block's
// previous one; the first row of a block always has it), or none (false).
// `previous` keeps the last line of the block: clear it at a block's start.
bool Intermediate_Text(const EXPORT_ROW& row, int mode, std::string& previous, std::string& out);
// The remark after a row's values; false when both remark switches are off.
bool Remark_Text(const EXPORT_ROW& row, int mode, std::string& out);
// A code-page-850 text for the text file (mode 1: Windows characters) or the
// XML file (mode 2: ASCII with character references, markup escaped).
std::string Convert_Export_Text(const std::string& text, int mode);
// A component, desk or folder name for the XML footer (at most 503
// characters of output).
std::string Names_To_Entities(const std::string& name);

int Write_Export_Print_List(const std::string& path);
int Write_Export_Text(const std::string& native_path);
int Write_Export_XML(const std::string& native_path);
// Writes the chosen output; 1 on success.
int Finish_Export();

void Save_Additional_Text_Mode();
void Load_Additional_Text_Mode();

// ---- The component and the forces selection ------------------------------------
// The component the chooser gave (code page 850 texts as it wrote them).
struct EXPORT_COMPONENT {
    bool chosen = false;
    std::string name, type, folder, desk;
    std::string path;    // its file path without extension (system path)
    bool external = false;
    std::string archive; // an external component's archive
    bool usable = false; // its export file could be read
};
extern EXPORT_COMPONENT COMPONENT;

// The chooser (mode 3), then the component's export file checked (an
// external one's AAAA.EX2 extracted into TEMP for that): 1 when usable. A
// cancelled choice keeps the component chosen before.
int Choose_Export_Component();
// The forces selection for the chosen component (only when it is usable
// and a component flag is set); 1 when a block was added.
int Select_Internal_Forces();
// Appends a block of the chosen component with the result's rows.
struct SELECTION_RESULT;
void Add_Export_Block(const SELECTION_RESULT& result, int flags, int kind);
