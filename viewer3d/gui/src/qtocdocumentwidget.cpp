// Construction, form, splitters, show and hide of a document tab, and the
// model taken into its views (shapes, grid, box).
#include "qtocdocumentwidget.h"
#include "qtocdefaultviewwidget.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocobjecttree.h"
#include "qtocoverviewwidget.h"
#include "qtocsettings.h"
#include "qtocsmallwidgets.h"
#include "qtocviewcoordinatewidget.h"
#include "ui_QtOcDocumentWidget.h"
#include "viewerhelpers.h"

#include <Graphic3d_MaterialAspect.hxx>
#include <Quantity_Color.hxx>

#include <QAction>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSplitter>
#include <QTimer>

#include <cmath>

namespace {

// Needs the init handler's settings to exist already: the pointer is used unchecked, so they have
// to be in place before a document widget is built.
QVariant documentSetting(int index, const char* key) {
    return QtOcInitHandler::instance()->settings()->getValue(index, key);
}

} // namespace

// Builds the form and wires tree, view, overview and main window together, but shows no model yet:
// shapes, grid and box arrive with onModelsUpdated(), and the first fit of the cameras waits for
// that or for the first show. A null model is logged and accepted, since a later update may bring
// one.
QtOcDocumentWidget::QtOcDocumentWidget(int index, QtOcObjectModel* objModel, QWidget* parent)
    : QWidget(parent), ui(new Ui::QtOcDocumentWidget), m_index(index), m_objModel(objModel) {
    m_boundingBox.SetVoid();
    ui->setupUi(this);
    if (!m_objModel)
        qtocLog(tr("Es wurde ein unzulaessiges ObjektModell uebergeben"), QtOcLogger::Warnung,
                QtWarningMsg);

    // The view's settings are taken at the first show (showEvent): with
    // software OpenGL they are slow to apply before the view has a window.
    m_defaultView = ui->defViewTab;
    m_defaultView->setDocumentIndex(m_index);

    auto* corner = new QtOcViewCornerWidget(ui->viewTabs);
    ui->viewTabs->setCornerWidget(corner, Qt::TopRightCorner);

    m_objectTree = ui->objectTreeView;
    m_objectTree->setDocumentIndex(m_index);
    m_actionTree = ui->actionTreeView;

    m_overview = ui->overview;
    m_overview->setDocumentIndex(m_index);
    m_overview->initialize();

    // The overview follows the default view after the event that moved it.
    m_overview->followView(m_defaultView);
    // Emitted on the view's behalf, though no camera moved, so that whatever follows the camera is
    // refreshed after a selection too. Slots run in the order they were connected, so this goes
    // out before onSelectionRefreshed() is called.
    connect(this, &QtOcDocumentWidget::selectionRefreshed, this, [this] {
        emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
    });
    connect(this, &QtOcDocumentWidget::selectionRefreshed, this,
            &QtOcDocumentWidget::onSelectionRefreshed);
    connect(m_objectTree, &QtOcObjectTree::treeSelectionChanged, this,
            &QtOcDocumentWidget::onTreeSelectionChanged);
    connect(m_defaultView, &QtOcBaseViewWidget::selectionChanged, this,
            &QtOcDocumentWidget::onViewSelectionChanged);
    connectObjectModel();
    connect(m_objectTree, &QtOcObjectTree::treeMenuRequested, this,
            &QtOcDocumentWidget::onTreeMenuRequested);
    connect(m_defaultView, &QtOcDefaultViewWidget::viewMenuRequested, this,
            &QtOcDocumentWidget::onViewMenuRequested);
    QtOcMainWindow* window = QtOcInitHandler::instance()->getMainWindow();
    connect(m_defaultView, &QtOcBaseViewWidget::mouseXYZUpdated, window,
            &QtOcMainWindow::onMouseXYZUpdated);
    // The second number of gridChanged is a flag in the form of a double: onModelsUpdated() sends
    // 1.0 for a visible grid and 0.0 for a hidden one. With the window as context object, the
    // connection ends when the window is destroyed, and the captured pointer is not used after
    // that.
    connect(this, &QtOcDocumentWidget::gridChanged, window,
            [window](double x, double y) { window->onGridUpdated(x, y != 0.0); });
    connect(ui->leftSplitter, &QSplitter::splitterMoved, this,
            &QtOcDocumentWidget::onLeftSplitterMoved);

    // The extra view and the tree are looked up with index -1 instead of this document's index;
    // the overview's switch belongs to the document.
    const bool extraView = documentSetting(-1, "EXTRAVIEW/Enabled").toBool();
    const bool treeView = documentSetting(-1, "TREEVIEW/Enabled").toBool();
    const bool overview = documentSetting(m_index, "OVERVIEW/Enabled").toBool();
    ui->extraTabs->setVisible(extraView);
    ui->treeTabs->setVisible(treeView);
    ui->overview->setVisible(overview);

    QSettings* registry = QtOcInitHandler::instance()->settings()->registrySettings();
    // Three cases end in the default split of 1 to 3: no registry settings, no stored state, or a
    // stored state that restoreState() rejects.
    if (!registry || !registry->contains("GUI/Central_Splitter") ||
        !ui->centralSplitter->restoreState(registry->value("GUI/Central_Splitter").toByteArray()))
        ui->centralSplitter->setSizes({300, 900});
    ui->centralSplitter->setChildrenCollapsible(false);

    if (overview) {
        ui->leftSplitter->setSizes({200, 400, 200});
        ui->leftSplitter->setHandleWidth(5);
    } else {
        ui->leftSplitter->setSizes({0, 400, 200});
        ui->leftSplitter->setHandleWidth(0);
    }
    ui->leftSplitter->setChildrenCollapsible(false);

    // With all three parts switched off the sidebar would be an empty strip beside the view.
    if (!extraView && !treeView && !overview) ui->sidebar->hide();
}

QtOcDocumentWidget::~QtOcDocumentWidget() {
    delete ui;
}

QSize QtOcDocumentWidget::sizeHint() const {
    // The main window's tab widget never shrinks below its pages' hints:
    // the page asks for no more height than it needs, so that the window
    // keeps the size it was given.
    QSize hint = QWidget::sizeHint();
    // A hint of 900 with a minimum of 500 becomes 500; a hint below the minimum stays as it is.
    // The width is left alone.
    hint.setHeight(std::min(hint.height(), minimumSizeHint().height()));
    return hint;
}

QTreeView* QtOcDocumentWidget::infoTree() const {
    return ui->infoTree;
}

QTabWidget* QtOcDocumentWidget::treeTabs() const {
    return ui->treeTabs;
}

QSplitter* QtOcDocumentWidget::centralSplitter() const {
    return ui->centralSplitter;
}

QSplitter* QtOcDocumentWidget::leftSplitter() const {
    return ui->leftSplitter;
}

// Dropping the old connection first makes repeated calls harmless: there is at most one
// connection, and it belongs to the current model. Without that, one changed check box would run
// onObjectModelDataChanged() several times.
void QtOcDocumentWidget::connectObjectModel() {
    disconnectObjectModel();
    if (m_objModel)
        m_dataChangedConnection = connect(m_objModel, &QAbstractItemModel::dataChanged, this,
                                          &QtOcDocumentWidget::onObjectModelDataChanged);
}

void QtOcDocumentWidget::disconnectObjectModel() {
    if (m_dataChangedConnection) disconnect(m_dataChangedConnection);
    m_dataChangedConnection = QMetaObject::Connection();
}

void QtOcDocumentWidget::redraw() {
    if (!m_defaultView->viewer().IsNull()) m_defaultView->viewer()->Redraw();
}

void QtOcDocumentWidget::saveSplitterStates() {
    QSettings* registry = QtOcInitHandler::instance()->settings()->registrySettings();
    if (!registry) return;
    registry->setValue("GUI/Central_Splitter", ui->centralSplitter->saveState());
    registry->setValue("GUI/Left_Splitter", ui->leftSplitter->saveState());
    // Writes the values out at once instead of leaving that to a later event loop pass or the
    // destructor of the settings.
    registry->sync();
}

void QtOcDocumentWidget::onLeftSplitterMoved(int pos, int index) {
    Q_UNUSED(index);
    // Before the first onModelsUpdated() there may be no state file to write to. A position of 0
    // or less is not stored, so the last usable height survives.
    if (!m_state || pos <= 0) return;
    m_state->setValue("OVERVIEW/Height", pos);
    m_state->sync();
}

// Only the first show does the work below. The zero timer runs it once control is back in the
// event loop, and because this widget is the timer's context, nothing runs if the tab is destroyed
// before then.
void QtOcDocumentWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!m_firstShow) return;
    m_firstShow = false;
    // After the window has come up: see the constructor.
    QTimer::singleShot(0, this, [this] {
        if (!m_settingsApplied) {
            // What the construction would have done: the settings fit the
            // view, so a camera restored before the first show comes again.
            m_defaultView->applySettings();
            m_settingsApplied = true;
            if (hasUsableCamera() && restoreCamera()) m_defaultView->view()->Redraw();
        }
        // A stored camera wins over a fit; only without one is the view fitted and the result kept
        // as its default. The margin setting is a percentage, so 10 gives 0.1, and dividing by
        // 100.0 keeps the fraction. The overview is fitted in either case.
        if (!hasUsableCamera()) {
            fitAllWithMargin(m_defaultView->context(), m_defaultView->view(),
                             documentSetting(m_index, "DEFAULT_VIEW/Margin").toInt() / 100.0, true);
            m_defaultView->saveDefaultView();
        }
        fitAllWithMargin(m_overview->context(), m_overview->view(),
                         documentSetting(m_index, "OVERVIEW/Margin").toInt() / 100.0, true);
        emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
    });
}

// Has to run before a reload hands new models to onModelsUpdated(). That method clears m_shapes
// without touching the contexts, so shapes still displayed by then would stay in the views with no
// row leading to them. The maps are therefore emptied only after the loops have used them.
// Standard_False leaves out a redraw per object; the caller has to see to one.
void QtOcDocumentWidget::removeDisplayedObjects() {
    const Handle(AIS_InteractiveContext)& context = m_defaultView->context();
    for (auto it = m_shapes.cbegin(); it != m_shapes.cend(); ++it)
        if (!it.value().IsNull() && !context.IsNull()) context->Remove(it.value(), Standard_False);
    const Handle(AIS_InteractiveContext)& overview = m_overview->context();
    for (const Handle(AIS_Shape) & copy : m_overviewShapes)
        if (!overview.IsNull()) overview->Remove(copy, Standard_False);
    m_overviewShapes.clear();
    m_shapes.clear();
    m_shapeItems.clear();
    // Every one of these rows goes with the reload.
    m_selectedItems.clear();
    m_selectedSet.clear();
    m_itemsToDisplay.clear();
    m_itemsToErase.clear();
    if (m_selectionModel) m_selectionModel->clear();
    if (m_infoModel) m_infoModel->resetInfo();
    // The tree must not read rows the load removes behind its back.
    m_objectTree->setModel(nullptr);
}

// --- The model into the views --------------------------------------------

void QtOcDocumentWidget::collectShapes(const QModelIndex& parent) {
    // Walks column 0 depth first and fills two maps: m_shapes from row to shape, with a null
    // handle for rows without one, and m_shapeItems back from shape to row. An invalid parent
    // stands for the top level, which is also what the index of the invisible root item gives.
    if (!m_objModel) return;
    QStandardItem* parentItem =
        parent.isValid() ? m_objModel->itemFromIndex(parent) : m_objModel->invisibleRootItem();
    if (!parentItem) return;
    for (int row = 0; row < parentItem->rowCount(); ++row) {
        QStandardItem* item = parentItem->child(row, 0);
        if (!item) continue;
        Handle(AIS_Shape) shape = itemShape(item);
        m_shapes.insert(item, shape);
        if (!shape.IsNull()) {
            // The first row in key order owns a shared shape, as a scan of
            // the map would find it.
            auto found = m_shapeItems.find(shape.get());
            // The key is a bare pointer; it stays valid because m_shapes holds a handle to the
            // same shape. std::less is used because the built-in < gives no guaranteed order for
            // pointers to unrelated objects.
            if (found == m_shapeItems.end())
                m_shapeItems.insert(shape.get(), item);
            else if (std::less<QStandardItem*>()(item, found.value()))
                found.value() = item;
        }
        if (item->hasChildren()) collectShapes(item->index());
    }
}

void QtOcDocumentWidget::addShapesToViews(const QModelIndex& parent) {
    if (!m_objModel) return;
    QStandardItem* parentItem =
        parent.isValid() ? m_objModel->itemFromIndex(parent) : m_objModel->invisibleRootItem();
    if (!parentItem) return;
    for (int row = 0; row < parentItem->rowCount(); ++row) {
        QStandardItem* item = parentItem->child(row, 0);
        if (!item) continue;
        Handle(AIS_Shape) shape = itemShape(item);
        // A row can have a presentation object without geometry in it; there would be nothing to
        // draw, so neither view gets it. Its children are still visited.
        if (!shape.IsNull() && !shape->Shape().IsNull()) {
            m_defaultView->addSelectable(shape);
            // The overview has a context of its own, and an interactive object belongs to one
            // context at a time, so it gets a second object over the same geometry. Material and
            // colour are taken over once, here; later changes to the original do not reach the
            // copy by themselves.
            Handle(AIS_Shape) copy = new AIS_Shape(shape->Shape());
            copy->SetMaterial(Graphic3d_MaterialAspect(shape->Material()));
            Quantity_Color colour;
            shape->Color(colour);
            copy->SetColor(colour);
            m_overview->addNonSelectable(copy);
            // removeDisplayedObjects() finds the copies through this list; one left out would stay
            // in the overview after a reload.
            m_overviewShapes.append(copy);
        }
        if (item->hasChildren()) addShapesToViews(item->index());
    }
}

// A default-constructed box is void, so an empty model gives the same state the constructor sets.
// Readers of the box have to test IsVoid() before asking for its corners.
Bnd_Box QtOcDocumentWidget::extentToBox(const QtOcModelExtent& extent) const {
    Bnd_Box box;
    if (m_defaultView->viewer().IsNull() || extent.empty) return box;
    return Bnd_Box(gp_Pnt(extent.xmin, extent.ymin, extent.zmin),
                   gp_Pnt(extent.xmax, extent.ymax, extent.zmax));
}

// Chooses a grid step of a power of ten from the larger side of the model's ground plan, places
// the grid near its centre and makes it reach past every edge by 5 percent of that side. Returns
// the step, or 0 without a viewer or for an empty model, in which case the grid is left as it was.
double QtOcDocumentWidget::computeGrid(const QtOcModelExtent& extent) {
    const Handle(V3d_Viewer)& viewer = m_defaultView->viewer();
    if (viewer.IsNull() || extent.empty) return 0;
    const double dx = extent.xmax - extent.xmin;
    const double dy = extent.ymax - extent.ymin;
    const double m = std::max(dx, dy);
    const double margin = 0.05 * m;
    double cx = (extent.xmin + extent.xmax) * 0.5;
    double cy = (extent.ymin + extent.ymax) * 0.5;

    double step = 1, unit = 10;
    if (m != 0) {
        // The quotient is 20.5, cut to 20, so r is a twentieth of the side, scaled into 1 to 10
        // with k counting the tens. A side of 300 gives 15, thus r 1.5 and k 1: step 10, unit 100.
        // A side of 160 gives r 8, above 7, so the step is 10 as well. A side of 3 gives r 1.5 and
        // k -1: step 0.1. A side of 0 would divide by zero and keeps step 1 and unit 10.
        const int n = int(std::fabs(m) * 20.5 / std::fabs(m));
        double r = std::fabs(m) / n;
        int k = 0;
        while (r >= 10) {
            r *= 0.1;
            ++k;
        }
        while (r < 1) {
            r *= 10;
            --k;
        }
        step = r > 7 ? 10 : 1;
        for (int i = 0; i < k; ++i)
            step *= 10;
        for (int i = 0; i < -k; ++i)
            step *= 0.1;
        unit = step * 10;
        if (m < 0) {
            step = -step;
            unit = -unit;
        }
    }
    // The multiple of the unit nearest to the centre, a tie towards zero.
    auto snap = [unit](double c) {
        // With unit 100, 130 leaves a rest of 30 and becomes 100; 170 leaves 70, is raised to 270
        // and becomes 200; 150 leaves exactly 50 and becomes 100.
        const double rest = std::fmod(c, unit);
        if (std::fabs(rest) > unit * 0.5) c += c >= 0 ? unit : -unit;
        return c - rest;
    };
    const double ox = snap(cx), oy = snap(cy);
    // The origin is rarely the true centre, so the longer way to an edge decides. For x from 0 to
    // 300 with origin 100 and margin 15 the ways are 115 and 215, and the grid reaches 215 to both
    // sides.
    const double sx = std::max(ox + margin - extent.xmin, extent.xmax + margin - ox);
    const double sy = std::max(oy + margin - extent.ymin, extent.ymax + margin - oy);
    viewer->SetRectangularGridGraphicValues(sx, sy, 0);
    viewer->SetRectangularGridValues(-ox, -oy, step, step, 0);
    viewer->SetGridEcho(Standard_False);
    return step;
}

// --- Model update -----------------------------------------------------------

void QtOcDocumentWidget::onModelsUpdated(QtOcObjectModel* objModel, QtOcActionModel* actModel,
                                         QSettings* state) {
    // Takes over a freshly loaded model in a fixed order: shape maps, selection model, trees,
    // shapes into the views, then the stored view state, and last grid, box and camera, which
    // depend on what is displayed. Each of the three pointers may be null.
    m_state = state;
    if (objModel != m_objModel) {
        m_objModel = objModel;
        // A model that came only now (or another one) is listened to from
        // here on; the old one no longer.
        connectObjectModel();
    }
    qtocLog(tr("DocumentWidget: %1 -> Objekte aktualisiert").arg(m_index), QtOcLogger::Info,
            QtInfoMsg);
    m_actModel = actModel;
    qtocLog(tr("DocumentWidget: %1 -> Einwirkungen aktualisiert").arg(m_index), QtOcLogger::Info,
            QtInfoMsg);

    // Rows of an earlier fill are gone: nothing may keep them.
    m_shapes.clear();
    m_shapeItems.clear();
    m_selectedItems.clear();
    m_selectedSet.clear();
    m_itemsToDisplay.clear();
    m_itemsToErase.clear();
    const QModelIndex root = m_objModel ? m_objModel->invisibleRootItem()->index() : QModelIndex();
    collectShapes(root);

    if (!m_infoModel)
        m_infoModel = new QtOcInfoModel(this);
    else
        m_infoModel->resetInfo();

    if (m_objModel) {
        // A selection model works for one item model only, so another model needs a new one; for
        // the same model it is kept and just emptied.
        if (!m_selectionModel || m_selectionModel->model() != m_objModel) {
            // The selection model lives as long as its model.
            m_selectionModel = new QItemSelectionModel(m_objModel, m_objModel);
        } else {
            m_selectionModel->clear();
        }
    }

    // The tree's texts and tool tips are item changes that show or hide
    // nothing: the slot that turns check states into views stays out.
    disconnectObjectModel();
    m_objectTree->onModelUpdated(m_objModel, state);
    connectObjectModel();
    // Has to follow the tree's update: setting a model on a Qt view gives it a fresh selection
    // model, and the view refuses one that belongs to a different model.
    if (m_selectionModel) m_objectTree->setSelectionModel(m_selectionModel);

    m_actionTree->setModel(m_actModel);
    const int actionRows = m_actModel ? m_actModel->rowCount() : 0;
    // The action tab shows only from two rows up. removeTab() takes the page out without deleting
    // it, so the same page can be inserted again when a later model has more rows.
    if (actionRows <= 1) {
        if (ui->treeTabs->count() > 1) ui->treeTabs->removeTab(1);
    } else if (ui->treeTabs->count() < 2) {
        ui->treeTabs->insertTab(1, ui->actionTab, tr("Einwirkungen"));
    }

    addShapesToViews(root);

    // Must come after the shapes are in the views and before the camera test below, which decides
    // between a restored camera and a fit.
    if (!m_state)
        qtocLog(tr("Dokument-Widget %1 wurde keine Zustands-Datei zugewiesen. Zustaende werden "
                   "nicht gespeichert")
                    .arg(m_index),
                QtOcLogger::Warnung, QtWarningMsg);
    else
        restoreViewState();

    m_defaultView->setUseTextures(documentSetting(m_index, "DEFAULT_VIEW/Use_Textures").toBool());

    QtOcModelExtent extent;
    if (m_objModel) m_objModel->computeExtent(extent);
    m_gridSpacing = computeGrid(extent);
    const bool grid = documentSetting(m_index, "DEFAULT_VIEW/Grid").toBool();
    // Sent even for an empty model, with spacing 0, so the display does not keep the previous
    // model's value.
    emit gridChanged(m_gridSpacing, grid ? 1.0 : 0.0);
    m_boundingBox = extentToBox(extent);
    m_defaultView->applyTrihedronSettings();

    if (!hasUsableCamera())
        fitAllWithMargin(m_defaultView->context(), m_defaultView->view(),
                         documentSetting(m_index, "DEFAULT_VIEW/Margin").toInt() / 100.0, true);
    else if (!m_defaultView->view().IsNull() && !m_defaultView->view()->Window().IsNull())
        // The restored camera is drawn; a fit would have drawn its own.
        m_defaultView->view()->Redraw();
    // Whichever camera won, restored or fitted, becomes the view's saved default, and the signal
    // after it brings the followers up to date.
    m_defaultView->saveDefaultView();
    emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
}
