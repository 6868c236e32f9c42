// The drawing-object model: the counted class tree every document object
// belongs to, containers, references, presentations and selections.
//
// Objects live on the heap and are shared by an intrusive count: whoever
// stores a pointer calls addReference() and gives it back with release();
// the last release deletes. A null pointer means "nothing" everywhere.
#pragma once

#include "draw3d/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QVEDraw3dClassDescriptor;
class QVEDraw3dBaseObject;
class QVEDraw3dObject;
class QVEDraw3dObjectAppearance;
class QVEDraw3dObjectReference;

// Numeric class ids; the abstract classes have ids too so that they can be
// asked for with isKindOf.
enum QVEDraw3dClassId : int32_t {
    ClassIdNone = 0,
    ClassIdObjectReference = 1,
    ClassIdFileInclude = 2,
    ClassIdBox = 3,
    ClassIdCylinder = 4,
    ClassIdExtrusion = 5,
    ClassIdMounting = 6,
    ClassIdAssembly = 7,
    ClassIdPresentation = 8,
    ClassIdUnion = 9,
    ClassIdNULL = 10,
    ClassIdHaunchedBeam = 11,
    ClassIdHalfspace = 12,
    ClassIdBolt = 13,
    ClassIdWeld = 14,
    ClassIdReinforcingMat = 15,
    ClassIdReinforcingMatPolygon = 16,
    ClassIdPlate = 17,
    ClassIdCompound = 18,
    ClassIdObjectAppearance = 19,
    ClassIdBaseObject = 20,
    ClassIdObject = 21,
    ClassIdPart = 22,
    ClassIdDimension = 23,
    ClassIdSelection = 24,
    ClassIdSelectionTree = 25,
    ClassIdPointLoad = 26,
    ClassIdArrowAppearance = 28,
    ClassIdSphere = 29,
};

// Attribute flags of objects and object appearances; effectiveFlags ORs both.
enum QVEDraw3dAttributeFlag : int32_t {
    AttributeColor = 1,
    AttributeTransparency = 2,
    AttributeScale = 4,
    AttributeMaterial = 8,
    AttributeTexture = 16,
};

// Any ordered list of counted drawing objects (document lists, parts, cut
// lists, selection cases). Empty entries are allowed and skipped.
using QVEDraw3dObjectList = std::vector<QVEDraw3dBaseObject *>;

// One entry of an object's transform list. Angles are degrees.
struct QVEDraw3dTransformStep
{
    enum Kind : int32_t {
        Translate = 0, // by (a, b, c)
        Rotate = 1,    // about the axis (a, b, c) through the origin by d degrees
        Scale = 2,     // by the factor d about the point (a, b, c)
    };
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    int32_t kind = Translate;
};

class QVEDraw3dBaseObject
{
public:
    explicit QVEDraw3dBaseObject(int32_t id = 0, const std::string &name = std::string(),
                                 const QVEDraw3dClassDescriptor *descriptor = nullptr);
    QVEDraw3dBaseObject(const QVEDraw3dBaseObject &) = delete;
    QVEDraw3dBaseObject &operator=(const QVEDraw3dBaseObject &) = delete;

    virtual bool isKindOf(int32_t classId) const;
    virtual bool isChildObject() const;
    virtual bool hasChildren() const;
    virtual int32_t category() const;
    virtual ~QVEDraw3dBaseObject();

    // Drawing objects come and go by the ten thousand with each document:
    // their memory comes from a pool of their own (QVEDraw3dSlotPool),
    // taken with the size of the class made and given back with that of
    // the class deleted.
    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size) noexcept;

    void addReference();
    // Count - 1; at 0 or below the object deletes itself.
    void release();

    // The class id of the descriptor (what the object is written as).
    int32_t classId() const;
    // Permanent objects (the static appearances) are never counted or deleted.
    bool isPermanent() const { return m_permanent; }
    // Number of counted drawing objects alive now: a leak check for callers.
    static int liveObjects();

    int32_t m_id = 0;
    std::string m_name;
    std::string m_description;
    const QVEDraw3dClassDescriptor *m_classDescriptor = nullptr;
    int32_t m_refCount = 0;

protected:
    void makePermanent();

private:
    bool m_permanent = false;
};

class QVEDraw3dObject : public QVEDraw3dBaseObject
{
public:
    enum State : int32_t {
        StateHidden = 1,
        StateChildOnly = 2,
    };

    explicit QVEDraw3dObject(int32_t id = 0, const std::string &name = std::string(),
                             const QVEDraw3dClassDescriptor *descriptor = nullptr);
    ~QVEDraw3dObject() override;

    bool isKindOf(int32_t classId) const override;
    bool isChildObject() const override;
    int32_t category() const override;

    void setOwner(QVEDraw3dObject *owner) { m_owner = owner; }
    void markChildOnly();
    void addAsChildOnly(QVEDraw3dObjectList &list);
    void clearCut();

    int32_t effectiveFlags(int32_t mask) const;
    void setTransparency(double value);

    // Transform list.
    void clearTransform();
    void addTranslation(double dx, double dy, double dz);
    void addRotation(double ax, double ay, double az, double degrees);
    void addRotation(const QVEDraw3dQuaternion &q);
    void addScaling(double factor, const QVEDraw3dVector &center);
    void addRotationAbout(const QVEDraw3dVector &axis, double degrees, const QVEDraw3dVector &point);
    void addPlacement(const QVEDraw3dQuaternion &q, const QVEDraw3dVector &point);
    // Placement of the object's own coordinates: the last step acts first,
    // the object's scale last.
    QVEDraw3dTransform composeTransform() const;

    // Appearance.
    QVEDraw3dObjectAppearance *ensureAppearance();
    void dropAppearance();
    void setMaterial(int32_t index);
    void setTexture(int32_t index);
    void setColor(double red, double green, double blue);
    void applyDefaultAppearance(int32_t index);
    void copyAppearance(const QVEDraw3dObjectAppearance &other);
    void setAppearance(QVEDraw3dObjectAppearance *appearance);
    int32_t materialIndex() const;
    int32_t textureIndex() const;
    void color(double &red, double &green, double &blue) const;

    QVEDraw3dObject *m_owner = nullptr; // not counted
    std::vector<QVEDraw3dTransformStep> m_transform;
    QVEDraw3dObjectList m_cut;
    double m_transparency = 1.0;
    double m_scale = 1.0;
    QVEDraw3dObjectAppearance *m_appearance = nullptr;
    int32_t m_state = 0;
    int32_t m_flags = 0;

protected:
    // Clears the owner of obj when it points at this dying container, so
    // that an object outliving its container can be taken up again.
    void disown(QVEDraw3dBaseObject *obj);
};

class QVEDraw3dObjectReference : public QVEDraw3dObject
{
public:
    explicit QVEDraw3dObjectReference(int32_t id = 0, const std::string &name = std::string(),
                                      QVEDraw3dObject *target = nullptr);
    ~QVEDraw3dObjectReference() override;

    bool isKindOf(int32_t classId) const override;
    bool hasChildren() const override;

    // Takes target under the constructor's rules: an object owned elsewhere
    // is refused (false, no target). The old target is let go first.
    bool setTarget(QVEDraw3dObject *target);

    QVEDraw3dObject *m_target = nullptr;
};

class QVEDraw3dAssembly : public QVEDraw3dObject
{
public:
    explicit QVEDraw3dAssembly(int32_t id = 0, const std::string &name = std::string(),
                               const QVEDraw3dClassDescriptor *descriptor = defaultDescriptor());
    ~QVEDraw3dAssembly() override;

    bool isKindOf(int32_t classId) const override;
    bool hasChildren() const override;

    // Appends and counts obj; an object owned elsewhere is refused (none).
    QVEDraw3dObject *addPart(QVEDraw3dObject *obj);

    static const QVEDraw3dClassDescriptor *defaultDescriptor();

    QVEDraw3dObjectList m_parts;
};

class QVEDraw3dUnion : public QVEDraw3dAssembly
{
public:
    explicit QVEDraw3dUnion(int32_t id = 0, const std::string &name = std::string(),
                            const QVEDraw3dClassDescriptor *descriptor = defaultDescriptor());
    bool isKindOf(int32_t classId) const override;
    static const QVEDraw3dClassDescriptor *defaultDescriptor();
};

class QVEDraw3dCompound : public QVEDraw3dAssembly
{
public:
    explicit QVEDraw3dCompound(int32_t id = 0, const std::string &name = std::string(),
                               const QVEDraw3dClassDescriptor *descriptor = defaultDescriptor());
    bool isKindOf(int32_t classId) const override;
    static const QVEDraw3dClassDescriptor *defaultDescriptor();
};

class QVEDraw3dPresentation : public QVEDraw3dBaseObject
{
public:
    explicit QVEDraw3dPresentation(int32_t id = 0, const std::string &name = std::string(),
                                   QVEDraw3dBaseObject *target = nullptr,
                                   const QVEDraw3dClassDescriptor *descriptor = nullptr);
    ~QVEDraw3dPresentation() override;

    bool isKindOf(int32_t classId) const override;
    int32_t category() const override;

    void setTarget(QVEDraw3dBaseObject *target);
    // Follows targets through presentations and selections to an object.
    QVEDraw3dObject *referencedObject() const;

    QVEDraw3dBaseObject *m_target = nullptr;
};

class QVEDraw3dSelection : public QVEDraw3dBaseObject
{
public:
    explicit QVEDraw3dSelection(int32_t id = 0, const std::string &name = std::string(),
                                QVEDraw3dBaseObject *target = nullptr,
                                const QVEDraw3dClassDescriptor *descriptor = defaultDescriptor());
    ~QVEDraw3dSelection() override;

    bool isKindOf(int32_t classId) const override;

    void setTarget(QVEDraw3dBaseObject *target);
    QVEDraw3dObject *referencedObject() const;

    static const QVEDraw3dClassDescriptor *defaultDescriptor();

    QVEDraw3dBaseObject *m_target = nullptr;
};

class QVEDraw3dSelectionTree : public QVEDraw3dSelection
{
public:
    explicit QVEDraw3dSelectionTree(int32_t id = 0, const std::string &name = std::string(),
                                    QVEDraw3dBaseObject *target = nullptr,
                                    const QVEDraw3dClassDescriptor *descriptor = defaultDescriptor());
    ~QVEDraw3dSelectionTree() override;

    bool isKindOf(int32_t classId) const override;
    bool hasChildren() const override;

    static const QVEDraw3dClassDescriptor *defaultDescriptor();

    QVEDraw3dObjectList m_cases;
    int32_t m_flags = 0;
};

// List helpers. appendCounted returns obj (none for none).
QVEDraw3dBaseObject *appendCounted(QVEDraw3dObjectList &list, QVEDraw3dBaseObject *obj);
void releaseAll(QVEDraw3dObjectList &list);
// A new unnamed reference (id 0) to target, moved by offset unless that is
// exactly zero, appended and counted; none when target is none.
QVEDraw3dObjectReference *appendReference(QVEDraw3dObjectList &list, QVEDraw3dObject *target,
                                          const QVEDraw3dVector &offset);
