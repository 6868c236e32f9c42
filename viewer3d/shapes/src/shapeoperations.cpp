// Moves, turns, grids of copies, fillets and chamfers.
#include "shapeoperations.h"

#include <AIS_Shape.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <gp_Ax1.hxx>

#include <QDebug>

#include <exception>

namespace {

// Moves, turns and multiplies finished shapes and rounds or bevels their edges. Moves and turns go
// through one helper that does not ask for copied geometry, so a rigidly moved result shares its
// geometry with the source and differs in its location. The grid functions build on the
// translation and add their copies to a compound that the caller has already made. Fillets and
// chamfers turn exceptions into a logged message and a null shape, which the item variants pass
// straight on to the displayed item.
TopoDS_Shape transformed(const TopoDS_Shape& shape, const gp_Trsf& t) {
    BRepBuilderAPI_Transform transform(shape, t, Standard_False);
    return transform.ModifiedShape(shape);
}

using Offset = gp_Vec (*)(double u, double w);

// Adds outer times inner copies, the inner offset running fastest. With a = 1, b = 2, outer 2 and
// inner 3 the offsets (u, w) are (0,0), (0,2), (0,4), (1,0), (1,2), (1,4). A null shape leaves
// both the compound and running untouched.
void addShapeGrid(TopoDS_Builder& builder, TopoDS_Shape& compound, double& running,
                  double increment, const TopoDS_Shape& shape, double a, double b, int outer,
                  int inner, Offset offset) {
    if (shape.IsNull()) return;
    // Running sums, as the copies have always been placed.
    double u = 0.0;
    for (int i = 0; i < outer; ++i) {
        double w = 0.0;
        for (int j = 0; j < inner; ++j) {
            builder.Add(compound, translateShape(shape, offset(u, w)));
            w += b;
        }
        u += a;
    }
    // Once per call, not per copy, and also when a count of 0 added nothing.
    running += increment;
}

} // namespace

TopoDS_Shape translateShape(const TopoDS_Shape& shape, const gp_Vec& v) {
    gp_Trsf t;
    t.SetTranslation(v);
    return transformed(shape, t);
}

TopoDS_Shape translateShapeIfMoved(const TopoDS_Shape& shape, const gp_Vec& v) {
    // The comparison is exact, so even a tiny offset creates a new location. The null test lets
    // callers pass on a shape that failed to build.
    if (shape.IsNull() || (v.X() == 0.0 && v.Y() == 0.0 && v.Z() == 0.0)) return shape;
    return translateShape(shape, v);
}

TopoDS_Shape rotateShape(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& dir,
                         double angle) {
    // The angle is in radians. Only an exact 0 returns the shape itself; a full turn of 2 pi still
    // gives it a new location.
    if (angle == 0.0) return shape;
    gp_Trsf t;
    t.SetRotation(gp_Ax1(point, dir), angle);
    return transformed(shape, t);
}

void addShapeGridYZ(TopoDS_Builder& builder, TopoDS_Shape& compound, double& running,
                    double increment, const TopoDS_Shape& shape, double a, double b, int outer,
                    int inner) {
    addShapeGrid(builder, compound, running, increment, shape, a, b, outer, inner,
                 [](double u, double w) { return gp_Vec(0.0, u, w); });
}

void addShapeGridXZ(TopoDS_Builder& builder, TopoDS_Shape& compound, double& running,
                    double increment, const TopoDS_Shape& shape, double a, double b, int outer,
                    int inner) {
    addShapeGrid(builder, compound, running, increment, shape, a, b, outer, inner,
                 [](double u, double w) { return gp_Vec(u, 0.0, w); });
}

TopoDS_Shape filletizeShape(const TopoDS_Shape& shape, double radius) {
    try {
        BRepFilletAPI_MakeFillet fillet(shape, ChFi3d_Rational);
        // The explorer meets an edge once for each face that shares it, so the 12 edges of a box
        // come up 24 times; adding an edge again makes no second fillet.
        for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
            fillet.Add(radius, TopoDS::Edge(it.Current()));
        fillet.Build();
        // Shape() throws if the build failed, for example with a radius too large for the solid;
        // the empty handlers below then lead to the message and the null shape.
        return fillet.Shape();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    qDebug() << "ObjectParser :: filletizeShape : Ausrundung konnte nicht erzeugt werden";
    return TopoDS_Shape();
}

TopoDS_Shape chamferizeShape(const TopoDS_Shape& shape, double distance) {
    try {
        BRepFilletAPI_MakeChamfer chamfer(shape);
        for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
            chamfer.Add(distance, TopoDS::Edge(it.Current()));
        chamfer.Build();
        return chamfer.Shape();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    qDebug() << "ObjectParser :: chamferizeShape : Fase konnte nicht erzeugt werden";
    return TopoDS_Shape();
}

void filletizeShapeItem(const Handle(AIS_Shape) & item, double radius) {
    // SetShape also marks the bounding box for recomputation.
    item->SetShape(filletizeShape(item->Shape(), radius));
}

void chamferizeShapeItem(const Handle(AIS_Shape) & item, double distance) {
    // After a failure the item holds a null shape; its former shape is not kept.
    item->SetShape(chamferizeShape(item->Shape(), distance));
}
