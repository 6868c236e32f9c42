// Deleting desk objects on a desk of the test's own, one case per kind:
// the questions asked (recorded through the question hook and answered
// from the case), the files left, the folder's list and #DESKTOP, the copy
// mark, the waste bin and the choice list.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "deskcopy.h"
#include "deskdelete.h"
#include "desk/deskdispatch.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"

#include <unistd.h>

#include <set>

namespace deskdelete_test {

namespace fs = std::filesystem;

std::vector<std::string> g_asked;  // first line of every question
std::vector<int> g_replies;        // answers in order (missing: no)
std::vector<std::string> g_binned; // objects handed to the waste bin
std::vector<std::string> g_chosen; // objects entered in the choice list
int g_processes = 0;

class DeskDelete : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        root_ = desk_ / "ROOT";
        fs::create_directories(root_);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.path().c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        std::snprintf(DESK.name, sizeof DESK.name, "Desk");
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        g_asked.clear(), g_replies.clear(), g_binned.clear(), g_chosen.clear();
        g_processes = 0;
        Clear_Copy_Mark();
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        Desk_Object_Hooks.question = [](const char* const* lines, int, int, int, int, int, int) {
            g_asked.emplace_back(lines[0]);
            if (g_replies.empty()) return 0;
            const int r = g_replies.front();
            g_replies.erase(g_replies.begin());
            return r;
        };
        Desk_Object_Hooks.folder_has_processes = [](const char*) { return g_processes; };
        Desk_Object_Hooks.add_object_to_choice = [](DESKTOP_OBJECT* o) { g_chosen.emplace_back(o->name); };
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        Clear_Copy_Mark();
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    std::set<std::string> files(const std::string& folder) {
        std::set<std::string> s;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            s.insert(fs::relative(e.path(), folder).string());
        return s;
    }
    TempDir desk_{"deskdelete"};
    std::string root_;
};

// The folder: a component ABCD (with a neighbour ABCE), folders ABCF (full),
// ABCG (gone), ABCH (empty #DESKTOP), ABCI (no #DESKTOP), links ABCJ (6)
// and ABCK (7), the notes ABCL and the Auftakt tool ABCM.
void make_folder(const std::string& root) {
    write_file(root + "/#DESKTOP", cp850(
               "1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n"
               "1 7 0000 0000 0000 100 10 2 ABCE «Stütze»\n"
               "2 3 0000 0000 0000 200 10 3 ABCF «Voll»\n"
               "2 4 0000 0000 0000 300 10 4 ABCG «Weg»\n"
               "2 5 0000 0000 0000 400 10 5 ABCH «Leer»\n"
               "2 8 0000 0000 0000 500 10 6 ABCI «Ohne»\n"
               "6 0 0000 0000 0000 10 120 7 ABCJ «Extern»\n"
               "7 0 0000 0000 0000 100 120 8 ABCK «Liste»\n"
               "1 2 0000 0000 0000 200 120 9 ABCL «Notizen»\n"
               "1 902 0000 0000 0000 300 120 10 ABCM «Auftakt»\n"));
    for (const char* f : {"ABCD.QVE", "ABCD.DAT", "ABCD_1.ERG", "ABCE.QVE", "ABCE.DAT", "ABCF.QVE", "ABCG.QVE",
                          "ABCH.QVE", "ABCI.QVE", "ABCJ.QVE", "ABCJ.LNK", "ABCK.QVE", "ABCK.kvl", "ABCK.msk",
                          "ABCL.QVE", "ABCL.TXB", "ABCM.QVE"})
        write_file(root + "/" + f, "x");
    write_file(root + "/ABCF/#DESKTOP", cp850("1 7 0000 0000 0000 10 10 11 AAAA «Innen»\n"));
    write_file(root + "/ABCF/AAAA.DAT", "innen");
    write_file(root + "/ABCF/AAAB/X.DAT", "tiefer");
    write_file(root + "/ABCH/#DESKTOP", "");
    write_file(root + "/ABCH/AAAA.TMP", "");
    write_file(root + "/ABCI/#LAYOUT", " 600 400 0\n");
    write_file(root + "/ABCM/TOOL.DAT", "t");
}

TEST_F(DeskDelete, ByKind) {
    struct Case {
        const char* name;
        std::vector<int> replies;
        const char* mark;                   // copy mark set before (path below ROOT), "" none
        int processes;
        std::vector<std::string> asked;     // first lines of the questions
        std::vector<std::string> gone;      // files and folders removed
        bool removed;                       // object out of the list
        bool binned;
        const char* said;                   // message shown, "" none
        bool mark_after;
    } cases[] = {
        {"ABCD", {1}, "", 0, {"Das Bauteil soll"}, {"ABCD.QVE", "ABCD.DAT", "ABCD_1.ERG"}, true, true, "", false},
        {"ABCD", {0}, "", 0, {"Das Bauteil soll"}, {}, false, false, "", false},
        // The marked copy: its own question, the mark cleared on yes.
        {"ABCD", {1}, "ABCD", 0, {"Das Bauteil wurde zur Erstellung"}, {"ABCD.QVE", "ABCD.DAT", "ABCD_1.ERG"}, true, true, "", false},
        {"ABCD", {0}, "ABCD", 0, {"Das Bauteil wurde zur Erstellung"}, {}, false, false, "", true},
        {"ABCF", {1}, "", 1, {}, {}, false, false, "In dem ausgew\x84hlten Projektordner", false},
        {"ABCG", {}, "", 0, {}, {"ABCG.QVE"}, true, false, "", false},
        // An empty #DESKTOP asks nothing; the folder goes to the bin, which
        // keeps its description.
        {"ABCH", {}, "", 0, {}, {"ABCH"}, true, true, "", false},
        {"ABCH", {1}, "ABCH\\AAAA", 0, {"In dem ausgew\x84hlten Ordner wurde ein Bauteil"}, {"ABCH"}, true, true, "", false},
        {"ABCI", {}, "", 0, {}, {"ABCI", "ABCI.QVE"}, true, false, "", false},
        {"ABCF", {1}, "", 0, {"WARNUNG:"}, {"ABCF"}, true, true, "", false},
        {"ABCF", {1, 0}, "ABCF\\AAAA", 0, {"WARNUNG:", "In dem ausgew\x84hlten Ordner wurde ein Bauteil"}, {}, false, false, "", true},
        {"ABCF", {0}, "", 0, {"WARNUNG:"}, {}, false, false, "", false},
        {"ABCJ", {1}, "", 0, {"Hinweis: Es wird nur der Link auf das externe Objekt"}, {"ABCJ.QVE", "ABCJ.LNK"}, true, true, "", false},
        {"ABCK", {1}, "", 0, {"Die extern erzeugte Druckliste"}, {"ABCK.QVE", "ABCK.kvl", "ABCK.msk"}, true, true, "", false},
        {"ABCK", {0}, "", 0, {"Die extern erzeugte Druckliste"}, {}, false, false, "", false},
        {"ABCL", {1}, "", 0, {"Die Notizen sollen"}, {"ABCL.QVE", "ABCL.TXB"}, true, true, "", false},
        // The Auftakt tool: never into the bin, its directory gone.
        {"ABCM", {1}, "", 0, {"Das Auftakt-Werkzeug soll"}, {"ABCM.QVE", "ABCM"}, true, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mark " + c.mark);
        while (DESKTOP_OBJECT* o = DESKV.head) {
            DESKV.head = o->next;
            Free_Desk_Object(o);
        }
        DESKV.tail = nullptr;
        fs::remove_all(root_);
        fs::create_directories(root_);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        make_folder(root_);
        Read_Desktop_Index();
        const std::set<std::string> before = files(root_);
        g_asked.clear(), g_binned.clear(), g_chosen.clear();
        g_replies = c.replies;
        g_processes = c.processes;
        desk_said().clear();
        Clear_Copy_Mark();
        if (*c.mark) {
            DESKTOP_OBJECT m{};
            std::snprintf(m.name, sizeof m.name, "%s", c.mark);
            m.id = std::strcmp(c.mark, c.name) == 0 ? listed(c.name)->id : 99;
            Set_Copy_Mark(&m, DESKV.folder_path, 1);
        }
        // The bin takes what it is given.
        Desk_Object_Hooks.move_object_to_waste_bin = [](DESKTOP_OBJECT* o) {
            g_binned.emplace_back(o->name);
            Remove_Object_From_List(o);
            o->next = nullptr;
            Free_Desk_Object(o);
            return 1;
        };
        Active_Desk_Object = listed(c.name);
        ASSERT_NE(Active_Desk_Object, nullptr);
        Delete_Desk_Object();
        std::vector<std::string> asked;
        for (const std::string& a : g_asked) asked.push_back(a);
        std::vector<std::string> want_asked;
        for (const std::string& a : c.asked) want_asked.push_back(a);
        EXPECT_EQ(asked, want_asked);
        std::set<std::string> gone;
        for (const std::string& f : before)
            if (!fs::exists(root_ + "/" + f)) gone.insert(f);
        std::set<std::string> want_gone;
        for (const std::string& g : c.gone)
            for (const std::string& f : before)
                if (f == g || f.rfind(g + "/", 0) == 0) want_gone.insert(f);
        if (c.removed) want_gone.insert("#DESKTOP"), gone.erase("#DESKTOP");
        want_gone.erase("#DESKTOP");
        EXPECT_EQ(gone, want_gone);
        EXPECT_EQ(listed(c.name) == nullptr, c.removed);
        EXPECT_EQ(Active_Desk_Object == nullptr, c.removed);
        EXPECT_EQ(!g_binned.empty(), c.binned);
        // Components and folders enter the choice list; links do not.
        const bool link = std::strcmp(c.name, "ABCJ") == 0 || std::strcmp(c.name, "ABCK") == 0;
        if (c.binned && !link) {
            EXPECT_EQ(g_chosen, std::vector<std::string>{c.name});
        }
        EXPECT_EQ(Copy_Is_Marked() == 1, c.mark_after);
        if (*c.said) {
            ASSERT_EQ(desk_said().size(), 1u);
            EXPECT_EQ(desk_said()[0].rfind(c.said, 0), 0u) << desk_said()[0];
        } else {
            EXPECT_TRUE(desk_said().empty());
        }
        // The index on the disk follows the list.
        const std::string index = read_file(root_ + "/#DESKTOP");
        EXPECT_EQ(index.find(std::string(" ") + c.name + " ") == std::string::npos, c.removed) << index;
        Active_Desk_Object = nullptr;
    }
}

// Without the waste bin a deleted object still leaves the folder; tools
// and drawer entries are no objects to delete.
TEST_F(DeskDelete, WithoutWasteBin) {
    make_folder(root_);
    Read_Desktop_Index();
    g_replies = {1};
    Active_Desk_Object = listed("ABCJ");
    Delete_Desk_Object();
    EXPECT_EQ(listed("ABCJ"), nullptr);
    EXPECT_FALSE(fs::exists(root_ + "/ABCJ.LNK"));
    g_replies = {1};
    Active_Desk_Object = listed("ABCF");
    Delete_Desk_Object();
    EXPECT_EQ(listed("ABCF"), nullptr);
    EXPECT_FALSE(fs::exists(root_ + "/ABCF"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCF.QVE"));
    // The dispatch reaches the deletion by code 20.
    Install_Desk_Dispatch();
    Install_Desk_Object_Actions();
    g_replies = {1};
    Active_Desk_Object = listed("ABCE");
    EXPECT_EQ(Dispatch_Desk_Code(20), 1);
    EXPECT_EQ(listed("ABCE"), nullptr);
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.DAT"));
}

// The pseudo-components' questions; none for ordinary components.
TEST_F(DeskDelete, PseudoQuestion) {
    DESKTOP_OBJECT o{};
    o.kind = 1;
    const char* lines[3] = {};
    struct { int sub; const char* first; } cases[] = {
        {1, "Der Link zum Windows-Ordner"}, {2, "Die Notizen sollen"}, {902, "Das Auftakt-Werkzeug soll"}, {7, nullptr}};
    for (auto& c : cases) {
        o.sub = int16_t(c.sub);
        Active_Desk_Object = &o;
        EXPECT_EQ(Pseudo_Delete_Question(lines), c.first ? 1 : 0);
        if (c.first) {
            EXPECT_STREQ(lines[0], c.first);
        }
    }
    o.kind = 2, o.sub = 1;
    EXPECT_EQ(Pseudo_Delete_Question(lines), 0);
    Active_Desk_Object = nullptr;
    EXPECT_EQ(Pseudo_Delete_Question(lines), 0);
}

// "COPY": without a class the message, with one the chosen categories;
// decompressing asked only for compressed chosen categories.
TEST_F(DeskDelete, MarkCopyAndDecompress) {
    make_folder(root_);
    Read_Desktop_Index();
    DESKTOP_OBJECT* o = listed("ABCD");
    Active_Desk_Object = o;
    Mark_Copy();
    EXPECT_EQ(Copy_Is_Marked(), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0].rfind("unbekannte Problemklasse!", 0), 0u);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    PROGRAM_CLASS cls{};
    cls.category_count = 3;
    o->class_entry = &cls;
    o->id = 41;
    Desk_Object_Hooks.choose_copy_categories = [](DESKTOP_OBJECT*) -> uint16_t { return 5; };
    Active_Desk_Object = o;
    Mark_Copy();
    EXPECT_EQ(Copy_Is_Marked(), 1);
    EXPECT_EQ(Copy_Mark.categories, 5);
    EXPECT_EQ(Copy_Mark.id, 41);
    EXPECT_EQ(std::string(Copy_Mark.path), std::string(DESKV.folder_path) + "\\ABCD");
    // Nothing chosen: no mark.
    Clear_Copy_Mark();
    Desk_Object_Hooks.choose_copy_categories = [](DESKTOP_OBJECT*) -> uint16_t { return 0; };
    Active_Desk_Object = o;
    Mark_Copy();
    EXPECT_EQ(Copy_Is_Marked(), 0);

    static int asked_decompress;
    asked_decompress = 0;
    Desk_Object_Hooks.decompress_question = [] { return ++asked_decompress, 0; };
    o->compressed_mask = 2;
    Active_Desk_Object = o;
    EXPECT_EQ(Ensure_Categories_Decompressed(1), 0);
    EXPECT_EQ(asked_decompress, 0);
    EXPECT_EQ(Ensure_Categories_Decompressed(3), 1);
    EXPECT_EQ(asked_decompress, 1);
    o->class_entry = nullptr;
    Active_Desk_Object = nullptr;
}

} // namespace deskdelete_test
