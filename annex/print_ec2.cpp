// The EN 1992 print: the part tables of EN 1992-1-1, EN 1992-1-2 and
// EN 1992-2 of the current NAD, row groups gated by the concrete display
// positions; a constant-or-function parameter prints its constant for
// switch 1 and its formula otherwise.
#include "annex_print.h"
#include "annex_sheets.h"
#include "print_out.h"

#include "kvlwrite.h"

namespace {

// The order must match K_system, as both are read with the same index in the 7.4.2(2) rows.
const char* const STATIC_SYSTEMS[5] = {"Einfeld", "Endfeld", "Mittelfeld", "Flachdecke", "Kragträger"_kvl};

// A fixed-width name field of the section as a C text.
template <int N> struct Name {
    // One character more than the field, all zero at first, so the text is terminated even when
    // the field uses its full width.
    char s[N + 1] = {};
    // Takes the array by reference, so a field whose size differs from N does not compile.
    explicit Name(const char (&field)[N]) {
        for (int i = 0; i < N && field[i]; ++i) s[i] = field[i];
    }
};

// With switch 1 the value is a steel area; otherwise it is the factor in front of N_Ed/f_yd. Used
// by the tables for EN 1992-1-1 and EN 1992-2 with their own values.
void min_column(FILE* f, int sw, double value, double x) {
    if (sw == 1)
        Print_Out(f, " 9.5.2(2)     A\316\\s,min\316r = %-5.2lf        ", value);
    else
        Print_Out(f, " 9.5.2(2)     A\316\\s,min\316r = %5.3lf N\316\\Ed\316r/f\316\\yd\316r", value);
    // The lower bound, a share of A_c, goes on a line of its own and is left out when it is
    // practically zero. The line break comes first, so the description below ends whichever line
    // was written last.
    if (x > 0.0001) Print_Out(f, "\n                     \362 %-5.3lf A\316\\c\316r     ", x);
    Print_Text(f, "        Mindestbewehrung für Stützen [cm\375]\n"_kvl);
}

// Both forms leave the line open and are padded so that the description starts in the same column.
// Example for the formula: with f_ck = 50 the bracket is 1 - 50/250 = 0.8, so a stored 0.6 means
// 0.48.
void nu1(FILE* f, int sw, double value) {
    if (sw == 1)
        Print_Out(f, "              \307\316\\1\316r = %-5.3lf                    ", value);
    else
        Print_Out(f, "              \307\316\\1\316r = %-5.3lf(1 - f\316\\ck\316r/250)       ", value);
    Print_Text(f, "Beiwert zur Ermittlung der maximalen Querkrafttragfähigkeit\n"_kvl);
}

// Unlike nu1(), both forms end the line themselves, because no description follows. The formula
// shows four decimals: a factor of 0.0525 would lose its last digit with three.
void v_min(FILE* f, int sw, double value) {
    if (sw == 1)
        Print_Out(f, "              \307\316\\min\316r = %-5.3lf                  \n", value);
    else
        Print_Out(f, "              \307\316\\min\316r = %6.4lf/\300\316\\c\316r k\316/3/2\316r f\316\\ck\316r\316/1/2\316r  \n",
                  value);
}

// Expects the smaller cotangent first; the two limits are printed as given, without being compared
// or swapped.
void cot_theta(FILE* f, double lo, double hi) {
    Print_Out(f, " 6.2.3(2)     min cot \260 = %-5.2lf             untere Grenze der Druckstrebenneigung\n", lo);
    Print_Out(f, "              max cot \260 = %-5.2lf             obere Grenze der Druckstrebenneigung\n", hi);
}

} // namespace

// Entry point for the whole EN 1992 print. It returns 0 only for a null stream; the results of the
// table functions are not evaluated, so 1 does not prove that a table was written.
int Print_EC2_Parameters(FILE* stream) {
    if (!stream) return 0;
    KVL_setFlags(stream, 896);
    KVL_reserveSpaceCM(stream, 6.0f);
    Print_Chapter_Title_Table(stream);
    // The flags must be set before entries 27 and 31 are read below. The table functions set them
    // again, so each of them can also be called alone.
    Set_EC2_Display_Flags();
    Print_EC2_1_1_Table(stream);
    if (EC2_Display_Flags[27]) Print_EC2_1_2_Table(stream);
    if (EC2_Display_Flags[31]) Print_EC2_2_Table(stream);
    return 1;
}

// Returns 0 before any output when the stream or the parameters are missing, otherwise 1 after the
// table is closed. The order of the blocks is the order of the rows in print; the flag numbers do
// not follow it.
int Print_EC2_1_1_Table(FILE* f) {
    if (!f) return 0;
    const EC2_PARAMS* s = Get_Current_EC2_Params();
    if (!s) return 0;
    Set_EC2_Display_Flags();
    const int* p = EC2_Display_Flags;
    // Selects between building and bridge values. When it is off, rows for which EN 1992-2 has its
    // own parameters are omitted here, and the partial safety factors come from the bridge arrays.
    const bool building = p[30] != 0;
    Print_Part_Title_Table(f, 4, 1);
    Print_Value_Table_Head(f);
    if (p[0]) {
        const double* gc = building ? s->gamma_c : s->gamma_c_bridge;
        const double* gs = building ? s->gamma_s : s->gamma_s_bridge;
        Print_Text(f, " 2.4.2.4(1)                                 Teilsicherheitsbeiwerte für Beton und Betonstahl\n"_kvl);
        // Indexed together with gc and gs, so the order of the design situations must be the same
        // in all three.
        static const char* const ENDS[4] = {"ständige und vorübergehende Bemessungssituation\n"_kvl,
                                            "Bemessungssituation für Ermüdung\n"_kvl,
                                            "Bemessungssituation für Erdbeben\n"_kvl,
                                            "außergewöhnliche Bemessungssituation\n"_kvl};
        // Flag 1 extends the list to all four design situations; without it only the persistent
        // and transient one is printed.
        for (int i = 0; i < (p[1] ? 4 : 1); ++i) {
            Print_Out(f, "              \300\316\\c\316r = %-5.2lf  \300\316\\s\316r = %-5.2lf        ", gc[i], gs[i]);
            Print_Text(f, ENDS[i]);
        }
        // The serviceability factors have one set of values for buildings and bridges and do not
        // depend on flag 1.
        Print_Out(f, " 2.4.2.4(2)   \300\316\\c\316r = %-5.2lf  \300\316\\s\316r = %-5.2lf        Grenzzustand der Gebrauchstauglichkeit\n",
                  s->gamma_c_sls, s->gamma_s_sls);
        // Flag 31 is also the gate of the EN 1992-2 table. Being nested, the prestress rows need
        // flag 0 as well.
        if (p[31]) {
            Print_Text(f, " 5.10.9(1)P                                 Streuung der Vorspannkraft\n");
            Print_Out(f, "              P\316\\sup\316r = %-5.2lf  P\316\\inf\316r = %-5.2lf    Sofortiger oder ohne Verbund\n",
                      s->r_sup_pretensioned, s->r_inf_pretensioned);
            Print_Out(f, "              P\316\\sup\316r = %-5.2lf  P\316\\inf\316r = %-5.2lf    Nachträglicher Verbund\n"_kvl,
                      s->r_sup_post, s->r_inf_post);
        }
    }
    // Print_EC2_2_Table() prints its own value under the same flag as 3.1.6(101)P, hence the
    // restriction to buildings.
    if (p[2] && building)
        Print_Out(f, " 3.1.6(1)P    \340\316\\cc\316r = %-5.2lf                   Abminderungsbeiwert für die Betondruckfestigkeit\n"_kvl,
                  s->alpha_cc);
    if (p[3] && building)
        Print_Out(f, " 3.1.6(2)P    \340\316\\ct\316r = %-5.2lf                   Abminderungsbeiwert für die Betonzugfestigkeit\n"_kvl,
                  s->alpha_ct);
    if (p[6]) {
        Print_Text(f, " 4.4.1.2(5)   Exp.Kl.  C\316\\min,dur\316r  \243c\316\\dur,\300\316r    Mindestbetondeckung in Abhängigkeit von der\n"_kvl);
        // One row for each of the twelve exposure classes, with the minimum cover and the
        // additional safety element side by side.
        for (int i = 0; i < 12; ++i) {
            // The class name may fill its five characters without a terminator, so it is copied
            // before it goes to %s.
            const Name<5> name(s->exposure_class_name[i]);
            const char* format =
                i == 0   ? "              %5s      %-5.2lf     %-5.2lf    Expositionsklasse C\316\\min,dur\316r [cm]\n"
                : i == 1 ? " 4.4.1.2(6)   %5s      %-5.2lf     %-5.2lf    Mindestbetondeckung: additives Sicherheitselement \243c\316\\dur,\300\316r [cm]\n"
                         : "              %5s      %-5.2lf     %-5.2lf    \n";
            Print_Out(f, format, name.s, s->c_min_dur[i], s->delta_c_dur_gamma[i]);
        }
        Print_Out(f, " 4.4.1.2(7)   \243c\316\\dur,st\316r  = %-5.2lf             Mindestbetondeckung: Verwendung von rostfreiem Stahl [cm]\n",
                  s->delta_c_dur_st);
        Print_Out(f, " 4.4.1.2(8)   \243c\316\\dur,add\316r = %-5.2lf             Mindestbetondeckung: Beton mit zusätzlichem Schutz [cm]\n"_kvl,
                  s->delta_c_dur_add);
        Print_Out(f, " 4.4.1.3(1)P  \243c\316\\dev\316r     = %-5.2lf             Vorhaltemaß für die Betondeckung [cm]\n"_kvl,
                  s->delta_c_dev);
    }
    // The record holds the denominator: a stored 200 prints as 1/200. Decimals are rounded away.
    if (p[32])
        Print_Out(f, " 5.2(6)       \260\316\\0\316r = 1/%-5.0lf                  Imperfektion: Grundwert der Schiefstellung\n",
                  s->theta0_denominator);
    // k[0] to k[5] are printed as k1 to k6. Only k2 and k4 have a switch between constant and
    // formula.
    if (p[7]) {
        const double* k = s->k_redistribution;
        Print_Out(f, " 5.5(4)       k\316\\1\316r = %-5.2lf                    Umlagerung: Beiwerte zur Ermittlung des erlaubten\n", k[0]);
        // In the formula the stored value is a factor on the bracket. For a strain of 0.0035 the
        // bracket is 0.6 + 0.0014/0.0035 = 1.0, so the result equals the factor; a smaller
        // ultimate strain raises it.
        Print_Out(f, s->k2_switch == 1 ? "              k\316\\2\316r = %-5.2lf                    "
                                       : "              k\316\\2\316r = %-5.2lf(0.6+0.0014/\276\316\\cu2\316r)   ",
                  k[1]);
        Print_Text(f, "            Umlagerungsverhältnisses\n"_kvl);
        Print_Out(f, "              k\316\\3\316r = %-5.2lf                                \n", k[2]);
        Print_Out(f, s->k4_switch == 1 ? "              k\316\\4\316r = %-5.2lf                    "
                                       : "              k\316\\4\316r = %-5.2lf(0.6+0.0014/\276\316\\cu2\316r)   ",
                  k[3]);
        // The k4 formats leave the line open; without this line break k5 would continue on the
        // same row.
        Print_Text(f, "            \n");
        Print_Out(f, "              k\316\\5\316r = %-5.2lf                                \n", k[4]);
        Print_Out(f, "              k\316\\6\316r = %-5.2lf                                \n", k[5]);
    }
    // Three outcomes with a fixed priority: switch 1 prints the constant even if na_switch is set,
    // then na_switch replaces the number by a reference to the national annex, and only otherwise
    // does the formula appear. There a value of 20 with n = 0.25 means a limit of 20/0.5 = 40.
    if (p[8]) {
        if (s->lambda_lim_switch == 1)
            Print_Out(f, " 5.8.3.1(1)   \305\316\\lim\316r = %-5.2lf                  ", s->lambda_lim);
        else if (s->na_switch)
            Print_Text(f, " 5.8.3.1(1)   \305\316\\lim\316r s. NA-DE                 ");
        else
            Print_Out(f, " 5.8.3.1(1)   \305\316\\lim\316r = %-5.2lf / n\316/1/2\316r           ", s->lambda_lim);
        Print_Text(f, "Grenzwert der Schlankheit für Einzeldruckglieder\n"_kvl);
    }
    // The description is longer than the line, so its second half is written with leading blanks
    // that put it under the first half.
    if (p[9]) {
        Print_Out(f, " 5.8.6(3)     \300\316\\cE\316r = %-5.2lf                   Teilsicherheitsbeiwert für den E-Modul beim Nachweis\n"_kvl,
                  s->gamma_cE);
        Print_Text(f, "                                            der Knicksicherheit (Th. II. O. im Zust. 2)\n");
    }
    if (p[10]) {
        // The EN 1992-2 table prints these three coefficients with its own values.
        if (building) {
            Print_Out(f, " 6.2.2(1)     C\316\\Rd,c\316r = %5.2lf / \300\316\\c\316r            Beiwerte zur Ermittlung des Querkraftwiderstandes\n",
                      s->C_Rd_c);
            v_min(f, s->v_min_switch, s->v_min);
            Print_Out(f, "              k\316\\1\316r = %-5.2lf                    \n", s->k1_shear);
        }
        // Stays outside the building condition because the EN 1992-2 table has no row for this
        // coefficient; it is printed for bridges too.
        Print_Out(f, s->nu_switch == 1 ? " 6.2.2(6)     \307\316\\V\316r = %-5.3lf                    "
                                       : " 6.2.2(6)     \307\316\\V\316r = %-5.3lf(1 - f\316\\ck\316r/250)       ",
                  s->nu_shear);
        Print_Text(f, "Festigkeitsabminderungsbeiwert für Querkraft\n"_kvl);
    }
    // Torsion has its own flag and value but shares nu_switch with shear, so both rows change
    // between constant and formula together.
    if (p[11]) {
        Print_Out(f, s->nu_switch == 1 ? " 6.3.2(4)     \307\316\\T\316r = %-5.3lf                    "
                                       : " 6.3.2(4)     \307\316\\T\316r = %-5.3lf(1 - f\316\\ck\316r/250)       ",
                  s->nu_torsion);
        Print_Text(f, "Festigkeitsabminderungsbeiwert für Torsion\n"_kvl);
    }
    // Second block under flag 10. It is separate from the first so that the torsion row, which
    // depends on another flag, can stand between them. For bridges the strut rows come from the EN
    // 1992-2 table.
    if (p[10] && building) {
        cot_theta(f, s->cot_theta_min, s->cot_theta_max);
        Print_Out(f, " 6.2.3(3)     \340\316\\cw\316r = %-5.2lf                   Beiwert zur Berücksichtigung des Spannungszustands im Druckgurt\n"_kvl,
                  s->alpha_cw);
        nu1(f, s->nu1_switch, s->nu1);
    }
    // Flag 15 covers the three values for flange connections; they are printed without regard to
    // the building flag.
    if (p[15]) {
        Print_Out(f, " 6.2.4(4)     cot \260\316\\fz\316r = %-5.2lf               Anschlüsse: Druckstrebenneigung für Zuggurte\n"_kvl,
                  s->cot_theta_f_tension);
        Print_Out(f, "              cot \260\316\\fd\316r = %-5.2lf               Anschlüsse: Druckstrebenneigung für Druckgurte\n"_kvl,
                  s->cot_theta_f_compression);
        Print_Out(f, " 6.2.4(6)     k = %-5.2lf                     Anschlüsse: Beiwert für die aufnehmbare Zugspannung ohne\n"_kvl,
                  s->k_flange);
        Print_Text(f, "                                                        Anschlussbewehrung\n");
    }
    if (p[16])
        for (int i = 0; i < 4; ++i) {
            // The eleven-character field is copied for the same reason as the exposure class
            // names. The format appends an "e" to it, so the record must hold the uninflected
            // stem: "rau" becomes "raue Fugen".
            const Name<11> label(s->joint_name[i]);
            // Both formats take three doubles followed by the name; just the first row carries the
            // clause number and the general description.
            Print_Out(f,
                      i == 0 ? " 6.2.5(1)     c = %-4.2lf, \306 = %-4.2lf, \307 = %-4.2lf  Fugen: Rauhigkeitsbeiwerte für %se Fugen\n"_kvl
                             : "              c = %-4.2lf, \306 = %-4.2lf, \307 = %-4.2lf         %se Fugen\n",
                      s->joint_c[i], s->joint_mu[i], s->joint_nu[i], label.s);
        }
    // The load factor applies to buildings and bridges alike, whereas k1 is for buildings only:
    // the EN 1992-2 table prints it as 6.8.7(101) under the same flag.
    if (p[17]) {
        Print_Out(f, " 6.8.4(1)     \300\316\\F,fat\316r = %-5.2lf                Ermüdung: Sicherheitsbeiwert für die Einwirkungen\n"_kvl,
                  s->gamma_F_fat);
        if (building) {
            Print_Out(f, " 6.8.7(1)     k\316\\1\316r = %-5.2lf                    Ermüdung: Beiwert zur Ermittlung der Bemessungsfestigkeit des\n"_kvl,
                      s->k1_fatigue);
            Print_Text(f, "                                                      Betons\n");
        }
    }
    // k4 is printed with three decimals, unlike k3, so that a value such as 0.425 is not rounded.
    if (p[18]) {
        Print_Out(f, " 7.3.4(3)     k\316\\3\316r = %-5.2lf                    Risse: Beiwert zur Ermittlung des maximalen Rissabstands bei\n",
                  s->k3_crack);
        Print_Text(f, "                                                   abgeschlossenem Rissbild\n");
        Print_Out(f, "              k\316\\4\316r = %-5.3lf                    Risse: Beiwert zur Ermittlung des maximalen Rissabstands bei\n",
                  s->k4_crack);
        Print_Text(f, "                                                   abgeschlossenem Rissbild\n");
    }
    // The system name becomes the subscript of K. %-11.11s both pads and cuts it to eleven
    // characters, which keeps the value column fixed. The general explanation is spread over the
    // first two rows, and the others have none.
    if (p[19])
        for (int i = 0; i < 5; ++i)
            Print_Out(f,
                      i == 0   ? " 7.4.2(2)     K\316\\%-11.11s\316r = %-5.2lf          Verformungen ohne direkte Berechnung (Biegeschlankheit):\n"
                      : i == 1 ? "              K\316\\%-11.11s\316r = %-5.2lf          Beiwert zur Berücksichtigung des statischen Systems\n"_kvl
                               : "              K\316\\%-11.11s\316r = %-5.2lf\n",
                      STATIC_SYSTEMS[i], s->K_system[i]);
    if (p[20]) {
        Print_Out(f, " 8.2(2)       k\316\\1\316r = %-5.2lf                    Stababstände: Beiwert für den lichten Abstand zwischen\n"_kvl,
                  s->k1_bar_spacing);
        Print_Text(f, "                                                          parallelen Betonstählen oder Stahllagen\n"_kvl);
    }
    // Same priority as for the slenderness limit: constant, then reference to the national annex,
    // then formula. The description after the branches completes whichever line is still open.
    if (p[21]) {
        if (s->as_min_beam_switch == 1)
            Print_Out(f, " 9.2.1.1(1)   A\316\\s,min\316r = %-5.2lf cm\375            ", s->as_min_beam);
        else if (s->na_switch)
            Print_Text(f, " 9.2.1.1(1)   A\316\\s,min\316r s. NA-DE               ");
        else {
            // The formula comes with a second line for the lower bound, whose 0.0013 is fixed text
            // and not taken from the record. With a factor of 0.26, f_ctm = 2.6 and f_yk = 500 the
            // first term gives 0.00135, so the bound does not govern.
            Print_Out(f, " 9.2.1.1(1)   A\316\\s,min\316r = %5.2lf f\316\\ctm\316r/f\316\\yk\316r b\316\\t\316r d\n", s->as_min_beam);
            Print_Out(f, "                     \362 0.0013 b\316\\t\316r d          ");
        }
        Print_Text(f, "Mindestbewehrung für Balken und Platten [cm\375]\n"_kvl);
    }
    if (p[22]) {
        Print_Out(f, " 9.2.1.2(1)   \273\316\\1\316r = %-5.2lf                    Mindeststützmomente an gelenkigen Endauflagern:\n"_kvl,
                  s->beta1);
        Print_Text(f, "                                            Anteil des größten Feldmoments am Stützmoment\n"_kvl);
    }
    if (p[23]) {
        Print_Out(f, " 9.2.1.4(1)   \273\316\\2\316r = %-5.2lf                    Verankerung der unteren Bewehrung an Endauflagern:\n",
                  s->beta2);
        Print_Text(f, "                                            Mindestanteil der größten Feldbewehrung an der unteren Bew.\n"_kvl);
    }
    // Constant, reference or formula in the usual priority. In the formula a factor of 0.08 with
    // f_ck = 25 and f_yk = 500 gives 0.08 * 5 / 500 = 0.0008.
    if (p[24]) {
        if (s->rho_w_min_switch == 1)
            Print_Out(f, " 9.2.2(5)     \313\316\\w,min\316r = %-5.3lf                ", s->rho_w_min);
        else if (s->na_switch)
            Print_Text(f, " 9.2.2(5)     \313\316\\w,min\316r s. NA-DE               ");
        else
            Print_Out(f, " 9.2.2(5)     \313\316\\w,min\316r = %5.3lf f\316\\ck\316r\316/1/2\316r / f\316\\yk\316r   ", s->rho_w_min);
        Print_Text(f, "Mindestbewehrungsgrad der Querkraftbewehrung\n");
    }
    // For bridges the same flag leads to min_column() in the EN 1992-2 table with the bridge
    // values.
    if (p[25] && building) min_column(f, s->as_min_column_switch, s->as_min_column, s->as_min_column_lower);
    // The constant is an area, while the formula value is a share of the concrete area A_c, so the
    // meaning of as_vmin_wall depends on the switch.
    if (p[26]) {
        if (s->as_vmin_wall_switch == 1)
            Print_Out(f, " 9.6.2(1)     A\316\\s,vmin\316r = %-5.2lf               ", s->as_vmin_wall);
        else if (s->na_switch)
            Print_Text(f, " 9.6.2(1)     A\316\\s,vmin\316r s. NA-DE              ");
        else
            Print_Out(f, " 9.6.2(1)     A\316\\s,vmin\316r = %5.3lf A\316\\c\316r            ", s->as_vmin_wall);
        Print_Text(f, "Vertikale Mindestbewehrung für Wände [cm\375]\n"_kvl);
    }
    // The lightweight concrete rows start here, with flags 4, 14 and 12, and follow the clause
    // numbers of chapter 11 rather than the flag numbers.
    if (p[4]) {
        Print_Out(f, " 11.3.5(1)    \340\316\\lcc\316r = %-5.2lf                  Leichtbeton: Abminderungsbeiwert für die Betondruckfestigkeit\n"_kvl,
                  s->alpha_lcc);
        Print_Out(f, " 11.3.5(2)    \340\316\\lct\316r = %-5.2lf                  Leichtbeton: Abminderungsbeiwert für die Betonzugfestigkeit\n"_kvl,
                  s->alpha_lct);
    }
    // First of two blocks under flag 14; the torsion row with flag 12 has to come between them.
    if (p[14]) {
        Print_Out(f, " 11.6.1(1)    C\316\\lRd,c\316r = %4.2lf / \300\316\\c\316r            Leichtbeton: Beiwerte zur Ermittlung des Querkraftwiderstandes\n",
                  s->C_lRd_c);
        // Both forms leave the line open, and the blank text after them supplies the line break.
        // The formula has no partial safety factor, unlike the one in v_min().
        Print_Out(f, s->v_l_min_switch == 1 ? "              \307\316\\l,min\316r = %-5.3lf                "
                                            : "              \307\316\\l,min\316r = %6.4lf k\316/3/2\316r f\316\\lck\316r\316/1/2\316r  ",
                  s->v_l_min);
        Print_Text(f, "             \n");
        Print_Out(f, "              k\316\\l1\316r = %4.2lf                                 \n", s->k_l1);
        // The factor with index 1 behind the value belongs to both forms, so even the constant is
        // not yet the final coefficient. The switch is shared with the torsion row below.
        Print_Out(f, s->nu_l_switch == 1 ? " 11.6.1(2)    \307\316\\l\316r = %-5.3lf \301\316\\1\316r                 "
                                         : " 11.6.1(2)    \307\316\\l\316r = %5.3lf \301\316\\1\316r (1 - f\316\\lck\316r/250)  ",
                  s->nu_l_shear);
        Print_Text(f, "Leichtbeton: Festigkeitsabminderungsbeiwert für Querkraft\n"_kvl);
    }
    // Has no clause number of its own and reads as a continuation of 11.6.1(2); when flag 14 is
    // off it appears without that reference.
    if (p[12]) {
        Print_Out(f, s->nu_l_switch == 1 ? "              \307\316\\l\316r = %-5.3lf \301\316\\1\316r                 "
                                         : "              \307\316\\l\316r = %5.3lf \301\316\\1\316r (1 - f\316\\lck\316r/250)  ",
                  s->nu_l_torsion);
        Print_Text(f, "Leichtbeton: Festigkeitsabminderungsbeiwert für Torsion\n"_kvl);
    }
    // Resumes flag 14 for the strut coefficient, which has its own switch, nu1_l_switch, and does
    // not follow nu_l_switch.
    if (p[14]) {
        Print_Out(f, s->nu1_l_switch == 1 ? " 11.6.2(1)    \307\316\\1l\316r = %-5.3lf \301\316\\1\316r                "
                                          : " 11.6.2(1)    \307\316\\1l\316r = %5.3lf \301\316\\1\316r (1 - f\316\\lck\316r/250) ",
                  s->nu1_l);
        Print_Text(f, "Leichtbeton: Beiwert zur Ermittlung der maximalen\n");
        Print_Text(f, "                                                         Querkrafttragfähigkeit\n"_kvl);
    }
    // Two rows for plain concrete under one flag; the second omits the clause number because it
    // belongs to the same clause.
    if (p[5]) {
        Print_Out(f, " 12.3.1(1)    \340\316\\cc,pl\316r = %-5.2lf                unbew.Beton: Abminderungsbeiwert für die Betondruckfestigkeit\n"_kvl,
                  s->alpha_cc_pl);
        Print_Out(f, "              \340\316\\ct,pl\316r = %-5.2lf                unbew.Beton: Abminderungsbeiwert für die Betonzugfestigkeit\n"_kvl,
                  s->alpha_ct_pl);
    }
    // This parameter has no switch for constant or formula: na_switch alone decides between a
    // reference and the number.
    if (p[13]) {
        if (s->na_switch)
            Print_Text(f, " 12.6.3(2)    k\316\\p\316r s. NA-DE                   unbew.Beton: Beiwert zur Ermittlung der Bemessungsspannung\n");
        else
            Print_Out(f, " 12.6.3(2)    k\316\\p\316r = %-5.2lf                    unbew.Beton: Beiwert zur Ermittlung der Bemessungsspannung\n",
                      s->k_p);
        Print_Text(f, "                                                         bei der Querkraftbemessung\n");
    }
    // Ends the table opened by the head. There is no return between the head and this line, so the
    // block is always closed.
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}

// Returns 0 without output if the stream or parameters are missing or the fire part is not
// displayed, otherwise 1.
int Print_EC2_1_2_Table(FILE* f) {
    if (!f) return 0;
    const EC2_PARAMS* s = Get_Current_EC2_Params();
    // Has to come before the test of flag 27, which would otherwise see the state left by an
    // earlier call.
    Set_EC2_Display_Flags();
    if (!s || !EC2_Display_Flags[27]) return 0;
    const int* p = EC2_Display_Flags;
    KVL_reserveSpaceCM(f, 4.0f);
    Print_Part_Title_Table(f, 10, 0);
    KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
    Print_Value_Table_Head(f);
    // Class 1 selects X and every other number N. Both texts have exactly 16 characters, so the
    // %16s field keeps the following column in place.
    Print_Out(f, " 3.2.3(5)     Klasse %16s       Betonstahl-Klasse zur Beschreibung der Spannungs-Dehnungs-\n",
              s->steel_class_fire == 1 ? "X (Tabelle 3.2b)" : "N (Tabelle 3.2a)");
    Print_Text(f, "                                            beziehung bei erhöhten Temperaturen\n"_kvl);
    // Switch 1 prints no number and refers to the design options for the choice of limit curve.
    // Otherwise the stored factor interpolates between the limits: 0 gives the lower curve, 1 the
    // upper, and 0.5 between 1.4 and 2.0 gives 1.7.
    if (s->fire_lambda_switch == 1) {
        Print_Text(f, " 3.3.3(1)     \305\316\\c\316r = \305\316\\co\316r oder \305\316\\cu\316r             ");
        Print_Text(f, "thermische Leitfähigkeit des Betons\n"_kvl);
        Print_Text(f, "              s. Bemessungsoptionen         \305\316\\co\316r oberer Grenzwert, \305\316\\cu\316r unterer Grenzwert n. 3.3.3(2)\n");
    } else {
        Print_Out(f, " 3.3.3(1)     \305\316\\c\316r = \305\316\\cu\316r + %5.3lf (\305\316\\co\316r-\305\316\\cu\316r)    ",
                  s->fire_lambda_factor);
        Print_Text(f, "thermische Leitfähigkeit des Betons\n"_kvl);
        Print_Text(f, "                                            \305\316\\co\316r oberer Grenzwert, \305\316\\cu\316r unterer Grenzwert n. 3.3.3(2)\n");
    }
    // hsc_class is an integer printed as it stands, without a range check. This row does not
    // depend on flags 28 and 29, which gate only the two coefficients below.
    Print_Out(f, " 6.1(5)       Klasse %1d (Tabelle 6.1N)       hochfester Beton: Beton-Klasse zur Beschreibung der\n",
              s->hsc_class);
    Print_Text(f, "                                                              Festigkeitsreduktion\n");
    if (p[28])
        Print_Out(f, " 6.4.2.1(3)   k = %-5.3lf                     hochfester Beton: Beiwert für die Querschnittsreduktion\n"_kvl,
                  s->k_fire_section);
    // The second line of the description belongs to this row and must stay inside the same
    // condition.
    if (p[29]) {
        Print_Out(f, " 6.4.2.2(2)   k\316\\m\316r = %-5.3lf                    hochfester Beton: Beiwert für die Momententragfähigkeit\n"_kvl,
                  s->k_m);
        Print_Text(f, "                                                              bei Brandbeanspruchung in der Zugzone\n");
    }
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}

// Prints the bridge parameters under the clause numbers of EN 1992-2. It has the same return rules
// as the fire table, but with flag 31 as its gate.
int Print_EC2_2_Table(FILE* f) {
    if (!f) return 0;
    const EC2_PARAMS* s = Get_Current_EC2_Params();
    // Refreshes the flags before entry 31 is tested, so the function does not depend on
    // Print_EC2_Parameters() having run.
    Set_EC2_Display_Flags();
    if (!s || !EC2_Display_Flags[31]) return 0;
    const int* p = EC2_Display_Flags;
    KVL_reserveSpaceCM(f, 4.0f);
    Print_Part_Title_Table(f, 21, 0);
    KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
    Print_Value_Table_Head(f);
    // The row flags are shared with the EN 1992-1-1 table, so hiding a position removes it from
    // both. The values come from separate bridge fields.
    if (p[2])
        Print_Out(f, " 3.1.6(101)P  \340\316\\cc\316r = %-5.2lf                   Abminderungsbeiwert für die Betondruckfestigkeit\n"_kvl,
                  s->alpha_cc_bridge);
    if (p[3])
        Print_Out(f, " 3.1.6(102)P  \340\316\\ct\316r = %-5.2lf                   Abminderungsbeiwert für die Betonzugfestigkeit\n"_kvl,
                  s->alpha_ct_bridge);
    // Shear resistance and strut inclination form one block here, since no torsion row has to be
    // placed between them.
    if (p[10]) {
        Print_Out(f, " 6.2.2(101)   C\316\\Rd,c\316r = %5.2lf / \300\316\\c\316r            Beiwerte zur Ermittlung des Querkraftwiderstandes\n",
                  s->C_Rd_c_bridge);
        // Ends its own line, so k1 can follow directly.
        v_min(f, s->v_min_bridge_switch, s->v_min_bridge);
        Print_Out(f, "              k\316\\1\316r = %-5.2lf                    \n", s->k1_shear_bridge);
        cot_theta(f, s->cot_theta_min_bridge, s->cot_theta_max_bridge);
        Print_Out(f, " 6.2.3(103)   \340\316\\cw\316r = %-5.2lf                   Beiwert zur Berücksichtigung des Spannungszustands im Druckgurt\n"_kvl,
                  s->alpha_cw_bridge);
        // Shares the layout with the building row but takes its own switch, so one table may show
        // a constant and the other a formula.
        nu1(f, s->nu1_bridge_switch, s->nu1_bridge);
    }
    if (p[17]) {
        Print_Out(f, " 6.8.7(101)   k\316\\1\316r = %-5.2lf                    Ermüdung: Beiwert zur Ermittlung der Bemessungsfestigkeit des\n"_kvl,
                  s->k1_fatigue_bridge);
        Print_Text(f, "                                                      Betons\n");
    }
    // Flag 2 is used again: it controls the stress limits of 7.2 together with the compressive
    // strength coefficient at the top of this table.
    if (p[2]) {
        // Five entries, k[0] to k[4], printed as k1 to k5; k2 and k4 need a second line for their
        // descriptions.
        const double* k = s->k_stress_bridge;
        Print_Out(f, " 7.2(102)     k\316\\1\316r = %-5.2lf                    Beiwert zur Ermittlung der zul. Betondruckspannung\n", k[0]);
        Print_Out(f, " 7.2(3)       k\316\\2\316r = %-5.2lf                    Beiwert zur Ermittlung der Betondruckspannung für\n"_kvl, k[1]);
        Print_Text(f, "                                                        lineares Kriechen\n");
        Print_Out(f, " 7.2(3)       k\316\\3\316r = %-5.2lf                    Beiwert zur Ermittlung der Stahlspannung\n", k[2]);
        Print_Out(f, " 7.2(3)       k\316\\4\316r = %-5.2lf                    Beiwert zur Ermittlung der Stahlspannung für\n"_kvl, k[3]);
        Print_Text(f, "                                                        indirekte Einwirkungen\n");
        Print_Out(f, " 7.2(3)       k\316\\5\316r = %-5.2lf                    Beiwert zur Ermittlung der Spannstahlspannung\n", k[4]);
    }
    // No building condition is needed, since flag 31 has already admitted the bridge table. As in
    // min_column() generally, a lower bound of 0.0001 or less is not printed.
    if (p[25]) min_column(f, s->as_min_column_bridge_switch, s->as_min_column_bridge, s->as_min_column_lower_bridge);
    Print_Text(f, "#END_OF_TEXT\n");
    return 1;
}
