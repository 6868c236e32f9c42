// The tool-bar commands of a document tab, which the main window forwards
// to the current tab: the clip-plane dialog, the view manager, view cube
// and grid, reset, fit and screenshots. A tab that is left closes its
// dialogs.
#include "qtocclipplanedialog.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"
#include "qtocsettings.h"
#include "qtocsmallwidgets.h"

#include <QAction>

namespace {

// Turns tool-bar toggles into calls on the default view, on dialogs made at first use, and on the
// tab's settings. A dialog opens through its toggle slot; it may close through the same slot, its
// own signal or hideEvent, and the last two uncheck the window's action so that button and dialog
// agree. Trihedron and grid are stored in the settings before the view is told. The clip planes
// instead override the backfacing model while they show, and read the stored value back
// afterwards.
QtOcSettings* commandSettings() {
    return QtOcInitHandler::instance()->settings();
}

QtOcMainWindow* commandWindow() {
    return QtOcInitHandler::instance()->getMainWindow();
}

} // namespace

// Once a dialog exists its slot runs at each hide, open or not. That is a plain reset: QAction
// emits toggled only on a real change.
void QtOcDocumentWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (m_clipPlaneDialog) {
        m_clipPlaneDialog->hide();
        onHideClipPlanes();
    }
    if (m_viewManager) {
        m_viewManager->hide();
        onHideViewManager();
    }
}

void QtOcDocumentWidget::onClipPlanesToggled(bool toggled) {
    if (toggled) {
        if (m_clipPlaneDialog) {
            m_clipPlaneDialog->setBndBox(&m_boundingBox);
        } else {
            // Made and connected only once: repeating these connects at each toggle would deliver
            // every plane several times. The tab is the parent and deletes the dialog.
            m_clipPlaneDialog = new QtOcClipPlaneDialog(&m_boundingBox, this);
            connect(m_clipPlaneDialog, &QtOcClipPlaneDialog::dialogHidden, this,
                    &QtOcDocumentWidget::onHideClipPlanes);
            connect(m_clipPlaneDialog, &QtOcClipPlaneDialog::xPlane, m_defaultView,
                    &QtOcBaseViewWidget::setXClipPlane);
            connect(m_clipPlaneDialog, &QtOcClipPlaneDialog::yPlane, m_defaultView,
                    &QtOcBaseViewWidget::setYClipPlane);
            connect(m_clipPlaneDialog, &QtOcClipPlaneDialog::zPlane, m_defaultView,
                    &QtOcBaseViewWidget::setZClipPlane);
            connect(m_clipPlaneDialog, &QtOcClipPlaneDialog::xyzPlane, m_defaultView,
                    &QtOcBaseViewWidget::setCustomClipPlane);
            connect(m_defaultView, &QtOcBaseViewWidget::clipPlaneError, m_clipPlaneDialog,
                    &QtOcClipPlaneDialog::onClipPlaneError);
        }
        // The planes need the view's set of them, made with its settings.
        m_defaultView->createClipPlanes();
        m_clipPlaneDialog->show();
        // Cut solids show their inside.
        m_defaultView->setBackfacingModel(1);
        qtocLog(tr("Zeige Schnittebenen-Dialog fuer Tab %1").arg(m_index), QtOcLogger::Info,
                QtInfoMsg);
    } else {
        // Switching off before the dialog was ever made only writes the log line.
        if (m_clipPlaneDialog) {
            m_clipPlaneDialog->hide();
            m_defaultView->setClipPlanesOn(false);
            m_defaultView->setBackfacingModel(
                commandSettings()->getValue(m_index, "DEFAULT_VIEW/Backfacing_Model").toInt());
        }
        qtocLog(tr("Verstecke Schnittebenen-Dialog fuer Tab %1").arg(m_index), QtOcLogger::Info,
                QtInfoMsg);
    }
}

// The view is reset even when there is no window or action, as those lines stand outside the test.
void QtOcDocumentWidget::onHideClipPlanes() {
    if (QtOcMainWindow* window = commandWindow())
        if (QAction* action = window->getClipPlanesAction()) action->setChecked(false);
    m_defaultView->setClipPlanesOn(false);
    m_defaultView->setBackfacingModel(
        commandSettings()->getValue(m_index, "DEFAULT_VIEW/Backfacing_Model").toInt());
}

void QtOcDocumentWidget::onViewManagerToggled(bool toggled) {
    if (toggled) {
        if (!m_viewManager) {
            m_viewManager = new QtOcViewManager(this);
            connect(m_viewManager, &QtOcViewManager::closeRequested, this,
                    &QtOcDocumentWidget::onHideViewManager);
        }
        m_viewManager->show();
        qtocLog(tr("Zeige Ansichtsverwaltung fuer Tab %1").arg(m_index), QtOcLogger::Info,
                QtInfoMsg);
    } else {
        if (m_viewManager) m_viewManager->hide();
        qtocLog(tr("Verstecke Ansichtsverwaltung fuer Tab %1").arg(m_index), QtOcLogger::Info,
                QtInfoMsg);
    }
}

// Only unchecks the button; the manager itself is hidden in hideEvent and onViewManagerToggled.
void QtOcDocumentWidget::onHideViewManager() {
    if (QtOcMainWindow* window = commandWindow())
        if (QAction* action = window->getViewManagerAction()) action->setChecked(false);
}

void QtOcDocumentWidget::takeScreenshot(QString fileName) {
    m_defaultView->takeScreenshot(fileName, 800, 600);
}

void QtOcDocumentWidget::takeScreenshot(QString fileName, int width, int height) {
    m_defaultView->takeScreenshot(fileName, width, height);
}

void QtOcDocumentWidget::onToggleTrihedron(bool toggle) {
    // Stored under the key that onSettingsChanged reads, so a later settings change keeps this
    // choice.
    commandSettings()->setValue(m_index, "DEFAULT_VIEW/Trihedron", toggle);
    m_defaultView->showTrihedron(toggle);
}

void QtOcDocumentWidget::onToggleGrid(bool toggle) {
    commandSettings()->setValue(m_index, "DEFAULT_VIEW/Grid", toggle);
    m_defaultView->showGrid(toggle);
    // The spacing is sent in both cases; the second value alone says on (1.0) or off (0.0).
    emit gridChanged(m_gridSpacing, toggle ? 1.0 : 0.0);
}

void QtOcDocumentWidget::onResetViews() {
    m_defaultView->resetView();
    emit m_defaultView->cameraChanged(m_defaultView->context(), m_defaultView->view());
}

void QtOcDocumentWidget::onFitViews() {
    const int margin = commandSettings()->getValue(m_index, "DEFAULT_VIEW/Margin").toInt();
    // The setting is a whole percentage: 5 becomes 0.05. Dividing by 100 as an integer would give
    // 0.
    m_defaultView->fitAll(margin / 100.0);
}
