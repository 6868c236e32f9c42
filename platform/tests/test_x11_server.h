// The fixture of the X11 backend's tests: a private Xvfb per test process
// (xvfb_server.h). Without Xvfb (or without the X11 backend built in) the
// tests skip and say why.
#pragma once
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// The fixture: one Xvfb for the test suite of a process, DISPLAY set for it
// (and for the programs the tests start), the X11 backend chosen.
class X11Test : public testing::Test {
protected:
    static inline XvfbServer* server = nullptr;
    static void SetUpTestSuite() {
        server = new XvfbServer;
#ifndef TROV_HAVE_X11
        server->why = "X11-Anzeige nicht eingebaut (libx11-dev, libxext-dev, libxrandr-dev fehlen)";
        return;
#else
        if (!server->start()) return;
#endif
    }
    static void TearDownTestSuite() {
        plat_display_close();
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server->display.empty()) GTEST_SKIP() << server->why;
        plat_env_set("DISPLAY", server->display.c_str());
        plat_env_unset("TROVDISPLAY");
        plat_env_unset("TROVINPUT");
    }
    void TearDown() override {
        plat_env_set("TROVDISPLAY", "headless");
    }
    bool have(const char* program) {
        std::string p;
        return plat_find_program(program, p);
    }
};
