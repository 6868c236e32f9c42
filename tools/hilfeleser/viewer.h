// The help window: a compiled Qt help set shown page by page, with its
// contents and index beside it.
#pragma once
#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QHelpEngine;
class QLocalServer;

// Pages come from the help engine (qthelp://namespace/folder/page).
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* engine_;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow(QHelpEngine* engine);
    // Registers the help file when needed and shows the page (empty: the
    // start page). False with *why when the file cannot be shown at all; an
    // unknown page shows the start page and says so.
    bool open(const QString& qchPath, const QString& page, QString* why);
    // Takes requests of other programs on the per-user socket.
    void listen(QLocalServer* server);

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void linkClicked(const QUrl& url);
    void showUrl(const QUrl& url);
    void handleConnection();
    QUrl startPage(const QString& ns, const QString& folder) const;

    QHelpEngine* engine_;
    HelpBrowser* browser_;
    bool ended_ = false;
};

// A message for the user: stderr, the test log, and a message box (the box
// is left out on a screenless platform, where nobody could answer it).
void showMessage(QWidget* parent, const QString& text, bool wait);
// One line into the log named by TROVHELPLOG, when set.
void helpLog(const QString& line);
