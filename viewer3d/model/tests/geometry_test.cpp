// Geometry types checked against independent computations: rotation
// matrices built from Rodrigues' formula, step-by-step application of
// transforms and brute-force boxes.
#include "draw3d/geometry.h"
#include "model_test.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

// Each test sets a result of the library's vector, quaternion, transform or box type against a
// value worked out by other means: a closed formula, a chain of single steps, or numbers known by
// hand. The helpers below supply the reference side, and the random inputs come from generators
// with fixed seeds. The tests also pin the conventions the types share: positive angles turn x
// towards y about z, products and compositions run their first argument first, and degenerate
// input such as a zero vector, a zero scale or an empty box gives a defined result instead of NaN.
constexpr double kPi = std::numbers::pi;
using V = QVEDraw3dVector;
using Q = QVEDraw3dQuaternion;
using T = QVEDraw3dTransform;
using B = QVEDraw3dBounds;

// Rodrigues: v turned by angle about the unit direction of axis.
V rodrigues(V axis, double angle, const V &v)
{
    // The axis comes in by value, so it can be scaled to unit length here without touching the
    // caller's. A zero axis would divide by zero and give NaN, so callers must pass a real
    // direction.
    const double len = axis.length();
    axis = {axis.x / len, axis.y / len, axis.z / len};
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    // k is the cross product of axis and v, which fixes the sense of the turn. For axis z and v =
    // (1, 0, 0) it is (0, 1, 0), so a positive quarter turn takes x onto y.
    const V k{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    return {v.x * c + k.x * s + axis.x * d * (1 - c), v.y * c + k.y * s + axis.y * d * (1 - c),
            v.z * c + k.z * s + axis.z * d * (1 - c)};
}

// Length of the quaternion over all four components; a pure rotation needs 1.
double norm(const Q &q)
{
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

V randomVector(std::mt19937 &rng, double range = 5.0)
{
    // Draws run left to right inside the braces below, so x, y and z take successive values of the
    // generator in that order.
    std::uniform_real_distribution<double> d(-range, range);
    return {d(rng), d(rng), d(rng)};
}

} // namespace

TEST(Draw3dVector, AxisTurnsMatchRotationMatrices)
{
    struct Case { int axis; double angle; V v; };
    // Quarter turns about each axis catch a swapped sign or component, while the uneven and
    // negative angles catch errors that vanish when the cosine is 0.
    const Case cases[] = {
        {0, kPi / 2, {1, 2, 3}}, {1, kPi / 2, {1, 2, 3}}, {2, kPi / 2, {1, 2, 3}},
        {0, -0.7, {-2, 0.5, 4}}, {1, 2.1, {-2, 0.5, 4}}, {2, 3.0, {-2, 0.5, 4}},
    };
    const V axes[3] = {V::xAxis, V::yAxis, V::zAxis};
    for (const Case &c : cases) {
        V v = c.v;
        // The axis turns take a ready cosine and sine instead of an angle, so one pair can serve
        // many points.
        const double co = std::cos(c.angle), si = std::sin(c.angle);
        if (c.axis == 0) v.rotateAboutX(co, si);
        if (c.axis == 1) v.rotateAboutY(co, si);
        if (c.axis == 2) v.rotateAboutZ(co, si);
        EXPECT_TRUE(vectorNear(v, rodrigues(axes[c.axis], c.angle, c.v))) << "axis " << c.axis;
    }
}

TEST(Draw3dVector, NormalizeAngleAndArea)
{
    // Normalizing a zero vector has no natural answer; the x axis is the agreed one, for the
    // member and for the static form alike.
    V v(0, 0, 0);
    v.normalize();
    EXPECT_EQ(v, V::xAxis);
    EXPECT_EQ(V::normalized(V(0, 0, 0)), V::xAxis);
    EXPECT_TRUE(vectorNear(V::normalized(V(0, 3, 4)), V(0, 0.6, 0.8)));

    struct Case { V a, b; double expected; };
    // The angle must not depend on the lengths: 0.001 against -50 along x is still a full half
    // turn. In the last row the dot product is -1 + 1 + 0 = 0, hence a right angle. A zero vector
    // counts as angle 0.
    const Case angles[] = {
        {{1, 0, 0}, {1, 1, 0}, kPi / 4},
        {{2, 0, 0}, {0, 3, 0}, kPi / 2},
        {{0.001, 0, 0}, {-50, 0, 0}, kPi},
        {{1, 2, 3}, {2, 4, 6}, 0.0},
        {{0, 0, 0}, {1, 0, 0}, 0.0},
        {{1, 1, 1}, {-1, 1, 0}, kPi / 2},
    };
    // The tolerance is tight on purpose. A cosine just one rounding step below 1 already means an
    // angle of about 1.5e-8, so a plain arc cosine could miss 0 for the parallel pair.
    for (const Case &c : angles)
        EXPECT_NEAR(V::angleBetween(c.a, c.b), c.expected, 1e-12);

    // Half of the legs 4 and 3 multiplied gives 6; the three points on one line below must give 0.
    EXPECT_DOUBLE_EQ(V::triangleArea({0, 0, 0}, {4, 0, 0}, {0, 3, 0}), 6.0);
    EXPECT_DOUBLE_EQ(V::triangleArea({1, 1, 1}, {2, 2, 2}, {3, 3, 3}), 0.0);
}

TEST(Draw3dQuaternion, RotateMatchesRodrigues)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
        const V axis = randomVector(rng);
        // Angles run over two full turns, so half angles beyond a quarter turn, where w is
        // negative, are covered as well.
        const double angle = std::uniform_real_distribution<double>(-2 * kPi, 2 * kPi)(rng);
        const V v = randomVector(rng);
        V turned = v;
        Q::fromAxisAngle(axis, angle).rotate(turned);
        EXPECT_TRUE(vectorNear(turned, rodrigues(axis, angle, v), 1e-9));
        V viaVector = v;
        viaVector.rotate(Q::fromAxisAngle(axis, angle));
        // Both calls must agree under ==, not just within a tolerance, so the vector's own rotate
        // may not compute the turn in a different way that rounds differently.
        EXPECT_EQ(viaVector, turned);
    }
    // The axis need not be a unit vector.
    V x = V::xAxis;
    Q::fromAxisAngle({0, 0, 2}, kPi / 2).rotate(x);
    EXPECT_TRUE(vectorNear(x, V::yAxis));
    // A zero axis gives the identity.
    EXPECT_EQ(Q::fromAxisAngle({0, 0, 0}, 1.0), Q::identity);
}

TEST(Draw3dQuaternion, FromTwoVectorsTurnsOneDirectionOntoTheOther)
{
    struct Case { V a, b; };
    // Besides ordinary pairs the table holds parallel ones, where no turn is needed, and opposite
    // ones, where the cross product vanishes and the axis has to be chosen some other way.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},     {{1, 2, 3}, {-3, 0.5, 2}}, {{0, 0, 5}, {0, 0.1, 0.1}},
        {{2, 0, 0}, {3, 0, 0}},     // same direction
        {{1, 0, 0}, {-1, 0, 0}},    {{0, 2, 0}, {0, -1, 0}},   {{0, 0, 1}, {0, 0, -3}},
        {{1, 2, 3}, {-2, -4, -6}},  {{3, -1, 0.5}, {-3, 1, -0.5}}, {{0.2, 0.2, 0.2}, {-1, -1, -1}},
    };
    for (const Case &c : cases) {
        const Q q = Q::fromTwoVectors(c.a, c.b);
        EXPECT_NEAR(norm(q), 1.0, 1e-12);
        EXPECT_TRUE(vectorNear(q.rotated(V::normalized(c.a)), V::normalized(c.b), 1e-12));
        // Shortest: the turning angle is the angle between the vectors.
        EXPECT_NEAR(q.angle(), V::angleBetween(c.a, c.b), 1e-9);
    }
    // Nearly opposite: still a unit quaternion turning a onto b.
    const V a(1, 2, 3);
    // A unit vector at right angles to a: the cross product of (1, 2, 3) and x is (0, 3, -2)
    // before normalizing.
    const V perp = V::normalized(V::cross(a, V::xAxis));
    // The cosine differs from -1 by about delta squared over 2. For 1e-9 that is 5e-19, far below
    // what a double near 1 can resolve, so the dot product alone cannot tell this pair from an
    // exactly opposite one.
    for (double delta : {1e-7, 1e-9, 1e-12}) {
        // Scaling the offset by the length of a makes delta the angle, in radians, by which b
        // misses the opposite direction.
        const V b = -a + perp * (delta * a.length());
        const Q q = Q::fromTwoVectors(a, b);
        EXPECT_NEAR(norm(q), 1.0, 1e-12) << delta;
        EXPECT_TRUE(vectorNear(q.rotated(V::normalized(a)), V::normalized(b), 1e-7)) << delta;
    }
    // The half turn about (0, 0, -1) exactly.
    EXPECT_EQ(Q::fromTwoVectors({1, 0, 0}, {-1, 0, 0}), Q(0, 0, 0, -1));
    // Opposite vectors: the axis is perpendicular to a.
    const Q h = Q::fromTwoVectors({1, 2, 3}, {-1, -2, -3});
    // w is the cosine of half the angle. It must be exactly 0 here; computing cos(pi / 2) in
    // doubles would leave about 6e-17.
    EXPECT_EQ(h.w, 0.0);
    EXPECT_NEAR(h.x * 1 + h.y * 2 + h.z * 3, 0.0, 1e-12);
    // A zero vector gives the identity.
    EXPECT_EQ(Q::fromTwoVectors({0, 0, 0}, {1, 0, 0}), Q::identity);
    EXPECT_EQ(Q::fromTwoVectors({1, 0, 0}, {0, 0, 0}), Q::identity);
}

TEST(Draw3dQuaternion, ProductPowerAndConjugate)
{
    const Q q1 = Q::fromAxisAngle({1, 2, 0}, 0.8);
    const Q q2 = Q::fromAxisAngle({0, -1, 3}, -1.9);
    const V v(0.3, -2, 1.5);
    // product(first, second): first, then second.
    EXPECT_TRUE(vectorNear(Q::product(q1, q2).rotated(v), q2.rotated(q1.rotated(v)), 1e-12));
    // premultiply(q2) appends q2: the result turns by the old value first and by the argument
    // second, the same order as product(q1, q2).
    Q p = q1;
    p.premultiply(q2);
    EXPECT_TRUE(vectorNear(p.rotated(v), q2.rotated(q1.rotated(v)), 1e-12));
    Q same = q1;
    same.premultiply(Q::identity);
    EXPECT_EQ(same, q1);

    // The conjugate undoes the rotation.
    EXPECT_TRUE(vectorNear(q1.conjugated().rotated(q1.rotated(v)), v, 1e-12));
    Q c = Q::identity;
    c.conjugate();
    EXPECT_TRUE(vectorNear(c.rotated(v), v));

    // Axis and angle come back; the identity has the x axis.
    const Q r = Q::fromAxisAngle({0, 3, 4}, 1.2);
    // The length of the axis given is lost: (0, 3, 4) has length 5 and comes back as (0, 0.6,
    // 0.8).
    EXPECT_TRUE(vectorNear(r.axis(), {0, 0.6, 0.8}, 1e-12));
    EXPECT_NEAR(r.angle(), 1.2, 1e-12);
    EXPECT_EQ(Q::identity.axis(), V::xAxis);
    EXPECT_EQ(Q::identity.angle(), 0.0);

    // Half of a rotation twice is the rotation.
    const Q half = Q::power(r, 0.5);
    // The exponent scales the angle and keeps the axis, so 1.2 becomes 0.6, and two such turns add
    // up to 1.2 again.
    EXPECT_TRUE(vectorNear(half.rotated(half.rotated(v)), r.rotated(v), 1e-12));
    Q s = Q::identity;
    s.setIdentity();
    EXPECT_EQ(s, Q::identity);
}

TEST(Draw3dQuaternion, AxisAndAngleStayFiniteWhenWDriftsAboveOne)
{
    // Many small turns multiplied without renormalising drift off the unit
    // sphere; axis() and angle() must still give numbers.
    const Q small = Q::fromAxisAngle({1, 1, 0}, 1e-9);
    Q acc = Q::identity;
    // The turns add up to 100000 times 1e-9, or 1e-4 radians. Half of a single angle is 5e-10,
    // whose cosine rounds to exactly 1, so every factor is already a little off unit length.
    for (int i = 0; i < 100000; ++i)
        acc = Q::product(acc, small);
    EXPECT_TRUE(std::isfinite(acc.angle()));
    EXPECT_TRUE(std::isfinite(acc.axis().x));

    // The arc cosine of a value above 1 is NaN, so w has to be limited to the valid range before
    // the angle is taken; the expected angle is then exactly 0.
    const Q drifted(1.0 + 1e-12, 0.0, 0.0, 0.0);
    EXPECT_EQ(drifted.angle(), 0.0);
    EXPECT_EQ(drifted.axis(), V::xAxis);
    const Q drifted2(-1.0 - 1e-12, 1e-13, 0.0, 0.0);
    EXPECT_TRUE(std::isfinite(drifted2.angle()));
    // At the other end w limited to -1 gives an arc cosine of pi, and the rotation angle is twice
    // that.
    EXPECT_NEAR(drifted2.angle(), 2 * kPi, 1e-12);
    EXPECT_TRUE(std::isfinite(Q::power(drifted, 2.0).w));
}

TEST(Draw3dQuaternion, FromAxesTurnsTheFrameOntoTheGlobalAxes)
{
    std::mt19937 rng(11);
    // The fixed frames are the awkward ones for turning a matrix into a quaternion. The half turn
    // about x has trace -1, and the third of a turn about (1, 1, 1) has trace 0 and passes x to y,
    // y to z and z to x.
    std::vector<Q> frames = {Q::identity,
                             Q::fromAxisAngle({0, 0, 1}, kPi / 2),
                             Q::fromAxisAngle({1, 0, 0}, kPi),
                             Q::fromAxisAngle({0, 1, 0}, -kPi / 2),
                             Q::fromAxisAngle({1, 1, 1}, 2 * kPi / 3),
                             Q::fromAxisAngle({1, 0, 0}, 0.3)};
    for (int i = 0; i < 40; ++i)
        frames.push_back(Q::fromAxisAngle(randomVector(rng), std::uniform_real_distribution<double>(-3, 3)(rng)));
    for (const Q &f : frames) {
        // The frame: the global axes turned by f, with arbitrary lengths.
        const V u = f.rotated(V::xAxis) * 2.0, v = f.rotated(V::yAxis) * 0.5, w = f.rotated(V::zAxis) * 3.0;
        // With true the quaternion takes the frame's axes onto the global ones. The frame vectors
        // have lengths 2, 0.5 and 3, so they must be normalized inside for this to hold.
        const Q direct = Q::fromAxes(u, v, w, true);
        EXPECT_TRUE(vectorNear(direct.rotated(V::normalized(u)), V::xAxis, 1e-9));
        EXPECT_TRUE(vectorNear(direct.rotated(V::normalized(v)), V::yAxis, 1e-9));
        EXPECT_TRUE(vectorNear(direct.rotated(V::normalized(w)), V::zAxis, 1e-9));
        // With false it is the opposite turn, from the global axes to the frame. Checking x and z
        // is enough, since two axes of a rotation fix the third.
        const Q inverse = Q::fromAxes(u, v, w, false);
        EXPECT_TRUE(vectorNear(inverse.rotated(V::xAxis), V::normalized(u), 1e-9));
        EXPECT_TRUE(vectorNear(inverse.rotated(V::zAxis), V::normalized(w), 1e-9));
    }
}

TEST(Draw3dQuaternion, FromThreePointsAlignsXWithTheFirstDirection)
{
    // From origin to onX is (0, 2, 0), and to inPlane (-1, 1, 0). Taking away the part along y
    // leaves (-1, 0, 0) as the new y axis, and the cross product of the two gives z = (0, 0, 1).
    const V origin(1, 1, 1), onX(1, 3, 1), inPlane(0, 2, 1);
    const Q q = Q::fromThreePoints(origin, onX, inPlane);
    // x axis onto onX - origin; y axis into the plane, on the side of inPlane.
    EXPECT_TRUE(vectorNear(q.rotated(V::xAxis), {0, 1, 0}, 1e-12));
    EXPECT_TRUE(vectorNear(q.rotated(V::yAxis), {-1, 0, 0}, 1e-12));
    EXPECT_TRUE(vectorNear(q.rotated(V::zAxis), {0, 0, 1}, 1e-12));

    // Starting from a translation and a scale that are not neutral shows that fromThreePoints
    // replaces the rotation and leaves the other two alone.
    T t(Q::identity, {5, 6, 7}, 2.0);
    t.fromThreePoints(origin, onX, inPlane);
    EXPECT_EQ(t.rotation, q);
    EXPECT_EQ(t.translation, V(5, 6, 7));
    EXPECT_EQ(t.scale, 2.0);
}

TEST(Draw3dTransform, ComposeInverseAndApplyAgreeWithStepByStepMapping)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 30; ++i) {
        // The scales stay positive over the whole loop, from 0.5 up to 3.4 here and from 2.0 down
        // to 0.55 for b, so each transform has an inverse. The first round has angle 0 in both.
        const T a(Q::fromAxisAngle(randomVector(rng), 0.7 * i), randomVector(rng), 0.5 + 0.1 * i);
        const T b(Q::fromAxisAngle(randomVector(rng), -0.3 * i), randomVector(rng), 2.0 - 0.05 * i);
        const V p = randomVector(rng);
        // apply: R(scale p) + translation, computed by hand.
        const V byHand = a.rotation.rotated(V(p.x * a.scale, p.y * a.scale, p.z * a.scale)) + a.translation;
        EXPECT_TRUE(vectorNear(a.apply(p), byHand, 1e-12));
        // compose(a, b) applies a first and b second, like the quaternion product.
        EXPECT_TRUE(vectorNear(T::compose(a, b).apply(p), b.apply(a.apply(p)), 1e-9));
        EXPECT_TRUE(vectorNear(T::inverse(a).apply(a.apply(p)), p, 1e-9));
        EXPECT_TRUE(vectorNear(T::compose(T::inverse(a), a).apply(p), p, 1e-9));

        T c = a;
        c.premultiply(b);
        EXPECT_TRUE(vectorNear(c.apply(p), b.apply(a.apply(p)), 1e-9));
        T self = a;
        // Argument and target are the same object, so the new rotation, translation and scale must
        // not be stored before the old ones have been read.
        self.premultiply(self);
        EXPECT_TRUE(vectorNear(self.apply(p), a.apply(a.apply(p)), 1e-9));

        // Uniform scaling about the origin after the transform.
        EXPECT_TRUE(vectorNear(T::scaled(a, 3.0).apply(p), a.apply(p) * 3.0, 1e-9));

        T r = a;
        const Q q = Q::fromAxisAngle({1, -1, 2}, 0.4);
        // The rotation acts after the whole transform and so turns the translation too, not just
        // the rotation part.
        r.premultiplyRotation(q);
        EXPECT_TRUE(vectorNear(r.apply(p), q.rotated(a.apply(p)), 1e-9));
        T unchanged = a;
        unchanged.premultiplyRotation(Q::identity);
        EXPECT_EQ(unchanged.rotation, a.rotation);

        V out;
        p.transform(a, out);
        EXPECT_EQ(out, a.apply(p));
    }
    // A transform of scale 0 maps all points to one and has no inverse. The agreed result is scale
    // 0 with no translation, which avoids a division by zero.
    const T zero(Q::identity, {1, 2, 3}, 0.0);
    EXPECT_EQ(T::inverse(zero).scale, 0.0);
    EXPECT_EQ(T::inverse(zero).translation, V(0, 0, 0));
}

TEST(Draw3dBounds, CornersAndTransformsMatchBruteForce)
{
    const B box({0, 0, 0}, {1, 3, 2});
    const auto c = box.corners();
    // Corners 0 to 3 go round the face at the lowest z and 4 to 7 round the highest in the same
    // order. This is not a count in binary: corner 2 is (1, 3, 0), not (0, 3, 0).
    const V expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 2}, {1, 0, 2}, {1, 3, 2}, {0, 3, 2}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;

    B turned = box;
    // A quarter turn about z takes (x, y) to (-y, x), so y from 0 to 3 becomes x from -3 to 0, and
    // the former minimum corner no longer gives the minimum.
    turned.rotateAboutZ(kPi / 2);
    EXPECT_TRUE(vectorNear(turned.min, {-3, 0, 0}, 1e-12));
    EXPECT_TRUE(vectorNear(turned.max, {0, 1, 2}, 1e-12));
    B tx = box;
    tx.rotateAboutX(kPi);
    EXPECT_TRUE(vectorNear(tx.min, {0, -3, -2}, 1e-12));
    B ty = box;
    // About y, x takes the old z and z takes the negated old x, which gives z from -1 to 0.
    ty.rotateAboutY(kPi / 2);
    EXPECT_TRUE(vectorNear(ty.min, {0, 0, -1}, 1e-12));
    EXPECT_TRUE(vectorNear(ty.max, {2, 3, 0}, 1e-12));

    const T t(Q::fromAxisAngle({1, 1, 0}, 0.6), {4, -1, 2}, 1.5);
    B moved = box;
    moved.transform(t);
    // The reference box starts at the first mapped corner, not at zero, which might lie outside
    // it. Eight corners suffice, as the map keeps straight edges straight.
    V mn = t.apply(c[0]), mx = mn;
    for (const V &p : c) {
        const V q = t.apply(p);
        mn = {std::min(mn.x, q.x), std::min(mn.y, q.y), std::min(mn.z, q.z)};
        mx = {std::max(mx.x, q.x), std::max(mx.y, q.y), std::max(mx.z, q.z)};
    }
    EXPECT_TRUE(vectorNear(moved.min, mn, 1e-12));
    EXPECT_TRUE(vectorNear(moved.max, mx, 1e-12));

    // An empty box must ignore every change: the translation (4, -1, 2) would otherwise move its
    // corner away from zero.
    B emptyBox;
    emptyBox.transform(t);
    emptyBox.rotate(t.rotation);
    emptyBox.scaleBy(2.0);
    EXPECT_TRUE(emptyBox.empty);
    EXPECT_EQ(emptyBox.min, V(0, 0, 0));
}

TEST(Draw3dBounds, ScalingOrdersMinAndMax)
{
    B b({1, 2, 3}, {4, 5, 6});
    // A negative factor reverses each interval: x from 1 to 4 becomes -2 to -8, so min and max
    // must change places.
    b.scaleBy(-2.0);
    EXPECT_EQ(b.min, V(-8, -10, -12));
    EXPECT_EQ(b.max, V(-2, -4, -6));
    B x({1, 2, 3}, {4, 5, 6});
    x.scaleX(-1.0);
    x.scaleY(2.0);
    x.scaleZ(0.5);
    EXPECT_EQ(x.min, V(-4, 4, 1.5));
    EXPECT_EQ(x.max, V(-1, 10, 3));
    const B s = B::scaled(B({1, -2, 3}, {4, 5, 6}), -1.0);
    EXPECT_EQ(s.min, V(-4, -5, -6));
    EXPECT_EQ(s.max, V(-1, 2, -3));
    EXPECT_FALSE(s.empty);
    EXPECT_TRUE(B::scaled(B(), 2.0).empty);

    // The fields are set one by one to get x from 2 down to 1. Note the sense of validate(): true
    // means min lies above max on an axis, and false follows once order() has swapped them.
    B inverted;
    inverted.min = {2, 0, 0};
    inverted.max = {1, 1, 1};
    inverted.empty = false;
    EXPECT_TRUE(inverted.validate());
    inverted.order();
    EXPECT_EQ(inverted.min, V(1, 0, 0));
    EXPECT_FALSE(inverted.validate());
}

TEST(Draw3dBounds, IntersectionUnionAndPoints)
{
    const B a({0, 0, 0}, {1, 1, 1});
    const B touching({1, 0, 0}, {2, 1, 1});
    const B apart({3, 3, 3}, {4, 4, 4});

    // Boxes sharing just the plane x = 1 do intersect, in a box of thickness 0 that is not empty.
    const B face = B::intersection(a, touching);
    EXPECT_FALSE(face.empty);
    EXPECT_EQ(face.min, V(1, 0, 0));
    EXPECT_EQ(face.max, V(1, 1, 1));

    // No overlap yields the empty flag and corners set to zero, not a box with min above max.
    const B none = B::intersection(a, apart);
    EXPECT_TRUE(none.empty);
    EXPECT_EQ(none.min, V(0, 0, 0));
    EXPECT_EQ(none.max, V(0, 0, 0));
    EXPECT_TRUE(B::intersection(a, B()).empty);

    const B u = B::united(a, apart);
    EXPECT_EQ(u.min, V(0, 0, 0));
    EXPECT_EQ(u.max, V(4, 4, 4));
    // An empty operand adds nothing, on either side; its zero corners must not count as a point.
    EXPECT_FALSE(B::united(B(), a).empty);
    EXPECT_EQ(B::united(a, B()).max, V(1, 1, 1));

    EXPECT_EQ(B::intersection(a, V(0.5, 0.5, 0.5)).min, V(0.5, 0.5, 0.5));
    EXPECT_TRUE(B::intersection(a, V(2, 0, 0)).empty);
    const B grown = B::united(a, V(-1, 0.5, 5));
    EXPECT_EQ(grown.min, V(-1, 0, 0));
    EXPECT_EQ(grown.max, V(1, 1, 5));
    // The first point becomes the whole box. Were the corners of the empty box used, min would be
    // (0, 0, 0).
    EXPECT_EQ(B::united(B(), V(2, 3, 4)).min, V(2, 3, 4));

    // In-place forms.
    B e;
    e.intersect(a);
    EXPECT_TRUE(e.empty);
    // The point equals the corners of the empty box, yet the flag decides and the box stays empty.
    e.intersect(V(0, 0, 0));
    EXPECT_TRUE(e.empty);
    // A box with proper corners whose empty flag is still set, as a default box starts out empty.
    B flagged;
    flagged.min = {5, 5, 5};
    flagged.max = {6, 6, 6};
    B target;
    target.unite(flagged); // copies the other box, flag included
    EXPECT_TRUE(target.empty);
    EXPECT_EQ(target.min, V(5, 5, 5));
    B added;
    added.add(V(1, 2, 3));
    EXPECT_FALSE(added.empty);
    EXPECT_EQ(added.min, V(1, 2, 3));
    EXPECT_EQ(added.max, V(1, 2, 3));
    // Each axis grows on its own: x reaches down to 0, y up to 5, and z stays at 3.
    added.add(V(0, 5, 3));
    EXPECT_EQ(added.min, V(0, 2, 3));
    EXPECT_EQ(added.max, V(1, 5, 3));
    B cut = a;
    cut.intersect(touching);
    EXPECT_EQ(cut.min, V(1, 0, 0));
    cut.intersect(apart);
    EXPECT_TRUE(cut.empty);

    // The faces belong to the box and there is no tolerance: 1 is inside and 1.0000001 is not.
    EXPECT_TRUE(a.contains(V(1, 0.5, 0.5)));
    EXPECT_TRUE(a.contains(V(0, 0, 0)));
    EXPECT_FALSE(a.contains(V(1.0000001, 0.5, 0.5)));
    EXPECT_FALSE(B().contains(V(0, 0, 0)));
    EXPECT_EQ(B({0, 0, 0}, {1, 3, 2}).largestExtent(), 3.0);
    EXPECT_EQ(B().largestExtent(), 0.0);
}
