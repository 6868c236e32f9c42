// The start script's loop on its own, with a stand-in desktop (a shell
// script that leaves what the drawer leaves): ACTION.BAT in the desk of
// LastDesktop runs and the desktop starts again with RESTART set and the
// batch's DRAW; #EXTERN.BAT at the end of the #GOTO chain from ROOT runs
// the same way; a #GOTO leading out of ROOT is not followed; the batches
// are deleted and the end line carries the last exit code.
#include "desk_test_util.h"

#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "qvereg.h"

#include <sys/stat.h>

namespace qvestart_script_test {

namespace fs = std::filesystem;

TEST(QvestartScript, BatchesRestartTheDesktop) {
    TempDir dir("qvestartsh");
    ASSERT_TRUE(dir.ok());
    const std::string top = dir / "TOP", desk = top + "/USER.1", bin = dir / "bin";
    for (const std::string& d : {top + "/TEMP", desk + "/ROOT/AAAA", top + "/OUT", bin}) fs::create_directories(d);
    // The stand-in: the n-th start leaves the n-th case's files, the last
    // ends with code 3.
    const std::string standin = bin + "/qvedesk";
    write_file(standin,
               "#!/bin/bash\n"
               "echo \"qvedesk RESTART=${RESTART-unset} DRAW=${DRAW-unset}\"\n"
               "n=$(cat '" + dir.path() + "/count' 2>/dev/null || echo 0); n=$((n+1)); echo $n > '" + dir.path() + "/count'\n"
               "case $n in\n"
               "1) printf 'SET DRAW=ON\\r\\n' > '" + desk + "/ACTION.BAT';;\n"
               "2) echo AAAA > '" + desk + "/ROOT/#GOTO'; printf 'echo extern ran\\n' > '" + desk + "/ROOT/AAAA/#EXTERN.BAT';;\n"
               "3) echo ../../OUT > '" + desk + "/ROOT/#GOTO'; printf 'echo outside ran\\n' > '" + top + "/OUT/#EXTERN.BAT'; exit 3;;\n"
               "esac\n"
               "exit 0\n");
    chmod(standin.c_str(), 0755);
    const std::string bindir = std::string(TROV_DATA_OUT) + "/../bin";
    fs::create_symlink(bindir + "/qvereg", bin + "/qvereg");
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        const std::string name = e.substr(0, e.find('='));
        if (name.rfind("TROV", 0) == 0 || name == "PATH" || name == "DRAW" || name == "RESTART") continue;
        env.push_back(e);
    }
    std::string path;
    plat_env_get("PATH", path);
    env.push_back("PATH=" + bin + ":" + path);
    env.push_back("TROVTOP=" + top);
    env.push_back("TROVWIN=" + (dir / "WIN"));
    env.push_back("TROVREGISTRY=" + (dir / "reg"));
    {
        std::string old;
        const bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        EXPECT_EQ(QVESetUserString("LastDesktop", desk.c_str()), 1);
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    const std::string log = dir / "log.txt";
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({bindir + "/trovsh", TROV_START_SCRIPT}, &o, &p), 0);
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&p, 60000, &code), 1) << read_file(log);
    EXPECT_EQ(code, 0);
    std::string out = read_file(log);
    out = out.substr(out.find("qvedesk "));
    EXPECT_EQ(out, "qvedesk RESTART=unset DRAW=unset\n"
                   "QVE-Start: Stapel " + desk + "/ACTION.BAT\n"
                   "QVE-Start: Neustart RESTART=1 DRAW=ON\n"
                   "qvedesk RESTART=1 DRAW=ON\n"
                   "QVE-Start: Stapel " + desk + "/ROOT/AAAA/#EXTERN.BAT\n"
                   "extern ran\n"
                   "QVE-Start: Neustart RESTART=1 DRAW=ON\n"
                   "qvedesk RESTART=1 DRAW=ON\n"
                   "QVE-Start: Ende 3\n");
    EXPECT_FALSE(fs::exists(desk + "/ACTION.BAT"));
    EXPECT_FALSE(fs::exists(desk + "/ROOT/AAAA/#EXTERN.BAT"));
    EXPECT_TRUE(fs::exists(top + "/OUT/#EXTERN.BAT"));
    EXPECT_FALSE(fs::exists(top + "/TEMP/QVESTART.DSK"));
}

} // namespace qvestart_script_test
