// The widget of one document tab: the document's object tree, checkable
// per object, beside its default view, which shows the shape of every
// checked object. Unchecking an object erases its shape from the view.
#pragma once
#include <QWidget>

class QSettings;
class QSplitter;
class QStandardItem;
class QTreeView;
class QtOcActionModel;
class QtOcDefaultViewWidget;
class QtOcObjectModel;

class QtOcDocumentWidget : public QWidget {
    Q_OBJECT
  public:
    QtOcDocumentWidget(int documentIndex, QtOcObjectModel* objectModel, QWidget* parent = nullptr);

    int documentIndex() const { return m_documentIndex; }
    QTreeView* objectTree() const { return m_tree; }
    QtOcDefaultViewWidget* defaultView() const { return m_view; }
    QSplitter* centralSplitter() const { return m_splitter; }

    // Writes the document's state file to disk.
    void saveViewState();
    // Stores the splitter's state as "GUI/Central_Splitter" in the registry
    // settings.
    void saveSplitterStates();
    // Before a reload: every shown object leaves the view (no redraw), and
    // the tree lets go of the model, which the load refills without signals.
    void removeDisplayedObjects();

  public slots:
    // Takes the refilled models: the tree shows the objects again, the view
    // the shapes of the checked ones, fitted.
    void onModelsUpdated(QtOcObjectModel* objectModel, QtOcActionModel* actionModel = nullptr,
                         QSettings* state = nullptr);
    // Checks every object and shows all their shapes.
    void onDisplayAll();
    // Fits the view with "DEFAULT_VIEW/Margin" percent.
    void onFitViews();
    // Applies the document's settings to the view again.
    void onSettingsChanged();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void onItemChanged(QStandardItem* item);
    void showShapes(QStandardItem* parent, bool checkAll);

    int m_documentIndex;
    QtOcObjectModel* m_objectModel;
    QSplitter* m_splitter;
    QTreeView* m_tree;
    QtOcDefaultViewWidget* m_view;
    bool m_settingsApplied = false;
};
