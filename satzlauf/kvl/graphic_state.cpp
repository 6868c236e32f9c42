// The state of graphic records: the 2-D transformation with its stack, the
// drawing state with its stack and slots, the colours with theirs, the
// condition stack of conditional sections, and the start and end of a block.
#include "kvl/graphic.h"
#include "kvl/stroke.h"

#include "kvloutput/geometry.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include "kvlraster/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KVL_GRAPHIC_TRANSFORM KVL_TRANSFORM = {1, 0, 0, 0, 1, 0, 0, 0, 1.0f, 0, 1};
int KVL_TRANSFORM_COUNT = 0;
KVL_GRAPHIC_STATE KVL_GSTATE;
int KVL_GSTATE_COUNT = 0, KVL_COLOR_STACK_COUNT = 0;
int KVL_CONDITION_STACK[KVL_CONDITION_DEPTH];
int KVL_CONDITION_STACK_PTR = 0;
int KVL_SKIP = 0;
int KVL_GRAPHIC_COLOR = 0;

namespace {

struct TransformEntry {
    float tx, ty, scale, angle;
    int off;
};
TransformEntry transform_stack[KVL_TRANSFORM_STACK_SIZE];

KVL_GRAPHIC_STATE state_stack[KVL_STATE_STACK_SIZE];
KVL_GRAPHIC_STATE state_slots[KVL_SLOTS];
KVL_RASTER_ATTR colour_current, colour_start, colour_stack[KVL_STATE_STACK_SIZE],
    colour_slots[KVL_SLOTS];

void rotation(KVL_GRAPHIC_TRANSFORM& t) {
    const float c = t.scale * std::cos(t.angle), s = t.scale * std::sin(t.angle);
    t.a = t.e = c;
    t.b = -s;
    t.d = s;
}

// The text direction with the transformation's angle when one applies.
void apply_direction() {
    float d = KVL_GSTATE.direction;
    if (!KVL_TRANSFORM.off) d += KVL_TRANSFORM.angle;
    KVL_GSTATE.dir_cos = std::cos(d);
    KVL_GSTATE.dir_minus_sin = -std::sin(d);
    Set_Stroke_Direction(d);
}

KVL_RASTER* stroke_target = nullptr;
double mirror_height = 0;

const KVL_GRAPHIC_STATE default_state = {1, 1, 0, 55, 0, 0, 1, 0, 0, 1, 0, 0, 1,
                                         30.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, {}};

} // namespace

// ---- Transformation ----------------------------------------------------------

void Push_Transform() {
    if (KVL_TRANSFORM_COUNT >= 0 && KVL_TRANSFORM_COUNT < KVL_TRANSFORM_STACK_SIZE) {
        const KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
        transform_stack[KVL_TRANSFORM_COUNT] = {t.tx, t.ty, t.scale, t.angle, t.off};
    }
    ++KVL_TRANSFORM_COUNT;
}

void Pop_Transform() {
    --KVL_TRANSFORM_COUNT;
    KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
    if (KVL_TRANSFORM_COUNT >= 0 && KVL_TRANSFORM_COUNT < KVL_TRANSFORM_STACK_SIZE) {
        const TransformEntry& e = transform_stack[KVL_TRANSFORM_COUNT];
        t.tx = e.tx, t.ty = e.ty, t.scale = e.scale, t.angle = e.angle, t.off = e.off;
    }
    if (t.off) {
        t.a = t.e = 1;
        t.b = t.c = t.d = t.f = 0;
    } else {
        rotation(t);
        t.c = t.tx;
        t.f = t.ty;
    }
    // A transformation popped while off goes on as the active unit matrix
    // with its parameters, so that later angles and scales compose with them.
    t.off = 0;
}

void Set_Transform(float x, float y, float x0, float y0, float s, float angle) {
    KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
    float X = x, Y = y;
    if (t.off) {
        t.scale = s;
        t.angle = angle;
    } else {
        X = t.a * x + t.b * y + t.c;
        Y = t.d * x + t.e * y + t.f;
        t.scale *= s;
        t.angle += angle;
    }
    rotation(t);
    t.c = X - (t.a * x0 + t.b * y0);
    t.f = Y - (t.d * x0 + t.e * y0);
    t.tx = t.c;
    t.ty = t.f;
    t.off = 0;
}

void Map_Graphic_Point(float x, float y, int* px, int* py) {
    const KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
    if (!t.off) {
        const float xx = t.a * x + t.b * y + t.c;
        const float yy = t.d * x + t.e * y + t.f;
        x = xx, y = yy;
    }
    *px = Block_Map_X(x);
    *py = Block_Map_Y(y);
}

float Block_Unit_Factor() {
    float x0 = Block_Unmap_X(0), y0 = Block_Unmap_Y(0);
    float x1 = Block_Unmap_X(0), y1 = Block_Unmap_Y(1);
    const KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
    if (!t.off) {
        // Raster points taken back through the inverse transformation,
        // truncated to whole block units as stored lists expect.
        const float det = t.a * t.e - t.b * t.d;
        if (det == 0) return 0;
        auto inverse = [&](float& x, float& y) {
            const float u = x - t.c, v = y - t.f;
            x = std::trunc((t.e * u - t.b * v) / det);
            y = std::trunc((t.a * v - t.d * u) / det);
        };
        inverse(x0, y0);
        inverse(x1, y1);
    }
    const float dist = std::hypot(x1 - x0, y1 - y0);
    return dist == 0 ? 0 : 1 / dist;
}

// ---- Graphic state -----------------------------------------------------------------

int Grey_Pattern(float grey) {
    static const int table[8] = {0, 1, 57, 59, 11, 19, 52, 55};
    int i = int(grey * 0.07f + 0.5f);
    if (i < 0) i = 0;
    if (i > 7) i = 7;
    return table[i];
}

void Reset_Graphic_State() {
    KVL_GSTATE = default_state;
    KVL_GSTATE.stroke_height = float(Scale_To_Device_X(30));
    Reset_Stroke_State();
    Set_Stroke_Height(KVL_GSTATE.stroke_height);
    apply_direction();
}

// The state made effective again after a pop or a load.
static void reapply_state() {
    Reset_Stroke_State();
    Select_Stroke_Family(KVL_GSTATE.stroke_family);
    Set_Stroke_Height(KVL_GSTATE.stroke_height);
    if (KVL_GSTATE.stroke_pen < 1) {
        int pen = int(KVL_GSTATE.stroke_height * 0.083333336f);
        KVL_GSTATE.stroke_pen = pen < 1 ? 1 : pen;
    }
    apply_direction();
    Set_Stroke_Slant(KVL_GSTATE.slant);
}

// The family list is read when a list first uses stroke texts; the state
// the records set so far then reaches the module.
void Ensure_Stroke_Fonts() {
    if (Stroke_Fonts_Initialised()) return;
    Init_Stroke_Fonts();
    reapply_state();
}

void Push_Graphic_State() {
    if (KVL_GSTATE_COUNT >= 0 && KVL_GSTATE_COUNT < KVL_STATE_STACK_SIZE)
        state_stack[KVL_GSTATE_COUNT] = KVL_GSTATE;
    ++KVL_GSTATE_COUNT;
}

void Pop_Graphic_State() {
    --KVL_GSTATE_COUNT;
    if (KVL_GSTATE_COUNT >= 0 && KVL_GSTATE_COUNT < KVL_STATE_STACK_SIZE)
        KVL_GSTATE = state_stack[KVL_GSTATE_COUNT];
    reapply_state();
}

void Store_Graphic_State(int slot) {
    if (slot >= 0 && slot < KVL_SLOTS) state_slots[slot] = KVL_GSTATE;
}

void Load_Graphic_State(int slot) {
    if (slot < 0 || slot >= KVL_SLOTS) return;
    KVL_GSTATE = state_slots[slot];
    reapply_state();
}

void Text_Direction_Changed() { apply_direction(); }

// ---- Colours ---------------------------------------------------------------------

void Push_Colors(KVL_RASTER* r) {
    Raster_Get_Attributes(&colour_current, r);
    if (KVL_COLOR_STACK_COUNT >= 0 && KVL_COLOR_STACK_COUNT < KVL_STATE_STACK_SIZE)
        colour_stack[KVL_COLOR_STACK_COUNT] = colour_current;
    ++KVL_COLOR_STACK_COUNT;
}

void Pop_Colors(KVL_RASTER* r) {
    const int before = KVL_COLOR_STACK_COUNT--;
    if (before >= 1 && before <= KVL_STATE_STACK_SIZE) {
        colour_current = colour_stack[before - 1];
        Raster_Set_Attributes(r, &colour_current);
    }
}

void Start_Colors(KVL_RASTER* r) {
    colour_current = colour_start;
    Raster_Set_Attributes(r, &colour_current);
}

void Store_Colors(KVL_RASTER* r, int slot) {
    if (slot < 0 || slot >= KVL_SLOTS) return;
    Raster_Get_Attributes(&colour_current, r);
    colour_slots[slot] = colour_current;
}

void Load_Colors(KVL_RASTER* r, int slot) {
    if (slot < 0 || slot >= KVL_SLOTS) return;
    colour_current = colour_slots[slot];
    Raster_Set_Attributes(r, &colour_current);
}

// ---- Conditions -------------------------------------------------------------------

// Pushes the skip state; false (with the overflow message) when the stack
// is full.
static bool push_condition() {
    if (KVL_CONDITION_STACK_PTR >= KVL_CONDITION_DEPTH) {
        std::fprintf(KVL_CONSOLE, "KVL_CONDITION_STACK Overflow !!!\n");
        ++KVL_CONDITION_STACK_PTR;
        return false;
    }
    KVL_CONDITION_STACK[KVL_CONDITION_STACK_PTR++] = KVL_SKIP;
    return true;
}

// The new skip state does not depend on the enclosing one: a true
// condition inside a skipped section runs its records. Stored lists rely
// on this, so it stays.
void Condition_If(int kind, int value) {
    if (!push_condition()) return;
    const int v = value & KVL_GRAPHIC_COLOR;
    switch (kind) {
    case 0: KVL_SKIP = v == 0; break;
    case 1: KVL_SKIP = v != value; break;
    case 2: KVL_SKIP = v != 0; break;
    case 3: KVL_SKIP = v == value; break;
    default: break;
    }
}

void Condition_If_Colour() {
    if (!push_condition()) return;
    KVL_SKIP = KVL_GRAPHIC_COLOR == 0;
}

void Condition_Else() { KVL_SKIP = !KVL_SKIP; }

void Condition_End() {
    if (KVL_CONDITION_STACK_PTR <= 0) {
        std::fprintf(KVL_CONSOLE, "KVL_CONDITION_STACK Underflow !!!\n");
        return;
    }
    if (--KVL_CONDITION_STACK_PTR < KVL_CONDITION_DEPTH)
        KVL_SKIP = KVL_CONDITION_STACK[KVL_CONDITION_STACK_PTR];
}

// ---- Block start and end -----------------------------------------------------------

enum { SAVED_FLAG_BITS = 0x01 | 0x04 | 0x08 | 0x10 | 0x400 };

void Begin_Graphic_Block(KVL_RASTER* r, int* saved_flags) {
    *saved_flags = Pack_Text_Flags() & SAVED_FLAG_BITS;
    KVL_GSTATE_COUNT = KVL_COLOR_STACK_COUNT = KVL_TRANSFORM_COUNT = 0;
    KVL_CONDITION_STACK_PTR = 0;
    stroke_target = r;
    Set_Stroke_Line_Callback(Stroke_Pen_Line);
    KVL_TRANSFORM.off = 1;
    Reset_Graphic_State();
    KVL_COLOR_SET settings;
    Init_Text_Settings(&settings);
    Raster_Attr_From_Settings(&colour_start, &settings);
    Raster_Set_Attributes(r, &colour_start);
    colour_current = colour_start;
    for (int i = 0; i < KVL_SLOTS; ++i) {
        colour_slots[i] = colour_start;
        state_slots[i] = KVL_GSTATE;
    }
    KVL_SKIP = 0;
    KVL_GRAPHIC_COLOR = KVL_COLOR_OUTPUT ? 1 : 0;
    Reset_Contour_Scale();
}

void End_Graphic_Block(int saved_flags) {
    Reset_Graphic_State();
    Unpack_Text_Flags((Pack_Text_Flags() & ~SAVED_FLAG_BITS) | (saved_flags & SAVED_FLAG_BITS));
    if (KVL_CONDITION_STACK_PTR > 0)
        std::fprintf(KVL_CONSOLE, "Seite %d: KVL_CONDITION_STACK_PTR = %d > 0\n", KVL_PAGE_NUMBER,
                     KVL_CONDITION_STACK_PTR);
}

// ---- Stroke text strokes --------------------------------------------------------------

void Set_Stroke_Mirror(double height) { mirror_height = height; }

// One glyph stroke: the stroke module's y grows upwards around the text's
// base point and is turned into raster rows by the mirror height.
void Stroke_Pen_Line(double x1, double y1, double x2, double y2, double) {
    KVL_RASTER* r = stroke_target;
    if (!r || !KVL_PAGE_OUTPUT) return;
    int a = Clamp_Coord_Float(x1), b = Clamp_Coord_Float(mirror_height - y1);
    int c = Clamp_Coord_Float(x2), d = Clamp_Coord_Float(mirror_height - y2);
    if (a > c) {
        std::swap(a, c);
        std::swap(b, d);
    }
    const int pen = KVL_GSTATE.stroke_pen;
    const int width = pen <= 1 ? pen : Scale_Line_Width(c - a, d - b, pen);
    if (width < 2) Raster_Draw_Line(a, b, c, d, r);
    else Raster_Thick_Line_Device(a, b, c, d, 55, width, r);
}
