// Plates of varying thickness and haunched beams: a lower and an upper
// outline joined by side faces and sewn into a solid.
#include "membershapes.h"
#include "shapefaces.h"

#include "draw3d/classes.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFill.hxx>
#include <BRepLib.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <QDebug>

#include <memory>
#include <vector>

namespace {

gp_Pnt pnt(const QVEDraw3dVector& v) {
    return gp_Pnt(v.x, v.y, v.z);
}

gp_Vec vec(const QVEDraw3dVector& v) {
    return gp_Vec(v.x, v.y, v.z);
}

// The end points and edge descriptions of both outlines, index by index.
struct Outlines {
    const char* builder;
    // Plates close their side polygons lower i, upper i, upper n, lower n;
    // beams lower i, lower n, upper n, upper i.
    bool plateOrder;
    std::vector<gp_Pnt> lower, upper;
    std::vector<const QVEDraw3dEdge*> lowerEdge, upperEdge;
    gp_Vec lowerOrigin, upperOrigin;
};

bool isArc(const QVEDraw3dEdge* edge) {
    return edge && edge->m_type == QVEDraw3dEdge::Arc;
}

void sideMissing(const Outlines& o, size_t i) {
    qDebug().noquote() << (QString(o.builder) + ": Seitenflaeche") << int(i)
                       << "kann nicht erzeugt werden";
}

// The planar polygon side, when it can be had: true when the side is done
// (added, or left open after a failure that is no warping).
bool addPolygonSide(BRepBuilderAPI_Sewing& sewing, const Outlines& o, size_t i, size_t n) {
    BRepBuilderAPI_MakePolygon polygon;
    if (o.plateOrder) {
        polygon.Add(o.lower[i]);
        polygon.Add(o.upper[i]);
        polygon.Add(o.upper[n]);
        polygon.Add(o.lower[n]);
    } else {
        polygon.Add(o.lower[i]);
        polygon.Add(o.lower[n]);
        polygon.Add(o.upper[n]);
        polygon.Add(o.upper[i]);
    }
    polygon.Close();
    if (!polygon.IsDone()) return false;
    BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_False);
    if (face.IsDone()) {
        sewing.Add(face.Face());
        return true;
    }
    if (face.Error() == BRepBuilderAPI_NotPlanar) return false;
    sideMissing(o, i);
    return true;
}

// A curved or twisted side on a plate surface.
void addPlateSide(BRepBuilderAPI_Sewing& sewing, const Outlines& o, size_t i, size_t n,
                  const TopoDS_Edge& lowerEdge, const TopoDS_Edge& upperEdge) {
    if (isArc(o.lowerEdge[i]) || isArc(o.upperEdge[i])) {
        // The plate face lies on the plate's initial surface, a plane, which
        // cannot carry a circular side: the solid would be lost. An arc side
        // is the ruled surface between its lower and upper edge.
        const TopoDS_Face face = BRepFill::Face(lowerEdge, upperEdge);
        if (face.IsNull())
            sideMissing(o, i);
        else
            sewing.Add(face);
        return;
    }
    BRepBuilderAPI_MakeWire wire;
    wire.Add(lowerEdge);
    if (o.plateOrder) {
        wire.Add(makeLineEdge(o.upper[n], o.lower[n]));
        wire.Add(upperEdge);
        wire.Add(makeLineEdge(o.lower[i], o.upper[i]));
    } else {
        wire.Add(makeLineEdge(o.lower[n], o.upper[n]));
        wire.Add(upperEdge);
        wire.Add(makeLineEdge(o.upper[i], o.lower[i]));
    }
    const TopoDS_Face face = wire.IsDone() ? _createPlateFaceFromWire(wire.Wire()) : TopoDS_Face();

    if (face.IsNull())
        sideMissing(o, i);
    else
        sewing.Add(face);
}

void addCap(BRepBuilderAPI_Sewing& sewing, BRepBuilderAPI_MakeWire& wire, const Outlines& o,
            const char* which) {
    const TopoDS_Wire w = wire.IsDone() ? wire.Wire() : TopoDS_Wire();
    if (w.IsNull()) {
        qDebug().noquote() << QString("%1: wire%2 IsNull").arg(o.builder, which);
        return;
    }
    const TopoDS_Face face = _createFaceFromWire(w);
    if (face.IsNull())
        qDebug().noquote() << QString("%1: face%2 kann nicht erzeugt werden").arg(o.builder, which);
    else
        sewing.Add(face);
}

TopoDS_Shape sewOutlines(const Outlines& o) {
    BRepBuilderAPI_Sewing sewing(1e-6, Standard_True, Standard_True, Standard_True, Standard_False);
    BRepBuilderAPI_MakeWire lowerWire, upperWire;
    const size_t count = o.lower.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t n = i + 1 < count ? i + 1 : 0;
        const TopoDS_Edge lowerEdge =
            makeEdge(o.lower[i], o.lower[n], o.lowerEdge[i], o.lowerOrigin);
        const TopoDS_Edge upperEdge =
            makeEdge(o.upper[i], o.upper[n], o.upperEdge[i], o.upperOrigin);
        lowerWire.Add(lowerEdge);
        upperWire.Add(upperEdge);
        // A plate's straight sides are straight on both outlines; a beam
        // side is plain only where neither outline describes the edge.
        const bool plain = o.plateOrder ? !isArc(o.lowerEdge[i]) && !isArc(o.upperEdge[i])
                                        : !o.lowerEdge[i] && !o.upperEdge[i];
        if (plain && addPolygonSide(sewing, o, i, n)) continue;
        addPlateSide(sewing, o, i, n, lowerEdge, upperEdge);
    }
    addCap(sewing, lowerWire, o, "0");
    addCap(sewing, upperWire, o, "1");
    sewing.Perform();
    BRepBuilderAPI_MakeSolid maker;
    for (TopExp_Explorer it(sewing.SewedShape(), TopAbs_SHELL); it.More(); it.Next())
        maker.Add(TopoDS::Shell(it.Current()));
    TopoDS_Solid solid = maker.Solid();
    // The outlines may run either way round: a closed solid is turned
    // outwards, or cut tools and volumes would see it inside out.
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

void exceptionLine(const char* builder, const QVEDraw3dObject* obj) {
    qDebug().nospace() << builder << "(Id=" << obj->m_id << "): Exception";
}

} // namespace

TopoDS_Shape createShapeFromPlate(const QVEDraw3dObject* obj) {
    const auto* plate = static_cast<const QVEDraw3dPlate*>(obj);
    const auto& points = plate->m_geometry.m_points;
    if (points.size() < 3) return TopoDS_Shape();
    try {
        QVEDraw3dThicknessPoint tp[3];
        plate->thicknessPoints(tp[0], tp[1], tp[2]);
        gp_Pnt p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = gp_Pnt(tp[i].x, tp[i].y, tp[i].z);
        const gp_Vec normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        const double length = normal.Magnitude();
        const double k = length > 0.0 ? 1.0 / length : 0.0;
        const gp_Vec v = vec(plate->m_vector);
        const gp_Vec origin = vec(plate->m_origin);
        // Thickness and position factor are linear over the plane of the
        // reference triangle: its area coordinates weigh the three values.
        auto shiftedPair = [&](const gp_Pnt& x, gp_Pnt& lower, gp_Pnt& upper) {
            const double w[3] = {signedNormalLength(x, p[1], p[2], normal, k),
                                 signedNormalLength(p[0], x, p[2], normal, k),
                                 signedNormalLength(p[0], p[1], x, normal, k)};
            double t = 0.0, f = 0.0;
            for (int i = 0; i < 3; ++i) {
                t += w[i] * tp[i].thickness;
                f += w[i] * tp[i].ratio;
            }
            lower = x.Translated(-t * f * v);
            upper = x.Translated(t * (1.0 - f) * v);
        };

        Outlines o{"createShapeFromPlate", true, {}, {}, {}, {}, origin, origin};
        const size_t count = points.size();
        o.lower.resize(count);
        o.upper.resize(count);
        o.lowerEdge.assign(count, nullptr);
        o.upperEdge.assign(count, nullptr);
        std::vector<std::unique_ptr<QVEDraw3dEdge>> arcs;
        for (size_t i = 0; i < count; ++i) {
            shiftedPair(pnt(points[i]).Translated(origin), o.lower[i], o.upper[i]);
            const QVEDraw3dEdge* edge = findEdge(plate->m_geometry.m_edges, int32_t(i));
            QVEDraw3dVector m;
            if (!isArc(edge) || !edge->arcPoint(m)) continue;
            // The arc point is stored without "origin" (makeEdge adds it);
            // its thickness is read where it lies, with the origin, as for
            // the corners, so that the side stays on the same linear field.
            gp_Pnt lower, upper;
            shiftedPair(pnt(m).Translated(origin), lower, upper);
            lower.Translate(-origin);
            upper.Translate(-origin);
            for (const gp_Pnt* q : {&lower, &upper}) {
                auto arc = std::make_unique<QVEDraw3dEdge>(QVEDraw3dEdge::Arc, int32_t(i));
                arc->setArcPoint(QVEDraw3dVector(q->X(), q->Y(), q->Z()));
                (q == &lower ? o.lowerEdge : o.upperEdge)[i] = arc.get();
                arcs.push_back(std::move(arc));
            }
        }
        return sewOutlines(o);
    } catch (const Standard_Failure&) {
        exceptionLine("createShapeFromPlate", obj);
    }
    return TopoDS_Shape();
}

TopoDS_Shape createShapeFromHaunchedBeam(const QVEDraw3dObject* obj) {
    const auto* beam = static_cast<const QVEDraw3dHaunchedBeam*>(obj);
    const auto& points0 = beam->m_polygon0.m_points;
    const auto& points1 = beam->m_polygon1.m_points;
    if (points0.size() < 3) return TopoDS_Shape();
    // Outline 1 is read by the indices of outline 0.
    if (points1.size() < points0.size()) {
        exceptionLine("createShapeFromHaunchedBeam", obj);
        return TopoDS_Shape();
    }
    try {
        const gp_Vec origin = vec(beam->m_origin);
        const gp_Vec upperOrigin = origin + vec(beam->m_vector);
        Outlines o{"createShapeFromHaunchedBeam", false, {}, {}, {}, {}, origin, upperOrigin};
        for (size_t i = 0; i < points0.size(); ++i) {
            o.lower.push_back(pnt(points0[i]).Translated(origin));
            o.upper.push_back(pnt(points1[i]).Translated(upperOrigin));
            o.lowerEdge.push_back(findEdge(beam->m_polygon0.m_edges, int32_t(i)));
            o.upperEdge.push_back(findEdge(beam->m_polygon1.m_edges, int32_t(i)));
        }
        return sewOutlines(o);
    } catch (const Standard_Failure&) {
        exceptionLine("createShapeFromHaunchedBeam", obj);
    }
    return TopoDS_Shape();
}
