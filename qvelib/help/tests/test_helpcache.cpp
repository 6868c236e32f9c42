// The local help cache: help files on a network drive (a drive table entry
// marked ",net") are copied below the cache folder with the files their
// ".cpy" lists name; names that leave either folder are passed over.
#include "qveenv.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every regular file below `dir`, relative to it.
std::set<std::string> files_below(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.insert(fs::relative(it->path(), dir).string());
    return out;
}

class HelpCache : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hcache-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        share = dir + "/share";
        base = dir + "/lokal";
        cache = base + "/trov-GmbH/help-cache/CHM";
        write_file(share + "/HELP/SUB/Prog.CHM", "chm-1");
        write_file(share + "/HELP/SUB/Bild.png", "bild");
        write_file(share + "/HELP/Andere/x.txt", "x");
        write_file(share + "/HELP/SUB/Letzte.png", "letzte");
        write_file(share + "/geheim.txt", "geheim");
        write_file(dir + "/geheim.txt", "geheim");
        write_file(dir + "/platte/HELP/SUB/Prog.CHM", "lokal");
        fs::create_directories(base);
        plat_env_get("TROVDRIVES", saved);
        plat_env_set("TROVDRIVES", ("C:=/;N:=" + share + ",net;L:=" + dir + "/platte").c_str());
    }
    void TearDown() override {
        plat_env_set("TROVDRIVES", saved.empty() ? nullptr : saved.c_str());
        fs::remove_all(dir);
    }
    // Runs the cache on a copy of `path` in a buffer of the size the help
    // viewer uses.
    std::string cache_of(const std::string& path, const char* root) {
        char buf[QVE_HELP_PATH_MAX];
        std::snprintf(buf, sizeof buf, "%s", path.c_str());
        EXPECT_EQ(Hilfsblick_Cache_Help_File(buf, root, base.c_str()), buf);
        return buf;
    }
    std::string dir, share, base, cache, saved;
};

TEST_F(HelpCache, CopiesTheFileAndItsListButNoHostileNames) {
    write_file(share + "/HELP/SUB/Prog.CHM.cpy",
               "SUB\\Bild.png\n"
               "Andere/x.txt\r\n"
               "..\\geheim.txt\n"
               "SUB\\..\\..\\geheim.txt\n"
               "SUB\\..\\Andere\\x.txt\n" +
                   dir +
                   "/geheim.txt\n"
                   "\\geheim.txt\n"
                   "N:\\geheim.txt\n"
                   "C:geheim.txt\n"
                   "\\\\server\\share\\geheim.txt\n"
                   "\n"
                   "SUB\\Fehlt.png\n"
                   "SUB\\Letzte.png"); // no line feed: not a whole line
    std::string got = cache_of("N:\\HELP\\SUB\\Prog.CHM", "N:\\HELP\\");
    EXPECT_EQ(got, cache + "/SUB/Prog.CHM");
    EXPECT_EQ(read_all(cache + "/SUB/Prog.CHM"), "chm-1");
    EXPECT_EQ(read_all(cache + "/SUB/Bild.png"), "bild");
    EXPECT_EQ(read_all(cache + "/Andere/x.txt"), "x");
    // Nothing but the file and the good names was written anywhere.
    EXPECT_EQ(files_below(base), (std::set<std::string>{"trov-GmbH/help-cache/CHM/SUB/Prog.CHM",
                                                        "trov-GmbH/help-cache/CHM/SUB/Bild.png",
                                                        "trov-GmbH/help-cache/CHM/Andere/x.txt"}));
    EXPECT_FALSE(fs::exists(dir + "/lokal/geheim.txt"));
    EXPECT_FALSE(fs::exists(base + "/trov-GmbH/help-cache/geheim.txt"));
}

TEST_F(HelpCache, RefreshesAndFallsBackToTheLastCopy) {
    // Root spelt in other case and without trailing separator.
    EXPECT_EQ(cache_of("N:\\HELP\\SUB\\Prog.CHM", "n:\\help"), cache + "/SUB/Prog.CHM");
    write_file(share + "/HELP/SUB/Prog.CHM", "chm-2");
    EXPECT_EQ(cache_of("N:\\HELP\\SUB\\Prog.CHM", "N:\\HELP"), cache + "/SUB/Prog.CHM");
    EXPECT_EQ(read_all(cache + "/SUB/Prog.CHM"), "chm-2");
    // The share lost the file: the copy made last time still serves.
    fs::remove(share + "/HELP/SUB/Prog.CHM");
    EXPECT_EQ(cache_of("N:\\HELP\\SUB\\Prog.CHM", "N:\\HELP"), cache + "/SUB/Prog.CHM");
    EXPECT_EQ(read_all(cache + "/SUB/Prog.CHM"), "chm-2");
}

// A "\\server\share" path is a share by its form; no drive needs to say so.
TEST_F(HelpCache, ServerPathNeedsNoNetworkDrive) {
    std::string unc = "\\\\" + share.substr(1);
    for (char& c : unc)
        if (c == '/') c = '\\';
    std::string got = cache_of(unc + "\\HELP\\SUB\\Prog.CHM", (unc + "\\help\\").c_str());
    EXPECT_EQ(got, cache + "/SUB/Prog.CHM");
    EXPECT_EQ(read_all(cache + "/SUB/Prog.CHM"), "chm-1");
    // Another server with the same folder names is not below the root.
    std::string other = "\\\\anderer" + unc.substr(1);
    EXPECT_EQ(cache_of(other + "\\HELP\\SUB\\Prog.CHM", (unc + "\\HELP").c_str()),
              other + "\\HELP\\SUB\\Prog.CHM");
}

TEST_F(HelpCache, LeavesThePathAloneWhenItCannotCache) {
    struct Case {
        const char* why;
        std::string path;
        const char* root;
    } cases[] = {
        {"local drive", "L:\\HELP\\SUB\\Prog.CHM", "L:\\HELP"},
        {"not below the root", "N:\\HELP\\SUB\\Prog.CHM", "N:\\ANDERS"},
        {"root only a prefix of a folder name", "N:\\HELPER\\Prog.CHM", "N:\\HELP"},
        {"climbs out of the root", "N:\\HELP\\..\\geheim.txt", "N:\\HELP"},
        {"climbs out of the cache", "N:\\HELP\\..\\..\\..\\geheim.txt", "N:\\HELP"},
        {"the root itself", "N:\\HELP", "N:\\HELP"},
        {"missing on the share, no copy yet", "N:\\HELP\\SUB\\Fehlt.CHM", "N:\\HELP"},
        {"drive not in the table", "Q:\\HELP\\SUB\\Prog.CHM", "Q:\\HELP"},
        {"too long for the buffer", "N:\\HELP\\" + std::string(240, 'a') + "\\Prog.CHM",
         "N:\\HELP"},
    };
    // These exist on the share: only their names keep them out.
    write_file(share + "/HELP/" + std::string(240, 'a') + "/Prog.CHM", "lang");
    write_file(share + "/HELPER/Prog.CHM", "daneben");
    for (const Case& c : cases) {
        EXPECT_EQ(cache_of(c.path, c.root), c.path) << c.why;
    }
    EXPECT_TRUE(files_below(base).empty());
    EXPECT_FALSE(fs::exists(dir + "/geheim.txt.cpy"));
    EXPECT_EQ(read_all(dir + "/geheim.txt"), "geheim");
}

TEST(HelpCacheBase, LocalAppDataElseTheUserCacheFolder) {
    std::string home = plat_user_home();
    struct Case {
        const char* localappdata;
        const char* xdg;
        std::string expect;
    } cases[] = {
        {"/srv/lokal", "/xdg/cache", "/srv/lokal"}, {nullptr, "/xdg/cache", "/xdg/cache"},
        {"", "/xdg/cache", "/xdg/cache"},           {nullptr, "relativ/cache", home + "/.cache"},
        {nullptr, nullptr, home + "/.cache"},
    };
    for (const Case& c : cases) {
        plat_env_set("LOCALAPPDATA", c.localappdata);
        plat_env_set("XDG_CACHE_HOME", c.xdg);
        char buf[QVE_HELP_PATH_MAX];
        ASSERT_TRUE(Hilfsblick_Help_Cache_Base(buf, sizeof buf));
        EXPECT_EQ(std::string(buf), c.expect);
    }
    char tiny[4];
    plat_env_set("LOCALAPPDATA", "/srv/lokal");
    EXPECT_FALSE(Hilfsblick_Help_Cache_Base(tiny, sizeof tiny));
    plat_env_unset("LOCALAPPDATA");
    plat_env_unset("XDG_CACHE_HOME");
}

} // namespace
