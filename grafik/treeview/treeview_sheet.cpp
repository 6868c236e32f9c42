// A tree view as members of the current property sheet: a scrollable area
// whose draw call-back draws the lines, and the sliders the layout chose.
// Activation and switching, redrawing and reshaping, activity, scrolling,
// clicks on labels and boxes with the element event function, and the
// selection.
#include "treeview_int.h"

#include "qvemouse.h"
#include "qvepx.h"

#include <algorithm>
#include <cstdlib>

// Ties a tree view's geometry to a scrollable area and its sliders. Activation lays the tree out,
// adds the members and marks the view as shown; nearly all later work needs that mark. The
// geometry counts in columns and lines from 1, the scroll area in pixels from 0, so positions are
// converted both ways. Clicks enter through updateTreeView, which finds the element and passes it
// to the event function, whose result code selects what is laid out and redrawn. Scrolling reaches
// TreeView_Draw_Fct instead, which moves pixels where it can.
TREEVIEW_ELEMENT* TreeViewElementPick = nullptr;

namespace {

// Slots in the view's members array, which are also the offsets added to button_base. A slot
// holding a negative value has no member in the sheet, so uses of a slot test for >= 0 first.
constexpr int kSlotH = 0, kSlotV = 3, kSlotArea = 7;

// While set, the area's draw call-back draws nothing: the view draws the
// lines itself after changing the area.
int g_suppress_draw = 0;

// Puts back the value found rather than 0, so an inner scope ending does not switch drawing on
// again for an outer one.
struct SuppressDraw {
    int saved;
    SuppressDraw() : saved(g_suppress_draw) { g_suppress_draw = 1; }
    ~SuppressDraw() { g_suppress_draw = saved; }
};

// The box itself plus one column or line for each step the window can move. With a box 200 pixels
// high, a pitch of 16 and a last first line of 5, the height is 200 + 4 * 16 = 264, leaving 64
// pixels to scroll.
void virtual_size(const TREEVIEW* v, int* w, int* h) {
    const TREEVIEW_GEOMETRY& g = v->geo;
    *w = (g.list_box[2] - g.list_box[0] + 1) + g.column_width * (g.content_columns - g.columns_fit);
    *h = (g.list_box[3] - g.list_box[1] + 1) + g.line_pitch * (g.last_first_line - 1);
}

// The result is 0 for a view switched off, -1 when the window has no other column to go to, and 1
// when there is something to scroll.
int h_slider_activity(const TREEVIEW* v) {
    if (v->geo.flags & TVA_OFF) return 0;
    return v->geo.min_first_column < v->geo.last_first_column ? 1 : -1;
}
int v_slider_activity(const TREEVIEW* v) {
    if (v->geo.flags & TVA_OFF) return 0;
    return v->geo.last_first_line < 2 ? -1 : 1;
}

void scroll_origin(const TREEVIEW* v, int* x, int* y) {
    *x = (v->geo.first_column - v->geo.min_first_column) * v->geo.column_width;
    *y = (v->geo.first_line - 1) * v->geo.line_pitch;
}

void draw_lines(TREEVIEW* v, int from, int to) {
    const TREEVIEW_GEOMETRY& g = v->geo;
    drawTreeViewLines(v, g.origin_x, g.origin_y, g.first_column, g.first_line, from, to);
}

// One line, when it is in the window.
void draw_line(TREEVIEW* v, int line) {
    const TREEVIEW_GEOMETRY& g = v->geo;
    // Also drops position 0, which stands for no selected line, since first_line starts at 1.
    // Callers can therefore pass a selection position unchecked.
    if (line < g.first_line || line > g.first_line + g.lines_fit - 1) return;
    draw_lines(v, line, line);
}

// The lines from .. to after a layout, with the scroll area and the sliders
// brought in line first.
void redraw_range(TREEVIEW* v, int from, int to) {
    TREEVIEW_GEOMETRY& g = v->geo;
    // A layout can leave the old first line or column beyond the new limits. Clamping comes before
    // scroll_origin, which turns these values into pixels. std::clamp needs the lower limit not to
    // exceed the upper one.
    g.first_column = std::clamp(g.first_column, g.min_first_column, g.last_first_column);
    g.first_line = std::clamp(g.first_line, 1, g.last_first_line);
    if (int area = v->members[kSlotArea]; area >= 0) {
        SuppressDraw quiet;
        int w, h, x, y;
        virtual_size(v, &w, &h);
        Resize_Origin_of_Scrollable_Area_PS(area, w, h);
        scroll_origin(v, &x, &y);
        Set_Scrollable_Area_PS(area, x, y);
        Refresh_Scrollable_Area_PS(area);
    }
    if (v->members[kSlotH] >= 0) Change_Activity_PS(v->members[kSlotH], h_slider_activity(v));
    if (v->members[kSlotV] >= 0) Change_Activity_PS(v->members[kSlotV], v_slider_activity(v));
    draw_lines(v, from, to);
}

// Lays a shown view out again: origin, first line and column and the
// slider decisions stay (the sliders are members of the sheet already).
void relayout(TREEVIEW* v) {
    // The layout overwrites geo, so the old one is copied first. The slider choice is forced by
    // passing exactly one of the slider and no-slider flags for each direction.
    TREEVIEW_GEOMETRY old = v->geo;
    TREEVIEW_AREA a = v->area;
    a.first_line = old.first_line;
    a.first_column = old.first_column;
    a.flags &= ~(TVA_NO_HSLIDER | TVA_NO_VSLIDER | TVA_HSLIDER | TVA_VSLIDER);
    a.flags |= (old.flags & TVA_HSLIDER) ? TVA_HSLIDER : TVA_NO_HSLIDER;
    a.flags |= (old.flags & TVA_VSLIDER) ? TVA_VSLIDER : TVA_NO_VSLIDER;
    layoutTreeView(v, &a, &v->geo, v->needs);
    TREEVIEW_GEOMETRY& g = v->geo;
    // The no-slider flags forced above were only meant for this layout call; geo gets back the
    // ones the caller's area really asked for.
    g.flags = (g.flags & ~(TVA_NO_HSLIDER | TVA_NO_VSLIDER)) |
              (v->area.flags & (TVA_NO_HSLIDER | TVA_NO_VSLIDER));
    g.origin_x = old.origin_x;
    g.origin_y = old.origin_y;
}

// The same, keeping the last first line when it would shrink while the
// table ends above the window's bottom, and the first line as it was.
void relayout_keep_window(TREEVIEW* v) {
    TREEVIEW_GEOMETRY old = v->geo;
    relayout(v);
    TREEVIEW_GEOMETRY& g = v->geo;
    if (g.last_first_line < old.last_first_line &&
        v->visible_count < old.first_line + g.lines_fit - 1)
        g.last_first_line = old.last_first_line;
    g.first_line = old.first_line;
    g.first_column = old.first_column;
}

// Redraws a shown view after its tree, its rectangle or its flags changed.
void reshape(TREEVIEW* v, const TREEVIEW_RECT* rect) {
    if (rect) {
        TREEVIEW_AREA& a = v->area;
        a.x1 = rect->x1, a.y1 = rect->y1, a.x2 = rect->x2, a.y2 = rect->y2;
        // Only these three flags are taken from the rectangle; the other area flags keep the
        // values given at activation.
        const int32_t kept = TVA_SMALL_FONT | TVA_OFF | TVA_INACTIVE;
        a.flags = (a.flags & ~kept) | (rect->flags & kept);
    }
    relayout(v);
    const TREEVIEW_GEOMETRY& g = v->geo;
    bool off = g.flags & TVA_OFF;
    if (!off) drawTreeViewFrame(v);
    if (int area = v->members[kSlotArea]; area >= 0) {
        // The reshaped area would otherwise draw through the call-back with a size and position
        // that redraw_range has yet to bring in line.
        SuppressDraw quiet;
        const int32_t* b = g.list_box;
        Reshape_Scrollable_Area_PS(area, b[0] + 2, b[1] + 2, b[2] - 2, b[3] - 2, 4, g.line_pitch, 4,
                                   g.column_width);
        Change_Activity_PS(area, off ? 0 : 1);
    }
    redraw_range(v, 0, 0);
    pxFlsh();
}

// Saves the foreground colour and sets it again at the end of the scope.
struct KeepColour {
    int fg;
    KeepColour() { pxQFgc(&fg); }
    ~KeepColour() { pxFgc(fg); }
};

void wait_left_up() {
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    // Waits only while the button is down, so a second call after the event function costs nothing
    // if the button is already up.
    if (M_LEFT) GetQVEMessage(QVE_LEFT_UP, &rec);
}

// The lines an event result asks to redraw (0, 0: all).
void result_range(const TREEVIEW* v, int result, int line, bool box, int* from, int* to) {
    const TREEVIEW_GEOMETRY& g = v->geo;
    *from = *to = 0;
    if (result == 0 || (result == -4 && !box))
        *from = *to = line;
    else if (result > 0)
        *from = line, *to = line + result - 1;
    else if (result == -2)
        *from = g.first_line, *to = line;
    else if (result == -3)
        *from = line, *to = g.first_line + g.lines_fit - 1;
}

TREEVIEW_EVENT_FCT event_fct(const TREEVIEW* v) {
    return v->area.event_fct ? v->area.event_fct : Default_TreeView_Check_Event_Fct;
}

// Returns the line counted from 1, or 0 when the element is not in the table, for instance below a
// closed branch. Only pointers are compared; e is not dereferenced.
int find_line(const TREEVIEW* v, const TREEVIEW_ELEMENT* e) {
    if (!e || !v->table) return 0;
    for (int j = 0; j < v->visible_count; ++j)
        if (v->table[j] == e) return j + 1;
    return 0;
}

// fc and fl are the window as the scroll area has it now, which may differ from geo, so drawing
// uses them directly.
void click_label(TREEVIEW* v, TREEVIEW_ELEMENT* e, int line, int fc, int fl) {
    TREEVIEW_GEOMETRY& g = v->geo;
    // The pressed mark exists for one drawing only and is gone before the event function sees the
    // item.
    e->item->flags |= TV_PRESSED;
    drawTreeViewLines(v, g.origin_x, g.origin_y, fc, fl, line, line);
    e->item->flags &= ~TV_PRESSED;
    int event = 1;
    // Bit 0x4000 marks a double click and is added to the event number: 1 for a label, 2 for a
    // box.
    if ((v->area.flags & TVA_DOUBLE_CLICKS) && Wait_For_DoubleClick()) event = 0x4001;
    wait_left_up();
    int r = event_fct(v)(v, e, event, v->area.event_data);
    if (r == -4) {
        TreeViewElementPick = e;
        drawTreeViewLines(v, g.origin_x, g.origin_y, fc, fl, line, line);
    } else if (r == -5) {
        // Result -5 means the tree itself changed: counts are rebuilt before the layout uses them,
        // and geo takes the current window so that reshape keeps it. The element is not touched
        // after this.
        tv_recount(v);
        g.first_column = fc, g.first_line = fl;
        reshape(v, nullptr);
    } else {
        int from, to;
        result_range(v, r, line, false, &from, &to);
        drawTreeViewLines(v, g.origin_x, g.origin_y, fc, fl, from, to);
    }
    wait_left_up();
}

void click_box(TREEVIEW* v, TREEVIEW_ELEMENT* e, int line, int fc, int fl) {
    int event = 2;
    if ((v->area.flags & TVA_DOUBLE_CLICKS) && Wait_For_DoubleClick()) event = 0x4002;
    wait_left_up();
    int r = event_fct(v)(v, e, event, v->area.event_data);
    // Result 0 means nothing was opened or closed, so there is neither a layout nor a redraw.
    if (r == 0) {
        wait_left_up();
        return;
    }
    TREEVIEW_GEOMETRY& g = v->geo;
    // relayout_keep_window preserves the window it finds in geo, so the current scroll position
    // must be stored there first.
    g.first_line = fl, g.first_column = fc;
    relayout_keep_window(v);
    int n = noOfTreeViewElementChildren(e);
    int row = line - fl;
    if ((e->item->flags & TV_OPEN) && row + n >= g.lines_fit) {
        g.first_line = std::min(line, line + n + 1 - g.lines_fit);
        redraw_range(v, 0, 0);
    } else {
        int from, to;
        result_range(v, r, line, true, &from, &to);
        redraw_range(v, from, to);
    }
    wait_left_up();
}

} // namespace

// ---- in and out of the sheet -----------------------------------------------------------

int activateTreeView(TREEVIEW* view, const TREEVIEW_AREA* area) {
    // Refuses a null area and a view that is already shown, because a view has room for only one
    // set of members.
    if (!tv_valid(view) || tv_shown(view) || !area) return 0;
    view->area = *area;
    tv_init_colours();
    tv_init_fonts();
    layoutTreeView(view, &view->area, &view->geo, view->needs);
    // Marks the slots as empty, so sliders that are not added below are skipped later.
    for (int32_t& m : view->members)
        m = -1;
    const TREEVIEW_GEOMETRY& g = view->geo;
    bool off = g.flags & TVA_OFF;
    if (!off) drawTreeViewFrame(view);
    int w, h;
    virtual_size(view, &w, &h);
    const int32_t* b = g.list_box;
    int base = view->area.button_base;
    // The sheet gets the view's address as call-back data, so the view must stay at that address
    // while the area can still call back.
    int a = Add_Scrollable_Area_to_PS(b[0] + 2, b[1] + 2, b[2] - 2, b[3] - 2, off ? 0 : 1,
                                      base + kSlotArea, w, h, TreeView_Draw_Fct,
                                      reinterpret_cast<intptr_t>(view), 1);
    view->members[kSlotArea] = a;
    if (a >= 0) {
        if (g.flags & TVA_HSLIDER)
            view->members[kSlotH] =
                Add_HSlider_to_Scrollable_Area(a, 4, g.column_width, h_slider_activity(view), 0);
        if (g.flags & TVA_VSLIDER)
            view->members[kSlotV] =
                Add_VSlider_to_Scrollable_Area(a, 4, g.line_pitch, v_slider_activity(view), 0);
        int x, y;
        scroll_origin(view, &x, &y);
        Set_Scrollable_Area_PS(a, x, y);
    }
    draw_lines(view, 0, 0);
    // Set only now: until then TreeView_Draw_Fct returns at once, so adding and positioning the
    // members draws no lines. The selection is resolved afterwards because that needs a shown
    // view, and its line is then drawn once more with the position known.
    view->state |= TV_SHOWN;
    if (resolveTreeViewSelection(view, 0) != 0 && view->selected_position > 0)
        draw_line(view, view->selected_position);
    return 1;
}

// Only clears the mark. The sheet's members are left alone, and the call-back draws nothing for
// this view from then on.
int deactivateTreeView(TREEVIEW* view) {
    if (!tv_shown(view)) return 0;
    view->state &= ~TV_SHOWN;
    return 1;
}

// The other view takes over the place, area settings and sheet members of the shown one; its own
// area settings are overwritten.
int switchTreeView(TREEVIEW* view, TREEVIEW* other) {
    if (!tv_shown(view) || !tv_valid(other) || tv_shown(other)) return 0;
    other->area = view->area;
    std::copy(std::begin(view->needs), std::end(view->needs), other->needs);
    // relayout reads the slider decisions, origin and first line from the old geometry, so it must
    // be copied before reshape lays out the other tree.
    other->geo = view->geo;
    std::copy(std::begin(view->members), std::end(view->members), other->members);
    view->state &= ~TV_SHOWN;
    other->state |= TV_SHOWN;
    // From here the area's call-back gets the other view; with the old one it would draw nothing,
    // as that is no longer marked as shown.
    if (other->members[kSlotArea] >= 0)
        Drawfunc_Of_Scrollable_Area_PS(other->members[kSlotArea], TreeView_Draw_Fct,
                                       reinterpret_cast<intptr_t>(other), 1);
    reshape(other, nullptr);
    return 1;
}

int getTreeViewButton(const TREEVIEW* view, int member) {
    // A negative index is refused because it would match an empty slot, which holds -1.
    if (!tv_shown(view) || member < 0) return -1;
    for (int k = 0; k < TREEVIEW_MEMBERS; ++k)
        if (view->members[k] == member) return view->area.button_base + k;
    return -1;
}

// ---- redrawing and shape ---------------------------------------------------------------

void redrawTreeView(TREEVIEW* view) {
    if (tv_shown(view)) reshape(view, nullptr);
}

void redrawTreeViewEx(TREEVIEW* view, const TREEVIEW_RECT* rect) {
    if (tv_shown(view)) reshape(view, rect);
}

int setTreeViewActivity(TREEVIEW* view, int activity) {
    if (!tv_shown(view)) return 0;
    TREEVIEW_AREA& a = view->area;
    // Both flags are cleared first, so off and inactive never stand together and
    // getTreeViewActivity can read the state back.
    a.flags &= ~(TVA_OFF | TVA_INACTIVE);
    if (activity == 0)
        a.flags |= TVA_OFF;
    else if (activity == -1)
        a.flags |= TVA_INACTIVE;
    reshape(view, nullptr);
    if (activity == 0) {
        // After the sheet has given the switched-off members its own
        // background: the whole rectangle in the frame colour.
        KeepColour keep;
        pxFgc(tv_colour(5));
        const TREEVIEW_GEOMETRY& g = view->geo;
        pxRect(a.x1 + g.origin_x, a.y1 + g.origin_y, a.x2 + g.origin_x, a.y2 + g.origin_y);
        pxFlsh();
    }
    return 1;
}

int getTreeViewActivity(const TREEVIEW* view) {
    if (!tv_shown(view)) return 1;
    if (view->area.flags & TVA_OFF) return 0;
    if (view->area.flags & TVA_INACTIVE) return -1;
    return 1;
}

int scrollTreeView(TREEVIEW* view, int, int, int first_column, int first_line) {
    if (!tv_shown(view)) return 0;
    int area = view->members[kSlotArea];
    if (area < 0) return 1;
    const TREEVIEW_GEOMETRY& g = view->geo;
    // No limits are applied here; TreeView_Draw_Fct clamps the line and column it derives from the
    // pixels.
    Set_Scrollable_Area_PS(area, (first_column - g.min_first_column) * g.column_width,
                           (first_line - 1) * g.line_pitch);
    Refresh_Scrollable_Area_PS(area);
    return 1;
}

int TreeView_Draw_Fct(int redraw_all, int scroll_x, int scroll_y, int area_x, int area_y, int, int,
                      intptr_t data) {
    auto* v = reinterpret_cast<TREEVIEW*>(data);
    if (g_suppress_draw || !tv_shown(v) || (v->geo.flags & TVA_OFF)) return 0;
    TREEVIEW_GEOMETRY& g = v->geo;
    int fc = std::min(g.min_first_column + scroll_x / g.column_width, g.last_first_column);
    int fl = std::max(std::min(scroll_y / g.line_pitch + 1, g.last_first_line), 1);
    // The area was placed 2 pixels inside the list box, so taking that off its corner gives the
    // origin of the sheet.
    int ox = area_x - (g.list_box[0] + 2), oy = area_y - (g.list_box[1] + 2);
    int old_fc = g.first_column, old_fl = g.first_line;
    bool moved = ox != g.origin_x || oy != g.origin_y;
    // A drawing the sheet asks for (first drawing, refresh) draws
    // everything; a scroll only when the window moved.
    if (!redraw_all && !moved && fc == old_fc && fl == old_fl) return 0;
    if (redraw_all || moved || fc != old_fc) {
        drawTreeViewLines(v, ox, oy, fc, fl, 0, 0);
        return 0;
    }
    int k = old_fl - fl;
    // No old line is still in the window, so there are no pixels to reuse.
    if (std::abs(k) >= g.lines_fit) {
        drawTreeViewLines(v, ox, oy, fc, fl, 0, 0);
        return 0;
    }
    // Whole lines: the pixels still visible move, only the new lines are
    // drawn.
    int keep = pxBuff(-1);
    int x0 = ox + g.list[0] - 1, y0 = oy + g.list[1] - 2;
    int x1 = ox + g.list[2] + 1, y1 = oy + g.list[3] + 2;
    int d = k * g.line_pitch;
    if (k > 0)
        pxMove(x0, y0, x1, y1 - d, 0, d);
    else
        pxMove(x0, y0 - d, x1, y1, 0, d);
    if (k > 0)
        drawTreeViewLines(v, ox, oy, fc, fl, fl, old_fl - 1);
    else
        drawTreeViewLines(v, ox, oy, fc, fl, old_fl + g.lines_fit, fl + g.lines_fit - 1);
    pxBuff(keep);
    pxFlsh();
    return 0;
}

// ---- events ----------------------------------------------------------------------------

int updateTreeView(TREEVIEW* view, int origin_x, int origin_y, int button) {
    if (!tv_shown(view)) return 0;
    TREEVIEW_GEOMETRY& g = view->geo;
    g.origin_x = origin_x, g.origin_y = origin_y;
    // Where the scroll area stands now.
    int fc = g.first_column, fl = g.first_line;
    // The sliders may have moved the area since the last drawing, so the hit test uses its present
    // position instead of geo.
    if (int area = view->members[kSlotArea]; area >= 0) {
        int sx = 0, sy = 0;
        Inquire_Scrollable_Area_PS(area, &sx, &sy);
        fc = g.min_first_column + sx / g.column_width;
        fl = sy / g.line_pitch + 1;
    }
    if (button == view->area.button_base + kSlotArea) {
        // Cleared for each click in the area, so a non-null value afterwards comes from this
        // click.
        TreeViewElementPick = nullptr;
        if (g.flags & TVA_OFF) return 1;
        int mx = M_XPOS, my = M_YPOS;
        int x0 = origin_x + g.list[0] + (1 - fc) * g.column_width;
        int y0 = origin_y + g.list[1] + (1 - fl) * g.line_pitch;
        int last = std::min(fl + g.lines_fit - 1, view->visible_count);
        for (int line = std::max(fl, 1); line <= last && view->table; ++line) {
            TREEVIEW_ELEMENT* e = view->table[line - 1];
            int cy = y0 + (e->label[1] + e->label[3]) / 2;
            // The label is tested before the box and reaches one column further left, so it wins
            // where both match. The loop ends at the first hit, because the handler may have
            // rebuilt the table.
            if (mx >= x0 + e->label[0] - g.column_width && mx <= x0 + e->label[2] &&
                std::abs(my - cy) <= g.hit_tolerance) {
                click_label(view, e, line, fc, fl);
                return 1;
            }
            if (e->first_child && mx >= x0 + e->box[0] && mx <= x0 + e->box[2] &&
                my >= y0 + e->box[1] && my <= y0 + e->box[3]) {
                click_box(view, e, line, fc, fl);
                return 1;
            }
        }
    }
    // Reached when no element was hit or another button was reported: the lines are redrawn only
    // if the window has moved away from what geo holds.
    fc = std::clamp(fc, g.min_first_column, g.last_first_column);
    fl = std::clamp(fl, 1, g.last_first_line);
    if (fc != g.first_column || fl != g.first_line)
        drawTreeViewLines(view, origin_x, origin_y, fc, fl, 0, 0);
    return 1;
}

int Default_TreeView_Check_Event_Fct(TREEVIEW* view, TREEVIEW_ELEMENT* element, int event, void*) {
    if (!element) return 0;
    if (event & 0x1) {
        // Without check boxes, or on a double click, a label click picks the element instead of
        // toggling it.
        if ((view && (view->geo.flags & TVA_NO_CHECKS)) || (event & 0x4000)) {
            TREEVIEW_PICK_FCT pick = view ? view->area.pick_fct : nullptr;
            return pick ? pick(view, element, view->area.pick_data) : -4;
        }
        tv_toggle_check(element);
        // A toggle below a parent can change marks further up, so everything is redrawn. A root
        // affects only the lines from its own down, and a root without children just its own line.
        if (element->parent) return -1;
        return element->first_child ? -3 : 1;
    }
    if (event & 0x2) {
        // The new state is worked out once from the clicked element, so a double click gives the
        // whole subtree that same state instead of inverting each branch.
        int32_t open = (element->item->flags ^ TV_OPEN) & TV_OPEN;
        tv_set_flags(element, (element->item->flags & ~TV_OPEN) | open);
        if ((event & 0x4000) && view)
            tv_walk(element, view->depth, [&](TREEVIEW_ELEMENT* x, int) {
                tv_set_flags(x, (x->item->flags & ~TV_OPEN) | open);
                return true;
            });
        return -3;
    }
    return 0;
}

int Default_TreeView_Check_Pick_Fct(TREEVIEW*, TREEVIEW_ELEMENT*, void*) {
    return -4;
}

// ---- selection -------------------------------------------------------------------------

int resolveTreeViewSelection(TREEVIEW* view, int open_branches) {
    if (!view) return 0;
    view->selected_position = 0;
    if (!view->selected_item || !tv_shown(view)) return 1;
    if (!(view->area.flags & TVA_WHOLE_TREE)) {
        int n = view->visible_count;
        if (n <= 0 || !view->table) return 1;
        int start = find_line(view, view->selected_element);
        if (start == 0) start = 1;
        for (int k = 0; k < n; ++k) {
            // Goes round the table once from the last selected element, so that one is preferred
            // when several elements share an item. With 5 lines and start 4 the order is 4, 5, 1,
            // 2, 3.
            int line = (start - 1 + k) % n + 1;
            if (view->table[line - 1]->item == view->selected_item) {
                view->selected_element = view->table[line - 1];
                view->selected_position = line;
                break;
            }
        }
        return 1;
    }
    TREEVIEW_ELEMENT* found = searchTreeViewElement(
        view, view->selected_element,
        [](TREEVIEW_ELEMENT* e, void* item) { return int(e->item == item); }, view->selected_item);
    view->selected_element = found;
    if (!found) return 1;
    bool opened = false;
    // Only the ancestors are opened; the found element keeps its own state.
    if (open_branches)
        for (TREEVIEW_ELEMENT* p = found->parent; p; p = p->parent)
            if (!(p->item->flags & TV_OPEN)) {
                tv_set_flags(p, p->item->flags | TV_OPEN);
                opened = true;
            }
    // The table must be rebuilt before find_line, as the element may have had no line until now.
    if (opened) relayout_keep_window(view);
    view->selected_element = found;
    view->selected_position = find_line(view, found);
    return opened ? -1 : 1;
}

int setTreeViewSelection(TREEVIEW* view, const TREEVIEW_SELECTION* selection) {
    if (!tv_valid(view) || !selection) return 0;
    // The old line is remembered so that it can be drawn again without its selection.
    int old = view->selected_position;
    view->selected_item = selection->item;
    view->selected_element = selection->element;
    view->selected_position = selection->position;
    if (!tv_shown(view)) {
        // Positions count only for a shown view; activateTreeView resolves the item later.
        view->selected_position = 0;
        return 1;
    }
    if (!view->selected_item) {
        view->selected_position = 0;
        draw_line(view, old);
        return 1;
    }
    // Opened branches shift the lines, so the old number no longer fits and the whole window is
    // drawn; otherwise two lines are enough.
    if (resolveTreeViewSelection(view, 1) == -1) {
        redraw_range(view, 0, 0);
    } else {
        draw_line(view, old);
        draw_line(view, view->selected_position);
    }
    return 1;
}

int getTreeViewSelection(const TREEVIEW* view, TREEVIEW_SELECTION* selection) {
    if (!selection) return 0;
    if (!tv_valid(view)) {
        // For an invalid view only the item is cleared; the other two fields keep what the caller
        // had in them.
        selection->item = nullptr;
        return 0;
    }
    *selection =
        TREEVIEW_SELECTION{view->selected_item, view->selected_element, view->selected_position};
    return 1;
}

int clearTreeViewSelection(TREEVIEW* view) {
    if (!tv_valid(view)) return 0;
    int old = view->selected_position;
    view->selected_item = nullptr;
    view->selected_element = nullptr;
    view->selected_position = 0;
    if (tv_shown(view)) draw_line(view, old);
    return 1;
}

// Unlike clearing, this keeps item and element, so resolveTreeViewSelection can find the line
// again.
int deactivateTreeViewSelection(TREEVIEW* view) {
    if (!tv_valid(view)) return 0;
    int old = view->selected_position;
    view->selected_position = 0;
    if (tv_shown(view)) draw_line(view, old);
    return 1;
}

int showTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* element, int mode) {
    if (!tv_valid(view) || !element) return 0;
    TREEVIEW_SELECTION before{view->selected_item, view->selected_element, view->selected_position};
    view->selected_item = element->item;
    view->selected_element = element;
    view->selected_position = 0;
    // Returns 0 here, yet the element stays stored as the selection, whatever the mode.
    if (!tv_shown(view)) return 0;
    // The whole tree, whatever the area says.
    int32_t flags = view->area.flags;
    // Set for the search only and put back right after, so the resolver can find elements below
    // closed branches.
    view->area.flags |= TVA_WHOLE_TREE;
    int r = resolveTreeViewSelection(view, 1);
    view->area.flags = flags;
    if (r == -1) {
        redraw_range(view, 0, 0);
    } else {
        draw_line(view, before.position);
        draw_line(view, view->selected_position);
    }
    int pos = view->selected_position;
    const TREEVIEW_GEOMETRY& g = view->geo;
    // Scrolls only if the line is outside the window, asking for it as the first line.
    if (pos > 0 && (pos < g.first_line || pos > g.first_line + g.lines_fit - 1))
        scrollTreeView(view, 0, 0, g.first_column, pos);
    if (mode == 0) {
        // The previous selection comes back; its line is found again in
        // the table as it is now, and both lines show what the view holds.
        view->selected_item = before.item;
        view->selected_element = before.element;
        // Opened branches may have shifted the old line, so its number is looked up anew. The
        // previous element is dereferenced here and must still exist.
        view->selected_position =
            before.item && before.element && before.element->item == before.item
                ? find_line(view, before.element)
                : 0;
        draw_line(view, pos);
        draw_line(view, view->selected_position);
    }
    return pos > 0 ? 1 : 0;
}
