// Creating, pasting and moving objects on a desk of the test's own: the
// free-space limit, a new project's folder, index and id, a new
// component's symbol file and history, pasting a marked copy with its
// chosen categories, drops past the layout and on the storage panel, and
// the plan entry of a component whose plans are compressed.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "deskcopy.h"
#include "deskcreate.h"
#include "deskdelete.h"
#include "desk/deskdispatch.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"
#include "namesheets.h"

#include "plat/text.h"
#include "qvedatapath.h"
#include "qveenv.h"
#include "qvemenu.h"

#include <unistd.h>

namespace deskcreate_test {

namespace fs = std::filesystem;

// The values the hooks work with are globals because a lambda with captures cannot be stored as a
// plain function pointer. SetUp gives them their defaults again before each test.
double g_free = 5e9;
int g_drop_x, g_drop_y;       // screen drop of the next placement
// What the sheet hooks were called with, in order.
std::vector<std::string> g_did;
int g_class = 7;

// Builds a private desk with one component, AAAA, and replaces the dialogs, the free-space query,
// the placement and the clock by hooks with fixed answers. The desk state, the class table and the
// working directory are shared by the whole process, so TearDown has to put them back.
class DeskCreate : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        // A fatal failure in the base class's SetUp only leaves that function; without this check
        // the set-up would go on with a broken base.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        home_ = desk_ / "USER.1";
        root_ = home_ + "/ROOT";
        fs::create_directories(root_);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        QVESetEnv("HOME", home_.c_str(), 1);
        // 41 is the last id given out, so the first object a test creates gets 42.
        write_file(home_ + "/MAXOID.NUM", "41\n");
        Read_Max_Oid();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        // Must run after the view is reset and before the drop point below, which is measured from
        // DESKV.left and DESKV.top.
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        g_did.clear();
        g_free = 5e9;
        g_class = 7;
        // 300 and 200 from the desk's corner, which is why new objects are expected at x 300 and y
        // 200.
        g_drop_x = DESKV.left + 300, g_drop_y = DESKV.top + 200;
        Desk_Create_Hooks = DESK_CREATE_HOOKS{};
        Desk_Create_Hooks.free_bytes = [](const char*) { return g_free; };
        // Stands in for the user's placing of the object: gives the screen position of the drop
        // and 1 for placed.
        Desk_Create_Hooks.place = [](DESKTOP_OBJECT*, int* x, int* y) {
            *x = g_drop_x, *y = g_drop_y;
            return 1;
        };
        Desk_Create_Hooks.project_sheet = [] { g_did.push_back(std::string("project_sheet ") + Active_Desk_Object->name); };
        Desk_Create_Hooks.component_sheet = [](int t) { g_did.push_back("component_sheet " + std::to_string(t)); };
        // The text differs from the class name "Klasse" on purpose of the checks: the history line
        // must carry what the chooser returned.
        Desk_Create_Hooks.choose_class = [](char* text) {
            std::snprintf(text, 33, "%s", "Träger");
            return g_class;
        };
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        // 1583053500 is Sunday, 1 March 2020, 09:05 UTC, the time the history lines are compared
        // with.
        History_Clock = [] { return int64_t(1583053500); };
        // register_class overwrites the first entry and the count, so both are saved here for
        // TearDown.
        saved_count_ = Program_Class_Count;
        std::memcpy(saved_, Program_Class_Table, sizeof saved_);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        // One index line: kind 1, class 7, three hexadecimal words of which the last is the state,
        // position 10, 10, id 17, the file name and the display name between its marks.
        write_file(root_ + "/#DESKTOP", cp850("1 7 0000 0000 0000 10 10 17 AAAA «Erstes»\n"));
        write_file(root_ + "/AAAA.QVE", "x");
        Read_Desktop_Index();
    }
    void TearDown() override {
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Desk_Create_Hooks = DESK_CREATE_HOOKS{};
        History_Clock = nullptr;
        // A copy mark is kept outside the desk state, and a failed paste may leave one for the
        // next test.
        Clear_Copy_Mark();
        Program_Class_Count = saved_count_;
        std::memcpy(Program_Class_Table, saved_, sizeof saved_);
        DESK = DESK_STATE{};
        // Leaves the temporary folder before desk_, destroyed after TearDown, removes it.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    // Searches the open folder's list by file name; null means that no such object was made, which
    // the refusal checks rely on.
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // Class 7 with two categories: DAT (*.DAT) and ERG (_@.ERG).
    PROGRAM_CLASS* register_class() {
        // Static, because the class table keeps pointers to the patterns and categories after this
        // function returns.
        static CATEGORY_PATTERN dat{".DAT", nullptr}, erg{"_@.ERG", nullptr};
        static DATA_CATEGORY cats[2];
        // The position in the array is the bit in the masks: DAT is 1, ERG is 2, both together 3.
        cats[0] = DATA_CATEGORY{1, "DAT", "Daten", &dat};
        cats[1] = DATA_CATEGORY{1, "ERG", "Ergebnisse", &erg};
        PROGRAM_CLASS& c = Program_Class_Table[0];
        // Clears what the entry held before, so the class starts without menus or default entries.
        c = PROGRAM_CLASS{};
        c.class_no = 7;
        c.category_count = 2;
        std::snprintf(c.class_name, sizeof c.class_name, "Klasse");
        c.categories = cats;
        Program_Class_Count = 1;
        return &c;
    }
    TempDir desk_{"deskcreate"};
    std::string home_, root_;
    int saved_count_ = 0;
    PROGRAM_CLASS saved_[PROGRAM_CLASS_MAX];
};

// Checks both sides of the limit: exactly 1000000 free bytes are refused, 1000001 are enough.
// Project and component are refused with one message each.
TEST_F(DeskCreate, FreeSpaceLimit) {
    g_free = 1000000;
    New_Project_Menu();
    New_Component();
    // AAAA is still the only object in the list.
    EXPECT_EQ(DESKV.head->next, nullptr);
    ASSERT_EQ(desk_said().size(), 2u);
    EXPECT_EQ(desk_said()[0], cp850("|1000000 Byte freier Speicher auf Laufwerk C:||Die zur Zeit verfügbare "
                                    "Plattenkapazität|ist zu klein, um die ausgewählte Funktion|ausführen zu können"));
    // A refused creation must not use up an id.
    EXPECT_EQ(read_file(home_ + "/MAXOID.NUM"), "41\n");
    g_free = 1000001;
    New_Project_Menu();
    EXPECT_NE(listed("AAAB"), nullptr);
}

TEST_F(DeskCreate, NewProject) {
    New_Project_Menu();
    DESKTOP_OBJECT* o = listed("AAAB");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, 2);
    EXPECT_EQ(o->sub, 1);
    EXPECT_EQ(o->id, 42);
    EXPECT_EQ(o->x, 300);
    EXPECT_EQ(o->y, 200);
    EXPECT_STREQ(o->display_name, "Projekt");
    // The hook reads the name from Active_Desk_Object, so this also shows that the new project was
    // made active before its sheet opened.
    EXPECT_EQ(g_did, std::vector<std::string>{"project_sheet AAAB"});
    EXPECT_TRUE(fs::is_directory(root_ + "/AAAB"));
    // The folder gets an empty index at once, not a missing one.
    EXPECT_EQ(read_file(root_ + "/AAAB/#DESKTOP"), "");
    EXPECT_EQ(read_file(home_ + "/MAXOID.NUM"), "42\n");
    // The project's own file holds the same kind of line as the index: kind 2, sub 1, the drop
    // position, id 42.
    EXPECT_EQ(read_file(root_ + "/AAAB.QVE"), cp850("2 1 0000 0000 0000 300 200 42 AAAB «Projekt»\n"));
    EXPECT_NE(read_file(root_ + "/#DESKTOP").find(cp850("AAAB «Projekt»")), std::string::npos);
}

TEST_F(DeskCreate, NewComponent) {
    // Layers: the symbol file written as the desk reads it.
    write_file(desk_ / "STD.MSK", mask_text({{4, "00ff"}, {0, "ff00"}}));
    // The desk takes a new component's symbol from this path.
    std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s", (desk_ / "STD.MSK").c_str());
    register_class();
    New_Component();
    DESKTOP_OBJECT* o = listed("AAAB");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->class_entry, &Program_Class_Table[0]);
    EXPECT_EQ(o->id, 42);
    EXPECT_EQ(g_did, std::vector<std::string>{"component_sheet 1"});
    std::string want;
    // The layered symbol is rewritten rather than copied: 256 words a layer, each followed by a
    // blank, with leading zeros dropped, so "00ff" comes out as "ff".
    for (auto [colour, word] : {std::pair{4, "ff"}, std::pair{0, "ff00"}}) {
        want += "\n" + std::to_string(colour) + "\n";
        for (int i = 0; i < 256; ++i) want += std::string(word) + " ";
    }
    EXPECT_EQ(read_file(root_ + "/AAAB.MSK"), want);
    // The clock hook fixes the date, and the class text comes from the chooser hook, not from the
    // class table.
    EXPECT_EQ(read_file(root_ + "/AAAB.HIS"), "So 01.03.2020 (09:05) - als Träger erzeugt\n");
    EXPECT_EQ(read_file(home_ + "/MAXOID.NUM"), "42\n");
    EXPECT_NE(read_file(root_ + "/AAAB.QVE").find("1 7 0000 0000 0000 300 200 42 AAAB"), std::string::npos);
    // A picture symbol is copied byte for byte; class 0 has no template.
    const std::string bm = std::string("BM\x00\x01\r\n\x1a", 7) + std::string(300, '\xee');
    // The bytes include a null, a line end and 0x1A, which a copy made as text or as a C string
    // could change; the explicit length 7 keeps the null from ending the literal early.
    write_file(desk_ / "STD.MSK", bm);
    g_class = 0;
    g_did.clear();
    New_Component();
    EXPECT_EQ(read_file(root_ + "/AAAC.MSK"), bm);
    EXPECT_EQ(g_did, std::vector<std::string>{"component_sheet 0"});
    // A cancelled choice makes nothing.
    g_class = -1;
    New_Component();
    EXPECT_EQ(listed("AAAD"), nullptr);
    // Two components were made, 42 and 43; the cancelled one took no id.
    EXPECT_EQ(read_file(home_ + "/MAXOID.NUM"), "43\n");
}

// Pastes three times from the same source: input data only, both categories with the results
// compressed, and with the symbol file missing.
TEST_F(DeskCreate, Paste) {
    PROGRAM_CLASS* c = register_class();
    const std::string src = root_ + "/SRCF";
    // The source has its results both loose and as an archive, so the checks can tell which of the
    // two was copied.
    write_file(src + "/ABCD.MSK", "0\n");
    write_file(src + "/ABCD.DAT", "daten");
    write_file(src + "/ABCD_1.ERG", "ergebnis");
    write_file(src + "/ABCD_ERG.#C#", "archiv");
    DESKTOP_OBJECT s{};
    std::snprintf(s.name, sizeof s.name, "ABCD");
    std::snprintf(s.display_name, sizeof s.display_name, "Quelle");
    s.class_entry = c;
    s.compressed_mask = 3;
    s.changed_mask = 3;
    s.id = 5;
    // Only the input data chosen; the compressed mark follows the choice.
    Set_Copy_Mark(&s, src.c_str(), 1);
    // Changes the source after it was marked; from here the compressed state to be pasted is the
    // one set in Copy_Mark.
    s.compressed_mask = 0;
    Copy_Mark.compressed_mask = 2;
    Paste_Component();
    DESKTOP_OBJECT* o = listed("AAAB");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(read_file(root_ + "/AAAB.DAT"), "daten");
    // Results were not chosen, so neither the loose file nor the archive may arrive.
    EXPECT_FALSE(fs::exists(root_ + "/AAAB_1.ERG"));
    EXPECT_FALSE(fs::exists(root_ + "/AAAB_ERG.#C#"));
    EXPECT_EQ(read_file(root_ + "/AAAB.MSK"), "0\n");
    // The compressed bits are limited to the choice: 2 & 1 is 0.
    EXPECT_EQ(o->compressed_mask, 0);
    // The changed bits are limited in the same way: 3 & 1 is 1.
    EXPECT_EQ(o->changed_mask, 1);
    // The source's sub is 0, so the 7 comes from its class entry.
    EXPECT_EQ(o->sub, 7);
    // The copy gets an id of its own, not the source's 5.
    EXPECT_EQ(o->id, 42);
    EXPECT_STREQ(o->display_name, "Quelle");
    // A successful paste uses up the mark, which is why it is set again for the next one.
    EXPECT_EQ(Copy_Is_Marked(), 0);
    EXPECT_EQ(read_file(root_ + "/AAAB.HIS"), "So 01.03.2020 (09:05) - aus Kopie von 'Quelle' erzeugt\n");
    EXPECT_EQ(read_file(home_ + "/MAXOID.NUM"), "42\n");
    EXPECT_TRUE(desk_said().empty());
    // Both categories, the results compressed: the archive copied.
    Set_Copy_Mark(&s, src.c_str(), 3);
    // Set after Set_Copy_Mark, because the source's own compressed mask is 0 by now.
    Copy_Mark.compressed_mask = 2;
    Paste_Component();
    EXPECT_EQ(read_file(root_ + "/AAAC.DAT"), "daten");
    EXPECT_EQ(read_file(root_ + "/AAAC_ERG.#C#"), "archiv");
    // The loose result file is in the source folder, but for a compressed category only the
    // archive counts.
    EXPECT_FALSE(fs::exists(root_ + "/AAAC_1.ERG"));
    // With both categories chosen the bit survives: 2 & 3 is 2.
    EXPECT_EQ(listed("AAAC")->compressed_mask, 2);
    // A source whose symbol cannot be copied: nothing made.
    fs::remove(src + "/ABCD.MSK");
    Set_Copy_Mark(&s, src.c_str(), 1);
    Paste_Component();
    EXPECT_EQ(listed("AAAD"), nullptr);
    ASSERT_FALSE(desk_said().empty());
    EXPECT_EQ(desk_said().back(), "Die Kopie kann nicht|erzeugt werden!");
}

TEST_F(DeskCreate, MoveAndDrop) {
    DESKTOP_OBJECT* o = listed("AAAA");
    // The largest x allowed is 800 - 64 - 6 = 730: the layout's width less the object's width and
    // a margin.
    DESKV.layout_width = 800;
    struct { int drop_x; int want_x; } cases[] = {
        {DESKV.left + 200, 200}, {DESKV.left + 800 - 64 - 6, 800 - 64 - 6}, {DESKV.left + 800 - 64 - 5, 800 - 64 - 6},
        {DESKV.left + 790, 800 - 64 - 6}};
    // Drops at 200 and 730 stay as they are; 731 and 790 are pulled back to 730.
    for (auto& c : cases) {
        g_drop_x = c.drop_x;
        Active_Desk_Object = o;
        Move_Desk_Object();
        EXPECT_EQ(o->x, c.want_x) << c.drop_x;
        EXPECT_EQ(o->y, 200);
    }
    // The move reaches the object's file too, with the last clamped position and the unchanged id
    // 17.
    EXPECT_NE(read_file(root_ + "/AAAA.QVE").find(" 730 200 17 AAAA"), std::string::npos);
    // The Auftakt tool dropped on the storage panel stays with the message.
    Set_Storage_Panel_Width(200);
    DESKV.panel_open = 1;
    // The panel's left edge used for the drop below comes from this new computation.
    Compute_Desk_Geometry();
    // Only sub is changed here, so the refusal depends on this number and not on the kind.
    o->sub = 902;
    const int old_x = o->x;
    g_drop_x = DESKV.panel_left + 20;
    // Static, so that the hook's lambda can count without a capture.
    static int stored;
    stored = 0;
    Desk_Create_Hooks.put_into_storage = [](DESKTOP_OBJECT*) { return ++stored, 1; };
    Active_Desk_Object = o;
    Move_Desk_Object();
    EXPECT_EQ(o->x, old_x);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Das Auftakt-Werkzeug kann nicht nach|Ablage / M\x81lleimer / USB-Stick|verschoben werden.");
    EXPECT_EQ(stored, 0);
    // Another component goes into the storage tab.
    o->sub = 7;
    Active_Desk_Object = o;
    // The drop point is the same as before; only the class differs, and now the storage hook is
    // called.
    Move_Desk_Object();
    EXPECT_EQ(stored, 1);
    Set_Storage_Panel_Width(0);
}

TEST_F(DeskCreate, PlanMenu) {
    // The index was read in SetUp, before this class was registered, so AAAA is still unbound for
    // the first part.
    register_class();
    DESKTOP_OBJECT* o = listed("AAAA");
    static int started;
    started = 0;
    // Returns 1 for a started process; the count shows whether Plan_Menu got that far.
    Desk_Create_Hooks.start_object_process = [](DESKTOP_OBJECT*, const char* program, const char* title) {
        EXPECT_EQ(std::string(title), "QVE-PLANSCHAU (PLANBEARBEITUNG)");
        EXPECT_NE(std::string(program).find("Planschau"), std::string::npos);
        return ++started, 1;
    };
    // Without a class: the message.
    Active_Desk_Object = o;
    Plan_Menu();
    EXPECT_EQ(started, 0);
    ASSERT_EQ(desk_said().size(), 1u);
    // rfind with position 0 tests only the beginning of the message.
    EXPECT_EQ(desk_said()[0].rfind("UNBEKANNTE PROBLEMKLASSE", 0), 0u);
    o->class_entry = &Program_Class_Table[0];
    write_file(root_ + "/AAAA_PLT.#C#", "c");
    // The archive on disk is enough to stop the start with a message, although this class has no
    // category for plans.
    Plan_Menu();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(desk_said().size(), 2u);
    fs::remove(root_ + "/AAAA_PLT.#C#");
    Plan_Menu();
    EXPECT_EQ(started, 1);
    // The started plan program leaves state 5 on the object, and the line below finds it as 0005
    // in its file.
    EXPECT_EQ(o->state, 5);
    EXPECT_NE(read_file(root_ + "/AAAA.QVE").find("1 7 0000 0000 0005"), std::string::npos);
    Active_Desk_Object = nullptr;
}

// The component menu from the object's class: the class's menus or single
// entries behind "Berechnung" and "Druckausgabe" (run directly with the
// class's data path set), the fixed print entry of class 0, the template
// row grey for "DETAILS", rows of keys the desk has no operation for grey.
TEST_F(DeskCreate, ComponentMenus) {
    PROGRAM_CLASS* c = register_class();
    // The folder name turns up in the data path, which is how the hooks notice that the class's
    // path was set during a call.
    std::snprintf(c->folder, sizeof c->folder, "TRAEGER");
    fs::create_directories(desk_ / "EXEC/TRAEGER/DATA");
    QVESetEnv("EXEC", (desk_ / "EXEC").c_str(), 1);
    // Static, so that the hooks' lambdas can compare with the menu's address without a capture.
    static QVE_MENUE_ITEM work_items[1];
    static QVE_MENUE work_menu{};
    work_menu.n = 1, work_menu.items = work_items;
    static MENU_EXEC_ENTRY print{0, MENU_KIND_PROGRAM, 0, "trdruck"}, details{0, MENU_KIND_PROGRAM, 0, "DETAILS"};
    c->service_menu = &work_menu;
    c->default_print = &print;
    // The rows are active only for keys that have an operation, so these actions must be installed
    // before a menu is prepared.
    Install_Desk_Dispatch();
    Install_Desk_Object_Actions();
    Install_Name_Sheet_Actions();
    Install_Desk_Create_Actions();
    static std::vector<std::string> done;
    done.clear();
    // Notes which menu would open instead of opening it: the class's own by its address, the
    // component menu by having more than two rows.
    Desk_Create_Hooks.show_menu = [](QVE_MENUE* m) {
        char path[256] = "";
        Get_QVE_Data_Path(path, sizeof path);
        done.push_back(std::string(m == &work_menu ? "work menu" : m->n > 2 ? "component menu" : "other menu") +
                       (std::strstr(path, "TRAEGER") ? " +path" : ""));
        return 0;
    };
    // The entry must also be in MENUE_EXEC_DATA when it runs. The number recorded is 1 for a
    // direct call and 0 for one from a menu row.
    Desk_Create_Hooks.run_menu_entry = [](MENU_EXEC_ENTRY* e, int direct) {
        char path[256] = "";
        Get_QVE_Data_Path(path, sizeof path);
        EXPECT_EQ(MENUE_EXEC_DATA, e);
        done.push_back(std::string("run ") + e->program + " " + std::to_string(direct) +
                       (std::strstr(path, "TRAEGER") ? " +path" : ""));
    };
    DESKTOP_OBJECT* o = listed("AAAA");
    // Lists the rows as the user sees them, converted from code page 850, with a mark on the grey
    // ones.
    auto rows = [](QVE_MENUE* m) {
        std::vector<std::string> r;
        for (int i = 0; i < m->n; ++i)
            r.push_back(plat_cp850_to_utf8(m->items[i].text) + (m->items[i].active ? "" : " (grau)"));
        return r;
    };
    // Opens the menu for one of three calls (1 Berechnung, 2 Druckausgabe, 3 the whole menu) and
    // checks afterwards that the class's data path was taken back.
    auto run = [&](int which) {
        done.clear();
        Active_Desk_Object = o;
        Show_Component_Menu(which);
        // Starts with "x", so the comparison fails if the call leaves the buffer untouched.
        char path[256] = "x";
        Get_QVE_Data_Path(path, sizeof path);
        EXPECT_STREQ(path, "") << which;
        return done;
    };

    // Class 7, bound: a work menu and a single print entry.
    o->class_entry = c;
    QVE_MENUE* m = Prepare_Component_Menu(o);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Berechnung", "Druckausgabe", "Planerstellung", "kopieren",
                                                 "Datenzustand (grau)", "als Vorlage speichern",
                                                 "als Paket versenden (grau)", "löschen", "Sonstiges"}));
    // The class's own menu is hooked in as the submenu, not a copy of it.
    EXPECT_EQ(m->items[0].sub, &work_menu);
    EXPECT_EQ(rows(m->items[8].sub),
              (std::vector<std::string>{"Bezeichnung bearbeiten", "Bemerkungen bearbeiten (grau)",
                                        "Geschichtsverlauf einsehen", "Problemklasse ändern",
                                        "in externes Bauteil umwandeln (grau)"}));
    EXPECT_EQ(run(1), std::vector<std::string>{"work menu +path"});
    EXPECT_EQ(run(2), std::vector<std::string>{"run trdruck 1 +path"});
    EXPECT_EQ(run(3), std::vector<std::string>{"component menu +path"});
    // Button 23: the "Sonstiges" part alone.
    static QVE_MENUE* shown_misc;
    shown_misc = nullptr;
    Desk_Create_Hooks.show_menu = [](QVE_MENUE* shown) { return shown_misc = shown, 0; };
    Active_Desk_Object = o;
    EXPECT_EQ(Dispatch_Desk_Code(23), 1);
    EXPECT_EQ(shown_misc, m->items[8].sub);
    // The recording hook is put back, as the one before it only remembered the menu.
    Desk_Create_Hooks.show_menu = [](QVE_MENUE* shown) {
        char path[256] = "";
        Get_QVE_Data_Path(path, sizeof path);
        done.push_back(std::string(shown == &work_menu ? "work menu" : shown->n > 2 ? "component menu" : "other menu") +
                       (std::strstr(path, "TRAEGER") ? " +path" : ""));
        return 0;
    };
    // The single print entry chosen from the menu is not a direct call.
    done.clear();
    // Does what the menu does on a choice: the row's function finds its data in MENUE_EXEC_DATA,
    // so that is set before the call.
    MENUE_EXEC_DATA = m->items[1].data;
    m->items[1].fct();
    EXPECT_EQ(done, std::vector<std::string>{"run trdruck 0"});
    // A menu row runs its key through the desk's dispatch.
    Desk_Create_Hooks.start_object_process = [](DESKTOP_OBJECT*, const char*, const char*) {
        return done.push_back("Planschau"), 1;
    };
    done.clear();
    Active_Desk_Object = o;
    MENUE_EXEC_DATA = m->items[2].data;
    m->items[2].fct();
    EXPECT_EQ(done, std::vector<std::string>{"Planschau"});
    // Starting the plan program changed the state; the menus below are prepared for an idle object
    // again.
    o->state = 0;

    // The class's service is DETAILS: no template.
    c->default_service = &details;
    // Without a service menu the class's single default entry is used.
    c->service_menu = nullptr;
    m = Prepare_Component_Menu(o);
    // Row 5 is "als Vorlage speichern".
    EXPECT_EQ(m->items[5].active, 0);
    EXPECT_EQ(run(1), std::vector<std::string>{"run DETAILS 1 +path"});

    // Class 0: no "Berechnung"; "Druckausgabe" runs the fixed entry.
    c->class_no = 0;
    c->default_service = nullptr;
    c->default_print = nullptr;
    m = Prepare_Component_Menu(o);
    EXPECT_EQ(m->items[0].active, 0);
    EXPECT_EQ(m->items[1].active, 1);
    // With "Berechnung" grey, the direct call opens and runs nothing.
    EXPECT_EQ(run(1), std::vector<std::string>{});
    EXPECT_EQ(run(2), std::vector<std::string>{"run _PRINT_KVL_FILE 1 +path"});

    // Unbound (its program gone): neither row; nothing but components.
    o->class_entry = nullptr;
    m = Prepare_Component_Menu(o);
    // The sum is 0 only when both rows are grey.
    EXPECT_EQ(m->items[0].active + m->items[1].active, 0);
    EXPECT_EQ(run(2), std::vector<std::string>{});
    o->kind = DESK_KIND_FOLDER;
    EXPECT_EQ(Prepare_Component_Menu(o), nullptr);
    o->kind = DESK_KIND_COMPONENT;
    Active_Desk_Object = nullptr;
    // The environment outlives the test, so the path into the temporary folder is taken out.
    QVESetEnv("EXEC", "", 1);
}

} // namespace deskcreate_test
