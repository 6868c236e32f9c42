// A document tab and its state file in this process: the object states and
// the camera written and read back over a reload, damaged files, the
// document's settings taken again, the clip-plane dialog and the tab's
// view commands.
#include "qtocclipplanedialog.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocobjecttree.h"
#include "qtocoverviewwidget.h"
#include "qtocsettings.h"
#include "qtocviewcube.h"
#include "raumschau_env.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Graphic3d_Camera.hxx>
#include <V3d_Light.hxx>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <memory>

namespace viewstate_test {

// Session settings for one test, put back afterwards.
struct SessionKeys {
    // The values before the change; an invalid one marks a key that did not exist.
    std::map<QString, QVariant> old;
    // Creates the session settings if there are none, which the destructor relies on. Name a key
    // only once per list: a second entry would note the first new value as the old one. Objects
    // that overlap on a key unwind correctly because they are destroyed in reverse order.
    explicit SessionKeys(std::initializer_list<std::pair<const char*, QVariant>> values) {
        QtOcSettings* s = controller()->settings();
        if (!s->sessionSettings()) s->createSessionSettings(QString());
        for (const auto& [key, value] : values) {
            old[key] = s->sessionSettings()->value(key);
            s->sessionSettings()->setValue(key, value);
        }
    }
    // A key that was missing before is removed again, so that its default applies rather than an
    // empty entry. A tab does not hear of this; it takes the old values at its next
    // onSettingsChanged().
    ~SessionKeys() {
        QSettings* session = controller()->settings()->sessionSettings();
        for (const auto& [key, value] : old)
            if (value.isValid())
                session->setValue(key, value);
            else
                session->remove(key);
    }
};

Handle(AIS_Shape) stateBox(double x, double y, double z, double dx, double dy, double dz) {
    return new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape());
}

// A negative id asks the model for its next fallback id, and a null shape leaves the row without
// one, as for Halle and Platte. The caller owns the row until it is appended to a parent.
QStandardItem* stateRow(QtOcObjectModel* model, const QString& name, int id,
                        const Handle(AIS_Shape) & shape) {
    QtOcObjectItem* row = QtOcObjectItem::checkedRow(name, id < 0 ? model->nextFallbackId() : id, 0,
                                                     "part", "box", "");
    if (!shape.IsNull()) row->setShape(shape);
    return row;
}

// Halle (1) with Stuetze (2), Riegel (3) and Platte (4) of two unnamed
// parts (5, and one without id); two rows that share the id 8; side by
// side along X.
struct StateModel {
    QtOcObjectModel model;
    QtOcActionModel actions;
    QStandardItem *hall, *column, *beam, *plate, *part5, *partNoId, *twinA, *twinB;
    StateModel() { fill(); }
    // Clearing the model deletes the old rows, so the pointers of this struct are all set anew
    // here. Copies of them taken before a refill must not be used afterwards.
    void fill() {
        model.clear();
        hall = stateRow(&model, "Halle", 1, Handle(AIS_Shape)());
        column = stateRow(&model, "Stuetze", 2, stateBox(0, 0, 0, 10, 10, 10));
        beam = stateRow(&model, "Riegel", 3, stateBox(15, 0, 0, 10, 10, 10));
        plate = stateRow(&model, "Platte", 4, Handle(AIS_Shape)());
        part5 = stateRow(&model, "", 5, stateBox(30, 0, 0, 10, 10, 10));
        partNoId = stateRow(&model, "", -1, stateBox(45, 0, 0, 10, 10, 10));
        twinA = stateRow(&model, "Zwilling A", 8, stateBox(60, 0, 0, 10, 10, 10));
        twinB = stateRow(&model, "Zwilling B", 8, stateBox(75, 0, 0, 10, 10, 10));
        plate->appendRow(part5);
        plate->appendRow(partNoId);
        for (QStandardItem* row : {column, beam, plate, twinA, twinB})
            hall->appendRow(row);
        // The hall goes in last with its children already attached, so the model announces one
        // finished tree instead of single rows.
        model.invisibleRootItem()->appendRow(hall);
    }
};

// A shown tab of index -1 (every setting the session's) with a state file
// of its own.
struct StateTab {
    // The order of these members matters. They are destroyed from the last to the first: the
    // widget goes before the settings and the model it was given, and the settings can still write
    // into the folder.
    TempDir dir{"raumschau"};
    StateModel m;
    std::unique_ptr<QSettings> state;
    std::unique_ptr<QtOcDocumentWidget> widget;
    // The widget is shown and exposed before it gets the models, so the first fit works on a
    // window of real size. Without a state file the tab is handed a null pointer for the settings.
    explicit StateTab(bool withState = true) {
        if (withState)
            state = std::make_unique<QSettings>(file(), QSettings::IniFormat);
        widget = std::make_unique<QtOcDocumentWidget>(-1, &m.model, nullptr);
        widget->resize(1000, 600);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get(), kWindowWaitMs));
        QApplication::processEvents();
        widget->onModelsUpdated(&m.model, &m.actions, state.get());
        QApplication::processEvents();
    }
    QString file() const { return QString::fromStdString(dir / "modell.json.jsst"); }
    QtOcDefaultViewWidget* view() const { return widget->defaultView(); }
    // Gives a null handle for a row the tab has no shape for. mode() uses the handle unchecked, so
    // ask it only about rows that carry a shape.
    Handle(AIS_Shape) shape(QStandardItem* item) const { return widget->shapes().value(item); }
    bool shown(QStandardItem* item) const { return view()->context()->IsDisplayed(shape(item)); }
    // The shape's own display mode counts if it has one, else the default of the context. These
    // are the numbers of AIS: 0 is wire frame, 1 is shaded.
    int mode(QStandardItem* item) const {
        Handle(AIS_Shape) s = shape(item);
        return s->HasDisplayMode() ? s->DisplayMode() : view()->context()->DisplayMode();
    }
    // The document read again: the same rows anew, handed over while the
    // model's signals are held back, as the document does.
    void reload() {
        // The displayed shapes are looked up by row pointer, so they are removed while the rows
        // still exist; fill() deletes them.
        widget->removeDisplayedObjects();
        m.fill();
        const bool blocked = m.model.blockSignals(true);
        widget->onModelsUpdated(&m.model, &m.actions, state.get());
        // Puts back the earlier state rather than plain false, so a caller that blocked the
        // signals itself keeps them blocked.
        m.model.blockSignals(blocked);
        QApplication::processEvents();
    }
    // Redraws first and lets pending events run, so that the window shows the present state when
    // its picture is taken.
    QImage grab() const {
        view()->view()->Redraw();
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(view()->winId()).toImage();
    }
    // Projects a model point with the camera of the moment; the result is out of date as soon as
    // the camera moves.
    QPoint pixelOf(double x, double y, double z) const {
        Standard_Integer px = 0, py = 0;
        view()->view()->Convert(x, y, z, px, py);
        return QPoint(px, py);
    }
};

// Plain copies instead of a handle to the camera, which would follow later moves and make a
// comparison with itself.
struct CameraValues {
    gp_Pnt eye, center;
    gp_Dir up;
    double scale;
};

CameraValues cameraOf(const QtOcDocumentWidget* w) {
    const Handle(Graphic3d_Camera)& c = w->defaultView()->view()->Camera();
    return {c->Eye(), c->Center(), c->Up(), c->Scale()};
}

// Eye and centre are compared in model units. The tolerance of the scale grows with the scale
// above 1: with 1e-9 and a scale of 50 it is 5e-8. The up directions are subtracted as coordinates
// because equal ones give a null vector, which a gp_Dir cannot hold.
void expectSameCamera(const CameraValues& a, const CameraValues& b, double tol) {
    EXPECT_LE(a.eye.Distance(b.eye), tol);
    EXPECT_LE(a.center.Distance(b.center), tol);
    EXPECT_LE(gp_Vec(a.up.XYZ() - b.up.XYZ()).Magnitude(), tol);
    EXPECT_NEAR(a.scale, b.scale, tol * std::max(1.0, a.scale));
}

// The largest difference of a single channel, not the sum: (250, 10, 0) against (255, 0, 0) gives
// 10.
int vsChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Answers the next message box once it is modal: notes title and text
// and presses Ok.
struct BoxAnswer {
    QString title, text;
    // Call it before the step that opens the box: a modal box blocks that step, and the timer then
    // fires inside the box's own event loop. The object must outlive the timer. If no message box
    // turns up in time, the title stays empty, which callers can test for.
    void arm() {
        QTimer::singleShot(0, [this] {
            QMessageBox* box = nullptr;
            if (!waitUntil([&] {
                    return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                }))
                return;
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }
};

} // namespace viewstate_test

using namespace viewstate_test;

TEST(ViewState, ObjectStatesAndCameraComeBackAfterAReload) {
    StateTab tab;
    StateModel& m = tab.m;
    QtOcDocumentWidget* w = tab.widget.get();
    m.column->setCheckState(Qt::Unchecked);
    ASSERT_FALSE(tab.shown(m.column));
    w->setItemTransparency(m.beam, 0.5);
    // The tab counts the other way round from AIS: 1 stored for Platte comes back as AIS mode 0,
    // wire frame, for its parts, while the untouched column is stored as 0.
    w->setItemDisplayMode(m.plate, 1);
    w->objectTree()->expand(m.hall->index());
    w->objectTree()->selectionModel()->select(m.beam->index(), QItemSelectionModel::ClearAndSelect);
    // A camera of its own, not the fitted one.
    tab.view()->view()->SetProj(V3d_XposYnegZpos);
    // Zooming by 1.7 makes the stored scale differ from the fitted one, so a reload that merely
    // fits the view would fail the comparison at the end.
    tab.view()->view()->SetScale(tab.view()->view()->Scale() * 1.7);
    const CameraValues saved = cameraOf(w);

    ASSERT_TRUE(w->saveViewState());
    QSettings file(tab.file(), QSettings::IniFormat);
    EXPECT_EQ(file.value("2/checkstate").toInt(), 0);
    EXPECT_EQ(file.value("2/displayed").toString(), "false");
    EXPECT_DOUBLE_EQ(file.value("3/transparency").toDouble(), 0.5);
    EXPECT_EQ(file.value("3/selected").toString(), "true");
    EXPECT_EQ(file.value("4/display_mode").toInt(), 1);
    EXPECT_EQ(file.value("1/expanded").toString(), "true");
    EXPECT_EQ(file.value("2/display_mode").toInt(), 0);
    file.beginGroup("Camera");
    // Three coordinates each for eye, centre and up direction, plus the scale: 3 * 3 + 1 = 10.
    EXPECT_EQ(file.childKeys().size(), 10);
    file.endGroup();
    // Unnamed rows write nothing of their own, and neither do the rows
    // whose id is not theirs alone.
    for (const char* group : {"5", "-1", "-2", "8"})
        EXPECT_FALSE(file.childGroups().contains(group)) << group;

    // Another camera meanwhile: the reload puts the stored one back.
    tab.view()->view()->SetProj(V3d_Zpos);
    // The rows are new ones from here on; m is a reference, so its pointers already name the new
    // rows.
    tab.reload();
    EXPECT_EQ(m.column->checkState(), Qt::Unchecked);
    EXPECT_FALSE(tab.shown(m.column));
    EXPECT_TRUE(tab.shown(m.beam));
    EXPECT_DOUBLE_EQ(tab.shape(m.beam)->Transparency(), 0.5);
    EXPECT_EQ(tab.mode(m.part5), 0); // wire frame
    // This part has no entry of its own in the file, so its mode can only come from the row of
    // Platte above it.
    EXPECT_EQ(tab.mode(m.partNoId), 0);
    EXPECT_EQ(tab.mode(m.beam), 1);
    EXPECT_TRUE(w->objectTree()->isExpanded(m.hall->index()));
    EXPECT_EQ(w->selectedItems(), QVector<QStandardItem*>{m.beam});
    // Nothing was set on the hall itself: its state follows from the unchecked column among its
    // otherwise checked children.
    EXPECT_EQ(m.hall->checkState(), Qt::PartiallyChecked);
    expectSameCamera(cameraOf(w), saved, 1e-9);
}

TEST(ViewState, CasesOfTheStateFile) {
    // Two saves within 100 ms: the second writes nothing; 101 ms later it
    // writes (a clock of the test's own: a loaded machine takes longer
    // than 100 ms between two lines).
    {
        // Static, so that the clock below can read it without a capture.
        static QDateTime testNow = QDateTime::currentDateTime();
        // Puts the real clock back even when an ASSERT leaves the block early. It is declared
        // before the tab, so the tab is destroyed while the test's clock still runs.
        struct ClockBack {
            QtOcStateClock real = QtOcDocumentWidget::stateClock;
            ~ClockBack() { QtOcDocumentWidget::stateClock = real; }
        } clockBack;
        QtOcDocumentWidget::stateClock = [] { return testNow; };
        StateTab tab;
        ASSERT_TRUE(tab.widget->saveViewState());
        const QString before = readText(tab.file());
        // A real change, so that the unchanged file after the refused save shows the time limit at
        // work and not a lack of anything new.
        tab.m.column->setCheckState(Qt::Unchecked);
        testNow = testNow.addMSecs(100);
        EXPECT_FALSE(tab.widget->saveViewState());
        EXPECT_EQ(readText(tab.file()), before);
        // 101 ms after the first save but only 1 ms after the refused one, so a refused save must
        // not start the waiting time again.
        testNow = testNow.addMSecs(1);
        EXPECT_TRUE(tab.widget->saveViewState());
        EXPECT_NE(readText(tab.file()), before);
    }
    // User settings only: nothing changes, the selection still reaches the
    // view and the property table.
    {
        StateTab tab;
        // Gives the file content, but neither a row state nor a camera.
        tab.state->setValue("DEFAULT_VIEW/Grid", true);
        const CameraValues camera = cameraOf(tab.widget.get());
        QItemSelectionModel* selection = tab.widget->selectionModel();
        // With its signals blocked the selection model changes without the tab noticing, so the
        // selected items stay empty until restoreViewState() takes them over.
        const bool blocked = selection->blockSignals(true);
        selection->select(tab.m.beam->index(), QItemSelectionModel::Select);
        selection->blockSignals(blocked);
        ASSERT_TRUE(tab.widget->selectedItems().isEmpty());
        EXPECT_TRUE(tab.widget->restoreViewState());
        for (QStandardItem* item : {tab.m.column, tab.m.beam, tab.m.part5, tab.m.twinA})
            EXPECT_TRUE(tab.shown(item));
        expectSameCamera(cameraOf(tab.widget.get()), camera, 1e-12);
        EXPECT_EQ(tab.widget->selectedItems(), QVector<QStandardItem*>{tab.m.beam});
        EXPECT_TRUE(tab.view()->context()->IsSelected(tab.shape(tab.m.beam)));
    }
    // Two parts of different transparency: both get the second's.
    {
        StateTab tab;
        tab.shape(tab.m.part5)->SetTransparency(0.2);
        tab.shape(tab.m.partNoId)->SetTransparency(0.7);
        ASSERT_TRUE(tab.widget->saveViewState());
        // Sets both parts to 0 first, so that the 0.7 can only come from the file. The tolerance
        // below is needed because 0.7 has no exact binary value, unlike the 0.5 used in the reload
        // test.
        tab.widget->setItemTransparency(tab.m.plate, 0.0);
        EXPECT_TRUE(tab.widget->restoreViewState());
        EXPECT_NEAR(tab.shape(tab.m.part5)->Transparency(), 0.7, 1e-6);
        EXPECT_NEAR(tab.shape(tab.m.partNoId)->Transparency(), 0.7, 1e-6);
    }
    // A parent stored as partially checked changes nothing by itself.
    {
        StateTab tab;
        // 1 is Qt::PartiallyChecked, between 0 for unchecked and 2 for checked.
        tab.state->setValue("1/checkstate", 1);
        EXPECT_TRUE(tab.widget->restoreViewState());
        for (QStandardItem* item : {tab.m.column, tab.m.beam, tab.m.part5})
            EXPECT_TRUE(tab.shown(item));
        EXPECT_EQ(tab.m.column->checkState(), Qt::Checked);
    }
    // Without a state file: nothing to save, nothing to read.
    {
        StateTab tab(false);
        EXPECT_FALSE(tab.widget->saveViewState());
        EXPECT_FALSE(tab.widget->restoreViewState());
    }
}

TEST(ViewState, ADamagedStateFileNeverCrashesTheLoad) {
    // With absent coordinates at zero, the eye in the centre leaves no viewing direction, and the
    // eye at (0, 0, 50) looks along its own up axis Z. The text "abc" as a check state converts to
    // 0, unchecked, hence the hidden column; 7 is no check state and leaves the column shown.
    // Unusable transparencies end as 0.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        bool hidden;      // the column ends hidden
        double beamAlpha; // the beam's transparency
    } cases[] = {
        {"Achse Null", {{"Camera/Up_X", "0"}, {"Camera/Up_Y", "0"}, {"Camera/Up_Z", "0"}}, false, 0},
        {"Achse fehlt", {{"Camera/Eye_X", "100"}, {"Camera/Scale", "3"}}, false, 0},
        {"Auge im Zentrum",
         {{"Camera/Eye_X", "1"}, {"Camera/Center_X", "1"}, {"Camera/Up_Z", "1"}, {"Camera/Scale", "2"}},
         false,
         0},
        {"Achse in Blickrichtung",
         {{"Camera/Eye_Z", "50"}, {"Camera/Up_Z", "1"}, {"Camera/Scale", "2"}},
         false,
         0},
        {"Massstab negativ",
         {{"Camera/Eye_Z", "50"}, {"Camera/Up_Y", "1"}, {"Camera/Scale", "-2"}},
         false,
         0},
        {"kein Wert", {{"Camera/Eye_X", "abc"}, {"2/checkstate", "abc"}, {"3/transparency", "xyz"}},
         true,
         0},
        {"unendlich", {{"Camera/Eye_X", "inf"}, {"3/transparency", "nan"}, {"2/checkstate", "7"}},
         false,
         0},
    };
    for (const Case& c : cases) {
        // A new tab for each case, so that no damaged key reaches the next one.
        StateTab tab;
        for (const auto& [key, value] : c.keys)
            tab.state->setValue(key, value);
        tab.state->sync();
        // The log keeps growing over the cases, so the count is taken just before the reload and
        // must rise by exactly one.
        const int warnings = ownLog().count("ist unbrauchbar: die Ansicht wird eingepasst");
        tab.reload();
        EXPECT_EQ(ownLog().count("ist unbrauchbar: die Ansicht wird eingepasst"), warnings + 1)
            << c.name;
        EXPECT_FALSE(tab.widget->hasUsableCamera()) << c.name;
        EXPECT_EQ(!tab.shown(tab.m.column), c.hidden) << c.name;
        EXPECT_DOUBLE_EQ(tab.shape(tab.m.beam)->Transparency(), c.beamAlpha) << c.name;
        // Fitted: every shown object lies in the view.
        const QPoint beam = tab.pixelOf(20, 5, 10);
        // The beam spans 15 to 25 in X and 0 to 10 in Y and Z, so this is the centre of its top
        // face.
        EXPECT_TRUE(tab.view()->rect().contains(beam)) << c.name;
    }
}

TEST(ViewStateSettings, KeysReachTheViewsWithoutMovingTheCamera) {
    StateTab tab;
    QtOcDocumentWidget* w = tab.widget.get();
    QTest::qWait(50);
    {
        SessionKeys keys{{"COLORS/DV_Background_Upper", "#ff0000"},
                         {"COLORS/DV_Background_Lower", "#ff0000"}};
        const CameraValues before = cameraOf(w);
        w->onSettingsChanged();
        const QImage img = tab.grab();
        // Upper and lower colour are the same red, so the pixel does not depend on where the
        // gradient is sampled; the upper right corner keeps clear of the boxes.
        EXPECT_LE(vsChannelDistance(img.pixel(img.width() - 5, 1), qRgb(255, 0, 0)), 6);
        // The projection direction is the one the view has: no move.
        expectSameCamera(cameraOf(w), before, 1e-12);
    }
    {
        SessionKeys keys{{"DEFAULT_VIEW/Trihedron", false}};
        // Holding the old cube keeps its address in use, so a new cube cannot get the same one and
        // the comparison below is reliable.
        const Handle(QtOcViewCube) cube = tab.view()->viewCube();
        w->onSettingsChanged();
        EXPECT_NE(tab.view()->viewCube().get(), cube.get());
        ASSERT_FALSE(tab.view()->viewCube().IsNull());
        EXPECT_FALSE(tab.view()->context()->IsDisplayed(tab.view()->viewCube()));
    }
    // Model 1 must leave a single ambient light and nothing else. Model 0 follows on the same tab,
    // so the view also has to leave that state again.
    for (int shading : {1, 0}) {
        SessionKeys keys{{"DEFAULT_VIEW/Shading_Model", shading}};
        w->onSettingsChanged();
        int lights = 0, ambient = 0;
        for (V3d_ListOfLightIterator it(tab.view()->viewer()->DefinedLightIterator()); it.More();
             it.Next(), ++lights)
            if (it.Value()->Type() == Graphic3d_TypeOfLightSource_Ambient) ++ambient;
        EXPECT_EQ(lights == 1 && ambient == 1, shading == 1) << shading;
    }
}

TEST(ViewStateSettings, TheOverviewComesBackAtItsHeight) {
    for (bool withState : {true, false}) {
        StateTab tab(withState);
        QtOcDocumentWidget* w = tab.widget.get();
        w->leftSplitter()->setSizes({150, 300, 200});
        QApplication::processEvents();
        // Read back instead of assuming 150: the sizes asked for add up to 650, more than the
        // tab's height of 600, so the splitter adjusts them.
        const int height = w->leftSplitter()->sizes().at(0);
        {
            SessionKeys off{{"OVERVIEW/Enabled", false}};
            w->onSettingsChanged();
            EXPECT_FALSE(w->overview()->isVisible());
            EXPECT_EQ(w->leftSplitter()->handleWidth(), 0);
            // The height is written at the moment the overview is switched off.
            if (withState) {
                EXPECT_EQ(tab.state->value("OVERVIEW/Height").toInt(), height);
            }
        }
        // Meanwhile the splitter is moved by other hands.
        w->leftSplitter()->setSizes({0, 500, 150});
        // The session key is back to its old value since the block above ended; this call makes
        // the tab take it up. The stored height must be the one from before, not the 0 just set.
        w->onSettingsChanged();
        QApplication::processEvents();
        EXPECT_TRUE(w->overview()->isVisible());
        EXPECT_EQ(w->leftSplitter()->handleWidth(), 5);
        if (withState)
            EXPECT_EQ(tab.state->value("OVERVIEW/Height").toInt(), height);
        else
            EXPECT_FALSE(w->leftSplitter()->sizes().isEmpty());
    }
}

// For this box the plane positions reach 1 beyond each side, start in the middle and step by a
// hundredth of the extent: Y from 0 to 50 gives -1 to 51, start 25, step 0.5. The direction fields
// start as (0, 0, 1).
TEST(ClipPlaneDialog, RangesSignalsAndClosing) {
    Bnd_Box box(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20));
    QtOcClipPlaneDialog dialog(&box, nullptr);
    auto spin = [&](const char* name) { return dialog.findChild<QDoubleSpinBox*>(name); };
    struct Range {
        const char* name;
        double min, max, step, value;
    } ranges[] = {{"dbX", -1, 101, 1, 50},      {"dbY", -1, 51, 0.5, 25},
                  {"dbZ", -1, 21, 0.2, 10},     {"dbLocX", -1, 101, 1, 50},
                  {"dbLocY", -1, 51, 0.5, 25},  {"dbLocZ", -1, 21, 0.2, 10},
                  {"dbDirX", -100, 100, 1, 0},  {"dbDirY", -100, 100, 0.5, 0},
                  {"dbDirZ", -100, 100, 0.2, 1}};
    for (const Range& r : ranges) {
        QDoubleSpinBox* b = spin(r.name);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_DOUBLE_EQ(b->minimum(), r.min) << r.name;
        EXPECT_DOUBLE_EQ(b->maximum(), r.max) << r.name;
        EXPECT_DOUBLE_EQ(b->singleStep(), r.step) << r.name;
        EXPECT_DOUBLE_EQ(b->value(), r.value) << r.name;
    }
    EXPECT_EQ(dialog.windowTitle(), "Schnittebenen-Dialog");
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    EXPECT_TRUE(dialog.whatsThis().contains("href=\"clipplanes.html\""));
    EXPECT_TRUE(spin("dbZ")->whatsThis().contains("href=\"clipplanes.html\""));

    QSignalSpy z(&dialog, &QtOcClipPlaneDialog::zPlane);
    QSignalSpy y(&dialog, &QtOcClipPlaneDialog::yPlane);
    auto* cbZ = dialog.findChild<QCheckBox*>("cbZ");
    auto* tbZ = dialog.findChild<QToolButton*>("tbZ");
    EXPECT_FALSE(tbZ->isEnabled());
    cbZ->setChecked(true);
    EXPECT_TRUE(tbZ->isEnabled() && spin("dbZ")->isEnabled());
    // Drops the signals of the check box, so that only those of the button are counted. The
    // arguments are on or off, the side, with true for "+", and the position.
    z.clear();
    tbZ->toggle();
    EXPECT_EQ(tbZ->text(), "-");
    ASSERT_EQ(z.size(), 1);
    EXPECT_EQ(z[0], (QList<QVariant>{true, false, 10.0}));
    tbZ->toggle();
    EXPECT_EQ(tbZ->text(), "+");
    EXPECT_EQ(z.last(), (QList<QVariant>{true, true, 10.0}));

    auto* cbY = dialog.findChild<QCheckBox*>("cbY");
    cbY->setChecked(true);
    spin("dbY")->setValue(40);
    y.clear();
    cbY->setChecked(false);
    ASSERT_EQ(y.size(), 1);
    // A plane switched off reports position 0, not the 40 still entered.
    EXPECT_EQ(y[0], (QList<QVariant>{false, true, 0.0}));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kWindowWaitMs));
    // close() only hides the dialog, so it can be asked about its controls afterwards.
    QSignalSpy hidden(&dialog, &QtOcClipPlaneDialog::dialogHidden);
    dialog.close();
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(cbZ->isChecked()); // the controls keep their values

    // A void box: the form's own ranges, a usable dialog.
    Bnd_Box none;
    // A void box has no extents to derive ranges from.
    QtOcClipPlaneDialog empty(&none, nullptr);
    EXPECT_DOUBLE_EQ(empty.findChild<QDoubleSpinBox*>("dbY")->maximum(), 100);
    EXPECT_DOUBLE_EQ(empty.findChild<QDoubleSpinBox*>("dbZ")->maximum(), 100);
    EXPECT_DOUBLE_EQ(empty.findChild<QDoubleSpinBox*>("dbX")->maximum(), 10000);
    QSignalSpy x(&empty, &QtOcClipPlaneDialog::xPlane);
    empty.findChild<QCheckBox*>("cbX")->setChecked(true);
    EXPECT_EQ(x.size(), 1);
}

TEST(ClipPlaneDialog, TheTabsPlanesCutAndCloseAgain) {
    // Set before the tab is built, so that it starts with them. Cube and grid are off to keep them
    // out of the compared pixels.
    SessionKeys keys{{"DEFAULT_VIEW/Backfacing_Model", 0}, {"DEFAULT_VIEW/Trihedron", false},
                     {"DEFAULT_VIEW/Grid", false}};
    StateTab tab;
    QtOcDocumentWidget* w = tab.widget.get();
    QAction* action = controller()->getMainWindow()->getClipPlanesAction();
    // Only the column: seen from the front, cut at half its height.
    for (QStandardItem* item : {tab.m.beam, tab.m.plate, tab.m.twinA, tab.m.twinB})
        item->setCheckState(Qt::Unchecked);
    tab.view()->view()->SetProj(V3d_Yneg);
    tab.view()->fitAll(0.5);
    // All three points lie in the plane of the column's front face, Y = 0: two on the column,
    // which is 10 high, and one above it. They stay valid for the later pictures because the
    // camera is not moved again.
    const QPoint upper = tab.pixelOf(5, 0, 8), lower = tab.pixelOf(5, 0, 2),
                 background = tab.pixelOf(5, 0, 13);
    QImage before = tab.grab();
    ASSERT_GT(vsChannelDistance(before.pixel(upper), before.pixel(background)), 30);

    // The main window's action and the tab are switched separately here; closing the dialog must
    // later uncheck the action.
    action->setChecked(true);
    w->onClipPlanesToggled(true);
    QtOcClipPlaneDialog* dialog = w->clipPlaneDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kWindowWaitMs));
    // With the cut open the back faces are drawn regardless of the session's setting; closing must
    // bring that setting back.
    EXPECT_EQ(tab.view()->view()->BackFacingModel(), V3d_TOBM_ALWAYS_DISPLAYED);
    dialog->findChild<QCheckBox*>("cbZ")->setChecked(true);
    dialog->findChild<QDoubleSpinBox*>("dbZ")->setValue(5);
    QImage cut = tab.grab();
    const bool upperGone = vsChannelDistance(cut.pixel(upper), cut.pixel(background)) <= 12;
    const bool lowerGone = vsChannelDistance(cut.pixel(lower), cut.pixel(background)) <= 12;
    // The cut at 5 lies between the points at 2 and 8, so exactly one of them must vanish. Which
    // side goes is left open.
    EXPECT_NE(upperGone, lowerGone);

    // Shown again: the same dialog, with the box of the moment.
    w->onClipPlanesToggled(true);
    EXPECT_EQ(w->clipPlaneDialog(), dialog);
    EXPECT_EQ(w->findChildren<QtOcClipPlaneDialog*>().size(), 1);

    // A free plane without direction: the view's error, the controls stay.
    BoxAnswer answer;
    // Armed before the fields change, because the error box may block inside setValue().
    answer.arm();
    dialog->findChild<QGroupBox*>("gbXYZ")->setChecked(true);
    // The fields start as (0, 0, 1), so X and Y do not change and the direction becomes null only
    // with the last one.
    for (const char* name : {"dbDirX", "dbDirY", "dbDirZ"})
        dialog->findChild<QDoubleSpinBox*>(name)->setValue(0);
    ASSERT_TRUE(waitUntil([&] { return !answer.title.isEmpty(); }));
    EXPECT_EQ(answer.title, "Fehler: Ebenendefinition");
    EXPECT_FALSE(answer.text.isEmpty());
    EXPECT_TRUE(dialog->findChild<QGroupBox*>("gbXYZ")->isChecked());
    // Gives the plane a direction again before it is switched off: the answer is armed for one box
    // only, and a second one would wait for a click.
    dialog->findChild<QDoubleSpinBox*>("dbDirZ")->setValue(1);
    dialog->findChild<QGroupBox*>("gbXYZ")->setChecked(false);
    QApplication::processEvents();

    dialog->close();
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(tab.view()->view()->BackFacingModel(), V3d_TOBM_NEVER_DISPLAYED);
    QImage after = tab.grab();
    // Both halves must show again, so closing has to remove the cut and not merely hide the
    // controls.
    EXPECT_GT(vsChannelDistance(after.pixel(upper), after.pixel(background)), 30);
    EXPECT_GT(vsChannelDistance(after.pixel(lower), after.pixel(background)), 30);

    // A tab that is hidden closes its open dialog.
    w->onClipPlanesToggled(true);
    ASSERT_TRUE(dialog->isVisible());
    // Hiding the tab does not hide a separate window by itself in this check's terms; the dialog
    // has to go along with its tab.
    w->hide();
    EXPECT_FALSE(dialog->isVisible());
}

TEST(ViewCommands, ScreenshotGridResetAndFit) {
    // No margin at first, so the fit at the end has a tight scale to compare with.
    SessionKeys keys{{"DEFAULT_VIEW/Margin", 0}};
    StateTab tab;
    QtOcDocumentWidget* w = tab.widget.get();
    const QString shot = QString::fromStdString(tab.dir / "bild.png");
    w->takeScreenshot(shot);
    // Without a size the picture is 800 by 600, whatever the size of the tab, here 1000 by 600.
    EXPECT_EQ(QImage(shot).size(), QSize(800, 600));
    w->takeScreenshot(shot, 320, 200);
    EXPECT_EQ(QImage(shot).size(), QSize(320, 200));

    QSignalSpy grid(w, &QtOcDocumentWidget::gridChanged);
    w->onToggleGrid(false);
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0], (QList<QVariant>{w->gridSpacing(), 0.0}));
    EXPECT_GT(w->gridSpacing(), 0.0);

    QSignalSpy moved(tab.view(), &QtOcBaseViewWidget::cameraChanged);
    tab.view()->saveDefaultView();
    const CameraValues home = cameraOf(w);
    // Turns the view directly, past the widget, which therefore sends no cameraChanged; the one
    // signal counted below belongs to the reset.
    tab.view()->view()->SetProj(V3d_XnegYnegZpos);
    w->onResetViews();
    expectSameCamera(cameraOf(w), home, 1e-6);
    EXPECT_EQ(moved.size(), 1);

    w->onFitViews();
    const double tight = tab.view()->view()->Scale();
    // Overlaps with the margin of 0 set at the start. It is destroyed first and puts that 0 back,
    // before the other object restores the original value.
    SessionKeys wide{{"DEFAULT_VIEW/Margin", 50}};
    w->onFitViews();
    // The scale of the view falls as more is shown: a tight scale of 10 must drop below 8 with the
    // wider margin.
    EXPECT_LT(tab.view()->view()->Scale(), tight * 0.8);
}
