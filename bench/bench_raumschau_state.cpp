// The view state of a document tab of 10,000 named objects (half of them
// hidden, a quarter transparent) against Qt and OpenCASCADE doing the same
// work bare:
//   Speichern: Tab: saveViewState (every row's keys and the camera into
//              the state file, synchronised). Bare: QSettings writing the
//              same keys and syncing.
//   Laden:     Tab: restoreViewState as a reload runs it, from a tab whose
//              rows are all shown and opaque. Bare: QSettings reading the
//              same keys, the hidden shapes erased, the transparent ones
//              set, one redraw.
// One run on a private Xvfb with Mesa's software OpenGL. The counter
// "ratio" of a tab benchmark is its time over the bare time.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtoclogger.h"
#include "qtocmodels.h"
#include "xvfb_server.h"
#include "bench_raumschau_scene.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Graphic3d_Camera.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <plat/text.h>

namespace {

constexpr int kObjects = 10000;
std::map<std::string, double> g_bareMs;
QTemporaryDir* g_dir = nullptr;

bool hiddenRow(int i) {
    return i % 2 == 0;
}
bool transparentRow(int i) {
    return i % 4 == 1;
}

// One shown tab with its state file.
struct Tab {
    QtOcObjectModel model;
    QtOcActionModel actions;
    std::unique_ptr<QSettings> state;
    std::unique_ptr<QtOcDocumentWidget> widget;
    bool ok = false;
    Tab() {
        fillBoxModel(model, kObjects, "Halle");
        state = std::make_unique<QSettings>(g_dir->filePath("tab.json.jsst"), QSettings::IniFormat);
        widget = std::make_unique<QtOcDocumentWidget>(-1, &model, nullptr);
        widget->resize(900, 600);
        widget->show();
        ok = waitExposed(*widget);
        QApplication::processEvents();
        widget->onModelsUpdated(&model, &actions, state.get());
        QApplication::processEvents();
    }
    QStandardItem* row(int i) const { return model.item(0)->child(i); }
    // What the user did: half hidden, a quarter transparent.
    void userStates() {
        widget->onDisplayAll();
        for (int i = 0; i < kObjects; ++i)
            if (transparentRow(i)) widget->setItemTransparency(row(i), 0.5);
        const bool blocked = model.blockSignals(true);
        for (int i = 0; i < kObjects; ++i)
            if (hiddenRow(i)) {
                row(i)->setCheckState(Qt::Unchecked);
                widget->setItemDisplayed(row(i), false);
            }
        model.blockSignals(blocked);
    }
    // As the reload leaves the rows: all shown, opaque.
    void fresh() {
        widget->onDisplayAll();
        for (int i = 0; i < kObjects; ++i)
            widget->setItemTransparency(row(i), 0.0);
    }
};

Tab& tab() {
    static Tab t;
    return t;
}

// The same shapes shown bare in a view of their own, and a settings file
// of the same keys.
struct Bare {
    QtOcObjectModel model;
    std::vector<Handle(AIS_Shape)> shapes;
    QtOcDefaultViewWidget view;
    std::unique_ptr<QSettings> state;
    bool ok = false;
    Bare() {
        fillBoxModel(model, kObjects, "Halle");
        for (int i = 0; i < kObjects; ++i) {
            Handle(AIS_Shape) s = itemShape(model.item(0)->child(i));
            shapes.push_back(s);
            view.addSelectable(s);
        }
        state = std::make_unique<QSettings>(g_dir->filePath("bare.json.jsst"), QSettings::IniFormat);
        view.resize(900, 600);
        view.show();
        ok = waitExposed(view);
        view.applySettings();
        QApplication::processEvents();
    }
    void write() {
        for (int i = 0; i < kObjects; ++i) {
            const QString g = QString::number(i + 2) + '/';
            state->setValue(g + "checkstate", hiddenRow(i) ? 0 : 2);
            state->setValue(g + "expanded", false);
            state->setValue(g + "selected", false);
            state->setValue(g + "transparency", transparentRow(i) ? 0.5 : 0.0);
            state->setValue(g + "display_mode", 0);
            state->setValue(g + "displayed", !hiddenRow(i));
        }
        const Handle(Graphic3d_Camera)& c = view.view()->Camera();
        state->beginGroup("Camera");
        const double v[10] = {c->Eye().X(),    c->Eye().Y(),    c->Eye().Z(), c->Center().X(),
                              c->Center().Y(), c->Center().Z(), c->Up().X(),  c->Up().Y(),
                              c->Up().Z(),     c->Scale()};
        const char* keys[10] = {"Eye_X",    "Eye_Y", "Eye_Z", "Center_X", "Center_Y",
                                "Center_Z", "Up_X",  "Up_Y",  "Up_Z",     "Scale"};
        for (int k = 0; k < 10; ++k)
            state->setValue(keys[k], v[k]);
        state->endGroup();
        state->sync();
    }
    void read() {
        const Handle(AIS_InteractiveContext)& ctx = view.context();
        for (int i = 0; i < kObjects; ++i) {
            const QString g = QString::number(i + 2) + '/';
            const int check = state->value(g + "checkstate").toInt();
            state->value(g + "expanded").toBool();
            state->value(g + "selected").toBool();
            const double t = state->value(g + "transparency").toDouble();
            state->value(g + "display_mode").toInt();
            const bool shown = state->value(g + "displayed").toBool();
            if (check == 0 || !shown) ctx->Erase(shapes[size_t(i)], Standard_False);
            if (t > 0) shapes[size_t(i)]->SetTransparency(t);
        }
        view.viewer()->Redraw();
    }
    void fresh() {
        const Handle(AIS_InteractiveContext)& ctx = view.context();
        for (const Handle(AIS_Shape) & s : shapes) {
            ctx->Display(s, Standard_False);
            s->SetTransparency(0.0);
        }
    }
};

Bare& bare() {
    static Bare b;
    return b;
}

void ratio(benchmark::State& state, const char* op, double ms) {
    state.counters["ratio"] = g_bareMs[op] > 0 ? ms / g_bareMs[op] : 0;
}

void BM_BareSave(benchmark::State& state) {
    if (!bare().ok) return state.SkipWithError("Fenster nicht sichtbar");
    g_bareMs["Speichern"] = measureStep(state, [] {}, [] { bare().write(); });
}

void BM_TabSave(benchmark::State& state) {
    if (!tab().ok) return state.SkipWithError("Fenster nicht sichtbar");
    tab().userStates();
    // Saves come at most every 100 ms; the pause is not timed.
    ratio(state, "Speichern",
          measureStep(
              state, [] { QThread::msleep(110); }, [] { tab().widget->saveViewState(); }));
}

void BM_BareRestore(benchmark::State& state) {
    if (!bare().ok) return state.SkipWithError("Fenster nicht sichtbar");
    bare().write();
    g_bareMs["Laden"] = measureStep(state, [] { bare().fresh(); }, [] { bare().read(); });
}

void BM_TabRestore(benchmark::State& state) {
    if (!tab().ok) return state.SkipWithError("Fenster nicht sichtbar");
    tab().userStates();
    QThread::msleep(110);
    tab().widget->saveViewState();
    ratio(state, "Laden",
          measureStep(
              state, [] { tab().fresh(); }, [] { tab().widget->restoreViewState(); }));
}

} // namespace

BENCHMARK(BM_BareSave)->Name("Bare/Speichern")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabSave)->Name("Tab/Speichern")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareRestore)->Name("Bare/Laden")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabRestore)->Name("Tab/Laden")->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.start("1024x768x24")) {
        plat_message(stderr,
                     "bench_raumschau_state: %s, \x81"
                     "bersprungen\n",
                     xvfb.why.c_str());
        return 0;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    qInstallMessageHandler(QtOcLogger::messageHandler);
    raumschauPrepareQtPlatform();
    int qargc = 1;
    char name[] = "bench_raumschau_state";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
