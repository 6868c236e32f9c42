// Reinforcing mats as their bars: two crossing layers of round bars, the
// whole grid or the part inside a polygonal outline.
#include "membershapes.h"
#include "shapebuilder.h"
#include "shapefaces.h"
#include "shapeoperations.h"

#include "draw3d/classes.h"

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <QDebug>

namespace {

// Moves by -full (code 1) or -full / 2 (code 2) along one axis.
double alignShift(int code, double full) {
    if (code == 1) return -full;
    if (code == 2) return -full / 2.0;
    // Any other code keeps the start at 0. For full = 3, code 1 spans -3 to 0 and code 2 spans
    // -1.5 to 1.5.
    return 0.0;
}

// A set without bars, or whose bars come out no longer than 0 (no bars
// across them and short overhangs), adds nothing: OpenCASCADE would make a
// cylinder of negative height that breaks whatever measures or shows it.
bool addBars(TopoDS_Builder& builder, TopoDS_Compound& compound, const gp_Pnt& start,
             const gp_Dir& along, double radius, double length, int count, const gp_Vec& pitch) {
    if (count <= 0 || length <= 0.0) return false;
    // One cylinder serves the whole layer; the copies differ only in their location and share its
    // geometry.
    const TopoDS_Shape bar = BRepPrimAPI_MakeCylinder(gp_Ax2(start, along), radius, length).Shape();
    for (int i = 0; i < count; ++i)
        builder.Add(compound, translateShape(bar, pitch * double(i)));
    return true;
}

gp_Vec origin(const QVEDraw3dObject* obj) {
    const QVEDraw3dVector& o = static_cast<const QVEDraw3dPart*>(obj)->m_origin;
    return gp_Vec(o.x, o.y, o.z);
}

} // namespace

// Builds the bars aligned about the local origin; both callers add m_origin afterwards. The
// thickness is written only once the parameters could be read.
TopoDS_Shape createReinforcingMatBars(const QVEDraw3dObject* obj, double& thickness) {
    QVEDraw3dMatParams p;
    if (!static_cast<const QVEDraw3dReinforcingMat*>(obj)->parameters(p)) return TopoDS_Shape();
    const double k = p.real6;
    const double s1 = p.reals[0], s2 = p.reals[1], o1 = p.reals[2], o2 = p.reals[3];
    const int n1 = p.int2, n2 = p.int3;
    const double r1 = k * p.reals[4] / 2.0, r2 = k * p.reals[5] / 2.0;
    // Bars of one layer must span the other layer, so l1 depends on n2 and s2. With k = 1, n2 = 4,
    // s2 = 0.15 and o2 = 0.05 it is 3 * 0.15 + 0.1 = 0.55. A count of 0 can make it negative,
    // which addBars rejects.
    const double l1 = k * ((n2 - 1) * s2 + 2.0 * o2);
    const double l2 = k * ((n1 - 1) * s1 + 2.0 * o1);
    const double total = 2.0 * (r1 + r2);
    thickness = total;

    double z1, z2, bottom;
    // Bit 0 puts the first layer on top; the layers touch at height "bottom". For r1 = 5 and r2 =
    // 4 the axes lie at z1 = 13 and z2 = 4 with contact at 8, otherwise at 5 and 14 with contact
    // at 10.
    if (p.int0 & 1) {
        z1 = 2.0 * r2 + r1;
        z2 = r2;
        bottom = 2.0 * r2;
    } else {
        z1 = r1;
        z2 = 2.0 * r1 + r2;
        bottom = 2.0 * r1;
    }
    const int code = p.int1;
    const int zCode = code & 0xF;
    double dz = 0.0;
    if (zCode == 1) dz = -total;
    if (zCode == 2) dz = -total / 2.0;
    // Code 3 brings the contact plane between the layers to z = 0.
    if (zCode == 3) dz = -bottom;
    // One hex digit per axis, z lowest, then x, then y. The x extent is l2 because the second
    // layer's bars run along x. Code 0x121 gives (-l2 / 2, -l1, -total).
    const gp_Vec shift(alignShift((code >> 4) & 0xF, l2), alignShift((code >> 8) & 0xF, l1), dz);

    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const bool first = addBars(builder, compound, gp_Pnt(k * o1, 0.0, z1).Translated(shift),
                               gp_Dir(0, 1, 0), r1, l1, n1, gp_Vec(k * s1, 0.0, 0.0));
    const bool second = addBars(builder, compound, gp_Pnt(0.0, k * o2, z2).Translated(shift),
                                gp_Dir(1, 0, 0), r2, l2, n2, gp_Vec(0.0, k * s2, 0.0));
    // An empty compound is not null, so a mat without bars has to be reported explicitly.
    if (!first && !second) return TopoDS_Shape();
    return compound;
}

TopoDS_Shape createReinforcingMat(const QVEDraw3dObject* obj) {
    TopoDS_Shape shape;
    if (static_cast<const QVEDraw3dReinforcingMat*>(obj)->m_type == 1) {
        try {
            double thickness = 0.0;
            shape = createReinforcingMatBars(obj, thickness);
        } catch (const Standard_Failure&) {
            qDebug().nospace() << "createReinforcingMat(Id=" << obj->m_id << "): Exception";
            shape.Nullify();
        }
    }
    return translateShapeIfMoved(shape, origin(obj));
}

TopoDS_Shape createReinforcingMatPolygon(const QVEDraw3dObject* obj) {
    const auto* mat = static_cast<const QVEDraw3dReinforcingMatPolygon*>(obj);
    TopoDS_Shape shape;
    try {
        double thickness = 1.0;
        if (mat->m_type == 1) shape = createReinforcingMatBars(obj, thickness);
        if (!shape.IsNull()) {
            // The outline 2T below the mat, swept 4T up: a slab around it.
            const TopoDS_Face face =
                _createFaceFromQVEWire(mat->m_geometry, gp_Vec(0.0, 0.0, -2.0 * thickness));
            // The outline is applied before m_origin is added, so it shares the frame of the
            // aligned bars. These lie within -T to T for every z code, so the slab trims them only
            // sideways. Without a face the full grid is kept.
            if (!face.IsNull()) {
                const TopoDS_Shape slab =
                    BRepPrimAPI_MakePrism(face, gp_Vec(0.0, 0.0, 4.0 * thickness), Standard_False,
                                          Standard_True)
                        .Shape();
                if (!slab.IsNull()) shape = commonShape(shape, slab);
            }
        }
    } catch (const Standard_Failure&) {
        qDebug().nospace() << "createReinforcingMatPolygon(Id=" << obj->m_id << "): Exception";
    }
    return translateShapeIfMoved(shape, origin(obj));
}
