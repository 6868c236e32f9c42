// Reference descriptors: the counting rules with a concrete descriptor class
// of the tests, handles, typed references, descriptor elements, the id
// tables' pairs and reading descriptors by class.
#include "cltn_test_util.h"
#include "counting_desc.h"
#include "cltn/context.h"
#include "cltn/objid.h"
#include "cltn/parr.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A Thing that is no collection: its attach answers 0.
class Leaf : public Thing {};

class RefDescs : public ::testing::Test {
protected:
    void SetUp() override { Cltn_Startup(); }
    HashBase table;
    Leaf leaf;
};

TEST_F(RefDescs, TheLastHandleCallsLastReleaseAndFinish)
{
    CountingDesc d(&table);
    EXPECT_EQ(d.flags, REFDESC_NEEDS_SAVE | REFDESC_MADE);
    {
        RefHandle first(&d);
        {
            RefHandle second(first);
            EXPECT_EQ(d.handles, 2);
        }
        EXPECT_EQ(d.handles, 1);
        EXPECT_EQ(d.calls.lastRelease, 0);
    }
    EXPECT_EQ(d.handles, 0);
    EXPECT_EQ(d.calls.lastRelease, 1);
    EXPECT_EQ(d.object, nullptr); // LastRelease kept nothing
    EXPECT_EQ(d.calls.discard, 0);
    EXPECT_EQ(d.calls.finish, 1);

    // Assignment releases the old descriptor first, unless it is the same.
    CountingDesc e(&table), f(&table);
    RefHandle h(&e), g(&f);
    h = g;
    EXPECT_EQ(e.calls.lastRelease, 1);
    EXPECT_EQ(f.handles, 2);
    h = g;
    EXPECT_EQ(f.handles, 2);
    h = RefHandle();
    EXPECT_EQ(f.handles, 1);
    EXPECT_EQ(f.calls.lastRelease, 0);
}

TEST_F(RefDescs, RequestDiscardWaitsForTheLastHandle)
{
    CountingDesc d(&table);
    {
        RefHandle a(&d), b(&d);
        EXPECT_TRUE(d.RequestDiscard());
        EXPECT_TRUE(d.flags & REFDESC_DISCARD);
        EXPECT_EQ(d.calls.discard, 0);
        a.Reset();
        EXPECT_EQ(d.calls.discard, 0);
    }
    EXPECT_EQ(d.calls.lastRelease, 1);
    EXPECT_EQ(d.calls.discard, 1);
    EXPECT_EQ(d.calls.finish, 1);
    // Without handles the discard happens at once.
    CountingDesc e(&table);
    EXPECT_TRUE(e.RequestDiscard());
    EXPECT_EQ(e.calls.discard, 1);
    // An object LastRelease keeps is not discarded.
    CountingDesc k(&table);
    k.keepOnRelease = true;
    k.flags |= REFDESC_DISCARD;
    RefHandle(&k).Reset();
    EXPECT_EQ(k.calls.discard, 0);
    EXPECT_EQ(k.calls.finish, 0);
    EXPECT_EQ(k.object, &table);
}

TEST_F(RefDescs, SaveOnlyWhenModifiedAndFinishRelease)
{
    CountingDesc d(&table);
    EXPECT_TRUE(d.SaveIfModified());
    EXPECT_TRUE(d.SaveIfModified());
    EXPECT_EQ(d.calls.save, 1);
    EXPECT_FALSE(d.flags & REFDESC_NEEDS_SAVE);
    // Loaded and not to be discarded: unloaded, then finished.
    d.FinishRelease();
    EXPECT_EQ(d.calls.unload, 1);
    EXPECT_EQ(d.calls.discard, 0);
    EXPECT_EQ(d.calls.finish, 1);
    // To be discarded: discarded and cleared, not unloaded.
    CountingDesc e(&table);
    e.flags |= REFDESC_DISCARD;
    e.FinishRelease();
    EXPECT_EQ(e.calls.discard, 1);
    EXPECT_EQ(e.calls.unload, 0);
    EXPECT_EQ(e.object, nullptr);
    EXPECT_EQ(e.calls.finish, 1);
}

TEST_F(RefDescs, RequestUnloadIsDeferredToTheLastDetach)
{
    CountingDesc d;
    d.loadable = &table;
    RefHandle h(&d);
    EXPECT_EQ(d.AttachObject(), &table);
    EXPECT_EQ(d.AttachObject(), &table);
    EXPECT_EQ(d.calls.load, 1);
    d.RequestUnload();
    EXPECT_TRUE(d.flags & REFDESC_UNLOAD);
    EXPECT_EQ(d.calls.unload, 0);
    d.DetachObject();
    EXPECT_EQ(d.calls.unload, 0);
    d.DetachObject();
    EXPECT_EQ(d.calls.unload, 1);
    EXPECT_EQ(d.calls.lastDetach, 0);
    EXPECT_FALSE(d.flags & REFDESC_UNLOAD);
    EXPECT_EQ(d.object, nullptr);
    // Loaded again on demand; without a pending unload LastDetach decides.
    EXPECT_EQ(d.AttachObject(), &table);
    d.DetachObject();
    EXPECT_EQ(d.calls.load, 2);
    EXPECT_EQ(d.calls.lastDetach, 1);
    EXPECT_EQ(d.object, &table);
    // Not attached: the unload happens now.
    d.RequestUnload();
    EXPECT_EQ(d.calls.unload, 2);
    // A detach that leaves nothing with no handles left finishes.
    CountingDesc e;
    e.loadable = &table;
    e.keepOnDetach = false;
    e.AttachObject();
    e.DetachObject();
    EXPECT_EQ(e.calls.finish, 1);
}

TEST_F(RefDescs, AttachAsksTheObject)
{
    CountingDesc coll(&table), plain(&leaf);
    EXPECT_EQ(coll.attach(), &table); // a collection answers itself
    EXPECT_EQ(coll.attaches, 1);
    coll.detach(nullptr);
    EXPECT_EQ(coll.attaches, 1);
    coll.detach(&table);
    EXPECT_EQ(coll.attaches, 0);
    EXPECT_EQ(plain.attach(), nullptr);
    EXPECT_EQ(plain.attaches, 0);
    EXPECT_EQ(plain.calls.lastDetach, 1);
}

TEST_F(RefDescs, MissingObjectsRaiseNull)
{
    RecordErrors rec;
    CountingDesc empty; // Load answers null
    EXPECT_EQ(empty.AttachObject(), nullptr);
    EXPECT_EQ(empty.attaches, 0);
    EXPECT_EQ(empty.attach(), nullptr);
    ASSERT_EQ(RecordErrors::log().size(), 3u);
    EXPECT_EQ(RecordErrors::log()[0].text, "[NULL] Unzulaessiger Null-Pointer: RefDesc::_rptr");
    EXPECT_EQ(RecordErrors::log()[2].text, "[NULL] Unzulaessiger Null-Pointer: RefDesc::attach()");
    CountingDesc none(nullptr);
    EXPECT_EQ(RecordErrors::log().size(), 4u);
    ThingRef ref(&empty);
    EXPECT_EQ(ref.object, nullptr);
    EXPECT_EQ(empty.handles, 1);
}

TEST_F(RefDescs, TypedReferencesHoldAHandleAndAnAttachment)
{
    CountingDesc d;
    d.loadable = &table;
    {
        ThingRef r(&d);
        EXPECT_EQ(r.object, &table);
        EXPECT_EQ(d.handles, 1);
        EXPECT_EQ(d.attaches, 1);
        auto again = ThingRef::Attached(&d);
        EXPECT_EQ(again.object, &table);
        EXPECT_EQ(d.attaches, 1);
        EXPECT_EQ(d.handles, 2);
        d.AttachObject(); // the attachment `again` takes over at its end
    }
    EXPECT_EQ(d.attaches, 0);
    EXPECT_EQ(d.handles, 0);
    EXPECT_EQ(d.calls.lastRelease, 1);

    // Cast to the wrong class: KINDOF, a null object, the counts still given back.
    RecordErrors rec;
    CountingDesc e;
    e.loadable = &table;
    {
        ObjIDRefHashRef r(&e);
        EXPECT_EQ(r.object, nullptr);
        ASSERT_EQ(RecordErrors::log().size(), 1u);
        EXPECT_EQ(RecordErrors::log()[0].text, "[KINDOF] ObjIDRefHash ist keine Subklasse von HashBase.");
    }
    EXPECT_EQ(e.attaches, 0);
    EXPECT_EQ(e.handles, 0);
    ObjIDRefHash ids;
    CountingDesc f(&ids);
    ObjIDRefHashRef ok(&f);
    EXPECT_EQ(ok.object, &ids);
}

TEST_F(RefDescs, RepointMarksTheOldDescriptorForDiscarding)
{
    CountingDesc d(&table);
    RefHandle h(&d);
    ASSERT_TRUE(h.Repoint(&leaf));
    EXPECT_EQ(d.calls.makeRef, 1);
    EXPECT_TRUE(d.flags & REFDESC_DISCARD);
    EXPECT_EQ(d.calls.discard, 1);
    EXPECT_EQ(d.handles, 0);
    ASSERT_NE(h.desc, &d);
    EXPECT_EQ(h.desc->object, &leaf);
    EXPECT_EQ(h.desc->handles, 1);
    auto* made = static_cast<CountingDesc*>(h.desc);
    made->owns = false; // the leaf is the test's
    int finished = CountingDesc::finished();
    ASSERT_TRUE(h.RepointAlt(&leaf));
    EXPECT_EQ(CountingDesc::finished(), finished + 1); // the first made one ended
    static_cast<CountingDesc*>(h.desc)->owns = false;
    h.Reset();
    EXPECT_EQ(CountingDesc::finished(), finished + 2);
    RefHandle none;
    EXPECT_FALSE(none.Repoint(&leaf));
}

TEST_F(RefDescs, DescriptorElementsCountTheirHandles)
{
    CountingDesc d(&table);
    {
        PArrBase list(RefDesc_Elem_Funcs);
        ASSERT_EQ(list.AddCopy(&d), &d);
        ASSERT_EQ(list.AddCopy(&d), &d);
        EXPECT_EQ(d.handles, 2);
        EXPECT_EQ(list.AddCopy(nullptr), nullptr);
        PArrBase copy(list);
        EXPECT_EQ(d.handles, 4);
        EXPECT_EQ(list.RemoveFirst(), &d);
        EXPECT_EQ(d.handles, 3);
        EXPECT_TRUE(list.Contains(&d));
    }
    EXPECT_EQ(d.handles, 0);
    EXPECT_EQ(d.calls.lastRelease, 1);
}

TEST_F(RefDescs, ObjIDRefPairsReleaseOneCountAndAreFoundByAnyHandle)
{
    CountingDesc d(&table), other(&leaf);
    RefHandle h1(&d), h2(&d), h3(&other);
    {
        RefObjIDHash byRef;
        ASSERT_NE(byRef.Add(new ObjIDRef{7, h1}), nullptr);
        EXPECT_EQ(d.handles, 3);
        auto* found = static_cast<ObjIDRef*>(byRef.Find(&h2));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, 7);
        EXPECT_EQ(byRef.Find(&h3), nullptr);
        auto* refused = new ObjIDRef{8, h2};
        EXPECT_EQ(byRef.Add(refused), nullptr) << "the same descriptor is already a key";
        EXPECT_EQ(d.handles, 4); // the refused pair is the caller's
        ObjIDRefHash byId;
        auto* pair = new ObjIDRef{9, h3};
        ASSERT_EQ(byId.Add(pair), pair);
        ObjID nine = 9;
        EXPECT_EQ(byId.Find(&nine), pair);
        EXPECT_EQ(byId.Remove(&nine), pair);
        EXPECT_EQ(other.handles, 1);
        EXPECT_EQ(other.calls.lastRelease, 0);
        // The refused pair goes the way the table would dispose it.
        RefObjIDHash_Elem_Table.Dispose(refused);
        EXPECT_EQ(d.handles, 3);
    }
    EXPECT_EQ(d.handles, 2);

    // Id pairs never own their object.
    {
        ObjIDThingHash ids;
        ids.Add(new ObjIDThing{1, &table});
        auto* dup = new ObjIDThing{1, &leaf};
        EXPECT_EQ(ids.Add(dup), nullptr); // the key is present
        delete dup;
        ObjID one = 1;
        EXPECT_NE(ids.Remove(&one), nullptr); // the pair is freed, the table untouched
        EXPECT_EQ(ids.Find(&one), nullptr);
    }
    // The tables and their objects are untouched by the pairs' end.
    EXPECT_EQ(table.Count(), 0);
}

} // namespace
