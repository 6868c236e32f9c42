// The desk registers and lists: reading LOCATION.DEF by its rules, sorting,
// the local register in the user's documents folder, the path substitutions
// of <n>.NET, the search for a desk moved to another drive, the folder tree
// copy, the identity file USER.id and the table of the drawers' tools.
#include "desk_test_util.h"

#include "deskdrive.h"
#include "desklist.h"
#include "desknodes.h"
#include "deskstate.h"
#include "deskuser.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A desk folder with the parts a desk has.
void make_desk(const std::string& path) {
    for (const char* d : {"ROOT", "TMP", "RAM", "SPOOL"})
        fs::create_directories(path + "/" + d);
    write_file(path + "/RAM/DRAWER.DEF", "");
    write_file(path + "/MAXOID.NUM", "17\n");
}

class DeskLists : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(top_.ok() && home_.ok());
        QVESetEnv("TROVTOP", top_.path().c_str(), 1);
        QVESetEnv("TROVUSERHOME", home_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        QVESetEnv("TROVNET", nullptr, 1);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        DESK.list_source = DESK_LIST_GLOBAL;
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        for (const char* v : {"TROVTOP", "TROVUSERHOME", "XDG_CONFIG_HOME", "TROVNET", "TROVDRIVES"})
            QVESetEnv(v, nullptr, 1);
    }
    std::string global() { return top_ / "LOCATION.DEF"; }
    std::string local() { return home_ / "Documents/trov/location.def"; }
    static std::vector<std::string> names(DESK_ENTRY* e) {
        std::vector<std::string> v;
        for (; e; e = e->next)
            v.emplace_back(e->name);
        return v;
    }
    TempDir top_{"desktop"}, home_{"deskhome"};
};

// The reading rules line by line: name and path trimmed, the name cut or
// padded to 14, split at the first "=", a line without "=" is a name
// without path, a line starting with "=" or of one character no name.
TEST_F(DeskLists, RegisterLinesByTheRules) {
    struct Case {
        const char* line;
        const char* name;
        const char* path;
    } cases[] = {
        {"B\x81ro=C:\\TROV\\USER.1", "B\x81ro          ", "C:\\TROV\\USER.1"},
        {"  Archiv  =  C:\\TROV\\USER.2  ", "Archiv        ", "C:\\TROV\\USER.2"},
        {"Ein sehr langer Name=C:\\X\\USER.3", "Ein sehr lange", "C:\\X\\USER.3"},
        {"C:\\TROV\\USER.4 ohne Gleichheitszeichen", "C:\\TROV\\USER.4", ""},
        {"=C:\\TROV\\USER.5", "              ", "C:\\TROV\\USER.5"},
        {"A=B=C", "A             ", "B=C"},
        {"X", "              ", ""},
        {"Windows=C:\\TROV\\USER.6\r", "Windows       ", "C:\\TROV\\USER.6"},
    };
    for (const Case& c : cases) {
        write_file(global(), std::string(c.line) + "\n");
        DESK_ENTRY* head = nullptr;
        EXPECT_EQ(Read_Desk_List(global().c_str(), &head), 1) << c.line;
        ASSERT_NE(head, nullptr);
        EXPECT_STREQ(head->name, c.name) << c.line;
        EXPECT_STREQ(head->path, c.path) << c.line;
        EXPECT_EQ(head->accessible, 0) << c.line;
        Free_Desk_List(head);
    }
    // A last line without line end loses nothing; a line longer than the
    // old 199-character limit stays one entry.
    std::string long_path = "C:\\" + std::string(230, 'P') + "\\USER.9";
    write_file(global(), "Lang=" + long_path + "\nEnde=C:\\E\\USER.8");
    DESK_ENTRY* head = nullptr;
    EXPECT_EQ(Read_Desk_List(global().c_str(), &head), 2);
    EXPECT_EQ(std::string(head->path), long_path);
    EXPECT_STREQ(head->next->path, "C:\\E\\USER.8");
    Free_Desk_List(head);
}

// Sorted by name without regard to case, accessibility tested, the other
// list read unsorted, the selection kept inside the list.
TEST_F(DeskLists, LoadSortsTheListAndReadsTheOther) {
    make_desk(top_ / "USER.1");
    write_file(global(), cp850("Büro=" + (top_ / "USER.1") + "\n  archiv  =  " + (top_ / "USER.2") +
                               "  \nZentrale=" + (top_ / "USER.3") + "\n"));
    write_file(local(), "Lokal=/nirgends/USER.7\nAlt=/nirgends/USER.8\n");
    DESK.selected = 5;
    EXPECT_EQ(Load_Desk_Lists(), 1);
    EXPECT_EQ(DESK.count, 3);
    EXPECT_EQ(names(DESK.list),
              (std::vector<std::string>{"archiv        ", cp850("Büro          "), "Zentrale      "}));
    EXPECT_EQ(Desk_List_Entry(0)->previous, nullptr);
    EXPECT_EQ(Desk_List_Entry(1)->previous, Desk_List_Entry(0));
    EXPECT_EQ(Desk_List_Entry(0)->accessible, 0);
    EXPECT_EQ(Desk_List_Entry(1)->accessible, 1);
    EXPECT_EQ(Desk_List_Entry(2)->next, nullptr);
    EXPECT_EQ(DESK.selected, 0);
    EXPECT_EQ(names(DESK.other), (std::vector<std::string>{"Lokal         ", "Alt           "}));

    // The local list as source: the global one is the other.
    DESK.list_source = DESK_LIST_LOCAL;
    DESK.selected = 1;
    Load_Desk_Lists();
    EXPECT_EQ(names(DESK.list), (std::vector<std::string>{"Alt           ", "Lokal         "}));
    EXPECT_EQ(DESK.selected, 1);
    EXPECT_EQ(names(DESK.other).size(), 3u);

    // No register: an empty list.
    fs::remove(local());
    Load_Desk_Lists();
    EXPECT_EQ(DESK.count, 0);
    EXPECT_EQ(DESK.list, nullptr);
}

// The flags: each register usable with read and write access; the local
// one the source when usable; the documents folder made when missing; a
// documents folder named by user-dirs.dirs is the one used.
TEST_F(DeskLists, ListFlagsAndTheDocumentsFolder) {
    Update_Desk_List_Flags();
    EXPECT_TRUE(fs::is_directory(home_ / "Documents"));
    EXPECT_EQ(DESK.global_usable, 0);
    EXPECT_EQ(DESK.local_usable, 0);
    EXPECT_EQ(DESK.list_source, DESK_LIST_GLOBAL);
    write_file(global(), "");
    write_file(local(), "");
    Update_Desk_List_Flags();
    EXPECT_EQ(DESK.global_usable, 1);
    EXPECT_EQ(DESK.local_usable, 1);
    EXPECT_EQ(DESK.list_source, DESK_LIST_LOCAL);
    if (getuid() != 0) { // root writes anyway
        chmod(local().c_str(), 0444);
        Update_Desk_List_Flags();
        EXPECT_EQ(DESK.local_usable, 0);
        EXPECT_EQ(DESK.list_source, DESK_LIST_GLOBAL);
    }

    write_file(home_ / ".config/user-dirs.dirs", "# von xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(Desk_Documents_Folder(), home_ / "Dokumente");
    EXPECT_EQ(Local_Desk_List_File(), home_ / "Dokumente\\trov\\location.def");
    write_file(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ(Desk_Documents_Folder(), home_.path() + "\\Documents");
}

// <n>.NET in network mode with the global list: an inaccessible entry
// under the first path of a pair takes the second; pairs of no such entry,
// and the pairs outside network mode or with the local list, change nothing.
TEST_F(DeskLists, PathSubstitutionOfTheWorkstation) {
    make_desk(top_ / "D/TROV/USER.2");
    write_file(global(), "Eins=X:\\TROV\\USER.1\nZwei=Y:\\TROV\\USER.2\nDrei=" + (top_ / "USER.3") + "\n");
    QVESetEnv("TROVNET", "ws7", 1);
    ASSERT_EQ(Node_Number("ws0"), 1);
    ASSERT_EQ(Node_Number("ws7"), 2);
    const std::string here = top_ / "D/TROV/USER.2";
    write_file(top_ / "2.NET", "Y:\\TROV\\USER.2\n" + here + "\nQ:\\NIRGENDS\\USER.4\n" + top_ / "USER.4\n");
    Load_Desk_Lists();
    // Drei, Eins, Zwei.
    EXPECT_EQ(std::string(Desk_List_Entry(2)->path), here);
    EXPECT_EQ(Desk_List_Entry(2)->accessible, 1);
    EXPECT_STREQ(Desk_List_Entry(1)->path, "X:\\TROV\\USER.1");
    EXPECT_EQ(Desk_List_Entry(0)->path, top_ / "USER.3");

    QVESetEnv("TROVNET", nullptr, 1);
    Load_Desk_Lists();
    EXPECT_STREQ(Desk_List_Entry(2)->path, "Y:\\TROV\\USER.2");
    QVESetEnv("TROVNET", "ws7", 1);
    write_file(local(), read_file(global()));
    DESK.list_source = DESK_LIST_LOCAL;
    Load_Desk_Lists();
    EXPECT_STREQ(Desk_List_Entry(2)->path, "Y:\\TROV\\USER.2");
}

// The drive search: C: and D:, the desk only on D:; the pair appended to
// <n>.NET of the workstation; the current drive kept. A path without drive
// letter or found nowhere gives no drive.
TEST_F(DeskLists, DriveSearchFindsTheDeskOnD) {
    TempDir c{"drivec"}, d{"drived"};
    QVESetEnv("TROVDRIVES", ("C:=" + c.path() + ";D:=" + d.path()).c_str(), 1);
    make_desk(d / "TROV/USER.1");
    fs::create_directories(c / "TROV");
    ASSERT_EQ(0, chdir(c.path().c_str()));
    EXPECT_EQ(Find_Desk_Drive("C:\\TROV\\USER.1"), 'D');
    EXPECT_EQ(Find_Desk_Drive("Q:\\TROV\\USER.1"), 'D');
    EXPECT_EQ(_getdrive(), 3);
    // A current folder on no drive is kept too.
    ASSERT_EQ(0, chdir(top_.path().c_str()));
    EXPECT_EQ(Find_Desk_Drive("C:\\TROV\\USER.1"), 'D');
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), top_.path());
    EXPECT_EQ(Find_Desk_Drive("C:\\TROV\\USER.2"), 0);
    EXPECT_EQ(Find_Desk_Drive("\\TROV\\USER.1"), 0);
    // Tested, not emptied.
    EXPECT_EQ(read_file(d / "TROV/USER.1/MAXOID.NUM"), "17\n");
    // A MAXOID.NUM that cannot be written is no match.
    if (getuid() != 0) { // root writes anyway
        chmod((d / "TROV/USER.1/MAXOID.NUM").c_str(), 0444);
        EXPECT_EQ(Find_Desk_Drive("C:\\TROV\\USER.1"), 0);
    }

    EXPECT_EQ(Append_Desk_Substitution("C:\\TROV\\USER.1", 'D'), 1);
    EXPECT_EQ(read_file(top_ / "0.NET"), "C:\\TROV\\USER.1\nD:\\TROV\\USER.1\n");
    QVESetEnv("TROVNET", "ws1", 1);
    EXPECT_EQ(Append_Desk_Substitution("C:\\TROV\\USER.1", 'D'), 1);
    EXPECT_EQ(Append_Desk_Substitution("C:\\TROV\\USER.2", 'E'), 1);
    EXPECT_EQ(read_file(top_ / "1.NET"), "C:\\TROV\\USER.1\nD:\\TROV\\USER.1\nC:\\TROV\\USER.2\nE:\\TROV\\USER.2\n");
    ASSERT_EQ(0, chdir(trov_test_private_root()));
}

TEST(DeskNumber, AfterTheLastPoint) {
    struct Case {
        const char* path;
        int n;
    } cases[] = {{"C:\\TROV\\USER.12", 12}, {"C:\\A.B\\USER.3", 3}, {"C:\\TROV\\USER", 0},
                 {"C:\\TROV\\USER.", 0},    {"C:\\TROV.1\\USER.x", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Desk_Number_Of_Path(c.path), c.n) << c.path;
}

// The prototype's folders and files copied with their content; a target
// folder that cannot be made is reported and stops the copy.
TEST_F(DeskLists, CopyDirectoryTree) {
    const std::string from = top_ / "ZEDAZUR/USER", to = top_ / "USER.5";
    make_desk(from);
    write_file(from + "/ROOT/#DESKTOP", "Zeile\n");
    write_file(from + "/RAM/SUB/TIEF.DAT", std::string("\0\1\2", 3));
    fs::create_directories(to);
    EXPECT_EQ(Copy_Directory_Tree(from.c_str(), to.c_str()), 1);
    EXPECT_EQ(read_file(to + "/ROOT/#DESKTOP"), "Zeile\n");
    EXPECT_EQ(read_file(to + "/RAM/SUB/TIEF.DAT"), std::string("\0\1\2", 3));
    EXPECT_EQ(read_file(to + "/MAXOID.NUM"), "17\n");
    EXPECT_TRUE(fs::is_directory(to + "/SPOOL"));
    EXPECT_TRUE(desk_messages().empty());

    const std::string missing = top_ / "FEHLT";
    EXPECT_EQ(Copy_Directory_Tree(from.c_str(), missing.c_str()), 0);
    ASSERT_EQ(desk_messages().size(), 4u);
    EXPECT_EQ(desk_messages()[0], "FEHLER");
    EXPECT_EQ(desk_messages()[1], "Das Verzeichnis");
    EXPECT_EQ(desk_messages()[3], "kann nicht erzeugt werden!");
}

// USER.id: the name and the three owner texts; a missing file or section
// leaves them empty.
TEST_F(DeskLists, UserIdOfADesk) {
    const std::string desk = top_ / "USER.1";
    fs::create_directories(desk);
    char name[DESK_USER_TEXT], first[DESK_USER_TEXT], last[DESK_USER_TEXT], remark[DESK_USER_TEXT];
    EXPECT_EQ(Read_User_Id(desk.c_str(), name, first, last, remark), 0);
    EXPECT_STREQ(name, "");
    write_file(desk + "/USER.id", cp850("#NAME\n«Büro»\n#OWNER\n«Erika»\n«Muster»\n«Statik»\n"));
    EXPECT_EQ(Read_User_Id(desk.c_str(), name, first, last, remark), 1);
    EXPECT_EQ(std::string(name), cp850("Büro"));
    EXPECT_STREQ(first, "Erika");
    EXPECT_STREQ(last, "Muster");
    EXPECT_STREQ(remark, "Statik");
    write_file(desk + "/USER.id", cp850("#OWNER\n«»\n«Muster»\n«»\n"));
    strcpy(name, "alt");
    EXPECT_EQ(Read_User_Id(desk.c_str(), name, first, last, remark), 1);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(first, "");
    EXPECT_STREQ(last, "Muster");
}

} // namespace
