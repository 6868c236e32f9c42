// Shared set-up of the frame, key and mouse tests: the window layer on the
// headless display, and events fed to the window procedure as the display
// would deliver them.
#pragma once
#include "frameint.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Runs a display event through the translation and the window procedure.
inline void feed(const PLAT_EVENT& ev) {
    PX_MSG m;
    if (Translate_Event(&ev, &m)) PXWindowProc(QVEFrameHandle(), &m);
}

inline PLAT_EVENT plat_event(int type, uint32_t mods = 0) {
    PLAT_EVENT ev;
    ev.type = type;
    ev.mods = mods;
    return ev;
}

// A key as a window system types it: down, its character (0: none), up.
inline void type_key(int vk, uint32_t mods, int ch = 0) {
    PLAT_EVENT d = plat_event(PLAT_EV_KEY_DOWN, mods);
    d.key = vk;
    feed(d);
    if (ch) {
        PLAT_EVENT c = plat_event(PLAT_EV_CHAR, mods);
        c.key = vk;
        c.ch = ch;
        feed(c);
    }
    PLAT_EVENT u = plat_event(PLAT_EV_KEY_UP, mods);
    u.key = vk;
    feed(u);
}

inline void mouse_button(int type, int button, int x, int y, uint32_t mods = 0) {
    PLAT_EVENT ev = plat_event(type, mods);
    ev.button = button;
    ev.x = x;
    ev.y = y;
    feed(ev);
}

inline void wheel(int amount) {
    PLAT_EVENT ev = plat_event(PLAT_EV_WHEEL);
    ev.wheel = amount;
    feed(ev);
}

// The key words waiting in the ring, oldest first (the ring stays).
inline std::vector<int> ring_words() {
    std::vector<int> out;
    for (int i = 0; i < Key_Ring.count; ++i) out.push_back(Key_Ring.word[(Key_Ring.read + i) % 32]);
    return out;
}

// Environment variable set for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        had_ = plat_env_get(name, old_);
        plat_env_set(name, value);
    }
    ~ScopedEnv() { plat_env_set(name_, had_ ? old_.c_str() : nullptr); }

private:
    std::string name_, old_;
    bool had_ = false;
};

// The window layer up, with empty input records.
class FrameInputTest : public ::testing::Test {
public:
    void SetUp() override {
        DispatchPXMessage();
        ASSERT_NE(QVEFrameHandle(), nullptr);
        clearkeybuffer();
        Mouse_Queue.read = Mouse_Queue.write = Mouse_Queue.count = 0;
        msInit();
        FlushQVEMessageQueue();
        Wheel_Remainder = 0;
    }
};

// A private registry with the user key, and a start of the window layer
// with given client strings and monitors.
class FrameStartTest : public ::testing::Test {
public:
    std::string dir;
    std::vector<std::unique_ptr<ScopedEnv>> envs;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-frame-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        env("TROVREGISTRY", dir.c_str());
        env("TROVHWND", nullptr);
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
    }
    void TearDown() override {
        Shutdown_Window_Layer();
        Reset_Frame_Types();
        QVESetClientStrings(nullptr, 0);
        QVESetCreateWindowPos(-100000, -100000, -1, -1, -1);
        QVESetMinMaxSize(-1, -1, -1, -1);
        QVESetCloseFct(nullptr);
        QVESetSizeFct(nullptr);
        envs.clear();
        std::filesystem::remove_all(dir);
    }
    void env(const char* name, const char* value) {
        envs.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    void reg(const char* name, const char* value) {
        ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name, PLAT_REG_SZ, value), 0);
    }
    std::string reg_value(const char* name) {
        std::string v;
        PLAT_REG_TYPE t;
        if (plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name, &t, v) != 0)
            return "<none>";
        return v;
    }
    // strings: {id, text} pairs
    void start(std::initializer_list<std::pair<int, const char*>> strings) {
        Shutdown_Window_Layer();
        Reset_Frame_Types();
        const char* table[15] = {};
        for (const auto& p : strings) table[p.first] = p.second;
        QVESetClientStrings(table, 15);
        DispatchPXMessage();
        ASSERT_NE(QVEFrameHandle(), nullptr);
    }
    static void position(int* x, int* y) { plat_window_position(QVEFrameHandle(), x, y); }
    static void client(int* w, int* h) { plat_window_client_size(QVEFrameHandle(), w, h); }
};
