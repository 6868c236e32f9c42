// Static class descriptors: the type and prim names under which a class is
// written into a document, and the way back from names to class ids.
#pragma once

#include <cstdint>
#include <string_view>

class QVEDraw3dClassDescriptor
{
public:
    int32_t classId;
    const char *typeName;
    const char *primName;

    static constexpr int SlotCount = 30;

    // The descriptor in a table slot; none for empty slots and outside 0 ... 29.
    static const QVEDraw3dClassDescriptor *slot(int index);
    // The first descriptor carrying that class id; none when there is none.
    static const QVEDraw3dClassDescriptor *forClassId(int32_t classId);
    // The descriptor of class id 0, used by objects built without one.
    static const QVEDraw3dClassDescriptor *none();

    // Class id of the first descriptor with that type name; 0 when none has it.
    static int32_t classIdForType(std::string_view type);
    static int32_t classIdForTypeAndPrim(std::string_view type, std::string_view prim);
};
