// The viewer's settings layers. Every configurable value is read through
// this object: the built-in defaults (":/defaults.ini"), the registry
// settings of the user (window geometry, the close question), the global
// user settings file, the session settings of this run (a temporary file:
// the defaults, overlaid by a seed file and by the job), the job itself and,
// per document, its state file. Keys are "GROUP/Key"; group and key names
// match without regard to case. A key may have a companion "<key>_User"
// that says whether the user may change it per document.
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;
class QTemporaryFile;

class QtOcSettings : public QObject {
    Q_OBJECT
  public:
    // An empty path takes the defaults from ":/defaults.ini".
    explicit QtOcSettings(const QString& defaultsPath = QString(), QObject* parent = nullptr);
    // Removes the session file.
    ~QtOcSettings() override;

    // The session: the defaults, then the seed file's keys over them. The
    // number of keys the seed file gave, -1 when no session file could be
    // made.
    int createSessionSettings(const QString& seedPath);
    // Copies every key of the job over the session; the number copied, -1
    // without a session.
    int setJobSettings(const QString& jobPath);
    // The global user settings: the file named, or "GlobalUser_Raumschau.ini"
    // in the configuration folder for an empty path. The number of keys.
    int openGlobalUserSettings(const QString& path);

    // True when the session holds no "<key>_User" companion, else that
    // companion as a boolean.
    bool isUserSetting(const QString& key) const;
    // A negative index asks for the session value; a document's state file
    // answers for user settings it holds; an index of no document gets the
    // defaults' value and a log line. A key found nowhere gives an invalid
    // variant.
    QVariant getValue(int documentIndex, const QString& key) const;
    // Stores a user setting in the document's state file; other keys and
    // unknown documents store nothing.
    void setValue(int documentIndex, const QString& key, const QVariant& value);

    // Every key of from into to (a key to holds only with overwrite); the
    // number written.
    static int copySettings(QSettings* from, QSettings* to, bool overwrite);
    // The keys of the view groups that have a "_User" companion in from.
    int copyViewSettings(QSettings* from, QSettings* to, bool overwrite);
    // Lists a layer on the debug channel.
    static void dumpSettings(QSettings* settings);

    QSettings* defaults() const { return m_defaults; }
    QSettings* registrySettings() const { return m_registry; }
    QSettings* globalUserSettings() const { return m_globalUser; }
    QSettings* sessionSettings() const { return m_session; }
    QSettings* jobSettings() const { return m_job; }
    QTemporaryFile* sessionFile() const { return m_sessionFile; }

    // A layer's value of the key, matching group and key names without
    // regard to case; invalid when the layer does not hold it.
    static QVariant lookup(const QSettings* layer, const QString& key);
    // The layer's own spelling of the key, empty when it does not hold it.
    static QString findKey(const QSettings* layer, const QString& key);

  private:
    // The layer that answers for the session: the session settings once
    // they exist, before that the defaults.
    const QSettings* session() const;
    // The state file of a document, null for an index of no document.
    QSettings* stateSettings(int documentIndex) const;

    QSettings* m_defaults = nullptr;
    QSettings* m_registry = nullptr;
    QSettings* m_globalUser = nullptr;
    QTemporaryFile* m_sessionFile = nullptr;
    QSettings* m_session = nullptr;
    QSettings* m_job = nullptr;
};
