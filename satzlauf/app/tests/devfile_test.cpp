// The device list file: version 4 written back byte for byte with the
// current device first, older versions rewritten, damaged devices kept
// without a rewrite, rejected printer blocks, run-only settings, the import
// of the older files, the backup names and the title data.
#include "app_test_util.h"

#include "druckhof/mainsheet.h"

#include "plat/print.h"

namespace {

std::string fixture(const std::string& name) { return read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name); }

// Compares with a golden file; the actual bytes are left beside the build
// for review when they differ.
void expect_golden(const std::string& actual, const std::string& name) {
    std::string want = fixture(name);
    if (actual != want) {
        write_file(std::string(TROV_TEST_BINARY_DIR) + "/" + name + ".actual", actual);
        ADD_FAILURE() << name << " differs (actual in " << TROV_TEST_BINARY_DIR << ")";
    }
}

std::vector<std::string> names_in_order() {
    std::vector<std::string> out;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) out.push_back(Device_Name(d));
    return out;
}

class DeviceFileTest : public AppTest {};

TEST_F(DeviceFileTest, Version4RoundTripsAndTheCurrentDeviceComesFirst) {
    write_file(list_path(), fixture("devices_v4.kvl"));
    ASSERT_EQ(Read_Device_List(), 1);
    EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Drucker", "Viewer", "Textdatei", "RTF-Datei", "Plotter"}));
    EXPECT_EQ(KVL_CURRENT_DEVICE, KVL_STANDARD_PRINTER);
    ASSERT_NE(KVL_STANDARD_VIEWER, nullptr);
    EXPECT_STREQ(Device_Name(KVL_STANDARD_VIEWER), "Viewer");
    ASSERT_EQ(Write_Device_List(), 1);
    EXPECT_EQ(read_file(list_path()), fixture("devices_v4.kvl"));

    // The current device in the middle: written first, the rest in order.
    KVL_CURRENT_DEVICE = Find_Device_By_Id(3);
    ASSERT_NE(KVL_CURRENT_DEVICE, nullptr);
    ASSERT_EQ(Write_Device_List(), 1);
    ASSERT_EQ(Read_Device_List(), 1);
    EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Textdatei", "Drucker", "Viewer", "RTF-Datei", "Plotter"}));
    EXPECT_FALSE(std::filesystem::exists(list_path() + ".neu"));
}

TEST_F(DeviceFileTest, OlderVersionsAreRewrittenAsVersion4) {
    write_file(list_path(), fixture("devices_v3.kvl"));
    ASSERT_EQ(Read_Device_List(), 1);
    std::vector<int> ids;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) ids.push_back(d->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    expect_golden(read_file(list_path()), "devices_v3_as_v4.kvl");
    // A header without a version: nothing read, nothing written.
    write_file(list_path(), "KVL-GERAETE\n\n#DEVICE\n");
    EXPECT_EQ(Read_Device_List(), 1);
    EXPECT_EQ(KVL_DEVICES.count, 0);
    EXPECT_EQ(read_file(list_path()), "KVL-GERAETE\n\n#DEVICE\n");
}

TEST_F(DeviceFileTest, DamagedDevicesKeepWhatWasReadAndTheFileStays) {
    std::string good = fixture("devices_v4.kvl");
    struct Case {
        const char* what;
        std::string from, to; // the first occurrence replaced
        int count;            // devices in the list afterwards
    } cases[] = {
        {"name missing", "\xAEViewer\xAF", "Viewer", 5},
        {"kind outside the table", "  2 2 13 1 0 1", "  2 9 13 1 0 1", 5},
        {"header text missing", "  \xAE\xAF\n  \xAE\xAF\n", "  \n  \n", 5},
        {"tail version out of range", "  5\n  0\n", "  7\n  0\n", 5},
    };
    for (const Case& c : cases) {
        std::string text = good;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        write_file(list_path(), text);
        EXPECT_EQ(Read_Device_List(), 0) << c.what;
        EXPECT_EQ(KVL_DEVICES.count, c.count) << c.what;
        EXPECT_EQ(read_file(list_path()), text) << c.what;
        // The devices after the damaged one are read whole.
        KVL_DEVICE* plotter = Find_Device_By_Id(5);
        ASSERT_NE(plotter, nullptr) << c.what;
        EXPECT_STREQ(Device_Name(plotter), "Plotter") << c.what;
        EXPECT_EQ(plotter->kind, KVL_KIND_PRINTER) << c.what;
    }
}

TEST_F(DeviceFileTest, PrinterBlocksThatDoNotMatchAreRejected) {
    std::string good = fixture("devices_v4.kvl");
    // The Plotter's block: its stored sizes against the bytes' own.
    size_t plotter = good.find("\xAEPlotter\xAF");
    ASSERT_NE(plotter, std::string::npos);
    size_t sizes = good.find("  156 0\n", plotter);
    ASSERT_NE(sizes, std::string::npos);
    for (const char* replacement : {"  157 0\n", "  156 4\n", "  70000 0\n", "  156 70000\n"}) {
        std::string text = good;
        text.replace(sizes, 8, replacement);
        write_file(list_path(), text);
        Read_Device_List();
        KVL_DEVICE* d = Find_Device_By_Id(5);
        ASSERT_NE(d, nullptr) << replacement;
        EXPECT_EQ(d->printer, nullptr) << replacement;
        // Its next write says so: no printer record.
        FILE* f = std::fopen((dir / "out.kvl").c_str(), "wb");
        Write_Device_List_To(f);
        std::fclose(f);
        std::string out = read_file(dir / "out.kvl");
        EXPECT_NE(out.find("\xAEPlotter\xAF  5 0 0 0 0 0 "), std::string::npos) << replacement;
    }
    // The unchanged block keeps the device's printer, its bytes as stored.
    write_file(list_path(), good);
    ASSERT_EQ(Read_Device_List(), 1);
    KVL_DEVICE* d = Find_Device_By_Id(5);
    ASSERT_NE(d->printer, nullptr);
    EXPECT_STREQ(d->printer->device_name, "Plotter");
    EXPECT_EQ(d->printer->devmode_full_size, 156);
    EXPECT_EQ(plat_block_short(d->printer->devmode, d->printer->devmode_size, PLAT_DM_Y_RESOLUTION), 1440);
}

TEST_F(DeviceFileTest, TwoStandardPrintersKeepTheFirst) {
    std::string text = fixture("devices_v4.kvl");
    // The Plotter marked standard as well.
    size_t at = text.find("\xAEPlotter\xAF  5 0 0 0");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen("\xAEPlotter\xAF  5 0 0 0"), "\xAEPlotter\xAF  5 0 0 1");
    write_file(list_path(), text);
    ASSERT_EQ(Read_Device_List(), 1);
    ASSERT_NE(KVL_STANDARD_PRINTER, nullptr);
    EXPECT_STREQ(Device_Name(KVL_STANDARD_PRINTER), "Drucker");
    EXPECT_EQ(Find_Device_By_Id(5)->standard, 0);
}

TEST_F(DeviceFileTest, RunOnlySettingsReturnToTheirStartValues) {
    KVL_DEVICE* d = add("Drucker", KVL_KIND_PRINTER, 1, "Buero");
    KVL_DEVICE_SETTINGS& s = d->settings;
    s.margin_top = 15;
    s.header_kind = KVL_HEADER_MINIMAL;
    s.print_range = 2;
    s.print_selection = 1;
    s.graphics_factor = 2.5;
    s.texts_on = s.tables_on = s.graphics_on = 0;
    s.date_mode = 2;
    s.first_page_number = 7;
    s.range_from = 3;
    s.range_to = 4;
    std::snprintf(s.page_ranges, sizeof s.page_ranges, "%-100s", "3-4");
    std::snprintf(s.text_font.name, sizeof s.text_font.name, "Courier");
    s.text_font.height = 50;
    std::snprintf(s.language_name, sizeof s.language_name, "%-100s", "englisch");
    Fix_Standard_Devices();
    KVL_CURRENT_DEVICE = d;
    ASSERT_EQ(Write_Device_List(), 1);
    ASSERT_EQ(Read_Device_List(), 1);
    const KVL_DEVICE_SETTINGS& r = KVL_DEVICES.first->settings;
    EXPECT_EQ(r.margin_top, 15);
    EXPECT_EQ(r.header_kind, KVL_HEADER_MINIMAL);
    EXPECT_STREQ(r.text_font.name, "Courier");
    EXPECT_NEAR(r.text_font.height, 12 * 300 / 72.0, 1e-9); // whole points
    // The name is written from the index (0 here, no translation files):
    // a name that names no known language does not survive.
    EXPECT_STREQ(Trim_Blanks(r.language_name), "deutsch");
    EXPECT_EQ(r.print_range, 1);
    EXPECT_EQ(r.print_selection, 0);
    EXPECT_EQ(r.graphics_factor, 1.0);
    EXPECT_EQ(r.texts_on + r.tables_on + r.graphics_on, 3);
    EXPECT_EQ(r.date_mode, 1);
    EXPECT_EQ(r.first_page_number, 1);
    EXPECT_EQ(r.range_from, 1);
    EXPECT_EQ(r.range_to, 999999);
    EXPECT_STREQ(Trim_Blanks(r.page_ranges), "1-999999");
}

// Saving without a change gives the list back as it was read: a language
// this run cannot resolve (no translation of it here) stays in the list with
// its number while the device prints German, and the current object's name,
// which the title fields of every device carry in this run, stays out of the
// desk's list; so do title texts changed for the object.
TEST_F(DeviceFileTest, SavingWithoutAChangeKeepsUnknownLanguagesAndNoObjectName) {
    std::string list = fixture("devices_v4.kvl");
    // The second device in English (number 2), with title texts of its own.
    const size_t second = list.find("#DEVICE", list.find("#DEVICE") + 1);
    ASSERT_NE(second, std::string::npos);
    const size_t fonts = list.find("  1 1 1 0 1 1 1 1.00\n", second);
    ASSERT_NE(fonts, std::string::npos);
    list.replace(fonts, 20, "  1 1 1 2 1 1 1 1.00");
    const size_t name = list.find("\xAE" "deutsch\xAF", second);
    ASSERT_NE(name, std::string::npos);
    list.replace(name, 9, "\xAE" "englisch\xAF");
    const size_t titles = list.find("  \xAE\xAF \xAE\xAF \xAE\xAF\n", second);
    ASSERT_NE(titles, std::string::npos);
    list.replace(titles, 10, "  \xAE" "A\xAF \xAE" "Halle S\x81" "d\xAF \xAE\xAF");
    // A project is current: its name is the default of title text 2.
    std::snprintf(KVL_OBJECT_FILER_NAME, sizeof KVL_OBJECT_FILER_NAME, "Neubau Lagerhalle");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after the sheet's language check" : "as read");
        write_file(list_path(), list);
        ASSERT_EQ(Read_Device_List(), 1);
        KVL_DEVICE* english = Find_Device_By_Id(2);
        ASSERT_NE(english, nullptr);
        // In this run the device prints German, and the title fields are the
        // object's.
        EXPECT_EQ(english->settings.language_index, 0);
        EXPECT_STREQ(Trim_Blanks(english->settings.language_name), "deutsch");
        EXPECT_STREQ(Trim_Blanks(english->settings.title_text_2), "Neubau Lagerhalle");
        if (pass) {
            Check_Device_Languages(1);
            EXPECT_EQ(english->settings.language_index, 0);
        }
        // The object's title texts changed in the sheet go to its own file.
        std::snprintf(english->settings.title_text_3, sizeof english->settings.title_text_3, "%-40s", "Pos. 12");
        ASSERT_EQ(Write_Device_List(), 1);
        EXPECT_EQ(read_file(list_path()), list);
    }
    // A device made in this run goes into the list without the object's name.
    Clear_Device_List();
    KVL_DEVICE* d = add("Drucker", KVL_KIND_PRINTER, 1, "Buero");
    EXPECT_STREQ(Trim_Blanks(d->settings.title_text_2), "Neubau Lagerhalle");
    Fix_Standard_Devices();
    KVL_CURRENT_DEVICE = d;
    ASSERT_EQ(Write_Device_List(), 1);
    EXPECT_EQ(read_file(list_path()).find("Neubau"), std::string::npos);
    KVL_OBJECT_FILER_NAME[0] = 0;
}

TEST_F(DeviceFileTest, OlderFilesImportOnceAndGo) {
    write_file(dir / "DRAM/PRNMDWIN.DEF", fixture("PRNMDWIN.DEF"));
    write_file(dir / "DRAM/SATZLAUF.CHC", "3 5 3 1\n5 2 0\n1.5\n65 66 67 68\n1\n");
    write_file(dir / "DRAM/PRNTHEAD.DEF", "Kopf eins\nKopf zwei\nKopf drei\n");
    write_file(dir / "DRAM/LASTLOGO.NUM", "4\n");
    ASSERT_EQ(Read_Device_List(), 1);
    for (const char* f : {"PRNMDWIN.DEF", "SATZLAUF.CHC", "PRNTHEAD.DEF", "LASTLOGO.NUM"})
        EXPECT_FALSE(std::filesystem::exists(dir / ("DRAM/" + std::string(f)))) << f;
    EXPECT_EQ(names_in_order(), (std::vector<std::string>{"Drucker", "Viewer", "Textdatei"}));
    const KVL_DEVICE_SETTINGS& s = KVL_STANDARD_PRINTER->settings;
    EXPECT_EQ(s.first_sheet_number, 3);
    EXPECT_EQ(s.first_page_number, 5);
    EXPECT_EQ(s.graphics_factor, 1.5);
    EXPECT_EQ(s.tables_on, 1);
    EXPECT_EQ(s.table_style, 2);
    EXPECT_EQ(s.graphics_on, 0);
    EXPECT_EQ(s.font_kind, 2);
    EXPECT_EQ(s.font_style, 1);
    EXPECT_EQ(s.header_kind, 2);
    EXPECT_EQ(std::string(s.sheet_prefix, 3), "ABC");
    EXPECT_STREQ(Trim_Blanks(s.header_text_2), "Kopf zwei");
    EXPECT_EQ(s.logo_on, 0); // no logo 4 installed
    expect_golden(read_file(list_path()), "devices_imported.kvl");
    // A printer file that cannot be read: no device, nothing written.
    std::filesystem::remove(list_path());
    write_file(dir / "DRAM/PRNMDWIN.DEF", "\xAEnur ein Name\xAF\n");
    EXPECT_EQ(Read_Device_List(), 1);
    EXPECT_EQ(KVL_DEVICES.count, 0);
    EXPECT_FALSE(std::filesystem::exists(list_path()));
}

TEST_F(DeviceFileTest, WriteFailureKeepsTheOldList) {
    write_file(list_path(), fixture("devices_v4.kvl"));
    ASSERT_EQ(Read_Device_List(), 1);
    Set_Device_Name(KVL_DEVICES.first, "Anders");
    // The temporary file beside the list cannot be made.
    std::filesystem::create_directory(list_path() + ".neu");
    EXPECT_EQ(Write_Device_List(), 0);
    EXPECT_EQ(read_file(list_path()), fixture("devices_v4.kvl"));
    EXPECT_NE(console_text().find("nicht geschrieben"), std::string::npos);
    std::filesystem::remove(list_path() + ".neu");
    EXPECT_EQ(Write_Device_List(), 1);
    EXPECT_NE(read_file(list_path()).find("\xAE" "Anders\xAF"), std::string::npos);
}

TEST_F(DeviceFileTest, BackupTakesTheNextFreeNumberAndRestores) {
    write_file(list_path(), "alt\n");
    write_file(list_path() + ".0", "null\n");
    write_file(list_path() + ".1", "eins\n");
    add("Drucker", KVL_KIND_PRINTER, 1, "Buero");
    ASSERT_EQ(Backup_Device_List(), 1);
    EXPECT_EQ(read_file(list_path() + ".2"), "alt\n");
    EXPECT_EQ(read_file(list_path()).rfind("KVL-DEVICES V4 0\n\n#DEVICE\n", 0), 0u);
    ASSERT_EQ(Restore_Device_List(), 1);
    EXPECT_EQ(read_file(list_path()), "alt\n");
    EXPECT_FALSE(std::filesystem::exists(list_path() + ".2"));
    EXPECT_EQ(Restore_Device_List(), 1); // nothing recorded any more
    EXPECT_EQ(read_file(list_path()), "alt\n");
}

TEST_F(DeviceFileTest, TitleDataRoundTripsUnderAPlainNameOnly) {
    KVL_DEVICE_SETTINGS s;
    Init_Device_Settings(&s);
    s.title_flag_1 = 1;
    s.title_flag_4 = 1;
    s.title_flag_6 = 1;
    s.title_value_1 = 12.5;
    s.title_value_3 = 40;
    std::snprintf(s.title_text_1, sizeof s.title_text_1, "%-10s", "Pos. 7");
    std::snprintf(s.title_text_3, sizeof s.title_text_3, "%-40s", "Halle Nord");
    std::snprintf(s.title_text_6, sizeof s.title_text_6, "%-10s", "A-42");
    struct Case {
        const char* identification;
        const char* file; // null: none may be written
    } cases[] = {{"ABCD", "ABCDKVL.ZTV"}, {"", "KVL.ZTV"}, {"../ABCD", nullptr}, {"x/y", nullptr},
                 {"C:ABCD", nullptr},     {"a\\b", nullptr}};
    for (const Case& c : cases) {
        std::snprintf(KVL_OBJECT_IDENTIFICATION, sizeof KVL_OBJECT_IDENTIFICATION, "%s", c.identification);
        std::filesystem::remove_all(dir / "work");
        std::filesystem::create_directory(dir / "work");
        ASSERT_EQ(chdir((dir / "work").c_str()), 0);
        EXPECT_EQ(Write_Title_Data(&s), c.file ? 1 : 0) << c.identification;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "work"), {}), c.file ? 1 : 0)
            << c.identification;
        if (!c.file) continue;
        EXPECT_TRUE(std::filesystem::exists(dir / ("work/" + std::string(c.file))));
        KVL_TITLE_DATA_PRESENT = 0;
        Init_Device_Settings(&KVL_TITLE_DATA);
        ASSERT_EQ(Read_Title_Data(&KVL_TITLE_DATA), 1);
        EXPECT_EQ(KVL_TITLE_DATA_PRESENT, 1);
        const KVL_DEVICE_SETTINGS& t = KVL_TITLE_DATA;
        EXPECT_EQ(t.title_flag_1 + t.title_flag_2 + t.title_flag_4 + t.title_flag_6, 4);
        EXPECT_EQ(t.title_flag_3 + t.title_flag_5, 0);
        EXPECT_EQ(t.title_value_1, 12.5);
        EXPECT_EQ(t.title_value_2, 20);
        EXPECT_EQ(t.title_value_3, 40);
        EXPECT_STREQ(t.title_text_1, s.title_text_1);
        EXPECT_STREQ(t.title_text_3, s.title_text_3);
        EXPECT_STREQ(t.title_text_6, s.title_text_6);
    }
    // Read devices take the title fields from the title data, not the list.
    write_file(list_path(), fixture("devices_v4.kvl"));
    ASSERT_EQ(Read_Device_List(), 1);
    EXPECT_STREQ(KVL_DEVICES.first->settings.title_text_3, s.title_text_3);
    KVL_TITLE_DATA_PRESENT = 0;
}

TEST_F(DeviceFileTest, RtfSettingsByTheirVersion) {
    struct Case {
        int version;
        const char* line;
        int ok;
        KVL_RTF_SETTINGS want;
    } cases[] = {
        {6, "0 0 0 90 110 2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 0, 0, 0, 90, 110}},
        {3, "90 110 2 2 2 1 0 2 3", 1, {2, 1, 0, 2, 3, 2, 2, 1, 1, 1, 90, 110}},
        {1, "2 1 0 2 3", 1, {2, 1, 0, 2, 3, 1, 1, 1, 1, 1, 103, 120}},
        {7, "", 1, KVL_RTF_DEFAULTS},
        {6, "0 0", 0, KVL_RTF_DEFAULTS},
    };
    for (const Case& c : cases) {
        KVL_DEVICE* d = add("RTF", KVL_KIND_RTF_FILE);
        KVL_DEVICE_EXTENSION* e = d->settings.extension;
        ASSERT_NE(e, nullptr);
        FILE* f = std::tmpfile();
        std::fputs(c.line, f);
        std::rewind(f);
        EXPECT_EQ(e->read(f, e, c.version), c.ok) << c.line;
        std::fclose(f);
        if (!c.ok) continue;
        const KVL_RTF_SETTINGS& s = e->data;
        EXPECT_EQ(std::memcmp(&s, &c.want, sizeof s), 0) << "version " << c.version;
    }
    // A kind change drops the settings; back to RTF gives the defaults.
    KVL_DEVICE* d = KVL_DEVICES.first;
    d->settings.extension->data.row_width = 50;
    d->kind = KVL_KIND_PRINTER;
    Attach_RTF_Settings(d);
    EXPECT_EQ(d->settings.extension, nullptr);
    d->kind = KVL_KIND_RTF_FILE;
    Attach_RTF_Settings(d);
    ASSERT_NE(d->settings.extension, nullptr);
    EXPECT_EQ(d->settings.extension->data.row_width, 103.0);
}

} // namespace
