// Kraftwahl's selection table against Qt's item view, in one run:
//   bench_kraftwahl_table [benchmark options]
// One cut with 100 subgroups of 100 rows, all open: a click on a row (the
// pending click taken, the area cleared, every item added again, the
// visible part drawn on the headless screen), beside a QTableView on a
// QStandardItemModel of 10,000 x 8 (offscreen) changing one row and
// painting its viewport into a QImage. The counter "ratio" of the table
// benchmark is its time over Qt's.
#include "kraftwahl_app.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include "plat/env.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Times one row change in two table widgets and puts the two costs in relation. The Qt benchmark
// leaves its seconds per pass in a global, and the table benchmark divides its own time by that,
// so Qt has to run first. The selection table is global state built once and reused, while the Qt
// model and view are built anew on each call of their benchmark.
constexpr int kGroups = 100, kRowsPerGroup = 100;
// Zero means that no Qt time exists yet; the ratio is then left out.
double g_qt_seconds = 0;
int g_area = -1;

bool set_up_table() {
    // The library may call a benchmark function several times with growing iteration counts; a
    // valid area number shows that the table already stands, so rows are not added twice.
    if (g_area >= 0) return true;
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_set("TROVMONITORS", "1024x768+0+0");
    plat_env_set("DATA", TROV_BENCH_DATA);
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/trov-bench-kw-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    plat_env_set("TEMP", tmpl);
    plat_env_set("TROVREGISTRY", (std::string(tmpl) + "/reg").c_str());
    std::snprintf(KW_Temp, sizeof KW_Temp, "%s", tmpl);
    if (Init_Grafik_Mode() != 0) return false;
    Init_RFont();
    Init_Prop_Sheets();
    const char* argv[] = {"Kraftwahl", "x.QXP", "-1", "63", "0", "255"};
    KW_COMMAND_LINE line;
    std::string why;
    if (!Parse_Kraftwahl_Command_Line(6, argv, &line, &why)) return false;
    Init_Kraftwahl_State(&line, tmpl);
    Add_Cut("Schnitt 1: Stab 1 bei s = 0.00 m");
    Set_Cut_Material(1, "Material: Stahl");
    Add_Group("Nachweis 1");
    static const char* const labels[KW_COMPONENTS] = {"N", "Vy", "Vz", "T", "My", "Mz"};
    for (int g = 0; g < kGroups; ++g) {
        Add_Subgroup(("Lastkollektive " + std::to_string(g + 1)).c_str());
        for (int r = 0; r < kRowsPerGroup; ++r) {
            // Numbers run on across subgroups from 1: g = 1, r = 0 gives 101, and the last row
            // gets 10,000.
            const int n = g * kRowsPerGroup + r + 1;
            Add_Row(("Lastkollektiv " + std::to_string(n) + ": LK " + std::to_string(n)).c_str());
            // The setters take no row handle, so they have to follow the Add_Row they belong to.
            // For n = 1 the values are 0.25, -0.75, -1.75 and so on.
            for (int c = 0; c < KW_COMPONENTS; ++c)
                Set_Row_Component(labels[c], (n % 97) * 0.25 - c);
            Set_Row_Values(n, 1.0);
            Set_Row_Label(("1.35*Lf" + std::to_string(n % 7 + 1) + "+1.5*Lf2").c_str());
        }
    }
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        cut->open = 1;
        for (SELECT_GROUP* group = cut->groups; group; group = group->next) {
            group->open = 1;
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                sub->open = 1;
        }
    }
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 20, -2);
    g_area = KW_Table_Area = Create_View_Area(3, 39, NPIXEL_X - 6, NPIXEL_Y - 5, 0, 1);
    Activate_Prop_Sheet();
    Draw_Selection_Table(g_area);
    // Any count but 10,000 makes the caller report an error instead of timing a smaller table.
    return Shown_Row_Count() == kGroups * kRowsPerGroup;
}

void BM_qt_table_view(benchmark::State& state) {
    // QApplication keeps references to argc and argv, and a process may hold just one instance, so
    // all three are static and outlive repeated calls.
    static int argc = 1;
    static char name[] = "bench_kraftwahl_table";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    QStandardItemModel model(kGroups * kRowsPerGroup, 8);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < 8; ++c)
            model.setItem(r, c, new QStandardItem(QString::number((r % 97) * 0.25 - c, 'f', 2)));
    QTableView view;
    view.setModel(&model);
    view.resize(1016, 724);
    view.show();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    int i = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int r = i++ % 30;
        // The row is selected: its colour and its values change.
        for (int c = 0; c < 8; ++c) {
            QStandardItem* item = model.item(r, c);
            item->setBackground(i % 2 ? QColor(204, 234, 234) : QColor(255, 251, 240));
            item->setForeground(i % 2 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        }
        // render paints at once, so the drawing falls inside the timed pass instead of waiting for
        // an event loop that never runs here.
        view.viewport()->render(&image);
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    g_qt_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
    state.counters["qt_ms"] = g_qt_seconds * 1000;
}

void BM_kraftwahl_click(benchmark::State& state) {
    if (!set_up_table()) {
        state.SkipWithError("Tabelle nicht aufgebaut");
        return;
    }
    int i = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Rows count from 1 here: i = 29 clicks row 30, i = 30 starts again at row 1.
        Set_Clicked_Row(1 + i++ % 30);
        Draw_Selection_Table(g_area);
        pxFlsh();
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
    state.counters["click_ms"] = s * 1000;
    // A Qt pass of 2 ms and a click of 3 ms would give 1.5.
    if (g_qt_seconds > 0) state.counters["ratio"] = s / g_qt_seconds;
}

// Benchmarks run in the order of registration by default, which puts the Qt time in place before
// the table needs it.
BENCHMARK(BM_qt_table_view)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kraftwahl_click)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
