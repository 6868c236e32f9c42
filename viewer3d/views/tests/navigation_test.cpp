// Mouse, wheel and key navigation of the base view, the levelled orbit and
// the projection direction, checked on the resulting camera.
#include "gui_env.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// The angle about the z axis in radians, from -pi to pi. It says nothing for a direction along z,
// where x and y are both zero.
double azimuth(const gp_Dir& d) {
    return std::atan2(d.Y(), d.X());
}
// A gp_Dir has length 1, so its z component is the sine of the angle above the horizontal plane.
double elevation(const gp_Dir& d) {
    return std::asin(d.Z());
}
double degrees(double rad) {
    return rad * 180.0 / M_PI;
}
// Brings the difference of two azimuths back to -pi to pi. From 170 to -100 degrees the plain
// difference is -270; wrapped it is 90, the turn really made.
double wrap(double a) {
    while (a > M_PI)
        a -= 2 * M_PI;
    while (a < -M_PI)
        a += 2 * M_PI;
    return a;
}

// A shown view with one box already fitted and drawn. Spies made after it don't see the signals of
// this setup.
struct NavView : ShownView {
    NavView() : ShownView(200, 150) {
        addBox(gp_Pnt(0, 0, 0), 4, 3, 2);
        w->fitAll();
        flush();
    }
    // The handle leads to the live camera. A test that needs an earlier value has to copy the
    // direction, point or scale before it acts.
    Handle(Graphic3d_Camera) cam() const { return w->view()->Camera(); }
};

} // namespace

TEST(OrbitRotation, FullWidthAltDragTurns90DegreesAndZDownMirrorsIt) {
    double turned[2] = {};
    for (int dir : {0, 1}) {
        NavView v;
        v->setProjectionDirection(dir, 0);
        v->fitAll();
        v.flush();
        double before = azimuth(v.cam()->Direction());
        // The pointer travels exactly one widget width and ends at x = 220, outside the 200
        // pixels. The events are sent straight to the widget, so the last steps still arrive.
        v.drag(QPoint(20, 75), QPoint(20 + v->width(), 75), Qt::AltModifier);
        turned[dir] = degrees(wrap(azimuth(v.cam()->Direction()) - before));
        EXPECT_NEAR(std::abs(turned[dir]), 90.0, 0.5) << "Richtung " << dir;
        // Levelled: no roll, the up vector stays in the vertical plane of
        // the line of sight.
        gp_Dir up = v.cam()->Up(), d = v.cam()->Direction();
        // Up crossed with the line of sight gives the sideways axis; its z is zero when that axis
        // is horizontal.
        EXPECT_NEAR(gp_Vec(up).Crossed(gp_Vec(d)).Z(), 0.0, 1e-6);
    }
    // A negative product means opposite signs: the same drag turns the other way for the other
    // direction.
    EXPECT_LT(turned[0] * turned[1], 0.0);
}

TEST(OrbitRotation, LongVerticalDragStopsShortOfLookingAlongZ) {
    double tilt[2] = {};
    for (int dir : {0, 1}) {
        NavView v;
        v->setProjectionDirection(dir, 2);
        v->fitAll();
        v.flush();
        // 20 heights are 3000 pixels, far more than needed to reach the limit, so the result
        // depends on the stop and not on the length of the drag.
        v.drag(QPoint(100, 10), QPoint(100, 10 + 20 * v->height()), Qt::AltModifier);
        tilt[dir] = degrees(elevation(v.cam()->Direction()));
        // At 90 degrees the line of sight would be parallel to z and a levelled up vector could no
        // longer be told from it; the stop lies 0.2 degrees before that.
        EXPECT_NEAR(std::abs(tilt[dir]), 89.8, 0.01) << "Richtung " << dir;
    }
    EXPECT_LT(tilt[0] * tilt[1], 0.0);
}

TEST(OrbitRotation, LevelledRotationRemovesRollAtItsStart) {
    NavView v;
    v->setProjectionDirection(1, 0);
    v->view()->Turn(V3d_Z, 0.3);
    v->view()->Rotate(V3d_Z, 0.4); // a roll about the line of sight
    gp_Vec side = gp_Vec(v.cam()->Up()).Crossed(gp_Vec(v.cam()->Direction()));
    // Makes sure that the view really is rolled; otherwise the check after levelling would pass
    // without any work done.
    ASSERT_GT(std::abs(side.Z()), 1e-3);
    // Choosing mode 0 has to level the camera at once, without a drag.
    v->setRotationMode(0);
    side = gp_Vec(v.cam()->Up()).Crossed(gp_Vec(v.cam()->Direction()));
    EXPECT_NEAR(side.Z(), 0.0, 1e-6);
    // A camera standing on its head has a horizontal sideways axis too, so the sign of up is
    // checked as well.
    EXPECT_GT(v.cam()->Up().Z(), 0.0);
}

TEST(ProjectionDirection, FrontViewTurnsForZDownAndTopViewsNeverFlip) {
    struct Case {
        int dir, orientation;
        // For the side views, orientations 0 and 2, the sign is negative with direction 0 and
        // positive with direction 1. Orientations 4 and 5 look along z, where up lies flat.
        double upZSign; // 0: the up vector has no z component
    } cases[] = {{0, 2, -1}, {1, 2, 1}, {0, 0, -1}, {1, 0, 1},
                 {0, 4, 0},  {1, 4, 0}, {0, 5, 0},  {1, 5, 0}};
    for (const Case& c : cases) {
        NavView v;
        QSignalSpy dirSpy(v.get(), &QtOcBaseViewWidget::projectionDirectionUpdated);
        QSignalSpy camSpy(v.get(), &QtOcBaseViewWidget::cameraChanged);
        v->setProjectionDirection(c.dir, c.orientation);
        double upZ = v.cam()->Up().Z();
        if (c.upZSign == 0)
            EXPECT_NEAR(upZ, 0.0, 1e-6) << c.dir << "/" << c.orientation;
        else
            EXPECT_GT(upZ * c.upZSign, 0.5) << c.dir << "/" << c.orientation;
        // One call must give one signal of each kind. This one is an ASSERT because at(0) is read
        // next.
        ASSERT_EQ(dirSpy.count(), 1);
        EXPECT_EQ(dirSpy.at(0).at(0).value<QTOCVIEW::ViewDirection>(), c.dir);
        EXPECT_EQ(camSpy.count(), 1);
    }
    // The top view looks the same for both directions.
    NavView a, b;
    a->setProjectionDirection(0, 4);
    b->setProjectionDirection(1, 4);
    EXPECT_TRUE(a.cam()->Up().IsEqual(b.cam()->Up(), 1e-9));
    EXPECT_TRUE(a.cam()->Direction().IsEqual(b.cam()->Direction(), 1e-9));
}

TEST(WheelZoom, NotchDeltaHalvesForShiftAloneOnly) {
    // Each case must zoom like a plain wheel turn of the given angle.
    struct Case {
        int angle;
        Qt::KeyboardModifiers mods;
        int plainAngle;
    } cases[] = {{120, Qt::ShiftModifier, 60},
                 {120, Qt::ShiftModifier | Qt::ControlModifier, 120},
                 {-120, Qt::ShiftModifier, -60}};
    // Returns the scale after the wheel turn divided by the one before. Each call uses a fresh
    // view, so the ratios of different angles can be compared directly.
    auto scaleAfter = [](int angle, Qt::KeyboardModifiers mods) {
        NavView v;
        QSignalSpy camSpy(v.get(), &QtOcBaseViewWidget::cameraChanged);
        double before = v.cam()->Scale();
        v.wheel(angle, mods, QPoint(100, 75));
        EXPECT_EQ(camSpy.count(), 1);
        EXPECT_NE(v.cam()->Scale(), before);
        return v.cam()->Scale() / before;
    };
    for (const Case& c : cases)
        EXPECT_NEAR(scaleAfter(c.angle, c.mods), scaleAfter(c.plainAngle, Qt::NoModifier), 1e-9)
            << c.angle << " " << int(c.mods);
    // Turning further must zoom further in, which is a smaller scale. Without this, the
    // comparisons above would also pass if the angle had no effect.
    EXPECT_LT(scaleAfter(120, Qt::NoModifier), scaleAfter(60, Qt::NoModifier));
}

TEST(KeyNavigation, AltArrowsTurnByAFixedStepKeypadAlike) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
    } cases[] = {{Qt::Key_Left, Qt::AltModifier},
                 {Qt::Key_Right, Qt::AltModifier},
                 {Qt::Key_Up, Qt::AltModifier},
                 {Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier},
                 {Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier}};
    for (const Case& c : cases) {
        NavView v;
        v->setRotationMode(1); // no levelling: the step itself shows
        gp_Dir before = v.cam()->Direction();
        QSignalSpy camSpy(v.get(), &QtOcBaseViewWidget::cameraChanged);
        QTest::keyPress(v.get(), Qt::Key(c.key), c.mods);
        // The step is 0.0872 radians, about 5 degrees, and the same for arrow and keypad keys.
        EXPECT_NEAR(before.Angle(v.cam()->Direction()), 0.0872, 1e-4) << c.key;
        // While the key is down the camera turns without a report; the release then sends a single
        // cameraChanged.
        EXPECT_EQ(camSpy.count(), 0);
        QTest::keyRelease(v.get(), Qt::Key(c.key), c.mods);
        EXPECT_EQ(camSpy.count(), 1);
    }
    // The sign of the left/right step follows the projection direction. The
    // top view starts alike for both directions.
    auto afterKey = [](int dir, int key) {
        NavView v;
        v->setRotationMode(1);
        v->setProjectionDirection(dir, 4);
        QTest::keyPress(v.get(), Qt::Key(key), Qt::AltModifier);
        return v.cam()->Direction();
    };
    // Left with one direction has to equal right with the other. The next check rules out that
    // both keys simply turn alike.
    EXPECT_TRUE(afterKey(1, Qt::Key_Left).IsEqual(afterKey(0, Qt::Key_Right), 1e-9));
    EXPECT_FALSE(afterKey(1, Qt::Key_Left).IsEqual(afterKey(0, Qt::Key_Left), 1e-3));
}

TEST(KeyNavigation, ArrowsPanAndPlusMinusScale) {
    NavView v;
    double scale = v.cam()->Scale();
    QTest::keyPress(v.get(), Qt::Key_Plus);
    // Plus divides the scale by 1.05, so the view shows a smaller part of the model, enlarged.
    EXPECT_NEAR(v.cam()->Scale(), scale / 1.05, scale * 1e-9);
    gp_Dir dir = v.cam()->Direction();
    gp_Pnt centre = v.cam()->Center();
    // Shift added to Alt turns the arrow from rotating into panning: the direction stays, the
    // centre moves.
    QTest::keyPress(v.get(), Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(v.cam()->Direction().IsEqual(dir, 1e-9));
    EXPECT_FALSE(v.cam()->Center().IsEqual(centre, 1e-9));
}

TEST(MouseNavigation, OnlyAltDragRotatesAndSmallZoomWindowsDoNothing) {
    struct Case {
        Qt::KeyboardModifiers mods;
        int length;
        // What the drag may change: direction, scale and centre of the camera. pans means no more
        // than that the centre moves, so it is also set for the Alt turn and for the zoom window.
        bool turns, zooms, pans;
    } cases[] = {
        {Qt::NoModifier, 10, false, false, false},      {Qt::NoModifier, 80, false, true, true},
        {Qt::ShiftModifier, 60, false, false, true},    {Qt::AltModifier, 60, true, false, true},
        {Qt::ControlModifier, 80, false, false, false},
    };
    for (const Case& c : cases) {
        NavView v;
        gp_Dir dir = v.cam()->Direction();
        gp_Pnt centre = v.cam()->Center();
        double scale = v.cam()->Scale();
        // The drag is about half as high as it is wide: a length of 10 spans 10 x 6 pixels, too
        // small for a zoom window, and 80 spans 80 x 41.
        v.drag(QPoint(40, 40), QPoint(40 + c.length, 40 + c.length / 2 + 1), c.mods);
        EXPECT_EQ(!v.cam()->Direction().IsEqual(dir, 1e-9), c.turns)
            << int(c.mods) << " " << c.length;
        EXPECT_EQ(std::abs(v.cam()->Scale() - scale) > scale * 1e-9, c.zooms)
            << int(c.mods) << " " << c.length;
        EXPECT_EQ(!v.cam()->Center().IsEqual(centre, 1e-9), c.pans)
            << int(c.mods) << " " << c.length;
    }
}

TEST(MouseNavigation, MouseMoveReportsThePointOnThePlaneThroughTheViewCentre) {
    NavView v;
    QSignalSpy spy(v.get(), &QtOcBaseViewWidget::mouseXYZUpdated);
    v.mouse(QEvent::MouseMove, QPoint(100, 75), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    v.mouse(QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(spy.count(), 2);
    // Takes the second report, for a pointer away from the middle of the widget.
    gp_Pnt p(spy.at(1).at(0).toDouble(), spy.at(1).at(1).toDouble(), spy.at(1).at(2).toDouble());
    gp_Pnt c = v.cam()->Center();
    // The vector from the view centre to the point is at right angles to the line of sight, so the
    // point lies in the plane through the centre that faces the camera.
    EXPECT_NEAR(gp_Vec(c, p).Dot(gp_Vec(v.cam()->Direction())), 0.0, 1e-6);
    gp_Pnt r = v->computeMouseXYZ(30, 20, false);
    EXPECT_TRUE(r.IsEqual(p, 1e-9));
}

TEST(MouseNavigation, ReleasingOneButtonReleasesAllHeldAtThePress) {
    NavView v;
    // The event names the left button, but its state holds both, and the controller must take over
    // both.
    v.mouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton,
            Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(v->PressedMouseButtons(),
              Aspect_VKeyMouse(Aspect_VKeyMouse_LeftButton | Aspect_VKeyMouse_RightButton));
    // The event still reports the left button as held. Even so nothing may stay pressed, or a
    // later move could go on as a drag.
    v.mouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::LeftButton,
            Qt::NoModifier);
    EXPECT_EQ(v->PressedMouseButtons(), Aspect_VKeyMouse(Aspect_VKeyMouse_NONE));
}

TEST(NavigationSettings, AccelerationsAndRotationPointReachTheController) {
    NavView v;
    // The settings are whole numbers in tenths: 15 becomes 1.5 and 5 becomes 0.5.
    v->setMouseAcceleration(15);
    v->setRotationAcceleration(5);
    EXPECT_FLOAT_EQ(v->MouseAcceleration(), 1.5f);
    EXPECT_FLOAT_EQ(v->OrbitAcceleration(), 0.5f);
    // 9 is not among the listed choices and has to give the same as 0.
    const std::pair<int, AIS_RotationMode> points[] = {{0, AIS_RotationMode_BndBoxActive},
                                                       {1, AIS_RotationMode_CameraAt},
                                                       {2, AIS_RotationMode_PickLast},
                                                       {9, AIS_RotationMode_BndBoxActive}};
    for (auto [in, out] : points) {
        v->setRotationPoint(in);
        EXPECT_EQ(v->RotationMode(), out) << in;
    }
}

TEST(OrbitRotation, ModeOneRotatesFreelyOtherModesNotAtAll) {
    struct Case {
        int mode;
        bool turns;
    } cases[] = {{1, true}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        NavView v;
        QSignalSpy cam(v.get(), &QtOcBaseViewWidget::cameraChanged);
        v->setRotationMode(c.mode);
        EXPECT_EQ(cam.count(), 0); // only mode 0 levels and reports
        gp_Dir before = v.cam()->Direction();
        // The same slanted drag for each mode. In modes 2 and -1 the direction must stay as it is,
        // although Alt is held.
        v.drag(QPoint(20, 40), QPoint(120, 90), Qt::AltModifier);
        EXPECT_EQ(!v.cam()->Direction().IsEqual(before, 1e-9), c.turns) << c.mode;
    }
}
