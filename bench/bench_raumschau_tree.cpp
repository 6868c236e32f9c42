// Three commands on a document tab of 10,000 objects in one assembly,
// against Qt and OpenCASCADE doing the same work bare:
//   Auswahl:   the assembly's row selected in the tree. Tab: the tree's
//              selection goes through QtOcDocumentWidget (subtree, context,
//              tree, property table). Bare: one QItemSelectionModel::select
//              of all rows, AddSelect per shape's owner, one HilightSelected.
//   Rahmen:    a rubber band over all: every owner selected in the context
//              (untimed). Tab: the view's selection comes back as named
//              rows (onViewSelectionChanged), which select tree, context
//              and table anew. Bare: as for Auswahl.
//   Alles:     "Alles anzeigen" with every row hidden. Tab: onDisplayAll.
//              Bare: check states set with the model's signals blocked,
//              Display per shape, one redraw.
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

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <plat/text.h>

namespace {

constexpr int kObjects = 10000;
std::map<std::string, double> g_bareMs;

// One shown tab for all tab benchmarks.
struct Tab {
    QtOcObjectModel model;
    QtOcActionModel actions;
    std::unique_ptr<QtOcDocumentWidget> widget;
    bool ok = false;
    Tab() {
        fillBoxModel(model, kObjects, "Baugruppe");
        widget = std::make_unique<QtOcDocumentWidget>(-1, &model, nullptr);
        widget->resize(900, 600);
        widget->show();
        ok = waitExposed(*widget);
        QApplication::processEvents();
        widget->onModelsUpdated(&model, &actions, nullptr);
        QApplication::processEvents();
    }
    QStandardItem* assembly() const { return model.item(0); }
};

Tab& tab() {
    static Tab t;
    return t;
}

// The same model and shapes, shown bare in the tab's own view (its
// context and viewer), without the tab's slots.
struct Bare {
    QtOcObjectModel model;
    QItemSelectionModel selection{&model};
    std::vector<Handle(AIS_Shape)> shapes;
    QtOcDefaultViewWidget view;
    bool ok = false;
    Bare() {
        fillBoxModel(model, kObjects, "Baugruppe");
        for (int i = 0; i < kObjects; ++i) {
            Handle(AIS_Shape) s = itemShape(model.item(0)->child(i));
            shapes.push_back(s);
            view.addSelectable(s);
        }
        view.resize(900, 600);
        view.show();
        ok = waitExposed(view);
        view.applySettings();
        QApplication::processEvents();
    }
    void selectAll() {
        const Handle(AIS_InteractiveContext)& ctx = view.context();
        ctx->ClearSelected(Standard_False);
        const QModelIndex assembly = model.index(0, 0);
        selection.select(
            QItemSelection(model.index(0, 0, assembly), model.index(kObjects - 1, 0, assembly)),
            QItemSelectionModel::ClearAndSelect);
        selection.select(model.index(0, 0), QItemSelectionModel::Select);
        for (const Handle(AIS_Shape) & s : shapes)
            ctx->AddSelect(s->GlobalSelOwner());
        ctx->HilightSelected(Standard_True);
    }
};

Bare& bare() {
    static Bare b;
    return b;
}

void clearBareSelection() {
    bare().selection.clear();
    bare().view.context()->ClearSelected(Standard_True);
}

void BM_BareSelect(benchmark::State& state) {
    if (!bare().ok) return state.SkipWithError("Fenster nicht sichtbar");
    g_bareMs["Auswahl"] = measureStep(state, clearBareSelection, [] { bare().selectAll(); });
}

void BM_BareRubberBand(benchmark::State& state) {
    if (!bare().ok) return state.SkipWithError("Fenster nicht sichtbar");
    g_bareMs["Rahmen"] = measureStep(state, clearBareSelection, [] { bare().selectAll(); });
}

void BM_BareDisplayAll(benchmark::State& state) {
    if (!bare().ok) return state.SkipWithError("Fenster nicht sichtbar");
    Bare& b = bare();
    auto hideAll = [&b] {
        const bool blocked = b.model.blockSignals(true);
        for (int i = 0; i < kObjects; ++i)
            b.model.item(0)->child(i)->setCheckState(Qt::Unchecked);
        b.model.item(0)->setCheckState(Qt::Unchecked);
        b.model.blockSignals(blocked);
        for (const Handle(AIS_Shape) & s : b.shapes)
            b.view.context()->Erase(s, Standard_False);
        b.view.viewer()->Redraw();
    };
    g_bareMs["Alles"] = measureStep(state, hideAll, [&b] {
        const bool blocked = b.model.blockSignals(true);
        b.model.item(0)->setCheckState(Qt::Checked);
        for (int i = 0; i < kObjects; ++i)
            b.model.item(0)->child(i)->setCheckState(Qt::Checked);
        b.model.blockSignals(blocked);
        for (const Handle(AIS_Shape) & s : b.shapes)
            b.view.context()->Display(s, Standard_False);
        b.view.viewer()->Redraw();
    });
}

void ratio(benchmark::State& state, const char* op, double ms) {
    state.counters["ratio"] = g_bareMs[op] > 0 ? ms / g_bareMs[op] : 0;
}

void clearTabSelection() {
    tab().widget->applyTreeSelection({}, {});
}

void BM_TabSelect(benchmark::State& state) {
    if (!tab().ok) return state.SkipWithError("Fenster nicht sichtbar");
    QItemSelectionModel* sel = tab().widget->objectTree()->selectionModel();
    const QModelIndex row = tab().assembly()->index();
    ratio(state, "Auswahl", measureStep(state, clearTabSelection, [sel, row] {
              sel->select(row, QItemSelectionModel::ClearAndSelect);
          }));
}

void BM_TabRubberBand(benchmark::State& state) {
    if (!tab().ok) return state.SkipWithError("Fenster nicht sichtbar");
    QtOcDocumentWidget* w = tab().widget.get();
    const Handle(AIS_InteractiveContext)& ctx = w->defaultView()->context();
    // The band's own work in the context (every owner selected) comes
    // before the view reports it, untimed as on the bare side.
    auto band = [w, &ctx] {
        clearTabSelection();
        for (int i = 0; i < kObjects; ++i) {
            Handle(AIS_Shape) s = w->shapes().value(tab().assembly()->child(i));
            ctx->AddSelect(s->GlobalSelOwner());
        }
    };
    ratio(state, "Rahmen", measureStep(state, band, [w, &ctx] {
              w->onViewSelectionChanged(ctx, w->defaultView()->view());
          }));
}

void BM_TabDisplayAll(benchmark::State& state) {
    if (!tab().ok) return state.SkipWithError("Fenster nicht sichtbar");
    QtOcDocumentWidget* w = tab().widget.get();
    ratio(state, "Alles",
          measureStep(
              state, [] { tab().assembly()->setCheckState(Qt::Unchecked); },
              [w] { w->onDisplayAll(); }));
}

} // namespace

BENCHMARK(BM_BareSelect)->Name("Bare/Auswahl")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabSelect)->Name("Tab/Auswahl")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareRubberBand)->Name("Bare/Rahmen")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabRubberBand)->Name("Tab/Rahmen")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareDisplayAll)->Name("Bare/Alles")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabDisplayAll)->Name("Tab/Alles")->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.start("1024x768x24")) {
        plat_message(stderr,
                     "bench_raumschau_tree: %s, \x81"
                     "bersprungen\n",
                     xvfb.why.c_str());
        return 0;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    qInstallMessageHandler(QtOcLogger::messageHandler);
    raumschauPrepareQtPlatform();
    int qargc = 1;
    char name[] = "bench_raumschau_tree";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
