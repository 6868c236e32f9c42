// Where the EN 1990 factor sheet lays its number fields over its pictures:
// one table for the sheet and for the generator that draws the pictures'
// captions and grids around the same places. A field's y is the baseline
// of its number; its cell reaches from 16 above to 6 below it.
#pragma once

namespace ec0_layout {

inline constexpr int ROW_PITCH = 22;

// NAD\NAD-Kbws.bmp at (0, BUILDING_TOP); field places are area places.
inline constexpr const char* BUILDING_PICTURE = "NAD\\NAD-Kbws.bmp";
inline constexpr int BUILDING_TOP = 30, BUILDING_WIDTH = 519, BUILDING_HEIGHT = 1500;
// First rows of the four design situations; upper and lower value.
inline constexpr int SITUATION_FIRST_Y[4] = {124, 369, 613, 861};
inline constexpr int FACTOR_X[2] = {262, 321};
// Combination coefficients ψ0, ψ1, ψ2, ψ2E; an empty row after the
// categories 2 and 5.
inline constexpr int PSI_FIRST_Y = 1113;
inline constexpr int PSI_X[4] = {231, 281, 331, 381};
inline constexpr int psi_row(int category) {
    return category + (category < 3 ? 0 : category < 6 ? 1 : 2);
}

// The bridge pictures, y relative to the bridge title's base: the picture's
// span and its first row of fields.
struct BridgePicture {
    const char* file;
    int top, bottom, first_y;
};
inline constexpr int BRIDGE_WIDTH = 381;
inline constexpr BridgePicture BRIDGE_PICTURES[7] = {
    {"NAD\\NAD_bridge_str_b.bmp", 0, 375, 94},       // persistent and transient
    {"NAD\\NAD_bridge_ausser.bmp", 386, 786, 480},   // accidental
    {"NAD\\NAD_bridge_erdbeben.bmp", 794, 1194, 888}, // earthquake
    {"NAD\\NAD_bridge_gebrauch.bmp", 1202, 1577, 1296}, // serviceability and fatigue
    {"NAD\\NAD_bridge_str_psi.bmp", 1588, 1988, 1663}, // road bridges
    {"NAD\\NAD_bridge_fuss_psi.bmp", 1976, 2217, 2051}, // footbridges
    {"NAD\\NAD_bridge_bahn_psi.bmp", 2210, 3074, 2285}, // railway bridges
};
// Railway rows from RAILWAY_SHIFT_FROM on lie RAILWAY_SHIFT lower, below
// the two-line row 8; the three factors a at FACTOR_A_X from FACTOR_A_Y.
inline constexpr int RAILWAY_SHIFT_FROM = 9, RAILWAY_SHIFT = 18;
inline constexpr int FACTOR_A_X = 281, FACTOR_A_Y = 3015;

} // namespace ec0_layout
