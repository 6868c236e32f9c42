// Small geometry library of the drawing-object model: a three-component
// vector, a rotation quaternion, a similarity transform and an axis-parallel
// bounding box. All angles are radians here; degrees live only in files and
// transform steps.
#pragma once

#include <array>

class QVEDraw3dQuaternion;
class QVEDraw3dTransform;

class QVEDraw3dVector
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr QVEDraw3dVector() = default;
    constexpr QVEDraw3dVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    static const QVEDraw3dVector zero;
    static const QVEDraw3dVector xAxis;
    static const QVEDraw3dVector yAxis;
    static const QVEDraw3dVector zAxis;

    constexpr QVEDraw3dVector operator+(const QVEDraw3dVector &o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr QVEDraw3dVector operator-(const QVEDraw3dVector &o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr QVEDraw3dVector operator-() const { return {-x, -y, -z}; }
    constexpr QVEDraw3dVector operator*(double f) const { return {x * f, y * f, z * f}; }
    QVEDraw3dVector &operator+=(const QVEDraw3dVector &o) { x += o.x; y += o.y; z += o.z; return *this; }
    QVEDraw3dVector &operator-=(const QVEDraw3dVector &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    QVEDraw3dVector &operator*=(double f) { x *= f; y *= f; z *= f; return *this; }
    constexpr bool operator==(const QVEDraw3dVector &o) const { return x == o.x && y == o.y && z == o.z; }

    static constexpr double dot(const QVEDraw3dVector &a, const QVEDraw3dVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr QVEDraw3dVector cross(const QVEDraw3dVector &a, const QVEDraw3dVector &b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    double length() const;

    // In-place turns by the cosine c and sine s of an angle (right-handed).
    void rotateAboutX(double c, double s);
    void rotateAboutY(double c, double s);
    void rotateAboutZ(double c, double s);
    void rotate(const QVEDraw3dQuaternion &q);
    void transform(const QVEDraw3dTransform &t);
    void transform(const QVEDraw3dTransform &t, QVEDraw3dVector &out) const;

    // Divides by the length; the zero vector becomes the x axis so that a
    // direction always results.
    void normalize();
    static QVEDraw3dVector normalized(const QVEDraw3dVector &v);
    // Angle in 0 ... pi, independent of the lengths.
    static double angleBetween(const QVEDraw3dVector &a, const QVEDraw3dVector &b);
    static double triangleArea(const QVEDraw3dVector &a, const QVEDraw3dVector &b, const QVEDraw3dVector &c);
};

inline constexpr QVEDraw3dVector QVEDraw3dVector::zero{0.0, 0.0, 0.0};
inline constexpr QVEDraw3dVector QVEDraw3dVector::xAxis{1.0, 0.0, 0.0};
inline constexpr QVEDraw3dVector QVEDraw3dVector::yAxis{0.0, 1.0, 0.0};
inline constexpr QVEDraw3dVector QVEDraw3dVector::zAxis{0.0, 0.0, 1.0};

// Rotation quaternion (w scalar part). Operations never renormalise.
class QVEDraw3dQuaternion
{
public:
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr QVEDraw3dQuaternion() = default;
    constexpr QVEDraw3dQuaternion(double aw, double ax, double ay, double az) : w(aw), x(ax), y(ay), z(az) {}

    static const QVEDraw3dQuaternion identity;

    constexpr bool operator==(const QVEDraw3dQuaternion &o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }

    void setIdentity();
    static QVEDraw3dQuaternion fromAxisAngle(const QVEDraw3dVector &axis, double angle);
    // Shortest rotation turning the direction of a onto that of b.
    static QVEDraw3dQuaternion fromTwoVectors(const QVEDraw3dVector &a, const QVEDraw3dVector &b);
    // The rotation that applies first, then second (Hamilton product second * first).
    static QVEDraw3dQuaternion product(const QVEDraw3dQuaternion &first, const QVEDraw3dQuaternion &second);
    // this := r * this, i.e. this rotation followed by r.
    void premultiply(const QVEDraw3dQuaternion &r);
    void conjugate();
    QVEDraw3dQuaternion conjugated() const;
    QVEDraw3dVector axis() const;
    double angle() const;
    static QVEDraw3dQuaternion power(const QVEDraw3dQuaternion &q, double t);
    void rotate(QVEDraw3dVector &v) const;
    QVEDraw3dVector rotated(const QVEDraw3dVector &v) const;
    // The rotation turning the frame (u, v, w) onto the global axes
    // (direct), or the rotation turning the global axes onto the frame.
    static QVEDraw3dQuaternion fromAxes(const QVEDraw3dVector &u, const QVEDraw3dVector &v,
                                        const QVEDraw3dVector &w, bool direct);
    static QVEDraw3dQuaternion fromThreePoints(const QVEDraw3dVector &origin, const QVEDraw3dVector &onX,
                                               const QVEDraw3dVector &inPlane);
};

inline constexpr QVEDraw3dQuaternion QVEDraw3dQuaternion::identity{1.0, 0.0, 0.0, 0.0};

// Similarity transform: p -> R(scale * p) + translation.
class QVEDraw3dTransform
{
public:
    QVEDraw3dQuaternion rotation;
    QVEDraw3dVector translation;
    double scale = 1.0;

    constexpr QVEDraw3dTransform() = default;
    constexpr QVEDraw3dTransform(const QVEDraw3dQuaternion &r, const QVEDraw3dVector &t, double s)
        : rotation(r), translation(t), scale(s) {}

    static const QVEDraw3dTransform identity;

    // The transform that applies first, then second.
    static QVEDraw3dTransform compose(const QVEDraw3dTransform &first, const QVEDraw3dTransform &second);
    static QVEDraw3dTransform scaled(const QVEDraw3dTransform &t, double f);
    static QVEDraw3dTransform inverse(const QVEDraw3dTransform &t);
    QVEDraw3dVector apply(const QVEDraw3dVector &p) const;
    void scaleBy(double f);
    // this := compose(this, t): this transform, then t.
    void premultiply(const QVEDraw3dTransform &t);
    // this := this transform, then the rotation q.
    void premultiplyRotation(const QVEDraw3dQuaternion &q);
    // Sets only the rotation, from three points (see the quaternion form).
    void fromThreePoints(const QVEDraw3dVector &origin, const QVEDraw3dVector &onX, const QVEDraw3dVector &inPlane);
};

inline constexpr QVEDraw3dTransform QVEDraw3dTransform::identity{};

// Axis-parallel box. Operations that empty a box also zero its coordinates.
class QVEDraw3dBounds
{
public:
    QVEDraw3dVector min;
    QVEDraw3dVector max;
    bool empty = true;

    QVEDraw3dBounds() = default;
    QVEDraw3dBounds(const QVEDraw3dVector &mn, const QVEDraw3dVector &mx) : min(mn), max(mx), empty(false) {}

    bool validate();
    void order();
    std::array<QVEDraw3dVector, 8> corners() const;
    void fromCorners(const std::array<QVEDraw3dVector, 8> &points);
    void rotate(const QVEDraw3dQuaternion &q);
    void rotateAboutX(double a);
    void rotateAboutY(double a);
    void rotateAboutZ(double a);
    void transform(const QVEDraw3dTransform &t);
    void scaleBy(double f);
    void scaleX(double f);
    void scaleY(double f);
    void scaleZ(double f);
    static QVEDraw3dBounds scaled(const QVEDraw3dBounds &b, double f);
    static QVEDraw3dBounds intersection(const QVEDraw3dBounds &a, const QVEDraw3dBounds &b);
    static QVEDraw3dBounds united(const QVEDraw3dBounds &a, const QVEDraw3dBounds &b);
    static QVEDraw3dBounds intersection(const QVEDraw3dBounds &b, const QVEDraw3dVector &p);
    static QVEDraw3dBounds united(const QVEDraw3dBounds &b, const QVEDraw3dVector &p);
    void intersect(const QVEDraw3dBounds &other);
    void unite(const QVEDraw3dBounds &other);
    void intersect(const QVEDraw3dVector &p);
    void add(const QVEDraw3dVector &p);
    bool contains(const QVEDraw3dVector &p) const;
    double largestExtent() const;
    void makeEmpty();

private:
    void scaleAxis(int axis, double f);
};
