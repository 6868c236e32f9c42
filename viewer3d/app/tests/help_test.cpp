// The help browser beside the program. A test copies this test program
// into a folder of its own, with a stub "assistant" beside it that records
// its arguments, its starts and what it reads; the copy then runs one
// scenario (HelpInCopy) with the viewer's controller and main window, and
// the test checks the records. The stub ends after one request when the
// file exit_code says so (a number, or "kill" to die by a signal).
#include "qtochelpassistant.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "raumschau_env.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QToolBar>
#include <QWhatsThis>

#include <sys/stat.h>

namespace {

// Carries the scenario's name into the copy. In an ordinary run it is not set, and HelpInCopy
// skips itself.
const char* const kScenarioVar = "RAUMSCHAU_HELP_SCENARIO";

// The records lie in the stub's own folder. starts.txt, stdin.txt and done.txt grow over several
// starts, while args.txt holds the last start only. Without exit_code the stub turns into cat and
// records its input until that is closed. With it, the stub reads one line, writes x to stderr,
// notes its end in done.txt and only then exits or kills itself.
const char* const kStub = R"(#!/bin/sh
here=$(dirname "$0")
echo start >> "$here/starts.txt"
for a in "$@"; do printf '%s\n' "$a"; done > "$here/args.txt"
if [ -f "$here/exit_code" ]; then
  code=$(cat "$here/exit_code")
  IFS= read -r line
  printf '%s\n' "$line" >> "$here/stdin.txt"
  printf x >&2
  echo done >> "$here/done.txt"
  [ "$code" = kill ] && kill -KILL $$
  exit "$code"
fi
exec cat >> "$here/stdin.txt"
)";

// A copy of this program, with or without the stub beside it.
struct ProgramCopy {
    ProgramFolder folder;
    QString dir;
    // The program looks for the browser in its own folder, so the test program is copied next to
    // the stub; without a stub the same lookup finds nothing. EXPECT is used because ASSERT cannot
    // return from a constructor.
    explicit ProgramCopy(bool stub) {
        dir = folder.path("prog");
        QDir().mkpath(dir);
        const QString self = QCoreApplication::applicationFilePath();
        EXPECT_TRUE(QFile::copy(self, dir + "/tests"));
        chmod(QFile::encodeName(dir + "/tests").constData(), 0755);
        if (stub) {
            QFile f(dir + "/assistant");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kStub);
            f.close();
            // A file newly made by QFile is not executable, so without this the viewer could not
            // start the script.
            chmod(QFile::encodeName(f.fileName()).constData(), 0755);
        }
    }
    QString record(const char* name) const { return readText(dir + "/" + name); }
    // Starts the copy as a process of its own and waits until it ends, so the records are complete
    // when the test reads them. The scenario's checks run over there; here they show as exit code
    // and output, which is printed when something fails.
    void run(const char* scenario) const {
        QProcess p;
        QProcessEnvironment env = folder.environment();
        env.insert(kScenarioVar, scenario);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir);
        p.start(dir + "/tests", {"--gtest_filter=HelpInCopy.Scenario"});
        ASSERT_TRUE(p.waitForFinished(90000)) << scenario;
        QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << scenario << "\n" << out.toStdString();
        // The exit code is not enough: a skipped test, or a filter that matches nothing, also ends
        // with 0. The line shows that the scenario really ran.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
};

// ----------------------------------------------------- inside the copy

QString here(const char* name) {
    // Inside the copy this is the folder of the copy, the same one in which the stub keeps its
    // records.
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Counts line ends, so a line that is still being written does not count yet.
int lines(const char* record) {
    return readText(here(record)).count('\n');
}

// Both files are closed before processJob() reads them. The document holds an empty array, for
// which the parser reports a failure, but the job still succeeds and the window opens, which is
// enough for the help tests.
QtOcMainWindow* startedWindow() {
    QFile doc(here("modell.json"));
    EXPECT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("[]\n");
    doc.close();
    QFile job(here("auftrag.jsjb"));
    EXPECT_TRUE(job.open(QIODevice::WriteOnly));
    job.write("[JSON]\n0=" + doc.fileName().toUtf8() + "\n");
    job.close();
    EXPECT_EQ(QtOcInitHandler::instance()->processJob(0, job.fileName()), 0);
    QtOcMainWindow* w = QtOcInitHandler::instance()->getMainWindow();
    // The key presses and the popup need an active window, hence the request and the wait for it.
    w->activateWindow();
    // The window reads its document before it comes up: on a loaded
    // machine that takes longer than the default five seconds.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
    return w;
}

// Shows the what's-this text of the tool bar button of an action and
// clicks the link in it, as a user would.
void clickWhatsThisLink(QtOcMainWindow* w, const char* action) {
    // Goes through the button of the action, since the what's-this event has to reach the widget
    // the user would point at.
    auto* bar = w->findChild<QToolBar*>("toolbar");
    QWidget* button = bar->widgetForAction(w->findChild<QAction*>(action));
    ASSERT_NE(button, nullptr);
    QHelpEvent help(QEvent::WhatsThis, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &help);
    QWidget* popup = nullptr;
    // The popup is a private class of Qt, so it is found by its class name among the visible
    // top-level windows.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->inherits("QWhatsThat") && t->isVisible()) popup = t;
        return popup != nullptr;
    }));
    // The popup shows the pointing hand over a link.
    for (int y = 0; y < popup->height(); y += 2)
        for (int x = 0; x < popup->width(); x += 3) {
            // The position of the link depends on font and layout, so the popup is scanned in
            // steps of 3 by 2 pixels. sendEvent() delivers at once, so the cursor already fits
            // this point when it is read. The first hit is clicked and ends the search.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(popup, &move);
            if (popup->cursor().shape() != Qt::PointingHandCursor) continue;
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            return;
        }
    FAIL() << "kein Verweis im WhatsThis-Text";
}

bool noMessageBox() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(t) && t->isVisible()) return false;
    return true;
}

} // namespace

// Runs only in a copy, started by the tests below.
TEST(HelpInCopy, Scenario) {
    const QByteArray scenario = qgetenv(kScenarioVar);
    if (scenario.isEmpty()) GTEST_SKIP() << "nur in einer Kopie des Programms";
    if (scenario == "requests") {
        QtOcMainWindow* w = startedWindow();
        // Each request waits for its line before the next one is sent, which fixes the order of
        // the records and lets the browser come up before the second key press.
        QTest::keyClick(w, Qt::Key_F1);
        ASSERT_TRUE(waitUntil([] { return lines("stdin.txt") == 1; }));
        QTest::keyClick(w, Qt::Key_F1);
        ASSERT_TRUE(waitUntil([] { return lines("stdin.txt") == 2; }));
        clickWhatsThisLink(w, "actionGrid");
        ASSERT_TRUE(waitUntil([] { return lines("stdin.txt") == 3; }));
        // Ending the viewer ends the browser quietly.
        QProcess* browser = QtOcInitHandler::instance()->helpAssistant()->process();
        // Called directly, because the test does not leave an event loop. The events are then
        // handled before the log is read, so that a late message about the browser's end would
        // still be seen.
        QtOcInitHandler::instance()->onAboutToQuit();
        QApplication::processEvents();
        Q_UNUSED(browser);
        EXPECT_FALSE(ownLog().contains("Raumschau-Hilfe"));
    } else if (scenario == "exits") {
        QtOcHelpAssistant help;
        // exit_code is written before the request, as the stub looks for it when it starts. done
        // is the total over all ends so far, because done.txt grows: 1, 2, 3. Both conditions are
        // needed: NotRunning alone is also true before a start, and the record is written shortly
        // before the process is gone.
        auto endsWith = [&](const char* code, int done) {
            QFile f(here("exit_code"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(code);
            f.close();
            help.showDocumentation("toolbar.html#gitternetz");
            EXPECT_TRUE(waitUntil([&] {
                return lines("done.txt") == done && help.process()->state() == QProcess::NotRunning;
            }));
            QApplication::processEvents();
        };
        endsWith("0", 1);
        EXPECT_FALSE(ownLog().contains("Hilfe-Werzeug beendet"));
        // An exit code other than 0 is logged together with what the browser wrote to stderr, here
        // the x. The 0 before it left no such line.
        endsWith("1", 2);
        EXPECT_EQ(ownLog().count("Raumschau-Hilfe: Hilfe-Werzeug beendet mit 1: x"), 1);
        EXPECT_TRUE(
            ownLog().contains(" [Kritisch] Raumschau-Hilfe: Hilfe-Werzeug beendet mit 1: x"));
        endsWith("kill", 3);
        EXPECT_TRUE(ownLog().contains("Raumschau-Hilfe: Hilfe-Werkzeug ist abgestürzt: x"));
        // Still one: the end by a signal has its own text and is not reported as an exit code as
        // well.
        EXPECT_EQ(ownLog().count("Hilfe-Werzeug beendet"), 1);
    } else if (scenario == "missing") {
        // Two requests must give two log lines, so a failed start does not keep the next request
        // from trying again. The first one has an empty page name and still leads to a start.
        QtOcHelpAssistant help;
        help.showDocumentation(QString());
        help.showDocumentation("controls.html");
        const QString line =
            QString(" [Kritisch] Raumschau-Hilfe: Konnte das Hilfe-Werkzeug nicht starten (%1): ")
                .arg(here("assistant"));
        EXPECT_EQ(ownLog().count(line), 2) << ownLog().toStdString();
        EXPECT_TRUE(noMessageBox());
    } else if (scenario == "control") {
        QtOcHelpAssistant help;
        // Requests go to the browser as lines on its input, so a line feed inside a page name
        // would turn one request into two. The others hold a carriage return, U+0001 and U+0085,
        // which is a control character above the ASCII range.
        const QString bad[] = {"toolbar.html\nSetSource qthelp://trov.raumschau/docs/x.html",
                               "index.html\r", QString("a") + QChar(1) + "b.html",
                               QString("a") + QChar(0x85) + ".html"};
        for (const QString& page : bad)
            help.showDocumentation(page);
        // The names are checked before a process is created, so after four refusals there is none.
        EXPECT_EQ(help.process(), nullptr);
        EXPECT_EQ(ownLog().count("Raumschau-Hilfe: Ungültiger Seitenname verworfen: "), 4);
        // The line feed shows as "?" in the log, which keeps the message on one line.
        EXPECT_TRUE(ownLog().contains(
            "verworfen: toolbar.html?SetSource qthelp://trov.raumschau/docs/x.html"));
        // A refusal has no lasting effect: the next valid name starts the browser and arrives
        // there.
        help.showDocumentation("statusbar.html");
        EXPECT_TRUE(waitUntil([] { return lines("stdin.txt") == 1; }));
    }
}

TEST(HelpBrowser, F1AndALinkGoToOneBrowserStartedOnce) {
    ProgramCopy copy(true);
    copy.run("requests");
    // One line for each argument, so this also checks that the path is passed as a single
    // argument.
    EXPECT_EQ(copy.record("args.txt"), QString("-collectionFile\n%1/raumschau.qhc\n"
                                               "-enableRemoteControl\n")
                                           .arg(copy.dir));
    EXPECT_EQ(copy.record("stdin.txt"),
              "SetSource qthelp://trov.raumschau/docs/index.html\n"
              "SetSource qthelp://trov.raumschau/docs/index.html\n"
              "SetSource qthelp://trov.raumschau/docs/toolbar.html#gitternetz\n");
    // Three requests but one start: the running browser gets the later ones through its input.
    EXPECT_EQ(copy.record("starts.txt"), "start\n");
}

TEST(HelpBrowser, AnEndWithAnErrorIsLoggedAndTheNextRequestStartsItAgain) {
    ProgramCopy copy(true);
    copy.run("exits");
    // Three requests, three starts: each end is noticed and the next request brings up a new
    // process. The count below shows that each of them also received its page.
    EXPECT_EQ(copy.record("starts.txt"), "start\nstart\nstart\n");
    EXPECT_EQ(copy.record("stdin.txt")
                  .count("SetSource qthelp://trov.raumschau/docs/"
                         "toolbar.html#gitternetz\n"),
              3);
}

TEST(HelpBrowser, AMissingBrowserIsLoggedWithoutAMessageBox) {
    // Without the stub the program's path names no file. The scenario checks the log itself, and
    // run() passes its result on.
    ProgramCopy copy(false);
    copy.run("missing");
}

TEST(HelpBrowser, PageNamesWithControlCharactersAreRefused) {
    ProgramCopy copy(true);
    copy.run("control");
    // Five names were requested, but one start and one line are recorded, both for the valid page.
    EXPECT_EQ(copy.record("starts.txt"), "start\n");
    EXPECT_EQ(copy.record("stdin.txt"), "SetSource qthelp://trov.raumschau/docs/statusbar.html\n");
}

// These functions are static and need no browser, so this test runs in the test program itself and
// not in a copy.
TEST(HelpBrowser, AddressesBesideTheProgram) {
    EXPECT_EQ(QtOcHelpAssistant::pageAddress("toolbar.html#gitternetz"),
              "qthelp://trov.raumschau/docs/toolbar.html#gitternetz");
    EXPECT_EQ(QtOcHelpAssistant::programPath(),
              QCoreApplication::applicationDirPath() + "/assistant");
    EXPECT_EQ(QtOcHelpAssistant::collectionFile(),
              QCoreApplication::applicationDirPath() + "/raumschau.qhc");
}
