// The EN 1991 tables: definitions, values blocks by name, the slot choice,
// writing, saving, copying and freeing.
#include "nad_test_util.h"
#include "file_bytes_util.h"

#include <cstring>

namespace {

// Three small definitions: slot 1 (2 x 3), slot 8 (1 x 2), slot 9 (1 x 1);
// slot 4 with too many rows, slot 5 with a dangerous format.
const char DEFINITIONS[] =
    "Kommentar\n"
    "#TAB1\nWinddruck\nBemerkung eins\n10 20 110 80\n15 30 20 12\n3 2 %6.3f\n"
    "#TAB4\nZu gross\n-\n0 0 1 1\n0 0 1 1\n3 101 %6.3f\n"
    "#TAB5\nFormat\n-\n0 0 1 1\n2 3 4 5\n2 1 %s%n\n"
    "#TAB8\nProfil DE\n-\n0 0 1 1\n0 0 1 1\n2 1 %8.2e\n"
    "#TAB9\nProfil EC\n-\n0 0 1 1\n0 0 1 1\n1 1 %g\n"
    "#TAB11\nJenseits\n-\n0 0 1 1\n0 0 1 1\n1 1 %g\n";

// The name goes into the heading and the set name of table 1, and `first` is that table's first
// cell, so either shows which block was read: block("Nord", 1, 11) gives "Satz Nord" and 11.000.
// More than three decimals in `first` are rounded away.
std::string block(const char* name, int source, double first) {
    // snprintf cuts silently at 511 characters, so more tables or long names need a larger buffer.
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "#NAD\n%s\n%d\n\n~DATA\n1 1 2\n\n~TAB1\nSatz %s\n %6.3f  2.000  3.000\n  4.000  "
                  "5.000  6.000\n\n"
                  "~TAB3\nohne Definition\n 9.000\n\n~TAB8\nDE-Profil\n  0.500  "
                  "0.600\n\n~TAB9\nEC-Profil\n  0.700\n\n"
                  "~TAB99\n 12 0 1 2 3 4 5 6 7 8 9 10 11 12\n\n",
                  name, source, name, first);
    return buf;
}

class Ec1Tables : public NadInstall {
  protected:
    void SetUp() override {
        NadInstall::SetUp();
        put_file(data + "/NAD/BRAX-Tabs.def", to_crlf(DEFINITIONS));
        // The member has no initialiser. Without this, the null checks on undefined slots and the
        // freeing in TearDown would work on indeterminate pointers.
        std::memset(&tables, 0, sizeof tables);
    }
    void TearDown() override {
        Free_EC1_Tables(&tables);
        NadInstall::TearDown();
    }
    EC1_TABLES tables;
};

TEST_F(Ec1Tables, DefinitionsWithRangeAndFormatChecks) {
    testing::internal::CaptureStdout();
    // Six definitions are offered and four count: 1, 5, 8 and 9. Slot 4 is refused for its 101
    // rows, and 11 lies beyond the slots.
    EXPECT_EQ(Read_EC1_Table_Definitions(&tables), 4);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Tabelle 4"), std::string::npos);
    EXPECT_NE(said.find("%s%n"), std::string::npos);
    ASSERT_TRUE(tables.table[0]);
    EXPECT_STREQ(tables.table[0]->title, "Winddruck");
    EXPECT_STREQ(tables.table[0]->remark, "Bemerkung eins");
    EXPECT_EQ(tables.table[0]->columns, 3);
    EXPECT_EQ(tables.table[0]->rows, 2);
    // Offsets come from the two coordinate lines "10 20 110 80" and "15 30 20 12": 15 - 10 = 5
    // across and 30 - 20 = 10 down. The row pitch is the last number, 12, as it stands.
    EXPECT_EQ(tables.table[0]->first_dx, 5);
    EXPECT_EQ(tables.table[0]->first_dy, 10);
    EXPECT_EQ(tables.table[0]->row_pitch, 12);
    EXPECT_EQ(tables.table[0]->loaded, 0);
    EXPECT_EQ(tables.table[3], nullptr);
    ASSERT_TRUE(tables.table[4]);
    // A refused format does not cost the slot: "%s%n" is replaced by "%6.3f" and the definition
    // still counts.
    EXPECT_STREQ(tables.table[4]->number_format, "%6.3f");
    EXPECT_STREQ(tables.table[7]->number_format, "%8.2e");
    EXPECT_EQ(tables.table[9], nullptr);

    QVESetEnv("DATA", nullptr, 1);
    EC1_TABLES none{};
    EXPECT_EQ(Read_EC1_Table_Definitions(&none), 0);
}

TEST_F(Ec1Tables, BlocksByWholeNameAndTheirContents) {
    Read_EC1_Table_Definitions(&tables);
    // "No" stands last on purpose. A search by prefix would stop at "Nord" and give 11 instead of
    // 33. The line ahead of the first "#NAD" must be passed over.
    put_file(data + "/NAD/BRAX-Tabs.val", to_crlf("Quelle: Beispiel\n" + block("Nord", 1, 11) +
                                                  block("Nordost", 2, 22) + block("No", 1, 33)));
    EXPECT_EQ(Load_NAD_EC1_Tables(0, "Nord", &tables), 1);
    EXPECT_EQ(tables.source, 1);
    EXPECT_DOUBLE_EQ(tables.table[0]->values[0], 11);
    // Values lie row after row: with 3 columns, index 5 is row 1, column 2 (1 * 3 + 2), the 6.000
    // of the block.
    EXPECT_DOUBLE_EQ(tables.table[0]->values[5], 6);
    EXPECT_STREQ(tables.table[0]->data_set_name, "Satz Nord");
    EXPECT_EQ(tables.table[0]->loaded, 1);
    EXPECT_EQ(tables.table[2], nullptr); // ~TAB3 passed over
    EXPECT_DOUBLE_EQ(tables.table[7]->values[1], 0.6);
    EXPECT_DOUBLE_EQ(tables.table[8]->values[0], 0.7);
    // The block lists twelve switches; the ten checked here are the first ten, in order.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tables.snow_switch[i], i + 1);
    EXPECT_EQ(tables.fire_psi_index_variable, 1);
    EXPECT_EQ(tables.fire_psi_index_wind, 2);

    EXPECT_EQ(Load_NAD_EC1_Tables(0, "No", &tables), 1);
    EXPECT_DOUBLE_EQ(tables.table[0]->values[0], 33);
    // A name that is not found answers 0 and leaves the values of the last load in place, here the
    // 33.
    EXPECT_EQ(Load_NAD_EC1_Tables(0, "N", &tables), 0);
    EXPECT_DOUBLE_EQ(tables.table[0]->values[0], 33);

    // User blocks live under DRAM.
    put_file(dram + "/BRAX-NADs.def", block("Meins", 2, 44));
    // A first argument other than 0 reads the user file; a later test passes 5 to the same effect.
    EXPECT_EQ(Load_NAD_EC1_Tables(1, "Meins", &tables), 1);
    EXPECT_EQ(tables.source, 2);
    EXPECT_DOUBLE_EQ(tables.table[0]->values[0], 44);
}

TEST_F(Ec1Tables, SourceChoiceWritingAndSaving) {
    Read_EC1_Table_Definitions(&tables);
    put_file(data + "/NAD/BRAX-Tabs.val", block("EC-Standardparameter", 1, 1.5));
    EXPECT_EQ(Load_EC1_Standard_Tables(&tables), 1);
    // The argument counts from 0 and the field from 1: 1 gives source 2 and empties slot 9, 0
    // gives source 1 and empties slot 8. The definition of the emptied slot stays.
    Set_EC1_Table_Source(&tables, 1);
    EXPECT_EQ(tables.source, 2);
    EXPECT_EQ(tables.table[8]->loaded, 0);
    EXPECT_EQ(tables.table[8]->data_set_name, nullptr);
    EXPECT_EQ(tables.table[7]->loaded, 1);
    WriteStream w;
    Write_EC1_Tables(w, &tables);
    std::string text = w.text();
    // "~TAB9" is also the start of "~TAB99". Both searches end at the same place only if no block
    // for slot 9 was written before it.
    EXPECT_EQ(text.find("~TAB9"), text.find("~TAB99"));
    // Three decimals, although slot 8 is defined with "%8.2e": the number format of a definition
    // does not shape the written file.
    EXPECT_NE(text.find("~TAB8\nDE-Profil\n  0.500  0.600\n\n"), std::string::npos);
    // Twelve switches were read but ten are written, with the count adjusted to 10.
    EXPECT_EQ(text.substr(text.find("~TAB99")), "~TAB99\n 10 0 1 2 3 4 5 6 7 8 9 10\n\n");

    // A block read and written again gives the same bytes.
    std::string expected =
        "~DATA\n1 1 2\n\n~TAB1\nSatz X\n  7.000  2.000  3.000\n  4.000  5.000  6.000\n\n"
        "~TAB8\nDE-Profil\n  0.500  0.600\n\n~TAB99\n 10 0 1 0 1 0 0 0 0 0 0 1\n\n";
    EC1_TABLES again{};
    // Definitions have to come first, because a values block without a defined slot is skipped, as
    // ~TAB3 is above.
    Read_EC1_Table_Definitions(&again);
    ReadStream in(expected);
    Read_EC1_Tables(in, &again);
    WriteStream w2;
    Write_EC1_Tables(w2, &again);
    EXPECT_EQ(w2.text(), expected);
    Free_EC1_Tables(&again);

    // Saving: the first block anew, the next appended; the bytes read back.
    ASSERT_EQ(Save_EC1_User_Tables(0, "Eins", &tables), 1);
    ASSERT_EQ(Save_EC1_User_Tables(1, "Zwei", &tables), 1);
    std::string saved = file_bytes(dram + "/BRAX-NADs.def");
    // The 2 below each name is the source chosen above, not the 1 of the block that was loaded.
    EXPECT_EQ(saved, "#NAD\nEins\n2\n\n" + text + "#NAD\nZwei\n2\n\n" + text);
    ASSERT_EQ(Save_EC1_User_Tables(0, "Drei", &tables), 1);
    EXPECT_EQ(file_bytes(dram + "/BRAX-NADs.def"), "#NAD\nDrei\n2\n\n" + text);
    QVESetEnv("DRAM", nullptr, 1);
    EXPECT_EQ(Save_EC1_User_Tables(0, "Vier", &tables), 0);

    Set_EC1_Table_Source(&tables, 0);
    EXPECT_EQ(tables.source, 1);
    EXPECT_EQ(tables.table[7]->loaded, 0);
}

TEST_F(Ec1Tables, CopiesMarkUserValuesAndLeaveUnloadedSlots) {
    Read_EC1_Table_Definitions(&tables);
    put_file(data + "/NAD/BRAX-Tabs.val", block("Quelle", 2, 9.5));
    Load_NAD_EC1_Tables(0, "Quelle", &tables);
    Set_EC1_Table_Source(&tables, 1); // slot 9 unloaded
    EC1_TABLES copy{};
    Read_EC1_Table_Definitions(&copy);
    copy.source = 1;
    // Set beforehand, so that the copy has something to undo: the source has slot 9 unloaded, and
    // the flag here must fall back to 0.
    copy.table[8]->loaded = 1;
    Copy_EC1_Tables(&copy, &tables);
    // The target keeps its own source, 1, although the copied set has 2.
    EXPECT_EQ(copy.source, 1);
    // The set name "Satz Quelle" is not carried over; a fixed text marks the values as the user's.
    EXPECT_STREQ(copy.table[0]->data_set_name, "benutzerdefiniert, editierbar");
    EXPECT_DOUBLE_EQ(copy.table[0]->values[0], 9.5);
    EXPECT_EQ(copy.table[0]->loaded, 1);
    EXPECT_EQ(copy.table[8]->loaded, 0);
    EXPECT_EQ(copy.table[4]->loaded, 0); // defined, never loaded
    EXPECT_EQ(copy.snow_switch[9], 10);
    EXPECT_EQ(copy.fire_psi_index_wind, 2);
    // A null on either side must simply return; there is no expectation beyond not crashing.
    Copy_EC1_Tables(nullptr, &tables);
    Copy_EC1_Tables(&copy, nullptr);
    Free_EC1_Tables(&copy);
}

TEST_F(Ec1Tables, OverlongLinesAreReadWholeAndCut) {
    std::string title(300, 'T'), set(500, 'S');
    put_file(data + "/NAD/BRAX-Tabs.def",
             "#TAB2\n" + title + "\nBemerkung\n0 0 9 9\n1 1 2 2\n2 1 %5.2f\n");
    ASSERT_EQ(Read_EC1_Table_Definitions(&tables), 1);
    // 300 characters are cut to 199, but the rest of the line must still be consumed, or it would
    // turn up as the remark.
    EXPECT_EQ(std::strlen(tables.table[1]->title), 199u);
    EXPECT_STREQ(tables.table[1]->remark, "Bemerkung");
    EXPECT_EQ(tables.table[1]->columns, 2);
    // The 400-character name of the first block must not upset the search for the second.
    put_file(dram + "/BRAX-NADs.def", "#NAD\n" + std::string(400, 'N') +
                                          "\n1\n#NAD\nLang\n2\n~TAB2\n" + set + "\n 1.5 2.5\n");
    EXPECT_EQ(Load_NAD_EC1_Tables(5, "Lang", &tables), 1);
    EXPECT_EQ(std::strlen(tables.table[1]->data_set_name), 299u);
    // If the cut-off part of the set name were left in the stream, it would be read in place of
    // the numbers.
    EXPECT_DOUBLE_EQ(tables.table[1]->values[1], 2.5);
}

TEST(Standards, NamesAndEditions) {
    struct Case {
        unsigned code;
        int edition, short_form;
        const char* text;
    } cases[] = {
        {4, 0, 0, "DIN EN 1992-1-1 (EC 2, Hochbau)"},
        {4, 1, 0, "DIN EN 1992-1-1 (EC 2, Hochbau, 1.11)"},
        {4, 0, 1, "EC 2"},
        {4, 1, 1, "EC 2 (1.11)"},
        {1, 1, 1, "DIN 1045-1 (7.01)"},
        {1, 1, 0, "DIN 1045-1 (7.01) mit Ber.2 (6.05)"},
        {16, 1, 0, "DIN 18800 (11.08)"},
        {25, 1, 0, "DIN 18800 (11.08)"},
        {3, 0, 1, "\x99N B 4700"},
        {13, 0, 0, "DIN EN 1993-1-8 (EC 3, Anschl\x81sse)"},
        {29, 1, 1, "EC 9-1-1 (3.14)"},
        {30, 1, 0, ""},
        {14, 0, 0, ""},
        {33, 0, 1, ""},
    };
    // Codes without a name give an empty string, not null, which EXPECT_STREQ would tell apart.
    // Umlauts are single bytes of the DOS code page, such as \x81.
    for (const Case& c : cases)
        EXPECT_STREQ(Get_Standard_Name(c.code, c.edition, c.short_form), c.text) << c.code;
}

TEST(SectionCopies, ParametersMoveBookkeepingStays) {
    Doc from = standard_doc("Deutschland");
    from->ec0.version = 5;
    from->ec0.building_psi[8][0] = 0.55;
    from->ec2.version = 18;
    from->ec2.alpha_cc = 0.85;
    // Nonzero here, so that the zeros expected in the copy prove these two fields are left out.
    from->ec2.value_v1 = 3;
    from->ec2.value_token = 4;
    from->ec3.na_switch = 1;
    from->ec3.part1.gamma_M1 = 1.1;
    from->ec3.part1.version = 2;
    from->ec5.version = 9;
    from->ec5.kmod[1][1] = 0.66;
    from->ec6.na_switch = 1;
    from->ec6.gamma_M[2] = 1.7;
    from->ec9.version = 2;
    from->ec9.gamma_Ma = 2.5;

    Doc to = standard_doc("Kopie von Deutschland");
    Copy_EC0_Params(&to->ec0, &from->ec0);
    Copy_EC2_Params(&to->ec2, &from->ec2);
    Copy_EC3_Params(&to->ec3, &from->ec3);
    Copy_EC5_Params(&to->ec5, &from->ec5);
    Copy_EC6_Params(&to->ec6, &from->ec6);
    Copy_EC9_Params(&to->ec9, &from->ec9);
    // The target's versions do not take over those of the source: 5, 18, 2, 9 and 2 there, against
    // 0, 1, 4, 17 and 3 here.
    EXPECT_EQ(to->ec0.version, 0);
    EXPECT_DOUBLE_EQ(to->ec0.building_psi[8][0], 0.55);
    EXPECT_EQ(to->ec2.version, 1);
    EXPECT_DOUBLE_EQ(to->ec2.alpha_cc, 0.85);
    EXPECT_DOUBLE_EQ(to->ec2.value_v1, 0);
    EXPECT_DOUBLE_EQ(to->ec2.value_token, 0);
    EXPECT_STREQ(to->ec2.joint_name[3], "sehr glatt");
    EXPECT_EQ(to->ec3.na_switch, 0);
    EXPECT_EQ(to->ec3.part1.version, 4);
    EXPECT_DOUBLE_EQ(to->ec3.part1.gamma_M1, 1.1);
    EXPECT_EQ(to->ec5.version, 17);
    EXPECT_DOUBLE_EQ(to->ec5.kmod[1][1], 0.66);
    // Unlike the switch of EC3, this one is copied.
    EXPECT_EQ(to->ec6.na_switch, 1);
    EXPECT_DOUBLE_EQ(to->ec6.gamma_M[2], 1.7);
    EXPECT_EQ(to->ec9.version, 3);
    EXPECT_DOUBLE_EQ(to->ec9.gamma_Ma, 2.5);
    Copy_EC2_Params(nullptr, &from->ec2);
    Copy_EC9_Params(&to->ec9, nullptr);
}

} // namespace
