// The item models of a document: the object tree (one row per displayed
// drawing object, each holding its OpenCASCADE shape), the action tree
// (kept for the document's actions, which no load fills yet) and the info
// table of the selected objects' properties. All share one base over
// QStandardItemModel whose clear also takes the root item anew.
#pragma once
#include <AIS_Shape.hxx>

#include <QDateTime>
#include <QMetaType>
#include <QStandardItemModel>

#include <cstddef>
#include <memory>

Q_DECLARE_METATYPE(opencascade::handle<AIS_Shape>)

// Roles of an object row.
namespace QTOCROLE {
enum : int {
    Shape = Qt::UserRole + 1,    // opencascade::handle<AIS_Shape>
    Id = Qt::UserRole + 2,       // int; below 0 for objects without id
    Status = Qt::UserRole + 3,   // 1 for a part of another object, else 0
    TypeName = Qt::UserRole + 4, // "part", "reference", "assembly" ...
    PrimitiveName = Qt::UserRole + 5,
    Description = Qt::UserRole + 6,
};
} // namespace QTOCROLE

// The meta type id of a row's shape handle, registered on first use.
int shapeHandleMetaType();
// The shape handle of an item's shape role; null when it holds none.
Handle(AIS_Shape) itemShape(const QStandardItem* item);
// Gives the model of row to every row below it. Qt's insertion of several
// rows at once gives the model to those rows but not to the rows below
// them: rows that joined so with subtrees made outside any model get it
// here (as one insertion of each row with its subtree would give it).
void giveModelBelow(QStandardItem* row);
// Makes rows the child rows of parent at once where parent is in no model
// and has no rows yet: the state Qt's insertion leaves (one column, the
// rows in order, each knowing its parent and place) without its
// bookkeeping for a model. Anywhere else Qt's own insertion does it.
void adoptChildRows(QStandardItem* parent, const QList<QStandardItem*>& rows);

// The type and primitive name of a class of drawing objects. The rows of
// one class may share one pair (QtOcObjectItem::checkedRow) when it lasts
// as long as they do.
struct QtOcClassNames {
    QString typeName;
    QString primitiveName;
};

// The row of one drawing object. Its text and object roles live in plain
// fields instead of the item's list of variants (a document has tens of
// thousands of rows), so every row shares the one list of check state and
// flags with the prepared checked row until its own check state changes;
// the shape handle of an object without geometry is made on the first
// read, as an AIS_Shape over a null shape.
class QtOcObjectItem : public QStandardItem {
  public:
    QtOcObjectItem(const QString& text, int id, int status, const QString& typeName,
                   const QString& primitiveName, const QString& description);

    QVariant data(int role = Qt::UserRole + 1) const override;
    void setData(const QVariant& value, int role = Qt::UserRole + 1) override;
    QStandardItem* clone() const override;
    // A document has tens of thousands of rows, made in one load and
    // deleted together: their memory comes from a pool of their own.
    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size) noexcept;
    // A checkable row, checked: the same data as setCheckState(Qt::Checked)
    // and setCheckable(true) give, copied in one piece from a row built so
    // once (three item writes fewer per row).
    static QtOcObjectItem* checkedRow(const QString& text, int id, int status,
                                      const QString& typeName, const QString& primitiveName,
                                      const QString& description);
    // The same with the names of the object's class, shared, not copied:
    // names must outlive the row (a load's rows share a pair per class).
    static QtOcObjectItem* checkedRow(const QString& text, int id, int status,
                                      const QtOcClassNames& names, const QString& description);
    // Takes the shape handle without telling the model (for rows not yet
    // in it).
    void setShape(const Handle(AIS_Shape) & shape) { m_shape = shape; }

  private:
    QtOcObjectItem(const QStandardItem& prototype, const QString& text, int id, int status,
                   const QtOcClassNames* names, std::unique_ptr<QtOcClassNames> own,
                   const QString& description);
    // The row's own names, copied from the shared ones first.
    QtOcClassNames& ownNames();

    QVariant m_text; // the display role, as QStandardItem keeps it
    int m_id;
    int m_status;
    // Shared with the other rows of the class, or the row's own (m_own).
    const QtOcClassNames* m_names;
    std::unique_ptr<QtOcClassNames> m_own;
    QString m_description;
    mutable Handle(AIS_Shape) m_shape;
};

class QtOcBaseModel : public QStandardItemModel {
    Q_OBJECT
  public:
    QtOcBaseModel(const QDateTime& created, QObject* parent = nullptr);

    int kind() const { return m_kind; }
    const QDateTime& created() const { return m_created; }
    QStandardItem* rootItem() const { return m_root; }
    // Every row, column and header item goes; the root item is taken anew.
    void clear();

  signals:
    void modelCleared();

  protected:
    int m_kind = -1;

  private:
    QDateTime m_created;
    QStandardItem* m_root;
};

// The box of all shapes of an object model; empty until a shape gave one.
struct QtOcModelExtent {
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    bool empty = true;
};

class QtOcObjectModel : public QtOcBaseModel {
    Q_OBJECT
  public:
    explicit QtOcObjectModel(QObject* parent = nullptr);

    // The roles of a row as QStandardItemModel gives and takes them, the
    // text of an object row included (it lives outside the item's list).
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;

    // The id for the next object without one: -2, -3, ... within the model.
    int nextFallbackId() { return --m_fallbackId; }
    // The extent of every non-null shape of the tree, nested rows included.
    bool computeExtent(QtOcModelExtent& extent) const;

  private:
    int m_fallbackId = -1;
};

class QtOcActionModel : public QtOcBaseModel {
    Q_OBJECT
  public:
    explicit QtOcActionModel(QObject* parent = nullptr);
};

class QtOcInfoModel : public QtOcBaseModel {
    Q_OBJECT
  public:
    explicit QtOcInfoModel(QObject* parent = nullptr);

    // Empty again, with its two columns and their headers.
    void resetInfo();
    // A bold header row with the object's text and its property rows below;
    // the header's index.
    QModelIndex addObjectInfo(const QStandardItem* objectItem);
    // The property rows of the object whose value is not empty.
    void fillObjectInfo(const QStandardItem* objectItem, QStandardItem* header);

  private:
    void setHeaders();
};
