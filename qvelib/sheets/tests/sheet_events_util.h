// Input for the sheet tests that run an engine in the test's own process:
// events posted to the frame before the engine starts, read by it as it
// waits. Keys are written as in the event scripts ("Return", "F3",
// "ctrl+a", "Left"), characters one by one; every run must end with an
// event that ends the engine, or it would wait for ever.
#pragma once
#include "sheet_test_util.h"

#include "qvekeys.h"

#include "plat/clock.h"
#include "plat/events.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Input is handed over one event at a time, each once the engine has taken
// everything before it (nothing in the frame's queue, the key buffer or the
// mouse queue), as a person types and clicks: an engine that looks at the
// mouse's state, empties the key buffer or opens a comment box in between
// then never misses an event or sees a press and its release as one.
// A stage's events begin once its condition holds.
struct SheetInputStage {
    bool in_loop;    // begun only once a sheet's edit loop waits, even with no sheet open yet
    bool (*ready)(); // begun only once this holds (none: at once)
    bool keys_stay;  // keys the engine does not read do not hold back what follows
    std::vector<PLAT_EVENT> events;
    bool begun = false;
    uint64_t waiting_since = 0; // when the stage began to wait for its condition
};
inline std::vector<SheetInputStage>& sheet_input_stages() {
    static std::vector<SheetInputStage> stages;
    return stages;
}
// Polls seen since the current sheet was activated.
inline int g_sheet_polls = 0;
// Called at every poll while stages wait: a test's look at the screen.
inline void (*g_sheet_probe)() = nullptr;
// Whether input handed over has not all been taken yet.
inline bool sheet_input_untaken(bool keys_stay) {
    return plat_events_waiting(QVEFrameHandle()) > 0 || (!keys_stay && hitkey() >= 0) ||
           Mouse_Events_Waiting() > 0;
}
// What tells one sheet from the next one opened in the same stack slot.
struct SheetIdentity {
    const PROP_SHEET* sheet = nullptr;
    const PS_MEMBER* members = nullptr;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string title;
    bool operator==(const SheetIdentity&) const = default;
};
inline SheetIdentity g_sheet_seen;
inline void sheet_input_feed() {
    if (g_sheet_probe) g_sheet_probe();
    const PROP_SHEET* s = PS_Current();
    SheetIdentity now;
    if (s && s->activated)
        now = SheetIdentity{s, s->members, s->x1, s->y1, s->x2, s->y2, s->title};
    if (!now.sheet)
        g_sheet_polls = 0;
    else if (!(now == g_sheet_seen))
        g_sheet_polls = 1;
    else
        ++g_sheet_polls;
    g_sheet_seen = now;
    auto& stages = sheet_input_stages();
    if (stages.empty()) return;
    SheetInputStage& st = stages.front();
    if (sheet_input_untaken(st.keys_stay)) return;
    if (!st.begun) {
        // A condition that held only for a moment on a loaded machine must
        // not leave the engine waiting for ever.
        if (st.waiting_since == 0) st.waiting_since = plat_clock_ms();
        bool overdue = plat_clock_ms() - st.waiting_since > 20000;
        // A sheet just opened may still empty the key buffer and the mouse
        // queue before its loop: input for it waits for the loop's first wait.
        if ((st.in_loop || now.sheet) && g_sheet_polls < 2 && !overdue) return;
        if (st.ready && !st.ready()) {
            if (!overdue) return;
            std::fprintf(stderr, "Eingabestufe wartete 20 s auf ihre Bedingung; ihre Ereignisse folgen ohne sie\n");
        }
        st.begun = true;
    }
    if (!st.events.empty()) {
        PLAT_EVENT ev = st.events.front();
        st.events.erase(st.events.begin());
        plat_events_post(QVEFrameHandle(), &ev);
    }
    if (st.events.empty()) stages.erase(stages.begin());
}

class SheetInput {
  public:
    // The events from here on are posted once the keys before are read.
    SheetInput& then(bool in_loop = false, bool (*ready)() = nullptr, bool keys_stay = false) {
        // A new script counts the polls of its own sheet from zero, even
        // when that sheet lies where the previous case's sheet lay.
        if (sheet_input_stages().empty()) {
            g_sheet_polls = 0;
            g_sheet_seen = SheetIdentity{};
        }
        sheet_input_stages().push_back(SheetInputStage{in_loop, ready, keys_stay, {}, false, 0});
        staged = true;
        Define_Call_Allways_Function(sheet_input_feed);
        Activate_Call_Allways_Function(1);
        return *this;
    }
    // A text typed character by character (code page 1252 bytes).
    SheetInput& text(const std::string& cp1252) {
        for (unsigned char c : cp1252)
            character(c);
        return *this;
    }
    SheetInput& key(const std::string& name) {
        static const struct {
            const char* name;
            int ch;
        } chars[] = {{"Return", 13}, {"Escape", 27}, {"Tab", 9}, {"BackSpace", 8}};
        for (auto& c : chars)
            if (name == c.name) return character(c.ch);
        if (name.rfind("ctrl+", 0) == 0 && name.size() == 6) {
            int ch = name[5] - 'a' + 1;
            post(PLAT_EV_KEY_DOWN, PLAT_VK_CONTROL, 0, PLAT_MOD_CTRL);
            post(PLAT_EV_CHAR, name[5] - 'a' + 'A', ch, PLAT_MOD_CTRL);
            post(PLAT_EV_KEY_UP, PLAT_VK_CONTROL, 0, 0);
            return *this;
        }
        if (name.rfind("alt+", 0) == 0 && name.size() == 5)
            return post(PLAT_EV_CHAR, 0, name[4], PLAT_MOD_ALT);
        static const struct {
            const char* name;
            int vk;
        } vks[] = {{"F2", 0x71},    {"F8", 0x77},   {"F9", 0x78},     {"F10", 0x79},
                   {"Prior", 0x21}, {"Next", 0x22}, {"F1", 0x70},    {"F3", 0x72},   {"F4", 0x73},     {"F5", 0x74},    {"F6", 0x75},
                   {"F7", 0x76},    {"Home", 0x24}, {"End", 0x23},    {"Left", 0x25},  {"Up", 0x26},
                   {"Right", 0x27}, {"Down", 0x28}, {"Insert", 0x2D}, {"Delete", 0x2E}};
        for (auto& v : vks)
            if (name == v.name) {
                post(PLAT_EV_KEY_DOWN, v.vk, 0, 0);
                post(PLAT_EV_KEY_UP, v.vk, 0, 0);
                return *this;
            }
        ADD_FAILURE() << "unknown key " << name;
        return *this;
    }
    SheetInput& move(int x, int y) { return mouse(PLAT_EV_MOTION, 0, x, y); }
    SheetInput& press(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return mouse(PLAT_EV_BUTTON_DOWN, button, x, y);
    }
    SheetInput& release(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return mouse(PLAT_EV_BUTTON_UP, button, x, y);
    }
    // A left-button drag along a row: each part posted once the engine has
    // seen the one before, so that no pump takes them as one.
    SheetInput& drag(int x0, int y, int x1) {
        static int s_to;
        s_to = x1;
        press(x0, y);
        then(false, [] { return M_LEFT != 0; }).move(x1, y);
        then(false, [] { return M_XPOS == s_to; }).release(x1, y);
        return *this;
    }
    SheetInput& click(int x, int y, int button = PLAT_BUTTON_LEFT) {
        return press(x, y, button).release(x, y, button);
    }

  private:
    bool staged = false;
    void send(const PLAT_EVENT& ev) {
        if (staged)
            sheet_input_stages().back().events.push_back(ev);
        else
            plat_events_post(QVEFrameHandle(), &ev);
    }
    SheetInput& character(int ch) { return post(PLAT_EV_CHAR, 0, ch, 0); }
    SheetInput& post(int type, int key, int ch, uint32_t mods) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.key = key;
        ev.ch = ch;
        ev.mods = mods;
        send(ev);
        return *this;
    }
    SheetInput& mouse(int type, int button, int x, int y) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = button;
        ev.x = x;
        ev.y = y;
        send(ev);
        return *this;
    }
};

// A held button let go: the release at (x, y) is posted once the clock
// reaches `at` (plat_clock_ms), and the frame is woken then, since an engine
// waits up to its next step. Join the thread after the engine returned.
inline std::thread release_left_at(uint64_t at, int x, int y) {
    static uint64_t s_at;
    s_at = at;
    SheetInput().then(false, [] { return plat_clock_ms() >= s_at; }).release(x, y);
    return std::thread([at] {
        int64_t d = int64_t(at) - int64_t(plat_clock_ms());
        if (d > 0) std::this_thread::sleep_for(std::chrono::milliseconds(d));
        plat_events_wake(QVEFrameHandle());
    });
}

// A sheet test whose input is posted in its own process: each case starts
// and ends with no input waiting, no button held and no stages left.
class SheetInputTest : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        clear_input();
    }
    void TearDown() override {
        clear_input();
        SheetTest::TearDown();
    }
    static void clear_input() {
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
    }
};
