// The log: stamped lines with their level tags in this run's file, the
// console of an attached dialog coloured by level, and which messages the
// handler lets through to stderr at each console level.
#include "raumschau_env.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// The last line of the log file, without its line end.
QString lastLine() {
    QString log = ownLog();
    // Without the chop, the section after the last separator would be empty: "a\r\nb\r\n" becomes
    // "a\r\nb" and then gives "b".
    if (log.endsWith("\r\n")) log.chop(2);
    return log.section("\r\n", -1);
}

// What the handler writes to stderr for each message type at a level.
QString handled(int level) {
    // Pending output has to leave before descriptor 2 is redirected, or it would turn up in the
    // captured text.
    std::fflush(stderr);
    TempDir dir("log");
    std::string file = dir / "stderr.txt";
    // The redirection works on the descriptor, so it catches output however it is written to
    // stderr; the duplicate keeps the real target for putting back below.
    int saved = dup(2);
    FILE* f = std::fopen(file.c_str(), "w");
    dup2(fileno(f), 2);
    // The level outlives this call, so it is saved and put back for the tests that follow.
    const int old = QtOcLogger::consoleLevel();
    QtOcLogger::setConsoleLevel(level);
    QMessageLogContext context("datei.cpp", 12, "void f()", "kategorie");
    QtOcLogger::messageHandler(QtDebugMsg, context, "d");
    QtOcLogger::messageHandler(QtInfoMsg, context, "i");
    QtOcLogger::messageHandler(QtWarningMsg, context, "w");
    QtOcLogger::messageHandler(QtCriticalMsg, QMessageLogContext(), "k");
    QtOcLogger::setConsoleLevel(old);
    // Flushed while descriptor 2 still points at the file; later, the rest would go to the real
    // stderr and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(f);
    return readText(QString::fromStdString(file));
}

} // namespace

TEST(Log, FileOfTheRunInTheTemporaryFolder) {
    QFile* file = QtOcLogger::instance()->logFile();
    ASSERT_NE(file, nullptr);
    QFileInfo info(*file);
    EXPECT_EQ(info.absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath());
    // Day, minute, year, hour, month, second.
    EXPECT_TRUE(
        QRegularExpression("^\\d{14}_QVE3DViewer-Log\\.txt$").match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    // A later init names no other file.
    QtOcLogger::instance()->init(nullptr);
    EXPECT_EQ(QtOcLogger::instance()->logFile(), file);
}

TEST(Log, FileNameIsDayMinuteYearHourMonthSecond) {
    // The fields within a row differ, so swapped fields show up: 3 February 2021, 09:05:07 gives
    // 03, 05, 2021, 09, 02, 07, with the minute second and the month fifth.
    const std::pair<QDateTime, const char*> cases[] = {
        {QDateTime(QDate(2021, 2, 3), QTime(9, 5, 7)), "03052021090207_QVE3DViewer-Log.txt"},
        {QDateTime(QDate(2021, 9, 28), QTime(16, 27, 52)), "28272021160952_QVE3DViewer-Log.txt"},
    };
    for (const auto& [start, name] : cases)
        EXPECT_EQ(QtOcLogger::logFileName(start).toStdString(), name);
}

TEST(Log, LinesCarryStampAndLevelTag) {
    // Levels outside 0 to 3, here 5 and -1, fall back to the Info tag.
    const std::pair<int, const char*> levels[] = {{0, " [Info] "},     {1, " [Warnung] "},
                                                  {2, " [Kritisch] "}, {3, " [Fatal] "},
                                                  {5, " [Info] "},     {-1, " [Info] "}};
    for (auto [level, tag] : levels) {
        QString text = QString("Zeile mit Stufe %1 und Ümlaut").arg(level);
        QString line = QtOcLogger::instance()->writeLog(text, level);
        // The tag's brackets would form a character class in the pattern, hence the escape.
        EXPECT_TRUE(QRegularExpression("^\\d{4}\\.\\d{2}\\.\\d{2}-\\d{2}:\\d{2}:\\d{2}:\\d{3}" +
                                       QRegularExpression::escape(tag + text) + "$")
                        .match(line)
                        .hasMatch())
            << line.toStdString();
        EXPECT_EQ(lastLine(), line);
    }
    // The fallback holds for the tag only: level 5 is tagged Info but coloured black.
    EXPECT_EQ(QtOcLogger::levelColor(5), QColor(Qt::black));
    EXPECT_EQ(QtOcLogger::levelColor(1), QColor("#ED7014"));
}

// The milliseconds always have three digits, also below 100: lines are
// written until one falls into the first tenth of a second.
TEST(Log, MillisecondsAreThreeDigits) {
    // The last group takes any number of digits, so a stamp that is too short still matches and
    // fails at the size check below.
    const QRegularExpression stamp("^\\d{4}\\.\\d{2}\\.\\d{2}-\\d{2}:\\d{2}:\\d{2}:(\\d+) \\[Info\\] Takt$");
    QElapsedTimer clock;
    clock.start();
    bool below_100 = false;
    // Every second has such a tenth, so the loop normally ends within about a second; the ten
    // seconds only keep it from running forever.
    while (!below_100 && clock.elapsed() < 10000) {
        const QString line = QtOcLogger::instance()->writeLog("Takt", 0);
        const QRegularExpressionMatch m = stamp.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        ASSERT_EQ(m.captured(1).size(), 3) << line.toStdString();
        below_100 = m.captured(1).toInt() < 100;
        QThread::msleep(1);
    }
    EXPECT_TRUE(below_100);
}

TEST(Log, ARemovedFileIsMadeAgainByTheNextLine) {
    QFile* file = QtOcLogger::instance()->logFile();
    QtOcLogger::instance()->writeLog("vorher", 0);
    // On POSIX systems an open handle to a removed file still accepts writes, so a logger that
    // simply wrote on would lose the next line unnoticed.
    ASSERT_TRUE(QFile::remove(file->fileName()));
    QString line = QtOcLogger::instance()->writeLog("nachher", 0);
    EXPECT_EQ(ownLog(), line + "\r\n");
}

TEST(Log, AttachedDialogShowsTheWholeLogColouredByLevel) {
    QtOcLogger* logger = QtOcLogger::instance();
    // Both lines are written before the dialog is attached, so it can only get them from the file,
    // where the level survives just as tag text.
    logger->writeLog("eine Warnung mit [Info] im Text", 1);
    logger->writeLog("etwas Kritisches", 2);
    QtOcLoggerDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Log-Datei");
    logger->init(&dialog);
    QTextEdit* console = dialog.getConsole();
    EXPECT_TRUE(console->isReadOnly());
    // Takes the colour of the first fragment in the first block holding the text. Without a match
    // the colour is invalid and equals none of the expected ones.
    auto colourOf = [&](const QString& text) {
        for (QTextBlock b = console->document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(text))
                return b.begin().fragment().charFormat().foreground().color();
        return QColor();
    };
    // Read back, the first tag found decides: [Info] comes first.
    EXPECT_EQ(colourOf("eine Warnung mit"), QColor("#008000"));
    EXPECT_EQ(colourOf("etwas Kritisches"), QColor("#8b0000"));
    // New lines go to the console in their level's colour.
    logger->writeLog("noch eine Warnung mit [Info]", 1);
    // A live line is coloured by the level passed in, so the [Info] in its text has no effect
    // here.
    EXPECT_EQ(colourOf("noch eine Warnung"), QColor("#ED7014"));
    logger->writeLog("seltsame Stufe", 7);
    EXPECT_EQ(colourOf("seltsame Stufe"), QColor(Qt::black));
}

TEST(Log, AGoneDialogIsNotWrittenTo) {
    auto* dialog = new QtOcLoggerDialog;
    QtOcLogger::instance()->init(dialog);
    // The logger still has this dialog as its target when it is deleted; it must drop the pointer,
    // or the next line would go through a dangling one.
    delete dialog;
    EXPECT_EQ(QtOcLogger::instance()->dialog(), nullptr);
    QtOcLogger::instance()->writeLog("nach dem Dialog", 0);
    EXPECT_TRUE(lastLine().endsWith("nach dem Dialog"));
}

TEST(Log, ConsoleLevelDecidesWhatReachesStderr) {
    // Levels 0 to 3 each add a kind to those before, from critical down to debug. Level 4 breaks
    // the series: debug and critical only. The letters stand in the order of the checks below, so
    // level 1 gives "WK".
    const std::pair<int, const char*> levels[] = {
        {0, "K"}, {1, "WK"}, {2, "IWK"}, {3, "DIWK"}, {4, "DK"}};
    for (auto [level, kinds] : levels) {
        QString out = handled(level);
        QString got;
        if (out.contains("[Debug] : (void f():12) --> d\n")) got += 'D';
        if (out.contains("[Info] : (void f():12) --> i\n")) got += 'I';
        if (out.contains("[Warnung] : (void f():12) --> w\n")) got += 'W';
        if (out.contains("[Kritisch] : (Unknown Function:0) --> k\n")) got += 'K';
        EXPECT_EQ(got.toStdString(), kinds) << level << "\n" << out.toStdString();
    }
}
