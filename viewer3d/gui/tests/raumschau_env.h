// Every Raumschau test runs against a private Xvfb with Mesa's software
// OpenGL and one QApplication on the xcb platform, named as the viewer
// names itself, with the viewer's message handler and a log file in the
// test program's own TMPDIR. Programs started by a test get a folder of
// their own for HOME, TMPDIR (the log) and XDG_CONFIG_HOME (the settings).
#pragma once
#include "gui_environment.h"
#include "qtocinithandler.h"
#include "qtoclogger.h"
#include "trov_test_dir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

inline const bool g_raumschauEnvironmentAdded =
    (testing::AddGlobalTestEnvironment(
         new GuiEnvironment("1280x800x24", "raumschau_tests",
                            [] {
                                qInstallMessageHandler(QtOcLogger::messageHandler);
                                QtOcLogger::instance()->init(nullptr);
                                QApplication::setApplicationName("QVE3DViewer");
                                QApplication::setApplicationVersion("0.5");
                                QApplication::setOrganizationName("trov-GmbH");
                            })),
     true);

// The viewer's controller in the test process.
inline QtOcInitHandler* controller() {
    return QtOcInitHandler::instance();
}

// Processes events until the condition holds or ms have passed.
inline bool waitUntil(const std::function<bool()>& condition, int ms = kWindowWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

inline QString readText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Writes the file anew with the text.
inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The log of this test program.
inline QString ownLog() {
    QFile* f = QtOcLogger::instance()->logFile();
    return f ? readText(f->fileName()) : QString();
}

// A folder for one run of a program: home/, tmp/ (the log) and cfg/ (the
// settings) below a test's temporary folder.
struct ProgramFolder {
    TempDir dir{"raumschau"};
    ProgramFolder() {
        for (const char* sub : {"home", "tmp", "cfg"})
            QDir().mkpath(QString::fromStdString(dir / sub));
    }
    QString path(const char* name = "") const { return QString::fromStdString(dir / name); }
    // A job file naming one document, modell.json beside it by its full
    // path (its content is not read yet). The viewer closes without its
    // question unless ask is true.
    QString job(const char* name = "auftrag.jsjb", bool ask = false) const {
        QFile doc(path("modell.json"));
        EXPECT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write("[]\n");
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[JSON]\n0=" + path("modell.json").toUtf8() + "\n");
        if (!ask) f.write("[APP]\nAsk_Before_Close=false\n");
        return path(name);
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("TMPDIR", path("tmp"));
        env.insert("XDG_CONFIG_HOME", path("cfg"));
        return env;
    }
    // The run's log file, empty when there is none.
    QString log() const {
        QStringList logs = QDir(path("tmp")).entryList({"*_QVE3DViewer-Log.txt"}, QDir::Files);
        return logs.isEmpty() ? QString() : readText(path("tmp") + "/" + logs.first());
    }
    // The logs of every run in the folder, oldest first.
    QString allLogs() const {
        QString all;
        for (const QString& name :
             QDir(path("tmp")).entryList({"*_QVE3DViewer-Log.txt"}, QDir::Files, QDir::Name))
            all += readText(path("tmp") + "/" + name);
        return all;
    }
};

// Runs a program to its end (at most ms) in the folder's environment.
inline ProgramRun runProgram(const QString& program, const QStringList& args,
                             const ProgramFolder& folder, int ms = 60000) {
    return runToEnd(program, args, folder.environment(), folder.path(), ms);
}
