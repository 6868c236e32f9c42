// Operations on finished shapes: moves and turns without copying geometry,
// grids of copies added to a compound, and rounded or bevelled edges.
#pragma once
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

class AIS_Shape;
class TopoDS_Builder;

TopoDS_Shape translateShape(const TopoDS_Shape& shape, const gp_Vec& v);
// The very same shape when it is null or v is exactly (0, 0, 0).
TopoDS_Shape translateShapeIfMoved(const TopoDS_Shape& shape, const gp_Vec& v);
// Counter-clockwise about the axis (point, dir) by angle radians; the very
// same shape for angle 0.
TopoDS_Shape rotateShape(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& dir,
                         double angle);
// outer x inner copies of shape added to compound, offset by (0, u, w) or
// (u, 0, w) with u = 0, a, 2a ... and w = 0, b, 2b ..., outer loop first;
// then running += increment. A null shape adds nothing and leaves running.
void addShapeGridYZ(TopoDS_Builder& builder, TopoDS_Shape& compound, double& running,
                    double increment, const TopoDS_Shape& shape, double a, double b, int outer,
                    int inner);
void addShapeGridXZ(TopoDS_Builder& builder, TopoDS_Shape& compound, double& running,
                    double increment, const TopoDS_Shape& shape, double a, double b, int outer,
                    int inner);
// Every edge rounded by radius or bevelled by distance; a null shape and a
// debug line when OpenCASCADE cannot build it.
TopoDS_Shape filletizeShape(const TopoDS_Shape& shape, double radius);
TopoDS_Shape chamferizeShape(const TopoDS_Shape& shape, double distance);
// The same on the shape an AIS_Shape shows.
void filletizeShapeItem(const Handle(AIS_Shape) & item, double radius);
void chamferizeShapeItem(const Handle(AIS_Shape) & item, double distance);
