// The message box on X11, drawn by us: a small top-level window above its
// owner with the text, a row of buttons and the keyboard of such boxes
// (Enter takes the focused button, Escape cancels, Tab and the arrows move
// the focus). While it is open, keys and clicks meant for the program's
// frames are dropped, as for a modal box.
#ifdef TROV_HAVE_X11
#include "dialog_win_x11.h"
#include "plat/dialog.h"
#include "plat/text.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures the text, lays out the box, opens it and runs its own event loop until an answer is
// found. Box holds the state of that loop: answers and rects run in parallel, and focus and
// pressed are indices into both. The event branches change this state and call draw, which
// repaints the whole window from it. The font has to be loaded before the layout, because all
// sizes come from it, and the window is opened only once its size is known.
struct Box {
    X11_DIALOG d;
    std::vector<std::string> lines; // Latin-1
    std::vector<int> answers;
    std::vector<XRectangle> rects;
    int focus = 0;
    // The button held down by the mouse, -1 for none; it is drawn sunken.
    int pressed = -1;
    int width = 0, height = 0;
};

int text_width(Box& b, const std::string& s) { return x11_dialog_text_width(&b.d, s); }

void draw(Box& b) {
    X11_DIALOG* d = &b.d;
    x11_dialog_color(d, PLAT_SYSCOLOR_BUTTON_FACE);
    XFillRectangle(d->dpy, d->w, d->gc, 0, 0, unsigned(b.width), unsigned(b.height));
    int lh = d->font->ascent + d->font->descent;
    x11_dialog_color(d, PLAT_SYSCOLOR_WINDOW_TEXT);
    for (size_t i = 0; i < b.lines.size(); ++i)
        x11_dialog_text(d, 16, 16 + d->font->ascent + int(i) * lh, b.lines[i]);
    for (size_t i = 0; i < b.answers.size(); ++i) {
        const XRectangle& r = b.rects[i];
        x11_dialog_bevel(d, r, int(i) == b.pressed);
        x11_dialog_color(d, PLAT_SYSCOLOR_BUTTON_TEXT);
        std::string label = plat_x11_latin1(plat_message_box_label(b.answers[i]));
        int tw = text_width(b, label);
        // Centres the label: a text 30 wide in a button 80 wide starts 25 pixels in. The ascent
        // turns the top of the line into its baseline.
        x11_dialog_text(d, r.x + (r.width - tw) / 2, r.y + (r.height - lh) / 2 + d->font->ascent, label);
        if (int(i) == b.focus) x11_dialog_focus_frame(d, r, PLAT_SYSCOLOR_BUTTON_TEXT);
    }
    XFlush(d->dpy);
}

int hit(Box& b, int x, int y) { return x11_dialog_hit(b.rects.data(), int(b.rects.size()), x, y); }

// The answer of Escape and the close box: Cancel, or the only button; 0 when
// the box has no way out but its buttons.
int escape_answer(const Box& b) {
    for (int a : b.answers)
        if (a == PLAT_ID_CANCEL) return a;
    // A Yes/No box gives 0 here, and since the event loop runs while the answer is 0, Escape and
    // the close box leave such a box open.
    return b.answers.size() == 1 ? b.answers[0] : 0;
}

} // namespace

int plat_x11_message_box(PLAT_WINDOW* owner, const char* title, const char* text, int buttons,
                         int default_button, bool* shown) {
    *shown = false;
    Box b;
    // Here shown is still false, so the caller knows that the 0 is no answer and asks in another
    // way.
    if (!x11_dialog_load_font(&b.d)) return 0;
    std::string t = text ? text : "";
    size_t pos = 0;
    // Splits at line feeds and drops a carriage return before them: "a\r\nb" gives "a" and "b".
    // Empty text gives one empty line, so the box keeps the height of a line.
    for (;;) {
        size_t nl = t.find('\n', pos);
        std::string line = t.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        b.lines.push_back(plat_x11_latin1(line));
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    b.answers = plat_message_box_buttons(buttons);
    b.focus = std::clamp(default_button, 0, int(b.answers.size()) - 1);
    int lh = b.d.font->ascent + b.d.font->descent;
    int text_w = 0;
    for (const std::string& l : b.lines) text_w = std::max(text_w, text_width(b, l));
    int bw = 80, bh = lh + 12, gap = 10;
    // All buttons share one width, that of the widest label plus 24, but at least 80.
    for (int a : b.answers) bw = std::max(bw, text_width(b, plat_x11_latin1(plat_message_box_label(a))) + 24);
    // Three buttons of 80 with gaps of 10 make a row of 260; with the margins of 16 on both sides
    // the box is at least 292 wide.
    int row_w = int(b.answers.size()) * bw + (int(b.answers.size()) - 1) * gap;
    b.width = std::max(text_w, row_w) + 32;
    b.width = std::max(b.width, 200);
    // From the top: margin 16, the lines, a gap of 20, the button row, margin 14. The row's y
    // below is counted back from the bottom with the same 14.
    b.height = 16 + int(b.lines.size()) * lh + 20 + bh + 14;
    int bx = (b.width - row_w) / 2, by = b.height - 14 - bh;
    for (size_t i = 0; i < b.answers.size(); ++i)
        b.rects.push_back(XRectangle{short(bx + int(i) * (bw + gap)), short(by), uint16_t(bw), uint16_t(bh)});
    x11_dialog_open(&b.d, owner, b.width, b.height, "TROVMessageBox", title);
    *shown = true;
    int answer = 0;
    while (!answer) {
        XEvent e;
        if (!plat_x11_next_for(b.d.w, &e, -1)) {
            // No event was delivered, so the loop must end with a real answer: the one of Escape
            // if there is one, else the focused button.
            answer = escape_answer(b) ? escape_answer(b) : b.answers[size_t(b.focus)];
            break;
        }
        switch (e.type) {
        case MapNotify:
            x11_dialog_mapped(&b.d);
            break;
        case Expose:
            // Expose events come in series; count is 0 on the last one, so one repaint serves them
            // all.
            if (e.xexpose.count == 0) draw(b);
            break;
        case KeyPress: {
            // Index 0 gives the key without its modifiers, so Shift+Tab can arrive as plain Tab
            // and shift is tested apart.
            KeySym ks = XLookupKeysym(&e.xkey, 0);
            bool shift = e.xkey.state & ShiftMask;
            int n = int(b.answers.size());
            if (ks == XK_Return || ks == XK_KP_Enter || ks == XK_space) {
                answer = b.answers[size_t(b.focus)];
            } else if (ks == XK_Escape) {
                answer = escape_answer(b);
            } else if ((ks == XK_Tab && !shift) || ks == XK_Right) {
                b.focus = (b.focus + 1) % n;
                draw(b);
            } else if (ks == XK_ISO_Left_Tab || (ks == XK_Tab && shift) || ks == XK_Left) {
                // Adding n first keeps the remainder from going negative: from button 0 of 3 this
                // goes to 2.
                b.focus = (b.focus + n - 1) % n;
                draw(b);
            }
            break;
        }
        case ButtonPress:
            if (e.xbutton.button == 1) {
                b.pressed = hit(b, e.xbutton.x, e.xbutton.y);
                if (b.pressed >= 0) b.focus = b.pressed;
                draw(b);
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == 1 && b.pressed >= 0) {
                // Only a release over the button that was pressed counts; sliding off it before
                // letting go takes the click back.
                if (hit(b, e.xbutton.x, e.xbutton.y) == b.pressed) answer = b.answers[size_t(b.pressed)];
                b.pressed = -1;
                draw(b);
            }
            break;
        case ClientMessage:
            if (Atom(e.xclient.data.l[0]) == b.d.del) answer = escape_answer(b);
            break;
        default: break;
        }
    }
    x11_dialog_close(&b.d);
    return answer;
}

#endif
