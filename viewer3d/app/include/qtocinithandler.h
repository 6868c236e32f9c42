// The viewer's application controller: one per process, created on first
// use and never destroyed. It takes the job, opens splash and main window,
// owns the settings and the help browser, and is the one way the viewer
// ends (exitWithCode) and cleans up (onAboutToQuit).
#pragma once
#include <QObject>
#include <QString>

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

    // The whole start: 0 when the main window runs, else the exit code
    // (3: the job cannot be read, 10: no user interface).
    int processJob(int flags, const QString& jobPath);
    bool readJobFile();
    bool startGui();
    // The main window, built and initialised on the first call.
    QtOcMainWindow* getMainWindow();

    // The settings layers, created on first use.
    QtOcSettings* settings();
    QtOcHelpAssistant* helpAssistant() const { return m_helpAssistant; }
    int startFlags() const { return m_flags; }
    const QString& jobPath() const { return m_jobPath; }
    // The index of the current document tab, -1 while there is none.
    int currentDocument() const { return m_currentDocument; }
    void setCurrentDocument(int index) { m_currentDocument = index; }

  public slots:
    // Ends the event loop: 0, 6 and 7 with themselves, other codes with 8.
    void exitWithCode(int ret);
    // Stores the window geometry and ends the help browser.
    void onAboutToQuit();

  private:
    QtOcInitHandler();

    int m_flags = 0;
    QString m_jobPath;
    QtOcSettings* m_settings = nullptr;
    int m_currentDocument = -1;
    QtOcSplash* m_splash = nullptr;
    QtOcMainWindow* m_mainWindow = nullptr;
    QtOcHelpAssistant* m_helpAssistant = nullptr;
};
