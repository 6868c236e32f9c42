// Reading a document file into the model. The code follows the file's
// layout: the root array of groups, the object lists, and per class its keys
// in reading order. Every failure only sets the archive's sticky flag.
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "draw3d/search.h"
#include "id_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string_view>
#include <thread>
#include <utility>

#include <sched.h>

namespace {

using ListIndex = QVEDraw3dIdIndex;

bool isObjectClass(int32_t classId)
{
    return (classId >= 1 && classId <= 7) || (classId >= 9 && classId <= 18) || classId == ClassIdSphere;
}

class DocumentReader : public QVEDraw3dJsonGroupClient
{
public:
    DocumentReader(QVEDraw3dJsonReader &reader, QVEDraw3dDocument *document, bool linear)
        : r(reader), m_document(document), m_linear(linear)
    {
        m_objects.deep = true;
    }

    void readRoot();
    // The groups of a streamed read (QVEDraw3dJsonReader::streamGroups): the
    // same lists, filled by the same readObject, element by element.
    const char *beginGroup(const char *type, size_t length) override;
    bool element(QVEDraw3dJsonReader &reader) override;

private:
    enum class Which { Tools, Objects, Presentations };

    bool failed() const { return r.failed(); }
    QVEDraw3dBaseObject *lookUp(Which which, int32_t id) const;

    void readList(QVEDraw3dObjectList &list, ListIndex *index);
    QVEDraw3dBaseObject *readObject();
    QVEDraw3dBaseObject *construct(int32_t classId, int32_t id, const std::string &name);
    void readMembers(QVEDraw3dBaseObject *object, int32_t classId);
    void readObjectAttributes(QVEDraw3dObject *object);
    void readObjectAppearance(QVEDraw3dObject *object);
    void readAppearanceMembers(QVEDraw3dObjectAppearance *appearance);
    void readArrowMembers(QVEDraw3dArrowAppearance *appearance);
    void readTransform(QVEDraw3dObject *object);
    void readPolygon(QVEDraw3dPolygon &polygon, const char *pointsKey, const char *edgesKey);
    template <typename Holder> void readTyped(Holder *holder, const char *typeKey);
    void readRefid(QVEDraw3dBaseObject *object);
    void readSelectionTarget(QVEDraw3dSelection *selection);
    void takeOwnership(QVEDraw3dAssembly *assembly);

    // Scalars and number arrays. Optional members are read only when present.
    void readOptional(const char *name, int &out);
    void readRequired(const char *name, int &out);
    void readRequired(const char *name, double &out);
    // nums[k]: k values zeroed, then as many filled as the array has; any
    // further elements must still be numbers.
    void readNums(double *out, unsigned k);
    void readInts(int32_t *out, unsigned k);
    // Exactly k numbers.
    void readExact(double *out, unsigned k);
    void readPoint(QVEDraw3dVector &v);
    void readPoint(const char *name, QVEDraw3dVector &v, bool required);

    QVEDraw3dJsonReader &r;
    QVEDraw3dDocument *m_document;
    bool m_linear;
    int m_depth = 0;
    ListIndex m_tools, m_objects, m_presentations;
    QVEDraw3dObjectList *m_streamList = nullptr;
    ListIndex *m_streamIndex = nullptr;
};

QVEDraw3dBaseObject *DocumentReader::lookUp(Which which, int32_t id) const
{
    if (!m_document)
        return nullptr;
    switch (which) {
    case Which::Tools:
        return m_linear ? searchFlat(m_document->m_tools, id) : m_tools.find(id);
    case Which::Objects:
        return m_linear ? searchDeep(m_document->m_objects, id) : m_objects.find(id);
    case Which::Presentations:
        return m_linear ? searchFlat(m_document->m_presentations, id) : m_presentations.find(id);
    }
    return nullptr;
}

void DocumentReader::readRoot()
{
    unsigned groups = 0;
    r.beginArray(groups);
    for (unsigned i = 0; i < groups && !failed(); ++i) {
        r.beginObject();
        std::string type;
        r.key("type");
        r.read(type);
        if (failed())
            break;
        if (type == "tools") {
            r.key("parts");
            readList(m_document->m_tools, &m_tools);
        } else if (type == "objects") {
            r.key("parts");
            readList(m_document->m_objects, &m_objects);
        } else if (type == "presentations") {
            r.key("parts");
            readList(m_document->m_presentations, &m_presentations);
        } else if (type == "selections") {
            r.key("cases");
            readList(m_document->m_selections, nullptr);
        }
        r.endObject();
    }
    r.endArray();
}

const char *DocumentReader::beginGroup(const char *type, size_t length)
{
    // The groups readRoot knows; a group of another type is left to it.
    const std::string_view t(type, length);
    const char *key = "parts";
    if (t == "tools") {
        m_streamList = &m_document->m_tools;
        m_streamIndex = &m_tools;
    } else if (t == "objects") {
        m_streamList = &m_document->m_objects;
        m_streamIndex = &m_objects;
    } else if (t == "presentations") {
        m_streamList = &m_document->m_presentations;
        m_streamIndex = &m_presentations;
    } else if (t == "selections") {
        m_streamList = &m_document->m_selections;
        m_streamIndex = nullptr;
        key = "cases";
    } else {
        return nullptr;
    }
    // As readList: a group read again replaces the list.
    releaseAll(*m_streamList);
    if (m_streamIndex)
        m_streamIndex->ids.clear();
    return key;
}

bool DocumentReader::element(QVEDraw3dJsonReader &)
{
    if (!m_streamList || failed())
        return false;
    // As one turn of readList's loop; an object read in part still joins
    // the list, which releases it.
    QVEDraw3dBaseObject *object = readObject();
    if (object) {
        appendCounted(*m_streamList, object);
        if (m_streamIndex && !failed())
            m_streamIndex->add(object);
    }
    return !failed() && r.depth() == 0;
}

void DocumentReader::readList(QVEDraw3dObjectList &list, ListIndex *index)
{
    unsigned count = 0;
    r.beginArray(count);
    if (failed())
        return;
    releaseAll(list);
    if (index) {
        index->ids.clear();
        index->ids.reserve(count);
    }
    list.reserve(count);
    // An element of no concrete class gives no object: its slot is dropped,
    // so no list ever holds an empty entry.
    for (unsigned i = 0; i < count && !failed(); ++i) {
        QVEDraw3dBaseObject *object = readObject();
        if (!object)
            continue;
        appendCounted(list, object);
        if (index)
            index->add(object);
    }
    r.endArray();
}

QVEDraw3dBaseObject *DocumentReader::readObject()
{
    // Deep nesting is refused before it can exhaust the call stack.
    if (m_depth >= QVEDraw3dDocument::MaxNesting) {
        r.fail();
        return nullptr;
    }
    struct DepthGuard
    {
        int &d;
        explicit DepthGuard(int &depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    } guard(m_depth);

    // The leading members in the pass that enters the object (every object
    // of a file is asked for all five, and has three or four of them).
    using Field = QVEDraw3dJsonReader::Field;
    static const Field kHead[] = {
        {"id", Field::Int}, {"classid", Field::Int}, {"type", Field::Text}, {"name", Field::Text}, {"description", Field::Text}};
    static const QVEDraw3dJsonReader::FieldSet kHeadSet(kHead, sizeof kHead / sizeof kHead[0]);
    QVEDraw3dJsonReader::FieldValue head[sizeof kHead / sizeof kHead[0]];
    r.beginObject(kHeadSet, head);
    if (failed())
        return nullptr;
    const int id = head[0].present ? head[0].number : 0;
    int classId = head[1].present ? head[1].number : 0;
    if (classId == 0) {
        const std::string_view type(head[2].text ? head[2].text : "", head[2].textLength);
        if (type == "part") {
            std::string prim;
            r.key("prim");
            r.read(prim);
            classId = QVEDraw3dClassDescriptor::classIdForTypeAndPrim(type, prim);
        } else {
            classId = QVEDraw3dClassDescriptor::classIdForType(type);
        }
    }
    if (failed())
        return nullptr;

    const bool container = classId == ClassIdAssembly || classId == ClassIdUnion || classId == ClassIdCompound;
    if (container) {
        // The part list is selected before the container exists: without
        // it there is nothing to build.
        r.key("parts");
        if (failed())
            return nullptr;
    }
    QVEDraw3dBaseObject *object = construct(classId, id, std::string());
    if (object) {
        // Name and description straight from the parsed text into the
        // object (no constructor looks at the name).
        if (head[3].present)
            object->m_name.assign(head[3].text, head[3].textLength);
        readMembers(object, classId);
        if (head[4].present)
            object->m_description.assign(head[4].text, head[4].textLength);
    }
    r.endObject();
    return object;
}

QVEDraw3dBaseObject *DocumentReader::construct(int32_t classId, int32_t id, const std::string &name)
{
    switch (classId) {
    case ClassIdObjectReference: return new QVEDraw3dObjectReference(id, name);
    case ClassIdFileInclude: return new QVEDraw3dFileInclude(id, name);
    case ClassIdBox: return new QVEDraw3dBox(id, name);
    case ClassIdCylinder: return new QVEDraw3dCylinder(id, name);
    case ClassIdExtrusion: return new QVEDraw3dExtrusion(id, name);
    case ClassIdMounting: return new QVEDraw3dMounting(id, name);
    case ClassIdAssembly: return new QVEDraw3dAssembly(id, name);
    case ClassIdUnion: return new QVEDraw3dUnion(id, name);
    case ClassIdNULL: return new QVEDraw3dNULL(id, name);
    case ClassIdHaunchedBeam: return new QVEDraw3dHaunchedBeam(id, name);
    case ClassIdHalfspace: return new QVEDraw3dHalfspace(id, name);
    case ClassIdBolt: return new QVEDraw3dBolt(id, name);
    case ClassIdWeld: return new QVEDraw3dWeld(id, name);
    case ClassIdReinforcingMat: return new QVEDraw3dReinforcingMat(id, name);
    case ClassIdReinforcingMatPolygon: return new QVEDraw3dReinforcingMatPolygon(id, name);
    case ClassIdPlate: return new QVEDraw3dPlate(id, name);
    case ClassIdCompound: return new QVEDraw3dCompound(id, name);
    case ClassIdObjectAppearance: return new QVEDraw3dObjectAppearance(id, name);
    case ClassIdDimension: return new QVEDraw3dDimension(id, name);
    case ClassIdSelection: return new QVEDraw3dSelection(id, name);
    case ClassIdSelectionTree: return new QVEDraw3dSelectionTree(id, name);
    case ClassIdPointLoad: return new QVEDraw3dPointLoad(id, name);
    case ClassIdArrowAppearance: return new QVEDraw3dArrowAppearance(id, name);
    case ClassIdSphere: return new QVEDraw3dSphere(id, name);
    default: return nullptr; // 0, 8, 20 to 22, 27 and unknown numbers
    }
}

void DocumentReader::readMembers(QVEDraw3dBaseObject *object, int32_t classId)
{
    switch (classId) {
    case ClassIdObjectReference:
        readRefid(object);
        break;
    case ClassIdFileInclude:
        if (r.optionalKey("file")) {
            r.read(static_cast<QVEDraw3dFileInclude *>(object)->m_file);
        }
        break;
    case ClassIdBox: {
        auto *box = static_cast<QVEDraw3dBox *>(object);
        readPoint("origin", box->m_origin, false);
        readPoint("geometry", box->m_geometry, true);
        break;
    }
    case ClassIdCylinder: {
        auto *cylinder = static_cast<QVEDraw3dCylinder *>(object);
        readPoint("origin", cylinder->m_origin, false);
        r.key("geometry");
        readExact(cylinder->m_geometry.data(), 2);
        readPoint("dir", cylinder->m_dir, false);
        break;
    }
    case ClassIdExtrusion:
    case ClassIdPlate: {
        auto *extrusion = static_cast<QVEDraw3dExtrusion *>(object);
        readPoint("origin", extrusion->m_origin, false);
        r.key("geometry");
        r.beginObject();
        readPolygon(extrusion->m_geometry, "points", "edges");
        readPoint("vector", extrusion->m_vector, true);
        r.endObject();
        if (classId == ClassIdPlate) {
            QVEDraw3dPlateThickness &t = static_cast<QVEDraw3dPlate *>(object)->m_thickness;
            r.key("thickness");
            unsigned count = 0;
            r.beginArray(count);
            if (!failed() && count != 5) {
                r.fail();
                break;
            }
            for (int i = 0; i < 3; ++i)
                readPoint(t.p[i]);
            readNums(t.t.data(), 3);
            readNums(t.r.data(), 3);
            r.endArray();
        }
        break;
    }
    case ClassIdMounting: {
        auto *mounting = static_cast<QVEDraw3dMounting *>(object);
        readPoint("origin", mounting->m_origin, false);
        readRequired("flags", mounting->m_mountingFlags);
        r.key("spring");
        readNums(mounting->m_spring.data(), 7);
        break;
    }
    case ClassIdAssembly:
    case ClassIdUnion:
    case ClassIdCompound: {
        // "parts" is already selected (readObject).
        auto *assembly = static_cast<QVEDraw3dAssembly *>(object);
        readList(assembly->m_parts, nullptr);
        takeOwnership(assembly);
        break;
    }
    case ClassIdNULL:
        break;
    case ClassIdHaunchedBeam: {
        auto *beam = static_cast<QVEDraw3dHaunchedBeam *>(object);
        readPoint("origin", beam->m_origin, false);
        r.key("geometry");
        r.beginObject();
        readPolygon(beam->m_polygon0, "points0", "edges0");
        readPolygon(beam->m_polygon1, "points1", "edges1");
        readPoint("vector", beam->m_vector, true);
        r.endObject();
        break;
    }
    case ClassIdHalfspace: {
        auto *half = static_cast<QVEDraw3dHalfspace *>(object);
        readPoint("origin", half->m_origin, false);
        readPoint("dir", half->m_dir, true);
        break;
    }
    case ClassIdBolt: {
        auto *bolt = static_cast<QVEDraw3dBolt *>(object);
        readPoint("origin", bolt->m_origin, false);
        readTyped(bolt, "bolt");
        readPoint("dir", bolt->m_dir, true);
        break;
    }
    case ClassIdWeld: {
        auto *weld = static_cast<QVEDraw3dWeld *>(object);
        readPoint("origin", weld->m_origin, false);
        readTyped(weld, "weld");
        break;
    }
    case ClassIdReinforcingMat:
    case ClassIdReinforcingMatPolygon: {
        auto *mat = static_cast<QVEDraw3dReinforcingMat *>(object);
        readPoint("origin", mat->m_origin, false);
        readTyped(mat, "rmat");
        if (classId == ClassIdReinforcingMatPolygon) {
            r.key("geometry");
            r.beginObject();
            readPolygon(static_cast<QVEDraw3dReinforcingMatPolygon *>(object)->m_geometry, "points", "edges");
            r.endObject();
        }
        break;
    }
    case ClassIdSphere: {
        auto *sphere = static_cast<QVEDraw3dSphere *>(object);
        readPoint("origin", sphere->m_origin, false);
        r.key("geometry");
        readExact(sphere->m_geometry.data(), 1);
        break;
    }
    case ClassIdObjectAppearance:
        readAppearanceMembers(static_cast<QVEDraw3dObjectAppearance *>(object));
        break;
    case ClassIdArrowAppearance:
        readArrowMembers(static_cast<QVEDraw3dArrowAppearance *>(object));
        break;
    case ClassIdDimension: {
        auto *dim = static_cast<QVEDraw3dDimension *>(object);
        readRefid(object);
        readRequired("flags", dim->m_flags);
        readPoint("pnt1", dim->m_pnt1, true);
        readPoint("pnt2", dim->m_pnt2, true);
        readPoint("dir", dim->m_dir, true);
        readRequired("flyout", dim->m_flyout);
        break;
    }
    case ClassIdPointLoad: {
        auto *load = static_cast<QVEDraw3dPointLoad *>(object);
        readRefid(object);
        readRequired("ltype", load->m_ltype);
        readRequired("flags", load->m_flags);
        readPoint("pnt", load->m_pnt, true);
        readPoint("dir", load->m_dir, true);
        readRequired("load", load->m_load);
        readRequired("scale", load->m_scale);
        if (r.hasMember("appearance") && !failed()) {
            load->dropArrowAppearance();
            QVEDraw3dArrowAppearance *fresh = load->ensureArrowAppearance();
            r.key("appearance");
            r.beginObject();
            if (r.optionalKey("toolid")) {
                int toolId = 0;
                r.read(toolId);
                QVEDraw3dBaseObject *tool = failed() ? nullptr : lookUp(Which::Tools, toolId);
                if (tool && tool->isKindOf(ClassIdArrowAppearance))
                    load->setArrowAppearance(static_cast<QVEDraw3dArrowAppearance *>(tool));
            } else {
                readArrowMembers(fresh);
            }
            r.endObject();
        }
        break;
    }
    case ClassIdSelection:
        readSelectionTarget(static_cast<QVEDraw3dSelection *>(object));
        break;
    case ClassIdSelectionTree: {
        auto *tree = static_cast<QVEDraw3dSelectionTree *>(object);
        readSelectionTarget(tree);
        r.key("cases");
        readList(tree->m_cases, nullptr);
        readRequired("flags", tree->m_flags);
        break;
    }
    default:
        break;
    }
    if (isObjectClass(classId))
        readObjectAttributes(static_cast<QVEDraw3dObject *>(object));
}

void DocumentReader::readObjectAttributes(QVEDraw3dObject *object)
{
    if (failed())
        return;
    readOptional("state", object->m_state);
    if (r.optionalKey("scale")) {
        r.read(object->m_scale);
        object->m_flags |= AttributeScale;
    }
    if (r.hasMember("transform"))
        readTransform(object);
    if (r.optionalKey("cut")) {
        readList(object->m_cut, nullptr);
    }
    if (r.hasMember("appearance"))
        readObjectAppearance(object);
    // These act on the appearance held now: a shared tool named by "toolid"
    // is changed for every object that uses it.
    std::string text;
    if (r.optionalKey("material")) {
        r.read(text);
        const int32_t index = QVEDraw3dObjectAppearance::materialIndex(text.c_str());
        if (!failed() && QVEDraw3dObjectAppearance::isValidIndex(index))
            object->setMaterial(index);
    }
    if (r.optionalKey("texture")) {
        text.clear();
        r.read(text);
        const int32_t index = QVEDraw3dObjectAppearance::textureIndex(text.c_str());
        if (!failed() && QVEDraw3dObjectAppearance::isValidIndex(index))
            object->setTexture(index);
    }
    if (r.optionalKey("color")) {
        double c[3];
        readNums(c, 3);
        if (!failed())
            object->setColor(c[0], c[1], c[2]);
    }
    if (r.optionalKey("transparency")) {
        double t = object->m_transparency;
        r.read(t);
        if (!failed())
            object->setTransparency(t);
    }
}

void DocumentReader::readObjectAppearance(QVEDraw3dObject *object)
{
    object->dropAppearance();
    QVEDraw3dObjectAppearance *fresh = object->ensureAppearance();
    r.key("appearance");
    r.beginObject();
    if (r.optionalKey("toolid")) {
        int toolId = 0;
        r.read(toolId);
        QVEDraw3dBaseObject *tool = failed() ? nullptr : lookUp(Which::Tools, toolId);
        if (tool && tool->isKindOf(ClassIdObjectAppearance))
            object->setAppearance(static_cast<QVEDraw3dObjectAppearance *>(tool));
    } else {
        readAppearanceMembers(fresh);
    }
    r.endObject();
}

void DocumentReader::readAppearanceMembers(QVEDraw3dObjectAppearance *appearance)
{
    std::string material, texture;
    const bool hasMaterial = r.hasMember("material");
    if (hasMaterial) {
        r.key("material");
        r.read(material);
    }
    const bool hasTexture = r.hasMember("texture");
    if (hasTexture) {
        r.key("texture");
        r.read(texture);
    }
    if (failed())
        return;
    appearance->setMaterial(hasMaterial ? QVEDraw3dObjectAppearance::materialIndex(material.c_str()) : -1);
    appearance->setTexture(hasTexture ? QVEDraw3dObjectAppearance::textureIndex(texture.c_str()) : -1);
    if (r.optionalKey("color")) {
        double c[3];
        readNums(c, 3);
        if (!failed())
            appearance->setColor(c[0], c[1], c[2]);
    }
    readOptional("state", appearance->m_state);
}

void DocumentReader::readArrowMembers(QVEDraw3dArrowAppearance *appearance)
{
    if (r.optionalKey("color")) {
        double c[3];
        readNums(c, 3);
        if (!failed())
            appearance->setColor(c[0], c[1], c[2]);
    }
    if (r.optionalKey("rparam")) {
        readNums(appearance->m_rparam.data(), 3);
    }
    readOptional("state", appearance->m_state);
}

void DocumentReader::readTransform(QVEDraw3dObject *object)
{
    r.key("transform");
    unsigned steps = 0;
    r.beginArray(steps);
    if (failed())
        return;
    object->clearTransform();
    object->m_transform.reserve(steps);
    for (unsigned i = 0; i < steps && !failed(); ++i) {
        unsigned n = 0;
        r.beginArray(n);
        if (failed())
            break;
        QVEDraw3dTransformStep step;
        if (n >= 6) {
            r.fail();
            break;
        }
        if (n == 5) {
            int kind = 0;
            r.read(kind);
            step.kind = kind;
            r.read(step.a);
            r.read(step.b);
            r.read(step.c);
            r.read(step.d);
        } else if (n == 4) {
            step.kind = QVEDraw3dTransformStep::Rotate;
            r.read(step.a);
            r.read(step.b);
            r.read(step.c);
            r.read(step.d);
        } else {
            step.kind = QVEDraw3dTransformStep::Translate;
            double *abc[3] = {&step.a, &step.b, &step.c};
            for (unsigned k = 0; k < n; ++k)
                r.read(*abc[k]);
        }
        r.endArray();
        if (!failed())
            object->m_transform.push_back(step);
    }
    r.endArray();
}

void DocumentReader::readPolygon(QVEDraw3dPolygon &polygon, const char *pointsKey, const char *edgesKey)
{
    r.key(pointsKey);
    unsigned count = 0;
    r.beginArray(count);
    if (failed())
        return;
    polygon.m_points.clear();
    polygon.m_points.reserve(count);
    for (unsigned i = 0; i < count && !failed(); ++i) {
        QVEDraw3dVector p;
        readPoint(p);
        polygon.m_points.push_back(p);
    }
    r.endArray();
    if (failed() || !r.hasMember(edgesKey))
        return;
    r.key(edgesKey);
    r.beginArray(count);
    if (failed())
        return;
    clearEdges(polygon.m_edges);
    polygon.m_edges.reserve(count);
    for (unsigned i = 0; i < count && !failed(); ++i) {
        r.beginObject();
        int type = 0;
        int index = 0;
        readRequired("type", type);
        readRequired("index", index);
        auto edge = std::make_unique<QVEDraw3dEdge>(type, index);
        if (type == QVEDraw3dEdge::Arc) {
            QVEDraw3dVector p;
            readPoint("rparam", p, true);
            edge->setArcPoint(p);
        }
        r.endObject();
        polygon.m_edges.push_back(std::move(edge));
    }
    r.endArray();
}

template <typename Holder> void DocumentReader::readTyped(Holder *holder, const char *typeKey)
{
    int type = 0;
    readRequired(typeKey, type);
    if (failed())
        return;
    // The arrays start over with the type's defaults; a short array in the
    // file still leaves zeros, not defaults (the arrays are zeroed first).
    holder->setType(type);
    int32_t ints = 0;
    int32_t reals = 0;
    if (!Holder::parameterCounts(type, ints, reals))
        return;
    if (ints > 0) {
        r.key("iparam");
        holder->m_iparam.resize(static_cast<size_t>(ints));
        readInts(holder->m_iparam.data(), static_cast<unsigned>(ints));
    }
    if (reals > 0) {
        r.key("rparam");
        holder->m_rparam.resize(static_cast<size_t>(reals));
        readNums(holder->m_rparam.data(), static_cast<unsigned>(reals));
    }
}

void DocumentReader::readRefid(QVEDraw3dBaseObject *object)
{
    if (!m_document || !r.optionalKey("refid"))
        return;
    int refid = 0;
    r.read(refid);
    if (failed())
        return;
    QVEDraw3dBaseObject *found = lookUp(Which::Objects, refid);
    if (!found)
        return;
    if (object->isKindOf(ClassIdObjectReference)) {
        // Only an object without owner is taken (setTarget refuses others
        // and makes the reference the owner of a target that is not
        // child-only).
        if (found->isKindOf(ClassIdObject))
            static_cast<QVEDraw3dObjectReference *>(object)->setTarget(static_cast<QVEDraw3dObject *>(found));
    } else if (object->isKindOf(ClassIdPresentation)) {
        static_cast<QVEDraw3dPresentation *>(object)->setTarget(found);
    }
}

void DocumentReader::readSelectionTarget(QVEDraw3dSelection *selection)
{
    if (!m_document || !r.hasMember("stype") || !r.hasMember("refid"))
        return;
    int stype = 0;
    r.key("stype");
    r.read(stype);
    if (failed() || stype < 1 || stype > 3)
        return;
    int refid = 0;
    r.key("refid");
    r.read(refid);
    if (failed())
        return;
    const Which which = stype == 1 ? Which::Tools : stype == 2 ? Which::Objects : Which::Presentations;
    if (QVEDraw3dBaseObject *found = lookUp(which, refid))
        selection->setTarget(found);
}

void DocumentReader::takeOwnership(QVEDraw3dAssembly *assembly)
{
    struct Owner
    {
        static int32_t adopt(QVEDraw3dBaseObject *e, void *userData)
        {
            if (e->isKindOf(ClassIdObject)) {
                auto *o = static_cast<QVEDraw3dObject *>(e);
                if (!o->m_owner && !o->isChildObject())
                    o->setOwner(static_cast<QVEDraw3dAssembly *>(userData));
            }
            return VisitParts | VisitTargets;
        }
    };
    visit(assembly->m_parts, Owner::adopt, assembly, VisitParts | VisitTargets, nullptr);
}

void DocumentReader::readOptional(const char *name, int &out)
{
    if (r.optionalKey(name)) {
        r.read(out);
    }
}

void DocumentReader::readRequired(const char *name, int &out)
{
    r.key(name);
    r.read(out);
}

void DocumentReader::readRequired(const char *name, double &out)
{
    r.key(name);
    r.read(out);
}

void DocumentReader::readNums(double *out, unsigned k)
{
    unsigned n = 0;
    r.beginArray(n);
    if (failed())
        return;
    for (unsigned i = 0; i < k; ++i)
        out[i] = 0.0;
    for (unsigned i = 0; i < n && !failed(); ++i) {
        double d = 0.0;
        r.read(d);
        if (i < k)
            out[i] = d;
    }
    r.endArray();
}

void DocumentReader::readInts(int32_t *out, unsigned k)
{
    unsigned n = 0;
    r.beginArray(n);
    if (failed())
        return;
    for (unsigned i = 0; i < k; ++i)
        out[i] = 0;
    for (unsigned i = 0; i < n && !failed(); ++i) {
        int v = 0;
        r.read(v);
        if (i < k)
            out[i] = v;
    }
    r.endArray();
}

void DocumentReader::readExact(double *out, unsigned k)
{
    unsigned n = 0;
    r.beginArray(n);
    if (failed())
        return;
    if (n != k) {
        r.fail();
        return;
    }
    for (unsigned i = 0; i < k; ++i)
        r.read(out[i]);
    r.endArray();
}

void DocumentReader::readPoint(QVEDraw3dVector &v)
{
    double p[3] = {v.x, v.y, v.z};
    readNums(p, 3);
    if (!failed())
        v = QVEDraw3dVector(p[0], p[1], p[2]);
}

void DocumentReader::readPoint(const char *name, QVEDraw3dVector &v, bool required)
{
    if (required)
        r.key(name);
    else if (!r.optionalKey(name))
        return;
    readPoint(v);
}

// Parses the text (the reader's arguments after the context) and reads it
// into the document; true when the whole text was read.
template <typename... Text>
bool readDocument(QVEDraw3dDocument &document, QVEDraw3dJsonContext &context, Text... text)
{
    // All four lists start empty: selections kept from an earlier read
    // would point at objects of the old file.
    document.clear();
    releaseAll(document.m_selections);
    QVEDraw3dJsonReader reader(text..., &context);
    if (!reader.failed()) {
        DocumentReader documentReader(reader, &document, (context.flags & JsonReadLinearLookups) != 0);
        documentReader.readRoot();
    }
    return !reader.failed();
}

} // namespace

namespace {

// Whether this process may run on two processors at least (a second thread
// on the same one only costs).
bool twoProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::thread::hardware_concurrency() > 1;
    return CPU_COUNT(&set) > 1;
}

} // namespace

bool QVEDraw3dDocument::streamJson(char *text, size_t length, StreamThreads threads)
{
    clear();
    releaseAll(m_selections);
    QVEDraw3dJsonContext context{this, 0};
    QVEDraw3dJsonReader reader(QVEDraw3dJsonReader::Stream{}, &context);
    DocumentReader documentReader(reader, this, false);
    // Parsing an element takes about as long as making its objects: from a
    // quarter of a megabyte on (a few thousand objects) the two run side by
    // side; below, starting a thread costs more than it saves.
    constexpr size_t kTwoThreadsFrom = size_t(1) << 18;
    const bool two = threads == StreamThreads::Two ||
                     (threads == StreamThreads::ByLength && length >= kTwoThreadsFrom && twoProcessors());
    return reader.streamGroups(text, length, documentReader,
                               two ? QVEDraw3dJsonReader::Threads::Two : QVEDraw3dJsonReader::Threads::One);
}

namespace {

// The bytes of a stream with a NUL after them, in one block that is never
// filled with zeros first (a document file of some ten megabytes would
// otherwise be written twice).
class StreamText
{
public:
    ~StreamText() { std::free(m_data); }
    char *data() const { return m_data; }
    size_t size() const { return m_size; }
    // Room for n more bytes at the end; false when there is no memory.
    bool reserveMore(size_t n)
    {
        if (m_capacity - m_size > n)
            return true;
        size_t capacity = std::max(m_capacity * 2, m_size + n + 1);
        char *data = static_cast<char *>(std::realloc(m_data, capacity));
        if (!data)
            return false;
        m_data = data;
        m_capacity = capacity;
        return true;
    }
    char *end() const { return m_data + m_size; }
    // Empty again, the block kept.
    void clear() { m_size = 0; }
    void grow(size_t n)
    {
        m_size += n;
        m_data[m_size] = '\0';
    }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The rest of the stream from here (-1: a stream that cannot tell where it
// stands) into text; false when there is no memory for it.
bool readRest(std::streambuf &buffer, std::streampos here, StreamText &text)
{
    // A stream that tells its length is read straight into the block in
    // one piece (a file stream then reads the file without its own buffer
    // in between); whatever it holds beyond the length told, or a stream
    // that cannot tell, comes in chunks.
    if (here != std::streampos(-1)) {
        const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
        buffer.pubseekpos(here, std::ios::in);
        if (end != std::streampos(-1) && end > here) {
            const auto length = static_cast<size_t>(end - here);
            if (!text.reserveMore(length))
                return false;
            const std::streamsize n = buffer.sgetn(text.end(), static_cast<std::streamsize>(length));
            text.grow(n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    char chunk[1 << 16];
    for (;;) {
        const std::streamsize n = buffer.sgetn(chunk, sizeof chunk);
        if (n <= 0)
            break;
        if (!text.reserveMore(static_cast<size_t>(n)))
            return false;
        std::memcpy(text.end(), chunk, static_cast<size_t>(n));
        text.grow(static_cast<size_t>(n));
    }
    // An empty stream too gives a block of its own (the in-place parse
    // writes into it).
    if (!text.reserveMore(0))
        return false;
    text.grow(0);
    return true;
}

} // namespace

std::istream &QVEDraw3dDocument::readFrom(std::istream &in)
{
    // The whole stream into one block, sized up front when the stream can
    // tell its length: no detour through a string stream.
    std::streambuf *buffer = in.rdbuf();
    if (!buffer) {
        in.setstate(std::ios::badbit);
        return in;
    }
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    StreamText text;
    if (!readRest(*buffer, here, text)) {
        in.setstate(std::ios::badbit);
        return in;
    }
    // A text that begins with a UTF-8 byte order mark is read as fromJson
    // reads it (the mark passed over); the in-place parse does not know it.
    const bool byteOrderMark = text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0;
    // One pass without a tree of the whole file reads a file as the viewer
    // writes it. It parses in place, so only a stream that can go back to
    // where the read began (a file) gets it: anything else (another layout,
    // an error) is read from there again, for the reader of the whole, which
    // gives the messages.
    if (here != std::streampos(-1) && !byteOrderMark) {
        if (streamJson(text.data(), text.size()))
            return in;
        text.clear();
        if (buffer->pubseekpos(here, std::ios::in) != here || !readRest(*buffer, here, text)) {
            in.setstate(std::ios::badbit);
            return in;
        }
    }
    // The text is this read's own: parsed in place, no text is copied.
    QVEDraw3dJsonContext context{this, 0};
    const bool ok = byteOrderMark ? readDocument(*this, context, static_cast<const char *>(text.data()), text.size())
                                  : readDocument(*this, context, QVEDraw3dJsonReader::InSitu{}, text.data(), text.size());
    if (!ok)
        in.setstate(std::ios::badbit);
    return in;
}

bool QVEDraw3dDocument::fromJson(const char *text)
{
    return fromJson(text, text ? std::char_traits<char>::length(text) : 0);
}

bool QVEDraw3dDocument::fromJson(const char *text, size_t length, uint32_t flags)
{
    QVEDraw3dJsonContext context{this, flags};
    return readDocument(*this, context, text, length);
}
