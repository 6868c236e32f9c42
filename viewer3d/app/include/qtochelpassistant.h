// The viewer's online help: Qt's help browser runs as a process beside the
// viewer with the help collection "raumschau.qhc" and remote control; the
// first request starts it, every request sends it the page to show.
#pragma once
#include <QProcess>
#include <QString>

class QtOcHelpAssistant {
  public:
    QtOcHelpAssistant();
    ~QtOcHelpAssistant();
    QtOcHelpAssistant(const QtOcHelpAssistant&) = delete;
    QtOcHelpAssistant& operator=(const QtOcHelpAssistant&) = delete;

    // Starts the help browser unless it runs; true when it runs.
    bool startAssistant();
    // Shows a page, "index.html" for an empty one. A name with control
    // characters is refused: it would break the browser's command stream.
    void showDocumentation(const QString& page);
    void onAssistantFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void logHelpFailure(const QString& text);

    // The program and collection beside the viewer; the address of a page.
    static QString programPath();
    static QString collectionFile();
    static QString pageAddress(const QString& page);

    // The browser process, null before the first start.
    QProcess* process() const { return m_process; }

  private:
    QProcess* m_process = nullptr;
};
