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
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QStandardItem;
class QVEDraw3dBaseObject;
class QVEDraw3dClassDescriptor;
class QVEDraw3dDocument;
class QVEDraw3dObjectReference;
class QVEDraw3dAssembly;
class QtOcJSONParser;
class QtOcObjectModel;
class QtOcParserContext;
struct QtOcClassNames;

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
    // The document lives for this run only: parseObjects releases each
    // top-level entry once its row is made and empties its place in the
    // list (the rest goes with the document).
    void setReleaseDone(bool release) { m_releaseDone = release; }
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
    // with the same text share one string instead of a copy each. The text
    // stays in its slot until the next text of the same slots: names and
    // descriptions have slots of their own, so a row takes both without a
    // copy in between.
    struct RecentText {
        bool used = false;
        std::string bytes;
        QString text;
    };
    using RecentTexts = std::array<RecentText, 64>;
    const QString& text(const std::string& bytes, RecentTexts& recent);
    RecentTexts m_recentNames;
    RecentTexts m_recentDescriptions;
    QString m_emptyText;
    QVEDraw3dDocument* m_document;
    QtOcObjectModel* m_model;
    QtOcJSONParser* m_progressReceiver = nullptr;
    int m_ready = 0;
    int m_objectCount = 0;
    bool m_stopRequested = false;
    bool m_releaseDone = false;
    // Depth in the tree of the row being made (0: top level).
    int m_nesting = 0;
    // During parseObjects: finished top-level rows wait here with their
    // subtrees, at most kTopLevelBatch of them, to join the model together
    // (flushTopLevelRows).
    static constexpr int kTopLevelBatch = 64;
    bool m_collectTopLevel = false;
    QList<QStandardItem*> m_topLevelRows;
    void flushTopLevelRows();
    // The row whose subtree is being built and the list its child rows
    // gather in until they join it together (none outside a subtree).
    const QStandardItem* m_childRowsOf = nullptr;
    QList<QStandardItem*>* m_childRows = nullptr;
    // One such list per depth of the tree, each used by one row at a time
    // and emptied for the next (the lists keep their room: a document has
    // thousands of rows with children).
    std::deque<QList<QStandardItem*>> m_childRowLists;
    // The one column of the row being added.
    QList<QStandardItem*> m_row{nullptr};
    // The names of each class met (one pair per class for the whole
    // program, which the rows share), looked up once per run.
    std::unordered_map<const QVEDraw3dClassDescriptor*, const QtOcClassNames*> m_names;
};
