// What a desk object covers besides its symbol, and the places the desk
// chooses by itself (deskplace.h).
#include "deskplace.h"

#include "plat/path.h"
#include "qvefont.h"
#include "qvetext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

// While this is zero, Desk_Title_Line returns an empty text without opening a file.
int Desk_Show_Title_Line = 0;

bool Desk_Object_Labelled(const DESKTOP_OBJECT* o) { return o && (o->layers || o->picture == 1); }

std::string Desk_Label_Text(const DESKTOP_OBJECT* o) { return Desk_Shown_Name(o->display_name).substr(0, 32); }

std::string Desk_Title_Line(const DESKTOP_OBJECT* o, const char* folder) {
    if (!Desk_Show_Title_Line) return {};
    std::string path = std::string(o->name) + ".TIT";
    if (folder && *folder) path = std::string(folder) + "\\" + path;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return {};
    char line[34] = "";
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) return {};
    // The line end read with the line goes (a line cut by the limit loses
    // its last character the same way).
    size_t n = std::strlen(line);
    if (n) line[--n] = 0;
    if (n && line[n - 1] == '\r') line[--n] = 0;
    return Trim_Text(line);
}

// Widens `box` to take in the text drawn at x, y. A box with x1 < x0 counts as empty and is
// replaced instead of joined, and an empty text changes nothing.
void Desk_Text_Box(const std::string& text, unsigned font, int x, int y, DESK_BOX* box) {
    if (text.empty()) return;
    Pop_RFont(font);
    const int w = Text_Width_in_Current_Font(text.c_str());
    int ex = 0, ey = 0, xs[4] = {0, w, w, 0}, ys[4] = {-RFONT_HEIGHT, -RFONT_HEIGHT, 0, 0};
    pxQTxX(text.c_str(), int(text.size()), &ex, &ey, xs, ys);
    Push_RFont();
    // The box has inclusive edges and a margin of one pixel. With x = 100, w = 40 and corners
    // within 0 to 40 it runs from 99 to 141.
    const DESK_BOX t{x + std::min({0, xs[0], xs[1], xs[2], xs[3]}) - 1,
                     y + std::min({ys[0], ys[1], ys[2], ys[3]}) - 1,
                     x + std::max({w, xs[0], xs[1], xs[2], xs[3]}) + 1,
                     y + std::max({ys[0], ys[1], ys[2], ys[3]}) + 1};
    if (box->x1 < box->x0) {
        *box = t;
        return;
    }
    box->x0 = std::min(box->x0, t.x0), box->y0 = std::min(box->y0, t.y0);
    box->x1 = std::max(box->x1, t.x1), box->y1 = std::max(box->y1, t.y1);
}

namespace {

int text_width(const std::string& text, unsigned font) {
    Pop_RFont(font);
    const int w = Text_Width_in_Current_Font(text.c_str());
    Push_RFont();
    return w;
}

} // namespace

DESK_BOX Desk_Label_Layout_Box(const DESKTOP_OBJECT* o, const char* folder) {
    DESK_BOX box{0, 0, -1, -1};
    if (!Desk_Object_Labelled(o)) return box;
    const int middle = o->x + o->width / 2, y = o->y + o->height + 12;
    const std::string label = Desk_Label_Text(o);
    Desk_Text_Box(label, DESK_LABEL_FONT, middle - text_width(label, DESK_LABEL_FONT) / 2, y, &box);
    const std::string title = Desk_Title_Line(o, folder);
    if (!title.empty())
        Desk_Text_Box(title, DESK_TITLE_FONT, middle - text_width(title, DESK_TITLE_FONT) / 2, y + 9, &box);
    return box;
}

// The results lie one past the last pixel, hence the + 1 on the label's inclusive edges.
void Desk_Object_Reach(const DESKTOP_OBJECT* o, int* right, int* bottom) {
    *right = o->x + o->width;
    *bottom = o->y + o->height;
    const DESK_BOX label = Desk_Label_Layout_Box(o, nullptr);
    if (label.x1 < label.x0) return;
    *right = std::max(*right, label.x1 + 1);
    *bottom = std::max(*bottom, label.y1 + 1);
}

// ---- Places ---------------------------------------------------------------------------------

namespace {

// Edges are inclusive, so boxes that share just one pixel line already meet.
bool meets(const DESK_BOX& a, const DESK_BOX& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// `own` is relative to the place being tried. Only the left and top limits are tested here; the
// width is the business of walk_grid.
bool free_at(const std::vector<DESK_BOX>& taken, const DESK_BOX& own, int x, int y) {
    const DESK_BOX b{own.x0 + x, own.y0 + y, own.x1 + x, own.y1 + y};
    if (b.x0 < 0 || b.y0 < 0) return false;
    return std::none_of(taken.begin(), taken.end(), [&](const DESK_BOX& t) { return meets(b, t); });
}

// The first row whose places lie below everything taken.
int clear_row_y(const std::vector<DESK_BOX>& taken, const DESK_BOX& own) {
    // Halved so that subtracting own.y0 cannot overflow when nothing is taken; every row then
    // counts as clear.
    int bottom = INT_MIN / 2;
    for (const DESK_BOX& t : taken) bottom = std::max(bottom, t.y1);
    // With bottom = 200 and own.y0 = -10 the row is 211, which puts the top of the box at 201.
    return bottom - own.y0 + 1;
}

// Visits the grid's places row by row until `visit` (x, y, first of its
// row) says stop.
template <class Visit> void walk_grid(int layout_width, Visit visit) {
    // The loop has no end of its own, so `visit` must say stop at some point. Both callers ensure
    // this with their fallback place.
    for (int row = 0;; ++row) {
        const int py = 9 + row * DESK_GRID_STEP_Y;
        for (int px = row == 0 ? 9 : 6;; px += DESK_GRID_STEP_X) {
            if (visit(px, py, px == (row == 0 ? 9 : 6))) return;
            // Tested after the visit, so even a very narrow layout gets one place in each row. At
            // a width of 640 the row goes on while px is below 476.
            if (px + 150 >= layout_width - 14) break;
        }
    }
}

} // namespace

void First_Free_Desk_Place(int layout_width, const std::vector<DESK_BOX>& taken, const DESK_BOX& own, int* x,
                           int* y) {
    const int clear = clear_row_y(taken, own);
    bool fallback = false;
    int fx = 0, fy = 0;
    walk_grid(layout_width, [&](int px, int py, bool first) {
        // The fallback is used only once the rest of its row has been tried as well. In a clear
        // row a place can fail only by crossing the left or top limit, so without this the walk
        // might never stop.
        if (first && fallback && py > fy) {
            *x = fx, *y = fy;
            return true;
        }
        if (free_at(taken, own, px, py)) {
            *x = px, *y = py;
            return true;
        }
        if (first && py >= clear) fallback = true, fx = px, fy = py;
        return false;
    });
}

// On entry x and y hold the wished place, which is kept if free, even off the grid. Otherwise the
// free grid place with the smallest squared distance is returned.
void Nearest_Free_Desk_Place(int layout_width, const std::vector<DESK_BOX>& taken, const DESK_BOX& own, int* x,
                             int* y) {
    const int wx = *x, wy = *y;
    if (free_at(taken, own, wx, wy)) return;
    const int clear = clear_row_y(taken, own);
    bool found = false, fallback = false;
    long long best = 0;
    int bx = 0, by = 0, fx = 0, fy = 0;
    walk_grid(layout_width, [&](int px, int py, bool first) {
        // Rows further down than the best place so far cannot hold a nearer one.
        const long long dy = py - wy;
        // With best = 2500, a row 60 further down is at least 3600 away and ends the walk. Rows
        // above the wish are exempt, as the following ones come closer.
        if (found && py > wy && dy * dy > best) return true;
        if (first && !found && fallback && py > fy) {
            bx = fx, by = fy, found = true;
            return true;
        }
        if (free_at(taken, own, px, py)) {
            const long long dx = px - wx, d = dx * dx + dy * dy;
            // The strict comparison lets the place visited earlier win a tie.
            if (!found || d < best) best = d, bx = px, by = py, found = true;
        } else if (first && py >= clear && !fallback) {
            fallback = true, fx = px, fy = py;
        }
        return false;
    });
    *x = bx, *y = by;
}
