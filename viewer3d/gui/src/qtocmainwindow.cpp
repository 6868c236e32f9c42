/*
 * Runs the program's main window: restores its geometry, hides tool bar actions whose setting is
 * not the user's to change, and forwards the rest to the document in front. The current document
 * index is kept by QtOcInitHandler; a tab change writes it there first, and the forwarding slots
 * then look the widget up through documentWidgetAt, which gives null when tab and document list
 * disagree. Settings are read by document index, with -1 for the run's own values. Setup is split:
 * the constructor builds the form, initialize fills it from the settings. Closing the window
 * becomes an exit request to the handler.
 */
#include "qtocmainwindow.h"
#include "qtocdefaultviewwidget.h"
#include "qtocdialogseam.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtochelpassistant.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocscreenshotdialog.h"
#include "qtocsettings.h"
#include "qtocsettingsdialog.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_resources.h"
#include "ui_QtOcMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

#include "plat/shellexec.h"

namespace {

// Callers here use the result without a null check, so the handler must have its settings before
// initialize or a tab change runs.
QtOcSettings* settings() {
    return QtOcInitHandler::instance()->settings();
}

// The widget of document index, null when there is none (no tab, index -1,
// a document whose first load has made no widget yet) or when it is not
// the page at that index (a document on its way out: its page is gone).
QtOcDocumentWidget* documentWidgetAt(const QTabWidget* tabs, int index) {
    const auto& documents = QtOcInitHandler::instance()->documents();
    if (index < 0 || index >= int(documents.size()) || !documents[size_t(index)]) return nullptr;
    QtOcDocumentWidget* widget = documents[size_t(index)]->widget();
    return widget && tabs->widget(index) == widget ? widget : nullptr;
}

} // namespace

QtOcMainWindow::QtOcMainWindow(QWidget* parent) : QMainWindow(parent), ui(nullptr) {
    // Comes before setupUi, so that icons the form names by resource path can be found while it is
    // being built.
    raumschauInitResources();
    ui = new Ui::QtOcMainWindow;
    ui->setupUi(this);
}

QtOcMainWindow::~QtOcMainWindow() {
    // Frees only the struct of pointers; the widgets are children of the window and go with it.
    delete ui;
}

void QtOcMainWindow::initialize() {
    qtocLog(tr("Starte Initialisierung der GUI"), QtOcLogger::Info, QtInfoMsg);
    qtocLog(tr("Lade Geometrien der GUI"), QtOcLogger::Info, QtInfoMsg);

    setWindowTitle(settings()->getValue(-1, "APP/Title").toString());

    QSettings* registry = settings()->registrySettings();
    // Without a stored geometry, as on a first run, the window starts at 1000 by 600 in the top
    // left corner. The key is the one saveWindowGeometry writes.
    if (registry && registry->contains("GUI/MainWindow_Geometry"))
        restoreGeometry(registry->value("GUI/MainWindow_Geometry").toByteArray());
    else
        setGeometry(0, 0, 1000, 600);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    // Application-wide, so the keys also work while another window of the program, such as the log
    // dialog, has the focus.
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, &QtOcMainWindow::toggleLogDialog);

    // Made once and kept in the member. insertAction puts it in front of the help action, so the
    // two help entries stand side by side.
    if (!m_whatsThisAction) {
        m_whatsThisAction = QWhatsThis::createAction(ui->toolbar);
        m_whatsThisAction->setText(tr("WhatsThis-Modus"));
        ui->toolbar->insertAction(ui->actionHelp, m_whatsThisAction);
    }
    if (!m_coordinateWidget) {
        m_coordinateWidget = new QtOcViewCoordinateWidget(this);
        ui->statusbar->insertPermanentWidget(0, m_coordinateWidget, 0);
    }

    QtOcSettings* s = settings();
    // An action is shown only if its setting is one the user may change; otherwise the button
    // would offer a choice the settings do not allow.
    ui->actionClipPlanes->setVisible(s->isUserSetting("DEFAULT_VIEW/Clipplanes"));
    ui->actionViewManager->setVisible(s->isUserSetting("DEFAULT_VIEW/Viewmanager"));
    ui->actionAutoZoom->setVisible(s->isUserSetting("DEFAULT_VIEW/AutoZoom"));
    ui->actionTrihedron->setVisible(s->isUserSetting("DEFAULT_VIEW/Trihedron"));
    ui->actionGrid->setVisible(s->isUserSetting("DEFAULT_VIEW/Grid"));
    ui->actionSettings->setVisible(s->isUserSetting("APP/Settings"));
    ui->actionScreenshot->setVisible(s->isUserSetting("DEFAULT_VIEW/Screenshot"));
}

// Counterpart of the restore in initialize. sync writes the value out at once instead of leaving
// it to a later flush; without registry settings nothing is stored.
void QtOcMainWindow::saveWindowGeometry() {
    QSettings* registry = settings()->registrySettings();
    if (!registry) return;
    registry->setValue("GUI/MainWindow_Geometry", saveGeometry());
    registry->sync();
}

QTabWidget* QtOcMainWindow::getDocumentsTabWidget() const {
    return ui->documents;
}

// Null for an index without a tab. Unlike documentWidgetAt, this does not check that the page
// belongs to the document of the same index.
QWidget* QtOcMainWindow::getDocumentWidget(int index) const {
    return ui->documents->widget(index);
}

QAction* QtOcMainWindow::getClipPlanesAction() const {
    return ui->actionClipPlanes;
}

QAction* QtOcMainWindow::getViewManagerAction() const {
    return ui->actionViewManager;
}

QAction* QtOcMainWindow::getGridAction() const {
    return ui->actionGrid;
}

QAction* QtOcMainWindow::getTrihedronAction() const {
    return ui->actionTrihedron;
}

// Takes the index from the handler, not from the tab widget. Should the two differ for a moment,
// the page comparison in documentWidgetAt gives null instead of the wrong document.
QtOcDocumentWidget* QtOcMainWindow::currentDocumentWidget() const {
    return documentWidgetAt(ui->documents, QtOcInitHandler::instance()->currentDocument());
}

// --- The tool bar on the current document ---------------------------------

void QtOcMainWindow::onCurrentTabChanged(int index) {
    // Stored before the null check, so that -1 is recorded too when the last tab goes, and before
    // the tool bar changes below, whose toggled signals look up the current document and must find
    // the new one.
    QtOcInitHandler::instance()->setCurrentDocument(index);
    QtOcDocumentWidget* widget = documentWidgetAt(ui->documents, index);
    if (!widget) return;
    QtOcDefaultViewWidget* view = widget->defaultView();
    const Handle(AIS_InteractiveContext) context = view->context();
    const Handle(V3d_View) v3dView = view->view();
    updateToolbarStates(index);
    // A checked action reports toggled(false), which the forwarding slot
    // passes to the new tab.
    ui->actionClipPlanes->setChecked(false);
    ui->actionViewManager->setChecked(false);
    if (m_coordinateWidget)
        m_coordinateWidget->gridUpdated(widget->gridSpacing(),
                                        settings()->getValue(index, "DEFAULT_VIEW/Grid").toBool());
    // Sent last, on behalf of the view: whoever follows the camera gets the context and view of
    // the new tab even though the camera itself did not move.
    emit view->cameraChanged(context, v3dView);
}

// Brings the grid and trihedron buttons in line with the stored settings of document index.
// Without a widget for it the buttons stay as they are.
void QtOcMainWindow::updateToolbarStates(int index) {
    if (!documentWidgetAt(ui->documents, index)) return;
    QtOcSettings* s = settings();
    ui->actionGrid->setChecked(s->getValue(index, "DEFAULT_VIEW/Grid").toBool());
    const bool on = s->getValue(index, "DEFAULT_VIEW/Trihedron").toBool();
    ui->actionTrihedron->setChecked(on);
    const int dir = s->getValue(index, "DEFAULT_VIEW/Projection_Direction").toInt();
    // The icon shows what a click will do, not the present state: with the trihedron on it is the
    // "off" picture. Directions 0 and 1 have their own pair of icons; any other value leaves the
    // icon unchanged.
    if (dir == 0)
        ui->actionTrihedron->setIcon(QIcon(on ? ":/icons/icons/trihedron_off.png"
                                              : ":/icons/icons/trihedron_on.png"));
    else if (dir == 1)
        ui->actionTrihedron->setIcon(QIcon(on ? ":/icons/icons/trihedronup_off.png"
                                              : ":/icons/icons/trihedronup_on.png"));
}

// Like the forwarding slots below, this does nothing when there is no current document widget, so
// an action triggered with no tab open is harmless.
void QtOcMainWindow::onToggleClipPlanes(bool toggle) {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onClipPlanesToggled(toggle);
}

void QtOcMainWindow::onToggleViewManager(bool toggle) {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onViewManagerToggled(toggle);
}

void QtOcMainWindow::onFitAll() {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onFitViews();
}

void QtOcMainWindow::onDisplayAll() {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onDisplayAll();
}

void QtOcMainWindow::onResetView() {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onResetViews();
}

void QtOcMainWindow::onGridToggled(bool toggled) {
    if (QtOcDocumentWidget* widget = currentDocumentWidget()) widget->onToggleGrid(toggled);
}

void QtOcMainWindow::onTrihedronToggled(bool toggled) {
    QtOcDocumentWidget* widget = currentDocumentWidget();
    if (!widget) return;
    widget->onToggleTrihedron(toggled);
    // The icon depends on the on/off state, so it is worked out again after the widget has handled
    // the toggle. The grid button has one icon and needs no such step.
    updateToolbarStates(QtOcInitHandler::instance()->currentDocument());
}

void QtOcMainWindow::onSettings() {
    const int index = ui->documents->currentIndex();
    if (!documentWidgetAt(ui->documents, index)) {
        qtocLog(tr("Konnte das Dokument zu der aktuellen Ansicht nicht holen"), QtOcLogger::Warnung,
                QtWarningMsg);
        return;
    }
    auto* dialog = new QtOcSettingsDialog(index, this);
    const int result = dialog->exec();
    delete dialog;
    if (result != QDialog::Accepted) return;
    qtocLog("Einstellungen wurden geaendert und werden neu geladen", QtOcLogger::Info, QtInfoMsg);
    // Sent before the tool bar is refreshed, so directly connected listeners have taken over the
    // new settings by then. A cancelled dialog returns above and triggers no reload.
    emit QtOcInitHandler::instance()->settingsChanged(index);
    updateToolbarStates(index);
}

void QtOcMainWindow::onScreenshot() {
    if (!ui->documents->currentWidget()) {
        qtocLog(tr("Konnte das Dokument zu der aktuellen Ansicht nicht holen"), QtOcLogger::Warnung,
                QtWarningMsg);
        return;
    }
    auto* dialog = new QtOcScreenshotDialog(this);
    // The dialog deletes itself when its modal run ends: its result is
    // taken while it still exists.
    bool created = false;
    connect(dialog, &QDialog::finished, this,
            [dialog, &created](int) { created = dialog->isScreenshotCreated(); });
    const int result = dialog->exec();
    if (result == QDialog::Accepted) {
        if (created) {
            statusBar()->showMessage(tr("Bildschirmaufnahme wurde erfolgreich erstellt"), 2000);
            // Painted now: the settings reload below keeps the event loop
            // busy, on a slow machine longer than the message stands.
            statusBar()->repaint();
        } else {
            QtOcDialogs::message(this, QMessageBox::Warning, tr("Bildschirmaufnahme Fehler"),
                                 tr("Bildschirmaufnahme konnte nicht erstellt werden!"),
                                 QMessageBox::Ok, QMessageBox::Ok);
        }
    }
    // Runs after a cancel too, because merely opening the dialog erases the grid and the selection
    // highlight in the viewer it shares with this view. The index is looked up afresh after the
    // modal run.
    const int index = QtOcInitHandler::instance()->currentDocument();
    QtOcDocumentWidget* widget = documentWidgetAt(ui->documents, index);
    QWidget* view = widget ? static_cast<QWidget*>(widget->defaultView()) : nullptr;
    // Painting is held back while the listeners reload, so the view does not show the
    // half-restored states in between.
    if (view) view->setUpdatesEnabled(false);
    emit QtOcInitHandler::instance()->settingsChanged(index);
    if (view) view->setUpdatesEnabled(true);
}

void QtOcMainWindow::onConfiguration() {
    QSettings* session = settings()->sessionSettings();
    if (!session) return;
    // Opened as the file it is, never read as a URL, and never run.
    const QByteArray path = QFile::encodeName(session->fileName());
    const PLAT_SHELL_OPEN_RESULT result = plat_shell_open(path.constData());
    if (result != PLAT_SHELL_OPENED)
        qtocLog(tr("Die Einstellungs-Datei %1 kann nicht geoeffnet werden (%2)")
                    .arg(session->fileName())
                    .arg(int(result)),
                QtOcLogger::Warnung, QtWarningMsg);
}

// Makes the log dialog on first use and hands it to the logger, which is asked for it from then
// on. Both ways of showing the log go through here and so share one dialog.
QtOcLoggerDialog* QtOcMainWindow::attachedLogDialog() {
    QtOcLogger* logger = QtOcLogger::instance();
    if (!logger->dialog()) {
        auto* dialog = new QtOcLoggerDialog(this);
        logger->init(dialog);
    }
    return logger->dialog();
}

void QtOcMainWindow::toggleLogDialog() {
    // Read before m_logDialog is set: on the first call it is still null, which counts as hidden,
    // so the dialog is shown.
    bool hide = m_logDialog && m_logDialog->isVisible();
    m_logDialog = attachedLogDialog();
    m_logDialog->setVisible(!hide);
}

void QtOcMainWindow::onToggledLog(bool toggled) {
    m_logDialog = attachedLogDialog();
    m_logDialog->setVisible(toggled);
}

// The tabs are not repainted until percent is exactly 100. A load reporting 40 and then 100
// freezes and releases them, so a sender must finish with 100 even if its work fails. msg is
// inserted last, so a "%1" inside it is not replaced by the numbers.
void QtOcMainWindow::onProgress(int index, int percent, QString msg) {
    ui->documents->setUpdatesEnabled(percent == 100);
    statusBar()->showMessage(tr("Dokument %1 : %2 % - %3").arg(index).arg(percent).arg(msg), 2000);
}

void QtOcMainWindow::onMouseXYZUpdated(double x, double y, double z) {
    if (m_coordinateWidget) m_coordinateWidget->mouseXYZUpdated(x, y, z);
}

void QtOcMainWindow::onGridUpdated(double val, bool display) {
    if (m_coordinateWidget) m_coordinateWidget->gridUpdated(val, display);
}

void QtOcMainWindow::onHelp() {
    if (QtOcHelpAssistant* help = QtOcInitHandler::instance()->helpAssistant())
        help->showDocumentation(QString());
}

// A click on a link in a What's This text opens that page of the help. The event counts as handled
// even with an empty link or no help assistant; all other events go to the base class.
bool QtOcMainWindow::event(QEvent* e) {
    if (e->type() != QEvent::WhatsThisClicked) return QMainWindow::event(e);
    e->accept();
    QString href = static_cast<QWhatsThisClickedEvent*>(e)->href();
    QtOcHelpAssistant* help = QtOcInitHandler::instance()->helpAssistant();
    if (!href.isEmpty() && help) help->showDocumentation(href);
    return true;
}

void QtOcMainWindow::closeEvent(QCloseEvent* e) {
    // The window never closes by itself: the event is refused and the handler is asked to end the
    // program instead.
    e->ignore();
    QtOcInitHandler::instance()->exitWithCode(6);
}
