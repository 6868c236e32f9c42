// The problem-class catalogue: display groups read from Probclass.def, the
// GROUPS and CLASSES assignments, the hiding rule, the rows of a display
// group with the links and earlier versions, the list sheet's classes, the
// preselection, the result's default name and mask path, the class texts,
// and catalogues that are missing or broken.
#include "desk_test_util.h"

#include "probclass.h"

#include <string>
#include <vector>

namespace probclass_test {

// A definition with its categories ("0" for none) and menu ("-" for none).
std::string class_def(const std::string& before, const std::string& name, const std::string& categories,
                      const std::string& menu) {
    return before + "#SERVICE\n«" + name + "»\n«X.MSK»\n«*»\n«Vorgabe " + name + "»\n" + categories + "\n" + menu +
           "\n";
}
const char* const ONE_CATEGORY = "1\nDAT «Daten» { *.DAT }";
const char* const A_MENU = "{ 1\n  S - «Lesen» «LESEN» «lesen» «1» -\n}";

class ProblemClasses : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        Reset_Problem_Class_Catalogue();
        // Folders load in byte order.
        def("A", "APP0201.DEF", class_def("#GROUP\n3 «Stahl» 7\n«Stahlbau»\n", "Erste", ONE_CATEGORY, "-"));
        def("B", "APP0202.DEF", class_def("#GROUP\n3 «Stahl» 8\n«Stahlbau»\n", "Zweite", ONE_CATEGORY, "-"));
        def("C", "APP0203.DEF", class_def("", "Nur Menue", "0", A_MENU));
        def("D", "APP0204.DEF", class_def("", "Nichts", "0", "-"));
        def("E", "APP0902.DEF", class_def("", "Auftakt", "0", "-"));
        def("F", "APP0205.DEF", class_def("#EGROUP\n-7\n", "Alt", ONE_CATEGORY, "-"));
        def("G", "APP0206.DEF", class_def("#EGROUP\n5\n", "Fest", ONE_CATEGORY, "-"));
        def("H", "APP0207.DEF",
            class_def("", "Mit Text", ONE_CATEGORY, "-") + "#TEXT\n Zeile eins\n Zeile zwei\n\n Danach\n");
        Load_Program_Registry();
    }
    void TearDown() override {
        Reset_Problem_Class_Catalogue();
        Installation::TearDown();
    }
    void catalogue(const std::string& text) { write_file(data_ + "/Probclass.def", cp850(text)); }
    static int display_group_of(int class_no) { return Find_Program_Class(class_no)->display_group; }
    static std::vector<std::string> rows(int g) {
        CLASS_ROW r[64];
        const int n = Display_Group_Rows(g, r, 64);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(r[i].kind == CLASS_ROW_EARLIER_HEADER ? "Vorgänger" : std::to_string(r[i].result));
        return out;
    }
};

const char* const CATALOGUE = "Kopf\n"
                              "EGROUPS 3\n"
                              "0 «Allgemein» ALLG 1 2 3 4\n"
                              "7 «Stützen» STUETZ 0 0 0 0\n"
                              "5 «Sonstiges» SONST 0 0 0 0\n"
                              "GROUPS\n"
                              "3 7\n"
                              "CLASSES\n"
                              "206 7\n"
                              "207 7\n"
                              "Ende der Zuordnungen\n"
                              "203 5\n";

// The Part's cases as one table: what each class's display group becomes
// and which rows the groups show.
TEST_F(ProblemClasses, GroupsClassesAndTheHidingRule) {
    catalogue(CATALOGUE);
    ASSERT_EQ(1, Load_Problem_Class_Catalogue());
    struct Case {
        int class_no, display_group;
        const char* why;
    } cases[] = {
        {201, 7, "GROUPS 3 7: the first class of group 3"},
        {202, DISPLAY_GROUP_HIDDEN, "group -3 is never listed"},
        {203, 0, "a service menu without categories is listed (no line after the end)"},
        {204, DISPLAY_GROUP_HIDDEN, "neither categories nor menu: hidden"},
        {902, 0, "902 is never hidden"},
        {205, -7, "an earlier version of group 7"},
        {206, 5, "CLASSES does not move a class with a display group"},
        {207, 7, "CLASSES 207 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.display_group, display_group_of(c.class_no)) << c.why;
    EXPECT_EQ(rows(7), (std::vector<std::string>{"201", "207", "Vorgänger", "205"}));
    EXPECT_EQ(rows(5), (std::vector<std::string>{"206"}));
    EXPECT_EQ(rows(0), (std::vector<std::string>{"0", "203", "902", "-99", "-98"}));
    // The groups in file order with their fields.
    ASSERT_EQ(3, Display_Group_Count());
    const DISPLAY_GROUP* g = Display_Group_At(0);
    EXPECT_STREQ("Allgemein", g->name);
    EXPECT_STREQ("ALLG", g->word);
    EXPECT_EQ(4, g->values[3]);
    EXPECT_EQ(1, Display_Group_Index(Find_Display_Group(7)));
    EXPECT_EQ(nullptr, Find_Display_Group(3));
}

// Changing a class of group -3 preselects the group's first class; a class
// of its own is itself; an unknown class none.
TEST_F(ProblemClasses, PreselectionTakesTheGroupsFirstClass) {
    EXPECT_EQ(201, Preselected_Class_Entry(202)->class_no);
    EXPECT_EQ(207, Preselected_Class_Entry(207)->class_no);
    EXPECT_EQ(nullptr, Preselected_Class_Entry(555));
}

// The list sheet: rising class numbers, each once, with categories or a
// service menu and a group that is not negative.
TEST_F(ProblemClasses, TheListSheetOffersClassesInRisingNumbers) {
    def("I", "APP0150.DEF", class_def("", "Doppelt eins", ONE_CATEGORY, "-"));
    def("J", "APP0150.DEF", class_def("", "Doppelt zwei", ONE_CATEGORY, "-"));
    Load_Program_Registry();
    PROGRAM_CLASS* list[PROGRAM_CLASS_MAX];
    const int n = Problem_Class_List_Entries(list, PROGRAM_CLASS_MAX);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(std::to_string(list[i]->class_no) + " " + list[i]->class_name);
    EXPECT_EQ(got, (std::vector<std::string>{"0 keine Zuordnung", "150 Doppelt eins", "201 Erste",
                                             "203 Nur Menue", "205 Alt", "206 Fest", "207 Mit Text"}));
}

// What a choice leaves: the default name and the mask path (the class's
// data path, DATA for the links).
TEST_F(ProblemClasses, TheResultLeavesDefaultNameAndMaskPath) {
    std::filesystem::create_directories(exec_ + "/H/DATA");
    struct Case {
        int result;
        const char* name;
        std::string mask;
    } cases[] = {
        {-98, "PDF-Dokument", data_ + "\\PDFDoku.MSK"},
        {-99, "externes Bauteil", data_ + "\\XObject.MSK"},
        {207, "Vorgabe Mit Text", exec_ + "\\H\\DATA\\X.MSK"},
        {201, "Vorgabe Erste", data_ + "\\X.MSK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ASSERT_EQ(1, Store_Problem_Class_Choice(c.result));
        EXPECT_STREQ(c.name, Chosen_Class_Default_Name);
        EXPECT_EQ(c.mask, Chosen_Class_Mask_Path);
    }
    EXPECT_EQ(0, Store_Problem_Class_Choice(555));
    EXPECT_STREQ("Vorgabe Erste", Chosen_Class_Default_Name);
}

// The #TEXT section up to its first empty line; none without the section.
TEST_F(ProblemClasses, ClassTextsEndAtTheFirstEmptyLine) {
    char lines[10][80];
    ASSERT_EQ(2, Read_Class_Text(Find_Program_Class(207), lines, 10));
    EXPECT_STREQ(" Zeile eins", lines[0]);
    EXPECT_STREQ(" Zeile zwei", lines[1]);
    EXPECT_EQ(0, Read_Class_Text(Find_Program_Class(201), lines, 10));
    EXPECT_EQ(0, Read_Class_Text(Find_Program_Class(0), lines, 10));
}

// A missing or broken catalogue is not used (nothing of it is kept), and it
// is tried once per run; over-long names and words are cut.
TEST_F(ProblemClasses, MissingOrBrokenCataloguesAreNotUsed) {
    struct Case {
        const char* why;
        const char* text; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"no EGROUPS", "GROUPS\n3 7\n"},
        {"EGROUPS without a count", "EGROUPS\n0 «A» W 0 0 0 0\n"},
        {"fewer groups than announced", "EGROUPS 3\n0 «A» W 0 0 0 0\n7 «B» W 0 0 0 0\n"},
        {"a group without its numbers", "EGROUPS 2\n0 «A» W 0 0 0 0\n7 «B» W 0 0\n"},
        {"a name without guillemets", "EGROUPS 1\n0 A W 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Reset_Problem_Class_Catalogue();
        std::filesystem::remove(data_ + "/Probclass.def");
        if (c.text) catalogue(c.text);
        EXPECT_EQ(0, Load_Problem_Class_Catalogue());
        EXPECT_EQ(nullptr, Display_Group_List);
        EXPECT_EQ(1, Problem_Class_Catalogue_Tried());
        EXPECT_EQ(0, display_group_of(201)); // nothing applied
    }
    // Tried once: a catalogue written now is read after a reset only.
    catalogue(CATALOGUE);
    EXPECT_EQ(0, Load_Problem_Class_Catalogue());
    Reset_Problem_Class_Catalogue();
    EXPECT_EQ(1, Load_Problem_Class_Catalogue());

    Reset_Problem_Class_Catalogue();
    const std::string name(70, 'N'), word(40, 'W');
    catalogue("EGROUPS 2\n0 «" + name + "» " + word + " 0 0 0 0\n9 «Zwei» X 1 1 1 1\n");
    ASSERT_EQ(1, Load_Problem_Class_Catalogue());
    EXPECT_EQ(name.substr(0, DISPLAY_GROUP_NAME_MAX), Display_Group_At(0)->name);
    EXPECT_EQ(word.substr(0, DISPLAY_GROUP_WORD_MAX), Display_Group_At(0)->word);
    EXPECT_STREQ("Zwei", Display_Group_At(1)->name);
}

} // namespace probclass_test
