// The backup index of a medium: which files give entries, the tree of
// origins (own and foreign desks, renamed and deleted folders), the
// categories a backup offers, the search for the backed-up component,
// deleting a backup, and headers from outside (line ends, widths, names).
#include "deskdata_test_util.h"

#include "backupindex.h"

#include <sys/stat.h>

#include <map>

namespace backupindex_test {

using namespace deskdata_test;

// A header written by hand: folder lines, object line, layers, history;
// `eol` ends every line.
std::string hand_header(const std::vector<std::string>& folders, const std::string& object,
                        const std::string& layers = "", const std::string& history = "",
                        const std::string& eol = "\r\n") {
    // The count line comes from the vector itself, so it agrees with the folder lines that follow.
    // `layers` has to bring its own line ends, since the FE byte that closes the symbol is put
    // directly behind it.
    std::string h = "QVE-V1.0" + eol + std::to_string(folders.size()) + eol;
    for (const std::string& f : folders)
        h += f + eol;
    h += object + eol + layers + "\xFE" + eol + history;
    return h;
}

// One symbol layer as text: the colour on its own line, then 16 rows of 16 words, each word
// followed by a blank. All 256 words are the same, so a test can look at the first or the last one
// and know what to expect.
std::string layer_text(int colour, const char* word, const std::string& eol) {
    std::string t = std::to_string(colour) + eol;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c)
            t += std::string(word) + " ";
        t += eol;
    }
    return t;
}

// Gives each test an empty medium in the data folder and takes down the global index, tree and
// category list afterwards. Tests put files on the medium with backup_in() or hand_header(), call
// read(), and then look at the globals through entry() and desk().
class BackupIndex : public DataFolder {
  protected:
    // The base class comes first because the medium is made below its dir_. The index and the tree
    // are overwritten here without being freed, which relies on TearDown() having released the
    // lists of the test before.
    void SetUp() override {
        DataFolder::SetUp();
        medium_ = dir_ / "SICHERUNG";
        std::filesystem::create_directories(medium_);
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium_.c_str());
        QVESetEnv("NAME", "Statik", 1);
        Backup_Index = BACKUP_INDEX{};
        Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
    }
    // The tree is reset after its nodes are freed, so that neither `desks` nor `selected` points
    // at released memory when the next test starts. The base class goes last, as the counterpart
    // of SetUp().
    void TearDown() override {
        Free_Backup_Index();
        Free_Backup_Folder_Tree(Backup_Folder_Tree.desks);
        Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
        Backup_Categories = BACKUP_CATEGORIES{};
        Backup_Compressed_Categories = 0;
        Current_Backup_Path[0] = 0;
        clear_desk_view();
        DataFolder::TearDown();
    }
    std::string m(const std::string& name) const { return medium_ + "/" + name; }
    // Drops the entries of an earlier read first, so a test can change the medium and read again
    // without counting entries twice. Pointers from entry() do not outlive this call. The result
    // is the number of entries listed.
    int read() {
        Free_Backup_Index();
        return Read_Backup_Index();
    }
    // Looks through the linked list by file name, for example "17.7" for id 17 from desk 7. A null
    // result means the file gave no entry, or that its entry has been deleted.
    BACKUP_INDEX_ENTRY* entry(const char* file_name) {
        for (BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next)
            if (std::strcmp(e->file_name, file_name) == 0) return e;
        return nullptr;
    }
    // Searches only the top level of the tree, where the nodes stand for desks; folders hang below
    // them through `child`.
    static BACKUP_FOLDER_NODE* desk(int n) {
        for (BACKUP_FOLDER_NODE* d = Backup_Folder_Tree.desks; d; d = d->next)
            if (d->desk == n) return d;
        return nullptr;
    }
    // Places the component ABCD (id 17) in the folder ROOT\<path> whose
    // levels are listed in their parents' indexes with the given ids, and
    // writes its backup with the chosen categories.
    void backup_in(const std::vector<std::pair<std::string, int>>& levels, std::initializer_list<int> chosen,
                   const std::string& history = "Mo 04.03.2024 (09:12) - Bauteil angelegt\n") {
        // The same place is built up in two spellings: `path` with slashes for the file system,
        // `sys` with backslashes for the open folder's path in DESKV.
        std::string path = root_, sys = root_;
        for (auto& [name, id] : levels) {
            const std::string index = path + "/#DESKTOP";
            // An index that exists is extended, not replaced, so that lines written by an earlier
            // call or by the test stay. The name is searched with a blank on both sides, which
            // keeps a folder from being listed twice.
            std::string text = exists(index) ? read_file(index) : "";
            if (text.find(" " + name + " ") == std::string::npos)
                text += "2 4 0000 0000 0000 10 10 " + std::to_string(id) + " " + name + " \xAE" + "Ordner " + name +
                        "\xAF\n";
            write_file(index, text);
            path += "/" + name;
            sys += "\\" + name;
        }
        std::filesystem::create_directories(path);
        // A failing ASSERT leaves only this helper, not the calling test, which then goes on
        // without a backup.
        ASSERT_EQ(0, chdir(path.c_str()));
        folder_ = path;
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", sys.c_str());
        DESKV.depth = int(levels.size());
        // This replaces the whole index of the innermost folder. With no levels that folder is
        // ROOT itself, so a test that wants folder lines there must write them after this call.
        write_file(path + "/#DESKTOP", "1 101 0007 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n");
        // The history is written only if there is none yet, because its first line is what later
        // ties a backup to its component.
        if (!history.empty() && !exists(path + "/ABCD.HIS")) write_file(path + "/ABCD.HIS", history);
        put("ABCD.DEF", "Eingabe");
        put("ABCD.ERG", "Ergebnis");
        DATA_CONDITION dc = table(chosen);
        ASSERT_EQ(1, Write_Backup(&dc));
    }
    std::string medium_;
};

// Which files of a medium give entries: digits and points only, and then
// only with the header's first line.
TEST_F(BackupIndex, OnlyNamesOfDigitsAndPointsBeginningWithTheMark) {
    backup_in({}, {0});
    ASSERT_TRUE(exists(m("17.7")));
    // Apart from its first line this header is valid, so a file that is left out is left out for
    // its name or for that line and for nothing else.
    const std::string hand = hand_header({}, "1 101 0000 0000 0000 5 5 12 QQQQ \xAE" "Hand\xAF", "", "", "\n");
    write_file(m("notes.txt"), hand);
    write_file(m("4.5.6x"), hand);
    // The mark only has to begin the line: "QVE-V1.0 und mehr" is accepted. The order matters too,
    // because the checks after the loop use the entry 12.3 and need the last case to be a listed
    // one.
    struct Case {
        const char* first_line;
        bool listed;
    } cases[] = {{"QVE-V0.9", false}, {"", false}, {"QVE-V1.0 und mehr", true}, {"QVE-V1.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        std::string h = hand;
        // Exactly the eight characters of "QVE-V1.0" are exchanged; the line end behind them
        // stays, so the empty case gives an empty first line.
        h.replace(0, 8, c.first_line);
        write_file(m("12.3"), h);
        // 17.7 counts every time, so the total is 2 with 12.3 and 1 without it.
        EXPECT_EQ(c.listed ? 2 : 1, read());
        ASSERT_NE(nullptr, entry("17.7"));
        EXPECT_EQ(c.listed, entry("12.3") != nullptr);
        EXPECT_EQ(nullptr, entry("notes.txt"));
        EXPECT_EQ(nullptr, entry("4.5.6x"));
    }
    // The entry written by the backup writer.
    const BACKUP_INDEX_ENTRY* e = entry("17.7");
    EXPECT_EQ(7, e->desk);
    EXPECT_EQ(0, e->folder_id);
    EXPECT_STREQ("ABCD", e->object->name);
    EXPECT_EQ(std::string("Dachtr\x84ger"), e->object->display_name);
    EXPECT_EQ(101, e->object->sub);
    EXPECT_EQ(0, e->object->kind);
    EXPECT_EQ(17, e->object->id);
    EXPECT_EQ(40, e->object->x);
    EXPECT_EQ(60, e->object->y);
    EXPECT_EQ(0x0007, e->object->changed_mask);
    EXPECT_EQ(Find_Program_Class(101), e->object->class_entry);
    // The entries' objects stand in the open folder's list.
    int listed = 0;
    // Compares addresses, not names: the entry and the open folder's list share the same object,
    // so whoever removes an entry must take its object out of that list as well.
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        listed += o == e->object || o == entry("12.3")->object;
    EXPECT_EQ(2, listed);
}

TEST_F(BackupIndex, DateSymbolLayersAndLineEnds) {
    for (const char* eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        const std::string layers = layer_text(4, "f00f", eol) + layer_text(12, "1", eol);
        // After the class 555 the object line holds the changed mask 0003, the compressed mask
        // 0001, the state 0002, the position 100 200, the id 88 and the name. The folder line
        // "AAAA 5" gives the folder id.
        write_file(m("88.7"), hand_header({"AAAA 5"}, "1 555 0003 0001 0002 100 200 88 QQQQ \xAE" "Zwei\xAF", layers,
                                          "Mo 04.03.2024 (09:12) - Bauteil angelegt\n", eol));
        set_mtime(m("88.7"), 2024, 7, 14, 15, 30, 10);
        ASSERT_EQ(1, read());
        const BACKUP_INDEX_ENTRY* e = entry("88.7");
        ASSERT_NE(nullptr, e);
        // The date is packed into bits: years since 1980 from bit 9, the month from bit 5, then
        // the day. 2024 gives 44, so 44 * 512 + 7 * 32 + 14 = 22766.
        EXPECT_EQ((44 << 9) | (7 << 5) | 14, e->date);
        // Hours start at bit 11 and minutes at bit 5, and seconds are kept in steps of two, so 10
        // is stored as 5. An odd second could not come back exactly.
        EXPECT_EQ((15 << 11) | (30 << 5) | 5, e->time);
        EXPECT_EQ(5, e->folder_id);
        const DESKTOP_OBJECT* o = e->object;
        EXPECT_STREQ("Zwei", o->display_name);
        EXPECT_EQ(0x0001, o->compressed_mask);
        EXPECT_EQ(2, o->state);
        // The object line carries no size, yet 64 by 64 is expected here.
        EXPECT_EQ(64, o->width);
        EXPECT_EQ(64, o->height);
        // A class that is not registered itself has no entry of its own.
        EXPECT_EQ(nullptr, o->class_entry);
        ASSERT_EQ(2, o->layer_count);
        EXPECT_EQ(4, o->layers->colour);
        // The last of the 256 words shows that all 16 rows were read, and that words are taken as
        // hexadecimal: "f00f" becomes 0xF00F.
        EXPECT_EQ(0xF00F, o->layers->words[255]);
        EXPECT_EQ(12, o->layers->next->colour);
        EXPECT_EQ(1, o->layers->next->words[0]);
        // Behind date and time stand the desk 7, the folder id 5 and the kind 0, then the fields
        // of the object line. The seconds read 10 again because the stored 5 is doubled.
        EXPECT_EQ("88.7            14.07.2024 15:30:10  7  5  0 555 0003 0001 0002 100 200 88 QQQQ  \"Zwei\"",
                  Backup_Entry_Line(e));
    }
}

TEST_F(BackupIndex, TwoBackupsOfOneFolderGiveOneNode) {
    backup_in({{"AAAA", 5}, {"AAAB", 6}}, {0});
    // The same path with the same ids as the backup 17.7, so both entries must end in the folder
    // with id 6 without a second AAAA or AAAB being made.
    write_file(m("99.7"), hand_header({"AAAA 5", "AAAB 6"}, "1 101 0 0 0 1 1 99 QQQQ \xAE" "Q\xAF"));
    ASSERT_EQ(2, read());
    BACKUP_FOLDER_NODE* d = desk(7);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(nullptr, d->next);
    ASSERT_NE(nullptr, d->child);
    EXPECT_EQ(nullptr, d->child->next);
    BACKUP_FOLDER_NODE* inner = d->child->child;
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(nullptr, inner->next);
    // Levels count from the desk, which has level 0; AAAA is on level 1 and AAAB on level 2.
    EXPECT_EQ(2, inner->level);
    EXPECT_EQ(6, inner->folder_id);
    EXPECT_STREQ("AAAB", inner->name);
    EXPECT_EQ(1, inner->expanded);
    EXPECT_EQ(6, entry("17.7")->folder_id);
    EXPECT_EQ(6, entry("99.7")->folder_id);
    // Both folders are on this desk: their names and symbols from the indexes.
    EXPECT_STREQ("Ordner AAAA", d->child->display_name);
    // The 4 is the second field of the folder's index line written by backup_in(); the header of a
    // backup holds only name and id of a folder.
    EXPECT_EQ(4, d->child->state);
    EXPECT_STREQ("Ordner AAAB", inner->display_name);
}

TEST_F(BackupIndex, OwnAndForeignDesks) {
    // The number behind the point is the desk, so 31.3 comes from desk 3 and 32.7 from desk 7, the
    // desk of this test. Both name a folder AAAA with id 5, which exists here only for desk 7.
    write_file(m("31.3"), hand_header({"AAAA 5", "AAAC 8"}, "1 101 0 0 0 1 1 31 QQQQ \xAE" "Fremd\xAF"));
    write_file(m("32.7"), hand_header({"AAAA 5"}, "1 101 0 0 0 1 1 32 QQQR \xAE" "Eigen\xAF"));
    write_file(root_ + "/#DESKTOP", "2 3 0000 0000 0000 10 10 5 AAAA \xAE" "Halle\x07 Nord\xAF\n");
    ASSERT_EQ(2, read());
    BACKUP_FOLDER_NODE* own = desk(7);
    BACKUP_FOLDER_NODE* foreign = desk(3);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, foreign);
    // The own desk is shown under the value of NAME set in SetUp(). For any other desk there is
    // only the general text.
    EXPECT_STREQ("Statik", own->display_name);
    EXPECT_EQ(0, own->level);
    EXPECT_STREQ("fremder Schreibtisch", foreign->display_name);
    // The display name from the index loses its control byte.
    EXPECT_STREQ("Halle Nord", own->child->display_name);
    EXPECT_EQ(3, own->child->state);
    // The folder AAAA of desk 3 has the same name and id as the one in this desk's index, but must
    // not borrow its display name: folders of a foreign desk are not looked up here.
    for (BACKUP_FOLDER_NODE* n : {foreign->child, foreign->child->child}) {
        ASSERT_NE(nullptr, n);
        EXPECT_STREQ("unbekannter Ordner", n->display_name);
        EXPECT_EQ(11, n->state);
    }
    // After reading, the first desk of the list is selected.
    EXPECT_EQ(Backup_Folder_Tree.desks, Backup_Folder_Tree.selected);
    ASSERT_NE(nullptr, Backup_Folder_Tree.selected);
}

TEST_F(BackupIndex, RenamedFolderShowsItsNameDeletedOneIsNotLookedBelow) {
    // Three origins for three outcomes: AAAA and AAAB are found with their ids, AAAC is missing
    // from the index of ROOT, and AAAE is listed with id 12 where the backup has 11.
    write_file(m("40.7"), hand_header({"AAAA 5", "AAAB 6"}, "1 101 0 0 0 1 1 40 QQQQ \xAE" "A\xAF"));
    write_file(m("41.7"), hand_header({"AAAC 9", "AAAD 10"}, "1 101 0 0 0 1 1 41 QQQR \xAE" "B\xAF"));
    write_file(m("42.7"), hand_header({"AAAE 11"}, "1 101 0 0 0 1 1 42 QQQS \xAE" "C\xAF"));
    // AAAA renamed by the user; AAAC deleted, though its folder with an
    // index listing AAAD is still there; AAAE now holds another id.
    write_file(root_ + "/#DESKTOP", "2 5 0000 0000 0000 10 10 5 AAAA \xAE" "Neuer Name\xAF\n"
                                    "2 8 0000 0000 0000 90 10 12 AAAE \xAE" "Andere\xAF\n");
    write_file(root_ + "/AAAA/#DESKTOP", "2 4 0000 0000 0000 10 10 6 AAAB \xAE" "Innen\xAF\n");
    write_file(root_ + "/AAAC/#DESKTOP", "2 4 0000 0000 0000 10 10 10 AAAD \xAE" "Darunter\xAF\n");
    ASSERT_EQ(3, read());
    BACKUP_FOLDER_NODE* d = desk(7);
    ASSERT_NE(nullptr, d);
    // Collects the folders of both levels under their names. The names in this test are all
    // different, so five keys mean that five distinct folders were made.
    std::map<std::string, BACKUP_FOLDER_NODE*> by_name;
    for (BACKUP_FOLDER_NODE* n = d->child; n; n = n->next) {
        by_name[n->name] = n;
        for (BACKUP_FOLDER_NODE* c = n->child; c; c = c->next)
            by_name[c->name] = c;
    }
    ASSERT_EQ(5u, by_name.size());
    EXPECT_STREQ("Neuer Name", by_name["AAAA"]->display_name);
    EXPECT_EQ(5, by_name["AAAA"]->state);
    EXPECT_STREQ("Innen", by_name["AAAB"]->display_name);
    const std::string deleted = cp850("gelöschter Ordner");
    // AAAD counts as deleted although the index in AAAC lists it with the matching id 10: once a
    // parent is lost, nothing below it is looked up. For AAAE the name alone is not enough, the id
    // has to match too.
    for (const char* n : {"AAAC", "AAAD", "AAAE"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(deleted, by_name[n]->display_name);
        EXPECT_EQ(-1, by_name[n]->state);
    }
}

TEST_F(BackupIndex, OfferedCategories) {
    backup_in({}, {0, 1, 2});
    // LST holds no file; DEF only the type byte; ERG compressed.
    write_file(m("DEF/17.7"), "U");
    // The C in front marks the file as compressed, which must show up in
    // Backup_Compressed_Categories under the same bit as the category.
    write_file(m("ERG/17.7"), "C\xFE_ERG.#C# 3\nabc\xF0 1 2 \xF0");
    ASSERT_EQ(1, read());
    // Collect_Backup_Categories() works on the current entry, so this has to be set first; read()
    // alone chooses none.
    Backup_Index.current = entry("17.7");
    Collect_Backup_Categories();
    ASSERT_EQ(1, Backup_Categories.count);
    const BACKUP_CATEGORY& c = Backup_Categories.entries[0];
    EXPECT_STREQ("ERG", c.short_name);
    EXPECT_EQ(std::string("Ergebnisse  "), c.long_name);
    EXPECT_EQ(0, c.chosen);
    EXPECT_EQ(1, c.file_count);
    EXPECT_EQ(1 << 1, c.bit);
    // The size is that of the whole file on the medium, with type byte, heads and marks, not that
    // of the 3 bytes of content.
    EXPECT_EQ(int(read_file(m("ERG/17.7")).size()), c.bytes);
    EXPECT_EQ(1 << 1, Backup_Compressed_Categories);

    // No current entry: nothing offered.
    Backup_Index.current = nullptr;
    // The call clears the earlier result instead of leaving the ERG entry and its bit behind.
    Collect_Backup_Categories();
    EXPECT_EQ(0, Backup_Categories.count);
    EXPECT_EQ(0, Backup_Compressed_Categories);
}

TEST_F(BackupIndex, ClassesNotRegistered) {
    // 555 maps to 101 (DEF ERG LST LOG); 999 maps to nothing: the six
    // built-in categories, those with data.
    write_file(m("50.7"), hand_header({}, "1 555 0 0 0 1 1 50 QQQQ \xAE" "A\xAF"));
    write_file(m("51.7"), hand_header({}, "1 999 0 0 0 1 1 51 QQQR \xAE" "B\xAF"));
    // Both backups get the same five files, so the difference in what is offered comes from the
    // class alone.
    for (const char* f : {"DEF", "LOG", "RES", "ZWI", "SKZ"}) {
        write_file(m(std::string(f) + "/50.7"), "U\xFE.X 1\nx\xF0 1 1 \xF0");
        write_file(m(std::string(f) + "/51.7"), "U\xFE.X 1\nx\xF0 1 1 \xF0");
    }
    // Only the type byte, so PLT is not offered although it is one of the built-in categories.
    write_file(m("PLT/51.7"), "C");
    ASSERT_EQ(2, read());
    auto offered = [] {
        std::string s;
        for (int i = 0; i < Backup_Categories.count; ++i)
            s += std::string(Backup_Categories.entries[i].short_name) + ":" +
                 std::to_string(Backup_Categories.entries[i].bit) + " ";
        return s;
    };
    Backup_Index.current = entry("50.7");
    Collect_Backup_Categories();
    // The bit follows the place in the table of the class: LOG is fourth of DEF ERG LST LOG, which
    // gives 1 << 3 = 8. RES, ZWI and SKZ have data but are not in that table.
    EXPECT_EQ("DEF:1 LOG:8 ", offered());
    Backup_Index.current = entry("51.7");
    Collect_Backup_Categories();
    // Among the built-in categories 8 is RES, while it was LOG for the class before. A bit means
    // nothing without the table it belongs to.
    EXPECT_EQ("DEF:1 RES:8 SKZ:16 ZWI:32 ", offered());
    EXPECT_EQ("Zeichnungen", std::string(Backup_Categories.entries[2].long_name));
}

TEST_F(BackupIndex, LocateTheBackedUpComponent) {
    backup_in({{"AAAA", 5}, {"AAAB", 6}}, {0});
    ASSERT_EQ(1, read());
    Backup_Index.current = entry("17.7");
    Active_Desk_Object = Backup_Index.current->object;
    char path[261] = "";
    long id = 0;
    ASSERT_EQ(1, Locate_Backed_Up_Component(path, &id));
    // The path comes back with backslashes and ends in the component's name without an extension.
    EXPECT_EQ(root_ + "\\AAAA\\AAAB\\ABCD", path);
    EXPECT_EQ(17, id);

    // Each difference loses it: the folder's id, the folder itself, the
    // component's id in its index, another desk.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const std::string top = read_file(root_ + "/#DESKTOP");
    const std::string inner = read_file(folder_ + "/#DESKTOP");
    // The changes are, in order: id 55 instead of 5 for AAAA, a folder that its parent's index
    // still lists but that is gone from the disk, id 18 instead of 17, and a home that is not the
    // desk the backup names.
    Case cases[] = {
        {"folder id", [&] { write_file(root_ + "/#DESKTOP", "2 4 0 0 0 10 10 55 AAAA \xAE" "x\xAF\n"); },
         [&] { write_file(root_ + "/#DESKTOP", top); }},
        {"folder gone",
         [&] { std::filesystem::rename(root_ + "/AAAA/AAAB", root_ + "/AAAA/ZZZZ"); },
         [&] { std::filesystem::rename(root_ + "/AAAA/ZZZZ", root_ + "/AAAA/AAAB"); }},
        {"object id", [&] { write_file(folder_ + "/#DESKTOP", "1 101 0 0 0 1 1 18 ABCD \xAE" "x\xAF\n"); },
         [&] { write_file(folder_ + "/#DESKTOP", inner); }},
        {"other desk", [&] { std::snprintf(DESK.home, sizeof DESK.home, "%s", (dir_ / "USER.12").c_str()); },
         [&] { std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str()); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(0, Locate_Backed_Up_Component(path, &id));
        c.undo();
        EXPECT_EQ(1, Locate_Backed_Up_Component(path, &id));
    }

    // Deleted and made again under its name and id: its history begins anew.
    write_file(folder_ + "/ABCD.HIS", "Di 05.03.2024 (10:00) - Bauteil angelegt\n");
    EXPECT_EQ(0, Locate_Backed_Up_Component(path, &id));
    std::filesystem::remove(folder_ + "/ABCD.HIS");
    EXPECT_EQ(0, Locate_Backed_Up_Component(path, &id));
}

TEST_F(BackupIndex, SameFirstHistoryLine) {
    write_file(folder_ + "/ABCD.HIS", "erste Zeile\nzweite\n");
    // The line behind the FE mark is compared with the first line of ABCD.HIS. Line ends do not
    // count, and neither do later lines: the second case has no "zweite" and still matches.
    // Without the mark, or with nothing behind it, the answer is 0.
    struct Case {
        std::string header;
        int expected;
    } cases[] = {
        {"QVE-V1.0\r\n0\r\nobj\r\n\xFE\r\nerste Zeile\r\nzweite\r\n", 1},
        {"QVE-V1.0\n0\nobj\n\xFE\nerste Zeile\n", 1},
        {"QVE-V1.0\r\n0\r\nobj\r\n\xFE\r\nandere Zeile\r\n", 0},
        {"QVE-V1.0\r\n0\r\nobj\r\nerste Zeile\r\n", 0},
        {"QVE-V1.0\r\n0\r\nobj\r\n\xFE\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        write_file(m("h"), c.header);
        FILE* f = std::fopen(m("h").c_str(), "rb");
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(c.expected, Same_First_History_Line(f, folder_.c_str(), "ABCD"));
        std::fclose(f);
    }
    FILE* f = std::fopen(m("h").c_str(), "rb");
    EXPECT_EQ(0, Same_First_History_Line(f, folder_.c_str(), "NONE"));
    std::fclose(f);
}

TEST_F(BackupIndex, DeleteBackupOfRegisteredAndUnknownClass) {
    backup_in({}, {0, 1});
    write_file(m("60.7"), hand_header({}, "1 999 0 0 0 1 1 60 QQQQ \xAE" "A\xAF"));
    // ABCD has four letters and so is not a category folder; its file must survive. DEF/60.8
    // belongs to another desk's backup and must survive as well.
    for (const char* f : {"DEF", "XYZ", "ABCD"})
        write_file(m(std::string(f) + "/60.7"), "U");
    write_file(m("XYZ/17.7"), "U");
    write_file(m("DEF/60.8"), "U");
    ASSERT_EQ(2, read());

    // Declined: nothing happens.
    Data_Question = [](const char* const*, int) { return 0; };
    Backup_Index.current = entry("17.7");
    Delete_Backup();
    EXPECT_EQ(Backup_Index.current, entry("17.7"));
    EXPECT_TRUE(exists(m("17.7")));

    // Static because the handler below captures nothing and can still reach it. It is emptied by
    // hand since it keeps its content if the test is repeated in the same process.
    static std::vector<std::string> asked;
    asked.clear();
    Data_Question = [](const char* const* lines, int n) {
        for (int i = 0; i < n; ++i)
            asked.emplace_back(lines[i]);
        return 1;
    };
    // Both globals point at what is about to be deleted, and both must be null afterwards, or they
    // would refer to an entry that is no longer in the list.
    Active_Desk_Object = Backup_Index.current->object;
    Delete_Backup();
    EXPECT_EQ((std::vector<std::string>{cp850("Die Sicherung des ausgewählten"), "Bauteils auf dem Sicherungsmedium",
                                        cp850("soll gelöscht werden?")}),
              asked);
    EXPECT_EQ(nullptr, Backup_Index.current);
    EXPECT_EQ(nullptr, Active_Desk_Object);
    EXPECT_EQ(nullptr, entry("17.7"));
    EXPECT_FALSE(exists(m("17.7")));
    EXPECT_FALSE(exists(m("DEF/17.7")));
    EXPECT_FALSE(exists(m("ERG/17.7")));
    // Not a category folder of its class.
    EXPECT_TRUE(exists(m("XYZ/17.7")));

    // Class 999 is unknown: every category folder of the medium, without
    // asking in the multiple choice.
    asked.clear();
    // The handler that records questions is still installed, so an empty `asked` proves that none
    // was put.
    DESKV.multiple_choice = 1;
    Backup_Index.current = entry("60.7");
    Delete_Backup();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(exists(m("60.7")));
    EXPECT_FALSE(exists(m("DEF/60.7")));
    EXPECT_FALSE(exists(m("XYZ/60.7")));
    EXPECT_TRUE(exists(m("ABCD/60.7")));
    EXPECT_TRUE(exists(m("DEF/60.8")));
    // With the last entry gone, head and tail must both be reset, and the open folder's list must
    // have lost the objects too.
    EXPECT_EQ(nullptr, Backup_Index.head);
    EXPECT_EQ(nullptr, Backup_Index.tail);
    EXPECT_EQ(nullptr, DESKV.head);
}

TEST_F(BackupIndex, HeadersFromOutside) {
    // A display name with control bytes and too long; a folder line that
    // would leave the desk; an object name that would; no closing mark; a
    // line longer than any field.
    write_file(m("70.7"), hand_header({"AAAA 5"}, "1 101 0 0 0 1 1 70 QQQQ \xAE" "a\x01" "b\x1B" "c" +
                                                      std::string(60, 'x') + "\xAF"));
    write_file(m("71.7"), hand_header({"../.. 5", "AAAB 6"}, "1 101 0 0 0 1 1 71 QQQR \xAE" "B\xAF"));
    write_file(m("72.7"), hand_header({}, "1 101 0 0 0 1 1 72 ..\\..\\X \xAE" "C\xAF"));
    write_file(m("73.7"), "QVE-V1.0\n0\n1 101 0 0 0 1 1 73 QQQT \xAE" "ohne Ende\nund weiter");
    write_file(m("74.7"), hand_header({std::string(500, 'A') + " 5"}, "1 101 0 0 0 1 1 74 QQQU \xAE" "D\xAF"));
    write_file(m("78.7"), hand_header({}, "1 101 0 0 0 1 1 78 " + std::string(300, 'N') + "\xAE" "E\xAF"));
    write_file(m("75.7"), "QVE-V1.0\r\nzwei\r\n");
    write_file(m("76.7"), "QVE-V1.0\r\n0\r\nkeine Objektzeile\r\n\xFE\r\n");
    write_file(m("77"), hand_header({"AAAA 5"}, "1 101 0 0 0 1 1 77 QQQV \xAE" "ohne Schreibtisch\xAF"));
    // Nine files, five entries: 70.7, 71.7, 73.7, 74.7 and 77. A bad folder line costs only the
    // folder id; an unusable object name, folder count or object line costs the whole entry.
    EXPECT_EQ(5, read());
    ASSERT_NE(nullptr, entry("70.7"));
    // Control bytes are dropped before the name is cut to 32 characters: "abc" and 29 times x.
    EXPECT_EQ("abc" + std::string(29, 'x'), entry("70.7")->object->display_name);
    ASSERT_NE(nullptr, entry("71.7"));
    EXPECT_EQ(-1, entry("71.7")->folder_id);
    EXPECT_EQ(nullptr, entry("72.7"));
    ASSERT_NE(nullptr, entry("73.7"));
    // Without the closing mark the name runs on to the end of the file, and the line break inside
    // it is dropped like any other control byte.
    EXPECT_EQ(std::string("ohne Endeund weiter"), entry("73.7")->object->display_name);
    ASSERT_NE(nullptr, entry("74.7"));
    EXPECT_EQ(-1, entry("74.7")->folder_id);
    EXPECT_STREQ("QQQU", entry("74.7")->object->name);
    EXPECT_EQ(nullptr, entry("78.7"));
    EXPECT_EQ(nullptr, entry("75.7"));
    EXPECT_EQ(nullptr, entry("76.7"));
    // A name without a desk number: desk 0, no node, folder id -1.
    ASSERT_NE(nullptr, entry("77"));
    EXPECT_EQ(0, entry("77")->desk);
    EXPECT_EQ(-1, entry("77")->folder_id);
    EXPECT_STREQ("QQQV", entry("77")->object->name);
    // The node of 71.7 was not made under a name that is no folder name.
    for (BACKUP_FOLDER_NODE* n = desk(7)->child; n; n = n->next)
        EXPECT_STRNE("../..", n->name);
}

TEST_F(BackupIndex, MissingOrEmptyMedium) {
    EXPECT_EQ(0, read());
    // An empty medium is reported to the user as well as by the result 0. The text is expected in
    // code page 850.
    EXPECT_EQ((std::vector<std::string>{cp850("Auf dem ausgewählten"), "Sicherungsmedium", "(Laufwerk/Pfad)",
                                        "befinden sich keine", "Bauteilsicherungen"}),
              desk_messages());
    desk_messages().clear();
    // A folder that does not exist gives a different message from an empty one, with the path on
    // its second line.
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", (medium_ + "/FEHLT").c_str());
    EXPECT_EQ(0, read());
    ASSERT_EQ(6u, desk_messages().size());
    EXPECT_EQ("Das Verzeichnis", desk_messages()[0]);
    EXPECT_EQ(medium_ + "/FEHLT", desk_messages()[1]);
    EXPECT_EQ("Der Ladevorgang wird abgebrochen!", desk_messages()[4]);
}

TEST(BackupEntryHead, NamesUpToTheLastBlank) {
    // A head is a name, a blank, a size and a line end. The last blank divides them, so "01 A.DAT
    // 7" has the name "01 A.DAT", and the name may be empty. `plain` is 0 for names with a slash,
    // a backslash or a control byte; such heads are still read, and judging the name is left to
    // the caller.
    struct Case {
        std::string bytes;
        int result;
        const char* name;
        long long size;
        int plain;
    } cases[] = {
        {".EX2 12\nrest", 1, ".EX2", 12, 1},
        {" 5\n", 1, "", 5, 1},
        {"01 A.DAT 7\n", 1, "01 A.DAT", 7, 1},
        {"/../x 3\n", 1, "/../x", 3, 0},
        {"..\\x 3\n", 1, "..\\x", 3, 0},
        {"a\x01" "b 3\n", 1, "a\x01" "b", 3, 0},
        {"ohne Zeilenende 3", 0, "", 0, 0},
        {"ohneGroesse\n", 0, "", 0, 0},
        {".X 12a\n", 0, "", 0, 0},
        {".X \n", 0, "", 0, 0},
        {std::string(400, 'a') + " 1\n", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        FILE* f = std::tmpfile();
        ASSERT_NE(nullptr, f);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::rewind(f);
        char name[64] = "unverändert";
        long long size = -1;
        int plain = -1;
        EXPECT_EQ(c.result, Read_Backup_Entry_Head(f, name, sizeof name, &size, &plain));
        // The outputs are compared only after success; in the rows with result 0 the other
        // expected values are mere fillers.
        if (c.result) {
            EXPECT_STREQ(c.name, name);
            EXPECT_EQ(c.size, size);
            EXPECT_EQ(c.plain, plain);
        }
        // After the head the file must stand on the first byte of the content, since the caller
        // reads on from there.
        if (c.bytes == ".EX2 12\nrest") {
            EXPECT_EQ('r', std::fgetc(f));
        }
        std::fclose(f);
    }
    // A name longer than the caller's buffer.
    FILE* f = std::tmpfile();
    std::fputs("ABCDEFGH 1\n", f);
    std::rewind(f);
    // Eight letters and the closing zero do not fit into four bytes; the call must refuse the head
    // and not hand back a shortened name.
    char small[4];
    EXPECT_EQ(0, Read_Backup_Entry_Head(f, small, sizeof small, nullptr, nullptr));
    std::fclose(f);
}

} // namespace backupindex_test
