// The screenshot dialog's picture against OpenCASCADE's Draw harness:
//   print view: QtOcPrintViewWidget on the context and viewer of a base
//               view that shows the probe's steel frame, renderToFile into
//               a PNG (off-screen dump, then the image writer);
//   DRAWEXE:    occt-draw with the same frame as a BRep file: vinit,
//               vdisplay, vfit, then vdump into a PNG of the same size,
//               timed inside DRAWEXE (its start and the scene are not
//               counted).
// Pictures of 15 x 10 cm at 300 DPI (1771 x 1181) and 1200 DPI (7086 x
// 4724), in one run on one private Xvfb with Mesa's software OpenGL. The
// counter "ratio" of the print view's benchmarks is its time per picture
// over DRAWEXE's.
#include "probe_scene.h"
#include "qtocbaseviewwidget.h"
#include "qtocinithandler.h"
#include "qtocprintviewwidget.h"
#include "qtocsettings.h"
#include "raumschau_resources.h"
#include "xvfb_server.h"

#include <AIS_Shape.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <plat/text.h>

namespace {

constexpr int kPreviewWidth = 400, kPreviewHeight = 267;
QTemporaryDir* g_dir = nullptr;
std::map<int, double> g_drawMs; // DPI -> DRAWEXE's mean time per picture

int pixels(double cm, int dpi) {
    return int(cm / 2.54 * dpi);
}

QString frameBrep() {
    const QString path = g_dir->path() + "/rahmen.brep";
    if (QFile::exists(path)) return path;
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (const ProbePart& p : probeFrame())
        builder.Add(all, p.shape);
    BRepTools::Write(all, path.toLocal8Bit().constData());
    return path;
}

// Debian's occt-draw finds its plug-ins by their unversioned names, which
// only the -dev packages provide: links to the versioned ones stand in.
QString drawLibraries() {
    const QString dir = g_dir->path() + "/drawlibs";
    if (QDir(dir).exists()) return dir;
    QDir().mkpath(dir);
    const QDir system("/usr/lib/x86_64-linux-gnu");
    for (const QString& name : system.entryList({"libTK*.so.7"}, QDir::Files | QDir::System)) {
        const QString plain = name.left(name.size() - 2);
        if (!system.exists(plain)) QFile::link(system.filePath(name), dir + "/" + plain);
    }
    return dir;
}

void BM_Drawexe(benchmark::State& state) {
    const int dpi = int(state.range(0));
    QString draw = QStandardPaths::findExecutable("DRAWEXE");
    if (draw.isEmpty()) draw = QStandardPaths::findExecutable("occt-draw");
    if (draw.isEmpty()) {
        state.SkipWithError("DRAWEXE (occt-draw) fehlt");
        return;
    }
    const int w = pixels(15, dpi), h = pixels(10, dpi);
    const int64_t n = state.max_iterations;
    const QString script = g_dir->path() + QString("/bild%1.tcl").arg(dpi);
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(QString("pload VISUALIZATION MODELING\n"
                    "restore %1 rahmen\n"
                    "vinit View1 w=%2 h=%3\n"
                    "vdisplay -dispMode 1 rahmen\n"
                    "vsetcolor rahmen GRAY60\n"
                    "vfit\n"
                    "vdump %4/draw.png -width %5 -height %6\n"
                    "for {set i 0} {$i < %7} {incr i} {\n"
                    "  set t0 [clock microseconds]\n"
                    "  vdump %4/draw.png -width %5 -height %6\n"
                    "  puts \"BILD [expr [clock microseconds] - $t0]\"\n"
                    "}\n"
                    "exit\n")
                .arg(frameBrep())
                .arg(kPreviewWidth)
                .arg(kPreviewHeight)
                .arg(g_dir->path())
                .arg(w)
                .arg(h)
                .arg(n)
                .toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", drawLibraries());
    p.setProcessEnvironment(env);
    p.start(draw, {"-b", "-f", script});
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        state.SkipWithError("DRAWEXE endet nicht");
        return;
    }
    std::vector<double> secs;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("BILD ")) secs.push_back(line.mid(5).trimmed().toDouble() / 1e6);
    if (int64_t(secs.size()) < n) {
        state.SkipWithError("DRAWEXE hat keine Bilder gemacht");
        return;
    }
    size_t i = 0;
    double total = 0;
    for (auto _ : state) {
        state.SetIterationTime(secs[i]);
        total += secs[i++];
    }
    g_drawMs[dpi] = total * 1000.0 / double(i);
    state.counters["px"] = double(w) * h;
}

void BM_PrintView(benchmark::State& state) {
    const int dpi = int(state.range(0));
    const int w = pixels(15, dpi), h = pixels(10, dpi);
    QtOcBaseViewWidget view;
    view.resize(640, 480);
    view.setLights(false);
    for (const ProbePart& part : probeFrame()) {
        Handle(AIS_Shape) shape = new AIS_Shape(part.shape);
        shape->SetColor(part.colour);
        view.addNonSelectable(shape);
    }
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    view.setProjectionDirection(1, 0);
    view.fitAll(0.05);
    QtOcPrintViewWidget print;
    print.resize(kPreviewWidth, kPreviewHeight);
    print.show();
    print.initialize(view.context(), view.viewer());
    if (print.getView().IsNull() || print.getTrihedron().IsNull()) {
        state.SkipWithError("keine Druckansicht");
        return;
    }
    print.getView()->FitAll(print.m_xMin, print.m_yMin, print.m_xMax, print.m_yMax);
    const QString file = g_dir->path() + "/raumschau.png";
    if (!print.renderToFile(file, w, h)) { // first picture builds the buffers
        state.SkipWithError("Bild nicht erstellt");
        return;
    }
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!print.renderToFile(file, w, h)) {
            state.SkipWithError("Bild nicht erstellt");
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    view.viewer()->SetViewOff(print.getView());
    view.context()->Remove(print.getTrihedron(), Standard_False);
    if (n == 0) return;
    const double ms = total * 1000.0 / double(n);
    state.counters["px"] = double(w) * h;
    if (g_drawMs.count(dpi) && g_drawMs[dpi] > 0) state.counters["ratio"] = ms / g_drawMs[dpi];
}

} // namespace

// DRAWEXE first: the print view's ratio needs its time.
BENCHMARK(BM_Drawexe)->Arg(300)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Drawexe)->Arg(1200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PrintView)->Arg(300)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PrintView)->Arg(1200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.start("1024x768x24")) {
        plat_message(stderr, "bench_raumschau_picture: %s, \x81""bersprungen\n", xvfb.why.c_str());
        return 0;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    raumschauPrepareQtPlatform();
    int qargc = 1;
    char name[] = "bench_raumschau_picture";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    raumschauInitResources();
    QTemporaryDir dir;
    g_dir = &dir;
    // The print view reads the shipped defaults; the picture has no
    // trihedron, as DRAWEXE's has none.
    QtOcSettings* settings = QtOcInitHandler::instance()->settings();
    settings->createSessionSettings(QString());
    settings->sessionSettings()->setValue("DEFAULT_VIEW/Trihedron", false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir = nullptr;
    return 0;
}
