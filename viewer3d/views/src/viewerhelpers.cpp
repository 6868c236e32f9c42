/*
 * Converts between Qt and OpenCASCADE values and measures shapes to frame a view. To fit a view,
 * the displayed objects are collected, the vertices of each shape are projected through the
 * camera, and the resulting boxes are merged into one rectangle. The bounds functions share a flag
 * named first: while it is true the limits hold nothing, so callers start with true and use the
 * limits only once it is false. Vertex points come from one cache for the whole process, which is
 * read under its lock.
 */
#include "viewerhelpers.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Graphic3d_Camera.hxx>
#include <Graphic3d_NameOfMaterial.hxx>
#include <Graphic3d_NameOfTexture2D.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The distinct vertex points of the shapes fitted so far, each in the frame
// of its own TShape. A fit walks every vertex of every shown shape after
// each camera move; walking the topology costs many times more than
// projecting the points, and a vertex is met once per edge and face that
// holds it. Shapes are not changed in place once shown (a changed model
// brings new shapes), so the points of a TShape stay valid while it lives.
// Entries whose TShape only the cache still holds are swept out as the
// cache grows.
class VertexCache {
  public:
    // The shape's points without its own location.
    const std::vector<gp_Pnt>& points(const TopoDS_Shape& shape) {
        // The TShape is shared by all placements of a part, so a part shown ten times takes one
        // entry.
        const TopoDS_TShape* key = shape.TShape().get();
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second.points;
        // Sweeping before the insertion keeps the new entry out of it. The returned reference
        // stays valid until a later call sweeps, so the caller has to hold the lock while reading
        // the points.
        if (entries_.size() >= sweepAt_) sweep();
        Entry& e = entries_[key];
        e.shape = shape.Located(TopLoc_Location());
        // The map keeps each shared vertex once: a box gives 8 vertices, where an explorer would
        // meet 48, two for each edge of each face.
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(e.shape, TopAbs_VERTEX, vertices);
        e.points.reserve(size_t(vertices.Extent()));
        // OpenCASCADE maps count from 1 up to and including Extent.
        for (int i = 1; i <= vertices.Extent(); ++i)
            e.points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
        return e.points;
    }
    // Taken by the caller, not by points(), because the reference it returns must stay protected
    // while it is read.
    std::mutex lock;

  private:
    // The handle in the entry also keeps the key's address from being given to another TShape
    // while the entry exists.
    struct Entry {
        TopoDS_Shape shape; // keeps the key's TShape alive
        std::vector<gp_Pnt> points;
    };
    // A reference count of 1 means that only the cache still holds the TShape. The next sweep
    // waits until the number of survivors has doubled, but at least until 256: 300 survivors set
    // it to 600, 50 set it to 256. This keeps the cost per added shape low.
    void sweep() {
        for (auto it = entries_.begin(); it != entries_.end();)
            if (it->second.shape.TShape()->GetRefCount() <= 1)
                it = entries_.erase(it);
            else
                ++it;
        sweepAt_ = std::max<size_t>(256, entries_.size() * 2);
    }
    std::unordered_map<const TopoDS_TShape*, Entry> entries_;
    size_t sweepAt_ = 256;
};

// Created on first use and kept until the program ends.
VertexCache& vertexCache() {
    static VertexCache cache;
    return cache;
}

} // namespace

// The two directional lights are headlights: their directions are relative to the camera, so the
// shading stays the same as the view turns. They mirror each other in X. Lights that are only
// added do not shine; the last call switches them on.
void addPhongLights(const Handle(V3d_Viewer) & viewer) {
    viewer->AddLight(new V3d_AmbientLight(Quantity_NOC_GRAY40));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(-0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->SetLightOn();
}

// An invalid colour becomes black.
Quantity_Color toQuantityColor(const QColor& color) {
    if (!color.isValid()) return Quantity_Color(0.0, 0.0, 0.0, Quantity_TOC_RGB);
    // "#rrggbb" names screen (sRGB) values; OpenCASCADE's plain RGB is
    // linear and would show every colour lighter than named.
    return Quantity_Color(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                          Quantity_TOC_sRGB);
}

// Swaps 0 and 1; every other value gives 0.
int toStateDisplayMode(int displayMode) {
    return displayMode == 0 ? 1 : 0;
}

// Buttons other than left, middle and right are dropped.
Aspect_VKeyMouse toVKeyMouse(Qt::MouseButtons buttons) {
    Aspect_VKeyMouse bits = Aspect_VKeyMouse_NONE;
    if (buttons & Qt::LeftButton) bits |= Aspect_VKeyMouse_LeftButton;
    if (buttons & Qt::MiddleButton) bits |= Aspect_VKeyMouse_MiddleButton;
    if (buttons & Qt::RightButton) bits |= Aspect_VKeyMouse_RightButton;
    return bits;
}

// Translates these four modifiers one by one; others, such as the keypad flag, are dropped and so
// cannot spoil the match with a gesture.
Aspect_VKeyFlags toVKeyFlags(Qt::KeyboardModifiers modifiers) {
    Aspect_VKeyFlags bits = Aspect_VKeyFlags_NONE;
    if (modifiers & Qt::ShiftModifier) bits |= Aspect_VKeyFlags_SHIFT;
    if (modifiers & Qt::ControlModifier) bits |= Aspect_VKeyFlags_CTRL;
    if (modifiers & Qt::AltModifier) bits |= Aspect_VKeyFlags_ALT;
    if (modifiers & Qt::MetaModifier) bits |= Aspect_VKeyFlags_META;
    return bits;
}

// The corners run clockwise from the upper right; any other number gives the centre.
Aspect_TypeOfTriedronPosition toTrihedronPosition(int corner) {
    switch (corner) {
    case 0:
        return Aspect_TOTP_RIGHT_UPPER;
    case 1:
        return Aspect_TOTP_RIGHT_LOWER;
    case 2:
        return Aspect_TOTP_LEFT_LOWER;
    case 3:
        return Aspect_TOTP_LEFT_UPPER;
    default:
        return Aspect_TOTP_CENTER;
    }
}

// Widens the limits to take in one point. The first point sets both ends, so the starting values
// of the limits do not matter.
void extendMinMax(double x, double y, double z, double& xmin, double& xmax, double& ymin,
                  double& ymax, double& zmin, double& zmax, bool& first) {
    if (first) {
        xmin = xmax = x;
        ymin = ymax = y;
        zmin = zmax = z;
        first = false;
        return;
    }
    // One value can pass only one end because lo <= hi holds after the first point, so the else is
    // enough. A NaN fails both comparisons and changes nothing.
    auto widen = [](double v, double& lo, double& hi) {
        if (v < lo)
            lo = v;
        else if (v > hi)
            hi = v;
    };
    widen(x, xmin, xmax);
    widen(y, ymin, ymax);
    widen(z, zmin, zmax);
}

// Merges a whole box into the limits. Mind the order of the arguments: the box comes as three
// minima and then three maxima, the limits as pairs per axis.
void extendMinMaxBox(double lxmin, double lymin, double lzmin, double lxmax, double lymax,
                     double lzmax, double& xmin, double& xmax, double& ymin, double& ymax,
                     double& zmin, double& zmax, bool& first) {
    if (first) {
        xmin = lxmin, xmax = lxmax, ymin = lymin, ymax = lymax, zmin = lzmin, zmax = lzmax;
        first = false;
        return;
    }
    xmin = std::min(xmin, lxmin), xmax = std::max(xmax, lxmax);
    ymin = std::min(ymin, lymin), ymax = std::max(ymax, lymax);
    zmin = std::min(zmin, lzmin), zmax = std::max(zmax, lzmax);
}

// Adds the shape's box in world axes to the limits. A null shape, or one that yields no box,
// leaves the limits and first untouched.
void shapeBounds(const Handle(AIS_Shape) & shape, double& xmin, double& xmax, double& ymin,
                 double& ymax, double& zmin, double& zmax, bool& first) {
    if (shape.IsNull() || shape->Shape().IsNull()) return;
    const TopoDS_Shape& s = shape->Shape();
    double lx0 = 0, lx1 = 0, ly0 = 0, ly1 = 0, lz0 = 0, lz1 = 0;
    bool localFirst = true;
    const double scale = s.Location().Transformation().ScaleFactor();
    // Differences in scale up to 0.0001 count as rounding and take the normal way. A truly scaled
    // shape is measured by its vertices, whose points already include the placement.
    if (std::abs(scale - 1.0) > 0.0001 && scale != 0.0) {
        // The box of a scaled placement would be taken before the scaling.
        for (TopExp_Explorer e(s, TopAbs_VERTEX); e.More(); e.Next()) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(e.Current()));
            extendMinMax(p.X(), p.Y(), p.Z(), lx0, lx1, ly0, ly1, lz0, lz1, localFirst);
        }
        if (localFirst) return;
    } else {
        Bnd_Box box;
        // The last argument lets the box use the triangulation where a shape has one.
        BRepBndLib::Add(s, box, Standard_True);
        if (box.IsVoid()) return;
        box.Get(lx0, ly0, lz0, lx1, ly1, lz1);
    }
    extendMinMaxBox(lx0, ly0, lz0, lx1, ly1, lz1, xmin, xmax, ymin, ymax, zmin, zmax, first);
}

double degToRad(double degrees) {
    return degrees * 3.141592653589793 / 180.0;
}

double clamp01(double value) {
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

int keepOneOrTwo(int value) {
    return value == 1 || value == 2 ? value : 0;
}

bool isNotOne(int value) {
    return value != 1;
}

double vectorLength(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

// Missing components count as zero and those after the third are ignored: {3, 4} gives 5.
double vectorLength(const std::vector<double>& xyz) {
    return vectorLength(xyz.size() > 0 ? xyz[0] : 0.0, xyz.size() > 1 ? xyz[1] : 0.0,
                        xyz.size() > 2 ? xyz[2] : 0.0);
}

// QString stores UTF-16, so the units are copied as they are. The length is passed along, so a
// null character inside the text does not end it.
std::u16string toUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Only the pointer is passed on here, so the text ends at its first null character.
TCollection_ExtendedString toExtendedString(const QString& text) {
    const std::u16string units = toUtf16(text);
    return TCollection_ExtendedString(units.c_str());
}

QString materialName(int material) {
    return material == Graphic3d_NOM_STEEL ? QStringLiteral("steel") : QStringLiteral("default");
}

// Wood and concrete share one material, so the name cannot be recovered from it: materialName
// returns "default" for both. The texture is what tells them apart.
int materialKindForName(const QString& name) {
    if (name == QLatin1String("steel")) return Graphic3d_NOM_STEEL;
    if (name == QLatin1String("wood") || name == QLatin1String("concrete"))
        return Graphic3d_NOM_SATIN;
    return Graphic3d_NOM_DEFAULT;
}

// textureName is the reverse of this table, so a name added here has to be added there as well.
int textureKindForName(const QString& name) {
    if (name == QLatin1String("steel")) return Graphic3d_NOT_2D_BRUSHED;
    if (name == QLatin1String("wood")) return Graphic3d_NOT_2D_MAPLE;
    if (name == QLatin1String("concrete")) return Graphic3d_NOT_2D_ROCK;
    return Graphic3d_NOT_2D_UNKNOWN;
}

QString textureName(int texture) {
    switch (texture) {
    case Graphic3d_NOT_2D_BRUSHED:
        return QStringLiteral("steel");
    case Graphic3d_NOT_2D_ROCK:
        return QStringLiteral("concrete");
    case Graphic3d_NOT_2D_MAPLE:
        return QStringLiteral("wood");
    default:
        return QStringLiteral("unknown");
    }
}

QString applicationDirectory() {
    return QCoreApplication::applicationDirPath();
}

// Ends with a slash, unlike applicationDirectory, so a file name can be appended directly.
QString dataDirectory() {
    return applicationDirectory() + "/" + "data/";
}

QString tempDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// Gives coordinates in the camera's own axes, in model units and without perspective. These are
// the coordinates that fitAllWithMargin hands to FitAll.
gp_Pnt projectToView(const gp_Pnt& point, const Handle(Graphic3d_Camera) & camera) {
    return camera->ConvertWorld2View(point);
}

// Measures the shape as the projection sees it, by its vertices. The box is gathered in local
// limits first and merged at the end, so a shape without vertices changes nothing.
void projectedShapeBounds(ProjectionFunc project, const Handle(AIS_Shape) & shape, double& xmin,
                          double& xmax, double& ymin, double& ymax, double& zmin, double& zmax,
                          bool& first, const Handle(Graphic3d_Camera) & camera) {
    if (!project || shape.IsNull() || shape->Shape().IsNull()) return;
    double lx0 = 0, lx1 = 0, ly0 = 0, ly1 = 0, lz0 = 0, lz1 = 0;
    bool localFirst = true;
    const TopoDS_Shape& s = shape->Shape();
    const bool placed = !s.Location().IsIdentity();
    // The cached points lack the shape's own location, so it is applied to each point before the
    // projection.
    const gp_Trsf place = s.Location().Transformation();
    VertexCache& cache = vertexCache();
    // Held until the function ends, because the loop reads the points inside the cache.
    std::lock_guard<std::mutex> guard(cache.lock);
    // Each point is a copy, so moving and projecting it leaves the cached one as it was.
    for (gp_Pnt p : cache.points(s)) {
        if (placed) p.Transform(place);
        p = project(p, camera);
        extendMinMax(p.X(), p.Y(), p.Z(), lx0, lx1, ly0, ly1, lz0, lz1, localFirst);
    }
    if (localFirst) return;
    extendMinMaxBox(lx0, ly0, lz0, lx1, ly1, lz1, xmin, xmax, ymin, ymax, zmin, zmax, first);
}

void projectShapesBounds(ProjectionFunc project,
                         const NCollection_List<Handle(AIS_InteractiveObject)>& objects,
                         double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                         double& zmax, bool& first, const Handle(Graphic3d_Camera) & camera) {
    for (const Handle(AIS_InteractiveObject) & obj : objects) {
        // Other kinds, such as a trihedron, are left out so that they do not influence the
        // framing. The test also makes the cast to AIS_Shape below fit.
        if (obj.IsNull() || obj->Type() != AIS_KindOfInteractive_Shape) continue;
        projectedShapeBounds(project, Handle(AIS_Shape)::DownCast(obj), xmin, xmax, ymin, ymax,
                             zmin, zmax, first, camera);
    }
}

// Frames the objects displayed in this view without turning the camera: the bounds are taken in
// the camera's axes, so only the rectangle of x and y counts and the depth is ignored.
void fitAllWithMargin(const Handle(AIS_InteractiveContext) & context, const Handle(V3d_View) & view,
                      double margin, bool redraw) {
    if (context.IsNull() || view.IsNull()) return;
    Handle(Graphic3d_Camera) camera = view->Camera();
    AIS_ListOfInteractive objects;
    context->ObjectsForView(objects, view, Standard_True, AIS_DS_Displayed);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    bool first = true;
    projectShapesBounds(projectToView, objects, xmin, xmax, ymin, ymax, zmin, zmax, first, camera);
    // Nothing to frame: fitting an empty rectangle would leave a degenerate
    // camera, so the view keeps its framing.
    if (first) return;
    if (margin > 0) {
        double w = xmax - xmin, h = ymax - ymin;
        // The same distance goes on all four sides. With an area of 100 x 40 and a margin of 0.1,
        // d is 10 and the framed area becomes 120 x 60. A margin of zero or less adds nothing.
        double d = margin * (h > w ? h : w);
        xmin -= d, xmax += d, ymin -= d, ymax += d;
    }
    view->FitAll(xmin, ymin, xmax, ymax);
    if (redraw) view->Redraw();
}

// Finds the part of the target view that the source view covers, as fractions of the target's
// width and height measured from its upper left corner. The values are not cut off, so they pass 0
// or 1 where the source sees beyond the target.
void projectViewArea(const Handle(V3d_View) & target, const Handle(V3d_View) & source, double& left,
                     double& top, double& right, double& bottom) {
    Handle(Graphic3d_Camera) src = source->Camera();
    Handle(Graphic3d_Camera) dst = target->Camera();
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    // The corners of the source's visible volume are the points with each coordinate -1 or 1. All
    // eight are needed, since near and far corners fall on different places when the two views
    // look in different directions.
    for (int z = -1; z <= 1; z += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int x = -1; x <= 1; x += 2) {
                gp_Pnt p = dst->Project(src->UnProject(gp_Pnt(x, y, z)));
                if (first) {
                    xmin = xmax = p.X(), ymin = ymax = p.Y();
                    first = false;
                } else {
                    xmin = std::min(xmin, p.X()), xmax = std::max(xmax, p.X());
                    ymin = std::min(ymin, p.Y()), ymax = std::max(ymax, p.Y());
                }
            }
    // Maps -1..1 to 0..1: an xmin of -0.5 gives left = 0.25.
    left = (xmin + 1) * 0.5;
    right = (xmax + 1) * 0.5;
    // Camera y grows upwards and the result grows downwards, so ymax gives the top: a ymax of 0.5
    // gives 1 - 0.75 = 0.25.
    top = 1 - (ymax + 1) * 0.5;
    bottom = 1 - (ymin + 1) * 0.5;
}
