// The EN 1995 print: the material safety factors with the factor tables
// beside them, the crack factor, torsion, the net deflection rule, the
// slenderness factor and the clause table with the choices of the German
// annex, each gated by the timber display positions.
#include "annex_print.h"
#include "annex_sheets.h"
#include "print_out.h"

#include "kvlwrite.h"

namespace {

// Writes the timber section of the current annex as a series of small tables, each with its own
// #SHOWTABLE head. Print_EC5_Parameters refreshes the display positions once and then works down
// the page. With p[0] set, the material factors stand on the left and the modification,
// deformation and deflection tables beside them; the remaining blocks follow at full width. The
// crack factor block is put together from a shared head and one of two sets of rows, at one of
// three places depending on the positions and the national switches.
void crack_head(FILE* f) {
    Print_Text(f, "#SHOWTABLE\n0 1 2\n");
    Print_Text(f, " Rissfaktor\n");
    Print_Text(f, " Rissfaktor k\316\\cr\316r zur Festlegung der effektiven Querschnittsbreite\n");
    Print_Text(f, " bei der Ermittlung der Schubspannungen aus Querkraft\n");
    Print_Text(f, "0 0 -1 -1 0\n");
}

// Supplies rows only: crack_head must come before it and #END_OF_TEXT after it. The strength fv,k
// is printed as a symbol, so no crack factor is worked out here.
void crack_second_form(FILE* f) {
    Print_Text(f, " k\316\\cr\316r = 2.0/fv,k   für Nadelholz\n"_kvl);
    Print_Text(f, " k\316\\cr\316r = 0.67       für Laubholz\n"_kvl);
    Print_Text(f, " k\316\\cr\316r = 2.5/fv,k   für Brettschichtholz\n"_kvl);
    Print_Text(f, " k\316\\cr\316r = 1.0        sonst\n");
}

// The clause is printed without padding, so the caller must pass it 14 characters wide, as " Tab.
// 2.3     " is, or the symbol leaves its column.
void gamma_line(FILE* f, const char* clause, double value, const char* material) {
    Print_Out(f, "%s\300\316\\M\316r = %.2lf                     %s\n", clause, value, material);
}

// The format must hold exactly one %s and no other conversion. Both texts have to be equally long,
// since the rest of the line follows directly: for NA.1 they are 21 characters + 8 blanks and 27 +
// 2, both 29.
void choice(FILE* f, const char* format, int on, const char* yes, const char* no) {
    Print_Out(f, format, on ? yes : no);
}

} // namespace

// A missing stream or section returns 0 before the positions are refreshed or anything is written.
// After that the result is 1, even if no position is set.
int Print_EC5_Parameters(FILE* f) {
    if (!f) return 0;
    const EC5_PARAMS* s = Get_Current_EC5_Params();
    if (!s) return 0;
    Set_EC5_Display_Flags();
    const int* p = EC5_Display_Flags;
    KVL_setFlags(f, 896);
    KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
    KVL_reserveSpaceCM(f, 6.0f);
    if (p[0] || p[1] || p[2] || p[3] || p[4] || p[5] || p[6] || p[7]) {
        Print_Text(f, "#SHOWTABLE\n1 3 0\n");
        Print_Text(f, " Ausgewählte Nachweisparameter des nationalen Anhangs\n"_kvl);
        Print_Out(f, " %s\n", Get_Current_NAD_Name());
        Print_Text(f, " \n");
        Print_Text(f, " DIN EN 1995-1-1 und DIN EN 1995-1-2 (EC5)\n");
        Print_Text(f, "0 0 0 0 0\n");
        KVL_setYPositionCM(f, 1, -0.5f);
    }
    // Remembers the height at which the left table starts, so that the right column can begin
    // level with it. Slot 4 is read back below under the same p[0]; both conditions must stay
    // alike.
    if (p[0]) KVL_storeYPosition(f, 4);
    if (p[1]) {
        Print_Text(f, "#SHOWTABLE\n0 1 0\n");
        Print_Text(f, " Materialsicherheitsbeiwerte\n");
        Print_Text(f, "1 0 -1 -1 2\n 27 45\n");
        Print_Text(f, " Bemessungssituation         Holzart            Wert\n");
        Print_Out(f, " ständig und vorübergehend   Vollholz           %.2f\n"_kvl, s->gamma_M_solid);
        Print_Out(f, "                             Brettschichtholz   %.2f\n", s->gamma_M_glulam);
        Print_Out(f, " außergewöhnlich             alle Arten         %.2f\n"_kvl, s->gamma_M_accidental);
        Print_Out(f, " Brandschutz                 alle Arten         %.2f\n", s->gamma_M_fire);
        Print_Text(f, "#END_OF_TEXT\n");
    }
    // Goes back up to the stored height and moves the margin to 11 cm for the tables of p[2] to
    // p[4]. Without p[0] these tables simply follow below the material factors.
    if (p[0]) {
        KVL_restoreYPosition(f, 4);
        KVL_setMarginsCM(f, 1, 11.0f, 0.0f);
    }
    if (p[2]) {
        Print_Text(f, "#SHOWTABLE\n0 1 0\n");
        Print_Text(f, " Modifikationsbeiwerte\n");
        Print_Text(f, "2 0 -1 -1 1\n 10\n");
        Print_Text(f, "            Nutzungsklasse\n");
        Print_Text(f, " KLED        1     2     3\n");
        // Each entry is a complete row format for three values, one per service class. Its
        // position must match the first index of kmod: a kmod[1] of 0.70, 0.70, 0.55 prints in the
        // row "lange".
        static const char* const ROWS[5] = {
            " ständig    %.2f  %.2f  %.2f\n"_kvl, " lange      %.2f  %.2f  %.2f\n", " mittel     %.2f  %.2f  %.2f\n",
            " kurz       %.2f  %.2f  %.2f\n",     " sehr kurz  %.2f  %.2f  %.2f\n"};
        for (int i = 0; i < 5; ++i) Print_Out(f, ROWS[i], s->kmod[i][0], s->kmod[i][1], s->kmod[i][2]);
        Print_Text(f, "#END_OF_TEXT\n");
    }
    if (p[3]) {
        Print_Text(f, "#SHOWTABLE\n0 1 0\n");
        Print_Text(f, " Verformungsbeiwerte\n");
        Print_Text(f, "2 0 -1 -1 1\n 10\n");
        Print_Text(f, "            Nutzungsklasse\n");
        Print_Text(f, " KLED        1     2     3\n");
        Print_Out(f, " k\316\\def\316r =     %.2f  %.2f  %.2f\n", s->kdef[0], s->kdef[1], s->kdef[2]);
        Print_Text(f, "#END_OF_TEXT\n");
    }
    if (p[4]) {
        Print_Text(f, "#SHOWTABLE\n0 1 1\n");
        Print_Text(f, " Verformungsgrenzwerte\n");
        Print_Text(f, " gemäß DIN EN 1995-1-1 Abschnitt 7.2 Tab. 7.2\n"_kvl);
        Print_Text(f, "1 0 -1 -1 1\n 10\n");
        Print_Text(f, " Nachweis     normal    Kragarm\n");
        // w_limit holds the divisor of the span, not a length: 300 prints as l/300, without
        // decimals. The second index is 0 for the normal case and 1 for the cantilever.
        Print_Out(f, " w\316\\inst\316r         l/%3.0f    l/%3.0f\n", s->w_limit[0][0], s->w_limit[0][1]);
        Print_Out(f, " w\316\\fin\316r          l/%3.0f    l/%3.0f\n", s->w_limit[1][0], s->w_limit[1][1]);
        Print_Out(f, " w\316\\net,fin\316r      l/%3.0f    l/%3.0f\n", s->w_limit[2][0], s->w_limit[2][1]);
        Print_Text(f, "#END_OF_TEXT\n");
    }
    // Ends the right column. The margin must return to 0 here, or the blocks below would stay
    // indented by 11 cm.
    if (p[0]) {
        KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
        KVL_setYPositionCM(f, 1, -6.2f);
    }
    if (p[5]) {
        crack_head(f);
        // The value 1 selects the fixed factors; any other value selects the rows that depend on
        // the strength.
        if (s->crack_factor_switch == 1) {
            Print_Text(f, "k\316\\cr\316r = 0.67   für Voll- und Brettschichtholz\n"_kvl);
            Print_Text(f, "k\316\\cr\316r = 1.00   sonst                         \n");
        } else {
            crack_second_form(f);
        }
        Print_Text(f, "#END_OF_TEXT\n");
    }
    if (p[8]) {
        Print_Text(f, "#SHOWTABLE\n0 2 0\n");
        Print_Text(f, " Abminderungsfaktor zum Nachweis der Torsionsspannungen:\n");
        // Prints the rule with its two parameters, not a result, because h/b belongs to the
        // cross-section. With 0.15 and 2.0 the line reads 1 + 0.15 h/b, at most 2.00.
        Print_Out(f, " k\316\\shape\316r = 1 + %.2f h/b, jedoch maximal %.2f\n", s->k_shape_factor, s->k_shape_max);
        Print_Text(f, "0 0 0 0 0\n");
    }
    if (p[6]) {
        Print_Text(f, "#SHOWTABLE\n0 3 1\n");
        Print_Text(f, " Ermittlung der Netto-Enddurchbiegung nach EC5 (7.2): \n");
        Print_Text(f, " w\316\\net,fin\316r = w\316\\inst\316r + w\316\\creep\316r - w\316\\c\316r   mit w\316\\inst\316r aus\n");
        // Only 1 selects the characteristic combination; any other value prints the
        // quasi-permanent one.
        if (s->sls3_switch == 1) {
            Print_Text(f, " charakteristischer Kombination\n");
            Print_Text(f, " gemäß EC5 (7.2) (2.2)...(2.5)\n"_kvl);
        } else {
            Print_Text(f, " quasiständiger Kombination\n"_kvl);
            Print_Text(f, " gemäß NAD Deutschland Änderung A1, (NA.A1)\n"_kvl);
        }
        Print_Text(f, "0 0 0 0 0\n");
    }
    if (p[0]) {
        Print_Text(f, "#SHOWTABLE\n0 2 0\n");
        Print_Text(f, " Ermittlung der bezogenen Kippschlankheit beim Biegedrillknicknachweis (nur für "
                      "Brettschichtholz):\n"_kvl);
        Print_Out(f, " Faktor gemäß NCI Zu 6.3.3(2) = %.2f\n"_kvl, s->nci_633_factor);
        Print_Text(f, "0 0 0 0 0\n");
    }
    if (p[7]) {
        Print_Text(f, "#SHOWTABLE\n0 0 0\n");
        Print_Text(f, "1 0 -1 -1 2\n 12 42\n");
        Print_Text(f, " Kapitel      Wert                          Bedeutung\n");
        choice(f, " 2.3.1.2(2)P  %s Zuordnung von Einwirkungen zu Klassen der Lasteinwirkungsdauer\n",
               s->na_table_na1, "Tabelle NA.1 anwenden        ", "Tabelle NA.1 nicht anwenden  ");
        Print_Text(f, "\n");
        Print_Text(f, " 2.4.1                                      Teilsicherheitsbeiwerte\n");
        const char* const MORE = "              ";
        gamma_line(f, " Tab. 2.3     ", s->gamma_M_solid, "Vollholz");
        // Keeps each value next to its material, so a row can be added or moved in one place. The
        // rows print in this order with a blank clause and so read as part of Tab. 2.3.
        const struct {
            double value;
            const char* material;
        } rows[] = {{s->gamma_M_glulam, "Brettschichtholz"},
                    {s->gamma_M_clt, "Brettsperrholz"},
                    {s->gamma_M_lvl, "LVL, Sperrholz, OSB"},
                    {s->gamma_M_particle, "Spanplatten"},
                    {s->gamma_M_hard_fibre, "Harte Faserplatten"},
                    {s->gamma_M_medium_fibre, "Mittelharte Faserplatten"},
                    {s->gamma_M_mdf, "MDF-Faserplatten"},
                    {s->gamma_M_soft_fibre, "Weiche Faserplatten"},
                    {s->gamma_M_connections, "Verbindungen"},
                    {s->gamma_M_plates, "Nagelplatten"}};
        for (const auto& r : rows) gamma_line(f, MORE, r.value, r.material);
        // Steel and gypsum factors and the clause choices that follow appear only with the
        // national switch; the ten rows above print either way.
        if (s->na_switch) {
            gamma_line(f, MORE, s->gamma_M_steel, "Stahl in Verbindungen");
            gamma_line(f, MORE, s->gamma_M_gypsum, "Gipskarton, etc.");
            Print_Text(f, "\n");
            choice(f, " 3.1.3        %s Modifikationsbeiwerte\n", s->na_table_na4, "Tabelle NA.4 anwenden        ",
                   "Tabelle NA.4 nicht anwenden  ");
            choice(f, " 8.3.2        %s f\316\\ax\316r, f\316\\head\316r für profilierte Nägel\n"_kvl, s->na_table_na15,
                   "Tabelle NA.15 anwenden       ", "Tabelle NA.15 nicht anwenden ");
            choice(f, " 8.3.1.2      %s Einschlagtiefen > 4 d\n", s->na_na11, "NA.11 anwenden               ",
                   "NA.11 nicht anwenden         ");
            choice(f, " 8.5.3 (2)    %s Gewindestangen zulassen\n", s->na_threaded_rods, "Gewindestangen nach NAD      ",
                   "keine Gewindestangen         ");
            // One switch of the section stands for both the buckling and
            // the fastener choice of the German annex.
            choice(f, " 6.3.3 (7)    %s Biegedrillknicknachweis\n", s->na_ltb_and_fasteners,
                   "Biegedrillknicken nach NAD   ", "Biegedrillknicken nach EC 5  ");
            choice(f, " 8.2.4 (1)    %s Verbindungsmittel\n", s->na_ltb_and_fasteners, "vereinfachtes Verf. nach NAD ",
                   "Verfahren nach EC 5          ");
            // These lines bypass choice because one text can fill two columns. "Abminderung der
            // Tragf." has 22 characters and 8 blanks, so its second half starts at 30, where the
            // meaning starts in the lines above (29 + 1 blank).
            Print_Out(f, " 9.2.4.2      %s (NA.20)  \n",
                      s->na_reduction_9242 ? "Abminderung der Tragf.        bei hor. Stoß und kurzen Tafeln"_kvl
                                           : "Keine Abminderung der Tragf.");
            Print_Out(f, " 9.2.4.2      %s (NA.21)  \n",
                      s->na_increase_9242 ? "Erhöhung der char. Tragf.     bei Schwellenpressung um 20%"_kvl
                                          : "Keine Erhöhung der char. Tragf."_kvl);
            Print_Out(f, " 6.1          %s (NA.8.1.6)  \n",
                      s->na_tension_61 ? "Abm. der Zugfestigkeit        bei sym. ausgeführten Zugverbindungen."_kvl
                                       : "keine Abm. der Zugfestigkeit      bei sym. ausgeführten Zugverbindungen."_kvl);
            Print_Out(f, " 8.6          %s (NA.7)  \n",
                      s->na_bolt_hole_86 ? "Bohrlochdurchmesser bei       Stahlteilen um 1mm erhöhen"_kvl
                                         : "keine Erhöhung des Bohrlochdurchmessers bei Stahlteilen"_kvl);
            Print_Text(f, "\n");
            Print_Text(f, "#END_OF_TEXT\n");
            // With p[5] set the crack block has already been printed further up, so it is added
            // here only without it. The clause table is closed first because crack_head opens a
            // new one.
            if (!p[5]) {
                crack_head(f);
                crack_second_form(f);
                Print_Text(f, "#END_OF_TEXT\n");
            }
            Print_Text(f, "\n");
            Print_Text(f, "\n");
            Print_Text(f, "#END_OF_TEXT\n");
        } else {
            Print_Text(f, "\n");
            Print_Text(f, "\n");
            Print_Text(f, "#END_OF_TEXT\n");
            // Without the national switch the crack block uses the fixed factors 0.67 and 1.00 and
            // does not consult crack_factor_switch.
            crack_head(f);
            Print_Text(f, " k\316\\cr\316r = 0.67   für Voll- und Brettschichtholz\n"_kvl);
            Print_Text(f, " k\316\\cr\316r = 1.00   sonst                         \n");
            Print_Text(f, "#END_OF_TEXT\n");
            Print_Text(f, "\n");
            Print_Text(f, "#END_OF_TEXT\n");
        }
    }
    return 1;
}
