// Outlines into edges, wires and faces: straight and circular-arc sides,
// planar faces, and plate surfaces spanned by wires that leave their plane.
// A null shape stands for a failure; failures go to Qt's debug channel.
#pragma once
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

class QVEDraw3dEdge;
class QVEDraw3dPolygon;

// The straight edge from p to q (the third argument is not used). Throws
// StdFail_NotDone when p and q coincide.
TopoDS_Edge makeLineEdge(const gp_Pnt& p, const gp_Pnt& q, const gp_Pnt& unused = gp_Pnt());
// The side from p to q: a circular arc through origin + the edge's arc
// point for an arc edge, otherwise (also when the arc cannot be made)
// straight.
TopoDS_Edge makeEdge(const gp_Pnt& p, const gp_Pnt& q, const QVEDraw3dEdge* edge,
                     const gp_Vec& origin);
// A face bounded by the wire: planar, or on a plate surface when the wire
// is not planar.
TopoDS_Face _createFaceFromWire(const TopoDS_Wire& wire);
TopoDS_Face _createPlateFaceFromWire(const TopoDS_Wire& wire);
// The face of an outline whose points are given relative to origin; null
// for fewer than three points.
TopoDS_Face _createFaceFromQVEWire(const QVEDraw3dPolygon& outline, const gp_Vec& origin);
// +-x |(p1 - p0) x (p2 - p0)|, negative when that normal points against v.
double signedNormalLength(const gp_Pnt& p0, const gp_Pnt& p1, const gp_Pnt& p2, const gp_Vec& v,
                          double x);
