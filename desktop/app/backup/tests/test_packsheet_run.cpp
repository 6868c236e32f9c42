// The packages as the user works them: the desktop headless on the demo
// installation, "Büro" chosen;
// Ctrl+Q on the empty desk loads the demo's sample package through the
// file dialog as a new beam dropped on the desk; Ctrl+Q on the beam with
// "direkt versenden" confirmed: a recording stand-in mail program on PATH
// receives the address, the subject and the package, which lies in the
// desk's TEMP under its package name. Then "Ende" and " ja ".
#include "demo_env_util.h"
#include "desk_test_util.h"

#include "script_run_util.h"

#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "qvereg.h"

namespace packsheet_run_test {

namespace fs = std::filesystem;

TEST(PackageMailRun, SamplePackageLoadedAndTheBeamsPackageHandedToTheMailProgram) {
    TempDir dir("packmailrun");
    ASSERT_TRUE(dir.ok());
    const std::string demo = dir / "demo";
    {
        ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                                dir / "make_demo.txt"),
                  "");
    }
    // The recording mail program, first on PATH: its arguments, and a copy
    // of the attachment (the desktop clears its TEMP when it ends).
    const std::string args = dir / "xdg-email.txt", copy = dir / "anhang.ppd";
    write_file(dir / "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                                          "'\nwhile [ $# -gt 0 ]; do [ \"$1\" = --attach ] && cp \"$2\" '" + copy +
                                          "'; shift; done\nexit 0\n");
    fs::permissions(dir / "bin/xdg-email", fs::perms::owner_all);
    std::vector<std::string> env;
    std::string reg, win;
    for (const std::string& e : plat_env_native()) {
        const std::string name = e.substr(0, e.find('='));
        if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" || name == "DRAW" ||
            name == "TEMP" || name == "TMPNR" || name == "NAME" || name == "DRAM" || name == "ROOT" || name == "WORK" ||
            name == "PATH")
            continue;
        env.push_back(e);
    }
    // The file dialog's helper in the build's bin.
    env.push_back("PATH=" + (dir / "bin") + ":" + std::string(TROV_DATA_OUT) + "/../bin:" + plat_env_str("PATH"));
    for (const std::string& e : demo_env_exports(demo)) {
        if (e.rfind("TROVREGISTRY=", 0) == 0) reg = e.substr(13);
        if (e.rfind("TROVWIN=", 0) == 0) win = e.substr(8);
        if (e.rfind("NAME=", 0) == 0 || e.rfind("DRAM=", 0) == 0 || e.rfind("TEMP=", 0) == 0 ||
            e.rfind("ROOT=", 0) == 0 || e.rfind("WORK=", 0) == 0 || e.rfind("PATH=", 0) == 0)
            continue;
        env.push_back(e);
    }
    ASSERT_FALSE(win.empty());
    env.push_back("EXEC=" + win + "/EXEC");
    env.push_back("DATA=" + win + "/DATA");
    env.push_back("TROVDISPLAY=headless");
    // The file dialog's answer: the demo's sample package (a system path).
    env.push_back("TROVANSWER=" + win + cp850("/DATA/BEISPIELE/Dachträger.ppd"));
    {
        // The patch question has been answered on this workstation.
        std::string old;
        const bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", reg.c_str());
        EXPECT_EQ(QVESetUserString("NachzugAutoMode", "-1"), 1);
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    const std::string shot = dir / "mail.png", load_shot = dir / "load.png";
    const std::string root = demo + "/TROV/USER.1/ROOT";
    const std::string index_before = read_file(root + "/#DESKTOP");
    // "Büro" on the start screen; Ctrl+Q with nothing selected: the load
    // sheet (478 x 484 in the middle of the screen), its file button,
    // "Bauteil laden", the outline dropped at (400, 300). Then the beam
    // "Dachträger" selected, Ctrl+Q, OK of the mail sheet (320 x 260 in the
    // middle). "Ende", " ja ".
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + "~500 key ctrl+q\n" +
                               Script_Click("728 218") + "~1000 screenshot " + load_shot + "\n" +
                               Script_Click("729 610") + "~500 move 400 300\n+300 click left 400 300\n" +
                               "~1000 move 600 500\n" + Script_Click("76 140") + "~500 key ctrl+q\n" +
                               "~1000 screenshot " + shot + "\n" + Script_Click("637 496") +
                               "~1500 move 600 500\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(), env,
                                           &out, 120000);
    EXPECT_EQ(code, 0) << out;
    const std::string temp = demo + "/TROV/USER.1/TMP";
    // "Dachträger|Pos. 1": 16 characters kept before ".ppd", "|" made "_".
    const std::string package = temp + "/Dachträger_Pos. .ppd";
    EXPECT_EQ(read_file(args), "--utf8\n--subject\nTRAEGER-Bauteil\n--body\n\n\nBearbeiter:\nDurchwahl:\n\n"
                               "Problembeschreibung:\n\n\n--attach\n" +
                                   package + "\nmailto:paketdienst@example.org\n")
        << "see " << shot;
    EXPECT_EQ(read_file(copy).rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);
    // The sample package loaded as a new beam with the demo beam's input
    // data, in the folder's index.
    const std::string index = read_file(root + "/#DESKTOP");
    const std::string line = cp850(" «Dachträger|Pos. 1»");
    size_t found = 0;
    for (size_t at = index.find(line); at != std::string::npos; at = index.find(line, at + 1)) ++found;
    EXPECT_EQ(found, 2u) << index << "see " << load_shot;
    EXPECT_NE(index, index_before);
    EXPECT_EQ(read_file(root + "/AAAF.DEF"), read_file(root + "/ABCD.DEF"));
    // The screens of a failed run kept where the test run asks.
    const std::string keep = plat_env_str("TROVFAILEDSHOTS");
    if (HasFailure() && !keep.empty())
        for (const std::string& s : {shot, load_shot})
            if (fs::exists(s))
                fs::copy_file(s, keep + "/packmailrun-" + fs::path(s).filename().string(),
                              fs::copy_options::overwrite_existing);
    EXPECT_FALSE(fs::exists(demo + "/TROV/USER.1/LOCKFILE"));
}

} // namespace packsheet_run_test
