// Turns the drawing objects of one loaded document into the rows of the
// document's object model: one row per displayed object, with the targets
// of references and the parts of assemblies as child rows. Each row holds
// an AIS_Shape; the shape builders that fill it are not attached yet, so
// every shape is empty for now.
#pragma once
#include <QObject>
#include <QString>

#include <unordered_map>
#include <utility>

class QStandardItem;
class QVEDraw3dBaseObject;
class QVEDraw3dClassDescriptor;
class QVEDraw3dDocument;
class QVEDraw3dObjectReference;
class QVEDraw3dAssembly;
class QtOcObjectModel;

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

    // The run over the objects list: a row for every top-level object, and
    // elementParsed for every entry, skipped or not.
    bool parseObjects();
    // The row of one object under parent; none for hidden objects.
    bool parseObject(QVEDraw3dBaseObject* object, QStandardItem* parent);
    bool parseObjectReference(QVEDraw3dObjectReference* reference, QStandardItem* item);
    bool parseAssembly(QVEDraw3dAssembly* assembly, QStandardItem* item);

  signals:
    void elementParsed(QTOCPARSER::ParserType type);
    void objectParserFinished(int state);

  private:
    QVEDraw3dDocument* m_document;
    QtOcObjectModel* m_model;
    int m_ready = 0;
    int m_objectCount = 0;
    // Type and primitive name of each class met, made once per run.
    std::unordered_map<const QVEDraw3dClassDescriptor*, std::pair<QString, QString>> m_names;
};
