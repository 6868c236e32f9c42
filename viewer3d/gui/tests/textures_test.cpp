// Steel as the documents ask for it (material and texture "steel") drawn
// with every kind of texture folder: textured when the images are found,
// Debian's standing in for a folder without them, else plain light blue;
// never black.
#include "raumschau_env.h"

#include "qtocbaseviewwidget.h"
#include "shapeattributes.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Graphic3d_Camera.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <V3d_View.hxx>

#include <QImage>

#include <filesystem>
#include <memory>

namespace textures_test {

// Sets or clears CSF_MDTVTexturesDirectory for one scope.
struct TextureVariable {
    QByteArray old;
    // qgetenv() gives an empty array for an unset variable and for one set to nothing, so this
    // flag is what tells the destructor whether to set or to unset.
    bool had;
    // The initialisers read the old value and the flag before the body changes the variable. A
    // null value unsets it.
    explicit TextureVariable(const char* value)
        : old(qgetenv("CSF_MDTVTexturesDirectory")),
          had(qEnvironmentVariableIsSet("CSF_MDTVTexturesDirectory")) {
        if (value)
            qputenv("CSF_MDTVTexturesDirectory", value);
        else
            qunsetenv("CSF_MDTVTexturesDirectory");
    }
    ~TextureVariable() {
        if (had)
            qputenv("CSF_MDTVTexturesDirectory", old);
        else
            qunsetenv("CSF_MDTVTexturesDirectory");
    }
};

// The centre pixel of a steel plate seen from above on a white ground, and
// whether its texture is mapped.
struct SteelPixel {
    QRgb pixel = 0;
    bool mapped = false;
};

// Opens a new view for one picture, so the texture variable and the fallback folder must be set
// before the call. Failed expectations do not stop it: an unreadable picture leaves the pixel at
// 0, which the caller's brightness check then rejects.
SteelPixel drawSteel(const std::string& picture) {
    SteelPixel out;
    QtOcBaseViewWidget view;
    view.resize(160, 120);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, kWindowWaitMs));
    view.setLights(false);
    view.setBackgroundColors(QColor("#ffffff"), QColor());
    view.view()->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    view.setProjectionDirection(1, 4);
    // The plate spans 0 to 4, 0 to 3 and 0 to 1, so the point (2, 1.5, 1) used below is the centre
    // of its top face.
    Handle(AIS_Shape) plate = new AIS_Shape(BRepPrimAPI_MakeBox(4, 3, 1).Shape());
    QtOcShapeAttributes steel;
    steel.texture = 4;  // Graphic3d_NOT_2D_BRUSHED
    steel.material = 8; // Graphic3d_NameOfMaterial_Steel
    steel.flags = QtOcShapeAttributes::TextureSet | QtOcShapeAttributes::MaterialSet;
    setShapeAttributes(steel, plate);
    view.addSelectable(plate);
    view.setUseTextures(true);
    view.fitAll();
    view.repaint();
    QApplication::processEvents();
    const Handle(Prs3d_ShadingAspect) aspect = plate->Attributes()->ShadingAspect();
    // Mapping can be switched on without an image behind it, so both the switch and the texture
    // map are asked.
    out.mapped = !aspect.IsNull() && aspect->Aspect()->ToMapTexture() &&
                 !aspect->Aspect()->TextureMap().IsNull();
    const QString file = QString::fromStdString(picture);
    // The picture has the size of the view, so the screen position of the plate's centre can be
    // used directly as a pixel position in the image.
    EXPECT_TRUE(view.takeScreenshot(file, view.width(), view.height()));
    const QImage img(file);
    EXPECT_FALSE(img.isNull());
    if (!img.isNull()) out.pixel = img.pixel(view.convertCenterToScreen(gp_Pnt(2, 1.5, 1)));
    return out;
}

} // namespace textures_test

TEST(Textures, SteelIsTexturedOrPlainLightBlueNeverBlack) {
    using namespace textures_test;
    const std::string debian = RAUMSCHAU_TEXTURES;
    TempDir dir("texturen");
    const std::string empty = dir / "leer";
    const std::string only = dir / "nur_eines";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(only);
    if (!debian.empty())
        std::filesystem::copy_file(debian + "/2d_MatraDatavision.rgb",
                                   only + "/2d_MatraDatavision.rgb");
    else
        trov_write_file(only + "/2d_MatraDatavision.rgb", "kein Bild");
    // The setter hands back the folder it replaces. Setting an empty one and putting the old one
    // back at once is how the current folder is read here.
    const QString debianFallback = setTextureFallbackFolder(QString());
    setTextureFallbackFolder(debianFallback);
    const bool haveDebian = !debian.empty();
    // The folder pointers refer to the strings debian, empty and only, which must stay unchanged
    // as long as the rows are used.
    struct Row {
        const char* name;
        const char* folder; // null: unset
        bool fallback;
        bool textured;
    } rows[] = {
        {"unset", nullptr, true, haveDebian},
        {"empty folder", empty.c_str(), true, haveDebian},
        {"only 2d_MatraDatavision.rgb", only.c_str(), true, haveDebian},
        {"Debian's", haveDebian ? debian.c_str() : empty.c_str(), true, haveDebian},
        {"unset, nothing behind it", nullptr, false, false},
        {"only 2d_MatraDatavision.rgb, nothing behind it", only.c_str(), false, false},
    };
    QRgb plain = 0, textured = 0;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one pass of the loop: the variable is put back before the next row sets its
        // own.
        TextureVariable variable(row.folder);
        const QString old = setTextureFallbackFolder(row.fallback ? debianFallback : QString());
        const SteelPixel p = drawSteel(dir / ("stahl" + std::to_string(n++) + ".png"));
        setTextureFallbackFolder(old);
        EXPECT_EQ(p.mapped, row.textured);
        const int r = qRed(p.pixel), g = qGreen(p.pixel), b = qBlue(p.pixel);
        // Black fails here, since its brightest channel is 0; the next check rejects the white
        // ground, where all three channels lie above 245.
        EXPECT_GT(std::max({r, g, b}), 90) << r << " " << g << " " << b;
        EXPECT_FALSE(r > 245 && g > 245 && b > 245) << "the plate is not drawn";
        if (!row.textured) {
            // Steel's own light blue: blue above red.
            EXPECT_GT(b, r + 15) << r << " " << g << " " << b;
            // Later rows overwrite earlier ones, so the comparison at the end uses the last plain
            // and the last textured row.
            plain = p.pixel;
        } else {
            textured = p.pixel;
        }
    }
    // The texture shows: the textured plate differs from the plain one.
    if (haveDebian) {
        // Sums the differences of the three channels: (100, 120, 140) against (103, 122, 143)
        // gives 3 + 2 + 3 = 8, which is enough.
        const int d = std::abs(qRed(plain) - qRed(textured)) +
                      std::abs(qGreen(plain) - qGreen(textured)) +
                      std::abs(qBlue(plain) - qBlue(textured));
        EXPECT_GT(d, 6) << std::hex << plain << " " << textured;
    }
}
