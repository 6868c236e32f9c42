// Annexpult's print on the headless display: the chapter sheet, the hand-off
// to a stand-in print manager that records what it got, the chapters kept
// for the run, cancelling, an unsaved document and a list that cannot be
// written.
#include "annex_test_util.h"
#include "test_env_util.h"

#include "golden_png.h"
#include "qvereg.h"
#include "script_run_util.h"

#include "plat/registry.h"

#include <filesystem>
#include <fstream>

namespace test_print_program {

const std::string GOLDENS = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// Screen places on 1024 x 768: the toolbar's print, new and leave buttons;
// the chapter sheet (centred) with its check items and its two buttons.
const char* const PRINT = "312 29";
const char* const NEW = "35 28";
const char* const NAME_OK = "612 450";
const char* const LEAVE = "491 30";
const char* const SHEET_OK = "652 509";
const char* const SHEET_CANCEL = "627 509";
std::string chapter_item(int k) {
    return "353 " + std::to_string(297 + 18 * k);
}

class PrintProgram : public annex_test::Program {
  protected:
    void SetUp() override {
        Program::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        namespace fs = std::filesystem;
        records = dir / "records";
        home = dir / "home";
        fs::create_directories(records);
        fs::create_directories(home + "/SPOOL");
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/annex_druckhof_record", dir / "EXEC/Druckhof");
        std::vector<std::string> kept;
        for (const std::string& e : env)
            if (e.rfind("HOME=", 0) != 0 && e.rfind("TROVXYZ=", 0) != 0) kept.push_back(e);
        env = kept;
        env.push_back("HOME=" + home);
        env.push_back("ANNEX_RECORD_DIR=" + records);
    }
    ::testing::AssertionResult golden(const std::string& name) {
        return png_equals_new_golden(dir / name, GOLDENS + name);
    }
    std::string record(int n, const char* kind) {
        return trov_read_file(records + "/" + std::to_string(n) + "." + kind);
    }
    // The user's switch that lets ESC break a sheet, in the test's registry.
    void escape_breaks_sheets() {
        std::string old;
        const bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        QVESetUserString("UseSheetBreakShortKey", "1");
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    bool handed(int n) { return std::filesystem::exists(records + "/" + std::to_string(n) + ".job"); }
    std::string records, home;
};

TEST_F(PrintProgram, ChapterSheetAndHandOff) {
    std::string out;
    const Layout_Report layout(dir / "layout.tsv");
    layout.into(env);
    const std::string script = click(PRINT) + shot("annex_print_sheet.png") + click(SHEET_OK) + click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_print_sheet.png"));
    // The chapters' names read whole.
    EXPECT_EQ(layout.findings("Annexpult", "Drucklistenauswahl"), "");
    ASSERT_TRUE(handed(1)) << out;
    EXPECT_FALSE(handed(2));
    EXPECT_EQ(record(1, "env"), "0\n");
    const std::string job = record(1, "job");
    EXPECT_NE(job.find("NADS.KVL\n7\nNAD Deutschland\n"), std::string::npos) << job;
    const std::string args = record(1, "args");
    EXPECT_EQ(args.substr(0, 2), "2\n");
    EXPECT_NE(args.find("#PRINT.JOB\n"), std::string::npos) << args;
    // The list is the one the probe writes for the same document.
    EXPECT_EQ(record(1, "kvl"), trov_read_file(GOLDENS + "print_deutschland.kvl"));
}

TEST_F(PrintProgram, SwitchedOffChapterStaysOffInTheRun) {
    std::string out;
    // EC1 off, printed; the second print keeps it off.
    const std::string script = click(PRINT) + click(chapter_item(1)) + click(SHEET_OK) + click(PRINT) +
                               shot("annex_print_sheet_again.png") + click(SHEET_OK) + click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    ASSERT_TRUE(handed(2)) << out;
    for (int n : {1, 2}) {
        const std::string list = record(n, "kvl");
        EXPECT_NE(list.find("#CONTENTS\n EC0"), std::string::npos) << n;
        EXPECT_EQ(list.find("#CONTENTS\n EC1"), std::string::npos) << n;
        EXPECT_NE(list.find("#CONTENTS\n EC2"), std::string::npos) << n;
    }
    EXPECT_TRUE(golden("annex_print_sheet_again.png"));
}

TEST_F(PrintProgram, NoChapterChosenHandsOverAnEmptyList) {
    std::string script = click(PRINT);
    for (int k : {0, 1, 2, 3, 5, 6, 9}) script += click(chapter_item(k));
    // EC4, EC7 and EC8 are disabled: a click changes nothing.
    script += click(chapter_item(4)) + click(SHEET_OK) + click(LEAVE);
    std::string out;
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    ASSERT_TRUE(handed(1)) << out;
    EXPECT_EQ(record(1, "kvl"), "");
}

TEST_F(PrintProgram, CancelEscapeAndTitleBarPrintNothing) {
    escape_breaks_sheets();
    const std::string cases[] = {
        click(PRINT) + click(SHEET_CANCEL),
        click(PRINT) + "+300 key Escape\n",
        click(PRINT) + click("683 264"),
    };
    for (const std::string& c : cases) {
        std::string out;
        EXPECT_EQ(run({"Deutschland"}, c + click(LEAVE), &out), 0) << c << out;
        EXPECT_FALSE(handed(1)) << c;
        EXPECT_FALSE(std::filesystem::exists(temp + "/NADS.KVL")) << c;
    }
}

TEST_F(PrintProgram, SavedUserDocumentPrintsAsSaved) {
    user_nad(1, "Eins", 3);
    std::string out;
    // The user document (third row of the list), EC1 only.
    std::string script = click("108 126") + click(PRINT);
    for (int k : {0, 2, 3, 5, 6, 9}) script += click(chapter_item(k));
    script += click(SHEET_OK) + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    ASSERT_TRUE(handed(1)) << out;
    EXPECT_NE(record(1, "job").find("NADS.KVL\n7\nNAD Eins\n"), std::string::npos) << record(1, "job");
    const std::string list = record(1, "kvl");
    EXPECT_EQ(list.rfind("#CONTENTS\n EC1: Einwirkungen auf Tragwerke\n", 0), 0u) << list.substr(0, 100);
    EXPECT_EQ(list.find("#CONTENTS", 10), std::string::npos);
    EXPECT_NE(list.find(" Eins\n"), std::string::npos);
    EXPECT_NE(list.find(" benutzerdefiniert, editierbar\n"), std::string::npos);
}

TEST_F(PrintProgram, UnsavedDocumentIsRefused) {
    std::string out;
    // A new document, named in the sheet, not saved: the print refuses with
    // a message (closed with Return) and shows no chapter sheet.
    const std::string script = click(NEW) + click(NAME_OK) + click(PRINT) + shot("annex_print_unsaved.png") +
                               "+300 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_print_unsaved.png"));
    EXPECT_FALSE(handed(1));
}

TEST_F(PrintProgram, ListThatCannotBeWrittenIsReported) {
    std::filesystem::create_directories(temp + "/NADS.KVL");
    // TEMP relative to the run's folder, so that the message shows no
    // folder of this machine.
    for (std::string& e : env)
        if (e.rfind("TEMP=", 0) == 0) e = "TEMP=TEMP";
    std::string out;
    const std::string script = click(PRINT) + click(SHEET_OK) + shot("annex_print_failed.png") +
                               "+300 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_print_failed.png"));
    EXPECT_FALSE(handed(1));
}

} // namespace test_print_program
