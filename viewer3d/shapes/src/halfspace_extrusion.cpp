// Half-spaces (cut tools only) and extrusions of outlines.
#include "shapebuilder.h"
#include "shapefaces.h"

#include "draw3d/classes.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <QDebug>

// Turns a half-space or an extruded outline into a solid in the object's own frame, with no
// placement or cut tools applied. Both builders make a face from the object's fields first and
// derive the solid from it. A modelling failure ends in a debug line and a null shape, so the
// result has to be tested before use.
TopoDS_Shape createShapeFromHalfspace(const QVEDraw3dObject* obj) {
    const auto* half = static_cast<const QVEDraw3dHalfspace*>(obj);
    try {
        const QVEDraw3dVector& o = half->m_origin;
        const QVEDraw3dVector& d = half->m_dir;
        // gp_Dir throws for a zero vector, which ends in the catch below.
        const gp_Pln plane(gp_Pnt(o.x, o.y, o.z), gp_Dir(d.x, d.y, d.z));
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(plane).Face();
        // The raw direction, not normalised: the side it points into.
        const gp_Pnt reference(o.x + d.x, o.y + d.y, o.z + d.z);
        // The reference point must lie off the plane, as o + d does: origin (0, 0, 0) with d = (0,
        // 0, -2) fills z < 0.
        return BRepPrimAPI_MakeHalfSpace(face, reference).Solid();
    } catch (const Standard_Failure&) {
        qDebug().nospace() << "createShapeFromHalfspace(Id=" << obj->m_id << "): Exception";
    }
    return TopoDS_Shape();
}

TopoDS_Shape createShapeFromExtrusion(const QVEDraw3dObject* obj) {
    const auto* extrusion = static_cast<const QVEDraw3dExtrusion*>(obj);
    try {
        const QVEDraw3dVector& o = extrusion->m_origin;
        const TopoDS_Face face =
            _createFaceFromQVEWire(extrusion->m_geometry, gp_Vec(o.x, o.y, o.z));
        if (face.IsNull()) return TopoDS_Shape();
        const QVEDraw3dVector& v = extrusion->m_vector;
        return BRepPrimAPI_MakePrism(face, gp_Vec(v.x, v.y, v.z), Standard_False, Standard_True)
            .Shape();
    } catch (const Standard_Failure&) {
        qDebug().nospace() << "createShapeFromExtrusion(Id=" << obj->m_id << "): Exception";
    }
    return TopoDS_Shape();
}
