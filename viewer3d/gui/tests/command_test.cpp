// Raumschau under the control of the program that started it: the sender
// (raumschau-cmd) creates the command buffer, the job names it, and each
// command is carried out, acknowledged or, when unknown, left in place. And
// the demo job's tab with its object tree.
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocsettings.h"
#include "raumschau_env.h"

#include "draw3d/viewer_command.h"

#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTreeView>

#include <cstdlib>

namespace {

QByteArray boxes(int n) {
    QByteArray text = "[{\"type\": \"objects\", \"parts\": [";
    for (int i = 0; i < n; ++i)
        text += QByteArray(i ? ", " : "") +
                "{\"type\": \"part\", \"prim\": \"box\", \"name\": \"B" + QByteArray::number(i) +
                "\", \"geometry\": [1.0, 1.0, 1.0]}";
    return text + "]}]\n";
}

// The sender: raumschau-cmd create, one command per line on its input.
struct Sender {
    QProcess p;
    QString name;
    QString out;
    explicit Sender(const ProgramFolder& folder) {
        p.setProcessEnvironment(folder.environment());
        p.start(RAUMSCHAU_CMD, {"create", "t51"});
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([&] { return read().contains('\n'); }, 10000));
        name = out.section('\n', 0, 0).trimmed();
    }
    ~Sender() {
        p.closeWriteChannel();
        if (!p.waitForFinished(15000)) p.kill();
        p.waitForFinished(5000);
    }
    const QString& read() {
        out += QString::fromLocal8Bit(p.readAllStandardOutput());
        return out;
    }
    void send(int command) {
        p.write(QByteArray::number(command) + "\n");
        p.waitForBytesWritten(5000);
    }
    // Waits for the sender's line for the command (it waits up to 10 s).
    bool answered(const QString& line, int ms = 15000) {
        return waitUntil([&] { return read().contains(line); }, ms);
    }
};

} // namespace

TEST(CommandBuffer, EveryCommandOfTheSender) {
    ProgramFolder folder;
    Sender sender(folder);
    ASSERT_TRUE(sender.name.startsWith("QVEDraw3dViewer-t51-0x")) << sender.out.toStdString();
    for (const char* doc : {"erdgeschoss.json", "dach.json"}) {
        QFile f(folder.path(doc));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(boxes(2));
    }
    QFile job(folder.path("auftrag.jsjb"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    // The close question is on: command 3 ends without it.
    job.write("[APP]\nAsk_Before_Close=true\nCommand_Buffer=" + sender.name.toUtf8() +
              "\n[JSON]\n0=" + folder.path("erdgeschoss.json").toUtf8() +
              "\n1=" + folder.path("dach.json").toUtf8() + "\n");
    job.close();

    QProcess viewer;
    viewer.setProcessEnvironment(folder.environment());
    viewer.setWorkingDirectory(folder.path());
    viewer.start(RAUMSCHAU_PROGRAM, {job.fileName()});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    // Written while the viewer starts, straight into the block (the sender
    // would give up after 10 s, and a start under load can take longer):
    // carried out at the first tick.
    QVEDraw3dViewerCommandBuffer* early =
        Open_QVEDraw3dViewerCommandBuffer(sender.name.toUtf8().constData(), 3);
    ASSERT_NE(early, nullptr);
    __atomic_store_n(&early->view->command, 5, __ATOMIC_SEQ_CST);
    const bool cleared = waitUntil([&] { return Get_QVEDraw3dViewerCommand(early) == 0; }, 120000);
    Close_QVEDraw3dViewerCommandBuffer(early);
    std::free(early);
    ASSERT_TRUE(cleared) << folder.log().toStdString();
    QString log = folder.log();
    EXPECT_LT(log.indexOf("GUI wird normal gestartet..."),
              log.indexOf("Get_QVEDraw3dViewerCommand: 5"));
    EXPECT_TRUE(log.contains("[Info] Command Buffer = " + sender.name));
    EXPECT_TRUE(
        log.contains("[Info] Aktualisierungen werden durch einen CommandBuffer ausgefuert."));

    // 1 reloads both documents, in order, once.
    sender.send(1);
    ASSERT_TRUE(sender.answered("1: quittiert")) << sender.out.toStdString();
    log = folder.log();
    EXPECT_EQ(log.count("Get_QVEDraw3dViewerCommand: 1"), 1);
    const int got = log.indexOf("Get_QVEDraw3dViewerCommand: 1");
    const int first = log.indexOf("Dokument 0 -> Datei: ", got);
    const int second = log.indexOf("Dokument 1 -> Datei: ", got);
    EXPECT_GT(first, got);
    EXPECT_GT(second, first);

    for (int command : {2, 4}) {
        sender.send(command);
        EXPECT_TRUE(sender.answered(QString("%1: quittiert").arg(command)))
            << command << sender.out.toStdString();
    }

    // An unknown command stays and is reported at every tick; the sender
    // runs into its time-out.
    sender.send(9);
    ASSERT_TRUE(sender.answered("_Send_QVEDraw3dViewerCommand(9): timeout 10000ms", 20000))
        << sender.out.toStdString();
    EXPECT_TRUE(sender.answered("9: offen"));
    EXPECT_GE(folder.log().count("Get_QVEDraw3dViewerCommand: 9"), 5);

    sender.send(3);
    ASSERT_TRUE(viewer.waitForFinished(30000)) << sender.read().toStdString();
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 7) << viewer.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(folder.path("erdgeschoss.json.jsst")));
    EXPECT_TRUE(QFile::exists(folder.path("dach.json.jsst")));
    EXPECT_FALSE(folder.log().contains("Soll die Anwendung geschlossen werden"));
}

TEST(DocumentTab, TheDemoJobShowsItsObjectTree) {
    ProgramFolder folder;
    ASSERT_TRUE(QFile::copy(QString(RAUMSCHAU_DATA) + "/probe.json", folder.path("probe.json")));
    QFile job(folder.path("demo.jsjb"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write("[APP]\nTitle=\"Raumschau Demo\"\nAsk_Before_Close=false\n[JSON]\n0=" +
              folder.path("probe.json").toUtf8() + "\n");
    job.close();
    QtOcInitHandler* controller = QtOcInitHandler::instance();
    ASSERT_EQ(controller->processJob(0, job.fileName()), 0);
    QtOcMainWindow* window = controller->getMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    QTabWidget* tabs = window->getDocumentsTabWidget();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "probe");
    auto* widget = qobject_cast<QtOcDocumentWidget*>(tabs->widget(0));
    ASSERT_NE(widget, nullptr);
    QTreeView* tree = widget->objectTree();
    ASSERT_NE(tree->model(), nullptr);
    QStringList names;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QModelIndex index = tree->model()->index(row, 0);
        names << index.data().toString();
        EXPECT_FALSE(tree->visualRect(index).isEmpty()) << row;
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    }
    EXPECT_EQ(names.join('|'), QString::fromUtf8("Stütze|Riegel"));
    // The tree draws its rows: dark text pixels on the light background.
    QApplication::processEvents();
    QImage shot = tree->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
    // A picture of the screen for a look by eye, views included.
    if (qEnvironmentVariableIsSet("RAUMSCHAU_SHOT"))
        window->screen()->grabWindow(window->winId()).save(qgetenv("RAUMSCHAU_SHOT"));

    // Unchecking an object, display all, fit and the splitter's state.
    QStandardItem* first = static_cast<QtOcObjectModel*>(tree->model())->item(0);
    first->setCheckState(Qt::Unchecked);
    widget->onDisplayAll();
    EXPECT_EQ(first->checkState(), Qt::Checked);
    widget->onFitViews();
    widget->saveSplitterStates();
    QSettings* registry = controller->settings()->registrySettings();
    EXPECT_TRUE(registry->contains("GUI/Central_Splitter"));
    // The quit stores the current tab's splitters again.
    registry->remove("GUI/Central_Splitter");
    EXPECT_EQ(controller->currentDocument(), 0);
    controller->onAboutToQuit();
    EXPECT_TRUE(registry->contains("GUI/Central_Splitter"));
    EXPECT_TRUE(QFile::exists(folder.path("probe.json.jsst")));
}
