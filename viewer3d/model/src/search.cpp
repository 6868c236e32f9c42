/*
 * Walks lists of scene objects depth-first and looks objects up by id. visit hands an entry to the
 * callback, and the Visit bits in the answer decide whether the walk stops or which children it
 * enters; enterChildren and walkChildren then lead back into visit one level down. The id search
 * uses the same route below its first level, with compareId as the callback, and the find
 * functions choose the list and the flags. An optional path follows the containers being walked.
 */
#include "draw3d/search.h"

#include "draw3d/document.h"

#include <algorithm>

namespace {

bool stops(int32_t answer)
{
    return (answer & VisitStop) != 0;
}

bool walkChildren(QVEDraw3dBaseObject *container, const QVEDraw3dObjectList &children,
                  QVEDraw3dVisitCallback callback, void *userData, int32_t flags, QVEDraw3dObjectPath *path)
{
    if (!path)
        return visit(children, callback, userData, flags, nullptr);
    path->push(container);
    const bool ok = visit(children, callback, userData, flags, path);
    // Only depth goes back; the pointer stays in entries, so just the first depth entries belong
    // to the current path. The max keeps a depth of 0 at 0.
    path->depth = std::max(path->depth, 1) - 1;
    return ok;
}

// Acts on the children of e as the answer r asks: descends into parts or
// cases, or hands a reference's target to the callback (its own children
// are not entered). False when the walk has to stop.
bool enterChildren(QVEDraw3dBaseObject *e, int32_t r, QVEDraw3dVisitCallback callback, void *userData,
                   QVEDraw3dObjectPath *path)
{
    // Bit 16 alone must open selection trees too, or a walk over cases
    // could never reach nested trees.
    if (!(r & (VisitParts | VisitTargets | VisitCases)) || !e->hasChildren())
        return true;
    if ((r & VisitParts) && e->isKindOf(ClassIdAssembly))
        return walkChildren(e, static_cast<QVEDraw3dAssembly *>(e)->m_parts, callback, userData, r, path);
    if ((r & VisitTargets) && e->isKindOf(ClassIdObjectReference)) {
        QVEDraw3dObject *target = static_cast<QVEDraw3dObjectReference *>(e)->m_target;
        if (!target)
            return true;
        // A child-only target is passed over without ending the walk, unless the answer asked for
        // such objects.
        if (!(r & VisitChildOnly) && target->isChildObject())
            return true;
        // Only the stop bit of the target's answer counts; its other bits cannot open anything
        // further.
        return !stops(callback(target, userData));
    }
    if ((r & VisitCases) && e->isKindOf(ClassIdSelectionTree))
        return walkChildren(e, static_cast<QVEDraw3dSelectionTree *>(e)->m_cases, callback, userData, r, path);
    return true;
}

// Answering with the request's own flags makes every level below descend by the same rules as the
// top one.
int32_t compareId(QVEDraw3dBaseObject *object, void *userData)
{
    auto *request = static_cast<QVEDraw3dSearchRequest *>(userData);
    if (object->m_id == request->id) {
        request->result = object;
        return 1;
    }
    return request->flags;
}

} // namespace

void QVEDraw3dObjectPath::push(QVEDraw3dBaseObject *object)
{
    if (depth < 0)
        depth = 0;
    // Grows but never shrinks: at depth 2 with one entry, the list becomes three long and the gap
    // holds null.
    if (entries.size() < static_cast<size_t>(depth) + 1)
        entries.resize(static_cast<size_t>(depth) + 1, nullptr);
    entries[static_cast<size_t>(depth)] = object;
    ++depth;
}

bool visit(const QVEDraw3dObjectList &list, QVEDraw3dVisitCallback callback, void *userData, int32_t flags,
           QVEDraw3dObjectPath *path)
{
    if (!callback)
        return false;
    for (QVEDraw3dBaseObject *e : list) {
        if (!e)
            continue;
        // Skipping here also skips everything below the entry. The flags count for this list only;
        // for the children the callback's answer takes their place.
        if (!(flags & VisitChildOnly) && e->isChildObject())
            continue;
        const int32_t r = callback(e, userData);
        if (stops(r))
            return false;
        if (!enterChildren(e, r, callback, userData, path))
            return false;
    }
    return true;
}

// Returns false on a hit as well as on a stop, so the caller has to read request.result, which is
// written only on a hit.
bool searchById(const QVEDraw3dObjectList &list, QVEDraw3dSearchRequest &request, QVEDraw3dObjectPath *path)
{
    // At the top level child-only objects are found too: that is how a
    // reference's target standing in the objects list is resolved.
    for (QVEDraw3dBaseObject *e : list) {
        if (!e)
            continue;
        if (e->m_id == request.id) {
            request.result = e;
            return false;
        }
        const int32_t f = request.flags;
        if (stops(f))
            return false;
        if (!enterChildren(e, f, compareId, &request, path))
            return false;
    }
    return true;
}

QVEDraw3dBaseObject *searchById(const QVEDraw3dObjectList &list, int32_t id, int32_t flags, QVEDraw3dObjectPath *path)
{
    QVEDraw3dSearchRequest request;
    request.id = id;
    request.flags = flags;
    searchById(list, request, path);
    return request.result;
}

QVEDraw3dBaseObject *searchDeep(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path)
{
    return searchById(list, id, VisitParts | VisitTargets, path);
}

QVEDraw3dBaseObject *searchFlat(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path)
{
    return searchById(list, id, 0, path);
}

QVEDraw3dBaseObject *findObject(const QVEDraw3dDocument *document, int32_t id, QVEDraw3dObjectPath *path)
{
    return document ? searchDeep(document->m_objects, id, path) : nullptr;
}

QVEDraw3dBaseObject *findTool(const QVEDraw3dDocument *document, int32_t id, QVEDraw3dObjectPath *path)
{
    return document ? searchFlat(document->m_tools, id, path) : nullptr;
}

QVEDraw3dBaseObject *findPresentation(const QVEDraw3dDocument *document, int32_t id, QVEDraw3dObjectPath *path)
{
    return document ? searchFlat(document->m_presentations, id, path) : nullptr;
}

// Looks at the first object with this id only: if it is of another kind, the result is null even
// when an appearance with the same id follows.
QVEDraw3dBaseObject *findAppearance(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path)
{
    QVEDraw3dBaseObject *found = searchFlat(list, id, path);
    return found && found->isKindOf(ClassIdObjectAppearance) ? found : nullptr;
}

// Cases of nested selection trees are searched too, but parts and reference targets are not
// entered.
QVEDraw3dBaseObject *findCase(const QVEDraw3dSelectionTree *selectionTree, int32_t id, QVEDraw3dObjectPath *path)
{
    return selectionTree ? searchById(selectionTree->m_cases, id, VisitCases, path) : nullptr;
}
