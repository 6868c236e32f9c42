// The steel sheet (EN 1993): the general part with its partial factors and
// lateral torsional buckling, the fire part, and the parts on connections,
// plated elements, fatigue and crane supporting structures. Both builders
// share one running y.
#include "sheet_frame.h"

#include "qvetext.h"
#include "qveviewarea.h"

#include <cstdio>

namespace {

// Builds the steel sheet as one column of foldable parts. Edit_EC3_Sheet prepares flags, colours
// and the area, starts the first builder at y 20, and the second goes on from the y it returns.
// The EN 1993-1-1 heading is shown regardless of display flags, the other headings depend on them,
// and a part's rows follow just while its g_open flag is set. Fields, check items and radio
// buttons get addresses inside the section, so nothing is copied back here. They share g_editable,
// which lies at file level so that its address stays valid after the build.
int g_editable = 0;
// Open at program start: EN 1993-1-1 and EN 1993-1-8.
int g_open_1_1 = 1, g_open_1_2 = 0, g_open_1_8 = 1, g_open_1_5 = 0, g_open_1_9 = 0,
    g_open_6 = 0;

const int FIELD_X = SHEET_X_VALUE2;
const int CHECK_X = SHEET_X_VALUE2 + 54;

// The subscript of χ behind "Abminderungsfaktor χ" in the small font.
int chi_subscript_x() {
    // Text and font measured here must match the rows that print "Abminderungsfaktor", or the
    // subscript drifts away from its letter.
    return SHEET_X_EXPLANATION + 1 +
           Text_Width_in_Font("Abminderungsfaktor \274", SHEET_FONT_SMALL & 0xFFFF);
}

// Heading bar and the place of the first row under it.
int heading(int area, int y, const char* text, int* open) {
    Add_Sheet_Heading(area, y, text, open);
    // The step is the same for open and closed parts, so folded headings stand 30 apart: 20, 50,
    // 80.
    return y + 30;
}

int column_heads(int area, int y, ROW_FCT row) {
    // The heading row takes 30 itself, so column heads at 66 put the first row's baseline at 100.
    return Add_Column_Heading_Row(area, y, row) + 4;
}

// γ with its subscript, the field and the factor's description.
int factor_row(int area, int y, ROW_FCT row, const char* subscript, double* value,
               const char* description, const char* format = "%5.2f") {
    // The row with its shading goes in first, then symbol and field are set on the same baseline;
    // next keeps the advance of 20. The row function is a parameter because the two builders use
    // different ones.
    const int next = Add_Sheet_Row_Lines(row, area, y, 20, "", "", description, nullptr);
    Add_Symbol(area, SHEET_X_PARAMETER, y, "\300", subscript);
    Add_Number_Field_to_View_Area(area, FIELD_X, y, value, format, 0, BLACK_CI, &g_editable);
    return next;
}

} // namespace

// Returns the baseline for the next heading. The fold flags, f_given and kc_from_table are read
// while building, so a change to them alters the rows at the next build.
int Build_EC3_1_1_Sheet(int area, EC3_1_PARAMS* p, int y) {
    const int* f = EC3_Display_Flags;
    y = heading(area, y, "EN 1993-1-1 (Eurocode 3, Grundnorm)", &g_open_1_1);
    if (g_open_1_1) {
        y = Add_EC3_1_Row(area, y - 4, 6, "", "", "", SHEET_FONT_NORMAL) + 14;
        y = column_heads(area, y, Add_EC3_1_Row);
        y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 22, "6.1", "", "Allgemeines", nullptr);
        if (f[0]) {
            // Both branches take 26, so the rows below stay in place whether or not the situation
            // label is shown.
            if (f[2])
                y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 26, "(1)", "",
                                        "Teilsicherheitsbeiwerte f\x81r", "Baustahl");
            else
                y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 26, "(1)",
                                        "st\x84ndige und vor\x81\x62\x65r-",
                                        "Teilsicherheitsbeiwerte f\x81r", "Baustahl");
            y = factor_row(area, y, Add_EC3_1_Row, "M0", &p->gamma_M0, "Querschnittsversagen");
            y = factor_row(area, y, Add_EC3_1_Row, "M1", &p->gamma_M1, "Stabilit\x84tsversagen");
            if (f[1]) {
                y = factor_row(area, y, Add_EC3_1_Row, "M2", &p->gamma_M2,
                               "Bruchversagen infolge Zug");
                // This row explains the M2 factor above it, so it depends on flag 1 as well as
                // flag 2.
                if (f[2])
                    y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 24, "", "",
                                            "Beanspruchbarkeit von Schraube,",
                                            "Schwei\xe1naht, Blech auf Lochleibung");
            }
            if (f[4]) {
                y = Add_EC3_1_Row(area, y, 20, "", "au\xe1\x65rgew\x94hnliche", "",
                                  SHEET_FONT_NORMAL);
                // Moving up by 6 leaves 14 between the two words, so they read as one label: with
                // the first at 200, the second stands at 214 and the next row at 234.
                y = Add_EC3_1_Row(area, y - 6, 20, "", "Situation", "", SHEET_FONT_NORMAL);
                // The accidental factors have members of their own, so editing them leaves the set
                // above unchanged.
                y = factor_row(area, y, Add_EC3_1_Row, "M0", &p->gamma_M0_acc,
                               "Querschnittsversagen");
                y = factor_row(area, y, Add_EC3_1_Row, "M1", &p->gamma_M1_acc,
                               "Stabilit\x84tsversagen");
                if (f[1])
                    y = factor_row(area, y, Add_EC3_1_Row, "M2", &p->gamma_M2_acc,
                                   "Bruchversagen infolge Zug");
            }
        }
        if (f[5]) {
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 22, "6.3.2.2", "", "Biegedrillknicken",
                                    nullptr);
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 26, "(2)", "Faktor f zur Modifizierung",
                                    "Allgemeiner Fall", nullptr);
            // After a row of 26, y - 8 is 18 below its baseline and forms a second line of the
            // parameter text. The line is pieced together because "LT" needs the small font and a
            // lower place.
            Add_Text_to_View_Area(area, SHEET_X_PARAMETER, y - 8, "von \274", SHEET_FONT_NORMAL,
                                  BLACK_CI, 0);
            Add_Text_to_View_Area(area, SHEET_X_PARAMETER + 33, y - 6, "LT", SHEET_FONT_SMALL,
                                  BLACK_CI, 0);
            Add_Text_to_View_Area(area, SHEET_X_PARAMETER + 50, y - 8, "ansetzen",
                                  SHEET_FONT_NORMAL, BLACK_CI, 0);
            Add_Check_Item_to_View_Area(area, CHECK_X, y - 8, "", 0, BLACK_CI,
                                        &p->f_modifies_chi_lt, &g_editable);
            // The second line stands at y - 8, so these 8 put the next baseline 16 below it
            // instead of 8.
            y += 8;
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 26, "6.3.2.3", "",
                                    "Biegedrillknicken gewalzter oder",
                                    "gleichartig geschwei\xe1ter Querschnitte");
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 20, "(1)", "",
                                    "Schlankheitsgrad Gl. (6.57)", nullptr);
            // y has already moved on by 20, so y - 20 is the baseline of the row just added; the
            // rows below use the same step back.
            Add_Symbol(area, SHEET_X_PARAMETER, y - 20, "\305", "LT,0");
            Add_Number_Field_to_View_Area(area, FIELD_X, y - 20, &p->lambda_lt0, "%5.2f", 0,
                                          BLACK_CI, &g_editable);
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 20, "", "",
                                    "Korrekturfaktor Gl. (6.57)", nullptr);
            Add_Symbol(area, SHEET_X_PARAMETER, y - 20, "\273", nullptr);
            Add_Number_Field_to_View_Area(area, FIELD_X, y - 20, &p->beta_lt, "%5.2f", 0,
                                          BLACK_CI, &g_editable);
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 20, "(2)", "Faktor f vorgeben",
                                    "Abminderungsfaktor \274", nullptr);
            Add_Text_to_View_Area(area, chi_subscript_x(), y - 18, "LT", SHEET_FONT_SMALL,
                                  BLACK_CI, 0);
            Add_Check_Item_to_View_Area(area, CHECK_X, y - 20, "", 0, BLACK_CI,
                                        &p->f_given, &g_editable);
            // A given f needs one field; otherwise the choice of k_c is offered. The values of the
            // branch not shown stay untouched in the section.
            if (p->f_given) {
                y = Add_EC3_1_Row(area, y, 20, "", "f", "", SHEET_FONT_NORMAL);
                Add_Number_Field_to_View_Area(area, FIELD_X, y - 20, &p->f_factor, "%5.3f", 0,
                                              BLACK_CI, &g_editable);
            } else {
                y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 26, "(2)", "",
                                        "Abminderungsfaktor \274", "Korrekturbeiwert k");
                Add_Text_to_View_Area(area, chi_subscript_x(), y - 29, "LT", SHEET_FONT_SMALL,
                                      BLACK_CI, 0);
                // The x is measured from the printed text, so this string must stay equal to the
                // second explanation line above.
                Add_Text_to_View_Area(area,
                                      SHEET_X_EXPLANATION + 1 +
                                          Text_Width_in_Font("Korrekturbeiwert k", SHEET_FONT_SMALL & 0xFFFF),
                                      y - 16, "c", SHEET_FONT_SMALL, BLACK_CI, 0);
                // Both buttons share kc_from_table and differ in the value they stand for, 1 here
                // and 0 below. They belong to no row, so y is advanced by hand after each.
                Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER - 12, y, "aus Tabelle 6.6",
                                              0, BLACK_CI, 1, &p->kc_from_table, &g_editable);
                y += 20;
                Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER - 12, y, "k   vorgeben", 0,
                                              BLACK_CI, 0, &p->kc_from_table, &g_editable);
                // Fills the gap left by the spaces in the button's text.
                Add_Text_to_View_Area(area, SHEET_X_PARAMETER - 4, y + 2, "c", SHEET_FONT_SMALL,
                                      BLACK_CI, 0);
                // The field stands on the line of the second button, so it has to be added before
                // y moves on.
                if (p->kc_from_table == 0)
                    Add_Number_Field_to_View_Area(area, FIELD_X + 20, y, &p->k_c, "%5.3f", 0,
                                                  BLACK_CI, &g_editable);
                y += 24;
            }
        }
    }
    // This lies outside the test of g_open_1_1, so the fire part stays reachable while the general
    // part is folded.
    if (f[9]) {
        y = heading(area, y, "EN 1993-1-2 (Eurocode 3, Brandfall)", &g_open_1_2);
        if (g_open_1_2) {
            y = column_heads(area, y, Add_EC3_1_Row);
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 22, "2.3", "",
                                    "Mechanisches Verhalten", nullptr);
            // Keeps the row's baseline, since y moves on when the row is added and symbol and
            // field follow after the shading.
            const int row = y;
            y = Add_Sheet_Row_Lines(Add_EC3_1_Row, area, y, 22, "(1)", "",
                                    "Materialsicherheit (Brandfall)", nullptr);
            Add_Symbol(area, SHEET_X_PARAMETER, row, "\300", "M,fi");
            Add_Number_Field_to_View_Area(area, FIELD_X, row, &p->gamma_M_fi, "%5.2f", 0,
                                          BLACK_CI, &g_editable);
            y += 10;
        }
    }
    return y;
}

int Build_EC3_1_8_Sheet(int area, EC3_8_PARAMS* p, int y) {
    const int* f = EC3_Display_Flags;
    // All three flags are needed; if one is 0, even the heading is left out and y passes on
    // unchanged.
    if (f[0] && f[2] && f[3]) {
        y = heading(area, y, "EN 1993-1-8 (Eurocode 3, Anschl\x81sse)", &g_open_1_8);
        if (g_open_1_8) {
            y = column_heads(area, y, Add_EC3_8_Row);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "2.2", "",
                                    "Allgemeine Anforderungen", nullptr);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 26, "(2)", "",
                                    "Teilsicherheitsbeiwerte f\x81r", "Anschl\x81sse");
            // The order of the entries is the order on the sheet. value points into the section,
            // so each field edits its own member.
            struct Factor {
                const char* subscript;
                double* value;
                const char* description;
            } factors[] = {
                {"M3", &p->gamma_M3, "Gleitfestigkeit (Kat.C, GZT)"},
                {"M3,ser", &p->gamma_M3_ser, "Gleitfestigkeit (Kat.B, GZG)"},
                {"M4", &p->gamma_M4, "Injektionsschrauben"},
                {"M6,ser", &p->gamma_M6_ser, "Bolzen (GZG)"},
                {"M7", &p->gamma_M7, "Vorspannung hochfester Schrauben"},
                {"M5", &p->gamma_M5, "Hohlprofile in Fachwerken"},
            };
            for (const Factor& c : factors)
                y = factor_row(area, y, Add_EC3_8_Row, c.subscript, c.value, c.description);
            // A strip of 7 ends the shading, and the 14 keep the next heading's bar, which starts
            // 13 above its baseline, clear of it: from y 300 the strip ends at 307, the heading
            // stands at 321 and its bar starts at 308.
            y = Add_EC3_8_Row(area, y, 7, "", "", "", SHEET_FONT_NORMAL) + 14;
        }
    }
    if (f[6]) {
        y = heading(area, y, "EN 1993-1-5 (Eurocode 3, Plattenbeulen)", &g_open_1_5);
        if (g_open_1_5) {
            y = column_heads(area, y, Add_EC3_8_Row);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "3.3", "", "Schubverzerrungen",
                                    nullptr);
            const int row = y;
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "(1)", "Anmerk.", "Anmerkungen",
                                    nullptr);
            // shear_lag_note holds the number of the chosen note itself, 2 or 3, and not a flag or
            // an index from 0.
            Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER + 55, row, "2", 0, BLACK_CI, 2,
                                          &p->shear_lag_note, &g_editable);
            Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER + 95, row, "3", 0, BLACK_CI, 3,
                                          &p->shear_lag_note, &g_editable);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "5.1", "", "Schubbeulen", nullptr);
            const int eta = y;
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "(2)", "\301", "Beiwert", nullptr);
            Add_Number_Field_to_View_Area(area, FIELD_X, eta, &p->eta, "%5.2f", 0, BLACK_CI,
                                          &g_editable);
            y += 10;
        }
    }
    if (f[7]) {
        y = heading(area, y, "EN 1993-1-9 (Eurocode 3, Erm\x81\x64ung)", &g_open_1_9);
        if (g_open_1_9) {
            y = column_heads(area, y, Add_EC3_8_Row);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "3", "", "Bemessungskonzepte",
                                    nullptr);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 26, "(7)", "",
                                    "Teilsicherheitsbeiwerte f\x81r", "die Erm\x81\x64ungsfestigkeit");
            // The two heading lines over the pair of fields are plain texts without a row, so y is
            // advanced by hand, by 14 and then 18.
            Add_Text_to_View_Area(area, SHEET_X_PARAMETER - 10, y, "     Schadensfolgen       ",
                                  SHEET_FONT_SMALL, BLACK_CI, 0);
            y += 14;
            Add_Text_to_View_Area(area, SHEET_X_PARAMETER - 10, y, "  niedrig             hoch",
                                  SHEET_FONT_SMALL, BLACK_CI, 0);
            y += 18;
            // Low and high consequence: with damage tolerance [0] and [2],
            // without warning [1] and [3].
            const char* texts[2] = {"Schadenstoleranz", "Versagen ohne Vorank\x81ndigung"};
            // Row r takes entries r and r + 2, so the second row edits [1] in the left field and
            // [3] in the right one.
            for (int r = 0; r < 2; ++r) {
                const int row = y;
                y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 20, "", "", texts[r], nullptr);
                Add_Symbol(area, SHEET_X_PARAMETER - 10, row, "\300", "Mf");
                Add_Number_Field_to_View_Area(area, SHEET_X_PARAMETER + 20, row, &p->gamma_Mf[r],
                                              "%5.2f", 0, BLACK_CI, &g_editable);
                Add_Number_Field_to_View_Area(area, SHEET_X_PARAMETER + 80, row,
                                              &p->gamma_Mf[r + 2], "%5.2f", 0, BLACK_CI,
                                              &g_editable);
            }
            y += 10;
        }
    }
    if (f[8]) {
        y = heading(area, y, "EN 1993-6 (Eurocode 3, Kranbahnen)", &g_open_6);
        if (g_open_6) {
            y = column_heads(area, y, Add_EC3_8_Row);
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "7.5", "", "Elastisches Verhalten",
                                    nullptr);
            // As in the fire part, the baseline is kept so that symbol and field can be added on
            // top of the finished row.
            const int row = y;
            y = Add_Sheet_Row_Lines(Add_EC3_8_Row, area, y, 22, "(1)", "",
                                    "Materialsicherheit (GZG)", nullptr);
            Add_Symbol(area, SHEET_X_PARAMETER, row, "\300", "M,ser");
            Add_Number_Field_to_View_Area(area, FIELD_X, row, &p->gamma_M_ser, "%5.2f", 0,
                                          BLACK_CI, &g_editable);
            y += 10;
        }
    }
    return y;
}

// The order matters: the builders read the display flags and colours, and clearing must come
// before the first item is added. A null section leaves the area empty but still updated.
int Edit_EC3_Sheet(int area, EC3_PARAMS* section, int editable) {
    Set_EC3_Display_Flags();
    Init_Sheet_Colours();
    g_editable = editable ? 1 : 0;
    Clear_View_Area(area);
    if (section) {
        int y = Build_EC3_1_1_Sheet(area, &section->part1, 20);
        // Nothing follows this part, so its returned y is dropped.
        Build_EC3_1_8_Sheet(area, &section->part8, y);
    }
    Update_View_Area(area);
    return 0;
}
