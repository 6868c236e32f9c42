// The shape of any drawing object, independent of the object tree: generic
// solids, unions and compounds, half-spaces and extrusions, the Boolean
// operations and the cutting of an object's and its parents' cut tools.
// A null shape stands for nothing built.
#pragma once
#include <TopoDS_Shape.hxx>

class gp_Trsf;
class QVEDraw3dObject;
class QtOcParserContext;

// References, solids, containers and the other kinds by class id, placed
// and cut by the object's own tools. A modelling failure gives a null shape
// and the debug line "createShape(Id=<id>): Exception"; a chain of
// references deeper than a document may nest gives a null shape too.
TopoDS_Shape createShape(const QVEDraw3dObject* obj);
// The shape of any kind in the object's own frame, before its placement
// and cut tools: a reference gives its target's createShape, an assembly
// its union, a half-space its solid; kinds without a builder give none.
TopoDS_Shape createUnplacedShape(const QVEDraw3dObject* obj);
// Box, cylinder or sphere in the object's own frame, not yet placed or cut;
// null for other kinds.
TopoDS_Shape createPrimitiveShape(const QVEDraw3dObject* obj);
// All parts fused; one part is that part's shape; not placed.
TopoDS_Shape createShapeFromUnion(const QVEDraw3dObject* obj);
// All parts' shapes in one compound, not fused; not placed.
TopoDS_Shape createShapeFromCompound(const QVEDraw3dObject* obj);
// The solid on the side of the plane into which "dir" points.
TopoDS_Shape createShapeFromHalfspace(const QVEDraw3dObject* obj);
// The outline's face swept along "vector".
TopoDS_Shape createShapeFromExtrusion(const QVEDraw3dObject* obj);

// Cuts each tool of obj's cut list (built by createShape, moved by the
// placement when given) from shape; stops when the result becomes null.
TopoDS_Shape cutShapeWithTools(const TopoDS_Shape& shape, const QVEDraw3dObject* obj,
                               const gp_Trsf* placement);
// Cuts the tools of every parent on the context, innermost first.
TopoDS_Shape cutShapeWithParentTools(const TopoDS_Shape& shape, const QtOcParserContext* context);

// a - b, a & b, a + b. When OpenCASCADE reports a failure, a is returned
// unchanged (with a debug line).
TopoDS_Shape cutShape(const TopoDS_Shape& a, const TopoDS_Shape& b);
TopoDS_Shape commonShape(const TopoDS_Shape& a, const TopoDS_Shape& b);
TopoDS_Shape fuseShape(const TopoDS_Shape& a, const TopoDS_Shape& b);
