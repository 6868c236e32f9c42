// Edges, wires and faces of outlines.
#include "shapefaces.h"

#include "draw3d/classes.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFill_CurveConstraint.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomPlate_BuildPlateSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <QDebug>

#include <cstdio>

namespace {

// Plate surfaces of warped faces: degree 3, 10 points per constraint,
// 3 iterations, 2D/3D/angular/curvature tolerances, no anisotropy.
constexpr int kPlateDegree = 3;
// Serves twice: as the plate builder's points per curve and as the point count of each curve
// constraint.
constexpr int kPlatePoints = 10;
constexpr int kPlateIterations = 3;
constexpr double kPlateTol2d = 1e-5;
constexpr double kPlateTol3d = 1e-4;
constexpr double kPlateTolAng = 0.01;
constexpr double kPlateTolCurv = 0.1;

void _addPlateConstraintCurve(GeomPlate_BuildPlateSurface& plate, const TopoDS_Edge& edge) {
    Handle(BRepAdaptor_Curve) curve = new BRepAdaptor_Curve(edge);
    // Order 0 binds the plate to the position of the edge alone; with no tangency or curvature
    // asked for, the bare edge is enough and no neighbouring face has to be known.
    Handle(BRepFill_CurveConstraint) constraint =
        new BRepFill_CurveConstraint(curve, 0, kPlatePoints, kPlateTol3d);
    if (constraint.IsNull()) {
        std::printf("_addPlateConstraintCurve: cnstr IsNull\n");
        return;
    }
    plate.Add(constraint);
}

gp_Pnt shifted(const QVEDraw3dVector& p, const gp_Vec& origin) {
    return gp_Pnt(p.x + origin.X(), p.y + origin.Y(), p.z + origin.Z());
}

} // namespace

TopoDS_Edge makeLineEdge(const gp_Pnt& p, const gp_Pnt& q, const gp_Pnt&) {
    // Edge() throws if the edge could not be built, as for two coinciding points, so callers meet
    // an exception here and not a null edge.
    return BRepBuilderAPI_MakeEdge(p, q).Edge();
}

// Gives the side from p to q. It is curved only if edge is an arc that yields an arc point; a null
// edge or another type gives the straight line. p and q must already include origin, while the
// stored arc point does not and is shifted here.
TopoDS_Edge makeEdge(const gp_Pnt& p, const gp_Pnt& q, const QVEDraw3dEdge* edge,
                     const gp_Vec& origin) {
    QVEDraw3dVector m;
    if (edge && edge->m_type == QVEDraw3dEdge::Arc && edge->arcPoint(m)) {
        GC_MakeArcOfCircle arc(p, shifted(m, origin), q);
        // No circle passes through three points in line, such as (2,0), (2,1) and (2,2); the side
        // then falls through to the straight edge.
        if (arc.IsDone()) return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
    }
    return makeLineEdge(p, q);
}

// A null wire gives a null face without a message. Only the NotPlanar error leads on to the plate
// surface; other errors are logged and end in a null face, so callers must test the result.
TopoDS_Face _createFaceFromWire(const TopoDS_Wire& wire) {
    if (wire.IsNull()) return TopoDS_Face();
    BRepBuilderAPI_MakeFace maker(wire, Standard_False);
    if (maker.IsDone()) return maker.Face();
    if (maker.Error() == BRepBuilderAPI_NotPlanar) return _createPlateFaceFromWire(wire);
    qDebug() << "_createFaceFromWire: face kann nicht erzeugt werden";
    return TopoDS_Face();
}

TopoDS_Face _createPlateFaceFromWire(const TopoDS_Wire& wire) {
    GeomPlate_BuildPlateSurface plate(kPlateDegree, kPlatePoints, kPlateIterations, kPlateTol2d,
                                      kPlateTol3d, kPlateTolAng, kPlateTolCurv, Standard_False);
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (!edge.IsNull()) _addPlateConstraintCurve(plate, edge);
    }
    plate.Perform();
    // SurfInit is the surface the plate calculation starts from, not the deformed plate, so a
    // warped wire may lie slightly off its face.
    Handle(Geom_Surface) surface = plate.SurfInit();
    if (surface.IsNull()) {
        qDebug() << "_createFaceFromWire: GeomPlate_BuildPlateSurface: surf IsNull";
        return TopoDS_Face();
    }
    return BRepBuilderAPI_MakeFace(surface, wire, Standard_True).Face();
}

TopoDS_Face _createFaceFromQVEWire(const QVEDraw3dPolygon& outline, const gp_Vec& origin) {
    const auto& points = outline.m_points;
    const size_t n = points.size();
    // Fewer than three points enclose no area; the null face comes back before anything is built
    // or logged.
    if (n < 3) return TopoDS_Face();
    TopoDS_Wire wire;
    if (outline.m_edges.empty()) {
        BRepBuilderAPI_MakePolygon polygon;
        for (const QVEDraw3dVector& p : points)
            polygon.Add(shifted(p, origin));
        polygon.Close();
        wire = polygon.Wire();
    } else {
        BRepBuilderAPI_MakeWire maker;
        for (size_t i = 0; i < n; ++i) {
            // Side i runs from point i to point i+1 and the last one back to point 0: with four
            // points, side 3 joins points 3 and 0. Edge indices count sides in this way.
            const size_t j = i + 1 < n ? i + 1 : 0;
            const QVEDraw3dEdge* edge = findEdge(outline.m_edges, int32_t(i));
            maker.Add(
                makeEdge(shifted(points[i], origin), shifted(points[j], origin), edge, origin));
        }
        wire = maker.Wire();
    }
    const TopoDS_Face face = _createFaceFromWire(wire);
    if (face.IsNull()) qDebug() << "_createFaceFromQVEWire: face kann nicht erzeugt werden";
    return face;
}

// Scales x by the length of the cross product, which is twice the triangle's area, and takes the
// sign from the side v points to. For a unit right triangle in the xy plane and x = 2, v =
// (0,0,-1) gives -2; a v perpendicular to the normal counts as positive.
double signedNormalLength(const gp_Pnt& p0, const gp_Pnt& p1, const gp_Pnt& p2, const gp_Vec& v,
                          double x) {
    const gp_Vec n = gp_Vec(p0, p1).Crossed(gp_Vec(p0, p2));
    const double length = n.Magnitude();
    return n.Dot(v) >= 0.0 ? x * length : -(x * length);
}
