// The print run in the process: a device of a virtual printer, the lists of
// the table, the pages as the printer driver hands them to its page canvas
// (a PNG per page) and the PDF where the device puts it.
#include "app_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/interp.h"

#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/printer.h"

#include "plat/png.h"

#include <algorithm>
#include <regex>

namespace {

struct Page {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool operator==(const Page& o) const { return w == o.w && h == o.h && px == o.px; }
    // The first column holding ink, -1 for a blank page.
    int first_ink_column() const {
        int best = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w && (best < 0 || x < best); ++x)
                if (px[size_t(y) * w + x] != 0xFFFFFF) best = x;
        return best;
    }
    // The last column holding ink, -1 for a blank page.
    int last_ink_column() const {
        int best = -1;
        for (int y = 0; y < h; ++y)
            for (int x = w - 1; x > best; --x)
                if (px[size_t(y) * w + x] != 0xFFFFFF) best = x;
        return best;
    }
    bool coloured() const {
        for (uint32_t v : px)
            if (v != 0 && v != 0xFFFFFF) return true;
        return false;
    }
};

class PrintRunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        std::filesystem::create_directory(dir / "PDF");
        std::filesystem::create_directory(dir / "png");
        write_file(dir / "drucker.txt", "Probe180 | 180 | 210 | 297 | 4 | | standard=ja | ablage=" + dir / "PDF" +
                                            "\nProbe600 | 600 | 105 | 148 | 4 | | ablage=" + dir / "PDF" +
                                            "\nDuplex | 180 | 210 | 297 | 4 | | duplex=lang | ablage=" + dir / "PDF" +
                                            "\nSchlange | 180 | 210 | 297 | 4 | buero" +
                                            "\nProbe360 | 360 | 105 | 148 | 4 | | ablage=" + dir / "PDF" + "\n");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Install_Printer_Port();
        Clear_Print_List_Table();
    }
    void TearDown() override {
        KVL_START_TRANSLATION = nullptr;
        KVL_END_TRANSLATION = nullptr;
        KVL_TRANSLATE_LIST = nullptr;
        KVL_TRANSLATION_ACTIVE = 0;
        Release_Printer_DC();
        plat_env_unset("TROVPRINTPNG");
        AppTest::TearDown();
    }

    // A printer device on a virtual printer with its print mode.
    KVL_DEVICE* printer(const char* name, int block, int top_down, int optimised) {
        KVL_DEVICE* d = add("Drucker", KVL_KIND_PRINTER, 1, name);
        d->printer->block_mode = block;
        d->printer->top_down = top_down;
        d->printer->optimised = optimised;
        d->settings.header_kind = KVL_HEADER_EMPTY;
        d->settings.colour = 1;
        return d;
    }

    // Prints the lists on the device; the pages come back from the PNGs.
    int print(KVL_DEVICE* d, const std::vector<std::string>& lists, std::vector<Page>* pages,
              const std::string& tag = "p") {
        Clear_Print_List_Table();
        std::vector<const char*> names;
        for (const std::string& l : lists) names.push_back(l.c_str());
        Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
        const std::string pattern = dir / ("png/" + tag + "-%d.png");
        plat_env_set("TROVPRINTPNG", pattern.c_str());
        KVL_CURRENT_DEVICE = d;
        if (!Select_Printer_Driver()) return -1;
        int ok = Print_Lists(0);
        pages->clear();
        for (int n = 1;; ++n) {
            char name[600];
            std::snprintf(name, sizeof name, pattern.c_str(), n);
            Page p;
            if (plat_png_read(name, p.px, &p.w, &p.h) != 0) break;
            std::filesystem::remove(name);
            pages->push_back(std::move(p));
        }
        return ok;
    }

    // A list of n pages of text lines; with `marker` every page carries a
    // marked (colour) word.
    std::string list(const char* name, int n, bool marker = false) {
        std::string t;
        for (int p = 1; p <= n; ++p) {
            if (p > 1) t += "#NEWPAGE\n";
            t += "#SHOWTEXT\n";
            for (int i = 1; i <= 12; ++i)
                t += " Seite " + std::to_string(p) + " Zeile " + std::to_string(i) +
                     (marker && i == 3 ? " \xCEu" "markiert\xCEr" : "") + " mit Text\n";
            t += "#END_OF_TEXT\n";
        }
        write_file(name, t);
        return name;
    }

    std::vector<std::string> pdfs() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / "PDF")) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PrintRunTest, EveryPrintModeGivesTheSamePages) {
    const std::string mono = list("ABCDKVL1", 2), colour = list("ABCDKVL2", 1, true);
    struct Mode {
        int block, top_down, optimised;
    } modes[] = {{1, 1, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    std::vector<Page> want_mono, want_colour;
    for (const Mode& m : modes) {
        SCOPED_TRACE(std::to_string(m.block) + std::to_string(m.top_down) + std::to_string(m.optimised));
        KVL_DEVICE* d = printer("Probe600", m.block, m.top_down, m.optimised);
        std::vector<Page> pages;
        ASSERT_EQ(print(d, {mono}, &pages), 1) << Print_Run_Error();
        // The 600-dpi printer prints the class-300 raster stretched twice.
        EXPECT_EQ(Printer_Scale().resolution_class, 300);
        EXPECT_EQ(Printer_Scale().fx, 2);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].w, 2480);
        EXPECT_GE(pages[0].first_ink_column(), 0);
        if (want_mono.empty()) want_mono = pages;
        else EXPECT_TRUE(pages == want_mono);
        ASSERT_EQ(print(d, {colour}, &pages), 1) << Print_Run_Error();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0].coloured());
        if (want_colour.empty()) want_colour = pages;
        else EXPECT_TRUE(pages == want_colour);
    }
}

TEST_F(PrintRunTest, RangesSelectionsAndMirroredMargins) {
    const std::string four = list("ABCDKVL1", 4);
    struct Case {
        const char* printer;
        int range;
        const char* pages;
        int selection;
        size_t count;
    } cases[] = {
        {"Probe180", 2, "2-3", 0, 2},
        {"Probe180", 2, "3-1,4", 0, 1},
        {"Probe180", 1, "", 1, 2},
        {"Probe180", 1, "", 2, 2},
        {"Duplex", 1, "", 0, 4},
    };
    int odd_page_ink = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.pages + " " + std::to_string(c.selection));
        KVL_DEVICE* d = printer(c.printer, 1, 1, 1);
        d->settings.print_range = c.range;
        std::snprintf(d->settings.page_ranges, sizeof d->settings.page_ranges, "%s", c.pages);
        d->settings.print_selection = c.selection;
        d->settings.margin_left = 40;
        d->settings.margin_right = 10;
        std::vector<Page> pages;
        ASSERT_EQ(print(d, {four}, &pages), 1) << Print_Run_Error();
        ASSERT_EQ(pages.size(), c.count);
        const int left = Mm_To_Pixels(40 - 4, 180), right = Mm_To_Pixels(10 - 4, 180);
        // Even pages alone take the right margin on every page; a duplex
        // printer mirrors the second page; the rest keep the left one.
        if (c.selection == 2) {
            EXPECT_EQ(pages[0].first_ink_column(), pages[1].first_ink_column());
            EXPECT_EQ(pages[0].first_ink_column() - odd_page_ink, right - left);
        } else if (std::string(c.printer) == "Duplex") {
            EXPECT_EQ(pages[0].first_ink_column(), odd_page_ink);
            EXPECT_EQ(pages[0].first_ink_column() - pages[1].first_ink_column(), left - right);
            EXPECT_EQ(pages[0].first_ink_column(), pages[2].first_ink_column());
        } else {
            if (odd_page_ink < 0) odd_page_ink = pages[0].first_ink_column();
            EXPECT_EQ(pages[0].first_ink_column(), odd_page_ink);
            EXPECT_EQ(pages.back().first_ink_column(), odd_page_ink);
        }
    }
}

TEST_F(PrintRunTest, PlainTextListsPrintTheirKeywordsAsText) {
    write_file("ABCD_TXT", "#NEWPAGE\n#SHOWTEXT\n Zeile\n");
    write_file("ABCDKVL1", "#NEWPAGE\n#SHOWTEXT\n Zeile\n");
    KVL_DEVICE* d = printer("Probe180", 1, 1, 1);
    std::vector<Page> text, list;
    ASSERT_EQ(print(d, {"ABCD_TXT"}, &text), 1) << Print_Run_Error();
    ASSERT_EQ(print(d, {"ABCDKVL1"}, &list), 1) << Print_Run_Error();
    ASSERT_EQ(text.size(), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(text[0] == list[0]); // three lines of text against one
}

TEST_F(PrintRunTest, MissingListsAreSkippedAndAnEmptyRunMakesNoPdf) {
    const std::string one = list("ABCDKVL1", 1);
    KVL_DEVICE* d = printer("Probe180", 1, 1, 1);
    std::vector<Page> pages;
    ASSERT_EQ(print(d, {"ABCDKVL9", one}, &pages), 1) << Print_Run_Error();
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(pdfs(), std::vector<std::string>{"Satzlauf.pdf"});
    // The next document never overwrites the first.
    ASSERT_EQ(print(d, {one}, &pages), 1) << Print_Run_Error();
    EXPECT_EQ(pdfs(), (std::vector<std::string>{"Satzlauf-2.pdf", "Satzlauf.pdf"}));
    EXPECT_EQ(read_file(dir / "PDF/Satzlauf.pdf").rfind("%PDF", 0), 0u);
    // Nothing to print: no PDF, and the reason.
    EXPECT_EQ(print(d, {"ABCDKVL9"}, &pages), 0);
    EXPECT_STREQ(Print_Run_Error(), "keine Seite gedruckt");
    EXPECT_EQ(pdfs().size(), 2u);
}

TEST_F(PrintRunTest, AQueueGetsThePdfThroughLp) {
    // lp keeps a copy of what it was given and its arguments.
    write_exec(dir / "bin/lp", "#!/bin/sh\necho \"$@\" > '" + dir / "lp.txt" + "'\ncp \"$3\" '" + dir / "lp.pdf" +
                                   "'\n");
    const std::string one = list("ABCDKVL1", 1);
    KVL_DEVICE* d = printer("Schlange", 1, 1, 1);
    std::vector<Page> pages;
    ASSERT_EQ(print(d, {one}, &pages), 1) << Print_Run_Error();
    std::string args = read_file(dir / "lp.txt");
    EXPECT_EQ(args.rfind("-d buero ", 0), 0u) << args;
    EXPECT_EQ(read_file(dir / "lp.pdf").rfind("%PDF", 0), 0u);
    EXPECT_TRUE(pdfs().empty());
    EXPECT_TRUE(Printer_Last_PDF().empty());
    // A queue that fails keeps the PDF in TEMP and names it.
    write_exec(dir / "bin/lp", "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(print(d, {one}, &pages), 0);
    EXPECT_NE(std::string(Print_Run_Error()).find("lp meldet Fehler 3"), std::string::npos) << Print_Run_Error();
    EXPECT_TRUE(std::filesystem::exists(Printer_Last_PDF())) << Printer_Last_PDF();
}

TEST_F(PrintRunTest, DevicesThatCannotPrint) {
    const std::string one = list("ABCDKVL1", 1);
    std::vector<Page> pages;
    // A printer that is gone: nothing is selected, nothing printed.
    KVL_DEVICE* gone = printer("Probe180", 1, 1, 1);
    std::snprintf(gone->printer->device_name, sizeof gone->printer->device_name, "Verschwunden");
    KVL_CURRENT_DEVICE = gone;
    EXPECT_EQ(Select_Printer_Driver(), 0);
    // A PDF writer never asks when nobody is there to answer.
    KVL_DEVICE* writer = printer("Probe180", 1, 1, 1);
    writer->kind = KVL_KIND_PDF_WRITER;
    EXPECT_EQ(print(writer, {one}, &pages), 0);
    EXPECT_NE(std::string(Print_Run_Error()).find("PDF-Writer"), std::string::npos) << Print_Run_Error();
    EXPECT_TRUE(pdfs().empty());
    EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);
}

TEST_F(PrintRunTest, APdfWriterAsksForItsFile) {
    const std::string one = list("ABCDKVL1", 1);
    KVL_UNATTENDED_RUN = 0;
    // The file dialog's helper program stands in the build's bin folder.
    plat_env_set("PATH", (dir / "bin" + ":" + TROV_BIN_DIR + ":" + old_path).c_str());
    KVL_DEVICE* writer = printer("Probe180", 1, 1, 1);
    writer->kind = KVL_KIND_PDF_WRITER;
    std::vector<Page> pages;
    plat_env_set("TROVANSWER", (dir / "Nachweis.pdf").c_str());
    ASSERT_EQ(print(writer, {one}, &pages), 1) << Print_Run_Error();
    EXPECT_EQ(read_file(dir / "Nachweis.pdf").rfind("%PDF", 0), 0u);
    EXPECT_TRUE(pdfs().empty()); // not in the printer's folder
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(print(writer, {one}, &pages), 0);
    EXPECT_STREQ(Print_Run_Error(), "keine PDF-Datei gew\x84hlt");
    plat_env_unset("TROVANSWER");
}

TEST_F(PrintRunTest, TheDeviceAndTheHeaderTextsComeBackAfterARun) {
    KVL_DEVICE* d = printer("Probe180", 1, 1, 1);
    KVL_CURRENT_DEVICE = d;
    Set_Identity_Text(KVL_JOB_IDENTITY.basic_name, sizeof KVL_JOB_IDENTITY.basic_name, "Halle");
    ASSERT_EQ(Init_Device_Output(0), 1);
    EXPECT_EQ(KVL_DEVICE_PAGE_SETTINGS.printer_resolution, 180);
    // What a list changes while it prints ends with the run.
    d->settings.margin_left = 55;
    Set_Identity_Text(KVL_JOB_IDENTITY.basic_name, sizeof KVL_JOB_IDENTITY.basic_name, "Anders");
    EXPECT_EQ(Init_Device_Output(0), 1); // saved once
    EXPECT_EQ(End_Device_Output(), 1);
    EXPECT_EQ(d->settings.margin_left, 20);
    EXPECT_STREQ(KVL_JOB_IDENTITY.basic_name, "Halle");
    EXPECT_EQ(End_Device_Output(), 0);
    // A device without paper cannot be prepared.
    KVL_DEVICE* text = add("Text", KVL_KIND_TEXT_FILE);
    text->width = 0;
    KVL_CURRENT_DEVICE = text;
    EXPECT_EQ(Init_Device_Output(0), 0);
    EXPECT_EQ(Print_Lists(0), 0);
    EXPECT_STREQ(Print_Run_Error(), "das Ger\x84t hat kein brauchbares Papierformat");
}

// The device's switches reach every list of the run: a keyword switched off
// leaves the page as if the lists did not hold it; tables come in the
// normal (wider) or the compact fonts.
TEST_F(PrintRunTest, TheDeviceSwitchesTextsTablesAndGraphics) {
    const std::string anchor = "#SHOWTEXT\n Anfang\n#END_OF_TEXT\n";
    const std::string para = "#SHOWPARA\n0\n4\n1\n Ein Absatz mit etwas Text\n0\n";
    const std::string table =
        "#SHOWTABLE\n1 0 0\n Tabelle 1\n1 0 3 24 0 5\n 5\n Kopfzeile der Tabelle\n Zeile 0\n Zeile 1\n Zeile 2\n";
    const std::string graphic = "#SHOWGRAFIC\n0 0 0\n0 0 0\n100000000\n0 19 0 10\n4 4\n"
                                "1 0.8 2.7 10 2.7\n24 0.5 9.5 4 7\n0\n";
    write_file("ABCDKVL3", anchor);
    write_file("ABCDKVL4", anchor);
    std::vector<Page> plain;
    ASSERT_EQ(print(printer("Probe180", 1, 1, 1), {"ABCDKVL3", "ABCDKVL4"}, &plain), 1) << Print_Run_Error();
    ASSERT_EQ(plain.size(), 1u);
    struct Case {
        const char* what;
        const std::string& keyword;
        void (*set)(KVL_DEVICE_SETTINGS&);
        bool shown;
    } cases[] = {
        {"Texte an", para, [](KVL_DEVICE_SETTINGS& s) { s.texts_on = 1; }, true},
        {"Texte aus", para, [](KVL_DEVICE_SETTINGS& s) { s.texts_on = 0; }, false},
        {"Tabellen normal", table, [](KVL_DEVICE_SETTINGS& s) { s.tables_on = 1, s.table_style = 1; }, true},
        {"Tabellen kompakt", table, [](KVL_DEVICE_SETTINGS& s) { s.tables_on = 1, s.table_style = 2; }, true},
        {"Tabellen aus", table, [](KVL_DEVICE_SETTINGS& s) { s.tables_on = 0; }, false},
        {"Grafiken an", graphic, [](KVL_DEVICE_SETTINGS& s) { s.graphics_on = 1; }, true},
        {"Grafiken aus", graphic, [](KVL_DEVICE_SETTINGS& s) { s.graphics_on = 0; }, false},
    };
    int normal_width = -1, compact_width = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("ABCDKVL1", anchor + c.keyword);
        write_file("ABCDKVL2", anchor + c.keyword);
        KVL_DEVICE* d = printer("Probe180", 1, 1, 1);
        c.set(d->settings);
        std::vector<Page> pages;
        ASSERT_EQ(print(d, {"ABCDKVL1", "ABCDKVL2"}, &pages), 1) << Print_Run_Error();
        ASSERT_GE(pages.size(), 1u);
        EXPECT_EQ(pages.size() == 1 && pages[0] == plain[0], !c.shown);
        if (std::string(c.what) == "Tabellen normal") normal_width = pages[0].last_ink_column();
        if (std::string(c.what) == "Tabellen kompakt") compact_width = pages[0].last_ink_column();
    }
    EXPECT_GT(normal_width, compact_width);
}

// Translation hooks that stand in for the translation tables: the lists
// are read with "Zeile" turned into "Linie".
struct Translation {
    int language = -1;
    std::string name;
    bool program = false;
    int ended = 0;
} g_translation;

int translate_list(const char* path, const char* copy) {
    std::string t = read_file(path);
    write_file(copy, std::regex_replace(t, std::regex("Zeile"), "Linie"));
    return 1;
}
void start_translation(const char* program, int language) {
    g_translation.language = language;
    g_translation.name = KVL_PRINT_LANGUAGE;
    g_translation.program = program != nullptr;
    KVL_TRANSLATE_LIST = translate_list;
    KVL_TRANSLATION_ACTIVE = 1;
}
void end_translation() {
    ++g_translation.ended;
    KVL_TRANSLATION_ACTIVE = 0;
}

// The device's print language starts the translation for the run (no
// program), the lists are read through their translated copies, which
// go afterwards, and the translation ends with the run; German (0) prints
// the lists as they stand.
TEST_F(PrintRunTest, ThePrintLanguageTranslatesTheLists) {
    const std::string german = list("ABCDKVL1", 1);
    std::string translated = read_file(german);
    write_file("ABCDKVL2", std::regex_replace(translated, std::regex("Zeile"), "Linie"));
    KVL_START_TRANSLATION = start_translation;
    KVL_END_TRANSLATION = end_translation;
    std::vector<Page> as_written, in_german, in_english;
    ASSERT_EQ(print(printer("Probe180", 1, 1, 1), {"ABCDKVL2"}, &as_written), 1) << Print_Run_Error();
    ASSERT_EQ(print(printer("Probe180", 1, 1, 1), {german}, &in_german), 1) << Print_Run_Error();
    EXPECT_EQ(g_translation.language, -1);
    EXPECT_EQ(g_translation.ended, 0);
    KVL_DEVICE* d = printer("Probe180", 1, 1, 1);
    d->settings.language_index = 1;
    std::snprintf(d->settings.language_name, sizeof d->settings.language_name, "%-100s", "englisch");
    ASSERT_EQ(print(d, {german}, &in_english), 1) << Print_Run_Error();
    EXPECT_EQ(g_translation.language, 1);
    EXPECT_EQ(g_translation.name, "englisch");
    EXPECT_FALSE(g_translation.program);
    EXPECT_EQ(g_translation.ended, 1);
    EXPECT_EQ(KVL_TRANSLATION_ACTIVE, 0);
    ASSERT_EQ(in_english.size(), 1u);
    ASSERT_EQ(in_german.size(), 1u);
    EXPECT_TRUE(in_english == as_written);
    EXPECT_FALSE(in_english == in_german);
    for (const auto& e : std::filesystem::directory_iterator(dir / "work"))
        EXPECT_EQ(e.path().extension(), "") << e.path();
}

// The standard line widths follow the resolution class of the printer:
// 6 base units are 3 pixels at 180, 6 at 300 and 7 at 360 dots per inch;
// picture blocks rest at them.
TEST_F(PrintRunTest, TheRunSetsTheStandardLineWidthsOfItsClass) {
    const std::string one = list("ABCDKVL1", 1);
    struct Case {
        const char* printer;
        int want;
    } cases[] = {{"Probe180", 3}, {"Probe600", 6}, {"Probe360", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        KVL_STANDARD_LINE_WIDTH_X = KVL_STANDARD_LINE_WIDTH_Y = 0;
        std::vector<Page> pages;
        ASSERT_EQ(print(printer(c.printer, 1, 1, 1), {one}, &pages), 1) << Print_Run_Error();
        EXPECT_EQ(KVL_STANDARD_LINE_WIDTH_X, c.want);
        EXPECT_EQ(KVL_STANDARD_LINE_WIDTH_Y, c.want);
        EXPECT_EQ(KVL_BLOCK_MARGIN_X, c.want);
        EXPECT_EQ(KVL_BLOCK_MARGIN_Y, c.want);
    }
}

} // namespace
