// The concrete drawing-object classes: solids, file includes, empty objects,
// presentations, and the polygons, edges and typed parameter sets they use.
// Field names follow the document file's keys.
#pragma once

#include "draw3d/appearance.h"
#include "draw3d/descriptor.h"
#include "draw3d/object.h"

#include <array>
#include <memory>
#include <vector>

// Type and owned parameter arrays of bolts, welds, reinforcing mats and
// edges. Type 0 carries no arrays; type 1 arrays of fixed lengths.
class QVEDraw3dTypedParameters
{
public:
    // Selects which fixed lengths the two arrays below must have. It is a plain field, so
    // assigning it resizes nothing: type 1 with empty arrays is a state in which hasArrays finds
    // the arrays too short. Type and arrays have to change together.
    int32_t m_type = 0;
    std::vector<int32_t> m_iparam;
    std::vector<double> m_rparam;

protected:
    void freeArrays();
    // True when type 1 with arrays at least of these lengths.
    bool hasArrays(size_t ints, size_t reals) const;
};

// The curve kind doubles as the type of the parameter arrays. The base has no virtual destructor,
// so an edge has to be deleted as QVEDraw3dEdge, which the unique_ptr in QVEDraw3dEdgeList does.
class QVEDraw3dEdge : public QVEDraw3dTypedParameters
{
public:
    // The numbers are tied to the base's convention: 0 carries no arrays, 1 carries arrays of
    // fixed lengths. Renumbering them would break that match.
    enum Type : int32_t { Straight = 0, Arc = 1 };

    // Any type but Arc becomes Straight; a new arc passes through (0, 0, 0)
    // until its point is set.
    explicit QVEDraw3dEdge(int32_t type = Straight, int32_t index = 0);

    // Static, so the lengths for a type can be asked before an object exists. The bolt, weld and
    // mat classes declare functions of the same name; none is virtual, so the class named in the
    // call decides which lengths come back.
    static bool parameterCounts(int32_t type, int32_t &ints, int32_t &reals);
    bool setArcPoint(const QVEDraw3dVector &point);
    bool arcPoint(QVEDraw3dVector &point) const;

    // Ties the edge to its side by number, not by its position in the edge list. Inserting or
    // removing a corner in m_points does not adjust it, so the indices of later sides must be
    // moved along.
    int32_t m_index = 0; // the corner where the side starts
};

using QVEDraw3dEdgeList = std::vector<std::unique_ptr<QVEDraw3dEdge>>;

// The list keeps ownership of the edge. The pointer survives growth of the list, because that
// moves the unique_ptr and not the edge, but it dangles once the edge is erased or the list is
// cleared.
QVEDraw3dEdge *findEdge(const QVEDraw3dEdgeList &list, int32_t index);
void clearEdges(QVEDraw3dEdgeList &list);

// Outline: corners in order; a side without edge is straight.
class QVEDraw3dPolygon
{
public:
    std::vector<QVEDraw3dVector> m_points;
    // Sparse: four corners with one arc need one entry, not four. The unique_ptr elements make a
    // polygon movable but not copyable, so a duplicate needs a new edge built for every entry.
    QVEDraw3dEdgeList m_edges;
};

class QVEDraw3dPart : public QVEDraw3dObject
{
public:
    // There is no class-specific default descriptor at this level. The solids below default to the
    // descriptor of their own class id, and the parameter lets a subclass hand its own descriptor
    // up through the constructors.
    explicit QVEDraw3dPart(int32_t id = 0, const std::string &name = std::string(),
                           const QVEDraw3dClassDescriptor *descriptor = nullptr);
    bool isKindOf(int32_t classId) const override;

    QVEDraw3dVector m_origin;
};

class QVEDraw3dBox : public QVEDraw3dPart
{
public:
    // The default argument is evaluated anew at each call that omits it, so forClassId must
    // already work when the first such object is built, static objects included.
    explicit QVEDraw3dBox(int32_t id = 0, const std::string &name = std::string(),
                          const QVEDraw3dClassDescriptor *descriptor = QVEDraw3dClassDescriptor::forClassId(ClassIdBox));
    bool isKindOf(int32_t classId) const override;

    // A position, not a size: with m_origin (1, 2, 0) and this at (4, 3, 5) the edges are 3, 1 and
    // 5 long. Moving the box means changing both corners; changing one resizes it.
    QVEDraw3dVector m_geometry; // the corner opposite origin
};

class QVEDraw3dCylinder : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dCylinder(int32_t id = 0, const std::string &name = std::string(),
                               const QVEDraw3dClassDescriptor *descriptor =
                                   QVEDraw3dClassDescriptor::forClassId(ClassIdCylinder));
    bool isKindOf(int32_t classId) const override;

    // Both start at 0, so a new cylinder has no extent until they are set.
    std::array<double, 2> m_geometry{0.0, 0.0}; // radius, height
    QVEDraw3dVector m_dir{0.0, 0.0, 1.0};
};

class QVEDraw3dSphere : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dSphere(int32_t id = 0, const std::string &name = std::string(),
                             const QVEDraw3dClassDescriptor *descriptor =
                                 QVEDraw3dClassDescriptor::forClassId(ClassIdSphere));
    bool isKindOf(int32_t classId) const override;

    // The fields called m_geometry differ in type from solid to solid, so they can be reached only
    // through the concrete class, not through QVEDraw3dPart.
    std::array<double, 1> m_geometry{0.0}; // radius
};

class QVEDraw3dExtrusion : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dExtrusion(int32_t id = 0, const std::string &name = std::string(),
                                const QVEDraw3dClassDescriptor *descriptor =
                                    QVEDraw3dClassDescriptor::forClassId(ClassIdExtrusion));
    bool isKindOf(int32_t classId) const override;

    QVEDraw3dPolygon m_geometry;
    // Gives direction and length together, as the class has no separate length field like the
    // cylinder's height.
    QVEDraw3dVector m_vector;
};

// One point with its values side by side, the form in which callers pass and receive thickness; a
// plate stores the same five numbers per point split over the arrays of QVEDraw3dPlateThickness.
struct QVEDraw3dThicknessPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double thickness = 0.0;
    double ratio = 0.0;
};

// Three points with a thickness and a ratio each.
struct QVEDraw3dPlateThickness
{
    std::array<QVEDraw3dVector, 3> p;
    // Entries with the same index belong together: t[1] and r[1] apply to p[1]. Neither t nor r
    // has an initialiser, so a local variable declared without braces holds indeterminate values
    // there until they are assigned.
    std::array<double, 3> t;
    std::array<double, 3> r;
};

// Outline and vector come from the extrusion. The thickness is kept beside them as separate data,
// so changing m_vector does not change it.
class QVEDraw3dPlate : public QVEDraw3dExtrusion
{
public:
    explicit QVEDraw3dPlate(int32_t id = 0, const std::string &name = std::string(),
                            const QVEDraw3dClassDescriptor *descriptor =
                                QVEDraw3dClassDescriptor::forClassId(ClassIdPlate));
    bool isKindOf(int32_t classId) const override;

    void initThickness();
    void setThickness(const QVEDraw3dThicknessPoint &a, const QVEDraw3dThicknessPoint &b,
                      const QVEDraw3dThicknessPoint &c);
    // Uniform thickness: the plane through point parallel to x and y.
    void setThickness(const QVEDraw3dThicknessPoint &point);
    // Returns the form that the three-point setThickness takes, so the points can be read, altered
    // and passed back.
    void thicknessPoints(QVEDraw3dThicknessPoint &a, QVEDraw3dThicknessPoint &b, QVEDraw3dThicknessPoint &c) const;

    QVEDraw3dPlateThickness m_thickness;
};

class QVEDraw3dHalfspace : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dHalfspace(int32_t id = 0, const std::string &name = std::string(),
                                const QVEDraw3dClassDescriptor *descriptor =
                                    QVEDraw3dClassDescriptor::forClassId(ClassIdHalfspace));
    bool isKindOf(int32_t classId) const override;

    // Together with m_origin this fixes the bounding plane. The default is the x axis, not z as
    // for a cylinder.
    QVEDraw3dVector m_dir{1.0, 0.0, 0.0};
};

class QVEDraw3dHaunchedBeam : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dHaunchedBeam(int32_t id = 0, const std::string &name = std::string(),
                                   const QVEDraw3dClassDescriptor *descriptor =
                                       QVEDraw3dClassDescriptor::forClassId(ClassIdHaunchedBeam));
    bool isKindOf(int32_t classId) const override;

    // The two outlines are independent, each with its own corners and edges; the fields themselves
    // do not force equal corner counts.
    QVEDraw3dPolygon m_polygon0;
    QVEDraw3dPolygon m_polygon1;
    QVEDraw3dVector m_vector;
};

class QVEDraw3dMounting : public QVEDraw3dPart
{
public:
    explicit QVEDraw3dMounting(int32_t id = 0, const std::string &name = std::string(),
                               const QVEDraw3dClassDescriptor *descriptor =
                                   QVEDraw3dClassDescriptor::forClassId(ClassIdMounting));
    bool isKindOf(int32_t classId) const override;

    // The empty braces set all seven values to 0; without them a new mounting would start with
    // indeterminate numbers.
    std::array<double, 7> m_spring{};
    int32_t m_mountingFlags = 0; // the file's "flags" of a mounting
};

// A plain record without initialisers: fill every element before passing it to setParameters.
struct QVEDraw3dBoltParams
{
    double reals[18];
    int32_t ints[2];
};

// With 8-byte aligned doubles the members take 68 bytes and the record 72. The 4 padding bytes
// have no defined content, so compare members, not memory.
struct QVEDraw3dWeldParams
{
    double reals[8];
    int32_t int0;
};

// Stored in this order: reals 0 ... 5, int 2, int 3, real 6, int 0, int 1.
struct QVEDraw3dMatParams
{
    // The digits in the names are parameter numbers, not positions. A brace list follows the
    // declaration order, so the seventh value lands in int2. Pairing the ints keeps the record
    // free of padding: int2 at byte 48, int3 at 52, real6 at 56, int0 at 64, int1 at 68, 72 in
    // total.
    double reals[6];
    int32_t int2;
    int32_t int3;
    double real6;
    int32_t int0;
    int32_t int1;
};

// QVEDraw3dTypedParameters has no virtual destructor, so a bolt must not be deleted through a
// pointer to that base.
class QVEDraw3dBolt : public QVEDraw3dPart, public QVEDraw3dTypedParameters
{
public:
    explicit QVEDraw3dBolt(int32_t id = 0, const std::string &name = std::string(),
                           const QVEDraw3dClassDescriptor *descriptor =
                               QVEDraw3dClassDescriptor::forClassId(ClassIdBolt));
    bool isKindOf(int32_t classId) const override;

    static bool parameterCounts(int32_t type, int32_t &ints, int32_t &reals);
    void setType(int32_t type);
    bool setParameters(const QVEDraw3dBoltParams &record);
    // Check the result before using the record: a bolt of type 0 has no arrays to fill it from.
    bool parameters(QVEDraw3dBoltParams &record) const;
    // Takes records, not bolts, so origin and direction play no part in the comparison.
    static bool sameParameters(const QVEDraw3dBoltParams &a, const QVEDraw3dBoltParams &b, double tolerance);

    QVEDraw3dVector m_dir{1.0, 0.0, 0.0};
};

// Unlike a bolt, a weld declares no direction field; its orientation is given through the two
// placing calls.
class QVEDraw3dWeld : public QVEDraw3dPart, public QVEDraw3dTypedParameters
{
public:
    explicit QVEDraw3dWeld(int32_t id = 0, const std::string &name = std::string(),
                           const QVEDraw3dClassDescriptor *descriptor =
                               QVEDraw3dClassDescriptor::forClassId(ClassIdWeld));
    bool isKindOf(int32_t classId) const override;

    static bool parameterCounts(int32_t type, int32_t &ints, int32_t &reals);
    void setType(int32_t type);
    bool setParameters(const QVEDraw3dWeldParams &record);
    // Also the way to read the angle stored by placeBetweenFaces, whose own record argument is
    // const. For normals (1, 0, 0) and (0, 1, 0), reals[4] comes back as 90.
    bool parameters(QVEDraw3dWeldParams &record) const;

    // Places the weld at point on the face with that normal, running along
    // direction.
    bool placeOnFace(const QVEDraw3dWeldParams &record, const QVEDraw3dVector &point,
                     const QVEDraw3dVector &normal, const QVEDraw3dVector &direction);
    // Places the weld at point in the corner of two faces; the angle between
    // the normals (degrees) goes into real 4 of the stored parameters.
    bool placeBetweenFaces(const QVEDraw3dWeldParams &record, const QVEDraw3dVector &point,
                           const QVEDraw3dVector &normal1, const QVEDraw3dVector &normal2);
};

class QVEDraw3dReinforcingMat : public QVEDraw3dPart, public QVEDraw3dTypedParameters
{
public:
    explicit QVEDraw3dReinforcingMat(int32_t id = 0, const std::string &name = std::string(),
                                     const QVEDraw3dClassDescriptor *descriptor =
                                         QVEDraw3dClassDescriptor::forClassId(ClassIdReinforcingMat));
    bool isKindOf(int32_t classId) const override;

    static bool parameterCounts(int32_t type, int32_t &ints, int32_t &reals);
    void setType(int32_t type);
    bool setParameters(const QVEDraw3dMatParams &record);
    bool parameters(QVEDraw3dMatParams &record) const;
};

// Adds an outline to the mat. Type, arrays and the parameter calls are inherited, so
// parameterCounts called through this class gives the mat's lengths.
class QVEDraw3dReinforcingMatPolygon : public QVEDraw3dReinforcingMat
{
public:
    explicit QVEDraw3dReinforcingMatPolygon(int32_t id = 0, const std::string &name = std::string(),
                                            const QVEDraw3dClassDescriptor *descriptor =
                                                QVEDraw3dClassDescriptor::forClassId(ClassIdReinforcingMatPolygon));
    bool isKindOf(int32_t classId) const override;

    QVEDraw3dPolygon m_geometry;
};

// Derives from QVEDraw3dObject and not from QVEDraw3dPart, so it has no m_origin; code that treats
// objects as parts must test the class first.
class QVEDraw3dFileInclude : public QVEDraw3dObject
{
public:
    explicit QVEDraw3dFileInclude(int32_t id = 0, const std::string &name = std::string(),
                                  const QVEDraw3dClassDescriptor *descriptor =
                                      QVEDraw3dClassDescriptor::forClassId(ClassIdFileInclude));
    bool isKindOf(int32_t classId) const override;

    std::string m_file;
};

// An empty object carrying only the common fields.
class QVEDraw3dNULL : public QVEDraw3dObject
{
public:
    explicit QVEDraw3dNULL(int32_t id = 0, const std::string &name = std::string(),
                           const QVEDraw3dClassDescriptor *descriptor =
                               QVEDraw3dClassDescriptor::forClassId(ClassIdNULL));
    bool isKindOf(int32_t classId) const override;
};

class QVEDraw3dDimension : public QVEDraw3dPresentation
{
public:
    explicit QVEDraw3dDimension(int32_t id = 0, const std::string &name = std::string(),
                                QVEDraw3dBaseObject *target = nullptr,
                                const QVEDraw3dClassDescriptor *descriptor =
                                    QVEDraw3dClassDescriptor::forClassId(ClassIdDimension));
    bool isKindOf(int32_t classId) const override;

    int32_t m_flags = 0;
    QVEDraw3dVector m_pnt1;
    QVEDraw3dVector m_pnt2{1.0, 0.0, 0.0};
    QVEDraw3dVector m_dir{0.0, 0.0, 1.0};
    double m_flyout = 0.0;
};

class QVEDraw3dPointLoad : public QVEDraw3dPresentation
{
public:
    explicit QVEDraw3dPointLoad(int32_t id = 0, const std::string &name = std::string(),
                                QVEDraw3dBaseObject *target = nullptr,
                                const QVEDraw3dClassDescriptor *descriptor =
                                    QVEDraw3dClassDescriptor::forClassId(ClassIdPointLoad));
    // Declared because m_arrowAppearance is a raw pointer, which does not give up its appearance
    // by itself as the vectors and unique_ptr members of other classes do.
    ~QVEDraw3dPointLoad() override;
    bool isKindOf(int32_t classId) const override;

    QVEDraw3dArrowAppearance *ensureArrowAppearance();
    void dropArrowAppearance();
    // Neither the copying constructor nor assign of QVEDraw3dArrowAppearance takes over the shared
    // mark or m_rparam, so a look copied by them does not bring the other arrow's parameters
    // along.
    void copyArrowAppearance(const QVEDraw3dArrowAppearance &other);
    // A shared arrow appearance is held, any other one copied; none drops.
    void setArrowAppearance(QVEDraw3dArrowAppearance *appearance);

    int32_t m_ltype = 0;
    int32_t m_flags = 0;
    QVEDraw3dVector m_pnt;
    QVEDraw3dVector m_dir{0.0, 0.0, 1.0};
    double m_load = 0.0;
    double m_scale = 0.0;
    // Null while the load has no arrow appearance. Change it through the methods above, since a
    // direct write bypasses the choice between holding and copying. That choice rests on bit 16 of
    // m_state: a new appearance has 2, and 2 & 16 is 0, so it is copied; with the mark set the
    // state is 18, and it is held.
    QVEDraw3dArrowAppearance *m_arrowAppearance = nullptr;
};
