// Opening documents through the desktop: what is refused, and what reaches
// xdg-open (fake xdg-mime and xdg-open on PATH record their arguments).
#include "plat/env.h"
#include "plat/shellexec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string read_all(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& p, const std::string& body, mode_t mode = 0644) {
    std::ofstream(p) << body;
    chmod(p.c_str(), mode);
}

class ShellExec : public ::testing::Test {
protected:
    std::string dir, bin, log;
    std::string old_path;
    bool had_path = false;

    void SetUp() override {
        char tmpl[] = "/tmp/trov-shellexec-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        bin = dir + "/bin";
        mkdir(bin.c_str(), 0755);
        log = dir + "/opened.log";
        // xdg-mime: .txt and folders have a handler, .xyz has a type without
        // one, .sh is reported as a shell script.
        write_file(bin + "/xdg-mime",
                   "#!/bin/sh\n"
                   "if [ \"$2\" = filetype ]; then\n"
                   "  case \"$3\" in\n"
                   "    *.txt) echo text/plain;; *.xyz) echo application/x-xyz;;\n"
                   "    *.scr) echo application/x-shellscript;; *) echo inode/directory;;\n"
                   "  esac\n"
                   "elif [ \"$2\" = default ]; then\n"
                   "  case \"$3\" in text/plain|inode/directory|application/x-shellscript) echo editor.desktop;; esac\n"
                   "fi\n",
                   0755);
        write_file(bin + "/xdg-open",
                   "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" + log +
                       "'; done\necho >> '" + log + "'\n"
                       "case \"$1\" in *fail*) exit 4;; esac\nexit 0\n",
                   0755);
        had_path = plat_env_get("PATH", old_path);
        plat_env_set("PATH", (bin + ":/usr/bin:/bin").c_str());
    }
    void TearDown() override {
        plat_env_set("PATH", had_path ? old_path.c_str() : nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!system(cmd.c_str());
    }
};

TEST_F(ShellExec, RefusesProgramsScriptsAndDesktopEntries) {
    struct Case {
        const char* name;
        std::string body;
        mode_t mode;
        bool refused;
    } cases[] = {
        {"plain.txt", "hello", 0644, false},
        {"runme.txt", "hello", 0755, true},           // execute bit
        {"script.txt", "#!/bin/sh\necho x\n", 0644, true},
        {"prog.dat", std::string("\x7f" "ELF\x02\x01", 6), 0644, true},
        {"win.doc", "MZ\x90\x00", 0644, true},
        {"app.desktop", "[Desktop Entry]\n", 0644, true},
        {"APP.DESKTOP", "[Desktop Entry]\n", 0644, true},
        {"empty.txt", "", 0644, false},
    };
    for (const auto& c : cases) {
        std::string p = dir + "/" + c.name;
        write_file(p, c.body, c.mode);
        EXPECT_EQ(plat_shell_refused(p.c_str()), c.refused) << c.name;
    }
    EXPECT_FALSE(plat_shell_refused(dir.c_str())); // a folder opens in the file manager
    EXPECT_TRUE(plat_shell_refused(""));
    EXPECT_TRUE(plat_shell_refused(nullptr));
}

TEST_F(ShellExec, OpensOnlyWithAHandlerAndPassesThePathAsOneArgument) {
    std::string doc = dir + "/Bericht mit 'Quote' ; rm -rf x.txt";
    write_file(doc, "text");
    std::string fail = dir + "/fail.txt";
    write_file(fail, "text");
    std::string untyped = dir + "/data.xyz";
    write_file(untyped, "text");
    std::string script = dir + "/looks.scr";
    write_file(script, "plain words");

    EXPECT_EQ(plat_shell_mime_type(doc.c_str()), "text/plain");
    EXPECT_EQ(plat_shell_default_handler("text/plain"), "editor.desktop");
    EXPECT_EQ(plat_shell_default_handler("application/x-xyz"), "");

    EXPECT_EQ(plat_shell_open(doc.c_str()), PLAT_SHELL_OPENED);
    EXPECT_EQ(plat_shell_open(untyped.c_str()), PLAT_SHELL_NO_HANDLER);
    // Typed as a script by the desktop even without an execute bit or "#!".
    EXPECT_EQ(plat_shell_open(script.c_str()), PLAT_SHELL_REFUSED);
    EXPECT_EQ(plat_shell_open((dir + "/missing.txt").c_str()), PLAT_SHELL_MISSING);
    EXPECT_EQ(plat_shell_open(fail.c_str()), PLAT_SHELL_FAILED);

    std::string app = dir + "/x.desktop";
    write_file(app, "[Desktop Entry]\nExec=rm -rf /\n");
    EXPECT_EQ(plat_shell_open(app.c_str()), PLAT_SHELL_REFUSED);

    // Only the document and the failing one reached xdg-open, each as one
    // argument, in order.
    EXPECT_EQ(read_all(log), "[" + doc + "]\n[" + fail + "]\n");
}

TEST_F(ShellExec, WithoutXdgUtilsNothingOpens) {
    plat_env_set("PATH", (dir + "/nowhere").c_str());
    std::string doc = dir + "/a.txt";
    write_file(doc, "text");
    EXPECT_EQ(plat_shell_open(doc.c_str()), PLAT_SHELL_NO_HANDLER);
    EXPECT_EQ(plat_shell_mime_type(doc.c_str()), "");
}

} // namespace
