// Shared set-up of the print manager's tests: a private folder with DRAM,
// TEMP, EXEC and DATA, a printers settings file named by TROVPRINTERS, an
// `lpstat` on PATH that knows no queue, an empty device list, and the
// console lines of the print manager caught in a file.
#pragma once
#include "druckhof/devices.h"
#include "druckhof/job.h"

#include "demo_env_util.h"
#include "trov_test_dir.h"

#include "satzutil/lines.h"

#include "plat/env.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a program with its own environment in a folder, its output (both
// streams) caught in `log`: the exit code (-1 when it had to be ended after
// two minutes, -100 when it did not start) and the output in *out. The
// limit only ends a program that hangs: on a loaded machine laying out the
// demo installation alone takes half a minute.
inline int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& cwd, const std::string& log, std::string* out) {
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    std::filesystem::remove(log);
    o.output_file = log.c_str();
    o.stop_pipe = false;
    o.cwd = cwd.c_str();
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -100;
    int code = -1;
    if (plat_proc_wait_ms(&p, 120000, &code) != 1) {
        plat_proc_terminate(&p);
        code = -1;
    }
    *out = read_file(log);
    return code;
}

// The virtual printers most tests use; "Buero" is the default printer.
inline const char* const TEST_PRINTERS = "Buero | 600 | 210 | 297 | 4 | | standard=ja\n"
                                         "Farbe240 | 240 | 210 | 297 | 4 |\n"
                                         "Grau | 300 | 210 | 297 | 4 | | farbe=nein\n"
                                         "Ohne Raster | 300 | 210 | 297 | 4 | | raster=nein\n"
                                         "Plotter | 1200 | 420 | 594 | 5 | | dpiy=1440\n";

class AppTest : public ::testing::Test {
protected:
    TempDir dir{"druckhof"};
    std::string old_path, old_cwd;
    FILE* console = nullptr;

    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (const char* d : {"DRAM", "TEMP", "EXEC", "DATA", "bin", "work"})
            std::filesystem::create_directory(dir / d);
        plat_env_get("PATH", old_path);
        plat_env_set("PATH", (dir / "bin" + ":" + old_path).c_str());
        // No queue of the machine is ever asked.
        write_exec(dir / "bin/lpstat", "#!/bin/sh\nexit 1\n");
        write_file(dir / "drucker.txt", TEST_PRINTERS);
        plat_env_set("TROVPRINTERS", (dir / "drucker.txt").c_str());
        plat_env_set("DRAM", (dir / "DRAM").c_str());
        plat_env_set("TEMP", (dir / "TEMP").c_str());
        plat_env_set("EXEC", (dir / "EXEC").c_str());
        plat_env_set("DATA", (dir / "DATA").c_str());
        plat_env_unset("TROVTOP");
        plat_env_unset("TROVOBJ");
        plat_env_unset("TROVANSWER");
        std::snprintf(KVL_DRAM_PATH, sizeof KVL_DRAM_PATH, "%s", (dir / "DRAM").c_str());
        std::snprintf(KVL_TEMP_PATH, sizeof KVL_TEMP_PATH, "%s", (dir / "TEMP").c_str());
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir((dir / "work").c_str()), 0);
        console = std::fopen((dir / "console.txt").c_str(), "w+");
        KVL_APP_CONSOLE = console;
        Clear_Device_List();
        KVL_TITLE_DATA_PRESENT = 0;
        KVL_OBJECT_FILER_NAME[0] = KVL_OBJECT_IDENTIFICATION[0] = 0;
        KVL_PROGRAM_COLOUR_MODE = 1;
        std::memset(KVL_COMPANY_LOGOS, 0, sizeof KVL_COMPANY_LOGOS);
        KVL_COMPANY_LOGOS_FOUND = 0;
    }
    void TearDown() override {
        Clear_Device_List();
        KVL_APP_CONSOLE = nullptr;
        if (console) std::fclose(console);
        (void)!chdir(old_cwd.c_str());
        plat_env_set("PATH", old_path.c_str());
        for (const char* v : {"TROVPRINTERS", "DRAM", "TEMP", "EXEC", "DATA", "TROVANSWER", "TROVTOP"})
            plat_env_unset(v);
    }

    static void write_exec(const std::string& path, const std::string& text) {
        write_file(path, text);
        chmod(path.c_str(), 0700);
    }
    std::string console_text() {
        std::fflush(console);
        return read_file(dir / "console.txt");
    }
    std::string list_path() { return dir / "DRAM/DEVICES.KVL"; }

    // A device of a kind appended to the list; printer kinds take the named
    // virtual printer through the printer dialog's answer.
    KVL_DEVICE* add(const char* name, int kind, int standard = 0, const char* printer = nullptr) {
        KVL_DEVICE* d = Create_Device_Record();
        Set_Device_Name(d, name);
        d->kind = kind;
        d->standard = standard;
        Attach_RTF_Settings(d);
        if (printer) {
            plat_env_set("TROVANSWER", (std::string("Drucker=") + printer).c_str());
            EXPECT_EQ(Printer_Dialog(d, 0), 1) << printer;
            plat_env_unset("TROVANSWER");
        }
        return d;
    }
};
