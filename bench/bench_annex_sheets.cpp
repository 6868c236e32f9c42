// The annex editor's EN 1990 factor sheet beside Qt.
//
// Ours: Show_EC0_Factor_Sheet for the German document with both blocks open
// (the building and bridge factor tables: about 330 number fields over eight
// pictures) is built into a view area of the editor's content size, which
// draws it, then scrolled by one page and drawn again, on the headless
// display. The pixel layer draws the pictures from what it keeps decoded
// while their files stay unchanged.
//
// Qt: the same pictures decoded once into QImages (white made transparent),
// and per iteration the same number texts formatted and, for the same two
// scroll positions, a white area, the pictures that reach into it and the
// field boxes with their texts painted into a QImage of the area's size
// (offscreen platform, DejaVu Sans 11 px without antialiasing, as our
// field font). The places are taken from our built sheet, so both sides
// paint the same picture and text positions.
//
// At the end the times and the ratio ours / Qt are printed (target at most
// 2.0).
#include "annex.h"
#include "sheet_ec01.h"

#include "plat/env.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <benchmark/benchmark.h>
#include "bench_sheets.h"
#include "bench_times.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The editor's content area on 1024 x 768 (with its vertical slider).
constexpr int kX1 = 232, kY1 = 100, kX2 = 1000, kY2 = 745;

NAD_DOCUMENT g_document;

struct PlacedPicture {
    std::string path;
    int x1, y1, x2, y2;
    QImage image;
};
struct PlacedField {
    int x, y;
    std::string format;
    const double* value;
};
// What the sheet holds, read from our built area for the peer.
std::vector<PlacedPicture> g_pictures;
std::vector<PlacedField> g_fields;
int g_page = 0;

int open_sheet() {
    static int area = -1;
    if (area >= 0) return area;
    bench_start_sheets((std::string(TROV_BENCH_DATA) + "/SCREEN").c_str());
    Set_Standard_Document(&g_document, "Deutschland");
    Define_Prop_Sheet(0, 0, 1023, 767, 0, 0, nullptr, 20, 0);
    area = Create_View_Area(kX1, kY1, kX2, kY2, 0, 1);
    Activate_Prop_Sheet();
    Show_EC0_Factor_Sheet(area, &g_document.ec0, 1);
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[area];
    g_page = a->y2 - a->y1;
    for (VIEW_AREA_ITEM* it = a->first; it; it = it->next) {
        if (it->type == VA_BITMAP && it->text) {
            std::string path = std::string(TROV_BENCH_DATA) + "/" + it->text;
            for (char& c : path)
                if (c == '\\') c = '/';
            g_pictures.push_back({path, it->x1, it->y1, it->x2, it->y2, QImage()});
        } else if (it->type == VA_NUMBER && it->number) {
            g_fields.push_back({it->x1, it->y1, it->text, it->number});
        }
    }
    return area;
}

void BM_ec0_sheet(benchmark::State& state) {
    const int area = open_sheet();
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[area];
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    int scrolled = 0;
    for (auto _ : state) {
        // Built and drawn: the sheet's last step lays the area out and
        // draws it, as in the editor.
        a->scroll_y = 0;
        Show_EC0_Factor_Sheet(area, &g_document.ec0, 1);
        int page = g_page;
        Scroll_View_Area_By(area, nullptr, &page);
        scrolled = a->scroll_y;
        Draw_Scrollable_View_Area(0, 0, a->x1 + dx, a->y1 + dy, a->x2 + dx, a->y2 + dy, a);
    }
    if (scrolled != g_page) state.SkipWithError("not scrolled by a page");
    if (g_pictures.size() != 8) state.SkipWithError("not eight pictures");
    state.counters["fields"] = double(g_fields.size());
    state.counters["pictures"] = double(g_pictures.size());
}

void BM_qt_sheet(benchmark::State& state) {
    open_sheet();
    for (PlacedPicture& p : g_pictures) {
        QImage decoded(QString::fromStdString(p.path));
        if (decoded.isNull()) {
            state.SkipWithError("picture not readable");
            return;
        }
        // White is the pictures' transparent colour.
        QImage mask = decoded.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor);
        p.image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        p.image.setAlphaChannel(mask);
    }
    const int w = kX2 - kX1 - 16, h = g_page;
    QImage image(w, h, QImage::Format_RGB32);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    std::vector<QString> texts(g_fields.size());
    for (auto _ : state) {
        char shown[64];
        for (size_t i = 0; i < g_fields.size(); ++i) {
            std::snprintf(shown, sizeof shown, g_fields[i].format.c_str(), *g_fields[i].value);
            texts[i] = QString::fromLatin1(shown);
        }
        for (int scroll : {0, g_page}) {
            QPainter p(&image);
            p.fillRect(0, 0, w, h, Qt::white);
            for (const PlacedPicture& pic : g_pictures)
                if (pic.y2 >= scroll && pic.y1 < scroll + h)
                    p.drawImage(pic.x1, pic.y1 - scroll, pic.image);
            p.setFont(font);
            p.setPen(Qt::black);
            for (size_t i = 0; i < g_fields.size(); ++i) {
                const PlacedField& f = g_fields[i];
                const int y = f.y - scroll;
                if (y + 5 < 0 || y - 13 >= h) continue;
                p.fillRect(f.x - 6, y - 13, 44, 18, Qt::white);
                p.drawText(f.x, y, texts[i]);
            }
        }
    }
    state.counters["fields"] = double(g_fields.size());
    state.counters["pictures"] = double(g_pictures.size());
}

BENCHMARK(BM_ec0_sheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_qt_sheet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    if (!plat_env_has("QT_QPA_PLATFORM")) plat_env_set("QT_QPA_PLATFORM", "offscreen");
    // The sheet names its pictures under the data path.
    if (!plat_env_has("DATA")) plat_env_set("DATA", TROV_BENCH_DATA);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.ns.find("BM_ec0_sheet");
    auto b = rep.ns.find("BM_qt_sheet");
    std::printf("\n%-44s %12s %12s %8s\n", "", "ours us", "Qt us", "ratio");
    if (a != rep.ns.end() && b != rep.ns.end())
        std::printf("%-44s %12.1f %12.1f %8.2f (target at most 2.0)\n",
                    "EN 1990 sheet built, drawn, scrolled a page", a->second / 1000,
                    b->second / 1000, a->second / b->second);
    return 0;
}
