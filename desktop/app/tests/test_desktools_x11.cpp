// The drawer's tools end to end, as scripts/run starts the system under a
// private Xvfb on the demo installation, driven by pointer and keys:
// - "Installationen": the component program "Stütze" removed (the warning
//   "WARNUNG!" with its classes, " ja ", the sheet "Bitte warten" that
//   stands through the pause); its folder and the files its FILELIST.DEF
//   names are gone, and so are its classes from the program lists. Then
//   the drawer's menu "Schubladeninhalt" → "aktualisieren": the sheet
//   "Schubladeninhalt aktualisieren", confirmed; the desk's drawer is the
//   installation's again (a tool the user had moved stands at its place
//   of the prototype).
// - The rows of the desk's menu and of a component's menu, chosen with the
//   right button and a click as a person chooses them: each opens its
//   sheet, which is closed again (see MenuRowsOpenTheirSheets).
// - Tool-bar button 17 ("Werkzeug starten") on the drawer tool "Notizen",
//   chosen with a single click: its command goes to ACTION.BAT and the
//   desktop ends, so that the start script runs it (the text editor with
//   the desk's notes, ended with F4) and starts the desktop again with the
//   drawer open.
#include "deskchain_x11_fixture.h"

#include <functional>

namespace deskchain_x11_test {

namespace {

// The line of the DRAWER.DEF entry named `name` ("" when there is none).
std::string drawer_line(const std::string& drawer, const std::string& name) {
    const size_t at = drawer.find(" " + name + " ");
    if (at == std::string::npos) return "";
    const size_t start = drawer.rfind('\n', at) == std::string::npos ? 0 : drawer.rfind('\n', at) + 1;
    return drawer.substr(start, drawer.find('\n', at) - start);
}

} // namespace

class DeskToolsX11 : public DeskChainX11 {
  protected:
    // The part as its golden shows it, the pointer resting off it.
    void part(const std::string& name, int x0, int y0, int x1, int y1) {
        press(890, 700, {"mousemove_relative", "1", "1"});
        part_picture(name, x0, y0, x1, y1);
    }
    // The pixel (x, y) of the part grabbed last under `name`.
    long long part_pixel(const std::string& name, int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        const std::string file = dir_ / name;
        if (plat_png_read(file.c_str(), px, &w, &h) != 0 || x >= w || y >= h) return -1;
        return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
    }
};

TEST_F(DeskToolsX11, RemoveProgramAndRefreshDrawer) {
    const std::string exec = top_ + "/WIN/EXEC", data = top_ + "/WIN/DATA", desk = top_ + "/USER.1",
                      dram = desk + "/RAM", prototype = top_ + "/WIN/USER/RAM/DRAWER.DEF";
    // What the program "Stütze" placed in the data folders (its
    // FILELIST.DEF names them), and a file of the same folders it does not
    // name, which stays.
    ASSERT_NE(read_file(exec + "/STUETZE/FILELIST.DEF").find("<DATA>\\STUETZE.TXT"), std::string::npos);
    write_file(data + "/STUETZE.TXT", "Stützen\n");
    write_file(dram + "/STUETZE.CFG", "Stützen\n");
    write_file(dram + "/BLEIBT.CFG", "bleibt\n");
    // The user has moved "Notizen" in the drawer (the prototype has it at
    // 40, 260).
    {
        std::string drawer = read_file(dram + "/DRAWER.DEF");
        const size_t at = drawer.find("4 40 260 NOTIZEN ");
        ASSERT_NE(at, std::string::npos) << drawer;
        drawer.replace(at, 17, "4 560 260 NOTIZEN ");
        write_file(dram + "/DRAWER.DEF", drawer);
    }
    start_system();
    const std::string progs = desk + "/TMP/progs.lst";
    ASSERT_TRUE(chain_text_appears(progs, " STUETZE\n")) << read_file(progs);

    // The drawer (a double click on "Schublade"), "Installationen" in it.
    double_click(981, 190);
    const long long drawer_colour = chain_pixel(700, 600);
    ASSERT_GE(drawer_colour, 0);
    double_click(334, 145);
    // "ein bauteilspezifisches R7-Programm aus dem QVE-System entfernen",
    // the row "Stütze  STUETZE", confirmed: the warning.
    click(381, 318);
    click(510, 398);
    part("install_choice.png", 368, 228, 664, 556);
    click(619, 533);
    part("install_warning.png", 300, 280, 724, 482);
    // " ja ": the sheet "Bitte warten" stands while the program goes and a
    // moment after (its title bar is there until it closes).
    // Its pause is short: the screen is grabbed from the click on, without
    // waiting for rest (the pause is rest).
    {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"mousemove", "--window", "WIN", "674", "451"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
        EXPECT_EQ(x11_.act(f_, TITLE, {"click", "1"}, &said), 0) << said;
    }
    bool seen = false;
    for (const uint64_t t0 = plat_clock_ms(); !seen && plat_clock_ms() - t0 < 60000;) {
        ASSERT_TRUE(grab_part("install_wait.png", 370, 344, 660, 440, false));
        seen = part_pixel("install_wait.png", 150, 12) != drawer_colour;
    }
    ASSERT_TRUE(seen) << "no sheet \"Bitte warten\"";
    EXPECT_TRUE(png_equals_new_golden(dir_ / "install_wait.png", golden("install_wait.png")));

    // Gone: the program's folder, the files it named; kept: the other file.
    // Its classes (102 and 103) are no longer in the program lists.
    ASSERT_TRUE(x11_.settle(pid_));
    ASSERT_TRUE(chain_pixel(500, 356) == drawer_colour) << "the sheet \"Bitte warten\" did not close";
    EXPECT_FALSE(fs::exists(exec + "/STUETZE"));
    EXPECT_FALSE(fs::exists(data + "/STUETZE.TXT"));
    EXPECT_FALSE(fs::exists(dram + "/STUETZE.CFG"));
    EXPECT_EQ(read_file(dram + "/BLEIBT.CFG"), "bleibt\n");
    EXPECT_TRUE(fs::exists(exec + "/TRAEGER/APP0101.DEF"));
    {
        const std::string p = read_file(progs);
        EXPECT_EQ(p.find("STUETZE"), std::string::npos) << p;
        EXPECT_NE(p.find("101 TRAEGER\n"), std::string::npos) << p;
        const std::string apps = read_file(desk + "/TMP/apps.lst");
        EXPECT_EQ(apps.find(" 102"), std::string::npos) << apps;
        EXPECT_EQ(apps.find(" 103"), std::string::npos) << apps;
        EXPECT_NE(apps.find(" 101"), std::string::npos) << apps;
    }
    // The drawer was written before the registry was read again: "Notizen"
    // where the user left it.
    EXPECT_NE(drawer_line(read_file(dram + "/DRAWER.DEF"), "NOTIZEN").find("4 560 260 "), std::string::npos);

    // The right button on the drawer's free surface: "Schubladeninhalt",
    // "aktualisieren": the sheet; its confirm button.
    press(700, 600, {"click", "3"});
    click(770, 611);
    press(890, 611, {"mousemove_relative", "1", "0"});
    click(940, 647);
    part("drawer_refresh_sheet.png", 348, 255, 680, 516);
    click(643, 483);
    // The desk's drawer is the prototype's, read again: "Notizen" at 40, 260.
    ASSERT_TRUE(chain_text_appears(dram + "/DRAWER.DEF", "4 40 260 NOTIZEN "));
    EXPECT_EQ(read_file(dram + "/DRAWER.DEF"), read_file(prototype));
    part("drawer_refreshed.png", 2, 73, 904, 744);

    // The drawer closed, the system ended.
    double_click(981, 190);
    end_system();
    EXPECT_NE(drawer_line(read_file(dram + "/DRAWER.DEF"), "NOTIZEN").find("4 40 260 "), std::string::npos);
}

TEST_F(DeskToolsX11, ToolButtonRunsDrawerTool) {
    const std::string desk = top_ + "/USER.1", log = top_ + "/TEMP/trovsh.log";
    start_system();
    double_click(981, 190);
    const long long drawer_colour = chain_pixel(700, 600);
    ASSERT_GE(drawer_colour, 0);
    // "Notizen" chosen with a single click, then button 17.
    click(74, 365);
    const int first = pid_;
    click(250, 22);
    // The desktop ended; the start script runs the batch it left in the
    // desk: the text editor shows the desk's notes. "Ende" (F4) ends it,
    // nothing changed.
    {
        const char* const title = "^QVE-Editor \\[Notizen\\]$";
        X11Demo::Frame editor;
        const int editor_pid = other_program(title, editor);
        ASSERT_GT(editor_pid, 0) << "the editor did not come up\n" << read_file(log);
        ASSERT_TRUE(x11_.drawn(editor_pid));
        std::string said;
        EXPECT_EQ(x11_.act(editor, title, {"key", "F4"}, &said), 0) << said;
    }
    // The batch was deleted and the desktop started again, its drawer open
    // at once (DRAW=ON from the batch).
    back_with_the_drawer_open(first, drawer_colour);
    {
        const std::string l = read_file(log);
        EXPECT_NE(l.find("QVE-Start: Stapel "), std::string::npos) << l;
        EXPECT_NE(l.find("USER.1/ACTION.BAT\n"), std::string::npos) << l;
    }
    EXPECT_FALSE(fs::exists(desk + "/ACTION.BAT"));
    // "Ende" closes the drawer, "Ende" and " ja " end the system.
    end_system(1);
    EXPECT_NE(read_file(desk + "/RAM/DRAWER.DEF").find("4 40 260 NOTIZEN "), std::string::npos);
}

// The rows of the desk's menu (the right button on the free desk) and of
// a component's menu, each chosen as a person chooses it: the sheet or
// menu it opens as its golden shows it, then closed with Escape; the desk
// is back each time.
TEST_F(DeskToolsX11, MenuRowsOpenTheirSheets) {
    start_system();
    auto escape = [&] {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"key", "Escape"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    };
    // The desk (2, 73)-(904, 744) as it stands now, the pointer resting on
    // its free corner.
    auto desk_now = [&](const std::string& name, std::vector<uint32_t>& px) {
        press(890, 700, {"mousemove_relative", "1", "1"});
        px.clear();
        int w = 0, h = 0;
        const std::string file = dir_ / name;
        return grab_part(name, 2, 73, 904, 744) && plat_png_read(file.c_str(), px, &w, &h) == 0 && w == 903;
    };
    std::vector<uint32_t> base;
    ASSERT_TRUE(desk_now("desk_base.png", base));
    struct Box {
        int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
        bool empty() const { return x1 < 0; }
    };
    // What stands on the desk that was not there before: the box around it
    // (in the frame's coordinates).
    auto opened = [&](const std::string& what) {
        std::vector<uint32_t> now;
        Box b;
        if (!desk_now("desk_" + what + ".png", now) || now.size() != base.size()) return b;
        for (size_t i = 0; i < now.size(); ++i)
            if ((now[i] & 0xFFFFFF) != (base[i] & 0xFFFFFF)) {
                const int x = int(i % 903) + 2, y = int(i / 903) + 73;
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
        return b;
    };
    // The sheet closed once, as a person closes it: with its button, at
    // (cx, cy) or where `at` finds it in the sheet's box, else with the
    // close box of its title bar (at its top right, left of its shadow);
    // the desk is as before.
    using Place = std::function<std::pair<int, int>(const Box&)>;
    auto close_sheet = [&](const std::string& what, const Box& b, int cx, int cy, const Place& at) {
        if (at && !b.empty()) {
            const auto [x, y] = at(b);
            click(x, y);
        } else if (cx > 0) {
            click(cx, cy);
        } else if (!b.empty()) {
            click(b.x1 - 16, b.y0 + 9);
        }
        std::vector<uint32_t> now;
        EXPECT_TRUE(chain_until([&] { return desk_now("closed.png", now) && now == base; })) << what << " not closed";
    };
    // A row of the desk's menu (opened at 600, 500), or of the submenu of
    // that row (which opens beside it, its first row level with it).
    auto desk_row = [&](int row, int sub_row) {
        press(600, 500, {"click", "3"});
        const int y = 512 + 18 * row;
        if (sub_row < 0) {
            click(640, y);
        } else {
            press(640, y, {"mousemove_relative", "1", "0"});
            click(840, y + 18 * sub_row);
        }
    };
    // What the row opened (compared with its golden unless it shows this
    // machine's figures), closed again.
    auto check = [&](const std::string& what, bool same_everywhere = true, int cx = -1, int cy = -1,
                     const Place& at = nullptr) {
        const Box b = opened(what);
        EXPECT_FALSE(b.empty()) << what << ": nothing opened";
        if (!b.empty() && same_everywhere) {
            const std::string name = "row_" + what + ".png";
            press(890, 700, {"mousemove_relative", "1", "1"});
            ASSERT_TRUE(grab_part(name, b.x0, b.y0, b.x1, b.y1));
            EXPECT_TRUE(png_equals_new_golden(dir_ / name, golden(name)));
        }
        close_sheet(what, b, cx, cy, at);
    };
    const char* misc[] = {"fenstergroesse", "speicherstatistik", "speicherverwaltung", "integritaetstest"};
    for (int i = 0; i < 4; ++i) {
        desk_row(5, i);
        // The statistics and the memory setting show this machine's disk
        // and memory; the integrity test's sheet has its confirm button
        // only.
        check(misc[i], i == 0 || i == 3, i == 3 ? 708 : -1, 542);
    }
    desk_row(0, -1);
    check("schreibtischauswahl");
    desk_row(1, 0);
    check("bauteil");
    // A menu is closed with a click beside it, on the free desk.
    press(600, 500, {"click", "3"});
    press(640, 584, {"mousemove_relative", "1", "0"});
    check("auftragsliste", true, 300, 650);
    // Tool-bar button 16 with nothing chosen: where the backups come from
    // ("ABBRECHEN" closes it).
    click(212, 22);
    check("sicherungen", true, 260, 212);
    // The menu of the component "Prüfling" (the right button on it), its
    // rows under "Sonstiges". The remarks program is not part of this
    // installation: the message names it (in the test's folder); the
    // component has no history yet: the message says so.
    const char* comp[] = {"bezeichnung", "bemerkungen", "geschichte", "problemklasse"};
    for (int i = 0; i < 4; ++i) {
        press(494, 285, {"click", "3"});
        press(540, 441, {"mousemove_relative", "1", "0"});
        click(744, 441 + 18 * i);
        // Each closed with its own button, found from the box's bottom (the
        // component's icon above the sheet changes too, so the box's top is
        // not the sheet's): "abbrechen" of the name sheet, "bestätigen" of
        // the two notes, the cross of the class choice.
        const Place at[] = {[](const Box& b) { return std::pair{b.x0 + 55, b.y1 - 26}; },
                            [](const Box& b) { return std::pair{(b.x0 + b.x1) / 2, b.y1 - 28}; },
                            [](const Box& b) { return std::pair{(b.x0 + b.x1) / 2, b.y1 - 28}; },
                            [](const Box& b) { return std::pair{b.x0 + 25, b.y1 - 32}; }};
        check(comp[i], i != 1, -1, -1, at[i]);
    }
    // "Mehrfachauswahl": the tool bar of multiple choice, left with its
    // last button ("Ende Mehrfachauswahl"); the bar is the desk's again.
    ASSERT_TRUE(grab_part("bar_before.png", 0, 0, 540, 44));
    desk_row(6, -1);
    // First the note "Mehrfachauswahl eingeschaltet" (the pointer on its
    // confirm button), closed with a click beside it.
    {
        const Box b = opened("mehrfachauswahl_an");
        EXPECT_FALSE(b.empty()) << "mehrfachauswahl_an: nothing opened";
        if (!b.empty()) {
            press(890, 700, {"mousemove_relative", "1", "1"});
            ASSERT_TRUE(grab_part("row_mehrfachauswahl_an.png", b.x0, b.y0, b.x1, b.y1));
            EXPECT_TRUE(png_equals_new_golden(dir_ / "row_mehrfachauswahl_an.png", golden("row_mehrfachauswahl_an.png")));
        }
        click(300, 650);
    }
    // The bar of multiple choice; its last button ("Ende Mehrfachauswahl"):
    // the message "Mehrfachauswahl beendet", confirmed; the desk's bar again.
    auto bar_and_end = [&] {
        part("row_mehrfachauswahl.png", 0, 0, 540, 44);
        click(516, 22);
        check("mehrfachauswahl_beendet", true, 490, 402);
        press(890, 700, {"mousemove_relative", "1", "1"});
        ASSERT_TRUE(grab_part("bar_after.png", 0, 0, 540, 44));
        EXPECT_TRUE(read_file(dir_ / "bar_after.png") == read_file(dir_ / "bar_before.png"))
            << "multiple choice not ended";
    };
    bar_and_end();
    // The tool bar's own "Mehrfachauswahl" (its twelfth button) turns it on
    // as the menu row does; ended the same way.
    click(440, 22);
    EXPECT_FALSE(opened("mehrfachauswahl_an").empty()) << "the button did not turn multiple choice on";
    click(300, 650);
    bar_and_end();
    end_system();
}

} // namespace deskchain_x11_test
