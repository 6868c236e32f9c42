// The EN 1996 print: the partial factors for masonry, gated by the masonry
// display positions (0 all rows, 1 the accidental and earthquake rows).
#include "annex_print.h"
#include "annex_sheets.h"
#include "print_out.h"

#include "kvlwrite.h"

// Writes the masonry section as a single table with its title, column head and up to four factor
// rows. A missing stream or section returns 0 before anything is written; the display positions
// are refreshed before they are read. The end mark stands outside the gates, so the table is
// closed even when it has no rows.
int Print_EC6_Parameters(FILE* f) {
    if (!f) return 0;
    const EC6_PARAMS* s = Get_Current_EC6_Params();
    if (!s) return 0;
    Set_EC6_Display_Flags();
    const int* p = EC6_Display_Flags;
    KVL_setFlags(f, 896);
    KVL_reserveSpaceCM(f, 6.0f);
    Print_Chapter_Title_Table(f);
    Print_Part_Title_Table(f, 22, 0);
    KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
    Print_Value_Table_Head(f);
    if (p[0]) {
        Print_Text(f, " 2.4.3                                      Teilsicherheitsbeiwerte für Mauerwerk\n"_kvl);
        Print_Text(f, "                                            im Grenzzustand der Tragfähigkeit für die\n"_kvl);
        // gamma_M is indexed by case: 0 persistent and transient, 1 accidental, 2 earthquake, 3
        // serviceability.
        Print_Out(f, "              \300\316\\M\316r = %-5.2lf                    - ständige und vorübergehende Bemessungssituation\n"_kvl,
                  s->gamma_M[0]);
        if (p[1]) {
            Print_Out(f, "              \300\316\\M\316r = %-5.2lf                    - außergewöhnliche Bemessungssituation\n"_kvl,
                      s->gamma_M[1]);
            Print_Out(f, "              \300\316\\M\316r = %-5.2lf                    - Erdbeben-Bemessungssituation\n", s->gamma_M[2]);
        }
        Print_Out(f, " 2.4.4        \300\316\\M\316r = %-5.2lf                    im Grenzzustand der Gebrauchstauglichkeit\n",
                  s->gamma_M[3]);
    }
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}
