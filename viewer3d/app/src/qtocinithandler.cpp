#include "qtocinithandler.h"
#include "qtochelpassistant.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"
#include "qtocsettings.h"
#include "qtocsplash.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>

QtOcInitHandler::QtOcInitHandler() : QObject(nullptr) {}

QtOcInitHandler* QtOcInitHandler::instance() {
    static QtOcInitHandler* handler = new QtOcInitHandler;
    return handler;
}

QtOcSettings* QtOcInitHandler::settings() {
    if (!m_settings) m_settings = new QtOcSettings(QString(), nullptr);
    return m_settings;
}

int QtOcInitHandler::processJob(int flags, const QString& jobPath) {
    m_flags = flags;
    settings();
    m_jobPath = jobPath;
    qtocLog(tr("Es wird der Job in Datei: %1 verarbeitet").arg(jobPath), QtOcLogger::Info,
            QtInfoMsg);
    if (!readJobFile()) return 3;
    QtOcLogger::setConsoleLevel(m_settings->getValue(-1, "APP/Debug_Level").toInt());
    if (!startGui()) return 10;
    if (!m_helpAssistant) m_helpAssistant = new QtOcHelpAssistant();
    return 0;
}

bool QtOcInitHandler::readJobFile() {
    QFileInfo info(m_jobPath);
    QString suffix = m_jobPath.mid(m_jobPath.lastIndexOf('.') + 1);
    if (!m_jobPath.contains('.') || (suffix != "jsjb" && suffix != "json")) {
        qtocLog(tr("Eingabe-Datei: %1 mit falscher Datei-Endung").arg(m_jobPath),
                QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }
    if (!info.exists() || !info.isFile()) {
        qtocLog(tr("Eingabe-Datei: %1 existiert nicht oder ist keine Datei").arg(m_jobPath),
                QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }
    return true;
}

QtOcMainWindow* QtOcInitHandler::getMainWindow() {
    if (!m_mainWindow) {
        m_mainWindow = new QtOcMainWindow(nullptr);
        m_mainWindow->initialize();
    }
    return m_mainWindow;
}

bool QtOcInitHandler::startGui() {
    if (!getMainWindow()) {
        qtocLog(tr("Konnte die graphische Oberflaeche nicht erstellen... breche ab"),
                QtOcLogger::Kritisch, QtCriticalMsg);
        return false;
    }
    if (!m_splash) {
        m_splash = new QtOcSplash();
        if (m_flags & StartMinimized)
            m_splash->showMinimized();
        else
            m_splash->show();
    }
    QApplication::processEvents();

    // Loading is over: the document tabs repaint again even when the last
    // progress report never said 100.
    m_mainWindow->getDocumentsTabWidget()->setUpdatesEnabled(true);
    m_splash->deleteLater();
    m_splash = nullptr;

    if (m_flags & StartMinimized) {
        qtocLog(tr("GUI wird minimiert gestartet..."), QtOcLogger::Info, QtInfoMsg);
        m_mainWindow->showMinimized();
    } else if (m_flags & StartMaximized) {
        qtocLog(tr("GUI wird im Vollbild-Modus gestartet..."), QtOcLogger::Info, QtInfoMsg);
        m_mainWindow->showMaximized();
    } else {
        qtocLog(tr("GUI wird normal gestartet..."), QtOcLogger::Info, QtInfoMsg);
        m_mainWindow->show();
    }
    return true;
}

void QtOcInitHandler::exitWithCode(int ret) {
    qtocLog(tr("Beenden mit Code: %1 angefragt").arg(ret), QtOcLogger::Info, QtInfoMsg);
    int code = (ret == 0 || ret == 6 || ret == 7) ? ret : 8;
    QCoreApplication::exit(code);
}

void QtOcInitHandler::onAboutToQuit() {
    qtocLog(tr("Speicher Geometrien der GUI"), QtOcLogger::Info, QtInfoMsg);
    if (m_mainWindow) m_mainWindow->saveWindowGeometry();
    delete m_helpAssistant;
    m_helpAssistant = nullptr;
}
