// The template store as the chooser reads it: the index index.<class> of
// %DRAM%\Templates\<class> (per template an empty line, "<n>.ppd", the name
// between 0xAE and 0xAF and the description as a text block) and the
// result file %TEMP%\Template.<class> that names the chosen package.
#pragma once
#include <string>
#include <vector>

struct TEMPLATE_ENTRY {
    int number;              // n of <n>.ppd
    std::string package;     // full path of <n>.ppd
    std::string symbol;      // full path of <n>.msk
    std::string name;        // as stored (code page 850)
    std::string description; // line feeds as '\n'
};

// "%DRAM%\Templates\<class>".
std::string Template_Store_Folder(int class_no);
// The entries of the class's index in their order; none without an index.
// An entry whose name or text block is cut short keeps what was read.
std::vector<TEMPLATE_ENTRY> Read_Template_Index(int class_no);
// Writes the package's path as one line to %TEMP%\Template.<class>; 1 when
// written whole.
int Write_Template_Result(int class_no, const std::string& package);
