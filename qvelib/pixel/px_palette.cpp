// Graphics mode, the 256-entry palette, the colour-number map with the 25
// special colours, and the resolution of a colour value into a pixel value.
#include "pxint.h"
#include "qvefont.h"

#include <cstring>

PX_PAL_ENTRY PX_Palette[256];
uint32_t PX_Pixel_Value[256];
int PX_Color_Map[281];

int BLACK_CI, WHITE_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI, EDIT_BG_CI,
    INFO_BG_CI, INFO_FG_CI, RED_CI, GREEN_CI, BLUE_CI, YELLOW_CI, LGREY_CI, MGREY_CI, DGREY_CI;

namespace {

enum { FLAG_STATIC = 0, FLAG_TAKEN = 1, FLAG_INIT = 2, FLAG_FREE = 4 };

struct Rgb {
    int r, g, b;
};

bool g_map_made = false;

void set_entry(int i, int r, int g, int b, int flags) {
    PX_Palette[i] = PX_PAL_ENTRY{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(flags)};
}

void initial_palette() {
    static const Rgb low[10] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                                {192, 220, 192}, {166, 202, 240}};
    static const Rgb high[9] = {{160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                {0, 255, 0},     {255, 255, 0},   {0, 0, 255},
                                {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 10; ++i) set_entry(i, low[i].r, low[i].g, low[i].b, FLAG_STATIC);
    for (int i = 10; i < 246; ++i)
        set_entry(i, 32 * (i % 8), 32 * ((i / 8) % 8), 64 * (i / 64), FLAG_FREE);
    set_entry(246, 255, 251, 240, FLAG_FREE);
    for (int i = 0; i < 9; ++i) set_entry(247 + i, high[i].r, high[i].g, high[i].b, FLAG_STATIC);
    static const struct {
        int i;
        Rgb c;
    } exceptions[] = {{73, {24, 36, 46}},     {139, {255, 251, 240}}, {143, {235, 245, 225}},
                      {146, {52, 76, 97}},    {162, {79, 116, 148}},  {227, {95, 139, 177}},
                      {236, {113, 175, 229}}, {239, {223, 217, 204}}};
    for (const auto& e : exceptions) set_entry(e.i, e.c.r, e.c.g, e.c.b, FLAG_FREE);
}

int64_t dist2(const PX_PAL_ENTRY& e, Rgb c) {
    int64_t dr = e.red - c.r, dg = e.green - c.g, db = e.blue - c.b;
    return dr * dr + dg * dg + db * db;
}

// Nearest entry (lower one on equal distance); only entries with `flags`
// when flags >= 0; limited to first..last.
int nearest(Rgb c, int flags = -1, int first = 0, int last = 255) {
    int best = -1;
    int64_t bd = 0;
    for (int i = first; i <= last; ++i) {
        if (flags >= 0 && PX_Palette[i].flags != flags) continue;
        int64_t d = dist2(PX_Palette[i], c);
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    return best < 0 ? 0 : best;
}

// Scales a colour to the length of the grey (g, g, g), each component
// truncated and limited to 255: v = floor(c * sqrt(3) * g / |colour|),
// computed exactly as the largest v with v^2 * |colour|^2 <= 3 c^2 g^2.
Rgb scale_to_grey(Rgb c, int grey) {
    int64_t len2 = int64_t(c.r) * c.r + int64_t(c.g) * c.g + int64_t(c.b) * c.b;
    if (len2 == 0) return c;
    auto comp = [&](int v) {
        int64_t target = 3 * int64_t(v) * v * int64_t(grey) * grey;
        int64_t lo = 0, hi = 256;
        while (lo < hi) { // largest x in [0, 255] with x^2 * len2 <= target
            int64_t mid = (lo + hi + 1) / 2;
            if (mid * mid * len2 <= target) lo = mid;
            else hi = mid - 1;
        }
        return int(lo > 255 ? 255 : lo);
    };
    return Rgb{comp(c.r), comp(c.g), comp(c.b)};
}

Rgb rgb_of(uint32_t v) { return Rgb{int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}; }

} // namespace

void Create_PX_Palette() {
    // 2. the initial palette, then the window system's default palette at
    // both ends (its colours are static colours of the system).
    initial_palette();
    uint32_t def[256];
    int s = plat_default_palette(def, 256);
    if (s > 256) s = 20;
    else {
        for (int k = 0; k < s / 2; ++k) {
            Rgb c = rgb_of(def[k]);
            set_entry(k, c.r, c.g, c.b, FLAG_STATIC);
        }
        for (int k = s / 2; k < s; ++k) {
            Rgb c = rgb_of(def[k]);
            set_entry(256 - s + k, c.r, c.g, c.b, FLAG_STATIC);
        }
    }

    // 3. the 25 system colours; 1, 3, 4 and 6 scaled to their greys.
    static const int sources[20] = {
        PLAT_SYSCOLOR_BUTTON_FACE,       PLAT_SYSCOLOR_BUTTON_HIGHLIGHT,
        PLAT_SYSCOLOR_3D_DARK_SHADOW,    PLAT_SYSCOLOR_3D_LIGHT,
        PLAT_SYSCOLOR_BUTTON_TEXT,       PLAT_SYSCOLOR_BUTTON_SHADOW,
        PLAT_SYSCOLOR_WINDOW_TEXT,       PLAT_SYSCOLOR_INFO_BACKGROUND,
        PLAT_SYSCOLOR_INFO_TEXT,         PLAT_SYSCOLOR_3D_LIGHT,
        PLAT_SYSCOLOR_INFO_BACKGROUND,   PLAT_SYSCOLOR_INFO_TEXT,
        PLAT_SYSCOLOR_HIGHLIGHT,         PLAT_SYSCOLOR_HIGHLIGHT_TEXT,
        PLAT_SYSCOLOR_BUTTON_SHADOW,     PLAT_SYSCOLOR_WINDOW_TEXT,
        PLAT_SYSCOLOR_ACTIVE_CAPTION,    PLAT_SYSCOLOR_CAPTION_TEXT,
        PLAT_SYSCOLOR_INACTIVE_CAPTION,  PLAT_SYSCOLOR_INACTIVE_CAPTION_TEXT};
    static const Rgb fixed_specials[5] = {
        {255, 251, 240}, {235, 245, 225}, {255, 255, 0}, {160, 224, 128}, {0, 0, 0}};
    Rgb sys[25];
    for (int k = 0; k < 20; ++k) sys[k] = rgb_of(plat_sys_color(sources[k]));
    for (int k = 0; k < 5; ++k) sys[20 + k] = fixed_specials[k];
    sys[0] = scale_to_grey(sys[0], 208);
    sys[2] = scale_to_grey(sys[2], 100);
    sys[3] = scale_to_grey(sys[3], 228);
    sys[5] = scale_to_grey(sys[5], 160);

    // The colour-number map starts as the identity at each frame creation.
    for (int i = 0; i < 256; ++i) PX_Color_Map[i] = i;

    // 4. each special colour takes the nearest entry (fixed ones among the
    // free entries); a free entry found takes the exact colour.
    for (int k = 0; k < 25; ++k) {
        int e = k >= 20 ? nearest(sys[k], FLAG_FREE) : nearest(sys[k]);
        PX_Color_Map[256 + k] = e;
        if (PX_Palette[e].flags == FLAG_FREE)
            set_entry(e, sys[k].r, sys[k].g, sys[k].b, FLAG_TAKEN);
    }

    // 5. button face and 3D light on one entry: give 3D light the average
    // of button face and button highlight, so that the two stay apart.
    if (PX_Color_Map[256 + 0] == PX_Color_Map[256 + 3] &&
        (sys[0].r != sys[1].r || sys[0].g != sys[1].g || sys[0].b != sys[1].b)) {
        Rgb avg{(sys[0].r + sys[1].r) / 2, (sys[0].g + sys[1].g) / 2, (sys[0].b + sys[1].b) / 2};
        int e = nearest(avg, FLAG_FREE, s / 2, 255 - s / 2);
        set_entry(e, avg.r, avg.g, avg.b, FLAG_TAKEN);
        PX_Color_Map[256 + 3] = e;
    }

    // 6. the fixed colours the palette always holds.
    static const Rgb fixed[33] = {
        {177, 139, 95}, {148, 116, 79}, {97, 76, 52},   {229, 175, 113}, {46, 36, 24},
        {200, 200, 170}, {150, 150, 127}, {100, 100, 85}, {50, 50, 42},   {16, 16, 16},
        {32, 32, 32},   {48, 48, 48},   {64, 64, 64},   {80, 80, 80},    {96, 96, 96},
        {112, 112, 112}, {144, 144, 144}, {160, 160, 160}, {176, 176, 176}, {208, 208, 208},
        {224, 224, 224}, {240, 240, 240}, {239, 0, 0},   {239, 75, 0},    {239, 150, 0},
        {239, 195, 0},  {239, 239, 0},  {183, 239, 0},  {127, 239, 0},   {63, 215, 95},
        {0, 191, 191},  {0, 127, 207},  {0, 64, 223}};
    for (const Rgb& c : fixed) {
        if (dist2(PX_Palette[nearest(c)], c) == 0) continue;
        int e = nearest(c, FLAG_FREE);
        set_entry(e, c.r, c.g, c.b, FLAG_TAKEN);
    }

    // 7. pixel values; taken entries become free entries again.
    for (int i = 0; i < 256; ++i) {
        PX_PAL_ENTRY& p = PX_Palette[i];
        PX_Pixel_Value[i] = uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
        if (p.flags == FLAG_TAKEN) p.flags = FLAG_FREE;
    }
    g_map_made = true;
}

int px_palette_entry(PX_COLOR c) {
    if (c >= 0 && c <= 280) {
        int e = PX_Color_Map[c] & ~0x10000000;
        return e >= 0 && e < 256 ? e : 0;
    }
    if (c < 0 && c >= -24) {
        int e = PX_Color_Map[255 - c] & ~0x10000000;
        return e >= 0 && e < 256 ? e : 0;
    }
    if (c >= 0x10000000 && c <= 0x1FFFFFFF) {
        int n = c - 0x10000000;
        return n < 256 ? n : 0;
    }
    if ((c & 0xFF000000) == 0x20000000) return -1;
    return 0;
}

uint32_t Get_PX_Pixel_Value(PX_COLOR c) {
    int e = px_palette_entry(c);
    if (e < 0) return uint32_t(c & 0xFF) << 16 | uint32_t(c & 0xFF00) | uint32_t(c >> 16 & 0xFF);
    return PX_Pixel_Value[e];
}

int pxGetInternalColor(PX_COLOR c) {
    int e = px_palette_entry(c);
    return e < 0 ? 0 : e;
}

PX_COLOR Nearest_Color_Index(int red, int green, int blue) {
    // Before the window layer is up the palette is built as the frame will
    // build it, so that programs may fill their colour globals first.
    if (!g_map_made) Create_PX_Palette();
    return 0x10000000 | nearest(Rgb{red, green, blue});
}

PX_COLOR Nearest_RGB_Color(int red, int green, int blue) {
    return 0x20000000 | (blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF);
}

int GetQVEColor(int n) { return n >= 0 ? n : 255 - n; }

int Init_PX_State(int mode) {
    PXState.mode = mode;
    Pump_PX_Messages();
    if (mode != 0) {
        PXState.view_x0 = 0;
        PXState.view_y0 = 0;
        PXState.view_x1 = PXScreen.width;
        PXState.view_y1 = PXScreen.height;
        pxSFnt(0); // every entry into graphics mode starts with font 0
    }
    PXState.background = 0;
    if (*PX_Background_Picture()) pxCls();
    PXState.foreground = 1;
    Pump_PX_Messages();
    if (PXState.operation != 0) {
        PXState.operation = 0;
        plat_dc_set_mix(plat_window_dc(PXScreen.win, PLAT_DC_BACK_BUFFER), 0);
    }
    Pump_PX_Messages();
    PXState.line_pattern = 0xFFFF;
    PXState.line_bit = 0;
    Pump_PX_Messages();
    if (!PXState.fill_solid) {
        for (uint16_t& r : PXState.fill_pattern) r = 0xFFFF;
        PXState.fill_solid = 1;
    }
    return 0;
}

int pxGmd(int mode) {
    DispatchPXMessage();
    if (mode == 0) return -1;
    return Init_PX_State(mode);
}

int pxTmd() {
    DispatchPXMessage();
    if (PXState.mode == 0) return -1;
    Init_PX_State(0);
    return 0;
}

int pxInfo(int, PX_INFO* info) {
    DispatchPXMessage();
    if (!PXScreen.win) return -1;
    if (!info) return -1;
    std::memset(info, 0, sizeof *info);
    info->mode = PXState.mode;
    if (PXState.mode == 0) return 0;
    info->width = PXScreen.width;
    info->height = PXScreen.height;
    info->aspect_x = PXScreen.width > 0 ? 4 / PXScreen.width : 0;
    info->aspect_y = PXScreen.height > 0 ? 3 / PXScreen.height : 0;
    info->colors = 256;
    return 0;
}

int pxCls() {
    DispatchPXMessage();
    if (PXState.mode == 0 || !PXScreen.bits) return -1;
    if (*PX_Background_Picture()) {
        int v0 = PXState.view_x0, v1 = PXState.view_y0, v2 = PXState.view_x1, v3 = PXState.view_y1;
        PXState.view_x0 = 0;
        PXState.view_y0 = 0;
        PXState.view_x1 = PXScreen.width;
        PXState.view_y1 = PXScreen.height;
        pxDrawPartialDIB(PX_Background_Picture(), 0, 0, -1, -1, 0, 0, PXScreen.width - 1,
                         PXScreen.height - 1, 210, PXState.background);
        PXState.view_x0 = v0;
        PXState.view_y0 = v1;
        PXState.view_x1 = v2;
        PXState.view_y1 = v3;
    } else {
        uint32_t v = Get_PX_Pixel_Value(PXState.background);
        uint32_t* row = PXScreen.bits;
        size_t n = size_t(PXScreen.stride) * size_t(PXScreen.height);
        for (size_t i = 0; i < n; ++i) row[i] = v;
    }
    Mark_Dirty_Rect(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    if (PXState.update_mode != -1) Blit_Back_Buffer();
    return 0;
}

int pxSCR(int number, int red, int green, int blue) {
    DispatchPXMessage();
    if (PXState.mode == 0 || number < 0 || number > 255) return -1;
    PX_Color_Map[number] = nearest(Rgb{red, green, blue});
    return 0;
}

int pxQCR(PX_COLOR color, int* red, int* green, int* blue) {
    DispatchPXMessage();
    if (PXState.mode == 0) return -1;
    uint32_t v = Get_PX_Pixel_Value(color);
    if (red) *red = int(v >> 16 & 0xFF);
    if (green) *green = int(v >> 8 & 0xFF);
    if (blue) *blue = int(v & 0xFF);
    return 0;
}
