// The walks of a document tab over its object tree, the one selection of
// tree and view, the object menu and the check states that show and hide
// subtrees.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtoclogger.h"
#include "qtocmodels.h"
#include "qtocobjecttree.h"
#include "qtocsmallwidgets.h"
#include "ui_QtOcDocumentWidget.h"

#include <SelectMgr_EntityOwner.hxx>
#include <SelectMgr_SelectableObject.hxx>
#include <SelectMgr_Selection.hxx>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QWidgetAction>

#include <cmath>

namespace {

// Keeps the object tree, the shapes in the 3D context and the tab's own selection list in step.
// Selection changes from either side end in applyTreeSelection, which rebuilds all three and then
// emits selectionRefreshed. A check change passes through onObjectModelDataChanged to
// applyCheckState, which corrects the parents, spreads the state down and shows or erases the
// shapes. m_shapes leads from row to shape and m_shapeItems back from shape to row. The walks do
// not draw: callers redraw once at the end, and m_batch holds that back while many rows change.
int checkStateOf(const QStandardItem* item) {
    bool ok = false;
    const int state = item->data(Qt::CheckStateRole).toInt(&ok);
    return ok ? state : 0;
}

// Rows that fail this test are climbed past by findNamedAncestor, so picking a shape whose row
// reads "ID 12" selects the named row above it.
bool isNamedText(const QString& text) {
    return !text.isEmpty() && !text.startsWith(QLatin1String("ID"));
}

} // namespace

Handle(AIS_Shape) QtOcDocumentWidget::shapeOf(QStandardItem* item) const {
    return m_shapes.value(item);
}

// Tests both the display object and the shape inside it. After a true the callers use shapeOf
// without a further null test.
bool QtOcDocumentWidget::hasGeometry(QStandardItem* item) const {
    Handle(AIS_Shape) shape = shapeOf(item);
    return !shape.IsNull() && !shape->Shape().IsNull();
}

// The set answers quickly whether an item is selected, the list keeps the order; both must change
// together.
void QtOcDocumentWidget::appendSelected(QStandardItem* item) {
    if (m_selectedSet.contains(item)) return;
    m_selectedSet.insert(item);
    m_selectedItems.append(item);
}

void QtOcDocumentWidget::removeSelected(QStandardItem* item) {
    if (!m_selectedSet.remove(item)) return;
    // Removes every entry, not just one, because applyTreeSelection may list an item twice.
    m_selectedItems.removeAll(item);
}

// --- Walks --------------------------------------------------------------

void QtOcDocumentWidget::applyToDescendants(const QModelIndex& index, int mode) {
    if (!m_objModel) return;
    // The invisible root has an invalid index, so an invalid index stands for the whole tree.
    QStandardItem* parent =
        index.isValid() ? m_objModel->itemFromIndex(index) : m_objModel->invisibleRootItem();
    if (!parent) return;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row, 0);
        if (!child) continue;
        // Mode 0 checks, 1 unchecks, 2 selects and 3 deselects. Only descendants are touched, so
        // callers handle the starting row themselves.
        switch (mode) {
        case 0:
            child->setCheckState(Qt::Checked);
            // Only queued here: applyCheckState empties the queue before the walk and shows its
            // shapes afterwards.
            m_itemsToDisplay.append(child);
            break;
        case 1:
            child->setCheckState(Qt::Unchecked);
            m_itemsToErase.append(child);
            break;
        case 2:
            appendSelected(child);
            break;
        case 3:
            removeSelected(child);
            break;
        default:
            break;
        }
        if (child->hasChildren()) applyToDescendants(child->index(), mode);
    }
}

void QtOcDocumentWidget::updateParentCheckState(const QModelIndex& index, int mode) {
    if (!m_objModel) return;
    QStandardItem* item = m_objModel->itemFromIndex(index);
    // Reaching the invisible root ends the climb; it has no state of its own.
    if (!item || item == m_objModel->invisibleRootItem()) return;
    switch (mode) {
    case 0: {
        bool all = true;
        // Children with 2, 2 and 0 make the parent partially checked, and so does a child that is
        // itself only partial. The loop stops at the first such child.
        for (int row = 0; row < item->rowCount() && all; ++row)
            if (QStandardItem* child = item->child(row, 0)) all = checkStateOf(child) == 2;
        item->setCheckState(all ? Qt::Checked : Qt::PartiallyChecked);
        break;
    }
    case 1: {
        bool none = true;
        for (int row = 0; row < item->rowCount() && none; ++row)
            if (QStandardItem* child = item->child(row, 0)) {
                const int state = checkStateOf(child);
                // A partial child (1) still has something shown below it, so it keeps the parent
                // from becoming unchecked.
                none = state != 1 && state != 2;
            }
        item->setCheckState(none ? Qt::Unchecked : Qt::PartiallyChecked);
        break;
    }
    case 2: {
        // Saves the scan of the children only; the climb below still goes on.
        if (isSelected(item)) break;
        // From the last child: a selection that grows in row order finds
        // the missing one at once.
        bool all = true;
        for (int row = item->rowCount() - 1; row >= 0 && all; --row)
            if (QStandardItem* child = item->child(row, 0)) all = isSelected(child);
        if (all) appendSelected(item);
        break;
    }
    default:
        break;
    }
    // The climb comes after this row is settled, because the parent's result depends on it.
    if (QStandardItem* parent = item->parent())
        if (parent != m_objModel->invisibleRootItem())
            updateParentCheckState(parent->index(), mode);
}

void QtOcDocumentWidget::applyToAncestors(const QModelIndex& index, int mode) {
    // The walk begins with the given row itself, not with its parent, and ends at the invalid
    // index above the top rows.
    if (!m_objModel || !index.isValid()) return;
    QStandardItem* item = m_objModel->itemFromIndex(index);
    if (!item || item == m_objModel->invisibleRootItem()) return;
    if (mode == 1) {
        // A row without children has nothing to open; an open one stays so.
        // (Each expand lays the tree out anew.)
        if (item->hasChildren() && !m_objectTree->isExpanded(index)) m_objectTree->expand(index);
    } else if (mode == 2)
        removeSelected(item);
    applyToAncestors(index.parent(), mode);
}

// Returns the item itself when it has a name. A null item gives null, so callers may pass on the
// result of a failed look-up.
QStandardItem* QtOcDocumentWidget::findNamedAncestor(QStandardItem* item) const {
    while (item) {
        if (isNamedText(item->data(Qt::DisplayRole).toString())) return item;
        QStandardItem* parent = item->parent();
        if (!parent || (m_objModel && parent == m_objModel->invisibleRootItem())) return nullptr;
        item = parent;
    }
    return nullptr;
}

double QtOcDocumentWidget::itemTransparency(QStandardItem* item) const {
    if (!item) return -1;
    double r = hasGeometry(item) ? shapeOf(item)->Transparency() : -1;
    for (int row = 0; row < item->rowCount(); ++row)
        r = itemTransparency(item->child(row, 0));
    return r;
}

void QtOcDocumentWidget::setItemTransparency(QStandardItem* item, double value) {
    if (!item) return;
    if (hasGeometry(item)) shapeOf(item)->SetTransparency(value);
    // A missing child comes as null and is caught by the test at the top. Nothing is drawn here;
    // the callers redraw.
    for (int row = 0; row < item->rowCount(); ++row)
        setItemTransparency(item->child(row, 0), value);
}

void QtOcDocumentWidget::changeItemTransparency(QStandardItem* item, double delta) {
    if (!item) return;
    if (hasGeometry(item)) {
        Handle(AIS_Shape) shape = shapeOf(item);
        // Each shape moves from its own value, so differences survive: 0.2 and 0.5 become 0.25 and
        // 0.55 with a step of 0.05. At the limits they are cut: 0.93 gives 0.95, not 0.98.
        double t = shape->Transparency() + delta;
        // Never fully invisible this way.
        if (t >= 0.95) t = 0.95;
        if (t <= 0) t = 0;
        shape->SetTransparency(t);
    }
    for (int row = 0; row < item->rowCount(); ++row)
        changeItemTransparency(item->child(row, 0), delta);
}

void QtOcDocumentWidget::setItemDisplayMode(QStandardItem* item, int mode) {
    if (!item) return;
    if (hasGeometry(item)) {
        // Any number other than 0 and 1 changes nothing, so an unknown mode from a state file has
        // no effect.
        if (mode == 0)
            m_defaultView->context()->SetDisplayMode(shapeOf(item), AIS_Shaded, Standard_False);
        else if (mode == 1)
            m_defaultView->context()->SetDisplayMode(shapeOf(item), AIS_WireFrame, Standard_False);
    }
    for (int row = 0; row < item->rowCount(); ++row)
        setItemDisplayMode(item->child(row, 0), mode);
}

// Works on the shapes alone; the check marks in the tree stay as they are.
void QtOcDocumentWidget::setItemDisplayed(QStandardItem* item, bool displayed) {
    if (!item) return;
    if (hasGeometry(item)) {
        if (displayed)
            m_defaultView->context()->Display(shapeOf(item), Standard_False);
        else
            m_defaultView->context()->Erase(shapeOf(item), Standard_False);
    }
    for (int row = 0; row < item->rowCount(); ++row)
        setItemDisplayed(item->child(row, 0), displayed);
}

void QtOcDocumentWidget::onSelectionRefreshed() {
    if (!m_infoModel) return;
    // Emptied before the selection is tested, so that losing the selection also clears the pane.
    m_infoModel->resetInfo();
    if (!m_selectionModel || !m_selectionModel->hasSelection()) return;
    ui->infoTree->setModel(m_infoModel);
    // The rows first, then the spans: a span set between two appends lays
    // the table out each time.
    QVector<QPersistentModelIndex> headings;
    for (QStandardItem* item : qAsConst(m_selectedItems))
        if (!item->text().isEmpty()) headings.append(m_infoModel->addObjectInfo(item));
    for (const QPersistentModelIndex& heading : qAsConst(headings))
        ui->infoTree->setFirstColumnSpanned(heading.row(), heading.parent(), true);
    ui->infoTree->expandAll();
}

// --- Selection ------------------------------------------------------------

void QtOcDocumentWidget::onTreeSelectionChanged(QVector<QStandardItem*> selection,
                                                QVector<QStandardItem*> deselection) {
    // Only a change made in the tree moves the focus to the tab; the other callers enter at
    // applyTreeSelection.
    setFocus(Qt::OtherFocusReason);
    applyTreeSelection(selection, deselection);
}

void QtOcDocumentWidget::applyTreeSelection(QVector<QStandardItem*> selection,
                                            QVector<QStandardItem*> deselection) {
    const Handle(AIS_InteractiveContext)& context = m_defaultView->context();
    // Leaves the focus where it was. Only when no widget had it does the tree keep it.
    auto focusStep = [this] {
        QWidget* focus = QApplication::focusWidget();
        m_objectTree->setFocus(Qt::MouseFocusReason);
        if (focus) focus->setFocus(Qt::MouseFocusReason);
    };
    if (selection.isEmpty()) {
        if (m_selectionModel) m_selectionModel->clear();
        m_selectedItems.clear();
        m_selectedSet.clear();
        context->ClearSelected(Standard_True);
        focusStep();
        emit selectionRefreshed();
        return;
    }
    // The selection passed in is the complete new one, not an addition, so the list is built from
    // nothing.
    m_selectedItems.clear();
    m_selectedSet.clear();
    QStandardItem* root = m_objModel ? m_objModel->invisibleRootItem() : nullptr;
    for (QStandardItem* item : qAsConst(selection)) {
        if (!item) continue;
        // The item itself, even when a subtree listed earlier held it.
        m_selectedItems.append(item);
        m_selectedSet.insert(item);
        if (item->hasChildren()) applyToDescendants(item->index(), 2);
        QStandardItem* parent = item->parent();
        // Selecting the last missing child brings in the parent too: with A and B as its only
        // children, choosing both also lists their parent.
        if (parent && parent != root) updateParentCheckState(parent->index(), 2);
    }
    // Runs after the selection so that it wins: a deselected row leaves with its descendants, and
    // so do its ancestors, which are no longer wholly selected.
    for (QStandardItem* item : qAsConst(deselection)) {
        if (!item) continue;
        if (item->hasChildren()) applyToDescendants(item->index(), 3);
        applyToAncestors(item->index(), 2);
    }

    // Clearing and selecting would otherwise be reported as new changes in the middle of this one.
    // The earlier blocking state is put back at the end.
    const bool blocked = m_selectionModel ? m_selectionModel->blockSignals(true) : false;
    if (m_selectionModel) m_selectionModel->clear();
    context->ClearSelected(Standard_True);
    // One selection for the tree: a select per row costs a merge each.
    QItemSelection rows;
    for (QStandardItem* item : qAsConst(m_selectedItems)) {
        Handle(AIS_Shape) shape = shapeOf(item);
        // A hidden shape, or one without an owner to select, is left out of the view's selection
        // although its row stays selected.
        if (!shape.IsNull() && context->IsDisplayed(shape) && !shape->GlobalSelOwner().IsNull())
            context->AddSelect(shape->GlobalSelOwner());
        if (!item->text().isEmpty()) {
            // Rows 3, 4 and 5 in this order make one range; in the order 5, 4, 3 they make three.
            const QModelIndex index = item->index();
            // Neighbouring rows of one parent make one range.
            if (!rows.isEmpty() && rows.last().parent() == index.parent() &&
                rows.last().bottom() + 1 == index.row())
                rows.last() = QItemSelectionRange(rows.last().topLeft(), index);
            else
                rows.append(QItemSelectionRange(index, index));
            applyToAncestors(index, 1);
        }
    }
    if (m_selectionModel) m_selectionModel->select(rows, QItemSelectionModel::Select);
    // The first drawing after the single AddSelect calls, so the whole new selection appears at
    // once.
    context->HilightSelected(Standard_True);
    if (m_selectionModel) m_selectionModel->blockSignals(blocked);
    // The tree paints the selection it was not told about.
    m_objectTree->viewport()->update();
    focusStep();
    // Comes last, because onSelectionRefreshed reads the finished list and the selection model.
    emit selectionRefreshed();
}

void QtOcDocumentWidget::onViewSelectionChanged(opencascade::handle<AIS_InteractiveContext> theCtx,
                                                opencascade::handle<V3d_View> theView) {
    Q_UNUSED(theView);
    QVector<QStandardItem*> list;
    QSet<QStandardItem*> listed;
    auto itemOfObject = [this](const Handle(SelectMgr_SelectableObject) &
                               object) -> QStandardItem* {
        // Anything that is not a shape, or a shape without a row in this tab, gives null and is
        // passed over.
        Handle(AIS_InteractiveObject) io = Handle(AIS_InteractiveObject)::DownCast(object);
        if (io.IsNull() || io->Type() != AIS_KOI_Shape) return nullptr;
        Handle(AIS_Shape) shape = Handle(AIS_Shape)::DownCast(io);
        return shape.IsNull() ? nullptr : m_shapeItems.value(shape.get(), nullptr);
    };
    if (!theCtx.IsNull() && theCtx->NbSelected() > 0) {
        for (theCtx->InitSelected(); theCtx->MoreSelected(); theCtx->NextSelected()) {
            Handle(SelectMgr_EntityOwner) owner = theCtx->SelectedOwner();
            if (owner.IsNull()) continue;
            QStandardItem* named = findNamedAncestor(itemOfObject(owner->Selectable()));
            // Several picked shapes may share one named row, which must be listed only once.
            if (named && !listed.contains(named)) {
                listed.insert(named);
                list.append(named);
            }
        }
    }
    const Handle(AIS_InteractiveContext)& context = m_defaultView->context();
    if (!context.IsNull() && context->HasDetected()) {
        Handle(SelectMgr_EntityOwner) detected = context->DetectedOwner();
        if (!detected.IsNull() && !detected->Selectable().IsNull()) {
            Handle(AIS_InteractiveObject) io =
                Handle(AIS_InteractiveObject)::DownCast(detected->Selectable());
            // The object under the cursor is not selected, as after a click that took it out.
            // Other shapes of the same named row may still be selected and have listed it, so the
            // whole row is dropped.
            if (!io.IsNull() && !context->IsSelected(io)) {
                QStandardItem* named = findNamedAncestor(itemOfObject(detected->Selectable()));
                if (named && listed.contains(named)) list.removeOne(named);
            }
        }
    }
    // The list is complete, so there is no deselection to pass; an empty list clears everything.
    applyTreeSelection(list, {});
}

// --- Menu and display commands ---------------------------------------------

void QtOcDocumentWidget::setSelectionCheckState(int mode) {
    if (mode != 0 && mode != 1) return;
    const QModelIndexList indexes = m_objectTree->selectionModel()
                                        ? m_objectTree->selectionModel()->selectedIndexes()
                                        : QModelIndexList();
    // Each setData below can come back through onObjectModelDataChanged; the flag turns their many
    // redraws into the single one at the end.
    m_batch = true;
    for (const QModelIndex& index : indexes)
        if (QStandardItem* item = m_objModel->itemFromIndex(index))
            item->setData(mode == 0 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    m_batch = false;
    redraw();
}

// Does not draw; the menu entries redraw after calling it.
void QtOcDocumentWidget::setSelectionDisplayMode(int mode) {
    if (!m_objectTree->selectionModel()) return;
    for (const QModelIndex& index : m_objectTree->selectionModel()->selectedIndexes())
        setItemDisplayMode(m_objModel->itemFromIndex(index), mode);
}

void QtOcDocumentWidget::changeSelectionTransparency(double delta) {
    if (!m_objectTree->selectionModel()) return;
    for (const QModelIndex& index : m_objectTree->selectionModel()->selectedIndexes())
        changeItemTransparency(m_objModel->itemFromIndex(index), delta);
}

// Gives null when nothing is selected. Otherwise the caller has to dispose of the menu, which
// would else live as long as the tab.
QMenu* QtOcDocumentWidget::createObjectMenu() {
    if (!m_objModel || !m_objectTree->selectionModel()) return nullptr;
    const QModelIndexList indexes = m_objectTree->selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) return nullptr;

    auto* menu = new QMenu(this);
    menu->setObjectName("objectMenu");
    QAction* show = new QAction(QIcon(":/icons/icons/check_small.png"), tr("Einblenden"), menu);
    connect(show, &QAction::triggered, this, [this] { setSelectionCheckState(0); });
    QAction* hide = new QAction(QIcon(":/icons/icons/cross_small.png"), tr("Ausblenden"), menu);
    connect(hide, &QAction::triggered, this, [this] { setSelectionCheckState(1); });

    // One slider can show only one value, so it is offered for a single row; with several rows
    // only the step buttons remain.
    QStandardItem* menuItem =
        indexes.size() == 1 ? m_objModel->itemFromIndex(indexes.first()) : nullptr;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("transparencySlider");
    slider->setInvertedAppearance(true);
    // In percent, with the same upper limit of 95 as changeItemTransparency.
    slider->setRange(0, 95);
    slider->setValue(50);
    QWidgetAction* sliderAction = nullptr;
    if (menuItem) {
        const double t = itemTransparency(menuItem);
        // A negative value means that no transparency was found, and the slider stays in the
        // middle. Set before the connect below, so that opening the menu changes no shape.
        if (t >= 0) slider->setValue(int(std::lround(t * 100)));
        connect(slider, &QSlider::valueChanged, this, [this, menuItem](int value) {
            setItemTransparency(menuItem, value / 100.0);
            redraw();
        });
        sliderAction = new QWidgetAction(menu);
        sliderAction->setDefaultWidget(slider);
    } else {
        // The step buttons' code still holds the slider, so it stays alive unseen. No widget
        // action owns it in this case, so the menu has to.
        slider->setParent(menu);
        slider->hide();
    }

    auto* buttons = new QtOcTransparencyButtons(nullptr);
    auto* buttonsAction = new QWidgetAction(menu);
    buttonsAction->setDefaultWidget(buttons);
    auto afterStep = [this, menuItem, slider] {
        if (menuItem) {
            // Blocked because the slider holds whole percents: a transparency of 0.333 would come
            // back as 0.33 and be written to the shapes.
            const bool blocked = slider->blockSignals(true);
            slider->setValue(int(std::lround(itemTransparency(menuItem) * 100)));
            slider->blockSignals(blocked);
        }
        redraw();
    };
    connect(buttons->getTransparencyUpButton(), &QPushButton::clicked, this, [this, afterStep] {
        changeSelectionTransparency(0.05);
        afterStep();
    });
    connect(buttons->getTransparencyDownButton(), &QPushButton::clicked, this, [this, afterStep] {
        changeSelectionTransparency(-0.05);
        afterStep();
    });

    auto* look = new QPushButton(tr("Darstellung"));
    look->setObjectName("displayModeButton");
    auto* modes = new QMenu(look);
    QAction* shaded = modes->addAction(QIcon(":/icons/icons/shaded.png"), tr("Solide Ansicht"));
    connect(shaded, &QAction::triggered, this, [this] {
        setSelectionDisplayMode(0);
        redraw();
    });
    QAction* wire = modes->addAction(QIcon(":/icons/icons/wireframe.png"), tr("Draht-Ansicht"));
    connect(wire, &QAction::triggered, this, [this] {
        setSelectionDisplayMode(1);
        redraw();
    });
    look->setMenu(modes);
    auto* lookAction = new QWidgetAction(menu);
    lookAction->setDefaultWidget(look);

    menu->addAction(show);
    menu->addAction(hide);
    if (sliderAction) menu->addAction(sliderAction);
    menu->addAction(buttonsAction);
    menu->addAction(lookAction);
    return menu;
}

void QtOcDocumentWidget::onMainMenuRequested(QPoint pos) {
    QMenu* menu = createObjectMenu();
    if (!menu) return;
    // Returns only when the menu has closed, so it can be given up right after; the position is in
    // screen coordinates.
    menu->exec(pos);
    menu->deleteLater();
}

void QtOcDocumentWidget::onTreeMenuRequested(QPoint pos) {
    // A click beside the rows opens no menu, even when something is selected.
    if (!m_objectTree->indexAt(pos).isValid()) return;
    onMainMenuRequested(m_objectTree->viewport()->mapToGlobal(pos));
}

void QtOcDocumentWidget::onViewMenuRequested(QPoint pos) {
    // The entries still act on the rows selected in the tree, which picks in the view have brought
    // in line.
    onMainMenuRequested(m_defaultView->mapToGlobal(pos));
}

void QtOcDocumentWidget::descendantsQuietly(const QModelIndex& index, int mode) {
    // The subtree's check states reach the tree once, not row by row (this
    // slot is not listening meanwhile anyway).
    const bool blocked = m_objModel->blockSignals(true);
    applyToDescendants(index, mode);
    m_objModel->blockSignals(blocked);
    // With the signals blocked the tree was told of no change, so it has to be repainted by hand.
    m_objectTree->viewport()->update();
}

// Expects the model's signals to be disconnected, as both callers do, since it changes the check
// states of other rows.
void QtOcDocumentWidget::applyCheckState(QStandardItem* item) {
    if (!item || !m_objModel) return;
    const QModelIndex index = item->index();
    const QModelIndex parent = index.parent();
    const Handle(AIS_InteractiveContext)& context = m_defaultView->context();
    const int state = checkStateOf(item);
    // A partial state is the result of the children's states and is not passed on; only checked
    // and unchecked spread.
    if (state == Qt::Checked) {
        m_itemsToDisplay.clear();
        // The walk adds descendants only, so the row itself has to be put in first.
        m_itemsToDisplay.append(item);
        if (parent.isValid()) updateParentCheckState(parent, 0);
        descendantsQuietly(index, 0);
        for (QStandardItem* shown : qAsConst(m_itemsToDisplay))
            if (hasGeometry(shown)) context->Display(shapeOf(shown), Standard_False);
    } else if (state == Qt::Unchecked) {
        m_itemsToErase.clear();
        m_itemsToErase.append(item);
        if (parent.isValid()) updateParentCheckState(parent, 1);
        descendantsQuietly(index, 1);
        for (QStandardItem* erased : qAsConst(m_itemsToErase))
            if (hasGeometry(erased)) context->Erase(shapeOf(erased), Standard_False);
    }
}

void QtOcDocumentWidget::onObjectModelDataChanged(QModelIndex topLeft, QModelIndex lowRight,
                                                  QVector<int> roles) {
    Q_UNUSED(lowRight);
    qtocLog(tr("Modell-Daten des Objektmodels %1 geändert").arg(m_index), QtOcLogger::Info,
            QtInfoMsg);
    // applyCheckState changes parents and children, and each of these changes would otherwise call
    // this slot again.
    disconnectObjectModel();
    QStandardItem* item = m_objModel ? m_objModel->itemFromIndex(topLeft) : nullptr;
    for (int role : qAsConst(roles))
        if (role == Qt::CheckStateRole && item) applyCheckState(item);
    if (!m_batch) redraw();
    connectObjectModel();
}

void QtOcDocumentWidget::onDisplayAll() {
    m_batch = true;
    // Sets the check marks only; displayAll below brings the shapes into view, followed by one
    // redraw.
    if (m_objModel) applyToDescendants(m_objModel->invisibleRootItem()->index(), 0);
    m_batch = false;
    if (m_defaultView) {
        m_defaultView->displayAll();
        redraw();
    }
}
