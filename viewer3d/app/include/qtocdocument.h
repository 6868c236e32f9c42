// One document of the job: a JSON document file shown in one tab. It
// knows its path, its index (its place among the job's documents and its
// tab) and its tab name, and owns its state file: the per-document user
// settings and view state beside the document file.
#pragma once
#include <QObject>
#include <QString>

class QSettings;

class QtOcDocument : public QObject {
    Q_OBJECT
  public:
    // An empty name takes the file name up to its first dot.
    QtOcDocument(const QString& path, int index, const QString& name, QObject* parent = nullptr);
    ~QtOcDocument() override;

    const QString& path() const { return m_path; }
    const QString& name() const { return m_name; }
    int index() const { return m_index; }
    // The tab widget, null while the document has none.
    QWidget* widget() const { return m_widget; }

    // The state file, opened (and created) on the first call: the document's
    // absolute path with the session's "STATE/Ext" appended; the session's
    // view settings are copied in without replacing values it holds.
    QSettings* getStateSettings();
    // The state file's path for the document path and suffix. A suffix that
    // could lead out of the document's folder is refused for ".jsst".
    static QString stateFilePath(const QString& documentPath, const QString& ext);

  signals:
    void notifyAboutProgress(int index, int percent, QString msg = QString());

  public slots:
    // A load request for document idx; others ignore it. The load itself
    // (parser, models, tab) is not built yet: the request is logged.
    void onJsonChanged(int idx);
    void onSettingsChanged(int index = -1);

  private:
    QString m_path;
    QString m_name;
    int m_index;
    QWidget* m_widget = nullptr;
    QSettings* m_state = nullptr;
};
