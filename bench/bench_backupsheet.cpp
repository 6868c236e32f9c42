// The backup selection sheet beside SQLite and cairo.
//
// Sort: 5,000 index entries (random display names with umlauts, random DOS
// dates and times) sorted by name (umlauts folded, upper case) and by date
// (newest first) with Sort_Backup_Index; each run first lays the list back
// into its random order. SQLite's side: the same 5,000 rows in an
// in-memory table, "ORDER BY name COLLATE BACKUPNAME" (a collation doing
// the same folding) and "ORDER BY date DESC, time DESC", every row stepped.
//
// Scroll: the sheet's list area (501 x 274) with 5,000 items (symbol of two
// mask layers, name, date) drawn by Draw_Backup_List; one scroll step moves
// it by one row (100 pixels) and draws the area again. cairo's side paints
// the items visible at the same offset (background picture, the two layers
// as A1 masks, name and date centred) onto an RGB24 image surface.
//
// At the end the ratios ours / peer are printed (targets: sort at most 1,
// scroll at most 2).
#include "backupindex.h"
#include "backup/backupsheet.h"
#include "deskobj.h"
#include "deskview.h"

#include "plat/clipboard.h"
#include "plat/env.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sqlite3.h>

#include "bench_sheets.h"
#include "bench_times.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Both sides take their size from this constant: build creates this many entries, BM_sqlite checks
// that a pass returned this many rows, and BM_cairo_scroll works out its grid from it. The row
// titles in main spell out 5,000 as plain text and have to be changed along with it.
constexpr int kEntries = 5000;
constexpr int kAreaW = 501, kAreaH = 274;

// Two layers of a symbol: a frame and a cross.
std::string symbol_text() {
    // The text holds, per layer, one number line and then 64 lines of four hexadecimal words. Each
    // word covers 16 pixels, so a layer is 64 x 64.
    std::string t;
    for (int layer = 0; layer < 2; ++layer) {
        t += layer ? "4\n" : "1\n";
        for (int row = 0; row < 64; ++row) {
            for (int w = 0; w < 4; ++w) {
                unsigned v = 0;
                // The highest bit is the leftmost pixel, as layer_mask reads it. Layer 0 fills
                // rows 0, 1, 62 and 63 and otherwise sets the two outermost pixels on each side.
                // Layer 1 sets eight pixels in the word whose number is row / 16: row 20 gives
                // word 1, hence pixels 20 to 27, so the blocks step down the diagonal.
                if (layer == 0) v = (row < 2 || row > 61) ? 0xFFFF : (w == 0 ? 0xC000 : w == 3 ? 0x0003 : 0);
                else v = (row / 16 == w) ? 0x0FF0 : 0;
                char word[8];
                std::snprintf(word, sizeof word, "%x ", v);
                t += word;
            }
            t += "\n";
        }
    }
    return t;
}

// The vector order remembers the random sequence apart from the list pointers, so relink can
// restore the list after a sort has changed it. Entries and objects are never freed; the SQLite
// and cairo sides read the same ones.
struct Index {
    std::vector<BACKUP_INDEX_ENTRY*> order; // the random order
    std::vector<DESKTOP_OBJECT*> objects;
    MASK_LAYER* layers = nullptr;
    int layer_count = 0;
    void build() {
        // Each benchmark calls build, but only the first call does the work, so it doesn't matter
        // which benchmarks a filter selects.
        if (!order.empty()) return;
        const std::string text = symbol_text();
        int bitmap = 0;
        layers = Parse_Mask_Layers(text.c_str(), text.size(), &layer_count, &bitmap);
        // The fixed seed gives repeated runs of the same program the same names and times, which
        // keeps their results comparable.
        std::mt19937 random(99);
        // The umlauts are CP850 bytes. Some literals are split because a hexadecimal escape
        // swallows following hex digits: without the gap, the "ff" of "ffnung" would become part
        // of \x99.
        static const char* const parts[] = {"Tr\x84ger", "St\x81tze", "Decke", "\x8E" "u\xE1" "ere", "Wand",
                                            "Fundament", "Pos.", "Unterzug", "\x99" "ffnung", "Rahmen"};
        for (int i = 0; i < kEntries; ++i) {
            auto* o = new DESKTOP_OBJECT{};
            // Ten parts twice and 1,000 numbers give 100,000 possible names, so equal names can
            // occur among the entries and the comparison has to cope with ties.
            std::snprintf(o->display_name, sizeof o->display_name, "%s %s %d", parts[random() % 10],
                          parts[random() % 10], int(random() % 1000));
            o->width = o->height = 64;
            o->kind = 1;
            o->layers = layers;
            o->layer_count = int16_t(layer_count);
            objects.push_back(o);
            auto* e = new BACKUP_INDEX_ENTRY{};
            e->object = o;
            // The years since 1980 start at bit 9, the month at bit 5, the day at bit 0. The
            // largest value is 49 * 512 + 12 * 32 + 28 = 25500, which is 28.12.2029. Stopping at
            // day 28 keeps the date valid in every month.
            e->date = uint16_t(((10 + random() % 40) << 9) | ((1 + random() % 12) << 5) | (1 + random() % 28));
            // Hours start at bit 11 and minutes at bit 5; the low five bits stay zero. 23:59 gives
            // 23 * 2048 + 59 * 32 = 48992, which fits only because the field is unsigned.
            e->time = uint16_t(((random() % 24) << 11) | ((random() % 60) << 5));
            std::snprintf(e->file_name, sizeof e->file_name, "%d.7", i + 1);
            order.push_back(e);
        }
    }
    // The list laid back into the random order.
    void relink() {
        // Both pointers of every entry are overwritten, with null at the two ends, so nothing of
        // an earlier sort survives. build must have run before, since front and back need a filled
        // vector.
        for (size_t i = 0; i < order.size(); ++i) {
            order[i]->previous = i ? order[i - 1] : nullptr;
            order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
        }
        Backup_Index.head = order.front();
        Backup_Index.tail = order.back();
    }
};
Index g_index;

void BM_sort(benchmark::State& state, int mode) {
    g_index.build();
    Backup_Sort_Mode = mode;
    for (auto _ : state) {
        // Without this the second iteration would sort a list that is already in order. It lies
        // inside the timed loop, so one pass over the entries counts towards our time.
        g_index.relink();
        Sort_Backup_Index();
        benchmark::DoNotOptimize(Backup_Index.head);
    }
}
void BM_sort_name(benchmark::State& state) { BM_sort(state, 1); }
void BM_sort_date(benchmark::State& state) { BM_sort(state, 2); }

// SQLite hands over lengths and does not promise a terminating zero, whereas Compare_Backup_Names
// gets plain C strings. Each name is therefore copied and terminated; the cut at 63 bytes leaves
// room for the zero.
int collate_backup_names(void*, int n1, const void* a, int n2, const void* b) {
    char x[64], y[64];
    n1 = std::min(n1, 63), n2 = std::min(n2, 63);
    std::memcpy(x, a, size_t(n1));
    std::memcpy(y, b, size_t(n2));
    x[n1] = y[n2] = 0;
    return Compare_Backup_Names(x, y);
}

void BM_sqlite(benchmark::State& state, const char* query) {
    g_index.build();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The new database uses UTF-8 by default, so SQLite passes the stored bytes to the collation
    // without converting them, and the CP850 umlauts arrive as they were bound.
    sqlite3_create_collation(db, "BACKUPNAME", SQLITE_UTF8, nullptr, collate_backup_names);
    sqlite3_exec(db, "CREATE TABLE backups(id INTEGER, name TEXT, date INTEGER, time INTEGER)", nullptr, nullptr,
                 nullptr);
    // One transaction around all the inserts spares a commit per row. Filling the table happens
    // before the timed loop and does not count.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO backups VALUES(?,?,?,?)", -1, &insert, nullptr);
    for (size_t i = 0; i < g_index.order.size(); ++i) {
        const BACKUP_INDEX_ENTRY* e = g_index.order[i];
        sqlite3_bind_int(insert, 1, int(i));
        // SQLITE_STATIC makes SQLite use the pointer without a copy of its own, which requires the
        // name to stay put while it is bound. The objects live until the program ends.
        sqlite3_bind_text(insert, 2, e->object->display_name, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, e->date);
        sqlite3_bind_int(insert, 4, e->time);
        sqlite3_step(insert);
        // A statement has to be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    // The query is compiled once, outside the timing. The table has no index, so SQLite has to
    // sort again on each pass.
    sqlite3_prepare_v2(db, query, -1, &select, nullptr);
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
            ++rows;
        }
        sqlite3_reset(select);
    }
    // The calls above are not checked one by one. If the query does not compile, for example,
    // stepping yields no row and the count of the last pass stays 0, which is reported here.
    if (rows != kEntries) state.SkipWithError("rows missing");
    sqlite3_finalize(select);
    sqlite3_close(db);
}
void BM_sqlite_name(benchmark::State& state) {
    BM_sqlite(state, "SELECT id FROM backups ORDER BY name COLLATE BACKUPNAME");
}
void BM_sqlite_date(benchmark::State& state) { BM_sqlite(state, "SELECT id FROM backups ORDER BY date DESC, time DESC"); }

// ---- Scrolling --------------------------------------------------------------------------

void BM_scroll(benchmark::State& state) {
    bench_start_sheets(TROV_SCREEN_FONTS);
    QVESetEnv("DATA", TROV_DATA_DIR, 1);
    g_index.build();
    // The sort benchmarks leave the list in their own order; relinking gives this side the same
    // sequence as BM_cairo_scroll.
    g_index.relink();
    Backup_Sort_Mode = 2;
    Define_Prop_Sheet(100, 100, 620, 486, 1, 1, "Bauteilauswahl Sicherungen", 33, 1);
    const int slot = Create_Scrollable_View_Area(107, 184, 107 + kAreaW, 184 + kAreaH, 0, 1);
    Activate_Prop_Sheet();
    Draw_Backup_List(slot);
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[slot];
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    int direction = 100;
    long painted = 0;
    for (auto _ : state) {
        // The step goes in by pointer and may come back changed, so both values are set afresh in
        // each iteration. A vertical step that differs from the one asked for means the end was
        // reached: the next iteration then moves 100 pixels the other way, while this one still
        // draws.
        int step_x = 0, step_y = direction;
        Scroll_View_Area_By(slot, &step_x, &step_y);
        if (step_y != direction) direction = -direction; // the end: back the other way
        // Cleared before each draw, so that the counter reported at the end is that of a single
        // step, the last one.
        Backup_List_Painted = 0;
        // The sheet's displacement is added to the area's corners at each call.
        Draw_Scrollable_View_Area(a->scroll_x, a->scroll_y, a->x1 + dx, a->y1 + dy, a->x2 + dx, a->y2 + dy, a);
        painted = Backup_List_Painted;
    }
    state.counters["painted"] = double(painted);
    Delete_Scrollable_View_Area(slot);
    Undefine_Prop_Sheet();
}

cairo_surface_t* background_surface() {
    std::ifstream in(std::string(TROV_DATA_DIR) + "/LoadLobsBG.bmp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // If the picture cannot be decoded, a single pixel stands in for it, in the colour 205, 220,
    // 208 with which BM_cairo_scroll fills the area beforehand. The caller has to destroy the
    // returned surface.
    if (!plat_bmp_decode(bytes, pixels, &w, &h)) w = h = 1, pixels.assign(1, 0xCDDCD0);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    // cairo may pad its rows, so the picture is copied row by row at the surface's stride and not
    // in one block.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(data + size_t(y) * stride, &pixels[size_t(y) * w], size_t(w) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

// Turns the words of one layer into a cairo mask. Pixel x = 20, y = 3 is in word 3 * 4 + 1 = 13
// under the bit 0x8000 >> 4; in the mask it becomes bit 20 of the first 32-bit unit of row 3.
cairo_surface_t* layer_mask(const MASK_LAYER* layer) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, 64, 64);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The loop only sets bits, so the surface has to start out empty.
    std::memset(data, 0, size_t(stride) * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned word = layer->words[y * 4 + x / 16];
            if (word & (0x8000u >> (x % 16))) {
                uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                row[x / 32] |= 1u << (x % 32); // A1 is little-endian bit order here
            }
        }
    cairo_surface_mark_dirty(s);
    return s;
}

void BM_cairo_scroll(benchmark::State& state) {
    g_index.build();
    g_index.relink();
    std::vector<const BACKUP_INDEX_ENTRY*> list;
    // cairo takes UTF-8: the shown names converted once beforehand.
    std::vector<std::string> labels;
    // The linked list is copied into a vector because the drawing loop reaches entries by number,
    // row * 6 + column.
    for (const BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; e = e->next) {
        list.push_back(e);
        char label[16];
        Backup_Entry_Label(e->object->display_name, label);
        labels.push_back(plat_cp850_to_utf8(label));
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kAreaW, kAreaH);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Text smoothing is a font option in cairo, separate from the setting for shapes, so both are
    // switched off.
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fo);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_surface_t* background = background_surface();
    std::vector<cairo_surface_t*> masks;
    for (const MASK_LAYER* l = g_index.layers; l; l = l->next) masks.push_back(layer_mask(l));
    // Rounding up keeps the last, partly filled row: 5,000 entries give 834 rows, of which the
    // last holds two, and a content height of 83,410 pixels.
    const int rows = (kEntries + 5) / 6, content = rows * 100 + 10;
    int offset = 0, direction = 100;
    long painted = 0;
    for (auto _ : state) {
        offset += direction;
        // The largest offset is 83410 - 274 = 83136. Going from 83100 to 83200 oversteps it, so
        // the direction turns and two steps back lead to 83000; at the top, -100 becomes 100 in
        // the same way.
        if (offset < 0 || offset > content - kAreaH) {
            direction = -direction;
            offset += 2 * direction;
        }
        cairo_set_source_rgb(cr, 205 / 255.0, 220 / 255.0, 208 / 255.0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_paint(cr);
        painted = 0;
        // At offset 1000 this gives row 9, whose top lies at -90 and whose date line sits just
        // above the edge. At offset 0 the quotient is -1, which max raises to 0.
        const int first_row = std::max(0, (offset - 10 - 90) / 100);
        for (int row = first_row; row < rows; ++row) {
            const int y = 10 + row * 100 - offset;
            // With offset 1000 the rows 9 to 12 start at -90, 10, 110 and 210; row 13 would start
            // at 310, below the area. That makes 24 items.
            if (y > kAreaH) break;
            for (int c = 0; c < 6; ++c) {
                const size_t i = size_t(row * 6 + c);
                if (i >= list.size()) break;
                const BACKUP_INDEX_ENTRY* e = list[i];
                const int x = 10 + c * 80;
                ++painted;
                for (size_t k = 0; k < masks.size(); ++k) {
                    cairo_set_source_rgb(cr, k ? 0.8 : 0.0, 0.1, k ? 0.1 : 0.5);
                    cairo_mask_surface(cr, masks[k], x, y);
                }
                char date[32];
                // The reverse of the packing in build: 25500 and 48992 appear as 28.12.2029 23:59.
                std::snprintf(date, sizeof date, "%d.%d.%d %d:%02d", e->date & 31, (e->date >> 5) & 15,
                              1980 + (e->date >> 9), e->time >> 11, (e->time >> 5) & 63);
                const char* label = labels[i].c_str();
                cairo_text_extents_t ext;
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_text_extents(cr, label, &ext);
                // The symbol is 64 pixels wide, so its middle is x + 32; a text 40 pixels wide
                // starts at x + 12.
                cairo_move_to(cr, x + 32 - ext.width / 2, y + 76);
                cairo_show_text(cr, label);
                cairo_set_source_rgb(cr, 0, 0.6, 0.7);
                cairo_text_extents(cr, date, &ext);
                cairo_move_to(cr, x + 32 - ext.width / 2, y + 86);
                cairo_show_text(cr, date);
            }
        }
        // Flushed inside the loop, so that any drawing cairo still holds back is counted in the
        // step it belongs to.
        cairo_surface_flush(s);
    }
    // A cairo context keeps its first error and ignores later drawing, so one check after the loop
    // covers all the steps.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) state.SkipWithError(cairo_status_to_string(cairo_status(cr)));
    state.counters["painted"] = double(painted);
    for (cairo_surface_t* m : masks) cairo_surface_destroy(m);
    cairo_surface_destroy(background);
    cairo_font_options_destroy(fo);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

BENCHMARK(BM_sort_name)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sqlite_name)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sort_date)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sqlite_date)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cairo_scroll)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // A display chosen by the user is kept; otherwise the sheets are drawn without a window
    // system.
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The names must match the registered benchmarks exactly, as they are the keys under which the
    // collector files the times.
    struct Row {
        const char* what;
        const char* ours;
        const char* peer;
        const char* peer_name;
        double target;
    } rows[] = {
        {"sort 5,000 by name", "BM_sort_name", "BM_sqlite_name", "SQLite", 1.0},
        {"sort 5,000 by date", "BM_sort_date", "BM_sqlite_date", "SQLite", 1.0},
        {"scroll step, 5,000 items", "BM_scroll", "BM_cairo_scroll", "cairo", 2.0},
    };
    std::printf("\n%-28s %12s %12s %-7s %8s\n", "", "ours us", "peer us", "peer", "ratio");
    for (const Row& r : rows) {
        auto a = rep.ns.find(r.ours);
        auto b = rep.ns.find(r.peer);
        // A filter on the command line can leave out one side of a pair; that pair then gets no
        // line.
        if (a == rep.ns.end() || b == rep.ns.end()) continue;
        std::printf("%-28s %12.1f %12.1f %-7s %8.2f (target at most %.1f)\n", r.what, a->second / 1000,
                    b->second / 1000, r.peer_name, a->second / b->second, r.target);
    }
    return 0;
}
