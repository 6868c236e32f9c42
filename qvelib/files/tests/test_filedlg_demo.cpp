// The file dialog for people: filedlg_demo under a private Xvfb opens the
// platform's Qt dialog, xdotool types a file's name and Return; and the same
// program answered headless.
#include "../../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"
#include "x11_rest_util.h"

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
    // The file dialog's window once it is viewable (empty when none comes),
    // or without waiting for it (empty when there is none).
    std::string dialog(bool wait = true) {
        std::string id;
        std::vector<std::string> search = {"xdotool", "search", "--onlyvisible", "--name",
                                           "Datei wählen"};
        if (wait) search.insert(search.begin() + 2, "--sync");
        if (tool(search, &id) != 0) return "";
        return id.substr(0, id.find('\n'));
    }
    // The dialog's program (it shows the dialog for the demo), the demo and
    // the server at rest together.
    bool settle(const std::string& dialog_id, int demo_pid) {
        std::string pid;
        int helper = 0;
        if (tool({"xdotool", "getwindowpid", dialog_id}, &pid) == 0)
            helper = std::atoi(pid.c_str());
        return wait_until_all_idle({helper, demo_pid, x.proc.pid});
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
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&demo};
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit", 15000).find("Bereit"), std::string::npos)
        << slurp(out_file);
    std::string id = dialog();
    ASSERT_FALSE(id.empty());
    // It stays above the program's frame.
    std::string frame, transient;
    ASSERT_EQ(tool({"xdotool", "search", "--sync", "--name", "QVE - Dateiwahl-Demo"}, &frame), 0)
        << frame;
    frame = frame.substr(0, frame.find('\n'));
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", std::stoull(frame));
    EXPECT_TRUE(wait_until([&] {
        return tool({"xprop", "-id", id, "WM_TRANSIENT_FOR"}, &transient) == 0 &&
               transient.find(hex) != std::string::npos;
    })) << transient
        << " frame " << hex;
    // No window manager gives focus: the pointer over the dialog and the
    // focus given to it, then the keys through the keyboard (the dialog
    // closes on Return, and a key sent to its window would find it gone),
    // the name replacing the proposed one. Should the dialog still be open
    // afterwards (it made a new window, or the keys came before it was
    // listening), it is looked up and the name typed once more.
    int code = -1;
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended && !id.empty(); ++attempt) {
        // The dialog at rest: the folder listed, the name field waiting.
        ASSERT_TRUE(settle(id, demo.pid));
        std::string said, focus;
        EXPECT_TRUE(wait_until([&] {
            return tool({"xdotool", "mousemove", "--window", id, "20", "20", "windowfocus",
                         "--sync", id},
                        &said) == 0 &&
                   tool({"xdotool", "getwindowfocus"}, &focus) == 0 &&
                   focus.substr(0, focus.find('\n')) == id;
        })) << said
            << focus;
        ASSERT_TRUE(settle(id, demo.pid));
        EXPECT_EQ(tool({"xdotool", "key", "ctrl+a"}, &said), 0) << said;
        EXPECT_EQ(tool({"xdotool", "type", "--delay", "30", "plan.kvl"}, &said), 0) << said;
        ASSERT_TRUE(settle(id, demo.pid));
        EXPECT_EQ(tool({"xdotool", "key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(settle(id, demo.pid));
        ended = plat_proc_wait_ms(&demo, 5000, &code) == 1;
        if (!ended) id = dialog(false);
    }
    // The dialog is closed: the demo ends.
    if (!ended && plat_proc_wait_ms(&demo, 20000, &code) != 1) plat_proc_terminate(&demo);
    std::string text = slurp(out_file);
    EXPECT_EQ(0, code) << text;
    const int name = int(folder.size()) + 1;
    EXPECT_NE(std::string::npos, text.find("Ergebnis 0\nPfad " + folder + "/plan.kvl\nName " +
                                            std::to_string(name) + " Endung " + std::to_string(name + 5)))
        << text;
}

} // namespace
