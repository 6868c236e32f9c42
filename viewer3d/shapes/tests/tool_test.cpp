// raumschau-shapes on the sample steel frame and on broken calls.
#include "shapes_test.h"
#include "shapes_tool.h"

#include "trov_test_dir.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

const std::string kFrame = std::string(TROV_SOURCE_DIR) + "/data/raumschau/stahlrahmen.json";

struct ToolRun {
    int rc;
    std::string out, err;
};

ToolRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "raumschau-shapes");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    const int rc = runShapesTool(int(argv.size()), argv.data(), out, err);
    return {rc, out.str(), err.str()};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    // Columns, beam, four purlins, the bracket and two foundations.
    TopoDS_Shape all;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(all, (dir / "frame.brep").c_str(), builder));
    EXPECT_EQ(solids(all), 10);
    EXPECT_TRUE(measure(all).valid);
}

TEST(ShapesToolTest, WrongCallsAndUnreadableDocuments) {
    const std::string usage =
        "Aufruf: raumschau-shapes <Dokument.json> [--brep Datei] [--step Datei]\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {kFrame, kFrame}, {kFrame, "--brep"}, {kFrame, "--x"}}) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.err, usage);
    }
    TempDir dir("shapes");
    std::ofstream(dir / "kaputt.json") << "[{\"type\": \"objects\", \"parts\": [";
    for (const std::string& path : {dir / "fehlt.json", dir / "kaputt.json"}) {
        const ToolRun r = run({path});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.err, "JSONParser: Datei kann nicht gelesen werden\n");
        EXPECT_EQ(r.out, "");
    }
}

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
    while (std::getline(lines, line) && line[0] != 'E') {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(last.substr(0, 8), "255 45 \"");
    EXPECT_EQ(line, "Ein oder mehr Objekte konnten nicht übersetzt werden...");
}

#ifdef RAUMSCHAU_HAVE_STEP
TEST(ShapesToolTest, WritesStep) {
    TempDir dir("shapes");
    const ToolRun r = run({kFrame, "--step", dir / "frame.step"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(readFile(dir / "frame.step").find("ISO-10303-21"), std::string::npos);
}
#endif
