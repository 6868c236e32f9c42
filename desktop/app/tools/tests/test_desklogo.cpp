// Company logos from a logo medium: the slots counted by any picture of a
// logo, the sheets answered in the test's process, the copies in the
// layout folder and its resolution folders, and the previews.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "desklogo.h"
#include "deskmsg.h"
#include "installtool.h"

#include <map>

namespace test_desklogo {

namespace fs = std::filesystem;

const char* const INSTALL = "Logo - Installation";
const char* const CHOICE = "Auswahl Firmenlogos";

// A logo file: w pixels, h rows, a pattern of its own per seed.
std::string logo_pix(int w, int h, int seed) {
    const int b = (w + 7) / 8;
    std::string t = std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(b) + "\n";
    char hex[8];
    for (int r = 0; r < h; ++r) {
        for (int j = 0; j < b; ++j) {
            const int cx = j * 8 - w / 2, cy = r - h / 2;
            const bool ring = std::abs(cx * cx + cy * cy * 4 - (w / 3) * (w / 3)) < w * 6;
            const unsigned v = ring ? 0xFF : ((r / (2 + seed) + j) % (3 + seed) == 0 ? 0xF0 : 0x00);
            std::snprintf(hex, sizeof hex, "%x ", v);
            t += hex;
        }
        t += "\n";
    }
    return t;
}

class DeskLogo : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(top_.ok());
        QVESetEnv("TROVDRIVES", ("C:=/;T:=" + top_.path()).c_str(), 1);
        QVESetEnv("TROVTOP", "T:\\", 1);
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        Logo_Hooks.wait = [](int) {};
        Logo_State = LOGO_STATE{};
        layout_ = top_ / "LAYOUT";
        medium_ = top_ / "MEDIUM";
        fs::create_directories(medium_);
        write_file(medium_ + "/DESCRIPT", "Logos\n");
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        Logo_Hooks = LOGO_HOOKS{};
        Install_Tool_Hooks = INSTALL_TOOL_HOOKS{};
        for (const char* v : {"TROVTOP", "TROVDRIVES"}) QVESetEnv(v, nullptr, 1);
        DeskSheetTest::TearDown();
    }
    // New logo i on the medium in its three resolutions.
    void new_logo(int i, int w = 160, int h = 64) {
        for (const char* r : {"300", "360", "180"})
            write_file(medium_ + "/FIRMA" + std::to_string(i) + "." + r,
                       logo_pix(r[0] == '1' ? w * 3 / 5 : w, r[0] == '1' ? h * 3 / 5 : h, i + r[1] - '0'));
    }
    // Slots in use: the black-and-white picture in the layout folder.
    void installed(std::initializer_list<int> slots) {
        for (int s : slots) write_file(layout_ + "/PRT_LOG" + std::to_string(s) + ".PIX", logo_pix(120, 48, 10 + s));
    }
    // Every file below the layout folder with its bytes.
    std::map<std::string, std::string> layout_files() {
        std::map<std::string, std::string> m;
        if (!fs::exists(layout_)) return m;
        for (auto& e : fs::recursive_directory_iterator(layout_))
            if (e.is_regular_file()) m[fs::relative(e.path(), layout_).string()] = read_file(e.path());
        return m;
    }
    std::string prefix() { return "T:\\MEDIUM\\FIRMA"; }
    std::string slot(int n, const char* folder = "") {
        return layout_ + "/" + folder + (*folder ? "/" : "") + "PRT_LOG" + std::to_string(n) + ".PIX";
    }
    std::string source(int i, const char* r) { return medium_ + "/FIRMA" + std::to_string(i) + "." + r; }
    TempDir top_{"desklogo"};
    std::string layout_, medium_;
};

// The slots a folder's logos leave free: any picture of a slot (also a
// colour bitmap alone, or one in a resolution folder) marks it used.
TEST_F(DeskLogo, SlotsCountedByAnyPicture) {
    EXPECT_EQ(Find_Logo_Files(prefix().c_str()), 0);
    new_logo(2);
    write_file(medium_ + "/FIRMA5.360", "nur 360");
    installed({1});
    write_file(layout_ + "/PRT_LOG3.bmp", "farbig");
    write_file(layout_ + "/PRT_LOG4_M.BMP", "schwarzweiss");
    write_file(layout_ + "/F180X180/PRT_LOG6.PIX", "180");
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    EXPECT_EQ(Logo_State.new_count, 1);
    EXPECT_EQ(Logo_State.installed, 4);
    for (int s = 1; s <= 9; ++s)
        EXPECT_EQ(Logo_State.free_slot[s], s == 1 || s == 3 || s == 4 || s == 6 ? 0 : 1) << s;
    for (const char* f : {"F300X300", "F360X360", "F180X180"}) EXPECT_TRUE(fs::is_directory(layout_ + "/" + f));
}

// New logos 1 and 3 go into the two lowest free slots; each of the four
// copies equals its source; the old colour bitmap of a reused slot goes.
TEST_F(DeskLogo, NewLogosTakeLowestFreeSlots) {
    new_logo(1);
    new_logo(3, 240, 80);
    installed({1, 3});
    write_file(layout_ + "/F300X300/PRT_LOG2.BMP", "alt");
    write_file(layout_ + "/PRT_LOG4.BMP", "alte Farbe");
    write_file(layout_ + "/PRT_LOG4_M.BMP", "alt");
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    // Slot 4 carries only bitmaps: used, so 5 and 6 are the lowest free.
    answer_with({{INSTALL, 2, ""}});
    EXPECT_EQ(Install_Logos(), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{INSTALL});
    EXPECT_EQ(desk_said(), std::vector<std::string>{});
    for (auto [s, logo] : {std::pair{5, 1}, std::pair{6, 3}}) {
        EXPECT_EQ(read_file(slot(s, "")), read_file(source(logo, "300"))) << s;
        EXPECT_EQ(read_file(slot(s, "F300X300")), read_file(source(logo, "300"))) << s;
        EXPECT_EQ(read_file(slot(s, "F360X360")), read_file(source(logo, "360"))) << s;
        EXPECT_EQ(read_file(slot(s, "F180X180")), read_file(source(logo, "180"))) << s;
    }
    EXPECT_EQ(read_file(layout_ + "/PRT_LOG4.BMP"), "alte Farbe");
    EXPECT_FALSE(fs::exists(slot(2)));
    EXPECT_TRUE(looks(INSTALL, "desklogo/install.png"));
}

// Three new logos with seven installed: one deletion is asked for; the
// freed slot loses every old picture before it takes a new logo.
TEST_F(DeskLogo, SevenInstalledAskOneDeletion) {
    for (int i : {1, 2, 3}) new_logo(i);
    installed({1, 2, 3, 4, 5, 6, 7});
    write_file(layout_ + "/PRT_LOG1.BMP", "alte Farbe");
    write_file(layout_ + "/F360X360/PRT_LOG1_M.BMP", "alt");
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    // The first radio button is slot 1's.
    answer_with({{INSTALL, 2, ""}, {CHOICE, 3, ""}, {CHOICE, 2, ""}});
    EXPECT_EQ(Install_Logos(), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{INSTALL, CHOICE}));
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Es sind bereits 7 Logos unter QVE|installiert. Um die 3 neuen Logos|installieren zu "
                                    "können,|muß zunächst ein vorhandenes Logo|gelöscht werden!||Im nachfolgenden "
                                    "Fenster können Sie die|Logo-Installation abbrechen oder die angegebene|Anzahl der "
                                    "vorhandenen Logos löschen."));
    EXPECT_FALSE(fs::exists(layout_ + "/PRT_LOG1.BMP"));
    EXPECT_FALSE(fs::exists(layout_ + "/F360X360/PRT_LOG1_M.BMP"));
    for (auto [s, logo] : {std::pair{1, 1}, std::pair{8, 2}, std::pair{9, 3}})
        EXPECT_EQ(read_file(slot(s, "F360X360")), read_file(source(logo, "360"))) << s;
    EXPECT_EQ(read_file(slot(2)), logo_pix(120, 48, 12));
    EXPECT_EQ(Logo_State.installed, 9);
    EXPECT_TRUE(looks(CHOICE, "desklogo/choice.png"));
}

// One new logo with nine installed, cancelled in the choice: nothing
// changes. Cancelled in the first sheet: nothing either.
TEST_F(DeskLogo, CancelChangesNothing) {
    new_logo(1);
    installed({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto before = layout_files();
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    answer_with({{INSTALL, 2, ""}, {CHOICE, 3, ""}, {CHOICE, 1, ""}});
    EXPECT_EQ(Install_Logos(), 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{INSTALL, CHOICE}));
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_NE(desk_said()[0].find("installiert. Um das neue Logo|"), std::string::npos);
    EXPECT_EQ(layout_files(), before);
    answer_with({{INSTALL, 1, ""}});
    EXPECT_EQ(Install_Logos(), 0);
    EXPECT_EQ(layout_files(), before);
}

// A copy that fails names the logo; nothing is left in its slot and no
// success is shown.
TEST_F(DeskLogo, FailedCopyIsNamed) {
    new_logo(1);
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    // The copy is made beside its target first: a folder in that place
    // makes it fail.
    fs::create_directories(slot(1, "F360X360") + ".NEU/x");
    answer_with({{INSTALL, 2, ""}});
    EXPECT_EQ(Install_Logos(), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{cp850("Folgende Logos konnten nicht|installiert werden:|") +
                                                    prefix() + "1.300"});
    EXPECT_FALSE(fs::exists(slot(1)));
    EXPECT_FALSE(fs::exists(slot(1, "F300X300")));
    EXPECT_EQ(Logo_State.free_slot[1], 1);
}

// The installations tool hands a medium with DESCRIPT over; a medium
// without logos is reported.
TEST_F(DeskLogo, InstallationsToolMedium) {
    Install_Logo_Operations();
    static std::string chosen;
    chosen = "T:\\MEDIUM";
    Install_Tool_Hooks.choose_directory = [] { return chosen; };
    Install_Logos_From_Medium();
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Im angegebenen Verzeichnis|befindet sich kein QVE-Logo!"});
    new_logo(2);
    answer_with({{INSTALL, 2, ""}});
    Install_Logos_From_Medium();
    EXPECT_EQ(read_file(slot(1, "F180X180")), read_file(source(2, "180")));
}

// The demo's logo medium (made in the build) with nine logos installed:
// two deletions are asked for, one after the other; both sheets show the
// logos' previews.
TEST_F(DeskLogo, DemoMediumWithNineInstalled) {
    const std::string built = std::string(TROV_DATA_OUT) + "/LOGOMEDIUM";
    ASSERT_TRUE(fs::exists(built + "/FIRMA2.180"));
    fs::copy(built, medium_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (int s = 1; s <= 9; ++s) write_file(slot(s), read_file(built + (s % 2 ? "/FIRMA1.300" : "/FIRMA2.300")));
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 1);
    EXPECT_EQ(Logo_State.new_count, 2);
    answer_with({{INSTALL, 2, ""}, {CHOICE, 3, ""}, {CHOICE, 2, ""}, {CHOICE, 3, ""}, {CHOICE, 2, ""}});
    EXPECT_EQ(Install_Logos(), 1);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_NE(desk_said()[0].find(cp850("|müssen zunächst 2 vorhandene Logos|")), std::string::npos);
    for (int s : {1, 2}) {
        EXPECT_EQ(read_file(slot(s, "F360X360")), read_file(built + "/FIRMA" + std::to_string(s) + ".360")) << s;
        EXPECT_EQ(read_file(slot(s, "F180X180")), read_file(built + "/FIRMA" + std::to_string(s) + ".180")) << s;
    }
    EXPECT_TRUE(looks(INSTALL, "desklogo/demo-install.png"));
    EXPECT_TRUE(looks(CHOICE, "desklogo/demo-choice.png"));
}

// The preview: a damaged header draws nothing; columns past 500 are left
// out; a quarter of the rows and columns.
TEST_F(DeskLogo, PreviewChecksItsHeader) {
    ASSERT_EQ(Find_Logo_Files(prefix().c_str()), 0);
    std::snprintf(Logo_State.prefix, sizeof Logo_State.prefix, "%s", prefix().c_str());
    write_file(source(1, "300"), "-5 8 2\nff ff\n");
    write_file(source(2, "300"), "16 8\n");
    EXPECT_EQ(Draw_Logo_Preview(-1, 10, 10), 0);
    EXPECT_EQ(Draw_Logo_Preview(-2, 10, 10), 0);
    EXPECT_EQ(Draw_Logo_Preview(-7, 10, 10), 0);
    // 300 bytes a row of set bits: 600 preview columns, 500 shown.
    std::string wide = "2400 8 300\n";
    for (int r = 0; r < 8; ++r) {
        for (int j = 0; j < 300; ++j) wide += "ff ";
        wide += "\n";
    }
    write_file(source(3, "300"), wide);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    pxRect(0, 0, 700, 40);
    EXPECT_EQ(Draw_Logo_Preview(-3, 20, 20), 1);
    pxFlsh();
    const std::vector<uint32_t> px = SheetTest::grab(0, 0, 700, 40);
    auto at = [&](int x, int y) { return px[size_t(y) * 701 + size_t(x)] & 0xFFFFFF; };
    const uint32_t white = at(5, 5);
    EXPECT_NE(at(20, 20), white);  // row 0 of the preview: rows 1..4
    EXPECT_NE(at(519, 21), white); // column 499, row 1
    EXPECT_EQ(at(520, 20), white); // column 500 not drawn
    EXPECT_EQ(at(20, 22), white);  // only two preview rows from eight
    EXPECT_EQ(at(20, 19), white);
}

} // namespace test_desklogo
