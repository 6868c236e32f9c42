// One wheel step of a document tab's default view with the overview
// following it, against OpenCASCADE's own path for the same work:
//   widget: the wheel turn goes to QtOcDefaultViewWidget (zoom, redraw,
//           cameraChanged); the queued call reaches QtOcOverViewWidget,
//           which copies the camera, fits with margin over every vertex of
//           the shown shapes, places the band and redraws;
//   bare:   two V3d_Views on Xw_Windows; the main view zooms by the same
//           factor and redraws, its camera is copied into the other view,
//           which fits on the bounding boxes (V3d_View::FitAll) and
//           redraws.
// The scene: 500 shapes of 50 boxes each, 25,000 boxes with 200,000
// vertices, in one run on a private Xvfb with Mesa's software OpenGL. Wheel
// turns alternate in and out, so the scene stays in view. The counter
// "ratio" of the widget benchmark is its time per step over the bare time.
#include "qtocdefaultviewwidget.h"
#include "qtoclogger.h"
#include "qtocoverviewwidget.h"
#include "viewerhelpers.h"
#include "xvfb_server.h"

#include <AIS_Shape.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <TopoDS_Compound.hxx>
#include <Xw_Window.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <plat/text.h>

namespace {

constexpr int kWidth = 480, kViewHeight = 360, kOverviewHeight = 100;
constexpr int kShapes = 500, kBoxesPerShape = 50;
double g_bareMs = 0;

// Shape i: a row of boxes of different sizes, rows side by side.
std::vector<TopoDS_Shape> scene() {
    std::vector<TopoDS_Shape> shapes;
    BRep_Builder b;
    for (int i = 0; i < kShapes; ++i) {
        TopoDS_Compound c;
        b.MakeCompound(c);
        for (int j = 0; j < kBoxesPerShape; ++j) {
            double x = (i % 25) * 12.0 + (j % 10) * 1.1, y = (i / 25) * 7.0 + (j / 10) * 1.3;
            b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 0.8, 0.9, 0.5 + 0.1 * (j % 7)).Shape());
        }
        shapes.push_back(c);
    }
    return shapes;
}

const std::vector<TopoDS_Shape>& sharedScene() {
    static const std::vector<TopoDS_Shape> shapes = scene();
    return shapes;
}

template <class Step> double measure(benchmark::State& state, Step step) {
    step(0); // the first frames build the presentations
    step(1);
    int64_t n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        step(n++);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        double(n ? n : 1);
    state.counters["ms_per_step"] = ms;
    return ms;
}

// The scale change of one wheel step (120 units) of OpenCASCADE's view
// controller, measured on the widget, so that both paths zoom alike.
double g_wheelFactor = 0;

void BM_BareTwoViews(benchmark::State& state) {
    Handle(Aspect_DisplayConnection) disp = new Aspect_DisplayConnection();
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(disp, Standard_True);
    Handle(V3d_Viewer) mainViewer = new V3d_Viewer(driver);
    Handle(V3d_Viewer) overViewer = new V3d_Viewer(driver);
    addPhongLights(mainViewer); // the widgets' lights, so that both shade alike
    overViewer->SetDefaultLights();
    overViewer->SetLightOn();
    Handle(AIS_InteractiveContext) mainCtx = new AIS_InteractiveContext(mainViewer);
    Handle(AIS_InteractiveContext) overCtx = new AIS_InteractiveContext(overViewer);
    Handle(V3d_View) main = mainViewer->CreateView();
    Handle(V3d_View) over = overViewer->CreateView();
    Handle(Xw_Window) mainWin = new Xw_Window(disp, "haupt", 0, 0, kWidth, kViewHeight);
    Handle(Xw_Window) overWin =
        new Xw_Window(disp, "Übersicht", 0, kViewHeight, kWidth, kOverviewHeight);
    main->SetWindow(mainWin);
    over->SetWindow(overWin);
    mainWin->Map();
    overWin->Map();
    main->ChangeRenderingParams().NbMsaaSamples = 8;
    main->SetBgGradientColors(Quantity_Color(0.97, 0.98, 0.94, Quantity_TOC_sRGB),
                              Quantity_Color(0.94, 0.92, 0.86, Quantity_TOC_sRGB), Aspect_GFM_VER,
                              Standard_False);
    over->SetBackgroundColor(Quantity_NOC_WHITE);
    for (const TopoDS_Shape& s : sharedScene()) {
        mainCtx->Display(new AIS_Shape(s), AIS_Shaded, 0, Standard_False);
        overCtx->Display(new AIS_Shape(s), AIS_Shaded, -1, Standard_False);
    }
    main->SetProj(V3d_XposYnegZpos);
    main->FitAll(0.05, Standard_False);
    const double factor = g_wheelFactor > 0 ? g_wheelFactor : 1.1;
    g_bareMs = measure(state, [&](int64_t i) {
        main->SetScale(i % 2 ? main->Scale() / factor : main->Scale() * factor);
        main->Redraw();
        over->Camera()->Copy(main->Camera());
        over->Camera()->SetAspect(double(kWidth) / kOverviewHeight);
        over->FitAll(0.05, Standard_False);
        over->Redraw();
    });
    main->Remove();
    over->Remove();
}

void BM_DefaultViewWithOverview(benchmark::State& state) {
    QWidget tab;
    auto* layout = new QVBoxLayout(&tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new QtOcDefaultViewWidget(&tab);
    auto* over = new QtOcOverViewWidget(&tab);
    over->setFixedHeight(kOverviewHeight);
    layout->addWidget(view, 1);
    layout->addWidget(over);
    over->followView(view);
    over->initialize();
    for (const TopoDS_Shape& s : sharedScene()) {
        view->addSelectable(new AIS_Shape(s));
        over->addNonSelectable(new AIS_Shape(s));
    }
    tab.resize(kWidth, kViewHeight + kOverviewHeight);
    tab.show();
    QElapsedTimer waited;
    waited.start();
    while (!(tab.windowHandle() && tab.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!tab.windowHandle() || !tab.windowHandle()->isExposed()) {
        state.SkipWithError("Fenster nicht sichtbar");
        return;
    }
    view->applySettings();
    QApplication::processEvents();
    const QPoint at(kWidth / 2, kViewHeight / 2);
    auto step = [&](int64_t i) {
        QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(),
                      QPoint(0, i % 2 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
        QCoreApplication::sendPostedEvents(over, QEvent::MetaCall);
    };
    double before = view->view()->Scale();
    step(0);
    g_wheelFactor = view->view()->Scale() / before;
    step(1);
    double ms = measure(state, step);
    state.counters["wheel_factor"] = g_wheelFactor;
    state.counters["ratio"] = g_bareMs > 0 ? ms / g_bareMs : 0;
}

} // namespace

// The widget first: the bare path zooms by the factor it measured; the
// widget's ratio then comes from a second, registered run after the bare.
BENCHMARK(BM_DefaultViewWithOverview)->Name("Zoomfaktor")->Iterations(2)->UseRealTime();
BENCHMARK(BM_BareTwoViews)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DefaultViewWithOverview)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.start("1024x768x24")) {
        plat_message(stderr,
                     "bench_raumschau_overview: %s, \x81"
                     "bersprungen\n",
                     xvfb.why.c_str());
        return 0;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    qInstallMessageHandler(QtOcLogger::messageHandler);
    raumschauPrepareQtPlatform();
    int qargc = 1;
    char name[] = "bench_raumschau_overview";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
