// The build context of one document load: the stack of parents of the
// object being built, with their accumulated placements and attributes.
#pragma once
#include "shapeattributes.h"

#include <gp_Trsf.hxx>

#include <vector>

class QVEDraw3dObject;

class QtOcParserContext {
  public:
    // A new level for obj (none: identity placement, attributes inherited
    // unchanged): placement = parent's x obj's own, attributes = parent's
    // with obj's appearance applied. The arrays only grow.
    void push(const QVEDraw3dObject* obj);
    // Undoes the push's counts; at depth 0 or below both become 0.
    void pop(const QVEDraw3dObject* obj);

    std::vector<const QVEDraw3dObject*> objects;
    std::vector<gp_Trsf> placements;
    std::vector<QtOcShapeAttributes> attributes;
    int depth = 0;
    // Sum of the cut-list lengths of the objects on the stack.
    int toolCount = 0;
};
