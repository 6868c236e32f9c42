// The pieces that the material chapters' prints share: the chapter title,
// the part title with the standard's name and the head of a value table;
// and the chapter table of the editor.
#include "annex_print.h"
#include "print_out.h"

#include "kvlwrite.h"

// Holds the editor's chapter table and writes the table blocks shared by the chapter prints as
// formatted text to a stream. Chapter i carries the single bit 1 << i, so EC3 at index 3 has
// 0x008; a new row must keep index and bit in step.
ANNEX_CHAPTER Annex_Chapters[10] = {
    {0x001, -1, "EC0", "Teilsicherheits- und Kombinationsbeiwerte"},
    {0x002, -1, "EC1", "Einwirkungen auf Tragwerke"},
    {0x004, -1, "EC2", "Beton- und Stahlbetonbau - EN 1992"},
    {0x008, -1, "EC3", "Stahlbau - EN 1993"},
    {0x010, -1, "EC4", "Verbundbau"},
    {0x020, -1, "EC5", "Holzbau - EN 1995"},
    {0x040, -1, "EC6", "Mauerwerk - EN 1996"},
    {0x080, -1, "EC7", "Grundbau"},
    {0x100, -1, "EC8", "Erdbeben"},
    {0x200, -1, "EC9", "Aluminiumbau"},
};

// Passes its arguments on to vfprintf, so format and argument types must match as for printf.
void Print_Out(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

void Print_Chapter_Title_Table(FILE* stream) {
    Print_Text(stream, "#SHOWTABLE\n1 1 0\n");
    Print_Text(stream, " Ausgewählte Bemessungsparameter des nationalen Anhangs\n"_kvl);
    Print_Out(stream, " %s\n", Get_Current_NAD_Name());
    Print_Text(stream, "0 0 -1 -1\n");
    Print_Text(stream, "#END_OF_TEXT\n");
    KVL_setYPositionCM(stream, 1, -0.5f);
}

// An unknown standard, for which no name comes back, prints as an empty name. The annex name
// follows when with_nad is set.
void Print_Part_Title_Table(FILE* stream, unsigned int standard_code, int with_nad) {
    Print_Text(stream, "#SHOWTABLE\n0 0 1\n");
    const char* name = Get_Standard_Name(standard_code, 0, 0);
    Print_Out(stream, " %s", name ? name : "");
    if (with_nad) Print_Out(stream, ", NA %s", Get_Current_NAD_Name());
    Print_Text(stream, "\n");
    Print_Text(stream, "0 0 -1 -1\n");
    Print_Text(stream, "#END_OF_TEXT\n");
    KVL_setYPositionCM(stream, 1, -0.5f);
}

// Leaves the table open: the caller adds the rows and the closing #END_OF_TEXT.
void Print_Value_Table_Head(FILE* stream) {
    Print_Text(stream, "#SHOWTABLE\n0 0 0\n");
    Print_Text(stream, "1 0 -1 -1 2\n 12 42\n");
    Print_Text(stream, " Kapitel      Wert                          Bedeutung\n");
}
