// Fillet weld seams: a triangular section, its sides optionally bulged,
// swept along x.
#include "membershapes.h"
#include "shapefaces.h"
#include "shapeoperations.h"

#include "draw3d/classes.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include <QDebug>

#include <cmath>
#include <numbers>

namespace {

// Bulges and other reals of at most this size count as none.
constexpr double kNone = 0.00001;

// Canonize is on, so swept lines and circles become planes and cylinders where possible, not
// general extrusion surfaces.
TopoDS_Shape prism(const TopoDS_Face& face, const gp_Vec& sweep) {
    return BRepPrimAPI_MakePrism(face, sweep, Standard_False, Standard_True).Shape();
}

// The arc through p, m and q; straight when the three points are in line.
TopoDS_Edge side(const gp_Pnt& p, const gp_Pnt& m, const gp_Pnt& q, double bulge) {
    // With hardly any bulge the middle point lies practically on the chord and would give no
    // usable circle.
    if (std::fabs(bulge) > kNone) {
        GC_MakeArcOfCircle arc(p, m, q);
        if (arc.IsDone()) return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
    }
    return makeLineEdge(p, q);
}

} // namespace

// Builds the section in the plane x = x0 with its root p3 at y = z = 0, opening towards +z. r[3]
// is the full opening angle in degrees and s scales height and bulges alike. With r[3] = 90, r[2]
// = 4 and s = 1, h and w are both 4, so the upper corners are at y = -4 and y = 4. Failed
// parameters give a null shape.
TopoDS_Shape createWeldSection(const QVEDraw3dObject* obj) {
    QVEDraw3dWeldParams p;
    if (!static_cast<const QVEDraw3dWeld*>(obj)->parameters(p)) return TopoDS_Shape();
    const double* r = p.reals;
    const double x0 = r[1];
    const double s = r[7];
    const double beta = r[3] / 2.0 * std::numbers::pi / 180.0;
    const double h = s * r[2];
    const double w = h * std::tan(beta);
    const double top = s * r[4], neg = s * r[5], pos = s * r[6];
    const gp_Pnt p1(x0, -w, h), p2(x0, w, h), p3(x0, 0.0, 0.0);
    const gp_Vec sweep(r[0], 0.0, 0.0);

    if (std::fabs(top) > kNone || std::fabs(neg) > kNone || std::fabs(pos) > kNone) {
        BRepBuilderAPI_MakeWire wire;
        // The sides must follow each other as p1, p2, p3, p1, because the wire maker joins each
        // edge to what it already holds.
        wire.Add(side(p1, gp_Pnt(x0, 0.0, h + top), p2, top));
        // The middle of the side, (w/2, h/2), is pushed out by pos along (cos beta, -sin beta),
        // which is perpendicular to the side's direction (sin beta, cos beta). The third side
        // mirrors this in y.
        wire.Add(side(p2,
                      gp_Pnt(x0, w / 2.0 + pos * std::cos(beta), h / 2.0 - pos * std::sin(beta)),
                      p3, pos));
        wire.Add(side(p3,
                      gp_Pnt(x0, -w / 2.0 - neg * std::cos(beta), h / 2.0 - neg * std::sin(beta)),
                      p1, neg));
        if (wire.IsDone()) {
            BRepBuilderAPI_MakeFace face(wire.Wire(), Standard_False);
            if (face.IsDone()) return prism(face.Face(), sweep);
        }
    }
    // Reached without bulges, but also when the bulged wire or its face could not be made: the
    // weld then gets the plain triangle.
    BRepBuilderAPI_MakePolygon polygon(p1, p2, p3, Standard_True);
    return prism(BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face(), sweep);
}

// Only type 1 is built; other types give a null shape without a message. The section is made
// relative to the weld's origin, which is added last.
TopoDS_Shape createWeld(const QVEDraw3dObject* obj) {
    const auto* weld = static_cast<const QVEDraw3dWeld*>(obj);
    TopoDS_Shape shape;
    if (weld->m_type == 1) {
        try {
            shape = createWeldSection(obj);
        } catch (const Standard_Failure&) {
            qDebug().nospace() << "createWeld(Id=" << obj->m_id << "): Exception";
            shape.Nullify();
        }
    }
    const QVEDraw3dVector& o = weld->m_origin;
    return translateShapeIfMoved(shape, gp_Vec(o.x, o.y, o.z));
}
