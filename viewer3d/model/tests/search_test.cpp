// Class descriptors, walks and searches by id.
#include "draw3d/classes.h"
#include "draw3d/descriptor.h"
#include "draw3d/document.h"
#include "draw3d/search.h"
#include "model_test.h"

#include <climits>
#include <map>
#include <string>

namespace {

using D = QVEDraw3dClassDescriptor;

// Callback state for visit. It logs the ids in the order the walk reaches them and holds the
// answer to give for each, so a test steers the walk with data alone.
struct Recorder
{
    std::vector<int32_t> seen;
    std::map<int32_t, int32_t> answers; // per id; others get defaultAnswer
    int32_t defaultAnswer = 0;
    // Borrowed. It must be the same path object that is passed to visit, because record reads it
    // while the walk is running.
    QVEDraw3dObjectPath *path = nullptr;
    std::map<int32_t, std::vector<int32_t>> containersSeen; // id -> path entries' ids at the call
};

int32_t record(QVEDraw3dBaseObject *o, void *userData)
{
    auto *r = static_cast<Recorder *>(userData);
    r->seen.push_back(o->m_id);
    if (r->path) {
        std::vector<int32_t> ids;
        // Bounded by depth and not by entries.size(), because entries of containers already left
        // stay in the vector.
        for (int32_t i = 0; i < r->path->depth; ++i)
            ids.push_back(r->path->entries[i]->m_id);
        r->containersSeen.emplace(o->m_id, ids); // the first visit of an id counts
    }
    const auto it = r->answers.find(o->m_id);
    return it == r->answers.end() ? r->defaultAnswer : it->second;
}

int32_t idOf(const QVEDraw3dBaseObject *o)
{
    return o ? o->m_id : INT32_MIN; // a missing result fails the comparison instead of crashing
}

int32_t classOf(const QVEDraw3dBaseObject *o)
{
    return o ? o->classId() : INT32_MIN;
}

} // namespace

// objects: assembly 1 [box 2, assembly 3 [box 4, template 50]], template 50
// (child-only), reference 6 -> 50, reference 7 -> box 8, box 9, box 4
// (a second id 4), box -5; tools: appearance 100, arrow 101;
// presentations: dimension 4 on box 2.
class Draw3dSearch : public ModelTest
{
protected:
    // The append order here is the walk order that the expected lists below spell out, so
    // inserting or moving an element changes those lists.
    void SetUp() override
    {
        ModelTest::SetUp();
        m_doc = new QVEDraw3dDocument;
        auto *a1 = new QVEDraw3dAssembly(1);
        appendCounted(m_doc->m_objects, a1);
        a1->addPart(new QVEDraw3dBox(2));
        auto *a3 = new QVEDraw3dAssembly(3);
        a1->addPart(a3);
        m_nested4 = new QVEDraw3dBox(4);
        a3->addPart(m_nested4);
        m_template = new QVEDraw3dBox(50);
        // The box enters the top-level list as child-only before assembly 3 takes it as a part, so
        // it stands in two places and is also the target of reference 6.
        m_template->addAsChildOnly(m_doc->m_objects);
        a3->addPart(m_template);
        appendReference(m_doc->m_objects, m_template, {0, 0, 0})->m_id = 6;
        // Box 8 is put in no list of its own; reference 7 is the one way to reach it.
        m_box8 = new QVEDraw3dBox(8);
        appendReference(m_doc->m_objects, m_box8, {1, 0, 0})->m_id = 7;
        appendCounted(m_doc->m_objects, new QVEDraw3dBox(9));
        appendCounted(m_doc->m_objects, new QVEDraw3dBox(4));
        appendCounted(m_doc->m_objects, new QVEDraw3dBox(-5));
        (new QVEDraw3dObjectAppearance(100, "app"))->addToTools(m_doc->m_tools);
        (new QVEDraw3dArrowAppearance(101, "arrow"))->addToTools(m_doc->m_tools);
        // The dimension repeats id 4 on purpose: a lookup among presentations must not be answered
        // by a box, nor the other way round.
        appendCounted(m_doc->m_presentations, new QVEDraw3dDimension(4, "dim", a1->m_parts[0]));
    }
    void TearDown() override
    {
        delete m_doc;
        ModelTest::TearDown();
    }

    QVEDraw3dDocument *m_doc = nullptr;
    // These pointers allow checks by identity, which an id alone cannot give when two boxes are
    // called 4. The fixture does not delete them itself.
    QVEDraw3dBox *m_nested4 = nullptr;
    QVEDraw3dBox *m_template = nullptr;
    QVEDraw3dBox *m_box8 = nullptr;
};

TEST(Draw3dDescriptors, TableAndNameLookups)
{
    int filled = 0;
    for (int slot = 0; slot < D::SlotCount; ++slot)
        if (D::slot(slot))
            ++filled;
    EXPECT_EQ(filled, 26);
    // Slots 20, 21, 22 and 29 are gaps. An index outside the table, such as -1, must also answer
    // null.
    for (int slot : {20, 21, 22, 29, -1, 30})
        EXPECT_EQ(D::slot(slot), nullptr) << slot;
    // The slot index is one less than the class id here: slot 27 holds class 28. Mixing up the two
    // silently picks the neighbouring class.
    EXPECT_EQ(D::slot(27)->classId, 28);
    EXPECT_STREQ(D::slot(27)->typeName, "arrowapp");
    EXPECT_EQ(D::slot(28)->classId, 29);
    EXPECT_STREQ(D::slot(28)->primName, "sphere");
    EXPECT_EQ(D::none()->classId, 0);
    EXPECT_EQ(D::forClassId(21), nullptr);
    EXPECT_STREQ(D::forClassId(16)->primName, "reinfmatpoly");

    struct Case { const char *type; const char *prim; int32_t byType; int32_t byBoth; };
    // The type name alone settles for one class, while the pair must match exactly. "part" gives 3
    // by type, but with "reinfmatpoly" it gives 16 and with an empty prim 0. Letter case counts,
    // and neither a longer name nor an unknown one matches.
    const Case cases[] = {
        {"part", "box", 3, 3},          {"", "", 0, 0},
        {"pload", "", 26, 26},          {"box", "", 0, 0},
        {"part", "reinfmatpoly", 3, 16}, {"assembly", "", 7, 7},
        {"part", "sphere", 3, 29},      {"arrowapp", "", 28, 28},
        {"Part", "box", 0, 0},          {"part", "", 3, 0},
        {"assembly", "box", 7, 0},      {"NULL", "", 10, 10},
        {"selectiontree", "", 25, 25},  {"parts", "box", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(D::classIdForType(c.type), c.byType) << c.type;
        EXPECT_EQ(D::classIdForTypeAndPrim(c.type, c.prim), c.byBoth) << c.type << "/" << c.prim;
    }
    // Same length and bytes: a name with an embedded zero is another name.
    EXPECT_EQ(D::classIdForType(std::string_view("part\0x", 6)), 0);
}

TEST_F(Draw3dSearch, VisitOrderFollowsTheAnswers)
{
    struct Case
    {
        const char *what;
        // The flags go to visit itself; the answer is what record returns for ids without an entry
        // of their own.
        int32_t flags, answer;
        std::map<int32_t, int32_t> answers;
        std::vector<int32_t> expected;
        // Expected return value of visit: true when the walk ran to its end, false when an answer
        // stopped it.
        bool complete;
    };
    // In the answers, bit 2 opens assemblies, 4 follows references to their targets and 8 admits
    // child-only objects. With 14, id 50 comes up three times: as a part of assembly 3, at its own
    // top-level place and behind reference 6. Answering 0 for id 3 loses the nested 4, yet the
    // later top-level 4 is still visited.
    const Case cases[] = {
        {"flat", 0, 0, {}, {1, 6, 7, 9, 4, -5}, true},
        {"parts", 2, 2, {}, {1, 2, 3, 4, 6, 7, 9, 4, -5}, true},
        {"parts and targets", 6, 6, {}, {1, 2, 3, 4, 6, 7, 8, 9, 4, -5}, true},
        {"child-only too", 14, 14, {}, {1, 2, 3, 4, 50, 50, 6, 50, 7, 8, 9, 4, -5}, true},
        {"the answer, not the given flags, decides", 0, 6, {}, {1, 2, 3, 4, 6, 7, 8, 9, 4, -5}, true},
        {"a container answered 0 is not entered", 6, 6, {{3, 0}}, {1, 2, 3, 6, 7, 8, 9, 4, -5}, true},
        {"stop at once", 6, 6, {{1, 0x1000}}, {1}, false},
        {"stop bit 1 deep inside", 6, 6, {{4, 1}}, {1, 2, 3, 4}, false},
        {"stop from a reference's target", 6, 6, {{8, 0x1000}}, {1, 2, 3, 4, 6, 7, 8}, false},
    };
    for (const Case &c : cases) {
        // A fresh recorder for each case, since seen only grows.
        Recorder r;
        r.defaultAnswer = c.answer;
        r.answers = c.answers;
        EXPECT_EQ(visit(m_doc->m_objects, record, &r, c.flags, nullptr), c.complete) << c.what;
        EXPECT_EQ(r.seen, c.expected) << c.what;
    }
    // Without a callback the walk reports that it did not complete.
    EXPECT_FALSE(visit(m_doc->m_objects, nullptr, nullptr, 6, nullptr));
}

TEST_F(Draw3dSearch, VisitKeepsThePathOfEnteredContainers)
{
    QVEDraw3dObjectPath path;
    Recorder r;
    r.defaultAnswer = 2;
    r.path = &path;
    EXPECT_TRUE(visit(m_doc->m_objects, record, &r, 2, &path));
    EXPECT_EQ(path.depth, 0);
    // The path holds the containers around an element, outermost first, and not the element
    // itself. Box 4 is therefore seen under 1 and 3, and the top-level box 9 under nothing.
    EXPECT_EQ(r.containersSeen[2], (std::vector<int32_t>{1}));
    EXPECT_EQ(r.containersSeen[4], (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(r.containersSeen[9], (std::vector<int32_t>{}));
    // Leaving a container lowers depth but keeps the entry, so after the walk two stale entries
    // remain at depth 0. Only entries below depth are meaningful.
    ASSERT_EQ(path.entries.size(), 2u);
    EXPECT_EQ(path.entries[1]->m_id, 3);

    QVEDraw3dObjectPath grow;
    // With depth 3 and no entries, push has to grow the vector to 4, fill the gap with null, write
    // at index 3 and then raise depth to 4.
    grow.depth = 3;
    grow.push(m_nested4);
    EXPECT_EQ(grow.entries.size(), 4u);
    EXPECT_EQ(grow.entries[0], nullptr);
    EXPECT_EQ(grow.entries[3], m_nested4);
    EXPECT_EQ(grow.depth, 4);
}

TEST_F(Draw3dSearch, FindOperations)
{
    // Nested twice; the first id 4 in walk order wins over the later one.
    EXPECT_EQ(findObject(m_doc, 4), m_nested4);
    EXPECT_EQ(idOf(findObject(m_doc, 2)), 2);
    // Only reachable as a reference's target.
    EXPECT_EQ(findObject(m_doc, 8), m_box8);
    // The child-only template is found where it stands at the top level.
    EXPECT_EQ(findObject(m_doc, 50), m_template);
    // Elements after references are searched; negative ids are ordinary.
    EXPECT_EQ(idOf(findObject(m_doc, 9)), 9);
    EXPECT_EQ(idOf(findObject(m_doc, -5)), -5);
    EXPECT_EQ(findObject(m_doc, 77), nullptr);
    EXPECT_EQ(findObject(nullptr, 4), nullptr);

    // Each find operation looks in its own list. Id 4 exists among objects and presentations, so
    // the tool lookup finds nothing.
    EXPECT_EQ(findTool(m_doc, 4), nullptr);
    EXPECT_EQ(idOf(findTool(m_doc, 101)), 101);
    EXPECT_EQ(classOf(findPresentation(m_doc, 4)), ClassIdDimension);
    // Box 2 is the target of the dimension, but a presentation's target does not count as a
    // presentation.
    EXPECT_EQ(findPresentation(m_doc, 2), nullptr);

    EXPECT_EQ(idOf(findAppearance(m_doc->m_tools, 100)), 100);
    EXPECT_EQ(findAppearance(m_doc->m_tools, 101), nullptr) << "an arrow appearance is not an object appearance";

    // Flat search stays at the top level; deep search enters parts.
    EXPECT_EQ(searchFlat(m_doc->m_objects, 2), nullptr);
    EXPECT_EQ(idOf(searchDeep(m_doc->m_objects, 2)), 2);
    // The flat search passes over the nested box 4 and returns the top-level one, which is a
    // different object with the same id.
    EXPECT_EQ(idOf(searchFlat(m_doc->m_objects, 4)), 4);
    EXPECT_NE(searchFlat(m_doc->m_objects, 4), m_nested4);
}

TEST_F(Draw3dSearch, ChildOnlyTargetsNeedBit8BelowTheTopLevel)
{
    // A list outside the document, so the test has to release it itself. The template in it is
    // still shared with the document.
    QVEDraw3dObjectList refs;
    appendReference(refs, m_template, {0, 0, 0})->m_id = 60;
    auto *holder = new QVEDraw3dAssembly(61);
    holder->addPart(m_template);
    appendCounted(refs, holder);

    // Flags 6 open both the assembly and the reference, but the template is child-only and stays
    // hidden. Adding 8 reveals it, through reference 60 with flag 4 or through assembly 61 with
    // flag 2.
    EXPECT_EQ(searchById(refs, 50, 6), nullptr);
    EXPECT_EQ(searchById(refs, 50, 4 | 8), m_template);
    EXPECT_EQ(searchById(refs, 50, 2 | 8), m_template);
    releaseAll(refs);
}

TEST_F(Draw3dSearch, SearchRequestResults)
{
    QVEDraw3dSearchRequest found{9, 6, nullptr};
    // The return value is that of the walk: false because the match ended it early, true when
    // every element was tried without success.
    EXPECT_FALSE(searchById(m_doc->m_objects, found, nullptr));
    ASSERT_NE(found.result, nullptr);
    EXPECT_EQ(found.result->m_id, 9);

    QVEDraw3dSearchRequest missing{1234, 6, nullptr};
    EXPECT_TRUE(searchById(m_doc->m_objects, missing, nullptr));
    EXPECT_EQ(missing.result, nullptr);

    // A request carrying a stop bit ends after the first element.
    QVEDraw3dSearchRequest stopped{9, 0x1000 | 6, nullptr};
    EXPECT_FALSE(searchById(m_doc->m_objects, stopped, nullptr));
    EXPECT_EQ(stopped.result, nullptr);
    // The id is compared before the stop bit takes effect, so the first element can still match. A
    // false return therefore does not prove a match; result has to be checked.
    QVEDraw3dSearchRequest first{1, 0x1000, nullptr};
    EXPECT_FALSE(searchById(m_doc->m_objects, first, nullptr));
    EXPECT_EQ(idOf(first.result), 1);

    QVEDraw3dObjectPath path;
    EXPECT_EQ(searchById(m_doc->m_objects, 4, 6, &path), m_nested4);
    // The match lies two assemblies deep and ends the walk early, yet the path is unwound to depth
    // 0.
    EXPECT_EQ(path.depth, 0);
}

TEST_F(Draw3dSearch, CasesOfSelectionTrees)
{
    auto *tree = new QVEDraw3dSelectionTree(200);
    appendCounted(m_doc->m_selections, tree);
    auto *direct = new QVEDraw3dSelection(201, "a", m_nested4);
    appendCounted(tree->m_cases, direct);
    auto *sub = new QVEDraw3dSelectionTree(202);
    appendCounted(tree->m_cases, sub);
    auto *nested = new QVEDraw3dSelection(203, "b", m_box8);
    appendCounted(sub->m_cases, nested);
    EXPECT_TRUE(tree->hasChildren());
    EXPECT_FALSE(static_cast<QVEDraw3dBaseObject *>(tree->m_cases[0])->hasChildren());

    EXPECT_EQ(findCase(tree, 201), direct);
    EXPECT_EQ(findCase(tree, 202), sub);
    EXPECT_EQ(findCase(tree, 203), nested) << "nested trees are opened by bit 16";
    // The search starts with the cases of the tree, so the tree does not find itself.
    EXPECT_EQ(findCase(tree, 200), nullptr);
    EXPECT_EQ(findCase(nullptr, 201), nullptr);

    Recorder r;
    r.defaultAnswer = 16;
    EXPECT_TRUE(visit(m_doc->m_selections, record, &r, 16, nullptr));
    // Opening trees does not lead on to what a selection points at: boxes 4 and 8 are missing from
    // the list.
    EXPECT_EQ(r.seen, (std::vector<int32_t>{200, 201, 202, 203}));
}
