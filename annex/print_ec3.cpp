// The EN 1993 print: one value table per part of the standard (1-1 with the
// fire part 1-2, 1-8, 1-5, 1-9 and 6), each gated by the steel display
// positions.
#include "annex_print.h"
#include "annex_sheets.h"
#include "print_out.h"

#include "kvlwrite.h"

namespace {

// Writes the steel section of the current annex to a print list as fixed-width text lines.
// Print_EC3_Parameters sets up the page and the display positions, then calls the part tables in
// print order. The tables share only the stream: each fetches the current section again and reads
// the global EC3_Display_Flags, so the positions must be set before a table is called. A table
// whose gate is closed returns 0 without writing, and the entry does not pass that on.
const char* const FACTOR_LINE = "              %-11.11s = %-5.2lf               %-40s\n";

// The format pads the symbol to 11 bytes and also cuts it there, marking bytes included. The
// symbol for gamma_M3_ser takes exactly 11, so a longer one would lose part of its closing mark.
void factor(FILE* f, const char* symbol, double value, const char* description) {
    Print_Out(f, FACTOR_LINE, symbol, value, description);
}

// Opens a table only. The caller writes the rows and must then close it with #END_OF_TEXT.
void part_head(FILE* f, unsigned int code) {
    Print_Part_Title_Table(f, code, 1);
    Print_Value_Table_Head(f);
}

} // namespace

// Returns 0 before anything is written if the stream or the section is missing, otherwise 1.
int Print_EC3_Parameters(FILE* stream) {
    if (!stream || !Get_Current_EC3_Params()) return 0;
    KVL_setFlags(stream, 896);
    KVL_setMarginsCM(stream, 1, 0.0f, 0.0f);
    KVL_reserveSpaceCM(stream, 6.0f);
    Print_Chapter_Title_Table(stream);
    Set_EC3_Display_Flags();
    Print_EC3_1_1_Table(stream);
    Print_EC3_1_8_Table(stream);
    Print_EC3_1_5_Table(stream);
    Print_EC3_1_9_Table(stream);
    Print_EC3_6_Table(stream);
    return 1;
}

// Unlike the other parts, this table has no gate: with all positions at zero it still prints its
// head and end mark.
int Print_EC3_1_1_Table(FILE* f) {
    const EC3_PARAMS* section = Get_Current_EC3_Params();
    if (!f || !section) return 0;
    const EC3_1_PARAMS* s = &section->part1;
    const int* p = EC3_Display_Flags;
    part_head(f, 12);
    if (p[0]) {
        // p[2] drops the design situation from this heading and adds the connection wording below
        // gamma_M2.
        Print_Text(f, p[2] ? " 6.1(1)                                     Teilsicherheitsbeiwerte für Baustahl\n"_kvl
                           : " 6.1(1)       ständige/vorüberg. Situation  Teilsicherheitsbeiwerte für Baustahl\n"_kvl);
        factor(f, "\300\316\\M0\316r", s->gamma_M0, "Querschnittsversagen");
        factor(f, "\300\316\\M1\316r", s->gamma_M1, "Stabilitätsversagen"_kvl);
        if (p[1]) {
            factor(f, "\300\316\\M2\316r", s->gamma_M2, "Bruchversagen infolge Zug");
            if (p[2]) {
                Print_Text(f, "                                            bzw. Beanspruchbarkeit von Schrauben,\n");
                Print_Text(f, "                                            Schweißnähten, Blechen auf Lochleibung\n"_kvl);
            }
        }
        // The accidental rows sit inside p[0], so p[4] alone prints nothing.
        if (p[4]) {
            Print_Text(f, "              außergewöhnliche Situation    Teilsicherheitsbeiwerte für Baustahl\n"_kvl);
            factor(f, "\300\316\\M0\316r", s->gamma_M0_acc, "Querschnittsversagen");
            factor(f, "\300\316\\M1\316r", s->gamma_M1_acc, "Stabilitätsversagen"_kvl);
            if (p[1]) factor(f, "\300\316\\M2\316r", s->gamma_M2_acc, "Bruchversagen infolge Zug");
        }
    }
    if (p[5]) {
        Print_Text(f, " 6.3.2.2(2)   Faktor f zur Modifizierung    Biegedrillknicken\n");
        // Both wordings fill 22 characters before the last column, 8 + 14 blanks or 14 + 8. Keep
        // that sum when changing the text.
        Print_Text(f, s->f_modifies_chi_lt
                          ? "              von \274\316\\LT\316r ansetzen              Allgemeiner Fall\n"
                          : "              von \274\316\\LT\316r nicht ansetzen        Allgemeiner Fall\n");
        Print_Out(f, " 6.3.2.3(1)   \305\316\\LT,0\316r = %-5.2lf                 Schlankheitsgrad Gl. (6.57)\n", s->lambda_lt0);
        Print_Out(f, "              \273 = %-5.2lf                     Korrekturfaktor Gl. (6.57)\n", s->beta_lt);
        // A given factor f wins over k_c, and the table reference wins over the k_c value. With
        // f_given and kc_from_table both 0, a k_c of 0.94 prints as 0.940.
        if (s->f_given)
            Print_Out(f, " 6.3.2.3(2)   Faktor f = %-5.2lf              Berechnung des Abminderungsfaktors \274\316\\LT\316r\n",
                      s->f_factor);
        else if (s->kc_from_table == 1)
            Print_Text(f, " 6.3.2.3(2)   Beiwert k\316\\c\316r aus Tabelle 6.6    Berechnung des Abminderungsfaktors \274\316\\LT\316r\n");
        else
            Print_Out(f, " 6.3.2.3(2)   Beiwert k\316\\c\316r = %-5.3lf            Berechnung des Abminderungsfaktor \274\316\\LT\316r\n",
                      s->k_c);
    }
    Print_Text(f, "#END_OF_TEXT\n");
    // The fire factor gets its own table, so the one above is closed first. It does not depend on
    // p[0].
    if (p[9]) {
        part_head(f, 31);
        Print_Text(f, " 2.3(1)       Brandfall                     Teilsicherheitsbeiwert für\n"_kvl);
        factor(f, "\300\316\\M,fi\316r", s->gamma_M_fi, "mechanisches Versagen");
        Print_Text(f, "#END_OF_TEXT\n");
    }
    return 1;
}

int Print_EC3_1_8_Table(FILE* f) {
    const EC3_PARAMS* section = Get_Current_EC3_Params();
    if (!f || !section || !EC3_Display_Flags[0] || !EC3_Display_Flags[3]) return 0;
    const EC3_8_PARAMS* s = &section->part8;
    part_head(f, 13);
    Print_Text(f, " 2.2(2)                                     Teilsicherheitsbeiwerte für Anschlüsse\n"_kvl);
    factor(f, "\300\316\\M3\316r", s->gamma_M3, "Gleitfestigkeit (Kat.C, GZT)");
    factor(f, "\300\316\\M3,ser\316r", s->gamma_M3_ser, "Gleitfestigkeit (Kat.B, GZG)");
    factor(f, "\300\316\\M4\316r", s->gamma_M4, "Injektionsschrauben");
    factor(f, "\300\316\\M6,ser\316r", s->gamma_M6_ser, "Bolzen (GZG)");
    factor(f, "\300\316\\M7\316r", s->gamma_M7, "Vorspannung hochfester Schrauben");
    factor(f, "\300\316\\M5\316r", s->gamma_M5, "Hohlprofile in Fachwerken");
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}

int Print_EC3_1_5_Table(FILE* f) {
    const EC3_PARAMS* section = Get_Current_EC3_Params();
    if (!f || !section || !EC3_Display_Flags[6]) return 0;
    // The values for 1-5 are held in the part8 structure, as are those for 1-9 and 6 below.
    const EC3_8_PARAMS* s = &section->part8;
    part_head(f, 24);
    Print_Out(f, " 3.1(1)       Anmerkung %d                   zur Berücksichtigung der Schubverzerrungen\n"_kvl,
              s->shear_lag_note);
    Print_Out(f, " 5.1(2)       \301 = %-5.2lf                     Beiwert zur Berechnung des Schubbeulens\n", s->eta);
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}

int Print_EC3_1_9_Table(FILE* f) {
    const EC3_PARAMS* section = Get_Current_EC3_Params();
    if (!f || !section || !EC3_Display_Flags[7]) return 0;
    // gamma_Mf is stored by column: 0 and 1 for low consequences, 2 and 3 for high. Values 1.00,
    // 1.15, 1.20, 1.35 therefore print as 1.00 and 1.20, then 1.15 and 1.35.
    const double* g = section->part8.gamma_Mf;
    part_head(f, 26);
    Print_Text(f, " 3(7)         Schadensfolgen                Teilsicherheitsbeiwert für Ermüdung\n"_kvl);
    Print_Text(f, "              niedrig        hoch           \n");
    Print_Out(f, "              \300\316\\Mf\316r = %-5.2lf    \300\316\\Mf\316r = %-5.2lf    Schadenstoleranz\n", g[0], g[2]);
    Print_Out(f, "              \300\316\\Mf\316r = %-5.2lf    \300\316\\Mf\316r = %-5.2lf    Versagen ohne Vorankündigung\n"_kvl,
              g[1], g[3]);
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}

int Print_EC3_6_Table(FILE* f) {
    const EC3_PARAMS* section = Get_Current_EC3_Params();
    if (!f || !section || !EC3_Display_Flags[8]) return 0;
    part_head(f, 27);
    Print_Out(f, " 7.5(1)       \300\316\\M,ser\316r  = %-5.2lf               Teilsicherheitsbeiwert (GZG)\n",
              section->part8.gamma_M_ser);
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}
