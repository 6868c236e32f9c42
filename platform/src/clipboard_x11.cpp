// The clipboard on X11: we own the CLIPBOARD selection through a hidden
// window on the display's connection and answer requests from the pump
// (plat_x11_clip_event); reading another owner's data waits at most ~1 s.
#ifdef TROV_HAVE_X11
#include "display_x11.h"
#include "plat/clipboard.h"
#include "plat/clock.h"

#include <X11/Xatom.h>
#include <poll.h>

namespace {

struct ClipOwner {
    Display* dpy = nullptr;
    Window win = 0;
    bool owned = false;
    bool is_image = false;
    std::string text; // UTF-8
    std::string bmp;
};
ClipOwner c;

Window owner_window(Display* dpy) {
    if (c.dpy != dpy) {
        c = ClipOwner{};
        c.dpy = dpy;
    }
    if (!c.win) {
        XSetWindowAttributes a{};
        a.event_mask = PropertyChangeMask;
        c.win = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent,
                              InputOnly, CopyFromParent, CWEventMask, &a);
    }
    return c.win;
}

Atom at(const char* n) { return plat_x11_atom(n); }

bool is_text_target(Atom t) {
    return t == at("UTF8_STRING") || t == at("text/plain;charset=utf-8") || t == XA_STRING ||
           t == at("TEXT") || t == at("text/plain");
}

// Answers one request: the property is set on the requestor, or refused
// (property None) when we cannot give that target.
void answer(const XSelectionRequestEvent& r) {
    Display* dpy = c.dpy;
    XSelectionEvent ev{};
    ev.type = SelectionNotify;
    ev.display = dpy;
    ev.requestor = r.requestor;
    ev.selection = r.selection;
    ev.target = r.target;
    ev.time = r.time;
    Atom prop = r.property != None ? r.property : r.target; // obsolete clients
    ev.property = None;
    long max_bytes = XExtendedMaxRequestSize(dpy) ? XExtendedMaxRequestSize(dpy) * 4 - 64
                                                   : XMaxRequestSize(dpy) * 4 - 64;
    auto put8 = [&](Atom type, const std::string& data) {
        if (long(data.size()) > max_bytes) return; // too big for one request: refused
        XChangeProperty(dpy, r.requestor, prop, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
        ev.property = prop;
    };
    if (c.owned && r.selection == at("CLIPBOARD")) {
        if (r.target == at("TARGETS")) {
            std::vector<Atom> t = {at("TARGETS")};
            if (c.is_image) {
                t.push_back(at("image/png"));
                t.push_back(at("image/bmp"));
            } else {
                t.push_back(at("UTF8_STRING"));
                t.push_back(at("text/plain;charset=utf-8"));
                t.push_back(XA_STRING);
            }
            XChangeProperty(dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(t.data()), int(t.size()));
            ev.property = prop;
        } else if (!c.is_image && is_text_target(r.target)) {
            if (r.target == XA_STRING) {
                // Latin-1 for old clients; what it cannot hold becomes '?'.
                std::string l1;
                size_t i = 0;
                while (i < c.text.size()) {
                    int32_t cp = 0;
                    unsigned char b = uint8_t(c.text[i]);
                    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
                    cp = len == 1 ? b : b & (0x3F >> (len - 1));
                    for (int k = 1; k < len && i + size_t(k) < c.text.size(); ++k)
                        cp = (cp << 6) | (uint8_t(c.text[i + size_t(k)]) & 0x3F);
                    i += size_t(len);
                    l1.push_back(cp < 256 ? char(cp) : '?');
                }
                put8(XA_STRING, l1);
            } else {
                put8(r.target, c.text);
            }
        } else if (c.is_image && r.target == at("image/bmp")) {
            put8(r.target, c.bmp);
        } else if (c.is_image && r.target == at("image/png")) {
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            if (plat_bmp_decode(c.bmp, px, &w, &h)) put8(r.target, plat_png_encode(px.data(), w, h, w));
        }
    }
    XSendEvent(dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&ev));
}

} // namespace

// Called by the pump for every event: true when it was the clipboard's.
bool plat_x11_clip_event(Display* dpy, const XEvent& e) {
    if (!c.win || c.dpy != dpy) return false;
    if (e.type == SelectionRequest && e.xselectionrequest.owner == c.win) {
        answer(e.xselectionrequest);
        XFlush(dpy);
        return true;
    }
    if (e.type == SelectionClear && e.xselectionclear.window == c.win) {
        c.owned = false;
        c.text.clear();
        c.bmp.clear();
        return true;
    }
    return e.xany.window == c.win; // our own property changes
}

// The connection goes away: the window with it.
void plat_x11_clip_forget() { c = ClipOwner{}; }

int plat_x11_clip_set(const std::string& text, const std::string& bmp, bool is_image) {
    Display* dpy = plat_x11_dpy();
    if (!dpy) return -1;
    Window w = owner_window(dpy);
    if (!w) return -1;
    XSetSelectionOwner(dpy, at("CLIPBOARD"), w, CurrentTime);
    if (XGetSelectionOwner(dpy, at("CLIPBOARD")) != w) return -1;
    c.owned = true;
    c.is_image = is_image;
    c.text = text;
    c.bmp = bmp;
    XFlush(dpy);
    return 0;
}

int plat_x11_clip_service() {
    Display* dpy = plat_x11_dpy();
    if (!dpy || !c.win || c.dpy != dpy) return 0;
    int n = 0;
    XEvent e;
    while (XCheckTypedWindowEvent(dpy, c.win, SelectionRequest, &e) ||
           XCheckTypedWindowEvent(dpy, c.win, SelectionClear, &e)) {
        plat_x11_clip_event(dpy, e);
        ++n;
    }
    XFlush(dpy);
    return n;
}

namespace {

// Waits until an event of `type` arrives for our window (for PropertyNotify:
// a new value of `prop`), answering requests for our own selection
// meanwhile; false when `end` passes first (a silent owner costs the time,
// not a hang).
bool wait_for(Display* dpy, Window w, int type, Atom prop, XEvent* e, uint64_t end) {
    for (;;) {
        if (XCheckTypedWindowEvent(dpy, w, type, e)) {
            if (type != PropertyNotify) return true;
            if (e->xproperty.atom == prop && e->xproperty.state == PropertyNewValue) return true;
            continue;
        }
        if (XCheckTypedWindowEvent(dpy, w, SelectionRequest, e)) {
            plat_x11_clip_event(dpy, *e);
            continue;
        }
        uint64_t now = plat_clock_ms();
        if (now >= end) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(end - now));
        XEventsQueued(dpy, QueuedAfterReading);
    }
}

// Reads the whole property (and deletes it): its type and 8-bit bytes.
bool take_property(Display* dpy, Window w, Atom prop, Atom* type, std::string& out) {
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    out.clear();
    long offset = 0;
    do {
        if (XGetWindowProperty(dpy, w, prop, offset, 1 << 20, False, AnyPropertyType, type, &format, &n,
                               &after, &data) != Success)
            return false;
        if (data && format == 8) out.append(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        offset += long(n / 4);
    } while (after > 0 && format == 8);
    XDeleteProperty(dpy, w, prop);
    return format == 8 || *type == at("INCR") || n == 0;
}

// The owner's data for one target: 0 and the bytes, or -1 (refused, silent,
// damaged). Large data comes in pieces (INCR): each piece is taken by
// deleting it, until an empty one; every piece must come within a second.
int read_selection(Display* dpy, Window w, Atom target, std::string& out, Atom* got_type = nullptr) {
    Atom prop = at("TROV_CLIP");
    XDeleteProperty(dpy, w, prop);
    XConvertSelection(dpy, at("CLIPBOARD"), target, prop, w, CurrentTime);
    XFlush(dpy);
    XEvent e;
    if (!wait_for(dpy, w, SelectionNotify, None, &e, plat_clock_ms() + 1000)) return -1;
    if (e.xselection.property == None) return -1;
    // The change that brought the answer's property is no piece of it.
    while (XCheckTypedWindowEvent(dpy, w, PropertyNotify, &e)) {
    }
    Atom type = None;
    if (!take_property(dpy, w, prop, &type, out)) return -1;
    if (got_type) *got_type = type;
    if (type != at("INCR")) return 0;
    // Deleting the INCR property (done above) asks for the first piece.
    XFlush(dpy);
    out.clear();
    std::string piece;
    for (;;) {
        if (!wait_for(dpy, w, PropertyNotify, prop, &e, plat_clock_ms() + 1000)) return -1;
        if (!take_property(dpy, w, prop, &type, piece)) return -1;
        if (got_type && !piece.empty()) *got_type = type;
        XFlush(dpy);
        if (piece.empty()) return 0;
        if (out.size() + piece.size() > (size_t(1) << 30)) return -1; // no end in sight
        out += piece;
    }
}


} // namespace

int plat_x11_clip_get(bool image, std::string& out) {
    Display* dpy = plat_x11_dpy();
    if (!dpy) return -1;
    Window w = owner_window(dpy);
    if (!w) return -1;
    Window owner = XGetSelectionOwner(dpy, at("CLIPBOARD"));
    if (owner == None) return -1;
    if (owner == w && c.owned) { // our own: no round trip through the server
        if (image != c.is_image) return -1;
        out = image ? c.bmp : c.text;
        return 0;
    }
    if (image) return read_selection(dpy, w, at("image/bmp"), out);
    // Older owners offer Latin-1 text only (STRING), some of them whatever
    // was asked for.
    Atom type = None;
    if (read_selection(dpy, w, at("UTF8_STRING"), out, &type) != 0 &&
        read_selection(dpy, w, XA_STRING, out, &type) != 0)
        return -1;
    if (type == XA_STRING) out = plat_x11_utf8_from_latin1(out);
    return 0;
}
#endif
