// The RTF and Vorlix exports of the print manager: the RTF settings of a
// device (their stored versions, the page's rules, the sheet answered in the
// test's process), the export of the chosen lists into a file through each
// driver (announced, opened by the desktop's program for the file, or the
// writer's failure), and the two export sheets.
#include "test_env_util.h"
#include "export_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/exportsheets.h"
#include "druckhof/mainsheet.h"
#include "druckhof/textexport.h"

#include "kvloutput/driver.h"
#include "kvloutput/rtf.h"

#include "qvegraf.h"
#include "qvereg.h"

#include "plat/png.h"
#include "plat/text.h"

#include <ctime>
#include <utime.h>

namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& name) {
    return std::string(TROV_TEST_SOURCE_DIR) + "/golden/exportsheets_" + name;
}

const char* const LIST = "#CONTENTS\n Kapitel eins\n#SHOWTEXT\n Erste Zeile des Textes\n Zweite Zeile\n#END_OF_TEXT\n";

// ---- Settings and export runs without a sheet ------------------------------------------

class ExportTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        EXPORT_MESSAGES.clear();
        Druckhof_Message_Sink = record_export_message;
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_env_set("TROVDISPLAY", "headless");
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Forget_Export_Sheets();
        write_file(dir / "work/ABCDKVL1", LIST);
        choose_lists({"ABCDKVL1"});
    }
    void TearDown() override {
        Druckhof_Message_Sink = nullptr;
        KVL_UNATTENDED_RUN = 0;
        Clear_Print_List_Table();
        Forget_Export_Sheets();
        plat_env_unset("TROVREGISTRY");
        plat_env_unset("TROVDISPLAY");
        AppTest::TearDown();
    }
    KVL_DEVICE* device(int kind) {
        KVL_DEVICE* d = add(kind == KVL_KIND_RTF_FILE ? "RTF-Datei" : "Vorlix", kind);
        Apply_Device_Kind_Defaults(d);
        d->settings.date_on = 0;
        KVL_CURRENT_DEVICE = d;
        return d;
    }
    std::string user_string(const char* name) {
        char s[300] = "";
        return QVEGetUserString(name, s, sizeof s) ? s : "";
    }
};

// Each stored version begins further down the stored order; the fields it
// does not have keep their defaults.
TEST_F(ExportTest, SettingsByTheirVersion) {
    // nested, open, multi, width, height, table export, table form,
    // positioning, reference, page breaks, text export, graphic export
    const char* const ALL = "0 0 0 90 110 2 2 2 1 0 2 3";
    struct Case {
        int version;
        const char* line;
        int ok;
        KVL_RTF_SETTINGS want; // positioning, reference, breaks, text, graphic, table, form, multi, open, nested
    } cases[] = {
        {6, ALL, 1, {2, 1, 0, 2, 3, 2, 2, 0, 0, 0, 90, 110}},
        {5, "0 0 90 110 2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 0, 0, 1, 90, 110}},
        {4, "0 90 110 2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 0, 1, 1, 90, 110}},
        {3, "90 110 2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 1, 1, 1, 90, 110}},
        {2, "2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 1, 1, 1, 103, 120}},
        {1, "2 1 0 2 3", 1, {2, 1, 0, 2, 3, 1, 1, 1, 1, 1, 103, 120}},
        {7, ALL, 1, KVL_RTF_DEFAULTS},
        {0, ALL, 1, KVL_RTF_DEFAULTS},
        {-2, ALL, 1, KVL_RTF_DEFAULTS},
        {3, "90 110 2", 0, {}},
        {1, "", 0, {}},
    };
    KVL_DEVICE* d = device(KVL_KIND_RTF_FILE);
    KVL_DEVICE_EXTENSION* e = d->settings.extension;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->edit, Edit_RTF_Settings);
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        std::fputs(c.line, f);
        std::rewind(f);
        e->data.row_width = 1; // whatever the device held before
        EXPECT_EQ(e->read(f, e, c.version), c.ok) << "version " << c.version << ": " << c.line;
        std::fclose(f);
        if (c.ok) {
            EXPECT_EQ(std::memcmp(&e->data, &c.want, sizeof c.want), 0) << "version " << c.version;
        }
    }
    // Written and read back as version 6.
    FILE* f = std::tmpfile();
    e->data = cases[0].want;
    ASSERT_EQ(e->write(f, e), 1);
    std::rewind(f);
    e->data = KVL_RTF_DEFAULTS;
    ASSERT_EQ(e->read(f, e, 6), 1);
    std::fclose(f);
    EXPECT_EQ(std::memcmp(&e->data, &cases[0].want, sizeof e->data), 0);
    // "Drucker" drops the settings, back to "RTF-Datei" gives the defaults.
    d->kind = KVL_KIND_PRINTER;
    Apply_Device_Kind_Defaults(d);
    EXPECT_EQ(d->settings.extension, nullptr);
    EXPECT_EQ(Get_RTF_Open_After_Export(), 1);
    EXPECT_EQ(Current_RTF_Settings(), &KVL_RTF_DEFAULTS);
    d->kind = KVL_KIND_RTF_FILE;
    Apply_Device_Kind_Defaults(d);
    ASSERT_NE(d->settings.extension, nullptr);
    EXPECT_EQ(std::memcmp(&d->settings.extension->data, &KVL_RTF_DEFAULTS, sizeof KVL_RTF_DEFAULTS), 0);
}

TEST_F(ExportTest, PageRulesAndOpenAfterExport) {
    struct Case {
        const char* what;
        KVL_RTF_SETTINGS in;
        KVL_RTF_SETTINGS out;
        RTF_SETTINGS_ENABLED enabled;
    } cases[] = {
        {"defaults", KVL_RTF_DEFAULTS, KVL_RTF_DEFAULTS, {1, 1, 1, 1}},
        {"absolute forces page breaks", {2, 0, 0, 1, 2, 1, 1, 1, 1, 1, 103, 120},
         {2, 0, 1, 1, 2, 1, 1, 1, 1, 1, 103, 120}, {0, 1, 1, 1}},
        {"no page breaks: no columns", {1, 0, 0, 1, 2, 1, 1, 1, 1, 1, 103, 120},
         {1, 0, 0, 1, 2, 1, 1, 1, 1, 1, 103, 120}, {1, 0, 1, 1}},
        {"RTF text: no percentages", {1, 0, 1, 1, 2, 1, 2, 1, 1, 1, 103, 120},
         {1, 0, 1, 1, 2, 1, 2, 1, 1, 1, 103, 120}, {1, 1, 1, 0}},
        {"tables as pictures: no forms", {1, 0, 1, 1, 2, 2, 1, 1, 1, 1, 103, 120},
         {1, 0, 1, 1, 2, 2, 1, 1, 1, 1, 103, 120}, {1, 1, 0, 0}},
        {"values outside their choices", {7, 5, 3, 0, 9, 3, -1, 4, 2, 8, 103, 120},
         {1, 5, 1, 1, 3, 1, 1, 1, 1, 1, 103, 120}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        KVL_RTF_SETTINGS s = c.in;
        RTF_Settings_Enable_Rules(&s);
        EXPECT_EQ(std::memcmp(&s, &c.out, sizeof s), 0) << c.what;
        const RTF_SETTINGS_ENABLED e = RTF_Settings_Enabled(&s);
        EXPECT_EQ(e.page_breaks, c.enabled.page_breaks) << c.what;
        EXPECT_EQ(e.multi_column, c.enabled.multi_column) << c.what;
        EXPECT_EQ(e.table_form, c.enabled.table_form) << c.what;
        EXPECT_EQ(e.percentages, c.enabled.percentages) << c.what;
    }
    // Open after export: the current device's, 1 without settings.
    KVL_CURRENT_DEVICE = nullptr;
    EXPECT_EQ(Get_RTF_Open_After_Export(), 1);
    Set_RTF_Open_After_Export(0);
    KVL_DEVICE* vorlix = device(KVL_KIND_VORLIX_FILE);
    Set_RTF_Open_After_Export(0);
    EXPECT_EQ(Get_RTF_Open_After_Export(), 1);
    EXPECT_EQ(vorlix->settings.extension, nullptr);
    KVL_DEVICE* rtf = device(KVL_KIND_RTF_FILE);
    Set_RTF_Open_After_Export(0);
    EXPECT_EQ(Get_RTF_Open_After_Export(), 0);
    EXPECT_EQ(rtf->settings.extension->data.open_after_export, 0);
    EXPECT_EQ(Current_RTF_Settings(), rtf->settings.extension->settings);
    // Without settings nothing can be edited.
    KVL_DEVICE_EXTENSION bare{};
    EXPECT_EQ(Edit_RTF_Settings(&bare), 0);
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Es sind keine Einstellungen des RTF-Exports vorhanden!"});
}

// The chosen list through each driver into the file, announced.
TEST_F(ExportTest, ExportsAreWrittenAndAnnounced) {
    struct Case {
        int kind, mode;
        const char* file;
        const char* user_string;
        const char* starts;
        const char* contains;
    } cases[] = {
        {KVL_KIND_RTF_FILE, 2, "Bericht.rtf", "KVLRTFExportFile", "{\\rtf1\\ansi", "Zweite Zeile"},
        {KVL_KIND_VORLIX_FILE, 3, "Bericht.vxq", "KVLVorlixExportFile", "<?VXQ", "KAPITEL EINS"},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        device(c.kind);
        EXPORT_MESSAGES.clear();
        const std::string path = dir / ("work/" + std::string(c.file));
        ASSERT_EQ(c.mode == 2 ? Select_RTF_Driver() : Select_Text_Product_Driver(), 1);
        EXPECT_EQ(Write_Export_File(c.mode, c.file, 0), 1) << c.file << ": " << Print_Run_Error();
        EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Datei|" + path + "|erzeugt"}) << c.file;
        const std::string text = read_file(path);
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 80);
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.file;
        EXPECT_EQ(user_string(c.user_string), path);
        EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);
        // The writer's path is cleared after the run.
        if (c.mode == 2) {
            EXPECT_STREQ(Get_RTF_Export_Path(), "");
        }
    }
}

// A file that cannot be made: the writer's message, nothing written,
// nothing announced, and no list is read.
TEST_F(ExportTest, AFileThatCannotBeMadeStopsTheRunBeforeTheFirstList) {
    choose_lists({"ABCDKVL1", "FEHLTKVL"});
    for (int kind : {KVL_KIND_RTF_FILE, KVL_KIND_VORLIX_FILE}) {
        Clear_Device_List();
        device(kind);
        EXPORT_MESSAGES.clear();
        const int mode = kind == KVL_KIND_RTF_FILE ? 2 : 3;
        ASSERT_EQ(mode == 2 ? Select_RTF_Driver() : Select_Text_Product_Driver(), 1);
        const std::string path = dir / "nirgends/Bericht.rtf";
        EXPECT_EQ(Write_Export_File(mode, path.c_str(), 1), 0);
        EXPECT_FALSE(fs::exists(dir / "nirgends"));
        const std::string why = Print_Run_Error();
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_EQ(why.find("Druckliste"), std::string::npos) << why;
        for (const std::string& m : EXPORT_MESSAGES) EXPECT_EQ(m.find("erzeugt"), std::string::npos) << m;
        EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);
    }
}

// With "Standard Textverarbeitung nach Export aufrufen" the file goes to
// the program the desktop names for it (a desktop entry in the test's own
// XDG folders); without one the user hears which file was made.
TEST_F(ExportTest, TheFileGoesToTheDesktopsProgram) {
    const DesktopProgram program(dir.path(), {"text/rtf", "application/rtf"});
    const DesktopScope desktop(program);
    device(KVL_KIND_RTF_FILE);
    ASSERT_EQ(Select_RTF_Driver(), 1);
    const std::string rtf = dir / "work/Bericht.rtf";
    EXPECT_EQ(Write_Export_File(2, rtf.c_str(), 1), 1) << Print_Run_Error();
    EXPECT_EQ(program.opened(), std::vector<std::string>{rtf});
    EXPECT_TRUE(EXPORT_MESSAGES.empty()) << EXPORT_MESSAGES[0];
    // Nothing knows Vorlix files: the message names the file, which stays.
    Clear_Device_List();
    device(KVL_KIND_VORLIX_FILE);
    ASSERT_EQ(Select_Text_Product_Driver(), 1);
    const std::string vxq = dir / "work/Bericht.vxq";
    EXPORT_MESSAGES.clear();
    EXPECT_EQ(Write_Export_File(3, vxq.c_str(), 1), 1) << Print_Run_Error();
    ASSERT_EQ(EXPORT_MESSAGES.size(), 1u);
    EXPECT_NE(EXPORT_MESSAGES[0].find(vxq), std::string::npos) << EXPORT_MESSAGES[0];
    EXPECT_NE(EXPORT_MESSAGES[0].find(CP850("keinem Programm")), std::string::npos) << EXPORT_MESSAGES[0];
    EXPECT_TRUE(fs::exists(vxq));
}

// Nobody to answer the sheets (an output without the main sheet): only a
// name the user chose before is written to and announced, and no program
// is started even when the device says to open the file; without a stored
// name nothing is written.
TEST_F(ExportTest, UnattendedSheetsWriteOnlyTheStoredNameAndStartNothing) {
    const DesktopProgram program(dir.path(), {"application/rtf", "text/rtf"});
    const DesktopScope desktop(program);
    struct Case {
        int kind;
        int (*select)();
        int (*sheet)();
        const char* device;
        const char* user_string;
        const char* file;
    } cases[] = {
        {KVL_KIND_RTF_FILE, Select_RTF_Driver, RTF_Export_Sheet, "RTF-Datei", "KVLRTFExportFile", "Bericht.rtf"},
        {KVL_KIND_VORLIX_FILE, Select_Text_Product_Driver, VXQ_Export_Sheet, "Vorlix", "KVLVorlixExportFile",
         "Bericht.vxq"},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        device(c.kind);
        ASSERT_EQ(Get_RTF_Open_After_Export(), 1);
        Forget_Export_Sheets();
        EXPORT_MESSAGES.clear();
        ASSERT_EQ(c.select(), 1);
        EXPECT_EQ(c.sheet(), 0) << c.device;
        ASSERT_EQ(EXPORT_MESSAGES.size(), 1u) << c.device;
        EXPECT_NE(EXPORT_MESSAGES[0].find(std::string("\"") + c.device + "\""), std::string::npos)
            << EXPORT_MESSAGES[0];
        EXPECT_NE(EXPORT_MESSAGES[0].find(c.user_string), std::string::npos) << EXPORT_MESSAGES[0];
        EXPECT_EQ(fs::directory_iterator(dir / "work")->path().filename(), "ABCDKVL1");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "work"), fs::directory_iterator()), 1);

        const std::string path = dir / ("work/" + std::string(c.file));
        ASSERT_TRUE(QVESetUserString(c.user_string, path.c_str()));
        EXPORT_MESSAGES.clear();
        ASSERT_EQ(c.select(), 1);
        EXPECT_EQ(c.sheet(), 1) << Print_Run_Error();
        EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Datei|" + path + "|erzeugt"});
        EXPECT_NE(read_file(path).find(c.kind == KVL_KIND_RTF_FILE ? "Zweite Zeile" : "KAPITEL EINS"),
                  std::string::npos);
        fs::remove(path);
    }
    // The program is started once a file is to be opened: the first start
    // it sees is this one.
    Clear_Device_List();
    device(KVL_KIND_RTF_FILE);
    ASSERT_EQ(Select_RTF_Driver(), 1);
    const std::string witness = dir / "work/Zeuge.rtf";
    ASSERT_EQ(Write_Export_File(2, witness.c_str(), 1), 1) << Print_Run_Error();
    EXPECT_EQ(program.opened(), std::vector<std::string>{witness});
}

// ---- The sheets in the test's process --------------------------------------------------

class ExportSheetTest : public ExportSheetFixture {
protected:
    ExportSheetTest() : ExportSheetFixture(LIST) {}
    void SetUp() override {
        ExportSheetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Suppress_Busy_Box();
        Forget_Export_Sheets();
    }
    void TearDown() override {
        Forget_Export_Sheets();
        ExportSheetFixture::TearDown();
    }
    KVL_DEVICE* device(int kind) {
        KVL_DEVICE* d = Create_Standard_Device(kind == KVL_KIND_RTF_FILE ? "RTF-Datei" : "Vorlix", kind,
                                               kind == KVL_KIND_RTF_FILE ? 10 : 15, 0);
        Apply_Device_Kind_Defaults(d);
        d->settings.date_on = 0;
        KVL_CURRENT_DEVICE = d;
        return d;
    }
    // The sheet as it was first seen, written and compared with its golden.
    ::testing::AssertionResult looks(const std::string& name) { return looks_like(name, golden(name)); }
    // Where an item of the settings page at (x, y) of the page is clicked.
    static int page_x(const SeenExportSheet& at, int x) { return at.page.x1 + x - 10; }
    static int page_y(const SeenExportSheet& at, int y) { return at.page.y1 + y - 4; }
};

const char* const RTF_TITLE = "Export der ausgew\x84hlten Drucklisten in eine RTF-Datei";
const char* const VXQ_TITLE = "Export der ausgew\x84hlten Drucklisten in eine Vorlix-Datei";
const char* const SETTINGS_TITLE = "Einstellungen des RTF-Exports";

// Both sheets' look, with the pointer on the confirm button; cancel exports
// nothing.
TEST_F(ExportSheetTest, BothSheetsLookAndCancelExportsNothing) {
    struct Case {
        int kind;
        const char* title;
        const char* golden;
        const char* default_file;
    } cases[] = {
        {KVL_KIND_RTF_FILE, RTF_TITLE, "rtf.png", "/Drucklisten.rtf"},
        {KVL_KIND_VORLIX_FILE, VXQ_TITLE, "vorlix.png", "/Drucklisten.vxq"},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        device(c.kind);
        g_seen_sheet = SeenExportSheet{};
        g_wanted_sheet_title = c.title;
        SheetInput().then(true).key("Escape");
        EXPECT_EQ(c.kind == KVL_KIND_RTF_FILE ? RTF_Export_Sheet() : VXQ_Export_Sheet(), 0);
        EXPECT_TRUE(opened_as_a_file_sheet()) << c.title;
        EXPECT_TRUE(looks(c.golden));
        EXPECT_TRUE(EXPORT_MESSAGES.empty());
        EXPECT_EQ(PS_Level, 0);
        EXPECT_FALSE(fs::exists(dir + "/work" + c.default_file));
        EXPECT_FALSE(fs::exists(c.default_file));
    }
}

// Browse for the file, clear the check box, confirm: the file, the message
// that it was made, the device's open-after-export setting cleared, the
// name offered again.
TEST_F(ExportSheetTest, BrowseClearTheBoxAndConfirm) {
    KVL_DEVICE* d = device(KVL_KIND_RTF_FILE);
    g_wanted_sheet_title = RTF_TITLE;
    const std::string target = dir + "/work/Ausgabe.rtf";
    // Run as the device dispatch does: the driver selected first.
    const auto export_rtf = [] { return Select_RTF_Driver() ? RTF_Export_Sheet() : -1; };
    EXPECT_EQ(browse_clear_and_confirm(export_rtf, target), 1) << Print_Run_Error();
    EXPECT_EQ(read_file(target).rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(EXPORT_MESSAGES, std::vector<std::string>{"Datei|" + target + "|erzeugt"});
    EXPECT_EQ(d->settings.extension->data.open_after_export, 0);
    char stored[300] = "";
    ASSERT_TRUE(QVEGetUserString("KVLRTFExportFile", stored, sizeof stored));
    EXPECT_EQ(std::string(stored), target);
}

// A file chosen with the browse button, then the sheet cancelled: the text
// export offers the chosen name at the next opening, the RTF and Vorlix
// sheets the name they offered before.
TEST_F(ExportSheetTest, ACancelledChoiceIsOfferedAgainByTheTextExportOnly) {
    struct Case {
        int kind;
        const char* title;
        const char* user_string;
        const char* extension;
        bool chosen_kept;
    } cases[] = {
        {KVL_KIND_TEXT_FILE, CP850("Export der ausgewählten Drucklisten in eine Textdatei"), "KVLTextExportFile",
         ".txt", true},
        {KVL_KIND_RTF_FILE, RTF_TITLE, "KVLRTFExportFile", ".rtf", false},
        {KVL_KIND_VORLIX_FILE, VXQ_TITLE, "KVLVorlixExportFile", ".vxq", false},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        int (*sheet)() = Run_Text_Export;
        if (c.kind == KVL_KIND_TEXT_FILE) {
            KVL_CURRENT_DEVICE = Create_Standard_Text_File();
        } else {
            device(c.kind);
            sheet = c.kind == KVL_KIND_RTF_FILE ? RTF_Export_Sheet : VXQ_Export_Sheet;
            ASSERT_EQ(c.kind == KVL_KIND_RTF_FILE ? Select_RTF_Driver() : Select_Text_Product_Driver(), 1);
        }
        Forget_Text_Export_Sheet();
        Forget_Export_Sheets();
        const std::string before = dir + "/work/vorher" + c.extension, chosen = dir + "/work/gewaehlt" + c.extension;
        ASSERT_TRUE(QVESetUserString(c.user_string, before.c_str()));
        g_wanted_sheet_title = c.title;
        SeenExportSheet at;
        browse_next(sheet, chosen, at).click(centre_x(at.cancel), centre_y(at.cancel));
        ASSERT_TRUE(at.taken) << c.title;
        EXPECT_EQ(sheet(), 0) << c.title;
        plat_env_unset("TROVANSWER");
        // Confirmed as offered, without opening the file.
        SheetInput()
            .then(true)
            .click(centre_x(at.check), centre_y(at.check))
            .click(centre_x(at.ok), centre_y(at.ok));
        EXPECT_EQ(sheet(), 1) << c.title << ": " << Print_Run_Error();
        EXPECT_EQ(fs::exists(chosen), c.chosen_kept) << c.title;
        EXPECT_EQ(fs::exists(before), !c.chosen_kept) << c.title;
    }
}

// The settings sheet: its look; "absolut auf der Seite" forces page breaks
// on and greys them; "Werte auf Standard setzen" brings the defaults back;
// page breaks off on a device with header and footer set the page style
// "leer" after the message; cancel keeps everything.
TEST_F(ExportSheetTest, SettingsSheet) {
    KVL_DEVICE* d = device(KVL_KIND_RTF_FILE);
    d->settings.header_kind = KVL_HEADER_TROV;
    KVL_DEVICE_EXTENSION* e = d->settings.extension;
    ASSERT_NE(e, nullptr);
    g_wanted_sheet_title = SETTINGS_TITLE;
    // Its look as it opens, then cancelled.
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(e->edit(e), 0);
    ASSERT_TRUE(g_seen_sheet.taken);
    EXPECT_EQ(g_seen_sheet.x2 - g_seen_sheet.x1 + 1, 526);
    EXPECT_TRUE(looks("settings.png"));
    EXPECT_EQ(std::memcmp(&e->data, &KVL_RTF_DEFAULTS, sizeof e->data), 0);
    EXPECT_TRUE(EXPORT_MESSAGES.empty());
    // On a screen of 768 rows the whole page fits: where its items are.
    const int old_x = NPIXEL_X, old_y = NPIXEL_Y;
    NPIXEL_X = 1024, NPIXEL_Y = 768;
    Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
    g_seen_sheet = SeenExportSheet{};
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(e->edit(e), 0);
    ASSERT_TRUE(g_seen_sheet.taken);
    EXPECT_EQ(g_seen_sheet.y2 - g_seen_sheet.y1 + 11, 768 - 50);
    const SeenExportSheet at = g_seen_sheet;

    // Absolute positioning and tables as pictures: page breaks forced on and
    // greyed, the table forms and percentages greyed.
    g_seen_sheet = SeenExportSheet{};
    SheetInput()
        .then(true)
        .click(page_x(at, 50), page_y(at, 502))
        .click(page_x(at, 50), page_y(at, 280))
        .click(page_x(at, 50), page_y(at, 564)) // greyed: stays on
        .click(page_x(at, 50), page_y(at, 368))
        .then(true)
        .key("Tab"); // the page drawn anew before the picture is taken
    SheetInput().then(true).click(centre_x(at.ok), centre_y(at.ok));
    g_sheet_probe = [] {
        const PROP_SHEET* s = PS_Current();
        if (s && s->activated && std::string(s->title) == SETTINGS_TITLE && sheet_input_stages().size() == 1 &&
            !g_seen_sheet.taken) {
            g_seen_sheet.taken = true;
            g_seen_sheet.x1 = s->x1, g_seen_sheet.y1 = s->y1, g_seen_sheet.x2 = s->x2, g_seen_sheet.y2 = s->y2;
            g_seen_sheet.pixels = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
        }
    };
    EXPECT_EQ(e->edit(e), 1);
    EXPECT_EQ(e->data.positioning, 2);
    EXPECT_EQ(e->data.page_breaks, 1);
    EXPECT_EQ(e->data.table_export, 2);
    EXPECT_EQ(e->data.graphic_export, 3);
    EXPECT_EQ(d->settings.header_kind, KVL_HEADER_TROV);
    EXPECT_TRUE(looks("settings_absolute.png"));
    EXPECT_TRUE(EXPORT_MESSAGES.empty());

    // "Werte auf Standard setzen", then page breaks off: the message and the
    // page style "leer".
    g_sheet_probe = look_at_export_sheet;
    SheetInput()
        .then(true)
        .click(page_x(at, 40), page_y(at, 20))
        .click(page_x(at, 50), page_y(at, 564))
        .click(centre_x(at.ok), centre_y(at.ok));
    EXPECT_EQ(e->edit(e), 1);
    KVL_RTF_SETTINGS want = KVL_RTF_DEFAULTS;
    want.page_breaks = 0;
    EXPECT_EQ(std::memcmp(&e->data, &want, sizeof want), 0);
    EXPECT_EQ(EXPORT_MESSAGES,
              std::vector<std::string>{CP850("Ohne Seitenvorschub werden keine Kopf- und Fußzeilen ausgegeben.")});
    EXPECT_EQ(d->settings.header_kind, KVL_HEADER_EMPTY);

    // Cancel stores nothing, whatever was clicked.
    EXPORT_MESSAGES.clear();
    SheetInput().then(true).click(page_x(at, 50), page_y(at, 564)).click(centre_x(at.cancel), centre_y(at.cancel));
    EXPECT_EQ(e->edit(e), 0);
    EXPECT_EQ(std::memcmp(&e->data, &want, sizeof want), 0);
    EXPECT_TRUE(EXPORT_MESSAGES.empty());
    EXPECT_EQ(PS_Level, 0);
    NPIXEL_X = old_x;
    NPIXEL_Y = old_y;
    Set_Prop_Sheet_Screen_Base(0, 0, 1000, 700);
}

// ---- Through Druckhof's main sheet on the headless display ------------------------------

class ExportRunTest : public AppTest {
protected:
    // Runs Druckhof with the job and the event script (`more`: variables
    // set or replaced); its exit code and output.
    int run(const std::string& script, std::string* out,
            const std::vector<std::pair<std::string, std::string>>& more = {}) {
        std::vector<std::string> env;
        const std::vector<std::string>& session = DesktopProgram::session_variables();
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "TEMP" || name == "DRAM" ||
                name == "DATA" || name == "EXEC" || name == "TZ" ||
                std::find(session.begin(), session.end(), name) != session.end())
                continue;
            bool replaced = false;
            for (const auto& [n, v] : more) replaced = replaced || n == name;
            if (!replaced) env.push_back(e);
        }
        for (const auto& [n, v] : more) env.push_back(n + "=" + v);
        write_file(dir / "in.txt", script);
        fs::create_directories(dir / "DATA");
        const std::string data = std::string(TROV_DATA_OUT) + "/DATA";
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename() != "KVL" && !fs::exists(dir / ("DATA/" + e.path().filename().string())))
                fs::create_symlink(e.path(), dir / ("DATA/" + e.path().filename().string()));
        if (!fs::exists(dir / "DATA/KVL"))
            fs::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl", dir / "DATA/KVL");
        for (const std::string& v :
             {std::string("TROVDISPLAY=headless"), std::string("TROVMONITORS=1024x768+0+0"), std::string("TZ=UTC"),
              "TROVSCREENSHOT=" + dir / "shot.png", "DATA=" + dir / "DATA", "EXEC=" + dir / "EXEC",
              "TROVINPUT=" + dir / "in.txt", "TROVPRINTERS=" + dir / "drucker.txt", "TROVREGISTRY=" + dir / "reg",
              "DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP"})
            env.push_back(v);
        return run_program({std::string(TROV_BIN_DIR) + "/Druckhof"}, env, dir / "work", dir / "out.txt", out);
    }
    // The job of a run from the main sheet: the fixture's devices without a
    // date (a picture must not change with the day; the standard devices
    // already offered), the list ABCDKVL1 made at a fixed time, and the
    // RTF export's file name stored as `stored`.
    void prepare(const char* stored) {
        write_file(list_path(), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
        ASSERT_EQ(Read_Device_List(), 1);
        for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) d->settings.date_on = 0;
        KVL_DEVICES.flags |= 0x3;
        KVL_CURRENT_DEVICE = nullptr;
        FILE* f = std::fopen(list_path().c_str(), "wb");
        ASSERT_TRUE(f);
        Write_Device_List_To(f);
        std::fclose(f);
        write_file(dir / "work/ABCDKVL1", LIST);
        const std::time_t made = 1765792800;
        utimbuf t{made, made};
        ASSERT_EQ(utime((dir / "work/ABCDKVL1").c_str(), &t), 0);
        write_file(dir / "TEMP/#PRINT.JOB", "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 0 0\nP\n\xAEW\xAF\nP\nABCD\nQ\n"
                                            "WINSPOOL 0 0 0 0 0\nspool\n1\nABCDKVL1\n0\n");
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        ASSERT_TRUE(QVESetUserString("KVLRTFExportFile", stored));
        plat_env_unset("TROVREGISTRY");
    }
    // The RTF export's file name as Druckhof left it.
    std::string stored_name() {
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        char stored[300] = "";
        const bool found = QVEGetUserString("KVLRTFExportFile", stored, sizeof stored);
        plat_env_unset("TROVREGISTRY");
        return found ? stored : "";
    }
    // The sheet stands in the middle of the 735 x 620 window, its corner at
    // (144, 174): the RTF device chosen (57, 384), button 3 (188, 33) opens
    // the export sheet.
    // Each step waits until Druckhof, done with the one before, waits for
    // input again ("~"): a slow machine must not get a click before the
    // sheet it is meant for.
    static std::string open_rtf_sheet() {
        return "~300 move 300 200\n~300 move 57 384\n~300 click left 57 384\n"
               "~300 move 188 8\n~300 move 188 33\n~300 click left 188 33\n~800 move 300 260\n";
    }
    // Confirm (571, 429).
    static std::string confirm() { return "~300 move 571 429\n~300 click left 571 429\n"; }
};

// Button 3 on the RTF device opens its export sheet; with the box cleared
// and confirmed the chosen list is written to the stored name, and the
// message says so.
TEST_F(ExportRunTest, ButtonThreeExportsThroughTheSheet) {
    // A name of the folder Druckhof runs in: the field shows it as stored,
    // the export makes it a full path.
    prepare("Drucklisten.rtf");
    ASSERT_FALSE(HasFatalFailure());
    const std::string target = dir / "work/Drucklisten.rtf";
    const std::string script = open_rtf_sheet() + "+300 screenshot " + dir / "sheet.png\n" +
                               "~300 click left 194 356\n" + confirm() + "~1000 key Return\n~500 close\n";
    std::string out;
    EXPECT_EQ(run(script, &out), 0) << out;
    EXPECT_EQ(read_file(target).rfind("{\\rtf1", 0), 0u) << out;
    EXPECT_NE(read_file(target).find("Zweite Zeile"), std::string::npos);
    EXPECT_TRUE(png_equals_new_golden(dir / "sheet.png", golden("druckhof_rtf.png")));
    // The name is kept as a full path.
    EXPECT_EQ(stored_name(), target);
}

// The box ticked (the device's setting) and confirmed: the file is written
// and goes to the program the desktop names for RTF files, which Druckhof
// starts with the file's full path.
TEST_F(ExportRunTest, TickedBoxOpensTheFileWithTheDesktopsProgram) {
    prepare("Bericht.rtf");
    ASSERT_FALSE(HasFatalFailure());
    const DesktopProgram program(dir.path(), {"application/rtf", "text/rtf"});
    const std::string target = dir / "work/Bericht.rtf";
    std::string out;
    EXPECT_EQ(run(open_rtf_sheet() + confirm() + "~1000 close\n", &out, program.env), 0) << out;
    EXPECT_EQ(program.opened(), std::vector<std::string>{target}) << out;
    EXPECT_EQ(read_file(target).rfind("{\\rtf1", 0), 0u) << out;
    EXPECT_NE(read_file(target).find("Zweite Zeile"), std::string::npos);
    EXPECT_EQ(out.find("keinem Programm"), std::string::npos) << out;
    EXPECT_EQ(stored_name(), target);
}

} // namespace
