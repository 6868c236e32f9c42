// The concrete sheet (EN 1992): buildings, fire and bridges under three
// headings. Parameters that are either a constant or the factor of a
// function of the standard are offered as a pair of radio buttons.
#include "sheet_frame.h"

#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>

namespace {

// Refreshed on each call of Edit_EC2_Sheet and handed on by address as the default enable flag of
// fields and radio buttons. It therefore has to be an int that outlives the build, not a local or
// a bool.
int g_editable = 0;
// Open at program start: EN 1992-1-1 and EN 1992-2.
int g_open_1_1 = 1, g_open_1_2 = 0, g_open_2 = 1;
// Fields editable only while the NA-DE switch is clear.
int g_editable_without_na = 0;

// Layout cursor for one build of the sheet. y is the top of the next row: row() and gap() move it
// on, while symbol() and field() draw at a position given to them and leave it alone. Methods that
// put something beside a row therefore save y first, add the row, and then draw at the saved
// value. f points to the display flags themselves, not to a copy.
struct Builder {
    int area;
    int y;
    const int* f;

    // Adds one row and its notes, then leaves y at whatever Add_EC2_Row returns. A null chapter or
    // parameter becomes an empty text. With l1 and l2 both given the pair goes to Add_Explanation,
    // and a third line is drawn 17 below the top of the row. A lone l1 is drawn directly, and l3
    // without l2 is ignored.
    void row(int h, const char* chapter, const char* parameter, const char* l1,
             const char* l2 = nullptr, const char* l3 = nullptr) {
        // y is overwritten by the next statement, so the notes need the old value to stand beside
        // this row and not below it.
        const int top = y;
        y = Add_EC2_Row(area, y, h, chapter ? chapter : "", parameter ? parameter : "", "",
                        SHEET_FONT_NORMAL);
        if (l1 && l2) {
            Add_Explanation(area, top, l1, l2);
            if (l3)
                Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, top + 17, l3, SHEET_FONT_SMALL,
                                      BLACK_CI, 0);
        } else if (l1 && *l1) {
            Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, top, l1, SHEET_FONT_SMALL, BLACK_CI,
                                  0);
        }
    }
    // A heading row for a clause of the standard: 26 high when there are two lines of text,
    // otherwise 22.
    void clause(const char* number, const char* l1, const char* l2 = nullptr) {
        row(l2 ? 26 : 22, number, "", l1, l2);
    }
    void gap(int h) { y = Add_EC2_Row(area, y, h, "", "", "", SHEET_FONT_NORMAL); }
    // The symbol and its subscript; the x after them.
    int symbol(int x, int at, const char* s, const char* sub) {
        // Returns the x just behind what was drawn, so that choice() can place its note. The
        // subscript starts 1 to the right of the symbol and 2 lower. A null, empty or all-blank
        // sub draws nothing more and returns the end of the symbol.
        Add_Text_to_View_Area(area, x, at, s, SHEET_FONT_NORMAL, BLACK_CI, 0);
        int end = x + Text_Width_in_Font(s, SHEET_FONT_NORMAL);
        // The subscript follows the symbol; the blanks that place it in
        // the texts are measured in the symbol's font instead.
        while (sub && *sub == ' ') ++sub;
        if (!sub || !*sub) return end;
        Add_Text_to_View_Area(area, end + 1, at + 2, sub, SHEET_FONT_SMALL, BLACK_CI, 0);
        // The width is measured with the low 16 bits of the font value, while the drawing call
        // above gets the full value. Any other use of Text_Width_in_Font with the small font here
        // needs the same mask.
        return end + 1 + Text_Width_in_Font(sub, SHEET_FONT_SMALL & 0xFFFF);
    }
    // enable is passed on as an address. Callers that need another rule than g_editable give their
    // own flag, as the fire part does with g_editable_without_na.
    void field(int x, int at, double* v, const char* format, int* enable = &g_editable) {
        Add_Number_Field_to_View_Area(area, x, at, v, format, 0, BLACK_CI, enable);
    }
    // A paragraph with a symbol and one value at the second value column.
    void value(const char* paragraph, const char* s, const char* sub, double* v,
               const char* format, const char* l1, const char* l2 = nullptr,
               const char* l3 = nullptr, int* enable = &g_editable) {
        // The row height follows the number of notes: 40 for three lines, 26 for two, 20 for one
        // or none. The 40 leaves room for the third line, which row() puts at 17. Symbol and
        // number share the top line, so at is taken before row() advances y.
        const int at = y;
        row(l3 ? 40 : (l2 ? 26 : 20), paragraph, "", l1, l2, l3);
        symbol(SHEET_X_PARAMETER, at, s, sub);
        field(SHEET_X_VALUE2, at, v, format, enable);
    }
    // A constant-or-function parameter; narrow rows use the short notes.
    void choice(const char* paragraph, const char* s, const char* sub, int32_t* sw, double* v,
                const char* constant_format, const char* factor_format, const char* picture,
                const char* l1 = nullptr, const char* l2 = nullptr, int* radio_enable = &g_editable,
                bool narrow = false, const char* after = nullptr) {
        // Two lines, at and at + 18, inside one row of height 40. *sw is 1 for the constant and 2
        // for the function. Labels, notes and number format are chosen from *sw while the sheet is
        // built, so they match a changed switch only after another build. Both settings show the
        // same *v: the number is the constant itself under 1 and the factor x under 2.
        const int at = y;
        row(40, paragraph, "", l1, l2);
        // The number behind the colour is the value this button stands for in *sw: 1 here, 2 for
        // the lower one. Both buttons share the same switch and enable flag.
        Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER - 12, at, "    ", 0, BLACK_CI, 1, sw,
                                      radio_enable);
        Add_Radio_Button_to_View_Area(area, SHEET_X_PARAMETER - 12, at + 18, "    ", 0, BLACK_CI,
                                      2, sw, radio_enable);
        // First line: the constant or the factor with its label; second
        // line: the symbol and what becomes of the function.
        const char* label = *sw == 1 ? "x" : "mit x =";
        // Right-aligned against the number: the label ends 8 before SHEET_X_VALUE2 whatever its
        // length. A label 30 wide starts at SHEET_X_VALUE2 - 38, one 6 wide at SHEET_X_VALUE2 -
        // 14.
        Add_Text_to_View_Area(area,
                              SHEET_X_VALUE2 - 8 - Text_Width_in_Font(label, SHEET_FONT_SMALL & 0xFFFF),
                              at, label, SHEET_FONT_SMALL, BLACK_CI, 0);
        // The field uses the default g_editable even when the caller passes another radio_enable.
        // A choice with locked buttons can thus still have an editable number.
        field(SHEET_X_VALUE2, at, v, *sw == 1 ? constant_format : factor_format);
        const int symbol_end = symbol(SHEET_X_PARAMETER, at + 18, s, sub);
        const char* note = *sw == 1 ? (narrow ? "(Fkt. wird ignoriert)" : "(Funktion wird ignoriert)")
                                    : (narrow ? "= Funkt. von x" : "= Funktion von x");
        // The note starts at least 15 right of the symbol's start, and further right for long
        // symbols. If the symbol ends 5 after its start, 5 + 6 is less than 15 and the note starts
        // at 15. If it ends 20 after, the note starts at 26.
        Add_Text_to_View_Area(area, std::max(SHEET_X_PARAMETER + 15, symbol_end + 6), at + 18,
                              note, SHEET_FONT_SMALL, BLACK_CI, 0);
        // after stands on the first line behind the number, for example a divisor that belongs to
        // the factor. It goes through symbol() without a subscript.
        if (after) symbol(SHEET_X_VALUE2 + 45, at, after, nullptr);
        // The picture takes up the explanation column, so it is left out when l1 has text there.
        // It reaches from 16 above the row's top to 16 below it and so extends into the space of
        // the row before.
        if (picture && !l1)
            Add_Bitmap_to_View_Area(area, picture, SHEET_X_EXPLANATION, at - 16, SHEET_X_RIGHT,
                                    at + 16, WHITE_CI);
    }
    // γc and γs of the design situations (building or bridge values).
    void partial_factors(double* gc, double* gs) {
        // Both arrays are indexed by the design situation in the order of names[] and need four
        // elements if f[1] is set. The column symbols and the rule beneath them are drawn beside
        // the heading row at its saved top.
        const int head = y;
        row(26, "(1)", "", "im Grenzzustand der Tragf\x84higkeit", "Bemessungssituation:");
        symbol(SHEET_X_PARAMETER + 30, head, "\300", "c");
        symbol(SHEET_X_VALUE2 + 20, head, "\300", "s");
        Add_Line_to_View_Area(area, SHEET_X_PARAMETER, head + 6, SHEET_X_VALUE2 + 50, head + 6,
                              Sheet_Colours.grey);
        // A hex escape in C++ takes in all hex digits that follow it. Letters such as b, d or e
        // right after an umlaut are therefore written as escapes of their own: \x81\x62\x65 gives
        // three characters, whereas \x81be would be read as one oversized code.
        const char* names[4] = {"st\x84ndig und vor\x81\x62\x65rgehend", "Erm\x81\x64ung",
                                "Erdbeben", "au\xe1\x65rgew\x94hnlich"};
        for (int i = 0; i < 4; ++i) {
            // The first row is shown in any case. The other three need f[1], so with the flag
            // clear only gc[0] and gs[0] can be edited here.
            if (i > 0 && !f[1]) break;
            const int at = y;
            row(18, "", "", names[i]);
            field(SHEET_X_PARAMETER + 9, at, &gc[i], "%5.2f");
            field(SHEET_X_VALUE2, at, &gs[i], "%5.2f");
        }
        gap(7);
    }
};

// Adds the clauses of EN 1992-1-1 from top to bottom; each block depends on its display flag. The
// order of the blocks is the order on the sheet, since they share b.y. The fields point straight
// into *s, so the section has to stay valid as long as the view area uses them.
void building_part(Builder& b, EC2_PARAMS* s) {
    const int* f = b.f;
    if (f[0]) {
        b.clause("2.4.2.4", "Teilsicherheitsbeiwerte f\x81r", "Beton und Betonstahl");
        b.partial_factors(s->gamma_c, s->gamma_s);
        const int at = b.y;
        b.row(26, "(2)", "", "im Grenzzustand der", "Gebrauchstauglichkeit");
        b.field(SHEET_X_PARAMETER + 9, at, &s->gamma_c_sls, "%5.2f");
        b.field(SHEET_X_VALUE2, at, &s->gamma_s_sls, "%5.2f");
        b.gap(7);
    }
    // f[30] is a second condition on several clauses of this part. The bridge part shows its own
    // alpha_cc and alpha_ct on f[2] and f[3] alone.
    if (f[30] && (f[2] || f[3])) {
        b.clause("3.1.6", "Bemessungswerte der Betondruck-", "und Betonzugfestigkeit");
        if (f[2])
            b.value("(1)P", "\340", "   cc", &s->alpha_cc, "%5.2f", "Abminderungsbeiwert f\x81r die",
                    "Betondruckfestigkeit");
        if (f[3])
            b.value("(2)P", "\340", "   ct", &s->alpha_ct, "%5.2f", "Abminderungsbeiwert f\x81r die",
                    "Betonzugfestigkeit");
    }
    if (f[4]) {
        b.clause("11.3.5", "Bemessungswerte der Betondruck-", "und Betonzugfestigkeit");
        b.value("(1)", "\340", "   lcc", &s->alpha_lcc, "%5.2f", "Abminderungsbeiwert f\x81r die",
                "Betondruckfestigkeit bei", "Leichtbeton");
        b.value("(2)", "\340", "   lct", &s->alpha_lct, "%5.2f", "Abminderungsbeiwert f\x81r die",
                "Betonzugfestigkeit bei", "Leichtbeton");
    }
    if (f[5]) {
        b.clause("12.3.1", "Bemessungswerte der Betondruck-", "und Betonzugfestigkeit");
        b.value("(1)", "\340", "   cc,pl", &s->alpha_cc_pl, "%5.2f", "Abminderungsbeiwert f\x81r die",
                "Betondruckfestigkeit bei", "unbewehrtem Beton");
        b.value("", "\340", "   ct,pl", &s->alpha_ct_pl, "%5.2f", "Abminderungsbeiwert f\x81r die",
                "Betonzugfestigkeit bei", "unbewehrtem Beton");
    }
    if (f[6]) {
        b.clause("4.4.1.2", "Mindestbetondeckung");
        const int head = b.y;
        b.row(26, "(5)", "", "Mindestbetondeckung in Abh\x84ngig-",
              "keit von der Expositionsklasse [cm]");
        b.symbol(SHEET_X_PARAMETER - 8, head, "Exp.", nullptr);
        b.symbol(SHEET_X_PARAMETER + 27, head, "C", "min,dur");
        // An octal escape ends after at most three digits and c is no octal digit, so this is the
        // character \243 followed by the letter c.
        b.symbol(SHEET_X_PARAMETER + 83, head, "\243c", "dur,\300");
        Add_Line_to_View_Area(b.area, SHEET_X_PARAMETER - 8, head + 6, SHEET_X_PARAMETER + 130,
                              head + 6, Sheet_Colours.grey);
        // Top of the first class row, kept for the two lines of the table reference that are added
        // after the loop.
        const int classes = b.y;
        for (int i = 0; i < 12; ++i) {
            const int at = b.y;
            // The class names are taken as exactly five characters without relying on a
            // terminator. The sixth, zeroed element ends the text.
            char name[6] = {};
            for (int k = 0; k < 5; ++k) name[k] = s->exposure_class_name[i][k];
            b.row(18, "", "", nullptr);
            Add_Text_to_View_Area(b.area, SHEET_X_PARAMETER - 8, at, name, SHEET_FONT_NORMAL,
                                  BLACK_CI, 0);
            b.field(SHEET_X_PARAMETER + 27, at, &s->c_min_dur[i], "%5.2f");
            b.field(SHEET_X_PARAMETER + 83, at, &s->delta_c_dur_gamma[i], "%5.2f");
        }
        // The reference to the table appears only on a sheet that is not editable. Its two lines
        // stand 11 apart beside the first class rows, whose own explanation column is empty.
        if (!g_editable) {
            Add_Text_to_View_Area(b.area, SHEET_X_EXPLANATION, classes,
                                  "f\x81r die Anforderungsklasse S4", SHEET_FONT_SMALL, BLACK_CI, 0);
            Add_Text_to_View_Area(b.area, SHEET_X_EXPLANATION, classes + 11, "(vgl. Tabelle 4.4N)",
                                  SHEET_FONT_SMALL, BLACK_CI, 0);
        }
        // Text only: the additive safety element is entered per exposure class in the second
        // column of the table above.
        b.row(26, "(6)", "", "Mindestbetondeckung: additives", "Sicherheitselement [cm]");
        b.gap(7);
        b.value("(7)", "\243c", "     dur,st", &s->delta_c_dur_st, "%5.2f",
                "Mindestbetondeckung: Verwendung", "von rostfreiem Stahl [cm]");
        b.value("(8)", "\243c", "     dur,add", &s->delta_c_dur_add, "%5.2f",
                "Mindestbetondeckung: Beton mit", "zus\x84tzlichem Schutz [cm]");
        b.clause("4.4.1.3", "Vorhaltema\xe1");
        b.value("(1)P", "\243c", "     dev", &s->delta_c_dev, "%5.2f", "Vorhaltema\xe1 f\x81r die",
                "Betondeckung [cm]");
    }
    if (f[32]) {
        b.clause("5.2", "Imperfektionen");
        const int at = b.y;
        // The stored value is the denominator, not the angle. 200 in the field, with the "1/"
        // drawn 14 to its left, reads as 1/200, so code that uses the value has to take the
        // reciprocal.
        b.value("(5)", "\260", "   0", &s->theta0_denominator, "%5.0f",
                "Grundwert der Schiefstellung");
        Add_Text_to_View_Area(b.area, SHEET_X_VALUE2 - 14, at, "1/", SHEET_FONT_NORMAL, BLACK_CI, 0);
    }
    if (f[7]) {
        b.clause("5.5", "Linear-elastische Berechnung mit", "begrenzter Umlagerung");
        // k1 to k6 are stored at index 0 to 5, so kn is element n - 1. The plain values k1, k3, k5
        // and k6 come first; k2 and k4 follow because they can also be factors of a function and
        // need the taller choice rows.
        b.value("(4)", "k", "   1", &s->k_redistribution[0], "%5.2f",
                "Linear-elastische Berechnung mit", "begrenzter Umlagerung: Beiwerte");
        b.value("", "k", "   3", &s->k_redistribution[2], "%5.2f", "zur Ermittlung des erlaubten",
                "Umlagerungsverh\x84ltnisses");
        b.value("", "k", "   5", &s->k_redistribution[4], "%5.2f", nullptr);
        b.value("", "k", "   6", &s->k_redistribution[5], "%5.2f", nullptr);
        b.choice("", "k", "2", &s->k2_switch, &s->k_redistribution[1], "%5.2f", "%5.2f",
                 "NAD\\NAD_Func1.bmp");
        b.choice("", "k", "4", &s->k4_switch, &s->k_redistribution[3], "%5.2f", "%5.2f",
                 "NAD\\NAD_Func1.bmp");
    }
    if (f[8]) {
        b.clause("5.8.3.1", "Grenzwerte der Schlankheit f\x81r", "Einzeldruckglieder");
        // With the NA-DE switch set the limit is not a parameter of this sheet. A reference to the
        // annex replaces the buttons and the field, and lambda_lim keeps its stored value.
        if (s->na_switch) {
            const int at = b.y;
            b.row(20, "(1)", "", nullptr);
            b.symbol(SHEET_X_PARAMETER, at, "\305", "lim");
            Add_Text_to_View_Area(b.area, SHEET_X_VALUE2, at, "s. NA-DE", SHEET_FONT_SMALL,
                                  BLACK_CI, 0);
        } else {
            b.choice("(1)", "\305", "lim", &s->lambda_lim_switch, &s->lambda_lim, "%5.2f",
                     "%5.2f", "NAD\\NAD_Func8.bmp");
        }
    }
    if (f[9]) {
        b.clause("5.8.6", "Allgemeines Verfahren zur Ermittlung",
                 "der Knicksicherheit (Th.II.O. im Zust.2)");
        b.value("(3)", "\300", "   cE", &s->gamma_cE, "%5.2f", "Sicherheitsbeiwert f\x81r den E-Modul",
                "zur Berechnung von Form\x84nderungen");
    }
    if (f[10]) {
        b.clause("6.2.2", "Querkraftbemesung, Bauteile ohne", "erforderliche Querkraftbewehrung");
        if (f[30]) {
            const int at = b.y;
            b.row(26, "(1)", "", "Beiwerte zur Ermittlung des", "Querkraftwiderstandes");
            b.symbol(SHEET_X_PARAMETER, at, "C", "   Rd,c");
            // The field holds the coefficient before the division by gamma_c. 0.18 with a gamma_c
            // of 1.5 gives 0.12 in the resistance. It stands 15 further left than usual to leave
            // room for the divisor drawn behind it.
            b.field(SHEET_X_VALUE2 - 15, at, &s->C_Rd_c, "%5.2f");
            b.symbol(SHEET_X_VALUE2 + 30, at, "/\300", "c");
            // The divisor is appended only when the function is chosen; the constant is shown
            // without one. The factor has a fourth decimal, so 0.035 appears as 0.035 under switch
            // 1 and as 0.0350 under switch 2.
            b.choice("", "\307", "min", &s->v_min_switch, &s->v_min, "%5.3f", "%6.4f",
                     "NAD\\NAD_Func2a.bmp", nullptr, nullptr, &g_editable, false,
                     s->v_min_switch == 2 ? "/\300" : nullptr);
            b.value("", "k", "   1", &s->k1_shear, "%5.2f", nullptr);
        }
        b.row(26, "(6)", "", "Festigkeitsabminderungsbeiwert", "f\x81r Querkraft");
        // nu_switch also governs the torsion factor below. Changing it here changes how nu_torsion
        // is read as well, although the two numbers are stored separately.
        b.choice("", "\307", "", &s->nu_switch, &s->nu_shear, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func2b.bmp");
    }
    if (f[11]) {
        b.clause("6.3.2(4)", "Festigkeitsabminderungsbeiwert", "f\x81r Torsion");
        // Shows the switch of the shear factor a second time. The buttons get Sheet_Never in place
        // of g_editable, so the choice is tied to the shear clause, while the number nu_torsion
        // follows g_editable.
        b.choice("", "\307", "", &s->nu_switch, &s->nu_torsion, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func2b.bmp", nullptr, nullptr, &Sheet_Never);
    }
    if (f[14]) {
        b.clause("11.6.1", "Querkraftbemesung, Bauteile ohne", "erforderliche Querkraftbewehrung");
        const int at = b.y;
        b.row(26, "(1)", "", "Beiwerte zur Ermittlung des Quer-", "kraftwiderstandes bei Leichtbeton");
        b.symbol(SHEET_X_PARAMETER, at, "C", "   lRd,c");
        b.field(SHEET_X_VALUE2 - 15, at, &s->C_lRd_c, "%5.2f");
        b.symbol(SHEET_X_VALUE2 + 30, at, "/\300", "c");
        b.choice("", "\307", "l,min", &s->v_l_min_switch, &s->v_l_min, "%5.3f", "%6.4f",
                 "NAD\\NAD_Func2c.bmp");
        b.value("", "k", "   l1", &s->k_l1, "%5.2f", nullptr);
        b.row(26, "(2)", "", "Festigkeitsabminderungsbeiwert", "bei Leichtbeton f\x81r Querkraft");
        // Same arrangement as for normal concrete: nu_l_switch is shared with the torsion factor
        // of lightweight concrete in the next block, which again passes Sheet_Never for its
        // buttons.
        b.choice("", "\307", "l", &s->nu_l_switch, &s->nu_l_shear, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func2d.bmp", nullptr, nullptr, &g_editable, false, " \301");
    }
    if (f[12]) {
        // No clause heading of its own: when f[14] is set as well, this row continues the clause
        // above.
        b.row(26, "", "", "Festigkeitsabminderungsbeiwert", "bei Leichtbeton f\x81r Torsion");
        b.choice("", "\307", "l", &s->nu_l_switch, &s->nu_l_torsion, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func2d.bmp", nullptr, nullptr, &Sheet_Never, false, " \301");
    }
    if (f[13]) {
        b.clause("12.6.3", "Querkraftbemesung, Bauteile aus", "unbewehrtem Beton");
        const int at = b.y;
        b.row(26, "(2)", "", "Beiwert f\x81r die Bemessungs-", "spannung");
        b.symbol(SHEET_X_PARAMETER, at, "k", "   p");
        // As with the limiting slenderness, the annex reference takes the place of the field while
        // the NA-DE switch is set, and k_p is left untouched.
        if (s->na_switch)
            Add_Text_to_View_Area(b.area, SHEET_X_VALUE2, at, "s. NA-DE", SHEET_FONT_SMALL,
                                  BLACK_CI, 0);
        else
            b.field(SHEET_X_VALUE2, at, &s->k_p, "%5.2f");
    }
    if (f[30]) {
        b.clause("6.2.3", "Querkraftbemesung, Bauteile mit", "erforderlicher Querkraftbewehrung");
        b.row(22, "(2)", "", "Grenzen f\x81r die Druckstrebenneigung");
        // The bounds are given as cotangents, so the lower bound of the cotangent belongs to the
        // steepest strut: cot 1.0 is 45 degrees, cot 2.5 about 21.8 degrees. Nothing here checks
        // that the minimum stays below the maximum.
        b.value("", "min  cot \260", nullptr, &s->cot_theta_min, "%5.2f", "untere Grenze");
        b.value("", "max cot \260", nullptr, &s->cot_theta_max, "%5.2f", "obere Grenze");
        b.row(26, "(3)", "", "Beiwerte zur Ermittlung der maximalen", "Querkrafttragf\x84higkeit");
        b.value("", "\340", "   cw", &s->alpha_cw, "%5.2f", "Beiwert zur Ber\x81\x63ksichtigung des",
                "Spannungszustands im Druckgurt");
        b.row(26, "", "", "Festigkeitsabminderungsbeiwert f\x81r", "unter Querkraft gerissenem Beton");
        b.choice("", "\307", "1", &s->nu1_switch, &s->nu1, "%5.3f", "%5.3f", "NAD\\NAD_Func7a.bmp");
    }
    if (f[14]) {
        b.clause("11.6.2", "Querkraftbemesung, Bauteile mit", "erforderlicher Querkraftbewehrung");
        b.row(26, "(1)", "", "Festigkeitsabminderungsbeiwert f\x81r",
              "unter Querkraft geriss. Leichtbeton");
        b.choice("", "\307", "1l", &s->nu1_l_switch, &s->nu1_l, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func7b.bmp", nullptr, nullptr, &g_editable, false, " \301");
    }
    if (f[15]) {
        b.clause("6.2.4", "Schubkr\x84\x66te zwischen Balkensteg",
                 "und Gurten (Plattenbalken, Doppel-T)");
        b.value("(4)", "cot \260", "fz", &s->cot_theta_f_tension, "%5.2f",
                "Druckstrebenneigung f\x81r Zuggurte");
        b.value("", "cot \260", "fd", &s->cot_theta_f_compression, "%5.2f",
                "Druckstrebenneigung f\x81r Druckgurte");
        b.value("(6)", "k", nullptr, &s->k_flange, "%5.2f", "Beiwert f\x81r die aufnehmbare Zug-",
                "spannung ohne Anschlussbewehrung");
    }
    if (f[16]) {
        b.clause("6.2.5", "Schubkraft\x81\x62\x65rtragung in Fugen");
        const int head = b.y;
        b.row(36, "(1)", "", "Rauhigkeitsbeiwerte c, \306 und \307", "in Abh\x84ngigkeit von der",
              "Oberfl\x84\x63henkategorie");
        b.symbol(SHEET_X_PARAMETER, head, "c", nullptr);
        b.symbol(SHEET_X_PARAMETER + 48, head, "\306", nullptr);
        b.symbol(SHEET_X_PARAMETER + 96, head, "\307", nullptr);
        for (int i = 0; i < 4; ++i) {
            const int at = b.y;
            // The joint names are eleven characters wide and are copied into a zeroed buffer of
            // twelve, which supplies the terminator. The name goes into the explanation column, as
            // the three coefficients fill the parameter and value columns.
            char label[12] = {};
            for (int k = 0; k < 11; ++k) label[k] = s->joint_name[i][k];
            b.row(18, "", "", label);
            b.field(SHEET_X_PARAMETER - 5, at, &s->joint_c[i], "%4.2f");
            b.field(SHEET_X_PARAMETER + 43, at, &s->joint_mu[i], "%4.2f");
            b.field(SHEET_X_PARAMETER + 91, at, &s->joint_nu[i], "%4.2f");
        }
    }
    if (f[17]) {
        b.clause("6.8.4", "Nachweis gegen Erm\x81\x64ung f\x81r", "Beton- und Spannstahl");
        b.value("(1)", "\300", "   F,fat", &s->gamma_F_fat, "%5.2f", "Sicherheitsbeiwert f\x81r die",
                "Einwirkungen");
        // Nested in the fatigue block, so k1_fatigue needs both f[17] and f[30]. The bridge part
        // has a separate k1_fatigue_bridge that needs f[17] alone.
        if (f[30]) {
            b.clause("6.8.7", "Nachweis gegen Erm\x81\x64ung des", "Betons unter Druck- oder");
            b.value("(1)", "k", "   1", &s->k1_fatigue, "%5.2f", "Beiwert zur Ermittlung der",
                    "Bemessungsfestigkeit des Betons");
        }
    }
    if (f[18]) {
        b.clause("7.3.4", "Berechnung der Rissbreite");
        b.row(36, "(3)", "", "Beiwerte zur Ermittlung des maximalen", "Rissabstands bei abgeschlossenem",
              "Rissbild");
        b.value("", "k", "   3", &s->k3_crack, "%5.2f", nullptr);
        b.value("", "k", "   4", &s->k4_crack, "%5.3f", nullptr);
    }
    if (f[19]) {
        b.clause("7.4.2", "Begrenzung der Verformungen", "ohne direkte Berechnung");
        b.row(36, "(2)", "", "Biegeschlankheit:", "Beiwert zur Ber\x81\x63ksichtigung des",
              "statischen Systems");
        // Saved for the table reference below, which belongs beside the first system and is added
        // only when the sheet is not editable.
        const int first_system = b.y;
        const char* systems[5] = {"Einfeld", "Endfeld", "Mittelfeld", "Flachdecke", "Kragtr\x84ger"};
        // The names as subscripts are wider than the column: the fields
        // stand further right.
        for (int i = 0; i < 5; ++i) {
            const int at = b.y;
            b.row(20, "", "", nullptr);
            b.symbol(SHEET_X_PARAMETER, at, "K", systems[i]);
            b.field(SHEET_X_VALUE2 + 20, at, &s->K_system[i], "%5.2f");
        }
        if (!g_editable)
            Add_Text_to_View_Area(b.area, SHEET_X_EXPLANATION, first_system, "(vgl. Tabelle 7.4N)",
                                  SHEET_FONT_SMALL, BLACK_CI, 0);
    }
    if (f[20]) {
        b.clause("8.2", "Stababst\x84nde von Betonst\x84hlen");
        b.value("(2)", "k", "   1", &s->k1_bar_spacing, "%5.2f", "Beiwert f\x81r den lichten Abstand zw.",
                "parellelen Einzelst\x84hlen od. Stahllagen");
    }
    if (f[21]) {
        b.clause("9.2.1.1", "Mindestbewehrung f\x81r Balken [cm\375]");
        b.choice("(1)", "A", "s,min", &s->as_min_beam_switch, &s->as_min_beam, "%5.2f", "%5.2f",
                 "NAD\\NAD_Func5.bmp");
    }
    if (f[22]) {
        b.clause("9.2.1.2", "Mindestst\x81tzmomente", "an gelenkigen Endauflagern");
        b.value("(1)", "\273", "   1", &s->beta1, "%5.3f", "Anteil des gr\x94\xe1ten Feldmoments",
                "am St\x81tzmoment");
    }
    if (f[23]) {
        b.clause("9.2.1.4", "Verankerung der unteren", "Bewehrung an Endauflagern");
        b.value("(1)", "\273", "   2", &s->beta2, "%5.3f", "Mindestanteil der Feldbewehrung",
                "an der unteren Bewehrung");
    }
    if (f[24]) {
        b.clause("9.2.2", "Querkraftbewehrung");
        b.row(26, "(5)", "", "Mindestbewehrungsgrad der", "Querkraftbewehrung");
        b.choice("", "\313", "w,min", &s->rho_w_min_switch, &s->rho_w_min, "%5.3f", "%5.3f",
                 "NAD\\NAD_Func6.bmp");
    }
    // Needs f[30] too, unlike the bridge part, which shows its own column values on f[25] alone.
    if (f[25] && f[30]) {
        b.clause("9.5.2", "Mindestbewehrung f\x81r St\x81tzen [cm\375]");
        b.choice("(2)", "A", "s,min", &s->as_min_column_switch, &s->as_min_column, "%5.2f", "%5.3f",
                 "NAD\\NAD_Func3a.bmp");
        // The lower limit is a fraction of the concrete area and reads "min As,min = x Ac": 0.002
        // means 0.2 % of Ac. It is a plain value outside the choice above and stays visible and
        // editable with either setting of that switch.
        const int at = b.y;
        b.row(20, "", "", nullptr);
        b.symbol(SHEET_X_PARAMETER + 4, at, "min A", "s,min");
        b.field(SHEET_X_VALUE2, at, &s->as_min_column_lower, "%5.3f");
        b.symbol(SHEET_X_VALUE2 + 45, at, "A", "c");
    }
    if (f[26]) {
        b.clause("9.6.2", "Vertikale Mindestbewehrung", "f\x81r W\x84nde [cm\375]");
        // The factor has one decimal more than the constant. A factor of 0.002 would appear as
        // 0.00 in the constant's format.
        b.choice("(1)", "A", "s,vmin", &s->as_vmin_wall_switch, &s->as_vmin_wall, "%5.2f", "%5.3f",
                 "NAD\\NAD_Func3b.bmp");
    }
}

// Adds the clauses of EN 1992-1-2. The steel class, conductivity and concrete class rows have no
// flag of their own, as the caller already tests f[27] for the whole part; only the two clauses
// for high-strength members have one.
void fire_part(Builder& b, EC2_PARAMS* s) {
    const int* f = b.f;
    b.clause("3.2.3", "Betonstahl");
    int at = b.y;
    b.row(22, "(5)", "Klasse", "Betonstahl-Klasse");
    // This pair stores 0 for N and 1 for X, in contrast to the choice() switches, which count from
    // 1.
    Add_Radio_Button_to_View_Area(b.area, SHEET_X_PARAMETER + 55, at, "N", 0, BLACK_CI, 0,
                                  &s->steel_class_fire, &g_editable);
    Add_Radio_Button_to_View_Area(b.area, SHEET_X_PARAMETER + 95, at, "X", 0, BLACK_CI, 1,
                                  &s->steel_class_fire, &g_editable);
    b.clause("3.3.3", "thermische Leitf\x84higkeit des Betons");
    // Passes narrow to get the shorter notes on the second line.
    b.choice("(1)", "\305", "c", &s->fire_lambda_switch, &s->fire_lambda_factor, "%5.3f", "%5.3f",
             "NAD\\NAD_Func4.bmp", nullptr, nullptr, &g_editable, true);
    b.clause("6.1", "Hochfester Beton");
    at = b.y;
    b.row(22, "(5)", "Klasse", "Beton-Klasse f\x81r hochfesten Beton");
    const char* labels[3] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
        Add_Radio_Button_to_View_Area(b.area, SHEET_X_PARAMETER + 55 + 35 * i, at, labels[i], 0,
                                      BLACK_CI, i + 1, &s->hsc_class, &g_editable);
    if (f[28]) {
        b.clause("6.4.2.1", "St\x81tzen und W\x84nde");
        // k, like k_m below, is editable only while the NA-DE switch is clear, because
        // Edit_EC2_Sheet sets both to 1.0 otherwise. The explicit nullptr for the third note is
        // there to reach the enable argument.
        b.value("(3)", "   k     ", nullptr, &s->k_fire_section, "%5.3f",
                "Beiwert f\x81r die Querschnittsreduktion", "bei hochfestem Beton", nullptr,
                &g_editable_without_na);
    }
    if (f[29]) {
        b.clause("6.4.2.2", "Balken und Platten");
        b.value("(2)", "   k     ", "m", &s->k_m, "%5.3f", "Beiwert f\x81r die Momententragf\x84higkeit",
                "bei hochfestem Beton", nullptr, &g_editable_without_na);
    }
}

// Adds the clauses of EN 1992-2. The values are separate members of the same section, so editing
// them leaves the building values alone. The flags are the same array, but a flag may cover more
// here: f[10] brings in 6.2.3 as well, and f[2] also the stress limits.
void bridge_part(Builder& b, EC2_PARAMS* s) {
    const int* f = b.f;
    if (f[0]) {
        b.clause("2.4.2.4", "Teilsicherheitsbeiwerte f\x81r", "Beton und Betonstahl nach Tab. 2.1DE");
        b.partial_factors(s->gamma_c_bridge, s->gamma_s_bridge);
        b.clause("5.10.9", "Streuung der Vorspannkraft", "im Grenzz. d. Gebrauchstauglichkeit");
        const int head = b.y;
        b.row(22, "(1)P", "", "und der Erm\x81\x64ung");
        b.symbol(SHEET_X_PARAMETER + 30, head, "r", "sup");
        b.symbol(SHEET_X_VALUE2 + 20, head, "r", "inf");
        Add_Line_to_View_Area(b.area, SHEET_X_PARAMETER, head + 6, SHEET_X_VALUE2 + 50, head + 6,
                              Sheet_Colours.grey);
        int at = b.y;
        b.row(18, "", "", "sofortiger oder ohne Verbund");
        b.field(SHEET_X_PARAMETER + 9, at, &s->r_sup_pretensioned, "%5.2f");
        b.field(SHEET_X_VALUE2, at, &s->r_inf_pretensioned, "%5.2f");
        // f[1] is the flag that also adds the three further design situations in
        // partial_factors(). Without it the bond type of this row is left out.
        if (f[1]) {
            at = b.y;
            b.row(18, "", "", "Nachtr\x84gl\x69\x63her Verbund");
            b.field(SHEET_X_PARAMETER + 9, at, &s->r_sup_post, "%5.2f");
            b.field(SHEET_X_VALUE2, at, &s->r_inf_post, "%5.2f");
        }
        b.gap(7);
    }
    if (f[2] || f[3]) {
        b.clause("3.1.6", "Bemessungswerte der Betondruck-", "und Betonzugfestigkeit");
        if (f[2])
            b.value("(101)P", "\340", "   cc", &s->alpha_cc_bridge, "%5.2f",
                    "Abminderungsbeiwert f\x81r die", "Betondruckfestigkeit");
        if (f[3])
            b.value("(102)P", "\340", "   ct", &s->alpha_ct_bridge, "%5.2f",
                    "Abminderungsbeiwert f\x81r die", "Betonzugfestigkeit");
    }
    if (f[10]) {
        b.clause("6.2.2", "Querkraftbemesung, Bauteile ohne", "erforderliche Querkraftbewehrung");
        const int at = b.y;
        b.row(20, "(101)", "", nullptr);
        b.symbol(SHEET_X_PARAMETER, at, "C", "   Rd,c");
        b.field(SHEET_X_VALUE2 - 15, at, &s->C_Rd_c_bridge, "%5.2f");
        b.symbol(SHEET_X_VALUE2 + 30, at, "/\300", "c");
        b.choice("", "\307", "min", &s->v_min_bridge_switch, &s->v_min_bridge, "%5.3f", "%6.4f",
                 "NAD\\NAD_Func2a.bmp");
        b.value("", "k", "   1", &s->k1_shear_bridge, "%5.2f", nullptr);
        b.clause("6.2.3", "Querkraftbemesung, Bauteile mit", "erforderlicher Querkraftbewehrung");
        b.value("(2)", "min  cot \260", nullptr, &s->cot_theta_min_bridge, "%5.2f", "untere Grenze");
        b.value("", "max cot \260", nullptr, &s->cot_theta_max_bridge, "%5.2f", "obere Grenze");
        b.row(26, "(103)", "", "Beiwerte zur Ermittlung der maximalen", "Querkrafttragf\x84higkeit");
        b.value("", "\340", "   cw", &s->alpha_cw_bridge, "%5.2f", nullptr);
        b.row(26, "", "", "Festigkeitsabminderungsbeiwert f\x81r", "unter Querkraft gerissenem Beton");
        // There is no picture for this function, so the explanation column beside the choice stays
        // empty.
        b.choice("", "\307", "1", &s->nu1_bridge_switch, &s->nu1_bridge, "%5.3f", "%5.3f", nullptr);
    }
    if (f[17]) {
        b.clause("6.8.7", "Nachweis gegen Erm\x81\x64ung des", "Betons unter Druck- oder");
        b.value("(101)", "k", "   1", &s->k1_fatigue_bridge, "%5.2f", "Beiwert zur Ermittlung der",
                "Bemessungsfestigkeit des Betons");
    }
    if (f[2]) {
        b.clause("7.2", "Begrenzung der Spannungen");
        // k1 to k5 are stored at index 0 to 4. They are factors for permissible stresses of
        // concrete, reinforcement and prestressing steel, not the stresses themselves.
        b.value("(102)", "k", "   1", &s->k_stress_bridge[0], "%5.2f", "Faktor f\x81r zul\x84ssige",
                "Betondruckspannung");
        b.value("(3)", "k", "   2", &s->k_stress_bridge[1], "%5.2f", "Faktor f\x81 Betondruckspannung",
                "(lineares Kriechen)");
        b.value("(5)", "k", "   3", &s->k_stress_bridge[2], "%5.2f", "Faktor f\x81 Stahlspannung");
        b.value("(5)", "k", "   4", &s->k_stress_bridge[3], "%5.2f", "Faktor f\x81 Stahlspannung",
                "(infolge indirekter Einwirkung)");
        b.value("(5)", "k", "   5", &s->k_stress_bridge[4], "%5.2f", "Faktor f\x81 Spannstahlspannung");
    }
    if (f[25]) {
        b.clause("9.5.2", "Mindestbewehrung f\x81r St\x81tzen [cm\375]");
        b.choice("(2)", "A", "s,min", &s->as_min_column_bridge_switch, &s->as_min_column_bridge,
                 "%5.2f", "%5.3f", "NAD\\NAD_Func3a.bmp");
        const int at = b.y;
        b.row(20, "", "", nullptr);
        b.symbol(SHEET_X_PARAMETER + 4, at, "min A", "s,min");
        b.field(SHEET_X_VALUE2, at, &s->as_min_column_lower_bridge, "%5.3f");
        b.symbol(SHEET_X_VALUE2 + 45, at, "A", "c");
    }
}

// Draws the heading of a part and returns 1 if its content is to follow. A closed part takes 30
// and returns 0: starting at 20, the next free position is 50. An open one also gets a spacer row,
// beginning 12 higher at 38, and the column headings, so b.y is ready for the first clause. open
// has to point to a lasting flag, as the state is kept between builds.
int heading(Builder& b, const char* text, int* open) {
    Add_Sheet_Heading(b.area, b.y, text, open);
    b.y += 30;
    if (!*open) return 0;
    b.y = Add_EC2_Row(b.area, b.y - 12, 11, "", "", "", SHEET_FONT_NORMAL) + 17;
    // Add_EC2_Row is passed as the row function, so its signature has to fit what
    // Add_Column_Heading_Row expects.
    b.y = Add_Column_Heading_Row(b.area, b.y, Add_EC2_Row) + 4;
    return 1;
}

} // namespace

int Add_EC2_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, 5, 0, chapter, parameter, explanation, font);
}

// Rebuilds the sheet from nothing for the given section and returns 0 in either case. The display
// flags and colours are set up first because the parts read both while they add rows. A null
// section leaves a cleared, updated area.
int Edit_EC2_Sheet(int area, EC2_PARAMS* section, int editable) {
    Set_EC2_Display_Flags();
    Init_Sheet_Colours();
    g_editable = editable ? 1 : 0;
    Clear_View_Area(area);
    if (!section) {
        Update_View_Area(area);
        return 0;
    }
    // Comes after the null test because it reads the section. The condition covers the whole
    // conjunction: the result is 1 only for an editable sheet with the NA-DE switch clear.
    g_editable_without_na = g_editable && !section->na_switch ? 1 : 0;
    // One builder runs through all parts, so each part starts where the one before ended. That is
    // why the parts take it by reference; a copy would make them overlap.
    Builder b{area, 20, EC2_Display_Flags};
    if (heading(b, "EN 1992-1-1 (Eurocode 2, Hochbau)", &g_open_1_1)) building_part(b, section);
    b.y += 10;
    // The flag is tested before heading(), so a part that is switched off leaves neither heading
    // nor gap. A part that is merely closed keeps its heading.
    if (EC2_Display_Flags[27]) {
        if (heading(b, "EN 1992-1-2 (Eurocode 2, Brandfall)", &g_open_1_2)) fire_part(b, section);
        b.y += 10;
    }
    if (EC2_Display_Flags[31]) {
        if (heading(b, "EN 1992-2 (Eurocode 2, Betonbr\x81\x63ken)", &g_open_2))
            bridge_part(b, section);
    }
    // The German annex fixes k and k_m at 1.0: every build puts them back.
    if (section->na_switch) {
        // Independent of whether the fire part is shown or open, and of editable: building the
        // sheet writes to the section whenever the NA-DE switch is set. Earlier values of k and
        // k_m are not kept, so clearing the switch later leaves them at 1.0.
        section->k_fire_section = 1.0;
        section->k_m = 1.0;
    }
    Update_View_Area(area);
    return 0;
}
