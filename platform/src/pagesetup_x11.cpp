// The page set-up on X11, drawn by us like the message box: a small
// top-level window with the device (a list cycled with the arrow keys or a
// click), the orientation, the four margins in cm and, for a device that
// writes a file, the PDF file name; OK and Abbrechen. Tab and Shift+Tab move
// the focus; a text field entered by Tab is replaced by the first key typed;
// Enter takes the set-up (unless the focus is on Abbrechen), Escape and the
// close box cancel. A margin that is no number, or a file device without a
// file name, keeps the window open with the reason shown at its foot.
#ifdef TROV_HAVE_X11
#include "dialog_win_x11.h"
#include "plat/print.h"
#include "plat/text.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The order is the Tab order and also the index into kLabels, Setup::text and Setup::rects. The
// four margins must stay together in this order, because take and the start-up code reach them as
// FLD_LEFT + i for margin[i]. What lies before FLD_OK is drawn with a label and a box, the rest as
// buttons.
enum Field { FLD_PRINTER, FLD_ORIENT, FLD_LEFT, FLD_TOP, FLD_RIGHT, FLD_BOTTOM, FLD_FILE, FLD_OK, FLD_CANCEL, FLD_COUNT };

const char* const kLabels[] = {"Drucker:", "Format:", "Rand links (cm):", "Rand oben (cm):",
                               "Rand rechts (cm):", "Rand unten (cm):", "PDF-Datei:"};

// The whole state of the open window. The event loop changes it and draw paints everything from
// it, so a change shows only after the next draw.
struct Setup {
    X11_DIALOG d;
    std::vector<PLAT_PRINTER> devices;
    // Index into devices, kept in range by the wrap-around in cycle.
    int device = 0;
    bool landscape = false;
    std::string text[FLD_COUNT]; // the text fields' contents, Latin-1
    // Tab sets this and a click clears it, so a clicked field is extended where a tabbed one is
    // replaced.
    bool fresh = false;        // the next key typed replaces the focused field
    int focus = FLD_PRINTER;
    // The button held down by the mouse, or -1; draw shows it sunken until the release.
    int pressed = -1;
    std::string status;        // Latin-1
    int width = 0, height = 0, lh = 0;
    XRectangle rects[FLD_COUNT];
};

bool is_text(int f) { return (f >= FLD_LEFT && f <= FLD_BOTTOM) || f == FLD_FILE; }
// An empty queue name marks the device that writes a file.
bool file_device(const Setup& s) { return s.devices[size_t(s.device)].queue.empty(); }
// Only the file name can be disabled, which is why move_focus is sure to find a field to stop at.
bool enabled(const Setup& s, int f) { return f != FLD_FILE || file_device(s); }

// Margins are kept in 1/100 mm and shown in cm with a decimal comma.
std::string cm_text(double hundredth_mm) {
    char buf[32];
    // One cm is 1000 units: 2540 gives "2.54", and 2000 gives "2.00", which the stripping below
    // turns into "2". The point stops the stripping, so 10000 ends as "10" and not "1".
    std::snprintf(buf, sizeof buf, "%.2f", hundredth_mm / 1000.0);
    std::string t = buf;
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

// Takes comma or point as the decimal sign. On false *hundredth_mm is left untouched.
bool parse_cm(std::string t, double* hundredth_mm) {
    std::replace(t.begin(), t.end(), ',', '.');
    // Blanks around the number are allowed, but strtod would stop at trailing ones and the *end
    // test would then refuse the text. A field that is empty or all blanks ends at the next line.
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    t = t.substr(a, b - a + 1);
    char* end = nullptr;
    // The whole text must be used up: " 2,5 " arrives as "2.5" and gives 2500, while "2.5x" stops
    // at the x and is refused. strtod also reads "inf" and "nan", hence the isfinite test.
    double v = std::strtod(t.c_str(), &end);
    // A margin beyond a metre is a typing slip, not a page.
    if (*end || !std::isfinite(v) || v < 0 || v > 100) return false;
    *hundredth_mm = std::round(v * 1000.0);
    return true;
}


int text_width(const Setup& s, const std::string& t) { return x11_dialog_text_width(&s.d, t); }
void set_color(Setup& s, int which) { x11_dialog_color(&s.d, which); }
void frame(Setup& s, const XRectangle& r, bool sunken) { x11_dialog_bevel(&s.d, r, sunken); }
void draw_text(Setup& s, int x, int y, const std::string& t) { x11_dialog_text(&s.d, x, y, t); }

std::string shown_value(const Setup& s, int f) {
    if (f == FLD_PRINTER) return "< " + plat_x11_latin1(s.devices[size_t(s.device)].name) + " >";
    if (f == FLD_ORIENT) return s.landscape ? "< Querformat >" : "< Hochformat >";
    return s.text[f];
}

// Repaints the full window, background first, so callers need not know what changed.
void draw(Setup& s) {
    set_color(s, PLAT_SYSCOLOR_BUTTON_FACE);
    XFillRectangle(s.d.dpy, s.d.w, s.d.gc, 0, 0, unsigned(s.width), unsigned(s.height));
    for (int f = 0; f < FLD_COUNT; ++f) {
        const XRectangle& r = s.rects[f];
        // X places text by its baseline, so the line is centred in the box and then lowered by the
        // ascent.
        int base = r.y + (r.height - s.lh) / 2 + s.d.font->ascent;
        if (f < FLD_OK) {
            set_color(s, enabled(s, f) ? PLAT_SYSCOLOR_WINDOW_TEXT : PLAT_SYSCOLOR_BUTTON_SHADOW);
            draw_text(s, 16, base, kLabels[f]);
            if (is_text(f) && enabled(s, f)) {
                set_color(s, PLAT_SYSCOLOR_WINDOW);
                XFillRectangle(s.d.dpy, s.d.w, s.d.gc, r.x, r.y, r.width, r.height);
            }
            frame(s, r, is_text(f));
            set_color(s, enabled(s, f) ? PLAT_SYSCOLOR_WINDOW_TEXT : PLAT_SYSCOLOR_BUTTON_SHADOW);
            std::string v = shown_value(s, f);
            // A long file name shows its end, where the name is.
            int room = r.width - 12;
            // Drops characters from the front until the rest fits. The text is Latin-1, one byte
            // each, so a cut cannot split a character.
            size_t cut = 0;
            while (cut < v.size() && text_width(s, v.substr(cut)) > room) ++cut;
            v = v.substr(cut);
            draw_text(s, r.x + 6, base, v);
            // Typing and Backspace work only at the end of the text, so the caret needs no
            // position of its own.
            if (f == s.focus && is_text(f)) { // the caret at the end of the text
                int cx = r.x + 6 + text_width(s, v);
                XDrawLine(s.d.dpy, s.d.w, s.d.gc, cx, r.y + 4, cx, r.y + r.height - 5);
            }
        } else {
            bool down = f == s.pressed;
            frame(s, r, down);
            set_color(s, PLAT_SYSCOLOR_BUTTON_TEXT);
            std::string label = f == FLD_OK ? "OK" : "Abbrechen";
            draw_text(s, r.x + (r.width - text_width(s, label)) / 2, base, label);
        }
        if (f == s.focus) x11_dialog_focus_frame(&s.d, r, PLAT_SYSCOLOR_WINDOW_TEXT);
    }
    if (!s.status.empty()) {
        XSetForeground(s.d.dpy, s.d.gc, plat_x11_pixel(0xC00000));
        draw_text(s, 16, s.rects[FLD_OK].y - 8, s.status);
    }
    XFlush(s.d.dpy);
}

int hit(const Setup& s, int x, int y) { return x11_dialog_hit(s.rects, FLD_COUNT, x, y); }

void move_focus(Setup& s, int step) {
    // Adding FLD_COUNT keeps the left side of % from going negative: from field 0 a step of -1
    // gives (0 - 1 + 9) % 9 = 8, Abbrechen. With a queue device the loop steps over the file name.
    do s.focus = (s.focus + step + FLD_COUNT) % FLD_COUNT;
    while (!enabled(s, s.focus));
    s.fresh = is_text(s.focus);
}

// Does nothing for a text field; the mouse code relies on this and calls it for whatever is not a
// button.
void cycle(Setup& s, int f, int step) {
    if (f == FLD_PRINTER) {
        int n = int(s.devices.size());
        // With three devices, a step back from 0 gives (0 - 1 + 3) % 3 = 2.
        s.device = (s.device + step + n) % n;
    } else if (f == FLD_ORIENT) {
        s.landscape = !s.landscape;
    }
}

// Checks the fields and writes them into *ps; false (with the reason shown
// and the focus on the field) when one is unusable.
bool take(Setup& s, PLAT_PAGE_SETUP* ps) {
    // The margins are collected here first, so a refused set-up leaves *ps unchanged.
    double m[4];
    for (int i = 0; i < 4; ++i)
        if (!parse_cm(s.text[FLD_LEFT + i], &m[i])) {
            s.status = "Rand ist keine Zahl von 0 bis 100 cm";
            s.focus = FLD_LEFT + i;
            // The next key replaces the bad number as a whole.
            s.fresh = true;
            return false;
        }
    bool need_file = file_device(s);
    if (need_file && s.text[FLD_FILE].find_first_not_of(' ') == std::string::npos) {
        s.status = "Bitte den Namen der PDF-Datei angeben";
        s.focus = FLD_FILE;
        s.fresh = false;
        return false;
    }
    ps->printer = s.devices[size_t(s.device)].name;
    ps->landscape = s.landscape;
    for (int i = 0; i < 4; ++i) ps->margin[i] = m[i];
    // The field holds Latin-1 and the set-up CP850, so the name goes by way of UTF-8. For a queue
    // device ps->file keeps its old value.
    if (need_file) ps->file = plat_utf8_to_cp850(plat_x11_utf8_from_latin1(s.text[FLD_FILE]));
    return true;
}

// Needs the loaded font, and must run before the window is opened because it works out the
// window's size.
void layout(Setup& s) {
    s.lh = s.d.font->ascent + s.d.font->descent;
    int label_w = 0;
    for (const char* l : kLabels) label_w = std::max(label_w, text_width(s, l));
    int fx = 16 + label_w + 12, fw = 300, fh = s.lh + 10, y = 16;
    for (int f = 0; f < FLD_OK; ++f) {
        int w = (f >= FLD_LEFT && f <= FLD_BOTTOM) ? 90 : fw;
        s.rects[f] = XRectangle{short(fx), short(y), uint16_t(w), uint16_t(fh)};
        y += fh + 8;
    }
    s.width = fx + fw + 16;
    // Leaves room above the buttons, where draw puts the status text.
    y += s.lh + 12; // the status line
    int bw = std::max(90, text_width(s, "Abbrechen") + 24), gap = 10;
    // Sets the buttons against the right margin: with a width of 500 and buttons of 90, OK starts
    // at 294 and Abbrechen at 394, ending at 484, which is 16 from the edge.
    int bx = s.width - 16 - 2 * bw - gap;
    s.rects[FLD_OK] = XRectangle{short(bx), short(y), uint16_t(bw), uint16_t(fh + 2)};
    s.rects[FLD_CANCEL] = XRectangle{short(bx + bw + gap), short(y), uint16_t(bw), uint16_t(fh + 2)};
    s.height = y + fh + 2 + 14;
}

} // namespace

// Returns 1 when the set-up was taken and 0 otherwise; *shown tells a cancelled window from one
// that could not be opened for want of a font.
int plat_x11_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps, bool* shown) {
    *shown = false;
    Setup s;
    if (!x11_dialog_load_font(&s.d)) return 0;
    s.devices = plat_printers();
    // Preselects the device named in *ps; if none matches, the first one stays chosen.
    for (size_t i = 0; i < s.devices.size(); ++i)
        if (plat_cp850_icompare(s.devices[i].name, ps->printer) == 0) s.device = int(i);
    s.landscape = ps->landscape;
    for (int i = 0; i < 4; ++i) s.text[FLD_LEFT + i] = cm_text(ps->margin[i]);
    // Filled in for a queue device too, so the name is there once the user cycles to the file
    // device.
    s.text[FLD_FILE] = plat_x11_latin1(ps->file);
    layout(s);
    x11_dialog_open(&s.d, owner, s.width, s.height, "TROVPageSetup", "Seite einrichten");
    *shown = true;
    int answer = -1; // -1 open, 0 cancelled, 1 taken
    // Draws on refusal, because the Enter and space branches leave the switch before the common
    // draw.
    auto accept = [&] {
        if (take(s, ps)) answer = 1;
        else draw(s);
    };
    while (answer < 0) {
        XEvent e;
        if (!plat_x11_next_for(s.d.w, &e, -1)) {
            answer = 0;
            break;
        }
        switch (e.type) {
        case MapNotify:
            x11_dialog_mapped(&s.d);
            break;
        case Expose:
            // Expose events come in runs and count says how many follow; one full repaint at the
            // last is enough.
            if (e.xexpose.count == 0) draw(s);
            break;
        case KeyPress: {
            char buf[16];
            KeySym ks = 0;
            // XLookupString delivers Latin-1, the encoding of the text fields, so a single byte
            // can be appended as it is.
            int n = XLookupString(&e.xkey, buf, sizeof buf, &ks, nullptr);
            bool shift = e.xkey.state & ShiftMask;
            // An old complaint goes with the next key; it must be cleared before accept, which may
            // set a new one.
            s.status.clear();
            if (ks == XK_Return || ks == XK_KP_Enter) {
                if (s.focus == FLD_CANCEL) answer = 0;
                else accept();
                break;
            }
            if (ks == XK_Escape) {
                answer = 0;
                break;
            }
            // With Shift held, many keyboard layouts report Tab as ISO_Left_Tab, so both forms are
            // taken.
            if (ks == XK_ISO_Left_Tab || (ks == XK_Tab && shift)) {
                move_focus(s, -1);
            } else if (ks == XK_Tab) {
                move_focus(s, 1);
            } else if (s.focus == FLD_PRINTER || s.focus == FLD_ORIENT) {
                if (ks == XK_Left || ks == XK_Up) cycle(s, s.focus, -1);
                else if (ks == XK_Right || ks == XK_Down || ks == XK_space) cycle(s, s.focus, 1);
            } else if (s.focus == FLD_OK || s.focus == FLD_CANCEL) {
                if (ks == XK_space) {
                    if (s.focus == FLD_CANCEL) answer = 0;
                    else accept();
                    break;
                }
                if (ks == XK_Left || ks == XK_Right) s.focus = s.focus == FLD_OK ? FLD_CANCEL : FLD_OK;
            } else if (is_text(s.focus)) {
                std::string& t = s.text[s.focus];
                if (ks == XK_BackSpace) {
                    // Backspace in a freshly entered field empties it instead of taking one
                    // character.
                    if (s.fresh) t.clear();
                    else if (!t.empty()) t.pop_back();
                    s.fresh = false;
                } else if (n == 1 && static_cast<unsigned char>(buf[0]) >= 0x20 && buf[0] != 0x7F &&
                           !(e.xkey.state & ControlMask)) {
                    if (s.fresh) t.clear();
                    s.fresh = false;
                    if (t.size() < 1024) t.push_back(buf[0]);
                }
            }
            draw(s);
            break;
        }
        case ButtonPress:
            if (e.xbutton.button == 1) {
                int f = hit(s, e.xbutton.x, e.xbutton.y);
                if (f >= 0 && enabled(s, f)) {
                    s.status.clear();
                    s.focus = f;
                    s.fresh = false;
                    // A button only goes down here and acts on release; the other fields react at
                    // once.
                    if (f == FLD_OK || f == FLD_CANCEL) s.pressed = f;
                    else cycle(s, f, 1);
                    draw(s);
                }
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == 1 && s.pressed >= 0) {
                int f = s.pressed;
                s.pressed = -1;
                // Letting go outside the button calls it off, and the draw below shows it raised
                // again.
                if (hit(s, e.xbutton.x, e.xbutton.y) == f) {
                    if (f == FLD_CANCEL) answer = 0;
                    else accept();
                }
                if (answer < 0) draw(s);
            }
            break;
        case ClientMessage:
            // The close box arrives as a client message carrying the atom kept in d.del; other
            // messages are ignored.
            if (Atom(e.xclient.data.l[0]) == s.d.del) answer = 0;
            break;
        default: break;
        }
    }
    x11_dialog_close(&s.d);
    return answer;
}

#endif
