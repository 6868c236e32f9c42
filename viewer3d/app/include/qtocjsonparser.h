// Loads one viewer document: reads its JSON file into drawing objects, has
// the object parser turn them into rows of the object model, releases them
// again and reports progress and outcome through its signals. The load is
// synchronous; every run ends with finishedJSONParser.
#pragma once
#include "qtocobjectparser.h"

#include <QObject>
#include <QString>

class QtOcActionModel;
class QtOcObjectModel;

// The ways a load fails; each has one message (message()).
enum QtOcJSONParserExceptionCode : int {
    JSONParserBadPath = 1,
    JSONParserCannotOpen = 2,
    JSONParserCannotRead = 3,
    JSONParserNoData = 4,
    JSONParserNoArray = 5,
    JSONParserObjects = 6,
    JSONParserSelectionTrees = 7,
};

class QtOcJSONParser : public QObject {
    Q_OBJECT
  public:
    QtOcJSONParser(const QString& path, QtOcObjectModel* objectModel, QtOcActionModel* actionModel,
                   QObject* parent = nullptr);
    ~QtOcJSONParser() override;

    // One load of the file; the outcome comes only as signals and state().
    void parse();
    // Ends a running load after the object being built (see
    // QtOcObjectParser::stop).
    void stop();
    // Drops the object parser of the last load and the state. The path
    // stays: a document caught mid-write must read its file again later.
    void reset();

    const QString& path() const { return m_path; }
    // 1 after a complete load, 0 during a load and after a failed one.
    int state() const { return m_state; }
    QtOcObjectParser* objectParser() const { return m_objectParser; }
    static QString message(int code);

  signals:
    void initialisedJSONParser();
    void quantityToParse(int model, int qty);
    void processedObject();
    void processedAction();
    void failedJSONParser(int exception);
    void finishedJSONParser(int state);

  public slots:
    void onElementParsed(QTOCPARSER::ParserType type);

  private:
    QString m_path;
    QtOcObjectModel* m_objectModel;
    QtOcObjectParser* m_objectParser = nullptr;
    QtOcActionModel* m_actionModel;
    QObject* m_actionParser = nullptr; // actions are not read
    int m_state = 0;
};
