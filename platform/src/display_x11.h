// Inside the X11 backend: what display_x11.cpp shares with the message box
// of dialog_x11.cpp. Only these two files include Xlib.
#pragma once
#ifdef TROV_HAVE_X11
#include "display_backend.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The process's connection (opened on first use for DISPLAY); null when the
// display cannot be opened (the German line is printed once).
Display* plat_x11_dpy();
// The X window of one of our windows (0 for a headless one).
Window plat_x11_window(PLAT_WINDOW* win);
Atom plat_x11_atom(const char* name);
// While on, keys and clicks meant for frames are dropped (a modal box).
void plat_x11_set_modal(bool on);
// True when no window manager runs on the screen (nobody owns WM_S<n>).
bool plat_x11_no_wm();
// Takes the next X event into the frames' queues, or hands it back when it
// belongs to `own` (a window that is not a frame, like the message box):
// true when *ev holds such an event.
bool plat_x11_next_for(Window own, XEvent* ev, int timeout_ms);
// The pixel value of a colour 0x00RRGGBB on the screen's visual.
unsigned long plat_x11_pixel(uint32_t rgb);
// Text in CP850 as the Latin-1 bytes the core fonts draw, and as UTF-8.
std::string plat_x11_latin1(const std::string& cp850);
// Latin-1 (window-system text of old clients, typed text) to UTF-8.
std::string plat_x11_utf8_from_latin1(const std::string& latin1);
void plat_x11_set_title(Window w, const std::string& title_cp850);
// The clipboard (clipboard_x11.cpp): answers selection requests met by the
// pump (true when the event was the clipboard's); forgets its window when
// the connection closes.
bool plat_x11_clip_event(Display* dpy, const XEvent& e);
void plat_x11_clip_forget();
#endif
