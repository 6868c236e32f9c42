// The tests' installation for the external-component cycle: EXEC, TEMP,
// HOME and a folder for archives in a temporary folder, the program's
// messages and questions recorded, archives made with 7za.
#pragma once
#include "werkgriff.h"

#include "extarch.h"
#include "trov_test_dir.h"

#include "deskview.h"
#include "plat/archive.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace werkgriff_fixture {

namespace fs = std::filesystem;

// Gives each test of the archive cycle a private installation with recorded dialogs, so that the
// cycle runs without a screen. ArchEnv guards save environment variables when a Cycle is
// constructed and put them back when it is destroyed; in between, SetUp points the variables and
// the global WG at the same temporary folders. SetUp also hangs the record_ functions into
// Werkgriff_UI, and these reach the running test's Recorded through g_rec. TearDown has to undo
// these globals, because WG, DESKV and the hooks outlive a single test.
class ArchEnv {
  public:
    ArchEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied, since the pointer from getenv may go stale once the variable is set again.
        if (old) old_ = old;
        plat_env_set(name, value);
    }
    ~ArchEnv() { plat_env_set(name_, had_ ? old_.c_str() : nullptr); }

  private:
    // Not copied: the name must outlive the guard, as the string literals in Cycle do.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

struct Recorded {
    std::vector<std::string> messages; // lines joined by '|'
    std::vector<std::pair<std::string, std::string>> lock_warnings;
    // Codes as in WERKGRIFF_UI_HOOKS: unless a case changes them, a held lock is left alone and no
    // question is answered with yes.
    int lock_choice = 2;
    int yes = 0;
};
// The hooks are plain function pointers without a user argument, so this global leads them to the
// current test's recorder. It is set only between SetUp and TearDown.
inline Recorded* g_rec = nullptr;

// The title is not recorded. The lines "a" and "b" give "a|b"; empty lines at the start leave no
// separator.
inline void record_message(const char*, const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += (all.empty() ? "" : "|") + l;
    g_rec->messages.push_back(all);
}
inline int record_ask(const char*, const std::vector<std::string>&) { return g_rec->yes; }
inline int record_lock(const char* desk, const char* node) {
    g_rec->lock_warnings.emplace_back(desk, node);
    return g_rec->lock_choice;
}

// Every hex escape here is followed by a character that is no hex digit; a digit there would be
// swallowed into the escape.
inline const char kObjectLine[] = "1 7 0003 0000 0002 120 80 4711 AAAA \xAETr\x84ger Pos. 3\xAF\n";

class Cycle : public ::testing::Test {
  protected:
    // Declared first and so destroyed last, after the guards below have restored the variables.
    TempDir t{"werkgriff"};
    std::string exec, temp, home, place, src;
    Recorded rec;
    char cwd[4096] = "";
    // The guards take the old values before SetUp runs, so what SetUp sets later is undone as
    // well.
    ArchEnv e_exec{"EXEC", nullptr}, e_temp{"TEMP", nullptr}, e_home{"HOME", nullptr};
    ArchEnv e_name{"NAME", "1"}, e_net{"TROVNET", nullptr}, e_answer{"TROVANSWER", nullptr};
    ArchEnv e_registry{"TROVREGISTRY", nullptr};

    void SetUp() override {
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        exec = t / "EXEC";
        temp = t / "TEMP";
        home = t / "home";
        place = t / "ablage";
        src = t / "src";
        for (const std::string& d : {exec, temp, home, place, src})
            fs::create_directories(d);
        // The file dialog's helper answers from TROVANSWER.
        fs::create_symlink(std::string(TROV_BIN_DIR) + "/trovdateiwahl", exec + "/trovdateiwahl");
        plat_env_set("EXEC", exec.c_str());
        plat_env_set("TEMP", temp.c_str());
        plat_env_set("HOME", home.c_str());
        // The package service's settings: none unless a case writes them.
        fs::create_directories(t / "reg");
        plat_env_set("TROVREGISTRY", (t / "reg").c_str());
        // WG is global: a fresh state drops the archive, work area and history mark of the test
        // before.
        WG = WERKGRIFF_STATE{};
        WG.exec = exec;
        WG.temp = temp;
        WG.home = home;
        WG.trovobj = t / "CUROB.TXT";
        trov_write_file(WG.trovobj, "Ablage Meier\nalt\nalt\n");
        g_rec = &rec;
        Werkgriff_UI = WERKGRIFF_UI_HOOKS{};
        Werkgriff_UI.message = record_message;
        Werkgriff_UI.ask_yes = record_ask;
        Werkgriff_UI.lock_choice = record_lock;
    }
    void TearDown() override {
        // Opening an archive enters its work area; without the way back the next test would start
        // in this one's folder.
        ASSERT_EQ(chdir(cwd), 0);
        for (DESKTOP_OBJECT* o = DESKV.head; o;) {
            // Read before the object is freed.
            DESKTOP_OBJECT* next = o->next;
            Free_Desk_Object(o);
            o = next;
        }
        DESKV.head = DESKV.tail = nullptr;
        Active_Desk_Object = nullptr;
        WG = WERKGRIFF_STATE{};
        Werkgriff_UI = WERKGRIFF_UI_HOOKS{};
        g_rec = nullptr;
    }

    // 7za a ARCHIVE with the files given (name, content), made in src.
    void make_archive(const std::string& archive, const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& extra_args = {}) {
        // Files of an earlier archive must not lie beside the new ones.
        fs::remove_all(src);
        fs::create_directories(src);
        std::vector<std::string> argv{"/usr/bin/7za", "a", "-t7z", "-bd"};
        argv.insert(argv.end(), extra_args.begin(), extra_args.end());
        // Ends the options, so a file name that begins with '-' is still taken as a file.
        argv.push_back("--");
        argv.push_back(archive);
        for (const auto& [name, content] : files) {
            fs::create_directories(fs::path(src + "/" + name).parent_path());
            trov_write_file(src + "/" + name, content);
            argv.push_back(name);
        }
        PLAT_SPAWN_OPTS o;
        // 7za runs in src, so the entries get the names as given; a relative archive path would be
        // taken from src too.
        o.cwd = src.c_str();
        std::string log = t / "make.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0) << trov_read_file(log);
    }
    std::map<std::string, std::string> component() {
        return {{"AAAA.QVE", kObjectLine},
                {"AAAA.TIT", "  Zusatz eins  \nVariante A\n\nVariante C\n"},
                {"AAAA.HIS", "Mo 02.03.2020 (09:05) - angelegt\n"},
                {"AAAA.info", "APPNUM: 7\n"}};
    }
    std::vector<std::string> entries(const std::string& archive) {
        std::vector<PLAT_ARCHIVE_ENTRY> list;
        EXPECT_EQ(plat_archive_list(archive, list), PLAT_ARCHIVE_OK);
        std::vector<std::string> names;
        for (const PLAT_ARCHIVE_ENTRY& e : list)
            names.push_back(e.path);
        // Sorted, so that a comparison does not depend on the order inside the archive.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string current_dir() {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
    // Looks at the link itself, so a symbolic link without a target counts as existing.
    bool exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }
};

} // namespace werkgriff_fixture
