// The message box on X11, drawn by us: a small top-level window above its
// owner with the text, a row of buttons and the keyboard of such boxes
// (Enter takes the focused button, Escape cancels, Tab and the arrows move
// the focus). While it is open, keys and clicks meant for the program's
// frames are dropped, as for a modal box.
#ifdef TROV_HAVE_X11
#include "display_x11.h"
#include "plat/dialog.h"
#include "plat/text.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Box {
    Display* dpy;
    Window w = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    std::vector<std::string> lines; // Latin-1
    std::vector<int> answers;
    std::vector<XRectangle> rects;
    int focus = 0;
    int pressed = -1;
    int width = 0, height = 0;
};

int text_width(Box& b, const std::string& s) { return XTextWidth(b.font, s.data(), int(s.size())); }

void draw(Box& b) {
    XSetForeground(b.dpy, b.gc, plat_x11_pixel(plat_sys_color(PLAT_SYSCOLOR_BUTTON_FACE)));
    XFillRectangle(b.dpy, b.w, b.gc, 0, 0, unsigned(b.width), unsigned(b.height));
    int lh = b.font->ascent + b.font->descent;
    XSetForeground(b.dpy, b.gc, plat_x11_pixel(plat_sys_color(PLAT_SYSCOLOR_WINDOW_TEXT)));
    for (size_t i = 0; i < b.lines.size(); ++i)
        XDrawString(b.dpy, b.w, b.gc, 16, 16 + b.font->ascent + int(i) * lh, b.lines[i].data(),
                    int(b.lines[i].size()));
    for (size_t i = 0; i < b.answers.size(); ++i) {
        const XRectangle& r = b.rects[i];
        bool down = int(i) == b.pressed;
        XSetForeground(b.dpy, b.gc, plat_x11_pixel(plat_sys_color(
                                        down ? PLAT_SYSCOLOR_BUTTON_SHADOW : PLAT_SYSCOLOR_BUTTON_HIGHLIGHT)));
        XDrawLine(b.dpy, b.w, b.gc, r.x, r.y, r.x + r.width - 1, r.y);
        XDrawLine(b.dpy, b.w, b.gc, r.x, r.y, r.x, r.y + r.height - 1);
        XSetForeground(b.dpy, b.gc, plat_x11_pixel(plat_sys_color(
                                        down ? PLAT_SYSCOLOR_BUTTON_HIGHLIGHT : PLAT_SYSCOLOR_3D_DARK_SHADOW)));
        XDrawLine(b.dpy, b.w, b.gc, r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
        XDrawLine(b.dpy, b.w, b.gc, r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
        XSetForeground(b.dpy, b.gc, plat_x11_pixel(plat_sys_color(PLAT_SYSCOLOR_BUTTON_TEXT)));
        std::string label = plat_x11_latin1(plat_message_box_label(b.answers[i]));
        int tw = text_width(b, label);
        XDrawString(b.dpy, b.w, b.gc, r.x + (r.width - tw) / 2,
                    r.y + (r.height - lh) / 2 + b.font->ascent, label.data(), int(label.size()));
        if (int(i) == b.focus) // the focus: a dotted frame inside the button
        {
            XSetLineAttributes(b.dpy, b.gc, 1, LineOnOffDash, CapButt, JoinMiter);
            XDrawRectangle(b.dpy, b.w, b.gc, r.x + 3, r.y + 3, unsigned(r.width - 7), unsigned(r.height - 7));
            XSetLineAttributes(b.dpy, b.gc, 1, LineSolid, CapButt, JoinMiter);
        }
    }
    XFlush(b.dpy);
}

int hit(Box& b, int x, int y) {
    for (size_t i = 0; i < b.rects.size(); ++i) {
        const XRectangle& r = b.rects[i];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return int(i);
    }
    return -1;
}

// The answer of Escape and the close box: Cancel, or the only button; 0 when
// the box has no way out but its buttons.
int escape_answer(const Box& b) {
    for (int a : b.answers)
        if (a == PLAT_ID_CANCEL) return a;
    return b.answers.size() == 1 ? b.answers[0] : 0;
}

} // namespace

int plat_x11_message_box(PLAT_WINDOW* owner, const char* title, const char* text, int buttons,
                         int default_button, bool* shown) {
    *shown = false;
    Display* dpy = plat_x11_dpy();
    if (!dpy) return 0;
    Box b;
    b.dpy = dpy;
    b.font = XLoadQueryFont(dpy, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    if (!b.font) b.font = XLoadQueryFont(dpy, "fixed");
    if (!b.font) return 0;
    std::string t = text ? text : "";
    size_t pos = 0;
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
    int lh = b.font->ascent + b.font->descent;
    int text_w = 0;
    for (const std::string& l : b.lines) text_w = std::max(text_w, text_width(b, l));
    int bw = 80, bh = lh + 12, gap = 10;
    for (int a : b.answers) bw = std::max(bw, text_width(b, plat_x11_latin1(plat_message_box_label(a))) + 24);
    int row_w = int(b.answers.size()) * bw + (int(b.answers.size()) - 1) * gap;
    b.width = std::max(text_w, row_w) + 32;
    b.width = std::max(b.width, 200);
    b.height = 16 + int(b.lines.size()) * lh + 20 + bh + 14;
    int bx = (b.width - row_w) / 2, by = b.height - 14 - bh;
    for (size_t i = 0; i < b.answers.size(); ++i)
        b.rects.push_back(XRectangle{short(bx + int(i) * (bw + gap)), short(by), uint16_t(bw), uint16_t(bh)});
    // Centred on the owner, else on the largest monitor.
    int cx, cy;
    Window ow = plat_x11_window(owner);
    if (ow) {
        int ox, oy, w, h;
        plat_window_position(owner, &ox, &oy);
        plat_window_client_size(owner, &w, &h);
        cx = ox + w / 2;
        cy = oy + h / 2;
    } else {
        PLAT_MONITOR m = plat_display_largest_monitor();
        cx = m.x + m.width / 2;
        cy = m.y + m.height / 2;
    }
    int scr = DefaultScreen(dpy);
    XSetWindowAttributes a{};
    a.background_pixel = plat_x11_pixel(plat_sys_color(PLAT_SYSCOLOR_BUTTON_FACE));
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
                   StructureNotifyMask;
    b.w = XCreateWindow(dpy, RootWindow(dpy, scr), cx - b.width / 2, cy - b.height / 2,
                        unsigned(b.width), unsigned(b.height), 0, CopyFromParent, InputOutput,
                        CopyFromParent, CWBackPixel | CWEventMask, &a);
    b.gc = XCreateGC(dpy, b.w, 0, nullptr);
    XSetFont(dpy, b.gc, b.font->fid);
    XClassHint ch;
    char cls[] = "TROVMessageBox";
    ch.res_name = cls;
    ch.res_class = cls;
    XSetClassHint(dpy, b.w, &ch);
    plat_x11_set_title(b.w, title ? title : "");
    XSizeHints* sh = XAllocSizeHints();
    if (sh) {
        sh->flags = PPosition | USPosition | PMinSize | PMaxSize;
        sh->x = cx - b.width / 2;
        sh->y = cy - b.height / 2;
        sh->min_width = sh->max_width = b.width;
        sh->min_height = sh->max_height = b.height;
        XSetWMNormalHints(dpy, b.w, sh);
        XFree(sh);
    }
    Atom type = plat_x11_atom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(dpy, b.w, plat_x11_atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    Atom del = plat_x11_atom("WM_DELETE_WINDOW");
    XSetWMProtocols(dpy, b.w, &del, 1);
    if (ow) XSetTransientForHint(dpy, b.w, ow);
    XMapRaised(dpy, b.w);
    *shown = true;
    plat_x11_set_modal(true);
    int answer = 0;
    while (!answer) {
        XEvent e;
        if (!plat_x11_next_for(b.w, &e, -1)) {
            answer = escape_answer(b) ? escape_answer(b) : b.answers[size_t(b.focus)];
            break;
        }
        switch (e.type) {
        case MapNotify:
            if (plat_x11_no_wm()) XSetInputFocus(dpy, b.w, RevertToParent, CurrentTime);
            break;
        case Expose:
            if (e.xexpose.count == 0) draw(b);
            break;
        case KeyPress: {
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
                if (hit(b, e.xbutton.x, e.xbutton.y) == b.pressed) answer = b.answers[size_t(b.pressed)];
                b.pressed = -1;
                draw(b);
            }
            break;
        case ClientMessage:
            if (Atom(e.xclient.data.l[0]) == del) answer = escape_answer(b);
            break;
        default: break;
        }
    }
    plat_x11_set_modal(false);
    XFreeGC(dpy, b.gc);
    XDestroyWindow(dpy, b.w);
    XFreeFont(dpy, b.font);
    XFlush(dpy);
    if (ow && plat_x11_no_wm()) XSetInputFocus(dpy, ow, RevertToParent, CurrentTime);
    return answer;
}

#endif
