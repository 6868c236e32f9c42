// The X11 display backend: one connection per process, a real top-level
// window per frame, the back buffer in MIT-SHM shared memory so that a
// transfer is one XShmPutImage (plain XPutImage when the server cannot share
// memory), keys and buttons translated into our event records, and requests
// of other programs as ClientMessages.
#ifdef TROV_HAVE_X11
#include "display_x11.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/text.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Connects the window records of the library with an X server. The record g holds the single
// connection and the map from X windows to window records; it is filled when the first window or
// query needs the display. Creating a window attaches an XWin to its record, gives it an image
// over the back buffer and enters it in the map. Incoming events pass the input method, then the
// clipboard code, then handle, which turns them into PLAT_EVENT records for delivery. X errors
// arrive late and are only noted in g_error, so code that cares clears it, makes a request that
// waits for the server, and then looks.
struct Conn {
    Display* dpy = nullptr;
    std::string name;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    bool direct = false; // 32 bits per pixel, 0x00RRGGBB, our byte order
    // Starts as a guess from the server's extension list and is cleared for the whole connection
    // when the server refuses a first attach.
    bool shm = false;
    XIM xim = nullptr;
    // Set by read_modifier_map. A zero mask means that no key of that kind is mapped.
    unsigned alt_mask = Mod1Mask, level3_mask = 0, numlock_mask = 0;
    // Indexed by cursor shape and filled on first use by cursor_for; plat_x11_close_display frees
    // them.
    Cursor cursors[8] = {};
    // Lets handle find the record for an event. x11_destroy removes the entry, so events that
    // arrive afterwards find nothing and are dropped.
    std::map<Window, PLAT_WINDOW*> wins;
    bool failed = false; // the display could not be opened: said once
};

// The part of a window that belongs to this backend. x11_create allocates it, backend_data points
// to it, and x11_destroy deletes it and clears that pointer.
struct XWin {
    Window w = 0;
    GC gc = nullptr;
    // Null when the visual needs converted pixels; x11_transfer then builds a temporary image
    // instead.
    XImage* img = nullptr;
    XShmSegmentInfo* seg = nullptr; // the image keeps a pointer to it
    // True while the back buffer lives in the shared segment. The record's own buffer_pixels is
    // empty then.
    bool shm = false;
    XIC xic = nullptr;
    // Follows MapNotify and UnmapNotify, so it says what the server has done, not what was asked
    // for. x11_create waits for it and x11_raise decides by it.
    bool mapped = false;
    // Set when the server reports the window destroyed, so that x11_destroy does not destroy it a
    // second time.
    bool gone = false;
    int root_x = 0, root_y = 0;
};

// Recursive, so a thread that already holds it, such as one inside handle, can enter a locking
// function again.
std::recursive_mutex g_mutex; // the connection record (Xlib locks itself)
Conn g;
// Errors come back asynchronously. The value is meaningful only when it was set to 0 before the
// request and a reply or XSync was awaited after it.
int g_error = 0; // last X error code seen by our handler
bool g_modal = false; // a message box is open: frames take no input

// Replaces Xlib's default handler, which would end the program on the first error.
int on_x_error(Display*, XErrorEvent* e) {
    // Errors come for windows of other programs that vanished meanwhile and
    // for a shared-memory attach the server refuses; the caller checks.
    g_error = e->error_code;
    return 0;
}

XWin* xw(PLAT_WINDOW* win) { return static_cast<XWin*>(win->backend_data); }

Atom atom(const char* name) { return XInternAtom(g.dpy, name, False); }

// Translates the modifier state of an X event. AltGr counts as Ctrl and Alt together: with
// level3_mask 0x80, a state of 0x80 gives both bits.
uint32_t mods_of(unsigned state) {
    uint32_t m = 0;
    if (state & ShiftMask) m |= PLAT_MOD_SHIFT;
    if (state & ControlMask) m |= PLAT_MOD_CTRL;
    if (state & g.alt_mask) m |= PLAT_MOD_ALT;
    if (g.level3_mask && (state & g.level3_mask)) m |= PLAT_MOD_CTRL | PLAT_MOD_ALT;
    if (state & LockMask) m |= PLAT_MOD_CAPS;
    if (g.numlock_mask && (state & g.numlock_mask)) m |= PLAT_MOD_NUM;
    return m;
}

// Which modifier bits Alt, AltGr and NumLock sit on.
void read_modifier_map() {
    // Back to the defaults first, because this runs again at each keyboard change and a bit from
    // the old layout must not survive.
    g.alt_mask = Mod1Mask;
    g.level3_mask = 0;
    g.numlock_mask = 0;
    XModifierKeymap* mm = XGetModifierMapping(g.dpy);
    if (!mm) return;
    bool alt_found = false;
    // Rows 0 to 2 of the map are Shift, Lock and Control, whose meaning is fixed. Rows 3 to 7 are
    // Mod1 to Mod5, which each layout assigns as it likes.
    for (int mod = 3; mod < 8; ++mod)
        for (int k = 0; k < mm->max_keypermod; ++k) {
            // The map is one flat array with max_keypermod entries per row; unused entries are 0.
            KeyCode kc = mm->modifiermap[mod * mm->max_keypermod + k];
            if (!kc) continue;
            KeySym ks = XkbKeycodeToKeysym(g.dpy, kc, 0, 0);
            // The row number is also the bit number in an event's state: row 3 gives 8, which is
            // Mod1Mask, and row 7 gives 128, which is Mod5Mask.
            unsigned bit = 1u << mod;
            // The first row with an Alt or Meta key wins, so a Meta entry on a later row does not
            // move Alt away from it.
            if ((ks == XK_Alt_L || ks == XK_Alt_R || ks == XK_Meta_L) && !alt_found) {
                g.alt_mask = bit;
                alt_found = true;
            } else if (ks == XK_ISO_Level3_Shift || ks == XK_Mode_switch) {
                g.level3_mask = bit;
            } else if (ks == XK_Num_Lock) {
                g.numlock_mask = bit;
            }
        }
    XFreeModifiermap(mm);
}

// The caller must hold g_mutex. An open connection is reused; after a failure the next call tries
// again, and only the message is held back.
bool open_locked() {
    if (g.dpy) return true;
    std::string name;
    plat_env_get("DISPLAY", name);
    // Xlib needs this before the connection is opened, because several threads may use it.
    XInitThreads();
    Display* dpy = XOpenDisplay(name.c_str());
    if (!dpy) {
        // Reported once per display name: a second failure on the same name is silent, another
        // DISPLAY value is reported again.
        if (!g.failed || g.name != name)
            plat_message(stderr, CP850("CreateWindow: Bildschirm \"%s\" kann nicht geöffnet werden\n"),
                         name.c_str());
        std::fflush(stderr);
        g.failed = true;
        g.name = name;
        return false;
    }
    g = Conn{};
    g.dpy = dpy;
    g.name = name;
    // The handler applies to the whole process, not just to this connection.
    XSetErrorHandler(on_x_error);
    g.screen = DefaultScreen(dpy);
    g.root = RootWindow(dpy, g.screen);
    g.visual = DefaultVisual(dpy, g.screen);
    g.depth = DefaultDepth(dpy, g.screen);
    {
        int n = 0;
        // Depth and storage size differ: a screen of depth 24 may keep its pixels in 24 or 32
        // bits, and only 32 fits the back buffer's uint32_t pixels.
        bool bpp32 = false;
        XPixmapFormatValues* f = XListPixmapFormats(dpy, &n);
        for (int i = 0; i < n; ++i)
            if (f[i].depth == g.depth && f[i].bits_per_pixel == 32) bpp32 = true;
        if (f) XFree(f);
        // The first byte of the value 1 is 1 on a little-endian machine. The server's image byte
        // order has to agree with ours before pixels can go out unconverted.
        const uint16_t probe = 1;
        bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
        g.direct = bpp32 && g.visual->c_class == TrueColor && g.visual->red_mask == 0xFF0000 &&
                   g.visual->green_mask == 0xFF00 && g.visual->blue_mask == 0xFF &&
                   (ImageByteOrder(dpy) == LSBFirst) == little;
    }
    std::string shm_setting;
    // Shared memory is on unless TROVX11SHM is set to exactly "0".
    bool shm_wanted = !(plat_env_get("TROVX11SHM", shm_setting) && shm_setting == "0");
    // Needs direct, because the server reads the back buffer as it stands. The extension may also
    // be offered by a server on another machine, so the attach in make_shm_image has the last
    // word.
    g.shm = shm_wanted && g.direct && XShmQueryExtension(dpy);
    // Auto-repeat as presses only, so a held key is a repeated KEY_DOWN.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    // Has to come before XOpenIM, which picks the input method by these modifiers.
    XSetLocaleModifiers("");
    // May stay null when there is no input method; windows then get no input context and key_event
    // uses XLookupString.
    g.xim = XOpenIM(dpy, nullptr, nullptr, nullptr);
    read_modifier_map();
    return true;
}

// Makes a cursor on first use and keeps it for the connection. A shape outside 0 to 7 becomes the
// arrow, which also keeps the array index in range.
Cursor cursor_for(int shape) {
    if (shape < 0 || shape > 7) shape = PLAT_CURSOR_ARROW;
    if (g.cursors[shape]) return g.cursors[shape];
    Cursor c = 0;
    switch (shape) {
    // X has no call for an invisible cursor. An empty bitmap serves as shape and mask, and a mask
    // without set bits draws nothing.
    case PLAT_CURSOR_NONE: {
        static const char zero[8] = {};
        Pixmap p = XCreateBitmapFromData(g.dpy, g.root, zero, 8, 8);
        XColor black{};
        c = XCreatePixmapCursor(g.dpy, p, p, &black, &black, 0, 0);
        // The server has made the cursor from the bitmap, so the pixmap is no longer needed.
        XFreePixmap(g.dpy, p);
        break;
    }
    case PLAT_CURSOR_PLUS: c = XCreateFontCursor(g.dpy, XC_tcross); break;
    case PLAT_CURSOR_FINGER: c = XCreateFontCursor(g.dpy, XC_hand2); break;
    case PLAT_CURSOR_WAIT: c = XCreateFontCursor(g.dpy, XC_watch); break;
    case PLAT_CURSOR_IBEAM: c = XCreateFontCursor(g.dpy, XC_xterm); break;
    case PLAT_CURSOR_SIZE_ALL: c = XCreateFontCursor(g.dpy, XC_fleur); break;
    default: c = XCreateFontCursor(g.dpy, XC_left_ptr); break;
    }
    g.cursors[shape] = c;
    return c;
}

// ---- the back buffer in shared memory ------------------------------------------
void free_image(XWin* x) {
    if (!x->img) return;
    if (x->shm) {
        XShmDetach(g.dpy, x->seg);
        // Waits until the server has let go of the segment before our own mapping is dropped.
        XSync(g.dpy, False);
        x->img->data = nullptr;
        XDestroyImage(x->img);
        // The segment was marked for removal right after the attach, so the system frees it when
        // the last side has detached.
        shmdt(x->seg->shmaddr);
        delete x->seg;
        x->seg = nullptr;
        x->shm = false;
    } else {
        x->img->data = nullptr; // the buffer belongs to the window record
        XDestroyImage(x->img);
    }
    x->img = nullptr;
}

// Makes the image over a back buffer of w x h; with shared memory the buffer
// itself lives in the segment (copied from `old`). False when no image can
// be made over shared memory (the caller then uses memory of its own).
bool make_shm_image(XWin* x, int w, int h, const PLAT_SURFACE* old, PLAT_SURFACE* out) {
    // The image keeps this pointer, so the structure must live as long as the image; free_image
    // deletes both together.
    XShmSegmentInfo* seg = new XShmSegmentInfo{};
    XImage* img = XShmCreateImage(g.dpy, g.visual, unsigned(g.depth), ZPixmap, nullptr, seg,
                                  unsigned(w), unsigned(h));
    // Undoes whatever exists so far and returns false. The window's old image is not touched
    // before success, so after a failure the caller can go on with the old buffer.
    auto give_up = [&](bool detach) {
        if (detach) shmdt(seg->shmaddr);
        if (img) {
            img->data = nullptr;
            XDestroyImage(img);
        }
        delete seg;
        return false;
    };
    // The back buffer is addressed as rows of w pixels of four bytes. An image with padded rows
    // would not match that.
    if (!img || img->bytes_per_line != w * 4) return give_up(false);
    // Private to this user; removed as soon as the server holds it.
    seg->shmid = shmget(IPC_PRIVATE, size_t(w) * size_t(h) * 4, IPC_CREAT | 0600);
    if (seg->shmid < 0) return give_up(false);
    // One mapping serves both: the image reads the same memory the program draws into.
    seg->shmaddr = img->data = static_cast<char*>(shmat(seg->shmid, nullptr, 0));
    // shmat reports failure as -1, not as null. No mapping exists then, so only the segment itself
    // has to be removed.
    if (seg->shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(seg->shmid, IPC_RMID, nullptr);
        return give_up(false);
    }
    // The server only reads pixels from the segment and never writes into it.
    seg->readOnly = True;
    g_error = 0;
    XShmAttach(g.dpy, seg);
    // The attach has no reply; a refusal reaches g_error only once the server has worked through
    // the queue.
    XSync(g.dpy, False);
    // Marked for removal as soon as the attach is decided. The memory lasts while someone is
    // attached, and nothing is left behind if the program ends abruptly.
    shmctl(seg->shmid, IPC_RMID, nullptr);
    if (g_error) { // a server on another machine cannot see our memory
        // Windows made later go straight to ordinary memory instead of trying again.
        g.shm = false;
        return give_up(true);
    }
    uint32_t* px = reinterpret_cast<uint32_t*>(seg->shmaddr);
    // Area that the old buffer does not cover starts as 0, black. Going from 640x480 to 800x600
    // copies 480 rows of 2560 bytes, each to the start of a row that is 800 pixels long.
    std::memset(px, 0, size_t(w) * size_t(h) * 4);
    if (old && old->pixels)
        for (int r = 0; r < std::min(h, old->height); ++r)
            std::memcpy(px + size_t(r) * w, old->pixels + size_t(r) * old->stride,
                        size_t(std::min(w, old->width)) * 4);
    // Only now, after the copy: `old` may point into the very segment that is released here.
    free_image(x);
    x->img = img;
    x->seg = seg;
    x->shm = true;
    *out = PLAT_SURFACE{px, w, h, w};
    return true;
}

// An image over the window record's own buffer (no shared memory).
void make_plain_image(PLAT_WINDOW* win, XWin* x) {
    // The new image points into win->buffer without copying, so it has to be made again whenever
    // that buffer moves or changes size.
    free_image(x);
    if (!g.direct) return; // converted pixel by pixel at each transfer
    x->img = XCreateImage(g.dpy, g.visual, unsigned(g.depth), ZPixmap, 0,
                          reinterpret_cast<char*>(win->buffer.pixels), unsigned(win->buffer.width),
                          unsigned(win->buffer.height), 32, win->buffer.stride * 4);
}

// Builds the window manager's hints from the record's position, size and limits. x11_move_resize
// relies on this and puts the new values into the record for the length of the call.
void set_size_hints(PLAT_WINDOW* win, XWin* x) {
    XSizeHints* sh = XAllocSizeHints();
    if (!sh) return;
    sh->flags = PPosition | USPosition | PWinGravity;
    sh->x = win->x;
    sh->y = win->y;
    sh->win_gravity = StaticGravity; // x, y are of the client area
    if (win->fixed_size) {
        sh->flags |= PMinSize | PMaxSize;
        sh->min_width = sh->max_width = win->width;
        sh->min_height = sh->max_height = win->height;
    } else {
        // One limit is enough for a minimum; the other is raised to 1. With min_w 300 and min_h 0
        // the hint says 300x1.
        if (win->min_w > 0 || win->min_h > 0) {
            sh->flags |= PMinSize;
            sh->min_width = std::max(win->min_w, 1);
            sh->min_height = std::max(win->min_h, 1);
        }
        // A maximum needs both numbers, since the hint has no way to leave one direction open.
        if (win->max_w > 0 && win->max_h > 0) {
            sh->flags |= PMaxSize;
            sh->max_width = win->max_w;
            sh->max_height = win->max_h;
        }
    }
    XSetWMNormalHints(g.dpy, x->w, sh);
    XFree(sh);
}

// Asks the window manager to change up to two states of a mapped window. Both travel in one
// message, so the two halves of maximizing change together.
void send_wm_state(Window w, long action, const char* a1, const char* a2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = action; // 0 remove, 1 add
    e.xclient.data.l[1] = long(atom(a1));
    e.xclient.data.l[2] = a2 ? long(atom(a2)) : 0;
    e.xclient.data.l[3] = 1;
    // The message goes to the root window with the masks a window manager listens on; the window
    // itself does not receive it.
    XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Brings a window to the front and gives it the focus. It should be mapped already, since X
// refuses the focus to a window that is not viewable; x11_raise checks that first.
void activate(Window w) {
    // Without a window manager nobody would answer the request below, so the focus is set
    // directly.
    if (plat_x11_no_wm()) {
        XRaiseWindow(g.dpy, w);
        g_error = 0;
        XSetInputFocus(g.dpy, w, RevertToParent, CurrentTime);
        return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // asked on behalf of the user (another program of ours)
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XRaiseWindow(g.dpy, w);
}

// ---- events -------------------------------------------------------------------
void deliver(PLAT_WINDOW* win, PLAT_EVENT ev) { plat_events_deliver(win, std::move(ev)); }

// Delivers the key itself first and then, for a press that types something, a PLAT_EV_CHAR with
// the byte from plat_key_char. Modifier keys and releases end after the key event.
void key_event(PLAT_WINDOW* win, XKeyEvent& k) {
    bool press = k.type == KeyPress;
    // X reports the modifiers as they were before this key; the key's own bit is worked in further
    // down.
    uint32_t before = mods_of(k.state);
    // Characters are looked up without Ctrl, whose control codes follow the
    // classic rules (plat_key_char), not Xlib's.
    XKeyEvent plain = k;
    plain.state &= ~unsigned(ControlMask);
    KeySym ks = NoSymbol;
    char buf[64];
    int n = 0;
    XWin* x = xw(win);
    // The input context accepts presses only, so releases are looked up the plain way.
    if (press && x->xic) {
        Status st;
        n = Xutf8LookupString(x->xic, &plain, buf, sizeof buf - 1, &ks, &st);
        // On overflow the buffer was not filled, so its length must not be used.
        if (st == XBufferOverflow || st == XLookupNone) n = 0;
        // The input method gave text without a keysym, so the key's first symbol stands in for it.
        if (st == XLookupChars) ks = XLookupKeysym(&plain, 0);
    } else {
        n = XLookupString(&plain, buf, sizeof buf - 1, &ks, nullptr);
        // XLookupString gives Latin-1: make it UTF-8 like the other path.
        std::string u;
        for (int i = 0; i < n; ++i) plat_utf8_append(u, uint8_t(buf[i]));
        n = int(std::min(u.size(), sizeof buf - 1));
        std::memcpy(buf, u.data(), size_t(n));
    }
    // Both paths limit n to 63, so the closing zero still fits into the 64 bytes.
    buf[n] = 0;
    uint32_t modbit = plat_keysym_modifier(uint32_t(ks));
    // Pressing Shift arrives without the Shift bit and leaves with it; releasing it arrives with
    // the bit and leaves without.
    uint32_t mods = press ? before | modbit : before & ~modbit;
    PLAT_EVENT ev;
    ev.mods = mods;
    if (modbit == (PLAT_MOD_CTRL | PLAT_MOD_ALT)) {
        // AltGr: Ctrl and Alt, as the classic system reports that key.
        ev.type = press ? PLAT_EV_KEY_DOWN : PLAT_EV_KEY_UP;
        // The pair is nested: Ctrl goes down before Alt and comes up after it.
        ev.key = press ? PLAT_VK_CONTROL : PLAT_VK_MENU;
        deliver(win, ev);
        ev.key = press ? PLAT_VK_MENU : PLAT_VK_CONTROL;
        deliver(win, ev);
        return;
    }
    int vk = 0;
    // Three tries in order. The keypad goes by the translated symbol, so the same key is a digit
    // or an arrow.
    if (ks >= 0xFF80 && ks <= 0xFFBD) vk = plat_keysym_vk(uint32_t(ks)); // keypad as NumLock says
    // Other keys go by their unshifted symbol, so Shift+1 is reported as the key 1 although '!'
    // has no key number of its own.
    if (!vk) vk = plat_keysym_vk(uint32_t(XLookupKeysym(&k, 0)));      // the key's first symbol
    if (!vk) vk = plat_keysym_vk(uint32_t(ks));
    ev.type = press ? PLAT_EV_KEY_DOWN : PLAT_EV_KEY_UP;
    ev.key = vk;
    // A key without a number gives no key event, but it may still type a character below.
    if (vk || modbit) deliver(win, ev);
    if (!press || modbit) return;
    uint32_t cp = 0;
    // For function-type keys the looked-up text is ignored: Xlib offers 127 for Delete, while
    // plat_keysym_unicode gives 0 and nothing is typed. Return still gives 13 this way.
    if (ks >= 0xFF00 && ks <= 0xFFFF) {
        cp = plat_keysym_unicode(uint32_t(ks)); // Delete and the like type nothing
    } else if (ks == XK_ISO_Left_Tab) {
        // Shift+Tab has a keysym of its own below 0xFF00, so the branch above misses it.
        cp = 9;
    } else if (n > 0) {
        size_t i = 0;
        int32_t c = plat_utf8_decode(std::string_view(buf, size_t(n)), i);
        cp = c > 0 ? uint32_t(c) : 0;
    } else {
        cp = plat_keysym_unicode(uint32_t(ks));
    }
    // Taken from the raw state, because mods shows the same two bits for AltGr and for Ctrl and
    // Alt held together.
    bool level3 = g.level3_mask && (k.state & g.level3_mask);
    int ch = plat_key_char(cp, uint32_t(ks), mods, level3);
    if (ch > 0) {
        PLAT_EVENT c;
        c.type = PLAT_EV_CHAR;
        c.ch = ch;
        c.key = vk;
        c.mods = mods;
        deliver(win, c);
    }
}

// The position in a ConfigureNotify can be relative to the window manager's frame, so the server
// is asked where the client area lies on the screen. An event follows only when that differs from
// the record.
void update_position(PLAT_WINDOW* win, XWin* x) {
    Window child;
    int rx = 0, ry = 0;
    if (!XTranslateCoordinates(g.dpy, x->w, g.root, 0, 0, &rx, &ry, &child)) return;
    if (rx != win->x || ry != win->y) {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_MOVE;
        ev.x = rx;
        ev.y = ry;
        deliver(win, ev);
    }
}

// Carries out a request sent by plat_x11_frame_send, perhaps from another program. The type is
// checked first, then the window is raised, minimized or restored, and the event follows so that
// the program learns of it.
void request_event(PLAT_WINDOW* win, int type, int command) {
    if (!plat_frames_request_ok(type)) return;
    if (type == PLAT_EV_RAISE) plat_window_raise(win);
    else if (type == PLAT_EV_MINIMIZE) plat_window_show(win, PLAT_SHOW_MINIMIZED);
    else if (type == PLAT_EV_RESTORE) plat_window_show(win, PLAT_SHOW_NORMAL);
    PLAT_EVENT ev;
    ev.type = type;
    ev.command = command;
    deliver(win, ev);
}

// Turns one X event into at most a few records for the window it belongs to. Called with g_mutex
// held.
void handle(XEvent& e) {
    // Concerns the keyboard and no particular window, so it must be dealt with before the window
    // lookup would discard it.
    if (e.type == MappingNotify) {
        XRefreshKeyboardMapping(&e.xmapping);
        read_modifier_map();
        return;
    }
    // Events can still be queued for a window that x11_destroy has already taken out of the map.
    auto it = g.wins.find(e.xany.window);
    if (it == g.wins.end()) return;
    PLAT_WINDOW* win = it->second;
    XWin* x = xw(win);
    // Only keys and buttons are held back. Expose, resize and focus events still pass, so the
    // frames behind the message box stay up to date.
    if (g_modal && (e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress ||
                    e.type == ButtonRelease))
        return;
    PLAT_EVENT ev;
    switch (e.type) {
    case KeyPress:
    case KeyRelease: key_event(win, e.xkey); break;
    case ButtonPress:
    case ButtonRelease: {
        XButtonEvent& b = e.xbutton;
        ev.x = b.x;
        ev.y = b.y;
        ev.mods = mods_of(b.state);
        // The wheel arrives as buttons 4 and 5, with a press and a release for one notch. Only the
        // press counts, as 120 up or down.
        if (b.button == 4 || b.button == 5) {
            if (e.type == ButtonRelease) break;
            ev.type = PLAT_EV_WHEEL;
            ev.wheel = b.button == 4 ? 120 : -120;
            deliver(win, ev);
            break;
        }
        if (b.button == 1) ev.button = PLAT_BUTTON_LEFT;
        else if (b.button == 2) ev.button = PLAT_BUTTON_MIDDLE;
        else if (b.button == 3) ev.button = PLAT_BUTTON_RIGHT;
        else break;
        ev.type = e.type == ButtonPress ? PLAT_EV_BUTTON_DOWN : PLAT_EV_BUTTON_UP;
        deliver(win, ev);
        break;
    }
    case MotionNotify:
    case EnterNotify: {
        // Entering counts as a motion too, so the pointer's position is known before it moves
        // inside the window.
        int mx = e.type == MotionNotify ? e.xmotion.x : e.xcrossing.x;
        int my = e.type == MotionNotify ? e.xmotion.y : e.xcrossing.y;
        unsigned st = e.type == MotionNotify ? e.xmotion.state : e.xcrossing.state;
        // A run of motions needs only its last position.
        if (!win->queue.empty() && win->queue.back().type == PLAT_EV_MOTION) win->queue.pop_back();
        ev.type = PLAT_EV_MOTION;
        ev.x = mx;
        ev.y = my;
        ev.mods = mods_of(st);
        deliver(win, ev);
        break;
    }
    case LeaveNotify:
        // Only a real leave (not one to a child window or a grab's).
        if (e.xcrossing.mode != NotifyNormal || e.xcrossing.detail == NotifyInferior) break;
        ev.type = PLAT_EV_LEAVE;
        ev.x = e.xcrossing.x;
        ev.y = e.xcrossing.y;
        ev.mods = mods_of(e.xcrossing.state);
        deliver(win, ev);
        break;
    case Expose:
        ev.type = PLAT_EV_EXPOSE;
        ev.x = e.xexpose.x;
        ev.y = e.xexpose.y;
        ev.width = e.xexpose.width;
        ev.height = e.xexpose.height;
        deliver(win, ev);
        break;
    case ConfigureNotify:
        // A ConfigureNotify also comes for a mere move. The size is compared with the record, and
        // the position is checked on its own below.
        if (e.xconfigure.width != win->width || e.xconfigure.height != win->height) {
            ev.type = PLAT_EV_RESIZE;
            ev.width = e.xconfigure.width;
            ev.height = e.xconfigure.height;
            deliver(win, ev);
        }
        update_position(win, x);
        break;
    case MapNotify:
        x->mapped = true;
        // Appearing again while marked minimized means that the window was restored, for example
        // from the task bar.
        if (win->minimized) {
            ev.type = PLAT_EV_RESTORE;
            deliver(win, ev);
        }
        // Without a window manager nobody gives the new window the focus.
        if (plat_x11_no_wm()) {
            // This is the earliest moment for it: the server gives the focus only to a window that
            // is viewable.
            g_error = 0;
            XSetInputFocus(g.dpy, x->w, RevertToParent, CurrentTime);
        }
        update_position(win, x);
        break;
    case UnmapNotify:
        x->mapped = false;
        // A window that vanishes without having been hidden by the program was minimized by the
        // window manager.
        if (win->show != PLAT_SHOW_HIDDEN && !win->minimized) {
            ev.type = PLAT_EV_MINIMIZE;
            deliver(win, ev);
        }
        break;
    case FocusIn:
    case FocusOut:
        // A grab takes the focus for a moment and gives it back; the program should not see that
        // as a change.
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) break;
        // Here the focus merely follows the pointer and was not given to this window.
        if (e.xfocus.detail == NotifyPointer) break;
        if (x->xic) (e.type == FocusIn ? XSetICFocus : XUnsetICFocus)(x->xic);
        ev.type = e.type == FocusIn ? PLAT_EV_FOCUS_IN : PLAT_EV_FOCUS_OUT;
        deliver(win, ev);
        break;
    case ClientMessage:
        if (e.xclient.message_type == atom("WM_PROTOCOLS") &&
            Atom(e.xclient.data.l[0]) == atom("WM_DELETE_WINDOW")) {
            // The window stays open; closing is left to whoever receives the event.
            ev.type = PLAT_EV_CLOSE;
            deliver(win, ev);
        } else if (e.xclient.message_type == atom("_TROV_REQUEST") && e.xclient.format == 32) {
            request_event(win, int(e.xclient.data.l[0]), int(e.xclient.data.l[1]));
        }
        break;
    case DestroyNotify:
        x->gone = true;
        break;
    default: break;
    }
}

// Empties the event queue; the caller holds g_mutex. The result counts the events given to handle,
// not those taken by the input method or the clipboard.
int pump_locked() {
    int n = 0;
    while (g.dpy && XPending(g.dpy)) {
        XEvent e;
        XNextEvent(g.dpy, &e);
        // The input method may keep a key for itself, such as a dead key waiting for its letter.
        // Passing it on as well would report it twice.
        if (XFilterEvent(&e, None)) continue;
        if (plat_x11_clip_event(g.dpy, e)) continue;
        handle(e);
        ++n;
    }
    return n;
}

// ---- backend functions ----------------------------------------------------------
bool x11_create(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!open_locked()) return false;
    XWin* x = new XWin;
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(g.dpy, g.screen);
    // Keeps the old contents at the top left corner when the size changes, where the server would
    // otherwise discard them.
    a.bit_gravity = NorthWestGravity;
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                   StructureNotifyMask | FocusChangeMask;
    x->w = XCreateWindow(g.dpy, g.root, win->x, win->y, unsigned(win->width), unsigned(win->height), 0,
                         g.depth, InputOutput, g.visual, CWBackPixel | CWBitGravity | CWEventMask, &a);
    if (!x->w) {
        delete x;
        return false;
    }
    win->backend_data = x;
    x->gc = XCreateGC(g.dpy, x->w, 0, nullptr);
    // The back buffer: in shared memory when the server can read it there.
    PLAT_SURFACE moved;
    if (g.shm && make_shm_image(x, win->buffer.width, win->buffer.height, &win->buffer, &moved)) {
        win->buffer = moved;
        // Gives the old memory back. An empty buffer_pixels is from now on the sign that the
        // pixels live in the segment; x11_destroy and x11_resize_buffer go by it.
        std::vector<uint32_t>().swap(win->buffer_pixels);
    } else {
        make_plain_image(win, x);
    }
    // Who we are: class, title, process, protocols.
    std::string cls = win->is_frame ? win->wclass : "TROVWindow";
    XClassHint ch;
    ch.res_name = cls.data();
    ch.res_class = cls.data();
    XWMHints wmh{};
    wmh.flags = InputHint | StateHint;
    wmh.input = True;
    wmh.initial_state = win->show == PLAT_SHOW_MINIMIZED ? IconicState : NormalState;
    std::string utf = plat_cp850_to_utf8(win->title);
    // This also writes WM_CLIENT_MACHINE, which frame_info compares with the host name before it
    // trusts a pid.
    Xutf8SetWMProperties(g.dpy, x->w, utf.c_str(), utf.c_str(), nullptr, 0, nullptr, &wmh, &ch);
    plat_x11_set_title(x->w, win->title);
    set_size_hints(win, x);
    // Xlib expects property data of format 32 as an array of long, even where a long has 64 bits.
    long pid = long(getpid());
    XChangeProperty(g.dpy, x->w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    static unsigned long serial = 0;
    // Seconds, milliseconds and a running number. frame_info joins them to one value, and the
    // number separates windows made in the same millisecond.
    long created[3] = {long(ts.tv_sec), long(ts.tv_nsec / 1000000), long(++serial)};
    XChangeProperty(g.dpy, x->w, atom("_TROV_FRAME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(created), 3);
    Atom del = atom("WM_DELETE_WINDOW");
    XSetWMProtocols(g.dpy, x->w, &del, 1);
    // What the title bar offers: no close box, no resizing of a fixed frame.
    long motif[5] = {1 /* functions */, 1 /* all but: */, 0, 0, 0};
    // With bit 1 set, the other bits name what is taken away: 32 closing, 2 resizing, 16
    // maximizing. A fixed frame with a close box gets 1 + 2 + 16 = 19.
    if (!win->close_box) motif[1] |= 32;
    if (win->fixed_size) motif[1] |= 2 | 16;
    XChangeProperty(g.dpy, x->w, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    if (win->transient_for) XSetTransientForHint(g.dpy, x->w, Window(win->transient_for));
    {
        // The states a window manager reads when the window is mapped.
        Atom st[3];
        int n = 0;
        // Before mapping, the property is written directly; once the window is mapped, a change
        // has to be asked for with send_wm_state. Three places suffice for two maximized states
        // and one above.
        if (win->show == PLAT_SHOW_MAXIMIZED) {
            st[n++] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
            st[n++] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        if (win->keep_above) st[n++] = atom("_NET_WM_STATE_ABOVE");
        if (n)
            XChangeProperty(g.dpy, x->w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(st), n);
    }
    if (g.xim) {
        x->xic = XCreateIC(g.xim, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                           x->w, XNFocusWindow, x->w, nullptr);
        long filter = 0;
        // XGetICValues returns null on success. The input method names further events it must see,
        // and they are added to the mask chosen above rather than replacing it.
        if (x->xic && !XGetICValues(x->xic, XNFilterEvents, &filter, nullptr) && filter)
            XSelectInput(g.dpy, x->w, a.event_mask | filter);
    }
    XDefineCursor(g.dpy, x->w, cursor_for(win->cursor));
    win->frame_id = uint64_t(x->w);
    // Entered before mapping, because handle needs the entry to notice the MapNotify waited for
    // below.
    g.wins[x->w] = win;
    if (win->show != PLAT_SHOW_HIDDEN) {
        XMapRaised(g.dpy, x->w);
        // Wait until the window is on the screen, so that what the program
        // does next (draw, warp the pointer, take keys) reaches it.
        // A loaded machine can take a while; the wait ends with the map.
        uint64_t until = plat_clock_ms() + 5000;
        // A window that starts minimized may not be mapped at all, so it is not waited for.
        while (!x->mapped && win->show != PLAT_SHOW_MINIMIZED) {
            // Queue first, poll second: Xlib may already have read the MapNotify, and the socket
            // would then stay quiet until the deadline.
            pump_locked();
            if (x->mapped) break;
            uint64_t now = plat_clock_ms();
            if (now >= until) break;
            pollfd p{ConnectionNumber(g.dpy), POLLIN, 0};
            // The map request may still sit in Xlib's output buffer; it has to leave before we
            // sleep.
            XFlush(g.dpy);
            poll(&p, 1, int(until - now));
        }
    }
    XFlush(g.dpy);
    return true;
}

// Takes the window apart from the inside out: image, input context, graphics context, map entry,
// then the window. A second call finds backend_data null and returns.
void x11_destroy(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return;
    if (g.dpy) {
        free_image(x);
        if (x->xic) XDestroyIC(x->xic);
        if (x->gc) XFreeGC(g.dpy, x->gc);
        g.wins.erase(x->w);
        if (!x->gone) XDestroyWindow(g.dpy, x->w);
        XFlush(g.dpy);
    }
    // The buffer lived in the segment: the record gets memory of its own
    // back, so nothing points into released memory.
    if (win->buffer_pixels.empty()) {
        win->buffer = PLAT_SURFACE{};
        win->dc_buffer.surface = PLAT_SURFACE{};
    }
    delete x;
    win->backend_data = nullptr;
}

// Copies the buffer rectangle from x0, y0 up to but not including x1, y1 to the window at wx, wy.
// Clipping is done against the window only, so the rectangle must lie inside the buffer.
void x11_transfer(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int wx, int wy) {
    XWin* x = xw(win);
    if (!x || !g.dpy) return;
    int w = x1 - x0, h = y1 - y0;
    // What hangs out on the left is cut from the source too: wx -10 with x0 0 and w 100 becomes wx
    // 0, x0 10 and w 90.
    if (wx < 0) { x0 -= wx; w += wx; wx = 0; }
    if (wy < 0) { y0 -= wy; h += wy; wy = 0; }
    w = std::min(w, win->width - wx);
    h = std::min(h, win->height - wy);
    if (w <= 0 || h <= 0) return;
    if (x->img && x->shm) {
        // The final False asks for no completion event, so the server may read the segment after
        // this returns; x11_sync waits for it.
        XShmPutImage(g.dpy, x->w, x->gc, x->img, x0, y0, wx, wy, unsigned(w), unsigned(h), False);
    } else if (x->img) {
        XPutImage(g.dpy, x->w, x->gc, x->img, x0, y0, wx, wy, unsigned(w), unsigned(h));
    } else {
        // A visual of another format: the pixels converted one by one.
        XImage* img = XCreateImage(g.dpy, g.visual, unsigned(g.depth), ZPixmap, 0, nullptr,
                                   unsigned(w), unsigned(h), 32, 0);
        if (!img) return;
        // Xlib has worked out bytes_per_line for the visual. malloc is needed because
        // XDestroyImage releases the data with the image.
        img->data = static_cast<char*>(std::malloc(size_t(img->bytes_per_line) * size_t(h)));
        if (!img->data) {
            XDestroyImage(img);
            return;
        }
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                XPutPixel(img, c, r,
                          plat_x11_pixel(win->buffer.pixels[size_t(y0 + r) * win->buffer.stride + x0 + c]));
        XPutImage(g.dpy, x->w, x->gc, img, 0, 0, wx, wy, unsigned(w), unsigned(h));
        XDestroyImage(img);
    }
    XFlush(g.dpy);
}

// The connection is shared, so this handles the events of all windows, whichever one was passed.
int x11_pump(PLAT_WINDOW*) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return pump_locked();
}

// The flush matters: a caller that sleeps on the descriptor would otherwise wait for answers to
// requests that were never sent. -1 means there is no connection.
int x11_wait_fd(PLAT_WINDOW*) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g.dpy) return -1;
    XFlush(g.dpy);
    return ConnectionNumber(g.dpy);
}

void x11_set_title(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (XWin* x = xw(win)) {
        plat_x11_set_title(x->w, win->title);
        XFlush(g.dpy);
    }
}

void x11_move_resize(PLAT_WINDOW* win, int px, int py, int w, int h) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return;
    // The record holds the new values just long enough to build the hints. It must show the old
    // ones again afterwards, because handle compares it with the ConfigureNotify and would
    // otherwise report no resize.
    int ox = win->x, oy = win->y, ow = win->width, oh = win->height;
    win->x = px;
    win->y = py;
    win->width = w;
    win->height = h;
    set_size_hints(win, x); // a fixed frame's limits move with it
    win->x = ox;
    win->y = oy;
    win->width = ow;
    win->height = oh;
    XMoveResizeWindow(g.dpy, x->w, px, py, unsigned(w), unsigned(h));
    XFlush(g.dpy);
}

void x11_show(PLAT_WINDOW* win, int show) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return;
    switch (show) {
    case PLAT_SHOW_HIDDEN: XUnmapWindow(g.dpy, x->w); break;
    case PLAT_SHOW_MINIMIZED: XIconifyWindow(g.dpy, x->w, g.screen); break;
    case PLAT_SHOW_MAXIMIZED:
        XMapRaised(g.dpy, x->w);
        // Sent after the mapping request, since a message to the window manager is the way to
        // change the state of a mapped window.
        send_wm_state(x->w, 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        break;
    default:
        XMapRaised(g.dpy, x->w);
        // A normal show also undoes maximizing.
        send_wm_state(x->w, 0, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        break;
    }
    XFlush(g.dpy);
}

void x11_size_limits(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x || !x->w) return;
    set_size_hints(win, x);
    XFlush(g.dpy);
}

void x11_transient(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x || !x->w) return;
    // 0 means no owner, and the property is removed rather than set to 0.
    if (win->transient_for) XSetTransientForHint(g.dpy, x->w, Window(win->transient_for));
    else XDeleteProperty(g.dpy, x->w, XA_WM_TRANSIENT_FOR);
    XFlush(g.dpy);
}

// A mapped window asks the window manager (EWMH: a _NET_WM_STATE message
// to the root window); the property is kept as well, for a manager that
// starts later and for a window not mapped yet.
void x11_keep_above(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x || !x->w) return;
    const Atom state = atom("_NET_WM_STATE"), above = atom("_NET_WM_STATE_ABOVE");
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x->w;
    ev.xclient.message_type = state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = win->keep_above ? 1 : 0; // add or remove
    ev.xclient.data.l[1] = long(above);
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1; // a normal application
    XSendEvent(g.dpy, DefaultRootWindow(g.dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    if (win->keep_above) {
        XChangeProperty(g.dpy, x->w, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&above),
                        1);
    }
    XFlush(g.dpy);
}

void x11_beep(PLAT_WINDOW*) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XBell(g.dpy, 0);
    XFlush(g.dpy);
}

void x11_raise(PLAT_WINDOW* win) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return;
    // A window not on the screen cannot take the focus, so it is mapped first; handle or the
    // window manager then gives it the focus.
    if (!x->mapped) XMapRaised(g.dpy, x->w);
    else activate(x->w);
    XFlush(g.dpy);
}

void x11_set_cursor(PLAT_WINDOW* win, int shape) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (XWin* x = xw(win)) {
        XDefineCursor(g.dpy, x->w, cursor_for(shape));
        XFlush(g.dpy);
    }
}

void x11_warp(PLAT_WINDOW* win, int px, int py) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (XWin* x = xw(win)) {
        XWarpPointer(g.dpy, None, x->w, 0, 0, 0, 0, px, py);
        XFlush(g.dpy);
    }
}

// Gives the pointer's position relative to the window, which may lie outside it. Buttons are bits:
// left 1, right 2, middle 4, so left and right together give 3. False means no window, or a
// pointer on another screen.
bool x11_query_pointer(PLAT_WINDOW* win, int* px, int* py, int* buttons) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return false;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(g.dpy, x->w, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    *px = wx;
    *py = wy;
    *buttons = ((mask & Button1Mask) ? 1 : 0) | ((mask & Button3Mask) ? 2 : 0) |
               ((mask & Button2Mask) ? 4 : 0);
    return true;
}

// Paints the window itself, not the back buffer, so a later transfer over the same area covers it.
void x11_fill(PLAT_WINDOW* win, int px, int py, int w, int h, uint32_t rgb) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (XWin* x = xw(win)) {
        XSetForeground(g.dpy, x->gc, plat_x11_pixel(rgb));
        XFillRectangle(g.dpy, x->w, x->gc, px, py, unsigned(w), unsigned(h));
        XFlush(g.dpy);
    }
}

// Changes the back buffer's size and keeps the contents that fit. Shared memory is tried first
// where it is in use; when that fails, the old segment is still intact and is copied into ordinary
// memory.
bool x11_resize_buffer(PLAT_WINDOW* win, int w, int h) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    XWin* x = xw(win);
    if (!x) return false;
    if (x->shm || (g.shm && win->buffer_pixels.empty())) {
        PLAT_SURFACE moved;
        if (make_shm_image(x, w, h, &win->buffer, &moved)) {
            win->buffer = moved;
            return true;
        }
    }
    std::vector<uint32_t> px;
    try {
        // Allocated aside first, so that running out of memory leaves the record and its image as
        // they were.
        px.assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int r = 0; r < std::min(h, win->buffer.height); ++r)
        std::memcpy(px.data() + size_t(r) * w, win->buffer.pixels + size_t(r) * win->buffer.stride,
                    size_t(std::min(w, win->buffer.width)) * 4);
    free_image(x); // may release the old segment: copied above
    win->buffer_pixels.swap(px);
    win->buffer = PLAT_SURFACE{win->buffer_pixels.data(), w, h, w};
    // The buffer has moved, so the image over it must be built anew.
    make_plain_image(win, x);
    return true;
}

void x11_sync(PLAT_WINDOW*) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g.dpy) XSync(g.dpy, False);
}

// ---- other programs' frames ------------------------------------------------------
bool get_cardinals(Window w, const char* name, std::vector<long>& out) {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    g_error = 0;
    if (XGetWindowProperty(g.dpy, w, atom(name), 0, 16, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) != Success || g_error) {
        return false;
    }
    bool ok = data && format == 32 && n > 0;
    // Items of format 32 come back as an array of long, whatever the size of a long is.
    if (ok) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return ok;
}

// The length is counted in units of four bytes, so up to 4096 bytes are read. A missing property,
// another type or a vanished window gives an empty text.
std::string get_text(Window w, const char* name, Atom want) {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    g_error = 0;
    if (XGetWindowProperty(g.dpy, w, atom(name), 0, 1024, False, want, &type, &format, &n, &after,
                           &data) == Success && !g_error && data && format == 8)
        out.assign(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return out;
}

std::string hostname() {
    char h[256] = {};
    // One byte is held back because a name that is too long may come without its closing zero.
    gethostname(h, sizeof h - 1);
    return h;
}

// A frame of a process of this user on this machine: its class, title (CP850),
// pid and creation stamp; false for anything else.
bool frame_info(Window w, PLAT_FRAME_INFO& info, long long* created) {
    XClassHint ch{};
    g_error = 0;
    if (!XGetClassHint(g.dpy, w, &ch) || g_error) return false;
    info.wclass = ch.res_class ? ch.res_class : "";
    if (ch.res_name) XFree(ch.res_name);
    if (ch.res_class) XFree(ch.res_class);
    std::vector<long> pid;
    if (!get_cardinals(w, "_NET_WM_PID", pid) || pid[0] <= 0) return false;
    // A pid says something only on the machine that wrote it.
    std::string host = get_text(w, "WM_CLIENT_MACHINE", XA_STRING);
    if (!host.empty() && host != hostname()) return false;
    struct stat st;
    // The directory is missing when the process has ended and the pid is stale; its owner tells
    // whose process it is.
    if (stat(("/proc/" + std::to_string(pid[0])).c_str(), &st) != 0 || st.st_uid != getuid())
        return false;
    info.pid = int(pid[0]);
    info.id = uint64_t(w);
    std::string utf = get_text(w, "_NET_WM_NAME", atom("UTF8_STRING"));
    // A window without the UTF-8 title is read by its older Latin-1 one.
    if (utf.empty()) {
        std::string latin = get_text(w, "WM_NAME", XA_STRING);
        for (unsigned char c : latin) plat_utf8_append(utf, c);
    }
    info.title = plat_utf8_to_cp850(utf);
    std::vector<long> stamp;
    *created = 0;
    // Packed so that later means larger: 10 seconds, 250 milliseconds and number 1003 give
    // 10250003. A window without the stamp keeps 0 and sorts behind the stamped ones.
    if (get_cardinals(w, "_TROV_FRAME", stamp) && stamp.size() >= 3)
        *created = (long long)stamp[0] * 1000000 + stamp[1] * 1000 + (stamp[2] % 1000);
    return true;
}

// Top-level windows of the screen, topmost first; below a window manager the
// clients sit inside its frames, so those are searched a few levels deep.
void collect(Window w, int depth, std::vector<Window>& out) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    g_error = 0;
    if (!XQueryTree(g.dpy, w, &root, &parent, &kids, &n) || g_error) return;
    // The server lists children from bottom to top, so going backwards gives the topmost first.
    for (unsigned i = n; i-- > 0;) {
        Atom type;
        int format;
        unsigned long cnt = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for zero bytes of the property: only its type matters, and that is None when the
        // window has no class.
        bool has_class = XGetWindowProperty(g.dpy, kids[i], XA_WM_CLASS, 0, 0, False, AnyPropertyType,
                                            &type, &format, &cnt, &after, &data) == Success &&
                         type != None;
        if (data) XFree(data);
        // A window with a class counts as a client, and its children are not searched.
        if (has_class) out.push_back(kids[i]);
        else if (depth < 3) collect(kids[i], depth + 1, out);
    }
    if (kids) XFree(kids);
}

} // namespace

// ---- shared with the other modules ------------------------------------------------
Display* plat_x11_dpy() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return open_locked() ? g.dpy : nullptr;
}

// The backend is compared first, because backend_data has the XWin type only for windows of this
// backend. 0 stands for no X window.
Window plat_x11_window(PLAT_WINDOW* win) {
    return win && win->backend == &plat_x11_backend && xw(win) ? xw(win)->w : 0;
}

Atom plat_x11_atom(const char* name) { return atom(name); }

void plat_x11_set_modal(bool on) { g_modal = on; }

// A window manager owns the selection WM_Sn of its screen, WM_S0 for screen 0. No owner means none
// is running. The connection must be open.
bool plat_x11_no_wm() {
    char name[32];
    std::snprintf(name, sizeof name, "WM_S%d", g.screen);
    return XGetSelectionOwner(g.dpy, atom(name)) == None;
}

// Waits for the next event of the window `own` and handles those of the other windows meanwhile. A
// negative timeout waits without end; 0 looks once.
bool plat_x11_next_for(Window own, XEvent* ev, int timeout_ms) {
    uint64_t until = plat_clock_ms() + uint64_t(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        {
            // The lock covers only the reading of events and is released before the poll, so other
            // threads can work while this one sleeps.
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            if (!g.dpy) return false;
            while (XPending(g.dpy)) {
                XNextEvent(g.dpy, ev);
                if (XFilterEvent(ev, None)) continue;
                if (plat_x11_clip_event(g.dpy, *ev)) continue;
                if (ev->xany.window == own) return true;
                handle(*ev);
            }
            XFlush(g.dpy);
        }
        uint64_t now = plat_clock_ms();
        // With a negative timeout the deadline equals the starting time, so the sign has to be
        // tested before it.
        if (timeout_ms >= 0 && now >= until) return false;
        pollfd p{ConnectionNumber(g.dpy), POLLIN, 0};
        poll(&p, 1, timeout_ms < 0 ? -1 : int(until - now));
    }
}

// Converts 0xRRGGBB to the value the screen's visual uses. A direct visual takes it as it is,
// other TrueColor visuals get each part scaled into its mask, and the rest look the colour up in
// the colormap.
unsigned long plat_x11_pixel(uint32_t rgb) {
    if (g.direct) return rgb & 0xFFFFFFu;
    auto part = [](uint32_t v8, unsigned long mask) {
        if (!mask) return 0ul;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long max = mask >> shift;
        // Scales with rounding: mask 0xF800 has shift 11 and max 31, so 128 gives (128 * 31 + 127)
        // / 255 = 16, stored as 0x8000.
        return ((unsigned long)(v8 * max + 127) / 255) << shift;
    };
    if (g.visual && g.visual->c_class == TrueColor)
        return part((rgb >> 16) & 0xFF, g.visual->red_mask) | part((rgb >> 8) & 0xFF, g.visual->green_mask) |
               part(rgb & 0xFF, g.visual->blue_mask);
    XColor c{};
    // X colours have 16 bits per part. Multiplying by 257 repeats the byte, so 0xFF becomes 0xFFFF
    // and 0x80 becomes 0x8080.
    c.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    c.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    c.blue = uint16_t((rgb & 0xFF) * 257);
    XAllocColor(g.dpy, DefaultColormap(g.dpy, g.screen), &c);
    return c.pixel;
}

std::string plat_x11_utf8_from_latin1(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // Two bytes hold any Latin-1 character above 0x7F: 0xE4 gives 0xC3 and 0xA4.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string plat_x11_latin1(const std::string& cp850) {
    std::string out;
    for (unsigned char c : cp850) {
        uint32_t u = plat_cp850_unicode[c];
        // One byte in gives one byte out; a character that Latin-1 lacks becomes '?'.
        out += u < 0x100 ? char(u) : '?';
    }
    return out;
}

// Writes the title twice: in Latin-1, which the type STRING demands, and in UTF-8 for the newer
// properties. The requests are only queued; flushing is left to the caller.
void plat_x11_set_title(Window w, const std::string& title_cp850) {
    std::string utf = plat_cp850_to_utf8(title_cp850);
    std::string latin = plat_x11_latin1(title_cp850);
    XChangeProperty(g.dpy, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin.data()), int(latin.size()));
    XChangeProperty(g.dpy, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf.data()), int(utf.size()));
    XChangeProperty(g.dpy, w, atom("_NET_WM_ICON_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf.data()), int(utf.size()));
}

// Closes the connection once no window uses it; with windows still open it does nothing.
void plat_x11_close_display() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g.dpy || !g.wins.empty()) {
        // Without a connection, only the note of the earlier failure is cleared, so the next
        // failed attempt is reported again.
        if (!g.dpy) g.failed = false;
        return;
    }
    // Cursors and input method belong to the connection and must be released while it is still
    // open.
    for (Cursor& c : g.cursors)
        if (c) XFreeCursor(g.dpy, c);
    if (g.xim) XCloseIM(g.xim);
    plat_x11_clip_forget();
    XCloseDisplay(g.dpy);
    // A fresh record drops the stale handles and makes open_locked connect anew.
    g = Conn{};
}

bool plat_x11_monitors(std::vector<PLAT_MONITOR>& out) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!open_locked()) return false;
    out.clear();
    int ev, err, n = 0;
    if (XRRQueryExtension(g.dpy, &ev, &err)) {
        XRRMonitorInfo* m = XRRGetMonitors(g.dpy, g.root, True, &n);
        // The primary monitor first: frames are placed on it.
        for (int pass = 0; pass < 2 && m; ++pass)
            for (int i = 0; i < n; ++i)
                if (bool(m[i].primary) == (pass == 0) && m[i].width > 0 && m[i].height > 0)
                    out.push_back(PLAT_MONITOR{m[i].x, m[i].y, m[i].width, m[i].height});
        if (m) XRRFreeMonitors(m);
    }
    // Without the RandR extension, or when it names no usable monitor, the whole screen counts as
    // one.
    if (out.empty())
        out.push_back(PLAT_MONITOR{0, 0, DisplayWidth(g.dpy, g.screen), DisplayHeight(g.dpy, g.screen)});
    return true;
}

// The property holds four numbers per desktop, and the first four are used. False when no window
// manager has set it or the area is empty.
bool plat_x11_work_area(PLAT_MONITOR* out) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!open_locked()) return false;
    std::vector<long> wa;
    if (!get_cardinals(g.root, "_NET_WORKAREA", wa) || wa.size() < 4 || wa[2] <= 0 || wa[3] <= 0)
        return false;
    *out = PLAT_MONITOR{int(wa[0]), int(wa[1]), int(wa[2]), int(wa[3])};
    return true;
}

// Lists frames, newest first. `classes` ends with a null pointer, and a null list accepts every
// class; a null or empty prefix accepts every title.
std::vector<PLAT_FRAME_INFO> plat_x11_frames_find(const char* const* classes, const char* prefix) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::vector<PLAT_FRAME_INFO> out;
    if (!open_locked()) return out;
    std::vector<Window> tops;
    collect(g.root, 0, tops);
    size_t plen = prefix ? std::strlen(prefix) : 0;
    std::vector<std::pair<long long, PLAT_FRAME_INFO>> hits;
    for (Window w : tops) {
        PLAT_FRAME_INFO info;
        long long created = 0;
        if (!frame_info(w, info, &created)) continue;
        if (classes) {
            bool match = false;
            for (const char* const* c = classes; *c; ++c) match |= info.wclass == *c;
            if (!match) continue;
        }
        if (plen && info.title.compare(0, plen, prefix) != 0) continue;
        hits.emplace_back(created, std::move(info));
    }
    // Frames with equal stamps, such as those without one, keep the order of collect, topmost
    // first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& h : hits) out.push_back(std::move(h.second));
    return out;
}

// Sends a request that the receiver's handle passes to request_event. 0 means the server accepted
// it, not that the other program has acted on it.
int plat_x11_frame_send(uint64_t id, int type, int command) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // X window ids have 32 bits, so a larger number cannot name one.
    if (!open_locked() || id == 0 || id > 0xFFFFFFFFu) return -1;
    PLAT_FRAME_INFO info;
    long long created;
    // The id may be old and its window gone or replaced, so it is examined again before sending.
    if (!frame_info(Window(id), info, &created)) return -1;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(id);
    e.xclient.message_type = atom("_TROV_REQUEST");
    e.xclient.format = 32;
    e.xclient.data.l[0] = type;
    e.xclient.data.l[1] = command;
    g_error = 0;
    // With an empty event mask the server sends the message to the program that created the
    // window.
    XSendEvent(g.dpy, Window(id), False, NoEventMask, &e);
    // Waits for the server, so that a window which vanished just now shows up in g_error.
    XSync(g.dpy, False);
    return g_error ? -1 : 0;
}

// The entries are matched by position, so their order must follow the members of
// PLAT_DISPLAY_BACKEND.
const PLAT_DISPLAY_BACKEND plat_x11_backend = {
    "x11",          x11_create,     x11_destroy,    x11_transfer, x11_pump,
    x11_wait_fd,    x11_set_title,  x11_move_resize, x11_show,    x11_raise,
    x11_set_cursor, x11_warp,       x11_fill,       x11_resize_buffer, x11_sync,
    x11_query_pointer, x11_beep,    x11_size_limits, x11_transient,
    nullptr, // scroll: the rectangle is transferred instead
    nullptr, // settle: the window system keeps the image
    x11_keep_above,
};

#endif
