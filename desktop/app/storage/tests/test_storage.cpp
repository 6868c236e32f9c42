// The desk's storage on a desk of the test's own: the settings file, the
// lists with the waste bin's purge (times from the platform's test clock),
// the USB path, storing objects and taking them back, emptying and
// clearing, and the guarded removal of whole trees.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "objects/deskcreate.h"
#include "objects/deskdelete.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/desksettings.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "start/startchecks.h"
#include "deskdesc.h"
#include "storage.h"

#include "deskdata.h"
#include "plat/env.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace storage_test {

namespace fs = std::filesystem;

// The hook lambdas below capture nothing, so the answers they give and the calls they count are
// kept in these namespace variables. SetUp puts each of them back before a test.
int g_answer = 1;                 // yes/no questions
int g_mode = TRANSFER_MOVE;       // the transfer question
int g_asked_mode = 0;             // times the transfer question came
// Copied from Storage_Transfer_Running inside the question itself, because the mark is back at 0
// once the transfer has returned and could not be checked then.
int g_running_seen = 0;           // the transfer mark while asked
std::vector<int> g_pauses;        // the emptying's pauses
int g_redraws = 0;

// Gives each test a temporary directory with ROOT as the open folder, DRAM for the settings file
// and DATA for the symbol masks, and points the desk's globals at it. Questions and pauses are
// answered by hooks, so no test waits for a user. The tests then write files, call the storage
// functions and compare the lists in memory with the files on disk. Globals, hook tables,
// environment and working directory belong to the process, so whatever a new test changes has to
// be put back in TearDown.
class Storage : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. This check ends the
        // test here instead of letting it run on a half-built sheet.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        home_ = desk_.path();
        root_ = home_ + "/ROOT";
        dram_ = home_ + "/DRAM";
        fs::create_directories(root_);
        fs::create_directories(dram_);
        fs::create_directories(home_ + "/DATA");
        // The flags keep a variable that was not set apart from one set to an empty text;
        // restore() then removes the first and sets the second again.
        had_clock_ = plat_env_get("TROVCLOCK", old_clock_);
        had_drives_ = plat_env_get("TROVDRIVES", old_drives_);
        had_data_ = plat_env_get("DATA", old_data_);
        plat_env_set("DATA", (home_ + "/DATA").c_str());
        write_file(home_ + "/DATA/AKTE.MSK", mask_text({{6, "f0f0"}}));
        // The screen fonts of the build's installation data: a font that
        // cannot be found stays lost for the rest of the process.
        fs::create_directory_symlink(std::string(TROV_DATA_OUT) + "/DATA/SCREEN", home_ + "/DATA/SCREEN");
        // Starts from zeroed state and fills just the three paths, so nothing a previous test left
        // in DESK can be taken for this desk's.
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        std::snprintf(DESK.dram, sizeof DESK.dram, "%s", dram_.c_str());
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        // Cleared first, so that hooks a test sets for itself, such as names_in_use and
        // keep_days_sheet, start out at their defaults.
        Storage_Hooks = STORAGE_HOOKS{};
        Storage_Hooks.question = [](const char* const*, int) { return g_answer; };
        Storage_Hooks.ask_transfer_mode = [] {
            ++g_asked_mode;
            g_running_seen = Storage_Transfer_Running;
            return g_mode;
        };
        Storage_Hooks.empty_pause = [](int ms) { g_pauses.push_back(ms); };
        Storage_Hooks.redraw_list = [](int) { ++g_redraws; };
        // Counters from the previous test would otherwise add up, and the exact counts the tests
        // expect would depend on the order they run in.
        g_answer = 1, g_mode = TRANSFER_MOVE, g_asked_mode = 0, g_running_seen = 0, g_redraws = 0;
        g_pauses.clear();
        // Install_Storage_Operations writes its entries into such tables, and some tests replace
        // entries by hand. The whole tables are copied here and put back in TearDown.
        saved_settings_ = Desk_Settings_Hooks;
        saved_start_ = Desk_Start_Operations;
        saved_object_ = Desk_Object_Hooks;
        saved_checks_ = Start_Check_Hooks;
        saved_create_ = Desk_Create_Hooks;
        Storage_Settings = STORAGE_SETTINGS{"F:\\", 14, TRANSFER_ASK, TRANSFER_ASK};
        Storage_Current_Tab = STORAGE_TAB_AREA;
        // Must be undone before the temporary directory goes; TearDown does it with its own chdir.
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        // Folder objects in these lists point at DESKV.folder_symbol, so the lists are freed while
        // the desk view still has it.
        for (int t = 1; t <= 3; ++t) Free_Storage_List(t);
        Storage_Hooks = STORAGE_HOOKS{};
        Storage_Current_Tab = STORAGE_TAB_AREA;
        Storage_Settings = STORAGE_SETTINGS{"F:\\", 14, TRANSFER_ASK, TRANSFER_ASK};
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Desk_Settings_Hooks = saved_settings_;
        Desk_Start_Operations = saved_start_;
        Desk_Object_Hooks = saved_object_;
        Start_Check_Hooks = saved_checks_;
        Desk_Create_Hooks = saved_create_;
        DESK = DESK_STATE{};
        restore("TROVCLOCK", had_clock_, old_clock_);
        restore("TROVDRIVES", had_drives_, old_drives_);
        restore("DATA", had_data_, old_data_);
        // desk_ is a member and is destroyed after TearDown, so the process leaves the directory
        // first.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    // Puts a variable back as SetUp or a test found it: set again if it existed, even if empty,
    // and removed if it did not.
    static void restore(const char* name, bool had, const std::string& old) {
        if (had) plat_env_set(name, old.c_str());
        else plat_env_unset(name);
    }
    // The open folder ROOT read from its #DESKTOP.
    void open_folder(const std::string& index) {
        // Writes the index in code page 850, the encoding the program reads, and has it parsed
        // into the desk list at DESKV.head. An empty text gives a desk without objects. Tests that
        // call it twice clear the desk view in between.
        write_file(root_ + "/#DESKTOP", cp850(index));
        Read_Desktop_Index();
    }
    // Walks the desk's own list by exact name and gives null when the object is not there, which
    // the tests also use to show that it has left the desk. Objects in the storage lists are not
    // found here.
    DESKTOP_OBJECT* on_desk(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // Keeps the list's order, so tests can check where an object was appended. After a load from
    // disk the order is that of the directory and not fixed, so those tests sort the result first.
    std::vector<std::string> names(int tab) {
        std::vector<std::string> v;
        for (DESKTOP_OBJECT* o = Storage_Object_Lists[tab].head; o; o = o->next) v.emplace_back(o->name);
        return v;
    }
    // Directories count as entries too, so an empty one such as AAAA/LEER shows up in the set. A
    // missing folder gives an empty set instead of an exception.
    std::set<std::string> files(const std::string& folder) {
        std::set<std::string> s;
        if (!fs::exists(folder)) return s;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            s.insert(fs::relative(e.path(), folder).string());
        return s;
    }
    // Fixes the program's clock and dates the file back from it: an age of 5 * 86400 = 432000
    // seconds gives the file time 1999568000. The clock stays fixed until TearDown. A file not
    // passed through here keeps its real write time, so its age against this clock is not one the
    // test has chosen.
    void set_age(const std::string& path, int64_t seconds_ago) {
        const int64_t now = 2000000000; // an even second
        plat_env_set("TROVCLOCK", std::to_string(now).c_str());
        struct timespec t[2];
        t[0].tv_sec = time_t(now - seconds_ago);
        t[0].tv_nsec = 0;
        t[1] = t[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
    }
    TempDir desk_{"storage"};
    std::string home_, root_, dram_;
    bool had_clock_ = false, had_drives_ = false, had_data_ = false;
    std::string old_clock_, old_drives_, old_data_;
    DESK_SETTINGS_HOOKS saved_settings_{};
    DESK_START_OPERATIONS saved_start_{};
    DESK_OBJECT_HOOKS saved_object_{};
    START_CHECK_HOOKS saved_checks_{};
    DESK_CREATE_HOOKS saved_create_{};
};

// ---- Settings -------------------------------------------------------------------------

TEST_F(Storage, SettingsFile) {
    // The file holds the path between the bytes AE and AF (« and » in code page 850), then a line
    // of numbers. In " 14 1 3 3 0" these are 14 keep days, the flag 1, mode 3 for the storage
    // area, mode 3 for the USB stick and a closing 0.
    const std::string file = dram_ + "/Clipboard.def";
    // Missing: the defaults, written byte for byte.
    Storage_Settings = STORAGE_SETTINGS{"X:\\", 3, 1, 2};
    // The values set just before differ from the defaults in each field, so a field the loading
    // forgot would be noticed.
    EXPECT_EQ(Load_Storage_Settings(), 1);
    // The literal is split after \xAE because a hex escape takes in all hex digits that follow,
    // and the F of the path is one.
    EXPECT_EQ(read_file(file), "\xAE" "F:\\\xAF\n 14 1 3 3 0\n");
    // In memory the path is padded with blanks to 260 characters; comparisons have to cut the
    // blanks off first.
    EXPECT_EQ(std::string(Storage_Settings.usb_path).size(), 260u);
    EXPECT_EQ(Storage_Settings.keep_days, 14);
    EXPECT_EQ(Storage_Settings.transfer_storage, 3);
    EXPECT_EQ(Storage_Settings.transfer_usb, 3);

    struct Case {
        const char* text;
        const char* path;
        int keep, store, usb;
        const char* rewritten; // the file afterwards ("" unchanged)
    } cases[] = {
        {"\xAE  E:\\daten  \xAF\n 30 1 1 2 0\n", "E:\\daten", 30, 1, 2, ""},
        // Keep days and the flag 0: the modes stay as they were.
        {"\xAE" "E:\\\xAF\n 7 0\n", "E:\\", 7, 2, 1, ""},
        // An empty path leaves the path; a keep-days count outside 1..999
        // is not taken.
        {"\xAE\xAF\n 0 1 2 2 0\n", "G:\\", 5, 2, 2, ""},
        {"\xAE\xAF\n 1000 0\n", "G:\\", 5, 2, 1, ""},
        {"\xAE\xAF\n 999 0\n", "G:\\", 999, 2, 1, ""},
        {"\xAE\xAF\n 1 0\n", "G:\\", 1, 2, 1, ""},
        // Nothing readable: the defaults, written anew.
        {"Unsinn\n", "F:\\", 14, 3, 3, "\xAE" "F:\\\xAF\n 14 1 3 3 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each case, otherwise the values of the case before would pass as the ones
        // left untouched.
        Storage_Settings = STORAGE_SETTINGS{"G:\\", 5, 2, 1};
        write_file(file, c.text);
        Load_Storage_Settings();
        std::string path = Storage_Settings.usb_path;
        // Cuts the padding. A path of blanks alone would give npos + 1, which is 0, and so become
        // empty.
        path.erase(path.find_last_not_of(' ') + 1);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(Storage_Settings.keep_days, c.keep);
        EXPECT_EQ(Storage_Settings.transfer_storage, c.store);
        EXPECT_EQ(Storage_Settings.transfer_usb, c.usb);
        // A file that could be read must stay byte for byte as it was, odd spacing included; it is
        // rewritten when nothing in it was readable.
        EXPECT_EQ(read_file(file), *c.rewritten ? c.rewritten : c.text);
    }

    // The desk's settings page edits the modes and saves through the hooks.
    Install_Storage_Operations();
    Storage_Settings = STORAGE_SETTINGS{"F:\\", 14, 3, 3};
    // Index 0 is the storage area's mode and index 1 the USB stick's. The 7 is dropped, so mode 1
    // from the call before stays and is what gets saved.
    Desk_Settings_Hooks.set_transfer(0, 2);
    Desk_Settings_Hooks.set_transfer(1, 1);
    Desk_Settings_Hooks.set_transfer(1, 7); // no such mode
    EXPECT_EQ(Desk_Settings_Hooks.get_transfer(0), 2);
    EXPECT_EQ(Desk_Settings_Hooks.get_transfer(1), 1);
    Desk_Settings_Hooks.save_storage_settings();
    EXPECT_EQ(read_file(file), "\xAE" "F:\\\xAF\n 14 1 2 1 0\n");

    // The keep-days sheet's value is saved at once; cancel changes nothing.
    Storage_Hooks.keep_days_sheet = [](int current) { return current == 14 ? 21 : 0; };
    // The sheet is given 14 and answers 21, which reaches the file without a separate save.
    Edit_Waste_Bin_Keep_Days();
    EXPECT_EQ(Storage_Settings.keep_days, 21);
    EXPECT_EQ(read_file(file), "\xAE" "F:\\\xAF\n 21 1 2 1 0\n");
    // Now the sheet is given 21 and answers 0, its cancel. A 0 taken as a value would be outside
    // the allowed 1 to 999 days.
    Edit_Waste_Bin_Keep_Days();
    EXPECT_EQ(Storage_Settings.keep_days, 21);
}

// ---- Lists --------------------------------------------------------------------------

// The purge at loading, by the description's age in whole days.
TEST_F(Storage, WasteBinPurge) {
    const std::string bin = root_ + "/#DELE";
    // Age is counted in whole days and the object goes once the count reaches the keep days. 14
    // days are 1209600 seconds: divided by 86400 that is 14, so it goes. 1209598 seconds are still
    // 13 whole days, so it stays. A negative age never reaches the limit.
    struct Case {
        int keep;
        int64_t age;
        bool stays;
    } cases[] = {
        {14, 14 * 86400LL, false},        // exactly keep-days old
        {14, 13 * 86400LL, true},         // a day younger
        {14, 14 * 86400LL - 2, true},     // two seconds short of it
        {1, 86400, false},                // keep days 1: anything before the last 24 hours
        {1, 86398, true},
        {14, -3 * 86400LL, true},         // a time in the future (the clock set back)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + " days, age " + std::to_string(c.age));
        // List and folder both start empty, so neither objects in memory nor files of the previous
        // case count in this one.
        Free_Storage_List(STORAGE_TAB_WASTE);
        fs::remove_all(bin);
        // One component with three files and, below, one folder object (kind 12) with its
        // directory. AAABfoto.inp has its text directly after the four letters, without a dot, and
        // still belongs to AAAB.
        write_file(bin + "/AAAB.QVE", cp850("11 7 0000 0000 0000 5 6 12 AAAB «Träger»\n"));
        write_file(bin + "/AAAB.HIS", "h");
        write_file(bin + "/AAABfoto.inp", "f");
        write_file(bin + "/AAAC.QVE", cp850("12 3 0000 0000 0000 5 6 13 AAAC «Ordner»\n"));
        write_file(bin + "/AAAC/#DESKTOP", "");
        // Just the description files are dated back. AAAB.HIS and the photo keep a fresh time and
        // must go all the same when their description is too old.
        set_age(bin + "/AAAB.QVE", c.age);
        set_age(bin + "/AAAC.QVE", c.age);
        Storage_Settings.keep_days = c.keep;
        Load_Storage_List(STORAGE_TAB_WASTE);
        std::vector<std::string> got = names(STORAGE_TAB_WASTE);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.stays ? std::vector<std::string>({"AAAB", "AAAC"})
                                                     : std::vector<std::string>{});
        // The files belonging to an object share its fate: a purge that removed just the
        // description would leave files no list shows.
        EXPECT_EQ(fs::exists(bin + "/AAAB.HIS"), c.stays);
        EXPECT_EQ(fs::exists(bin + "/AAABfoto.inp"), c.stays);
        EXPECT_EQ(fs::exists(bin + "/AAAC.QVE"), c.stays);
        // A purged folder's directory stays until its name is used again.
        EXPECT_TRUE(fs::exists(bin + "/AAAC/#DESKTOP"));
    }
}

TEST_F(Storage, LoadList) {
    const std::string clip = root_ + "/#CLIP";
    // The line's fields in order are kind, sub, three hexadecimal masks, x, y, id, name and the
    // shown name between the marks. The checks further down trace this one: 00a1 is read as 0xa1,
    // 15 and 25 are the position and 41 is the id.
    write_file(clip + "/AAAA.QVE", cp850("11 7 00a1 0002 0003 15 25 41 AAAA «Träger Pos. 1»\n"));
    // A symbol of its own: one layer in colour 4, which AAAA must show instead of the fallback.
    write_file(clip + "/AAAA.MSK", mask_text({{4, "ffff"}}));
    write_file(clip + "/AAAB.QVE", cp850("12 5 0000 0000 0000 1 2 42 AAAB «Ordner»\n"));
    // No closing mark: the name ends at 32 bytes, the end of the file ends it.
    write_file(clip + "/AAAC.QVE", "16 0 0000 0000 0000 1 2 43 AAAC \xAE" + std::string(40, 'x'));
    write_file(clip + "/AAAD.QVE", "17 0 0000 0000 0000 1 2 44 AAAD \xAE" "kurz");
    // Left out of the list without stopping the load; the four files around it are still read.
    write_file(clip + "/AAAE.QVE", "11 7 0000 0000 0000 1 2\n"); // too few fields
    // The symbol for objects without a mask file of their own. Its two layers, colours 2 and 3,
    // let the check on AAAC tell it from AAAA's single layer.
    write_file(home_ + "/DATA/QUESTION.MSK", mask_text({{2, "00ff"}, {3, "ff00"}}));
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Auf dem Desk»\n");
    Load_Storage_List(STORAGE_TAB_AREA);
    std::vector<std::string> got = names(STORAGE_TAB_AREA);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"AAAA", "AAAB", "AAAC", "AAAD"}));
    // The desk's own list is untouched by the loading.
    ASSERT_NE(on_desk("ABCD"), nullptr);
    // Head and tail being the same object shows that the desk still has exactly one, so no stored
    // object was linked into the wrong list.
    EXPECT_EQ(DESKV.head, DESKV.tail);
    for (DESKTOP_OBJECT* o = Storage_Object_Lists[1].head; o; o = o->next) {
        SCOPED_TRACE(o->name);
        if (!std::strcmp(o->name, "AAAA")) {
            EXPECT_EQ(o->kind, 11);
            EXPECT_EQ(o->sub, 7);
            EXPECT_EQ(o->changed_mask, 0xa1);
            EXPECT_EQ(o->compressed_mask, 2);
            EXPECT_EQ(o->state, 3);
            EXPECT_EQ(o->x, 15);
            EXPECT_EQ(o->y, 25);
            EXPECT_EQ(o->id, 41);
            EXPECT_EQ(std::string(o->display_name), cp850("Träger Pos. 1"));
            ASSERT_EQ(o->layer_count, 1);
            EXPECT_EQ(o->layers->colour, 4);
        } else if (!std::strcmp(o->name, "AAAB")) {
            EXPECT_EQ(o->kind, 12);
            ASSERT_NE(DESKV.folder_symbol, nullptr);
            // Compared as a pointer: folder objects share one symbol instead of owning a copy, so
            // freeing one of them must leave the symbol alone.
            EXPECT_EQ(o->layers, DESKV.folder_symbol);
        } else if (!std::strcmp(o->name, "AAAC")) {
            // Of the 40 letters in the file 32 are kept; the rest is dropped and does not run into
            // other fields.
            EXPECT_EQ(std::string(o->display_name), std::string(32, 'x'));
            // The fallback symbol, a copy of its own for each object.
            ASSERT_EQ(o->layer_count, 2);
            EXPECT_EQ(o->layers->next->colour, 3);
        } else {
            EXPECT_EQ(std::string(o->display_name), "kurz");
        }
    }
    // Appending works at the tail, so the last object must end the chain.
    EXPECT_EQ(Storage_Object_Lists[1].tail->next, nullptr);
    // DESKV.storage is the head of the shown tab's list, here the storage area, and has to follow
    // when that list is loaded.
    EXPECT_EQ(DESKV.storage, Storage_Object_Lists[1].head);
    // A missing folder is made; its list is empty.
    Free_Storage_List(STORAGE_TAB_AREA);
    fs::remove_all(clip);
    Load_Storage_List(STORAGE_TAB_AREA);
    EXPECT_TRUE(fs::is_directory(clip));
    EXPECT_EQ(Storage_Object_Lists[1].head, nullptr);
}

TEST_F(Storage, UsbPath) {
    const std::string stick = home_ + "/stick";
    fs::create_directories(stick + "/daten");
    // The drive table pairs letters with native directories, separated by semicolons. E: leads to
    // the test's stick, so no real drive is touched.
    plat_env_set("TROVDRIVES", ("C:=/;E:=" + stick).c_str());
    // Given with blanks in front and without a closing backslash. The check also tidies the path:
    // blanks go, the backslash is added and the field is padded to 260 characters again.
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "  E:\\daten");
    EXPECT_EQ(Check_USB_Path(), 1);
    std::string path = Storage_Settings.usb_path;
    EXPECT_EQ(path.size(), 260u);
    path.erase(path.find_last_not_of(' ') + 1);
    EXPECT_EQ(path, "E:\\daten\\");
    EXPECT_GE(USB_Free_Megabytes, 0);
    Storage_Current_Tab = STORAGE_TAB_USB;
    // The objects are not kept at the path itself but in a fixed folder below it, so other files
    // on a stick stay apart from them.
    EXPECT_STREQ(Storage_Tab_Folder(), "E:\\daten\\-QVE-Bauteildaten\\");
    write_file(stick + "/daten/-QVE-Bauteildaten/AAAA.QVE", "11 7 0000 0000 0000 1 2 3 AAAA \xAEx\xAF\n");
    Refresh_USB_List();
    EXPECT_EQ(names(STORAGE_TAB_USB), std::vector<std::string>{"AAAA"});
    // A path outside the drive table or missing: unusable, list empty.
    for (const char* bad : {"Q:\\", "E:\\fehlt\\"}) {
        SCOPED_TRACE(bad);
        std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "%s", bad);
        EXPECT_EQ(Check_USB_Path(), 0);
        // The folder name "?" marks a stick that cannot be used; code that builds paths from the
        // tab's folder has to expect it.
        EXPECT_STREQ(Storage_Tab_Folder(), "?");
        // The list still held AAAA from the good path. The refresh must drop it, or the panel
        // would offer an object that can no longer be reached.
        Refresh_USB_List();
        EXPECT_EQ(Storage_Object_Lists[3].head, nullptr);
    }
    // A path without a drive letter: usable, free space unknown.
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "%s", (stick + "/daten").c_str());
    // Native paths are accepted as well. The free space is then -1, which is different from 0, a
    // full stick.
    EXPECT_EQ(Check_USB_Path(), 1);
    EXPECT_EQ(USB_Free_Megabytes, -1);
}

// ---- Storing and taking back -----------------------------------------------------------

TEST_F(Storage, StoreComponent) {
    // Stores the same component once by moving and once by copying. The files and the description
    // in the storage area must come out alike; what differs is the source, the object's place in
    // the lists and the return value.
    const std::string clip = root_ + "/#CLIP";
    for (int mode : {TRANSFER_MOVE, TRANSFER_COPY}) {
        SCOPED_TRACE(mode);
        Free_Storage_List(STORAGE_TAB_AREA);
        clear_desk_view();
        // Worked out again after the clearing, because the drop position below is built from
        // DESKV.panel_left and DESKV.top.
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        fs::remove_all(clip);
        // AAAA and AAAB taken, AAAC free (a leftover file under it goes).
        write_file(clip + "/AAAA.QVE", "11 7 0000 0000 0000 1 2 3 AAAA \xAEx\xAF\n");
        write_file(clip + "/AAAB.QVE", "11 7 0000 0000 0000 1 2 4 AAAB \xAEy\xAF\n");
        // The names in the list decide what is free, not the files, so AAAC is chosen although a
        // file of that name lies there.
        write_file(clip + "/AAAC.alt", "leftover");
        open_folder("1 7 0000 0000 0000 10 10 1 ABCE «Nachbar»\n1 7 0012 0000 0001 100 50 77 ABCD «Träger»\n");
        // Content that is no description at all: the one in the storage area must be written from
        // the object in memory, not copied from this file.
        write_file(root_ + "/ABCD.QVE", "whatever");
        write_file(root_ + "/ABCD.HIS", "history");
        write_file(root_ + "/ABCDfoto.inp", "foto data");
        write_file(root_ + "/ABCE.DAT", "neighbour");
        // Dated back so that a copy which took the current time would be noticed.
        set_age(root_ + "/ABCD.HIS", 5 * 86400);
        Load_Storage_List(STORAGE_TAB_AREA);
        Storage_Settings.transfer_storage = TRANSFER_ASK;
        g_mode = mode;
        DESKTOP_OBJECT* o = on_desk("ABCD");
        ASSERT_NE(o, nullptr);
        // A drop place in desk coordinates. It is stored relative to the panel, so the description
        // ends up with 30 and 40, not with the 100 and 50 of the index.
        o->x = int16_t(DESKV.panel_left + 30);
        o->y = int16_t(DESKV.top + 40);
        g_asked_mode = 0;
        // 1 means that the object has left the desk. A copy that worked returns 0, just as a
        // cancelled or failed transfer does, so 0 alone does not tell a failure.
        EXPECT_EQ(Put_Object_Into_Storage(o), mode == TRANSFER_MOVE ? 1 : 0);
        EXPECT_EQ(g_asked_mode, 1);
        EXPECT_EQ(g_running_seen, 1);
        EXPECT_EQ(Storage_Transfer_Running, 0);
        EXPECT_EQ(files(clip), (std::set<std::string>{"AAAA.QVE", "AAAB.QVE", "AAAC.QVE", "AAAC.HIS", "AAACfoto.inp"}));
        EXPECT_EQ(read_file(clip + "/AAACfoto.inp"), "foto data");
        // The kind goes from 1 to 11 and the name from ABCD to AAAC; sub, masks, id and shown name
        // are kept.
        EXPECT_EQ(read_file(clip + "/AAAC.QVE"), cp850("11 7 0012 0000 0001 30 40 77 AAAC «Träger»\n"));
        struct stat a, b;
        ASSERT_EQ(stat((clip + "/AAAC.HIS").c_str(), &a), 0);
        ASSERT_EQ(stat((root_ + "/ABCE.DAT").c_str(), &b), 0);
        // The history keeps its own time, 2000000000 - 432000 = 1999568000, in both modes.
        EXPECT_EQ(a.st_mtime, 2000000000 - 5 * 86400);
        EXPECT_EQ(names(STORAGE_TAB_AREA), (std::vector<std::string>{"AAAA", "AAAB", "AAAC"}));
        DESKTOP_OBJECT* stored = Storage_Object_Lists[1].tail;
        EXPECT_EQ(stored->kind, 11);
        EXPECT_EQ(stored->x, 30);
        EXPECT_EQ(stored->y, 40);
        if (mode == TRANSFER_MOVE) {
            EXPECT_EQ(on_desk("ABCD"), nullptr);
            // Moving relinks the very same object from the desk's list into the storage list, so
            // pointers to it stay valid. Copying appends a clone, and the desk's object keeps kind
            // 1.
            EXPECT_EQ(stored, o);
            EXPECT_FALSE(fs::exists(root_ + "/ABCD.HIS"));
            EXPECT_FALSE(fs::exists(root_ + "/ABCDfoto.inp"));
        } else {
            EXPECT_EQ(on_desk("ABCD"), o);
            EXPECT_NE(stored, o);
            EXPECT_EQ(o->kind, 1);
            EXPECT_EQ(read_file(root_ + "/ABCD.HIS"), "history");
        }
        EXPECT_TRUE(fs::exists(root_ + "/ABCE.DAT"));
    }
}

// The question's cancel, and the waste bin which never asks.
TEST_F(Storage, TransferQuestion) {
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n");
    write_file(root_ + "/ABCD.DAT", "d");
    // Loading a list creates its folder if that is missing, so the snapshot below is taken after
    // it; otherwise the new folders would look like a change.
    Reload_Storage_Lists();
    const std::set<std::string> before = files(root_);
    // Both the value for asking and 0 count as cancel, since neither says whether to move or to
    // copy.
    for (int cancel : {int(TRANSFER_ASK), 0}) {
        g_mode = cancel;
        EXPECT_EQ(Put_Object_Into_Storage(on_desk("ABCD")), 0);
    }
    EXPECT_EQ(files(root_), before);
    EXPECT_EQ(Storage_Object_Lists[1].head, nullptr);
    ASSERT_NE(on_desk("ABCD"), nullptr);
    // With both modes set, no question for the area; the bin moves.
    g_asked_mode = 0;
    // Left on asking on purpose: if the bin looked at this mode, the question would come and be
    // counted.
    Storage_Settings.transfer_storage = TRANSFER_ASK;
    Storage_Current_Tab = STORAGE_TAB_AREA;
    EXPECT_EQ(Move_Object_To_Waste_Bin(on_desk("ABCD")), 1);
    EXPECT_EQ(g_asked_mode, 0);
    // The bin's transfer works on another tab's list but must leave the shown tab as it was.
    // DESKV.storage is null because the storage area's list, still the shown one, is empty.
    EXPECT_EQ(Storage_Current_Tab, STORAGE_TAB_AREA);
    EXPECT_EQ(DESKV.storage, nullptr);
    // Names are given out per storage folder, so ABCD becomes AAAA, the first free one in the
    // empty bin.
    EXPECT_EQ(names(STORAGE_TAB_WASTE), std::vector<std::string>{"AAAA"});
    EXPECT_TRUE(fs::exists(root_ + "/#DELE/AAAA.DAT"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.DAT"));
}

TEST_F(Storage, StoreProjectFolder) {
    const std::string clip = root_ + "/#CLIP";
    for (int mode : {TRANSFER_MOVE, TRANSFER_COPY}) {
        SCOPED_TRACE(mode);
        Free_Storage_List(STORAGE_TAB_AREA);
        clear_desk_view();
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        fs::remove_all(clip);
        fs::remove_all(root_ + "/ABCF");
        // A directory left under the name to be used goes first.
        write_file(clip + "/AAAA/ALT.DAT", "alt");
        // A project folder is a description next to a directory of the same name. The tree has a
        // nested file and an empty directory, both of which a copy could easily miss.
        open_folder("2 3 0000 0000 0000 10 10 5 ABCF «Projekt»\n");
        write_file(root_ + "/ABCF.QVE", "2 3 0000 0000 0000 10 10 5 ABCF \xAEProjekt\xAF\n");
        write_file(root_ + "/ABCF/#DESKTOP", "1 7 0000 0000 0000 10 10 6 AAAA \xAEInnen\xAF\n");
        write_file(root_ + "/ABCF/AAAA.DAT", "innen");
        write_file(root_ + "/ABCF/AAAB/TIEF/X.DAT", "tiefer");
        fs::create_directories(root_ + "/ABCF/LEER");
        Storage_Settings.transfer_storage = mode;
        Load_Storage_List(STORAGE_TAB_AREA);
        DESKTOP_OBJECT* o = on_desk("ABCF");
        // Gives 3 and 4 relative to the panel, the position expected in the stored description.
        o->x = int16_t(DESKV.panel_left + 3);
        o->y = int16_t(DESKV.top + 4);
        EXPECT_EQ(Put_Object_Into_Storage(o), mode == TRANSFER_MOVE ? 1 : 0);
        // ALT.DAT is not in the set: the old directory was removed and not merged with the new
        // one.
        EXPECT_EQ(files(clip), (std::set<std::string>{"AAAA", "AAAA.QVE", "AAAA/#DESKTOP", "AAAA/AAAA.DAT", "AAAA/AAAB",
                                                      "AAAA/AAAB/TIEF", "AAAA/AAAB/TIEF/X.DAT", "AAAA/LEER"}));
        EXPECT_EQ(read_file(clip + "/AAAA/AAAB/TIEF/X.DAT"), "tiefer");
        // Folders go from kind 2 to 12, as components go from 1 to 11.
        EXPECT_EQ(read_file(clip + "/AAAA.QVE"), "12 3 0000 0000 0000 3 4 5 AAAA \xAEProjekt\xAF\n");
        // Moving removes the source's whole tree and its description; copying leaves both.
        EXPECT_EQ(fs::exists(root_ + "/ABCF"), mode == TRANSFER_COPY);
        EXPECT_EQ(fs::exists(root_ + "/ABCF.QVE"), mode == TRANSFER_COPY);
        if (mode == TRANSFER_COPY) {
            EXPECT_EQ(read_file(root_ + "/ABCF/AAAB/TIEF/X.DAT"), "tiefer");
        }
        ASSERT_NE(DESKV.folder_symbol, nullptr);
        EXPECT_EQ(Storage_Object_Lists[1].tail->layers, DESKV.folder_symbol);
    }
}

// A copy that fails: the message, nothing deleted at the source, the lists
// as they were.
TEST_F(Storage, TransferFails) {
    const std::string clip = root_ + "/#CLIP";
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n");
    write_file(root_ + "/ABCD.DAT", "d");
    write_file(root_ + "/ABCD.HIS", "h");
    // A directory in the way of one target file.
    fs::create_directories(clip + "/AAAA.HIS");
    // The storage area's list is empty, so the new name is AAAA and ABCD.HIS would become
    // AAAA.HIS, where the directory stands in the way.
    Storage_Settings.transfer_storage = TRANSFER_MOVE;
    Reload_Storage_Lists();
    EXPECT_EQ(Put_Object_Into_Storage(on_desk("ABCD")), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Fehler|Verschiebeaktion fehlgeschlagen");
    // Both files must still be at the source, also one whose own copy worked. A move may delete
    // only after everything has been copied.
    EXPECT_EQ(read_file(root_ + "/ABCD.DAT"), "d");
    EXPECT_EQ(read_file(root_ + "/ABCD.HIS"), "h");
    EXPECT_NE(on_desk("ABCD"), nullptr);
    EXPECT_EQ(Storage_Object_Lists[1].head, nullptr);
    // The progress strip has to be closed on the way out of a failure too, not just after success.
    EXPECT_FALSE(Progress_Strip_Open());
}

// A file under the storage name that cannot be deleted: the warning, and
// nothing is stored.
TEST_F(Storage, UndeletableLeftover) {
    const std::string clip = root_ + "/#CLIP";
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n");
    write_file(root_ + "/ABCD.DAT", "d");
    write_file(clip + "/AAAA.DAT", "fest");
    // A second leftover that nothing special holds; one file that cannot be deleted is enough to
    // stop the transfer.
    write_file(clip + "/AAAA.TMP", "weg");
    const std::string locked = clip + "/AAAA.DAT";
    bool immutable = false;
    // Root may delete files whatever the folder's permissions are, so the file itself is made
    // immutable. Where the file system does not support that flag the test is skipped.
    if (geteuid() == 0) {
        const int fd = ::open(locked.c_str(), O_RDONLY);
        int flags = 0;
        // The flags are read first and one bit is added, so the file's other flags stay as they
        // are.
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
        if (!immutable) GTEST_SKIP() << "root deletes anything here";
    } else {
        // Without write permission on the folder none of its entries can be deleted, while reading
        // the list still works.
        chmod(clip.c_str(), 0500);
    }
    Storage_Settings.transfer_storage = TRANSFER_MOVE;
    Reload_Storage_Lists();
    // The result is kept and checked later. An assertion that ended the test here would leave the
    // folder locked, and the temporary directory could not be removed.
    const int result = Put_Object_Into_Storage(on_desk("ABCD"));
    if (immutable) {
        const int fd = ::open(locked.c_str(), O_RDONLY);
        int flags = 0;
        ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    } else {
        chmod(clip.c_str(), 0700);
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(desk_said().size(), 1u);
    // rfind with position 0 looks at the beginning alone, so this compares the start of the
    // message and leaves the rest open. The next check wants the blocking file named in it.
    EXPECT_EQ(desk_said()[0].rfind("Hinweis|Warnung:| |Es existieren im QVE-Datenbereich", 0), 0u);
    EXPECT_NE(desk_said()[0].find(root_ + "\\#CLIP\\AAAA.DAT"), std::string::npos);
    EXPECT_EQ(read_file(root_ + "/ABCD.DAT"), "d");
    EXPECT_NE(on_desk("ABCD"), nullptr);
    EXPECT_EQ(Storage_Object_Lists[1].head, nullptr);
}

TEST_F(Storage, TakeBack) {
    const std::string clip = root_ + "/#CLIP";
    // The desk already has an AAAA, so the stored AAAA cannot keep its name when it comes back.
    open_folder("1 7 0000 0000 0000 10 10 1 AAAA «Erstes»\n");
    write_file(root_ + "/AAAA.DAT", "a");
    write_file(clip + "/AAAA.QVE", cp850("11 7 0003 0000 0000 5 6 88 AAAA «Träger»\n"));
    write_file(clip + "/AAAA.DAT", "stored");
    write_file(clip + "/AAAAfoto.inp", "foto");
    write_file(clip + "/AAAB.QVE", cp850("11 7 0000 0000 0000 5 6 89 AAAB «Zweites»\n"));
    write_file(home_ + "/DATA/QUESTION.MSK", mask_text({{2, "00ff"}}));
    Reload_Storage_Lists();
    // Scroll offsets other than 0 and different from each other, so a missing or swapped one shows
    // in the position.
    DESKV.scroll_x = 7, DESKV.scroll_y = 9;
    DESKTOP_OBJECT* stored = Storage_Object_Lists[1].head;
    ASSERT_STREQ(stored->name, "AAAA");
    // Builds the list icon in extra, so the test can follow what becomes of it when the object
    // leaves the panel.
    Storage_List_Icon(stored, 1);
    ASSERT_NE(stored->extra, nullptr);
    // Copy mode: the stored object stays (moved to its list's end), a
    // clone with a new name comes onto the desk.
    Storage_Settings.transfer_storage = TRANSFER_COPY;
    // The place is in screen coordinates: the desk's left and top are taken off and the scroll
    // offsets added, so x is 100 + 7 = 107 and y is 50 + 9 = 59. The free name is looked up among
    // the desk's names, which gives AAAB, although the storage area has an AAAB of its own.
    Take_Object_From_Storage(stored, DESKV.left + 100, DESKV.top + 50);
    EXPECT_EQ(names(STORAGE_TAB_AREA), (std::vector<std::string>{"AAAB", "AAAA"}));
    DESKTOP_OBJECT* o = on_desk("AAAB");
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o, stored);
    EXPECT_EQ(DESKV.tail, o);
    EXPECT_EQ(o->kind, 1);
    EXPECT_EQ(o->id, 88);
    EXPECT_EQ(o->x, 107);
    EXPECT_EQ(o->y, 59);
    // Clone_Desk_Object copies the icon as well, so it has to be dropped on the way to the desk,
    // while the stored object keeps its own.
    EXPECT_EQ(o->extra, nullptr);
    EXPECT_NE(stored->extra, nullptr);
    EXPECT_EQ(read_file(root_ + "/AAAB.DAT"), "stored");
    EXPECT_EQ(read_file(root_ + "/AAABfoto.inp"), "foto");
    EXPECT_EQ(read_file(clip + "/AAAA.DAT"), "stored");
    EXPECT_EQ(read_file(root_ + "/AAAB.QVE"), cp850("1 7 0003 0000 0000 107 59 88 AAAB «Träger»\n"));
    // The open folder's index is written at once with the new object in it.
    const std::string index = read_file(root_ + "/#DESKTOP");
    EXPECT_NE(index.find(cp850("1 7 0003 0000 0000 107 59 88 AAAB «Träger»\n")), std::string::npos);
    // First and last find being the same means that AAAA is in the index once, for the desk's
    // first object; the storage name did not get in.
    EXPECT_EQ(index.rfind("AAAA"), index.find("AAAA"));
    // Move mode: out of the panel, its files with it.
    Storage_Settings.transfer_storage = TRANSFER_MOVE;
    // AAAA and AAAB are now taken on the desk, so this one becomes AAAC. Since it is a move, the
    // stored object itself goes over, without its icon.
    Take_Object_From_Storage(stored, DESKV.left + 200, DESKV.top + 50);
    EXPECT_EQ(names(STORAGE_TAB_AREA), std::vector<std::string>{"AAAB"});
    // The removed object was the tail, so the tail has to move back to the one that is left.
    EXPECT_EQ(Storage_Object_Lists[1].tail, Storage_Object_Lists[1].head);
    EXPECT_EQ(DESKV.tail, stored);
    EXPECT_STREQ(stored->name, "AAAC");
    EXPECT_EQ(stored->extra, nullptr);
    EXPECT_FALSE(fs::exists(clip + "/AAAA.DAT"));
    EXPECT_TRUE(fs::exists(root_ + "/AAACfoto.inp"));
    EXPECT_EQ(Storage_Transfer_Running, 0);
}

// The USB stick exchanged after its list was loaded.
TEST_F(Storage, UsbExchanged) {
    const std::string stick = home_ + "/stick";
    const std::string folder = stick + "/-QVE-Bauteildaten";
    plat_env_set("TROVDRIVES", ("C:=/;E:=" + stick).c_str());
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "E:");
    write_file(folder + "/AAAA.QVE", "11 7 0000 0000 0000 1 2 3 AAAA \xAE" "alt\xAF\n");
    write_file(folder + "/AAAA.DAT", "alt");
    open_folder("");
    Storage_Current_Tab = STORAGE_TAB_USB;
    Refresh_USB_List();
    ASSERT_EQ(names(STORAGE_TAB_USB), std::vector<std::string>{"AAAA"});
    // The other stick: the same name, another object.
    write_file(folder + "/AAAA.QVE", "11 7 0000 0000 0000 1 2 4 AAAA \xAE" "neu\xAF\n");
    write_file(folder + "/AAAB.QVE", "11 7 0000 0000 0000 1 2 5 AAAB \xAE" "noch\xAF\n");
    Storage_Settings.transfer_usb = TRANSFER_MOVE;
    // Refused, because the listed object no longer matches the file. Going by the name alone would
    // move another object's files off the stick.
    Take_Object_From_Storage(Storage_Object_Lists[3].head, DESKV.left + 10, DESKV.top + 10);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Ups|Bitte aktivieren Sie beim Wechsel des USB-Sticks|"
                              "die Funktion \"USB-Bauteilliste aktualisieren\"");
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_TRUE(fs::exists(folder + "/AAAA.DAT"));
    std::vector<std::string> got = names(STORAGE_TAB_USB);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"AAAA", "AAAB"}));
    // The list was read again after the refusal. The order of a directory is not fixed, so the
    // object with id 4 may be in either place.
    EXPECT_EQ(Storage_Object_Lists[3].head->id == 4 || Storage_Object_Lists[3].head->next->id == 4, true);
    // The right stick: taken back.
    desk_said().clear();
    // Fetched again, because the list was loaded anew and the earlier object is gone.
    DESKTOP_OBJECT* o = Storage_Object_Lists[3].head;
    Take_Object_From_Storage(o, DESKV.left + 10, DESKV.top + 10);
    EXPECT_TRUE(desk_said().empty());
    EXPECT_EQ(DESKV.head, o);
}

// ---- Emptying, clearing, the tree guard -------------------------------------------------

TEST_F(Storage, EmptyAndClear) {
    const std::string bin = root_ + "/#DELE";
    for (int n = 0; n < 100; ++n) {
        // Counts the last two letters up: n = 0 gives AAAA, 26 gives AABA and 99 gives AADV (99 /
        // 26 = 3, remainder 21).
        char name[5] = {'A', 'A', char('A' + n / 26), char('A' + n % 26), 0};
        write_file(bin + "/" + name + ".QVE", std::string("11 7 0000 0000 0000 1 2 3 ") + name + " \xAEx\xAF\n");
    }
    // A directory tree under the name of a component. Emptying has to take it too, though no
    // description says that it is a folder.
    write_file(bin + "/AAAA/TIEF/X.DAT", "x");
    Reload_Storage_Lists();
    ASSERT_EQ(Storage_List_Count(STORAGE_TAB_WASTE), 100);
    g_answer = 0;
    Ask_Empty_Waste_Bin();
    EXPECT_EQ(Storage_List_Count(STORAGE_TAB_WASTE), 100);
    g_answer = 1;
    Ask_Empty_Waste_Bin();
    EXPECT_EQ(Storage_Object_Lists[2].head, nullptr);
    // The bin's own folder stays and just its content goes.
    EXPECT_TRUE(fs::is_directory(bin));
    EXPECT_TRUE(files(bin).empty());
    // Visible, but two seconds at most in all.
    int total = 0;
    // At 100 ms for each object this list would take 10 seconds, so for long lists the pauses have
    // to be fewer or shorter. The limit allows 100 ms more than the two seconds.
    for (int p : g_pauses) total += p;
    EXPECT_GT(g_pauses.size(), 1u);
    EXPECT_LE(total, 2100);
    // At least one redraw for each pause, otherwise the pause would show nothing new.
    EXPECT_GE(g_redraws, int(g_pauses.size()));
    // A short list empties object by object, 100 ms each.
    for (const char* n : {"AAAA", "AAAB", "AAAC"})
        write_file(bin + "/" + n + ".QVE", std::string("11 7 0000 0000 0000 1 2 3 ") + n + " \xAEx\xAF\n");
    // The files were written directly to disk, so the list has to be read again to know them.
    Free_Storage_List(STORAGE_TAB_WASTE);
    Load_Storage_List(STORAGE_TAB_WASTE);
    g_pauses.clear();
    Empty_Waste_Bin();
    EXPECT_EQ(g_pauses, (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(Storage_Object_Lists[2].head, nullptr);

    // Clearing the stick: only on the USB tab, only its folder.
    const std::string stick = home_ + "/stick";
    const std::string folder = stick + "/-QVE-Bauteildaten";
    plat_env_set("TROVDRIVES", ("C:=/;E:=" + stick).c_str());
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "E:\\");
    write_file(folder + "/AAAA.QVE", "11 7 0000 0000 0000 1 2 3 AAAA \xAEx\xAF\n");
    write_file(folder + "/AAAB/X.DAT", "x");
    write_file(stick + "/fremd.txt", "bleibt");
    write_file(bin + "/AAAA.QVE", "11 7 0000 0000 0000 1 2 3 AAAA \xAEx\xAF\n");
    Storage_Current_Tab = STORAGE_TAB_WASTE;
    // The answer is still 1 here, so it is the tab, not the question, that keeps the bin's file.
    Clear_USB_Stick();
    EXPECT_TRUE(fs::exists(bin + "/AAAA.QVE"));
    Storage_Current_Tab = STORAGE_TAB_USB;
    Refresh_USB_List();
    g_answer = 0;
    Clear_USB_Stick();
    EXPECT_TRUE(fs::exists(folder + "/AAAA.QVE"));
    g_answer = 1;
    Clear_USB_Stick();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(files(folder).empty());
    EXPECT_EQ(Storage_Object_Lists[3].head, nullptr);
    // A file beside the storage folder belongs to the stick's owner and must survive the clearing.
    EXPECT_EQ(read_file(stick + "/fremd.txt"), "bleibt");
}

TEST_F(Storage, TreeRemovalRefusals) {
    const std::string bin = root_ + "/#DELE";
    const std::string outside = home_ + "/aussen";
    // These trees have names of the same form as real storage entries and folders, so a check on
    // the name alone would let them through.
    write_file(outside + "/WERT.DAT", "wert");
    write_file(outside + "/ABCD/X.DAT", "x");
    write_file(outside + "/#DELE/X.DAT", "x");
    fs::create_directories(bin);
    open_folder("");
    // A link named like a storage entry, or like the bin itself.
    fs::create_directory_symlink(outside, bin + "/AAAA");
    // The result is 0 for a refusal and 1 for a removal. A link given as the tree itself is
    // refused and not even unlinked.
    EXPECT_EQ(Remove_Storage_Tree((bin + "/AAAA").c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(bin + "/AAAA"));
    fs::remove(bin + "/AAAA");
    // Trees that are no storage folder and no entry of one.
    for (const std::string& other : {outside + "/ABCD", outside + "/#DELE", outside, root_})
        EXPECT_EQ(Remove_Storage_Tree(other.c_str()), 0) << other;
    // A link inside an entry is removed as a link; what it names stays.
    write_file(bin + "/AAAB/X.DAT", "x");
    fs::create_directory_symlink(outside, bin + "/AAAB/LINK");
    fs::create_symlink(outside + "/WERT.DAT", bin + "/AAAB/WERT.DAT");
    // The removal must not follow links on its way down, or it would empty the directory outside.
    EXPECT_EQ(Remove_Storage_Tree((bin + "/AAAB").c_str()), 1);
    EXPECT_FALSE(fs::exists(bin + "/AAAB"));
    // Through a link in the open folder to elsewhere: what counts is where
    // the tree really lies.
    fs::create_directory_symlink(outside, root_ + "/LINK");
    // The path begins in the open folder but leads outside, so it is refused. The ROOTLINK case
    // below is the reverse: the path begins elsewhere, leads to ABCD in the open folder and is
    // accepted.
    EXPECT_EQ(Remove_Storage_Tree((root_ + "/LINK/ABCD").c_str()), 0);
    fs::create_directory_symlink(root_, home_ + "/ROOTLINK");
    write_file(root_ + "/ABCD/X.DAT", "x");
    EXPECT_EQ(Remove_Storage_Tree((home_ + "/ROOTLINK/ABCD").c_str()), 1);
    EXPECT_FALSE(fs::exists(root_ + "/ABCD"));
    // Checked after all the removals, so that damage done by any of the calls above would show.
    EXPECT_EQ(read_file(outside + "/WERT.DAT"), "wert");
    EXPECT_TRUE(fs::exists(outside + "/ABCD/X.DAT"));
    EXPECT_TRUE(fs::exists(outside + "/#DELE/X.DAT"));
    // The bin itself.
    write_file(bin + "/AAAC/X.DAT", "x");
    EXPECT_EQ(Remove_Storage_Tree(bin.c_str()), 1);
    EXPECT_FALSE(fs::exists(bin));
}

// The desk's delete hands the object to the bin through the hook.
TEST_F(Storage, DeleteIntoBin) {
    // Connects the desk to the storage. The delete, the reload and files_moving below are reached
    // through the desk's own tables and not called directly.
    Install_Storage_Operations();
    Desk_Object_Hooks.question = [](const char* const*, int, int, int, int, int, int) { return 1; };
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n");
    write_file(root_ + "/ABCD.QVE", "x");
    write_file(root_ + "/ABCD.DAT", "daten");
    Desk_Start_Operations.reload_storage_lists();
    Active_Desk_Object = on_desk("ABCD");
    Delete_Desk_Object();
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_EQ(names(STORAGE_TAB_WASTE), std::vector<std::string>{"AAAA"});
    EXPECT_EQ(read_file(root_ + "/#DELE/AAAA.DAT"), "daten");
    // The source file held just "x", so the beginning with kind 11 shows that the description was
    // written from the object.
    EXPECT_EQ(read_file(root_ + "/#DELE/AAAA.QVE").substr(0, 5), "11 7 ");
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.DAT"));
    // The start checks ask here whether a transfer is under way; it must be back at 0 once the
    // object is in the bin.
    EXPECT_EQ(Start_Check_Hooks.files_moving(), 0);
}

// ---- Names, icons, copies -----------------------------------------------------------------

TEST_F(Storage, FreeNames) {
    // A zeroed object without layers, icon or successor. Appending hands it over to the list,
    // which TearDown frees.
    auto add = [](const char* name) {
        auto* o = static_cast<DESKTOP_OBJECT*>(std::calloc(1, sizeof(DESKTOP_OBJECT)));
        std::snprintf(o->name, sizeof o->name, "%s", name);
        o->kind = 11;
        Append_Storage_Object(STORAGE_TAB_AREA, o);
    };
    char name[5];
    ASSERT_EQ(Find_Free_Storage_Name(STORAGE_TAB_AREA, name), 1);
    EXPECT_STREQ(name, "AAAA");
    // Neither "aaac" nor "AAAC5" uses up AAAC: names in use are four capital letters. The first
    // gap is taken, although AAAD behind it is in use.
    for (const char* n : {"AAAA", "AAAB", "AAAD", "aaac", "AAAC5"}) add(n);
    ASSERT_EQ(Find_Free_Storage_Name(STORAGE_TAB_AREA, name), 1);
    EXPECT_STREQ(name, "AAAC");
    add("AAAC");
    ASSERT_EQ(Find_Free_Storage_Name(STORAGE_TAB_AREA, name), 1);
    EXPECT_STREQ(name, "AAAE");

    // Sets of names in use given to the search: the first free one, the
    // last letter fastest; none when all 456,976 are taken.
    struct Case {
        const char* free; // the only names left free ("" none)
        const char* first;
    } cases[] = {{"ZZZZ", "ZZZZ"}, {"AABA", "AABA"}, {"BAAA ABAA", "ABAA"}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        // One byte for each possible name, 1 for taken. All start as taken and the case's names
        // are then released.
        std::vector<unsigned char> used(DESK_NAME_COUNT, 1);
        for (std::string rest = c.free; !rest.empty();) {
            const std::string n = rest.substr(0, 4);
            rest.erase(0, std::min<size_t>(rest.size(), 5));
            int k = 0;
            // Reads the name as a number in base 26 with A as 0: AABA is 26, ABAA 676 and BAAA
            // 17576. That is why ABAA is found before BAAA, although the case lists it second.
            for (char ch : n) k = k * 26 + (ch - 'A');
            used[size_t(k)] = 0;
        }
        char got[5] = "";
        ASSERT_EQ(First_Free_Name(used.data(), got), c.first ? 1 : 0);
        if (c.first) {
            EXPECT_STREQ(got, c.first);
        }
    }
}

// With every storage name taken nothing is stored: the object stays on the
// desk with its files, the storage area gets nothing.
TEST_F(Storage, NoFreeStorageName) {
    open_folder("1 7 0000 0000 0000 10 10 1 ABCD «Träger»\n");
    write_file(root_ + "/ABCD.DAT", "d");
    Reload_Storage_Lists();
    const std::set<std::string> before = files(root_);
    // Reports the whole table as taken, which spares the test from creating hundreds of thousands
    // of objects.
    Storage_Hooks.names_in_use = [](int, unsigned char* used) { std::memset(used, 1, DESK_NAME_COUNT); };
    for (int tab : {int(STORAGE_TAB_AREA), int(STORAGE_TAB_WASTE)}) {
        SCOPED_TRACE(tab);
        g_asked_mode = 0;
        // Put_Object_Into_Storage goes by the shown tab, so the tab is set to match the function
        // called below.
        Storage_Current_Tab = tab;
        EXPECT_EQ(tab == STORAGE_TAB_WASTE ? Move_Object_To_Waste_Bin(on_desk("ABCD"))
                                           : Put_Object_Into_Storage(on_desk("ABCD")),
                  0);
        EXPECT_EQ(g_asked_mode, 0) << "no question without a name";
        EXPECT_EQ(Storage_Transfer_Running, 0);
        ASSERT_NE(on_desk("ABCD"), nullptr);
        EXPECT_EQ(on_desk("ABCD")->kind, 1);
        EXPECT_EQ(files(root_), before);
        EXPECT_EQ(Storage_List_Count(tab), 0);
    }
    // A name free again: stored.
    Storage_Hooks.names_in_use = nullptr;
    Storage_Current_Tab = STORAGE_TAB_AREA;
    EXPECT_EQ(Put_Object_Into_Storage(on_desk("ABCD")), 1);
    EXPECT_EQ(names(STORAGE_TAB_AREA), std::vector<std::string>{"AAAA"});
}

TEST_F(Storage, ListIconAndClone) {
    // Layer 1 fills the left 32 columns, layer 2 the top 2 rows of every
    // 4-row block over it: a block is half, three quarters or not covered.
    MASK_LAYER second{};
    // A mask has 64 rows of four 16-bit words, 64 by 64 dots. The icon has 16 by 16, so each of
    // its dots stands for a block of 4 by 4.
    second.colour = Nearest_RGB_Color(0, 0, 252);
    for (int r = 0; r < 64; ++r)
        for (int w = 0; w < 4; ++w) second.words[r * 4 + w] = r % 4 < 2 ? 0xFFFF : 0;
    MASK_LAYER first{};
    first.colour = Nearest_RGB_Color(252, 0, 0);
    for (int r = 0; r < 64; ++r) first.words[r * 4] = first.words[r * 4 + 1] = 0xFFFF;
    // The chain is first, then second, and later layers cover earlier ones. Both are on the stack,
    // so this chain must not be given to the freeing functions.
    first.next = &second;
    const PX_COLOR white = Nearest_RGB_Color(252, 252, 252);
    int32_t* icon = Make_List_Icon(2, &first, white);
    ASSERT_NE(icon, nullptr);
    int r = 0, g = 0, b = 0;
    // Left: half red, half blue; right: half white, half blue.
    EXPECT_EQ(icon[0], Nearest_RGB_Color(126, 0, 126));
    EXPECT_EQ(icon[15 * 16 + 15], Nearest_RGB_Color(126, 126, 252));
    // Bounds in place of exact values here, for a block inside the left half: mostly red and
    // hardly any green.
    pxQCR(icon[5 * 16 + 3], &r, &g, &b);
    EXPECT_GT(r, 100);
    EXPECT_LT(g, 30);
    // Only the first layer when the count says one.
    int32_t* one = Make_List_Icon(1, &first, white);
    EXPECT_EQ(one[0], first.colour);
    EXPECT_EQ(one[15], white);
    std::free(one);

    DESKTOP_OBJECT o{};
    std::snprintf(o.name, sizeof o.name, "ABCD");
    std::snprintf(o.display_name, sizeof o.display_name, "Name");
    o.kind = 11, o.sub = 7, o.id = 5, o.x = 3, o.y = 4, o.layer_count = 2;
    // Now with layers from the heap, because the object's layers are released with
    // Free_Mask_Layers at the end. The struct copy also takes over the next pointer, so that is
    // set afterwards.
    auto* l2 = static_cast<MASK_LAYER*>(std::malloc(sizeof(MASK_LAYER)));
    auto* l1 = static_cast<MASK_LAYER*>(std::malloc(sizeof(MASK_LAYER)));
    *l2 = second, l2->next = nullptr;
    *l1 = first, l1->next = l2;
    o.layers = l1;
    o.extra = icon;
    DESKTOP_OBJECT* c = Clone_Desk_Object(&o);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "ABCD");
    EXPECT_STREQ(c->display_name, "Name");
    EXPECT_EQ(c->id, 5);
    // Layers and icon must be copies with memory of their own; with shared ones, freeing the clone
    // would leave the first object with dangling pointers.
    ASSERT_NE(c->layers, o.layers);
    ASSERT_NE(c->layers->next, nullptr);
    EXPECT_NE(c->layers->next, l2);
    EXPECT_EQ(std::memcmp(c->layers->next->words, l2->words, sizeof l2->words), 0);
    ASSERT_NE(c->extra, o.extra);
    EXPECT_EQ(std::memcmp(c->extra, icon, 256 * sizeof(int32_t)), 0);
    // The clone is in no list yet; a copied next pointer would tie it to the other object's
    // neighbours.
    EXPECT_EQ(c->next, nullptr);
    Free_Storage_Object(c);
    // The shared folder symbol stays shared.
    Ensure_Folder_Symbol();
    DESKTOP_OBJECT folder{};
    folder.kind = 12;
    folder.layers = DESKV.folder_symbol;
    DESKTOP_OBJECT* f = Clone_Desk_Object(&folder);
    EXPECT_EQ(f->layers, DESKV.folder_symbol);
    Free_Storage_Object(f);
    // Drawn pixel by pixel at the row's place.
    Draw_List_Icon(40, 60, &o);
    // The icon covers x from 40 to 55 and y from 60 to 75. So (55, 75) is its last dot, index 255,
    // and (56, 60) lies just outside and must keep the background.
    EXPECT_EQ(Get_PX_Pixel_Value(pxGetInternalDotColor(40, 60)), Get_PX_Pixel_Value(icon[0]));
    EXPECT_EQ(Get_PX_Pixel_Value(pxGetInternalDotColor(55, 75)), Get_PX_Pixel_Value(icon[255]));
    EXPECT_EQ(Get_PX_Pixel_Value(pxGetInternalDotColor(56, 60)), px(7, 7, 7));
    // Frees the icon and clears extra, so the object does not keep a pointer to released memory.
    Release_List_Icon(&o);
    EXPECT_EQ(o.extra, nullptr);
    Free_Mask_Layers(o.layers);
}

#ifdef TROV_BIN_DIR
// Built just where the build names its program directory. That directory goes in front of PATH,
// and TROVANSWER supplies the answer, so nobody has to choose a folder.
TEST_F(Storage, BrowseForFolder) {
    std::string old_path;
    const bool had_path = plat_env_get("PATH", old_path);
    std::string old_answer;
    const bool had_answer = plat_env_get("TROVANSWER", old_answer);
    plat_env_set("PATH", (std::string(TROV_BIN_DIR) + ":" + old_path).c_str());
    const std::string chosen = home_ + "/Ziel";
    fs::create_directories(chosen);
    char path[261] = "";
    plat_env_set("TROVANSWER", (chosen + "/").c_str());
    // The chosen folder comes back without the closing slash it was given with.
    EXPECT_EQ(Browse_For_Folder(path, nullptr), 1);
    EXPECT_EQ(plat_native(path), chosen);
    EXPECT_NE(std::string(path).back(), '/');
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(Browse_For_Folder(path, "Titel"), 0);
    // TearDown knows nothing of these two variables, so the test puts them back itself.
    restore("TROVANSWER", had_answer, old_answer);
    restore("PATH", had_path, old_path);
}
#endif

} // namespace storage_test

namespace storage_test {

// Where the place hook says the object was let go. SetUp does not reset these, so a test has to
// set them before it moves anything.
int g_drop_x = 0, g_drop_y = 0;

// An object dragged from the desk onto the open panel: into the shown tab
// at its place in the panel; copied, it stays where it was on the desk.
TEST_F(Storage, DropOnPanel) {
    Install_Storage_Operations();
    // The width comes first and the geometry after it, because panel_open and panel_left are
    // worked out from the width.
    Set_Storage_Panel_Width(200);
    Compute_Desk_Geometry();
    ASSERT_EQ(DESKV.panel_open, 1);
    Desk_Create_Hooks.place = [](DESKTOP_OBJECT*, int* x, int* y) {
        *x = g_drop_x, *y = g_drop_y;
        return 1;
    };
    open_folder("1 7 0000 0000 0000 40 30 1 ABCD «Träger»\n1 7 0000 0000 0000 140 30 2 ABCE «Stütze»\n");
    write_file(root_ + "/ABCD.DAT", "d");
    write_file(root_ + "/ABCE.DAT", "e");
    Reload_Storage_Lists();
    // A scrolled desk must not shift the place in the panel: the drop at panel_left + 20 is stored
    // as 20, not as 25.
    DESKV.scroll_x = 5;
    g_drop_x = DESKV.panel_left + 20, g_drop_y = DESKV.top + 50;
    Storage_Settings.transfer_storage = TRANSFER_COPY;
    Active_Desk_Object = on_desk("ABCE");
    const int was_x = Active_Desk_Object->x, was_y = Active_Desk_Object->y;
    // After a copy the desk's object has to be back at its old position, since the drag was a drop
    // on the panel and not a move on the desk.
    Move_Desk_Object();
    ASSERT_NE(on_desk("ABCE"), nullptr);
    EXPECT_EQ(on_desk("ABCE")->x, was_x);
    EXPECT_EQ(on_desk("ABCE")->y, was_y);
    EXPECT_EQ(read_file(root_ + "/#CLIP/AAAA.QVE"), cp850("11 7 0000 0000 0000 20 50 2 AAAA «Stütze»\n"));
    Storage_Settings.transfer_storage = TRANSFER_MOVE;
    Active_Desk_Object = on_desk("ABCD");
    g_drop_x = DESKV.panel_left + 30, g_drop_y = DESKV.top + 90;
    Move_Desk_Object();
    EXPECT_EQ(on_desk("ABCD"), nullptr);
    // The object now belongs to the storage list, so the desk must not keep it as its active one.
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(names(STORAGE_TAB_AREA), (std::vector<std::string>{"AAAA", "AAAB"}));
    EXPECT_EQ(read_file(root_ + "/#CLIP/AAAB.QVE"), cp850("11 7 0000 0000 0000 30 90 1 AAAB «Träger»\n"));
    EXPECT_EQ(read_file(root_ + "/#CLIP/AAAB.DAT"), "d");
    // Dropped on the waste bin's tab: the desk's delete (which asks).
    Select_Storage_Tab(STORAGE_TAB_WASTE);
    Desk_Object_Hooks.question = [](const char* const*, int, int, int, int, int, int) { return 1; };
    Active_Desk_Object = on_desk("ABCE");
    // Uses the last drop place again, which is still inside the panel. Only the shown tab is
    // different, and that makes it a delete.
    Move_Desk_Object();
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_EQ(names(STORAGE_TAB_WASTE), std::vector<std::string>{"AAAA"});
    // Follows the tab that was selected, so the panel shows the bin's list with the new object.
    EXPECT_EQ(DESKV.storage, Storage_Object_Lists[STORAGE_TAB_WASTE].head);
    // Closes the panel again; TearDown does not set the width back, and the next test would start
    // with an open panel.
    Set_Storage_Panel_Width(0);
}

} // namespace storage_test
