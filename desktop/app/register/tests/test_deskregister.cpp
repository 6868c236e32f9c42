// The desk register written back, the names a desk may take, the next free
// desk number, the desk data sheet (answered in the test's process), and
// the removal of a desk with its checks and questions.
#include "sheet_answer_util.h"

#include "demo_env_util.h"
#include "desk_test_util.h"
#include "desklist.h"
#include "deskmsg.h"
#include "deskreg.h"
#include "deskregister.h"
#include "start/desksel.h"
#include "deskstate.h"
#include "deskuser.h"
#include "qverpc.h"
#include "tools/desklogo.h"
#include "desk/desklayout.h"
#include "deskview.h"

#include "plat/process.h"

#include <sys/stat.h>

namespace test_deskregister {

namespace fs = std::filesystem;

const char* const NEW_SHEET = "neuer Schreibtisch";
const char* const OLD_SHEET = "bestehender Schreibtisch";
const char* const LOCKED = "Der Schreibtisch ist gesperrt";

std::string confirm_title() { return cp850("Vorsicht Löschaktion"); }

class DeskRegister : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(top_.ok());
        QVESetEnv("TROVDRIVES", ("C:=/;T:=" + top_.path()).c_str(), 1);
        QVESetEnv("TROVTOP", "T:\\", 1);
        QVESetEnv("TROVNET", nullptr, 1);
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        DESK.list_source = DESK_LIST_GLOBAL;
        Desk_Register_Hooks = DESK_REGISTER_HOOKS{};
        Get_RPC_Color(rpc_colours_);
    }
    void TearDown() override {
        // The lock sheet sets the picture colours: put back for the next case.
        Set_RPC_Color(rpc_colours_[0], rpc_colours_[1], rpc_colours_[2], rpc_colours_[3], rpc_colours_[4],
                      rpc_colours_[5], rpc_colours_[6]);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        Desk_Message_Sink = nullptr;
        Desk_Register_Hooks = DESK_REGISTER_HOOKS{};
        Desk_Choice_Hooks = DESK_CHOICE_HOOKS{};
        for (const char* v : {"TROVTOP", "TROVNET", "TROVDRIVES", "ZEDAZUR"}) QVESetEnv(v, nullptr, 1);
        DeskSheetTest::TearDown();
    }
    // Entries of DESK.list (or of another list) with their folders.
    static void add(DESK_ENTRY** list, const std::string& name, const std::string& path, int* count = nullptr) {
        Append_Desk_Entry(list, name.c_str(), path.c_str());
        if (count) ++*count;
    }
    // A desk folder USER.<n> in the installation with ROOT, and its entry.
    std::string desk(int n, const std::string& name, const std::string& desktop = "") {
        const std::string folder = top_ / ("USER." + std::to_string(n));
        fs::create_directories(folder + "/ROOT");
        fs::create_directories(folder + "/RAM");
        write_file(folder + "/ROOT/#DESKTOP", desktop);
        add(&DESK.list, name, "T:\\USER." + std::to_string(n), &DESK.count);
        return folder;
    }
    // The name typed into the desk data sheet's first field, then its OK
    // button clicked (the sheet stands at the screen's centre).
    static void type_name_and_confirm(const std::string& cp1252) {
        const int x1 = NPIXEL_X / 2 - 249, y1 = NPIXEL_Y / 2 - 182;
        const int x2 = x1 + 497, y2 = y1 + 364;
        SheetInput()
            .then(true)
            .click(x1 + 130, y1 + 70)
            .text(cp1252)
            .key("Return")
            .then(true)
            .click(x2 - 46 + 12, y2 - 36 + 10);
        answer_with({});
    }
    std::string golden(const std::string& name) {
        return read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskregister/" + name);
    }
    TempDir top_{"deskregister"};
    int rpc_colours_[7] = {};
};

// Names: the three refusals with their messages; blanks around a name and
// the entry's own name are accepted.
TEST_F(DeskRegister, NamesAreChecked) {
    desk(1, "Buero");
    desk(2, "Statik");
    DESK_ENTRY* own = Desk_List_Entry(0);
    struct Case {
        const char* name;
        const DESK_ENTRY* entry;
        int ok;
        std::string said;
    } cases[] = {
        {"", nullptr, 0, cp850("Der Name eines Schreibtisches muß aus|mindestens einem Buchstaben bestehen!")},
        {"    ", nullptr, 0, cp850("Der Name eines Schreibtisches muß aus|mindestens einem Buchstaben bestehen!")},
        {"Neu=Alt", nullptr, 0, "Der Name eines Schreibtisches darf|kein Gleichheitszeichen (=) enthalten!"},
        {"STATIK", nullptr, 0, "Es existiert bereits ein|Schreibtisch mit dem Namen|STATIK"},
        {" statik ", own, 0, "Es existiert bereits ein|Schreibtisch mit dem Namen|statik"},
        {"  Archiv  ", nullptr, 1, ""},
        {"BUERO", own, 1, ""},
    };
    for (const Case& c : cases) {
        desk_said().clear();
        EXPECT_EQ(Check_Desk_Name(c.entry, c.name), c.ok) << c.name;
        EXPECT_EQ(desk_said(), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said})
            << c.name;
    }
}

// The next number skips every number of both lists; it is read from the
// last component only.
TEST_F(DeskRegister, NextDeskNumber) {
    struct Case {
        std::vector<std::string> list, other;
        int next;
    } cases[] = {
        {{}, {}, 1},
        {{"T:\\USER.1", "T:\\USER.2", "T:\\USER.4"}, {}, 3},
        {{"T:\\USER.1", "T:\\USER.2", "T:\\USER.3"}, {}, 4},
        {{"T:\\USER.2", "T:\\USER.1"}, {"N:\\NETZ\\USER.3"}, 4},
        {{"T:\\x.4\\USER.2", "T:\\USER.1"}, {}, 3},
        {{"T:\\USER.1", "T:\\ARCHIV"}, {"N:\\USER.2"}, 3},
    };
    for (const Case& c : cases) {
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK.list = DESK.other = nullptr;
        for (const std::string& p : c.list) add(&DESK.list, "D", p);
        for (const std::string& p : c.other) add(&DESK.other, "D", p);
        EXPECT_EQ(Next_Desk_Number(), c.next) << ::testing::PrintToString(c.list);
    }
    EXPECT_EQ(Desk_Folder_Number("C:\\a.7\\USER.12\\"), 12);
    EXPECT_EQ(Desk_Folder_Number("C:\\USER.2\\ROOT"), 0);
    EXPECT_EQ(Desk_Folder_Number("C:\\USER.2x"), 0);
    EXPECT_EQ(Desk_Folder_Number("C:\\user.2"), 0);
}

// The register replaces the old file only when complete; when it cannot be
// written the old one stays and the warning names it.
TEST_F(DeskRegister, RegisterWrittenWhole) {
    desk(1, "  Buero ");
    desk(2, "Statik");
    const std::string def = top_ / "LOCATION.DEF";
    write_file(def, "alt=T:\\USER.9\n");
    fs::create_directories(def + ".NEU");
    EXPECT_EQ(Write_Desk_Register(), 0);
    EXPECT_EQ(read_file(def), "alt=T:\\USER.9\n");
    EXPECT_EQ(desk_said(),
              std::vector<std::string>{"WARNUNG:|Die Datei|T:\\LOCATION.DEF|kann nicht modifiziert werden!"});
    fs::remove(def + ".NEU");
    EXPECT_EQ(Write_Desk_Register(), 1);
    EXPECT_EQ(read_file(def), "Buero=T:\\USER.1\nStatik=T:\\USER.2\n");
    EXPECT_FALSE(fs::exists(def + ".NEU"));
}

// A new desk through the selection sheet's action: the name typed with
// blanks around it; the folder made from the prototype, USER.id and the
// register written (golden files), the entry selected.
TEST_F(DeskRegister, NewDeskFromPrototype) {
    desk(1, "Buero");
    const std::string proto = top_ / "WIN/USER";
    fs::create_directories(proto + "/ROOT");
    fs::create_directories(proto + "/TMP");
    fs::create_directories(proto + "/SPOOL");
    write_file(proto + "/ROOT/#DESKTOP", "");
    write_file(proto + "/RAM/DRAWER.DEF", "Schublade\n");
    QVESetEnv("ZEDAZUR", "T:\\WIN", 1);
    Install_Desk_Register_Operations();
    ASSERT_TRUE(Desk_Choice_Hooks.new_desk);
    type_name_and_confirm("  Neu");
    EXPECT_EQ(Desk_Choice_Hooks.new_desk(), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{NEW_SHEET});
    EXPECT_EQ(desk_said(), std::vector<std::string>{});
    ASSERT_EQ(DESK.count, 2);
    const DESK_ENTRY* e = Desk_List_Entry(1);
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->name, "Neu           ");
    EXPECT_STREQ(e->path, "T:\\USER.2");
    EXPECT_EQ(e->accessible, 1);
    EXPECT_EQ(DESK.selected, 1);
    const std::string made = top_ / "USER.2";
    EXPECT_EQ(read_file(made + "/RAM/DRAWER.DEF"), "Schublade\n");
    EXPECT_TRUE(fs::is_directory(made + "/TMP"));
    EXPECT_TRUE(fs::is_directory(made + "/SPOOL"));
    EXPECT_TRUE(fs::exists(made + "/ROOT/#DESKTOP"));
    EXPECT_EQ(read_file(made + "/USER.id"), golden("new-USER.id"));
    EXPECT_EQ(read_file(top_ / "LOCATION.DEF"), golden("new-LOCATION.DEF"));
    EXPECT_TRUE(looks(NEW_SHEET, "deskregister/new-desk.png"));
}

// Cancelled, or the prototype missing: nothing is written; a cancelled
// entry leaves the list, a failed one stays there, not accessible.
TEST_F(DeskRegister, NewDeskCancelledOrFailed) {
    desk(1, "Buero");
    answer_with({{NEW_SHEET, 12, ""}});
    EXPECT_EQ(New_Desk_Action(), 1);
    EXPECT_EQ(DESK.count, 1);
    EXPECT_FALSE(Desk_List_Entry(1));
    EXPECT_FALSE(fs::exists(top_ / "LOCATION.DEF"));

    QVESetEnv("ZEDAZUR", "T:\\FEHLT", 1);
    type_name_and_confirm("Zwei");
    EXPECT_EQ(New_Desk_Action(), 1);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"FEHLER|Kann Prototyp-Schreibtisch:|T:\\FEHLT\\USER|nicht finden!"});
    ASSERT_TRUE(Desk_List_Entry(1));
    EXPECT_EQ(Desk_List_Entry(1)->accessible, 0);
    EXPECT_FALSE(fs::exists(top_ / "USER.2"));
    EXPECT_FALSE(fs::exists(top_ / "LOCATION.DEF"));
}

// With "automatisch" off the browse button chooses the place: the desk
// folder is made there under the next number.
TEST_F(DeskRegister, NewDeskInChosenFolder) {
    desk(1, "Buero");
    const std::string proto = top_ / "WIN/USER";
    fs::create_directories(proto + "/ROOT");
    QVESetEnv("ZEDAZUR", "T:\\WIN", 1);
    fs::create_directories(top_ / "ANDERS");
    static std::string title;
    Desk_Register_Hooks.browse_for_folder = [](const char* t, char* folder, int size) {
        title = t;
        std::snprintf(folder, size_t(size), "T:\\ANDERS");
        return 1;
    };
    const int x1 = NPIXEL_X / 2 - 249, y1 = NPIXEL_Y / 2 - 182;
    SheetInput()
        .then(true)
        .click(x1 + 130, y1 + 70)
        .text("Extern")
        .key("Return")
        .then(true)
        .click(x1 + 116, y1 + 216)
        .then(true)
        .click(x1 + 464, y1 + 240)
        .then(true)
        .click(x1 + 497 - 46 + 12, y1 + 364 - 36 + 10);
    answer_with({});
    EXPECT_EQ(New_Desk_Action(), 1);
    EXPECT_EQ(title, cp850("Bitte Pfad für neuen Schreibtisch auswählen"));
    ASSERT_TRUE(Desk_List_Entry(1));
    EXPECT_STREQ(Desk_List_Entry(1)->path, "T:\\ANDERS\\USER.2");
    EXPECT_TRUE(fs::is_directory(top_ / "ANDERS/USER.2/ROOT"));
    EXPECT_EQ(desk_said(), std::vector<std::string>{});
}

// The next number's folder exists already (not registered): OK is grey and
// the sheet says so.
TEST_F(DeskRegister, ExistingFolderGreysOk) {
    desk(1, "Buero");
    fs::create_directories(top_ / "USER.2");
    answer_with({{NEW_SHEET, 12, ""}});
    EXPECT_EQ(New_Desk_Action(), 1);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    bool ok_grey = false;
    for (const PS_MEMBER& m : g_seen_sheets[0].members)
        if (m.return_code == 11 && m.activity < 0) ok_grey = true;
    EXPECT_TRUE(ok_grey);
    EXPECT_TRUE(looks(NEW_SHEET, "deskregister/folder-exists.png"));
    EXPECT_EQ(DESK.count, 1);
}

// An existing desk: its USER.id is read into the sheet and written back
// (golden), the register follows; the folder stays as it was.
TEST_F(DeskRegister, ExistingDeskDetails) {
    const std::string folder = desk(1, "Buero");
    write_file(folder + "/USER.id", "#NAME\n\xAE" "Buero\xAF\n#OWNER\n\xAE" "Anna\xAF\n\xAE" "Berg\xAF\n\xAE" "Statik\xAF\n");
    Install_Desk_Register_Operations();
    answer_with({{OLD_SHEET, 11, ""}});
    EXPECT_EQ(Desk_Choice_Hooks.rename_desk(0), 1);
    EXPECT_EQ(read_file(folder + "/USER.id"), golden("old-USER.id"));
    EXPECT_EQ(read_file(top_ / "LOCATION.DEF"), "Buero=T:\\USER.1\n");
    EXPECT_TRUE(looks(OLD_SHEET, "deskregister/old-desk.png"));
}

// Folders that are no desk of this installation's form are never removed.
TEST_F(DeskRegister, NonConformingDesksStay) {
    const std::string outside = top_ / "ELSE";
    fs::create_directories(outside + "/ROOT");
    fs::create_directories(top_ / "NOROOT/USER.4");
    fs::create_directories(top_ / "REAL/USER.6/ROOT");
    fs::create_directory_symlink(top_ / "REAL/USER.6", top_ / "USER.5");
    fs::create_directories(top_ / "LINKED/USER.7");
    fs::create_directory_symlink(outside, top_ / "LINKED/USER.7/ROOT");
    struct Case {
        const char* path;
        int check;
    } cases[] = {
        {"T:\\ELSE", DESK_REMOVAL_NOT_USER},
        {"USER.3", DESK_REMOVAL_NOT_ABSOLUTE},
        {"T:\\NOROOT\\USER.4", DESK_REMOVAL_NO_ROOT},
        {"T:\\USER.5", DESK_REMOVAL_MISSING},
        {"T:\\LINKED\\USER.7", DESK_REMOVAL_NO_ROOT},
        {"T:\\USER.8", DESK_REMOVAL_MISSING},
    };
    for (const Case& c : cases) {
        Free_Desk_List(DESK.list);
        DESK.list = nullptr;
        DESK.count = 0;
        add(&DESK.list, "Fremd", c.path, &DESK.count);
        desk_said().clear();
        char native[512];
        EXPECT_EQ(Check_Desk_Removal(c.path, native, sizeof native), c.check) << c.path;
        EXPECT_EQ(Delete_Desk(0), 0) << c.path;
        ASSERT_EQ(desk_said().size(), 1u) << c.path;
        EXPECT_EQ(desk_said()[0].rfind("QVE-internen Kenntnissen zufolge lautet|", 0), 0u) << c.path;
        EXPECT_NE(desk_said()[0].find(std::string("Fremd         ") + " " + c.path), std::string::npos);
        EXPECT_EQ(DESK.count, 1) << c.path;
    }
    EXPECT_TRUE(fs::exists(outside + "/ROOT"));
    EXPECT_TRUE(fs::exists(top_ / "REAL/USER.6/ROOT"));
    // The installation's top folder itself, even when named like a desk.
    const std::string user_top = top_ / "USER.9";
    fs::create_directories(user_top + "/ROOT");
    QVESetEnv("TROVTOP", "T:\\USER.9", 1);
    char native[512];
    EXPECT_EQ(Check_Desk_Removal("T:\\USER.9", native, sizeof native), DESK_REMOVAL_PROTECTED);
    EXPECT_TRUE(fs::exists(user_top + "/ROOT"));
}

// Programs started from the desk still run: the desk stays.
TEST_F(DeskRegister, RunningProcessesRefuse) {
    const std::string folder = desk(2, "Statik");
    static int refreshed, asked;
    refreshed = asked = 0;
    Desk_Register_Hooks.refresh_process_states = [] { ++refreshed; };
    Desk_Register_Hooks.desk_has_processes = [](int n) {
        asked = n;
        return n == 2 ? 1 : 0;
    };
    EXPECT_EQ(Delete_Desk(0), 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(desk_said(), std::vector<std::string>{cp850("Der ausgewählte Schreibtisch|kann nicht gelöscht "
                                                          "werden!||Auf dem Schreibtisch sind|noch Prozesse aktiv!")});
    EXPECT_TRUE(fs::exists(folder + "/ROOT"));
    EXPECT_EQ(DESK.count, 1);
}

// A foreign desk without objects goes unasked; one with objects asks, and
// stays when the answer is "abbrechen". A link inside a desk is removed,
// never what it points at.
TEST_F(DeskRegister, ForeignDesksAskOnlyWithObjects) {
    const std::string empty = desk(1, "Leer");
    const std::string full = desk(2, "Voll", "1 5 0000 0000 0000 10 10 7 AAAA \xAE" "Bauteil\xAF\n");
    const std::string keep = top_ / "KEEP";
    write_file(keep + "/wichtig.txt", "bleibt");
    fs::create_directory_symlink(keep, empty + "/ROOT/LINK");
    Install_Desk_Register_Operations();
    answer_with({});
    EXPECT_EQ(Desk_Choice_Hooks.delete_desk(0), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_EQ(read_file(keep + "/wichtig.txt"), "bleibt");
    EXPECT_EQ(read_file(top_ / "LOCATION.DEF"), "Voll=T:\\USER.2\n");

    answer_with({{confirm_title(), 2, ""}});
    EXPECT_EQ(Delete_Desk(0), 0);
    EXPECT_TRUE(fs::exists(full + "/ROOT/#DESKTOP"));
    answer_with({{confirm_title(), 1, ""}});
    EXPECT_EQ(Delete_Desk(0), 1);
    EXPECT_FALSE(fs::exists(full));
    EXPECT_EQ(DESK.count, 0);
    EXPECT_EQ(Current_Desk_Deleted, 0);
    EXPECT_TRUE(looks(confirm_title(), "deskregister/confirm.png"));
}

// The desk in use always asks, names itself so, and counts as deleted.
TEST_F(DeskRegister, DeskInUseAsks) {
    const std::string folder = desk(3, "Hier");
    std::snprintf(DESK.home, sizeof DESK.home, "T:\\USER.3");
    for (char* f : {DESK.root, DESK.temp, DESK.dram}) std::snprintf(f, DESK_PATH_MAX, "T:\\USER.3\\X");
    answer_with({{confirm_title(), 1, ""}});
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_EQ(Delete_Desk(0), 1);
    EXPECT_EQ(chdir(here), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{confirm_title()});
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Current_Desk_Deleted, 1);
    // No current desk any more: none of its folders is left to write to.
    EXPECT_EQ(DESK.home[0], 0);
    EXPECT_EQ(DESK.root[0], 0);
    EXPECT_EQ(DESK.temp[0], 0);
    EXPECT_EQ(DESK.dram[0], 0);
}

// The selection sheet's delete action: a foreign desk leaves the screen as
// it was; the desk in use empties the desk area around the sheet (filled,
// right and bottom edges in one colour, top and left in another), the
// sheet stays as it was, and the process table is brought up to date.
TEST_F(DeskRegister, DeletingTheDeskInUseEmptiesTheDeskArea) {
    DESKV = DESK_VIEW{};
    DESKV.scroll_area = -1;
    Compute_Desk_Geometry();
    const int l = DESKV.left, t = DESKV.top, r = DESKV.right - 1, b = DESKV.bottom - 1;
    ASSERT_GT(r - l, 400);
    ASSERT_GT(b - t, 300);
    const uint32_t fill = Get_PX_Pixel_Value(GetQVEColor(-1)), lower_right = Get_PX_Pixel_Value(GetQVEColor(-2)),
                   upper_left = Get_PX_Pixel_Value(GetQVEColor(-3)), before = 0x123456;
    ASSERT_NE(fill, lower_right);
    ASSERT_NE(fill, upper_left);
    ASSERT_NE(lower_right, upper_left);
    ScreenPixels::clear(before);
    desk(1, "Fremd");
    const std::string here_folder = desk(3, "Hier", "1 5 0000 0000 0000 10 10 7 AAAA \xAE" "B\xAF\n");
    std::snprintf(DESK.home, sizeof DESK.home, "T:\\USER.3");
    static int refreshed;
    refreshed = 0;
    Desk_Register_Hooks.refresh_process_states = [] { ++refreshed; };
    Desk_Register_Hooks.desk_has_processes = [](int) { return 0; };
    Install_Desk_Register_Operations();
    // The selection sheet's stand-in over the desk area.
    const int sx1 = l + 40, sy1 = t + 30, sx2 = sx1 + 200, sy2 = sy1 + 150;
    Define_Prop_Sheet(sx1, sy1, sx2, sy2, 1, 0, "Schreibtischauswahl", 2, 1);
    Activate_Prop_Sheet();
    pxFlsh();
    // (The sheet's box begins below the room of its title.)
    const std::vector<uint32_t> sheet = ScreenPixels::grab(sx1, sy1 + 10, sx2, sy2);

    answer_with({});
    EXPECT_EQ(Desk_Choice_Hooks.delete_desk(0), 1); // empty foreign desk, unasked
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(ScreenPixels::all(sx2 + 10, t, r, b, before));

    answer_with({{confirm_title(), 1, ""}});
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The wait message shows meanwhile (no message is expected).
    Desk_Message_Sink = nullptr;
    EXPECT_EQ(Desk_Choice_Hooks.delete_desk(0), 1);
    Desk_Message_Sink = record_desk_message;
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_FALSE(fs::exists(here_folder));
    EXPECT_EQ(DESK.home[0], 0);
    EXPECT_EQ(refreshed, 3); // before the deletion and after it
    EXPECT_EQ(ScreenPixels::grab(sx1, sy1 + 10, sx2, sy2), sheet);
    EXPECT_TRUE(ScreenPixels::all(sx2 + 10, t + 1, r - 1, b - 1, fill));
    EXPECT_TRUE(ScreenPixels::all(l + 1, sy2 + 10, r - 1, b - 1, fill));
    EXPECT_TRUE(ScreenPixels::all(l + 1, b, r, b, lower_right));
    EXPECT_TRUE(ScreenPixels::all(r, t + 1, r, b, lower_right));
    EXPECT_TRUE(ScreenPixels::all(l, t, r - 1, t, upper_left));
    EXPECT_TRUE(ScreenPixels::all(l, t, l, b - 1, upper_left));
    // Outside the desk area nothing changed.
    if (t > 0) {
        EXPECT_TRUE(ScreenPixels::all(l, t - 1, r, t - 1, before));
    }
    if (b + 1 < NPIXEL_Y) {
        EXPECT_TRUE(ScreenPixels::all(l, b + 1, r, b + 1, before));
    }
    // What the sheet covered is the emptied desk too.
    Undefine_Prop_Sheet();
    EXPECT_TRUE(ScreenPixels::all(l + 1, t + 1, r - 1, b - 1, fill));
    EXPECT_EQ(DESK.count, 0);
    clear_desk_view();
}

// A network desk locked by another workstation asks only through the lock
// sheet: kept when the lock stays, removed without a further question when
// it is lifted.
TEST_F(DeskRegister, LockedNetworkDesk) {
    QVESetEnv("TROVNET", "ws1", 1);
    const std::string folder = desk(4, "Netz", "1 5 0000 0000 0000 10 10 7 AAAA \xAE" "B\xAF\n");
    write_file(folder + "/LOCKFILE", "ws2\n");
    answer_with({{LOCKED, 3, ""}});
    EXPECT_EQ(Delete_Desk(0), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{LOCKED});
    EXPECT_TRUE(fs::exists(folder + "/LOCKFILE"));
    answer_with({{LOCKED, 4, ""}, {LOCKED, 2, ""}});
    desk_said().clear();
    EXPECT_EQ(Delete_Desk(0), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{LOCKED});
    EXPECT_FALSE(fs::exists(folder));
}

// The demo installation: its prototype desk (ROOT with an empty folder
// index, RAM with the drawer, TMP, SPOOL) makes a new desk; its logo
// medium offers two logos.
TEST_F(DeskRegister, DemoPrototypeAndLogoMedium) {
    const std::string demo = top_ / "demo";
    ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                            top_ / "make_demo.txt"),
              "");
    const std::string proto = demo + "/TROV/WIN/USER";
    EXPECT_EQ(read_file(proto + "/ROOT/#DESKTOP"), "");
    for (const char* d : {"/RAM", "/TMP", "/SPOOL"}) EXPECT_TRUE(fs::is_directory(proto + d)) << d;
    EXPECT_TRUE(fs::exists(proto + "/RAM/DRAWER.DEF"));
    EXPECT_TRUE(fs::exists(demo + "/TROV/USER.1/ROOT"));
    EXPECT_FALSE(fs::exists(demo + "/TROV/1"));

    QVESetEnv("TROVDRIVES", ("C:=/;T:=" + top_.path() + ";D:=" + demo + "/TROV").c_str(), 1);
    QVESetEnv("TROVTOP", "D:\\", 1);
    QVESetEnv("ZEDAZUR", "D:\\WIN", 1);
    add(&DESK.list, "Neu", "D:\\USER.3", &DESK.count);
    EXPECT_EQ(Clone_Prototype_Desk(Desk_List_Entry(0)), 1);
    EXPECT_EQ(read_file(demo + "/TROV/USER.3/RAM/DRAWER.DEF"), read_file(proto + "/RAM/DRAWER.DEF"));
    EXPECT_EQ(read_file(demo + "/TROV/USER.3/ROOT/#DESKTOP"), "");
    // A second clone into the same folder is refused, the folder kept.
    EXPECT_EQ(Clone_Prototype_Desk(Desk_List_Entry(0)), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{cp850("FEHLER|Das für den neuen Schreibtisch|vorgesehene "
                                                          "Verzeichnis|D:\\USER.3|existiert bereits!")});
    EXPECT_TRUE(fs::exists(demo + "/TROV/USER.3/RAM/DRAWER.DEF"));

    EXPECT_TRUE(fs::exists(demo + "/LOGOS/DESCRIPT"));
    Logo_State = LOGO_STATE{};
    ASSERT_EQ(Find_Logo_Files((demo + "/LOGOS/FIRMA").c_str()), 1);
    EXPECT_EQ(Logo_State.new_count, 2);
    for (int i : {1, 2})
        for (const char* r : {".300", ".360", ".180"})
            EXPECT_TRUE(fs::exists(demo + "/LOGOS/FIRMA" + std::to_string(i) + r)) << i << r;
}

} // namespace test_deskregister
