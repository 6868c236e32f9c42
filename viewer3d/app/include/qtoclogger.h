// The viewer's log: every report is stamped, written to this run's log file
// and, while the log dialog is attached, to its console in the level's
// colour; the caller then passes the returned line on to Qt's message
// channel, where messageHandler prints it to stderr by the console level.
#pragma once
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QFile;
class QTextEdit;
class QCloseEvent;
class QtOcLoggerDialog;

namespace Ui {
class QtOcLoggerDialog;
}

class QtOcLogger : public QObject {
    Q_OBJECT
  public:
    // Levels of writeLog.
    enum Level { Info = 0, Warnung = 1, Kritisch = 2, Fatal = 3 };

    static QtOcLogger* instance();

    // The first call names this run's log file; a dialog given is attached
    // and its console filled with the whole log so far. Always true.
    bool init(QtOcLoggerDialog* dialog);
    // Stamps the text at the level, appends it to the log file and the
    // console, and returns the line.
    QString writeLog(const QString& text, int level);

    static void messageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& msg);
    static QColor levelColor(int level);
    // The log file's name for a run started at the time: day, minute, year,
    // hour, month, second, then "_QVE3DViewer-Log.txt".
    static QString logFileName(const QDateTime& start);
    // Which message kinds reach stderr (the job's APP/Debug_Level).
    static void setConsoleLevel(int level);
    static int consoleLevel();

    QtOcLoggerDialog* dialog() const { return m_dialog; }
    QFile* logFile() const { return m_logFile; }

  private:
    QtOcLogger();
    void removeOldLogs();

    QPointer<QtOcLoggerDialog> m_dialog;
    QFile* m_logFile = nullptr;
    // The console belongs to the dialog; the guard forgets it when the
    // dialog goes.
    QPointer<QTextEdit> m_console;
};

// Logs the text at the level and passes the stamped line to Qt's channel of
// the given type (info, warning, critical). Returns the line.
QString qtocLog(const QString& text, int level, QtMsgType channel);

// The dialog that shows the log of this run.
class QtOcLoggerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit QtOcLoggerDialog(QWidget* parent = nullptr);
    ~QtOcLoggerDialog() override;
    QTextEdit* getConsole() const;

  signals:
    void closeRequested();

  public slots:
    void onShowInDirectory();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Ui::QtOcLoggerDialog* ui;
};
