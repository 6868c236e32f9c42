// Hexagon bolt sets: head, washers, shank, thread and nut laid out along x,
// simple (prisms and cylinders) or detailed (thread rings, holes, fillets
// and chamfers), cached by parameter set.
#include "membershapes.h"
#include "shapebuilder.h"
#include "shapeoperations.h"

#include "draw3d/classes.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Quaternion.hxx>

#include <QDebug>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kEps = 0.00001;

bool set(double v) {
    return v > kEps;
}

struct CachedBolt {
    QVEDraw3dBoltParams params;
    TopoDS_Shape geometry;
};

// Lives for the run: every later bolt of a set costs a shape handle. The
// viewer builds its shapes in its GUI thread only.
std::vector<CachedBolt>& boltCache() {
    static std::vector<CachedBolt> cache;
    return cache;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A cylinder on the x axis from x = from.
TopoDS_Shape xCylinder(double from, double radius, double length) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(from, 0.0, 0.0), gp_Dir(1, 0, 0)), radius, length)
        .Shape();
}

TopoDS_Shape turnedAboutX(const TopoDS_Shape& shape, double degrees) {
    if (std::fabs(degrees) <= kEps) return shape;
    return rotateShape(shape, gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), radians(degrees));
}

// The hexagon's corners lie on the circle about the width across flats.
TopoDS_Face hexagon(double rho) {
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < 6; ++i) {
        const double a = radians(60.0 * i);
        polygon.Add(gp_Pnt(0.0, rho * std::cos(a), rho * std::sin(a)));
    }
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
}

void addPart(TopoDS_Builder& builder, TopoDS_Compound& compound, const TopoDS_Shape& part) {
    if (!part.IsNull()) builder.Add(compound, part);
}

// Head or nut of the detailed form: rounded, then its corners bevelled by
// the common part with a chamfered cylinder over the corner circle.
TopoDS_Shape bevelledHexagon(TopoDS_Shape hex, double from, double height, double rho, double flats,
                             bool fillets, double filletRadius) {
    if (fillets) hex = filletizeShape(hex, filletRadius);
    const TopoDS_Shape cylinder = chamferizeShape(xCylinder(from, rho, height), rho - flats / 2.0);
    return commonShape(hex, cylinder);
}

TopoDS_Shape washer(double from, const double* r, bool detailed, bool fillets) {
    TopoDS_Shape w = xCylinder(from, r[5] / 2.0, r[6]);
    if (detailed) {
        w = cutShape(w, xCylinder(from - 0.1 * r[6], r[1] / 2.0, 1.2 * r[6]));
        if (fillets) w = filletizeShape(w, r[16]);
    }
    return w;
}

// The threaded part as rings: a zigzag profile between the outer and the
// root radius, turned about the axis.
TopoDS_Shape threadRings(double t, double s, const double* r) {
    const double radius = r[0] / 2.0;
    const double e = set(r[14]) ? r[14] : 0.0;
    const double length = s - e;
    const double pitch = r[11];
    const double root = radius - r[10];
    const int teeth = std::max(1, int((length - pitch / 2.0) / pitch));
    const double step = (length - pitch / 2.0) / (2.0 * teeth);
    BRepBuilderAPI_MakePolygon profile;
    double x = t;
    profile.Add(gp_Pnt(x, radius, 0.0));
    for (int i = 0; i < teeth; ++i) {
        x += step;
        profile.Add(gp_Pnt(x, root, 0.0));
        x += step;
        profile.Add(gp_Pnt(x, radius, 0.0));
    }
    profile.Add(gp_Pnt(t + s, radius - e, 0.0));
    profile.Add(gp_Pnt(t + s, 0.0, 0.0));
    profile.Add(gp_Pnt(t, 0.0, 0.0));
    profile.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(profile.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(t, 0, 0), gp_Dir(1, 0, 0)),
                                 2.0 * std::numbers::pi)
        .Shape();
}

TopoDS_Shape buildBolt(const QVEDraw3dBoltParams& params) {
    const double* r = params.reals;
    const int flags = params.ints[0];
    const int ref = params.ints[1];
    const bool detailed = flags & 8;
    const bool fillets = detailed && set(r[16]);

    double s = set(r[7]) ? r[7] : 0.0;
    double p = set(r[8]) ? r[8] : 0.0;
    if (flags & 0x10) {
        // The shaft length is the projection beyond the nut: the clamp,
        // washers and nut come on top.
        if (set(r[9])) s += r[9];
        if (r[5] > 0.0 && set(r[6])) {
            if (flags & 1) s += r[6];
            if (set(r[5]) && (flags & 2)) s += r[6];
        }
        if ((flags & 4) && set(r[3])) s += r[3];
    }

    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const double rho = (r[4] / 2.0) / std::cos(radians(30.0));
    double g = 0.0;

    if (r[2] > 0.0) {
        TopoDS_Shape head = BRepPrimAPI_MakePrism(hexagon(rho), gp_Vec(-r[2], 0.0, 0.0)).Shape();
        head = turnedAboutX(head, r[12]);
        if (detailed) head = bevelledHexagon(head, -r[2], r[2] + rho, rho, r[4], fillets, r[16]);
        addPart(builder, compound, head);
        if (ref == 0) g = -r[2];
    }

    double w = 0.0;
    if ((flags & 1) && set(r[5]) && set(r[6])) {
        const TopoDS_Shape part = washer(0.0, r, detailed, fillets);
        if (!part.IsNull()) {
            addPart(builder, compound, part);
            w = r[6];
        }
        s -= r[6];
        p -= r[6];
    }
    if (ref == 2) g = w;

    double t = w;
    if (p > 0.0 && set(r[1])) {
        const TopoDS_Shape shank = xCylinder(w, r[1] / 2.0, p);
        if (!shank.IsNull()) {
            addPart(builder, compound, shank);
            t = w + p;
        }
        s -= p;
    }

    if (s > 0.0 && set(r[0])) {
        const double radius = r[0] / 2.0;
        // A thread shorter than half a pitch (beyond the end chamfer) has no
        // room for a tooth: its profile would run back over the shank.
        const double threadRoom = s - (set(r[14]) ? r[14] : 0.0) - r[11] / 2.0;
        if (detailed && set(r[10]) && set(r[11]) && threadRoom > 0.0) {
            addPart(builder, compound, threadRings(t, s, r));
        } else if (detailed && set(r[14])) {
            addPart(builder, compound,
                    chamferizeShape(xCylinder(t - r[14], radius, s + r[14]), r[14]));
        } else {
            addPart(builder, compound, xCylinder(t, radius, s));
        }
    }

    t = set(r[9]) ? w + r[9] : w;
    if (ref == 7) g = (w + t) / 2.0;
    if (ref == 3) g = t;

    if ((flags & 2) && set(r[5]) && set(r[6])) {
        const TopoDS_Shape part = washer(t, r, detailed, fillets);
        if (!part.IsNull()) {
            addPart(builder, compound, part);
            t += r[6];
        }
    }

    if ((flags & 4) && set(r[3])) {
        if (ref == 4) g = t;
        TopoDS_Shape nut = BRepPrimAPI_MakePrism(hexagon(rho), gp_Vec(r[3], 0.0, 0.0)).Shape();
        nut = turnedAboutX(nut, r[13]);
        if (detailed) {
            nut = cutShape(nut, xCylinder(-0.1 * r[3], r[1] / 2.0, 1.2 * r[3]));
            nut = bevelledHexagon(nut, 0.0, r[3], rho, r[4], fillets, r[16]);
        }
        nut = translateShape(nut, gp_Vec(t, 0.0, 0.0));
        if (!nut.IsNull()) {
            addPart(builder, compound, nut);
            t += r[3];
        }
    } else if (ref == 4) {
        g = t;
    }
    const double f = ref == 5 ? t : g;

    gp_Trsf place;
    bool moved = false;
    if (ref != 1 && std::fabs(f) > kEps) {
        place.SetTranslation(gp_Vec(-f, 0.0, 0.0));
        moved = true;
    }
    if (r[17] != 1.0) {
        gp_Trsf scale;
        scale.SetScale(gp_Pnt(0, 0, 0), r[17]);
        place = scale * place;
        moved = true;
    }
    if (!moved) return compound;
    return BRepBuilderAPI_Transform(compound, place, Standard_False).Shape();
}

} // namespace

int boltCacheSize() {
    return int(boltCache().size());
}

TopoDS_Shape createBoltGeometry(const QVEDraw3dObject* obj) {
    QVEDraw3dBoltParams params;
    if (!static_cast<const QVEDraw3dBolt*>(obj)->parameters(params)) return TopoDS_Shape();
    for (const CachedBolt& entry : boltCache())
        if (QVEDraw3dBolt::sameParameters(entry.params, params, kEps)) return entry.geometry;
    TopoDS_Shape geometry = buildBolt(params);
    if (!geometry.IsNull()) boltCache().push_back({params, geometry});
    return geometry;
}

TopoDS_Shape createBolt(const QVEDraw3dObject* obj) {
    const auto* bolt = static_cast<const QVEDraw3dBolt*>(obj);
    if (bolt->m_type != 1) return TopoDS_Shape();
    TopoDS_Shape geometry;
    try {
        geometry = createBoltGeometry(obj);
        if (geometry.IsNull()) return geometry;
        const QVEDraw3dVector& d = bolt->m_dir;
        const QVEDraw3dVector& o = bolt->m_origin;
        gp_Trsf place;
        bool moved = false;
        if (d.x != 1.0 || d.y != 0.0 || d.z != 0.0) {
            // The shortest turn from the x axis onto the bolt's axis; a
            // zero axis fails here (gp_Dir) and leaves the bolt unplaced.
            const gp_Quaternion turn(gp_Vec(1, 0, 0), gp_Vec(gp_Dir(d.x, d.y, d.z)));
            gp_Trsf rotation;
            rotation.SetRotation(turn);
            place = rotation * place;
            moved = true;
        }
        if (o.x != 0.0 || o.y != 0.0 || o.z != 0.0) {
            gp_Trsf translation;
            translation.SetTranslation(gp_Vec(o.x, o.y, o.z));
            place = translation * place;
            moved = true;
        }
        if (!moved) return geometry;
        return BRepBuilderAPI_Transform(geometry, place, Standard_False).Shape();
    } catch (const Standard_Failure&) {
        qDebug().nospace() << "createBolt(Id=" << obj->m_id << "): Exception";
    }
    return geometry;
}
