// The run without its screen: start in down mode, the list's fate, the
// lock, a close request during the installation, keeping downloads.
#include "nachzug_server_fixture.h"
#include "plat/env.h"
#include "plat/net.h"
#include "qvereg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_run {

// Creates every folder along the path. The search starts behind the leading slash, and in the last
// round k is npos, so substr gives the whole path. Errors of mkdir are ignored because the calls
// share parent folders that already exist.
void mk(const std::string& p) {
    std::string cur;
    size_t k = 0;
    while (k != std::string::npos) {
        k = p.find('/', k + 1);
        mkdir(p.substr(0, k).c_str(), 0755);
    }
}

// An installation below top with the system at 2.05 and TRAEGER at 4a, a server folder www beside
// it, and a key pair: seed signs the lists and patches, pub is what the installation trusts.
struct Setup {
    TempDir dir{"nzrun"};
    std::string top, win, www, seed, pub;
    Setup() {
        top = dir / "TOP";
        win = top + "/TROV-WIN";
        www = dir / "www";
        mk(win + "/EXEC/TRAEGER");
        mk(win + "/DATA");
        mk(www + "/main/download/patches");
        trov_write_file(win + "/DATA/VERSION", "QVE - Version: 2.05\n");
        Write_Prog_Id(win + "/EXEC/PROG.ID", {"2.05"});
        trov_write_file(win + "/EXEC/TRAEGER/TRAEGER.EXE", "alt");
        Write_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", {"Kennung", "R7-TRAEGER:5/2004-4a", "3"});
        symlink("/usr/bin/7za", (win + "/EXEC/7za").c_str()); // the installation's own
        plat_env_set("TROVTOP", top.c_str());
        plat_env_set("TROVWIN", win.c_str());
        plat_env_set("EXEC", (win + "/EXEC").c_str());
        plat_ed25519_keygen(seed, pub);
    }
    // The environment belongs to the whole process, so without this the next test would see paths
    // into a deleted folder.
    ~Setup() {
        plat_env_unset("TROVTOP");
        plat_env_unset("TROVWIN");
        plat_env_unset("EXEC");
    }
    // Needs the port and therefore comes after the server's start. It also sets the trusted key
    // back to pub, so a test that wants another key must store it afterwards.
    void settings(int port) {
        Create_Settings_String(0, "NachzugServer", ("http://127.0.0.1:" + std::to_string(port)).c_str());
        Create_Settings_String(0, "NachzugKey", pub.c_str());
        Create_Settings_String(0, "NachzugReceiveTimeout", "5");
    }
    void list(const std::string& entries) { Write_Test_Patch_List(www, entries, seed); }
    // A signed patch for TRAEGER from 4a to `to`, bringing one file.
    void patch(const std::string& name, const std::string& to, const std::string& content) {
        // The helper returns an empty text on success, otherwise what went wrong. A failed
        // ASSERT_EQ leaves only this method; the test that called it goes on, marked as failed.
        ASSERT_EQ(Make_Signed_Test_Patch(www, dir / ("bau-" + to), name, "TRAEGER", "R7-TRAEGER:5/2004", to,
                                         {{"EXEC/TRAEGER/TRAEGER.EXE", content}}, seed),
                  "");
    }
};

} // namespace test_run

TEST(NachzugRun, DownModeWithoutPatchesNeedsNoScreenAndDropsTheList) {
    test_run::Setup s;
    // The target 4a is already installed, so the list is valid but offers nothing.
    s.list("R7-TRAEGER TRAEGER 5/2004-4a 1.0.0 3a\n");
    NachzugTestServer srv(s.www, "ok");
    ASSERT_GT(srv.port(), 0);
    s.settings(srv.port());
    NACHZUG_RUN run;
    // Both start as true so that the checks below show that Nachzug_Start really sets them to
    // false.
    bool dialogs = true, folder_error = true;
    ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
    EXPECT_FALSE(run.busy);
    EXPECT_FALSE(folder_error);
    EXPECT_FALSE(run.connection_error);
    EXPECT_FALSE(dialogs);
    EXPECT_TRUE(run.patches.empty());
    // The downloaded list is deleted again even though it was accepted.
    EXPECT_NE(access(Patch_List_File(run).c_str(), F_OK), 0);
    struct stat st;
    // lstat does not follow links, so the mode belongs to the entry Download itself. Only the
    // owner may enter it.
    ASSERT_EQ(lstat((s.top + "/Download").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Server down: the connection error, no screen in down mode.
    s.settings(1);
    // Port 1 stands for a server that does not answer. The start still returns true, and only
    // connection_error tells of it.
    ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
    EXPECT_TRUE(run.connection_error);
    EXPECT_FALSE(dialogs);
    // Without EXEC the program ends at once.
    plat_env_unset("EXEC");
    EXPECT_FALSE(Nachzug_Start(run, &dialogs, &folder_error));
}

TEST(NachzugRun, InstallationWithCloseRequestAndKeptDownloads) {
    test_run::Setup s;
    // Both entries fit the installation, but only the patch for TRAEGER is put on the server. The
    // system patch will therefore be offered and then fail at its download.
    s.list("QVE QVE 2.10 1.2.3 2.00\nR7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    s.patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(s.www, "ok");
    ASSERT_GT(srv.port(), 0);
    s.settings(srv.port());
    NACHZUG_RUN run;
    bool dialogs, folder_error;
    ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
    EXPECT_TRUE(dialogs);
    ASSERT_EQ(run.patches.size(), 2u);
    EXPECT_EQ(run.patches[0].file, "QVE-2-0-10.exe");
    EXPECT_EQ(run.patches[1].file, "R7-TRAEGER-5_2004-3a-4b.exe");
    EXPECT_NE(access(Patch_List_File(run).c_str(), F_OK), 0); // down mode: deleted

    // A close request comes during the first patch; "Ja" stops before the next.
    struct Watch {
        // The callbacks capture nothing and get this through their void pointer. It carries the
        // run to be cancelled and collects what they saw.
        NACHZUG_RUN* run;
        int asked = 0;
        bool lock_seen = false;
        std::string lock;
    } w{&run, 0, false, s.top + "/PatchLock"};
    // Sets the close request anew at every report, so the second installation below has to deal
    // with one as well. The lock is looked for here because it exists only while the installation
    // runs.
    auto on_stage = [](void* u, const PATCH_ENTRY&) {
        auto* w = static_cast<Watch*>(u);
        if (access(w->lock.c_str(), F_OK) == 0) w->lock_seen = true;
        w->run->cancel_request = true;
    };
    // Returning true confirms the close request, returning false lets the installation go on.
    auto ask = [](void* u) {
        static_cast<Watch*>(u)->asked++;
        return true;
    };
    // The return value is true although one patch fails and the other is never begun. How each
    // patch fared stands in its own stage and error.
    ASSERT_TRUE(Run_Installation(run, false, ask, on_stage, nullptr, &w));
    EXPECT_TRUE(w.lock_seen);
    EXPECT_EQ(w.asked, 1);
    // Stage 5 is the end for a failed patch too, so success can only be read from error.
    EXPECT_EQ(run.patches[0].stage, 5);
    EXPECT_EQ(run.patches[0].error, 3); // no system patch on the server
    EXPECT_EQ(run.patches[1].stage, 0); // never started
    // The lock must go after a cancelled run as well, not only after a complete one.
    EXPECT_NE(access((s.top + "/PatchLock").c_str(), F_OK), 0);
    EXPECT_FALSE(run.installing);

    // Again with "Nein": both run; the downloads stay when not to be deleted.
    run.patches[0].chosen = 0;
    // The close request comes again through on_stage but is declined, so the patch for TRAEGER
    // must run to its end.
    auto no = [](void*) { return false; };
    ASSERT_TRUE(Run_Installation(run, false, no, on_stage, nullptr, &w));
    EXPECT_EQ(run.patches[1].error, 0);
    EXPECT_EQ(trov_read_file(s.win + "/EXEC/TRAEGER/TRAEGER.EXE"), "neu");
    // The second argument false keeps the downloaded patch. The unpacking folder and the protocol
    // are removed in spite of it.
    EXPECT_EQ(access((s.top + "/Download/R7-TRAEGER-5_2004-3a-4b.exe").c_str(), F_OK), 0);
    EXPECT_NE(access((s.top + "/Download/pack").c_str(), F_OK), 0);
    EXPECT_NE(access((s.top + "/Download/prot.txt").c_str(), F_OK), 0);
    std::vector<std::string> t;
    // The patch also brings the version file up to date, from 4a to 4b. Without that the next
    // comparison with the list would offer the same patch again.
    ASSERT_EQ(Read_Prog_Id(s.win + "/EXEC/TRAEGER/PROG.ID", t), 3);
    EXPECT_EQ(t[1], "R7-TRAEGER:5/2004-4b");

    // A download folder that is no longer ours: nothing runs, no lock stays.
    Remove_Tree(s.top + "/Download");
    // Download is now a link to another folder. That folder exists and is writable, yet a link
    // must not be accepted in place of the program's own folder.
    ASSERT_EQ(symlink(s.dir.path().c_str(), (s.top + "/Download").c_str()), 0);
    EXPECT_FALSE(Run_Installation(run, true, no, nullptr, nullptr, nullptr));
    EXPECT_NE(access((s.top + "/PatchLock").c_str(), F_OK), 0);
}

TEST(NachzugRun, LockInAnySpellingAndAutoMode) {
    test_run::Setup s;
    NACHZUG_RUN run;
    // The lock functions need only top from the run, so no start is necessary here.
    run.top = s.top;
    // Written with a small l: on a file system that tells cases apart this is another file than
    // PatchLock, and removing the lock must find it too.
    trov_write_file(s.top + "/Patchlock", "alt");
    Remove_Patch_Lock(run);
    EXPECT_NE(access((s.top + "/Patchlock").c_str(), F_OK), 0);
    ASSERT_TRUE(Write_Patch_Lock(run));
    // The text is in the DOS code page, where byte 94 hex is the o with two dots.
    EXPECT_EQ(trov_read_file(s.top + "/PatchLock"), "Installationsarbeiten!\nBitte nicht st\x94ren!\n");
    Remove_Patch_Lock(run);
    EXPECT_NE(access((s.top + "/PatchLock").c_str(), F_OK), 0);
    Create_Settings_String(1, "NachzugAutoMode", "1");
    Write_Auto_Mode(false);
    char buf[16] = "";
    ASSERT_EQ(QVEGetUserString("NachzugAutoMode", buf, sizeof buf), 1);
    // Switching off stores -1 rather than 0 or an empty text, and switching on again gives back
    // the 1.
    EXPECT_STREQ(buf, "-1");
    Write_Auto_Mode(true);
    QVEGetUserString("NachzugAutoMode", buf, sizeof buf);
    EXPECT_STREQ(buf, "1");
}

// The list counts only with its signature: missing, wrong (the list
// changed after signing) or made with another key, it is refused, nothing
// is offered and the list does not stay. Plain http:// goes only to this
// machine.
TEST(NachzugRun, AListWithoutValidSignatureIsRefused) {
    test_run::Setup s;
    s.list("R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    s.patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(s.www, "ok");
    ASSERT_GT(srv.port(), 0);
    s.settings(srv.port());
    const std::string lst = s.www + "/main/download/nachzug.lst";
    // Both are read before the loop because every case overwrites the files on the server.
    const std::string good_list = trov_read_file(lst), good_sig = trov_read_file(lst + ".sig");
    std::string other_seed, other_pub, other_sig;
    ASSERT_TRUE(plat_ed25519_keygen(other_seed, other_pub));
    // This signature is correct in itself and belongs to the unchanged list, but its key is not
    // the one in the settings.
    ASSERT_TRUE(plat_ed25519_sign(good_list, other_seed, other_sig));
    struct Case {
        const char* what;
        std::string list, sig; // "" sig: none on the server
        int refused;
    };
    // Every case but the first breaks one thing. The changed list, for instance, raises the target
    // from 4b to 4c and keeps the signature made for 4b.
    const Case cases[] = {
        {"signed", good_list, good_sig, 0},
        {"no signature", good_list, "", 1},
        {"changed list", "NACHZUG-VERSION: 1\nR7-TRAEGER TRAEGER 5/2004-4c 1.0.0 3a\nNACHZUG-READY\n", good_sig, 1},
        {"another key", good_list, other_sig, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trov_write_file(lst, c.list);
        // Removes the signature of the case before, which would otherwise still be there for the
        // case without one.
        unlink((lst + ".sig").c_str());
        if (!c.sig.empty()) trov_write_file(lst + ".sig", c.sig);
        NACHZUG_RUN run;
        bool dialogs = false, folder_error = false;
        testing::internal::CaptureStdout();
        // A refusal is no reason to end the program: the start returns true and run.refused holds
        // the cause.
        ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(run.refused, c.refused);
        EXPECT_TRUE(dialogs); // patches, or the refusal's notice
        EXPECT_EQ(run.patches.size(), c.refused ? 0u : 1u);
        if (c.refused) {
            EXPECT_NE(out.find("Patch-Liste verworfen"), std::string::npos) << out;
        }
        // List and signature are deleted in every case, the accepted one included.
        EXPECT_NE(access(Patch_List_File(run).c_str(), F_OK), 0);
        EXPECT_NE(access((Patch_List_File(run) + ".sig").c_str(), F_OK), 0);
    }
    // http:// to another machine is never asked.
    Create_Settings_String(0, "NachzugServer", "http://192.0.2.7:8080");
    NACHZUG_RUN run;
    bool dialogs = false, folder_error = false;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
    const std::string out = testing::internal::GetCapturedStdout();
    // 2 stands for a refused address, 1 for a refused signature. The user gets different texts for
    // them.
    EXPECT_EQ(run.refused, 2);
    EXPECT_TRUE(run.patches.empty());
    EXPECT_NE(out.find("nur zum eigenen Rechner"), std::string::npos) << out;
    EXPECT_EQ(Patch_List_Refusal_Lines(2)[0], "Die Adresse des Patch-Servers ist unsicher:");
    struct Url {
        const char* url;
        bool allowed;
    };
    // Plain http is allowed for numeric addresses beginning with 127, not just for the usual one;
    // the name localhost does not count and 128 is already outside. With https any of the hosts
    // will do, while ftp is refused even for this machine.
    for (const Url& u : {Url{"http://127.0.0.1:8080", true}, Url{"http://127.3.4.5", true}, Url{"https://patches.trov-gmbh.de", true},
                         Url{"https://10.1.2.3:8443", true}, Url{"http://localhost:8080", false}, Url{"http://10.1.2.3", false},
                         Url{"http://patches.trov-gmbh.de", false}, Url{"http://128.0.0.1", false}, Url{"ftp://127.0.0.1", false}})
        EXPECT_EQ(Nachzug_Server_Allowed(u.url), u.allowed) << u.url;
}

// A site signed with the maker's tool: a key pair made by it, the site
// signed by it, the installation trusting the public key it printed. The
// key file is never replaced.
TEST(NachzugRun, ASiteSignedWithNachzugsignIsTaken) {
    test_run::Setup s;
    // No seed is passed here, unlike in Setup::list, so the signature has to come from the tool.
    Write_Test_Patch_List(s.www, "R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    // The patch is signed with the fixture's seed, which this installation will not trust later
    // on. The tool has to sign it again with the new key.
    ASSERT_EQ(Make_Signed_Test_Patch(s.www, s.dir / "bau", "R7-TRAEGER-5_2004-3a-4b.exe", "TRAEGER",
                                     "R7-TRAEGER:5/2004", "4b", {{"EXEC/TRAEGER/TRAEGER.EXE", "neu"}}, s.seed),
              "");
    // Runs the tool, waits for it and puts its output into out. It returns the exit code, or -1
    // with out unchanged if the tool did not start. The old log is deleted first so that no text
    // of an earlier call is read.
    auto tool = [&](const std::vector<std::string>& args, std::string* out) {
        std::vector<std::string> argv{std::string(TROV_BIN_DIR) + "/nachzugsign"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string log = s.dir / "tool.txt";
        unlink(log.c_str());
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -1;
        int code = plat_proc_wait(&p);
        *out = trov_read_file(log);
        return code;
    };
    const std::string key = s.dir / "schluessel";
    std::string out;
    ASSERT_EQ(tool({"schluessel", key}, &out), 0) << out;
    // The first line of output is the public key: 32 bytes as 64 hex digits, without the line end
    // that the .pub file has.
    std::string pub = out.substr(0, out.find('\n'));
    EXPECT_EQ(pub.size(), 64u);
    EXPECT_EQ(trov_read_file(key + ".pub"), pub + "\n");
    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    // The secret half may be read and written by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second call for the same name must fail and leave the key as it is. With a new key in its
    // place, installations that trust the old public key would refuse everything signed from then
    // on.
    const std::string seed_before = trov_read_file(key);
    EXPECT_NE(tool({"schluessel", key}, &out), 0);
    EXPECT_EQ(trov_read_file(key), seed_before);
    ASSERT_EQ(tool({"signieren", key, s.www}, &out), 0) << out;
    EXPECT_NE(out.find("signiert: patches/R7-TRAEGER-5_2004-3a-4b.exe"), std::string::npos) << out;

    NachzugTestServer srv(s.www, "ok");
    ASSERT_GT(srv.port(), 0);
    s.settings(srv.port());
    // Must come after settings, which has just stored the fixture's own key.
    Create_Settings_String(0, "NachzugKey", pub.c_str());
    NACHZUG_RUN run;
    bool dialogs = false, folder_error = false;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Nachzug_Start(run, &dialogs, &folder_error));
    // Ends the capture and drops the text; what the start prints does not matter here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.refused, 0);
    ASSERT_EQ(run.patches.size(), 1u);
    auto no = [](void*) { return false; };
    // The callback for the stages may be null, the patch is installed all the same.
    ASSERT_TRUE(Run_Installation(run, true, no, nullptr, nullptr, nullptr));
    EXPECT_EQ(run.patches[0].error, 0);
    EXPECT_EQ(trov_read_file(s.win + "/EXEC/TRAEGER/TRAEGER.EXE"), "neu");
}
