/*
 * Builds the probe's frame from coloured boxes and one cylinder. The two probe points are fixed
 * numbers taken from the unmoved frame, so a change to the beam or the base plate means changing
 * them too.
 */
#include "probe_scene.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

namespace {

Quantity_Color rgb(int r, int g, int b) {
    // The values are given as sRGB: 0xd2 becomes 210 / 255 = 0.824.
    return Quantity_Color(r / 255.0, g / 255.0, b / 255.0, Quantity_TOC_sRGB);
}

TopoDS_Shape box(double x, double y, double z, double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

} // namespace

Quantity_Color probeBeamColour() {
    return rgb(0xd2, 0x69, 0x1e);
}

gp_Pnt probeBeamCentre() {
    // The middle of the "Riegel" box: x = -0.15 + 5.3 / 2, y = -0.2 + 0.4 / 2, z = 3.0 + 0.45 / 2.
    return gp_Pnt(2.5, 0.0, 3.225);
}

gp_Pnt probeBasePlatePoint() {
    // Within the plate's -0.4..0.4 but clear of the column, which ends at -0.15.
    return gp_Pnt(-0.3, -0.3, -0.04);
}

std::vector<ProbePart> probeFrame(double dx, double dy, double dz) {
    std::vector<ProbePart> parts = {
        {"Stütze links", box(dx - 0.15, dy - 0.15, dz, 0.3, 0.3, 3.0), rgb(0x6b, 0x8e, 0x23)},
        {"Stütze rechts", box(dx + 4.85, dy - 0.15, dz, 0.3, 0.3, 3.0), rgb(0x2e, 0x8b, 0x8b)},
        {"Riegel", box(dx - 0.15, dy - 0.2, dz + 3.0, 5.3, 0.4, 0.45), probeBeamColour()},
        {"Fußplatte", box(dx - 0.4, dy - 0.4, dz - 0.04, 0.8, 0.8, 0.04), rgb(0x70, 0x80, 0x90)},
        {"Schraube",
         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(dx + 0.25, dy + 0.25, dz - 0.1), gp::DZ()), 0.03,
                                  0.2)
             .Shape(),
         rgb(0xff, 0xd7, 0x00)},
    };
    return parts;
}
