// A project folder with a component ABCD of class 101 and three data
// categories, a desk folder USER.7 around it, the German summer-time zone
// and a fixed clock: the data services' tests work on it.
#pragma once
#include "desk_test_util.h"

#include "catwalk.h"
#include "deskdata.h"
#include "deskhist.h"
#include "deskindex.h"
#include "deskstate.h"
#include "deskview.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <csignal>
#include <ctime>
#include <functional>
#include <random>

namespace deskdata_test {

// Gives the data services' tests a fixed world: a desk folder with its own ROOT and TEMP, a loaded
// registry holding class 101, and a component record as the active object, all under a pinned time
// zone and clock. DataFolder builds this on top of ProjectFolder, and its helpers write files and
// fill condition tables for that component. The free functions inspect or date files, make
// repeatable test bytes and run code under a file size limit.
inline const char* const ZONE = "CET-1CEST,M3.5.0,M10.5.0/3";

// The modification time of a file (seconds), -1 when missing.
inline long long mtime_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_mtime : -1;
}

inline bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Sets a file's modification time to the given local time.
inline void set_mtime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    struct tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    // With -1 mktime works out summer time from the zone in force, so the same arguments give
    // another time stamp unless TZ is set first, as SetUp does.
    t.tm_isdst = -1;
    struct timeval tv[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    utimes(path.c_str(), tv);
}

// The same seed gives the same bytes on every run. An alphabet below 256 counts up from 'a', so 4
// yields only the letters a to d.
inline std::string random_bytes(size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen() % unsigned(alphabet) + (alphabet < 256 ? 'a' : 0));
    return s;
}

// Runs body in a child whose files may grow to `limit` bytes; its exit
// code (-1 when it did not end normally).
inline int run_with_file_limit(rlim_t limit, const std::function<int()>& body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // With the signal ignored, a write past the limit fails with an error that body can see,
        // instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        // _exit runs no destructors of the copied test process. Only the low eight bits of the
        // result reach the parent, so 256 would arrive as 0.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DataFolder : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        // The value is copied because setenv may invalidate the pointer; had_tz_ keeps an unset TZ
        // apart from an empty one.
        const char* tz = std::getenv("TZ");
        old_tz_ = tz ? tz : "";
        had_tz_ = tz != nullptr;
        setenv("TZ", ZONE, 1);
        tzset();
        QVESetEnv("TROVCLOCK", "1710000000", 1); // Sa 09.03.2024 (17:00) CET
        desk_ = dir_ / "USER.7";
        root_ = desk_ + "/ROOT";
        temp_ = desk_ + "/TMP";
        std::filesystem::create_directories(temp_);
        std::filesystem::create_directories(root_);
        QVESetEnv("HOME", desk_.c_str(), 1);
        QVESetEnv("ROOT", root_.c_str(), 1);
        QVESetEnv("TEMP", temp_.c_str(), 1);
        QVESetEnv("NAME", nullptr, 1);
        std::memset(&DESK, 0, sizeof DESK);
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str());
        write_file(desk_ + "/MAXOID.NUM", "40\n");
        Read_Max_Oid();
        def("TRAEGER", "APP0101.DEF",
            "#NAME\n«Träger»\n#SERVICE\n«Einfeldträger»\n«X.MSK»\n«*»\n«Träger»\n4\n"
            "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse  » { *.ERG @@.DAT }\nLST «Drucklisten» { *.kvl }\n"
            "LOG «Protokolle» { *.LOG }\n-\n");
        write_file(data_ + "/ALIAS1.LST", "555 101\n");
        // Reads the definition and alias files written above, so it must follow them and come
        // before Find_Program_Class below.
        Load_Program_Registry();
        Forget_Folder_Listings();
        // This is still the current folder, so relative paths work again only after the chdir to
        // ROOT below.
        std::filesystem::remove_all(folder_);
        folder_ = root_;
        ASSERT_EQ(0, chdir(folder_.c_str()));
        std::memset(&DESKV, 0, sizeof DESKV);
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        DESKV.depth = 0;
        // -1 stands for no scroll area, which the memset alone would not give.
        DESKV.scroll_area = -1;
        obj_.sub = 101;
        obj_.id = 17;
        obj_.x = 40, obj_.y = 60;
        obj_.changed_mask = 0x0007;
        std::strcpy(obj_.display_name, cp850("Dachträger").c_str());
        obj_.class_entry = Find_Program_Class(101);
        Active_Desk_Object = &obj_;
        Data_Question = [](const char* const*, int) { return 1; };
        Archive_Error = 0;
        Backup_Medium_Full = 0;
        Backup_Read_Failed = 0;
        Backup_Output_Handle = -1;
    }
    void TearDown() override {
        // obj_ ends with the fixture, so the global pointer to it must not outlast the test.
        Active_Desk_Object = nullptr;
        Data_Question = nullptr;
        QVESetEnv("TROVCLOCK", nullptr, 1);
        if (had_tz_) setenv("TZ", old_tz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        Forget_Folder_Listings();
        ProjectFolder::TearDown();
    }
    std::string f(const std::string& name) const { return folder_ + "/" + name; }
    void put(const std::string& name, const std::string& bytes) {
        write_file(f(name), bytes);
        Forget_Folder_Listings();
    }
    // The table of the component with the named categories chosen.
    DATA_CONDITION table(std::initializer_list<int> chosen) {
        DATA_CONDITION dc;
        Fill_Data_Condition(&dc, &obj_);
        for (int i : chosen)
            dc.chosen[i] = 1;
        return dc;
    }
    std::string script(const char* name) const {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskdata/" + name;
    }
    std::string desk_, root_, temp_;
    std::string old_tz_;
    bool had_tz_ = false;
};

} // namespace deskdata_test
