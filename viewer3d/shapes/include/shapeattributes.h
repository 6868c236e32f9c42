// How a shape is shown: texture, material, colour and opacity inherited
// along the object tree, and their application to an AIS_Shape.
#pragma once
#include <Quantity_Color.hxx>
#include <Standard_Handle.hxx>

#include <QString>

class AIS_Shape;
class QVEDraw3dObject;

struct QtOcShapeAttributes {
    enum Flag : int {
        ColorSet = 0x01,
        MaterialSet = 0x08,
        TextureSet = 0x10,
        OpacitySet = 0x20,
    };
    // Graphic3d_NameOfTexture2D; 22 (Graphic3d_NOT_2D_UNKNOWN) is none.
    int texture = 22;
    // Graphic3d_NameOfMaterial; 24 is the default material.
    int material = 24;
    Quantity_Color color{1.0, 1.0, 1.0, Quantity_TOC_RGB};
    // 1.0 is opaque; the shape's transparency is 1 - opacity.
    double opacity = 1.0;
    int flags = 0;
};

// The attributes of a row outside any parent, made once (the colour's
// constructor converts its values every time): copies start from here.
const QtOcShapeAttributes& defaultShapeAttributes();

// Texture, material, colour (clamped to [0, 1]) and transparency of the
// object's appearance into r; an object without appearance leaves r alone.
void applyObjectAppearance(QtOcShapeAttributes& r, const QVEDraw3dObject* obj);

// The colours that steel and stone materials bring along.
const Quantity_Color& steelColor();
const Quantity_Color& stoneColor();

// Material m on the shape; steel (8) and stone (9) also set their colour.
void setShapeMaterial(const Handle(AIS_Shape) & shape, int material);
void setShapeColor(const Handle(AIS_Shape) & shape, const Quantity_Color& color);
// Transparency 1 - opacity.
void setShapeOpacity(const Handle(AIS_Shape) & shape, double opacity);
// Every attribute whose flag is set; false when the texture failed (the
// other attributes are still applied).
bool setShapeAttributes(const QtOcShapeAttributes& r, const Handle(AIS_Shape) & shape);
// One of OpenCASCADE's built-in textures on the shape, its image read from
// textureFolder(). An image that is missing or unreadable is not applied:
// the shape keeps its plain colour, the result is false and one warning
// per texture (and folder) is logged.
bool setShapeTexture(const Handle(AIS_Shape) & shape, int texture);

// The folder of the texture images: CSF_MDTVTexturesDirectory when it holds
// the images, else the fallback folder (Debian's) when that does, which is
// logged once; decided again when the variable changes.
QString textureFolder();
// Replaces the fallback folder (empty: none) and returns the old one.
QString setTextureFallbackFolder(const QString& folder);

// Where the builders' warnings go: the viewer installs its log (level 1 is
// a warning) and gets the stamped line back, which is then passed on to
// Qt's warning channel. Without one, the bare text goes there.
using QtOcShapeLogFunction = QString (*)(const QString& text, int level);
void setShapeLogFunction(QtOcShapeLogFunction function);
// Logs text at level Warnung and passes the line to Qt's warning channel.
void shapeWarning(const QString& text);
