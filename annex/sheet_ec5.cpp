// The timber sheet (EN 1995): eight groups show a picture of the standard's
// table with the section's fields over its cells, the ninth the clause rows
// of EN 1995-1-1 with the German annex's choices. Every field, radio button
// and check item is bound straight to the section.
#include "sheet_ec5.h"

#include "sheet_ec5_layout.h"
#include "sheet_frame.h"

#include "qvepx.h"
#include "qvetext.h"
#include "qveviewarea.h"

namespace {

using ec5_layout::Place;

// The items receive the address of this flag, not its value, so it has to outlive the call that
// builds the sheet.
int g_editable = 0;
// The crack factor's own fields are editable only while the section takes
// k_cr from them (switch 1).
int g_crack_fields_editable = 0;
// The NA-DE crack check shows switch 2; its change sets the switch.
int g_crack_check = 0;
// All nine groups are open at program start.
int g_open[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// The record of the sheet on show. Set_EC5_Crack_Switch gets only the state of its check and finds
// the record here, so the record must stay alive as long as the sheet can be clicked.
EC5_PARAMS* g_section = nullptr;

// The user items' data: the picture numbers.
int g_picture_numbers[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

constexpr int PICTURE_X = 16;
// Right edge of the picture items only; Draw_EC5_Picture ignores it and draws each picture in its
// own width.
constexpr int PICTURE_RIGHT = 410;
constexpr int FONT_TITLE = 0x21004;
constexpr int FONT_INTRO = 0x41006;
constexpr int FIELD_FONT = 0;

// Stacks the sheet from top to bottom: y is the running position, and each method adds its items
// there and moves y on. It lives only during the build, so items are bound to the section or to
// file variables, never to a member of the builder.
struct Builder {
    int area;
    int y;
    EC5_PARAMS* s;

    // A group's heading bar; true when the group is open (its content
    // starts at y).
    bool heading(const char* text, int* open) {
        // A closed heading at 50 puts the next one at 80. An open one starts its content at 64,
        // and end_group must then be called to make room for the next heading.
        Add_Sheet_Heading(area, y, text, open);
        if (!*open) {
            y += 30;
            return false;
        }
        y += 14;
        return true;
    }
    // The next heading after an open group's content, which ended at y.
    void end_group() { y += 22; }
    void intro(const char* text) {
        Add_Text_to_View_Area(area, PICTURE_X, y + 10, text, FONT_INTRO, BLACK_CI, 0);
        y += 16;
    }
    // Picture n with its top at y; the top (y moves under the picture).
    int picture(int n) {
        // With y at 64 the picture starts at 68 and y ends at 68 plus its height. The caller needs
        // the returned top to place fields, because y has already passed the picture.
        const int top = y + 4;
        // The item keeps a pointer for its drawing callback, hence the address of a static array
        // element instead of the local n.
        Add_User_Item_to_View_Area(area, PICTURE_X, top, PICTURE_RIGHT,
                                   top + ec5_layout::PICTURES[n].height, &g_picture_numbers[n],
                                   Draw_EC5_Picture);
        y = top + ec5_layout::PICTURES[n].height;
        return top;
    }
    // Place p counts from the upper left corner of the picture whose top is passed in. The enable
    // flag defaults to the sheet's own; the crack factor fields pass a different one.
    void field(int top, Place p, double* v, const char* format = "%4.2f",
               int* enable = &g_editable) {
        Add_Number_Field_to_View_Area(area, PICTURE_X + p.x, top + p.y, v, format, FIELD_FONT,
                                      BLACK_CI, enable);
    }
    // Buttons sharing one target form a choice: each stands for its own value of that integer.
    void radio(int top, Place p, int value, int32_t* target) {
        Add_Radio_Button_to_View_Area(area, PICTURE_X + p.x, top + p.y, "    ", 0, BLACK_CI, value,
                                      target, &g_editable);
    }

    // ---- Rows of the EN 1995-1-1 group -----------------------------------------------
    void clause(const char* number, const char* title) {
        // Add_EC5_Row returns the position of the next row, so the current one is saved first for
        // the items that are laid into it. The other row methods do the same.
        const int at = y;
        y = Add_EC5_Row(area, y, 20, number, nullptr, nullptr, SHEET_FONT_NORMAL);
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, at, title, SHEET_FONT_SMALL, BLACK_CI, 0);
    }
    // γM of one kind with its field at the second value column.
    void gamma(const char* chapter, const char* kind, double* v) {
        const int at = y;
        y = Add_EC5_Row(area, y, 18, chapter, nullptr, nullptr, SHEET_FONT_NORMAL);
        Add_Symbol(area, SHEET_X_PARAMETER, at, "\300", "M");
        Add_Number_Field_to_View_Area(area, SHEET_X_VALUE2, at, v, "%5.2f", FIELD_FONT, BLACK_CI,
                                      &g_editable);
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, at, kind, SHEET_FONT_SMALL, BLACK_CI, 0);
    }
    // Bound to the same two values as the fields of the crack factor group, but enabled by
    // g_editable alone.
    void k_cr(const char* chapter, const char* kind, double* v) {
        const int at = y;
        y = Add_EC5_Row(area, y, 18, chapter, nullptr, nullptr, SHEET_FONT_NORMAL);
        Add_Symbol(area, SHEET_X_PARAMETER, at, "k", "cr");
        Add_Number_Field_to_View_Area(area, SHEET_X_VALUE2, at, v, "%5.2f", FIELD_FONT, BLACK_CI,
                                      &g_editable);
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, at, kind, SHEET_FONT_SMALL, BLACK_CI, 0);
    }
    // A choice of the German annex: its check in the parameter column and
    // one or two lines of explanation. Returns nothing; y moves on.
    void choice(const char* paragraph, int* target, const char* line1,
                const char* line2 = nullptr) {
        const int at = y;
        // A second line of explanation needs a row of 24 instead of 18, and the check then sits
        // one unit lower.
        y = Add_EC5_Row(area, y, line2 ? 24 : 18, paragraph, nullptr, nullptr, SHEET_FONT_NORMAL);
        Add_Check_Item_to_View_Area(area, SHEET_X_PARAMETER + 20, line2 ? at + 1 : at, "",
                                    SHEET_FONT_NORMAL, BLACK_CI, target, &g_editable);
        if (line2)
            Add_Explanation(area, at, line1, line2);
        else
            Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, at, line1, SHEET_FONT_SMALL, BLACK_CI,
                                  0);
    }
};

// EN 1995-1-1 with the German annex's choices (display position 7).
void clause_rows(Builder& b) {
    // The builder comes by reference, so the caller goes on below the last row added here.
    EC5_PARAMS* s = b.s;
    b.y += 3;
    b.y = Add_EC5_Row(b.area, b.y, 11, nullptr, nullptr, nullptr, SHEET_FONT_NORMAL);
    // The row function is passed along so that the heading row uses the same row layout as the
    // rows below it.
    b.y = Add_Column_Heading_Row(b.area, b.y + 10, Add_EC5_Row);
    b.clause("2.3.1.2", "Zuordnung von Einwirkungen zu");
    b.choice("(2)P", &s->na_table_na1, "Tabelle NA.1 anwenden", "Klassen der Lasteinwirkungsdauer");
    b.clause("2.4.1", "Teilsicherheitsbeiwerte");
    // Label and bound value of each factor row; the order of the table is the order on the sheet.
    struct Kind {
        const char* name;
        double* value;
    } kinds[] = {
        {"Vollholz", &s->gamma_M_solid},
        {"Brettschichtholz", &s->gamma_M_glulam},
        {"Brettsperrholz", &s->gamma_M_clt},
        {"LVL, Sperrholz, OSB", &s->gamma_M_lvl},
        {"Spanplatten", &s->gamma_M_particle},
        {"Harte Faserplatten", &s->gamma_M_hard_fibre},
        {"Mittelharte Faserplatten", &s->gamma_M_medium_fibre},
        {"MDF-Faserplatten", &s->gamma_M_mdf},
        {"Weiche Faserplatten", &s->gamma_M_soft_fibre},
        {"Verbindungen", &s->gamma_M_connections},
        {"Nagelplatten", &s->gamma_M_plates},
        {"Au\xe1\x65rgew\x94hnliche Kombinationen", &s->gamma_M_accidental},
    };
    // Only the first row names the table; the rows after it leave the chapter column empty.
    bool first = true;
    for (const Kind& k : kinds) {
        b.gamma(first ? "Tab. 2.3" : nullptr, k.name, k.value);
        first = false;
    }
    // Without the annex the group ends after the nail clause with its two crack factors. The
    // switch is read while the sheet is built, so a change of it shows only after the next build.
    if (!s->na_switch) {
        b.clause("8.3.1.2", "Holz-Holz-Nagelverbindungen");
        b.k_cr("(2)", "Voll- und Brettschichtholz", &s->k_cr_solid);
        b.k_cr(nullptr, "Andere", &s->k_cr_other);
        b.y = Add_EC5_Row(b.area, b.y, 7, nullptr, nullptr, nullptr, SHEET_FONT_NORMAL);
        return;
    }
    b.gamma(nullptr, "Stahl in Verbindungen", &s->gamma_M_steel);
    b.gamma(nullptr, "Gipskarton, etc.", &s->gamma_M_gypsum);
    b.clause("3.1.3", "Modifikationsbeiwerte");
    b.choice(nullptr, &s->na_table_na4, "Tabelle NA.4 anwenden");
    b.clause("8.3.2", "fax, fhead f\x81r profilierte N\x84gel");
    b.choice(nullptr, &s->na_table_na15, "Tabelle NA.15 anwenden");
    b.clause("8.3.1.2", "Holz-Holz-Nagelverbindungen");
    b.choice("(2)P", &s->na_na11, "NA.11 anwenden", "Einschlagtiefen > 4 d");
    b.clause("6.1.7", "GZT: Schub");
    {
        const int at = b.y;
        // The record holds 1 or 2 but a check holds 0 or 1, so the check works on a copy, renewed
        // at each build. Switch 2 gives 1, any other value gives 0.
        g_crack_check = s->crack_factor_switch == 2 ? 1 : 0;
        b.y = Add_EC5_Row(b.area, b.y, 18, "(2)", nullptr, nullptr, SHEET_FONT_NORMAL);
        Add_Check_Item_to_View_Area(b.area, SHEET_X_PARAMETER + 20, at, "", SHEET_FONT_NORMAL,
                                    BLACK_CI, &g_crack_check, &g_editable);
        // Has to follow the check directly, since it acts on the item added last; any item put
        // between them would get the callback instead.
        Set_Last_Item_Change_Callback(b.area, Set_EC5_Crack_Switch);
        // The symbol takes the place of the leading blanks in the next text, whose "cr" stands 2
        // lower as its subscript.
        Add_Symbol(b.area, SHEET_X_EXPLANATION, at, "k", nullptr);
        Add_Text_to_View_Area(b.area, SHEET_X_EXPLANATION, at + 2, "   cr nach NA-DE anwenden",
                              SHEET_FONT_SMALL, BLACK_CI, 0);
    }
    // The record keeps lateral torsional buckling and the simplified
    // method for fasteners in one choice: both checks show and set it.
    b.clause("8.5.3", "Gewindestangen zulassen");
    b.choice("(2)", &s->na_threaded_rods, "Gewindestangen nach NA-DE");
    b.clause("6.3.3", "Biegedrillknicknachweis");
    b.choice("(7)", &s->na_ltb_and_fasteners, "Biegedrillknicken nach NA-DE");
    b.clause("8.2.4", "Verbindungsmittel");
    b.choice("(1)", &s->na_ltb_and_fasteners, "Vereinfachtes Verfahren nach NA-DE");
    b.clause("9.2.4.2", "Wandscheiben Verfahren A");
    b.choice(nullptr, &s->na_reduction_9242, "NA.20 anwenden", "Abminderung d. Tragf\x84higkeit");
    b.choice(nullptr, &s->na_increase_9242, "NA.21 anwenden", "Erh\x94hung d. Tragf\x84higkeit");
    b.choice(nullptr, &s->na_tension_61, "NA.8.1.6 anwenden", "Zugverbindungen");
    b.choice(nullptr, &s->na_bolt_hole_86, "NA.8.6 (NA.7) anwenden", "Bohrloch Stahlteil");
    b.y = Add_EC5_Row(b.area, b.y, 7, nullptr, nullptr, nullptr, SHEET_FONT_NORMAL);
}

} // namespace

// Fixes two arguments of Add_Sheet_Row for this sheet. Its signature has to fit what
// Add_Column_Heading_Row expects, which receives it as a function.
int Add_EC5_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, 10, 2, chapter, parameter, explanation, font);
}

// Drawing callback of the picture items; user points to an entry of g_picture_numbers.
void Draw_EC5_Picture(int x1, int y1, int, int, void* user) {
    const int n = user ? *static_cast<const int*>(user) : 0;
    // Valid pictures are 1 to 9. Entry 0 and a null pointer, which is turned into 0, draw nothing.
    if (n < 1 || n > 9) return;
    const ec5_layout::Picture& p = ec5_layout::PICTURES[n];
    // All pictures share one file, one above the other: first_row selects the strip. The target is
    // as large as the source, so nothing is scaled.
    pxDrawPartialTransparentDIB(EC5_PICTURE_FILE, 0, p.first_row, p.width, p.height, x1, y1,
                                x1 + p.width - 1, y1 + p.height - 1, 201, -1, ec5_layout::PAPER_RED,
                                ec5_layout::PAPER_GREEN, ec5_layout::PAPER_BLUE);
}

// Maps the check back to the record: set gives 2, cleared gives 1, so the switch never becomes 0
// here. Without a section the click has no effect.
void Set_EC5_Crack_Switch(intptr_t check) {
    if (g_section) g_section->crack_factor_switch = check ? 2 : 1;
}

// Builds the whole sheet anew from the section: flags and colours first, then the items between
// Clear_View_Area and Update_View_Area. It returns 0 with or without a section.
int Edit_EC5_Sheet(int area, EC5_PARAMS* section, int editable) {
    Set_EC5_Display_Flags();
    Init_Sheet_Colours();
    g_editable = editable ? 1 : 0;
    // Stored even when null, so that a late callback cannot write into the record shown before.
    g_section = section;
    Clear_View_Area(area);
    // The update is still needed here, so that the cleared area is shown.
    if (!section) {
        Update_View_Area(area);
        return 0;
    }
    // Worked out once per build: with switch 2, or on a sheet that is not editable, the two crack
    // factor fields are locked.
    g_crack_fields_editable = g_editable && section->crack_factor_switch == 1 ? 1 : 0;
    // These flags are numbered differently from g_open: f[8] belongs to group 5, f[6] to group 6
    // and f[7] to group 8, while f[0] governs both the title and group 7.
    const int* f = EC5_Display_Flags;
    Builder b{area, 20, section};
    if (f[0]) {
        Add_Text_to_View_Area(area, SHEET_X_CHAPTER - 4, 20,
                              "Parameter f\x81r alle trov-Stabwerksprogramme", FONT_TITLE, BLACK_CI,
                              0);
        // The first heading stands at 50 below the title, or at 20 when there is none.
        b.y = 50;
    }
    using namespace ec5_layout;
    // The flag is tested first, so a hidden group adds no heading and takes no space. Its content
    // follows only if heading reports it open.
    if (f[1] && b.heading("Materialsicherheitsbeiwerte", &g_open[0])) {
        const int top = b.picture(5);
        b.field(top, factor(0), &section->gamma_M_solid);
        b.field(top, factor(1), &section->gamma_M_glulam);
        b.field(top, factor(2), &section->gamma_M_accidental);
        b.y += 4;
        // The second picture has its own top, from which its field is placed. The extra 4 and the
        // 4 inside picture leave a gap of 8 between the two.
        const int fire = b.picture(8);
        b.field(fire, FIRE_FACTOR, &section->gamma_M_fire);
        b.end_group();
    }
    if (f[2] && b.heading("Modifikationsbeiwerte", &g_open[1])) {
        b.intro("nach DIN EN 1995-1-1 Abschnitt 3.1.3 Tab. 3.1 (Ausschnitt):");
        const int top = b.picture(1);
        for (int d = 0; d < 5; ++d)
            for (int c = 0; c < 3; ++c)
                b.field(top, kmod(d, c), &section->kmod[d][c]);
        b.y += 10;
        b.intro("nach DIN EN 1995-1-1-NA (Deutschland) Tab. NA.1 Index (b):");
        const int na1 = b.picture(2);
        // The index belongs to table NA.1: the record holds one choice
        // for the table, which this check shows as well.
        Add_Check_Item_to_View_Area(area, PICTURE_X + NA1_INDEX_B.x, na1 + NA1_INDEX_B.y, "", 0,
                                    BLACK_CI, &section->na_table_na1, &g_editable);
        b.end_group();
    }
    if (f[3] && b.heading("Verformungsbeiwerte", &g_open[2])) {
        b.intro("nach DIN EN 1995-1-1 Abschnitt 3.1.3 Tab. 3.2 (Ausschnitt):");
        const int top = b.picture(3);
        for (int c = 0; c < 3; ++c)
            b.field(top, kdef(c), &section->kdef[c]);
        b.end_group();
    }
    if (f[4] && b.heading("Verformungsgrenzwerte", &g_open[3])) {
        b.intro("gem\x84\xe1 DIN EN 1995-1-1 Abschnitt 7.2 Tab. 7.2:");
        const int top = b.picture(4);
        // The format has no decimals: a limit of 12.6 is displayed as 13 while the section keeps
        // its value.
        for (int w = 0; w < 3; ++w)
            for (int c = 0; c < 2; ++c)
                b.field(top, limit(w, c), &section->w_limit[w][c], "%3.0f");
        b.end_group();
    }
    if (f[5] && b.heading("Tragf\x84higkeit: Rissfaktor", &g_open[4])) {
        const int top = b.picture(6);
        // Both buttons write the switch directly, while the check in the clause group reaches it
        // through g_crack_check and its callback.
        b.radio(top, CRACK_RADIO_1, 1, &section->crack_factor_switch);
        b.radio(top, CRACK_RADIO_2, 2, &section->crack_factor_switch);
        b.field(top, CRACK_SOLID, &section->k_cr_solid, "%4.2f", &g_crack_fields_editable);
        b.field(top, CRACK_OTHER, &section->k_cr_other, "%4.2f", &g_crack_fields_editable);
        b.end_group();
    }
    if (f[8] && b.heading("Tragf\x84higkeit: Nachweis der Torsionsspannungen", &g_open[5])) {
        const int top = b.picture(9);
        b.field(top, SHAPE_FACTOR, &section->k_shape_factor);
        b.field(top, SHAPE_MAX, &section->k_shape_max);
        b.end_group();
    }
    // The groups appear in the order of these blocks, so flag 8 comes before flag 6 on the sheet.
    if (f[6] && b.heading("Gebrauchstauglichkeit: 3. Teilnachweis", &g_open[6])) {
        const int top = b.picture(7);
        b.radio(top, SLS3_RADIO_1, 1, &section->sls3_switch);
        b.radio(top, SLS3_RADIO_2, 2, &section->sls3_switch);
        b.end_group();
    }
    if (f[0] &&
        b.heading("Biegedrillknicken: Berechnung der bezogenen Kippschlankheit", &g_open[7])) {
        Add_Text_to_View_Area(
            area, PICTURE_X, b.y + 10,
            "DIN EN 1995-1-1 Abschnitt 6.3.3:  Faktor gem\x84\xe1 NCI Zu 6.3.3(2)", FONT_INTRO,
            BLACK_CI, 0);
        // This group has no picture, so its places count from y. With content starting at 64 the
        // line stands at 98, y goes to 106 and the next heading to 128.
        const int at = b.y + 34;
        // The run of blanks keeps room for the number field laid over this line.
        Add_Text_to_View_Area(area, PICTURE_X, at,
                              "Faktor                   (nur f\x81r Brettschichtholz)",
                              SHEET_FONT_NORMAL, BLACK_CI, 0);
        // The field starts 16 behind the measured width of the word, so it does not cover it when
        // the screen font is wider.
        Add_Number_Field_to_View_Area(
            area, PICTURE_X + Text_Width_in_Font("Faktor", SHEET_FONT_NORMAL) + 16, at,
            &section->nci_633_factor, "%4.2f", FIELD_FONT, BLACK_CI, &g_editable);
        b.y = at + 8;
        b.end_group();
    }
    if (f[7] && b.heading("EN 1995-1-1 (Eurocode 5, Grundnorm)", &g_open[8])) {
        clause_rows(b);
        b.end_group();
    }
    Update_View_Area(area);
    return 0;
}

// Without a document the section is null, and the sheet comes out empty.
void Show_EC5_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable) {
    Edit_EC5_Sheet(area, document ? &document->ec5 : nullptr, editable);
}
