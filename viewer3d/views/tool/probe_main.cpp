// raumschau-viewprobe: one base 3D view with the shipped look, showing a
// fixed steel frame or the shapes of a BRep file. It prints the camera and
// can write a picture (then it ends) or the scene as a BRep file. With
// --tab it shows the scene as a document tab will: the default view with
// the shipped settings over the overview with its frame.
#include "probe_scene.h"
#include "qtocbaseviewwidget.h"
#include "qtocdefaultviewwidget.h"
#include "qtoclogger.h"
#include "qtocoverviewwidget.h"
#include "viewerhelpers.h"

#include <AIS_Shape.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The test for wrong arguments looks for this text word for word in stderr.
const char* kUsage = "Aufruf: raumschau-viewprobe [--brep DATEI] [Optionen]";
const char* kTabUsage = "       raumschau-viewprobe --tab [--zoom N] [--band-colour #RRGGBB] "
                        "[--shot DATEI [BREITE HÖHE]]";

// Filled by parse(); an option not given keeps its default, and an empty string stands for "not
// given". width and height size the window as well as the picture. zoom and bandColour are
// accepted only with --tab.
struct Options {
    std::string brep, shot, writeBrep;
    int projection = 0, orientation = 0, cube = 2;
    bool pbr = false;
    bool clip = false;
    char clipAxis = 'x';
    double clipValue = 0;
    bool clipPositive = true;
    int width = 400, height = 300;
    bool tab = false;
    int zoom = 0;
    std::string bandColour;
};

bool toInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // *s turns down an empty string, *end trailing characters as in "8x". Numbers too large for
    // long come back as its limit and fail the range check. out changes only on success.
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
    // An option whose value is missing matches no branch and falls through to the last else, so a
    // bare --shot is an error like an unknown word.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // True when n more arguments follow. i is captured by reference, so this counts from the
        // current position even after ++i.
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
            // The sign is optional and must stand alone: in "--clip x 0 --shot b.png" the next
            // word also starts with '-' but is left for the next round.
            if (more(1) && (!std::strcmp(argv[i + 1], "+") || !std::strcmp(argv[i + 1], "-")))
                o.clipPositive = argv[++i][0] == '+';
        } else if (a == "--shot" && more(1)) {
            o.shot = argv[++i];
            // The size is taken only as a pair, width first, as in "--shot b.png 320 240". A lone
            // number is left over and fails as an unknown option.
            if (more(2) && argv[i + 1][0] != '-') {
                if (!toInt(argv[++i], 16, 8192, o.width) || !toInt(argv[++i], 16, 8192, o.height))
                    return false;
            }
        } else if (a == "--tab") {
            o.tab = true;
        } else if (a == "--zoom" && more(1)) {
            if (!toInt(argv[++i], -20, 20, o.zoom)) return false;
        } else if (a == "--band-colour" && more(1)) {
            o.bandColour = argv[++i];
            if (!QColor::isValidColor(QString::fromStdString(o.bandColour))) return false;
        } else if (a == "--write-brep" && more(1)) {
            o.writeBrep = argv[++i];
        } else {
            return false;
        }
    }
    // The tab shows the probe's frame only.
    if (!o.tab && (o.zoom != 0 || !o.bandColour.empty())) return false;
    if (o.tab && (!o.brep.empty() || o.clip || o.pbr || !o.writeBrep.empty())) return false;
    return true;
}

void printCamera(const Handle(V3d_View) & view) {
    Handle(Graphic3d_Camera) cam = view->Camera();
    gp_Pnt e = cam->Eye(), c = cam->Center();
    gp_Dir u = cam->Up();
    // The tests find these lines by their labels and compare them as text, so wording and decimals
    // must stay in step with them.
    std::printf("Auge: %.4f %.4f %.4f\n", e.X(), e.Y(), e.Z());
    std::printf("Mitte: %.4f %.4f %.4f\n", c.X(), c.Y(), c.Z());
    std::printf("Oben: %.4f %.4f %.4f\n", u.X(), u.Y(), u.Z());
}

// The document tab: default view over overview, both on the probe's frame,
// the overview following the default view as in a document widget.
int runTab(QApplication& app, const Options& o) {
    // Lives on the stack and is the Qt parent of both views, which are therefore deleted with it
    // on return.
    QWidget tab;
    tab.setWindowTitle("raumschau-viewprobe --tab");
    auto* layout = new QVBoxLayout(&tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new QtOcDefaultViewWidget(&tab);
    auto* over = new QtOcOverViewWidget(&tab);
    over->setFixedHeight(100);
    layout->addWidget(view, 1);
    layout->addWidget(over);
    over->followView(view);
    over->initialize();
    for (const ProbePart& p : probeFrame()) {
        Handle(AIS_Shape) shown = new AIS_Shape(p.shape);
        shown->SetColor(p.colour);
        view->addSelectable(shown);
        // OpenCASCADE ties an interactive object to one context, so each view gets a presentation
        // of its own over the same shape.
        Handle(AIS_Shape) copy = new AIS_Shape(p.shape);
        copy->SetColor(p.colour);
        over->addNonSelectable(copy);
    }
    view->viewer()->SetRectangularGridValues(0.0, 0.0, 0.5, 0.5, 0.0);
    view->viewer()->SetRectangularGridGraphicValues(3.5, 1.5, 0.0);
    view->viewer()->ActivateGrid(Aspect_GT_Rectangular, Aspect_GDM_Lines);

    tab.resize(o.width, o.height);
    tab.show();
    // The layout gives the views their size when the window is shown; screen positions worked out
    // earlier would not fit.
    QApplication::processEvents();
    view->applySettings();
    QApplication::processEvents();

    QPoint at = view->convertCenterToScreen(probeBeamCentre());
    // 120 is one wheel notch in Qt, so --zoom -3 sends three events of -120. All aim at the pixel
    // where the beam centre was before the first. sendEvent() delivers at once and takes no
    // ownership, so a local event will do.
    for (int i = 0; i < std::abs(o.zoom); ++i) {
        QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(),
                          QPoint(0, o.zoom > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QApplication::processEvents();
    }
    if (!o.bandColour.empty())
        over->setRubberBandColor(QColor(QString::fromStdString(o.bandColour)));
    QApplication::processEvents();

    printCamera(view->view());
    at = view->convertCenterToScreen(probeBeamCentre());
    std::printf("Riegelmitte: %d %d\n", at.x(), at.y());
    QPoint small = over->convertCenterToScreen(probeBeamCentre());
    std::printf("Riegelmitte Übersicht: %d %d\n", small.x(), small.y());
    std::printf("Übersicht: %d %d %d %d\n", over->x(), over->y(), over->width(), over->height());
    QRect band = over->rubberBand()->geometry();
    std::printf("Rahmen: %d %d %d %d%s\n", band.x(), band.y(), band.width(), band.height(),
                over->rubberBand()->isVisible() ? "" : " verborgen");
    // Into a pipe stdout is buffered; the flush hands a reader the lines while the window stays
    // open.
    std::fflush(stdout);

    if (!o.shot.empty()) {
        view->repaint();
        over->repaint();
        QApplication::processEvents();
        // Takes the pixels from the screen, so both views and the frame land in one picture, and
        // so would another window lying on top. Hence the repaints and the event round just
        // before.
        QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(tab.winId());
        if (!picture.save(QString::fromLocal8Bit(o.shot.c_str()), "PNG")) {
            std::fprintf(stderr, "Bild kann nicht geschrieben werden: %s\n", o.shot.c_str());
            return 1;
        }
        return 0;
    }
    return app.exec();
}

} // namespace

// Exit codes: 2 for wrong arguments, 1 when a file cannot be read or written, 0 after a picture,
// otherwise that of the event loop.
int main(int argc, char** argv) {
    Options o;
    // Runs before QApplication can take out its own options, so -platform and the like count as
    // wrong arguments.
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "%s\n%s\n", kUsage, kTabUsage);
        return 2;
    }
    if (o.tab) {
        // Only critical reports reach stderr, as in the viewer.
        qInstallMessageHandler(QtOcLogger::messageHandler);
        raumschauPrepareQtPlatform();
        QApplication app(argc, argv);
        return runTab(app, o);
    }

    // The BRep files are read and written before QApplication exists, so an error there ends the
    // program without needing a display.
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
            // A false result, a null shape and an exception all lead to the same message.
            ok = BRepTools::Read(read, o.brep.c_str(), builder) && !read.IsNull();
        } catch (const Standard_Failure&) {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "BRep-Datei kann nicht gelesen werden: %s\n", o.brep.c_str());
            return 1;
        }
        if (read.ShapeType() == TopAbs_COMPOUND) {
            // Opens one level only: a file written from the frame gives its five parts back as
            // single shapes, while a compound inside the compound stays one shape.
            for (TopoDS_Iterator it(read); it.More(); it.Next())
                shapes.push_back(it.Value());
        } else {
            shapes.push_back(read);
        }
        // The BRep file brings no colours. The display loop reads both vectors with one index, so
        // they must have the same length.
        colours.assign(shapes.size(), Quantity_Color(Quantity_NOC_STEELBLUE));
    }

    // Even a single shape is wrapped in a compound, which the reading branch above takes apart
    // again. Writing does not end the program; the view still follows.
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

    // The pixel checks and the golden picture rest on these two colours.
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
    // The order matters: fitAll() depends on the window size, settled by show() and the event
    // round, and on the direction. The positions printed below hold only after the fit.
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
        // The same size as the window, so the printed pixel positions hold in the picture.
        if (!view.takeScreenshot(QString::fromLocal8Bit(o.shot.c_str()), o.width, o.height)) {
            std::fprintf(stderr, "Bild kann nicht geschrieben werden: %s\n", o.shot.c_str());
            return 1;
        }
        return 0;
    }
    return app.exec();
}
