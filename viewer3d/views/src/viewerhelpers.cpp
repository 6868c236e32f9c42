#include "viewerhelpers.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <BRep_Tool.hxx>
#include <Graphic3d_Camera.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <algorithm>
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
        const TopoDS_TShape* key = shape.TShape().get();
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second.points;
        if (entries_.size() >= sweepAt_) sweep();
        Entry& e = entries_[key];
        e.shape = shape.Located(TopLoc_Location());
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(e.shape, TopAbs_VERTEX, vertices);
        e.points.reserve(size_t(vertices.Extent()));
        for (int i = 1; i <= vertices.Extent(); ++i)
            e.points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
        return e.points;
    }
    std::mutex lock;

  private:
    struct Entry {
        TopoDS_Shape shape; // keeps the key's TShape alive
        std::vector<gp_Pnt> points;
    };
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

VertexCache& vertexCache() {
    static VertexCache cache;
    return cache;
}

} // namespace

void addPhongLights(const Handle(V3d_Viewer) & viewer) {
    viewer->AddLight(new V3d_AmbientLight(Quantity_NOC_GRAY40));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(-0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->SetLightOn();
}

Quantity_Color toQuantityColor(const QColor& color) {
    if (!color.isValid()) return Quantity_Color(0.0, 0.0, 0.0, Quantity_TOC_RGB);
    // "#rrggbb" names screen (sRGB) values; OpenCASCADE's plain RGB is
    // linear and would show every colour lighter than named.
    return Quantity_Color(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                          Quantity_TOC_sRGB);
}

Aspect_VKeyMouse toVKeyMouse(Qt::MouseButtons buttons) {
    Aspect_VKeyMouse bits = Aspect_VKeyMouse_NONE;
    if (buttons & Qt::LeftButton) bits |= Aspect_VKeyMouse_LeftButton;
    if (buttons & Qt::MiddleButton) bits |= Aspect_VKeyMouse_MiddleButton;
    if (buttons & Qt::RightButton) bits |= Aspect_VKeyMouse_RightButton;
    return bits;
}

Aspect_VKeyFlags toVKeyFlags(Qt::KeyboardModifiers modifiers) {
    Aspect_VKeyFlags bits = Aspect_VKeyFlags_NONE;
    if (modifiers & Qt::ShiftModifier) bits |= Aspect_VKeyFlags_SHIFT;
    if (modifiers & Qt::ControlModifier) bits |= Aspect_VKeyFlags_CTRL;
    if (modifiers & Qt::AltModifier) bits |= Aspect_VKeyFlags_ALT;
    if (modifiers & Qt::MetaModifier) bits |= Aspect_VKeyFlags_META;
    return bits;
}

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

void extendMinMax(double x, double y, double z, double& xmin, double& xmax, double& ymin,
                  double& ymax, double& zmin, double& zmax, bool& first) {
    if (first) {
        xmin = xmax = x;
        ymin = ymax = y;
        zmin = zmax = z;
        first = false;
        return;
    }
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

gp_Pnt projectToView(const gp_Pnt& point, const Handle(Graphic3d_Camera) & camera) {
    return camera->ConvertWorld2View(point);
}

void projectedShapeBounds(ProjectionFunc project, const Handle(AIS_Shape) & shape, double& xmin,
                          double& xmax, double& ymin, double& ymax, double& zmin, double& zmax,
                          bool& first, const Handle(Graphic3d_Camera) & camera) {
    if (!project || shape.IsNull() || shape->Shape().IsNull()) return;
    double lx0 = 0, lx1 = 0, ly0 = 0, ly1 = 0, lz0 = 0, lz1 = 0;
    bool localFirst = true;
    const TopoDS_Shape& s = shape->Shape();
    const bool placed = !s.Location().IsIdentity();
    const gp_Trsf place = s.Location().Transformation();
    VertexCache& cache = vertexCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (gp_Pnt p : cache.points(s)) {
        if (placed) p.Transform(place);
        p = project(p, camera);
        extendMinMax(p.X(), p.Y(), p.Z(), lx0, lx1, ly0, ly1, lz0, lz1, localFirst);
    }
    if (localFirst) return;
    if (first) {
        xmin = lx0, xmax = lx1, ymin = ly0, ymax = ly1, zmin = lz0, zmax = lz1;
        first = false;
        return;
    }
    xmin = std::min(xmin, lx0), xmax = std::max(xmax, lx1);
    ymin = std::min(ymin, ly0), ymax = std::max(ymax, ly1);
    zmin = std::min(zmin, lz0), zmax = std::max(zmax, lz1);
}

void projectShapesBounds(ProjectionFunc project,
                         const NCollection_List<Handle(AIS_InteractiveObject)>& objects,
                         double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                         double& zmax, bool& first, const Handle(Graphic3d_Camera) & camera) {
    for (const Handle(AIS_InteractiveObject) & obj : objects) {
        if (obj.IsNull() || obj->Type() != AIS_KindOfInteractive_Shape) continue;
        projectedShapeBounds(project, Handle(AIS_Shape)::DownCast(obj), xmin, xmax, ymin, ymax,
                             zmin, zmax, first, camera);
    }
}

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
        double d = margin * (h > w ? h : w);
        xmin -= d, xmax += d, ymin -= d, ymax += d;
    }
    view->FitAll(xmin, ymin, xmax, ymax);
    if (redraw) view->Redraw();
}

void projectViewArea(const Handle(V3d_View) & target, const Handle(V3d_View) & source, double& left,
                     double& top, double& right, double& bottom) {
    Handle(Graphic3d_Camera) src = source->Camera();
    Handle(Graphic3d_Camera) dst = target->Camera();
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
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
    left = (xmin + 1) * 0.5;
    right = (xmax + 1) * 0.5;
    top = 1 - (ymax + 1) * 0.5;
    bottom = 1 - (ymin + 1) * 0.5;
}
