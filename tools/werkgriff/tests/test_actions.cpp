// The component's program definition from AAAA.info, its menu entries, and
// the editor jobs for the error file and the history.
#include "werkgriff_fixture.h"

#include "deskdata.h"
#include "progreg.h"
#include "qvemenu.h"

#include <sys/stat.h>

#include <cstring>

namespace test_werkgriff_actions {

using namespace werkgriff_fixture;
namespace fs = std::filesystem;

// The definition of a class 7 in EXEC/TRAEGER (code page 850), a 'C' entry
// and the error-file entry in its work menu.
const char kDefinition[] = "#NAME\n\xAETr\x84ger\xAF\n#GROUP\n1 \xAEStahlbau\xAF 10\n\xAE"
                           "Einfeldtr\x84ger\xAF\n#SERVICE\n\xAE"
                           "Einfeldtr\x84ger\xAF\n\xAEX.MSK\xAF\n\xAE*\xAF\n\xAETr\x84ger\xAF\n"
                           "2\nDAT \xAE"
                           "Daten\xAF { *.DAT }\nERG \xAE"
                           "Ergebnisse\xAF { *.ERG }\n{ 2\n"
                           "  C X \xAE"
                           "Rechnen\xAF \xAETR_CALC\xAF \xAETRCALC\xAF \xAE"
                           "1\xAF -\n"
                           "  I X \xAE"
                           "Fehler\xAF \xAETR_ERR\xAF \xAE_SHOW_ERROR_FILE\xAF \xAE"
                           "0\xAF -\n}\n#DEFAULTSERVICE\nC \xAETRCALC\xAF \xAE"
                           "1\xAF\n";

// Extends the Cycle fixture by an installed program class, number 7 in the folder TRAEGER, and by
// shell scripts in place of the editor and the calculation. Tests open an archive through
// open_with_info and then look at the files and the start notes left behind.
class Actions : public Cycle {
  protected:
    void SetUp() override {
        // The base comes first because its folders are used right below. TearDown runs the other
        // way round and ends with the base.
        Cycle::SetUp();
        fs::create_directories(exec + "/TRAEGER");
        // The number in the file name matches APPNUM 7 in kInfo, and the folder matches its
        // PROGHOME, which is written there in small letters.
        trov_write_file(exec + "/TRAEGER/APP0007.DEF", kDefinition);
        // Only the first line is expected to reach the current-object file; the second is there to
        // show that it is left out.
        trov_write_file(exec + "/TRAEGER/VERSION", "Tr\x84ger 1.4\nStand 03/2024\n");
        // Text 17 has two placeholders in reverse order, so a test can tell filling by number from
        // filling by position. A number 99 is not defined on purpose.
        trov_write_file(exec + "/TRAEGER/ERRORS.TXT", "#17\nWert @2 bei @1\n#18\nanders\n");
        // Stand-ins for the editor and the component program: they note
        // where they ran, with which arguments, and what the job said.
        stand_in("Zeilwerk", "cp \"$TEMP/#EDIT.JOB\" \"$TEMP/job.copy\" 2>/dev/null\n");
        stand_in("TRCALC", "");
        fs::create_directories(t / "DATA");
        plat_env_set("DATA", (t / "DATA").c_str());
        // The mask named in the definition's service block, placed in the folder that DATA now
        // points to.
        trov_write_file(t / "DATA/X.MSK", "0\n");
        // The registry's hooks are global to the process, so they are kept here and put back in
        // TearDown for the cases that follow.
        saved_hooks = Program_Registry_Hooks;
    }
    void TearDown() override {
        Program_Registry_Hooks = saved_hooks;
        // The loaded classes stay in the table (freed by the next load);
        // the table counts none again, as before the case.
        Program_Class_Count = 0;
        Cycle::TearDown();
    }
    void stand_in(const std::string& name, const std::string& extra) {
        const std::string path = exec + "/" + name;
        // Writes a script that appends one line made of its name, its current folder and its
        // arguments. Started in the work area with AAAA, TRCALC notes "TRCALC <folder> AAAA".
        // Appending keeps several starts in order, so an unexpected second start would show up as
        // an extra line.
        trov_write_file(path, "#!/bin/sh\necho \"" + name + " $(pwd) $*\" >> \"$TEMP/starts.txt\"\n" + extra);
        // The program is started as an executable file, so the script needs its execute bits.
        chmod(path.c_str(), 0755);
    }
    // Opens an archive of the component with the info file given.
    void open_with_info(const std::string& info, std::map<std::string, std::string> more = {}) {
        // Starts from the fixture's usual files, sets the info file and lets the extra files
        // replace entries of the same name. A fatal assertion in here returns only from this
        // helper, not from the test that called it.
        std::map<std::string, std::string> files = component();
        files["AAAA.info"] = info;
        for (auto& [k, v] : more)
            files[k] = v;
        make_archive(place + "/T.XQVE", files);
        WG.archive = place + "/T.XQVE";
        ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    }
    PROGRAM_REGISTRY_HOOKS saved_hooks{};
    ArchEnv e_data{"DATA", nullptr};
};

// Each label is followed by its value on the next line. Texts stand between the code page 850
// guillemets \xAE and \xAF, numbers stand bare, and \x84 is the a umlaut of that code page.
const char kInfo[] = "OWNER:\n\xAEMeier\xAF\nPROGHOME:\n\xAEtraeger\xAF\nPROGNAME:\n\xAETr\x84ger\xAF\nAPPNUM:\n7\n";

// Follows the way from AAAA.info to the class: home and number lead to the definition file, whose
// names are then found in WG.program. The definition must be read before the component's data,
// because the class entry checked below is the one just loaded.
TEST_F(Actions, TheDefinitionNamedByTheInfoFile) {
    open_with_info(kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_TRUE(WG.program);
    EXPECT_STREQ(WG.program->class_name, "Einfeldtr\x84ger");
    EXPECT_STREQ(WG.program->program_name, "Tr\x84ger");
    EXPECT_STREQ(WG.program->folder, "TRAEGER");
    ASSERT_TRUE(WG.program->service_menu);
    ASSERT_EQ(Open_Component_Data(), 1);
    EXPECT_EQ(WG.component->class_entry, WG.program);
    // Lines 3 and 7 of the current-object file: program name and version.
    EXPECT_EQ(trov_read_file(WG.trovobj), "Ablage Meier\nTr\x84ger Pos. 3\nZusatz eins\nTr\x84ger\n7\n4711\n"
                                          "Tr\x84ger 1.4\nAAAA\n");
    Release_External_Component(WG.archive);
}

TEST_F(Actions, AForeignProgramHomeNamesNoDefinition) {
    struct {
        const char* home;
        // Parent folders in both spellings, a drive prefix, a bare "..", a folder that does not
        // exist and the class number 0. Each must give 2 and leave WG.program null, even though
        // the first three end in the name of a folder that exists.
        int appnum;
    } cases[] = {{"..\\TRAEGER", 7}, {"../TRAEGER", 7}, {"C:TRAEGER", 7}, {"..", 7}, {"FEHLT", 7}, {"TRAEGER", 0}};
    for (const auto& c : cases) {
        std::string info = std::string("PROGHOME:\n\xAE") + c.home + "\xAF\nAPPNUM:\n" + std::to_string(c.appnum) + "\n";
        open_with_info(info);
        // Output written during the failed read is caught and dropped, so that it does not mix
        // with the test's own report.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Read_Program_Definition(), 2) << c.home;
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(WG.program) << c.home;
        // Released in each round, because the next round builds and opens an archive at the same
        // path.
        Release_External_Component(WG.archive);
    }
    // Without AAAA.info: 1.
    make_archive(place + "/T.XQVE", component());
    fs::remove(place + "/T.~QVE");
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    // Removed only after the opening, once the component's files lie in the work area. The bare
    // name works because the opening has made that the current folder; the tests below use bare
    // names in the same way.
    fs::remove("AAAA.info");
    EXPECT_EQ(Read_Program_Definition(), 1);
    Release_External_Component(WG.archive);
}

TEST_F(Actions, AWatchedEntryRunsItsProgramInTheWorkAreaAndWaits) {
    open_with_info(kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_EQ(Open_Component_Data(), 1);
    QVE_MENUE* menu = WG.program->service_menu;
    ASSERT_GE(menu->n, 1);
    // The entry is handed over as the window's menus do it: data first, then the call without
    // arguments. Item 0 is the 'C' entry of the definition, which names TRCALC.
    MENUE_EXEC_DATA = menu->items[0].data;
    Exec_Menu_Entry();
    // Waited for: the note is there as soon as the call returns.
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"), "TRCALC " + plat_native(WG.work_area) + " AAAA\n");
    Release_External_Component(WG.archive);
}

TEST_F(Actions, TheErrorFileIsConvertedAndShownReadOnly) {
    // Three kinds of line in one file: a message with a known number and two values, a free text
    // after #TX, and a message whose number has no text.
    open_with_info(kInfo, {{"AAAA.ERF", "#NO 17 12.5 S3\n#TX\nfreier Text\n#NO 99 x\n"}});
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_EQ(Open_Component_Data(), 1);
    // The internal entry of the work menu.
    MENUE_EXEC_DATA = WG.program->service_menu->items[1].data;
    Exec_Menu_Entry();
    // Number 17 has the text "Wert @2 bei @1", so the values 12.5 and S3 give "Wert S3 bei 12.5".
    // The #TX line itself goes and its text stays. The unknown 99 keeps its line and gets a remark
    // added. The new first line #RD is not for the reader.
    EXPECT_EQ(trov_read_file("AAAA.ERF"),
              std::string("#RD\nWert S3 bei 12.5\nfreier Text\n#NO 99 x") + CP850("   (nicht näher beschrieben)") + "\n");
    // SKIPLINES 1 keeps the #RD line out of sight, and READONLY forbids changes. The history job
    // further down has no such first line and so no SKIPLINES.
    EXPECT_EQ(trov_read_file(temp + "/job.copy"), "AAAA.ERF\n22 76 15 140\nSKIPLINES 1\nREADONLY\n");
    // The title's blanks are written as "~", so that it reaches the editor as a single argument.
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"),
              "Zeilwerk " + plat_native(WG.work_area) + " Fehlermeldungen~+~Warnungen\n");
    // An empty error file goes, and the error state with it.
    trov_write_file("AAAA.ERF", "");
    WG.component->state = 4;
    // Called directly this time, with the file empty and the state at 4. Afterwards the file must
    // be gone and the state 0.
    Start_Editor_Job(1);
    EXPECT_FALSE(fs::exists("AAAA.ERF"));
    EXPECT_EQ(WG.component->state, 0);
    // None: the message, and state 2 becomes 0 as well.
    WG.component->state = 2;
    Start_Editor_Job(1);
    // Exactly one message also proves that the empty file before it was dealt with in silence. The
    // "|" marks stand where the message breaks its lines.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Bzgl. des zuletzt gestarteten|Rechenlaufes liegen keine|Fehlermeldungen oder Warnungen vor.");
    EXPECT_EQ(WG.component->state, 0);
    Release_External_Component(WG.archive);
}

TEST_F(Actions, TheHistoryJobNamesTheComponentInItsTitle) {
    // No program definition is read here: the history has to open for a component whose class is
    // not loaded.
    open_with_info(kInfo);
    ASSERT_EQ(Open_Component_Data(), 1);
    Show_History_File();
    EXPECT_EQ(trov_read_file(temp + "/job.copy"), "AAAA.HIS\n22 76 15 140\nREADONLY\n");
    // Besides the blanks, the title carries the component's name in quotes, with the umlaut still
    // in code page 850.
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"),
              "Zeilwerk " + plat_native(WG.work_area) + " Geschichte~des~Bauteils~'Tr\x84ger~Pos.~3'\n");
    Release_External_Component(WG.archive);
}

} // namespace test_werkgriff_actions

namespace test_werkgriff_name {

using namespace werkgriff_fixture;
namespace fs = std::filesystem;

TEST_F(Cycle, NameSheetWritesTitlesObjectLineAndHistoryOnlyForANewName) {
    make_archive(place + "/T.XQVE", component());
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    ASSERT_EQ(Open_Component_Data(), 1);
    // Kept as the yardstick for both halves of the test: first the file must equal it, later only
    // what was added behind it is looked at.
    const std::string history = trov_read_file("AAAA.HIS");
    // Unchanged (the sheet's field is padded with blanks): no history line,
    // but the title file and the object line are written anew.
    fs::remove("AAAA.QVE");
    // Name, Zusatz and three variants, with blanks in front or behind as a form field would
    // deliver them. The padded name has to count as unchanged.
    ASSERT_EQ(Apply_Component_Name("Tr\x84ger Pos. 3     ", "  Zusatz zwei", "V1", "", "V3  "), 1);
    EXPECT_EQ(trov_read_file("AAAA.HIS"), history);
    // The title file keeps the texts as typed, blanks included, and the empty second variant keeps
    // its line, so the place of each text stays fixed. The values in WG checked below are trimmed.
    EXPECT_EQ(trov_read_file("AAAA.TIT"), "  Zusatz zwei\nV1\n\nV3  \n");
    EXPECT_EQ(trov_read_file("AAAA.QVE"), "1 7 0003 0000 0002 120 80 4711 AAAA \xAETr\x84ger Pos. 3\xAF\n");
    EXPECT_EQ(WG.additional, "Zusatz zwei");
    EXPECT_EQ(WG.variant[2], "V3");
    // A new name: one history line and the new name in the object line.
    ASSERT_EQ(Apply_Component_Name("Pfette P1", "", "", "", ""), 1);
    const std::string after = trov_read_file("AAAA.HIS");
    ASSERT_GT(after.size(), history.size());
    // The search covers only the part behind the old length, so an older line with similar words
    // cannot satisfy it.
    EXPECT_NE(after.substr(history.size()).find(std::string("- Name 'Tr\x84ger Pos. 3' in 'Pfette P1' ") +
                                                CP850("geändert") + "\n"),
              std::string::npos);
    EXPECT_STREQ(WG.component->display_name, "Pfette P1");
    EXPECT_NE(trov_read_file("AAAA.QVE").find("\xAEPfette P1\xAF"), std::string::npos);
    Release_External_Component(WG.archive);
}

} // namespace test_werkgriff_name

namespace test_werkgriff_datastate {

using namespace werkgriff_fixture;
namespace fs = std::filesystem;

class DataState : public test_werkgriff_actions::Actions {
  protected:
    // The component open with one result file, its category chosen.
    void open_with_a_result() {
        open_with_info(test_werkgriff_actions::kInfo);
        ASSERT_EQ(Read_Program_Definition(), 0);
        ASSERT_EQ(Open_Component_Data(), 1);
        // Written before the data state is filled, which counts the files present at that moment.
        // The choice comes last, on the filled table; index 1 is ERG, the second category of the
        // definition.
        trov_write_file("AAAA.ERG", "Ergebnis\n");
        Fill_Component_Data_State();
        Data_Condition.chosen[1] = 1;
    }
};

// Takes the place of the question before deleting and answers yes, so that no test waits for a
// user.
int yes_to_data_question(const char* const*, int) { return 1; }

TEST_F(DataState, EmptyCategoryAndDeletingTwo) {
    open_with_info(test_werkgriff_actions::kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_EQ(Open_Component_Data(), 1);
    // Mask 0003: both categories marked, but only ERG holds files.
    trov_write_file("AAAA.ERG", std::string(3000, 'e'));
    // The second file tests that names with a number after AAAA belong to the category. 3000 + 100
    // = 3100 bytes are shown as 3 KB and counted as two files.
    trov_write_file("AAAA1.ERG", std::string(100, 'e'));
    // The result 2 counts the categories of the class, not the ones with files: DAT has none and
    // is listed with 0 KB.
    ASSERT_EQ(Fill_Component_Data_State(), 2);
    EXPECT_EQ(Category_Row_Text(0), "Daten (0 KB)");
    EXPECT_EQ(Category_Row_Text(1), "Ergebnisse (3 KB)");
    EXPECT_EQ(Data_Condition.file_count[1], 2);
    // Bit 1 stands for DAT and bit 2 for ERG. The mask starts as 3 and loses the 1 because no DAT
    // file exists, which leaves 2.
    EXPECT_EQ(WG.component->changed_mask, 2); // the empty category's bit went
    const std::string history = trov_read_file("AAAA.HIS");
    auto* saved = Data_Question;
    Data_Question = yes_to_data_question;
    Data_Condition.chosen[0] = Data_Condition.chosen[1] = 1;
    EXPECT_EQ(Delete_Chosen_Component_Categories(), 1);
    Data_Question = saved;
    EXPECT_FALSE(fs::exists("AAAA.ERG"));
    EXPECT_FALSE(fs::exists("AAAA1.ERG"));
    // The component's own object file does not belong to a category and must survive the deletion
    // of both.
    EXPECT_TRUE(fs::exists("AAAA.QVE"));
    EXPECT_EQ(WG.component->changed_mask, 0);
    const std::string added = trov_read_file("AAAA.HIS").substr(history.size());
    // The history gets a line for each chosen category, even for DAT, which had no file to delete.
    EXPECT_NE(added.find(std::string("- Daten ") + CP850("gelöscht") + "\n"), std::string::npos) << added;
    EXPECT_NE(added.find(std::string("- Ergebnisse ") + CP850("gelöscht") + "\n"), std::string::npos) << added;
    EXPECT_EQ(Data_Condition.size[1], 0);
    Release_External_Component(WG.archive);
}

TEST_F(DataState, PackagesPlainAndUuencoded) {
    ASSERT_NO_FATAL_FAILURE(open_with_a_result());
    const std::string plain = t / "plain.ppd", uue = t / "uue.ppd";
    // The second argument asks for compression and the third for uuencoding. This package has
    // neither, so its header and the content of the result file can be searched for as plain text.
    ASSERT_EQ(Store_External_Package(plain, 0, 0), 1);
    const std::string p = trov_read_file(plain);
    // rfind with position 0 can only match at the very start, which makes it a test for the
    // beginning of the file.
    EXPECT_EQ(p.rfind("QVE-PostPack V1\r\n", 0), 0u) << p.substr(0, 200);
    // The work area, as the platform writes a folder's path.
    EXPECT_NE(p.find("PTH=" + plat_path_from_native(plat_native(WG.work_area)) + "\\AAAA*.*\r\n"),
              std::string::npos)
        << p.substr(0, 400);
    EXPECT_NE(p.find("CLN=Einfeldtr\x84ger\r\n"), std::string::npos);
    // One category was chosen, so the count is 1, and the name that follows is that of ERG alone.
    EXPECT_NE(p.find("CTS= 1\r\nCNM=Ergebnisse\r\n"), std::string::npos);
    EXPECT_NE(p.find("Ergebnis\n"), std::string::npos);
    ASSERT_EQ(Store_External_Package(uue, 1, 1), 1);
    const std::string u = trov_read_file(uue);
    // The "begin" line must be the first thing in the file apart from line ends: its position has
    // to equal that of the first character that is neither CR nor LF.
    EXPECT_EQ(u.find("begin 666 QVE-Postpack"), u.find_first_not_of("\r\n")) << u.substr(0, 80);
    // The package is put together in a file of its own in the temp folder, and this must not stay
    // behind.
    EXPECT_FALSE(fs::exists(temp + "/POSTPACK.PCK"));
    Release_External_Component(WG.archive);
}

// The package replaces its file whole, in the work area's file system (the
// written file moves there) and in another one where the machine has one
// (the shared-memory folder; the package is copied there).
TEST_F(DataState, APackageReplacesItsFileOnThisAndAnotherFileSystem) {
    // Stops the test when the helper fails. Without the macro a fatal failure inside it would only
    // end the helper, and the package would be made from a component that is not open.
    ASSERT_NO_FATAL_FAILURE(open_with_a_result());
    struct OtherFolder {
        char path[32] = "/dev/shm/trov-werkgriff-XXXXXX";
        // path is declared before made and is therefore initialised first; mkdtemp then writes the
        // real name over the six X. The destructor removes the folder even when an assertion
        // leaves the test early.
        bool made = mkdtemp(path) != nullptr;
        ~OtherFolder() {
            if (made) fs::remove_all(path);
        }
    } other;
    std::vector<std::string> folders{t.path()};
    struct stat here, there;
    // The second folder counts only if its device number differs from that of the temp folder. On
    // a machine where both are the same, or where the folder could not be made, the loop runs
    // once.
    if (other.made && stat(temp.c_str(), &here) == 0 && stat(other.path, &there) == 0 && here.st_dev != there.st_dev)
        folders.push_back(other.path);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string target = folder + "/paket.ppd";
        // An older file is already there, so the test covers replacing and not just creating.
        trov_write_file(target, "alt");
        ASSERT_EQ(Store_External_Package(target, 0, 0), 1);
        const std::string p = trov_read_file(target);
        EXPECT_EQ(p.rfind("QVE-PostPack V1\r\n", 0), 0u) << p.substr(0, 80);
        EXPECT_NE(p.find("CNM=Ergebnisse\r\n"), std::string::npos);
        EXPECT_NE(p.find("Ergebnis\n"), std::string::npos);
        // Compares the whole set of permission bits: the owner may read and write, and nobody else
        // has any right. A single additional bit would fail the test.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(target + ".neu"));
        EXPECT_FALSE(fs::exists(temp + "/POSTPACK.PCK"));
    }
    Release_External_Component(WG.archive);
}

// The sender lines come from the package service's settings, right after
// the version; the header names no project folder; the mail note begins
// with the organisation and goes to the service's mailbox.
TEST_F(DataState, PackageAndMailNameTheSenderThePackageServiceKeeps) {
    open_with_info(test_werkgriff_actions::kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_EQ(Open_Component_Data(), 1);
    trov_write_file("AAAA.ERG", "Ergebnis\n");
    const std::string plain = t / "plain.ppd";
    // Even with a desk's folder depth left behind the header names no folder.
    const int old_depth = DESKV.depth;
    DESKV.depth = 2;
    struct Case {
        const char* settings;
        const char* sender_lines;
    } cases[] = {
        {"[SOFTWARE\\trov-GmbH\\Paketdienst]\n\"Kennung\"=\"QVE-4711\"\n"
         "\"Organisation\"=\"Ingenieurb\xc3\xbcro Nord\"\n\"Support\"=\"Wartung 2024/17\"\n"
         "\"Adresse\"=\"paketdienst@example.org\"\n",
         "#ID=QVE-4711\r\nORG=Ingenieurb\x81ro Nord\r\nSUP=Wartung 2024/17\r\n"},
        // Without settings the identification line stays, empty; the others go.
        {"", "#ID=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender_lines);
        trov_write_file(t / "reg/user.ini", c.settings);
        // Filled and chosen again in each round, so both packages start from the same state and
        // differ only in their settings.
        Fill_Component_Data_State();
        Data_Condition.chosen[1] = 1;
        ASSERT_EQ(Store_External_Package(plain, 0, 0), 1);
        const std::string p = trov_read_file(plain);
        const size_t ver = p.find("\r\nVER=");
        ASSERT_NE(ver, std::string::npos);
        // ver stands on the line end before VER=, so the search starts 2 characters later and
        // finds the end of the VER line itself. The text from there up to OBJ= must be exactly the
        // sender lines and DSK, which also shows that nothing stands between them.
        const size_t after_ver = p.find("\r\n", ver + 2) + 2;
        EXPECT_EQ(p.substr(after_ver, p.find("OBJ=") - after_ver), std::string(c.sender_lines) + "DSK=1\r\n")
            << p.substr(0, 300);
        EXPECT_EQ(p.rfind("QVE-PostPack V1\r\nDAT=", 0), 0u);
        EXPECT_NE(p.find("\xAEHeader\xAF"), std::string::npos);
        EXPECT_NE(p.find("QVE-V1.0\r\n0\r\n1 7 "), std::string::npos) << p.substr(0, 600);
    }
    EXPECT_EQ(DESKV.depth, 2);
    DESKV.depth = old_depth;
    // The mail of the first case's settings.
    trov_write_file(t / "reg/user.ini", cases[0].settings);
    // With this path no mail program can be found, so the message is written to the outbox folder
    // as a file and the call returns 2.
    ArchEnv path("PATH", "/nonexistent");
    EXPECT_EQ(Send_Package_Mail(plain), 2);
    const std::string eml = trov_read_file(home + "/POSTAUSGANG/Paket-1.eml");
    EXPECT_NE(eml.find("paketdienst@example.org"), std::string::npos) << eml.substr(0, 400);
    EXPECT_EQ(eml.find("support@trov-gmbh.de"), std::string::npos);
    // The note, the message's first part (base64 of UTF-8).
    const std::string mark = "Content-Transfer-Encoding: base64\r\n\r\n";
    const size_t from = eml.find(mark);
    ASSERT_NE(from, std::string::npos);
    // The coded part ends at the next "--", the start of the following boundary. Base64 has no
    // hyphen in its alphabet, so the search cannot stop too early.
    const std::string coded = eml.substr(from + mark.size(), eml.find("--", from) - from - mark.size());
    std::string note;
    unsigned bits = 0, nbits = 0;
    for (char ch : coded) {
        const char* at = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", ch);
        // Line ends and the padding sign "=" are not in the alphabet and are skipped. strchr also
        // finds the closing zero of the string, hence the second condition.
        if (!at || !ch) continue;
        // Each character adds 6 bits, and a byte is taken off the top once 8 are there. For "SW",
        // 18 and 22 give 12 bits; the upper 8 are 0x49, an "I", and 4 remain for the next byte.
        // Old bits shifted out at the top do no harm, as only the lowest 8 after the shift are
        // used.
        bits = (bits << 6) | unsigned(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        nbits += 6;
        if (nbits >= 8) {
            nbits -= 8;
            note += char((bits >> nbits) & 0xFF);
        }
    }
    EXPECT_EQ(note, "Ingenieurb\xc3\xbcro Nord\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n");
    Release_External_Component(WG.archive);
}

TEST_F(DataState, MailWithoutAMailProgramLandsInTheOutbox) {
    open_with_info(test_werkgriff_actions::kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    // The content does not matter here, only that a file of this name exists to be attached.
    trov_write_file(t / "p.ppd", "QVE-PostPack V1\r\n");
    ArchEnv path("PATH", "/nonexistent");
    EXPECT_EQ(Send_Package_Mail(t / "p.ppd"), 2);
    ASSERT_EQ(rec.messages.size(), 1u);
    const std::string eml = trov_read_file(home + "/POSTAUSGANG/Paket-1.eml");
    // The subject is made with the program's folder name, so the definition has to be read first;
    // the component's data is not needed.
    EXPECT_NE(eml.find("Subject: TRAEGER-Bauteil"), std::string::npos) << eml.substr(0, 300);
    EXPECT_NE(eml.find("p.ppd"), std::string::npos);
    Release_External_Component(WG.archive);
}

// The package goes back into a desk with the desk's own loader.
TEST_F(DataState, ThePackageLoadsIntoADesk) {
    open_with_info(test_werkgriff_actions::kInfo);
    ASSERT_EQ(Read_Program_Definition(), 0);
    ASSERT_EQ(Open_Component_Data(), 1);
    // 4000 equal characters make the uuencoded part run over many lines, so joining the lines
    // again is tested as well.
    trov_write_file("AAAA.ERG", std::string(4000, 'r'));
    trov_write_file("AAAA.DAT", "Eingabe\n");
    Fill_Component_Data_State();
    Data_Condition.chosen[0] = Data_Condition.chosen[1] = 1;
    const std::string pkg = t / "p.ppd";
    // Uuencoded, not compressed: the loader puts the files back as they were.
    ASSERT_EQ(Store_External_Package(pkg, 0, 1), 1);
    // The smallest desk this test gives the loader: a root folder with an empty object list and a
    // layout, a TMP folder and a file with the highest number so far.
    const std::string desk = t / "USER.7";
    fs::create_directories(desk + "/ROOT");
    fs::create_directories(desk + "/TMP");
    trov_write_file(desk + "/ROOT/#DESKTOP", "");
    trov_write_file(desk + "/ROOT/#LAYOUT", "800 600 0\n");
    trov_write_file(desk + "/MAXOID.NUM", "40\n");
    const std::string out = t / "load.out";
    // The loader runs as a process of its own with EXEC and DATA pointing to the test's folders.
    // Its output goes to a file, which is shown when the call or a later check fails.
    const std::string cmd = "cd '" + t.path() + "' && EXEC='" + exec + "' DATA='" + (t / "DATA") + "' '" +
                            std::string(TROV_BIN_DIR) + "/deskdata' --pult '" + desk + "' load '" + pkg +
                            "' . --at 100 120 > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << trov_read_file(out);
    EXPECT_NE(trov_read_file(out).find("geladen als AAAA"), std::string::npos) << trov_read_file(out);
    // The comparison is made inside EXPECT_TRUE, so a failure does not print 4000 characters
    // twice.
    EXPECT_TRUE(trov_read_file(desk + "/ROOT/AAAA.ERG") == std::string(4000, 'r'));
    EXPECT_EQ(trov_read_file(desk + "/ROOT/AAAA.DAT"), "Eingabe\n");
    EXPECT_NE(trov_read_file(desk + "/ROOT/#DESKTOP").find("\xAETr\x84ger Pos. 3\xAF"), std::string::npos);
    Release_External_Component(WG.archive);
}

// Needs no fixture, as the function works on its arguments alone. With 1 the result is 20
// characters long: the name is cut to 16 before ".ppd", and "Pos_1.ppd" with its 9 characters is
// filled up with 11 blanks. With 0 there is neither ending nor filling, and outer blanks go. Signs
// such as "/", ":" and "*" become "_" in both forms.
TEST(WerkgriffPackageName, ThisProgramsForm) {
    EXPECT_EQ(Make_Package_File_Name("Hallentr\x84ger Achse B2", 1), "Hallentr\x84ger Ach.ppd");
    EXPECT_EQ(Make_Package_File_Name("Pos/1", 1), "Pos_1.ppd           ");
    EXPECT_EQ(Make_Package_File_Name("  a:b*c  ", 0), "a_b_c");
}

} // namespace test_werkgriff_datastate
