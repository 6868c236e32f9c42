// The program identity: cut to its fields, saved and put back around a
// device run.
#include "kvl/graphic.h"
#include "kvl/identity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The field starts full of x, so the end mark that the comparisons rely on must come from the call
// itself. Five bytes leave room for four characters: "Statik" becomes "Stat".
TEST(Identity, TextsAreCutToTheirFieldsAndAlwaysEnded) {
    char field[5];
    std::memset(field, 'x', sizeof field);
    Set_Identity_Text(field, sizeof field, "Statik");
    EXPECT_STREQ(field, "Stat");
    // A null text empties the field instead of leaving "Stat" in it.
    Set_Identity_Text(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
    Set_Identity_Text(field, sizeof field, "ab");
    EXPECT_STREQ(field, "ab");
}

TEST(Identity, ARestorePutsBackWhatTheRunChangedOnce) {
    KVL_IDENTITY before{};
    before.present = 1;
    Set_Identity_Text(before.filer_name, sizeof before.filer_name, "Ablage");
    Set_Identity_Text(before.section_texts[1], sizeof before.section_texts[1], "Teil B");
    before.section_numbers[0] = 7;
    KVL_JOB_IDENTITY = before;
    std::snprintf(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, "/exec/prog");

    // Holds only while no save is pending from an earlier test in the same process.
    EXPECT_EQ(Restore_Header_Texts(), 0) << "nothing saved yet";
    // Must stand between the setup and the changes below, since the restore brings back the values
    // of this moment.
    Save_Header_Texts();
    // What a list's printer properties may change during the run.
    Set_Identity_Text(KVL_JOB_IDENTITY.filer_name, sizeof KVL_JOB_IDENTITY.filer_name, "Anders");
    KVL_JOB_IDENTITY.section_numbers[0] = 9;
    Set_Identity_Text(KVL_JOB_IDENTITY.section_texts[1], 31, "Teil C");
    std::snprintf(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, "/exec/other");

    EXPECT_EQ(Restore_Header_Texts(), 1);
    EXPECT_STREQ(KVL_JOB_IDENTITY.filer_name, "Ablage");
    EXPECT_STREQ(KVL_JOB_IDENTITY.section_texts[1], "Teil B");
    EXPECT_EQ(KVL_JOB_IDENTITY.section_numbers[0], 7);
    EXPECT_EQ(KVL_JOB_IDENTITY.present, 1);
    EXPECT_STREQ(KVL_PROGRAM_FOLDER, "/exec/prog");

    // A second restore without a save leaves the identity alone.
    Set_Identity_Text(KVL_JOB_IDENTITY.filer_name, sizeof KVL_JOB_IDENTITY.filer_name, "Neu");
    // The first restore used up the save, so "Ablage" does not come back over "Neu".
    EXPECT_EQ(Restore_Header_Texts(), 0);
    EXPECT_STREQ(KVL_JOB_IDENTITY.filer_name, "Neu");
    // These globals outlive the test; emptied for whatever runs next.
    KVL_JOB_IDENTITY = KVL_IDENTITY{};
    KVL_PROGRAM_FOLDER[0] = 0;
}

} // namespace
