// Input for the view-area tests that run the engine in the test's own
// process: events handed to the frame one at a time, each once the engine
// has taken everything before it (as a person clicks and types), from the
// hook the mouse polling calls. A script must end with something that ends
// the engine, or it would wait for ever.
#pragma once
#include "viewarea_test_util.h"

#include "qvekeys.h"

#include "plat/events.h"

#include <deque>
#include <string>

struct ViewInputStep {
    PLAT_EVENT event;
    bool (*ready)(); // posted only once this holds (none: at once)
    bool keys_stay;  // posted even while typed keys wait unread
    bool with_next = false; // the next event is handed over with this one
};
inline std::deque<ViewInputStep>& view_input_steps() {
    static std::deque<ViewInputStep> steps;
    return steps;
}
inline void view_input_feed() {
    auto& steps = view_input_steps();
    if (steps.empty()) return;
    if (plat_events_waiting(QVEFrameHandle()) > 0 || Mouse_Events_Waiting() > 0 ||
        (!steps.front().keys_stay && hitkey() >= 0))
        return;
    if (steps.front().ready && !steps.front().ready()) return;
    for (bool more = true; more && !steps.empty();) {
        PLAT_EVENT ev = steps.front().event;
        more = steps.front().with_next;
        steps.pop_front();
        plat_events_post(QVEFrameHandle(), &ev);
    }
}

class ViewInput {
  public:
    ViewInput() {
        view_input_steps().clear();
        Define_Call_Allways_Function(view_input_feed);
        Activate_Call_Allways_Function(1);
    }
    // What the engine left (the release of a click that ended it) is
    // taken before the next script.
    ~ViewInput() {
        settle();
        Activate_Call_Allways_Function(0);
        Define_Call_Allways_Function(nullptr);
        view_input_steps().clear();
    }
    // The following event waits for the condition.
    ViewInput& when(bool (*ready)()) {
        next_ready = ready;
        return *this;
    }
    // The following event comes even while keys wait unread.
    ViewInput& past_keys() {
        next_keys_stay = true;
        return *this;
    }
    ViewInput& move(int x, int y) { return mouse(PLAT_EV_MOTION, 0, x, y); }
    ViewInput& press(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return mouse(PLAT_EV_BUTTON_DOWN, button, x, y);
    }
    ViewInput& release(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return mouse(PLAT_EV_BUTTON_UP, button, x, y);
    }
    ViewInput& click(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return press(x, y, button).release(x, y, button);
    }
    // A quick click: press and release reach the frame together, as when
    // the program reads its input only after both came.
    ViewInput& quick_click(int x, int y, int button = PLAT_BUTTON_LEFT) {
        press(x, y, button);
        view_input_steps().back().with_next = true;
        return release(x, y, button);
    }
    ViewInput& wheel(int x, int y, int delta) {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_WHEEL;
        ev.x = x;
        ev.y = y;
        ev.wheel = delta;
        return add(ev);
    }
    ViewInput& text(const std::string& chars) {
        for (unsigned char c : chars) character(c);
        return *this;
    }
    ViewInput& character(int ch, uint32_t mods = 0) { return post(PLAT_EV_CHAR, 0, ch, mods); }
    ViewInput& ctrl(char letter) {
        post(PLAT_EV_KEY_DOWN, PLAT_VK_CONTROL, 0, PLAT_MOD_CTRL);
        post(PLAT_EV_CHAR, letter - 'a' + 'A', letter - 'a' + 1, PLAT_MOD_CTRL);
        return post(PLAT_EV_KEY_UP, PLAT_VK_CONTROL, 0, 0);
    }
    // A key without a character: "Up", "Down", "Left", "Right", "Home",
    // "End", "Delete", "F1", "Prior", "Next".
    ViewInput& key(const std::string& name) {
        static const struct {
            const char* name;
            int vk;
        } vks[] = {{"Prior", 0x21}, {"Next", 0x22}, {"End", 0x23},   {"Home", 0x24},
                   {"Left", 0x25},  {"Up", 0x26},   {"Right", 0x27}, {"Down", 0x28},
                   {"Delete", 0x2E}, {"F1", 0x70}};
        for (auto& v : vks)
            if (name == v.name) {
                post(PLAT_EV_KEY_DOWN, v.vk, 0, 0);
                return post(PLAT_EV_KEY_UP, v.vk, 0, 0);
            }
        ADD_FAILURE() << "unknown key " << name;
        return *this;
    }
    // Puts the mouse at (x, y) before the engine is called (no script may
    // be open then).
    static void mouse_to(int x, int y) {
        ViewInput in;
        in.move(x, y);
        settle();
    }
    // Takes the events waiting now (for the mouse position before a call).
    static void settle() {
        for (int i = 0; i < 100 && (plat_events_waiting(QVEFrameHandle()) > 0 ||
                                    Mouse_Events_Waiting() > 0 || !view_input_steps().empty());
             ++i) {
            QVE_MESSAGE r;
            InitQVEMessage(&r);
            r.timeout = 1;
            GetQVEMessage(QVE_TIMEOUT, &r);
        }
    }

  private:
    bool (*next_ready)() = nullptr;
    bool next_keys_stay = false;
    ViewInput& add(const PLAT_EVENT& ev) {
        view_input_steps().push_back({ev, next_ready, next_keys_stay});
        next_ready = nullptr;
        next_keys_stay = false;
        return *this;
    }
    ViewInput& post(int type, int key, int ch, uint32_t mods) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.key = key;
        ev.ch = ch;
        ev.mods = mods;
        return add(ev);
    }
    ViewInput& mouse(int type, int button, int x, int y) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = button;
        ev.x = x;
        ev.y = y;
        return add(ev);
    }
};
