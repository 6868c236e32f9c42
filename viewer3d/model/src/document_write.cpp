// Writing a document in its canonical form: groups in the order tools,
// objects, presentations, selections; per object the head, the class
// members and the object attributes, each key only where it carries
// something.
#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "id_index.h"
#include "draw3d/search.h"

#include <cstring>
#include <ostream>
#include <unordered_map>

namespace {

class DocumentWriter
{
public:
    DocumentWriter(QVEDraw3dJsonWriter &writer, const QVEDraw3dDocument *document)
        : w(writer), m_document(document)
    {
        // A reference's target is found through the reference only when
        // the reference itself is written with its "refid"; and then the
        // target is reachable, and found, before it. So the writer's index
        // leaves targets out: what is left is what a reader will find.
        m_objects.deep = true;
        m_objects.followTargets = false;
    }

    void writeRoot();

private:
    void writeGroup(const char *type, const char *listKey, const QVEDraw3dObjectList &list, QVEDraw3dIdIndex *index);
    void writeList(const char *name, const QVEDraw3dObjectList &list);
    void writeObject(const QVEDraw3dBaseObject *object);
    void writeMembers(const QVEDraw3dBaseObject *object, int32_t classId);
    void writeObjectAttributes(const QVEDraw3dObject *object);
    void writeAppearanceMembers(const QVEDraw3dObjectAppearance *appearance);
    void writeArrowMembers(const QVEDraw3dArrowAppearance *appearance);
    void writePolygon(const QVEDraw3dPolygon &polygon, const char *pointsKey, const char *edgesKey);
    template <typename Holder> void writeTyped(const Holder *holder, const char *typeKey);
    void writeRefid(const QVEDraw3dBaseObject *target);
    // A shared tool is written by its id only when reading that id back
    // from the tools list gives this very tool; otherwise the id would find
    // nothing (or something else) and the look would be lost.
    bool writableAsTool(const QVEDraw3dBaseObject *appearance, bool shared) const;

    void member(const char *name, int value)
    {
        w.key(name);
        w.write(value);
    }
    void member(const char *name, double value)
    {
        w.key(name);
        w.write(value);
    }
    void member(const char *name, const std::string &value)
    {
        w.key(name);
        w.write(value);
    }
    void numbers(const double *values, size_t n)
    {
        unsigned count = static_cast<unsigned>(n);
        w.beginArray(count);
        for (size_t i = 0; i < n; ++i)
            w.write(values[i]);
        w.endArray();
    }
    void point(const QVEDraw3dVector &v)
    {
        const double p[3] = {v.x, v.y, v.z};
        numbers(p, 3);
    }
    void point(const char *name, const QVEDraw3dVector &v)
    {
        w.key(name);
        point(v);
    }
    void origin(const QVEDraw3dPart *part)
    {
        const QVEDraw3dVector &o = part->m_origin;
        if (o.x != 0.0 || o.y != 0.0 || o.z != 0.0)
            point("origin", o);
    }

    QVEDraw3dJsonWriter &w;
    const QVEDraw3dDocument *m_document;
    // Which list a selection names for its target: the one where reading
    // the id back finds this very target; 0 for none.
    int32_t selectionType(const QVEDraw3dBaseObject *target) const;

    // A link is written only when a reader of this very text would resolve
    // it to the same object: the reader looks ids up in what it has read so
    // far, so these indexes grow as the writer goes, exactly as the
    // reader's do. A link the reader could not resolve (its target stands
    // in a list replaced by a later group, or comes later in the text) is
    // left out rather than written to resolve to something else.
    QVEDraw3dIdIndex m_tools;
    QVEDraw3dIdIndex m_objects;
    QVEDraw3dIdIndex m_presentations;
};

void DocumentWriter::writeRoot()
{
    unsigned count = 0;
    w.beginArray(count);
    writeGroup("tools", "parts", m_document->m_tools, &m_tools);
    writeGroup("objects", "parts", m_document->m_objects, &m_objects);
    writeGroup("presentations", "parts", m_document->m_presentations, &m_presentations);
    writeGroup("selections", "cases", m_document->m_selections, nullptr);
    w.endArray();
}

void DocumentWriter::writeGroup(const char *type, const char *listKey, const QVEDraw3dObjectList &list,
                                QVEDraw3dIdIndex *index)
{
    bool any = false;
    for (const QVEDraw3dBaseObject *e : list)
        any = any || e;
    if (!any)
        return;
    w.beginObject();
    member("type", std::string(type));
    w.key(listKey);
    unsigned count = static_cast<unsigned>(list.size());
    w.beginArray(count);
    for (QVEDraw3dBaseObject *e : list) {
        if (!e)
            continue;
        writeObject(e);
        // What a reader of this text can look up from here on.
        if (index)
            index->add(e);
    }
    w.endArray();
    w.endObject();
}

void DocumentWriter::writeList(const char *name, const QVEDraw3dObjectList &list)
{
    w.key(name);
    unsigned count = static_cast<unsigned>(list.size());
    w.beginArray(count);
    for (const QVEDraw3dBaseObject *e : list)
        if (e)
            writeObject(e);
    w.endArray();
}

void DocumentWriter::writeObject(const QVEDraw3dBaseObject *object)
{
    const QVEDraw3dClassDescriptor *descriptor = object->m_classDescriptor;
    const int32_t classId = object->classId();
    w.beginObject();
    if (object->m_id != 0)
        member("id", object->m_id);
    const QVEDraw3dJsonContext *context = w.context();
    if (context && (context->flags & JsonWriteClassId) && classId != 0) {
        member("classid", classId);
    } else if (descriptor && descriptor->typeName[0]) {
        member("type", std::string(descriptor->typeName));
        if (std::strcmp(descriptor->typeName, "part") == 0)
            member("prim", std::string(descriptor->primName));
    }
    if (!object->m_name.empty())
        member("name", object->m_name);
    if (!object->m_description.empty())
        member("description", object->m_description);
    // The members follow the descriptor, which says what the object is
    // written as, but only when the object really is of that class.
    if (object->isKindOf(classId))
        writeMembers(object, classId);
    if (object->isKindOf(ClassIdObject))
        writeObjectAttributes(static_cast<const QVEDraw3dObject *>(object));
    w.endObject();
}

void DocumentWriter::writeMembers(const QVEDraw3dBaseObject *object, int32_t classId)
{
    switch (classId) {
    case ClassIdObjectReference:
        writeRefid(static_cast<const QVEDraw3dObjectReference *>(object)->m_target);
        break;
    case ClassIdFileInclude: {
        const std::string &file = static_cast<const QVEDraw3dFileInclude *>(object)->m_file;
        if (!file.empty())
            member("file", file);
        break;
    }
    case ClassIdBox: {
        const auto *box = static_cast<const QVEDraw3dBox *>(object);
        origin(box);
        point("geometry", box->m_geometry);
        break;
    }
    case ClassIdCylinder: {
        const auto *cylinder = static_cast<const QVEDraw3dCylinder *>(object);
        origin(cylinder);
        w.key("geometry");
        numbers(cylinder->m_geometry.data(), 2);
        const QVEDraw3dVector &d = cylinder->m_dir;
        if (d.x != 0.0 || d.y != 0.0 || d.z != 1.0)
            point("dir", d);
        break;
    }
    case ClassIdExtrusion:
    case ClassIdPlate: {
        const auto *extrusion = static_cast<const QVEDraw3dExtrusion *>(object);
        origin(extrusion);
        w.key("geometry");
        w.beginObject();
        writePolygon(extrusion->m_geometry, "points", "edges");
        point("vector", extrusion->m_vector);
        w.endObject();
        if (classId == ClassIdPlate) {
            const QVEDraw3dPlateThickness &t = static_cast<const QVEDraw3dPlate *>(object)->m_thickness;
            w.key("thickness");
            unsigned count = 5;
            w.beginArray(count);
            for (const QVEDraw3dVector &p : t.p)
                point(p);
            numbers(t.t.data(), 3);
            numbers(t.r.data(), 3);
            w.endArray();
        }
        break;
    }
    case ClassIdMounting: {
        const auto *mounting = static_cast<const QVEDraw3dMounting *>(object);
        origin(mounting);
        member("flags", mounting->m_mountingFlags);
        w.key("spring");
        numbers(mounting->m_spring.data(), 7);
        break;
    }
    case ClassIdAssembly:
    case ClassIdUnion:
    case ClassIdCompound:
        writeList("parts", static_cast<const QVEDraw3dAssembly *>(object)->m_parts);
        break;
    case ClassIdHaunchedBeam: {
        const auto *beam = static_cast<const QVEDraw3dHaunchedBeam *>(object);
        origin(beam);
        w.key("geometry");
        w.beginObject();
        writePolygon(beam->m_polygon0, "points0", "edges0");
        writePolygon(beam->m_polygon1, "points1", "edges1");
        point("vector", beam->m_vector);
        w.endObject();
        break;
    }
    case ClassIdHalfspace: {
        const auto *half = static_cast<const QVEDraw3dHalfspace *>(object);
        origin(half);
        point("dir", half->m_dir);
        break;
    }
    case ClassIdBolt: {
        const auto *bolt = static_cast<const QVEDraw3dBolt *>(object);
        origin(bolt);
        writeTyped(bolt, "bolt");
        point("dir", bolt->m_dir);
        break;
    }
    case ClassIdWeld: {
        const auto *weld = static_cast<const QVEDraw3dWeld *>(object);
        origin(weld);
        writeTyped(weld, "weld");
        break;
    }
    case ClassIdReinforcingMat:
    case ClassIdReinforcingMatPolygon: {
        const auto *mat = static_cast<const QVEDraw3dReinforcingMat *>(object);
        origin(mat);
        writeTyped(mat, "rmat");
        if (classId == ClassIdReinforcingMatPolygon) {
            w.key("geometry");
            w.beginObject();
            writePolygon(static_cast<const QVEDraw3dReinforcingMatPolygon *>(object)->m_geometry, "points", "edges");
            w.endObject();
        }
        break;
    }
    case ClassIdSphere: {
        const auto *sphere = static_cast<const QVEDraw3dSphere *>(object);
        origin(sphere);
        w.key("geometry");
        numbers(sphere->m_geometry.data(), 1);
        break;
    }
    case ClassIdObjectAppearance:
        writeAppearanceMembers(static_cast<const QVEDraw3dObjectAppearance *>(object));
        break;
    case ClassIdArrowAppearance:
        writeArrowMembers(static_cast<const QVEDraw3dArrowAppearance *>(object));
        break;
    case ClassIdDimension: {
        const auto *dim = static_cast<const QVEDraw3dDimension *>(object);
        writeRefid(dim->m_target);
        member("flags", dim->m_flags);
        point("pnt1", dim->m_pnt1);
        point("pnt2", dim->m_pnt2);
        point("dir", dim->m_dir);
        member("flyout", dim->m_flyout);
        break;
    }
    case ClassIdPointLoad: {
        const auto *load = static_cast<const QVEDraw3dPointLoad *>(object);
        writeRefid(load->m_target);
        member("ltype", load->m_ltype);
        member("flags", load->m_flags);
        point("pnt", load->m_pnt);
        point("dir", load->m_dir);
        member("load", load->m_load);
        member("scale", load->m_scale);
        if (const QVEDraw3dArrowAppearance *arrow = load->m_arrowAppearance) {
            w.key("appearance");
            w.beginObject();
            if (writableAsTool(arrow, arrow->isShared()))
                member("toolid", arrow->m_id);
            else
                writeArrowMembers(arrow);
            w.endObject();
        }
        break;
    }
    case ClassIdSelection:
    case ClassIdSelectionTree: {
        const auto *selection = static_cast<const QVEDraw3dSelection *>(object);
        const QVEDraw3dBaseObject *target = selection->m_target;
        if (target && target->m_id != 0) {
            if (const int32_t stype = selectionType(target)) {
                member("stype", stype);
                member("refid", target->m_id);
            }
        }
        if (classId == ClassIdSelectionTree) {
            const auto *tree = static_cast<const QVEDraw3dSelectionTree *>(object);
            writeList("cases", tree->m_cases);
            member("flags", tree->m_flags);
        }
        break;
    }
    default:
        break;
    }
}

void DocumentWriter::writeObjectAttributes(const QVEDraw3dObject *object)
{
    // A halfspace is built hidden (state 1): a state of 0 left out would
    // read back as hidden, so for it the state is always written.
    if (object->m_state != 0 || object->isKindOf(ClassIdHalfspace))
        member("state", object->m_state);
    if (object->m_flags & AttributeScale)
        member("scale", object->m_scale);
    if (!object->m_transform.empty()) {
        w.key("transform");
        unsigned count = static_cast<unsigned>(object->m_transform.size());
        w.beginArray(count);
        for (const QVEDraw3dTransformStep &s : object->m_transform) {
            unsigned five = 5;
            w.beginArray(five);
            w.write(static_cast<int>(s.kind));
            w.write(s.a);
            w.write(s.b);
            w.write(s.c);
            w.write(s.d);
            w.endArray();
        }
        w.endArray();
    }
    bool anyCut = false;
    for (const QVEDraw3dBaseObject *e : object->m_cut)
        anyCut = anyCut || e;
    if (anyCut)
        writeList("cut", object->m_cut);
    if (const QVEDraw3dObjectAppearance *appearance = object->m_appearance) {
        w.key("appearance");
        w.beginObject();
        if (writableAsTool(appearance, appearance->isShared()))
            member("toolid", appearance->m_id);
        else
            writeAppearanceMembers(appearance);
        w.endObject();
    }
    if (object->m_flags & AttributeTransparency)
        member("transparency", object->m_transparency);
}

void DocumentWriter::writeAppearanceMembers(const QVEDraw3dObjectAppearance *appearance)
{
    if (appearance->m_flags & AttributeMaterial)
        if (const char *name = QVEDraw3dObjectAppearance::materialName(appearance->m_material))
            member("material", std::string(name));
    if (appearance->m_flags & AttributeTexture)
        if (const char *name = QVEDraw3dObjectAppearance::textureName(appearance->m_texture))
            member("texture", std::string(name));
    if (appearance->m_flags & AttributeColor) {
        w.key("color");
        numbers(appearance->m_color.data(), 3);
    }
    if (appearance->m_state != 0)
        member("state", appearance->m_state);
}

void DocumentWriter::writeArrowMembers(const QVEDraw3dArrowAppearance *appearance)
{
    w.key("color");
    numbers(appearance->m_color.data(), 3);
    w.key("rparam");
    numbers(appearance->m_rparam.data(), 3);
    // Built with state 2: a state of 0 left out would read back as 2.
    member("state", appearance->m_state);
}

void DocumentWriter::writePolygon(const QVEDraw3dPolygon &polygon, const char *pointsKey, const char *edgesKey)
{
    w.key(pointsKey);
    unsigned count = static_cast<unsigned>(polygon.m_points.size());
    w.beginArray(count);
    for (const QVEDraw3dVector &p : polygon.m_points)
        point(p);
    w.endArray();
    bool anyEdge = false;
    for (const auto &e : polygon.m_edges)
        anyEdge = anyEdge || e;
    if (!anyEdge)
        return;
    w.key(edgesKey);
    count = static_cast<unsigned>(polygon.m_edges.size());
    w.beginArray(count);
    for (const auto &e : polygon.m_edges) {
        if (!e)
            continue;
        w.beginObject();
        member("type", e->m_type);
        member("index", e->m_index);
        int32_t ints = 0;
        int32_t reals = 0;
        if (QVEDraw3dEdge::parameterCounts(e->m_type, ints, reals) && reals != 0) {
            QVEDraw3dVector p;
            e->arcPoint(p);
            point("rparam", p);
        }
        w.endObject();
    }
    w.endArray();
}

template <typename Holder> void DocumentWriter::writeTyped(const Holder *holder, const char *typeKey)
{
    member(typeKey, holder->m_type);
    int32_t ints = 0;
    int32_t reals = 0;
    if (!Holder::parameterCounts(holder->m_type, ints, reals))
        return;
    // Always the type's count: a short array is padded with zeros, as
    // reading it back would give.
    if (ints > 0) {
        w.key("iparam");
        unsigned count = static_cast<unsigned>(ints);
        w.beginArray(count);
        for (int32_t i = 0; i < ints; ++i)
            w.write(static_cast<size_t>(i) < holder->m_iparam.size() ? holder->m_iparam[static_cast<size_t>(i)] : 0);
        w.endArray();
    }
    if (reals > 0) {
        w.key("rparam");
        unsigned count = static_cast<unsigned>(reals);
        w.beginArray(count);
        for (int32_t i = 0; i < reals; ++i)
            w.write(static_cast<size_t>(i) < holder->m_rparam.size() ? holder->m_rparam[static_cast<size_t>(i)] : 0.0);
        w.endArray();
    }
}

void DocumentWriter::writeRefid(const QVEDraw3dBaseObject *target)
{
    if (target && target->m_id != 0 && m_objects.find(target->m_id) == target)
        member("refid", target->m_id);
}

bool DocumentWriter::writableAsTool(const QVEDraw3dBaseObject *appearance, bool shared) const
{
    if (!shared)
        return false;
    return m_tools.find(appearance->m_id) == appearance;
}

int32_t DocumentWriter::selectionType(const QVEDraw3dBaseObject *target) const
{
    // The target's category names its list; a target standing in another
    // list (an object among the tools) is named by that list instead, or
    // the link would be lost on reading.
    const QVEDraw3dIdIndex *lists[3] = {&m_tools, &m_objects, &m_presentations};
    const int32_t category = target->category();
    if (category >= 1 && category <= 3 && lists[category - 1]->find(target->m_id) == target)
        return category;
    for (int32_t stype = 1; stype <= 3; ++stype)
        if (lists[stype - 1]->find(target->m_id) == target)
            return stype;
    return 0;
}

} // namespace

bool QVEDraw3dDocument::toJson(std::string &out, const QVEDraw3dJsonWriteOptions &options) const
{
    QVEDraw3dJsonContext context{const_cast<QVEDraw3dDocument *>(this), options.flags};
    QVEDraw3dJsonWriter writer(options, &context);
    DocumentWriter(writer, this).writeRoot();
    if (!writer.ok()) {
        out.clear();
        return false;
    }
    out.assign(writer.text(), writer.size());
    return true;
}

std::ostream &QVEDraw3dDocument::writeTo(std::ostream &out, const QVEDraw3dJsonWriteOptions &options) const
{
    std::string text;
    if (!toJson(text, options)) {
        out.setstate(std::ios::failbit);
        return out;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out;
}
