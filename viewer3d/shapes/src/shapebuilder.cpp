// Shapes of drawing objects, Boolean operations and cut tools.
#include "shapebuilder.h"

#include "membershapes.h"
#include "qtocparsercontext.h"
#include "shapetransform.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Message_Report.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <QDebug>

#include <exception>

namespace {

// References and containers nest through createShape. A document cannot
// make cycles, but chains of references to child-only references can be
// deeper than the stack: past the document's own nesting limit nothing is
// built.
thread_local int g_nesting = 0;

// Counts one level for its lifetime; the destructor takes it back on every way out of createShape,
// exceptions included, so a failed object does not use up depth for the next.
struct NestingGuard {
    NestingGuard() { ++g_nesting; }
    ~NestingGuard() { --g_nesting; }
    // The current object is already counted, so MaxNesting levels are still built and the next one
    // yields a null shape.
    bool tooDeep() const { return g_nesting > QVEDraw3dDocument::MaxNesting; }
};

gp_Pnt point(const QVEDraw3dVector& v) {
    return gp_Pnt(v.x, v.y, v.z);
}

// Algo's two-shape constructor already carries out the operation, so the report can be read at
// once. On a failure the first operand is returned unchanged: a tool that cannot be subtracted
// leaves the body as it was, and the loops over tools or parts go on.
template <class Algo>
TopoDS_Shape runBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b, const char* failure) {
    Algo op(a, b);
    if (!op.GetReport()->GetAlerts(Message_Fail).IsEmpty()) {
        qDebug() << failure;
        return a;
    }
    return op.Shape();
}

const QVEDraw3dObject* asObject(const QVEDraw3dBaseObject* entry) {
    if (!entry || !entry->isKindOf(ClassIdObject)) return nullptr;
    return static_cast<const QVEDraw3dObject*>(entry);
}

} // namespace

TopoDS_Shape createUnplacedShape(const QVEDraw3dObject* obj) {
    switch (obj->classId()) {
    case ClassIdObjectReference: {
        const auto* ref = static_cast<const QVEDraw3dObjectReference*>(obj);
        // Goes through createShape so that the target brings its own cuts and placement; those of
        // the reference follow on top.
        return ref->m_target ? createShape(ref->m_target) : TopoDS_Shape();
    }
    case ClassIdBox:
    case ClassIdCylinder:
    case ClassIdSphere:
        return createPrimitiveShape(obj);
    case ClassIdExtrusion:
        return createShapeFromExtrusion(obj);
    case ClassIdHalfspace:
        return createShapeFromHalfspace(obj);
    case ClassIdAssembly:
    case ClassIdUnion:
        return createShapeFromUnion(obj);
    case ClassIdCompound:
        return createShapeFromCompound(obj);
    case ClassIdPlate:
        return createShapeFromPlate(obj);
    case ClassIdHaunchedBeam:
        return createShapeFromHaunchedBeam(obj);
    case ClassIdWeld:
        return createWeld(obj);
    case ClassIdReinforcingMat:
        return createReinforcingMat(obj);
    case ClassIdReinforcingMatPolygon:
        return createReinforcingMatPolygon(obj);
    case ClassIdBolt:
        return createBolt(obj);
    case ClassIdMounting:
        return createMounting(obj);
    default:
        // Includes, presentations and empty objects have no shape.
        return TopoDS_Shape();
    }
}

TopoDS_Shape createPrimitiveShape(const QVEDraw3dObject* obj) {
    switch (obj->classId()) {
    case ClassIdBox: {
        const auto* box = static_cast<const QVEDraw3dBox*>(obj);
        // Two opposite corners, not corner and size: m_origin (1,0,0) with m_geometry (3,2,2)
        // gives a cube of side 2.
        return BRepPrimAPI_MakeBox(point(box->m_origin), point(box->m_geometry)).Shape();
    }
    case ClassIdCylinder: {
        const auto* cyl = static_cast<const QVEDraw3dCylinder*>(obj);
        // gp_Dir raises an exception for a zero-length vector; createShape catches it and returns
        // a null shape.
        const gp_Ax2 axes(point(cyl->m_origin), gp_Dir(cyl->m_dir.x, cyl->m_dir.y, cyl->m_dir.z));
        return BRepPrimAPI_MakeCylinder(axes, cyl->m_geometry[0], cyl->m_geometry[1]).Shape();
    }
    case ClassIdSphere: {
        const auto* sphere = static_cast<const QVEDraw3dSphere*>(obj);
        return BRepPrimAPI_MakeSphere(point(sphere->m_origin), sphere->m_geometry[0]).Shape();
    }
    default:
        return TopoDS_Shape();
    }
}

TopoDS_Shape createShape(const QVEDraw3dObject* obj) {
    if (!obj) return TopoDS_Shape();
    NestingGuard guard;
    if (guard.tooDeep()) return TopoDS_Shape();
    try {
        TopoDS_Shape shape = createUnplacedShape(obj);
        if (shape.IsNull()) return shape;
        // With this bit set the tools lie in the surrounding coordinates, otherwise in the
        // object's own. For an object moved by 10 along x and a tool at x = 0, the first case cuts
        // at x = 0 after the move, the second cuts first and carries the hole to x = 10.
        if (obj->m_state & 4) {
            shape = placeShape(shape, obj);
            return cutShapeWithTools(shape, obj, nullptr);
        }
        shape = cutShapeWithTools(shape, obj, nullptr);
        return placeShape(shape, obj);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    qDebug().nospace() << "createShape(Id=" << obj->m_id << "): Exception";
    return TopoDS_Shape();
}

TopoDS_Shape createShapeFromUnion(const QVEDraw3dObject* obj) {
    const auto& parts = static_cast<const QVEDraw3dAssembly*>(obj)->m_parts;
    if (parts.empty()) return TopoDS_Shape();
    if (parts.size() == 1) return createShape(asObject(parts[0]));
    TopoDS_Shape result;
    for (const QVEDraw3dBaseObject* entry : parts) {
        const TopoDS_Shape s = createShape(asObject(entry));
        if (s.IsNull()) continue;
        result = result.IsNull() ? s : fuseShape(result, s);
    }
    return result;
}

// Groups the parts without a Boolean operation, so overlapping parts stay separate. With two or
// more entries that all lack a shape the result is an empty compound, not a null shape as in
// createShapeFromUnion.
TopoDS_Shape createShapeFromCompound(const QVEDraw3dObject* obj) {
    const auto& parts = static_cast<const QVEDraw3dAssembly*>(obj)->m_parts;
    if (parts.empty()) return TopoDS_Shape();
    if (parts.size() == 1) return createShape(asObject(parts[0]));
    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const QVEDraw3dBaseObject* entry : parts) {
        const TopoDS_Shape s = createShape(asObject(entry));
        if (!s.IsNull()) builder.Add(compound, s);
    }
    return compound;
}

// Subtracts the tools one after another, each from the previous result. The tools come in the
// coordinates their owner's list uses; placement, if given, moves them into those of shape.
TopoDS_Shape cutShapeWithTools(const TopoDS_Shape& shape, const QVEDraw3dObject* obj,
                               const gp_Trsf* placement) {
    TopoDS_Shape result = shape;
    if (result.IsNull() || !obj || obj->m_cut.empty()) return result;
    for (const QVEDraw3dBaseObject* entry : obj->m_cut) {
        const QVEDraw3dObject* toolObject = asObject(entry);
        if (!toolObject) continue;
        TopoDS_Shape tool = createShape(toolObject);
        if (!tool.IsNull()) {
            if (placement) tool = moveShape(tool, *placement);
            result = cutShape(result, tool);
        }
        if (result.IsNull()) break;
    }
    return result;
}

// The shape must already be in document coordinates, as the accumulated placements are. Levels are
// cut from the innermost outwards, the top one included; toolCount saves the walk when no open
// object has tools.
TopoDS_Shape cutShapeWithParentTools(const TopoDS_Shape& shape, const QtOcParserContext* context) {
    if (!context || context->depth <= 0 || context->toolCount == 0) return shape;
    TopoDS_Shape result = shape;
    for (int b = context->depth - 1; b >= 0 && !result.IsNull(); --b) {
        const QVEDraw3dObject* parent = context->objects[b];
        if (!parent) continue;
        const gp_Trsf* placement = &context->placements[b];
        // Follows the order createShape uses for this bit: such tools lie in the coordinates
        // around the parent, which are those of level b - 1, or the document's own at level 0,
        // where nothing needs moving.
        if (parent->m_state & 4) placement = b >= 1 ? &context->placements[b - 1] : nullptr;
        result = cutShapeWithTools(result, parent, placement);
    }
    return result;
}

TopoDS_Shape cutShape(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    return runBoolean<BRepAlgoAPI_Cut>(
        a, b, "ObjectParser:: cutShape: Differenz konnte nicht erzeugt werden");
}

// A failure returns the whole of a, which differs from the empty result for shapes that do not
// meet.
TopoDS_Shape commonShape(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    return runBoolean<BRepAlgoAPI_Common>(
        a, b, "ObjectParser:: commonShape: Schnitt konnte nicht erzeugt werden");
}

TopoDS_Shape fuseShape(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    return runBoolean<BRepAlgoAPI_Fuse>(
        a, b, "ObjectParser:: fuseShape: Vereinigung konnte nicht erzeugt werden");
}
