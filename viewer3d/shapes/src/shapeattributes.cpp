// Display attributes of shapes.
#include "shapeattributes.h"

#include "draw3d/appearance.h"

#include <AIS_Shape.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Graphic3d_Texture2Dmanual.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <Standard_Failure.hxx>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// Turns the appearance settings of drawing objects into display attributes and puts them on AIS
// shapes. applyObjectAppearance overlays one object's settings on a record that may already hold
// inherited ones, and setShapeAttributes applies the flagged values to a shape, texture first and
// opacity last. Texture images come from one folder, which textureFolder chooses and remembers in
// a static state until the environment variable or the fallback changes. Messages go through
// shapeLog, where g_log may rewrite the line before Qt prints it.
QtOcShapeLogFunction g_log = nullptr;

// Debian's copy of OpenCASCADE's images (package occt-misc).
QString g_fallbackFolder = QStringLiteral("/usr/share/opencascade/resources/Textures");

// The folder the images are read from, decided for the environment value
// and fallback seen last; textures already warned about for it.
struct TextureFolderState {
    bool decided = false;
    QByteArray variable;
    bool variableSet = false;
    QString fallback;
    QString folder;
    // Texture numbers, so that a missing image is reported once and not for each shape using it;
    // emptied when the folder is decided again.
    QSet<int> warned;
};
TextureFolderState& textureFolderState() {
    static TextureFolderState state;
    return state;
}

// The image files of the three textures the documents name (steel, wood,
// concrete), and the one OpenCASCADE itself looks for in a folder.
const char* const kTextureImages[] = {"2d_MatraDatavision.rgb", "2d_brushed.rgb", "2d_maple.rgb",
                                      "2d_rock.rgb"};

bool hasTextureImages(const QString& folder) {
    // QDir takes an empty path for the working directory, so without this test images lying there
    // by chance would count.
    if (folder.isEmpty()) return false;
    const QDir dir(folder);
    for (const char* image : kTextureImages)
        if (!QFileInfo(dir.filePath(QLatin1String(image))).isReadable()) return false;
    return true;
}

// The file of a built-in texture (Graphic3d_NameOfTexture2D order).
const char* textureImage(int texture) {
    static const char* const names[] = {
        "2d_MatraDatavision.rgb", "2d_alienskin.rgb", "2d_blue_rock.rgb", "2d_bluewhite_paper.rgb",
        "2d_brushed.rgb",         "2d_bubbles.rgb",   "2d_bumps.rgb",     "2d_cast.rgb",
        "2d_chipbd.rgb",          "2d_clouds.rgb",    "2d_flesh.rgb",     "2d_floor.rgb",
        "2d_galvnisd.rgb",        "2d_grass.rgb",     "2d_aluminum.rgb",  "2d_rock.rgb",
        "2d_knurl.rgb",           "2d_maple.rgb",     "2d_marble.rgb",    "2d_mottled.rgb",
        "2d_rain.rgb",            "2d_chess.rgba"};
    // The table holds 22 names, so 0 to 21 are valid; 22, which textureForName gives for a name it
    // does not know, yields null like a negative number.
    if (texture < 0 || texture >= int(sizeof(names) / sizeof(names[0]))) return nullptr;
    return names[texture];
}

void shapeLog(const QString& text, int level) {
    const QString line = g_log ? g_log(text, level) : text;
    if (level >= 1)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
}

// OpenCASCADE's numbers of the textures and materials the names ask for.
int textureForName(const char* name) {
    if (std::strcmp(name, "steel") == 0) return 4;     // Graphic3d_NOT_2D_BRUSHED
    if (std::strcmp(name, "wood") == 0) return 17;     // Graphic3d_NOT_2D_MAPLE
    if (std::strcmp(name, "concrete") == 0) return 15; // Graphic3d_NOT_2D_ROCK
    // One past the last entry of textureImage's table; setShapeAttributes takes it to mean no
    // texture.
    return 22;
}

int materialForName(const char* name) {
    if (std::strcmp(name, "steel") == 0) return Graphic3d_NameOfMaterial_Steel;
    if (std::strcmp(name, "concrete") == 0) return Graphic3d_NameOfMaterial_Stone;
    return Graphic3d_NameOfMaterial_DEFAULT;
}

// Quantity_Color raises an exception for components outside 0 to 1, so a document value such as
// 1.2 is cut to 1.0 first.
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

// Changes only what the object sets itself and leaves the rest of r in force:
// QtOcParserContext::push passes a copy of the parent level's attributes, which is how children
// inherit. A texture or material index without a name keeps the inherited value and flag.
void applyObjectAppearance(QtOcShapeAttributes& r, const QVEDraw3dObject* obj) {
    if (!obj || !obj->m_appearance) return;
    if (obj->effectiveFlags(AttributeTexture)) {
        if (const char* name = QVEDraw3dObjectAppearance::textureName(obj->textureIndex())) {
            r.texture = textureForName(name);
            r.flags |= QtOcShapeAttributes::TextureSet;
        }
    }
    if (obj->effectiveFlags(AttributeMaterial)) {
        if (const char* name = QVEDraw3dObjectAppearance::materialName(obj->materialIndex())) {
            r.material = materialForName(name);
            r.flags |= QtOcShapeAttributes::MaterialSet;
        }
    }
    if (obj->effectiveFlags(AttributeColor)) {
        double red, green, blue;
        obj->color(red, green, blue);
        r.color.SetValues(clamp01(red), clamp01(green), clamp01(blue), Quantity_TOC_RGB);
        r.flags |= QtOcShapeAttributes::ColorSet;
    }
    if (obj->effectiveFlags(AttributeTransparency)) {
        // Multiplied, not replaced, so nested objects fade together: an inherited 0.5 and an own
        // 0.5 give 0.25. The stored number works as opacity here, with 1 leaving the value as it
        // is.
        r.opacity *= obj->m_transparency;
        r.flags |= QtOcShapeAttributes::OpacitySet;
    }
}

const QtOcShapeAttributes& defaultShapeAttributes() {
    static const QtOcShapeAttributes defaults;
    return defaults;
}

const Quantity_Color& steelColor() {
    static const Quantity_Color c(0.67, 0.85, 0.9, Quantity_TOC_RGB);
    return c;
}

const Quantity_Color& stoneColor() {
    static const Quantity_Color c(0.78, 0.78, 0.78, Quantity_TOC_RGB);
    return c;
}

// Steel and stone get a fixed colour on top of the material, so this must run before setShapeColor
// or it overwrites the object's own colour.
void setShapeMaterial(const Handle(AIS_Shape) & shape, int material) {
    shape->SetMaterial(Graphic3d_MaterialAspect(Graphic3d_NameOfMaterial(material)));
    if (material == Graphic3d_NameOfMaterial_Steel)
        shape->SetColor(steelColor());
    else if (material == Graphic3d_NameOfMaterial_Stone)
        shape->SetColor(stoneColor());
}

void setShapeColor(const Handle(AIS_Shape) & shape, const Quantity_Color& color) {
    shape->SetColor(color);
}

void setShapeOpacity(const Handle(AIS_Shape) & shape, double opacity) {
    // OpenCASCADE counts the other way, 0 being opaque: opacity 0.25 becomes transparency 0.75.
    shape->SetTransparency(1.0 - opacity);
}

// The result reports the texture alone; when it fails, material, colour and opacity are still
// applied. The texture goes first because setShapeTexture installs a new shading aspect, which
// would drop a material or colour stored in the old one.
bool setShapeAttributes(const QtOcShapeAttributes& r, const Handle(AIS_Shape) & shape) {
    bool result = true;
    if ((r.flags & QtOcShapeAttributes::TextureSet) && r.texture != 22)
        result = setShapeTexture(shape, r.texture);
    if (r.flags & QtOcShapeAttributes::MaterialSet) setShapeMaterial(shape, r.material);
    if (r.flags & QtOcShapeAttributes::ColorSet) setShapeColor(shape, r.color);
    if (r.flags & QtOcShapeAttributes::OpacitySet) setShapeOpacity(shape, r.opacity);
    return result;
}

QString textureFolder() {
    TextureFolderState& state = textureFolderState();
    const bool set = qEnvironmentVariableIsSet("CSF_MDTVTexturesDirectory");
    const QByteArray variable = qgetenv("CSF_MDTVTexturesDirectory");
    // The set flag is compared as well, because qgetenv returns an empty array both for an unset
    // and for an empty variable.
    if (state.decided && state.variableSet == set && state.variable == variable &&
        state.fallback == g_fallbackFolder)
        return state.folder;
    state.decided = true;
    state.variableSet = set;
    state.variable = variable;
    state.fallback = g_fallbackFolder;
    state.warned.clear();
    state.folder = QString::fromLocal8Bit(variable);
    // The launcher names the program folder's Textures, which a fresh
    // installation may not fill; OpenCASCADE would then read nothing and
    // draw the textured shapes black. Debian's images serve instead.
    if (!hasTextureImages(state.folder) && hasTextureImages(g_fallbackFolder)) {
        shapeLog(QString::fromUtf8("Texturen: %1 -> verwende %2")
                     .arg(state.folder.isEmpty()
                              ? QString::fromUtf8("CSF_MDTVTexturesDirectory ist nicht gesetzt")
                              : QString::fromUtf8("Ordner '%1' enthält die Bilder nicht")
                                    .arg(state.folder),
                          g_fallbackFolder),
                 0);
        state.folder = g_fallbackFolder;
    }
    return state.folder;
}

// Returns the previous folder so that a caller can restore it. Nothing is read here: the next
// textureFolder call sees the difference and decides again.
QString setTextureFallbackFolder(const QString& folder) {
    QString old = g_fallbackFolder;
    g_fallbackFolder = folder;
    return old;
}

bool setShapeTexture(const Handle(AIS_Shape) & shape, int texture) {
    const QString folder = textureFolder();
    const char* image = textureImage(texture);
    Handle(Graphic3d_Texture2Dmanual) map;
    QString failure;
    if (!image) {
        failure = QString::fromUtf8("unbekannte Textur %1").arg(texture);
    } else {
        // By its full path, so that the folder decided above holds and not
        // the one OpenCASCADE fixes at its first texture in the process.
        const QString path = QDir(folder).filePath(QLatin1String(image));
        try {
            const QByteArray file = path.toLocal8Bit();
            map = new Graphic3d_Texture2Dmanual(TCollection_AsciiString(file.constData()));
        } catch (const Standard_Failure& f) {
            failure = QString::fromLatin1(f.GetMessageString());
        }
        // A map whose image cannot be read draws the shape black: the
        // shape keeps its plain colour instead.
        if (failure.isEmpty() && (map.IsNull() || !map->IsDone() || !QFileInfo(path).isReadable()))
            failure = QString::fromUtf8("Bilddatei '%1' fehlt oder ist unlesbar").arg(path);
    }
    if (!failure.isEmpty()) {
        TextureFolderState& state = textureFolderState();
        if (!state.warned.contains(texture)) {
            state.warned.insert(texture);
            shapeWarning(
                QString::fromUtf8("Umgebungsvariable für die Texturen ist nicht gesetzt -> Msg: %1")
                    .arg(failure));
        }
        // The shape's aspect has not been touched yet, so a failed texture leaves its look as it
        // was.
        return false;
    }
    Handle(Prs3d_ShadingAspect) aspect = new Prs3d_ShadingAspect();
    shape->Attributes()->SetShadingAspect(aspect);
    aspect->Aspect()->SetTextureMapOn();
    aspect->Aspect()->SetTextureMap(map);
    return true;
}

void setShapeLogFunction(QtOcShapeLogFunction function) {
    g_log = function;
}

void shapeWarning(const QString& text) {
    shapeLog(text, 1);
}
