// Annexpult as a program on the headless display: the main screen, new
// and renamed documents through the name sheet, the delete question, the
// save actions, a resize, a second start and a start without DRAM.
#include "annex_test_util.h"

#include "demo_run_util.h"
#include "golden_png.h"
#include "script_run_util.h"

#include <filesystem>
#include <fstream>

namespace test_annexpult {

const std::string GOLDENS = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// Screen places on 1024 x 768: toolbar buttons (new, copy, delete, save,
// cancel, save and close), list rows from y 76 in steps of 25, the name
// sheet's text field and confirm button.
const char* const NEW = "35 28";
const char* const DELETE = "357 29";
const char* const SAVE = "265 29";
const char* const LEAVE = "491 30";
const char* const SAVE_AND_CLOSE = "528 29";
const char* const NAME_FIELD = "430 408";
const char* const NAME_OK = "612 450";
std::string list_row(int i) {
    return "108 " + std::to_string(76 + 25 * i);
}

class Editor : public annex_test::Program {
  protected:
    ::testing::AssertionResult golden(const std::string& name) {
        return png_equals_new_golden(dir / name, GOLDENS + name);
    }
};

TEST_F(Editor, MainScreenOfDeutschland) {
    std::string out;
    EXPECT_EQ(run({"Deutschland"}, shot("annex_main.png") + click(LEAVE), &out), 0) << out;
    EXPECT_TRUE(golden("annex_main.png"));
    // Leaving without saving writes nothing.
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/1.NAD"));
}

TEST_F(Editor, NewDocumentNamedInTheSheetIsSavedOnClose) {
    std::string out;
    const std::string script = click(NEW) + shot("annex_name_sheet.png") + click(NAME_FIELD) +
                               "+200 text Nordwind\n+200 key Return\n" + click(NAME_OK) +
                               click(SAVE_AND_CLOSE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_name_sheet.png"));
    const std::string nad = trov_read_file(dram + "/NADS/1.NAD");
    EXPECT_NE(nad.find(" 16 \xaeNordwind\xaf 0"), std::string::npos) << nad.substr(0, 80);
    EXPECT_NE(trov_read_file(dram + "/BRAX-NADs.def").find("#NAD\nNordwind\n"), std::string::npos);
}

TEST_F(Editor, RenameByDoubleClickAndSaveWithAction12) {
    user_nad(1, "Alt", 3);
    std::string out;
    const std::string row = list_row(2);
    const std::string script = "~300 move " + row + "\n+200 dblclick left " + row + "\n" +
                               click(NAME_FIELD) + "+200 text Neu\n+200 key Return\n" +
                               click(NAME_OK) + click(SAVE) + shot("annex_saved.png") +
                               "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_NE(trov_read_file(dram + "/NADS/1.NAD").find("\xaeNeu\xaf"), std::string::npos);
    EXPECT_TRUE(golden("annex_saved.png"));
}

TEST_F(Editor, DeleteAsksAndCloseWithoutSavingKeepsTheFiles) {
    user_nad(1, "Eins", 3);
    user_nad(2, "Zwei", 4);
    std::string out;
    // Asked, answered "ja" with Return; then left without saving: the files stay.
    std::string script = click(list_row(2)) + click(DELETE) + shot("annex_delete.png") +
                         "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_delete.png"));
    EXPECT_TRUE(std::filesystem::exists(dram + "/NADS/2.NAD"));
    // Deleted and saved: "Zwei" becomes number 1.
    script = click(list_row(2)) + click(DELETE) + "~400 key Return\n" + click(SAVE_AND_CLOSE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_NE(trov_read_file(dram + "/NADS/1.NAD").find("\xaeZwei\xaf"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/2.NAD"));
}

TEST_F(Editor, ClosingTheFrameKeepsNoUnsavedChange) {
    user_nad(1, "Eins", 3);
    const std::string before = trov_read_file(dram + "/NADS/1.NAD");
    std::string out;
    const std::string script = click(list_row(2)) + click(DELETE) + "~400 key Return\n~400 close\n";
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_EQ(trov_read_file(dram + "/NADS/1.NAD"), before);
}

TEST_F(Editor, ResizeKeepsDocumentAndChapter) {
    user_nad(1, "Eins", 3);
    std::string out;
    // The user document and the tab EC2, then a smaller frame.
    const std::string script = click(list_row(2)) + click("343 71") + "~300 resize 800 600\n" +
                               shot("annex_resized.png") + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_resized.png"));
}

// The display options with the demo's applications (sheet at (352, 301)):
// "optimieren", the second application (chapters EC0, EC1, EC3), ok. The
// screen is built anew with three tabs.
TEST_F(Editor, ConfirmedDisplayOptionsDropTabs) {
    std::vector<std::string> demo_exec = env;
    for (std::string& e : demo_exec)
        if (e.rfind("EXEC=", 0) == 0) e = "EXEC=" + std::string(TROV_DEMO_EXEC_DIR);
    std::string out;
    // EC2 is selected first: not in the new mask, EC0 takes its place.
    const std::string script = click("343 71") + click("405 28") + click("378 375") +
                               click("398 413") + click("634 449") + shot("annex_filtered.png") +
                               click(LEAVE);
    EXPECT_EQ(run({}, script, &out, &demo_exec), 0) << out;
    EXPECT_TRUE(golden("annex_filtered.png"));
}

TEST_F(Editor, FailedSaveStaysOpen) {
    user_nad(1, "Eins", 3);
    std::filesystem::create_directories(dram + "/BRAX-NADs.def.neu/x");
    std::string out;
    // Action 10 fails: the message, and the editor goes on (its screen is
    // still there to be pictured) until left.
    const std::string script =
        click(SAVE_AND_CLOSE) + "~400 key Return\n" + shot("still_open.png") + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "still_open.png"));
    EXPECT_FALSE(std::filesystem::exists(dram + "/BRAX-NADs.def"));
}

TEST_F(Editor, WithoutDramNoWindowAndASecondStartEndsWithOne) {
    std::vector<std::string> no_dram;
    for (const std::string& e : env)
        if (e.rfind("DRAM=", 0) != 0) no_dram.push_back(e);
    no_dram.push_back("TROVSCREENSHOT=" + (dir / "none.png"));
    EXPECT_EQ(run({}, "+100 screenshot\n", nullptr, &no_dram), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));

    // The first editor waits; a second start finds its frame.
    std::ofstream(dir / "first.txt") << "~200 screenshot " + (dir / "first.png") + "\nhold\n";
    std::vector<std::string> first_env = env;
    first_env.push_back("TROVINPUT=" + (dir / "first.txt"));
    BackgroundRun first;
    ASSERT_TRUE(
        first.start({std::string(TROV_BIN_DIR) + "/Annexpult"}, first_env, dir / "first.log"));
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "first.png"); ++i)
        ::usleep(50000);
    ASSERT_TRUE(std::filesystem::exists(dir / "first.png"));
    EXPECT_EQ(run({}, "+100 screenshot " + (dir / "second.png") + "\n"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "second.png"));
    first.stop();
}

// The package sheets: the export sheet's file into "Eigene Dateien", the
// mail through a stand-in xdg-email or into the outbox, the import sheet.
class EditorPackages : public Editor {
  protected:
    void SetUp() override {
        Editor::SetUp();
        for (const char* f : {"ppd-logo.bmp", "ppd-Background.bmp", "expl_but.bmp"})
            std::filesystem::copy_file(std::string(TROV_DATA_DIR) + "/" + f, data + "/" + f);
        std::filesystem::create_directories(dir / "reg");
        trov_write_file(dir / "reg/user.ini", "[SOFTWARE\\trov-GmbH\\Paketdienst]\n"
                                              "\"Adresse\"=\"paketdienst@example.org\"\n"
                                              "\"Organisation\"=\"Nordbau\"\n");
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "home");
        for (std::string& e : env)
            if (e.rfind("PATH=", 0) == 0 || e.rfind("HOME=", 0) == 0 ||
                e.rfind("XDG_DOCUMENTS_DIR=", 0) == 0)
                e = "X_UNUSED=1";
        env.push_back("PATH=" + (dir / "bin"));
        env.push_back("HOME=" + (dir / "home"));
        env.push_back("XDG_DOCUMENTS_DIR=" + (dir / "home/Dokumente"));
        user_nad(1, "Eins", 3);
    }
};

// Sheet places: the export sheet at (352, 254), its send buttons, the
// place "Eigene Dateien" and its confirm button; the import sheet at
// (277, 169) with its file name field.
const char* const EXPORT = "168 29";
const char* const IMPORT = "219 28";
const char* const ONLY_FILE = "470 333";
const char* const OWN_FILES = "420 436";
const char* const EXPORT_OK = "635 495";
const char* const IMPORT_FIELD = "400 243";
const char* const IMPORT_OK = "723 581";
const char* const IMPORT_CANCEL = "298 581";
const char* const IMPORT_BROWSE = "722 241";

TEST_F(EditorPackages, ExportSheetWritesIntoOwnFiles) {
    std::string out;
    const std::string script = click(list_row(2)) + click(EXPORT) + click(ONLY_FILE) +
                               click(OWN_FILES) + shot("annex_export.png") + click(EXPORT_OK) +
                               click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_export.png"));
    const std::string ppd = trov_read_file(dir / "home/Dokumente/Eins.ppd");
    EXPECT_EQ(ppd.substr(0, 24), "\nbegin 666 QVE-Postpack\n") << out;
}

TEST_F(EditorPackages, MailGoesToTheMailProgramOrIntoTheOutbox) {
    // A stand-in mail program records its arguments.
    trov_write_file(dir / "bin/xdg-email",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                        (dir / "mail-args.txt") + "\"\n");
    std::filesystem::permissions(dir / "bin/xdg-email", std::filesystem::perms::owner_all);
    std::string out;
    const std::string script = click(list_row(2)) + click(EXPORT) + click(EXPORT_OK) + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    const std::string args = trov_read_file(dir / "mail-args.txt");
    EXPECT_NE(args.find("--subject\nEC-Anwendungsdokument (Eins)\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--attach\n" + temp + "/Eins.ppd\n"), std::string::npos) << args;
    EXPECT_NE(args.find("mailto:paketdienst@example.org\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--body\nNordbau\n\nBearbeiter:\n"), std::string::npos) << args;
    EXPECT_EQ(trov_read_file(temp + "/Eins.ppd").substr(0, 24), "\nbegin 666 QVE-Postpack\n");
    // Without a mail program: the message lands in the outbox, and says so.
    std::filesystem::remove(dir / "bin/xdg-email");
    const std::string outbox_script =
        click(list_row(2)) + click(EXPORT) + click(EXPORT_OK) + "~500 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, outbox_script, &out), 0) << out;
    const std::string eml = trov_read_file(dir / "home/POSTAUSGANG/Paket-1.eml");
    EXPECT_NE(eml.find("To: \"trov\" <paketdienst@example.org>\r\n"), std::string::npos)
        << eml.substr(0, 300);
    EXPECT_NE(eml.find("Content-Disposition: attachment; filename=\"Eins.ppd\""),
              std::string::npos);
}

TEST_F(EditorPackages, ImportSheetShowsWhatItRefusesAndImports) {
    trov_write_file(dir / "anders.ppd", "QVE-PostPack V1\nSRV=DETAILS\nCLS=details\nEND#\n\n");
    std::string out;
    std::string script = click(IMPORT) + "~300 click left " + IMPORT_FIELD +
                         "\n+200 text anders.ppd\n+200 key Return\n" +
                         shot("annex_import_other.png") + click(IMPORT_OK) + click(IMPORT_CANCEL) +
                         click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    EXPECT_TRUE(golden("annex_import_other.png"));
    // A package of the editor: shown with its sender, confirmed, imported.
    ASSERT_EQ(run({}, click(list_row(2)) + click(EXPORT) + click(ONLY_FILE) + click(OWN_FILES) +
                          click(EXPORT_OK) + click(LEAVE)),
              0);
    std::filesystem::copy_file(dir / "home/Dokumente/Eins.ppd", dir / "eins.ppd");
    script = click(IMPORT) + "~300 click left " + IMPORT_FIELD +
             "\n+200 text eins.ppd\n+200 key Return\n" + click(IMPORT_OK) + click(SAVE_AND_CLOSE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    // Chosen through the file dialog (its answer headless from TROVANSWER):
    // a third document.
    std::vector<std::string> answered = env;
    answered.push_back("TROVANSWER=" + (dir / "eins.ppd"));
    script = click(IMPORT) + click(IMPORT_BROWSE) + click(IMPORT_OK) + click(SAVE_AND_CLOSE);
    EXPECT_EQ(run({}, script, &out, &answered), 0) << out;
    EXPECT_NE(trov_read_file(dram + "/NADS/3.NAD").find("\xae" "Eins(3)\xaf"), std::string::npos) << out;
    const std::string second = trov_read_file(dram + "/NADS/2.NAD");
    EXPECT_NE(second.find("\xae"
                          "Eins(2)\xaf"),
              std::string::npos)
        << second.substr(0, 60) << out;
}

// The chapter tabs on 1024 x 768 (EC6 and EC9 are the sixth and seventh
// tab) and the serviceability factor of the masonry sheet.
const char* const TAB_EC2 = "343 76";
const char* const TAB_EC3 = "388 76";
const char* const TAB_EC6 = "478 76";
const char* const TAB_EC9 = "523 76";
const char* const COPY = "78 28";
const char* const EC6_SERVICEABILITY = "362 293";
const char* const EC2_ALPHA_CC = "392 396";

TEST_F(Editor, MaterialSheetsOfDeutschland) {
    std::string out;
    EXPECT_EQ(run({"Deutschland"}, click(TAB_EC2) + shot("annex_ec2.png") + click(TAB_EC3) +
                                       shot("annex_ec3.png") + click(TAB_EC6) +
                                       shot("annex_ec6.png") + click(TAB_EC9) +
                                       shot("annex_ec9.png") + click(LEAVE),
                  &out),
              0)
        << out;
    EXPECT_TRUE(golden("annex_ec2.png"));
    EXPECT_TRUE(golden("annex_ec3.png"));
    EXPECT_TRUE(golden("annex_ec6.png"));
    EXPECT_TRUE(golden("annex_ec9.png"));
}

TEST_F(Editor, ConcreteSheetOfAUserCopy) {
    user_nad(1, "Eins", 3);
    std::string out;
    EXPECT_EQ(run({}, click(list_row(2)) + click(TAB_EC2) + shot("annex_ec2_user.png") +
                          click(LEAVE),
                  &out),
              0)
        << out;
    EXPECT_TRUE(golden("annex_ec2_user.png"));
}

TEST_F(Editor, AnEditedFactorOfAUserCopyIsSavedWithAction12) {
    user_nad(1, "Eins", 3);
    std::string out;
    const std::string script = click(list_row(2)) + click(TAB_EC2) + click(EC2_ALPHA_CC) +
                               // Return moves on to the next field: the
                               // first click on the tab ends that edit.
                               "+200 text 0.9\n+200 key Return\n" + click(TAB_EC6) +
                               click(TAB_EC6) +
                               click(EC6_SERVICEABILITY) +
                               "+200 text 1.75\n+200 key Return\n" + click(SAVE) +
                               "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    ToolRunInput in;
    in.env = &env;
    ToolRun dump = run_tool(dir, "nadtool", {"dump", dram + "/NADS/1.NAD"}, in);
    EXPECT_NE(dump.out.find("EC6.gamma_M[3] = 1.75\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("EC2.alpha_cc = 0.9\n"), std::string::npos) << dump.out;
}

TEST_F(Editor, TypingIntoAShippedDocumentChangesNothing) {
    // The attempt on "Deutschland", then a copy of it saved: the copy holds
    // the shipped value.
    std::string out;
    const std::string script = click(TAB_EC6) + click(EC6_SERVICEABILITY) +
                               "+200 text 9.99\n+200 key Return\n" + click(COPY) +
                               click(NAME_OK) + click(SAVE) + "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    ToolRunInput in;
    in.env = &env;
    ToolRun dump = run_tool(dir, "nadtool", {"dump", dram + "/NADS/1.NAD"}, in);
    EXPECT_NE(dump.out.find("EC6.gamma_M[3] = 1\n"), std::string::npos) << dump.out;
}

} // namespace test_annexpult
