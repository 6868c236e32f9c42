// A document tab in this process over a small hand-made object model: an
// assembly of two named parts and an unnamed compound of two boxes, one
// of them without id. The tree's texts, tool tips and expansion, the grid
// from the model's extent, the walks over check states and transparency,
// the one selection of tree, view and property table, the object menu,
// the model update and a reload.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocobjecttree.h"
#include "qtocoverviewwidget.h"
#include "qtocsettings.h"
#include "qtocsmallwidgets.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_env.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <QAction>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QWidgetAction>

#include <map>
#include <memory>

namespace documentwidget_test {

// Session settings for one test, put back afterwards.
struct SessionValues {
    // An invalid QVariant here marks a key that had no value before the test. The destructor tells
    // the two cases apart by it: valid values are written back, the others are removed again.
    std::map<QString, QVariant> old;
    explicit SessionValues(std::initializer_list<std::pair<const char*, QVariant>> values) {
        QtOcSettings* s = controller()->settings();
        if (!s->sessionSettings()) s->createSessionSettings(QString());
        for (const auto& [key, value] : values) {
            // The old value has to be read before the new one is written. A key must stand in the
            // list just once, since a second entry would save the first entry's test value as the
            // old one.
            old[key] = s->sessionSettings()->value(key);
            s->sessionSettings()->setValue(key, value);
        }
    }
    // The tests declare this object before their ShownTab. Locals are destroyed in reverse order,
    // so the tab is gone before the settings change back under it.
    ~SessionValues() {
        QSettings* session = controller()->settings()->sessionSettings();
        for (const auto& [key, value] : old)
            if (value.isValid())
                session->setValue(key, value);
            else
                session->remove(key);
    }
};

// The point is the lowest corner and the sizes run in the positive direction: boxShape(15, 0, 0,
// 10, 10, 2) covers x 15 to 25, y 0 to 10 and z 0 to 2. The pixel tests derive their points from
// these ranges.
Handle(AIS_Shape) boxShape(double x, double y, double z, double dx, double dy, double dz) {
    return new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape());
}

// A negative id asks the model for a fallback id, so the id passed in is not the one the row gets.
// A null shape leaves the row without geometry, as for the assembly and the compound. The row has
// no owner until the caller appends it to a parent.
QtOcObjectItem* objectRow(QtOcObjectModel* model, const QString& name, int id,
                          const QString& description, const Handle(AIS_Shape) & shape) {
    QtOcObjectItem* row = QtOcObjectItem::checkedRow(name, id < 0 ? model->nextFallbackId() : id, 0,
                                                     "part", "box", description);
    if (!shape.IsNull()) row->setShape(shape);
    return row;
}

// The fixture's model: Baugruppe (1) with Teil A (2), Teil B (3) and the
// unnamed compound (7) of the boxes 9 and one without id (-2). Seen from
// above (Z up) the parts lie side by side along X.
struct FixtureModel {
    QtOcObjectModel model;
    QtOcActionModel actions;
    QStandardItem *assembly, *partA, *partB, *compound, *box9, *boxNoId;
    QString compoundName;
    explicit FixtureModel(const QString& compound = QString()) : compoundName(compound) { fill(); }
    void fill() {
        // Clearing deletes the rows of an earlier fill, so all six item pointers are assigned anew
        // below. Pointers that a caller copied before a second fill() are dangling afterwards.
        model.clear();
        assembly = objectRow(&model, "Baugruppe", 1, "Die Baugruppe", Handle(AIS_Shape)());
        partA = objectRow(&model, "Teil A", 2, "Erstes Teil", boxShape(0, 0, 0, 10, 10, 2));
        partB = objectRow(&model, "Teil B", 3, "", boxShape(15, 0, 0, 10, 10, 2));
        compound = objectRow(&model, compoundName, 7, "", Handle(AIS_Shape)());
        box9 = objectRow(&model, "", 9, "", boxShape(30, 0, 0, 10, 10, 2));
        boxNoId = objectRow(&model, "", -1, "", boxShape(45, 0, 0, 10, 10, 2));
        // The rows are joined while still outside the model. Listeners therefore get one
        // insertion, that of the finished assembly, and never see a half-built tree.
        compound->appendRow(box9);
        compound->appendRow(boxNoId);
        assembly->appendRow(partA);
        assembly->appendRow(partB);
        assembly->appendRow(compound);
        model.invisibleRootItem()->appendRow(assembly);
    }
    // The number of rows decides whether the tab widget offers a second page: the update test
    // expects none for 0 or 1 row and one for 2.
    void setActionRows(int n) {
        actions.clear();
        for (int i = 0; i < n; ++i)
            actions.invisibleRootItem()->appendRow(
                new QStandardItem(QString("Lastfall %1").arg(i)));
    }
};

// A shown tab of index -1: every setting is the session's.
struct ShownTab {
    // Declared before the widget, which works on pointers to these models. Members are destroyed
    // in reverse order, so the widget goes first and the models outlive it.
    FixtureModel fixture;
    std::unique_ptr<QtOcDocumentWidget> widget;
    explicit ShownTab(int actionRows = 0, const QString& compoundName = QString())
        : fixture(compoundName) {
        fixture.setActionRows(actionRows);
        widget = std::make_unique<QtOcDocumentWidget>(-1, &fixture.model, nullptr);
        widget->resize(1000, 600);
        widget->show();
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. The models are handed over after the window is exposed, and the fit
        // further down needs its real size.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get(), kWindowWaitMs));
        QApplication::processEvents();
        widget->onModelsUpdated(&fixture.model, &fixture.actions, nullptr);
        // pixelOf() and the pixel tests count on this view from above, where X and Y lie in the
        // picture's plane. The fit comes after the projection because it depends on it.
        view()->view()->SetProj(V3d_Zpos);
        widget->onFitViews();
        flush();
    }
    QtOcDefaultViewWidget* view() const { return widget->defaultView(); }
    const Handle(AIS_InteractiveContext) & context() const { return view()->context(); }
    // An item that is not in the map gives a null handle. The tests ask for the four box rows, as
    // the assembly and the compound were given no shape.
    Handle(AIS_Shape) shape(QStandardItem* item) const { return widget->shapes().value(item); }
    bool shown(QStandardItem* item) const { return context()->IsDisplayed(shape(item)); }
    // The object's own display mode, else the context's.
    int displayMode(QStandardItem* item) const {
        Handle(AIS_Shape) s = shape(item);
        return s->HasDisplayMode() ? s->DisplayMode() : context()->DisplayMode();
    }
    // repaint() paints at once instead of queueing, and processEvents() then delivers what the
    // painting and earlier calls have posted.
    void flush() const {
        view()->repaint();
        QApplication::processEvents();
    }
    // Projects a model point at z = 2, the height of the boxes' top faces, to a pixel of the view
    // widget. The result holds for the current projection and zoom only, so it must be computed
    // again after a fit.
    QPoint pixelOf(double x, double y) const {
        Standard_Integer px = 0, py = 0;
        view()->view()->Convert(x, y, 2.0, px, py);
        return QPoint(px, py);
    }
    // Draws first and then reads the window back from the screen, so the picture has what the user
    // would see. As it is taken by the view's own window id, its pixels match the coordinates from
    // pixelOf().
    QImage grab() const {
        view()->view()->Redraw();
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(view()->winId()).toImage();
    }
    // Goes through the selection model, as a user's choice in the tree does, so the widget reacts
    // by its own connections. The rows are collected first and set in one call, which replaces the
    // old selection in a single change.
    void selectInTree(std::initializer_list<QStandardItem*> items) const {
        QItemSelection rows;
        for (QStandardItem* item : items)
            rows.select(item->index(), item->index());
        widget->objectTree()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    }
    // Keeps the order of selectedItems(), so a comparison with this list checks the order as well
    // as the members.
    QVector<QString> selectedNames() const {
        QVector<QString> names;
        for (QStandardItem* item : widget->selectedItems())
            names.append(item->text());
        return names;
    }
};

// The largest difference in one channel, not a sum: (200, 10, 10) against (190, 60, 10) gives 50.
// Small shading differences spread over the channels thus stay small.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace documentwidget_test

using namespace documentwidget_test;

// The fixture has three named rows, the assembly and its two parts. A limit of 3 expands the
// assembly and a limit of 2 does not, so the limit itself still counts as expanded. Each case
// builds a new tab, with the settings in place beforehand.
TEST(DocumentWidgetTree, IdTextsHiddenRowsToolTipsAndExpansion) {
    struct Case {
        bool extraView;
        int expandUnder;
        bool expanded;
    } cases[] = {{true, 3, true}, {false, 3, true}, {true, 2, false}};
    for (const Case& c : cases) {
        SessionValues values{{"EXTRAVIEW/Enabled", c.extraView},
                             {"TREEVIEW/Expand_Under", c.expandUnder}};
        ShownTab tab;
        FixtureModel& f = tab.fixture;
        QtOcObjectTree* tree = tab.widget->objectTree();
        EXPECT_EQ(tree->namedItemCount(), 3);
        EXPECT_EQ(tree->isExpanded(f.assembly->index()), c.expanded) << c.expandUnder;
        EXPECT_EQ(tab.widget->findChild<QWidget*>("extraTabs")->isVisible(), c.extraView);
        if (c.extraView) {
            // With the extra view on, unnamed rows get their id as text and stay visible; with it
            // off they keep the empty text and the compound's row is hidden. The -2 is the model's
            // fallback id for the box made with -1.
            EXPECT_EQ(f.compound->text(), "ID: 7");
            EXPECT_EQ(f.boxNoId->text(), "ID: -2");
            EXPECT_FALSE(tree->isRowHidden(f.compound->row(), f.assembly->index()));
        } else {
            EXPECT_EQ(f.compound->text(), "");
            EXPECT_TRUE(tree->isRowHidden(f.compound->row(), f.assembly->index()));
        }
        // The description where there is one, else the name; the
        // description itself stays what the property table shows.
        EXPECT_EQ(f.partA->toolTip(), "Erstes Teil");
        EXPECT_EQ(f.partA->data(QTOCROLE::Description).toString(), "Erstes Teil");
        EXPECT_EQ(f.partB->toolTip(), "Teil B");
        EXPECT_EQ(f.partB->data(QTOCROLE::Description).toString(), "");
    }
}

TEST(DocumentWidgetGrid, StepOriginAndEmptyExtent) {
    ShownTab tab;
    // The expected values fit this pattern: the step is a tenth of the power of ten below the
    // width, and the origin is the centre rounded to ten steps, halves towards zero. For 37.5 x 12
    // the power is 10 and the step 1; the centre 18.75, 6 goes to 20, 10. For 160 x 20 the step is
    // 10, and the centre 80, 10 goes to 100, 0.
    struct Case {
        const char* what;
        QtOcModelExtent extent;
        double step, ox, oy;
    } cases[] = {
        {"37.5 x 12", {0, 0, 0, 37.5, 12, 3, false}, 1, 20, 10},
        {"160 breit", {0, 0, 0, 160, 20, 0, false}, 10, 100, 0},
        {"0.9 breit", {0.02, 0, 0, 0.92, 0.2, 0, false}, 0.01, 0.5, 0.1},
        {"flach", {13, 4, 0, 13, 4, 5, false}, 1, 10, 0},
        {"Mitte 25: zur Null", {10, 0, 0, 40, 10, 0, false}, 1, 20, 0},
        {"Mitte -25: zur Null", {-40, -10, 0, -10, 0, 0, false}, 1, -20, 0},
        {"z ohne Einfluss", {0, 0, -500, 37.5, 12, 900, false}, 1, 20, 10},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(tab.widget->computeGrid(c.extent), c.step, 1e-9) << c.what;
        Standard_Real xo = 0, yo = 0, xs = 0, ys = 0, angle = 0;
        tab.view()->viewer()->RectangularGridValues(xo, yo, xs, ys, angle);
        // The viewer holds the origin with the opposite sign, hence the minus: an origin of 20 is
        // read back as -20.
        EXPECT_NEAR(-xo, c.ox, 1e-9) << c.what;
        EXPECT_NEAR(-yo, c.oy, 1e-9) << c.what;
        EXPECT_NEAR(xs, c.step, 1e-9) << c.what;
        EXPECT_FALSE(tab.widget->extentToBox(c.extent).IsVoid()) << c.what;
    }
    // An empty extent touches nothing and gives no box.
    QtOcModelExtent empty;
    // The step 0 reports that there was nothing to measure. The viewer keeps the grid of the last
    // case in the table, whose step is 1, and that is what the check on xs below relies on.
    EXPECT_EQ(tab.widget->computeGrid(empty), 0.0);
    Standard_Real xo = 0, yo = 0, xs = 0, ys = 0, angle = 0;
    tab.view()->viewer()->RectangularGridValues(xo, yo, xs, ys, angle);
    EXPECT_NEAR(xs, 1, 1e-9);
    EXPECT_TRUE(tab.widget->extentToBox(empty).IsVoid());
}

// A change of one item's check state runs both ways: down to the items below it and up through its
// parents, which become checked, unchecked or partly checked by their children. The steps build on
// each other, so their order matters.
TEST(DocumentWidgetWalks, CheckStatesShowHideAndClimbToTheRoot) {
    SessionValues values{{"EXTRAVIEW/Enabled", true}};
    ShownTab tab;
    FixtureModel& f = tab.fixture;
    // Unchecking the assembly hides everything below it.
    f.assembly->setCheckState(Qt::Unchecked);
    for (QStandardItem* item : {f.partA, f.partB, f.box9, f.boxNoId}) {
        EXPECT_EQ(item->checkState(), Qt::Unchecked) << item->text().toStdString();
        EXPECT_FALSE(tab.shown(item)) << item->text().toStdString();
    }
    // One box back: its compound and the assembly partly checked.
    f.box9->setCheckState(Qt::Checked);
    EXPECT_TRUE(tab.shown(f.box9));
    EXPECT_FALSE(tab.shown(f.boxNoId));
    EXPECT_EQ(f.compound->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f.assembly->checkState(), Qt::PartiallyChecked);
    // The last unchecked child checks its parent; the root item stays out.
    const QVariant rootCheck = f.model.invisibleRootItem()->data(Qt::CheckStateRole);
    // Both boxes are now checked and so is the compound, but parts A and B are still unchecked
    // from the first step, which keeps the assembly partial. It turns fully checked only after
    // both parts follow.
    f.boxNoId->setCheckState(Qt::Checked);
    EXPECT_EQ(f.compound->checkState(), Qt::Checked);
    EXPECT_EQ(f.assembly->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f.model.invisibleRootItem()->data(Qt::CheckStateRole), rootCheck);
    f.partA->setCheckState(Qt::Checked);
    f.partB->setCheckState(Qt::Checked);
    EXPECT_EQ(f.assembly->checkState(), Qt::Checked);
    // Unchecking one part makes the assembly partial again.
    f.partB->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(tab.shown(f.partB));
    EXPECT_EQ(f.assembly->checkState(), Qt::PartiallyChecked);
}

TEST(DocumentWidgetWalks, TransparencyOfTheLastLeafAndItsBounds) {
    ShownTab tab;
    FixtureModel& f = tab.fixture;
    QtOcDocumentWidget* w = tab.widget.get();
    tab.shape(f.box9)->SetTransparency(0.2);
    tab.shape(f.boxNoId)->SetTransparency(0.6);
    // A group has no transparency of its own and reports that of its last leaf: 0.6 from the box
    // without id, not 0.2 from box 9 and no mean of the two. Null gives -1, which lies outside the
    // valid range.
    EXPECT_NEAR(w->itemTransparency(f.compound), 0.6, 1e-6);
    EXPECT_NEAR(w->itemTransparency(f.assembly), 0.6, 1e-6);
    EXPECT_EQ(w->itemTransparency(nullptr), -1);

    // The sum is held between 0 and 0.95, so an object never vanishes completely: 0.9 + 0.2 = 1.1
    // becomes 0.95, 0.3 - 0.5 becomes 0, and 0.5 + 0.05 stays 0.55.
    struct Case {
        double start, delta, result;
    } cases[] = {{0.9, 0.2, 0.95}, {0.3, -0.5, 0.0}, {0.5, 0.05, 0.55}};
    for (const Case& c : cases) {
        // Sets the absolute value on the whole subtree first, so that each case starts from a
        // known state and not from the result of the one before.
        w->setItemTransparency(f.assembly, c.start);
        w->changeItemTransparency(f.assembly, c.delta);
        for (QStandardItem* item : {f.partA, f.partB, f.box9, f.boxNoId})
            EXPECT_NEAR(tab.shape(item)->Transparency(), c.result, 1e-6) << c.start << c.delta;
    }
    // The search climbs from the box through the unnamed compound to the assembly. An item with a
    // name of its own is its own answer, as part B shows. The click in the selection test depends
    // on this rule.
    EXPECT_EQ(w->findNamedAncestor(f.boxNoId), f.assembly);
    EXPECT_EQ(w->findNamedAncestor(f.partB), f.partB);
}

TEST(DocumentWidgetSelection, TreeViewAndPropertyTableKeepOneSelection) {
    // The limit 0 leaves the tree collapsed at the start. The expansion seen later can then only
    // come from the selection.
    SessionValues values{{"EXTRAVIEW/Enabled", true}, {"TREEVIEW/Expand_Under", 0}};
    ShownTab tab;
    FixtureModel& f = tab.fixture;
    QtOcDocumentWidget* w = tab.widget.get();
    QtOcObjectTree* tree = w->objectTree();
    EXPECT_FALSE(tree->isExpanded(f.assembly->index()));

    // The assembly chosen in the tree: its subtree in the context, its
    // rows selected and expanded, its properties in the table.
    tab.selectInTree({f.assembly});
    // Six are the assembly, parts A and B, the compound and its two boxes. The property table has
    // one row for each of them.
    EXPECT_EQ(w->selectedItems().size(), 6);
    for (QStandardItem* item : {f.partA, f.partB, f.box9, f.boxNoId})
        EXPECT_TRUE(tab.context()->IsSelected(tab.shape(item))) << item->text().toStdString();
    for (QStandardItem* item : {f.assembly, f.partA, f.compound, f.boxNoId})
        EXPECT_TRUE(w->selectionModel()->isSelected(item->index())) << item->text().toStdString();
    EXPECT_TRUE(tree->isExpanded(f.assembly->index()));
    EXPECT_TRUE(tree->isExpanded(f.compound->index()));
    ASSERT_EQ(w->infoTree()->model(), w->infoModel());
    EXPECT_EQ(w->infoModel()->rowCount(), 6);
    EXPECT_EQ(w->infoModel()->item(0)->text(), "Baugruppe");

    // All children of the compound bring it in, and with the parts the
    // assembly too.
    w->applyTreeSelection({f.box9, f.boxNoId}, {});
    // The compound comes last because it is added after its children are found complete. The
    // assembly is missing, since parts A and B are not selected.
    EXPECT_EQ(tab.selectedNames(), (QVector<QString>{"ID: 9", "ID: -2", "ID: 7"}));
    w->applyTreeSelection({f.partA, f.partB, f.box9, f.boxNoId}, {});
    EXPECT_TRUE(w->selectedItems().contains(f.assembly));

    // A deselection drops its subtree and its ancestors.
    w->applyTreeSelection({f.partA, f.partB, f.compound}, {f.compound});
    // The compound stands in both lists, and the deselection wins. Its boxes go with it, and the
    // assembly is not brought in, because not all of its children are selected.
    EXPECT_EQ(tab.selectedNames(), (QVector<QString>{"Teil A", "Teil B"}));
    EXPECT_FALSE(tab.context()->IsSelected(tab.shape(f.box9)));
    EXPECT_EQ(w->infoModel()->rowCount(), 2);

    // A click on the box without id selects its named ancestor with all
    // of its parts; empty space clears tree, view and table.
    const QPoint box = tab.pixelOf(50, 5);
    QTest::qWait(2);
    // The point (50, 5) is the middle of the box that covers x 45 to 55 and y 0 to 10.
    QTest::mouseClick(tab.view(), Qt::LeftButton, Qt::NoModifier, box);
    tab.flush();
    // Polls for up to five seconds instead of checking once, as the selection may arrive only with
    // later events.
    EXPECT_TRUE(waitUntil([&] { return w->selectedItems().size() == 6; }, 5000));
    EXPECT_EQ(w->selectedItems().value(0), f.assembly);
    EXPECT_TRUE(tab.context()->IsSelected(tab.shape(f.partA)));
    EXPECT_TRUE(w->selectionModel()->isSelected(f.assembly->index()));
    EXPECT_EQ(w->infoModel()->item(0)->text(), "Baugruppe");

    QTest::qWait(2);
    QTest::mouseClick(tab.view(), Qt::LeftButton, Qt::NoModifier, tab.pixelOf(20, 40));
    tab.flush();
    EXPECT_TRUE(waitUntil([&] { return w->selectedItems().isEmpty(); }, 5000));
    EXPECT_EQ(tab.context()->NbSelected(), 0);
    EXPECT_FALSE(w->selectionModel()->hasSelection());
    EXPECT_EQ(w->infoModel()->rowCount(), 0);
}

TEST(DocumentWidgetMenu, HideTransparencyWireFrameAndDisplayAll) {
    // A named group of unnamed boxes: only its own row is selected in the
    // tree, so that its menu has the slider for the whole group.
    SessionValues values{{"EXTRAVIEW/Enabled", false}};
    // The name keeps the compound's row visible although the extra view is off. Its boxes have no
    // name and are not selected along with it in the tree.
    ShownTab tab(0, "Verbund");
    FixtureModel& f = tab.fixture;
    QtOcDocumentWidget* w = tab.widget.get();
    auto entry = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    };

    // A right click opens the menu over a row, not over empty tree space
    // and not without a selection.
    auto menuPops = [w](QPoint pos) {
        bool popped = false;
        // The timer is started before the request because an open menu can hold the call until it
        // is closed. The timer then notes the popup and closes it, which lets the call return.
        QTimer::singleShot(300, [&popped] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popped = true;
                popup->close();
            }
        });
        w->onTreeMenuRequested(pos);
        // Waits longer than the timer's 300 ms. If no menu opened, the timer has still to fire
        // before this function returns, since it writes to the local variable popped.
        QTest::qWait(400);
        return popped;
    };
    EXPECT_EQ(w->createObjectMenu(), nullptr);
    tab.selectInTree({f.partA});
    const QPoint overRow = w->objectTree()->visualRect(f.partA->index()).center();
    EXPECT_TRUE(menuPops(overRow));
    EXPECT_FALSE(menuPops(QPoint(5, w->objectTree()->viewport()->height() - 3)));

    // Two rows: "Ausblenden" hides both subtrees; no slider.
    tab.selectInTree({f.partB, f.compound});
    // The caller owns the menu that createObjectMenu() returns, so it goes into a unique_ptr.
    // Without a selection the result is null, as checked above.
    std::unique_ptr<QMenu> menu(w->createObjectMenu());
    ASSERT_TRUE(menu);
    // Four entries without the slider; the menu for a single row further down has a fifth, which
    // carries it.
    EXPECT_EQ(menu->actions().size(), 4);
    for (QAction* a : menu->actions()) {
        if (auto* wa = qobject_cast<QWidgetAction*>(a)) {
            EXPECT_EQ(qobject_cast<QSlider*>(wa->defaultWidget()), nullptr);
        }
    }
    entry(menu.get(), "Ausblenden")->trigger();
    for (QStandardItem* item : {f.partB, f.box9, f.boxNoId})
        EXPECT_FALSE(tab.shown(item));
    EXPECT_TRUE(tab.shown(f.partA));
    EXPECT_EQ(f.assembly->checkState(), Qt::PartiallyChecked);
    entry(menu.get(), "Einblenden")->trigger();
    for (QStandardItem* item : {f.partB, f.box9, f.boxNoId})
        EXPECT_TRUE(tab.shown(item));

    // One row: the slider acts on its subtree; "-" raises up to 0.95.
    tab.selectInTree({f.compound});
    menu.reset(w->createObjectMenu());
    ASSERT_EQ(menu->actions().size(), 5);
    QSlider* slider = menu->findChild<QSlider*>("transparencySlider");
    ASSERT_NE(slider, nullptr);
    // The slider counts in percent of transparency, so its value 95 sets 0.95 on the shapes.
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(95);
    EXPECT_NEAR(tab.shape(f.box9)->Transparency(), 0.95, 1e-6);
    EXPECT_NEAR(tab.shape(f.boxNoId)->Transparency(), 0.95, 1e-6);
    slider->setValue(80);
    auto* buttons = menu->findChild<QtOcTransparencyButtons*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->getTransparencyUpButton()->text(), "-");
    // Each click moves by 0.05. From 80 five clicks would reach 105, so the limit of 95 is really
    // met, and shapes and slider must agree on it. One click the other way then gives 0.90.
    for (int i = 0; i < 5; ++i)
        buttons->getTransparencyUpButton()->click();
    EXPECT_NEAR(tab.shape(f.boxNoId)->Transparency(), 0.95, 1e-6);
    EXPECT_EQ(slider->value(), 95);
    buttons->getTransparencyDownButton()->click();
    EXPECT_NEAR(tab.shape(f.box9)->Transparency(), 0.90, 1e-6);
    EXPECT_NEAR(tab.shape(f.partA)->Transparency(), 0.0, 1e-9);

    // "Draht-Ansicht" on the compound's subtree.
    auto* look = menu->findChild<QPushButton*>("displayModeButton");
    ASSERT_TRUE(look && look->menu());
    entry(look->menu(), "Draht-Ansicht")->trigger();
    EXPECT_EQ(tab.displayMode(f.box9), AIS_WireFrame);
    EXPECT_EQ(tab.displayMode(f.boxNoId), AIS_WireFrame);
    EXPECT_EQ(tab.displayMode(f.partA), AIS_Shaded);
    menu.reset();

    // Everything shown again: opaque and shaded.
    f.partA->setCheckState(Qt::Unchecked);
    f.compound->setCheckState(Qt::Unchecked);
    // Before this call the compound's boxes are hidden, at 0.90 and in wire frame, and part A is
    // hidden. The one call has to undo all of these, including the check states in the tree.
    w->onDisplayAll();
    for (QStandardItem* item : {f.partA, f.partB, f.box9, f.boxNoId}) {
        EXPECT_TRUE(tab.shown(item)) << item->text().toStdString();
        EXPECT_NEAR(tab.shape(item)->Transparency(), 0.0, 1e-9);
        EXPECT_EQ(tab.displayMode(item), AIS_Shaded);
        EXPECT_EQ(item->checkState(), Qt::Checked);
    }
    EXPECT_EQ(f.assembly->checkState(), Qt::Checked);
}

TEST(DocumentWidgetMenu, ViewManagerClosesOnceAndUnchecksItsAction) {
    ShownTab tab;
    QtOcDocumentWidget* w = tab.widget.get();
    QAction* action = controller()->getMainWindow()->getViewManagerAction();
    ASSERT_NE(action, nullptr);
    // QAction ignores setChecked() while it is not checkable, so this must come first. Otherwise
    // the last check would pass without the action ever having been checked.
    action->setCheckable(true);
    action->setChecked(true);
    w->onViewManagerToggled(true);
    QtOcViewManager* manager = w->viewManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manager, kWindowWaitMs));
    EXPECT_EQ(manager->windowTitle(), "Ansichtsverwaltung");
    // The spy is connected before the close, so a signal sent twice for one close would show up as
    // a count of 2.
    QSignalSpy closed(manager, &QtOcViewManager::closeRequested);
    manager->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(action->isChecked());
}

TEST(DocumentWidgetPixels, AnUncheckedGroupLeavesBackgroundAndASelectedMemberTurnsYellow) {
    SessionValues values{{"COLORS/DV_Select", "#ffff00"}, {"CONTROL/Highlight", false}};
    ShownTab tab;
    FixtureModel& f = tab.fixture;
    // Applies the two values to the tab, and the view is then fitted again before pixel positions
    // are computed. The points below are only valid for this last fit.
    tab.widget->onSettingsChanged();
    tab.view()->view()->SetProj(V3d_Zpos);
    tab.widget->onFitViews();
    tab.flush();
    // Between the grid's lines (one unit apart).
    const QPoint box = tab.pixelOf(35.5, 5.5), part = tab.pixelOf(20.5, 5.5),
                 background = tab.pixelOf(12.5, 5.5);
    // Part B is painted blue so that its faces can't count as yellow: blue has a high blue and a
    // low red channel, the selection colour the reverse.
    tab.context()->SetColor(tab.shape(f.partB), Quantity_NOC_BLUE1, Standard_True);
    // The yellow pixels around part B (its outline shows the selection).
    const QRect around = QRect(tab.pixelOf(14.5, 10.5), tab.pixelOf(25.5, -0.5)).normalized();
    // Counts in a frame half a unit wider than part B on each side, since the outline can lie just
    // outside the faces. The limits leave room for smoothed edges, whose colour is not pure
    // yellow.
    auto yellowPixels = [&around](const QImage& img) {
        int n = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const QColor c(img.pixel(x, y));
                if (c.red() > 200 && c.green() > 200 && c.blue() < 100) ++n;
            }
        return n;
    };
    QImage before = tab.grab();
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(QColor(before.pixel(part)).blue(), 120);
    EXPECT_LT(QColor(before.pixel(part)).red(), 90);
    // Shown, the box must differ from the gap at x 12.5 by more than 40 in one channel. Once
    // hidden it may differ by at most 12, which allows for a background that is not quite even.
    EXPECT_GT(channelDistance(before.pixel(box), before.pixel(background)), 40);
    EXPECT_EQ(yellowPixels(before), 0);

    f.compound->setCheckState(Qt::Unchecked);
    QImage hidden = tab.grab();
    EXPECT_LE(channelDistance(hidden.pixel(box), hidden.pixel(background)), 12);

    tab.selectInTree({f.partB});
    QImage selected = tab.grab();
    // More yellow pixels than the frame is wide means more than one full line of them, so a few
    // stray pixels can't pass for an outline. The count before was 0.
    EXPECT_GT(yellowPixels(selected), around.width());
    // The group next to it is not selected.
    EXPECT_LE(channelDistance(selected.pixel(box), selected.pixel(background)), 12);
}

TEST(DocumentWidgetUpdate, ActionTabWarningGridAndReload) {
    struct Case {
        int rows;
        bool tab;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SessionValues values{{"DEFAULT_VIEW/Grid", c.rows == 2}};
        // The log collects over the whole test run, so only the increase is compared: one message
        // for each tab that is built.
        const int warningsBefore =
            ownLog().count("Dokument-Widget -1 wurde keine Zustands-Datei zugewiesen");
        ShownTab tab(c.rows);
        QtOcDocumentWidget* w = tab.widget.get();
        QTabWidget* tabs = w->treeTabs();
        EXPECT_EQ(tabs->count(), c.tab ? 2 : 1) << c.rows;
        EXPECT_EQ(tabs->tabText(0), "Objekte");
        if (c.tab) {
            EXPECT_EQ(tabs->tabText(1), "Einwirkungen");
        }
        EXPECT_EQ(ownLog().count("Dokument-Widget -1 wurde keine Zustands-Datei zugewiesen"),
                  warningsBefore + 1);

        // A reload: the same numbers of objects in both views, the action
        // tab once, the grid with its on/off state.
        AIS_ListOfInteractive before;
        // The -1 stands for no filter by signature, so all displayed shapes are counted.
        tab.context()->DisplayedObjects(AIS_KindOfInteractive_Shape, -1, before);
        const int shown = before.Size();
        AIS_ListOfInteractive overviewBefore;
        w->overview()->context()->DisplayedObjects(overviewBefore);
        QSignalSpy grid(w, &QtOcDocumentWidget::gridChanged);
        // The order is fixed. The widget finds its shapes by item pointer, so it lets go of them
        // while the old rows still exist. Only then does fill() delete these rows, and the update
        // loads the new ones.
        w->removeDisplayedObjects();
        tab.fixture.fill();
        w->onModelsUpdated(&tab.fixture.model, &tab.fixture.actions, nullptr);
        AIS_ListOfInteractive after, overviewAfter;
        tab.context()->DisplayedObjects(AIS_KindOfInteractive_Shape, -1, after);
        w->overview()->context()->DisplayedObjects(overviewAfter);
        EXPECT_EQ(after.Size(), shown);
        EXPECT_EQ(after.Size(), 4);
        EXPECT_EQ(overviewAfter.Size(), overviewBefore.Size());
        EXPECT_EQ(w->overviewShapes().size(), 4);
        EXPECT_EQ(tabs->count(), c.tab ? 2 : 1);
        ASSERT_EQ(grid.count(), 1);
        EXPECT_EQ(grid.at(0).at(0).toDouble(), 1.0); // 55 x 10: step 1
        // The second argument carries the on/off state as a number, 1 or 0. The grid is switched
        // on by the setting above in the case with two action rows only.
        EXPECT_EQ(grid.at(0).at(1).toDouble(), c.rows == 2 ? 1.0 : 0.0);
        // The map has an entry for each of the six rows, also for the assembly and the compound,
        // while the views show just the four boxes.
        EXPECT_EQ(w->shapes().size(), 6);
        // Grid spacing and mouse position reach the status bar.
        QtOcViewCoordinateWidget* status = controller()->getMainWindow()->coordinateWidget();
        auto* spacing = status->findChild<QDoubleSpinBox*>("gValue");
        ASSERT_NE(spacing, nullptr);
        EXPECT_EQ(spacing->value(), 1.0);
        // isHidden() asks for the field's own state. isVisible() would also be false whenever the
        // main window itself is not shown.
        EXPECT_EQ(spacing->isHidden(), c.rows != 2);
        emit w->defaultView()->mouseXYZUpdated(1.5, -2.0, 3.25);
        EXPECT_EQ(status->findChild<QDoubleSpinBox*>("mzDSB")->value(), 3.25);
    }
}

TEST(DocumentWidgetUpdate, ANullModelIsReportedAndAnEmptyOneKeepsTheBoxVoid) {
    const int before = ownLog().count("Es wurde ein unzulaessiges ObjektModell uebergeben");
    QtOcDocumentWidget w(-1, nullptr, nullptr);
    EXPECT_EQ(ownLog().count("Es wurde ein unzulaessiges ObjektModell uebergeben"), before + 1);
    // A second null model must pass without harm and leave the bounding box void, so the widget is
    // still usable for the real model below.
    w.onModelsUpdated(nullptr, nullptr, nullptr);
    EXPECT_TRUE(w.boundingBox().IsVoid());
    // The model that comes later is listened to.
    QtOcObjectModel empty;
    QSignalSpy grid(&w, &QtOcDocumentWidget::gridChanged);
    w.onModelsUpdated(&empty, nullptr, nullptr);
    EXPECT_TRUE(w.boundingBox().IsVoid());
    ASSERT_EQ(grid.count(), 1);
    // The step 0 is what computeGrid() returns for an empty extent. The signal is sent all the
    // same, once for this update.
    EXPECT_EQ(grid.at(0).at(0).toDouble(), 0.0);
    auto* row = QtOcObjectItem::checkedRow("Platte", 4, 0, "part", "box", "");
    row->setShape(boxShape(0, 0, 0, 1, 1, 1));
    empty.invisibleRootItem()->appendRow(row);
    w.onModelsUpdated(&empty, nullptr, nullptr);
    EXPECT_TRUE(w.defaultView()->context()->IsDisplayed(w.shapes().value(row)));
    // The widget was built without a model, so this change can only reach it if the later update
    // connected it to the new one.
    row->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w.defaultView()->context()->IsDisplayed(w.shapes().value(row)));
}

TEST(DocumentWidgetForm, PanesSplittersAndTexts) {
    // These three settings switch off what the sidebar holds, so the sidebar as a whole
    // disappears. The splitter's handle then has the width 0 and leaves nothing to drag.
    SessionValues values{
        {"EXTRAVIEW/Enabled", false}, {"TREEVIEW/Enabled", false}, {"OVERVIEW/Enabled", false}};
    QtOcObjectModel model;
    QtOcDocumentWidget w(-1, &model, nullptr);
    w.resize(1000, 600);
    w.show();
    // The window has to be on screen first: in a window that is not shown, isVisible() is false
    // for any child, and the sidebar check would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kWindowWaitMs));
    EXPECT_EQ(w.windowTitle(), "Dokumenten-Ansicht");
    EXPECT_FALSE(w.findChild<QWidget*>("sidebar")->isVisible());
    EXPECT_EQ(w.leftSplitter()->handleWidth(), 0);
    EXPECT_EQ(w.findChild<QTabWidget*>("viewTabs")->tabText(0), "Standard-Ansicht");
    EXPECT_TRUE(w.findChild<QWidget*>("overview")->whatsThis().contains("sidebar.html#ubersicht"));
    EXPECT_TRUE(
        w.findChild<QWidget*>("treeTabs")->whatsThis().contains("sidebar.html#baum-ansichten"));
}
