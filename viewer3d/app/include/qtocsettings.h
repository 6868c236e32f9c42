// The viewer's settings layers. Every configurable value is read through
// this object: the built-in defaults (":/defaults.ini"), the registry
// settings of the user (window geometry, the close question) and, per
// document, its state file. Keys are "GROUP/Key"; group and key names match
// without regard to case. A key may have a companion "<key>_User" that says
// whether the user may change it per document.
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

class QtOcSettings : public QObject {
    Q_OBJECT
  public:
    // An empty path takes the defaults from ":/defaults.ini".
    explicit QtOcSettings(const QString& defaultsPath = QString(), QObject* parent = nullptr);
    ~QtOcSettings() override;

    // True when the session holds no "<key>_User" companion, else that
    // companion as a boolean.
    bool isUserSetting(const QString& key) const;
    // A negative index asks for the session value; an index of a document
    // without a state file gets the defaults' value and a log line. A key
    // found nowhere gives an invalid variant.
    QVariant getValue(int documentIndex, const QString& key) const;

    QSettings* defaults() const { return m_defaults; }
    QSettings* registrySettings() const { return m_registry; }

    // A layer's value of the key, matching group and key names without
    // regard to case; invalid when the layer does not hold it.
    static QVariant lookup(const QSettings* layer, const QString& key);

  private:
    // The layer that answers for the session. Until the job's session
    // settings are built it holds exactly the defaults.
    const QSettings* session() const { return m_defaults; }

    QSettings* m_defaults = nullptr;
    QSettings* m_registry = nullptr;
};
