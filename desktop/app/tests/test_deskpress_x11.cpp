// The desk's pointer and keys end to end, as scripts/run starts the system
// under a private Xvfb on the demo installation:
// - a component deleted (chosen, the waste-bin button, Return) beside a
//   neighbour whose wide label runs through its symbol: the neighbour
//   stays whole, as a redraw of the whole desk shows it;
// - the right button on the free desk with a component chosen: the press
//   keeps the choice, as a left press there does, and the menu is that
//   component's; Escape closes it;
// - Escape on a sheet: nothing while "[esc] = abbrechen" is off (as it is
//   at first), the sheet cancelled once it is ticked in "Einstellungen",
//   in the same run.
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

class DeskPressX11 : public DeskChainX11 {
  protected:
    // The system as scripts/run starts it, the desk "Büro" occupied, with
    // the component "Besprechung der Hallenplanung" (PRFB) left above
    // "Prüfling" (PRFA): its label runs through Prüfling's symbol.
    void start_and_occupy() {
        const std::string root = top_ + "/USER.1/ROOT";
        write_file(root + "/#DESKTOP", read_file(root + "/#DESKTOP") +
                                           cp850("1 990 0000 0000 0002 360 150 78 PRFB «Besprechung der Hallenplanung»\n"));
        start_system();
    }
    // The frame's part (x0, y0)-(x1, y1) once the desktop has drawn, the
    // pointer resting off it.
    std::vector<uint32_t> part(int x0, int y0, int x1, int y1) {
        press(890, 700, {"mousemove_relative", "1", "1"});
        return chain_pixels(x0, y0, x1, y1);
    }
};

TEST_F(DeskPressX11, DeletedBesideAWideLabelRightPressAndEscape) {
    start_and_occupy();
    const std::string root = top_ + "/USER.1/ROOT";
    const long long desk_colour = chain_pixel(700, 600);
    ASSERT_GE(desk_colour, 0);

    // "Prüfling" chosen, then the right button on the free desk: its menu
    // ("Berechnung" first, not the desk's "Schreibtischauswahl"), closed
    // with Escape; Prüfling is still the chosen one (framed).
    const std::vector<uint32_t> unchosen = part(456, 249, 530, 321);
    click(494, 285);
    const std::vector<uint32_t> chosen = part(456, 249, 530, 321);
    ASSERT_NE(chosen, unchosen) << "Prüfling not drawn as chosen";
    const std::vector<uint32_t> desk_free = part(600, 500, 760, 680);
    press(600, 500, {"click", "3"});
    {
        const std::string name = "free_desk_right_press.png";
        press(890, 700, {"mousemove_relative", "1", "1"});
        ASSERT_TRUE(x11_.drawn(pid_));
        const std::vector<uint32_t> menu = part(600, 500, 760, 680);
        ASSERT_EQ(menu.size(), size_t(161 * 181));
        ASSERT_EQ(plat_png_write((dir_ / name).c_str(), menu.data(), 161, 181, 161), 0);
        EXPECT_TRUE(png_equals_new_golden(dir_ / name,
                                          std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/" + name));
    }
    key("Escape");
    EXPECT_EQ(part(600, 500, 760, 680), desk_free) << "the menu did not close";
    EXPECT_EQ(part(456, 249, 530, 321), chosen);

    // Deleted with the waste-bin button, the question answered with
    // Return: its files go to the bin, and the neighbour's label that ran
    // through its symbol is whole, as the whole desk drawn again (the
    // drawer opened and closed) shows it.
    click(364, 22);
    key("Return");
    for (const uint64_t t0 = plat_clock_ms(); fs::exists(root + "/PRFA.QVE");) {
        ASSERT_LT(plat_clock_ms() - t0, 60000u) << "Prüfling not deleted";
        plat_sleep_ms(100);
    }
    EXPECT_TRUE(fs::exists(root + "/#DELE/AAAA.QVE"));
    EXPECT_EQ(read_file(root + "/#DESKTOP").find(" PRFA "), std::string::npos);
    const std::vector<uint32_t> after = part(260, 215, 540, 330);
    ASSERT_FALSE(after.empty());
    open_drawer();
    click(516, 22);
    EXPECT_EQ(chain_pixel(700, 600), desk_colour) << "the drawer did not close";
    const std::vector<uint32_t> whole = part(260, 215, 540, 330);
    int differ = 0;
    for (size_t i = 0; i < after.size() && i < whole.size(); ++i) differ += after[i] != whole[i];
    EXPECT_EQ(differ, 0) << "pixels of the neighbour lost by the deletion";

    // Escape on "Einstellungen" (drawer, "Konfiguration", "Einstellungen"):
    // off at first, so the sheet stays; ticked "[esc] = abbrechen" and
    // confirmed, the same sheet opened again is cancelled by Escape.
    open_drawer();
    double_click(74, 145);
    const std::vector<uint32_t> configuration = part(280, 160, 560, 600);
    click(557, 249);
    const std::vector<uint32_t> settings = part(280, 160, 560, 600);
    ASSERT_NE(settings, configuration) << "no sheet \"Einstellungen\"";
    key("Escape");
    EXPECT_EQ(part(280, 160, 560, 600), settings) << "Escape cancelled while it was off";
    click(362, 366);
    EXPECT_NE(part(280, 160, 560, 600), settings) << "[esc] not ticked";
    click(468, 592);
    EXPECT_EQ(part(280, 160, 560, 600), configuration) << "\"Einstellungen\" not confirmed";
    click(557, 249);
    ASSERT_NE(part(280, 160, 560, 600), configuration) << "no sheet \"Einstellungen\"";
    key("Escape");
    EXPECT_EQ(part(280, 160, 560, 600), configuration) << "Escape did not cancel \"Einstellungen\"";
    // "Ende" of the configuration, "Ende" closes the drawer, then the end.
    click(592, 333);
    click(516, 22);
    end_system();
}

} // namespace deskchain_x11_test
