// Turns the drawing objects of one loaded document into the rows of the
// document's object model: one row per displayed object, with the targets
// of references and the parts of assemblies as child rows. Each row holds
// an AIS_Shape with the object's solid, placed by the object's own
// transform and its parents', cut by its own and its parents' cut tools,
// and dressed with the texture, material, colour and transparency it
// inherits along the tree.
#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <string>
#include <unordered_map>
#include <utility>

class QStandardItem;
class QVEDraw3dBaseObject;
class QVEDraw3dClassDescriptor;
class QVEDraw3dDocument;
class QVEDraw3dObjectReference;
class QVEDraw3dAssembly;
class QtOcJSONParser;
class QtOcObjectModel;
class QtOcParserContext;

namespace QTOCPARSER {
enum ParserType : int { Object = 0, Action = 1 };
} // namespace QTOCPARSER

class QtOcObjectParser : public QObject {
    Q_OBJECT
  public:
    // Counts the document's objects; ready when there is at least one.
    QtOcObjectParser(QVEDraw3dDocument* document, QtOcObjectModel* model,
                     QObject* parent = nullptr);

    int ready() const { return m_ready; }
    int objectCount() const { return m_objectCount; }

    // The run over the objects list with one build context: a row for
    // every top-level object, and elementParsed for every entry, skipped or
    // not. A top-level object whose tree goes deeper than a document may
    // nest is logged as a warning.
    bool parseObjects();
    // Ends a run after the entry being built: the viewer is ending, and
    // the rest of the document is not wanted any more.
    void stop() { m_stopRequested = true; }
    // The load this run belongs to hears of every entry by a plain call,
    // before elementParsed goes out (a signal hop per entry fewer than a
    // connection).
    void setProgressReceiver(QtOcJSONParser* receiver) { m_progressReceiver = receiver; }
    // The row of one object under parent, with its shape built in the
    // context (none: the object's own placement and tools only); none for
    // hidden objects. False when the object or one below it lies deeper
    // than a document may nest: those get no row.
    bool parseObject(QVEDraw3dBaseObject* object, QStandardItem* parent,
                     QtOcParserContext* context = nullptr);
    // The child rows of a reference (false without target) and of an
    // assembly, their parent pushed on the context while they are built.
    bool parseObjectReference(QVEDraw3dObjectReference* reference, QStandardItem* item,
                              QtOcParserContext* context = nullptr);
    bool parseAssembly(QVEDraw3dAssembly* assembly, QStandardItem* item,
                       QtOcParserContext* context = nullptr);

  signals:
    void elementParsed(QTOCPARSER::ParserType type);
    void objectParserFinished(int state);

  private:
    // The row text of a name or description. Parts of a document repeat a
    // few names thousands of times (and most descriptions are empty): rows
    // with the same text share one string instead of a copy each.
    QString text(const std::string& bytes);

    struct RecentText {
        bool used = false;
        std::string bytes;
        QString text;
    };
    std::array<RecentText, 64> m_recentTexts;
    QString m_emptyText;
    QVEDraw3dDocument* m_document;
    QtOcObjectModel* m_model;
    QtOcJSONParser* m_progressReceiver = nullptr;
    int m_ready = 0;
    int m_objectCount = 0;
    bool m_stopRequested = false;
    // Depth in the tree of the row being made (0: top level).
    int m_nesting = 0;
    // During parseObjects: finished top-level rows without children wait
    // here, at most kTopLevelBatch of them, to join the model together
    // (flushTopLevelRows).
    static constexpr int kTopLevelBatch = 64;
    bool m_collectTopLevel = false;
    QList<QStandardItem*> m_topLevelRows;
    void flushTopLevelRows();
    // The one column of the row being added.
    QList<QStandardItem*> m_row{nullptr};
    // Type and primitive name of each class met, made once per run.
    std::unordered_map<const QVEDraw3dClassDescriptor*, std::pair<QString, QString>> m_names;
};
