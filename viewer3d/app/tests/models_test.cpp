// The info table of selected objects, the object tree's extent, and the
// conversions, names and boxes the model code shares with the views.
#include "qtocmodels.h"
#include "raumschau_env.h"
#include "rowdump.h"
#include "viewerhelpers.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_Texture2Dmanual.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_ShadingAspect.hxx>

#include <QFont>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// An object row as the object parser makes it.
QStandardItem* objectRow(const char* name, int id, const char* type, const char* prim,
                         const char* description, const Handle(AIS_Shape) & shape) {
    auto* item = new QStandardItem(QString::fromUtf8(name));
    item->setData(id, QTOCROLE::Id);
    item->setData(0, QTOCROLE::Status);
    item->setData(QString(type), QTOCROLE::TypeName);
    item->setData(QString(prim), QTOCROLE::PrimitiveName);
    item->setData(QString::fromUtf8(description), QTOCROLE::Description);
    Handle(AIS_Shape) copy = shape;
    item->setData(QVariant(shapeHandleMetaType(), &copy), QTOCROLE::Shape);
    return item;
}

Handle(AIS_Shape) box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
}

// "label=value" of every property row under the header.
QString rowsOf(const QStandardItem* header) {
    QStringList rows;
    for (int r = 0; r < header->rowCount(); ++r)
        rows << header->child(r, 0)->text() + "=" + header->child(r, 1)->text();
    return rows.join('|');
}

} // namespace

TEST(InfoModel, HeaderRowsPropertiesAndReset) {
    Handle(AIS_Shape) steel = box(0, 0, 0, 1, 1, 1);
    steel->SetMaterial(Graphic3d_NOM_STEEL);
    Handle(AIS_Shape) textured = box(0, 0, 0, 1, 1, 1);
    textured->Attributes()->SetShadingAspect(new Prs3d_ShadingAspect());
    textured->Attributes()->ShadingAspect()->Aspect()->SetTextureMapOn();
    textured->Attributes()->ShadingAspect()->Aspect()->SetTextureMap(
        new Graphic3d_Texture2Dmanual(TCollection_AsciiString("/tmp/texturen/holz.rgb")));

    QtOcObjectModel objects;
    objects.appendRow(objectRow("Stütze", 4, "part", "box", "Stahl", steel));
    objects.appendRow(objectRow("Leer", -2, "", "", "", new AIS_Shape(TopoDS_Shape())));
    objects.appendRow(objectRow("Holz", 5, "part", "box", "", textured));

    QtOcInfoModel info;
    EXPECT_EQ(info.columnCount(), 2);
    EXPECT_EQ(info.headerData(0, Qt::Horizontal).toString(), "Eigenschaft");
    EXPECT_EQ(info.headerData(1, Qt::Horizontal).toString(), "Wert");
    QModelIndex first = info.addObjectInfo(objects.item(0));
    info.addObjectInfo(objects.item(1));
    info.addObjectInfo(objects.item(2));
    ASSERT_EQ(info.rowCount(), 3);
    EXPECT_EQ(first, info.index(0, 0));
    const QStandardItem* header = info.item(0);
    EXPECT_EQ(header->text(), QString::fromUtf8("Stütze"));
    EXPECT_EQ(header->data(Qt::FontRole).value<QFont>().weight(), 75);
    EXPECT_EQ(rowsOf(header).toStdString(),
              "ID:=4|Status:=0|Typ:=part|Primitive:=box|Beschreibung:=Stahl|Material:=steel");
    EXPECT_EQ(rowsOf(info.item(1)).toStdString(), "ID:=-2|Status:=0|Material:=default");
    EXPECT_EQ(rowsOf(info.item(2)).toStdString(),
              "ID:=5|Status:=0|Typ:=part|Primitive:=box|Material:=default|Texture:=holz");
    // An item without shape has no material row.
    QStandardItem bare("ohne");
    bare.setData(9, QTOCROLE::Id);
    info.addObjectInfo(&bare);
    EXPECT_EQ(rowsOf(info.item(3)).toStdString(), "ID:=9");

    info.resetInfo();
    EXPECT_EQ(info.rowCount(), 0);
    EXPECT_EQ(info.columnCount(), 2);
    EXPECT_EQ(info.headerData(0, Qt::Horizontal).toString(), "Eigenschaft");
    EXPECT_EQ(info.headerData(1, Qt::Horizontal).toString(), "Wert");
    EXPECT_EQ(info.rootItem(), info.invisibleRootItem());
}

TEST(ObjectModel, ExtentOfNestedShapesAndOfNone) {
    QtOcObjectModel model;
    QtOcModelExtent extent;
    // Assemblies and references have empty shapes only.
    QStandardItem* assembly =
        objectRow("Gruppe", 1, "assembly", "", "", new AIS_Shape(TopoDS_Shape()));
    assembly->appendRow(
        objectRow("Verweis", 2, "reference", "", "", new AIS_Shape(TopoDS_Shape())));
    model.appendRow(assembly);
    EXPECT_TRUE(model.computeExtent(extent));
    EXPECT_TRUE(extent.empty);
    EXPECT_EQ(extent.xmax, 0.0);

    assembly->child(0)->appendRow(objectRow("Teil", 3, "part", "box", "", box(1, 2, 3, 4, 5, 6)));
    model.appendRow(objectRow("Oben", 4, "part", "box", "", box(-1, 0, 0, 0, 1, 10)));
    EXPECT_TRUE(model.computeExtent(extent));
    EXPECT_FALSE(extent.empty);
    const double got[] = {extent.xmin, extent.ymin, extent.zmin,
                          extent.xmax, extent.ymax, extent.zmax};
    const double want[] = {-1, 0, 0, 4, 5, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.rootItem(), model.invisibleRootItem());
    EXPECT_EQ(model.kind(), 0);
    EXPECT_EQ(QtOcActionModel().kind(), 1);
}

// An object row keeps its text outside the item's list of roles: to every
// user of the model it must look like the checkable row a QStandardItem
// gives, signals included.
TEST(ObjectModel, ObjectRowsTextAndCheckStateAsAStandardItemsRow) {
    QtOcObjectModel objects;
    QStandardItemModel plain;
    QStandardItem* row = QtOcObjectItem::checkedRow("Stütze", 7, 0, "part", "box", "Profil");
    auto* standard = new QStandardItem(QString("Stütze"));
    standard->setCheckState(Qt::Checked);
    standard->setCheckable(true);
    objects.appendRow(row);
    plain.appendRow(standard);

    // What each model tells about a change: roles of dataChanged, then "item".
    QStringList heard[2];
    QStandardItemModel* models[2] = {&objects, &plain};
    for (int m = 0; m < 2; ++m) {
        QObject::connect(models[m], &QAbstractItemModel::dataChanged,
                         [&heard, m](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                             QStringList r;
                             for (int role : roles) r << QString::number(role);
                             heard[m] << "data(" + r.join(",") + ")";
                         });
        QObject::connect(models[m], &QStandardItemModel::itemChanged,
                         [&heard, m](QStandardItem*) { heard[m] << "item"; });
    }
    const struct {
        const char* name;
        std::function<void(QStandardItem*)> change;
    } steps[] = {
        {"same text", [](QStandardItem* i) { i->setText("Stütze"); }},
        {"new text", [](QStandardItem* i) { i->setText("Riegel"); }},
        {"text as edit role", [](QStandardItem* i) { i->setData("Pfette", Qt::EditRole); }},
        {"a number as text", [](QStandardItem* i) { i->setData(12, Qt::DisplayRole); }},
        {"unchecked", [](QStandardItem* i) { i->setCheckState(Qt::Unchecked); }},
        {"text through the model",
         [](QStandardItem* i) { i->model()->setData(i->index(), "Stab", Qt::DisplayRole); }},
    };
    for (const auto& step : steps) {
        heard[0].clear();
        heard[1].clear();
        step.change(row);
        step.change(standard);
        EXPECT_EQ(heard[0].join(" ").toStdString(), heard[1].join(" ").toStdString()) << step.name;
        EXPECT_EQ(row->data(Qt::DisplayRole), standard->data(Qt::DisplayRole)) << step.name;
        EXPECT_EQ(row->data(Qt::EditRole), standard->data(Qt::EditRole)) << step.name;
        EXPECT_EQ(row->checkState(), standard->checkState()) << step.name;
        EXPECT_EQ(row->flags(), standard->flags()) << step.name;
        EXPECT_EQ(objects.itemData(row->index()), plain.itemData(standard->index())) << step.name;
    }

    // Taken back as a whole: text and check state, the object roles kept.
    QMap<int, QVariant> roles;
    roles.insert(Qt::DisplayRole, QString("Kopf"));
    roles.insert(Qt::CheckStateRole, int(Qt::Checked));
    EXPECT_TRUE(objects.setItemData(row->index(), roles));
    EXPECT_TRUE(plain.setItemData(standard->index(), roles));
    EXPECT_EQ(objects.itemData(row->index()), plain.itemData(standard->index()));
    EXPECT_EQ(row->text(), "Kopf");
    EXPECT_EQ(row->data(QTOCROLE::Id).toInt(), 7);

    // A copy of the row is a row of its own.
    std::unique_ptr<QStandardItem> copy(row->clone());
    row->setText("Fuß");
    EXPECT_EQ(copy->text(), "Kopf");
    EXPECT_EQ(copy->checkState(), Qt::Checked);
    EXPECT_EQ(copy->data(QTOCROLE::Description).toString(), "Profil");
}

// Rows of one class share its names (a load makes a pair per class, not
// per row): a row given a name of its own keeps it to itself, and its
// clone takes the names the row shows.
TEST(ObjectModel, RowsOfOneClassShareNamesUntilOneTakesItsOwn) {
    const QtOcClassNames names{"part", "box"};
    std::unique_ptr<QStandardItem> a(QtOcObjectItem::checkedRow("A", 1, 0, names, ""));
    std::unique_ptr<QStandardItem> b(QtOcObjectItem::checkedRow("B", 2, 0, names, ""));
    const struct {
        int role;
        const char* value;
    } changes[] = {{QTOCROLE::TypeName, "assembly"}, {QTOCROLE::PrimitiveName, "cylinder"}};
    for (const auto& change : changes) {
        const QString before = b->data(change.role).toString();
        a->setData(QString(change.value), change.role);
        EXPECT_EQ(a->data(change.role).toString().toStdString(), change.value) << change.role;
        EXPECT_EQ(b->data(change.role).toString(), before) << change.role;
    }
    EXPECT_EQ(names.typeName, "part");
    EXPECT_EQ(names.primitiveName, "box");
    const std::unique_ptr<QStandardItem> copyA(a->clone());
    const std::unique_ptr<QStandardItem> copyB(b->clone());
    EXPECT_EQ(copyA->data(QTOCROLE::TypeName).toString(), "assembly");
    EXPECT_EQ(copyA->data(QTOCROLE::PrimitiveName).toString(), "cylinder");
    EXPECT_EQ(copyB->data(QTOCROLE::TypeName).toString(), "part");
    EXPECT_EQ(copyB->data(QTOCROLE::PrimitiveName).toString(), "box");
    // Rows made from names given apart hold them alike.
    std::unique_ptr<QStandardItem> c(QtOcObjectItem::checkedRow("C", 3, 0, "part", "box", ""));
    EXPECT_EQ(c->data(QTOCROLE::TypeName), b->data(QTOCROLE::TypeName));
    EXPECT_EQ(c->data(QTOCROLE::PrimitiveName), b->data(QTOCROLE::PrimitiveName));
}

TEST(Helpers, ConversionsAndNames) {
    EXPECT_DOUBLE_EQ(degToRad(180.0), 3.141592653589793);
    EXPECT_DOUBLE_EQ(degToRad(-90.0), -3.141592653589793 / 2);
    const std::pair<double, double> clamps[] = {{-0.5, 0}, {0, 0}, {0.25, 0.25}, {1, 1}, {7, 1}};
    for (auto [in, out] : clamps)
        EXPECT_EQ(clamp01(in), out) << in;
    const std::pair<int, int> ones[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}};
    for (auto [in, out] : ones)
        EXPECT_EQ(keepOneOrTwo(in), out) << in;
    EXPECT_FALSE(isNotOne(1));
    EXPECT_TRUE(isNotOne(0));
    EXPECT_TRUE(isNotOne(2));
    EXPECT_DOUBLE_EQ(vectorLength(3, 4, 12), 13.0);
    EXPECT_DOUBLE_EQ(vectorLength(std::vector<double>{2, 3, 6}), 7.0);

    const QString text = QString::fromUtf8("Träger 𝔸");
    const std::u16string units = toUtf16(text);
    ASSERT_EQ(units.size(), size_t(text.size()));
    EXPECT_EQ(units[2], u'ä');
    EXPECT_EQ(units[7], 0xD835); // the letter outside the BMP as its surrogate pair
    TCollection_ExtendedString ext = toExtendedString(text);
    ASSERT_EQ(ext.Length(), text.size());
    for (int i = 0; i < text.size(); ++i)
        EXPECT_EQ(ext.Value(i + 1), text.at(i).unicode()) << i;

    const std::tuple<const char*, int, int, const char*> names[] = {
        // name, material kind, texture kind, name of that texture
        {"steel", Graphic3d_NOM_STEEL, Graphic3d_NOT_2D_BRUSHED, "steel"},
        {"wood", Graphic3d_NOM_SATIN, Graphic3d_NOT_2D_MAPLE, "wood"},
        {"concrete", Graphic3d_NOM_SATIN, Graphic3d_NOT_2D_ROCK, "concrete"},
        {"Steel", Graphic3d_NOM_DEFAULT, Graphic3d_NOT_2D_UNKNOWN, "unknown"},
        {"", Graphic3d_NOM_DEFAULT, Graphic3d_NOT_2D_UNKNOWN, "unknown"},
    };
    for (auto [name, material, texture, back] : names) {
        EXPECT_EQ(materialKindForName(name), material) << name;
        EXPECT_EQ(textureKindForName(name), texture) << name;
        EXPECT_EQ(textureName(texture).toStdString(), back) << name;
    }
    EXPECT_EQ(materialName(Graphic3d_NOM_STEEL), "steel");
    EXPECT_EQ(materialName(Graphic3d_NOM_SATIN), "default");
    EXPECT_EQ(materialName(Graphic3d_NOM_DEFAULT), "default");

    EXPECT_EQ(applicationDirectory(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(dataDirectory(), QCoreApplication::applicationDirPath() + "/data/");
    EXPECT_FALSE(tempDirectory().isEmpty());
}

TEST(Helpers, BoxesOfBoxesAndShapes) {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    bool first = true;
    extendMinMaxBox(1, 2, 3, 4, 5, 6, xmin, xmax, ymin, ymax, zmin, zmax, first);
    EXPECT_FALSE(first);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(zmax, 6);
    extendMinMaxBox(2, -1, 4, 3, 9, 5, xmin, xmax, ymin, ymax, zmin, zmax, first);
    const double afterSecond[] = {1, 4, -1, 9, 3, 6};
    const double got[] = {xmin, xmax, ymin, ymax, zmin, zmax};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], afterSecond[i]) << i;

    struct Case {
        double scale; // of the shape's location
        double xmax;  // of the unit box moved by (1, 0, 0) and scaled
        double tol;
    } cases[] = {
        {1.0, 2.0, 1e-6},
        {2.0, 4.0, 1e-9},     // vertex points, exactly
        {1.00005, 2.0, 1e-5}, // the bounding box (with its gap)
    };
    for (const Case& c : cases) {
        gp_Trsf t;
        t.SetScale(gp_Pnt(0, 0, 0), c.scale);
        gp_Trsf move;
        move.SetTranslation(gp_Vec(1, 0, 0));
        TopoDS_Shape placed =
            BRepPrimAPI_MakeBox(1, 1, 1).Shape().Moved(TopLoc_Location(t * move), Standard_False);
        Handle(AIS_Shape) shape = new AIS_Shape(placed);
        xmin = xmax = ymin = ymax = zmin = zmax = 0;
        first = true;
        shapeBounds(shape, xmin, xmax, ymin, ymax, zmin, zmax, first);
        EXPECT_FALSE(first) << c.scale;
        EXPECT_NEAR(xmax, 2.0 * c.scale, c.tol) << c.scale;
        EXPECT_NEAR(xmin, c.scale, c.tol) << c.scale;
    }
    // An empty shape leaves the box as it was.
    first = true;
    shapeBounds(new AIS_Shape(TopoDS_Shape()), xmin, xmax, ymin, ymax, zmin, zmax, first);
    EXPECT_TRUE(first);
}

namespace {

// Three top-level rows made outside any model: one alone, one with two
// children, one whose child has a child of its own.
std::vector<QStandardItem*> sampleRows() {
    auto* alone = new QStandardItem("allein");
    auto* pair = new QStandardItem("Paar");
    auto* deep = new QStandardItem("tief");
    auto* middle = new QStandardItem("Mitte");
    QList<QStandardItem*> two{new QStandardItem("A"), new QStandardItem("B")};
    QList<QStandardItem*> one{new QStandardItem("unten")};
    QList<QStandardItem*> mid{middle};
    for (QStandardItem* i : two + one + mid) i->setCheckable(true);
    adoptChildRows(pair, two);
    adoptChildRows(middle, one);
    adoptChildRows(deep, mid);
    return {alone, pair, deep};
}

} // namespace

// Rows that join the model in one insertion with subtrees made outside it,
// the model then given to the rows below, end as Qt's own insertion of
// each row leaves them, and stay so through Qt's later changes: new rows,
// removed and taken rows, and the check state of a row two levels down.
TEST(ObjectModel, SubtreesJoiningTogetherEndAsQtsOwnInsertion) {
    QStandardItemModel qts, ours;
    // Qt's way: each row in alone, its children after it.
    {
        QStandardItem* root = qts.invisibleRootItem();
        root->appendRow(new QStandardItem("allein"));
        auto* pair = new QStandardItem("Paar");
        root->appendRow(pair);
        pair->appendRow(new QStandardItem("A"));
        pair->appendRow(new QStandardItem("B"));
        auto* deep = new QStandardItem("tief");
        root->appendRow(deep);
        auto* middle = new QStandardItem("Mitte");
        deep->appendRow(middle);
        middle->appendRow(new QStandardItem("unten"));
        for (QStandardItem* i : {pair->child(0), pair->child(1), middle, middle->child(0)})
            i->setCheckable(true);
    }
    {
        const std::vector<QStandardItem*> rows = sampleRows();
        ours.invisibleRootItem()->appendRows(QList<QStandardItem*>(rows.begin(), rows.end()));
        for (QStandardItem* row : rows) giveModelBelow(row);
    }
    std::string a, b;
    dumpRows(qts, qts.invisibleRootItem(), 0, a);
    dumpRows(ours, ours.invisibleRootItem(), 0, b);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a.find("OHNE"), std::string::npos) << a;
    EXPECT_EQ(a.find("FALSCH"), std::string::npos) << a;

    // The same changes on both.
    for (QStandardItemModel* model : {&qts, &ours}) {
        std::vector<QStandardItem*> changed;
        const auto connection =
            QObject::connect(model, &QStandardItemModel::itemChanged,
                             [&](QStandardItem* item) { changed.push_back(item); });
        QStandardItem* bottom = model->item(2)->child(0)->child(0);
        bottom->setCheckState(Qt::Checked);
        QObject::disconnect(connection);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0], bottom);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        model->item(1)->insertRow(1, new QStandardItem("neu"));
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted.at(0).at(0).value<QModelIndex>(), model->item(1)->index());
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        model->item(1)->removeRow(0);
        EXPECT_EQ(removed.count(), 1);
        delete model->item(2)->child(0)->takeChild(0);
        model->item(2)->child(0)->appendRow(new QStandardItem("wieder"));
        model->removeRow(0);
    }
    a.clear();
    b.clear();
    dumpRows(qts, qts.invisibleRootItem(), 0, a);
    dumpRows(ours, ours.invisibleRootItem(), 0, b);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a.find("OHNE"), std::string::npos) << a;
    EXPECT_NE(a.find("neu"), std::string::npos) << a;
    EXPECT_NE(a.find("wieder"), std::string::npos) << a;
}

// Rows for a parent that is in a model already, or has rows already: Qt's
// own insertion, with its signals.
TEST(ObjectModel, ChildRowsForAParentInAModelGoInAsQtPutsThem) {
    QStandardItemModel model;
    auto* parent = new QStandardItem("da");
    model.appendRow(parent);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    adoptChildRows(parent, {new QStandardItem("1"), new QStandardItem("2")});
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(parent->rowCount(), 2);
    EXPECT_EQ(parent->child(1)->model(), &model);
    EXPECT_EQ(parent->child(1)->index().parent(), parent->index());
    // A parent outside any model that has a row already keeps it first.
    QStandardItem loose("lose");
    loose.appendRow(new QStandardItem("erst"));
    adoptChildRows(&loose, {new QStandardItem("dann")});
    ASSERT_EQ(loose.rowCount(), 2);
    EXPECT_EQ(loose.child(0)->text(), "erst");
    EXPECT_EQ(loose.child(1)->text(), "dann");
    EXPECT_EQ(loose.child(1)->parent(), &loose);
    EXPECT_EQ(loose.child(1)->row(), 1);
}
