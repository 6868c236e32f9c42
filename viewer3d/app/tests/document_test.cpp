// Loading documents in the test process: the parser's outcome for each kind
// of file, the rows the object tree gets, the progress a document reports,
// its tab and status texts, reloads by file watcher and by request, and a
// document whose file is broken for a while.
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocjsonparser.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocsettings.h"
#include "raumschau_env.h"
#include "rowdump.h"

#include "draw3d/object.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdio>

namespace {

// n boxes without ids, named B0, B1, ...
QByteArray boxes(int n) {
    // The separator goes in front of each part but the first, so n = 0 still gives valid JSON with
    // an empty parts array. The parts carry no "id", so a model numbers them itself: boxes(3) ends
    // up with the ids -2, -3 and -4.
    QByteArray text = "[{\"type\": \"objects\", \"parts\": [";
    for (int i = 0; i < n; ++i) {
        if (i) text += ", ";
        text += "{\"type\": \"part\", \"prim\": \"box\", \"name\": \"B" + QByteArray::number(i) +
                "\", \"geometry\": [1.0, 1.0, 1.0]}";
    }
    return text + "]}]\n";
}

// Replaces the file by rename, as editors and the office's programs do.
void replaceFile(const QString& path, const QByteArray& text) {
    // The new text is written completely under a second name in the same folder and then renamed
    // over the old file, so a reader finds either the old text or the new one, not half of it. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    writeFile(path + ".neu", text);
    ASSERT_EQ(
        std::rename((path + ".neu").toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

// The job's documents in the folder, given as "name=content" pairs; the
// viewer is started on it in this process.
struct Started : ProgramFolder {
    // The document files must exist before processJob() runs, because the job names them and the
    // viewer loads them there. A constructor cannot use gtest's ASSERT macros, so the outcome is
    // kept in code, and the tests check it for 0 before they touch a document.
    explicit Started(const std::vector<std::pair<const char*, QByteArray>>& documents,
                     bool watched = true) {
        QByteArray job = "[APP]\nAsk_Before_Close=false\n";
        // A buffer that is not there: no file watcher, and no commands.
        if (!watched) job += "Command_Buffer=Raumschau-Test-fehlt\n";
        job += "[JSON]\n";
        int i = 0;
        // The job's keys count up from 0 in the order of the pairs, which is why doc(0) is the
        // first pair and doc(1) the second.
        for (const auto& [name, text] : documents) {
            writeFile(path(name), text);
            job += QByteArray::number(i++) + "=" + path(name).toUtf8() + "\n";
        }
        writeFile(path("auftrag.jsjb"), job);
        code = controller()->processJob(0, path("auftrag.jsjb"));
    }
    // Usable once code is 0; the index is the document's key in the job.
    QtOcDocument* doc(int i) const { return controller()->documents().at(size_t(i)); }
    int code = -1;
};

// Every signal of one parser run, in order.
QStringList parserRun(const QString& path) {
    // Both models are declared before the parser that holds their addresses, so they are destroyed
    // after it. The connections are made before parse(), since the signals arrive while that call
    // runs.
    QtOcObjectModel objects;
    QtOcActionModel actions;
    QtOcJSONParser parser(path, &objects, &actions);
    QStringList seen;
    QObject::connect(&parser, &QtOcJSONParser::initialisedJSONParser, [&] { seen << "init"; });
    QObject::connect(&parser, &QtOcJSONParser::quantityToParse,
                     [&](int m, int q) { seen << QString("qty %1 %2").arg(m).arg(q); });
    QObject::connect(&parser, &QtOcJSONParser::processedObject, [&] { seen << "obj"; });
    QObject::connect(&parser, &QtOcJSONParser::processedAction, [&] { seen << "action"; });
    QObject::connect(&parser, &QtOcJSONParser::failedJSONParser,
                     [&](int v) { seen << QString("failed %1").arg(v); });
    // The state is read inside the handler, so the text shows what a listener sees at that moment:
    // the state must already be set when the signal goes out.
    QObject::connect(&parser, &QtOcJSONParser::finishedJSONParser, [&](int s) {
        seen << QString("finished %1 state %2").arg(s).arg(parser.state());
    });
    parser.parse();
    // The count is fixed at three, so a file that parses successfully here needs exactly three top
    // rows, as drei.json has.
    if (parser.state() == 1) {
        EXPECT_EQ(objects.rowCount(), 3);
    }
    return seen;
}

} // namespace

// Runs one parser per kind of file and compares the whole sequence of signals, so a missing, extra
// or misplaced signal fails the case. A failure sends its code first and then "finished 0"; a
// success sends no "failed" at all.
TEST(JsonParser, OutcomeOfEachKindOfFile) {
    TempDir dir("raumschau");
    const QString folder = QString::fromStdString(dir.path());
    writeFile(folder + "/kaputt.json", "[{\"type\": \"objects\", \"parts\": [");
    writeFile(folder + "/leer.json", "");
    writeFile(folder + "/nichts.json", "[]");
    writeFile(folder + "/drei.json", boxes(3));
    // Compared with the count at the end instead of with zero, so that drawing objects already
    // alive in this process do not matter.
    const int liveBefore = QVEDraw3dBaseObject::liveObjects();
    // "[]" is readable JSON and so gets as far as "init" before it fails with 6, while an empty or
    // cut-off file fails with 3 before that. Three boxes give "qty 0 3", then one "obj" for each.
    struct Case {
        const char* file;
        const char* seen;
        const char* message; // on the debug channel, empty for none
    } cases[] = {
        {"", "failed 1|finished 0 state 0", "JSONParser: angegebener Pfad ist fehlerhaft"},
        {"/fehlt.json", "failed 2|finished 0 state 0",
         "JSONParser: Datei kann nicht geoeffnet werden"},
        {"/kaputt.json", "failed 3|finished 0 state 0",
         "JSONParser: Datei kann nicht gelesen werden"},
        {"/leer.json", "failed 3|finished 0 state 0",
         "JSONParser: Datei kann nicht gelesen werden"},
        {"/nichts.json", "init|failed 6|finished 0 state 0",
         "JSONParser: Fehler beim Lesen der Objekte"},
        {"/drei.json", "init|qty 0 3|obj|obj|obj|finished 1 state 1", ""},
    };
    // At this level the parser's messages reach stderr, where the capture picks them up. The
    // setting is static and would last into later tests, hence the return to 0 after the loop.
    QtOcLogger::setConsoleLevel(4);
    for (const Case& c : cases) {
        // An empty name must become an empty path. Appended to the folder it would name the folder
        // itself, and the case for code 1 would not be tested.
        const QString path = *c.file ? folder + c.file : QString();
        testing::internal::CaptureStderr();
        const QStringList seen = parserRun(path);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(seen.join('|').toStdString(), c.seen) << c.file;
        // A case without a message demands that the parser wrote nothing under its prefix, so a
        // successful load has to be silent.
        if (*c.message)
            EXPECT_TRUE(err.contains(c.message)) << c.file << err.toStdString();
        else
            EXPECT_FALSE(err.contains("JSONParser:")) << err.toStdString();
    }
    QtOcLogger::setConsoleLevel(0);
    // The drawing objects of every load are released with it.
    EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), liveBefore);
    // Only the empty path failed without looking at the folder.
    EXPECT_FALSE(QFile::exists(folder + "/fehlt.json"));
    // The codes 4, 5 and 7 do not come up in the cases above, so their texts are checked directly.
    // 9 has no text of its own and gets the one for an unknown error.
    EXPECT_EQ(QtOcJSONParser::message(5),
              "JSONParser: Datei beginnt nicht mit einem Array\n Falsche Formatierung");
    EXPECT_EQ(QtOcJSONParser::message(7), "JSONParser: Fehler beim Lesen der Auswahlbaeume");
    EXPECT_EQ(QtOcJSONParser::message(4), "JSONParser: Datei scheint keine Daten zu enthalten");
    EXPECT_EQ(QtOcJSONParser::message(9), "JSONParser: unbekannter Fehler");
}

// Covers how entries become rows: fallback ids, references, nested parts, hidden entries and the
// data behind each role. Of the six top entries four become top rows, and the two parts inside
// "Gruppe" do not count as processed objects of their own.
TEST(ObjectParser, RowsRolesAndTheTree) {
    TempDir dir("raumschau");
    const QString path = QString::fromStdString(dir / "baum.json");
    writeFile(path, R"([{"type": "objects", "parts": [
        {"type": "part", "prim": "box", "name": "Stütze", "description": "Stahl",
         "geometry": [1.0, 1.0, 1.0]},
        {"id": 7, "type": "part", "prim": "box", "name": "Vorlage", "geometry": [1.0, 1.0, 1.0],
         "state": 2},
        {"type": "reference", "name": "Verweis", "refid": 7},
        {"id": 20, "type": "assembly", "name": "Gruppe", "parts": [
            {"type": "NULL", "name": "Leer"},
            {"id": 22, "type": "part", "prim": "sphere", "name": "Kugel", "geometry": [1.0],
             "state": 2}]},
        {"id": 30, "type": "part", "prim": "halfspace", "name": "Halbraum",
         "dir": [0.0, 0.0, 1.0], "state": 1},
        {"type": "include", "name": "Datei", "file": "x.json"}
    ]}])");
    QtOcObjectModel model;
    QtOcActionModel actions;
    QtOcJSONParser parser(path, &model, &actions);
    int processed = 0;
    // Connected before parse(), because the objects are announced during the call.
    QObject::connect(&parser, &QtOcJSONParser::processedObject, [&] { ++processed; });
    QtOcLogger::setConsoleLevel(4);
    testing::internal::CaptureStderr();
    parser.parse();
    const std::string err = testing::internal::GetCapturedStderr();
    QtOcLogger::setConsoleLevel(0);
    ASSERT_EQ(parser.state(), 1);
    // Every entry counts, shown or not.
    EXPECT_EQ(processed, 6);
    EXPECT_NE(err.find("makeQStandardItemShape: ungueltiger Typ 2"), std::string::npos) << err;

    // Hidden half-space and the part of another object are no top rows.
    QStandardItem* root = model.invisibleRootItem();
    // Must be an ASSERT: the table below follows root->child(1) and root->child(2) to their
    // children while it is being built, which needs those rows to exist.
    ASSERT_EQ(root->rowCount(), 4);
    // Entries without an id get -2, -3, -4 and -5 in the order of the file: "Stütze", "Verweis",
    // "Leer" inside the group, then "Datei". Entries with an id of their own use up none, so the
    // next is -6. The reference has one child, the row of the object it names, under that object's
    // own id 7. The two entries with "state" 2 carry the status 1, the others here 0.
    struct Row {
        const QStandardItem* item;
        const char* text;
        int id, status;
        const char *type, *prim, *description;
        int children;
        bool solid; // references, assemblies and the rest have none
    } rows[] = {
        {root->child(0), "Stütze", -2, 0, "part", "box", "Stahl", 0, true},
        {root->child(1), "Verweis", -3, 0, "reference", "", "", 1, false},
        {root->child(1)->child(0), "Vorlage", 7, 1, "part", "box", "", 0, true},
        {root->child(2), "Gruppe", 20, 0, "assembly", "", "", 2, false},
        {root->child(2)->child(0), "Leer", -4, 0, "NULL", "", "", 0, false},
        {root->child(2)->child(1), "Kugel", 22, 1, "part", "sphere", "", 0, true},
        {root->child(3), "Datei", -5, 0, "include", "", "", 0, false},
    };
    for (const Row& r : rows) {
        // Stops before a missing child row is dereferenced; the row count above covers only the
        // top level.
        ASSERT_NE(r.item, nullptr) << r.text;
        EXPECT_EQ(r.item->text().toStdString(), r.text);
        EXPECT_EQ(r.item->data(QTOCROLE::Id).toInt(), r.id) << r.text;
        EXPECT_EQ(r.item->data(QTOCROLE::Status).toInt(), r.status) << r.text;
        EXPECT_EQ(r.item->data(QTOCROLE::TypeName).toString().toStdString(), r.type) << r.text;
        EXPECT_EQ(r.item->data(QTOCROLE::PrimitiveName).toString().toStdString(), r.prim);
        EXPECT_EQ(r.item->data(QTOCROLE::Description).toString().toStdString(), r.description);
        EXPECT_EQ(r.item->toolTip().toStdString(), r.description) << r.text;
        EXPECT_EQ(r.item->rowCount(), r.children) << r.text;
        EXPECT_TRUE(r.item->isCheckable()) << r.text;
        EXPECT_EQ(r.item->checkState(), Qt::Checked) << r.text;
        // The role must hold the registered handle type, also for rows that have nothing to draw.
        EXPECT_EQ(r.item->data(QTOCROLE::Shape).userType(), shapeHandleMetaType());
        Handle(AIS_Shape) shape = itemShape(r.item);
        ASSERT_FALSE(shape.IsNull()) << r.text;
        // Rows without a solid still have a valid AIS_Shape handle; what is null is the geometry
        // inside it. Code that draws must therefore test the inner shape and not just the handle.
        EXPECT_EQ(shape->Shape().IsNull(), !r.solid) << r.text;
    }
    // The fallback ids go on within the model.
    EXPECT_EQ(model.nextFallbackId(), -6);
    // The unit box and the sphere of radius 1 about the origin.
    QtOcModelExtent extent;
    // The -1 can come only from the sphere, which lies inside the assembly, so the extent has to
    // take in child rows as well as top rows.
    EXPECT_TRUE(model.computeExtent(extent));
    ASSERT_FALSE(extent.empty);
    EXPECT_NEAR(extent.xmin, -1, 1e-6);
    EXPECT_NEAR(extent.zmax, 1, 1e-6);
}

// A load into a model nobody listens to (its signals blocked, as a document
// loads) ends with the same tree as one into a model that announces every
// row: rows with children and rows whose children have children, in runs
// longer than a group of rows, every row reaching its model and its index.
TEST(ObjectParser, SilentModelEndsWithTheSameTree) {
    TempDir dir("raumschau");
    const QString path = QString::fromStdString(dir / "gruppen.json");
    QByteArray text = R"([{"type": "objects", "parts": [)";
    // Thirty parts of each of five kinds, mixed so that neighbouring entries differ. Ids are 1000
    // + i and are given only to the empty objects and the groups, which the references point at.
    for (int i = 0; i < 150; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i) text += ", ";
        switch (i % 5) {
        case 0:
            text += R"({"id": )" + QByteArray::number(1000 + i) + R"(, "type": "NULL", "name": "Leer )" + n + R"("})";
            break;
        case 1:
            text += R"({"id": )" + QByteArray::number(1000 + i) +
                    R"(, "type": "assembly", "name": "Gruppe )" + n +
                    R"(", "description": "zwei Teile", "parts": [{"type": "NULL", "name": "A"},
                       {"type": "assembly", "name": "Innen", "parts": [{"type": "NULL", "name": "B"}]}]})";
            break;
        // Refers to the group written just before it: for i = 7 the refid is 1006, the id given at
        // i = 6.
        case 2:
            text += R"({"type": "reference", "name": "auf Gruppe", "refid": )" +
                    QByteArray::number(1000 + i - 1) + "}";
            break;
        // Reaches back three entries to the empty object of the same round of five: for i = 8 the
        // refid is 1005.
        case 3:
            text += R"({"type": "reference", "name": "auf Leer", "refid": )" +
                    QByteArray::number(1000 + i - 3) + "}";
            break;
        // Has neither an id nor a reference to it, so it takes a fallback id and sits between the
        // numbered entries.
        default:
            text += R"({"type": "NULL", "name": "Ohne Id", "state": 2})";
            break;
        }
    }
    writeFile(path, text + "]}]\n");
    // The first text comes from the model that announces its rows, the second from the blocked
    // one.
    std::string trees[2];
    for (int blocked = 0; blocked < 2; ++blocked) {
        QtOcObjectModel model;
        QtOcActionModel actions;
        QtOcJSONParser parser(path, &model, &actions);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Blocked only around parse(), so the load is the one difference between the two passes.
        // The spy then proves the setup: it must stay empty in the blocked pass and must have
        // caught something in the other.
        model.blockSignals(blocked == 1);
        parser.parse();
        model.blockSignals(false);
        ASSERT_EQ(parser.state(), 1);
        EXPECT_EQ(inserted.isEmpty(), blocked == 1);
        dumpRows(model, model.invisibleRootItem(), 0, trees[blocked]);
        // Added to the dump so that the comparison also shows whether both loads used up the same
        // number of fallback ids.
        trees[blocked] += "fallback " + std::to_string(model.nextFallbackId());
    }
    EXPECT_EQ(trees[1], trees[0]);
    // Neither word occurs in the file's names, since "Ohne Id" differs in case and find() is
    // case-sensitive. A hit would therefore come from dumpRows() itself.
    EXPECT_EQ(trees[0].find("OHNE"), std::string::npos) << trees[0];
    EXPECT_EQ(trees[0].find("FALSCH"), std::string::npos) << trees[0];
    // The reference to a group carries the group's tree two levels down.
    EXPECT_NE(trees[0].find("auf Gruppe"), std::string::npos);
    // In the group's own row B lies at depth 2; below the reference it is one deeper. The blanks
    // in front ask for that deeper copy.
    EXPECT_NE(trees[0].find("      B id="), std::string::npos) << trees[0];
}

// Follows one document from its first load through three reloads of growing size, checking the
// tab, the log, the state file, the reported progress and the reuse of the model.
TEST(Document, ProgressTabAndStateFile) {
    // Written in place below: unwatched, so that each load is the test's.
    Started s({{"haus.json", boxes(3)}}, false);
    ASSERT_EQ(s.code, 0);
    QtOcDocument* d = s.doc(0);
    ASSERT_NE(d->widget(), nullptr);
    QTabWidget* tabs = controller()->getMainWindow()->getDocumentsTabWidget();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "haus");
    EXPECT_EQ(tabs->widget(0), d->widget());
    EXPECT_EQ(d->objectModel()->rowCount(), 3);
    // The fallback ids start at -2 and go down by one per row, so row 2 has -4.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(d->objectModel()->item(row)->data(QTOCROLE::Id).toInt(), -2 - row);
    for (const char* line : {" [Info] Dokument Nr. 0 => JSONParser initialisiert",
                             " [Info] Dokument Nr. 0 uebersetze Modell: 0 --> 3 Elemente",
                             " [Info] Dokument: 0 Übersetzung abgeschlossen mit Status: 1",
                             " [Info] QtOcDocument: 0 Tab eingefuegt an Position: 0"})
        EXPECT_TRUE(ownLog().contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(ownLog().contains(" [Info] Nutze Zustands-Datei: " + s.path("haus.json.jsst")));
    // The state file got the session's view settings.
    {
        QSettings state(s.path("haus.json.jsst"), QSettings::IniFormat);
        EXPECT_TRUE(state.contains("DEFAULT_VIEW/Grid")) << state.allKeys().join(' ').toStdString();
    }

    // The fixed steps are 0, 10, 20, 85 and 100; the range from 20 to 60 is shared among the
    // reports made while objects are translated. Three boxes give no such report. Sixty give ten,
    // each 40 / 10 = 4 higher: 24, 28 and so on to 60. With 300 the share of each report is less
    // than one whole per cent, so the value stays at 20.
    struct Case {
        int objects;
        const char* percents;
    } cases[] = {
        {3, "0 10 20 85 100"},
        {60, "0 10 20 24 28 32 36 40 44 48 52 56 60 85 100"},
        {300, "0 10 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
              "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 85 100"},
    };
    for (const Case& c : cases) {
        writeFile(s.path("haus.json"), boxes(c.objects));
        // A new spy for each pass, connected before the reload. Its arguments 1 and 2 are the
        // percentage and the text. onJsonChanged() has done the whole load when it returns, so the
        // records are read without waiting.
        QSignalSpy spy(d, &QtOcDocument::notifyAboutProgress);
        std::vector<QtOcObjectModel*> models;
        auto handOver = QObject::connect(d, &QtOcDocument::updatedModels,
                                         [&](QtOcObjectModel* m) { models.push_back(m); });
        QSignalSpy status(controller()->getMainWindow()->statusBar(), &QStatusBar::messageChanged);
        d->onJsonChanged(0);
        QStringList percents;
        for (const auto& args : spy)
            percents << args.at(1).toString();
        EXPECT_EQ(percents.join(' ').toStdString(), c.percents) << c.objects;
        // The checks below index the spy directly, up to its second last entry, so too few signals
        // must end the test here.
        ASSERT_GE(spy.size(), 5);
        EXPECT_EQ(spy[0].at(2).toString(), "Dokument 0 Datei geladen/aktualisiert");
        EXPECT_EQ(spy[1].at(2).toString(),
                  QString::fromUtf8("Übersetzung der Daten initialisiert"));
        EXPECT_EQ(spy[2].at(2).toString(),
                  QString::fromUtf8("Zahl der zu übersetzenden Objekte bestimmt"));
        // With three boxes the fourth signal is already the 85 per cent one, so the text for the
        // running translation exists only in the larger cases.
        if (c.objects > 5) {
            EXPECT_EQ(spy[3].at(2).toString(), QString::fromUtf8("Übersetze Objekte..."));
        }
        EXPECT_EQ(spy[spy.size() - 2].at(2).toString(), QString::fromUtf8("Datei üebersetzt"));
        EXPECT_EQ(spy.last().at(2).toString(), QString::fromUtf8("Dokument 0 vollständig erzeugt"));
        EXPECT_EQ(d->objectModel()->rowCount(), c.objects);
        // The handler writes into a vector that ends with this pass, while the document lives on
        // into the next one.
        QObject::disconnect(handOver);
        // The same model, refilled in place.
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(models[0], d->objectModel());
        // progress() is back at 20 after a finished load, although the last signal said 100; it
        // does not tell whether a load is complete.
        EXPECT_EQ(d->progress(), 20);
        // The reload kept the tab and said so.
        EXPECT_EQ(tabs->count(), 1);
        // The status bar may show other messages too, so the test looks for the text among them
        // and not at a fixed place.
        QStringList shown;
        for (const auto& args : status)
            shown << args.at(0).toString();
        EXPECT_TRUE(shown.contains("haus aktualisiert")) << shown.join('|').toStdString();
    }
}

// Compares three ways to reach a document: its changed file, a request with a number, and changed
// settings. The tab text of "haus.ost.json" shows that the name is cut at the first dot and not at
// the last.
TEST(Document, ReloadsByWatcherAndRequestAndSettingsReachThem) {
    Started s({{"haus.ost.json", boxes(2)}, {"dach.json", boxes(1)}});
    ASSERT_EQ(s.code, 0);
    QTabWidget* tabs = controller()->getMainWindow()->getDocumentsTabWidget();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "haus");
    EXPECT_EQ(tabs->tabText(1), "dach");
    EXPECT_EQ(tabs->widget(1), s.doc(1)->widget());

    // The spies have to exist before the file is replaced, or a quick report could be missed.
    QSignalSpy first(s.doc(0), &QtOcDocument::updatedModels);
    QSignalSpy status(controller()->getMainWindow()->statusBar(), &QStatusBar::messageChanged);
    QSignalSpy second(s.doc(1), &QtOcDocument::updatedModels);
    replaceFile(s.path("haus.ost.json"), boxes(4));
    // The watcher reports through the event loop, so this has to wait, for at most five seconds.
    // The direct requests further down need no waiting.
    ASSERT_TRUE(waitUntil([&] { return first.size() == 1; }, 5000));
    EXPECT_EQ(s.doc(0)->objectModel()->rowCount(), 4);
    bool said = false;
    for (const auto& args : status)
        said = said || args.at(0).toString() == "haus aktualisiert";
    EXPECT_TRUE(said);
    EXPECT_TRUE(second.isEmpty());

    // Cleared so that the emptiness checks below speak of the requests alone and not of the
    // watcher's reload.
    first.clear();
    emit controller()->jsonChanged(1);
    EXPECT_EQ(second.size(), 1);
    EXPECT_TRUE(first.isEmpty());
    // For a reload -1 addresses no document: both counts stay as they were. For changed settings,
    // below, the same -1 reaches both documents.
    emit controller()->jsonChanged(-1);
    EXPECT_EQ(second.size(), 1);
    EXPECT_TRUE(first.isEmpty());

    emit controller()->settingsChanged(-1);
    for (const char* line : {" [Info] Dokument 0 laedt Einstellungen neu",
                             " [Info] Dokument 1 laedt Einstellungen neu"})
        EXPECT_TRUE(ownLog().contains(line)) << line;
}

// A request that comes in while a load is running must not start a second load inside it. The
// document remembers it and loads again afterwards, within the same outer call.
TEST(Document, ARequestDuringALoadRunsOnceAfterIt) {
    Started s({{"haus.json", boxes(12)}}, false);
    ASSERT_EQ(s.code, 0);
    QtOcDocument* d = s.doc(0);
    QStringList percents;
    bool requested = false;
    auto c = QObject::connect(d, &QtOcDocument::notifyAboutProgress, [&](int, int percent) {
        percents << QString::number(percent);
        // As a file-watcher report handled among the progress events.
        if (percent == 10 && !requested) {
            requested = true;
            d->onJsonChanged(0);
        }
    });
    d->onJsonChanged(0);
    QObject::disconnect(c);
    // Twelve boxes give two reports, each 40 / 2 = 20 higher, so 40 and 60. The first run reaches
    // 100 before the next 0 appears; nested loads would mix the two rows of numbers.
    EXPECT_EQ(percents.join(' ').toStdString(), "0 10 20 40 60 85 100 0 10 20 40 60 85 100");
    EXPECT_EQ(d->objectModel()->rowCount(), 12);
}

// A file that cannot be parsed is no failure of the job: the code is still 0, and the document has
// its widget, its tab and an empty model, so that a later reload can fill them.
TEST(Document, ABrokenFileStillGetsItsTabAndIsReadAgain) {
    Started s({{"haus.json", QByteArray("[{\"type\": \"objects\", \"parts\": [")}});
    ASSERT_EQ(s.code, 0);
    QtOcDocument* d = s.doc(0);
    ASSERT_NE(d->widget(), nullptr);
    EXPECT_EQ(controller()->getMainWindow()->getDocumentsTabWidget()->count(), 1);
    EXPECT_EQ(d->objectModel()->rowCount(), 0);
    // The 3 is the parser's code for a file that cannot be read as JSON, the same as for
    // kaputt.json above.
    EXPECT_TRUE(ownLog().contains(" [Warnung] FileHandler: 3 Fehler => Exception: "));
    EXPECT_TRUE(ownLog().contains(" [Info] Dokument: 0 Übersetzung abgeschlossen mit Status: 0"));
    // The writer has finished: the next reload reads the file again.
    writeFile(s.path("haus.json"), boxes(2));
    // Called directly, so the test does not depend on when the watcher reports the change.
    d->onJsonChanged(0);
    EXPECT_EQ(d->parser()->state(), 1);
    EXPECT_EQ(d->objectModel()->rowCount(), 2);
}
