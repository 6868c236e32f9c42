// Object and arrow appearances: the material table, flags, private versus
// shared appearances and the lifetime of shared ones.
#include "draw3d/classes.h"
#include "model_test.h"

#include <cstring>

namespace {

using A = QVEDraw3dObjectAppearance;

} // namespace

class Draw3dAppearance : public ModelTest {};

// Names must match exactly: other case, a trailing space, a mere beginning, an empty name and null
// all give -1. Materials and textures are expected to share the same numbering.
TEST_F(Draw3dAppearance, MaterialNameTable)
{
    struct Case { const char *name; int32_t index; };
    const Case cases[] = {{"steel", 1}, {"concrete", 2}, {"wood", 3}, {"", -1}, {"Steel", -1},
                          {"steel ", -1}, {"woo", -1}, {nullptr, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(A::materialIndex(c.name), c.index) << (c.name ? c.name : "(none)");
        EXPECT_EQ(A::textureIndex(c.name), c.index) << (c.name ? c.name : "(none)");
    }
    EXPECT_STREQ(A::materialName(1), "steel");
    EXPECT_STREQ(A::textureName(3), "wood");
    for (int32_t index : {0, 4, -1, 1000})
        EXPECT_EQ(A::materialName(index), nullptr) << index;
}

// Flag 1 stands for a colour, 8 for a material and 16 for a texture. Indices outside 1 to 3 are
// stored as -1 and set no flag, so material 1, texture 5 and a colour give 1 + 8 = 9 with texture
// -1, while 2 and 3 without a colour give 8 + 16 = 24.
TEST_F(Draw3dAppearance, ConstructorsAndSettersKeepFlagsInStep)
{
    struct Case { int32_t material, texture; bool colour; int32_t flags, storedMaterial, storedTexture; };
    const Case cases[] = {
        {1, 5, true, 9, 1, -1},   {2, 3, false, 24, 2, 3}, {0, 0, false, 0, -1, -1},
        {-1, 2, true, 17, -1, 2}, {4, -7, false, 0, -1, -1},
    };
    for (const Case &c : cases) {
        const A a = c.colour ? A(1, "a", c.material, c.texture, 0.5, 0.5, 0.5) : A(1, "a", c.material, c.texture);
        EXPECT_EQ(a.m_flags, c.flags) << c.material << "/" << c.texture;
        EXPECT_EQ(a.m_material, c.storedMaterial);
        EXPECT_EQ(a.m_texture, c.storedTexture);
        EXPECT_EQ(a.m_state, 0);
        if (c.colour)
            EXPECT_EQ(a.m_color, (std::array<double, 3>{0.5, 0.5, 0.5}));
        else
            EXPECT_EQ(a.m_color, (std::array<double, 3>{1, 1, 1}));
    }

    // Starts at 24. An invalid material takes away 8 and leaves 16, an invalid texture takes that
    // away too, and material 3 brings 8 back. The setters return the index as stored, hence -1 for
    // a refused one.
    A a(1, "a", 2, 2);
    EXPECT_EQ(a.setMaterial(0), -1);
    EXPECT_EQ(a.m_material, -1);
    EXPECT_EQ(a.m_flags, 16);
    EXPECT_EQ(a.setTexture(9), -1);
    EXPECT_EQ(a.m_flags, 0);
    EXPECT_EQ(a.setMaterial(3), 3);
    EXPECT_EQ(a.m_flags, 8);
    a.setColor(0.1, 0.2, 0.3);
    EXPECT_EQ(a.m_flags, 9);
    // Clearing the colour removes bit 1 and also puts the values back to white.
    a.clearColor();
    EXPECT_EQ(a.m_flags, 8);
    EXPECT_EQ(a.m_color, (std::array<double, 3>{1, 1, 1}));
    a.m_state = 6;
    a.reset();
    EXPECT_EQ(a.m_material, -1);
    EXPECT_EQ(a.m_texture, -1);
    EXPECT_EQ(a.m_state, 0);
    EXPECT_EQ(a.m_flags, 0);
}

TEST_F(Draw3dAppearance, DefaultAppearancesAndTheNoAppearance)
{
    for (int32_t index = 1; index <= 3; ++index) {
        const A *d = A::defaultAppearance(index);
        EXPECT_EQ(d->m_material, index);
        EXPECT_EQ(d->m_texture, index);
        EXPECT_EQ(d->m_flags, 24);
        EXPECT_EQ(d->m_id, 0);
        EXPECT_EQ(d->m_color, (std::array<double, 3>{1, 1, 1}));
    }
    // Compares pointers: an index outside the table yields the very same object as noAppearance,
    // not just an equal one.
    for (int32_t index : {0, 4, -1})
        EXPECT_EQ(A::defaultAppearance(index), A::noAppearance()) << index;
    EXPECT_EQ(A::noAppearance()->m_material, -1);
    EXPECT_EQ(A::noAppearance()->m_flags, 0);

    QVEDraw3dObject o;
    o.applyDefaultAppearance(2);
    EXPECT_EQ(o.materialIndex(), 2);
    EXPECT_EQ(o.textureIndex(), 2);
    EXPECT_EQ(o.effectiveFlags(0x1f), 24);
    // Index 0 still leaves the object with an appearance of its own, counted once, rather than
    // with a null pointer.
    QVEDraw3dObject plain;
    plain.applyDefaultAppearance(0);
    ASSERT_NE(plain.m_appearance, nullptr);
    EXPECT_EQ(plain.m_appearance->m_flags, 0);
    EXPECT_EQ(plain.m_appearance->m_material, -1);
    EXPECT_EQ(plain.m_appearance->m_refCount, 1);
}

TEST_F(Draw3dAppearance, GettersOfAnObjectWithoutAppearanceCreateNothing)
{
    QVEDraw3dObject o;
    double r = 0, g = 0, b = 0;
    o.color(r, g, b);
    EXPECT_EQ(o.materialIndex(), -1);
    EXPECT_EQ(o.textureIndex(), -1);
    // White, 1 + 1 + 1, is what an object without an appearance reports. The null check that
    // follows shows that asking did not create one.
    EXPECT_EQ(r + g + b, 3.0);
    EXPECT_EQ(o.m_appearance, nullptr);

    // The first setter creates the appearance, private and with only the colour bit set.
    o.setColor(0.2, 0.4, 0.6);
    ASSERT_NE(o.m_appearance, nullptr);
    EXPECT_EQ(o.m_appearance->m_flags, 1);
    EXPECT_FALSE(o.m_appearance->isShared());
    o.color(r, g, b);
    EXPECT_EQ(g, 0.4);
    o.setTexture(3);
    EXPECT_EQ(o.textureIndex(), 3);
    o.dropAppearance();
    EXPECT_EQ(o.m_appearance, nullptr);
}

TEST_F(Draw3dAppearance, PrivateAppearancesAreCopiedSharedOnesHeld)
{
    QVEDraw3dObjectList tools;
    auto *shared = new A(1, "steel", 1, -1, 0.3, 0.3, 0.3);
    shared->addToTools(tools);
    EXPECT_EQ(shared->m_state, A::StateShared);

    auto *priv = new A(2, "private", 2, 2);
    priv->m_state = 4;
    // This count belongs to the test itself and is given back by the last line, so the checks on
    // priv stay valid throughout.
    priv->addReference();

    QVEDraw3dObject a, b;
    a.setAppearance(priv);
    EXPECT_EQ(priv->m_refCount, 1) << "a private appearance is copied, not held";
    ASSERT_NE(a.m_appearance, priv);
    EXPECT_EQ(a.m_appearance->m_material, 2);
    EXPECT_EQ(a.m_appearance->m_flags, 24);
    // State bits travel with a private copy, here the 4 set above.
    EXPECT_EQ(a.m_appearance->m_state, 4);

    b.setAppearance(shared);
    a.setAppearance(shared);
    EXPECT_EQ(a.m_appearance, shared);
    EXPECT_EQ(b.m_appearance, shared);
    // One count each for the tools list, a and b.
    EXPECT_EQ(shared->m_refCount, 3);

    // Changing the look through one object changes every sharer.
    a.setColor(1, 0, 0);
    double r, g, bl;
    b.color(r, g, bl);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);
    // Taking another look keeps the tool shared, so files still refer to it.
    b.copyAppearance(*priv);
    // The new look is written into the appearance that a and b share, and its shared mark survives
    // although priv lacks it. That is why a now reports material 2.
    EXPECT_TRUE(shared->isShared());
    EXPECT_EQ(a.materialIndex(), 2);
    // Even setAppearance with a private source writes into the shared appearance b holds instead
    // of letting go of it. The count of 2 expected after the tools are released, for a and b,
    // depends on this.
    b.setAppearance(priv);
    EXPECT_TRUE(shared->isShared());

    // A copy of a shared appearance is private.
    A copy(9, "copy", *shared);
    EXPECT_FALSE(copy.isShared());
    // Material 2 rather than the 1 it was built with, since priv's look was written into shared
    // above.
    EXPECT_EQ(copy.m_material, 2);
    QVEDraw3dObject c;
    c.copyAppearance(*shared);
    EXPECT_FALSE(c.m_appearance->isShared());
    EXPECT_NE(c.m_appearance, shared);

    // The shared appearance lives while anything counts it.
    releaseAll(tools);
    EXPECT_EQ(shared->m_refCount, 2);
    a.setAppearance(nullptr);
    EXPECT_EQ(a.m_appearance, nullptr);
    EXPECT_EQ(shared->m_refCount, 1);
    // b holds the last count, so shared must not be touched after this line.
    b.dropAppearance();
    priv->release();
}

// Setting the appearance an object already holds must not let the count pass through zero. A
// setter that released the old pointer before taking the new one would destroy the appearance here
// and then go on using it.
TEST_F(Draw3dAppearance, SettingTheSameSharedAppearanceTwiceIsHarmless)
{
    QVEDraw3dObjectList tools;
    auto *shared = new A(1, "s", 3, 3);
    shared->addToTools(tools);
    QVEDraw3dObject o;
    o.setAppearance(shared);
    releaseAll(tools);
    o.setAppearance(shared); // the object holds the only count here
    EXPECT_EQ(o.m_appearance, shared);
    EXPECT_EQ(shared->m_refCount, 1);
    EXPECT_EQ(o.materialIndex(), 3);
}

TEST_F(Draw3dAppearance, ArrowAppearances)
{
    using R = QVEDraw3dArrowAppearance;
    R fresh;
    EXPECT_EQ(fresh.m_color, (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ(fresh.m_rparam, (std::array<double, 3>{1.0 / 30.0, 0.1, 0.25}));
    EXPECT_EQ(fresh.m_state, 2);

    R source(1, "src", 1, 0, 0);
    source.setParameter(0, 1);
    source.setParameter(1, 2);
    source.setParameter(2, 3);
    // Only indices 0 to 2 exist: writes to 3 and -1 are ignored, and reading them gives 0.0
    // instead of the 99.
    source.setParameter(3, 99);
    source.setParameter(-1, 99);
    EXPECT_EQ(source.parameter(2), 3.0);
    EXPECT_EQ(source.parameter(3), 0.0);
    EXPECT_EQ(source.parameter(-1), 0.0);
    source.m_state = 2 | R::StateShared;

    // A copy takes the colour but not the parameters, so it has the defaults instead of 1, 2, 3.
    // The shared bit is dropped as well, leaving state 2.
    const R copy(2, "copy", source);
    EXPECT_EQ(copy.m_color, source.m_color);
    EXPECT_EQ(copy.m_rparam, R::DefaultParameters);
    EXPECT_EQ(copy.m_state, 2);

    // assign also leaves parameters alone, but here the target keeps its own: the 7 set before the
    // call survives until reset.
    R assigned;
    assigned.setParameter(1, 7);
    assigned.assign(source);
    EXPECT_EQ(assigned.m_color, source.m_color);
    EXPECT_EQ(assigned.parameter(1), 7.0);
    EXPECT_EQ(assigned.m_state, 2);
    assigned.reset();
    EXPECT_EQ(assigned.m_rparam, R::DefaultParameters);
    EXPECT_EQ(assigned.m_color, (std::array<double, 3>{0, 0, 1}));

    EXPECT_EQ(R::defaultArrowAppearance()->m_rparam, R::DefaultParameters);
    EXPECT_EQ(R::defaultArrowAppearance()->m_state, 2);
}

TEST_F(Draw3dAppearance, PointLoadsHoldSharedArrowsAndCopyOthers)
{
    using R = QVEDraw3dArrowAppearance;
    QVEDraw3dObjectList tools;
    auto *shared = new R(1, "shared", 0, 1, 0);
    shared->addToTools(tools);
    // An arrow appearance starts with state 2, so sharing adds its bit instead of being the whole
    // state as with object appearances.
    EXPECT_EQ(shared->m_state, 2 | R::StateShared);

    auto *a = new QVEDraw3dPointLoad(10);
    auto *b = new QVEDraw3dPointLoad(11);
    a->addReference();
    b->addReference();
    a->setArrowAppearance(shared);
    EXPECT_EQ(a->m_arrowAppearance, shared);
    EXPECT_EQ(shared->m_refCount, 2);

    // A stack object can only be copied, since a held pointer would outlive it. The 9 set for
    // parameter 0 does not come along, so the copy reads 1/30.
    R loose(5, "loose", 0.5, 0.5, 0);
    loose.setParameter(0, 9);
    b->setArrowAppearance(&loose);
    ASSERT_NE(b->m_arrowAppearance, nullptr);
    EXPECT_NE(b->m_arrowAppearance, &loose);
    EXPECT_EQ(b->m_arrowAppearance->m_color, loose.m_color);
    EXPECT_EQ(b->m_arrowAppearance->parameter(0), 1.0 / 30.0);
    // Copying explicitly from a shared arrow takes its colour without its shared mark, so the
    // load's arrow stays private.
    b->copyArrowAppearance(*shared);
    EXPECT_FALSE(b->m_arrowAppearance->isShared());
    EXPECT_EQ(b->m_arrowAppearance->m_color, shared->m_color);

    releaseAll(tools);
    // With the tools list gone, the load a is the only holder left.
    EXPECT_EQ(shared->m_refCount, 1);
    a->setArrowAppearance(nullptr);
    EXPECT_EQ(a->m_arrowAppearance, nullptr);
    a->ensureArrowAppearance();
    EXPECT_EQ(a->m_arrowAppearance->m_refCount, 1);
    a->release();
    b->release();
}
