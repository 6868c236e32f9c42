// The tree of a document's objects on the tab's "Objekte" page: a check box
// per object (shown or not), "ID: n" texts for unnamed objects or their
// rows hidden, small trees expanded whole. Selection changes and context
// menu requests go to the document widget, which does the work.
#pragma once
#include <QPoint>
#include <QTreeView>
#include <QVector>

class QSettings;
class QStandardItem;
class QtOcObjectModel;

class QtOcObjectTree : public QTreeView {
    Q_OBJECT
  public:
    explicit QtOcObjectTree(QWidget* parent = nullptr);

    QtOcObjectModel* objectModel() const { return m_model; }
    int namedItemCount() const { return m_namedItemCount; }
    int documentIndex() const { return m_documentIndex; }
    void setDocumentIndex(int index) { m_documentIndex = index; }

    // Tool tips, "ID: n" texts or hidden rows for every row below parent;
    // named rows are counted. Mode 0 is the tree's own pass.
    void prepareItems(int mode, const QModelIndex& parent);

  signals:
    // The whole current selection, and the current item when a
    // control-click took it out of the selection.
    void treeSelectionChanged(QVector<QStandardItem*> selection,
                              QVector<QStandardItem*> deselection);
    // A right click, in viewport coordinates.
    void treeMenuRequested(QPoint pos);

  public slots:
    // Shows the model anew; the state file is not read here.
    void onModelUpdated(QtOcObjectModel* obj, QSettings* state = nullptr);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    QtOcObjectModel* m_model = nullptr;
    int m_namedItemCount = 0;
    int m_documentIndex = -1;
};
