// Two small sheets of the table editor: "Spalte belegen" sets every cell of
// a column, or of the marked lines, to one value; "Zeilen sortieren" sorts
// the lines by one column. Both remember where the user moved them.
//
// The sorts give exactly the order of a selection sort (numbers: the first
// of equal extremes comes forward) and of an exchange sort (texts: line i
// swapped with every later line that is smaller), equal keys included. The
// numbers find each swap through a tree of minima instead of scanning the
// lines; the texts work out where each line ends up, key by key, without
// making the swaps (a tree of minima makes them where a swap cannot be told
// by where lines end up).
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvefont.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "plat/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

int PS_Sort_Cx = 0, PS_Sort_Cy = 0, PS_Fill_Cx = 0, PS_Fill_Cy = 0;

namespace {

// ---- the sorts ----

// Selection sort: for each i the extreme of i .. n-1, the first of equal
// ones, swapped to i. The tree holds, per node, the line of its best key.
void selection_sort(PS_TABEL* t, PS_TABEL_COLUMN* c, bool descending) {
    int n = t->line_count;
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = c->cells.doub[i].value;
    // Whether line a is the candidate over line b: the extreme key, the
    // first line of equal ones.
    auto better = [&](int a, int b) {
        if (a < 0) return false;
        if (b < 0) return true;
        double x = v[size_t(a)], y = v[size_t(b)];
        if (x == y) return a < b;
        return descending ? x > y : x < y;
    };
    int size = 1;
    while (size < n) size <<= 1;
    std::vector<int> tree(size_t(2 * size), -1);
    auto pull = [&](int k) {
        int a = tree[size_t(2 * k)], b = tree[size_t(2 * k + 1)];
        tree[size_t(k)] = better(a, b) ? a : b;
    };
    for (int i = 0; i < n; ++i) tree[size_t(size + i)] = i;
    for (int k = size - 1; k >= 1; --k) pull(k);
    auto set = [&](int i, int line) {
        int k = size + i;
        tree[size_t(k)] = line;
        for (k >>= 1; k >= 1; k >>= 1) pull(k);
    };
    for (int i = 0; i + 1 < n; ++i) {
        int j = tree[1];
        if (j != i) {
            std::swap(v[size_t(i)], v[size_t(j)]);
            Swap_Tabel_Lines(t, i, j);
            set(j, j); // its key changed
        }
        set(i, -1);
    }
}

// The plain selection sort, for keys that do not order (not a number).
void selection_sort_plain(PS_TABEL* t, PS_TABEL_COLUMN* c, bool descending) {
    int n = t->line_count;
    for (int i = 0; i + 1 < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            double x = c->cells.doub[j].value, y = c->cells.doub[best].value;
            if (descending ? x > y : x < y) best = j;
        }
        if (best != i) Swap_Tabel_Lines(t, i, best);
    }
}

// Line k of the table becomes the line that was at from[k], in every
// column, id and lock, as the swaps that made `from` would have left it.
void place_lines(PS_TABEL* t, const std::vector<int>& from) {
    int n = t->line_count;
    auto gather = [&](auto* cells) {
        using Cell = std::remove_pointer_t<decltype(cells)>;
        std::vector<Cell> old(cells, cells + n);
        for (int k = 0; k < n; ++k) cells[k] = old[size_t(from[size_t(k)])];
    };
    for (int k = 0; k < t->column_count; ++k) {
        PS_TABEL_COLUMN* c = t->columns[k];
        if (c->kind == 1) gather(c->cells.doub);
        else gather(c->cells.text);
    }
    if (t->id_count >= n) gather(t->line_ids);
    if (t->lock_count >= n) gather(t->locks);
}

// The rank of each line's text among the distinct texts of the column (as
// strncmp over the cell orders them), and how many distinct texts there are.
// Equal texts are found through a hash table, so that only the distinct ones
// are sorted.
int text_ranks(PS_TABEL_COLUMN* c, int n, std::vector<int>& rank) {
    const size_t limit = size_t(c->width) + 1;
    auto text = [&](int i) {
        return std::string_view(c->cells.text[i].text, strnlen(c->cells.text[i].text, limit));
    };
    size_t size = 16;
    while (size < 2 * size_t(n)) size <<= 1;
    std::vector<int> table(size, -1); // a distinct text's index, -1 empty
    std::vector<int> first;           // per distinct text, its first line
    rank.assign(size_t(n), 0);
    std::hash<std::string_view> hash;
    for (int i = 0; i < n; ++i) {
        std::string_view s = text(i);
        size_t k = hash(s) & (size - 1);
        while (table[k] >= 0 && text(first[size_t(table[k])]) != s) k = (k + 1) & (size - 1);
        if (table[k] < 0) {
            table[k] = int(first.size());
            first.push_back(i);
        }
        rank[size_t(i)] = table[k];
    }
    const int d = int(first.size());
    std::vector<int> by_text(static_cast<size_t>(d));
    std::iota(by_text.begin(), by_text.end(), 0);
    std::sort(by_text.begin(), by_text.end(), [&](int a, int b) {
        return std::strncmp(c->cells.text[first[size_t(a)]].text,
                            c->cells.text[first[size_t(b)]].text, limit) < 0;
    });
    std::vector<int> place(static_cast<size_t>(d));
    for (int k = 0; k < d; ++k) place[size_t(by_text[size_t(k)])] = k;
    for (int& r : rank) r = place[size_t(r)];
    return d;
}

// Counts over the places 0 .. n-1 (a Fenwick tree): added to, summed below
// a place, and the place of the k-th counted one found.
class PlaceCounts {
  public:
    explicit PlaceCounts(int n) : n_(n), f_(size_t(n) + 1, 0) {
        top_ = 1;
        while (top_ * 2 <= n) top_ *= 2;
    }
    void fill_ones() {
        for (int i = 1; i <= n_; ++i) {
            f_[size_t(i)] += 1;
            int up = i + (i & -i);
            if (up <= n_) f_[size_t(up)] += f_[size_t(i)];
        }
    }
    void add(int place, int d) {
        for (int i = place + 1; i <= n_; i += i & -i) f_[size_t(i)] += d;
    }
    int below(int place) const {
        int s = 0;
        for (int i = place; i > 0; i -= i & -i) s += f_[size_t(i)];
        return s;
    }
    // k from 0; the place with k counted ones before it and one at it.
    int kth(int k) const {
        int at = 0;
        for (int step = top_; step > 0; step >>= 1)
            if (at + step <= n_ && f_[size_t(at + step)] <= k) {
                at += step;
                k -= f_[size_t(at)];
            }
        return at;
    }

  private:
    int n_, top_;
    std::vector<int> f_;
};

// Where the exchange sort leaves each line: from[k] the line that ends at
// k, for keys 0 .. keys-1 (the smallest first) per line.
//
// Seen from one key v, with the lines of larger keys left out: every pass
// takes out one line of a smaller key, the first one left. When lines of key
// v lead what is left, the pass carries the first of them to that smaller
// line's place, behind the other leading lines of key v: the leading lines
// of key v turn by one. Lines of key v move at no other time, and the leading
// ones are, each time, all lines of key v before that smaller line. So the
// lines of key v, taken in table order, join a queue at its back, each line
// of a smaller key after the first of them turns the queue by one (front to
// back), and the queue at the end is their order in the sorted table.
//
// The queue's end is worked out backwards: with t lines in it and r turns
// after the t-th joined, the t-th stands r places before the back; places
// taken are struck from a count of free ones.
std::vector<int> exchange_order(const std::vector<int>& key, int keys) {
    const int n = int(key.size());
    // The lines of each key in table order.
    std::vector<int> start(size_t(keys) + 1, 0);
    for (int k : key) ++start[size_t(k) + 1];
    for (int v = 0; v < keys; ++v) start[size_t(v) + 1] += start[size_t(v)];
    std::vector<int> lines(static_cast<size_t>(n));
    {
        std::vector<int> at(start.begin(), start.end() - 1);
        for (int i = 0; i < n; ++i) lines[size_t(at[size_t(key[size_t(i)])]++)] = i;
    }
    std::vector<int> from(static_cast<size_t>(n));
    PlaceCounts smaller(n); // the lines of keys below v
    std::vector<int> before;
    for (int v = 0; v < keys; ++v) {
        const int first = start[size_t(v)], m = start[size_t(v) + 1] - first;
        // Lines of smaller keys before each line of key v, and in all.
        before.resize(size_t(m) + 1);
        for (int t = 0; t < m; ++t) before[size_t(t)] = smaller.below(lines[size_t(first + t)]);
        before[size_t(m)] = first;
        PlaceCounts free_places(m);
        free_places.fill_ones();
        int head = 0; // the queue's front, counted among the free places
        for (int t = m; t >= 1; --t) {
            const int turns = (before[size_t(t)] - before[size_t(t - 1)]) % t;
            head = (head - turns + t) % t;
            const int back = (head + t - 1) % t;
            const int place = free_places.kth(back);
            from[size_t(first + place)] = lines[size_t(first + t - 1)];
            free_places.add(place, -1);
            if (back < head) --head;
        }
        for (int t = 0; t < m; ++t) smaller.add(lines[size_t(first + t)], 1);
    }
    return from;
}

// Exchange sort on ranks: line i takes every later line with a smaller key
// in turn. When the lines move alike in every column, id and lock they are
// placed once where the sort leaves them; else the swaps are made one by
// one, the tree of minima finding the next one at once.
void exchange_sort(PS_TABEL* t, PS_TABEL_COLUMN* c, bool descending) {
    int n = t->line_count;
    std::vector<int> key;
    const int keys = text_ranks(c, n, key);
    if (descending)
        for (int& k : key) k = keys - 1 - k;
    bool whole =
        (t->id_count == 0 || t->id_count >= n) && (t->lock_count == 0 || t->lock_count >= n);
    for (int k = 0; k < t->column_count; ++k)
        if (t->columns[k]->count < n) whole = false;
    if (whole) {
        place_lines(t, exchange_order(key, keys));
        return;
    }
    int size = 1;
    while (size < n) size <<= 1;
    const int none = 1 << 30;
    std::vector<int> tree(size_t(2 * size), none);
    for (int i = 0; i < n; ++i) tree[size_t(size + i)] = key[size_t(i)];
    for (int k = size - 1; k >= 1; --k)
        tree[size_t(k)] = std::min(tree[size_t(2 * k)], tree[size_t(2 * k + 1)]);
    // A leaf set and its minima above it refreshed, up to the first node
    // whose minimum stays.
    auto set = [&](int i, int value) {
        int k = size + i;
        tree[size_t(k)] = value;
        for (k >>= 1; k >= 1; k >>= 1) {
            int m = std::min(tree[size_t(2 * k)], tree[size_t(2 * k + 1)]);
            if (tree[size_t(k)] == m) break;
            tree[size_t(k)] = m;
        }
    };
    // The first line from `from` on whose key is below `below`, or -1: up
    // from the leaf until a subtree to the right holds such a key, then
    // down into its leftmost one.
    auto first_below = [&](int from, int below) -> int {
        if (from >= n) return -1;
        int k = size + from;
        for (;;) {
            if (tree[size_t(k)] < below) {
                while (k < size) {
                    k *= 2;
                    if (tree[size_t(k)] >= below) ++k;
                }
                return k - size;
            }
            while (k & 1) k >>= 1;
            if (k == 0) return -1;
            ++k;
        }
    };
    for (int i = 0; i + 1 < n; ++i) {
        int p = i;
        for (;;) {
            // Line i's own leaf keeps its first key, never below the one it
            // has now: nothing later is smaller when the root's minimum is not.
            if (key[size_t(i)] <= tree[1]) break;
            int j = first_below(p + 1, key[size_t(i)]);
            if (j < 0) break;
            std::swap(key[size_t(i)], key[size_t(j)]);
            set(j, key[size_t(j)]);
            Swap_Tabel_Lines(t, i, j);
            p = j;
        }
        set(i, none);
    }
}

// ---- the two sheets ----

void label(int x, int y, const char* text, unsigned font) {
    PS_Keep_Fg keep;
    Pop_RFont(font);
    msHdCu();
    pxFgc(BLACK_CI);
    pxText(x, y, text, int(std::strlen(text)));
    msShCu();
    Push_RFont();
}

// How far a label reaches right of its pen, in the font it is drawn in.
int label_width(const char* text, unsigned font) {
    Pop_RFont(font);
    int ex = 0;
    if (pxQTxX(text, int(std::strlen(text)), &ex, nullptr, nullptr, nullptr) != 0) ex = 0;
    Push_RFont();
    return ex;
}

// The labels of an activated sheet, the mouse on its cancel button and
// the sheet's movements recorded into *dx, *dy.
struct Label {
    int x, y;
    const char* text;
};
void open_labelled(std::initializer_list<Label> labels, unsigned font, int mx, int my, int* dx,
                   int* dy) {
    for (const Label& l : labels) label(l.x, l.y, l.text, font);
    msStCu(mx, my);
    pxFlsh();
    Prop_Sheet_Displacement(dx, dy);
}

void centre_known(int* cx, int* cy, bool* known) {
    if (*known) return;
    *cx = PS_Screen_Width() / 2;
    *cy = PS_Screen_Height() / 2;
    *known = true;
}
bool g_fill_known = false, g_sort_known = false;

// The copy button of the editor's sheets keeps its entries in a library of
// the sheet's own name while the sheet is open.
void copy_button(int x, int y) { Add_Copy_Button_to_PS(x, y, 1, 0, 1); }

// The column whose value the fill sheet edits (choice list, format).
PS_TABEL_COLUMN* g_fill_column = nullptr;

int longest_match_entry(const QVE_MENUE* list, const char* text, int width) {
    int best = 0, selection = 0;
    for (int i = 0; i < list->n; ++i) {
        const char* e = list->items[i].text;
        if (!e) continue;
        int n = std::min(int(std::strlen(e)), width);
        if (n > best && std::strncmp(e, text, size_t(n)) == 0) best = n, selection = i;
    }
    return selection;
}

const char* g_library_of_sheet = nullptr;

} // namespace

const char* PS_Editor_Sheet_Library() { return g_library_of_sheet; }

void Sort_Tabel_Lines(int tabel, int column, int descending) {
    PS_MEMBER* m = PS_Added_Member(tabel);
    if (!m || m->type != PS_TABLE || !m->data) {
        std::printf("Sort_Tabel_Lines: illegal 'tabel'-Entry!\n");
        return;
    }
    PS_Sort_Tabel_Lines(static_cast<PS_TABEL*>(m->data), column, descending);
}

void PS_Sort_Tabel_Lines(PS_TABEL* t, int column, int descending) {
    if (!t || column < 0 || column >= t->column_count || t->line_count < 2) return;
    PS_TABEL_COLUMN* c = t->columns[column];
    if (c->count < t->line_count) return;
    if (c->kind == 1) {
        bool ordered = true;
        for (int i = 0; i < t->line_count; ++i)
            if (std::isnan(c->cells.doub[i].value)) ordered = false;
        if (ordered) selection_sort(t, c, descending != 0);
        else selection_sort_plain(t, c, descending != 0);
    } else if (c->kind == 2) {
        exchange_sort(t, c, descending != 0);
    }
}

int Column_Const_Sheet(int numeric, int width, char* text, double* value, const char* format) {
    centre_known(&PS_Fill_Cx, &PS_Fill_Cy, &g_fill_known);
    PS_TABEL_COLUMN* col = g_fill_column;
    if (!col && TABEL_EDIT.tabel && TABEL_EDIT.column < TABEL_EDIT.tabel->column_count)
        col = TABEL_EDIT.tabel->columns[TABEL_EDIT.column];
    QVE_MENUE* list = col ? col->choice_list : nullptr;
    int cw = width * PS_Char_Width;
    // As wide as the field, and as the longest label beside its button.
    int d = std::max({cw + 40, 198, 70 + label_width("markierter Bereich", 4096) + 8});
    int x1 = PS_Fill_Cx - d / 2, x2 = x1 + d - 1, y1 = PS_Fill_Cy - 99, y2 = PS_Fill_Cy + 99;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Spalte belegen", 8, 1);
    int vx = x1 + (d - cw - 16) / 2, vy = y1 + 63;
    int selection = 0;
    std::string shown(size_t(width) + 1, ' ');
    if (list) {
        if (numeric) {
            char buf[128];
            std::snprintf(buf, sizeof buf, format ? format : "%g", *value);
            std::strncpy(shown.data(), buf, size_t(width));
        } else {
            std::memcpy(shown.data(), text, size_t(width));
        }
        selection = longest_match_entry(list, shown.c_str(), width);
        int m = Add_Stringlist_to_PS(vx - 5, vy, 1, 0, width, 8, list->n, &selection);
        Set_Stringlist_Font_of_PS(m, 0);
        for (int i = 0; i < list->n; ++i)
            Fill_Stringlist_of_PS(m, BLACK_CI, list->items[i].text ? list->items[i].text : "");
    } else if (numeric) {
        Add_Float_to_PS(vx, vy, width, format, 1, 0, value);
    } else {
        Add_Text_to_PS(vx, vy, width, 1, 0, text);
    }
    int result = 1;
    int marked = TABEL_EDIT.tabel && TABEL_EDIT.tabel->mark_start >= 0;
    Add_Alternativ_Button_to_PS(x1 + 50, y1 + 114, 1, 0, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &result);
    Add_Alternativ_Button_to_PS(x1 + 50, y1 + 137, marked ? 1 : -1, 0, 1, 2, nullptr,
                                &RADIO_BUTTON_LAYOUT, &result);
    Add_Single_Button_to_PS(x1 + 15, y1 + 170, 1, 5, nullptr, &SYMBOLIC_BREAK_RASTER);
    g_library_of_sheet = "_COLUMN_CONST";
    copy_button(x1 + 87, y1 + 170);
    Add_Single_Button_to_PS(x1 + 157, y1 + 170, 1, 6, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    Draw_Funny_Line_to_PS(1, x1 + 1, y1 + 98, x2 - 1, y1 + 98);
    int dx = 0, dy = 0;
    open_labelled({{x1 + 70, y1 + 56, "Inhalt:"},
                   {x1 + 70, y1 + 123, "gesamte Spalte"},
                   {x1 + 70, y1 + 146, "markierter Bereich"}},
                  4096, x1 + 23, y1 + 178, &dx, &dy);
    int code;
    do code = Edit_Prop_Sheet();
    while (code != 5 && code != 6);
    Undefine_Prop_Sheet();
    g_library_of_sheet = nullptr;
    PS_Fill_Cx += dx, PS_Fill_Cy += dy;
    if (code == 5) return 0;
    if (list && selection >= 0 && selection < list->n && list->items[selection].text) {
        const char* e = list->items[selection].text;
        std::string chosen(size_t(width), ' ');
        std::memcpy(chosen.data(), e, std::min(std::strlen(e), size_t(width)));
        if (numeric) {
            double v = 0;
            if (std::sscanf(chosen.c_str(), "%lf", &v) == 1 && std::isfinite(v)) *value = v;
        } else {
            std::memcpy(text, chosen.data(), size_t(width));
        }
    }
    return result;
}

int Fill_Tabel_Column(PS_TABEL_COLUMN* c, int line) {
    if (!c || line < 0 || line >= c->count) return 0;
    PS_TABEL* t = c->tabel;
    int w = c->width;
    double value = c->kind == 1 ? c->cells.doub[line].value : 0.0;
    std::string text(size_t(w) + 1, ' ');
    if (c->kind == 2) std::memcpy(text.data(), c->cells.text[line].text, size_t(w));
    text[size_t(w)] = 0;
    g_fill_column = c;
    int r = Column_Const_Sheet(c->kind == 1, w, text.data(), &value, c->format);
    g_fill_column = nullptr;
    if (r == 0) return 0;
    int ms = t ? t->mark_start : -1, me = t ? t->mark_end : -1;
    for (int i = 0; i < c->count; ++i) {
        if (r == 2 && !(ms >= 0 && (i == ms || (i > ms && i <= me)))) continue;
        if (c->kind == 1) c->cells.doub[i] = PS_TABEL_DOUB_CELL{1, value};
        else std::memcpy(c->cells.text[i].text, text.data(), size_t(w));
    }
    return r;
}

int Sort_Tabel() {
    PS_TABEL* t = TABEL_EDIT.tabel;
    if (!t || t->line_count < 2) return 0;
    centre_known(&PS_Sort_Cx, &PS_Sort_Cy, &g_sort_known);
    int x1 = PS_Sort_Cx - 100, y1 = PS_Sort_Cy - 79, x2 = PS_Sort_Cx + 100, y2 = PS_Sort_Cy + 78;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Zeilen sortieren", 6, 1);
    int column = 0, direction = 1;
    int list = Add_Stringlist_to_PS(x1 + 119, y1 + 45, 1, 0, 3, 10, t->column_count, &column);
    std::vector<std::string> numbers(static_cast<size_t>(t->column_count));
    for (int i = 0; i < t->column_count; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%2d", i + 1);
        numbers[size_t(i)] = b;
        Fill_Stringlist_of_PS(list, BLACK_CI, numbers[size_t(i)].c_str());
    }
    Add_Alternativ_Button_to_PS(x1 + 47, y1 + 80, 1, 0, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &direction);
    Add_Alternativ_Button_to_PS(x1 + 47, y1 + 100, 1, 0, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &direction);
    Add_Single_Button_to_PS(x1 + 13, y1 + 129, 1, 7, nullptr, &SYMBOLIC_BREAK_RASTER);
    g_library_of_sheet = "_TABEL_SORT";
    copy_button(x1 + 88, y1 + 129);
    Add_Single_Button_to_PS(x1 + 161, y1 + 129, 1, 9, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    open_labelled({{x1 + 20, y1 + 58, "nach Spalte"},
                   {x1 + 69, y1 + 89, "aufsteigend"},
                   {x1 + 69, y1 + 109, "absteigend"}},
                  0, x1 + 21, y1 + 137, &dx, &dy);
    int code = Edit_Prop_Sheet();
    Undefine_Prop_Sheet();
    g_library_of_sheet = nullptr;
    PS_Sort_Cx += dx, PS_Sort_Cy += dy;
    if (code != 9) return 0;
    int shape = currentMouseCursor();
    setMouseCursor(6);
    PS_Sort_Tabel_Lines(t, std::clamp(column, 0, t->column_count - 1), direction == 2);
    setMouseCursor(shape);
    return 1;
}
