// The text-file export: what each keyword writes (cleaned, in code page
// 1252, titles and heads underlined), includes and #CONVERT on the way, the
// failures told to the user, and the sheet answered in the test's process.
#include "export_test_util.h"

#include "druckhof/textexport.h"

#include "curob_int.h"
#include "qvecurob.h"
#include "qvereg.h"

#include "kvl/interp.h"

#include "plat/text.h"

namespace {

namespace fs = std::filesystem;

const std::string TEXTEXPORT_FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/textexport";

class TextExport : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        EXPORT_MESSAGES.clear();
        Druckhof_Message_Sink = record_export_message;
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        fs::create_directory(dir / "EXEC/Prog");
        write_file(dir / "TEMP/#CUR0001.OBJ", "Filer\nBasic\nSuffix\nProg\n1\n7\n1.0\nABCD\n");
        plat_env_set("TROVOBJ", (dir / "TEMP/#CUR0001.OBJ").c_str());
        curob_reset();
        KVL_CURRENT_DEVICE = Create_Standard_Text_File();
        plat_env_set("KVLDIR", (dir / "work").c_str());
    }
    void TearDown() override {
        Druckhof_Message_Sink = nullptr;
        Clear_Print_List_Table();
        plat_env_unset("TROVOBJ");
        plat_env_unset("TROVREGISTRY");
        plat_env_unset("KVLDIR");
        curob_reset();
        AppTest::TearDown();
    }
    std::string list(const std::string& name, const std::string& text) {
        write_file(dir / ("work/" + name), text);
        return name;
    }
    std::string out_path() { return dir / "export.txt"; }
    // Exports the lists into export.txt (editor off): the file's text.
    std::string exported(const std::vector<std::string>& lists) {
        choose_lists(lists);
        EXPORT_MESSAGES.clear();
        EXPECT_EQ(Write_Text_Export(out_path().c_str(), 0), 1);
        return read_file(out_path());
    }
    std::string created() { return "Die Datei|" + out_path() + "|wurde erzeugt."; }
};

// What each piece of a list becomes; every export ends with three breaks.
TEST_F(TextExport, KeywordsCleaningAndUnderlines) {
    struct Case {
        const char* what;
        std::string list;
        std::string text;
    } cases[] = {
        {"a five-letter title", "#CONTENTS\n Titel\n", "\n\n\n Titel\n =====\n"},
        {"a title of a CR LF list", "#CONTENTS\r\n Titel\r\n", "\n\n\n Titel\r\n =====\n"},
        {"0x84 and box corners", "#SHOWTEXT\nK\x84se \xDA\xC4\xBF \xC0\xCD\xD9 \xC5\n#END_OF_TEXT\n",
         "K\xE4se +-+ +-+ +\n"},
        {"escape sequences", "#SHOWTEXT\na\xCE{fett}b\xCEXc\xCE{offen\nd\n#END_OF_TEXT\n", "abc\nd\n"},
        {"code page 850 letters", "#SHOWTEXT\n\x81\x94\x99\x9A\xE1\x0F\x14\x15\n#END_OF_TEXT\n",
         "\xFC\xF6\xD6\xDC\xDF\xA4\xB6\xA7\n"},
        {"table with title, heads and an early end of its body",
         "#SHOWTABLE\n1 0 0\n Tab\n1 1 3 0\nab\nx\n r1\n#END_OF_TEXT\n r3\n",
         "\n\n Tab\n ===\n\nab\nx\n -\n r1\n"},
        {"heads of two characters", "#SHOWTABLE\n0 0 0\n1 0 1 0\nx\n b\n", "\n\nx\n \n b\n"},
        {"column positions are passed over", "#SHOWTABLE\n0 0 1\n U\n1 0 1 0 2\n3 10\n K\n b\n",
         "\n\n U\n =\n\n K\n -\n b\n"},
        {"graphics, plots and paragraphs stay out",
         "#SHOWGRAFIC\n1 0 0\n Bild\n0 0 0\n5 0 0 1 1\n2 1 1 \xAEText\xAF\n0\n#SHOWPARA\n0\n1\n1\n Absatz\n0\n", ""},
    };
    for (const Case& c : cases) {
        list("ABCDKVL1", c.list);
        EXPECT_EQ(exported({"ABCDKVL1"}), c.text + "\n\n\n") << c.what;
        EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{created()}) << c.what;
    }
    // A list named with "_TXT" is plain text: every line, cleaned.
    list("ABCD_TXT", "eins \x84\n#SHOWTEXT\n");
    list("ABCDKVL2", "#CONTENTS\n Zwei\n");
    EXPECT_EQ(exported({"ABCD_TXT", "ABCDKVL2"}), "\n\neins \xE4\n#SHOWTEXT\n\n\n\n Zwei\n ====\n\n\n\n");
    // The name is kept for the next sheet.
    char stored[300] = "";
    ASSERT_TRUE(QVEGetUserString("KVLTextExportFile", stored, sizeof stored));
    EXPECT_EQ(std::string(stored), out_path());
}

TEST_F(TextExport, IncludedListsAreReadInPlace) {
    list("teil.KVL", "#CONTENTS\n Teil\n#SHOWTEXT\n innen\n#END_OF_TEXT\n");
    list("ABCDKVL1", "#SHOWTEXT\n vor\n#END_OF_TEXT\n#INCLUDE\n%KVLDIR%/teil.KVL\n#INCLUDE\n%KVLDIR%/fehlt.KVL\n"
                     "#SHOWTEXT\n nach\n#END_OF_TEXT\n");
    EXPECT_EQ(exported({"ABCDKVL1"}), " vor\n\n\n\n Teil\n ====\n innen\n nach\n\n\n\n");
    EXPECT_EQ(KVL_INCLUDE_DEPTH, -1);
}

TEST_F(TextExport, ConvertRewritesTheFileThatHoldsIt) {
    write_file(dir / "EXEC/Prog/KVLSUBST.TXT", "W=\xAEwert\xAF\n");
    list("teil.KVL", "#CONVERT\n$\n#SHOWTEXT\n $W ist da\n#END_OF_TEXT\n");
    const std::string haupt = "#INCLUDE\n%KVLDIR%/teil.KVL\n#SHOWTEXT\n ende\n#END_OF_TEXT\n";
    list("ABCDKVL1", haupt);
    EXPECT_EQ(exported({"ABCDKVL1"}), " wertist da\n ende\n\n\n\n");
    EXPECT_EQ(read_file(dir / "work/ABCDKVL1"), haupt);
    EXPECT_EQ(read_file(dir / "work/teil.KVL"), "#SHOWTEXT\n wertist da\n#END_OF_TEXT\n");
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{created()});
}

TEST_F(TextExport, WithoutSubstitutionFileTheListStaysAndTheExportGoesOn) {
    const std::string text = "#CONVERT\n$\n#SHOWTEXT\n $W\n#END_OF_TEXT\n#CONVERT\n$\n#CONTENTS\n $T\n";
    list("ABCDKVL1", text);
    EXPECT_EQ(exported({"ABCDKVL1"}), " $W\n\n\n\n $T\n ==\n\n\n\n");
    EXPECT_EQ(read_file(dir / "work/ABCDKVL1"), text);
    const std::string missing = "Kann KVL-Ersatztextdatei|" + std::string(CurOb_Programpath()) +
                                "\\KVLSUBST.TXT|nicht \x94" "ffnen";
    EXPECT_EQ(EXPORT_MESSAGES, (std::vector<std::string>{missing, missing, created()}));
}

TEST_F(TextExport, FailuresAreToldAndNothingIsLeftBehind) {
    list("ABCDKVL1", "#CONTENTS\n Titel\n");
    choose_lists({"ABCDKVL1"});
    // A file that cannot be opened: the message alone.
    const std::string bad = dir / "nirgends/export.txt";
    EXPECT_EQ(Write_Text_Export(bad.c_str(), 0), 0);
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Die Datei|" + bad + "|kann nicht ge\x94" "ffnet werden!"});
    EXPECT_FALSE(fs::exists(bad));
    char stored[300] = "";
    EXPECT_FALSE(QVEGetUserString("KVLTextExportFile", stored, sizeof stored) && stored[0]);
    // A device without a page: no export, the empty file removed, and never
    // "wurde erzeugt".
    EXPORT_MESSAGES.clear();
    KVL_CURRENT_DEVICE->width = 0;
    EXPECT_EQ(Write_Text_Export(out_path().c_str(), 0), 0);
    EXPECT_FALSE(fs::exists(out_path()));
    ASSERT_EQ(EXPORT_MESSAGES.size(), 1u);
    EXPECT_EQ(EXPORT_MESSAGES[0].find("wurde erzeugt"), std::string::npos);
    EXPECT_NE(EXPORT_MESSAGES[0].find(out_path()), std::string::npos);
    // A list that cannot be opened ends the export of the lists after it.
    KVL_CURRENT_DEVICE->width = 210;
    list("ABCDKVL2", "#CONTENTS\n Zwei\n");
    choose_lists({"ABCDKVL1", "ABCDKVL2"});
    fs::permissions(dir / "work/ABCDKVL1", fs::perms::none);
    EXPORT_MESSAGES.clear();
    if (std::FILE* f = std::fopen((dir / "work/ABCDKVL1").c_str(), "r")) {
        std::fclose(f); // running with rights over every file: nothing to see
    } else {
        EXPECT_EQ(Write_Text_Export(out_path().c_str(), 0), 1);
        EXPECT_EQ(read_file(out_path()), "\n\n\n");
    }
    fs::permissions(dir / "work/ABCDKVL1", fs::perms::owner_all);
}

// With the editor chosen the file goes to the standard application for
// text files (the desktop's handler, here a stand-in on PATH), no message.
TEST_F(TextExport, OpenedInTheStandardEditor) {
    write_exec(dir / "bin/xdg-mime", "#!/bin/sh\n[ \"$2\" = filetype ] && { echo text/plain; exit 0; }\n"
                                     "[ \"$3\" = text/plain ] && echo editor.desktop\nexit 0\n");
    write_exec(dir / "bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + dir / "geoeffnet" + "'\n");
    list("ABCDKVL1", "#CONTENTS\n Titel\n");
    choose_lists({"ABCDKVL1"});
    EXPECT_EQ(Write_Text_Export(out_path().c_str(), 1), 1);
    EXPECT_EQ(read_file(dir / "geoeffnet"), out_path() + "\n");
    EXPECT_TRUE(EXPORT_MESSAGES.empty());
}

// No program on the desktop opens text files: the file is still made, and
// the user is told where it lies.
TEST_F(TextExport, WithoutAnEditorTheFileIsNamedOnTheScreen) {
    write_exec(dir / "bin/xdg-mime", "#!/bin/sh\n[ \"$2\" = filetype ] && { echo text/plain; exit 0; }\nexit 0\n");
    write_exec(dir / "bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + dir / "geoeffnet" + "'\nexit 3\n");
    list("ABCDKVL1", "#CONTENTS\n Titel\n");
    choose_lists({"ABCDKVL1"});
    EXPECT_EQ(Write_Text_Export(out_path().c_str(), 1), 1);
    EXPECT_EQ(read_file(out_path()), "\n\n\n Titel\n =====\n\n\n\n");
    EXPECT_FALSE(fs::exists(dir / "geoeffnet"));
    EXPECT_EQ(EXPORT_MESSAGES,
              std::vector<std::string>{"Die Datei|" + out_path() +
                                       "|wurde erzeugt, l\x84sst sich aber mit keinem Editor \x94" "ffnen."});
}

// Nobody to answer the sheet: only the name the user chose before is used.
TEST_F(TextExport, UnattendedRunsUseTheStoredNameOnly) {
    list("ABCDKVL1", "#CONTENTS\n Titel\n");
    choose_lists({"ABCDKVL1"});
    Forget_Text_Export_Sheet();
    const int old = KVL_UNATTENDED_RUN;
    KVL_UNATTENDED_RUN = 1;
    EXPECT_EQ(Run_Text_Export(), 0);
    ASSERT_EQ(EXPORT_MESSAGES.size(), 1u);
    EXPECT_NE(EXPORT_MESSAGES[0].find("KVLTextExportFile"), std::string::npos);
    EXPECT_FALSE(fs::exists(out_path()));
    EXPORT_MESSAGES.clear();
    ASSERT_TRUE(QVESetUserString("KVLTextExportFile", out_path().c_str()));
    Forget_Text_Export_Sheet();
    EXPECT_EQ(Run_Text_Export(), 1);
    EXPECT_EQ(read_file(out_path()), "\n\n\n Titel\n =====\n\n\n\n");
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{created()});
    KVL_UNATTENDED_RUN = old;
    Forget_Text_Export_Sheet();
}

// ---- The sheet ----------------------------------------------------------------------

class TextExportSheet : public ExportSheetFixture {
protected:
    TextExportSheet() : ExportSheetFixture(read_file(TEXTEXPORT_FIXTURES + "/liste.KVL")) {}
    void SetUp() override {
        ExportSheetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        KVL_CURRENT_DEVICE = Create_Standard_Text_File();
        Forget_Text_Export_Sheet();
        g_wanted_sheet_title = CP850("Export der ausgewählten Drucklisten in eine Textdatei");
    }
};

// Its look, with the pointer on the confirm button; cancel writes nothing.
TEST_F(TextExportSheet, LooksAndCancels) {
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(Run_Text_Export(), 0);
    EXPECT_TRUE(opened_as_a_file_sheet());
    EXPECT_TRUE(looks_like("textexport.png", TEXTEXPORT_FIXTURES + "/sheet.png"));
    EXPECT_TRUE(EXPORT_MESSAGES.empty());
    EXPECT_EQ(PS_Level, 0);
}

// Browse for the file, clear the check box, confirm: the file in code page
// 1252 and the message that it was made.
TEST_F(TextExportSheet, BrowseClearTheBoxAndConfirm) {
    const std::string target = dir + "/work/Ausgabe.txt";
    EXPECT_EQ(browse_clear_and_confirm(Run_Text_Export, target), 1);
    EXPECT_EQ(read_file(target), read_file(TEXTEXPORT_FIXTURES + "/liste.txt"));
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Die Datei|" + target + "|wurde erzeugt."});
    // The next sheet offers the chosen name again.
    char stored[300] = "";
    ASSERT_TRUE(QVEGetUserString("KVLTextExportFile", stored, sizeof stored));
    EXPECT_EQ(std::string(stored), target);
}

} // namespace
