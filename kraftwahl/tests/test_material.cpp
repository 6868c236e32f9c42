// The material bit and the material and cross-section text of a cut.
#include "kraftwahl.h"

#include <plat/text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the first five fields are fed to Format_Cut_Material, the last two are
// what it must give back. Rows are filled by position, so a field moved or inserted here shifts
// the meaning of the whole table.
struct MaterialCase {
    // The same shape number reads differently per material: 1 is a rectangle for codes 1 and 3 but
    // an I-section for code 5. With profile set, as in the HEB 200 row, the name is shown and the
    // shape leaves no trace in the text.
    int code, profile, shape;
    // Dimensions whose meaning depends on material and shape. Shape 4 takes 20 as a diameter for
    // timber and as a radius for concrete, where a nonzero second value makes it a ring. Values a
    // row leaves out are zero.
    double d[8];
    const char* name;
    // Codes 1 to 7 give 1 shifted left by code - 1, so code 6 gives 32. Codes 8 and 9 break the
    // pattern with 256 and 128, so the bit can't be computed from the code by one shift.
    int bit;
    // Written in UTF-8 and compared exactly, so double blanks and the number of decimals count
    // too.
    const char* text;
};

TEST(KraftwahlMaterial, EveryCodeAndShape) {
    // Most rows use distinct numbers so that a mixed-up dimension shows. Some results are derived:
    // the code 6 T-beam with {20, 10, 1, 2} has d = 10 + 2 = 12, the timber double T has d = 20 +
    // 1 + 3 = 24, and the pipe has ra = 20 / 2 = 10 and ri = 10 - 1 = 9.
    const MaterialCase cases[] = {
        {1,
         0,
         1,
         {20, 10},
         nullptr,
         1,
         "Material: Holz,  Querschnitt: Rechteck mit b=20.0cm, d=10.0cm"},
        {1, 0, -1, {}, nullptr, 1, "Material: Holz,  Querschnitt: Allgemeiner Querschnitt"},
        {6,
         0,
         2,
         {20, 10, 1, 2},
         nullptr,
         32,
         "Material: allgemein-dickwandig,  Querschnitt: Plattenbalken mit b=1.0cm, d=12.0cm, "
         "bo=20.0cm, do=2.0 cm"},
        {1,
         0,
         3,
         {20, 10, 1, 2, 3, 4},
         nullptr,
         1,
         "Material: Holz,  Querschnitt: Doppel-T mit b=2.0cm, d=24.0 cm, bo=10.0cm, do=20.0cm, "
         "bu=4.0cm, du=3.0cm"},
        {1, 0, 4, {20}, nullptr, 1, "Material: Holz,  Querschnitt: Kreis mit d = 20.0 cm"},
        {1,
         0,
         99,
         {},
         "BSH 1",
         1,
         "Material: Holz,  Querschnitt: Benutzerdefinierter Querschnitt aus R7-DUNO: BSH 1"},
        {1,
         0,
         99,
         {},
         nullptr,
         1,
         "Material: Holz,  Querschnitt: Benutzerdefinierter Querschnitt aus R7-DUNO: ?????"},
        {1, 0, 5, {}, nullptr, 1, "Material: Holz,  Querschnitt: ?????"},
        // The pipe of the sample: outer and inner radius.
        {2,
         0,
         7,
         {20, 0, 1},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: Rohr (typisiert) mit ra=10.0cm, ri=9.0cm"},
        {2, 1, 1, {}, "HEB 200", 2, "Material: Stahl,  Querschnitt: Profil:  HEB 200"},
        {8,
         0,
         99,
         {},
         "X",
         256,
         "Material: Aluminium,  Querschnitt: benutzerdefinierter Querschnitt aus R7-DUNO:  X"},
        {5,
         0,
         1,
         {20, 10, 1, 2},
         nullptr,
         16,
         "Material: allgemein-dünnwandig,  Querschnitt: I-Querschnitt (typisiert) mit h=20.0cm, "
         "s=1.0cm, b=10.0cm, "
         "t=2.0cm"},
        {2,
         0,
         14,
         {20, 10, 1, 2},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: gedrehter I-Querschnitt (typisiert) mit h=20.0cm, "
         "s=1.0cm, b=10.0cm, t=2.0cm"},
        {2,
         0,
         8,
         {20, 10, 1, 2, 3, 4, 5, 6},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: doppeltsymm. Kasten (typisiert) mit h=6.0cm, s=2.5cm, "
         "b=3.0cm, bü=1.0cm, "
         "t=4.0cm"},
        {2,
         0,
         9,
         {20, 10, 1, 2, 3, 4, 5, 6},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: Pi-Querschnitt (typisiert) mit h=6.0cm, s=2.5cm, "
         "bo=3.0cm, boü=1.0cm, "
         "to=4.0cm, bu=20.0cm, buü=2.0cm, tu=10.0cm"},
        {2,
         0,
         10,
         {20, 10, 1, 2, 3, 4, 5, 6},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: einfachsymm. Kasten (typisiert) mit h=6.0cm, s=2.5cm, "
         "bo=3.0cm, "
         "boü=10.0cm, to=4.0cm, tuü=2.0cm, tu=1.0cm"},
        {2,
         0,
         11,
         {20, 10},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: Flacheisen (typisiert) mit h=20.0cm, b=10.0cm"},
        {2,
         0,
         12,
         {20},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: Rundstahl (typisiert) mit d=20.0cm"},
        {2,
         0,
         13,
         {20, 10, 1, 2, 3, 4},
         nullptr,
         2,
         "Material: Stahl,  Querschnitt: allg. I-Querschnitt (typisiert) mit h=20.0cm, s=2.0cm, "
         "bo=3.0cm, "
         "to=10.0cm, bu=4.00cm, tu=1.0cm"},
        // A shape without a table of its own keeps the word and shows "?????".
        {2, 0, 0, {}, nullptr, 2, "Material: Stahl,  Querschnitt: ????? (typisiert) mit ?????"},
        {2, 0, 42, {}, nullptr, 2, "Material: Stahl,  Querschnitt: ????? (typisiert) mit ?????"},
        {3,
         0,
         1,
         {30, 60},
         nullptr,
         4,
         "Material: Stahlbeton,  Querschnitt: Rechteck mit b=30.0cm, h=60.0cm"},
        // T-beam: web narrower than the slab hangs below it, wider stands above.
        {3,
         0,
         2,
         {80, 60, 30, 15},
         nullptr,
         4,
         "Material: Stahlbeton,  Querschnitt: Plattenbalken (Unterzug) mit bSteg=30.0cm, "
         "hgesamt=60.0cm, "
         "bPlatte=80.0cm, hPlatte= 15.0cm"},
        {3,
         0,
         2,
         {30, 60, 80, 15},
         nullptr,
         4,
         "Material: Stahlbeton,  Querschnitt: Plattenbalken (Überzug) mit bSteg=80.0cm, "
         "hgesamt=60.0cm, "
         "bPlatte=30.0cm, hPlatte= 15.0cm"},
        {3,
         0,
         3,
         {20, 10, 1, 2, 3, 4},
         nullptr,
         4,
         "Material: Stahlbeton,  Querschnitt: Doppel-T mit bSteg=2.0cm, hgesamt=24.0cm, "
         "bPlatte=10.0cm, "
         "hPlatte=20.0cm, bFuß=4.0cm, hFuß=3.0cm"},
        {3, 0, 4, {20, 0}, nullptr, 4, "Material: Stahlbeton,  Querschnitt: Kreis mit r=20.0cm"},
        {3,
         0,
         4,
         {20, 15},
         nullptr,
         4,
         "Material: Stahlbeton,  Querschnitt: Kreisring mit raußen=20.0cm, rinnen=15.0cm"},
        {3, 0, 5, {}, nullptr, 4, "Material: Stahlbeton,  Querschnitt: Polygonaler Querschnitt"},
        {3, 0, -2, {}, nullptr, 4, "Material: Stahlbeton,  Querschnitt: Allgemeiner Querschnitt"},
        {3,
         0,
         99,
         {},
         "Q1",
         4,
         "Material: Stahlbeton,  Querschnitt: Benutzerdefinierter Querschnitt aus R7-DUNO:  Q1"},
        {3, 0, 6, {}, nullptr, 4, "Material: Stahlbeton,  Querschnitt: ?????"},
        // No cross-section part for these.
        {4, 0, 1, {20, 10}, nullptr, 8, "Material: allgemein,  Querschnitt: "},
        {7, 0, 1, {20, 10}, nullptr, 64, "Material: Spannbeton,  Querschnitt: "},
        {9, 0, 1, {20, 10}, nullptr, 128, "Material: unbekannt,  Querschnitt: "},
    };
    for (const MaterialCase& c : cases) {
        // Zeroed anew for each row, so whatever a row does not set cannot carry over from the row
        // before.
        QVEExportCutData data{};
        data.ints[0] = c.code;
        data.ints[1] = c.profile;
        data.ints[2] = c.shape;
        for (int i = 0; i < 8; ++i)
            data.doubles[i] = c.d[i];
        data.text = c.name;
        std::string text;
        // This call also fills text, so it has to come before the comparison below. The expected
        // text is printed on failure because the bit alone would not tell which row failed.
        EXPECT_EQ(Format_Cut_Material(&data, &text), c.bit) << c.text;
        // The formatter writes code page 850, where ü and ß are one byte each; without the
        // conversion the rows containing them would not match.
        EXPECT_EQ(plat_cp850_to_utf8(text), c.text);
    }
    // No cut data at all.
    std::string text;
    // A null pointer is accepted and gives the same bit and text as code 9.
    EXPECT_EQ(Format_Cut_Material(nullptr, &text), 128);
    // No conversion needed here: the text is plain ASCII, which is the same in both encodings.
    EXPECT_EQ(text, "Material: unbekannt,  Querschnitt: ");
}

} // namespace
