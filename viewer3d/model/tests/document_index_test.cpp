// The id index of the reader must answer every "refid"/"toolid" exactly as
// walking the lists does: the same documents are read both ways and every
// resolved link is compared by identity.
#include "doc_tool.h"
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "model_test.h"
#include "../src/id_index.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Numbers every object where it is stored (lists, parts, cut, cases, in
// order), then describes each link (target, owner, appearance) by the
// number of the object it points at: equal texts mean equal link graphs.
class LinkSignature
{
public:
    explicit LinkSignature(const QVEDraw3dDocument &doc)
    {
        for (const QVEDraw3dObjectList *list : {&doc.m_tools, &doc.m_objects, &doc.m_presentations, &doc.m_selections})
            number(*list);
        for (const QVEDraw3dObjectList *list : {&doc.m_tools, &doc.m_objects, &doc.m_presentations, &doc.m_selections})
            describe(*list);
    }
    const std::string &text() const { return m_text; }

private:
    void number(const QVEDraw3dObjectList &list)
    {
        for (const QVEDraw3dBaseObject *e : list) {
            if (!e)
                continue;
            m_numbers.emplace(e, static_cast<int>(m_numbers.size()));
            for (const QVEDraw3dObjectList *children : childLists(e))
                number(*children);
        }
    }
    static std::vector<const QVEDraw3dObjectList *> childLists(const QVEDraw3dBaseObject *e)
    {
        std::vector<const QVEDraw3dObjectList *> lists;
        if (e->isKindOf(ClassIdAssembly))
            lists.push_back(&static_cast<const QVEDraw3dAssembly *>(e)->m_parts);
        if (e->isKindOf(ClassIdObject))
            lists.push_back(&static_cast<const QVEDraw3dObject *>(e)->m_cut);
        if (e->isKindOf(ClassIdSelectionTree))
            lists.push_back(&static_cast<const QVEDraw3dSelectionTree *>(e)->m_cases);
        return lists;
    }
    std::string of(const void *p) const
    {
        if (!p)
            return "-";
        const auto it = m_numbers.find(p);
        return it == m_numbers.end() ? "private" : std::to_string(it->second);
    }
    void describe(const QVEDraw3dObjectList &list)
    {
        for (const QVEDraw3dBaseObject *e : list) {
            if (!e)
                continue;
            m_text += of(e) + ":";
            if (e->isKindOf(ClassIdObject)) {
                const auto *o = static_cast<const QVEDraw3dObject *>(e);
                m_text += " owner " + of(o->m_owner) + " look " + of(o->m_appearance);
            }
            if (e->isKindOf(ClassIdObjectReference))
                m_text += " target " + of(static_cast<const QVEDraw3dObjectReference *>(e)->m_target);
            if (e->isKindOf(ClassIdPresentation))
                m_text += " target " + of(static_cast<const QVEDraw3dPresentation *>(e)->m_target);
            if (e->isKindOf(ClassIdSelection))
                m_text += " target " + of(static_cast<const QVEDraw3dSelection *>(e)->m_target);
            if (e->isKindOf(ClassIdPointLoad))
                m_text += " arrow " + of(static_cast<const QVEDraw3dPointLoad *>(e)->m_arrowAppearance);
            m_text += " refs " + std::to_string(e->m_refCount) + "\n";
            for (const QVEDraw3dObjectList *children : childLists(e))
                describe(*children);
        }
    }

    std::map<const void *, int> m_numbers;
    std::string m_text;
};

// A random document over few ids, so that ids repeat across lists, inside
// assemblies, in child-only objects and behind references: the cases where
// "the first match in walk order" matters.
class RandomDocument
{
public:
    explicit RandomDocument(unsigned seed) : m_random(seed) {}

    std::string make()
    {
        std::string s = "[";
        const int groups = 2 + pick(4);
        for (int g = 0; g < groups; ++g) {
            if (g)
                s += ", ";
            static const char *const kGroups[] = {"tools", "objects", "objects", "presentations", "selections"};
            const std::string type = kGroups[pick(5)];
            s += R"({"type": ")" + type + (type == "selections" ? R"(", "cases": [)" : R"(", "parts": [)");
            const int n = pick(8);
            for (int i = 0; i < n; ++i)
                s += (i ? ", " : "") + element(type, 0);
            s += "]}";
        }
        return s + "]";
    }

private:
    int pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    std::string id() { return std::to_string(pick(6)); }

    std::string element(const std::string &group, int depth)
    {
        const std::string head = R"({"id": )" + id() + ", ";
        if (group == "tools") {
            if (pick(3) == 0)
                return head + R"("type": "arrowapp", "state": )" + (pick(2) ? "16}" : "0}");
            return head + R"("type": "appearance", "state": )" + (pick(3) ? "2" : "0") + ", \"material\": \"wood\"}";
        }
        if (group == "presentations")
            return head + R"("type": "pload", "refid": )" + id() +
                   R"(, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1, "appearance": {"toolid": )" +
                   id() + "}}";
        if (group == "selections") {
            const std::string target = R"("stype": )" + std::to_string(1 + pick(3)) + R"(, "refid": )" + id();
            if (depth < 2 && pick(3) == 0) {
                std::string cases;
                for (int i = 0, n = pick(3); i < n; ++i)
                    cases += (i ? ", " : "") + element(group, depth + 1);
                return head + R"("type": "selectiontree", )" + target + R"(, "flags": 0, "cases": [)" + cases + "]}";
            }
            return head + R"("type": "selection", )" + target + "}";
        }
        const std::string state = R"(, "state": )" + std::string(pick(3) == 0 ? "2" : "0");
        switch (pick(4)) {
        case 0:
            return head + R"("type": "reference", "refid": )" + id() + state + "}";
        case 1:
            if (depth < 3) {
                std::string parts;
                for (int i = 0, n = pick(4); i < n; ++i)
                    parts += (i ? ", " : "") + element(group, depth + 1);
                return head + R"("type": "assembly", "parts": [)" + parts + "]" + state + "}";
            }
            [[fallthrough]];
        default:
            return head + R"("type": "NULL", "appearance": {"toolid": )" + id() + "}" + state + "}";
        }
    }

    std::mt19937 m_random;
};

struct Both
{
    std::string indexed, linear;
    bool okIndexed = false, okLinear = false;
};

Both readBothWays(const std::string &text)
{
    Both b;
    QVEDraw3dDocument indexed, linear;
    b.okIndexed = indexed.fromJson(text.data(), text.size());
    b.okLinear = linear.fromJson(text.data(), text.size(), JsonReadLinearLookups);
    b.indexed = LinkSignature(indexed).text();
    b.linear = LinkSignature(linear).text();
    return b;
}

} // namespace

class DocumentIdIndex : public ModelTest {};

TEST_F(DocumentIdIndex, RandomDocumentsWithRepeatedIdsResolveAlike)
{
    int resolved = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const std::string text = RandomDocument(seed).make();
        const Both b = readBothWays(text);
        ASSERT_TRUE(b.okIndexed) << text;
        ASSERT_TRUE(b.okLinear) << text;
        ASSERT_EQ(b.indexed, b.linear) << text;
        resolved += b.indexed.find("target 0") != std::string::npos;
        // The canonical form keeps exactly the links that read back.
        QVEDraw3dDocument doc, back;
        ASSERT_TRUE(doc.fromJson(text.c_str()));
        QVEDraw3dJsonWriteOptions options;
        options.pretty = false;
        std::string first, second;
        ASSERT_TRUE(doc.toJson(first, options));
        ASSERT_TRUE(back.fromJson(first.c_str()));
        ASSERT_TRUE(back.toJson(second, options));
        ASSERT_EQ(first, second) << text;
    }
    // The documents do exercise links, not just empty lists.
    EXPECT_GT(resolved, 10);
}

TEST_F(DocumentIdIndex, HandPickedOrderCases)
{
    const char *cases[] = {
        // The first top-level object wins over a deeper one of the same id,
        // and a deeper one over a later top-level one.
        R"([{"type": "objects", "parts": [
            {"id": 1, "type": "NULL"},
            {"id": 2, "type": "assembly", "parts": [{"id": 3, "type": "NULL"}, {"id": 1, "type": "NULL"}]},
            {"id": 3, "type": "NULL"},
            {"type": "presentations"},
            {"type": "reference", "refid": 3}]},
          {"type": "presentations", "parts": [
            {"type": "pload", "refid": 1, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1},
            {"type": "pload", "refid": 3, "ltype": 0, "flags": 0, "pnt": [], "dir": [], "load": 1, "scale": 1}]}])",
        // A child-only object is found at the top level but not below, and
        // is reached through a reference only when it is not child-only.
        R"([{"type": "objects", "parts": [
            {"id": 5, "type": "NULL", "state": 2},
            {"id": 6, "type": "assembly", "parts": [{"id": 7, "type": "NULL", "state": 2}]},
            {"id": 8, "type": "reference", "refid": 5},
            {"id": 9, "type": "NULL"},
            {"id": 10, "type": "reference", "refid": 9},
            {"id": 7, "type": "NULL"}]},
          {"type": "presentations", "parts": [
            {"type": "dimension", "refid": 7, "flags": 0, "pnt1": [], "pnt2": [], "dir": [], "flyout": 0},
            {"type": "dimension", "refid": 9, "flags": 0, "pnt1": [], "pnt2": [], "dir": [], "flyout": 0}]}])",
        // A list replaced by a later group: the old ids are gone.
        R"([{"type": "tools", "parts": [{"id": 1, "type": "appearance", "state": 2}]},
            {"type": "tools", "parts": [{"id": 2, "type": "appearance", "state": 2}]},
            {"type": "objects", "parts": [{"type": "NULL", "appearance": {"toolid": 1}},
                                          {"type": "NULL", "appearance": {"toolid": 2}}]}])",
    };
    for (const char *text : cases) {
        const Both b = readBothWays(text);
        ASSERT_TRUE(b.okIndexed && b.okLinear) << text;
        EXPECT_EQ(b.indexed, b.linear) << text;
    }
    // And the answers themselves for the first case.
    QVEDraw3dDocument doc;
    ASSERT_TRUE(doc.fromJson(cases[0]));
    auto *first = static_cast<QVEDraw3dPresentation *>(doc.m_presentations[0]);
    auto *second = static_cast<QVEDraw3dPresentation *>(doc.m_presentations[1]);
    EXPECT_EQ(first->m_target, doc.m_objects[0]);
    auto *assembly = static_cast<QVEDraw3dAssembly *>(doc.m_objects[1]);
    EXPECT_EQ(second->m_target, assembly->m_parts[0]);
    // The reference found the part inside the assembly (owned) and so has no target.
    EXPECT_EQ(static_cast<QVEDraw3dObjectReference *>(doc.m_objects[3])->m_target, nullptr);
}

TEST_F(DocumentIdIndex, GeneratedDocumentResolvesAlike)
{
    QVEDraw3dDocument doc;
    generateDocument(doc, 300);
    QVEDraw3dJsonWriteOptions options;
    options.pretty = false;
    std::string text;
    ASSERT_TRUE(doc.toJson(text, options));
    const Both b = readBothWays(text);
    ASSERT_TRUE(b.okIndexed && b.okLinear);
    EXPECT_EQ(b.indexed, b.linear);
    EXPECT_EQ(b.indexed, LinkSignature(doc).text());
}

// The table under the index: ids that share their low bits (which a table
// indexed by them would pile into one run), the extremes, growth past every
// reserve, and the first object entered for an id winning over later ones.
TEST(DocumentIdTable, FirstEntryWinsWithCollidingIdsAndGrowth)
{
    std::vector<std::unique_ptr<QVEDraw3dNULL>> first, later;
    std::vector<int32_t> ids = {0, 1, -1, INT32_MIN, INT32_MAX};
    for (int32_t k = -600; k <= 600; ++k)
        if (k != 0)
            ids.push_back(k * 65536);
    QVEDraw3dIdTable table;
    EXPECT_EQ(table.find(7), nullptr);
    table.reserve(4);
    for (int32_t id : ids) {
        first.push_back(std::make_unique<QVEDraw3dNULL>(id, "erst"));
        table.try_emplace(id, first.back().get());
    }
    for (int32_t id : ids) {
        later.push_back(std::make_unique<QVEDraw3dNULL>(id, "spaeter"));
        table.try_emplace(id, later.back().get());
    }
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(table.find(ids[i]), first[i].get()) << ids[i];
    for (int32_t k = -5; k <= 5; ++k)
        EXPECT_EQ(table.find(k * 65536 + 2), nullptr) << k;
    table.clear();
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.find(65536), nullptr);
    table.try_emplace(65536, later[0].get());
    EXPECT_EQ(table.find(65536), later[0].get());
}
