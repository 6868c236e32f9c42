// The sheets' layout check: watches the texts the pixel layer draws while a
// sheet is open, keeps those still on the screen with the sheet and the
// member they belong to, and reports what leaves its place or overlaps
// something else (qvelayoutcheck.h).
#include "qvelayoutcheck.h"

#include "px_watch.h"
#include "qvefont.h"
#include "screen_int.h"
#include "sheet_int.h"

#include "plat/env.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

bool PS_Layout_Checking = false;

namespace {

struct Box {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1 || y2 < y1; }
    bool inside(const Box& o) const { return x1 >= o.x1 && y1 >= o.y1 && x2 <= o.x2 && y2 <= o.y2; }
    // Overlapping by more than a touch: neighbouring cells whose blank
    // edge columns or rows meet by one pixel do not count.
    bool overlaps(const Box& o) const {
        Box c = cut(o);
        return c.x2 - c.x1 >= 1 && c.y2 - c.y1 >= 1;
    }
    long long area() const { return empty() ? 0 : (long long)(x2 - x1 + 1) * (y2 - y1 + 1); }
    Box cut(const Box& o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
    // The smallest box holding both (an empty box as the start holds none).
    Box unite(const Box& o) const {
        return {std::min(x1, o.x1), std::min(y1, o.y1), std::max(x2, o.x2), std::max(y2, o.y2)};
    }
    void shift(int dx, int dy) { x1 += dx, x2 += dx, y1 += dy, y2 += dy; }
};

// A text on the screen: on which sheet level, whose (member index, or one
// of the owners below), where its pen stood, its box and font.
enum { OWNER_SHEET = -1, OWNER_TITLE = -2, OWNER_POPUP = -3 };
struct Item {
    int level;
    int owner;
    int pen_x, pen_y;
    Box box;  // where the text would stand
    Box seen; // its part inside the view it was drawn in
    int font;
    int chars;
    int turn;
    std::string text;
    std::string raw; // as drawn (code page 850)
    // The runs of the text that show, cut to the view: words, or words
    // apart by single blanks. Blanks draw no ink (text is drawn without a
    // background), so a text set into a gap of blanks is no overlap.
    std::vector<Box> parts;
    // Its cells painted over since it was drawn (a row of its box per
    // seen.x2 - seen.x1 + 1 flags), kept once a cover reaches it: a text
    // painted over by several smaller blocks (rows of another height) is
    // gone as well as one painted over by one block.
    std::vector<unsigned char> painted;
    long long painted_n = 0;
    unsigned char& painted_at(int x, int y) {
        return painted[size_t(y - seen.y1) * size_t(seen.x2 - seen.x1 + 1) + size_t(x - seen.x1)];
    }
    bool painted_at(int x, int y) const { return const_cast<Item*>(this)->painted_at(x, y) != 0; }
    void shift(int dx, int dy) {
        box.shift(dx, dy), seen.shift(dx, dy);
        for (Box& p : parts) p.shift(dx, dy);
        pen_x += dx, pen_y += dy;
    }
};

struct Scope {
    int level, owner, kind;
    Box box;
};

std::string g_file;
std::vector<std::string> g_findings;
std::set<std::string> g_seen;
std::vector<Item> g_items;
std::vector<Item> g_popup_items;
std::vector<Scope> g_scopes;

PS_Layout_Expected* g_expected = nullptr;

std::string box_text(const Box& b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", b.x1, b.y1, b.x2, b.y2);
    return buf;
}

std::string program_name() {
    std::string n = program_invocation_short_name ? program_invocation_short_name : "?";
    return n;
}

std::string utf8(const std::string& cp850) {
    std::string out = plat_cp850_to_utf8(cp850);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string sheet_name(int level) {
    if (level < 0 || level > PS_Level) return "(kein Blatt)";
    const PROP_SHEET& s = PS_Stack[level];
    if (s.title[0]) return utf8(s.title);
    char buf[64];
    std::snprintf(buf, sizeof buf, "(ohne Titel %dx%d)", s.x2 - s.x1 + 1, s.y2 - s.y1 + 1);
    return buf;
}

Box sheet_box(int level) {
    const PROP_SHEET& s = PS_Stack[level];
    return {s.x1, s.y1, s.x2, s.y2};
}

PS_MEMBER* member_at(int level, int index) {
    if (level < 0 || level > PS_Level || index < 0) return nullptr;
    PROP_SHEET& s = PS_Stack[level];
    int count = level == PS_Level && !s.activated ? PS_Member_Count : s.capacity;
    if (!s.members || index >= count) return nullptr;
    PS_MEMBER* m = &s.members[index];
    return m->type ? m : nullptr;
}

int member_count(int level) {
    const PROP_SHEET& s = PS_Stack[level];
    if (!s.members) return 0;
    return level == PS_Level && !s.activated ? PS_Member_Count : s.capacity;
}

Box member_box(const PS_MEMBER& m) { return {m.x1, m.y1, m.x2, m.y2}; }

const char* type_name(int type) {
    static const char* const names[] = {"?",        "float field", "text field",   "info text",
                                        "button",   "check box",   "radio button", "title bar",
                                        "help",     "escape area", "slide",        "table",
                                        "column",   "string list", "step button",  "symbol list",
                                        "area",     "slider",      "slider",       "link button",
                                        "tab",      "label"};
    return type >= 0 && type <= 21 ? names[type] : "?";
}

// What a member shows of itself, to tell it apart in a report.
std::string member_words(const PS_MEMBER& m) {
    const char* t = nullptr;
    if (m.data) {
        switch (m.type) {
        case PS_INFO_TEXT: t = static_cast<PS_INFO*>(m.data)->text; break;
        case PS_PUSH_BUTTON: t = static_cast<PS_BUTTON*>(m.data)->label; break;
        case PS_CHECK_BOX: t = static_cast<PS_LOGICAL_BUTTON*>(m.data)->on_label; break;
        case PS_RADIO_BUTTON: t = static_cast<PS_ALTERNATIV_BUTTON*>(m.data)->label; break;
        case PS_HELP_BUTTON: t = static_cast<PS_HELP*>(m.data)->label; break;
        case PS_BUTTON_LABEL_MEMBER: t = static_cast<PS_BUTTON_LABEL*>(m.data)->text; break;
        default: break;
        }
    }
    std::string w = type_name(m.type);
    if (t && *t) w += " \"" + utf8(std::string(t).substr(0, 60)) + "\"";
    else if (m.comment && *m.comment) w += " [" + utf8(std::string(m.comment).substr(0, 40)) + "]";
    return w;
}

// Members with a face of their own, that nothing else may cover. Title
// bars, escape and link areas lie over other things by design; a table and
// a tab hold other members.
bool opaque(int type) {
    switch (type) {
    case PS_TITLE_BAR:
    case PS_ESCAPE_AREA:
    case PS_TABLE:
    case PS_LINK_BUTTON:
    case PS_TAB:
        return false;
    default:
        return type > 0;
    }
}

// Members whose texts must stay on their face.
bool holds_text(int type) {
    switch (type) {
    case PS_ESCAPE_AREA:
    case PS_TABLE:
    case PS_LINK_BUTTON:
    case PS_TAB:
    case PS_BUTTON_LABEL_MEMBER: // laid out from its text
        return false;
    default:
        return type > 0;
    }
}

bool column_like(int type) {
    return type == PS_TABLE_COLUMN || type == PS_STRING_LIST || type == PS_SYMBOL_LIST ||
           type == PS_SCROLL_AREA_MEMBER;
}

void report(int level, const char* kind, const std::string& text, const Box& box,
            const std::string& other, const Box* other_box, int font) {
    std::string sheet = sheet_name(level);
    if (g_expected) {
        PS_Layout_Expected_Take(sheet + '\t' + kind + '\t' + text);
        return;
    }
    std::string key = sheet + '\t' + kind + '\t' + text + '\t' + other;
    if (!g_seen.insert(key).second) return;
    char fbuf[16];
    std::snprintf(fbuf, sizeof fbuf, "0x%x", font);
    std::string line = program_name() + '\t' + sheet + '\t' + kind + '\t' + text + '\t' +
                       box_text(box) + '\t' + other + '\t' + (other_box ? box_text(*other_box) : "") +
                       '\t' + (font >= 0 ? fbuf : "");
    g_findings.push_back(line);
    if (!g_file.empty())
        if (std::FILE* f = std::fopen(g_file.c_str(), "a")) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
}

std::string quoted(const Item& i) { return "text \"" + i.text + "\""; }

// The member whose face holds the middle of what shows of the text (a row
// half scrolled out of a view has its pen outside it), the last one added
// winning (it is drawn over the earlier ones); members that hold others do
// not count.
int member_under(int level, int x, int y) {
    for (int k = member_count(level) - 1; k >= 0; --k) {
        PS_MEMBER* m = member_at(level, k);
        if (!m || m->activity == 0 || !holds_text(m->type) || m->type == PS_TITLE_BAR) continue;
        if (x >= m->x1 && x <= m->x2 && y >= m->y1 && y <= m->y2) return k;
    }
    return OWNER_SHEET;
}

// A text against the members of its sheet other than its own.
void against_members(const Item& it) {
    for (int k = 0, n = member_count(it.level); k < n; ++k) {
        if (k == it.owner) continue;
        PS_MEMBER* m = member_at(it.level, k);
        // A label is its text, which the texts are held against.
        if (!m || m->activity == 0 || !opaque(m->type) || m->type == PS_BUTTON_LABEL_MEMBER) continue;
        Box b = member_box(*m);
        bool over = false;
        for (const Box& p : it.parts) over = over || p.overlaps(b);
        if (over) report(it.level, "overlaps member", it.text, it.seen, member_words(*m), &b, it.font);
    }
}

// A scrollable area's drawing may reach beside the area (a label column
// that scrolls with the area's rows, drawn by the area's client): what
// lands wholly beside its face is drawn on the sheet there, not in the area.
bool beside_area(int level, int owner, const Box& b) {
    const PS_MEMBER* m = member_at(level, owner);
    return m && m->type == PS_SCROLL_AREA_MEMBER && b.cut(member_box(*m)).empty();
}

bool same_place(const Item& a, const Item& b) {
    return a.level == b.level && a.owner == b.owner && a.pen_x == b.pen_x && a.pen_y == b.pen_y;
}

bool parts_overlap(const Item& a, const Item& b) {
    for (const Box& p : a.parts)
        for (const Box& q : b.parts)
            if (p.overlaps(q)) return true;
    return false;
}

// A piece of a text drawn again on its own place (a cell of a field
// redrawn under the cursor, a marked character): the same characters on
// the same pixels, in the same font. `it` is drawn in its font now.
bool redrawn_piece(const Item& it, const Item& o) {
    if (it.turn || o.turn || it.font != o.font || it.pen_y != o.pen_y || it.pen_x < o.pen_x ||
        it.raw.size() >= o.raw.size())
        return false;
    for (size_t k = o.raw.find(it.raw); k != std::string::npos; k = o.raw.find(it.raw, k + 1)) {
        int ex = 0, ey = 0, xs[4], ys[4];
        if (k > 0 && pxQTxX(o.raw.data(), int(k), &ex, &ey, xs, ys) != 0) return false;
        if (o.pen_x + ex == it.pen_x) return true;
    }
    return false;
}

// Is the part `b` of a text's box painted over already, all of it? (A row
// cleared for a new line in another font, before that line is drawn.)
bool painted_over(const Item& o, const Box& b) {
    if (o.painted.empty()) return false;
    const Box c = o.seen.cut(b);
    for (int y = c.y1; y <= c.y2; ++y)
        for (int x = c.x1; x <= c.x2; ++x)
            if (!o.painted_at(x, y)) return false;
    return true;
}

void against_texts(const Item& it, const std::vector<Item>& items) {
    for (const Item& o : items) {
        if (o.level != it.level || !o.seen.overlaps(it.seen) || !parts_overlap(o, it)) continue;
        if (painted_over(o, it.seen)) continue;
        // Bold texts are drawn twice, a pixel apart; a text set character
        // by character at its own pitch is one text.
        if (o.owner == it.owner && o.text == it.text) continue;
        if (o.owner == it.owner && o.pen_y == it.pen_y && o.chars == 1 && it.chars == 1)
            continue;
        if (redrawn_piece(it, o)) continue;
        report(it.level, "overlaps text", it.text, it.seen, quoted(o), &o.seen, it.font);
    }
}

// Can the user scroll the area so that the text cut at its view's side is
// seen? Up and down always (rows scroll); sideways only when the area has
// an active horizontal slider, the text lies within what it scrolls over
// and the view is the area's own, not a narrower one an item set for
// itself (a selector showing its entry within its frame).
bool scrolled_to(const PS_MEMBER& m, const Box& text, const Box& view) {
    const bool left = text.x1 < view.x1, right = text.x2 > view.x2;
    if (!left && !right) return true;
    if ((left && view.x1 > m.x1) || (right && view.x2 < m.x2)) return false;
    const PS_SCROLL_AREA* a = static_cast<const PS_SCROLL_AREA*>(m.data);
    if (!a || !a->horizontal || !a->horizontal->member || a->horizontal->member->activity <= 0) return false;
    const int origin = m.x1 - a->horizontal->position;
    return text.x1 >= origin && text.x2 < origin + a->virtual_width;
}

// The box of a text's characters [from, to) drawn with the pen at (x, y):
// the glyphs' boxes, in a fixed-cell font the columns of its cells that
// its glyphs ink (the rest of a cell is spacing).
void turned(int turn, int* a, int* c) {
    if (turn == 1) std::tie(*a, *c) = std::make_pair(*c, -*a);
    else if (turn == 2) std::tie(*a, *c) = std::make_pair(-*a, -*c);
    else if (turn == 3) std::tie(*a, *c) = std::make_pair(-*c, *a);
}

bool run_box(const char* text, int from, int to, int x, int y, int turn, Box* out) {
    int ex = 0, ey = 0, xs[4], ys[4];
    if (from > 0) {
        // The pen moves along the text's direction.
        if (pxQTxX(text, from, &ex, &ey, xs, ys) != 0) return false;
        turned(turn, &ex, &ey);
        x += ex, y += ey;
    }
    if (pxQTxX(text + from, to - from, &ex, &ey, xs, ys) != 0) return false;
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int k = 0; k < 4; ++k) {
        int a = xs[k], c = ys[k];
        turned(turn, &a, &c);
        b.x1 = std::min(b.x1, x + a);
        b.x2 = std::max(b.x2, x + a);
        b.y1 = std::min(b.y1, y + c);
        b.y2 = std::max(b.y2, y + c);
    }
    int first = 0, last = 0;
    const int16_t* m = nullptr;
    if (turn == 0 && pxQCellInk(&first, &last) == 0 && pxQUFn(&m) && m) {
        // metrics: id, x offset, y offset, width, height, advance
        const int cell = x - m[1];
        b.x1 = cell + first;
        b.x2 = cell + (to - from - 1) * m[5] + last;
    }
    *out = b;
    return true;
}

void watch_text(int x, int y, const char* text, int len, int flags) {
    if (PS_Level < 0 || len <= 0) return;
    int turn = (flags & 0x100) ? 1 : (flags & 0x200) ? 2 : (flags & 0x400) ? 3 : 0;
    Item it;
    it.turn = turn;
    // The runs that draw ink: blanks at either end and runs of two or more
    // blanks within draw nothing (a turned text is one run from its first
    // to its last ink).
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < len;) {
        while (i < len && text[i] == ' ') ++i;
        if (i == len) break;
        int j = i;
        while (j < len && !(text[j] == ' ' && (j + 1 == len || text[j + 1] == ' '))) ++j;
        if (turn && !runs.empty()) runs.back().second = j;
        else runs.emplace_back(i, j);
        i = j;
    }
    // Blanks alone show nothing.
    if (runs.empty()) return;
    std::vector<Box> boxes;
    it.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& r : runs) {
        Box b;
        if (!run_box(text, r.first, r.second, x, y, turn, &b)) return;
        boxes.push_back(b);
        it.box = it.box.unite(b);
    }
    it.pen_x = x, it.pen_y = y;
    it.font = -1;
    pxQFID(&it.font);
    it.raw.assign(text, size_t(len));
    it.text = utf8(it.raw);
    it.chars = len;
    const Box view{PXState.view_x0, PXState.view_y0, PXState.view_x1 - 1, PXState.view_y1 - 1};
    const Box screen{0, 0, PXScreen.width - 1, PXScreen.height - 1};
    it.seen = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Box& b : boxes) {
        Box c = b.cut(view);
        if (c.empty()) continue;
        it.parts.push_back(c);
        it.seen = it.seen.unite(c);
    }
    if (it.parts.empty()) return;
    // Cut short at the side of a view; rows cut at its top or bottom are
    // scrolled, not cut.
    bool cut = !screen.inside(view) && (it.box.x1 < view.x1 || it.box.x2 > view.x2);

    const Scope* scope = g_scopes.empty() ? nullptr : &g_scopes.back();
    if (scope && scope->kind == PS_LAYOUT_POPUP) {
        it.level = scope->level, it.owner = OWNER_POPUP;
        if (!scope->box.empty() && !it.seen.inside(scope->box))
            report(it.level, "leaves box", it.text, it.box, "box", &scope->box, it.font);
        else if (cut)
            report(it.level, "cut by view", it.text, it.box, "view", &view, it.font);
        g_popup_items.erase(std::remove_if(g_popup_items.begin(), g_popup_items.end(),
                                           [&](const Item& o) { return same_place(o, it); }),
                            g_popup_items.end());
        against_texts(it, g_popup_items);
        g_popup_items.push_back(it);
        return;
    }
    it.level = scope ? scope->level : PS_Level;
    if (it.level < 0 || it.level > PS_Level) return;
    const PROP_SHEET& s = PS_Stack[it.level];
    // Outside every scope, a text whose middle lies off the sheet is the
    // program's own drawing beside it (a status line, the screen below).
    const int cx = (it.seen.x1 + it.seen.x2) / 2, cy = (it.seen.y1 + it.seen.y2) / 2;
    if (!scope && (cx < s.x1 || cx > s.x2 || cy < s.y1 || cy > s.y2)) return;
    Box own;
    const char* leaves = nullptr;
    std::string own_words;
    if (scope && scope->kind == PS_LAYOUT_TITLE) {
        it.owner = OWNER_TITLE;
        own = scope->box, leaves = "leaves member", own_words = "title bar";
    } else {
        it.owner = scope && !beside_area(it.level, scope->owner, it.seen) ? scope->owner
                                                                          : member_under(it.level, cx, cy);
        if (PS_MEMBER* m = member_at(it.level, it.owner)) {
            // A scrollable area shows a part of what it holds, which the
            // user scrolls to; sideways only through its horizontal slider.
            // A view narrower than the area is an item's own cut.
            if (m->type == PS_SCROLL_AREA_MEMBER) cut = cut && !scrolled_to(*m, it.box, view);
            if (holds_text(m->type)) {
                own = member_box(*m);
                leaves = column_like(m->type) ? "leaves column" : "leaves member";
                own_words = member_words(*m);
            }
        } else {
            it.owner = OWNER_SHEET;
        }
    }
    const Box sb = sheet_box(it.level);
    if (s.drawn >= 0 && !it.seen.inside(sb))
        report(it.level, "leaves sheet", it.text, it.box, "sheet", &sb, it.font);
    else if (leaves && !it.seen.inside(own))
        report(it.level, leaves, it.text, it.box, own_words, &own, it.font);
    else if (cut)
        report(it.level, "cut by view", it.text, it.box, "view", &view, it.font);
    // Drawn again where it stood: the old one is gone.
    g_items.erase(std::remove_if(g_items.begin(), g_items.end(),
                                 [&](const Item& o) { return same_place(o, it); }),
                  g_items.end());
    against_texts(it, g_items);
    if (s.activated) against_members(it);
    g_items.push_back(it);
}

// Painted over as a whole: the texts mostly under it are gone. Within a
// member's drawing only its own texts go (another member drawn over a text
// hides it, which the overlap reports).
void watch_cover(int x1, int y1, int x2, int y2) {
    const Box c{x1, y1, x2, y2};
    auto gone = [&](Item& i) {
        const Box hit = i.seen.cut(c);
        if (hit.empty()) return false;
        const long long area = i.seen.area();
        if (hit.area() * 2 >= area) return true;
        if (i.painted.empty()) i.painted.assign(size_t(area), 0);
        for (int y = hit.y1; y <= hit.y2; ++y)
            for (int x = hit.x1; x <= hit.x2; ++x) {
                unsigned char& f = i.painted_at(x, y);
                if (!f) f = 1, ++i.painted_n;
            }
        return i.painted_n * 2 >= area;
    };
    const Scope* scope = g_scopes.empty() ? nullptr : &g_scopes.back();
    if (scope && scope->kind == PS_LAYOUT_POPUP) {
        g_popup_items.erase(std::remove_if(g_popup_items.begin(), g_popup_items.end(), gone),
                            g_popup_items.end());
        return;
    }
    g_items.erase(std::remove_if(g_items.begin(), g_items.end(),
                                 [&](Item& i) {
                                     if (scope && scope->kind == PS_LAYOUT_MEMBER &&
                                         !beside_area(scope->level, scope->owner, c) &&
                                         (i.owner != scope->owner || i.level != scope->level))
                                         return false;
                                     return gone(i);
                                 }),
                  g_items.end());
}

// Pixels moved (a view scrolled): the texts wholly inside the moved block
// go along; those the block lands on are gone.
void watch_move(int x1, int y1, int x2, int y2, int dx, int dy) {
    const Box from{x1, y1, x2, y2}, to{x1 + dx, y1 + dy, x2 + dx, y2 + dy};
    auto follow = [&](std::vector<Item>& items) {
        std::vector<Item> kept;
        std::vector<Item> moved;
        for (Item& i : items) {
            if (i.seen.inside(from)) {
                i.shift(dx, dy);
                moved.push_back(i);
            } else if (i.seen.cut(to).area() * 2 < i.seen.area()) {
                kept.push_back(i);
            }
        }
        kept.insert(kept.end(), moved.begin(), moved.end());
        items.swap(kept);
    };
    follow(g_items);
    follow(g_popup_items);
}

} // namespace

void PS_Layout_Expected_Take(const std::string& line) {
    std::vector<std::string>& f = g_expected->found_;
    if (std::find(f.begin(), f.end(), line) == f.end()) f.push_back(line);
}

PS_Layout_Expected::PS_Layout_Expected() : started_(!PS_Layout_Checking), outer_(g_expected) {
    if (started_) PS_Layout_Check_Start(nullptr);
    g_expected = this;
}

PS_Layout_Expected::~PS_Layout_Expected() {
    g_expected = outer_;
    if (started_) PS_Layout_Check_Stop();
}

void PS_Layout_Push(int level, int owner, int kind, int x1, int y1, int x2, int y2) {
    g_scopes.push_back({level, owner, kind, {x1, y1, x2, y2}});
}

void PS_Layout_Pop() {
    if (g_scopes.empty()) return;
    if (g_scopes.back().kind == PS_LAYOUT_POPUP) g_popup_items.clear();
    g_scopes.pop_back();
}

void PS_Layout_Popup_Begin(int x1, int y1, int x2, int y2) {
    if (PS_Layout_Checking) PS_Layout_Push(PS_Level, -1, PS_LAYOUT_POPUP, x1, y1, x2, y2);
}

void PS_Layout_Popup_End() {
    if (PS_Layout_Checking) PS_Layout_Pop();
}

void PS_Layout_Opened(int level) {
    if (!PS_Layout_Checking) return;
    g_items.erase(std::remove_if(g_items.begin(), g_items.end(), [&](const Item& i) { return i.level >= level; }),
                  g_items.end());
}

void PS_Layout_Closed(int level) { PS_Layout_Opened(level); }

void PS_Layout_Activated() {
    if (!PS_Layout_Checking || PS_Level < 0) return;
    const int level = PS_Level;
    const int n = member_count(level);
    for (int a = 0; a < n; ++a) {
        PS_MEMBER* ma = member_at(level, a);
        if (!ma || ma->activity == 0 || !opaque(ma->type) || ma->type == PS_BUTTON_LABEL_MEMBER) continue;
        Box ba = member_box(*ma);
        for (int b = a + 1; b < n; ++b) {
            PS_MEMBER* mb = member_at(level, b);
            if (!mb || mb->activity == 0 || !opaque(mb->type) || mb->type == PS_BUTTON_LABEL_MEMBER) continue;
            Box bb = member_box(*mb);
            if (ba.overlaps(bb)) report(level, "members overlap", member_words(*ma), ba, member_words(*mb), &bb, -1);
        }
    }
    for (const Item& it : g_items)
        if (it.level == level) against_members(it);
}

void PS_Layout_Moved(int dx, int dy) {
    if (!PS_Layout_Checking) return;
    for (Item& i : g_items)
        if (i.level == PS_Level) i.shift(dx, dy);
}

void PS_Layout_Shortened(const char* full, int width, int font) {
    if (!PS_Layout_Checking || !full) return;
    const int level = !g_scopes.empty() ? g_scopes.back().level : PS_Level;
    const std::string text = utf8(full);
    const Box none{0, 0, -1, -1};
    char room[32];
    std::snprintf(room, sizeof room, "%d pixels", width);
    report(level, "shortened", text, none, room, nullptr, font);
}

void PS_Layout_Check_Start(const char* report_file) {
    g_file = report_file ? report_file : "";
    g_findings.clear();
    g_seen.clear();
    g_items.clear();
    g_popup_items.clear();
    PS_Layout_Checking = true;
    PX_Watch.text = watch_text;
    PX_Watch.cover = watch_cover;
    PX_Watch.move = watch_move;
}

void PS_Layout_Check_Stop() {
    PS_Layout_Checking = false;
    PX_Watch.text = nullptr;
    PX_Watch.cover = nullptr;
    PX_Watch.move = nullptr;
    g_items.clear();
    g_popup_items.clear();
    g_scopes.clear();
}

bool PS_Layout_Check_On() { return PS_Layout_Checking; }

const std::vector<std::string>& PS_Layout_Check_Findings() { return g_findings; }
