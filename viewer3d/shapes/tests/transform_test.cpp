// Placements, display attributes and the build context.
#include "shapes_test.h"

#include "qtocparsercontext.h"
#include "shapeattributes.h"
#include "shapetransform.h"

#include "draw3d/classes.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>

#include "trov_test_dir.h"

#include <cstdlib>
#include <optional>

namespace {

// Shows a placement by its effect on one point, which spares the tests from comparing matrices.
gp_Pnt placed(const QVEDraw3dObject* obj, const gp_Pnt& p) {
    return p.Transformed(convertObjPlacement(obj));
}

// Sets or clears an environment variable for one scope.
class EnvScope {
  public:
    // A null value unsets the variable for the scope.
    EnvScope(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    // Not copied: the name must outlive the scope, as the string literals passed here do.
    const char* m_name;
    // Empty if the variable was not set before. That differs from being set to an empty text, and
    // the destructor restores each state as it was.
    std::optional<std::string> m_old;
};

} // namespace

// Every case moves the point (1, 0, 0). Translating first gives (2, 0, 0), which the quarter turn
// takes to (0, 2, 0); in the other order the turn gives (0, 1, 0) and the shift (1, 1, 0). An
// object's own scale comes before its steps: 1 x 2 + 1 = 3.
TEST(PlacementTest, StepsApplyInListOrderAfterTheScale) {
    struct Case {
        const char* name;
        const char* object;
        gp_Pnt expected;
    };
    // Three numbers are a translation, four an axis with an angle in degrees, and five begin with
    // a kind. The scaling about (2, 0, 0) by 3 takes x = 1 to 2 + 3 x (1 - 2) = -1.
    const Case cases[] = {
        {"translate, then rotate 90 about z", R"("transform": [[1, 0, 0], [0, 0, 1, 90]])",
         gp_Pnt(0, 2, 0)},
        {"rotate, then translate", R"("transform": [[0, 0, 1, 90], [1, 0, 0]])", gp_Pnt(1, 1, 0)},
        {"scale 2, then translate", R"("scale": 2, "transform": [[1, 0, 0]])", gp_Pnt(3, 0, 0)},
        {"scaling about a point", R"("transform": [[2, 2, 0, 0, 3]])", gp_Pnt(-1, 0, 0)},
        {"an unknown kind is left out", R"("transform": [[7, 5, 5, 5, 5], [1, 0, 0]])",
         gp_Pnt(2, 0, 0)},
        {"no steps", R"("name": "x")", gp_Pnt(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fragment follows a comma, so it must hold at least one member for the JSON to parse.
        // This is why the case without steps carries a name.
        ShapeDoc doc(std::string(R"({"id": 1, "type": "NULL", )") + c.object + "}");
        ASSERT_TRUE(doc.ok());
        // Capturing starts after the document is read, so messages from parsing cannot count as
        // messages of the conversion.
        MessageCapture messages;
        const gp_Pnt p = placed(doc.find(1), gp_Pnt(1, 0, 0));
        EXPECT_NEAR(p.Distance(c.expected), 0.0, 1e-12) << p.X() << " " << p.Y() << " " << p.Z();
        // The case's name decides whether the warning is expected: a case with "unknown" in its
        // name must give it, and the others must not. Renaming a case can change the test.
        EXPECT_EQ(
            messages.contains("convertObjTransform : Transformations-Parameter nicht korrekt"),
            std::string(c.name).find("unknown") != std::string::npos);
    }
    EXPECT_NEAR(makeScaleTrsf(3.0).ScaleFactor(), 3.0, 0.0);
    EXPECT_TRUE(convertObjPlacement(nullptr).Form() == gp_Identity);
}

// IsEqual asks for the same geometry, location and orientation, while IsPartner asks for the same
// geometry only. The test needs both to tell an untouched shape from a moved one.
TEST(PlacementTest, PlaceShapeKeepsTheSameShapeUnlessTheObjectMovesIt) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    QVEDraw3dNULL still(1);
    EXPECT_TRUE(placeShape(box, &still).IsEqual(box));

    QVEDraw3dNULL almost(2);
    // A factor this close to 1 must still be applied. The volume grows by about 3e-7, far more
    // than the tolerance of 1e-12, so a scale rounded away would fail.
    almost.m_scale = 1.0000001;
    const TopoDS_Shape scaled = placeShape(box, &almost);
    EXPECT_FALSE(scaled.IsEqual(box));
    EXPECT_NEAR(measure(scaled).volume, std::pow(1.0000001, 3), 1e-12);
    EXPECT_TRUE(measure(scaled).valid);

    // A move shares the geometry and composes with the present location.
    QVEDraw3dNULL moved(3);
    moved.addTranslation(0, 0, 5);
    const TopoDS_Shape once = placeShape(box, &moved);
    EXPECT_TRUE(once.IsPartner(box));
    // The first move puts the box at z 5 to 6; placing that result again adds another 5 and gives
    // 10 to 11. Replacing the location would leave it at 5.
    const ShapeMeasure twice = measure(placeShape(once, &moved));
    expectBox(twice, 0, 0, 10, 1, 1, 11);
}

// In the flags 0x01 stands for a colour, 0x08 for a material and 0x10 for a texture, so steel
// given as both yields 0x18. Texture 22 and material 24 are also what remains when none was given;
// as wood has material 24 too, only the flag tells the two apart.
TEST(AttributesTest, AppearanceGivesTextureMaterialColourAndOpacity) {
    struct Case {
        const char* name;
        const char* object;
        int texture, material, flags;
        double red, green, blue;
    };
    const Case cases[] = {
        {"wood as material", R"("material": "wood")", 22, 24, 0x08, 1, 1, 1},
        {"wood as texture", R"("texture": "wood")", 17, 24, 0x10, 1, 1, 1},
        {"steel", R"("material": "steel", "texture": "steel")", 4, 8, 0x18, 1, 1, 1},
        {"concrete", R"("material": "concrete", "texture": "concrete")", 15, 9, 0x18, 1, 1, 1},
        {"colour clamped", R"("color": [1.5, -0.2, 0.3])", 22, 24, 0x01, 1, 0, 0.3},
        {"shared appearance", R"("appearance": {"material": "steel", "color": [0.5, 0.25, 0]})", 22,
         8, 0x09, 0.5, 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDoc doc(std::string(R"({"id": 1, "type": "NULL", )") + c.object + "}");
        ASSERT_TRUE(doc.ok());
        // Fresh attributes for each case, so that no flag or colour is carried over from the case
        // before.
        QtOcShapeAttributes r;
        applyObjectAppearance(r, doc.find(1));
        EXPECT_EQ(r.texture, c.texture);
        EXPECT_EQ(r.material, c.material);
        EXPECT_EQ(r.flags, c.flags);
        // Quantity_Color keeps floats.
        EXPECT_NEAR(r.color.Red(), c.red, 1e-6);
        EXPECT_NEAR(r.color.Green(), c.green, 1e-6);
        EXPECT_NEAR(r.color.Blue(), c.blue, 1e-6);
        EXPECT_EQ(r.opacity, 1.0);
    }
    // Transparency alone gives no appearance, and then nothing applies.
    ShapeDoc bare(R"({"id": 1, "type": "NULL", "transparency": 0.5})");
    QtOcShapeAttributes r;
    applyObjectAppearance(r, bare.find(1));
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.opacity, 1.0);
}

// Follows one assembly and its part through push and pop. Each level holds the combined state of
// all levels above it, so the part's entry can be applied to a shape directly.
TEST(AttributesTest, ContextInheritsPlacementAttributesAndToolCount) {
    ShapeDoc doc(R"({"id": 1, "type": "assembly", "material": "concrete", "transparency": 0.5,
                     "transform": [[10, 0, 0]],
                     "cut": [{"id": 8, "type": "part", "prim": "halfspace", "dir": [0, 0, 1]},
                             {"id": 9, "type": "part", "prim": "halfspace", "dir": [0, 1, 0]}],
                     "parts": [{"id": 2, "type": "part", "prim": "box", "geometry": [1, 1, 1], "material": "steel",
                                "transparency": 0.5, "transform": [[0, 1, 0]]}]})");
    ASSERT_TRUE(doc.ok());
    const QVEDraw3dObject* assembly = doc.find(1);
    const QVEDraw3dObject* part = doc.find(2);
    QtOcParserContext context;
    context.push(assembly);
    context.push(part);
    EXPECT_EQ(context.depth, 2);
    // Both tools are the assembly's half spaces; the part has none of its own and adds nothing.
    EXPECT_EQ(context.toolCount, 2);
    EXPECT_EQ(context.objects[1], part);
    // The part's step takes the origin to (0, 1, 0) and the assembly's takes that to (10, 1, 0).
    const gp_Pnt p = gp_Pnt(0, 0, 0).Transformed(context.placements[1]);
    EXPECT_NEAR(p.Distance(gp_Pnt(10, 1, 0)), 0.0, 1e-12);
    // 0.5 under 0.5: opacity 0.25, transparency 0.75.
    const QtOcShapeAttributes& a = context.attributes[1];
    // The part's own steel replaces the concrete it would inherit, whereas opacities multiply: 0.5
    // x 0.5 = 0.25.
    EXPECT_EQ(a.material, 8);
    EXPECT_NEAR(a.opacity, 0.25, 1e-12);
    Handle(AIS_Shape) shape = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_TRUE(setShapeAttributes(a, shape));
    EXPECT_NEAR(shape->Transparency(), 0.75, 1e-12);
    Quantity_Color colour;
    shape->Color(colour);
    EXPECT_TRUE(colour.IsEqual(steelColor()));

    context.pop(part);
    EXPECT_EQ(context.depth, 1);
    // Popping the part leaves the count at 2, since the tools belong to the assembly, which is
    // still open.
    EXPECT_EQ(context.toolCount, 2);
    context.pop(assembly);
    // One pop more than there were pushes: depth and tool count must stay at 0 and not turn
    // negative.
    context.pop(assembly);
    EXPECT_EQ(context.depth, 0);
    EXPECT_EQ(context.toolCount, 0);
    // The arrays only grow.
    EXPECT_EQ(context.placements.size(), 2u);
    // This push reuses slot 0, which still holds the assembly's values. A null object must
    // overwrite them with the identity and empty flags.
    context.push(nullptr);
    EXPECT_TRUE(context.placements[0].Form() == gp_Identity);
    EXPECT_EQ(context.attributes[0].flags, 0);
}

// Material 24 must leave the shape's colour alone, while material 9 must replace the red with its
// own grey.
TEST(AttributesTest, MaterialsBringTheirColours) {
    Handle(AIS_Shape) shape = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    const Quantity_Color red(1, 0, 0, Quantity_TOC_RGB);
    shape->SetColor(red);
    setShapeMaterial(shape, 24);
    Quantity_Color colour;
    shape->Color(colour);
    EXPECT_TRUE(colour.IsEqual(red));
    // Stone is no physical material: OpenCASCADE answers its colour as the
    // material's diffuse share of the colour set.
    setShapeMaterial(shape, 9);
    // The expected colour is read back from a second shape treated the same way, because the value
    // OpenCASCADE returns is not the 0.78 that was set.
    Handle(AIS_Shape) stone = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    stone->SetMaterial(Graphic3d_MaterialAspect(Graphic3d_NameOfMaterial_Stone));
    stone->SetColor(Quantity_Color(0.78, 0.78, 0.78, Quantity_TOC_RGB));
    Quantity_Color expected;
    stone->Color(expected);
    shape->Color(colour);
    EXPECT_TRUE(colour.IsEqual(expected)) << colour.Red() << " " << expected.Red();
}

// Each row sets the texture folder and the fallback, then applies the same attributes to two
// shapes. A texture that cannot be had must cost neither colour nor transparency.
TEST(AttributesTest, TexturesComeFromTheFolderOrDebiansAndUnreadableOnesAreLeftOff) {
    QtOcShapeAttributes r;
    r.texture = 17;
    r.material = 8;
    r.color = Quantity_Color(0, 0, 1, Quantity_TOC_RGB);
    r.opacity = 0.5;
    r.flags = QtOcShapeAttributes::TextureSet | QtOcShapeAttributes::ColorSet |
              QtOcShapeAttributes::OpacitySet;
    const std::string debian = TROV_OCCT_TEXTURES;
    TempDir dir("textures");
    const std::string empty = dir / "leer";
    const std::string only = dir / "nur_eines";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(only);
    // The file exists but holds plain text, so a check for its presence succeeds although no image
    // can be read from the folder.
    trov_write_file(only + "/2d_MatraDatavision.rgb", "kein Bild");
    // OpenCASCADE can also find its resources through CASROOT; a value from the caller's
    // environment would disturb the rows that expect no texture.
    EnvScope root("CASROOT", nullptr);
    struct Row {
        const char* name;
        const char* folder; // null: unset
        bool fallback;      // Debian's folder stands behind it
        bool textured;
    };
    // Without a Debian folder known to the build, the rows that depend on it expect no texture, so
    // the test runs on such systems too.
    const bool haveDebian = !debian.empty();
    const Row rows[] = {
        {"unset", nullptr, true, haveDebian},
        {"empty folder", empty.c_str(), true, haveDebian},
        {"only the probe image", only.c_str(), true, haveDebian},
        {"Debian's", haveDebian ? debian.c_str() : empty.c_str(), true, haveDebian},
        {"unset, no fallback", nullptr, false, false},
        {"empty folder, no fallback", empty.c_str(), false, false},
        {"only the probe image, no fallback", only.c_str(), false, false},
        {"Debian's, no fallback", haveDebian ? debian.c_str() : empty.c_str(), false, haveDebian},
    };
    // The fallback this build knows (Debian's folder).
    const QString debianFallback = setTextureFallbackFolder(QString());
    setTextureFallbackFolder(debianFallback);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EnvScope textures("CSF_MDTVTexturesDirectory", row.folder);
        // The fallback is shared by the whole process, so it is put back right after the two
        // calls, before anything is checked.
        const QString old = setTextureFallbackFolder(row.fallback ? debianFallback : QString());
        MessageCapture messages;
        Handle(AIS_Shape) first = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        // With a single shape, a warning per texture and a warning per shape would both count as
        // one; the second shape makes them differ.
        Handle(AIS_Shape) second = new AIS_Shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        EXPECT_EQ(setShapeAttributes(r, first), row.textured);
        EXPECT_EQ(setShapeAttributes(r, second), row.textured);
        setTextureFallbackFolder(old);
        const Handle(Prs3d_ShadingAspect) aspect = first->Attributes()->ShadingAspect();
        // Mapping must be switched on and a texture map must be present. The null check comes
        // first because a shape may have no shading aspect of its own.
        const bool mapped = !aspect.IsNull() && aspect->Aspect()->ToMapTexture() &&
                            !aspect->Aspect()->TextureMap().IsNull();
        EXPECT_EQ(mapped, row.textured);
        if (mapped) {
            EXPECT_TRUE(aspect->Aspect()->TextureMap()->IsDone());
        }
        // Colour and transparency apply either way.
        Quantity_Color colour;
        second->Color(colour);
        EXPECT_TRUE(colour.IsEqual(r.color));
        EXPECT_NEAR(second->Transparency(), 0.5, 1e-12);
        // One warning for the texture, not one per shape; the fallback is
        // logged when it is taken.
        const QString warning =
            QString::fromUtf8("Umgebungsvariable für die Texturen ist nicht gesetzt -> Msg: ");
        int warnings = 0;
        for (const QString& line : messages.lines())
            if (line.contains(warning)) ++warnings;
        EXPECT_EQ(warnings, row.textured ? 0 : 1) << messages.lines().join('\n').toStdString();
        // The fallback counts as taken only if the row allows it, the folder exists and the row
        // does not already name it. The last condition compares the row's name, so that text must
        // match the table.
        const bool fellBack = row.fallback && haveDebian && std::string(row.name) != "Debian's";
        EXPECT_EQ(messages.contains(QString::fromUtf8("-> verwende ") +
                                    QString::fromStdString(debian)),
                  fellBack)
            << messages.lines().join('\n').toStdString();
        if (fellBack) {
            EXPECT_EQ(textureFolder().toStdString(), debian);
        }
    }
}
