// Component history: dated lines, the history document and the menu
// action that shows it.
#include "desk_test_util.h"

#include "deskhist.h"
#include "deskview.h"

#include "plat/clock.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the dated lines in a component's .HIS file, the document made from such a file and the
// menu action that passes both to a viewer. Time is under the tests' control: local_time turns
// calendar fields into clock_value, and the History_Clock set in SetUp returns it. Viewer and
// redrawing are replaced through Desk_History_Hooks, whose functions record their arguments in the
// global viewed. Clock, hooks and active object are global too, so TearDown resets them before the
// base class cleans up.
int64_t local_time(int year, int month, int day, int hour, int minute) {
    PLAT_TIME t{};
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    // A history line stops at the minutes, so the seconds must not show; 30 is far from both
    // neighbouring minutes.
    t.second = 30;
    return plat_make_local_time(&t);
}

// At namespace scope, so that the lambda in SetUp can read it without a capture. It keeps its
// value between calls: two entries written without a new assignment carry the same time.
int64_t clock_value;

class History : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        History_Clock = [] { return clock_value; };
        Desk_History_Hooks = DESK_HISTORY_HOOKS{};
    }
    void TearDown() override {
        History_Clock = nullptr;
        Desk_History_Hooks = DESK_HISTORY_HOOKS{};
        Active_Desk_Object = nullptr;
        ProjectFolder::TearDown();
    }
    // The name may lead into a subfolder, as "AAAB/ABCE" does.
    std::string his(const std::string& name = "ABCD") { return read_file(folder_ + "/" + name + ".HIS"); }
};

TEST_F(History, DatedLines) {
    struct Case {
        int year, month, day, hour, minute;
        const char* begins;
    };
    // The weekday has to be worked out from the date. The cases also cover leading zeros (9:05
    // becomes 09:05), the last minute of a year and a leap day at midnight.
    const std::vector<Case> cases = {
        {2020, 3, 1, 9, 5, "So 01.03.2020 (09:05) - "},
        {2022, 3, 7, 14, 5, "Mo 07.03.2022 (14:05) - "},
        {1999, 12, 31, 23, 59, "Fr 31.12.1999 (23:59) - "},
        {2024, 2, 29, 0, 0, "Do 29.02.2024 (00:00) - "},
        {2026, 12, 19, 12, 1, "Sa 19.12.2026 (12:01) - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begins);
        clock_value = local_time(c.year, c.month, c.day, c.hour, c.minute);
        // The last argument 1 starts the file anew, so each case finds only its own line. The text
        // goes in and comes out as the same code page 850 bytes.
        ASSERT_EQ(1, Write_History_Entry("ABCD", cp850("Bauteil erzeugt (Träger)").c_str(), 1));
        EXPECT_EQ(c.begins + cp850("Bauteil erzeugt (Träger)") + "\n", his());
    }
}

TEST_F(History, AppendNewFileAndFolderInFront) {
    clock_value = local_time(2020, 3, 1, 9, 5);
    ASSERT_EQ(1, Write_History_Entry("ABCD", "eins", 0));
    clock_value = local_time(2020, 3, 2, 17, 30);
    ASSERT_EQ(1, Write_History_Entry("ABCD", "zwei", 0));
    EXPECT_EQ("So 01.03.2020 (09:05) - eins\nMo 02.03.2020 (17:30) - zwei\n", his());
    // The new-file flag leaves exactly one line.
    ASSERT_EQ(1, Write_History_Entry("ABCD", "neu", 1));
    EXPECT_EQ("Mo 02.03.2020 (17:30) - neu\n", his());
    // From another folder: the folder in front of the name.
    std::filesystem::create_directories(folder_ + "/AAAB");
    // The folder is separated by a backslash here, yet the entry must arrive in AAAB/ABCE.HIS on a
    // file system that uses slashes.
    ASSERT_EQ(1, Write_History_Entry((folder_ + "\\AAAB\\ABCE").c_str(), "dort", 0));
    EXPECT_EQ("Mo 02.03.2020 (17:30) - dort\n", his("AAAB/ABCE"));
    // A file that cannot be opened.
    EXPECT_EQ(0, Write_History_Entry("FEHLT\\ABCD", "nie", 0));
    // An empty name is refused as well, with 0 like the missing folder.
    EXPECT_EQ(0, Write_History_Entry("", "nie", 0));
}

TEST_F(History, DocumentOfTheHistory) {
    const std::string golden = read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskhist/document.txt");
    struct Case {
        const char* what;
        std::string history;
        std::string document;
    };
    const std::string head = "\n#CONTENTS\n BAUTEILGESCHICHTE\n\n#SHOWTABLE\n 0 0 0\n 1 0 -1 -1\n"
                             " Tag  Datum  Uhrzeit - Aktion\n";
    const std::string tail = "#END_OF_TEXT\n\n#SHOWTEXT\n keine weiteren Eintragungen\n#END_OF_TEXT\n";
    // Each history line gets one blank in front, so "a" becomes " a" and an empty line becomes a
    // single blank. An empty history leaves just head and tail.
    const std::vector<Case> cases = {
        {"two lines", "So 01.03.2020 (09:05) - Bauteil erzeugt\nMo 02.03.2020 (17:30) - Berechnung beendet\n",
         golden},
        {"empty history", "", head + tail},
        {"last line without its end", "a\nb", head + " a\n b" + tail},
        {"empty lines keep their blank", "a\n\nb\n", head + " a\n \n b\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(folder_ + "/ABCD.HIS", c.history);
        FILE* f = std::fopen((folder_ + "/ABCD.HIS").c_str(), "rb");
        ASSERT_NE(nullptr, f);
        std::fgetc(f); // read from the start whatever was read before
        ASSERT_EQ(1, Write_History_Document(f, (folder_ + "/DOC.TXT").c_str()));
        std::fclose(f);
        EXPECT_EQ(c.document, read_file(folder_ + "/DOC.TXT"));
    }
    // With a target in a folder that does not exist the answer is 0, even though there is no
    // source to read either.
    EXPECT_EQ(0, Write_History_Document(nullptr, (folder_ + "/FEHLT/DOC.TXT").c_str()));
}

struct Viewed {
    std::string file, title, help, document;
    int redraws = 0;
    DESKTOP_OBJECT* redrawn = nullptr;
};
// The hook functions capture nothing, so they need a global to report to; the test clears it
// first.
Viewed viewed;

TEST_F(History, ShowHistoryThroughTheViewer) {
    write_file(folder_ + "/ABCD.HIS", "So 01.03.2020 (09:05) - Bauteil erzeugt\n");
    viewed = Viewed{};
    // The hooks are still empty at this point, so this call must return before it reaches the
    // viewer.
    Show_History(); // no active object: nothing
    EXPECT_EQ("", viewed.file);

    Desk_History_Hooks.view_text_document = [](const char* file, const char* title, const char* help,
                                               int (*writer)(FILE*, const char*)) {
        viewed.file = file;
        viewed.title = title;
        viewed.help = help;
        // As the viewer does: the file opened, the document made of it.
        FILE* f = std::fopen(file, "rb");
        // An ASSERT in a lambda leaves only the lambda, not the test; a failure here shows further
        // down as an empty document.
        ASSERT_NE(nullptr, f);
        ASSERT_EQ(1, writer(f, "VIEW.TXT"));
        std::fclose(f);
        viewed.document = read_file("VIEW.TXT");
    };
    Desk_History_Hooks.redraw_object = [](DESKTOP_OBJECT* o) {
        ++viewed.redraws;
        viewed.redrawn = o;
        EXPECT_EQ(nullptr, Active_Desk_Object); // deselected before it is drawn
    };
    Active_Desk_Object = &obj_;
    Show_History();
    EXPECT_EQ("ABCD.HIS", viewed.file);
    EXPECT_EQ("BAUTEIL-GESCHICHTE", viewed.title);
    EXPECT_EQ("_HISTORY", viewed.help);
    // The text searched for runs from the line end before the entry to the end mark, so it proves
    // the blank in front and that nothing follows the single entry.
    EXPECT_NE(std::string::npos, viewed.document.find("\n So 01.03.2020 (09:05) - Bauteil erzeugt\n#END_OF_TEXT"));
    EXPECT_EQ(1, viewed.redraws);
    EXPECT_EQ(&obj_, viewed.redrawn);
    // The action ends with nothing selected; the redraw hook has already checked that this holds
    // before the object is drawn.
    EXPECT_EQ(nullptr, Active_Desk_Object);
}

} // namespace
