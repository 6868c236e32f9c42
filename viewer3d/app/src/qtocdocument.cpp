/*
 * Holds one opened JSON document: its models, its parser, its tab and its state settings. A change
 * notice with the document's index starts a load, which empties the models and runs the parser on
 * the same call stack; the parser's signals come back into the slots here and go out again as
 * progress. When parsing ends, with success or without, the tab is made if there is none yet, and
 * the models leave through updatedModels. Progress receivers may run the event loop in the middle
 * of a load, so further notices can arrive while one is under way.
 */
#include "qtocdocument.h"
#include "qtocdocumentwidget.h"
#include "qtocinithandler.h"
#include "qtocjsonparser.h"
#include "qtoclogger.h"
#include "qtocmainwindow.h"
#include "qtocmodels.h"
#include "qtocsettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>

namespace {

void info(const QString& text) {
    qtocLog(text, QtOcLogger::Info, QtInfoMsg);
}

} // namespace

// Without a given name, the file name up to its first dot is used: /data/halle.v2.json becomes
// halle.
QtOcDocument::QtOcDocument(const QString& path, int index, const QString& name, QObject* parent)
    : QObject(parent), m_path(path), m_name(name), m_index(index) {
    if (m_name.isEmpty()) m_name = QFileInfo(path).fileName().section('.', 0, 0);
}

QtOcDocument::~QtOcDocument() {
    // The tab shows this document's models, which go with it.
    delete m_widget;
    // Goes after the widget, which was handed this pointer through updatedModels.
    delete m_state;
}

// The suffix is appended, not exchanged: /data/halle.json with an empty ext gives
// /data/halle.json.jsst.
QString QtOcDocument::stateFilePath(const QString& documentPath, const QString& ext) {
    QString suffix = ext.isEmpty() ? QString(".jsst") : ext;
    // The suffix comes from the job: with a separator it would name a file
    // in another folder than the document's.
    if (suffix.contains('/') || suffix.contains('\\') || suffix.contains(QChar(0))) {
        // Shown with the NUL written out: the log is a text file.
        QString shown = suffix;
        shown.replace(QChar(0), QLatin1String("\\0"));
        qtocLog(tr("Ungültige Endung der Zustands-Datei: %1 -> nutze .jsst").arg(shown),
                QtOcLogger::Warnung, QtWarningMsg);
        suffix = ".jsst";
    }
    return QFileInfo(documentPath).absoluteFilePath() + suffix;
}

// Made on first use and kept until the destructor, so the suffix and the copied view settings are
// those in force at the first call.
QSettings* QtOcDocument::getStateSettings() {
    if (m_state) return m_state;
    QtOcSettings* settings = QtOcInitHandler::instance()->settings();
    QString ext = settings->getValue(-1, "STATE/Ext").toString();
    m_state = new QSettings(stateFilePath(m_path, ext), QSettings::IniFormat);
    settings->copyViewSettings(settings->sessionSettings(), m_state, false);
    return m_state;
}

// A notice during a load only sets a flag, since a nested load would clear the models that the
// running parser is filling. Three notices during one load lead to one more pass, not to three.
void QtOcDocument::onJsonChanged(int idx) {
    if (idx != m_index) return;
    if (m_loading) {
        m_reloadRequested = true;
        return;
    }
    do {
        m_reloadRequested = false;
        m_loading = true;
        load();
        m_loading = false;
    } while (m_reloadRequested);
}

// Dropping the request lets the loop in onJsonChanged end after the current pass. The parser still
// sends its finish signal, so onJsonParsed runs for the stopped load too.
void QtOcDocument::stopLoading() {
    m_reloadRequested = false;
    if (m_loading && m_parser) m_parser->stop();
}

void QtOcDocument::load() {
    info(tr("Dokument %1 -> Datei: %2 geladen/geändert").arg(m_index).arg(m_path));
    emit notifyAboutProgress(m_index, 0, tr("Dokument %1 Datei geladen/aktualisiert").arg(m_index));
    // The view is saved and emptied while the old rows still exist; the models are cleared only
    // below.
    if (m_widget) {
        getStateSettings();
        m_widget->saveViewState();
        m_widget->removeDisplayedObjects();
    }
    if (!m_objectModel) m_objectModel = new QtOcObjectModel(this);
    m_objectModel->clear();
    if (!m_actionModel) m_actionModel = new QtOcActionModel(this);
    m_actionModel->clear();
    // Rows added during parsing send no model signals. The widget learns of them in one go through
    // updatedModels, which is a signal of the document and so is not blocked.
    const bool objectsBlocked = m_objectModel->blockSignals(true);
    const bool actionsBlocked = m_actionModel->blockSignals(true);
    // One parser serves all loads: connecting again for each load would run every slot twice from
    // the second load on.
    if (!m_parser) {
        m_parser = new QtOcJSONParser(m_path, m_objectModel, m_actionModel, this);
        connect(m_parser, &QtOcJSONParser::initialisedJSONParser, this,
                &QtOcDocument::onParserInitialised);
        connect(m_parser, &QtOcJSONParser::quantityToParse, this, &QtOcDocument::onQuantityToParse);
        connect(m_parser, &QtOcJSONParser::failedJSONParser, this, &QtOcDocument::onParserFailed);
        connect(m_parser, &QtOcJSONParser::processedObject, this, &QtOcDocument::onObjectParsed);
        connect(m_parser, &QtOcJSONParser::finishedJSONParser, this, &QtOcDocument::onJsonParsed);
    }
    m_parser->parse();
    m_objectModel->blockSignals(objectsBlocked);
    m_actionModel->blockSignals(actionsBlocked);
}

void QtOcDocument::onParserInitialised() {
    info(tr("Dokument Nr. %1 => JSONParser initialisiert").arg(m_index));
    emit notifyAboutProgress(m_index, 10, tr("Übersetzung der Daten initialisiert"));
}

void QtOcDocument::onQuantityToParse(int model, int qty) {
    info(tr("Dokument Nr. %1 uebersetze Modell: %2 --> %3 Elemente")
             .arg(m_index)
             .arg(model)
             .arg(qty));
    // The objects share 50 points. With 25 objects the step is 2 and each report adds 10.
    m_progressStep = 50.0 / qty;
    emit notifyAboutProgress(m_index, 20, tr("Zahl der zu übersetzenden Objekte bestimmt"));
}

void QtOcDocument::onParserFailed(int exception) {
    qtocLog(tr("FileHandler: %1 Fehler => Exception: ").arg(exception), QtOcLogger::Warnung,
            QtWarningMsg);
}

void QtOcDocument::onObjectParsed() {
    // Every sixth call reports: from 5 the counter passes 4, 3, 2, 1 and 0, and the next call
    // takes it below zero.
    if (--m_countdown >= 0) return;
    m_countdown = 5;
    m_progress += int(m_progressStep * 5);
    emit notifyAboutProgress(m_index, m_progress, tr("Übersetze Objekte..."));
}

void QtOcDocument::onJsonParsed(int state) {
    info(tr("Dokument: %1 Übersetzung abgeschlossen mit Status: %2").arg(m_index).arg(state));
    emit notifyAboutProgress(m_index, 85, tr("Datei üebersetzt"));
    QtOcMainWindow* window = QtOcInitHandler::instance()->getMainWindow();
    if (m_widget) {
        window->statusBar()->showMessage(tr("%1 aktualisiert").arg(m_name), 2000);
    } else {
        // Made without a parent, since insertTab gives the widget to the tab bar's owner. A failed
        // parse (state 0) gets its tab here as well.
        m_widget = new QtOcDocumentWidget(m_index, m_objectModel, nullptr);
        QTabWidget* tabs = window->getDocumentsTabWidget();
        tabs->insertTab(m_index, m_widget, m_name);
        tabs->setCurrentWidget(m_widget);
        info(tr("QtOcDocument: %1 Tab eingefuegt an Position: %1").arg(m_index));
        // Connected once, with the widget, and before the emit at the end of this method, which
        // brings the new tab its first models.
        connect(this, &QtOcDocument::updatedModels, m_widget, &QtOcDocumentWidget::onModelsUpdated);
        window->statusBar()->showMessage(tr("%1 übersetzt").arg(m_name), 2000);
    }
    emit notifyAboutProgress(m_index, 100, tr("Dokument %1 vollständig erzeugt").arg(m_index));
    // The countdown starts afresh too: carried into the next load it would
    // report early there, with a step that can pass 85.
    m_progress = 20;
    m_countdown = 5;
    QSettings* stateFile = getStateSettings();
    info(tr("Nutze Zustands-Datei: %1").arg(stateFile->fileName()));
    emit updatedModels(m_objectModel, m_actionModel, stateFile);
}

// Index -1 addresses all documents. Before the first load there is no widget to tell.
void QtOcDocument::onSettingsChanged(int index) {
    if (index != m_index && index != -1) return;
    info(tr("Dokument %1 laedt Einstellungen neu").arg(m_index));
    if (m_widget) m_widget->onSettingsChanged();
}
