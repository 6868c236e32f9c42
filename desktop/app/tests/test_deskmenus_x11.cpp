// The menus of the desk's objects, end to end through the system as
// scripts/run starts it on the demo installation under a private Xvfb,
// each row chosen with the right button and a click as a person chooses it:
// - a print list's menu (all four rows): renamed in the sheet
//   "Bezeichnung", deselected, viewed in the print manager, deleted into
//   the waste bin;
// - a tool's menu: the tool row's "Rechner" started (the calculator, left
//   with "ENDE"), deselected and its help shown (the help viewer on the
//   tool's page); the drawer's "Lastaus" started;
// - a component's menu, the rows no other run chooses: "Druckausgabe" (the
//   class's print entry runs its program on the component),
//   "Planerstellung" (the plan program on it), "Datenzustand",
//   "als Vorlage speichern" (one more template of the class), "als Paket
//   versenden" (the package on the user's desktop), "Sonstiges" → "in
//   externes Bauteil umwandeln" (the archive written, the component a
//   link to it) and "löschen" (into the waste bin).
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

class DeskMenusX11 : public DeskChainX11 {
  protected:
    void hover(int x, int y) { press(x, y, {"mousemove_relative", "1", "0"}); }
    const std::string desktop_folder_ = dir_ / "Arbeitsplatz";
};

TEST_F(DeskMenusX11, PrintListAndToolMenus) {
    start_system();
    const std::string root = top_ + "/USER.1/ROOT";
    // The print list's left frame edge (its symbol at 602, 113).
    const std::vector<uint32_t> unchosen = chain_pixels(596, 130, 603, 160);
    ASSERT_FALSE(unchosen.empty());
    // The right button on it: its menu with all four rows.
    press(634, 145, {"click", "3"});
    part_picture("printlist_menu.png", 630, 140, 895, 225);
    // "Druckliste umbenennen": the sheet "Bezeichnung", its field clicked,
    // the name typed over it, confirmed.
    click(680, 157);
    click(555, 388);
    keys({"key", "ctrl+a"});
    keys({"type", "--delay", "40", "Druckliste Halle"});
    click(652, 427);
    EXPECT_TRUE(chain_text_appears(root + "/AAAD.QVE", "\xAE" "Druckliste Halle\xAF")) << read_file(root + "/AAAD.QVE");
    // "Druckliste abwählen".
    press(634, 145, {"click", "3"});
    EXPECT_NE(chain_pixels(596, 130, 603, 160), unchosen) << "the right button did not choose the print list";
    click(680, 211);
    EXPECT_EQ(chain_pixels(596, 130, 603, 160), unchosen) << "not deselected";
    // "Druckliste einsehen, drucken": the print manager.
    press(634, 145, {"click", "3"});
    click(680, 175);
    X11Demo::Frame pm;
    const int pm_pid = other_program("^QVE - Druckhof$", pm);
    ASSERT_GT(pm_pid, 0) << "the print manager did not come up";
    EXPECT_NE(read_file("/proc/" + std::to_string(pm_pid) + "/cmdline").find("#PRINT.JOB"), std::string::npos);
    // Its tool bar's last button ("Abbruch ohne Speichern", the red cross at
    // the window's top right), clicked once. (Where the window opens
    // differs from run to run: the place is taken in the window.)
    {
        std::string said;
        ASSERT_TRUE(x11_.settle(pm_pid));
        EXPECT_EQ(x11_.act(pm, "^QVE - Druckhof$", {"mousemove", "--window", "WIN", "711", "33"}, &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(pm_pid));
        EXPECT_EQ(x11_.act(pm, "^QVE - Druckhof$", {"click", "1"}, &said), 0) << said;
    }
    ASSERT_TRUE(chain_process_ended(pm_pid, k_x11_patience_ms)) << "the print manager did not end";
    ASSERT_TRUE(x11_.settle(pid_));
    // "Druckliste löschen", " ja ".
    press(634, 145, {"click", "3"});
    click(680, 193);
    click(601, 413);
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAA.QVE"));
    EXPECT_FALSE(fs::exists(root + "/AAAD.kvl"));

    // The tool "Rechner": "starten", "abwählen", "Hilfe".
    const std::vector<uint32_t> calc = chain_pixels(944, 400, 949, 470);
    const long long desk = chain_pixel(440, 200);
    press(981, 436, {"click", "3"});
    part_picture("tool_menu.png", 924, 436, 1023, 496);
    click(960, 448);
    EXPECT_NE(chain_pixel(440, 200), desk) << "the calculator did not open";
    // Its "ENDE".
    click(474, 302);
    EXPECT_EQ(chain_pixel(440, 200), desk) << "the calculator did not close";
    press(981, 436, {"click", "3"});
    EXPECT_NE(chain_pixels(944, 400, 949, 470), calc) << "the right button did not choose the tool";
    click(960, 466);
    EXPECT_EQ(chain_pixels(944, 400, 949, 470), calc) << "not deselected";
    // The drawer's "Lastaus": "starten".
    open_drawer();
    press(463, 255, {"click", "3"});
    click(495, 267);
    X11Demo::Frame la;
    const int la_pid = other_program("Schnittgr", la);
    ASSERT_GT(la_pid, 0) << "Lastaus did not come up";
    {
        std::string said;
        EXPECT_EQ(x11_.act(la, "Schnittgr", {"mousemove", "--window", "WIN", "110", "333"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(la_pid));
        EXPECT_EQ(x11_.act(la, "Schnittgr", {"click", "1"}, &said), 0) << said;
    }
    ASSERT_TRUE(chain_process_ended(la_pid)) << "Lastaus did not end";
    // "Hilfe": the help viewer on the tool's page (its process names it).
    // The viewer stays open over the desk; the test's end ends it.
    auto viewer_on = [&](const std::string& page) {
        const uint64_t t0 = plat_clock_ms();
        std::string seen;
        while (plat_clock_ms() - t0 < 60000) {
            for (const pid_t p : chain_run_processes(0, top_)) {
                const std::string cmd = read_file("/proc/" + std::to_string(p) + "/cmdline");
                if (cmd.find("Hilfeleser") == std::string::npos) continue;
                if (cmd.find(page) != std::string::npos) return ::testing::AssertionSuccess();
                seen = cmd;
            }
            plat_sleep_ms(50);
        }
        return ::testing::AssertionFailure() << "no help viewer on " << page << ": " << seen;
    };
    // The drawer closed, "Rechner" (a tool the desktop runs itself).
    double_click(981, 190);
    press(981, 436, {"click", "3"});
    click(960, 484);
    EXPECT_TRUE(viewer_on("werkzeuge.htm#Werkzeugspalte"));
}

TEST_F(DeskMenusX11, ComponentMenuRows) {
    const std::string exec = top_ + "/WIN/EXEC", root = top_ + "/USER.1/ROOT";
    // The test class prints through a program of its own; the plan
    // program is a stand-in too.
    {
        std::string def = read_file(exec + "/PRUEFUNG/APP0990.DEF");
        def += cp850("#PRINTMENUE\n{ 1\n  C X «Drucken» «PR_DRUCK» «pruefdruck» «0» -\n}\n");
        write_file(exec + "/PRUEFUNG/APP0990.DEF", def);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec + "/pruefdruck");
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec + "/Planschau");
    }
    x11_.xenv.push_back("XDG_DESKTOP_DIR=" + desktop_folder_);
    start_system();
    // "Prüfling": "Druckausgabe", its class's entry "Drucken".
    press(494, 285, {"click", "3"});
    hover(540, 315);
    click(766, 315);
    ASSERT_TRUE(chain_text_appears(standin_log_, "\\pruefdruck\n")) << read_file(standin_log_) << read_file(out_file_) << read_file(top_ + "/TEMP/trovsh.log");
    EXPECT_NE(read_file(standin_log_).find("identification=PRFA\n"), std::string::npos);
    // "Planerstellung".
    press(494, 285, {"click", "3"});
    click(540, 333);
    ASSERT_TRUE(chain_text_appears(standin_log_, "\\Planschau\n")) << read_file(standin_log_);
    const long long desk = chain_pixel(500, 560);
    ASSERT_GE(desk, 0);
    // "Dachträger": "Datenzustand", its sheet over (500, 440); "Ende
    // Datenzustand".
    press(74, 140, {"click", "3"});
    click(120, 224);
    EXPECT_NE(chain_pixel(500, 440), desk) << "Datenzustand did not open";
    click(637, 340);
    EXPECT_EQ(chain_pixel(500, 440), desk) << "Datenzustand did not close";
    // "als Vorlage speichern": the sheet "Vorlagenverwaltung" confirmed;
    // the class's template store holds one more package, the index its name.
    const std::string store = top_ + "/USER.1/RAM/Templates/101";
    auto packages = [&] {
        int n = 0;
        if (fs::exists(store))
            for (const auto& e : fs::directory_iterator(store)) n += e.path().extension() == ".ppd";
        return n;
    };
    const int had = packages();
    press(74, 140, {"click", "3"});
    click(120, 242);
    EXPECT_NE(chain_pixel(500, 440), desk) << "Vorlagenverwaltung did not open";
    click(459, 518);
    EXPECT_EQ(chain_pixel(500, 440), desk) << "Vorlagenverwaltung did not close";
    EXPECT_EQ(packages(), had + 1);
    // "als Paket versenden": "nur Paketdatei erzeugen", "Windows-Desktop",
    // confirmed: the package on the user's desktop.
    press(74, 140, {"click", "3"});
    click(120, 260);
    EXPECT_NE(chain_pixel(500, 440), desk) << "the package sheet did not open";
    click(379, 328);
    click(379, 412);
    click(637, 497);
    EXPECT_EQ(chain_pixel(500, 440), desk) << "the package sheet did not close";
    // (Its name on disk as this machine writes names, in UTF-8.)
    const std::string package = desktop_folder_ + "/Dachträger_Pos. .ppd";
    ASSERT_TRUE(chain_file_appears(package)) << [&] {
        std::string there;
        if (fs::exists(desktop_folder_))
            for (const auto& e : fs::directory_iterator(desktop_folder_)) there += e.path().string() + "\n";
        return there;
    }();
    ASSERT_TRUE(x11_.settle(pid_));
    // (A package for the mail is uuencoded.)
    EXPECT_EQ(read_file(package).rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u) << read_file(package).substr(0, 80);
    // "Sonstiges", "in externes Bauteil umwandeln": the archive's name in
    // the file dialog, the sheet's "umwandeln".
    press(74, 140, {"click", "3"});
    hover(120, 296);
    click(330, 368);
    chain_choose_in_file_dialog(x11_, pid_, demo_ + "/Halle.XQVE");
    click(588, 455);
    const std::string archive = demo_ + "/Halle.XQVE";
    if (fs::exists(top_ + "/EXTERN/Traeger.XQVE")) {
        ASSERT_TRUE(chain_file_appears(archive));
        ASSERT_TRUE(chain_text_appears(root + "/ABCD.PTH", "Halle.XQVE"));
        // Its index line is written after the link file: waited for.
        EXPECT_TRUE(chain_until([&] { return read_file(root + "/ABCD.QVE").rfind("6 ", 0) == 0; }))
            << read_file(root + "/ABCD.QVE");
        EXPECT_FALSE(fs::exists(root + "/ABCD.DEF"));
    }
    // "Prüfling": "löschen", " ja ".
    press(494, 285, {"click", "3"});
    click(540, 423);
    click(580, 413);
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAA.QVE"));
    EXPECT_FALSE(fs::exists(root + "/PRFA.QVE"));
    end_system();
}

} // namespace deskchain_x11_test
