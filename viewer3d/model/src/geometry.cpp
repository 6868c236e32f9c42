/*
 * Does the vector, rotation, placement and box arithmetic of the model. Rotations are quaternions
 * (w, x, y, z), and a placement scales a point, turns it and then shifts it. Products and
 * compositions take their arguments in the order they act, first and then second, and the
 * premultiply methods append a further step after what the object already holds. Boxes are
 * axis-aligned and carry an explicit empty flag, which has to be tested before the corners mean
 * anything. Turning or placing a box goes through its eight corners, which use the quaternion and
 * transform code above it.
 */
#include "draw3d/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Quaternions are never renormalised, so after many products |w| can creep a
// hair above 1; acos would then answer NaN and poison every placement built
// from it.
double clampedAcos(double w)
{
    return std::acos(std::clamp(w, -1.0, 1.0));
}

} // namespace

// ---------------------------------------------------------------- vector

double QVEDraw3dVector::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// Takes the cosine and sine of the angle, not the angle itself. A positive turn carries y towards
// z: with c = 0 and s = 1, (0, 1, 0) becomes (0, 0, 1). The new values wait in locals because both
// formulas need the old y and z.
void QVEDraw3dVector::rotateAboutX(double c, double s)
{
    const double ny = y * c - z * s;
    const double nz = y * s + z * c;
    y = ny;
    z = nz;
}

// A positive turn here carries z towards x, keeping the cyclic order x, y, z of the other two axis
// turns.
void QVEDraw3dVector::rotateAboutY(double c, double s)
{
    const double nz = z * c - x * s;
    const double nx = z * s + x * c;
    z = nz;
    x = nx;
}

void QVEDraw3dVector::rotateAboutZ(double c, double s)
{
    const double nx = x * c - y * s;
    const double ny = x * s + y * c;
    x = nx;
    y = ny;
}

void QVEDraw3dVector::rotate(const QVEDraw3dQuaternion &q)
{
    q.rotate(*this);
}

void QVEDraw3dVector::transform(const QVEDraw3dTransform &t)
{
    *this = t.apply(*this);
}

void QVEDraw3dVector::transform(const QVEDraw3dTransform &t, QVEDraw3dVector &out) const
{
    // apply returns a new value, so out may be this same vector.
    out = t.apply(*this);
}

void QVEDraw3dVector::normalize()
{
    const double len = length();
    // A vector without length becomes the x axis, so callers get a unit vector instead of a
    // division by zero. Very short vectors land here too: the square of 1e-200 underflows to 0,
    // and so does the length.
    if (len == 0.0) {
        *this = xAxis;
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

QVEDraw3dVector QVEDraw3dVector::normalized(const QVEDraw3dVector &v)
{
    QVEDraw3dVector r = v;
    r.normalize();
    return r;
}

double QVEDraw3dVector::angleBetween(const QVEDraw3dVector &a, const QVEDraw3dVector &b)
{
    // Both values carry the same factor |a||b|, which atan2 cancels, so the inputs need not be
    // normalised. The result lies between 0 and pi and stays accurate near both ends, where an arc
    // cosine of the dot product would lose digits.
    const double s = cross(a, b).length();
    const double c = dot(a, b);
    if (s == 0.0 && c == 0.0)
        return 0.0;
    return std::atan2(s, c);
}

double QVEDraw3dVector::triangleArea(const QVEDraw3dVector &a, const QVEDraw3dVector &b, const QVEDraw3dVector &c)
{
    return cross(b - a, c - a).length() / 2.0;
}

// ---------------------------------------------------------------- quaternion

void QVEDraw3dQuaternion::setIdentity()
{
    *this = identity;
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::fromAxisAngle(const QVEDraw3dVector &axis, double angle)
{
    const double len = axis.length();
    // Written as a negated comparison so that a NaN length also ends in the identity.
    if (!(len > 0.0))
        return identity;
    // Dividing by the length here normalises the axis on the way, so it may have any length above
    // zero.
    const double s = std::sin(angle / 2.0) / len;
    return {std::cos(angle / 2.0), axis.x * s, axis.y * s, axis.z * s};
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::fromTwoVectors(const QVEDraw3dVector &a, const QVEDraw3dVector &b)
{
    // The geometric mean of the two lengths: o * o stands for |a||b| below, which lets a and b
    // have different lengths without normalising either.
    const double o = std::sqrt(a.length() * b.length());
    if (!(o > 0.0))
        return identity;
    // For exactly opposite vectors off the axes, a . b + o^2 rounds to a
    // few ulps above 0 instead of 0, and the formula would answer a
    // near-zero quaternion that squashes every vector it turns. A remainder
    // at rounding level therefore counts as opposite.
    const double sum = QVEDraw3dVector::dot(a, b) + o * o;
    if (sum > 16.0 * std::numeric_limits<double>::epsilon() * o * o) {
        // With t the angle between a and b, sum is o^2 (1 + cos t), so big is 2 o cos(t/2). That
        // makes w = cos(t/2) and the cross product term sin(t/2) long. For a = (1, 0, 0) and b =
        // (0, 1, 0): o = 1, sum = 1, big = 1.414, giving w = 0.707 and z = 0.707, a quarter turn
        // about z.
        const double big = std::sqrt(2.0 * sum);
        const QVEDraw3dVector c = QVEDraw3dVector::cross(a, b) * (1.0 / (o * big));
        QVEDraw3dQuaternion q(big / (2.0 * o), c.x, c.y, c.z);
        // Near the opposite direction the rounding of the sum shows in the
        // length; the direction of (w, x, y, z) stays accurate.
        const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        return {q.w / n, q.x / n, q.y / n, q.z / n};
    }
    // Opposite directions: any half turn about an axis perpendicular to a
    // will do; take the one built from a's two largest components.
    const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    QVEDraw3dVector axis;
    if (ax > ay)
        axis = ay > az ? QVEDraw3dVector(-a.y, a.x, 0.0) : QVEDraw3dVector(a.z, 0.0, -a.x);
    else
        axis = ax > az ? QVEDraw3dVector(-a.y, a.x, 0.0) : QVEDraw3dVector(0.0, -a.z, a.y);
    axis.normalize();
    return {0.0, axis.x, axis.y, axis.z};
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::product(const QVEDraw3dQuaternion &first, const QVEDraw3dQuaternion &second)
{
    // The Hamilton product a * b turns by b first and then by a, so the arguments swap places here
    // to let callers name them in the order they act.
    const QVEDraw3dQuaternion &a = second;
    const QVEDraw3dQuaternion &b = first;
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

void QVEDraw3dQuaternion::premultiply(const QVEDraw3dQuaternion &r)
{
    // Compares addresses, not values: it only saves the work when the shared identity constant
    // itself is passed. Another quaternion equal to it goes through the product.
    if (&r == &identity)
        return;
    *this = product(*this, r);
}

void QVEDraw3dQuaternion::conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::conjugated() const
{
    return {w, -x, -y, -z};
}

QVEDraw3dVector QVEDraw3dQuaternion::axis() const
{
    // w is the cosine of half the angle, so this is the sine of the half angle, the factor that x,
    // y and z carry. At w = 1 there is no turn and no axis to recover, and the x axis stands in.
    const double s = std::sin(clampedAcos(w));
    if (s == 0.0)
        return QVEDraw3dVector::xAxis;
    return {x / s, y / s, z / s};
}

double QVEDraw3dQuaternion::angle() const
{
    // Ranges from 0 to 2 pi, so a negative w gives more than half a turn: w = 0.5 answers 120
    // degrees and w = -0.5 answers 240.
    return 2.0 * clampedAcos(w);
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::power(const QVEDraw3dQuaternion &q, double t)
{
    // Scales the angle about an unchanged axis, so t = 0.5 gives half the turn. Although q and its
    // negation turn vectors alike, their powers differ, since angle() takes the long way round
    // when w is negative.
    return fromAxisAngle(q.axis(), t * q.angle());
}

void QVEDraw3dQuaternion::rotate(QVEDraw3dVector &v) const
{
    v = rotated(v);
}

QVEDraw3dVector QVEDraw3dQuaternion::rotated(const QVEDraw3dVector &v) const
{
    const QVEDraw3dVector q(x, y, z);
    // Half of the expanded product q v q*, namely (2w^2 - 1) v + 2w (q x v) + 2 q (q . v), doubled
    // on return. This form assumes a unit quaternion; with another length the result is not a
    // plain turn.
    const QVEDraw3dVector r = QVEDraw3dVector::cross(q, v) * w + v * (w * w - 0.5) + q * QVEDraw3dVector::dot(q, v);
    return r * 2.0;
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::fromAxes(const QVEDraw3dVector &u0, const QVEDraw3dVector &v0,
                                                  const QVEDraw3dVector &w0, bool direct)
{
    // The three directions should be perpendicular and right-handed. Only two of them fix the
    // rotation; the third takes part in the choice below and is not checked, so in a left-handed
    // set it would end up against its global axis.
    const QVEDraw3dVector local[3] = {QVEDraw3dVector::normalized(u0), QVEDraw3dVector::normalized(v0),
                                      QVEDraw3dVector::normalized(w0)};
    static const QVEDraw3dVector global[3] = {QVEDraw3dVector::xAxis, QVEDraw3dVector::yAxis, QVEDraw3dVector::zAxis};

    // Measures how far each axis is from being perpendicular to its global counterpart. The
    // smallest value picks the primary axis, which keeps fromTwoVectors away from nearly opposite
    // directions where it can. The 0.01 offset shifts the comparison slightly; for three already
    // aligned axes all values are 0.99 and the tie goes to axis 0.
    const double fu = std::fabs(QVEDraw3dVector::dot(local[0], global[0]) - 0.01);
    const double fv = std::fabs(QVEDraw3dVector::dot(local[1], global[1]) - 0.01);
    const double fw = std::fabs(QVEDraw3dVector::dot(local[2], global[2]) - 0.01);

    // Axis numbers of the primary and the secondary pair; the third axis
    // completes a cyclic triple, so a positive turn about the primary axis
    // carries the secondary axis towards the third.
    int primary, secondary;
    if (fu > fv) {
        if (fv > fw) { primary = 2; secondary = 0; }
        else         { primary = 1; secondary = 2; }
    } else {
        if (fu > fw) { primary = 2; secondary = 0; }
        else         { primary = 0; secondary = 1; }
    }
    // The axis numbers 0, 1 and 2 add up to 3, so the remaining one is the difference.
    const int third = 3 - primary - secondary;

    // The first turn lays the primary axis on its global axis. The second turns about that global
    // axis, so it leaves the primary in place while bringing the secondary home.
    const QVEDraw3dQuaternion q1 = fromTwoVectors(local[primary], global[primary]);
    const QVEDraw3dVector turned = q1.rotated(local[secondary]);
    const double m = QVEDraw3dVector::dot(turned, global[secondary]);
    const double n = QVEDraw3dVector::dot(turned, global[third]);
    QVEDraw3dQuaternion q = q1;
    if (m != 0.0 || n != 0.0) {
        // atan2(n, m) is how far the secondary axis has strayed towards the third, hence the minus
        // sign to turn it back.
        const QVEDraw3dQuaternion q2 = fromAxisAngle(global[primary], -std::atan2(n, m));
        q = product(q1, q2);
    }
    // q carries the given axes onto the global ones; the conjugate carries the global axes onto
    // the given ones.
    return direct ? q : q.conjugated();
}

QVEDraw3dQuaternion QVEDraw3dQuaternion::fromThreePoints(const QVEDraw3dVector &origin, const QVEDraw3dVector &onX,
                                                         const QVEDraw3dVector &inPlane)
{
    const QVEDraw3dVector xDir = QVEDraw3dVector::normalized(onX - origin);
    const QVEDraw3dVector d = inPlane - origin;
    // Removes the part of d along xDir, leaving what is perpendicular to it. With origin (0, 0,
    // 0), onX (2, 0, 0) and inPlane (1, 3, 0), d loses (1, 0, 0) and yDir becomes (0, 1, 0).
    const QVEDraw3dVector yDir = QVEDraw3dVector::normalized(d - xDir * QVEDraw3dVector::dot(xDir, d));
    // Not of unit length in general, which is fine because fromAxes normalises its inputs.
    const QVEDraw3dVector zDir = QVEDraw3dVector::cross(xDir, d);
    return fromAxes(xDir, yDir, zDir, false);
}

// ---------------------------------------------------------------- transform

QVEDraw3dTransform QVEDraw3dTransform::compose(const QVEDraw3dTransform &first, const QVEDraw3dTransform &second)
{
    QVEDraw3dTransform r;
    r.rotation = QVEDraw3dQuaternion::product(first.rotation, second.rotation);
    // Follows from putting first's result into second: its translation is scaled and turned by
    // second before second's own shift is added. Uniform scale commutes with rotation, so the
    // scales simply multiply.
    r.translation = second.rotation.rotated(first.translation * second.scale) + second.translation;
    r.scale = second.scale * first.scale;
    return r;
}

QVEDraw3dTransform QVEDraw3dTransform::scaled(const QVEDraw3dTransform &t, double f)
{
    QVEDraw3dTransform r = t;
    r.scaleBy(f);
    return r;
}

QVEDraw3dTransform QVEDraw3dTransform::inverse(const QVEDraw3dTransform &t)
{
    QVEDraw3dTransform r;
    // A zero scale cannot be undone; the inverse then gets scale 0 and sends every finite point to
    // the origin instead of dividing by zero.
    const double inv = t.scale == 0.0 ? 0.0 : 1.0 / t.scale;
    r.scale = inv;
    r.rotation = t.rotation.conjugated();
    // Solving p = R(s x) + t for x gives R'(p / s) + R'(-t / s), with R' the conjugate; the second
    // term is the new translation.
    r.translation = r.rotation.rotated(-t.translation * inv);
    return r;
}

QVEDraw3dVector QVEDraw3dTransform::apply(const QVEDraw3dVector &p) const
{
    return rotation.rotated(p * scale) + translation;
}

void QVEDraw3dTransform::scaleBy(double f)
{
    // The factor acts after the whole placement, so the translation has to grow with the scale.
    translation *= f;
    scale *= f;
}

void QVEDraw3dTransform::premultiply(const QVEDraw3dTransform &t)
{
    *this = compose(*this, t);
}

void QVEDraw3dTransform::premultiplyRotation(const QVEDraw3dQuaternion &q)
{
    if (&q == &QVEDraw3dQuaternion::identity)
        return;
    rotation = QVEDraw3dQuaternion::product(rotation, q);
    translation = q.rotated(translation);
}

void QVEDraw3dTransform::fromThreePoints(const QVEDraw3dVector &origin, const QVEDraw3dVector &onX,
                                         const QVEDraw3dVector &inPlane)
{
    // Only the rotation is replaced. Translation and scale keep their values, and origin merely
    // serves to form the two directions.
    rotation = QVEDraw3dQuaternion::fromThreePoints(origin, onX, inPlane);
}

// ---------------------------------------------------------------- bounds

void QVEDraw3dBounds::makeEmpty()
{
    min = QVEDraw3dVector::zero;
    max = QVEDraw3dVector::zero;
    empty = true;
}

bool QVEDraw3dBounds::validate()
{
    // Returns true when the box is empty, not when it is valid. Equal corners count as a box, so a
    // flat box or a single point is not empty.
    empty = min.x > max.x || min.y > max.y || min.z > max.z;
    return empty;
}

void QVEDraw3dBounds::order()
{
    if (min.x > max.x) std::swap(min.x, max.x);
    if (min.y > max.y) std::swap(min.y, max.y);
    if (min.z > max.z) std::swap(min.z, max.z);
}

std::array<QVEDraw3dVector, 8> QVEDraw3dBounds::corners() const
{
    // Goes round the face at min.z and then the face at max.z in the same order, so corners i and
    // i + 4 differ only in z.
    return {QVEDraw3dVector(min.x, min.y, min.z), QVEDraw3dVector(max.x, min.y, min.z),
            QVEDraw3dVector(max.x, max.y, min.z), QVEDraw3dVector(min.x, max.y, min.z),
            QVEDraw3dVector(min.x, min.y, max.z), QVEDraw3dVector(max.x, min.y, max.z),
            QVEDraw3dVector(max.x, max.y, max.z), QVEDraw3dVector(min.x, max.y, max.z)};
}

void QVEDraw3dBounds::fromCorners(const std::array<QVEDraw3dVector, 8> &points)
{
    // Starts from a real corner so that the origin is not drawn in. The empty flag is left alone;
    // the callers have already returned for an empty box.
    min = max = points[0];
    for (const QVEDraw3dVector &p : points) {
        min.x = std::min(min.x, p.x); max.x = std::max(max.x, p.x);
        min.y = std::min(min.y, p.y); max.y = std::max(max.y, p.y);
        min.z = std::min(min.z, p.z); max.z = std::max(max.z, p.z);
    }
}

void QVEDraw3dBounds::rotate(const QVEDraw3dQuaternion &q)
{
    if (empty)
        return;
    // The result encloses the turned box and can be larger than it, so repeated turns add up: a
    // square from -1 to 1 turned 45 degrees about z reaches 1.414, and turning it back gives 2,
    // not 1. Turn the original box where the extent matters.
    std::array<QVEDraw3dVector, 8> c = corners();
    for (QVEDraw3dVector &p : c)
        q.rotate(p);
    fromCorners(c);
}

void QVEDraw3dBounds::rotateAboutX(double a)
{
    rotate(QVEDraw3dQuaternion::fromAxisAngle(QVEDraw3dVector::xAxis, a));
}

void QVEDraw3dBounds::rotateAboutY(double a)
{
    rotate(QVEDraw3dQuaternion::fromAxisAngle(QVEDraw3dVector::yAxis, a));
}

void QVEDraw3dBounds::rotateAboutZ(double a)
{
    rotate(QVEDraw3dQuaternion::fromAxisAngle(QVEDraw3dVector::zAxis, a));
}

void QVEDraw3dBounds::transform(const QVEDraw3dTransform &t)
{
    if (empty)
        return;
    std::array<QVEDraw3dVector, 8> c = corners();
    for (QVEDraw3dVector &p : c)
        p = t.apply(p);
    fromCorners(c);
}

void QVEDraw3dBounds::scaleAxis(int axis, double f)
{
    double QVEDraw3dVector::*m = axis == 0 ? &QVEDraw3dVector::x : axis == 1 ? &QVEDraw3dVector::y : &QVEDraw3dVector::z;
    min.*m *= f;
    max.*m *= f;
    // A negative factor reverses the order of the ends: 1 and 3 times -2 give -2 and -6, which
    // must trade places to keep min below max.
    if (f < 0.0)
        std::swap(min.*m, max.*m);
}

void QVEDraw3dBounds::scaleBy(double f)
{
    if (empty)
        return;
    min *= f;
    max *= f;
    if (f < 0.0)
        std::swap(min, max);
}

void QVEDraw3dBounds::scaleX(double f)
{
    if (!empty)
        scaleAxis(0, f);
}

void QVEDraw3dBounds::scaleY(double f)
{
    if (!empty)
        scaleAxis(1, f);
}

void QVEDraw3dBounds::scaleZ(double f)
{
    if (!empty)
        scaleAxis(2, f);
}

QVEDraw3dBounds QVEDraw3dBounds::scaled(const QVEDraw3dBounds &b, double f)
{
    QVEDraw3dBounds r;
    if (b.empty)
        return r;
    r.min = b.min * f;
    r.max = b.max * f;
    r.order();
    r.empty = false;
    return r;
}

QVEDraw3dBounds QVEDraw3dBounds::intersection(const QVEDraw3dBounds &a, const QVEDraw3dBounds &b)
{
    QVEDraw3dBounds r;
    if (a.empty || b.empty)
        return r;
    r.min = {std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y), std::max(a.min.z, b.min.z)};
    r.max = {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y), std::min(a.max.z, b.max.z)};
    // Boxes that miss each other leave min above max, as 0..2 and 3..5 give 3 and 2; makeEmpty
    // then also clears those reversed corners. Boxes that only touch keep a flat common part.
    if (r.validate())
        r.makeEmpty();
    return r;
}

QVEDraw3dBounds QVEDraw3dBounds::united(const QVEDraw3dBounds &a, const QVEDraw3dBounds &b)
{
    // An empty box has to be passed over, not merged: makeEmpty leaves its corners at zero, which
    // would stretch the union to the origin.
    if (a.empty)
        return b;
    if (b.empty)
        return a;
    QVEDraw3dBounds r;
    r.min = {std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)};
    r.max = {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)};
    r.empty = false;
    return r;
}

QVEDraw3dBounds QVEDraw3dBounds::intersection(const QVEDraw3dBounds &b, const QVEDraw3dVector &p)
{
    return intersection(b, QVEDraw3dBounds(p, p));
}

QVEDraw3dBounds QVEDraw3dBounds::united(const QVEDraw3dBounds &b, const QVEDraw3dVector &p)
{
    return united(b, QVEDraw3dBounds(p, p));
}

void QVEDraw3dBounds::intersect(const QVEDraw3dBounds &other)
{
    if (!empty)
        *this = intersection(*this, other);
}

void QVEDraw3dBounds::unite(const QVEDraw3dBounds &other)
{
    *this = united(*this, other);
}

void QVEDraw3dBounds::intersect(const QVEDraw3dVector &p)
{
    if (!empty)
        *this = intersection(*this, p);
}

// Adding to an empty box yields the box of that one point, so an extent can be gathered by
// starting empty and adding points one by one.
void QVEDraw3dBounds::add(const QVEDraw3dVector &p)
{
    *this = united(*this, p);
}

bool QVEDraw3dBounds::contains(const QVEDraw3dVector &p) const
{
    return !empty && min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

double QVEDraw3dBounds::largestExtent() const
{
    if (empty)
        return 0.0;
    // The 0.0 keeps the answer from going negative when the corners are reversed but the empty
    // flag has not been updated by validate.
    return std::max({max.x - min.x, max.y - min.y, max.z - min.z, 0.0});
}
