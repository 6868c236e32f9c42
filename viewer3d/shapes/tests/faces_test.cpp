// Faces of outlines and the operations on finished shapes.
#include "shapes_test.h"

#include "shapefaces.h"
#include "shapeoperations.h"

#include "draw3d/classes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <vector>

namespace {

// Checks the faces made from outlines and the operations on finished shapes against areas, volumes
// and positions worked out by hand. Outlines start from a square, to which single tests add an arc
// side, a missing corner or a doubled one. Moves, turns and grids are judged by bounding boxes and
// by whether the result is still the same shape. Fillets and chamfers are judged by volume and
// face count, and failures by a null shape and the logged message.
double area(const TopoDS_Shape& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.Mass();
}

// The corners run counter-clockwise from the origin, so side 1 is the one at x = side and side 3
// the closing one at x = 0. No edges are set, which selects the polygon path until a test adds
// one.
QVEDraw3dPolygon square(double side) {
    QVEDraw3dPolygon outline;
    outline.m_points = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    return outline;
}

} // namespace

TEST(FaceTest, OutlinesBecomePlanarFacesWithStraightAndArcSides) {
    struct Case {
        const char* name;
        int arcSide;         // -1: none
        QVEDraw3dVector arc; // relative to the origin
        double area;
    };
    // Half a circle over a side of length 2, so of radius 1: pi/2. Both arcs bulge outwards and
    // add this to the square's 4.
    const double half = M_PI / 2.0;
    const Case cases[] = {
        {"polygon path", -1, {}, 4.0},
        {"arc on side 1", 1, {3, 1, 0}, 4.0 + half},
        {"the last side closes to the first point", 3, {-1, 1, 0}, 4.0 + half},
        {"an arc through three collinear points stays straight", 1, {2, 1, 0}, 4.0},
    };
    // Away from zero in all directions, so a forgotten shift of the corners would show in zmin and
    // ymin below.
    const gp_Vec origin(5, 5, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVEDraw3dPolygon outline = square(2.0);
        // -1 leaves the edge list empty and so tests the path without edges; the other rows go
        // through makeEdge side by side.
        if (c.arcSide >= 0) {
            auto edge = std::make_unique<QVEDraw3dEdge>(QVEDraw3dEdge::Arc, c.arcSide);
            edge->setArcPoint(c.arc);
            outline.m_edges.push_back(std::move(edge));
        }
        MessageCapture messages;
        const TopoDS_Face face = _createFaceFromQVEWire(outline, origin);
        ASSERT_FALSE(face.IsNull());
        EXPECT_NEAR(area(face), c.area, 1e-6);
        // The arcs lie in the plane of the square, so the face must stay planar and not end up on
        // the plate path.
        EXPECT_EQ(BRepAdaptor_Surface(face).GetType(), GeomAbs_Plane);
        const ShapeMeasure m = measure(face);
        EXPECT_TRUE(m.valid);
        EXPECT_NEAR(m.zmin, 1.0, 1e-9);
        EXPECT_NEAR(m.ymin, 5.0, 1e-6);
        EXPECT_TRUE(messages.lines().isEmpty());
    }
}

TEST(FaceTest, AWarpedWireGetsAPlateFaceAndDegenerateOutlinesNone) {
    // Three corners lie in z = 0 and the third one is lifted to 0.5, so no plane holds all four.
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0.5),
                                       gp_Pnt(0, 1, 0), Standard_True);
    // Not planar: the face lies on the plate's initial surface, the mean
    // plane of the wire, and is bounded by the wire's four edges.
    EXPECT_EQ(BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Error(),
              BRepBuilderAPI_NotPlanar);
    const TopoDS_Face warped = _createFaceFromWire(polygon.Wire());
    ASSERT_FALSE(warped.IsNull());
    BRepAdaptor_Surface surface(warped);
    ASSERT_EQ(surface.GetType(), GeomAbs_Plane);
    // A least-squares plane through the four corners is z = 0.25x + 0.25y - 0.125. Its unit normal
    // has a Z part of about 0.94 and an X part of about 0.24 in size, so the bounds accept a
    // tilted plane and reject the flat z = 0.
    const gp_Dir normal = surface.Plane().Axis().Direction();
    EXPECT_GT(std::abs(normal.Z()), 0.9);
    EXPECT_GT(std::abs(normal.X()), 0.05);
    int edges = 0;
    for (TopExp_Explorer it(warped, TopAbs_EDGE); it.More(); it.Next())
        ++edges;
    EXPECT_EQ(edges, 4);

    // Too few points and a null wire are turned away before anything is built, hence without a
    // message.
    MessageCapture messages;
    QVEDraw3dPolygon two;
    two.m_points = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(_createFaceFromQVEWire(two, gp_Vec()).IsNull());
    EXPECT_TRUE(_createFaceFromWire(TopoDS_Wire()).IsNull());
    EXPECT_TRUE(messages.lines().isEmpty());
    // Two corners in one place: that side cannot be made.
    QVEDraw3dPolygon doubled = square(1.0);
    doubled.m_points[1] = doubled.m_points[0];
    // Side 0 now has no length. The edge on side 2 is there to make the list non-empty, which
    // leads to makeEdge, where the line between two equal points throws.
    doubled.m_edges.push_back(std::make_unique<QVEDraw3dEdge>(QVEDraw3dEdge::Arc, 2));
    EXPECT_ANY_THROW(_createFaceFromQVEWire(doubled, gp_Vec()));
}

// The cross product is (0,0,1) with length 1, so the result is x with the sign of its dot product
// with v. In the last line v is perpendicular to it, and a dot product of 0 keeps the plus sign.
TEST(FaceTest, SignedNormalLength) {
    const gp_Pnt p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    EXPECT_DOUBLE_EQ(signedNormalLength(p0, p1, p2, gp_Vec(0, 0, 1), 2.0), 2.0);
    EXPECT_DOUBLE_EQ(signedNormalLength(p0, p1, p2, gp_Vec(0, 0, -1), 2.0), -2.0);
    EXPECT_DOUBLE_EQ(signedNormalLength(p0, p1, p2, gp_Vec(1, 0, 0), 0.5), 0.5);
}

TEST(OperationTest, MovesTurnsAndGrids) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    // IsEqual asks for the same underlying shape, location and orientation, so it tells an
    // untouched shape from one that was moved onto itself.
    EXPECT_TRUE(rotateShape(box, gp_Pnt(), gp_Dir(0, 0, 1), 0.0).IsEqual(box));
    const TopoDS_Shape full = rotateShape(box, gp_Pnt(), gp_Dir(0, 0, 1), 2 * M_PI);
    // 2 pi is not the exact 0 that is skipped: the box gets a new location although it ends up
    // where it was.
    EXPECT_FALSE(full.IsEqual(box));
    expectBox(measure(full), 0, 0, 0, 1, 1, 1);
    // About the axis through (1,0,0) a quarter turn takes (x, y) to (1 - y, x - 1), so the unit
    // box lands at x 0 to 1 and y -1 to 0. About the origin it takes (x, y) to (-y, x).
    expectBox(measure(rotateShape(box, gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1), M_PI / 2)), 0, -1, 0, 1, 0,
              1);
    expectBox(measure(rotateShape(box, gp_Pnt(), gp_Dir(0, 0, 1), M_PI / 2)), -1, 0, 0, 0, 1, 1);
    EXPECT_TRUE(translateShapeIfMoved(box, gp_Vec(0, 0, 0)).IsEqual(box));
    // translateShape sets a location even for a zero vector; only translateShapeIfMoved hands back
    // the same shape.
    EXPECT_FALSE(translateShape(box, gp_Vec(0, 0, 0)).IsEqual(box));
    expectBox(measure(translateShapeIfMoved(box, gp_Vec(1, 2, 3))), 1, 2, 3, 2, 3, 4);

    struct Case {
        bool xz;
        int outer, inner;
        // Lowest corners of the copies in the order they are added, the inner index running
        // fastest.
        std::vector<gp_Pnt> corners;
    };
    const Case cases[] = {
        {true, 2, 3, {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {1, 0, 0}, {1, 0, 2}, {1, 0, 4}}},
        {false, 1, 2, {{0, 0, 0}, {0, 0, 2}}},
        {false, 2, 1, {{0, 0, 0}, {0, 1, 0}}},
        {true, 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xz ? "XZ " : "YZ ") << c.outer << " x " << c.inner);
        TopoDS_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        TopoDS_Shape shape = compound;
        double running = 10.0;
        if (c.xz)
            addShapeGridXZ(builder, shape, running, 0.5, box, 1.0, 2.0, c.outer, c.inner);
        else
            addShapeGridYZ(builder, shape, running, 0.5, box, 1.0, 2.0, c.outer, c.inner);
        // Raised once however many copies were made, also in the row with 0 outer steps. Exact
        // comparison works because 10, 0.5 and 10.5 have exact binary values.
        EXPECT_EQ(running, 10.5);
        std::vector<gp_Pnt> corners;
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            const ShapeMeasure m = measure(it.Value());
            corners.emplace_back(m.xmin, m.ymin, m.zmin);
        }
        // Stops before the loop below could index past the end of the shorter list.
        ASSERT_EQ(corners.size(), c.corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_NEAR(corners[i].Distance(c.corners[i]), 0.0, 1e-9) << i;
    }
    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    TopoDS_Shape shape = compound;
    double running = 1.0;
    // A null shape adds nothing and, unlike a count of 0, leaves the running value alone as well.
    addShapeGridYZ(builder, shape, running, 0.5, TopoDS_Shape(), 1.0, 1.0, 2, 2);
    EXPECT_EQ(running, 1.0);
    EXPECT_FALSE(TopoDS_Iterator(shape).More());
}

TEST(OperationTest, FilletAndChamferRoundEveryEdgeOrReportFailure) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    struct Case {
        const char* name;
        bool fillet;
        double size;
        double minVolume, maxVolume; // 0, 0: fails
        const char* message;
    };
    // The rounded box is 1.6 cubed (4.096), six slabs (3.072), twelve quarter cylinders (0.603)
    // and one sphere of radius 0.2 (0.034), about 7.80. With bevels the edges give 12 * 1.6 * 0.02
    // = 0.384 and the corners about 0.011, so about 7.56. A size of 3 does not fit a box with
    // sides of 2.
    const Case cases[] = {
        {"fillet", true, 0.2, 7.78, 7.83, nullptr},
        {"chamfer", false, 0.2, 7.54, 7.59, nullptr},
        {"fillet too large", true, 3.0, 0, 0,
         "ObjectParser :: filletizeShape : Ausrundung konnte nicht erzeugt werden"},
        {"chamfer too large", false, 3.0, 0, 0,
         "ObjectParser :: chamferizeShape : Fase konnte nicht erzeugt werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        const TopoDS_Shape result =
            c.fillet ? filletizeShape(box, c.size) : chamferizeShape(box, c.size);
        if (!c.message) {
            const ShapeMeasure m = measure(result);
            ASSERT_FALSE(m.null);
            EXPECT_TRUE(m.valid);
            EXPECT_GT(m.volume, c.minVolume);
            EXPECT_LT(m.volume, c.maxVolume);
            EXPECT_EQ(m.faces, 26); // 6 sides, 12 edges, 8 corners
            EXPECT_TRUE(messages.lines().isEmpty());
        } else {
            EXPECT_TRUE(result.IsNull());
            // Equality with the joined lines also ensures that the failure is reported just once.
            EXPECT_EQ(messages.lines().join('|').toStdString(), c.message);
        }
    }
}
