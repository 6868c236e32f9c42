// The shapes of the object tree's rows: placed and cut by their parents
// along references and assemblies, dressed with the attributes they inherit,
// a failing object that keeps its row, and reference chains deeper than a
// document may nest.
#include "qtocjsonparser.h"
#include "qtocmodels.h"
#include "raumschau_env.h"

#include "shapeattributes.h"

#include "draw3d/object.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Graphic3d_TextureMap.hxx>
#include <Prs3d_ShadingAspect.hxx>

#include <QAbstractItemModelTester>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// One document parsed into the model; the debug channel's lines in err.
struct Parsed {
    TempDir dir{"raumschau"};
    QtOcObjectModel model;
    QtOcActionModel actions;
    std::string err;
    int state = 0;
    explicit Parsed(const QByteArray& objects) {
        const QString path = QString::fromStdString(dir / "baum.json");
        writeFile(path, "[{\"type\": \"objects\", \"parts\": [" + objects + "]}]\n");
        QtOcJSONParser parser(path, &model, &actions);
        QtOcLogger::setConsoleLevel(4);
        testing::internal::CaptureStderr();
        parser.parse();
        err = testing::internal::GetCapturedStderr();
        QtOcLogger::setConsoleLevel(0);
        state = parser.state();
    }
    // The row at the path of row numbers from the root.
    const QStandardItem* row(std::initializer_list<int> path) const {
        const QStandardItem* item = model.invisibleRootItem();
        for (int r : path) {
            if (!item || r >= item->rowCount()) return nullptr;
            item = item->child(r);
        }
        return item;
    }
};

struct Solid {
    double volume;
    double box[6]; // xmin ymin zmin xmax ymax zmax
};

// Volume and box of the row's shape; none for a null shape.
std::optional<Solid> solidOf(const QStandardItem* item) {
    Handle(AIS_Shape) shape = itemShape(item);
    if (shape.IsNull() || shape->Shape().IsNull()) return std::nullopt;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape->Shape(), props);
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape->Shape(), box, Standard_False, Standard_False);
    Solid s{props.Mass(), {}};
    if (!box.IsVoid()) box.Get(s.box[0], s.box[1], s.box[2], s.box[3], s.box[4], s.box[5]);
    return s;
}

const QByteArray kBox = R"("type": "part", "prim": "box", "geometry": [1, 1, 1])";

} // namespace

TEST(ObjectTree, ParentsPlaceAndCutTheShapesOfTheirRows) {
    // Half-spaces with dir (0, 0, -1) take away what lies below their
    // origin's height.
    const QByteArray below = R"("type": "part", "prim": "halfspace", "dir": [0, 0, -1])";
    Parsed p(R"({"id": 1, "type": "assembly", "name": "Verschoben", "transform": [[10, 0, 0]],
          "parts": [{"id": 2, "name": "Kasten", )" +
             kBox + R"(}]},
        {"id": 3, "name": "Vorlage", "state": 2, )" +
             kBox + R"(},
        {"id": 4, "type": "reference", "name": "Versatz", "refid": 3, "transform": [[0, 5, 0]]},
        {"id": 5, "type": "assembly", "name": "Schnitt im eigenen Rahmen",
         "transform": [[0, 0, 1]], "cut": [{"id": 6, "origin": [0, 0, 0.5], )" +
             below + R"(}],
         "parts": [{"id": 7, "name": "Unten gekappt", )" +
             kBox + R"(}]},
        {"id": 8, "type": "assembly", "name": "Schnitt im Elternrahmen", "state": 4,
         "transform": [[0, 0, 1]], "cut": [{"id": 9, "origin": [0, 0, 0.5], )" +
             below + R"(}],
         "parts": [{"id": 10, "name": "Ganz", )" +
             kBox + R"(}]},
        {"id": 12, "type": "assembly", "name": "Gruppe", "state": 2, "transform": [[0, 0, 3]],
         "parts": [{"id": 13, "name": "Teil", )" +
             kBox + R"(}]},
        {"id": 14, "type": "reference", "name": "Gruppe versetzt", "refid": 12,
         "transform": [[2, 0, 0]]},
        {"id": 15, "name": "Drehung ohne Achse", "transform": [[0, 0, 0, 90]], )" +
             kBox + R"(},
        {"id": 16, "name": "Danach", )" +
             kBox + R"(})");
    ASSERT_EQ(p.state, 1) << p.err;
    ASSERT_EQ(p.model.invisibleRootItem()->rowCount(), 7);
    // A modelling failure costs its object the shape, not the row, and the
    // load goes on.
    EXPECT_NE(p.err.find("makeQStandardItemShape(Id=15): Exception"), std::string::npos) << p.err;

    struct Row {
        std::initializer_list<int> path;
        const char* name;
        double volume; // below 0: null shape
        double box[6];
    } rows[] = {
        {{0}, "Verschoben", -1, {}},
        {{0, 0}, "Kasten", 1, {10, 0, 0, 11, 1, 1}},
        {{1}, "Versatz", -1, {}},
        {{1, 0}, "Vorlage", 1, {0, 5, 0, 1, 6, 1}},
        // The parent's tool in the parent's frame: moved up with it.
        {{2, 0}, "Unten gekappt", 0.5, {0, 0, 1.5, 1, 1, 2}},
        // Placed before its tools: the tool stays in the frame above.
        {{3, 0}, "Ganz", 1, {0, 0, 1, 1, 1, 2}},
        // The reference's offset on top of the assembly's own.
        {{4, 0}, "Gruppe", -1, {}},
        {{4, 0, 0}, "Teil", 1, {2, 0, 3, 3, 1, 4}},
        {{5}, "Drehung ohne Achse", -1, {}},
        {{6}, "Danach", 1, {0, 0, 0, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        const QStandardItem* item = p.row(r.path);
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->text().toStdString(), r.name);
        ASSERT_FALSE(itemShape(item).IsNull()) << r.name;
        const std::optional<Solid> s = solidOf(item);
        if (r.volume < 0) {
            EXPECT_FALSE(s) << r.name;
            continue;
        }
        ASSERT_TRUE(s) << r.name;
        EXPECT_NEAR(s->volume, r.volume, 1e-9) << r.name;
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(s->box[k], r.box[k], 1e-6) << r.name << " " << k;
    }
    QtOcModelExtent extent;
    EXPECT_TRUE(p.model.computeExtent(extent));
    EXPECT_FALSE(extent.empty);
    EXPECT_NEAR(extent.xmax, 11, 1e-6);
    EXPECT_NEAR(extent.ymax, 6, 1e-6);
    EXPECT_NEAR(extent.zmax, 4, 1e-6);
}

TEST(ObjectTree, RowsInheritMaterialColourTransparencyAndTexture) {
    const QByteArray objects = R"({"id": 1, "type": "assembly", "name": "Stahlbau",
          "material": "steel", "transparency": 0.5, "parts": [
            {"id": 2, "name": "Erbt", )" +
                               kBox + R"(},
            {"id": 3, "name": "Eigen", "color": [1.5, -0.2, 0.3], "transparency": 0.5, )" +
                               kBox + R"(}]},
        {"id": 4, "name": "Schlicht", )" +
                               kBox + R"(},
        {"id": 5, "name": "Holz", "texture": "wood", "material": "concrete", )" +
                               kBox + R"(})";
    const QByteArray textures = qgetenv("CSF_MDTVTexturesDirectory");
    const bool hadTextures = qEnvironmentVariableIsSet("CSF_MDTVTexturesDirectory");
    qunsetenv("CSF_MDTVTexturesDirectory");
    // Without the folder and without Debian's images behind it.
    const QString fallback = setTextureFallbackFolder(QString());
    const int logBefore = ownLog().size();
    Parsed p(objects);
    setTextureFallbackFolder(fallback);
    ASSERT_EQ(p.state, 1) << p.err;

    // What a shape looks like with the material and then the colour on
    // it (OpenCASCADE answers both through the material it mixes).
    auto dressed = [](int material, const Quantity_Color* colour) {
        Handle(AIS_Shape) shape = new AIS_Shape(TopoDS_Shape());
        setShapeMaterial(shape, material);
        if (colour) shape->SetColor(*colour);
        return shape;
    };
    const Quantity_Color own(1, 0, 0.3, Quantity_TOC_RGB);
    struct Row {
        std::initializer_list<int> path;
        const char* name;
        Handle(AIS_Shape) looks; // none: nothing set
        double transparency;
    } rows[] = {
        {{0, 0}, "Erbt", dressed(Graphic3d_NameOfMaterial_Steel, nullptr), 0.5},
        // Its own colour (clamped) over the steel's; its own transparency
        // under the assembly's.
        {{0, 1}, "Eigen", dressed(Graphic3d_NameOfMaterial_Steel, &own), 0.75},
        {{1}, "Schlicht", Handle(AIS_Shape)(), 0},
        {{2}, "Holz", dressed(Graphic3d_NameOfMaterial_Stone, nullptr), 0},
    };
    for (const Row& r : rows) {
        const QStandardItem* item = p.row(r.path);
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->text().toStdString(), r.name);
        Handle(AIS_Shape) shape = itemShape(item);
        ASSERT_FALSE(shape.IsNull()) << r.name;
        EXPECT_FALSE(shape->Shape().IsNull()) << r.name;
        EXPECT_NEAR(shape->Transparency(), r.transparency, 1e-9) << r.name;
        if (r.looks.IsNull()) {
            EXPECT_FALSE(shape->HasMaterial()) << r.name;
            EXPECT_FALSE(shape->HasColor()) << r.name;
            continue;
        }
        EXPECT_TRUE(shape->HasMaterial()) << r.name;
        EXPECT_EQ(shape->Material(), r.looks->Material()) << r.name;
        Quantity_Color c, expected;
        shape->Color(c);
        r.looks->Color(expected);
        EXPECT_LT(c.Distance(expected), 1e-6) << r.name;
    }
    // Steel and stone differ, so the rows above tell them apart.
    Quantity_Color steel, stone;
    rows[0].looks->Color(steel);
    rows[3].looks->Color(stone);
    EXPECT_GT(steel.Distance(stone), 0.1);
    // Without any texture images: the warning in the log, the note on the
    // debug channel, and the material still set (above).
    EXPECT_TRUE(ownLog().mid(logBefore).contains(
        QString::fromUtf8("[Warnung] Umgebungsvariable für die Texturen ist nicht gesetzt")))
        << ownLog().mid(logBefore).toStdString();
    EXPECT_NE(p.err.find("Konnte Shape-Attribute nicht setzen"), std::string::npos) << p.err;

    // With it, the wood's texture is the row's.
    if (std::string(RAUMSCHAU_TEXTURES).empty()) {
        if (hadTextures) qputenv("CSF_MDTVTexturesDirectory", textures);
        GTEST_SKIP() << "OpenCASCADEs Texturen (occt-misc) fehlen";
    }
    qputenv("CSF_MDTVTexturesDirectory", RAUMSCHAU_TEXTURES);
    Parsed withTextures(objects);
    if (hadTextures)
        qputenv("CSF_MDTVTexturesDirectory", textures);
    else
        qunsetenv("CSF_MDTVTexturesDirectory");
    EXPECT_EQ(withTextures.err.find("Konnte Shape-Attribute nicht setzen"), std::string::npos)
        << withTextures.err;
    QtOcInfoModel info;
    const QModelIndex header = info.addObjectInfo(withTextures.row({2}));
    QStringList values;
    for (int r = 0; r < info.rowCount(header); ++r)
        values << info.index(r, 0, header).data().toString() + "=" +
                      info.index(r, 1, header).data().toString();
    EXPECT_TRUE(values.join('|').contains("Texture:=2d_maple")) << values.join('|').toStdString();

    // Unset, Debian's images stand in: the wood is textured all the same.
    qunsetenv("CSF_MDTVTexturesDirectory");
    Parsed fallenBack(objects);
    if (hadTextures) qputenv("CSF_MDTVTexturesDirectory", textures);
    EXPECT_EQ(fallenBack.err.find("Konnte Shape-Attribute nicht setzen"), std::string::npos)
        << fallenBack.err;
    const Handle(AIS_Shape) wood = itemShape(fallenBack.row({2}));
    ASSERT_FALSE(wood.IsNull());
    EXPECT_TRUE(wood->Attributes()->ShadingAspect()->Aspect()->ToMapTexture());
    EXPECT_TRUE(wood->Attributes()->ShadingAspect()->Aspect()->TextureMap()->IsDone());
}

TEST(ObjectTree, ReferenceChainsEndWhereADocumentsNestingDoes) {
    // References to child-only references: the box lies depth rows deep.
    auto chain = [](int depth) {
        QByteArray text = R"({"id": 1, "name": "Kasten", "state": 2, )" + kBox + "}";
        for (int id = 2; id <= depth; ++id)
            text += ", {\"id\": " + QByteArray::number(id) +
                    ", \"type\": \"reference\", \"name\": \"R\", \"refid\": " +
                    QByteArray::number(id - 1) + (id < depth ? ", \"state\": 2}" : "}");
        return text;
    };
    const QString warning =
        QString::fromUtf8("[Warnung] Ein oder mehr Objekte konnten nicht übersetzt werden...");
    struct Case {
        int depth;     // rows from the top reference down to the box
        int rows;      // rows made along the chain
        bool box;      // the box's row is there, with its shape
        bool warned;
    } cases[] = {
        {256, 256, true, false},
        {257, 256, false, true},
        {400, 256, false, true},
    };
    for (const Case& c : cases) {
        const int logBefore = ownLog().size();
        Parsed p(chain(c.depth));
        ASSERT_EQ(p.state, 1) << c.depth;
        const QStandardItem* item = p.model.invisibleRootItem();
        int rows = 0;
        while (item->rowCount() > 0) {
            item = item->child(0);
            ++rows;
        }
        EXPECT_EQ(rows, c.rows) << c.depth;
        EXPECT_EQ(item->text() == "Kasten", c.box) << c.depth;
        EXPECT_EQ(solidOf(item).has_value(), c.box) << c.depth;
        EXPECT_EQ(ownLog().mid(logBefore).count(warning), c.warned ? 1 : 0) << c.depth;
    }
}

// Large documents repeat a few names and leave most descriptions empty;
// every row still shows its own name and tool tip, whatever it shares.
TEST(ObjectTree, EveryRowKeepsItsOwnNameAndDescription) {
    QByteArray objects;
    struct Row {
        std::string name, description;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i) {
        Row r{i % 3 == 0 ? "Teil " + std::to_string(i) : (i % 3 == 1 ? "Schraube M20" : "Stütze"),
              i % 2 ? "" : "Beschreibung " + std::to_string(i)};
        if (!objects.isEmpty()) objects += ", ";
        objects += QByteArray::fromStdString("{\"type\": \"NULL\", \"name\": \"" + r.name +
                                             "\", \"description\": \"" + r.description + "\"}");
        rows.push_back(r);
    }
    Parsed p(objects);
    ASSERT_EQ(p.state, 1);
    ASSERT_EQ(p.model.rowCount(), 300);
    for (int i = 0; i < 300; ++i) {
        const QStandardItem* item = p.row({i});
        EXPECT_EQ(item->text().toStdString(), rows[size_t(i)].name) << i;
        EXPECT_EQ(item->toolTip().toStdString(), rows[size_t(i)].description) << i;
        EXPECT_EQ(item->data(QTOCROLE::Description).toString().toStdString(),
                  rows[size_t(i)].description)
            << i;
    }
}

// A load stopped while it runs keeps the top-level rows made so far, in
// the document's order, and a listener of the model has been told of each
// of them (however they were grouped) and of no other.
TEST(ObjectTree, StopMidLoadKeepsTheRowsMadeSoFarInOrder) {
    TempDir dir{"raumschau"};
    QByteArray objects;
    for (int i = 0; i < 8; ++i) {
        if (!objects.isEmpty()) objects += ", ";
        objects += i == 1
                       ? QByteArray("{\"type\": \"assembly\", \"name\": \"Gruppe\", \"parts\": "
                                    "[{\"type\": \"NULL\", \"name\": \"Teil\"}]}")
                       : "{\"type\": \"NULL\", \"name\": \"Objekt " + QByteArray::number(i) + "\"}";
    }
    const QString path = QString::fromStdString(dir / "halt.json");
    writeFile(path, "[{\"type\": \"objects\", \"parts\": [" + objects + "]}]\n");
    QtOcObjectModel model;
    QtOcActionModel actions;
    QtOcJSONParser parser(path, &model, &actions);
    int told = 0, processed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (!parent.isValid()) told += last - first + 1;
                     });
    QObject::connect(&parser, &QtOcJSONParser::processedObject, [&] {
        if (++processed == 4) parser.stop();
    });
    parser.parse();
    EXPECT_EQ(parser.state(), 1);
    EXPECT_EQ(processed, 4);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(told, 4);
    const char* names[] = {"Objekt 0", "Gruppe", "Objekt 2", "Objekt 3"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(model.item(r)->text().toStdString(), names[r]) << r;
    ASSERT_EQ(model.item(1)->rowCount(), 1);
    EXPECT_EQ(model.item(1)->child(0)->text().toStdString(), "Teil");
    EXPECT_EQ(model.item(1)->child(0)->index().parent(), model.item(1)->index());
}

// The drawing objects of a load go while it runs, each top-level one once
// its row is made: a reference later in the document still gets the rows
// of its target, and a load, stopped or not, leaves none behind.
TEST(ObjectTree, DrawingObjectsGoWhileTheLoadRunsAndReferencesKeepTheirTargets) {
    QByteArray objects = R"({"id": 1, "type": "assembly", "name": "Ziel", "parts": [)"
                         R"({"type": "NULL", "name": "Teil"}]})";
    const int plain = 40;
    for (int i = 0; i < plain; ++i)
        objects += ", {\"type\": \"NULL\", \"name\": \"Leer " + QByteArray::number(i) + "\"}";
    objects += R"(, {"type": "reference", "refid": 1, "name": "Verweis"})";
    TempDir dir{"raumschau"};
    const QString path = QString::fromStdString(dir / "frei.json");
    writeFile(path, "[{\"type\": \"objects\", \"parts\": [" + objects + "]}]\n");

    for (const int stopAfter : {0, 10}) {
        const int before = QVEDraw3dBaseObject::liveObjects();
        QtOcObjectModel model;
        QtOcActionModel actions;
        QtOcJSONParser parser(path, &model, &actions);
        std::vector<int> live;
        QObject::connect(&parser, &QtOcJSONParser::processedObject, [&] {
            live.push_back(QVEDraw3dBaseObject::liveObjects() - before);
            if (int(live.size()) == stopAfter) parser.stop();
        });
        parser.parse();
        ASSERT_EQ(parser.state(), 1) << stopAfter;
        EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), before) << stopAfter;
        ASSERT_GE(live.size(), 10u) << stopAfter;
        // The target and its part stay for the reference; each plain
        // object made goes.
        EXPECT_EQ(live[9], live[0] - 9) << stopAfter;
        if (stopAfter) {
            EXPECT_EQ(model.rowCount(), stopAfter);
            continue;
        }
        ASSERT_EQ(model.rowCount(), plain + 2);
        const QStandardItem* reference = model.item(plain + 1);
        EXPECT_EQ(reference->text().toStdString(), "Verweis");
        ASSERT_EQ(reference->rowCount(), 1);
        EXPECT_EQ(reference->child(0)->text().toStdString(), "Ziel");
        ASSERT_EQ(reference->child(0)->rowCount(), 1);
        EXPECT_EQ(reference->child(0)->child(0)->text().toStdString(), "Teil");
    }
}

// Rows join the model in groups, each with its subtree: whatever the
// depth, a listener of the model is told a consistent story (checked by
// Qt's model tester while the load runs), and every row knows its model,
// its parent and its place as the model gives them.
TEST(ObjectTree, EveryRowKnowsItsModelAndParentWhateverItsDepth) {
    TempDir dir{"raumschau"};
    QByteArray objects;
    // Per kind: the child rows under the top-level row and under its first child.
    struct Kind {
        int children, grandchildren;
    };
    const Kind kinds[] = {{0, 0}, {2, 0}, {1, 0}, {1, 2}, {1, 1}};
    int id = 1, lastEmpty = 0, lastAssembly = 0;
    const int entries = 3 * 64 + 7; // more than the groups the rows join in
    for (int i = 0; i < entries; ++i) {
        if (!objects.isEmpty()) objects += ", ";
        const QByteArray n = QByteArray::number(i);
        switch (i % 5) {
        case 0:
            lastEmpty = id;
            objects += "{\"id\": " + QByteArray::number(id++) + ", \"type\": \"NULL\", \"name\": \"Leer " + n + "\"}";
            break;
        case 1:
            lastAssembly = id;
            objects += "{\"id\": " + QByteArray::number(id++) +
                       ", \"type\": \"assembly\", \"name\": \"Gruppe " + n +
                       "\", \"parts\": [{\"type\": \"NULL\", \"name\": \"A\"}, "
                       "{\"type\": \"NULL\", \"name\": \"B\"}]}";
            break;
        case 2:
            objects += "{\"type\": \"reference\", \"refid\": " + QByteArray::number(lastEmpty) + "}";
            break;
        case 3:
            objects += "{\"type\": \"reference\", \"refid\": " + QByteArray::number(lastAssembly) + "}";
            break;
        default:
            objects += "{\"type\": \"assembly\", \"name\": \"Aussen " + n +
                       "\", \"parts\": [{\"type\": \"assembly\", \"name\": \"Innen\", "
                       "\"parts\": [{\"type\": \"NULL\", \"name\": \"C\"}]}]}";
            break;
        }
    }
    const QString path = QString::fromStdString(dir / "tiefe.json");
    writeFile(path, "[{\"type\": \"objects\", \"parts\": [" + objects + "]}]\n");
    QtOcObjectModel model;
    QtOcActionModel actions;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QtOcJSONParser parser(path, &model, &actions);
    parser.parse();
    ASSERT_EQ(parser.state(), 1);
    ASSERT_EQ(model.rowCount(), entries);

    // Each row as the model gives it: item, index and parent agree.
    std::function<int(const QStandardItem*, const QModelIndex&)> check =
        [&](const QStandardItem* parent, const QModelIndex& parentIndex) {
            int rows = 0;
            for (int r = 0; r < parent->rowCount(); ++r) {
                const QStandardItem* item = parent->child(r);
                if (!item) {
                    ADD_FAILURE() << "no row " << r;
                    continue;
                }
                const QModelIndex index = model.index(r, 0, parentIndex);
                EXPECT_EQ(item->model(), &model) << item->text().toStdString();
                EXPECT_EQ(item->index(), index) << item->text().toStdString();
                EXPECT_EQ(model.itemFromIndex(index), item);
                EXPECT_EQ(item->parent() ? item->parent() : model.invisibleRootItem(), parent);
                EXPECT_EQ(index.parent(), parentIndex);
                rows += 1 + check(item, index);
            }
            return rows;
        };
    int expectedRows = 0;
    for (int i = 0; i < entries; ++i) {
        const Kind& kind = kinds[i % 5];
        const QStandardItem* top = model.item(i);
        ASSERT_EQ(top->rowCount(), kind.children) << i;
        if (kind.children) {
            EXPECT_EQ(top->child(0)->rowCount(), kind.grandchildren) << i;
        }
        expectedRows += 1 + kind.children + kind.grandchildren;
    }
    EXPECT_EQ(check(model.invisibleRootItem(), QModelIndex()), expectedRows);
}
