// Tree views beside Qt: one generated tree file of 10^5 elements (depth up
// to 8, about half of them checked) read into a view, opened fully and laid
// out, against the same file read into a QStandardItemModel with one
// checkable item per element; and a flat list of 10^3, 10^4 and 10^5
// checked children added one by one, whose time per element must stay flat.
// At the end the ratio of our time to Qt's and the times per element are
// printed.
#include "plat/env.h"
#include "qvefont.h"
#include "qvepx.h"
#include "qvestdio.h"
#include "treeview.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>
#include "bench_times.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// One generated text serves both tree readers: each opens it as a memory stream and builds its own
// tree from the same bytes, and the flat list makes its items itself. The shared set-up in start()
// has to run before the first library call, so every benchmark that reads the text or uses the
// view calls it ahead of its timed loop. The results reach main() through the collector under the
// benchmark names, where they are turned into a ratio and times per element.
constexpr int kElements = 100000;

int std_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}

// The tree file: a random tree whose elements hang below earlier ones of
// depth below 8, written depth first.
const std::string& tree_file() {
    // The text is built once and kept for the life of the process; the fixed seed gives the same
    // tree in every run.
    static std::string text;
    if (!text.empty()) return text;
    std::mt19937 rng(28);
    std::vector<std::vector<int>> children(kElements);
    // shallow lists the elements that may still take children. Only depths 0 to 6 enter it, so the
    // deepest element has depth 7, which makes eight levels with the root.
    std::vector<int> depth(kElements, 0), shallow{0};
    for (int i = 1; i < kElements; ++i) {
        int p = shallow[rng() % shallow.size()];
        children[size_t(p)].push_back(i);
        depth[size_t(i)] = depth[size_t(p)] + 1;
        if (depth[size_t(i)] < 7) shallow.push_back(i);
    }
    // Children are pushed in reverse so that the first one is popped first: for children 3 and 5,
    // element 3 and all below it are written before 5.
    std::vector<int> stack{0};
    char line[80];
    while (!stack.empty()) {
        int e = stack.back();
        stack.pop_back();
        int flags = (e == 0 ? 2 : 0) | int(rng() % 2);
        // A record is a label line and a number line ending in the count of direct children. That
        // count is the only sign of nesting, so a reader needs the depth-first order to rebuild
        // the tree.
        std::snprintf(line, sizeof line, " Element %d\n%d %d %d %zu\n", e, flags, e, 0,
                      children[size_t(e)].size());
        text += line;
        for (auto it = children[size_t(e)].rbegin(); it != children[size_t(e)].rend(); ++it)
            stack.push_back(*it);
    }
    return text;
}

// The framework may call a benchmark function several times, so the set-up is guarded. Building
// the text here keeps that cost out of the first timed round.
void start() {
    static bool started = false;
    if (started) return;
    started = true;
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fscanf = std_fscanf;
    t.fgets = std::fgets;
    t.fgetc = std::fgetc;
    QVESetStdioFctPtr(&t);
    pxGmd(8);
    Init_RFont();
    tree_file();
}

// The stream reads the static string in place and the caller closes it. Mode "r" means nothing is
// written through the cast pointer.
FILE* open_tree() {
    const std::string& t = tree_file();
    return fmemopen(const_cast<char*>(t.data()), t.size(), "r");
}

void BM_TreeView_ReadLayout(benchmark::State& state) {
    start();
    TREEVIEW_AREA area{};
    area.flags = 0x200;
    area.x1 = 10, area.y1 = 10, area.x2 = 600, area.y2 = 500;
    area.first_line = area.first_column = 1;
    for (auto _ : state) {
        FILE* f = open_tree();
        TREEVIEW* v = readTreeViewFromFILE(f);
        std::fclose(f);
        if (!v) {
            state.SkipWithError("tree not read");
            return;
        }
        setTreeViewItemState(v, -1, nullptr, 0x2);
        int32_t info[3];
        getTreeViewInfo(v, &area, info);
        // A partly opened tree would mean less layout work and a time that can't be compared, so
        // all 100,000 elements must be visible.
        if (v->visible_count != kElements) state.SkipWithError("not fully open");
        deleteTreeView(v);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_Qt_StandardItemModel(benchmark::State& state) {
    start();
    for (auto _ : state) {
        FILE* f = open_tree();
        QStandardItemModel model;
        struct Open {
            QStandardItem* item;
            int remaining;
        };
        // The path from the root to the current element, each entry with the number of children
        // still to be read.
        std::vector<Open> open;
        char label[300];
        auto read_one = [&](int* children) -> QStandardItem* {
            if (!std::fgets(label, sizeof label, f)) return nullptr;
            size_t n = std::strlen(label);
            while (n > 0 && (label[n - 1] == '\n' || label[n - 1] == ' '))
                label[--n] = '\0';
            int flags, id, value;
            if (std::fscanf(f, " %i%d%d%d", &flags, &id, &value, children) < 4) return nullptr;
            // Takes the line feed after the numbers; otherwise the next fgets would return that
            // empty rest instead of a label.
            std::fgetc(f);
            auto* item = new QStandardItem(QString::fromLatin1(label + 1));
            item->setCheckable(true);
            item->setCheckState(flags & 1 ? Qt::Checked : Qt::Unchecked);
            item->setData(id);
            return item;
        };
        int children = 0;
        QStandardItem* root = read_one(&children);
        model.appendRow(root);
        open.push_back({root, children});
        while (!open.empty()) {
            Open& top = open.back();
            // The test comes before the decrement: an entry with 2 children passes twice and is
            // popped on the third visit.
            if (top.remaining-- <= 0) {
                open.pop_back();
                continue;
            }
            QStandardItem* item = read_one(&children);
            if (!item) break;
            // top refers into the vector, so it must be used before push_back, which may move the
            // entries.
            top.item->appendRow(item);
            open.push_back({item, children});
        }
        std::fclose(f);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_TreeView_FlatAdd(benchmark::State& state) {
    const int n = int(state.range(0));
    static char text[] = "Kind";
    static char root_text[] = "Wurzel";
    std::vector<TREEVIEW_ITEM> items(size_t(n), TREEVIEW_ITEM{text, 1, 0, 0});
    for (auto _ : state) {
        TREEVIEW* v = newTreeView();
        TREEVIEW_ITEM root_item{root_text, 0, 0, 0};
        TREEVIEW_ELEMENT* root = addTreeViewItem(v, nullptr, &root_item);
        for (int i = 0; i < n; ++i) {
            // The items are reused in every round and the view writes to item flags, as the root
            // check below shows, so the checked bit is set afresh.
            items[size_t(i)].flags = 1;
            addTreeViewItem(v, root, &items[size_t(i)]);
        }
        // The root starts with flags 0, so bit 0 can only come from its checked children; bit 2
        // must be clear.
        if ((root_item.flags & 5) != 1) state.SkipWithError("root not fully checked");
        deleteTreeView(v);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_TreeView_ReadLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_StandardItemModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeView_FlatAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // A benchmark filter may leave out either side; the ratio is printed only when both have a
    // time.
    auto ours = rep.ns.find("BM_TreeView_ReadLayout");
    auto qt = rep.ns.find("BM_Qt_StandardItemModel");
    if (ours != rep.ns.end() && qt != rep.ns.end())
        std::printf("\n%-28s %10.2f ms, Qt %10.2f ms, ratio %5.2f (target at most 1.0)\n",
                    "10^5 elements read + laid out", ours->second / 1e6, qt->second / 1e6,
                    ours->second / qt->second);
    std::printf("\n%-28s %12s\n", "flat list, elements", "ns / element");
    for (int n : {1000, 10000, 100000}) {
        auto a = rep.ns.find("BM_TreeView_FlatAdd/" + std::to_string(n));
        if (a != rep.ns.end()) std::printf("%-28d %12.1f\n", n, a->second / n);
    }
    return 0;
}
