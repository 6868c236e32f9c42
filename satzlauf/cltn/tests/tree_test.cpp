// TreeBase against a std::map oracle, cursor upkeep, copies, StrMap and
// StrTranslation.
#include "cltn_test_util.h"

#include <gtest/gtest.h>

#include "cltn/blockpool.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace {

// Returns the elements in tree order as integers, so tests can compare a whole tree with one
// vector. The callback captures nothing and gets the vector through the data pointer; it answers 1
// so that the walk goes on.
std::vector<intptr_t> contents(TreeBase& t)
{
    std::vector<intptr_t> v;
    t.Apply([](void* e, void* d) -> int { static_cast<std::vector<intptr_t>*>(d)->push_back(V(e)); return 1; }, &v);
    return v;
}

// Every step is done on the tree and on a std::set, then structure, count, full order and both
// ends are compared. ASSERT stops at the first step that breaks something, and the step number and
// seed lead back to it.
TEST(TreeBase, RandomAddRemoveMatchesAnOracleAfterEveryStep)
{
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        Counting::reset();
        std::mt19937 rng(seed);
        // Keys start at 1 because an element is its number held in a pointer: 0 would look the
        // same as the null that First and Last answer for an empty tree.
        std::uniform_int_distribution<int> key(1, 300);
        TreeBase t(Counting::funcs());
        std::set<intptr_t> oracle;
        std::vector<intptr_t> disposed;
        for (int step = 0; step < 3000; ++step) {
            intptr_t k = key(rng);
            // About two additions for one removal. With 300 possible keys over 3000 steps, many
            // additions meet a key already present and many removals one that is absent, so the
            // refusing paths run too.
            if (rng() % 3) {
                void* added = t.Add(E(k));
                // A null answer from Add means the key was refused as a duplicate, which is when
                // set::insert reports false in second.
                EXPECT_EQ(added != nullptr, oracle.insert(k).second);
            } else {
                void* removed = t.Remove(E(k));
                EXPECT_EQ(removed != nullptr, oracle.erase(k) == 1);
                if (removed)
                    disposed.push_back(k);
            }
            ASSERT_TRUE(TreeValid(t)) << "step " << step;
            ASSERT_EQ(t.Count(), int(oracle.size()));
            ASSERT_EQ(contents(t), std::vector<intptr_t>(oracle.begin(), oracle.end()));
            ASSERT_EQ(V(t.First()), oracle.empty() ? 0 : *oracle.begin());
            ASSERT_EQ(V(t.Last()), oracle.empty() ? 0 : *oracle.rbegin());
        }
        // Each removed element was disposed once per removal.
        std::map<intptr_t, int> want;
        // A key can be added and removed several times in one run, so removals are counted per key
        // instead of being collected in a set.
        for (intptr_t k : disposed)
            ++want[k];
        // Has to come before the drain below, whose removals would add disposals that want does
        // not hold.
        EXPECT_EQ(Counting::disposed(), want);
        // RemoveFirst / RemoveLast keep the tree valid down to empty.
        while (!t.IsEmpty()) {
            // Both dereferences need a non-empty oracle; the loop condition gives that, because
            // tree and oracle held the same elements after the last step.
            intptr_t f = *oracle.begin(), l = *oracle.rbegin();
            // Each removal flips the parity of the size, so the two ends take turns: odd sizes
            // lose the first element, even sizes the last. At size 1 first and last are the same
            // element.
            if (oracle.size() % 2) {
                EXPECT_EQ(V(t.RemoveFirst()), f);
                oracle.erase(f);
            } else {
                EXPECT_EQ(V(t.RemoveLast()), l);
                oracle.erase(l);
            }
            ASSERT_TRUE(TreeValid(t));
        }
        EXPECT_EQ(t.RemoveFirst(), nullptr);
        EXPECT_EQ(t.root, nullptr);
        EXPECT_EQ(t.first, nullptr);
    }
}

// Pins down the cost of sorted input by counting calls of the compare function; a descent through
// the tree for each key would give far larger numbers.
TEST(TreeBase, SortedInsertionComparesOnlyWithFirstAndLast)
{
    const int n = 1000;
    Counting::reset();
    TreeBase up(Counting::funcs());
    for (int i = 1; i <= n; ++i)
        up.Add(E(i));
    // The first key meets an empty tree and costs nothing. Each later one is compared with the
    // first element, then with the last, and goes behind it: 2 * 999 = 1998 for n = 1000.
    EXPECT_EQ(Counting::compares(), 2L * (n - 1));
    EXPECT_TRUE(TreeValid(up));
    // Height within the AVL bound (about 1.44 log2 n).
    int h = 0;
    // Counts the nodes from the smallest element up to the root, a path no longer than the height.
    // For 1000 elements 1.44 * 9.97 is about 14.4, hence the limit of 15.
    for (TreeNode* p = up.first; p; p = p->parent)
        ++h;
    EXPECT_LE(h, 15);

    Counting::reset();
    TreeBase down(Counting::funcs());
    for (int i = n; i >= 1; --i)
        down.Add(E(i));
    // A descending key is already smaller than the first element, so one comparison settles it:
    // 999 in all.
    EXPECT_EQ(Counting::compares(), long(n - 1));
    EXPECT_TRUE(TreeValid(down));
    Counting::reset();
}

// Uses each way an element can leave: Remove, removal at a cursor, RemoveFirst, RemoveLast,
// RemoveAll and the destructor. The counters are reset between the groups so that a disposal is
// charged to the right one.
TEST(TreeBase, EachElementDisposedExactlyOnceOnEveryWayOut)
{
    Counting::reset();
    {
        TreeBase t(Counting::funcs());
        for (int i = 1; i <= 20; ++i)
            t.Add(E(i));
        EXPECT_EQ(t.Add(E(5)), nullptr); // refused: stays with the caller
        t.Remove(E(3));
        {
            // The guard starts on the first element, 1; Next moves it to 2, and that is what
            // Remove takes out.
            CursorGuard g(t);
            g.Next();
            g.Remove(); // 2
        }
        t.RemoveFirst(); // 1
        t.RemoveLast();  // 20
        // 5 is missing from this list: the refused second Add(5) must not have disposed the
        // element the tree still holds.
        Counting::expect_each_once({2, 3, 1, 20});
        Counting::reset();
        t.RemoveAll();
        std::vector<intptr_t> rest;
        // What the four removals left of 1 to 20: the sixteen elements 4 to 19.
        for (int i = 4; i <= 19; ++i)
            rest.push_back(i);
        Counting::expect_each_once(rest);
        Counting::reset();
        // Ten fresh elements after the reset, so the check behind the block sees the destructor's
        // disposals alone.
        for (int i = 100; i < 110; ++i)
            t.Add(E(i));
    } // destructor
    Counting::expect_each_once({100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
    Counting::reset();
}

// Several cursors stand on one tree while elements go. Each must end on a live element or past the
// end, and its remembered previous element must be corrected as well.
TEST(TreeCursors, CursorOnARemovedElementMovesToItsSuccessor)
{
    TreeBase t;
    for (int i = 10; i <= 100; i += 10)
        t.Add(E(i));
    // A new guard stands on the first element. on10 is never moved, so it shows what happens to a
    // cursor that only the tree's changes affect.
    CursorGuard on40(t), on100(t), past(t), on10(t);
    while (V(on40.Current()) != 40)
        on40.Next();
    while (V(on100.Current()) != 100)
        on100.Next();
    // Last puts the cursor behind the last element, not on it: Current is then empty and PeekPrev
    // is 100.
    past.Last();
    t.Remove(E(40));
    EXPECT_EQ(V(on40.Current()), 50);
    // The cursor is now on 50, and its previous element is 30, not the removed 40.
    EXPECT_EQ(V(on40.PeekPrev()), 30);
    t.Remove(E(100)); // last element: its cursor goes past the end
    EXPECT_TRUE(on100.AtEnd());
    EXPECT_EQ(V(on100.Prev()), 90);
    EXPECT_TRUE(past.AtEnd());
    // past did not stand on 100 but remembered it as its previous element, so removing 100 has to
    // change that to 90.
    EXPECT_EQ(V(past.PeekPrev()), 90);
    // A node with two children (the root) leaves: its cursor follows the successor.
    intptr_t rootKey = V(t.root->elem);
    CursorGuard onRoot(t);
    while (V(onRoot.Current()) != rootKey)
        onRoot.Next();
    // The in-order successor is the leftmost node of the right subtree. Eight elements are left
    // here, so the balanced root has a right child to start from.
    TreeNode* succ = t.root->right;
    while (succ->left)
        succ = succ->left;
    // Key values are noted before the removal, since afterwards the nodes may be gone or sit
    // elsewhere.
    intptr_t succKey = V(succ->elem);
    t.Remove(E(rootKey));
    EXPECT_EQ(V(onRoot.Current()), succKey);
    EXPECT_TRUE(TreeValid(t));
    // Adding into an empty tree puts every cursor on the new element.
    t.RemoveAll();
    EXPECT_TRUE(on10.AtEnd());
    t.Add(E(7));
    EXPECT_EQ(V(on10.Current()), 7);
    EXPECT_EQ(V(past.Current()), 7);
    // Removing the only element resets everything.
    t.Remove(E(7));
    EXPECT_EQ(t.root, nullptr);
    EXPECT_EQ(t.last, nullptr);
    EXPECT_TRUE(on10.AtEnd());
    EXPECT_EQ(on10.Prev(), nullptr);
}

// Next answers the element under the cursor and then advances; Prev steps back and answers the
// element it reaches. The same five elements therefore come out in both directions, with null
// ending each loop.
TEST(TreeCursors, WalkBothWaysAndRemoveBehindTheCursor)
{
    TreeBase t;
    for (int i = 1; i <= 5; ++i)
        t.Add(E(i));
    CursorGuard g(t);
    EXPECT_TRUE(g.AtFirst());
    EXPECT_EQ(g.Prev(), nullptr);
    std::vector<intptr_t> fwd, back;
    while (void* e = g.Next())
        fwd.push_back(V(e));
    EXPECT_TRUE(g.AtEnd());
    while (void* e = g.Prev())
        back.push_back(V(e));
    EXPECT_EQ(fwd, (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(back, (std::vector<intptr_t>{5, 4, 3, 2, 1}));
    // The backward loop left the cursor on 1, so two steps bring it to 3.
    g.Next();
    g.Next(); // on 3, 2 remembered
    // RemovePrev takes the element before the cursor and leaves the cursor where it is; the
    // remembered previous element falls back from 2 to 1.
    EXPECT_EQ(V(g.RemovePrev()), 2);
    EXPECT_EQ(V(g.Current()), 3);
    EXPECT_EQ(V(g.PeekPrev()), 1);
    g.Last();
    // Past the end the previous element is the last one, so 5 goes and 1, 3, 4 remain.
    EXPECT_EQ(V(g.RemovePrev()), 5);
    EXPECT_EQ(contents(t), (std::vector<intptr_t>{1, 3, 4}));
    EXPECT_TRUE(TreeValid(t));
}

// Table of keyed searches from a cursor over 10, 20, 30, 40, 50. Each case checks the answer and
// where the cursor stands afterwards, because a miss may move it too.
TEST(TreeCursors, FindNextAndFindPrevPositions)
{
    TreeBase t;
    for (int i = 10; i <= 50; i += 10)
        t.Add(E(i));
    struct Case {
        const char* what;
        int start;      // steps of Next from the first element; -1: CursorLast
        intptr_t key;
        bool forward;
        intptr_t answer; // 0 = none
        intptr_t current; // element at the cursor afterwards, 0 = past the end
    };
    // Example of the first case: the cursor starts on 10, the search for 25 passes 20 and stops on
    // 30, the first greater key, and answers nothing. A start of 3 means three steps from 10, thus
    // 40.
    const Case cases[] = {
        {"between two keys: none, cursor on the next greater", 0, 25, true, 0, 30},
        {"the largest key: answered, cursor past the end", 0, 50, true, 50, 0},
        {"the current key: answered, cursor advanced", 2, 30, true, 30, 40},
        {"a key behind the cursor: none, cursor stays", 3, 20, true, 0, 40},
        {"beyond the largest: none, past the end", 1, 99, true, 0, 0},
        {"a key in the middle: cursor after it", 0, 40, true, 40, 50},
        {"backwards onto the previous element", -1, 50, false, 50, 50},
        {"backwards to the first element", -1, 10, false, 10, 10},
        {"backwards below the first: none, on the first", 3, 5, false, 0, 10},
        {"backwards between keys: none, on the next greater", -1, 25, false, 0, 30},
        {"backwards, key ahead of the cursor: none, stays", 1, 40, false, 0, 20},
        {"backwards from the first element: none", 0, 10, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh guard for each case, so that no start position depends on the case before it.
        CursorGuard g(t);
        if (c.start < 0)
            g.Last();
        for (int i = 0; i < c.start; ++i)
            g.Next();
        void* got = c.forward ? g.FindNext(E(c.key)) : g.FindPrev(E(c.key));
        EXPECT_EQ(V(got), c.answer);
        EXPECT_EQ(V(g.Current()), c.current);
    }
    // After a miss the following Next answers the element the cursor stands on.
    CursorGuard g(t);
    EXPECT_EQ(g.FindNext(E(35)), nullptr);
    EXPECT_EQ(V(g.Next()), 40);
}

// A copy function may answer null to keep an element out of the clone. The clone must then still
// be ordered and balanced, even if the original's root or a run of neighbours is missing.
TEST(TreeBase, CloneCopiesInOrderAndStaysValidWhenCopiesAreRefused)
{
    // Static because the copy function is a captureless lambda turned into a plain function
    // pointer: it cannot capture a local, but it can name a static one.
    static std::set<intptr_t> refuse;
    ElemFuncs f;
    Make_Elem_Funcs(&f, nullptr,
                    {Elem_Pair(ELEM_COPYONCOPY,
                               +[](void* e) -> void* { return refuse.count(V(e)) ? nullptr : e; }),
                     Elem_Pairs_End});
    TreeBase t(&f);
    for (int i = 1; i <= 40; ++i)
        t.Add(E(i));
    refuse.clear();
    std::unique_ptr<TreeBase> same(static_cast<TreeBase*>(t.Clone()));
    EXPECT_TRUE(TreeValid(*same));
    // With nothing refused the copy function returns the element itself, so both trees hold the
    // same pointers and compare equal.
    EXPECT_EQ(contents(*same), contents(t));
    // The clone shares the function table by pointer, so f has to outlive both trees.
    EXPECT_EQ(same->elemFuncs, &f);
    EXPECT_EQ(same->guards, nullptr);
    // Refusing the root's element and a whole side's worth of others.
    refuse = {V(t.root->elem), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::unique_ptr<TreeBase> holes(static_cast<TreeBase*>(t.Clone()));
    EXPECT_TRUE(TreeValid(*holes));
    std::vector<intptr_t> want;
    for (int i = 1; i <= 40; ++i)
        if (!refuse.count(i))
            want.push_back(i);
    EXPECT_EQ(contents(*holes), want);
    TreeBase empty;
    std::unique_ptr<TreeBase> none(static_cast<TreeBase*>(empty.Clone()));
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->root, nullptr);
}

// FindBy and the Seek calls take a three-way order function called with element and data, and it
// must agree with the tree's own order. The Scan calls take a yes/no test instead.
TEST(TreeBase, SeekAndFindByUseTheGivenOrderFunction)
{
    TreeBase t;
    for (int i = 2; i <= 20; i += 2)
        t.Add(E(i));
    auto cmp = [](void* e, void* d) -> int {
        intptr_t a = V(e), b = *static_cast<intptr_t*>(d);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    intptr_t k = 14, miss = 15;
    EXPECT_EQ(V(t.FindBy(cmp, &k)), 14);
    EXPECT_EQ(t.FindBy(cmp, &miss), nullptr);
    CursorGuard g(t);
    // Seeking forward from the first element answers 14 and leaves the cursor behind it, on 16.
    // Seeking back then finds 14 as the previous element and stops on it.
    EXPECT_EQ(V(t.CursorSeekNext(g.cursor, cmp, &k)), 14);
    EXPECT_EQ(V(g.Current()), 16);
    EXPECT_EQ(V(t.CursorSeekPrev(g.cursor, cmp, &k)), 14);
    EXPECT_EQ(V(g.Current()), 14);
    auto big = [](void* e, void*) -> int { return V(e) > 15; };
    g.First();
    // Of the even numbers 2 to 20, 16 is the first above 15 going forward; below, 4 is the first
    // under 5 coming from the end.
    EXPECT_EQ(V(t.CursorScanNext(g.cursor, big, nullptr)), 16);
    g.Last();
    auto small = [](void* e, void*) -> int { return V(e) < 5; };
    EXPECT_EQ(V(t.CursorScanPrev(g.cursor, small, nullptr)), 4);
}

// Trees refuse to be stored or loaded. Text streams report this through badbit; a std::streambuf
// has no state bits, so the object form reports it through Obj_Stream_Ok, which is shared and
// therefore reset before and after.
TEST(TreeBase, HasNoStoredForm)
{
    Cltn_Startup();
    Obj_Stream_Reset();
    StrTranslation st;
    StrTranslation_Add(&st, "k", nullptr);
    std::ostringstream out;
    st.WriteText(out);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(out.bad());
    std::istringstream in("x");
    // The failed read still has its effect on the target: the entry "k" is gone and the element
    // functions are the plain ones.
    st.ReadText(in);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(st.Count(), 0);
    EXPECT_EQ(st.elemFuncs, Plain_Elem_Funcs); // now a plain TreeBase
    std::stringbuf buf;
    st.WriteObject(buf);
    EXPECT_FALSE(Obj_Stream_Ok());
    Obj_Stream_Reset();
    std::istringstream again("y");
    EXPECT_EQ(New_TreeBase_From_Text(again), nullptr);
    EXPECT_TRUE(again.bad());
}

// ---- StrMap / StrTranslation ----

TEST(StrTranslation, FourOperations)
{
    // Values are told apart by address: the map stores the pointers and leaves the integers alone.
    StrTranslation st;
    int v1 = 1, v2 = 2, v3 = 3;
    EXPECT_EQ(StrTranslation_Add(&st, "beta", &v1), 1);
    EXPECT_EQ(StrTranslation_Add(&st, "beta", &v2), 0); // first value stays
    EXPECT_EQ(StrTranslation_Find(&st, "beta"), &v1);
    EXPECT_EQ(StrTranslation_Add(&st, "Beta", &v2), 1); // case-sensitive
    EXPECT_EQ(StrTranslation_Add(&st, "\x84rger", &v3), 1); // CP850 "ärger": byte 0x84 sorts last
    EXPECT_EQ(StrTranslation_Add(&st, "", &v3), 1);
    EXPECT_EQ(StrTranslation_Find(&st, "BETA"), nullptr);
    EXPECT_TRUE(TreeValid(st));

    std::vector<std::string> keys;
    // A walk that visits every entry answers 1, one that was stopped answers 0.
    EXPECT_EQ(StrTranslation_For_Each(
                  &st,
                  [](const char* k, void*, void* d) -> int {
                      static_cast<std::vector<std::string>*>(d)->push_back(k);
                      return 1;
                  },
                  &keys),
              1);
    // Byte order: the empty key first, then 'B' (0x42), 'b' (0x62) and 0x84.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "Beta", "beta", "\x84rger"}));

    int calls = 0;
    EXPECT_EQ(StrTranslation_For_Each(
                  &st, [](const char*, void*, void* d) -> int { return ++*static_cast<int*>(d) == 1 ? 0x100 : 1; },
                  &calls),
              0); // the low byte of 0x100 is 0: stop after the first call
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(StrTranslation_Remove(&st, "nope"), nullptr);
    EXPECT_EQ(StrTranslation_Remove(&st, "beta"), &v1);
    EXPECT_EQ(v1, 1); // the value is never freed
    EXPECT_EQ(StrTranslation_Find(&st, "beta"), nullptr);
    // Four keys were accepted, "beta", "Beta", the one with 0x84 and the empty one; one was
    // removed.
    EXPECT_EQ(st.Count(), 3);

    StrTranslation empty;
    calls = 0;
    // With no entries the callback is not called, and the walk counts as complete.
    EXPECT_EQ(StrTranslation_For_Each(&empty, [](const char*, void*, void* d) -> int { return ++*static_cast<int*>(d); }, &calls), 1);
    EXPECT_EQ(calls, 0);
}

// The look-up walks in the order the insertion made: keys that are prefixes
// of each other and bytes above 0x7F (unsigned, as strcmp orders them) are
// found, and the keys between them are not, also through the generic
// TreeBase interface.
TEST(StrTranslation, LookUpFollowsTheInsertionOrder)
{
    std::vector<std::string> present = {"", "b", "be", "beta", "betas", "Beta", "\x84rger", "\x84", "a\xFF",
                                        "a\x7F", "z", "zz\x81", "Last", "Lastfall", "Lastfall 2"};
    // Each of these falls between or beside present keys: "bet" between "be" and "beta", "a\x80"
    // between "a\x7F" and "a\xFF". A comparison with signed bytes would put 0x80 before 0x7F and
    // go down the wrong side.
    const std::vector<std::string> absent = {"a", "bet", "betas ", "betA", "\x84r", "\x85", "a\x80", "a\x7E",
                                             "zz", "zz\x82", "Lastfal", "Lastfall 1", "\xFF"};
    // Shuffled with a fixed seed, so that the tree does not grow from a hand-sorted list.
    std::mt19937 rng(7);
    std::shuffle(present.begin(), present.end(), rng);
    StrTranslation st;
    // The address of values[i] identifies key i. The vector keeps its size from here on, so the
    // addresses stay valid.
    std::vector<int> values(present.size());
    for (size_t i = 0; i < present.size(); ++i)
        ASSERT_EQ(StrTranslation_Add(&st, present[i].c_str(), &values[i]), 1) << i;
    ASSERT_TRUE(TreeValid(st));
    TreeBase& generic = st;
    for (size_t i = 0; i < present.size(); ++i) {
        EXPECT_EQ(StrTranslation_Find(&st, present[i].c_str()), &values[i]) << i;
        EXPECT_NE(generic.Find(present[i].c_str()), nullptr) << i;
    }
    for (const std::string& k : absent) {
        EXPECT_EQ(StrTranslation_Find(&st, k.c_str()), nullptr) << k;
        EXPECT_EQ(generic.Occurrences(k.c_str()), 0) << k;
        EXPECT_EQ(StrTranslation_Remove(&st, k.c_str()), nullptr) << k;
    }
    for (size_t i = 0; i < present.size(); i += 2)
        EXPECT_EQ(StrTranslation_Remove(&st, present[i].c_str()), &values[i]) << i;
    // The 8 keys with even index were removed, the 7 with odd index must still be found with their
    // own values.
    for (size_t i = 0; i < present.size(); ++i)
        EXPECT_EQ(StrTranslation_Find(&st, present[i].c_str()), i % 2 ? &values[i] : nullptr) << i;
    EXPECT_TRUE(TreeValid(st));
}
// The same node with the same balance at every place of two trees.
bool same_shape(const TreeNode* a, const TreeNode* b)
{
    // If either side is missing, the shapes agree only when both are.
    if (!a || !b)
        return a == b;
    // Keys are compared by content, because each tree owns its own copies at different addresses.
    return std::strcmp(static_cast<StrMapEntry*>(a->elem)->key, static_cast<StrMapEntry*>(b->elem)->key) == 0 &&
           a->balance == b->balance && same_shape(a->left, b->left) && same_shape(a->right, b->right);
}

// A StrMap compares keys in its own loop; a TreeBase with the StrMap's
// element functions asks them for every comparison. Both must grow the
// same tree from the same additions, whatever the keys: shared prefixes,
// bytes above 0x7F, the empty key, duplicates refused, removals between.
TEST(StrTranslation, AddingBuildsTheTreeTheElementFunctionsBuild)
{
    std::mt19937 rng(3);
    // Eight bytes from both sides of 0x7F; rng() % 8 does not reach the terminating zero, so no
    // key gets an embedded one.
    const char alphabet[] = "abAB\x7f\x80\xfe\xff";
    auto key = [&] {
        // Lengths 0 to 5 from few letters, so that duplicates, shared prefixes and the empty key
        // keep turning up.
        std::string s(rng() % 6, ' ');
        for (char& c : s)
            c = alphabet[rng() % 8];
        return s;
    };
    StrTranslation fast;
    TreeBase generic(StrMap_Elem_Funcs);
    std::map<std::string, int, std::less<>> oracle; // std::string orders bytes unsigned, as strcmp
    for (int step = 0; step < 3000; ++step) {
        std::string k = key();
        // One step in five removes, the other four add.
        if (step % 5 == 4) {
            EXPECT_EQ(StrTranslation_Remove(&fast, k.c_str()) != nullptr, oracle.erase(k) == 1) << step;
            generic.Remove(k.c_str());
        } else {
            // An entry of the map's own making: its copy function's.
            StrMapEntry model{k.data(), nullptr};
            // model only borrows k's buffer; the entry made from it has its own key and may stay
            // in the tree after k is gone.
            void* e = StrMap_Elem_Funcs->CopyOnCopy(&model);
            const bool added = generic.Add(e) != nullptr;
            // A refused entry still belongs to the caller and would leak without this.
            if (!added)
                StrMap_Elem_Funcs->Dispose(e);
            // The stored value only has to be non-null: the removal branch reads a null answer
            // from Remove as "key absent".
            EXPECT_EQ(StrTranslation_Add(&fast, k.c_str(), &oracle), added ? 1 : 0) << step;
            EXPECT_EQ(oracle.emplace(k, step).second, added) << step;
        }
        // Checked after every step, since two trees can hold the same keys in a different shape.
        ASSERT_TRUE(same_shape(fast.root, generic.root)) << step;
        ASSERT_EQ(fast.Count(), int(oracle.size()));
    }
    std::vector<std::string> walked;
    StrTranslation_For_Each(&fast, [](const char* k, void*, void* d) -> int { static_cast<std::vector<std::string>*>(d)->push_back(k); return 1; }, &walked);
    std::vector<std::string> want;
    for (auto& kv : oracle)
        want.push_back(kv.first);
    EXPECT_EQ(walked, want);
    EXPECT_TRUE(TreeValid(fast));
}

// Key copies of every length around the sizes their blocks come in, the
// longest from the heap: each is its own copy, found, walked in order and
// given back with its entry.
TEST(StrTranslation, KeyCopiesOfEveryLength)
{
    // Other entries may be in use already, so the checks compare with this starting count rather
    // than with zero.
    BlockPool* pool = StrMap_Entry_Pool();
    const int before = pool->inUse;
    {
        StrTranslation st;
        std::vector<std::string> keys;
        // A run of one letter with its length as a suffix: 1 gives "B1", 80 gives eighty 'C' and
        // "80", 82 characters. With the long key below there are 82 keys.
        for (size_t len = 0; len <= 80; ++len)
            keys.push_back(std::string(len, char('A' + len % 26)) + std::to_string(len));
        keys.push_back(std::string(1000, '\xe4'));
        std::vector<int> values(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(StrTranslation_Add(&st, keys[i].c_str(), &values[i]), 1) << i;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(StrTranslation_Find(&st, keys[i].c_str()), &values[i]) << i;
            auto* e = static_cast<StrMapEntry*>(st.Find(keys[i].c_str()));
            ASSERT_NE(e, nullptr);
            // A different address with the same text proves that the entry holds a copy and not
            // the caller's pointer.
            EXPECT_NE(e->key, keys[i].c_str());
            EXPECT_EQ(std::string(e->key), keys[i]);
        }
        std::vector<std::string> walked;
        StrTranslation_For_Each(&st, [](const char* k, void*, void* d) -> int { static_cast<std::vector<std::string>*>(d)->push_back(k); return 1; }, &walked);
        std::vector<std::string> sorted = keys;
        // std::string compares bytes as unsigned, which is the order of the tree's walk, so the
        // bytes 0xE4 come last in both.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(walked, sorted);
        EXPECT_EQ(pool->inUse, before + int(keys.size()));
        // Removal and clean-up give each copy back the way it came: a
        // copy given to the wrong place would show under the sanitizers.
        for (size_t i = 0; i < keys.size(); i += 2)
            EXPECT_EQ(StrTranslation_Remove(&st, keys[i].c_str()), &values[i]) << i;
        // Every second key was removed, 41 of 82, so the clone has 41. The halving is exact
        // because the number of keys is even.
        std::unique_ptr<TreeBase> copy(static_cast<TreeBase*>(st.Clone()));
        EXPECT_EQ(copy->Count(), int(keys.size() / 2));
    }
    // Both the map and its clone are destroyed at the end of the block above; only then can the
    // count be back where it began.
    EXPECT_EQ(pool->inUse, before);
}

TEST(StrTranslation, KeysAreOwnCopiesAndEntriesComeFromThePool)
{
    BlockPool* pool = StrMap_Entry_Pool();
    EXPECT_EQ(pool->blockSize, int(sizeof(StrMapEntry)));
    int before = pool->inUse;
    {
        StrTranslation st;
        char key[] = "name";
        StrTranslation_Add(&st, key, key);
        // Changing the caller's buffer after the addition must not change the stored key.
        key[0] = 'N';
        EXPECT_NE(StrTranslation_Find(&st, "name"), nullptr);
        EXPECT_EQ(StrTranslation_Find(&st, "Name"), nullptr);
        // The temporary string dies at the end of each call, so only a copied key can last.
        for (int i = 0; i < 100; ++i)
            StrTranslation_Add(&st, std::to_string(i).c_str(), nullptr);
        EXPECT_EQ(pool->inUse, before + 101);
        std::unique_ptr<TreeBase> copy(static_cast<TreeBase*>(st.Clone()));
        // 101 entries in the map, "name" and a hundred numbers, and another 101 in the clone.
        EXPECT_EQ(pool->inUse, before + 202); // copies have their own entries
        EXPECT_EQ(copy->elemFuncs, StrMap_Elem_Funcs);
        EXPECT_NE(static_cast<StrMapEntry*>(copy->First())->key, static_cast<StrMapEntry*>(st.First())->key);
    }
    EXPECT_EQ(pool->inUse, before);
}

} // namespace
