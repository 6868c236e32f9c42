// The demo installation's sample project: make_demo.sh lays the tree into
// desk "Büro"'s ROOT, the folder reader finds the objects it is meant to
// show (components of the demo classes bound to them, the states 1 to 6,
// notes, folder link, print-list link, the Auftakt tool, two levels of
// project folders), each with its description, title and history, and the
// index written back is the index read. A ROOT with an index of its own is
// left as it is. The demo's drawer, with the tools its program classes
// bring, has no tool over another.
#include "demo_env_util.h"
#include "desk_test_util.h"

#include "deskindex.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "tools/drawer.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "programs/xobject.h"

#include "qvefont.h"

#include "plat/archive.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"

#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class DemoProject : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        demo_ = dir_ / "demo";
        make_demo();
        ASSERT_FALSE(HasFatalFailure());
        root_ = demo_ + "/TROV/USER.1/ROOT";
        QVESetEnv("EXEC", (demo_ + "/TROV/WIN/EXEC").c_str(), 1);
        QVESetEnv("DATA", (demo_ + "/TROV/WIN/DATA").c_str(), 1);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Program_Registry_Hooks.help_file = [](const char*) {};
        Load_Program_Registry();
        saved_view_ = DESKV;
        DESKV.head = DESKV.tail = nullptr;
        DESKV.left = 2, DESKV.top = 73, DESKV.right = 800, DESKV.bottom = 600;
        DESKV.multiple_choice = 0;
        DESKV.saved_scroll_valid = 0;
        DESKV.scroll_area = -1;
        Check_Object_In_Process = nullptr;
    }
    void TearDown() override {
        if (DESKV.head) Close_Desktop_Index();
        // The folder symbol the reader loaded lives as long as the view.
        MASK_LAYER* symbol = DESKV.folder_symbol;
        DESKV = saved_view_;
        if (symbol && symbol != saved_view_.folder_symbol) Free_Mask_Layers(symbol);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        for (const char* v : {"EXEC", "DATA"})
            QVESetEnv(v, nullptr, 1);
    }
    void make_demo() {
        ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo_, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                                dir_ / "make_demo.txt"),
                  "");
    }
    // The objects of a folder as the reader leaves them, one line each:
    // "name kind sub state x,y display".
    std::vector<std::string> read_folder(const std::string& folder) {
        if (DESKV.head) Close_Desktop_Index();
        EXPECT_EQ(0, chdir(folder.c_str()));
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", folder.c_str());
        Read_Desktop_Index();
        std::vector<std::string> out;
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
            char l[200];
            std::snprintf(l, sizeof l, "%s %d %d %d %d,%d %s", o->name, o->kind, o->sub, o->state, o->x, o->y,
                          plat_cp850_to_utf8(o->display_name).c_str());
            out.push_back(l);
            // Components of the demo classes are bound to them and have
            // their symbol; every object is described by its line.
            if (o->kind == 1 && o->sub > 2) {
                EXPECT_NE(o->class_entry, nullptr) << o->name;
                EXPECT_GT(o->layer_count, 0) << o->name;
                EXPECT_TRUE(fs::exists(folder + "/" + o->name + ".TIT")) << o->name;
            }
            // The print-list link's own symbol, the notes' and the folder
            // link's the symbols of their classes.
            if (o->kind == 7 || (o->kind == 1 && (o->sub == 1 || o->sub == 2))) {
                EXPECT_GT(o->layer_count, 0) << o->name;
            }
            // History lines as the desktop writes them.
            if (o->kind == 1 && o->sub > 2 && o->sub != 902) {
                const std::string his = read_file(folder + "/" + o->name + ".HIS");
                static const std::regex line("((Mo|Di|Mi|Do|Fr|Sa|So) [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} "
                                             "\\([0-9]{2}:[0-9]{2}\\) - [^\n]+\n)+");
                EXPECT_TRUE(std::regex_match(his, line)) << o->name << ": " << his;
            }
        }
        // Every line of the index is its object's description.
        const std::string index = read_file(folder + "/#DESKTOP");
        for (size_t at = 0; at < index.size();) {
            const size_t end = index.find('\n', at);
            const std::string l = index.substr(at, end - at + 1);
            size_t p = 0;
            for (int field = 0; field < 8; ++field)
                p = l.find(' ', p) + 1;
            EXPECT_EQ(read_file(folder + "/" + l.substr(p, 4) + ".QVE"), l);
            at = end + 1;
        }
        return out;
    }
    TempDir dir_{"demoproject"};
    std::string demo_, root_;
    DESK_VIEW saved_view_{};
};

TEST_F(DemoProject, TreeReadsBackWithItsObjects) {
    EXPECT_EQ(read_folder(root_), (std::vector<std::string>{
                                      "ABCD 1 101 1 40,40 Dachträger|Pos. 1",
                                      "AAAA 2 4 0 180,40 Neubau Lagerhalle",
                                      "AAAB 1 2 0 320,40 Besprechung",
                                      "AAAC 1 1 0 460,40 Pläne",
                                      "AAAD 7 0 0 600,40 Druckliste Träger",
                                      "AAAE 1 902 0 740,40 Auftakt",
                                      "DETL 1 89 0 40,180 Anschlüsse Halle",
                                  }));
    // Written back, the index is the one read.
    const std::string index = read_file(root_ + "/#DESKTOP");
    EXPECT_EQ(Write_Desktop_Index(1), 1);
    EXPECT_EQ(read_file(root_ + "/#DESKTOP"), index);
    // The links' and the notes' own files, the Auftakt tool's folder.
    EXPECT_EQ(read_file(root_ + "/AAAC.PTH"), "D:\\layout");
    EXPECT_TRUE(fs::exists(root_ + "/AAAB.TXB"));
    EXPECT_TRUE(fs::exists(root_ + "/AAAD.kvl"));
    EXPECT_TRUE(fs::exists(root_ + "/AAAD.msk"));
    EXPECT_TRUE(fs::is_directory(root_ + "/AAAE"));
    EXPECT_EQ(read_file(root_ + "/ABCD.HIS").substr(0, 25), "Mo 04.03.2024 (09:12) - B");

    // The project folder: wider than the desk (scrolling shows its last
    // component), states 2 to 4, the sub-folder.
    EXPECT_EQ(read_folder(root_ + "/AAAA"), (std::vector<std::string>{
                                                "AAAA 1 101 2 40,40 Pfette|Pos. 2",
                                                "AAAB 1 102 3 180,40 Stütze|Pos. 4",
                                                "AAAC 1 103 4 320,40 Holzstütze|Pos. 5",
                                                "AAAD 2 5 0 460,40 Anbau",
                                                "AAAE 1 101 0 1400,800 Randträger|Pos. 6",
                                            }));
    EXPECT_EQ(DESKV.layout_width, 1600);
    EXPECT_EQ(DESKV.layout_height, 1000);
    // Its sub-folder: state 5 without a running program reads as 6; the
    // link to the external component.
    EXPECT_EQ(read_folder(root_ + "/AAAA/AAAD"), (std::vector<std::string>{
                                                     "AAAA 1 101 6 40,40 Wechsel|Pos. 7",
                                                     "AAAB 1 102 6 180,40 Eckstütze|Pos. 8",
                                                     "AAAC 6 0 0 320,40 Dachträger extern",
                                                     "AAAD 1 104 0 460,40 Dachbinder|Pos. 9",
                                                 }));
    // The truss's work drawings in the desk's CAD folder, named by its id.
    EXPECT_TRUE(fs::is_regular_file(demo_ + "/TROV/USER.1/CAD/15.DWG"));
    EXPECT_TRUE(fs::is_regular_file(demo_ + "/TROV/USER.1/CAD/15_Schnitt.DXF"));
    // Every object of the desk has an id of its own (the CAD drawings and
    // the backups' file names are keyed by it), and the id counter covers
    // them all.
    std::map<long, std::string> owner;
    long highest = 0;
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() != "#DESKTOP") continue;
        std::istringstream lines(read_file(it->path().string()));
        for (std::string line; std::getline(lines, line);) {
            int kind, sub, x, y;
            unsigned a, b, c;
            long id;
            char name[16];
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %x %x %x %d %d %ld %15s", &kind, &sub, &a, &b, &c, &x, &y, &id,
                                  name),
                      9)
                << line;
            const std::string who = it->path().parent_path().string() + "/" + name;
            EXPECT_TRUE(owner.emplace(id, who).second) << "id " << id << ": " << owner[id] << " and " << who;
            highest = std::max(highest, id);
        }
    }
    EXPECT_EQ(owner.size(), 16u);
    EXPECT_EQ(read_file(demo_ + "/TROV/USER.1/MAXOID.NUM"), std::to_string(highest) + "\n");
}

// Every file below `root`, with its bytes, relative and sorted.
std::vector<std::string> demo_tree_of(const std::string& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            out.push_back(fs::relative(it->path(), root).string() + " = " + read_file(it->path().string()));
    std::sort(out.begin(), out.end());
    return out;
}

// The demo's exchange files: the link in "Anbau" names the external
// component made in the build from the demo component ABCD, on the
// installation's drive; the archive holds exactly ABCD's files under AAAA
// with the class's symbol and the info file. The project-folder zip in
// AUSTAUSCH holds the sample project as the desk shows it.
TEST_F(DemoProject, ExternalComponentAndFolderZip) {
    std::string drives;
    const bool had_drives = plat_env_get("TROVDRIVES", drives);
    QVESetEnv("TROVDRIVES", ("C:=/;D:=" + demo_ + "/TROV").c_str(), 1);
    const std::string anbau = root_ + "/AAAA/AAAD";
    std::string link;
    ASSERT_EQ(Read_Link_Path(anbau.c_str(), "AAAC", &link), 1);
    EXPECT_EQ(link, "D:\\EXTERN\\Dachtraeger.XQVE");
    const std::string archive = plat_native(link);
    if (had_drives) QVESetEnv("TROVDRIVES", drives.c_str(), 1); else plat_env_unset("TROVDRIVES");
    EXPECT_EQ(archive, demo_ + "/TROV/EXTERN/Dachtraeger.XQVE");
    EXPECT_EQ(read_file(anbau + "/AAAC.msk"), read_file(demo_ + "/TROV/WIN/DATA/XObject.msk"));
    EXPECT_FALSE(read_file(anbau + "/AAAC.msk").empty());
    EXPECT_EQ(read_file(anbau + "/AAAC.TIT"), cp850("Dachträger Pos. 1 als externes Bauteil\n"));

    const std::string unpacked = dir_ / "xqve";
    ASSERT_EQ(plat_archive_extract_tree(archive, unpacked), PLAT_ARCHIVE_OK);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(unpacked)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AAAA.DEF", "AAAA.ERG", "AAAA.HIS", "AAAA.MSK", "AAAA.QVE",
                                               "AAAA.TIT", "AAAA.info"}));
    for (const char* rest : {".DEF", ".ERG", ".HIS", ".MSK", ".QVE", ".TIT"})
        EXPECT_EQ(read_file(unpacked + "/AAAA" + rest), read_file(root_ + "/ABCD" + rest)) << rest;
    EXPECT_EQ(read_file(unpacked + "/AAAA.info"), "OWNER:\n \xAE" "B\x81ro\xAF\nPROGHOME:\n \xAETRAEGER\xAF\n"
                                                  "PROGNAME:\n \xAETr\x84ger\xAF\nAPPNUM:\n 101\n");

    const std::string zip = demo_ + "/AUSTAUSCH/Lagerhalle.zip", zipped = dir_ / "zip";
    ASSERT_EQ(plat_archive_extract_tree(zip, zipped), PLAT_ARCHIVE_OK);
    std::vector<std::string> want = demo_tree_of(root_ + "/AAAA");
    for (std::string& w : want) w = "AAAA/" + w;
    want.push_back("AAAA.QVE = " + read_file(root_ + "/AAAA.QVE"));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(demo_tree_of(zipped), want);
}

TEST_F(DemoProject, DeskWithItsOwnIndexKeepsIt) {
    const std::string own = cp850("1 101 0000 0000 0000 10 10 20 ABCD «Eigenes»\n");
    write_file(root_ + "/#DESKTOP", own);
    fs::remove(root_ + "/AAAB.TXB");
    make_demo();
    EXPECT_EQ(read_file(root_ + "/#DESKTOP"), own);
    EXPECT_FALSE(fs::exists(root_ + "/AAAB.TXB"));
}

// The drawer of desk "Büro" as the desktop reads it (its DRAWER.DEF, the
// installation's prototype and the tool each demo class declares in its
// #DRAWER section, placed where that section says): no two tools cover
// each other, symbol or label (the label centred under the symbol, its
// text up to '|', 12 pixels high below the symbol).
TEST_F(DemoProject, DrawerToolsLieApart) {
    Init_RFont();
    Free_Program_Tools();
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Install_Drawer_Reading();
    Load_Program_Registry();
    ASSERT_NE(Program_Tool_List, nullptr);
    QVESetEnv("DRAM", (demo_ + "/TROV/USER.1/RAM").c_str(), 1);
    QVESetEnv("ZEDAZUR", (demo_ + "/TROV/WIN").c_str(), 1);
    ASSERT_EQ(0, chdir((demo_ + "/TROV/WIN/DATA").c_str()));
    Read_Drawer();
    struct Box {
        std::string name;
        int x1, y1, x2, y2;
    };
    std::vector<Box> boxes;
    bool auftakt = false;
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        std::string title = o->display_name;
        title = title.substr(0, title.find('|'));
        const int w = Desk_Text_Width(title.c_str(), 0x1006);
        ASSERT_GT(w, 0) << title;
        ASSERT_GT(o->width, 0) << o->name;
        const int x = o->x, y = o->y, middle = x + o->width / 2;
        boxes.push_back({o->name, std::min(x, middle - w / 2), y, std::max(x + o->width, middle - w / 2 + w),
                         y + o->height + 14});
        auftakt = auftakt || std::string(o->name) == "AUFTAKT";
    }
    EXPECT_TRUE(auftakt) << "the Auftakt class's tool is in the drawer";
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                << a.name << " (" << a.x1 << "," << a.y1 << ")-(" << a.x2 << "," << a.y2 << ") and " << b.name
                << " (" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
        }
    // Written back as it was read.
    Write_Drawer();
    Free_Program_Tools();
    for (const char* v : {"DRAM", "ZEDAZUR"}) QVESetEnv(v, nullptr, 1);
}

} // namespace
