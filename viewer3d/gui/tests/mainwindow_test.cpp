// The main window in the test process: tool bar, start-up geometry, log
// dialog, progress, status bar, start modes and the closing procedure
// through the controller.
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocsettings.h"
#include "qtocviewcoordinatewidget.h"
#include "raumschau_env.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <csignal>

namespace {

// Drives the viewer's main window and its controller inside the test process and reads the results
// from the window, the log and the stored settings. Most tests start a job with processJob,
// directly or through StartedWindow, then let runLoopAfter run an action in the event loop and
// return the code that ended it. Answer handles the modal close question and has to be armed in
// the same action, before the close request. The keys GUI/MainWindow_Geometry and
// GUI/Ask_Before_Close outlast a test, so the tests that depend on them remove them first and
// clear up what they stored.
QSettings* registry() {
    return controller()->settings()->registrySettings();
}

// The controller's window, started normally with a job.
struct StartedWindow {
    // Held as a member so that the folder object lives as long as the test works with the window,
    // not just during the constructor.
    ProgramFolder folder;
    // Borrowed from the controller, never deleted here.
    QtOcMainWindow* w = nullptr;
    // The checks are EXPECT because a constructor cannot use ASSERT; after a failure the test body
    // still runs.
    StartedWindow(int mode = 0) {
        EXPECT_EQ(controller()->processJob(mode, folder.job()), 0);
        w = controller()->getMainWindow();
        // Only a normal start waits for exposure: a minimised window may never be exposed, and the
        // wait would use up its whole time.
        if (mode == 0) {
            w->showNormal();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        }
    }
};

// Runs the event loop until something ends it; its code (-99 when nothing
// did within the guard's time, generous for a loaded machine).
int runLoopAfter(const std::function<void()>& action, int guardMs = kWindowWaitMs) {
    // Queued, not called at once: an exit() made before exec() is running has no effect, so the
    // action must run inside the loop.
    QTimer::singleShot(0, action);
    // Local to the call, so the guard goes with it and cannot end the loop of a later call.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    guard.start(guardMs);
    return QApplication::exec();
}

} // namespace

// Turns the visible actions into one string, so that a single comparison covers names, order and
// separators: a visible actionClipPlanes, a separator and actionFitAll give "actionClipPlanes |
// actionFitAll".
TEST(MainWindow, ToolBarShowsTheShippedActionsInOrder) {
    StartedWindow s;
    auto* bar = s.w->findChild<QToolBar*>("toolbar");
    ASSERT_NE(bar, nullptr);
    QStringList shown;
    QAction* whatsThis = nullptr;
    for (QAction* a : bar->actions()) {
        // Hidden actions are skipped before anything else, so neither they nor hidden separators
        // show up in the string.
        if (!a->isVisible()) continue;
        if (a->isSeparator())
            shown << "|";
        else if (a->objectName().isEmpty())
            shown << "whatsThis", whatsThis = a;
        else
            shown << a->objectName();
    }
    EXPECT_EQ(shown.join(' ').toStdString(),
              "actionClipPlanes | actionFitAll actionDisplayAll actionResetView actionTrihedron "
              "actionGrid | actionSettings actionScreenshot whatsThis actionHelp actionExit");
    ASSERT_NE(whatsThis, nullptr);
    EXPECT_EQ(whatsThis->text(), "WhatsThis-Modus");
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_FALSE(bar->isMovable());
    // The hidden ones are there, only not offered.
    for (const char* name : {"actionViewManager", "actionAutoZoom", "actionRubberbandMode"}) {
        QAction* a = s.w->findChild<QAction*>(name);
        // Fatal, because the lines below use the looked-up actions without a null check.
        ASSERT_NE(a, nullptr) << name;
    }
    EXPECT_FALSE(s.w->findChild<QAction*>("actionViewManager")->isVisible());
    EXPECT_FALSE(s.w->findChild<QAction*>("actionAutoZoom")->isVisible());
    EXPECT_EQ(s.w->findChild<QAction*>("actionHelp")->shortcut(), QKeySequence("F1"));
    EXPECT_FALSE(s.w->windowIcon().isNull());
    // Every action has its own picture of 32 x 32.
    for (QAction* a : s.w->findChildren<QAction*>()) {
        // Leaves out nameless actions and those that child widgets bring along under other names.
        if (!a->objectName().startsWith("action")) continue;
        // actualSize() never gives more than the size asked for but may give less, so equality
        // means the icon has a picture of at least 32 x 32; a missing icon fails as well.
        EXPECT_EQ(a->icon().actualSize(QSize(32, 32)), QSize(32, 32))
            << a->objectName().toStdString();
    }
    EXPECT_EQ(s.w->windowTitle(), "");
    EXPECT_TRUE(ownLog().contains(" [Info] Starte Initialisierung der GUI"));
}

// Uses two windows of its own instead of the controller's: the first stores its geometry, and the
// second, created afterwards, must open with it.
TEST(MainWindow, OpensAt00With1000x600AndRestoresAStoredGeometry) {
    registry()->remove("GUI/MainWindow_Geometry");
    QtOcMainWindow first;
    first.initialize();
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first, kWindowWaitMs));
    EXPECT_EQ(first.geometry(), QRect(0, 0, 1000, 600));
    first.setGeometry(30, 40, 700, 400);
    // The window system may apply a new geometry later, so saving has to wait until it has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return first.geometry() == QRect(30, 40, 700, 400); }));
    first.saveWindowGeometry();
    EXPECT_TRUE(registry()->contains("GUI/MainWindow_Geometry"));

    QtOcMainWindow second;
    second.initialize();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second, kWindowWaitMs));
    EXPECT_EQ(second.geometry(), QRect(30, 40, 700, 400));
    registry()->remove("GUI/MainWindow_Geometry");
}

TEST(MainWindow, ClosingEndsTheLoopWith6AndQuitStoresTheGeometry) {
    registry()->remove("GUI/MainWindow_Geometry");
    StartedWindow s;
    EXPECT_EQ(runLoopAfter([&] { s.w->close(); }), 6);
    // The window decides nothing itself.
    EXPECT_TRUE(s.w->isVisible());
    // The test takes the quit step itself once the loop has returned; the stored geometry, the
    // help assistant and the log are looked at only after it.
    controller()->onAboutToQuit();
    EXPECT_TRUE(registry()->contains("GUI/MainWindow_Geometry"));
    EXPECT_EQ(controller()->helpAssistant(), nullptr);
    QString log = ownLog();
    EXPECT_TRUE(log.contains(" [Info] Beenden mit Code: 6 angefragt"));
    EXPECT_TRUE(log.contains(" [Info] Speicher Geometrien der GUI"));
    registry()->remove("GUI/MainWindow_Geometry");
}

// Codes 0, 6 and 7 come out as they went in; the others tried here, 3, 1 and -4, all come out as
// 8.
TEST(MainWindow, ExitCodesOfTheController) {
    // The user has said not to ask any more.
    registry()->setValue("GUI/Ask_Before_Close", false);
    const std::pair<int, int> codes[] = {{0, 0}, {6, 6}, {7, 7}, {3, 8}, {1, 8}, {-4, 8}};
    // The init capture is needed because a lambda cannot capture a structured binding by its plain
    // name before C++20.
    for (auto [asked, ended] : codes)
        EXPECT_EQ(runLoopAfter([asked = asked] { controller()->exitWithCode(asked); }), ended)
            << asked;
    registry()->remove("GUI/Ask_Before_Close");
}

TEST(MainWindow, ASigtermDuringTheStartEndsTheRunAsSoonAsItsLoopRuns) {
    registry()->remove("GUI/Ask_Before_Close");
    // Must come before the raise below: with the default action SIGTERM would end the test process
    // itself.
    controller()->installTerminationHandler();
    ProgramFolder folder;
    const QString job = folder.job("frage.jsjb", true);
    // Taken while the start shows its splash, before any loop runs.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(controller()->processJob(0, job), 0);
    // Without the question, although the job asks for it.
    EXPECT_EQ(runLoopAfter([] {}), 6);
    // The name is read while the session is still there, since the file has to be gone after
    // onAboutToQuit().
    const QString session = controller()->settings()->sessionFile()->fileName();
    controller()->onAboutToQuit();
    EXPECT_FALSE(QFile::exists(session));
    EXPECT_FALSE(registry()->contains("GUI/Ask_Before_Close"));
    EXPECT_TRUE(ownLog().contains(" [Info] Beenden mit Code: 6 angefragt"));
}

TEST(MainWindow, ASigtermDuringADocumentsLoadEndsThatLoadEarly) {
    ProgramFolder folder;
    const int count = 3000;
    QByteArray doc = "[{\"type\": \"objects\", \"parts\": [";
    // Writes one box per id, with a comma before all but the first. For i = 2 the text is ,{"id":
    // 2, "type": "part", "prim": "box", "origin": [2, 0, 0], "geometry": [2.5, 1, 1]}; the %2
    // marker is filled in both places.
    for (int i = 1; i <= count; ++i)
        doc += QString("%1{\"id\": %2, \"type\": \"part\", \"prim\": \"box\", \"origin\": "
                       "[%2, 0, 0], \"geometry\": [%3, 1, 1]}")
                   .arg(i > 1 ? "," : "")
                   .arg(i)
                   .arg(i + 0.5)
                   .toUtf8();
    doc += "]}]\n";
    writeFile(folder.path("gross.json"), doc);
    // The job names the same file twice, which gives two documents: one to interrupt and one that
    // must not be started.
    writeFile(folder.path("gross.jsjb"), "[JSON]\n0=" + folder.path("gross.json").toUtf8() +
                                             "\n1=" + folder.path("gross.json").toUtf8() + "\n");
    controller()->installTerminationHandler();
    // Once the first document has rows, the launcher's stop arrives.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto& documents = controller()->documents();
        // The timer fires from the first events on, when there may be no document, no model or no
        // rows yet; it then simply tries again.
        if (documents.empty() || !documents[0]->objectModel() ||
            documents[0]->objectModel()->rowCount() == 0)
            return;
        // Stopped first, so that the signal is raised only once.
        watch.stop();
        std::raise(SIGTERM);
    });
    // Started before processJob() because the load runs inside that call; an interval of 0 lets
    // the timer fire whenever the load handles events.
    watch.start(0);
    ASSERT_EQ(controller()->processJob(0, folder.path("gross.jsjb")), 0);
    ASSERT_EQ(controller()->documents().size(), 2u);
    // More than no rows and fewer than the 3000 parts shows that the load had begun and was broken
    // off.
    const int rows = controller()->documents()[0]->objectModel()->rowCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, count);
    // The second document is not loaded at all.
    EXPECT_EQ(controller()->documents()[1]->widget(), nullptr);
    EXPECT_EQ(runLoopAfter([] {}), 6);
    controller()->onAboutToQuit();
}

namespace {

// Answers the close question once it is the active modal widget: checks
// the box first when asked to, then presses the button. Records what the
// question looked like.
struct Answer {
    // Whether to tick "do not ask again" before the button is pressed.
    bool check = false;
    QMessageBox::StandardButton button = QMessageBox::Cancel;
    // Stays false when no question appeared before the wait gave up.
    bool asked = false;
    QString text, checkText;
    bool cancelIsDefault = false, uncheckedAtFirst = false;
    std::function<void()> afterwards; // runs once the button is clicked
    // Call it inside the running loop's action, just before the close request. The timer keeps a
    // pointer to this object, which therefore has to outlive the loop.
    void arm() {
        // The close request runs in the same turn of the loop as arm(), so
        // the question, if any, is the active modal widget from the start
        // of its exec(), before this timer fires, however slow the machine.
        // Where none comes, the loop is to end meanwhile, and can only
        // once this wait has given up.
        QTimer::singleShot(50, [this] {
            QMessageBox* box = nullptr;
            if (!waitUntil(
                    [&] {
                        // Stores the box while testing for it; a modal widget of another kind
                        // casts to null and the wait goes on.
                        return (box =
                                    qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                    },
                    5000))
                return;
            asked = true;
            text = box->text();
            // Joins two facts in one flag: Cancel is the default button and the icon is the
            // question mark.
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel) &&
                              box->icon() == QMessageBox::Question;
            // A failure here leaves only this lambda; the test goes on and the box stays
            // unanswered.
            ASSERT_NE(box->checkBox(), nullptr);
            checkText = box->checkBox()->text();
            uncheckedAtFirst = !box->checkBox()->isChecked();
            // Aimed near the corner, at the tick box itself, since the middle of a wide widget may
            // lie beyond its label, where a click does nothing. It has to come before the button,
            // which closes the question.
            if (check) QTest::mouseClick(box->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(box->button(button), Qt::LeftButton);
            // Still runs inside the question's own loop, so the viewer has not yet acted on the
            // answer.
            if (afterwards) afterwards();
        });
    }
};

} // namespace

TEST(MainWindow, TheCloseQuestionAndWhatItsAnswersStore) {
    registry()->remove("GUI/Ask_Before_Close");
    ProgramFolder folder;
    ASSERT_EQ(controller()->processJob(0, folder.job("frage.jsjb", true)), 0);
    QtOcMainWindow* w = controller()->getMainWindow();

    // Cancel: the viewer goes on (the loop ends only by the test's own
    // exit, a while after the answer), nothing is stored.
    Answer cancel;
    // The 300 ms let the viewer act on Cancel first. The code -5 differs from the 6 of a real
    // close and from the guard's -99.
    cancel.afterwards = [] { QTimer::singleShot(300, [] { QCoreApplication::exit(-5); }); };
    EXPECT_EQ(runLoopAfter(
                  [&] {
                      cancel.arm();
                      w->close();
                  },
                  20000),
              -5);
    EXPECT_TRUE(cancel.asked);
    EXPECT_EQ(cancel.text, "Soll die Anwendung geschlossen werden ?");
    EXPECT_EQ(cancel.checkText, QString::fromUtf8("Zukünftig nicht mehr fragen ?"));
    EXPECT_TRUE(cancel.cancelIsDefault);
    EXPECT_TRUE(cancel.uncheckedAtFirst);
    EXPECT_FALSE(registry()->contains("GUI/Ask_Before_Close"));

    // Ok without the box: ends, and the user is asked again next time.
    Answer ok;
    ok.button = QMessageBox::Ok;
    // Asks by way of exitWithCode() instead of close(): the question comes here too, and the
    // requested 0 is kept after Ok.
    EXPECT_EQ(runLoopAfter([&] {
                  ok.arm();
                  controller()->exitWithCode(0);
              }),
              0);
    EXPECT_TRUE(ok.asked);
    EXPECT_TRUE(registry()->value("GUI/Ask_Before_Close").toBool());

    // Ok with the box checked: ends with 6 and stores false ...
    Answer never;
    never.check = true;
    never.button = QMessageBox::Ok;
    EXPECT_EQ(runLoopAfter([&] {
                  never.arm();
                  w->close();
              }),
              6);
    EXPECT_TRUE(never.asked);
    ASSERT_TRUE(registry()->contains("GUI/Ask_Before_Close"));
    EXPECT_FALSE(registry()->value("GUI/Ask_Before_Close").toBool());
    // Compares the stored text itself, as toBool() would also take "0" or an empty string for
    // false.
    QSettings stored(registry()->fileName(), QSettings::NativeFormat);
    EXPECT_EQ(stored.value("GUI/Ask_Before_Close").toString(), "false");

    // ... so that the next start closes at once.
    ProgramFolder next;
    // The job asks for the question again, so only the stored false can keep it away.
    ASSERT_EQ(controller()->processJob(0, next.job("frage.jsjb", true)), 0);
    Answer none;
    EXPECT_EQ(runLoopAfter([&] {
                  none.arm();
                  w->close();
              }),
              6);
    EXPECT_FALSE(none.asked);
    registry()->remove("GUI/Ask_Before_Close");
}

// The shortcut must reuse the dialog it made: the child count stays 1 through showing, hiding and
// showing again.
TEST(MainWindow, CtrlShiftDShowsAndHidesOneLogDialog) {
    StartedWindow s;
    // Key events for a shortcut count only in the active window. The log dialog may take the
    // activation when it appears, hence the same step before the second key press.
    s.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.w, kWindowWaitMs));
    auto dialogs = [&] { return s.w->findChildren<QtOcLoggerDialog*>(); };
    QTest::keyClick(s.w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs().size(), 1);
    QtOcLoggerDialog* dialog = dialogs().first();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Log-Datei");
    EXPECT_EQ(QtOcLogger::instance()->dialog(), dialog);
    // This line was logged before the dialog existed, so the dialog must also show earlier
    // messages.
    EXPECT_TRUE(dialog->getConsole()->toPlainText().contains("Starte Initialisierung der GUI"));
    s.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.w, kWindowWaitMs));
    QTest::keyClick(s.w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialogs().size(), 1);
    s.w->onToggledLog(true);
    EXPECT_TRUE(dialog->isVisible());
    s.w->onToggledLog(false);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialogs().size(), 1);
}

TEST(MainWindow, ProgressFreezesTheTabsUntil100OrTheEndOfLoading) {
    StartedWindow s;
    QTabWidget* tabs = s.w->getDocumentsTabWidget();
    EXPECT_TRUE(tabs->updatesEnabled());
    s.w->onProgress(0, 40);
    EXPECT_FALSE(tabs->updatesEnabled());
    // Without a text the message still ends in the dash and a blank.
    EXPECT_EQ(s.w->statusBar()->currentMessage(), "Dokument 0 : 40 % - ");
    // The 100 comes from document 1 although document 0 caused the freeze: the release is not tied
    // to one document.
    s.w->onProgress(1, 100, "fertig");
    EXPECT_TRUE(tabs->updatesEnabled());
    EXPECT_EQ(s.w->statusBar()->currentMessage(), "Dokument 1 : 100 % - fertig");
    // A load that never reports 100 leaves no frozen tabs behind.
    s.w->onProgress(0, 85);
    EXPECT_FALSE(tabs->updatesEnabled());
    ASSERT_TRUE(controller()->startGui());
    EXPECT_TRUE(tabs->updatesEnabled());
}

TEST(MainWindow, CoordinateDisplaySitsInTheStatusBar) {
    StartedWindow s;
    QtOcViewCoordinateWidget* c = s.w->coordinateWidget();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), s.w->statusBar());
    EXPECT_TRUE(c->isVisible());
    // Values are shown with two decimals and held within the field's range: 1.5 reads "1.50",
    // while 12345.678 stops at "9999.00".
    s.w->onMouseXYZUpdated(1.5, -2, 12345.678);
    EXPECT_EQ(c->findChild<QDoubleSpinBox*>("mxDSB")->text(), "1.50");
    EXPECT_EQ(c->findChild<QDoubleSpinBox*>("mzDSB")->text(), "9999.00");
    s.w->onGridUpdated(0.25, true);
    EXPECT_TRUE(c->findChild<QDoubleSpinBox*>("gValue")->isVisible());
    EXPECT_EQ(c->findChild<QDoubleSpinBox*>("gValue")->text(), "0.25");
}

// The normal start comes last, so the shared window is left neither minimised nor maximised.
TEST(MainWindow, StartModesShowTheWindowNormalMinimisedOrMaximised) {
    struct Case {
        int mode;
        Qt::WindowStates state;
        const char* line;
    } cases[] = {
        {1, Qt::WindowMinimized, " [Info] GUI wird minimiert gestartet..."},
        {2, Qt::WindowMaximized, " [Info] GUI wird im Vollbild-Modus gestartet..."},
        {0, Qt::WindowNoState, " [Info] GUI wird normal gestartet..."},
    };
    for (const Case& c : cases) {
        QtOcMainWindow* w = controller()->getMainWindow();
        // Clears the state of the previous case, so that the state found below comes from this
        // start.
        w->setWindowState(Qt::WindowNoState);
        ProgramFolder folder;
        ASSERT_EQ(controller()->processJob(c.mode, folder.job()), 0);
        EXPECT_EQ(controller()->startFlags(), c.mode);
        // The mask drops other state bits, such as the one for an active window, which would spoil
        // the comparison.
        EXPECT_EQ(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.state)
            << c.mode;
        EXPECT_TRUE(ownLog().contains(c.line)) << c.line;
        EXPECT_NE(controller()->helpAssistant(), nullptr);
    }
}

TEST(MainWindow, AWrongJobEndsTheStartWithCode3) {
    ProgramFolder folder;
    // This file exists, so its refusal is due to the ending alone: upper case does not count as
    // .jsjb.
    folder.job("gross.JSJB");
    struct Case {
        // The %1 in each line is filled with the job's path when the log is searched. The ending
        // is checked before existence: "ohne_endung" was never created, yet it is reported for its
        // ending.
        QString job, line;
    } cases[] = {
        {folder.path("gross.JSJB"), " [Warnung] Eingabe-Datei: %1 mit falscher Datei-Endung"},
        {folder.path("ohne_endung"), " [Warnung] Eingabe-Datei: %1 mit falscher Datei-Endung"},
        {folder.path("fehlt.jsjb"),
         " [Warnung] Eingabe-Datei: %1 existiert nicht oder ist keine Datei"},
        {folder.path(""), " [Warnung] Eingabe-Datei: %1 mit falscher Datei-Endung"},
    };
    // A folder with the right ending passes the first check and must fail the second, as it is not
    // a file.
    QDir().mkpath(folder.path("ordner.jsjb"));
    for (const Case& c : cases) {
        EXPECT_EQ(controller()->processJob(0, c.job), 3) << c.job.toStdString();
        EXPECT_TRUE(ownLog().contains(c.line.arg(c.job))) << c.job.toStdString();
    }
    EXPECT_EQ(controller()->processJob(0, folder.path("ordner.jsjb")), 3);
    EXPECT_TRUE(ownLog().contains(QString("Eingabe-Datei: %1 existiert nicht oder ist keine Datei")
                                      .arg(folder.path("ordner.jsjb"))));
}
