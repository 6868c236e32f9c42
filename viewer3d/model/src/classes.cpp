/*
 * Implements the concrete drawing classes: edges, parts, presentations and their type tests.
 * Bolts, welds, mats and edges keep their data in an integer and a real array under a type number,
 * where type 0 has no arrays and type 1 has arrays of a fixed size for the class. Constructors of
 * bolts, welds and mats fill in defaults through setType, setParameters replaces them from a
 * record, and parameters copies them out if the arrays are long enough. The weld placements first
 * build a rotation from face directions and then store the parameters. Point loads hold a counted
 * reference to an arrow appearance, either a shared one or one of their own.
 */
#include "draw3d/classes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Defaults in the order of the parameter record. The array lengths here have to agree with the
// counts given in parameterCounts and asked of hasArrays, 18 reals and 2 integers for a bolt; with
// a shorter table, parameters would fail on a new object.
constexpr double kBoltReals[18] = {20.0, 20.0, 13.0, 16.0, 32.0, 37.0, 4.0, 6.0, 0.0,
                                   50.0, 1.0,  2.5,  0.0,  0.0,  3.0,  2.0, 0.5, 0.001};
constexpr int32_t kBoltInts[2] = {23, 2};
constexpr double kWeldReals[8] = {1.0, 0.0, 6.0, 60.0, 0.0, 0.0, 0.0, 0.001};
constexpr int32_t kWeldInts[1] = {0};
// Six values that go to the reals of the mat record, followed by the one that goes to its real6.
constexpr double kMatReals[7] = {150.0, 150.0, 25.0, 75.0, 6.0, 6.0, 0.001};
constexpr int32_t kMatInts[4] = {0, 0, 16, 40};

// Gives the array sizes that belong to a type: for a bolt, type 1 gives 2 integers and 18 reals,
// and type 0 gives none of either. Any other type is refused with both outputs left as they were,
// so the caller has to look at the result before using them.
bool countsFor(int32_t type, int32_t ints1, int32_t reals1, int32_t &ints, int32_t &reals)
{
    if (type == 0) {
        ints = 0;
        reals = 0;
        return true;
    }
    if (type == 1) {
        ints = ints1;
        reals = reals1;
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- typed parameters

void QVEDraw3dTypedParameters::freeArrays()
{
    // Clearing alone would keep the capacity; the shrink asks the library to give the memory back
    // as well.
    m_iparam.clear();
    m_iparam.shrink_to_fit();
    m_rparam.clear();
    m_rparam.shrink_to_fit();
}

bool QVEDraw3dTypedParameters::hasArrays(size_t ints, size_t reals) const
{
    // Sizes are tested as minimums, so longer arrays pass and the readers take just the leading
    // values. A type 1 object with arrays that are too short fails here instead of being read past
    // its end.
    return m_type == 1 && m_iparam.size() >= ints && m_rparam.size() >= reals;
}

// ---------------------------------------------------------------- edges and polygons

QVEDraw3dEdge::QVEDraw3dEdge(int32_t type, int32_t index) : m_index(index)
{
    // Any other type leaves the edge at its initial type without parameters, so arcPoint has
    // something to read for arcs alone.
    if (type == Arc) {
        m_type = Arc;
        m_rparam.assign(3, 0.0);
    }
}

bool QVEDraw3dEdge::parameterCounts(int32_t type, int32_t &ints, int32_t &reals)
{
    return countsFor(type, 0, 3, ints, reals);
}

bool QVEDraw3dEdge::setArcPoint(const QVEDraw3dVector &point)
{
    // An edge that is already an arc but has fewer than three reals is refused and left unchanged.
    // An edge of another type is turned into an arc, which drops whatever arrays it had.
    if (m_type == Arc) {
        if (m_rparam.size() < 3)
            return false;
    } else {
        freeArrays();
        m_type = Arc;
        m_rparam.assign(3, 0.0);
    }
    m_rparam[0] = point.x;
    m_rparam[1] = point.y;
    m_rparam[2] = point.z;
    return true;
}

bool QVEDraw3dEdge::arcPoint(QVEDraw3dVector &point) const
{
    // The output is zeroed on failure, so it holds a defined value even if the caller ignores the
    // result. The test goes through hasArrays, which asks for type 1, and so depends on Arc having
    // that value.
    if (!hasArrays(0, 3)) {
        point = QVEDraw3dVector::zero;
        return false;
    }
    point = {m_rparam[0], m_rparam[1], m_rparam[2]};
    return true;
}

QVEDraw3dEdge *findEdge(const QVEDraw3dEdgeList &list, int32_t index)
{
    // Empty entries are skipped and the first edge with the index wins when there are duplicates.
    // The pointer stays owned by the list and is good only as long as the entry is.
    for (const auto &e : list)
        if (e && e->m_index == index)
            return e.get();
    return nullptr;
}

void clearEdges(QVEDraw3dEdgeList &list)
{
    list.clear();
}

// ---------------------------------------------------------------- parts

QVEDraw3dPart::QVEDraw3dPart(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dObject(id, name, descriptor)
{
}

// Each class tests its own id and then asks its base, so an object also answers for the classes it
// derives from. A class put between two others has to be linked into this chain, or its
// descendants would not answer for it.
bool QVEDraw3dPart::isKindOf(int32_t classId) const
{
    return classId == ClassIdPart || QVEDraw3dObject::isKindOf(classId);
}

QVEDraw3dBox::QVEDraw3dBox(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dBox::isKindOf(int32_t classId) const
{
    return classId == ClassIdBox || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dCylinder::QVEDraw3dCylinder(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dCylinder::isKindOf(int32_t classId) const
{
    return classId == ClassIdCylinder || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dSphere::QVEDraw3dSphere(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dSphere::isKindOf(int32_t classId) const
{
    return classId == ClassIdSphere || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dExtrusion::QVEDraw3dExtrusion(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dExtrusion::isKindOf(int32_t classId) const
{
    return classId == ClassIdExtrusion || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dPlate::QVEDraw3dPlate(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dExtrusion(id, name, descriptor)
{
    // Gives a new plate usable thickness points, so thicknessPoints has sensible values before any
    // setThickness.
    initThickness();
}

bool QVEDraw3dPlate::isKindOf(int32_t classId) const
{
    // Continues with the extrusion, not directly with the part: a plate is also an extrusion, and
    // code that looks for extrusions finds plates too.
    return classId == ClassIdPlate || QVEDraw3dExtrusion::isKindOf(classId);
}

void QVEDraw3dPlate::initThickness()
{
    // Three points that do not lie on one line, all with thickness 1 and ratio 0.5, which makes a
    // plate of even thickness.
    m_thickness.p = {QVEDraw3dVector(0.0, 0.0, 0.0), QVEDraw3dVector(1.0, 0.0, 0.0), QVEDraw3dVector(0.0, 1.0, 0.0)};
    m_thickness.t = {1.0, 1.0, 1.0};
    m_thickness.r = {0.5, 0.5, 0.5};
}

void QVEDraw3dPlate::setThickness(const QVEDraw3dThicknessPoint &a, const QVEDraw3dThicknessPoint &b,
                                  const QVEDraw3dThicknessPoint &c)
{
    // The pointer array lets one loop fill the three parallel arrays, so index i in p, t and r
    // belongs to the same point.
    const QVEDraw3dThicknessPoint *pts[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        m_thickness.p[i] = {pts[i]->x, pts[i]->y, pts[i]->z};
        m_thickness.t[i] = pts[i]->thickness;
        m_thickness.r[i] = pts[i]->ratio;
    }
}

void QVEDraw3dPlate::setThickness(const QVEDraw3dThicknessPoint &point)
{
    // Spreads one point into the three that are stored, with the same thickness and ratio at each.
    // With unit axes, a point at (2, 3, 0) gives (2, 3, 0), (3, 3, 0) and (2, 4, 0); the offsets
    // keep them distinct and off a common line.
    const QVEDraw3dVector p0(point.x, point.y, point.z);
    m_thickness.p = {p0, p0 + QVEDraw3dVector::xAxis, p0 + QVEDraw3dVector::yAxis};
    m_thickness.t = {point.thickness, point.thickness, point.thickness};
    m_thickness.r = {point.ratio, point.ratio, point.ratio};
}

void QVEDraw3dPlate::thicknessPoints(QVEDraw3dThicknessPoint &a, QVEDraw3dThicknessPoint &b,
                                     QVEDraw3dThicknessPoint &c) const
{
    QVEDraw3dThicknessPoint *pts[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        *pts[i] = {m_thickness.p[i].x, m_thickness.p[i].y, m_thickness.p[i].z, m_thickness.t[i], m_thickness.r[i]};
}

QVEDraw3dHalfspace::QVEDraw3dHalfspace(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
    // A halfspace starts out hidden. This is an assignment and not an added bit, so it replaces
    // any state the base constructors left.
    m_state = StateHidden;
}

bool QVEDraw3dHalfspace::isKindOf(int32_t classId) const
{
    return classId == ClassIdHalfspace || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dHaunchedBeam::QVEDraw3dHaunchedBeam(int32_t id, const std::string &name,
                                             const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dHaunchedBeam::isKindOf(int32_t classId) const
{
    return classId == ClassIdHaunchedBeam || QVEDraw3dPart::isKindOf(classId);
}

QVEDraw3dMounting::QVEDraw3dMounting(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
}

bool QVEDraw3dMounting::isKindOf(int32_t classId) const
{
    return classId == ClassIdMounting || QVEDraw3dPart::isKindOf(classId);
}

// ---------------------------------------------------------------- bolt

QVEDraw3dBolt::QVEDraw3dBolt(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
    // Makes a new bolt complete at once: parameters succeeds on it and gives the defaults.
    setType(1);
}

bool QVEDraw3dBolt::isKindOf(int32_t classId) const
{
    return classId == ClassIdBolt || QVEDraw3dPart::isKindOf(classId);
}

bool QVEDraw3dBolt::parameterCounts(int32_t type, int32_t &ints, int32_t &reals)
{
    return countsFor(type, 2, 18, ints, reals);
}

void QVEDraw3dBolt::setType(int32_t type)
{
    // Freed for every type, so setType(1) on a bolt that already has type 1 puts the defaults back
    // and loses its own values. Any number other than 1 ends as type 0 without arrays.
    freeArrays();
    if (type == 1) {
        m_type = 1;
        m_iparam.assign(std::begin(kBoltInts), std::end(kBoltInts));
        m_rparam.assign(std::begin(kBoltReals), std::end(kBoltReals));
    } else {
        m_type = 0;
    }
}

bool QVEDraw3dBolt::setParameters(const QVEDraw3dBoltParams &record)
{
    // Needed for the type number; the default values it brings are overwritten in full by the two
    // assignments that follow.
    if (m_type != 1)
        setType(1);
    m_iparam.assign(std::begin(record.ints), std::end(record.ints));
    m_rparam.assign(std::begin(record.reals), std::end(record.reals));
    return true;
}

bool QVEDraw3dBolt::parameters(QVEDraw3dBoltParams &record) const
{
    // On failure the record is left untouched, so a caller that ignores the result reads its own
    // old values.
    if (!hasArrays(2, 18))
        return false;
    std::copy_n(m_rparam.begin(), 18, record.reals);
    std::copy_n(m_iparam.begin(), 2, record.ints);
    return true;
}

bool QVEDraw3dBolt::sameParameters(const QVEDraw3dBoltParams &a, const QVEDraw3dBoltParams &b, double tolerance)
{
    // The integers have to be equal; the tolerance applies to the reals alone.
    if (a.ints[0] != b.ints[0] || a.ints[1] != b.ints[1])
        return false;
    // The bound is inclusive: 20.0 and 20.5 match with a tolerance of 0.5. Written as a negated <=
    // so that a NaN on either side counts as a difference, where a plain > would let it pass as
    // equal.
    for (int i = 0; i < 18; ++i)
        if (!(std::fabs(a.reals[i] - b.reals[i]) <= tolerance))
            return false;
    return true;
}

// ---------------------------------------------------------------- weld

QVEDraw3dWeld::QVEDraw3dWeld(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
    setType(1);
}

bool QVEDraw3dWeld::isKindOf(int32_t classId) const
{
    return classId == ClassIdWeld || QVEDraw3dPart::isKindOf(classId);
}

bool QVEDraw3dWeld::parameterCounts(int32_t type, int32_t &ints, int32_t &reals)
{
    return countsFor(type, 1, 8, ints, reals);
}

void QVEDraw3dWeld::setType(int32_t type)
{
    // The same rule as for a bolt: old values go first, type 1 starts again from the defaults, and
    // any other number becomes type 0.
    freeArrays();
    if (type == 1) {
        m_type = 1;
        m_iparam.assign(std::begin(kWeldInts), std::end(kWeldInts));
        m_rparam.assign(std::begin(kWeldReals), std::end(kWeldReals));
    } else {
        m_type = 0;
    }
}

bool QVEDraw3dWeld::setParameters(const QVEDraw3dWeldParams &record)
{
    if (m_type != 1)
        setType(1);
    m_rparam.assign(std::begin(record.reals), std::end(record.reals));
    m_iparam.assign(1, record.int0);
    return true;
}

bool QVEDraw3dWeld::parameters(QVEDraw3dWeldParams &record) const
{
    if (!hasArrays(1, 8))
        return false;
    std::copy_n(m_rparam.begin(), 8, record.reals);
    record.int0 = m_iparam[0];
    return true;
}

// Builds a right-handed frame from the face normal and the wanted direction. The third axis is the
// part of direction that lies in the face, so direction need be neither of unit length nor square
// to the normal. With normal (0, 0, 1) and direction (1, 0, 0), y is (0, -1, 0) and z is (1, 0,
// 0). A direction parallel to the normal has no part in the face: the cross product is zero and
// defines no frame.
bool QVEDraw3dWeld::placeOnFace(const QVEDraw3dWeldParams &record, const QVEDraw3dVector &point,
                                const QVEDraw3dVector &normal, const QVEDraw3dVector &direction)
{
    const QVEDraw3dVector n = QVEDraw3dVector::normalized(normal);
    const QVEDraw3dVector y = QVEDraw3dVector::normalized(QVEDraw3dVector::cross(direction, n));
    const QVEDraw3dVector z = QVEDraw3dVector::normalized(QVEDraw3dVector::cross(n, y));
    const QVEDraw3dQuaternion rotation = QVEDraw3dQuaternion::fromAxes(n, y, z, false);
    m_origin = point;
    // Clears the earlier placement first, so that placing a weld again starts afresh and does not
    // add to the last position.
    clearTransform();
    addPlacement(rotation, m_origin);
    return setParameters(record);
}

// Builds the frame from two faces: e1 runs along the line they share, being square to both
// normals, e3 points midway between the normals, and e2 completes a right-handed set. Normals (1,
// 0, 0) and (0, 1, 0) give e1 (0, 0, -1), e3 (0.707, 0.707, 0) and e2 (-0.707, 0.707, 0). Parallel
// or opposite normals make the first cross product zero and leave e1 without a direction.
bool QVEDraw3dWeld::placeBetweenFaces(const QVEDraw3dWeldParams &record, const QVEDraw3dVector &point,
                                      const QVEDraw3dVector &normal1, const QVEDraw3dVector &normal2)
{
    const QVEDraw3dVector e1 = QVEDraw3dVector::normalized(QVEDraw3dVector::cross(normal2, normal1));
    // Points midway only if both normals have the same length; a longer one would pull e3 to its
    // side. The factor 0.5 has no effect on the direction.
    const QVEDraw3dVector e3 = QVEDraw3dVector::normalized((normal1 + normal2) * 0.5);
    const QVEDraw3dVector e2 = QVEDraw3dVector::normalized(QVEDraw3dVector::cross(e3, e1));
    const QVEDraw3dQuaternion rotation = QVEDraw3dQuaternion::fromAxes(e1, e2, e3, false);
    // Works on a copy because the angle is derived from the faces and replaces the one in the
    // caller's record. placeOnFace, in contrast, stores the record's own value.
    QVEDraw3dWeldParams placed = record;
    // Converted from radians to degrees; normals at a right angle store 90.
    placed.reals[3] = QVEDraw3dVector::angleBetween(normal1, normal2) * 180.0 / std::numbers::pi;
    m_origin = point;
    clearTransform();
    addPlacement(rotation, m_origin);
    return setParameters(placed);
}

// ---------------------------------------------------------------- reinforcing mats

QVEDraw3dReinforcingMat::QVEDraw3dReinforcingMat(int32_t id, const std::string &name,
                                                 const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPart(id, name, descriptor)
{
    // Runs for the polygon mat as well, which therefore starts with the same default arrays.
    setType(1);
}

bool QVEDraw3dReinforcingMat::isKindOf(int32_t classId) const
{
    return classId == ClassIdReinforcingMat || QVEDraw3dPart::isKindOf(classId);
}

bool QVEDraw3dReinforcingMat::parameterCounts(int32_t type, int32_t &ints, int32_t &reals)
{
    return countsFor(type, 4, 7, ints, reals);
}

void QVEDraw3dReinforcingMat::setType(int32_t type)
{
    freeArrays();
    if (type == 1) {
        m_type = 1;
        m_iparam.assign(std::begin(kMatInts), std::end(kMatInts));
        m_rparam.assign(std::begin(kMatReals), std::end(kMatReals));
    } else {
        m_type = 0;
    }
}

bool QVEDraw3dReinforcingMat::setParameters(const QVEDraw3dMatParams &record)
{
    if (m_type != 1)
        setType(1);
    // The order matters: real6 has to land behind the six reals, at index 6, where parameters
    // reads it back.
    m_rparam.assign(std::begin(record.reals), std::end(record.reals));
    m_rparam.push_back(record.real6);
    m_iparam = {record.int0, record.int1, record.int2, record.int3};
    return true;
}

bool QVEDraw3dReinforcingMat::parameters(QVEDraw3dMatParams &record) const
{
    // Asks for all seven reals, because m_rparam[6] is read below without another test.
    if (!hasArrays(4, 7))
        return false;
    std::copy_n(m_rparam.begin(), 6, record.reals);
    record.real6 = m_rparam[6];
    record.int0 = m_iparam[0];
    record.int1 = m_iparam[1];
    record.int2 = m_iparam[2];
    record.int3 = m_iparam[3];
    return true;
}

QVEDraw3dReinforcingMatPolygon::QVEDraw3dReinforcingMatPolygon(int32_t id, const std::string &name,
                                                               const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dReinforcingMat(id, name, descriptor)
{
}

bool QVEDraw3dReinforcingMatPolygon::isKindOf(int32_t classId) const
{
    return classId == ClassIdReinforcingMatPolygon || QVEDraw3dReinforcingMat::isKindOf(classId);
}

// ---------------------------------------------------------------- other objects

QVEDraw3dFileInclude::QVEDraw3dFileInclude(int32_t id, const std::string &name,
                                           const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dObject(id, name, descriptor)
{
}

bool QVEDraw3dFileInclude::isKindOf(int32_t classId) const
{
    return classId == ClassIdFileInclude || QVEDraw3dObject::isKindOf(classId);
}

QVEDraw3dNULL::QVEDraw3dNULL(int32_t id, const std::string &name, const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dObject(id, name, descriptor)
{
}

bool QVEDraw3dNULL::isKindOf(int32_t classId) const
{
    return classId == ClassIdNULL || QVEDraw3dObject::isKindOf(classId);
}

// ---------------------------------------------------------------- presentations

QVEDraw3dDimension::QVEDraw3dDimension(int32_t id, const std::string &name, QVEDraw3dBaseObject *target,
                                       const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPresentation(id, name, target, descriptor)
{
}

bool QVEDraw3dDimension::isKindOf(int32_t classId) const
{
    return classId == ClassIdDimension || QVEDraw3dPresentation::isKindOf(classId);
}

QVEDraw3dPointLoad::QVEDraw3dPointLoad(int32_t id, const std::string &name, QVEDraw3dBaseObject *target,
                                       const QVEDraw3dClassDescriptor *descriptor)
    : QVEDraw3dPresentation(id, name, target, descriptor)
{
}

QVEDraw3dPointLoad::~QVEDraw3dPointLoad()
{
    // Gives back the reference this load holds; the appearance itself may live on in a tool list
    // or another load.
    dropArrowAppearance();
}

bool QVEDraw3dPointLoad::isKindOf(int32_t classId) const
{
    return classId == ClassIdPointLoad || QVEDraw3dPresentation::isKindOf(classId);
}

QVEDraw3dArrowAppearance *QVEDraw3dPointLoad::ensureArrowAppearance()
{
    // Made on first demand, so loads without a look of their own cost nothing. The reference taken
    // here is the one dropArrowAppearance gives back.
    if (!m_arrowAppearance) {
        m_arrowAppearance = new QVEDraw3dArrowAppearance();
        m_arrowAppearance->addReference();
    }
    return m_arrowAppearance;
}

void QVEDraw3dPointLoad::dropArrowAppearance()
{
    // The member is emptied before the release, so the load at no time points to an object that
    // may just have been deleted. With nothing held, the call does nothing.
    QVEDraw3dArrowAppearance *old = m_arrowAppearance;
    m_arrowAppearance = nullptr;
    if (old)
        old->release();
}

void QVEDraw3dPointLoad::copyArrowAppearance(const QVEDraw3dArrowAppearance &other)
{
    // Writes into the appearance already held, if there is one. When that is a shared one, the
    // other objects that hold it get the new look too.
    ensureArrowAppearance()->assign(other);
}

void QVEDraw3dPointLoad::setArrowAppearance(QVEDraw3dArrowAppearance *appearance)
{
    // Null removes the look, a shared appearance is held by reference, and any other is copied, so
    // the caller keeps ownership of an unshared object.
    if (!appearance) {
        dropArrowAppearance();
    } else if (appearance->isShared()) {
        // The new reference is taken before the old one is dropped. If the load is given the
        // appearance it already holds, the other order could release its last reference and leave
        // a dangling pointer.
        appearance->addReference();
        dropArrowAppearance();
        m_arrowAppearance = appearance;
    } else {
        copyArrowAppearance(*appearance);
    }
}
