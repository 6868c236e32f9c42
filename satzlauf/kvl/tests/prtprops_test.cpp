// SETPRTPROPS in the interpreter: the stack of property sets, the changes
// applied to the device record and the identity texts, page renumbering,
// and blocks that are dropped whole.
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/prtprops.h"
#include "kvl_test_util.h"
#include "writer_test_util.h"

#include "druckhof/devices.h"

#include "plat/text.h"

#include <cstring>

namespace {

// Each test runs short keyword lists against one device record with known settings and then looks
// at what reached the device, the job identity, the page counters and the console. SetUp builds
// that state and TearDown clears it, because it lives in globals that the next test would
// otherwise inherit. The helpers push, pop and change supply the list text, and run() feeds it to
// the interpreter; a test may call run() several times, and the property stack carries over
// between the calls.
class SetPrinterProps : public ConsoleInterpreter {
  protected:
    KVL_DEVICE* device = nullptr;
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        writertest::register_stdio();
        device = Create_Device_Record();
        ASSERT_NE(device, nullptr);
        // The defaults come first; the values set below replace some of them, so that each test
        // starts from numbers it can compare with.
        Init_Device_Settings(&device->settings);
        KVL_DEVICE_SETTINGS& s = device->settings;
        s.header_kind = KVL_HEADER_EMPTY;
        s.first_page_number = s.first_sheet_number = 1;
        // The prefix is padded with blanks to five characters, the form in which the tests expect
        // it back.
        std::snprintf(s.sheet_prefix, sizeof s.sheet_prefix, "A-   ");
        s.sheet_prefix_on = 0;
        s.date_on = 0;
        KVL_RUN_DEVICE = device;
        KVL_JOB_IDENTITY = KVL_IDENTITY{};
        Set_Identity_Text(KVL_JOB_IDENTITY.program_name, sizeof KVL_JOB_IDENTITY.program_name,
                          "STAB");
        KVL_PROGRAM_FOLDER[0] = 0;
        Reset_Printer_Props_State();
    }
    void TearDown() override {
        Free_Page_Furniture();
        // The global pointer goes before the list is cleared, so it does not point at a record
        // while the list is being emptied.
        KVL_RUN_DEVICE = nullptr;
        Clear_Device_List();
        Reset_Printer_Props_State();
        KVL_JOB_IDENTITY = KVL_IDENTITY{};
        KVL_PROGRAM_FOLDER[0] = 0;
        plat_env_unset("EXEC");
        // The base class is closed last, the reverse of SetUp, where it is started first.
        ConsoleInterpreter::TearDown();
    }
    // Runs the keywords of a list.
    void run(const std::string& text) {
        open(text);
        // Each handler reads its own operand lines from the current file, so the search goes on
        // behind them. An unknown keyword also ends this loop.
        while (const KVL_KEYWORD* k = Find_Next_Keyword())
            k->handler();
        // A list stopped by an unknown keyword may still be open, so the files are closed here and
        // not left to the end of the list.
        Close_All_KVL_Files();
    }
    int overflow_lines() {
        const std::string t = console_text();
        int n = 0;
        // Each hit moves the start on by one character, so that the next search does not find the
        // same line again.
        for (size_t at = 0; (at = t.find("Stack Overflow", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
};

// The word after the keyword decides: 2 pushes and 3 pops, and neither has further operands. Other
// words introduce a set of changes.
const std::string push = "#SETPRTPROPS\n2\n", pop = "#SETPRTPROPS\n3\n";
// A change of integer slot `slot` to `value` on the base set.
std::string change(int slot, int value, int word = 0) {
    // change(11, 1) gives the word 0, one integer, the pair "11 1", and then the counts 0 and 0
    // for reals and texts. The two zero counts are part of the block and cannot be left out.
    return "#SETPRTPROPS\n" + std::to_string(word) + "\n1\n" + std::to_string(slot) + " " +
           std::to_string(value) + "\n0\n0\n";
}

TEST_F(SetPrinterProps, PopAppliesThePushedSetAgain) {
    // The second block has the word 1 and changes only the sheet prefix; the date switched on by
    // the first one stays on.
    run(push + change(11, 1) + "#SETPRTPROPS\n1\n0\n0\n1\n1\nS.\n");
    EXPECT_EQ(device->settings.date_on, 1);
    EXPECT_EQ(std::string(device->settings.sheet_prefix), "S.   ");
    // A pop does more than restore the set in memory: it applies the values to the device again,
    // so both the date and the prefix go back.
    run(pop);
    EXPECT_EQ(device->settings.date_on, 0);
    EXPECT_EQ(std::string(device->settings.sheet_prefix), "A-   ");
    EXPECT_EQ(console_text(), "");
}

TEST_F(SetPrinterProps, ElevenPushesOverflowOnceAndTheSecondPopRestoresEntryNine) {
    std::string list;
    for (int i = 0; i < 9; ++i)
        list += push;
    // Nine pushes fill entries 0 to 8 with the date off. The tenth fills entry 9 with the date on,
    // and the eleventh finds no room but still raises the depth to 11. Counting it keeps later
    // pops paired with their pushes.
    list += change(11, 1) + push + push + change(11, 0);
    run(list);
    EXPECT_EQ(overflow_lines(), 1);
    EXPECT_EQ(device->settings.date_on, 0);
    run(pop); // depth 10: no entry
    EXPECT_EQ(device->settings.date_on, 0);
    run(pop); // entry 9 holds the set of date_on 1
    EXPECT_EQ(device->settings.date_on, 1);
    // These nine pops bring the count to eleven, equal to the pushes, so the depth ends at 0
    // without an underflow line.
    for (int i = 0; i < 9; ++i)
        run(pop);
    EXPECT_EQ(device->settings.date_on, 0);
    EXPECT_EQ(console_text().find("Underflow"), std::string::npos);
}

TEST_F(SetPrinterProps, UnbalancedPopsUnderflowAndTheNextPushStoresNothing) {
    run(pop + pop);
    EXPECT_EQ(console_text(), "Pop_KVL_PRINTER_Properties: Stack Underflow\n"
                              "Pop_KVL_PRINTER_Properties: Stack Underflow\n");
    EXPECT_EQ(KVL_PRINTER_PROPS_STATE.depth, -2);
    // The three pushes take the depth from -2 to 1, and only the last one stores a set, in entry
    // 0. The pop returns to depth 0 and applies that set over the date_on 0 that came after it.
    run(change(11, 1) + push + push + push + change(11, 0) + pop);
    // Depths -2 and -1 keep nothing; depth 0 holds date_on 1.
    EXPECT_EQ(KVL_PRINTER_PROPS_STATE.depth, 0);
    EXPECT_EQ(device->settings.date_on, 1);
    // A new list starts with an empty stack.
    Reset_KVL_State();
    EXPECT_EQ(KVL_PRINTER_PROPS_STATE.depth, 0);
    EXPECT_EQ(KVL_PRINTER_PROPS_STATE.have_base, 0);
}

TEST_F(SetPrinterProps, PageNumbersRestartOrContinue) {
    // With 0x20000 the page becomes 5 and the sheet 1. With 0x30000 both count on from base 2, one
    // less than the current 3: the page is 2 + 5 = 7 and the sheet 2 + 1 = 3.
    struct Case {
        int word;
        int page_before;
        int page_after, sheet_after;
    } cases[] = {
        {0x20000, 3, 5, 1}, // restart at 5 (the sheet number from the device's first)
        {0x30000, 3, 7, 3}, // relative to the current page: base 2
        {0x10000, 3, 3, 3}, // no new numbers
        {0, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Reset_Printer_Props_State();
        KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = c.page_before;
        Parse_Page_Range(c.page_before, 0);
        run(change(18, 5, c.word));
        EXPECT_EQ(KVL_PAGE_NUMBER, c.page_after);
        EXPECT_EQ(KVL_SHEET_NUMBER, c.sheet_after);
        EXPECT_TRUE(Page_Number_In_Range(KVL_PAGE_NUMBER));
        // The device takes the new first page number in each case, even where the running page
        // number stays as it was.
        EXPECT_EQ(device->settings.first_page_number, 5);
    }
    // A restart below the current page keeps the pages in the range.
    KVL_PAGE_NUMBER = 9;
    Parse_Page_Range(9, 0);
    run(change(18, 1, 0x20000));
    EXPECT_EQ(KVL_PAGE_NUMBER, 1);
    EXPECT_TRUE(Page_Number_In_Range(1));
}

TEST_F(SetPrinterProps, APageWithBlocksEndsBeforeTheChange) {
    run("#SHOWTEXT\n Seite eins\n#END_OF_TEXT\n" + change(18, 5, 0x20000) +
        "#SHOWTEXT\n Seite fünf\n#END_OF_TEXT\n");
    // The restart has to close the first page under its old number 1. The second text is still on
    // an open page, so only one page is recorded so far.
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].number, 1);
    // Ending the open page by hand shows the number it was given, which is the 5 of the restart.
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 2u);
    EXPECT_EQ(recorded_pages()[1].number, 5);
}

TEST_F(SetPrinterProps, ViewerAndRtfDevicesKeepTheirHeaderKindAndLayouts) {
    struct Case {
        int kind;
        bool changes;
    } cases[] = {{KVL_KIND_PRINTER, true},
                 {KVL_KIND_VIEWER, false},
                 {KVL_KIND_TEXT_FILE, true},
                 {KVL_KIND_RTF_FILE, false},
                 {KVL_KIND_PDF_WRITER, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reset_Printer_Props_State();
        device->kind = c.kind;
        // The one device record serves each case in turn, so the values a previous case changed
        // are set back first.
        device->settings.header_kind = KVL_HEADER_EMPTY;
        device->settings.layout_index_kind = device->settings.layout_id = 0;
        device->settings.date_on = 0;
        // Slots 0, 22 and 23 are the header kind and the two layout values, which viewer and RTF
        // devices keep. Slot 11, the date, changes for each kind and proves that the block was
        // applied at all.
        run("#SETPRTPROPS\n0\n4\n0 3\n22 1\n23 2\n11 1\n0\n0\n");
        EXPECT_EQ(device->settings.date_on, 1);
        EXPECT_EQ(device->settings.header_kind, c.changes ? 3 : KVL_HEADER_EMPTY);
        EXPECT_EQ(device->settings.layout_index_kind, c.changes ? 1 : 0);
        EXPECT_EQ(device->settings.layout_id, c.changes ? 2 : 0);
    }
}

TEST_F(SetPrinterProps, UnsoundBlocksAreDroppedWholeAndTheListGoesOn) {
    // From the second case on, a valid pair "13 0" precedes the faulty part. If values were
    // applied while reading, page_numbers_on would drop to 0, so a block must be read to its end
    // before it takes effect.
    struct Case {
        const char* what;
        std::string block;
    } cases[] = {
        {"unreadable integer count", "#SETPRTPROPS\n0\nx\n"},
        {"unreadable pair", "#SETPRTPROPS\n0\n2\n13 0\n14\n"},
        {"integer slot 24", "#SETPRTPROPS\n0\n2\n13 0\n24 1\n0\n0\n"},
        {"real slot 5", "#SETPRTPROPS\n0\n1\n13 0\n1\n5 1.0\n0\n"},
        {"text slot 15", "#SETPRTPROPS\n0\n1\n13 0\n0\n1\n15\n Text\n"},
        {"unreadable text count", "#SETPRTPROPS\n0\n1\n13 0\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_Printer_Props_State();
        device->settings.page_numbers_on = 1;
        device->settings.date_on = 0;
        // In the last case the text count is missing, so the reader meets the next block's keyword
        // line in its place. That line must still be found as a keyword, or the date would stay
        // off.
        run(c.block + change(11, 1));
        EXPECT_EQ(device->settings.page_numbers_on, 1);
        EXPECT_EQ(device->settings.date_on, 1); // the next block was read and applied
    }
}

TEST_F(SetPrinterProps, AWrittenSetIsReadAndApplied) {
    KVL_PRINTER_PROPS set;
    Init_Printer_Props(&set, 1);
    Set_Printer_Prop_Int(&set, 13, 0);
    Set_Printer_Prop_Int(&set, 20, 42);
    Set_Printer_Prop_Int(&set, 3, 2); // exported only
    Set_Printer_Prop_Real(&set, 4, 0.75);
    // The text is in code page 850, where the umlaut is a single byte. The name therefore has 13
    // characters, and 86 blanks fill it up to 99 in the header text.
    Set_Printer_Prop_Text(&set, 3, CP850("Ingenieurbüro"));
    Set_Printer_Prop_Text(&set, 6, "Ablage 7");
    Set_Printer_Prop_Text(&set, 12, "Abschnitt");
    Set_Printer_Prop_Text(&set, 2, "2-4");
    Set_Printer_Prop_Int(&set, 16, 2);
    const std::string path = dir / "props.KVL";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(Write_SETPRTPROPS(f, &set), 0);
    // Closing the file writes out its buffer before the interpreter opens the same path.
    std::fclose(f);
    device->settings.page_numbers_on = 1;
    device->settings.font_kind = 0;
    KVL_PAGE_NUMBER = 1;
    Run_KVL_List(path.c_str());
    const KVL_DEVICE_SETTINGS& s = device->settings;
    EXPECT_EQ(s.page_numbers_on, 0);
    // Integer slot 3 held 2 in the written set, but it does not reach the device, whose font kind
    // stays 0.
    EXPECT_EQ(s.font_kind, 0);
    // 0.75 can be compared exactly: it has a finite binary form and loses nothing in the written
    // text.
    EXPECT_EQ(s.graphics_factor, 0.75);
    EXPECT_EQ(std::string(s.header_text_1), CP850("Ingenieurbüro") + std::string(99 - 13, ' '));
    EXPECT_EQ(std::string(KVL_JOB_IDENTITY.filer_name), "Ablage 7");
    EXPECT_EQ(std::string(KVL_JOB_IDENTITY.section_texts[0]), "Abschnitt");
    EXPECT_EQ(KVL_JOB_IDENTITY.section_numbers[0], 42);
    // The print range of the text: pages 2 to 4.
    EXPECT_FALSE(Page_Number_In_Range(1));
    EXPECT_TRUE(Page_Number_In_Range(4));
    EXPECT_FALSE(Page_Number_In_Range(5));
    // The current set follows the device.
    int v = -1;
    EXPECT_EQ(Get_Printer_Prop_Int(&KVL_PRINTER_PROPS_STATE.current, 13, &v), 0);
    EXPECT_EQ(v, 0);
}

TEST_F(SetPrinterProps, TheProgramDefinitionStaysInsideExec) {
    plat_env_set("EXEC", "C:\\TROV\\EXEC");
    struct Case {
        const char* program;
        const char* name;
        const char* folder; // null: unchanged, with a console line
    } cases[] = {
        {"STAB", "STABWERK", "C:\\TROV\\EXEC\\STAB\\STABWERK"},
        {"STAB", "..\\..\\WINDOWS", nullptr},
        {"STAB", "A/B", nullptr},
        {"STAB", "D:DEF", nullptr},
        {"..", "STABWERK", nullptr},
        {"", "STABWERK", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset_Printer_Props_State();
        // The old folder is filled in first, so a refused name can be told from one that clears
        // the folder.
        std::strcpy(KVL_PROGRAM_FOLDER, "C:\\PROG\\ALT");
        // The program name forms the middle part of the path, EXEC\STAB\STABWERK. That is why
        // "..", an empty program name, or a separator or drive colon in the definition name leaves
        // the folder unchanged.
        Set_Identity_Text(KVL_JOB_IDENTITY.program_name, sizeof KVL_JOB_IDENTITY.program_name,
                          c.program);
        // The console text grows over the cases, so a new message shows as a longer text than
        // before the run.
        const std::string before = console_text();
        run(std::string("#SETPRTPROPS\n0\n0\n0\n1\n14\n") + c.name + "\n");
        EXPECT_EQ(std::string(KVL_PROGRAM_FOLDER), c.folder ? c.folder : "C:\\PROG\\ALT");
        EXPECT_EQ(console_text().size() > before.size(), c.folder == nullptr);
    }
}

} // namespace
