/*
 * Reads one JSON file into the object model and reports the steps by signals. parse() does the
 * whole work in one call: it reads the file into a drawing document, lets an object parser turn
 * that into rows, and sends finishedJSONParser with 1 for success or 0 for failure. Failures are
 * thrown as codes inside parse() and caught there, so callers learn of them by signal. Receivers
 * run inside this call and may call stop() from there.
 */
#include "qtocjsonparser.h"
#include "qtocmodels.h"

#include "draw3d/document.h"

#include <Standard_Failure.hxx>

#include <QDebug>

#include <exception>
#include <fstream>

QtOcJSONParser::QtOcJSONParser(const QString& path, QtOcObjectModel* objectModel,
                               QtOcActionModel* actionModel, QObject* parent)
    : QObject(parent), m_path(path), m_objectModel(objectModel), m_actionModel(actionModel) {}

QtOcJSONParser::~QtOcJSONParser() {
    reset();
}

QString QtOcJSONParser::message(int code) {
    switch (code) {
    case JSONParserBadPath:
        return tr("JSONParser: angegebener Pfad ist fehlerhaft");
    case JSONParserCannotOpen:
        return tr("JSONParser: Datei kann nicht geoeffnet werden");
    case JSONParserCannotRead:
        return tr("JSONParser: Datei kann nicht gelesen werden");
    case JSONParserNoData:
        return tr("JSONParser: Datei scheint keine Daten zu enthalten");
    case JSONParserNoArray:
        return tr("JSONParser: Datei beginnt nicht mit einem Array") + "\n" +
               tr(" Falsche Formatierung");
    case JSONParserObjects:
        return tr("JSONParser: Fehler beim Lesen der Objekte");
    case JSONParserSelectionTrees:
        return tr("JSONParser: Fehler beim Lesen der Auswahlbaeume");
    default:
        return tr("JSONParser: unbekannter Fehler");
    }
}

// Also sets the state back to 0, which parse() relies on when it reports a failure.
void QtOcJSONParser::reset() {
    delete m_objectParser;
    m_objectParser = nullptr;
    delete m_actionParser;
    m_actionParser = nullptr;
    m_state = 0;
}

// Without an object parser, such as while the file is still being read, the call has no effect.
void QtOcJSONParser::stop() {
    if (m_objectParser) m_objectParser->stop();
}

// Actions are not passed on, so they do not count toward the progress of the objects.
void QtOcJSONParser::onElementParsed(QTOCPARSER::ParserType type) {
    if (type != QTOCPARSER::Action) emit processedObject();
}

void QtOcJSONParser::parse() {
    m_state = 0;
    // The drawing objects live for this load only: the document releases
    // them on every way out, and the rows are the load's one result.
    QVEDraw3dDocument document;
    int failure = 0;
    try {
        if (m_path.isEmpty()) throw JSONParserBadPath;
        {
            std::ifstream in(m_path.toUtf8().toStdString());
            if (in.fail() || in.bad()) throw JSONParserCannotOpen;
            document.readFrom(in);
            // fail() covers both the fail and the bad bit. Having reached the end of the file is
            // no error by itself.
            if (in.fail() || in.bad()) throw JSONParserCannotRead;
        }
        emit initialisedJSONParser();
        delete m_objectParser;
        m_objectParser = new QtOcObjectParser(&document, m_objectModel, this);
        // Tested before the count is announced, so receivers get no number from a parser that is
        // not ready.
        if (!m_objectParser->ready()) throw JSONParserObjects;
        emit quantityToParse(0, m_objectParser->objectCount());
        m_objectParser->setProgressReceiver(this);
        m_objectParser->setReleaseDone(true);
        // A modelling failure while shapes are built ends this load, not
        // the viewer: the document still gets its tab.
        bool parsed = false;
        // Both kinds of exception are caught here and leave parsed false, so they end in the same
        // code as an ordinary parse failure. Uncaught, they would pass the outer handler, which
        // takes only the parser's own codes.
        try {
            parsed = m_objectParser->parseObjects();
        } catch (const Standard_Failure& e) {
            qDebug().noquote() << "QtOcJSONParser: Exception:" << e.GetMessageString();
        } catch (const std::exception& e) {
            qDebug().noquote() << "QtOcJSONParser: Exception:" << e.what();
        }
        if (!parsed) throw JSONParserObjects;
    } catch (QtOcJSONParserExceptionCode code) {
        failure = code;
    }
    document.clear();
    if (failure) {
        // The failure goes out first with its code; the finish signal follows after the reset and
        // carries state 0. A receiver of the finish signal therefore also runs for failed loads.
        emit failedJSONParser(failure);
        qDebug().noquote() << message(failure);
        reset();
        emit finishedJSONParser(m_state);
        return;
    }
    m_state = 1;
    emit finishedJSONParser(m_state);
}
