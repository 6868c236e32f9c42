// Round trips of whole documents: the reviewed golden document is its own
// canonical form, in both class notations, and every written form is JSON
// that jq accepts.
#include "doc_test_util.h"
#include "doc_tool.h"
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "draw3d/search.h"
#include "model_test.h"
#include "model_tool.h"

namespace {

// A failed write is recorded but does not stop the caller, which then gets whatever text was
// produced. The defaults, flags 0 and pretty layout, are the form the golden fixture is compared
// with.
std::string write(const QVEDraw3dDocument &doc, uint32_t flags = 0, bool pretty = true)
{
    QVEDraw3dJsonWriteOptions options;
    options.flags = flags;
    options.pretty = pretty;
    std::string text;
    EXPECT_TRUE(doc.toJson(text, options));
    return text;
}

// Goes through a real file in a temporary directory. The filter is true for an array of any
// length, even an empty one, and -e turns a false or null result into a failing exit code, so code
// 0 means jq parsed the text.
void expectJqAccepts(const std::string &text, const char *what)
{
    TempDir dir;
    trov_write_file(dir / "doc.json", text);
    const ProgramRun run = runProgram({"jq", "-e", "length >= 0", dir / "doc.json"}, dir);
    EXPECT_EQ(run.code, 0) << what << ": jq (Debian package jq) refused the text: " << run.err;
}

} // namespace

class DocumentRoundTrip : public ModelTest {};

TEST_F(DocumentRoundTrip, GoldenDocumentIsItsOwnCanonicalForm)
{
    const std::string golden = fixture("document.json");
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(golden.c_str()));
    // A comparison of whole texts: spacing, member order and number format in the fixture all have
    // to match the writer.
    EXPECT_EQ(write(doc), golden);

    // Through "classid" and back: unchanged.
    const std::string byClassId = write(doc, JsonWriteClassId);
    // Without this the round trip below would also pass if the flag changed nothing.
    EXPECT_NE(byClassId, golden);
    EXPECT_EQ(byClassId.find("\"prim\""), std::string::npos);
    QVEDraw3dDocument again;
    ASSERT_TRUE(again.fromJson(byClassId.c_str()));
    EXPECT_EQ(write(again), golden);

    // The hand-written source (short transform steps, other layout) reads
    // to the same document.
    QVEDraw3dDocument source;
    ASSERT_TRUE(source.fromJson(fixture("document_source.json").c_str()));
    EXPECT_EQ(write(source), golden);

    expectJqAccepts(golden, "pretty");
    expectJqAccepts(byClassId, "classid");
    expectJqAccepts(write(doc, 0, false), "compact");
}

TEST_F(DocumentRoundTrip, GoldenDocumentReadsIntoTheReviewedModel)
{
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(fixture("document.json").c_str()));
    std::string tree;
    printDocumentTree(tree, doc);
    // Compares the complete printed tree, so a change to the fixture document or to the tree
    // printer also needs document_tree.txt updated.
    EXPECT_EQ(tree, fixture("document_tree.txt"));

    // What the tree does not show.
    auto *bolt = static_cast<QVEDraw3dBolt *>(findObject(&doc, 34));
    // The cast above is unchecked, so id 34 must stay a bolt in the fixture.
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->m_rparam.size(), 18u);
    EXPECT_EQ(bolt->m_rparam[17], 0.001);
    auto *plate = static_cast<QVEDraw3dPlate *>(findObject(&doc, 39));
    EXPECT_EQ(plate->m_thickness.t, (std::array<double, 3>{0.25, 0.3, 0.35}));
    EXPECT_TRUE(vectorNear(plate->m_thickness.p[1], {1.0, 0.0, 0.0}));
    auto *profile = static_cast<QVEDraw3dExtrusion *>(findObject(&doc, 30));
    // Fatal because edge 0 is dereferenced below.
    ASSERT_EQ(profile->m_geometry.m_edges.size(), 2u);
    QVEDraw3dVector arc;
    EXPECT_TRUE(profile->m_geometry.m_edges[0]->arcPoint(arc));
    EXPECT_TRUE(vectorNear(arc, {5.0, 1.0, 0.0}));
    ASSERT_EQ(profile->m_cut.size(), 1u);
    auto *ref = static_cast<QVEDraw3dObjectReference *>(findObject(&doc, 12));
    ASSERT_EQ(ref->m_transform.size(), 3u);
    EXPECT_EQ(ref->m_transform[2].kind, QVEDraw3dTransformStep::Scale);
    EXPECT_EQ(ref->m_transform[2].d, 1.5);
    auto *tree60 = static_cast<QVEDraw3dSelectionTree *>(doc.m_selections[0]);
    // Targets are compared by pointer: the cases must link to the very objects held in the tools,
    // presentations and objects of this document.
    EXPECT_EQ(static_cast<QVEDraw3dSelection *>(tree60->m_cases[0])->m_target, doc.m_tools[0]);
    EXPECT_EQ(static_cast<QVEDraw3dSelection *>(tree60->m_cases[2])->m_target, doc.m_presentations[0]);
    EXPECT_EQ(static_cast<QVEDraw3dSelection *>(tree60->m_cases[3])->m_target, findObject(&doc, 20));
}

TEST_F(DocumentRoundTrip, GeneratedDocumentsRoundTripInEveryLayout)
{
    for (int n : {0, 1, 57, 400}) {
        QVEDraw3dDocument doc;
        generateDocument(doc, n);
        // Two flag values times two layouts give four round trips per size, sixteen in all.
        for (uint32_t flags : {0u, 1u}) {
            for (bool pretty : {true, false}) {
                const std::string first = write(doc, flags, pretty);
                QVEDraw3dDocument back;
                ASSERT_TRUE(back.fromJson(first.c_str())) << n;
                // The second write must use the same flags and layout as the first, or the texts
                // would differ without any loss.
                EXPECT_EQ(write(back, flags, pretty), first) << n << " flags " << flags << " pretty " << pretty;
            }
        }
        // Outside the layout loops, so jq is started only once.
        if (n == 57)
            expectJqAccepts(write(doc), "generated");
    }
}
