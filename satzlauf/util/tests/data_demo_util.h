// Demo runs of the tool utilities with the build's pictures in a DATA
// folder of the test's own, as an installation lays them out.
#pragma once
#include "demo_run_util.h"

#include <filesystem>
#include <string>

class DataDemoTest : public DemoRunTest {
  protected:
    std::string data;
    void SetUp() override {
        DemoRunTest::SetUp();
        namespace fs = std::filesystem;
        data = (fs::path(dir) / "DATA").string();
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(TROV_DATA_DIR))
            fs::create_symlink(e.path(), fs::path(data) / e.path().filename());
        env.push_back("DATA=" + data);
    }
};
