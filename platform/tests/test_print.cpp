// Printing devices and the page set-up answer: the settings file, lpstat
// queues (only plain names reach lp), the PDF writer, the TROVANSWER fields,
// and a job's device geometry in both orientations.
#include "plat/env.h"
#include "plat/print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrintTest : public testing::Test {
protected:
    std::string dir, old_path;
    void SetUp() override {
        char tmpl[] = "/tmp/trovprint-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        mkdir((dir + "/bin").c_str(), 0700);
        plat_env_get("PATH", old_path);
        plat_env_set("PATH", (dir + "/bin:" + old_path).c_str());
        plat_env_set("TROVPRINTERS", (dir + "/drucker.txt").c_str());
        plat_env_set("TEMP", dir.c_str());
    }
    void TearDown() override {
        plat_env_set("PATH", old_path.c_str());
        plat_env_unset("TROVPRINTERS");
        plat_env_unset("TROVANSWER");
        plat_env_unset("TEMP");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
    }
    void write(const std::string& f, const std::string& text, bool exec = false) {
        std::ofstream(f) << text;
        if (exec) chmod(f.c_str(), 0700);
    }
};

TEST_F(PrintTest, DevicesComeFromSettingsLpstatAndThePdfWriter) {
    write(dir + "/drucker.txt",
          "# Name | dpi | Breite | Hoehe | Rand | Warteschlange\n"
          "Plotter | 150 | 420 | 594 | 3 | plot\n"
          "ohne Spalten\n"
          "Riesig | 99999 | 210 | 297 | 0 |\n"
          "Boese | 300 | 210 | 297 | 0 | -oraw\n");
    write(dir + "/bin/lpstat", "#!/bin/sh\nprintf 'kueche\\n-d boese\\nmit/strich\\n\\nbuero\\n'\n", true);
    auto all = plat_printers();
    std::vector<std::string> names;
    for (auto& p : all) names.push_back(p.name + "=" + p.queue);
    EXPECT_EQ(names, (std::vector<std::string>{"Plotter=plot", "kueche=kueche", "buero=buero", "PDF writer="}));
    EXPECT_EQ(all[0].dpi, 150);
    EXPECT_DOUBLE_EQ(all[0].paper_w_mm, 420);
    PLAT_PRINTER p;
    EXPECT_TRUE(plat_printer_find("pdf WRITER", &p));
    EXPECT_FALSE(plat_printer_find("Riesig", &p));
    // lpstat failing: no queues, the rest stays.
    write(dir + "/bin/lpstat", "#!/bin/sh\necho kueche\nexit 1\n", true);
    EXPECT_EQ(plat_printers().size(), 2u);
}

TEST_F(PrintTest, PageSetupTakesTheAnsweredFieldsAndKeepsTheRest) {
    struct Case {
        const char* answer;
        int result;
        const char* printer;
        bool landscape;
        double left, bottom;
        const char* file;
    } cases[] = {
        {"Abbrechen", 0, "alt", false, 1, 4, "f"},
        {"", 0, "alt", false, 1, 4, "f"},
        {"Format=Quer", 1, "alt", true, 1, 4, "f"},
        {"Drucker=PDF writer; Raender=10 20 30 40 ;Datei=/x/y.pdf", 1, "PDF writer", false, 10, 40, "/x/y.pdf"},
        {"Raender=10 20", 1, "alt", false, 1, 4, "f"}, // incomplete: kept
        {"Drucker=K\xC3\xBC" "che", 1, "K\x81" "che", false, 1, 4, "f"},
    };
    for (const Case& c : cases) {
        PLAT_PAGE_SETUP ps;
        ps.printer = "alt";
        ps.margin[0] = 1;
        ps.margin[3] = 4;
        ps.file = "f";
        plat_env_set("TROVANSWER", c.answer);
        EXPECT_EQ(plat_page_setup(nullptr, &ps), c.result) << c.answer;
        EXPECT_EQ(ps.printer, c.printer) << c.answer;
        EXPECT_EQ(ps.landscape, c.landscape) << c.answer;
        EXPECT_EQ(ps.margin[0], c.left) << c.answer;
        EXPECT_EQ(ps.margin[3], c.bottom) << c.answer;
        EXPECT_EQ(ps.file, c.file) << c.answer;
    }
}

TEST_F(PrintTest, JobGeometryFollowsDeviceAndOrientation) {
    write(dir + "/drucker.txt", "Klein | 100 | 254 | 508 | 2.54 |\n");
    for (bool quer : {false, true}) {
        PLAT_PAGE_SETUP ps;
        ps.printer = "Klein";
        ps.landscape = quer;
        ps.file = dir + "/k.pdf";
        std::string why;
        PLAT_PRINT_JOB* job = plat_print_begin(&ps, "QVE", &why);
        ASSERT_NE(job, nullptr) << why;
        PLAT_PRINT_CAPS c;
        plat_print_caps(job, &c);
        EXPECT_EQ(c.dpi_x, 100);
        EXPECT_EQ(c.phys_w, quer ? 2000 : 1000);
        EXPECT_EQ(c.phys_h, quer ? 1000 : 2000);
        EXPECT_EQ(c.offset_x, 10);
        EXPECT_EQ(c.printable_w, c.phys_w - 20);
        uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0};
        EXPECT_EQ(plat_print_picture(job, 0, 0, 100, 100, px, 2, 2, 2), 0);
        EXPECT_EQ(plat_print_picture(job, 0, 0, 0, 100, px, 2, 2, 2), -1);
        std::string pdf;
        ASSERT_EQ(plat_print_end(job, &why, &pdf), 0) << why;
        EXPECT_EQ(pdf, dir + "/k.pdf");
        std::ifstream in(pdf);
        std::string head(5, ' ');
        in.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
    }
    // A file device without a file, an unknown device: no job, a reason.
    PLAT_PAGE_SETUP ps;
    ps.printer = "Klein";
    std::string why;
    EXPECT_EQ(plat_print_begin(&ps, "QVE", &why), nullptr);
    EXPECT_FALSE(why.empty());
    ps.printer = "Gibt es nicht";
    ps.file = dir + "/z.pdf";
    EXPECT_EQ(plat_print_begin(&ps, "QVE", &why), nullptr);
    EXPECT_NE(why.find("Gibt es nicht"), std::string::npos);
}

} // namespace
