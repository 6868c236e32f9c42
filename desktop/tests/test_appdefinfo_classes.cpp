// The problem-class choice through appdefinfo on the demo installation (its
// DATA and the program folders TRAEGER, STUETZE, AUFTAKT, Raumprobe): the
// catalogue's listing, the large sheet when creating (the PDF link chosen)
// and when changing a class (the group's first class preselected), and the
// list sheet when DATA holds no catalogue.
#include "desk_test_util.h"
#include "golden_png.h"
#include "tool_run_util.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace appdefinfo_classes_test {

namespace fs = std::filesystem;

class ClassChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        // DATA: the generated pictures and fonts, then the demo's own files.
        const std::string data = dir_ / "DATA";
        fs::create_directories(data);
        for (const std::string& from : {std::string(TROV_DATA_OUT) + "/DATA", std::string(TROV_DEMO_DATA)})
            for (const auto& e : fs::directory_iterator(from)) {
                const fs::path to = fs::path(data) / e.path().filename();
                fs::remove(to);
                fs::create_symlink(e.path(), to);
            }
        for (const char* v : VARIABLES) {
            const char* value = QVEGetEnv(v);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The demo's first programs only, so that programs added to the demo
        // later leave these pictures as they are.
        exec_ = dir_ / "EXEC";
        fs::create_directories(exec_);
        for (const char* program : {"TRAEGER", "STUETZE", "AUFTAKT", "Raumprobe"})
            fs::create_symlink(fs::path(TROV_DEMO_EXEC) / program, fs::path(exec_) / program);
        QVESetEnv("DATA", data.c_str(), 1);
        QVESetEnv("EXEC", nullptr, 1);
        QVESetEnv("TROVDISPLAY", "headless", 1);
        QVESetEnv("HOME", dir_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        QVESetEnv("TROVREGISTRY", (dir_ / "reg").c_str(), 1);
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i)
            QVESetEnv(VARIABLES[i], saved_[i] ? saved_[i]->c_str() : nullptr, 1);
    }
    static constexpr const char* VARIABLES[] = {"TROVINPUT", "DATA", "EXEC", "TROVDISPLAY", "HOME",
                                                "XDG_CONFIG_HOME", "TROVREGISTRY"};
    std::vector<std::optional<std::string>> saved_;
    std::string exec_;
    // The choice with the events; the picture taken at "screenshot".
    ToolRun choose(const std::string& class_no, const std::string& events) {
        write_file(dir_ / "in.txt", events);
        QVESetEnv("TROVINPUT", (dir_ / "in.txt").c_str(), 1);
        ToolRun r = run_tool(dir_, "appdefinfo", {exec_, "--choose-class", class_no});
        QVESetEnv("TROVINPUT", nullptr, 1);
        return r;
    }
    ::testing::AssertionResult golden(const std::string& name) {
        return png_equals_new_golden(dir_ / "shot.png",
                                     std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/probclass/" + name);
    }
    std::string shot() const { return "~400 screenshot " + (dir_ / "shot.png") + "\n"; }

    TempDir dir_{"classchoice"};
};

TEST_F(ClassChoice, TheCatalogueListsItsGroupsAndClasses) {
    ToolRun r = run_tool(dir_, "appdefinfo", {exec_, "--classes"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(cp850("Gruppe 0 «Allgemein» ALLGEMEIN (0 0 0 0)\n"
                    "  0 «keine Zuordnung» Programm «QVE-intern»\n"
                    "  902 «Auftakt» Programm «Auftakt»\n"
                    "  110 «Raumprobe» Programm «Raumprobe»\n"
                    "  -99 «Link auf externes Bauteil» Programm «QVE-intern»\n"
                    "  -98 «Link auf PDF-Dokument» Programm «QVE-intern»\n"
                    "Gruppe 2 «Detailnachweise» DETAILS (1 0 0 0)\n"
                    "  101 «Einfeldträger» Programm «Träger»\n"
                    "Gruppe 7 «Stützen und Pfosten» STUETZEN (3 0 0 0)\n"
                    "  102 «Pendelstütze» Programm «Stütze»\n"),
              r.out);
}

// Creating: group "Allgemein", the PDF link chosen (the fifth row, its top
// in view) and confirmed with "erzeugen".
TEST_F(ClassChoice, CreatingOffersTheLinksAndReturnsThePdfLink) {
    ToolRun r = choose("-1", shot() + "~200 click left 520 525\n" + "~400 screenshot " + (dir_ / "chosen.png") +
                                 "\n~200 click left 740 562\n~3000 key Escape\n");
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(cp850("Ergebnis -98\nVorgabename «PDF-Dokument»\nMaske %DATA%\\PDFDoku.MSK\n"), r.out);
    EXPECT_TRUE(golden("create.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "chosen.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/probclass/create_pdf.png"));
}

// The detail verifications' group: its class shows the lettering picture
// in place of the program name.
TEST_F(ClassChoice, TheDetailGroupShowsItsLettering) {
    ToolRun r = choose("-1", "~300 click left 300 265\n" + shot() + "~200 key Escape\n~3000 key Escape\n");
    EXPECT_EQ("Ergebnis -1\n", r.out);
    EXPECT_TRUE(golden("create_details.png"));
}

// Changing class 103 (the group's second class): the sheet opens on the
// group's first class 102 in its display group; "umwandeln" returns it.
TEST_F(ClassChoice, ChangingPreselectsTheGroupsFirstClass) {
    ToolRun r = choose("103", shot() + "~200 click left 740 562\n~3000 key Escape\n");
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(cp850("Ergebnis 102\nVorgabename «Stütze»\nMaske %EXEC%\\STUETZE\\DATA\\STUETZE.MSK\n"), r.out);
    EXPECT_TRUE(golden("change.png"));
}

// Without Probclass.def: the list sheets; creating preselects the second
// class and confirms it, changing is cancelled.
TEST_F(ClassChoice, WithoutTheCatalogueTheListSheetChooses) {
    fs::remove(dir_ / "DATA/Probclass.def");
    ToolRun r = choose("-1", shot() + "~200 click left 600 486\n~3000 key Escape\n");
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(cp850("Ergebnis 101\nVorgabename «Träger»\nMaske %EXEC%\\TRAEGER\\DATA\\TRAEGER.MSK\n"), r.out);
    EXPECT_TRUE(golden("list_create.png"));

    r = choose("103", shot() + "~200 key Escape\n~3000 key Escape\n");
    EXPECT_EQ("Ergebnis -1\n", r.out);
    EXPECT_TRUE(golden("list_change.png"));
}

} // namespace appdefinfo_classes_test
