// The environment of every test program of the 3D views and the viewer:
// a private Xvfb of the given size with Mesa's software OpenGL and one
// QApplication on the xcb platform; both live for the test program. A
// program registers it once (see gui_env.h).
#pragma once
#include "qtocbaseviewwidget.h"
#include "xvfb_server.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class GuiEnvironment : public testing::Environment {
  public:
    // before runs before the application is made.
    GuiEnvironment(const char* screen, const char* name, std::function<void()> before = {})
        : screen_(screen), name_(name), before_(std::move(before)) {}
    void SetUp() override {
        server_ = std::make_unique<XvfbServer>();
        ASSERT_TRUE(server_->start(screen_.c_str())) << server_->why;
        setenv("DISPLAY", server_->display.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        if (before_) before_();
        raumschauPrepareQtPlatform();
        static int argc = 1;
        static std::string name;
        name = name_;
        static char* argv[] = {name.data(), nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }

  private:
    std::string screen_, name_;
    std::function<void()> before_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<QApplication> app_;
};
