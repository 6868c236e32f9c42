// The environment of every test program of the 3D views and the viewer:
// a private Xvfb of the given size with Mesa's software OpenGL and one
// QApplication on the xcb platform; both live for the test program. A
// program registers it once (see gui_env.h).
#pragma once
#include "qtocbaseviewwidget.h"
#include "xvfb_server.h"

#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// How long a window may take to be shown or activated: with software
// OpenGL on a loaded machine, seconds. Only a fault waits that long.
inline constexpr int kWindowWaitMs = 60000;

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

// A program run to its end (at most ms): exit code (-1 when it crashed or
// ran too long), stdout and stderr.
struct ProgramRun {
    int code = -1;
    QString out, err;
};

inline ProgramRun
runToEnd(const QString& program, const QStringList& args,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
         const QString& folder = QString(), int ms = 60000) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
