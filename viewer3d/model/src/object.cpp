/*
 * Keeps the reference-counted scene of the viewer: drawable objects, assemblies and references
 * that place them, and presentations and selections that point at them. A holder calls
 * addReference() on what it keeps and release() when it lets go; the release that brings the count
 * to zero deletes the object and hands its memory back to a shared pool. Beside the count, an
 * object records one owner, set when a reference or assembly takes it, so that it is not placed
 * twice unless it is marked child-only. Transform steps are only recorded as they are added, and
 * composeTransform() folds them into one transform on request.
 */
#include "draw3d/object.h"

#include "draw3d/appearance.h"
#include "draw3d/descriptor.h"
#include "draw3d/slotpool.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// Objects built and not yet destroyed, without the permanent ones. The constant initial value
// makes the counter usable from static constructors that run before this file's own.
std::atomic<int> g_liveObjects{0};

// The drawing objects' memory. Never destroyed: objects may be released
// by other static destructors at the end of the program.
QVEDraw3dSlotPool &objectPool()
{
    // Built on the first call, so objects can be allocated from static constructors elsewhere
    // without depending on initialization order.
    static QVEDraw3dSlotPool *pool = new QVEDraw3dSlotPool;
    return *pool;
}

// Recorded rotation steps hold degrees while quaternions work in radians: a quaternion angle of
// pi/2 is stored as 90 and turned back into pi/2 by composeTransform().
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// Targets of presentations and selections chain through further
// presentations and selections until an object is reached.
QVEDraw3dObject *followTargets(QVEDraw3dBaseObject *target)
{
    // The class ids decide the casts, so isKindOf() must answer correctly for each type that can
    // be a target. The chain must not be circular: the loop ends only at an object, a null target
    // or another kind, and the last two give null. An object reference counts as an object here
    // and is returned itself, not its target.
    while (target) {
        if (target->isKindOf(ClassIdObject))
            return static_cast<QVEDraw3dObject *>(target);
        if (target->isKindOf(ClassIdSelection))
            target = static_cast<QVEDraw3dSelection *>(target)->m_target;
        else if (target->isKindOf(ClassIdPresentation))
            target = static_cast<QVEDraw3dPresentation *>(target)->m_target;
        else
            return nullptr;
    }
    return nullptr;
}

void replaceCounted(QVEDraw3dBaseObject *&slot, QVEDraw3dBaseObject *value)
{
    // The new value is counted before the old one is released because both may be the same object.
    // With a count of 1 it goes 1, 2, 1; the other way round it would reach 0 and be deleted while
    // still in the slot.
    if (value)
        value->addReference();
    QVEDraw3dBaseObject *old = slot;
    // The slot is changed before the release, so a destructor that runs from it no longer finds
    // the old object here.
    slot = value;
    if (old)
        old->release();
}

} // namespace

// ---------------------------------------------------------------- base object

QVEDraw3dBaseObject::QVEDraw3dBaseObject(int32_t id, const std::string &name,
                                         const QVEDraw3dClassDescriptor *descriptor)
    : m_id(id), m_name(name), m_classDescriptor(descriptor ? descriptor : QVEDraw3dClassDescriptor::none())
{
    // A null descriptor has been replaced by none() at this point, which lets classId() read the
    // descriptor without a check.
    ++g_liveObjects;
}

QVEDraw3dBaseObject::~QVEDraw3dBaseObject()
{
    // makePermanent() has already taken a permanent object out of the count; subtracting again
    // would count it twice.
    if (!m_permanent)
        --g_liveObjects;
}

bool QVEDraw3dBaseObject::isKindOf(int32_t classId) const
{
    return classId == ClassIdBaseObject;
}

bool QVEDraw3dBaseObject::isChildObject() const
{
    return false;
}

bool QVEDraw3dBaseObject::hasChildren() const
{
    return false;
}

int32_t QVEDraw3dBaseObject::category() const
{
    return 0;
}

void QVEDraw3dBaseObject::addReference()
{
    if (!m_permanent)
        ++m_refCount;
}

void QVEDraw3dBaseObject::release()
{
    // The static appearances are not on the heap: a stray release must not
    // delete them.
    if (m_permanent)
        return;
    // The test also deletes an object whose count was still zero, as 0 drops to -1. The object may
    // be gone after this line, so no member may be touched from here on.
    if (--m_refCount <= 0)
        delete this;
}

void *QVEDraw3dBaseObject::operator new(std::size_t size)
{
    return objectPool().allocate(size);
}

// The size is that of the complete derived object as long as deletion goes through a virtual
// destructor, so the pool gets back the same size that operator new asked for.
void QVEDraw3dBaseObject::operator delete(void *object, std::size_t size) noexcept
{
    objectPool().release(object, size);
}

int32_t QVEDraw3dBaseObject::classId() const
{
    return m_classDescriptor->classId;
}

int QVEDraw3dBaseObject::liveObjects()
{
    return g_liveObjects.load();
}

void QVEDraw3dBaseObject::makePermanent()
{
    // The guard lets repeated calls lower the live count only once.
    if (!m_permanent) {
        m_permanent = true;
        --g_liveObjects;
    }
}

// ---------------------------------------------------------------- list helpers

QVEDraw3dBaseObject *appendCounted(QVEDraw3dObjectList &list, QVEDraw3dBaseObject *obj)
{
    if (!obj)
        return nullptr;
    // Counting follows the insertion, so if push_back() throws, no reference is left without a
    // list entry.
    list.push_back(obj);
    obj->addReference();
    return obj;
}

void releaseAll(QVEDraw3dObjectList &list)
{
    // Detach first: a release may delete an object whose destructor looks
    // at this very list through an owner.
    QVEDraw3dObjectList items;
    items.swap(list);
    // An object that was appended twice is released twice, matching the references appendCounted()
    // took. Owners are not cleared here; holders that set m_owner must call disown() themselves.
    for (QVEDraw3dBaseObject *obj : items)
        if (obj)
            obj->release();
}

QVEDraw3dObjectReference *appendReference(QVEDraw3dObjectList &list, QVEDraw3dObject *target,
                                          const QVEDraw3dVector &offset)
{
    if (!target)
        return nullptr;
    // The list holds the counted reference to the new object. The returned pointer carries none of
    // its own and stays valid only while the list or another holder keeps the object.
    auto *ref = new QVEDraw3dObjectReference(0, std::string(), target);
    if (offset.x != 0.0 || offset.y != 0.0 || offset.z != 0.0)
        ref->addTranslation(offset.x, offset.y, offset.z);
    appendCounted(list, ref);
    return ref;
}

// ---------------------------------------------------------------- object

QVEDraw3dObject::QVEDraw3dObject(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dBaseObject(id, name, descriptor)
{
}

QVEDraw3dObject::~QVEDraw3dObject()
{
    dropAppearance();
    releaseAll(m_cut);
}

bool QVEDraw3dObject::isKindOf(int32_t classId) const
{
    return classId == ClassIdObject;
}

bool QVEDraw3dObject::isChildObject() const
{
    return (m_state & StateChildOnly) != 0;
}

int32_t QVEDraw3dObject::category() const
{
    return 2;
}

void QVEDraw3dObject::disown(QVEDraw3dBaseObject *obj)
{
    // Lists and slots hold base objects, so the kind is checked before the cast. The owner is
    // cleared only if it is this object, which leaves the claim of another holder alone.
    if (obj && obj->isKindOf(ClassIdObject)) {
        auto *o = static_cast<QVEDraw3dObject *>(obj);
        if (o->m_owner == this)
            o->m_owner = nullptr;
    }
}

// A child-only object has no owner, so addPart() and setTarget() accept it any number of times and
// several parents can share it. Existing holders keep their counted references.
void QVEDraw3dObject::markChildOnly()
{
    m_state |= StateChildOnly;
    m_owner = nullptr;
}

void QVEDraw3dObject::addAsChildOnly(QVEDraw3dObjectList &list)
{
    markChildOnly();
    appendCounted(list, this);
}

void QVEDraw3dObject::clearCut()
{
    releaseAll(m_cut);
}

// An attribute is in effect if either the object or its appearance sets it. With own flags 1,
// appearance flags 4 and mask 6, the union is 5 and the result 4.
int32_t QVEDraw3dObject::effectiveFlags(int32_t mask) const
{
    int32_t f = m_flags;
    if (m_appearance)
        f |= m_appearance->m_flags;
    return mask & f;
}

// Transparency is stored in the object and not in its appearance, so replacing or dropping the
// appearance leaves it in place. The value is stored without a range check.
void QVEDraw3dObject::setTransparency(double value)
{
    m_transparency = value;
    m_flags |= AttributeTransparency;
}

void QVEDraw3dObject::clearTransform()
{
    m_transform.clear();
}

void QVEDraw3dObject::addTranslation(double dx, double dy, double dz)
{
    // All steps share one layout: three numbers for a vector and a fourth that is unused for a
    // translation, degrees for a rotation and the factor for a scaling. The kind tells
    // composeTransform() how to read them.
    m_transform.push_back({dx, dy, dz, 0.0, QVEDraw3dTransformStep::Translate});
}

void QVEDraw3dObject::addRotation(double ax, double ay, double az, double degrees)
{
    m_transform.push_back({ax, ay, az, degrees, QVEDraw3dTransformStep::Rotate});
}

void QVEDraw3dObject::addRotation(const QVEDraw3dQuaternion &q)
{
    const QVEDraw3dVector axis = QVEDraw3dVector::normalized(q.axis());
    addRotation(axis.x, axis.y, axis.z, q.angle() * kDegPerRad);
}

void QVEDraw3dObject::addScaling(double factor, const QVEDraw3dVector &center)
{
    m_transform.push_back({center.x, center.y, center.z, factor, QVEDraw3dTransformStep::Scale});
}

void QVEDraw3dObject::addRotationAbout(const QVEDraw3dVector &axis, double degrees, const QVEDraw3dVector &point)
{
    // A point at the origin needs no shift, so one step is recorded instead of three.
    const bool moved = point.x != 0.0 || point.y != 0.0 || point.z != 0.0;
    if (moved)
        addTranslation(-point.x, -point.y, -point.z);
    addRotation(axis.x, axis.y, axis.z, degrees);
    if (moved)
        addTranslation(point.x, point.y, point.z);
}

void QVEDraw3dObject::addPlacement(const QVEDraw3dQuaternion &q, const QVEDraw3dVector &point)
{
    addRotationAbout(q.axis(), q.angle() * kDegPerRad, point);
}

QVEDraw3dTransform QVEDraw3dObject::composeTransform() const
{
    QVEDraw3dTransform t;
    // Steps are folded from the last added to the first, so the order of the add calls matters.
    // After a scaling and then a translation have been added, the translation enters t first and
    // the scaling then works on the result.
    for (auto it = m_transform.rbegin(); it != m_transform.rend(); ++it) {
        const QVEDraw3dVector v(it->a, it->b, it->c);
        switch (it->kind) {
        case QVEDraw3dTransformStep::Rotate:
            t.premultiplyRotation(QVEDraw3dQuaternion::fromAxisAngle(v, it->d * kRadPerDeg));
            break;
        case QVEDraw3dTransformStep::Scale:
            // The centre is moved to the origin for the scaling and back afterwards, so that it
            // stays fixed.
            t.translation -= v;
            t.scaleBy(it->d);
            t.translation += v;
            break;
        case QVEDraw3dTransformStep::Translate:
            t.translation += v;
            break;
        default:
            break;
        }
    }
    // The object's own scale comes after all recorded steps and applies even if there are none.
    t.scaleBy(m_scale);
    return t;
}

// Creates the appearance on first use and takes the object's reference to it. The setters below
// write into whatever appearance is held, including a shared one taken over by setAppearance().
QVEDraw3dObjectAppearance *QVEDraw3dObject::ensureAppearance()
{
    if (!m_appearance) {
        m_appearance = new QVEDraw3dObjectAppearance();
        m_appearance->addReference();
    }
    return m_appearance;
}

void QVEDraw3dObject::dropAppearance()
{
    QVEDraw3dObjectAppearance *old = m_appearance;
    // The member is cleared before the release, so it never points at a deleted appearance.
    m_appearance = nullptr;
    if (old)
        old->release();
}

void QVEDraw3dObject::setMaterial(int32_t index)
{
    ensureAppearance()->setMaterial(index);
}

void QVEDraw3dObject::setTexture(int32_t index)
{
    ensureAppearance()->setTexture(index);
}

void QVEDraw3dObject::setColor(double red, double green, double blue)
{
    ensureAppearance()->setColor(red, green, blue);
}

void QVEDraw3dObject::applyDefaultAppearance(int32_t index)
{
    ensureAppearance()->assignDefault(index);
}

void QVEDraw3dObject::copyAppearance(const QVEDraw3dObjectAppearance &other)
{
    ensureAppearance()->assign(other);
}

void QVEDraw3dObject::setAppearance(QVEDraw3dObjectAppearance *appearance)
{
    if (!appearance) {
        dropAppearance();
    } else if (appearance->isShared()) {
        // The appearance passed in may be the one already held. Counting it first keeps it alive
        // through dropAppearance().
        appearance->addReference();
        dropAppearance();
        m_appearance = appearance;
    } else {
        // An appearance that is not shared is copied, so the caller keeps its own and later
        // changes to it do not reach this object.
        ensureAppearance()->assign(*appearance);
    }
}

int32_t QVEDraw3dObject::materialIndex() const
{
    // Reading falls back to the common empty appearance instead of creating one, which keeps this
    // method const and the object without an appearance.
    return (m_appearance ? m_appearance : QVEDraw3dObjectAppearance::noAppearance())->m_material;
}

int32_t QVEDraw3dObject::textureIndex() const
{
    return (m_appearance ? m_appearance : QVEDraw3dObjectAppearance::noAppearance())->m_texture;
}

void QVEDraw3dObject::color(double &red, double &green, double &blue) const
{
    const QVEDraw3dObjectAppearance *a = m_appearance ? m_appearance : QVEDraw3dObjectAppearance::noAppearance();
    red = a->m_color[0];
    green = a->m_color[1];
    blue = a->m_color[2];
}

// ---------------------------------------------------------------- reference

QVEDraw3dObjectReference::QVEDraw3dObjectReference(int32_t id, const std::string &name, QVEDraw3dObject *target)
    : QVEDraw3dObject(id, name, QVEDraw3dClassDescriptor::forClassId(ClassIdObjectReference))
{
    // The result is not looked at: a target that already has an owner leaves the new reference
    // empty, which hasChildren() shows.
    setTarget(target);
}

QVEDraw3dObjectReference::~QVEDraw3dObjectReference()
{
    setTarget(nullptr);
}

bool QVEDraw3dObjectReference::isKindOf(int32_t classId) const
{
    return classId == ClassIdObjectReference || QVEDraw3dObject::isKindOf(classId);
}

bool QVEDraw3dObjectReference::hasChildren() const
{
    return m_target != nullptr;
}

// Returns true only if the reference holds the given target afterwards. Clearing with null
// therefore returns false, and a refused target leaves the reference empty because the old one has
// been let go by then.
bool QVEDraw3dObjectReference::setTarget(QVEDraw3dObject *target)
{
    // Without this exit, setting the same target again could release its last reference and delete
    // it before it is taken back.
    if (target == m_target && target)
        return true;
    if (QVEDraw3dObject *old = m_target) {
        m_target = nullptr;
        // The owner must be cleared before the release, which may delete the object. If others
        // still hold it, it is then free to be placed elsewhere.
        disown(old);
        old->release();
    }
    if (!target || target->m_owner)
        return false;
    if (!target->isChildObject())
        target->m_owner = this;
    m_target = target;
    target->addReference();
    return true;
}

// ---------------------------------------------------------------- assemblies

QVEDraw3dAssembly::QVEDraw3dAssembly(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dObject(id, name, descriptor)
{
}

QVEDraw3dAssembly::~QVEDraw3dAssembly()
{
    // releaseAll() would not be enough, as surviving parts would keep an m_owner pointing at this
    // destroyed assembly. A part with a count of 2 leaves here with a count of 1 and no owner,
    // ready for another addPart().
    QVEDraw3dObjectList parts;
    parts.swap(m_parts);
    for (QVEDraw3dBaseObject *p : parts) {
        if (!p)
            continue;
        disown(p);
        p->release();
    }
}

bool QVEDraw3dAssembly::isKindOf(int32_t classId) const
{
    return classId == ClassIdAssembly || QVEDraw3dObject::isKindOf(classId);
}

bool QVEDraw3dAssembly::hasChildren() const
{
    return !m_parts.empty();
}

QVEDraw3dObject *QVEDraw3dAssembly::addPart(QVEDraw3dObject *obj)
{
    // An owned object is refused even if this assembly is the owner, so only child-only parts can
    // occur more than once. No reference is taken on refusal, so callers must check for null.
    if (!obj || obj->m_owner)
        return nullptr;
    if (!obj->isChildObject())
        obj->m_owner = this;
    appendCounted(m_parts, obj);
    return obj;
}

const QVEDraw3dClassDescriptor *QVEDraw3dAssembly::defaultDescriptor()
{
    return QVEDraw3dClassDescriptor::forClassId(ClassIdAssembly);
}

QVEDraw3dUnion::QVEDraw3dUnion(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dAssembly(id, name, descriptor)
{
}

bool QVEDraw3dUnion::isKindOf(int32_t classId) const
{
    // The question is passed up the hierarchy: a union asked for ClassIdObject says no here and in
    // the assembly, and yes in QVEDraw3dObject. followTargets() relies on that answer.
    return classId == ClassIdUnion || QVEDraw3dAssembly::isKindOf(classId);
}

const QVEDraw3dClassDescriptor *QVEDraw3dUnion::defaultDescriptor()
{
    return QVEDraw3dClassDescriptor::forClassId(ClassIdUnion);
}

QVEDraw3dCompound::QVEDraw3dCompound(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dAssembly(id, name, descriptor)
{
}

bool QVEDraw3dCompound::isKindOf(int32_t classId) const
{
    return classId == ClassIdCompound || QVEDraw3dAssembly::isKindOf(classId);
}

const QVEDraw3dClassDescriptor *QVEDraw3dCompound::defaultDescriptor()
{
    return QVEDraw3dClassDescriptor::forClassId(ClassIdCompound);
}

// ---------------------------------------------------------------- presentation

QVEDraw3dPresentation::QVEDraw3dPresentation(int32_t id, const std::string &name, QVEDraw3dBaseObject *target,
                                             const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dBaseObject(id, name, descriptor)
{
    // replaceCounted() releases what the slot held before, so m_target must already be null when
    // the constructor body starts.
    setTarget(target);
}

QVEDraw3dPresentation::~QVEDraw3dPresentation()
{
    setTarget(nullptr);
}

bool QVEDraw3dPresentation::isKindOf(int32_t classId) const
{
    return classId == ClassIdPresentation || QVEDraw3dBaseObject::isKindOf(classId);
}

int32_t QVEDraw3dPresentation::category() const
{
    return 3;
}

void QVEDraw3dPresentation::setTarget(QVEDraw3dBaseObject *target)
{
    // The target is counted but its m_owner is left alone, so several presentations and selections
    // can point at one object that is also part of an assembly.
    replaceCounted(m_target, target);
}

QVEDraw3dObject *QVEDraw3dPresentation::referencedObject() const
{
    return followTargets(m_target);
}

// ---------------------------------------------------------------- selection

QVEDraw3dSelection::QVEDraw3dSelection(int32_t id, const std::string &name, QVEDraw3dBaseObject *target,
                                       const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dBaseObject(id, name, descriptor)
{
    setTarget(target);
}

QVEDraw3dSelection::~QVEDraw3dSelection()
{
    setTarget(nullptr);
}

bool QVEDraw3dSelection::isKindOf(int32_t classId) const
{
    return classId == ClassIdSelection || QVEDraw3dBaseObject::isKindOf(classId);
}

void QVEDraw3dSelection::setTarget(QVEDraw3dBaseObject *target)
{
    replaceCounted(m_target, target);
}

QVEDraw3dObject *QVEDraw3dSelection::referencedObject() const
{
    return followTargets(m_target);
}

const QVEDraw3dClassDescriptor *QVEDraw3dSelection::defaultDescriptor()
{
    return QVEDraw3dClassDescriptor::forClassId(ClassIdSelection);
}

QVEDraw3dSelectionTree::QVEDraw3dSelectionTree(int32_t id, const std::string &name, QVEDraw3dBaseObject *target,
                                               const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dSelection(id, name, target, descriptor)
{
}

QVEDraw3dSelectionTree::~QVEDraw3dSelectionTree()
{
    // Only the cases are released here; the base class destructor runs next and lets go of the
    // target.
    releaseAll(m_cases);
}

bool QVEDraw3dSelectionTree::isKindOf(int32_t classId) const
{
    // A tree also answers to ClassIdSelection, so followTargets() passes through it by its target
    // and does not look at the cases.
    return classId == ClassIdSelectionTree || QVEDraw3dSelection::isKindOf(classId);
}

bool QVEDraw3dSelectionTree::hasChildren() const
{
    return !m_cases.empty();
}

const QVEDraw3dClassDescriptor *QVEDraw3dSelectionTree::defaultDescriptor()
{
    return QVEDraw3dClassDescriptor::forClassId(ClassIdSelectionTree);
}
