/*
 * Shows help pages in an external assistant program that lies beside the viewer's own executable.
 * A request starts the program if it is not running and then writes a one-line command with the
 * page address to its standard input. The process object is made once and used again for later
 * starts, and its finished signal leads to a log entry when the program crashed or returned an
 * error code.
 */
#include "qtochelpassistant.h"
#include "qtoclogger.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Looks texts up under the fixed context "QtOcHelpAssistant", which the translation files must use
// as well.
QString tr(const char* text) {
    return QCoreApplication::translate("QtOcHelpAssistant", text);
}

bool hasControlCharacter(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

} // namespace

QtOcHelpAssistant::QtOcHelpAssistant() = default;

// A running assistant gets up to three seconds to end by itself; deleting the QProcess then kills
// it if it is still there.
QtOcHelpAssistant::~QtOcHelpAssistant() {
    if (m_process && m_process->state() == QProcess::Running) {
        // Ending it here is no failure to report.
        QObject::disconnect(m_process, nullptr, nullptr, nullptr);
        m_process->terminate();
        m_process->waitForFinished(3000);
    }
    delete m_process;
}

QString QtOcHelpAssistant::programPath() {
    return QCoreApplication::applicationDirPath() + QDir::separator() + "assistant";
}

QString QtOcHelpAssistant::collectionFile() {
    return QCoreApplication::applicationDirPath() + "/raumschau.qhc";
}

QString QtOcHelpAssistant::pageAddress(const QString& page) {
    return QString("qthelp://trov.raumschau/docs/") + page;
}

// Returns true once the program runs, whether it was started now or earlier. The call blocks for
// up to 30 seconds while waiting for the start. After a failure the next request tries again with
// the same QProcess.
bool QtOcHelpAssistant::startAssistant() {
    if (!m_process) {
        m_process = new QProcess();
        // The process is also the context object, so the connection goes away together with it.
        QObject::connect(
            m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_process,
            [this](int code, QProcess::ExitStatus status) { onAssistantFinished(code, status); });
    }
    if (m_process->state() == QProcess::Running) return true;
    QString program = programPath();
    if (QCoreApplication::applicationDirPath().isEmpty()) {
        logHelpFailure(tr("Das Hilfe-Verzeichnis konnte nicht gefunden werden"));
        return false;
    }
    QStringList args;
    args << "-collectionFile" << collectionFile() << "-enableRemoteControl";
    m_process->start(program, args, QIODevice::ReadWrite);
    if (m_process->waitForStarted(30000)) return true;
    logHelpFailure(tr("Konnte das Hilfe-Werkzeug nicht starten (%1): %2")
                       .arg(program, m_process->errorString()));
    return false;
}

void QtOcHelpAssistant::showDocumentation(const QString& page) {
    // The command protocol is line based: a line break inside the page name would end SetSource
    // early and turn the rest into a second command. The name is refused, and logged with each
    // control character shown as a question mark.
    if (hasControlCharacter(page)) {
        QString shown = page;
        for (QChar& c : shown)
            if (c.category() == QChar::Other_Control) c = '?';
        logHelpFailure(tr("Ungültiger Seitenname verworfen: %1").arg(shown));
        return;
    }
    if (!startAssistant()) return;
    QByteArray command = "SetSource ";
    command += pageAddress(page.isEmpty() ? QString("index.html") : page).toLocal8Bit();
    // The line break ends the command; without it the assistant would go on waiting for the rest
    // of the line.
    command += '\n';
    m_process->write(command);
}

void QtOcHelpAssistant::onAssistantFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    QByteArray err = m_process ? m_process->readAllStandardError() : QByteArray();
    // The error text is cut at the first NUL, so that none reaches the text log.
    int nul = err.indexOf('\0');
    if (nul >= 0) err.truncate(nul);
    QString text = QString::fromLocal8Bit(err);
    // The crash is tested first, because the exit code means nothing after one. A normal end with
    // code 0 logs nothing.
    if (exitStatus == QProcess::CrashExit)
        logHelpFailure(tr("Hilfe-Werkzeug ist abgestürzt:") + " " + text);
    else if (exitCode != 0)
        logHelpFailure(tr("Hilfe-Werzeug beendet mit %1: %2").arg(exitCode).arg(text));
}

void QtOcHelpAssistant::logHelpFailure(const QString& text) {
    qtocLog(tr("Raumschau-Hilfe: %1").arg(text), QtOcLogger::Kritisch, QtCriticalMsg);
}
