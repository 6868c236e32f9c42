// The file dialog for people: filedlg_demo under a private Xvfb opens the
// platform's Qt dialog, xdotool types a file's name and Return; and the same
// program answered headless.
#include "../../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"

#include "plat/clock.h"

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/filedlg_demo";

class FileDialogDemo : public DemoRunTest {
protected:
    std::string folder;
    void SetUp() override {
        DemoRunTest::SetUp();
        folder = dir + "/daten";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/plan.kvl") << "x";
    }
};

TEST_F(FileDialogDemo, HeadlessAnswer) {
    env.push_back("TROVANSWER=" + folder + "/plan.kvl");
    int code = -1;
    std::string said = run_argv({k_demo, "0x1000", folder + "/"}, env, &code);
    EXPECT_EQ(0, code) << said;
    const int name = int(folder.size()) + 1;
    EXPECT_NE(std::string::npos, said.find("Ergebnis 0\nPfad " + folder + "/plan.kvl\nName " +
                                           std::to_string(name) + " Endung " + std::to_string(name + 5)))
        << said;
    // Cancelled.
    env.back() = "TROVANSWER=Abbrechen";
    said = run_argv({k_demo, "0x1000", folder + "/"}, env, &code);
    EXPECT_EQ(1, code) << said;
    EXPECT_NE(std::string::npos, said.find("Ergebnis 1")) << said;
}

class FileDialogDemoX11 : public FileDialogDemo {
protected:
    XvfbServer x;
    void SetUp() override {
        FileDialogDemo::SetUp();
        const std::string why_not = x.start_for_programs("1024x768x24");
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        use_display(x.display);
    }
    int tool(const std::vector<std::string>& argv, std::string* out) {
        int code = -1;
        *out = run_argv(argv, env, &code);
        return code;
    }
};

TEST_F(FileDialogDemoX11, XdotoolTypesANameIntoTheQtDialog) {
    const std::string out_file = dir + "/demo.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC demo;
    ASSERT_EQ(plat_spawn({k_demo, "0x1000", folder + "/"}, &o, &demo), 0);
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit", 15000).find("Bereit"), std::string::npos)
        << slurp(out_file);
    std::string id;
    ASSERT_EQ(tool({"xdotool", "search", "--sync", "--name", "Datei wählen"}, &id), 0) << id;
    id = id.substr(0, id.find('\n'));
    plat_sleep_ms(800); // the dialog lists the folder
    // It stays above the program's frame.
    std::string frame, transient;
    ASSERT_EQ(tool({"xdotool", "search", "--name", "QVE - Dateiwahl-Demo"}, &frame), 0) << frame;
    frame = frame.substr(0, frame.find('\n'));
    ASSERT_EQ(tool({"xprop", "-id", id, "WM_TRANSIENT_FOR"}, &transient), 0) << transient;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", std::stoull(frame));
    EXPECT_NE(std::string::npos, transient.find(hex)) << transient << " frame " << hex;
    // No window manager gives focus: the pointer over the dialog, then the
    // keys, the name replacing the proposed one.
    std::string said;
    EXPECT_EQ(tool({"xdotool", "mousemove", "--window", id, "20", "20", "windowfocus", "--sync", id}, &said), 0)
        << said;
    EXPECT_EQ(tool({"xdotool", "key", "--window", id, "ctrl+a"}, &said), 0) << said;
    EXPECT_EQ(tool({"xdotool", "type", "--window", id, "--delay", "30", "plan.kvl"}, &said), 0) << said;
    plat_sleep_ms(300);
    EXPECT_EQ(tool({"xdotool", "key", "--window", id, "Return"}, &said), 0) << said;
    int code = -1;
    if (plat_proc_wait_ms(&demo, 20000, &code) != 1) plat_proc_terminate(&demo);
    std::string text = slurp(out_file);
    EXPECT_EQ(0, code) << text;
    const int name = int(folder.size()) + 1;
    EXPECT_NE(std::string::npos, text.find("Ergebnis 0\nPfad " + folder + "/plan.kvl\nName " +
                                            std::to_string(name) + " Endung " + std::to_string(name + 5)))
        << text;
}

} // namespace
