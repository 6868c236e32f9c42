// Ids of a document list in the order the model's search walks it, so that
// a look-up answers exactly what the walk would: the first object with the
// id. The reader fills one as each top-level element is complete; objects
// already in a list never change their ids, parts, targets or child-only
// state while a file is read, so the answers stay valid until the list is
// replaced.
#pragma once

#include "draw3d/search.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Id to object, the first object entered for an id kept. Open addressing
// in one array: a document of a hundred thousand objects would otherwise
// allocate a node per id while it is read.
class QVEDraw3dIdTable
{
public:
    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }
    // Room for n ids without growing.
    void reserve(size_t n)
    {
        if (capacityFor(n) > m_slots.size())
            rehash(capacityFor(n));
    }
    // Enters the id unless it is there already.
    void try_emplace(int32_t id, QVEDraw3dBaseObject *object)
    {
        if (capacityFor(m_used + 1) > m_slots.size())
            rehash(capacityFor(m_used + 1) * 2);
        Slot &slot = m_slots[position(id)];
        if (slot.object)
            return;
        slot.id = id;
        slot.object = object;
        ++m_used;
    }
    QVEDraw3dBaseObject *find(int32_t id) const
    {
        return m_slots.empty() ? nullptr : m_slots[position(id)].object;
    }

private:
    struct Slot
    {
        int32_t id = 0;
        QVEDraw3dBaseObject *object = nullptr; // null: the slot is free
    };
    // At most half the slots used; a power of two, at least 16.
    static size_t capacityFor(size_t n)
    {
        size_t c = 16;
        while (c < 2 * n)
            c *= 2;
        return c;
    }
    // The slot holding id, or the free one where it would go.
    size_t position(int32_t id) const
    {
        const size_t mask = m_slots.size() - 1;
        uint32_t h = static_cast<uint32_t>(id); // mixed: ids may share their low bits
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        size_t i = h & mask;
        while (m_slots[i].object && m_slots[i].id != id)
            i = (i + 1) & mask;
        return i;
    }
    void rehash(size_t capacity)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(capacity);
        for (const Slot &slot : old)
            if (slot.object)
                m_slots[position(slot.id)] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

struct QVEDraw3dIdIndex
{
    QVEDraw3dIdTable ids;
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

    QVEDraw3dBaseObject *find(int32_t id) const { return ids.find(id); }
};
