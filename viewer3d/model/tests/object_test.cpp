// The class tree, counted ownership, owners and transform lists.
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "model_test.h"

#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <set>

namespace {

using V = QVEDraw3dVector;
using Q = QVEDraw3dQuaternion;

// One row of the class table: how to build an object and what it must answer about its kind and
// category.
struct KindCase
{
    const char *name;
    // Returns a fresh object with a reference count of zero, so the caller has to delete it or
    // hand it to a counted holder.
    std::function<QVEDraw3dBaseObject *()> make;
    // The complete set of accepted ids, inherited ones included. An id left out here is one the
    // object must refuse.
    std::set<int32_t> kinds;
    int32_t category;
    // True for the rows that may be cast to QVEDraw3dObject. These are the rows with id 21 and
    // category 2; the others carry id 20 instead.
    bool objectClass;
};

// A new drawing class needs a row here with its own id and those of the classes it also counts as.
// A plate, for example, answers to 17 for itself, to 5 like an extrusion, and to 22 and 21 like a
// part and an object.
const std::vector<KindCase> &kindTable()
{
    static const std::vector<KindCase> table = {
        {"BaseObject", [] { return new QVEDraw3dBaseObject(); }, {20}, 0, false},
        {"Object", [] { return new QVEDraw3dObject(); }, {21}, 2, true},
        {"ObjectReference", [] { return new QVEDraw3dObjectReference(); }, {1, 21}, 2, true},
        {"FileInclude", [] { return new QVEDraw3dFileInclude(); }, {2, 21}, 2, true},
        {"Part", [] { return new QVEDraw3dPart(); }, {21, 22}, 2, true},
        {"Box", [] { return new QVEDraw3dBox(); }, {3, 21, 22}, 2, true},
        {"Cylinder", [] { return new QVEDraw3dCylinder(); }, {4, 21, 22}, 2, true},
        {"Extrusion", [] { return new QVEDraw3dExtrusion(); }, {5, 21, 22}, 2, true},
        {"Mounting", [] { return new QVEDraw3dMounting(); }, {6, 21, 22}, 2, true},
        {"Assembly", [] { return new QVEDraw3dAssembly(); }, {7, 21}, 2, true},
        {"Presentation", [] { return new QVEDraw3dPresentation(); }, {8, 20}, 3, false},
        {"Union", [] { return new QVEDraw3dUnion(); }, {7, 9, 21}, 2, true},
        {"NULL", [] { return new QVEDraw3dNULL(); }, {10, 21}, 2, true},
        {"HaunchedBeam", [] { return new QVEDraw3dHaunchedBeam(); }, {11, 21, 22}, 2, true},
        {"Halfspace", [] { return new QVEDraw3dHalfspace(); }, {12, 21, 22}, 2, true},
        {"Bolt", [] { return new QVEDraw3dBolt(); }, {13, 21, 22}, 2, true},
        {"Weld", [] { return new QVEDraw3dWeld(); }, {14, 21, 22}, 2, true},
        {"ReinforcingMat", [] { return new QVEDraw3dReinforcingMat(); }, {15, 21, 22}, 2, true},
        {"ReinforcingMatPolygon", [] { return new QVEDraw3dReinforcingMatPolygon(); }, {15, 16, 21, 22}, 2, true},
        {"Plate", [] { return new QVEDraw3dPlate(); }, {5, 17, 21, 22}, 2, true},
        {"Compound", [] { return new QVEDraw3dCompound(); }, {7, 18, 21}, 2, true},
        {"ObjectAppearance", [] { return new QVEDraw3dObjectAppearance(); }, {19, 20}, 1, false},
        {"Dimension", [] { return new QVEDraw3dDimension(); }, {8, 20, 23}, 3, false},
        {"Selection", [] { return new QVEDraw3dSelection(); }, {20, 24}, 0, false},
        {"SelectionTree", [] { return new QVEDraw3dSelectionTree(); }, {20, 24, 25}, 0, false},
        {"PointLoad", [] { return new QVEDraw3dPointLoad(); }, {8, 20, 26}, 3, false},
        {"ArrowAppearance", [] { return new QVEDraw3dArrowAppearance(); }, {20, 28}, 1, false},
        {"Sphere", [] { return new QVEDraw3dSphere(); }, {21, 22, 29}, 2, true},
    };
    return table;
}

// Maps a point through a transform list the slow way: the last step first,
// each step by its own geometric meaning, the object's scale last.
V applyStepsByHand(const std::vector<QVEDraw3dTransformStep> &steps, double scale, V p)
{
    // Order matters: with a move by (1, 0, 0) listed before a 90 degree turn about z, the point
    // (1, 0, 0) is first turned to (0, 1, 0) and then moved to (1, 1, 0).
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        // The same three numbers are an offset, a rotation axis or the fixed centre of a scaling,
        // depending on the kind.
        const V v(it->a, it->b, it->c);
        // A step of another kind, or a rotation whose axis has no length and so no direction,
        // falls through and leaves the point alone.
        if (it->kind == QVEDraw3dTransformStep::Translate)
            p = p + v;
        else if (it->kind == QVEDraw3dTransformStep::Rotate && v.length() > 0)
            p = Q::fromAxisAngle(v, it->d * std::numbers::pi / 180.0).rotated(p);
        else if (it->kind == QVEDraw3dTransformStep::Scale)
            p = v + (p - v) * it->d;
    }
    // Scaling about the origin after all steps enlarges the translations too: (1, 1, 1) moved by 1
    // in x and scaled by 3 gives (6, 3, 3), not (4, 3, 3).
    return p * scale;
}

} // namespace

class Draw3dObject : public ModelTest {};

TEST_F(Draw3dObject, IsKindOfAnswersExactlyTheTable)
{
    for (const KindCase &c : kindTable()) {
        // Deleting directly is allowed here because nobody has taken a counted reference to the
        // object.
        std::unique_ptr<QVEDraw3dBaseObject> obj(c.make());
        // The range runs past both ends of the ids in the table, 1 to 29, so negative ids, zero
        // and gaps such as 27 are checked for refusal as well.
        for (int32_t id = -2; id <= 40; ++id)
            EXPECT_EQ(obj->isKindOf(id), c.kinds.count(id) == 1) << c.name << " asked for " << id;
        EXPECT_EQ(obj->category(), c.category) << c.name;
        EXPECT_FALSE(obj->isChildObject()) << c.name;
        EXPECT_FALSE(obj->hasChildren()) << c.name;
        // The static_cast below is unchecked, so it may run only for rows marked as object
        // classes. Setting the state alone must turn a fresh object into a child object.
        if (c.objectClass) {
            static_cast<QVEDraw3dObject *>(obj.get())->m_state = QVEDraw3dObject::StateChildOnly;
            EXPECT_TRUE(obj->isChildObject()) << c.name;
        }
    }
}

// The class id depends on the constructor used, not just on the type: a default box reports 3,
// while a box built with id, name and appearance arguments reports 0. Code that needs the type
// should therefore ask isKindOf.
TEST_F(Draw3dObject, ConstructorsPickTheirDescriptors)
{
    struct Case { std::function<QVEDraw3dBaseObject *()> make; int32_t classId; };
    const Case cases[] = {
        {[] { return new QVEDraw3dBaseObject(); }, 0},      {[] { return new QVEDraw3dObject(); }, 0},
        {[] { return new QVEDraw3dPart(); }, 0},            {[] { return new QVEDraw3dBox(4, "b", nullptr); }, 0},
        {[] { return new QVEDraw3dObjectReference(); }, 1}, {[] { return new QVEDraw3dBox(); }, 3},
        {[] { return new QVEDraw3dPlate(); }, 17},          {[] { return new QVEDraw3dReinforcingMatPolygon(); }, 16},
        {[] { return new QVEDraw3dArrowAppearance(); }, 28}, {[] { return new QVEDraw3dSphere(); }, 29},
        {[] { return new QVEDraw3dPointLoad(); }, 26},      {[] { return new QVEDraw3dSelectionTree(); }, 25},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QVEDraw3dBaseObject> obj(c.make());
        EXPECT_EQ(obj->classId(), c.classId);
        // Construction takes no reference, so the first holder must add one before a release can
        // balance it.
        EXPECT_EQ(obj->m_refCount, 0);
    }
    // This object lives on the stack and must not be handed to a counted holder, whose last
    // release would delete it.
    QVEDraw3dObject o(7, "Name");
    EXPECT_EQ(o.m_id, 7);
    EXPECT_EQ(o.m_name, "Name");
    EXPECT_TRUE(o.m_description.empty());
    EXPECT_EQ(o.m_transparency, 1.0);
    EXPECT_EQ(o.m_scale, 1.0);
    EXPECT_EQ(o.m_state, 0);
    EXPECT_EQ(o.m_flags, 0);
    EXPECT_EQ(o.m_appearance, nullptr);
    EXPECT_EQ(o.m_owner, nullptr);
}

// Builds a two-level assembly and follows the live count while its holders let go one after
// another.
TEST_F(Draw3dObject, ReleaseDeletesAtZeroAndAssembliesTakeTheirPartsAlong)
{
    const int before = QVEDraw3dBaseObject::liveObjects();
    auto *assembly = new QVEDraw3dAssembly(1);
    auto *inner = new QVEDraw3dAssembly(2);
    // Only the outer assembly needs an explicit reference. The objects below it are held by the
    // lists they are added to.
    assembly->addReference();
    assembly->addPart(inner);
    inner->addPart(new QVEDraw3dBox(3));
    inner->addPart(new QVEDraw3dCylinder(4));
    auto *cutter = new QVEDraw3dHalfspace(5);
    // Cut objects sit in a list of their own, which holds a counted reference just as the part
    // list does.
    appendCounted(inner->m_cut, cutter);
    inner->setColor(1, 0, 0);
    // Six objects: two assemblies, a box, a cylinder, a halfspace and the appearance that setColor
    // created for the inner assembly.
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before + 6); // with the private appearance
    EXPECT_TRUE(assembly->hasChildren());

    // A second holder keeps the inner assembly alive.
    inner->addReference();
    // The outer count drops from 1 to 0 and that assembly dies, while the inner one goes from 2 to
    // 1 and keeps its parts, its cutter and its appearance: five objects remain.
    assembly->release();
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before + 5);
    EXPECT_EQ(inner->m_owner, nullptr) << "the dead assembly must not stay its owner";
    // This was the last reference, so the inner assembly goes and takes the remaining four objects
    // with it.
    inner->release();
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before);
}

TEST_F(Draw3dObject, AddPartRefusesOwnedObjectsButSharesChildOnlyOnes)
{
    // A plain list does not release its entries when it goes out of scope, so tests using one must
    // end with releaseAll.
    QVEDraw3dObjectList doc;
    auto *a = static_cast<QVEDraw3dAssembly *>(appendCounted(doc, new QVEDraw3dAssembly(1)));
    auto *b = static_cast<QVEDraw3dAssembly *>(appendCounted(doc, new QVEDraw3dAssembly(2)));
    auto *box = new QVEDraw3dBox(3);

    EXPECT_EQ(a->addPart(nullptr), nullptr);
    EXPECT_EQ(a->addPart(box), box);
    EXPECT_EQ(box->m_owner, a);
    // A refusal returns null and leaves both the part list and the reference count untouched, so a
    // caller must check the result before relying on the new parent.
    EXPECT_EQ(b->addPart(box), nullptr);
    EXPECT_TRUE(b->m_parts.empty());
    EXPECT_EQ(box->m_refCount, 1);

    auto *tmpl = new QVEDraw3dBox(4);
    tmpl->setOwner(a);
    // Becoming child-only drops the owner set just before. Without an owner the object can be
    // added to several assemblies, which then share it by count alone.
    tmpl->addAsChildOnly(doc);
    EXPECT_EQ(tmpl->m_owner, nullptr);
    EXPECT_TRUE(tmpl->isChildObject());
    EXPECT_EQ(a->addPart(tmpl), tmpl);
    EXPECT_EQ(b->addPart(tmpl), tmpl);
    EXPECT_EQ(tmpl->m_owner, nullptr);
    // One reference each from the list and the two assemblies.
    EXPECT_EQ(tmpl->m_refCount, 3);

    auto *marked = new QVEDraw3dBox(5);
    marked->setOwner(b);
    // Clears the owner like addAsChildOnly, but puts the object in no list, so nothing holds it
    // yet.
    marked->markChildOnly();
    EXPECT_EQ(marked->m_owner, nullptr);
    EXPECT_EQ(marked->m_state, QVEDraw3dObject::StateChildOnly);
    // The part list takes the only reference to this box, which is freed together with the
    // assembly in releaseAll.
    b->addPart(marked);
    releaseAll(doc);
    EXPECT_TRUE(doc.empty());
}

TEST_F(Draw3dObject, PartsOutlivingTheirAssemblyCanBeTakenUpAgain)
{
    // The extra references in this list let the box and the cylinder survive the parents that are
    // released below.
    QVEDraw3dObjectList keep;
    auto *box = static_cast<QVEDraw3dBox *>(appendCounted(keep, new QVEDraw3dBox(1)));
    auto *first = new QVEDraw3dAssembly(2);
    first->addReference();
    first->addPart(box);
    first->release();
    // The owner must be cleared when the parent dies. A stale pointer would dangle and would also
    // make the next addPart refuse the box.
    EXPECT_EQ(box->m_owner, nullptr);
    auto *second = new QVEDraw3dAssembly(3);
    second->addReference();
    EXPECT_EQ(second->addPart(box), box);

    // The same for a reference's target.
    auto *cyl = static_cast<QVEDraw3dCylinder *>(appendCounted(keep, new QVEDraw3dCylinder(4)));
    // Passing a target to the constructor both counts it and makes the reference its owner.
    auto *ref = new QVEDraw3dObjectReference(5, "r", cyl);
    ref->addReference();
    EXPECT_EQ(cyl->m_owner, ref);
    ref->release();
    EXPECT_EQ(cyl->m_owner, nullptr);
    // This reference is on the stack and outlasts releaseAll below. The cylinder therefore loses
    // the list's reference first and is freed when this object is destroyed at the end of the
    // test.
    QVEDraw3dObjectReference again(6, "again", cyl);
    EXPECT_EQ(again.m_target, cyl);

    second->release();
    releaseAll(keep);
}

TEST_F(Draw3dObject, ReferencesTakeOnlyUnownedTargets)
{
    QVEDraw3dObjectList doc;
    auto *target = new QVEDraw3dBox(1);
    // An offset of zero adds no transform step, and the new reference gets id 0 and an empty name.
    // The target is held by the reference, not by the list.
    QVEDraw3dObjectReference *first = appendReference(doc, target, V(0, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_id, 0);
    EXPECT_TRUE(first->m_name.empty());
    EXPECT_TRUE(first->m_transform.empty());
    EXPECT_EQ(first->m_target, target);
    EXPECT_EQ(target->m_owner, first);
    EXPECT_TRUE(first->hasChildren());

    // Already owned: the second reference is built without target.
    auto *second = new QVEDraw3dObjectReference(2, "second", target);
    appendCounted(doc, second);
    // The constructor cannot return a failure, so a refused target shows only as a null m_target,
    // with the target's count unchanged.
    EXPECT_EQ(second->m_target, nullptr);
    EXPECT_FALSE(second->hasChildren());
    EXPECT_EQ(target->m_refCount, 1);

    // Child-only targets get no owner and serve any number of references.
    auto *tmpl = new QVEDraw3dBox(3);
    tmpl->addAsChildOnly(doc);
    QVEDraw3dObjectReference *r1 = appendReference(doc, tmpl, V(0, 0, 0));
    QVEDraw3dObjectReference *r2 = appendReference(doc, tmpl, V(0, -0.5, 0));
    EXPECT_EQ(r1->m_target, tmpl);
    EXPECT_EQ(r2->m_target, tmpl);
    EXPECT_EQ(tmpl->m_owner, nullptr);
    // The list and the two references each hold the template once.
    EXPECT_EQ(tmpl->m_refCount, 3);
    ASSERT_EQ(r2->m_transform.size(), 1u);
    EXPECT_EQ(r2->m_transform[0].kind, QVEDraw3dTransformStep::Translate);
    EXPECT_EQ(r2->m_transform[0].b, -0.5);

    // With a null target, neither a new object nor a list entry may remain, so both counts are
    // recorded before the calls.
    const int live = QVEDraw3dBaseObject::liveObjects();
    const size_t size = doc.size();
    EXPECT_EQ(appendReference(doc, nullptr, V(1, 0, 0)), nullptr);
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), live);
    EXPECT_EQ(doc.size(), size);
    EXPECT_EQ(appendCounted(doc, nullptr), nullptr);
    EXPECT_EQ(doc.size(), size);
    releaseAll(doc);
}

TEST_F(Draw3dObject, ComposeTransformAppliesTheLastStepFirst)
{
    struct Case
    {
        const char *what;
        std::vector<QVEDraw3dTransformStep> steps;
        double scale;
        V point, expected;
    };
    // Each step is written as a, b, c, d, kind. Scaling by 2 about (1, 1, 1) takes x = 2 to 1 + (2
    // - 1) * 2 = 3 and leaves y and z at 1. Kinds 7 and -1 must change nothing.
    const Case cases[] = {
        {"translate then rotate", {{1, 0, 0, 0, 0}, {0, 0, 1, 90, 1}}, 1.0, {1, 0, 0}, {1, 1, 0}},
        {"scale about a point", {{1, 1, 1, 2, 2}}, 1.0, {2, 1, 1}, {3, 1, 1}},
        {"object scale on an empty list", {}, 2.0, {1, 2, 3}, {2, 4, 6}},
        {"unknown kinds are ignored", {{5, 5, 5, 5, 7}, {1, 0, 0, 0, -1}}, 1.0, {1, 2, 3}, {1, 2, 3}},
        {"zero axis is no rotation", {{0, 0, 0, 45, 1}}, 1.0, {1, 2, 3}, {1, 2, 3}},
        {"object scale acts last", {{1, 0, 0, 0, 0}}, 3.0, {1, 1, 1}, {6, 3, 3}},
    };
    for (const Case &c : cases) {
        QVEDraw3dObject o;
        o.m_transform = c.steps;
        o.m_scale = c.scale;
        EXPECT_TRUE(vectorNear(o.composeTransform().apply(c.point), c.expected)) << c.what;
    }

    // Random lists against the step-by-step mapping.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-3, 3);
    // The fixed seed repeats the same lists on every run. The fourth number lies within 60 either
    // way and serves as degrees or as a scale factor, so coordinates can grow large, and rounding
    // with them; the tolerance is wider than the default.
    for (int i = 0; i < 25; ++i) {
        QVEDraw3dObject o;
        for (int s = 0; s < 6; ++s)
            o.m_transform.push_back({d(rng), d(rng), d(rng), 20 * d(rng), static_cast<int32_t>(rng() % 3)});
        // Stays at 0.5 or above, because a scale of zero would send both results to the origin and
        // hide any difference.
        o.m_scale = 0.5 + std::fabs(d(rng));
        const V p(d(rng), d(rng), d(rng));
        EXPECT_TRUE(vectorNear(o.composeTransform().apply(p), applyStepsByHand(o.m_transform, o.m_scale, p), 1e-9));
    }
}

TEST_F(Draw3dObject, TransformStepOperations)
{
    QVEDraw3dObject o;
    o.addTranslation(1, 2, 3);
    o.addRotation(0, 0, 1, 30);
    o.addScaling(2.5, V(1, 0, -1));
    ASSERT_EQ(o.m_transform.size(), 3u);
    // These references point into the vector and are valid only until steps are added or cleared,
    // so they are all read before clearTransform.
    const QVEDraw3dTransformStep &t = o.m_transform[0], &r = o.m_transform[1], &s = o.m_transform[2];
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.d, 0.0);
    EXPECT_EQ(t.c, 3.0);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.d, 30.0);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.a, 1.0);
    EXPECT_EQ(s.c, -1.0);
    EXPECT_EQ(s.d, 2.5);
    o.clearTransform();
    EXPECT_TRUE(o.m_transform.empty());

    // A quaternion becomes its unit axis and its angle in degrees.
    o.addRotation(Q::fromAxisAngle(V(0, 0, 5), std::numbers::pi / 3));
    ASSERT_EQ(o.m_transform.size(), 1u);
    EXPECT_TRUE(vectorNear(V(o.m_transform[0].a, o.m_transform[0].b, o.m_transform[0].c), V(0, 0, 1)));
    // An angle of pi / 3 radians is stored as 60 degrees.
    EXPECT_NEAR(o.m_transform[0].d, 60.0, 1e-12);

    // About the origin: only the rotation; elsewhere three steps.
    QVEDraw3dObject about;
    about.addRotationAbout(V(0, 1, 0), 45, V(0, 0, 0));
    EXPECT_EQ(about.m_transform.size(), 1u);
    about.clearTransform();
    about.addRotationAbout(V(0, 1, 0), 45, V(2, 0, 0));
    ASSERT_EQ(about.m_transform.size(), 3u);
    EXPECT_EQ(about.m_transform[0].kind, 0);
    EXPECT_EQ(about.m_transform[0].a, -2.0);
    EXPECT_EQ(about.m_transform[1].kind, 1);
    EXPECT_EQ(about.m_transform[1].d, 45.0);
    EXPECT_EQ(about.m_transform[2].a, 2.0);

    QVEDraw3dObject placed;
    const Q q = Q::fromAxisAngle(V(1, 1, 0), 1.0);
    placed.addPlacement(q, V(0, 0, 4));
    ASSERT_EQ(placed.m_transform.size(), 3u);
    // The rotation is the middle one of the three steps. One radian is about 57.3 degrees, and the
    // stored axis is the unit axis of the quaternion, not the (1, 1, 0) it was built from.
    EXPECT_NEAR(placed.m_transform[1].d, 180.0 / std::numbers::pi, 1e-12);
    EXPECT_TRUE(vectorNear(V(placed.m_transform[1].a, placed.m_transform[1].b, placed.m_transform[1].c), q.axis()));

    // A quaternion that drifted past |w| = 1 still gives finite steps.
    QVEDraw3dObject drift;
    // The arc cosine of a value above 1 is NaN, and one NaN angle would spoil the whole composed
    // transform.
    drift.addRotation(Q(1.0 + 1e-12, 0, 0, 0));
    drift.addPlacement(Q(1.0 + 1e-12, 0, 0, 0), V(1, 1, 1));
    for (const QVEDraw3dTransformStep &step : drift.m_transform)
        EXPECT_TRUE(std::isfinite(step.a) && std::isfinite(step.d));
    // With next to no rotation, the placement's outer steps must cancel out, so the point comes
    // back where it started.
    EXPECT_TRUE(vectorNear(drift.composeTransform().apply(V(1, 2, 3)), V(1, 2, 3)));
}

// The argument is a mask: the flags that are set are combined first and then cut down to the bits
// asked for.
TEST_F(Draw3dObject, EffectiveFlagsCombineObjectAndAppearance)
{
    QVEDraw3dObject o;
    EXPECT_EQ(o.effectiveFlags(0x1f), 0);
    o.setTransparency(0.25);
    EXPECT_EQ(o.m_transparency, 0.25);
    EXPECT_EQ(o.effectiveFlags(0x1f), 2);
    o.setMaterial(1);
    EXPECT_EQ(o.effectiveFlags(0x1f), 2 | 8);
    // At this point the flags are 2 and 8, together 10, so the mask 8 leaves 8 and the mask 1
    // leaves 0.
    EXPECT_EQ(o.effectiveFlags(8), 8);
    EXPECT_EQ(o.effectiveFlags(1), 0);
    o.m_flags |= 4;
    o.setColor(0.1, 0.2, 0.3);
    // A mask of -1 has every bit set and filters nothing. Transparency gave 2, material 8, the
    // object's own flags 4 and colour 1, together 15.
    EXPECT_EQ(o.effectiveFlags(-1), 1 | 2 | 4 | 8);
}

TEST_F(Draw3dObject, ReferencedObjectFollowsPresentationsAndSelections)
{
    QVEDraw3dObjectList hold;
    auto *box = new QVEDraw3dBox(1);
    // A dimension counts its target but does not have to be in the same list, so the box here
    // lives through the dimension alone.
    auto *onBox = new QVEDraw3dDimension(10, "d", box);
    appendCounted(hold, onBox);
    EXPECT_EQ(box->m_refCount, 1);
    EXPECT_EQ(onBox->referencedObject(), box);
    auto *sel = new QVEDraw3dSelection(11, "s", onBox);
    auto *load = new QVEDraw3dPointLoad(12, "p", sel);
    appendCounted(hold, load);
    // The lookup follows the whole chain, from load to selection to dimension to box, and returns
    // the object at its end.
    EXPECT_EQ(load->referencedObject(), box);
    EXPECT_EQ(sel->referencedObject(), box);

    auto *toAppearance = new QVEDraw3dSelection(13, "a", new QVEDraw3dObjectAppearance(2));
    appendCounted(hold, toAppearance);
    // A chain that ends in an appearance has no drawing object to return, and neither does a
    // selection without a target.
    EXPECT_EQ(toAppearance->referencedObject(), nullptr);
    auto *empty = new QVEDraw3dSelection(14);
    appendCounted(hold, empty);
    EXPECT_EQ(empty->referencedObject(), nullptr);

    // Retargeting counts the new target and lets the old one go.
    sel->setTarget(box);
    // The dimension and the selection now hold the box, while the dimension falls from 2
    // references to 1, the one of the list.
    EXPECT_EQ(box->m_refCount, 2);
    EXPECT_EQ(onBox->m_refCount, 1);
    releaseAll(hold);
}

TEST_F(Draw3dObject, DocumentClearKeepsSelectionsAndTheDestructorFreesAll)
{
    const int before = QVEDraw3dBaseObject::liveObjects();
    {
        // The inner scope makes the document's destructor run before the final count is checked.
        QVEDraw3dDocument doc;
        auto *steel = new QVEDraw3dObjectAppearance(1, "steel", 1, -1);
        steel->addToTools(doc.m_tools);
        auto *box = new QVEDraw3dBox(2);
        box->setAppearance(steel);
        appendCounted(doc.m_objects, box);
        appendCounted(doc.m_presentations, new QVEDraw3dDimension(3, "dim", box));
        auto *tree = new QVEDraw3dSelectionTree(4);
        appendCounted(tree->m_cases, new QVEDraw3dSelection(5, "case", box));
        appendCounted(doc.m_selections, tree);
        // Five objects: the appearance, the box, the dimension, the selection tree and its case.
        EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before + 5);

        // The box had three holders: the object list, the dimension and the selection case.
        // Clearing removes the first two, and the dimension itself dies, which leaves four
        // objects.
        doc.clear();
        EXPECT_TRUE(doc.m_tools.empty());
        EXPECT_TRUE(doc.m_objects.empty());
        EXPECT_TRUE(doc.m_presentations.empty());
        ASSERT_EQ(doc.m_selections.size(), 1u);
        // The box lives on through the selection case, with its appearance.
        EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before + 4);
        EXPECT_EQ(box->m_refCount, 1);
        // The tools list has let go of the appearance, so the box is now its only holder.
        EXPECT_EQ(steel->m_refCount, 1);
    }
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before);
}

TEST_F(Draw3dObject, PermanentAppearancesSurviveStrayReleases)
{
    // The shared appearances are handed out as const. The cast is there only to call the counting
    // methods; changing their values would show up for every other user of the same instance.
    auto *none = const_cast<QVEDraw3dObjectAppearance *>(QVEDraw3dObjectAppearance::noAppearance());
    auto *steel = const_cast<QVEDraw3dObjectAppearance *>(QVEDraw3dObjectAppearance::defaultAppearance(1));
    EXPECT_TRUE(none->isPermanent());
    none->addReference();
    none->release();
    // No addReference came before this release. A permanent appearance must withstand that, and
    // reading its material afterwards checks that it is still intact.
    steel->release();
    EXPECT_EQ(none->m_refCount, 0);
    EXPECT_EQ(steel->m_material, 1);
    EXPECT_EQ(QVEDraw3dObjectAppearance::noAppearance()->m_material, -1);
}
