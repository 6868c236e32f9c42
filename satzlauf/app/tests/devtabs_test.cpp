// The property tabs of a device in the main sheet's tab area, answered by
// event scripts on the headless display: their look, what the items change
// in the device, the symbol choice and the buttons that start dialogs and
// outside programs.
#include "test_env_util.h"
#include "app_test_util.h"

#include "golden_png.h"

#include "plat/clock.h"
#include "plat/process.h"

namespace {

// The tab area's corner on the 735 x 620 sheet.
constexpr int AX = 140, AY = 620 - 312;

// A click at a point of the tab area.
std::string click_tab(int x, int y, int wait = 300) {
    return "+" + std::to_string(wait) + " click left " + std::to_string(AX + x) + " " + std::to_string(AY + y) + "\n";
}

// A 24-bit bitmap of w x h pixels: a frame of one colour round another.
void write_framed_bmp(const std::string& path, int w, int h, uint32_t frame, uint32_t inside) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string o = "BM";
    auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i) o += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](unsigned v) {
        o += char(v & 0xFF);
        o += char(v >> 8);
    };
    u32(unsigned(54 + row * h));
    u32(0);
    u32(54);
    u32(40);
    u32(unsigned(w));
    u32(unsigned(h));
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i) u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = x < 4 || y < 4 || x >= w - 4 || y >= h - 4 ? frame : inside;
            o += {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF)};
        }
        o.append(size_t(row - w * 3), '\0');
    }
    write_file(path, o);
}

class DevTabsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        write_file(dir / "drucker.txt", std::string(TEST_PRINTERS) + "Fein | 360 | 210 | 297 | 4 |\n");
        // The print manager's pictures.
        std::filesystem::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl",
                                                  dir / "DATA/KVL");
        // The installation's screen fonts, as the main sheet shows its texts.
        std::filesystem::create_directory_symlink(std::string(TROV_DATA_OUT) + "/DATA/SCREEN", dir / "DATA/SCREEN");
        KVL_DEVICE* d = add("Buero600", KVL_KIND_PRINTER, 1, "Buero");
        // Without a date (each run starts with today's): the pictures stay
        // the same on every day.
        d->settings.date_on = 0;
        std::memcpy(d->settings.date_text, "01.02.2026", 10);
        d->settings.sheet_numbers_on = 1;
        d = add("Fein360", KVL_KIND_PRINTER, 0, "Fein");
        d->settings.logo_on = 1;
        d = add("Text", KVL_KIND_TEXT_FILE);
        d->symbol = 15;
        d = add("RTF", KVL_KIND_RTF_FILE);
        d->symbol = 10;
        d->settings.font_kind = 0;
        d->settings.header_kind = KVL_HEADER_EMPTY;
        d = add("Ansicht", KVL_KIND_VIEWER);
        d->symbol = 13;
        d = add("Eigen", KVL_KIND_VIEWER);
        d->settings.header_kind = KVL_HEADER_USER;
        d->settings.layout_index_kind = 1; // the desk's own index
        d->settings.layout_id = 12;
        save_list();
        // The desk's layouts.
        std::filesystem::create_directories(dir / "HOME/Layout");
        write_file(dir / "HOME/Layout/HFIndex.def", "11 \xAE" "Erstes\xAF \xAEL11\xAF\n12 \xAEZweites\xAF \xAEL12\xAF\n");
    }
    void save_list() {
        KVL_CURRENT_DEVICE = KVL_DEVICES.first;
        ASSERT_EQ(Write_Device_List(), 1);
    }
    // Every run's sheets go through the layout check; a case asks it.
    const Layout_Report layout{dir / "layout.tsv"};
    // Shows tab `tab` of the device, runs the script and ends; the exit
    // code, the output in *out.
    int run(const char* device, int tab, const std::string& script, std::string* out,
            const char* option = nullptr, const std::string& answer = "") {
        std::vector<std::string> env;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "TEMP" || name == "DRAM" || name == "DATA" ||
                name == "HOME")
                continue;
            env.push_back(e);
        }
        // Escape ends the program's loop.
        write_file(dir / "in.txt", script + "+300 key Escape\n");
        for (const std::string& v : {std::string("TROVDISPLAY=headless"), std::string("TROVMONITORS=735x620+0+0"),
                                     "TROVSCREENSHOT=" + dir / "shot.png", "DATA=" + dir / "DATA",
                                     "TROVINPUT=" + dir / "in.txt", "TROVPRINTERS=" + dir / "drucker.txt",
                                     "TROVREGISTRY=" + dir / "reg", "DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP",
                                     "HOME=" + dir / "HOME"})
            env.push_back(v);
        if (!answer.empty()) env.push_back("TROVANSWER=" + answer);
        layout.into(env);
        std::vector<std::string> argv = {std::string(TROV_TESTBIN_DIR) + "/druckhof_sheets", "reiter", device,
                                         std::to_string(tab)};
        if (option) argv.push_back(option);
        return run_program(argv, env, dir / "work", dir / "out.txt", out);
    }
    std::string golden(const std::string& name) { return std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name; }
    // The screenshot taken by the script compared with its golden picture.
    void look(const char* device, int tab, const std::string& script, const std::string& name,
              std::string* out_copy = nullptr) {
        std::string out;
        // The last Escape closes whatever the script left open.
        // Not the end's picture (TROVSCREENSHOT): what the script saw.
        std::filesystem::remove(dir / "bild.png");
        EXPECT_EQ(run(device, tab, script + "+600 screenshot " + dir / "bild.png\n+300 key Escape\n", &out), 0) << out;
        EXPECT_TRUE(png_equals_new_golden(dir / "bild.png", golden(name))) << name;
        if (out_copy) *out_copy = out;
    }
    static bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }
};

// ---- The look of the tabs ---------------------------------------------------------------

TEST_F(DevTabsTest, PrinterTabsLookAsReviewed) {
    std::string out;
    for (int tab = 1; tab <= 5; ++tab) {
        SCOPED_TRACE(tab);
        look("Buero600", tab, "", "devtabs_drucker_" + std::to_string(tab) + ".png", &out);
    }
    // 600 dpi: the red hint; 360 dpi: none.
    EXPECT_EQ(run("Buero600", 1, "", &out), 0);
    EXPECT_TRUE(has(out, "Element Text 383,86 \"Druckqualität:\"")) << out;
    EXPECT_TRUE(has(out, "\"Die besten Ergebnisse werden erzielt, wenn die\"")) << out;
    EXPECT_TRUE(has(out, "\"600 dpi\"")) << out;
    look("Fein360", 1, "", "devtabs_drucker_360.png", &out);
    EXPECT_FALSE(has(out, "Die besten Ergebnisse")) << out;
    EXPECT_TRUE(has(out, "\"360 dpi\"")) << out;
}

TEST_F(DevTabsTest, TextFileDeviceShowsItsExplanation) {
    std::string out;
    look("Text", 1, "", "devtabs_textdatei_1.png", &out);
    EXPECT_TRUE(has(out, "\"Dieses Gerät verfügt über keine weiteren Eigenschaften.\"")) << out;
    EXPECT_FALSE(has(out, "Papierformat")) << out;
    // Every other tab is the language page.
    look("Text", 3, "", "devtabs_textdatei_3.png", &out);
    EXPECT_TRUE(has(out, "Element Auswahl 142,80 \"deutsch\"")) << out;
    EXPECT_FALSE(has(out, "Schriftstil")) << out;
    // Its kind reads whole in the kind's field.
    EXPECT_EQ(layout.findings("druckhof_sheets", ""), "");
}

TEST_F(DevTabsTest, RtfContentTakesWindowsFontsOnly) {
    std::string out;
    // Its font list open: the three raster kinds in red.
    look("RTF", 3, click_tab(120, 57), "devtabs_rtf_3.png", &out);
    EXPECT_TRUE(has(out, "Element Auswahl 100,60 \"Windows\"")) << out;
    EXPECT_TRUE(has(out, "Schrift 3/1")) << out;
    // "Windows" whole in the font kind's field.
    EXPECT_EQ(layout.findings("druckhof_sheets", ""), "");
    // Its extension's dialog operation: the button; the button calls it.
    EXPECT_TRUE(has(out, "Element Text 372,260 \"weitere Einstellungen\"")) << out;
    EXPECT_FALSE(has(out, "Einstellungen bearbeitet")) << out;
    EXPECT_EQ(run("RTF", 3, click_tab(345, 250), &out, "--einstellungen"), 0);
    EXPECT_TRUE(has(out, "Einstellungen bearbeitet")) << out;
    // A printer has no extension: no further settings.
    EXPECT_EQ(run("Buero600", 3, "", &out), 0);
    EXPECT_FALSE(has(out, "weitere Einstellungen")) << out;
}

// The printer's buttons: the printer dialog (answered by name) gives the
// device another printer; the test page goes through it.
TEST_F(DevTabsTest, PrinterButtonsChooseAndTestThePrinter) {
    std::filesystem::create_directory(dir / "PDF");
    write_file(dir / "drucker.txt", std::string(TEST_PRINTERS) + "Fein | 360 | 210 | 297 | 4 | | ablage=" + dir / "PDF" + "\n");
    std::filesystem::create_directory_symlink(std::string(TROV_DATA_OUT) + "/DATA/F360X360", dir / "DATA/F360X360");
    std::string out;
    EXPECT_EQ(run("Buero600", 1, click_tab(40, 205), &out, nullptr, "Drucker=Fein"), 0) << out;
    EXPECT_TRUE(has(out, "Element Text 30,186 \"Fein\"")) << out;
    EXPECT_TRUE(has(out, "\"360 dpi\"")) << out;
    EXPECT_FALSE(has(out, "Die besten Ergebnisse")) << out;
    // "Drucker testen": one page on the printer.
    EXPECT_EQ(run("Fein360", 1, click_tab(75, 230) + "+3000 move 700 100\n", &out), 0) << out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "PDF"), {}), 1) << out;
}

// The font buttons: the font dialog (a stand-in answering from a file) on
// the text or the table font; a cancelled dialog leaves the font.
TEST_F(DevTabsTest, FontButtonsChooseWindowsFonts) {
    auto dialog = [&](const char* answer) {
        write_exec(dir / "EXEC/trovschriftwahl", std::string("#!/bin/sh\nwhile [ \"$1\" != --answer ]; do shift; done\n"
                                                            "printf '") + answer + "' > \"$2\"\n");
    };
    struct Case {
        const char* what;
        int x;
        const char* answer;
        const char* fonts;
    } cases[] = {
        {"Texte", 105, "OK\\nDejaVu Sans\\n90\\n400\\n0\\n0\\n", "\"DejaVu Sans\" \"Lucida Console\""},
        {"Tabellen", 183, "OK\\nLiberation Mono\\n85\\n700\\n0\\n1\\n", "\"Arial\" \"Liberation Mono\""},
        {"abgebrochen", 105, "CANCEL\\n", "\"Arial\" \"Lucida Console\""},
    };
    for (const Case& c : cases) {
        dialog(c.answer);
        std::string out;
        EXPECT_EQ(run("RTF", 3, click_tab(c.x, 85), &out), 0) << c.what << "\n" << out;
        EXPECT_TRUE(has(out, std::string("Schrift 3/1 ") + c.fonts)) << c.what << "\n" << out;
    }
}

// ---- The symbol choice ---------------------------------------------------------------------

TEST_F(DevTabsTest, SymbolChoiceSetsTheSymbolOrLeavesIt) {
    // The button opens the sheet in the middle of the screen (367, 310).
    const std::string open = click_tab(25, 105);
    std::string out;
    EXPECT_EQ(run("Buero600", 1, open + "+500 screenshot " + dir / "symbole.png\n+300 key Escape\n", &out), 0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "symbole.png", golden("devtabs_symbolauswahl.png")));
    struct Case {
        const char* what;
        std::string script;
        const char* result;
    } cases[] = {
        // Cell 6: column 2, row 1 of the grid from (180, 171).
        {"Zelle 6", open + "+500 click left " + std::to_string(180 + 5 + 92 * 2 + 40) + " " +
                        std::to_string(171 + 5 + 76 + 30) + "\n",
         "Symbol 6,"},
        {"Zelle 15", open + "+500 click left " + std::to_string(180 + 5 + 92 * 3 + 40) + " " +
                         std::to_string(171 + 5 + 76 * 3 + 30) + "\n",
         "Symbol 15,"},
        // The title bar's close button: unchanged.
        {"abbrechen", open + "+500 key Escape\n", "Symbol 0,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("Buero600", 1, c.script, &out), 0) << c.what << "\n" << out;
        EXPECT_TRUE(has(out, c.result)) << c.what << "\n" << out;
    }
}

// ---- What the items do --------------------------------------------------------------------

TEST_F(DevTabsTest, PaperFormatsSetTheSizeAtTheNextDrawing) {
    // The paper selector of a viewer at (110, 181); its list opens below.
    struct Case {
        int entry;
        const char* size;
        bool fields;
    } cases[] = {
        {0, "Papier 0, Höhe 297, Breite 210", false},
        {1, "Papier 1, Höhe 210, Breite 297", false},
        {2, "Papier 2, Höhe 420, Breite 297", false},
        {3, "Papier 3, Höhe 297, Breite 420", false},
        {4, "Papier 4, Höhe 297, Breite 210", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string script = click_tab(130, 181);
        for (int i = 0; i < c.entry; ++i) script += "+100 key Down\n";
        // Return chooses and moves on to the next field, Escape leaves it.
        script += "+200 key Return\n+300 key Escape\n";
        std::string out;
        EXPECT_EQ(run("Ansicht", 1, script, &out), 0) << out;
        EXPECT_TRUE(has(out, c.size)) << out;
        EXPECT_EQ(has(out, "Element Zahl 110,204 \"") && has(out, "Element Zahl 110,227 \""), c.fields) << out;
    }
    // Each format was shown in the field, and each whole.
    EXPECT_EQ(layout.findings("druckhof_sheets", ""), "");
}

TEST_F(DevTabsTest, EveryDrawingMendsDatePagesAndRange) {
    PLAT_TIME t{};
    ASSERT_TRUE(plat_local_time(plat_time_now(), &t));
    char today[16];
    std::snprintf(today, sizeof today, "%02d.%02d.%04d", t.day, t.month, t.year);
    std::string out;
    // Without a date the stored text stays; turned on (mode 1, the current
    // date) it is today's at once, and its field is inactive.
    EXPECT_EQ(run("Buero600", 4, "", &out), 0) << out;
    EXPECT_TRUE(has(out, "Datum 0/1 \"01.02.2026\"")) << out;
    EXPECT_EQ(run("Buero600", 4, click_tab(70, 57), &out), 0) << out;
    EXPECT_TRUE(has(out, std::string("Datum 1/1 \"") + today + "\"")) << out;
    EXPECT_TRUE(has(out, "Element Textfeld 108,106 inaktiv")) << out;
    // A first page of 7 pulls the range along; page numbers turned off
    // make it 1 again.
    const std::string seven = click_tab(215, 160) + "+300 text 7\n+200 key Return\n+300 key Escape\n";
    EXPECT_EQ(run("Buero600", 4, seven, &out), 0) << out;
    EXPECT_TRUE(has(out, "Seiten 1 ab 7, Bereich 7-999999")) << out;
    EXPECT_EQ(run("Buero600", 4, seven + click_tab(70, 140), &out), 0) << out;
    EXPECT_TRUE(has(out, "Seiten 0 ab 1, Bereich 7-999999")) << out;
    EXPECT_FALSE(has(out, "erste Seitennummer")) << out;
}

TEST_F(DevTabsTest, EmptyPageStyleIsNoChoiceForAPrinter) {
    std::string out;
    EXPECT_EQ(run("Buero600", 2, "", &out), 0) << out;
    EXPECT_TRUE(has(out, "Element Wahl 365,20 \"benutzerdefiniert\"")) << out;
    EXPECT_FALSE(has(out, "\"leer\"")) << out;
    for (const char* device : {"RTF", "Ansicht"}) {
        EXPECT_EQ(run(device, 2, "", &out), 0) << out;
        EXPECT_TRUE(has(out, "Element Wahl 505,20 \"leer\"")) << device << "\n" << out;
    }
}

// ---- Company logos and the logo editor -------------------------------------------------

TEST_F(DevTabsTest, LogosToChooseAndTheLogoEditor) {
    // Colour logos: the printer prints in colour.
    write_framed_bmp(dir / "DATA/PRT_LOG2.bmp", 120, 60, 0xCC0000, 0xFFEE00);
    write_framed_bmp(dir / "DATA/PRT_LOG5.bmp", 60, 90, 0x0000CC, 0x00CC00);
    Load_Company_Logos();
    KVL_DEVICE* d = KVL_DEVICES.first->next;
    ASSERT_STREQ(Device_Name(d), "Fein360");
    d->settings.logo_on = 1;
    d->settings.logo = Get_Company_Logo(4);
    save_list();
    std::string out;
    look("Fein360", 2, "", "devtabs_logos.png", &out);
    EXPECT_TRUE(has(out, "Logo 5 (1)")) << out;
    EXPECT_FALSE(has(out, "Logomal starten")) << out;
    // A click on the first cell chooses entry 2.
    EXPECT_EQ(run("Fein360", 2, click_tab(90, 120), &out), 0) << out;
    EXPECT_TRUE(has(out, "Logo 2 (1)")) << out;

    // The editor is offered where its ninth logo may be written; it is
    // waited for and the logos are read again.
    write_file(dir / "DATA/PRT_LOG9.PIX", "8 1 1\nff\n");
    chmod((dir / "DATA/PRT_LOG9.PIX").c_str(), 0644);
    write_exec(dir / "EXEC/Logomal", "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$DRAM/logomal.txt\"\nsleep 0.3\n"
                                     "rm \"$DATA/PRT_LOG5.bmp\"\n");
    // The script goes on after the editor has ended.
    const std::string editor = click_tab(402, 40) + "+1500 move 700 100\n";
    EXPECT_EQ(run("Fein360", 2, editor, &out), 0) << out;
    EXPECT_EQ(read_file(dir / "DRAM/logomal.txt"), "0\n");
    // Entry 5 is gone: the device takes the first one shown.
    EXPECT_TRUE(has(out, "Logo 2 (1)")) << out;
    EXPECT_TRUE(has(out, "Element Text 430,50 \"Logomal starten\"")) << out;
    // Without the editor: the message, nothing else changes.
    std::filesystem::remove(dir / "EXEC/Logomal");
    write_framed_bmp(dir / "DATA/PRT_LOG5.bmp", 60, 90, 0x0000CC, 0x00CC00);
    EXPECT_EQ(run("Fein360", 2, editor, &out), 0) << out;
    EXPECT_TRUE(has(out, "Meldung: Der Logo-Editor \"Logomal\" lässt sich nicht starten.")) << out;
    EXPECT_TRUE(has(out, "Logo 5 (1)")) << out;
    // A ninth logo that may not be written: no editor.
    chmod((dir / "DATA/PRT_LOG9.PIX").c_str(), 0444);
    EXPECT_EQ(run("Fein360", 2, "", &out), 0) << out;
    EXPECT_FALSE(has(out, "Logomal starten")) << out;
}

// ---- User layouts and the layout editor ------------------------------------------------

TEST_F(DevTabsTest, UserLayoutsAndTheLayoutEditor) {
    std::string out;
    // The device's layout is found at its place in the desk's index.
    look("Eigen", 2, "", "devtabs_layout_benutzer.png", &out);
    EXPECT_TRUE(has(out, "Element Auswahl 135,225 \"Zweites\" von 2")) << out;
    EXPECT_TRUE(has(out, "Layout 1/12")) << out;
    // No public index: "kein Layout gefunden", the layout stays.
    EXPECT_EQ(run("Eigen", 2, click_tab(222, 197), &out), 0) << out;
    EXPECT_TRUE(has(out, "Element Text 135,225 \"kein Layout gefunden\"")) << out;
    EXPECT_TRUE(has(out, "Layout 2/12")) << out;

    // The editor gets the page and its margins, sees the device list as it
    // is and may spoil it: the list comes back as it was. Its new layout is
    // offered afterwards.
    const std::string before = read_file(list_path());
    write_exec(dir / "EXEC/Kopfsatz",
               "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$DRAM/kopfsatz.txt\"\n"
               "cp \"$DRAM/DEVICES.KVL\" \"$DRAM/gesehen.kvl\"\necho kaputt > \"$DRAM/DEVICES.KVL\"\n"
               "printf '13 \\256Drittes\\257 \\256L13\\257\\n' >> \"$HOME/Layout/HFIndex.def\"\nsleep 0.3\n");
    const std::string editor = click_tab(430, 205) + "+1500 move 700 100\n";
    EXPECT_EQ(run("Eigen", 2, editor, &out), 0) << out;
    EXPECT_EQ(read_file(dir / "DRAM/kopfsatz.txt"), "1\n210.00;297.00;20.00;10.00;10.00;10.00\n");
    EXPECT_NE(read_file(dir / "DRAM/gesehen.kvl").find("\xAE" "Eigen\xAF"), std::string::npos);
    EXPECT_EQ(read_file(list_path()), before);
    EXPECT_FALSE(std::filesystem::exists(list_path() + ".0"));
    EXPECT_TRUE(has(out, "Element Auswahl 135,225 \"Zweites\" von 3")) << out;
    // Without the editor: its message, nothing changes.
    std::filesystem::remove(dir / "EXEC/Kopfsatz");
    EXPECT_EQ(run("Eigen", 2, editor, &out), 0) << out;
    EXPECT_TRUE(has(out, "Meldung: Der Layout-Editor Kopfsatz lässt sich nicht starten.")) << out;
    EXPECT_EQ(read_file(list_path()), before);
    EXPECT_TRUE(has(out, "Layout 1/12")) << out;
}

} // namespace
