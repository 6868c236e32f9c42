// The tool bar and the tab change of the main window on two documents
// loaded in this process: forwarding to the current tab, the check states
// and pictures of grid and view cube, the grid stored in the state file,
// and nothing at all without a document.
#include "qtocclipplanedialog.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocsettings.h"
#include "qtocviewcoordinatewidget.h"
#include "qtocviewcube.h"
#include "raumschau_env.h"

#include <Graphic3d_Camera.hxx>

#include <QAction>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QScreen>
#include <QTabWidget>

namespace toolbar_test {

QByteArray toolbarBoxes(int n) {
    QByteArray text = "[{\"type\": \"objects\", \"parts\": [";
    for (int i = 0; i < n; ++i) {
        if (i) text += ", ";
        text += "{\"id\": " + QByteArray::number(i + 1) +
                ", \"type\": \"part\", \"prim\": \"box\", \"name\": \"K" + QByteArray::number(i) +
                "\", \"origin\": [" + QByteArray::number(3 * i) +
                ", 0, 0], \"geometry\": [" + QByteArray::number(3 * i + 2) + ", 2.5, 2.0]}";
    }
    return text + "]}]\n";
}

// Two documents, each with the state file given beside it, started in
// this process and shown.
struct TwoTabs : ProgramFolder {
    QtOcMainWindow* w = nullptr;
    int code = -1;
    TwoTabs(const QByteArray& firstState, const QByteArray& secondState) {
        writeFile(path("erstes.json"), toolbarBoxes(3));
        writeFile(path("zweites.json"), toolbarBoxes(5));
        writeFile(path("erstes.json.jsst"), firstState);
        writeFile(path("zweites.json.jsst"), secondState);
        writeFile(path("auftrag.jsjb"), "[APP]\nAsk_Before_Close=false\n[JSON]\n0=" +
                                            path("erstes.json").toUtf8() + "\n1=" +
                                            path("zweites.json").toUtf8() + "\n");
        code = controller()->processJob(0, path("auftrag.jsjb"));
        w = controller()->getMainWindow();
        w->showNormal();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        QTest::qWait(50);
    }
    ~TwoTabs() { controller()->onAboutToQuit(); }
    QtOcDocumentWidget* tab(int i) const { return controller()->documents().at(size_t(i))->widget(); }
    QAction* action(const char* name) const { return w->findChild<QAction*>(name); }
};

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage resourceImage(const char* name) {
    return QImage(QString(":/icons/icons/") + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace toolbar_test

using namespace toolbar_test;

TEST(ToolBar, ATabChangeClosesTheDialogsAndShowsTheNewTabsStates) {
    TwoTabs s("[DEFAULT_VIEW]\nGrid=true\nTrihedron=false\nProjection_Direction=0\n",
              "[DEFAULT_VIEW]\nGrid=false\nTrihedron=true\nProjection_Direction=1\n");
    ASSERT_EQ(s.code, 0);
    QTabWidget* tabs = s.w->getDocumentsTabWidget();
    ASSERT_EQ(tabs->count(), 2);
    tabs->setCurrentIndex(0);
    ASSERT_EQ(controller()->currentDocument(), 0);
    EXPECT_TRUE(s.action("actionGrid")->isChecked());
    EXPECT_FALSE(s.action("actionTrihedron")->isChecked());
    EXPECT_EQ(iconImage(s.action("actionTrihedron")->icon()), resourceImage("trihedron_on.png"));

    // The clip planes of the first tab, by the tool bar.
    s.action("actionClipPlanes")->setChecked(true);
    QtOcClipPlaneDialog* dialog = s.tab(0)->clipPlaneDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());

    QSignalSpy camera(s.tab(1)->defaultView(), &QtOcBaseViewWidget::cameraChanged);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(controller()->currentDocument(), 1);
    EXPECT_FALSE(s.action("actionClipPlanes")->isChecked());
    EXPECT_FALSE(s.action("actionViewManager")->isChecked());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(s.tab(1)->clipPlaneDialog(), nullptr);
    EXPECT_FALSE(s.action("actionGrid")->isChecked());
    EXPECT_TRUE(s.action("actionTrihedron")->isChecked());
    // Z up and the cube shown: the upright picture of "switch off".
    EXPECT_EQ(iconImage(s.action("actionTrihedron")->icon()),
              resourceImage("trihedronup_off.png"));
    EXPECT_NE(resourceImage("trihedronup_off.png"), resourceImage("trihedron_off.png"));
    EXPECT_GE(camera.size(), 1);
    // The status bar's grid: the new tab's spacing, hidden with its grid.
    auto* spacing = s.w->coordinateWidget()->findChild<QDoubleSpinBox*>("gValue");
    ASSERT_NE(spacing, nullptr);
    EXPECT_DOUBLE_EQ(spacing->value(), s.tab(1)->gridSpacing());
    EXPECT_TRUE(spacing->isHidden());

    // The tool bar's grid goes to the current tab and into its state file.
    QSignalSpy grid(s.tab(1), &QtOcDocumentWidget::gridChanged);
    s.action("actionGrid")->trigger();
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0], (QList<QVariant>{s.tab(1)->gridSpacing(), 1.0}));
    QSettings second(s.path("zweites.json.jsst"), QSettings::IniFormat);
    EXPECT_EQ(second.value("DEFAULT_VIEW/Grid").toString(), "true");
    s.action("actionGrid")->trigger();
    QSettings again(s.path("zweites.json.jsst"), QSettings::IniFormat);
    EXPECT_EQ(again.value("DEFAULT_VIEW/Grid").toString(), "false");
    EXPECT_EQ(grid.last(), (QList<QVariant>{s.tab(1)->gridSpacing(), 0.0}));

    // The view cube switched off by the tool bar: its picture follows.
    s.action("actionTrihedron")->trigger();
    EXPECT_FALSE(s.action("actionTrihedron")->isChecked());
    EXPECT_EQ(iconImage(s.action("actionTrihedron")->icon()), resourceImage("trihedronup_on.png"));
    EXPECT_FALSE(s.tab(1)->defaultView()->context()->IsDisplayed(
        s.tab(1)->defaultView()->viewCube()));

    // Reset returns to the stored default, fit frames the current tab.
    const Handle(V3d_View)& view = s.tab(1)->defaultView()->view();
    s.tab(1)->defaultView()->saveDefaultView();
    const gp_Pnt home = view->Camera()->Eye();
    view->SetProj(V3d_XposYposZpos);
    s.action("actionResetView")->trigger();
    EXPECT_LE(view->Camera()->Eye().Distance(home), 1e-6);
}

TEST(ToolBar, WithoutADocumentTheCommandsDoNothing) {
    TwoTabs s("", "");
    ASSERT_EQ(s.code, 0);
    const int current = controller()->currentDocument();
    const bool grid = s.action("actionGrid")->isChecked();
    for (int index : {-1, 2, 99}) {
        controller()->setCurrentDocument(index);
        s.w->onToggleClipPlanes(true);
        s.w->onToggleViewManager(true);
        s.w->onFitAll();
        s.w->onDisplayAll();
        s.w->onResetView();
        s.w->onGridToggled(!grid);
        s.w->onTrihedronToggled(true);
        s.w->updateToolbarStates(index);
        EXPECT_EQ(s.action("actionGrid")->isChecked(), grid) << index;
    }
    EXPECT_EQ(s.tab(0)->clipPlaneDialog(), nullptr);
    EXPECT_EQ(s.tab(1)->clipPlaneDialog(), nullptr);
    s.w->onCurrentTabChanged(-1);
    EXPECT_EQ(controller()->currentDocument(), -1);
    s.w->onCurrentTabChanged(current);
    EXPECT_EQ(controller()->currentDocument(), current);
}

TEST(ToolBar, AKeyChangedInTheStateFileReachesOnlyItsTab) {
    TwoTabs s("", "");
    ASSERT_EQ(s.code, 0);
    QTabWidget* tabs = s.w->getDocumentsTabWidget();
    tabs->setCurrentIndex(1);
    QtOcDocumentWidget* second = s.tab(1);
    ASSERT_TRUE(waitUntil([&] { return second->defaultView()->isVisible(); }));
    QTest::qWait(50);
    QSettings* state = controller()->documents().at(1)->getStateSettings();
    state->setValue("COLORS/DV_Background_Upper", "#00ff00");
    state->setValue("COLORS/DV_Background_Lower", "#00ff00");
    const Handle(Graphic3d_Camera)& camera = second->defaultView()->view()->Camera();
    const gp_Pnt eye = camera->Eye();
    emit controller()->settingsChanged(1);
    second->defaultView()->view()->Redraw();
    QApplication::processEvents();
    const QImage img = QGuiApplication::primaryScreen()
                           ->grabWindow(second->defaultView()->winId())
                           .toImage();
    const QRgb top = img.pixel(img.width() - 5, 1);
    EXPECT_LE(std::abs(qRed(top) - 0) + std::abs(qGreen(top) - 255) + std::abs(qBlue(top) - 0), 12)
        << qRed(top) << " " << qGreen(top) << " " << qBlue(top);
    // No fit, no turn.
    EXPECT_LE(camera->Eye().Distance(eye), 1e-9);
    // The first tab keeps its colours: the key is the second document's.
    EXPECT_NE(controller()->documents().at(0)->getStateSettings()->value(
                  "COLORS/DV_Background_Upper"),
              QVariant("#00ff00"));
}
