// Ids of a document list in the order the model's search walks it, so that
// a look-up answers exactly what the walk would: the first object with the
// id. The reader fills one as each top-level element is complete; objects
// already in a list never change their ids, parts, targets or child-only
// state while a file is read, so the answers stay valid until the list is
// replaced.
#pragma once

#include "draw3d/search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Id to object, the first object entered for an id kept. Documents number
// their objects 1, 2, 3, ...: small ids not below zero live in a plain
// array indexed by the id, filled in the order they come, as long as it
// stays at least a quarter full; every other id goes to a hash table with
// open addressing in one array (a document of a hundred thousand objects
// would otherwise allocate a node per id while it is read, and a hashed
// table visits its slots at random where the array is walked in order).
class QVEDraw3dIdTable
{
public:
    void clear()
    {
        m_dense.clear();
        m_slots.clear();
        m_used = 0;
        m_denseUsed = 0;
    }
    // Room for n ids numbered from 1 without moving the array (the hash
    // table grows when ids of another kind come).
    void reserve(size_t n)
    {
        m_dense.reserve(std::min(n + 1, denseLimitFor(n)));
    }
    // Enters the id unless it is there already.
    void try_emplace(int32_t id, QVEDraw3dBaseObject *object)
    {
        if (id >= 0) {
            const size_t at = static_cast<size_t>(id);
            if (at >= m_dense.size() && at < denseLimit())
                growDense(at);
            if (at < m_dense.size()) {
                if (!m_dense[at]) {
                    m_dense[at] = object;
                    ++m_denseUsed;
                }
                return;
            }
        }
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
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size())
            return m_dense[static_cast<size_t>(id)];
        return m_slots.empty() ? nullptr : m_slots[position(id)].object;
    }

private:
    struct Slot
    {
        int32_t id = 0;
        QVEDraw3dBaseObject *object = nullptr; // null: the slot is free
    };
    // The array may cover ids up to four times the ids entered (and a few
    // thousand in any case).
    size_t denseLimit() const { return denseLimitFor(m_denseUsed + m_used); }
    static size_t denseLimitFor(size_t entries) { return 4 * (entries + 1) + 4096; }
    // The array grown to cover at (at least doubled); the ids of the hash
    // table it now covers move into it.
    void growDense(size_t at)
    {
        size_t size = m_dense.empty() ? 1024 : m_dense.size() * 2;
        while (size <= at)
            size *= 2;
        m_dense.resize(size, nullptr);
        if (m_used == 0)
            return;
        std::vector<Slot> old;
        old.swap(m_slots);
        m_used = 0;
        for (const Slot &slot : old) {
            if (!slot.object)
                continue;
            if (slot.id >= 0 && static_cast<size_t>(slot.id) < m_dense.size()) {
                m_dense[static_cast<size_t>(slot.id)] = slot.object;
                ++m_denseUsed;
            } else {
                if (capacityFor(m_used + 1) > m_slots.size())
                    rehash(capacityFor(m_used + 1) * 2);
                m_slots[position(slot.id)] = slot;
                ++m_used;
            }
        }
    }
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

    std::vector<QVEDraw3dBaseObject *> m_dense; // by id; null: not entered
    std::vector<Slot> m_slots;
    size_t m_used = 0;      // ids in m_slots
    size_t m_denseUsed = 0; // ids in m_dense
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
