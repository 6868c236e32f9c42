// A program started from a shell as docs/documents.md says, on a demo
// installation under a private Xvfb: the shell sources the installation's
// trov.env and runs Werkgriff on the demo's external component in
// $TROVTOP/EXTERN, with a HOME of the user's own. trov.env gives the shell
// the desk variables the desktop gives its programs, HOME being the desk:
// Werkgriff's work area $HOME/XQVE lies in the desk "Büro" while it runs,
// never in the user's own home; "Daten sichern und Fenster schließen"
// packs the component back and leaves the work area empty.
#include "deskchain_x11_fixture.h"

namespace deskchain_x11_test {

TEST_F(DeskChainX11, WerkgriffFromAShellWorksInTheDesk) {
    const std::string user_home = dir_ / "benutzer";
    fs::create_directories(user_home);
    std::vector<std::string> shell_env = x11_.xenv;
    std::erase_if(shell_env, [](const std::string& v) { return v.rfind("HOME=", 0) == 0; });
    shell_env.push_back("HOME=" + user_home);
    const std::string out_file = dir_ / "werkgriff.txt";
    const char* const title = "^QVE - Externes Bauteil";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(
        x11_, run,
        {"/bin/bash", "-c", ". \"$1/trov.env\" && cd \"$TROVTOP/EXTERN\" && exec Werkgriff Traeger.XQVE", "sh", demo_},
        out_file, title, &shell_env));
    X11Demo::Frame& f = run.f;

    // The component unpacked into the desk's XQVE, nothing in the user's
    // own home.
    const std::string desk = top_ + "/USER.1", extern_dir = top_ + "/EXTERN";
    ASSERT_TRUE(fs::is_directory(desk + "/XQVE")) << read_file(out_file);
    std::vector<std::string> work;
    for (const auto& e : fs::directory_iterator(desk + "/XQVE")) work.push_back(e.path().filename().string());
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].size(), 4u) << work[0];
    EXPECT_TRUE(fs::exists(desk + "/XQVE/" + work[0] + "/AAAA.HIS")) << work[0];
    EXPECT_FALSE(fs::exists(user_home + "/XQVE"));
    EXPECT_TRUE(fs::exists(extern_dir + "/Traeger.~QVE"));
    EXPECT_TRUE(fs::exists(extern_dir + "/Traeger.busy"));

    // "Daten sichern und Fenster schließen", the pointer at rest on it.
    std::string said;
    EXPECT_EQ(x11_.act(f, title, {"mousemove", "--window", "WIN", "398", "23"}, &said), 0) << said;
    ASSERT_TRUE(x11_.settle(run.pid));
    int code = -1;
    ASSERT_TRUE(x11_.end_with_click(&run, f, title, "399", "24", &code)) << read_file(out_file);
    EXPECT_EQ(code, 0) << read_file(out_file);
    EXPECT_TRUE(fs::exists(extern_dir + "/Traeger.XQVE"));
    EXPECT_FALSE(fs::exists(extern_dir + "/Traeger.~QVE"));
    EXPECT_FALSE(fs::exists(extern_dir + "/Traeger.busy"));
    EXPECT_TRUE(fs::is_empty(desk + "/XQVE"));
    EXPECT_FALSE(fs::exists(user_home + "/XQVE"));
}

} // namespace deskchain_x11_test
