// nachweis.def: definitions, buttons and their limit, list entries, a
// missing factor, colours, the structure tree, the help name, the open
// failure; and the panel size.
#include "nw_test_util.h"

#include "qvehelp.h"

#include <gtest/gtest.h>

#include <string>

namespace test_nwdef {

// A definition head of the kind, its names and values 12 to 14.
std::string head(int kind) {
    // The text stops before the buttons, so a caller must append its button lines, a -1, a 0 and
    // the factor line before the chapters. The first line holds the kind and ten more values; of
    // the three names only the first has text, "Art 7" for kind 7.
    return std::to_string(kind) + " 0 1 0 -1 0 1 -1 1 -1 2\n" NW_O "Art " + std::to_string(kind) +
           NW_C " " NW_O NW_C " " NW_O NW_C "\n0 0 0\n";
}

// A colour line is an index followed by three parts. The lines are chosen for their edges: 32 is
// still taken, 33 is not, and the line for index 6 stands behind the closing -1. The structure
// passed in must bring its own end mark "#".
std::string chapters(const std::string& structure) {
    return "#COLORS\n0 0 0 0\n5 10 20 30\n33 1 1 1\n32 0 0 255\n-1 9 9 9\n6 1 2 3\n#STRUCTURE\n" +
           structure;
}

// The search goes on one character after the start of a hit, so overlapping hits count too: "aa"
// occurs twice in "aaa". Zero means the text does not occur.
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(NwDef, TwentyOneButtonsKeepTwenty) {
    TempDir t("nwdef");
    std::string def = NW_O NW_C "\n" + head(7);
    // The ids run from 1 to 21, so a button's id tells which line filled a slot: slot i should
    // hold id i + 1 up to the limit.
    for (int i = 1; i <= 21; ++i)
        def += std::to_string(i) + " L " + std::to_string(i) + " # 10 " NW_O "B" NW_C "\n";
    def += "-1\n0\n1.5\n" + chapters("#\n");
    Nw_Fresh(t, def);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "maximale Anzahl von <IndivNachweisPropsButtons> erreicht!!\n"), 2)
        << out;
    const NACHWEIS_DEFINITION* d = Find_Nachweis_Definition(7);
    ASSERT_NE(d, nullptr);
    // The count stops at the limit although 21 lines were read, so loops over the buttons stay
    // inside the 20 slots.
    EXPECT_EQ(d->n_buttons, 20);
    // The 21st overwrote the 20th slot.
    EXPECT_EQ(d->buttons[19].id, 21);
    // Slot 18 still holds button 19, so the overflow touches the last slot alone. Button 20 is the
    // one that is lost.
    EXPECT_EQ(d->buttons[18].id, 19);
    EXPECT_DOUBLE_EQ(d->factor, 1.5);
    // A second call answers at once.
    EXPECT_EQ(Read_Nachweis_Def(), 1);
}

TEST(NwDef, ButtonFormsAndListEntries) {
    TempDir t("nwdef");
    // No text is passed, so the expected values below belong to the helper's default definitions.
    // Changing those means changing this test.
    Nw_Fresh(t);
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    const NACHWEIS_DEFINITION* d = Find_Nachweis_Definition(7);
    ASSERT_NE(d, nullptr);
    // Names are padded with blanks to 50 characters: 12 letters and 38 blanks. Code that compares
    // or shows a name has to allow for the padding.
    EXPECT_EQ(std::string(d->name), "Testnachweis" + std::string(38, ' '));
    EXPECT_STREQ(d->text2, "zwei");
    EXPECT_EQ(d->values[4], 55);
    ASSERT_EQ(d->n_buttons, 3);
    EXPECT_EQ(d->buttons[0].type, NWDEF_BUTTON_VALUE);
    EXPECT_EQ(d->buttons[0].default_value, 3);
    EXPECT_EQ(d->buttons[0].high, 9);
    EXPECT_EQ(d->buttons[1].type, NWDEF_BUTTON_VALUE2);
    EXPECT_EQ(d->buttons[1].int1, 1);
    EXPECT_EQ(d->buttons[1].int2, 2);
    EXPECT_EQ(d->buttons[1].low, 0);
    EXPECT_EQ(d->buttons[2].type, NWDEF_BUTTON_TEXT);
    EXPECT_EQ(d->buttons[2].extra_height, 5);
    EXPECT_STREQ(d->buttons[2].text, "Hinweis");
    ASSERT_EQ(d->n_entries, 1);
    EXPECT_EQ(d->entry_code[0], 12);
    EXPECT_STREQ(d->entry_text[0], "Liste");
    EXPECT_DOUBLE_EQ(d->factor, 1.25);
    // The panel: at least 170 wide; 90 high, plus 19 per button and the
    // text button's extra height.
    EXPECT_GE(d->panel_width, 170);
    // With three buttons and 5 of extra height this is 90 + 57 + 5 = 152.
    EXPECT_EQ(d->panel_height, 90 + 3 * 19 + 5);
    EXPECT_NE(Find_Nachweis_Definition(33), nullptr);
    EXPECT_EQ(Find_Nachweis_Definition(34), nullptr);
}

TEST(NwDef, ExtraHeightButtonRepeatsItsId) {
    TempDir t("nwdef");
    // The button line names id 4, then Y with the extra height 6, then id 4 again with the
    // ordinary form. Both halves must end up in one button; reading the second id as a new button
    // would give a count of 2.
    Nw_Fresh(t, NW_O NW_C "\n" + head(9) +
                    "4 Y 6 4 L 0 # 40 " NW_O "Streuung" NW_C "\n-1\n0\n1.0\n" + chapters("#\n"));
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    const NACHWEIS_DEFINITION* d = Find_Nachweis_Definition(9);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->n_buttons, 1);
    EXPECT_EQ(d->buttons[0].id, 4);
    EXPECT_EQ(d->buttons[0].extra_height, 6);
    EXPECT_EQ(d->buttons[0].type, NWDEF_BUTTON_VALUE);
    EXPECT_EQ(d->panel_height, 90 + 19 + 6);
}

TEST(NwDef, MissingFactorEndsTheDefinitions) {
    TempDir t("nwdef");
    // Kind 2 has no factor line, so the reader meets the head of kind 3 where the factor belongs.
    Nw_Fresh(t, NW_O NW_C "\n" + head(1) + "-1\n0\n2.0\n" + head(2) + "-1\n0\n" + head(3) +
                    "-1\n0\n1.0\n" + chapters("#\n"));
    // The call still reports success, so the return value does not tell that definitions were
    // lost.
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    EXPECT_NE(Find_Nachweis_Definition(1), nullptr);
    // The incomplete one is kept; the one after it is never read.
    EXPECT_NE(Find_Nachweis_Definition(2), nullptr);
    EXPECT_EQ(Find_Nachweis_Definition(3), nullptr);
}

TEST(NwDef, ColoursAndStructure) {
    TempDir t("nwdef");
    // A kind node, a group node inside braces, the end mark.
    Nw_Fresh(t, NW_O NW_C "\n" + head(7) + "-1\n0\n1.0\n" +
                    chapters("*7(1 5 32 40 0)\n{ +" NW_O "Gruppe" NW_C
                             "(0 0 0 0 0) }\n*8(0 0 0 0 0)\n#\n"));
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    // Index 33 is ignored, -1 ends the chapter (index 6 after it unread).
    EXPECT_EQ(Nachweis_Colors[5], 10u | 20u << 8 | 30u << 16);
    // The three parts go into the low, middle and high byte in that order, so 0 0 255 becomes 255
    // shifted by 16.
    EXPECT_EQ(Nachweis_Colors[32], 255u << 16);
    EXPECT_EQ(Nachweis_Colors[6], 0u);
    const STRUCTURE_NODE* root = Nachweis_Structure;
    ASSERT_NE(root, nullptr);
    // The structure text has no node called ROOT; the reader puts this one above the nodes it
    // reads.
    EXPECT_EQ(root->root, 1);
    EXPECT_STREQ(root->name, "ROOT");
    const STRUCTURE_NODE* kind = root->child;
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->kind, 7);
    EXPECT_EQ(Nw_Name(kind->name), "Art 7");
    EXPECT_EQ(kind->flags, 4096 | 0x10000);
    // The three middle numbers in the parentheses, 5 32 40, are colour indexes. The node holds the
    // looked-up colours and not the indexes, so the colours chapter has to be read before the
    // structure.
    EXPECT_EQ(uint32_t(kind->colors[0]), Nachweis_Colors[5]);
    EXPECT_EQ(uint32_t(kind->colors[1]), Nachweis_Colors[32]);
    // Index 40 keeps the default white.
    EXPECT_EQ(kind->colors[2], 0xFFFFFF);
    ASSERT_NE(kind->child, nullptr);
    EXPECT_STREQ(kind->child->name, "Gruppe");
    EXPECT_EQ(kind->child->parent, kind);
    EXPECT_EQ(kind->child->child, nullptr);
    // After the brace the next node is the kind node's sibling; an unknown
    // kind shows question marks.
    ASSERT_NE(kind->next, nullptr);
    EXPECT_STREQ(kind->next->name, "????????");
    // The closing brace leads back up one level, which makes the node after it a child of the root
    // again.
    EXPECT_EQ(kind->next->parent, root);
}

TEST(NwDef, StructureFormatErrors) {
    struct CASE {
        const char* structure;
        const char* message;
    } cases[] = {
        {"*0(0 0 0 0 0)\n#\n", "Formatfehler in Nachweis.def (Kap. STRUCTURE); Nachweis-Id?\n"},
        {"*7(0 0 0 0 0) x\n#\n",
         "Formatfehler in Nachweis.def (Kap. STRUCTURE); erwarte * + { }\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.structure);
        TempDir t("nwdef");
        Nw_Fresh(t);
        std::string text = NW_O NW_C "\n" + head(7) + "-1\n0\n1.0\n" + chapters(c.structure);
        FILE* f = Nw_Stream(text);
        testing::internal::CaptureStdout();
        // The reader gets an open stream here instead of the file of the helper. The whole text is
        // passed, definitions included, because the kind 7 in the structure refers to them.
        EXPECT_EQ(Read_Nachweis_Def_Chapters(f), 0);
        // The comparison is exact, so a second message after the first error would fail the test
        // as well.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        // The stream belongs to the caller; the reader must leave it open even when it returns 0.
        std::fclose(f);
    }
}

TEST(NwDef, OpenFailureShowsThePath) {
    TempDir t("nwdef");
    Nw_Fresh(t, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read_Nachweis_Def(), 0);
    // The open failure goes to stderr, unlike the format errors, which go to stdout.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Dateieröffungsfehler:"), std::string::npos) << err;
    EXPECT_NE(err.find("nachweis.def"), std::string::npos) << err;
    // A failed read must not count as loaded.
    EXPECT_EQ(Nachweis_Def_Loaded(), 0);
}

TEST(NwDef, HelpNameOnlyAsAPlainFileName) {
    struct CASE {
        const char* name;
        bool taken;
    } cases[] = {{"NACHWEIS.HLP", true},
                 {"..\\..\\geheim.hlp", false},
                 {"/etc/passwd", false},
                 {"..", false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t("nwdef");
        Nw_Fresh(t, std::string(NW_O) + c.name + NW_C "\n" + head(7) + "-1\n0\n1.0\n" +
                        chapters("#\n"));
        testing::internal::CaptureStdout();
        // A refused help name does not make the read fail; the definitions are still taken.
        ASSERT_EQ(Read_Nachweis_Def(), 1);
        std::string out = testing::internal::GetCapturedStdout();
        std::string help = Nachweis_Help_File;
        if (c.taken) {
            // The accepted name is stored behind a directory and a backslash, so the search
            // includes the backslash.
            EXPECT_NE(help.find("\\NACHWEIS.HLP"), std::string::npos) << help;
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(help, "");
            EXPECT_NE(out.find("kein einfacher Dateiname"), std::string::npos) << out;
        }
    }
}

} // namespace test_nwdef
