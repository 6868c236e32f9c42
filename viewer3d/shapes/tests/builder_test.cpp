// Shapes of drawing objects: generic solids, containers, half-spaces and
// extrusions, placements and cut tools, each row a small document.
#include "shapes_test.h"

#include "itemshape.h"
#include "qtocparsercontext.h"
#include "shapebuilder.h"

#include "draw3d/classes.h"

#include <AIS_Shape.hxx>

#include <cmath>

namespace {

// Builds shapes from small JSON documents and compares volume, bounding box, number of solids and
// validity with values worked out by hand. ShapeDoc parses the text and finds an object by id,
// createShape or makeItemShape builds it, and measure reads off the result. Failures are checked
// through null shapes and the log lines that MessageCapture collects, so a capture has to exist
// before the call under test. The later tests turn to reference chains, the frames of cut tools,
// item shapes and Boolean operations.
const char* kCube =
    R"({"id": 1, "type": "part", "prim": "box", "origin": [-1, -1, -1], "geometry": [1, 1, 1])";
// As a tool it removes what lies on the side dir points to, here z >= 0. The cube from -1 to 1
// keeps z from -1 to 0, a volume of 2 * 2 * 1 = 4.
const char* kHalfUp =
    R"({"id": 9, "type": "part", "prim": "halfspace", "origin": [0, 0, 0], "dir": [0, 0, 1]})";

// One document and what is expected of the object with the given id; the id is needed because a
// document may list several objects. box holds the three minima first and then the three maxima.
struct BuildCase {
    const char* name;
    std::string objects;
    int id;
    double volume;
    int solids;
    double box[6];
};

// Joins pieces of JSON. kCube leaves its object open, so a row can append a cut list that holds
// kHalfUp and close both with "]}".
std::string cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts)
        s += p;
    return s;
}

} // namespace

// Each row checks one way of building. A box is given by two opposite corners, not by a size:
// origin 1 and geometry 3 span 1 to 3 along x. The fused boxes therefore have 8 + 8 - 4 = 12,
// while the compound keeps its overlapping boxes apart and counts 3 solids with volume 3.
TEST(CreateShapeTest, BuildsPlacesAndCutsEachKind) {
    // The arc side runs from (2,0) to (2,2) through (3,1), a half circle of radius 1 with area
    // pi/2. Extruded by 1 it adds that much volume, and with the origin at x = 10 the box reaches
    // to 13.
    const double semicircle = M_PI / 2.0;
    // The slanted extrusion has the volume of the upright one, base 1 times height 2, since only
    // the height across the base counts; the slant shows in the box, which grows from 1 to 2 along
    // x and y.
    const BuildCase cases[] = {
        {"box cut by a half-space keeps its lower half",
         cat({kCube, R"(, "cut": [)", kHalfUp, "]}"}),
         1,
         4.0,
         1,
         {-1, -1, -1, 1, 1, 0}},
        {"translate then rotate 90 about z",
         R"({"id": 1, "type": "part", "prim": "box", "geometry": [1, 1, 1], "transform": [[1, 0, 0], [0, 0, 1, 90]]})",
         1,
         1.0,
         1,
         {-1, 1, 0, 0, 2, 1}},
        {"scale 2 then translate",
         R"({"id": 1, "type": "part", "prim": "box", "geometry": [1, 1, 1], "scale": 2, "transform": [[1, 0, 0]]})",
         1,
         8.0,
         1,
         {1, 0, 0, 3, 2, 2}},
        {"two overlapping boxes fuse into one solid",
         R"({"id": 1, "type": "union", "parts": [
              {"id": 2, "type": "part", "prim": "box", "geometry": [2, 2, 2]},
              {"id": 3, "type": "part", "prim": "box", "origin": [1, 0, 0], "geometry": [3, 2, 2]}]})",
         1,
         12.0,
         1,
         {0, 0, 0, 3, 2, 2}},
        {"a union of one part is that part, placed",
         R"({"id": 1, "type": "union", "transform": [[0, 0, 5]], "parts": [
              {"id": 2, "type": "part", "prim": "box", "geometry": [1, 1, 1]}]})",
         1,
         1.0,
         1,
         {0, 0, 5, 1, 1, 6}},
        {"three boxes in a compound stay three",
         R"({"id": 1, "type": "compound", "parts": [
              {"id": 2, "type": "part", "prim": "box", "geometry": [1, 1, 1]},
              {"id": 3, "type": "part", "prim": "box", "origin": [0.5, 0, 0], "geometry": [1.5, 1, 1]},
              {"id": 4, "type": "part", "prim": "box", "origin": [5, 0, 0], "geometry": [6, 1, 1]}]})",
         1,
         3.0,
         3,
         {0, 0, 0, 6, 1, 1}},
        {"square extruded along z",
         R"({"id": 1, "type": "part", "prim": "extrusion", "geometry": {
              "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], "vector": [0, 0, 2]}})",
         1,
         2.0,
         1,
         {0, 0, 0, 1, 1, 2}},
        {"square extruded along a slanted vector",
         R"({"id": 1, "type": "part", "prim": "extrusion", "geometry": {
              "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], "vector": [1, 1, 2]}})",
         1,
         2.0,
         1,
         {0, 0, 0, 2, 2, 2}},
        {"an arc side adds its segment, its point taken from the origin",
         R"({"id": 1, "type": "part", "prim": "extrusion", "origin": [10, 0, 0], "geometry": {
              "points": [[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]],
              "edges": [{"type": 1, "index": 1, "rparam": [3, 1, 0]}], "vector": [0, 0, 1]}})",
         1,
         4.0 + semicircle,
         1,
         {10, 0, 0, 13, 2, 1}},
        {"cylinder along x",
         R"({"id": 1, "type": "part", "prim": "cylinder", "origin": [0, 0, 0], "geometry": [1, 2], "dir": [1, 0, 0]})",
         1,
         2.0 * M_PI,
         1,
         {0, -1, -1, 2, 1, 1}},
        {"sphere",
         R"({"id": 1, "type": "part", "prim": "sphere", "origin": [1, 1, 1], "geometry": [1]})",
         1,
         4.0 / 3.0 * M_PI,
         1,
         {0, 0, 0, 2, 2, 2}},
        {"a reference is its target under its own placement",
         R"({"id": 2, "type": "part", "prim": "box", "geometry": [1, 1, 1], "state": 2},
            {"id": 1, "type": "reference", "refid": 2, "transform": [[0, 3, 0]]})",
         1,
         1.0,
         1,
         {0, 3, 0, 1, 4, 1}},
    };
    for (const BuildCase& c : cases) {
        // Adds the row's name to failure messages. A failed ASSERT below ends the whole test, so
        // the rows after it do not run; a failed EXPECT lets them go on.
        SCOPED_TRACE(c.name);
        ShapeDoc doc(c.objects);
        ASSERT_TRUE(doc.ok());
        const QVEDraw3dObject* obj = doc.find(c.id);
        ASSERT_NE(obj, nullptr);
        // The null check has to come first, because the other measures mean nothing without a
        // shape.
        const ShapeMeasure m = measure(createShape(obj));
        ASSERT_FALSE(m.null);
        // The tolerance is relative for volumes above 1 and a fixed 1e-6 below, so the larger
        // solids are not held to a tighter relative bound.
        EXPECT_NEAR(m.volume, c.volume, 1e-6 * std::max(1.0, c.volume));
        EXPECT_EQ(m.solids, c.solids);
        EXPECT_TRUE(m.valid);
        expectBox(m, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
    }
}

// The message tells two kinds of failure apart. A flat box, a zero rotation axis and a half-space
// without direction end in an exception that is caught and logged with the object's id. An outline
// of two points and an empty object give a null shape quietly.
TEST(CreateShapeTest, FailuresGiveNullShapesAndTheirMessageAndTheLoadGoesOn) {
    struct Case {
        const char* name;
        const char* objects;
        const char* message; // none: no message at all
    };
    const Case cases[] = {
        {"box whose corners share a coordinate",
         R"({"id": 7, "type": "part", "prim": "box", "origin": [0, 0, 0], "geometry": [1, 0, 1]})",
         "createShape(Id=7): Exception"},
        {"rotation about (0, 0, 0)",
         R"({"id": 7, "type": "part", "prim": "box", "geometry": [1, 1, 1], "transform": [[0, 0, 0, 90]]})",
         "createShape(Id=7): Exception"},
        {"half-space without direction",
         R"({"id": 7, "type": "part", "prim": "halfspace", "origin": [0, 0, 0], "dir": [0, 0, 0]})",
         "createShapeFromHalfspace(Id=7): Exception"},
        {"extrusion of two points", R"({"id": 7, "type": "part", "prim": "extrusion", "geometry": {
              "points": [[0, 0, 0], [1, 0, 0]], "vector": [0, 0, 1]}})",
         nullptr},
        {"empty object", R"({"id": 7, "type": "NULL"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDoc doc(c.objects);
        ASSERT_TRUE(doc.ok());
        // Starts after parsing, so only messages of createShape are counted.
        MessageCapture messages;
        // Also shows that no exception gets out of createShape, as one would fail the test here.
        EXPECT_TRUE(createShape(doc.find(7)).IsNull());
        if (c.message) {
            EXPECT_TRUE(messages.contains(c.message)) << messages.lines().join('\n').toStdString();
        } else {
            // Without an expected message the log must be empty, not merely free of a certain
            // line.
            EXPECT_TRUE(messages.lines().isEmpty()) << messages.lines().join('\n').toStdString();
        }
    }
    // A failing part of a union leaves the others.
    ShapeDoc doc(R"({"id": 1, "type": "union", "parts": [
          {"id": 2, "type": "part", "prim": "box", "geometry": [1, 0, 1]},
          {"id": 3, "type": "part", "prim": "box", "geometry": [1, 1, 1]}]})");
    MessageCapture messages;
    // Part 2 is flat, its y running from 0 to 0, and drops out; the unit box of part 3 remains and
    // gives volume 1.
    const ShapeMeasure m = measure(createShape(doc.find(1)));
    EXPECT_NEAR(m.volume, 1.0, 1e-9);
    // The message carries the id of the failing part, 2, and not that of the union.
    EXPECT_TRUE(messages.contains("createShape(Id=2): Exception"));
}

TEST(CreateShapeTest, ReferenceWithoutTargetAndTooDeepChainsGiveNoShape) {
    // A reference that was given no target must lead to a null shape, not to a null access.
    QVEDraw3dObjectReference empty(5, "leer");
    EXPECT_TRUE(createShape(&empty).IsNull());

    // A chain of references deeper than a document may nest: nothing is
    // built, and the stack holds.
    QVEDraw3dObjectList chain;
    QVEDraw3dObject* box = new QVEDraw3dBox(1);
    static_cast<QVEDraw3dBox*>(box)->m_geometry = {1, 1, 1};
    appendCounted(chain, box);
    QVEDraw3dObject* last = box;
    // Each reference points to the one before it, so chain[0] is the box and chain[k] reaches it
    // through k references.
    for (int i = 0; i < 300; ++i) {
        auto* ref = new QVEDraw3dObjectReference(100 + i, "", last);
        appendCounted(chain, ref);
        last = ref;
    }
    // 200 references are still followed and 300, the last entry, are not. The limit may lie
    // anywhere between without this test noticing.
    EXPECT_FALSE(createShape(static_cast<QVEDraw3dObject*>(chain[200])).IsNull());
    EXPECT_TRUE(createShape(last).IsNull());
    // Only after the last use of box and last, which point into the chain.
    releaseAll(chain);
}

// Without state 4 a tool lives in the object's own frame, where the box spans 0 to 2 and a tool at
// x = 11 misses. With state 4 the box is placed first, at 10 to 12, and the same tool leaves 10 to
// 11, a volume of 1 * 2 * 2 = 4. For the assembly, a tool at x = 1 in its own frame meets the
// child at 10 + 1 = 11, the same place as a tool at 11 in the frame above.
TEST(CutToolTest, StateFourChoosesTheFrameOfTheToolsAndParentsCutChildren) {
    struct Case {
        const char* name;
        const char* objects;
        // The assembly, id 2, is then pushed onto the context before the box, id 1, is built.
        bool underAssembly;
        double volume;
        double xmin, xmax;
    };
    // The box spans 0 ... 2 and is moved by 10 along x; the tool removes x >= 11.
    const Case cases[] = {
        {"own tools in the own frame: the tool misses",
         R"({"id": 1, "type": "part", "prim": "box", "geometry": [2, 2, 2], "transform": [[10, 0, 0]],
             "cut": [{"id": 9, "type": "part", "prim": "halfspace", "origin": [11, 0, 0], "dir": [1, 0, 0]}]})",
         false, 8.0, 10, 12},
        {"state 4: placed first, then cut in the parent's frame",
         R"({"id": 1, "type": "part", "prim": "box", "geometry": [2, 2, 2], "transform": [[10, 0, 0]], "state": 4,
             "cut": [{"id": 9, "type": "part", "prim": "halfspace", "origin": [11, 0, 0], "dir": [1, 0, 0]}]})",
         false, 4.0, 10, 11},
        {"a parent's tool in the parent's frame cuts its child",
         R"({"id": 2, "type": "assembly", "transform": [[10, 0, 0]],
             "cut": [{"id": 9, "type": "part", "prim": "halfspace", "origin": [1, 0, 0], "dir": [1, 0, 0]}],
             "parts": [{"id": 1, "type": "part", "prim": "box", "geometry": [2, 2, 2]}]})",
         true, 4.0, 10, 11},
        {"a parent with state 4 takes its tools in the frame above it",
         R"({"id": 2, "type": "assembly", "transform": [[10, 0, 0]], "state": 4,
             "cut": [{"id": 9, "type": "part", "prim": "halfspace", "origin": [11, 0, 0], "dir": [1, 0, 0]}],
             "parts": [{"id": 1, "type": "part", "prim": "box", "geometry": [2, 2, 2]}]})",
         true, 4.0, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDoc doc(c.objects);
        ASSERT_TRUE(doc.ok());
        QtOcParserContext context;
        // The child has no transform or cut of its own; both the move by 10 and the tool reach it
        // through the pushed assembly.
        if (c.underAssembly) context.push(doc.find(2));
        const ShapeMeasure m = measure(makeItemShape(doc.find(1), &context));
        EXPECT_NEAR(m.volume, c.volume, 1e-9);
        EXPECT_EQ(m.solids, 1);
        EXPECT_TRUE(m.valid);
        EXPECT_NEAR(m.xmin, c.xmin, 1e-6);
        EXPECT_NEAR(m.xmax, c.xmax, 1e-6);
        // The whole assembly as one shape gives the same.
        if (c.underAssembly) {
            // Built from the top, the assembly applies its placement and tools without a context,
            // so both ways must agree on the volume.
            const ShapeMeasure whole = measure(createShape(doc.find(2)));
            EXPECT_NEAR(whole.volume, c.volume, 1e-9);
        }
    }
}

// Separates two kinds of empty result. A file include and a presentation are refused with a
// message and their type number; an assembly, a reference without target and a half-space are
// accepted and simply have no shape to show.
TEST(ItemShapeTest, KindsWithoutShapeAndInvalidClassIds) {
    QVEDraw3dFileInclude include(3);
    QVEDraw3dPresentation presentation(4, "", nullptr,
                                       QVEDraw3dClassDescriptor::forClassId(ClassIdPresentation));
    QVEDraw3dAssembly assembly(5);
    QVEDraw3dObjectReference reference(6);
    QVEDraw3dHalfspace half(7);
    {
        // The block ends this capture before the next one starts, so the two refusals do not show
        // up in the final check for an empty log.
        MessageCapture messages;
        EXPECT_TRUE(makeItemShape(&include, nullptr).IsNull());
        EXPECT_TRUE(makeItemShape(&presentation, nullptr).IsNull());
        // Joining all lines into one string checks number, order and wording of the messages at
        // once.
        EXPECT_EQ(
            messages.lines().join('|').toStdString(),
            "makeQStandardItemShape: ungueltiger Typ 2|makeQStandardItemShape: ungueltiger Typ 8");
    }
    MessageCapture messages;
    for (const QVEDraw3dObject* obj : {static_cast<const QVEDraw3dObject*>(&assembly),
                                       static_cast<const QVEDraw3dObject*>(&reference),
                                       static_cast<const QVEDraw3dObject*>(&half)}) {
        Handle(AIS_Shape) shape = makeQStandardItemShape(obj, nullptr);
        // The item itself exists even without geometry; the handle is valid and only the shape
        // inside it is null.
        ASSERT_FALSE(shape.IsNull());
        EXPECT_TRUE(shape->Shape().IsNull());
    }
    EXPECT_TRUE(messages.lines().isEmpty());
}

// A move by 5 shows double placement at once: applied twice, the unit box would span 10 to 11 and
// not 5 to 6.
TEST(ItemShapeTest, TheRowShapeIsPlacedOnceAndAFailureIsReported) {
    ShapeDoc doc(
        R"({"id": 1, "type": "part", "prim": "box", "geometry": [1, 1, 1], "transform": [[5, 0, 0]]},
                    {"id": 2, "type": "part", "prim": "box", "geometry": [1, 1, 1], "transform": [[0, 0, 0, 45]]})");
    ASSERT_TRUE(doc.ok());
    const ShapeMeasure m = measure(makeItemShape(doc.find(1), nullptr));
    expectBox(m, 5, 0, 0, 6, 1, 1);
    MessageCapture messages;
    // The zero axis makes gp_Dir throw. The exception is caught, logged under this function's name
    // with the object's id, and an item with a null shape comes back.
    Handle(AIS_Shape) shape = makeQStandardItemShape(doc.find(2), nullptr);
    EXPECT_TRUE(shape->Shape().IsNull());
    EXPECT_TRUE(messages.contains("makeQStandardItemShape(Id=2): Exception"));
}

// Boxes 0 to 2 and 1 to 3 overlap in a unit cube, so with volumes of 8 each the difference is 7,
// the common part 1 and the union 8 + 8 - 1 = 15.
TEST(BooleanTest, AFailingOperationKeepsItsFirstOperand) {
    ShapeDoc doc(R"({"id": 1, "type": "part", "prim": "box", "geometry": [2, 2, 2]},
                    {"id": 2, "type": "part", "prim": "box", "origin": [1, 1, 1], "geometry": [3, 3, 3]})");
    const TopoDS_Shape a = createShape(doc.find(1));
    const TopoDS_Shape b = createShape(doc.find(2));
    EXPECT_NEAR(measure(cutShape(a, b)).volume, 7.0, 1e-9);
    EXPECT_NEAR(measure(commonShape(a, b)).volume, 1.0, 1e-9);
    EXPECT_NEAR(measure(fuseShape(a, b)).volume, 15.0, 1e-9);
    MessageCapture messages;
    // IsSame compares the underlying shape and its location, so this demands the first operand
    // itself and not an equal copy.
    EXPECT_TRUE(cutShape(a, TopoDS_Shape()).IsSame(a));
    EXPECT_TRUE(
        messages.contains("ObjectParser:: cutShape: Differenz konnte nicht erzeugt werden"));
}
