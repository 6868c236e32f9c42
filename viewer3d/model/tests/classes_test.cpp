// Concrete classes: construction defaults, typed parameter sets, edges,
// plate thickness and weld placement.
#include "draw3d/classes.h"
#include "model_test.h"

#include <cstring>
#include <numbers>

namespace {

using V = QVEDraw3dVector;
using Q = QVEDraw3dQuaternion;

// The rotation stored in a placement's transform list (the single rotate step).
Q placementRotation(const QVEDraw3dObject &o)
{
    // Uses the first rotate step, whose axis is in a, b, c and whose angle d is in degrees: 90
    // becomes pi/2. A list without such a step counts as no rotation.
    for (const QVEDraw3dTransformStep &s : o.m_transform)
        if (s.kind == QVEDraw3dTransformStep::Rotate)
            return Q::fromAxisAngle(V(s.a, s.b, s.c), s.d * std::numbers::pi / 180.0);
    return Q::identity;
}

} // namespace

class Draw3dClasses : public ModelTest {};

TEST_F(Draw3dClasses, ConstructionDefaults)
{
    QVEDraw3dHalfspace half;
    EXPECT_EQ(half.m_state, 1);
    EXPECT_EQ(half.m_dir, V(1, 0, 0));
    QVEDraw3dDimension dim;
    EXPECT_EQ(dim.m_pnt2, V(1, 0, 0));
    EXPECT_EQ(dim.m_dir, V(0, 0, 1));
    EXPECT_EQ(dim.m_flyout, 0.0);
    EXPECT_EQ(dim.m_flags, 0);
    QVEDraw3dPointLoad load;
    EXPECT_EQ(load.m_dir, V(0, 0, 1));
    EXPECT_EQ(load.m_scale, 0.0);
    EXPECT_EQ(load.m_arrowAppearance, nullptr);
    QVEDraw3dCylinder cyl;
    EXPECT_EQ(cyl.m_dir, V(0, 0, 1));
    EXPECT_EQ(cyl.m_geometry[0], 0.0);
    QVEDraw3dBolt bolt;
    EXPECT_EQ(bolt.m_dir, V(1, 0, 0));
    QVEDraw3dMounting mount;
    for (double s : mount.m_spring)
        EXPECT_EQ(s, 0.0);
    QVEDraw3dPlate plate;
    EXPECT_EQ(plate.m_thickness.p[1], V(1, 0, 0));
    EXPECT_EQ(plate.m_thickness.p[2], V(0, 1, 0));
    EXPECT_EQ(plate.m_thickness.t[2], 1.0);
    EXPECT_EQ(plate.m_thickness.r[0], 0.5);
    QVEDraw3dFileInclude inc;
    EXPECT_TRUE(inc.m_file.empty());
}

// Type 0 is valid and has no parameters, type 1 has the counts in the table, and any other type is
// refused. The -5 put in beforehand shows that a refusal leaves both outputs untouched.
TEST_F(Draw3dClasses, ParameterCountsPerHolderAndType)
{
    struct Case { const char *holder; bool (*counts)(int32_t, int32_t &, int32_t &); int32_t ints1, reals1; };
    const Case cases[] = {
        {"edge", &QVEDraw3dEdge::parameterCounts, 0, 3},
        {"bolt", &QVEDraw3dBolt::parameterCounts, 2, 18},
        {"weld", &QVEDraw3dWeld::parameterCounts, 1, 8},
        {"mat", &QVEDraw3dReinforcingMat::parameterCounts, 4, 7},
    };
    for (const Case &c : cases) {
        int32_t ints = -5, reals = -5;
        EXPECT_TRUE(c.counts(0, ints, reals)) << c.holder;
        EXPECT_EQ(ints, 0);
        EXPECT_EQ(reals, 0);
        EXPECT_TRUE(c.counts(1, ints, reals)) << c.holder;
        EXPECT_EQ(ints, c.ints1) << c.holder;
        EXPECT_EQ(reals, c.reals1) << c.holder;
        for (int32_t bad : {2, -1, 100}) {
            ints = reals = -5;
            EXPECT_FALSE(c.counts(bad, ints, reals)) << c.holder << " " << bad;
            EXPECT_EQ(ints, -5);
            EXPECT_EQ(reals, -5);
        }
    }
}

TEST_F(Draw3dClasses, BoltDefaultsAndComparison)
{
    QVEDraw3dBolt bolt;
    EXPECT_EQ(bolt.m_type, 1);
    // A new bolt already has type 1, and its arrays have the 2 and 18 elements that
    // parameterCounts reports for that type.
    EXPECT_EQ(bolt.m_iparam, (std::vector<int32_t>{23, 2}));
    ASSERT_EQ(bolt.m_rparam.size(), 18u);
    EXPECT_EQ(bolt.m_rparam[0], 20.0);
    EXPECT_EQ(bolt.m_rparam[1], 20.0);
    EXPECT_EQ(bolt.m_rparam[2], 13.0);
    EXPECT_EQ(bolt.m_rparam[16], 0.5);
    EXPECT_EQ(bolt.m_rparam[17], 0.001);

    QVEDraw3dBoltParams a, b;
    ASSERT_TRUE(bolt.parameters(a));
    b = a;
    b.reals[5] += 0.5; // exactly representable: the difference equals the tolerance
    EXPECT_TRUE(QVEDraw3dBolt::sameParameters(a, b, 0.5));
    EXPECT_FALSE(QVEDraw3dBolt::sameParameters(a, b, 0.25));
    b = a;
    // Integers have to match exactly; even a tolerance of 1000 does not cover the step from 2 to
    // 3.
    b.ints[1] = 3;
    EXPECT_FALSE(QVEDraw3dBolt::sameParameters(a, b, 1000.0));

    b = a;
    b.reals[0] = 24.0;
    b.ints[0] = 27;
    EXPECT_TRUE(bolt.setParameters(b));
    QVEDraw3dBoltParams back;
    ASSERT_TRUE(bolt.parameters(back));
    EXPECT_EQ(back.reals[0], 24.0);
    EXPECT_EQ(back.ints[0], 27);
    EXPECT_EQ(bolt.m_iparam[0], 27);
}

TEST_F(Draw3dClasses, SetTypeOutsideTheTableLeavesTypeZeroWithoutArrays)
{
    QVEDraw3dWeld weld;
    EXPECT_EQ(weld.m_rparam.size(), 8u);
    EXPECT_EQ(weld.m_rparam[3], 60.0);
    // Type 2 is not in the table, so the weld falls back to type 0 and loses both arrays instead
    // of keeping the old values.
    weld.setType(2);
    EXPECT_EQ(weld.m_type, 0);
    EXPECT_TRUE(weld.m_iparam.empty());
    EXPECT_TRUE(weld.m_rparam.empty());
    QVEDraw3dWeldParams record;
    // The byte pattern makes any write visible: a failed read must leave the whole record as it
    // was, padding included.
    std::memset(&record, 0x5a, sizeof record);
    QVEDraw3dWeldParams untouched = record;
    EXPECT_FALSE(weld.parameters(record));
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
    // Returning to a valid type builds the arrays anew with their defaults, so reading works
    // again.
    weld.setType(1);
    EXPECT_TRUE(weld.parameters(record));
    EXPECT_EQ(record.reals[7], 0.001);
    EXPECT_EQ(record.int0, 0);

    QVEDraw3dBolt bolt;
    bolt.setType(0);
    QVEDraw3dBoltParams b;
    EXPECT_FALSE(bolt.parameters(b));
    // Arrays cut short (as a faulty file could leave them) are missing too.
    bolt.setType(1);
    // With 4 of the 18 reals left the read is refused, although the type itself is valid.
    bolt.m_rparam.resize(4);
    EXPECT_FALSE(bolt.parameters(b));
}

TEST_F(Draw3dClasses, MatRecordMapsItsIntFieldsOntoTheArrayPositions)
{
    QVEDraw3dReinforcingMatPolygon mat;
    EXPECT_EQ(mat.m_iparam, (std::vector<int32_t>{0, 0, 16, 40}));
    EXPECT_EQ(mat.m_rparam, (std::vector<double>{150.0, 150.0, 25.0, 75.0, 6.0, 6.0, 0.001}));
    // Starts from type 0 to show that setParameters sets type 1 and both arrays by itself.
    mat.setType(0);
    // The record's fields do not follow the order of the arrays: after the six reals come int2,
    // int3, real6, int0 and int1. So 100 and 101, given last, land at the front of m_iparam, and
    // the 7 becomes the last real.
    QVEDraw3dMatParams rec{{1, 2, 3, 4, 5, 6}, 102, 103, 7, 100, 101};
    EXPECT_TRUE(mat.setParameters(rec));
    EXPECT_EQ(mat.m_type, 1);
    EXPECT_EQ(mat.m_iparam, (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(mat.m_rparam, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    QVEDraw3dMatParams back{};
    ASSERT_TRUE(mat.parameters(back));
    EXPECT_EQ(std::memcmp(&back.reals, &rec.reals, sizeof rec.reals), 0);
    EXPECT_EQ(back.int0, 100);
    EXPECT_EQ(back.int1, 101);
    EXPECT_EQ(back.int2, 102);
    EXPECT_EQ(back.int3, 103);
    EXPECT_EQ(back.real6, 7.0);
}

TEST_F(Draw3dClasses, EdgesAndPolygons)
{
    // Type 5 is unknown and becomes 0, while the index is kept.
    QVEDraw3dEdge odd(5, 2);
    EXPECT_EQ(odd.m_type, 0);
    EXPECT_EQ(odd.m_index, 2);
    // The nines show that a failed arcPoint still writes its output, setting it to the zero
    // vector.
    V p(9, 9, 9);
    EXPECT_FALSE(odd.arcPoint(p));
    EXPECT_EQ(p, V(0, 0, 0));

    QVEDraw3dEdge arc(QVEDraw3dEdge::Arc, 1);
    EXPECT_TRUE(arc.arcPoint(p));
    EXPECT_EQ(p, V(0, 0, 0)) << "a new arc must not carry garbage";

    // Giving a non-arc edge an arc point turns it into an arc and keeps its index.
    EXPECT_TRUE(odd.setArcPoint(V(1, 2, 3)));
    EXPECT_EQ(odd.m_type, 1);
    EXPECT_EQ(odd.m_index, 2);
    EXPECT_TRUE(odd.arcPoint(p));
    EXPECT_EQ(p, V(1, 2, 3));
    // An edge that is already an arc but has lost its array is refused; the array is not rebuilt
    // as it was for the edge above.
    arc.m_rparam.clear();
    EXPECT_FALSE(arc.setArcPoint(V(1, 1, 1)));

    QVEDraw3dExtrusion *ex = new QVEDraw3dExtrusion(1);
    ex->addReference();
    ex->m_geometry.m_points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    ex->m_geometry.m_edges.emplace_back(new QVEDraw3dEdge(1, 1));
    ex->m_geometry.m_edges.emplace_back(new QVEDraw3dEdge(1, 2));
    ex->m_geometry.m_edges.emplace_back(new QVEDraw3dEdge(0, 1));
    // The search goes by index, not by type, and the first match wins: the third edge also has
    // index 1 but is not returned. Its type 0 does not answer to index 0 either, hence the null
    // below.
    EXPECT_EQ(findEdge(ex->m_geometry.m_edges, 1), ex->m_geometry.m_edges[0].get());
    EXPECT_EQ(findEdge(ex->m_geometry.m_edges, 2), ex->m_geometry.m_edges[1].get());
    EXPECT_EQ(findEdge(ex->m_geometry.m_edges, 0), nullptr);
    clearEdges(ex->m_geometry.m_edges);
    EXPECT_TRUE(ex->m_geometry.m_edges.empty());
    // Edges still held go with the extrusion (the sanitizer run checks this).
    ex->m_geometry.m_edges.emplace_back(new QVEDraw3dEdge(1, 0));
    ex->release();
}

TEST_F(Draw3dClasses, PlateThickness)
{
    QVEDraw3dPlate plate;
    // From one point the other two are derived by a step of 1 along x and along y: (1, 2, 3) gives
    // (2, 2, 3) and (1, 3, 3). Both take over the thickness 0.2 and the ratio 0.5.
    plate.setThickness(QVEDraw3dThicknessPoint{1, 2, 3, 0.2, 0.5});
    QVEDraw3dThicknessPoint a, b, c;
    plate.thicknessPoints(a, b, c);
    EXPECT_EQ(V(b.x, b.y, b.z), V(2, 2, 3));
    EXPECT_EQ(V(c.x, c.y, c.z), V(1, 3, 3));
    EXPECT_EQ(c.thickness, 0.2);
    EXPECT_EQ(b.ratio, 0.5);

    // Three given points are kept as they are, each with its own thickness and ratio, until
    // initThickness restores the defaults.
    plate.setThickness({0, 0, 0, 1, 0.1}, {4, 0, 0, 2, 0.2}, {0, 4, 1, 3, 0.3});
    plate.thicknessPoints(a, b, c);
    EXPECT_EQ(V(c.x, c.y, c.z), V(0, 4, 1));
    EXPECT_EQ(b.thickness, 2.0);
    EXPECT_EQ(c.ratio, 0.3);
    plate.initThickness();
    EXPECT_EQ(plate.m_thickness.t[1], 1.0);
    EXPECT_EQ(plate.m_thickness.p[1], V(1, 0, 0));
}

TEST_F(Draw3dClasses, WeldBetweenFacesStoresTheAngleAndTurnsIntoTheCorner)
{
    // The angle lies between the two normals, whose lengths must not matter: for (0, 0, 2) and (0,
    // 1, 1) the cosine is 2 / (2 * sqrt 2), which is 45 degrees.
    struct Case { V n1, n2; double degrees; };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90.0},
        {{0, 0, 2}, {0, 1, 1}, 45.0},
        {{1, 0, 0}, {-1, 1, 0}, 135.0},
    };
    for (const Case &c : cases) {
        QVEDraw3dWeld weld;
        QVEDraw3dWeldParams rec;
        ASSERT_TRUE(weld.parameters(rec));
        rec.reals[0] = 3.5;
        const QVEDraw3dWeldParams given = rec;
        // A leftover step that placing has to remove; if it stayed, the list checked below would
        // hold four steps instead of three.
        weld.addTranslation(7, 7, 7);
        EXPECT_TRUE(weld.placeBetweenFaces(rec, V(2, 0, 0), c.n1, c.n2));
        EXPECT_EQ(std::memcmp(&rec, &given, sizeof rec), 0) << "the caller's record stays as given";
        QVEDraw3dWeldParams stored;
        ASSERT_TRUE(weld.parameters(stored));
        // Real 3 receives the angle in degrees in place of its default of 60, but only in the
        // weld, not in the caller's record. The 3.5 in real 0 passes through unchanged.
        EXPECT_NEAR(stored.reals[3], c.degrees, 1e-9);
        EXPECT_EQ(stored.reals[0], 3.5);
        EXPECT_EQ(weld.m_origin, V(2, 0, 0));
        ASSERT_EQ(weld.m_transform.size(), 3u) << "the old list is cleared";

        // The weld's x axis runs along the corner line, its z axis halves the faces.
        const Q q = placementRotation(weld);
        // The order of the cross product sets the direction along the corner: for the first case
        // (0, 1, 0) x (1, 0, 0) gives (0, 0, -1). Swapping the normals would turn the x axis
        // round, and the y axis with it.
        const V e1 = V::normalized(V::cross(c.n2, c.n1));
        const V e3 = V::normalized((c.n1 + c.n2) * 0.5);
        EXPECT_TRUE(vectorNear(q.rotated(V::xAxis), e1, 1e-9));
        EXPECT_TRUE(vectorNear(q.rotated(V::zAxis), e3, 1e-9));
        EXPECT_TRUE(vectorNear(q.rotated(V::yAxis), V::normalized(V::cross(e3, e1)), 1e-9));
    }
}

TEST_F(Draw3dClasses, WeldOnFaceTurnsXOntoTheNormal)
{
    QVEDraw3dWeld weld;
    // Type 0 has no arrays, so placing has to bring the weld to type 1 before the record can be
    // stored.
    weld.setType(0);
    QVEDraw3dWeldParams rec{{1, 2, 3, 4, 5, 6, 7, 8}, 9};
    EXPECT_TRUE(weld.placeOnFace(rec, V(0, 0, 0), V(0, 0, 3), V(2, 0, 0)));
    EXPECT_EQ(weld.m_type, 1);
    EXPECT_EQ(weld.m_iparam, (std::vector<int32_t>{9}));
    ASSERT_EQ(weld.m_transform.size(), 1u) << "placed at the origin: one rotation step";
    const Q q = placementRotation(weld);
    // The normal (0, 0, 3) gives the x axis and the last vector (2, 0, 0) the z axis, both brought
    // to unit length. The y axis follows as z x x = (1, 0, 0) x (0, 0, 1) = (0, -1, 0), which
    // keeps the frame right-handed.
    EXPECT_TRUE(vectorNear(q.rotated(V::xAxis), V(0, 0, 1), 1e-9));
    EXPECT_TRUE(vectorNear(q.rotated(V::yAxis), V(0, -1, 0), 1e-9));
    EXPECT_TRUE(vectorNear(q.rotated(V::zAxis), V(1, 0, 0), 1e-9));
}
