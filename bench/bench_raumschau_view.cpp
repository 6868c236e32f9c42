// Time per frame of the viewer's base 3D view against OpenCASCADE's own
// sample path, a bare Xw_Window with V3d_View and AIS_InteractiveContext,
// both on the same 2,000 solids (a 20 x 20 grid of the probe's steel
// frames) at the same size and with the same camera, in one run on one
// private Xvfb with Mesa's software OpenGL:
//   bench_raumschau_view [benchmark options]
//   bench_raumschau_view --write-brep FILE   (the 2,000 solids for DRAWEXE)
// Two kinds of frame:
//  - a full redraw: the view invalidated, then the widget's paint path
//    (FlushViewEvents through the view controller) against V3d_View::Redraw;
//  - an orbit step: a mouse move of 10 pixels with Alt and the left button
//    held, through the widget's mouse handler, the view controller and the
//    paint it asks for, against V3d_View::Rotate by the same angle and a
//    redraw.
// A frame ends when the X server has shown it (software OpenGL puts the
// picture into the window through the server), so that no frame's tail is
// paid by the next one measured.
// Software rendering costs by the pixels drawn, so the bare view takes the
// widget's camera (the widget frames tighter than V3d_View::FitAll). The
// machine may be busy: each widget row times a bare frame after each of its
// own, and its "ratio" counter is the median over those pairs of widget
// time over bare time; the table at the end gives the same ratios.
#include "probe_scene.h"
#include "qtocbaseviewwidget.h"
#include "xvfb_server.h"

#include <AIS_Shape.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>
#include <Xw_Window.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <plat/text.h>

struct _XDisplay;
extern "C" int XSync(_XDisplay* display, int discard);

namespace {

constexpr int kWidth = 480, kHeight = 360;
constexpr int kDragStep = 10; // pixels per orbit step

std::vector<ProbePart> parts() {
    std::vector<ProbePart> all;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            for (const ProbePart& p : probeFrame(i * 7.0, j * 3.0, 0))
                all.push_back(p);
    return all;
}

// The solids once for both paths (meshed once, by the first display).
const std::vector<ProbePart>& sharedParts() {
    static const std::vector<ProbePart> all = parts();
    return all;
}

// Waits until the X server has done what the driver's connection asked
// (Xlib's own header would clash with Qt's names).
void syncDisplay(const Handle(V3d_Viewer) & viewer) {
    XSync(
        reinterpret_cast<_XDisplay*>(viewer->Driver()->GetDisplayConnection()->GetDisplayAspect()),
        0);
}

std::vector<Handle(AIS_Shape)> scene() {
    std::vector<Handle(AIS_Shape)> shapes;
    for (const ProbePart& p : sharedParts()) {
        Handle(AIS_Shape) s = new AIS_Shape(p.shape);
        s->SetColor(p.colour);
        shapes.push_back(s);
    }
    return shapes;
}

// The widget's lights, so that both paths shade alike.
void phongLights(const Handle(V3d_Viewer) & viewer) {
    viewer->AddLight(new V3d_AmbientLight(Quantity_NOC_GRAY40));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(-0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->AddLight(
        new V3d_DirectionalLight(gp_Dir(0.4, -0.5, -1.0), Quantity_NOC_GRAY70, Standard_True));
    viewer->SetLightOn();
}

struct BarePath {
    Handle(Aspect_DisplayConnection) disp;
    Handle(OpenGl_GraphicDriver) driver;
    Handle(V3d_Viewer) viewer;
    Handle(AIS_InteractiveContext) ctx;
    Handle(V3d_View) view;
    Handle(Xw_Window) win;
    bool rotateBack = false;

    BarePath() {
        disp = new Aspect_DisplayConnection();
        driver = new OpenGl_GraphicDriver(disp, Standard_True);
        viewer = new V3d_Viewer(driver);
        phongLights(viewer);
        ctx = new AIS_InteractiveContext(viewer);
        view = viewer->CreateView();
        win = new Xw_Window(disp, "bare", 0, 0, kWidth, kHeight);
        view->SetWindow(win);
        win->Map();
        view->SetProj(V3d_XposYnegZpos);
        for (const Handle(AIS_Shape) & s : scene())
            ctx->Display(s, AIS_Shaded, 0, Standard_False);
        view->FitAll(0.05, Standard_False);
        view->SetImmediateUpdate(Standard_False);
    }
    ~BarePath() { view->Remove(); }

    void redraw() {
        view->Invalidate();
        view->Redraw();
        syncDisplay(viewer);
    }
    // The turn a drag of kDragStep pixels across the widget gives (a
    // quarter turn per window width), to and fro.
    void rotateStep() {
        const double angle = double(kDragStep) / kWidth * M_PI_2;
        view->Rotate(0.0, 0.0, rotateBack ? -angle : angle, Standard_True);
        rotateBack = !rotateBack;
        view->Invalidate();
        view->Redraw();
        syncDisplay(viewer);
    }
};

struct WidgetPath {
    QtOcBaseViewWidget w;
    bool exposed = false;
    bool dragBack = false;
    QPoint centre{kWidth / 2, kHeight / 2};

    WidgetPath() {
        w.resize(kWidth, kHeight);
        w.move(kWidth + 40, 0);
        w.setLights(false);
        for (Handle(AIS_Shape) s : scene())
            w.addSelectable(s);
        w.show();
        QElapsedTimer waited;
        waited.start();
        while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        exposed = w.windowHandle() && w.windowHandle()->isExposed();
        if (!exposed) return;
        w.setProjectionDirection(1, 0);
        w.fitAll(0.05);
        w.repaint();
    }

    void redraw() {
        w.view()->Invalidate();
        w.repaint(); // paintEvent: FlushViewEvents redraws
        syncDisplay(w.viewer());
    }
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w.mapToGlobal(at), button, held, Qt::AltModifier);
        QApplication::sendEvent(&w, &e);
    }
    void press() { mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton); }
    void release() {
        mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    // One move of the held mouse, to and fro, and the paint it asked for
    // (as the event loop delivers it); false when the camera did not turn
    // or no frame was drawn.
    bool orbitStep() {
        const gp_Dir before = w.view()->Camera()->Direction();
        // Between one and two steps from the press point (back at the
        // press point the controller sees no drag at all).
        const QPoint to = centre + QPoint(dragBack ? kDragStep : 2 * kDragStep, 0);
        dragBack = !dragBack;
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        syncDisplay(w.viewer());
        const bool turned = !before.IsEqual(w.view()->Camera()->Direction(), 1e-9);
        return turned && !w.view()->IsInvalidated();
    }
};

std::unique_ptr<BarePath> g_bare;
std::unique_ptr<WidgetPath> g_widget;
std::map<std::string, double> g_ratios; // row -> widget time / bare time

BarePath& bare() {
    if (!g_bare) g_bare = std::make_unique<BarePath>();
    return *g_bare;
}

// The widget and, once it is shown, the bare view with the widget's camera.
WidgetPath* widget() {
    if (!g_widget) {
        BarePath& b = bare();
        g_widget = std::make_unique<WidgetPath>();
        if (g_widget->exposed) {
            b.view->Camera()->Copy(g_widget->w.view()->Camera());
            b.redraw();
        }
    }
    return g_widget->exposed ? g_widget.get() : nullptr;
}

double secondsOf(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A bare-only row: each iteration one frame.
template <class Frame> void runBare(benchmark::State& state, Frame frame) {
    if (!widget()) {
        state.SkipWithError("Fenster nicht sichtbar");
        return;
    }
    frame(); // first frame builds the presentations
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        const double s = secondsOf(t0);
        state.SetIterationTime(s);
        total += s;
        ++frames;
    }
    state.counters["frames_per_s"] = total > 0 ? frames / total : 0;
}

// A widget row: each iteration one widget frame (the time the row reports)
// and one bare frame after it for the paired ratio.
template <class Frame, class BareFrame>
void runPaired(benchmark::State& state, const char* row, Frame frame, BareFrame bareFrame) {
    if (!widget()) {
        state.SkipWithError("Fenster nicht sichtbar");
        return;
    }
    if (!frame()) {
        state.SkipWithError("kein Bild gezeichnet");
        return;
    }
    bareFrame();
    double mine = 0;
    int64_t frames = 0;
    std::vector<double> pairs; // widget time over bare time, per pair
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const bool drawn = frame();
        const double s = secondsOf(t0);
        state.SetIterationTime(s);
        if (!drawn) {
            state.SkipWithError("kein Bild gezeichnet");
            break;
        }
        mine += s;
        ++frames;
        auto t1 = std::chrono::steady_clock::now();
        bareFrame();
        const double theirs = secondsOf(t1);
        if (theirs > 0) pairs.push_back(s / theirs);
    }
    state.counters["frames_per_s"] = mine > 0 ? frames / mine : 0;
    // The median pair: a burst of other work on the machine spoils a few
    // pairs, not the figure.
    double ratio = 0;
    if (!pairs.empty()) {
        std::nth_element(pairs.begin(), pairs.begin() + pairs.size() / 2, pairs.end());
        ratio = pairs[pairs.size() / 2];
    }
    state.counters["ratio"] = ratio;
    g_ratios[row] = ratio;
}

void BM_BareOcctView(benchmark::State& state) {
    runBare(state, [] { bare().redraw(); });
}

void BM_BaseViewWidget(benchmark::State& state) {
    runPaired(
        state, "volles Neuzeichnen",
        [] {
            g_widget->redraw();
            return true;
        },
        [] { bare().redraw(); });
}

void BM_BareOcctRotate(benchmark::State& state) {
    runBare(state, [] { bare().rotateStep(); });
}

void BM_BaseViewOrbit(benchmark::State& state) {
    WidgetPath* w = widget();
    if (w) w->press();
    runPaired(
        state, "Orbit-Schritt (10 Pixel)", [w] { return w->orbitStep(); },
        [] { bare().rotateStep(); });
    if (w) w->release();
}

} // namespace

BENCHMARK(BM_BareOcctView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(BM_BaseViewWidget)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(BM_BareOcctRotate)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(BM_BaseViewOrbit)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-brep") {
        TopoDS_Compound all;
        BRep_Builder builder;
        builder.MakeCompound(all);
        for (const ProbePart& p : parts())
            builder.Add(all, p.shape);
        return BRepTools::Write(all, argv[2]) ? 0 : 1;
    }
    XvfbServer xvfb;
    if (!xvfb.start("1024x768x24")) {
        plat_message(stderr, "bench_raumschau_view: %s, \x81""bersprungen\n", xvfb.why.c_str());
        return 0;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    raumschauPrepareQtPlatform();
    int qargc = 1;
    char name[] = "bench_raumschau_view";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        std::printf("Zeit je Bild, Widget / bare V3d_View (Ziel: hoechstens 1.05):\n");
        for (const auto& [row, ratio] : g_ratios)
            std::printf("  %-26s %.2f\n", row.c_str(), ratio);
    }
    g_widget.reset();
    g_bare.reset();
    return 0;
}
