// The variables a demo installation's trov.env exports.
#pragma once
#include "file_bytes_util.h"

#include <sstream>
#include <string>
#include <vector>

// All but PATH, as "NAME=value" for a program's environment.
inline std::vector<std::string> demo_env_exports(const std::string& demo) {
    std::vector<std::string> out;
    std::istringstream trov_env(file_bytes(demo + "/trov.env"));
    for (std::string line; std::getline(trov_env, line);) {
        if (line.rfind("export ", 0) != 0 || line.find("PATH=") != std::string::npos) continue;
        std::string kv = line.substr(7);
        size_t eq = kv.find('=');
        std::string v = kv.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '\'') v = v.substr(1, v.size() - 2);
        out.push_back(kv.substr(0, eq + 1) + v);
    }
    return out;
}
