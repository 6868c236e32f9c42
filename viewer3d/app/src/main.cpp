// Raumschau: the 3D structure viewer. Logging starts before anything else;
// then the application with the names under which its settings are found,
// the Qt translations, the command line, and the job for the controller.
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocbaseviewwidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextCodec>

namespace {

// Logged at level Kritisch and passed to Qt's critical channel.
void critical(const QString& text) {
    qtocLog(text, QtOcLogger::Kritisch, QtCriticalMsg);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QtOcLogger::messageHandler);
    QtOcLogger::instance()->init(nullptr);

    // OpenCASCADE's OpenGL driver draws into X11 windows.
    raumschauPrepareQtPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName("QVE3DViewer");
    QApplication::setApplicationDisplayName(QApplication::applicationName());
    QApplication::setApplicationVersion("0.5");
    QApplication::setOrganizationName("trov-GmbH");
    QApplication::setOrganizationDomain("trov-gmbh.de");

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    if (QtOcInitHandler::installTranslations(&app) == 0)
        qtocLog("Qt-Übersetzungen (qtbase_de.qm) nicht gefunden: Qt-Texte bleiben englisch",
                QtOcLogger::Warnung, QtWarningMsg);

    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::applicationName() + " CLI");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption minimized(
        QStringList() << "m"
                      << "minimized",
        QCoreApplication::translate("main", "Starte die Anwendung minimiert."));
    QCommandLineOption fullscreen(
        QStringList() << "f"
                      << "fullscreen",
        QCoreApplication::translate("main", "Starte die Anwendung maximiert."));
    parser.addOption(minimized);
    parser.addOption(fullscreen);
    parser.addPositionalArgument(
        "input", QCoreApplication::translate("main", "Job-Datei *.jsjb in INI-Format"));
    parser.process(app);

    int code = 0;
    const bool min = parser.isSet(minimized), full = parser.isSet(fullscreen);
    const QStringList jobs = parser.positionalArguments();
    if (min && full) {
        critical("Anwendung kann nicht minimiert und in Vollbild zugleich gestartet werden... -> "
                 "Parameter ueberpruefen...");
        code = 9;
    } else if (jobs.isEmpty()) {
        critical("Anwendung kann ohne mindestens eine Job-Datei nicht gestartet werden");
        code = 1;
    } else if (jobs.size() > 1) {
        critical("Die Verarbeitung mehrerer Job-Dateien wird nicht unterstützt");
        code = 2;
    } else {
        int mode = full ? 2 : (min ? 1 : 0);
        QtOcInitHandler* handler = QtOcInitHandler::instance();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, handler,
                         &QtOcInitHandler::onAboutToQuit);
        // The launcher stops the viewer with SIGTERM: an orderly end.
        handler->installTerminationHandler();
        code = handler->processJob(mode, jobs.first());
        if (code == 0) code = app.exec();
    }
    return code;
}
