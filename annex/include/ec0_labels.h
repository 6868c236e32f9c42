// The row labels of the EN 1990 factor tables, one list for the print and
// for the pictures of the factor sheet, so that both name a row alike.
// Code page 850 texts; 0xCE is the print list's in-line escape ("\316\\"
// subscript, "\316r" normal text), which the picture generator draws as a
// lowered small text.
#pragma once

inline constexpr char EC0_BUILDING_ACTION_LABELS[7][40] = {
    "st\x84ndige Lasten",
    "ver\x84nderliche Lasten",
    "Fl\x81ssigkeitsdruck/Maschinenlasten",
    "Zwang",
    "Vorspannung",
    "au\xe1\x65rgew\x94hnliche Einwirkungen",
    "Erdbeben",
};

inline constexpr char EC0_BUILDING_CATEGORY_LABELS[12][40] = {
    "Wohn-, B\x81ror\x84ume",
    "Versammlungs-, Verkaufsr\x84ume",
    "Lagerr\x84ume",
    "Fahrzeuge bis 30 kN",
    "Fahrzeuge bis 160 kN",
    "D\x84\x63her",
    "Schnee/Eis bis 1000 m \x81.NN",
    "Schnee/Eis \x81\x62\x65r 1000 m \x81.NN",
    "Wind",
    "Temperatur",
    "Baugrundsetzungen",
    "sonstige Einwirkungen",
};

inline constexpr char EC0_BUILDING_CATEGORY_LETTERS[12][10] = {
    "A, B", "C, D", "  E ", "  F ", "  G ", "  H ", "", "", "", "", "", "",
};

// Rows 11, 13 and 14 are kept in the section but neither printed nor shown.
inline constexpr char EC0_BRIDGE_ACTION_LABELS[15][40] = {
    "st\x84ndige Lasten",
    "Vorspannung linear",
    "Vorspannung nichtlinear",
    "Vorspannung lokal",
    "Setzung linear",
    "Setzung nichtlinear",
    "Stra\xe1\x65nverkehr",
    "Fu\xe1g\x84ngerverkehr",
    "Schienenverkehr Lastgruppe 11 bis 31",
    "Schienenverkehr Lastgr. 16, 17, SW/2",
    "ver\x84nderliche Lasten",
    "Bauausf\x81hrung",
    "Temperatur",
    "au\xe1\x65rgw\x94hnliche Einwirkungen",
    "Erdbeben",
};

inline constexpr char EC0_ROAD_BRIDGE_LABELS[14][40] = {
    "gr1a Doppelachse",
    "gr1a Gleichm\x84\xe1ig verteilte Last",
    "gr1a Geh- und Radwegbelastung",
    "gr1b (Einzelachse)",
    "gr2 (Horizontalkr\x84\x66te",
    "gr3 (Gehwegbelastung)",
    "gr4 (LM4 - Menschengedr\x84nge)",
    "gr5 (LM5 - Spezialfahrzeuge)",
    "Wind st\x84ndige Bemessungssituation",
    "Temperatur",
    "Baugrundsetzungen",
    "Temperaturlasten",
    "Schneelasten (Bauzeit)",
    "Lasten aus Bauausf\x81hrung",
};

inline constexpr char EC0_FOOTBRIDGE_LABELS[7][40] = {
    "gr1\316\\ \316r", "Q\316\\fwk\316r", "gr2\316\\ \316r", "F\316\\wk\316r",
    "T\316\\k\316r",   "Q\316\\Sn,k\316r", "Q\316\\c\316r",
};

// Rows 0, 1 and 8 show the letter a in the ψ1 column; rows 8 and 25 go on
// in a second line (EC0_RAILWAY_CONTINUATION).
inline constexpr char EC0_RAILWAY_BRIDGE_LABELS[31][40] = {
    "LM 71",
    "SW/0",
    "SW/2",
    "Unbeladener Zug",
    "HSLM",
    "Seitensto\xe1",
    "Lasten auf Dienstwege",
    "Betriebslastenzug",
    "Horizontaler Erddruck infolge",
    "Aerodynamische Einwirkungen",
    "gr11 (LM 71 + SW/0)",
    "gr12 (LM 71 + SW/0)",
    "gr13 (Bremsen/Anfahren)",
    "gr14 (Zentrifugalkraft/Seitensto\xe1)",
    "gr15 (unbeladener Zug)",
    "gr16 (SW/2)",
    "gr17 (SW/2)",
    "gr21 (LM 71 +SW/0)",
    "gr22 (LM 71 +SW/0)",
    "gr23 (Bremsen/Anfahren)",
    "gr24 (Zentrifugalkraft/Seitensto\xe1)",
    "gr26 (SW/2)",
    "gr27 (SW/2)",
    "gr31 (LM 71 +SW/0)",
    "Aerodynamische Einwirkungen",
    "Allgemeine Lasten aus",
    "F\316\\wk\316r   ",
    "F\316\\W\316/**   \316r",
    "T\316\\k\316r   ",
    "Q\316\\Sn,k\316r (Bauausf\x81hrung)   ",
    "Q\316\\c\316r   ",
};

inline constexpr char EC0_RAILWAY_CONTINUATION_8[40] = "\x9a\x62\x65rschreitung der Verkehrslasten";
inline constexpr char EC0_RAILWAY_CONTINUATION_25[40] = "Instandhaltung f\x81r Dienstgehwege";
