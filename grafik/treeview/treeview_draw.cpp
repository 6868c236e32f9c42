// Layout and drawing of tree views: the fonts and colours all views share,
// the layout of a view for its area (visible-element table, boxes,
// connectors, sliders, scroll limits, the size it would like), the frame,
// the lines with connectors, pictures, open/close boxes, check marks and
// labels, and the layered pictures.
#include "treeview_int.h"

#include "kvltext.h"
#include "qvefont.h"
#include "qvepx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- fonts and colours ----------------------------------------------------------------

const unsigned kSlotFonts[4] = {0, 2, 0x1000, 0x1002};
// The slot number is made of bits: bit 0 is set for the small font, bit 1 when the area does not
// ask for raster fonts.
TV_FONT g_fonts[4];
bool g_fonts_ready = false;

// By their use in the drawing: 0 is the ground of the list, 2 the check marks, 3 the selected
// line, 4 the text, 5 the ground of the frame and the header, 7 the connectors.
PX_COLOR g_colours[8];
bool g_colours_ready = false;

// The path header drawn last by any tree view.
const TREEVIEW* g_header_view = nullptr;
const TREEVIEW_ELEMENT* g_header_parent = nullptr;
bool g_header_drawn = false;

// Measures whatever font is set at the moment, so the caller sets the slot's font first. A height
// of 16, width 7 and spacing 1 give a line height H of 18 and a character width W of 8.
void read_font(int slot) {
    int xo = 0, yo = 0, w = 0, h = 0, sp = 0;
    pxQFnt(&xo, &yo, &w, &h, &sp);
    g_fonts[slot] = TV_FONT{h + 2, w + sp, yo - h - 1};
}

// Open/close box masks, ten rows of two bytes.
const unsigned char kClosedFrame[20] = {0xFF, 0xC0, 0x80, 0x40, 0x8C, 0x40, 0x8C, 0x40, 0xBF, 0x40,
                                        0xBF, 0x40, 0x8C, 0x40, 0x8C, 0x40, 0x80, 0x40, 0xFF, 0xC0};
const unsigned char kClosedInside[20] = {0x00, 0x00, 0x7F, 0x80, 0x73, 0x80, 0x73,
                                         0x80, 0x40, 0x80, 0x40, 0x80, 0x73, 0x80,
                                         0x73, 0x80, 0x7F, 0x80, 0x00, 0x00};
const unsigned char kOpenFrame[20] = {0xFF, 0xC0, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0xBF, 0x40,
                                      0xBF, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0};
const unsigned char kOpenInside[20] = {0x00, 0x00, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x80, 0x40, 0x80,
                                       0x40, 0x80, 0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x80, 0x00, 0x00};

bool has_bits(const RASTER_PICTURE* p) {
    return p && p->bits && p->width > 0 && p->height > 0;
}

// The drawing state a drawing call changes, given back at its end.
struct KeepDrawing {
    // buffer is the earlier state to hand back to pxBuff, or -2 when buffering was not touched.
    int vx0, vy0, vx1, vy1, fg, buffer;
    explicit KeepDrawing(bool collect) {
        pxQVwp(&vx0, &vy0, &vx1, &vy1);
        pxQFgc(&fg);
        buffer = collect ? pxBuff(-1) : -2;
    }
    // Runs on every way out of the drawing call. The fill pattern goes back to 0, not to an
    // earlier value, and the flush comes after buffering has been set back.
    ~KeepDrawing() {
        pxSFA(0);
        pxView(vx0, vy0, vx1, vy1);
        pxFgc(fg);
        if (buffer != -2) {
            pxBuff(buffer);
            pxFlsh();
        }
    }
};

// Leaves c as the foreground colour, so lines, masks and text drawn afterwards must set their own.
// An empty rectangle draws nothing.
void fill(PX_COLOR c, int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return;
    pxFgc(c);
    pxRect(x1, y1, x2, y2);
}

void vline(int x, int y1, int y2) {
    if (y2 >= y1) pxLine(x, y1, x, y2);
}

// ---- pictures ---------------------------------------------------------------------------

const TREEVIEW_IMAGE* image_list(const TREEVIEW_AREA& a, int p) {
    return static_cast<TREEVIEW_IMAGE* const*>(a.images)[p];
}
// Raster pictures lie in one flat array, set after set: layer k of picture p is at p *
// images_per_set + k. TVA_IMAGE_LISTS decides whether images is read this way or as lists, so flag
// and pointer must change together.
RASTER_PICTURE* raster_picture(const TREEVIEW_AREA& a, int k) {
    return static_cast<RASTER_PICTURE* const*>(a.images)[k];
}

bool list_usable(const TREEVIEW_IMAGE* l) {
    return l && l->layers && l->colours && l->count > 0;
}

// Whether the area's pictures can be shown; the largest picture's size.
bool pictures_possible(const TREEVIEW_AREA& a, int* cw, int* ch) {
    *cw = *ch = 0;
    if ((a.flags & TVA_NO_PICTURES) || a.image_count <= 0 || a.index_rows <= 0 || !a.images ||
        !a.index_table)
        return false;
    bool index_ok = false;
    for (int i = 0; i < 4 * a.index_rows && !index_ok; ++i)
        index_ok = a.index_table[i] >= 0 && a.index_table[i] < a.image_count;
    if (!index_ok) return false;
    bool some = false;
    auto grow = [&](const RASTER_PICTURE* p) {
        if (!p) return;
        *cw = std::max(*cw, p->width);
        *ch = std::max(*ch, p->height);
    };
    if (a.flags & TVA_IMAGE_LISTS) {
        for (int p = 0; p < a.image_count; ++p) {
            const TREEVIEW_IMAGE* l = image_list(a, p);
            if (!list_usable(l)) continue;
            bool bits = false;
            for (int k = 0; k < l->count; ++k)
                bits = bits || has_bits(l->layers[k]);
            if (!bits) continue;
            some = true;
            for (int k = 0; k < l->count; ++k)
                grow(l->layers[k]);
        }
    } else {
        if (a.images_per_set <= 0 || !a.image_colours) return false;
        int n = a.image_count * a.images_per_set;
        for (int k = 0; k < n; ++k) {
            some = some || has_bits(raster_picture(a, k));
            grow(raster_picture(a, k));
        }
    }
    if (!some) *cw = *ch = 0;
    return some;
}

void draw_mask(const RASTER_PICTURE* p, int x, int y, PX_COLOR colour) {
    if (!has_bits(p)) return;
    pxFgc(colour);
    // Centres the mask: width 10 at x 50 covers 45 to 54, width 9 covers 46 to 54.
    int x0 = x - p->width / 2, y0 = y - p->height / 2;
    pxMask(x0, y0, x0 + p->width - 1, y0 + p->height - 1, p->bits, p->bytes_per_row);
}

// The pictures of picture number p centred at (x, y); -1 colours take
// `fill_colour`.
void draw_pictures(const TREEVIEW_AREA& a, int p, int x, int y, PX_COLOR fill_colour) {
    if (a.flags & TVA_IMAGE_LISTS) {
        const TREEVIEW_IMAGE* l = image_list(a, p);
        if (list_usable(l)) Draw_TreeViewImage(l, x, y, fill_colour);
        return;
    }
    for (int k = 0; k < a.images_per_set; ++k) {
        int c = a.image_colours[k];
        draw_mask(raster_picture(a, p * a.images_per_set + k), x, y, c == -1 ? fill_colour : c);
    }
}

// ---- the visible-element table ----------------------------------------------------------

// Fills the table (grown to the element count) with the shown elements and
// their depths; false when it cannot be had.
bool build_table(TREEVIEW* view, std::vector<int>& depths) {
    int need = std::max(view->element_count, 10);
    if (!view->table || view->table_capacity < view->element_count) {
        // realloc goes through t, so that on failure view->table still holds the old block and its
        // capacity still fits.
        void* t = std::realloc(view->table, sizeof(TREEVIEW_ELEMENT*) * size_t(need));
        if (!t) return false;
        view->table = static_cast<TREEVIEW_ELEMENT**>(t);
        view->table_capacity = need;
    }
    int n = 0;
    TREEVIEW_ELEMENT* e = view->root;
    int depth = 0;
    // Walks the tree from the top down without recursion. A hidden element is not entered, so its
    // whole branch drops out of the table with it; a closed one is listed without its children.
    while (e) {
        bool descend = false;
        if (!(e->item->flags & TV_HIDDEN)) {
            if (n == view->table_capacity) {
                // Elements added without the counts knowing: grow.
                int cap = view->table_capacity * 2;
                void* t = std::realloc(view->table, sizeof(TREEVIEW_ELEMENT*) * size_t(cap));
                if (!t) return false;
                view->table = static_cast<TREEVIEW_ELEMENT**>(t);
                view->table_capacity = cap;
            }
            view->table[n++] = e;
            depths.push_back(depth);
            descend = (e->item->flags & TV_OPEN) && e->first_child;
        }
        if (descend) {
            e = e->first_child;
            ++depth;
            continue;
        }
        // With no sibling left, climbs until an ancestor has one; climbing past the root leaves e
        // null and ends the walk.
        while (e && !e->next_sibling) {
            e = e->parent;
            --depth;
        }
        if (e) e = e->next_sibling;
    }
    view->visible_count = n;
    return true;
}

// Slots 0 and 1 are the raster fonts, where each character takes W pixels; the others are measured
// with the escapes removed, in the font set by the caller, and fall back to the same estimate when
// that fails.
int label_pixels(const char* text, int visible, int W, int slot) {
    if (slot < 2) return visible * W;
    char plain[200];
    Remove_KVL_Escapes(text, plain, sizeof plain);
    int ex = 0, ey = 0;
    if (pxQTxX(plain, int(std::strlen(plain)), &ex, &ey, nullptr, nullptr) != 0) return visible * W;
    return ex;
}

} // namespace

// ---- shared set-up ----------------------------------------------------------------------

void tv_init_fonts() {
    if (g_fonts_ready) return;
    // Pop_RFont opens and Push_RFont closes the change of font here, as in layout and drawing, so
    // the two must stay paired; the slots between go through Set_RFont.
    Pop_RFont(kSlotFonts[0]);
    read_font(0);
    for (int slot = 1; slot < 4; ++slot) {
        Set_RFont(kSlotFonts[slot]);
        read_font(slot);
    }
    Push_RFont();
    g_fonts_ready = true;
}

// The sizes are 0 until tv_init_fonts has run; layoutTreeView sees to that.
const TV_FONT& tv_font(int slot) {
    return g_fonts[slot & 3];
}
unsigned tv_font_id(int slot) {
    return kSlotFonts[slot & 3];
}

void tv_init_colours() {
    if (g_colours_ready) return;
    g_colours[0] = GetQVEColor(-21);
    g_colours[1] = GetQVEColor(-24);
    g_colours[2] = GetQVEColor(-23);
    g_colours[3] = GetQVEColor(-24);
    g_colours[4] = Nearest_Color_Index(0, 0, 0);
    g_colours[5] = GetQVEColor(-1);
    g_colours[6] = GetQVEColor(-16);
    g_colours[7] = Nearest_Color_Index(229, 175, 113);
    g_colours_ready = true;
}

// k must be 0 to 7, it is not checked, and tv_init_colours must have run.
PX_COLOR tv_colour(int k) {
    return g_colours[k];
}

void tv_forget_header() {
    g_header_drawn = false;
}

int setTreeViewColours(const TREEVIEW_COLOURS* colours) {
    if (!colours) return 0;
    // The defaults must be in place first: otherwise the next tv_init_colours would overwrite the
    // colours set here.
    tv_init_colours();
    for (int k = 0; k < 8; ++k)
        if (colours->colour[k] != -10000) g_colours[k] = colours->colour[k];
    return 1;
}

int getTreeViewColours(TREEVIEW_COLOURS* colours) {
    if (!colours) return 0;
    tv_init_colours();
    std::memcpy(colours->colour, g_colours, sizeof g_colours);
    return 1;
}

TREEVIEW_AREA* setTreeViewImages(TREEVIEW_AREA* area, int rows, const int32_t* index_table,
                                 int count, TREEVIEW_IMAGE** images) {
    if (!area) return nullptr;
    // All or nothing: one missing part clears every field, and pictures_possible then finds no
    // pictures. The arrays are kept by pointer, so they must stay alive as long as the area is
    // used.
    bool ok = rows > 0 && count > 0 && index_table && images;
    area->index_rows = ok ? rows : 0;
    area->index_table = ok ? index_table : nullptr;
    area->image_count = ok ? count : 0;
    area->images = ok ? images : nullptr;
    area->images_per_set = 0;
    area->image_colours = nullptr;
    area->flags |= TVA_IMAGE_LISTS;
    return area;
}

TREEVIEW_AREA* setTreeViewRasterImages(TREEVIEW_AREA* area, int rows, const int32_t* index_table,
                                       int sets, RASTER_PICTURE** pictures, int per_set,
                                       const int32_t* colours) {
    if (!area) return nullptr;
    bool ok = rows > 0 && sets > 0 && per_set > 0 && index_table && pictures && colours;
    area->index_rows = ok ? rows : 0;
    area->index_table = ok ? index_table : nullptr;
    area->image_count = ok ? sets : 0;
    area->images = ok ? pictures : nullptr;
    area->images_per_set = ok ? per_set : 0;
    area->image_colours = ok ? colours : nullptr;
    area->flags &= ~TVA_IMAGE_LISTS;
    return area;
}

void Draw_TreeViewImage(const TREEVIEW_IMAGE* image, int x, int y, PX_COLOR colour) {
    if (!image || !image->layers) return;
    for (int k = 0; k < image->count; ++k) {
        int c = image->colours ? image->colours[k] : -1;
        draw_mask(image->layers[k], x, y, c == -1 ? colour : c);
    }
}

// ---- layout -----------------------------------------------------------------------------

void layoutTreeView(TREEVIEW* view, const TREEVIEW_AREA* area, TREEVIEW_GEOMETRY* geo,
                    int32_t* info) {
    // Works out the geometry for the area and, in the view itself, the visible table, each listed
    // element's box, label and connectors and the selected position. Forgetting the header makes
    // the next drawing paint it again.
    tv_init_fonts();
    tv_forget_header();
    if (info) info[0] = TREEVIEW_MEMBERS, info[1] = info[2] = 0;
    const TREEVIEW_AREA& a = *area;
    TREEVIEW_GEOMETRY g{};
    // The slider decisions are made below.
    g.flags = (a.flags | TVA_NO_PICTURES) & ~(TVA_HSLIDER | TVA_VSLIDER);

    int cell_w = 0, cell_h = 0;
    if (pictures_possible(a, &cell_w, &cell_h)) g.flags &= ~TVA_NO_PICTURES;
    cell_w = std::max(cell_w, 10);
    cell_h = std::max(cell_h, 10);

    g.font_slot = ((a.flags & TVA_SMALL_FONT) ? 1 : 0) + ((a.flags & TVA_RASTER_FONTS) ? 0 : 2);
    const TV_FONT& f = tv_font(g.font_slot);
    int W = std::max(f.W, 1), H = std::max(f.H, 1);
    // Without pictures and with W 8 a column is 10 + 3 = 13 pixels; raster fonts round this up to
    // whole characters, here 16.
    int colw = std::max(cell_w, W) + std::max(W / 3, 3);
    if (a.flags & TVA_RASTER_FONTS) colw = (colw + W - 1) / W * W;
    int text_h = std::max(H, cell_h);
    int pitch = text_h + 1;
    g.column_width = colw;
    g.line_pitch = pitch;
    g.hit_tolerance = text_h / 2 + 1;

    // The remembered element counts only while it still carries the selected item; otherwise the
    // first shown element with that item takes over. If none is shown, the selected position is 0.
    TREEVIEW_ELEMENT* trusted =
        view->selected_element && view->selected_element->item == view->selected_item
            ? view->selected_element
            : nullptr;

    std::vector<int> depths;
    if (!build_table(view, depths)) view->visible_count = 0;

    Pop_RFont(tv_font_id(g.font_slot));
    int longest = 0;
    view->selected_position = 0;
    TREEVIEW_ELEMENT* selected = nullptr;
    for (int j = 0; j < view->visible_count; ++j) {
        TREEVIEW_ELEMENT* e = view->table[j];
        const char* text = e->item->text ? e->item->text : "";
        int d = depths[size_t(j)];
        int visible = MT_String_Length(text);
        longest = std::max(longest, visible);
        e->connectors = 0;
        // Bit d marks that the vertical line at depth d runs on below a line. Going up from each
        // element, it is set until a line of depth d or less: for a root, B, a child of B, and C
        // beside B, C sets bit 1 on the child and on B. Depths from 32 on have no bit in the word
        // and get no such mark.
        if (d < 32) {
            int32_t bit = int32_t(1u << d);
            for (int i = j - 1; i >= 0; --i) {
                TREEVIEW_ELEMENT* o = view->table[i];
                if (o->connectors & bit) break;
                o->connectors |= bit;
                if (depths[size_t(i)] <= d) break;
            }
        }
        // Positions are relative to the list's corner, without scrolling. With colw 16 and pitch
        // 19, the third line at depth 1 has its label from x 48 and, with H 18, from y 38 to 55;
        // its box spans x 19 to 28.
        e->label[0] = colw * (d + 2);
        e->label[2] = e->label[0] + label_pixels(text, visible, W, g.font_slot);
        e->label[1] = (pitch - H) / 2 + j * pitch;
        e->label[3] = e->label[1] + H - 1;
        e->box[0] = d * colw + (colw - 10) / 2;
        e->box[2] = e->box[0] + 9;
        e->box[1] = (pitch - 10) / 2 + j * pitch;
        e->box[3] = e->box[1] + 9;
        if (!selected && ((trusted && e == trusted) ||
                          (!trusted && view->selected_item && e->item == view->selected_item))) {
            selected = e;
            view->selected_position = j + 1;
        }
    }
    Push_RFont();
    view->selected_element = selected;
    g.longest_label = longest;

    // Rounded up to whole columns: W 8, longest 21, depth 2 and colw 16 need 168 + 48 = 216
    // pixels, which takes 14 columns.
    g.content_columns = (W * longest + colw * (view->depth + 1) + colw - 1) / colw;
    view->width_columns = g.content_columns;
    g.min_first_column = (a.flags & TVA_HIDE_ROOT_COLUMN) ? 2 : 1;

    int margin = (a.flags & TVA_NARROW) ? 4 : 8;
    g.list[0] = a.x1 + margin;
    g.list[1] = a.y1 + margin;
    g.list[2] = a.x2 - margin;
    g.list[3] = a.y2 - margin;
    if (a.flags & TVA_PATH_HEADER) g.list[1] += tv_font(0).H + 2;
    g.origin_x = g.origin_y = 0;

    int need_w = colw * std::max(g.content_columns - g.min_first_column + 1, 1) + 2 * margin;
    // Counts all elements, not just the shown ones, so the wanted height leaves room for opened
    // branches.
    int need_h = (g.list[1] - a.y1) + margin + std::max(view->element_count, 1) * pitch;

    auto cols_fit = [&] { return (g.list[2] - g.list[0] + 1) / colw; };
    auto lines_fit = [&] { return (g.list[3] - g.list[1] + 1) / pitch; };
    // Called again after the vertical slider, which takes 16 pixels of width: a list 200 wide
    // holds 12 columns of 16, but only 11 beside the slider. The first test keeps it from taking
    // the height twice.
    auto decide_h = [&] {
        if (g.flags & (TVA_NO_HSLIDER | TVA_HSLIDER)) return;
        if (cols_fit() < g.content_columns || (a.flags & TVA_HSLIDER)) {
            g.flags |= TVA_HSLIDER;
            need_h += 16;
            g.list[3] -= 16;
        }
    };
    decide_h();
    if (!(g.flags & (TVA_NO_VSLIDER | TVA_VSLIDER)) &&
        (lines_fit() < view->element_count || (a.flags & TVA_VSLIDER))) {
        g.flags |= TVA_VSLIDER;
        g.list[2] -= 16;
        need_w += 16;
        decide_h();
    }
    g.columns_fit = std::max(cols_fit(), 1);
    g.lines_fit = std::max(lines_fit(), 1);
    for (int k = 0; k < 4; ++k)
        g.list_box[k] = g.list[k] + (k < 2 ? -4 : 4);

    // Not below the first allowed column, which also keeps the range valid for std::clamp. With 14
    // columns of content and 11 that fit, the last first column is 4.
    g.last_first_column = std::max(g.content_columns - g.columns_fit + 1, g.min_first_column);
    g.first_column = std::clamp(a.first_column, g.min_first_column, g.last_first_column);
    g.last_first_line = std::max(view->visible_count - g.lines_fit + 1, 1);
    g.first_line = std::clamp(a.first_line, 1, g.last_first_line);

    *geo = g;
    if (info) info[1] = need_w, info[2] = need_h;
}

// The geometry is thrown away, but the view's table, boxes, connectors and selected position are
// rewritten for this area, so an active view must be laid out again for its own area before it is
// drawn.
int getTreeViewInfo(TREEVIEW* view, const TREEVIEW_AREA* area, int32_t info[3]) {
    // Without an area there is nothing to lay out.
    if (!tv_valid(view) || !info || !area) return 0;
    TREEVIEW_GEOMETRY g;
    layoutTreeView(view, area, &g, info);
    return 1;
}

// ---- drawing ----------------------------------------------------------------------------

void drawTreeViewFrame(TREEVIEW* view) {
    KeepDrawing keep(false);
    tv_init_colours();
    const TREEVIEW_AREA& a = view->area;
    const TREEVIEW_GEOMETRY& g = view->geo;
    int ox = g.origin_x, oy = g.origin_y;
    // Paints over the path header too, which drawTreeViewLines puts back only after
    // tv_forget_header or when another path is due.
    fill(tv_colour(5), a.x1 + ox, a.y1 + oy, a.x2 + ox, a.y2 + oy);
    if (!(a.flags & TVA_NARROW)) {
        Draw_Funny_Area_to_PS(6, a.x1 + ox, a.y1 + oy, a.x2 + ox, a.y2 + oy, 0);
        pxView(a.x1 + ox + 1, a.y1 + oy + 1, a.x2 + ox - 1, a.y2 + oy - 1);
    }
    const int32_t* b = g.list_box;
    fill(tv_colour(0), b[0] + ox + 2, b[1] + oy + 2, b[2] + ox - 2, b[3] + oy - 2);
    Draw_Funny_Area_to_PS(4, b[0] + ox, b[1] + oy, b[2] + ox, b[3] + oy, 0);
}

void drawTreeViewLines(TREEVIEW* view, int x, int y, int first_column, int first_line, int from,
                       int to) {
    TREEVIEW_GEOMETRY& g = view->geo;
    // Stored before the test for TVA_OFF, so the scroll position holds even when nothing is drawn.
    g.origin_x = x, g.origin_y = y;
    g.first_column = first_column, g.first_line = first_line;
    if (g.flags & TVA_OFF) return;
    tv_init_colours();
    KeepDrawing keep(true);
    const TREEVIEW_AREA& a = view->area;
    const TV_FONT& f = tv_font(g.font_slot);
    const TV_FONT& f0 = tv_font(0);
    const int colw = g.column_width, pitch = g.line_pitch;
    const int n = view->visible_count;

    from = std::max(from, first_line);
    int last_visible = first_line + g.lines_fit - 1;
    if (to < from || to >= last_visible) to = last_visible;

    if ((a.flags & TVA_PATH_HEADER) && n > 0 && view->table) {
        // The header shows the path of the top line's parent, so scrolling among siblings leaves
        // it alone.
        TREEVIEW_ELEMENT* top = view->table[std::clamp(first_line, 1, n) - 1];
        if (!g_header_drawn || g_header_view != view || g_header_parent != top->parent) {
            char path[100];
            getTreeViewElementPath(top->parent, path, sizeof path, a.separator);
            int bx1 = x + a.x1 + 4, by1 = y + a.y1 + 4, bx2 = x + a.x2 - 4, by2 = by1 + f0.H + 2;
            pxView(bx1, by1, bx2, by2);
            fill(tv_colour(5), bx1, by1, bx2, by2);
            Pop_RFont(0);
            pxFgc(tv_colour(4));
            pxText(x + a.x1 + 8, by2 + f0.B - 1, path, int(std::strlen(path)));
            Push_RFont();
            g_header_view = view;
            g_header_parent = top->parent;
            g_header_drawn = true;
        }
    }

    const int lx1 = x + g.list[0], ly1 = y + g.list[1], lx2 = x + g.list[2], ly2 = y + g.list[3];
    pxView(lx1 - 1, ly1 - 2, lx2 + 1, ly2 + 2);
    Pop_RFont(tv_font_id(g.font_slot));
    const bool plain_root = (a.flags & (TVA_HIDE_ROOT_COLUMN | TVA_ROOT_PLAIN)) != 0;
    int start = from;
    if (from == 1)
        fill(tv_colour(0), lx1 - 1, ly1 - 2, lx2 + 1, ly1 - 1);
    else if (from > 1)
        start = from - 1; // connectors into the range stay whole
    int end = to;
    // The line after the range is drawn too: with H 18 and pitch 19 the frame of a partly marked
    // line starts one pixel higher, in the last row of the line above, and filling that line wipes
    // it out.
    if (to < n) end = to + 1;
    // The x of column 1 after scrolling: with first column 3 and colw 16 it lies 32 pixels left of
    // the list.
    const int cx = lx1 + (1 - first_column) * colw;
    auto centre = [&](int k) { return cx + (k - 1) * colw + colw - colw / 2; };
    const bool pictures = !(g.flags & TVA_NO_PICTURES);

    for (int line = start; line <= end; ++line) {
        int y0 = ly1 + (line - first_line) * pitch;
        int mid = y0 + pitch - pitch / 2;
        int bottom = y0 + pitch - 1;
        bool selected = line == view->selected_position;
        PX_COLOR line_colour = tv_colour(selected ? 3 : 0);
        fill(line_colour, lx1 - 1, y0, lx2 + 1, bottom);
        if (line < 1 || line > n || !view->table) continue;
        TREEVIEW_ELEMENT* e = view->table[line - 1];
        TREEVIEW_ITEM* it = e->item;
        int L = levelOfTreeViewElement(e);
        int L2 = line < n ? levelOfTreeViewElement(view->table[line]) : 0;
        bool root_plain = plain_root && line == 1 && !e->parent;
        PX_COLOR pic_colour = line_colour;
        if (it->flags & TV_PRESSED) {
            pic_colour = GetQVEColor(-4);
            fill(pic_colour, cx + e->label[0] - colw - 1, y0, cx + e->label[2] + 1, bottom);
        }
        if (n > 1) {
            pxFgc(tv_colour(7));
            for (int k = 1; k < L && k <= 32; ++k)
                if (e->connectors & int32_t(1u << (k - 1))) vline(centre(k), y0, bottom);
            int own_top = line == 1 ? y0 + pitch / 2 : y0;
            // The line in the element's own column goes on only when the bit says so and the next
            // line is not shallower; else it ends above the middle, where the cross line starts.
            bool goes_on =
                L <= 32 && (e->connectors & int32_t(1u << (L - 1))) && line < n && L2 >= L;
            vline(centre(L), own_top, goes_on ? bottom : mid - 1);
            if (!root_plain) pxLine(centre(L), mid, centre(L + 1) - 1, mid);
            if (L2 > L) vline(centre(L + 1), mid, bottom);
        }
        if (pictures && it->value >= 0 && it->value < a.index_rows) {
            // Four entries per value, chosen by the two lowest flag bits: value 2 with bits 1
            // reads entry 9. An index out of range draws no picture.
            int p = a.index_table[4 * it->value + (it->flags & 3)];
            if (p >= 0 && p < a.image_count) draw_pictures(a, p, centre(L + 1), mid, pic_colour);
        }
        if (e->first_child && !root_plain) {
            bool open = it->flags & TV_OPEN;
            int bx = cx + e->box[0], by = ly1 + e->box[1] - (first_line - 1) * pitch;
            pxFgc(Nearest_Color_Index(220, 220, 220));
            pxMask(bx, by, bx + 9, by + 9, open ? kOpenInside : kClosedInside, 2);
            pxFgc(Nearest_Color_Index(0, 0, 0));
            pxMask(bx, by, bx + 9, by + 9, open ? kOpenFrame : kClosedFrame, 2);
        }
        int lx = cx + e->label[0], lxe = cx + e->label[2];
        int lt = ly1 + e->label[1] - (first_line - 1) * pitch,
            lb = lt + (e->label[3] - e->label[1]);
        if (!(a.flags & TVA_NO_CHECKS)) {
            if (it->flags & TV_CHECKED) {
                // Checked and partly marked together give a patterned ground and the frame below;
                // the pattern must go back to 0, or later fills would be patterned too.
                if (it->flags & TV_PARTLY) pxSFA(3);
                fill(tv_colour(2), lx, lt, lxe, lb);
                pxSFA(0);
            }
            if (it->flags & TV_PARTLY) {
                pxFgc(tv_colour(2));
                pxLine(lx - 1, lt - 1, lxe + 1, lt - 1);
                pxLine(lx - 1, lb + 1, lxe + 1, lb + 1);
                pxLine(lx - 1, lt - 1, lx - 1, lb + 1);
                pxLine(lxe + 1, lt - 1, lxe + 1, lb + 1);
            }
        }
        pxFgc((it->flags & TV_ALT_COLOUR) ? Nearest_Color_Index(177, 139, 95) : tv_colour(4));
        Draw_Text_Line(int(tv_font_id(g.font_slot)), lx, y0 + (pitch + f.H) / 2 + f.B,
                       it->text ? it->text : "", 0, g.longest_label, 0);
    }
    if (end >= n) {
        int next_top = ly1 + (end + 1 - first_line) * pitch;
        if (next_top < ly2 + 3) fill(tv_colour(0), lx1 - 1, next_top, lx2 + 1, ly2 + 2);
    }
    Push_RFont();
}
