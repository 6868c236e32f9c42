// The positions library: headers, start-up reading with the recovery after
// an aborted run, new positions, deletion and the compaction at the end.
#include "details_test_support.h"

#include "qvepartlib.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace details_test;

namespace poslib_test {

// SetUp sets this back to 0 for each fixture test. last_title is not reset, so its text means
// something only once the count has gone up.
int messages_shown = 0;
std::string last_title;
// Has the signature of Details_Message_Hook and notes just the title; the text lines of the
// message are ignored.
void count_message(const char* title, const char* const*) {
    ++messages_shown;
    last_title = title;
}

// A project folder with the key ABCD and an installation of one program
// (group 20, types 1 and 2).
class PositionsLibrary : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers of exec_env, obj_env and project below read
    // dir, and members are initialised in order of declaration.
    TempDir dir{"details-lib"};
    EnvGuard exec_env{"EXEC", (dir / "EXEC").c_str()};
    EnvGuard obj_env{"TROVOBJ", (dir / "none.obj").c_str()};
    // Fixes the clock at 09.03.24 16:00 UTC, the time that the list test expects to see for a
    // newly added position.
    EnvGuard clock_env{"TROVCLOCK", "1710000000"};
    std::string project = dir / "PROJ";
    // A pointer because the project folder does not exist when the members are built; SetUp
    // creates the folder and then enters it.
    std::unique_ptr<CwdGuard> cwd;

    void SetUp() override {
        const std::string d = dir / "EXEC/PROG";
        put_file(d + "/APP0089.DEF", app_def(20));
        // The literals are split after \xAE where the next letter is A or B: these are hex digits
        // and would otherwise be taken into the escape. G is no hex digit and needs no split.
        put_file(d + "/ICONS.DEF", "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "Anschluss\xAF + 2 \xAE" "B\xAF \xAE" "B\xAF }");
        put_type(d, 1);
        put_type(d, 2);
        std::filesystem::create_directories(project);
        cwd = std::make_unique<CwdGuard>(project);
        // The tests look up their types with Find_Verification_Type, so the scan has to come
        // before any position is created.
        ASSERT_EQ(Scan_Verification_Types(), 1);
        Set_Component_Key("ABCD");
        messages_shown = 0;
        Details_Message_Hook = count_message;
    }
    // Positions hold pointers to verification types, so the positions are freed first. The working
    // directory is left last, before dir itself is destroyed.
    void TearDown() override {
        Details_Message_Hook = nullptr;
        Free_Positions();
        Free_Verification_Types();
        Set_Component_Key("");
        cwd.reset();
    }

    // A part with a raw header, written as another program version would.
    void raw_part(const void* header) {
        // Writes straight to the library file and bypasses Create_Position, so the part shows up
        // in the position list only after Read_Positions_Library. A failing ASSERT here leaves
        // just this helper; the calling test runs on.
        int lib = QVELibOpen("ABCD#LIB", "ABCD-");
        ASSERT_GE(lib, 0);
        ASSERT_GE(QVELibNewPart(lib, header, POSITION_HEADER_SIZE), 0);
        QVELibClose(lib);
    }
};

TEST_F(PositionsLibrary, LongNameAndBlankNumberSurviveReload) {
    const std::string name45 = "Stirnplattenanschluss Achse B/7 Obergeschoss";
    ASSERT_EQ(name45.size(), 44u);
    // The base text has 44 characters, so the X makes 45, the length at which a name is cut in the
    // test of broken headers.
    const std::string name = name45 + "X";
    // Blanks inside the number are dropped and the rest is padded to five characters: " 1 2 "
    // becomes "12   ".
    DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 1), " 1 2 ", name.c_str(), 1710000000);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->number, "12   ");
    EXPECT_EQ(Selected_Position, p);
    // With its blanks dropped nothing is left of this number, so no position is made. The count of
    // 1 after the reload shows that neither refused call left a part behind.
    EXPECT_EQ(Create_Position(Find_Verification_Type(20, 1), "     ", "leer", 1), nullptr);
    EXPECT_EQ(Create_Position(Verification_Types, "3", "Gruppe", 1), nullptr); // a group is no type
    ASSERT_EQ(Read_Positions_Library(), 1);
    p = Position_Head;
    EXPECT_EQ(std::string(p->name), name);
    EXPECT_STREQ(p->number, "12   ");
    EXPECT_EQ(p->serial, 1);
    EXPECT_EQ(p->created, 1710000000);
    EXPECT_EQ(p->type, Find_Verification_Type(20, 1));
    // Only the length of "DD.MM.YY hh:mm" is checked, because this test sets no time zone and the
    // hour may differ.
    EXPECT_EQ(std::strlen(p->created_text), 14u);
    EXPECT_EQ(Highest_Serial, 1);
}

TEST_F(PositionsLibrary, OlderShorterAndBrokenHeaders) {
    // Supplies the group for headers that do not carry one, as the first header below. The fixture
    // does not reset it, so the test sets it back to 0 at its end.
    Own_Program_Group = 20;
    unsigned char h[POSITION_HEADER_SIZE];
    // An older header: serial and type only.
    std::memset(h, 0, sizeof h);
    std::memcpy(h, "  7   : Altposition        ", 27);
    // The numbers start at byte 29, in the order serial, type, group, created, changed. Here
    // serial 4 and type 2 are given; the group comes from Own_Program_Group, and the absent dates
    // give "unbekannt".
    std::strcpy(reinterpret_cast<char*>(h) + 29, " 4 2");
    raw_part(h);
    // No number: skipped.
    std::memset(h, 0, sizeof h);
    // The position number 8 is there, but no numeric fields follow the name, and it is their
    // absence that makes the reader skip the part.
    std::memcpy(h, "  8  : ohne Nummer", 18);
    raw_part(h);
    // No terminators anywhere: read within its 100 bytes.
    std::memset(h, 'x', sizeof h);
    std::memcpy(h, "9    : ", 7);
    // No zero byte follows the last 1; the x after it is what ends the number.
    std::memcpy(h + 29, " 5 1 20 0 0 1", 13);
    raw_part(h);
    // An unknown type.
    Build_Position_Header([] {
        static DETAIL_POSITION d{};
        std::strcpy(d.number, "10");
        std::strcpy(d.name, "fremd");
        d.serial = 6, d.program_group = 77, d.type_number = 3;
        return &d;
    }(), h);
    raw_part(h);

    testing::internal::CaptureStdout();
    // Four parts were written; the one without numeric fields is not counted, while the one of
    // unknown type is.
    ASSERT_EQ(Read_Positions_Library(), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pos(77,3): Can't find corresponding icon\n"), std::string::npos) << out;

    DETAIL_POSITION* old = Position_Head;
    EXPECT_STREQ(old->number, "7    ");
    EXPECT_EQ(old->program_group, 20);
    EXPECT_EQ(old->type_number, 2);
    EXPECT_STREQ(old->created_text, "unbekannt");
    EXPECT_STREQ(old->changed_text, "unbekannt");
    // The name comes back padded with blanks, so only its beginning is compared.
    EXPECT_EQ(std::string(old->name).substr(0, 12), "Altposition ");
    DETAIL_POSITION* full = old->next;
    EXPECT_STREQ(full->number, "9    ");
    EXPECT_EQ(full->type_number, 1);
    EXPECT_EQ(std::strlen(full->name), 45u);
    DETAIL_POSITION* unknown = full->next;
    EXPECT_EQ(unknown->type, nullptr);
    // Serial 6 belongs to the position of unknown type, so such positions count towards the
    // highest serial too.
    EXPECT_EQ(Highest_Serial, 6);
    // It can still be deleted.
    EXPECT_EQ(Delete_Position_Part(unknown), 1);
    EXPECT_EQ(Count_Positions(), 2);
    Own_Program_Group = 0;
}

TEST_F(PositionsLibrary, DeleteAndCompactRenumbersPartsAndSideFiles) {
    // Types alternate 1, 2, 1, 2, 1. Part ids start at 0, so number "5" is part 4.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(Create_Position(Find_Verification_Type(20, 1 + i % 2), std::to_string(i + 1).c_str(), "Pos", 1), nullptr);
    // Work files of parts 1 and 4.
    trov_write_file("ABCD-.INP", "eins");
    DETAIL_POSITION* second = Position_Head->next;
    // Archiving stores the current ABCD-.INP in the given part. The same work file is then
    // rewritten for the tail, which gives the two parts different contents.
    ASSERT_EQ(Archive_Data_to_Lib(second), 1);
    trov_write_file("ABCD-.INP", "vier");
    ASSERT_EQ(Archive_Data_to_Lib(Position_Tail), 1);
    std::remove("ABCD-.INP");
    // Side files carry the part id in their name, so they have to follow when compaction renumbers
    // the parts.
    trov_write_file("ABCD0003.spf", "drei");
    trov_write_file("ABCD0004.spf", "vier");

    DETAIL_POSITION* fourth = Position_Head->next->next->next;
    ASSERT_EQ(fourth->part_id, 3);
    ASSERT_EQ(Delete_Position_Part(fourth), 1);
    EXPECT_FALSE(std::filesystem::exists("ABCD0003.spf"));
    ASSERT_EQ(Compact_Positions_Library(), 1);
    EXPECT_FALSE(std::filesystem::exists("ABCD#TMP"));
    EXPECT_FALSE(std::filesystem::exists("ABCD-.INP"));
    // Part 4 moved down to the freed id 3 and took its side file along: ABCD0004.spf became
    // ABCD0003.spf with its contents unchanged.
    EXPECT_EQ(trov_read_file("ABCD0003.spf"), "vier");
    EXPECT_FALSE(std::filesystem::exists("ABCD0004.spf"));
    EXPECT_EQ(Position_Tail->part_id, 3);

    int lib = QVELibOpen("ABCD#LIB", "ABCD-");
    ASSERT_GE(lib, 0);
    // Returns one more than the highest id: the four remaining parts are 0 to 3.
    EXPECT_EQ(QVELibMaxPartID(lib), 4);
    QVELibClose(lib);
    ASSERT_EQ(Read_Positions_Library(), 4);
    EXPECT_STREQ(Position_Tail->number, "5    ");
    // Reads the work data back through the new ids, which shows that the contents moved with their
    // headers.
    ASSERT_EQ(Extract_Data_from_Lib(Position_Tail), 1);
    EXPECT_EQ(trov_read_file("ABCD-.INP"), "vier");
    ASSERT_EQ(Extract_Data_from_Lib(Position_Head->next), 1);
    EXPECT_EQ(trov_read_file("ABCD-.INP"), "eins");
}

TEST_F(PositionsLibrary, FailedCompactionKeepsTheLibrary) {
    // All three share the number "1"; duplicates are accepted.
    for (int i = 0; i < 3; ++i) ASSERT_NE(Create_Position(Find_Verification_Type(20, 1), "1", "P", 1), nullptr);
    ASSERT_EQ(Delete_Position_Part(Position_Head), 1);
    const std::string before = trov_read_file("ABCD#LIB");
    // The new library cannot be made: a folder stands in its place.
    std::filesystem::create_directory("ABCD#TMP");
    // A file inside keeps the folder from being removed by a plain remove, which would work on an
    // empty one.
    trov_write_file("ABCD#TMP/x", "x");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Compact_Positions_Library(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Komprimierung abgebrochen"), std::string::npos) << out;
    // Compared inside EXPECT_TRUE so that a failure does not print the binary library.
    EXPECT_TRUE(trov_read_file("ABCD#LIB") == before);
    // The deleted position stays out of the list even though compaction never took place.
    EXPECT_EQ(Read_Positions_Library(), 2);
}

TEST_F(PositionsLibrary, AbortedRunIsRestoredOnce) {
    ASSERT_NE(Create_Position(Find_Verification_Type(20, 1), "1", "gesichert", 1), nullptr);
    ASSERT_EQ(Load_Positions(), 1); // takes the safety copy
    EXPECT_EQ(messages_shown, 0);
    ASSERT_TRUE(std::filesystem::exists("ABCD#OLD"));
    // The aborted run added a position that the safety copy lacks.
    ASSERT_NE(Create_Position(Find_Verification_Type(20, 2), "2", "verloren", 1), nullptr);
    // The copy ABCD#OLD is still there, which marks the previous run as aborted. The library is
    // put back from it, so one position remains, and a fresh copy is taken for the current run.
    ASSERT_EQ(Load_Positions(), 1);
    EXPECT_EQ(messages_shown, 1);
    EXPECT_EQ(last_title, "fataler Abbruch");
    EXPECT_STREQ(Position_Head->number, "1    ");
    EXPECT_TRUE(std::filesystem::exists("ABCD#OLD"));
    EXPECT_FALSE(std::filesystem::exists("ABCD#OLD$"));
    EXPECT_TRUE(trov_read_file("ABCD#OLD") == trov_read_file("ABCD#LIB"));
    // An orderly end removes the copy: the next start shows nothing.
    Remove_Safety_Copy();
    ASSERT_EQ(Load_Positions(), 1);
    EXPECT_EQ(messages_shown, 1);
}

TEST_F(PositionsLibrary, DetailsInfoListAndAdd) {
    ToolRun r = run_details_tool(project, "detailsinfo", {"add", "ABCD", "4 2", "Neue Position", "20", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = run_details_tool(project, "detailsinfo", {"add", "ABCD", "  ", "leer", "20", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Geben Sie bitte eine erkennbare Positionsnummer ein."), std::string::npos);
    // Type 0 names the group (20) itself and not a type in it, so the tool refuses it.
    r = run_details_tool(project, "detailsinfo", {"add", "ABCD", "5", "Gruppe", "20", "0"});
    EXPECT_EQ(r.status, 1);
    r = run_details_tool(project, "detailsinfo", {"list", "ABCD"});
    ASSERT_EQ(r.status, 0);
    // Part 0, serial 1 and a total of one position also show that the two refused calls stored
    // nothing.
    EXPECT_EQ(r.out, "part 0 serial 1 pair (20,2) number \"42   \" name \"Neue Position"
                     "                                \" created 1710000000 \"09.03.24 16:00\" changed 1710000000 "
                     "\"09.03.24 16:00\" type \"B\"\n1 Positionen\n");
    EXPECT_FALSE(std::filesystem::exists("ABCD#OLD"));
}

TEST_F(PositionsLibrary, RenameAndCopy) {
    DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 2), "7", "Original", 1);
    ASSERT_NE(p, nullptr);
    trov_write_file("ABCD-.INP", "Eingabe");
    trov_write_file("ABCD-.ERG", "Ergebnis");
    ASSERT_EQ(Archive_Data_to_Lib(p), 1);
    // Clears the work files so that any found after the copy could only come from Copy_Position.
    Delete_Work_Files();
    EXPECT_EQ(Rename_Position(p, "  ", "x"), 0);
    // The number is packed to "8a   " and the leading blanks of the name are dropped.
    ASSERT_EQ(Rename_Position(p, " 8 a", "   Umbenannt"), 1);
    DETAIL_POSITION* c = Copy_Position(p, "9", "Umbenannt (Kopie)", 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Selected_Position, c);
    EXPECT_FALSE(std::filesystem::exists("ABCD-.INP")); // no work files stay behind
    ASSERT_EQ(Read_Positions_Library(), 2);
    EXPECT_STREQ(Position_Head->number, "8a   ");
    EXPECT_EQ(std::string(Position_Head->name).substr(0, 10), "Umbenannt ");
    // The copy gets a serial of its own but keeps the type of its source.
    EXPECT_EQ(Position_Tail->serial, 2);
    EXPECT_EQ(Position_Tail->type_number, 2);
    ASSERT_EQ(Extract_Data_from_Lib(Position_Tail), 1);
    EXPECT_EQ(trov_read_file("ABCD-.INP"), "Eingabe");
    EXPECT_EQ(trov_read_file("ABCD-.ERG"), "Ergebnis");
    Delete_Work_Files();
}

// The two date texts of a position: "DD.MM.YY hh:mm" each, the change date
// converted on its own when it differs; 0 is "unbekannt".
TEST(PositionDates, EachDateHasItsOwnText) {
    EnvGuard tz{"TZ", "UTC"};
    struct Case {
        // 64 bits are needed: 4102444799, the last second of 2099, does not fit a signed 32-bit
        // number. The second case adds one day, one hour and one minute, so 28.05. 20:26 becomes
        // 29.05. 21:27.
        int64_t created, changed;
        const char* created_text;
        const char* changed_text;
    } cases[] = {
        {1780000000, 1780000000, "28.05.26 20:26", "28.05.26 20:26"},
        {1780000000, 1780000000 + 86400 + 3660, "28.05.26 20:26", "29.05.26 21:27"},
        {946684800, 4102444799, "01.01.00 00:00", "31.12.99 23:59"},
        {0, 1780000000, "unbekannt", "28.05.26 20:26"},
        {1780000000, 0, "28.05.26 20:26", "unbekannt"},
    };
    for (const Case& c : cases) {
        DETAIL_POSITION pos{};
        pos.created = c.created, pos.changed = c.changed;
        Update_Position_Dates(&pos);
        EXPECT_STREQ(pos.created_text, c.created_text) << c.created;
        EXPECT_STREQ(pos.changed_text, c.changed_text) << c.changed;
    }
}

// The numbers after the name are read as strtoll reads them, one after the
// other until one does not read: blanks and other white space, signs, long
// and overlong numbers, letters right after a number. Each header's
// serial, dates and count are those of a plain strtoll loop over it.
TEST(PositionHeader, NumbersReadAsStrtollReadsThem) {
    // A sign without a digit right after it stops the reading, so " 5 - 3 20" yields one number,
    // as does " 12abc". Values beyond 64 bits are clamped to the limit, and numbers after the
    // sixth are ignored.
    const char* const tails[] = {
        " 4 2",
        " 5 1 20 1700000000 1700000060 1",
        "\t5 1 20 1700000000 1700000000 1",
        " \v7 \f8 \r9 \n1700000001 11 1",
        " +5 -3 20 -0 -1700000000 1",
        " 5 - 3 20 0 0 1",
        " 5 +-3 20 0 0",
        " -",
        "",
        " x 1 2",
        " 12abc 3 20 0 0 1",
        " 123456789012345678 2 20 987654321098765432 -123456789012345678 1",
        " 1234567890123456789 2 20 9223372036854775807 -9223372036854775808 1",
        " 99999999999999999999 2 20 -99999999999999999999 000000000000000000042",
        " 7 2 20 1700000000 1700000000 1 8 9",
        "  \xA0" "5 1 20 0 0 1",
    };
    for (const char* tail : tails) {
        SCOPED_TRACE(tail);
        unsigned char h[POSITION_HEADER_SIZE] = {};
        std::memcpy(h, "12   : Position", 15);
        // Strictly less, so at least one zero byte remains behind the tail to stop strtoll inside
        // the buffer.
        ASSERT_LT(29 + std::strlen(tail), sizeof h);
        std::memcpy(h + 29, tail, std::strlen(tail));
        long long v[6] = {};
        int count = 0;
        for (const char* at = reinterpret_cast<const char*>(h) + 29; count < 6; ++count) {
            char* end = nullptr;
            const long long value = std::strtoll(at, &end, 10);
            // strtoll leaves end at the start when it finds no number; count then holds how many
            // were read before.
            if (end == at) break;
            v[count] = value;
            at = end;
        }
        DETAIL_POSITION pos{};
        ASSERT_EQ(Parse_Position_Header(h, &pos), count);
        // The serial is an int, so a longer value is compared after the same narrowing.
        if (count > 0) EXPECT_EQ(pos.serial, static_cast<int>(v[0]));
        // The change date is the fifth number, so both dates are checked only when at least five
        // were read.
        if (count > 4) {
            EXPECT_EQ(pos.created, v[3]);
            EXPECT_EQ(pos.changed, v[4]);
        }
    }
}

} // namespace poslib_test
