// The raumschau-model commands against their reviewed golden output.
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/search.h"
#include "model_test.h"
#include "model_tool.h"

#include <fstream>
#include <sstream>

namespace {

// Reads the file in binary so that line ends are compared byte for byte. A file that cannot be
// opened gives an empty string, which then fails against any real output.
std::string golden(const char *name)
{
    std::ifstream in(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ToolRun
{
    int rc;
    std::string out, err;
};

// Calls the tool inside the test process, with both output streams captured as strings.
ToolRun run(const std::vector<std::string> &args)
{
    ToolRun r;
    r.rc = runModelTool(args, r.out, r.err);
    return r;
}

} // namespace

class RaumschauModelTool : public ModelTest {};

TEST_F(RaumschauModelTool, ClassesAndSampleMatchTheGoldenFiles)
{
    const ToolRun classes = run({"classes"});
    EXPECT_EQ(classes.rc, 0);
    EXPECT_EQ(classes.out, golden("classes.txt"));
    EXPECT_TRUE(classes.err.empty());

    const ToolRun sample = run({"sample"});
    EXPECT_EQ(sample.rc, 0);
    EXPECT_EQ(sample.out, golden("sample.txt"));
    // These two checks hold independently of the golden file, so they still guard the weld's name
    // and number format when that file is regenerated.
    EXPECT_NE(sample.out.find("QVEDraw3dWeld id=31 name=\"Naht\""), std::string::npos);
    EXPECT_NE(sample.out.find(" real4=90.000\n"), std::string::npos);
}

TEST_F(RaumschauModelTool, FindLooksIntoAssembliesButNotIntoTools)
{
    const ToolRun box = run({"find", "2"});
    EXPECT_EQ(box.rc, 0);
    EXPECT_EQ(box.out, "findObject: QVEDraw3dBox id=2 name=\"Kasten\"\n"
                       "findTool: nichts\n"
                       "findPresentation: nichts\n");
    // Id 100 is used by box 2 as its appearance, but the object search does not follow that link.
    const ToolRun tool = run({"find", "100"});
    EXPECT_EQ(tool.out, "findObject: nichts\n"
                        "findTool: QVEDraw3dObjectAppearance id=100 name=\"Stahl\"\n"
                        "findPresentation: nichts\n");
    EXPECT_NE(run({"find", "40"}).out.find("findPresentation: QVEDraw3dPointLoad id=40"), std::string::npos);
    // A leading minus belongs to the number and is not a usage error.
    EXPECT_EQ(run({"find", "-3"}).rc, 0);
}

TEST_F(RaumschauModelTool, WrongArgumentsPrintTheUsageAndExit2)
{
    // Covers missing and surplus arguments, trailing characters after a number, an empty number,
    // one too large for 32 bits and a command in the wrong letter case.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"x"}, {"find"}, {"find", "abc"}, {"find", "2x"}, {"find", "2", "3"},
        {"classes", "x"}, {"find", "99999999999"}, {"find", ""}, {"Sample"},
    };
    for (const auto &args : wrong) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.rc, 2) << args.size();
        EXPECT_EQ(r.err, "Aufruf: raumschau-model classes | sample | find <id>\n");
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(RaumschauModelTool, SampleModelIsWiredAsDescribed)
{
    QVEDraw3dDocument doc;
    buildSampleDocument(doc);
    auto *box = static_cast<QVEDraw3dBox *>(findObject(&doc, 2));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_owner, nullptr);
    EXPECT_EQ(box->m_owner->m_id, 1);
    // Compared as pointers: the box must share the tool itself, not hold an equal copy.
    EXPECT_EQ(box->m_appearance, findTool(&doc, 100));
    EXPECT_TRUE(box->m_appearance->isShared());
    auto *tmpl = static_cast<QVEDraw3dObject *>(findObject(&doc, 10));
    EXPECT_TRUE(tmpl->isChildObject());
    EXPECT_EQ(tmpl->m_refCount, 3);
    auto *load = static_cast<QVEDraw3dPointLoad *>(findPresentation(&doc, 40));
    EXPECT_EQ(load->referencedObject(), box);
    ASSERT_NE(load->m_arrowAppearance, nullptr);
}
