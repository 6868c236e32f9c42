// Jobs read in the test process: which documents a job names, in which
// order and under which tab names, the job failures that end the start
// with 3, the lone document with its temporary job, and the file watcher
// following documents that writers replace by rename.
#include "qtocdocument.h"
#include "qtocinithandler.h"
#include "qtocsettings.h"
#include "raumschau_env.h"

#include <QFileSystemWatcher>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>

namespace {

// A folder with the documents a.json and b.json.
struct JobFolder : ProgramFolder {
    JobFolder() {
        for (const char* name : {"a.json", "b.json"}) {
            QFile f(path(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[]\n");
        }
    }
    // The job with the lines of its JSON group; "@" stands for the folder.
    QString write(const QString& lines) const {
        QFile f(path("auftrag.jsjb"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = "[APP]\nAsk_Before_Close=false\n[JSON]\n" + lines;
        f.write(text.replace("@", path()).toUtf8());
        return f.fileName();
    }
};

// Files the viewer leaves in the temporary folder: session and job files.
QStringList temporaryFiles() {
    return QDir(QDir::tempPath())
        .entryList({"QVE3DViewer.*", "Raumschau-Job-*"}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(Job, DocumentsTheirOrderAndNames) {
    struct Case {
        const char* lines;
        const char* paths; // file names, in document order
        const char* names; // tab names
    } cases[] = {
        {"1=@b.json\n0=\"@a.json|Erdgeschoss\"\n", "a.json b.json", "Erdgeschoss b"},
        {"0=@a.json\n5=@b.json\n", "a.json b.json", "a b"},
        {"x=@a.json\n0=@b.json\n", "a.json b.json", "a b"},
        {"0=@a.json|\n1=|@b.json\n", "a.json b.json", "a b"},
        // Keys in text order: 10 comes before 2, and 2 then lies past the end.
        {"2=@a.json\n10=@b.json\n", "b.json a.json", "b a"},
        {"0=@fehlt.json\n1=@b.json|Dach|mehr\n", "b.json", "Dach"},
    };
    for (const Case& c : cases) {
        JobFolder folder;
        ASSERT_EQ(controller()->processJob(0, folder.write(c.lines)), 0) << c.lines;
        QStringList paths, names;
        for (QtOcDocument* d : controller()->documents()) {
            paths << QFileInfo(d->path()).fileName();
            names << d->name();
            EXPECT_EQ(controller()->documents()[size_t(d->index())], d);
        }
        EXPECT_EQ(paths.join(' ').toStdString(), c.paths) << c.lines;
        EXPECT_EQ(names.join(' ').toStdString(), c.names) << c.lines;
    }
    EXPECT_TRUE(ownLog().contains(" [Warnung] JSON-Datei: " + QDir::tempPath()));
}

TEST(Job, FailuresEndWith3AndLeaveNoTemporaryFile) {
    JobFolder folder;
    const QString job = folder.write("0=@fehlt1.json\n1=@fehlt2.json\n2=\n3=|\n");
    EXPECT_EQ(controller()->processJob(0, job), 3);
    const QString log = ownLog();
    for (const char* missing : {"fehlt1.json", "fehlt2.json"})
        EXPECT_EQ(
            log.count(QString(" [Warnung] JSON-Datei: %1 existiert nicht oder ist keine Datei")
                          .arg(folder.path(missing))),
            1)
            << missing;
    EXPECT_EQ(log.count(" [Warnung] JSON-Datei:  existiert nicht oder ist keine Datei"), 2);
    EXPECT_TRUE(log.contains(
        QString(" [Warnung] Konnte keine nutzbare JSON-Datei in der Job-Datei: %1 finden")
            .arg(job)));

    QFile noGroup(folder.path("ohne.jsjb"));
    ASSERT_TRUE(noGroup.open(QIODevice::WriteOnly));
    noGroup.write("[json]\n0=" + folder.path("a.json").toUtf8() + "\n");
    noGroup.close();
    EXPECT_EQ(controller()->processJob(0, noGroup.fileName()), 3);
    EXPECT_TRUE(ownLog().contains(" [Warnung] Keine JSON-Pfade in der Job-Datei"));
    // A lone document that does not exist.
    EXPECT_EQ(controller()->processJob(0, folder.path("fehlt.json")), 3);
    // The failed starts removed their own files and those of the start
    // before them.
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(' ').toStdString();
}

TEST(Job, ALoneDocumentGetsATemporaryJobDeletedAtQuit) {
    JobFolder folder;
    const QString model = folder.path("model.json");
    ASSERT_TRUE(QFile::copy(folder.path("a.json"), model));
    ASSERT_EQ(controller()->processJob(0, model), 0);
    ASSERT_EQ(controller()->documents().size(), 1u);
    EXPECT_EQ(controller()->documents()[0]->name(), "model");
    EXPECT_EQ(controller()->documents()[0]->path(), model);
    QTemporaryFile* job = controller()->temporaryJobFile();
    ASSERT_NE(job, nullptr);
    const QString name = job->fileName();
    EXPECT_TRUE(name.endsWith(".jsjb"));
    {
        QSettings written(name, QSettings::IniFormat);
        EXPECT_EQ(written.childGroups(), QStringList{"JSON"});
        EXPECT_EQ(written.allKeys(), QStringList{"JSON/0"});
        EXPECT_EQ(written.value("JSON/0").toString(), model);
    }
    // Every key of the job reached the session.
    EXPECT_EQ(controller()->settings()->getValue(-1, "JSON/0").toString(), model);
    const QString session = controller()->settings()->sessionFile()->fileName();
    controller()->onAboutToQuit();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(session));
    EXPECT_TRUE(ownLog().contains(" [Info] Loesche temporaere Job-Datei: " + name));
    EXPECT_TRUE(ownLog().contains(" [Info] Loesche temporaere Sitzungs-Datei: " + session));
}

TEST(Job, TheWatcherFollowsDocumentsReplacedByRename) {
    JobFolder folder;
    ASSERT_EQ(controller()->processJob(0, folder.write("0=@a.json\n1=@b.json\n")), 0);
    ASSERT_NE(controller()->fileWatcher(), nullptr);
    QSignalSpy spy(controller(), &QtOcInitHandler::jsonChanged);
    for (int round = 0; round < 2; ++round) {
        spy.clear();
        QFile next(folder.path("b.json.neu"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write("[]\n\n");
        next.close();
        ASSERT_EQ(std::rename(next.fileName().toLocal8Bit().constData(),
                              folder.path("b.json").toLocal8Bit().constData()),
                  0);
        ASSERT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, 5000)) << round;
        EXPECT_EQ(spy.first().at(0).toInt(), 1) << round;
        EXPECT_TRUE(controller()->fileWatcher()->files().contains(folder.path("b.json")));
    }
    EXPECT_TRUE(ownLog().contains(
        QString(" [Info] Dokument 1 -> Datei: %1 geladen/geändert").arg(folder.path("b.json"))));
    // A path that is no document of the job reloads nothing.
    spy.clear();
    controller()->onFileWatcher(folder.path("c.json"));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_TRUE(ownLog().contains(
        " [Kritisch] Zu aktualisierende Datei ist nicht in den uebergebenen Dateien..."));
    controller()->onFileWatcherAll();
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0].at(0).toInt(), 0);
    EXPECT_EQ(spy[1].at(0).toInt(), 1);
}

TEST(Job, TheWatcherFindsADocumentDeletedAndWrittenAgain) {
    JobFolder folder;
    ASSERT_EQ(controller()->processJob(0, folder.write("0=@a.json\n1=@b.json\n")), 0);
    QFileSystemWatcher* watcher = controller()->fileWatcher();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy spy(controller(), &QtOcInitHandler::jsonChanged);
    const QString b = folder.path("b.json");
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, 5000));
    EXPECT_EQ(spy.first().at(0).toInt(), 1);
    EXPECT_FALSE(watcher->files().contains(b));
    // Written anew: reported, and watched again from then on.
    for (const char* text : {"[]\n", "[]\n\n"}) {
        spy.clear();
        writeFile(b, text);
        ASSERT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, 5000)) << text;
        EXPECT_EQ(spy.first().at(0).toInt(), 1);
        EXPECT_TRUE(watcher->files().contains(b));
    }
    // The folder is watched only while a document is missing from it.
    EXPECT_TRUE(watcher->directories().isEmpty()) << watcher->directories().join(' ').toStdString();
}

TEST(Job, ACommandBufferReplacesTheWatcher) {
    JobFolder folder;
    QString job = folder.write("0=@a.json\n");
    QFile f(job);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("[APP]\nCommand_Buffer=RaumschauPuffer\n");
    f.close();
    ASSERT_EQ(controller()->processJob(0, job), 0);
    EXPECT_EQ(controller()->fileWatcher(), nullptr);
    EXPECT_EQ(controller()->findChildren<QFileSystemWatcher*>().size(), 0);
}

TEST(OpenGl, VersionStrings) {
    const std::tuple<bool, const char*, bool> cases[] = {
        {true, "4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {true, "4.0", true},
        {true, "3.3 Mesa", false},
        {true, "2.1", false},
        {true, "1.4", false},
        {false, "4.5", false},
    };
    for (auto [valid, version, passes] : cases)
        EXPECT_EQ(QtOcInitHandler::openGlVersionPasses(valid, version), passes) << version;
    EXPECT_TRUE(QtOcInitHandler::probeOpenGl());
}
