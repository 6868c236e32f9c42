// What our own dialog windows on X11 share (the message box, the page
// set-up): a fixed-size top-level window above its owner (or centred on the
// largest monitor), modal while open, drawn in the system colours with the
// fixed font, 3-D frames and the dotted focus frame of such dialogs.
#pragma once
#ifdef TROV_HAVE_X11
#include "display_x11.h"

struct X11_DIALOG {
    Display* dpy = nullptr;
    Window w = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Window owner = 0;
    Atom del = 0; // WM_DELETE_WINDOW: the close box
};

// Takes the display and loads the dialogs' font; false when either is
// missing (nothing to free then).
bool x11_dialog_load_font(X11_DIALOG* d);
// Creates and maps the window (width x height, centred on the owner),
// named by its class and title (CP850); the program's frames are modal
// from here on.
void x11_dialog_open(X11_DIALOG* d, PLAT_WINDOW* owner, int width, int height, const char* wm_class,
                     const char* title);
// Takes the window down again, gives the focus back to the owner.
void x11_dialog_close(X11_DIALOG* d);

void x11_dialog_color(X11_DIALOG* d, int sys_color);
int x11_dialog_text_width(const X11_DIALOG* d, const std::string& latin1);
void x11_dialog_text(X11_DIALOG* d, int x, int y, const std::string& latin1);
// A raised (button) or sunken (pressed button, field) frame.
void x11_dialog_bevel(X11_DIALOG* d, const XRectangle& r, bool sunken);
// The dotted focus frame inside r, in the given system colour.
void x11_dialog_focus_frame(X11_DIALOG* d, const XRectangle& r, int sys_color);
// The index of the rectangle holding (x, y), -1 for none.
int x11_dialog_hit(const XRectangle* rects, int count, int x, int y);
// The mapping of the window: without a window manager the dialog takes the
// focus itself. Call on MapNotify.
void x11_dialog_mapped(X11_DIALOG* d);
#endif
