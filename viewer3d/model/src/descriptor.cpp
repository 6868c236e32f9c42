#include "draw3d/descriptor.h"

#include <array>
#include <vector>

namespace {

constexpr QVEDraw3dClassDescriptor kDescriptors[] = {
    {0, "", ""},
    {1, "reference", ""},
    {2, "include", ""},
    {3, "part", "box"},
    {4, "part", "cylinder"},
    {5, "part", "extrusion"},
    {6, "part", "mounting"},
    {7, "assembly", ""},
    {8, "presentation", ""},
    {9, "union", ""},
    {10, "NULL", ""},
    {11, "part", "haunchedbeam"},
    {12, "part", "halfspace"},
    {13, "part", "bolt"},
    {14, "part", "weld"},
    {15, "part", "reinforcingmat"},
    {16, "part", "reinfmatpoly"},
    {17, "part", "plate"},
    {18, "compound", ""},
    {19, "appearance", ""},
    {23, "dimension", ""},
    {24, "selection", ""},
    {25, "selectiontree", ""},
    {26, "pload", ""},
    {28, "arrowapp", ""},
    {29, "part", "sphere"},
};

// Slots 20, 21 and 22 stay empty (the abstract classes have no descriptor),
// and so does the last slot; arrow appearance and sphere sit one slot below
// their class ids.
constexpr const QVEDraw3dClassDescriptor *kTable[QVEDraw3dClassDescriptor::SlotCount] = {
    &kDescriptors[0],  &kDescriptors[1],  &kDescriptors[2],  &kDescriptors[3],  &kDescriptors[4],
    &kDescriptors[5],  &kDescriptors[6],  &kDescriptors[7],  &kDescriptors[8],  &kDescriptors[9],
    &kDescriptors[10], &kDescriptors[11], &kDescriptors[12], &kDescriptors[13], &kDescriptors[14],
    &kDescriptors[15], &kDescriptors[16], &kDescriptors[17], &kDescriptors[18], &kDescriptors[19],
    nullptr,           nullptr,           nullptr,           &kDescriptors[20], &kDescriptors[21],
    &kDescriptors[22], &kDescriptors[23], &kDescriptors[24], &kDescriptors[25], nullptr,
};

} // namespace

const QVEDraw3dClassDescriptor *QVEDraw3dClassDescriptor::slot(int index)
{
    if (index < 0 || index >= SlotCount)
        return nullptr;
    return kTable[index];
}

const QVEDraw3dClassDescriptor *QVEDraw3dClassDescriptor::forClassId(int32_t classId)
{
    // Every object made asks for its descriptor: by class id in one step
    // (the ids are small numbers), the table's first match as before.
    constexpr int32_t kIds = 64;
    static const std::array<const QVEDraw3dClassDescriptor *, kIds> byId = [] {
        std::array<const QVEDraw3dClassDescriptor *, kIds> ids{};
        for (const QVEDraw3dClassDescriptor *d : kTable)
            if (d && d->classId >= 0 && d->classId < kIds && !ids[size_t(d->classId)])
                ids[size_t(d->classId)] = d;
        return ids;
    }();
    if (classId >= 0 && classId < kIds)
        return byId[size_t(classId)];
    for (const QVEDraw3dClassDescriptor *d : kTable)
        if (d && d->classId == classId)
            return d;
    return nullptr;
}

const QVEDraw3dClassDescriptor *QVEDraw3dClassDescriptor::none()
{
    return kTable[0];
}

namespace {

// A descriptor with the lengths of its names, counted once.
struct NamedDescriptor
{
    const QVEDraw3dClassDescriptor *d;
    std::string_view type;
    std::string_view prim;
};

// The descriptors by the first byte of their type name, each list in table
// order (so the first match is the table's first): a look-up compares a
// few names instead of walking the whole table for every object of a file.
using TypeBuckets = std::array<std::vector<NamedDescriptor>, 256>;

const TypeBuckets &typeBuckets()
{
    static const TypeBuckets buckets = [] {
        TypeBuckets b;
        for (const QVEDraw3dClassDescriptor *d : kTable)
            if (d)
                b[static_cast<unsigned char>(d->typeName[0])].push_back({d, d->typeName, d->primName});
        return b;
    }();
    return buckets;
}

const std::vector<NamedDescriptor> &bucketFor(std::string_view type)
{
    return typeBuckets()[type.empty() ? 0u : static_cast<unsigned char>(type[0])];
}

} // namespace

int32_t QVEDraw3dClassDescriptor::classIdForType(std::string_view type)
{
    for (const NamedDescriptor &n : bucketFor(type))
        if (type == n.type)
            return n.d->classId;
    return 0;
}

int32_t QVEDraw3dClassDescriptor::classIdForTypeAndPrim(std::string_view type, std::string_view prim)
{
    for (const NamedDescriptor &n : bucketFor(type))
        if (type == n.type && prim == n.prim)
            return n.d->classId;
    return 0;
}
