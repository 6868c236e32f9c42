// The picture dialog and its print view on a document loaded in this
// process: the framed part of the model and its margins, background,
// which objects the picture shows, the trihedron at the picture's size,
// the picture's geometry, making internal and external pictures with the
// path checks, and how the document's view is left afterwards.
#include "qtocdefaultviewwidget.h"
#include "qtocdialogseam.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocprintviewwidget.h"
#include "qtocscreenshotdialog.h"
#include "qtocsettings.h"
#include "qtocviewcube.h"
#include "raumschau_env.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <Aspect_Grid.hxx>
#include <Graphic3d_Camera.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <Prs3d_DatumAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <Prs3d_TextAspect.hxx>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace screenshot_test {

// A row of boxes along x, long and low seen from above.
QByteArray rowOfBoxes(int n) {
    // With i = 1 the loop writes id 2, name B1, origin [3, 0, 0] and geometry [5, 2.5, 2.0]: both
    // x numbers grow by 3 from box to box, while y and z stay the same. With n = 0 the text is
    // still valid JSON, with an empty parts list.
    QByteArray text = "[{\"type\": \"objects\", \"parts\": [";
    for (int i = 0; i < n; ++i) {
        // The comma goes before each entry but the first, since JSON allows none after the last.
        if (i) text += ", ";
        text += "{\"id\": " + QByteArray::number(i + 1) +
                ", \"type\": \"part\", \"prim\": \"box\", \"name\": \"B" + QByteArray::number(i) +
                "\", \"origin\": [" + QByteArray::number(3 * i) +
                ", 0, 0], \"geometry\": [" + QByteArray::number(3 * i + 2) + ", 2.5, 2.0]}";
    }
    return text + "]}]\n";
}

// Sets the variables for one scope and puts the old values back.
struct EnvironmentScope {
    // One entry per call of set, in call order. nullopt means the variable did not exist before,
    // which is kept apart from an existing but empty value so that the destructor can unset it
    // again.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> old;
    void set(const char* name, const QString& value) {
        // The old value has to be saved before qputenv replaces it.
        old.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                               : std::nullopt);
        qputenv(name, value.toUtf8());
    }
    ~EnvironmentScope() {
        // Going backwards matters when a name was set twice. If HOME was /a and is set to /b and
        // then /c, old holds /a, /b; restoring /b first and /a last ends with the true original.
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
    }
};

// The questions a test answers, with the answer every one gets.
struct Answers {
    // One title per question, in the order asked. Tests compare the whole list, so an unexpected
    // extra question fails them too; they clear it between steps.
    QStringList titles;
    QtOcDialogs::Request last;
    // Read when a question arrives, not when the object is made, so a test can change button and
    // file between two steps.
    QMessageBox::StandardButton button = QMessageBox::No;
    QString file;
    QtOcDialogs::Answerer previous;
    Answers() {
        // The lambda holds this object's address, so an Answers must stay where it was built until
        // its destructor has put the previous answerer back. No box opens while it is installed:
        // the dialog code gets its answer at once.
        previous = QtOcDialogs::setAnswerer([this](const QtOcDialogs::Request& r) {
            QtOcDialogs::Answer a;
            titles << r.title;
            last = r;
            a.button = button;
            a.path = file;
            return a;
        });
    }
    ~Answers() { QtOcDialogs::setAnswerer(previous); }
};

// haus.json (a row of boxes, or the given document) shown by the viewer in
// this process, with its own HOME, XDG folders and printer file.
struct ShotDocument : ProgramFolder {
    // Destroyed after the body of ~ShotDocument and before the ProgramFolder base, so the viewer
    // is shut down while the private variables still hold, and the folder they point to still
    // exists when they are put back.
    EnvironmentScope env;
    // Belongs to the controller; fetched after the job has been processed and not deleted here.
    QtOcMainWindow* w = nullptr;
    // The result of processJob, -1 until it has run. Tests assert 0 before they touch the view,
    // because the accessors below rely on a loaded document.
    int code = -1;
    explicit ShotDocument(const QByteArray& document = rowOfBoxes(5),
                          const QByteArray& state = QByteArray(),
                          const QByteArray& jobSettings = QByteArray()) {
        // The variables are set before processJob, so that settings, standard folders and printers
        // looked up during loading come from this run's folder and not from the user's account.
        env.set("HOME", path("home"));
        env.set("XDG_CONFIG_HOME", path("cfg"));
        env.set("XDG_DATA_HOME", path("home/.local/share"));
        env.set("TROVPRINTERS", path("drucker.txt"));
        writeFile(path("drucker.txt"), "PDF writer\n");
        if (!std::string(RAUMSCHAU_TEXTURES).empty())
            env.set("CSF_MDTVTexturesDirectory", RAUMSCHAU_TEXTURES);
        writeFile(path("haus.json"), document);
        // The state file must lie beside the document before the job is processed. Without a given
        // state none is written, so the document starts with no stored settings.
        if (!state.isEmpty()) writeFile(path("haus.json.jsst"), state);
        // jobSettings lands between the [APP] entry and [JSON]. It therefore has to end with a
        // newline, and it needs its own section header, or its keys would count as part of [APP].
        writeFile(path("auftrag.jsjb"), "[APP]\nAsk_Before_Close=false\n" + jobSettings +
                                            "[JSON]\n0=" + path("haus.json").toUtf8() + "\n");
        code = controller()->processJob(0, path("auftrag.jsjb"));
        w = controller()->getMainWindow();
        w->showNormal();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        // tab() is tested first because it is null as long as the document has no entry; the view
        // is asked only once a tab exists.
        EXPECT_TRUE(waitUntil([&] { return tab() && tab()->defaultView()->isVisible(); }));
        // Keeps processing events for another 50 ms, so that work still queued after the view
        // became visible is done before the test starts.
        QTest::qWait(50);
    }
    ~ShotDocument() { controller()->onAboutToQuit(); }
    // Null without a first document. view() uses the result unchecked, so it may be called only
    // after loading has succeeded.
    QtOcDocumentWidget* tab() const {
        const auto& docs = controller()->documents();
        return docs.empty() || !docs[0] ? nullptr : docs[0]->widget();
    }
    QtOcDefaultViewWidget* view() const { return tab()->defaultView(); }
    // The live settings object of the document. Values set here before open() are seen by the
    // dialog; a test that reads the file through a second QSettings calls sync() first, so that
    // pending values are written out.
    QSettings* state() const { return controller()->documents().at(0)->getStateSettings(); }
    // The default view from above, fitted to the model.
    void lookFromAbove() {
        view()->view()->SetProj(V3d_Zpos);
        view()->fitAll(0.05);
        QApplication::processEvents();
    }
    // A dialog shown on the current document, its print view laid out.
    QtOcScreenshotDialog* open() {
        // The dialog deletes itself after closing, so callers hold the result in a QPointer and
        // must not delete it.
        auto* d = new QtOcScreenshotDialog(w);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d, kWindowWaitMs));
        return d;
    }
};

// Whether the dialog, closed, has deleted itself (its deletion is
// deferred to the event loop).
bool shotDialogGone(const QPointer<QtOcScreenshotDialog>& d) {
    // The QPointer turns null by itself when the dialog is destroyed, so it is what the loop
    // watches. False after 5 seconds means the dialog is still alive.
    return waitUntil(
        [&] {
            // Processing events does not deliver deferred deletions while no event loop is
            // running, as in a test body, so they are sent explicitly; otherwise the wait would
            // run into its time limit.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return d.isNull();
        },
        5000);
}

QtOcPrintViewWidget* printViewOf(QtOcScreenshotDialog* d) {
    // Found by its object name; null if the dialog has no such child.
    return d->findChild<QtOcPrintViewWidget*>("printView");
}

// The model's bounds in the default view's projection space.
void projectedModel(const ShotDocument& s, double& xmin, double& xmax, double& ymin,
                    double& ymax) {
    // The results are in the camera's normalised coordinates: the visible area runs from -1 to 1
    // in x and y, so a bound beyond 1 means the model is cut off at that edge. The depth range is
    // computed too but dropped.
    AIS_ListOfInteractive shapes;
    // The signature -1 stands for shapes of any signature.
    s.view()->context()->DisplayedObjects(AIS_KindOfInteractive_Shape, -1, shapes);
    double zmin = 0, zmax = 0;
    bool first = true;
    projectShapesBounds(
        [](const gp_Pnt& p, const Handle(Graphic3d_Camera) & c) { return c->Project(p); }, shapes,
        xmin, xmax, ymin, ymax, zmin, zmax, first, s.view()->view()->Camera());
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 6) {
    // Each channel may differ by the tolerance inclusive, and alpha is ignored. For a red of 247
    // (f7) and tolerance 6, values from 241 to 253 pass.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

bool listed(const AIS_ListOfInteractive& list, const Handle(AIS_InteractiveObject) & obj) {
    // Compares handles, so only the very same object counts, not one that looks alike.
    for (const Handle(AIS_InteractiveObject) & o : list)
        if (o == obj) return true;
    return false;
}

} // namespace screenshot_test

using namespace screenshot_test;

TEST(PrintView, FramesWhatTheDefaultViewShowsWithMarginsOnTheSidesInside) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    ASSERT_NE(s.tab(), nullptr);
    struct Case {
        const char* name;
        // A factor above 1 magnifies the fitted view.
        double zoom;      // 0: zoomed so that the model reaches 1.005
        // The number of sides with a margin along each axis. At zoom 1.6 the long row leaves the
        // view on the left and right, so countX is 0; its small height still fits, so countY stays
        // 2.
        double countX, countY;
        bool cutX;        // the frame ends at the view's left and right edge
    };
    const Case cases[] = {
        {"inside", 1.0, 2, 2, false},
        {"links und rechts hinaus", 1.6, 0, 2, true},
        {"knapp hinaus", 0.0, 2, 2, true},
    };
    for (const Case& c : cases) {
        s.lookFromAbove();
        const Handle(Graphic3d_Camera)& camera = s.view()->view()->Camera();
        double xmin, xmax, ymin, ymax;
        projectedModel(s, xmin, xmax, ymin, ymax);
        // The largest distance of a model edge from the view's centre, where 1 is the edge of the
        // view.
        const double reach = std::max({-xmin, xmax, -ymin, ymax});
        // Brings the farthest edge to 1.005, just outside the view. With a reach of 0.95 the zoom
        // is 1.005 / 0.95 = 1.0579, and 0.95 * 1.0579 gives 1.005 again.
        const double zoom = c.zoom > 0 ? c.zoom : 1.005 / reach;
        // The camera's scale is the extent of the visible area, so dividing by the zoom makes the
        // model larger. The bounds have to be projected again afterwards.
        camera->SetScale(camera->Scale() / zoom);
        s.view()->view()->Redraw();
        projectedModel(s, xmin, xmax, ymin, ymax);
        if (c.zoom == 0.0) {
            EXPECT_NEAR(std::max({-xmin, xmax, -ymin, ymax}), 1.005, 1e-6);
        }

        // Opened after the camera has been changed, since the frame is derived from what the
        // default view shows at that moment.
        QPointer<QtOcScreenshotDialog> d = s.open();
        QtOcPrintViewWidget* pv = printViewOf(d);
        ASSERT_NE(pv, nullptr);
        EXPECT_EQ(pv->m_padCountX, c.countX) << c.name;
        EXPECT_EQ(pv->m_padCountY, c.countY) << c.name;
        // The pad values are signs: -1 and 1 push the frame outwards at left and right, 0 leaves
        // the side without a margin.
        EXPECT_EQ(pv->m_padLeft, c.countX > 0 ? -1.0 : 0.0) << c.name;
        EXPECT_EQ(pv->m_padRight, c.countX > 0 ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(pv->m_padTop, 1.0) << c.name;
        EXPECT_EQ(pv->m_padBottom, -1.0) << c.name;
        // The frame's corners in the default view: never beyond its edges.
        double fx0 = 1e9, fx1 = -1e9;
        for (const gp_Pnt& corner : pv->m_corners) {
            const gp_Pnt p = camera->Project(corner);
            fx0 = std::min(fx0, p.X());
            fx1 = std::max(fx1, p.X());
            EXPECT_LE(std::abs(p.Y()), 1.0 + 1e-9) << c.name;
        }
        if (c.cutX) {
            // At 1.6 the model passes both side edges, so the frame ends at both. At 1.005 the
            // fitted model need not be exactly centred, so just the farther side is sure to touch
            // the edge; the larger of the two distances is tested.
            if (c.zoom > 0) {
                EXPECT_NEAR(fx0, -1.0, 1e-9) << c.name;
                EXPECT_NEAR(fx1, 1.0, 1e-9) << c.name;
            } else
                EXPECT_NEAR(std::max(-fx0, fx1), 1.0, 1e-9) << c.name;
        } else {
            // The whole model is visible, so the frame is the model's own bounds and not the
            // view's edges.
            EXPECT_NEAR(fx0, xmin, 1e-6) << c.name;
            EXPECT_NEAR(fx1, xmax, 1e-6) << c.name;
        }
        EXPECT_GT(pv->m_ratio, 0.0);
        d->reject();
        // The dialog must be gone before the next case changes the camera, because its print view
        // works on the same viewer and context.
        ASSERT_TRUE(shotDialogGone(d));
    }
}

TEST(PrintView, AreaWithoutWidthHasTheRatioOfAHundredth) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    QPointer<QtOcScreenshotDialog> d = s.open();
    QtOcPrintViewWidget* pv = printViewOf(d);
    const Handle(Graphic3d_Camera)& camera = pv->getView()->Camera();
    const gp_Dir up = camera->Up();
    // The eight corners lie on one line along the camera's up direction, at 0 to 7 units from the
    // centre. The area is thus 7 high and has no width, which would leave the ratio of height to
    // width undefined.
    for (int i = 0; i < 8; ++i)
        pv->m_corners[i] = camera->Center().Translated(gp_Vec(up) * double(i));
    pv->updateArea();
    EXPECT_LE(std::abs(pv->m_width), 1e-9);
    EXPECT_GT(pv->m_height, 1.0);
    EXPECT_EQ(pv->m_ratio, 0.01);
    // A hundred and more times higher than wide: still the hundredth.
    const gp_Dir side = camera->Up().Crossed(camera->Direction());
    // One corner moves sideways by a 200th of the height: with a height of 7 the width becomes
    // 0.035. Height divided by width would be 200, yet the expected ratio is the same fixed 0.01.
    pv->m_corners[1] = pv->m_corners[1].Translated(gp_Vec(side) * (pv->m_height / 200.0));
    pv->updateArea();
    EXPECT_EQ(pv->m_ratio, 0.01);
    d->reject();
}

TEST(PrintView, BackgroundObjectsAndTheTrihedronAtThePicturesSize) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    s.lookFromAbove();
    // The setting is changed before the dialog opens, and each round waits for its dialog to be
    // gone, so both pictures are made by a fresh print view.
    for (bool background : {false, true}) {
        s.state()->setValue("PRINT/Use_Background", background);
        QPointer<QtOcScreenshotDialog> d = s.open();
        QtOcPrintViewWidget* pv = printViewOf(d);
        const QString file = s.path(background ? "mit.png" : "ohne.png");
        ASSERT_TRUE(pv->renderToFile(file, 300, 200));
        const QImage img(file);
        ASSERT_EQ(img.size(), QSize(300, 200));
        // With the background on, the top and bottom of the picture have different colours; with
        // it off both are white. The pixels tested lie one in from the right border, near the
        // upper and the lower corner.
        const QColor upper = background ? QColor("#f7f9ef") : QColor(Qt::white);
        const QColor lower = background ? QColor("#efebdc") : QColor(Qt::white);
        EXPECT_TRUE(near(img.pixel(298, 1), upper)) << background << " " << std::hex
                                                      << img.pixel(298, 1);
        EXPECT_TRUE(near(img.pixel(298, 198), lower)) << background << " " << std::hex
                                                        << img.pixel(298, 198);
        d->reject();
        ASSERT_TRUE(shotDialogGone(d));
    }

    QPointer<QtOcScreenshotDialog> d = s.open();
    QtOcPrintViewWidget* pv = printViewOf(d);
    const Handle(AIS_InteractiveContext)& ctx = s.view()->context();
    AIS_ListOfInteractive inDefault, inPrint;
    // Both views share one context, so IsDisplayed alone does not tell where an object appears.
    // The lists per view do, and the trihedron has to be missing from the default view's list.
    ctx->ObjectsForView(inDefault, s.view()->view(), Standard_True, AIS_DS_Displayed);
    ctx->ObjectsForView(inPrint, pv->getView(), Standard_True, AIS_DS_Displayed);
    ASSERT_FALSE(pv->getTrihedron().IsNull());
    EXPECT_TRUE(ctx->IsDisplayed(pv->getTrihedron()));
    EXPECT_FALSE(listed(inDefault, pv->getTrihedron()));
    int shapes = 0;
    for (const Handle(AIS_InteractiveObject) & obj : inPrint) {
        // The trihedron is an object of the print view itself, so it is left out before the kinds
        // of the document's objects are checked.
        if (obj == pv->getTrihedron()) continue;
        EXPECT_TRUE(obj->Type() == AIS_KindOfInteractive_Shape ||
                    obj->Type() == AIS_KindOfInteractive_Dimension)
            << obj->DynamicType()->Name();
        shapes += obj->Type() == AIS_KindOfInteractive_Shape;
    }
    // rowOfBoxes(5) is the default document: one shape for each box.
    EXPECT_EQ(shapes, 5);
    // The default view's own cube is there, not in the picture.
    if (!s.view()->viewCube().IsNull() && ctx->IsDisplayed(s.view()->viewCube())) {
        EXPECT_TRUE(listed(inDefault, s.view()->viewCube()));
        EXPECT_FALSE(listed(inPrint, s.view()->viewCube()));
    }

    // Twice the widget's width: trihedron, labels and offset twice as big.
    // (Without the view cube in the settings the trihedron is neither shown
    // nor scaled: see below.)
    const Handle(AIS_ViewCube)& cube = pv->getTrihedron();
    const double size = cube->Size();
    const double label =
        cube->Attributes()->DatumAspect()->TextAspect(Prs3d_DatumParts_XAxis)->Height();
    const int offset = cube->TransformPersistence()->Offset2d().x();
    EXPECT_EQ(size, 30.0);
    EXPECT_EQ(label, 12.0);
    EXPECT_EQ(offset, 45);
    // Twice the width is a usable factor only if the print view has been laid out to a real size.
    ASSERT_GT(pv->width(), 10);
    // The factor is the picture's width over the widget's width, here 2. Size 30 becomes 60, label
    // 12 becomes 24 and offset 45 becomes 90; the cube keeps these values after the call, which is
    // how they can be read here.
    ASSERT_TRUE(pv->renderToFile(s.path("doppelt.png"), 2 * pv->width(), 2 * pv->height()));
    EXPECT_NEAR(cube->Size(), 2 * size, 1e-9);
    EXPECT_NEAR(cube->Attributes()->DatumAspect()->TextAspect(Prs3d_DatumParts_XAxis)->Height(),
                2 * label, 1e-9);
    EXPECT_EQ(cube->TransformPersistence()->Offset2d().x(), 2 * offset);
    d->reject();
    ASSERT_TRUE(shotDialogGone(d));

    // The trihedron object exists even when the setting is off, but it is not displayed. The same
    // doubled picture then leaves its size at 30.
    s.state()->setValue("DEFAULT_VIEW/Trihedron", false);
    d = s.open();
    pv = printViewOf(d);
    ASSERT_FALSE(pv->getTrihedron().IsNull());
    EXPECT_FALSE(ctx->IsDisplayed(pv->getTrihedron()));
    ASSERT_TRUE(pv->renderToFile(s.path("ohne-dreibein.png"), 2 * pv->width(), 2 * pv->height()));
    EXPECT_EQ(pv->getTrihedron()->Size(), 30.0);
    d->reject();
}

TEST(PrintView, PicturesTooLargeToMakeFailWithoutAnAttempt) {
    struct Size {
        int w, h;
        bool allowed;
    };
    // Two limits show here. A side may have up to 16384 pixels, and the area is limited as well:
    // 13000 x 13000 is 169,000,000 pixels and passes, while 16384 x 16384 is 268,435,456 and fails
    // although both sides are allowed. Sizes of zero or less fail.
    for (const Size& c : {Size{1771, 1181, true}, Size{16384, 16, true}, Size{16385, 16, false},
                          Size{16, 16385, false}, Size{16384, 16384, false}, Size{0, 10, false},
                          Size{10, -1, false}, Size{13000, 13000, true}})
        EXPECT_EQ(QtOcPrintViewWidget::pictureSizeAllowed(c.w, c.h), c.allowed)
            << c.w << " x " << c.h;
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    QPointer<QtOcScreenshotDialog> d = s.open();
    // 100 cm at 1200 DPI.
    EXPECT_FALSE(printViewOf(d)->renderToFile(s.path("riesig.png"), 47244, 47244));
    // 100 / 2.54 * 1200 gives 47244 pixels a side, beyond the side limit, so the call returns
    // false before any file is created.
    EXPECT_FALSE(QFile::exists(s.path("riesig.png")));
    EXPECT_TRUE(ownLog().contains("zu gross"));
    d->reject();
}

TEST(ScreenshotDialog, GeometryFollowsTheWidthAndTheModelsRatio) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    s.lookFromAbove();
    QPointer<QtOcScreenshotDialog> d = s.open();
    QtOcPrintViewWidget* pv = printViewOf(d);
    auto* width = d->findChild<QDoubleSpinBox*>("dsbWidth");
    auto* height = d->findChild<QDoubleSpinBox*>("dsbHeight");
    auto* padding = d->findChild<QDoubleSpinBox*>("dsbPadding");
    auto* dpi = d->findChild<QSpinBox*>("sbDPI");
    ASSERT_TRUE(width && height && padding && dpi);
    // 15 cm with 1 cm margins on every side: the model is 13 cm wide.
    ASSERT_EQ(pv->m_padCountX, 2);
    ASSERT_EQ(pv->m_padCountY, 2);
    // Margins are a fixed length and do not scale with the model. With a model ratio of 0.2 the
    // picture is 15 cm wide and 13 * 0.2 + 2 = 4.6 cm high, so its own ratio is 0.307 and not 0.2.
    EXPECT_NEAR(d->pictureWidth(), 15.0, 1e-6);
    EXPECT_NEAR(d->pictureHeight(), 13.0 * pv->m_ratio + 2.0, 1e-6);
    EXPECT_NEAR(width->value(), 15.0, 0.01);
    EXPECT_NEAR(height->value(), d->pictureHeight(), 0.01);
    EXPECT_NEAR(d->pictureRatio(), d->pictureHeight() / d->pictureWidth(), 1e-9);
    const int dpiBefore = dpi->value();

    // A height entered: the width keeps the ratio, the height follows again.
    QSignalSpy widthChanged(width, qOverload<double>(&QDoubleSpinBox::valueChanged));
    const double ratio = d->pictureRatio();
    // The entered height does not stay. With a model ratio of 0.2 the picture ratio is 4.6 / 15,
    // so 20 cm give a width of 65.2 cm; the height computed back from it is 63.2 * 0.2 + 2 = 14.6
    // cm, as the margins did not grow along.
    height->setValue(20.0);
    EXPECT_NEAR(d->pictureWidth(), 20.0 / ratio, 1e-3);
    EXPECT_NEAR(d->pictureHeight(), (d->pictureWidth() - 2.0) * pv->m_ratio + 2.0, 1e-6);
    EXPECT_NEAR(width->value(), 20.0 / ratio, 0.01);
    // The width box was set once by the dialog and did not call back.
    EXPECT_EQ(widthChanged.size(), 1);
    EXPECT_NEAR(height->value(), d->pictureHeight(), 0.01);
    EXPECT_EQ(dpi->value(), dpiBefore);

    // A larger dialog: the preview frame grows, the dialog places the print
    // view in it, 10 pixels from the frame on the limiting side, centred on
    // the other; the picture keeps its size.
    const double keptWidth = d->pictureWidth(), keptHeight = d->pictureHeight();
    d->resize(d->width() + 200, d->height() + 120);
    // The layout reacts to the new size through events, so the frame's width is awaited before any
    // geometry is read.
    ASSERT_TRUE(waitUntil([&] { return d->findChild<QFrame*>("previewFrame")->width() > 700; }));
    QApplication::processEvents();
    const QRect frame = d->findChild<QFrame*>("previewFrame")->rect();
    const QRect placed = pv->geometry();
    // 10 pixels on each of two sides make 20. Which side limits depends on the shapes of frame and
    // picture, so either may hold.
    const bool widthLimits = placed.width() == frame.width() - 20;
    const bool heightLimits = placed.height() == frame.height() - 20;
    EXPECT_TRUE(widthLimits || heightLimits) << placed.x() << " " << placed.y() << " "
                                             << placed.width() << " " << placed.height();
    EXPECT_LE(std::abs(placed.center().x() - frame.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - frame.center().y()), 1);
    // The widget has whole pixels, hence the wide tolerance on the ratio.
    EXPECT_NEAR(double(placed.height()) / placed.width(), d->pictureRatio(), 0.02);
    EXPECT_NEAR(d->pictureWidth(), keptWidth, 1e-6);
    EXPECT_NEAR(d->pictureHeight(), keptHeight, 1e-6);

    // A model so flat that its height falls under 1 cm: exactly 1 cm high.
    padding->setValue(0.0);
    // The padding is taken away first, so that the height is the model's alone. With a ratio of
    // 0.2 a width of 0.5 cm would give 0.1 cm; the height is raised to 1 cm and the width follows
    // as 1 / 0.2 = 5 cm.
    width->setValue(0.5);
    ASSERT_LT(0.5 * pv->m_ratio, 1.0);
    EXPECT_DOUBLE_EQ(d->pictureHeight(), 1.0);
    EXPECT_NEAR(d->pictureWidth(), 1.0 / pv->m_ratio, 1e-6);
    EXPECT_EQ(dpi->value(), dpiBefore);
    d->reject();
}

TEST(ScreenshotDialog, AnInternalPictureLiesBesideTheDocument) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    Answers answers;
    QPointer<QtOcScreenshotDialog> d = s.open();
    // Read before accept(), because the dialog deletes itself afterwards.
    const double h = d->pictureHeight();
    d->accept();
    EXPECT_TRUE(answers.titles.isEmpty());
    ASSERT_TRUE(shotDialogGone(d));
    const QImage picture(s.path("haus.json.png"));
    ASSERT_FALSE(picture.isNull());
    // 15 cm at the session's 300 DPI: 15 / 2.54 * 300 = 1771.65, cut to 1771. The height is cut in
    // the same way.
    EXPECT_EQ(picture.width(), 1771);
    EXPECT_EQ(picture.height(), int(std::floor(h / 2.54 * 300)));
    EXPECT_TRUE(ownLog().contains("Die interne Bildschirmaufnahme wurde erfolgreich erstellt"));
    // Writes the pending values to the file that the second QSettings then reads.
    s.state()->sync();
    QSettings stored(s.path("haus.json.jsst"), QSettings::IniFormat);
    for (const char* key : {"PRINT/Internal", "PRINT/Use_Background", "PRINT/Use_Textures",
                            "PRINT/Width", "PRINT/Height", "PRINT/Padding"})
        EXPECT_TRUE(stored.contains(key)) << key;
    // An internal picture keeps the session's resolution out of the file.
    EXPECT_FALSE(stored.contains("PRINT/DPI"));
    EXPECT_NEAR(stored.value("PRINT/Height").toDouble(), h, 1e-6);

    // Again: the picture exists; "Nein" keeps the dialog and the old file.
    const QDateTime written = QFileInfo(s.path("haus.json.png")).lastModified();
    // Without the group in the file, its later presence or absence shows whether the dialog has
    // stored anything.
    s.state()->remove("PRINT");
    s.state()->sync();
    d = s.open();
    answers.button = QMessageBox::No;
    d->accept();
    ASSERT_EQ(answers.titles, QStringList{"Bildschirmaufnahme überschreiben"});
    // Gives a queued close or deletion the chance to run, so that the next checks do not pass
    // merely because it was still pending.
    QApplication::processEvents();
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(QFileInfo(s.path("haus.json.png")).lastModified(), written);
    s.state()->sync();
    EXPECT_FALSE(QSettings(s.path("haus.json.jsst"), QSettings::IniFormat).childGroups().contains("PRINT"));
    // Cancel and Escape store nothing either.
    d->reject();
    ASSERT_TRUE(shotDialogGone(d));
    d = s.open();
    QTest::keyClick(d, Qt::Key_Escape);
    ASSERT_TRUE(shotDialogGone(d));
    s.state()->sync();
    EXPECT_FALSE(QSettings(s.path("haus.json.jsst"), QSettings::IniFormat).childGroups().contains("PRINT"));
    // "Ja" makes it anew.
    d = s.open();
    answers.button = QMessageBox::Yes;
    d->accept();
    ASSERT_TRUE(shotDialogGone(d));
    EXPECT_TRUE(s.state()->contains("PRINT/Width"));
}

TEST(ScreenshotDialog, ExternalPathsAreCheckedBeforeAnythingIsWritten) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    Answers answers;
    QPointer<QtOcScreenshotDialog> d = s.open();
    d->findChild<QCheckBox*>("cbInternalUse")->setChecked(false);
    auto* path = d->findChild<QLineEdit*>("lePath");
    ASSERT_TRUE(path->isEnabled());
    const QString dir = s.path("bilder");
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Case {
        QString path;
        const char* title;
    };
    // Endings count in lower case only, so .PNG is refused. The empty path has no ending either,
    // yet the question is about the place, so the folder is checked before the ending. Relative
    // paths and folders that do not exist are refused under the same title.
    const Case cases[] = {
        {dir + "/Bild.PNG", "Bildschirmaufnahme Dateiendung"},
        {dir + "/Bild.jpeg", "Bildschirmaufnahme Dateiendung"},
        {dir + "/.png", "Bildschirmaufnahme Dateiname"},
        {dir + "/a b.png", "Bildschirmaufnahme Sonderzeichen"},
        {dir + QString::fromUtf8("/Süd.png"), "Bildschirmaufnahme Sonderzeichen"},
        {"bilder/x.png", "Bildschirmaufnahme Speicherort"},
        {dir + "/fehlt/x.png", "Bildschirmaufnahme Speicherort"},
        {"", "Bildschirmaufnahme Speicherort"},
    };
    for (const Case& c : cases) {
        // Cleared for each path, so that the list must hold exactly one title: the first problem
        // found stops the rest.
        answers.titles.clear();
        path->setText(c.path);
        d->accept();
        EXPECT_EQ(answers.titles, QStringList{c.title}) << c.path.toStdString();
        QApplication::processEvents();
        ASSERT_FALSE(d.isNull()) << c.path.toStdString();
        EXPECT_TRUE(d->isVisible());
    }
    // None of the refused paths has left a file behind, and the settings checked next have stayed
    // untouched as well.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    s.state()->sync();
    EXPECT_FALSE(s.state()->childGroups().contains("PRINT"));

    // A good name passes; the picture has the dialog's resolution.
    d->findChild<QSpinBox*>("sbDPI")->setValue(150);
    const double w = d->pictureWidth();
    answers.titles.clear();
    path->setText(dir + "/mein-bild_1.png");
    d->accept();
    EXPECT_TRUE(answers.titles.isEmpty());
    ASSERT_TRUE(shotDialogGone(d));
    const QImage picture(dir + "/mein-bild_1.png");
    ASSERT_FALSE(picture.isNull());
    // The width of 15 cm at 150 DPI gives 885.8, cut to 885 pixels.
    EXPECT_EQ(picture.width(), int(w / 2.54 * 150));
    EXPECT_EQ(s.state()->value("PRINT/Save_Path").toString(), dir + "/mein-bild_1.png");
    EXPECT_EQ(s.state()->value("PRINT/DPI").toInt(), 150);
    EXPECT_EQ(s.state()->value("PRINT/Internal").toBool(), false);
    // The next dialog offers that path again, for an external picture.
    d = s.open();
    EXPECT_EQ(d->findChild<QLineEdit*>("lePath")->text(), dir + "/mein-bild_1.png");
    EXPECT_FALSE(d->findChild<QCheckBox*>("cbInternalUse")->isChecked());
    EXPECT_EQ(d->findChild<QSpinBox*>("sbDPI")->value(), 150);
    // Internal again: the session's resolution, no choice of it or of the
    // path; external again: the document's.
    d->findChild<QCheckBox*>("cbInternalUse")->setChecked(true);
    EXPECT_EQ(d->dpi(), 300);
    EXPECT_EQ(d->findChild<QSpinBox*>("sbDPI")->value(), 300);
    EXPECT_FALSE(d->findChild<QSpinBox*>("sbDPI")->isEnabled());
    EXPECT_FALSE(d->findChild<QLineEdit*>("lePath")->isEnabled());
    d->findChild<QCheckBox*>("cbInternalUse")->setChecked(false);
    // The external resolution has survived the switch to internal and back: 150 returns although
    // the box showed 300 in between.
    EXPECT_EQ(d->dpi(), 150);
    EXPECT_TRUE(d->findChild<QSpinBox*>("sbDPI")->isEnabled());
    d->reject();
}

TEST(ScreenshotDialog, ThePathButtonAsksForAFileInThePathsFolder) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    Answers answers;
    QPointer<QtOcScreenshotDialog> d = s.open();
    d->findChild<QCheckBox*>("cbInternalUse")->setChecked(false);
    auto* path = d->findChild<QLineEdit*>("lePath");
    auto* button = d->findChild<QToolButton*>("tbPath");
    ASSERT_TRUE(path && button && button->isEnabled());
    // The folder alt does not exist. It is handed to the file question all the same, as the folder
    // part of the text in the box.
    path->setText(s.path("alt/bild.png"));
    answers.file = s.path("neu.jpg");
    // click() returns after the question has been answered, so titles and the path box can be
    // checked right away.
    button->click();
    ASSERT_EQ(answers.titles, QStringList{"Bildschirmaufnahme speichern"});
    EXPECT_TRUE(answers.last.kind == QtOcDialogs::Kind::SaveFile);
    EXPECT_EQ(answers.last.directory, s.path("alt"));
    EXPECT_EQ(answers.last.filter, "Bilder (*.png *.jpg *.bmp)");
    // The dialog asks itself before it overwrites.
    EXPECT_TRUE(answers.last.options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(path->text(), s.path("neu.jpg"));
    // A relative path: the pictures folder; Cancel keeps the text.
    path->setText("bilder/x.png");
    // An empty file is the answer for Cancel.
    answers.file.clear();
    button->click();
    EXPECT_EQ(answers.last.directory,
              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(path->text(), "bilder/x.png");
    d->reject();
}

TEST(ScreenshotDialog, WhatTheUserMayNotChangeIsNotOffered) {
    // The run's settings keep internal use, the resolution and the
    // background from the user.
    ShotDocument s(rowOfBoxes(3), "[PRINT]\nInternal=false\nDPI=600\n",
                   "[PRINT]\nInternal_User=false\nDPI_User=false\nUse_Background_User=false\n"
                   "DPI=450\n");
    ASSERT_EQ(s.code, 0);
    Answers answers;
    QPointer<QtOcScreenshotDialog> d = s.open();
    // isHidden() tells whether the box itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(d->findChild<QCheckBox*>("cbInternalUse")->isHidden());
    EXPECT_TRUE(d->findChild<QCheckBox*>("cbUseBackground")->isHidden());
    EXPECT_FALSE(d->findChild<QCheckBox*>("cbUseTextures")->isHidden());
    EXPECT_FALSE(d->findChild<QSpinBox*>("sbDPI")->isEnabled());
    // The state file says 600 and the job 450. As DPI_User is false the job's value wins over the
    // document's.
    EXPECT_EQ(d->dpi(), 450);
    EXPECT_FALSE(d->findChild<QLineEdit*>("lePath")->isEnabled());
    const double w = d->pictureWidth();
    d->accept();
    ASSERT_TRUE(shotDialogGone(d));
    EXPECT_TRUE(answers.titles.isEmpty());
    // Internal, at the run's resolution, whatever the state file said.
    const QImage picture(s.path("haus.json.png"));
    ASSERT_FALSE(picture.isNull());
    // 15 cm at 450 DPI: 2657.5, cut to 2657 pixels.
    EXPECT_EQ(picture.width(), int(w / 2.54 * 450));
    s.state()->sync();
    // Accepting has not replaced the document's stored values with the ones forced by the job, so
    // they apply again once the user may choose. They come from the INI file, where a boolean is
    // the text "false".
    EXPECT_EQ(s.state()->value("PRINT/Internal").toString(), "false");
    EXPECT_EQ(s.state()->value("PRINT/DPI").toInt(), 600);
}

TEST(ScreenshotDialog, TheTabsNameProposesTheFileName) {
    // Spaces and characters such as / : ? * are dropped, umlauts and ß are written out, and
    // hyphen, underscore and dot stay.
    const std::pair<const char*, const char*> names[] = {
        {"Haus Nord", "HausNord"},
        {"  Süd  Flügel ", "SuedFluegel"},
        {"Maß/Öl:Ärger?*", "MassOelAerger"},
        {"a-b_c.d", "a-b_c.d"},
    };
    for (auto [tab, file] : names)
        EXPECT_EQ(QtOcScreenshotDialog::fileNameForTab(QString::fromUtf8(tab)), file) << tab;
    // A usable ending is kept with its case, as .JPG shows. Anything else, such as an empty,
    // overlong or path-like value, becomes .png, so the setting cannot move the picture away from
    // the document.
    for (auto [setting, suffix] : {std::pair{".png", ".png"}, std::pair{".JPG", ".JPG"},
                                   std::pair{"/../../x.png", ".png"}, std::pair{"", ".png"},
                                   std::pair{".verylongx", ".png"}, std::pair{".p-g", ".png"}})
        EXPECT_EQ(QtOcScreenshotDialog::internalSuffix(setting), suffix) << setting;

    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    // The tab is renamed before the dialog opens, since the proposal is made from the tab's text
    // at that point.
    s.w->getDocumentsTabWidget()->setTabText(0, "Haus Nord");
    QPointer<QtOcScreenshotDialog> d = s.open();
    const QString proposed = d->findChild<QLineEdit*>("lePath")->text();
    EXPECT_EQ(proposed,
              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/HausNord.png");
    // The pictures folder is looked up through the HOME set by ShotDocument, so the proposal must
    // lie below the private folder.
    EXPECT_TRUE(proposed.startsWith(s.path("home"))) << proposed.toStdString();
    // -1 means the path has no problem, 0 that its folder is wrong. The proposal is valid only if
    // the pictures folder exists, and a fresh home need not have one.
    EXPECT_EQ(QtOcScreenshotDialog::externalPathProblem(proposed),
              QDir(QFileInfo(proposed).path()).exists() ? -1 : 0);
    d->reject();
}

TEST(ScreenshotDialog, ClosingLeavesTheDocumentsViewAsItWas) {
    // Uses the larger model from the test data when it is there and a row of three boxes
    // otherwise, so the test runs without the data folder too.
    ShotDocument s(QFile::exists(QString(RAUMSCHAU_DATA) + "/stahlrahmen.json")
                       ? readText(QString(RAUMSCHAU_DATA) + "/stahlrahmen.json").toUtf8()
                       : rowOfBoxes(3));
    ASSERT_EQ(s.code, 0);
    const Handle(AIS_InteractiveContext)& ctx = s.view()->context();
    const Handle(V3d_Viewer)& viewer = s.view()->viewer();
    AIS_ListOfInteractive shapes;
    ctx->DisplayedObjects(AIS_KindOfInteractive_Shape, -1, shapes);
    ASSERT_FALSE(shapes.IsEmpty());
    const Handle(AIS_InteractiveObject) chosen = shapes.First();
    // Selection and grid are switched on before the dialog opens, so that there is something for
    // it to hide and then bring back.
    ctx->SetSelected(chosen, Standard_True);
    ASSERT_TRUE(ctx->IsSelected(chosen));
    ASSERT_FALSE(viewer->Grid().IsNull());
    viewer->Grid()->Display();
    ASSERT_TRUE(viewer->Grid()->IsDisplayed());
    // Shapes whose texture could be mapped; the dialog turns mapping off.
    std::vector<Handle(Prs3d_ShadingAspect)> textured;
    for (const Handle(AIS_InteractiveObject) & obj : shapes) {
        const Handle(Prs3d_ShadingAspect) aspect = obj->Attributes()->ShadingAspect();
        if (!aspect.IsNull() && !aspect->Aspect()->TextureMap().IsNull() &&
            aspect->Aspect()->TextureMap()->IsDone()) {
            // Mapping is switched off here, before the dialog opens. That it is on after closing
            // therefore comes from the dialog and is not just the state left over from loading.
            aspect->Aspect()->SetTextureMapOff();
            textured.push_back(aspect);
        }
    }

    // Declared outside the block: the handles keep the cube and the view alive after the dialog is
    // deleted, so their state can still be asked.
    Handle(AIS_ViewCube) cube;
    Handle(V3d_View) printView;
    {
        QPointer<QtOcScreenshotDialog> d = s.open();
        cube = printViewOf(d)->getTrihedron();
        printView = printViewOf(d)->getView();
        ASSERT_FALSE(cube.IsNull());
        EXPECT_FALSE(viewer->Grid()->IsDisplayed());
        EXPECT_FALSE(ctx->IsHilighted(chosen));
        EXPECT_TRUE(ctx->IsDisplayed(cube));
        d->reject();
        ASSERT_TRUE(shotDialogGone(d));
    }
    EXPECT_TRUE(viewer->Grid()->IsDisplayed());
    EXPECT_TRUE(ctx->IsSelected(chosen));
    EXPECT_TRUE(ctx->IsHilighted(chosen));
    // AIS_DS_None means the context no longer holds the cube at all, which is more than being
    // hidden.
    EXPECT_EQ(ctx->DisplayStatus(cube), AIS_DS_None);
    bool active = false;
    // Walks through the viewer's active views; a closed print view left among them would still be
    // redrawn with the viewer.
    for (V3d_ListOfViewIterator it(viewer->ActiveViewIterator()); it.More(); it.Next())
        active = active || it.Value() == printView;
    EXPECT_FALSE(active);
    for (const Handle(Prs3d_ShadingAspect) & aspect : textured)
        EXPECT_TRUE(aspect->Aspect()->ToMapTexture());
    if (!std::string(RAUMSCHAU_TEXTURES).empty()) {
        EXPECT_FALSE(textured.empty());
    }
    // The label height is the document's again.
    EXPECT_EQ(cube->Attributes()->DatumAspect()->TextAspect(Prs3d_DatumParts_XAxis)->Height(),
              12.0);
}

TEST(ScreenshotDialog, WithoutADocumentNothingIsWrittenAnywhere) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    const int current = controller()->currentDocument();
    // -1 stands for no current document, although one is still loaded.
    controller()->setCurrentDocument(-1);
    const QString cwd = QDir::currentPath();
    // A picture written under a relative or empty folder name would land in the working directory,
    // so this is moved to the test's folder, where the search for *.png finds it.
    QDir::setCurrent(s.path());
    QPointer<QtOcScreenshotDialog> d = s.open();
    d->accept();
    ASSERT_TRUE(shotDialogGone(d));
    EXPECT_TRUE(QDir(s.path()).entryList({"*.png"}, QDir::Files).isEmpty());
    EXPECT_TRUE(ownLog().contains("Die interne Bildschirmaufnahme konnte nicht erstellt werden"));
    // The working directory and the current document belong to the whole process and are put back
    // before the folder goes away and other tests run.
    QDir::setCurrent(cwd);
    controller()->setCurrentDocument(current);
}

namespace screenshot_test {

// Runs the main window's screenshot command; once its modal dialog is up,
// does what answer does with it.
void runScreenshotCommand(ShotDocument& s, const std::function<void(QtOcScreenshotDialog*)>& answer) {
    // onScreenshot() blocks while its modal dialog is open, so nothing after the call could answer
    // it. The timer fires inside the dialog's own event loop and looks every 20 ms for it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QtOcScreenshotDialog*>(QApplication::activeModalWidget())) {
            // Stopped before answer runs, so that a later tick cannot answer the same dialog a
            // second time.
            poll.stop();
            answer(d);
        }
    });
    poll.start();
    s.w->onScreenshot();
    // Ends the polling if the command returned without showing a screenshot dialog; answer has
    // then not been called.
    poll.stop();
}

} // namespace screenshot_test

TEST(ScreenshotCommand, ReportsThePictureAndReloadsTheSettingsWhateverTheResult) {
    ShotDocument s;
    ASSERT_EQ(s.code, 0);
    Answers answers;
    // Counts the reloads over all three runs: one for failure, one for success and one for
    // cancelling.
    QSignalSpy reload(controller(), &QtOcInitHandler::settingsChanged);
    // The picture's place is taken by a folder: it cannot be written.
    ASSERT_TRUE(QDir().mkpath(s.path("haus.json.png")));
    runScreenshotCommand(s, [](QtOcScreenshotDialog* d) { d->accept(); });
    EXPECT_EQ(answers.titles, QStringList{"Bildschirmaufnahme Fehler"});
    ASSERT_EQ(reload.size(), 1);
    // The signal carries the index of the document whose settings are reloaded, here the first.
    EXPECT_EQ(reload[0][0].toInt(), 0);
    EXPECT_TRUE(ownLog().contains("Die interne Bildschirmaufnahme konnte nicht erstellt werden"));

    // Written: the status bar says so, no box.
    ASSERT_TRUE(QDir(s.path("haus.json.png")).removeRecursively());
    answers.titles.clear();
    runScreenshotCommand(s, [](QtOcScreenshotDialog* d) { d->accept(); });
    EXPECT_TRUE(answers.titles.isEmpty());
    EXPECT_EQ(s.w->statusBar()->currentMessage(), "Bildschirmaufnahme wurde erfolgreich erstellt");
    EXPECT_TRUE(QFileInfo(s.path("haus.json.png")).isFile());
    EXPECT_EQ(reload.size(), 2);

    // Cancelled: no report, the settings are reloaded all the same.
    s.w->statusBar()->clearMessage();
    runScreenshotCommand(s, [](QtOcScreenshotDialog* d) { d->reject(); });
    EXPECT_TRUE(answers.titles.isEmpty());
    EXPECT_NE(s.w->statusBar()->currentMessage(), "Bildschirmaufnahme wurde erfolgreich erstellt");
    EXPECT_EQ(reload.size(), 3);
    // The view is drawn again after the reload.
    EXPECT_TRUE(s.view()->updatesEnabled());
}
