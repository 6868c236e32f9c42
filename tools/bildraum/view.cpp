// Projection, draw order, shading, fill and navigation (see view.h).
#include "view.h"

#include "settings.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvetext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Turns the scene's faces, pictures, lines and labels into a perspective picture painted farthest
// first. Project_Scene writes view coordinates, depths and "behind" flags into the scene elements
// and the bounds into VIEW; Fit_View derives scale and centre from those bounds; Sort_Scene queues
// the visible elements by distance, and Draw_Scene runs the queue. The colours come from
// Set_Light_Direction followed by Shade_Scene. All steps share VIEW and SCENE_DATA, so a moved eye
// needs projection and sorting again, while zooming only changes the mapping to the screen.
VIEW_STATE VIEW;
void (*VIEW_DRAW_BACKGROUND)() = nullptr;

namespace {

constexpr double DEG = 0.017453293;
constexpr double HALF_PI = 1.5707963;

// The scene's view direction, as every projected point needs it.
struct PROJECTION {
    double d[3], f, D;
};

PROJECTION projection() {
    PROJECTION p;
    for (int k = 0; k < 3; ++k) p.d[k] = VIEW.eye[k] - VIEW.target[k];
    p.f = std::sqrt(p.d[0] * p.d[0] + p.d[1] * p.d[1]);
    // With the eye straight above or below the target the horizontal length is 0, and
    // project_point divides by it; the tiny value keeps those divisions finite. D is then never 0
    // either.
    if (p.f == 0) p.f = 0.0001;
    p.D = std::sqrt(p.f * p.f + p.d[2] * p.d[2]);
    return p;
}

// A point at or behind the eye's plane has no picture (the perspective
// factor would divide by zero or flip); the caller leaves its element out.
bool project_point(const PROJECTION& pr, const double p[3], double* h, double* v, double* depth) {
    const double r[3] = {p[0] - VIEW.target[0], p[1] - VIEW.target[1], p[2] - VIEW.target[2]};
    const double* d = pr.d;
    // R is the part of the point's offset from the target that runs towards the eye, so a larger
    // depth is nearer. It is stored before the test below, which means points behind the eye still
    // have a depth.
    const double R = (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / pr.D;
    *depth = R;
    const double rest = pr.D - R;
    // The limit is relative to D, so it works for scenes of any size. Written as a negated
    // comparison, it also rejects a NaN.
    if (!(rest > 1e-9 * pr.D)) {
        *h = *v = 0;
        return false;
    }
    // The perspective factor is 1 in the plane through the target. With D = 10, a point at R = 5
    // is drawn at twice its size and one at R = -10 at half. Larger z gives smaller v: eye
    // (10,0,0), target at the origin and point (0,0,1) give h = 0, v = -1, which View_To_Screen
    // puts lower on the screen than the target.
    const double S = pr.D / rest;
    *h = S * (r[0] * d[1] - r[1] * d[0]) / pr.f;
    *v = -S * (r[2] * pr.f / pr.D - (r[0] * d[0] + r[1] * d[1]) * d[2] / (pr.f * pr.D));
    return true;
}

struct BOUNDS {
    // Until the first point arrives the zeros below are no bounds; without this flag the origin
    // would be counted as part of the picture.
    bool set = false;
    double min_h = 0, max_h = 0, min_v = 0, max_v = 0;
    void add(double h, double v) {
        if (!set) {
            min_h = max_h = h, min_v = max_v = v, set = true;
            return;
        }
        min_h = std::min(min_h, h), max_h = std::max(max_h, h);
        min_v = std::min(min_v, v), max_v = std::max(max_v, v);
    }
};

void project_face(const PROJECTION& pr, SCENE_FACE* f, BOUNDS& b) {
    // The centre is tested as well as the corners, and the loop goes on after a failure. One point
    // behind the eye drops the whole face, since it is not clipped, and then none of its corners
    // may widen the bounds.
    bool ok = project_point(pr, f->centre, &f->h, &f->v, &f->depth);
    for (int j = 0; j < f->count; ++j) {
        SCENE_VERTEX& x = f->vertices[j];
        if (!project_point(pr, x.p, &x.h, &x.v, &x.depth)) ok = false;
    }
    f->behind = !ok;
    if (ok)
        for (int j = 0; j < f->count; ++j) b.add(f->vertices[j].h, f->vertices[j].v);
}

struct DRAW_ITEM {
    double key;
    void* element;
    DRAW_FUNCTION draw;
};
// The items borrow their elements. Whoever frees a scene element or sub-face must empty this list
// first, or Draw_Scene would follow a dead pointer.
std::vector<DRAW_ITEM> g_items;
// False after an insertion, so that sorting waits until the order is asked for; an empty list
// counts as sorted.
bool g_sorted = true;

double distance(const double a[3], const double b[3]) {
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

void insert_face(SCENE_FACE* f) {
    if (f->behind) return;
    const double m[3] = {f->centre[0] - VIEW.eye[0], f->centre[1] - VIEW.eye[1], f->centre[2] - VIEW.eye[2]};
    // The vector runs from the eye to the face. A product of 0 or more means that the normal
    // points away from the eye or the face is seen edge-on, so it is not queued.
    if (m[0] * f->normal[0] + m[1] * f->normal[1] + m[2] * f->normal[2] >= 0) return;
    // The distance is negated because the smallest key is drawn first: a face 12 away gets -12 and
    // comes before one at 3 with -3.
    Insert_Draw_Item(-distance(VIEW.eye, f->centre), f, Draw_Face);
}

PX_COLOR rgb(const int c[3]) { return Nearest_RGB_Color(c[0], c[1], c[2]); }

void free_sub_faces(SCENE_FACE* f) {
    while (f) {
        // The link is read before the face that holds it is deleted. Each face owns its vertex
        // array, which has to come from new[].
        SCENE_FACE* n = f->next;
        delete[] f->vertices;
        delete f;
        f = n;
    }
}

} // namespace

void Init_View_State() {
    // Clears the view ring, bounds and rectangle too. Scale and zoom must then be set to something
    // other than 0, because Screen_To_View divides by their product.
    VIEW = VIEW_STATE{};
    VIEW.light_azimuth = 50;
    VIEW.light_elevation = 60;
    VIEW.light[0] = 0, VIEW.light[1] = 0, VIEW.light[2] = 1;
    VIEW.rot_increment = 3.0;
    VIEW.rot_speed = 80;
    VIEW.distance_factor = 1.2;
    VIEW.zoom = 1.0;
    VIEW.scale = 1.0;
}

void Project_Scene() {
    const PROJECTION pr = projection();
    BOUNDS b;
    for (SCENE_FACE* f = SCENE_DATA.faces; f; f = f->next) {
        // A divided face is represented by its sub-faces alone: its own projected corners are not
        // renewed here, and it counts as behind as soon as one sub-face does.
        if (f->sub_faces) {
            bool any_behind = false;
            for (SCENE_FACE* s = f->sub_faces; s; s = s->next) {
                project_face(pr, s, b);
                any_behind |= s->behind != 0;
            }
            f->behind = any_behind;
        } else {
            project_face(pr, f, b);
        }
    }
    for (SCENE_PICTURE* p = SCENE_DATA.pictures; p; p = p->next) {
        p->behind = !project_point(pr, p->p, &p->h, &p->v, &p->depth);
        if (!p->behind) b.add(p->h, p->v);
    }
    double a = 0, bb = 0;
    bool first = true;
    for (SCENE_LINE* l = SCENE_DATA.lines; l; l = l->next) {
        const bool ok0 = project_point(pr, l->p0, &l->h0, &l->v0, &l->d0);
        const bool ok1 = project_point(pr, l->p1, &l->h1, &l->v1, &l->d1);
        l->behind = !(ok0 && ok1);
        if (!l->behind) b.add(l->h0, l->v0), b.add(l->h1, l->v1);
        // The range a..bb covers the mean depths of all lines, including those without depth cue
        // and those behind the eye.
        const double m = (l->d0 + l->d1) / 2;
        if (first) a = bb = m, first = false;
        a = std::min(a, m), bb = std::max(bb, m);
    }
    for (SCENE_LINE* l = SCENE_DATA.lines; l; l = l->next) {
        if (!l->depth_cue) continue;
        const double m = (l->d0 + l->d1) / 2;
        // The nearest line becomes black and the farthest 220 grey. With mean depths from -10 to
        // 10, a line at 0 gets 220 * (1 - 10/20) = 110. Equal depths would divide by zero, so they
        // give black. The result replaces the line's stored colour.
        const int g = bb == a ? 0 : static_cast<int>(220 * (1 - (m - a) / (bb - a)));
        l->color[0] = l->color[1] = l->color[2] = g;
    }
    for (SCENE_LABEL* l = SCENE_DATA.labels; l; l = l->next) {
        l->behind = !project_point(pr, l->p, &l->h, &l->v, &l->depth);
        if (!l->behind) b.add(l->h, l->v);
    }
    // With nothing visible the bounds shrink to the origin plus the margins, so Fit_View still
    // gets defined values.
    if (!b.set) b.add(0, 0);
    VIEW.min_h = b.min_h - PSET.margin_left;
    VIEW.max_h = b.max_h + PSET.margin_right;
    VIEW.min_v = b.min_v - PSET.margin_bottom;
    VIEW.max_v = b.max_v + PSET.margin_top;
}

// Needs the bounds from Project_Scene and the picture rectangle. It also resets the zoom, so a
// zoomed section is given up.
void Fit_View() {
    VIEW.zoom = 1.0;
    VIEW.centre_h = (VIEW.min_h + VIEW.max_h) / 2;
    VIEW.centre_v = (VIEW.min_v + VIEW.max_v) / 2;
    const double pw = VIEW.pic_right - VIEW.pic_left - 9, ph = VIEW.pic_bottom - VIEW.pic_top - 9;
    const double bw = VIEW.max_h - VIEW.min_h, bh = VIEW.max_v - VIEW.min_v;
    // The tighter direction decides. For 400 x 300 usable pixels, bounds of 10 x 6 give 0.6 <
    // 0.75, so the width sets the scale to 40 and the height takes 240 pixels. Bounds of 10 x 9
    // would be limited by the height instead. The tests for 0 come first so that neither division
    // meets an empty side.
    if (bw <= 0 && bh <= 0) VIEW.scale = 1.0;
    else if (bw <= 0 || (bh > 0 && bh / bw > ph / pw)) VIEW.scale = ph / bh;
    else VIEW.scale = pw / bw;
    // A rectangle narrower than its 9 pixels of allowance gives a negative scale, which would
    // mirror the picture.
    if (!(VIEW.scale > 0)) VIEW.scale = 1.0;
    VIEW.screen_cx = (VIEW.pic_left + VIEW.pic_right) / 2;
    VIEW.screen_cy = (VIEW.pic_top + VIEW.pic_bottom) / 2;
    double h0, v0, h1, v1;
    // The extent is the view size of the full rectangle at zoom 1, which Zoom_To_Rectangle later
    // divides by. It can only be measured here, after zoom, scale and both centres are set.
    Screen_To_View(VIEW.pic_left, VIEW.pic_top, &h0, &v0);
    Screen_To_View(VIEW.pic_right, VIEW.pic_bottom, &h1, &v1);
    VIEW.extent_w = std::fabs(h1 - h0);
    VIEW.extent_h = std::fabs(v1 - v0);
}

void View_To_Screen(double h, double v, int* x, int* y) {
    double sx = VIEW.zoom * VIEW.scale * (h - VIEW.centre_h) + VIEW.screen_cx;
    double sy = -VIEW.zoom * VIEW.scale * (v - VIEW.centre_v) + VIEW.screen_cy;
    // Points close to the eye's plane project extremely far out, and converting a double beyond
    // the range of int is undefined. The limit also leaves room for the integer differences taken
    // by the fill.
    sx = std::clamp(sx, -1000000.0, 1000000.0);
    sy = std::clamp(sy, -1000000.0, 1000000.0);
    *x = static_cast<int>(sx);
    *y = static_cast<int>(sy);
}

// The inverse of View_To_Screen except for its rounding and limits; a change of sign or centre
// there has to be repeated here.
void Screen_To_View(int x, int y, double* h, double* v) {
    const double s = VIEW.zoom * VIEW.scale;
    *h = (x - VIEW.screen_cx) / s + VIEW.centre_h;
    *v = -(y - VIEW.screen_cy) / s + VIEW.centre_v;
}

// ---- Draw order ------------------------------------------------------------------------

void (*DRAW_MEMORY_EXHAUSTED)() = nullptr;

int Insert_Draw_Item(double key, void* element, DRAW_FUNCTION draw) {
    try {
        // Only the vector's growth can fail. The item is then left out, the hook is told, and the
        // items already queued stay valid.
        g_items.push_back({key, element, draw});
    } catch (const std::bad_alloc&) {
        if (DRAW_MEMORY_EXHAUSTED) DRAW_MEMORY_EXHAUSTED();
        return 0;
    }
    g_sorted = false;
    return 1;
}

void Free_Draw_Tree() {
    // Only the list is emptied; the elements belong to the scene.
    g_items.clear();
    g_sorted = true;
}

namespace {
// A stable merge sort: equal keys keep the order of insertion. Runs that
// arrive in order (a regular mesh seen along its rows) are merged as they
// are, so sorted input costs one pass; the scratch buffer is kept between
// redraws instead of being taken from the heap for every sort.
std::vector<DRAW_ITEM> g_scratch;

void order_items() {
    if (g_sorted) return;
    g_sorted = true;
    const size_t n = g_items.size();
    if (n < 2) return;
    // The natural runs: where each ascending stretch begins.
    std::vector<size_t> runs;
    runs.push_back(0);
    // Keys -9, -5, -7, -2 start runs at 0 and 2. With the end mark n added below, the list is {0,
    // 2, 4}, so run r reaches from runs[r] up to runs[r + 1].
    for (size_t i = 1; i < n; ++i)
        if (g_items[i].key < g_items[i - 1].key) runs.push_back(i);
    if (runs.size() == 1) return;
    runs.push_back(n);
    g_scratch.resize(n);
    DRAW_ITEM* from = g_items.data();
    DRAW_ITEM* to = g_scratch.data();
    while (runs.size() > 2) {
        std::vector<size_t> merged;
        merged.push_back(0);
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            // Merges [a, m) with [m, b) into the same range of the other buffer. On equal keys the
            // left run goes first, which is what keeps the order of insertion.
            size_t a = runs[r], m = runs[r + 1], b = runs[r + 2], o = a, i = a, j = m;
            while (i < m && j < b) to[o++] = from[j].key < from[i].key ? from[j++] : from[i++];
            while (i < m) to[o++] = from[i++];
            while (j < b) to[o++] = from[j++];
            merged.push_back(b);
        }
        // With starts {0, 2, 5} and n = 6, the first two runs merge into 0..5 and the third is
        // copied, leaving {0, 5, 6}. Without the copy its items would be missing from the buffer
        // that the next pass reads.
        if (r + 1 < runs.size()) { // an odd run left over: copied across
            for (size_t i = runs[r]; i < runs[r + 1]; ++i) to[i] = from[i];
            if (merged.back() != runs[r + 1]) merged.push_back(runs[r + 1]);
        }
        runs.swap(merged);
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in the scratch buffer and has to go back,
    // since the readers use g_items.
    if (from != g_items.data()) std::copy(from, from + n, g_items.data());
}
} // namespace

int Draw_Item_Count() {
    order_items();
    return static_cast<int>(g_items.size());
}

void* Draw_Item(int i) {
    order_items();
    // Sorts first, so index 0 is the farthest element; an index outside the list gives a null
    // pointer.
    return i >= 0 && i < static_cast<int>(g_items.size()) ? g_items[size_t(i)].element : nullptr;
}

// Relies on the "behind" flags of a preceding Project_Scene. The element kinds are queued as
// faces, pictures, lines, labels, and since the sort is stable, a label at exactly the distance of
// a face is painted over it.
void Sort_Scene() {
    Free_Draw_Tree();
    for (SCENE_FACE* f = SCENE_DATA.faces; f; f = f->next) {
        if (f->sub_faces)
            for (SCENE_FACE* s = f->sub_faces; s; s = s->next) insert_face(s);
        else insert_face(f);
    }
    for (SCENE_PICTURE* p = SCENE_DATA.pictures; p; p = p->next)
        if (!p->behind) Insert_Draw_Item(-distance(VIEW.eye, p->p), p, Draw_Picture);
    for (SCENE_LINE* l = SCENE_DATA.lines; l; l = l->next) {
        if (l->behind) continue;
        // A line has one key for its whole length, taken at its midpoint in space.
        const double m[3] = {(l->p0[0] + l->p1[0]) / 2, (l->p0[1] + l->p1[1]) / 2, (l->p0[2] + l->p1[2]) / 2};
        Insert_Draw_Item(-distance(VIEW.eye, m), l, Draw_Scene_Line);
    }
    for (SCENE_LABEL* l = SCENE_DATA.labels; l; l = l->next)
        if (!l->behind) Insert_Draw_Item(-distance(VIEW.eye, l->p), l, Draw_Label);
    order_items();
}

void Draw_Scene() {
    order_items();
    if (g_items.empty()) return;
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    // The viewport is narrowed to the picture and restored below. fill_polygon asks for it to
    // limit its rows, so it must be set before the first item is drawn.
    pxView(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
    const int mode = pxBuff(-1);
    for (const DRAW_ITEM& it : g_items) it.draw(it.element);
    pxView(v[0], v[1], v[2], v[3]);
    pxBuff(mode);
    pxFlsh();
}

// ---- Light and shading -----------------------------------------------------------------

void Set_Light_Direction() {
    double gx = VIEW.target[0] - VIEW.eye[0], gy = VIEW.target[1] - VIEW.eye[1];
    const double len = std::sqrt(gx * gx + gy * gy);
    // Looking straight down or up there is no horizontal direction to measure the azimuth from;
    // the previous light stays.
    if (len == 0) return;
    gx /= len, gy /= len;
    const double A = VIEW.light_azimuth * DEG, E = VIEW.light_elevation * DEG;
    const double ce = std::cos(E);
    // Turns the horizontal viewing direction by the azimuth and raises it by the elevation, so the
    // light goes along with the eye. Looking along +x with 50 and 60 degrees gives about (0.32,
    // 0.38, 0.87).
    double L[3] = {ce * (gx * std::cos(A) - gy * std::sin(A)), ce * (gx * std::sin(A) + gy * std::cos(A)), std::sin(E)};
    if (ce == 0) L[0] = L[1] = 0;
    Normalize_Vector(&L[0], &L[1], &L[2]);
    std::memcpy(VIEW.light, L, sizeof L);
}

void Shade_Color(int material, const double n[3], int* r, int* g, int* b) {
    // Materials 1 to 3 use colour pairs 0 to 2; any other number falls to pair 3, so the index
    // stays inside the tables.
    const int m = material >= 1 && material <= 3 ? material - 1 : 3;
    // For unit vectors s runs from 0, where the normal has the light's direction, to 2, where it
    // is opposed. Half of it blends from dark to light: dark 50 and light 200 give 125 for a
    // normal at right angles. A zero normal also lands in the middle.
    const double s = 1 - (n[0] * VIEW.light[0] + n[1] * VIEW.light[1] + n[2] * VIEW.light[2]);
    const int* dark = PSET.dark[m];
    const int* light = PSET.light[m];
    int* out[3] = {r, g, b};
    for (int k = 0; k < 3; ++k) *out[k] = static_cast<int>((light[k] - dark[k]) * (s * 0.5) + dark[k]);
}

namespace {
void shade_face(SCENE_FACE* f, int material) {
    Shade_Color(material, f->normal, &f->color[0], &f->color[1], &f->color[2]);
    for (int j = 0; j < f->count; ++j) {
        SCENE_VERTEX& v = f->vertices[j];
        // The face colour fills the area, while the vertex colours are used by Draw_Face for the
        // edges that start there.
        Shade_Color(material, v.n, &v.color[0], &v.color[1], &v.color[2]);
    }
}
} // namespace

void Shade_Scene() {
    for (SCENE_FACE* f = SCENE_DATA.faces; f; f = f->next) {
        shade_face(f, f->material);
        // Sub-faces are shaded with the material of the face they divide, not with their own
        // field.
        for (SCENE_FACE* s = f->sub_faces; s; s = s->next) shade_face(s, f->material);
    }
}

// ---- Drawing the elements --------------------------------------------------------------

int Polygon_Crossings(int count, const int* x, const int* y, const int* flag, int row, int* out) {
    int n = 0;
    for (int j = 0; j < count; ++j) {
        if (!flag[j]) continue;
        const int i = j == 0 ? count - 1 : j - 1;
        const int x1 = x[i], y1 = y[i], x2 = x[j], y2 = y[j];
        // The lower end of an edge counts and the upper does not, so a corner shared by a rising
        // and a following edge is met once and crossings pair up. Horizontal edges fail the test,
        // which also keeps the divisor below from being 0.
        if (!(std::min(y1, y2) <= row && row < std::max(y1, y2))) continue;
        // The crossing is taken at the middle of the row: the edge (0,0)-(10,10) at row 4 gives
        // 4.5, stored as 5.
        const double cx = x1 + (x2 - x1) * (row + 0.5 - y1) / double(y2 - y1);
        const int c = static_cast<int>(cx + 0.5);
        // Tested before writing, so out needs room for exactly MAX_CROSSINGS values.
        if (n == MAX_CROSSINGS) return -1;
        // The place by bisection; equal values after the ones there.
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (out[mid] <= c) lo = mid + 1;
            else hi = mid;
        }
        std::memmove(out + lo + 1, out + lo, size_t(n - lo) * sizeof(int));
        out[lo] = c;
        ++n;
    }
    return n;
}

namespace {
// The rows of the fill, then the border edges whose flag is set, except
// those a caller strokes anyway (stroked[j]: the edge into vertex j).
void fill_polygon(int count, const int* x, const int* y, const int* flag, const bool* stroked) {
    if (count < 3) return;
    int vx0, vy0, vx1, vy1;
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    int top = y[0], bottom = y[0];
    for (int j = 1; j < count; ++j) top = std::min(top, y[j]), bottom = std::max(bottom, y[j]);
    // Clipping the rows to the viewport bounds the work: corners may lie a million pixels outside
    // after View_To_Screen.
    top = std::max(top, vy0);
    bottom = std::min(bottom, vy1);
    int cross[MAX_CROSSINGS];
    for (int row = top; row <= bottom; ++row) {
        const int n = Polygon_Crossings(count, x, y, flag, row, cross);
        // Rows with too many crossings or an odd number have no clear inside and are left
        // unfilled. An odd number can arise when an unflagged edge leaves the outline open.
        if (n < 0 || (n & 1)) continue;
        for (int k = 0; k + 1 < n; k += 2) {
            // The crossings ascend, so once a span starts right of the viewport the later ones do
            // too; a span that ends left of it is merely skipped.
            if (cross[k] > vx1) break;
            if (cross[k + 1] < vx0) continue;
            pxScan(cross[k], cross[k + 1], row);
        }
    }
    for (int j = 0; j < count; ++j) {
        if (!flag[j] || (stroked && stroked[j])) continue;
        const int i = j == 0 ? count - 1 : j - 1;
        pxFALn(x[i], y[i], x[j], y[j]);
    }
}
} // namespace

void Fill_Polygon(int count, const int* x, const int* y, const int* flag) { fill_polygon(count, x, y, flag, nullptr); }

void Draw_Face(void* element) {
    SCENE_FACE* f = static_cast<SCENE_FACE*>(element);
    const int n = f->count;
    // Faces of up to 8 corners use the stack, which spares a heap request per face on each redraw.
    int sx_small[8], sy_small[8], fl_small[8];
    bool st_small[8];
    std::vector<int> big;
    // Chars instead of bools, because std::vector<bool> packs its values and has no plain array to
    // pass on.
    std::vector<char> big_stroked;
    int *sx = sx_small, *sy = sy_small, *fl = fl_small;
    bool* stroked = st_small;
    if (n > 8) {
        big.resize(size_t(n) * 3);
        big_stroked.resize(size_t(n));
        // One block of 3n integers holds x, y and flags one after the other.
        sx = big.data(), sy = sx + n, fl = sy + n;
        stroked = reinterpret_cast<bool*>(big_stroked.data());
    }
    for (int j = 0; j < n; ++j) {
        View_To_Screen(f->vertices[j].h, f->vertices[j].v, &sx[j], &sy[j]);
        fl[j] = f->vertices[j].edge != 999;
    }
    // The border line of the fill under an edge that is stroked right
    // after it would be drawn over at once: it is left out.
    for (int j = 0; j < n; ++j) {
        const int e = f->vertices[j == 0 ? n - 1 : j - 1].edge;
        stroked[j] = e != 0 && e != 999;
    }
    pxFgc(rgb(f->color));
    fill_polygon(n, sx, sy, fl, stroked);
    // Strokes come after the fill so that they lie on top. Vertex i's edge value and colour belong
    // to the line from i to the next vertex; the last one closes back to vertex 0.
    for (int i = 0; i < n; ++i) {
        const int e = f->vertices[i].edge;
        if (e == 0 || e == 999) continue;
        const int k = i + 1 == n ? 0 : i + 1;
        pxFgc(rgb(f->vertices[i].color));
        pxLine(sx[i], sy[i], sx[k], sy[k]);
    }
}

void Draw_Scene_Line(void* element) {
    SCENE_LINE* l = static_cast<SCENE_LINE*>(element);
    int x0, y0, x1, y1;
    View_To_Screen(l->h0, l->v0, &x0, &y0);
    View_To_Screen(l->h1, l->v1, &x1, &y1);
    pxFgc(rgb(l->color));
    pxLine(x0, y0, x1, y1);
}

void Draw_Label(void* element) {
    SCENE_LABEL* l = static_cast<SCENE_LABEL*>(element);
    int x, y;
    View_To_Screen(l->h, l->v, &x, &y);
    pxFgc(rgb(l->color));
    // The width below is measured in the current font, so the label's font has to be selected
    // first, and Push_RFont follows only after the last text.
    Pop_RFont(static_cast<unsigned>(l->font));
    const int len = static_cast<int>(std::strlen(l->text));
    const int w = Text_Width_in_Current_Font(l->text);
    // Centres the text on the point: x = 100 and width 41 start it at 80. Bold is made by drawing
    // the text again one pixel to the right.
    const int left = x - w / 2, base = y + 4 + RFONT_HEIGHT;
    pxText(left, base, l->text, len);
    if (l->bold) pxText(left + 1, base, l->text, len);
    Push_RFont();
}

std::string Local_Picture_Name(const char* name) {
    const std::string n = name;
    // Rooted names and names with a drive letter are already complete.
    if (n.empty() || n[0] == '/' || n[0] == '\\' || (n.size() > 1 && n[1] == ':')) return n;
    // The window library looks for relative names along the data path;
    // a picture beside the scene (in the project folder) comes first.
    std::string local = n;
    for (char& c : local)
        if (c == '\\') c = '/';
    struct stat st;
    // When the lookup fails, the name goes back as it was given, with its backslashes, not the
    // converted copy.
    if (::stat(local.c_str(), &st) != 0) return n;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return n;
    return std::string(cwd) + "/" + local;
}

void Draw_Picture(void* element) {
    SCENE_PICTURE* p = static_cast<SCENE_PICTURE*>(element);
    int x, y;
    View_To_Screen(p->h, p->v, &x, &y);
    // The source corners are both inclusive: 0 to 31 is 32 pixels. An inverted or empty section
    // draws nothing.
    const int w = p->src[2] - p->src[0] + 1, h = p->src[3] - p->src[1] + 1;
    if (w <= 0 || h <= 0) return;
    // The anchor is the picture's pixel that falls on the projected point. The target has the size
    // of the source, so pictures do not grow with the zoom.
    const int x0 = x - p->anchor[0], y0 = y - p->anchor[1];
    const std::string name = Local_Picture_Name(p->file);
    pxDrawPartialTransparentDIB(name.c_str(), p->src[0], p->src[1], w, h, x0, y0, x0 + w - 1, y0 + h - 1, 0x40 | 0x1 | 0x80 | 0x8,
                                static_cast<PX_COLOR>(0x80000000u), p->transparent[0], p->transparent[1],
                                p->transparent[2]);
}

// ---- Navigation ------------------------------------------------------------------------

int Rotate_View_Step(int direction) {
    double r[3] = {VIEW.eye[0] - VIEW.target[0], VIEW.eye[1] - VIEW.target[1], VIEW.eye[2] - VIEW.target[2]};
    const double inc = VIEW.rot_increment * DEG;
    switch (direction) {
    case 1:
    case 2: {
        const double xy = std::sqrt(r[0] * r[0] + r[1] * r[1]);
        // Turns around the vertical axis; height and horizontal distance are kept.
        const double az = std::atan2(r[1], r[0]) + (direction == 1 ? inc : -inc);
        r[0] = xy * std::cos(az), r[1] = xy * std::sin(az);
        break;
    }
    case 3:
    case 4: {
        const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (len == 0) return 0;
        const double el = std::asin(r[2] / len) + (direction == 3 ? inc : -inc);
        // At the vertical the horizontal direction would be lost, and projection and light both
        // need it. From 88 degrees a step of 3 is therefore refused, not shortened.
        if (el >= HALF_PI || el <= -HALF_PI) return 0;
        const double xy = std::sqrt(r[0] * r[0] + r[1] * r[1]);
        const double want = len * std::cos(el);
        // The horizontal part is scaled to the new elevation, so the distance from the target and
        // the azimuth stay the same.
        if (xy > 0) r[0] *= want / xy, r[1] *= want / xy;
        r[2] = len * std::sin(el);
        break;
    }
    case 5:
        // With a factor of 1.2 a distance of 12 becomes 10; direction 6 undoes it.
        for (double& c : r) c /= VIEW.distance_factor;
        break;
    case 6:
        for (double& c : r) c *= VIEW.distance_factor;
        break;
    default:
        return 0;
    }
    for (int k = 0; k < 3; ++k) VIEW.eye[k] = VIEW.target[k] + r[k];
    return 1;
}

int Rotate_Light_Step(int direction) {
    switch (direction) {
    case 1:
        // At a limit the angle stays but the function still returns 1; 0 means an unknown
        // direction only.
        if (VIEW.light_elevation < 80) VIEW.light_elevation += 10;
        break;
    case 2:
        if (VIEW.light_azimuth < 80) VIEW.light_azimuth += 10;
        break;
    case 3:
        if (VIEW.light_azimuth > -80) VIEW.light_azimuth -= 10;
        break;
    case 4:
        if (VIEW.light_elevation > -80) VIEW.light_elevation -= 10;
        break;
    default:
        return 0;
    }
    // Shading reads VIEW.light, so the direction has to be renewed first. Positions do not change,
    // and no new projection is needed.
    Set_Light_Direction();
    Shade_Scene();
    return 1;
}

int Zoom_To_Rectangle(int x0, int y0, int x1, int y1) {
    if (x0 == x1 || y0 == y1) return -1;
    double h0, v0, h1, v1;
    // Both corners are converted before VIEW.zoom changes, as the conversion depends on it. The
    // corners may come in any order, hence the swaps.
    Screen_To_View(x0, y0, &h0, &v0);
    Screen_To_View(x1, y1, &h1, &v1);
    if (h0 > h1) std::swap(h0, h1);
    if (v0 > v1) std::swap(v0, v1);
    // The extent belongs to zoom 1, so the result is an absolute zoom, not a factor on the present
    // one. With an extent of 20 x 15, a 5 x 5 rectangle gives min(4, 3) = 3, and the whole
    // rectangle stays visible.
    double zoom = std::min(VIEW.extent_w / (h1 - h0), VIEW.extent_h / (v1 - v0));
    int limited = 0;
    if (zoom > 100) zoom = 100, limited = 1;
    VIEW.zoom = zoom;
    VIEW.centre_h = (h0 + h1) / 2;
    VIEW.centre_v = (v0 + v1) / 2;
    return limited;
}

void Push_View() {
    // ring_top is the next free slot. After the last slot it returns to 0, and further entries
    // overwrite the oldest. The scale is not stored.
    double* e = VIEW.ring[VIEW.ring_top];
    e[0] = VIEW.zoom, e[1] = VIEW.centre_h, e[2] = VIEW.centre_v;
    if (++VIEW.ring_top == VIEW_RING_SIZE) {
        VIEW.ring_top = 0;
        VIEW.ring_wrapped = 1;
    }
}

int Pop_View_Entry() {
    if (VIEW.ring_top == 0) {
        // At slot 0 a ring that has wrapped continues from its upper end: after exactly 50 entries
        // the next one taken is slot 49. Clearing the mark makes the next arrival at 0 the end.
        if (!VIEW.ring_wrapped) return 0;
        VIEW.ring_top = VIEW_RING_SIZE;
        VIEW.ring_wrapped = 0;
    }
    --VIEW.ring_top;
    const double* e = VIEW.ring[VIEW.ring_top];
    VIEW.zoom = e[0], VIEW.centre_h = e[1], VIEW.centre_v = e[2];
    return 1;
}

// ---- Subdivision -----------------------------------------------------------------------

void (*SUBDIVISION_FAILED)() = nullptr;

void Subdivide_Long_Faces(int on, double m) {
    for (SCENE_FACE* f = SCENE_DATA.faces; f; f = f->next) {
        free_sub_faces(f->sub_faces);
        f->sub_faces = nullptr;
    }
    // The draw list may still point to the sub-faces just deleted, so it is emptied even when no
    // new ones are made.
    Free_Draw_Tree();
    if (!on || !(m > 0)) return;
    for (SCENE_FACE* f = SCENE_DATA.faces; f; f = f->next) {
        if (f->kind != 1 || f->count != 4) continue;
        const SCENE_VERTEX* q = f->vertices;
        // The lengths of the two opposite sides 1-2 and 0-3, along which the face is cut; both
        // must exceed the limit.
        const double a = distance(q[2].p, q[1].p), b = distance(q[3].p, q[0].p);
        if (!(a > m && b > m)) continue;
        // Rounds up with a tolerance of about one percent: length 10 with limit 4 gives 3.49, so 3
        // strips; length 4.02 gives 1.995, so the face stays whole.
        const int n = std::max(static_cast<int>(a / m + 0.99), static_cast<int>(b / m + 0.99));
        if (n <= 1) continue;
        SCENE_FACE* tail = nullptr;
        for (int i = 0; i < n; ++i) {
            SCENE_FACE* s = new (std::nothrow) SCENE_FACE();
            SCENE_VERTEX* v = s ? new (std::nothrow) SCENE_VERTEX[4]() : nullptr;
            if (!v) {
                // Deleting a null pointer is harmless, so this covers both failed requests. Strips
                // already linked stay with their face.
                delete s;
                if (SUBDIVISION_FAILED) SUBDIVISION_FAILED();
                return;
            }
            // Strip i reaches from t0 to t1 along both sides. Its t1 is computed just like the
            // next strip's t0, so neighbours share identical corners and no gap opens.
            const double t0 = double(i) / n, t1 = double(i + 1) / n;
            for (int k = 0; k < 3; ++k) {
                v[0].p[k] = q[0].p[k] + t0 * (q[3].p[k] - q[0].p[k]);
                v[1].p[k] = q[1].p[k] + t0 * (q[2].p[k] - q[1].p[k]);
                v[2].p[k] = q[1].p[k] + t1 * (q[2].p[k] - q[1].p[k]);
                v[3].p[k] = q[0].p[k] + t1 * (q[3].p[k] - q[0].p[k]);
            }
            // Edge 0 crosses the face at its start and edge 2 at its end, so only the first and
            // last strip receive them; the long sides 1 and 3 go to all strips. This keeps the
            // inner joints from taking over the face's cross edges.
            if (i == 0) {
                v[0].edge = q[0].edge;
                std::memcpy(v[0].n, q[0].n, sizeof v[0].n);
            }
            v[1].edge = q[1].edge;
            std::memcpy(v[1].n, q[1].n, sizeof v[1].n);
            if (i == n - 1) {
                v[2].edge = q[2].edge;
                std::memcpy(v[2].n, q[2].n, sizeof v[2].n);
            }
            v[3].edge = q[3].edge;
            std::memcpy(v[3].n, q[3].n, sizeof v[3].n);
            s->kind = 0;
            s->count = 4;
            s->material = f->material;
            std::memcpy(s->normal, f->normal, sizeof s->normal);
            for (int k = 0; k < 3; ++k) s->centre[k] = (v[0].p[k] + v[1].p[k] + v[2].p[k] + v[3].p[k]) / 4;
            s->vertices = v;
            // Appending at the tail keeps the strips in order along the face and leaves the list
            // valid after each one.
            if (tail) tail->next = s;
            else f->sub_faces = s;
            tail = s;
        }
    }
}

// The order matters: projection must see the new sub-faces, sorting needs its "behind" flags, and
// shading needs the light. Fit_View is not called, so scale and centre stay as they were.
void Prepare_Scene() {
    if (PSET.subdivide) Subdivide_Long_Faces(1, PSET.max_length);
    Project_Scene();
    Sort_Scene();
    Set_Light_Direction();
    Shade_Scene();
}
