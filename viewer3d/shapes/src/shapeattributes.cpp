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

#include <algorithm>
#include <cstring>

namespace {

QtOcShapeLogFunction g_log = nullptr;

// OpenCASCADE's numbers of the textures and materials the names ask for.
int textureForName(const char* name) {
    if (std::strcmp(name, "steel") == 0) return 4;     // Graphic3d_NOT_2D_BRUSHED
    if (std::strcmp(name, "wood") == 0) return 17;     // Graphic3d_NOT_2D_MAPLE
    if (std::strcmp(name, "concrete") == 0) return 15; // Graphic3d_NOT_2D_ROCK
    return 22;
}

int materialForName(const char* name) {
    if (std::strcmp(name, "steel") == 0) return Graphic3d_NameOfMaterial_Steel;
    if (std::strcmp(name, "concrete") == 0) return Graphic3d_NameOfMaterial_Stone;
    return Graphic3d_NameOfMaterial_DEFAULT;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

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
        r.opacity *= obj->m_transparency;
        r.flags |= QtOcShapeAttributes::OpacitySet;
    }
}

const Quantity_Color& steelColor() {
    static const Quantity_Color c(0.67, 0.85, 0.9, Quantity_TOC_RGB);
    return c;
}

const Quantity_Color& stoneColor() {
    static const Quantity_Color c(0.78, 0.78, 0.78, Quantity_TOC_RGB);
    return c;
}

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
    shape->SetTransparency(1.0 - opacity);
}

bool setShapeAttributes(const QtOcShapeAttributes& r, const Handle(AIS_Shape) & shape) {
    bool result = true;
    if ((r.flags & QtOcShapeAttributes::TextureSet) && r.texture != 22)
        result = setShapeTexture(shape, r.texture);
    if (r.flags & QtOcShapeAttributes::MaterialSet) setShapeMaterial(shape, r.material);
    if (r.flags & QtOcShapeAttributes::ColorSet) setShapeColor(shape, r.color);
    if (r.flags & QtOcShapeAttributes::OpacitySet) setShapeOpacity(shape, r.opacity);
    return result;
}

bool setShapeTexture(const Handle(AIS_Shape) & shape, int texture) {
    Handle(Prs3d_ShadingAspect) aspect = new Prs3d_ShadingAspect();
    shape->Attributes()->SetShadingAspect(aspect);
    aspect->Aspect()->SetTextureMapOn();
    try {
        Handle(Graphic3d_Texture2Dmanual) map =
            new Graphic3d_Texture2Dmanual(Graphic3d_NameOfTexture2D(texture));
        aspect->Aspect()->SetTextureMap(map);
    } catch (const Standard_Failure& failure) {
        shapeWarning(
            QString::fromUtf8("Umgebungsvariable für die Texturen ist nicht gesetzt -> Msg: %1")
                .arg(QString::fromLatin1(failure.GetMessageString())));
        return false;
    }
    return true;
}

void setShapeLogFunction(QtOcShapeLogFunction function) {
    g_log = function;
}

void shapeWarning(const QString& text) {
    const QString line = g_log ? g_log(text, 1) : text;
    qWarning().noquote() << line;
}
