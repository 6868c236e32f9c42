// The tool bar's buttons and the desk menu's "Sicherungen laden" end to
// end, as scripts/run starts the system under a private Xvfb on the demo
// installation, driven by pointer and keys:
// - "Sicherungen laden" from the desk menu: a component's lost files
//   loaded back from the demo's backup medium.
// - Buttons 17, 18 and 19 on a component (its work menu, its print menu,
//   the plan program) and 21 (the batch list opened, a job put into it).
#include "deskchain_x11_fixture.h"

namespace desktoolbar_x11_test {

using namespace deskchain_x11_test;
namespace fs = std::filesystem;

class DeskToolBarX11 : public DeskChainX11 {};

// The desk menu (the right button on the free desk), "Sicherungen laden":
// the medium "Sicherungspfade", the beam "Dachträger" (ABCD), whose input
// data and results were lost, loaded from its backup over the component
// ("Restaurieren / Überschreiben"): its files are back as the backup holds
// them, its index line is as before, its history says so.
TEST_F(DeskToolBarX11, BackupLoadedFromTheDeskMenu) {
    const std::string root = top_ + "/USER.1/ROOT";
    // The demo's medium holds ABCD's input data and results as the demo
    // lays them out.
    const std::string def = read_file(root + "/ABCD.DEF"), erg = read_file(root + "/ABCD.ERG");
    ASSERT_FALSE(def.empty());
    ASSERT_FALSE(erg.empty());
    fs::remove(root + "/ABCD.DEF");
    fs::remove(root + "/ABCD.ERG");
    std::string index = read_file(root + "/#DESKTOP");
    // Restored, the categories loaded count as backed up: not changed since.
    ASSERT_EQ(index.rfind("1 101 0007 0000 0001 40 40 1 ABCD ", 0), 0u) << index;
    index.replace(0, 10, "1 101 0004");
    start_system();
    // The desk menu's fourth row.
    press(600, 500, {"click", "3"});
    click(640, 566);
    // From the demo's medium, the beam first in its list, loaded over the
    // component.
    load_first_backup_over_the_component();
    ASSERT_TRUE(chain_file_appears(root + "/ABCD.ERG"));
    ASSERT_TRUE(x11_.settle(pid_));
    EXPECT_TRUE(read_file(root + "/ABCD.DEF") == def);
    EXPECT_TRUE(read_file(root + "/ABCD.ERG") == erg);
    EXPECT_NE(read_file(root + "/ABCD.HIS").find("Durch Laden einer Sicherung restauriert"), std::string::npos);
    end_system();
    EXPECT_EQ(read_file(root + "/#DESKTOP"), index);
}

// The tool bar's buttons 17 ("Bauteil bearbeiten"), 18 ("drucken") and 19
// ("Planerstellung") on the component "Prüfling", chosen with a click, and
// 21 ("Auftragsliste ..."). The test class has a work menu ("Rechnen",
// batch-capable, and "Fehlermeldungen") and a print menu ("Drucken",
// "Vorschau"); its programs and the plan program are the stand-in, which
// records how it was started.
TEST_F(DeskToolBarX11, ButtonsOnAComponentAndTheBatchList) {
    const std::string exec = top_ + "/WIN/EXEC", desk = top_ + "/USER.1", root = desk + "/ROOT",
                      jobs = desk + "/JOBS.SH";
    write_file(exec + "/PRUEFUNG/APP0990.DEF",
               cp850("#NAME\n«Prüfklasse»\n#GROUP\n9 «Prüfung» 90\n«Klasse der Prüfläufe»\n#OSTEST\n1f\n"
                     "#SERVICE\n«Prüfbauteil»\n«STUETZE.MSK»\n«*»\n«Prüfling»\n1\nDEF «Eingabedaten» { *.DEF }\n"
                     "{ 2\n  C B «Rechnen» «PR_CALC» «pruefrun» «0» -\n"
                     "  I X «Fehlermeldungen» «PR_ERR» «_SHOW_ERROR_FILE» «0» -\n}\n"
                     "#PRINTMENUE\n{ 2\n  C X «Drucken» «PR_PRINT» «pruefdruck» «0» -\n"
                     "  C X «Vorschau» «PR_VIEW» «pruefsicht» «0» -\n}\n"
                     "#DEFAULTSERVICE\nC «pruefrun» «0»\n"));
    for (const char* p : {"pruefdruck", "pruefsicht", "Planschau"})
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec + "/" + p);
    start_system();
    const auto [px, py] = chain_component_centre(root, "PRFA");
    ASSERT_GT(px, 0);
    // The runs the stand-in recorded, and the history lines its run
    // information left: a run has ended and been taken back when its
    // line is there.
    auto runs = [&] {
        const std::string l = read_file(standin_log_);
        size_t n = 0;
        for (size_t at = l.find("--\n"); at != std::string::npos; at = l.find("--\n", at + 3)) ++n;
        return n;
    };
    auto ended = [&](size_t n) {
        const std::string mark = cp850("Prüflauf beendet");
        const uint64_t t0 = plat_clock_ms();
        for (;;) {
            const std::string h = read_file(root + "/PRFA.HIS");
            size_t k = 0;
            for (size_t at = h.find(mark); at != std::string::npos; at = h.find(mark, at + 1)) ++k;
            if (k >= n) return true;
            if (plat_clock_ms() - t0 > 60000) return false;
            plat_sleep_ms(100);
        }
    };
    // The last run's record (each ends with "--").
    auto last_run = [&] {
        const std::string l = read_file(standin_log_);
        const size_t before = l.size() < 4 ? std::string::npos : l.rfind("--\n", l.size() - 4);
        return before == std::string::npos ? l : l.substr(before + 3);
    };

    // 17: the class's work menu at the pointer; "Rechnen". The pointer
    // stays on the tool bar, where the menu was: the run is taken back
    // all the same.
    click(px, py);
    click(250, 22);
    picture("toolbar_17_menu.png");
    click(288, 34);
    ASSERT_TRUE(chain_text_appears(standin_log_, "--\n"));
    ASSERT_TRUE(ended(1)) << read_file(root + "/PRFA.QVE");
    EXPECT_NE(last_run().find("\\pruefrun\n"), std::string::npos) << last_run();
    EXPECT_NE(last_run().find("identification=PRFA\n"), std::string::npos) << last_run();
    // 18: the print menu; "Vorschau".
    click(px, py);
    click(288, 22);
    picture("toolbar_18_menu.png");
    click(330, 52);
    ASSERT_TRUE(ended(2)) << read_file(standin_log_);
    EXPECT_EQ(runs(), 2u);
    EXPECT_NE(last_run().find("\\pruefsicht\n"), std::string::npos) << last_run();
    EXPECT_NE(last_run().find("identification=PRFA\n"), std::string::npos) << last_run();
    // 19: the plan program for the component.
    click(px, py);
    click(326, 22);
    ASSERT_TRUE(ended(3)) << read_file(standin_log_);
    EXPECT_EQ(runs(), 3u);
    EXPECT_NE(last_run().find("\\Planschau\n"), std::string::npos) << last_run();
    EXPECT_NE(last_run().find("argv1=PRFA\n"), std::string::npos) << last_run();

    // 21: the batch list's menu; "eröffnen": the list is written, the
    // message says so ("bestätigen").
    ASSERT_FALSE(fs::exists(jobs));
    click(px, py);
    click(402, 22);
    click(440, 34);
    ASSERT_TRUE(chain_file_appears(jobs));
    EXPECT_NE(read_file(jobs).find(" Auftragsliste vom "), std::string::npos) << read_file(jobs);
    picture("toolbar_21_opened.png");
    click(509, 430);
    // With the list open, "Rechnen" (marked now) from button 17's menu
    // starts nothing: its job goes into the list.
    click(px, py);
    click(250, 22);
    click(288, 34);
    ASSERT_TRUE(chain_text_appears(jobs, "\\Pruflauf PRFA"));
    {
        const std::string j = read_file(jobs);
        EXPECT_NE(j.find("REM Auftrag: Rechnen"), std::string::npos) << j;
        EXPECT_NE(j.find("\\pruefrun PRFA"), std::string::npos) << j;
    }
    EXPECT_EQ(runs(), 3u);
    // The message "Auftrag gespeichert!", confirmed.
    picture("toolbar_21_job.png");
    click(509, 444);
    end_system();
}

} // namespace desktoolbar_x11_test
