#include "qtocdocumentwidget.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtocmodels.h"
#include "qtocsettings.h"
#include "viewerhelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

QtOcDocumentWidget::QtOcDocumentWidget(int documentIndex, QtOcObjectModel* objectModel,
                                       QWidget* parent)
    : QWidget(parent), m_documentIndex(documentIndex), m_objectModel(objectModel) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("Central_Splitter");
    m_tree = new QTreeView(m_splitter);
    m_tree->setObjectName("ObjectTree");
    m_tree->setHeaderHidden(true);
    m_view = new QtOcDefaultViewWidget(m_splitter);
    m_view->setDocumentIndex(documentIndex);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({250, 750});
    layout->addWidget(m_splitter);
    if (m_objectModel) {
        connect(m_objectModel, &QStandardItemModel::itemChanged, this,
                &QtOcDocumentWidget::onItemChanged);
        m_tree->setModel(m_objectModel);
    }
    QSettings* registry = QtOcInitHandler::instance()->settings()->registrySettings();
    if (registry && registry->contains("GUI/Central_Splitter"))
        m_splitter->restoreState(registry->value("GUI/Central_Splitter").toByteArray());
}

void QtOcDocumentWidget::saveViewState() {
    const auto& documents = QtOcInitHandler::instance()->documents();
    if (m_documentIndex < 0 || m_documentIndex >= int(documents.size())) return;
    documents[size_t(m_documentIndex)]->getStateSettings()->sync();
}

void QtOcDocumentWidget::saveSplitterStates() {
    QSettings* registry = QtOcInitHandler::instance()->settings()->registrySettings();
    if (!registry) return;
    registry->setValue("GUI/Central_Splitter", m_splitter->saveState());
    registry->sync();
}

namespace {

// The view's own objects (view cube, origin trihedron) stay shown.
void removeShapes(const Handle(AIS_InteractiveContext) & context, const QStandardItem* parent) {
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row, 0);
        if (!item) continue;
        Handle(AIS_Shape) shape = itemShape(item);
        if (!shape.IsNull() && context->IsDisplayed(shape)) context->Remove(shape, Standard_False);
        if (item->hasChildren()) removeShapes(context, item);
    }
}

} // namespace

void QtOcDocumentWidget::removeDisplayedObjects() {
    if (m_objectModel) removeShapes(m_view->context(), m_objectModel->invisibleRootItem());
    // The tree must not read rows the load removes behind its back.
    m_tree->setModel(nullptr);
}

void QtOcDocumentWidget::showShapes(QStandardItem* parent, bool checkAll) {
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* item = parent->child(row, 0);
        if (!item) continue;
        if (checkAll && item->isCheckable()) item->setCheckState(Qt::Checked);
        Handle(AIS_Shape) shape = itemShape(item);
        // An object without geometry has nothing to show.
        if (!shape.IsNull() && !shape->Shape().IsNull() && item->checkState() == Qt::Checked &&
            !m_view->context()->IsDisplayed(shape))
            m_view->addSelectable(shape);
        if (item->hasChildren()) showShapes(item, checkAll);
    }
}

void QtOcDocumentWidget::onModelsUpdated(QtOcObjectModel* objectModel, QtOcActionModel*,
                                         QSettings*) {
    if (objectModel && objectModel != m_objectModel) {
        if (m_objectModel) disconnect(m_objectModel, nullptr, this, nullptr);
        m_objectModel = objectModel;
        connect(m_objectModel, &QStandardItemModel::itemChanged, this,
                &QtOcDocumentWidget::onItemChanged);
    }
    m_tree->setModel(m_objectModel);
    if (!m_objectModel) return;
    m_tree->expandAll();
    // The item changes of checking run with the model's signals blocked
    // during a load: the shapes are shown here, not through onItemChanged.
    const bool blocked = m_objectModel->blockSignals(true);
    showShapes(m_objectModel->invisibleRootItem(), false);
    m_objectModel->blockSignals(blocked);
    if (m_settingsApplied) onFitViews();
}

void QtOcDocumentWidget::onItemChanged(QStandardItem* item) {
    Handle(AIS_Shape) shape = itemShape(item);
    if (shape.IsNull() || shape->Shape().IsNull()) return;
    if (item->checkState() == Qt::Checked) {
        if (!m_view->context()->IsDisplayed(shape)) m_view->addSelectable(shape);
    } else {
        m_view->context()->Erase(shape, Standard_True);
    }
}

void QtOcDocumentWidget::onDisplayAll() {
    if (!m_objectModel) return;
    const bool blocked = m_objectModel->blockSignals(true);
    showShapes(m_objectModel->invisibleRootItem(), true);
    m_objectModel->blockSignals(blocked);
    // The tree repaints the checks it was not told about.
    m_tree->viewport()->update();
    m_view->view()->Redraw();
}

void QtOcDocumentWidget::onFitViews() {
    const int margin = QtOcInitHandler::instance()
                           ->settings()
                           ->getValue(m_documentIndex, "DEFAULT_VIEW/Margin")
                           .toInt();
    fitAllWithMargin(m_view->context(), m_view->view(), margin / 100.0, true);
}

void QtOcDocumentWidget::onSettingsChanged() {
    m_view->applySettings();
    m_settingsApplied = true;
}

void QtOcDocumentWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The view takes its settings once it has a window to draw into, after
    // the window has come up: they are slow to apply with software OpenGL.
    if (!m_settingsApplied)
        QTimer::singleShot(0, this, [this] {
            if (!m_settingsApplied) onSettingsChanged();
        });
}
