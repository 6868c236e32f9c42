/*
 * Shows an object model as a tree: each new model gets tool tips, its unnamed rows are labelled or
 * hidden, and small models are expanded. onModelUpdated stores the model, attaches it and then
 * lets prepareItems walk it, which also counts the named rows for the expand decision. Selection
 * changes and context menu requests leave as signals, translated from indexes to items where
 * needed.
 */
#include "qtocobjecttree.h"
#include "qtocinithandler.h"
#include "qtocmodels.h"
#include "qtocsettings.h"

#include <QContextMenuEvent>

QtOcObjectTree::QtOcObjectTree(QWidget* parent) : QTreeView(nullptr) {
    // The form's layout adopts the tree.
    Q_UNUSED(parent);
    setFocusPolicy(Qt::NoFocus);
}

void QtOcObjectTree::onModelUpdated(QtOcObjectModel* obj, QSettings* state) {
    Q_UNUSED(state);
    reset();
    // Set before setModel, which can call selectionChanged, and that reads m_model. prepareItems
    // has to follow setModel, since rows can be hidden only in a model the view already shows.
    m_model = obj;
    setModel(obj);
    m_namedItemCount = 0;
    if (!obj) return;
    prepareItems(0, obj->invisibleRootItem()->index());
    const int expandUnder =
        QtOcInitHandler::instance()->settings()->getValue(-1, "TREEVIEW/Expand_Under").toInt();
    // With a limit of 50, a model of 50 named rows opens expanded and one of 51 stays collapsed.
    if (m_namedItemCount <= expandUnder) expandAll();
}

// The invisible root has an invalid index, which is mapped back to it here. showIds is -1 until an
// unnamed row needs the setting, and each recursion starts again at -1. Children of hidden rows
// are still visited and counted.
void QtOcObjectTree::prepareItems(int mode, const QModelIndex& parent) {
    if (!m_model) return;
    QStandardItem* parentItem =
        parent.isValid() ? m_model->itemFromIndex(parent) : m_model->invisibleRootItem();
    if (!parentItem) return;
    // Read once per pass: a model has tens of thousands of rows.
    int showIds = -1;
    for (int row = 0; row < parentItem->rowCount(); ++row) {
        QStandardItem* item = parentItem->child(row, 0);
        if (!item) continue;
        const QString description = item->data(QTOCROLE::Description).toString();
        const QString text = item->text();
        item->setData(description.isEmpty() ? text : description, Qt::ToolTipRole);
        if (mode == 0) {
            if (text.isEmpty()) {
                if (showIds < 0)
                    showIds = QtOcInitHandler::instance()
                                  ->settings()
                                  ->getValue(-1, "EXTRAVIEW/Enabled")
                                  .toBool();
                if (showIds)
                    item->setText(QStringLiteral("ID: %1").arg(item->data(QTOCROLE::Id).toInt()));
                else
                    setRowHidden(row, parent, true);
            } else {
                ++m_namedItemCount;
            }
        }
        if (item->hasChildren()) prepareItems(mode, item->index());
    }
}

void QtOcObjectTree::contextMenuEvent(QContextMenuEvent* event) {
    emit treeMenuRequested(event->pos());
}

// Sends the whole selection, not the change. Deselected items are reported only if still current:
// with A and B selected, Ctrl+click on B sends A as selected and B as deselected.
void QtOcObjectTree::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    Q_UNUSED(selected);
    QVector<QStandardItem*> selection, deselection;
    if (m_model) {
        for (const QModelIndex& index : selectedIndexes())
            if (QStandardItem* item = m_model->itemFromIndex(index)) selection.append(item);
        const QModelIndex current = currentIndex();
        for (const QModelIndex& index : deselected.indexes())
            if (index == current)
                if (QStandardItem* item = m_model->itemFromIndex(index)) deselection.append(item);
    }
    emit treeSelectionChanged(selection, deselection);
}
