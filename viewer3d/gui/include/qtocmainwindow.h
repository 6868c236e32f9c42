// The one top-level window of the viewer: a tab per document, a fixed tool
// bar, an empty menu bar and a status bar with the coordinate display. It
// never closes by itself: closing hands the decision to the controller.
#pragma once
#include <QMainWindow>
#include <QString>

class QAction;
class QTabWidget;
class QtOcDocumentWidget;
class QtOcLoggerDialog;
class QtOcViewCoordinateWidget;

namespace Ui {
class QtOcMainWindow;
}

class QtOcMainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit QtOcMainWindow(QWidget* parent = nullptr);
    ~QtOcMainWindow() override;

    void initialize();
    void saveWindowGeometry();
    QTabWidget* getDocumentsTabWidget() const;
    QWidget* getDocumentWidget(int index) const;
    QAction* getClipPlanesAction() const;
    QAction* getViewManagerAction() const;
    QtOcViewCoordinateWidget* coordinateWidget() const { return m_coordinateWidget; }
    QAction* getGridAction() const;
    QAction* getTrihedronAction() const;
    // The check states of grid and view cube and the view cube's picture
    // from document index's settings; nothing without such a document.
    void updateToolbarStates(int index);

  public slots:
    void onProgress(int index, int percent, QString msg = QString());
    // The current tab is the controller's current document.
    void onCurrentTabChanged(int index);
    void onToggleClipPlanes(bool toggle);
    void onToggleViewManager(bool toggle);
    void onFitAll();
    void onDisplayAll();
    void onResetView();
    void onTrihedronToggled(bool toggled);
    void onGridToggled(bool toggled);
    // The picture dialog for the current tab's document; its result in the
    // status bar or a warning box, then the document's settings again.
    void onScreenshot();
    // The settings dialog for the current tab's document; without a
    // document it is not opened (there would be nowhere to store).
    void onSettings();
    // Opens the session settings file with the system's handler.
    void onConfiguration();
    void onToggledLog(bool toggled);
    void onMouseXYZUpdated(double x = 0, double y = 0, double z = 0);
    void onGridUpdated(double val = 0, bool display = true);
    void onHelp();

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    // The widget of the controller's current document, null without one.
    QtOcDocumentWidget* currentDocumentWidget() const;
    void toggleLogDialog();
    QtOcLoggerDialog* attachedLogDialog();

    Ui::QtOcMainWindow* ui;
    QtOcViewCoordinateWidget* m_coordinateWidget = nullptr;
    QAction* m_whatsThisAction = nullptr;
    QtOcLoggerDialog* m_logDialog = nullptr;
};
