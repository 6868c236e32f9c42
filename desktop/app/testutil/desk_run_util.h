// The desktop program run headless on a demo installation of the test's
// own: the installation laid out in the folder, the environment the
// desktop gets there (EXEC, DATA and PATH of the installation, none of the
// shell desk's variables, the headless display, the user's home in the
// folder), and the patch question answered on this workstation.
#pragma once
#include "demo_env_util.h"

#include "plat/env.h"
#include "qvereg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

inline DemoInstallation Lay_Out_Desk_Run(const std::string& folder) {
    std::filesystem::create_directories(folder + "/home");
    DemoInstallation inst = make_demo_installation(folder, TROV_MAKE_DEMO, std::string(TROV_DATA_OUT) + "/../bin",
                                                   TROV_DATA_OUT, folder + "/home");
    if (!inst.failure.empty()) return inst;
    // The desk's own variables come from the desk the desktop occupies,
    // not from the shell's desk of trov.env.
    std::vector<std::string> env;
    for (const std::string& e : inst.env) {
        const std::string name = e.substr(0, e.find('='));
        if (name != "NAME" && name != "DRAM" && name != "TEMP" && name != "ROOT" && name != "WORK") env.push_back(e);
    }
    inst.env = env;
    const std::string win = inst.value("TROVWIN");
    inst.env.push_back("EXEC=" + win + "/EXEC");
    inst.env.push_back("DATA=" + win + "/DATA");
    inst.env.push_back("PATH=" + win + "/EXEC:/usr/bin:/bin");
    inst.env.push_back("TROVDISPLAY=headless");
    std::string old;
    const bool had = plat_env_get("TROVREGISTRY", old);
    plat_env_set("TROVREGISTRY", inst.value("TROVREGISTRY").c_str());
    EXPECT_EQ(QVESetUserString("NachzugAutoMode", "-1"), 1);
    plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    return inst;
}
