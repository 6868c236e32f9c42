// The programs' help set as the build lays it out for an installation
// (WINHELP/QVE_QVE_EXEC.qch and .HH): a program that starts its help with
// Init_Hilfsblick(DATA, "QVE_EXEC.HLP") finds it whatever the installation
// folder is called, its keys lead the viewer to their pages, and every page
// and anchor the key map names is in the compiled help.
#include "qvehelp.h"

#include <gtest/gtest.h>

#include <plat/env.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHelpEngineCore>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kHelpOut = std::string(TROV_DATA_OUT) + "/WINHELP";
const std::string kQch = "QVE_QVE_EXEC.qch", kMap = "QVE_QVE_EXEC.HH";

struct EnvGuard {
    std::string name, old;
    bool had;
    explicit EnvGuard(const char* n) : name(n) { had = plat_env_get(n, old); }
    ~EnvGuard() {
        if (had) plat_env_set(name.c_str(), old.c_str());
        else plat_env_unset(name.c_str());
    }
};

// An installation root (ZEDAZUR) holding the built help set, and an EXEC
// folder whose Hilfeleser logs the arguments it is started with.
struct Installation {
    std::string dir, root, exec, log;
    EnvGuard g1{"ZEDAZUR"}, g2{"EXEC"}, g3{"LOCALAPPDATA"};
    Installation() {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/help-exec-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        dir = tmpl;
        root = dir + "/root";
        exec = dir + "/exec";
        log = dir + "/Hilfeleser.log";
        fs::create_directories(root + "/WINHELP");
        fs::create_directories(exec);
        for (const std::string& f : {kQch, kMap}) fs::copy_file(kHelpOut + "/" + f, root + "/WINHELP/" + f);
        std::ofstream(exec + "/Hilfeleser") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                            << log << ".tmp'\nmv '" << log << ".tmp' '" << log << "'\n";
        fs::permissions(exec + "/Hilfeleser", fs::perms::owner_all);
        plat_env_set("ZEDAZUR", root.c_str());
        plat_env_set("EXEC", exec.c_str());
        plat_env_unset("LOCALAPPDATA");
    }
    ~Installation() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // The viewer's arguments once it has written them (empty when it was
    // not started within ten seconds); the log is removed for the next key.
    std::vector<std::string> viewer_args() {
        for (int i = 0; i < 1000 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> out;
        std::ifstream f(log);
        for (std::string line; std::getline(f, line);) out.push_back(line);
        f.close();
        fs::remove(log);
        return out;
    }
};

struct MapEntry {
    std::string key, page, anchor;
};

// The key map's entries with the page and anchor each one shows: number 0
// gives target + ".htm#" + key, 0x40000 the target as it stands.
std::vector<MapEntry> read_map(const std::string& path) {
    std::vector<MapEntry> out;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        char key[101], target[101];
        int number = 0;
        if (std::sscanf(line.c_str(), " #define %100s %i %100s", key, &number, target) != 3) continue;
        std::string page = target, anchor;
        if (number & 0x40000) {
            size_t hash = page.find('#');
            if (hash != std::string::npos) anchor = page.substr(hash + 1), page.resize(hash);
        } else {
            page += ".htm";
            anchor = key;
        }
        out.push_back({key, page, anchor});
    }
    return out;
}

TEST(ExecHelp, KeysOpenTheirPagesFromAnyInstallationFolder) {
    ASSERT_TRUE(fs::exists(kHelpOut + "/" + kQch)) << "Ziel help_exec bauen";
    Installation inst;
    ASSERT_FALSE(inst.dir.empty());
    const std::string qch = inst.root + "/WINHELP/" + kQch;
    struct Case {
        const char* data;
        const char* key;
        std::vector<std::string> args;
    } cases[] = {
        {"C:\\TROV-WIN\\DATA", "KVL", {qch, "kvl.htm#KVL"}},
        {"/opt/trov/TROV/WIN/DATA", "KVL", {qch, "kvl.htm#KVL"}}, // the demo's layout
        {"/opt/trov/TROV/WIN/DATA", nullptr, {qch, "kvl.htm"}},   // the start page
        {"D:\\Statik\\DATA", "INDEX#", {qch, "kvl.htm"}},
        // The desktop's sheets.
        {"/opt/trov/TROV/WIN/DATA", "_DESKCHOICE", {qch, "schreibtisch.htm#_DESKCHOICE"}},
        {"/opt/trov/TROV/WIN/DATA", "NETWORK_CONNECTION", {qch, "schreibtisch.htm#NETWORK_CONNECTION"}},
        {"/opt/trov/TROV/WIN/DATA", "_DESKTOP_IS_LOCKED", {qch, "schreibtisch.htm#_DESKTOP_IS_LOCKED"}},
        {"/opt/trov/TROV/WIN/DATA", "MESSENGER", {qch, "nachrichten.htm#MESSENGER"}},
        {"/opt/trov/TROV/WIN/DATA", "WINSIZE_SHEET", {qch, "projektordner.htm#WINSIZE_SHEET"}},
        {"/opt/trov/TROV/WIN/DATA", "_HISTORY", {qch, "projektordner.htm#_HISTORY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + (c.key ? c.key : "(kein Schlüssel)"));
        Init_Hilfsblick(c.data, "QVE_EXEC.HLP");
        testing::internal::CaptureStdout();
        EXPECT_EQ(Hilfsblick(c.key), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(inst.viewer_args(), c.args);
    }
}

TEST(ExecHelp, EveryKeyOfTheMapHasItsPageAndAnchor) {
    ASSERT_TRUE(fs::exists(kHelpOut + "/" + kQch)) << "Ziel help_exec bauen";
    std::vector<MapEntry> map = read_map(kHelpOut + "/" + kMap);
    bool has_kvl = false;
    for (const MapEntry& e : map) has_kvl = has_kvl || e.key == "KVL";
    EXPECT_TRUE(has_kvl) << "kein Schlüssel KVL";

    // The help engine reads the compiled help through a collection of its
    // own; its database driver needs the application object.
    int argc = 1;
    char arg0[] = "help_exec_tests";
    char* argv[] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    const std::string collection = std::string(tmp && *tmp ? tmp : "/tmp") + "/help_exec_test.qhc";
    fs::remove(collection);
    {
        QHelpEngineCore engine(QString::fromStdString(collection));
        ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
        ASSERT_TRUE(engine.registerDocumentation(QString::fromStdString(kHelpOut + "/" + kQch)))
            << engine.error().toStdString();
        const QString ns = QHelpEngineCore::namespaceName(QString::fromStdString(kHelpOut + "/" + kQch));
        ASSERT_FALSE(ns.isEmpty());
        for (const MapEntry& e : map) {
            SCOPED_TRACE(e.key);
            QByteArray html = engine.fileData(QUrl("qthelp://" + ns + "/exec/" + QString::fromStdString(e.page)));
            ASSERT_FALSE(html.isEmpty()) << e.page << " fehlt in " << kQch;
            if (!e.anchor.empty()) {
                EXPECT_TRUE(html.contains(("name=\"" + e.anchor + "\"").c_str())) << "Anker " << e.anchor << " fehlt";
            }
        }
        // A key that the map does not hold is no page of its own.
        EXPECT_TRUE(engine.fileData(QUrl("qthelp://" + ns + "/exec/keine.htm")).isEmpty());
    }
    fs::remove(collection);
}

// Every help key a sheet of the desktop names (its help button, or the
// help it opens itself) is a key of the programs' help set.
TEST(ExecHelp, EveryHelpKeyOfTheDesktopsSheetsIsInTheMap) {
    ASSERT_TRUE(fs::exists(kHelpOut + "/" + kMap)) << "Ziel help_exec bauen";
    std::set<std::string> in_map;
    for (const MapEntry& e : read_map(kHelpOut + "/" + kMap)) in_map.insert(e.key);
    const std::regex call(R"re((?:Add_Help_to_PS\([^;]*?|Hilfsblick\()"([^"]+)"\s*\))re");
    std::set<std::string> keys;
    // The program's modules, in its subject folders too (not its tests).
    for (auto it = fs::recursive_directory_iterator(std::string(TROV_SOURCE_DIR) + "/desktop/app");
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& f = *it;
        const std::string name = f.path().filename().string();
        if (f.is_directory() && (name == "tests" || name == "testutil" || name == "testprog")) {
            it.disable_recursion_pending();
            continue;
        }
        if (f.path().extension() != ".cpp") continue;
        std::ifstream in(f.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m) keys.insert((*m)[1]);
    }
    // The selection sheet, the access and lock sheets and the messenger at
    // least: a scan that finds none of them looks in the wrong place.
    for (const char* k : {"_DESKCHOICE", "NETWORK_CONNECTION", "_DESKTOP_IS_LOCKED", "MESSENGER"})
        EXPECT_TRUE(keys.count(k)) << k << " in desktop/app nicht gefunden";
    for (const std::string& k : keys) EXPECT_TRUE(in_map.count(k)) << "Hilfeschlüssel " << k << " fehlt in " << kMap;
}

} // namespace
