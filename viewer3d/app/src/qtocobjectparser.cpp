#include "qtocobjectparser.h"
#include "qtocjsonparser.h"
#include "qtoclogger.h"
#include "qtocmodels.h"

#include "itemshape.h"
#include "qtocparsercontext.h"
#include "shapeattributes.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <AIS_Shape.hxx>

#include <QDebug>
#include <QMutex>

#include <memory>

QtOcObjectParser::QtOcObjectParser(QVEDraw3dDocument* document, QtOcObjectModel* model,
                                   QObject* parent)
    : QObject(parent), m_document(document), m_model(model) {
    m_objectCount = document ? int(document->m_objects.size()) : 0;
    m_ready = m_objectCount > 0 ? 1 : 0;
}

namespace {

// The builders' warnings (textures not found) go into the viewer's log.
QString logShapeWarning(const QString& text, int level) {
    return QtOcLogger::instance()->writeLog(text, level);
}

// The names of a class, one pair for the whole run of the program: the
// rows of every load share it instead of a copy each. Never destroyed, as
// rows may outlive the static destructors.
const QtOcClassNames& classNames(const QVEDraw3dClassDescriptor* d) {
    static QMutex lock;
    static auto* const names =
        new std::unordered_map<const QVEDraw3dClassDescriptor*, QtOcClassNames>;
    QMutexLocker locker(&lock);
    auto it = names->find(d);
    if (it == names->end())
        it = names
                 ->emplace(d, QtOcClassNames{
                                  QString::fromLatin1(d && d->typeName ? d->typeName : ""),
                                  QString::fromLatin1(d && d->primName ? d->primName : "")})
                 .first;
    return it->second;
}

// The drawing object behind an entry, none for other kinds (the class
// chain answers without a run-time type search per row; the class id of
// an entry is that of its own class, so references and assemblies need
// no check at all).
QVEDraw3dObject* asObject(QVEDraw3dBaseObject* entry) {
    return entry && entry->isKindOf(ClassIdObject) ? static_cast<QVEDraw3dObject*>(entry) : nullptr;
}

} // namespace

const QString& QtOcObjectParser::text(const std::string& bytes, RecentTexts& recent) {
    // Document texts are UTF-8 (JSON's own encoding). Most descriptions
    // are empty: those share one string made once, without a look-up.
    if (bytes.empty()) {
        if (m_emptyText.isNull()) m_emptyText = QString::fromUtf8(bytes.data(), 0);
        return m_emptyText;
    }
    // The slot by a cheap mix of length and a few bytes: names that repeat
    // are met again where they were left, and a miss costs one conversion.
    const size_t n = bytes.size();
    const auto at = [&](size_t i) { return size_t(static_cast<unsigned char>(bytes[i])); };
    const size_t mix = n * 31 + at(0) * 7 + at(n - 1) * 131 + at(n / 2) * 17 + (n > 2 ? at(n - 2) * 3 : 0);
    RecentText& slot = recent[mix % recent.size()];
    if (!slot.used || slot.bytes != bytes) {
        slot.bytes = bytes;
        // Plain ASCII (most names) is the same text in Latin-1, whose
        // conversion is a widening copy without UTF-8's decoding.
        unsigned char high = 0;
        for (const char c : bytes) high |= static_cast<unsigned char>(c);
        slot.text = high < 0x80 ? QString::fromLatin1(bytes.data(), int(bytes.size()))
                                : QString::fromUtf8(bytes.data(), int(bytes.size()));
        slot.used = true;
    }
    return slot.text;
}

namespace {

// Empties a list of rows and keeps its room (clear() would give it up).
void emptyKeepingRoom(QList<QStandardItem*>& rows) {
    rows.erase(rows.begin(), rows.end());
}

} // namespace

void QtOcObjectParser::flushTopLevelRows() {
    if (m_topLevelRows.isEmpty()) return;
    // One insertion for the lot: the model announces each insertion to
    // its views and persistent indexes, which costs as much as making a
    // row, whether anybody listens or not.
    m_model->invisibleRootItem()->appendRows(m_topLevelRows);
    // Qt's insertion of several rows at once gives the model to those rows
    // but not to the rows below them, which came with their subtrees: they
    // get it here, without a second insertion each.
    for (QStandardItem* row : qAsConst(m_topLevelRows))
        if (row->hasChildren()) giveModelBelow(row);
    emptyKeepingRoom(m_topLevelRows);
}

bool QtOcObjectParser::parseObjects() {
    setShapeLogFunction(logShapeWarning);
    QtOcParserContext context;
    m_nesting = 0;
    QStandardItem* root = m_model->invisibleRootItem();
    // The top-level rows of the run without children join the model
    // together, in their order, in groups of kTopLevelBatch, before the
    // next row with children, at the end and on every way out (a stop, a
    // builder's exception): the model ends as if each row had been
    // appended at once.
    m_collectTopLevel = true;
    try {
        for (int i = 0; i < m_objectCount; ++i) {
            QVEDraw3dBaseObject* entry = m_document->m_objects.at(size_t(i));
            auto* object = asObject(entry);
            const bool part = object && (object->m_state & QVEDraw3dObject::StateChildOnly);
            if (entry && !part && !parseObject(entry, root, &context))
                qtocLog(
                    QString::fromUtf8("Ein oder mehr Objekte konnten nicht übersetzt werden..."),
                    QtOcLogger::Warnung, QtWarningMsg);
            // Done with while it is still in the cache: a later reference
            // to it holds a count of its own.
            if (m_releaseDone && entry) {
                m_document->m_objects[size_t(i)] = nullptr;
                entry->release();
            }
            // The progress report lets events run, a stop request among them.
            if (m_progressReceiver) m_progressReceiver->onElementParsed(QTOCPARSER::Object);
            emit elementParsed(QTOCPARSER::Object);
            if (m_stopRequested) break;
        }
    } catch (...) {
        m_collectTopLevel = false;
        flushTopLevelRows();
        throw;
    }
    m_collectTopLevel = false;
    flushTopLevelRows();
    m_ready = 1;
    emit objectParserFinished(1);
    return true;
}

bool QtOcObjectParser::parseObject(QVEDraw3dBaseObject* entry, QStandardItem* parent,
                                   QtOcParserContext* context) {
    auto* object = asObject(entry);
    if (object && (object->m_state & QVEDraw3dObject::StateHidden)) return true;
    // A document cannot hold cycles, but chains of references to child-only
    // references may be deeper than the stack: they end where a document's
    // own nesting does.
    if (m_nesting >= QVEDraw3dDocument::MaxNesting) return false;

    const int id = entry->m_id >= 1 ? entry->m_id : m_model->nextFallbackId();
    const QVEDraw3dClassDescriptor* d = entry->m_classDescriptor;
    auto names = m_names.find(d);
    if (names == m_names.end()) names = m_names.emplace(d, &classNames(d)).first;
    // The row and its subtree are finished before the row joins the
    // parent: a parent outside the model takes its children without a
    // word to any view, and the one insertion of a finished top-level row
    // tells the views all they need. Owned here until then, so that an
    // exception from a shape builder leaks nothing.
    std::unique_ptr<QtOcObjectItem> item(QtOcObjectItem::checkedRow(
        text(entry->m_name, m_recentNames), id,
        object && (object->m_state & QVEDraw3dObject::StateChildOnly) ? 1 : 0, *names->second,
        text(entry->m_description, m_recentDescriptions)));

    const TopoDS_Shape shape = makeItemShape(entry, context);
    QtOcShapeAttributes attributes = context && context->depth >= 1
                                         ? context->attributes[size_t(context->depth - 1)]
                                         : defaultShapeAttributes();
    if (object) applyObjectAppearance(attributes, object);
    // Without solid and attributes the row keeps the empty AIS_Shape it
    // makes when first asked (tens of thousands of rows of a large
    // document have no geometry of their own).
    if (!shape.IsNull() || attributes.flags) {
        Handle(AIS_Shape) handle = new AIS_Shape(shape);
        if (!setShapeAttributes(attributes, handle))
            qDebug().noquote() << "Konnte Shape-Attribute nicht setzen";
        item->setShape(handle);
    }

    // The child rows gather in the list of this depth while they are
    // built and join the row together once all are there (one insertion
    // instead of one per row).
    bool result = true;
    const int classId = entry->classId();
    QList<QStandardItem*>* children = nullptr;
    if (classId == ClassIdObjectReference || classId == ClassIdAssembly) {
        while (m_childRowLists.size() <= size_t(m_nesting)) m_childRowLists.emplace_back();
        children = &m_childRowLists[size_t(m_nesting)];
        // Gives the rows below back to the row around this one, and deletes
        // the child rows gathered so far when a builder throws.
        struct Gathering {
            QtOcObjectParser* parser;
            const QStandardItem* of;
            QList<QStandardItem*>* rows;
            QList<QStandardItem*>* gathered;
            bool complete = false;
            ~Gathering() {
                parser->m_childRowsOf = of;
                parser->m_childRows = rows;
                --parser->m_nesting;
                if (!complete) {
                    qDeleteAll(*gathered);
                    emptyKeepingRoom(*gathered);
                }
            }
        } gathering{this, m_childRowsOf, m_childRows, children};
        m_childRowsOf = item.get();
        m_childRows = children;
        ++m_nesting;
        if (classId == ClassIdObjectReference) {
            auto* reference = static_cast<QVEDraw3dObjectReference*>(entry);
            // Without target the reference keeps its row alone; no failure.
            result = parseObjectReference(reference, item.get(), context) || !reference->m_target;
        } else {
            result = parseAssembly(static_cast<QVEDraw3dAssembly*>(entry), item.get(), context);
        }
        gathering.complete = true;
    }
    // The row is in no model yet: its children join it without a word to
    // anybody; the model comes to all of them with the row's own insertion
    // below, or, for a top-level row, with its group's (flushTopLevelRows).
    if (children && !children->isEmpty()) {
        adoptChildRows(item.get(), *children);
        emptyKeepingRoom(*children);
    }
    if (m_collectTopLevel && m_nesting == 0 && parent == m_model->invisibleRootItem()) {
        // A few dozen at a time, subtrees and all: whoever looks at the
        // model while the progress report lets events run sees the load
        // advance.
        m_topLevelRows.append(item.release());
        if (m_topLevelRows.size() >= kTopLevelBatch) flushTopLevelRows();
        return result;
    }
    if (parent == m_childRowsOf && m_childRows) {
        m_childRows->append(item.release());
        return result;
    }
    // appendRow(item) as it is written out, with a list of one made once
    // per run instead of once per row.
    m_row[0] = item.release();
    parent->appendRow(m_row);
    return result;
}

bool QtOcObjectParser::parseObjectReference(QVEDraw3dObjectReference* reference,
                                            QStandardItem* item, QtOcParserContext* context) {
    if (!reference->m_target) return false;
    if (!context) return parseObject(reference->m_target, item, nullptr);
    context->push(reference);
    const bool result = parseObject(reference->m_target, item, context);
    context->pop(reference);
    return result;
}

bool QtOcObjectParser::parseAssembly(QVEDraw3dAssembly* assembly, QStandardItem* item,
                                     QtOcParserContext* context) {
    if (context) context->push(assembly);
    bool result = true;
    for (QVEDraw3dBaseObject* part : assembly->m_parts)
        if (part) result = parseObject(part, item, context) && result;
    if (context) context->pop(assembly);
    return result;
}
