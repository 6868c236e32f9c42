// The build context of one document load.
#include "qtocparsercontext.h"

#include "shapetransform.h"

#include "draw3d/object.h"

// Keeps one stack level per open object, with placement and attributes accumulated from the levels
// below it; each push needs a pop with the same object, since toolCount adds and then subtracts
// its cut tools.
void QtOcParserContext::push(const QVEDraw3dObject* obj) {
    const int level = depth;
    const size_t need = size_t(level) + 1;
    // The vectors never shrink on pop, so entries from depth upwards are leftovers.
    if (objects.size() < need) {
        objects.resize(need, nullptr);
        placements.resize(need);
        attributes.resize(need);
    }
    objects[level] = obj;
    gp_Trsf placement = convertObjPlacement(obj);
    if (level >= 1) placement = placements[level - 1].Multiplied(placement);
    placements[level] = placement;
    QtOcShapeAttributes a = level >= 1 ? attributes[level - 1] : defaultShapeAttributes();
    if (obj) applyObjectAppearance(a, obj);
    attributes[level] = a;
    ++depth;
    if (obj) toolCount += int(obj->m_cut.size());
}

void QtOcParserContext::pop(const QVEDraw3dObject* obj) {
    if (depth <= 0) {
        depth = 0;
        toolCount = 0;
        return;
    }
    --depth;
    if (obj) toolCount -= int(obj->m_cut.size());
}
