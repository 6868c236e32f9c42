// The device test page: kvldevices --testpage prints it through the print
// run on a virtual 180-dpi A4 printer; the PDF's page, rendered again at
// 180 dpi in black and white, equals a reviewed golden picture.
#include "app_test_util.h"
#include "golden_png.h"

#include "druckhof/printrun.h"
#include "druckhof/testpage.h"

#include "kvl/identity.h"
#include "kvloutput/printer.h"

namespace {

// Prints the device test page by two routes and compares the result with golden pictures:
// kvldevices runs as a child process on a device list file, or Print_Device_Test_Page is called in
// the test's own process. SetUp describes the virtual printer in drucker.txt, and its PDFs land in
// the folder that pdfs() lists. The name Probe180 ties the devices to that printer, so it has to
// stay the same in both places.
class TestPage : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        std::filesystem::create_directory(dir / "PDF");
        write_file(dir / "drucker.txt",
                   "Probe180 | 180 | 210 | 297 | 4 | | standard=ja | ablage=" + dir / "PDF" + "\n");
    }
    // The device list with one printer device on the virtual printer.
    void write_devices() {
        KVL_DEVICE* d = add("Testdrucker", KVL_KIND_PRINTER, 1, "Probe180");
        d->settings.margin_left = 25;
        d->settings.margin_right = 12.5;
        d->settings.margin_top = 15;
        d->settings.margin_bottom = 10;
        FILE* f = std::fopen((dir / "DEVICES.KVL").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Write_Device_List_To(f), 1);
        std::fclose(f);
        // The list is global to the test's process; once it is emptied, the devices reach
        // kvldevices through the file alone.
        Clear_Device_List();
    }
    int kvldevices(const std::vector<std::string>& args, std::string* out) {
        std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/kvldevices",
                                         dir / "DEVICES.KVL"};
        // The list file comes before the options, giving for example "kvldevices DEVICES.KVL
        // --testpage Testdrucker".
        argv.insert(argv.end(), args.begin(), args.end());
        std::string path;
        plat_env_get("PATH", path);
        const std::vector<std::string> env = {"PATH=" + path,
                                              "HOME=" + dir.path(),
                                              "TEMP=" + dir / "TEMP",
                                              "DATA=" + std::string(TROV_DATA_OUT) + "/DATA",
                                              "TROVPRINTERS=" + dir / "drucker.txt",
                                              "TROVDISPLAY=headless"};
        return run_program(argv, env, dir / "work", dir / "kvldevices.log", out);
    }
    std::vector<std::string> pdfs() {
        // Directory order is unspecified, so callers may rely on the count, or on the entry when
        // there is exactly one.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / "PDF"))
            out.push_back(e.path());
        return out;
    }
};

TEST_F(TestPage, PrintedThroughTheVirtualPrinter) {
    write_devices();
    std::string out;
    ASSERT_EQ(kvldevices({"--testpage", "Testdrucker"}, &out), 0) << out;
    const std::vector<std::string> files = pdfs();
    // Fatal, because files[0] is read next.
    ASSERT_EQ(files.size(), 1u) << out;
    std::string log;
    // Rendering at the printer's own 180 dpi keeps one printer dot to one pixel: 210 mm / 25.4 *
    // 180 is about 1488 pixels across. pdftoppm adds the page number to the prefix, hence
    // seite-1.png.
    ASSERT_EQ(run_program({"pdftoppm", "-r", "180", "-mono", "-png", files[0], dir / "seite"},
                          {"PATH=/usr/bin:/bin"}, dir.path(), dir / "pdftoppm.log", &log),
              0)
        << log;
    EXPECT_TRUE(png_equals_new_golden(dir / "seite-1.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                               "/fixtures/testpage_180.png"));
    // A second picture would mean that the test page had spilled onto another page.
    EXPECT_FALSE(std::filesystem::exists(dir / "seite-2.png"));
}

// With the program identity of a job the page carries the device's page
// header and footer with marks in their outer corners.
TEST_F(TestPage, HeaderAndFooterWithCornerMarks) {
    plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
    KVL_DEVICE* d = add("Kopfdrucker", KVL_KIND_PRINTER, 1, "Probe180");
    d->settings.header_kind = KVL_HEADER_TROV;
    d->settings.logo_on = 0;
    d->settings.date_on = 1;
    d->settings.date_mode = 2;
    // A fixed date keeps the golden picture independent of the day the test runs.
    std::snprintf(d->settings.date_text, sizeof d->settings.date_text, "01.02.2026");
    // Print_Device_Test_Page takes no device argument; it prints for the current one.
    KVL_CURRENT_DEVICE = d;
    KVL_JOB_IDENTITY = KVL_IDENTITY{};
    KVL_JOB_IDENTITY.present = 1;
    Set_Identity_Text(KVL_JOB_IDENTITY.basic_name, sizeof KVL_JOB_IDENTITY.basic_name, "Halle");
    KVL_UNATTENDED_RUN = 1;
    Install_Printer_Port();
    const std::string pattern = dir / "kopf-%d.png";
    plat_env_set("TROVPRINTPNG", pattern.c_str());
    // The result is only kept here and asserted after the variable, the printer and the identity
    // are reset, so a failed print leaves none of them to later tests.
    const int printed = Print_Device_Test_Page();
    plat_env_unset("TROVPRINTPNG");
    Release_Printer_DC();
    KVL_JOB_IDENTITY = KVL_IDENTITY{};
    ASSERT_EQ(printed, 1);
    EXPECT_TRUE(png_equals_new_golden(dir / "kopf-1.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/testpage_kopf_180.png"));
    // The PDF is still made when the page is also written as a PNG.
    EXPECT_EQ(pdfs().size(), 1u);
}

TEST_F(TestPage, DevicesThatCannotPrintIt) {
    write_devices();
    std::string out;
    // An unknown device name ends with exit code 2, is named in the output and leaves no PDF.
    EXPECT_EQ(kvldevices({"--testpage", "Fehlt"}, &out), 2);
    EXPECT_NE(out.find("Fehlt"), std::string::npos) << out;
    EXPECT_TRUE(pdfs().empty());
    // Without a current device nothing is printed.
    KVL_CURRENT_DEVICE = nullptr;
    EXPECT_EQ(Print_Device_Test_Page(), 0);
}

} // namespace
