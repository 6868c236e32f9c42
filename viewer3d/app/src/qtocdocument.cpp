#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "qtocsettings.h"

#include <QFileInfo>
#include <QSettings>

QtOcDocument::QtOcDocument(const QString& path, int index, const QString& name, QObject* parent)
    : QObject(parent), m_path(path), m_name(name), m_index(index) {
    if (m_name.isEmpty()) m_name = QFileInfo(path).fileName().section('.', 0, 0);
}

QtOcDocument::~QtOcDocument() {
    delete m_state;
}

QString QtOcDocument::stateFilePath(const QString& documentPath, const QString& ext) {
    QString suffix = ext.isEmpty() ? QString(".jsst") : ext;
    // The suffix comes from the job: with a separator it would name a file
    // in another folder than the document's.
    if (suffix.contains('/') || suffix.contains('\\') || suffix.contains(QChar(0))) {
        // Shown with the NUL written out: the log is a text file.
        QString shown = suffix;
        shown.replace(QChar(0), QLatin1String("\\0"));
        qtocLog(tr("Ungültige Endung der Zustands-Datei: %1 -> nutze .jsst").arg(shown),
                QtOcLogger::Warnung, QtWarningMsg);
        suffix = ".jsst";
    }
    return QFileInfo(documentPath).absoluteFilePath() + suffix;
}

QSettings* QtOcDocument::getStateSettings() {
    if (m_state) return m_state;
    QtOcSettings* settings = QtOcInitHandler::instance()->settings();
    QString ext = settings->getValue(-1, "STATE/Ext").toString();
    m_state = new QSettings(stateFilePath(m_path, ext), QSettings::IniFormat);
    settings->copyViewSettings(settings->sessionSettings(), m_state, false);
    return m_state;
}

void QtOcDocument::onJsonChanged(int idx) {
    if (idx != m_index) return;
    qtocLog(tr("Dokument %1 -> Datei: %2 geladen/geändert").arg(m_index).arg(m_path),
            QtOcLogger::Info, QtInfoMsg);
}

void QtOcDocument::onSettingsChanged(int index) {
    if (index != m_index && index != -1) return;
    qtocLog(tr("Dokument %1 laedt Einstellungen neu").arg(m_index), QtOcLogger::Info, QtInfoMsg);
}
