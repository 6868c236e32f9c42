// Events of a window on either backend: the queue, the put-back stack, the
// wake pipe and the blocking wait. A wait sleeps in poll() on the window
// system's descriptor, the wake pipe and the frame's request socket until
// the next deadline (the caller's time-out or the event script's next line);
// it never spins.
#include "display_backend.h"
#include "plat/clock.h"
#include "plat/env.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

void drain(int fd) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

int button_bit(int button) {
    switch (button) {
    case PLAT_BUTTON_LEFT: return 1;
    case PLAT_BUTTON_RIGHT: return 2;
    case PLAT_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

int iabs(int v) { return v < 0 ? -v : v; }

} // namespace

bool plat_events_open(PLAT_WINDOW* win) {
    if (win->wake_fd[0] >= 0) return true;
    if (pipe2(win->wake_fd, O_CLOEXEC | O_NONBLOCK) != 0) {
        win->wake_fd[0] = win->wake_fd[1] = -1;
        return false;
    }
    return true;
}

void plat_events_close(PLAT_WINDOW* win) {
    for (int& fd : win->wake_fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void plat_events_deliver(PLAT_WINDOW* win, PLAT_EVENT ev) {
    if (!win) return;
    if (ev.time_ms == 0) ev.time_ms = plat_clock_ms();
    switch (ev.type) {
    case PLAT_EV_KEY_DOWN:
        if (ev.key > 0 && ev.key < 256) {
            if (win->keys_down[ev.key]) ev.repeat = true;
            win->keys_down[ev.key] = true;
        }
        win->mods = ev.mods;
        break;
    case PLAT_EV_KEY_UP:
        if (ev.key > 0 && ev.key < 256) win->keys_down[ev.key] = false;
        win->mods = ev.mods;
        break;
    case PLAT_EV_BUTTON_DOWN: {
        // A second press of the same button close by in time and place is
        // the double click, in place of its press (as the classic system
        // reports it); a third press starts over.
        bool dbl = win->dc_armed && win->dc_button == ev.button &&
                   ev.time_ms - win->dc_time <= 500 && iabs(ev.x - win->dc_x) <= 4 &&
                   iabs(ev.y - win->dc_y) <= 4;
        if (dbl) {
            ev.type = PLAT_EV_DOUBLE_CLICK;
            win->dc_armed = false;
        } else {
            win->dc_armed = true;
            win->dc_button = ev.button;
            win->dc_x = ev.x;
            win->dc_y = ev.y;
            win->dc_time = ev.time_ms;
        }
        win->buttons |= button_bit(ev.button);
        win->ptr_x = ev.x;
        win->ptr_y = ev.y;
        win->ptr_known = true;
        win->mods = ev.mods;
        break;
    }
    case PLAT_EV_DOUBLE_CLICK:
        win->dc_armed = false;
        win->buttons |= button_bit(ev.button);
        win->ptr_x = ev.x;
        win->ptr_y = ev.y;
        win->ptr_known = true;
        break;
    case PLAT_EV_BUTTON_UP:
        win->buttons &= ~button_bit(ev.button);
        [[fallthrough]];
    case PLAT_EV_MOTION:
    case PLAT_EV_LEAVE:
    case PLAT_EV_WHEEL:
        win->ptr_x = ev.x;
        win->ptr_y = ev.y;
        win->ptr_known = true;
        win->mods = ev.mods;
        break;
    case PLAT_EV_RESIZE:
        if (ev.width > 0 && ev.height > 0 && (ev.width != win->width || ev.height != win->height)) {
            win->width = ev.width;
            win->height = ev.height;
            if (win->has_image) {
                // The headless image follows the client size; what it showed
                // stays where both overlap.
                plat_window_settle_image(win, false);
                std::vector<uint32_t> img(size_t(ev.width) * size_t(ev.height), 0);
                for (int r = 0; r < std::min(ev.height, win->image.height); ++r)
                    for (int c = 0; c < std::min(ev.width, win->image.width); ++c)
                        img[size_t(r) * ev.width + c] = win->image.pixels[size_t(r) * win->image.stride + c];
                win->image_pixels.swap(img);
                win->image = PLAT_SURFACE{win->image_pixels.data(), ev.width, ev.height, ev.width};
                win->dc_window.surface = win->image;
            }
        }
        break;
    case PLAT_EV_MOVE:
        win->x = ev.x;
        win->y = ev.y;
        break;
    case PLAT_EV_MINIMIZE: win->minimized = true; break;
    case PLAT_EV_RESTORE: win->minimized = false; break;
    case PLAT_EV_FOCUS_OUT:
        // Keys released while another window had the focus never come.
        for (bool& k : win->keys_down) k = false;
        win->mods = 0;
        break;
    default: break;
    }
    win->queue.push_back(std::move(ev));
}

namespace {
constexpr uint64_t kShotHoldMs = 1000;
} // namespace

int plat_events_next(PLAT_WINDOW* win, PLAT_EVENT* ev, int timeout_ms) {
    if (!win || !ev) return -1;
    const uint64_t start = plat_clock_ms();
    const bool headless = win->backend == &plat_headless_backend;
    for (;;) {
        if (!win->unget.empty()) {
            *ev = std::move(win->unget.back());
            win->unget.pop_back();
            return 1;
        }
        win->backend->pump(win);
        int script_ms = -1;
        bool script_ended = false;
        if (headless) script_ms = plat_script_feed(win, &script_ended);
        plat_frames_accept(win);
        if (!win->queue.empty() && win->queue.front().type == PLAT_EV_SCREENSHOT && timeout_ms == 0) {
            // A script's screenshot shows what the user sees once the program
            // has done what came before it. The drawing primitives poll for
            // events while they draw, so a poll leaves it (and what follows)
            // to the program's next wait; a program that only polls gets it a
            // second later.
            const uint64_t now = plat_clock_ms();
            if (!win->shot_held_ms) win->shot_held_ms = now;
            if (now - win->shot_held_ms < kShotHoldMs) return 0;
        }
        if (!win->queue.empty()) {
            win->shot_held_ms = 0;
            *ev = std::move(win->queue.front());
            win->queue.pop_front();
            if (ev->type == PLAT_EV_SCREENSHOT) {
                std::string file = ev->text;
                if (file.empty()) plat_env_get("TROVSCREENSHOT", file);
                if (!file.empty()) plat_display_screenshot(win, file.c_str());
            }
            return 1;
        }
        if (win->wake_fd[0] >= 0) {
            char b;
            if (read(win->wake_fd[0], &b, 1) == 1) {
                drain(win->wake_fd[0]);
                *ev = PLAT_EVENT{};
                ev->type = PLAT_EV_WAKE;
                ev->time_ms = plat_clock_ms();
                return 1;
            }
        }
        if (timeout_ms == 0) return 0;
        // The script has said everything and nobody may wake us: an endless
        // wait would never end.
        if (headless && script_ended && timeout_ms < 0) return -1;
        int wait = -1;
        if (timeout_ms > 0) {
            uint64_t now = plat_clock_ms();
            if (now - start >= uint64_t(timeout_ms)) return 0;
            wait = int(uint64_t(timeout_ms) - (now - start));
        }
        if (headless) {
            const int armed = plat_script_waiting();
            if (armed >= 0) script_ms = armed;
        }
        if (script_ms >= 0 && (wait < 0 || script_ms < wait)) wait = script_ms;
        pollfd fds[4];
        int n = 0;
        if (win->wake_fd[0] >= 0) fds[n++] = pollfd{win->wake_fd[0], POLLIN, 0};
        int xfd = win->backend->wait_fd ? win->backend->wait_fd(win) : -1;
        if (xfd >= 0) fds[n++] = pollfd{xfd, POLLIN, 0};
        if (win->reg_fd >= 0) fds[n++] = pollfd{win->reg_fd, POLLIN, 0};
        const int watched = win->watch_fd >= 0 ? n : -1;
        if (watched >= 0) fds[n++] = pollfd{win->watch_fd, POLLIN, 0};
        if (n == 0 && wait < 0) return -1; // nothing could ever come
        int r = poll(fds, nfds_t(n), wait);
        if (r < 0 && errno != EINTR) return -1;
        if (r > 0 && watched >= 0 && fds[watched].revents) {
            // Once: also an error or hang-up on it ends the watch, which
            // would otherwise return at once from every later poll.
            win->watch_fd = -1;
            *ev = PLAT_EVENT{};
            ev->type = PLAT_EV_WAKE;
            ev->time_ms = plat_clock_ms();
            return 1;
        }
    }
}

void plat_events_watch(PLAT_WINDOW* win, int fd) {
    if (win) win->watch_fd = fd < 0 ? -1 : fd;
}

void plat_events_unget(PLAT_WINDOW* win, const PLAT_EVENT* ev) {
    if (win && ev) win->unget.push_back(*ev);
}

void plat_events_post(PLAT_WINDOW* win, const PLAT_EVENT* ev) {
    if (!win || !ev) return;
    PLAT_EVENT e = *ev;
    if (e.time_ms == 0) e.time_ms = plat_clock_ms();
    win->queue.push_back(std::move(e));
}

int plat_events_waiting(PLAT_WINDOW* win) {
    return win ? int(win->queue.size() + win->unget.size()) : 0;
}

void plat_events_wake(PLAT_WINDOW* win) {
    if (!win || win->wake_fd[1] < 0) return;
    int saved = errno; // may run in a signal handler
    char b = 'w';
    ssize_t r = write(win->wake_fd[1], &b, 1);
    (void)r; // a full pipe already wakes the waiter
    errno = saved;
}

bool plat_pointer_state(PLAT_WINDOW* win, int* x, int* y, int* buttons) {
    if (!win) return false;
    if (!win->ptr_known) {
        // No pointer event yet: the window system may still know.
        int qx, qy, qb;
        if (!win->backend || !win->backend->query_pointer ||
            !win->backend->query_pointer(win, &qx, &qy, &qb))
            return false;
        if (x) *x = qx;
        if (y) *y = qy;
        if (buttons) *buttons = qb;
        return true;
    }
    if (x) *x = win->ptr_x;
    if (y) *y = win->ptr_y;
    if (buttons) *buttons = win->buttons;
    return true;
}

uint32_t plat_key_mods(PLAT_WINDOW* win) { return win ? win->mods : 0; }

bool plat_key_down(PLAT_WINDOW* win, int key) {
    return win && key > 0 && key < 256 && win->keys_down[key];
}
