// The class choice inside the desktop: a new object takes the chosen
// class's default name as its text and its mask file as the symbol to copy
// (the list sheet without a catalogue); a cancelled choice leaves both; a
// class change asks the same choice.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskcreate.h"
#include "deskview.h"
#include "namesheets.h"
#include "probsheet.h"

#include "qveenv.h"

#include <optional>
#include <tuple>

namespace probsheet_test {

class ClassChoiceInDesk : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        const char* exec = QVEGetEnv("EXEC");
        saved_exec_ = exec ? std::optional<std::string>(exec) : std::nullopt;
        QVESetEnv("EXEC", (dir_ / "EXEC").c_str(), 1);
        saved_create_ = Desk_Create_Hooks;
        saved_names_ = Name_Sheet_Hooks;
        std::snprintf(saved_symbol_, sizeof saved_symbol_, "%s", DESKV.standard_symbol);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Program_Registry_Hooks.help_file = [](const char*) {};
        Reset_Problem_Class_Catalogue();
        Reset_Problem_Class_Choice();
        for (const auto& [folder, file, name] : {std::tuple{"A", "APP0101.DEF", "Erste"}, {"B", "APP0102.DEF", "Zweite"}})
            write_file(dir_ / ("EXEC/" + std::string(folder) + "/" + file),
                       cp850(std::string("#SERVICE\n«") + name + "»\n«" + name + ".MSK»\n«*»\n«Neue " + name +
                             "»\n1\nDAT «Daten» { *.DAT }\n-\n"));
        Load_Program_Registry();
        Install_Problem_Class_Choice();
    }
    void TearDown() override {
        Desk_Create_Hooks = saved_create_;
        Name_Sheet_Hooks = saved_names_;
        std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s", saved_symbol_);
        Reset_Problem_Class_Catalogue();
        Reset_Problem_Class_Choice();
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        QVESetEnv("EXEC", saved_exec_ ? saved_exec_->c_str() : nullptr, 1);
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"probsheet"};
    std::optional<std::string> saved_exec_;
    DESK_CREATE_HOOKS saved_create_{};
    NAME_SHEET_HOOKS saved_names_{};
    char saved_symbol_[sizeof DESKV.standard_symbol] = "";
};

// The list sheet preselects its second class (after "keine Zuordnung":
// 101) and confirms it; a cancel gives -1 and changes nothing.
TEST_F(ClassChoiceInDesk, ANewObjectTakesTheChosenClassesNameAndSymbol) {
    ASSERT_NE(nullptr, Desk_Create_Hooks.choose_class);
    EXPECT_EQ(Name_Sheet_Hooks.choose_problem_class, &Choose_Problem_Class);
    char text[33] = "";
    answer_with({{"neues Bauteil erzeugen", 3, ""}});
    EXPECT_EQ(101, Desk_Create_Hooks.choose_class(text));
    EXPECT_EQ(cp850("Neue Erste"), text);
    EXPECT_EQ(std::string(QVEGetEnv("DATA")) + "\\Erste.MSK", DESKV.standard_symbol);

    std::snprintf(text, sizeof text, "bleibt");
    answer_with({{"neues Bauteil erzeugen", 2, ""}});
    EXPECT_EQ(-1, Desk_Create_Hooks.choose_class(text));
    EXPECT_STREQ("bleibt", text);
    EXPECT_EQ(std::string(QVEGetEnv("DATA")) + "\\Erste.MSK", DESKV.standard_symbol);

    // A class change opens "Problemklasse" on the component's class.
    answer_with({{"Problemklasse", 3, ""}});
    EXPECT_EQ(102, Name_Sheet_Hooks.choose_problem_class(102));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Problemklasse"}));
}


// With a catalogue, the large sheet: the class clicked in the class list
// and confirmed; the next creation opens on that group and class, so that
// "erzeugen" alone confirms it again.
TEST_F(ClassChoiceInDesk, TheLargeSheetRemembersTheLastGroupAndClass) {
    const char* data = QVEGetEnv("DATA");
    const std::string saved_data = data ? data : "";
    QVESetEnv("DATA", dir_.path().c_str(), 1);
    write_file(dir_ / "Probclass.def", cp850("EGROUPS 2\n0 «Allgemein» A 0 0 0 0\n4 «Vier» B 0 0 0 0\n"));
    const std::string title = cp850("Bauteil erzeugen (Problemklassenauswahl)");
    // Group 0 shows 0, 101, 102 and the two links: the third row is 102.
    answer_with({{title, 2, "", 208 + 60, 47 + 2 * 70 + 20}, {title, 3, ""}});
    EXPECT_EQ(102, Choose_Problem_Class(-1));
    EXPECT_EQ(cp850("Neue Zweite"), Chosen_Class_Default_Name);
    answer_with({{title, 3, ""}});
    EXPECT_EQ(102, Choose_Problem_Class(-1));
    // Cancelled: -1, the memory stays.
    answer_with({{title, 4, ""}});
    EXPECT_EQ(-1, Choose_Problem_Class(-1));
    answer_with({{title, 3, ""}});
    EXPECT_EQ(102, Choose_Problem_Class(-1));
    QVESetEnv("DATA", saved_data.c_str(), 1);
}

} // namespace probsheet_test
