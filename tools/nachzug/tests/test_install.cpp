// Installing patches: the checks against the installation, the file list,
// the copy as a transaction, the version files, signatures and archives.
#include "nachzug_server_fixture.h"
#include "plat/net.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/wait.h>
#include "journal.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace test_install {

// Runs the installer on a small installation built in a test folder and checks that a patch goes
// in whole or changes nothing. Install lays out the old state and program_pack an unpacked patch;
// a test takes a snapshot, calls the installer and compares both the return code and a second
// snapshot. The later tests go further out: signed patches fetched from the test server, entries
// bound to the signed list, and a child process killed in mid-patch whose journal the next start
// must roll back. Snapshots are taken after the test's own changes, or those would count as the
// installer's.
void make_dirs(const std::string& path) {
    std::string cur;
    size_t k = 0;
    while (k != std::string::npos) {
        // Searching from k + 1 passes over a leading slash. "/a/b" gives "/a" and, when find
        // returns npos and substr takes the whole string, "/a/b". Folders that exist already make
        // mkdir fail, which is ignored.
        k = path.find('/', k + 1);
        cur = path.substr(0, k);
        mkdir(cur.c_str(), 0755);
    }
}

// The path must contain a slash: without one rfind gives npos and the whole name would be made a
// folder.
void put(const std::string& path, const std::string& content) {
    make_dirs(path.substr(0, path.rfind('/')));
    trov_write_file(path, content);
}

// Every entry below a folder: path -> kind, mode and content (7-Zip's log
// aside).
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> m;
    std::vector<std::string> todo{""};
    while (!todo.empty()) {
        std::string rel = todo.back();
        todo.pop_back();
        DIR* d = opendir((root + rel).c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string r = rel + "/" + n;
            struct stat st;
            // lstat does not follow links, so a link to a folder is recorded as an entry and not
            // walked into.
            lstat((root + r).c_str(), &st);
            if (S_ISDIR(st.st_mode)) {
                // A folder counts by its existence alone, without its mode. That is enough to show
                // a new folder which a rollback forgot to remove.
                m[r] = "dir";
                todo.push_back(r);
            } else {
                m[r] = std::to_string(st.st_mode) + ":" + trov_read_file(root + r);
            }
        }
        closedir(d);
    }
    // The keys are relative to root, so this matches only when the snapshot is taken of the top
    // folder. Below TROV-WIN there is no such key and erase does nothing.
    m.erase("/Download/prot.txt");
    return m;
}

// The names given in args are stored relative to cwd, which decides the paths inside the archive.
// Returns -1 when 7za could not be started, otherwise what waiting for it returned; callers expect
// 0.
int run_7za(const std::string& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"7za"};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.cwd = cwd.c_str();
    o.output_file = "/dev/null";
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -1;
    return plat_proc_wait(&p);
}

// An installation: system 2.05, the program TRAEGER at 5/2004-4a.
struct Install {
    TempDir dir{"nzinst"};
    INSTALL_CONTEXT ctx;
    std::string prog, download;
    explicit Install(const std::string& build = "4a") {
        ctx.trovtop = dir / "TOP";
        ctx.trovwin = dir / "TOP/TROV-WIN";
        ctx.exec = ctx.trovwin + "/EXEC";
        prog = ctx.exec + "/TRAEGER";
        put(ctx.trovwin + "/DATA/VERSION", "QVE - Version: 2.05\nerstinstalliert\n");
        put(prog + "/TRAEGER.EXE", "altes Programm");
        Write_Prog_Id(ctx.exec + "/PROG.ID", {"2.05"});
        put(prog + "/OLD.DLL", "alte Bibliothek");
        put(prog + "/VERSION", "R7-TRAEGER 5/2004\n");
        put(prog + "/HILFE/TRAEGER.HTM", "alte Hilfe");
        // Must come after the three files are written, since it adds up their sizes.
        rewrite_prog_id(build);
        // The download folder lies beside TROV-WIN and not in it, so snapshots of TROV-WIN do not
        // see the unpacked patch.
        download = Prepare_Download_Folder(ctx.trovtop);
        // The installation's own 7za, as make_demo links it.
        symlink("/usr/bin/7za", (ctx.exec + "/7za").c_str());
    }
    // The third line is the sum of the file sizes directly in the program folder, without PROG.ID
    // itself and without HILFE. For the files above that is 14 + 15 + 18 = 47 bytes. A file added
    // by hand no longer fits this sum.
    void rewrite_prog_id(const std::string& build) {
        long long total = 0;
        for (const char* f : {"TRAEGER.EXE", "OLD.DLL", "VERSION"}) total += trov_read_file(prog + "/" + f).size();
        Write_Prog_Id(prog + "/PROG.ID", {"Buero Muster 0815", "R7-TRAEGER:5/2004-" + build, std::to_string(total)});
    }
    // A program patch unpacked in the download folder's "pack".
    std::string program_pack(const std::string& options) {
        std::string pack = download + "/pack";
        // HOME=TRAEGER always comes first. A test that passes another HOME line puts it behind
        // this one, and the later line decides.
        put(pack + "/options.def", "HOME=TRAEGER\n" + options);
        Write_Prog_Id(pack + "/PROG.ID", {"R7-TRAEGER:5/2004"});
        put(pack + "/TROV-WIN/EXEC/TRAEGER/TRAEGER.EXE", "neues Programm");
        put(pack + "/TROV-WIN/EXEC/TRAEGER/NEU.DLL", "neue Bibliothek");
        put(pack + "/TROV-WIN/EXEC/TRAEGER/HILFE/TRAEGER.HTM", "neue Hilfe");
        // From EXEC/TRAEGER two steps up is TROV-WIN, so the second line names the DATA/VERSION
        // that really exists. Obeying it would delete that file and be noticed.
        put(pack + "/TROV-WIN/EXEC/TRAEGER/FILELIST.DEF", "<PROG>\\OLD.DLL\n<PROG>\\..\\..\\DATA\\VERSION\n<DATA>\\UNVOLLST");
        return pack;
    }
};

} // namespace test_install

TEST(NachzugInstall, ProgramPatchReplacesFilesAndWritesVersions) {
    test_install::Install in;
    // The installed 4a equals VMAX, so the upper limit is inclusive. VMIN is written with a blank
    // instead of an equals sign, which must not make the patch fail.
    std::string pack = in.program_pack("HOME=TRAEGER\nVMIN 3a\nVMAX=4a\nVNEW=4b\n");
    ASSERT_EQ(Install_Unpacked_Patch(in.ctx, pack), 0);
    EXPECT_EQ(trov_read_file(in.prog + "/TRAEGER.EXE"), "neues Programm");
    EXPECT_EQ(trov_read_file(in.prog + "/NEU.DLL"), "neue Bibliothek");
    EXPECT_EQ(trov_read_file(in.prog + "/HILFE/TRAEGER.HTM"), "neue Hilfe");
    EXPECT_NE(access((in.prog + "/OLD.DLL").c_str(), F_OK), 0); // the file list removed it
    // The file list is an instruction to the installer and must not end up among the installed
    // files.
    EXPECT_NE(access((in.prog + "/FILELIST.DEF").c_str(), F_OK), 0);
    // The line that climbs out of its root and the last line without line
    // end are ignored.
    EXPECT_EQ(trov_read_file(in.ctx.trovwin + "/DATA/VERSION"), "QVE - Version: 2.05\nerstinstalliert\n");
    std::string version = trov_read_file(in.prog + "/VERSION");
    EXPECT_EQ(version.rfind("R7-TRAEGER 5/2004\naktualisiert am ", 0), 0u) << version;
    EXPECT_NE(version.find(" nach <4b>\n"), std::string::npos) << version;
    std::vector<std::string> t;
    ASSERT_EQ(Read_Prog_Id(in.prog + "/PROG.ID", t), 3);
    EXPECT_EQ(t[0], "Buero Muster 0815");
    EXPECT_EQ(t[1], "R7-TRAEGER:5/2004-4b");
    long long total = 0;
    // The sum includes VERSION with the line just added, so the installer has to fix the text of
    // VERSION before it works out PROG.ID. With a stale sum the next patch would meet a program
    // folder that looks changed by hand.
    for (const char* f : {"TRAEGER.EXE", "NEU.DLL", "VERSION"}) total += trov_read_file(in.prog + "/" + f).size();
    EXPECT_EQ(t[2], std::to_string(total));
    // No backups or new files stay behind.
    for (const auto& [path, what] : test_install::snapshot(in.ctx.trovwin))
        EXPECT_EQ(path.find(".~nachzug-"), std::string::npos) << path;
    // The installed program is now 4b: a second run of the same patch is
    // refused by VMAX and changes nothing.
    auto before = test_install::snapshot(in.ctx.trovwin);
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 18);
    EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before);
}

TEST(NachzugInstall, ChecksRefuseAndCopyNothing) {
    struct Case {
        const char* what;
        std::string build, options;
        int want;
        bool hand_added = false;
    };
    // Builds compare by number first and then by letter: 2c is below 3a, and 4a is above 3z
    // although z is the later letter. The two bad HOME lines and the file added by hand share code
    // 15.
    const Case cases[] = {
        {"VMIN 3a on 2c", "2c", "VMIN=3a\n", 17},
        {"VMAX below installed", "4a", "VMAX=3z\n", 18},
        {"VQVE above the system", "4a", "VQVE=2.10\n", 12},
        {"hand-added file", "4a", "VMIN=3a\n", 15, true},
        {"HOME outside EXEC", "4a", "HOME=../DATA\n", 15},
        {"HOME missing", "4a", "HOME=GIBTSNICHT\n", 15},
    };
    for (const auto& c : cases) {
        test_install::Install in(c.build);
        std::string pack = in.program_pack(c.options);
        // One extra byte in the program folder is enough, because the sum in PROG.ID no longer
        // matches. The file is written before the snapshot and so belongs to the state that must
        // survive.
        if (c.hand_added) test_install::put(in.prog + "/VON_HAND.TXT", "x");
        auto before = test_install::snapshot(in.ctx.trovwin);
        EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), c.want) << c.what;
        EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before) << c.what;
    }
    // Release of another month: 16; no options.def: 11.
    test_install::Install in;
    std::string pack = in.program_pack("");
    Write_Prog_Id(pack + "/PROG.ID", {"R7-TRAEGER:6/2004"});
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 16);
    unlink((pack + "/options.def").c_str());
    // The wrong month is still in place, so 11 shows that a missing options.def is found before
    // the releases are compared.
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 11);
}

TEST(NachzugInstall, SystemPatch) {
    test_install::Install in;
    std::string pack = in.download + "/pack";
    // Without HOME and with NQVE this is a system patch. The text after the number is not part of
    // the version: 2.10 is read as 2100, and VERSION gets 2.10 alone.
    test_install::put(pack + "/options.def", "NQVE=2.10 Systempatch\nVQVE=2.00\n");
    test_install::put(pack + "/TROV-WIN/EXEC/QVEDESK", "neuer Schreibtisch");
    ASSERT_EQ(Install_Unpacked_Patch(in.ctx, pack), 0);
    EXPECT_EQ(Read_System_Prog_Id(in.ctx.trovwin), 2100);
    std::string v = trov_read_file(in.ctx.trovwin + "/DATA/VERSION");
    EXPECT_EQ(v.rfind("QVE - Version: 2.10\naktualisiert am ", 0), 0u) << v;
    EXPECT_EQ(trov_read_file(in.ctx.exec + "/QVEDESK"), "neuer Schreibtisch");
    // Now the system is newer than a 2.08 patch, and older than one needing 3.0.
    test_install::put(pack + "/options.def", "NQVE=2.08\n");
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 13);
    test_install::put(pack + "/options.def", "NQVE=3.10\nVQVE=3.0\n");
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 12);
    unlink((in.ctx.exec + "/PROG.ID").c_str());
    // The options still ask for 3.0, which would give 12. The 14 shows that the system's PROG.ID
    // must be readable before any version is compared.
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 14);
}

TEST(NachzugInstall, FailedCopyPutsEverythingBack) {
    test_install::Install in;
    std::string pack = in.program_pack("VNEW=4b\n");
    // The last file of the patch meets a folder in its way: everything
    // copied before it must go back.
    test_install::put(pack + "/TROV-WIN/EXEC/TRAEGER/ZZZ/INNEN", "x");
    // In the installation INNEN is a folder with something in it, while the patch brings a file of
    // that name. A file cannot be renamed over a folder, so the copy fails at this point.
    test_install::make_dirs(in.prog + "/ZZZ/INNEN/belegt");
    auto before = test_install::snapshot(in.ctx.trovwin);
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack), 19);
    EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before);
    // Root is not held back by permission bits, so under root the read-only folder would not make
    // the copy fail.
    if (geteuid() != 0) {
        // A read-only program folder.
        test_install::Install ro;
        std::string p2 = ro.program_pack("VNEW=4b\n");
        chmod((ro.prog + "/HILFE").c_str(), 0555);
        auto b2 = test_install::snapshot(ro.ctx.trovwin);
        EXPECT_EQ(Install_Unpacked_Patch(ro.ctx, p2), 19);
        EXPECT_TRUE(test_install::snapshot(ro.ctx.trovwin) == b2);
    }
}

TEST(NachzugInstall, ArchivesWithEscapingEntriesAreRefused) {
    test_install::Install in;
    std::string work = in.dir / "bau";
    test_install::make_dirs(work);
    // A zip archive (7za reads it as well) whose entries climb out,
    // written by hand: "../x", "/abs", "C:x".
    const char* py = "import zipfile,sys\n"
                     "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                     "for name in sys.argv[2:]:\n"
                     "    z.writestr(name,'boese')\n"
                     "z.close()\n";
    test_install::put(work + "/mk.py", py);
    int n = 0;
    // Four ways out of the pack folder: a step up, an absolute path, a drive letter, and a path
    // that goes down once and up twice. Each archive also holds a harmless options.def, so the
    // refusal can only come from the bad name.
    for (const char* bad : {"../boese.txt", "/tmp/boese-nachzug.txt", "C:boese.txt", "a/../../boese.txt"}) {
        std::string name = "bad" + std::to_string(n++) + ".exe";
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({"python3", work + "/mk.py", in.download + "/" + name, "options.def", bad}, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0);
        // Taken of the whole top folder and after the archive was written there, so that anything
        // unpacked into Download shows as well.
        auto before = test_install::snapshot(in.ctx.trovtop);
        EXPECT_EQ(Unpack_Patch(in.download, name, in.ctx.exec), 2) << bad;
        EXPECT_TRUE(test_install::snapshot(in.ctx.trovtop) == before) << bad;
    }
    EXPECT_NE(access("/tmp/boese-nachzug.txt", F_OK), 0);
    // A symbolic link stored in a 7z archive.
    test_install::put(work + "/link/options.def", "x");
    ASSERT_EQ(symlink("/etc/passwd", (work + "/link/passwd").c_str()), 0);
    // With -snl 7za stores the link itself; otherwise it would pack the content of the link's
    // target and there would be no link to refuse.
    ASSERT_EQ(test_install::run_7za(work + "/link", {"a", "-snl", in.download + "/link.exe", "options.def", "passwd"}), 0);
    EXPECT_EQ(Unpack_Patch(in.download, "link.exe", in.ctx.exec), 2);
    EXPECT_NE(access((in.download + "/pack").c_str(), F_OK), 0);
    // A good archive unpacks with its paths; a pack folder left over: 1.
    test_install::put(work + "/gut/options.def", "VNEW=4b\n");
    test_install::put(work + "/gut/TROV-WIN/EXEC/TRAEGER/A.DLL", "a");
    ASSERT_EQ(test_install::run_7za(work + "/gut", {"a", in.download + "/gut.exe", "options.def", "TROV-WIN"}), 0);
    EXPECT_EQ(Unpack_Patch(in.download, "gut.exe", in.ctx.exec), 0);
    EXPECT_EQ(trov_read_file(in.download + "/pack/TROV-WIN/EXEC/TRAEGER/A.DLL"), "a");
    EXPECT_EQ(Unpack_Patch(in.download, "gut.exe", in.ctx.exec), 1);
    // After a successful unpacking the pack folder belongs to the caller. Until it is cleared, the
    // next Unpack_Patch returns 1.
    Clear_Pack_Folder(in.download);
    EXPECT_NE(access((in.download + "/pack").c_str(), F_OK), 0);
}

TEST(NachzugInstall, DownloadFolderMustBeOurs) {
    TempDir dir("nzdl");
    std::string top = dir / "TOP";
    mkdir(top.c_str(), 0755);
    std::string d = Prepare_Download_Folder(top);
    ASSERT_EQ(d, top + "/Download");
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    rmdir(d.c_str());
    // The link leads to an existing folder of the test's own, so being a link is the only ground
    // for refusal. An empty string is the refusal.
    ASSERT_EQ(symlink(dir.path().c_str(), d.c_str()), 0);
    EXPECT_EQ(Prepare_Download_Folder(top), "");
    unlink(d.c_str());
    trov_write_file(d, "datei");
    EXPECT_EQ(Prepare_Download_Folder(top), "");
}

// The patches from the server, each bound to its entry of the signed list:
// the signature covers the patch's name, program, release, from-build and
// target with its bytes.
TEST(NachzugInstall, SignedPatchFromTheServer) {
    test_install::Install in;
    std::string seed, pub;
    ASSERT_TRUE(plat_ed25519_keygen(seed, pub));
    in.ctx.public_key = pub;
    std::string www = in.dir / "www";
    std::string patches = www + "/main/download/patches";
    Write_Test_Patch_List(www, "R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    // The name follows from the list entry: 5/2004 becomes 5_2004, then comes the from-build 3a of
    // the last column and the target 4b. The list has to be written first, because signing goes
    // through it to find the patch.
    const std::string name = "R7-TRAEGER-5_2004-3a-4b.exe";
    ASSERT_EQ(Make_Signed_Test_Patch(www, in.dir / "bau", name, "TRAEGER", "R7-TRAEGER:5/2004", "4b",
                                     {{"EXEC/TRAEGER/TRAEGER.EXE", "neues Programm"}}, seed),
              "");
    const std::string sig = trov_read_file(patches + "/" + name + ".sig");
    const std::string archive = trov_read_file(patches + "/" + name);
    // Another validly signed patch of the same program (4b to 4c), made
    // from its own list entry.
    std::string www2 = in.dir / "www2";
    Write_Test_Patch_List(www2, "R7-TRAEGER TRAEGER 5/2004-4c 1.0.0 4b\n");
    const std::string other = "R7-TRAEGER-5_2004-4b-4c.exe";
    ASSERT_EQ(Make_Signed_Test_Patch(www2, in.dir / "bau2", other, "TRAEGER", "R7-TRAEGER:5/2004", "4c",
                                     {{"EXEC/TRAEGER/TRAEGER.EXE", "fremdes Programm"}}, seed),
              "");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);

    std::string bytes_only;
    ASSERT_TRUE(plat_ed25519_sign(archive, seed, bytes_only));
    std::string wrong = sig;
    // One flipped bit keeps the length, so the signature fails on its value and not on its size.
    wrong[0] ^= 0x40;
    struct Case {
        const char* what;
        std::string file, sig; // what the server holds under the name ("" sig: none)
        int want;
    };
    // The row that succeeds must stay last. It raises the installation to 4b, while the rows
    // before it need the untouched 4a.
    const Case cases[] = {
        {"missing", archive, "", 4},
        {"wrong", archive, wrong, 4},
        {"over the bytes alone", archive, bytes_only, 4},
        {"another signed patch under this name",
         trov_read_file(www2 + "/main/download/patches/" + other),
         trov_read_file(www2 + "/main/download/patches/" + other + ".sig"), 4},
        {"right", archive, sig, 0},
    };
    for (const auto& c : cases) {
        trov_write_file(patches + "/" + name, c.file);
        unlink((patches + "/" + name + ".sig").c_str());
        if (!c.sig.empty()) trov_write_file(patches + "/" + name + ".sig", c.sig);
        auto before = test_install::snapshot(in.ctx.trovwin);
        std::vector<PATCH_LIST_ENTRY> entries;
        // The list is read afresh for each row because Install_Patch writes stage and error into
        // the entry. The order matters: parse, compare with the installation, then make the names.
        ASSERT_TRUE(Read_Patch_List_Text(trov_read_file(www + "/main/download/nachzug.lst"), entries));
        Compare_Entries(entries, in.ctx.trovwin);
        std::vector<PATCH_ENTRY> list;
        Make_Patch_Names(entries, list);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(list[0].file, name);
        std::vector<int> stages;
        auto on_stage = [](void* u, const PATCH_ENTRY& p) { static_cast<std::vector<int>*>(u)->push_back(p.stage); };
        // The last argument is true only for "right", the one label that begins with r, and there
        // the downloaded file must be gone afterwards. A new label beginning with r would switch
        // it on too.
        int r = Install_Patch(in.ctx, srv.server(), in.download, list[0], on_stage, nullptr, &stages, c.what[0] == 'r');
        EXPECT_EQ(r, c.want) << c.what;
        EXPECT_EQ(list[0].error, c.want) << c.what;
        EXPECT_EQ(stages.back(), 5) << c.what;
        EXPECT_NE(access((in.download + "/pack").c_str(), F_OK), 0) << c.what;
        if (c.want) {
            EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before) << c.what;
            // A bad signature leads from stage 1 straight to 5; the stages between are not
            // reported, so nothing was unpacked or copied.
            EXPECT_EQ(stages, (std::vector<int>{1, 5})) << c.what;
        } else {
            EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5}));
            EXPECT_EQ(trov_read_file(in.prog + "/TRAEGER.EXE"), "neues Programm");
            EXPECT_NE(access((in.download + "/" + name).c_str(), F_OK), 0); // deleted after installation
        }
    }
    // An entry not bound to a signed list is never installed; a download
    // that fails: error 3.
    std::vector<PATCH_ENTRY> list;
    ASSERT_TRUE(Add_Patch_Entry(name, list));
    // The server still holds the archive with its right signature from the last row, so the 4
    // comes from the missing bond to the list alone.
    EXPECT_EQ(Install_Patch(in.ctx, srv.server(), in.download, list[0], nullptr, nullptr, nullptr, false), 4);
    list.clear();
    ASSERT_TRUE(Add_Patch_Entry("R7-TRAEGER-5_2004-4b-4c.exe", list));
    // This patch exists only in www2, which is not served. The entry is not bound either, so 3
    // instead of 4 shows that the download comes first.
    EXPECT_EQ(Install_Patch(in.ctx, srv.server(), in.download, list[0], nullptr, nullptr, nullptr, false), 3);
}

// The content of an unpacked patch against its bound entry, and a target
// below the installed build, which is refused whatever VMAX says.
TEST(NachzugInstall, BoundEntryAndOlderTargetsAreRefused) {
    struct Case {
        const char* what;
        std::string installed, options, program;
        int month, target, want;
    };
    const int b4b = Build_Value(4, 'b'), b4a = Build_Value(4, 'a'), b4c = Build_Value(4, 'c');
    // The pack itself is always R7-TRAEGER 5/2004, so the rows vary the bound entry against it. A
    // mismatch gives 20, a target below the installed build 21; with 4c installed, a target of 4c
    // is still accepted.
    const Case cases[] = {
        {"as bound", "4a", "VNEW=4b\n", "R7-TRAEGER", 5, b4b, 0},
        {"another program", "4a", "VNEW=4b\n", "R7-PELK", 5, b4b, 20},
        {"another release", "4a", "VNEW=4b\n", "R7-TRAEGER", 6, b4b, 20},
        {"VNEW not the target", "4a", "VNEW=4c\n", "R7-TRAEGER", 5, b4b, 20},
        {"older, no VMAX", "4c", "VNEW=4b\n", "R7-TRAEGER", 5, b4b, 21},
        {"older, VMAX allows it", "4c", "VMAX=9z\nVNEW=4b\n", "R7-TRAEGER", 5, b4b, 21},
        {"older without VNEW", "4c", "", "R7-TRAEGER", 5, b4a, 21},
        {"same build again", "4c", "VNEW=4c\n", "R7-TRAEGER", 5, b4c, 0},
    };
    for (const auto& c : cases) {
        test_install::Install in(c.installed);
        std::string pack = in.program_pack(c.options);
        PATCH_ENTRY bound;
        bound.bound = true;
        // The name stays the same even in the row whose target is 4c, and that row installs. The
        // fields below are what the pack is checked against.
        bound.file = "R7-TRAEGER-5_2004-3a-4b.exe";
        bound.program = c.program;
        bound.month = c.month;
        bound.year = 2004;
        bound.to_value = c.target;
        auto before = test_install::snapshot(in.ctx.trovwin);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack, &bound), c.want) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.want) {
            EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before) << c.what;
        }
        if (c.want == 21) {
            // The search begins after the umlaut, so it holds whichever encoding the output gives
            // that letter.
            EXPECT_NE(out.find("lter als die installierte Version"), std::string::npos) << out;
        }
    }
    // 0x84 is the a-umlaut in the DOS code pages. The escape ends by itself because l is no hex
    // digit; before a letter from a to f the string would have to be split.
    EXPECT_STREQ(Patch_Error_Text(21), "Der Patch ist \x84lter als die installierte Version");
    // A system patch must bring the version its entry names.
    test_install::Install in;
    std::string pack = in.download + "/pack";
    test_install::put(pack + "/options.def", "NQVE=2.10\nVQVE=2.00\n");
    PATCH_ENTRY sys;
    sys.bound = sys.system = true;
    sys.program = "QVE";
    sys.to_value = 2080;
    // NQVE=2.10 reads as 2100 and the entry says 2080, hence 20. The refusal must leave the pack
    // usable, as the next call installs the same folder.
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack, &sys), 20);
    sys.to_value = 2100;
    EXPECT_EQ(Install_Unpacked_Patch(in.ctx, pack, &sys), 0);
}

// One 7za, the installation's own, lists and extracts; without it nothing
// is unpacked, even with a 7za on PATH.
TEST(NachzugInstall, TheInstallationsOwn7zaListsAndExtracts) {
    test_install::Install in;
    std::string work = in.dir / "gut";
    test_install::put(work + "/options.def", "VNEW=4b\n");
    ASSERT_EQ(test_install::run_7za(work, {"a", in.download + "/gut.exe", "options.def"}), 0);
    const std::string log = in.dir / "7za.log";
    // The entry is a link to /usr/bin/7za. It has to go before the script is written, or the write
    // would follow the link to the system's own program.
    unlink((in.ctx.exec + "/7za").c_str());
    test_install::put(in.ctx.exec + "/7za", "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexec /usr/bin/7za \"$@\"\n");
    chmod((in.ctx.exec + "/7za").c_str(), 0755);
    EXPECT_EQ(Unpack_Patch(in.download, "gut.exe", in.ctx.exec), 0);
    EXPECT_EQ(trov_read_file(log), "l\nx\n"); // the listing that was checked, then the extraction
    Clear_Pack_Folder(in.download);
    unlink((in.ctx.exec + "/7za").c_str());
    EXPECT_EQ(Unpack_Patch(in.download, "gut.exe", in.ctx.exec), 2);
    EXPECT_NE(access((in.download + "/pack").c_str(), F_OK), 0);
}

// The installer stopped after each number of replacements in turn (a
// child process killed in the middle of the patch); the next start rolls
// the journal back, and the tree is byte for byte as before.
TEST(NachzugInstall, AnInterruptedInstallationIsRolledBackAtTheNextStart) {
    int total = -1;
    // Each pass stops the child one replacement later on a fresh installation. The loop ends at
    // the first pass in which the child runs through, and total is set there.
    for (int halt = 1; halt < 40 && total < 0; ++halt) {
        SCOPED_TRACE("nach " + std::to_string(halt) + " Dateien");
        test_install::Install in;
        std::string pack = in.program_pack("VMIN=3a\nVNEW=4b\n");
        // The folder NEU does not exist before, so the rollback must remove the folder as well as
        // the file.
        test_install::put(pack + "/TROV-WIN/EXEC/TRAEGER/NEU/TIEF.DAT", "neu und tief");
        auto before = test_install::snapshot(in.ctx.trovwin);
        // Output still buffered would be copied into the child by fork and could appear twice.
        fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so only the child's copy of the variable changes and the
            // recovery in the parent runs unhindered.
            Nachzug_Halt_After = halt;
            // _exit ends the child without returning into the test, so the destructor of the
            // temporary folder does not run there and the parent finds the tree as it was left.
            _exit(Install_Unpacked_Patch(in.ctx, pack) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string journal = in.ctx.trovtop + "/Nachzug.jnl";
        if (WIFEXITED(status)) {
            // More stops than replacements: the patch went in whole.
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_NE(access(journal.c_str(), F_OK), 0);
            EXPECT_EQ(trov_read_file(in.prog + "/TRAEGER.EXE"), "neues Programm");
            std::string patch;
            EXPECT_EQ(Nachzug_Recover(in.ctx.trovtop, in.ctx.trovwin, &patch), NACHZUG_RECOVER_NONE);
            // A pass that runs through at halt 7 means that 6 replacements were made.
            total = halt - 1;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(access(journal.c_str(), F_OK), 0);
        EXPECT_FALSE(test_install::snapshot(in.ctx.trovwin) == before); // half old, half new
        // An installer that still holds the journal is left alone.
        {
            int held = open(journal.c_str(), O_RDONLY);
            ASSERT_GE(held, 0);
            // A flock belongs to the opened file, not to the process, so this second descriptor
            // stands in for another installer even though the recovery runs in the same process.
            // It must be closed before the real recovery below.
            ASSERT_EQ(flock(held, LOCK_EX), 0);
            std::string patch;
            EXPECT_EQ(Nachzug_Recover(in.ctx.trovtop, in.ctx.trovwin, &patch), NACHZUG_RECOVER_BUSY);
            close(held);
        }
        std::string patch;
        EXPECT_EQ(Nachzug_Recover(in.ctx.trovtop, in.ctx.trovwin, &patch), NACHZUG_RECOVER_ROLLED_BACK);
        EXPECT_EQ(patch, "pack");
        EXPECT_TRUE(test_install::snapshot(in.ctx.trovwin) == before);
        EXPECT_NE(access(journal.c_str(), F_OK), 0);
        const auto lines = Nachzug_Recovery_Lines(NACHZUG_RECOVER_ROLLED_BACK, patch);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Eine unterbrochene Patch-Installation");
    }
    // Every cut was tried: the patch replaces, adds and deletes files and
    // writes both version files.
    EXPECT_GE(total, 6);
}
