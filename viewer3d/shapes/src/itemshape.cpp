// The shape of an object's row in the object tree.
#include "itemshape.h"

#include "qtocparsercontext.h"
#include "shapebuilder.h"
#include "shapetransform.h"

#include "draw3d/object.h"

#include <AIS_Shape.hxx>
#include <Standard_Failure.hxx>

#include <QDebug>

#include <exception>

namespace {

// Produces the finished shape for one tree row and wraps it for display. The class id selects the
// unplaced geometry here; makeItemShape then applies the object's own placement and cut tools, and
// after them the placement and tools of its parents from the context. That order matters, because
// the parents' tools are cut from a shape that already stands in its final position. Rejected
// entries, kinds without a shape and failures all come out as a null shape.
TopoDS_Shape buildItemShape(const QVEDraw3dObject* obj) {
    switch (obj->classId()) {
    case ClassIdObjectReference:
    case ClassIdAssembly:
        // Their rows get child rows instead.
    case ClassIdNULL:
    case ClassIdHalfspace:
        return TopoDS_Shape();
    case ClassIdBox:
    case ClassIdCylinder:
    case ClassIdSphere:
    case ClassIdExtrusion:
    case ClassIdUnion:
    case ClassIdCompound:
    case ClassIdMounting:
    case ClassIdHaunchedBeam:
    case ClassIdBolt:
    case ClassIdWeld:
    case ClassIdReinforcingMat:
    case ClassIdReinforcingMatPolygon:
    case ClassIdPlate:
        // Unplaced: the row's shape is placed and cut below, once.
        return createUnplacedShape(obj);
    default:
        qDebug().noquote() << "makeQStandardItemShape: ungueltiger Typ" << obj->classId();
        return TopoDS_Shape();
    }
}

} // namespace

TopoDS_Shape makeItemShape(const QVEDraw3dBaseObject* entry, const QtOcParserContext* context) {
    if (!entry) return TopoDS_Shape();
    if (!entry->isKindOf(ClassIdObject)) {
        qDebug().noquote() << "makeQStandardItemShape: ungueltiger Typ" << entry->classId();
        return TopoDS_Shape();
    }
    const auto* obj = static_cast<const QVEDraw3dObject*>(entry);
    try {
        TopoDS_Shape shape = buildItemShape(obj);
        if (!shape.IsNull()) {
            const gp_Trsf own = convertObjPlacement(obj);
            // With bit 4 set the tools stay put while the object moves first; otherwise they are
            // cut in its own frame and the cuts move along. For a move of 10 along x, a tool at x
            // = 10 cuts at 10 in the first case and at 20 in the second.
            if (obj->m_state & 4) {
                shape = moveShape(shape, own);
                shape = cutShapeWithTools(shape, obj, nullptr);
            } else {
                shape = cutShapeWithTools(shape, obj, nullptr);
                shape = moveShape(shape, own);
            }
        }
        if (context && !shape.IsNull()) {
            // At depth 0 there is no parent placement, and the index would be -1.
            if (context->depth >= 1)
                shape = moveShape(shape, context->placements[context->depth - 1]);
            shape = cutShapeWithParentTools(shape, context);
        }
        return shape;
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    qDebug().nospace() << "makeQStandardItemShape(Id=" << obj->m_id << "): Exception";
    return TopoDS_Shape();
}

Handle(AIS_Shape)
    makeQStandardItemShape(const QVEDraw3dBaseObject* obj, const QtOcParserContext* context) {
    // A null shape is wrapped too, so callers get an item in every case and must test its Shape().
    return new AIS_Shape(makeItemShape(obj, context));
}
