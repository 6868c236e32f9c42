// Sheets of the desktop answered in the test's own process, one answer per
// sheet in the order the sheets come: a click on the member that gives a
// return code, or a key. Each sheet's look at its first wait is kept (with
// its title bar) for the golden comparison.
#pragma once
#include "sheet_events_util.h"

#include "qvegraf.h"
#include "qvemouse.h"

#include "plat/png.h"

#include <string>
#include <vector>

struct SheetAnswer {
    std::string title; // the sheet expected ("" any)
    int code;          // click on the member giving this code (0: the key)
    std::string key;   // with code 0: "look" keeps the sheet's look once more
    // Where the click goes, from the top left of the sheet struct (below a
    // title bar; -1: the member's middle); for a member whose places mean
    // different things.
    int at_x = -1, at_y = -1;
    // A drag of the sheet by its title bar by this much (code 0, no key).
    int drag_dx = 0, drag_dy = 0;
};

struct SeenSheet {
    std::string title;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<uint32_t> pixels; // y1 - 10 .. y2
    std::vector<PS_MEMBER> members;
};

inline std::vector<SheetAnswer> g_answers;
inline std::vector<SeenSheet> g_seen_sheets;
// The sheet whose look was kept last: a sheet is answered only after its
// look is kept, however its polls and the answers' input interleave on a
// loaded machine.
inline SheetIdentity g_answer_recorded;

inline int g_answer_state = 0; // 0 idle, 1 press posted
// Polls that saw the posted press held. The release is posted at the
// second: at the first the engine may just have taken the press elsewhere
// (a text edit that a click on a button ended) and is about to poll again
// before it looks at the button; a release it read there would lose the
// click. Waits for the release return with the frame's timer, so the
// second poll comes.
inline int g_answer_held = 0;
inline int g_answer_x = 0, g_answer_y = 0;

inline const PS_MEMBER* answer_member(const PROP_SHEET* s, int code) {
    for (int i = 0; i < s->capacity; ++i) {
        const PS_MEMBER& m = s->members[i];
        if (m.return_code == code && m.type != PS_TITLE_BAR && m.type != 0 && m.activity > 0) return &m;
    }
    return nullptr;
}

inline void post_mouse(int type, int x, int y) {
    PLAT_EVENT ev;
    ev.type = type;
    ev.button = PLAT_BUTTON_LEFT;
    ev.x = x;
    ev.y = y;
    plat_events_post(QVEFrameHandle(), &ev);
}

// The answers for the sheets to come; the next sheet counts as new even
// where it looks like the last one.
inline void answer_with(const std::vector<SheetAnswer>& answers) {
    g_answer_recorded = SheetIdentity{};
    g_answers = answers;
    g_seen_sheets.clear();
    g_answer_state = 0;
    g_sheet_polls = 0;
    g_sheet_seen = SheetIdentity{};
}

inline void answer_sheets() {
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated) {
        g_answer_recorded = SheetIdentity{};
        return;
    }
    const SheetIdentity now{s, s->members, s->x1, s->y1, s->x2, s->y2, s->title};
    if (!(now == g_answer_recorded)) {
        if (g_sheet_polls < 1) return;
        g_answer_recorded = now;
        SeenSheet seen;
        seen.title = s->title;
        seen.x1 = s->x1, seen.y1 = s->y1, seen.x2 = s->x2, seen.y2 = s->y2;
        seen.pixels = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
        for (int i = 0; i < s->capacity; ++i) seen.members.push_back(s->members[i]);
        g_seen_sheets.push_back(seen);
        // Off the buttons, whose comment boxes would wait for the mouse.
        msStCu(s->x1 + 2, s->y2 - 2);
        return;
    }
    if (sheet_input_untaken(false)) return;
    if (g_answer_state == 1) {
        // The press taken and the button found up without our release: a
        // program started meanwhile (waited for) drops the mouse's state.
        if (!M_LEFT) {
            g_answer_state = 0;
            return;
        }
        if (M_LEFT && ++g_answer_held >= 2) {
            post_mouse(PLAT_EV_BUTTON_UP, g_answer_x, g_answer_y);
            g_answer_state = 0;
        }
        return;
    }
    if (g_answers.empty()) return;
    // A sheet that has just been answered may still be up for a moment.
    if (!g_answers.front().title.empty() && g_answers.front().title != s->title) return;
    SheetAnswer a = g_answers.front();
    g_answers.erase(g_answers.begin());
    if (!a.code && a.key == "look") {
        // The sheet's look as it is now, kept once more.
        SeenSheet seen;
        seen.title = s->title;
        seen.x1 = s->x1, seen.y1 = s->y1, seen.x2 = s->x2, seen.y2 = s->y2;
        seen.pixels = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
        g_seen_sheets.push_back(seen);
        return;
    }
    if (a.drag_dx || a.drag_dy) {
        int tx = s->x1 + 40, ty = s->y1 + 10;
        for (int i = 0; i < s->capacity; ++i)
            if (s->members[i].type == PS_TITLE_BAR)
                tx = s->members[i].x1 + 20, ty = (s->members[i].y1 + s->members[i].y2) / 2;
        post_mouse(PLAT_EV_MOTION, tx, ty);
        post_mouse(PLAT_EV_BUTTON_DOWN, tx, ty);
        g_answer_x = tx + a.drag_dx, g_answer_y = ty + a.drag_dy;
        post_mouse(PLAT_EV_MOTION, g_answer_x, g_answer_y);
        g_answer_state = 1;
        g_answer_held = 0;
    } else if (a.code) {
        const PS_MEMBER* m = answer_member(s, a.code);
        if (!m) {
            ADD_FAILURE() << "no member with code " << a.code << " in " << s->title;
            SheetInput().key("Escape");
            return;
        }
        g_answer_x = (m->x1 + m->x2) / 2, g_answer_y = (m->y1 + m->y2) / 2;
        if (a.at_x >= 0) g_answer_x = s->x1 + a.at_x, g_answer_y = s->y1 + a.at_y;
        post_mouse(PLAT_EV_MOTION, g_answer_x, g_answer_y);
        post_mouse(PLAT_EV_BUTTON_DOWN, g_answer_x, g_answer_y);
        g_answer_state = 1;
        g_answer_held = 0;
    } else {
        SheetInput().key(a.key);
    }
}

// The sheet tests' set-up with the answers installed and the desktop's
// pictures from the build's installation data.
class DeskSheetTest : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_answers.clear();
        g_seen_sheets.clear();
        g_answer_recorded = SheetIdentity{};
        g_answer_state = 0;
        g_sheet_polls = 0;
        g_sheet_seen = SheetIdentity{};
        g_sheet_probe = answer_sheets;
        Define_Call_Allways_Function(sheet_input_feed);
        Activate_Call_Allways_Function(1);
        PS_Short_Keys[0] = PS_Short_Keys[1] = 1;
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        // The timer ends a wait for the release soon (see g_answer_held).
        QVESetTimer(20);
    }
    void TearDown() override {
        QVECloseAllDIBs();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        g_answers.clear();
        sheet_input_stages().clear();
        PS_Short_Keys[0] = PS_Short_Keys[1] = 0;
        plat_env_unset("DATA");
        QVEResetTimer();
        SheetTest::TearDown();
    }
    // The first sheet seen with that title, written and compared with its
    // golden in fixtures/.
    ::testing::AssertionResult looks(const std::string& title, const std::string& golden) {
        for (const SeenSheet& s : g_seen_sheets) {
            if (s.title != title) continue;
            const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
            const std::string shot = dir + "/" + std::filesystem::path(golden).filename().string();
            if (plat_png_write(shot.c_str(), s.pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
        }
        return ::testing::AssertionFailure() << "no sheet " << title << " seen";
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (const SeenSheet& s : g_seen_sheets) t.push_back(s.title);
        return t;
    }
};
