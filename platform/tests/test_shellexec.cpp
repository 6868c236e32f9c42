// Opening documents through the desktop: what is refused, and what reaches
// xdg-open (fake xdg-mime and xdg-open on PATH record their arguments);
// opening as a given type through the desktop's association lists and
// entries in the test's own XDG folders.
#include "plat/env.h"
#include "plat/shellexec.h"
#include "trov_test_dir.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
        write_file_mode(bin + "/xdg-mime",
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
        write_file_mode(bin + "/xdg-open",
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
        write_file_mode(p, c.body, c.mode);
        EXPECT_EQ(plat_shell_refused(p.c_str()), c.refused) << c.name;
    }
    EXPECT_FALSE(plat_shell_refused(dir.c_str())); // a folder opens in the file manager
    EXPECT_TRUE(plat_shell_refused(""));
    EXPECT_TRUE(plat_shell_refused(nullptr));
}

TEST_F(ShellExec, OpensOnlyWithAHandlerAndPassesThePathAsOneArgument) {
    std::string doc = dir + "/Bericht mit 'Quote' ; rm -rf x.txt";
    write_file_mode(doc, "text");
    std::string fail = dir + "/fail.txt";
    write_file_mode(fail, "text");
    std::string untyped = dir + "/data.xyz";
    write_file_mode(untyped, "text");
    std::string script = dir + "/looks.scr";
    write_file_mode(script, "plain words");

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
    write_file_mode(app, "[Desktop Entry]\nExec=rm -rf /\n");
    EXPECT_EQ(plat_shell_open(app.c_str()), PLAT_SHELL_REFUSED);

    // Only the document and the failing one reached xdg-open, each as one
    // argument, in order.
    EXPECT_EQ(trov_read_file(log), "[" + doc + "]\n[" + fail + "]\n");
}

TEST_F(ShellExec, WithoutXdgUtilsNothingOpens) {
    plat_env_set("PATH", (dir + "/nowhere").c_str());
    std::string doc = dir + "/a.txt";
    write_file_mode(doc, "text");
    EXPECT_EQ(plat_shell_open(doc.c_str()), PLAT_SHELL_NO_HANDLER);
    EXPECT_EQ(plat_shell_mime_type(doc.c_str()), "");
}


// Exec values of desktop entries: quoting, escapes and field codes.
TEST(DesktopEntry, ExecBecomesAnArgumentVector) {
    PLAT_DESKTOP_ENTRY e;
    e.path = "/apps/zeige.desktop";
    e.name = "Zeige";
    e.icon = "zeige-icon";
    const std::string f = "/tmp/a b.chm";
    struct Case {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"zeige %f", {"zeige", f}},
        {"zeige %U", {"zeige", f}},
        {"zeige", {"zeige", f}}, // no field code: the file goes last
        {"zeige --datei=%u -x", {"zeige", "--datei=" + f, "-x"}},
        {"\"/opt/mein prog/zeige\" %F", {"/opt/mein prog/zeige", f}},
        {"zeige \"a \\\"b\\\" \\\\c \\$d\" %f", {"zeige", "a \"b\" \\c $d", f}},
        {"zeige %i %c %k %f", {"zeige", "--icon", "zeige-icon", "Zeige", "/apps/zeige.desktop", f}},
        {"zeige 100%% %d %D %n %N %v %m %f", {"zeige", "100%", f}},
        {"  zeige\t%f  ", {"zeige", f}},
        {"zeige \"offen %f", {}}, // unclosed quote
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        e.exec = c.exec;
        EXPECT_EQ(plat_desktop_entry_argv(e, f), c.argv);
    }
    // Without an icon %i gives nothing.
    e.icon.clear();
    e.exec = "zeige %i %f";
    EXPECT_EQ(plat_desktop_entry_argv(e, f), (std::vector<std::string>{"zeige", f}));
}

// Opening as a given type: the handler comes from the desktop's
// association lists in the test's own XDG folders, never from what the
// desktop guesses the file to be (the fake xdg-mime calls it text/plain,
// for which an editor is registered).
class ShellOpenAs : public ShellExec {
protected:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
    std::string data, sysdata, config, sysconfig, opened;

    void SetUp() override {
        ShellExec::SetUp();
        data = dir + "/data";
        sysdata = dir + "/sysdata";
        config = dir + "/config";
        sysconfig = dir + "/sysconfig";
        opened = dir + "/viewer.log";
        for (const std::string& d : {data, sysdata, config, sysconfig}) {
            mkdir(d.c_str(), 0755);
            mkdir((d + "/applications").c_str(), 0755);
        }
        const std::pair<const char*, std::string> vars[] = {
            {"XDG_DATA_HOME", data},     {"XDG_DATA_DIRS", sysdata}, {"XDG_CONFIG_HOME", config},
            {"XDG_CONFIG_DIRS", sysconfig}, {"XDG_CURRENT_DESKTOP", "Probe"},
        };
        for (const auto& [name, value] : vars) {
            std::string old;
            bool had = plat_env_get(name, old);
            saved.push_back({name, {had, old}});
            plat_env_set(name, value.c_str());
        }
        // Each viewer logs "<name>[arg]..." and fails when named "kaputt".
        write_file_mode(bin + "/viewer",
                   "#!/bin/sh\nprintf '%s' \"$VIEWER\" >> '" + opened +
                       "'\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" + opened + "'; done\necho >> '" +
                       opened + "'\n[ \"$VIEWER\" = kaputt ] && exit 3\nexit 0\n",
                   0755);
    }
    void TearDown() override {
        for (const auto& [name, old] : saved) plat_env_set(name, old.first ? old.second.c_str() : nullptr);
        ShellExec::TearDown();
    }
    // A desktop entry for the viewer under the given name.
    void entry(const std::string& folder, const std::string& file, const std::string& name,
               const std::string& more = "") {
        write_file_mode(folder + "/applications/" + file,
                   "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=env VIEWER=" + name + " " +
                       bin + "/viewer %f\n" + more);
    }
};

TEST_F(ShellOpenAs, FindsTheHandlerByTheAssociationLists) {
    const std::string doc = dir + "/hilfe.chm";
    write_file_mode(doc, "x");
    const std::vector<std::string> types = {"application/vnd.ms-htmlhelp", "application/x-chm"};
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_NO_HANDLER);

    // Listed in an entry of the system's folder; an entry of the same id in
    // the user's folder hides it, a hidden one counts as deleted.
    entry(sysdata, "liste.desktop", "liste", "MimeType=text/html;application/x-chm;\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED);
    entry(data, "liste.desktop", "liste", "Hidden=true\nMimeType=application/x-chm;\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_NO_HANDLER);

    // An entry in a vendor folder, added to the type; a list of higher rank
    // removing it takes it away again.
    mkdir((sysdata + "/applications/trov").c_str(), 0755);
    entry(sysdata, "trov/zusatz.desktop", "zusatz");
    write_file_mode(sysconfig + "/mimeapps.list", "[Added Associations]\napplication/x-chm=trov-zusatz.desktop;\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED);
    write_file_mode(config + "/mimeapps.list", "[Removed Associations]\napplication/x-chm=trov-zusatz.desktop;\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_NO_HANDLER);

    // Defaults: the first installed entry of the list; the desktop's own list
    // before the common one; the first type with a handler wins.
    entry(data, "standard.desktop", "standard");
    entry(data, "eigen.desktop", "eigen");
    write_file_mode(config + "/mimeapps.list", "[Default Applications]\n"
                                          "application/x-chm=fehlt.desktop;standard.desktop;\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED);
    write_file_mode(sysconfig + "/probe-mimeapps.list", "[Default Applications]\napplication/x-chm=eigen.desktop\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED); // the user's folder ranks higher
    write_file_mode(config + "/probe-mimeapps.list", "[Default Applications]\napplication/x-chm=eigen.desktop\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED);
    write_file_mode(sysconfig + "/mimeapps.list", "[Default Applications]\napplication/vnd.ms-htmlhelp=liste.desktop\n");
    unlink((data + "/applications/liste.desktop").c_str());
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_OPENED);

    EXPECT_EQ(trov_read_file(opened), "liste[" + doc + "]\nzusatz[" + doc + "]\nstandard[" + doc + "]\nstandard[" +
                                    doc + "]\neigen[" + doc + "]\nliste[" + doc + "]\n");
    // Neither xdg-open nor the editor the desktop has for the contents.
    EXPECT_EQ(trov_read_file(log), "");
}

TEST_F(ShellOpenAs, FailuresOfTheHandlerAndRefusedDocuments) {
    const std::string doc = dir + "/hilfe.chm";
    write_file_mode(doc, "x");
    const std::vector<std::string> types = {"application/x-chm"};
    struct Case {
        const char* what;
        std::string more;
        const char* name;
        PLAT_SHELL_OPEN_RESULT want;
    } cases[] = {
        {"ends with a failure", "", "kaputt", PLAT_SHELL_FAILED},
        {"wants a terminal", "Terminal=true\n", "konsole", PLAT_SHELL_FAILED},
        {"works", "", "gut", PLAT_SHELL_OPENED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry(data, "chm.desktop", c.name, c.more);
        write_file_mode(config + "/mimeapps.list", "[Default Applications]\napplication/x-chm=chm.desktop\n");
        EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), c.want);
    }
    // A program that is not there.
    write_file_mode(data + "/applications/chm.desktop", "[Desktop Entry]\nExec=" + dir + "/nirgends %f\n");
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), types), PLAT_SHELL_FAILED);
    EXPECT_EQ(trov_read_file(opened), "kaputt[" + doc + "]\ngut[" + doc + "]\n");

    entry(data, "chm.desktop", "gut");
    const std::string script = dir + "/skript.chm";
    write_file_mode(script, "#!/bin/sh\n");
    EXPECT_EQ(plat_shell_open_as(script.c_str(), types), PLAT_SHELL_REFUSED);
    EXPECT_EQ(plat_shell_open_as(doc.c_str(), {"application/x-shellscript"}), PLAT_SHELL_REFUSED);
    EXPECT_EQ(plat_shell_open_as((dir + "/fehlt.chm").c_str(), types), PLAT_SHELL_MISSING);
    EXPECT_EQ(trov_read_file(opened), "kaputt[" + doc + "]\ngut[" + doc + "]\n");
}

} // namespace
