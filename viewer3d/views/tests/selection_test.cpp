// Picking, toggling, rubber band and zoom window in the base view, and how
// often the view reports a changed selection.
#include "gui_env.h"

#include <QSignalSpy>

namespace {

// Two boxes side by side, seen from above.
struct SelView : ShownView {
    Handle(AIS_Shape) a, b;
    SelView() : ShownView(240, 160) {
        // Box A covers x 0..2 and box B x 4..6, both y 0..2 with their top at z = 1. Projection
        // and direction come before fitAll(), because they decide what has to fit.
        w->view()->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
        w->setProjectionDirection(1, 4);
        a = addBox(gp_Pnt(0, 0, 0), 2, 2, 1);
        b = addBox(gp_Pnt(4, 0, 0), 2, 2, 1);
        w->fitAll(0.1);
        flush();
    }
    // z = 1 is the top face, the one turned to the viewer.
    QPoint at(double x, double y) const { return w->convertCenterToScreen(gp_Pnt(x, y, 1)); }
    QPoint centreA() const { return at(1, 1); }
    QPoint centreB() const { return at(5, 1); }
    int selected() const {
        // A bit mask: 1 for A, 2 for B, 3 for both, 0 for none.
        return (w->context()->IsSelected(a) ? 1 : 0) | (w->context()->IsSelected(b) ? 2 : 0);
    }
};

} // namespace

TEST(Selection, ClicksReplaceToggleOrKeepTheSelection) {
    SelView v;
    QSignalSpy spy(v.get(), &QtOcBaseViewWidget::selectionChanged);
    // The steps build on each other: a click gives 1, Shift keeps 1, Ctrl on B adds up to 3, Ctrl
    // on A leaves 2, Ctrl+Shift replaces that by 1, empty space clears to 0.
    struct Step {
        const char* what;
        int target; // 1 a, 2 b, 0 empty space
        Qt::KeyboardModifiers mods;
        int selected;
    } steps[] = {
        {"Klick auf A", 1, Qt::NoModifier, 1},
        {"Umschalt+Klick auf B", 2, Qt::ShiftModifier, 1},
        {"Strg+Klick auf B", 2, Qt::ControlModifier, 3},
        {"Strg+Klick auf A", 1, Qt::ControlModifier, 2},
        {"Strg+Umschalt+Klick auf A", 1, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Klick ins Leere", 0, Qt::NoModifier, 0},
    };
    for (const Step& s : steps) {
        QPoint p = s.target == 1 ? v.centreA() : s.target == 2 ? v.centreB() : QPoint(5, 5);
        QTest::qWait(2); // reports come at most once per millisecond
        v.click(p, s.mods);
        EXPECT_EQ(v.selected(), s.selected) << s.what;
    }
    // Every step but the Shift click reported a change.
    EXPECT_EQ(spy.count(), 5);
    ASSERT_GT(spy.count(), 0);
    // The signal carries the context as its first argument; the ASSERT keeps at(0) off an empty
    // list.
    EXPECT_EQ(spy.at(0).at(0).value<opencascade::handle<AIS_InteractiveContext>>(), v->context());
}

TEST(Selection, UpwardRubberBandSelectsByOverlapDownwardOnlyWhatItHolds) {
    struct Case {
        bool upwards;
        bool whole;
        int selected;
    } cases[] = {{true, false, 1}, {false, false, 0}, {false, true, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        // A new view for each case, so no selection carries over.
        SelView v;
        v->ChangeMouseGestureMap().Bind(Aspect_VKeyMouse_RightButton,
                                        AIS_MouseGesture_SelectRectangle);
        QSignalSpy sel(v.get(), &QtOcBaseViewWidget::selectionChanged);
        // Around A's left half only, or around all of A.
        QPoint lo = v.at(-0.5, -0.5), hi = v.at(c.whole ? 2.5 : 1.0, 2.5);
        QPoint from = c.upwards ? lo : hi, to = c.upwards ? hi : lo;
        v.drag(from, to, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(v.selected(), c.selected) << c.upwards << c.whole;
        // A report is due even when the band selects nothing, as in the second case.
        EXPECT_GE(sel.count(), 1);
    }
}

TEST(Selection, ChangesWithinOneMillisecondAreReportedOnce) {
    SelView v;
    QSignalSpy spy(v.get(), &QtOcBaseViewWidget::selectionChanged);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // An attempt given up below may have left reports behind.
        spy.clear();
        QTest::qWait(2);
        qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        v->OnSelectionChanged(v->context(), v->view());
        v->OnSelectionChanged(v->context(), v->view());
        // The limit can be tested only when both calls fall into the same millisecond, which an
        // unchanged clock shows. Otherwise the attempt is repeated, up to 20 times.
        if (QDateTime::currentMSecsSinceEpoch() != t0) continue; // straddled a tick
        EXPECT_EQ(spy.count(), 1);
        QTest::qWait(2);
        v->OnSelectionChanged(v->context(), v->view());
        EXPECT_EQ(spy.count(), 2);
        return;
    }
    FAIL() << "keine zwei Aufrufe in derselben Millisekunde";
}

TEST(Selection, ZoomWindowChangesTheCameraOnly) {
    SelView v;
    QSignalSpy sel(v.get(), &QtOcBaseViewWidget::selectionChanged);
    QSignalSpy cam(v.get(), &QtOcBaseViewWidget::cameraChanged);
    double scale = v->view()->Camera()->Scale();
    // The window lies over part of B, so a drag taken for a selection could show up in the checks
    // below.
    v.drag(v.at(3.5, 0.2), v.at(5.5, 1.8), Qt::NoModifier);
    // Scale falls when zooming in: the window is 2 wide, the two boxes together 6.
    EXPECT_LT(v->view()->Camera()->Scale(), scale * 0.9);
    EXPECT_GE(cam.count(), 1);
    EXPECT_EQ(sel.count(), 0);
    EXPECT_EQ(v.selected(), 0);
}

TEST(Selection, HighlightAndSelectionColoursReachTheContextStyles) {
    SelView v;
    v->setHighlightColor(QColor("#00ffff"));
    v->setSelectionColor(QColor("#ffff00"));
    Standard_Real r, g, b;
    v->context()
        ->HighlightStyle(Prs3d_TypeOfHighlight_Dynamic)
        ->Color()
        .Values(r, g, b, Quantity_TOC_sRGB);
    // Cyan is (0, 1, 1). No term goes below 0 for channels within 0..1, so errors cannot cancel
    // out and the sum is 0 only when all three channels match.
    EXPECT_NEAR(r + 1 - g + 1 - b, 0.0, 1e-6);
    v->context()
        ->HighlightStyle(Prs3d_TypeOfHighlight_Selected)
        ->Color()
        .Values(r, g, b, Quantity_TOC_sRGB);
    EXPECT_NEAR(1 - r + 1 - g + b, 0.0, 1e-6);
}
