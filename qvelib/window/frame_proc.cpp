// The frame's messages: the pump that takes the window system's events and
// the messages posted to the frame, their translation into our message
// record, and the window procedure of every frame kind.
#include "frameint.h"
#include "qvemouse.h"

#include "plat/clock.h"
#include "plat/dialog.h"
#include "plat/events.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

// Carries input from the window system and the posted queue to one window procedure. next_message
// takes a posted message first, then a due timer tick, then a window-system event; handle_direct
// answers some events itself and Translate_Event turns the others into a PX_MSG for PXWindowProc.
// Pump_Messages drains what is there without waiting, while Wait_PX_Message takes one message and
// treats a quit request as the end of the loop. The handlers share FrameGeo, whose scroll offset
// and client size link window positions to the back buffer. Message positions are relative to the
// client below the menu bar, so the bar's height is taken off on entry and added back when
// drawing.
bool Frame_Loop_Ended = false;
bool Frame_Placement_Valid = false;
// x, y, w, h of the normal rectangle; usable while Frame_Placement_Valid is true.
int Frame_Placement[4] = {0, 0, 0, 0};
// 0 means no command is pending; PXWindowProc keeps the first one until this is 0 again.
int Popup_Command = 0;

namespace {

std::deque<PX_MSG> g_posted;

bool is_minimized() { return PXScreen.win && plat_window_minimized(PXScreen.win); }

// Moves, sizes and activations refresh the stored normal placement (the
// rectangle the frame has when neither minimised nor maximised).
void refresh_placement() {
    PLAT_WINDOW* win = PXScreen.win;
    if (!win) {
        Frame_Placement_Valid = false;
        return;
    }
    int st = plat_window_show_state(win);
    // The earlier rectangle and its valid flag stay as they are, so a maximised frame still knows
    // the size to go back to.
    if (st == PLAT_SHOW_MINIMIZED || st == PLAT_SHOW_MAXIMIZED) return;
    int x = 0, y = 0, w = 0, h = 0;
    plat_window_position(win, &x, &y);
    plat_window_client_size(win, &w, &h);
    // Stored relative to the work area's offset: with work_off_y 30, a window at y 130 is kept as
    // 100.
    Frame_Placement[0] = x - FrameGeo.work_off_x;
    Frame_Placement[1] = y - FrameGeo.work_off_y;
    Frame_Placement[2] = w;
    Frame_Placement[3] = h;
    Frame_Placement_Valid = w > 0 && h > 0;
}

// Keeps the visible part inside the largest screen size. With Max_Screen_W 1000 and client_w 700,
// scroll_x 400 becomes 300; a client wider than the maximum gives a negative limit, which the
// outer max turns into 0. Call it after client_w and client_h are set, since the limits come from
// them.
void clamp_scroll() {
    FRAME_GEOMETRY& g = FrameGeo;
    g.scroll_x = std::max(0, std::min(g.scroll_x, Max_Screen_W - g.client_w));
    g.scroll_y = std::max(0, std::min(g.scroll_y, Max_Screen_H - g.client_h));
}

// Takes client coordinates and adds the menu bar's height itself, so callers must not add it.
void fill_white(int x, int y, int w, int h) {
    if (w > 0 && h > 0) plat_window_fill(PXScreen.win, x, y + Frame_Menu_Height(), w, h, 0xFFFFFF);
}

int on_paint(const PX_MSG* m) {
    if (Frame_State != 3 || is_minimized()) return 1;
    // An exposed area that reaches into the bar's strip has a negative y. With a 20 pixel bar,
    // window rows 0 to 49 arrive as y -20, h 50: the bar is painted here, and T = 0, B = 30 remain
    // for the client.
    if (m->y < 0) Paint_Menu_Bar();
    // Before the first drawing the back buffer holds nothing to show, so the message goes on to
    // default handling.
    if (!Frame_Drawn) return 1;
    const FRAME_GEOMETRY& g = FrameGeo;
    int L = m->x, T = std::max(m->y, 0), R = m->x + m->w, B = m->y + m->h;
    if (B <= T) return 0;
    int W = PXScreen.width, H = PXScreen.height;
    int bx = L + g.scroll_x, by = T + g.scroll_y, w = R - L, h = B - T;
    // The part right of the back buffer is filled white and cut off before the copy. With W 800,
    // no scrolling, L 700 and w 200, columns 800 to 899 are filled and w shrinks to 100.
    if (bx + w > W) {
        fill_white(W - g.scroll_x, T, bx + w - W, B - T);
        w = W - bx;
        if (w <= 0) return 0;
    }
    if (by + h > H) {
        // Uses the already shortened w, because the step before has filled the corner beyond both
        // edges.
        fill_white(L, H - g.scroll_y, w, by + h - H);
        h = H - by;
        if (h <= 0) return 0;
    }
    // The source rectangle is in buffer coordinates; the last two arguments are the shift back to
    // the window. With scroll_y 50 and a 20 pixel bar the shift is 30, so buffer row 50 lands in
    // window row 20, just under the bar.
    plat_window_transfer(PXScreen.win, bx, by, bx + w, by + h, g.scroll_x,
                         g.scroll_y - Frame_Menu_Height());
    return 0;
}

int on_size(const PX_MSG* m) {
    FRAME_GEOMETRY& g = FrameGeo;
    // Kept before the switch overwrites them, because Apply_Client_Size needs the previous size.
    int prev_w = g.client_w, prev_h = g.client_h;
    Frame_Maximized = m->size_type == PX_SIZE_MAXIMIZED;
    switch (m->size_type) {
    case PX_SIZE_MINIMIZED:
        // The client size and scroll offset are left alone, so they still hold while the frame is
        // minimised.
        return 1;
    case PX_SIZE_MAXIMIZED:
        g.scroll_x = g.scroll_y = 0;
        // The client never grows beyond the back buffer here, even when the maximised window is
        // larger.
        g.client_w = std::min(g.buf_w, m->w);
        g.client_h = std::min(g.buf_h, m->h);
        Apply_Client_Size(prev_w, prev_h);
        return 0;
    case PX_SIZE_RESTORED: {
        int w = m->w, h = m->h;
        bool shrink = false;
        // A limit of 0 or below means none has been set yet, and the size is taken as it comes.
        if (Max_Screen_W > 0 && w > Max_Screen_W) {
            w = Max_Screen_W;
            shrink = true;
        }
        if (Max_Screen_H > 0 && h > Max_Screen_H) {
            h = Max_Screen_H;
            shrink = true;
        }
        g.client_w = w;
        g.client_h = h;
        clamp_scroll();
        if (shrink && PXScreen.win) {
            int x = 0, y = 0;
            plat_window_position(PXScreen.win, &x, &y);
            // The limits are for the client without the bar, so the bar's height is added back for
            // the window: a client height cut to 900 under a 20 pixel bar asks for 920.
            plat_window_move_resize(PXScreen.win, x, y, w, h + Frame_Menu_Height());
            return 1;
        }
        Apply_Client_Size(prev_w, prev_h);
        return 1;
    }
    default:
        g.client_w = m->w;
        g.client_h = m->h;
        clamp_scroll();
        Apply_Client_Size(prev_w, prev_h);
        return 1;
    }
}

int on_close() {
    // A frame whose close box is off refuses the request: handing it on
    // would destroy a window the library still counts as alive.
    if (Frame_Type->class_style & FCS_NOCLOSE) return 0;
    int code;
    if (Frame_Close_Fct) {
        int r = Frame_Close_Fct();
        // The close function agrees to end by setting bit 0x8000; the low byte is then the exit
        // code. 0x8003 ends with code 3, while 3 alone keeps the program running.
        if (!(r & 0x8000)) return 0;
        code = r & 0xFF;
    } else {
        int a = plat_message_box(PXScreen.win, "Abbruch",
                                 "Klicken Sie auf \"OK\", wenn die Anwendung abgebrochen werden "
                                 "soll.\nSie werden alle nicht gespeicherten Daten verlieren.",
                                 PLAT_MB_OKCANCEL, PLAT_MB_ICON_QUESTION);
        if (a != PLAT_ID_OK) return 0;
        code = 255;
    }
    // Does not return, which is why no return value follows.
    Frame_End_Process(code);
}

int on_syscommand(const PX_MSG* m) {
    const FRAME_GEOMETRY& g = FrameGeo;
    int W = PXScreen.width, H = PXScreen.height;
    switch (m->command) {
    case 10000:
        // The function is a weak symbol: its address is null when no module defines it, and the
        // command then does nothing. This case takes the whole back buffer, 10001 the part now
        // visible; 10002 and 10003 do the same for printing.
        if (Copy_Rect_To_Clipboard) Copy_Rect_To_Clipboard(0, 0, W, H);
        return 0;
    case 10001:
        if (Copy_Rect_To_Clipboard)
            Copy_Rect_To_Clipboard(g.scroll_x, g.scroll_y, g.scroll_x + g.client_w,
                                   g.scroll_y + g.client_h);
        return 0;
    case 10002:
        if (Print_Window_Contents) Print_Window_Contents(0, 0, W, H);
        return 0;
    case 10003:
        if (Print_Window_Contents)
            Print_Window_Contents(g.scroll_x, g.scroll_y, g.scroll_x + g.client_w,
                                  g.scroll_y + g.client_h);
        return 0;
    default:
        return 1;
    }
}

int on_scroll(const PX_MSG* m, bool vertical) {
    FRAME_GEOMETRY& g = FrameGeo;
    // A reference, so the assignment below changes the scroll offset in FrameGeo directly.
    int& pos = vertical ? g.scroll_y : g.scroll_x;
    int page = vertical ? g.client_h : g.client_w;
    int max = (vertical ? Max_Screen_H : Max_Screen_W) - page;
    int p = pos;
    switch (m->code) {
    case PX_SB_LINEUP: p -= 10; break;
    case PX_SB_LINEDOWN: p += 10; break;
    case PX_SB_PAGEUP: p -= page; break;
    case PX_SB_PAGEDOWN: p += page; break;
    case PX_SB_TOP: p = 0; break;
    case PX_SB_BOTTOM: p = max; break;
    case PX_SB_THUMBTRACK: p = m->pos; break;
    case PX_SB_THUMBPOSITION:
        if (vertical) p = m->pos;
        break;
    default: break;
    }
    // With a maximum of 1000 and a page of 600, max is 400, so a line down from 395 stops at 400
    // instead of 405. When the page is larger than the maximum, max is negative and the result is
    // 0.
    p = std::max(0, std::min(p, max));
    if (p != pos) {
        pos = p;
        if (PXScreen.win)
            plat_window_transfer(PXScreen.win, g.scroll_x, g.scroll_y, g.scroll_x + g.client_w,
                                 g.scroll_y + g.client_h, g.scroll_x,
                                 g.scroll_y - Frame_Menu_Height());
    }
    return 0;
}

int on_activate(const PX_MSG* m) {
    refresh_placement();
    Frame_Active = m->active != 0;
    if (!Frame_Active) {
        if (!is_minimized()) Restore_Saved_Cursor();
    } else if (Mouse_Initialised && !is_minimized()) {
        Update_Mouse_Cursor();
        // Mouse positions include the scroll offset, so a scroll since the last activation is
        // added once. If scroll_x went from 0 to 40, x 100 becomes 140; storing the new offset
        // afterwards keeps the next activation from adding it again.
        Mouse_State.x += FrameGeo.scroll_x - Mouse_State.scroll_x;
        Mouse_State.y += FrameGeo.scroll_y - Mouse_State.scroll_y;
        Mouse_State.scroll_x = FrameGeo.scroll_x;
        Mouse_State.scroll_y = FrameGeo.scroll_y;
    }
    return 1;
}

} // namespace


// Returns 0 for a handled message and 1 for default handling. The window argument is ignored; the
// handlers work on PXScreen and FrameGeo.
int PXWindowProc(PLAT_WINDOW*, const PX_MSG* m) {
    switch (m->type) {
    case PXM_PAINT:
        return on_paint(m);
    case PXM_MOVE:
        refresh_placement();
        return 1;
    case PXM_SIZE:
        refresh_placement();
        return on_size(m);
    case PXM_ACTIVATE:
        return on_activate(m);
    case PXM_CLOSE:
        return on_close();
    case PXM_QUIT:
        // Saved first, before the shutdown below takes the window layer down.
        SavePXWindowPlacement();
        // When Worker_Started is not linked in, the workers are ended without asking.
        if (Terminate_All_Worker && (!Worker_Started || Worker_Started())) Terminate_All_Worker();
        if (!Frame_Shutdown_Guard) Shutdown_Window_Layer();
        return 1;
    case PXM_KEYDOWN:
    case PXM_SYSKEYDOWN:
    case PXM_KEYUP:
    case PXM_SYSKEYUP:
    case PXM_CHAR:
    case PXM_SYSCHAR:
        return Key_Message_Dispatch(m);
    case PXM_LBUTTONDOWN:
    case PXM_LBUTTONUP:
    case PXM_LBUTTONDBLCLK:
    case PXM_RBUTTONDOWN:
    case PXM_RBUTTONUP:
    case PXM_MBUTTONDOWN:
    case PXM_MBUTTONUP:
    case PXM_MOUSEMOVE:
    case PXM_MOUSELEAVE:
    case PXM_MOUSEWHEEL:
        return Mouse_Message_Dispatch(m);
    case PXM_COMMAND: {
        // Main_Menu_Entries is weak, so its address must be tested before it is read. With 3
        // entries the menu commands are 6001 to 6003; other commands can become the popup command.
        int entries = &Main_Menu_Entries ? Main_Menu_Entries : 0;
        if (m->command >= 6001 && m->command <= 6000 + entries) MAIN_MENU_COMMAND = m->command;
        else if (m->notify == 0 && Popup_Command == 0) Popup_Command = m->command;
        return 0;
    }
    case PXM_SYSCOMMAND:
        return on_syscommand(m);
    case PXM_HSCROLL:
        return on_scroll(m, false);
    case PXM_VSCROLL:
        return on_scroll(m, true);
    case PXM_TIMER:
        return 0;
    default:
        return 1;
    }
}

void Post_PX_Message(const PX_MSG* msg) {
    if (msg) g_posted.push_back(*msg);
}

// Starts from a default record, so fields an event does not carry keep their defaults. On false
// the record may be partly filled and must not be dispatched.
bool Translate_Event(const PLAT_EVENT* ev, PX_MSG* m) {
    *m = PX_MSG{};
    m->mods = ev->mods;
    m->time = ev->time_ms;
    m->x = ev->x;
    // Positions are the client's: the menu bar's strip lies above it.
    m->y = ev->y - Frame_Menu_Height();
    bool alt = (ev->mods & PLAT_MOD_ALT) != 0;
    bool ctrl = (ev->mods & PLAT_MOD_CTRL) != 0;
    m->alt = alt;
    switch (ev->type) {
    case PLAT_EV_KEY_DOWN:
        // Alt makes a key a system key unless Ctrl is held too; key 0x79 is one with or without
        // Alt.
        m->type = (alt && !ctrl) || ev->key == 0x79 ? PXM_SYSKEYDOWN : PXM_KEYDOWN;
        m->vk = ev->key;
        return true;
    case PLAT_EV_KEY_UP:
        m->type = (alt && !ctrl) || ev->key == 0x79 ? PXM_SYSKEYUP : PXM_KEYUP;
        m->vk = ev->key;
        return true;
    case PLAT_EV_CHAR:
        m->type = alt && !ctrl ? PXM_SYSCHAR : PXM_CHAR;
        m->ch = ev->ch & 0xFF;
        m->vk = ev->key;
        return true;
    case PLAT_EV_BUTTON_DOWN:
    case PLAT_EV_BUTTON_UP: {
        bool down = ev->type == PLAT_EV_BUTTON_DOWN;
        if (ev->button == PLAT_BUTTON_LEFT) m->type = down ? PXM_LBUTTONDOWN : PXM_LBUTTONUP;
        else if (ev->button == PLAT_BUTTON_RIGHT) m->type = down ? PXM_RBUTTONDOWN : PXM_RBUTTONUP;
        else if (ev->button == PLAT_BUTTON_MIDDLE) m->type = down ? PXM_MBUTTONDOWN : PXM_MBUTTONUP;
        else return false;
        return true;
    }
    case PLAT_EV_DOUBLE_CLICK:
        // Right and middle double clicks carry nothing for the frame.
        if (ev->button == PLAT_BUTTON_LEFT) m->type = PXM_LBUTTONDBLCLK;
        else if (ev->button == PLAT_BUTTON_RIGHT) m->type = PXM_RBUTTONDOWN;
        else if (ev->button == PLAT_BUTTON_MIDDLE) m->type = PXM_MBUTTONDOWN;
        else return false;
        return true;
    case PLAT_EV_MOTION:
        m->type = PXM_MOUSEMOVE;
        return true;
    case PLAT_EV_LEAVE:
        m->type = PXM_MOUSELEAVE;
        return true;
    case PLAT_EV_WHEEL:
        m->type = PXM_MOUSEWHEEL;
        m->wheel = ev->wheel;
        return true;
    case PLAT_EV_CLOSE:
        m->type = PXM_CLOSE;
        return true;
    case PLAT_EV_QUIT:
    case PLAT_EV_SHUTDOWN:
        m->type = PXM_QUIT;
        return true;
    case PLAT_EV_SYSCOMMAND:
        m->type = PXM_SYSCOMMAND;
        m->command = ev->command;
        return true;
    case PLAT_EV_RESIZE:
        m->type = PXM_SIZE;
        m->w = ev->width;
        // The event gives the whole window content, the message the client below the bar: 620 with
        // a 20 pixel bar becomes 600.
        m->h = ev->height - Frame_Menu_Height();
        m->size_type = PXScreen.win && plat_window_show_state(PXScreen.win) == PLAT_SHOW_MAXIMIZED
                           ? PX_SIZE_MAXIMIZED
                           : PX_SIZE_RESTORED;
        return true;
    case PLAT_EV_MOVE:
        m->type = PXM_MOVE;
        return true;
    case PLAT_EV_EXPOSE:
        m->type = PXM_PAINT;
        m->w = ev->width;
        m->h = ev->height;
        return true;
    case PLAT_EV_FOCUS_IN:
    case PLAT_EV_FOCUS_OUT:
        m->type = PXM_ACTIVATE;
        m->active = ev->type == PLAT_EV_FOCUS_IN;
        return true;
    case PLAT_EV_MINIMIZE:
        m->type = PXM_SIZE;
        m->size_type = PX_SIZE_MINIMIZED;
        return true;
    case PLAT_EV_RESTORE:
        m->type = PXM_SIZE;
        m->size_type = PX_SIZE_RESTORED;
        // Fallback when there is no window to ask; otherwise the real size replaces it.
        m->w = FrameGeo.client_w;
        m->h = FrameGeo.client_h;
        if (PXScreen.win) {
            int w = 0, h = 0;
            plat_window_client_size(PXScreen.win, &w, &h);
            m->w = w;
            m->h = h - Frame_Menu_Height();
        }
        return true;
    default:
        return false;
    }
}

namespace {

bool g_alt_alone = false; // Alt is down and nothing else happened since

// Events the pump answers itself; true when handled.
bool handle_direct(const PLAT_EVENT& ev) {
    switch (ev.type) {
    case PLAT_EV_RAISE:
        if (PXScreen.win) plat_window_raise(PXScreen.win);
        return true;
    case PLAT_EV_WAKE:
        if (Check_Stop_Request) Check_Stop_Request();
        return true;
    case PLAT_EV_SCREENSHOT: // written by the display when it hands the event on
    case PLAT_EV_NONE:
        return true;
    case PLAT_EV_SHUTDOWN:
        // A registered response takes the place of quitting. Without one the event goes on and
        // Translate_Event makes it a PXM_QUIT.
        if (QVE_HOOK_FCT end = Session_End_Response()) {
            end();
            return true;
        }
        return false;
    case PLAT_EV_KEY_DOWN:
        // Alt alone (no other key, no button, no Ctrl or Shift with it) and
        // let go again is the window system's key for the menu bar.
        g_alt_alone = ev.key == 0x12 && !(ev.mods & (PLAT_MOD_CTRL | PLAT_MOD_SHIFT));
        return false;
    case PLAT_EV_KEY_UP: {
        if (ev.key != 0x12 || !g_alt_alone) return false;
        g_alt_alone = false;
        // Without a menu bar the release is passed on as an ordinary key message.
        if (Frame_Menu_Height() <= 0) return false;
        PX_MSG m; // the release itself still clears the Alt bit
        if (Translate_Event(&ev, &m)) PXWindowProc(PXScreen.win, &m);
        Menu_Bar_Alt();
        return true;
    }
    case PLAT_EV_BUTTON_DOWN:
    case PLAT_EV_BUTTON_UP:
    case PLAT_EV_DOUBLE_CLICK:
    case PLAT_EV_MOTION:
    case PLAT_EV_WHEEL:
        // Cleared before the menu bar test below, so a click on the bar also stops the Alt release
        // from opening the keyboard menu.
        if (ev.type == PLAT_EV_BUTTON_DOWN || ev.type == PLAT_EV_DOUBLE_CLICK) g_alt_alone = false;
        // The pointer on the menu bar belongs to the bar; while one of its
        // drop-downs is open, the drop-down sees it (a press there closes it).
        if (ev.y >= Frame_Menu_Height() || Menu_Bar_Tracking()) return false;
        // Other mouse events on the bar are swallowed, so the client does not see positions with a
        // negative y.
        if (ev.type == PLAT_EV_BUTTON_DOWN && ev.button == PLAT_BUTTON_LEFT) Menu_Bar_Press(ev.x);
        return true;
    default:
        return false;
    }
}

// get: a waiting loop (a quit request ends it instead of being handled).
// look: whether to ask the window system (a pump asks at most once per
// millisecond: the drawing primitives pump at every call).
int next_message(int timeout_ms, bool get, bool look = true) {
    if (!g_posted.empty()) {
        // Copied and removed before it is dispatched, because the handler may post or pump
        // messages itself and so change the queue.
        PX_MSG m = g_posted.front();
        g_posted.pop_front();
        if (get && m.type == PXM_QUIT) {
            Frame_Loop_Ended = true;
            return -1;
        }
        PXWindowProc(PXScreen.win, &m);
        return 1;
    }
    uint64_t now = plat_clock_ms();
    uint64_t due = Frame_Timer_Due();
    if (due && now >= due) {
        Frame_Timer_Check();
        return 1;
    }
    // Tested after the queue and the timer, so these are still served when there is no window.
    if (!PXScreen.win) return -1;
    if (!look) return 0;
    int wait = timeout_ms;
    if (due) {
        uint64_t until = due - now;
        // The wait is cut so that it ends at the next tick: with a tick due in 30 ms, a timeout of
        // 100 or of -1 (no limit) becomes 30.
        if (wait < 0 || uint64_t(wait) > until) wait = int(until);
    }
    PLAT_EVENT ev;
    int r = plat_events_next(PXScreen.win, &ev, wait);
    if (r < 0) {
        Frame_Loop_Ended = true;
        return -1;
    }
    if (r == 0) {
        // The wait may have run out because of the tick rather than the caller's timeout, so the
        // clock is read again.
        if (due && plat_clock_ms() >= due) {
            Frame_Timer_Check();
            return 1;
        }
        return 0;
    }
    if (handle_direct(ev)) return 1;
    PX_MSG m;
    // An event that carries no message still counts as handled; returning 0 would make
    // Pump_Messages stop with events left.
    if (!Translate_Event(&ev, &m)) return 1;
    if (get && m.type == PXM_QUIT) {
        Frame_Loop_Ended = true;
        return -1;
    }
    PXWindowProc(PXScreen.win, &m);
    return 1;
}

// Set while Pump_Messages runs, so that a call from inside a handler returns at once instead of
// nesting.
bool g_pumping = false;
uint64_t g_last_look = 0;

} // namespace

int Wait_PX_Message(int timeout_ms) { return next_message(timeout_ms, true); }

int Pump_Messages() {
    if (!PXScreen.win || g_pumping) return 1;
    g_pumping = true;
    uint64_t now = plat_clock_ms();
    // Decided once for the whole drain. A second call in the same millisecond still serves posted
    // messages and the timer, but does not ask the window system.
    bool look = now != g_last_look;
    g_last_look = now;
    // The bound lets the pump return even when handlers keep posting new messages; what is left
    // waits for the next call.
    for (int n = 0; n < 10000; ++n)
        if (next_message(0, false, look) != 1) break;
    g_pumping = false;
    return 1;
}
