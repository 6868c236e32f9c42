// Placement of drawing objects: their transform steps and scale as one
// OpenCASCADE transformation, and shapes moved by it without copying their
// geometry.
#pragma once
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

struct QVEDraw3dTransformStep;
class QVEDraw3dObject;

// One step: translation, rotation in degrees about an axis through the
// origin, or scaling about a point. An unknown kind is the identity (with a
// debug line); a rotation axis of length 0 throws Standard_ConstructionError.
gp_Trsf convertObjTransform(const QVEDraw3dTransformStep& step);
// T[n-1] x ... x T[0] x S: the object's geometry is scaled about the origin
// first, then moved by its steps in list order. The identity for none.
gp_Trsf convertObjPlacement(const QVEDraw3dObject* obj);
// The shape with placement composed onto its location; geometry is shared.
TopoDS_Shape moveShape(const TopoDS_Shape& shape, const gp_Trsf& placement);
// The very same shape for an object without steps and with scale 1.0,
// otherwise moveShape by the object's placement.
TopoDS_Shape placeShape(const TopoDS_Shape& shape, const QVEDraw3dObject* obj);
// Uniform scaling about the origin.
gp_Trsf makeScaleTrsf(double factor);
