// The EN 1991 print: the combination rule for fire, the wind tables and the
// supplementary snow rules at height jumps, each gated by its display
// position in chapter 1.
#include "annex_print.h"
#include "print_out.h"

#include <cstring>

namespace {

// Display position of each wind/snow table slot.
const int SLOT_POSITION[10] = {0, 1, 2, 2, 3, 3, 4, 5, 5, 5};

// Writes one self-contained table, from #SHOWTABLE to #END_OF_TEXT. Literals that contain umlauts
// carry the _kvl suffix, while special symbols and index markup are written as octal escapes; keep
// both conventions when editing a text.
void fire_block(FILE* f, const EC1_TABLES* t) {
    Print_Text(f, "#SHOWTABLE\n1 3 1\n");
    Print_Text(f, " Brandeinwirkungen auf Tragwerke nach EN 1991-1-2\n");
    Print_Out(f, " %s\n", Get_Current_NAD_Name());
    Print_Text(f, " \n");
    Print_Text(f, " Kombinationsbeiwerte für führende Einwirkungen (Leiteinwirkungen) im Brandfall\n"_kvl);
    Print_Text(f, " NDP zu 4.3.1 (2) Kombinationsregeln für Einwirkungen\n"_kvl);
    Print_Text(f, " 1 0 -1 -1 1\n 44\n");
    Print_Text(f, " Einwirkungstyp                                 \270\316\\dom\316r \n");
    // The record holds an index, not a coefficient: it is inserted as the subscript of the symbol,
    // so a stored 2 prints the symbol with index 2. The wind row below works the same way.
    Print_Out(f, " allgemein für veränderliche Einwirkungen       \270\316\\%d\316r\n"_kvl,
              t->fire_psi_index_variable);
    Print_Out(f, " speziell für Windeinwirkungen                  \270\316\\%d\316r\n"_kvl,
              t->fire_psi_index_wind);
    Print_Text(f, "#END_OF_TEXT\n");
}

// One printable rule, tied to one entry of the snow_switch array in the current tables. The
// indices run from 0 to 9, so that array must have at least ten entries.
struct SNOW_RULE {
    int switch_index;
    int value; // 0: any non-zero value
    // Used as a format string with the running number as its only argument, so it must keep
    // exactly one %d.
    const char* first;
    // Continuation lines below the first one, or nullptr when the rule fits on a single line.
    const char* further;
};

// The array order is the print order. Switches 4 and 5 each own two rows with the values 1 and 2,
// so at most one row of such a pair appears; a switch value of 3 would print neither.
const SNOW_RULE SNOW_RULES[] = {
    {0, 0, " (%d)    bei h < 0.5 ist der Nachweis nicht erforderlich                           DIN 1055-5\n", nullptr},
    {1, 0, " (%d)    \306\316\\s\316r = 0, falls Schneefanggitter angeordnet sind                            DIN 1055-5, NA-DE\n", nullptr},
    {2, 0, " (%d)    \306\316\\w\316r = 0, falls h < 0.5 m                                                   NA-DE\n", nullptr},
    {3, 0, " (%d)    \306\316\\w\316r wird begrenzt mit 0.8 < \306\316\\w\316r < 4.0                                       EC-Empfehlung\n", nullptr},
    {4, 1, " (%d)    \306\316\\w2\316r = \300h/s\316\\k\316r                                                               EC-Empfehlung\n", nullptr},
    {4, 2, " (%d)    \306\316\\w2\316r = \300h/s\316\\k\316r - \306\316\\S\316r                                                          DIN 1055-5, NA-DE\n", nullptr},
    {5, 1, " (%d)    (\306\316\\w\316r+\306\316\\s\316r) wird im Normalfall begrenzt mit 0.8 < (\306\316\\w\316r+\306\316\\s\316r) < 2.0               DIN 1055-5\n", nullptr},
    {5, 2, " (%d)    (\306\316\\w\316r+\306\316\\s\316r) wird im Normalfall begrenzt mit 0.8 < (\306\316\\w\316r+\306\316\\s\316r) < 2.4               NA-DE\n", nullptr},
    {6, 0, " (%d)    (\306\316\\w\316r+\306\316\\s\316r) wird begrenzt mit 0.8 < (\306\316\\w\316r+\306\316\\s\316r) < 2.0, falls es sich um ein       NA-DE\n",
     "        seitlich offenes Vordach handelt, das einer Räumung zugänglich ist.\n"_kvl},
    {7, 0, " (%d)    (\306\316\\w\316r+\306\316\\s\316r) wird in alpinen Regionen mit s\316\\k\316r>3.0 kN/m\316//2\316r begrenzt               NA-DE \n",
     "        mit 1.2 < (\306\316\\w\316r+\306\316\\s\316r) < 6.45/(s\316\\k\316r\316/0.9\316r) \n"},
    {8, 0, " (%d)    in der außergewöhnlichen Bemessungssituation (hier: Problem Nord-         NA-DE\n"_kvl,
     "        deutsche Ebene) gilt folgende Beschränkung: 2.3\306\316\\w\316r + \306\316\\s\316r \363 4.0\n"_kvl},
    {9, 0, " (%d)    Bei größeren Höhensprüngen ab (\306\316\\W\316r+\306\316\\S\316r) > 3 gilt die Begrenzung             DIN 1055-5, ML\n"_kvl,
     "        3 < (\306\316\\w\316r+\306\316\\s\316r) < 4 für den maximalen Wert der Schneeverwehung auf\n"
     "        dem tiefer liegenden Dach. Dieser Fall ist dann wie ein außerge-\n"
     "        wöhnlicher Lastfall nach DIN 1055-100 zu behandeln. Dabei darf auch\n"
     "        bei Gebäuden im Bereich der Norddeutschen Tiefebene der Bemessungswert\n"
     "        der Schneelast auf s < 4s\316\\k\316r begrenzt werden. Bei seitlich offenen und\n"
     "        für die Räumung zugänglichen Vordächern (b\316\\2\316r < 3m) braucht unabhängig\n"
     "        von der Größe des Höhensprungs nur die ständige und vorrübergehende\n"
     "        Bemessungssituation betrachtet werden.\n"_kvl},
};

// Writes two tables: one with only the heading and the NAD name, then one with the supplementary
// rules that apply.
void snow_block(FILE* f, const EC1_TABLES* t) {
    const char* name = Get_Current_NAD_Name();
    Print_Text(f, "#SHOWTABLE\n1 1 0\n");
    Print_Text(f, " Schneelastannahmen nach EN 1991-1-3\n");
    Print_Out(f, " %s\n", name);
    Print_Text(f, "0 0 -1 -1\n");
    Print_Text(f, "#END_OF_TEXT\n");
    Print_Text(f, "#SHOWTABLE\n0 1 2\n");
    Print_Text(f, " Ergänzende Regeln zur Schneelastermittlung beim Höhensprung\n"_kvl);
    Print_Text(f, " nach DIN EN 1991-1-3:2010-12 (Abs. 5.3.6) bzw. DIN 1055-5:2005-07 (Abs. 4.2.7) in Verbindung "
                  "mit der Musterliste der Techn. Baubestimmungen\n");
    // The exact NAD name decides only this line about the origin of the rules. A name that differs
    // in a single character is reported as user-defined, while the rules below still follow the
    // switches alone.
    if (std::strcmp(name, "EC-Standardparameter") == 0)
        Print_Text(f, " Eurocode-Empfehlungen ohne Bezug auf ein nationales Anwendungsdokument\n");
    else if (std::strcmp(name, "Deutschland") == 0)
        Print_Text(f, " verbindliche Regeln gemäß dem deutschen nationalen Anwendungsdokument (DIN EN "
                      "1991-1-3/NA:2010-12)\n"_kvl);
    else
        Print_Text(f, " benutzerdefiniert, editierbar\n");
    Print_Text(f, " 1 0 -1 -1 2\n 4.5 79.5\n");
    Print_Text(f, "        geltende Regel                                                            Quelle\n");
    // Counts printed rules rather than array entries, so the numbers in brackets have no gaps when
    // rules are skipped.
    int n = 0;
    for (const SNOW_RULE& r : SNOW_RULES) {
        const int v = t->snow_switch[r.switch_index];
        // A rule with a value needs an exact match, one with value 0 just a set switch. With
        // switch 4 equal to 2, the row {4, 1} is skipped and {4, 2} is printed; switch 0 equal to
        // 5 still prints its row.
        if (r.value ? v != r.value : v == 0) continue;
        Print_Out(f, r.first, ++n);
        if (r.further) Print_Text(f, r.further);
    }
    Print_Text(f, "#END_OF_TEXT\n");
}

} // namespace

// Prints fire first, then wind, then snow. Without a stream or current tables it returns before
// writing anything.
void Print_EC1_Tables(FILE* stream) {
    if (!stream) return;
    const EC1_TABLES* t = Get_Current_EC1_Tables();
    if (!t) return;
    if (Is_Rule_Shown(1, 7)) fire_block(stream, t);
    // The wind heading must appear once, however many wind positions are shown, hence the break
    // after the first hit. Positions 0 to 5 are exactly those used in SLOT_POSITION.
    for (int p = 0; p <= 5; ++p)
        if (Is_Rule_Shown(1, p)) {
            Print_Text(stream, "#SHOWTABLE\n1 1 0\n");
            Print_Text(stream, " Windlastannahmen nach EN 1991-1-4\n");
            Print_Out(stream, " %s\n", Get_Current_NAD_Name());
            Print_Text(stream, "0 0 -1 -1\n");
            Print_Text(stream, "#END_OF_TEXT\n");
            break;
        }
    int part_counter = 0;
    for (int k = 0; k < 10; ++k) {
        const EC1_TABLE* table = t->table[k];
        // The body printer dereferences the table and its values unchecked, so empty slots have to
        // be dropped here. Slots that share a position, such as 7, 8 and 9, are shown or hidden
        // together.
        if (!table || !table->loaded || !table->values || !Is_Rule_Shown(1, SLOT_POSITION[k])) continue;
        // Slot 6 has too many zones for one table and is printed in two parts, each with its own
        // heading.
        for (int part = 1; part <= (k == 6 ? 2 : 1); ++part) {
            if (k == 6) ++part_counter;
            Print_Text(stream, "#SHOWTABLE\n0 1 2\n");
            // Missing texts become empty strings, because %s must not receive a null pointer and
            // the body has to start after the same three lines each time.
            const char* title = table->title ? table->title : "";
            if (k == 6)
                Print_Out(stream, " %s (Teil %d)\n", title, part_counter);
            else
                Print_Out(stream, " %s\n", title);
            Print_Out(stream, " %s\n", table->remark ? table->remark : "");
            Print_Out(stream, " %s\n", table->data_set_name ? table->data_set_name : "");
            // The slot number doubles as the table kind, which selects labels, heading and number
            // format in the body.
            Print_EC1_Wind_Table_Body(stream, table, k, part);
        }
    }
    if (Is_Rule_Shown(1, 6)) snow_block(stream, t);
}
