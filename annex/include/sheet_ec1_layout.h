// Where the EN 1991 sheet lays the snow switches over the picture of the
// snow rules: one table for the sheet and for the generator that writes
// each rule beside its switch. y is relative to the snow heading's base;
// the picture lies SNOW_PICTURE_TOP below it.
#pragma once

namespace ec1_layout {

inline constexpr const char* SNOW_PICTURE = "NAD\\Schnee-NADs.bmp";
inline constexpr int SNOW_PICTURE_TOP = 50, SNOW_WIDTH = 553, SNOW_HEIGHT = 770;
inline constexpr int SNOW_CHECK_X = 41, SNOW_RADIO_X = 42;

struct SnowSwitch {
    int dy;
    int number; // switch 1..10
    int value;  // 0: a check item, else the radio button's value
};
inline constexpr SnowSwitch SNOW_SWITCHES[13] = {
    {261, 1, 0}, {326, 2, 0}, {368, 3, 0}, {388, 4, 0}, {433, 5, 1}, {454, 5, 2}, {496, 6, 1},
    {517, 6, 2}, {538, 6, 3}, {558, 7, 0}, {579, 8, 0}, {605, 9, 0}, {670, 10, 0},
};

} // namespace ec1_layout
