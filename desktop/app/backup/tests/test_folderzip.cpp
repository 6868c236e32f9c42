// Project folders as zip files on a desk of the test's own, with the real
// 7za: a folder with sub-folders leaves as <name>.QVE and <name>/...,
// replacing an old zip only when packing succeeded; imports give new
// folders with new names and ids and equal trees; zips written byte by byte
// with escaping names, links or a broken folder are refused with their
// lines, and nothing reaches the desk or lands outside TEMP.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "trov_test_zip.h"

#include "deskdesc.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "deskview.h"
#include "folderzip.h"

#include "plat/archive.h"
#include "plat/env.h"
#include "plat/process.h"
#include "qveenv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace folderzip_test {

namespace fs = std::filesystem;

std::string g_choice;      // the file dialog's answer ("" cancels)
std::vector<std::string> g_asked;
int g_chooser_answer = 1, g_chooser_shown = 0; // the sheet before the export
// The place hook hands this position back as the drop point. It counts in screen pixels, so a test
// that wants a certain place on the desk adds DESKV.left and DESKV.top to it.
int g_drop_x = 300, g_drop_y = 250;

// Every path below `root` with each file's bytes, sorted.
std::vector<std::string> tree_of(const std::string& root) {
    std::vector<std::string> out;
    // Links to folders are not entered here, which is the iterator's default. A folder appears as
    // its path with "/", so an empty folder counts too, and a file as "path = bytes", so two equal
    // lists mean equal names and equal contents.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        out.push_back(it->is_directory() ? rel + "/" : rel + " = " + trov_read_file(it->path().string()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the entry paths of an archive in sorted order, with "/" appended to folders, so the order
// inside the archive does not matter to a comparison. An archive that cannot be listed is recorded
// as a failure, but the test goes on.
std::vector<std::string> zip_entries(const std::string& zip) {
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    EXPECT_EQ(plat_archive_list(zip, entries), PLAT_ARCHIVE_OK);
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path + (e.folder ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// Builds a small desk in a temporary folder and replaces the dialogs by hooks that answer from the
// globals above. The order in SetUp matters: the folders and DESK come first, then the highest id
// is read, then the files are written and the index is read into the object list.
class FolderZip : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        // A fatal failure in the base class only leaves the base class's SetUp, so it has to be
        // asked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        // The flags keep "not set" apart from "set but empty", so that TearDown can remove a
        // variable that was not there before.
        had_home_ = plat_env_get("HOME", old_home_);
        had_temp_ = plat_env_get("TEMP", old_temp_);
        home_ = t_ / "USER.1";
        root_ = home_ + "/ROOT";
        temp_ = t_ / "TEMP";
        fs::create_directories(root_);
        fs::create_directories(temp_);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        QVESetEnv("HOME", home_.c_str(), 1);
        QVESetEnv("TEMP", temp_.c_str(), 1);
        // The file has to exist and DESK.home has to be set before the id is read. With 41 as the
        // highest id given, the next new object gets 42.
        write_file(home_ + "/MAXOID.NUM", "41\n");
        Read_Max_Oid();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        // These globals outlive a single test, so each test starts with no answer, an empty record
        // and the chooser agreeing to the export.
        g_choice.clear();
        g_asked.clear();
        Folder_Zip_Last_Path.clear();
        Folder_Zip_Hooks = FOLDER_ZIP_HOOKS{};
        g_chooser_answer = 1, g_chooser_shown = 0;
        Folder_Zip_Hooks.choose_export = [] {
            ++g_chooser_shown;
            return g_chooser_answer;
        };
        // The question is recorded before the answer is looked at, so a cancelled dialog counts in
        // g_asked as well. An empty g_choice returns 0 and leaves the path untouched.
        Folder_Zip_Hooks.choose_file = [](int save, const char* title, char* path, int size) {
            g_asked.push_back(std::string(save ? "save " : "open ") + title);
            if (g_choice.empty()) return 0;
            std::snprintf(path, size_t(size), "%s", g_choice.c_str());
            return 1;
        };
        Folder_Zip_Hooks.place = [](DESKTOP_OBJECT*, int* x, int* y) {
            *x = g_drop_x, *y = g_drop_y;
            return 1;
        };
        ASSERT_EQ(chdir(root_.c_str()), 0);
        // A component AAAA and the project folder ABCD with sub-folders.
        const std::string folder_line = cp850("2 3 0000 0000 0000 10 10 17 ABCD «Projekt Süd»\n");
        // The index of a folder holds one line per object, and the same line stands alone in the
        // object's .QVE file. The number before the four-letter name is the id: 16 for AAAA, 17
        // for ABCD. Texts are stored in code page 850, hence cp850().
        write_file(root_ + "/#DESKTOP", cp850("1 7 0000 0000 0000 90 10 16 AAAA «Träger»\n") + folder_line);
        write_file(root_ + "/AAAA.QVE", cp850("1 7 0000 0000 0000 90 10 16 AAAA «Träger»\n"));
        write_file(root_ + "/ABCD.QVE", folder_line);
        // The component inside ABCD is called AAAB, which is also the first name an import gives
        // in ROOT. Names only have to be unique within their own folder, and the import test
        // depends on that.
        fs::create_directories(root_ + "/ABCD/AAAB/unten");
        write_file(root_ + "/ABCD/#DESKTOP", cp850("1 7 0000 0000 0000 10 10 3 AAAB «Stütze»\n"));
        write_file(root_ + "/ABCD/AAAB.QVE", cp850("1 7 0000 0000 0000 10 10 3 AAAB «Stütze»\n"));
        // The explicit length of 3 is needed because the bytes begin with a zero, where a plain
        // literal would end at once. The file shows whether binary contents survive packing and
        // unpacking.
        write_file(root_ + "/ABCD/AAAB.DAT", std::string("\x00\x01\xff", 3));
        write_file(root_ + "/ABCD/AAAB/unten/tief.txt", "ganz unten\n");
        // Reads the index written above into the list at DESKV.head. The names noted next are what
        // the list must still hold after a refused import.
        Read_Desktop_Index();
        before_ = listed_names();
    }
    void TearDown() override {
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Folder_Zip_Hooks = FOLDER_ZIP_HOOKS{};
        Folder_Zip_Last_Path.clear();
        DESK = DESK_STATE{};
        if (had_home_) QVESetEnv("HOME", old_home_.c_str(), 1); else plat_env_unset("HOME");
        if (had_temp_) QVESetEnv("TEMP", old_temp_.c_str(), 1); else plat_env_unset("TEMP");
        // Leaves the test's own folder before t_ is destroyed along with the fixture, so the
        // process does not stay in a folder that is about to go.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    // Searches the list of the open folder only, not its sub-folders, and gives nullptr when the
    // name is missing. The pointer belongs to the list and must not be kept after the list is
    // cleared.
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // Keeps the order of the list instead of sorting, so comparisons also check that new objects
    // are appended at the end.
    std::vector<std::string> listed_names() {
        std::vector<std::string> out;
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) out.push_back(o->name);
        return out;
    }
    std::vector<std::string> root_names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root_)) out.push_back(e.path().filename().string());
        // The order of a directory listing is not specified, so names are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> names_in(const std::string& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Exports ABCD to <t>/<file> through the operation.
    void export_to(const std::string& file) {
        // The operation works on the active object, so ABCD is made active first. If it is
        // missing, the assertion leaves only this helper and the calling test continues.
        Active_Desk_Object = listed("ABCD");
        ASSERT_NE(Active_Desk_Object, nullptr);
        g_choice = t_ / file;
        Export_Folder_Zip();
    }
    TempDir t_{"folderzip"};
    std::string home_, root_, temp_;
    std::vector<std::string> before_;
    bool had_home_ = false, had_temp_ = false;
    std::string old_home_, old_temp_;
};

// Must stand in the byte order std::sort gives, since it is compared with a sorted list: "." comes
// before "/", so "ABCD.QVE" precedes "ABCD/" and "ABCD/AAAB.QVE" precedes "ABCD/AAAB/".
const std::vector<std::string> kFolderEntries{"ABCD.QVE",      "ABCD/",           "ABCD/#DESKTOP",
                                              "ABCD/AAAB.DAT", "ABCD/AAAB.QVE",   "ABCD/AAAB/",
                                              "ABCD/AAAB/unten/", "ABCD/AAAB/unten/tief.txt"};

TEST_F(FolderZip, ExportPacksTheFolderAsZipAndReplacesAnOldOne) {
    // An old zip of the chosen name, with an entry the new one must not keep.
    ASSERT_TRUE(trov_write_file(t_ / "ordner.zip", trov_zip_bytes({{"ALT.txt", "alt\n"}})));
    export_to("ordner.7z"); // any extension becomes .zip
    EXPECT_EQ(g_asked, (std::vector<std::string>{"save Name der zu erzeugenden Zip-Datei"}));
    // The streamed front() is evaluated only when the expectation fails, and then the list is not
    // empty, so it does not reach into an empty vector.
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    EXPECT_FALSE(fs::exists(t_ / "ordner.7z"));
    // An exact comparison: it fails if ALT.txt from the old zip is still there, which would mean
    // that the new files were added to the old archive instead of replacing it.
    EXPECT_EQ(zip_entries(t_ / "ordner.zip"), kFolderEntries);
    EXPECT_EQ(names_in(t_.path()), (std::vector<std::string>{"TEMP", "USER.1", "ordner.zip"})); // no temporary left
    EXPECT_EQ(Folder_Zip_Last_Path, t_ / "ordner.zip");
    EXPECT_TRUE(fs::exists(temp_ + "/7zprot.txt"));
    // The installer hands the operation to the main table.
    void (*saved)() = Desk_Operations[OP_EXPORT_FOLDER_ZIP].run;
    // The operation table is shared by the whole process, so the entry is saved before the
    // installer changes it and put back afterwards. The check between is non-fatal, so the
    // restoring line is reached even when it fails.
    Install_Folder_Zip_Operations();
    EXPECT_EQ(Desk_Operations[OP_EXPORT_FOLDER_ZIP].run, &Export_Folder_Zip);
    Desk_Operations[OP_EXPORT_FOLDER_ZIP].run = saved;
}

TEST_F(FolderZip, FailedPackKeepsTheOldZipAndSaysSo) {
    const std::string old = trov_zip_bytes({{"ALT.txt", "alt\n"}});
    ASSERT_TRUE(trov_write_file(t_ / "ordner.zip", old));
    fs::remove(root_ + "/ABCD.QVE"); // 7za packs the rest and ends with an error
    export_to("ordner.zip");
    ASSERT_EQ(desk_said().size(), 1u);
    // rfind with start 0 finds the text only at the very beginning, so this means "starts with".
    // The detail after "|" is left open because it depends on how the packing failed.
    EXPECT_EQ(desk_said()[0].rfind(cp850("Der Projektordner konnte nicht gezippt werden.|"), 0), 0u) << desk_said()[0];
    // Compares the bytes and not just the entries, so even a rewritten zip with the same contents
    // would be noticed.
    EXPECT_EQ(trov_read_file(t_ / "ordner.zip"), old);
    EXPECT_EQ(names_in(t_.path()), (std::vector<std::string>{"TEMP", "USER.1", "ordner.zip"}));
}

TEST_F(FolderZip, ExportOfANonFolderOrCancelledDoesNothing) {
    // AAAA is a component, not a folder, and the second call has no active object at all. Both
    // must return before any dialog, which the empty g_asked shows.
    Active_Desk_Object = listed("AAAA");
    g_choice = t_ / "bauteil.zip";
    Export_Folder_Zip();
    Active_Desk_Object = nullptr;
    Export_Folder_Zip();
    EXPECT_TRUE(g_asked.empty());
    export_to(""); // a folder chosen, no file name
    g_choice.clear(); // cancelled
    Active_Desk_Object = listed("ABCD");
    Export_Folder_Zip();
    // Two questions for the file name, one from export_to and one from the cancelled call. The
    // chooser count of 2 also shows that the first two calls did not even open the sheet.
    EXPECT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_chooser_shown, 2);
    // The sheet before the file dialog ended without export.
    g_chooser_answer = 0;
    export_to("ordner.zip");
    EXPECT_EQ(g_chooser_shown, 3);
    // The chooser was shown a third time but the number of file questions stayed at 2, so the
    // sheet comes first and its 0 ends the export before a name is asked for.
    EXPECT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(names_in(t_.path()), (std::vector<std::string>{"TEMP", "USER.1"}));
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(FolderZip, TwoImportsGiveTwoFoldersWithNewNamesIdsAndEqualTrees) {
    export_to("ordner.zip");
    ASSERT_TRUE(fs::exists(t_ / "ordner.zip"));
    for (int round = 0; round < 2; ++round) {
        g_choice = t_ / "ordner.7z"; // read as ordner.zip
        // The drop point is given on the screen, while the object stores its place within the desk
        // area. Round 0 drops at left + 100 and must give x = 100 plus the scroll offset, round 1
        // gives 150 plus the offset.
        g_drop_x = DESKV.left + 100 + 50 * round, g_drop_y = DESKV.top + 80;
        Import_Folder_Zip();
    }
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    EXPECT_EQ(g_asked.back(), "open Name der existierenden Zip-Datei");
    // AAAA is taken, so the first import becomes AAAB and the second, finding AAAB taken as well,
    // AAAC. Neither keeps the name ABCD from the zip.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"AAAA", "ABCD", "AAAB", "AAAC"}));
    const std::vector<std::string> source = tree_of(root_ + "/ABCD");
    // The highest id was 41 at the start, so the two folders must get 42 and 43 in the order of
    // their import. The id 17 from the packed description must not come back.
    int32_t id = 42;
    int x = 100;
    for (const char* name : {"AAAB", "AAAC"}) {
        SCOPED_TRACE(name);
        DESKTOP_OBJECT* o = listed(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, DESK_KIND_FOLDER);
        EXPECT_EQ(o->sub, 3);
        EXPECT_EQ(o->id, id++);
        EXPECT_EQ(o->state, 0);
        EXPECT_STREQ(o->display_name, cp850("Projekt Süd").c_str());
        EXPECT_EQ(o->x, x + DESKV.scroll_x);
        EXPECT_EQ(o->y, 80 + DESKV.scroll_y);
        x += 50;
        // Only the folder itself gets a new name. Everything below it has to match the exported
        // tree byte for byte, including the nested AAAB files.
        EXPECT_EQ(tree_of(root_ + "/" + name), source);
        // Reads the new .QVE file back, since the object in memory could be right while the file
        // on disk still carried the old name and id.
        DESK_INDEX_LINE line{};
        ASSERT_EQ(Read_Object_Description("", name, &line), 1);
        EXPECT_EQ(line.id, o->id);
        EXPECT_STREQ(line.name, name);
    }
    EXPECT_EQ(trov_read_file(home_ + "/MAXOID.NUM"), "43\n");
    const std::string index = trov_read_file(root_ + "/#DESKTOP");
    EXPECT_NE(index.find(" 42 AAAB "), std::string::npos) << index;
    EXPECT_NE(index.find(" 43 AAAC "), std::string::npos) << index;
    EXPECT_FALSE(fs::exists(temp_ + "/zip"));
    // The object imported last becomes the active one.
    EXPECT_EQ(Active_Desk_Object, listed("AAAC"));
}

TEST_F(FolderZip, BadZipsAreRefusedWithTheirLinesAndChangeNothing) {
    // A valid description is used wherever the description is not itself the subject, so that each
    // case is refused for its one flaw.
    const std::string good_qve = cp850("2 3 0000 0000 0000 10 10 17 ABCD «Fremd»\n");
    const std::string abs_target = t_ / "absolut.txt";
    // Already converted, and converted again in the loop below. This does no harm because the text
    // is plain ASCII, which code page 850 leaves unchanged; the other lines contain umlauts and
    // are converted only there.
    const std::string entered = cp850("Der Zip-File konnte nicht entpackt werden.");
    // Each case is one zip with one flaw. The first four hold a complete folder plus an entry that
    // would leave the target: a parent path, an absolute path, a drive letter and a symbolic link,
    // which is marked by the Unix mode 0120777 and has its target as contents. The others lack a
    // part of the folder or have a name that does not fit. "second" is the beginning of the
    // message's second line.
    struct Case {
        const char* what;
        std::vector<TrovZipEntry> entries;
        std::string second;
    } cases[] = {
        {"parent", {{"ABCD.QVE", good_qve}, {"ABCD/#DESKTOP", ""}, {"../x", "böse"}}, entered},
        {"absolute", {{"ABCD.QVE", good_qve}, {"ABCD/#DESKTOP", ""}, {abs_target, "böse"}}, entered},
        {"drive letter", {{"ABCD.QVE", good_qve}, {"ABCD/#DESKTOP", ""}, {"C:x", "böse"}}, entered},
        {"link", {{"ABCD.QVE", good_qve}, {"ABCD/#DESKTOP", ""}, {"ABCD/AAAA.DAT", "/etc/passwd", 0120777}}, entered},
        {"no #DESKTOP", {{"ABCD.QVE", good_qve}, {"ABCD/AAAA.QVE", "x"}}, "Der Zip-File enthält keinen QVE-Ordner."},
        {"no folder", {{"ABCD.QVE", good_qve}}, "Der Zip-File enthält keinen QVE-Ordner."},
        {"no .qve", {{"ABCD/#DESKTOP", ""}}, "Der Zip-File enthält keinen QVE-File."},
        {"wrong name field",
         {{"ABCD.QVE", cp850("2 3 0000 0000 0000 10 10 17 ABCE «Fremd»\n")}, {"ABCD/#DESKTOP", ""}},
         "Der Zip-File enthält keinen QVE-Ordner."},
        {"not four capitals",
         {{"abcd.qve", cp850("2 3 0000 0000 0000 10 10 17 abcd «Fremd»\n")}, {"abcd/#DESKTOP", ""}},
         "Der Zip-File enthält keinen QVE-Ordner."},
        {"short description", {{"ABCD.QVE", "2 3 0000 0000"}, {"ABCD/#DESKTOP", ""}},
         "Der QVE-File kann nicht gelesen werden."},
    };
    const std::vector<std::string> root_before = root_names();
    const std::string index_before = trov_read_file(root_ + "/#DESKTOP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk_said().clear();
        ASSERT_TRUE(trov_write_file(t_ / "boese.zip", trov_zip_bytes(c.entries)));
        g_choice = t_ / "boese.zip";
        Import_Folder_Zip();
        ASSERT_EQ(desk_said().size(), 1u);
        EXPECT_EQ(desk_said()[0].rfind(cp850("Der Ordner konnte nicht geladen werden.|" + c.second), 0), 0u)
            << desk_said()[0];
        EXPECT_EQ(listed_names(), before_);
        EXPECT_EQ(root_names(), root_before);
        EXPECT_EQ(trov_read_file(root_ + "/#DESKTOP"), index_before);
        // A refused import must not use up an id, so the counter stays at 41.
        EXPECT_EQ(trov_read_file(home_ + "/MAXOID.NUM"), "41\n");
        // Unpacking goes to TEMP/zip, so "../x" would land in TEMP/x, and in x beside TEMP if it
        // were taken relative to TEMP itself. Both places are checked, and so is the target of the
        // absolute path.
        EXPECT_FALSE(fs::exists(t_ / "x"));
        EXPECT_FALSE(fs::exists(abs_target));
        EXPECT_FALSE(fs::exists(temp_ + "/x"));
        EXPECT_EQ(names_in(t_.path()), (std::vector<std::string>{"TEMP", "USER.1", "boese.zip"}));
    }
    // Not a zip at all.
    desk_said().clear();
    trov_write_file(t_ / "boese.zip", "kein Zip");
    Import_Folder_Zip();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Der Ordner konnte nicht geladen werden.|Der Zip-File konnte nicht entpackt werden."));
    EXPECT_EQ(listed_names(), before_);
    // A good zip after all these: the leftovers of a failed import are no
    // obstacle.
    desk_said().clear();
    ASSERT_TRUE(trov_write_file(t_ / "gut.zip", trov_zip_bytes({{"ABCD.QVE", good_qve}, {"ABCD/#DESKTOP", ""}})));
    g_choice = t_ / "gut.zip";
    Import_Folder_Zip();
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    // The name AAAB is still free after all the refused zips, because none of them left an object
    // or a file of that name in ROOT.
    ASSERT_NE(listed("AAAB"), nullptr);
    EXPECT_STREQ(listed("AAAB")->display_name, "Fremd");
    EXPECT_TRUE(fs::exists(root_ + "/AAAB/#DESKTOP"));
}

TEST_F(FolderZip, LeftoversInTempAreClearedWithoutFollowingLinksAndAMissingTempIsNamed) {
    export_to("ordner.zip");
    // TEMP\zip left as a link to a folder outside: the link goes, never
    // what it points to.
    fs::create_directories(t_ / "draussen");
    write_file(t_ / "draussen/bleibt.txt", "bleibt\n");
    fs::create_directory_symlink(t_ / "draussen", temp_ + "/zip");
    g_choice = t_ / "ordner.zip";
    Import_Folder_Zip();
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    EXPECT_NE(listed("AAAB"), nullptr);
    EXPECT_EQ(trov_read_file(t_ / "draussen/bleibt.txt"), "bleibt\n");
    // exists() follows links, and the folder outside is still there as the line above shows. A
    // false result therefore means that the link itself is gone, not that it points to nothing.
    EXPECT_FALSE(fs::exists(temp_ + "/zip"));

    // TEMP now names a folder that does not exist. The import must report this instead of creating
    // it, and the list keeps only the one folder imported before.
    QVESetEnv("TEMP", (t_ / "fehlt").c_str(), 1);
    Import_Folder_Zip();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0],
              cp850("Der Ordner konnte nicht geladen werden.|Der temporäre Ordner konnte nicht erzeugt werden."));
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"AAAA", "ABCD", "AAAB"}));
    EXPECT_FALSE(fs::exists(t_ / "fehlt"));
}

TEST_F(FolderZip, CopyFolderTreePassesOverLinksAndStopsWhereNoFolderCanBeMade) {
    const std::string src = t_ / "quelle", dst = t_ / "ziel";
    fs::create_directories(src + "/a/b");
    fs::create_directories(dst);
    write_file(src + "/eins.txt", "1\n");
    write_file(src + "/a/b/zwei.txt", "2\n");
    write_file(t_ / "draussen.txt", "bleibt\n");
    fs::create_symlink(t_ / "draussen.txt", src + "/a/verweis.txt");
    // This link leads to the folder that contains the source itself, so a copy that followed it
    // would go round in circles and take the target in as well.
    fs::create_directory_symlink(t_.path(), src + "/oben");
    // An existing link in the target is replaced, not written through.
    fs::create_symlink(t_ / "draussen.txt", dst + "/eins.txt");
    std::vector<std::string> passed;
    // Links that were passed over are not an error: the result is 0, and their paths relative to
    // the source are collected in the list.
    ASSERT_EQ(Copy_Folder_Tree(src.c_str(), dst.c_str(), &passed), 0);
    std::sort(passed.begin(), passed.end());
    EXPECT_EQ(passed, (std::vector<std::string>{"a/verweis.txt", "oben"}));
    EXPECT_EQ(tree_of(dst), (std::vector<std::string>{"a/", "a/b/", "a/b/zwei.txt = 2\n", "eins.txt = 1\n"}));
    EXPECT_FALSE(fs::is_symlink(dst + "/eins.txt"));
    EXPECT_EQ(trov_read_file(t_ / "draussen.txt"), "bleibt\n");
    // A file where a folder must go: 20, and nothing after it.
    const std::string blocked = t_ / "blockiert";
    fs::create_directories(blocked);
    write_file(blocked + "/a", "Datei\n");
    EXPECT_EQ(Copy_Folder_Tree(src.c_str(), blocked.c_str()), 20);
    EXPECT_FALSE(fs::exists(blocked + "/eins.txt"));
}

// The sheet before the export's file dialog, answered in the test's
// process: its look with the installation's picture, and what each place
// of a click means.
class FolderZipChooser : public DeskSheetTest {};

// The prepared answers are matched to a sheet by its title, so this has to equal the title the
// chooser shows.
const char* const CHOOSER_TITLE = "Projektordner zippen";

TEST_F(FolderZipChooser, AreasOfThePictureChooseAndAClickBesideEnds) {
    // Places from the sheet's top left (below its title bar's 10 pixels):
    // the picture lies at (7, 30); its areas span (11, 9)-(141, 40) and
    // (11, 53)-(160, 75).
    const int px = 7, py = 30;
    // The clicks are given as the picture's corner plus a place within the picture. The corner
    // (141, 40) still belongs to the zip area, so the edges count. A height of 46 lies between the
    // areas, which end at 40 and begin at 53: such a click leaves the sheet open, and the next one
    // decides.
    struct Case {
        const char* what;
        std::vector<SheetAnswer> clicks;
        bool beside; // then a click beside the sheet
        int result;
    } cases[] = {
        {"zip area", {{CHOOSER_TITLE, 1, "", px + 60, py + 20}}, false, 1},
        {"zip area, its corner", {{CHOOSER_TITLE, 1, "", px + 141, py + 40}}, false, 1},
        {"cancel area", {{CHOOSER_TITLE, 1, "", px + 150, py + 70}}, false, 0},
        {"between the areas, then zip",
         {{CHOOSER_TITLE, 1, "", px + 60, py + 46}, {CHOOSER_TITLE, 1, "", px + 20, py + 12}}, false, 1},
        {"right of the zip area, then beside", {{CHOOSER_TITLE, 1, "", px + 170, py + 20}}, true, 0},
        {"beside the sheet", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer_with(c.clicks);
        // The click beside the sheet has to wait until the prepared answers are used up and a
        // sheet has been seen. Sent too early, it would arrive before the sheet opens or overtake
        // a click that belongs in front of it.
        if (c.beside) {
            SheetInput()
                .then(true, [] { return g_answers.empty() && g_answer_state == 0 && !g_seen_sheets.empty(); })
                .click(40, NPIXEL_Y - 40);
        }
        EXPECT_EQ(Folder_Zip_Export_Chooser(), c.result);
        // An answer left over would mean that the sheet had closed before all the clicks were
        // made, for example at the one between the areas.
        EXPECT_TRUE(g_answers.empty());
        EXPECT_EQ(titles(), std::vector<std::string>{CHOOSER_TITLE});
    }
    EXPECT_TRUE(looks(CHOOSER_TITLE, "folderzip/chooser.png"));
}

// The build's tool for exchange files: what it makes equals what the
// desktop makes, and what it refuses leaves an old file as it was.
TEST(FolderZipTool, MakesArchivesAndZipsAndRefusesBadInput) {
    TempDir t("xqvemake");
    ASSERT_TRUE(t.ok());
    const std::string src = t / "quelle";
    fs::create_directories(src + "/ABCD/unten");
    trov_write_file(src + "/ABCD.QVE", cp850("2 3 0000 0000 0000 10 10 17 ABCD «Projekt»\n"));
    trov_write_file(src + "/ABCD/#DESKTOP", "");
    trov_write_file(src + "/ABCD/unten/tief.txt", "tief\n");
    trov_write_file(src + "/ABCE.QVE", cp850("1 7 0000 0000 0000 90 10 16 ABCE «Träger»\n"));
    trov_write_file(src + "/ABCE.DEF", "def\n");
    // ABCF has a file but no .QVE description, which is what the last case needs in order to be
    // refused.
    trov_write_file(src + "/ABCF.DEF", "fremd\n");
    trov_write_file(src + "/symbol.bmp", "BM");
    const std::string old_zip = trov_zip_bytes({{"ALT.txt", "alt\n"}});
    trov_write_file(t / "alt.zip", old_zip);
    // The cases run in this order and share one folder. The second component run writes over
    // b.XQVE of the first; as it is given no symbol, AAAA.MSK must be gone, which shows that the
    // archive is built anew. The checks after the loop read the result of that second run.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string made;                  // the file that must be there afterwards ("" none)
        std::vector<std::string> entries;  // its entries
    } cases[] = {
        {"usage", {"packen"}, 2, "", {}},
        {"no such folder", {"xqve", t / "fehlt", "ABCD", t / "a.XQVE"}, 1, "", {}},
        {"name not four capitals", {"xqve", src, "abce", t / "a.XQVE"}, 1, "", {}},
        {"no file of the name", {"xqve", src, "ABCG", t / "a.XQVE"}, 1, "", {}},
        {"component with symbol", {"xqve", src, "ABCE", t / "b.XQVE", "--symbol", src + "/symbol.bmp"}, 0,
         t / "b.XQVE", {"AAAA.DEF", "AAAA.MSK", "AAAA.QVE", "AAAA.info"}},
        {"component again, replaced", {"xqve", src, "ABCE", t / "b.XQVE", "--owner", "Büro"}, 0, t / "b.XQVE",
         {"AAAA.DEF", "AAAA.QVE", "AAAA.info"}},
        {"folder", {"zip", src, "ABCD", t / "c.zip"}, 0, t / "c.zip",
         {"ABCD.QVE", "ABCD/", "ABCD/#DESKTOP", "ABCD/unten/", "ABCD/unten/tief.txt"}},
        {"folder without description", {"zip", src, "ABCF", t / "alt.zip"}, 1, t / "alt.zip", {"ALT.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{std::string(TROV_DATA_OUT) + "/../bin/xqvemake"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string log = t / "log.txt";
        // Removed before each run so that the text shown with a wrong exit code comes from this
        // case alone.
        fs::remove(log);
        PLAT_SPAWN_OPTS o;
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        // Starts with a value that no case expects, so a code that was never filled in cannot pass
        // for 0, 1 or 2.
        int code = -1;
        ASSERT_EQ(plat_proc_wait_ms(&p, 30000, &code), 1);
        EXPECT_EQ(code, c.code) << trov_read_file(log);
        // The refused cases that name a.XQVE must not leave it behind, not even half written. The
        // last case is also refused but names alt.zip, so it goes on to the listing below and must
        // still show the old entry.
        if (c.made.empty()) {
            EXPECT_FALSE(fs::exists(t / "a.XQVE"));
            continue;
        }
        std::vector<PLAT_ARCHIVE_ENTRY> entries;
        ASSERT_EQ(plat_archive_list(c.made, entries), PLAT_ARCHIVE_OK);
        std::vector<std::string> got;
        for (const auto& e : entries) got.push_back(e.path + (e.folder ? "/" : ""));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.entries);
    }
    // The info file names the owner only (code page 850); the component's
    // files carry on as AAAA<rest>.
    const std::string out = t / "aus";
    ASSERT_EQ(plat_archive_extract_tree(t / "b.XQVE", out), PLAT_ARCHIVE_OK);
    // The literal is split after \xAE because a hex escape takes in every hex digit that follows,
    // and the "B" of the name would be read as one. \x81 is "ü" in code page 850.
    EXPECT_EQ(trov_read_file(out + "/AAAA.info"), "OWNER:\n \xAE" "B\x81ro\xAF\n");
    EXPECT_EQ(trov_read_file(out + "/AAAA.DEF"), "def\n");
    // The listing in the loop only proved the entry names of the old zip; this compares all its
    // bytes after the refused run.
    EXPECT_EQ(trov_read_file(t / "alt.zip"), old_zip);
    // Nothing left beside the files made.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(t.path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // "aus" and "log.txt" come from the test itself and "quelle" and "alt.zip" were there before.
    // Only b.XQVE and c.zip are new from the tool, so neither a refused nor a successful run
    // leaves a temporary file beside its target.
    EXPECT_EQ(left, (std::vector<std::string>{"alt.zip", "aus", "b.XQVE", "c.zip", "log.txt", "quelle"}));
}

} // namespace folderzip_test
