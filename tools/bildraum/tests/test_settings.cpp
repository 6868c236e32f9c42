// The settings file <key>foto.def: round trip, version 1, short files.
#include "settings.h"

#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_settings {

// One path is rewritten for each step, and r is set to the defaults before every read, because a
// read replaces only what the file supplies.
TEST(BildraumSettings, RoundTripVersionOneAndShortFiles) {
    TempDir dir("bildraum-def");
    const std::string path = dir / "ABCDfoto.def";
    PICTURE_SETTINGS s;
    Default_Settings(s);
    s.background_mode = 1;
    s.background[1] = 7;
    s.picture_number = 5;
    // Four different values, so that the order in the file can be told: right, bottom, top, left.
    s.margin_left = 0.25, s.margin_right = 2.5, s.margin_top = 3, s.margin_bottom = 4;
    s.dark[3][2] = 17;
    s.light[0][0] = 1;
    s.subdivide = 1;
    s.max_length = 1.5;
    ASSERT_EQ(Write_Settings_Path(path.c_str(), s), 1);
    // The first line holds version, mode, three background components, picture number and margins;
    // 200 and 255 are untouched defaults.
    EXPECT_EQ(trov_read_file(path).substr(0, 52), "2 1 200 7 255 5 2.500000 4.000000 3.000000 0.250000\n");
    PICTURE_SETTINGS r;
    Default_Settings(r);
    ASSERT_EQ(Read_Settings_Path(path.c_str(), r), 1);
    EXPECT_EQ(std::memcmp(r.dark, s.dark, sizeof r.dark), 0);
    EXPECT_EQ(std::memcmp(r.light, s.light, sizeof r.light), 0);
    EXPECT_EQ(r.background_mode, 1);
    EXPECT_EQ(r.picture_number, 5);
    EXPECT_EQ(r.margin_left, 0.25);
    EXPECT_EQ(r.margin_bottom, 4);
    EXPECT_EQ(r.subdivide, 1);
    EXPECT_EQ(r.max_length, 1.5);

    // Version 1: four lines; subdivision and material 4 keep the defaults.
    trov_write_file(path, "1 0 1 2 3 18 1 1 1 1\n1 1 1 2 2 2\n3 3 3 4 4 4\n5 5 5 6 6 6\n9 9.5\n7 7 7 8 8 8\n");
    Default_Settings(r);
    Read_Settings_Path(path.c_str(), r);
    EXPECT_EQ(r.background[2], 3);
    EXPECT_EQ(r.dark[2][0], 5);
    // The lines "9 9.5" and "7 7 7 8 8 8" lie beyond the four of version 1; had they been read,
    // subdivide would be 9 and dark[3][0] 7.
    EXPECT_EQ(r.subdivide, 0);
    EXPECT_EQ(r.max_length, 2.0);
    EXPECT_EQ(r.dark[3][0], 166);

    // A short file keeps the lines read before its end.
    trov_write_file(path, "2 0 9 9 9 18 1 1 1 1\n1 1 1 2 2 2\n3 3");
    Default_Settings(r);
    Read_Settings_Path(path.c_str(), r);
    EXPECT_EQ(r.background[0], 9);
    EXPECT_EQ(r.dark[0][0], 1);
    // The last line breaks off after two of six numbers and is dropped whole: the default 93
    // stays, not 3.
    EXPECT_EQ(r.dark[1][0], 93);

    Default_Settings(r);
    // A missing file returns 0 and leaves the defaults in r.
    EXPECT_EQ(Read_Settings_Path((dir / "fehlt.def").c_str(), r), 0);
    EXPECT_EQ(r.background[0], 200);
}

} // namespace test_settings
