// The shape an object's row in the object tree carries: built by class id,
// placed and cut by the object's own tools and then by its parents'.
#pragma once
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

class AIS_Shape;
class QVEDraw3dBaseObject;
class QtOcParserContext;

// References (1) and assemblies (7) have no shape of their own (their rows
// get child rows instead), nor have half-spaces (12) and empty objects (10).
// Class ids without a builder give "makeQStandardItemShape: ungueltiger Typ
// <id>"; a modelling failure gives "makeQStandardItemShape(Id=<id>):
// Exception". Entries of the objects list that are no drawing objects
// (presentations) count as class ids without a builder. All give a null shape, and the load goes
// on.
TopoDS_Shape makeItemShape(const QVEDraw3dBaseObject* obj, const QtOcParserContext* context);
// The same in a new AIS_Shape, never null (over a null shape on failure).
Handle(AIS_Shape)
    makeQStandardItemShape(const QVEDraw3dBaseObject* obj, const QtOcParserContext* context);
