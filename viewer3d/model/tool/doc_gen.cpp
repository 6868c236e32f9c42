// A deterministic document of any size for tests and the benchmark. Every
// value follows from the object's number, so the same n always gives the
// same text.
#include "doc_tool.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <string>

namespace {

// The appearances take indices 0 to 7 of m_tools and the arrows 8 and 9. The casts in this code
// rely on that layout.
constexpr int kToolAppearances = 8;
constexpr int kToolArrows = 2;
// Tools get ids 1 to 10, so numbering everything else from 1000 keeps the ids apart.
constexpr int kFirstObjectId = 1000;
// Kinds of top-level objects, in the order they cycle.
constexpr int kKinds = 20;

double coord(int i, int k)
{
    // For non-negative arguments the result runs from -100 to 149.75 in steps of 0.25, which a
    // double holds exactly. For i = 1 and k = 1 it is 20 * 0.25 - 100 = -95.
    return static_cast<double>((i * 7 + k * 13) % 1000) * 0.25 - 100.0;
}

void fillPolygon(QVEDraw3dPolygon &polygon, int i, bool arc)
{
    // The outline is a square with sides of 1 to 5; i = 7 gives 3.
    const double s = 1.0 + (i % 5);
    polygon.m_points = {{0.0, 0.0, 0.0}, {s, 0.0, 0.0}, {s, s, 0.0}, {0.0, s, 0.0}};
    if (arc) {
        auto edge = std::make_unique<QVEDraw3dEdge>(QVEDraw3dEdge::Arc, 1);
        edge->setArcPoint({s * 1.2, s * 0.5, 0.0});
        // The counts 1 and 3 add up to the four sides of the square. Without an arc the edge list
        // is left as it was.
        polygon.m_edges.push_back(std::move(edge));
        polygon.m_edges.push_back(std::make_unique<QVEDraw3dEdge>(QVEDraw3dEdge::Straight, 3));
    }
}

class Generator
{
public:
    explicit Generator(QVEDraw3dDocument &document) : d(document) {}

    void run(int n);

private:
    // Ids follow the order of the calls, so moving one call shifts the ids of everything generated
    // after it.
    int nextId() { return m_nextId++; }
    QVEDraw3dObjectAppearance *tool(int i) const
    {
        // The cast holds only because run puts the appearances first in the tool list, before
        // anything asks for one.
        return static_cast<QVEDraw3dObjectAppearance *>(d.m_tools[static_cast<size_t>(i % kToolAppearances)]);
    }
    void decorate(QVEDraw3dObject *o, int i);
    QVEDraw3dObject *makeSolid(int kind, int i);
    QVEDraw3dObject *makeContainer(int kind, int i, int depth);

    QVEDraw3dDocument &d;
    int m_nextId = kFirstObjectId;
    // The latest template, not owned here. It is set at i = 0, before the first reference or
    // container needs it.
    QVEDraw3dObject *m_template = nullptr;
};

// The remainders vary independently, so the combinations spread over the objects. For i = 13 the
// object gets a rotation by 13 and a translation, red 0.3, material 2 and a scale of 2, but no
// transparency.
void Generator::decorate(QVEDraw3dObject *o, int i)
{
    // Transform steps of every length the file knows, some objects without.
    switch (i % 4) {
    case 0:
        o->addTranslation(coord(i, 1), coord(i, 2), coord(i, 3));
        break;
    case 1:
        o->addRotation(0.0, 0.0, 1.0, static_cast<double>(i % 360));
        o->addTranslation(coord(i, 4), 0.5, 0.0);
        break;
    case 2:
        o->addScaling(1.5, {coord(i, 5), 0.0, 1.0});
        break;
    default:
        break;
    }
    switch (i % 3) {
    case 0:
        o->setAppearance(tool(i));
        break;
    case 1:
        o->setColor(static_cast<double>(i % 10) / 10.0, 0.5, 0.25);
        o->setMaterial(1 + i % 3);
        break;
    default:
        break;
    }
    if (i % 11 == 0)
        o->setTransparency(0.5);
    if (i % 13 == 0) {
        o->m_scale = 2.0;
        // The scale is assigned straight to the field, so its attribute flag has to be set along
        // with it.
        o->m_flags |= AttributeScale;
    }
}

// Kinds 3, 7 and 11 arise only inside containers, because run turns those numbers into references.
// Kind 13, the file include, arises only at the top level, because containers take their kinds
// modulo 13.
QVEDraw3dObject *Generator::makeSolid(int kind, int i)
{
    const int id = nextId();
    const std::string name = "Teil " + std::to_string(id);
    QVEDraw3dObject *o = nullptr;
    switch (kind) {
    case 0: {
        auto *box = new QVEDraw3dBox(id, name);
        box->m_origin = {coord(i, 6), coord(i, 7), 0.0};
        box->m_geometry = {1.0 + i % 3, 2.0, 0.5};
        o = box;
        break;
    }
    case 1: {
        auto *cylinder = new QVEDraw3dCylinder(id, name);
        cylinder->m_geometry = {0.25, 3.0 + i % 4};
        if (i % 2)
            cylinder->m_dir = {1.0, 0.0, 0.0};
        o = cylinder;
        break;
    }
    case 2: {
        auto *extrusion = new QVEDraw3dExtrusion(id, name);
        fillPolygon(extrusion->m_geometry, i, i % 2 == 0);
        extrusion->m_vector = {0.0, 0.0, 2.0};
        o = extrusion;
        break;
    }
    case 3: {
        auto *mounting = new QVEDraw3dMounting(id, name);
        mounting->m_mountingFlags = i % 8;
        for (size_t k = 0; k < mounting->m_spring.size(); ++k)
            mounting->m_spring[k] = static_cast<double>(k) * 100.0;
        o = mounting;
        break;
    }
    case 4:
        o = new QVEDraw3dNULL(id, name);
        break;
    case 5: {
        auto *beam = new QVEDraw3dHaunchedBeam(id, name);
        fillPolygon(beam->m_polygon0, i, false);
        // Passing i + 1 makes the two ends differ in size: for i = 4 the sides are 5 and 1.
        fillPolygon(beam->m_polygon1, i + 1, true);
        beam->m_vector = {5.0, 0.0, 0.0};
        o = beam;
        break;
    }
    case 6: {
        auto *half = new QVEDraw3dHalfspace(id, name);
        half->m_dir = {0.0, 1.0, 0.0};
        o = half;
        break;
    }
    case 7: {
        auto *bolt = new QVEDraw3dBolt(id, name);
        bolt->m_origin = {coord(i, 8), 0.0, 0.0};
        bolt->m_rparam[0] = 16.0 + i % 8;
        bolt->m_dir = {0.0, 0.0, -1.0};
        o = bolt;
        break;
    }
    case 8: {
        auto *weld = new QVEDraw3dWeld(id, name);
        if (i % 2)
            weld->setType(0);
        o = weld;
        break;
    }
    case 9:
        o = new QVEDraw3dReinforcingMat(id, name);
        break;
    case 10: {
        auto *mat = new QVEDraw3dReinforcingMatPolygon(id, name);
        fillPolygon(mat->m_geometry, i, true);
        o = mat;
        break;
    }
    case 11: {
        auto *plate = new QVEDraw3dPlate(id, name);
        fillPolygon(plate->m_geometry, i, false);
        plate->m_vector = {0.0, 0.0, 0.2};
        plate->m_thickness.t = {0.2, 0.25, 0.3};
        o = plate;
        break;
    }
    case 12: {
        auto *sphere = new QVEDraw3dSphere(id, name);
        sphere->m_geometry = {0.5 + i % 3};
        o = sphere;
        break;
    }
    default: {
        auto *include = new QVEDraw3dFileInclude(id, name);
        include->m_file = "teil" + std::to_string(i % 17) + ".json";
        o = include;
        break;
    }
    }
    decorate(o, i);
    if (i % 29 == 0) {
        // A cut with a halfspace of its own.
        auto *cut = new QVEDraw3dHalfspace(nextId(), "Schnitt");
        cut->m_dir = {0.0, 0.0, 1.0};
        appendCounted(o->m_cut, cut);
    }
    return o;
}

// Needs m_template to be set. Each call nests another container of the next kind until depth 2, so
// one call from run yields three containers and three references.
QVEDraw3dObject *Generator::makeContainer(int kind, int i, int depth)
{
    const int id = nextId();
    // The casts are needed because the two derived pointer types have no common type in a
    // conditional expression.
    QVEDraw3dAssembly *a = kind == 0   ? new QVEDraw3dAssembly(id, "Baugruppe " + std::to_string(id))
                           : kind == 1 ? static_cast<QVEDraw3dAssembly *>(new QVEDraw3dUnion(id, "Vereinigung"))
                                       : static_cast<QVEDraw3dAssembly *>(new QVEDraw3dCompound(id, "Verbund"));
    a->addPart(makeSolid(i % 13, i));
    // An offset of 5 modulo 13 is never zero, so the two solids always differ in kind.
    a->addPart(makeSolid((i + 5) % 13, i + 1));
    if (depth < 2)
        a->addPart(makeContainer((kind + 1) % 3, i + 2, depth + 1));
    // A reference inside a container, to the shared template.
    a->addPart(new QVEDraw3dObjectReference(nextId(), std::string(), m_template));
    decorate(a, i);
    return a;
}

// The order matters: objects use the tools, presentations point at objects, and selections point
// at all three.
void Generator::run(int n)
{
    for (int t = 0; t < kToolAppearances; ++t) {
        auto *a = new QVEDraw3dObjectAppearance(t + 1, "Werkzeug " + std::to_string(t + 1), 1 + t % 3, -1);
        a->setColor(0.1 * t, 0.5, 1.0 - 0.1 * t);
        a->m_state = QVEDraw3dObjectAppearance::StateShared;
        appendCounted(d.m_tools, a);
    }
    for (int t = 0; t < kToolArrows; ++t) {
        auto *a = new QVEDraw3dArrowAppearance(kToolAppearances + t + 1, "Pfeil", 1.0, 0.0, 0.0);
        a->m_state = QVEDraw3dArrowAppearance::StateShared;
        a->setParameter(2, 0.3 + 0.1 * t);
        appendCounted(d.m_tools, a);
    }

    std::vector<QVEDraw3dObject *> targets;
    for (int i = 0; i < n; ++i) {
        // Every 50th object is a new child-only template; references in
        // between point at the latest one.
        if (i % 50 == 0) {
            auto *tmpl = new QVEDraw3dBox(nextId(), "Vorlage");
            tmpl->m_geometry = {1.0, 1.0, 1.0};
            tmpl->setAppearance(tool(i / 50));
            tmpl->addAsChildOnly(d.m_objects);
            m_template = tmpl;
            continue;
        }
        const int kind = i % kKinds;
        QVEDraw3dObject *o = nullptr;
        // Kinds 3, 7, 11, 15 and 19 become references, a quarter of each cycle.
        if (kind % 4 == 3) {
            auto *ref = new QVEDraw3dObjectReference(nextId(), "Verweis", m_template);
            ref->addTranslation(coord(i, 9), coord(i, 10), 0.0);
            o = ref;
        } else if (kind == 16 || kind == 17 || kind == 18) {
            o = makeContainer(kind - 16, i, 0);
        } else {
            o = makeSolid(kind % 14, i);
        }
        appendCounted(d.m_objects, o);
        // These are kinds 1 and 11 in turn, a cylinder and then a reference. Since the loop below
        // alternates as well, dimensions measure cylinders and loads act on references.
        if (i % 10 == 1)
            targets.push_back(o);
    }

    for (size_t k = 0; k < targets.size(); ++k) {
        QVEDraw3dBaseObject *target = targets[k];
        if (k % 2 == 0) {
            auto *dim = new QVEDraw3dDimension(nextId(), "Mass", target);
            dim->m_flags = static_cast<int32_t>(k % 4);
            dim->m_pnt2 = {coord(static_cast<int>(k), 11), 0.0, 0.0};
            dim->m_flyout = 0.5;
            appendCounted(d.m_presentations, dim);
        } else {
            auto *load = new QVEDraw3dPointLoad(nextId(), "Last", target);
            load->m_ltype = 1;
            load->m_pnt = {1.0, 2.0, 3.0};
            load->m_dir = {0.0, 0.0, -1.0};
            load->m_load = 10.0 + static_cast<double>(k);
            load->m_scale = 1.0;
            // Here k is odd, so loads alternate between a shared arrow and one of their own. The
            // shared one is always the second arrow, at index 9.
            if (k % 4 == 1)
                load->setArrowAppearance(
                    static_cast<QVEDraw3dArrowAppearance *>(d.m_tools[kToolAppearances + k % kToolArrows]));
            else
                load->ensureArrowAppearance()->setColor(0.0, 1.0, 0.0);
            appendCounted(d.m_presentations, load);
        }
    }

    auto *tree = new QVEDraw3dSelectionTree(nextId(), "Auswahl");
    tree->m_flags = 1;
    appendCounted(tree->m_cases, new QVEDraw3dSelection(nextId(), "Werkzeug", d.m_tools.front()));
    // For n below 2 there are no targets and no presentations, and front() on an empty vector
    // would be undefined.
    if (!targets.empty())
        appendCounted(tree->m_cases, new QVEDraw3dSelection(nextId(), "Objekt", targets.front()));
    if (!d.m_presentations.empty())
        appendCounted(tree->m_cases, new QVEDraw3dSelection(nextId(), "Darstellung", d.m_presentations.front()));
    auto *inner = new QVEDraw3dSelectionTree(nextId(), "Unterauswahl", targets.empty() ? nullptr : targets.back());
    appendCounted(tree->m_cases, inner);
    appendCounted(d.m_selections, tree);
}

} // namespace

// Expects a document without tools, because the generator addresses them from index 0. With n = 0
// it still gets the tools and the selection tree.
void generateDocument(QVEDraw3dDocument &document, int n)
{
    Generator(document).run(n);
}

// Repeats the case distinction of the generator without building anything, so both must change
// together. For n = 20 it counts 5 references and 3 containers with 3 each, 14 in all.
int generatedReferenceCount(int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 50 == 0)
            continue;
        const int kind = i % kKinds;
        if (kind % 4 == 3)
            ++count;
        else if (kind == 16 || kind == 17 || kind == 18)
            count += 3; // one per container level
    }
    return count;
}
