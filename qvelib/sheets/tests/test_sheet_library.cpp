// The sheet-contents library: the record of a fixed sheet against a
// reviewed golden file, saving and loading through a key file, records that
// do not fit the sheet (another member sequence, an early end, counts the
// record cannot hold), and the copy action driven through its sheets:
// save, save again, load, rename onto a taken name, delete, no DRAM.
#include "sheet_events_util.h"

#include "qvekey.h"
#include "qvelayoutcheck.h"
#include "qvetabel.h"

#include "plat/text.h"

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>

namespace {

// Each test gets a scratch DRAM folder, the library name TABDEMO and a sheet whose members write
// straight into the fixture's own fields, so a load can be checked by reading those fields. A
// typical test calls build, saves, spoils the values with change_everything, loads and compares.
// Input for the library sheets is queued as stages, each waiting for a condition on PS_Level or on
// the edited text. It has to be queued before the call that opens the sheets, because that call
// returns only once they are closed.
class SheetLibrary : public SheetTest {
  protected:
    // dram is the folder made for the test, old_dram the value the environment had before it.
    // had_dram keeps an unset variable apart from an empty one, so that TearDown can restore
    // either state.
    std::string dram, old_dram;
    bool had_dram = false;
    void SetUp() override {
        SheetTest::SetUp();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        dram = dir + "/dram";
        std::filesystem::create_directories(dram);
        had_dram = plat_env_get("DRAM", old_dram);
        plat_env_set("DRAM", dram.c_str());
        Set_Libname_of_PS("TABDEMO");
        // The message text outlives the message sheet, and several tests read it as proof that a
        // message did or did not appear, so it must start out empty.
        PS_Tabel_Last_Message[0] = 0;
    }
    void TearDown() override {
        FlushQVEMessageQueue();
        // Stages a failed test did not use up would otherwise be played into the next test's
        // sheets.
        sheet_input_stages().clear();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        Set_Libname_of_PS(nullptr);
        plat_env_set("DRAM", had_dram ? old_dram.c_str() : nullptr);
        SheetTest::TearDown();
    }

  public:
    // The fixed sheet: a float field, a text field of width 10, a check
    // box, two radio buttons, an info text, a string list, a table with a
    // number and a text column, after the title bar (member 0); one more
    // check box in front with `extra`, a float field left out of the
    // record with `dont_copy`.
    double f = 2.5, skipped = 4;
    int extra_check = 0;
    // 18 characters in a buffer of 20, while the field built on it is 10 wide: "Stahlbeton"
    // belongs to the field and "-Traeger" lies behind it.
    char text[20] = "Stahlbeton-Traeger";
    int check = 1, radio = 2, selection = 1;
    // Handles that build sets anew; table_text and change_everything work on the sheet built last.
    int table = -1, numbers = -1, texts = -1;
    // The order of the calls is the member sequence, and with it the layout of the record. Without
    // `extra` the float field is member 1 and the text field member 2; adding, moving or resizing
    // a member shifts the offsets used in RecordsThatDoNotFitTable and changes the golden record.
    // The sheet is left active for the caller.
    void build(bool extra = false, bool dont_copy = false) {
        Define_Prop_Sheet(100, 100, 600, 500, 1, 1, "Probe", 16, 1);
        // In front, the check box takes the place of the float field as member 1 and moves each
        // later member up by one, so an older record disagrees at its first member after the title
        // bar.
        if (extra)
            Add_Logical_Button_to_PS(120, 140, 1, 0, &extra_check, nullptr, nullptr,
                                     &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
        Add_Float_to_PS(120, 170, 8, "%8.2f", 1, 0, &f);
        Add_Text_to_PS(120, 200, 10, -1, 0, text);
        Add_Logical_Button_to_PS(120, 230, 1, 0, &check, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                 &CHBOX_BUTTON_LAYOUT);
        // Both buttons share the variable radio and stand for its values 1 and 2, so the starting
        // value 2 means the second button.
        Add_Alternativ_Button_to_PS(120, 260, 1, 0, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &radio);
        Add_Alternativ_Button_to_PS(150, 260, 1, 0, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &radio);
        Add_Info_to_PS(120, 290, 1, 0, "Info");
        int list = Add_Stringlist_to_PS(300, 140, 1, 0, 8, 3, 3, &selection);
        Fill_Stringlist_of_PS(list, 1, "eins");
        Fill_Stringlist_of_PS(list, 1, "zwei");
        table = Add_Tabel_to_PS(0, 4, -1);
        numbers = Add_Doub_Column_to_Tabel(300, 250, 1, table, 6, "%6.2f", 0.0);
        texts = Add_Text_Column_to_Tabel(370, 250, 1, table, 4);
        Fill_Doub_Column_of_Tabel(numbers, 1.5);
        Fill_Doub_Column_of_Tabel(numbers, -2.25);
        Fill_Text_Column_of_Tabel(texts, "ab");
        Fill_Text_Column_of_Tabel(texts, "cdef");
        // Added last, so that the offsets of the other members are the same with and without it.
        if (dont_copy) {
            int d = Add_Float_to_PS(120, 320, 8, "%8.2f", 1, 0, &skipped);
            Set_DontCopyFlag_PS(d);
        }
        Activate_Prop_Sheet();
    }
    // The bytes are copied with their explicit length, since a record contains zero bytes that
    // would end a C string. The buffer belongs to the caller and is released with free.
    std::string record() {
        unsigned char* data = nullptr;
        int n = 0;
        PS_Sheet_Record(&data, &n);
        std::string out(reinterpret_cast<char*>(data), size_t(n));
        std::free(data);
        return out;
    }
    // One "number/text " group per line of the table. The numbers come out with the six decimals
    // of std::to_string and the texts are padded to the column width of 4, so "ab" appears as "ab"
    // with two blanks and then the separating one. An empty table gives an empty string.
    std::string table_text() {
        Re_Check_Tabel(table);
        std::string out;
        for (int i = 0; i < Inquire_Tabel_Length(table); ++i)
            out += std::to_string(Get_Doub_Column_of_Tabel(numbers, i)) + "/" +
                   Get_Text_Column_of_Tabel(texts, i) + " ";
        return out;
    }
    // The sheet's record saved as entry "Probe" of type 3 in DRAM\TEST,
    // which stays open.
    void save_probe(int* file, QVE_KEY_DATA* kd) {
        *file = QVEKeyFileOpen((dram + "\\TEST").c_str());
        // A failed ASSERT leaves only this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. The caller also has to close the file.
        ASSERT_GE(*file, 0);
        ASSERT_EQ(QVEKeyFileNew(*file, 3, "Probe", kd), 0);
        Save_Prop_Sheet_Contents(*kd);
    }
    void change_everything() {
        f = 0, check = 0, radio = 1, selection = 0;
        // Exactly the field's 10 characters and no terminating zero: "-Traeger" stays behind them,
        // and SaveAndLoadThroughTheKeyFile checks that loading leaves it alone.
        std::memcpy(text, "xxxxxxxxxx", 10);
        Destroy_Tabel_Contents(table);
        Fill_Doub_Column_of_Tabel(numbers, 7);
        Fill_Text_Column_of_Tabel(texts, "zz");
        Re_Check_Tabel(table);
    }
};

// Where the library sheet lies (around the screen's centre until moved).
constexpr int LX = 512 - 184, LY = 384 - 69;

// Compares the record byte for byte. The sheet is built with the extra float field flagged as not
// copied, so the golden also shows that such a member leaves no trace.
TEST_F(SheetLibrary, RecordEqualsTheGolden) {
    build(false, true);
    std::string got = record();
    std::ifstream in(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/sheet_record.bin",
                     std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a missing or empty golden is written, so an existing one has to be removed before it
    // can be renewed. The run that writes it still fails, because `want` was read before and stays
    // empty; the next run compares.
    if (want.empty() && std::getenv("TROVWRITEGOLDEN"))
        std::ofstream(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/sheet_record.bin",
                      std::ios::binary)
            << got;
    EXPECT_EQ(got, want);
    // The text field keeps only its width; the member left out is not there.
    EXPECT_NE(got.find("Stahlbeton"), std::string::npos);
    EXPECT_EQ(got.find("Stahlbeton-"), std::string::npos);
}

TEST_F(SheetLibrary, SaveAndLoadThroughTheKeyFile) {
    build();
    int file = -1;
    QVE_KEY_DATA kd;
    ASSERT_NO_FATAL_FAILURE(save_probe(&file, &kd));
    change_everything();
    // The activity is part of the record too: the text field was saved with -1, and the load has
    // to bring that back over the 1 set here.
    member(2).activity = 1;
    // Looks the entry up afresh, so the load works from the key found by type and name and not
    // from the one the save returned.
    ASSERT_EQ(QVEKeyFileSearch(file, 3, "Probe", &kd), 0);
    Load_Prop_Sheet_Contents(kd);
    QVEKeyFileClose(file);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(std::string(text, 10), "Stahlbeton");
    EXPECT_EQ(std::string(text + 10), "-Traeger"); // the rest of the buffer as it was
    EXPECT_EQ(check, 1);
    EXPECT_EQ(radio, 2);
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(member(2).activity, -1);
    EXPECT_EQ(table_text(), "1.500000/ab   -2.250000/cdef ");
    EXPECT_EQ(std::string(PS_Tabel_Last_Message), "");
}

// One way to spoil a record and the state expected after loading it. `damage` receives the intact
// record and returns the spoiled one.
struct BadRecord {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    // Shows how far the load got: 2.5 if the float field was reached, 0 from change_everything if
    // it stopped before.
    double want_f;
    std::string want_table;
};

// Loading goes member by member, and what was read before the fault stays. A cut at byte 28 is 4
// bytes into the text field, so the float is back while the table still has its old line. A cut at
// 123 is 5 bytes into the first number cell: by then the old line is gone, and the table must end
// up empty, not half filled.
TEST_F(SheetLibrary, RecordsThatDoNotFitTable) {
    build();
    const std::string good = record();
    // Offsets: title bar 0 (8 bytes), float field 8 (16), text field 24
    // (18), check box 42 (12), radios 54 and 66, info 78 (8), list 86 (12),
    // table 98 (8), number column 106: type, activity, N at 114, cells
    // from 118.
    auto with32 = [](std::string s, size_t at, int32_t v) {
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    const BadRecord cases[] = {
        {"a record that ends inside the text field keeps the float", [](const std::string& s) { return s.substr(0, 28); },
         2.5, "7.000000/zz   "},
        {"a record that ends inside a column's cells", [](const std::string& s) { return s.substr(0, 123); },
         2.5, ""},
        {"a count the record cannot hold", [&](const std::string& s) { return with32(s, 114, 1000000); },
         2.5, ""},
        {"a negative count", [&](const std::string& s) { return with32(s, 114, -1); }, 2.5, ""},
        {"another member type in front loads nothing", [&](const std::string& s) { return with32(s, 8, 2); },
         0, "7.000000/zz   "},
        {"an empty record", [](const std::string&) { return std::string(); }, 0, "7.000000/zz   "},
    };
    for (const BadRecord& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case, since the case before may have loaded the float or emptied the
        // table.
        change_everything();
        std::string bad = c.damage(good);
        EXPECT_EQ(PS_Load_Sheet_Record(reinterpret_cast<const unsigned char*>(bad.data()), int(bad.size())), 0);
        EXPECT_EQ(f, c.want_f);
        EXPECT_EQ(table_text(), c.want_table);
    }
    // The intact record must still load after all the failed attempts, which shows that they left
    // the sheet and its table usable.
    change_everything();
    EXPECT_EQ(PS_Load_Sheet_Record(reinterpret_cast<const unsigned char*>(good.data()), int(good.size())), 1);
    EXPECT_EQ(table_text(), "1.500000/ab   -2.250000/cdef ");
}

// The second sheet repeats the member sequence of build, so the types agree all the way and only
// the count can stop the load. The record holds two lines and the new table takes one; the table
// has to stay empty instead of receiving the first line.
TEST_F(SheetLibrary, AColumnCountAboveTheTablesLimitIsRefused) {
    build();
    std::string rec = record();
    Undefine_Prop_Sheet();
    Define_Prop_Sheet(100, 100, 600, 500, 1, 1, "Probe", 16, 1);
    Add_Float_to_PS(120, 170, 8, "%8.2f", 1, 0, &f);
    Add_Text_to_PS(120, 200, 10, -1, 0, text);
    Add_Logical_Button_to_PS(120, 230, 1, 0, &check, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    Add_Alternativ_Button_to_PS(120, 260, 1, 0, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &radio);
    Add_Alternativ_Button_to_PS(150, 260, 1, 0, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &radio);
    Add_Info_to_PS(120, 290, 1, 0, "Info");
    Add_Stringlist_to_PS(300, 140, 1, 0, 8, 3, 3, &selection);
    table = Add_Tabel_to_PS(0, 4, 1); // one line at most
    numbers = Add_Doub_Column_to_Tabel(300, 250, 1, table, 6, "%6.2f", 0.0);
    texts = Add_Text_Column_to_Tabel(370, 250, 1, table, 4);
    Activate_Prop_Sheet();
    EXPECT_EQ(PS_Load_Sheet_Record(reinterpret_cast<const unsigned char*>(rec.data()), int(rec.size())), 0);
    EXPECT_EQ(Inquire_Tabel_Length(table), 0);
}

// The record has a float field where the rebuilt sheet has its extra check box. Neither variable
// may change, and the user gets a message.
TEST_F(SheetLibrary, VersionMessageOnAnotherMemberSequence) {
    build();
    int file = -1;
    QVE_KEY_DATA kd;
    ASSERT_NO_FATAL_FAILURE(save_probe(&file, &kd));
    Undefine_Prop_Sheet();
    build(true);
    f = 0;
    SheetInput in;
    // Queued before the load, which opens the message itself on level 1, above the test's sheet on
    // level 0.
    in.then(true, [] { return PS_Level == 1 && PS_Stack[1].activated != 0; }).key("Return");
    ASSERT_EQ(QVEKeyFileSearch(file, 3, "Probe", &kd), 0);
    Load_Prop_Sheet_Contents(kd);
    QVEKeyFileClose(file);
    // rfind from position 0 is a test for the beginning only; the rest of the message is left
    // open.
    EXPECT_EQ(std::string(PS_Tabel_Last_Message).rfind("Versions-Synchronisationsfehler:\n", 0), 0u);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(extra_check, 0);
}

// ---- the copy action through its sheets ----

bool library_open() { return PS_Level == 1 && PS_Stack[1].activated != 0; }
// Together with text_done this brackets the typing: keys are sent only once a text is being
// edited, and the next button is clicked only once the editing has ended.
bool editing_text() { return PS_Edit_Text != nullptr; }
bool text_done() { return PS_Edit_Text == nullptr; }

// Saves the sheet's contents under the name through the library sheet.
void save_as(const char* name) {
    // Static, so the name outlives this function, whose stages are played later. The next call
    // overwrites it, so each save_as is followed by its run before the next one.
    static std::string s_name;
    s_name = name;
    SheetInput in;
    in.then(false, library_open).click(LX + 83 + 30, LY + 44 + 8);
    in.then(false, editing_text).key("F5").text(s_name).key("Return");
    in.then(false, text_done).click(LX + 329 + 8, LY + 110 + 8);
}

// Where the organiser and the rename sheet lie.
constexpr int OX = 512 - 50 - 149, OY = 384 - 50 - 60, RX = 512 + 30 - 138, RY = 384 - 55;

// Renames the organiser's first entry to the name: the organiser, its rename
// button, the new name typed and confirmed with the rename sheet's OK.
void rename_first_to(SheetInput& in, const char* name) {
    static std::string s_name;
    s_name = name;
    in.then(false, library_open).click(LX + 177 + 8, LY + 110 + 8);
    in.then(false, [] { return PS_Level == 2 && PS_Stack[2].activated != 0; })
        .click(OX + 129 + 8, OY + 91 + 8);
    in.then(false, [] { return PS_Level == 3 && PS_Stack[3].activated != 0; })
        .click(RX + 14 + 30, RY + 44 + 8);
    in.then(false, editing_text).key("F5").text(s_name).key("Return");
    in.then(false, text_done).click(RX + 237 + 8, RY + 81 + 8);
}

// Counts the entries of one type in the file of the library TABDEMO, the name set in SetUp. The
// file is closed again before the next library run.
int entries(const std::string& dram, int type) {
    int file = QVEKeyFileOpen((dram + "\\TABDEMO").c_str());
    int n = QVEKeyFileNoOfTypeKeys(file, type);
    QVEKeyFileClose(file);
    return n;
}

// Saving under a name already present replaces the entry: the count stays 1 after the second run.
// The argument 1 of the run is the type the entries are stored under, so type 2 stays empty.
TEST_F(SheetLibrary, SaveTwiceKeepsOneEntryAndLoadBringsItBack) {
    build();
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    EXPECT_TRUE(std::filesystem::exists(dram + "/TABDEMO.KEY"));
    EXPECT_EQ(entries(dram, 1), 1);
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    EXPECT_EQ(entries(dram, 1), 1);
    EXPECT_EQ(entries(dram, 2), 0);
    change_everything();
    // Load mode, the first entry, OK.
    SheetInput in;
    in.then(false, library_open).click(LX + 11 + 5, LY + 75 + 5);
    // Member 5 is the list of entries. Its activity turning 1 shows that load mode has taken
    // effect; OK pressed earlier would still act in save mode. No entry is clicked, so the first
    // one is loaded.
    in.then(false, [] { return PS_Level == 1 && PS_Stack[1].members[5].activity == 1; })
        .click(LX + 329 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(table_text(), "1.500000/ab   -2.250000/cdef ");
}

// OK without a name opens a message on level 2 and then returns to the library sheet, which has to
// be cancelled.
TEST_F(SheetLibrary, AnEmptyNameIsAskedFor) {
    build();
    SheetInput in;
    in.then(false, library_open).click(LX + 329 + 8, LY + 110 + 8);
    in.then(true, [] { return PS_Level == 2 && PS_Stack[2].activated != 0; }).key("Return");
    // Level 1 alone would not tell this state from the sheet's first opening; the message text,
    // which stays after the message closes, does.
    in.then(false, [] { return PS_Level == 1 && PS_Tabel_Last_Message[0] != 0; })
        .click(LX + 13 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    // The message contains a letter outside ASCII, so the expected text goes through CP850 before
    // the comparison.
    EXPECT_EQ(std::string(PS_Tabel_Last_Message),
              CP850("Zur Speicherung der Daten\nmuß eine Bezeichnung\nangegeben werden.\n"));
    EXPECT_EQ(entries(dram, 1), 0);
}

// Two entries exist, and renaming the first to the name of the second must leave both in place.
TEST_F(SheetLibrary, RenameOntoATakenNameIsRefused) {
    build();
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    save_as("Zweite");
    Run_Prop_Sheet_Library(1);
    ASSERT_EQ(entries(dram, 1), 2);
    SheetInput in;
    rename_first_to(in, "Zweite");
    // The refusal opens on level 3, the same level as the rename sheet, so the title has to tell
    // them apart. Otherwise Return could go to the rename sheet while it is still open.
    in.then(false, [] { return PS_Level == 3 && PS_Stack[3].activated != 0 && std::strcmp(PS_Stack[3].title, "NEUE BEZEICHNUNG") != 0; })
        .key("Return");
    in.then(false, [] { return PS_Level == 2 && PS_Tabel_Last_Message[0] != 0; })
        .click(OX + 254 + 8, OY + 91 + 8);
    in.then(false, [] { return PS_Level == 1; }).click(LX + 13 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    EXPECT_EQ(std::string(PS_Tabel_Last_Message),
              CP850("Sorry:\nDie Umbenennung ist\nzur Zeit nicht möglich.\n"));
    EXPECT_EQ(entries(dram, 1), 2);
}

TEST_F(SheetLibrary, RenameGivesTheEntryItsNewName) {
    build();
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    SheetInput in;
    rename_first_to(in, "Neu");
    in.then(false, [] { return PS_Level == 2; }).click(OX + 254 + 8, OY + 91 + 8);
    in.then(false, [] { return PS_Level == 1; }).click(LX + 13 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    // The message was cleared in SetUp, so an empty text here means that neither the save nor the
    // rename raised one.
    EXPECT_EQ(PS_Tabel_Last_Message[0], 0) << PS_Tabel_Last_Message;
    int file = QVEKeyFileOpen((dram + "\\TABDEMO").c_str());
    ASSERT_GE(file, 0);
    QVE_KEY_DATA kd;
    EXPECT_EQ(QVEKeyFileSearch(file, 1, "Neu", &kd), 0);
    // The old name must be gone as well: a rename that only added a copy would pass the search for
    // "Neu".
    EXPECT_NE(QVEKeyFileSearch(file, 1, "Probe", &kd), 0);
    EXPECT_EQ(QVEKeyFileNoOfTypeKeys(file, 1), 1);
    QVEKeyFileClose(file);
    // The renamed entry loads like the saved one.
    change_everything();
    SheetInput load;
    load.then(false, library_open).click(LX + 11 + 5, LY + 75 + 5);
    load.then(false, [] { return PS_Level == 1 && PS_Stack[1].members[5].activity == 1; })
        .click(LX + 329 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(table_text(), "1.500000/ab   -2.250000/cdef ");
}

// The drop-down beside the name field: the list opens over the field and a
// chosen entry's name goes into the field.
std::string g_field_after_drop;
// Two entries are needed, so that the chosen name, the first, differs from the one saved last.
TEST_F(SheetLibrary, TheDropDownPutsAnEntrysNameIntoTheField) {
    // The height of a closed string list of the library's kind.
    Define_Prop_Sheet(100, 100, 600, 500, 1, 1, "Mass", 4, 1);
    int sel = 0;
    int probe = Add_Stringlist_to_PS(100, 100, 1, 0, 30, 10, 2, &sel);
    // Measured on a sheet that is never activated, because the row to click depends on the height
    // of the closed list. The sheet is removed before build makes the real one.
    static int s_h;
    s_h = member(probe).y2 - member(probe).y1;
    Undefine_Prop_Sheet();
    build();
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    save_as("Zweite");
    Run_Prop_Sheet_Library(1);
    ASSERT_EQ(entries(dram, 1), 2);
    // Row 0 of the list opened at the field (LX + 83, LY + 44): the first
    // entry, not the name saved last.
    const int row0 = LY + 44 + s_h + 1 + PS_Char_Height + 1 - 3 - 4;
    g_field_after_drop.clear();
    // The open list lies over the field and its button alone: the layout
    // check finds nothing on the sheet.
    const bool started = !PS_Layout_Check_On();
    if (started) PS_Layout_Check_Start(nullptr);
    const size_t found_before = PS_Layout_Check_Findings().size();
    SheetInput in;
    in.then(false, library_open).click(LX + 337 + 8, LY + 47 + 8);
    in.then(false, [] { return PS_Level == 1 && PS_Stack[1].members[5].activity == 1; })
        .click(LX + 83 + 30, row0);
    // This condition also does work: once the list is closed again (activity -1) it copies the
    // text of member 3, the name field. That has to happen before the click cancels the sheet.
    in.then(false, [] {
          if (PS_Level != 1 || PS_Stack[1].members[5].activity != -1) return false;
          const PS_TEXT* t = static_cast<const PS_TEXT*>(PS_Stack[1].members[3].data);
          g_field_after_drop = t->text ? t->text : t->work;
          return true;
      }).click(LX + 13 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    // The field pads its text with blanks: 5 letters and 24 blanks make 29 characters.
    EXPECT_EQ(g_field_after_drop, "Probe" + std::string(24, ' '));
    const std::vector<std::string>& found = PS_Layout_Check_Findings();
    EXPECT_EQ(std::vector<std::string>(found.begin() + long(found_before), found.end()), std::vector<std::string>());
    if (started) PS_Layout_Check_Stop();
}

TEST_F(SheetLibrary, DeletingAsksFirst) {
    build();
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    SheetInput in;
    in.then(false, library_open).click(LX + 177 + 8, LY + 110 + 8);
    in.then(false, [] { return PS_Level == 2 && PS_Stack[2].activated != 0; })
        .click(OX + 179 + 8, OY + 91 + 8);
    // The question opens above the organiser on level 3, and Return confirms it.
    in.then(true, [] { return PS_Level == 3 && PS_Stack[3].activated != 0; }).key("Return");
    // The last entry gone, the organiser closes; cancel the library sheet.
    in.then(false, [] { return PS_Level == 1; }).click(LX + 13 + 8, LY + 110 + 8);
    Run_Prop_Sheet_Library(1);
    EXPECT_TRUE(sheet_input_stages().empty());
    EXPECT_EQ(std::string(PS_Tabel_Last_Message),
              CP850("Der ausgewählte Eintrag\nsoll gelöscht werden?\n"));
    EXPECT_EQ(entries(dram, 1), 0);
}

// Each case must end with the same message and without the library sheet: only the Return for the
// message is queued, and nothing would close a further sheet.
TEST_F(SheetLibrary, NoAccessTable) {
    struct Case {
        const char* name;
        // Only null or not null matters; for any other value the test's own folder is set, not
        // this text.
        const char* dram_value; // null: unset
        const char* library;
    } cases[] = {
        {"no DRAM", nullptr, "TABDEMO"},
        {"a library name with a folder", "set", "../TABDEMO"},
        {"a library name with a backslash", "set", "a\\b"},
        {"a library name with a drive", "set", "C:X"},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat_env_set("DRAM", c.dram_value ? dram.c_str() : nullptr);
        Set_Libname_of_PS(c.library);
        PS_Tabel_Last_Message[0] = 0;
        SheetInput in;
        in.then(true, [] { return PS_Level == 1 && PS_Stack[1].activated != 0; }).key("Return");
        Run_Prop_Sheet_Library(1);
        EXPECT_EQ(std::string(PS_Tabel_Last_Message),
                  "Auf die Datei zur Speicherung der\nEigenschaftsblatt-Inhalte kann\nzur Zeit nicht "
                  "zugegriffen werden.\n");
        EXPECT_TRUE(sheet_input_stages().empty());
        // Keeps a stage left over from a failed case out of the next one.
        sheet_input_stages().clear();
    }
    // Checked once after all the cases: no key file may have appeared in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dram));
}

// ---- pictures ----

std::string g_library_shot;
bool g_library_taken = false;
// Takes the top sheet with its shadow once the condition holds.
bool shoot_when(bool holds) {
    if (!holds) return false;
    const PROP_SHEET& t = PS_Stack[PS_Level];
    write_region_png(g_library_shot, t.x1, t.y1, t.x2 + 9, t.y2 + 9);
    return g_library_taken = true;
}

TEST_F(SheetLibrary, PicturesEqualTheGoldens) {
    build();
    // An entry is saved first, so that the load and organiser pictures show a filled list.
    save_as("Probe");
    Run_Prop_Sheet_Library(1);
    struct Shot {
        const char* golden;
        std::function<void(SheetInput&)> input;
    } shots[] = {
        {"library/sichern.png",
         [](SheetInput& in) {
             // The same point as the cancel click elsewhere, LX + 13 + 8 and LY + 110 + 8, so
             // taking the pictures changes no entry.
             in.then(false, [] { return shoot_when(library_open()); }).click(LX + 21, LY + 118);
         }},
        {"library/laden.png",
         [](SheetInput& in) {
             in.then(false, library_open).click(LX + 11 + 5, LY + 75 + 5);
             in.then(false, [] {
                 return shoot_when(PS_Level == 1 && PS_Stack[1].members[5].activity == 1);
             }).click(LX + 21, LY + 118);
         }},
        {"library/organisieren.png",
         [](SheetInput& in) {
             in.then(false, library_open).click(LX + 177 + 8, LY + 110 + 8);
             in.then(false, [] { return shoot_when(PS_Level == 2 && PS_Stack[2].activated != 0); })
                 .click(OX + 254 + 8, OY + 91 + 8);
             in.then(false, [] { return PS_Level == 1; }).click(LX + 21, LY + 118);
         }},
    };
    for (const Shot& sh : shots) {
        SCOPED_TRACE(sh.golden);
        g_library_shot = dir + "/shot.png";
        g_library_taken = false;
        SheetInput in;
        sh.input(in);
        Run_Prop_Sheet_Library(1);
        EXPECT_TRUE(sheet_input_stages().empty());
        sheet_input_stages().clear();
        // Stops before the comparison, because the shots share one file name and the picture of
        // the case before would still be lying there.
        ASSERT_TRUE(g_library_taken);
        EXPECT_TRUE(sheet_golden(g_library_shot, sh.golden));
    }
}

} // namespace
