// The print run in the process: a device of a virtual printer, the lists of
// the table, the pages as the printer driver hands them to its page canvas
// (a PNG per page) and the PDF where the device puts it.
#include "app_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "kvl/identity.h"

#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/printer.h"

#include "plat/png.h"

#include <algorithm>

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
                                            "\nSchlange | 180 | 210 | 297 | 4 | buero\n");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Install_Printer_Port();
        Clear_Print_List_Table();
    }
    void TearDown() override {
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

} // namespace

