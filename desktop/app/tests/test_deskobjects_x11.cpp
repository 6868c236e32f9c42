// Desk objects as a user works them, end to end through the system as
// scripts/run starts it on the demo installation under a private Xvfb
// (the fixture of the desktop's runs). A component of the demo copied and
// pasted twice: the copy sheet confirmed once with Return (the desk's
// "OK" short key switched on in its settings) and once with a click,
// pasted once with Ctrl+V and once with the desk menu's "Bauteil
// einfügen"; the pointer goes back onto the copied component when the
// sheet closes, and no info box comes up there; each pasted symbol is on
// the screen before the pointer moves on, its neighbour's label whole.
// The copy is dragged to another place, deleted into the waste bin and
// dragged back from "EIMER": its files and index line as before. A second
// run makes a project folder, a link to an external component and a link
// to a PDF document, renames, moves and deletes each and takes each back
// from the waste bin.
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

namespace {

// The files of a folder whose names begin with the object's name, by the
// rest of their names.
std::map<std::string, std::string> files_of(const std::string& folder, const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (e.is_regular_file() && n.rfind(name, 0) == 0) files[n.substr(name.size())] = read_file(e.path());
    }
    return files;
}

} // namespace

class DeskObjectsX11 : public DeskChainX11 {
  protected:
    // The storage panel's edge dragged open, its tab "EIMER", the first
    // row of the list dragged onto the desk at (x, y).
    void take_back_from_waste_bin(int x, int y, const std::string& appears) {
        const long long desk = chain_pixel(400, 700);
        chain_drag({{928, 400}, {920, 402}, {880, 405}, {820, 405}, {776, 405}});
        ASSERT_TRUE(chain_until([&] { return chain_pixel(800, 700) != desk; })) << "the panel did not open";
        click(790, 90);
        chain_drag({{760, 148}, {745, 160}, {700, 180}, {600, 250}, {450, 300}, {x, y}});
        ASSERT_TRUE(chain_file_appears(appears)) << read_file(dir_ / "run.txt");
        // Closed with its button.
        click(885, 90);
    }

    // Typed over the text of the field that has the input (Ctrl+A marks
    // all of it first).
    void type(const std::string& text) {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"key", "ctrl+a"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
        EXPECT_EQ(x11_.act(f_, TITLE, {"type", "--delay", "40", text}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // "Bauteil erzeugen"'s class choice open: the group "Allgemein", its
    // list rolled to its end with the wheel, the row at y (the link to an
    // external component 425, to a PDF document 495), "erzeugen"; the
    // outline dropped at (x, y).
    void choose_link_class(int row_y, int x, int y) {
        click(260, 248);
        for (int i = 0; i < 10; ++i) press(515, 450, {"click", "5"});
        click(515, row_y);
        click(744, 561);
        for (auto [mx, my] : {std::pair{x - 50, y - 30}, std::pair{x, y}}) press(mx, my, {"mousemove_relative", "1", "1"});
        press(x, y, {"click", "1"});
    }
};

TEST_F(DeskObjectsX11, CopyPasteMoveDeleteAndTakeBack) {
    // The sheets' "OK" short key (Return) is on in this user's settings.
    ASSERT_EQ(QVESetUserString("UseSheetOkShortKey", "1"), 1);
    start_system();
    const std::string root = top_ + "/USER.1/ROOT";
    const long long desk = chain_pixel(400, 650);
    ASSERT_GE(desk, 0);
    // The label "Neubau Lagerhalle" beside the copied component.
    const std::vector<uint32_t> neighbour_label = chain_pixels(130, 178, 280, 193);
    ASSERT_FALSE(neighbour_label.empty());
    // Where an info box of "Dachträger" would stand.
    const int box_x = 200, box_y = 250;
    ASSERT_EQ(chain_pixel(box_x, box_y), desk);

    // "Dachträger" chosen, Ctrl+C, the sheet "Kopierauswahl" confirmed
    // with Return: the pointer is back on the component, and no info box
    // comes up while it rests there (half a second is the box's delay).
    click(74, 140);
    key("ctrl+c");
    key("Return");
    plat_sleep_ms(1200);
    EXPECT_EQ(chain_pixel(box_x, box_y), desk) << "an info box came up after the copy sheet";

    // Ctrl+V: the outline, dropped at (400, 480). The copy is on the
    // screen before the pointer moves on; the neighbour's label is whole.
    key("ctrl+v");
    for (auto [mx, my] : {std::pair{250, 300}, std::pair{400, 480}}) press(mx, my, {"mousemove_relative", "1", "1"});
    press(400, 480, {"click", "1"});
    ASSERT_TRUE(chain_file_appears(root + "/AAAF.QVE"));
    EXPECT_NE(chain_pixel(432, 512), desk) << "the pasted component is not drawn";
    EXPECT_EQ(chain_pixels(130, 178, 280, 193), neighbour_label) << "the neighbour's label was not drawn again";
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", " AAAF "));
    {
        int kind = 0, sub = 0, x = 0, y = 0;
        ASSERT_TRUE(desk_index_fields(desk_index_line(root, "AAAF"), &kind, &sub, &x, &y)) << read_file(root + "/#DESKTOP");
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(sub, 101);
        EXPECT_EQ(x, 400 - 2);
        EXPECT_EQ(y, 480 - 73);
        EXPECT_EQ(read_file(root + "/AAAF.DEF"), read_file(root + "/ABCD.DEF"));
        EXPECT_NE(read_file(root + "/AAAF.HIS").find(cp850("aus Kopie von 'Dachträger|Pos. 1' erzeugt")),
                  std::string::npos);
    }

    // Copied again through the component's menu ("kopieren"), the sheet
    // confirmed with a click on its OK button: no box either.
    press(74, 140, {"click", "3"});
    click(115, 206);
    click(481, 375);
    plat_sleep_ms(1200);
    EXPECT_EQ(chain_pixel(box_x, box_y), desk) << "an info box came up after the copy sheet";
    // Pasted through the desk menu's "Bauteil einfügen", dropped at
    // (600, 480): drawn at once.
    press(600, 400, {"click", "3"});
    click(640, 448);
    for (auto [mx, my] : {std::pair{500, 450}, std::pair{600, 480}}) press(mx, my, {"mousemove_relative", "1", "1"});
    press(600, 480, {"click", "1"});
    ASSERT_TRUE(chain_file_appears(root + "/AAAG.QVE"));
    EXPECT_NE(chain_pixel(632, 512), desk) << "the pasted component is not drawn";

    // The second copy dragged to (720, 620).
    chain_drag({{632, 512}, {645, 525}, {700, 600}, {720, 620}});
    ASSERT_TRUE(chain_text_appears(root + "/AAAG.QVE", " 718 547 "));
    EXPECT_EQ(chain_pixel(632, 512), desk) << "the old place was not cleared";
    EXPECT_NE(chain_pixel(752, 652), desk) << "the moved component is not drawn";

    // A third copy with the tool bar's own buttons "Bauteil kopieren" (the
    // sheet confirmed with Return) and "Bauteilkopie einfügen", dropped at
    // (120, 640).
    ASSERT_EQ(chain_pixel(152, 672), desk);
    click(74, 140);
    click(136, 22);
    key("Return");
    click(174, 22);
    for (auto [mx, my] : {std::pair{200, 600}, std::pair{120, 640}}) press(mx, my, {"mousemove_relative", "1", "1"});
    press(120, 640, {"click", "1"});
    ASSERT_TRUE(chain_file_appears(root + "/AAAH.QVE"));
    EXPECT_NE(chain_pixel(152, 672), desk) << "the pasted component is not drawn";
    EXPECT_EQ(read_file(root + "/AAAH.DEF"), read_file(root + "/ABCD.DEF"));

    // The first copy deleted with the tool bar's waste-bin button (" ja ")
    // and dragged back from "EIMER" to (300, 560): its files (those of its
    // input data; the bin keeps nothing else) and index line again.
    const std::map<std::string, std::string> kept = files_of(root, "AAAF");
    click(432, 512);
    click(364, 22);
    click(580, 413);
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAA.QVE"));
    EXPECT_TRUE(files_of(root, "AAAF").empty());
    EXPECT_EQ(desk_index_line(root, "AAAF"), "");
    take_back_from_waste_bin(300, 560, root + "/AAAF.QVE");
    ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", " AAAF "));
    {
        ASSERT_NO_FATAL_FAILURE(chain_expect_component_line(root, "AAAF", 101, 300, 560, cp850("Dachträger|Pos. 1")));
        const std::map<std::string, std::string> back = files_of(root, "AAAF");
        for (const auto& [rest, text] : kept)
            if (rest != ".QVE") {
                EXPECT_EQ(back.count(rest) ? back.at(rest) : "<missing>", text) << rest;
            }
    }
    EXPECT_TRUE(fs::is_empty(root + "/#DELE"));
    end_system();
    // The folder's index, written when the desktop ends, holds the moved
    // copy at its new place.
    EXPECT_EQ(desk_index_line(root, "AAAG") + "\n", read_file(root + "/AAAG.QVE"));
    EXPECT_NE(desk_index_line(root, "AAAF"), "");
}

} // namespace deskchain_x11_test


namespace deskchain_x11_test {

// A project folder made through the desk menu ("Objekt erzeugen" →
// "Projekt"), a link to the demo's external component with the tool bar's
// "Bauteil erzeugen" and a link to a PDF document through the desk menu
// ("Objekt erzeugen" → "Bauteil"), the files chosen in the file dialog;
// each renamed (the folder and the link through their menus' first rows,
// the PDF link with the tool bar's "Bezeichnung ändern"), dragged to
// another place, deleted (the folder's menu "löschen", the link's "Link
// löschen", the tool bar's waste-bin button for the PDF link) and dragged
// back from "EIMER": each is listed again with its kind, name and place,
// its files as before.
TEST_F(DeskObjectsX11, FolderLinkAndPdfLink) {
    ASSERT_EQ(QVESetUserString("UseSheetOkShortKey", "1"), 1);
    const std::string pdf = demo_ + "/Plan.pdf", archive = top_ + "/EXTERN/Traeger.XQVE";
    write_file(pdf, "%PDF-1.4\n%%EOF\n");
    if (!fs::exists(archive)) GTEST_SKIP() << "the demo has no external component (7za missing)";
    start_system();
    const std::string root = top_ + "/USER.1/ROOT";

    // The folder: outline dropped at (300, 450), named "Lager".
    press(600, 400, {"click", "3"});
    click(640, 430);
    click(820, 448);
    for (auto [mx, my] : {std::pair{250, 420}, std::pair{300, 450}}) press(mx, my, {"mousemove_relative", "1", "1"});
    press(300, 450, {"click", "1"});
    type("Lager");
    key("Return");
    // Return ended the field's edit (the sheet's Enter short key is not
    // seen while the field has the keys); the sheet's button confirms.
    click(637, 494);
    ASSERT_TRUE(chain_until([&] { return desk_index_line(root, "AAAF").find("\xAELager\xAF") != std::string::npos; }))
        << read_file(root + "/#DESKTOP");
    EXPECT_TRUE(fs::exists(root + "/AAAF/#DESKTOP"));

    // The link: dropped at (500, 450), the archive chosen, named.
    click(101, 22);
    choose_link_class(425, 500, 450);
    chain_choose_in_file_dialog(x11_, pid_, archive);
    type("Halle extern");
    click(709, 455);
    ASSERT_TRUE(chain_text_appears(root + "/AAAG.QVE", "\xAEHalle extern\xAF")) << read_file(root + "/#DESKTOP");
    EXPECT_NE(read_file(root + "/AAAG.PTH").find("Traeger.XQVE"), std::string::npos);

    // The PDF link: dropped at (700, 450), the document chosen, named.
    press(600, 400, {"click", "3"});
    click(640, 430);
    click(820, 430);
    choose_link_class(495, 700, 450);
    chain_choose_in_file_dialog(x11_, pid_, pdf);
    type("Plan Halle");
    click(709, 455);
    ASSERT_TRUE(chain_text_appears(root + "/AAAH.QVE", "\xAEPlan Halle\xAF")) << read_file(root + "/#DESKTOP");
    EXPECT_NE(read_file(root + "/AAAH.PTH").find("Plan.pdf"), std::string::npos);
    {
        int kind = 0, sub = 0, x = 0, y = 0;
        ASSERT_TRUE(desk_index_fields(desk_index_line(root, "AAAF"), &kind, &sub, &x, &y));
        EXPECT_EQ(kind, 2);
        ASSERT_TRUE(desk_index_fields(desk_index_line(root, "AAAG"), &kind, &sub, &x, &y));
        EXPECT_EQ(kind, 6);
        EXPECT_EQ(x, 500 - 2);
        EXPECT_EQ(y, 450 - 73);
        ASSERT_TRUE(desk_index_fields(desk_index_line(root, "AAAH"), &kind, &sub, &x, &y));
        EXPECT_EQ(kind, 7);
        EXPECT_EQ(sub, 1);
        EXPECT_EQ(x, 700 - 2);
    }

    // Renamed: the folder through its menu's "Bezeichnung", the link
    // through its menu's "Bezeichnung ändern", the PDF link with the tool
    // bar's "Bezeichnung ändern".
    press(322, 482, {"click", "3"});
    click(362, 494);
    type("Lager Nord");
    key("Return");
    click(637, 494);
    EXPECT_TRUE(chain_text_appears(root + "/AAAF.QVE", "\xAELager Nord\xAF")) << read_file(root + "/AAAF.QVE");
    press(532, 482, {"click", "3"});
    click(572, 494);
    type("Halle Nord");
    click(709, 455);
    EXPECT_TRUE(chain_text_appears(root + "/AAAG.QVE", "\xAEHalle Nord\xAF")) << read_file(root + "/AAAG.QVE");
    click(732, 482);
    click(476, 22);
    type("Plan Nord");
    click(709, 455);
    EXPECT_TRUE(chain_text_appears(root + "/AAAH.QVE", "\xAEPlan Nord\xAF")) << read_file(root + "/AAAH.QVE");

    // Each dragged 150 pixels down.
    chain_drag({{322, 482}, {335, 495}, {320, 580}, {300, 600}});
    EXPECT_TRUE(chain_text_appears(root + "/AAAF.QVE", " 298 527 ")) << read_file(root + "/AAAF.QVE");
    chain_drag({{532, 482}, {545, 495}, {520, 580}, {500, 600}});
    EXPECT_TRUE(chain_text_appears(root + "/AAAG.QVE", " 498 527 ")) << read_file(root + "/AAAG.QVE");
    chain_drag({{732, 482}, {745, 495}, {720, 580}, {700, 600}});
    EXPECT_TRUE(chain_text_appears(root + "/AAAH.QVE", " 698 527 ")) << read_file(root + "/AAAH.QVE");
    const std::map<std::string, std::string> folder_files = files_of(root, "AAAF"), link_files = files_of(root, "AAAG"),
                                             pdf_files = files_of(root, "AAAH");

    // Deleted: the folder (empty, no question) with its menu's "löschen",
    // the link with its menu's "Link löschen" (the question answered with
    // Return), the PDF link with the waste-bin button (Return).
    press(322, 632, {"click", "3"});
    click(362, 698);
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAA.QVE"));
    press(532, 632, {"click", "3"});
    click(572, 698);
    key("Return");
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAB.QVE"));
    click(732, 632);
    click(364, 22);
    key("Return");
    ASSERT_TRUE(chain_file_appears(root + "/#DELE/AAAC.QVE"));
    for (const char* name : {"AAAF", "AAAG", "AAAH"}) {
        EXPECT_TRUE(files_of(root, name).empty()) << name;
        EXPECT_EQ(desk_index_line(root, name), "") << name;
    }
    EXPECT_FALSE(fs::exists(root + "/AAAF"));

    // Taken back from "EIMER", one after the other, each the list's first
    // row: each under its former name, at its drop point, its files as
    // they were (the description with the new place).
    take_back_from_waste_bin(150, 660, root + "/AAAF.QVE");
    take_back_from_waste_bin(300, 660, root + "/AAAG.QVE");
    take_back_from_waste_bin(450, 660, root + "/AAAH.QVE");
    struct Back {
        const char* name;
        int kind, sub, x;
        const char* display;
        const std::map<std::string, std::string>* files;
    };
    for (const Back& b : {Back{"AAAF", 2, 1, 150, "Lager Nord", &folder_files}, Back{"AAAG", 6, 0, 300, "Halle Nord", &link_files},
                          Back{"AAAH", 7, 1, 450, "Plan Nord", &pdf_files}}) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(chain_text_appears(root + "/#DESKTOP", std::string(" ") + b.name + " "));
        const std::string line = desk_index_line(root, b.name);
        int kind = 0, sub = 0, x = 0, y = 0;
        ASSERT_TRUE(desk_index_fields(line, &kind, &sub, &x, &y)) << line;
        EXPECT_EQ(kind, b.kind);
        EXPECT_EQ(sub, b.sub);
        EXPECT_EQ(x, b.x - 2);
        EXPECT_EQ(y, 660 - 73);
        EXPECT_NE(line.find(std::string("\xAE") + b.display + "\xAF"), std::string::npos) << line;
        EXPECT_EQ(read_file(root + "/" + b.name + ".QVE"), line + "\n");
        const std::map<std::string, std::string> now = files_of(root, b.name);
        for (const auto& [rest, text] : *b.files)
            if (rest != ".QVE") {
                EXPECT_EQ(now.count(rest) ? now.at(rest) : "<missing>", text) << rest;
            }
    }
    EXPECT_TRUE(fs::exists(root + "/AAAF/#DESKTOP"));
    EXPECT_TRUE(fs::is_empty(root + "/#DELE"));
    end_system();
}

} // namespace deskchain_x11_test
