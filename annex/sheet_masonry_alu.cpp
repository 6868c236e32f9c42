// The masonry (EN 1996-1-1) and aluminium (EN 1999-1-1) sheets: partial
// factors and one constant, each field bound straight to the section.
#include "sheet_frame.h"

#include "qveviewarea.h"

namespace {

// Builds the masonry and the aluminium sheet afresh on each call: flags and colours are set up,
// the view area is cleared, rows are added downwards along a running y, and Update_View_Area ends
// the build. Number fields get the addresses of the section's doubles, so no values are copied
// back here. The editable flags lie at file level because the fields get their addresses too,
// which must stay valid after the builder returns.
int g_ec6_editable = 0;
int g_ec6_open = 1; // the EN 1996 heading is open at program start
int g_ec9_editable = 0;

// Description and subscript of each connection factor. Entry i belongs to values[i] in
// Edit_EC9_Sheet, so both lists must keep the same order.
const char* const EC9_CONNECTION_TEXTS[6][2] = {
    {"Bolzenverbindungen", "Mp"},
    {"Schwei\xe1verbindungen", "Mw"},
    {"Gleitwiderstand im GZ d. Gebrauchst.", "Ms,ser"},
    {"Gleitwiderstand im GZ d. Tragf.", "Ms,ult"},
    {"Geklebte Verbindungen", "Ma"},
    {"Bolzen im GZ d. Gebrauchst.", "Mp,ser"},
};

} // namespace

// With the heading closed, display flag 0 cleared or a null section, the heading bar is all that
// is shown.
int Edit_EC6_Sheet(int area, EC6_PARAMS* section, int editable) {
    Set_EC6_Display_Flags();
    Init_Sheet_Colours();
    g_ec6_editable = editable ? 1 : 0;
    Clear_View_Area(area);
    int y = 20;
    Add_Sheet_Heading(area, y, "EN 1996-1-1 (Eurocode 6)", &g_ec6_open);
    y += 17;
    if (g_ec6_open && EC6_Display_Flags[0] && section) {
        const int fx = SHEET_X_PARAMETER + 39;
        y = Add_EC6_Row(area, y, 11, "", "", "", SHEET_FONT_NORMAL);
        y = Add_Column_Heading_Row(area, y + 5, Add_EC6_Row);
        y = Add_EC6_Row(area, y, 24, "2.4.3", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, y - 24, "Materialsicherheitsbeiwerte",
                        "im Grenzzustand der Tragf\x84higkeit");
        const int head = y;
        y = Add_EC6_Row(area, y, 20, "(1)", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, head + 5, "Bemessungssituation:", nullptr);
        Add_Symbol(area, SHEET_X_PARAMETER + 60, head, "\300", "M");
        Add_Line_to_View_Area(area, SHEET_X_PARAMETER, head + 6, SHEET_X_VALUE2 + 50, head + 6,
                              Sheet_Colours.grey);
        // index picks the gamma_M entry; entry 3 is the serviceability factor further down. Some
        // letters b and e are written as \x62 and \x65 because a hex escape swallows every hex
        // digit that follows it.
        struct Situation {
            const char* text;
            int index;
            int shown;
        } situations[] = {
            {"st\x84ndig und vor\x81\x62\x65rgehend", 0, 1},
            {"au\xe1\x65rgew\x94hnlich", 1, EC6_Display_Flags[1]},
            {"Erdbeben", 2, EC6_Display_Flags[1]},
        };
        for (const Situation& s : situations) {
            // A hidden situation takes no height, so the rows below move up.
            if (!s.shown) continue;
            Add_Number_Field_to_View_Area(area, fx, y, &section->gamma_M[s.index], "%5.2f", 0,
                                          BLACK_CI, &g_ec6_editable);
            y = Add_EC6_Row(area, y, 18, "", "", "", SHEET_FONT_NORMAL);
            // y is already at the next row here. For the first situation it went from 127 to 145;
            // 145 - 18 + 5 gives 132, which Add_Explanation lifts back to 127, level with the
            // field.
            Add_Explanation(area, y - 18 + 5, s.text, nullptr);
        }
        y = Add_EC6_Row(area, y, 7, "", "", "", SHEET_FONT_NORMAL);
        const int sls = y;
        y = Add_EC6_Row(area, y, 24, "2.4.4", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, sls, "Materialsicherheitsbeiwert",
                        "im Grenzzustand der Gebrauchstaugl.");
        Add_Number_Field_to_View_Area(area, fx, sls, &section->gamma_M[3], "%5.2f", 0, BLACK_CI,
                                      &g_ec6_editable);
        y = Add_EC6_Row(area, y, 7, "", "", "", SHEET_FONT_NORMAL);
    }
    Update_View_Area(area);
    return 0;
}

// This sheet has no folding heading; a null section leaves the area empty.
int Edit_EC9_Sheet(int area, EC9_PARAMS* section, int editable) {
    Set_EC9_Display_Flags();
    Init_Sheet_Colours();
    g_ec9_editable = editable ? 1 : 0;
    Clear_View_Area(area);
    if (!section) {
        Update_View_Area(area);
        return 0;
    }
    const int* f = EC9_Display_Flags;
    const int sx = SHEET_X_PARAMETER; // symbol
    const int fx = SHEET_X_VALUE2;    // field
    // The results of these two rows are dropped because the places are fixed to match: 24 + 6
    // gives the 30 of the heading row, and 30 + 30 gives the 60 where y starts.
    Add_EC9_Row(area, 24, 6, "", "", "", SHEET_FONT_NORMAL);
    Add_Column_Heading_Row(area, 30, Add_EC9_Row);
    int y = 60;
    y = Add_EC9_Row(area, y, 22, "6.1.3", "", "", SHEET_FONT_NORMAL);
    Add_Explanation(area, y - 22 + 5, "Teilsicherheitsbeiwerte", nullptr);
    // y is captured by reference, so each call moves the whole sheet down by 20. Symbol and field
    // have to be added before the row changes y.
    auto factor_row = [&](const char* description, const char* subscript, double* value) {
        Add_Symbol(area, sx, y, "\300", subscript);
        Add_Number_Field_to_View_Area(area, fx, y, value, "%5.2f", 0, BLACK_CI, &g_ec9_editable);
        y = Add_EC9_Row(area, y, 20, "", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, y - 20 + 5, description, nullptr);
    };
    if (f[0]) {
        const int head = y;
        y = Add_EC9_Row(area, y, 28, "(1)", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, head, "Teilsicherheitsbeiwerte f\x81r",
                        "Grenzzust\x84nde der Tragf\x84higkeit");
        factor_row("Querschnittsversagen", "M1", &section->gamma_M1);
        if (f[1]) factor_row("Bruchversagen infolge Zug", "M2", &section->gamma_M2);
    }
    const int c = y;
    y = Add_EC9_Row(area, y, 22, "6.2", "", "", SHEET_FONT_NORMAL);
    Add_Explanation(area, c + 5, "Beanspruchbarkeit der Querschnitte", nullptr);
    // y is now the baseline of row "(5)", which is added just after, so C and its field stand
    // beside that clause.
    Add_Symbol(area, sx, y, "C", nullptr);
    Add_Number_Field_to_View_Area(area, fx, y, &section->constant_C, "%5.2f", 0, BLACK_CI,
                                  &g_ec9_editable);
    y = Add_EC9_Row(area, y, 20, "(5)", "", "", SHEET_FONT_NORMAL);
    Add_Explanation(area, y - 20 + 5, "Konstante C, Gleichnung 6.15", nullptr);
    // The connection factors need both flags, whereas the constant C above is shown whatever the
    // flags say.
    if (f[0] && f[2]) {
        y = Add_EC9_Row(area, y, 22, "8", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, y - 22 + 5, "Bemessung von Anschl\x81ssen", nullptr);
        y = Add_EC9_Row(area, y, 22, "8.1.1", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, y - 22 + 5, "Einf\x81hrung", nullptr);
        const int head = y;
        y = Add_EC9_Row(area, y, 28, "(2)", "", "", SHEET_FONT_NORMAL);
        Add_Explanation(area, head, "Teilsicherheitsbeiwerte f\x81r", "Anschl\x81sse");
        double* values[6] = {&section->gamma_Mp,     &section->gamma_Mw,
                             &section->gamma_Ms_ser, &section->gamma_Ms_ult,
                             &section->gamma_Ma,     &section->gamma_Mp_ser};
        for (int i = 0; i < 6; ++i)
            factor_row(EC9_CONNECTION_TEXTS[i][0], EC9_CONNECTION_TEXTS[i][1], values[i]);
    }
    Update_View_Area(area);
    return 0;
}
