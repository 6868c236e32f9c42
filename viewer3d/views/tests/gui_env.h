// Every view test runs against a private Xvfb with Mesa's software OpenGL
// and one QApplication on the xcb platform; both live for the test program.
#pragma once
#include "gui_environment.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

inline const bool g_guiEnvironmentAdded =
    (testing::AddGlobalTestEnvironment(new GuiEnvironment("640x480x24", "viewer_views_tests")),
     true);

// A shown base view of a small size with its window bound.
struct ShownView {
    std::unique_ptr<QtOcBaseViewWidget> w;
    explicit ShownView(int width = 200, int height = 150) {
        w = std::make_unique<QtOcBaseViewWidget>();
        w->resize(width, height);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), kWindowWaitMs));
        w->setLights(false);
    }
    QtOcBaseViewWidget* operator->() const { return w.get(); }
    QtOcBaseViewWidget* get() const { return w.get(); }
    // Lets the controller process the queued input and draw.
    void flush() const {
        w->repaint();
        QApplication::processEvents();
    }
    Handle(AIS_Shape) addBox(gp_Pnt corner, double dx, double dy, double dz) const {
        Handle(AIS_Shape) s = new AIS_Shape(BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape());
        w->addSelectable(s);
        return s;
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) const {
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(pos), button, buttons, mods);
        QApplication::sendEvent(w.get(), &e);
    }
    // Press at from, move in steps to to, release; with the given modifiers.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods,
              Qt::MouseButton button = Qt::LeftButton) const {
        mouse(QEvent::MouseButtonPress, from, button, button, mods);
        flush();
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            QPoint p = from + (to - from) * i / steps;
            mouse(QEvent::MouseMove, p, Qt::NoButton, button, mods);
            flush();
        }
        mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton, mods);
        flush();
    }
    void click(QPoint at, Qt::KeyboardModifiers mods) const {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        flush();
    }
    void wheel(int angle, Qt::KeyboardModifiers mods, QPoint at) const {
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.get(), &e);
        flush();
    }
};
