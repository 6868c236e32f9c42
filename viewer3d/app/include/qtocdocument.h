// One document of the job: a JSON document file shown in one tab. It
// knows its path, its index (its place among the job's documents and its
// tab) and its tab name, loads the file into its object and action models
// through its JSON parser, reports the load's progress, creates its tab
// widget after the first load, and owns its state file: the per-document
// user settings and view state beside the document file.
#pragma once
#include <QObject>
#include <QString>

class QSettings;
class QtOcActionModel;
class QtOcDocumentWidget;
class QtOcJSONParser;
class QtOcObjectModel;

class QtOcDocument : public QObject {
    Q_OBJECT
  public:
    // An empty name takes the file name up to its first dot.
    QtOcDocument(const QString& path, int index, const QString& name, QObject* parent = nullptr);
    ~QtOcDocument() override;

    const QString& path() const { return m_path; }
    const QString& name() const { return m_name; }
    int index() const { return m_index; }
    // The tab widget, null until the first load has finished.
    QtOcDocumentWidget* widget() const { return m_widget; }
    QtOcObjectModel* objectModel() const { return m_objectModel; }
    QtOcActionModel* actionModel() const { return m_actionModel; }
    QtOcJSONParser* parser() const { return m_parser; }
    int progress() const { return m_progress; }
    double progressStep() const { return m_progressStep; }

    // The state file, opened (and created) on the first call: the document's
    // absolute path with the session's "STATE/Ext" appended; the session's
    // view settings are copied in without replacing values it holds.
    QSettings* getStateSettings();
    // The state file's path for the document path and suffix. A suffix that
    // could lead out of the document's folder is refused for ".jsst".
    static QString stateFilePath(const QString& documentPath, const QString& ext);
    // The viewer is ending: a running load ends after the object being
    // built, and a reload asked for meanwhile is dropped.
    void stopLoading();

  signals:
    void notifyAboutProgress(int index, int percent, QString msg = QString());
    void updatedModels(QtOcObjectModel* objModel, QtOcActionModel* actModel = nullptr,
                       QSettings* state = nullptr);

  public slots:
    // Loads (or reloads) the file when idx is this document's index. A
    // request that comes while the document loads (the load lets events
    // run for its progress) runs once after that load, never inside it.
    void onJsonChanged(int idx);
    void onObjectParsed();
    void onJsonParsed(int state);
    void onSettingsChanged(int index = -1);

  private:
    void load();
    void onParserInitialised();
    void onQuantityToParse(int model, int qty);
    void onParserFailed(int exception);

    QString m_path;
    QString m_name;
    int m_index;
    double m_progressStep = -1.0;
    int m_countdown = 5;
    int m_progress = 20;
    QtOcObjectModel* m_objectModel = nullptr;
    QtOcActionModel* m_actionModel = nullptr;
    QtOcJSONParser* m_parser = nullptr;
    QtOcDocumentWidget* m_widget = nullptr;
    QSettings* m_state = nullptr;
    bool m_loading = false;
    bool m_reloadRequested = false;
};
