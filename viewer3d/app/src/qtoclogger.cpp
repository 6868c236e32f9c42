/*
 * Writes each message as one line to a log file in the temporary folder, to a text console if a
 * dialog is attached, and to Qt's message channels. qtocLog is the entry point: it has the logger
 * write the line and then sends that line to the channel the caller chose. messageHandler decides
 * by the console level what reaches standard error, so the file holds messages that the terminal
 * does not show. init() names the file and can attach a dialog later; lines written before that
 * are read back from the file.
 */
#include "qtoclogger.h"
#include "ui_QtOcLoggerDialog.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextEdit>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace {

int g_consoleLevel = 0;

// Ends the name of each new log file and is also the pattern by which old ones are found and
// deleted. A change here leaves logs with the former ending in place.
const char* const kLogSuffix = "_QVE3DViewer-Log.txt";

QString tempFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath();
}

const char* levelTag(int level) {
    switch (level) {
    case QtOcLogger::Kritisch:
        return " [Kritisch] ";
    case QtOcLogger::Fatal:
        return " [Fatal] ";
    case QtOcLogger::Warnung:
        return " [Warnung] ";
    default:
        return " [Info] ";
    }
}

// The colour of a line read back from the file: the first tag it holds,
// tested in the order of the levels.
QColor lineColor(const QString& line) {
    static const char* const tags[] = {"[Info]", "[Warnung]", "[Kritisch]", "[Fatal]"};
    for (int level = 0; level < 4; ++level)
        if (line.contains(QLatin1String(tags[level]))) return QtOcLogger::levelColor(level);
    return QColor(Qt::black);
}

} // namespace

QtOcLogger::QtOcLogger() : QObject(nullptr) {}

QtOcLogger* QtOcLogger::instance() {
    static QtOcLogger* logger = nullptr;
    if (!logger) {
        // Stored before the old logs go, so that a warning about them is
        // written by this logger and builds no second one.
        logger = new QtOcLogger;
        logger->removeOldLogs();
    }
    return logger;
}

// Runs while the logger is being set up, before init() has named a file. A warning from here
// therefore reaches the message channel but no log file.
void QtOcLogger::removeOldLogs() {
    QDir dir(tempFolder());
    const QStringList old =
        dir.entryList(QStringList() << QString("*") + kLogSuffix, QDir::Files | QDir::Hidden);
    for (const QString& name : old) {
        if (!QFile::remove(dir.filePath(name)))
            qtocLog(tr("Konnte vorherige Logfiles nicht loeschen"), Warnung, QtWarningMsg);
    }
}

bool QtOcLogger::init(QtOcLoggerDialog* dialog) {
    // The file is named once; a later call that brings the dialog goes on with the same file.
    if (!m_logFile) {
        m_logFile = new QFile(tempFolder() + "/" + logFileName(QDateTime::currentDateTime()));
        qDebug() << "Logge Ausgaben in " + m_logFile->fileName();
    }
    if (dialog) {
        m_dialog = dialog;
        m_console = dialog->getConsole();
        // Brings the earlier lines into the new console, coloured by their tags. Before the first
        // line was written there is no file: the open fails and the console stays empty.
        if (m_console && m_logFile->open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(m_logFile);
            in.setCodec("UTF-8");
            while (!in.atEnd()) {
                QString line = in.readLine();
                m_console->setTextColor(lineColor(line));
                m_console->append(line);
            }
            // Must be closed again, since writeLog opens the same QFile object and that fails
            // while it is open.
            m_logFile->close();
        }
    }
    return true;
}

// Returns the complete line with time and tag, even when neither file nor console is there to take
// it.
QString QtOcLogger::writeLog(const QString& text, int level) {
    // Milliseconds with three digits: "12:18:48:4" would read as 400.
    QString line = QDateTime::currentDateTime().toString("yyyy.MM.dd-hh:mm:ss:zzz") +
                   QLatin1String(levelTag(level)) + text;
    // Opened for each line, so that other programs may read, copy or
    // remove the file while the viewer runs.
    if (m_logFile && m_logFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
        QTextStream out(m_logFile);
        out.setCodec("UTF-8");
        // The file is opened without the Text flag, so the line end is written as these two bytes
        // on every platform.
        out << line << "\r\n";
        out.flush();
        m_logFile->close();
    }
    if (m_console) {
        m_console->setTextColor(levelColor(level));
        m_console->append(line);
    }
    return line;
}

QString QtOcLogger::logFileName(const QDateTime& start) {
    return start.toString("ddmmyyyyhhMMss") + kLogSuffix;
}

QColor QtOcLogger::levelColor(int level) {
    switch (level) {
    case Info:
        return QColor("#008000");
    case Warnung:
        return QColor("#ED7014");
    case Kritisch:
        return QColor("#8b0000");
    case Fatal:
        return QColor("#fe0000");
    default:
        return QColor(Qt::black);
    }
}

void QtOcLogger::setConsoleLevel(int level) {
    g_consoleLevel = level;
}

int QtOcLogger::consoleLevel() {
    return g_consoleLevel;
}

// Level 0 lets only critical and fatal messages through. Level 1 adds warnings, 2 also info and 3
// also debug, while 4 shows debug without warnings and info. Output goes straight to stderr:
// qtocLog would send its line to a Qt channel again and so come back here.
void QtOcLogger::messageHandler(QtMsgType type, const QMessageLogContext& context,
                                const QString& msg) {
    const int c = g_consoleLevel;
    const char* format = nullptr;
    switch (type) {
    case QtDebugMsg:
        if (c == 3 || c == 4) format = "[Debug] : (%s:%u) --> %s\n";
        break;
    case QtWarningMsg:
        if (c >= 1 && c <= 3) format = "[Warnung] : (%s:%u) --> %s\n";
        break;
    case QtCriticalMsg:
        format = "[Kritisch] : (%s:%u) --> %s\n";
        break;
    case QtFatalMsg:
        format = "[Fatal] : (%s:%u) --> %s\n";
        break;
    case QtInfoMsg:
        if (c == 2 || c == 3) format = "[Info] : (%s:%u) --> %s\n";
        break;
    }
    if (!format) return;
    QByteArray text = msg.toLocal8Bit();
    // The message is passed as an argument, so percent signs in it are printed as they are. The
    // function name can be null, as Qt leaves it out in builds without message context.
    std::fprintf(stderr, format, context.function ? context.function : "Unknown Function",
                 unsigned(context.line), text.constData());
    std::fflush(stderr);
}

// Level and channel are independent: the level sets tag and colour in file and console, the
// channel decides about stderr. A call with Warnung and QtCriticalMsg is tagged as a warning in
// the file but printed at every console level.
QString qtocLog(const QString& text, int level, QtMsgType channel) {
    QString line = QtOcLogger::instance()->writeLog(text, level);
    switch (channel) {
    case QtInfoMsg:
        qInfo() << line;
        break;
    case QtWarningMsg:
        qWarning() << line;
        break;
    case QtCriticalMsg:
        qCritical() << line;
        break;
    // Takes the fatal channel as well, so that logging with it does not end the program as qFatal
    // would.
    default:
        qDebug() << line;
        break;
    }
    return line;
}

// ---------------------------------------------------------------- dialog

QtOcLoggerDialog::QtOcLoggerDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::QtOcLoggerDialog) {
    ui->setupUi(this);
    connect(ui->pbShowConfig, &QPushButton::clicked, this, &QtOcLoggerDialog::onShowInDirectory);
}

QtOcLoggerDialog::~QtOcLoggerDialog() {
    delete ui;
}

QTextEdit* QtOcLoggerDialog::getConsole() const {
    return ui->console;
}

// The signal goes out while the dialog is still open, so receivers can read its state.
void QtOcLoggerDialog::closeEvent(QCloseEvent* event) {
    emit closeRequested();
    event->accept();
}

// Opens the folder, not the log file itself. Before init() has named a file, nothing happens.
void QtOcLoggerDialog::onShowInDirectory() {
    QFile* file = QtOcLogger::instance()->logFile();
    if (!file) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*file).absolutePath()));
}
