// The opening animations: frames drawn as layered 1-bit pictures with the
// tree view's picture drawing, each distinct picture's colour table filled
// once with the nearest palette colours, pauses between the frames, and a
// zoom in exclusive-or mode from the start box to the folder area.
#include "deskanimate.h"

#include "deskconf.h"
#include "desk/desklayout.h"
#include "desk/desksettings.h"
#include "deskview.h"
#include "drawer.h"

#include "qvegraf.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "treeview.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Plays an opening in two parts: the frames of a small picture at the object's place, then
// outlines growing from there towards the folder area. The pictures are built at the first opening
// and kept in the file's globals for later ones, so the palette must be set up before that. Each
// step is drawn, flushed and then held by the pause hook. Both animations return at once for a
// null object or when their flag is off, and Install_Desk_Animations makes them reachable through
// the drawer's and layout's hooks.
const int DESK_FOLDER_PAUSES[DESK_FOLDER_FRAMES] = {30, 30, 80, 30, 30, 30, 30, 30};
const int DESK_DRAWER_PAUSES[DESK_DRAWER_FRAMES] = {40, 40, 40, 40, 40, 100, 70, 70, 70, 20};
// Pixels to the left of the icon, not steps between frames: the drawer travels 125 in the first
// six frames, then 5 more with each opening picture.
const int DESK_DRAWER_SHIFTS[DESK_DRAWER_FRAMES] = {0, 25, 50, 75, 100, 125, 130, 135, 140, 145};

// Called without a null check after each flush, so a replacement finds the finished frame on the
// screen.
void (*Desk_Animation_Pause)(int ms) = QVESleep;

namespace {

// One 1-bit layer being drawn.
struct Mask {
    int w, h;
    std::vector<unsigned char> bits;
    Mask(int width, int height) : w(width), h(height), bits(size_t((width + 7) / 8 * height), 0) {}
    void dot(int x, int y) {
        // Points outside are dropped, which the drawer's last picture needs: its front starts at
        // column -2. In a mask 48 wide, dot (10, 2) sets 0x20 in byte 2 * 6 + 1 = 13.
        if (x >= 0 && x < w && y >= 0 && y < h)
            bits[size_t(y * ((w + 7) / 8) + x / 8)] |= 0x80 >> (x & 7);
    }
    void box(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                dot(x, y);
    }
    void frame(int x1, int y1, int x2, int y2) {
        box(x1, y1, x2, y1), box(x1, y2, x2, y2), box(x1, y1, x1, y2), box(x2, y1, x2, y2);
    }
};

// A picture of layers with its colour table (-1: the caller's colour).
struct Picture {
    std::vector<Mask> masks;
    std::vector<RASTER_PICTURE> rasters;
    std::vector<RASTER_PICTURE*> layers;
    std::vector<int32_t> colours;
    TREEVIEW_IMAGE image{};
    void add(Mask m, int32_t colour) {
        masks.push_back(std::move(m));
        colours.push_back(colour);
    }
    // The image only points into this picture's own vectors. The rasters are all pushed before
    // their addresses are taken, because a growing vector moves its elements. Adding a layer
    // afterwards or copying a sealed picture would leave pointers to the wrong storage, so sealing
    // comes last.
    void seal() {
        rasters.clear();
        for (Mask& m : masks)
            rasters.push_back(RASTER_PICTURE{m.w, m.h, (m.w + 7) / 8, m.bits.data()});
        layers.clear();
        for (RASTER_PICTURE& r : rasters)
            layers.push_back(&r);
        image = TREEVIEW_IMAGE{int32_t(layers.size()), colours.data(), 0, layers.data()};
    }
};

std::vector<Picture> g_folder, g_drawer; // distinct pictures
bool g_built = false;

// The folder opening: the closed folder, the cover rising, the papers.
void build_folder() {
    const int32_t black = Nearest_Color_Index(0, 0, 0), green = Nearest_Color_Index(32, 160, 0),
                  blue = Nearest_Color_Index(166, 202, 240),
                  white = Nearest_Color_Index(255, 255, 255);
    for (int f = 0; f < DESK_FOLDER_FRAMES; ++f) {
        Picture p;
        const int lift = f * 3; // how far the cover stands open
        Mask body(48, 48), outline(48, 48), tab(48, 48), papers(48, 48), light(48, 48);
        body.box(6, 14, 41, 41);
        outline.frame(5, 13, 42, 42);
        tab.box(6, 9, 20, 13);
        outline.frame(5, 8, 21, 13);
        // Three sheets, each narrower and higher than the one before. In frame 7 the lift is 21,
        // so their tops lie at rows 4, 2 and 0, just inside the mask; a larger lift would cut them
        // off.
        for (int i = 0; i < 3 && f > 0; ++i)
            papers.box(10 + 2 * i, 14 - lift / 2 - 2 * i, 37 - 2 * i, 18 - 2 * i);
        // The cover, leaning further back with each frame.
        for (int y = 0; y < 28; ++y) {
            // The foot stays at column 6 while the top moves right: in frame 7 the topmost row, y
            // = 27, gives 6 + 27 * 21 / 28 = 26.
            const int x = 6 + y * lift / 28;
            outline.box(x, 41 - y, x, 41 - y);
        }
        if (f == DESK_FOLDER_FRAMES - 1) light.box(12, 20, 30, 21);
        p.add(std::move(body), -1);
        p.add(std::move(outline), black);
        if (f > 0) {
            p.add(std::move(tab), green);
            p.add(std::move(papers), blue);
        }
        if (f == DESK_FOLDER_FRAMES - 1) p.add(std::move(light), white);
        g_folder.push_back(std::move(p));
    }
}

// The drawer sliding out: its chest closed (the first six frames), then
// the drawer further out in four steps.
void build_drawer() {
    const int32_t white = Nearest_Color_Index(255, 255, 255),
                  light = Nearest_Color_Index(229, 175, 113),
                  wood = Nearest_Color_Index(177, 139, 95),
                  grain = Nearest_Color_Index(148, 116, 79), dark = Nearest_Color_Index(97, 76, 52),
                  edge = Nearest_Color_Index(46, 36, 24);
    for (int k = 0; k < 5; ++k) {
        Picture p;
        // The front moves left by this much, up by half and its lower edge down by a quarter, so
        // it also grows: at k = 4 it covers rows 14 to 40 instead of 22 to 36.
        const int out = k * 4; // the drawer's front before the chest
        Mask chest(56, 56), front(56, 56), lines(56, 56), shade(56, 56), outline(56, 56),
            knob(56, 56);
        chest.box(14, 10, 49, 45);
        shade.box(14, 40, 49, 45);
        front.box(14 - out, 22 - out / 2, 43 - out, 36 + out / 4);
        lines.box(16 - out, 25 - out / 2, 41 - out, 25 - out / 2);
        outline.frame(13, 9, 50, 46);
        outline.frame(13 - out, 21 - out / 2, 44 - out, 37 + out / 4);
        knob.box(26 - out, 28, 31 - out, 30);
        p.add(std::move(chest), wood);
        p.add(std::move(shade), dark);
        p.add(std::move(front), light);
        if (k == 1 || k == 2 || k == 4) p.add(std::move(lines), grain);
        p.add(std::move(outline), edge);
        p.add(std::move(knob), white);
        g_drawer.push_back(std::move(p));
    }
}

void build() {
    if (g_built) return;
    build_folder();
    build_drawer();
    for (Picture& p : g_folder)
        p.seal();
    for (Picture& p : g_drawer)
        p.seal();
    g_built = true;
}

const TREEVIEW_IMAGE* drawer_frame(int f) {
    // Frames 0 to 5 share the closed picture; frames 6 to 9 take pictures 1 to 4.
    return &g_drawer[size_t(std::max(0, f - 5))].image;
}

// Outline and the outline one pixel inside it.
void box_outline(int x1, int y1, int x2, int y2) {
    // The upright lines leave out the corners already drawn by the level ones. In exclusive-or
    // mode a pixel drawn twice would vanish.
    for (int d = 0; d < 2; ++d) {
        pxLine(x1 + d, y1 + d, x2 - d, y1 + d);
        pxLine(x1 + d, y2 - d, x2 - d, y2 - d);
        pxLine(x1 + d, y1 + d + 1, x1 + d, y2 - d - 1);
        pxLine(x2 - d, y1 + d + 1, x2 - d, y2 - d - 1);
    }
}

// Fifteen boxes from the start box to the end box, each shown for a moment
// and removed again (exclusive-or).
void zoom(int sx1, int sy1, int sx2, int sy2, int ex1, int ey1, int ex2, int ey2) {
    int colour = 0, op = 0;
    pxQFgc(&colour);
    pxQBop(&op);
    pxSBop(3);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    for (int i = 0; i < DESK_ZOOM_STEPS; ++i) {
        // The first box is the start box, and the last stops short of the end box: from 100 to 10
        // in 15 steps, the edge ends at 100 - 14 * 90 / 15 = 16.
        const int x1 = sx1 + i * (ex1 - sx1) / DESK_ZOOM_STEPS,
                  y1 = sy1 + i * (ey1 - sy1) / DESK_ZOOM_STEPS,
                  x2 = sx2 + i * (ex2 - sx2) / DESK_ZOOM_STEPS,
                  y2 = sy2 + i * (ey2 - sy2) / DESK_ZOOM_STEPS;
        box_outline(x1, y1, x2, y2);
        pxFlsh();
        Desk_Animation_Pause(15);
        // The same outline again restores the pixels; nothing else may draw there during the
        // pause.
        box_outline(x1, y1, x2, y2);
    }
    // Shows the removal of the last box, which no further step would flush.
    pxFlsh();
    pxSBop(op);
    pxFgc(colour);
}

// A rectangle of the screen kept to be put back exactly (clipped to the
// screen).
struct Kept {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    std::vector<unsigned char> pixels;
    void take(int a1, int b1, int a2, int b2) {
        x1 = std::max(a1, 0), y1 = std::max(b1, 0);
        x2 = std::min(a2, NPIXEL_X - 1), y2 = std::min(b2, NPIXEL_Y - 1);
        pixels.clear();
        // A rectangle wholly off the screen leaves the buffer empty, and give_back then does
        // nothing.
        if (x1 > x2 || y1 > y2) return;
        int bpp = 0, bytes = 0;
        pxQSvR(x1, y1, x2, y2, &bpp, &bytes);
        pixels.resize(size_t(std::max(bytes, 0)));
        if (!pixels.empty()) pxSvRc(x1, y1, x2, y2, pixels.data());
    }
    void give_back() {
        if (!pixels.empty()) pxStRc(x1, y1, x2, y2, pixels.data());
        pixels.clear();
    }
};

} // namespace

void Animate_Folder_Opening(const DESKTOP_OBJECT* folder) {
    if (!folder || !Get_Animation_Flags(DESK_ANIMATE_FOLDER)) return;
    build();
    int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    int colour = 0;
    pxQFgc(&colour);
    // The view and colour are read before this, as both are changed here and put back at the end.
    Set_Desk_Area_View();
    const int x = DESKV.left + folder->x - DESKV.scroll_x,
              y = DESKV.top + folder->y - DESKV.scroll_y;
    const PX_COLOR background = DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4];
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    for (int d = 1; d <= 2; ++d) {
        pxLine(x - d, y - d, x + 63 + d, y - d);
        pxLine(x - d, y + 63 + d, x + 63 + d, y + 63 + d);
        pxLine(x - d, y - d, x - d, y + 63 + d);
        pxLine(x + 63 + d, y - d, x + 63 + d, y + 63 + d);
    }
    for (int f = 0; f < DESK_FOLDER_FRAMES; ++f) {
        pxFgc(background);
        // Clears the previous frame but leaves the black border, which lies one and two pixels
        // outside this square.
        pxRect(x, y, x + 63, y + 63);
        Draw_TreeViewImage(&g_folder[size_t(f)].image, x + 32, y + 32, Desk_Colours[3]);
        pxFlsh();
        Desk_Animation_Pause(DESK_FOLDER_PAUSES[f]);
    }
    zoom(x, y, x + 63, y + 63, DESKV.left, DESKV.top, DESKV.right, DESKV.bottom);
    pxView(vx1, vy1, vx2, vy2);
    pxFgc(colour);
}

void Animate_Drawer_Opening(const DESKTOP_OBJECT* icon) {
    if (!icon || !Get_Animation_Flags(DESK_ANIMATE_DRAWER)) return;
    build();
    // The tool row's icons stand at screen places.
    const int cx = icon->x + 32, cy = icon->y + 32;
    Kept kept;
    for (int f = 0; f < DESK_DRAWER_FRAMES; ++f) {
        const int fx = cx - DESK_DRAWER_SHIFTS[f];
        // Must come before the drawing, or the frame itself would be kept as background.
        kept.take(fx - 30, cy - 30, fx + 29, cy + 29);
        Draw_TreeViewImage(drawer_frame(f), fx, cy, -1);
        pxFlsh();
        Desk_Animation_Pause(DESK_DRAWER_PAUSES[f]);
        // The last frame stays up while the boxes grow out of it and is removed after the zoom.
        if (f < DESK_DRAWER_FRAMES - 1) kept.give_back();
    }
    // The last entry of DESK_DRAWER_SHIFTS, so the zoom starts where the drawer came to rest;
    // change both together.
    const int zx = cx - 145;
    zoom(zx - 32, cy - 32, zx + 31, cy + 31, DESKV.left, DESKV.top, DESKV.right, DESKV.bottom);
    kept.give_back();
    pxFlsh();
}

void Install_Desk_Animations() {
    Drawer_Hooks.opening_animation = Animate_Drawer_Opening;
    // The lambda adapts the parameter, since a function taking a const pointer does not convert to
    // a function pointer taking a non-const one.
    Desk_Layout_Hooks.opening_animation = [](DESKTOP_OBJECT* folder) {
        Animate_Folder_Opening(folder);
    };
}
