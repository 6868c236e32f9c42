// The probe's fixed scene: a small steel frame (two columns, a beam, a base
// plate, a bolt), each part in its own colour, built from OpenCASCADE
// primitives. Units are metres.
#pragma once
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

struct ProbePart {
    const char* name;
    TopoDS_Shape shape;
    Quantity_Color colour;
};

// The frame, moved by (dx, dy, dz).
std::vector<ProbePart> probeFrame(double dx = 0, double dy = 0, double dz = 0);
// The centre of the beam of an unmoved frame.
gp_Pnt probeBeamCentre();
// A point on the underside of the base plate, on the side x < 0.
gp_Pnt probeBasePlatePoint();
// The beam's colour.
Quantity_Color probeBeamColour();
