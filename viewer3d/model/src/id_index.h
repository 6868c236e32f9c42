// Ids of a document list in the order the model's search walks it, so that
// a look-up answers exactly what the walk would: the first object with the
// id. The reader fills one as each top-level element is complete; objects
// already in a list never change their ids, parts, targets or child-only
// state while a file is read, so the answers stay valid until the list is
// replaced.
#pragma once

#include "draw3d/search.h"

#include <unordered_map>

struct QVEDraw3dIdIndex
{
    std::unordered_map<int32_t, QVEDraw3dBaseObject *> ids;
    bool deep = false;         // through parts (and reference targets, below)
    bool followTargets = true; // deep: also through reference targets, as the search does

    int32_t walkFlags() const { return followTargets ? VisitParts | VisitTargets : VisitParts; }

    static int32_t insert(QVEDraw3dBaseObject *object, void *userData)
    {
        auto *index = static_cast<QVEDraw3dIdIndex *>(userData);
        index->ids.try_emplace(object->m_id, object);
        return index->walkFlags();
    }

    void add(QVEDraw3dBaseObject *e)
    {
        // At the top level every element counts, child-only ones included;
        // below it the walk's own rules apply.
        ids.try_emplace(e->m_id, e);
        if (!deep || !e->hasChildren())
            return;
        if (e->isKindOf(ClassIdAssembly)) {
            visit(static_cast<QVEDraw3dAssembly *>(e)->m_parts, insert, this, walkFlags(), nullptr);
        } else if (followTargets && e->isKindOf(ClassIdObjectReference)) {
            QVEDraw3dObject *target = static_cast<QVEDraw3dObjectReference *>(e)->m_target;
            if (target && !target->isChildObject())
                ids.try_emplace(target->m_id, target);
        }
    }

    void addAll(const QVEDraw3dObjectList &list)
    {
        for (QVEDraw3dBaseObject *e : list)
            if (e)
                add(e);
    }

    QVEDraw3dBaseObject *find(int32_t id) const
    {
        const auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    }
};
