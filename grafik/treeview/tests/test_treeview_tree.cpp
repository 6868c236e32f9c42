// The tree of a tree view: the tree-file reader, adding with the check
// propagation (also against a plain implementation of the rules, on random
// trees), toggling, the recount, walks, searches, sorting, copying states
// and element paths.
#include "treeview.h"

#include "treeview_stdio.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The reader works through registered stdio functions, so SetUp must run before a test opens a
// MemStream tree; TearDown sets the pointer back to null so that no registration outlives its
// test.
struct TreeViewReader : ::testing::Test {
    void SetUp() override { tv_register_stdio(); }
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
};

// An item the view owns.
TREEVIEW_ITEM* owned(const char* text, int flags, int id = 0) {
    // Struct and text both come from the C heap, because with TV_OWNED set nothing in these tests
    // releases them: that duty passes to the view. An item the caller keeps must come without the
    // flag, as in RefusedAdds.
    auto* it = static_cast<TREEVIEW_ITEM*>(std::malloc(sizeof(TREEVIEW_ITEM)));
    *it = TREEVIEW_ITEM{strdup(text), flags | TV_OWNED, id, 0};
    return it;
}

// Deletes the view at the end of the scope, also when a failed ASSERT leaves the test early. It
// may hold null, which is what the reader returns for a damaged file, so tests check v.v before
// they use the arrow.
struct ViewPtr {
    TREEVIEW* v;
    explicit ViewPtr(TREEVIEW* view = newTreeView()) : v(view) {}
    ~ViewPtr() {
        if (v) deleteTreeView(v);
    }
    TREEVIEW* operator->() const { return v; }
    operator TREEVIEW*() const { return v; }
    // A null parent makes the root, which works once per view. The text is duplicated by owned(),
    // so literals can be passed. Returns the new element, with the marks of its ancestors already
    // updated.
    TREEVIEW_ELEMENT* add(TREEVIEW_ELEMENT* parent, const char* text, int flags = 0, int id = 0) {
        return addTreeViewItem(v, parent, owned(text, flags, id));
    }
};

// Masks out the open, owned and other bits, which leaves four values: 0 unmarked, 0x1 fully
// checked, 0x4 partly, 0x5 checked but partly.
int state(const TREEVIEW_ELEMENT* e) {
    return e->item->flags & (TV_CHECKED | TV_PARTLY);
}

// Goes down one level only and keeps the sibling order, so it serves for checks of sorting as well
// as of reading.
std::vector<std::string> child_labels(const TREEVIEW_ELEMENT* e) {
    std::vector<std::string> out;
    for (auto* c = e->first_child; c; c = c->next_sibling)
        out.push_back(c->item->text);
    return out;
}

// ---- the reader ------------------------------------------------------------------------

const char* const kSixLines = " Root\n0x2 7 0 2\n A\n1 1 0 0\n B\n0 2 0 0\n";

// An element takes two lines: the label behind a marker blank, then flags, id, value and number of
// children. "0x2 7 0 2" is thus an open element with id 7, value 0 and two children, whose line
// pairs follow directly. Line ends may be LF or CR LF.
TEST_F(TreeViewReader, SixLineFileGivesRootWithTwoChildren) {
    for (std::string text :
         {std::string(kSixLines),
          std::string(" Root\r\n0x2 7 0 2\r\n A\r\n1 1 0 0\r\n B\r\n0 2 0 0\r\n")}) {
        MemStream s(text);
        ViewPtr v(readTreeViewFromFILE(s.f));
        ASSERT_NE(v.v, nullptr) << text;
        TREEVIEW_ELEMENT* root = v->root;
        EXPECT_STREQ(root->item->text, "Root");
        EXPECT_EQ(root->item->id, 7);
        // Only 0x2 stands in the file. A arrives checked as the first child and gives the root
        // 0x1, B arrives unchecked and adds 0x4, and 0x8000 marks the item as owned by the view.
        EXPECT_EQ(root->item->flags, 0x2 | 0x1 | 0x4 | 0x8000);
        EXPECT_EQ(child_labels(root), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(root->first_child->item->flags, 0x1 | 0x8000);
        EXPECT_EQ(root->first_child->next_sibling->item->flags, 0x8000);
        EXPECT_EQ(root->first_child->next_sibling->item->id, 2);
        EXPECT_EQ(v->element_count, 3);
        EXPECT_EQ(v->depth, 2);
        EXPECT_EQ(v->largest_child_count, 2);
    }
    // After A alone the root is fully checked.
    MemStream s(" Root\n0x2 7 0 1\n A\n1 1 0 0\n");
    ViewPtr v(readTreeViewFromFILE(s.f));
    ASSERT_NE(v.v, nullptr);
    EXPECT_EQ(v->root->item->flags, 0x2 | 0x1 | 0x8000);
}

// A file that breaks off or contradicts itself must give null and not the part of the tree read so
// far. In the leaf case 0x10 is TV_LEAF, yet the same line announces one child.
TEST_F(TreeViewReader, DamagedFilesGiveNull) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty file", ""},
        {"root promises two children, holds one", " Root\n0 0 0 2\n A\n0 1 0 0\n"},
        {"child under a leaf", " Root\n0 0 0 1\n Leaf\n0x10 1 0 1\n Child\n0 2 0 0\n"},
        {"short number line", " Root\n0 0 0\n"},
        {"label without numbers", " Root\n"},
        {"missing child label", " Root\n0 0 0 1\n"},
        {"words instead of numbers", " Root\nzwei 0 0 0\n"},
    };
    for (const auto& c : cases) {
        MemStream s(c.text);
        EXPECT_EQ(readTreeViewFromFILE(s.f), nullptr) << c.what;
    }
    EXPECT_EQ(readTreeViewFromFILE(nullptr), nullptr);
}

// The prefix decides the base as in C: 0x22 is hexadecimal, 010 is octal and means 8, 24 is
// decimal. An empty label line is a valid label, and the value may be negative.
TEST_F(TreeViewReader, FlagsInAllBasesAndLabelsAsTextLines) {
    MemStream s(" Wurzel  \n0x22 1 5 3\n Okt\n010 2 0 0\n\n7 3 0 0\n Dez\n24 4 -2 0\n");
    ViewPtr v(readTreeViewFromFILE(s.f));
    ASSERT_NE(v.v, nullptr);
    TREEVIEW_ELEMENT* root = v->root;
    EXPECT_STREQ(root->item->text, "Wurzel"); // marker and trailing blanks gone
    // Okt is unchecked and the second child comes with 7, that is with 0x1 and 0x4 together, so it
    // is not fully checked either. The root therefore gains 0x4 but no 0x1. The mask drops 0x8000.
    EXPECT_EQ(root->item->flags & 0xFF, 0x22 | 0x4);
    EXPECT_EQ(root->item->value, 5);
    auto* okt = root->first_child;
    auto* empty = okt->next_sibling;
    auto* dez = empty->next_sibling;
    EXPECT_EQ(okt->item->flags, 010 | 0x8000);
    EXPECT_STREQ(empty->item->text, "");
    EXPECT_EQ(empty->item->flags & 0xFF, 7);
    EXPECT_EQ(dez->item->flags & 0xFF, 24);
    EXPECT_EQ(dez->item->value, -2);
}

// The child counts end the tree, not the end of the file. The reader must stop right behind the
// last number line without reading ahead, so that a caller can go on with what follows in the same
// stream.
TEST_F(TreeViewReader, StreamStaysBehindTheTree) {
    std::string tree = kSixLines;
    MemStream s(tree + " weiter\nREST\n");
    ViewPtr v(readTreeViewFromFILE(s.f));
    ASSERT_NE(v.v, nullptr);
    EXPECT_EQ(std::ftell(s.f), long(tree.size()));
    char line[20];
    ASSERT_NE(std::fgets(line, sizeof line, s.f), nullptr);
    EXPECT_STREQ(line, " weiter\n");
}

// A chain of 200000 elements, one per level. Reading, recounting, finding the level and finally
// deleting the view all run over it, so any of them that used one call frame per level would risk
// a stack overflow.
TEST_F(TreeViewReader, DeepFileNeedsNoDeepCallStack) {
    const int depth = 200000;
    std::string text;
    // Every element announces one child except the last, which announces none and so ends the
    // tree.
    for (int i = 0; i < depth; ++i)
        text += " E\n2 " + std::to_string(i) + " 0 " + (i + 1 < depth ? "1" : "0") + "\n";
    MemStream s(text);
    ViewPtr v(readTreeViewFromFILE(s.f));
    ASSERT_NE(v.v, nullptr);
    EXPECT_EQ(v->depth, depth);
    EXPECT_EQ(v->element_count, depth);
    // The answer 0 is no failure: ToggleAndRecount shows that a lone root gets 1, while trees with
    // children get 0.
    EXPECT_EQ(updateTreeViewState(v), 0);
    // The path of the deepest element shows its end, led by dots.
    TREEVIEW_ELEMENT* e = v->root;
    while (e->first_child)
        e = e->first_child;
    EXPECT_EQ(levelOfTreeViewElement(e), depth);
    // Room for seven characters and the terminator: four labels and three separators fill it
    // completely, so not a single dot fits in front.
    char buf[8];
    EXPECT_STREQ(getTreeViewElementPath(e, buf, sizeof buf, nullptr), "E\\E\\E\\E");
}

// A refresh must replace the tree only after the new one has been read completely. The bad file
// promises two children and holds one, so the failure shows up when its root has already been
// read.
TEST_F(TreeViewReader, RefreshKeepsTheViewOnAFailure) {
    MemStream good(kSixLines);
    ViewPtr v(readTreeViewFromFILE(good.f));
    ASSERT_NE(v.v, nullptr);
    TREEVIEW_SELECTION sel{v->root->item, v->root, 0};
    ASSERT_EQ(setTreeViewSelection(v, &sel), 1);
    // Comparing the pointer proves that the same tree is still in place and not an equal copy.
    TREEVIEW_ELEMENT* old_root = v->root;
    MemStream bad(" Neu\n0 0 0 2\n X\n0 0 0 0\n");
    EXPECT_EQ(refreshTreeView(v, bad.f), 0);
    EXPECT_EQ(v->root, old_root);
    EXPECT_EQ(v->selected_item, old_root->item);
    MemStream next(" Neu\n0 0 0 1\n X\n1 9 0 0\n");
    EXPECT_EQ(refreshTreeView(v, next.f), 1);
    EXPECT_STREQ(v->root->item->text, "Neu");
    // The file gives the root flags 0. Its only child X comes checked and makes it fully checked,
    // hence 0x1 beside the owned bit.
    EXPECT_EQ(v->root->item->flags, 0x8001);
    EXPECT_EQ(v->element_count, 2);
    // The selection pointed to an item of the replaced tree, so it has to go together with that
    // tree.
    EXPECT_EQ(v->selected_item, nullptr);
    EXPECT_EQ(refreshTreeView(nullptr, next.f), 0);
}

// Reads a file of the demo data, found relative to the test's source directory, so the test
// depends on that directory layout.
TEST_F(TreeViewReader, VerificationTreeOfTheInstallation) {
    std::string path =
        std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/demo/DATA/BAUM/PRUEFUNG.TRE";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << path;
    ViewPtr v(readTreeViewFromFILE(f));
    // The stream is closed before the tree is looked at: labels and numbers must have been taken
    // over by then.
    std::fclose(f);
    ASSERT_NE(v.v, nullptr);
    EXPECT_EQ(v->element_count, 15);
    EXPECT_EQ(v->depth, 4);
    EXPECT_EQ(v->largest_child_count, 5);
    // Labels in code page 850, one with escapes.
    TREEVIEW_ELEMENT* ziegel = searchTreeViewItemID(v, nullptr, 52);
    ASSERT_NE(ziegel, nullptr);
    char buf[60];
    EXPECT_STREQ(getTreeViewElementPath(ziegel, buf, sizeof buf, "/"),
                 "Nachweise/Bauteile/Dach/Ziegel");
    // The byte 0x84 is ä in code page 850; labels keep their file bytes and are not converted. In
    // the next literal the octal \316 ends after three digits, whereas a hex escape would swallow
    // the b behind it.
    EXPECT_STREQ(searchTreeViewItemID(v, nullptr, 10)->item->text, "Tragf\x84higkeit");
    EXPECT_STREQ(searchTreeViewItemID(v, nullptr, 30)->item->text, "Brandschutz \316bR 90\316n");
    // The hidden branch and the marks that the checked leaves spread: a
    // first child checked makes its parent checked, later unchecked ones
    // add the partial mark.
    EXPECT_TRUE(searchTreeViewItemID(v, nullptr, 40)->item->flags & TV_HIDDEN);
    EXPECT_EQ(state(searchTreeViewItemID(v, nullptr, 10)), TV_CHECKED | TV_PARTLY);
    EXPECT_EQ(state(searchTreeViewItemID(v, nullptr, 20)), TV_PARTLY);
    EXPECT_EQ(state(v->root), TV_CHECKED | TV_PARTLY);
    EXPECT_EQ(state(searchTreeViewItemID(v, nullptr, 50)), 0);
}

// ---- adding and propagation ------------------------------------------------------------

TEST(TreeViewAdd, PropagationCases) {
    // Haus > {Dach > {Ziegel (checked)}, Keller (checked)}: checking a
    // second child of Dach makes Dach and Haus fully checked.
    {
        ViewPtr v;
        auto* haus = v.add(nullptr, "Haus");
        auto* keller = v.add(haus, "Keller", TV_CHECKED);
        // Dach arrives unchecked beside Keller, so Haus goes from 0x1 to 0x5 for a moment. Ziegel
        // then makes Dach full, both children of Haus are full, and the 0x4 of Haus is cleared
        // again.
        auto* dach = v.add(haus, "Dach");
        v.add(dach, "Ziegel", TV_CHECKED);
        EXPECT_EQ(state(dach), TV_CHECKED);
        EXPECT_EQ(state(haus), TV_CHECKED);
        v.add(dach, "Latten", TV_CHECKED);
        EXPECT_EQ(state(dach), TV_CHECKED);
        EXPECT_EQ(state(haus), TV_CHECKED);
        EXPECT_EQ(state(keller), TV_CHECKED);
        // An unchecked child: Dach checked but partly, Haus partly too.
        v.add(dach, "First");
        EXPECT_EQ(state(dach), TV_CHECKED | TV_PARTLY);
        EXPECT_EQ(state(haus), TV_CHECKED | TV_PARTLY);
    }
    // Up to the first ancestor that already is partly checked; a checked
    // element whose only child comes unchecked loses its mark.
    {
        ViewPtr v;
        auto* r = v.add(nullptr, "r");
        auto* a = v.add(r, "a");
        auto* b = v.add(a, "b");
        // Each of a and b is an only child, so the full check climbs through the whole chain up to
        // r.
        v.add(b, "c", TV_CHECKED);
        for (auto* e : {r, a, b})
            EXPECT_EQ(state(e), TV_CHECKED);
        v.add(b, "d");
        for (auto* e : {r, a, b})
            EXPECT_EQ(state(e), TV_CHECKED | TV_PARTLY);
        auto* e = v.add(r, "e", TV_CHECKED);
        EXPECT_EQ(state(r), TV_CHECKED | TV_PARTLY);
        // f is the only child of e and unmarked, so e falls from 0x1 to 0. The climb goes on to r,
        // where the branch a still carries marks, and r stays as it is.
        v.add(e, "f");
        EXPECT_EQ(state(e), 0);
        EXPECT_EQ(state(r), TV_CHECKED | TV_PARTLY);
    }
    // Unchecked child under an unmarked parent changes nothing.
    {
        ViewPtr v;
        auto* a = v.add(nullptr, "a");
        v.add(a, "b");
        EXPECT_EQ(state(a), 0);
        EXPECT_EQ(v->depth, 2);
        EXPECT_EQ(v->element_count, 2);
    }
}

TEST(TreeViewAdd, RefusedAdds) {
    ViewPtr v;
    auto* root = v.add(nullptr, "Wurzel");
    ASSERT_NE(root, nullptr);
    auto* leaf = v.add(root, "Blatt", TV_LEAF);
    // Lives on the stack with a literal as text and no TV_OWNED, so the view may neither free nor
    // change it. That also makes it fit for several refused adds in a row.
    TREEVIEW_ITEM caller{const_cast<char*>("x"), 0, 0, 0};
    TREEVIEW_ITEM no_text{nullptr, 0, 0, 0};
    EXPECT_EQ(addTreeViewItem(v, leaf, &caller), nullptr);
    EXPECT_EQ(addTreeViewItem(v, nullptr, &caller), nullptr); // second root
    EXPECT_EQ(addTreeViewItem(v, root, &no_text), nullptr);
    EXPECT_EQ(addTreeViewItem(v, root, nullptr), nullptr);
    EXPECT_EQ(addTreeViewItem(nullptr, root, &caller), nullptr);
    // Refused adds leave no trace in the counts: still the root and Blatt, with one child as the
    // largest number.
    EXPECT_EQ(v->element_count, 2);
    EXPECT_EQ(v->largest_child_count, 1);
    // A caller's item without 0x8000 stays the caller's.
    auto* mine = addTreeViewItem(v, root, &caller);
    ASSERT_NE(mine, nullptr);
    // The answer 0 goes with a removal that worked: afterwards only Blatt is left under the root.
    EXPECT_EQ(removeTreeViewElement(v, mine), 0);
    EXPECT_STREQ(caller.text, "x");
    EXPECT_EQ(noOfTreeViewElementChildren(root), 1);
}

// The handler gets null as first argument and so has to reach the ancestors from the element
// alone. The last argument is the flag to toggle: 1 checks or unchecks with propagation, 2 opens
// or closes, and 8 is not handled and gives 0.
TEST(TreeViewState, ToggleAndRecount) {
    ViewPtr v;
    auto* r = v.add(nullptr, "r");
    auto* a = v.add(r, "a");
    auto* a1 = v.add(a, "a1");
    auto* a2 = v.add(a, "a2");
    auto* b = v.add(r, "b");
    // Checking a checks its subtree; r becomes partly checked.
    EXPECT_EQ(Default_TreeView_Check_Event_Fct(nullptr, a, 1), -1);
    EXPECT_EQ(state(a1), TV_CHECKED);
    EXPECT_EQ(state(a2), TV_CHECKED);
    EXPECT_EQ(state(r), TV_PARTLY);
    // Checking b completes r.
    Default_TreeView_Check_Event_Fct(nullptr, b, 1);
    EXPECT_EQ(state(r), TV_CHECKED);
    // Unchecking a1 leaves a and r checked but partly.
    Default_TreeView_Check_Event_Fct(nullptr, a1, 1);
    EXPECT_EQ(state(a), TV_CHECKED | TV_PARTLY);
    EXPECT_EQ(state(r), TV_CHECKED | TV_PARTLY);
    // Unchecking the root clears everything; the root result tells -3.
    EXPECT_EQ(Default_TreeView_Check_Event_Fct(nullptr, r, 1), -3);
    // Before that toggle r stood at 0x5. Its 0x1 alone sets the direction, so a checked but partly
    // marked element is cleared with its subtree instead of being completed.
    for (auto* e : {r, a, a1, a2, b})
        EXPECT_EQ(state(e), 0);
    // The recount: a1 checked by hand, then the partial marks follow.
    a1->item->flags |= TV_CHECKED;
    // Setting the flag by hand bypasses the propagation, so a and r are out of date until the
    // recount. Toggling a1 instead would have given 0x4 to both a and r; the recount gives it to a
    // only.
    EXPECT_EQ(updateTreeViewState(v), 0);
    EXPECT_EQ(state(a), TV_PARTLY);
    // The recount looks at the children's 0x1 only: a is partly checked
    // without 0x1, so r counts no checked child.
    EXPECT_EQ(state(r), 0);
    // A lone root.
    ViewPtr lone;
    lone.add(nullptr, "allein", TV_CHECKED);
    // A wrong depth on purpose: the recount must compute the value anew and not just raise it when
    // a larger one turns up.
    lone->depth = 5;
    EXPECT_EQ(updateTreeViewState(lone), 1);
    EXPECT_EQ(lone->depth, 1);
    EXPECT_EQ(lone->element_count, 1);
    EXPECT_EQ(lone->largest_child_count, 0);
    EXPECT_EQ(state(lone->root), TV_CHECKED);
    EXPECT_EQ(updateTreeViewState(nullptr), 0);
    // A lone element's toggle tells 1; the open bit toggles with -3.
    EXPECT_EQ(Default_TreeView_Check_Event_Fct(nullptr, lone->root, 1), 1);
    EXPECT_EQ(Default_TreeView_Check_Event_Fct(nullptr, a, 2), -3);
    EXPECT_TRUE(a->item->flags & TV_OPEN);
    EXPECT_EQ(Default_TreeView_Check_Event_Fct(nullptr, a, 8), 0);
}

// ---- random trees against a plain implementation ---------------------------------------

// The rules as written, looking at all children every time.
struct Plain {
    // Nodes refer to each other by index, with -1 as the root's parent, because push_back may move
    // the vector's contents and would leave pointers dangling.
    struct Node {
        int parent;
        std::vector<int> children;
        int flags;
    };
    // The index is the order of adding, the same as in the test's list of elements, so both trees
    // can be compared position by position.
    std::vector<Node> n;
    // Fully checked means 0x1 without 0x4: 1 and 3 qualify, 4 and 5 do not.
    static bool full(int f) { return (f & 5) == 1; }
    // Keeps a 0x1 that is already there, so 0x1 becomes 0x5. It may stop at the first ancestor
    // with 0x4, because whoever has 0x4 has only ancestors with 0x4; the other methods keep that
    // rule.
    void partly_up(int p) {
        for (; p >= 0 && !(n[p].flags & 4); p = n[p].parent)
            n[p].flags |= 4;
    }
    // Expects the child's flags to be set already. As long as all children are full, the parent
    // becomes full and the climb goes on; the first parent with a child that is not full turns it
    // into partial marks from there upwards.
    void checked_up(int p) {
        while (p >= 0) {
            bool all = true;
            for (int c : n[p].children)
                all = all && full(n[c].flags);
            if (!all) return partly_up(p);
            // This parent was full before and stays so; nothing changes for its ancestors.
            if (full(n[p].flags)) return;
            n[p].flags = (n[p].flags | 1) & ~4;
            p = n[p].parent;
        }
    }
    // The counterpart for a child that lost its mark or came without 0x1. A parent with any marked
    // child left becomes partly checked; one with none loses both marks, and its own parent is
    // looked at next.
    void unchecked_up(int p) {
        while (p >= 0) {
            bool some = false;
            for (int c : n[p].children)
                some = some || (n[c].flags & 5);
            if (some) return partly_up(p);
            if (!(n[p].flags & 5)) return;
            n[p].flags &= ~5;
            p = n[p].parent;
        }
    }
    // The new node must be in its parent's list before the climb, which judges by the children.
    // Only 0x1 selects the climb: flags 5 go to checked_up, where 5 is not full, and flags 4 to
    // unchecked_up, where 4 counts as marked; both end in partial marks above.
    void add(int parent, int flags) {
        n.push_back({parent, {}, flags});
        int me = int(n.size()) - 1;
        if (parent < 0) return;
        n[parent].children.push_back(me);
        if (flags & 1)
            checked_up(parent);
        else
            unchecked_up(parent);
    }
    void subtree(int e, const std::function<void(int)>& f) {
        f(e);
        for (int c : n[e].children)
            subtree(c, f);
    }
    // Changes the subtree first and the ancestors afterwards, since the climb reads the new flags.
    // An element with 0x4 alone is not checked, so its toggle checks the whole subtree.
    void toggle(int e) {
        if (n[e].flags & 1) {
            subtree(e, [&](int x) { n[x].flags &= ~5; });
            unchecked_up(n[e].parent);
        } else {
            subtree(e, [&](int x) { n[x].flags = (n[x].flags | 1) & ~4; });
            checked_up(n[e].parent);
        }
    }
};

// The fixed seed makes a failing round repeatable. The raw generator with a remainder gives the
// same sequence with every standard library, which the standard distributions do not promise.
TEST(TreeViewRandom, FlagsFollowThePlainRules) {
    std::mt19937 rng(2811);
    for (int round = 0; round < 40; ++round) {
        ViewPtr v;
        Plain plain;
        std::vector<TREEVIEW_ELEMENT*> elements;
        // ASSERT_EQ leaves only this lambda, not the test, so the steps go on after a mismatch and
        // the first reported one is the one to look at.
        auto compare = [&](const char* after) {
            for (size_t i = 0; i < elements.size(); ++i)
                ASSERT_EQ(state(elements[i]), plain.n[i].flags & 5)
                    << "round " << round << " element " << i << " after " << after;
        };
        // Covers the four combinations of 0x1 and 0x4, also children that arrive with a partial
        // mark but have no children themselves.
        const int flag_choices[] = {0, 1, 4, 5};
        int first = flag_choices[rng() % 4];
        elements.push_back(v.add(nullptr, "r", first));
        plain.add(-1, first);
        for (int step = 0; step < 120; ++step) {
            // About one step in three toggles, the others add, so a round ends with roughly 80
            // elements.
            if (rng() % 3 == 0) {
                int e = int(rng() % elements.size());
                Default_TreeView_Check_Event_Fct(nullptr, elements[size_t(e)], 1);
                plain.toggle(e);
                compare("toggle");
            } else {
                int p = int(rng() % elements.size());
                int f = flag_choices[rng() % 4];
                elements.push_back(v.add(elements[size_t(p)], "x", f));
                plain.add(p, f);
                compare("add");
            }
        }
        // The counts the view keeps are those of the children's flags.
        for (auto* e : elements) {
            // A child at 0x4 or 0x5 counts as marked but not as full. Adds and toggles must both
            // have kept the stored counts in step with the flags.
            int n = 0, full = 0, marked = 0;
            for (auto* c = e->first_child; c; c = c->next_sibling, ++n) {
                full += state(c) == TV_CHECKED;
                marked += state(c) != 0;
            }
            EXPECT_EQ((std::array<int, 3>{n, full, marked}),
                      (std::array<int, 3>{e->children, e->full_children, e->marked_children}));
        }
    }
}

// ---- walks, states, searches -------------------------------------------------------------

// Haus > {Dach > {Ziegel, Latten}, Keller}
struct House : ::testing::Test {
    // Elements differ in their first letter, so a walk can be written as a short string. Keller is
    // added last but is still the second child of Haus.
    ViewPtr v;
    TREEVIEW_ELEMENT *haus, *dach, *ziegel, *latten, *keller;
    void SetUp() override {
        haus = v.add(nullptr, "Haus", 0, 1);
        dach = v.add(haus, "Dach", 0, 2);
        ziegel = v.add(dach, "Ziegel", 0, 3);
        latten = v.add(dach, "Latten", 0, 4);
        keller = v.add(haus, "Keller", 0, 5);
    }
    // The callback records the letter and returns 0, meaning no match, so the search runs through
    // the whole tree and ends without a result. The string then shows the full visiting order.
    std::string order(TREEVIEW_ELEMENT* start, bool back) {
        std::string out;
        auto test = [](TREEVIEW_ELEMENT* e, void* d) {
            *static_cast<std::string*>(d) += e->item->text[0];
            return 0;
        };
        if (back)
            searchBackTreeViewElement(v, start, test, &out);
        else
            searchTreeViewElement(v, start, test, &out);
        return out;
    }
};

// A search begins behind its start element and reaches the start last: Z in HDZLK gives LKHDZ.
// Backwards is not the forward order reversed: parents still come before their children, but
// siblings run from last to first, hence HKDLZ.
TEST_F(House, SearchOrderWrapsAround) {
    EXPECT_EQ(order(nullptr, false), "HDZLK");
    EXPECT_EQ(order(ziegel, false), "LKHDZ");
    EXPECT_EQ(order(nullptr, true), "HKDLZ");
    EXPECT_EQ(order(dach, true), "LZHKD");
    // The only match is the start: found in the second pass.
    EXPECT_EQ(searchTreeViewItemID(v, latten, 4), latten);
    EXPECT_EQ(searchTreeViewItemID(v, latten, 5), keller);
    EXPECT_EQ(searchTreeViewItemID(v, nullptr, 9), nullptr);
    EXPECT_EQ(searchTreeViewElement(v, nullptr, nullptr, nullptr), nullptr);
    ViewPtr empty;
    EXPECT_EQ(searchTreeViewItemID(empty, nullptr, 1), nullptr);
}

TEST_F(House, WalkStatesAndLevels) {
    std::vector<std::pair<std::string, int>> seen;
    // Returning 0 stops the walk, which then itself returns 0; a completed walk returns 1. The
    // level counts from the walk's start element as 0, unlike levelOfTreeViewElement, where the
    // root is 1.
    auto visit = [](TREEVIEW_ELEMENT* e, void* d, int level) {
        static_cast<std::vector<std::pair<std::string, int>>*>(d)->push_back(
            {e->item->text, level});
        return std::strcmp(e->item->text, "Latten") != 0 ? 1 : 0;
    };
    // The depth limits the levels below the start: 0 is the start alone, 1 adds its children, -1
    // has no limit. Latten lies on level 2, so the callback's stop is not reached here.
    EXPECT_EQ(applyToTreeViewElements(v, 1, nullptr, visit, &seen), 1);
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, int>>{{"Haus", 0}, {"Dach", 1}, {"Keller", 1}}));
    seen.clear();
    EXPECT_EQ(applyToTreeViewElements(v, -1, dach, visit, &seen), 0); // stopped at Latten
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"Dach", 0}, {"Ziegel", 1}, {"Latten", 1}}));
    EXPECT_EQ(applyToTreeViewElements(v, 0, nullptr, nullptr, nullptr), 0);
    ViewPtr empty;
    // Nothing to visit in an empty view counts as a completed walk.
    EXPECT_EQ(applyToTreeViewElements(empty, 0, nullptr, visit, &seen), 1);

    EXPECT_EQ(setTreeViewItemState(v, 0, dach, TV_OPEN | 0x100), 1);
    EXPECT_EQ(dach->item->flags & 0x102, 0x102);
    EXPECT_EQ(ziegel->item->flags & TV_OPEN, 0);
    EXPECT_EQ(setTreeViewItemState(v, -1, nullptr, TV_OPEN), 1);
    for (auto* e : {haus, dach, ziegel, latten, keller})
        EXPECT_TRUE(e->item->flags & TV_OPEN);
    EXPECT_EQ(clearTreeViewItemState(v, 1, nullptr, TV_OPEN), 1);
    EXPECT_FALSE(haus->item->flags & TV_OPEN);
    EXPECT_TRUE(ziegel->item->flags & TV_OPEN);
    EXPECT_EQ(setTreeViewItemState(nullptr, 0, nullptr, 1), 0);

    // Save, change, restore under a mask.
    ziegel->item->flags |= TV_CHECKED;
    // Ziegel was marked by hand, so the recount must run before the save: it leaves Dach at 0x4
    // and Haus at 0.
    updateTreeViewState(v);
    saveTreeViewElementState(v, TV_CHECKED | TV_PARTLY);
    Default_TreeView_Check_Event_Fct(nullptr, haus, 1);
    ASSERT_EQ(state(latten), TV_CHECKED);
    // Restoring puts the saved bits back as they were and spreads nothing. Otherwise Haus would
    // end with 0x4, because Dach below it is partly checked.
    restoreTreeViewElementState(v, TV_CHECKED | TV_PARTLY);
    EXPECT_EQ(state(ziegel), TV_CHECKED);
    EXPECT_EQ(state(latten), 0);
    EXPECT_EQ(state(dach), TV_PARTLY);
    EXPECT_EQ(state(haus), 0);                  // as the recount left it: Dach has no 0x1
    EXPECT_TRUE(ziegel->item->flags & TV_OPEN); // outside the mask

    EXPECT_EQ(levelOfTreeViewElement(haus), 1);
    EXPECT_EQ(levelOfTreeViewElement(latten), 3);
    EXPECT_EQ(levelOfTreeViewElement(nullptr), 0);
    EXPECT_EQ(noOfTreeViewElementChildren(dach), 2);
    EXPECT_EQ(getTreeViewElementAtPosition(v, 0), nullptr);
    EXPECT_EQ(getTreeViewElementAtPosition(v, 1), nullptr); // never laid out
}

// The size includes the terminator. The path is kept from its end, and dots fill what is left in
// front: size 14 holds 13 characters, "\\Dach\\Ziegel" takes 12, one dot remains. If even the last
// label does not fit, as with size 6, dots fill all five places.
TEST_F(House, Paths) {
    const struct {
        int size;
        const char* sep;
        const char* want;
    } cases[] = {
        {17, nullptr, "Haus\\Dach\\Ziegel"},
        {14, nullptr, ".\\Dach\\Ziegel"},
        {13, nullptr, "\\Dach\\Ziegel"},
        {12, nullptr, "Dach\\Ziegel"},
        {7, nullptr, "Ziegel"},
        {6, nullptr, "....."},
        {21, " / ", "Haus / Dach / Ziegel"},
        {1, nullptr, ""},
    };
    for (const auto& c : cases) {
        char buf[40];
        // The filler shows how far the function writes: the terminator must sit in the last place
        // allowed and the byte behind it must be untouched. The buffer is larger than the largest
        // size, 21, so that byte exists.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(getTreeViewElementPath(ziegel, buf, c.size, c.sep), c.want) << c.size;
        EXPECT_EQ(buf[c.size - 1], '\0') << c.size;
        EXPECT_EQ(buf[c.size], 'x') << c.size;
    }
    char buf[4] = "abc";
    EXPECT_STREQ(getTreeViewElementPath(nullptr, buf, 4, nullptr), "");
    EXPECT_EQ(getTreeViewElementPath(ziegel, nullptr, 4, nullptr), nullptr);
    EXPECT_EQ(getTreeViewElementPath(ziegel, buf, 0, nullptr), nullptr);
}

TEST(TreeViewSort, DefaultOrderAndOwnComparison) {
    ViewPtr v;
    auto* r = v.add(nullptr, "r");
    v.add(r, "b");
    v.add(r, "A", TV_LEAF);
    auto* a = v.add(r, "a");
    v.add(a, "z");
    v.add(a, "y");
    EXPECT_EQ(sortTreeViewElements(v, 0, nullptr, nullptr, nullptr), 1);
    // Elements without TV_LEAF come before leaves, and case is ignored within a group. The flag
    // decides and not the number of children: b has none and still precedes A.
    EXPECT_EQ(child_labels(r), (std::vector<std::string>{"a", "b", "A"}));
    EXPECT_EQ(child_labels(a), (std::vector<std::string>{"z", "y"})); // depth 0
    EXPECT_EQ(sortTreeViewElements(v, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(child_labels(a), (std::vector<std::string>{"y", "z"}));
    // Appending after a sort goes behind the new last child.
    v.add(r, "c");
    EXPECT_EQ(child_labels(r), (std::vector<std::string>{"a", "b", "A", "c"}));
    // Reverse order with the caller's comparison and data.
    int calls = 0;
    auto reverse = [](TREEVIEW_ELEMENT* x, TREEVIEW_ELEMENT* y, void* d) {
        ++*static_cast<int*>(d);
        return std::strcmp(y->item->text, x->item->text);
    };
    EXPECT_EQ(sortTreeViewElements(v, 0, r, reverse, &calls), 1);
    EXPECT_GT(calls, 0);
    // The caller's comparison replaces the default entirely: the leaf flag no longer counts, and A
    // comes last only because its byte is the smallest.
    EXPECT_EQ(child_labels(r), (std::vector<std::string>{"c", "b", "a", "A"}));
    EXPECT_EQ(sortTreeViewElements(nullptr, 0, nullptr, nullptr, nullptr), 0);
}

TEST(TreeViewSort, CaseFoldsAsciiOnly) {
    ViewPtr v;
    auto* r = v.add(nullptr, "r");
    // The literal is split because a is a hex digit and would otherwise become part of the escape.
    v.add(r, "\x8E"
             "a"); // Ä in code page 850
    v.add(r, "\x84"
             "b"); // ä
    v.add(r, "Ab");
    v.add(r, "aa");
    sortTreeViewElements(v, 0, nullptr, nullptr, nullptr);
    // "Ab" behind "aa" shows that ASCII case is folded. The bytes 0x84 and 0x8E are not folded,
    // else the second letter would decide and put Äa first. They sort behind the ASCII letters, so
    // bytes compare as unsigned.
    EXPECT_EQ(child_labels(r), (std::vector<std::string>{"aa", "Ab",
                                                         "\x84"
                                                         "b",
                                                         "\x8E"
                                                         "a"}));
}

// The children stand in a different order in the two trees, so pairing by position would mix up
// Dach and Keller.
TEST(TreeViewCopyState, PairsByLabelAndRecounts) {
    ViewPtr from, to;
    auto* f = from.add(nullptr, "Haus", TV_OPEN);
    from.add(f, "Dach", TV_CHECKED | TV_OPEN);
    from.add(f, "Keller");
    auto* t = to.add(nullptr, "Haus");
    auto* tk = to.add(t, "Keller", TV_CHECKED);
    auto* td = to.add(t, "Dach");
    auto* tx = to.add(t, "Garage", TV_CHECKED);
    // Afterwards Dach and Garage have 0x1 and Keller has not, two of three children, which is why
    // the recount marks Haus partly.
    EXPECT_EQ(copyTreeViewState(to, -1, nullptr, from, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(td->item->flags & 3, TV_CHECKED | TV_OPEN);
    EXPECT_EQ(tk->item->flags & 3, 0);
    EXPECT_EQ(tx->item->flags & 3, TV_CHECKED); // no partner
    // Haus took 0x1 and 0x2 from its partner; the recount adds 0x4.
    EXPECT_EQ(t->item->flags & 7, TV_CHECKED | TV_OPEN | TV_PARTLY);
    // Onto itself: nothing changes.
    int before = tk->item->flags;
    EXPECT_EQ(copyTreeViewState(to, -1, nullptr, to, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(tk->item->flags, before);
    EXPECT_EQ(copyTreeViewState(nullptr, -1, nullptr, from, -1, nullptr, nullptr, nullptr), 0);
}

} // namespace
