// The bodies of the EN 1991-1-4 wind tables in print: per kind the column
// line, the header lines, the row labels and the number format. The values
// come row by row from the table record; labels run out where the kind has
// no more of them.
#include "annex_print.h"
#include "print_out.h"

#include <string>

namespace {

// Heading for one zone, which takes two value columns. Without markup it has 12 characters; with
// the two blanks that pairs() inserts it spans 14, the same as two values of 7 characters each.
const char* const PAIR = "c\316\\pe,10\316r c\316\\pe,1\316r";

// Joins n zone headings with blanks only between them, so n zones stand above 2n value columns:
// pairs(5) covers ten.
std::string pairs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += "  ";
        s += PAIR;
    }
    return s;
}

// The index is the table row. Even rows hold standard values and odd rows alternative ones, but
// the full labels are stored because the edge description is spread over neighbouring rows. Every
// label must keep its 36 characters or the values shift.
const char* const KIND1_LABELS[20] = {
    " scharfkantiger           standard  ",
    " Traufbereich            alternativ ",
    " \316{\316L}                hp/h=    standard  ",
    "                 0.025   alternativ ",
    " mit Attika      hp/h=    standard  ",
    "                 0.05    alternativ ",
    "                 hp/h=    standard  ",
    "                 0.10    alternativ ",
    " \316{\316L}                r/h =    standard  ",
    "                 0.05    alternativ ",
    " abgerundeter    r/h =    standard  ",
    " Traufbereich    0.10    alternativ ",
    "                 r/h =    standard  ",
    "                 0.20    alternativ ",
    " \316{\316L}                \272 =      standard  ",
    "                  30     alternativ ",
    " abgeschrägter   \272 =      standard  "_kvl,
    " Traufbereich     45     alternativ ",
    "                 \272 =      standard  ",
    "                  60     alternativ ",
};

// Holds only the even rows; row_label() supplies the text for the odd ones. Seven angles therefore
// serve 14 table rows.
const char* const KIND23_STANDARD[7] = {
    "  5°   standard  "_kvl,  " 10°   standard  "_kvl, " 15°   standard  "_kvl, " 30°   standard  "_kvl,
    " 45°   standard  "_kvl, " 60°   standard  "_kvl, " 75°   standard  "_kvl,
};

// Eleven angles for 22 table rows, including negative pitches, which make these labels one
// character wider than those of kinds 2 and 3.
const char* const KIND45_STANDARD[11] = {
    " -45°   standard  "_kvl, " -30°   standard  "_kvl, " -15°   standard  "_kvl, "  -5°   standard  "_kvl,
    "   5°   standard  "_kvl, "  10°   standard  "_kvl, "  15°   standard  "_kvl, "  30°   standard  "_kvl,
    "  45°   standard  "_kvl, "  60°   standard  "_kvl, "  75°   standard  "_kvl,
};

const char* const KIND6_STANDARD[6] = {
    "   5°   standard  "_kvl, "  15°   standard  "_kvl, "  30°   standard  "_kvl,
    "  45°   standard  "_kvl, "  60°   standard  "_kvl, "  75°   standard  "_kvl,
};

// Row 0 is the minimum height. After it come F and E rows in turn for three height ranges, first
// for the mean wind speed (rows 1 to 6), then for the turbulence intensity (rows 7 to 12).
const char* const KIND7_LABELS[13] = {
    "                              z\316\\min\316r in m    ",
    " \316{\316L}                         0 > z > z\316\\min\316r   F\316\\V\316r",
    " mittlere Wind-                          E\316\\V\316r",
    " geschwindigkeit v\316\\m\316r    z\316\\min\316r > z >  50m   F\316\\V\316r",
    " im ebenen Gelände                       E\316\\V\316r"_kvl,
    "                        50m > z > 300m   F\316\\V\316r",
    "                                         E\316\\V\316r",
    " \316{\316L}                         0 > z > z\316\\min\316r   F\316\\I\316r",
    " Turbulenz-                              E\316\\I\316r",
    " intensität I\316\\v\316r         z\316\\min\316r > z >  50m   F\316\\I\316r"_kvl,
    " im ebenen Gelände                       E\316\\I\316r"_kvl,
    "                        50m > z > 300m   F\316\\I\316r",
    "                                         E\316\\I\316r",
};

// Values are printed right after the label, so they must land on the first line of a category. The
// rest of a long description is therefore put at the start of the next label, before a line break.
// The %% is needed because labels are used as format strings.
const char* const KIND8_LABELS[5] = {
    " \316b0\316r     See, Küstengebiete, die der offenen See ausgesetzt sind            "_kvl,
    " \316{\316L}\316bI\316r     Seen oder Gebiete mit niedriger Vegetation und ohne Hindernisse    ",
    " \316{\316L}\316bII\316r    Gebiete mit niedriger Vegetation wie Gras und einzelne Hindernisse ",
    "       (Bäume, Gebäude) mit Abständen von min. 20-facher Hindernishöhe\n"
    " \316{\316L}\316bIII\316r   Gebiete mit gleichmäßiger Vegetation oder Bebauung oder mit        "_kvl,
    "       einzelnen Objekten mit Abständen von weniger als der 20-fachen\n"
    "       Hindernishöhe (z.B. Dörfer, vorstädtische Bebauung, Waldgebiete)\n"
    " \316{\316L}\316bIV\316r    Gebiete in denen mindestens 15%% der Oberfläche mit Gebäuden        "_kvl,
};

const char* const KIND9_LABELS[4] = {
    " Richtungsfaktor nach Absatz 4.2          c\316\\dir\316r    =",
    " Jahreszeitenbeiwert nach Absatz 4.2      c\316\\season\316r =",
    " Turbulenzfaktor nach Absatz 4.2          k\316\\l\316r      =",
    " Dichte der Luft in kg/m\316//3\316r                \313       =",
};

// Returns a string literal that the caller must not free, or nullptr when the kind has no label
// for the row. The row must not be negative.
const char* row_label(int kind, int row) {
    switch (kind) {
    case 0: {
        static const char* const L[3] = {"    \363 5 ", "     1  ", "  \363 0.25"};
        return row < 3 ? L[row] : nullptr;
    }
    case 1: return row < 20 ? KIND1_LABELS[row] : nullptr;
    case 2:
    case 3:
        // The limit is twice the length of the label array. Row 13 is the last one; row 14 would
        // read KIND23_STANDARD[7], past the end.
        if (row >= 14) return nullptr;
        // Two table rows share one angle: row 4 gives entry 2, the 15° standard row, and row 5 the
        // alternative text for the same angle.
        return row % 2 ? "      alternativ " : KIND23_STANDARD[row / 2];
    case 4:
    case 5:
        // Twice the eleven entries of KIND45_STANDARD; row 20 reaches the last entry, index 10.
        if (row >= 22) return nullptr;
        return row % 2 ? "       alternativ " : KIND45_STANDARD[row / 2];
    case 6:
        // Twice the six entries of KIND6_STANDARD, so this limit has to change together with that
        // array.
        if (row >= 12) return nullptr;
        return row % 2 ? "       alternativ " : KIND6_STANDARD[row / 2];
    case 7: return row < 13 ? KIND7_LABELS[row] : nullptr;
    case 8: return row < 5 ? KIND8_LABELS[row] : nullptr;
    case 9: return row < 4 ? KIND9_LABELS[row] : nullptr;
    default: return nullptr;
    }
}

// Writes the column line and the header lines for a kind. The last header line is collected in h
// where it contains zone pairs and is written after the switch.
void head(FILE* f, int kind, int part) {
    std::string h;
    switch (kind) {
    case 0:
        // The fifth number equals the count of column positions on the next line, here five. These
        // positions are 14 apart, the width of one value pair, so they have to follow any change
        // of the number format.
        Print_Text(f, " 2 0 -1 -1 5\n 8 22 36 50 64\n");
        Print_Text(f, " Bereich        A             B             C             D             E\n");
        h = "   h/d    " + pairs(5) + "\n";
        break;
    case 1:
        Print_Text(f, " 2 0 -1 -1 6\n 15 22.5 36 50 64 78\n");
        Print_Text(f, " Bereich                                    F             G             H             I\n");
        // The 38 blanks are the 36 characters of a kind 1 label plus the two blanks with which
        // each value begins.
        h = std::string(38, ' ') + pairs(4) + "\n";
        break;
    // Three zones for each of two wind directions give six pairs, that is twelve value columns.
    case 2:
        Print_Text(f, " 3 0 -1 -1 6\n 17 31 45 59 73 87\n");
        Print_Text(f, "                       Bereich für Anströmrichtung \260=0°         Bereich für "
                      "Anströmrichtung \260=180°  \n"_kvl);
        Print_Text(f, " Neigungs-               F             G             H             F             G             H\n");
        h = " winkel" + std::string(13, ' ') + pairs(6) + "\n";
        break;
    case 3:
        Print_Text(f, " 3 0 -1 -1 5\n 17 31 45 59 73\n");
        Print_Text(f, "                                   Bereich für Anströmrichtung \260=90°\n"_kvl);
        Print_Text(f, " Neigungs-             F\316\\hoch\316r         F\316\\tief\316r           G             H             I\n");
        h = " winkel" + std::string(13, ' ') + pairs(5) + "\n";
        break;
    case 4:
        Print_Text(f, " 3 0 -1 -1 5\n 17 32 46 60 74\n");
        Print_Text(f, "                                   Bereich für Anströmrichtung \260=0°\n"_kvl);
        Print_Text(f, " Neigungs-                F             G             H             I             J\n");
        // One blank more than for kinds 2 and 3, since the row labels are 18 characters wide here
        // instead of 17.
        h = " winkel" + std::string(14, ' ') + pairs(5) + "\n";
        break;
    case 5:
        Print_Text(f, " 3 0 -1 -1 4\n 17 32 46 60\n");
        Print_Text(f, "                              Bereich für Anströmrichtung \260=90°\n"_kvl);
        Print_Text(f, " Neigungs-                F             G             H             I\n");
        h = " winkel" + std::string(14, ' ') + pairs(4) + "\n";
        break;
    case 6:
        Print_Text(f, " 3 0 -1 -1 4\n 17 32 46 60\n");
        // Part 1 names five zones for the first ten columns, part 2 the remaining four zones. This
        // split must agree with the column range chosen in Print_EC1_Wind_Table_Body().
        if (part == 1) {
            Print_Text(f, "                                 Bereich für Anströmrichtung \260=0° und \260=90°\n"_kvl);
            Print_Text(f, " Neigungs-                F             G             H             I             J\n");
            h = " winkel" + std::string(14, ' ') + pairs(5) + "\n";
        } else {
            Print_Text(f, "                           Bereich für Anströmrichtung \260=0° und \260=90°\n"_kvl);
            Print_Text(f, " Neigungs-                K             L             M             N\n");
            h = " winkel" + std::string(14, ' ') + pairs(4) + "\n";
        }
        break;
    case 7:
        Print_Text(f, " 2 0 -1 -1 6\n 44 53 62 71 80 99\n");
        Print_Text(f, "                                                    glatter  <<<< Geländerauigkeit >>>> rauer\n"_kvl);
        Print_Text(f, " Geländekategorie innerhalb Deutschlands         I      MI-II      II     MII-III   III      IV\n"_kvl);
        break;
    case 8:
        Print_Text(f, " 1 1 -1 -1 3\n 5 76 84\n");
        Print_Text(f, "       Geländekategorie (außerhalb Deutschlands)                               z0      zmin\n"_kvl);
        Print_Text(f, "                                                                               [m]      [m]\n");
        break;
    case 9:
        Print_Text(f, " 1 0 -1 -1 0\n");
        Print_Text(f, " Parameter zur Bestimmung des Böengeschwindigkeitsdrucks\n"_kvl);
        break;
    default: break;
    }
    // Kinds 7 to 9 have written their complete header by now and leave h empty.
    Print_Text(f, h.c_str());
}

// Each format starts with two blanks and has a fixed minimum width, which keeps the columns
// aligned with the headings from head().
void value(FILE* f, int kind, double v) {
    // Kind 0 always prints a sign. Kinds 1 to 6 print zero without one; passing the literal 0.0
    // also removes the minus of a negative zero, which compares equal to 0.0. Kinds 7 and 8 get
    // three decimals, the remaining kind two, all unsigned.
    if (kind == 0)
        Print_Out(f, "  %+5.2f", v);
    else if (kind <= 6)
        Print_Out(f, v == 0.0 ? "  %5.2f" : "  %+5.2f", v == 0.0 ? 0.0 : v);
    else if (kind <= 8)
        Print_Out(f, "  %7.3f", v);
    else
        Print_Out(f, "  %5.2f", v);
}

} // namespace

// Continues a table whose #SHOWTABLE line and three title lines the caller has already written,
// and closes it. The table and its values must not be null.
void Print_EC1_Wind_Table_Body(FILE* f, const EC1_TABLE* t, int kind, int part) {
    head(f, kind, part);
    // The printed columns are the half-open range from 'from' up to but excluding 'to'; except for
    // kind 6 this is the whole row.
    int from = 0, to = t->columns;
    // With 18 columns, part 1 prints columns 0 to 9 and part 2 columns 10 to 17. With ten or
    // fewer, part 1 takes them all and part 2 shows labels without values.
    if (kind == 6) {
        if (part == 1)
            to = t->columns < 10 ? t->columns : 10;
        else
            from = 10;
    }
    for (int i = 0; i < t->rows; ++i) {
        // The label itself is the format string and has no arguments, so a percent sign in a label
        // must be doubled. Rows beyond the labels print their values only.
        if (const char* label = row_label(kind, i)) Print_Out(f, label);
        // Values are stored row by row, and the offset uses the full column count even when only a
        // part is printed: with 18 columns, row 2 and column 10 are at index 46.
        for (int j = from; j < to; ++j) value(f, kind, t->values[i * t->columns + j]);
        Print_Text(f, "\n");
    }
    // Finishes the sentence begun in the last kind 8 label; it can only follow once that row's
    // values are on the line above.
    if (kind == 8) Print_Text(f, "       mit einer mitleren Höhe größer als 15m bebaut sind.\n"_kvl);
    Print_Text(f, "#END_OF_TEXT\n");
}
