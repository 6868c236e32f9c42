// External components on a desk of the test's own, with the real 7za (a
// failing stand-in 7za first on PATH where packing must fail): a component
// with a compressed category becomes an archive of exactly its AAAA files
// and AAAA.info plus a link; existing archives are refused before anything
// is copied; a local copy is a new component with byte-equal files beside
// the link; archives with escaping names, paths or links are refused;
// left-over work copies become Lost+Found(n).XQVE on the user's desktop
// folder unless marked or incomplete, and stay when packing fails; opening
// starts a stand-in Werkgriff on the archive; the link sheet stores what
// was chosen.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"
#include "trov_test_zip.h"

#include "objects/deskcreate.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "deskdesc.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "proctable.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "xobject.h"

#include "plat/archive.h"
#include "plat/env.h"
#include "qveenv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace xobject_test {

namespace fs = std::filesystem;

// These variables sit at namespace level because the hooks in SetUp are lambdas without captures
// and can reach nothing else. SetUp gives them fresh values for the next test, so nothing carries
// over.
std::string g_choice; // the file dialog's answer ("" cancels)
std::vector<std::string> g_asked;
int g_confirm = 1, g_confirm_asked = 0, g_decompress = 1;

// Sorting makes the result independent of the order in which the packer wrote the entries, and a
// folder entry ends in a slash, so it cannot pass for a file of the same name. A listing that
// fails is recorded as a test failure and the function still returns.
std::vector<std::string> archive_entries(const std::string& archive) {
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    EXPECT_EQ(plat_archive_list(archive, entries), PLAT_ARCHIVE_OK) << archive;
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path + (e.folder ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// The error_code overload turns a missing folder into an empty list instead of an exception. An
// empty result therefore does not show that the folder exists, and tests that care ask for that
// separately.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every path below `root` with each file's bytes.
std::map<std::string, std::string> files_of(const std::string& root) {
    // This iterator throws when the folder is missing, unlike the one in names_in. Subfolders are
    // not entered, and the key is the bare file name. The check for a regular file follows
    // symbolic links, so a link to a file is listed with its target's bytes.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_regular_file()) out[e.path().filename().string()] = trov_read_file(e.path().string());
    return out;
}

// The execute bits are needed, since a search along PATH passes over a file that cannot be run.
void put_script(const std::string& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// An index line holds the kind, the class number, three four-digit fields, x, y, the object id,
// the name and the title between marks. The 0002 turns to 0000 once the compressed category has
// been expanded. The literals must go through cp850() before they are written, which makes the
// marks the single bytes AE and AF.
const char kComponentLine[] = "1 101 0000 0002 0000 90 40 17 ABCD «Träger Achse 3»\n";
const char kOtherLine[] = "1 101 0000 0000 0000 200 40 16 AAAA «Stütze»\n";

// Fixture that builds a complete small desk in a temporary folder: a home with its index, one
// component ABCD with files of several sorts, a second object AAAA, and one program class. The
// code under test works on process-wide state (environment, class table, hooks, working folder),
// so SetUp saves what it replaces and TearDown puts it back. The dialogs are replaced by hooks
// that answer from the variables above.
class XObject : public DeskSheetTest {
  protected:
    // The order matters: the environment is saved before it is changed, DESK gets its paths before
    // the highest id is read, and the component's files exist before the index is read at the end.
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        for (const char* v : {"HOME", "TEMP", "EXEC", "DATA", "NAME", "XDG_DESKTOP_DIR", "PATH", "TROVOBJ", "TROVDUMP",
                              "STANDIN_LOG", "STANDIN_WAIT"}) {
            std::string old;
            // An unset variable is kept as nullopt, apart from one that is set but empty, so that
            // TearDown can unset it again instead of leaving an empty value behind.
            saved_env_.emplace_back(v, plat_env_get(v, old) ? std::optional<std::string>(old) : std::nullopt);
        }
        home_ = t_ / "USER.1";
        root_ = home_ + "/ROOT";
        temp_ = t_ / "TEMP";
        exec_ = t_ / "EXEC";
        data_ = t_ / "DATA";
        desktop_ = t_ / "Schreibtisch";
        bin_ = t_ / "bin";
        out_ = t_ / "Archive";
        // The desktop folder is left out on purpose of this list: names_in reports it as empty
        // until something is put there, and the recovery has to cope with its absence.
        for (const std::string& d : {root_, temp_, exec_, data_, bin_, out_}) fs::create_directories(d);
        QVESetEnv("HOME", home_.c_str(), 1);
        QVESetEnv("TEMP", temp_.c_str(), 1);
        QVESetEnv("EXEC", exec_.c_str(), 1);
        QVESetEnv("DATA", data_.c_str(), 1);
        // The blanks around the name are there to be trimmed: the info file in the archive must
        // show «Meier» without them.
        QVESetEnv("NAME", "  Meier ", 1);
        plat_env_set("XDG_DESKTOP_DIR", desktop_.c_str());
        write_file(data_ + "/XObject.msk", "BM-Bild des Links");
        // The link sheet's browse button shows the installation's picture.
        fs::copy_file(std::string(TROV_DATA_OUT) + "/DATA/expl_but.bmp", data_ + "/expl_but.bmp");
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        // The highest id handed out so far. The first local copy must therefore get 42 and the
        // second 43, and the file must follow.
        write_file(home_ + "/MAXOID.NUM", "41\n");
        Read_Max_Oid();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Projekte \x1A Halle Nord");
        saved_count_ = Program_Class_Count;
        std::memcpy(saved_classes_, Program_Class_Table, sizeof saved_classes_);
        PROGRAM_CLASS& c = Program_Class_Table[0];
        c = PROGRAM_CLASS{};
        c.class_no = 101;
        std::snprintf(c.folder, sizeof c.folder, "Traeger");
        std::snprintf(c.program_name, sizeof c.program_name, "%s", cp850("Träger").c_str());
        Program_Class_Count = 1;
        saved_object_hooks_ = Desk_Object_Hooks;
        // Answers the question about expanding compressed categories without a sheet. A value of 0
        // refuses, which has to stop a conversion.
        Desk_Object_Hooks.decompress_question = [] { return g_decompress; };
        Reset_Process_Table();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        g_choice.clear();
        g_asked.clear();
        g_confirm = 1, g_confirm_asked = 0, g_decompress = 1;
        Xobject_Hooks = XOBJECT_HOOKS{};
        // Stands in for the file dialog. The call is logged first, because `path` still holds the
        // proposed name at that point and is overwritten by the answer afterwards. An empty
        // g_choice returns 0 and leaves `path` as it was.
        Xobject_Hooks.choose_file = [](int save, const char* title, const char*, char* path, int size) {
            g_asked.push_back(std::string(save ? "save " : "open ") + title + " <" + path + ">");
            if (g_choice.empty()) return 0;
            std::snprintf(path, size_t(size), "%s", g_choice.c_str());
            return 1;
        };
        // The comma operator counts the question and then returns the prepared answer, so a test
        // can tell a refusal from a sheet that was not shown at all.
        Xobject_Hooks.confirm_convert = [] { return ++g_confirm_asked, g_confirm; };
        // The compression below is given bare file names, so the working folder must already be
        // the desk's root.
        ASSERT_EQ(chdir(root_.c_str()), 0);
        // AAAA comes before ABCD in the index, and the expected object lists in the tests follow
        // that order.
        write_file(root_ + "/#DESKTOP", cp850(kOtherLine) + cp850(kComponentLine));
        write_file(root_ + "/AAAA.QVE", cp850(kOtherLine));
        write_file(root_ + "/AAAA.DAT", "andere Daten");
        write_file(root_ + "/ABCD.QVE", cp850(kComponentLine));
        write_file(root_ + "/ABCD.MSK", "BM-Symbol");
        write_file(root_ + "/ABCD.HIS", "als Träger erzeugt\n");
        write_file(root_ + "/ABCD.TIT", cp850("Achse 3 Süd\nzweite Zeile\n"));
        // The explicit length keeps the zero byte, which would otherwise end the string: seven
        // letters, the zero byte and FF make 9. Copying that treats the file as text would lose
        // the tail and fail the byte comparison.
        write_file(root_ + "/ABCD.DEF", std::string("Eingabe\0\xff", 9));
        // Here the name is followed directly by letters instead of a dot. Renaming has to replace
        // just the first four characters, giving AAAAPOS.DEF in the archive and AAABPOS.DEF in a
        // copy.
        write_file(root_ + "/ABCDPOS.DEF", "Positionen");
        // Category 2 kept compressed: ABCD.ERG inside ABCD_2.#C#.
        write_file(root_ + "/ABCD.ERG", "Ergebnisse der Berechnung\n");
        LZW_BIT_STREAM* s = Open_Bit_Output("ABCD_2.#C#");
        ASSERT_NE(s, nullptr);
        // Compress_File_LZW is not handed the stream, so the global one has to be set before the
        // call, with the error flag cleared.
        Archive_Stream = s;
        Archive_Error = 0;
        Compress_File_LZW("ABCD.ERG", 0);
        ASSERT_EQ(Close_Bit_Output(s), 0);
        // With the plain file gone, the results exist in compressed form alone. Finding them in
        // the archive later proves that the category was expanded first.
        fs::remove(root_ + "/ABCD.ERG");
        // A link among the component's files is never followed.
        write_file(t_ / "fremd.txt", "nicht vom Bauteil");
        fs::create_symlink(t_ / "fremd.txt", root_ + "/ABCDLINK.DAT");
        // Even seconds: DOS times keep two-second steps.
        for (const char* n : {"ABCD.QVE", "ABCD.MSK", "ABCD.HIS", "ABCD.TIT", "ABCD.DEF", "ABCDPOS.DEF"})
            fs::last_write_time(root_ + "/" + n, fs::file_time_type::clock::now() - std::chrono::hours(30 * 24));
        Read_Desktop_Index();
        // The class is attached by hand, so the component has a folder and a program name for the
        // info file.
        listed("ABCD")->class_entry = &Program_Class_Table[0];
    }
    // Runs still active are waited for before the process table is cleared and the hooks are
    // dropped. The working folder is moved out of the temporary folder here, because that folder
    // belongs to the fixture and goes away after this method.
    void TearDown() override {
        finish_runs();
        Reset_Process_Table();
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Xobject_Hooks = XOBJECT_HOOKS{};
        Desk_Object_Hooks = saved_object_hooks_;
        Program_Class_Count = saved_count_;
        std::memcpy(Program_Class_Table, saved_classes_, sizeof saved_classes_);
        DESK = DESK_STATE{};
        for (auto& [name, value] : saved_env_) {
            if (value) plat_env_set(name.c_str(), value->c_str());
            else plat_env_unset(name.c_str());
        }
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    // The pointer is good until the object list is rebuilt, which happens after an import and at
    // the end of a run. Tests look the object up again after such a step. Null means that no
    // object has that name.
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    std::vector<std::string> listed_names() {
        std::vector<std::string> out;
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) out.push_back(o->name);
        return out;
    }
    // A failing archiver first on PATH.
    void failing_7za() {
        // A script that just reports an error code takes the place of the packer, because its
        // folder comes first on PATH. The old PATH is remembered for working_7za, so call this
        // once per test: a second call would remember the changed value.
        put_script(bin_ + "/7za", "exit 2\n");
        plat_env_get("PATH", path_before_);
        plat_env_set("PATH", (bin_ + ":" + path_before_).c_str());
    }
    void working_7za() { plat_env_set("PATH", path_before_.c_str()); }
    // The conversion acts on the active object and asks for its target through the hook, so both
    // are prepared first. The assertion leaves just this helper, and the calling test goes on
    // after a failure.
    void convert_to(const std::string& file) {
        Active_Desk_Object = listed("ABCD");
        ASSERT_NE(Active_Desk_Object, nullptr);
        g_choice = out_ + "/" + file;
        Convert_To_External_Component();
    }
    // Polls up to 1500 times with 10 ms between, so a run that hangs costs about 15 seconds and
    // then gives false instead of blocking the whole test program.
    bool finish_runs() {
        for (int i = 0; i < 1500 && Running_Process_Count() > 0; ++i) {
            Poll_Processes();
            if (Running_Process_Count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Running_Process_Count() == 0;
    }
    // Date and time are packed into one number, the date in the upper 16 bits, so that a single
    // comparison covers both. If the file cannot be read, the failure is recorded and the result
    // is 0.
    uint32_t dos_time(const std::string& path) {
        uint16_t d = 0, t = 0;
        EXPECT_EQ(Read_File_Dos_Time(path.c_str(), &d, &t), 1) << path;
        return uint32_t(d) << 16 | t;
    }

    TempDir t_{"xobject"};
    std::string home_, root_, temp_, exec_, data_, desktop_, bin_, out_, path_before_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
    PROGRAM_CLASS saved_classes_[PROGRAM_CLASS_MAX];
    int saved_count_ = 0;
    DESK_OBJECT_HOOKS saved_object_hooks_{};
};

// Sorted by byte value, as archive_entries returns it: capitals come before the small i of info,
// and the dot before the P of POS. Neither the compressed container ABCD_2.#C# nor the symbolic
// link ABCDLINK.DAT may appear.
const std::vector<std::string> kArchived{"AAAA.DEF", "AAAA.ERG", "AAAA.HIS", "AAAA.MSK",   "AAAA.QVE",
                                         "AAAA.TIT", "AAAA.info", "AAAAPOS.DEF"};

TEST_F(XObject, ConvertPacksTheComponentAndLeavesALink) {
    // Taken before the conversion, which removes most of these files from the folder. The keys
    // start with ABCD, those of the extracted files with AAAA, so the comparison below joins the
    // same endings to both.
    const std::map<std::string, std::string> before = files_of(root_);
    // Where the desk placed the component on reading its index.
    const std::string place = std::to_string(listed("ABCD")->x) + " " + std::to_string(listed("ABCD")->y);
    // The ending .alt is not one the program replaces, so .XQVE is added after it instead of
    // taking its place.
    convert_to("daten.alt");
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    // The dialog is opened for saving and proposes the component's title, not its four-letter
    // name.
    EXPECT_EQ(g_asked, (std::vector<std::string>{"save Dateiname des zu erzeugenden externen Bauteilarchivs <" +
                                                 cp850("Träger Achse 3") + ">"}));
    EXPECT_EQ(g_confirm_asked, 1);
    const std::string archive = out_ + "/daten.alt.XQVE";
    EXPECT_EQ(names_in(out_), (std::vector<std::string>{"daten.alt.XQVE"})); // no temporary left
    EXPECT_EQ(archive_entries(archive), kArchived);
    // The archived files are the component's (the category expanded first).
    const std::string back = t_ / "zurueck";
    fs::create_directories(back);
    // The empty list asks for all entries, whereas a list of names picks out single ones, as the
    // info file test does.
    ASSERT_EQ(plat_archive_extract(archive, {}, back), PLAT_ARCHIVE_OK);
    const std::map<std::string, std::string> packed = files_of(back);
    for (const char* rest : {".MSK", ".HIS", ".TIT", ".DEF", "POS.DEF"})
        EXPECT_EQ(packed.at(std::string("AAAA") + rest), before.at(std::string("ABCD") + rest)) << rest;
    // The description as the desk knows it: the category no longer compressed.
    EXPECT_EQ(packed.at("AAAA.QVE"), cp850("1 101 0000 0000 0000 " + place + " 17 ABCD «Träger Achse 3»\n"));
    EXPECT_EQ(packed.at("AAAA.ERG"), "Ergebnisse der Berechnung\n");
    EXPECT_EQ(packed.at("AAAA.info"), cp850("OWNER:\n «Meier»\nPROGHOME:\n «Traeger»\nPROGNAME:\n «Träger»\n"
                                            "APPNUM:\n 101\n"));
    // The folder keeps the link's files only; the other object is untouched.
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"#DESKTOP", "#LAYOUT", "AAAA.DAT", "AAAA.QVE", "ABCD.PTH", "ABCD.QVE",
                                                         "ABCD.TIT", "ABCD.msk"}));
    // Only the kind changes from 1 to 6: the link keeps the class number, place, id, name and
    // title of the component.
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.QVE"), cp850("6 101 0000 0000 0000 " + place + " 17 ABCD «Träger Achse 3»\n"));
    // The path stands between the mark bytes AE and AF and is followed by a line feed. Reading a
    // link depends on these marks, and a path without them is refused.
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.PTH"), "\xAE" + archive + "\xAF\n");
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.msk"), "BM-Bild des Links");
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.TIT"), before.at("ABCD.TIT"));
    EXPECT_EQ(trov_read_file(t_ / "fremd.txt"), "nicht vom Bauteil");
    const DESKTOP_OBJECT* o = listed("ABCD");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, DESK_KIND_EXTERNAL);
    // A link belongs to no program class, so the pointer into the class table must be cleared
    // along with the change of kind.
    EXPECT_EQ(o->class_entry, nullptr);
    EXPECT_EQ(o->picture, 1);
    EXPECT_NE(trov_read_file(root_ + "/#DESKTOP").find(" 17 ABCD "), std::string::npos);
    // The work copy is gone again.
    EXPECT_EQ(names_in(home_ + "/XQVE"), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(temp_ + "/7zprot.txt"));
}

TEST_F(XObject, InfoFileForEachOwnerAndClass) {
    // The info record holds the owner, the class folder, the program name and the class number. A
    // null or blank owner drops the OWNER block, and a missing class drops the other three, so
    // with neither the file is created empty. Blanks around the owner are trimmed.
    struct Case {
        const char* what;
        EXTERNAL_ARCHIVE_INFO info;
        std::string bytes;
    } cases[] = {
        {"owner and class", {" Meier ", "Traeger", "Tr\x84ger", 101},
         "OWNER:\n \xAEMeier\xAF\nPROGHOME:\n \xAETraeger\xAF\nPROGNAME:\n \xAETr\x84ger\xAF\nAPPNUM:\n 101\n"},
        {"no class", {"Meier", nullptr, nullptr, 0}, "OWNER:\n \xAEMeier\xAF\n"},
        {"NAME unset", {nullptr, nullptr, nullptr, 0}, ""},
        {"NAME blank, with class", {"   ", "Stuetze", "St\x81tze", 7},
         "PROGHOME:\n \xAEStuetze\xAF\nPROGNAME:\n \xAESt\x81tze\xAF\nAPPNUM:\n 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Write_External_Info((t_ / "AAAA.info").c_str(), &c.info), 1);
        EXPECT_EQ(trov_read_file(t_ / "AAAA.info"), c.bytes);
    }
    // The folder does not exist, so the file cannot be created and the result must be 0.
    EXPECT_EQ(Write_External_Info((t_ / "fehlt/AAAA.info").c_str(), &cases[0].info), 0);
    // A conversion without class and NAME writes an empty info file.
    plat_env_unset("NAME");
    // Without a class and without NAME the conversion must still succeed and must not follow the
    // null class pointer.
    listed("ABCD")->class_entry = nullptr;
    convert_to("ohne");
    const std::string back = t_ / "zurueck";
    fs::create_directories(back);
    ASSERT_EQ(plat_archive_extract(out_ + "/ohne.XQVE", {"AAAA.info"}, back), PLAT_ARCHIVE_OK);
    EXPECT_EQ(trov_read_file(back + "/AAAA.info"), "");
}

TEST_F(XObject, ArchiveNamesAndExistingArchivesRefusedBeforeAnyCopy) {
    // The endings .XQVE, in capitals or small letters, and .~QVE are replaced by .XQVE, and other
    // names have it added. ".XQVE" alone has nothing before the dot, so it counts as a plain name
    // and becomes ".XQVE.XQVE". A dot in a folder name plays no part, blanks at the ends are cut
    // off, and a path without a file name gives an empty result.
    struct Name {
        const char* chosen;
        const char* archive;
    } names[] = {
        {"daten.alt", "daten.alt.XQVE"}, {"x.XQVE", "x.XQVE"}, {"x.xqve", "x.XQVE"},   {"x.~QVE", "x.XQVE"},
        {"x", "x.XQVE"},                 {" C:\\a b\\x ", "C:\\a b\\x.XQVE"},        {"dir.d/x", "dir.d/x.XQVE"},
        {".XQVE", ".XQVE.XQVE"},         {"x.XQVE.bak", "x.XQVE.bak.XQVE"},         {"dir/", ""},
    };
    for (const Name& n : names) EXPECT_EQ(External_Archive_Path(n.chosen), n.archive) << n.chosen;

    // Nothing compressed here: the folder must stay exactly as it is.
    listed("ABCD")->compressed_mask = 0;
    const std::map<std::string, std::string> before = files_of(root_);
    // Choosing "x" must be refused for both spellings, since an archive named x.~QVE stands for
    // the same component as x.XQVE.
    for (const char* existing : {"x.XQVE", "x.~QVE"}) {
        SCOPED_TRACE(existing);
        write_file(out_ + "/" + existing, "alt");
        desk_said().clear();
        convert_to("x");
        EXPECT_EQ(desk_said(), (std::vector<std::string>{"Die Datei existiert bereits!"}));
        EXPECT_EQ(g_confirm_asked, 0);
        // The work area itself must be missing: the check for an existing archive comes before the
        // first folder is made.
        EXPECT_FALSE(fs::exists(home_ + "/XQVE"));
        EXPECT_EQ(files_of(root_), before);
        EXPECT_EQ(trov_read_file(out_ + "/" + existing), "alt");
        fs::remove(out_ + "/" + existing);
    }
}

TEST_F(XObject, FailedOrCancelledConvertKeepsTheComponent) {
    // The rounds share one component, so their order counts. Refusing the expansion comes first,
    // while the category is still compressed. The failing packer comes last, because PATH is put
    // back by TearDown and not inside the loop.
    struct Case {
        const char* what;
        int failing_archiver, confirm, decompress, no_home;
        std::string said;
    } cases[] = {
        {"decompression refused", 0, 1, 0, 0, ""},
        {"sheet cancelled", 0, 0, 1, 0, ""},
        {"no work area", 0, 1, 1, 1,
         "kein freier Platz im XQVE-Bereich!|Das externe Bauteilarchiv konnte nicht erstellt werden."},
        {"archiver fails", 1, 1, 1, 0,
         "Fehler bei der Archiverstellung!|Das externe Bauteilarchiv konnte nicht erstellt werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = files_of(root_);
        const std::vector<std::string> names_before = names_in(root_);
        if (c.failing_archiver) failing_7za();
        // A plain file where the work folder should be makes creating it fail whatever rights the
        // user has. It is removed at the end of the round so that the next one can work.
        if (c.no_home) write_file(home_ + "/XQVE", "eine Datei, kein Ordner");
        g_confirm = c.confirm, g_decompress = c.decompress;
        desk_said().clear();
        convert_to("x");
        // Both ways of cancelling must stay silent, while a real failure gives one message with
        // its reason and its consequence.
        EXPECT_EQ(desk_said().empty() ? std::string() : desk_said()[0], c.said);
        EXPECT_EQ(names_in(out_), std::vector<std::string>{});
        if (c.decompress) {
            // Only the category's expansion may have changed the folder.
            EXPECT_EQ(trov_read_file(root_ + "/ABCD.QVE").substr(0, 10), cp850(kComponentLine).substr(0, 10));
        } else {
            EXPECT_EQ(files_of(root_), before);
            EXPECT_EQ(names_in(root_), names_before);
        }
        EXPECT_EQ(listed("ABCD")->kind, DESK_KIND_COMPONENT);
        EXPECT_FALSE(fs::exists(root_ + "/ABCD.PTH"));
        if (!c.no_home && fs::is_directory(home_ + "/XQVE")) {
            EXPECT_EQ(names_in(home_ + "/XQVE"), std::vector<std::string>{});
        }
        if (c.no_home) fs::remove(home_ + "/XQVE");
    }
}

TEST_F(XObject, LocalCopyIsANewComponentBesideTheLink) {
    const std::map<std::string, std::string> before = files_of(root_);
    // Times are compared in DOS form, since that is the precision a zip entry keeps. SetUp dated
    // the files 30 days back, so a copy that got the current time would be noticed.
    std::map<std::string, uint32_t> times;
    for (const char* rest : {".QVE", ".MSK", ".HIS", ".TIT", ".DEF", "POS.DEF"})
        times[rest] = dos_time(root_ + "/ABCD" + rest);
    convert_to("lokal");
    ASSERT_TRUE(desk_said().empty()) << desk_said().front();
    ASSERT_EQ(trov_read_file(root_ + "/ABCD.PTH"), "\xAE" + out_ + "/lokal.XQVE\xAF\n");
    DESKTOP_OBJECT* link = listed("ABCD");
    // The folder is read anew afterwards: the link's place kept apart.
    const int lx = link->x, ly = link->y;
    Active_Desk_Object = link;
    Import_External_Component();
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    // AAAA and ABCD are taken in this folder, so the copy becomes AAAB and is put at the end of
    // the list.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"AAAA", "ABCD", "AAAB"}));
    const DESKTOP_OBJECT* o = listed("AAAB");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, DESK_KIND_COMPONENT);
    EXPECT_EQ(o->sub, 101);
    // The copy is placed 40 to the right of the link and 20 below it, so that it does not cover
    // the link exactly.
    EXPECT_EQ(o->x, lx + 40);
    EXPECT_EQ(o->y, ly + 20);
    EXPECT_EQ(o->id, 42);
    EXPECT_EQ(o->class_entry, &Program_Class_Table[0]);
    EXPECT_STREQ(o->display_name, cp850("Träger Achse 3").c_str());
    for (const char* rest : {".MSK", ".HIS", ".TIT", ".DEF", "POS.DEF"}) {
        EXPECT_EQ(trov_read_file(root_ + "/AAAB" + rest), before.at(std::string("ABCD") + rest)) << rest;
        EXPECT_EQ(dos_time(root_ + "/AAAB" + rest), times[rest]) << rest;
    }
    EXPECT_EQ(trov_read_file(root_ + "/AAAB.ERG"), "Ergebnisse der Berechnung\n");
    // The info file describes the archive and is not part of the component, so it must not arrive
    // in the folder.
    EXPECT_FALSE(fs::exists(root_ + "/AAAB.info"));
    EXPECT_EQ(trov_read_file(root_ + "/AAAB.QVE"), cp850("1 101 0000 0000 0000 " + std::to_string(lx + 40) + " " +
                                                          std::to_string(ly + 20) + " 42 AAAB «Träger Achse 3»\n"));
    EXPECT_EQ(trov_read_file(home_ + "/MAXOID.NUM"), "42\n");
    EXPECT_NE(trov_read_file(root_ + "/#DESKTOP").find(" 42 AAAB "), std::string::npos);
    EXPECT_EQ(names_in(home_ + "/XQVE"), std::vector<std::string>{});
    // The link stays, and a second copy takes the next name.
    Active_Desk_Object = listed("ABCD");
    ASSERT_EQ(Active_Desk_Object->kind, DESK_KIND_EXTERNAL);
    Import_External_Component();
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"AAAA", "ABCD", "AAAB", "AAAC"}));
    EXPECT_EQ(listed("AAAC")->id, 43);
}

TEST_F(XObject, LocalCopyRefusesBrokenArchivesAndLeavesTheDeskAlone) {
    const std::string undecodable = "Das externe Objekt kann nicht entschl\x81sselt werden.|"
                                    "Das Bauteil konnte nicht erstellt werden.";
    // An absolute path inside the test's own folder: a file written there by unpacking would be
    // found by the check below without touching anything else on the machine.
    const std::string outside = t_ / "draussen.txt";
    // In most rounds AAAA.QVE is present, so that the one bad entry alone must cause the refusal
    // of the whole archive. The mode 0120777 marks a zip entry as a symbolic link whose content is
    // its target. The round without marks has a readable archive, which shows that the link file
    // is what stops it.
    struct Case {
        const char* what;
        std::string pth; // "" no .PTH file
        std::string archive_bytes;
        std::string said;
    } cases[] = {
        {"no link file", "", "", "Der Pfad des Linkes kann nicht ermittelt werden."},
        {"link without marks", out_ + "/k.XQVE", trov_zip_bytes({{"AAAA.QVE", "1 7"}}),
         "Der Pfad des Linkes kann nicht ermittelt werden."},
        {"missing archive", "\xAE" + out_ + "/fehlt.XQVE\xAF\n", "",
         "das externe Objekt existiert nicht!|Das Bauteil konnte nicht erstellt werden."},
        {"parent", "\xAE" + out_ + "/k.XQVE\xAF\n", trov_zip_bytes({{"AAAA.QVE", "1 7"}, {"../AAAAX", "b\xf6se"}}),
         undecodable},
        {"absolute", "\xAE" + out_ + "/k.XQVE\xAF\n", trov_zip_bytes({{"AAAA.QVE", "1 7"}, {outside, "b\xf6se"}}),
         undecodable},
        {"path", "\xAE" + out_ + "/k.XQVE\xAF\n", trov_zip_bytes({{"AAAA.QVE", "1 7"}, {"sub/AAAA.DAT", "x"}}),
         undecodable},
        {"link entry", "\xAE" + out_ + "/k.XQVE\xAF\n",
         trov_zip_bytes({{"AAAA.QVE", "1 7"}, {"AAAA.DAT", "/etc/passwd", 0120777}}), undecodable},
        {"not an archive", "\xAE" + out_ + "/k.XQVE\xAF\n", "kein Archiv", undecodable},
        {"no component inside", "\xAE" + out_ + "/k.XQVE\xAF\n", trov_zip_bytes({{"AAAA.info", ""}}),
         "Das externe Objekt enth\x84lt kein Bauteil.|Das Bauteil konnte nicht erstellt werden."},
    };
    // A link object of its own.
    write_file(root_ + "/LINK.QVE", "6 0 0000 0000 0000 300 40 20 LINK \xAEVerweis\xAF\n");
    // The link is added to the list directly instead of reading the index again. The same pointer
    // serves all rounds, which relies on a refused import not rebuilding the list.
    DESKTOP_OBJECT* link = New_Desk_Object("<empty>");
    ASSERT_NE(link, nullptr);
    std::snprintf(link->name, sizeof link->name, "LINK");
    link->kind = DESK_KIND_EXTERNAL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the last round left is removed first, so an empty field in the table really means a
        // missing file.
        fs::remove(root_ + "/LINK.PTH");
        fs::remove(out_ + "/k.XQVE");
        if (!c.pth.empty()) write_file(root_ + "/LINK.PTH", c.pth);
        if (!c.archive_bytes.empty()) write_file(out_ + "/k.XQVE", c.archive_bytes);
        // Taken after the round's files are in place, so a leftover of the refused import shows up
        // as a difference.
        const std::vector<std::string> names = listed_names(), files = names_in(root_);
        desk_said().clear();
        Active_Desk_Object = link;
        Import_External_Component();
        EXPECT_EQ(desk_said(), std::vector<std::string>{c.said});
        EXPECT_EQ(listed_names(), names);
        EXPECT_EQ(names_in(root_), files);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(t_ / "AAAAX"));
        if (fs::is_directory(home_ + "/XQVE")) {
            EXPECT_EQ(names_in(home_ + "/XQVE"), std::vector<std::string>{});
        }
    }
}

TEST_F(XObject, RecoveryPacksCompleteWorkCopiesOntoTheDesktopFolder) {
    const std::string xqve = home_ + "/XQVE";
    // The folder's name goes into the content of its files, so the three work copies can be told
    // apart.
    auto copy = [&](const char* n, std::vector<const char*> files) {
        for (const char* f : files) write_file(xqve + "/" + n + "/" + f, std::string(n) + ":" + f);
    };
    // This copy is complete. The second one carries the mark #PROLOG and the third lacks AAAA.MSK,
    // so neither may be packed, yet their folders are cleared away as well.
    copy("AAAA", {"AAAA.QVE", "AAAA.info", "AAAA.MSK", "AAAA.DEF"});
    copy("AAAB", {"AAAA.QVE", "AAAA.info", "AAAA.MSK", "#PROLOG"});
    copy("AAAC", {"AAAA.QVE", "AAAA.info", "AAAA.DEF"});
    // The numbers 1 and 2 are taken, so the new archive must become number 3 and leave both old
    // files alone.
    write_file(desktop_ + "/Lost+Found(1).XQVE", "eins");
    write_file(desktop_ + "/Lost+Found(2).XQVE", "zwei");
    Recover_External_Work_Copies();
    EXPECT_EQ(desk_said(), (std::vector<std::string>{
                               "In der letzten Sitzung wurde die Bearbeitung|eines externen Bauteils irregul\x84r "
                               "abgebrochen!|Die Daten befinden sich in der Bauteildatei|\"Lost+Found.XQVE\" auf dem "
                               "Windows-Desktop."}));
    EXPECT_EQ(names_in(xqve), std::vector<std::string>{});
    EXPECT_EQ(names_in(desktop_),
              (std::vector<std::string>{"Lost+Found(1).XQVE", "Lost+Found(2).XQVE", "Lost+Found(3).XQVE"}));
    EXPECT_EQ(archive_entries(desktop_ + "/Lost+Found(3).XQVE"),
              (std::vector<std::string>{"AAAA.DEF", "AAAA.MSK", "AAAA.QVE", "AAAA.info"}));
    EXPECT_EQ(trov_read_file(desktop_ + "/Lost+Found(1).XQVE"), "eins");
    // Nothing left: nothing packed, nothing said; without HOME nothing at all.
    desk_said().clear();
    Recover_External_Work_Copies();
    copy("AAAA", {"AAAA.QVE", "AAAA.info", "AAAA.MSK"});
    // Without HOME the work area cannot be located, so the waiting copy must stay where it is and
    // the three archives on the desktop must remain the sole ones.
    plat_env_unset("HOME");
    Recover_External_Work_Copies();
    EXPECT_TRUE(desk_said().empty());
    EXPECT_EQ(names_in(xqve), std::vector<std::string>{"AAAA"});
    EXPECT_EQ(names_in(desktop_).size(), 3u);
}

TEST_F(XObject, RecoveryKeepsAWorkCopyWhosePackingFailed) {
    const std::string xqve = home_ + "/XQVE";
    for (const char* f : {"AAAA.QVE", "AAAA.info", "AAAA.MSK", "AAAA.DAT"}) write_file(xqve + "/AAAF/" + f, f);
    failing_7za();
    Recover_External_Work_Copies();
    // A failed packing is not reported, and the message about rescued data must not appear either,
    // because nothing was put on the desktop.
    EXPECT_TRUE(desk_said().empty());
    EXPECT_EQ(names_in(xqve + "/AAAF"), (std::vector<std::string>{"AAAA.DAT", "AAAA.MSK", "AAAA.QVE", "AAAA.info"}));
    EXPECT_EQ(names_in(desktop_), std::vector<std::string>{});
    // The start-up and the desk change reach the recovery through the
    // installer.
    const DESK_START_OPERATIONS saved_start = Desk_Start_Operations;
    const DESK_CREATE_HOOKS saved_create = Desk_Create_Hooks;
    const DESK_POINTER_HOOKS saved_pointer = Desk_Pointer_Hooks;
    const PSEUDO_HOOKS saved_pseudo = Pseudo_Hooks;
    DESK_OPERATION saved_ops[OP_COUNT];
    std::memcpy(saved_ops, Desk_Operations, sizeof saved_ops);
    Install_External_Component_Operations();
    EXPECT_EQ(Desk_Operations[OP_RECOVER_EXTERNAL_WORK_COPIES].run, &Recover_External_Work_Copies);
    EXPECT_EQ(Desk_Start_Operations.recover_external_work_copies, &Recover_External_Work_Copies);
    EXPECT_EQ(Desk_Operations[OP_CONVERT_TO_EXTERNAL_COMPONENT].run, &Convert_To_External_Component);
    EXPECT_EQ(Desk_Operations[OP_IMPORT_EXTERNAL_COMPONENT].run, &Import_External_Component);
    EXPECT_EQ(Desk_Operations[OP_OPEN_EXTERNAL_COMPONENT].run, &Open_External_Component);
    // Edit_Link_Object takes an argument, unlike the operations above, so it cannot be compared
    // with this entry directly and just its presence is checked.
    EXPECT_NE(Desk_Operations[OP_EDIT_LINK_OBJECT].run, nullptr);
    EXPECT_EQ(Desk_Create_Hooks.edit_link_object, &Edit_Link_Object);
    EXPECT_EQ(Pseudo_Hooks.edit_link_object, &Edit_Link_Object);
    // With a working archiver the kept copy is packed at the next start.
    working_7za();
    EXPECT_EQ(Call_Desk_Operation(OP_RECOVER_EXTERNAL_WORK_COPIES), 1);
    // The desktop folder was still empty, so numbering starts at 1.
    EXPECT_EQ(names_in(desktop_), std::vector<std::string>{"Lost+Found(1).XQVE"});
    EXPECT_EQ(names_in(xqve), std::vector<std::string>{});
    std::memcpy(Desk_Operations, saved_ops, sizeof saved_ops);
    Desk_Start_Operations = saved_start;
    Desk_Create_Hooks = saved_create;
    Desk_Pointer_Hooks = saved_pointer;
    Pseudo_Hooks = saved_pseudo;
}

TEST_F(XObject, OpenStartsWerkgriffOnTheArchive) {
    const std::string log = t_ / "werkgriff.log";
    fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec_ + "/Werkgriff");
    QVESetEnv("STANDIN_LOG", log.c_str(), 1);
    QVESetEnv("STANDIN_WAIT", (t_ / "los").c_str(), 1);
    const std::string archive = t_ / "Ablage mit Leer/Tr\x84ger.XQVE";
    // The link file holds the path in code page 1252, whereas the desk works in 850. The umlaut in
    // the file name shows that the path is converted back before it reaches the program.
    write_file(root_ + "/ABCD.PTH", "\xAE" + plat_cp850_to_cp1252(archive) + "\xAF\n");
    DESKTOP_OBJECT* link = listed("ABCD");
    link->kind = DESK_KIND_EXTERNAL;
    link->class_entry = nullptr;
    Active_Desk_Object = link;
    Open_External_Component();
    EXPECT_TRUE(desk_said().empty()) << desk_said().front();
    EXPECT_EQ(link->state, 5);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // The variable is meant for the started program alone and must not remain in the desk's own
    // environment.
    EXPECT_EQ(std::getenv("TROVOBJ"), nullptr);
    EXPECT_NE(trov_read_file(root_ + "/ABCD.QVE").find(" 0005 "), std::string::npos);
    write_file(t_ / "los", "los");
    ASSERT_TRUE(finish_runs());
    link = listed("ABCD"); // the run's end made the object anew
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->kind, DESK_KIND_EXTERNAL);
    EXPECT_EQ(link->state, 0);
    std::map<std::string, std::string> run;
    std::ifstream in(log);
    // The log is split at the first equals sign, so a value may contain further ones. Lines
    // without one are skipped.
    for (std::string line; std::getline(in, line);)
        if (size_t eq = line.find('='); eq != std::string::npos) run[line.substr(0, eq)] = line.substr(eq + 1);
    EXPECT_EQ(run["argv0"], exec_ + "\\Werkgriff");
    EXPECT_EQ(run["argv1"], archive); // one argument, blanks and all
    EXPECT_EQ(run.count("argv2"), 0u);
    EXPECT_EQ(run["cwd"], root_);
    // rfind with position 0 tests for a prefix: the rest of the name differs from run to run.
    EXPECT_EQ(run["TROVOBJ"].rfind(temp_ + "\\#CUR", 0), 0u) << run["TROVOBJ"];
    EXPECT_EQ(run["basic"], cp850("Träger Achse 3"));
    // Without its path the link opens nothing.
    fs::remove(root_ + "/ABCD.PTH");
    Active_Desk_Object = link;
    Open_External_Component();
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Der Link zum externen Objekt ist nicht ermittelbar."});
    EXPECT_EQ(Running_Process_Count(), 0);
    EXPECT_EQ(link->state, 0);
}

TEST_F(XObject, LinkSheetStoresNameDescriptionAndLink) {
    DESKTOP_OBJECT* link = listed("ABCD");
    link->kind = DESK_KIND_EXTERNAL;
    link->class_entry = nullptr;
    // The literal is split after \xAE because a hexadecimal escape takes in as many hex digits as
    // follow, and the C of the drive would be read as one.
    write_file(root_ + "/ABCD.PTH", "\xAE" "C:\\alt.XQVE\xAF\n");
    // The rounds build on each other: the cancelled one expects the path stored by the round
    // before it, although the dialog offered another. Code 2 stores and code 1 cancels. An
    // archive's ending is turned into .XQVE and its path stored in code page 1252, while the path
    // of a PDF document is kept as chosen.
    struct Case {
        const char* what;
        int kind, sub, file_choice, code;
        std::string choice;
        std::string pth, asked;
    } cases[] = {
        // (A path of its own, the same in every run: the sheet's look is kept.)
        {"new link, in-use name chosen", 6, 0, 1, 2, "Archive/b\x81ro.~QVE", "\xAE" "Archive/b\xfcro.XQVE\xAF\n",
         "open Dateiname des vorhandenen externen Bauteilarchivs"},
        {"cancelled", 6, 0, 1, 1, out_ + "/anders.XQVE", "\xAE" "Archive/b\xfcro.XQVE\xAF\n",
         "open Dateiname des vorhandenen externen Bauteilarchivs"},
        {"PDF document", 7, 1, 1, 2, out_ + "/plan.pdf", "\xAE" + out_ + "/plan.pdf\xAF\n",
         "open Dateiname der PDF-Datei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link->kind = int16_t(c.kind), link->sub = int16_t(c.sub);
        g_asked.clear();
        g_choice = c.choice;
        Active_Desk_Object = link;
        // The answer must be queued before the call, because the sheet runs inside it and takes
        // its answer from there.
        answer_with({{"Name, Bezeichnung und Link", c.code, ""}});
        Edit_Link_Object(c.file_choice);
        if (&c == &cases[0]) {
            EXPECT_TRUE(looks("Name, Bezeichnung und Link", "xobject/link_sheet.png"));
        }
        ASSERT_EQ(g_asked.size(), 1u);
        EXPECT_EQ(g_asked[0].substr(0, c.asked.size()), c.asked);
        EXPECT_EQ(trov_read_file(root_ + "/ABCD.PTH"), c.pth);
        EXPECT_EQ(Active_Desk_Object, nullptr);
        std::string read;
        ASSERT_EQ(Read_Link_Path("", "ABCD", &read), 1);
        // Three bytes are not part of the path: the opening mark, the closing mark and the line
        // feed. Hence the start at 1 and the length less 3.
        EXPECT_EQ(read, plat_cp1252_to_cp850(c.pth.substr(1, c.pth.size() - 3)));
    }
    // The confirmation's files: name and description trimmed.
    ASSERT_EQ(Apply_Link_Edit(link, "  Neuer Name  ", " Beschreibung ", "  /x/y.XQVE "), 1);
    EXPECT_STREQ(link->display_name, "Neuer Name");
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.TIT"), "Beschreibung\n");
    EXPECT_EQ(trov_read_file(root_ + "/ABCD.PTH"), "\xAE/x/y.XQVE\xAF\n");
    EXPECT_NE(trov_read_file(root_ + "/ABCD.QVE").find("\xAENeuer Name\xAF"), std::string::npos);
}

} // namespace xobject_test
