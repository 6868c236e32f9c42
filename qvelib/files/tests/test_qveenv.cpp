// Environment reads and writes of the window library and the path test.
#include "qveenv.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(QveEnvironment, GetAnswersNullForNullUnsetAndEmpty) {
    plat_env_set("ENV107_EMPTY", "");
    plat_env_unset("ENV107_UNSET");
    EXPECT_EQ(QVEGetEnv(nullptr), nullptr);
    EXPECT_EQ(QVEGetEnv("ENV107_EMPTY"), nullptr);
    EXPECT_EQ(QVEGetEnv("ENV107_UNSET"), nullptr);

    plat_env_set("ENV107_Mixed", "Wert");
    char* v = QVEGetEnv("env107_MIXED"); // names without regard to case
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "Wert");
}

TEST(QveEnvironment, BufferGrowsAndKeepsItsPlaceForShorterValues) {
    std::string longer(3000, 'x');
    plat_env_set("ENV107_SHORT", "kurz");
    plat_env_set("ENV107_LONG", longer.c_str());
    char* first = QVEGetEnv("ENV107_SHORT");
    ASSERT_NE(first, nullptr);
    char* grown = QVEGetEnv("ENV107_LONG");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(grown), longer);
    // Never shrunk: a shorter value lands in the same buffer, so a pointer
    // kept from the long read stays readable.
    char* again = QVEGetEnv("ENV107_SHORT");
    EXPECT_EQ(again, grown);
    EXPECT_STREQ(again, "kurz");
}

TEST(QveEnvironment, SetHonoursForceAndRemovesWithNullValue) {
    plat_env_set("ENV107_TEMP", "/alt");
    EXPECT_EQ(QVESetEnv("ENV107_TEMP", "/neu", 0), 1);
    EXPECT_STREQ(QVEGetEnv("ENV107_TEMP"), "/alt");
    EXPECT_EQ(QVESetEnv("env107_temp", "/neu", 1), 1);
    EXPECT_STREQ(QVEGetEnv("ENV107_TEMP"), "/neu");
    EXPECT_EQ(QVESetEnv("ENV107_TEMP", nullptr, 1), 1);
    EXPECT_FALSE(plat_env_has("ENV107_TEMP"));
    EXPECT_EQ(QVESetEnv("ENV107_TEMP", "/erst", 0), 1); // not set yet: set
    EXPECT_STREQ(QVEGetEnv("ENV107_TEMP"), "/erst");
    EXPECT_EQ(QVESetEnv(nullptr, "x", 1), 1);
}

// The built-in shell reads variables on its own thread while the frame's
// thread keeps the text it read: neither may overwrite the other's.
TEST(QveEnvironment, EachThreadKeepsItsOwnBuffer) {
    plat_env_set("ENV107_MAIN", "Hauptfaden");
    plat_env_set("ENV107_WORKER", std::string(500, 'w').c_str());
    char* mine = QVEGetEnv("ENV107_MAIN");
    ASSERT_NE(mine, nullptr);
    std::string worker_saw;
    char* worker_buffer = nullptr;
    std::thread([&] {
        worker_buffer = QVEGetEnv("ENV107_WORKER");
        if (worker_buffer) worker_saw = worker_buffer;
    }).join();
    EXPECT_EQ(worker_saw, std::string(500, 'w'));
    EXPECT_NE(worker_buffer, mine);
    EXPECT_STREQ(mine, "Hauptfaden");

    // Both threads reading at once: every answer a thread gets stays its
    // own value until that thread reads again.
    std::atomic<int> bad{0};
    auto reader = [&bad](const char* name, const char* expect) {
        for (int i = 0; i < 20000; ++i) {
            char* v = QVEGetEnv(name);
            if (i % 7 == 0) std::this_thread::yield();
            if (!v || std::strcmp(v, expect) != 0) ++bad;
        }
    };
    plat_env_set("ENV107_A", "erster Wert");
    plat_env_set("ENV107_B", "zweiter, laengerer Wert des anderen Fadens");
    std::thread a(reader, "ENV107_A", "erster Wert");
    std::thread b(reader, "ENV107_B", "zweiter, laengerer Wert des anderen Fadens");
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(QveEnvironment, PathExistForFilesFoldersAndMissingNames) {
    char tmpl[] = "/tmp/qveenv-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::filesystem::create_directory(dir + "/Ordner");
    std::ofstream(dir + "/Datei.TXT") << "x";
    std::filesystem::create_symlink(dir + "/fehlt", dir + "/tot");
    plat_env_set("TROVDRIVES", ("C:=/;Q:=" + dir).c_str());
    struct Case {
        std::string path;
        int expect;
    } cases[] = {
        {dir + "/Datei.TXT", 1},
        {dir + "/Ordner", 1},
        {"Q:\\datei.txt", 1}, // drive letter, other spelling
        {"Q:\\ORDNER\\", 1},
        {"Q:\\fehlt.txt", 0},
        {"Z:\\Datei.TXT", 0}, // no such drive
        {dir + "/tot", 0},    // a link to nothing has no attributes
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVEPathExist(c.path.c_str()), c.expect) << c.path;
    EXPECT_EQ(QVEPathExist(nullptr), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
