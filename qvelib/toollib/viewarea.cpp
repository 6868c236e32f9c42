// Scrollable view areas: the slot table, the items and the growth of the
// canvas, layout on the sheet, scrolling, clearing and removal.
#include "viewarea_int.h"

#include "qvefont.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolutil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The index into this table is the handle that callers hold. The member field tells a slot's
// state: negative is free, VIEW_AREA_RESERVED is taken but not yet on a sheet, and anything else
// is the sheet's number for the area. Records must not move, because add_member hands their
// address to the sheet as the argument of the draw callback. Each record heads a singly linked
// list of items in the order they were added.
SCROLLABLE_VIEW_AREA Scrollable_View_Areas[VIEW_AREA_SLOTS];
VIEW_AREA_SHORT_KEYS View_Area_Short_Keys = {0, 0, 0, 0};

namespace {
bool g_keys_read = false;
bool g_have_background = false;
PX_COLOR g_background = 0;

// The colour is looked up once and then reused. A separate flag marks the lookup as done, so that
// any index, zero included, can be kept as the result.
PX_COLOR default_background() {
    if (!g_have_background) {
        g_background = Nearest_Color_Index(255, 251, 240);
        g_have_background = true;
    }
    return g_background;
}

// A missing setting or one without a leading number reads as 0. Up to 20 characters fit beside the
// terminator.
int read_switch(const char* name) {
    char buffer[21] = {};
    int value = 0;
    if (QVEGetUserString(name, buffer, sizeof buffer) && std::sscanf(buffer, "%d", &value) == 1)
        return value;
    return 0;
}

// The content size only ever rises here, so items may be added in any order. Going back to a
// smaller size takes free_items, which sets both to zero.
void grow(SCROLLABLE_VIEW_AREA* a, int w, int h) {
    a->content_width = std::max(a->content_width, w);
    a->content_height = std::max(a->content_height, h);
}

// Items of cleared areas kept for the next ones: a program that rebuilds
// an area of ten thousand rows on every click would otherwise spend most
// of the click in the allocator. Not in the sanitizer build, whose checks
// of freed memory must see each item go.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_keep_items = false;
#else
constexpr bool k_keep_items = true;
#endif
// Head of a stack chained through the items' own next fields. free_item pushes, new_item pops, and
// Release_All_View_Areas empties it.
VIEW_AREA_ITEM* g_spare_items = nullptr;

// Both routes hand out a blank record, so the adders set just the fields they need. The result is
// never null, because va_alloc ends the program when memory runs out.
VIEW_AREA_ITEM* new_item() {
    VIEW_AREA_ITEM* item = g_spare_items;
    if (!item) return static_cast<VIEW_AREA_ITEM*>(va_alloc(sizeof(VIEW_AREA_ITEM)));
    // The head has to move on before the record is wiped, since the wipe also clears the link to
    // the rest of the stack.
    g_spare_items = item->next;
    *item = VIEW_AREA_ITEM{};
    return item;
}

// The item's type decides who owns text: for the two field types it is the caller's buffer, for
// the rest a private copy. text2 is a private copy in every case. Masks, images, selector entries
// and user pointers belong to the caller and are left alone.
void free_item(VIEW_AREA_ITEM* item) {
    switch (item->type) {
    case VA_TEXT_FIELD:
    case VA_EDIT_FIELD:
        break; // the caller's buffer
    default:
        std::free(item->text);
    }
    std::free(item->text2);
    // The edit state must go while the item still refers to it; the next user of a recycled record
    // wipes that reference.
    if (item->type == VA_EDIT_FIELD) va_free_edit_state(item);
    if (!k_keep_items) {
        std::free(item);
        return;
    }
    // The old field values stay in the record until new_item wipes it, so nothing may follow a
    // pointer to an item after this point.
    item->next = g_spare_items;
    g_spare_items = item;
}

// Empties the list but leaves the scroll offsets as they are, so that an area filled again can
// return to its former position.
void free_items(SCROLLABLE_VIEW_AREA* a) {
    for (VIEW_AREA_ITEM* item = a->first; item;) {
        // The successor is fetched first because free_item either frees the record or uses its
        // next field for the spare stack.
        VIEW_AREA_ITEM* next = item->next;
        free_item(item);
        item = next;
    }
    a->first = a->last = nullptr;
    a->content_width = a->content_height = 0;
}

// VIEW_AREA_RESERVED passes the test for a negative member, so it has to be excluded by name
// before the number is given to the sheet.
bool placed(const SCROLLABLE_VIEW_AREA* a) { return a->member >= 0 && a->member != VIEW_AREA_RESERVED; }

// Reads the sheet's offsets into the area.
void read_back(SCROLLABLE_VIEW_AREA* a) {
    if (placed(a)) Inquire_Scrollable_Area_PS(a->member, &a->scroll_x, &a->scroll_y);
}

// Puts the area on the sheet and records its number. The corners are stored relative to the sheet;
// va_screen_rect adds the displacement later.
void add_member(SCROLLABLE_VIEW_AREA* a, int x1, int y1, int x2, int y2, int hslider, int vslider,
                PS_SCROLL_DRAW_FCT draw) {
    a->x1 = x1;
    a->y1 = y1;
    // A vertical slider takes 17 pixels off the right side and a horizontal one 17 off the bottom.
    // With x2 = 300 and a vertical slider the view ends at 283, and the size calculations further
    // down rely on this reduced rectangle.
    a->x2 = vslider ? x2 - 17 : x2;
    a->y2 = hslider ? y2 - 17 : y2;
    a->active = 1;
    a->member = Add_Scrollable_Area_to_PS(a->x1, a->y1, a->x2, a->y2, 1, 0, 10, 10, draw,
                                          reinterpret_cast<intptr_t>(a), 1);
    // Zero stands for no slider, and later code tests for it before touching one. The sliders are
    // attached through a->member, so the area itself has to be added first.
    a->vslider = a->hslider = 0;
    if (vslider) {
        a->vslider = Add_VSlider_to_Scrollable_Area(a->member, 5, 10, -1, 0);
        Set_VSlider_Speed(a->vslider, 0.1, 0.0);
    }
    if (hslider) {
        a->hslider = Add_HSlider_to_Scrollable_Area(a->member, 5, 10, -1, 0);
        Set_HSlider_Speed(a->hslider, 0.1, 0.0);
    }
}

// Finds a free slot without claiming it. The caller must set member before the next search, or the
// same slot would be handed out twice. A full table is reported on standard output and gives -1.
int take_slot() {
    for (int i = 0; i < VIEW_AREA_SLOTS; ++i)
        if (Scrollable_View_Areas[i].member < 0) return i;
    std::printf("maximale Anzahl Scrollable_View_Areas erreicht\n");
    std::fflush(stdout);
    return -1;
}

// A fresh area record: everything zero, the default background.
void reset(SCROLLABLE_VIEW_AREA* a, int dialect) {
    *a = SCROLLABLE_VIEW_AREA{};
    a->background = default_background();
    a->dialect = dialect;
}

// Joint path of both creation calls; the dialect chooses the draw callback and whether the old
// event rectangle survives. Returns the slot, or -1 when the table is full.
int create(int x1, int y1, int x2, int y2, int hslider, int vslider, int dialect) {
    default_background();
    Read_Sheet_Short_Key_Settings();
    int slot = take_slot();
    if (slot < 0) return -1;
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[slot];
    // The tool names leave the event rectangle's corners as they were.
    int hx1 = a->hover_x1, hy1 = a->hover_y1, hx2 = a->hover_x2, hy2 = a->hover_y2;
    reset(a, dialect);
    // The corners alone are carried over. hover_flag is not restored, and Set_View_Area_Hover_Rect
    // raises it again.
    if (dialect == VA_DIALECT_TOOL) {
        a->hover_x1 = hx1;
        a->hover_y1 = hy1;
        a->hover_x2 = hx2;
        a->hover_y2 = hy2;
    }
    a->frame = 1;
    add_member(a, x1, y1, x2, y2, hslider, vslider,
               dialect == VA_DIALECT_TOOL ? Draw_View_Area : View_Area_Draw_Callback);
    return slot;
}

// Looks at the tail of the list and nowhere else. A modifier therefore has to follow its add call
// directly; after another item has been appended it finds the wrong type and does nothing.
VIEW_AREA_ITEM* last_of(int slot, int type) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !a->last || a->last->type != type) return nullptr;
    return a->last;
}

// Style bits of the text adders: 0x10000 bold, and for plain texts the
// shadows; the last present one in the order bold, light, soft decides.
int take_style(int* font, bool shadows) {
    int style = 0;
    if (*font & VA_BOLD) style = 1;
    if (shadows && (*font & VA_LIGHT_SHADOW)) style = 3;
    if (shadows && (*font & VA_SOFT_BOLD)) style = 2;
    *font &= ~(VA_BOLD | (shadows ? VA_LIGHT_SHADOW | VA_SOFT_BOLD : 0));
    return style;
}

// A new item anchored at (x, y), its style taken from the font flags.
VIEW_AREA_ITEM* anchored_item(int slot, int type, int x, int y, int font, PX_COLOR colour) {
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = type;
    item->style = take_style(&font, type == VA_TEXT);
    item->font = font;
    item->colour = colour;
    item->x1 = x;
    item->y1 = y;
    return item;
}

// The check-like items (7, 8): width x + text width + 10.
VIEW_AREA_ITEM* add_choice(int slot, int type, int x, int y, const char* text, int font,
                           PX_COLOR colour, int* target, int* enable, int* extent) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return nullptr;
    VIEW_AREA_ITEM* item = anchored_item(slot, type, x, y, font, colour);
    item->text = va_dup_text(text);
    item->target = target;
    item->enable = enable;
    int w = va_text_width(text, item->font);
    grow(a, x + w + 10, y + 10);
    if (extent) *extent = x + w + 10;
    return item;
}

void add_text(int slot, int type, int x, int y, const char* text, int font, PX_COLOR colour,
              int align) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = anchored_item(slot, type, x, y, font, colour);
    int w = va_text_width(text, item->font);
    // With align 1 the given x is the right edge and is turned into a left one: x = 200 and a
    // width of 50 put the text at 150 and ask for 210 pixels of content. Other values of align
    // leave x as the left edge.
    if (align == 1) item->x1 = x - w;
    item->text = va_dup_text(text);
    grow(a, item->x1 + w + 10, y + 10);
}

// The corners may come in either order, as the growth uses the larger of each pair. The new item
// ends up at the tail, which is where the callers pick it up to add their own fields.
void add_box(int slot, int type, int x1, int y1, int x2, int y2, PX_COLOR colour, int margin) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = type;
    item->colour = colour;
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    grow(a, std::max(x1, x2) + margin, std::max(y1, y2) + margin);
}

// Corrects the caller's variable itself, not a copy. With a count of 0 any index becomes 0; a null
// target is accepted.
void index_in_range(int* target, int count) {
    if (target && (*target < 0 || *target >= count)) *target = 0;
}

// Moves in ten steps and blocks the caller for about 300 milliseconds of pauses. The start is
// passed in by value, because Layout_Scrollable_View_Area rewrites the offsets in the record after
// each step.
void animate_to(SCROLLABLE_VIEW_AREA* a, int sx, int sy, int x, int y) {
    int slot = va_slot_of(a);
    for (int k = 1; k <= 10; ++k) {
        // Multiplying before dividing makes the last step land exactly on the goal. From 0 to 25
        // the offsets are 2, 5, 7, 10, 12, 15, 17, 20, 22 and 25.
        a->scroll_x = sx + k * (x - sx) / 10;
        a->scroll_y = sy + k * (y - sy) / 10;
        Layout_Scrollable_View_Area(slot);
        QVESleep(30);
    }
}
} // namespace

// ---- Shared helpers ------------------------------------------------------------------
SCROLLABLE_VIEW_AREA* va_area(int slot) {
    // Gate for the handles that come from callers: out of range or free gives null, and the public
    // functions then do nothing. A reserved slot passes, so it can be filled and configured before
    // it is placed.
    if (slot < 0 || slot >= VIEW_AREA_SLOTS) return nullptr;
    SCROLLABLE_VIEW_AREA* a = &Scrollable_View_Areas[slot];
    return a->member < 0 ? nullptr : a;
}

// Valid just for pointers into the slot table, as it is plain pointer subtraction.
int va_slot_of(const SCROLLABLE_VIEW_AREA* area) { return int(area - Scrollable_View_Areas); }

void* va_alloc(size_t bytes) {
    // At least one byte is requested, because calloc may return null for a size of zero and that
    // would be mistaken for exhausted memory.
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p) Out_Of_Memory_Stop();
    return p;
}

// Null stays null, while an empty text gets a one-byte copy of its own. The copy is released by
// free_item or by the modifier that replaces it.
char* va_dup_text(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(va_alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

int va_text_width(const char* text, int font) { return Text_Width_in_Font(text, font); }

// Measures the first n characters, so n must not exceed the length of the text. An empty request
// or a failed query counts as width 0.
int va_extent(const char* text, int n) {
    if (!text || n <= 0) return 0;
    int end_x, end_y, xs[4], ys[4];
    if (pxQTxX(text, n, &end_x, &end_y, xs, ys) != 0) return 0;
    return xs[1] - xs[0];
}

// The displacement is asked for on each call because the stored corners are relative to the sheet
// and would be out of date on screen once the sheet has moved.
void va_screen_rect(const SCROLLABLE_VIEW_AREA* a, int* x1, int* y1, int* x2, int* y2) {
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    *x1 = a->x1 + dx;
    *y1 = a->y1 + dy;
    *x2 = a->x2 + dx;
    *y2 = a->y2 + dy;
}

void va_sheet_offsets(const SCROLLABLE_VIEW_AREA* a, int* sx, int* sy) {
    *sx = a->scroll_x;
    *sy = a->scroll_y;
    // For a placed area the sheet's offsets replace the recorded ones in the result. Unlike
    // read_back this leaves the record untouched.
    if (placed(a)) Inquire_Scrollable_Area_PS(a->member, sx, sy);
}

// A slider is active only when the content exceeds the view. Content of exactly the view's height
// gives -1, as there is nothing to scroll.
void va_slider_activity(const SCROLLABLE_VIEW_AREA* a) {
    if (a->vslider) Change_Activity_PS(a->vslider, a->content_height > a->y2 - a->y1 ? 1 : -1);
    if (a->hslider) Change_Activity_PS(a->hslider, a->content_width > a->x2 - a->x1 ? 1 : -1);
}

void va_redraw(SCROLLABLE_VIEW_AREA* a) {
    // The activity may hold other values than 0 and 1, so the test is for exactly 1.
    if (a->active != 1) return;
    int sx, sy, x1, y1, x2, y2;
    va_sheet_offsets(a, &sx, &sy);
    va_screen_rect(a, &x1, &y1, &x2, &y2);
    va_draw(a, sx, sy, x1, y1, x2, y2);
}

unsigned va_wait(unsigned flags, int timeout) {
    QVE_MESSAGE r;
    InitQVEMessage(&r);
    r.x = M_XPOS;
    r.y = M_YPOS;
    r.left = M_LEFT;
    r.timeout = timeout;
    // A timeout of 0 leaves out the QVE_TIMEOUT flag, so the wait then ends only on the events
    // named in flags or on what the library reports by itself.
    return GetQVEMessage(flags | (timeout ? QVE_TIMEOUT : 0u), &r);
}

// Returns at once when the button is already up. The test for QVE_LOOP_ENDED keeps it from
// spinning on after the message loop has finished, when no release would arrive.
void va_wait_release() {
    while (M_LEFT)
        if (va_wait(QVE_LEFT_UP) & QVE_LOOP_ENDED) break;
}

// ---- Creation and placement --------------------------------------------------------
void Read_Sheet_Short_Key_Settings() {
    // The settings are read once per process; a change made afterwards has no effect until the
    // next start.
    if (g_keys_read) return;
    g_keys_read = true;
    View_Area_Short_Keys.escape = read_switch("UseSheetBreakShortKey");
    View_Area_Short_Keys.enter = read_switch("UseSheetOkShortKey");
    View_Area_Short_Keys.help = read_switch("UseSheetHelpShortKey");
    View_Area_Short_Keys.jump = read_switch("UseSheetJumpShortKey");
}

int Create_Scrollable_View_Area(int x1, int y1, int x2, int y2, int hslider, int vslider) {
    return create(x1, y1, x2, y2, hslider, vslider, VA_DIALECT_SHEET);
}

int Create_View_Area(int x0, int y0, int x1, int y1, int hslider, int vslider) {
    return create(x0, y0, x1, y1, hslider, vslider, VA_DIALECT_TOOL);
}

// Hands out a slot whose place on the sheet is not known yet. Items and properties can be set
// right away, while layout and reshaping ignore it until Place_Scrollable_View_Area has run.
int Reserve_Scrollable_View_Area() {
    int slot = take_slot();
    if (slot < 0) return -1;
    // Every field starts afresh, also in a slot used before: a stop flag or
    // a key binding of the previous user would point into a gone sheet.
    reset(&Scrollable_View_Areas[slot], VA_DIALECT_SHEET);
    // This claims the slot: the value is not negative, so take_slot passes it over from now on.
    Scrollable_View_Areas[slot].member = VIEW_AREA_RESERVED;
    return slot;
}

void Place_Scrollable_View_Area(int slot, int x1, int y1, int x2, int y2, int hslider,
                                int vslider) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    // An area can be placed once. A second call finds a real member number and returns, which
    // prevents two sheet members sharing one record.
    if (!a || a->member != VIEW_AREA_RESERVED) return;
    // The record is not reset here, so items, background and key bindings given since the
    // reservation stay in force.
    add_member(a, x1, y1, x2, y2, hslider, vslider, View_Area_Draw_Callback);
}

// The corners are screen coordinates here, whereas creation takes them relative to the sheet; the
// displacement is subtracted before they are stored. With a displacement of 100 an x1 of 150 is
// kept as 50. The corners are those of the view itself, without the 17 pixels that add_member
// takes off for a slider.
void Reshape_Scrollable_View_Area(int slot, int x1, int y1, int x2, int y2) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !placed(a)) return;
    Reshape_Scrollable_Area_PS(a->member, x1, y1, x2, y2, 5, 10, 5, 10);
    int dx = 0, dy = 0;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    a->x1 = x1 - dx;
    a->y1 = y1 - dy;
    a->x2 = x2 - dx;
    a->y2 = y2 - dy;
}

void Reshape_View_Area(int area, int x0, int y0, int x1, int y1) {
    Reshape_Scrollable_View_Area(area, x0, y0, x1, y1);
}

// ---- Properties --------------------------------------------------------------------
void Set_View_Area_Background(int slot, PX_COLOR colour) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) a->background = colour;
}
PX_COLOR Get_View_Area_Background(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    // -1 tells the caller that there is no such area.
    return a ? a->background : -1;
}
void Set_View_Area_Frame(int slot, int flag) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    a->frame = flag;
    // A reserved area has no sheet member yet, so its flag is just remembered in the record.
    if (placed(a)) Set_Scrollable_Area_PS_Frameflag(a->member, flag);
}
void Set_View_Area_Key_Break(int slot, int flag) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) a->key_break = flag;
}
void Set_View_Area_Right_Break(int slot, int flag) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) a->right_break = flag;
}
// The pointer is kept, so the flag must live as long as the area or be replaced with null before
// it goes. Reserving or creating an area in the slot drops it.
void Set_View_Area_Stop_Flag(int slot, int* flag) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) a->stop = flag;
}
void Set_View_Area_Hover_Rect(int slot, int x1, int y1, int x2, int y2) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    a->hover_flag = 1;
    a->hover_x1 = x1;
    a->hover_y1 = y1;
    a->hover_x2 = x2;
    a->hover_y2 = y2;
}
void Set_View_Area_Active_Rect(int area, int x0, int y0, int x1, int y1) {
    Set_View_Area_Hover_Rect(area, x0, y0, x1, y1);
}
// The escape, enter and help setters store a value and the address it belongs to; nothing is
// written to the target at this point. The target must outlive the binding.
void Set_View_Area_Escape_Key(int slot, int value, int* target) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) {
        a->escape_value = value;
        a->escape_target = target;
    }
}
void Set_View_Area_Enter_Key(int slot, int value, int* target) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) {
        a->enter_value = value;
        a->enter_target = target;
    }
}
void Set_View_Area_Help_Key(int slot, int value, int* target) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) {
        a->f1_value = value;
        a->f1_target = target;
    }
}
void Set_View_Area_Activity(int slot, int activity) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    // An unchanged activity returns early and spares the sheet the calls.
    if (!a || a->active == activity) return;
    a->active = activity;
    if (!placed(a)) return;
    // The sliders follow the area's activity here, even when the content fits the view. The next
    // layout sets them by size again through va_slider_activity.
    if (a->vslider) Change_Activity_PS(a->vslider, activity);
    if (a->hslider) Change_Activity_PS(a->hslider, activity);
    Change_Activity_PS(a->member, activity);
}

PX_COLOR Get_View_Area_Backcolour(int area) { return Get_View_Area_Background(area); }
void Set_View_Area_Backcolour(int area, PX_COLOR colour) { Set_View_Area_Background(area, colour); }
void Set_View_Area_Frameflag(int area, int flag) { Set_View_Area_Frame(area, flag); }

// ---- Items -------------------------------------------------------------------------
VIEW_AREA_ITEM* Append_View_Area_Item(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return nullptr;
    VIEW_AREA_ITEM* item = new_item();
    if (a->last)
        a->last->next = item;
    else
        a->first = item;
    a->last = item;
    return item;
}

VIEW_AREA_ITEM* New_View_Area_Item(int area) { return Append_View_Area_Item(area); }

void Add_View_Area_Text(int slot, int x, int y, const char* text, int font, PX_COLOR colour,
                        int align) {
    add_text(slot, VA_TEXT, x, y, text, font, colour, align);
}

void Add_View_Area_Line(int slot, int x1, int y1, int x2, int y2, PX_COLOR colour) {
    add_box(slot, VA_LINE, x1, y1, x2, y2, colour, 10);
}

void Add_View_Area_Bitmap(int slot, const char* file, int x1, int y1, int x2, int y2,
                          PX_COLOR transparent) {
    // The slot is tested here because the tail is used directly below; add_box would return
    // quietly for a bad slot and leave no item to complete.
    if (!va_area(slot)) return;
    add_box(slot, VA_BITMAP, x1, y1, x2, y2, transparent, 10);
    Scrollable_View_Areas[slot].last->text = va_dup_text(file);
}

// The user pointer is passed through and not released with the item, so its owner has to keep it
// valid as long as the item exists.
void Add_View_Area_Painted_Item(int slot, int x1, int y1, int x2, int y2, void* user,
                                VIEW_AREA_DRAW_FCT draw) {
    if (!va_area(slot)) return;
    add_box(slot, VA_USER, x1, y1, x2, y2, 0, 10);
    VIEW_AREA_ITEM* item = Scrollable_View_Areas[slot].last;
    item->user = user;
    item->draw = draw;
}

void Add_View_Area_Mask(int slot, int x, int y, const VIEW_AREA_MASK* mask, PX_COLOR colour) {
    if (!va_area(slot) || !mask) return;
    // The far corner is the last pixel inside the mask: at x = 10 a width of 16 ends at 25 and
    // asks for 35 pixels of content. The mask is referred to and not copied.
    add_box(slot, VA_MASK, x, y, x + mask->width - 1, y + mask->height - 1, colour, 10);
    Scrollable_View_Areas[slot].last->mask = mask;
}

void Add_View_Area_Rotated_Text(int slot, int x, int y, const char* text, int font,
                                PX_COLOR colour, int angle) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = anchored_item(slot, VA_ROTATED_TEXT, x, y, font, colour);
    item->text = va_dup_text(text);
    // An angle other than 90, 180 or 270 counts as unturned. The text's length is added to the
    // width for unturned text and to the height for 270 degrees; the other two turns add just the
    // margin at the anchor. At y = 40 a text of length 120 turned by 270 needs a height of 170.
    item->turn = angle == 90 ? 0x100 : angle == 180 ? 0x200 : angle == 270 ? 0x400 : 0;
    int w = va_text_width(text, item->font);
    if (item->turn == 0)
        grow(a, x + w + 10, y + 10);
    else if (item->turn == 0x400)
        grow(a, x + 10, y + w + 10);
    else
        grow(a, x + 10, y + 10);
}

void Add_View_Area_Check_Item(int slot, int x, int y, const char* text, int font,
                              PX_COLOR colour, int* target, int* enable) {
    add_choice(slot, VA_CHECK, x, y, text, font, colour, target, enable, nullptr);
}

// Returns the right end of the item including its margin, so that a caller can set the next one
// beside it; 0 means that there is no such area.
int Add_Check_Item_to_View_Area(int area, int x, int y, const char* text, int font,
                                PX_COLOR colour, int* target, int* enable) {
    int extent = 0;
    add_choice(area, VA_CHECK, x, y, text, font, colour, target, enable, &extent);
    return extent;
}

void Add_View_Area_Choice_Item(int slot, int x, int y, const char* text, int font,
                               PX_COLOR colour, int value, int* target, int* enable) {
    if (VIEW_AREA_ITEM* item =
            add_choice(slot, VA_CHOICE, x, y, text, font, colour, target, enable, nullptr))
        item->value = value;
}

void Add_View_Area_Hot_Text(int slot, int x, int y, const char* text, int font, PX_COLOR colour,
                            int align, PX_COLOR highlight, int value, int* target) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    // Since the area was found above, add_text is sure to append an item, and a->last is that new
    // item.
    add_text(slot, VA_HOT_TEXT, x, y, text, font, colour, align);
    a->last->highlight = highlight;
    a->last->value = value;
    a->last->target = target;
}

void Add_Hot_Text_to_View_Area(int area, int x, int y, const char* text, int font, PX_COLOR colour,
                               int align, PX_COLOR pointed, int value, int* flag) {
    Add_View_Area_Hot_Text(area, x, y, text, font, colour, align, pointed, value, flag);
}

// The number is read through the pointer and not copied, so it must outlive the item. The format
// has to hold exactly one conversion for a double; null stands for "%g".
void Add_View_Area_Number_Field(int slot, int x, int y, double* value, const char* format,
                                int font, PX_COLOR colour, int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = anchored_item(slot, VA_NUMBER, x, y, font, colour);
    item->font &= ~0x1000;
    item->number = value;
    item->enable = enable;
    item->text = va_dup_text(format ? format : "%g");
    char buffer[512];
    // The field's length in characters is what the format makes of zero: "%8.2f" gives 8 and "%g"
    // gives 1.
    item->field_length = std::snprintf(buffer, sizeof buffer, item->text, 0.0);
    // snprintf returns a negative number on failure and the full length when the buffer was too
    // short, so the result is brought into 0 to 511.
    item->field_length = std::clamp(item->field_length, 0, int(sizeof buffer) - 1);
    item->visible_length = item->field_length;
    // The room is measured from the present value instead of from zero, because the two can differ
    // in width. A null value counts as 0.
    std::snprintf(buffer, sizeof buffer, item->text, value ? *value : 0.0);
    grow(a, x + va_text_width(buffer, item->font) + 10, y + 10);
}

// Grows the content exactly to the far corner, without the margin of 10 that lines and bitmaps
// get.
void Add_View_Area_Rectangle(int slot, int x1, int y1, int x2, int y2, PX_COLOR colour) {
    add_box(slot, VA_RECT, x1, y1, x2, y2, colour, 0);
}

namespace {
void add_hot_rect(int slot, int x1, int y1, int x2, int y2, int value, int* target, int grow_y) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = VA_HOT_RECT;
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    item->value = value;
    item->target = target;
    grow(a, x2 + 10, grow_y + 10);
}
} // namespace

// The print manager's rule grows the height from the upper edge, the tool
// programs' from the lower one.
void Add_View_Area_Hot_Rect(int slot, int x1, int y1, int x2, int y2, int value, int* target) {
    add_hot_rect(slot, x1, y1, x2, y2, value, target, y1);
}
// For a rectangle from y = 100 to y2 = 400 this call asks for a height of 410, where
// Add_View_Area_Hot_Rect asks for 110.
void Add_Hot_Rect_to_View_Area(int area, int x, int y, int x2, int y2, int value, int* target) {
    add_hot_rect(area, x, y, x2, y2, value, target, y2);
}

// A marker takes no room in the content. It is a place in the list up to which
// Truncate_View_Area_At_Marker can cut back.
void Add_View_Area_Marker(int slot, int number) {
    if (VIEW_AREA_ITEM* item = Append_View_Area_Item(slot)) {
        item->type = VA_MARKER;
        item->marker = number;
    }
}

void Add_View_Area_Image(int slot, const TREEVIEW_IMAGE* image, int x1, int y1, int x2, int y2,
                         PX_COLOR colour) {
    if (!va_area(slot)) return;
    add_box(slot, VA_IMAGE, x1, y1, x2, y2, colour, 10);
    Scrollable_View_Areas[slot].last->image = image;
}

// The item works on the caller's buffer itself, which must outlive it and is not freed with it.
void Add_View_Area_Text_Field(int slot, int x, int y, char* buffer, int font, PX_COLOR colour,
                              int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !buffer) return;
    VIEW_AREA_ITEM* item = anchored_item(slot, VA_TEXT_FIELD, x, y, font, colour);
    item->font &= ~0x1000;
    item->text = buffer;
    item->enable = enable;
    // The length found now becomes the field's length. The buffer must therefore hold a text as
    // long as the field should be: 20 blanks make a field of 20 characters.
    item->field_length = int(std::strlen(buffer));
    item->visible_length = item->field_length;
    grow(a, x + va_text_width(buffer, item->font) + 10, y + 10);
}

void Add_View_Area_Selector(int slot, int x, int y, const SELECTOR_ENTRY* entries, int font,
                            int width_chars, int count, int* target, int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = anchored_item(slot, VA_SELECTOR, x, y, font, width_chars);
    item->width_chars = width_chars;
    item->entries = entries;
    item->count = count;
    item->target = target;
    item->enable = enable;
    Pop_RFont(0);
    // RFONT_WIDTH and RFONT_SPACE are read between the two font calls, so the product has to stay
    // between them. A width of 8 and a space of 1 would make a selector of 12 characters 108
    // pixels wide.
    item->pixel_width = width_chars * (RFONT_WIDTH + RFONT_SPACE);
    Push_RFont();
    // An index outside the entries is set to 0 in the caller's variable at once, before anything
    // is drawn from it.
    index_in_range(target, count);
    grow(a, x + item->pixel_width + 10, y + 10);
}

void Add_Selector_to_View_Area(int area, int x, int y, const SELECTOR_ENTRY* entries, int font,
                               int width_chars, int count, int* index, int* enable) {
    Add_View_Area_Selector(area, x, y, entries, font, width_chars, count, index, enable);
}

void Add_View_Area_Picture_Selector(int slot, int x, int y, const char* strip, int width,
                                    int height, int count, int value, int* target, int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = VA_PICTURE_SELECTOR;
    item->x1 = x;
    item->y1 = y;
    item->text = va_dup_text(strip);
    item->cell_width = width;
    item->cell_height = height;
    // For this type x2 and y2 hold the size of a cell and not a corner, unlike the other items
    // here; code that treats items alike must allow for that.
    item->x2 = width;
    item->y2 = height;
    item->count = count;
    item->value = value;
    item->target = target;
    item->enable = enable;
    index_in_range(target, count);
    // The extra room is larger than the usual margin: at x = 10 a cell 48 wide asks for 89 pixels.
    grow(a, x + width + 31, y + height + 16);
}

void Add_View_Area_Bitmap_Button(int slot, int x, int y, int width, int height,
                                 const char* strip, int row, PX_COLOR transparent, int cursor,
                                 const char* tooltip, int value, int* target, int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = VA_BITMAP_BUTTON;
    item->x1 = x;
    item->y1 = y;
    item->x2 = x + width;
    item->y2 = y + height;
    item->text = va_dup_text(strip);
    item->text2 = va_dup_text(tooltip);
    item->strip_row = row;
    item->colour = transparent;
    item->cursor = cursor;
    item->value = value;
    item->target = target;
    item->enable = enable;
    // The larger edge is taken on each axis, so a negative width or height still counts correctly.
    // No margin is added.
    grow(a, std::max(x, item->x2), std::max(y, item->y2));
}

void Add_Bitmap_Button_to_View_Area(int area, int x, int y, int width, int height,
                                    const char* strip, int row, PX_COLOR transparent,
                                    int cursor, const char* hover_text, int value,
                                    int* target, int* enable) {
    Add_View_Area_Bitmap_Button(area, x, y, width, height, strip, row, transparent, cursor,
                                hover_text, value, target, enable);
}

// As with text fields the buffer stays the caller's. The edit state made here belongs to the item
// and is released by free_item.
void Add_View_Area_Edit_Field(int slot, int x1, int y1, int x2, int y2, char* buffer, int limit,
                              PX_COLOR colour, PX_COLOR background, int frame, int* enable) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !buffer) return;
    VIEW_AREA_ITEM* item = Append_View_Area_Item(slot);
    item->type = VA_EDIT_FIELD;
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    item->text = buffer;
    item->colour = colour;
    item->background = background;
    item->frame = frame;
    item->enable = enable;
    // Called after the item's fields are filled in, so the state is built on a complete item. The
    // dialect comes from the area, so fields in one area share it.
    va_new_edit_state(item, limit, a->dialect);
    grow(a, x2 + 4, y2 + 4);
}

void Add_Text_to_View_Area(int area, int x, int y, const char* text, int font, PX_COLOR colour,
                           int align) {
    Add_View_Area_Text(area, x, y, text, font, colour, align);
}
void Add_Line_to_View_Area(int area, int x, int y, int x2, int y2, PX_COLOR colour) {
    Add_View_Area_Line(area, x, y, x2, y2, colour);
}
void Add_User_Item_to_View_Area(int area, int x, int y, int x2, int y2, void* user,
                                VIEW_AREA_DRAW_FCT draw) {
    Add_View_Area_Painted_Item(area, x, y, x2, y2, user, draw);
}
void Add_Rect_to_View_Area(int area, int x, int y, int x2, int y2, PX_COLOR colour) {
    Add_View_Area_Rectangle(area, x, y, x2, y2, colour);
}

// The tool programs' item extras: the same items under their names.
void Add_Text_Field_to_View_Area(int area, int x, int y, char* text, int font, PX_COLOR colour,
                                 int* enable) {
    Add_View_Area_Text_Field(area, x, y, text, font, colour, enable);
}
void Add_Number_Field_to_View_Area(int area, int x, int y, double* value, const char* format,
                                   int font, PX_COLOR colour, int* enable) {
    Add_View_Area_Number_Field(area, x, y, value, format, font, colour, enable);
}
void Add_Radio_Button_to_View_Area(int area, int x, int y, const char* label, int font,
                                   PX_COLOR colour, int value, int* target, int* enable) {
    Add_View_Area_Choice_Item(area, x, y, label, font, colour, value, target, enable);
}
void Add_Bitmap_to_View_Area(int area, const char* file, int x1, int y1, int x2, int y2,
                             PX_COLOR transparent) {
    Add_View_Area_Bitmap(area, file, x1, y1, x2, y2, transparent);
}
void Add_Picture_List_to_View_Area(int area, int x, int y, const char* file, int cell_width,
                                   int cell_height, int count, int value, int* target,
                                   int* enable) {
    Add_View_Area_Picture_Selector(area, x, y, file, cell_width, cell_height, count, value, target,
                                   enable);
}

// ---- Modifiers of the last item ----------------------------------------------------
void Fix_Last_View_Area_Bitmap(int slot) {
    if (VIEW_AREA_ITEM* item = last_of(slot, VA_BITMAP)) item->fixed = 1;
}
void Fix_Last_Bitmap_of_View_Area(int area) { Fix_Last_View_Area_Bitmap(area); }
// Works on a check or a choice item at the tail. The images are kept by pointer and must outlive
// the item.
void Set_Last_Choice_Images(int slot, const TREEVIEW_IMAGE* on, const TREEVIEW_IMAGE* off) {
    VIEW_AREA_ITEM* item = last_of(slot, VA_CHECK);
    if (!item) item = last_of(slot, VA_CHOICE);
    if (!item) return;
    item->image_on = on;
    item->image_off = off;
}
void Set_View_Area_Item_Images(int area, const TREEVIEW_IMAGE* on, const TREEVIEW_IMAGE* off) {
    Set_Last_Choice_Images(area, on, off);
}
void Set_Last_Hot_Rect_Cursor(int slot, int cursor) {
    if (VIEW_AREA_ITEM* item = last_of(slot, VA_HOT_RECT)) item->cursor = cursor;
}
void Set_Last_Hot_Rect_Tooltip(int slot, const char* text, int font, PX_COLOR colour, int mode) {
    VIEW_AREA_ITEM* item = last_of(slot, VA_HOT_RECT);
    if (!item) return;
    // A second call replaces the text of the first, so the old copy is released before the new one
    // is made.
    std::free(item->text2);
    item->text2 = va_dup_text(text);
    // Bold gives 1 and mode 1 gives 16, so both together give 17. The bold bit is then taken out
    // of the stored font.
    item->tooltip_flags = ((font & VA_BOLD) ? 1 : 0) | (mode == 1 ? 16 : 0);
    item->tooltip_font = font & ~VA_BOLD;
    item->tooltip_colour = colour;
}
void Set_Last_Text_Field_Length(int slot, int length) {
    // The visible part can be shortened but not stretched: asking for 30 in a field of 20
    // characters leaves 20.
    if (VIEW_AREA_ITEM* item = last_of(slot, VA_TEXT_FIELD))
        item->visible_length = std::min(length, item->field_length);
}
void Set_Last_Field_Inactive_Text(int slot, const char* text) {
    VIEW_AREA_ITEM* item = last_of(slot, VA_NUMBER);
    if (!item) item = last_of(slot, VA_TEXT_FIELD);
    if (!item) return;
    std::free(item->text2);
    item->text2 = va_dup_text(text);
}
// Item types outside the list are skipped without a message, so the callback is not stored for
// them.
void Set_Last_Item_Change_Callback(int slot, VIEW_AREA_CHANGE_FCT callback) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !a->last) return;
    switch (a->last->type) {
    case VA_CHECK:
    case VA_CHOICE:
    case VA_NUMBER:
    case VA_SELECTOR:
    case VA_PICTURE_SELECTOR:
        a->last->change = callback;
        break;
    default:
        break;
    }
}
void Set_Last_Edit_Field_Font(int slot, int font) {
    if (VIEW_AREA_ITEM* item = last_of(slot, VA_EDIT_FIELD))
        if (item->edit) item->edit->font = font;
}

// ---- Layout, scrolling and geometry ------------------------------------------------
void Layout_Scrollable_View_Area(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a || !placed(a)) return;
    // The content size goes first, because the offsets set next refer to it. They are read back
    // afterwards so that the record holds what the sheet accepted and not what was asked for.
    Resize_Origin_of_Scrollable_Area_PS(a->member, a->content_width, a->content_height);
    Set_Scrollable_Area_PS(a->member, a->scroll_x, a->scroll_y);
    Inquire_Scrollable_Area_PS(a->member, &a->scroll_x, &a->scroll_y);
    va_slider_activity(a);
    Change_Activity_PS(a->member, 1);
}

void Update_View_Area(int area) { Layout_Scrollable_View_Area(area); }

// Fractions run from 0 to 1; larger ones count as 1, and a negative one leaves its axis alone, as
// does a missing slider. With content 1000 high and a view of 400, fy = 0.5 gives an offset of
// 300. The sheet follows at the next layout.
void Set_View_Area_Scroll_Position(int slot, double fx, double fy) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    if (a->hslider && fx >= 0)
        a->scroll_x = int(std::max(0, a->content_width - (a->x2 - a->x1)) * std::min(fx, 1.0));
    if (a->vslider && fy >= 0)
        a->scroll_y = int(std::max(0, a->content_height - (a->y2 - a->y1)) * std::min(fy, 1.0));
}

void Scroll_View_Area_To_Fraction(int area, double fx, double fy) {
    Set_View_Area_Scroll_Position(area, fx, fy);
}

// Inverse of Set_View_Area_Scroll_Position, with 0 for an axis that has no slider or nothing to
// scroll. It uses the recorded offsets, so Update_View_Area_Geometry has to run first if the user
// may have moved a slider.
void Get_View_Area_Scroll_Position(int slot, double* fx, double* fy) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    int rx = a->content_width - (a->x2 - a->x1), ry = a->content_height - (a->y2 - a->y1);
    if (fx) *fx = a->hslider && rx > 0 ? double(a->scroll_x) / rx : 0.0;
    if (fy) *fy = a->vslider && ry > 0 ? double(a->scroll_y) / ry : 0.0;
}

// The distances are returned as the part really moved, so the caller can shift its own picture by
// the same amount. An axis without a slider keeps its distance unchanged. The new offsets are in
// the record alone until the next layout.
void Scroll_View_Area_By(int slot, int* dx, int* dy) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    read_back(a);
    auto step = [](int* d, int* offset, int room) {
        if (!d) return;
        int want = *offset + *d;
        // A view larger than its content has negative room, and clamp needs an upper bound not
        // below the lower one. At offset 90 with room 100 a step of 30 wants 120, gets 100 and
        // comes back as 10.
        int got = std::clamp(want, 0, std::max(0, room));
        *d -= want - got;
        *offset = got;
    };
    if (a->hslider) step(dx, &a->scroll_x, a->content_width - (a->x2 - a->x1));
    if (a->vslider) step(dy, &a->scroll_y, a->content_height - (a->y2 - a->y1));
}

// Scrolls so that the rectangle becomes visible, with the travel shown by animate_to. Take a view
// of 200 by 100 at offset 0, 0 on content 200 by 1000 and a rectangle from 0, 300 to 50, 320: x
// becomes 50 - 200 = -150 and is raised to 0, y becomes 320 - 100 = 220.
void Scroll_View_Area_Into_View(int slot, int x1, int y1, int x2, int y2) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    read_back(a);
    int vw = a->x2 - a->x1, vh = a->y2 - a->y1;
    int cw = a->content_width, ch = a->content_height;
    int sx = a->scroll_x, sy = a->scroll_y;
    int x = std::max(x1, 0), y = std::max(y1, 0), ex = std::min(x2, cw), ey = std::min(y2, ch);
    bool vertical = true; // step 3 applies
    // A rectangle that starts left of the view skips this block and keeps x, so its left edge
    // moves to the view's left edge.
    if (x >= sx) {
        if (ex > sx + vw) {
            if (ex - x < vw) x = ex - vw;
        } else if (y >= sy && ey <= sy + vh) {
            return; // visible
        } else if (y >= sy) {
            if (ex - x < vw) x = ex - vw;
        } else if (ex - x >= vw) {
            vertical = false;
        } else {
            x = ex - vw;
        }
    }
    // A rectangle below the upper edge that fits the view is set against the lower edge. One that
    // starts above, or is too tall to fit, keeps y and shows its top.
    if (vertical && ey - y < vh && y >= sy) y = ey - vh;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= cw - vw) x = cw - vw;
    if (y >= ch - vh) y = ch - vh;
    animate_to(a, sx, sy, x, y);
}

// Arrives at the same offsets as Scroll_View_Area_Into_View, with each axis worked out on its own.
// A rectangle wholly in view causes no movement.
void Scroll_View_Area_To(int area, int x, int y, int x2, int y2) {
    SCROLLABLE_VIEW_AREA* a = va_area(area);
    if (!a) return;
    read_back(a);
    int vw = a->x2 - a->x1, vh = a->y2 - a->y1;
    x = std::max(x, 0);
    y = std::max(y, 0);
    x2 = std::min(x2, a->content_width);
    y2 = std::min(y2, a->content_height);
    int sx = a->scroll_x, sy = a->scroll_y;
    if (x >= sx && x2 <= sx + vw && y >= sy && y2 <= sy + vh) return;
    int tx = x2 - x < vw && x >= sx ? x2 - vw : x;
    // In a view 200 high at offset 100, a rectangle from 350 to 380 gives 180, which shows it at
    // the lower edge; one from 40 to 70 gives 40, its own top.
    int ty = y2 - y < vh && y >= sy ? y2 - vh : y;
    tx = std::min(std::max(tx, 0), a->content_width - vw);
    ty = std::min(std::max(ty, 0), a->content_height - vh);
    animate_to(a, sx, sy, tx, ty);
}

// Takes over a position the user has scrolled to, so that functions working on the recorded
// offsets see it.
void Update_View_Area_Geometry(int slot) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) read_back(a);
}
void Get_View_Area_Scroll_Offsets(int slot, int* x, int* y) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    int sx, sy;
    va_sheet_offsets(a, &sx, &sy);
    if (x) *x = sx;
    if (y) *y = sy;
}
void Get_View_Area_Origin(int slot, int* x, int* y) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    int x1, y1, x2, y2;
    va_screen_rect(a, &x1, &y1, &x2, &y2);
    if (x) *x = x1;
    if (y) *y = y1;
}
// The size is that of the visible part, with the slider strips already taken off at creation.
void Get_View_Area_Size(int slot, int* w, int* h) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    if (w) *w = a->x2 - a->x1;
    if (h) *h = a->y2 - a->y1;
}
void Get_View_Area_Visible_Size(int area, int* width, int* height) {
    Get_View_Area_Size(area, width, height);
}
// This is the extent the items have asked for, margins included, and 0 after clearing.
void Get_View_Area_Content_Size(int slot, int* w, int* h) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    if (w) *w = a->content_width;
    if (h) *h = a->content_height;
}

// ---- Clearing and removal ----------------------------------------------------------
void Clear_Scrollable_View_Area(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    // The user's scroll position lives in the sheet, so it is saved before the items go.
    // free_items keeps the offsets, and an area rebuilt and laid out again opens where it was
    // left.
    if (a->active) read_back(a);
    free_items(a);
}
void Clear_View_Area(int area) { Clear_Scrollable_View_Area(area); }

void Delete_Scrollable_View_Area(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    // Clearing has to come before the slot is marked free, because va_area would refuse a free
    // slot and the items would be lost. The sheet's member is not removed here.
    Clear_Scrollable_View_Area(slot);
    a->member = VIEW_AREA_FREE;
}
void Remove_View_Area(int area) { Delete_Scrollable_View_Area(area); }

// Removes the first marker with this number and everything after it. The content size stays as it
// was, since the list does not tell how much of it the removed items had asked for. Without such a
// marker nothing changes.
void Truncate_View_Area_At_Marker(int slot, int number) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return;
    VIEW_AREA_ITEM* before = nullptr;
    VIEW_AREA_ITEM* item = a->first;
    while (item && !(item->type == VA_MARKER && item->marker == number)) {
        before = item;
        item = item->next;
    }
    if (!item) return;
    while (item) {
        VIEW_AREA_ITEM* next = item->next;
        free_item(item);
        item = next;
    }
    if (before)
        before->next = nullptr;
    else
        a->first = nullptr;
    // When the marker was the first item, before is null and both ends of the list become null
    // together, which Append_View_Area_Item relies on.
    a->last = before;
}

// Meant for the end of all use of the areas: reserved slots are emptied like placed ones, and
// every handle becomes invalid.
void Release_All_View_Areas() {
    for (SCROLLABLE_VIEW_AREA& a : Scrollable_View_Areas) {
        if (a.member < 0) continue;
        if (a.active) read_back(&a);
        free_items(&a);
    }
    for (SCROLLABLE_VIEW_AREA& a : Scrollable_View_Areas) a.member = VIEW_AREA_FREE;
    // The spare stack is emptied last, because free_items has just pushed the items of all areas
    // onto it. Their texts and edit states are already gone, so the bare records remain to be
    // freed.
    while (VIEW_AREA_ITEM* item = g_spare_items) {
        g_spare_items = item->next;
        std::free(item);
    }
}

void Add_Edit_Field_to_View_Area(int area, int x, int y, int x2, int y2, char* buffer, int limit,
                                 PX_COLOR colour, PX_COLOR background, int frame, int* enable) {
    Add_View_Area_Edit_Field(area, x, y, x2, y2, buffer, limit, colour, background, frame,
                             enable);
}
