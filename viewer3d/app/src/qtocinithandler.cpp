/*
 * Runs the viewer from job file to shutdown. processJob reads the job into a list of document
 * paths and the settings layers, checks OpenGL, builds the window and loads the documents one
 * after another; the caller then runs the event loop. Later changes arrive from a file watcher or
 * a command buffer and are turned into jsonChanged with the document's position in the list. That
 * position is the shared key: paths, names, documents and tabs all follow it. SIGTERM is handled
 * in the event loop, and since progress reports run events, it can arrive in the middle of
 * loading.
 */
#include "qtocinithandler.h"
#include "qtoccommunicationhandler.h"
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtochelpassistant.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"
#include "qtocsettings.h"
#include "qtocsplash.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <csignal>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void info(const QString& text) {
    qtocLog(text, QtOcLogger::Info, QtInfoMsg);
}

// SIGTERM is turned into a byte on this socket pair, read in the event loop.
int g_termSockets[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed.
// Everything else waits for onTerminationSignal.
void onSigterm(int) {
    const char byte = 1;
    ssize_t written = ::write(g_termSockets[0], &byte, 1);
    (void)written;
}

} // namespace

QtOcInitHandler::QtOcInitHandler() : QObject(nullptr) {}

// Returns how many of the three catalogues were loaded, 0 to 3. A missing one is no error: its
// texts stay untranslated. The application owns the installed translators.
int QtOcInitHandler::installTranslations(QCoreApplication* app) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    int found = 0;
    for (const char* name : {"qtbase_de", "qt_help_de", "assistant_de"}) {
        auto* translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(name), folder)) {
            app->installTranslator(translator);
            ++found;
        } else {
            delete translator;
        }
    }
    return found;
}

QtOcInitHandler* QtOcInitHandler::instance() {
    static QtOcInitHandler* handler = new QtOcInitHandler;
    return handler;
}

// Creates the settings on first use, so they can be asked for before any job was read.
QtOcSettings* QtOcInitHandler::settings() {
    if (!m_settings) m_settings = new QtOcSettings(QString(), nullptr);
    return m_settings;
}

// Judges by the first character alone: "3.3.0" fails and "4.6.0" passes. With a valid context an
// empty version passes too.
bool QtOcInitHandler::openGlVersionPasses(bool validContext, const QByteArray& version) {
    if (!validContext) return false;
    const char first = version.isEmpty() ? '\0' : version.at(0);
    return first != '1' && first != '2' && first != '3';
}

bool QtOcInitHandler::probeOpenGl() {
    QOffscreenSurface surface;
    surface.create();
    // Declared after the surface and therefore destroyed before it.
    QOpenGLContext context;
    bool valid = context.create() && context.isValid() && context.makeCurrent(&surface);
    QByteArray version;
    if (valid) {
        // glGetString needs the context to be current, and its text belongs to the driver, so it
        // is copied before doneCurrent.
        const GLubyte* text = context.functions()->glGetString(GL_VERSION);
        if (text) version = reinterpret_cast<const char*>(text);
        context.doneCurrent();
    }
    return openGlVersionPasses(valid, version);
}

// May be called repeatedly and at any stage of the start: what was not created yet is skipped.
void QtOcInitHandler::removeTemporaryFiles() {
    if (m_tempJob) {
        m_tempJob->remove();
        delete m_tempJob;
        m_tempJob = nullptr;
    }
    if (m_settings && m_settings->sessionFile()) m_settings->sessionFile()->remove();
}

// Returns 0 when the GUI is up, 3 when the job cannot be used, 11 when the OpenGL check fails and
// 10 when startGui fails. Each failing way out removes the temporary files first.
int QtOcInitHandler::processJob(int flags, const QString& jobPath) {
    m_flags = flags;
    m_terminating = false;
    // A new start (the tests start more than once) begins with new layers
    // and watches no file of the last one.
    delete m_watcher;
    delete m_commandHandler;
    // Must come before the settings are deleted, because the session file is found through them.
    removeTemporaryFiles();
    delete m_settings;
    m_settings = nullptr;
    // Called for its effect: readJobFile uses m_settings directly and needs the new object in
    // place.
    settings();
    m_jobPath = jobPath;
    info(tr("Es wird der Job in Datei: %1 verarbeitet").arg(jobPath));
    if (!readJobFile()) {
        removeTemporaryFiles();
        return 3;
    }
    // The level may come from the job, so messages logged before this point still follow the level
    // set earlier.
    QtOcLogger::setConsoleLevel(m_settings->getValue(-1, "APP/Debug_Level").toInt());
    if (!probeOpenGl()) {
        qtocLog(tr("OpenGL < Version 4 installiert. Der QVE3DViewer benoetigt mindestens Version "
                   "4 oder größer"),
                QtOcLogger::Warnung, QtWarningMsg);
        QMessageBox box(QMessageBox::Warning, tr("Veraltete OpenGL-Version"),
                        tr("Auf diesem System scheint eine veraltete OpenGL-Version installiert "
                           "zu sein.") +
                            "\n" +
                            tr("Der QVE3DViewer benötigt mindestens OpenGL-Version 4.0 oder "
                               "größer, um korrekt zu funktionieren!") +
                            "\n" +
                            tr("Eine Aktualisierung des Grafiktreibers könnte das Problem "
                               "beheben!"),
                        QMessageBox::Ok);
        box.setWindowIcon(QIcon(":/icons/icons/Viewer.ico"));
        box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box.exec();
        removeTemporaryFiles();
        return 11;
    }
    info(tr("OpenGL > Version 4 gefunden!"));
    if (!startGui()) {
        removeTemporaryFiles();
        return 10;
    }
    // Commands are taken only now that every document has loaded.
    if (m_commandHandler && m_commandHandler->pollTimer())
        m_commandHandler->pollTimer()->start(1000);
    // Only the object is made here; the help program itself starts with the first page asked for.
    if (!m_helpAssistant) m_helpAssistant = new QtOcHelpAssistant();
    // A SIGTERM taken while the documents loaded asked to end a loop that
    // did not run yet: the loop that runs now ends at once, and the
    // clean-up at its end removes the temporary files as after any run.
    if (m_terminating) QTimer::singleShot(0, this, [] { QCoreApplication::exit(6); });
    return 0;
}

// Fills the two parallel lists of paths and names and sets up the settings layers. Entries whose
// file is missing are skipped with a warning; the method fails only if no usable document remains
// or the session settings cannot be created.
bool QtOcInitHandler::readJobFile() {
    m_documentPaths.clear();
    m_documentNames.clear();
    // The suffix is compared with case: "job.JSJB" is refused.
    const int dot = m_jobPath.lastIndexOf('.');
    const QString suffix = dot < 0 ? QString() : m_jobPath.mid(dot + 1);
    if (suffix != "jsjb" && suffix != "json") {
        qtocLog(tr("Eingabe-Datei: %1 mit falscher Datei-Endung").arg(m_jobPath),
                QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }
    QFileInfo info(m_jobPath);
    if (!info.exists() || !info.isFile()) {
        qtocLog(tr("Eingabe-Datei: %1 existiert nicht oder ist keine Datei").arg(m_jobPath),
                QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }

    QString jobFile = m_jobPath;
    if (suffix == "json") {
        // A lone document: a job of its own naming it as document 0.
        m_tempJob = new QTemporaryFile(QDir::tempPath() + "/Raumschau-Job-XXXXXX.jsjb", this);
        if (!m_tempJob->open()) {
            delete m_tempJob;
            m_tempJob = nullptr;
            qtocLog(tr("Konnte keine temporäre Datei für die Job-Konfiguration erzeugen"),
                    QtOcLogger::Kritisch, QtCriticalMsg);
            return false;
        }
        // The file name is fixed only after open(), which replaces the XXXXXX.
        jobFile = m_tempJob->fileName();
        QSettings job(jobFile, QSettings::IniFormat);
        job.setValue("JSON/0", m_jobPath);
        // Writes the entry to disk, so that the file is complete for whoever opens it by name
        // later.
        job.sync();
    }

    QSettings job(jobFile, QSettings::IniFormat);
    if (!job.childGroups().contains("JSON")) {
        qtocLog(tr("Keine JSON-Pfade in der Job-Datei"), QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }
    job.beginGroup("JSON");
    QStringList keys = job.childKeys();
    // Keys sort as text, so "10" comes before "2"; the insertion below takes care of that. With
    // the keys 0, 1, 10 and 2, key 10 is first put at position 2, and key 2 is then inserted there
    // and pushes it on to position 3.
    std::sort(keys.begin(), keys.end());
    for (const QString& key : keys) {
        // An entry reads path|name. Without a name part the name stays empty and the document
        // derives one from its file name.
        const QStringList parts = job.value(key).toString().split('|', Qt::SkipEmptyParts);
        const QString path = parts.value(0), name = parts.value(1);
        QFileInfo document(path);
        if (path.isEmpty() || !document.exists() || !document.isFile()) {
            qtocLog(tr("JSON-Datei: %1 existiert nicht oder ist keine Datei").arg(path),
                    QtOcLogger::Warnung, QtWarningMsg);
            continue;
        }
        qtocLog(tr("JSON-Datei: %1 existiert und kann gelesen werden").arg(path), QtOcLogger::Info,
                QtInfoMsg);
        bool number = false;
        int position = key.toInt(&number);
        // A key that is no number, or a negative one, puts its document at the front.
        if (!number || position < 0) position = 0;
        // Limited to the current size, since inserting beyond the end is not allowed: a job whose
        // only key is 5 gets its document at position 0.
        position = std::min(position, int(m_documentPaths.size()));
        m_documentPaths.insert(position, path);
        m_documentNames.insert(position, name);
    }
    job.endGroup();
    if (m_documentPaths.isEmpty()) {
        qtocLog(tr("Konnte keine nutzbare JSON-Datei in der Job-Datei: %1 finden").arg(m_jobPath),
                QtOcLogger::Warnung, QtCriticalMsg);
        return false;
    }

    // Without session settings nothing after this could read a value:
    // the start ends as for a job that cannot be read.
    const QVariant seed = QtOcSettings::lookup(&job, "INI/Path");
    if (m_settings->createSessionSettings(seed.isValid() ? seed.toString() : QString()) < 0)
        return false;
    // The session layer has to exist before the start flags can be stored in it.
    m_settings->sessionSettings()->setValue("APP/CLI", m_flags);
    m_settings->setJobSettings(jobFile);
    // Asked for only after the job settings are set, so that a path given in the job can be found.
    m_settings->openGlobalUserSettings(m_settings->getValue(-1, "APP/Settings_Path").toString());
    return true;
}

// The pointer is stored before initialize() runs, so a call coming back here from there gets the
// same window and builds no second one.
QtOcMainWindow* QtOcInitHandler::getMainWindow() {
    if (!m_mainWindow) {
        m_mainWindow = new QtOcMainWindow(nullptr);
        m_mainWindow->initialize();
    }
    return m_mainWindow;
}

bool QtOcInitHandler::startGui() {
    if (!getMainWindow()) {
        qtocLog(tr("Konnte die graphische Oberflaeche nicht erstellen... breche ab"),
                QtOcLogger::Kritisch, QtCriticalMsg);
        return false;
    }
    if (!m_splash) {
        m_splash = new QtOcSplash();
        if (m_flags & StartMinimized)
            m_splash->showMinimized();
        else
            m_splash->show();
    }
    // Lets the splash screen paint before loading keeps this thread busy.
    QApplication::processEvents();

    for (QtOcDocument* document : m_documents)
        delete document;
    m_documents.clear();
    if (m_documentPaths.isEmpty()) return false;
    // All documents exist and are connected before the first one loads. Loading runs events, and a
    // notice for a later index must already find its receiver.
    for (int i = 0; i < m_documentPaths.size(); ++i) {
        auto* document = new QtOcDocument(m_documentPaths[i], i, m_documentNames.value(i), this);
        connect(this, &QtOcInitHandler::settingsChanged, document,
                &QtOcDocument::onSettingsChanged);
        connect(this, &QtOcInitHandler::jsonChanged, document, &QtOcDocument::onJsonChanged);
        connect(document, &QtOcDocument::notifyAboutProgress, this, &QtOcInitHandler::onProgress);
        connect(document, &QtOcDocument::notifyAboutProgress, m_splash, &QtOcSplash::onProgress);
        connect(document, &QtOcDocument::notifyAboutProgress, getMainWindow(),
                &QtOcMainWindow::onProgress);
        m_documents.push_back(document);
    }
    if (m_documents.empty()) return false;

    // The old source of updates goes before a new one is chosen, so that a document is not
    // reported by both.
    delete m_watcher;
    delete m_commandHandler;
    const QString buffer = m_settings->getValue(-1, "APP/Command_Buffer").toString();
    if (!buffer.isEmpty()) {
        m_commandHandler = new QtOcCommunicationHandler(this);
        m_commandHandler->openCommandBuffer(buffer);
        info(tr("Aktualisierungen werden durch einen CommandBuffer ausgefuert."));
        connect(m_commandHandler, &QtOcCommunicationHandler::refreshRequested, this,
                &QtOcInitHandler::onFileWatcher);
    } else {
        // Watching starts before the first load: a file that is written again while it is being
        // read is then loaded once more.
        m_watcher = new QFileSystemWatcher(m_documentPaths, this);
        info(tr("Aktualisierungen werden durch einen FileWatcher ausgefuert."));
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                &QtOcInitHandler::onWatchedFileChanged);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                &QtOcInitHandler::onWatchedFolderChanged);
    }
    // With a command buffer the documents are not watched: updates come
    // only as its commands.

    // After a SIGTERM the launcher waits only briefly: the documents not
    // loaded yet stay without their tab.
    for (QtOcDocument* document : m_documents) {
        // Tested before each document, because the flag can turn true inside the load of the one
        // before.
        if (m_terminating) break;
        document->onJsonChanged(document->index());
    }

    // Loading is over: the document tabs repaint again even when the last
    // progress report never said 100.
    m_mainWindow->getDocumentsTabWidget()->setUpdatesEnabled(true);
    // Deleted later from the event loop, as events for it may still be pending. The cleared
    // pointer makes a new start build a new splash screen.
    m_splash->deleteLater();
    m_splash = nullptr;

    // When both flags are set, minimized wins.
    if (m_flags & StartMinimized) {
        info(tr("GUI wird minimiert gestartet..."));
        m_mainWindow->showMinimized();
    } else if (m_flags & StartMaximized) {
        info(tr("GUI wird im Vollbild-Modus gestartet..."));
        m_mainWindow->showMaximized();
    } else {
        info(tr("GUI wird normal gestartet..."));
        m_mainWindow->show();
    }
    return true;
}

void QtOcInitHandler::onWatchedFileChanged(const QString& path) {
    // A file replaced by rename is a new file: watch that one from now on.
    bool gone = false;
    if (m_watcher) {
        // Removed and added again, because the old watch may belong to the file that was replaced.
        // This happens before the reload, so that a change during the reload is noticed too.
        m_watcher->removePath(path);
        if (QFileInfo(path).isFile())
            m_watcher->addPath(path);
        else
            gone = true;
    }
    // A file that is gone is reported as well: its load fails, and the old content leaves the tab.
    // The folder is then watched until the file returns.
    onFileWatcher(path);
    if (gone) watchFolderOf(path);
}

void QtOcInitHandler::watchFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_watcher->directories().contains(folder)) m_watcher->addPath(folder);
    // The writer may have made the file anew before the folder was watched.
    onWatchedFolderChanged(folder);
}

// Looks for documents of this folder that are not watched at present, which are those that had
// vanished. Each one that is back is watched and reloaded. The folder stays watched while at least
// one is still missing: if two vanished and one returned, the watch remains for the other.
void QtOcInitHandler::onWatchedFolderChanged(const QString& folder) {
    if (!m_watcher) return;
    bool missing = false;
    for (const QString& path : std::as_const(m_documentPaths)) {
        if (QFileInfo(path).absolutePath() != folder || m_watcher->files().contains(path)) continue;
        if (!QFileInfo(path).isFile()) {
            missing = true;
            continue;
        }
        // Back again: a changed document.
        m_watcher->addPath(path);
        onFileWatcher(path);
    }
    // Once all are back the file watches are enough, and other files changing in the folder cause
    // no more calls.
    if (!missing) m_watcher->removePath(folder);
}

// Turns a path into the document index. The text must equal the job's entry exactly; another
// spelling of the same file is not found.
void QtOcInitHandler::onFileWatcher(const QString& path) {
    const int index = m_documentPaths.indexOf(path);
    if (index < 0) {
        qtocLog(tr("Zu aktualisierende Datei ist nicht in den uebergebenen Dateien..."),
                QtOcLogger::Kritisch, QtCriticalMsg);
        return;
    }
    emit jsonChanged(index);
}

void QtOcInitHandler::onFileWatcherAll() {
    for (int i = 0; i < m_documentPaths.size(); ++i)
        emit jsonChanged(i);
}

// Runs the event loop at each progress report, so that the GUI repaints while a load blocks this
// thread. Timers, watcher notices and SIGTERM are handled here as well, so code that loads
// documents must expect them at every report.
void QtOcInitHandler::onProgress(int, int, QString) {
    QApplication::processEvents();
}

void QtOcInitHandler::exitWithCode(int ret) {
    endWith(ret, true);
}

// Codes 0 and 6 are regular ends and keep their value, after the question if ask is true. Code 7
// passes unchanged without a question, and all others become 8: a call with 3 ends with 8.
void QtOcInitHandler::endWith(int ret, bool ask) {
    info(tr("Beenden mit Code: %1 angefragt").arg(ret));
    if (ret != 0 && ret != 6) {
        QCoreApplication::exit(ret == 7 ? 7 : 8);
        return;
    }
    QSettings* registry = settings()->registrySettings();
    bool askFlag = ask && settings()->getValue(-1, "APP/Ask_Before_Close").toBool();
    // The stored user choice is read only if the settings want the question at all. It can switch
    // the question off, but not on.
    if (askFlag && registry && registry->contains("GUI/Ask_Before_Close"))
        askFlag = registry->value("GUI/Ask_Before_Close").toBool();
    if (!askFlag) {
        QCoreApplication::exit(ret);
        return;
    }
    QMessageBox box(QMessageBox::Question, QString(), tr("Soll die Anwendung geschlossen werden ?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Pressing Enter by accident keeps the application open.
    box.setDefaultButton(QMessageBox::Cancel);
    auto* never = new QCheckBox(tr("Zukünftig nicht mehr fragen ?"));
    box.setCheckBox(never);
    // Checking clears the flag; unchecking does not set it again.
    connect(never, &QCheckBox::toggled, &box, [&askFlag](bool checked) {
        if (checked) askFlag = false;
    });
    box.exec();
    // A SIGTERM while the question was open has ended the loop already.
    if (m_terminating || box.clickedButton() != box.button(QMessageBox::Ok)) return;
    // The choice is stored only after OK. With Cancel the ticked box has no effect, and the
    // question comes again next time.
    if (registry) {
        registry->setValue("GUI/Ask_Before_Close", askFlag);
        registry->sync();
    }
    QCoreApplication::exit(ret);
}

void QtOcInitHandler::installTerminationHandler() {
    // The valid socket marks the handler as installed, so further calls do nothing. If socketpair
    // fails, SIGTERM keeps the behaviour it had.
    if (g_termSockets[0] >= 0) return;
    // Close-on-exec keeps the sockets out of child processes such as the help program.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_termSockets) != 0) return;
    auto* notifier = new QSocketNotifier(g_termSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QtOcInitHandler::onTerminationSignal);
    // The signal handler is set last, when the sockets it writes to and the notifier that reads
    // them are ready.
    struct sigaction action {};
    action.sa_handler = onSigterm;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed and do not fail with EINTR, where the
    // system allows a restart.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void QtOcInitHandler::onTerminationSignal() {
    char byte;
    // The byte has to be taken out, or the notifier would fire again at once. Several signals
    // leave several bytes, each read by a call of its own.
    ssize_t got = ::read(g_termSockets[1], &byte, 1);
    (void)got;
    // Set before the loads are stopped: startGui then begins no further document, an open question
    // in endWith is dropped, and processJob ends the loop that starts later.
    m_terminating = true;
    // The launcher waits only briefly before it kills: a load running now
    // (this slot runs inside its progress report) ends early.
    for (QtOcDocument* document : m_documents)
        document->stopLoading();
    endWith(6, false);
}

// Saves the views and window geometry and removes the session and job files. It may also run after
// a start that was cut short, so each object is tested before use.
void QtOcInitHandler::onAboutToQuit() {
    if (m_commandHandler) {
        // Stopped first, so that no command begins a reload while the views are being saved.
        m_commandHandler->stop();
        m_commandHandler->deleteLater();
        m_commandHandler = nullptr;
    }
    if (m_settings && m_settings->sessionFile()) {
        info(
            tr("Loesche temporaere Sitzungs-Datei: %1").arg(m_settings->sessionFile()->fileName()));
        m_settings->sessionFile()->remove();
    }
    if (m_tempJob) {
        info(tr("Loesche temporaere Job-Datei: %1").arg(m_tempJob->fileName()));
        m_tempJob->remove();
    }
    // A document whose first load has not made its widget has no view.
    for (QtOcDocument* document : m_documents)
        if (document->widget()) document->widget()->saveViewState();
    info(tr("Speicher Geometrien der GUI"));
    if (m_mainWindow) m_mainWindow->saveWindowGeometry();
    // Can wait up to three seconds for the help program to end. The view states and the window
    // geometry are saved by then.
    delete m_helpAssistant;
    m_helpAssistant = nullptr;
    // Splitter positions are taken from the current document alone.
    for (QtOcDocument* document : m_documents)
        if (document->index() == m_currentDocument && document->widget())
            document->widget()->saveSplitterStates();
}
