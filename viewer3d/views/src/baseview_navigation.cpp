// Navigation of the base 3D view: projection direction, the levelled orbit
// rotation that keeps the camera free of roll, and the mouse, wheel and key
// handlers that feed OpenCASCADE's view controller.
#include "qtocbaseviewwidget.h"
#include "viewerhelpers.h"

#include <ElSLib.hxx>
#include <ProjLib.hxx>
#include <Standard_ProgramError.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Trsf.hxx>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Compared with the Z component of a unit up vector, which for so small an angle equals the angle
// in radians. startLevelled also uses it as the Z value that it tilts a flat up vector to.
constexpr double kLevelGuard = 0.00017453292519943296; // 0.01 degree
// Stops short of 90 degrees, where yaw and roll would turn about the same axis. At this limit the
// up vector still has a Z part of cos(89.8 degrees), about 0.0035, so a drag cannot carry it
// across the horizontal.
constexpr double kPitchLimit = 1.567305668290908;      // 89.8 degrees
// In views from straight above or below, the up vector is horizontal and its Z is zero apart from
// rounding; such views must not count as upside down.
constexpr double kUpsideDownTolerance = 1e-6;
constexpr float kKeyRotation = 0.0872f; // about 5 degrees

// Callers pass plain integers; 0 and every number outside 1 to 7 give the default corner view.
V3d_TypeOfOrientation startOrientation(int orientation) {
    switch (orientation) {
    case 1:
        return V3d_XnegYnegZpos;
    case 2:
        return V3d_Yneg;
    case 3:
        return V3d_Ypos;
    case 4:
        return V3d_Zpos;
    case 5:
        return V3d_Zneg;
    case 6:
        return V3d_Xneg;
    case 7:
        return V3d_Xpos;
    default:
        return V3d_XposYnegZpos;
    }
}

// Rounds to the nearest pixel, so 10.6 becomes 11 where a plain cast would give 10.
Graphic3d_Vec2i roundedPos(const QPointF& p) {
    return Graphic3d_Vec2i(int(std::lround(p.x())), int(std::lround(p.y())));
}

} // namespace

// With dir 0 the world Z axis points down on the screen, with 1 it points up. The standard
// orientation is set first and then turned half round if its up vector lies on the wrong side;
// other values of dir keep the orientation as it is.
void QtOcBaseViewWidget::setProjectionDirection(int dir, int orientation) {
    m_projectionDirection = dir;
    m_view->SetProj(startOrientation(orientation), Standard_False);
    if (dir == 0 || dir == 1) {
        double up = m_view->Camera()->Up().Z();
        if ((dir == 0 && up > kUpsideDownTolerance) || (dir == 1 && up < -kUpsideDownTolerance))
            m_view->Rotate(V3d_Y, M_PI, Standard_True);
    }
    emit projectionDirectionUpdated(QTOCVIEW::ViewDirection(m_projectionDirection));
    emit cameraChanged(m_context, m_view);
}

// Entering mode 0 levels the camera at once, because another mode may have left it with roll. The
// other modes take over the camera as it stands and send no signal.
void QtOcBaseViewWidget::setRotationMode(int mode) {
    m_rotationMode = mode;
    if (mode != 0) return;
    levelCamera(true);
    if (!m_view.IsNull() && !m_context.IsNull()) emit cameraChanged(m_context, m_view);
}

// Levels about the pivot stored last in myRotatePnt3d, so a caller that wants another pivot must
// set it first. With redraw false the caller has to redraw.
void QtOcBaseViewWidget::levelCamera(bool redraw) {
    if (m_view.IsNull()) return;
    startLevelled(m_view, myRotatePnt3d);
    if (redraw) m_view->Redraw();
}

// Replaces the controller's own orbit step. Mode 0 goes to the levelled rotation, which ignores
// theToLockZUp, mode 1 goes to the base class, and in any other mode an orbit gesture leaves the
// camera alone.
void QtOcBaseViewWidget::handleOrbitRotation(const opencascade::handle<V3d_View>& theView,
                                             const gp_Pnt& thePnt, bool theToLockZUp) {
    if (!myGL.OrbitRotation.ToStart && !myGL.OrbitRotation.ToRotate) return;
    if (m_rotationMode == 0)
        rotateOrbitLevelled(theView, thePnt);
    else if (m_rotationMode == 1)
        AIS_ViewController::handleOrbitRotation(theView, thePnt, theToLockZUp);
}

// Turns up vector, eye and centre together as one rigid body, so the pivot keeps its distance from
// the eye and its place on the screen.
void QtOcBaseViewWidget::transformCameraAbout(const Handle(V3d_View) & view, const gp_Pnt& point,
                                              const gp_Quaternion& rotation) {
    Handle(Graphic3d_Camera) cam = view->Camera();
    gp_Trsf t;
    t.SetRotation(rotation);
    cam->SetUp(cam->Up().Transformed(t));
    gp_Vec toEye(point, cam->Eye()), toCenter(point, cam->Center());
    cam->SetEyeAndCenter(point.Translated(toEye.Transformed(t)),
                         point.Translated(toCenter.Transformed(t)));
    // Comes last because it needs the final view direction as well as the final up vector.
    cam->OrthogonalizeUp();
}

// Sets the camera from absolute angles. toEye and toCenter are the offsets from the pivot at zero
// angles, as startLevelled stores them, so repeated calls during a drag do not add up rounding
// errors. The up vector is the turned Z axis: its Z part is cos(pitch) with roll 0 and -cos(pitch)
// with roll pi.
void QtOcBaseViewWidget::applyCameraAngles(const Handle(V3d_View) & view, const gp_Pnt& point,
                                           const gp_Vec& toEye, const gp_Vec& toCenter, double yaw,
                                           double pitch, double roll) {
    gp_Quaternion q;
    q.SetEulerAngles(gp_YawPitchRoll, yaw, pitch, roll);
    gp_Trsf t;
    t.SetRotation(q);
    Handle(Graphic3d_Camera) cam = view->Camera();
    cam->SetUp(gp::DZ().Transformed(t));
    cam->SetEyeAndCenter(point.Translated(toEye.Transformed(t)),
                         point.Translated(toCenter.Transformed(t)));
    cam->OrthogonalizeUp();
}

// Removes the roll and records the state that the following drag is measured from. Unless the tilt
// below is needed, eye and centre end up where they were and only the up vector changes.
void QtOcBaseViewWidget::startLevelled(const Handle(V3d_View) & view, const gp_Pnt& point) {
    Handle(Graphic3d_Camera) cam = view->Camera();
    bool zUp = m_projectionDirection != 0;
    // Keep the up vector off the horizontal plane so that the Euler angles
    // below exist and Z stays on its chosen side of the screen.
    gp_Dir up = cam->Up();
    // Example with Z up: seen from straight above, up is (0, 1, 0) and is tilted to (0, 0.00017,
    // 0) turned towards Z, that is to a Z part of 0.00017, which leaves a pitch of 89.99 degrees
    // instead of 90. An up vector on the wrong side is brought across in the same way.
    if (zUp ? up.Z() < kLevelGuard : up.Z() > -kLevelGuard) {
        gp_Vec from(up);
        gp_Vec to(up.X(), up.Y(), zUp ? kLevelGuard : -kLevelGuard);
        gp_Quaternion q;
        q.SetRotation(from, to);
        transformCameraAbout(view, point, q);
    }

    // Saved after the tilt, since the angles below describe the tilted camera. The pivot is kept
    // because later moves of the drag use it and not the point they are given.
    myRotatePnt3d = point;
    myCamStartOpUp = cam->Up();
    myCamStartOpDir = cam->Direction();
    myCamStartOpEye = cam->Eye();
    myCamStartOpCenter = cam->Center();

    // This rotation takes the world X axis to the view direction and the world Z axis to the up
    // vector, so yaw and pitch alone fix where the camera looks.
    gp_Trsf t;
    t.SetTransformation(gp_Ax3(point, cam->OrthogonalizedUp(), cam->Direction()),
                        gp_Ax3(point, gp::DZ(), gp::DX()));
    double yaw = 0, pitch = 0, roll = 0;
    t.GetRotation().GetEulerAngles(gp_YawPitchRoll, yaw, pitch, roll);
    // Roll turns about the view direction. Replacing it therefore keeps the line of sight and
    // leaves the horizon level, upright for 0 and upside down for pi.
    roll = zUp ? 0.0 : M_PI;
    myRotateStartYawPitchRoll = Graphic3d_Vec3d(yaw, pitch, roll);

    gp_Quaternion q;
    q.SetEulerAngles(gp_YawPitchRoll, yaw, pitch, roll);
    // Undoing the level rotation gives the offsets at zero angles, which applyCameraAngles turns
    // forward again.
    gp_Trsf inverse;
    inverse.SetRotation(q.Inverted());
    myCamStartOpToEye = gp_Vec(point, cam->Eye()).Transformed(inverse);
    myCamStartOpToCenter = gp_Vec(point, cam->Center()).Transformed(inverse);

    applyCameraAngles(view, point, myCamStartOpToEye, myCamStartOpToCenter, yaw, pitch, roll);
    view->Invalidate();
}

// One call can both start and turn: the start state must be recorded before the angles are worked
// out from it. The angles come from the whole way between PointStart and PointTo, not from the
// last mouse step.
void QtOcBaseViewWidget::rotateOrbitLevelled(const Handle(V3d_View) & view, const gp_Pnt& point) {
    if (myGL.OrbitRotation.ToStart) startLevelled(view, point);
    if (!myGL.OrbitRotation.ToRotate) return;
    // A running animation would go on setting the camera and fight with the drag.
    AbortViewAnimation();
    Standard_Integer w = 0, h = 0;
    view->Window()->Size(w, h);
    if (w <= 0 || h <= 0) return;
    const Graphic3d_Vec2d& s = myGL.OrbitRotation.PointStart;
    const Graphic3d_Vec2d& m = myGL.OrbitRotation.PointTo;
    // A drag across the full width or height turns by 90 degrees. In a window 800 wide, going from
    // x = 100 to x = 500 gives -400 / 800 * 90 = -45 degrees of yaw.
    double yawDelta = ((s.x() - m.x()) / w) * M_PI_2;
    double pitchDelta = -((s.y() - m.y()) / h) * M_PI_2;
    bool zUp = m_projectionDirection != 0;
    // With Z down the picture is upside down, so both signs are reversed.
    double yaw = myRotateStartYawPitchRoll.x() + (zUp ? yawDelta : -yawDelta);
    double pitch = myRotateStartYawPitchRoll.y() + (zUp ? pitchDelta : -pitchDelta);
    // The limit applies to the sum, so a start at 89.99 degrees is pulled back to 89.8 by the
    // first move.
    pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    double roll = myRotateStartYawPitchRoll.z();
    applyCameraAngles(view, myRotatePnt3d, myCamStartOpToEye, myCamStartOpToCenter, yaw, pitch,
                      roll);
    view->Invalidate();
}

// The value counts tenths: 10 gives a factor of 1.0, 25 gives 2.5.
void QtOcBaseViewWidget::setMouseAcceleration(int value) {
    SetMouseAcceleration(float(value) / 10.0f);
}

void QtOcBaseViewWidget::setRotationAcceleration(int value) {
    SetOrbitAcceleration(float(value) / 10.0f);
}

// Chooses the pivot through the controller's SetRotationMode. That one differs only by its capital
// letter from setRotationMode of this class, which chooses how the orbit behaves.
void QtOcBaseViewWidget::setRotationPoint(int point) {
    switch (point) {
    case 1:
        SetRotationMode(AIS_RotationMode_CameraAt);
        break;
    case 2:
        SetRotationMode(AIS_RotationMode_PickLast);
        break;
    default:
        SetRotationMode(AIS_RotationMode_BndBoxActive);
        break;
    }
}

// Finds the point under a pixel on the plane that passes through the view's target and faces the
// eye. Without a window or a view direction it returns the origin and sends no signal, so the
// result alone does not tell that case from a real hit at the origin.
gp_Pnt QtOcBaseViewWidget::computeMouseXYZ(int x, int y, bool notify) {
    if (m_view.IsNull() || m_view->Window().IsNull()) return gp_Pnt();
    double ex, ey, ez, ax, ay, az;
    m_view->Eye(ex, ey, ez);
    m_view->At(ax, ay, az);
    gp_Vec normal(ax - ex, ay - ey, az - ez);
    // gp_Dir throws when it is built from a vector of zero length.
    if (normal.Magnitude() <= gp::Resolution()) return gp_Pnt();
    gp_Pln plane(gp_Pnt(ax, ay, az), gp_Dir(normal));
    double qx, qy, qz;
    m_view->Convert(x, y, qx, qy, qz);
    double u = 0, v = 0;
    ProjLib::Project(plane, gp_Pnt(qx, qy, qz)).Coord(u, v);
    gp_Pnt r = ElSLib::PlaneValue(u, v, plane.Position());
    if (notify) emit mouseXYZUpdated(r.X(), r.Y(), r.Z());
    return r;
}

void QtOcBaseViewWidget::mousePressEvent(QMouseEvent* e) {
    // Kept for the release handler, which takes these buttons out of the held set.
    m_pressedButtons = e->buttons();
    if (m_view.IsNull()) return;
    if (UpdateMouseButtons(roundedPos(e->localPos()),
                           toVKeyMouse(e->buttons()) | PressedMouseButtons(),
                           toVKeyFlags(e->modifiers()), false))
        update();
}

void QtOcBaseViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (m_view.IsNull()) return;
    Aspect_VKeyMouse held = PressedMouseButtons() & ~toVKeyMouse(m_pressedButtons);
    if (UpdateMouseButtons(roundedPos(e->localPos()), held, toVKeyFlags(e->modifiers()), false)) {
        update();
        emit cameraChanged(m_context, m_view);
    }
}

// Mouse tracking is on, so this also runs with no button down and the coordinates follow the
// pointer all the time.
void QtOcBaseViewWidget::mouseMoveEvent(QMouseEvent* e) {
    Graphic3d_Vec2i pos = roundedPos(e->localPos());
    computeMouseXYZ(pos.x(), pos.y(), true);
    if (m_view.IsNull()) return;
    if (UpdateMousePosition(pos, toVKeyMouse(e->buttons()), toVKeyFlags(e->modifiers()), false))
        update();
}

void QtOcBaseViewWidget::wheelEvent(QWheelEvent* e) {
    // Qt reports eighths of a degree: a usual notch of 120 becomes 15, or 7.5 with Shift. The
    // comparison is exact, so Shift together with another modifier does not halve the step.
    double delta = e->angleDelta().y() * 0.125;
    if (e->modifiers() == Qt::ShiftModifier) delta *= 0.5;
    QPointF p = e->position();
    Graphic3d_Vec2i pos(int(p.x()), int(p.y()));
    if (m_view.IsNull()) return;
    if (UpdateZoom(Aspect_ScrollDelta(pos, delta, toVKeyFlags(e->modifiers())))) {
        update();
        // Applies the zoom now, so that receivers of cameraChanged read the new camera and not the
        // one before the step.
        flushNow();
        emit cameraChanged(m_context, m_view);
    }
}

void QtOcBaseViewWidget::keyPressEvent(QKeyEvent* e) {
    if (m_view.IsNull()) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Holds back drawing so that a rotation and the levelling after it appear as one frame. Each
    // way out of the function has to restore the old setting.
    Standard_Boolean was = m_view->SetImmediateUpdate(Standard_False);
    // Keypad arrows carry an extra modifier, which is masked out so that Alt works with them too.
    bool alt = (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    double side = m_projectionDirection == QTOCVIEW::ZUp ? 1.0 : -1.0;
    bool rotated = false;
    switch (e->key()) {
    case Qt::Key_Plus:
        // Plus and minus are not exact opposites: 1.05 * 0.95 leaves 0.9975 of the scale.
        m_view->SetScale(m_view->Scale() * 1.05);
        break;
    case Qt::Key_Minus:
        m_view->SetScale(m_view->Scale() * 0.95);
        break;
    case Qt::Key_Left:
        if (alt)
            m_view->Rotate(V3d_X, side * kKeyRotation, Standard_True), rotated = true;
        else
            m_view->Pan(-10, 0, 1.0, Standard_True);
        break;
    case Qt::Key_Right:
        if (alt)
            m_view->Rotate(V3d_X, -side * kKeyRotation, Standard_True), rotated = true;
        else
            m_view->Pan(10, 0, 1.0, Standard_True);
        break;
    case Qt::Key_Up:
        if (alt)
            m_view->Rotate(V3d_Y, kKeyRotation, Standard_True), rotated = true;
        else
            m_view->Pan(0, 10, 1.0, Standard_True);
        break;
    case Qt::Key_Down:
        if (alt)
            m_view->Rotate(V3d_Y, -kKeyRotation, Standard_True), rotated = true;
        else
            m_view->Pan(0, -10, 1.0, Standard_True);
        break;
    default:
        m_view->SetImmediateUpdate(was);
        QWidget::keyPressEvent(e);
        return;
    }
    // A key rotation can bring in roll, so it is levelled about the view's target. The redraw is
    // left to the end of the function.
    if (rotated && m_rotationMode == 0) {
        double ax, ay, az;
        m_view->At(ax, ay, az);
        myRotatePnt3d = gp_Pnt(ax, ay, az);
        levelCamera(false);
    }
    m_view->SetImmediateUpdate(was);
    m_view->Redraw();
}

// Key presses, repeated ones included, send no signal; it goes out once when the key is let go.
// The keys listed here must match those handled in keyPressEvent.
void QtOcBaseViewWidget::keyReleaseEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!e->isAutoRepeat()) emit cameraChanged(m_context, m_view);
        break;
    default:
        break;
    }
}
