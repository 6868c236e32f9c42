/*
 * Manages the viewer's settings as layers of QSettings and decides which layer answers for a key.
 * The defaults are copied into a temporary session file, then a seed file and later the job
 * settings are written over them, so a read needs only the session. Values the user may change are
 * kept per document in its state settings and take precedence over the session.
 * createSessionSettings must run before setJobSettings; until it has, reads are answered from the
 * defaults.
 */
#include "qtocsettings.h"
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "raumschau_resources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

void info(const QString& text) {
    qtocLog(text, QtOcLogger::Info, QtInfoMsg);
}

void warning(const QString& text, int level = QtOcLogger::Warnung) {
    qtocLog(text, level, QtWarningMsg);
}

} // namespace

QtOcSettings::QtOcSettings(const QString& defaultsPath, QObject* parent) : QObject(parent) {
    raumschauInitResources();
    QString resource = defaultsPath;
    if (resource.isEmpty()) {
        resource = ":/defaults.ini";
        info(tr("Hole Grund-Einstellungen aus den Ressourcen"));
    } else {
        info(tr("Hole Grund-Einstellungen aus %1").arg(resource));
    }
    // QSettings would accept a missing file and simply be empty, so existence is tested first.
    // Without defaults the look-ups and copies still work, as they accept a null layer.
    if (QFile::exists(resource)) {
        m_defaults = new QSettings(resource, QSettings::IniFormat);
    } else {
        warning(tr("Ressource der Grund-Einstellungen aus %1 konnten nicht erzeugt werden")
                    .arg(resource));
    }
    m_registry =
        new QSettings(QSettings::NativeFormat, QSettings::UserScope, "trov-GmbH", "Raumschau");
    info(tr("Einstellungen der Registry erfolgreich geladen/erstellt."));
}

QtOcSettings::~QtOcSettings() {
    // The session goes before its file: a QSettings writes pending values when destroyed and could
    // otherwise put the removed file back.
    delete m_session;
    delete m_job;
    delete m_globalUser;
    delete m_registry;
    delete m_defaults;
    if (m_sessionFile) {
        if (m_sessionFile->exists() && !m_sessionFile->remove())
            warning(
                tr("Konnte die temporäre Datei für die Sitzungs-Einstellungen nicht entfernen"));
        delete m_sessionFile;
    }
}

// Returns the key as the layer spells it, or an empty string if it has none: with "APP/Version"
// stored, "app/version" finds "APP/Version". The exact spelling is tried first, which saves the
// walk over all keys and lets it win over other spellings.
QString QtOcSettings::findKey(const QSettings* layer, const QString& key) {
    if (!layer) return QString();
    if (layer->contains(key)) return key;
    // INI files here are case-sensitive; the settings vocabulary is not.
    const QStringList keys = layer->allKeys();
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
    return QString();
}

// An invalid QVariant means that the layer is null or lacks the key; callers use this to go on to
// the next layer.
QVariant QtOcSettings::lookup(const QSettings* layer, const QString& key) {
    QString found = findKey(layer, key);
    return found.isEmpty() ? QVariant() : layer->value(found);
}

const QSettings* QtOcSettings::session() const {
    return m_session ? m_session : m_defaults;
}

// Returns the number of keys taken from the seed file, 0 without one and -1 if no session could be
// made. Copied defaults are not counted.
int QtOcSettings::createSessionSettings(const QString& seedPath) {
    if (m_job)
        warning(tr("Es wurden bereits Job-Einstellungen gesetzt. Diese werden durch die "
                   "Sitzungs-Einstellungen überschrieben"));
    // A second session replaces the first one and its file.
    delete m_session;
    // Must be null here, as the test below recognises a failed start by it.
    m_session = nullptr;
    delete m_sessionFile;
    m_sessionFile = new QTemporaryFile;
    if (m_sessionFile->open()) {
        // Opening gave the file its unique name. Closing it leaves the file on disk for QSettings
        // to use by that name.
        m_sessionFile->close();
        m_session = new QSettings(m_sessionFile->fileName(), QSettings::IniFormat);
    } else {
        qtocLog(tr("Konnte die temporäre Datei für die Sitzungs-Einstellungen nicht anlegen -> "
                   "breche ab ..."),
                QtOcLogger::Kritisch, QtCriticalMsg);
    }
    if (!m_session) {
        qtocLog(tr("Sitzungs-Einstellungen konnten nicht erzeugt werden."), QtOcLogger::Warnung,
                QtCriticalMsg);
        return -1;
    }
    info(tr("Sitzungs-Einstellungen angelegt: %1").arg(m_sessionFile->fileName()));
    if (m_defaults) copySettings(m_defaults, m_session, false);

    // A missing or empty seed path gives a layer without keys; nothing may
    // create a file there.
    if (seedPath.isEmpty() || !QFileInfo(seedPath).isFile()) {
        m_session->sync();
        return 0;
    }
    QSettings seed(seedPath, QSettings::IniFormat);
    // A newer version only causes a warning; the seed is copied all the same.
    QVariant version = lookup(&seed, "APP/Version");
    if (version.isValid() && version.toFloat() > QCoreApplication::applicationVersion().toFloat())
        warning(tr("Sitzungs-Einstellungen wurden für eine neuere Programm-Version erstellt. Das "
                   "kann zur unerwünschtem Verhalten führen"));
    return copySettings(&seed, m_session, true);
}

// Writes the job's values over those of the session and returns how many, or -1 without a session.
// Values from an earlier job stay in the session unless the new job has the same keys.
int QtOcSettings::setJobSettings(const QString& jobPath) {
    if (!m_session) {
        warning(tr("Es wurden noch keine Sitzungs-Einstellungen erzeugt. Diese Reihenfolge wird "
                   "nicht empfohlen!"));
        return -1;
    }
    delete m_job;
    m_job = new QSettings(jobPath, QSettings::IniFormat);
    return copySettings(m_job, m_session, true);
}

int QtOcSettings::openGlobalUserSettings(const QString& path) {
    delete m_globalUser;
    if (!path.isEmpty()) {
        m_globalUser = new QSettings(path, QSettings::IniFormat);
        info(tr("Globale Nutzer-Einstellungen angelegt/geladen: %1").arg(m_globalUser->fileName()));
    } else {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
        m_globalUser = new QSettings(folder + "/GlobalUser_Raumschau.ini", QSettings::IniFormat);
    }
    // Counts the keys already stored, so a new file gives 0.
    return m_globalUser->allKeys().size();
}

// A key is governed by a second one with "_User" appended, looked up in the session. Without such
// a flag the setting belongs to the user.
bool QtOcSettings::isUserSetting(const QString& key) const {
    QVariant flag = lookup(session(), key + "_User");
    return flag.isValid() ? flag.toBool() : true;
}

QSettings* QtOcSettings::stateSettings(int documentIndex) const {
    const auto& documents = QtOcInitHandler::instance()->documents();
    if (documentIndex < 0 || documentIndex >= int(documents.size())) return nullptr;
    return documents[size_t(documentIndex)]->getStateSettings();
}

// A negative index asks for the session's value, without any document. Otherwise the document's
// own value comes first, if the flag permits it, then the session's. For an index without state
// settings the defaults answer.
QVariant QtOcSettings::getValue(int documentIndex, const QString& key) const {
    if (documentIndex < 0) return lookup(session(), key);
    const bool user = isUserSetting(key);
    QSettings* state = stateSettings(documentIndex);
    if (!state) {
        qtocLog(tr("Kann die Zustands-Datei für Dokument %1 nicht finden.").arg(documentIndex),
                QtOcLogger::Kritisch, QtWarningMsg);
        return lookup(m_defaults, key);
    }
    if (user) {
        QVariant own = lookup(state, key);
        if (own.isValid()) return own;
    }
    return lookup(session(), key);
}

// Writes only to a document's state settings; a negative index is logged and ignored like an
// unknown one. Keys closed to the user are dropped without a message.
void QtOcSettings::setValue(int documentIndex, const QString& key, const QVariant& value) {
    const bool user = isUserSetting(key);
    QSettings* state = stateSettings(documentIndex);
    if (!state) {
        qtocLog(tr("Kann die Zustands-Datei für Dokument %1 nicht finden.").arg(documentIndex),
                QtOcLogger::Kritisch, QtWarningMsg);
        return;
    }
    if (!user) return;
    // Reuses the spelling already stored, so that the file does not collect two entries for one
    // setting.
    QString own = findKey(state, key);
    state->setValue(own.isEmpty() ? key : own, value);
}

// Returns the number of keys written. If the target already holds 4 of 10 keys, that is 6 without
// overwrite and 10 with it.
int QtOcSettings::copySettings(QSettings* from, QSettings* to, bool overwrite) {
    if (!from || !to) return 0;
    int count = 0;
    const QStringList keys = from->allKeys();
    for (const QString& key : keys) {
        // The target's own spelling, so that a later layer's value replaces
        // the earlier one instead of standing beside it.
        QString held = findKey(to, key);
        if (!held.isEmpty() && !overwrite) continue;
        to->setValue(held.isEmpty() ? key : held, from->value(key));
        ++count;
    }
    to->sync();
    return count;
}

// Copies only those keys of the four groups that have a "_User" partner in the source. The
// partner's presence counts, not its value, and it is not copied itself. From A, A_User and B only
// A is taken, and the count is 1.
int QtOcSettings::copyViewSettings(QSettings* from, QSettings* to, bool overwrite) {
    if (!from || !to) return 0;
    int count = 0;
    for (const char* group : {"COLORS", "CONTROL", "DEFAULT_VIEW", "OVERVIEW"}) {
        from->beginGroup(group);
        to->beginGroup(group);
        const QStringList keys = from->childKeys();
        for (const QString& key : keys) {
            if (key.endsWith("_User")) continue;
            if (!from->contains(key + "_User")) continue;
            if (!overwrite && to->contains(key)) continue;
            to->setValue(key, from->value(key));
            ++count;
        }
        // Both groups must be closed in each round, or the next one would be opened inside them.
        to->endGroup();
        from->endGroup();
    }
    to->sync();
    return count;
}

void QtOcSettings::dumpSettings(QSettings* settings) {
    if (!settings) return;
    qDebug() << tr("Zeige alle Einstellungen aus %1").arg(settings->fileName());
    // These are full keys such as "APP/Version", so each line of the log shows the group as well.
    const QStringList keys = settings->allKeys();
    for (const QString& key : keys)
        qDebug() << key + ":" << settings->value(key);
}
