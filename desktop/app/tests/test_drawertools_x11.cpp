// The drawer's tools that start programs or open sheets, end to end, as
// scripts/run starts the system under a private Xvfb on the demo
// installation, driven by pointer and keys (each tool double-clicked in
// the open drawer):
// - "Konfiguration": the sheet "Schreibtisch Konfiguration"; in
//   "Symbol-Layout" the lock mark switched off and confirmed, in
//   "Menues+Farben" the desk's colour (the fifth) taken from the palette
//   and confirmed: DESKCONF.BAT and WINCOLS.DEF hold them, and after the
//   system has ended and started again the desk shows the new colour and
//   the switches stand as they were left.
// - "Kopfzeilen": only deselected, nothing opens.
// - "Druckmanager": the print manager's main sheet; on its tab
//   "Kopfzeilen" the first header line typed, "Ende mit Speichern": the
//   device list holds it; the drawer is seen again.
// - "Annexpult": the national annex editor's window; ended, the drawer is
//   seen again as before.
// - "Auftakt-Werkzeug": the Auftakt class's tool has no item key: only
//   deselected, nothing opens.
// - "Notizen": the desktop ends for the drawer's batch, the text editor
//   shows the desk's notes file; a line typed, F3: the file holds it, the
//   desktop is back with the drawer open.
// - The drawer's menu "Schubladeninhalt": "sichern" to the demo's backup
//   medium, the device list lost, "laden": it is back as it was.
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

class DrawerToolsX11 : public DeskChainX11 {
  protected:
    // The whole frame as the desktop shows it now, the pointer resting on
    // the free corner of the drawer.
    std::vector<uint32_t> screen_now() {
        press(890, 700, {"mousemove_relative", "1", "1"});
        return chain_pixels(0, 0, 1023, 767);
    }
    // A program's frame (named by the pattern) and its process.
    struct Tool {
        X11Demo::Frame f;
        int pid = 0;
    };
    Tool tool_window(const std::string& pattern) {
        Tool t;
        t.pid = other_program(pattern, t.f);
        return t;
    }
    // The pointer brought to (x, y) of the tool's frame, then at rest what
    // follows.
    void tool_press(Tool& t, const std::string& pattern, int x, int y, const std::vector<std::string>& then) {
        std::string said;
        EXPECT_EQ(x11_.act(t.f, pattern, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)}, &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(t.pid));
        if (!then.empty()) {
            EXPECT_EQ(x11_.act(t.f, pattern, then, &said), 0) << said;
            ASSERT_TRUE(x11_.settle(t.pid));
        }
    }
};

TEST_F(DrawerToolsX11, ConfigurationKeptAndTheToolsStarted) {
    const std::string ram = top_ + "/USER.1/RAM";
    start_system();
    const long long desk_before = chain_pixel(600, 650);
    ASSERT_GE(desk_before, 0);
    open_drawer();
    const std::vector<uint32_t> opened = screen_now();
    ASSERT_EQ(opened.size(), size_t(1024) * 768);

    // "Konfiguration": "Symbol-Layout", the lock mark's switch (below
    // left) off, confirmed.
    double_click(74, 145);
    click(379, 261);
    click(457, 374);
    click(679, 418);
    ASSERT_TRUE(chain_text_appears(ram + "/DESKCONF.BAT", "SET INFO.LOCK=00000\n")) << read_file(ram + "/DESKCONF.BAT");
    // "Menues+Farben": the fifth colour (the desk's) chosen and the palette
    // square of block 1, row 2, column 5 (entry 85) clicked, confirmed.
    click(474, 261);
    click(704, 363);
    click(464, 449);
    click(798, 580);
    ASSERT_TRUE(chain_text_appears(ram + "/WINCOLS.DEF", " 268435541\n")) << read_file(ram + "/WINCOLS.DEF");
    // "Ende": where the sheets stood, the drawer as before. (Its edges
    // take the colour it is drawn with again.) What the desk shows now is
    // what each tool leaves behind.
    click(591, 333);
    const std::vector<uint32_t> drawer = screen_now();
    ASSERT_EQ(drawer.size(), opened.size());
    for (int y = 170; y < 600; ++y)
        for (int x = 190; x < 840; ++x)
            ASSERT_EQ(drawer[size_t(y) * 1024 + x], opened[size_t(y) * 1024 + x])
                << "the configuration sheets did not close: " << x << "," << y;

    // "Kopfzeilen": nothing opens, the tool is not left chosen.
    double_click(464, 145);
    EXPECT_TRUE(screen_now() == drawer);

    // "Druckmanager": the print manager's main sheet; its tab
    // "Kopfzeilen", the first header line typed and ended with Return;
    // "Ende mit Speichern" (over its tool bar the sheet follows the
    // pointer on a timer and is never quite at rest: the pointer is led
    // onto the button at a hand's pace).
    double_click(74, 255);
    {
        const char* const title = "^QVE - Druckhof$";
        Tool t = tool_window(title);
        ASSERT_GT(t.pid, 0) << "the print manager did not come up";
        ASSERT_TRUE(x11_.drawn(t.pid));
        tool_press(t, title, 590, 294, {"click", "1"});
        tool_press(t, title, 440, 385, {"click", "1"});
        std::string said;
        EXPECT_EQ(x11_.act(t.f, title, {"type", "--delay", "40", "Statik Lagerhalle Nord"}, &said), 0) << said;
        tool_press(t, title, 440, 385, {"key", "Return"});
        EXPECT_EQ(x11_.act(t.f, title,
                           {"mousemove", "--window", "WIN", "666", "8", "sleep", "0.3", "mousemove", "--window", "WIN",
                            "666", "33", "sleep", "0.6", "click", "1"},
                           &said),
                  0)
            << said;
        ASSERT_TRUE(chain_process_ended(t.pid)) << "the print manager did not end";
    }
    {
        const std::string list = read_file(ram + "/DEVICES.KVL");
        const size_t at = list.find("Statik Lagerhalle Nord");
        ASSERT_NE(at, std::string::npos) << list.substr(0, 400);
        // In the record of the device "Drucker", the first one.
        EXPECT_EQ(list.rfind("#DEVICE", at), list.find("#DEVICE"));
        EXPECT_EQ(list.find("#DEVICE\n  \xAE" "Drucker\xAF"), list.find("#DEVICE"));
    }
    EXPECT_TRUE(screen_now() == drawer) << "the drawer is not seen again";

    // "Annexpult": its window; its last but one button ends it.
    double_click(204, 255);
    {
        const char* const title = "^Eurocode und die nationalen Anwendungsdokumente$";
        Tool t = tool_window(title);
        ASSERT_GT(t.pid, 0) << "Annexpult did not come up";
        ASSERT_TRUE(x11_.drawn(t.pid));
        EXPECT_NE(chain_pixel(600, 650), drawer[size_t(650) * 1024 + 600]) << "Annexpult is not seen";
        tool_press(t, title, 491, 30, {"click", "1"});
        ASSERT_TRUE(chain_process_ended(t.pid)) << "Annexpult did not end";
    }
    EXPECT_TRUE(screen_now() == drawer) << "the drawer is not seen again";

    // "Auftakt-Werkzeug": nothing opens, the tool is not left chosen.
    double_click(204, 365);
    EXPECT_TRUE(screen_now() == drawer);

    // The drawer's own menu (the right button on its free surface):
    // "Schubladeninhalt" → "sichern"; its groups as they are offered,
    // "ok"; the backup medium's "ok": the drawer's files, the device list
    // with the new header line among them, lie in the medium's #DRAWER.
    const std::string medium = top_ + "/SICHERUNG/#DRAWER";
    auto drawer_menu = [&](int row) {
        press(700, 600, {"click", "3"});
        press(770, 611, {"mousemove_relative", "1", "0"});
        click(940, 611 + 18 * row);
    };
    drawer_menu(0);
    click(660, 591);
    click(620, 328);
    ASSERT_TRUE(chain_file_appears(medium + "/DEVICES.KVL"));
    ASSERT_TRUE(x11_.settle(pid_));
    // (The drawer's file is written anew before it is saved.)
    const std::map<std::string, std::string> files = {{"DRAWER.DEF", read_file(ram + "/DRAWER.DEF")},
                                                      {"DEVICES.KVL", read_file(ram + "/DEVICES.KVL")}};
    EXPECT_NE(files.at("DEVICES.KVL").find("Statik Lagerhalle Nord"), std::string::npos);
    EXPECT_NE(files.at("DRAWER.DEF").find("4 40 150 DRUCKHOF "), std::string::npos) << files.at("DRAWER.DEF");
    for (const auto& [name, text] : files) EXPECT_EQ(read_file(medium + "/" + name), text) << name;
    // The device list lost; "laden": the medium's "ok", the groups of the
    // backup, "ok": it is back as it was.
    fs::remove(ram + "/DEVICES.KVL");
    drawer_menu(1);
    click(620, 328);
    click(660, 591);
    ASSERT_TRUE(chain_file_appears(ram + "/DEVICES.KVL"));
    ASSERT_TRUE(x11_.settle(pid_));
    for (const auto& [name, text] : files) EXPECT_EQ(read_file(ram + "/" + name), text) << name;
    EXPECT_TRUE(screen_now() == drawer) << "a sheet of the backup is left on the drawer";

    // The drawer closed: the desk in its new colour. The system ended.
    double_click(981, 190);
    const long long desk_after = chain_pixel(600, 650);
    EXPECT_NE(desk_after, desk_before);
    end_system();

    // Started again: the desk in the new colour, the switches as they were
    // left.
    start_system();
    EXPECT_EQ(chain_pixel(600, 650), desk_after);
    open_drawer();
    double_click(74, 145);
    click(379, 261);
    press(890, 700, {"mousemove_relative", "1", "1"});
    part_picture("drawer_config_marks.png", 397, 286, 708, 436);
    // "abbrechen", "Ende".
    click(425, 418);
    click(591, 333);

    // "Notizen" (40, 260 of the drawer): the desktop ends for the drawer's
    // batch, the text editor shows the desk's notes; a line typed, F3
    // saves and ends it. The notes file holds the line; the desktop is
    // back with the drawer open.
    const long long drawer_colour = chain_pixel(700, 600);
    const int first = pid_;
    double_click(74, 365);
    {
        const char* const title = "^QVE-Editor \\[Notizen\\]$";
        Tool t = tool_window(title);
        ASSERT_GT(t.pid, 0) << "the editor did not come up\n" << read_file(top_ + "/TEMP/trovsh.log");
        ASSERT_TRUE(x11_.drawn(t.pid));
        // The cursor stands at the start of the (new, empty) file.
        std::string said;
        EXPECT_EQ(x11_.act(t.f, title, {"windowfocus", "--sync", "WIN"}, &said), 0) << said;
        EXPECT_EQ(x11_.act(t.f, title, {"type", "--delay", "40", "Statik Lagerhalle pruefen"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(t.pid));
        EXPECT_EQ(x11_.act(t.f, title, {"key", "F3"}, &said), 0) << said;
        ASSERT_TRUE(chain_process_ended(t.pid)) << "the editor did not end";
    }
    EXPECT_EQ(read_file(top_ + "/USER.1/NOTIZEN.TXT"), "Statik Lagerhalle pruefen\n");
    back_with_the_drawer_open(first, drawer_colour);
    // The drawer closed, the system ended.
    double_click(981, 190);
    end_system();
}

} // namespace deskchain_x11_test
