// The EN 1990 factor tables in print: partial factors by design situation
// and the combination coefficients, for buildings and for bridges, each part
// only where the display filter lets it through (chapter 0, positions 0 and
// 1).
#include "annex_print.h"
#include "ec0_labels.h"
#include "print_out.h"

#include "kvlwrite.h"

namespace {

// Prints the partial factors and combination coefficients of the current EC0 parameters, as one
// part for buildings and one for bridges. Print_EC0_Factor_Tables picks the parts by the display
// filter; both parts send their four design situations through situation_tables and then write
// their own coefficient tables. Tables are set side by side by storing the vertical position in
// slot 4 before the left one and restoring it before the right one, so the order of the KVL calls
// matters. The title, factor and row arrays share one index, the situation 0 to 3.
const char* const EC0_SITUATION_TITLES[4] = {
    " \316HTeilsicherheitsfaktoren für Einwirkungen\n  der ständigen und vorübergehenden Bemessungssituation\n"_kvl,
    " \316HTeilsicherheitsfaktoren für Einwirkungen\n  der außergewöhnlichen Bemessungssituation\n"_kvl,
    " \316HTeilsicherheitsfaktoren für Einwirkungen\n  der Erdbebenbemessungssituation\n"_kvl,
    " \316HTeilsicherheitsfaktoren für Einwirkungen\n  der Gebrauchstauglichkeits- und Ermüdungsnachweise\n"_kvl,
};

// The railway rows as the table prints them: 'a' rows show the letter a in
// the psi1 column, the wide rows make room for their escape bytes.
enum { RAIL_ROW, RAIL_A_ROW, RAIL_WIDE_38, RAIL_WIDE_40 };
// Row 27 has to be tested before the range from 26 on, or it would get the narrower format of rows
// 26 and 28 to 30.
int rail_format(int row) {
    if (row == 0 || row == 1 || row == 8) return RAIL_A_ROW;
    if (row == 27) return RAIL_WIDE_40;
    if (row >= 26) return RAIL_WIDE_38;
    return RAIL_ROW;
}

// Prints one situation's factors, the sup value before the inf value. rows picks the lines: each
// entry indexes labels and factors alike, so both must follow the same numbering. For bridges the
// name column and the stops are 4 characters wider.
void situation_table(FILE* f, int situation, bool bridge, const double (*factors)[2],
                     const char (*labels)[40], const int* rows, int count) {
    Print_Text(f, "#SHOWTABLE\n0 1 1\n");
    Print_Text(f, EC0_SITUATION_TITLES[situation]);
    Print_Text(f, bridge ? "1 0 -1 -1 2\n 38 44\n" : "1 0 -1 -1 2\n 34 40\n");
    Print_Out(f,
              bridge ? " %-37s  \300\316\\Fsup\316r \300\316\\Finf\316r\n"
                     : " %-33s  \300\316\\Fsup\316r \300\316\\Finf\316r\n",
              "Einwirkungsart");
    for (int i = 0; i < count; ++i) {
        const int r = rows[i];
        Print_Out(f, bridge ? " %-37s %5.2lf %5.2lf\n" : " %-33s %5.2lf %5.2lf\n", labels[r],
                  factors[r][0], factors[r][1]);
    }
    Print_Text(f, "#END_OF_TEXT\n");
}

void title_block(FILE* f, const char* title) {
    Print_Text(f, "#SHOWTABLE\n1 1 0\n");
    Print_Text(f, title);
    Print_Out(f, " %s\n", Get_Current_NAD_Name());
    Print_Text(f, "0 0 -1 -1\n");
    Print_Text(f, "#END_OF_TEXT\n");
}

// The four design situations' tables, two beside two; the right ones at
// the given margin.
void situation_tables(FILE* f, bool bridge, const double (*const factors[4])[2], const char (*labels)[40],
                      const int* const rows[4], const int counts[4], float right) {
    KVL_setYPositionCM(f, 1, -0.5f);
    for (int t = 0; t < 4; ++t) {
        // Situations 0 and 2 go to the left, 1 and 3 to the right. For the second pair, space is
        // reserved before the position is stored, so that both of its tables start from the
        // position valid after the reservation.
        if (t % 2 == 0) {
            if (t > 0) KVL_reserveSpaceCM(f, 5.0f);
            KVL_storeYPosition(f, 4);
            // Needed for the first table alone; later left tables find the margins already reset
            // after the right one.
            if (t == 0) KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
        } else {
            KVL_restoreYPosition(f, 4);
            KVL_setMarginsCM(f, 0x10001, right, 0.0f);
        }
        situation_table(f, t, bridge, factors[t], labels, rows[t], counts[t]);
        if (t % 2 == 1) {
            KVL_setYPositionCM(f, 4, 0.0f);
            KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
        }
    }
}

void building_part(FILE* f, const EC0_PARAMS* s) {
    static const int persistent[] = {0, 1, 2, 3, 4};
    // Row 5 appears in the accidental table alone and row 6 in the earthquake table alone; rows 0
    // to 4 are common to all four.
    static const int accidental[] = {0, 1, 2, 3, 4, 5};
    static const int earthquake[] = {0, 1, 2, 3, 4, 6};
    KVL_setFlags(f, 0x380);
    KVL_reserveSpaceCM(f, 6.0f);
    title_block(f, " Lastfaktoren (Hochbau) des nationalen Anhangs\n");
    const double (*const factors[4])[2] = {s->building_factors[0], s->building_factors[1],
                                           s->building_factors[2], s->building_factors[3]};
    const int* const rows[4] = {persistent, accidental, earthquake, persistent};
    // Must equal the lengths of the row arrays above, since the pointers carry no length.
    const int counts[4] = {5, 6, 6, 5};
    situation_tables(f, false, factors, EC0_BUILDING_ACTION_LABELS, rows, counts, 9.5f);
    KVL_reserveSpaceCM(f, 8.0f);

    Print_Text(f, "#SHOWTABLE\n0 1 1\n");
    Print_Text(f, " \316HKombinationsbeiwerte\n");
    Print_Text(f, " Die Werte in der \270\316\\2E\316r-Spalte sind die \270\316\\2\316r-Werte für die "
                  "Erdbebenbemessungssituation\n"_kvl);
    Print_Text(f, "1 0 -1 -1 4\n 30 41 47 53\n");
    Print_Out(f,
              " %-30s %-10s  \270\316\\0\316r    \270\316\\1\316r    \270\316\\2\316r    \270\316\\2E\316r \n",
              "Kategorie", "Einwirkung");
    // Twelve categories with four coefficients each; the fourth fills the separate column for the
    // earthquake situation.
    for (int c = 0; c < 12; ++c) {
        const double* p = s->building_psi[c];
        Print_Out(f, " %-30s   %-5s   %5.2lf %5.2lf %5.2lf %5.2lf\n", EC0_BUILDING_CATEGORY_LABELS[c],
                  EC0_BUILDING_CATEGORY_LETTERS[c], p[0], p[1], p[2], p[3]);
    }
    Print_Text(f, "#END_OF_TEXT\n");

    Print_Text(f, "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n");
    Print_Text(f, " \316HAnmerkung:\316r Flüssigkeitsdruck/Maschinenlasten, Zwang sowie Baugrundsetzungen, "
                  "sonstige Einwirkungen\n"_kvl);
    Print_Text(f, "            sind nicht Teil der EN 1990 (Eurocode).\n");
    Print_Text(f, "#END_OF_TEXT\n");
    KVL_resetMaxMargin(f);
}

// format must take one string and three doubles, in this order. psi and labels both start at the
// first row of the table, so a caller offsets psi to its block.
void psi_rows(FILE* f, const char* format, const double (*psi)[3], const char (*labels)[40], int count) {
    for (int r = 0; r < count; ++r) Print_Out(f, format, labels[r], psi[r][0], psi[r][1], psi[r][2]);
}

void bridge_part(FILE* f, const EC0_PARAMS* s) {
    // All four bridge situations use the same twelve rows; index 11 is left out.
    static const int rows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    KVL_setFlags(f, 0x380);
    KVL_reserveSpaceCM(f, 6.0f);
    // This extra heading is dropped when All_Rules_Flag is set.
    if (!All_Rules_Flag) {
        Print_Text(f, "#SHOWTABLE\n1 0 0\n");
        Print_Text(f, " Nationale Anhänge zu den Eurocodes\n"_kvl);
        Print_Text(f, "0 0 -1 -1\n");
        Print_Text(f, "#END_OF_TEXT\n");
    }
    title_block(f, " Lastfaktoren (Brückenbau) des nationalen Anhangs\n"_kvl);
    const double (*const factors[4])[2] = {s->bridge_factors[0], s->bridge_factors[1], s->bridge_factors[2],
                                           s->bridge_factors[3]};
    const int* const all_rows[4] = {rows, rows, rows, rows};
    const int counts[4] = {12, 12, 12, 12};
    situation_tables(f, true, factors, EC0_BRIDGE_ACTION_LABELS, all_rows, counts, 9.0f);
    // Slot 4 is free again after the situation tables. It now keeps the top of the road bridge
    // table, where the railway table starts on the right.
    KVL_storeYPosition(f, 4);
    KVL_reserveSpaceCM(f, 11.0f);

    static const char* const PSI_HEAD = "   \270\316\\0\316r    \270\316\\1\316r    \270\316\\2\316r \n";
    Print_Text(f, "#SHOWTABLE\n0 1 0\n");
    Print_Text(f, " \316HKombinationsbeiwerte Straßenbrücken\n"_kvl);
    Print_Text(f, "1 0 -1 -1 3\n 34 40 46\n");
    Print_Out(f, " %-33s", "Einwirkung");
    Print_Text(f, PSI_HEAD);
    // bridge_psi holds the bridge types one after another: rows 0 to 13 road, 14 to 20
    // footbridges, 21 to 51 railway, and row 52 the values for the letter a.
    psi_rows(f, " %-33s %5.2lf %5.2lf %5.2lf\n", s->bridge_psi, EC0_ROAD_BRIDGE_LABELS, 14);
    Print_Text(f, "#END_OF_TEXT\n");

    Print_Text(f, "#SHOWTABLE\n0 1 0\n");
    Print_Text(f, " \316HKombinationsbeiwerte Fußgängerbrücken\n"_kvl);
    Print_Text(f, "1 0 -1 -1 3\n 34 40 46\n");
    Print_Out(f, " %-33s", "Einwirkung");
    Print_Text(f, PSI_HEAD);
    psi_rows(f, " %-37s %5.2lf %5.2lf %5.2lf\n", s->bridge_psi + 14, EC0_FOOTBRIDGE_LABELS, 7);
    Print_Text(f, "#END_OF_TEXT\n");

    KVL_restoreYPosition(f, 4);
    KVL_setMarginsCM(f, 0x10001, 9.0f, 0.0f);
    KVL_reserveSpaceCM(f, 12.0f);

    Print_Text(f, "#SHOWTABLE\n0 1 0\n");
    Print_Text(f, " \316HKombinationsbeiwerte Eisenbahnbrücken\n"_kvl);
    Print_Text(f, "1 0 -1 -1 3\n 35 41 47\n");
    Print_Out(f, " %-34s", "Einwirkung");
    Print_Text(f, PSI_HEAD);
    for (int r = 0; r < 31; ++r) {
        const double* p = s->bridge_psi[21 + r];
        switch (rail_format(r)) {
        // The middle coefficient is not printed here; the letter points to the note below the
        // table.
        case RAIL_A_ROW: Print_Out(f, " %-34s %5.2lf   a   %5.2lf\n", EC0_RAILWAY_BRIDGE_LABELS[r], p[0], p[2]); break;
        case RAIL_WIDE_38: Print_Out(f, " %-38s %5.2lf %5.2lf %5.2lf\n", EC0_RAILWAY_BRIDGE_LABELS[r], p[0], p[1], p[2]); break;
        case RAIL_WIDE_40: Print_Out(f, " %-40s %5.2lf %5.2lf %5.2lf\n", EC0_RAILWAY_BRIDGE_LABELS[r], p[0], p[1], p[2]); break;
        default: Print_Out(f, " %-34s %5.2lf %5.2lf %5.2lf\n", EC0_RAILWAY_BRIDGE_LABELS[r], p[0], p[1], p[2]); break;
        }
        // The labels of rows 8 and 25 run on to a second line, which carries no values and so must
        // follow its row directly.
        if (r == 8) Print_Out(f, " %-34s\n", EC0_RAILWAY_CONTINUATION_8);
        if (r == 25) Print_Out(f, " %-34s\n", EC0_RAILWAY_CONTINUATION_25);
    }
    Print_Text(f, "#END_OF_TEXT\n");

    // These three values depend on the loaded tracks: a[0] for one, a[1] for two, a[2] for three
    // or more.
    const double* a = s->bridge_psi[52];
    Print_Text(f, "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n");
    Print_Out(f, " \316Ha \316r %4.2lf wenn nur 1 Gleis belastet wird\n", a[0]);
    Print_Out(f, "    %4.2lf wenn 2 Gleise gleichzeitg belastet werden\n", a[1]);
    Print_Out(f, "    %4.2lf wenn 3 oder mehrere Gleise gleichzeitig\n", a[2]);
    Print_Text(f, "    belastet werden\n");
    Print_Text(f, "#END_OF_TEXT\n");
    // Ends the right-hand column, so that whatever is printed next starts at the left margin
    // again.
    KVL_setMarginsCM(f, 1, 0.0f, 0.0f);
    KVL_resetMaxMargin(f);
}

} // namespace

// Prints nothing without a stream or current parameters. The two filter positions are independent,
// so both parts, one or neither may appear.
void Print_EC0_Factor_Tables(FILE* stream) {
    if (!stream) return;
    const EC0_PARAMS* s = Get_Current_EC0_Params();
    if (!s) return;
    if (Is_Rule_Shown(0, 0)) building_part(stream, s);
    if (Is_Rule_Shown(0, 1)) bridge_part(stream, s);
}
