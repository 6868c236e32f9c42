// Names of the design standards and their editions, long and short, for
// the titles of the print tables.
#include "nad.h"

#include <cstring>

namespace {

// The long form is put together as name, edition and closing bracket, which is why some long names
// leave their bracket open. Code 4 with edition gives "DIN EN 1992-1-1 (EC 2, Hochbau, 1.11)" in
// long form and "EC 2 (1.11)" in short form.
struct Standard {
    // Looked up by value and not used as an index, so the rows may have gaps and stand in any
    // order.
    unsigned int code;
    const char* long_name;
    const char* short_name; // null: as the long name
    const char* long_edition;
    const char* short_edition;
    bool bracket; // the long form closes with ")"
};

// Code page 850: Ö 0x99, ü 0x81.
const Standard STANDARDS[] = {
    {0, "DIN 1045", nullptr, " (7.88)", " (7.88)", false},
    {1, "DIN 1045-1", nullptr, " (7.01) mit Ber.2 (6.05)", " (7.01)", false},
    {2, "DIN-Fachbericht 102", "DIN-Fb 102", " (3.03)", " (3.03)", false},
    {3, "\x99NORM B 4700", "\x99N B 4700", " (6.01)", " (6.01)", false},
    {4, "DIN EN 1992-1-1 (EC 2, Hochbau", "EC 2", ", 1.11", " (1.11)", true},
    {5, "DIN-Fachbericht 101", "DIN-Fb 101", " (3.03)", " (3.03)", false},
    {6, "DIN-Fachbericht 103", "DIN-Fb 103", " (3.03)", " (3.03)", false},
    {7, "DIN-Fachbericht 104", "DIN-Fb 104", " (3.03)", " (3.03)", false},
    {8, "DIN 1055-100", nullptr, " (3.01)", " (3.01)", false},
    {9, "DIN 1053-100", nullptr, " (9.07)", " (9.07)", false},
    {10, "DIN EN 1992-1-2 (EC 2, Brandfall", "EC 2-1-2", ", 12.10", " (12.10)", true},
    {11, "DIN EN 1990 (EC 0", "EC 0", ", 12.10", " (12.10)", true},
    {12, "DIN EN 1993-1-1 (EC 3, Hochbau", "EC 3-1-1", ", 12.10", " (12.10)", true},
    {13, "DIN EN 1993-1-8 (EC 3, Anschl\x81sse", "EC 3-1-8", ", 12.10", " (12.10)", true},
    {16, "DIN 18800", nullptr, " (11.08)", " (11.08)", false},
    {25, "DIN 18800", nullptr, " (11.08)", " (11.08)", false},
    {21,
     "DIN EN 1992-2 (EC 2, Betonbr\x81"
     "cken",
     "EC 2-2", ", 12.10", " (12.10)", true},
    {22, "DIN EN 1996-1-1 (EC 6", "EC 6", ", 2.13", " (2.13)", true},
    {23, "DIN EN 1991 (EC 1", "EC 1", ", 12.10", " (12.10)", true},
    {24, "DIN EN 1993-1-5 (EC 3, Plattenbeulen", "EC 3-1-5", ", 10.19", " (10.19)", true},
    {26,
     "DIN EN 1993-1-9 (EC 3, Erm\x81"
     "dung",
     "EC 3-1-9", ", 12.10", " (12.10)", true},
    {27, "DIN EN 1993-6 (EC 3, Kranbahnen", "EC 3-6", ", 12.10", " (12.10)", true},
    {29, "DIN EN 1999-1-1 (EC 9", "EC 9-1-1", ", 3.14", " (3.14)", true},
    {31, "DIN EN 1993-1-2 (EC 3, Brandfall", "EC 3-1-2", ", 12.10", " (12.10)", true},
    {32, "DIN EN 1991-1-2 (EC 1, Brandfall", "EC 1-1-2", ", 12.10", " (12.10)", true},
};

// The longest text of the present rows, code 24 with its edition, takes 44 characters. The copying
// below checks no length, so a new row must stay within 127.
char Name_Buffer[128];

} // namespace

// The result points to the one shared buffer and lasts until the next call; copy it before asking
// for a second name. An unknown code gives an empty string, not null.
char* Get_Standard_Name(unsigned int code, int with_edition, int short_form) {
    Name_Buffer[0] = 0;
    for (const Standard& s : STANDARDS) {
        if (s.code != code) continue;
        const char* name = short_form && s.short_name ? s.short_name : s.long_name;
        std::strcpy(Name_Buffer, name);
        if (with_edition) std::strcat(Name_Buffer, short_form ? s.short_edition : s.long_edition);
        // Short forms get no closing bracket, so a row with `bracket` set needs a short name of
        // its own; the long name used in its place would stay open.
        if (s.bracket && !short_form) std::strcat(Name_Buffer, ")");
        break;
    }
    return Name_Buffer;
}
