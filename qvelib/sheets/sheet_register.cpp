// Registers: rows of tabs over a page area, as in a card index. The sheet
// draws the page frame and the tabs and hides the page's members whenever
// the register is drawn; the client shows the members of the chosen page.
#include "sheet_int.h"

#include "qvemouse.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Registers are numbered by their place in the list, from 0. A number past the end runs off the
// list and gives null; a negative one skips the loop and is caught by the last line.
PS_REGISTER* register_at(PROP_SHEET* s, int number) {
    PS_REGISTER* r = static_cast<PS_REGISTER*>(s->registers);
    for (int i = 0; r && i < number; ++i) r = r->next;
    return number >= 0 ? r : nullptr;
}

int tab_position(const PS_REGISTER* r, const PS_REGISTER_TAB* t) {
    for (int i = 0; i < r->tabs; ++i)
        if (r->tab[i] == t) return i;
    return -1;
}

void put_back(const PS_REGISTER_TAB* t, int x1, int y1, int x2, int y2) {
    if (t->saved && x2 >= x1 && y2 >= y1) pxStRc(x1, y1, x2, y2, t->saved);
}

} // namespace

void PS_Free_Registers(PROP_SHEET* s) {
    PS_REGISTER* r = static_cast<PS_REGISTER*>(s->registers);
    while (r) {
        // The link is read before the record goes. Tab records are left alone here, and their reg
        // pointers must not be followed afterwards.
        PS_REGISTER* next = r->next;
        std::free(r);
        r = next;
    }
    s->registers = nullptr;
}

int Add_Register_to_PS(int x1, int y1, int x2, int y2, int tab_bottom) {
    PROP_SHEET* s = PS_Current();
    if (!s) return -1;
    PS_REGISTER* r = static_cast<PS_REGISTER*>(std::calloc(1, sizeof(PS_REGISTER)));
    if (!r) return -1;
    r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2, r->tab_bottom = tab_bottom;
    // The zeroed record selects tab 0, and -1 differs from that, so the first unforced draw is not
    // skipped as already done.
    r->drawn = -1;
    // The new register goes to the tail, so numbers handed out earlier stay valid. `at` points at
    // the link to fill, which makes an empty list no special case.
    int n = 0;
    PS_REGISTER** at = reinterpret_cast<PS_REGISTER**>(&s->registers);
    while (*at) at = &(*at)->next, ++n;
    *at = r;
    return n;
}

int Add_Member_to_Register(int reg, int x1, int x2, int activity, int code) {
    PROP_SHEET* s = PS_Current();
    PS_REGISTER* r = s ? register_at(s, reg) : nullptr;
    if (!r) {
        std::printf("Add_Member_to_Register: Register-Id not defined\n");
        return -1;
    }
    if (r->tabs >= PS_MAX_TABS) {
        std::printf("Add_Member_to_Register: Maximum of Registers =%d\n", PS_MAX_TABS);
        return -1;
    }
    x1 = std::max(x1, r->x1), x2 = std::min(x2, r->x2);
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_REGISTER_TAB* t = static_cast<PS_REGISTER_TAB*>(std::calloc(1, sizeof(PS_REGISTER_TAB)));
    if (!t) return -1;
    t->x1 = x1, t->x2 = x2, t->reg = r;
    int bytes = 0;
    // The tab's face is copied from the screen here, so its label must be drawn before this call.
    // The inset leaves out the borders: a tab from 100 to 180 with y1 50 and tab_bottom 70 saves
    // 102, 52 to 178, 67.
    int sx1 = x1 + 2, sy1 = r->y1 + 2, sx2 = x2 - 2, sy2 = r->tab_bottom - 3;
    if (sx2 >= sx1 && sy2 >= sy1 && pxQSvR(sx1, sy1, sx2, sy2, nullptr, &bytes) == 0) {
        t->saved = std::malloc(size_t(bytes));
        if (t->saved && pxSvRc(sx1, sy1, sx2, sy2, t->saved) != 0) {
            std::free(t->saved);
            t->saved = nullptr;
        }
    }
    // The place in this array is what `selected` counts, so tabs are numbered in the order of
    // adding.
    r->tab[r->tabs++] = t;
    *m = PS_MEMBER{};
    m->x1 = x1, m->y1 = r->y1, m->x2 = x2, m->y2 = r->tab_bottom;
    m->type = PS_TAB;
    m->return_code = code;
    m->activity = m->initial_activity = activity;
    m->padded = 1;
    m->data = t;
    ++PS_Member_Count;
    return index;
}

void Draw_Register_of_PS(PS_MEMBER* tab, int force) {
    PROP_SHEET* s = PS_Current();
    if (!s || !tab || tab->type != PS_TAB || !tab->data) return;
    PS_REGISTER* r = static_cast<PS_REGISTER_TAB*>(tab->data)->reg;
    // Unforced, a page already on the screen is not drawn again, which also keeps the members the
    // client has shown there from being hidden.
    if (!r || (!force && r->drawn == r->selected)) return;
    int dx = s->total_dx, dy = s->total_dy;
    int X1 = r->x1 + dx, X2 = r->x2 + dx, Y1 = r->y1 + dy, Y2 = r->y2 + dy;
    int T = r->tab_bottom + dy;
    PS_Keep_Fg keep;
    msHdCu();
    PS_Box(1, X1 - 2, Y1 - 2, X2 + 2, Y2 + 2);
    PS_Line(2, X1 - 2, T - 2, X1 - 2, Y2 + 2);
    PS_Line(2, X1 - 2, T - 2, X2 + 2, T - 2);
    PS_Line(4, X1 - 1, T - 1, X1 - 1, Y2 + 1);
    PS_Line(4, X1 - 1, T - 1, X2 + 1, T - 1);
    PS_Line(3, X2 + 2, T - 2, X2 + 2, Y2 + 2);
    PS_Line(3, X1 - 2, Y2 + 2, X2 + 2, Y2 + 2);
    PS_Line(6, X2 + 1, T - 1, X2 + 1, Y2 + 1);
    PS_Line(6, X1 - 1, Y2 + 1, X2 + 1, Y2 + 1);
    for (int i = 0; i < r->tabs; ++i) {
        // The selected tab reaches two pixels further to the left, right and top and can overlap
        // its neighbours, so it is drawn last.
        if (i == r->selected) continue;
        const PS_REGISTER_TAB* t = r->tab[i];
        int tx1 = t->x1 + dx, tx2 = t->x2 + dx;
        PS_Line(2, tx1 + 2, Y1, tx2 - 2, Y1);
        PS_Line(2, tx1, Y1 + 2, tx1, T - 3);
        PS_Line(2, tx1 + 1, Y1 + 1, tx1 + 1, Y1 + 1);
        PS_Line(4, tx1 + 2, Y1 + 1, tx2 - 2, Y1 + 1);
        PS_Line(4, tx1 + 1, Y1 + 2, tx1 + 1, T - 3);
        PS_Line(3, tx2, Y1 + 2, tx2, T - 3);
        PS_Line(3, tx2 - 1, Y1 + 1, tx2 - 1, Y1 + 1);
        PS_Line(6, tx2 - 1, Y1 + 2, tx2 - 1, T - 3);
        put_back(t, tx1 + 2, Y1 + 2, tx2 - 2, T - 3);
    }
    if (r->selected >= 0 && r->selected < r->tabs) {
        const PS_REGISTER_TAB* t = r->tab[r->selected];
        int tx1 = t->x1 + dx, tx2 = t->x2 + dx;
        PS_Line(2, tx1, Y1 - 2, tx2, Y1 - 2);
        PS_Line(2, tx1 - 2, Y1, tx1 - 2, T - 3);
        PS_Line(2, tx1 - 1, Y1 - 1, tx1 - 1, Y1 - 1);
        PS_Line(4, tx1, Y1 - 1, tx2, Y1 - 1);
        PS_Line(4, tx1 - 1, Y1, tx1 - 1, T - 3);
        PS_Line(3, tx2 + 2, Y1, tx2 + 2, T - 2);
        PS_Line(3, tx2 + 1, Y1 - 1, tx2 + 1, Y1 - 1);
        PS_Line(6, tx2 + 1, Y1, tx2 + 1, T - 2);
        // Both lines of the page's upper border are painted over in the colour of the face, so
        // that the tab opens onto its page.
        PS_Line(1, tx1, T - 2, tx2, T - 2);
        PS_Line(1, tx1, T - 1, tx2, T - 1);
        // Same size as on a tab in the back but two rows higher, so the label rises with the tab.
        put_back(t, tx1 + 2, Y1, tx2 - 2, T - 5);
    }
    r->drawn = r->selected;
    msShCu();
    // The page's members are hidden; the client shows those of the page.
    for (int i = 0; i < s->capacity && s->members; ++i) {
        PS_MEMBER& m = s->members[i];
        // The upper-left corner alone decides. Tabs start at the register's upper edge, above the
        // page, and stay active; initial_activity is kept.
        if (m.x1 >= X1 && m.x1 <= X2 && m.y1 >= T && m.y1 <= Y2) m.activity = 0;
    }
}

void Set_Selected_Register_Member(int index) {
    PS_MEMBER* m = PS_Added_Member(index);
    PS_REGISTER_TAB* t = m && m->type == PS_TAB ? static_cast<PS_REGISTER_TAB*>(m->data) : nullptr;
    int pos = t && t->reg ? tab_position(t->reg, t) : -1;
    if (pos < 0) {
        std::printf("Set_Selected_Register_Member: Mission impossibel\n");
        return;
    }
    t->reg->selected = pos;
    if (PS_Current()->activated) Draw_Register_of_PS(m, 0);
}

// The edit loop's click on a tab.
void PS_Click_Tab(PS_MEMBER* m) {
    PS_REGISTER_TAB* t = m && m->type == PS_TAB ? static_cast<PS_REGISTER_TAB*>(m->data) : nullptr;
    int pos = t && t->reg ? tab_position(t->reg, t) : -1;
    if (pos < 0) return;
    t->reg->selected = pos;
    Draw_Register_of_PS(m, 0);
    pxFlsh();
    // Waiting for the release keeps a held button from counting as another click.
    PS_Wait_Left_Up();
}
