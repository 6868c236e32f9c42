// Members of connections: plates, haunched beams, welds, mats, bolts and
// mountings, each row a small document built through the class-id dispatch.
#include "shapes_test.h"

#include "itemshape.h"
#include "membershapes.h"
#include "shapebuilder.h"

#include "draw3d/classes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Built {
    ShapeMeasure m;
    TopoDS_Shape shape;
    QStringList messages;
};

// Builds object 1 of the document through createShape.
Built build(const std::string& objects) {
    ShapeDoc d(objects);
    EXPECT_TRUE(d.ok()) << objects;
    Built b;
    const QVEDraw3dObject* obj = d.find(1);
    if (!obj) {
        ADD_FAILURE() << "no object 1";
        return b;
    }
    MessageCapture capture;
    b.shape = createShape(obj);
    b.m = measure(b.shape);
    b.messages = capture.lines();
    return b;
}

int facesOf(const TopoDS_Shape& shape, GeomAbs_SurfaceType type) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == type) ++n;
    return n;
}

// Faces with a corner farther than 0.01 from the face's plane.
int facesOffTheirCorners(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        BRepAdaptor_Surface surface(face);
        if (surface.GetType() != GeomAbs_Plane) continue;
        double worst = 0.0;
        for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next())
            worst = std::max(worst,
                             surface.Plane().Distance(BRep_Tool::Pnt(TopoDS::Vertex(v.Current()))));
        if (worst > 0.01) ++n;
    }
    return n;
}

// The boxes of the solids, rounded to 1e-6 and sorted: a picture of where
// each bar or block lies.
std::vector<std::array<double, 6>> solidBoxes(const TopoDS_Shape& shape) {
    std::vector<std::array<double, 6>> boxes;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        Bnd_Box box;
        BRepBndLib::AddOptimal(it.Current(), box, Standard_False, Standard_False);
        std::array<double, 6> b;
        box.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (double& v : b)
            v = std::round(v * 1e6) / 1e6 + 0.0;
        boxes.push_back(b);
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

std::string str(const std::array<double, 6>& b) {
    std::ostringstream s;
    s << '(' << b[0] << ' ' << b[1] << ' ' << b[2] << " / " << b[3] << ' ' << b[4] << ' ' << b[5]
      << ')';
    return s.str();
}

void expectBoxes(const TopoDS_Shape& shape, std::vector<std::array<double, 6>> expected) {
    std::sort(expected.begin(), expected.end());
    const auto actual = solidBoxes(shape);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(actual[i][k], expected[i][k], 1e-6)
                << "solid " << i << ": " << str(actual[i]) << " != " << str(expected[i]);
}

// Area of the circle segment of a chord c with the height h.
double segment(double c, double h) {
    const double r = (c * c / 4.0 + h * h) / (2.0 * h);
    const double half = std::asin(c / 2.0 / r);
    return r * r * (2.0 * half - std::sin(2.0 * half)) / 2.0;
}

struct Row {
    const char* name;
    std::string objects;
    double volume; // < 0: no shape
    double box[6];
    int solids;
    int faces; // < 0: not checked
    double volumeTolerance = 1e-6;
};

void checkRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Built b = build(row.objects);
        if (row.volume < 0) {
            EXPECT_TRUE(b.m.null);
            EXPECT_TRUE(b.messages.isEmpty()) << b.messages.join('\n').toStdString();
            continue;
        }
        ASSERT_FALSE(b.m.null);
        EXPECT_NEAR(b.m.volume, row.volume, row.volumeTolerance * row.volume);
        expectBox(b.m, row.box[0], row.box[1], row.box[2], row.box[3], row.box[4], row.box[5]);
        EXPECT_EQ(b.m.solids, row.solids);
        if (row.faces >= 0) {
            EXPECT_EQ(b.m.faces, row.faces);
        }
        EXPECT_TRUE(b.m.valid);
        EXPECT_TRUE(b.messages.isEmpty()) << b.messages.join('\n').toStdString();
    }
}

std::string plate(const char* points, const char* thickness, const char* extra = "",
                  const char* edges = "") {
    return std::string(R"({"id": 1, "type": "part", "prim": "plate", )") + extra +
           R"("geometry": {"points": )" + points + edges +
           R"(, "vector": [0, 0, 1]}, "thickness": [[0, 0, 0], [1, 0, 0], [0, 1, 0], )" +
           thickness + "]}";
}

const char* kSquare = "[[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]";

std::string beam(const char* points0, const char* points1, const char* extra = "") {
    return std::string(R"({"id": 1, "type": "part", "prim": "haunchedbeam", )") + extra +
           R"("geometry": {"points0": )" + points0 + R"(, "points1": )" + points1 +
           R"(, "vector": [5, 0, 0]}})";
}

const char* kSection = "[[0, 0, 0], [0, 1, 0], [0, 1, 2], [0, 0, 2]]";

std::string weld(const char* rparam, const char* extra = "") {
    return std::string(R"({"id": 1, "type": "part", "prim": "weld", "weld": 1, "iparam": [0], )") +
           extra + R"("rparam": )" + rparam + "}";
}

std::string mat(const char* iparam, const char* prim = "reinforcingmat", const char* extra = "") {
    return std::string(R"({"id": 1, "type": "part", "prim": ")") + prim +
           R"(", "rmat": 1, "rparam": [150, 150, 50, 50, 10, 8, 1], "iparam": )" + iparam + extra +
           "}";
}

} // namespace

TEST(MemberShapesTest, PlatesFollowTheirThicknessField) {
    const double ring = (4.0 + M_PI / 2.0) * 0.5;
    checkRows({
        {"thickness 0.2, factor 0: a box standing on the outline",
         plate(kSquare, "[0.2, 0.2, 0.2], [0, 0, 0]"),
         0.2,
         {0, 0, 0, 1, 1, 0.2},
         1,
         6},
        {"factor 0.5: centred on the outline",
         plate(kSquare, "[0.2, 0.2, 0.2], [0.5, 0.5, 0.5]"),
         0.2,
         {0, 0, -0.1, 1, 1, 0.1},
         1,
         6},
        {"factor 1: hanging below the outline",
         plate(kSquare, "[0.2, 0.2, 0.2], [1, 1, 1]"),
         0.2,
         {0, 0, -0.2, 1, 1, 0},
         1,
         6},
        {"thicknesses 0.2, 0.4, 0.2: the top rises along x",
         plate(kSquare, "[0.2, 0.4, 0.2], [0, 0, 0]"),
         0.3,
         {0, 0, 0, 1, 1, 0.4},
         1,
         6},
        {"the outline running clockwise is still outward",
         plate("[[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0]]", "[0.2, 0.2, 0.2], [0, 0, 0]"),
         0.2,
         {0, 0, 0, 1, 1, 0.2},
         1,
         6},
        {"an arc side, its point taken from the origin, thickness read there too",
         plate("[[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]]", "[0.5, 0.5, 0.5], [0, 0, 0]",
               R"("origin": [10, 0, 0], )",
               R"(, "edges": [{"type": 1, "index": 1, "rparam": [3, 1, 0]}])"),
         ring,
         {10, 0, 0, 13, 2, 0.5},
         1,
         6,
         1e-4},
        {"an outline of two points: nothing",
         plate("[[0, 0, 0], [1, 0, 0]]", "[1, 1, 1], [0, 0, 0]"),
         -1,
         {},
         0,
         0},
    });
}

TEST(MemberShapesTest, APlateArcTakesItsThicknessWhereItLies) {
    // T = 0.2 + 0.2 x over the square [10, 12] x [0, 2] and the half disc
    // beyond x = 12: the arc point (3, 1) lies at x = 13 with the origin.
    const Built b = build(plate("[[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]]",
                                "[0.2, 0.4, 0.2], [0, 0, 0]", R"("origin": [10, 0, 0], )",
                                R"(, "edges": [{"type": 1, "index": 1, "rparam": [3, 1, 0]}])"));
    ASSERT_FALSE(b.m.null);
    const double area = 4.0 + M_PI / 2.0;
    const double firstMoment = 44.0 + 6.0 * M_PI + 2.0 / 3.0;
    EXPECT_NEAR(b.m.volume, 0.2 * area + 0.2 * firstMoment, 0.02 * b.m.volume);
    EXPECT_NEAR(b.m.zmax, 2.8, 0.05);
    EXPECT_NEAR(b.m.xmax, 13.0, 1e-6);
    EXPECT_EQ(b.m.solids, 1);
}

TEST(MemberShapesTest, HaunchedBeamsJoinTheirTwoOutlines) {
    checkRows({
        {"equal outlines: a prism of length 5",
         beam(kSection, kSection),
         10.0,
         {0, 0, 0, 5, 1, 2},
         1,
         6},
        {"outline 1 twice as high: a tapered beam",
         beam(kSection, "[[0, 0, 0], [0, 1, 0], [0, 1, 4], [0, 0, 4]]"),
         15.0,
         {0, 0, 0, 5, 1, 4},
         1,
         6},
        {"placed by its origin",
         beam(kSection, kSection, R"("origin": [1, 2, 3], )"),
         10.0,
         {1, 2, 3, 6, 3, 5},
         1,
         6},
        {"outline 0 of two points: nothing",
         beam("[[0, 0, 0], [0, 1, 0]]", kSection),
         -1,
         {},
         0,
         0},
    });
    const Built tapered = build(beam(kSection, "[[0, 0, 0], [0, 1, 0], [0, 1, 4], [0, 0, 4]]"));
    EXPECT_EQ(facesOf(tapered.shape, GeomAbs_Plane), 6);
}

TEST(MemberShapesTest, ATwistedBeamSideIsAPlateSurface) {
    // The top corner at y = 1 rises to 4, the one at y = 0 stays at 2: the
    // top side is warped, the others stay planar.
    const Built b = build(beam(kSection, "[[0, 0, 0], [0, 1, 0], [0, 1, 4], [0, 0, 2]]"));
    ASSERT_FALSE(b.m.null);
    EXPECT_EQ(b.m.solids, 1);
    EXPECT_EQ(b.m.faces, 6);
    // The twisted side lies on the plate's initial surface, which its
    // corners leave; every other side holds its corners.
    EXPECT_EQ(facesOffTheirCorners(b.shape), 1);
    const Built straight = build(beam(kSection, "[[0, 0, 0], [0, 1, 0], [0, 1, 4], [0, 0, 4]]"));
    EXPECT_EQ(facesOffTheirCorners(straight.shape), 0);
    // Under the bilinear top z = 2 + 2xy/5.
    EXPECT_NEAR(b.m.volume, 12.5, 0.125);
}

TEST(MemberShapesTest, ABeamWithAShorterSecondOutlineIsNotBuilt) {
    const Built b = build(beam(kSection, "[[0, 0, 0], [0, 1, 0], [0, 1, 2]]"));
    EXPECT_TRUE(b.m.null);
    EXPECT_TRUE(b.messages.contains("createShapeFromHaunchedBeam(Id=1): Exception"))
        << b.messages.join('\n').toStdString();
}

TEST(MemberShapesTest, WeldsAreTrianglesSweptAlongX) {
    const double topArc = segment(10.0, 1.0) * 100.0;
    const double sideArc = segment(std::sqrt(50.0), 1.0) * 100.0;
    checkRows({
        {"a right-angled section swept by 100",
         weld("[100, 0, 1, 90, 0, 0, 0, 5]"),
         2500.0,
         {0, -5, 0, 100, 5, 5},
         1,
         5},
        {"starting at x0 and moved to its origin",
         weld("[100, 20, 1, 90, 0, 0, 0, 5]", R"("origin": [0, 0, 10], )"),
         2500.0,
         {20, -5, 10, 120, 5, 15},
         1,
         5},
        {"a top bulge of 0.2 raises the top to 6",
         weld("[100, 0, 1, 90, 0.2, 0, 0, 5]"),
         2500.0 + topArc,
         {0, -5, 0, 100, 5, 6},
         1,
         5},
        {"a negative side bulge is concave",
         weld("[100, 0, 1, 90, 0, -0.2, 0, 5]"),
         2500.0 - sideArc,
         {0, -5, 0, 100, 5, 5},
         1,
         5},
        {"a positive side bulge is convex",
         weld("[100, 0, 1, 90, 0, 0, 0.2, 5]"),
         2500.0 + sideArc,
         {0, -5, 0, 100, 5, 5},
         1,
         5,
         1e-6},
        {"a bulge of 1e-5 * s is none",
         weld("[100, 0, 1, 90, 0.000002, 0, 0, 5]"),
         2500.0,
         {0, -5, 0, 100, 5, 5},
         1,
         5},
        {"kind 2: nothing",
         R"({"id": 1, "type": "part", "prim": "weld", "weld": 2})",
         -1,
         {},
         0,
         0},
    });
    // Just above the threshold the top is an arc, just below it is flat.
    EXPECT_EQ(facesOf(build(weld("[100, 0, 1, 90, 0.000002, 0, 0, 5]")).shape, GeomAbs_Plane), 5);
    EXPECT_EQ(facesOf(build(weld("[100, 0, 1, 90, 0.000003, 0, 0, 5]")).shape, GeomAbs_Plane), 4);
}

TEST(MemberShapesTest, AWeldOfLengthZeroFailsWithItsMessage) {
    const Built b = build(weld("[0, 0, 1, 90, 0, 0, 0, 5]"));
    EXPECT_TRUE(b.m.null);
    EXPECT_TRUE(b.messages.contains("createWeld(Id=1): Exception"))
        << b.messages.join('\n').toStdString();
}

TEST(MemberShapesTest, MatBarsLieWhereTheirParametersSay) {
    // Three bars of radius 5 along y, two of radius 4 along x.
    const std::vector<std::array<double, 6>> bottomFirst = {{45, 0, 0, 55, 250, 10},
                                                            {195, 0, 0, 205, 250, 10},
                                                            {345, 0, 0, 355, 250, 10},
                                                            {0, 46, 10, 400, 54, 18},
                                                            {0, 196, 10, 400, 204, 18}};
    Built b = build(mat("[0, 0, 3, 2]"));
    EXPECT_TRUE(b.messages.isEmpty());
    EXPECT_NEAR(b.m.volume, M_PI * (3 * 25 * 250 + 2 * 16 * 400), 1e-3);
    expectBoxes(b.shape, bottomFirst);

    b = build(mat("[1, 0, 3, 2]"));
    expectBoxes(b.shape, {{45, 0, 8, 55, 250, 18},
                          {195, 0, 8, 205, 250, 18},
                          {345, 0, 8, 355, 250, 18},
                          {0, 46, 0, 400, 54, 8},
                          {0, 196, 0, 400, 204, 8}});

    // Centred in x and y, top at z = 0, then moved by the origin.
    b = build(mat("[0, 545, 3, 2]", "reinforcingmat", R"(, "origin": [1000, 0, 0])"));
    expectBox(b.m, 800, -125, -18, 1200, 125, 0);
    // Code 3 in z: the layers meet at z = 0.
    b = build(mat("[0, 3, 3, 2]"));
    expectBox(b.m, 0, 0, -10, 400, 250, 8);

    // No bars in the first set: the second set's bars span the overhangs
    // alone, here 2 x 100 - 150; with the overhangs of 50 they would be
    // -50 long, and nothing is left to draw.
    b = build(R"({"id": 1, "type": "part", "prim": "reinforcingmat", "rmat": 1,
                  "rparam": [150, 150, 100, 50, 10, 8, 1], "iparam": [0, 0, 0, 2]})");
    expectBoxes(b.shape, {{0, 46, 10, 50, 54, 18}, {0, 196, 10, 50, 204, 18}});
    for (const char* objects :
         {R"({"id": 1, "type": "part", "prim": "reinforcingmat", "rmat": 1,
              "rparam": [150, 150, 50, 50, 10, 8, 1], "iparam": [0, 0, 0, 2]})",
          R"({"id": 1, "type": "part", "prim": "reinforcingmat", "rmat": 0})"}) {
        b = build(objects);
        EXPECT_TRUE(b.m.null);
        EXPECT_TRUE(b.messages.isEmpty());
    }
}

TEST(MemberShapesTest, APolygonMatKeepsOnlyThePiecesInside) {
    // The triangle (100, 20), (300, 20), (100, 180) holds the bar along y
    // at x = 200 from y = 20 to 100 and the bar along x at y = 50 from
    // x = 100 to 262.5 (both cut through their axes by the slanted side
    // x = 300 - 1.25 (y - 20)).
    const char* triangle =
        R"(, "geometry": {"points": [[100, 20, 0], [300, 20, 0], [100, 180, 0]]})";
    Built b = build(mat("[0, 0, 3, 2]", "reinfmatpoly", triangle));
    ASSERT_FALSE(b.m.null);
    EXPECT_TRUE(b.messages.isEmpty()) << b.messages.join('\n').toStdString();
    EXPECT_EQ(b.m.solids, 2);
    EXPECT_NEAR(b.m.volume, M_PI * (25 * 80 + 16 * 162.5), 1e-3);
    expectBox(b.m, 100, 20, 0, 262.5 + 4 * 1.25, 100 + 5 / 1.25, 18);

    // An outline without face leaves the whole grid.
    b = build(
        mat("[0, 0, 3, 2]", "reinfmatpoly", R"(, "geometry": {"points": [[0, 0, 0], [1, 0, 0]]})"));
    EXPECT_EQ(b.m.solids, 5);
}

namespace {

// An M20 set: head 13, washers 37 x 4, nut 13, clamp 30, projection 10.
std::string bolt(int flags, int ref, const char* dir = "[1, 0, 0]",
                 const char* origin = "[0, 0, 0]", const char* scale = "1",
                 const char* unused = "0") {
    std::ostringstream s;
    s << R"({"id": 1, "type": "part", "prim": "bolt", "bolt": 1, "iparam": [)" << flags << ", "
      << ref << R"(], "rparam": [20, 20, 13, 13, 30, 37, 4, 10, 0, 30, 1.5, 2.5, 0, 0, 1.5, )"
      << unused << ", 0.5, " << scale << R"(], "dir": )" << dir << R"(, "origin": )" << origin
      << "}";
    return s.str();
}

// Only the threaded part: length, pitch and end chamfer.
std::string thread(double length, double pitch, double chamfer) {
    std::ostringstream s;
    s << R"({"id": 1, "type": "part", "prim": "bolt", "bolt": 1, "iparam": [8, 1], "rparam": [20, 20, 0, 0, 30, 0, 0, )"
      << length << ", 0, 0, 1.5, " << pitch << ", 0, 0, " << chamfer
      << R"(, 0, 0, 1], "dir": [1, 0, 0]})";
    return s.str();
}

const double kHexArea = 3.0 * std::sqrt(3.0) / 2.0 * 300.0; // corner radius^2 = 300
const double kSimpleBolt =
    2.0 * kHexArea * 13.0 + 2.0 * M_PI * 18.5 * 18.5 * 4.0 + M_PI * 100.0 * 57.0;

} // namespace

TEST(MemberShapesTest, SimpleBoltsLayTheirPartsAlongX) {
    // Washers under head and nut, nut, shaft length from the projection:
    // 10 + 30 + 4 + 4 + 13 = 61 from the head's bearing face.
    checkRows({
        {"the shaft reaches 61",
         bolt(0x17, 1),
         kSimpleBolt,
         {-13, -18.5, -18.5, 61, 18.5, 18.5},
         5,
         25},
        {"scale 2",
         bolt(0x17, 1, "[1, 0, 0]", "[0, 0, 0]", "2"),
         8.0 * kSimpleBolt,
         {-26, -37, -37, 122, 37, 37},
         5,
         25},
        {"dir (0, 0, 1) lays the axis along z, then the origin moves it",
         bolt(0x17, 1, "[0, 0, 1]", "[100, 0, 0]"),
         kSimpleBolt,
         {100 - 18.5, -18.5, -13, 100 + 18.5, 18.5, 61},
         5,
         25},
        {"dir (-1, 0, 0) lays it along -x",
         bolt(0x17, 1, "[-1, 0, 0]"),
         kSimpleBolt,
         {-61, -18.5, -18.5, 13, 18.5, 18.5},
         5,
         25},
        {"another kind: nothing",
         R"({"id": 1, "type": "part", "prim": "bolt", "bolt": 0, "dir": [1, 0, 0]})",
         -1,
         {},
         0,
         0},
    });
}

TEST(MemberShapesTest, TheReferenceCodeChoosesThePointAtXZero) {
    const struct {
        int ref;
        double xmin;
    } cases[] = {
        {0, 0},   // the head's outer face
        {1, -13}, // the head's bearing face
        {2, -17}, // the head washer's bearing face
        {3, -47}, // the far face of the clamp
        {4, -51}, // the nut's bearing face
        {5, -64}, // the end of the nut
        {6, -13}, // no move
        {7, -32}, // the middle of the clamp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        const Built b = build(bolt(0x17, c.ref));
        EXPECT_NEAR(b.m.xmin, c.xmin, 1e-6);
        EXPECT_NEAR(b.m.xmax - b.m.xmin, 74.0, 1e-6);
    }
}

TEST(MemberShapesTest, ThreadsAreRingsCountedByThePitch) {
    const struct {
        double length, pitch, chamfer;
        int cones;
    } cases[] = {
        {20, 2.5, 0, 14}, // (20 - 1.25) / 2.5: 7 teeth of two flanks
        {20, 2.0, 0, 18}, // 9 teeth
        {20, 2.5, 2, 13}, // (18 - 1.25) / 2.5: 6 teeth and the end chamfer
        {5, 2.5, 0, 2},   // (5 - 1.25) / 2.5: at least one tooth
        {1, 2.5, 0, 0},   // no room for a tooth: a plain cylinder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        const Built b = build(thread(c.length, c.pitch, c.chamfer));
        ASSERT_FALSE(b.m.null);
        EXPECT_EQ(facesOf(b.shape, GeomAbs_Cone), c.cones);
        EXPECT_EQ(b.m.solids, 1);
        EXPECT_TRUE(b.m.valid);
        expectBox(b.m, 0, -10, -10, c.length, 10, 10);
    }
}

TEST(MemberShapesTest, DetailedBoltsHaveHolesChamfersAndRoundedEdges) {
    const Built simple = build(bolt(0x17, 1));
    const Built detailed = build(bolt(0x1F, 1));
    ASSERT_FALSE(detailed.m.null);
    EXPECT_TRUE(detailed.messages.isEmpty()) << detailed.messages.join('\n').toStdString();
    EXPECT_EQ(detailed.m.solids, 5);
    EXPECT_TRUE(detailed.m.valid);
    // Same extent along the axis; the holes, bevels and thread take volume.
    EXPECT_NEAR(detailed.m.xmin, -13, 1e-6);
    EXPECT_NEAR(detailed.m.xmax, 61, 1e-6);
    EXPECT_LT(detailed.m.volume, simple.m.volume);
    EXPECT_GT(detailed.m.volume, 0.7 * simple.m.volume);
    EXPECT_GT(detailed.m.faces, simple.m.faces);
    // Rounded edges of head, washers and nut.
    EXPECT_GT(facesOf(detailed.shape, GeomAbs_Torus) +
                  facesOf(detailed.shape, GeomAbs_BSplineSurface),
              0);
    EXPECT_EQ(facesOf(simple.shape, GeomAbs_Torus), 0);
}

TEST(MemberShapesTest, EqualBoltsShareOneCachedGeometry) {
    // An unused real makes this set unknown to the cache so far.
    const int before = boltCacheSize();
    const Built first = build(bolt(0x1F, 1, "[1, 0, 0]", "[0, 0, 0]", "1", "0.123"));
    EXPECT_EQ(boltCacheSize(), before + 1);
    const Built moved = build(bolt(0x1F, 1, "[0, 1, 0]", "[5, 5, 5]", "1", "0.123"));
    const Built within = build(bolt(0x1F, 1, "[1, 0, 0]", "[0, 0, 0]", "1", "0.123005"));
    EXPECT_EQ(boltCacheSize(), before + 1);
    EXPECT_TRUE(moved.shape.IsPartner(first.shape));
    EXPECT_TRUE(within.shape.IsPartner(first.shape));
    EXPECT_NEAR(moved.m.volume, first.m.volume, 1e-6 * first.m.volume);
    EXPECT_NEAR(moved.m.ymin, 5 - 13, 1e-6);

    const Built beyond = build(bolt(0x1F, 1, "[1, 0, 0]", "[0, 0, 0]", "1", "0.12302"));
    const Built otherRef = build(bolt(0x1F, 0, "[1, 0, 0]", "[0, 0, 0]", "1", "0.123"));
    EXPECT_EQ(boltCacheSize(), before + 3);
    EXPECT_FALSE(beyond.shape.IsPartner(first.shape));
    EXPECT_FALSE(otherRef.shape.IsPartner(first.shape));
}

namespace {

std::string mounting(const char* spring, int flags = 0, const char* origin = "[0, 0, 0]") {
    std::ostringstream s;
    s << R"({"id": 1, "type": "part", "prim": "mounting", "flags": )" << flags << R"(, "spring": )"
      << spring << R"(, "origin": )" << origin << "}";
    return s.str();
}

} // namespace

TEST(MemberShapesTest, MountingSymbolsShowEachFreedom) {
    const double ballJoint = 2.0 / 3.0 * M_PI * std::pow(0.25, 3);
    const double balls = 4.0 * 4.0 / 3.0 * M_PI * std::pow(0.1, 3);
    const double rigid = 0.15 * 0.2 * 0.2 + 2 * 0.2 * 0.5 * 0.5 + 0.045 * 0.6 * 0.6;
    checkRows({
        {"all free: a ball joint and four balls",
         mounting("[0, 0, 0, 0, 0, 0, 0]"),
         ballJoint + balls,
         {-0.45, -0.25, -0.25, 0, 0.25, 0.25},
         5,
         -1},
        {"all rigid: four blocks",
         mounting("[-1, -1, -1, -1, -1, -1, 0]"),
         rigid,
         {-0.515, -0.3, -0.3, 0, 0.3, 0.3},
         4,
         24},
        {"all elastic: fields of posts and plates",
         mounting("[1, 1, 1, 1, 1, 1, 0]"),
         4 * 0.075 * 0.075 * 0.15 + 2 * 25 * 0.2 * 0.076 * 0.076 + 3 * 0.02 * 0.36,
         {-0.56, -0.3, -0.3, 0, 0.3, 0.3},
         4 + 50 + 3,
         -1},
        {"flag 0x10000 turns it about y",
         mounting("[0, 0, 0, 0, 0, 0, 0]", 0x10000),
         ballJoint + balls,
         {0, -0.25, -0.25, 0.45, 0.25, 0.25},
         5,
         -1},
        {"orientation 2 swaps c0 and c2 and turns by +pi/2 about y",
         mounting("[-1, 0, 0, 0, 0, 0, 0]", 2),
         ballJoint + 2 * M_PI * 0.01 * 0.5,
         {-0.25, -0.25, 0, 0.25, 0.25, 0.45},
         3,
         -1},
        {"orientation 1 swaps c0 and c1 and turns by -pi/2 about z",
         mounting("[-1, 0, 0, 0, 0, 0, 0]", 1),
         ballJoint + 2 * M_PI * 0.01 * 0.5,
         {-0.25, 0, -0.25, 0.25, 0.45, 0.25},
         3,
         -1},
        {"moved by its origin",
         mounting("[-1, -1, -1, -1, -1, -1, 0]", 0, "[1, 2, 3]"),
         rigid,
         {0.485, 1.7, 2.7, 1, 2.3, 3.3},
         4,
         24},
    });
}

TEST(MemberShapesTest, MountingSymbolsAreCachedBySignsUnlessBedded) {
    // Values differing only in size: the symbol is built once.
    const Built a = build(mounting("[-1, 2, 0, 0, -3, 5, 0]"));
    const Built b = build(mounting("[-7, 0.5, 0.000001, 0, -1, 1, 0]", 0, "[4, 0, 0]"));
    ASSERT_FALSE(a.m.null);
    EXPECT_TRUE(b.shape.IsPartner(a.shape));
    EXPECT_NEAR(b.m.xmin, a.m.xmin + 4, 1e-9);
    EXPECT_FALSE(build(mounting("[1, 2, 0, 0, -3, 5, 0]")).shape.IsPartner(a.shape));

    // A bedding is never cached, and its plate follows the base direction.
    const Built d0 = build(mounting("[0, 0, 0, 0, 0, 0, -1]", 0x00));
    const Built again = build(mounting("[0, 0, 0, 0, 0, 0, -1]", 0x00));
    const Built d1 = build(mounting("[0, 0, 0, 0, 0, 0, -1]", 0x10));
    const Built d2 = build(mounting("[0, 0, 0, 0, 0, 0, 1]", 0x20));
    EXPECT_FALSE(again.shape.IsPartner(d0.shape));
    // Across the axis it comes first and pushes the rest down by 0.06.
    expectBox(d0.m, -0.51, -0.4, -0.4, 0, 0.4, 0.4);
    // Normal to y it stands around the point without an advance.
    expectBox(d1.m, -0.45, -0.25, -0.4, 0.4, 0.25, 0.4);
    EXPECT_EQ(d1.m.solids, 6);
    // Elastic normal to z: 25 posts in x and y, no advance.
    EXPECT_EQ(d2.m.solids, 25 + 5);
    expectBox(d2.m, -0.45, -0.4, -0.25, 0.4, 0.4, 0.25);
}

TEST(MemberShapesTest, MembersGoThroughTheObjectTreeDispatch) {
    // The row's shape: built, then placed by the object's own steps.
    ShapeDoc d(R"({"id": 1, "type": "part", "prim": "weld", "weld": 1, "iparam": [0],
                  "rparam": [100, 0, 1, 90, 0, 0, 0, 5], "transform": [[0, 0, 7]]})");
    ASSERT_TRUE(d.ok());
    const ShapeMeasure m = measure(makeItemShape(d.find(1), nullptr));
    expectBox(m, 0, -5, 7, 100, 5, 12);
}
