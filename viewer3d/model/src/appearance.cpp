/*
 * Holds the look of drawn objects (material, texture, colour) and of arrows (colour and three
 * parameters), and hands out built-in defaults. In an object appearance the bits in m_flags tell
 * which values are set, so the setters change a value and its bit together. Constructors go
 * through the same setters or through assign, which takes over a whole look at once. The defaults
 * are built on first use and shared by their callers as const objects. StateShared in m_state is
 * set by addToTools and decides whether an appearance can be held in common or has to be copied.
 */
#include "draw3d/appearance.h"

#include "draw3d/descriptor.h"

#include <cstring>

namespace {

// Used for materials and textures alike; index 0 has no name.
const char *const kMaterialNames[QVEDraw3dObjectAppearance::MaterialCount] = {nullptr, "steel", "concrete", "wood"};

// Exact, case-sensitive match against the table: "concrete" gives 2, while null or an unknown name
// gives -1. The null entry at index 0 is skipped because strcmp must not be given a null pointer.
int32_t indexOfName(const char *name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < QVEDraw3dObjectAppearance::MaterialCount; ++i)
        if (kMaterialNames[i] && std::strcmp(kMaterialNames[i], name) == 0)
            return i;
    return -1;
}

const char *nameOfIndex(int32_t index)
{
    // Index 0 passes this range test but still gives null, since its table entry has no name.
    if (index < 0 || index >= QVEDraw3dObjectAppearance::MaterialCount)
        return nullptr;
    return kMaterialNames[index];
}

} // namespace

// ---------------------------------------------------------------- object appearance

QVEDraw3dObjectAppearance::QVEDraw3dObjectAppearance(int32_t id, const std::string &name, int32_t material,
                                                     int32_t texture)
    : QVEDraw3dBaseObject(id, name, QVEDraw3dClassDescriptor::forClassId(ClassIdObjectAppearance))
{
    // The setters keep the flag bits in step with the values, so an index that is not valid leaves
    // -1 and a cleared bit instead of being stored.
    setMaterial(material);
    setTexture(texture);
}

QVEDraw3dObjectAppearance::QVEDraw3dObjectAppearance(int32_t id, const std::string &name, int32_t material,
                                                     int32_t texture, double red, double green, double blue)
    : QVEDraw3dObjectAppearance(id, name, material, texture)
{
    setColor(red, green, blue);
}

QVEDraw3dObjectAppearance::QVEDraw3dObjectAppearance(int32_t id, const std::string &name,
                                                     const QVEDraw3dObjectAppearance &other)
    : QVEDraw3dBaseObject(id, name, QVEDraw3dClassDescriptor::forClassId(ClassIdObjectAppearance))
{
    // Takes only the look from other; id and name are the arguments.
    assign(other);
}

QVEDraw3dObjectAppearance::QVEDraw3dObjectAppearance(Permanent, int32_t index)
    : QVEDraw3dBaseObject(0, std::string(), QVEDraw3dClassDescriptor::forClassId(ClassIdObjectAppearance))
{
    // These objects have static storage, so counting references must not end in deleting them.
    makePermanent();
    // An index that is not valid leaves the members at their initial values, which is how
    // noAppearance gets an object without material or texture.
    if (isValidIndex(index)) {
        m_material = index;
        m_texture = index;
        m_flags = AttributeMaterial | AttributeTexture;
    }
}

bool QVEDraw3dObjectAppearance::isKindOf(int32_t classId) const
{
    return classId == ClassIdObjectAppearance || QVEDraw3dBaseObject::isKindOf(classId);
}

int32_t QVEDraw3dObjectAppearance::category() const
{
    // The same number as for arrow appearances, so the category alone does not tell the two apart;
    // isKindOf does.
    return 1;
}

const char *QVEDraw3dObjectAppearance::materialName(int32_t index)
{
    return nameOfIndex(index);
}

const char *QVEDraw3dObjectAppearance::textureName(int32_t index)
{
    return nameOfIndex(index);
}

int32_t QVEDraw3dObjectAppearance::materialIndex(const char *name)
{
    return indexOfName(name);
}

int32_t QVEDraw3dObjectAppearance::textureIndex(const char *name)
{
    return indexOfName(name);
}

const QVEDraw3dObjectAppearance *QVEDraw3dObjectAppearance::defaultAppearance(int32_t index)
{
    // Built on the first call, once even with several threads, and at the same addresses from then
    // on. Entry i holds material and texture i + 1.
    static const QVEDraw3dObjectAppearance defaults[3] = {
        QVEDraw3dObjectAppearance(Permanent{}, 1),
        QVEDraw3dObjectAppearance(Permanent{}, 2),
        QVEDraw3dObjectAppearance(Permanent{}, 3),
    };
    // Falls back to an empty appearance, so callers get an object and not null. The subtraction
    // below relies on isValidIndex accepting nothing outside 1 to 3: index 2 gives defaults[1],
    // the concrete look.
    if (!isValidIndex(index))
        return noAppearance();
    return &defaults[index - 1];
}

const QVEDraw3dObjectAppearance *QVEDraw3dObjectAppearance::noAppearance()
{
    static const QVEDraw3dObjectAppearance none(Permanent{}, 0);
    return &none;
}

void QVEDraw3dObjectAppearance::reset()
{
    m_material = -1;
    m_texture = -1;
    m_color = {1.0, 1.0, 1.0};
    // Clears the whole state including StateShared, unlike assign, which keeps that bit.
    m_state = 0;
    m_flags = 0;
}

void QVEDraw3dObjectAppearance::assign(const QVEDraw3dObjectAppearance &other)
{
    // A shared appearance that takes another look stays the shared tool it
    // is; a copy never becomes shared by taking the look of a shared one.
    m_material = other.m_material;
    m_texture = other.m_texture;
    m_color = other.m_color;
    m_flags = other.m_flags;
    m_state = (other.m_state & ~StateShared) | (m_state & StateShared);
}

void QVEDraw3dObjectAppearance::assignDefault(int32_t index)
{
    // An index that is not valid changes nothing here, whereas setMaterial and setTexture clear
    // their value. With a valid one the flags are replaced too, so a colour set before no longer
    // counts as set.
    if (isValidIndex(index))
        assign(*defaultAppearance(index));
}

int32_t QVEDraw3dObjectAppearance::setMaterial(int32_t index)
{
    if (isValidIndex(index)) {
        m_material = index;
        m_flags |= AttributeMaterial;
    } else {
        // Clearing the bit with the value keeps -1 from being taken for a set material. The return
        // value tells the caller which of the two happened.
        m_material = -1;
        m_flags &= ~AttributeMaterial;
    }
    return m_material;
}

int32_t QVEDraw3dObjectAppearance::setTexture(int32_t index)
{
    if (isValidIndex(index)) {
        m_texture = index;
        m_flags |= AttributeTexture;
    } else {
        m_texture = -1;
        m_flags &= ~AttributeTexture;
    }
    return m_texture;
}

void QVEDraw3dObjectAppearance::setColor(double red, double green, double blue)
{
    m_color = {red, green, blue};
    m_flags |= AttributeColor;
}

void QVEDraw3dObjectAppearance::clearColor()
{
    // White is just the resting value; the cleared bit is what says that no colour is set.
    m_color = {1.0, 1.0, 1.0};
    m_flags &= ~AttributeColor;
}

void QVEDraw3dObjectAppearance::addToTools(QVEDraw3dObjectList &list)
{
    m_state |= StateShared;
    appendCounted(list, this);
}

// ---------------------------------------------------------------- arrow appearance

QVEDraw3dArrowAppearance::QVEDraw3dArrowAppearance(int32_t id, const std::string &name, double red, double green,
                                                   double blue)
    : QVEDraw3dBaseObject(id, name, QVEDraw3dClassDescriptor::forClassId(ClassIdArrowAppearance)),
      m_color{red, green, blue}
{
}

// Drops StateShared from the copied state: the new object is in no tool list yet, whatever other
// was.
QVEDraw3dArrowAppearance::QVEDraw3dArrowAppearance(int32_t id, const std::string &name,
                                                   const QVEDraw3dArrowAppearance &other)
    : QVEDraw3dBaseObject(id, name, QVEDraw3dClassDescriptor::forClassId(ClassIdArrowAppearance)),
      m_color(other.m_color), m_state(other.m_state & ~StateShared)
{
}

QVEDraw3dArrowAppearance::QVEDraw3dArrowAppearance(Permanent)
    : QVEDraw3dBaseObject(0, std::string(), QVEDraw3dClassDescriptor::forClassId(ClassIdArrowAppearance))
{
    makePermanent();
}

bool QVEDraw3dArrowAppearance::isKindOf(int32_t classId) const
{
    return classId == ClassIdArrowAppearance || QVEDraw3dBaseObject::isKindOf(classId);
}

int32_t QVEDraw3dArrowAppearance::category() const
{
    return 1;
}

const QVEDraw3dArrowAppearance *QVEDraw3dArrowAppearance::defaultArrowAppearance()
{
    static const QVEDraw3dArrowAppearance arrow{Permanent{}};
    return &arrow;
}

void QVEDraw3dArrowAppearance::reset()
{
    m_color = {0.0, 0.0, 1.0};
    m_rparam = DefaultParameters;
    // The state restarts at 2, not at 0 as in an object appearance.
    m_state = 2;
}

void QVEDraw3dArrowAppearance::assign(const QVEDraw3dArrowAppearance &other)
{
    // Colour and state are taken over, while m_rparam keeps the values of this object.
    m_color = other.m_color;
    m_state = (other.m_state & ~StateShared) | (m_state & StateShared);
}

void QVEDraw3dArrowAppearance::setColor(double red, double green, double blue)
{
    m_color = {red, green, blue};
}

void QVEDraw3dArrowAppearance::setParameter(int i, double value)
{
    if (i >= 0 && i < 3)
        m_rparam[i] = value;
}

double QVEDraw3dArrowAppearance::parameter(int i) const
{
    // An index outside 0 to 2 reads as 0.0, which a caller cannot tell from a stored zero;
    // setParameter ignores such an index.
    return i >= 0 && i < 3 ? m_rparam[i] : 0.0;
}

void QVEDraw3dArrowAppearance::addToTools(QVEDraw3dObjectList &list)
{
    // Marked before it enters the list. A point load given a shared appearance holds this very
    // object; an unshared one is copied.
    m_state |= StateShared;
    appendCounted(list, this);
}
