// bench_zeilwerk: the text editor beside Qt and ed on one file of 10^5
// lines with tabs.
//   load     Load_Text_File            | QTextDocument + QPlainTextDocumentLayout
//   page     Page Down to the end, each page drawn into the back buffer
//            | the same rows drawn with QTextLayout into a QImage per page
//   replace  "global" replace and Save_Text_File | ed -s: ",s/../../g", "w"
// Targets: load and page at most 1x, replace and save at most 2x.
#include "bench_times.h"

#include "buffer.h"
#include "files.h"
#include "screen.h"

#include "plat/env.h"
#include "plat/process.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Measures the editor against a peer in three pairs: loading and paging against Qt, replacing and
// saving against ed. All of them work on one generated file, whose path and content are kept in
// globals, so make_file must run before the benchmarks. The replace benchmarks change that file
// and restore it from g_text before each iteration. main then looks up each pair's times by
// benchmark name and prints them with their ratio and target.
constexpr int LINES = 100000;
constexpr int ROWS = 22, COLUMNS = 76;
std::string g_dir, g_file, g_text;

void make_file() {
    char tmpl[] = "/tmp/bench-zeilwerk-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    g_file = g_dir + "/text.txt";
    std::string t;
    for (int i = 0; i < LINES; ++i) {
        t += "Zeile ";
        t += std::to_string(i);
        t += "\tq = ";
        t += std::to_string(i % 97);
        t += ".5 kN/m\tFeld ";
        t += std::to_string(i % 7);
        t += "\n";
    }
    g_text = t;
    std::ofstream(g_file, std::ios::binary) << t;
}

// Without this, a second replace run would find no "Feld" left. The temporary stream closes at the
// end of the statement, so the file is complete when the next step opens it.
void reset_file() { std::ofstream(g_file, std::ios::binary) << g_text; }

// ---- loading ------------------------------------------------------------------------

void BM_zeilwerk_load(benchmark::State& state) {
    for (auto _ : state) {
        // A new object for each iteration, so no text from the previous load remains; its
        // construction and destruction are timed too.
        ZEILWERK z;
        z.job.path = g_file;
        if (!Load_Text_File(z)) state.SkipWithError("load");
        benchmark::DoNotOptimize(z.ed.line_count);
    }
}
BENCHMARK(BM_zeilwerk_load)->Unit(benchmark::kMillisecond);

// Reading the file and converting it from Latin-1 are timed along with building the document,
// since the editor's load also starts from the file.
void BM_qt_load(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(g_file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        QTextDocument doc;
        // QTextDocument's default layout is made for rich text; this one is the plain text layout
        // that QPlainTextEdit uses. The document owns it and deletes it.
        doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
        doc.setPlainText(QString::fromLatin1(ss.str().data(), int(ss.str().size())));
        benchmark::DoNotOptimize(doc.blockCount());
    }
}
BENCHMARK(BM_qt_load)->Unit(benchmark::kMillisecond);

// ---- paging -------------------------------------------------------------------------

void BM_zeilwerk_page(benchmark::State& state) {
    // Loading and layout happen once, outside the loop, so only paging is timed.
    ZEILWERK z;
    z.job.path = g_file;
    Load_Text_File(z);
    Layout_Text_Area(z);
    // The window of the job "22 76": the same rows and columns as Qt's page.
    z.ed.rows = ROWS;
    z.ed.columns = COLUMNS;
    // EDLOOK is shared state outside z and keeps these values after the benchmark. The - 1 makes
    // the far edges inclusive: with a line_h of 15, 22 rows end at y1 + 329.
    EDLOOK.x2 = EDLOOK.x1 + COLUMNS * EDLOOK.char_w - 1 + 20;
    EDLOOK.y2 = EDLOOK.y1 + ROWS * EDLOOK.line_h - 1;
    for (auto _ : state) {
        // Back to the top for each iteration; otherwise the cursor would still be on the last line
        // and the loop below would not run at all.
        Set_Cursor(z.ed, 0, 0);
        Set_View(z.ed, 0, 0);
        int pages = 0;
        // Ends only when the key has brought the cursor to the last line, so each key press has to
        // move it forward.
        while (z.ed.cursor_index < z.ed.line_count - 1) {
            Handle_Editor_Key(z.ed, 337);
            Draw_Text_Lines(z, 0);
            ++pages;
        }
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_zeilwerk_page)->Unit(benchmark::kMillisecond);

void BM_qt_page(benchmark::State& state) {
    std::ifstream in(g_file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    QTextDocument doc;
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    doc.setPlainText(QString::fromLatin1(ss.str().data(), int(ss.str().size())));
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    QImage image(641, 413, QImage::Format_RGB32);
    for (auto _ : state) {
        QTextBlock block = doc.begin();
        int pages = 0;
        // One turn draws one page; the row loop stops after 22 blocks or at the end of the
        // document. The final newline adds an empty block, so 100001 blocks make 4546 pages, the
        // last with 11 rows.
        while (block.isValid()) {
            QPainter p(&image);
            p.fillRect(image.rect(), Qt::white);
            for (int r = 0; r < ROWS && block.isValid(); ++r, block = block.next()) {
                QTextLayout layout(block.text(), font);
                layout.beginLayout();
                // Only one line is created per block, so text beyond 76 * 8 = 608 pixels is not
                // drawn and each block takes exactly one row.
                QTextLine line = layout.createLine();
                line.setLineWidth(COLUMNS * 8);
                layout.endLayout();
                layout.draw(&p, QPointF(6, 36 + r * 15));
            }
            ++pages;
        }
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_qt_page)->Unit(benchmark::kMillisecond);

// ---- replace and save ---------------------------------------------------------------

void BM_zeilwerk_replace_save(benchmark::State& state) {
    for (auto _ : state) {
        // Restoring and loading the file are not timed; the measurement covers the replacement,
        // the save and the destruction of z.
        state.PauseTiming();
        reset_file();
        ZEILWERK z;
        z.job.path = g_file;
        Load_Text_File(z);
        state.ResumeTiming();
        z.ed.search = EDIT_SEARCH{"Feld", "Stab", SEARCH_REPLACE_ALL, 1};
        Search_Next(z.ed);
        if (!Save_Text_File(z)) state.SkipWithError("save");
    }
}
BENCHMARK(BM_zeilwerk_replace_save)->Unit(benchmark::kMillisecond);

// ed takes its commands from standard input: replace on all lines, write, quit. The timed part
// includes starting the process and its reading of the text file.
void BM_ed_replace_save(benchmark::State& state) {
    const std::string script = ",s/Feld/Stab/g\nw\nq\n";
    const std::string script_file = g_dir + "/ed.txt";
    std::ofstream(script_file) << script;
    for (auto _ : state) {
        state.PauseTiming();
        reset_file();
        state.ResumeTiming();
        // Opened anew each time, because the previous ed has moved the shared file offset past the
        // commands.
        const int in = ::open(script_file.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        PLAT_SPAWN_OPTS o;
        o.stdin_fd = in;
        o.stdout_fd = out;
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn({"ed", "-s", g_file}, &o, &p) != 0) state.SkipWithError("ed");
        ::close(in);
        ::close(out);
        // ed writes the file in its own process. Without the wait, the time would miss that work
        // and the next reset_file could collide with it.
        plat_proc_wait(&p);
    }
}
BENCHMARK(BM_ed_replace_save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Only defaults: a display or Qt platform chosen by the caller is kept. Both must be set
    // before QApplication and pxGmd start up.
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    if (!plat_env_has("QT_QPA_PLATFORM")) plat_env_set("QT_QPA_PLATFORM", "offscreen");
    // Created first because Qt's font and text classes need it; it also takes Qt's own options out
    // of argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    make_file();
    if (pxGmd(8) != 0) return 1;
    Init_RFont();
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-16s %10s %10s %8s %8s\n", "", "Zeilwerk", "peer", "ratio", "target");
    struct Pair {
        const char* name;
        const char* ours;
        const char* peer;
        double target;
    };
    // The names must match the benchmark functions exactly, as they are the lookup keys.
    for (const Pair& p : {Pair{"load", "BM_zeilwerk_load", "BM_qt_load", 1.0},
                          Pair{"page", "BM_zeilwerk_page", "BM_qt_page", 1.0},
                          Pair{"replace+save", "BM_zeilwerk_replace_save", "BM_ed_replace_save", 2.0}}) {
        auto a = rep.adjusted.find(p.ours), b = rep.adjusted.find(p.peer);
        // A pair with a side that has no result, for example after a benchmark filter, gets no
        // row.
        if (a == rep.adjusted.end() || b == rep.adjusted.end()) continue;
        // The ratio is the editor's time over the peer's, so smaller is better: 30 against 60
        // prints 0.50 beside a target of 1.0.
        std::printf("%-16s %10.1f %10.1f %8.2f %8.1f\n", p.name, a->second, b->second, a->second / b->second, p.target);
    }
    std::filesystem::remove_all(g_dir);
    return 0;
}
