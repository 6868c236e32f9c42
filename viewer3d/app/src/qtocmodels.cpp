/*
 * Holds the rows and models behind the viewer's object tree, action list and property table. A
 * QtOcObjectItem keeps text, id, status, class names, description and shape in members of its own,
 * and its data() and setData() map Qt's roles onto them. Checked rows are copies of one prototype,
 * are built outside any model, take their children through adoptChildRows, and have the model
 * pointer handed down by giveModelBelow once the top row is inserted. The property table and the
 * extent calculation read rows by role. The shortcuts depend on Qt's private item layout, so they
 * must be checked whenever Qt changes.
 */
#include "qtocmodels.h"
#include "viewerhelpers.h"

#include "draw3d/slotpool.h"

#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_TextureSet.hxx>
#include <OSD_Path.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_ShadingAspect.hxx>

#include <QFont>
#include <QtGui/private/qstandarditemmodel_p.h>

int shapeHandleMetaType() {
    // The static runs the registration once, on the first call; the id then serves both to convert
    // variants and to build them.
    static const int id =
        qRegisterMetaType<opencascade::handle<AIS_Shape>>("opencascade::handle<AIS_Shape>");
    return id;
}

// Answers a null handle for a null item, a missing role or a value that is no shape. A
// QtOcObjectItem makes an AIS_Shape on demand, so its handle is not null even when it has no
// geometry; whoever needs geometry must also test the TopoDS_Shape inside.
Handle(AIS_Shape) itemShape(const QStandardItem* item) {
    if (!item) return Handle(AIS_Shape)();
    QVariant v = item->data(QTOCROLE::Shape);
    if (!v.isValid() || !v.convert(shapeHandleMetaType())) return Handle(AIS_Shape)();
    return v.value<opencascade::handle<AIS_Shape>>();
}

namespace {

// The private part of an item, where Qt keeps its model and children (the
// pointer to it is protected; a pointer to the member, taken in a class
// derived from the item's, reaches it on any item).
struct ItemPrivate : QStandardItem {
    static QStandardItemPrivate* of(QStandardItem* item) {
        return (item->*(&ItemPrivate::d_ptr)).data();
    }
};

// Walks the whole subtree below parent, one level of recursion per level of the tree, and leaves
// parent's own model pointer alone.
void giveModel(QStandardItemPrivate* parent, QStandardItemModel* model) {
    for (QStandardItem* child : qAsConst(parent->children)) {
        // Qt's child vector holds null for cells that were never filled.
        if (!child) continue;
        QStandardItemPrivate* d = ItemPrivate::of(child);
        // Rows fresh from outside any model: nothing of theirs is known to
        // a model yet (no persistent index to let go of).
        d->model = model;
        if (!d->children.isEmpty()) giveModel(d, model);
    }
}

} // namespace

// The row must already be in its model: row->model() is what gets handed down, and for a row
// without one that would be null.
void giveModelBelow(QStandardItem* row) {
    if (row) giveModel(ItemPrivate::of(row), row->model());
}

// Makes the rows the children of a parent that stands outside any model, by writing Qt's private
// fields directly, so no signal is sent. The parent owns the rows afterwards. If anything does not
// fit, the whole list goes through appendRows instead.
void adoptChildRows(QStandardItem* parent, const QList<QStandardItem*>& rows) {
    if (!parent || rows.isEmpty()) return;
    QStandardItemPrivate* d = ItemPrivate::of(parent);
    // A row of a model's top level answers parent() with none: its private
    // part tells whether it is anybody's row.
    bool free = !d->model && d->rows == 0 && d->columns <= 1 && d->children.isEmpty();
    // A single null entry, the parent itself, or a row that already has a parent or model is
    // enough to rule out the short way for the list.
    for (QStandardItem* row : rows) {
        const QStandardItemPrivate* r = row && row != parent ? ItemPrivate::of(row) : nullptr;
        free = free && r && !r->parent && !r->model;
    }
    if (!free) {
        parent->appendRows(rows);
        return;
    }
    // Qt stores children row by row, at row * columns + column. With one column the position
    // equals the row: three rows fill positions 0 to 2, with rows = 3 and columns = 1. The three
    // fields must agree, or Qt computes wrong positions.
    d->children.resize(rows.size());
    QStandardItem** at = d->children.data();
    int index = 0;
    for (QStandardItem* row : rows) {
        QStandardItemPrivate* r = ItemPrivate::of(row);
        r->model = nullptr;
        r->parent = parent;
        // Qt tries this position first when asked for the child's index, which saves a search
        // through the siblings.
        r->lastKnownIndex = index;
        at[index++] = row;
    }
    d->columns = 1;
    d->rows = rows.size();
}

namespace {

// The rows' memory. Never destroyed: a model may delete its rows from
// another static destructor at the end of the program.
QVEDraw3dSlotPool& itemPool() {
    static QVEDraw3dSlotPool* pool = new QVEDraw3dSlotPool;
    return *pool;
}

} // namespace

void* QtOcObjectItem::operator new(std::size_t size) {
    return itemPool().allocate(size);
}

// QStandardItem's destructor is virtual, so deleting a row through a QStandardItem pointer also
// ends here, with the size that operator new was given. The pool gets back exactly what it handed
// out.
void QtOcObjectItem::operator delete(void* item, std::size_t size) noexcept {
    itemPool().release(item, size);
}

QtOcObjectItem::QtOcObjectItem(const QString& text, int id, int status, const QString& typeName,
                               const QString& primitiveName, const QString& description)
    : m_text(text), m_id(id), m_status(status),
      m_own(std::make_unique<QtOcClassNames>(QtOcClassNames{typeName, primitiveName})),
      m_description(description) {
    m_names = m_own.get();
}

// Exactly one source of names is needed, since data() follows m_names unchecked: either own, which
// the row keeps, or names, which is only borrowed and must outlive the row. The header has to
// declare m_names before m_own, because members are initialised in that order and own is empty
// once moved from.
QtOcObjectItem::QtOcObjectItem(const QStandardItem& prototype, const QString& text, int id,
                               int status, const QtOcClassNames* names,
                               std::unique_ptr<QtOcClassNames> own, const QString& description)
    : QStandardItem(prototype), m_text(text), m_id(id), m_status(status),
      m_names(own ? own.get() : names), m_own(std::move(own)), m_description(description) {}

// Copy on write: rows of one class share a pair of names, and the first change to either name
// gives this row a copy, so that the others keep theirs.
QtOcClassNames& QtOcObjectItem::ownNames() {
    if (!m_own) {
        m_own = std::make_unique<QtOcClassNames>(*m_names);
        m_names = m_own.get();
    }
    return *m_own;
}

namespace {

// Check state and flags, shared by every copy until one changes them.
const QStandardItem& checkedPrototype() {
    // Copying a QStandardItem takes its data and flags but neither model nor children, so each new
    // row starts out free.
    static const QStandardItem* const prototype = [] {
        auto* item = new QStandardItem();
        item->setCheckState(Qt::Checked);
        item->setCheckable(true);
        return item;
    }();
    return *prototype;
}

} // namespace

QtOcObjectItem* QtOcObjectItem::checkedRow(const QString& text, int id, int status,
                                           const QString& typeName,
                                           const QString& primitiveName,
                                           const QString& description) {
    return new QtOcObjectItem(
        checkedPrototype(), text, id, status, nullptr,
        std::make_unique<QtOcClassNames>(QtOcClassNames{typeName, primitiveName}), description);
}

// Only the address of names is kept, so a temporary must not be passed here. The caller owns the
// returned row until a parent takes it.
QtOcObjectItem* QtOcObjectItem::checkedRow(const QString& text, int id, int status,
                                           const QtOcClassNames& names,
                                           const QString& description) {
    return new QtOcObjectItem(checkedPrototype(), text, id, status, &names, nullptr, description);
}

QVariant QtOcObjectItem::data(int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text;
    case QTOCROLE::Shape:
        // The first read creates the object and keeps it, so later reads return the same AIS_Shape
        // and changes made through the handle last.
        if (m_shape.IsNull()) m_shape = new AIS_Shape(TopoDS_Shape());
        return QVariant(shapeHandleMetaType(), &m_shape);
    case QTOCROLE::Id:
        return m_id;
    case QTOCROLE::Status:
        return m_status;
    case QTOCROLE::TypeName:
        return m_names->typeName;
    case QTOCROLE::PrimitiveName:
        return m_names->primitiveName;
    case QTOCROLE::Description:
        return m_description;
    case Qt::ToolTipRole: {
        // A tool tip of its own (the tree gives one) stands beside the
        // description; without one the description is the tool tip.
        QVariant own = QStandardItem::data(role);
        return own.isValid() ? own : QVariant(m_description);
    }
    default:
        return QStandardItem::data(role);
    }
}

// Typed roles convert the value before storing it: text that is no number becomes id or status 0,
// and a value that is no shape leaves a null handle, which the next read replaces by an empty
// AIS_Shape.
void QtOcObjectItem::setData(const QVariant& value, int role) {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // As QStandardItem does it: an equal text changes nothing, a new
        // one is told with both text roles (the model derives itemChanged
        // from dataChanged itself).
        if (value.userType() == m_text.userType() && value == m_text) return;
        m_text = value;
        const QModelIndex at = index();
        // Outside a model the index is invalid and model() is null, so there is nobody to tell.
        if (at.isValid()) emit model()->dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    case QTOCROLE::Shape: {
        QVariant v = value;
        m_shape = v.convert(shapeHandleMetaType()) ? v.value<opencascade::handle<AIS_Shape>>()
                                                   : Handle(AIS_Shape)();
        break;
    }
    case QTOCROLE::Id:
        m_id = value.toInt();
        break;
    case QTOCROLE::Status:
        m_status = value.toInt();
        break;
    case QTOCROLE::TypeName:
        ownNames().typeName = value.toString();
        break;
    case QTOCROLE::PrimitiveName:
        ownNames().primitiveName = value.toString();
        break;
    case QTOCROLE::Description:
        m_description = value.toString();
        break;
    default:
        QStandardItem::setData(value, role);
        // The base class has already announced its own change; going on to emitDataChanged() would
        // announce it twice.
        return;
    }
    emitDataChanged();
}

// The copy refers to the same AIS_Shape as this row, not to a duplicate, but has its own pair of
// names. Children are not copied.
QStandardItem* QtOcObjectItem::clone() const {
    auto* item = new QtOcObjectItem(text(), m_id, m_status, m_names->typeName,
                                    m_names->primitiveName, m_description);
    item->m_shape = m_shape;
    item->setCheckable(isCheckable());
    item->setCheckState(checkState());
    return item;
}

QtOcBaseModel::QtOcBaseModel(const QDateTime& created, QObject* parent)
    : QStandardItemModel(parent), m_created(created), m_root(invisibleRootItem()) {}

// Qt's clear() replaces the invisible root item, so the cached m_root must be fetched again or it
// would point to a deleted one. Qt's method is not virtual: a call through a QStandardItemModel
// pointer would skip this step.
void QtOcBaseModel::clear() {
    QStandardItemModel::clear();
    m_root = invisibleRootItem();
}

QtOcObjectModel::QtOcObjectModel(QObject* parent)
    : QtOcBaseModel(QDateTime::currentDateTime(), parent) {
    m_kind = 0;
}

namespace {

// Adds the shapes of all rows in column 0, at any depth, to the one box in e. Asking an object row
// for its shape also makes it create its empty AIS_Shape if it had none.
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

// Returns true for a model without rows too; extent then stays as default-constructed.
bool QtOcObjectModel::computeExtent(QtOcModelExtent& extent) const {
    extent = QtOcModelExtent();
    extendByItems(invisibleRootItem(), extent);
    return true;
}

// Qt collects these roles from the item's private value list, where m_text is not kept, so the
// text is added by hand.
QMap<int, QVariant> QtOcObjectModel::itemData(const QModelIndex& index) const {
    QMap<int, QVariant> roles = QStandardItemModel::itemData(index);
    if (const auto* item = dynamic_cast<const QtOcObjectItem*>(itemFromIndex(index))) {
        const QVariant text = item->data(Qt::DisplayRole);
        if (text.isValid()) roles.insert(Qt::DisplayRole, text);
    }
    return roles;
}

// Sends each role through the item's setData(), because Qt's version would write to the private
// value list, past the members. Views may therefore hear of several changes in one call.
bool QtOcObjectModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) {
    auto* item = dynamic_cast<QtOcObjectItem*>(itemFromIndex(index));
    if (!item) return QStandardItemModel::setItemData(index, roles);
    for (auto it = roles.begin(); it != roles.end(); ++it) item->setData(it.value(), it.key());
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
    // The columns must exist first: Qt refuses header data for a section beyond the column count.
    setColumnCount(2);
    setHeaderData(0, Qt::Horizontal, tr("Eigenschaft"), Qt::EditRole);
    setHeaderData(1, Qt::Horizontal, tr("Wert"), Qt::EditRole);
}

void QtOcInfoModel::resetInfo() {
    clear();
    // clear() has dropped columns and header texts along with the rows.
    setHeaders();
}

// Appends one bold header row with the object's properties below it, so repeated calls put several
// objects under one another. A null object gives a header without text or children. The header has
// to be in the model before its index can be taken.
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
    // Without an aspect of its own the drawer would answer with the one it inherits, whose texture
    // is not the shape's.
    if (drawer.IsNull() || !drawer->HasOwnShadingAspect()) return QString();
    const Handle(Prs3d_ShadingAspect)& shading = drawer->ShadingAspect();
    if (shading.IsNull() || shading->Aspect().IsNull()) return QString();
    const Handle(Graphic3d_TextureSet)& set = shading->Aspect()->TextureSet();
    if (set.IsNull() || set->IsEmpty() || set->First().IsNull()) return QString();
    // OSD_Path's name comes without folder and extension: "textures/wood.png" gives "wood".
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
        // Properties without text get no line. An id of 0 reads "0" and is shown; an empty
        // description is left out.
        if (value->text().isEmpty()) {
            // No parent has taken the item yet, so it must be deleted here.
            delete value;
            continue;
        }
        // QT_TR_NOOP only marked the label for translation; the look-up in the current language
        // happens here.
        header->appendRow({new QStandardItem(tr(row.label)), value});
    }
}
