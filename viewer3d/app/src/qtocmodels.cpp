#include "qtocmodels.h"
#include "viewerhelpers.h"

#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_TextureSet.hxx>
#include <OSD_Path.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_ShadingAspect.hxx>

#include <QFont>

int shapeHandleMetaType() {
    static const int id =
        qRegisterMetaType<opencascade::handle<AIS_Shape>>("opencascade::handle<AIS_Shape>");
    return id;
}

Handle(AIS_Shape) itemShape(const QStandardItem* item) {
    if (!item) return Handle(AIS_Shape)();
    QVariant v = item->data(QTOCROLE::Shape);
    if (!v.isValid() || !v.convert(shapeHandleMetaType())) return Handle(AIS_Shape)();
    return v.value<opencascade::handle<AIS_Shape>>();
}

QtOcBaseModel::QtOcBaseModel(const QDateTime& created, QObject* parent)
    : QStandardItemModel(parent), m_created(created), m_root(invisibleRootItem()) {}

void QtOcBaseModel::clear() {
    QStandardItemModel::clear();
    m_root = invisibleRootItem();
}

QtOcObjectModel::QtOcObjectModel(QObject* parent)
    : QtOcBaseModel(QDateTime::currentDateTime(), parent) {
    m_kind = 0;
}

namespace {

void extendByItems(const QStandardItem* parent, QtOcModelExtent& e) {
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row, 0);
        if (!item) continue;
        Handle(AIS_Shape) shape = itemShape(item);
        if (!shape.IsNull())
            shapeBounds(shape, e.xmin, e.xmax, e.ymin, e.ymax, e.zmin, e.zmax, e.empty);
        if (item->hasChildren()) extendByItems(item, e);
    }
}

} // namespace

bool QtOcObjectModel::computeExtent(QtOcModelExtent& extent) const {
    extent = QtOcModelExtent();
    extendByItems(invisibleRootItem(), extent);
    return true;
}

QtOcActionModel::QtOcActionModel(QObject* parent)
    : QtOcBaseModel(QDateTime::currentDateTime(), parent) {
    m_kind = 1;
}

QtOcInfoModel::QtOcInfoModel(QObject* parent)
    : QtOcBaseModel(QDateTime::currentDateTime(), parent) {
    setHeaders();
}

void QtOcInfoModel::setHeaders() {
    setColumnCount(2);
    setHeaderData(0, Qt::Horizontal, tr("Eigenschaft"), Qt::EditRole);
    setHeaderData(1, Qt::Horizontal, tr("Wert"), Qt::EditRole);
}

void QtOcInfoModel::resetInfo() {
    clear();
    setHeaders();
}

QModelIndex QtOcInfoModel::addObjectInfo(const QStandardItem* objectItem) {
    auto* header =
        new QStandardItem(objectItem ? objectItem->data(Qt::DisplayRole).toString() : QString());
    QFont bold;
    bold.setWeight(75);
    header->setData(bold, Qt::FontRole);
    rootItem()->appendRow(header);
    fillObjectInfo(objectItem, header);
    return header->index();
}

namespace {

// The base name of the first texture of the shape's shading aspect.
QString textureOf(const Handle(AIS_Shape) & shape) {
    const Handle(Prs3d_Drawer)& drawer = shape->Attributes();
    if (drawer.IsNull() || !drawer->HasOwnShadingAspect()) return QString();
    const Handle(Prs3d_ShadingAspect)& shading = drawer->ShadingAspect();
    if (shading.IsNull() || shading->Aspect().IsNull()) return QString();
    const Handle(Graphic3d_TextureSet)& set = shading->Aspect()->TextureSet();
    if (set.IsNull() || set->IsEmpty() || set->First().IsNull()) return QString();
    return QString::fromUtf8(set->First()->Path().Name().ToCString());
}

} // namespace

void QtOcInfoModel::fillObjectInfo(const QStandardItem* objectItem, QStandardItem* header) {
    if (!objectItem || !header) return;
    const Handle(AIS_Shape) shape = itemShape(objectItem);
    const struct {
        const char* label;
        QString value;
    } rows[] = {
        {QT_TR_NOOP("ID:"), objectItem->data(QTOCROLE::Id).toString()},
        {QT_TR_NOOP("Status:"), objectItem->data(QTOCROLE::Status).toString()},
        {QT_TR_NOOP("Typ:"), objectItem->data(QTOCROLE::TypeName).toString()},
        {QT_TR_NOOP("Primitive:"), objectItem->data(QTOCROLE::PrimitiveName).toString()},
        {QT_TR_NOOP("Beschreibung:"), objectItem->data(QTOCROLE::Description).toString()},
        {QT_TR_NOOP("Material:"), shape.IsNull() ? QString() : materialName(shape->Material())},
        {QT_TR_NOOP("Texture:"), shape.IsNull() ? QString() : textureOf(shape)},
    };
    for (const auto& row : rows) {
        auto* value = new QStandardItem(row.value);
        if (value->text().isEmpty()) {
            delete value;
            continue;
        }
        header->appendRow({new QStandardItem(tr(row.label)), value});
    }
}
