// Header and footer layouts: the two indexes with their positions and ids,
// the layout editor's start, reading KVL.def into the layout rasters (the
// standard line's place, fitted fields, empty parts, the error picture for
// every kind of bad file) and whole pages printed by kvlrender on kind-5
// devices.
#include "kvl_test_util.h"

#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "golden_png.h"
#include "kvl/furniture.h"
#include "kvl/identity.h"
#include "kvl/layout.h"

#include "plat/text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string layout_fixture(const std::string& name) {
    return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/layouts/" + name;
}
// The demo installation's layouts.
std::string demo_layout(const std::string& name) {
    // The path climbs three folders from the test sources, so moving the tests to another depth
    // breaks the demo layouts' tests.
    return std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/layouts/" + name;
}

// Creates the parent folders first, because an ofstream does not make them. The old content is
// dropped, so a second call replaces a file rather than adding to it.
void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Wraps a text in the bytes AE and AF, which stand around the texts in index entries and layout
// records. A text may thus hold spaces, as "Mein Kopf" does.
std::string marked(const std::string& s) {
    return "\xAE" + s + "\xAF";
}

// One index entry as the layout editor writes it.
std::string entry(int id, const std::string& name, const std::string& folder) {
    // For example entry(3, "Drei", "C") gives the number 3, a space, the marked name, a space, the
    // marked folder and a line end.
    return std::to_string(id) + " " + marked(name) + " " + marked(folder) + "\n";
}

// The environment variables a test changes, put back after it.
class EnvScope {
  public:
    void set(const char* name, const std::string& value) {
        // The old value has to be noted before the new one is set, otherwise the destructor would
        // put the new value back.
        keep(name);
        plat_env_set(name, value.c_str());
    }
    void unset(const char* name) {
        keep(name);
        plat_env_set(name, nullptr);
    }
    ~EnvScope() {
        // Goes backwards because a variable may be kept more than once. If HOME is set in SetUp,
        // then unset and set again by a test, three entries exist, and the oldest one must be
        // written last to win.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            plat_env_set(it->name.c_str(), it->had ? it->value.c_str() : nullptr);
    }

  private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
    void keep(const char* name) {
        Saved s{name, "", false};
        // Tells a variable that was not there from one that was empty: the first is removed again
        // at the end, the second is set back to "".
        s.had = plat_env_get(name, s.value);
        saved_.push_back(s);
    }
};

// ---- Indexes ---------------------------------------------------------------------

class LayoutIndex : public ::testing::Test {
  protected:
    TempDir dir{"kvllayoutindex"};
    // Declared after dir and so destroyed before it: the old variables are back by the time the
    // temporary folder's object goes.
    EnvScope env;
    std::string top() { return dir / "TROV"; }
    std::string home() { return dir / "DESK"; }
    // The indexes are kept in the process between calls. They are forgotten here after the
    // variables have changed, and again in TearDown, so that no test sees another test's entries.
    void SetUp() override {
        env.set("TROVTOP", top());
        env.set("HOME", home());
        Forget_Layout_Indexes();
    }
    void TearDown() override { Forget_Layout_Indexes(); }
    // Collects the texts of one index in their order, so a position in the result is the position
    // in the index. For an empty index the count is 0 and the entries are null, and the loop never
    // touches them.
    static std::vector<std::string> names(int kind) {
        int count = -1;
        const SELECTOR_ENTRY* e = Get_Layout_Choices(kind, &count);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(e[i].colour, 0);
            out.push_back(e[i].text);
        }
        return out;
    }
};

TEST_F(LayoutIndex, PositionsIdsAndFoldersOfBothIndexes) {
    // The literal is split after \x81 because a hex escape takes every hex digit that follows: the
    // "c" of "cke" would become part of the number. The ids are neither sorted nor dense, so ids
    // and positions cannot be mixed up unnoticed.
    write_file(top() + "/Layout/HFIndex.def", entry(7, "Standard", "T:\\LAYOUT\\STANDARD") +
                                                  entry(3,
                                                        "Br\x81"
                                                        "cke Nord",
                                                        "T:\\LAYOUT\\BRUECKE") +
                                                  entry(12, "Leer", "T:\\LAYOUT\\LEER"));
    write_file(home() + "/Layout/HFIndex.def", entry(5, "Mein Kopf", "/home/x/kopf"));
    EXPECT_EQ(names(KVL_LAYOUT_PUBLIC), (std::vector<std::string>{"Standard",
                                                                  "Br\x81"
                                                                  "cke Nord",
                                                                  "Leer"}));
    EXPECT_EQ(names(KVL_LAYOUT_PRIVATE), (std::vector<std::string>{"Mein Kopf"}));
    // Any kind but 1 is the public index.
    EXPECT_EQ(names(0), names(KVL_LAYOUT_PUBLIC));
    EXPECT_EQ(names(3), names(KVL_LAYOUT_PUBLIC));

    // A null folder marks an id that its index does not hold. The position expected for it is 0,
    // the same as for the first entry.
    struct Case {
        int kind, id, position;
        const char* folder;
    } cases[] = {
        {2, 7, 0, "T:\\LAYOUT\\STANDARD\\"},
        {2, 3, 1, "T:\\LAYOUT\\BRUECKE\\"},
        {2, 12, 2, "T:\\LAYOUT\\LEER\\"},
        {1, 5, 0, "/home/x/kopf\\"},
        {2, 5, 0, nullptr}, // a private id is not public
        {1, 7, 0, nullptr},
        {2, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id);
        // Position 0 alone does not say that the id exists: public id 7 gives 0 as the first
        // entry, and the unknown id 5 gives 0 too. The null folder below tells the two apart.
        EXPECT_EQ(Get_Layout_Position(c.kind, c.id), c.position);
        const char* folder = Get_Layout_Folder(c.kind, c.id);
        const char* file = Get_Layout_File(c.kind, c.id);
        if (!c.folder) {
            EXPECT_EQ(folder, nullptr);
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(folder, nullptr);
        // The folder comes back with a backslash added, even after a path with forward slashes:
        // "/home/x/kopf" becomes "/home/x/kopf\". The file name is then simply appended to it.
        EXPECT_STREQ(folder, c.folder);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::string(file), std::string(c.folder) + "KVL.def");
        EXPECT_EQ(Get_Layout_Id(c.kind, c.position), c.id);
    }
    // The public index has three entries at positions 0 to 2, so 3 is the first one past the end.
    // Positions outside give id 0, which is why no entry here uses 0 as its id.
    for (int position : {3, 100, -1})
        EXPECT_EQ(Get_Layout_Id(2, position), 0) << position;
    EXPECT_EQ(Get_Layout_Id(1, 1), 0);
}

TEST_F(LayoutIndex, MissingAndDamagedIndexes) {
    // No index at all: no choices.
    int count = -1;
    EXPECT_EQ(Get_Layout_Choices(KVL_LAYOUT_PUBLIC, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Get_Layout_Choices(KVL_LAYOUT_PRIVATE, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Get_Layout_File(2, 1), nullptr);

    // An entry without its folder ends the index; what came before stays.
    write_file(top() + "/Layout/HFIndex.def",
               entry(1, "Eins", "A") + "2 " + marked("Zwei") + "\n" + entry(3, "Drei", "C"));
    // Without this the empty index from the calls above could still be the one in use, and the
    // file just written would not be looked at.
    Forget_Layout_Indexes();
    EXPECT_EQ(names(KVL_LAYOUT_PUBLIC), (std::vector<std::string>{"Eins"}));
    // Reading stops at the first thing that is no number.
    write_file(top() + "/Layout/HFIndex.def",
               entry(1, "Eins", "A") + "x\n" + entry(3, "Drei", "C"));
    Forget_Layout_Indexes();
    EXPECT_EQ(names(KVL_LAYOUT_PUBLIC), (std::vector<std::string>{"Eins"}));
}

TEST_F(LayoutIndex, ReadOnceUntilForgottenAndAgainWhileIncomplete) {
    write_file(top() + "/Layout/HFIndex.def", entry(1, "Eins", "A"));
    EXPECT_EQ(names(2).size(), 1u);
    // The file now has a second entry, but the index was already read, so the next call must still
    // give one name. The second name appears after Forget_Layout_Indexes.
    write_file(top() + "/Layout/HFIndex.def", entry(1, "Eins", "A") + entry(2, "Zwei", "B"));
    EXPECT_EQ(names(2).size(), 1u); // kept
    Forget_Layout_Indexes();
    EXPECT_EQ(names(2).size(), 2u);

    // Without HOME the private index is empty and both are read again at
    // the next use.
    write_file(home() + "/Layout/HFIndex.def", entry(9, "Privat", "P"));
    env.unset("HOME");
    Forget_Layout_Indexes();
    EXPECT_TRUE(names(KVL_LAYOUT_PRIVATE).empty());
    EXPECT_EQ(names(KVL_LAYOUT_PUBLIC).size(), 2u);
    // There is no Forget_Layout_Indexes after this on purpose. The private entry can be found only
    // if the missing HOME left the indexes marked as not yet read.
    env.set("HOME", home());
    EXPECT_EQ(names(KVL_LAYOUT_PRIVATE), (std::vector<std::string>{"Privat"}));
}

// ---- The layout editor --------------------------------------------------------------

std::vector<std::string>* g_messages = nullptr;
// The sink is a plain function and cannot carry a test object, so it reaches the running test's
// list through g_messages. The lines of one message are joined by line ends into one text.
void record_message(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "\n" : "") + lines[i];
    if (g_messages) g_messages->push_back(text);
}

// Adds a folder for the editor program and a recorder for messages to the two indexes. The folder
// starts out empty, so the editor is missing until write_stand_in has been called.
class LayoutEditor : public LayoutIndex {
  protected:
    std::vector<std::string> messages;
    void SetUp() override {
        LayoutIndex::SetUp();
        env.set("EXEC", dir / "EXEC");
        fs::create_directories(dir / "EXEC");
        g_messages = &messages;
        Druckhof_Message_Sink = record_message;
    }
    void TearDown() override {
        // The sink is taken away before the pointer it writes through is cleared, and both go
        // before the base class ends the test.
        Druckhof_Message_Sink = nullptr;
        g_messages = nullptr;
        LayoutIndex::TearDown();
    }
    // The editor's stand-in: its arguments into a file, a new layout into
    // the public index.
    void write_stand_in() {
        const std::string script = dir / "EXEC/Kopfsatz";
        // The script prints each argument followed by "|", so the number of bars shows how many
        // arguments came. \256 and \257 are the octal forms of AE and AF, turned into bytes by the
        // shell's printf. The new entry is appended with id 4.
        write_file(
            script,
            "#!/bin/sh\nprintf '%s|' \"$@\" > '" + dir / "argv.txt" +
                "'\nprintf '4 \\256Neu\\257 \\256N\\257\\n' >> \"$TROVTOP/Layout/HFIndex.def\"\n");
        // The file was written as plain text and needs its execute bits before it can be started
        // as a program.
        chmod(script.c_str(), 0755);
    }
};

TEST_F(LayoutEditor, GetsThePaperAndMarginsAndItsNewLayoutIsOffered) {
    write_file(top() + "/Layout/HFIndex.def", entry(1, "Eins", "A"));
    // Reads the index before the editor runs. If the new layout shows up afterwards, the start of
    // the editor must have dropped the kept index, as the test itself never does.
    EXPECT_EQ(names(2).size(), 1u);
    write_stand_in();
    ASSERT_EQ(Start_Layout_Editor(210, 297, 20, 15, 10, 12.5), 1);
    // One bar at the end means that all six measures arrive as a single argument, joined by
    // semicolons with two decimals each: 12.5 becomes "12.50".
    EXPECT_EQ(trov_read_file(dir / "argv.txt"), "210.00;297.00;20.00;15.00;10.00;12.50|");
    EXPECT_EQ(names(2), (std::vector<std::string>{"Eins", "Neu"}));
    EXPECT_EQ(Get_Layout_Position(2, 4), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LayoutEditor, AMissingEditorIsToldAndChangesNothing) {
    write_file(top() + "/Layout/HFIndex.def", entry(1, "Eins", "A"));
    EXPECT_EQ(names(2).size(), 1u);
    const std::string before = trov_read_file(top() + "/Layout/HFIndex.def");
    EXPECT_EQ(Start_Layout_Editor(210, 297, 20, 15, 10, 10), 0);
    ASSERT_EQ(messages.size(), 1u);
    // Messages arrive in code page 850, so the expected text with its umlaut is converted before
    // comparing.
    EXPECT_EQ(messages[0], CP850("Der Layout-Editor Kopfsatz lässt sich nicht starten."));
    EXPECT_EQ(trov_read_file(top() + "/Layout/HFIndex.def"), before);
    EXPECT_EQ(names(2).size(), 1u);

    // Without EXEC there is nothing to start and nothing to tell.
    messages.clear();
    env.unset("EXEC");
    write_stand_in();
    EXPECT_EQ(Start_Layout_Editor(210, 297, 20, 15, 10, 10), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(dir / "argv.txt"));
}

// ---- Reading layouts in the interpreter -----------------------------------------------

int ink_rows(const KVL_RASTER& r, int* first, int* last) {
    *first = -1, *last = -1;
    // Counts the rows that hold at least one inked pixel and notes the first and the last of them.
    // Both stay -1 when the raster is blank.
    int n = 0;
    for (int y = 0; y < r.height; ++y) {
        // The row offset is calculated in 64 bits, so height times stride cannot overflow an int
        // on large rasters.
        const unsigned char* row = r.origin + (long long)y * r.stride;
        bool ink = false;
        for (int x = 0; x < r.width && !ink; ++x) {
            // At depth 1 a set bit is ink and the leftmost pixel is the highest bit of its byte.
            // Pixel 10, for example, is bit 0x20 of byte 1.
            if (r.depth == 1)
                ink = row[x / 8] & (0x80 >> (x % 8));
            else {
                // At the other depths a pixel takes depth / 8 bytes and counts as ink unless its
                // first three bytes are all 255. A fourth byte, as at depth 32, is not looked at.
                const unsigned char* p = row + x * (r.depth / 8);
                ink = p[0] != 255 || p[1] != 255 || p[2] != 255;
            }
        }
        if (!ink) continue;
        if (*first < 0) *first = y;
        *last = y;
        ++n;
    }
    return n;
}

// The leftmost and rightmost inked columns of rows y1..y2 (-1: none).
int ink_columns(const KVL_RASTER& r, int y1, int y2, int* first = nullptr) {
    // Unlike has_red this does not cut the rows to the raster: y1 and y2 must lie within it. The
    // whole width of each row is searched, since the outermost ink may be in any row.
    int last = -1, left = -1;
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* row = r.origin + (long long)y * r.stride;
        for (int x = 0; x < r.width; ++x) {
            bool ink;
            if (r.depth == 1)
                ink = row[x / 8] & (0x80 >> (x % 8));
            else {
                const unsigned char* p = row + x * (r.depth / 8);
                ink = p[0] != 255 || p[1] != 255 || p[2] != 255;
            }
            if (!ink) continue;
            last = std::max(last, x);
            if (left < 0 || x < left) left = x;
        }
    }
    if (first) *first = left;
    return last;
}

// Looks for the red of the error picture. Rows outside the raster are cut off, so a caller may
// pass a range that is too large.
bool has_red(const KVL_RASTER& r, int y1, int y2) {
    // Only 32-bit rasters are searched, so a header drawn at depth 1 always counts as having no
    // red.
    if (r.depth != 32) return false;
    for (int y = std::max(0, y1); y <= std::min(r.height - 1, y2); ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* p = r.origin + (long long)y * r.stride + x * 4;
            // The bytes are in the order blue, green, red. Red must be full and both others below
            // 200, which leaves out white and the palest mixtures of red and white.
            if (p[2] == 255 && p[1] < 200 && p[0] < 200) return true;
        }
    return false;
}

// Reads layouts within the test process, with a device of its own whose user header is public
// layout 1. A test writes that layout with layout(), reads it, copies header and footer into the
// page rasters, draws the fields, and frees the rasters before the next one.
class LayoutRead : public Interpreter {
  protected:
    EnvScope env;
    KVL_DEVICE device{};
    // Copied when the fixture is built, before SetUp empties the job's identity, so that TearDown
    // can give back the old one.
    KVL_IDENTITY saved_identity = KVL_JOB_IDENTITY;
    void SetUp() override {
        Interpreter::SetUp();
        env.set("TROVTOP", dir / "TROV");
        env.set("HOME", dir / "DESK");
        Forget_Layout_Indexes();
        KVL_RUN_DEVICE = &device;
        KVL_JOB_HEADER_FLAGS = 0;
        KVL_JOB_IDENTITY = KVL_IDENTITY{};
        device.settings.header_kind = KVL_HEADER_USER;
        device.settings.layout_index_kind = KVL_LAYOUT_PUBLIC;
        device.settings.layout_id = 1;
        // Set after Interpreter::SetUp, which would otherwise put the width back to 2000. 90 * 300
        // / 25.4 is 1062.99, rounded to 1063.
        KVL_PAGE_WIDTH = 1063; // 90 mm at 300 dpi
    }
    void TearDown() override {
        Free_Page_Furniture();
        Forget_Layout_Indexes();
        // The pointer leads to a member of this fixture and must not outlive it.
        KVL_RUN_DEVICE = nullptr;
        KVL_DRAW_PAGE_HEADER = KVL_DRAW_PAGE_FOOTER = nullptr;
        KVL_JOB_IDENTITY = saved_identity;
        Interpreter::TearDown();
    }
    // Layout 1 of the public index is this file.
    void layout(const std::string& text) {
        write_file(dir / "L1/KVL.def", text);
        write_file(dir / "TROV/Layout/HFIndex.def", entry(1, "Eins", dir / "L1"));
        // The new text alone is not enough: an index kept from an earlier pass could still be in
        // use, or none at all if it was first read before the file existed.
        Forget_Layout_Indexes();
    }
    // Twice the height of the standard line's font, which is the room the line takes up in a
    // raster. If the font cannot be loaded this is 0, and the ASSERT_GT of the test stops there.
    int twice_line_font() {
        BITFONT* f = Load_Bit_Font(2, 0, 300, 2);
        int h = f ? 2 * f->height : 0;
        Free_Bit_Font(f);
        return h;
    }
    // The error picture's expected height, again twice a font's height but from a different style
    // and size.
    int error_height() {
        BITFONT* f = Load_Bit_Font(2, 1, 300, 11);
        int h = f ? 2 * f->height : 0;
        Free_Bit_Font(f);
        return h;
    }
};

// Where the standard line goes for each version and position: the program
// name (field 1001) marks its rows.
TEST_F(LayoutRead, TheStandardLineTakesItsPlace) {
    // Gives the standard line something to print. The layouts below contain no elements and no
    // fields, so the ink found can come from this line only.
    Set_Identity_Text(KVL_JOB_IDENTITY.section_texts[0], sizeof KVL_JOB_IDENTITY.section_texts[0],
                      "STAB");
    const int h = twice_line_font();
    ASSERT_GT(h, 0);
    const int header_own = Mm_To_Pixels(10.0f, 300), footer_own = Mm_To_Pixels(5.0f, 300);
    // in_header says which raster takes the line, at_top whether it stands above or below that
    // raster's own area. Version 1 has no position number and behaves like position 3, as does the
    // unknown position 7.
    struct Case {
        const char* head;
        bool in_header, at_top;
    } cases[] = {
        {"Kopfsatz 1\n10.0 0 0\n5.0 0 0\n", false, false},
        {"Kopfsatz 2\n10.0 0 0\n5.0 0 0\n0\n", true, true},
        {"Kopfsatz 2\n10.0 0 0\n5.0 0 0\n1\n", true, false},
        {"Kopfsatz 2\n10.0 0 0\n5.0 0 0\n2\n", false, true},
        {"Kopfsatz 2\n10.0 0 0\n5.0 0 0\n3\n", false, false},
        {"Kopfsatz 2\n10.0 0 0\n5.0 0 0\n7\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        layout(c.head);
        ASSERT_EQ(Read_Header_Footer_Layout(), 1);
        ASSERT_GT(Copy_Layout_Header(), 0);
        ASSERT_GT(Copy_Layout_Footer(), 0);
        // Each raster is its own height plus 6 rows, and the one with the standard line grows by
        // h. The other one must not grow.
        EXPECT_EQ(KVL_PAGE_HEADER.height, header_own + 6 + (c.in_header ? h : 0));
        EXPECT_EQ(KVL_PAGE_FOOTER.height, footer_own + 6 + (c.in_header ? 0 : h));
        Draw_Layout_Header_Fields();
        Draw_Layout_Footer_Fields();
        const KVL_RASTER& with = c.in_header ? KVL_PAGE_HEADER : KVL_PAGE_FOOTER;
        const KVL_RASTER& without = c.in_header ? KVL_PAGE_FOOTER : KVL_PAGE_HEADER;
        const int own = c.in_header ? header_own : footer_own;
        int first, last;
        EXPECT_EQ(ink_rows(without, &first, &last), 0);
        ASSERT_GT(ink_rows(with, &first, &last), 0);
        // The content starts 3 rows down. With an own height of about 118 rows for 10 mm, a line
        // at the top starts at row 3 and a line below at about row 121.
        const int top = c.at_top ? 3 : 3 + own;
        EXPECT_GE(first, top);
        EXPECT_LT(last, top + h);
        // Centred on the raster's width.
        int left = -1;
        const int right = ink_columns(with, 0, with.height - 1, &left);
        EXPECT_GT(right - left, 10);
        EXPECT_NEAR((left + right) / 2, KVL_PAGE_WIDTH / 2, 3);
        // The next pass reads another layout, so the rasters of this one are given back first.
        Free_Layout_Rasters();
    }
}

// A text wider than its box ends in "..." and stays within the box plus 3
// pixels; one or two characters become dots.
TEST_F(LayoutRead, FieldTextsAreFittedToTheirBoxes) {
    // Field 0 in 10 mm (x 3 + 0..118), field 11 in 1 mm.
    layout("Kopfsatz 2\n10.0 0 2\n0 0 0\n2\n"
           "4 0.0 0.0 10.0 8.0 2 0 4 0 0 0 0 0 1\n"
           "4 40.0 0.0 41.0 8.0 2 0 4 0 0 0 0 11 3\n");
    ASSERT_EQ(Read_Header_Footer_Layout(), 1);
    // The box edges in pixels, with the 3 pixels of margin added before cutting: 10 mm gives
    // int(118.11 + 3) = 121, 40 mm gives 475 and 41 mm gives 487.
    const int x1 = 3, x2 = int(10.0 * 300 / 25.4 + 3);
    const int p1 = int(40.0 * 300 / 25.4 + 3), p2 = int(41.0 * 300 / 25.4 + 3);
    static const std::string widest(250, 'W');
    struct Case {
        const char* title;
        int page;
    } cases[] = {{"Kurz", 7},
                 {"Ein Titel, der weit \x81"
                  "ber sein Feld hinausgeht",
                  12},
                 {widest.c_str(), 123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Set_Identity_Text(KVL_JOB_IDENTITY.filer_name, sizeof KVL_JOB_IDENTITY.filer_name, c.title);
        KVL_PAGE_NUMBER = c.page;
        // The layout is read once but the header is copied anew for each title, and only then are
        // the fields drawn into it.
        ASSERT_GT(Copy_Layout_Header(), 0);
        Draw_Layout_Header_Fields();
        const int right = ink_columns(KVL_PAGE_HEADER, 0, KVL_PAGE_HEADER.height - 1);
        // The title: within its box and 3 pixels, unless only "..." is left.
        int title_end = -1;
        // Stops 20 pixels before the page number's box, at column 455, so that the number's ink is
        // not taken for the title's. The bits are tested directly, which needs a raster of depth
        // 1.
        for (int x = x1; x < p1 - 20; ++x)
            for (int y = 0; y < KVL_PAGE_HEADER.height; ++y)
                if (KVL_PAGE_HEADER.origin[(long long)y * KVL_PAGE_HEADER.stride + x / 8] &
                    (0x80 >> (x % 8)))
                    title_end = x;
        EXPECT_LE(title_end, x2 + 3);
        EXPECT_GT(title_end, x1);
        // The page number: always dots in 1 mm, right-aligned in its box.
        EXPECT_LE(right, p2 + 3);
        // The page number is the rightmost field, so the last inked column of the whole header
        // must be its own: between 475 and 490.
        EXPECT_GE(right, p1);
    }
    Free_Layout_Rasters();
}

// Bad layouts give the error picture in the header and no footer; the run
// goes on. The file's name is written below the text when it is known.
TEST_F(LayoutRead, BadLayoutsGiveTheErrorPicture) {
    // The second line announces one element for the header and no fields. Each case that uses this
    // head adds the one record to be read, and what is wrong lies in that record.
    const std::string good_head = "Kopfsatz 2\n10.0 1 0\n5.0 0 0\n3\n";
    struct Case {
        const char* what;
        std::string def; // "" : no file; "-": not in the index
        bool named;
    } cases[] = {
        {"head word", "Kopfzeile 2\n10.0 0 0\n5.0 0 0\n3\n", true},
        {"head word longer", "Kopfsatzung 2\n10.0 0 0\n5.0 0 0\n3\n", true},
        {"version 3", "Kopfsatz 3\n10.0 0 0\n5.0 0 0\n3\n", true},
        {"cut record", good_head + "1 0.0 0.0 5.0\n", true},
        {"unknown element", good_head + "5 0.0 0.0 5.0 5.0\n", true},
        {"field type", "Kopfsatz 2\n10.0 0 1\n5.0 0 0\n3\n3 0.0 0.0 5.0 5.0 2 0 4 0 0 0 0 0 1\n",
         true},
        {"font number",
         good_head + "4 0.0 0.0 40.0 5.0 4 0 4 0 0 0 0 \xAE"
                     "Text\xAF\n",
         true},
        {"font style",
         good_head + "4 0.0 0.0 40.0 5.0 2 2 4 0 0 0 0 \xAE"
                     "Text\xAF\n",
         true},
        {"font size",
         good_head + "4 0.0 0.0 40.0 5.0 2 0 12 0 0 0 0 \xAE"
                     "Text\xAF\n",
         true},
        {"negative font",
         good_head + "4 0.0 0.0 40.0 5.0 -1 0 4 0 0 0 0 \xAE"
                     "Text\xAF\n",
         true},
        {"field font", "Kopfsatz 2\n10.0 0 1\n5.0 0 0\n3\n4 0.0 0.0 5.0 5.0 2 0 40 0 0 0 0 0 1\n",
         true},
        {"text without end",
         good_head + "4 0.0 0.0 40.0 5.0 2 0 4 0 0 0 0 \xAE"
                     "Text",
         true},
        {"height beyond any paper", "Kopfsatz 2\n2500.0 0 0\n5.0 0 0\n3\n", true},
        {"height not a number", "Kopfsatz 2\n10.0 0 0\nnan 0 0\n3\n", true},
        {"no file", "", true},
        {"not in the index", "-", false},
    };
    const int height = error_height();
    ASSERT_GT(height, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For "-" the file is written but empty; that does not matter, since the device is then
        // pointed at id 2, which the index lacks.
        layout(c.def == "-" ? "" : c.def);
        // Removed only after layout() has written the index, so the entry still leads to a file
        // name and the picture can show it.
        if (c.def.empty()) fs::remove(dir / "L1/KVL.def");
        if (c.def == "-") device.settings.layout_id = 2;
        // Reading reports success for bad files too. The fault shows in what the copies give: an
        // error picture as the header and a footer of height 0.
        ASSERT_EQ(Read_Header_Footer_Layout(), 1);
        EXPECT_EQ(Copy_Layout_Header(), height);
        EXPECT_EQ(Copy_Layout_Footer(), 0);
        EXPECT_TRUE(has_red(KVL_PAGE_HEADER, 0, height / 2));
        // The name in the lower part.
        EXPECT_EQ(has_red(KVL_PAGE_HEADER, int(height * 0.55), height - 1), c.named);
        // Id 2 from the last case must not stay for a case added after it.
        device.settings.layout_id = 1;
        Free_Layout_Rasters();
    }
}

TEST_F(LayoutRead, AnEmptyHeaderIsPassedOverAndTheFooterRead) {
    // The header's height is 0 but it brings a rectangle and a field: the
    // footer's rectangle is still read as the footer's.
    layout("Kopfsatz 2\n0.0 1 1\n6.0 1 0\n3\n"
           "1 0.0 0.0 20.0 3.0 1 1 0 0 0 0 0 0\n"
           "4 0.0 0.0 20.0 3.0 2 0 4 0 0 0 0 0 1\n"
           "1 0.0 0.0 20.0 3.0 1 1 0 0 0 0 0 0\n");
    ASSERT_EQ(Read_Header_Footer_Layout(), 1);
    EXPECT_EQ(Copy_Layout_Header(), 0);
    ASSERT_GT(Copy_Layout_Footer(), 0);
    int first, last;
    EXPECT_GT(ink_rows(KVL_PAGE_FOOTER, &first, &last), 0);
    // Row 3 is the first below the margin, so the rectangle stands at the top of the footer's own
    // area.
    EXPECT_EQ(first, 3);
    EXPECT_FALSE(has_red(KVL_PAGE_FOOTER, 0, KVL_PAGE_FOOTER.height - 1));

    // Through the page furniture: no header, the footer at the page's foot.
    Free_Layout_Rasters();
    // Reads the layout again by itself, which is why the rasters were freed first.
    Prepare_Page_Furniture();
    EXPECT_EQ(KVL_HEADER_KIND, KVL_HEADER_USER);
    EXPECT_EQ(KVL_FOOTER_KIND, KVL_HEADER_USER);
    EXPECT_FALSE(Has_Page_Header());
    EXPECT_TRUE(Has_Page_Footer());
    EXPECT_EQ(KVL_BODY_TOP, 0);
    // The body ends above the footer with a further gap of 50 units scaled to the device.
    EXPECT_EQ(KVL_BOTTOM_LIMIT, KVL_PAGE_HEIGHT - KVL_PAGE_FOOTER.height - Scale_To_Device_X(50));
}

// A picture is the layout folder's: a name that leads out of it draws
// nothing, the rest of the layout stands.
TEST_F(LayoutRead, PicturesComeFromTheLayoutFolderOnly) {
    fs::create_directories(dir / "L1");
    fs::copy_file(layout_fixture("bild/Probe300.bmp"), dir / "L1/Probe300.bmp");
    // A second copy lies beside the layout folder, exactly where "../Probe" leads from L1. If
    // nothing is drawn, it is because the name was refused and not because the file is missing.
    fs::copy_file(layout_fixture("bild/Probe300.bmp"), dir / "Probe300.bmp");
    struct Case {
        const char* name;
        bool drawn;
    } cases[] = {
        {"Probe", true}, {"..\\Probe", false}, {"../Probe", false}, {"/tmp/../Probe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Position 2 puts the standard line into the footer and the header has no fields, so ink
        // in the header can come from the picture only. The name is given without "300" and
        // ".bmp", which belong to the file for this resolution.
        layout(std::string("Kopfsatz 2\n10.0 1 0\n0 0 0\n2\n2 0.0 0.0 ") + marked(c.name) + "\n");
        ASSERT_EQ(Read_Header_Footer_Layout(), 1);
        ASSERT_GT(Copy_Layout_Header(), 0);
        int first, last;
        EXPECT_EQ(ink_rows(KVL_PAGE_HEADER, &first, &last) > 0, c.drawn);
        EXPECT_FALSE(has_red(KVL_PAGE_HEADER, 0, KVL_PAGE_HEADER.height - 1)); // no error picture
        Free_Layout_Rasters();
    }
}

TEST_F(LayoutRead, AMissingLayoutNoLongerPrintsAsKind3) {
    Prepare_Page_Furniture(); // no index at all
    EXPECT_EQ(KVL_HEADER_KIND, KVL_HEADER_USER);
    EXPECT_EQ(KVL_HEADER_HEIGHT, error_height());
    EXPECT_FALSE(Has_Page_Footer());
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 1u);
    // The error text's red rows are its ink: near the top.
    EXPECT_GE(recorded_pages()[0].first_row, 0);
    // The recorder notes the row at which the first ink arrives, so blank rows above the text are
    // not counted as the start.
    EXPECT_LT(recorded_pages()[0].first_row, error_height() / 2);
    EXPECT_GT(recorded_pages()[0].rows, 5);
}

// ---- Printed pages ------------------------------------------------------------------------

class LayoutPages : public ::testing::Test {
  protected:
    TempDir dir{"kvllayoutpages"};
    std::string err;
    // The layouts under T:\LAYOUT, the public index in the test's TROVTOP.
    struct Layout {
        int id;
        const char* folder;
    };
    // Each folder name is also the name of the device that uses the layout, so a device name in
    // the test below leads straight to its layout. V1 and the POS layouts are made from the
    // standard fixture, the others are copied.
    static constexpr Layout layouts[] = {{1, "POS0"},     {2, "POS1"},    {3, "POS2"},  {4, "POS3"},
                                         {5, "POS7"},     {6, "V1"},      {7, "LANG"},  {8, "BILD"},
                                         {9, "KOPFWORT"}, {10, "DEFEKT"}, {11, "BUERO"}};
    void SetUp() override {
        const std::string standard = trov_read_file(layout_fixture("standard/KVL.def"));
        // Finds the line that holds only the position. The fixture must have position 0, and no
        // earlier line may consist of a single 0.
        const size_t position = standard.find("\n0\n");
        ASSERT_NE(position, std::string::npos);
        std::string index;
        for (const Layout& l : layouts) {
            const std::string folder = dir / (std::string("LAYOUT/") + l.folder);
            fs::create_directories(folder);
            const std::string name = l.folder;
            if (name.rfind("POS", 0) == 0) {
                std::string def = standard;
                // The digit after "POS" becomes the position: for POS3 the line "0" is replaced by
                // "3".
                def.replace(position, 3, "\n" + name.substr(3) + "\n");
                write_file(folder + "/KVL.def", def);
            } else if (name == "V1") {
                // Version 1: no position, the standard line below the footer.
                std::string def = standard;
                // Takes out one line end and the 0 but leaves the second line end, so the footer's
                // line and the first record stay on separate lines.
                def.erase(position, 2);
                def.replace(def.find("Kopfsatz 2"), 10, "Kopfsatz 1");
                write_file(folder + "/KVL.def", def);
            } else if (name == "BUERO") {
                fs::copy(demo_layout("Buero"), folder, fs::copy_options::recursive);
            } else {
                // The fixture folders are in lower case: LANG is copied from "lang".
                std::string lower = name;
                for (char& ch : lower)
                    ch = char(std::tolower(static_cast<unsigned char>(ch)));
                fs::copy(layout_fixture(lower), folder, fs::copy_options::recursive);
            }
            // The index holds a drive path. It is found because run() maps T: to the test's own
            // folder through TROVDRIVES.
            index += entry(l.id, name, std::string("T:\\LAYOUT\\") + l.folder);
        }
        write_file(dir / "TROV/Layout/HFIndex.def", index);
        // The desk's own layout: the demo's private one.
        fs::create_directories(dir / "DESK/Layout/Eigen");
        fs::copy(demo_layout("Eigen"), dir / "DESK/Layout/Eigen", fs::copy_options::recursive);
        write_file(dir / "DESK/Layout/HFIndex.def",
                   entry(1, "Eigene Kopfzeile", "T:\\DESK\\Layout\\Eigen"));
        write_devices();
    }
    void write_devices() {
        Clear_Device_List();
        for (const Layout& l : layouts)
            add_device(l.folder, l.id);
        // Id 99 is not in the index, so this device prints the error picture.
        add_device("FEHLT", 99);
        // This id 1 is the desk's own layout. The public index has an id 1 as well, that of POS0,
        // and only the index kind tells them apart.
        add_device("EIGEN", 1, KVL_LAYOUT_PRIVATE);
        FILE* f = std::fopen((dir / "DEVICES.KVL").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Write_Device_List_To(f), 1);
        std::fclose(f);
        // The list was needed here just to write the file: kvlrender runs as its own process and
        // reads DEVICES.KVL.
        Clear_Device_List();
        // Only the first part is converted to code page 850. The second already holds the single
        // bytes AE and AF, which are not UTF-8 text, and is written as it stands.
        std::ofstream(dir / "DRUCK.JOB", std::ios::binary)
            << plat_utf8_to_cp850(
                   "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 1 0\nBrücke Nord über die Aue bei Musterstadt\n"
                   "Überbau Feld 1\nVariante 2\nSTAB\nV 3.1\nC:\\PROG\n10 100\n$PRNTWIN.DEF\n")
            << "\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\nABCD\nST-42\nWINSPOOL 0 0 0 0 "
               "0\nspool\n0\n0\n";
    }
    void add_device(const char* name, int id, int kind = KVL_LAYOUT_PUBLIC) {
        KVL_DEVICE* d = Create_Device_Record();
        Set_Device_Name(d, name);
        Init_Device_Settings(&d->settings);
        d->settings.header_kind = KVL_HEADER_USER;
        d->settings.layout_index_kind = kind;
        d->settings.layout_id = id;
        d->settings.logo_on = 0;
    }
    // Runs kvlrender in the test's folder and returns its exit code, or -1 if it did not end
    // normally. The variables apply to that one command, and what it writes to stderr is kept in
    // err for the failure message.
    int run(const std::string& device, int dpi, const std::string& out, const std::string& paper) {
        std::string cmd =
            "cd '" + dir.path() + "' && DATA='" + TROV_DATA_OUT + "/DATA' TROVTOP='" +
            dir / "TROV" + "' HOME='" + dir / "DESK" + "' TROVDRIVES='C:=/;T:=" + dir.path() +
            "' '" + TROV_BIN_DIR + "/kvlrender' '" + layout_fixture("seite.KVL") + "' --colour --dpi " +
            std::to_string(dpi) + " --paper " + paper +
            " --margins 5,5,5,5 --devices DEVICES.KVL --device " + device +
            " --date 14.12.2026 --first-page 12 --job DRUCK.JOB --out " + out + " 2>stderr.txt";
        int rc = std::system(cmd.c_str());
        err = trov_read_file(dir / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
};

TEST_F(LayoutPages, HeadersAndFootersOfTheLayouts) {
    struct Case {
        const char* device;
        int dpi;
        const char* golden;
        // Cases that name no paper get this small page; the demo's layouts need a wider one.
        const char* paper = "130x70";
    } cases[] = {
        {"POS0", 300, "pos0"},
        {"POS1", 300, "pos1"},
        {"POS2", 300, "pos2"},
        {"POS3", 300, "pos3"},
        {"POS7", 300, "pos3"}, // 7 counts as 3
        {"V1", 300, "pos3"},   // version 1 puts the line below the footer
        {"LANG", 300, "lang"},
        {"BILD", 180, "bild180"},
        {"BILD", 300, "bild300"},
        {"BILD", 360, "bild360"},
        {"KOPFWORT", 300, "kopfwort"},
        {"DEFEKT", 300, "defekt"},
        {"FEHLT", 300, "fehlt"},
        // The demo's layouts: the office's public one with its picture,
        // the desk's private one.
        {"BUERO", 300, "buero300", "190x80"},
        {"BUERO", 360, "buero360", "190x80"},
        {"EIGEN", 300, "eigen", "190x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " at " << c.dpi);
        // Device and resolution are both in the name, so the three BILD pages do not overwrite one
        // another. The %d is left for kvlrender to fill in.
        const std::string out = std::string(c.device) + "-" + std::to_string(c.dpi) + "-%d.png";
        ASSERT_EQ(run(c.device, c.dpi, out, c.paper), 0) << err;
        // The run starts at page 12, so that is the number put in for %d.
        const std::string page =
            dir / (std::string(c.device) + "-" + std::to_string(c.dpi) + "-12.png");
        EXPECT_TRUE(
            png_equals_new_golden(page, layout_fixture(std::string("golden/") + c.golden + ".png")));
    }
}

} // namespace
