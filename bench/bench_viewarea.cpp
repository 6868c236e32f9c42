// View areas beside Qt and cairo.
//
// Keystroke: a 5,000-character text (paragraphs of a few hundred characters)
// in an edit field of 600 x 400 on the headless display. One keystroke
// inserts a character near the top and rewraps and redraws the field as the
// field's key loop does (cursor, layout of the whole text, visible lines,
// gauges); the next removes it again the same way. Qt's side lays out the
// same paragraphs with QTextLayout at the same wrap width and paints them
// into a 600 x 400 QImage (offscreen platform), inserting and removing the
// same character. Both use DejaVu Sans of 15 px without antialiasing.
//
// Area: 250 texts and 250 filled rectangles in a 1,000 x 700 view area,
// redrawn whole (background, every item); cairo paints the same texts and
// rectangles on an RGB24 image surface of that size, antialiasing off.
//
// At the end the times and the ratios ours / peer are printed (target at
// most 1.0 for both).
#include "editfield_int.h"

#include "plat/env.h"
#include "qvefont.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <benchmark/benchmark.h>
#include "bench_sheets.h"
#include "bench_times.h"
#include <cairo.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two pairs of benchmarks each do the same work once with the library and once with a peer, fed by
// shared generators for the text and the item labels. The library sides first build a sheet with
// one view area, activate it and lay it out, and only then take positions from it for the timed
// loop. They work on global tables and the active field, so each removes its area at the end.
// main() matches the pairs by benchmark name and prints the ratios.
constexpr int kFieldW = 600, kFieldH = 400, kTextLength = 5000, kInsertAt = 120;
constexpr int kAreaW = 1000, kAreaH = 700, kColumns = 10, kRows = 25;

// German-looking words in paragraphs, ending with the field's line feed.
std::string field_text() {
    static const char* const words[] = {
        "Der",      "Träger",   "wird",     "mit", "einer",        "Streckenlast", "von",
        "12,5",     "kN/m",     "belastet", "und", "an",           "beiden",       "Enden",
        "gelenkig", "gelagert", "Nachweis", "der", "Durchbiegung", "erfüllt"};
    std::string t;
    // The fixed seed makes both keystroke benchmarks work on the same text.
    unsigned seed = 7;
    int paragraph = 0;
    while (int(t.size()) < kTextLength - 1) {
        seed = seed * 1103515245u + 12345u;
        const char* w = words[(seed >> 16) % 20];
        // The umlauts as code page 850 bytes, as the field holds them.
        std::string word;
        // In the UTF-8 source an umlaut takes two bytes; the extra ++c skips the second, so each
        // becomes one byte in the field's text.
        for (const char* c = w; *c; ++c) {
            if (std::strncmp(c, "ä", 2) == 0)
                word += '\x84', ++c;
            else if (std::strncmp(c, "ü", 2) == 0)
                word += '\x81', ++c;
            else
                word += *c;
        }
        t += word;
        paragraph += int(word.size()) + 1;
        // The count includes the separator: at 395, a word of five letters brings it to 401, so a
        // line feed ends the paragraph and counting starts again.
        t += paragraph > 400 ? '\n' : ' ';
        if (paragraph > 400) paragraph = 0;
    }
    // The last word may run past the limit. Cutting to 4,999 and adding the line feed gives
    // exactly 5,000 bytes, even if a word is cut short.
    t.resize(kTextLength - 1);
    t += '\n';
    return t;
}

QString cp850_to_qt(const std::string& s) {
    QString q;
    // One byte becomes one QChar, so position 120 is the same character on both sides.
    for (char c : s)
        q += c == '\x84' ? QChar(0xE4) : c == '\x81' ? QChar(0xFC) : QChar(uchar(c));
    return q;
}

void BM_edit_keystroke(benchmark::State& state) {
    bench_start_sheets(TROV_SCREEN_FONTS);
    std::string text = field_text();
    // The spare zero bytes end the text and leave room for the inserted character; the limit given
    // to the field stays 50 below the buffer's size.
    std::vector<char> buffer(kTextLength + 100, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    Define_Prop_Sheet(0, 0, 1023, 767, 0, 0, nullptr, 20, 0);
    int slot = Create_View_Area(10, 10, 1000, 700, 0, 0);
    Add_View_Area_Edit_Field(slot, 10, 10, 10 + kFieldW, 10 + kFieldH, buffer.data(),
                             kTextLength + 50, Nearest_RGB_Color(0, 0, 0),
                             Nearest_RGB_Color(255, 255, 255), 1, nullptr);
    Activate_Prop_Sheet();
    Layout_Scrollable_View_Area(slot);
    // The edit field is the only item added to this area, so it is the first in the list.
    VIEW_AREA_ITEM* item = Scrollable_View_Areas[slot].first;
    EDIT_FIELD_STATE* st = item->edit;
    // Item corners are relative to the area and the area's to the sheet; the displacement has to
    // be added to both to get the place on the screen.
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    // What the field's key loop holds while it runs.
    st->x1 = Scrollable_View_Areas[slot].x1 + item->x1 + dx;
    st->y1 = Scrollable_View_Areas[slot].y1 + item->y1 + dy;
    st->x2 = st->x1 + kFieldW;
    st->y2 = st->y1 + kFieldH;
    st->text = buffer.data();
    st->length = int(text.size());
    // The cursor is a pointer into the buffer, not an index, so the buffer must not be reallocated
    // while the field uses it.
    st->cursor = buffer.data() + kInsertAt;
    Active_Edit_Field = st;
    Pop_RFont(unsigned(st->font));
    // A first layout before the loop, so that the first key already finds the lines of the text.
    ef_layout(st, st->x1, st->y1, st->x2, st->y2);
    long keys = 0;
    for (auto _ : state) {
        // Even rounds insert and odd rounds delete, so the text swings between 5,000 and 5,001
        // characters and never grows. The reported time is the mean of both kinds of key.
        if (keys++ % 2 == 0) {
            Insert_Edit_Field_Char(st, 'x');
            Hide_Edit_Cursor(st);
            ef_layout(st, st->x1, st->y1, st->x2, st->y2);
            Scroll_Edit_Field_To_Cursor(st);
            Show_Edit_Cursor(st);
        } else {
            // Backspace: the character before the cursor goes.
            st->sel_start = st->cursor - 1;
            // This relies on the insertion having moved the cursor past the new character: from
            // 120 to 121, so that index 120 is deleted. With an unmoved cursor index 119 would go,
            // and the comparison after the loop would show it.
            st->sel_end = st->cursor;
            Delete_Edit_Selection(st);
        }
        Draw_Edit_Field_Gauges(st);
    }
    // After an odd number of keys the inserted character is still in the text, so only an even
    // count can be compared.
    if (std::strcmp(buffer.data(), text.c_str()) != 0 && keys % 2 == 0)
        state.SkipWithError("the text changed");
    benchmark::DoNotOptimize(st->line_count);
    state.counters["lines"] = st->line_count;
    Push_RFont();
    // The active field is a global; it is cleared before the area that holds the field is removed.
    Active_Edit_Field = nullptr;
    Remove_View_Area(slot);
}

void BM_qt_keystroke(benchmark::State& state) {
    std::string text = field_text();
    // Without the final line feed the split below yields no empty last paragraph.
    text.pop_back();
    std::vector<QString> paragraphs;
    for (size_t at = 0;;) {
        // For the last paragraph end is npos; the length then is far too large and substr cuts it
        // to what is left.
        size_t end = text.find('\n', at);
        paragraphs.push_back(cp850_to_qt(text.substr(at, end - at)));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(15);
    font.setStyleStrategy(QFont::NoAntialias);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    for (const QString& p : paragraphs)
        layouts.push_back(std::make_unique<QTextLayout>(p, font));
    QImage image(kFieldW, kFieldH, QImage::Format_RGB32);
    const qreal wrap = kFieldW - 20;
    long keys = 0, lines = 0;
    for (auto _ : state) {
        QString& first = paragraphs[0];
        if (keys++ % 2 == 0)
            first.insert(kInsertAt, QChar('x'));
        else
            first.remove(kInsertAt, 1);
        // Only the first paragraph gets new text, but all layouts are wrapped again below, as the
        // field lays out its whole text after an insertion.
        layouts[0]->setText(first);
        lines = 0;
        // y runs on through all paragraphs, so each line's position already counts from the top of
        // the text and one common offset is enough for drawing.
        qreal y = 0;
        for (auto& l : layouts) {
            l->beginLayout();
            for (;;) {
                QTextLine line = l->createLine();
                if (!line.isValid()) break;
                // The width decides where the line breaks, so it must be set before the height is
                // read and the next line is created.
                line.setLineWidth(wrap);
                line.setPosition(QPointF(0, y));
                y += line.height();
                ++lines;
            }
            l->endLayout();
        }
        QPainter p(&image);
        p.fillRect(0, 0, kFieldW, kFieldH, Qt::white);
        p.setPen(Qt::black);
        for (auto& l : layouts) {
            // The paragraphs lie one below the other, so the first that starts below the image
            // ends the painting.
            if (l->boundingRect().top() > kFieldH) break;
            l->draw(&p, QPointF(7, 2));
        }
    }
    state.counters["lines"] = double(lines);
}

std::string item_text(int i) {
    char t[32];
    // Number 23 gives "Pos. 23 HEA 160", from 100 + 20 * 3. The longest label has 16 characters,
    // well within the buffer.
    std::snprintf(t, sizeof t, "Pos. %d HEA %d", i, 100 + 20 * (i % 20));
    return t;
}

void BM_area_redraw(benchmark::State& state) {
    bench_start_sheets(TROV_SCREEN_FONTS);
    Define_Prop_Sheet(0, 0, 1023, 767, 0, 0, nullptr, 20, 0);
    int slot = Create_View_Area(10, 10, 10 + kAreaW - 1, 10 + kAreaH - 1, 0, 0);
    // Ten columns and 25 rows give cells of 100 x 28 pixels.
    const int cw = kAreaW / kColumns, ch = kAreaH / kRows;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            int i = r * kColumns + c, x = c * cw, y = r * ch;
            Add_View_Area_Rectangle(slot, x + 2, y + 2, x + cw - 3, y + 8,
                                    Nearest_RGB_Color(40 * (i % 6), 120, 200 - 30 * (i % 5)));
            Add_View_Area_Text(slot, x + 2, y + ch - 4, item_text(i).c_str(), 0x1003,
                               Nearest_RGB_Color(0, 0, 0), 0);
        }
    Activate_Prop_Sheet();
    Layout_Scrollable_View_Area(slot);
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[slot];
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    int n = 0;
    for (VIEW_AREA_ITEM* it = a->first; it; it = it->next)
        ++n;
    // Each cell adds a rectangle and a text, 500 items in all; fewer would make the redraw look
    // faster than it is.
    if (n != 2 * kColumns * kRows) state.SkipWithError("items missing");
    for (auto _ : state)
        Draw_Scrollable_View_Area(0, 0, a->x1 + dx, a->y1 + dy, a->x2 + dx, a->y2 + dy, a);
    state.counters["items"] = n;
    Remove_View_Area(slot);
}

void BM_cairo_area(benchmark::State& state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kAreaW, kAreaH);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fo);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 15);
    const int cw = kAreaW / kColumns, ch = kAreaH / kRows;
    // The labels are made ahead so that formatting them is not part of the time.
    std::vector<std::string> texts;
    for (int i = 0; i < kColumns * kRows; ++i)
        texts.push_back(item_text(i));
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c, x = c * cw, y = r * ch;
                cairo_set_source_rgb(cr, 40 * (i % 6) / 255.0, 120 / 255.0,
                                     (200 - 30 * (i % 5)) / 255.0);
                // The library takes both corners as inclusive, cairo a width and height: x + 2 to
                // x + 97 is 96 pixels, y + 2 to y + 8 is 7.
                cairo_rectangle(cr, x + 2, y + 2, cw - 4, 7);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, x + 2, y + ch - 4);
                cairo_show_text(cr, texts[size_t(i)].c_str());
            }
        // Any drawing still pending is finished inside the timed round.
        cairo_surface_flush(s);
    }
    cairo_font_options_destroy(fo);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

BENCHMARK(BM_edit_keystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_qt_keystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_area_redraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cairo_area)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Both variables must be set before the application object, since Qt picks its platform plugin
    // while that is built. Values already in the environment win.
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    if (!plat_env_has("QT_QPA_PLATFORM")) plat_env_set("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The names must equal the registered function names; a pair with a side missing from the
    // results is skipped below.
    struct Row {
        const char* what;
        const char* ours;
        const char* peer;
        const char* peer_name;
    } rows[] = {
        {"keystroke, 5,000 characters", "BM_edit_keystroke", "BM_qt_keystroke", "Qt"},
        {"area redraw, 500 items", "BM_area_redraw", "BM_cairo_area", "cairo"},
    };
    std::printf("\n%-30s %12s %12s %-6s %8s\n", "", "ours us", "peer us", "peer", "ratio");
    for (const Row& r : rows) {
        auto a = rep.ns.find(r.ours);
        auto b = rep.ns.find(r.peer);
        if (a == rep.ns.end() || b == rep.ns.end()) continue;
        std::printf("%-30s %12.1f %12.1f %-6s %8.2f (target at most 1.0)\n", r.what,
                    a->second / 1000, b->second / 1000, r.peer_name, a->second / b->second);
    }
    return 0;
}
