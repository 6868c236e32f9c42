/*
 * Turns JSON text into a document whose objects can be looked up by id, and reduces a shape to
 * plain numbers that expectBox compares with expected ones. Messages go another way: a handler
 * installed for the lifetime of a MessageCapture collects them in a list global to the process.
 * Captures must therefore not overlap, since a second one clears that list and overwrites the
 * saved handler.
 */
#include "shapes_test.h"

#include "draw3d/classes.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <QtGlobal>

namespace {

QStringList g_lines;
QtMessageHandler g_previous = nullptr;

// Stores the text without passing it on, so captured messages do not reach the previous handler.
void capture(QtMsgType, const QMessageLogContext&, const QString& msg) {
    g_lines << msg;
}

// Depth-first, an object's cut list before its parts, so with duplicate ids the first hit in that
// order wins. The top list has depth 0, and lists nested deeper than 64 are not searched.
const QVEDraw3dObject* findIn(const QVEDraw3dObjectList& list, int id, int depth) {
    if (depth > 64) return nullptr;
    for (const QVEDraw3dBaseObject* entry : list) {
        // The casts below are unchecked and rely on these class tests.
        if (!entry || !entry->isKindOf(ClassIdObject)) continue;
        const auto* obj = static_cast<const QVEDraw3dObject*>(entry);
        if (obj->m_id == id) return obj;
        if (const QVEDraw3dObject* hit = findIn(obj->m_cut, id, depth + 1)) return hit;
        if (obj->isKindOf(ClassIdAssembly))
            if (const QVEDraw3dObject* hit =
                    findIn(static_cast<const QVEDraw3dAssembly*>(obj)->m_parts, id, depth + 1))
                return hit;
    }
    return nullptr;
}

} // namespace

ShapeDoc::ShapeDoc(const std::string& objects) {
    const std::string text = "[{\"type\": \"objects\", \"parts\": [" + objects + "]}]";
    m_ok = doc.fromJson(text.c_str());
}

const QVEDraw3dObject* ShapeDoc::find(int id) const {
    return findObject(doc, id);
}

const QVEDraw3dObject* findObject(const QVEDraw3dDocument& doc, int id) {
    return findIn(doc.m_objects, id, 0);
}

ShapeMeasure measure(const TopoDS_Shape& shape) {
    ShapeMeasure m;
    if (shape.IsNull()) return m;
    m.null = false;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    m.volume = props.Mass();
    Bnd_Box box;
    // Without triangulation and shape tolerances the box fits the exact geometry, which the 1e-6
    // in expectBox needs.
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    if (!box.IsVoid()) box.Get(m.xmin, m.ymin, m.zmin, m.xmax, m.ymax, m.zmax);
    // The explorer counts occurrences: a face shared by two solids counts twice.
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
        ++m.solids;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++m.faces;
    m.valid = BRepCheck_Analyzer(shape).IsValid();
    return m;
}

MessageCapture::MessageCapture() {
    g_lines.clear();
    g_previous = qInstallMessageHandler(capture);
}

MessageCapture::~MessageCapture() {
    qInstallMessageHandler(g_previous);
}

const QStringList& MessageCapture::lines() const {
    return g_lines;
}

bool MessageCapture::contains(const QString& text) const {
    for (const QString& line : g_lines)
        if (line.contains(text)) return true;
    return false;
}

void expectBox(const ShapeMeasure& m, double xmin, double ymin, double zmin, double xmax,
               double ymax, double zmax) {
    const double tol = 1e-6;
    EXPECT_NEAR(m.xmin, xmin, tol);
    EXPECT_NEAR(m.ymin, ymin, tol);
    EXPECT_NEAR(m.zmin, zmin, tol);
    EXPECT_NEAR(m.xmax, xmax, tol);
    EXPECT_NEAR(m.ymax, ymax, tol);
    EXPECT_NEAR(m.zmax, zmax, tol);
}
