// Support symbols of mountings: per degree of freedom a free, elastic
// (separate posts, slabs or discs) or rigid (one block or roller) form,
// stacked along -x from the supported point.
#include "membershapes.h"
#include "shapeoperations.h"

#include "draw3d/classes.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Models a support symbol from seven spring values and places it at the mounting's origin.
// createMounting permutes the values so that the symbol can be built along x, gets it from
// makeMountingSymbol, then turns and moves it. buildMountingSymbol calls the part builders in a
// fixed order, and they hand the running x position on through Symbol::v; a changed order or
// advance shifts everything after it. Symbols without bedding are cached by the forms of their
// springs, not by their stiffness.
constexpr double kZero = 0.00001;
constexpr double kPi = std::numbers::pi;

// The values serve as base-3 digits of the cache index, so they must stay 0 to 2.
enum Form { Free = 0, Rigid = 1, Elastic = 2 };

// Only the sign counts: -1 is Rigid, 250 is Elastic, and 0.000005 falls within the tolerance and
// is Free.
Form form(double v) {
    if (std::fabs(v) <= kZero) return Free;
    return v < 0.0 ? Rigid : Elastic;
}

TopoDS_Shape box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// Half-cylinders and the ball joint lie on the +x side of their axis,
// towards the supported point.
TopoDS_Shape halfCylinder(const gp_Pnt& start, const gp_Dir& along, const gp_Dir& xdir,
                          double radius, double length) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(start, along, xdir), radius, length, kPi).Shape();
}

// The symbol under construction: the compound and the running position.
struct Symbol {
    TopoDS_Builder builder;
    TopoDS_Compound compound;
    // Starts at the supported point and falls as parts are stacked towards -x.
    double v = 0.0;

    Symbol() { builder.MakeCompound(compound); }
    void add(const TopoDS_Shape& s) { builder.Add(compound, s); }
    // count copies moved by step each.
    void row(const TopoDS_Shape& s, const gp_Vec& step, int count) {
        for (int i = 0; i < count; ++i)
            add(translateShape(s, step * double(i)));
    }
    void gridYZ(const TopoDS_Shape& s, double a, double b, int outer, int inner, double advance) {
        // The grid helper adds advance to v once, after all copies, so a negative value moves on
        // along -x.
        addShapeGridYZ(builder, compound, v, advance, s, a, b, outer, inner);
    }
};

// The plate stands across axis d (0 = x, 1 = y, 2 = z). Five posts fill the same width as the
// rigid plate: 4 * 0.1696 + 0.1216 = 0.8.
void basePlate(Symbol& s, Form bedding, int d) {
    const double pitch = 0.1696, post = 0.1216;
    const bool elastic = bedding == Elastic;
    const double v = s.v;
    switch (d) {
    case 0:
        if (elastic)
            s.gridYZ(box(v - 0.06, -0.4, -0.4, v, -0.4 + post, -0.4 + post), pitch, pitch, 5, 5,
                     -0.06);
        else {
            s.add(box(v - 0.06, -0.4, -0.4, v, 0.4, 0.4));
            s.v -= 0.06;
        }
        break;
    case 1:
        if (elastic)
            addShapeGridXZ(s.builder, s.compound, s.v, 0.0,
                           box(v - 0.4, -0.03, -0.4, v - 0.4 + post, 0.03, -0.4 + post), pitch,
                           pitch, 5, 5);
        else
            s.add(box(v - 0.4, -0.03, -0.4, v + 0.4, 0.03, 0.4));
        break;
    case 2:
        if (elastic) {
            const TopoDS_Shape p = box(v - 0.4, -0.4, -0.03, v - 0.4 + post, -0.4 + post, 0.03);
            for (int i = 0; i < 5; ++i)
                s.row(translateShape(p, gp_Vec(i * pitch, 0.0, 0.0)), gp_Vec(0.0, pitch, 0.0), 5);
        } else {
            s.add(box(v - 0.4, -0.4, -0.03, v + 0.4, 0.4, 0.03));
            s.v -= 0.06;
        }
        break;
    default:
        break;
    }
}

// The pieces reach 0.15 back, but the posts and the block advance v by only 0.07. The overlap of
// 0.08 keeps their corners in contact with a hinge whose rounded top curves away from v. The pin
// appears only when both other rotations are held; a flat field follows it, so it advances by its
// full length.
void axialRotation(Symbol& s, Form c3, bool pin) {
    const double v = s.v;
    if (c3 == Elastic) {
        s.gridYZ(box(v - 0.15, -0.1, -0.1, v, -0.025, -0.025), 0.125, 0.125, 2, 2, -0.07);
    } else if (c3 == Rigid) {
        s.add(box(v - 0.15, -0.1, -0.1, v, 0.1, 0.1));
        s.v -= 0.07;
    } else if (pin) {
        s.add(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(v, 0, 0), gp_Dir(-1, 0, 0)), 0.07, 0.15)
                  .Shape());
        s.v -= 0.15;
    }
}

// A 0.5 x 0.5 field from v - 0.2 to v: posts, slabs along y or z, or one
// block, by the forms across y (a) and across z (b).
void field(Symbol& s, Form a, Form b) {
    // Five strips end flush with the block: 4 * 0.106 + 0.076 = 0.5.
    const double v = s.v, lo = -0.25, hi = 0.25, w = 0.076, pitch = 0.106;
    if (a == Elastic && b == Elastic)
        s.gridYZ(box(v - 0.2, lo, lo, v, lo + w, lo + w), pitch, pitch, 5, 5, -0.2);
    else if (a == Elastic)
        s.gridYZ(box(v - 0.2, lo, lo, v, lo + w, hi), pitch, 0.0, 5, 1, -0.2);
    else if (b == Elastic)
        s.gridYZ(box(v - 0.2, lo, lo, v, hi, lo + w), 0.0, pitch, 1, 5, -0.2);
    else {
        // Callers pass no Free form, so both directions are rigid here.
        s.add(box(v - 0.2, lo, lo, v, hi, hi));
        s.v -= 0.2;
    }
}

// Rotations about y and z.
void hinge(Symbol& s, Form c4, Form c5) {
    const double v = s.v, disc = 0.076, pitch = 0.106;
    // With both rotations held nothing may turn, so a flat field replaces the rounded joint.
    if (c4 != Free && c5 != Free) {
        field(s, c4, c5);
    } else if (c4 != Free) {
        const gp_Pnt start(v - 0.25, 0.0, 0.25);
        // The half turn starts at xdir and sweeps towards along x xdir, which is +x here.
        // Reversing just one of the two would put the round side at -x. The cylinder's axis is z,
        // the rotation left free.
        const gp_Dir along(0, 0, -1), xdir(0, 1, 0);
        if (c4 == Elastic)
            s.row(halfCylinder(start, along, xdir, 0.25, disc), gp_Vec(0, 0, -pitch), 5);
        else
            s.add(halfCylinder(start, along, xdir, 0.25, 0.5));
        s.v -= 0.25;
    } else if (c5 != Free) {
        const gp_Pnt start(v - 0.25, 0.25, 0.0);
        const gp_Dir along(0, -1, 0), xdir(0, 0, -1);
        if (c5 == Elastic)
            s.row(halfCylinder(start, along, xdir, 0.25, disc), gp_Vec(0, -pitch, 0), 5);
        else
            s.add(halfCylinder(start, along, xdir, 0.25, 0.5));
        s.v -= 0.25;
    } else {
        // With both rotations free a half ball is used; its axes obey the same rule, so it touches
        // v with its round side.
        const gp_Ax2 axes(gp_Pnt(v - 0.25, 0.0, 0.0), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1));
        s.add(BRepPrimAPI_MakeSphere(axes, 0.25, kPi).Shape());
        s.v -= 0.25;
    }
}

// Translations across the axis: c1 along y, c2 along z.
void rollers(Symbol& s, Form c1, Form c2) {
    const double v = s.v, disc = 0.076, pitch = 0.106;
    if (c1 != Free && c2 != Free) {
        field(s, c1, c2);
        return;
    }
    if (c1 == Free && c2 == Free) {
        for (double y : {-0.15, 0.15})
            for (double z : {-0.15, 0.15})
                s.add(BRepPrimAPI_MakeSphere(gp_Pnt(v - 0.1, y, z), 0.1).Shape());
        s.v -= 0.2;
        return;
    }
    // The rollers lie along the held direction and so roll in the free one: with c2 held their
    // axes run along z and they roll along y.
    const bool alongZ = c2 != Free;
    const Form f = alongZ ? c2 : c1;
    const gp_Dir along = alongZ ? gp_Dir(0, 0, -1) : gp_Dir(0, -1, 0);
    for (double side : {-0.15, 0.15}) {
        const gp_Pnt start = alongZ ? gp_Pnt(v - 0.1, side, 0.25) : gp_Pnt(v - 0.1, 0.25, side);
        if (f == Elastic)
            s.row(BRepPrimAPI_MakeCylinder(gp_Ax2(start, along), 0.1, disc).Shape(),
                  gp_Vec(along) * pitch, 5);
        else
            s.add(BRepPrimAPI_MakeCylinder(gp_Ax2(start, along), 0.1, 0.5).Shape());
    }
    s.v -= 0.2;
}

void axialTranslation(Symbol& s, Form c0) {
    const double v = s.v;
    if (c0 == Elastic) {
        // Three plates of 0.02 at a pitch of 0.035 occupy 2 * 0.035 + 0.02 = 0.09, the advance
        // below.
        s.row(box(v - 0.02, -0.3, -0.3, v, 0.3, 0.3), gp_Vec(-0.035, 0, 0), 3);
        s.v -= 0.09;
    } else if (c0 == Rigid) {
        s.add(box(v - 0.045, -0.3, -0.3, v, 0.3, 0.3));
        s.v -= 0.045;
    }
}

// 3^7 slots by sign pattern; only patterns with a zero bedding are kept,
// so the first 729 are ever filled.
constexpr int kSlots = 2187;

// Without memory for the table the symbols are built every time.
std::vector<TopoDS_Shape>* makeSymbolCache() {
    try {
        return new std::vector<TopoDS_Shape>(kSlots);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The vector is never resized after its creation on the first call, so the pointer stays valid
// between calls.
TopoDS_Shape* symbolCache() {
    static std::unique_ptr<std::vector<TopoDS_Shape>> slots(makeSymbolCache());
    return slots ? slots->data() : nullptr;
}

} // namespace

TopoDS_Shape buildMountingSymbol(const std::array<double, 7>& c, int flags) {
    Symbol s;
    if (form(c[6]) != Free) basePlate(s, form(c[6]), (flags >> 4) & 0xF);
    axialRotation(s, form(c[3]), form(c[4]) != Free && form(c[5]) != Free);
    hinge(s, form(c[4]), form(c[5]));
    rollers(s, form(c[1]), form(c[2]));
    axialTranslation(s, form(c[0]));
    return s.compound;
}

TopoDS_Shape makeMountingSymbol(const std::array<double, 7>& c, int flags) {
    TopoDS_Shape* cache = symbolCache();
    // The index covers neither the bedding's form nor the plate axis in flags, so symbols with
    // bedding bypass the cache. Without bedding, flags have no effect on the symbol.
    if (!cache || form(c[6]) != Free) return buildMountingSymbol(c, flags);
    // c[0] is the lowest base-3 digit. Rigid c[0] and Elastic c[2] with the rest Free give 1 + 2 *
    // 9 = 19; the largest index is 728.
    int index = 0;
    for (int k = 5; k >= 0; --k)
        index = index * 3 + int(form(c[k]));
    if (cache[index].IsNull()) cache[index] = buildMountingSymbol(c, flags);
    return cache[index];
}

TopoDS_Shape createMounting(const QVEDraw3dObject* obj) {
    const auto* mounting = static_cast<const QVEDraw3dMounting*>(obj);
    std::array<double, 7> c = mounting->m_spring;
    const int flags = mounting->m_mountingFlags;
    const int orientation = flags & 0xF;
    int d = (flags >> 4) & 0xF;
    gp_Dir turnAxis(0, 0, 1);
    double turn = 0.0;
    if (orientation == 1) {
        // The symbol's x axis stands for the global y axis here, so translations and rotations
        // swap in step. The turn by -90 degrees about z later carries -x to +y and the symbol's y
        // back to global x.
        std::swap(c[0], c[1]);
        std::swap(c[3], c[4]);
        // The plate axis follows the same swap; z is unaffected.
        d = d == 0 ? 1 : d == 1 ? 0 : d;
        turn = -kPi / 2.0;
    } else if (orientation == 2) {
        std::swap(c[0], c[2]);
        std::swap(c[3], c[5]);
        d = d == 0 ? 2 : d == 2 ? 0 : d;
        turnAxis = gp_Dir(0, 1, 0);
        turn = kPi / 2.0;
    }
    // The remapped axis replaces bits 4 to 7 and the other flags stay: 0x01 becomes 0x11.
    TopoDS_Shape shape = makeMountingSymbol(c, (flags & ~0xF0) | (d << 4));
    const gp_Pnt centre(0, 0, 0);
    // The flip to the +x side must come before the orientation turn. A symbol already turned to
    // stand along +y would stay there under a half turn about y.
    if (flags & 0x10000) shape = rotateShape(shape, centre, gp_Dir(0, 1, 0), kPi);
    shape = rotateShape(shape, centre, turnAxis, turn);
    const QVEDraw3dVector& o = mounting->m_origin;
    return translateShapeIfMoved(shape, gp_Vec(o.x, o.y, o.z));
}
