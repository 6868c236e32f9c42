// raumschau-viewprobe: one base 3D view with the shipped look, showing a
// fixed steel frame or the shapes of a BRep file. It prints the camera and
// can write a picture (then it ends) or the scene as a BRep file.
#include "probe_scene.h"
#include "qtocbaseviewwidget.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kUsage = "Aufruf: raumschau-viewprobe [--brep DATEI] [Optionen]";

struct Options {
    std::string brep, shot, writeBrep;
    int projection = 0, orientation = 0, cube = 2;
    bool pbr = false;
    bool clip = false;
    char clipAxis = 'x';
    double clipValue = 0;
    bool clipPositive = true;
    int width = 400, height = 300;
};

bool toInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool toDouble(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return *s && !*end;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto more = [&](int n) { return i + n < argc; };
        if (a == "--brep" && more(1)) {
            o.brep = argv[++i];
        } else if (a == "--projection" && more(1)) {
            if (!toInt(argv[++i], 0, 1, o.projection)) return false;
        } else if (a == "--orientation" && more(1)) {
            if (!toInt(argv[++i], 0, 7, o.orientation)) return false;
        } else if (a == "--cube" && more(1)) {
            if (!toInt(argv[++i], -1, 4, o.cube)) return false;
        } else if (a == "--pbr") {
            o.pbr = true;
        } else if (a == "--clip" && more(2)) {
            std::string axis = argv[++i];
            if (axis != "x" && axis != "y" && axis != "z") return false;
            o.clip = true;
            o.clipAxis = axis[0];
            if (!toDouble(argv[++i], o.clipValue)) return false;
            if (more(1) && (!std::strcmp(argv[i + 1], "+") || !std::strcmp(argv[i + 1], "-")))
                o.clipPositive = argv[++i][0] == '+';
        } else if (a == "--shot" && more(1)) {
            o.shot = argv[++i];
            if (more(2) && argv[i + 1][0] != '-') {
                if (!toInt(argv[++i], 16, 8192, o.width) || !toInt(argv[++i], 16, 8192, o.height))
                    return false;
            }
        } else if (a == "--write-brep" && more(1)) {
            o.writeBrep = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

void printCamera(const Handle(V3d_View) & view) {
    Handle(Graphic3d_Camera) cam = view->Camera();
    gp_Pnt e = cam->Eye(), c = cam->Center();
    gp_Dir u = cam->Up();
    std::printf("Auge: %.4f %.4f %.4f\n", e.X(), e.Y(), e.Z());
    std::printf("Mitte: %.4f %.4f %.4f\n", c.X(), c.Y(), c.Z());
    std::printf("Oben: %.4f %.4f %.4f\n", u.X(), u.Y(), u.Z());
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }

    std::vector<TopoDS_Shape> shapes;
    std::vector<Quantity_Color> colours;
    bool scene = o.brep.empty();
    if (scene) {
        for (const ProbePart& p : probeFrame()) {
            shapes.push_back(p.shape);
            colours.push_back(p.colour);
        }
    } else {
        TopoDS_Shape read;
        BRep_Builder builder;
        bool ok = false;
        try {
            ok = BRepTools::Read(read, o.brep.c_str(), builder) && !read.IsNull();
        } catch (const Standard_Failure&) {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "BRep-Datei kann nicht gelesen werden: %s\n", o.brep.c_str());
            return 1;
        }
        if (read.ShapeType() == TopAbs_COMPOUND) {
            for (TopoDS_Iterator it(read); it.More(); it.Next())
                shapes.push_back(it.Value());
        } else {
            shapes.push_back(read);
        }
        colours.assign(shapes.size(), Quantity_Color(Quantity_NOC_STEELBLUE));
    }

    if (!o.writeBrep.empty()) {
        TopoDS_Compound all;
        BRep_Builder builder;
        builder.MakeCompound(all);
        for (const TopoDS_Shape& s : shapes)
            builder.Add(all, s);
        if (!BRepTools::Write(all, o.writeBrep.c_str())) {
            std::fprintf(stderr, "BRep-Datei kann nicht geschrieben werden: %s\n",
                         o.writeBrep.c_str());
            return 1;
        }
    }

    raumschauPrepareQtPlatform();
    QApplication app(argc, argv);
    QtOcBaseViewWidget view;
    view.setWindowTitle("raumschau-viewprobe");
    view.resize(o.width, o.height);

    view.setBackgroundColors(QColor("#f7f9ef"), QColor("#efebdc"));
    view.setShadingModel(o.pbr ? 1 : 0);
    view.setLights(o.pbr);
    view.setMultisampling(true, 8);
    view.setHighlightColor(QColor("#00ffff"));
    view.setSelectionColor(QColor("#ffff00"));
    for (size_t i = 0; i < shapes.size(); ++i) {
        Handle(AIS_Shape) prs = new AIS_Shape(shapes[i]);
        prs->SetColor(colours[i]);
        view.addSelectable(prs);
    }
    view.createViewCube(o.cube, 3, true, QColor("#000000"));
    view.showTrihedron(true);
    view.viewer()->SetRectangularGridValues(2.5, 0.0, 0.5, 0.5, 0.0);
    view.viewer()->SetRectangularGridGraphicValues(3.5, 1.0, 0.0);
    view.viewer()->ActivateGrid(Aspect_GT_Rectangular, Aspect_GDM_Lines);
    if (o.clip) {
        view.createClipPlanes();
        if (o.clipAxis == 'x') view.setXClipPlane(true, o.clipPositive, o.clipValue);
        if (o.clipAxis == 'y') view.setYClipPlane(true, o.clipPositive, o.clipValue);
        if (o.clipAxis == 'z') view.setZClipPlane(true, o.clipPositive, o.clipValue);
    }

    view.show();
    QApplication::processEvents();
    view.setProjectionDirection(o.projection, o.orientation);
    view.fitAll(0.05);
    QApplication::processEvents();

    printCamera(view.view());
    if (scene) {
        QPoint p = view.convertCenterToScreen(probeBeamCentre());
        std::printf("Riegelmitte: %d %d\n", p.x(), p.y());
        p = view.convertCenterToScreen(probeBasePlatePoint());
        std::printf("Fußplatte: %d %d\n", p.x(), p.y());
    }
    std::fflush(stdout);

    if (!o.shot.empty()) {
        if (!view.takeScreenshot(QString::fromLocal8Bit(o.shot.c_str()), o.width, o.height)) {
            std::fprintf(stderr, "Bild kann nicht geschrieben werden: %s\n", o.shot.c_str());
            return 1;
        }
        return 0;
    }
    return app.exec();
}
