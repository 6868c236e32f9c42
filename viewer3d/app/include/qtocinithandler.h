// The viewer's application controller: one per process, created on first
// use and never destroyed. It reads the job, builds the settings layers,
// probes OpenGL, opens splash and main window, creates the documents,
// watches their files, and is the one way the viewer ends (exitWithCode)
// and cleans up (onAboutToQuit).
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

#include <QFileSystemWatcher>
#include "qtoccommunicationhandler.h"
class QCoreApplication;
class QTemporaryFile;
class QtOcDocument;
class QtOcHelpAssistant;
class QtOcMainWindow;
class QtOcSettings;
class QtOcSplash;

class QtOcInitHandler : public QObject {
    Q_OBJECT
  public:
    // Start flags: bit 0 minimised, bit 1 maximised.
    enum StartFlag { StartMinimized = 1, StartMaximized = 2 };

    static QtOcInitHandler* instance();
    // German for Qt's own texts too (dialog buttons, the help browser),
    // whatever the machine's language: the locale and Qt's German
    // translations (qttranslations5-l10n) installed into the application.
    // How many translation files were found.
    static int installTranslations(QCoreApplication* app);

    // The whole start: 0 when the main window runs, else the exit code
    // (3: the job cannot be read, 10: no user interface, 11: OpenGL older
    // than 4 or none). A start that fails leaves no temporary file.
    int processJob(int flags, const QString& jobPath);
    // Reads the job of the stored path into the document paths and names
    // and builds the session, job and global user settings.
    bool readJobFile();
    bool startGui();
    // The main window, built and initialised on the first call.
    QtOcMainWindow* getMainWindow();

    // True when OpenGL 4 or newer answers on an off-screen surface.
    static bool probeOpenGl();
    // Whether a context's version string passes: not for versions 1 to 3.
    static bool openGlVersionPasses(bool validContext, const QByteArray& version);

    // SIGTERM ends the event loop as a closed window does, without the
    // question. Installed once by the program's entry.
    void installTerminationHandler();

    // The settings layers, created on first use.
    QtOcSettings* settings();
    QtOcHelpAssistant* helpAssistant() const { return m_helpAssistant; }
    int startFlags() const { return m_flags; }
    const QString& jobPath() const { return m_jobPath; }
    const QStringList& documentPaths() const { return m_documentPaths; }
    const QStringList& documentNames() const { return m_documentNames; }
    const std::vector<QtOcDocument*>& documents() const { return m_documents; }
    QTemporaryFile* temporaryJobFile() const { return m_tempJob; }
    QFileSystemWatcher* fileWatcher() const { return m_watcher; }
    // The command buffer's handler, only in command-buffer mode.
    QtOcCommunicationHandler* communicationHandler() const { return m_commandHandler; }
    // The index of the current document tab, -1 while there is none.
    int currentDocument() const { return m_currentDocument; }
    void setCurrentDocument(int index) { m_currentDocument = index; }

  signals:
    void jsonChanged(int index);
    void settingsChanged(int index = -1);

  public slots:
    void onFileWatcher(const QString& path);
    void onFileWatcherAll();
    void onProgress(int index, int percent, QString msg = QString());
    // 0 and 6 ask first when the settings say so; 7 ends with 7, any other
    // code with 8.
    void exitWithCode(int ret);
    void onAboutToQuit();

  private:
    QtOcInitHandler();
    // Ends the event loop for ret; asks first only when ask is true.
    void endWith(int ret, bool ask);
    // The temporary job and session files of a start that ended early.
    void removeTemporaryFiles();
    void onWatchedFileChanged(const QString& path);
    // A document deleted by its writer is watched again once the writer
    // has made it anew: its folder is watched meanwhile.
    void watchFolderOf(const QString& path);
    void onWatchedFolderChanged(const QString& folder);
    void onTerminationSignal();

    int m_flags = 0;
    QString m_jobPath;
    QtOcSettings* m_settings = nullptr;
    QTemporaryFile* m_tempJob = nullptr;
    QStringList m_documentPaths;
    QStringList m_documentNames;
    std::vector<QtOcDocument*> m_documents;
    int m_currentDocument = -1;
    QtOcSplash* m_splash = nullptr;
    QtOcMainWindow* m_mainWindow = nullptr;
    QtOcHelpAssistant* m_helpAssistant = nullptr;
    // Kept so that a reported path can be watched again: a writer that
    // replaces the file by rename ends the watch on the old file.
    QPointer<QFileSystemWatcher> m_watcher;
    QPointer<QtOcCommunicationHandler> m_commandHandler;
    // Set by SIGTERM: an open close question is then no answer, documents
    // not loaded yet stay unloaded, and a start still running ends its
    // event loop as soon as that runs.
    bool m_terminating = false;
};
