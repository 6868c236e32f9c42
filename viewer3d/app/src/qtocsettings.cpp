#include "qtocsettings.h"
#include "qtoclogger.h"
#include "raumschau_resources.h"

#include <QFile>
#include <QSettings>

QtOcSettings::QtOcSettings(const QString& defaultsPath, QObject* parent) : QObject(parent) {
    raumschauInitResources();
    QString resource = defaultsPath;
    if (resource.isEmpty()) {
        resource = ":/defaults.ini";
        qtocLog(tr("Hole Grund-Einstellungen aus den Ressourcen"), QtOcLogger::Info, QtInfoMsg);
    } else {
        qtocLog(tr("Hole Grund-Einstellungen aus %1").arg(resource), QtOcLogger::Info, QtInfoMsg);
    }
    if (QFile::exists(resource)) {
        m_defaults = new QSettings(resource, QSettings::IniFormat);
    } else {
        qtocLog(tr("Ressource der Grund-Einstellungen aus %1 konnten nicht erzeugt werden")
                    .arg(resource),
                QtOcLogger::Warnung, QtWarningMsg);
    }
    m_registry =
        new QSettings(QSettings::NativeFormat, QSettings::UserScope, "trov-GmbH", "Raumschau");
    qtocLog(tr("Einstellungen der Registry erfolgreich geladen/erstellt."), QtOcLogger::Info,
            QtInfoMsg);
}

QtOcSettings::~QtOcSettings() {
    delete m_registry;
    delete m_defaults;
}

QVariant QtOcSettings::lookup(const QSettings* layer, const QString& key) {
    if (!layer) return QVariant();
    if (layer->contains(key)) return layer->value(key);
    // INI files here are case-sensitive; the settings vocabulary is not.
    const QStringList keys = layer->allKeys();
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return layer->value(k);
    return QVariant();
}

bool QtOcSettings::isUserSetting(const QString& key) const {
    QVariant flag = lookup(session(), key + "_User");
    return flag.isValid() ? flag.toBool() : true;
}

QVariant QtOcSettings::getValue(int documentIndex, const QString& key) const {
    if (documentIndex < 0) return lookup(session(), key);
    // No document of the job has a state file yet.
    qtocLog(tr("Kann die Zustands-Datei für Dokument %1 nicht finden.").arg(documentIndex),
            QtOcLogger::Kritisch, QtWarningMsg);
    return lookup(m_defaults, key);
}
