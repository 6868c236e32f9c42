// Menu blocks and default entries read into the window library's menu
// records.
#include "child_run.h"
#include "desk_test_util.h"

#include "qvemenu.h"

#include <cstdio>

namespace {

// Exercises the menu reader and the default-entry reader on small definition texts. The fixture's
// stream writes a text as CP850 and opens it; Read_Menu_Definition or Read_Default_Entry then
// consumes the stream, and the tests compare the resulting records and the stream position. The
// library counts text, nesting and batch items in globals, so the fixture zeroes them before each
// test. Input that makes the reader end the process, or whose printed messages matter, goes
// through run_in_child, which captures exit code and output.
int runner_calls = 0;
void runner() {
    ++runner_calls;
}

class Menus : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        // These counters are library globals that outlive a test; the checks on the nesting count
        // and on the single batch item depend on their starting at 0.
        Menu_Text_Pool_Used = 0;
        Menu_Nesting_Count = 0;
        Batch_Menu_Item_Count = 0;
        Program_Registry_Hooks.menu_runner = runner;
    }
    // A stream over the text (UTF-8 given, CP850 read).
    FILE* stream(const std::string& text) {
        std::string path = dir_ / "menu.txt";
        write_file(path, cp850(text));
        FILE* f = std::fopen(path.c_str(), "rb");
        files_.push_back(f);
        return f;
    }
    void TearDown() override {
        for (FILE* f : files_)
            std::fclose(f);
        Installation::TearDown();
    }
    // The fixture owns the streams it hands out and closes them in TearDown, so a test may reuse
    // its FILE* variable but must not close it.
    std::vector<FILE*> files_;
};

// A menu read in a test, freed when the test ends.
struct ReadMenu {
    // Wrap the menu before the first ASSERT, because a failing ASSERT returns from the test at
    // once and only the destructor then frees the menu.
    QVE_MENUE* m;
    ~ReadMenu() { Free_Menu_Definition(m); }
};

// The cast holds only for items built by the menu reader, whose data points to a MENU_EXEC_ENTRY.
const MENU_EXEC_ENTRY* entry_of(const QVE_MENUE_ITEM& item) {
    return static_cast<const MENU_EXEC_ENTRY*>(item.data);
}

TEST_F(Menus, TwoLevelsWithWidthsStatesMasksAndHelpKeys) {
    FILE* f = stream("  { 2\n"
                     "  # B «Rechnen» «H_R» «prog» «0110» -\n"
                     "  S - «Ansehen, grau» «H_A» «view» «11111111111111111111» { 1\n"
                     "      C X «Unten» «H_U» «sub» «» -\n"
                     "  }\n"
                     "}\n#NEXT\n");
    QVE_MENUE* m = Read_Menu_Definition(f);
    ReadMenu keep{m};
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(2, m->n);
    EXPECT_EQ(13, Menu_Width(m)); // "Ansehen, grau"; "Rechnen" and four blanks is 11
    EXPECT_EQ(1, Menu_Level(m));
    EXPECT_EQ(1, Menu_Has_Submenu(m));
    EXPECT_EQ(1, m->reserved[3]);
    EXPECT_EQ(0, Menu_Nesting_Count);

    const QVE_MENUE_ITEM& a = m->items[0];
    EXPECT_STREQ("Rechnen    ", a.text);
    EXPECT_EQ(1, a.active);
    EXPECT_STREQ("H_R", Menu_Item_Help_Key(&a));
    EXPECT_EQ(MENU_KIND_PROGRAM, entry_of(a)->kind);
    EXPECT_EQ(1, entry_of(a)->batch);
    EXPECT_STREQ("prog", entry_of(a)->program);
    // The leftmost character is bit 0, so "0110" sets bits 1 and 2, giving 0x6.
    EXPECT_EQ(0x6, entry_of(a)->category_mask);
    EXPECT_EQ(nullptr, a.sub);
    EXPECT_EQ(&runner, a.fct);

    const QVE_MENUE_ITEM& b = m->items[1];
    EXPECT_EQ(0, b.active);
    EXPECT_EQ(MENU_KIND_SIMPLE, entry_of(b)->kind);
    EXPECT_EQ(0, entry_of(b)->batch);
    // The text has twenty ones, but the mask keeps sixteen bits; the surplus characters are
    // ignored.
    EXPECT_EQ(0xFFFF, entry_of(b)->category_mask);
    ASSERT_NE(nullptr, b.sub);
    EXPECT_EQ(2, Menu_Level(b.sub));
    EXPECT_EQ(0, Menu_Has_Submenu(b.sub));
    EXPECT_EQ(MENU_KIND_WATCHED, entry_of(b.sub->items[0])->kind);
    EXPECT_EQ(0, entry_of(b.sub->items[0])->category_mask);

    // Only the batch-capable item is registered, with its text.
    ASSERT_EQ(1, Batch_Menu_Item_Count);
    // EXPECT_EQ on C strings compares addresses: the batch list must refer to the item's own text,
    // not to an equal copy.
    EXPECT_EQ(a.text, Batch_Menu_Items[0]);
    // The reader stops right behind its block.
    char line[20];
    // The first fgets only gets the line end after the closing brace; the second gets the next
    // section's line.
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    EXPECT_STREQ("#NEXT\n", line);
}

TEST_F(Menus, KindCharactersAndAMissingPlaceholder) {
    FILE* f = stream("{ 3 I X «Intern» «H» «_X» «1» - X x «Server» «H» «srv» «1» - Q X «Nichts» "
                     "«H» «n» «1» - }");
    QVE_MENUE* m = Read_Menu_Definition(f);
    ReadMenu keep{m};
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(3, m->n);
    EXPECT_EQ(MENU_KIND_INTERNAL, entry_of(m->items[0])->kind);
    EXPECT_EQ(MENU_KIND_SERVER, entry_of(m->items[1])->kind);
    // A lower-case x marks an item active just as X does.
    EXPECT_EQ(1, m->items[1].active);
    EXPECT_EQ(MENU_KIND_NONE, entry_of(m->items[2])->kind);

    // Without its placeholder the first item eats the second one's kind
    // character; the second then reads its state where its text begins.
    std::string path = dir_ / "broken.txt";
    write_file(path, cp850("{ 2 # X «A» «H» «p» «1» # X «B» «H» «q» «1» - }"));
    // The reader ends the process on this error, so it has to run in a child.
    ChildResult r = run_in_child(dir_ / "out.txt", [&] {
        FILE* g = std::fopen(path.c_str(), "rb");
        Read_Menu_Definition(g);
    });
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("Error in ?.DEF: invalid Menuetext\n", r.out);
}

TEST_F(Menus, NoBlockAndDefaultEntries) {
    FILE* f = stream("- rest");
    EXPECT_EQ(nullptr, Read_Menu_Definition(f));
    EXPECT_EQ(' ', std::fgetc(f)); // the "-" is consumed

    // A default entry has only kind, program and mask. In "0101" the characters at positions 1 and
    // 3 are set, hence 0xA below.
    f = stream("X «srv» «0101»");
    MENU_EXEC_ENTRY* e = Read_Default_Entry(f);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(MENU_KIND_SERVER, e->kind);
    EXPECT_EQ(0, e->batch);
    EXPECT_STREQ("srv", e->program);
    EXPECT_EQ(0xA, e->category_mask);
    // The caller owns a default entry and releases it with free.
    std::free(e);

    // An unknown kind character yields no entry at all here, whereas in a menu the item stays with
    // MENU_KIND_NONE.
    f = stream("Q «srv» «1»");
    EXPECT_EQ(nullptr, Read_Default_Entry(f));

    std::string program(40, 'p');
    f = stream("# «" + program + "» «1»");
    e = Read_Default_Entry(f);
    ASSERT_NE(nullptr, e);
    // Over-long program names are cut to 33 characters, not rejected.
    EXPECT_EQ(std::string(33, 'p'), e->program);
    std::free(e);
}

TEST_F(Menus, BrokenDefaultEntriesAreReportedAndTheLoadGoesOn) {
    def("P", "APP0101.DEF",
        simple_def(
            "#DEFAULTSERVICE\n# «» «1»\n#DEFAULTPRINT\nS «druck»\n#PRINTMENUE\nkein Menü\n"));
    ChildResult r = run_in_child(dir_ / "out.txt", [] {
        Load_Program_Registry();
        // Three built-in entries come first, so the only definition file lands at index 3.
        const PROGRAM_CLASS& e = Program_Class_Table[3];
        std::printf("%d %d %d %d\n", Program_Class_Count, e.default_service != nullptr,
                    e.default_print != nullptr, e.print_menu != nullptr);
    });
    EXPECT_EQ(0, r.code);
    // The empty program name and the missing mask each give one message; the print menu without a
    // block is simply null and prints nothing. The load still finishes with 3 + 1 entries.
    EXPECT_EQ("Error in ?.DEF: invalid ExeFile-Name in #DEFAULT...\n"
              "Error in ?.DEF: invalid FileCatMask in #DEFAULT...\n"
              "4 0 0 0\n",
              r.out);
}

} // namespace
