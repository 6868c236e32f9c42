// The system as scripts/run starts it, end to end under a private Xvfb:
// scripts/run-system on the demo installation runs qvestart, the start
// script and the desktop. The desk "Büro" occupied on the start screen, a
// project folder "Halle" made with "Projektordner anlegen" and opened (the
// picture), then "Ende" twice and " ja ". An ACTION.BAT with "SET
// DRAW=ON" left in the desk by the test makes the start script run it and
// start the desktop once more with RESTART set: the drawer is open (the
// picture); "Ende" closes it, "Ende" and " ja " end the system. The log
// ends with "QVE-Start: Ende 0"; the folder's index and description are on
// disk and no scratch file of the desktop's temp number is left. A second
// run works the storage panel with the mouse: the edge dragged open, a
// component dropped on "Ablage" and moved there, the picture, dragged back
// onto the desk; its files on disk after each move. Further runs delete a
// component into the waste bin and drag it back from "EIMER" (its files
// and index line back in the folder, the closed panel leaving the desk as
// it was), and open the drawer, start one of its tools and close it.
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

namespace {

// Büro's index once "Dachträger|Pos. 1" (ABCD) has come back from the
// storage panel, dropped at (300, 400): listed under its new key AAAF at
// that place, ABCD gone.
void expect_truss_back_at_300_400(const std::string& root) {
    EXPECT_EQ(read_file(root + "/#DESKTOP").find(" ABCD "), std::string::npos) << read_file(root + "/#DESKTOP");
    chain_expect_component_line(root, "AAAF", 101, 300, 400, cp850("Dachträger|Pos. 1"));
}

} // namespace

TEST_F(DeskChainX11, RunSystemFolderEndAndRestartWithTheDrawer) {
    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    const std::string root = top_ + "/USER.1/ROOT";

    // The test class's component: a double click runs its program (the
    // stand-in); when it has ended the poller gives the component state 0
    // and the history the run's line.
    const auto [px, py] = chain_component_centre(root, "PRFA");
    ASSERT_GT(px, 0) << read_file(root + "/#DESKTOP");
    double_click(px, py);
    ASSERT_TRUE(chain_file_appears(standin_log_)) << read_file(log);
    ASSERT_TRUE(chain_text_appears(root + "/PRFA.HIS", cp850("Prüflauf beendet"))) << read_file(standin_log_);
    ASSERT_TRUE(chain_text_appears(root + "/PRFA.QVE", "1 990 0000 0000 0000 ")) << read_file(root + "/PRFA.QVE");
    {
        const std::string run_record = read_file(standin_log_);
        EXPECT_NE(run_record.find("identification=PRFA\n"), std::string::npos) << run_record;
        EXPECT_NE(run_record.find("cwd=" + root + "\n"), std::string::npos) << run_record;
    }
    picture("pruefling_done.png");
    // "Fehlermeldungen" from its menu ("Berechnung", then the class's
    // entry beside it): the viewer with the run's messages, closed
    // with Escape.
    {
        // Chosen, then the menu asked for away from the symbol, where the
        // object's info box cannot come up and take the click.
        press(px, py, {"click", "1"});
        const int mx = px - 150, my = py + 150;
        press(mx, my, {"click", "3"});
        press(mx + 50, my + 12, {"click", "1"});
        press(mx + 272, my + 32, {"click", "1"});
        picture("fehlermeldungen.png");
    }
    {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"key", "Escape"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }

    // "Projektordner anlegen": the outline dropped at (300, 300), the name
    // typed into "Projekteigenschaften" and confirmed with its button.
    click(60, 22);
    for (auto [mx, my] : {std::pair{150, 160}, std::pair{220, 240}}) press(mx, my, {"mousemove_relative", "1", "1"});
    click(300, 300);
    {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"type", "--delay", "40", "Halle"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
        EXPECT_EQ(x11_.act(f_, TITLE, {"key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // Return ended the field's edit; the sheet's button confirms it.
    click(637, 494);
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", "\xAEHalle\xAF")) << read_file(root + "/#DESKTOP");
    auto [hx, hy] = chain_folder_centre(root, "\xAEHalle\xAF");
    ASSERT_GT(hx, 0) << read_file(root + "/#DESKTOP");
    // Opened by a double click: the folder bar names it.
    double_click(hx, hy);
    picture("halle_open.png");

    // The batch the start script is to run when the desktop has ended.
    write_file(top_ + "/USER.1/ACTION.BAT", "SET DRAW=ON\r\n");
    // "Ende" closes the folder, "Ende" at the desk top asks; " ja ".
    click(516, 22);
    click(516, 22);
    click(565, 425);
    ASSERT_TRUE(chain_text_appears(log, "QVE-Start: Neustart RESTART=1 DRAW=ON")) << read_file(log);
    EXPECT_FALSE(fs::exists(top_ + "/USER.1/ACTION.BAT"));

    // The desktop again (the first one has ended: the script ran the
    // batch after it), the drawer open.
    ASSERT_TRUE(find_desktop()) << read_file(log);
    occupy();
    picture("drawer_restart.png");
    end_system(1);
    const std::string out = read_file(out_file_);
    EXPECT_NE(out.find("QVE-Start: Ende 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Protokolle: " + top_ + "/TEMP"), std::string::npos) << out;
    const std::string whole_log = read_file(log);
    EXPECT_EQ(whole_log.substr(whole_log.rfind("QVE-Start:")), "QVE-Start: Ende 0\n") << whole_log;

    // The folder's index and description; no scratch file of temp number 0.
    std::string halle;
    {
        const std::string index = read_file(root + "/#DESKTOP");
        const size_t at = index.find("\xAEHalle\xAF");
        ASSERT_NE(at, std::string::npos) << index;
        const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
        char name[13] = "";
        int kind = 0;
        ASSERT_EQ(std::sscanf(index.c_str() + start, "%d %*d %*x %*x %*x %*d %*d %*d %12s", &kind, name), 2);
        EXPECT_EQ(kind, 2);
        halle = name;
    }
    EXPECT_TRUE(fs::exists(root + "/" + halle + "/#DESKTOP"));
    EXPECT_NE(read_file(root + "/" + halle + ".QVE").find("\xAEHalle\xAF"), std::string::npos);
    for (const auto& e : fs::directory_iterator(top_ + "/TEMP"))
        EXPECT_NE(e.path().filename().string().rfind("#00", 0), 0u) << e.path();
    EXPECT_FALSE(fs::exists(top_ + "/USER.1/LOCKFILE"));
}

// The waste bin as a user works it: "Dachträger" chosen and deleted with
// the tool bar's waste-bin button (" ja "), the storage panel's edge
// dragged open from the leftmost pixel of its rail, the tab "EIMER", the
// component's red row dragged out of the list onto the desk. Its files
// leave #DELE and are in the desk's folder again under the first free
// name, its line in #DESKTOP at the drop point (a component is kept in the
// waste bin with its input data only). The panel closed with its close
// button leaves the desk as it was before it opened. On the way the
// desk's settings hold a line the desktop passes over: its note reaches
// the start's log in UTF-8, as every line a person reads there.
TEST_F(DeskChainX11, WasteBinDeleteAndTakeBack) {
    write_file(top_ + "/USER.1/RAM/DESKCONF.BAT", cp850("SET FARBTÖNE=1\r\n"));
    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    EXPECT_TRUE(chain_text_appears(log, "SET FARBTÖNE nicht zulässig, übergangen\n")) << read_file(log);
    const std::string root = top_ + "/USER.1/ROOT", bin = root + "/#DELE";
    const std::vector<std::string> rests = {".DEF", ".HIS", ".MSK", ".TIT", "KVL1"};
    std::map<std::string, std::string> files;
    for (const std::string& r : rests) files[r] = read_file(root + "/ABCD" + r);
    ASSERT_NE(files[".DEF"], "");

    // The desk before the panel is opened, the pointer on the empty desk.
    press(400, 650, {"mousemove_relative", "1", "1"});
    ASSERT_TRUE(x11_.drawn(pid_));
    const std::string before = dir_ / "before.png";
    ASSERT_TRUE(x11_.grab(f_, before));

    // Chosen, the waste-bin button, " ja ".
    click(74, 140);
    click(364, 22);
    click(580, 413);
    ASSERT_TRUE(chain_file_appears(bin + "/AAAA.QVE"));
    EXPECT_FALSE(fs::exists(root + "/ABCD.DEF"));

    // The rail (the 8 pixels left of the desk's right edge at 936) dragged
    // from its leftmost pixel: the panel opens.
    const long long desk = chain_pixel(400, 650);
    ASSERT_GE(desk, 0);
    chain_drag({{928, 400}, {920, 402}, {880, 405}, {820, 405}, {776, 405}});
    ASSERT_TRUE(chain_until([&] { return chain_pixel(800, 650) != desk; })) << "the panel did not open";
    // "EIMER"; the row "Dachträger" (label from x 722, baseline 152, below
    // the list's head) dragged onto the desk.
    click(790, 90);
    chain_drag({{760, 148}, {745, 160}, {700, 180}, {600, 250}, {450, 300}, {300, 400}});
    ASSERT_TRUE(chain_file_appears(root + "/AAAF.QVE")) << read_file(root + "/#DESKTOP");
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", " AAAF "));
    for (const auto& e : fs::directory_iterator(bin)) ADD_FAILURE() << "left in #DELE: " << e.path();
    for (const std::string& r : rests) EXPECT_EQ(read_file(root + "/AAAF" + r), files[r]) << r;
    ASSERT_NO_FATAL_FAILURE(expect_truss_back_at_300_400(root));

    // Closed with its button: the desk right of x 640 as before, but for
    // the desk's vertical slider, whose box the narrower desk's layout
    // draws one pixel narrower (nothing of the panel may be in it).
    click(885, 90);
    press(400, 650, {"mousemove_relative", "1", "1"});
    ASSERT_TRUE(x11_.drawn(pid_));
    const std::string after = dir_ / "after.png";
    ASSERT_TRUE(x11_.grab(f_, after));
    std::vector<uint32_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    ASSERT_EQ(plat_png_read(before.c_str(), a, &aw, &ah), 0);
    ASSERT_EQ(plat_png_read(after.c_str(), b, &bw, &bh), 0);
    ASSERT_TRUE(aw == bw && ah == bh && aw >= 1024 && ah >= 768);
    int differ = 0, fx = -1, fy = -1;
    for (int y = 60; y < 768; ++y)
        for (int x = 640; x < 1024; ++x) {
            const uint32_t pa = a[size_t(y) * size_t(aw) + size_t(x)] & 0xFFFFFF;
            const uint32_t pb = b[size_t(y) * size_t(bw) + size_t(x)] & 0xFFFFFF;
            if (x >= 905 && x <= 925) {
                if (pb == 0xD3E7EB || pb == 0) ++differ, fx = x, fy = y;
            } else if (pa != pb && differ++ == 0) {
                fx = x, fy = y;
            }
        }
    EXPECT_EQ(differ, 0) << "first at " << fx << "," << fy;

    // "Ende" and " ja ": the system ends.
    end_system();
}

// The drawer's tools as a user works them: the drawer opened with a double
// click on "Schublade" (the picture: every tool apart, the Auftakt class's
// tool beside "Notizen"), "Lastaus" started with a double click (its window
// comes up; "abbrechen" ends it), the drawer closed the same way and the
// system ended. DRAWER.DEF keeps every tool at its place.
TEST_F(DeskChainX11, DrawerToolsApartAndStarted) {
    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    double_click(981, 190);
    picture("drawer_tools.png");

    // "Lastaus" (its symbol at 430, 150 of the drawer).
    double_click(463, 255);
    const std::string tool_title = "Schnittgr";
    X11Demo::Frame tool;
    const int tool_pid = other_program(tool_title, tool);
    ASSERT_GT(tool_pid, 0) << "Lastaus did not come up";
    ASSERT_TRUE(x11_.settle(tool_pid));
    // Its button "abbrechen".
    {
        std::string said;
        EXPECT_EQ(x11_.act(tool, tool_title, {"mousemove", "--window", "WIN", "110", "333"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(tool_pid));
        EXPECT_EQ(x11_.act(tool, tool_title, {"click", "1"}, &said), 0) << said;
    }
    EXPECT_TRUE(chain_process_ended(tool_pid, 30000)) << "Lastaus did not end";

    // The drawer closed, the system ended: the drawer's file holds the
    // tools where they stood.
    double_click(981, 190);
    ASSERT_TRUE(x11_.settle(pid_));
    end_system();
    const std::string drawer = read_file(top_ + "/USER.1/RAM/DRAWER.DEF");
    for (const char* line : {"4 430 150 LASTAUS ", "5 170 260 AUFTAKT ", "4 40 260 NOTIZEN "})
        EXPECT_NE(drawer.find(line), std::string::npos) << line << "\n" << drawer;
}

// The storage panel as a user works it: its edge dragged open, the
// component "Dachträger" dropped on "Ablage" and moved there
// ("verschieben"), the picture, then dragged out of the list back onto the
// desk and moved again. Its files went into #CLIP under the storage name
// and came back into the desk under the desk's first free name, which
// #DESKTOP lists in place of the old one.
TEST_F(DeskChainX11, StoragePanelStoreAndTakeBack) {
    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    const std::string root = top_ + "/USER.1/ROOT", clip = root + "/#CLIP";
    const std::vector<std::string> rests = {".DEF", ".ERG", ".HIS", ".MSK", ".QVE", ".TIT", "KVL1"};
    std::map<std::string, std::string> files;
    for (const std::string& r : rests) files[r] = read_file(root + "/ABCD" + r);
    ASSERT_NE(files[".HIS"], "");

    // The panel's edge (closed: at the desk's right edge, 936) dragged 160
    // pixels to the left: the panel opens over (800, 650), where the desk
    // was.
    const long long desk = chain_pixel(400, 650);
    ASSERT_GE(desk, 0);
    chain_drag({{931, 400}, {920, 402}, {880, 405}, {820, 405}, {776, 405}});
    ASSERT_TRUE(chain_until([&] { return chain_pixel(800, 650) != desk; })) << "the panel did not open";

    // "Dachträger" (ABCD at 40, 40) dragged onto the list and let go there;
    // the pop-up's first entry "verschieben". Moved: its files under the
    // first storage name.
    chain_drag({{74, 140}, {90, 150}, {300, 250}, {600, 300}, {760, 320}});
    click(790, 331);
    ASSERT_TRUE(chain_file_appears(clip + "/AAAA.QVE"));
    picture_at("ablage_dachtraeger.png", 400, 650);
    for (const std::string& r : rests) {
        EXPECT_FALSE(fs::exists(root + "/ABCD" + r)) << r;
        if (r != ".QVE") {
            EXPECT_EQ(read_file(clip + "/AAAA" + r), files[r]) << r;
        }
    }
    {
        // Stored as a component (kind 1 + 10) of its class, its name and
        // display name kept, at the drop point relative to the panel.
        // (The open panel's left edge is at 1024 - 343, the desk's top at 73.)
        const std::string d = read_file(clip + "/AAAA.QVE");
        int kind = 0, sub = 0, x = 0, y = 0;
        char name[8] = "";
        ASSERT_EQ(std::sscanf(d.c_str(), "%d %d %*x %*x %*x %d %d %*d %7s", &kind, &sub, &x, &y, name), 5) << d;
        EXPECT_EQ(kind, 11);
        EXPECT_EQ(sub, 101);
        EXPECT_EQ(x, 760 - (1024 - 343));
        EXPECT_EQ(y, 320 - 73);
        EXPECT_STREQ(name, "AAAA");
        EXPECT_NE(d.find("\xAE" + cp850("Dachträger|Pos. 1") + "\xAF"), std::string::npos) << d;
    }

    // Dragged out of the list (its label at x 722, baseline 137) onto the
    // desk and moved back: the desk's first free name is AAAF.
    chain_drag({{735, 132}, {720, 140}, {600, 200}, {450, 300}, {300, 400}});
    click(330, 411);
    ASSERT_TRUE(chain_file_appears(root + "/AAAF.QVE"));
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", " AAAF ")) << read_file(root + "/#DESKTOP");
    for (const std::string& r : rests) {
        EXPECT_FALSE(fs::exists(clip + "/AAAA" + r)) << r;
        if (r != ".QVE") {
            EXPECT_EQ(read_file(root + "/AAAF" + r), files[r]) << r;
        }
    }
    ASSERT_NO_FATAL_FAILURE(expect_truss_back_at_300_400(root));

    // "Ende" and " ja ": the system ends.
    end_system();
    EXPECT_NE(read_file(out_file_).find("QVE-Start: Ende 0\n"), std::string::npos) << read_file(out_file_);
}

// Desk actions as a user does them, one after the other on desk "Büro":
// "Bauteil erzeugen" on the tool bar makes a component of a demo class
// (the class chosen in the choice, the outline dropped, the name sheet
// confirmed): its description and its index line are there, of that
// class. The right button on a component that is not selected opens that
// component's menu. A change to desk "Statik", whose storage holds an
// object, shows the reminder. "Ende" and " ja " end the system.
TEST_F(DeskChainX11, CreateRightButtonAndDeskChange) {
    // Desk "Statik" holds a component in its storage area.
    const std::string root = top_ + "/USER.1/ROOT", clip2 = top_ + "/USER.2/ROOT/#CLIP";
    fs::create_directories(clip2);
    for (const char* r : {".DEF", ".HIS", ".MSK", ".TIT"}) fs::copy_file(root + "/ABCD" + r, clip2 + "/AAAA" + r);
    write_file(clip2 + "/AAAA.QVE", cp850("11 101 0000 0000 0000 20 20 5 AAAA «Dachträger|Pos. 1»\n"));
    // A part of the frame as its golden shows it, the pointer resting off it.
    auto part = [&](const std::string& name, int x0, int y0, int x1, int y1) {
        press(700, 600, {"mousemove_relative", "1", "1"});
        part_picture(name, x0, y0, x1, y1);
    };

    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    const long long desk_colour = chain_pixel(400, 650);
    ASSERT_GE(desk_colour, 0);

    // "Bauteil erzeugen": the group "Stützen und Pfosten", its class
    // "Pendelstütze", "erzeugen"; the outline dropped at (300, 450); the
    // name sheet "Name und Bezeichnung" confirmed with the class's name.
    click(101, 22);
    click(298, 284);
    click(512, 270);
    part("create_class_choice.png", 212, 195, 820, 590);
    click(744, 561);
    for (auto [mx, my] : {std::pair{250, 400}, std::pair{300, 450}}) press(mx, my, {"mousemove_relative", "1", "1"});
    click(300, 450);
    ASSERT_TRUE(chain_file_appears(root + "/AAAF.MSK"));
    // The name sheet with its three buttons inside its frame.
    part("create_name_sheet.png", 340, 250, 690, 545);
    // "bestätigen", clicked once. The closed sheet puts the pointer back
    // where it was when the sheet opened: on the new component, where the
    // desk shows no info box until the user moves it. The right end of the
    // sheet's button row shows the desk again.
    click(613, 490);
    ASSERT_EQ(chain_pixel(640, 490), desk_colour) << "the name sheet did not close";
    // Nothing of the sheet stays above it, where its template picture
    // once stood out of it.
    for (int x : {630, 645, 658}) EXPECT_EQ(chain_pixel(x, 255), desk_colour) << x;
    {
        std::string where;
        ASSERT_EQ(x11_.tool({"xdotool", "getmouselocation", "--shell"}, &where), 0);
        EXPECT_EQ(xdotool_shell_value(where, "X"), f_.x + 300) << where;
        EXPECT_EQ(xdotool_shell_value(where, "Y"), f_.y + 450) << where;
    }
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", " AAAF ")) << read_file(root + "/#DESKTOP");
    {
        const std::string index = read_file(root + "/#DESKTOP");
        const size_t at = index.find(" AAAF ");
        const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
        const std::string line = index.substr(start, index.find('\n', at) - start);
        int kind = 0, sub = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %*x %*x %*x %d %d", &kind, &sub, &x, &y), 4) << line;
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(sub, 102);
        EXPECT_EQ(x, 300 - 2);
        EXPECT_EQ(y, 450 - 73);
        EXPECT_NE(line.find(cp850("«Stütze»")), std::string::npos) << line;
        EXPECT_EQ(read_file(root + "/AAAF.QVE"), line + "\n");
        EXPECT_NE(read_file(root + "/AAAF.HIS"), "");
    }

    // The right button on "Dachträger", not selected: its own menu
    // ("Berechnung" ... "Sonstiges"), the component framed as active.
    press(74, 140, {"click", "3"});
    part("right_button_menu.png", 30, 105, 280, 310);
    {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"key", "Escape"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }

    // "Schreibtisch wechseln": "Statik" from the list, occupied; its
    // storage is not empty: the reminder.
    click(22, 22);
    click(383, 268);
    click(248, 299);
    click(528, 290);
    ASSERT_TRUE(chain_file_appears(top_ + "/USER.2/LOCKFILE"));
    part("desk_change_reminder.png", 395, 312, 630, 445);
    EXPECT_FALSE(fs::exists(top_ + "/USER.1/LOCKFILE"));
    click(508, 416);
    ASSERT_TRUE(chain_until([&] { return chain_pixel(508, 380) == desk_colour; })) << "the reminder did not close";

    // "Ende" and " ja ": the system ends; Büro's index kept the component.
    end_system();
    EXPECT_NE(read_file(root + "/#DESKTOP").find(" AAAF "), std::string::npos);
    EXPECT_FALSE(fs::exists(top_ + "/USER.2/LOCKFILE"));
}

} // namespace deskchain_x11_test
