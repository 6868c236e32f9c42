// The small sheets answered by event scripts on the headless display: the
// print-mode sheet (its look, and what a run stores) and the offer of the
// standard devices.
#include "test_env_util.h"
#include "app_test_util.h"

#include "golden_png.h"

#include "plat/process.h"

namespace {

class SheetsTest : public AppTest {
protected:
    // Runs the sheets program with the event script; its exit code and output.
    int run(const char* mode, const std::string& script, std::string* out) {
        std::vector<std::string> env;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "TEMP" || name == "DRAM" || name == "DATA")
                continue;
            env.push_back(e);
        }
        write_file(dir / "in.txt", script);
        // The print manager's pictures.
        if (!std::filesystem::exists(dir / "DATA/KVL"))
            std::filesystem::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl",
                                                      dir / "DATA/KVL");
        for (const std::string& v : {std::string("TROVDISPLAY=headless"), std::string("TROVMONITORS=640x480+0+0"),
                                     "TROVSCREENSHOT=" + dir / "shot.png",
                                     "DATA=" + dir / "DATA",
                                     "TROVINPUT=" + dir / "in.txt", "TROVPRINTERS=" + dir / "drucker.txt",
                                     "TROVREGISTRY=" + dir / "reg", "DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP"})
            env.push_back(v);
        return run_program({std::string(TROV_TESTBIN_DIR) + "/druckhof_sheets", mode}, env, dir / "work",
                           dir / "out.txt", out);
    }
    std::string fixture(const std::string& name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
    }
};

// The sheet stands in the middle of 640 x 480: its corner at (168, 134).
const char* const DISMISS = "+800 move 300 200\n"; // away from the tip the pointer starts on
const char* const LINE_WISE = "+250 click left 204 238\n";
const char* const FIRST_LIST = "+250 click left 395 265\n";
const char* const SECOND_LIST = "+250 click left 395 291\n";
const char* const OK = "+250 click left 443 330\n";
const char* const CANCEL = "+250 click left 197 330\n";

TEST_F(SheetsTest, PrintModeSheetLooksAndStores) {
    write_file(list_path(), read_file(fixture("devices_v4.kvl")));
    std::string out;
    // Its look when it opens for a block-wise printer.
    EXPECT_EQ(run("druckmodus", std::string(DISMISS) + "+250 screenshot " + dir / "druckmodus.png\n" + CANCEL, &out),
              0)
        << out;
    EXPECT_NE(out.find("Ergebnis 0: blockweise 1, von oben 1, optimiert 1"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "druckmodus.png", fixture("druckmodus.png")));
    EXPECT_EQ(read_file(list_path()), read_file(fixture("devices_v4.kvl")));
    struct Case {
        const char* what;
        std::string script;
        const char* result;
        const char* stored; // the printer block's mode line of the standard printer
    } cases[] = {
        {"zeilenweise, von unten nach, standard",
         std::string(DISMISS) + LINE_WISE + FIRST_LIST + "+250 click left 300 299\n" + SECOND_LIST +
             "+250 click left 300 325\n" + OK,
         "Ergebnis 1: blockweise 0, von oben 0, optimiert 0", "  WINPRINTER 2\n  0 0 0\n"},
        {"zeilenweise as it stands", std::string(DISMISS) + LINE_WISE + OK,
         "Ergebnis 1: blockweise 0, von oben 1, optimiert 1", "  WINPRINTER 2\n  0 1 1\n"},
        {"lists closed while blockweise", std::string(DISMISS) + FIRST_LIST + "+250 click left 300 299\n" + OK,
         "Ergebnis 1: blockweise 1, von oben 1, optimiert 1", "  WINPRINTER 2\n  1 1 1\n"},
        {"cancel stores nothing", std::string(DISMISS) + LINE_WISE + CANCEL,
         "Ergebnis 0: blockweise 1, von oben 1, optimiert 1", "  WINPRINTER 2\n  1 1 1\n"},
    };
    for (const Case& c : cases) {
        write_file(list_path(), read_file(fixture("devices_v4.kvl")));
        EXPECT_EQ(run("druckmodus", c.script, &out), 0) << c.what << "\n" << out;
        EXPECT_NE(out.find(c.result), std::string::npos) << c.what << "\n" << out;
        std::string list = read_file(list_path());
        EXPECT_EQ(list.find("  WINPRINTER 2\n"), list.find(c.stored)) << c.what;
    }
}

TEST_F(SheetsTest, StandardDevicesOfferedOnce) {
    std::string out;
    // "ja" (Return on the focused answer): the four devices, written.
    EXPECT_EQ(run("angebot", "+800 key Return\n", &out), 0) << out;
    EXPECT_NE(out.find("Liste 1, 4 Ger\xC3\xA4te, Merker 1"), std::string::npos) << out;
    std::string list = read_file(list_path());
    if (list != read_file(fixture("devices_standard.kvl"))) {
        write_file(std::string(TROV_TEST_BINARY_DIR) + "/devices_standard.kvl.actual", list);
        ADD_FAILURE() << "devices_standard.kvl differs";
    }
    // "nein" to both questions: only the two marks, nothing written.
    std::filesystem::remove(list_path());
    EXPECT_EQ(run("angebot", "+800 key Left\n+250 key Return\n+800 key Left\n+250 key Return\n", &out), 0) << out;
    EXPECT_NE(out.find("Liste 1, 0 Ger\xC3\xA4te, Merker 3"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(list_path()));
    // A list with devices but no RTF device: only that question, "ja".
    write_file(list_path(), read_file(fixture("devices_v3_as_v4.kvl")));
    EXPECT_EQ(run("angebot", "+800 key Return\n", &out), 0) << out;
    EXPECT_NE(out.find("Liste 1, 4 Ger\xC3\xA4te, Merker 2"), std::string::npos) << out;
    EXPECT_NE(read_file(list_path()).find("\xAERTF-Datei\xAF  4 3 10 0"), std::string::npos);
}

// The busy box in the middle of 640 x 480, its picture stepped once and the
// page line written; a run goes on until Esc and " ja " stop it.
TEST_F(SheetsTest, BusyBoxShowsItsPageAndStopsWhenTheUserSaysSo) {
    std::string out;
    EXPECT_EQ(run("busy-bild", "", &out), 0) << out;
    EXPECT_NE(out.find("Pruefungen 1, weiter 1, offen 1"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "shot.png", fixture("busybox.png")));
    struct Case {
        const char* what;
        const char* mode;
        std::string script;
        const char* result;
    } cases[] = {
        // Esc, then Right and Return: " ja ". The box closes and every later
        // check says stop.
        {"ja", "busy-lauf", "+400 key Escape\n+400 key Right\n+200 key Return\n", "weiter 0, offen 0, danach 0"},
        // Esc, then Return on "nein": the run goes on to its end.
        {"nein", "busy-lauf", "+400 key Escape\n+400 key Return\n", "Pruefungen 300, weiter 1, offen 1, danach 1"},
        // Suppressed: every check goes on, nothing is shown.
        {"aus", "busy-aus", "+400 key Escape\n+400 key Right\n+200 key Return\n",
         "Pruefungen 300, weiter 1, offen 0, danach 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.mode, c.script, &out), 0) << c.what << "\n" << out;
        EXPECT_NE(out.find(c.result), std::string::npos) << c.what << "\n" << out;
    }
    // Nothing of the suppressed box reached the screen.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((dir / "shot.png").c_str(), px, &w, &h), 0);
    EXPECT_EQ(std::count(px.begin(), px.end(), px[0]), std::ptrdiff_t(px.size()));
}

} // namespace
