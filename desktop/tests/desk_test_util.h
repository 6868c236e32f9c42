// An installation of the tests' own: EXEC and DATA in a temporary folder,
// definition files written in code page 850 (« and » as 0xAE and 0xAF).
#pragma once
#include "file_bytes_util.h"
#include "trov_test_dir.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

// UTF-8 test text to code page 850.
inline std::string cp850(const std::string& utf8) {
    return plat_utf8_to_cp850(utf8);
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
    return file_bytes(path);
}

// The line of the object whose key (the ninth field) is `key` in the
// folder's index #DESKTOP; "" when it is not listed.
inline std::string desk_index_line(const std::string& folder, const std::string& key) {
    const std::string index = read_file(folder + "/#DESKTOP");
    for (size_t at = 0; at < index.size();) {
        const size_t end = std::min(index.find('\n', at), index.size());
        const std::string line = index.substr(at, end - at);
        char f[9][40];
        if (std::sscanf(line.c_str(), "%39s%39s%39s%39s%39s%39s%39s%39s%39s", f[0], f[1], f[2], f[3], f[4], f[5],
                        f[6], f[7], f[8]) == 9 &&
            key == f[8])
            return line;
        at = end + 1;
    }
    return "";
}
// Kind, class and place of an index line; false when it does not read so.
inline bool desk_index_fields(const std::string& line, int* kind, int* sub, int* x, int* y) {
    return std::sscanf(line.c_str(), "%d %d %*x %*x %*x %d %d", kind, sub, x, y) == 4;
}

// A symbol file of layers: per layer its colour and 256 words, all `word`.
inline std::string mask_text(const std::vector<std::pair<int, const char*>>& layers) {
    std::string t;
    for (auto& [colour, word] : layers) {
        t += std::to_string(colour) + "\n";
        for (int r = 0; r < 64; ++r)
            t += std::string(word) + " " + word + " " + word + " " + word + "\n";
    }
    return t;
}

// A class block of the simplest kind, with the sections given in front.
inline std::string simple_def(const std::string& before, const std::string& name = "Klasse",
                              const std::string& after = "") {
    return before + "#SERVICE\n«" + name + "»\n«X.MSK»\n«*»\n«Neu»\n1\nDAT «Daten» { *.DAT }\n-\n" +
           after;
}

class Installation : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        exec_ = dir_ / "EXEC";
        data_ = dir_ / "DATA";
        std::filesystem::create_directories(exec_);
        std::filesystem::create_directories(data_);
        write_file(data_ + "/X.MSK", "0\n");
        QVESetEnv("EXEC", exec_.c_str(), 1);
        QVESetEnv("DATA", data_.c_str(), 1);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Program_Registry_Hooks.help_file = [](const char*) {};
    }
    void TearDown() override { Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{}; }
    // A definition file below EXEC (UTF-8 given, CP850 written).
    void def(const std::string& folder, const std::string& file, const std::string& text) {
        write_file(exec_ + "/" + folder + "/" + file, cp850(text));
    }
    TempDir dir_{"deskcore"};
    std::string exec_, data_;
};

// The messages the desktop showed during a test.
inline std::vector<std::string>& desk_messages() {
    static std::vector<std::string> lines;
    return lines;
}

// The desktop's messages during a test, one entry a message: its lines
// joined by "|" (the sink record_desk_message).
inline std::vector<std::string>& desk_said() {
    static std::vector<std::string> messages;
    return messages;
}
inline void record_desk_message(const char* const* lines, int n) {
    std::string m;
    for (int i = 0; i < n; ++i) m += std::string(i ? "|" : "") + lines[i];
    desk_said().push_back(m);
}

// A project folder of the installation as the current folder, a component
// ABCD in it, and the desktop's messages recorded.
class ProjectFolder : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        folder_ = dir_ / "ORDNER";
        std::filesystem::create_directories(folder_);
        ASSERT_EQ(0, chdir(folder_.c_str()));
        std::memset(&obj_, 0, sizeof obj_);
        std::strcpy(obj_.name, "ABCD");
        obj_.kind = 1;
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        Installation::TearDown();
    }
    std::string folder_;
    DESKTOP_OBJECT obj_;
};

// Frees the view's objects and its folder symbol and leaves an empty view
// without a scroll area, as the next test expects to find it.
inline void clear_desk_view() {
    Active_Desk_Object = nullptr;
    while (DESKTOP_OBJECT* o = DESKV.head) {
        DESKV.head = o->next;
        Free_Desk_Object(o);
    }
    Free_Mask_Layers(DESKV.folder_symbol);
    DESKV = DESK_VIEW{};
    DESKV.scroll_area = -1;
}

// Environment variables a case changes: kept when it starts, put back (or
// removed again) when it ends.
class KeptVariables {
  public:
    template <class Names> void keep(const Names& names) {
        for (const char* name : names) {
            std::string value;
            values_[name] =
                plat_env_get(name, value) ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void put_back() {
        for (const auto& [name, value] : values_)
            QVESetEnv(name.c_str(), value ? value->c_str() : nullptr, 1);
        values_.clear();
    }

  private:
    std::map<std::string, std::optional<std::string>> values_;
};

// Reads the program registry of a test installation (EXEC and DATA set to
// its folders) without looking for help files; the registry's hooks are
// left empty.
inline void load_test_registry(const std::string& exec, const std::string& data) {
    QVESetEnv("EXEC", exec.c_str(), 1);
    QVESetEnv("DATA", data.c_str(), 1);
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
}

// The desk of a case: drive C: is `drive_c`, HOME, ROOT and TEMP the given
// folders.
inline void set_test_desk(const std::string& drive_c, const std::string& home,
                          const std::string& root, const std::string& temp) {
    QVESetEnv("TROVDRIVES", ("C:=" + drive_c).c_str(), 1);
    QVESetEnv("HOME", home.c_str(), 1);
    QVESetEnv("ROOT", root.c_str(), 1);
    QVESetEnv("TEMP", temp.c_str(), 1);
}
