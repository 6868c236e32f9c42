// Class registry, kind tests, factories, element-function tables, the
// collection defaults and cursor guards.
#include "cltn_test_util.h"
#include "cltn/hash.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks what the collection classes have in common: the class registry, kind tests, the defaults
// of Thing and CltnBase, element-function tables, bulk operations and cursor guards. Class
// descriptors link the parts: the registry finds them by number or name, an object answers its own
// through ClassDesc, and IsKindOf, CastTo and Check_Kind compare along their base classes. Element
// functions decide how a collection compares, hashes and disposes entries. Guards are registered
// with their collection, which updates them when it changes or ends.
TEST(ClassRegistry, LookupsByNumberAndName)
{
    Cltn_Startup();
    struct Case {
        int32_t number;
        const char* name;
    };
    const Case known[] = {{1, "Thing"},           {2, "RefDesc"},         {10, "CltnBase"},
                          {11, "OrdCltnBase"},    {12, "SeqCltnBase"},    {13, "SortCltnBase"},
                          {14, "UnordCltnBase"},  {15, "PArrBase"},       {17, "TreeBase"},
                          {18, "HashBase"},       {33, "ObjIDThingHash"}, {34, "ThingObjIDHash"},
                          {53, "ObjIDRefHash"},   {54, "RefObjIDHash"}};
    // The number is looked up first and the name must then lead to the same descriptor object, not
    // merely to one with equal contents.
    for (const Case& c : known) {
        const ClassDescriptor* byNo = Class_By_Number(c.number);
        ASSERT_NE(byNo, nullptr) << c.number;
        EXPECT_STREQ(byNo->name, c.name);
        EXPECT_EQ(Class_By_Name(c.name), byNo);
    }
    // Concrete classes carry a prototype, abstract ones none.
    EXPECT_NE(Class_By_Number(17)->prototype, nullptr);
    EXPECT_NE(Class_By_Number(18)->prototype, nullptr);
    EXPECT_EQ(Class_By_Number(10)->prototype, nullptr);
    for (int32_t concrete : {15, 33, 34, 53, 54})
        EXPECT_NE(Class_By_Number(concrete)->prototype, nullptr) << concrete;
    for (int32_t abstract : {2, 12})
        EXPECT_EQ(Class_By_Number(abstract)->prototype, nullptr) << abstract;
    // Apart from -17 these lie directly beside registered numbers, so a search that settled for a
    // neighbour would show up.
    for (int32_t missing : {0, 3, 16, 19, 35, 55, -17})
        EXPECT_EQ(Class_By_Number(missing), nullptr) << missing;
    // Names match exactly, including case and trailing blanks. StrMap is in use as a class but has
    // no registry entry under its name.
    for (const char* missing : {"treebase", "StrMap", "", "TreeBase "})
        EXPECT_EQ(Class_By_Name(missing), nullptr) << missing;
}

TEST(ClassRegistry, DumpListsEveryDescriptorOnce)
{
    Cltn_Startup();
    std::ostringstream out;
    dumpClassDescList(out);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "dumpClassDescList: size=14");
    // The map sorts the rows by name, so the test does not depend on the order in which the
    // registry lists its classes.
    std::map<std::string, std::string> rows;
    while (std::getline(lines, line)) {
        // address, name right-aligned to 20, tab, number, tab, prototype
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The name takes the 20 characters before the first tab. The position is counted back from
        // the tab because the width of the address in front can vary; this check keeps the
        // unsigned tab - 20 from wrapping around.
        ASSERT_GE(tab, 20u);
        std::string field = line.substr(tab - 20, 20);
        std::string name = field.substr(field.find_first_not_of(' '));
        // A map would silently overwrite a repeated name, so duplicates have to be caught before
        // the row is stored.
        EXPECT_EQ(rows.count(name), 0u);
        rows[name] = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    }
    std::map<std::string, std::string> want = {
        {"Thing", "1"},         {"RefDesc", "2"},         {"CltnBase", "10"},       {"OrdCltnBase", "11"},
        {"SeqCltnBase", "12"},  {"SortCltnBase", "13"},   {"UnordCltnBase", "14"},  {"PArrBase", "15"},
        {"TreeBase", "17"},     {"HashBase", "18"},       {"ObjIDThingHash", "33"}, {"ThingObjIDHash", "34"},
        {"ObjIDRefHash", "53"}, {"RefObjIDHash", "54"}};
    EXPECT_EQ(rows, want);
}

TEST(KindTests, StrTranslationIsATreeBaseButNotAHashBase)
{
    Cltn_Startup();
    // StrTranslation answers the descriptor of TreeBase, so by kind tests it cannot be told from a
    // plain tree.
    StrTranslation st;
    HashBase hb;
    EXPECT_EQ(st.ClassDesc(), &TreeBase_Desc);
    EXPECT_EQ(hb.ClassDesc(), &HashBase_Desc);
    struct Case {
        Thing* object;
        const ClassDescriptor* desc;
        bool kind;
    };
    // The cases follow both lines of descent: TreeBase, SortCltnBase, OrdCltnBase, CltnBase, Thing
    // on one side and HashBase, UnordCltnBase, CltnBase on the other. The two meet only from
    // CltnBase upwards.
    const Case cases[] = {
        {&st, &TreeBase_Desc, true},       {&st, &SortCltnBase_Desc, true}, {&st, &OrdCltnBase_Desc, true},
        {&st, &CltnBase_Desc, true},       {&st, &Thing_Desc, true},        {&st, &HashBase_Desc, false},
        {&st, &UnordCltnBase_Desc, false}, {&hb, &HashBase_Desc, true},     {&hb, &UnordCltnBase_Desc, true},
        {&hb, &CltnBase_Desc, true},       {&hb, &OrdCltnBase_Desc, false}, {&hb, &TreeBase_Desc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object == &st ? "StrTranslation" : "HashBase") + " as " + c.desc->name);
        EXPECT_EQ(c.object->IsKindOf(c.desc), c.kind);
        EXPECT_EQ(c.object->CastTo(c.desc), c.kind ? c.object : nullptr);
    }
}

TEST(KindTests, FailedCheckRaisesKindofWithTheRequiredNameFirst)
{
    // The recorder has to exist before the failing check, as the raised error is read from its
    // log.
    RecordErrors rec;
    HashBase hb;
    EXPECT_EQ(Check_Kind(&hb, &CltnBase_Desc), &hb);
    EXPECT_TRUE(RecordErrors::log().empty());
    EXPECT_EQ(Check_Kind(&hb, &SortCltnBase_Desc), nullptr);
    ASSERT_EQ(RecordErrors::log().size(), 1u);
    EXPECT_EQ(RecordErrors::log()[0].code, unsigned(TOOLERR_KINDOF));
    EXPECT_EQ(RecordErrors::log()[0].severity, 2);
    EXPECT_EQ(RecordErrors::log()[0].text, "[KINDOF] SortCltnBase ist keine Subklasse von HashBase.");
}

TEST(ThingDefaults, IdentityAndAddressOrder)
{
    struct Plain : Thing {};
    // Elements of one array have a defined address order, so things[0] is certain to compare below
    // things[1]. Two separate locals would give no such guarantee.
    Plain things[2];
    Thing& low = things[0];
    Thing& high = things[1];
    EXPECT_EQ(low.Compare(&low), 0);
    EXPECT_EQ(low.Compare(&high), -1);
    EXPECT_EQ(high.Compare(&low), 1);
    EXPECT_TRUE(low.IsEqual(&low));
    EXPECT_FALSE(low.IsEqual(&high));
    // By default an object is its own key and its own copy, so adding a plain Thing as a copy
    // stores the same address.
    EXPECT_EQ(low.KeyOf(), &low);
    EXPECT_EQ(low.CopyOnAdd(), &low);
    EXPECT_EQ(low.attach(), nullptr);
    EXPECT_EQ(low.ClassDesc(), &Thing_Desc);
    EXPECT_EQ(low.CastTo(&CltnBase_Desc), nullptr);
    TreeBase t;
    EXPECT_EQ(t.attach(), &t); // every collection keeps itself attached
}

TEST(ElemFuncTables, MakeElemFuncsCopiesAndStopsAtTheFirstBadPair)
{
    // The unary plus below turns each lambda without captures into a plain function pointer, which
    // can be stored in the table and compared afterwards.
    auto dispose = [](void*) {};
    auto compare = [](void*, const void*) -> int { return 0; };
    ElemFuncs f;
    // With no template given, the table starts from the plain element functions and only Dispose
    // is replaced.
    Make_Elem_Funcs(&f, nullptr, {Elem_Pair(ELEM_DISPOSE, +dispose), Elem_Pairs_End});
    EXPECT_EQ(f.Dispose, +dispose);
    EXPECT_EQ(f.Hash, Plain_Elem_Funcs->Hash);
    EXPECT_EQ(f.Compare, Plain_Elem_Funcs->Compare);
    EXPECT_EQ(f.WriteObject, Plain_Elem_Funcs->WriteObject);

    // Entry 0 ends the list: Hash is never replaced, later pairs are ignored.
    auto hash = [](const void*) -> uint32_t { return 7; };
    // The table is filled afresh on each call: the Dispose set by the call above is gone although
    // no pair mentions it.
    Make_Elem_Funcs(&f, nullptr, {Elem_Pair(0, +hash), Elem_Pair(ELEM_COMPARE, +compare)});
    EXPECT_EQ(f.Hash, Plain_Elem_Funcs->Hash);
    EXPECT_EQ(f.Compare, Plain_Elem_Funcs->Compare);
    EXPECT_EQ(f.Dispose, nullptr);

    // A template is copied whole before the pairs apply.
    ElemFuncs g;
    // 14 is not accepted as an entry and ends the list like 0 does, so the valid Compare pair
    // behind it has no effect.
    Make_Elem_Funcs(&g, StrMap_Elem_Funcs, {Elem_Pair(14, +compare), Elem_Pair(ELEM_COMPARE, +compare)});
    EXPECT_EQ(g.Compare, StrMap_Elem_Funcs->Compare);
    EXPECT_EQ(g.Dispose, StrMap_Elem_Funcs->Dispose);
}

TEST(CollectionDefaults, PlainPointersCompareByAddressAndDuplicatesAreRefused)
{
    // Two arrays are used because the compiler may merge equal string literals into one address,
    // and then the second Add would be a duplicate.
    char a[] = "gleich";
    char b[] = "gleich";
    for (int kind = 0; kind < 2; ++kind) {
        TreeBase tree;
        HashBase hash;
        CltnBase& c = kind ? static_cast<CltnBase&>(hash) : tree;
        SCOPED_TRACE(kind ? "HashBase" : "TreeBase");
        EXPECT_EQ(c.Add(a), a);
        EXPECT_EQ(c.Add(b), b); // equal text, different address: another key
        EXPECT_EQ(c.Add(a), nullptr);
        EXPECT_EQ(c.Add(nullptr), nullptr);
        EXPECT_EQ(c.Count(), 2);
        EXPECT_EQ(c.Occurrences(a), 1);
        // The address lies inside the text of a but is not a key itself; only the exact pointer
        // counts.
        EXPECT_EQ(c.Occurrences(a + 1), 0);
        EXPECT_TRUE(c.Contains(b));
        EXPECT_EQ(c.FindIf([](void* e, void* d) -> int { return e == d; }, b), b);
        // The collection's hash is the count combined by exclusive or with the element hashes. The
        // order of the elements does not matter, so one formula serves both the tree and the hash
        // table.
        EXPECT_EQ(c.Hash(), uint32_t(2) ^ c.ElemHash(a) ^ c.ElemHash(b));
    }
    TreeBase t;
    t.Add(a);
    // The qualified call runs the CltnBase default even if the tree overrides Resize. With one
    // element, asking for 1 succeeds and asking for 5 fails, and the count stays as it is.
    EXPECT_TRUE(t.CltnBase::Resize(1)); // the default answers Count == n
    EXPECT_FALSE(t.CltnBase::Resize(5));
    EXPECT_EQ(t.Count(), 1);
}

TEST(CursorGuards, GuardOutlivingItsCollectionIsInert)
{
    auto* tree = new TreeBase;
    tree->Add(E(1));
    tree->Add(E(2));
    CursorGuard g1(*tree);
    CursorGuard g2(*tree);
    // New guards are put at the head of the collection's list.
    EXPECT_EQ(tree->guards, &g2);
    g2.Next();
    CursorGuard g3(g2); // copy: same collection, same position
    EXPECT_EQ(V(g3.Current()), 2);
    g1 = g3;
    EXPECT_EQ(V(g1.Current()), 2);
    // The guards outlive the tree and are destroyed at the end of the test, so the tree has to
    // detach them first; a pointer left behind would then lead into freed memory.
    delete tree;
    for (CursorGuard* g : {&g1, &g2, &g3}) {
        EXPECT_EQ(g->collection, nullptr);
        EXPECT_EQ(g->cursor, nullptr);
        EXPECT_EQ(g->next, nullptr);
        EXPECT_EQ(g->Next(), nullptr);
        EXPECT_EQ(g->Remove(), nullptr);
    }
    CursorGuard g4(g1); // copying an inert guard gives an inert guard
    EXPECT_EQ(g4.collection, nullptr);
}

TEST(CursorGuards, AssignmentMovesAGuardToTheOtherCollection)
{
    TreeBase a, b;
    a.Add(E(1));
    b.Add(E(5));
    b.Add(E(6));
    // Locals end in reverse order, so both guards go before the trees they are registered with.
    CursorGuard ga(a), gb(b);
    gb.Next();
    ga = gb;
    EXPECT_EQ(ga.collection, &b);
    // ga was the only guard of a, so its list must be empty after the move. An entry left there
    // would have a changing a guard that now belongs to b.
    EXPECT_EQ(a.guards, nullptr);
    EXPECT_EQ(V(ga.Current()), 6);
    // Both are registered with b and follow its changes.
    b.Remove(E(6));
    // 6 was the last entry of b, so no successor is left and the cursor is at its end.
    EXPECT_EQ(ga.Current(), nullptr);
    EXPECT_TRUE(ga.AtEnd());
}

TEST(BulkOperations, CopiesAreAddedOrDisposedAndSelectMakesTheSameClass)
{
    Counting::reset();
    TreeBase src(Counting::funcs()), dst(Counting::funcs());
    for (int i = 1; i <= 6; ++i)
        src.Add(E(i));
    dst.Add(E(2));
    // 2 is refused by dst: AddAll disposes its refused copy itself.
    dst.AddAll(src);
    // Of the six copies offered, 1, 3, 4, 5 and 6 are taken and join the 2 already there.
    EXPECT_EQ(dst.Count(), 6);
    Counting::expect_each_once({2});
    Counting::reset();
    // The predicate chooses 2, 4 and 6 from src, and dst disposes its own entries for them. 1, 3
    // and 5 remain, which is why the copy of 1 added below is a duplicate.
    dst.RemoveAllOfIf(src, [](void* e, void*) -> int { return V(e) % 2 == 0; }, nullptr);
    Counting::expect_each_once({2, 4, 6});
    EXPECT_EQ(dst.Count(), 3);
    Counting::reset();
    EXPECT_EQ(dst.AddCopy(E(1)), nullptr); // duplicate: the copy goes back
    Counting::expect_each_once({1});

    // Select answers a new collection which the caller has to delete; src keeps its entries.
    CltnBase* odd = src.Select([](void* e, void*) -> int { return V(e) % 2 == 1; }, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->ClassDesc(), &TreeBase_Desc);
    EXPECT_EQ(odd->Count(), 3);
    EXPECT_TRUE(odd->Contains(E(5)));
    delete odd;
    Counting::reset();
}

TEST(KeyAdaptors, UseTheCollectionsOwnElementFunctions)
{
    StrMap m;
    StrTranslation_Add(&m, "b", nullptr);
    void* entry = m.First();
    // The key travels together with its collection, so the adaptor can compare by that
    // collection's rules.
    CltnKeyData lower{&m, "a"}, same{&m, "b"};
    // The entry is the left operand: "b" against "a" gives a positive result.
    EXPECT_GT(Compare_With_Key(entry, &lower), 0);
    EXPECT_EQ(Compare_With_Key(entry, &same), 0);
    EXPECT_TRUE(Equal_To_Key(entry, &same));
    EXPECT_FALSE(Equal_To_Key(entry, &lower));
}

} // namespace
