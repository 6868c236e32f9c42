#include "qtocobjectparser.h"
#include "qtocmodels.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <QDebug>

QtOcObjectParser::QtOcObjectParser(QVEDraw3dDocument* document, QtOcObjectModel* model,
                                   QObject* parent)
    : QObject(parent), m_document(document), m_model(model) {
    m_objectCount = document ? int(document->m_objects.size()) : 0;
    m_ready = m_objectCount > 0 ? 1 : 0;
}

bool QtOcObjectParser::parseObjects() {
    for (int i = 0; i < m_objectCount; ++i) {
        QVEDraw3dBaseObject* entry = m_document->m_objects.at(size_t(i));
        auto* object = dynamic_cast<QVEDraw3dObject*>(entry);
        const bool part = object && (object->m_state & QVEDraw3dObject::StateChildOnly);
        if (entry && !part) parseObject(entry, m_model->invisibleRootItem());
        emit elementParsed(QTOCPARSER::Object);
    }
    m_ready = 1;
    emit objectParserFinished(1);
    return true;
}

namespace {

// Class ids that no shape builder will know are named.
void checkClassId(int classId) {
    switch (classId) {
    case ClassIdObjectReference:
    case ClassIdBox:
    case ClassIdCylinder:
    case ClassIdExtrusion:
    case ClassIdMounting:
    case ClassIdAssembly:
    case ClassIdUnion:
    case ClassIdNULL:
    case ClassIdHaunchedBeam:
    case ClassIdHalfspace:
    case ClassIdBolt:
    case ClassIdWeld:
    case ClassIdReinforcingMat:
    case ClassIdReinforcingMatPolygon:
    case ClassIdPlate:
    case ClassIdCompound:
    case ClassIdSphere:
        break;
    default:
        qDebug().noquote() << "makeQStandardItemShape: ungueltiger Typ" << classId;
    }
}

// Document texts are UTF-8 (JSON's own encoding).
QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

} // namespace

bool QtOcObjectParser::parseObject(QVEDraw3dBaseObject* entry, QStandardItem* parent) {
    auto* object = dynamic_cast<QVEDraw3dObject*>(entry);
    if (object && (object->m_state & QVEDraw3dObject::StateHidden)) return true;

    const int id = entry->m_id >= 1 ? entry->m_id : m_model->nextFallbackId();
    const QVEDraw3dClassDescriptor* d = entry->m_classDescriptor;
    auto names = m_names.find(d);
    if (names == m_names.end())
        names = m_names
                    .emplace(
                        d, std::make_pair(QString::fromLatin1(d && d->typeName ? d->typeName : ""),
                                          QString::fromLatin1(d && d->primName ? d->primName : "")))
                    .first;
    auto* item =
        new QtOcObjectItem(text(entry->m_name), id,
                           object && (object->m_state & QVEDraw3dObject::StateChildOnly) ? 1 : 0,
                           names->second.first, names->second.second, text(entry->m_description));
    // Checkable and checked before the row joins the model: one change
    // fewer to tell it about.
    item->setCheckable(true);
    item->setCheckState(Qt::Checked);
    parent->appendRow(item);

    const int classId = entry->classId();
    // Objects without geometry keep the item's own empty shape, made when
    // first asked for.
    checkClassId(classId);
    if (classId == ClassIdObjectReference) {
        if (auto* reference = dynamic_cast<QVEDraw3dObjectReference*>(entry))
            parseObjectReference(reference, item);
    } else if (classId == ClassIdAssembly) {
        if (auto* assembly = dynamic_cast<QVEDraw3dAssembly*>(entry)) parseAssembly(assembly, item);
    }
    return true;
}

bool QtOcObjectParser::parseObjectReference(QVEDraw3dObjectReference* reference,
                                            QStandardItem* item) {
    if (!reference->m_target) return false;
    return parseObject(reference->m_target, item);
}

bool QtOcObjectParser::parseAssembly(QVEDraw3dAssembly* assembly, QStandardItem* item) {
    bool result = true;
    for (QVEDraw3dBaseObject* part : assembly->m_parts)
        if (part) result = parseObject(part, item) && result;
    return result;
}
