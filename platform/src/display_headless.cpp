// The headless display backend: the window is an image in memory that
// receives the transferred rectangles. No window system is touched, so it
// runs in tests, CI and unattended batch runs.
#include "display_backend.h"
#include <algorithm>
#include <cstring>

namespace {

// Nobody sees a headless window, so the image is brought up to date only
// when somebody asks for it. Scrolls of one rectangle (vertical, as text
// areas and lists scroll) are kept as a row map instead of moving the
// pixels: each row of the rectangle names where its pixels are, a row of
// the image (its columns x0..x1, left as they were) or a kept row of its
// own. Transfers into the rectangle go into kept rows; everything outside
// it is written to the image at once. Once the image has been handed out
// (plat_window_image, the window context) the caller may hold its pixels,
// so from then on every scroll moves them directly; so too when several
// areas take turns scrolling.
struct KeptImage {
    bool eager = false;
    bool active = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the rectangle, window coordinates
    int scrolls = 0;                     // scrolls the map holds
    std::vector<int> src;                // per row: >= 0 image row, < 0 kept row -(k + 1)
    std::vector<int> scratch;
    std::vector<std::vector<uint32_t>> rows; // kept rows, x1 - x0 pixels each
    std::vector<int> refs;                   // rows of the map naming each kept row
    std::vector<int> free_rows;
};

KeptImage* kept(PLAT_WINDOW* win) { return static_cast<KeptImage*>(win->backend_data); }

uint32_t* image_row(PLAT_WINDOW* win, int y) {
    return win->image.pixels + size_t(y) * win->image.stride;
}

int new_kept_row(KeptImage* k) {
    int i;
    if (!k->free_rows.empty()) {
        i = k->free_rows.back();
        k->free_rows.pop_back();
    } else {
        i = int(k->rows.size());
        k->rows.emplace_back(size_t(k->x1 - k->x0));
        k->refs.push_back(0);
    }
    k->refs[size_t(i)] = 1;
    return i;
}

// The pixels of map row y of the rectangle (its columns only).
const uint32_t* map_row(PLAT_WINDOW* win, KeptImage* k, int y) {
    int s = k->src[size_t(y - k->y0)];
    return s >= 0 ? image_row(win, s) + k->x0 : k->rows[size_t(-s - 1)].data();
}

// Map row y as a kept row that no other map row shares, for writing; with
// `whole`, the caller writes all of its pixels, so what it held is not
// copied over.
uint32_t* own_row(PLAT_WINDOW* win, KeptImage* k, int y, bool whole = false) {
    int& s = k->src[size_t(y - k->y0)];
    if (s < 0 && k->refs[size_t(-s - 1)] == 1) return k->rows[size_t(-s - 1)].data();
    const uint32_t* from = map_row(win, k, y);
    if (s < 0) --k->refs[size_t(-s - 1)];
    int i = new_kept_row(k);
    if (!whole) std::memcpy(k->rows[size_t(i)].data(), from, size_t(k->x1 - k->x0) * sizeof(uint32_t));
    s = -(i + 1);
    return k->rows[size_t(i)].data();
}

void settle(PLAT_WINDOW* win, bool for_good) {
    KeptImage* k = kept(win);
    if (!k) return;
    if (k->active) {
        // Rows may be each other's sources: gather the rectangle first.
        const size_t w = size_t(k->x1 - k->x0);
        std::vector<uint32_t> all(w * size_t(k->y1 - k->y0));
        for (int y = k->y0; y < k->y1; ++y)
            std::memcpy(all.data() + size_t(y - k->y0) * w, map_row(win, k, y), w * sizeof(uint32_t));
        for (int y = k->y0; y < k->y1; ++y)
            if (k->src[size_t(y - k->y0)] != y)
                std::memcpy(image_row(win, y) + k->x0, all.data() + size_t(y - k->y0) * w,
                            w * sizeof(uint32_t));
        k->active = false;
        k->src.clear();
        k->rows.clear();
        k->refs.clear();
        k->free_rows.clear();
    }
    if (for_good) k->eager = true;
}

bool headless_create(PLAT_WINDOW* win) {
    win->image_pixels.assign(size_t(win->width) * size_t(win->height), 0);
    win->image.pixels = win->image_pixels.data();
    win->image.width = win->width;
    win->image.height = win->height;
    win->image.stride = win->width;
    win->has_image = true;
    win->backend_data = new KeptImage;
    return true;
}

void headless_destroy(PLAT_WINDOW* win) {
    delete kept(win);
    win->backend_data = nullptr;
    win->image_pixels.clear();
    win->image = PLAT_SURFACE{};
    win->has_image = false;
}

void headless_transfer(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int wx, int wy) {
    // Clip the target to the window image; move the source along.
    int w = x1 - x0, h = y1 - y0;
    if (wx < 0) { x0 -= wx; w += wx; wx = 0; }
    if (wy < 0) { y0 -= wy; h += wy; wy = 0; }
    w = std::min(w, win->image.width - wx);
    h = std::min(h, win->image.height - wy);
    if (w <= 0 || h <= 0) return;
    KeptImage* k = kept(win);
    const bool mapped = k && k->active;
    for (int r = 0; r < h; ++r) {
        const int y = wy + r;
        const uint32_t* from = win->buffer.pixels + size_t(y0 + r) * win->buffer.stride + x0;
        uint32_t* to = image_row(win, y);
        if (!mapped || y < k->y0 || y >= k->y1 || wx + w <= k->x0 || wx >= k->x1) {
            std::memcpy(to + wx, from, size_t(w) * sizeof(uint32_t));
            continue;
        }
        // Left and right of the rectangle straight into the image, the
        // part inside into the row's own kept pixels.
        const int a = std::max(wx, k->x0), b = std::min(wx + w, k->x1);
        if (wx < a) std::memcpy(to + wx, from, size_t(a - wx) * sizeof(uint32_t));
        if (b < wx + w) std::memcpy(to + b, from + (b - wx), size_t(wx + w - b) * sizeof(uint32_t));
        const bool whole = a == k->x0 && b == k->x1;
        std::memcpy(own_row(win, k, y, whole) + (a - k->x0), from + (a - wx), size_t(b - a) * sizeof(uint32_t));
    }
}

// The image moves its own pixels: rows in the order that never reads a row
// already written.
void move_pixels(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy) {
    const size_t w = size_t(x1 - x0);
    auto row = [&](int y) {
        std::memmove(image_row(win, y) + x0, image_row(win, y - dy) + (x0 - dx), w * sizeof(uint32_t));
    };
    if (dy > 0)
        for (int y = y1 - 1; y >= y0; --y) row(y);
    else
        for (int y = y0; y < y1; ++y) row(y);
}

bool headless_scroll(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy) {
    KeptImage* k = kept(win);
    if (!k || k->eager || dx != 0) {
        if (k) settle(win, false);
        move_pixels(win, x0, y0, x1, y1, dx, dy);
        return true;
    }
    // The map covers target and source.
    const int top = std::min(y0, y0 - dy), bottom = std::max(y1, y1 - dy);
    if (k->active && (k->x0 != x0 || k->x1 != x1 || top < k->y0 || bottom > k->y1)) {
        // Bringing the image up to date copies the rectangle twice: when
        // areas take turns after a scroll or two each, a map does not pay,
        // and this window's image is moved at once from now on.
        const bool pays = k->scrolls >= 4;
        settle(win, !pays);
        if (!pays) {
            move_pixels(win, x0, y0, x1, y1, dx, dy);
            return true;
        }
    }
    if (!k->active) {
        k->active = true;
        k->scrolls = 0;
        k->x0 = x0, k->x1 = x1, k->y0 = top, k->y1 = bottom;
        k->src.resize(size_t(bottom - top));
        for (int y = top; y < bottom; ++y) k->src[size_t(y - top)] = y;
    }
    ++k->scrolls;
    k->scratch = k->src;
    for (int y = y0; y < y1; ++y) {
        int& s = k->src[size_t(y - k->y0)];
        if (s < 0) --k->refs[size_t(-s - 1)];
        s = k->scratch[size_t(y - dy - k->y0)];
        if (s < 0) ++k->refs[size_t(-s - 1)];
    }
    for (int y = y0; y < y1; ++y) {
        int s = k->scratch[size_t(y - k->y0)];
        if (s < 0 && k->refs[size_t(-s - 1)] == 0) {
            k->refs[size_t(-s - 1)] = -1; // listed as free once
            k->free_rows.push_back(-s - 1);
        }
    }
    return true;
}

// Nothing comes from a window system; the event script and the requests of
// other programs are taken in by the event module.
int headless_pump(PLAT_WINDOW*) { return 0; }

int headless_wait_fd(PLAT_WINDOW*) { return -1; }

} // namespace

const PLAT_DISPLAY_BACKEND plat_headless_backend = {
    "headless",
    headless_create,
    headless_destroy,
    headless_transfer,
    headless_pump,
    headless_wait_fd,
    nullptr, // set_title: the record holds it
    nullptr, // move_resize: the record holds it
    nullptr, // show: the record holds it
    nullptr, // raise
    nullptr, // set_cursor
    nullptr, // warp_pointer
    nullptr, // fill: the image is filled by the display module
    nullptr, // resize_buffer: the buffer in memory
    nullptr, // sync
    nullptr, // query_pointer: only events tell where it is
    nullptr, // beep: counted only
    nullptr, // size_limits: scripted resizes are held to them on delivery
    nullptr, // transient: the record holds it
    headless_scroll,
    settle,
    nullptr, // keep_above: the record holds it
};
