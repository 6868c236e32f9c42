// Loading a backup: a new component's name, place, index line, id counter,
// symbol and history; restoring over a component whose categories change
// their stored form; the CAD category; time stamps; the round trip through
// the backup writer and the backup index; category files from outside.
#include "deskdata_test_util.h"

#include "backupindex.h"
#include "backupload.h"

#include <fcntl.h>
#include <unistd.h>

namespace backupload_test {

using namespace deskdata_test;

const char* const ABCD_LINE = "1 101 0007 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n";

// A category file as the writer makes it: the type byte, then entries of
// name, bytes and (when given) a DOS date and time.
struct LoadEntry {
    std::string name, bytes;
    int date = -1, time = -1;
};
std::string category_file(char type, const std::vector<LoadEntry>& entries) {
    std::string s(1, type);
    for (const LoadEntry& e : entries) {
        s += "\xFE" + e.name + " " + std::to_string(e.bytes.size()) + "\n" + e.bytes;
        if (e.date >= 0) s += "\xF0 " + std::to_string(e.date) + " " + std::to_string(e.time) + " \xF0";
    }
    return s;
}

int dos_date(int y, int m, int d) { return ((y - 1980) << 9) | (m << 5) | d; }
int dos_time(int h, int mi, int s) { return (h << 11) | (mi << 5) | (s / 2); }

class BackupLoad : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        // A class with a CAD category beside the fixture's class 101.
        def("ZEICHNER", "APP0102.DEF",
            "#NAME\n«Zeichner»\n#SERVICE\n«Plan»\n«X.MSK»\n«*»\n«Plan»\n2\n"
            "DEF «Eingabedaten» { *.DEF }\nCAD «Zeichnungen» { *.DWG }\n-\n");
        Load_Program_Registry();
        medium_ = dir_ / "MEDIUM";
        std::filesystem::create_directories(medium_);
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium_.c_str());
        DESKV.layout_width = 800;
        std::memset(&categories_, 0, sizeof categories_);
        std::memset(&backup_, 0, sizeof backup_);
        std::strcpy(backup_.name, "WXYZ");
        std::strcpy(backup_.display_name, cp850("Stütze").c_str());
        backup_.sub = 101;
        backup_.id = 17;
        backup_.class_entry = Find_Program_Class(101);
        layer_.colour = 4;
        for (int i = 0; i < 256; ++i)
            layer_.words[i] = uint16_t(i * 7);
        backup_.layers = &layer_;
        backup_.layer_count = 1;
    }
    void TearDown() override {
        Free_Backup_Index();
        clear_desk_view();
        Backup_Categories = BACKUP_CATEGORIES{};
        Current_Backup_Path[0] = 0;
        Backup_Load_Problems.clear();
        DataFolder::TearDown();
    }
    // Category `index` of class 101 (or the given short name) chosen.
    void choose(const char* short_name, int index, int bytes = 1) {
        BACKUP_CATEGORY& c = categories_.entries[categories_.count++];
        std::snprintf(c.short_name, sizeof c.short_name, "%s", short_name);
        c.chosen = 1;
        c.bit = uint16_t(1u << index);
        c.bytes = bytes;
    }
    void on_medium(const std::string& short_name, const std::string& bytes) {
        write_file(medium_ + "/" + short_name + "/17.7", bytes);
    }
    // Creates a component from the backup WXYZ; its path and id.
    int create(std::string* path = nullptr, long* id = nullptr) {
        Active_Desk_Object = &backup_;
        char out[261] = "";
        long new_id = 0;
        const int r = Load_Backup(1, out, &new_id, "17.7", &categories_);
        if (path) *path = out;
        if (id) *id = new_id;
        return r;
    }
    int restore() {
        Active_Desk_Object = &backup_;
        char path[261];
        std::snprintf(path, sizeof path, "%s\\ABCD", root_.c_str());
        long id = 17;
        return Load_Backup(0, path, &id, "17.7", &categories_);
    }
    std::string index() { return read_file(root_ + "/#DESKTOP"); }
    std::string messages() {
        std::string all;
        for (const std::string& l : desk_messages())
            all += l + "|";
        return all;
    }
    std::string medium_;
    BACKUP_CATEGORIES categories_;
    DESKTOP_OBJECT backup_;
    MASK_LAYER layer_{};
};

TEST_F(BackupLoad, NewNameIsFreeInIndexAndFolder) {
    struct Case {
        const char* index;
        std::vector<const char*> files;
        const char* name;
    } cases[] = {
        {"1 101 0 0 0 9 9 1 AAAA \xAEx\xAF\n1 101 0 0 0 84 9 2 AAAC \xAEy\xAF\n", {}, "AAAB"},
        {"1 101 0 0 0 9 9 1 AAAA \xAEx\xAF\n", {"AAAB_DEF.#C#", "aaac.def", "AAAD"}, "AAAE"},
        {nullptr, {}, "AAAA"},
        {nullptr, {"AAAA01.DAT"}, "AAAB"},
        {"1 101 0 0 0 9 9 1 AAAZ \xAEx\xAF\n", {"AAAA.QVE"}, "AAAB"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        if (c.index) write_file(root_ + "/#DESKTOP", c.index);
        for (const char* file : c.files)
            write_file(root_ + "/" + file, "x");
        char name[5] = "";
        ASSERT_EQ(1, Find_Free_Backup_Name(root_.c_str(), name));
        EXPECT_STREQ(c.name, name) << (c.index ? c.index : "(kein Verzeichnis)");
    }
    // The first letter changes only after all names behind it are taken.
    std::string all;
    for (char b = 'A'; b <= 'Z'; ++b)
        for (char c = 'A'; c <= 'Z'; ++c)
            for (char d = 'A'; d <= 'Z'; ++d)
                all += std::string("1 1 0 0 0 0 0 1 A") + b + c + d + " \xAEx\xAF\n";
    write_file(root_ + "/#DESKTOP", all);
    char name[5] = "";
    ASSERT_EQ(1, Find_Free_Backup_Name(root_.c_str(), name));
    EXPECT_STREQ("BAAA", name);
}

TEST_F(BackupLoad, FreePlaceOnTheGrid) {
    struct Case {
        std::vector<std::pair<short, short>> taken;
        int width, x, y;
    } cases[] = {
        {{}, 800, 9, 9},
        {{{9, 9}}, 800, 84, 9},
        {{{40, 60}}, 800, 159, 9},
        // A row ends where x + 150 reaches the width less 14: 9, 84, 159.
        {{{9, 9}, {84, 9}, {159, 9}}, 323, 6, 94},
        {{{9, 9}, {84, 9}, {159, 9}}, 324, 234, 9},
        {{{9, 9}, {6, 94}}, 160, 6, 179},
    };
    for (const Case& c : cases) {
        std::vector<short> xs, ys;
        for (auto [x, y] : c.taken)
            xs.push_back(x), ys.push_back(y);
        int x = -1, y = -1;
        Find_Free_Backup_Place(xs.data(), ys.data(), int(xs.size()), c.width, &x, &y);
        EXPECT_EQ(c.x, x) << c.taken.size() << " " << c.width;
        EXPECT_EQ(c.y, y) << c.taken.size() << " " << c.width;
    }
}

TEST_F(BackupLoad, NewComponentInAnEmptyFolderThenBesideIt) {
    on_medium("DEF", category_file('U', {{".DEF", "Eingabe", dos_date(2023, 5, 6), dos_time(7, 8, 10)}}));
    choose("DEF", 0);
    std::string path;
    long id = 0;
    ASSERT_EQ(1, create(&path, &id));
    EXPECT_EQ("", messages());
    EXPECT_EQ(root_ + "\\AAAA", path);
    EXPECT_EQ(41, id);
    EXPECT_EQ("41\n", read_file(desk_ + "/MAXOID.NUM"));
    EXPECT_EQ(1, backup_.kind);
    // Index line appended at (9, 9), then its masks rewritten: DEF is
    // loaded uncompressed.
    EXPECT_EQ("1 101 0000 0000 0000 9 9 41 AAAA  \xAESt\x81tze\xAF\n", index());
    EXPECT_EQ("Eingabe", read_file(root_ + "/AAAA.DEF"));
    EXPECT_EQ(Dos_Time_Seconds(dos_date(2023, 5, 6), dos_time(7, 8, 10)), mtime_of(root_ + "/AAAA.DEF"));
    EXPECT_EQ("Sa 09.03.2024 (17:00) - Beim Laden einer Sicherung erzeugt\n", read_file(root_ + "/AAAA.HIS"));
    std::string symbol = "\n4\n";
    for (int i = 0; i < 256; ++i) {
        char w[8];
        std::snprintf(w, sizeof w, "%hx ", (unsigned short)(i * 7));
        symbol += w;
    }
    EXPECT_EQ(symbol, read_file(root_ + "/AAAA.MSK"));
    // The symbol file reads back as the backup's symbol.
    DESKTOP_OBJECT* shown = New_Desk_Object("AAAA");
    ASSERT_NE(nullptr, shown);
    ASSERT_EQ(1, shown->layer_count);
    EXPECT_EQ(4, shown->layers->colour);
    EXPECT_EQ(uint16_t(255 * 7), shown->layers->words[255]);

    ASSERT_EQ(1, create(&path, &id));
    EXPECT_EQ(root_ + "\\AAAB", path);
    EXPECT_EQ(42, id);
    EXPECT_NE(std::string::npos, index().find("\n1 101 0000 0000 0000 84 9 42 AAAB  \xAE"));
    EXPECT_EQ("Eingabe", read_file(root_ + "/AAAB.DEF"));
}

TEST_F(BackupLoad, LeftoverFilesAndAMissingIndexDoNotStopANewComponent) {
    // Files of a component whose index line was lost: its name is not
    // given again, and a folder without index gets one.
    write_file(root_ + "/AAAA.DEF", "alt");
    on_medium("DEF", category_file('U', {{".DEF", "neu"}}));
    choose("DEF", 0);
    std::string path;
    ASSERT_EQ(1, create(&path));
    EXPECT_EQ(root_ + "\\AAAB", path);
    EXPECT_EQ("alt", read_file(root_ + "/AAAA.DEF"));
    EXPECT_EQ("neu", read_file(root_ + "/AAAB.DEF"));
    EXPECT_EQ("1 101 0000 0000 0000 9 9 41 AAAB  \xAESt\x81tze\xAF\n", index());
}

TEST_F(BackupLoad, UnreadableIndexLoadsNothingAndSaysSo) {
    // An index that cannot be read is not taken for an empty one.
    std::filesystem::create_directories(root_ + "/#DESKTOP");
    on_medium("DEF", category_file('U', {{".DEF", "neu"}}));
    choose("DEF", 0);
    EXPECT_EQ(0, create());
    EXPECT_FALSE(exists(root_ + "/AAAA.DEF"));
    EXPECT_FALSE(exists(root_ + "/AAAA.HIS"));
    EXPECT_FALSE(exists(root_ + "/AAAA.MSK"));
    EXPECT_EQ("40\n", read_file(desk_ + "/MAXOID.NUM"));
    EXPECT_EQ("Beim Laden der Sicherung|ist ein Fehler aufgetreten:||Das Ordnerverzeichnis|" + root_ +
                  "\\#DESKTOP|kann nicht gelesen werden.|",
              messages());
    std::string kept;
    for (char c : Backup_Load_Problems)
        kept += c == '\n' ? '|' : c;
    EXPECT_EQ(messages(), kept);
}

TEST_F(BackupLoad, ChangedBitsClearedOnlyForLoadedCategories) {
    write_file(root_ + "/#DESKTOP", std::string("2 4 0000 0000 0000 100 9 5 QQQQ \xAEOrdner\xAF\n") + ABCD_LINE +
                                        "1 101 000f 0000 0000 200 9 18 EFGH \xAEx\xAF\n");
    write_file(root_ + "/ABCD.HIS", "alt\n");
    on_medium("ERG", category_file('U', {{".ERG", "neu"}}));
    choose("ERG", 1);
    ASSERT_EQ(1, restore());
    EXPECT_EQ(std::string("2 4 0000 0000 0000 100 9 5 QQQQ \xAEOrdner\xAF\n") +
                  "1 101 0005 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n" +
                  "1 101 000f 0000 0000 200 9 18 EFGH \xAEx\xAF\n",
              index());
    EXPECT_EQ("neu", read_file(root_ + "/ABCD.ERG"));
    EXPECT_EQ("alt\nSa 09.03.2024 (17:00) - Durch Laden einer Sicherung restauriert\n", read_file(root_ + "/ABCD.HIS"));
    EXPECT_EQ("40\n", read_file(desk_ + "/MAXOID.NUM"));
}

TEST_F(BackupLoad, RestoreChangesTheStoredFormBothWays) {
    // Backup with DEF compressed; the component keeps DEF as plain files.
    put("ABCD.DEF", "Eingabedaten der Sicherung");
    obj_.changed_mask = 0x0001;
    DATA_CONDITION dc = table({0});
    Compress_Chosen_Categories(&dc);
    ASSERT_TRUE(exists(f("ABCD_DEF.#C#")));
    const std::string archive = read_file(f("ABCD_DEF.#C#"));
    obj_.compressed_mask = 1;
    dc = table({0});
    ASSERT_EQ(1, Write_Backup(&dc));
    std::filesystem::remove(f("ABCD_DEF.#C#"));
    put("ABCD.DEF", "neuer");
    put("ABCD.LOG", "bleibt");
    write_file(root_ + "/#DESKTOP", "1 101 0003 0000 0000 40 60 17 ABCD \xAEx\xAF\n");
    choose("DEF", 0);
    ASSERT_EQ(1, restore());
    EXPECT_EQ("", messages());
    EXPECT_EQ(archive, read_file(f("ABCD_DEF.#C#")));
    EXPECT_FALSE(exists(f("ABCD.DEF")));
    EXPECT_TRUE(exists(f("ABCD.LOG")));
    EXPECT_EQ("1 101 0002 0001 0000 40 60 17 ABCD \xAEx\xAF\n", index());

    // And back: a plain backup over the compressed category.
    std::filesystem::remove(f("ABCD_DEF.#C#"));
    put("ABCD.DEF", "plain");
    obj_.compressed_mask = 0;
    dc = table({0});
    ASSERT_EQ(1, Write_Backup(&dc));
    put("ABCD_DEF.#C#", archive);
    std::filesystem::remove(f("ABCD.DEF"));
    ASSERT_EQ(1, restore());
    EXPECT_EQ("plain", read_file(f("ABCD.DEF")));
    EXPECT_FALSE(exists(f("ABCD_DEF.#C#")));
    EXPECT_EQ("1 101 0002 0000 0000 40 60 17 ABCD \xAEx\xAF\n", index());
}

TEST_F(BackupLoad, CadFilesGoToTheDeskWithTheNewId) {
    // An index edited by hand: its last line has no end.
    write_file(root_ + "/#DESKTOP", "2 4 0000 0000 0000 300 300 5 QQQQ \xAEOrdner\xAF");
    backup_.sub = 102;
    backup_.class_entry = Find_Program_Class(102);
    on_medium("DEF", category_file('U', {{".DEF", "d"}}));
    on_medium("CAD", category_file('U', {{".DWG", "Zeichnung", dos_date(2022, 1, 1), dos_time(0, 0, 0)},
                                         {"_2.DWG", "Blatt 2"}}));
    choose("DEF", 0);
    choose("CAD", 1);
    std::string path;
    long id = 0;
    ASSERT_EQ(1, create(&path, &id));
    ASSERT_EQ(41, id);
    EXPECT_EQ("Zeichnung", read_file(desk_ + "/CAD/41.DWG"));
    EXPECT_EQ("Blatt 2", read_file(desk_ + "/CAD/41_2.DWG"));
    EXPECT_FALSE(exists(root_ + "/AAAA.DWG"));
    EXPECT_EQ("d", read_file(root_ + "/AAAA.DEF"));
    EXPECT_EQ("2 4 0000 0000 0000 300 300 5 QQQQ \xAEOrdner\xAF\n1 102 0000 0000 0000 9 9 41 AAAA  \xAESt\x81tze\xAF\n",
              index());
}

TEST_F(BackupLoad, EntryWithoutTrailerKeepsTheFilesTime) {
    write_file(root_ + "/#DESKTOP", ABCD_LINE);
    on_medium("ERG", category_file('U', {{".ERG", "ohne Zeit"},
                                         {"01.DAT", "mit Zeit", dos_date(2021, 2, 3), dos_time(4, 5, 6)},
                                         {"02.DAT", "am Ende ohne"}}));
    choose("ERG", 1);
    const long long before = (long long)::time(nullptr);
    ASSERT_EQ(1, restore());
    EXPECT_EQ("", messages());
    EXPECT_EQ("ohne Zeit", read_file(f("ABCD.ERG")));
    EXPECT_GE(mtime_of(f("ABCD.ERG")), before - 2);
    EXPECT_EQ(Dos_Time_Seconds(dos_date(2021, 2, 3), dos_time(4, 5, 6)), mtime_of(f("ABCD01.DAT")));
    EXPECT_EQ("am Ende ohne", read_file(f("ABCD02.DAT")));
    EXPECT_GE(mtime_of(f("ABCD02.DAT")), before - 2);
}

// Category files from a medium others write to: nothing is written outside
// the component's folder, the rest is loaded, and one message names what
// was passed over.
TEST_F(BackupLoad, ForeignEntriesArePassedOverAndNamed) {
    write_file(root_ + "/#DESKTOP", ABCD_LINE);
    std::filesystem::create_directories(root_ + "/SUB");
    on_medium("ERG", category_file('U', {{"\\..\\..\\BOESE", "x"},
                                         {"/../../BOESE", "y"},
                                         {"SUB/X.ERG", "z"},
                                         {"C:X", "w"},
                                         {"\x01.ERG", "v"},
                                         {"..", "u"},
                                         {"01.DAT", "gut"},
                                         // A file named like the component: an empty entry name.
                                         {"", "leer"},
                                         {" mit blank.ERG", "b"}}));
    choose("ERG", 1);
    EXPECT_EQ(0, restore());
    EXPECT_EQ("gut", read_file(f("ABCD01.DAT")));
    EXPECT_EQ("leer", read_file(f("ABCD")));
    EXPECT_EQ("b", read_file(f("ABCD mit blank.ERG")));
    EXPECT_FALSE(exists(dir_ / "BOESE"));
    EXPECT_FALSE(exists(desk_ + "/BOESE"));
    EXPECT_FALSE(exists(root_ + "/SUB/X.ERG"));
    EXPECT_FALSE(exists(root_ + "/ABCDSUB"));
    // One message: its head, then each entry passed over.
    const std::string said = messages();
    EXPECT_EQ(0u, said.find("Beim Laden der Sicherung|"));
    size_t count = 0;
    for (size_t p = said.find("unzul"); p != std::string::npos; p = said.find("unzul", p + 1))
        ++count;
    EXPECT_EQ(6u, count) << said;
    // The category counts as loaded: its changed bit is cleared.
    EXPECT_EQ("1 101 0005 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n", index());
}

TEST_F(BackupLoad, BrokenCategoryFiles) {
    write_file(root_ + "/#DESKTOP", ABCD_LINE);
    // DEF ends inside its second entry; ERG has a stray byte after its
    // entries, and LOG a head without size; LST has no type byte of the
    // writer's; CAD of class 101 is missing.
    on_medium("DEF", category_file('U', {{".DEF", "ganz"}}) + "\xFE" + "01.DEF 100\nnur ein Teil");
    on_medium("LST", "Xirgendwas");
    // After ERG's last entry a stray byte.
    on_medium("ERG", category_file('U', {{".ERG", "e", 1, 1}}) + "?");
    on_medium("LOG", std::string("U\xFE.LOG\nabc"));
    choose("DEF", 0);
    choose("ERG", 1);
    choose("LST", 2);
    choose("LOG", 3);
    choose("CAD", 4);
    EXPECT_EQ(0, restore());
    EXPECT_EQ("ganz", read_file(f("ABCD.DEF")));
    EXPECT_EQ("nur ein Teil", read_file(f("ABCD01.DEF")));
    EXPECT_FALSE(exists(f("ABCD.LOG")));
    const std::string said = messages();
    EXPECT_NE(std::string::npos, said.find("endet vorzeitig.")) << said;
    EXPECT_NE(std::string::npos, said.find(medium_ + "\\CAD\\17.7|kann nicht ge\x94" "ffnet werden.")) << said;
    EXPECT_NE(std::string::npos, said.find(medium_ + "\\ERG\\17.7|enth\x84lt unbekannte Daten.")) << said;
    EXPECT_EQ("e", read_file(f("ABCD.ERG")));
    EXPECT_NE(std::string::npos, said.find("ist keine Kategoriedatei einer Sicherung.")) << said;
    EXPECT_NE(std::string::npos, said.find("fehlerhaften Eintrag")) << said;
    // DEF, ERG and LOG were read (bits 0, 1 and 3), LST and CAD not.
    EXPECT_EQ("1 101 0004 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n", index());
    // A backup name from outside is no path.
    desk_messages().clear();
    Active_Desk_Object = &backup_;
    char path[261] = "";
    long id = 0;
    EXPECT_EQ(0, Load_Backup(1, path, &id, "../17.7", &categories_));
    EXPECT_EQ("1 101 0004 0000 0000 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF\n", index());
    EXPECT_FALSE(desk_messages().empty());
}

TEST_F(BackupLoad, RestoreOfAComponentMissingFromItsIndexLeavesTheIndex) {
    write_file(root_ + "/#DESKTOP", "1 101 0007 0000 0000 200 9 18 EFGH \xAEx\xAF\n");
    on_medium("DEF", category_file('U', {{".DEF", "d"}}));
    choose("DEF", 0);
    EXPECT_EQ(0, restore());
    EXPECT_EQ("1 101 0007 0000 0000 200 9 18 EFGH \xAEx\xAF\n", index());
    EXPECT_EQ("d", read_file(f("ABCD.DEF")));
    EXPECT_NE(std::string::npos, messages().find("fehlt im Ordnerverzeichnis")) << messages();
}

// Write, read the medium's index, load: the same bytes and file times, the
// history line, the counter; then a restore through the located component.
TEST_F(BackupLoad, RoundTripThroughWriterAndIndex) {
    write_file(root_ + "/#DESKTOP", ABCD_LINE);
    write_file(root_ + "/ABCD.HIS", "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
    put("ABCD.DEF", random_bytes(300000, 1));
    put("ABCD.ERG", random_bytes(1000, 2));
    put("ABCD07.DAT", "");
    put("ABCD.kvl", random_bytes(70000, 3));
    set_mtime(f("ABCD.DEF"), 2024, 2, 29, 23, 59, 58);
    set_mtime(f("ABCD.ERG"), 2024, 7, 14, 15, 30, 0);
    set_mtime(f("ABCD07.DAT"), 2001, 1, 1, 0, 0, 0);
    set_mtime(f("ABCD.kvl"), 2020, 10, 25, 2, 30, 0);
    DATA_CONDITION dc = table({0, 1, 2});
    ASSERT_EQ(1, Write_Backup(&dc));
    desk_messages().clear();

    ASSERT_EQ(1, Read_Backup_Index());
    Backup_Index.current = Backup_Index.head;
    ASSERT_NE(nullptr, Backup_Index.current);
    Active_Desk_Object = Backup_Index.current->object;
    Collect_Backup_Categories();
    ASSERT_EQ(3, Backup_Categories.count);
    for (int i = 0; i < Backup_Categories.count; ++i)
        Backup_Categories.entries[i].chosen = 1;
    char path[261] = "";
    ASSERT_EQ(1, Load_Backups(1, path, 0));
    EXPECT_EQ("", messages());
    EXPECT_EQ(root_ + "\\AAAA", std::string(path));
    for (const char* suffix : {".DEF", ".ERG", "07.DAT", ".kvl"}) {
        EXPECT_EQ(read_file(f(std::string("ABCD") + suffix)), read_file(f(std::string("AAAA") + suffix))) << suffix;
        EXPECT_EQ(mtime_of(f(std::string("ABCD") + suffix)), mtime_of(f(std::string("AAAA") + suffix))) << suffix;
    }
    EXPECT_EQ("41\n", read_file(desk_ + "/MAXOID.NUM"));
    EXPECT_EQ("Sa 09.03.2024 (17:00) - Beim Laden einer Sicherung erzeugt\n", read_file(f("AAAA.HIS")));
    EXPECT_NE(std::string::npos, index().find("\n1 101 0000 0000 0000 159 9 41 AAAA  \xAE" "Dachtr\x84ger\xAF\n"))
        << index();

    // Restore where it was found: the located component gets the files back.
    put("ABCD.DEF", "verdorben");
    char found[261] = "";
    long id = 0;
    ASSERT_EQ(1, Locate_Backed_Up_Component(found, &id));
    EXPECT_EQ(17, id);
    // The desktop's own category list (the same fields) chooses DEF alone.
    struct {
        struct {
            char long_name[33], short_name[7];
            int chosen, file_count;
            uint16_t bit;
            int bytes;
        } entries[16];
        int count;
    } offered{};
    offered.count = Backup_Categories.count;
    for (int i = 0; i < offered.count; ++i) {
        std::strcpy(offered.entries[i].short_name, Backup_Categories.entries[i].short_name);
        offered.entries[i].bit = Backup_Categories.entries[i].bit;
        offered.entries[i].bytes = Backup_Categories.entries[i].bytes;
        offered.entries[i].chosen = i == 0;
    }
    put("ABCD.ERG", "bleibt");
    ASSERT_EQ(1, Load_Backups(0, found, id, &offered));
    EXPECT_EQ("bleibt", read_file(f("ABCD.ERG")));
    EXPECT_EQ(read_file(f("AAAA.DEF")), read_file(f("ABCD.DEF")));
    EXPECT_EQ(mtime_of(f("AAAA.DEF")), mtime_of(f("ABCD.DEF")));
    EXPECT_NE(std::string::npos, read_file(f("ABCD.HIS")).find("- Durch Laden einer Sicherung restauriert\n"));
}

TEST_F(BackupLoad, CadFilesOfTheObjectIdRoundTripThroughWriterAndLoader) {
    // Component ABCD of the class with a CAD category, object id 15: its
    // drawings lie in the desk's CAD folder under the id, beside those of
    // object 150 and a file no pattern names.
    write_file(root_ + "/#DESKTOP", cp850("1 102 0000 0000 0000 40 60 15 ABCD «Plan»\n"));
    write_file(root_ + "/ABCD.HIS", "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
    put("ABCD.DEF", "Eingabe");
    const std::string cad = desk_ + "/CAD";
    write_file(cad + "/15.DWG", random_bytes(20000, 5));
    write_file(cad + "/15_Schnitt.DWG", "Schnitt");
    write_file(cad + "/150.DWG", "fremd");
    write_file(cad + "/15.DXF", "kein Muster");
    set_mtime(cad + "/15.DWG", 2023, 6, 1, 12, 0, 0);
    obj_.sub = 102;
    obj_.id = 15;
    obj_.class_entry = Find_Program_Class(102);
    DATA_CONDITION dc = table({0, 1});
    EXPECT_EQ(2, dc.file_count[1]);
    EXPECT_EQ(20007, dc.size[1]);
    ASSERT_EQ(1, Write_Backup(&dc));
    EXPECT_TRUE(desk_messages().empty());
    // Entries named by the name less the id, so that the loader's rule
    // <HOME>\CAD\<id><entry> gives each file back under its own name.
    const std::string stored = read_file(medium_ + "/CAD/15.7");
    EXPECT_EQ(0u, stored.find("U\xFE.DWG 20000\n"));
    EXPECT_NE(std::string::npos, stored.find("\xFE_Schnitt.DWG 7\nSchnitt\xF0 "));
    EXPECT_EQ(std::string::npos, stored.find("fremd"));
    EXPECT_EQ(std::string::npos, stored.find("Muster"));

    const std::string drawing = read_file(cad + "/15.DWG");
    const long long when = mtime_of(cad + "/15.DWG");
    std::filesystem::remove(cad + "/15.DWG");
    std::filesystem::remove(cad + "/15_Schnitt.DWG");
    ASSERT_EQ(1, Read_Backup_Index());
    Backup_Index.current = Backup_Index.head;
    Active_Desk_Object = Backup_Index.current->object;
    Collect_Backup_Categories();
    ASSERT_EQ(2, Backup_Categories.count);
    for (int i = 0; i < Backup_Categories.count; ++i)
        Backup_Categories.entries[i].chosen = 1;
    char found[261] = "";
    long id = 0;
    ASSERT_EQ(1, Locate_Backed_Up_Component(found, &id));
    ASSERT_EQ(15, id);
    ASSERT_EQ(1, Load_Backups(0, found, id));
    EXPECT_EQ("", messages());
    EXPECT_EQ(drawing, read_file(cad + "/15.DWG"));
    EXPECT_EQ(when, mtime_of(cad + "/15.DWG"));
    EXPECT_EQ("Schnitt", read_file(cad + "/15_Schnitt.DWG"));
    EXPECT_EQ("fremd", read_file(cad + "/150.DWG"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(cad))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"15.DWG", "15.DXF", "150.DWG", "15_Schnitt.DWG"}), names);
}

TEST_F(BackupLoad, CompressingLeavesTheCadDrawingsAsTheyAreWithoutWarning) {
    // "komprimieren" with the input data and the drawings chosen: the
    // input data go into their archive; the drawings lie in the desk's CAD
    // folder, outside the project folder, and stay there plain. No error
    // happened, so no warning is shown.
    write_file(root_ + "/#DESKTOP", cp850("1 102 0000 0000 0000 40 60 15 ABCD «Plan»\n"));
    put("ABCD.DEF", "Eingabe");
    const std::string cad = desk_ + "/CAD";
    write_file(cad + "/15.DWG", "Zeichnung");
    obj_.sub = 102;
    obj_.id = 15;
    obj_.class_entry = Find_Program_Class(102);
    DATA_CONDITION dc = table({0, 1});
    Compress_Chosen_Categories(&dc);
    EXPECT_EQ("", messages());
    EXPECT_EQ(1, dc.compressed[0]);
    EXPECT_TRUE(std::filesystem::exists(f("ABCD_DEF.#C#")));
    EXPECT_FALSE(std::filesystem::exists(f("ABCD.DEF")));
    EXPECT_EQ(0, dc.compressed[1]);
    EXPECT_FALSE(std::filesystem::exists(f("ABCD_CAD.#C#")));
    EXPECT_EQ("Zeichnung", read_file(cad + "/15.DWG"));
    // Counted again, the drawings are the category's still.
    DATA_CONDITION again;
    obj_.compressed_mask = 1;
    Fill_Data_Condition(&again, &obj_);
    EXPECT_EQ(1, again.file_count[1]);
    EXPECT_EQ(9, again.size[1]);
}

TEST_F(BackupLoad, NoCurrentEntryLoadsNothing) {
    Backup_Index.current = nullptr;
    char path[261] = "";
    EXPECT_EQ(0, Load_Backups(1, path, 0));
    EXPECT_FALSE(exists(root_ + "/#DESKTOP"));
}

} // namespace backupload_test
