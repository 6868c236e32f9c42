// The folder index of a project folder: reading #LAYOUT and #DESKTOP into
// the open folder's list, writing it back, symbols, free object names,
// title files, the object list services and the id counter.
#include "desk_test_util.h"

#include "deskindex.h"
#include "deskstate.h"
#include "deskview.h"
#include "integrity.h"

#include "plat/fsattr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One index line as the writer makes it (UTF-8 display name in, CP850 out).
std::string folder_index_line(const std::string& fields, const std::string& display) {
    // The bytes AE and AF are the marks « and » in CP850 and enclose the display name. Only the
    // display name is converted; the fields go out as given, so a test can pass broken or
    // over-long ones. The fields "1 0 0000 0000 0000 1 2 3 ABCD" with the name "a" end in ABCD, a
    // blank, AE, a, AF and a line end.
    return fields + " \xAE" + cp850(display) + "\xAF\n";
}

// A snapshot of the open folder's list in list order. The pointers still belong to the list, so a
// vector taken before the index is closed or read again must not be used afterwards; the cases
// call this anew instead.
std::vector<DESKTOP_OBJECT*> listed() {
    std::vector<DESKTOP_OBJECT*> v;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        v.push_back(o);
    return v;
}

// Empties the global desk state between tests and between the rows of a table. Each next pointer
// is fetched before its object is freed, because it lies inside that object. The folder symbol
// goes last: folder objects only share its layers, so it is released once here and not through
// them.
void free_lists() {
    for (DESKTOP_OBJECT* o = DESKV.head; o;) {
        DESKTOP_OBJECT* next = o->next;
        Free_Desk_Object(o);
        o = next;
    }
    for (DESKTOP_OBJECT* o = DESKV.storage; o;) {
        DESKTOP_OBJECT* next = o->next;
        Free_Desk_Object(o);
        o = next;
    }
    // The pointers must not outlive their objects, since DESKV is global and the next test starts
    // from what stands here.
    DESKV.head = DESKV.tail = DESKV.storage = nullptr;
    Free_Mask_Layers(DESKV.folder_symbol);
    DESKV.folder_symbol = nullptr;
    DESKV.folder_symbol_count = 0;
    // With the flag at 0 the next Ensure_Folder_Symbol reads AKTE.MSK again; left at 1 it would
    // keep the null symbol set above.
    DESKV.folder_symbol_loaded = 0;
}

// A project folder as the open folder of a desk whose area is 800 x 504.
class DeskIndex : public ProjectFolder {
  public:
    using Installation::data_;
    using Installation::def;

  protected:
    // The base class comes first because the paths data_ and folder_ are used below. DESKV and the
    // hooks are global, so everything a test may have changed is set again here. The area follows
    // from the edges: 802 - 2 = 800 wide and 577 - 73 = 504 high.
    void SetUp() override {
        ProjectFolder::SetUp();
        free_lists();
        DESKV.left = 2;
        DESKV.top = 73;
        DESKV.right = 802;
        DESKV.bottom = 577;
        DESKV.multiple_choice = 0;
        DESKV.scroll_area = -1;
        DESKV.saved_scroll_valid = 0;
        DESKV.scroll_x = DESKV.scroll_y = 0;
        DESKV.folder_path[0] = 0;
        Check_Object_In_Process = nullptr;
        Desk_Index_Hooks = DESK_INDEX_HOOKS{};
        // Symbol files the tests count on: QUESTION.MSK, one layer of colour 12, stands in for an
        // object whose own symbol file is missing, and AKTE.MSK, layers of colour 3 and 0, is the
        // symbol all folder objects share.
        write_file(data_ + "/QUESTION.MSK", mask_text({{12, "8001"}}));
        write_file(data_ + "/AKTE.MSK", mask_text({{3, "ffff"}, {0, "0f0f"}}));
        // Class entries are looked up in the registry while an index is read, so a test that adds
        // a .DEF or an alias list has to load it again before reading.
        Load_Program_Registry();
    }
    // The lists go first, while the symbols they use still exist. Active_Desk_Object may point to
    // an object just freed and is therefore cleared, and the base class is taken down last.
    void TearDown() override {
        free_lists();
        Active_Desk_Object = nullptr;
        Check_Object_In_Process = nullptr;
        Desk_Index_Hooks = DESK_INDEX_HOOKS{};
        ProjectFolder::TearDown();
    }

  public:
    void put(const std::string& name, const std::string& bytes) { write_file(folder_ + "/" + name, bytes); }
    std::string file(const std::string& name) { return read_file(folder_ + "/" + name); }
    bool exists(const std::string& name) { return std::filesystem::exists(folder_ + "/" + name); }
};

// The reader's rules, one folder each.
struct IndexCase {
    const char* what;
    int area_w, area_h;     // the desk area
    // Null and an empty text differ: with null no file is written at all, which is the case in
    // which stored positions are scaled.
    const char* layout;     // #LAYOUT, null: none
    std::string index;      // #DESKTOP
    std::function<void(DeskIndex&)> prepare;
    std::function<void(DeskIndex&, const std::vector<DESKTOP_OBJECT*>&)> check;
};

TEST_F(DeskIndex, ReaderRulesTable) {
    // Static, so that the lambdas in the table can use them without a capture.
    static int in_process_calls;
    static std::string in_process_path;
    const std::vector<IndexCase> cases = {
        {"without #LAYOUT positions grow by a quarter, once", 800, 504, nullptr,
         folder_index_line("1 0 0000 0000 0000 100 60 1 ABCD", "Platte") + folder_index_line("1 0 0000 0000 0000 -9 7 2 ABCE", "x"),
         nullptr,
         [](DeskIndex& t, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(2u, v.size());
             // 100 * 5 / 4 = 125 and 60 * 5 / 4 = 75. In the second line -9 becomes -11.25 and is
             // cut to -11, and 7 becomes 8.75 and is cut to 8.
             EXPECT_EQ(125, v[0]->x);
             EXPECT_EQ(75, v[0]->y);
             EXPECT_EQ(-11, v[1]->x); // cut towards zero
             EXPECT_EQ(8, v[1]->y);
             // Reading itself writes the layout. Its presence marks the positions as already
             // scaled, so the second read below must find 125 and 75 and not scale them to 156 and
             // 93.
             EXPECT_EQ("800 504 0\n", t.file("#LAYOUT"));
             EXPECT_EQ(800, DESKV.layout_width);
             EXPECT_EQ(504, DESKV.layout_height);
             // Written back and read again: no second growth.
             Close_Desktop_Index();
             Read_Desktop_Index();
             auto w = listed();
             ASSERT_EQ(2u, w.size());
             EXPECT_EQ(125, w[0]->x);
             EXPECT_EQ(75, w[0]->y);
             EXPECT_EQ("800 504 0\n", t.file("#LAYOUT"));
         }},
        {"symbols count 64 pixels (small desk area)", 100, 100, "3 2 1\n", "", nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             EXPECT_TRUE(v.empty());
             // With a last number of 1 in #LAYOUT, 3 and 2 count symbols: 3 * 64 = 192 and 2 * 64
             // = 128. Both exceed the 100 x 100 area, so nothing is raised.
             EXPECT_EQ(192, DESKV.layout_width);
             EXPECT_EQ(128, DESKV.layout_height);
             EXPECT_EQ(1, DESKV.has_layout);
         }},
        {"symbols raised to the desk area", 800, 504, "3 2 1\n", "", nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>&) {
             // The same layout gives 192 x 128 again, which is less than the desk area, so both
             // sides are raised to it.
             EXPECT_EQ(800, DESKV.layout_width);
             EXPECT_EQ(504, DESKV.layout_height);
         }},
        {"an object reaching the layout's edge widens it", 800, 504, "1083 600 0\n",
         folder_index_line("1 0 0000 0000 0000 1000 517 1 ABCD", "a"), nullptr,
         [](DeskIndex& t, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(1u, v.size());
             EXPECT_EQ(1000, v[0]->x); // a layout: positions as stored
             // 1000 + 64 + 19 = 1083 just reaches the stored width, and the layout becomes one
             // pixel more than that. Only the values in memory grow; the file keeps its old
             // numbers.
             EXPECT_EQ(1084, DESKV.layout_width);
             EXPECT_EQ(601, DESKV.layout_height); // 517 + 64 + 19 = 600
             EXPECT_EQ("1083 600 0\n", t.file("#LAYOUT"));
         }},
        {"one pixel short of the edge leaves it", 800, 504, "1083 600 0\n",
         folder_index_line("1 0 0000 0000 0000 999 516 1 ABCD", "a"), nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>&) {
             // 999 + 64 + 19 = 1082 and 516 + 64 + 19 = 599 both stay below the layout, so neither
             // side changes.
             EXPECT_EQ(1083, DESKV.layout_width);
             EXPECT_EQ(600, DESKV.layout_height);
         }},
        {"state 5 without a running program becomes 6", 800, 504, "0 0 0",
         folder_index_line("1 0 0000 0000 0005 0 0 1 ABCD", "a") + folder_index_line("2 1 0000 0000 0005 0 0 2 ABCE", "b") +
             folder_index_line("1 0 0000 0000 0003 0 0 3 ABCF", "c"),
         nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(3u, v.size());
             // With no program check installed, no program counts as running, so a component left
             // in state 5 is moved to 6. The folder with the same state and the component in state
             // 3 are left as they were.
             EXPECT_EQ(6, v[0]->state);
             EXPECT_EQ(5, v[1]->state); // only components
             EXPECT_EQ(3, v[2]->state);
         }},
        {"state 5 stays while its program runs", 800, 504, "0 0 0",
         folder_index_line("1 0 0000 0000 0005 0 0 1 ABCD", "a") + folder_index_line("1 0 0000 0000 0005 0 0 2 ABCE", "b"),
         [](DeskIndex&) {
             in_process_calls = 0;
             // The check is handed a full path: this folder path, a backslash and the object's
             // name. The lambda answers for ABCD only, so the two objects must come out
             // differently.
             std::strcpy(DESKV.folder_path, "C:\\DESK\\ROOT\\AAAB");
             Check_Object_In_Process = [](const char* path, int sheet) {
                 ++in_process_calls;
                 EXPECT_EQ(0, sheet);
                 in_process_path = path;
                 return std::string(path).ends_with("\\ABCD") ? 1 : 0;
             };
         },
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(2u, v.size());
             EXPECT_EQ(5, v[0]->state);
             EXPECT_EQ(6, v[1]->state);
             // Each of the two components is asked about once, in list order, so the path
             // remembered last is that of ABCE.
             EXPECT_EQ(2, in_process_calls);
             EXPECT_EQ("C:\\DESK\\ROOT\\AAAB\\ABCE", in_process_path);
         }},
        {"classes: bound, unknown kept, alias mapped", 800, 504, "0 0 0",
         folder_index_line("1 104 0000 0000 0000 0 0 1 ABCD", "a") + folder_index_line("1 555 0000 0000 0000 0 0 2 ABCE", "b") +
             folder_index_line("1 14 0000 0000 0000 0 0 3 ABCF", "c") + folder_index_line("2 104 0000 0000 0000 0 0 4 ABCG", "d"),
         [](DeskIndex& t) {
             // Only the project folder is emptied between rows, so this class and the alias stay
             // in DATA for the rows that follow; these use other sub numbers.
             t.def("TRAEGER", "APP0104.DEF", simple_def(""));
             write_file(t.data_ + "/ALIAS1.LST", "14 104\n");
             Load_Program_Registry();
         },
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(4u, v.size());
             // Sub 104 of a component is bound to the registry entry. The unknown 555 keeps its
             // number with a null entry, so it is not lost when the index is written. The 14 is
             // replaced by 104 through the alias list before it is looked up.
             EXPECT_EQ(Find_Program_Class(104), v[0]->class_entry);
             ASSERT_NE(nullptr, v[0]->class_entry);
             EXPECT_EQ(555, v[1]->sub);
             EXPECT_EQ(nullptr, v[1]->class_entry);
             EXPECT_EQ(104, v[2]->sub);
             EXPECT_EQ(Find_Program_Class(104), v[2]->class_entry);
             EXPECT_EQ(nullptr, v[3]->class_entry); // folders are bound to nothing
         }},
        {"display names, masks and over-long fields", 800, 504, "0 0 0",
         folder_index_line("1 0 12345 0001 0000 1 2 3 ABCD", "Träger Pos. 3 « x") +
             folder_index_line("7 1 0000 0000 0000 4 5 6 ABCDEFGHIJKLMNOP", "sechsunddreißig Zeichen lang, mehr als erlaubt") +
             folder_index_line("6 0 0000 0000 0000 7 8 9 ABCF", "") + "1 0 0000 0000 0000 0 0 1 ABCG\xAE" "dicht\xAF\n" +
             "3 0 0000 0000 0000 0 0 1 ABCH\n" + folder_index_line("4 0 0000 0000 0000 0 0 1 ABCI", "Werkzeug") +
             folder_index_line("1 0 0000 0000 0000 0 0 1 ABCJ", "danach"),
         nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(7u, v.size());
             EXPECT_EQ(cp850("Träger Pos. 3 « x"), v[0]->display_name);
             // The field has five hex digits, and only the low 16 bits are kept: 0x12345 becomes
             // 0x2345.
             EXPECT_EQ(0x2345, v[0]->changed_mask);
             EXPECT_EQ(1, v[0]->compressed_mask);
             EXPECT_EQ(3, v[0]->id);
             // The sixteen letters are cut to 12 and the display name below to 32 bytes of CP850.
             // The cut must not upset the reading of the next line, which is why the next object's
             // position is checked too.
             EXPECT_STREQ("ABCDEFGHIJKL", v[1]->name);
             EXPECT_EQ(cp850("sechsunddreißig Zeichen lang, me"), v[1]->display_name);
             EXPECT_EQ(7, v[2]->x);
             EXPECT_STREQ("", v[2]->display_name);
             // In the test data the literal is split after the mark byte, because a hex escape
             // would otherwise take the d of "dicht" as a further digit.
             EXPECT_STREQ("ABCG", v[3]->name); // no blank before the mark
             EXPECT_STREQ("dicht", v[3]->display_name);
             // A line without marks must not borrow the name from the line after it: the search
             // for the display name ends at the line end, so "Werkzeug" still belongs to the next
             // object.
             EXPECT_STREQ("", v[4]->display_name); // other kinds: a display name only on their line
             EXPECT_STREQ("Werkzeug", v[5]->display_name);
             EXPECT_STREQ("danach", v[6]->display_name);
         }},
        {"reading stops at the first broken line", 800, 504, "0 0 0",
         folder_index_line("1 0 0000 0000 0000 1 2 3 ABCD", "a") + "1 0 zz 0000 0000 1 2 3 ABCE \xAE" "b\xAF\n" +
             folder_index_line("1 0 0000 0000 0000 1 2 3 ABCF", "c"),
         nullptr,
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             // The mask "zz" is no hex number, so the second line fails. The third line is well
             // formed but is not reached: the reader does not look for a place to resume.
             ASSERT_EQ(1u, v.size());
             EXPECT_STREQ("ABCD", v[0]->name);
         }},
        {"symbols: folder, own file, missing, picture, none", 800, 504, "0 0 0",
         folder_index_line("2 6 0000 0000 0000 0 0 1 ABCD", "Ordner") + folder_index_line("1 0 0000 0000 0000 0 0 2 ABCE", "eigen") +
             folder_index_line("1 0 0000 0000 0000 0 0 3 ABCF", "fehlt") + folder_index_line("7 0 0000 0000 0000 0 0 4 ABCG", "Bild") +
             folder_index_line("1 0 0000 0000 0000 0 0 5 ABCH", "leer"),
         [](DeskIndex& t) {
             // Four of the five objects get different treatment from their files: three layers, a
             // picture found under a name in small letters, a file with no symbol in it, and for
             // ABCF no file at all.
             t.put("ABCE.MSK", mask_text({{5, "00ff"}, {9, "ff00"}, {1, "1234"}}));
             t.put("abcg.msk", "BM\x36\x10 und was ein Bild sonst hat");
             t.put("ABCH.MSK", "kein Symbol\n");
         },
         [](DeskIndex&, const std::vector<DESKTOP_OBJECT*>& v) {
             ASSERT_EQ(5u, v.size());
             // The pointer itself is compared, not the contents: a folder object holds no copy of
             // the layers.
             EXPECT_EQ(DESKV.folder_symbol, v[0]->layers);
             EXPECT_EQ(2, v[0]->layer_count);
             EXPECT_EQ(1, v[0]->picture);
             EXPECT_EQ(44, v[0]->width);
             EXPECT_EQ(64, v[0]->height);
             ASSERT_EQ(3, v[1]->layer_count);
             EXPECT_EQ(0, v[1]->picture);
             EXPECT_EQ(64, v[1]->width);
             EXPECT_EQ(9, v[1]->layers->next->colour);
             // A symbol of 64 x 64 pixels with 16 pixels to a word has 4096 / 16 = 256 words to a
             // layer, so 255 is the last one.
             EXPECT_EQ(0xff00, v[1]->layers->next->words[255]);
             // Little-endian in memory: the low byte holds the left pixels.
             EXPECT_EQ(0x34, reinterpret_cast<const unsigned char*>(v[1]->layers->next->next->words)[0]);
             ASSERT_EQ(1, v[2]->layer_count); // QUESTION.MSK of DATA
             EXPECT_EQ(12, v[2]->layers->colour);
             EXPECT_EQ(0x8001, v[2]->layers->words[100]);
             EXPECT_EQ(1, v[3]->picture); // found without regard to case
             EXPECT_EQ(nullptr, v[3]->layers);
             // ABCH.MSK exists but holds no layers. QUESTION.MSK stands in only for a missing
             // file, so this object is left without any symbol.
             EXPECT_EQ(0, v[4]->picture);
             EXPECT_EQ(nullptr, v[4]->layers);
             EXPECT_EQ(0, v[4]->layer_count);
         }},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty folder, so no #LAYOUT or symbol file of the row before can
        // change the result.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The current directory was just deleted along with the folder. The process has to enter
        // the new one, because the reader is given no path and works in the current directory.
        ASSERT_EQ(0, chdir(folder_.c_str()));
        free_lists();
        // The state 5 row sets both the path and the check; left in place they would decide the
        // states in later rows.
        DESKV.folder_path[0] = 0;
        Check_Object_In_Process = nullptr;
        DESKV.right = DESKV.left + c.area_w;
        DESKV.bottom = DESKV.top + c.area_h;
        if (c.layout) put("#LAYOUT", c.layout);
        put("#DESKTOP", c.index);
        if (c.prepare) c.prepare(*this);
        Read_Desktop_Index();
        c.check(*this, listed());
        // The list is fetched again because a check may have closed and reread the index, as the
        // first row does. A non-empty list must have its last object as the tail, or the next
        // object appended would be linked in the wrong place.
        if (!listed().empty()) {
            EXPECT_EQ(listed().back(), DESKV.tail);
        }
    }
}

// A round trip over a stored folder: what is read has to be written back without a single changed
// byte, which also covers column formats, CP850 names and the order of the objects. It works on a
// copy, so the fixture itself is never written.
TEST_F(DeskIndex, FixtureFolderWrittenBackByteForByte) {
    const std::string fixture = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskindex/folder";
    for (auto& e : std::filesystem::directory_iterator(fixture))
        std::filesystem::copy_file(e.path(), folder_ + "/" + e.path().filename().string());
    // The first object of the fixture has class 101, which must be in the registry before the
    // index is read for its entry to be bound.
    def("TRAEGER", "APP0101.DEF", simple_def(""));
    Load_Program_Registry();
    Read_Desktop_Index();
    auto v = listed();
    ASSERT_EQ(6u, v.size());
    EXPECT_EQ(1280, DESKV.layout_width);
    EXPECT_EQ(960, DESKV.layout_height);
    EXPECT_EQ(Find_Program_Class(101), v[0]->class_entry);
    EXPECT_EQ(cp850("Träger|Pos. 3"), v[0]->display_name);
    EXPECT_EQ(1, v[0]->layer_count);
    EXPECT_EQ(2, v[1]->kind);
    EXPECT_EQ(3, v[1]->sub);
    EXPECT_EQ(0x8001, v[4]->changed_mask);
    EXPECT_EQ(22, v[5]->id);
    // The argument decides what becomes of the list after a successful write: 1 keeps it, 0 frees
    // it and clears head and tail. Both calls must give the same file.
    EXPECT_EQ(1, Write_Desktop_Index(1));
    EXPECT_EQ(read_file(fixture + "/#DESKTOP"), file("#DESKTOP"));
    EXPECT_EQ(6u, listed().size()); // kept
    EXPECT_EQ(1, Write_Desktop_Index(0));
    EXPECT_EQ(read_file(fixture + "/#DESKTOP"), file("#DESKTOP"));
    EXPECT_EQ(nullptr, DESKV.head);
    EXPECT_EQ(nullptr, DESKV.tail);
    // The folder came with a layout, and neither reading nor writing the index may alter it.
    EXPECT_EQ(read_file(fixture + "/#LAYOUT"), file("#LAYOUT"));
}

// Two reads of one folder: the first finds neither index nor layout and has to set up the folder,
// the second has to find what was put there in between.
TEST_F(DeskIndex, MissingIndexGivesAnEmptyLaidOutFolder) {
    DESKV.saved_scroll_valid = 1;
    DESKV.saved_scroll_x = 40;
    DESKV.saved_scroll_y = 70;
    static int scrolling_updates;
    // Static for the lambda below, and set here because the initial value would count only for the
    // first run of the test in a process.
    scrolling_updates = 0;
    Desk_Index_Hooks.update_scrolling = [] { ++scrolling_updates; };
    DESKV.scroll_area = 3;
    Read_Desktop_Index();
    EXPECT_EQ(nullptr, DESKV.head);
    // The saved offsets are used once, then forgotten.
    EXPECT_EQ(40, DESKV.scroll_x);
    EXPECT_EQ(70, DESKV.scroll_y);
    // The valid flag falls with the first use, so the next folder opened does not start at offsets
    // that belonged to this one.
    EXPECT_EQ(0, DESKV.saved_scroll_valid);
    EXPECT_EQ(1, scrolling_updates);
    // What is put into the new folder keeps its place when it is read again.
    EXPECT_EQ("800 504 0\n", file("#LAYOUT"));
    // The name "<empty>" gives an object without a symbol; name, kind and position are filled in
    // by hand as a program would do it.
    DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
    std::strcpy(o->name, "ABCD");
    o->kind = 1;
    o->x = 100;
    o->y = 60;
    // Writes the index and frees the list, so o must not be used from here on.
    Close_Desktop_Index();
    DESKV.scroll_x = 5;
    Read_Desktop_Index();
    ASSERT_NE(nullptr, DESKV.head);
    // The layout written by the first read is what protects the position; without it 100 and 60
    // would come back as 125 and 75.
    EXPECT_EQ(100, DESKV.head->x);
    EXPECT_EQ(60, DESKV.head->y);
    // No saved offsets are valid this time, so the 5 set above is replaced by 0 and not carried
    // over.
    EXPECT_EQ(0, DESKV.scroll_x);
    EXPECT_EQ(2, scrolling_updates);
}

// While multiple_choice is set, a read fills the list but must leave the layout and scroll values
// as they are. The file's layout and the object at 5000 would both change the sizes otherwise, so
// the odd numbers 4321 and 1234 show that neither was applied.
TEST_F(DeskIndex, MultipleChoiceLeavesLayoutAndScrollingAlone) {
    put("#LAYOUT", "3 2 1\n");
    put("#DESKTOP", folder_index_line("1 0 0000 0000 0000 5000 5000 1 ABCD", "a"));
    DESKV.layout_width = 4321;
    DESKV.layout_height = 1234;
    DESKV.has_layout = 1;
    DESKV.scroll_x = 17;
    DESKV.multiple_choice = 1;
    Read_Desktop_Index();
    // Taken back before the ASSERT, which leaves the test at once when it fails.
    DESKV.multiple_choice = 0;
    ASSERT_NE(nullptr, DESKV.head);
    EXPECT_EQ(5000, DESKV.head->x);
    EXPECT_EQ(4321, DESKV.layout_width);
    EXPECT_EQ(1234, DESKV.layout_height);
    EXPECT_EQ(17, DESKV.scroll_x);
}

// A failed write must not cost the user the list. The argument 0 asks for the list to be freed,
// but that may happen only after the file has been written; here the call returns 0 and head and
// tail still stand.
TEST_F(DeskIndex, UnwritableIndexKeepsTheList) {
    put("#DESKTOP", folder_index_line("1 0 0000 0000 0000 1 2 3 ABCD", "a"));
    put("#LAYOUT", "0 0 0\n");
    Read_Desktop_Index();
    ASSERT_NE(nullptr, DESKV.head);
    std::filesystem::remove(folder_ + "/#DESKTOP");
    std::filesystem::create_directory(folder_ + "/#DESKTOP"); // cannot be made as a file
    EXPECT_EQ(0, Write_Desktop_Index(0));
    EXPECT_NE(nullptr, DESKV.head);
    EXPECT_EQ(DESKV.head, DESKV.tail);
}

// Formats one object and parses the line again. Masks and state are written as four small hex
// digits, so 0xA becomes 000a, while sub, position and id are decimal and may be negative.
TEST_F(DeskIndex, IndexLineFormat) {
    DESKTOP_OBJECT o{};
    std::strcpy(o.name, "ABCD");
    std::strcpy(o.display_name, cp850("Träger|Pos. 3").c_str());
    o.kind = 1;
    o.sub = -1;
    o.changed_mask = 0xA;
    o.compressed_mask = 0xFFFF;
    o.state = 6;
    o.x = -5;
    o.y = 300;
    o.id = 123456;
    char buf[192];
    const int n = Format_Index_Line(&o, buf, sizeof buf);
    const std::string expected = folder_index_line("1 -1 000a ffff 0006 -5 300 123456 ABCD", "Träger|Pos. 3");
    // The return value is the length of the line without a terminator, and the parser below is
    // given exactly that many bytes.
    EXPECT_EQ(expected, std::string(buf, size_t(n)));
    DESK_INDEX_LINE l;
    size_t pos = 0;
    ASSERT_EQ(1, Parse_Index_Line(buf, size_t(n), &pos, &l));
    EXPECT_EQ(-1, l.sub);
    EXPECT_EQ(0xFFFF, l.compressed_mask);
    EXPECT_EQ(123456, l.id);
    EXPECT_EQ(1, l.has_display);
    // The first call moved pos past the line, so the second finds the end of the text and returns
    // 0. A reader can loop on this result.
    EXPECT_EQ(0, Parse_Index_Line(buf, size_t(n), &pos, &l)); // nothing more
}

TEST_F(DeskIndex, FreeObjectNames) {
    struct Case {
        const char* what;
        std::vector<const char*> objects;
        std::vector<const char*> files;
        // Null marks the row in which all names from AAAA to AAAZ are filled in by the loop below,
        // with AABA as the result.
        const char* expected;
        int warnings;
    };
    const std::vector<Case> cases = {
        {"empty folder", {}, {}, "AAAA", 0},
        {"a stray description: warned once", {"AAAA", "AAAB"}, {"AAAC.QVE"}, "AAAD", 1},
        {"two strays, either case: still once", {"AAAA"}, {"AAAB.QVE", "aaac.qve", "AAAD.TXT"}, "AAAD", 1},
        {"the last letter varies fastest", {"AAAA", "AAAB", "aaac"}, {"AAAD.qve"}, "AAAE", 1},
        {"a description of an object is no warning", {"AAAA"}, {"AAAA.QVE"}, "AAAB", 0},
        {"gaps are used", {"AAAB"}, {}, "AAAA", 0},
        {"other names do not count", {"AAA", "AAAAA"}, {"AAA.QVE", "AAAAA.QVE"}, "AAAA", 0},
        {"past AAAZ comes AABA", {}, {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The old current directory went with the folder, and the search looks for description
        // files in the current one.
        ASSERT_EQ(0, chdir(folder_.c_str()));
        free_lists();
        desk_messages().clear();
        for (const char* n : c.objects)
            std::strcpy(New_Desk_Object("<empty>")->name, n);
        for (const char* f : c.files)
            put(f, "1 0 0000 0000 0000 0 0 0 X \xAE\xAF\n");
        if (!c.expected) {
            for (char last = 'A'; last <= 'Z'; ++last)
                std::strcpy(New_Desk_Object("<empty>")->name, (std::string("AAA") + last).c_str());
        }
        // Filled with a value no search can return, so a name left unwritten is noticed.
        char name[5] = "????";
        ASSERT_EQ(1, Find_Free_Object_Name(name));
        EXPECT_STREQ(c.expected ? c.expected : "AABA", name);
        // One warning consists of six texts, so this also shows that a second stray added no
        // further message.
        ASSERT_EQ(size_t(c.warnings) * 6, desk_messages().size());
        if (c.warnings) {
            EXPECT_EQ("WARNUNG", desk_messages()[0]);
            EXPECT_EQ("Verlorenes Objekt entdeckt!", desk_messages()[1]);
            EXPECT_EQ(cp850("Führen Sie die Menüfunktion"), desk_messages()[2]);
            EXPECT_EQ(cp850("\"sonstiges -> Integritätstest\""), desk_messages()[3]);
            EXPECT_EQ("zu restaurieren", desk_messages()[5]);
        }
    }
}

TEST_F(DeskIndex, AllNamesTaken) {
    // The whole name space as description files would be 456,976 files; the
    // objects in the list take it as well.
    for (int k = 0; k < 26 * 26 * 26 * 26; ++k) {
        DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
        // Writes k as four digits to the base 26, the last letter being the lowest: k = 27 gives 1
        // and 1, hence AABB. All 26 * 26 * 26 * 26 names appear exactly once.
        for (int i = 3, v = k; i >= 0; --i, v /= 26)
            o->name[i] = char('A' + v % 26);
        o->name[4] = 0;
    }
    char name[5] = "";
    // With nothing left the search returns 0, and it does so without a warning, since no stray
    // file is involved.
    EXPECT_EQ(0, Find_Free_Object_Name(name));
    EXPECT_TRUE(desk_messages().empty());
}

TEST_F(DeskIndex, ObjectTitles) {
    // Each buffer takes 32 characters and the terminator.
    char d[33], l1[33], l2[33], l3[33], l4[33];
    std::strcpy(l1, "unberuehrt");
    Read_Object_Titles(d, l1, l2, l3, l4); // no active object: nothing
    EXPECT_STREQ("unberuehrt", l1);

    DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
    std::strcpy(o->name, "ABCD");
    std::strcpy(o->display_name, "Decke");
    Active_Desk_Object = o;
    const std::string blanks(32, ' ');
    Read_Object_Titles(d, l1, l2, l3, l4);
    // Short texts are filled up with blanks to the full width: 5 letters and 27 blanks. Without a
    // title file the four lines are all blanks.
    EXPECT_EQ("Decke" + std::string(27, ' '), d);
    for (const char* l : {l1, l2, l3, l4})
        EXPECT_EQ(blanks, l);

    const std::string long_line = std::string(40, 'x') + std::string(70, 'y') + "\n";
    put("ABCD.TIT", "kurz\n" + long_line + "genau zweiunddreissig Zeichen!!!\n");
    Read_Object_Titles(d, l1, l2, l3, l4);
    EXPECT_EQ("kurz\n" + std::string(27, ' '), l1); // the line end stays inside
    // The line has 110 characters, of which the first 32 are kept. The rest has to be skipped up
    // to the line end, or it would turn up as the third and fourth line.
    EXPECT_EQ(std::string(32, 'x'), l2);
    EXPECT_EQ("genau zweiunddreissig Zeichen!!!", std::string(l3)); // the long line's rest is no line
    // The file has only three lines; a line that is not there comes back as blanks, as if there
    // were no file.
    EXPECT_EQ(blanks, l4);
}

// The name given to New_Desk_Object also selects the symbol: an ordinary name loads its own .MSK,
// "*" the standard symbol, "!" the shared folder symbol, and "<empty>" none.
TEST_F(DeskIndex, NewObjectDefaultsAndStandardSymbol) {
    put("ABCD.MSK", mask_text({{7, "0001"}}));
    write_file(dir_ / "SYM/KLASSE.MSK", mask_text({{2, "4000"}, {3, "0002"}}));
    // The file is written as KLASSE.MSK but named in small letters here, so the symbol must be
    // found without regard to case.
    std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s", (dir_ / "SYM/klasse.msk").c_str());
    DESKTOP_OBJECT* a = New_Desk_Object("ABCD");
    DESKTOP_OBJECT* b = New_Desk_Object("*");
    DESKTOP_OBJECT* c = New_Desk_Object("<empty>");
    DESKTOP_OBJECT* f = New_Desk_Object("!");
    // New objects are appended, so the list keeps the order in which they were made.
    EXPECT_EQ((std::vector<DESKTOP_OBJECT*>{a, b, c, f}), listed());
    EXPECT_EQ(f, DESKV.tail);
    EXPECT_STREQ("ABCD", a->name);
    EXPECT_STREQ("*", b->name);
    EXPECT_STREQ("<empty>", c->name);
    EXPECT_STREQ("!", f->name);
    for (DESKTOP_OBJECT* o : {a, b, c, f}) {
        EXPECT_EQ(50, o->x);
        EXPECT_EQ(50, o->y);
        EXPECT_EQ(64, o->height);
        EXPECT_EQ(0, o->kind);
        EXPECT_EQ(0, o->state);
        EXPECT_EQ(0, o->id);
        EXPECT_EQ(0.0, o->size);
        EXPECT_EQ(nullptr, o->class_entry);
    }
    EXPECT_EQ(1, a->layer_count);
    EXPECT_EQ(7, a->layers->colour);
    EXPECT_EQ(2, b->layer_count);
    EXPECT_EQ(3, b->layers->next->colour);
    EXPECT_EQ(nullptr, c->layers);
    EXPECT_EQ(44, f->width);
    EXPECT_EQ(64, c->width);

    // A symbol read again; the shared folder symbol is never freed with
    // an object.
    put("ABCD.MSK", mask_text({{8, "0001"}, {9, "0001"}}));
    Reload_Object_Symbol(a);
    EXPECT_EQ(2, a->layer_count);
    EXPECT_EQ(8, a->layers->colour);
    // Reloading differs from reading the index: if the file is missing, the object keeps the
    // symbol it has and does not get QUESTION.MSK.
    std::strcpy(f->name, "ABCE"); // no ABCE.MSK: the symbol stays
    Reload_Object_Symbol(f);
    EXPECT_EQ(DESKV.folder_symbol, f->layers);
    // Unlink first, then free; the other way round the list would lead through freed memory.
    Remove_Object_From_List(f);
    Free_Desk_Object(f);
    ASSERT_NE(nullptr, DESKV.folder_symbol);
    // Reads the layer itself, not just the pointer, so layers freed together with f would show. 3
    // is the colour of the first layer in AKTE.MSK.
    EXPECT_EQ(3, DESKV.folder_symbol->colour);
}

TEST_F(DeskIndex, FolderSymbolLoadedOnce) {
    struct Case {
        const char* what;
        const char* akte; // null: no AKTE.MSK
        int layers;
    };
    const std::string two = mask_text({{3, "ffff"}, {0, "0f0f"}});
    const std::vector<Case> cases = {
        {"two layers", two.c_str(), 2},
        {"a picture is no folder symbol", "BM\x36\x10", 0},
        {"missing", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the loaded flag, without which the rows after the first would not read their
        // file.
        free_lists();
        std::filesystem::remove(data_ + "/AKTE.MSK");
        if (c.akte) write_file(data_ + "/AKTE.MSK", c.akte);
        Ensure_Folder_Symbol();
        // The flag is set even when the file is missing or is a picture, so a failed load is not
        // tried again for each new folder object.
        EXPECT_EQ(1, DESKV.folder_symbol_loaded);
        EXPECT_EQ(c.layers, DESKV.folder_symbol_count);
        EXPECT_EQ(c.layers > 0, DESKV.folder_symbol != nullptr);
        // Loaded once: a changed file is not read again.
        write_file(data_ + "/AKTE.MSK", mask_text({{1, "0001"}}));
        Ensure_Folder_Symbol();
        EXPECT_EQ(c.layers, DESKV.folder_symbol_count);
        // Folder objects share it and still stand as pictures 44 wide.
        DESKTOP_OBJECT* f = New_Desk_Object("!");
        // Holds without a symbol too: both pointers are then null, and the object still counts as
        // a picture.
        EXPECT_EQ(DESKV.folder_symbol, f->layers);
        EXPECT_EQ(c.layers, f->layer_count);
        EXPECT_EQ(1, f->picture);
        EXPECT_EQ(44, f->width);
        // Loading anew: the objects that showed the old symbol show the new.
        Load_Folder_Symbol();
        // Unlike Ensure_Folder_Symbol this reads in any case, and now finds the one layer written
        // above. The old layers are replaced, so objects pointing to them have to be moved to the
        // new ones.
        EXPECT_EQ(1, DESKV.folder_symbol_count);
        if (c.layers > 0) {
            EXPECT_EQ(DESKV.folder_symbol, f->layers);
            EXPECT_EQ(1, f->layer_count);
        }
    }
}

// The parser keeps each layer that is complete, a colour and 256 words, and stops at the first
// thing that does not fit. Layers read before the damage stay valid.
TEST_F(DeskIndex, PartialAndDamagedSymbolFiles) {
    struct Case {
        const char* what;
        std::string text;
        int layers;
        int bitmap;
        int colour;
        uint16_t word0, word1;
    };
    const std::string full = mask_text({{4, "0x00ff"}});
    std::string signs = "-3\nABCD -1";
    // Starts at 2 because the words ABCD and -1 are already there; together they make a full layer
    // of 256.
    for (int i = 2; i < 256; ++i)
        signs += " 12345";
    const std::vector<Case> cases = {
        {"a layer cut short is dropped", full + "5 0001 0002", 1, 0, 4, 0x00ff, 0x00ff},
        {"a word that is no number ends the layers", full + mask_text({{6, "zz"}}), 1, 0, 4, 0x00ff, 0x00ff},
        {"a non-number after the layers ends them", full + "Ende\n" + full, 1, 0, 4, 0x00ff, 0x00ff},
        {"capitals, signs, five digits", signs, 1, 0, -3, 0xABCD, 0xFFFF},
        {"BM alone is a picture", "BMxyz", 0, 1, 0, 0, 0},
        {"blank before BM is no picture", " BM", 0, 0, 0, 0, 0},
        {"empty", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither -1 is a possible result, so an output the parser failed to set does not pass as
        // 0.
        int count = -1, bitmap = -1;
        MASK_LAYER* l = Parse_Mask_Layers(c.text.data(), c.text.size(), &count, &bitmap);
        EXPECT_EQ(c.layers, count);
        EXPECT_EQ(c.bitmap, bitmap);
        if (count > 0) {
            EXPECT_EQ(c.colour, l->colour);
            EXPECT_EQ(c.word0, l->words[0]);
            EXPECT_EQ(c.word1, l->words[1]);
            // Only the row with signs has this colour. Its last word 12345 is cut to 16 bits,
            // 0x2345, and the word -1 has become 0xFFFF.
            if (c.colour == -3) {
                EXPECT_EQ(0x2345, l->words[255]);
            }
        }
        // The layers parsed belong to the caller.
        Free_Mask_Layers(l);
    }
}

// Both functions have to search two lists, the open folder's and the storage list. The predecessor
// is null for a first object and for one that is in no list, so removal has to tell these apart:
// taking out the stray must not move the head.
TEST_F(DeskIndex, PredecessorAndRemoval) {
    DESKTOP_OBJECT* a = New_Desk_Object("<empty>");
    DESKTOP_OBJECT* b = New_Desk_Object("<empty>");
    DESKTOP_OBJECT* c = New_Desk_Object("<empty>");
    DESKTOP_OBJECT s1{}, s2{};
    s1.kind = s2.kind = 11;
    s1.next = &s2;
    // These two objects live on the stack and are only lent to the global list.
    DESKV.storage = &s1;
    EXPECT_EQ(nullptr, Find_Object_Predecessor(a));
    EXPECT_EQ(a, Find_Object_Predecessor(b));
    EXPECT_EQ(b, Find_Object_Predecessor(c));
    EXPECT_EQ(&s1, Find_Object_Predecessor(&s2));
    DESKTOP_OBJECT stray{};
    EXPECT_EQ(nullptr, Find_Object_Predecessor(&stray));

    Remove_Object_From_List(c); // the last: the tail moves back
    EXPECT_EQ(b, DESKV.tail);
    EXPECT_EQ(nullptr, b->next);
    Remove_Object_From_List(a); // the first
    EXPECT_EQ(b, DESKV.head);
    Remove_Object_From_List(&stray); // not listed: nothing
    EXPECT_EQ(b, DESKV.head);
    EXPECT_EQ(b, DESKV.tail);
    Remove_Object_From_List(&s2); // from the storage list, its tail untouched
    EXPECT_EQ(nullptr, s1.next);
    EXPECT_EQ(b, DESKV.tail);
    Remove_Object_From_List(b);
    EXPECT_EQ(nullptr, DESKV.head);
    EXPECT_EQ(nullptr, DESKV.tail);
    // Must be done before the test ends: free_lists in TearDown would otherwise try to free s1.
    // Only EXPECT is used above, so a failure does not skip this line.
    DESKV.storage = nullptr;
    // Removal only unlinks; the objects still have to be freed by whoever took them out.
    Free_Desk_Object(a);
    Free_Desk_Object(b);
    Free_Desk_Object(c);
}

// Files belong to an object if their name starts with the object's name, in either case of letters
// and with or without a dot: for ABCD that is 1000000 + 234567 + 10 = 1234577 bytes. Sizes are
// kept in millions of bytes, hence 1.234577.
TEST_F(DeskIndex, ObjectSizesInOneScan) {
    put("ABCD.DAT", std::string(1000000, 'x'));
    put("abcd.lst", std::string(234567, 'x'));
    put("ABCDX", std::string(10, 'x'));
    put("ABCE.DAT", std::string(500, 'x'));
    std::filesystem::create_directory(folder_ + "/ABCF");
    put("ABCF/INNEN.DAT", std::string(900, 'x'));
    DESKTOP_OBJECT* a = New_Desk_Object("<empty>");
    std::strcpy(a->name, "ABCD");
    DESKTOP_OBJECT* e = New_Desk_Object("<empty>");
    std::strcpy(e->name, "ABCE");
    // A size other than 0 counts as known, so it survives the scan although the files would give
    // 0.0005.
    e->size = 7.5; // known: not sized again
    DESKTOP_OBJECT* f = New_Desk_Object("<empty>");
    std::strcpy(f->name, "ABCF");
    Size_Folder_Objects();
    EXPECT_DOUBLE_EQ(1.234577, a->size);
    EXPECT_DOUBLE_EQ(7.5, e->size);
    EXPECT_DOUBLE_EQ(0.0, f->size); // a folder's own directory is no file of it
    EXPECT_DOUBLE_EQ(1.234577, Object_Files_Size("ABCD"));
    // Asked for directly, the size comes from the files, 500 / 1000000, and not from the 7.5 held
    // in the object.
    EXPECT_DOUBLE_EQ(0.0005, Object_Files_Size("ABCE"));
}

// The counter lives in MAXOID.NUM in the home directory. A missing file and one without a number
// both read as 0, and taking an id stores it at once, so the file holds the last id given out.
TEST_F(DeskIndex, IdCounter) {
    std::snprintf(DESK.home, sizeof DESK.home, "%s", dir_.path().c_str());
    EXPECT_EQ(0, Read_Max_Oid()); // missing
    write_file(dir_ / "MAXOID.NUM", "kaputt\n");
    EXPECT_EQ(0, Read_Max_Oid());
    write_file(dir_ / "MAXOID.NUM", "1041\n");
    EXPECT_EQ(1041, Read_Max_Oid());
    EXPECT_EQ(1042, Next_Object_Id());
    EXPECT_EQ("1042\n", read_file(dir_ / "MAXOID.NUM"));
    EXPECT_EQ(1042, Read_Max_Oid());
    // DESK is global and the directory is gone after the test, so the path must not stay.
    DESK.home[0] = 0;
}

} // namespace

namespace {

// At namespace level so that the hook, a lambda without a capture, can count here.
int protocols_opened;

// A read-only index: the integrity test runs before the folder is read (once
// per folder and run), and the reader stays in its folder.
TEST_F(DeskIndex, ReadOnlyIndexRunsTheIntegrityTestFirst) {
    // Maps drive C: to the test directory, so the home C:\USER.1 set below is the directory USER.1
    // made here.
    QVESetEnv("TROVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    std::snprintf(DESK.home, sizeof DESK.home, "C:\\USER.1");
    const std::string open = dir_ / "USER.1/ROOT/AAAB";
    std::filesystem::create_directories(open);
    write_file(open + "/#DESKTOP", folder_index_line("1 555 0000 0000 0000 10 20 1 ABCD", "Platte"));
    write_file(open + "/#LAYOUT", "0 0 0\n");
    // The folder above lists AAAB as one of its objects, so the open folder is a known part of the
    // project.
    write_file(dir_ / "USER.1/ROOT/#DESKTOP", folder_index_line("2 3 0000 0000 0000 10 20 2 AAAB", "Halle"));
    // The second argument names attributes to set, the third those to clear.
    ASSERT_EQ(0, plat_fs_change_attrib((open + "/#DESKTOP").c_str(), PLAT_ATTR_READONLY, 0));
    // Runs are remembered for the whole process; without this an earlier test of the same folder
    // could suppress the one expected here.
    Forget_Integrity_Runs();
    protocols_opened = 0;
    Integrity_Hooks = INTEGRITY_HOOKS{};
    Integrity_Hooks.open_protocol = [] { ++protocols_opened; };
    ASSERT_EQ(0, chdir(open.c_str()));
    Read_Desktop_Index();
    EXPECT_EQ(1, protocols_opened);
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    // The test of the project may change directories on its way, but the reader works in the
    // current one, so it has to be back where it was.
    EXPECT_EQ(open, std::string(here));
    ASSERT_NE(nullptr, DESKV.head);
    EXPECT_STREQ("ABCD", DESKV.head->name);
    EXPECT_STREQ("Platte", DESKV.head->display_name);
    unsigned attrib = 0;
    ASSERT_EQ(0, plat_fs_get_attrib((open + "/#DESKTOP").c_str(), &attrib));
    // The read-only mark is gone after the first read, which is why it has to be set again for the
    // second part.
    EXPECT_EQ(0u, attrib & PLAT_ATTR_READONLY);

    // Read-only again: not tested a second time in this run.
    ASSERT_EQ(0, plat_fs_change_attrib((open + "/#DESKTOP").c_str(), PLAT_ATTR_READONLY, 0));
    Read_Desktop_Index();
    // The count stays at 1 although the index is read-only again, and the folder is still read
    // normally.
    EXPECT_EQ(1, protocols_opened);
    ASSERT_NE(nullptr, DESKV.head);
    EXPECT_EQ(DESKV.head, DESKV.tail);

    // Leaves the file writable and the hooks, remembered runs, home and drive mapping as other
    // tests expect them; all of these outlast this test.
    ASSERT_EQ(0, plat_fs_change_attrib((open + "/#DESKTOP").c_str(), 0, PLAT_ATTR_READONLY));
    Integrity_Hooks = INTEGRITY_HOOKS{};
    Forget_Integrity_Runs();
    DESK.home[0] = 0;
    QVESetEnv("TROVDRIVES", nullptr, 1);
}

} // namespace

// A display name with a rest behind '|' (a position part, "|Pos. 4") is
// shown without it; a name edited in a field keeps the old rest unless the
// user typed a '|' of his own, and the rest stays whole within 32
// characters.
TEST(DeskDisplayName, ShownPartAndEditedName) {
    // The name splits at the first '|', which goes to the rest, so shown part and rest joined give
    // the stored name again. In "a|b|c" the rest is "|b|c", and a name that starts with '|' shows
    // as empty.
    struct Shown {
        const char* stored;
        const char* shown;
        const char* rest;
    } shown[] = {{"Pfette|Pos. 2", "Pfette", "|Pos. 2"},
                 {"Halle", "Halle", ""},
                 {"|Pos. 1", "", "|Pos. 1"},
                 {"a|b|c", "a", "|b|c"},
                 {"", "", ""}};
    for (const Shown& c : shown) {
        EXPECT_EQ(Desk_Shown_Name(c.stored), c.shown) << c.stored;
        EXPECT_EQ(Desk_Name_Rest(c.stored), c.rest) << c.stored;
    }
    // A missing name is shown as an empty one.
    EXPECT_EQ(Desk_Shown_Name(nullptr), "");
    // The rest of the old name is added unless the field has a '|' itself. If both do not fit into
    // 32 characters the typed part is cut: "|Pos. 2" takes 7, which leaves 25, the letters A to Y.
    struct Edited {
        const char* field;
        const char* old;
        const char* stored;
    } edited[] = {{"Pfette Nord", "Pfette|Pos. 2", "Pfette Nord|Pos. 2"},
                  {"Pfette", "Pfette|Pos. 2", "Pfette|Pos. 2"},
                  {"Pfette|Pos. 7", "Pfette|Pos. 2", "Pfette|Pos. 7"},
                  {"Halle Ost", "Halle", "Halle Ost"},
                  // 30 characters typed: the shown part gives way, the rest stays whole.
                  {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "x|Pos. 2", "ABCDEFGHIJKLMNOPQRSTUVWXY|Pos. 2"}};
    for (const Edited& c : edited) EXPECT_EQ(Desk_Edited_Name(c.field, c.old), c.stored) << c.field;
}
