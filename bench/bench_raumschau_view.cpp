// Redraws per second of the viewer's base 3D view (its paint path through
// the view controller's FlushViewEvents) against OpenCASCADE's own sample
// path, a bare Xw_Window with V3d_View and AIS_InteractiveContext, both on
// the same 2,000 solids (a 20 x 20 grid of the probe's steel frames) at the
// same size, in one run on one private Xvfb with Mesa's software OpenGL:
//   bench_raumschau_view [benchmark options]
//   bench_raumschau_view --write-brep FILE   (the 2,000 solids for DRAWEXE)
// Every redraw is a full one (the view is invalidated first). The counter
// "ratio" of the widget's benchmark is its rate over the bare rate.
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
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <plat/text.h>

namespace {

constexpr int kWidth = 480, kHeight = 360;
double g_bareRate = 0;

std::vector<ProbePart> parts() {
    std::vector<ProbePart> all;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            for (const ProbePart& p : probeFrame(i * 7.0, j * 3.0, 0))
                all.push_back(p);
    return all;
}

std::vector<Handle(AIS_Shape)> scene() {
    std::vector<Handle(AIS_Shape)> shapes;
    for (const ProbePart& p : parts()) {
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

template <class Redraw> double measure(benchmark::State& state, Redraw redraw) {
    redraw(); // first frame builds the presentations
    int64_t frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        redraw();
        ++frames;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double rate = secs > 0 ? frames / secs : 0;
    state.counters["redraws_per_s"] = rate;
    return rate;
}

void BM_BareOcctView(benchmark::State& state) {
    Handle(Aspect_DisplayConnection) disp = new Aspect_DisplayConnection();
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(disp, Standard_True);
    Handle(V3d_Viewer) viewer = new V3d_Viewer(driver);
    phongLights(viewer);
    Handle(AIS_InteractiveContext) ctx = new AIS_InteractiveContext(viewer);
    Handle(V3d_View) view = viewer->CreateView();
    Handle(Xw_Window) win = new Xw_Window(disp, "bare", 0, 0, kWidth, kHeight);
    view->SetWindow(win);
    win->Map();
    view->SetProj(V3d_XposYnegZpos);
    for (const Handle(AIS_Shape) & s : scene())
        ctx->Display(s, AIS_Shaded, 0, Standard_False);
    view->FitAll(0.05, Standard_False);
    g_bareRate = measure(state, [&] {
        view->Invalidate();
        view->Redraw();
    });
    view->Remove();
}

void BM_BaseViewWidget(benchmark::State& state) {
    QtOcBaseViewWidget w;
    w.resize(kWidth, kHeight);
    w.setLights(false);
    for (Handle(AIS_Shape) s : scene())
        w.addSelectable(s);
    w.show();
    QElapsedTimer waited;
    waited.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!w.windowHandle() || !w.windowHandle()->isExposed()) {
        state.SkipWithError("Fenster nicht sichtbar");
        return;
    }
    w.setProjectionDirection(1, 0);
    w.fitAll(0.05);
    double rate = measure(state, [&] {
        w.view()->Invalidate();
        w.repaint(); // paintEvent: FlushViewEvents redraws
    });
    state.counters["ratio"] = g_bareRate > 0 ? rate / g_bareRate : 0;
}

} // namespace

// The bare path first: the widget's ratio needs its rate.
BENCHMARK(BM_BareOcctView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BaseViewWidget)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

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
    return 0;
}
