// A window test on a demo installation made in a folder of the test's own,
// with a private Xvfb for its programs. No mail program and a private home
// (HOME and TROVUSERHOME the folder's "home"): nothing leaves the test. It
// is skipped when there is no server.
#pragma once
#include "demo_env_util.h"
#include "trov_test_dir.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DemoX11Test : public ::testing::Test {
  protected:
    explicit DemoX11Test(const char* tag) : dir(tag) {}
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        demo = make_demo_installation(dir.path(), TROV_MAKE_DEMO, TROV_BIN_DIR, TROV_DATA_OUT, dir / "home");
        ASSERT_TRUE(demo.failure.empty()) << demo.failure;
        env = demo.env;
        env.push_back("TROVUSERHOME=" + (dir / "home"));
        const std::string why_not = x11.start(env, dir.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }

    TempDir dir;
    DemoInstallation demo;
    std::vector<std::string> env;
    X11Demo x11;
};
