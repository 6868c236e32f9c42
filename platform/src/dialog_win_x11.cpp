// Shared pieces of our own dialog windows on X11.
#ifdef TROV_HAVE_X11
#include "dialog_win_x11.h"

#include <X11/Xatom.h>

// Builds, paints and takes down a dialog window around one X11_DIALOG. The calls have a fixed
// order: x11_dialog_load_font fills in the display and the font, x11_dialog_open needs both and
// adds the window and the graphics context, and x11_dialog_close frees what the two have made. The
// drawing calls in between share that one context, so its colour carries over: text appears in the
// colour set last, and a bevel or focus frame leaves its own colour behind. Set the colour again
// before drawing text after either of them.
bool x11_dialog_load_font(X11_DIALOG* d) {
    d->dpy = plat_x11_dpy();
    if (!d->dpy) return false;
    d->font = XLoadQueryFont(d->dpy, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    if (!d->font) d->font = XLoadQueryFont(d->dpy, "fixed");
    return d->font != nullptr;
}

void x11_dialog_open(X11_DIALOG* d, PLAT_WINDOW* owner, int width, int height, const char* wm_class,
                     const char* title) {
    Display* dpy = d->dpy;
    // Centred on the owner, else on the largest monitor.
    int cx, cy;
    d->owner = plat_x11_window(owner);
    if (d->owner) {
        int ox, oy, w, h;
        plat_window_position(owner, &ox, &oy);
        plat_window_client_size(owner, &w, &h);
        // An owner at x 100 with width 800 gives the centre 500; a dialog 300 wide then starts at
        // 350.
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
    d->w = XCreateWindow(dpy, RootWindow(dpy, scr), cx - width / 2, cy - height / 2, unsigned(width),
                         unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixel | CWEventMask, &a);
    d->gc = XCreateGC(dpy, d->w, 0, nullptr);
    XSetFont(dpy, d->gc, d->font->fid);
    XClassHint ch;
    // XClassHint takes pointers to writable characters, so the name is copied into a string that
    // lives past the call.
    std::string cls = wm_class;
    ch.res_name = cls.data();
    ch.res_class = cls.data();
    XSetClassHint(dpy, d->w, &ch);
    plat_x11_set_title(d->w, title ? title : "");
    XSizeHints* sh = XAllocSizeHints();
    // The allocation can fail; the window then opens without position and size hints.
    if (sh) {
        sh->flags = PPosition | USPosition | PMinSize | PMaxSize;
        sh->x = cx - width / 2;
        sh->y = cy - height / 2;
        // Equal minimum and maximum sizes ask the window manager not to let the user resize the
        // window.
        sh->min_width = sh->max_width = width;
        sh->min_height = sh->max_height = height;
        XSetWMNormalHints(dpy, d->w, sh);
        XFree(sh);
    }
    Atom type = plat_x11_atom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(dpy, d->w, plat_x11_atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    d->del = plat_x11_atom("WM_DELETE_WINDOW");
    XSetWMProtocols(dpy, d->w, &d->del, 1);
    if (d->owner) XSetTransientForHint(dpy, d->w, d->owner);
    XMapRaised(dpy, d->w);
    plat_x11_set_modal(true);
}

void x11_dialog_close(X11_DIALOG* d) {
    plat_x11_set_modal(false);
    XFreeGC(d->dpy, d->gc);
    XDestroyWindow(d->dpy, d->w);
    XFreeFont(d->dpy, d->font);
    XFlush(d->dpy);
    if (d->owner && plat_x11_no_wm()) XSetInputFocus(d->dpy, d->owner, RevertToParent, CurrentTime);
}

void x11_dialog_color(X11_DIALOG* d, int sys_color) {
    XSetForeground(d->dpy, d->gc, plat_x11_pixel(plat_sys_color(sys_color)));
}

int x11_dialog_text_width(const X11_DIALOG* d, const std::string& t) {
    return XTextWidth(d->font, t.data(), int(t.size()));
}

// The y passed to XDrawString is the baseline, so callers add the font's ascent to the top of the
// line.
void x11_dialog_text(X11_DIALOG* d, int x, int y, const std::string& t) {
    XDrawString(d->dpy, d->w, d->gc, x, y, t.data(), int(t.size()));
}

// The lines lie on the outermost pixels inside r: x 10 and width 80 cover columns 10 to 89. The
// bottom and right lines come second and so own the corners they share with the top and left ones.
void x11_dialog_bevel(X11_DIALOG* d, const XRectangle& r, bool sunken) {
    x11_dialog_color(d, sunken ? PLAT_SYSCOLOR_BUTTON_SHADOW : PLAT_SYSCOLOR_BUTTON_HIGHLIGHT);
    XDrawLine(d->dpy, d->w, d->gc, r.x, r.y, r.x + r.width - 1, r.y);
    XDrawLine(d->dpy, d->w, d->gc, r.x, r.y, r.x, r.y + r.height - 1);
    x11_dialog_color(d, sunken ? PLAT_SYSCOLOR_BUTTON_HIGHLIGHT : PLAT_SYSCOLOR_3D_DARK_SHADOW);
    XDrawLine(d->dpy, d->w, d->gc, r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
    XDrawLine(d->dpy, d->w, d->gc, r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
}

void x11_dialog_focus_frame(X11_DIALOG* d, const XRectangle& r, int sys_color) {
    x11_dialog_color(d, sys_color);
    XSetLineAttributes(d->dpy, d->gc, 1, LineOnOffDash, CapButt, JoinMiter);
    // XDrawRectangle covers one pixel more than the width it is given. For a width of 80 it gets
    // 73 and draws from r.x + 3 to r.x + 76, which leaves three pixels free on both sides.
    XDrawRectangle(d->dpy, d->w, d->gc, r.x + 3, r.y + 3, unsigned(r.width - 7), unsigned(r.height - 7));
    // The context is shared, so without this the next bevel would be dashed too.
    XSetLineAttributes(d->dpy, d->gc, 1, LineSolid, CapButt, JoinMiter);
}

int x11_dialog_hit(const XRectangle* rects, int count, int x, int y) {
    for (int i = 0; i < count; ++i) {
        const XRectangle& r = rects[i];
        // The right and bottom edges are exclusive, so a point between two touching rectangles
        // belongs to just one.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return i;
    }
    return -1;
}

void x11_dialog_mapped(X11_DIALOG* d) {
    if (plat_x11_no_wm()) XSetInputFocus(d->dpy, d->w, RevertToParent, CurrentTime);
}

#endif
