// A document tab's default view and overview: the probe's --tab pictures
// (gradient, cube, grid, the band and how it follows a zoom and a colour
// change) and, in the test process, the settings the default view takes,
// its context-menu request, and an overview that takes no input.
#include "qtocdefaultviewwidget.h"
#include "qtocoverviewwidget.h"
#include "qtocviewcube.h"
#include "raumschau_env.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <AIS_Trihedron.hxx>
#include <Aspect_Grid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <V3d_Light.hxx>

#include <QContextMenuEvent>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What one probe run reported and drew. The band and the beam's centre count from the overview's
// own corner, so they need overview.topLeft() added before a pixel of the picture is read. A
// rectangle missing from the output stays null, and a missing centre stays (0, 0).
struct TabShot {
    ProgramRun run;
    QImage picture;
    QRect band;       // in the overview
    QRect overview;   // in the picture
    QPoint beamSmall; // the beam's centre in the overview
};

// Takes the first line of the form "label: x y w h": "Rahmen: 10 20 30 40" gives QRect(10, 20, 30,
// 40). A line with fewer than four fields is passed over, further fields are ignored, and without
// a match the result is a null, hence invalid, rectangle.
QRect readRect(const QString& out, const QString& label) {
    for (const QString& line : out.split('\n'))
        if (line.startsWith(label + ": ")) {
            QStringList v = line.mid(label.size() + 2).split(' ');
            if (v.size() >= 4) return QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        }
    return QRect();
}

// The options go between --tab and --shot. Each call in the same folder writes to the same
// tab.png, which is harmless to earlier results because the picture is loaded into memory before
// the function returns.
TabShot tabShot(const ProgramFolder& folder, QStringList options) {
    TabShot t;
    QString file = folder.path("tab.png");
    t.run = runProgram(RAUMSCHAU_VIEWPROBE,
                       QStringList{"--tab"} << options << "--shot" << file << "400"
                                            << "300",
                       folder);
    t.picture = QImage(file);
    t.band = readRect(t.run.out, "Rahmen");
    t.overview = readRect(t.run.out, "Übersicht");
    for (const QString& line : t.run.out.split('\n'))
        if (line.startsWith("Riegelmitte Übersicht: ")) {
            // Everything after the first ": ", so "Riegelmitte Übersicht: 200 50" gives (200, 50).
            // This line cannot be taken for the overview's rectangle, since readRect wants the
            // label at the start of the line.
            QStringList v = line.section(": ", 1).split(' ');
            if (v.size() == 2) t.beamSmall = QPoint(v[0].toInt(), v[1].toInt());
        }
    return t;
}

// The tolerance holds for each channel on its own and includes its limit: "#ff0000" with 40
// accepts red from 215 up and green and blue up to 40.
bool near(QRgb c, const char* name, int tol) {
    QColor w(name);
    return std::abs(qRed(c) - w.red()) <= tol && std::abs(qGreen(c) - w.green()) <= tol &&
           std::abs(qBlue(c) - w.blue()) <= tol;
}

// The middles of the band's four sides, in picture coordinates.
QVector<QPoint> bandSides(const TabShot& t) {
    // QRect's bottom() and right() are the last row and column inside it, so all four points lie
    // on the band itself. With the overview at (0, 200), a band of (100, 10, 200, 80) gives (199,
    // 210), (199, 289), (100, 249) and (299, 249).
    QRect b = t.band.translated(t.overview.topLeft());
    return {QPoint(b.center().x(), b.top()), QPoint(b.center().x(), b.bottom()),
            QPoint(b.left(), b.center().y()), QPoint(b.right(), b.center().y())};
}

int countIn(const QImage& img, QRect area, const std::function<bool(QRgb)>& test) {
    int n = 0;
    // Clipping keeps pixel() within the picture. An area wholly outside, or a picture that failed
    // to load, becomes an empty rectangle and counts 0.
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixel(x, y))) ++n;
    return n;
}

} // namespace

TEST(TabProbe, DefaultViewShowsGradientCubeAndGridOverTheFramedOverview) {
    ProgramFolder folder;
    TabShot t = tabShot(folder, {});
    ASSERT_EQ(t.run.code, 0) << t.run.err.toStdString();
    ASSERT_EQ(t.picture.size(), QSize(400, 300));
    // The fixed pixels below rest on this split: rows 0 to 199 belong to the default view, rows
    // 200 to 299 to the overview.
    ASSERT_EQ(t.overview, QRect(0, 200, 400, 100));
    const QImage& img = t.picture;
    // The gradient of the defaults, upper to lower.
    EXPECT_TRUE(near(img.pixel(390, 1), "#f7f9ef", 3));
    EXPECT_TRUE(near(img.pixel(390, 198), "#efebdc", 3));
    // The cube in the lower left corner with its coloured axes.
    QRect corner(0, 90, 110, 110);
    // The corner spans rows 90 to 199 and so ends just above the overview; the red band cannot
    // pass for the red axis.
    EXPECT_GT(countIn(img, corner,
                      [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }),
              5);
    EXPECT_GT(countIn(img, corner, [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 90; }), 5);
    EXPECT_GT(countIn(img, corner,
                      [](QRgb c) { return qGreen(c) > 110 && qRed(c) < 90 && qBlue(c) < 90; }),
              5);
    // The grid: dark neutral lines above the frame, outside the cube.
    auto gridLine = [](QRgb c) {
        // Neutral means that the channels lie within 12 of each other. The limit of 200 keeps the
        // background out: the gradient's ends have 249 and 239 as their brightest channel.
        int hi = std::max({qRed(c), qGreen(c), qBlue(c)}),
            lo = std::min({qRed(c), qGreen(c), qBlue(c)});
        return hi < 200 && hi - lo <= 12;
    };
    EXPECT_GT(countIn(img, QRect(110, 0, 290, 120), gridLine), 150);
    // The overview: white, with the whole frame inside the red band.
    EXPECT_TRUE(near(img.pixel(3, 296), "#ffffff", 2));
    EXPECT_TRUE(t.band.isValid()) << t.run.out.toStdString();
    EXPECT_FALSE(t.run.out.contains("verborgen"));
    for (QPoint p : bandSides(t))
        EXPECT_TRUE(near(img.pixel(p), "#ff0000", 40)) << p.x() << "," << p.y();
    // Inside the band the overview shows through.
    EXPECT_TRUE(t.band.contains(t.beamSmall));
    // The beam's centre is moved into picture coordinates first. A band painted as a filled
    // rectangle would show red here.
    EXPECT_FALSE(near(img.pixel(t.overview.topLeft() + t.beamSmall), "#ff0000", 40));
}

// The second and third run share the zoom and differ only in the colour, so their bands can be
// compared for equality. The first run gives the unzoomed band as the measure.
TEST(TabProbe, ZoomShrinksTheBandAroundTheZoomedAreaAndAColourRepaintsItInPlace) {
    ProgramFolder folder;
    TabShot whole = tabShot(folder, {});
    TabShot zoomed = tabShot(folder, {"--zoom", "4"});
    TabShot green = tabShot(folder, {"--zoom", "4", "--band-colour", "#00ff00"});
    ASSERT_EQ(zoomed.run.code, 0) << zoomed.run.err.toStdString();
    ASSERT_EQ(green.run.code, 0) << green.run.err.toStdString();
    // Integer arithmetic: an unzoomed band 200 pixels wide asks for fewer than 150 after the zoom.
    EXPECT_LT(zoomed.band.width(), whole.band.width() * 3 / 4);
    EXPECT_LT(zoomed.band.height(), whole.band.height() * 3 / 4);
    EXPECT_TRUE(whole.band.contains(zoomed.band)) << zoomed.run.out.toStdString();
    // The wheel turned over the beam's centre: it stays inside.
    EXPECT_TRUE(zoomed.band.contains(zoomed.beamSmall));
    for (QPoint p : bandSides(zoomed))
        EXPECT_TRUE(near(zoomed.picture.pixel(p), "#ff0000", 40));
    EXPECT_EQ(green.band, zoomed.band);
    for (QPoint p : bandSides(green))
        EXPECT_TRUE(near(green.picture.pixel(p), "#00ff00", 40));
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    // Not one pixel of the former red may remain, neither beside the green band nor where an
    // unzoomed band would lie.
    EXPECT_EQ(countIn(green.picture, green.overview, red), 0);
}

namespace {

Handle(AIS_Shape) box(double x, double dx) {
    return new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), dx, 2, 1).Shape());
}

// Holds copies of the values, so a state taken earlier stays as it was while the camera moves on.
struct CameraState {
    gp_Pnt eye, center;
    double scale;
    explicit CameraState(const Handle(V3d_View) & v)
        : eye(v->Camera()->Eye()), center(v->Camera()->Center()), scale(v->Camera()->Scale()) {}
    // Points may differ by 1e-6 in model units. The scale's tolerance grows with the scale (1e-8
    // at a scale of 10) but never falls below 1e-9.
    bool operator==(const CameraState& o) const {
        return eye.Distance(o.eye) < 1e-6 && center.Distance(o.center) < 1e-6 &&
               std::abs(scale - o.scale) < 1e-9 * std::max(1.0, scale);
    }
};

// A widget that counts the input that reaches it.
struct Parent : QWidget {
    // Press, move and release share one counter. The handlers neither ignore the event nor pass it
    // to the base class, so its way up the parents ends here and it counts once.
    int mouse = 0, wheels = 0;
    void mousePressEvent(QMouseEvent*) override { ++mouse; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouse; }
    void mouseMoveEvent(QMouseEvent*) override { ++mouse; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

// Default view over overview, as a document tab holds them.
struct Tab {
    // The frame owns both views as its children and deletes them, so the plain pointers are valid
    // as long as the Tab lives.
    Parent frame;
    QtOcDefaultViewWidget* view;
    QtOcOverViewWidget* over;
    Tab() {
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QtOcDefaultViewWidget(&frame);
        over = new QtOcOverViewWidget(&frame);
        // The default view gets the height that is left. The margins are zero but the layout's
        // spacing is the style's, so the tests map positions through the widgets instead of
        // computing them.
        over->setFixedHeight(100);
        layout->addWidget(view, 1);
        layout->addWidget(over);
        over->followView(view);
        over->initialize();
        // Two boxes, over x from 0 to 3 and from 8 to 11. Each view gets a shape object of its
        // own.
        for (double x : {0.0, 8.0}) {
            view->addSelectable(box(x, 3));
            over->addNonSelectable(box(x, 3));
        }
        frame.resize(360, 300);
    }
    void show() {
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame, kWindowWaitMs));
    }
    // The position is in the default view's coordinates. An angle of 120 is one notch of a usual
    // wheel, and positive turns zoom in. Events left pending by the turns are handled once, after
    // the last.
    void wheel(int steps, QPoint at) {
        for (int i = 0; i < steps; ++i) {
            QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &e);
        }
        QApplication::processEvents();
    }
};

} // namespace

TEST(DefaultView, FormTextsAndTheShippedSettings) {
    Tab tab;
    tab.show();
    QtOcDefaultViewWidget* v = tab.view;
    EXPECT_EQ(v->objectName(), "QtOcDefaultViewWidget");
    EXPECT_EQ(v->windowTitle(), "Standard-Ansicht");
    EXPECT_EQ(v->statusTip(), "Interaktive Standard-Ansicht");
    EXPECT_TRUE(v->whatsThis().contains("href=\"documents.html#standard-ansicht\""));

    v->applySettings();
    const Graphic3d_RenderingParams& p = v->view()->RenderingParams();
    EXPECT_EQ(p.NbMsaaSamples, 8);
    EXPECT_TRUE(p.IsAntialiasingEnabled);
    EXPECT_EQ(p.TransparencyMethod, Graphic3d_RTM_BLEND_OIT);
    EXPECT_EQ(p.Method, Graphic3d_RM_RASTERIZATION);
    EXPECT_EQ(v->view()->ShadingModel(), Graphic3d_TOSM_FRAGMENT);
    EXPECT_EQ(v->view()->BackFacingModel(), Graphic3d_TypeOfBackfacingModel_BackCulled);
    EXPECT_TRUE(v->ToAllowHighlight());
    // 0.8165 is the square root of 2/3, the Z part of the up vector when the camera looks along a
    // space diagonal.
    EXPECT_NEAR(v->view()->Camera()->Up().Z(), -0.8165, 1e-3); // Z points down
    Quantity_Color upper, lower;
    v->view()->GradientBackground().Colors(upper, lower);
    EXPECT_TRUE(upper.IsEqual(toQuantityColor(QColor("#f7f9ef"))));
    EXPECT_TRUE(lower.IsEqual(toQuantityColor(QColor("#efebdc"))));
    ASSERT_FALSE(v->viewCube().IsNull());
    EXPECT_TRUE(v->context()->IsDisplayed(v->viewCube()));
    ASSERT_FALSE(v->originTrihedron().IsNull());
    EXPECT_FALSE(v->context()->IsDisplayed(v->originTrihedron()));
    int lights = 0;
    for (V3d_ListOfLightIterator it(v->viewer()->ActiveLightIterator()); it.More(); it.Next())
        ++lights;
    EXPECT_EQ(lights, 3);

    // Reset returns to the fitted camera of the settings.
    CameraState fitted(v->view());
    tab.wheel(3, QPoint(100, 80));
    // Without this check, a wheel that did nothing would let the reset below pass for no reason.
    EXPECT_FALSE(CameraState(v->view()) == fitted);
    v->resetView();
    EXPECT_TRUE(CameraState(v->view()) == fitted);

    // A model update brings the trihedron back as the settings say.
    v->showTrihedron(false);
    // Hiding the trihedron takes the cube away too. Applying the settings then brings back the
    // cube alone, as the origin trihedron is off in them.
    EXPECT_FALSE(v->context()->IsDisplayed(v->viewCube()));
    v->applyTrihedronSettings();
    EXPECT_TRUE(v->context()->IsDisplayed(v->viewCube()));
    EXPECT_FALSE(v->context()->IsDisplayed(v->originTrihedron()));
}

TEST(DefaultView, RightClickRequestsTheViewMenuOnce) {
    Tab tab;
    tab.show();
    QSignalSpy spy(tab.view, &QtOcDefaultViewWidget::viewMenuRequested);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(40, 30),
                        tab.view->mapToGlobal(QPoint(40, 30)));
    QApplication::sendEvent(tab.view, &e);
    EXPECT_TRUE(e.isAccepted());
    // Must hold before first() may be called on the spy. The signal's point is in the view's
    // coordinates, not the screen's.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toPoint(), QPoint(40, 30));
}

TEST(OverView, InputChangesNothingAndGoesToTheParent) {
    Tab tab;
    tab.show();
    tab.view->applySettings();
    QApplication::processEvents();
    QtOcOverViewWidget* o = tab.over;
    EXPECT_FALSE(o->isEnabled());
    EXPECT_EQ(o->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(o->hasMouseTracking());
    // Taken only after the pending events have run, so that a late update from applySettings is
    // not mistaken for an effect of the input.
    const CameraState before(o->view());
    const QRect band = o->rubberBand()->geometry();
    QPoint at(50, 50);
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        // The left button counts as held during the move, since widgets without mouse tracking get
        // moves only then. On release it is no longer among the held buttons.
        QMouseEvent e(type, QPointF(at), o->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::AltModifier);
        QApplication::sendEvent(o, &e);
    }
    // As from the window system: only such wheel turns travel to parents.
    QWheelEvent w(QPointF(at), QPointF(o->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&w);
    // Calls notify directly because sendEvent would clear the spontaneous mark just set.
    qApp->notify(o, &w);
    QApplication::processEvents();
    EXPECT_TRUE(CameraState(o->view()) == before);
    EXPECT_EQ(o->rubberBand()->geometry(), band);
    EXPECT_EQ(tab.frame.mouse, 3);
    EXPECT_EQ(tab.frame.wheels, 1);
}

TEST(OverView, BandFollowsTheDefaultViewAndTakesANewColourInPlace) {
    Tab tab;
    QtOcOverViewWidget* o = tab.over;
    EXPECT_EQ(o->rubberBand()->m_color, QColor("#ff0000"));
    EXPECT_TRUE(o->rubberBand()->isHidden());
    // Without windows the band stays hidden; the overview is still refitted.
    o->updateFromView(tab.view->context(), tab.view->view());
    EXPECT_TRUE(o->rubberBand()->isHidden());
    const CameraState unshown(o->view());
    // A null view must leave the overview's camera as the call before set it.
    o->updateFromView(tab.view->context(), Handle(V3d_View)());
    EXPECT_TRUE(CameraState(o->view()) == unshown);

    tab.show();
    tab.view->applySettings();
    QApplication::processEvents();
    ASSERT_TRUE(o->rubberBand()->isVisible());
    const QRect whole = o->rubberBand()->geometry();
    // Same direction as the default view.
    EXPECT_TRUE(
        o->view()->Camera()->Direction().IsEqual(tab.view->view()->Camera()->Direction(), 1e-9));

    // The point is the centre of the first box (3 x 2 x 1 from the origin). It is converted with
    // the default view's camera here and with the overview's own below.
    tab.wheel(4, tab.view->convertCenterToScreen(gp_Pnt(1.5, 1, 0.5)));
    const QRect zoomed = o->rubberBand()->geometry();
    EXPECT_LT(zoomed.width(), whole.width());
    EXPECT_LT(zoomed.height(), whole.height());
    EXPECT_TRUE(whole.contains(zoomed));
    // The zoomed-at box stays inside the band.
    EXPECT_TRUE(zoomed.contains(o->convertCenterToScreen(gp_Pnt(1.5, 1, 0.5))));

    o->setRubberBandColor(QColor("#0000ff"));
    EXPECT_EQ(o->rubberBand()->m_color, QColor("#0000ff"));
    EXPECT_EQ(o->rubberBand()->geometry(), zoomed);
    QApplication::processEvents();
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(tab.frame.winId()).toImage();
    // The band's geometry is in the overview's coordinates, while the grabbed picture is the whole
    // frame.
    QPoint top = o->mapTo(&tab.frame, QPoint(zoomed.center().x(), zoomed.top()));
    EXPECT_TRUE(near(shot.pixel(top), "#0000ff", 40))
        << QColor(shot.pixel(top)).name().toStdString();
}

TEST(OverView, AResizeRefitsItAndMovesTheBandOnlyWhileTheTabIsActive) {
    Tab tab;
    // Higher than the usual 300, to leave the default view some room once the overview grows to
    // 300.
    tab.frame.resize(360, 520);
    tab.show();
    tab.view->applySettings();
    QApplication::processEvents();
    QtOcOverViewWidget* o = tab.over;
    ASSERT_TRUE(o->rubberBand()->isVisible());
    const QRect band = o->rubberBand()->geometry();

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // The frame has to be inactive for the next resize, or the band would be allowed to move.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kWindowWaitMs));
    const CameraState before(o->view());
    // Taller: the width of the scene now decides the framing.
    o->setFixedHeight(300);
    // The layout passes the new height on through the event loop, so the size is awaited before
    // the camera is read.
    ASSERT_TRUE(waitUntil([&] { return o->height() == 300; }));
    QApplication::processEvents();
    EXPECT_FALSE(CameraState(o->view()) == before);
    EXPECT_EQ(o->rubberBand()->geometry(), band);

    tab.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab.frame, kWindowWaitMs));
    // A height other than the present 300, as an unchanged size would cause no resize.
    o->setFixedHeight(250);
    ASSERT_TRUE(waitUntil([&] { return o->height() == 250; }));
    QApplication::processEvents();
    // Active: the band is placed anew for the new framing.
    EXPECT_NE(o->rubberBand()->geometry(), band);
}
