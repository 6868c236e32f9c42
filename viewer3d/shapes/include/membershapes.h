// The members of steel and concrete connections as solids: plates of
// varying thickness, haunched beams, fillet welds, reinforcing mats, hexagon
// bolt sets and support symbols. Each builder returns its shape in the
// object's own frame (placement and cut tools are the caller's); a null
// shape stands for nothing built, and modelling failures give the debug
// line "<builder>(Id=<id>): Exception".
#pragma once
#include <TopoDS_Shape.hxx>

#include <array>

class QVEDraw3dObject;

// Lower and upper outline joined by one side face per edge, sewn into a
// solid. An outline (outline 0 of a beam) of fewer than three points gives
// nothing and no message; a beam whose outline 1 is shorter than outline 0
// gives nothing and the exception line.
TopoDS_Shape createShapeFromPlate(const QVEDraw3dObject* obj);
TopoDS_Shape createShapeFromHaunchedBeam(const QVEDraw3dObject* obj);

// The seam prism of a kind-1 weld moved to "origin"; other kinds and
// missing parameter arrays give nothing and no message.
TopoDS_Shape createWeld(const QVEDraw3dObject* obj);
TopoDS_Shape createWeldSection(const QVEDraw3dObject* obj);

// The two bar sets of a kind-1 mat (unplaced), and its total thickness.
TopoDS_Shape createReinforcingMatBars(const QVEDraw3dObject* obj, double& thickness);
// The bar compound moved to "origin".
TopoDS_Shape createReinforcingMat(const QVEDraw3dObject* obj);
// The same clipped to the outline (a slab from -2T to +2T); an outline
// without face leaves the grid unclipped.
TopoDS_Shape createReinforcingMatPolygon(const QVEDraw3dObject* obj);

// The bolt laid along x with its reference point at x = 0; equal parameter
// sets (both integers equal, every real within 1e-5) share one geometry,
// kept for the whole run.
TopoDS_Shape createBoltGeometry(const QVEDraw3dObject* obj);
// The geometry turned from (1, 0, 0) onto "dir" and moved to "origin".
TopoDS_Shape createBolt(const QVEDraw3dObject* obj);
// Parameter sets held by the bolt cache.
int boltCacheSize();

// The placed support symbol of a mounting.
TopoDS_Shape createMounting(const QVEDraw3dObject* obj);
// The symbol in its own frame: taken from the cache of sign patterns when
// the bedding (value 6) is zero, else built.
TopoDS_Shape makeMountingSymbol(const std::array<double, 7>& values, int flags);
TopoDS_Shape buildMountingSymbol(const std::array<double, 7>& values, int flags);
