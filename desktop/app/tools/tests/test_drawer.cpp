// The drawer read from a desk of the test's own: the desk's DRAWER.DEF
// merged with the installation's prototype and the program tools of the
// registry (a kind-5 entry without its tool dropped, a tool missing from
// the file at its definition's place, another kind under a tool's name
// made a tool, a prototype entry leaving the desk's own alone, the desk's
// #KVLHEAD dropped, the Profilwart text), written back and read again;
// no desk file, and a damaged one read as far as it goes.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "desk/deskdispatch.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskmsg.h"
#include "deskview.h"
#include "drawer.h"
#include "desktools.h"
#include "progreg.h"

#include "plat/clock.h"
#include "qveenv.h"

#include <unistd.h>

namespace drawer_test {

namespace fs = std::filesystem;

class Drawer : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        dram_ = dir_ / "USER.1/RAM";
        fs::create_directories(dram_);
        fs::create_directories(dir_ / "ZEDAZUR/USER/RAM");
        fs::create_directories(dir_ / "EXEC/TRAEGER/DATA");
        fs::create_directories(dir_ / "EXEC/STUETZE");
        fs::create_directories(dir_ / "DATA");
        write_file(dir_ / "DATA/QUESTION.MSK", mask_text({{0, "ffff"}}));
        write_file(dir_ / "DATA/STUETZE.MSK", mask_text({{5, "00ff"}}));
        write_file(dir_ / "EXEC/TRAEGER/DATA/TRAEGER.MSK", mask_text({{4, "f0f0"}, {0, "0f0f"}}));
        QVESetEnv("DRAM", dram_.c_str(), 1);
        QVESetEnv("ZEDAZUR", (dir_ / "ZEDAZUR").c_str(), 1);
        QVESetEnv("EXEC", (dir_ / "EXEC").c_str(), 1);
        QVESetEnv("DATA", (dir_ / "DATA").c_str(), 1);
        clear_desk_view();
        saved_count_ = Program_Class_Count;
        std::memcpy(saved_, Program_Class_Table, sizeof saved_);
        // Class 7 of the folder TRAEGER (its own DATA folder), class 8 of
        // STUETZE (its symbol in the installation's DATA).
        Program_Class_Count = 2;
        Program_Class_Table[0] = PROGRAM_CLASS{};
        Program_Class_Table[0].class_no = 7;
        std::snprintf(Program_Class_Table[0].folder, 13, "TRAEGER");
        std::snprintf(Program_Class_Table[0].mask_file, 35, "TRAEGER.MSK");
        Program_Class_Table[1] = PROGRAM_CLASS{};
        Program_Class_Table[1].class_no = 8;
        std::snprintf(Program_Class_Table[1].folder, 13, "STUETZE");
        std::snprintf(Program_Class_Table[1].mask_file, 35, "STUETZE.MSK");
        // Their "#DRAWER" lines (the kind is read and ignored).
        tool_line(0, cp850("0 100 110 TRTOOL  «Träger|C:TRAEGER»\n"));
        tool_line(1, cp850("3 120 130 STTOOL «Stütze|C:STUETZE» rest\n"));
        // The drawer reads the entries' symbols in DATA.
        ASSERT_EQ(chdir((dir_ / "DATA").c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        Free_Program_Tools();
        Program_Class_Count = saved_count_;
        std::memcpy(Program_Class_Table, saved_, sizeof saved_);
        for (const char* v : {"DRAM", "ZEDAZUR", "EXEC", "DATA", "HOME"}) QVESetEnv(v, nullptr, 1);
        Drawer_Hooks = DRAWER_HOOKS{};
        Desk_Message_Sink = nullptr;
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    static int tool_line(int index, const std::string& line) {
        FILE* f = fmemopen(const_cast<char*>(line.data()), line.size(), "rb");
        const int n = Read_Drawer_Tool_Entry(f, index);
        std::fclose(f);
        return n;
    }
    // The list as "name kind x y sub text", one an entry.
    static std::vector<std::string> entries() {
        std::vector<std::string> v;
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            v.push_back(std::string(o->name) + " " + std::to_string(o->kind) + " " + std::to_string(o->x) + " " +
                        std::to_string(o->y) + " " + std::to_string(o->sub) + " " + o->display_name);
        return v;
    }
    static const DESKTOP_OBJECT* entry(const char* name) {
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    TempDir dir_{"drawer"};
    std::string dram_;
    int saved_count_ = 0;
    PROGRAM_CLASS saved_[PROGRAM_CLASS_MAX];
};

TEST_F(Drawer, MergedWrittenAndReadAgain) {
    ASSERT_NE(Program_Tool_List, nullptr);
    ASSERT_NE(Program_Tool_List->next, nullptr);
    EXPECT_EQ(Program_Tool_List->layer_count, 2);
    EXPECT_EQ(Program_Tool_List->next->layer_count, 1);
    write_file(dram_ + "/DRAWER.DEF",
               cp850("5 10 10 OLDTOOL  «Alt|C:ALT»\n"
                     "3 20 20 TRTOOL  «Träger|C:TRAEGER»\n"
                     "1 30 30 #KVLHEAD  «Kopf»\n"
                     "5 15 15 STTOOL  «Stütze neu|C:stuetze2»\n"
                     "0 40 40 PROF  «Profile|C:PROFILE»\n"
                     "0 50 50 PROFX  «Profile|C:PROFILE2»\n"
                     "3 60 60 SHARED  «Eigen|C:EIGEN»\n"));
    write_file(dir_ / "ZEDAZUR/USER/RAM/DRAWER.DEF",
               cp850("3 70 70 SHARED  «Fremd|C:FREMD»\n"
                     "3 80 80 PROTO  «Proto|C:PROTO»\n"
                     "1 90 90 #KVLHEAD  «Kopf»\n"));
    write_file(dir_ / "EXEC/Profilwart.exe", "");
    Read_Drawer();
    EXPECT_EQ(entries(), (std::vector<std::string>{cp850("TRTOOL 5 20 20 0 Träger|C:TRAEGER"),
                                                   cp850("STTOOL 5 15 15 8 Stütze neu|C:stuetze2"),
                                                   "PROF 0 40 40 0 Profile|C:PROFILWART",
                                                   "PROFX 0 50 50 0 Profile|C:PROFILE2",
                                                   "SHARED 3 60 60 0 Eigen|C:EIGEN",
                                                   "PROTO 3 80 80 0 Proto|C:PROTO",
                                                   "#KVLHEAD 1 90 90 0 Kopf"}));
    // The tools are bound to their classes and show their classes' symbols.
    ASSERT_NE(entry("TRTOOL"), nullptr);
    EXPECT_EQ(entry("TRTOOL")->class_entry, &Program_Class_Table[0]);
    EXPECT_EQ(entry("TRTOOL")->layer_count, 2);
    EXPECT_EQ(entry("TRTOOL")->layers->colour, 4);
    EXPECT_EQ(entry("STTOOL")->class_entry, &Program_Class_Table[1]);
    EXPECT_EQ(entry("STTOOL")->layers->colour, 5);
    // Other entries: their own symbol, or the question mark.
    EXPECT_EQ(entry("PROTO")->layers->colour, 0);

    EXPECT_EQ(Write_Drawer(), 1);
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_EQ(DESKV.tail, nullptr);
    const std::string written = read_file(dram_ + "/DRAWER.DEF");
    EXPECT_EQ(written, cp850("5 20 20 TRTOOL  «Träger|C:TRAEGER»\n"
                             "5 15 15 STTOOL  «Stütze neu|C:stuetze2»\n"
                             "0 40 40 PROF  «Profile|C:PROFILWART»\n"
                             "0 50 50 PROFX  «Profile|C:PROFILE2»\n"
                             "3 60 60 SHARED  «Eigen|C:EIGEN»\n"
                             "3 80 80 PROTO  «Proto|C:PROTO»\n"
                             "1 90 90 #KVLHEAD  «Kopf»\n"));
    // Read again, the desk's #KVLHEAD goes and the prototype's comes back;
    // a tool entry now matches its class by its text.
    Read_Drawer();
    EXPECT_EQ(entry("TRTOOL")->sub, 7);
    EXPECT_EQ(entry("#KVLHEAD")->x, 90);
    Write_Drawer();
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), written);

    // Without Profilwart the text stays; without the class's tool its
    // entry is gone.
    fs::remove(dir_ / "EXEC/Profilwart.exe");
    write_file(dram_ + "/DRAWER.DEF", cp850("0 40 40 PROF  «Profile|C:PROFILE»\n"));
    Free_Program_Tools();
    tool_line(1, cp850("0 120 130 STTOOL  «Stütze|C:STUETZE»\n"));
    Read_Drawer();
    EXPECT_EQ(entry("PROF")->display_name, std::string("Profile|C:PROFILE"));
    EXPECT_EQ(entry("TRTOOL"), nullptr);
    ASSERT_NE(entry("STTOOL"), nullptr);
    EXPECT_EQ(entry("STTOOL")->x, 120);
}

// No desk file: an empty drawer, though prototype and tools exist. A
// damaged file counts as far as its entries are whole; a damaged tool line
// adds no tool.
TEST_F(Drawer, MissingAndDamaged) {
    write_file(dir_ / "ZEDAZUR/USER/RAM/DRAWER.DEF", cp850("3 80 80 PROTO  «Proto|C:PROTO»\n"));
    Read_Drawer();
    EXPECT_EQ(DESKV.head, nullptr);

    struct { const char* file; std::vector<std::string> names; } cases[] = {
        {"3 10 10 A  «a»\n3 20 x B  «b»\n3 1 1 C  «c»\n", {"A"}},
        {"3 10 10 A  «a»\n3 1 1 C  «cut", {"A"}},
        {"3 10 10 A  no marks at all\n", {}},
        {"3 10 10 ABCDEFGHIJKLMNOP  «long name»\n", {"ABCDEFGHIJKL"}},
    };
    for (auto& c : cases) {
        write_file(dram_ + "/DRAWER.DEF", cp850(c.file));
        fs::remove(dir_ / "ZEDAZUR/USER/RAM/DRAWER.DEF");
        Free_Program_Tools();
        Read_Drawer();
        std::vector<std::string> names;
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) names.push_back(o->name);
        EXPECT_EQ(names, c.names) << c.file;
        clear_desk_view();
    }
    EXPECT_EQ(tool_line(0, "0 5 x TOOL  «t»\n"), 2);
    EXPECT_EQ(tool_line(0, ""), 0);
    EXPECT_EQ(Program_Tool_List, nullptr);
}

// Running an entry by its key: batch files for the start script (with the
// drawer's state), the question while print jobs run, a text without key,
// commands refused, a program started.
int g_ended = 0;
int g_busy = 0, g_answer = 0;

TEST_F(Drawer, RunItems) {
    const std::string home = dir_ / "USER.1", root = home + "/ROOT", exec = dir_ / "EXEC";
    fs::create_directories(root);
    QVESetEnv("HOME", home.c_str(), 1);
    write_file(exec + "/Lastaus", "");
    // A stand-in tool: it leaves a mark when started, whole when it appears
    // (written beside it and renamed: the test reads it once it exists).
    write_file(exec + "/Werkzeug", "#!/bin/sh\necho gestartet > \"" + dir_ / "werkzeug.tmp" + "\" && /bin/mv \"" +
                                       dir_ / "werkzeug.tmp" + "\" \"" + dir_ / "werkzeug.txt" + "\"\n");
    fs::permissions(exec + "/Werkzeug", fs::perms::owner_all);
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root.c_str());
    Drawer_Hooks.end_desktop = [] { ++g_ended; };
    Drawer_Hooks.print_jobs_active = [] { return g_busy; };
    Drawer_Hooks.question = [](const char* const*, int) { return g_answer; };
    desk_said().clear();
    Desk_Message_Sink = record_desk_message;
    const std::string action = home + "/ACTION.BAT", external = root + "/#EXTERN.BAT";
    struct Case {
        int open, busy, answer;
        const char* text;
        std::string file, content; // the batch written ("" none)
        int ends, refused;
    } cases[] = {
        {1, 0, 0, "Lastaus|X:Lastaus -a 1", action, "SET DRAW=ON\r\n" + exec + "\\Lastaus -a 1 \r\n", 1, 0},
        {0, 0, 0, "Lastaus|X:Lastaus", action, "SET DRAW=OFF\r\n" + exec + "\\Lastaus \r\n", 1, 0},
        {0, 1, 0, "Extern|#:Lastaus", "", "", 0, 0},
        {0, 1, 1, "Extern|#:Lastaus x.dat", external, exec + "\\Lastaus x.dat \r\n", 1, 0},
        {0, 0, 0, "Text ohne Strich", "", "", 0, 0},
        {0, 0, 0, "Weg|X:..\\Lastaus", "", "", 0, 1},
        {0, 0, 0, "Zwei|X:Lastaus & del *.*", "", "", 0, 1},
        {0, 0, 0, "Fehlt|#:Fehlt", "", "", 0, 1},
        {0, 0, 0, "Weg|C:../Werkzeug", "", "", 0, 1},
    };
    for (const Case& c : cases) {
        fs::remove(action);
        fs::remove(external);
        ASSERT_EQ(chdir(root.c_str()), 0);
        clear_desk_view();
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root.c_str());
        DESKV.drawer_open = c.open;
        g_busy = c.busy, g_answer = c.answer, g_ended = 0;
        desk_said().clear();
        DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
        std::snprintf(o->name, sizeof o->name, "ITEM");
        std::snprintf(o->display_name, sizeof o->display_name, "%s", c.text);
        o->kind = 3;
        Active_Desk_Object = o;
        Run_Drawer_Item();
        EXPECT_EQ(g_ended, c.ends) << c.text;
        EXPECT_EQ(desk_said().size(), size_t(c.refused)) << c.text;
        for (const std::string& f : {action, external})
            EXPECT_EQ(fs::exists(f), f == c.file) << c.text << " " << f;
        if (!c.file.empty()) {
            EXPECT_EQ(read_file(c.file), c.content) << c.text;
        }
        // An open drawer is written before the end.
        if (c.open && c.ends) {
            EXPECT_NE(read_file(dram_ + "/DRAWER.DEF").find("ITEM"), std::string::npos);
        }
        // Refused or without key: deselected (a "Nein" leaves it chosen).
        if (!c.ends && !c.busy) {
            EXPECT_EQ(Active_Desk_Object, nullptr) << c.text;
        }
    }
    // "C:" starts the tool from EXEC.
    clear_desk_view();
    DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
    std::snprintf(o->display_name, sizeof o->display_name, "Werkzeug|C:Werkzeug");
    Active_Desk_Object = o;
    Run_Drawer_Item();
    const uint64_t until = plat_clock_ms() + 10000;
    while (!fs::exists(dir_ / "werkzeug.txt") && plat_clock_ms() < until) plat_sleep_ms(20);
    EXPECT_EQ(read_file(dir_ / "werkzeug.txt"), "gestartet\n");
    EXPECT_EQ(g_ended, 0);

    // Button 17 ("Werkzeug starten") with a drawer entry chosen runs it as
    // its double click does: the batch written and the desktop ended.
    Install_Desk_Dispatch();
    Install_Desk_Tools();
    fs::remove(action);
    g_ended = 0, g_busy = 0;
    ASSERT_EQ(chdir(root.c_str()), 0);
    clear_desk_view();
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root.c_str());
    DESKV.drawer_open = 1;
    DESKTOP_OBJECT* tool = New_Desk_Object("<empty>");
    std::snprintf(tool->name, sizeof tool->name, "ITEM");
    std::snprintf(tool->display_name, sizeof tool->display_name, "Lastaus|X:Lastaus");
    tool->kind = DESK_KIND_DRAWER_PROGRAM;
    Active_Desk_Object = tool;
    EXPECT_EQ(Dispatch_Desk_Code(17), 1);
    EXPECT_EQ(g_ended, 1);
    EXPECT_EQ(read_file(action), "SET DRAW=ON\r\n" + exec + "\\Lastaus \r\n");
    Install_Desk_Dispatch();
    DESKV.drawer_open = 0;
}

// Opening shows the drawer in place of the folder (its index written
// first), the icon turns into #DRAWER2; closing writes the drawer and
// brings the folder back with its title and scroll offsets.
TEST_F(Drawer, OpenAndClose) {
    const std::string root = dir_ / "USER.1/ROOT";
    fs::create_directories(root);
    write_file(root + "/#DESKTOP", cp850("2 4 0000 0000 0000 10 10 1 AAAA «Halle»\n"));
    write_file(dram_ + "/DRAWER.DEF", cp850("3 20 30 TOOL  «Werkzeug|C:Lastaus»\n"));
    write_file(dir_ / "DATA/#DRAWER1.MSK", mask_text({{3, "1111"}}));
    write_file(dir_ / "DATA/#DRAWER2.MSK", mask_text({{9, "2222"}}));
    QVESetEnv("NAME", cp850("Büro  ").c_str(), 1);
    Free_Program_Tools();
    ASSERT_EQ(chdir(root.c_str()), 0);
    Compute_Desk_Geometry();
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root.c_str());
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "ROOT");
    Read_Desktop_Index();
    DESKV.scroll_x = 7, DESKV.scroll_y = 9;
    // The drawer icon of the tool row.
    ASSERT_EQ(chdir((dir_ / "DATA").c_str()), 0);
    DESKTOP_OBJECT* icon = New_Desk_Object("#DRAWER1");
    Remove_Object_From_List(icon);
    icon->next = nullptr;
    icon->kind = 3;
    DESKV.tools = icon;
    ASSERT_EQ(chdir(root.c_str()), 0);
    Install_Desk_Dispatch();
    Install_Drawer_Actions();
    EXPECT_EQ(Dispatch_Desk_Key("_CLOSEDRAWER"), 0);

    Open_Drawer();
    EXPECT_EQ(DESKV.drawer_open, 1);
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "TOOL");
    EXPECT_EQ(DESKV.head->next, nullptr);
    EXPECT_EQ(std::string(DESKV.display_path), cp850("Büro's Schublade"));
    EXPECT_EQ(DESKV.layout_width, 800);
    EXPECT_EQ(DESKV.layout_height, 600);
    EXPECT_EQ(DESKV.scroll_x + DESKV.scroll_y, 0);
    EXPECT_STREQ(icon->name, "#DRAWER2");
    EXPECT_EQ(icon->layers->colour, 9);
    EXPECT_EQ(icon->layers->words[0], 0x2222);
    EXPECT_NE(read_file(root + "/#DESKTOP").find(cp850(" 1 AAAA «Halle»\n")), std::string::npos);
    // The folder stays the current directory.
    EXPECT_EQ(fs::current_path(), fs::path(root));

    // A moved entry is kept on closing.
    DESKV.head->x = 200;
    EXPECT_EQ(Dispatch_Desk_Key("_CLOSEDRAWER"), 1);
    EXPECT_EQ(DESKV.drawer_open, 0);
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), cp850("3 200 30 TOOL  «Werkzeug|C:Lastaus»\n"));
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "AAAA");
    EXPECT_STREQ(DESKV.display_path, "ROOT");
    EXPECT_EQ(DESKV.scroll_x, 7);
    EXPECT_EQ(DESKV.scroll_y, 9);
    EXPECT_STREQ(icon->name, "#DRAWER1");
    EXPECT_EQ(icon->layers->colour, 3);
    DESKV.tools = nullptr;
    Free_Desk_Object(icon);
    QVESetEnv("NAME", nullptr, 1);
}

} // namespace drawer_test
