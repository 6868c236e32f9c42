// What the Raumschau benchmarks of a document tab share: a model of many
// named boxes, waiting for a window to show, and timing a step with its
// set-up left out.
#pragma once
#include "qtocmodels.h"

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

// The assembly `name` with `count` named boxes (ids 2 ...) in rows of 100.
inline void fillBoxModel(QtOcObjectModel& model, int count, const char* name) {
    model.clear();
    auto* assembly = QtOcObjectItem::checkedRow(name, 1, 0, "assembly", "", "");
    QList<QStandardItem*> rows;
    for (int i = 0; i < count; ++i) {
        auto* row =
            QtOcObjectItem::checkedRow(QString("Teil %1").arg(i), i + 2, 0, "part", "box", "");
        const double x = (i % 100) * 1.5, y = (i / 100) * 1.5;
        row->setShape(new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 1, 1, 1).Shape()));
        rows << row;
    }
    assembly->appendRows(rows);
    model.invisibleRootItem()->appendRow(assembly);
}

// True once the widget's window is exposed (at most ten seconds).
inline bool waitExposed(QWidget& w) {
    QElapsedTimer waited;
    waited.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return w.windowHandle() && w.windowHandle()->isExposed();
}

// The mean time of step in milliseconds (also the counter "ms"), each run
// after setup, which is not timed.
template <class Setup, class Step> double measureStep(benchmark::State& state, Setup setup, Step step) {
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        ++n;
    }
    const double ms = total / double(n ? n : 1);
    state.counters["ms"] = ms;
    return ms;
}
