// Placement of drawing objects.
#include "shapetransform.h"

#include "draw3d/object.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>

#include <QDebug>

#include <cmath>

// Turns the transform steps and the scale of a drawing object into one gp_Trsf and applies it to a
// shape. Each step becomes a transformation of its own, and the placement multiplies them so that
// the scale acts first and the steps follow in list order. A step of unknown kind is logged and
// counts as identity. The result is set as a location where possible and worked into the geometry
// where it scales or mirrors.
gp_Trsf convertObjTransform(const QVEDraw3dTransformStep& step) {
    gp_Trsf t;
    switch (step.kind) {
    case QVEDraw3dTransformStep::Translate:
        t.SetTranslation(gp_Vec(step.a, step.b, step.c));
        break;
    case QVEDraw3dTransformStep::Rotate: {
        // gp_Dir throws Standard_ConstructionError for a zero axis.
        const gp_Ax1 axis(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(step.a, step.b, step.c));
        // Steps carry degrees, OpenCASCADE wants radians: 90 becomes pi/2.
        t.SetRotation(axis, step.d * M_PI / 180.0);
        break;
    }
    case QVEDraw3dTransformStep::Scale:
        t.SetScale(gp_Pnt(step.a, step.b, step.c), step.d);
        break;
    default:
        qDebug() << "convertObjTransform : Transformations-Parameter nicht korrekt";
        break;
    }
    return t;
}

gp_Trsf convertObjPlacement(const QVEDraw3dObject* obj) {
    gp_Trsf p;
    if (!obj) return p;
    // The rightmost factor acts first, hence the reverse walk. For a move by (1,0,0) and then a
    // turn of 90 degrees about z, the corner (0,0,0) goes to (1,0,0) and on to (0,1,0).
    for (auto it = obj->m_transform.rbegin(); it != obj->m_transform.rend(); ++it)
        p.Multiply(convertObjTransform(*it));
    p.Multiply(makeScaleTrsf(obj->m_scale));
    return p;
}

TopoDS_Shape moveShape(const TopoDS_Shape& shape, const gp_Trsf& placement) {
    // The decision needs the product with the location the shape already has, since that alone may
    // scale or mirror, or may cancel the placement's own mirroring. The geometry branch passes
    // placement only, as the shape still carries its location.
    const gp_Trsf t = placement.Multiplied(shape.Location().Transformation());
    // A location that scales or mirrors makes shapes that OpenCASCADE's
    // checks and Boolean operations take as invalid: such placements
    // transform the geometry instead.
    if (std::abs(std::abs(t.ScaleFactor()) - 1.0) > TopLoc_Location::ScalePrec() || t.IsNegative())
        return BRepBuilderAPI_Transform(shape, placement, Standard_True).Shape();
    return shape.Located(TopLoc_Location(t));
}

TopoDS_Shape placeShape(const TopoDS_Shape& shape, const QVEDraw3dObject* obj) {
    // An unplaced object returns the very same shape, without a new location.
    if (!obj || (obj->m_transform.empty() && obj->m_scale == 1.0)) return shape;
    return moveShape(shape, convertObjPlacement(obj));
}

gp_Trsf makeScaleTrsf(double factor) {
    gp_Trsf t;
    t.SetScale(gp_Pnt(0.0, 0.0, 0.0), factor);
    return t;
}
