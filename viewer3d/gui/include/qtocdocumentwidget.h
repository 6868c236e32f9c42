// The page of one document tab: a side bar with the overview of all
// objects, the object and action trees and the property table, beside the
// interactive default view. It puts the document's shapes into both views,
// keeps one selection across tree and view, turns check states into shown
// and hidden subtrees and carries the object menu.
#pragma once
#include "qtocobjecttree.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <Bnd_Box.hxx>
#include <V3d_View.hxx>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QPoint>
#include <QSet>
#include <QVector>
#include <QWidget>

class QMenu;
class QSettings;
class QSplitter;
class QStandardItem;
class QItemSelectionModel;
class QTabWidget;
class QTreeView;
class QtOcActionModel;
class QtOcClipPlaneDialog;
class QtOcDefaultViewWidget;
class QtOcInfoModel;
class QtOcObjectModel;
class QtOcOverViewWidget;
class QtOcViewManager;
struct QtOcModelExtent;

namespace Ui {
class QtOcDocumentWidget;
}

// The clock a document widget reads the time from.
using QtOcStateClock = QDateTime (*)();

class QtOcDocumentWidget : public QWidget {
    Q_OBJECT
  public:
    QtOcDocumentWidget(int index, QtOcObjectModel* objModel, QWidget* parent = nullptr);
    ~QtOcDocumentWidget() override;

    QSize sizeHint() const override;

    int documentIndex() const { return m_index; }
    QtOcObjectTree* objectTree() const { return m_objectTree; }
    QTreeView* actionTree() const { return m_actionTree; }
    QTreeView* infoTree() const;
    QTabWidget* treeTabs() const;
    QtOcDefaultViewWidget* defaultView() const { return m_defaultView; }
    QtOcOverViewWidget* overview() const { return m_overview; }
    QSplitter* centralSplitter() const;
    QSplitter* leftSplitter() const;
    QtOcObjectModel* objectModel() const { return m_objModel; }
    QtOcInfoModel* infoModel() const { return m_infoModel; }
    QItemSelectionModel* selectionModel() const { return m_selectionModel; }
    QtOcViewManager* viewManager() const { return m_viewManager; }
    QtOcClipPlaneDialog* clipPlaneDialog() const { return m_clipPlaneDialog; }
    const QVector<QStandardItem*>& selectedItems() const { return m_selectedItems; }
    const QMap<QStandardItem*, Handle(AIS_Shape)>& shapes() const { return m_shapes; }
    const Bnd_Box& boundingBox() const { return m_boundingBox; }
    double gridSpacing() const { return m_gridSpacing; }
    // The overview's copies of the document's shapes.
    const QVector<Handle(AIS_Shape)>& overviewShapes() const { return m_overviewShapes; }

    // Stores the splitter states in the registry settings.
    void saveSplitterStates();
    // Before a reload: the document's shapes leave both views (no redraw)
    // and nothing keeps a row the reload takes away.
    void removeDisplayedObjects();

    // The model into the views.
    void collectShapes(const QModelIndex& parent);
    void addShapesToViews(const QModelIndex& parent);
    Bnd_Box extentToBox(const QtOcModelExtent& extent) const;
    // The spacing of the default viewer's rectangular grid, which it sets
    // up; 0 without a viewer or for an empty extent.
    double computeGrid(const QtOcModelExtent& extent);

    // Walks over the object tree; modes as the check, selection and
    // expansion commands need them.
    void applyToDescendants(const QModelIndex& index, int mode);
    void updateParentCheckState(const QModelIndex& index, int mode);
    void applyToAncestors(const QModelIndex& index, int mode);
    QStandardItem* findNamedAncestor(QStandardItem* item) const;
    double itemTransparency(QStandardItem* item) const;
    void setItemTransparency(QStandardItem* item, double value);
    void changeItemTransparency(QStandardItem* item, double delta);
    void setItemDisplayMode(QStandardItem* item, int mode);
    void setItemDisplayed(QStandardItem* item, bool displayed);

    // The state file: per-object states and the default view's camera;
    // direction 0 writes, 1 reads, for every row below parent.
    void transferItemStates(const QModelIndex& parent, int direction);
    // Whether the state file holds a camera the view can take: finite
    // values, eye and centre apart, an up direction off the line of sight
    // and a positive scale. Without one the view is fitted.
    bool hasUsableCamera() const;

    // The one routine that sets the selection in tree, view and table.
    void applyTreeSelection(QVector<QStandardItem*> selection, QVector<QStandardItem*> deselection);

    // The object menu for the tree's selection, null when nothing is
    // selected; onMainMenuRequested runs it.
    QMenu* createObjectMenu();
    void setSelectionCheckState(int mode);
    void setSelectionDisplayMode(int mode);
    void changeSelectionTransparency(double delta);
    // The clock of saveViewState's 100-ms rule (tests set one that stands
    // still).
    static QtOcStateClock stateClock;

  signals:
    void selectionRefreshed();
    void gridChanged(double x, double y);

  public slots:
    // The object states and the camera into the state file; false when
    // skipped (no state file, or within 100 ms of the last save).
    bool saveViewState();
    // Reads them back; true when the state file held any key.
    bool restoreViewState();
    void onSettingsChanged();
    void onLeftSplitterMoved(int pos, int index);
    void onModelsUpdated(QtOcObjectModel* objModel, QtOcActionModel* actModel = nullptr,
                         QSettings* state = nullptr);
    void onObjectModelDataChanged(QModelIndex topLeft, QModelIndex lowRight, QVector<int> roles);
    void onTreeSelectionChanged(QVector<QStandardItem*> selection,
                                QVector<QStandardItem*> deselection);
    void onTreeMenuRequested(QPoint pos);
    void onViewSelectionChanged(opencascade::handle<AIS_InteractiveContext> theCtx,
                                opencascade::handle<V3d_View> theView);
    void onViewMenuRequested(QPoint pos);
    void onSelectionRefreshed();
    void onMainMenuRequested(QPoint pos);
    void onClipPlanesToggled(bool toggled);
    void onHideClipPlanes();
    void onViewManagerToggled(bool toggled);
    void onHideViewManager();
    void takeScreenshot(QString fileName);
    void takeScreenshot(QString fileName, int width, int height);
    void onToggleTrihedron(bool toggle);
    void onToggleGrid(bool toggle);
    void onResetViews();
    void onFitViews();
    void onDisplayAll();

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void connectObjectModel();
    void disconnectObjectModel();
    void redraw();
    // Shows or erases a row's subtree after its check state changed, and
    // updates its ancestors' check states.
    void applyCheckState(QStandardItem* item);
    void transferRows(QStandardItem* parent, int direction, const QSet<int>& ids);
    // The ids that key per-object states: positive and unique in the model.
    QSet<int> stateIds() const;
    bool restoreCamera();
    void descendantsQuietly(const QModelIndex& index, int mode);
    bool hasGeometry(QStandardItem* item) const;
    Handle(AIS_Shape) shapeOf(QStandardItem* item) const;
    bool isSelected(QStandardItem* item) const { return m_selectedSet.contains(item); }
    void appendSelected(QStandardItem* item);
    void removeSelected(QStandardItem* item);

    Ui::QtOcDocumentWidget* ui;
    int m_index;
    QtOcObjectModel* m_objModel;
    QtOcActionModel* m_actModel = nullptr;
    QtOcInfoModel* m_infoModel = nullptr;
    QSettings* m_state = nullptr;
    QDateTime m_lastStateSave;
    QtOcDefaultViewWidget* m_defaultView = nullptr;
    QtOcOverViewWidget* m_overview = nullptr;
    QtOcObjectTree* m_objectTree = nullptr;
    QTreeView* m_actionTree = nullptr;
    QItemSelectionModel* m_selectionModel = nullptr;
    QVector<QStandardItem*> m_selectedItems;
    QVector<QStandardItem*> m_itemsToDisplay;
    QVector<QStandardItem*> m_itemsToErase;
    QMap<QStandardItem*, Handle(AIS_Shape)> m_shapes;
    Bnd_Box m_boundingBox;
    double m_gridSpacing = 0;
    QtOcViewManager* m_viewManager = nullptr;
    QtOcClipPlaneDialog* m_clipPlaneDialog = nullptr;
    bool m_firstShow = true;
    bool m_settingsApplied = false;
    // Set while a command changes many check states: one redraw at its end.
    bool m_batch = false;

    // Indexes beside the lists above, so that a tab of many thousand
    // objects answers "is it selected" and "whose shape is this" at once.
    QSet<QStandardItem*> m_selectedSet;
    QHash<const AIS_Shape*, QStandardItem*> m_shapeItems;
    QVector<Handle(AIS_Shape)> m_overviewShapes;
    QMetaObject::Connection m_dataChangedConnection;
};
