#include "qtocmainwindow.h"
#include "qtochelpassistant.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocsettings.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_resources.h"
#include "ui_QtOcMainWindow.h"

#include <QCloseEvent>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

namespace {

QtOcSettings* settings() {
    return QtOcInitHandler::instance()->settings();
}

} // namespace

QtOcMainWindow::QtOcMainWindow(QWidget* parent) : QMainWindow(parent), ui(nullptr) {
    raumschauInitResources();
    ui = new Ui::QtOcMainWindow;
    ui->setupUi(this);
    connect(ui->documents, &QTabWidget::currentChanged, this, &QtOcMainWindow::onCurrentTabChanged);
}

void QtOcMainWindow::onCurrentTabChanged() {
    QtOcInitHandler::instance()->setCurrentDocument(ui->documents->currentIndex());
}

QtOcMainWindow::~QtOcMainWindow() {
    delete ui;
}

void QtOcMainWindow::initialize() {
    qtocLog(tr("Starte Initialisierung der GUI"), QtOcLogger::Info, QtInfoMsg);
    qtocLog(tr("Lade Geometrien der GUI"), QtOcLogger::Info, QtInfoMsg);

    setWindowTitle(settings()->getValue(-1, "APP/Title").toString());

    QSettings* registry = settings()->registrySettings();
    if (registry && registry->contains("GUI/MainWindow_Geometry"))
        restoreGeometry(registry->value("GUI/MainWindow_Geometry").toByteArray());
    else
        setGeometry(0, 0, 1000, 600);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, &QtOcMainWindow::toggleLogDialog);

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
    ui->actionClipPlanes->setVisible(s->isUserSetting("DEFAULT_VIEW/Clipplanes"));
    ui->actionViewManager->setVisible(s->isUserSetting("DEFAULT_VIEW/Viewmanager"));
    ui->actionAutoZoom->setVisible(s->isUserSetting("DEFAULT_VIEW/AutoZoom"));
    ui->actionTrihedron->setVisible(s->isUserSetting("DEFAULT_VIEW/Trihedron"));
    ui->actionGrid->setVisible(s->isUserSetting("DEFAULT_VIEW/Grid"));
    ui->actionSettings->setVisible(s->isUserSetting("APP/Settings"));
    ui->actionScreenshot->setVisible(s->isUserSetting("DEFAULT_VIEW/Screenshot"));
}

void QtOcMainWindow::saveWindowGeometry() {
    QSettings* registry = settings()->registrySettings();
    if (!registry) return;
    registry->setValue("GUI/MainWindow_Geometry", saveGeometry());
    registry->sync();
}

QTabWidget* QtOcMainWindow::getDocumentsTabWidget() const {
    return ui->documents;
}

QWidget* QtOcMainWindow::getDocumentWidget(int index) const {
    return ui->documents->widget(index);
}

QAction* QtOcMainWindow::getClipPlanesAction() const {
    return ui->actionClipPlanes;
}

QAction* QtOcMainWindow::getViewManagerAction() const {
    return ui->actionViewManager;
}

QtOcLoggerDialog* QtOcMainWindow::attachedLogDialog() {
    QtOcLogger* logger = QtOcLogger::instance();
    if (!logger->dialog()) {
        auto* dialog = new QtOcLoggerDialog(this);
        logger->init(dialog);
    }
    return logger->dialog();
}

void QtOcMainWindow::toggleLogDialog() {
    bool hide = m_logDialog && m_logDialog->isVisible();
    m_logDialog = attachedLogDialog();
    m_logDialog->setVisible(!hide);
}

void QtOcMainWindow::onToggledLog(bool toggled) {
    m_logDialog = attachedLogDialog();
    m_logDialog->setVisible(toggled);
}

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

bool QtOcMainWindow::event(QEvent* e) {
    if (e->type() != QEvent::WhatsThisClicked) return QMainWindow::event(e);
    e->accept();
    QString href = static_cast<QWhatsThisClickedEvent*>(e)->href();
    QtOcHelpAssistant* help = QtOcInitHandler::instance()->helpAssistant();
    if (!href.isEmpty() && help) help->showDocumentation(href);
    return true;
}

void QtOcMainWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    QtOcInitHandler::instance()->exitWithCode(6);
}
