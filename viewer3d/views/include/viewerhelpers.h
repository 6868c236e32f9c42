// Free helpers shared by the 3D viewer's model code and its views:
// conversions between Qt and OpenCASCADE values, running min/max boxes of
// shapes in world and view space, fitting a view with a margin and the
// area one view shows inside another. They hold no state.
#pragma once
#include <Aspect_TypeOfTriedronPosition.hxx>
#include <Aspect_VKeyFlags.hxx>
#include <Quantity_Color.hxx>
#include <Standard_Handle.hxx>
#include <gp_Pnt.hxx>

#include <NCollection_List.hxx>
#include <QColor>
#include <QString>
#include <TCollection_ExtendedString.hxx>

#include <vector>

class AIS_InteractiveContext;
class AIS_InteractiveObject;
class AIS_Shape;
class Graphic3d_Camera;
class V3d_View;
class V3d_Viewer;

// Maps a world point into another space, given a camera.
using ProjectionFunc = gp_Pnt (*)(const gp_Pnt& point, const Handle(Graphic3d_Camera) & camera);

// The colour's 8-bit channels divided by 255, taken as the screen (sRGB)
// values they name; an invalid colour is black.
Quantity_Color toQuantityColor(const QColor& color);
// Qt mouse buttons to OpenCASCADE's button bits (left, middle, right).
Aspect_VKeyMouse toVKeyMouse(Qt::MouseButtons buttons);
// Qt modifiers to OpenCASCADE's key-flag bits (shift, control, alt, meta).
Aspect_VKeyFlags toVKeyFlags(Qt::KeyboardModifiers modifiers);
// An OpenCASCADE display mode as the state file stores it: wire frame (0)
// is 1, anything else (shaded) 0.
int toStateDisplayMode(int displayMode);
// Corner index 0 upper right, 1 lower right, 2 lower left, 3 upper left;
// anything else centres.
Aspect_TypeOfTriedronPosition toTrihedronPosition(int corner);

// The three lights of the Phong look: a grey ambient light and two
// directional ones from the upper left and right, switched on.
void addPhongLights(const Handle(V3d_Viewer) & viewer);

double degToRad(double degrees);
// 0 below 0, 1 above 1, else the value.
double clamp01(double value);
// 1 and 2 stay, anything else gives 0.
int keepOneOrTwo(int value);
bool isNotOne(int value);
double vectorLength(double x, double y, double z);
double vectorLength(const std::vector<double>& xyz);
// The string's UTF-16 code units, and OpenCASCADE's string of them.
std::u16string toUtf16(const QString& text);
TCollection_ExtendedString toExtendedString(const QString& text);

// Names of OpenCASCADE materials (Graphic3d_NameOfMaterial) and built-in
// textures (Graphic3d_NameOfTexture2D); names compare with case.
QString materialName(int material);           // "steel" or "default"
int materialKindForName(const QString& name); // steel, satin or default
int textureKindForName(const QString& name);  // brushed, maple, rock or unknown
QString textureName(int texture);             // "steel", "concrete", "wood" or "unknown"

// The program's folder, its "data/" folder and the temporary folder.
QString applicationDirectory();
QString dataDirectory();
QString tempDirectory();

// A running box: bounds in the order xmin, xmax, ymin, ymax, zmin, zmax and
// a flag that is true while the box is still empty.
void extendMinMax(double x, double y, double z, double& xmin, double& xmax, double& ymin,
                  double& ymax, double& zmin, double& zmax, bool& first);

// Widens the box by another box given by its lower and upper corner.
void extendMinMaxBox(double lxmin, double lymin, double lzmin, double lxmax, double lymax,
                     double lzmax, double& xmin, double& xmax, double& ymin, double& ymax,
                     double& zmin, double& zmax, bool& first);
// Widens the box by the shape's world-space bounds (its location applied;
// a scaling location takes the vertex points). A null shape adds nothing.
void shapeBounds(const Handle(AIS_Shape) & shape, double& xmin, double& xmax, double& ymin,
                 double& ymax, double& zmin, double& zmax, bool& first);

// The point in the camera's view coordinates (x right, y up).
gp_Pnt projectToView(const gp_Pnt& point, const Handle(Graphic3d_Camera) & camera);

// Widens the box by every vertex of the shape, mapped by project.
void projectedShapeBounds(ProjectionFunc project, const Handle(AIS_Shape) & shape, double& xmin,
                          double& xmax, double& ymin, double& ymax, double& zmin, double& zmax,
                          bool& first, const Handle(Graphic3d_Camera) & camera);
// The same for every shape object of the list; other objects are skipped.
void projectShapesBounds(ProjectionFunc project,
                         const NCollection_List<Handle(AIS_InteractiveObject)>& objects,
                         double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                         double& zmax, bool& first, const Handle(Graphic3d_Camera) & camera);

// Fits the view to the shapes it shows, widened on every side by margin
// times the larger side of their view-space rectangle. Without a shown
// shape the view stays as it is.
void fitAllWithMargin(const Handle(AIS_InteractiveContext) & context, const Handle(V3d_View) & view,
                      double margin, bool redraw);

// The rectangle that source's view volume covers in target's window, as
// fractions of that window from its upper left corner (not clamped).
void projectViewArea(const Handle(V3d_View) & target, const Handle(V3d_View) & source, double& left,
                     double& top, double& right, double& bottom);
