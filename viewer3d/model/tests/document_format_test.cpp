// Reading the document format: one table over the edge cases (text in,
// model out as its compact canonical text, or failure), then the cases
// whose effect lies in counts, owners and shared appearances.
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "draw3d/search.h"
#include "model_test.h"

#include "trov_test_dir.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <streambuf>

namespace {

// The one-line form of doc that the tests compare. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value; if writing fails, the test is marked failed and the
// comparison in the caller goes on with an empty text.
std::string compact(const QVEDraw3dDocument &doc)
{
    QVEDraw3dJsonWriteOptions options;
    options.pretty = false;
    std::string text;
    EXPECT_TRUE(doc.toJson(text, options));
    return text;
}

// Input text with the parts put in verbatim, so a case can pass several parts, broken ones or
// none.
std::string objects(const std::string &parts)
{
    return R"([{"type": "objects", "parts": [)" + parts + "]}]";
}

// The counterpart of objects() for expected output. The compact writer puts no blanks after colons
// and commas, and the comparison is by exact text, so the two helpers cannot be merged.
std::string objectsOut(const std::string &parts)
{
    return R"([{"type":"objects","parts":[)" + parts + "]}]";
}

// One row of the table below. The texts are std::string because some rows are built at run time,
// such as the one with 300000 brackets.
struct FormatCase
{
    const char *name;
    std::string text;
    // The expected result of fromJson. A dropped part or a skipped group still counts as success;
    // only a syntax or format error gives false.
    bool ok;
    // Left empty in a row with ok set, it switches the text comparison off, as for the nesting at
    // the limit.
    std::string canonical; // compact canonical text of the result (when ok)
    std::string printed = std::string(); // a syntax error's line; format errors print nothing
};

} // namespace

class DocumentFormat : public ModelTest {};

TEST_F(DocumentFormat, EdgeCasesOfTheFormat)
{
    // Builds assemblies nested levels deep, the innermost with no parts. nested(2) gives an
    // assembly whose only part is an empty assembly; the closing text is collected beside the
    // opening one so that both match in number.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += R"({"type": "assembly", "parts": [)";
            close += "]}";
        }
        return open + close;
    };
    // Taken from the constant, so the two rows stay on either side of the limit when it changes:
    // MaxNesting levels must be read, one more must fail. The limit concerns nested parts; 300000
    // nested arrays in an unknown member are skipped without harm.
    const std::string maxDeep = nested(QVEDraw3dDocument::MaxNesting);
    const std::string deep = nested(QVEDraw3dDocument::MaxNesting + 1);
    // The rows pin down when input is mended and when it is refused. Short points are filled with
    // zeros, so origin [5] becomes [5.0,0.0,0.0], and a short iparam [7] of a bolt becomes [7,0].
    // A wrong JSON type in a member that is read fails the whole document, while unknown members
    // are ignored. For transform steps the length decides: [0,0,1,90] has four elements and gets
    // kind 1 in front, three or fewer get kind 0 and zeros behind, and five carry their own kind,
    // which must be an int.
    const FormatCase cases[] = {
        // Syntax: the parser's line, nothing read.
        {"empty text", "", false, "", "JSON parse error: The document is empty. (0)\n"},
        {"white space only", " \n\t ", false, "", "JSON parse error: The document is empty. (4)\n"},
        {"two roots", "[] []", false, "", "JSON parse error: The document root must not be followed by other values. (3)\n"},
        {"number out of range", "[1e400]", false, "", "JSON parse error: Number too big to be stored in double. (1)\n"},
        {"deeply nested arrays in an unknown member",
         objects(R"({"type": "NULL", "extra": )" + std::string(300000, '[') + std::string(300000, ']') + "}"), true,
         objectsOut(R"({"type":"NULL"})")},
        {"deeply nested arrays as groups", std::string(300000, '[') + std::string(300000, ']'), false, ""},
        // Root and groups.
        {"empty document", "[]", true, "[]"},
        {"object at the root", "{}", false, ""},
        {"group without type", R"([{"parts": []}])", false, ""},
        {"unknown group is skipped without parts", R"([{"type": "unknown"}])", true, "[]"},
        {"objects group without parts", R"([{"type": "objects"}])", false, ""},
        {"selections read cases, not parts", R"([{"type": "selections", "parts": []}])", false, ""},
        {"last group of a type counts",
         R"([{"type": "objects", "parts": []}, {"type": "objects", "parts": [{"type": "NULL"}]}])", true,
         objectsOut(R"({"type":"NULL"})")},
        {"last group of a type counts, reversed",
         R"([{"type": "objects", "parts": [{"type": "NULL"}]}, {"type": "objects", "parts": []}])", true, "[]"},
        // Class identification.
        {"box with a long geometry", objects(R"({"type": "part", "prim": "box", "geometry": [1, 2, 3, 4]})"), true,
         objectsOut(R"({"type":"part","prim":"box","geometry":[1.0,2.0,3.0]})")},
        {"non-zero classid wins", objects(R"({"classid": 3, "type": "pload", "geometry": [1, 2, 3]})"), true,
         objectsOut(R"({"type":"part","prim":"box","geometry":[1.0,2.0,3.0]})")},
        {"classid 0 falls back to type", objects(R"({"classid": 0, "type": "NULL", "id": 4})"), true,
         objectsOut(R"({"id":4,"type":"NULL"})")},
        {"part without prim", objects(R"({"type": "part", "geometry": [1, 1, 1]})"), false, ""},
        {"prim names compare exactly", objects(R"({"type": "part", "prim": "Box", "geometry": [1, 1, 1]})"), true,
         "[]"},
        {"no concrete class: slot dropped",
         objects(R"({"type": "presentation", "description": "x"}, {"description": "y"}, {"classid": 27},
                    {"classid": 99}, {"type": "NULL", "id": 1})"),
         true, objectsOut(R"({"id":1,"type":"NULL"})")},
        {"id must be an int", objects(R"({"type": "NULL", "id": 1.0})"), false, ""},
        {"name must be a string", objects(R"({"type": "NULL", "name": 5})"), false, ""},
        {"string cut at an escaped NUL", objects(R"({"type": "NULL", "name": "ab\u0000cd"})"), true,
         objectsOut(R"({"type":"NULL","name":"ab"})")},
        {"duplicate member: first one counts", objects(R"({"type": "NULL", "id": 1, "id": 2})"), true,
         objectsOut(R"({"id":1,"type":"NULL"})")},
        {"unknown members are ignored", objects(R"({"type": "NULL", "colour": "rot", "extra": [1, {}]})"), true,
         objectsOut(R"({"type":"NULL"})")},
        // Points and fixed-length arrays.
        {"short origin", objects(R"({"type": "part", "prim": "box", "origin": [5], "geometry": [1, 1, 1]})"), true,
         objectsOut(R"({"type":"part","prim":"box","origin":[5.0,0.0,0.0],"geometry":[1.0,1.0,1.0]})")},
        {"origin with a string element", objects(R"({"type": "part", "prim": "box", "origin": [1, "2"], "geometry": [1, 1, 1]})"),
         false, ""},
        {"box without geometry", objects(R"({"type": "part", "prim": "box"})"), false, ""},
        {"cylinder of three numbers", objects(R"({"type": "part", "prim": "cylinder", "geometry": [1, 2, 3]})"), false,
         ""},
        {"cylinder of one number", objects(R"({"type": "part", "prim": "cylinder", "geometry": [1]})"), false, ""},
        {"cylinder of two numbers", objects(R"({"type": "part", "prim": "cylinder", "geometry": [1, 2]})"), true,
         objectsOut(R"({"type":"part","prim":"cylinder","geometry":[1.0,2.0]})")},
        {"sphere of two numbers", objects(R"({"type": "part", "prim": "sphere", "geometry": [1, 2]})"), false, ""},
        {"plate with four thickness rows",
         objects(R"({"type": "part", "prim": "plate", "geometry": {"points": [], "vector": [0, 0, 1]},
                    "thickness": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 1]]})"),
         false, ""},
        {"mounting without spring", objects(R"({"type": "part", "prim": "mounting", "flags": 1})"), false, ""},
        {"halfspace without dir", objects(R"({"type": "part", "prim": "halfspace"})"), false, ""},
        // Transform steps.
        {"steps of three, four and five elements",
         objects(R"({"type": "NULL", "transform": [[1, 2, 3], [0, 0, 1, 90], [2, 0, 0, 0, 2], [7], []]})"), true,
         objectsOut(R"({"type":"NULL","transform":[[0,1.0,2.0,3.0,0.0],[1,0.0,0.0,1.0,90.0],)"
                    R"([2,0.0,0.0,0.0,2.0],[0,7.0,0.0,0.0,0.0],[0,0.0,0.0,0.0,0.0]]})")},
        {"kind written as 1.0", objects(R"({"type": "NULL", "transform": [[1.0, 0, 0, 1, 45]]})"), false, ""},
        {"step of six elements", objects(R"({"type": "NULL", "transform": [[1, 0, 0, 1, 45, 0]]})"), false, ""},
        {"step that is not an array", objects(R"({"type": "NULL", "transform": [5]})"), false, ""},
        // Polygons and edges.
        {"edge types: 1 is an arc, anything else straight",
         objects(R"({"type": "part", "prim": "extrusion", "geometry": {"points": [[0, 0, 0], [1]],
                    "edges": [{"type": 1, "index": 0, "rparam": [1, 2]}, {"type": 7, "index": 1, "rparam": "x"}],
                    "vector": [0, 0, 1]}})"),
         true,
         objectsOut(R"({"type":"part","prim":"extrusion","geometry":{"points":[[0.0,0.0,0.0],[1.0,0.0,0.0]],)"
                    R"("edges":[{"type":1,"index":0,"rparam":[1.0,2.0,0.0]},{"type":0,"index":1}],"vector":[0.0,0.0,1.0]}})")},
        {"arc without rparam",
         objects(R"({"type": "part", "prim": "extrusion", "geometry": {"points": [], "edges": [{"type": 1, "index": 0}],
                    "vector": [0, 0, 1]}})"),
         false, ""},
        {"extrusion without vector", objects(R"({"type": "part", "prim": "extrusion", "geometry": {"points": []}})"),
         false, ""},
        // Parameter arrays.
        {"bolt with five reals",
         objects(R"({"type": "part", "prim": "bolt", "bolt": 1, "iparam": [7], "rparam": [1, 2, 3, 4, 5], "dir": [0, 0, 1]})"),
         true,
         objectsOut(R"({"type":"part","prim":"bolt","bolt":1,"iparam":[7,0],"rparam":[1.0,2.0,3.0,4.0,5.0,0.0,0.0,)"
                    R"(0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"dir":[0.0,0.0,1.0]})")},
        {"bolt type 1 without iparam", objects(R"({"type": "part", "prim": "bolt", "bolt": 1, "rparam": [], "dir": [0, 0, 1]})"),
         false, ""},
        {"weld of an unknown type reads no arrays", objects(R"({"type": "part", "prim": "weld", "weld": 5, "iparam": "x"})"),
         true, objectsOut(R"({"type":"part","prim":"weld","weld":0})")},
        {"mat with a float int", objects(R"({"type": "part", "prim": "reinforcingmat", "rmat": 1, "iparam": [1.5], "rparam": []})"),
         false, ""},
        // Attributes.
        {"material name outside the table changes nothing",
         objects(R"({"type": "NULL", "material": "gold", "texture": "steel", "scale": 3, "transparency": 0.25})"), true,
         objectsOut(R"({"type":"NULL","scale":3.0,"appearance":{"texture":"steel"},"transparency":0.25})")},
        {"inline appearance with unknown names",
         objects(R"({"type": "NULL", "appearance": {"material": "gold", "color": [1, 0], "state": 4}})"), true,
         objectsOut(R"({"type":"NULL","appearance":{"color":[1.0,0.0,0.0],"state":4}})")},
        {"appearance that is not an object", objects(R"({"type": "NULL", "appearance": [1]})"), false, ""},
        {"toolid naming nothing keeps a fresh appearance", objects(R"({"type": "NULL", "appearance": {"toolid": 7}})"),
         true, objectsOut(R"({"type":"NULL","appearance":{}})")},
        // Containers and nesting.
        {"assembly without parts", objects(R"({"type": "assembly"})"), false, ""},
        // A halfspace is built hidden; its state 0 must survive a rewrite.
        {"cut list with a visible halfspace",
         objects(R"({"type": "NULL", "cut": [{"type": "part", "prim": "halfspace", "dir": [0, 0, 1], "state": 0}]})"),
         true, objectsOut(R"({"type":"NULL","cut":[{"type":"part","prim":"halfspace","dir":[0.0,0.0,1.0],"state":0}]})")},
        // An arrow appearance is built with state 2; state 0 must survive too.
        {"arrow appearance of state 0", R"([{"type": "tools", "parts": [{"type": "arrowapp", "state": 0}]}])", true,
         R"([{"type":"tools","parts":[{"type":"arrowapp","color":[0.0,0.0,1.0],)"
         R"("rparam":[0.03333333333333333,0.1,0.25],"state":0}]}])"},
        {"nesting at the limit", objects(maxDeep), true, ""},
        {"nesting beyond the limit", objects(deep), false, ""},
        // Presentations and selections.
        {"number beyond the double range", objects(R"({"type": "NULL", "scale": 1.8e308})"), false, ""},
        {"dimension without flyout",
         R"([{"type": "presentations", "parts": [{"type": "dimension", "flags": 0, "pnt1": [], "pnt2": [], "dir": []}]}])",
         false, ""},
        {"selection without stype keeps no target",
         R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]},
             {"type": "selections", "cases": [{"type": "selection", "refid": 1}]}])",
         true, R"([{"type":"objects","parts":[{"id":1,"type":"NULL"}]},{"type":"selections","cases":[{"type":"selection"}]}])"},
        {"selection of stype 4 does not read refid",
         R"([{"type": "selections", "cases": [{"type": "selection", "stype": 4, "refid": "x"}]}])", true,
         R"([{"type":"selections","cases":[{"type":"selection"}]}])"},
        {"selection tree without flags", R"([{"type": "selections", "cases": [{"type": "selectiontree", "cases": []}]}])",
         false, ""},
    };
    // Each row gets a fresh document, so nothing read by one row can show up in the next.
    for (const FormatCase &c : cases) {
        QVEDraw3dDocument doc;
        // The reader reports syntax errors on stdout. The capture has to end before the first
        // EXPECT, since failure messages go to stdout too and would be swallowed, and googletest
        // allows only one stdout capture at a time.
        testing::internal::CaptureStdout();
        // The text is handed over as a C string. The row with an escaped NUL still arrives whole,
        // because its raw literal holds the six characters of the escape and not a zero byte.
        const bool ok = doc.fromJson(c.text.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
        // Checking ok again keeps a wrongly refused row from adding a second failure, as its
        // document was not fully read.
        if (ok && !c.canonical.empty()) {
            EXPECT_EQ(compact(doc), c.canonical) << c.name;
        }
    }
}

TEST_F(DocumentFormat, SharedSteelToolAndBoxWriteBackInTheSameOrder)
{
    // State 2 marks the tool as shared, which is what lets the box hold the tool itself and be
    // written with its "toolid".
    const char *text = R"([{"type": "tools", "parts": [{"id": 1, "type": "appearance", "material": "steel", "state": 2}]},)"
                       R"( {"type": "objects", "parts": [{"id": 10, "type": "part", "prim": "box", "geometry": [1, 2, 3],)"
                       R"( "appearance": {"toolid": 1}}]}])";
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(text));
    // These sizes are asserted, not expected, because the lines below index the lists without a
    // further check.
    ASSERT_EQ(doc.m_tools.size(), 1u);
    ASSERT_EQ(doc.m_objects.size(), 1u);
    // The casts are unchecked. They hold because the text above fixes the class of each element
    // and the lists keep the order of the file.
    auto *steel = static_cast<QVEDraw3dObjectAppearance *>(doc.m_tools[0]);
    auto *box = static_cast<QVEDraw3dBox *>(doc.m_objects[0]);
    EXPECT_EQ(box->m_appearance, steel);
    // One count is held by the tools list and one by the box.
    EXPECT_EQ(steel->m_refCount, 2);
    // Materials are kept as an index into a table of names; "steel" is 1.
    EXPECT_EQ(steel->m_material, 1);
    EXPECT_EQ(compact(doc), R"([{"type":"tools","parts":[{"id":1,"type":"appearance","material":"steel","state":2}]},)"
                            R"({"type":"objects","parts":[{"id":10,"type":"part","prim":"box","geometry":[1.0,2.0,3.0],)"
                            R"("appearance":{"toolid":1}}]}])");
}

TEST_F(DocumentFormat, ToolIdsShareOrCopyAndObjectColoursActOnTheHeldTool)
{
    // The three tools differ in what a "toolid" does with them: 7 is shared by its state 2, 8 has
    // no state and is private, and 9 is an arrow appearance, which fits point loads but not
    // objects.
    const char *text = R"([{"type": "tools", "parts": [
            {"id": 7, "type": "appearance", "color": [0, 0, 1], "state": 2},
            {"id": 8, "type": "appearance", "material": "wood"},
            {"id": 9, "type": "arrowapp", "state": 16}]},
        {"type": "objects", "parts": [
            {"id": 1, "type": "NULL", "appearance": {"toolid": 7}},
            {"id": 2, "type": "NULL", "appearance": {"toolid": 7}, "color": [1, 0, 0]},
            {"id": 3, "type": "NULL", "appearance": {"toolid": 8}},
            {"id": 4, "type": "NULL", "appearance": {"toolid": 9}}]},
        {"type": "presentations", "parts": [
            {"id": 5, "type": "pload", "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1,
             "appearance": {"toolid": 9}},
            {"id": 6, "type": "pload", "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1,
             "appearance": {"toolid": 7}}]}])";
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(text));
    auto *shared = static_cast<QVEDraw3dObjectAppearance *>(doc.m_tools[0]);
    auto *privateTool = static_cast<QVEDraw3dObjectAppearance *>(doc.m_tools[1]);
    auto *arrow = static_cast<QVEDraw3dArrowAppearance *>(doc.m_tools[2]);
    // Positions, not ids: obj(0) is the object with id 1.
    auto obj = [&](size_t i) { return static_cast<QVEDraw3dObject *>(doc.m_objects[i]); };
    EXPECT_EQ(obj(0)->m_appearance, shared);
    EXPECT_EQ(obj(1)->m_appearance, shared);
    // The tools list and the objects 1 and 2 hold it. The point load with id 6 names it too, but
    // wants an arrow appearance and so takes no count.
    EXPECT_EQ(shared->m_refCount, 3);
    // Object 2's own colour recoloured the shared tool for object 1 too.
    double r, g, b;
    // The tool was read as blue, 0 0 1. Red 1 and blue 0 seen through object 1 can only come from
    // the "color" of object 2.
    obj(0)->color(r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(b, 0.0);
    // A private tool is copied, never held.
    ASSERT_NE(obj(2)->m_appearance, nullptr);
    EXPECT_NE(obj(2)->m_appearance, privateTool);
    // Index 3 is "wood", so the copy took over the look of tool 8.
    EXPECT_EQ(obj(2)->materialIndex(), 3);
    // Only the tools list holds the private tool.
    EXPECT_EQ(privateTool->m_refCount, 1);
    // A tool of the wrong class leaves the fresh appearance.
    ASSERT_NE(obj(3)->m_appearance, nullptr);
    // Material and texture -1 mean none, and the colour is white: the values of an appearance that
    // nothing has been set on.
    EXPECT_EQ(obj(3)->m_appearance->m_material, -1);
    EXPECT_EQ(obj(3)->m_appearance->m_texture, -1);
    EXPECT_EQ(obj(3)->m_appearance->m_color, (std::array<double, 3>{1.0, 1.0, 1.0}));
    auto *load = static_cast<QVEDraw3dPointLoad *>(doc.m_presentations[0]);
    EXPECT_EQ(load->m_arrowAppearance, arrow);
    // Held by the tools list and the first load. Object 4 named the same tool but did not take it.
    EXPECT_EQ(arrow->m_refCount, 2);
    auto *load2 = static_cast<QVEDraw3dPointLoad *>(doc.m_presentations[1]);
    ASSERT_NE(load2->m_arrowAppearance, nullptr);
    // Blue is the default of an arrow appearance. It cannot stem from tool 7, which object 2 had
    // already turned red when the presentations were read.
    EXPECT_EQ(load2->m_arrowAppearance->m_color, (std::array<double, 3>{0.0, 0.0, 1.0}));
}

TEST_F(DocumentFormat, RefidsResolveAgainstWhatIsReadSoFar)
{
    // The order of the groups and parts matters here, since a "refid" is looked up while reading.
    // The first presentations group stands before the objects on purpose and is replaced by the
    // later one; ids 10 and 7 carry state 2, which makes them child-only.
    const char *text = R"([
        {"type": "presentations", "parts": [
            {"id": 90, "type": "pload", "refid": 1, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1}]},
        {"type": "objects", "parts": [
            {"id": 1, "type": "part", "prim": "box", "geometry": [1, 1, 1]},
            {"id": 2, "type": "reference", "refid": 1},
            {"id": 3, "type": "reference", "refid": 1},
            {"id": 4, "type": "assembly", "parts": [
                {"id": 5, "type": "NULL"},
                {"id": 6, "type": "reference", "refid": 5},
                {"id": 7, "type": "NULL", "state": 2}]},
            {"id": 8, "type": "reference", "refid": 5},
            {"id": 9, "type": "reference", "refid": 99},
            {"id": 10, "type": "NULL", "state": 2},
            {"id": 11, "type": "reference", "refid": 10},
            {"id": 12, "type": "reference", "refid": 10}]},
        {"type": "presentations", "parts": [
            {"id": 91, "type": "dimension", "refid": 5, "flags": 0, "pnt1": [], "pnt2": [], "dir": [], "flyout": 0},
            {"id": 92, "type": "pload", "refid": 1, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1}]},
        {"type": "selections", "cases": [
            {"type": "selection", "stype": 3, "refid": 92},
            {"type": "selection", "stype": 2, "refid": 92}]}])";
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(text));
    // For ids of references only: the cast is unchecked, and a missing id would give a null
    // pointer that the callers go on to use.
    auto ref = [&](int id) { return static_cast<QVEDraw3dObjectReference *>(findObject(&doc, id)); };
    QVEDraw3dBaseObject *box = findObject(&doc, 1);
    // The first reference takes the box and becomes its owner; the second
    // finds it owned and stays without target.
    EXPECT_EQ(ref(2)->m_target, box);
    EXPECT_EQ(static_cast<QVEDraw3dObject *>(box)->m_owner, ref(2));
    EXPECT_EQ(ref(3)->m_target, nullptr);
    // Inside an assembly: parts are owned by it, so a reference to a part
    // (inside or outside) finds it owned.
    auto *assembly = static_cast<QVEDraw3dAssembly *>(findObject(&doc, 4));
    auto *part5 = static_cast<QVEDraw3dObject *>(findObject(&doc, 5));
    EXPECT_EQ(part5->m_owner, assembly);
    // The reference inside the assembly is a part like the others and has the assembly as owner.
    EXPECT_EQ(ref(6)->m_owner, assembly);
    EXPECT_EQ(ref(8)->m_target, nullptr);
    // Its state 2 keeps it without an owner even inside an assembly, which is why such objects can
    // have many parents.
    EXPECT_EQ(static_cast<QVEDraw3dObject *>(assembly->m_parts[2])->m_owner, nullptr); // child-only
    // No object has the id 99. An unresolved "refid" is no error; the reference just stays empty.
    EXPECT_EQ(ref(9)->m_target, nullptr);
    // Child-only targets are shared by any number of references.
    EXPECT_EQ(ref(11)->m_target, ref(12)->m_target);
    // The objects list and the references 11 and 12 each hold one count.
    EXPECT_EQ(ref(11)->m_target->m_refCount, 3);
    // The point load of the first group was replaced by the second group;
    // the later ones found their targets.
    ASSERT_EQ(doc.m_presentations.size(), 2u);
    // Presentations do not own their target, so they may point at a part of the assembly and at
    // the box that reference 2 already owns.
    EXPECT_EQ(static_cast<QVEDraw3dPresentation *>(doc.m_presentations[0])->m_target, part5);
    EXPECT_EQ(static_cast<QVEDraw3dPresentation *>(doc.m_presentations[1])->m_target, box);
    // The "stype" picks the list that is searched. Type 3 finds the load with id 92 among the
    // presentations.
    EXPECT_EQ(static_cast<QVEDraw3dSelection *>(doc.m_selections[0])->m_target, doc.m_presentations[1]);
    // Type 2 looks among the objects, where no 92 exists, so the same "refid" finds nothing.
    EXPECT_EQ(static_cast<QVEDraw3dSelection *>(doc.m_selections[1])->m_target, nullptr);
}

TEST_F(DocumentFormat, PresentationBeforeItsObjectStaysWithoutTarget)
{
    QVEDraw3dDocument doc;
    // The groups are taken in file order in one pass. The load asks for object 1 before that has
    // been read, and nothing goes back to fill in the target later.
    ASSERT_TRUE(doc.fromJson(R"([
        {"type": "presentations", "parts": [
            {"type": "pload", "refid": 1, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1}]},
        {"type": "objects", "parts": [{"id": 1, "type": "NULL"}]}])"));
    ASSERT_EQ(doc.m_presentations.size(), 1u);
    EXPECT_EQ(static_cast<QVEDraw3dPresentation *>(doc.m_presentations[0])->m_target, nullptr);
}

TEST_F(DocumentFormat, StreamsGetTheBadBitAndFailuresKeepWhatWasRead)
{
    {
        // The second part has no "prim", so reading fails after the first object is already in the
        // list.
        std::istringstream in(R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}, {"type": "part"}]}])");
        QVEDraw3dDocument doc;
        testing::internal::CaptureStdout();
        doc.readFrom(in);
        // Format errors are silent; the stream state is all that tells the caller.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(in.bad());
        // The object read before the error stays; no empty slot is left.
        ASSERT_EQ(doc.m_objects.size(), 1u);
        // With the size asserted above, this shows that the slot begun for the broken part was
        // taken away again.
        EXPECT_EQ(doc.m_objects[0]->m_id, 1);
    }
    {
        // Offset 2 in the message is the "]", where a member name or "}" was due.
        std::istringstream in("[{]");
        QVEDraw3dDocument doc;
        testing::internal::CaptureStdout();
        doc.readFrom(in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "JSON parse error: Missing a name for object member. (2)\n");
        EXPECT_TRUE(in.bad());
    }
    {
        // Blanks around the root are no error, neither before nor after it.
        std::istringstream in("  [ ]  ");
        QVEDraw3dDocument doc;
        doc.readFrom(in);
        // fail() covers the fail bit and the bad bit. The end-of-file bit is left unchecked, as
        // reading to the end may well set it.
        EXPECT_FALSE(in.fail());
        EXPECT_FALSE(in.bad());
    }
}

namespace document_format_test {

// A stream buffer that cannot seek and hands its text out a few bytes at
// a time, as a pipe would.
class TrickleBuffer : public std::streambuf
{
public:
    // Takes the text by value and moves it in, so the buffer owns the characters that its get area
    // points into.
    explicit TrickleBuffer(std::string text) : m_text(std::move(text)) {}

protected:
    // Called by the stream whenever the get area is used up. It makes the next piece available and
    // returns its first character without consuming it, as streambuf demands. Seeking is not
    // overridden, and the base class answers it with failure.
    int_type underflow() override
    {
        if (m_at >= m_text.size())
            return traits_type::eof();
        // At most seven bytes at a time: a text of 16 characters comes as 7, 7 and 2. The template
        // argument is needed because 7 is an int and the rest a size_t.
        const size_t n = std::min<size_t>(7, m_text.size() - m_at);
        char *p = m_text.data() + m_at;
        // The get area lies directly in m_text, so the string must not be changed while a stream
        // reads from it.
        setg(p, p, p + n);
        m_at += n;
        // to_int_type keeps a character with the high bit set from being mistaken for end of file.
        return traits_type::to_int_type(*p);
    }

private:
    std::string m_text;
    // Where the next piece begins. It runs ahead of the character the stream is reading, since it
    // moves on by a whole piece at once.
    size_t m_at = 0;
};

// A document of count objects, long names making it larger than one read
// chunk.
std::string manyObjects(int count)
{
    std::string text = R"([{"type": "objects", "parts": [)";
    // Ids run from 1 to count, so the first and the last object can be told from their ids. The
    // comma goes before every object but the first; the number at the end of each name makes the
    // names differ.
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "type": "NULL", "name": ")" +
                std::string(40, 'x') + std::to_string(i) + R"("})";
    return text + "]}]";
}

} // namespace document_format_test

// Whatever the stream: from where it stands to its end, all of it, once.
TEST_F(DocumentFormat, StreamsAreReadFromTheirPositionToTheEnd)
{
    using namespace document_format_test;
    const std::string doc = manyObjects(3000); // about 200 KB
    // A lambda returning void, as ASSERT needs. A failed ASSERT leaves only the lambda, so the
    // other kinds of stream are still tried.
    auto check = [](std::istream &in, const char *what) {
        QVEDraw3dDocument d;
        d.readFrom(in);
        EXPECT_FALSE(in.bad()) << what;
        // The exact number shows that no piece was lost; a text read twice would fail as a second
        // root.
        ASSERT_EQ(d.m_objects.size(), 3000u) << what;
        EXPECT_EQ(d.m_objects.front()->m_id, 1) << what;
        EXPECT_EQ(d.m_objects.back()->m_id, 3000) << what;
        // The very last name must be whole, which a reader stopping short or cutting at a chunk
        // border would miss.
        EXPECT_EQ(d.m_objects.back()->m_name, std::string(40, 'x') + "3000") << what;
    };
    {
        // Extraction stops at the blank after the word. A reader that went back to the start would
        // meet "Vorspann" and fail with a syntax error.
        std::istringstream in("Vorspann " + doc);
        std::string skipped;
        in >> skipped;
        check(in, "string stream after a word");
    }
    {
        // Declared before the stream, which only points to the buffer and does not own it.
        TrickleBuffer buffer(doc);
        std::istream in(&buffer);
        check(in, "stream that cannot seek");
    }
    {
        TempDir dir("readfrom");
        const std::string path = dir / "dokument.json";
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading.
        std::ofstream(path, std::ios::binary) << "XYZ" << doc;
        std::ifstream in(path);
        char head[3];
        // The file stream may have fetched far more than these three bytes into its buffer, so the
        // reader has to go by the position of the stream and not by that of the file beneath it.
        in.read(head, 3);
        check(in, "file after three bytes");
    }
}

TEST_F(DocumentFormat, ReadingEmptiesAllFourListsFirst)
{
    QVEDraw3dDocument doc;
    // Type 2 ties the selection to object 1, so the document holds a link into its own objects
    // list.
    ASSERT_TRUE(doc.fromJson(R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]},
        {"type": "selections", "cases": [{"type": "selection", "stype": 2, "refid": 1}]}])"));
    ASSERT_EQ(doc.m_selections.size(), 1u);
    // A new file without selections must not keep selections that point at
    // the objects of the old one.
    ASSERT_TRUE(doc.fromJson(R"([{"type": "objects", "parts": [{"id": 2, "type": "NULL"}]}])"));
    EXPECT_TRUE(doc.m_selections.empty());
    ASSERT_EQ(doc.m_objects.size(), 1u);
    // Id 2 shows that the objects were replaced and not appended to.
    EXPECT_EQ(doc.m_objects[0]->m_id, 2);
}

TEST_F(DocumentFormat, WriterLeavesDefaultsOutAndRefusesNaN)
{
    QVEDraw3dDocument doc;
    auto *box = new QVEDraw3dBox(1);
    box->m_geometry = {1.0, 1.0, 1.0};
    // The list takes a count on the box. The plain pointer stays usable below because doc keeps
    // the box alive.
    appendCounted(doc.m_objects, box);
    auto *cylinder = new QVEDraw3dCylinder(2);
    cylinder->m_geometry = {1.0, 2.0};
    appendCounted(doc.m_objects, cylinder);
    // Neither name, origin, appearance nor state appears, since none of them was changed after
    // construction.
    EXPECT_EQ(compact(doc), objectsOut(R"({"id":1,"type":"part","prim":"box","geometry":[1.0,1.0,1.0]},)"
                                       R"({"id":2,"type":"part","prim":"cylinder","geometry":[1.0,2.0]})"));

    // A NaN must not end up as broken JSON: nothing is written at all.
    box->m_geometry.y = std::numeric_limits<double>::quiet_NaN();
    // Filled beforehand, so that the empty string below proves that a failed toJson clears its
    // output.
    std::string out = "alt";
    QVEDraw3dJsonWriteOptions options;
    EXPECT_FALSE(doc.toJson(out, options));
    EXPECT_TRUE(out.empty());
    std::ostringstream stream;
    stream << "x";
    doc.writeTo(stream, options);
    EXPECT_TRUE(stream.fail());
    // The earlier content stands alone: the text is complete before anything goes to the stream,
    // so a failure leaves no half document behind.
    EXPECT_EQ(stream.str(), "x");
    cylinder->m_geometry[0] = std::numeric_limits<double>::infinity();
    // Takes the NaN away again, so that the infinity in the cylinder is the only value left to
    // refuse.
    box->m_geometry.y = 0.0;
    EXPECT_FALSE(doc.toJson(out, options));
}

TEST_F(DocumentFormat, SharedAppearanceNotInTheToolsIsWrittenInline)
{
    // Marked shared but standing in no tools list: an id would read back as
    // nothing and lose the look, so its members are written.
    QVEDraw3dDocument doc;
    // Material 2 is "concrete" and texture -1 is none. Id 5 and the name do not appear in the
    // inline form expected below.
    auto *loose = new QVEDraw3dObjectAppearance(5, "lose", 2, -1);
    loose->m_state = QVEDraw3dObjectAppearance::StateShared;
    auto *o = new QVEDraw3dNULL(1);
    o->setAppearance(loose);
    appendCounted(doc.m_objects, o);
    EXPECT_EQ(compact(doc), objectsOut(R"({"id":1,"type":"NULL","appearance":{"material":"concrete","state":2}})"));
    // In the tools it is written by id.
    loose->addToTools(doc.m_tools);
    EXPECT_NE(compact(doc).find(R"("appearance":{"toolid":5})"), std::string::npos);
}

TEST_F(DocumentFormat, LinksAreWrittenOnlyAsTheyReadBack)
{
    // The canonical text is not the input with blanks removed. It shows the links that remain
    // after reading and the fixed order of the groups, with tools before objects.
    const struct
    {
        const char *name;
        const char *text;
        const char *canonical;
    } cases[] = {
        // The load's target stood in an objects list a later group replaced:
        // its id would now find nothing (or another object).
        {"target in a replaced list",
         R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]},
             {"type": "presentations", "parts": [{"type": "pload", "refid": 1, "ltype": 0, "flags": 0, "pnt": [],
                                                  "dir": [], "load": 1, "scale": 1}]},
             {"type": "objects", "parts": [{"id": 2, "type": "NULL"}]}])",
         R"([{"type":"objects","parts":[{"id":2,"type":"NULL"}]},{"type":"presentations","parts":[{"type":"pload",)"
         R"("ltype":0,"flags":0,"pnt":[0.0,0.0,0.0],"dir":[0.0,0.0,0.0],"load":1.0,"scale":1.0}]}])"},
        // An object among the tools, selected as a tool: its category says
        // "object", but only "tool" finds it again.
        {"object selected among the tools",
         R"([{"type": "tools", "parts": [{"id": 1, "type": "NULL"}]},
             {"type": "selections", "cases": [{"type": "selection", "stype": 1, "refid": 1}]}])",
         R"([{"type":"tools","parts":[{"id":1,"type":"NULL"}]},{"type":"selections","cases":[{"type":"selection",)"
         R"("stype":1,"refid":1}]}])"},
        // A reference among the tools was read after the objects; written
        // first, it could not see them.
        {"reference among the tools",
         R"([{"type": "objects", "parts": [{"id": 1, "type": "NULL"}]},
             {"type": "tools", "parts": [{"id": 2, "type": "reference", "refid": 1}]}])",
         R"([{"type":"tools","parts":[{"id":2,"type":"reference"}]},{"type":"objects","parts":[{"id":1,"type":"NULL"}]}])"},
    };
    for (const auto &c : cases) {
        QVEDraw3dDocument doc;
        ASSERT_TRUE(doc.fromJson(c.text)) << c.name;
        const std::string first = compact(doc);
        EXPECT_EQ(first, c.canonical) << c.name;
        QVEDraw3dDocument back;
        // Reads the written text into a second document. Writing that one must give the same text
        // again, so no link was written that the reader would drop or resolve differently.
        ASSERT_TRUE(back.fromJson(first.c_str())) << c.name;
        EXPECT_EQ(compact(back), first) << c.name;
    }

    // Built in memory: the reference's target stands in no list, so the
    // reference is written without "refid"; a load on the same target must
    // then not name it either (it could only be found through the reference).
    QVEDraw3dDocument doc;
    // Stands in no list of doc. It is reached only through the reference and the dimension made
    // below.
    auto *hidden = new QVEDraw3dNULL(7);
    auto *ref = new QVEDraw3dObjectReference(1, std::string(), hidden);
    appendCounted(doc.m_objects, ref);
    auto *assembly = new QVEDraw3dAssembly(2);
    // The same situation one level down: NULL 8 is known only to a reference that is itself a part
    // of an assembly.
    assembly->addPart(new QVEDraw3dObjectReference(3, std::string(), new QVEDraw3dNULL(8)));
    appendCounted(doc.m_objects, assembly);
    // Points at the target of the first reference, and the dimension after it at the target of the
    // nested one, so both ways of reaching an unlisted object are covered.
    appendCounted(doc.m_presentations, new QVEDraw3dDimension(4, std::string(), hidden));
    appendCounted(doc.m_presentations,
                  new QVEDraw3dDimension(5, std::string(), static_cast<QVEDraw3dObjectReference *>(assembly->m_parts[0])->m_target));
    const std::string first = compact(doc);
    // One search covers both references and both dimensions, as none of the four may name its
    // target.
    EXPECT_EQ(first.find("refid"), std::string::npos) << first;
    QVEDraw3dDocument back;
    ASSERT_TRUE(back.fromJson(first.c_str()));
    EXPECT_EQ(compact(back), first);
}
