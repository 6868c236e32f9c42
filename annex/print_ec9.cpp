// The EN 1999 print: partial factors, the constant C of equation 6.15 and
// the connection factors, gated by the aluminium display positions.
#include "annex_print.h"
#include "annex_sheets.h"
#include "print_out.h"

#include "kvlwrite.h"

namespace {

// Writes the aluminium section as one table, from the member factors through the constant C to the
// connections. Print_EC9_Parameters refreshes the display positions, then sends the factor rows
// through a shared line format that cuts symbols at 11 bytes. Stream and section are checked
// before the first output.
void ec9_factor(FILE* f, const char* symbol, double value, const char* description) {
    Print_Out(f, "              %-11.11s = %-5.2lf               %-40s\n", symbol, value, description);
}

} // namespace

int Print_EC9_Parameters(FILE* f) {
    if (!f) return 0;
    const EC9_PARAMS* s = Get_Current_EC9_Params();
    if (!s) return 0;
    Set_EC9_Display_Flags();
    const int* p = EC9_Display_Flags;
    KVL_setFlags(f, 896);
    KVL_reserveSpaceCM(f, 6.0f);
    Print_Part_Title_Table(f, 29, 0);
    Print_Value_Table_Head(f);
    if (p[0]) {
        Print_Text(f, " 6.1.3(1)     Teilsicherheitsbeiwerte für   Grenzzustände der Tragfähigkeit \n"_kvl);
        ec9_factor(f, "\300\316\\M1\316r", s->gamma_M1, "Querschnittsversagen");
        if (p[1]) ec9_factor(f, "\300\316\\M2\316r", s->gamma_M2, "Bruchversagen infolge Zug");
    }
    // The constant C depends on no position, so it prints even when both factor groups are left
    // out.
    Print_Text(f, " 6.2.1(5)     Beanspruchbark. d. Querschn.\n");
    // C has none of the four marking bytes of the other symbols, so it is padded to 7 instead of
    // 11.
    Print_Out(f, "              %-7.7s = %-5.2lf               %-40s\n", "C", s->constant_C, "Konstante, ANMERKUNG 2");
    // p[2] has no effect without p[0].
    if (p[0] && p[2]) {
        Print_Text(f, " 8.1.1(2)     Teilsicherheitsbeiwerte für   Anschlüsse\n"_kvl);
        ec9_factor(f, "\300\316\\Mp\316r", s->gamma_Mp, "Bolzenverbindungen");
        ec9_factor(f, "\300\316\\Mw\316r", s->gamma_Mw, "Schweißverbindungen"_kvl);
        ec9_factor(f, "\300\316\\Ms,ser\316r", s->gamma_Ms_ser, "Gleitwiderstand im GZ d. Gebrauchst.");
        ec9_factor(f, "\300\316\\Ms,ult\316r", s->gamma_Ms_ult, "Gleitwiderstand im GZ d. Tragf.");
        ec9_factor(f, "\300\316\\Ma\316r", s->gamma_Ma, "Geklebte Verbindungen");
        ec9_factor(f, "\300\316\\Mp,ser\316r", s->gamma_Mp_ser, "Bolzen im GZ d. Gebrauchst.");
    }
    Print_Text(f, "\n");
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}
