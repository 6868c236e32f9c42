// The program's model: derived codes, folder keys, the coefficient
// look-ups, creation and freeing, the hand-over to the selection lists,
// the numbering of alternative groups, the fire alternatives of the
// current annex and the frameless messages.
#include "nw_test_util.h"

#include "nad.h"
#include "nwcodes.h"
#include "nwmsg.h"

#include <gtest/gtest.h>

#include <string>

namespace test_nwmodel {

// Each row is type, subtype, snow flag and expected code. Only 2/7 appears with both snow
// settings: code 2 with snow, 3 without. Types 6 and 7 give 4, and types 0 and 8, which have no
// special row, give 2.
TEST(NwModel, DerivedActionCodes) {
    struct CASE {
        int type, subtype, snow, code;
    } cases[] = {
        {1, 4, 0, 0}, {3, 1, 0, 0}, {5, 9, 0, 0},  {2, 3, 0, 1}, {2, 6, 0, 3},  {2, 8, 0, 3},
        {2, 7, 1, 2}, {2, 7, 0, 3}, {2, 10, 0, 0}, {2, 1, 0, 2}, {4, 10, 0, 0}, {4, 2, 0, 2},
        {6, 1, 0, 4}, {7, 1, 0, 4}, {0, 1, 0, 2},  {8, 1, 0, 2},
    };
    for (const CASE& c : cases) {
        // The snow setting is not an argument but read from the global model, so it has to be set
        // before the call.
        Model.globals.snow = c.snow;
        EXPECT_EQ(Derived_Action_Code(c.type, c.subtype), c.code)
            << c.type << "/" << c.subtype << " Snow " << c.snow;
    }
    // The model is shared by the tests in this program, so the flag must not stay as the last row
    // left it.
    Model.globals.snow = 0;
}

TEST(NwModel, CreationAndFreeing) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    EINWIRKUNG_RECORD* a = New_Einwirkung_Record();
    EINWIRKUNG_RECORD* b = New_Einwirkung_Record();
    ASSERT_TRUE(a && b);
    // The default code depends on the position: the first action of the model gets 0, the next one
    // 2.
    EXPECT_EQ(a->code, 0);
    EXPECT_EQ(b->code, 2);
    EXPECT_EQ(a->flag, 1);
    EXPECT_EQ(a->derive, 1);
    EXPECT_EQ(Get_Einwirkung_Record(1), b);
    // Indices count from 0, so with two actions index 2 is already past the end and gives null.
    EXPECT_EQ(Get_Einwirkung_Record(2), nullptr);
    EXPECT_EQ(Index_of_Einwirkung_Record(b), 1);
    EXPECT_EQ(Index_of_Einwirkung_Record(nullptr), -1);
    // A folder of class 2 with value 5 has the key 106; classes 0 and 1 are
    // their own keys.
    ORDNER_RECORD* o = New_Ordner_Record();
    o->folder_class = 2;
    o->value = 5;
    ORDNER_RECORD* p = New_Ordner_Record();
    p->folder_class = 1;
    // The key of class 2 is 101 plus the value, here 101 + 5 = 106.
    EXPECT_EQ(Folder_Key(o), 106);
    EXPECT_EQ(Folder_Key(p), 1);
    EXPECT_EQ(Count_Folders_with_Key(106), 1);
    LASTFALL_RECORD* l = New_Lastfall_Record();
    l->folder = o;
    New_Lastfall_Record()->folder = o;
    // Both load cases hang on o, so key 106 counts two. Folder p has key 1 and holds none.
    EXPECT_EQ(Count_Lastfaelle_in_Folder_Key(106), 2);
    EXPECT_EQ(Count_Lastfaelle_in_Folder_Key(1), 0);
    // Rules: numbers and the highest.
    NACHWEIS_RECORD* v = New_Nachweis_Record();
    LKOM_GEN_RULE* r = New_Generation_Rule(v);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->automatic, 1);
    EXPECT_EQ(r->situation_or_per_action, 1);
    r->number = 4;
    // The lower number is given to the later rule, so a look-up that just took the last rule would
    // return 2 instead of 4.
    New_Generation_Rule(v)->number = 2;
    EXPECT_EQ(Max_Rule_Number(v), 4);
    EXPECT_EQ(Max_Rule_Number(nullptr), 0);
    EXTR_RECORD* x1 = New_Extremierung_Record(v);
    // x0 is created after x1 but put in front of it, so the chain runs x0, x1.
    EXTR_RECORD* x0 = New_Extremierung_Record_First(v);
    // The count is set by hand to match the two records, so that the step down to 1 in Free_Extr
    // can be checked.
    v->n_extr = 2;
    EXPECT_EQ(v->extr_first, x0);
    EXPECT_EQ(v->extr_last, x1);
    // A record with an owner must be freed without any message. Its successor x1 then becomes the
    // head of the chain.
    testing::internal::CaptureStdout();
    Free_Extr(x0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(v->n_extr, 1);
    EXPECT_EQ(v->extr_first, x1);
    // Without owner: the message, and freed all the same.
    EXTR_RECORD* lone = New_Extremierung_Record(nullptr);
    testing::internal::CaptureStdout();
    Free_Extr(lone);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Free_Extr: keine Nachweiszuordnung\n");
    EXPECT_EQ(Index_of_Nachweis_Record(v), 0);
    // These two calls release the records made above, so the local pointers to them must not be
    // used afterwards.
    Free_Verification_Model();
    Free_Action_Model();
    EXPECT_EQ(Model.first, nullptr);
    EXPECT_EQ(Model.n_actions, 0);
    EXPECT_EQ(Model.cases_first, nullptr);
}

// Builds an action with just the two fields given here; the braces set the remaining ones to zero.
EINWIRKUNG_ITEM action_item(int type, int psi_class) {
    EINWIRKUNG_ITEM a{};
    a.type = type;
    a.psi_class = psi_class;
    return a;
}

TEST(NwModel, QuasiPermanentCoefficients) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    // a6 and a1 share class 6 and differ in type alone, which shows that type 1 gives 1.0 whatever
    // the table holds for that class.
    EINWIRKUNG_ITEM a6 = action_item(2, 6), a11 = action_item(2, 11), a1 = action_item(1, 6);
    EINWIRKUNG_ITEM a4low = action_item(4, 6), a4high = action_item(4, 8);
    Model.globals.snow = 1;
    EXPECT_DOUBLE_EQ(Psi2_of_Action_Snow(&a6), 0.2);
    Model.globals.snow = 0;
    EXPECT_DOUBLE_EQ(Psi2_of_Action_Snow(&a6), 0.0);
    EXPECT_DOUBLE_EQ(Psi2_of_Action_Snow(&a11), 1.0);
    EXPECT_DOUBLE_EQ(Psi2_of_Action(&a11), 1.0);
    EXPECT_DOUBLE_EQ(Psi2_of_Action(&a1), 1.0);
    EXPECT_DOUBLE_EQ(Psi2_of_Action(nullptr), 1.0);
    // For type 4 the class decides: 6 gives 1.0, 8 gives 0.0.
    EXPECT_DOUBLE_EQ(Psi2_of_Action(&a4low), 1.0);
    EXPECT_DOUBLE_EQ(Psi2_of_Action(&a4high), 0.0);
    // The general reading takes "Eurocode_psi_2:", the other
    // "DIN1045_psi_2:" and "DIN1045_psi_2snow:": only an override shows it.
    std::string val =
        "Eurocode_psi_2: 1 1 1 1 1 1 0.11 1 1 1 1\nDIN1045_psi_2: 2 2 2 2 2 2 0.22 2 2 2 2\n"
        "DIN1045_psi_2snow: 3 3 3 3 3 3 0.33 3 3 3 3\n";
    // Each line has eleven values and the class is a zero-based index into them: class 6 takes the
    // seventh, the one that differs from its neighbours. A result of 1, 2 or 3 would therefore
    // mean the wrong column, and the digits after the point tell which line was read.
    Nw_Fresh(t, Nw_Test_Def(), &val);
    Read_Nachweis_Val();
    EXPECT_DOUBLE_EQ(Psi2_of_Action(&a6), 0.11);
    EXPECT_DOUBLE_EQ(Psi2_of_Action_Snow(&a6), 0.22);
    Model.globals.snow = 1;
    EXPECT_DOUBLE_EQ(Psi2_of_Action_Snow(&a6), 0.33);
    // The snow flag and the values read from the text outlive this test, so both are reset for the
    // ones that follow.
    Model.globals.snow = 0;
    Reset_Nachweis_Val();
}

TEST(NwModel, PublishHandsTheModelToTheLists) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    EINWIRKUNG_RECORD* a = New_Einwirkung_Record();
    a->number = 3;
    a->type = 6;
    a->subtype = 2;
    // The name is padded with blanks to 24 characters. The published text "3: Anprall" shows that
    // the padding is cut off again.
    std::snprintf(a->name, sizeof a->name, "%-24s", "Anprall");
    EINWIRKUNG_RECORD* b = New_Einwirkung_Record();
    b->number = 4;
    b->type = 7;
    b->subtype = 1;
    ORDNER_RECORD* o = New_Ordner_Record();
    o->folder_class = 2;
    o->value = 19; // 120: special load, alternatives
    o->action = a;
    ORDNER_RECORD* q = New_Ordner_Record();
    q->folder_class = 0;
    q->action = b;
    // The link makes o the parent of q, which the published list shows as a pointer from the
    // second item to the first.
    q->link = o;
    LASTFALL_RECORD* l1 = New_Lastfall_Record();
    l1->number = 1;
    l1->action = a;
    l1->folder = o;
    LASTFALL_RECORD* l2 = New_Lastfall_Record();
    l2->number = 2;
    l2->action = b;
    // l2 has no folder, so its group comes from its own class and subclass: class 2 with subclass
    // 3 is published as group 3.
    l2->lf_class = 2;
    l2->subclass = 3;
    LASTFALL_RECORD* l3 = New_Lastfall_Record(); // without action: left out
    l3->number = 3;
    IMPERFEKTION_RECORD* imp = New_Imperfektion_Record();
    imp->number = 7;
    Publish_Action_Model(0);
    ASSERT_EQ(Einwirkung_Items.count, 2);
    // The types are renumbered on the way to the list: 6 becomes 99 and 7 becomes 100.
    EXPECT_EQ(Einwirkung_Items.items[0].type, 99);
    EXPECT_EQ(Einwirkung_Items.items[1].type, 100);
    EXPECT_EQ(Einwirkung_Items.items[0].psi_class, 1);
    EXPECT_STREQ(Einwirkung_Items.items[0].text, "3: Anprall");
    ASSERT_EQ(Ordner_Items.count, 2);
    EXPECT_EQ(Ordner_Items.items[0].type_code, 120);
    // Publishing also writes back into the model: the record gets its place in the list, counted
    // from 1.
    EXPECT_EQ(o->position, 1);
    EXPECT_EQ(Ordner_Items.items[1].parent, &Ordner_Items.items[0]);
    // The second folder is a member of the first one's group.
    EXPECT_EQ(Ordner_Items.items[1].group, 11);
    ASSERT_EQ(Lastfall_Items.count, 2);
    EXPECT_EQ(Lastfall_Items.items[0].folder, &Ordner_Items.items[0]);
    // Group numbers for alternatives start at 11. Folder o opens the first one, so its load case
    // l1 carries 11.
    EXPECT_EQ(Lastfall_Items.items[0].group, 11);
    EXPECT_EQ(Lastfall_Items.items[1].group, 3);
    ASSERT_EQ(Imperfektion_Items.count, 1);
    // Imperfections are shown with a negative number. The name is empty here, so nothing follows
    // the colon.
    EXPECT_STREQ(Imperfektion_Items.items[0].text, "-7: ");
    // Special and earthquake load cases of a load collective.
    LKOM_RECORD lk{};
    LKOM_ELEMENT el[1] = {{2, 1, 1, 1, 1}};
    lk.elements = el;
    lk.n_elements = 1;
    // The element names load case 2, which belongs to the action of type 7. Setting its number to
    // 1 below turns to l1, whose action has type 6.
    EXPECT_EQ(Has_Earthquake_Load_Case(&lk), 1);
    EXPECT_EQ(Has_Accidental_Load_Case(&lk), 0);
    el[0].number = 1;
    EXPECT_EQ(Has_Accidental_Load_Case(&lk), 1);
    // With the flag only the load cases the hook marks.
    Model.hook = [](int32_t ID) { return ID == 0 ? 0 : 1; };
    // The hook returns 1 for every ID but 0. l1 now passes with 5, l2 keeps the ID it was created
    // with and is left out, and l3 still has no action.
    l1->ID = 5;
    Publish_Action_Model(1);
    EXPECT_EQ(Lastfall_Items.count, 1);
    // The model is global, so a hook left in place would also filter in later tests.
    Model.hook = nullptr;
}

TEST(NwModel, AlternativeGroupNumbering) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    Init_Einwirkung_Items(2);
    Add_Einwirkung_Item(1, "Verkehr", 2, 0, 0, 2, 1);
    Add_Einwirkung_Item(2, "Temperatur", 2, 5, 0, 3, 1);
    Init_Ordner_Items(6);
    // Folder number, parent number, type code.
    Add_Ordner_Item("aussen", 0, -1, 1, 0);
    // The arguments after the name are the zero-based action index, the number of the parent
    // folder or -1 for none, the type code and the folder's own number. This folder therefore lies
    // in "aussen", number 0.
    Add_Ordner_Item("innen", 0, 0, 1, 1);
    Add_Ordner_Item("Tandem", 0, -1, 118, 2);
    Add_Ordner_Item("Wind", 1, -1, 112, 3);
    Add_Ordner_Item("verwaist", 1, 42, 110, 4);
    Add_Ordner_Item("ausserhalb", 9, -1, 1, 5); // action outside the list: ignored
    Init_Lastfall_Items(5);
    // A negative last argument names a folder: -1 is folder number 0, -2 number 1, and so on. A
    // positive one, as 4 for "Modell" below, is a group number taken as it is.
    Add_Lastfall_Item(1, "direkt aussen", 0, -1);
    Add_Lastfall_Item(2, "innen", 0, -2);
    Add_Lastfall_Item(3, "Tandem", 0, -3);
    Add_Lastfall_Item(4, "Wind", 1, -4);
    Add_Lastfall_Item(5, "Modell", 1, 4);
    EXPECT_EQ(Ordner_Items.count, 5);
    // Group -3 is folder number 2, group 0 until numbered.
    EXPECT_EQ(Lastfall_Items.items[2].folder, &Ordner_Items.items[2]);
    EXPECT_EQ(Lastfall_Items.items[2].group, 0);
    // The result is the highest number given out. Four of the five folders hold alternatives, so
    // it is 10 + 4 = 14; "Wind" with code 112 gets none.
    EXPECT_EQ(Number_Alternative_Groups(), 14);
    const ORDNER_ITEM* f = Ordner_Items.items;
    // Outer 11, inner 12 (a member of 11), the tandem 13, wind none, the
    // folder whose parent matches nothing 14 at top level.
    EXPECT_EQ(f[0].group, 0);
    EXPECT_EQ(f[1].group, 11);
    EXPECT_EQ(f[1].parent, &f[0]);
    EXPECT_EQ(f[4].parent, nullptr);
    EXPECT_EQ(f[4].group, 0);
    const LASTFALL_ITEM* l = Lastfall_Items.items;
    EXPECT_EQ(l[0].group, 11);
    EXPECT_EQ(l[1].group, 12);
    EXPECT_EQ(l[2].group, 13);
    EXPECT_EQ(l[3].group, 0);
    EXPECT_EQ(l[4].group, 4);
    EXPECT_EQ(Find_Lastfall_Item(4), &l[3]);
    EXPECT_EQ(Find_Lastfall_Item(9), nullptr);
    EXPECT_EQ(Find_Einwirkung_Item(2)->duration_class, 3);
    // No alternatives at all: the count stays 10. The load cases lose
    // their folders with the old list.
    Init_Ordner_Items(1);
    EXPECT_EQ(Lastfall_Items.items[0].folder, nullptr);
    Add_Ordner_Item("einfach", 0, -1, 0, 0);
    EXPECT_EQ(Number_Alternative_Groups(), 10);
}

TEST(NwModel, ListsWithoutArrays) {
    // A list set up for no entries gets no array at all. Adding to it is ignored and looking up
    // finds nothing, both without touching the null pointer.
    Init_Imperfektion_Items(0);
    Add_Imperfektion_Item(1, "Schief");
    EXPECT_EQ(Imperfektion_Items.count, 0);
    EXPECT_EQ(Imperfektion_Items.items, nullptr);
    EXPECT_EQ(Find_Imperfektion_Item(1), nullptr);
    Init_Einwirkung_Items(1);
    Add_Einwirkung_Item(1, "Eine Einwirkung mit einem Namen ueber dreissig Zeichen", 2, 0, 0, 0, 0);
    // The list was set up for one entry, so this second one is dropped instead of written past the
    // end.
    Add_Einwirkung_Item(2, "voll", 2, 0, 0, 0, 0);
    EXPECT_EQ(Einwirkung_Items.count, 1);
    // The limit of 30 characters includes the number in front: "1: " takes three, which leaves 27
    // for the name. Folder texts have no number and are cut at 31.
    EXPECT_EQ(std::string(Einwirkung_Items.items[0].text), "1: Eine Einwirkung mit einem N");
    Init_Ordner_Items(1);
    Add_Ordner_Item("Ein Ordner mit einem Namen ueber einunddreissig", 0, -1, 0, 0);
    EXPECT_EQ(std::string(Ordner_Items.items[0].text), "Ein Ordner mit einem Namen uebe");
    EXPECT_EQ(Rebuild_Chosen_Numbers(nullptr, 3), nullptr);
}

TEST(NwModel, ActionCodeClasses) {
    for (int code = 100; code <= 128; ++code) {
        bool alternative =
            code == 110 || code == 111 || code == 115 || (code >= 118 && code <= 121);
        // The alternatives are 110, 111, 115 and 118 to 121. Neighbours such as 112 and 117 are
        // covered too, so a range drawn too wide is noticed.
        EXPECT_EQ(Is_Alternative_Action_Code(code), alternative ? 1 : 0) << code;
        EXPECT_EQ(Situation_of_Action_Code(code), code == 119 ? 2 : code == 120 ? 1 : 0) << code;
    }
}

TEST(NwModel, FireAlternativesOfTheCurrentAnnex) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    Init_Einwirkung_Items(2);
    Add_Einwirkung_Item(1, "Wind", 2, 7, 0, 3, 1);
    Add_Einwirkung_Item(2, "Nutzlast", 2, 0, 0, 2, 1);
    Init_Ordner_Items(0);
    Init_Lastfall_Items(2);
    Add_Lastfall_Item(11, "Wind", 0, 0);
    Add_Lastfall_Item(12, "Nutzlast", 1, 0);
    EC1_TABLES* tables = Get_Current_EC1_Tables();
    ASSERT_NE(tables, nullptr);
    // The tables belong to the program and are changed in place below. The copy is put back after
    // the loop, which is always reached because the EXPECT checks inside it do not leave the test.
    const EC1_TABLES saved = *tables;
    struct CASE {
        int wind_index, variable_index, by_load_case;
        double wind_pair, other_pair;
    } cases[] = {
        {1, 1, 0, 0.5, 0.5}, {2, 1, 0, 0.2, 0.5}, {1, 2, 0, 0.5, 0.2},
        {2, 2, 1, 0.2, 0.2}, {1, 2, 1, 0.5, 0.2},
    };
    // Index 1 keeps the values 0.5, index 2 replaces them by the 0.2 pair, separately for wind and
    // the other variable actions. Indices 1 and 2 thus leave the wind row at 0.5 and turn the
    // second into 0.2.
    for (const CASE& c : cases) {
        tables->fire_psi_index_wind = c.wind_index;
        tables->fire_psi_index_variable = c.variable_index;
        // The rows are built anew each round because the call overwrites them. Their key is the
        // action number, 1 or 2, or with by_load_case the load case number, 11 or 12.
        EC0_ALTERNATIVE_ROW rows[3] = {{c.by_load_case ? 11 : 1, {0.5, 0.5}, {0.2, 0.2}},
                                       {c.by_load_case ? 12 : 2, {0.5, 0.5}, {0.2, 0.2}},
                                       {99, {0.5, 0.5}, {0.2, 0.2}}};
        Apply_EC0_Alternatives(c.by_load_case, rows, 3);
        EXPECT_DOUBLE_EQ(rows[0].pair[0], c.wind_pair)
            << c.wind_index << c.variable_index << c.by_load_case;
        EXPECT_DOUBLE_EQ(rows[0].pair[1], c.wind_pair);
        EXPECT_DOUBLE_EQ(rows[1].pair[0], c.other_pair)
            << c.wind_index << c.variable_index << c.by_load_case;
        // Number 99 matches neither an action nor a load case, so its row keeps 0.5 even when both
        // indices are 2.
        EXPECT_DOUBLE_EQ(rows[2].pair[0], 0.5);
    }
    *tables = saved;
}

TEST(NwModel, ChosenNumberListsOfTheListEntries) {
    TempDir t("nwmodel");
    Nw_Fresh(t);
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    NACHWEIS_RECORD* v = New_Nachweis_Record();
    v->definition = Find_Nachweis_Definition(7);
    // The list comes from the program's own allocator because the record takes it over: the test
    // never frees it itself.
    v->lists[0] =
        static_cast<int32_t*>(Alloc_With_Source("test", __LINE__, __func__, 2 * sizeof(int32_t)));
    v->lists[0][0] = 1;
    v->lists[0][1] = 5;
    // Without load cases in the lists nothing is done.
    Init_Lastfall_Items(0);
    // This is the value that leads to a change further down, so the value itself is not what holds
    // the update back here.
    v->reserved[0] = 2;
    EXPECT_EQ(Update_Verification_Model(), 0);
    EXPECT_NE(v->lists[0], nullptr);
    Init_Einwirkung_Items(1);
    Add_Einwirkung_Item(1, "E", 1, 0, 0, 0, 0);
    Init_Lastfall_Items(1);
    Add_Lastfall_Item(1, "L", 0, 0);
    v->reserved[0] = 1;
    EXPECT_EQ(Update_Verification_Model(), 0);
    EXPECT_NE(v->lists[0], nullptr);
    v->reserved[0] = 2;
    // With 2 the list is dropped and the call reports the change with 1. With 1, just before, the
    // list stayed and the result was 0.
    EXPECT_EQ(Update_Verification_Model(), 1);
    EXPECT_EQ(v->lists[0], nullptr);
    Free_Verification_Model();
}

TEST(NwModel, FramelessMessagesGoToTheBox) {
    struct CASE {
        const char* title;
        std::vector<const char*> lines;
    } cases[] = {
        {"Speicherallokierungsfehler", {"Nachweis kann nicht erzeugt werden!"}},
        {"Speicherallokierungsfehler", {"Sorry", "Einwirkung kann nicht erzeugt werden"}},
        {"Warnung",
         {"Die das System beschreibende Datei wurde mit", "zweite Zeile", "dritte Zeile"}},
    };
    for (const CASE& c : cases) {
        // Captured anew for each message, so that a text from the previous one cannot satisfy the
        // search.
        testing::internal::CaptureStderr();
        Rule_Message(c.title, c.lines.data(), int(c.lines.size()));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.title), std::string::npos) << err;
        size_t at = 0;
        for (const char* line : c.lines) {
            // The search starts at the previous hit, so the lines must appear in the given order.
            // After a miss the position stays, and the remaining lines are still checked.
            size_t found = err.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << " in " << err;
            at = found == std::string::npos ? at : found;
        }
    }
}

} // namespace test_nwmodel
