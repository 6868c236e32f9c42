// The main sheet: its toolbar flags, the defaults of a changed device kind,
// the language check, the notes program and the saving of the list in the
// test's process; and Druckhof's interactive run on the headless display,
// answered by event scripts (new device, saving, abort, closing, the device
// column, the print-list table).
#include "test_env_util.h"
#include "app_test_util.h"

#include "druckhof/convert.h"
#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/mainsheet.h"

#include "golden_png.h"

#include "plat/clock.h"
#include "plat/process.h"

#include <ctime>
#include <utime.h>

namespace {

// One entry for each message, its lines joined by line breaks, so the size of the vector tells how
// many messages came.
std::vector<std::string> g_messages;
// Takes the place of the message sheet while a test runs: the text is kept for the checks and
// nothing waits for an answer.
void record_sheet_message(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? "\n" : "") + lines[i];
    g_messages.push_back(text);
}

class MainSheetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_messages.clear();
        Druckhof_Message_Sink = record_sheet_message;
    }
    // The sink and the print-list table are global and would reach into the next test if they were
    // left set.
    void TearDown() override {
        Druckhof_Message_Sink = nullptr;
        Clear_Print_List_Table();
        AppTest::TearDown();
    }
};

TEST_F(MainSheetTest, ToolbarFlagsFollowDeviceListsObjectAndApplication) {
    KVL_DEVICE* devices[6];
    // Adding the devices in the order of their kinds makes the index equal to the kind, which the
    // case table relies on.
    for (int kind = 0; kind < 6; ++kind) devices[kind] = add("G", kind);
    // What the rows show: buttons 1 and 8 to 11 are on throughout; 2 needs a current device; 3, 4
    // and 5 need at least one list; 6 follows the object and 7 the application. In addition 3 is
    // off for kind 1, and 4 for the kinds 2, 3 and 4. Without a device, lists still enable 5 but
    // not 3 and 4.
    struct Case {
        int kind; // -1: no current device
        int lists, object_id, application;
        const char* want; // buttons 1..11, '1' enabled
    } cases[] = {
        {0, 2, 5, 1, "11111111111"},  {0, 0, 5, 1, "11000111111"},  {1, 1, 0, 0, "11011001111"},
        {1, 0, 0, 1, "11000011111"},  {2, 1, 7, 0, "11101101111"},  {3, 3, 0, 0, "11101001111"},
        {4, 1, 0, 2, "11101011111"},  {5, 1, 0, 0, "11111001111"},  {-1, 4, 1, 1, "10001111111"},
        {-1, 0, 0, 0, "10000001111"},
    };
    for (const Case& c : cases) {
        int flags[11];
        Main_Sheet_Toolbar_Flags(c.kind < 0 ? nullptr : devices[c.kind], c.lists, c.object_id, c.application, flags);
        std::string got;
        for (int f : flags) got += f ? '1' : '0';
        EXPECT_EQ(got, c.want) << "kind " << c.kind << ", lists " << c.lists << ", object " << c.object_id
                               << ", application " << c.application;
    }
}

TEST_F(MainSheetTest, ChangedKindGivesTheKindsDefaults) {
    // The header kind depends on what was set before: a printer replaces an empty header by the
    // minimal one but keeps another, and an RTF file gives its header up. The remaining rows keep
    // theirs.
    struct Case {
        int kind;
        int header_before;
        const char* name;
        int symbol, font_kind, header_after;
        int paper, height, width; // -1: unchanged
    } cases[] = {
        {KVL_KIND_PRINTER, KVL_HEADER_EMPTY, "Drucker", 0, 1, KVL_HEADER_MINIMAL, -1, -1, -1},
        {KVL_KIND_PRINTER, KVL_HEADER_ZTVK, "Drucker", 0, 1, KVL_HEADER_ZTVK, -1, -1, -1},
        {KVL_KIND_VIEWER, KVL_HEADER_EMPTY, "Viewer", 13, 1, KVL_HEADER_EMPTY, -1, -1, -1},
        {KVL_KIND_TEXT_FILE, KVL_HEADER_TROV, "Textdatei", 15, 2, KVL_HEADER_TROV, 0, 297, 210},
        {KVL_KIND_RTF_FILE, KVL_HEADER_TROV, "RTF-Datei", 10, 3, KVL_HEADER_EMPTY, -1, -1, -1},
        {KVL_KIND_VORLIX_FILE, KVL_HEADER_MINIMAL, "Vorlix", 15, 3, KVL_HEADER_MINIMAL, -1, -1, -1},
        {KVL_KIND_PDF_WRITER, KVL_HEADER_TROV, "PDF-Writer", 8, 1, KVL_HEADER_TROV, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Each case starts with a list of its own, so no device of an earlier kind can play a
        // part.
        Clear_Device_List();
        KVL_DEVICE* d = add("Alt", KVL_KIND_PRINTER);
        // Symbol 5 and font style 2 are expected in no case, so a default that was not applied
        // shows up.
        d->symbol = 5;
        d->settings.font_kind = 2, d->settings.font_style = 2;
        d->settings.header_kind = c.header_before;
        d->paper_format = 3, d->height = 297, d->width = 420;
        // The kind is changed first, because Apply_Device_Kind_Defaults reads the new kind from
        // the device.
        d->kind = c.kind;
        Apply_Device_Kind_Defaults(d);
        // Names are filled with blanks to 17 characters: "Drucker" has 7 and gets 10 more.
        EXPECT_EQ(std::string(d->name), std::string(c.name) + std::string(17 - std::strlen(c.name), ' ')) << c.name;
        EXPECT_EQ(d->symbol, c.symbol) << c.name;
        EXPECT_EQ(d->settings.font_kind, c.font_kind) << c.name;
        EXPECT_EQ(d->settings.font_style, 1) << c.name;
        EXPECT_EQ(d->settings.header_kind, c.header_after) << c.name;
        EXPECT_EQ(d->paper_format, c.paper < 0 ? 3 : c.paper) << c.name;
        EXPECT_EQ(d->height, c.height < 0 ? 297 : c.height) << c.name;
        EXPECT_EQ(d->width, c.width < 0 ? 420 : c.width) << c.name;
        // Only RTF file devices carry the RTF settings.
        EXPECT_EQ(d->settings.extension != nullptr, c.kind == KVL_KIND_RTF_FILE) << c.name;
    }
}

TEST_F(MainSheetTest, AStandardDeviceTurnedIntoAnotherKindHandsTheMarkOn) {
    KVL_DEVICE* first = add("Erster", KVL_KIND_PRINTER, 1);
    KVL_DEVICE* second = add("Zweiter", KVL_KIND_PRINTER);
    Fix_Standard_Devices();
    ASSERT_EQ(KVL_STANDARD_PRINTER, first);
    first->kind = KVL_KIND_RTF_FILE;
    Apply_Device_Kind_Defaults(first);
    // The defaults alone do not move the mark. This second call takes it from the device that is
    // no printer any more and gives it to the next printer.
    Fix_Standard_Devices();
    EXPECT_EQ(first->standard, 0);
    EXPECT_EQ(KVL_STANDARD_PRINTER, second);
    EXPECT_EQ(second->standard, 1);
}

TEST_F(MainSheetTest, UnknownLanguagesFallBackToGermanWithAMessage) {
    KVL_DEVICE* a = add("A", KVL_KIND_PRINTER);
    KVL_DEVICE* b = add("B", KVL_KIND_VIEWER);
    // The argument decides whether the user is told; the result is 1 when every device has a known
    // language and 0 when one had to be replaced.
    EXPECT_EQ(Check_Device_Languages(1), 1);
    EXPECT_TRUE(g_messages.empty());
    // Language names are stored filled with blanks to 100 characters, hence the trimming before
    // the comparison below.
    std::snprintf(b->settings.language_name, sizeof b->settings.language_name, "%-100s", "klingonisch");
    b->settings.language_index = 3;
    EXPECT_EQ(Check_Device_Languages(0), 0);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(std::string(Trim_Blanks(b->settings.language_name)), "deutsch");
    // Name and index belong together: the index 3 set above must go back to 0 along with the name.
    EXPECT_EQ(b->settings.language_index, 0);
    std::snprintf(a->settings.language_name, sizeof a->settings.language_name, "%-100s", "klingonisch");
    EXPECT_EQ(Check_Device_Languages(1), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("Die Sprache \"klingonisch\" existiert nicht."), std::string::npos) << g_messages[0];
    // The replacement is stored in the device, so the next check finds nothing to complain about.
    EXPECT_EQ(Check_Device_Languages(1), 1);
}

TEST_F(MainSheetTest, SavingThatFailsTellsTheUserAndKeepsTheOldList) {
    write_file(list_path(), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
    ASSERT_EQ(Read_Device_List(), 1);
    New_Device();
    // The writer's temporary file cannot be made.
    std::filesystem::create_directory(list_path() + ".neu");
    // The list goes to the .neu file first and replaces the old one after that. A directory of
    // that name makes the first step fail while the old list is still whole.
    EXPECT_EQ(Save_Device_List(), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("wurde nicht geschrieben"), std::string::npos) << g_messages[0];
    EXPECT_EQ(read_file(list_path()), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
    std::filesystem::remove(list_path() + ".neu");
    g_messages.clear();
    // The failed attempt left the devices in memory, so the same call succeeds once the way is
    // free, and the new device is in the file.
    EXPECT_EQ(Save_Device_List(), 1);
    EXPECT_TRUE(g_messages.empty());
    // The texts are in the DOS character set, where \xAE and \xAF are the angle quotes around a
    // name and \x84 is the a umlaut.
    EXPECT_NE(read_file(list_path()).find("\xAEneues Ger\x84t\xAF"), std::string::npos);
}

TEST_F(MainSheetTest, NotesProgramGetsTheIdentificationAndTheTableIsReadAgain) {
    std::snprintf(KVL_EXEC_PATH, sizeof KVL_EXEC_PATH, "%s", (dir / "EXEC").c_str());
    std::snprintf(KVL_JOB.identification, sizeof KVL_JOB.identification, "ABCD");
    write_file(dir / "work/ABCDKVL1", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    const char* names[] = {"ABCDKVL1", "ABCDBEM"};
    Take_Job_List_Names(2, names, 0, nullptr);
    // A list that the job names but that does not exist keeps its row, marked with -1.
    ASSERT_EQ(KVL_LIST_TABLE.entries[1].presence, -1);
    // Without the program: the message, nothing else.
    Start_Notes_Program();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("Randnotiz l\x84sst sich nicht starten"), std::string::npos) << g_messages[0];
    EXPECT_EQ(KVL_LIST_TABLE.entries[1].presence, -1);
    // The stand-in writes the remarks list and what it was given.
    write_exec(dir / "EXEC/Randnotiz", "#!/bin/sh\necho \"$#:$1\" > '" + dir / "argv.txt" +
                                           "'\necho ' Bemerkung' > ABCDBEM\n");
    g_messages.clear();
    // The call has to wait for the program's end before it reads the table again; otherwise the
    // remarks list would still count as missing in the checks below.
    Start_Notes_Program();
    EXPECT_TRUE(g_messages.empty());
    // The number before the colon is the argument count, so exactly one argument was passed.
    EXPECT_EQ(read_file(dir / "argv.txt"), "1:ABCD\n");
    EXPECT_EQ(KVL_LIST_TABLE.entries[1].presence, 1);
    EXPECT_GT(KVL_LIST_TABLE.entries[1].size, 0);
    // Path and job are global, so they are emptied again for the tests that follow.
    KVL_EXEC_PATH[0] = 0;
    KVL_JOB = KVL_PRINT_JOB{};
}

// ---- Druckhof on the headless display ---------------------------------------------

// Toolbar buttons (centres on the 735-pixel sheet) and the places of the
// tabs of a 620-pixel-high window.
struct Point {
    int x, y;
};
const Point NEW_DEVICE = {38, 33}, SAVE = {492, 33}, NOTES = {544, 33}, HELP = {628, 33}, END_SAVE = {666, 33},
            ABORT = {711, 33};
// The second point is the RTF entry of the opened selector, so it means something only after a
// click on the first.
const Point KIND_SELECTOR = {250, 368}, KIND_RTF = {280, 422};

// Two script lines, the pointer's move and then the click at the same place, so the button has
// seen the pointer before it is pressed. The point 300, 129 gives "+300 move 300 129" and "+300
// click left 300 129".
std::string click(Point p) {
    return "+300 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n+300 click left " +
           std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}
// A toolbar button: the mouse enters the bar first, the bar follows it.
std::string tool(Point p) { return "+300 move " + std::to_string(p.x) + " 8\n" + click(p); }

// These tests start the built Druckhof as a process of its own. They prepare its files in the
// test's folder, let an event script work the sheet and then look at the files and screenshots it
// leaves. Nothing set in the test's memory reaches it, so a device list or job has to be written
// to disk before run(). A script has to end the sheet itself, by a button or by close.
class MainSheetRunTest : public AppTest {
protected:
    std::string golden(const std::string& name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/golden/mainsheet_" + name;
    }
    std::string fixture(const std::string& name) { return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name; }
    // Druckhof gets no argument, so it takes its job from this place in TEMP.
    std::string job() { return dir / "TEMP/#PRINT.JOB"; }
    // A job of mode 0 naming the lists, for the object ABCD.
    std::string list_job(const std::vector<std::string>& lists) {
        // The first number of the third line is the mode. The number of lists must match the names
        // that follow it, and the 0 after them says that no titles come. An empty vector gives the
        // count 0 and then that 0.
        std::string j = "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 0 0\nP\n\xAEW\xAF\nP\nABCD\nQ\nWINSPOOL 0 0 0 0 0\nspool\n" +
                        std::to_string(lists.size()) + "\n";
        for (const std::string& l : lists) j += l + "\n";
        return j + "0\n";
    }
    // Runs Druckhof with the event script (without a job file argument);
    // its exit code and output.
    int run(const std::string& script, std::string* out) {
        // The environment is built anew: the variables that steer Druckhof are dropped from the
        // inherited ones and set below to places in the test's folder, so the settings of whoever
        // runs the tests do not count.
        std::vector<std::string> env;
        for (const std::string& e : plat_env_native()) {
            // Each entry has the form NAME=value; the part before the first equals sign is the
            // name.
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "TEMP" || name == "DRAM" ||
                name == "DATA" || name == "EXEC" || name == "TZ" || name == "ZEDAZUR" || name == "LOCALAPPDATA")
                continue;
            env.push_back(e);
        }
        write_file(dir / "in.txt", script);
        // A test may call run() several times, and making a link that already exists would throw.
        if (!std::filesystem::exists(dir / "DATA/KVL"))
            std::filesystem::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl",
                                                      dir / "DATA/KVL");
        // The installation's screen fonts: the sheet as users see it.
        if (!std::filesystem::exists(dir / "DATA/SCREEN"))
            std::filesystem::create_directory_symlink(std::string(TROV_DATA_OUT) + "/DATA/SCREEN", dir / "DATA/SCREEN");
        // Screen size and time zone are fixed, because the golden pictures contain the layout and
        // the files' times.
        for (const std::string& v :
             {std::string("TROVDISPLAY=headless"), std::string("TROVMONITORS=1024x768+0+0"), std::string("TZ=UTC"),
              "TROVSCREENSHOT=" + dir / "shot.png", "DATA=" + dir / "DATA", "EXEC=" + dir / "EXEC",
              "TROVINPUT=" + dir / "in.txt", "TROVPRINTERS=" + dir / "drucker.txt", "TROVREGISTRY=" + dir / "reg",
              "DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP", "ZEDAZUR=" + dir / "inst"})
            env.push_back(v);
        // The working directory matters: print lists named without a path are looked up there.
        return run_program({std::string(TROV_BIN_DIR) + "/Druckhof"}, env, dir / "work", dir / "out.txt", out);
    }
    // Writes the device list in its order with a fixed date on every
    // device (a picture must not change with the day), the standard
    // devices already offered.
    void write_fixed_list() {
        for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) {
            d->settings.date_on = 0;
        }
        KVL_DEVICES.flags |= 0x3;
        // The current device would be written first; without one the devices keep the order in
        // which they were added.
        KVL_CURRENT_DEVICE = nullptr;
        FILE* f = std::fopen(list_path().c_str(), "wb");
        ASSERT_TRUE(f);
        Write_Device_List_To(f);
        std::fclose(f);
    }
    // The device list with today's date in place of the date text.
    std::string list_without_today() {
        std::string list = read_file(list_path());
        char today[16];
        std::time_t now = std::time(nullptr);
        std::strftime(today, sizeof today, "%d.%m.%Y", std::localtime(&now));
        // The replacement has the same ten characters and contains no date, so every round leaves
        // one match fewer and the loop ends.
        for (size_t at; (at = list.find(today)) != std::string::npos;) list.replace(at, 10, "TT.MM.JJJJ");
        return list;
    }
};

TEST_F(MainSheetRunTest, NewRtfDeviceIsSavedByTheSaveButton) {
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    std::string out;
    // Choosing the kind takes two clicks, one that opens the selector and one on the entry. The
    // pointer then leaves the tab before the save button is pressed, and the closing at the end
    // does not save by itself.
    const std::string script = tool(NEW_DEVICE) + click(KIND_SELECTOR) + "+500 click left " +
                               std::to_string(KIND_RTF.x) + " " + std::to_string(KIND_RTF.y) + "\n+500 move 300 200\n" +
                               tool(SAVE) + "+800 close\n";
    EXPECT_EQ(run(script, &out), 0) << out;
    const std::string list = list_without_today();
    if (list != read_file(golden("rtf_devices.kvl"))) {
        // The list as it came out is kept beside the test's binaries, so it can be compared with
        // the golden file.
        write_file(std::string(TROV_TEST_BINARY_DIR) + "/mainsheet_rtf_devices.kvl.actual", list);
        ADD_FAILURE() << "mainsheet_rtf_devices.kvl differs";
    }
    // The new device first (it is current), as an RTF file device.
    EXPECT_EQ(list.find("#DEVICE\n  \xAERTF-Datei\xAF  6 3 10 0"), list.find("#DEVICE")) << list;
}

// A new device is made in each case, so there is always a change that could be saved; what differs
// is the way the sheet is left.
TEST_F(MainSheetRunTest, AbortAndClosingLeaveTheListAsItWas) {
    const std::string before = read_file(fixture("devices_v4.kvl"));
    struct Case {
        const char* what;
        std::string script;
        bool written;
    } cases[] = {
        {"Abbruch ohne Speichern", tool(NEW_DEVICE) + tool(ABORT), false},
        {"closing the frame", tool(NEW_DEVICE) + "+500 close\n", false},
        {"Ende mit Speichern", tool(NEW_DEVICE) + tool(END_SAVE), true},
    };
    for (const Case& c : cases) {
        // List and job are written again for each case: the last case changes the list, and every
        // run removes its job.
        write_file(list_path(), before);
        write_file(job(), list_job({}));
        std::string out;
        // The late close ends the run if the button before it did not.
        EXPECT_EQ(run(c.script + "+2000 close\n", &out), 0) << c.what << "\n" << out;
        // The job is used up whichever way the sheet is left, also by an abort.
        EXPECT_FALSE(std::filesystem::exists(job())) << c.what;
        const std::string after = read_file(list_path());
        if (c.written) {
            // Equal positions mean that the first device of the file is the new one.
            EXPECT_EQ(after.find("#DEVICE\n  \xAEneues Ger\x84t\xAF"), after.find("#DEVICE")) << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
        }
    }
}

TEST_F(MainSheetRunTest, TwelveDevicesOpenScrolledToTheCurrentOne) {
    // Nine viewers and text files, the ninth the standard printer.
    for (int i = 1; i <= 12; ++i) {
        std::string name = "Ger\x84t " + std::to_string(i);
        // Odd numbers become text files and even ones viewers, except for 9: device 1 is a text
        // file, 2 a viewer, 9 the printer with the standard mark.
        KVL_DEVICE* d = add(name.c_str(), i == 9 ? KVL_KIND_PRINTER : (i % 2 ? KVL_KIND_TEXT_FILE : KVL_KIND_VIEWER), i == 9);
        // The same symbols that the defaults of these three kinds give.
        d->symbol = d->kind == KVL_KIND_PRINTER ? 0 : d->kind == KVL_KIND_VIEWER ? 13 : 15;
    }
    write_fixed_list();
    std::string out;
    EXPECT_EQ(run("+1500 screenshot " + dir / "twelve.png\n+200 close\n", &out), 0) << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "twelve.png", golden("twelve.png")));
}

TEST_F(MainSheetRunTest, ListTableShowsItsRowsAndTheAgeWarning) {
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    // The fixture is read into the test's process, so that write_fixed_list can write it back
    // without the dates.
    ASSERT_EQ(Read_Device_List(), 1);
    write_fixed_list();
    // Created at 10:00, 10:05, 09:00 and 10:10: the third and the fourth are
    // red; the fifth is missing.
    const std::time_t base = 1765792800; // 15.12.2025 10:00 UTC
    // Seconds from the base. The third list is an hour older than the first; the fourth is the
    // newest of all and still red, since the marking runs on from the first older list.
    const int offsets[] = {0, 300, -3600, 600};
    std::vector<std::string> lists;
    for (int i = 0; i < 4; ++i) {
        std::string name = "ABCDKVL" + std::to_string(i + 1);
        // The size doubles from list to list, 1.5, 3, 6 and 12 KB, so each row shows a size of its
        // own.
        write_file(dir / ("work/" + name), std::string(size_t(1536) << i, 'x'));
        utimbuf t{base + offsets[i], base + offsets[i]};
        ASSERT_EQ(utime((dir / ("work/" + name)).c_str(), &t), 0);
        lists.push_back(name);
    }
    // Named in the job but not written, for the row of a missing list.
    lists.push_back("ABCDKVL5");
    write_file(job(), list_job(lists));
    std::string out;
    // The table as it opens, then with the second list clicked off.
    EXPECT_EQ(run("+1500 screenshot " + dir / "table.png\n" + click({300, 129}) + "+500 move 300 300\n" +
                      "+300 screenshot " + dir / "toggled.png\n+200 close\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "table.png", golden("table.png")));
    EXPECT_TRUE(png_equals_new_golden(dir / "toggled.png", golden("table_toggled.png")));
}

TEST_F(MainSheetRunTest, HelpButtonShowsTheKvlPage) {
    // The installation's help set, and a viewer that writes down what it
    // was given.
    const std::string help = std::string(TROV_DATA_OUT) + "/WINHELP/";
    // Stops with a hint when the help set was not built, instead of failing later for want of the
    // viewer's output.
    ASSERT_TRUE(std::filesystem::exists(help + "QVE_QVE_EXEC.qch")) << "the help set is built by the target help_exec";
    std::filesystem::create_directories(dir / "inst/WINHELP");
    // run() points ZEDAZUR at the inst folder, so the help set has to lie in WINHELP below it.
    for (const char* f : {"QVE_QVE_EXEC.qch", "QVE_QVE_EXEC.HH"})
        std::filesystem::copy_file(help + f, dir / ("inst/WINHELP/" + std::string(f)));
    // Writes one argument a line into a temporary file and renames it when it is complete, so
    // help.txt never appears half written.
    write_exec(dir / "EXEC/Hilfeleser", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                            dir / "help.tmp" + "'\nmv '" + dir / "help.tmp" + "' '" + dir / "help.txt" +
                                            "'\n");
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    std::string out;
    EXPECT_EQ(run(tool(HELP) + "+1000 close\n", &out), 0) << out;
    // The viewer may still be at work when Druckhof has ended, so its file is waited for, 500
    // times 10 ms or about five seconds at most.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir / "help.txt"); ++i) plat_sleep_ms(10);
    const std::string args = read_file(dir / "help.txt");
    EXPECT_NE(args.find("QVE_QVE_EXEC.qch\n"), std::string::npos) << args;
    EXPECT_NE(args.find("kvl.htm#KVL"), std::string::npos) << args;
}

TEST_F(MainSheetRunTest, MessagesOfTheSheet) {
    struct Case {
        const char* what;
        bool damaged;    // the device list has a fault
        std::string job; // empty: none
        std::string steps;
        const char* golden;
    } cases[] = {
        // A list read with errors: said at once, the sheet works with what
        // was read.
        {"read error", true, "", "", "read_error.png"},
    };
    write_file(dir / "work/ABCDKVL1", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    const std::time_t made = 1765792800;
    utimbuf t{made, made};
    ASSERT_EQ(utime((dir / "work/ABCDKVL1").c_str(), &t), 0);
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    ASSERT_EQ(Read_Device_List(), 1);
    write_fixed_list();
    // The sound list from which each case starts, with or without the fault.
    const std::string fixed = read_file(list_path());
    for (const Case& c : cases) {
        std::string list = fixed;
        // Takes the angle quotes off one device name. The 8 bytes replaced are the six letters and
        // the two quotes.
        if (c.damaged) list.replace(list.find("\xAEViewer\xAF"), 8, "Viewer");
        write_file(list_path(), list);
        std::filesystem::remove(job());
        if (!c.job.empty()) write_file(job(), c.job);
        std::string out;
        // The picture is taken while the message stands; Return then answers it, and the sheet is
        // closed without saving.
        EXPECT_EQ(run("+1500 move 300 200\n" + c.steps + "+800 screenshot " + dir / "message.png\n+300 key Return\n+500 close\n",
                      &out),
                  0)
            << c.what << "\n" << out;
        EXPECT_TRUE(png_equals_new_golden(dir / "message.png", golden(c.golden))) << c.what;
        // The faulty list must stay byte for byte, because what was read from it may be
        // incomplete.
        EXPECT_EQ(read_file(list_path()), list) << c.what;
    }
}

TEST_F(MainSheetRunTest, NotesButtonRunsRandnotizAndTheTableShowsItsList) {
    // The current object (id 101, identification ABCD) and its two lists;
    // the remarks list is not there yet.
    write_file(dir / "TEMP/#CURRENT.OBJ", "Neubau\nTraeger\nStahlbau\nTRAEGER\n1\n101\n1.0\nABCD\n");
    write_file(dir / "work/ABCDKVL1", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    // A fixed time for the list, as the table in the picture shows it.
    const std::time_t made = 1765792800;
    utimbuf t{made, made};
    ASSERT_EQ(utime((dir / "work/ABCDKVL1").c_str(), &t), 0);
    write_exec(dir / "EXEC/Randnotiz", "#!/bin/sh\necho \"$#:$1\" > '" + dir / "argv.txt" +
                                           "'\necho ' Bemerkung' > ABCDBEM\ntouch -d @" + std::to_string(made + 60) +
                                           " ABCDBEM\n");
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    ASSERT_EQ(Read_Device_List(), 1);
    write_fixed_list();
    // The remarks list is named in the job before it exists, so its row is there from the start
    // and is filled in after the notes program has run.
    write_file(job(), list_job({"ABCDKVL1", "ABCDBEM"}));
    std::string out;
    EXPECT_EQ(run(tool(NOTES) + "+1000 move 300 300\n+300 screenshot " + dir / "notes.png\n+200 close\n", &out), 0)
        << out;
    // The identification comes from the files Druckhof read, since the test passes none on the
    // command line.
    EXPECT_EQ(read_file(dir / "argv.txt"), "1:ABCD\n");
    EXPECT_TRUE(png_equals_new_golden(dir / "notes.png", golden("notes.png")));
}

TEST_F(MainSheetRunTest, ASettingsJobOpensAtTheDeviceTab) {
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    ASSERT_EQ(Read_Device_List(), 1);
    write_fixed_list();
    // Mode 2: no print lists follow.
    write_file(job(), "0 1 2 3 4 5 6 7 8 9 10 11\n0\n2 0 0\nP\n\xAEW\xAF\nP\nABCD\nQ\nWINSPOOL 0 0 0 0 0\n0\n");
    std::string out;
    // No click comes before the picture, so it shows the tab that the job's mode alone has opened.
    EXPECT_EQ(run("+1500 screenshot " + dir / "settings.png\n+200 close\n", &out), 0) << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "settings.png", golden("settings_job.png")));
}

} // namespace
