// raumschau-shapes on the sample steel frame and on broken calls.
#include "shapes_test.h"
#include "shapes_tool.h"

#include "trov_test_dir.h"

#include "shapebuilder.h"

#include "draw3d/document.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

const std::string kFrame = std::string(TROV_SOURCE_DIR) + "/data/raumschau/stahlrahmen.json";
const std::string kJoint = std::string(TROV_SOURCE_DIR) + "/data/raumschau/anschluss.json";

// What one call leaves behind: the exit code and both streams as text, so a test can check the
// report apart from the failure messages.
struct ToolRun {
    int rc;
    std::string out, err;
};

// Runs the tool inside the test process, so no executable has to be found. The arguments come by
// value because the tool takes writable char pointers, which point into these strings for the
// whole call.
ToolRun run(std::vector<std::string> args) {
    // runShapesTool starts reading at index 1, so slot 0 must hold a program name. It goes in
    // before the pointers are gathered, since an insertion moves the strings.
    args.insert(args.begin(), "raumschau-shapes");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    const int rc = runShapesTool(int(argv.size()), argv.data(), out, err);
    return {rc, out.str(), err.str()};
}

// A file that cannot be opened comes back as an empty string, so a missing golden text shows up as
// a mismatch in the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The explorer counts occurrences: a solid that is used at three places in a compound counts three
// times, even if its geometry is shared.
int solids(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
        ++n;
    return n;
}

} // namespace

TEST(ShapesToolTest, TheSteelFrameMatchesItsReviewedText) {
    TempDir dir("shapes");
    const ToolRun r = run({kFrame, "--brep", dir / "frame.brep"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, readFile(std::string(TROV_TEST_SOURCE_DIR) + "/golden/stahlrahmen.txt"));
    // Columns, beam, four purlins, the bracket, two base plates with four
    // anchor bolts of three parts each, and two foundations.
    TopoDS_Shape all;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(all, (dir / "frame.brep").c_str(), builder));
    // The 10 are two columns, one beam, four purlins, the bracket and two base plates; the 2 are
    // the foundations; the 24 are 2 plates x 4 bolts x 3 parts.
    EXPECT_EQ(solids(all), 10 + 2 + 24);
    EXPECT_TRUE(measure(all).valid);
}

// The 104 solids add up as 1 + 1 + 4 + 2 = 8 for the steel and welds, 48 + 12 = 60 for the bolts,
// 1 foundation, 2 x 13 = 26 bars and 9 for the mountings.
TEST(ShapesToolTest, TheConnectionMatchesItsReviewedText) {
    TempDir dir("shapes");
    const ToolRun r = run({kJoint, "--brep", dir / "joint.brep"});
    EXPECT_EQ(r.rc, 0);
    // Every member is built: no failure message.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, readFile(std::string(TROV_TEST_SOURCE_DIR) + "/golden/anschluss.txt"));
    TopoDS_Shape all;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(all, (dir / "joint.brep").c_str(), builder));
    // Column, beam, four plates, two welds, 8 x 6 and 4 x 3 bolt parts,
    // the foundation, 13 bars in each mat and the mountings' 4 + 5 solids.
    EXPECT_EQ(solids(all), 104);
    EXPECT_TRUE(measure(all).valid);
}

// IsPartner compares the underlying geometry and ignores location, so bolts of one size must be
// partners although their places differ by 0.18 in y.
TEST(ShapesToolTest, TheConnectionsBoltsOfOneSizeShareOneGeometry) {
    const std::string text = readFile(kJoint);
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(text.c_str()));
    std::vector<TopoDS_Shape> m16, m20;
    // The ids are those of the sample document: 11 to 18 are the eight bolts of six solids, 23 to
    // 26 the four bolts of three.
    for (int id = 11; id <= 18; ++id) {
        const QVEDraw3dObject* bolt = findObject(doc, id);
        ASSERT_NE(bolt, nullptr) << id;
        m16.push_back(createShape(bolt));
    }
    for (int id = 23; id <= 26; ++id)
        m20.push_back(createShape(findObject(doc, id)));
    for (const TopoDS_Shape& s : m16) {
        EXPECT_TRUE(s.IsPartner(m16[0]));
        EXPECT_FALSE(s.IsPartner(m20[0]));
        EXPECT_EQ(solids(s), 6);
    }
    for (const TopoDS_Shape& s : m20) {
        EXPECT_TRUE(s.IsPartner(m20[0]));
        EXPECT_EQ(solids(s), 3);
    }
    // Placed apart all the same.
    EXPECT_NEAR(measure(m16[1]).ymin - measure(m16[0]).ymin, 0.18, 1e-9);
}

TEST(ShapesToolTest, WrongCallsAndUnreadableDocuments) {
    const std::string usage =
        "Aufruf: raumschau-shapes <Dokument.json> [--brep Datei] [--step Datei]\n";
    // In turn: no document, two documents, an option without its value, and an unknown option.
    // Each must be refused with the usage line alone.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {kFrame, kFrame}, {kFrame, "--brep"}, {kFrame, "--x"}}) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.err, usage);
    }
    TempDir dir("shapes");
    // The temporary stream closes at the end of the statement, so the truncated text is on disk
    // before the tool reads it.
    std::ofstream(dir / "kaputt.json") << "[{\"type\": \"objects\", \"parts\": [";
    for (const std::string& path : {dir / "fehlt.json", dir / "kaputt.json"}) {
        const ToolRun r = run({path});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.err, "JSONParser: Datei kann nicht gelesen werden\n");
        EXPECT_EQ(r.out, "");
    }
}

// Only object 300 lacks state 2, so it is the single top row, and depth d shows id 300 - d. The
// last row allowed is depth 255 with id 45; the row at depth 256 is cut off and sets off the
// warning.
TEST(ShapesToolTest, ReferenceChainsEndAtTheNestingLimitWithAWarning) {
    TempDir dir("shapes");
    std::ostringstream json;
    json
        << R"([{"type": "objects", "parts": [{"id": 1, "type": "part", "prim": "box", "geometry": [1, 1, 1], "state": 2})";
    for (int i = 2; i <= 300; ++i)
        json << R"(, {"id": )" << i << R"(, "type": "reference", "refid": )" << i - 1
             << (i < 300 ? R"(, "state": 2})" : "}");
    json << "]}]";
    std::ofstream(dir / "kette.json") << json.str();
    const ToolRun r = run({dir / "kette.json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, last;
    int rows = 0;
    // Rows begin with a digit and the warning with 'E'. When the loop stops, line therefore holds
    // the warning and last the deepest row.
    while (std::getline(lines, line) && line[0] != 'E') {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(last.substr(0, 8), "255 45 \"");
    EXPECT_EQ(line, "Ein oder mehr Objekte konnten nicht übersetzt werden...");
}

#ifdef RAUMSCHAU_HAVE_STEP
// Looks only for the marker that opens a STEP exchange file; the geometry in it is not compared.
TEST(ShapesToolTest, WritesStep) {
    TempDir dir("shapes");
    const ToolRun r = run({kFrame, "--step", dir / "frame.step"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(readFile(dir / "frame.step").find("ISO-10303-21"), std::string::npos);
}
#endif
