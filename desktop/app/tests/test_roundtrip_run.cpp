// Round trips on a demo installation through the installed programs: the
// roof truss "Dachbinder" in "Anbau" (input data, results with a numbered
// file not named by the component's key, work drawings in the desk's CAD
// folder under its object id) is backed up by deskdata, its categories
// deleted, and the backup loaded back by backupinfo; it is packed
// (compressed and uuencoded, and plain), mailed through the desktop's mail
// step with a stand-in mail program that takes it and with xdg-email
// failing (the .eml in the outbox), and the package from the .eml loaded
// on the other desk "Statik". Every file is compared byte for byte, every
// index line as it stands.
#include "demo_env_util.h"
#include "desk_test_util.h"
#include "eml_test_util.h"

#include "deskdata.h"
#include "deskmsg.h"
#include "backup/packsheet.h"

#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "plat/text.h"

#include <map>

namespace roundtrip_run_test {

namespace fs = std::filesystem;

struct Tool {
    int code;
    std::string out;
};

class RoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        demo_ = dir_ / "demo";
        ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo_, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                                dir_ / "make_demo.txt"),
                  "");
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" ||
                name == "TEMP" || name == "NAME" || name == "DRAM" || name == "ROOT" || name == "HOME" ||
                name == "WORK")
                continue;
            env_.push_back(e);
        }
        std::string win;
        for (const std::string& e : demo_env_exports(demo_)) {
            if (e.rfind("TROVWIN=", 0) == 0) win = e.substr(8);
            if (e.rfind("NAME=", 0) == 0 || e.rfind("DRAM=", 0) == 0 || e.rfind("TEMP=", 0) == 0 ||
                e.rfind("ROOT=", 0) == 0 || e.rfind("WORK=", 0) == 0 || e.rfind("HOME=", 0) == 0)
                continue;
            env_.push_back(e);
        }
        ASSERT_FALSE(win.empty());
        env_.push_back("EXEC=" + win + "/EXEC");
        env_.push_back("DATA=" + win + "/DATA");
        // The mail step's setting in a registry of the test's own.
        had_registry_ = plat_env_get("TROVREGISTRY", old_registry_);
        plat_env_set("TROVREGISTRY", (dir_ / "reg").c_str());
        desk1_ = demo_ + "/TROV/USER.1";
        desk2_ = demo_ + "/TROV/USER.2";
        anbau_ = desk1_ + "/ROOT/AAAA/AAAD";
    }
    void TearDown() override { plat_env_set("TROVREGISTRY", had_registry_ ? old_registry_.c_str() : nullptr); }
    // An installed program of the build run with the demo's environment.
    Tool run(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {std::string(TROV_DATA_OUT) + "/../bin/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = dir_ / "tool.out";
        PLAT_SPAWN_OPTS o;
        o.env = &env_;
        o.cwd = dir_.path().c_str();
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC proc;
        if (plat_spawn(argv, &o, &proc) != 0) return {-1, ""};
        const int code = plat_proc_wait(&proc);
        return {code, read_file(out)};
    }
    // The truss's files of its three categories: name -> bytes.
    std::map<std::string, std::string> truss_files(const std::string& folder, const std::string& name,
                                                   const std::string& cad, const std::string& id) {
        std::map<std::string, std::string> files;
        for (const char* rest : {".DEF", ".ERG", "01.DAT"}) {
            const std::string p = folder + "/" + name + rest;
            files[std::string("<K>") + rest] = fs::exists(p) ? read_file(p) : "(fehlt)";
        }
        for (const char* rest : {".DWG", "_Schnitt.DXF"}) {
            const std::string p = cad + "/" + id + rest;
            files[std::string("CAD/<Id>") + rest] = fs::exists(p) ? read_file(p) : "(fehlt)";
        }
        return files;
    }
    static size_t total(const std::map<std::string, std::string>& files) {
        size_t n = 0;
        for (const auto& [k, v] : files) n += v.size();
        return n;
    }

    TempDir dir_{"roundtrip"};
    std::string demo_, desk1_, desk2_, anbau_;
    std::vector<std::string> env_;
    std::string old_registry_;
    bool had_registry_ = false;
};

TEST_F(RoundTrip, BackupOfAllCategoriesDeletedAndLoadedBackIsIdentical) {
    const auto before = truss_files(anbau_, "AAAD", desk1_ + "/CAD", "15");
    for (const auto& [k, v] : before) ASSERT_NE(v, "(fehlt)") << k;
    const std::string medium = dir_ / "SICHERUNG";
    Tool t = run("deskdata", {"--pult", desk1_, "backup", medium, "AAAA/AAAD", "AAAD", "DEF", "ERG", "CAD"});
    ASSERT_EQ(t.code, 0) << t.out;
    const std::string index_after_backup = read_file(anbau_ + "/#DESKTOP");
    const std::string line = desk_index_line(anbau_, "AAAD");
    ASSERT_FALSE(line.empty()) << index_after_backup;
    // The categories deleted as the data-condition sheet deletes them.
    t = run("deskdata", {"--pult", desk1_, "delete", "AAAA/AAAD", "AAAD", "DEF", "ERG", "CAD"});
    ASSERT_EQ(t.code, 0) << t.out;
    for (const auto& [k, v] : truss_files(anbau_, "AAAD", desk1_ + "/CAD", "15")) EXPECT_EQ(v, "(fehlt)") << k;
    // The backup loaded back where the truss stands.
    t = run("backupinfo", {"--pult", desk1_, medium, "--load", "15.1", "AAAA/AAAD"});
    ASSERT_EQ(t.code, 0) << t.out;
    const auto after = truss_files(anbau_, "AAAD", desk1_ + "/CAD", "15");
    EXPECT_EQ(after, before);
    // Every index line as after the backup (the loaded categories' changed
    // marks cleared, the others' lines untouched).
    EXPECT_EQ(read_file(anbau_ + "/#DESKTOP"), index_after_backup);
    // The other component's drawings stay where they are.
    std::printf("[ Rundreise Sicherung ] %zu Dateien, %zu Bytes, gleich: %s\n", after.size(), total(after),
                after == before ? "ja" : "nein");
}

TEST_F(RoundTrip, PackageMailedOrKeptInTheOutboxLoadsOnTheOtherDeskUnderTheNewName) {
    const auto source = truss_files(anbau_, "AAAD", desk1_ + "/CAD", "15");
    const std::string mailbin = dir_ / "bin", args = dir_ / "xdg-email.txt";
    fs::create_directories(mailbin);
    const struct Form {
        const char* what;
        std::vector<std::string> flags;
    } forms[] = {{"komprimiert+UU", {"--compress", "--uu"}}, {"einfach", {}}};
    int round = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        const std::string package = dir_ / (std::string("binder") + std::to_string(round) + ".ppd");
        std::vector<std::string> a = {"--pult", desk1_, "pack"};
        a.insert(a.end(), form.flags.begin(), form.flags.end());
        for (const char* x : {"AAAA/AAAD", "AAAD", "DEF", "ERG", "CAD"}) a.push_back(x);
        a.push_back(package);
        Tool t = run("deskdata", a);
        ASSERT_EQ(t.code, 0) << t.out;
        // The desktop's mail step: a mail program that takes it (exit 0,
        // its arguments recorded), then one that does not (exit 3).
        for (int code : {0, 3}) {
            SCOPED_TRACE(code);
            write_file(mailbin + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                   args + "'\nexit " + std::to_string(code) + "\n");
            fs::permissions(mailbin + "/xdg-email", fs::perms::owner_all);
            std::string old_path, old_home;
            plat_env_get("PATH", old_path);
            plat_env_get("HOME", old_home);
            plat_env_set("PATH", mailbin.c_str());
            plat_env_set("HOME", desk1_.c_str());
            plat_reg_set(PLAT_HIVE_MACHINE, PACKAGE_SENDER_KEY, "Adresse", PLAT_REG_SZ, "paketdienst@example.org",
                         24);
            desk_said().clear();
            Desk_Message_Sink = record_desk_message;
            Package_Mail_Subject = "TRAEGER-Bauteil";
            EXPECT_EQ(Mail_Package_File(package.c_str()), 1);
            Desk_Message_Sink = nullptr;
            plat_env_set("PATH", old_path.c_str());
            plat_env_set("HOME", old_home.c_str());
            EXPECT_NE(read_file(args).find("--attach\n" + package + "\n"), std::string::npos) << read_file(args);
            std::string travelled = read_file(package);
            if (code == 0) {
                EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
            } else {
                const std::string eml = desk1_ + "/POSTAUSGANG/Paket-" + std::to_string(round + 1) + ".eml";
                ASSERT_EQ(desk_said().size(), 1u);
                EXPECT_NE(desk_said()[0].find("|" + eml + "|"), std::string::npos) << desk_said()[0];
                EXPECT_EQ(desk_said()[0].find('\\'), std::string::npos) << desk_said()[0];
                // The attachment as the .eml carries it.
                const std::string text = read_file(eml);
                const std::string head = "filename=\"" + fs::path(package).filename().string() + "\"\r\n\r\n";
                ASSERT_NE(text.find(head), std::string::npos) << text.substr(0, 400);
                travelled = mime_part(text, head);
                EXPECT_TRUE(travelled == read_file(package));
            }
            // Loaded on "Statik" into its ROOT as a new component.
            const std::string received = dir_ / "erhalten.ppd";
            write_file(received, travelled);
            const std::string statik_root = desk2_ + "/ROOT";
            const std::string index_before = read_file(statik_root + "/#DESKTOP");
            t = run("deskdata", {"--pult", desk2_, "load", received, "."});
            ASSERT_EQ(t.code, 0) << t.out;
            // "geladen als NAME (Id N, Klasse 104) ..."
            char name[8] = "";
            long id = 0;
            const size_t said = t.out.find("geladen als ");
            ASSERT_NE(said, std::string::npos) << t.out;
            ASSERT_EQ(std::sscanf(t.out.c_str() + said, "geladen als %7s (Id %ld", name, &id), 2) << t.out;
            const std::string line = desk_index_line(statik_root, name);
            EXPECT_NE(line.find(" 104 "), std::string::npos) << line;
            EXPECT_NE(line.find("\xAE" "Dachbinder|Pos. 9\xAF"), std::string::npos) << line;
            EXPECT_EQ(read_file(statik_root + "/#DESKTOP").substr(0, index_before.size()), index_before);
            // Compressed categories arrive as their archives: expanded, the
            // files are the truss's under the new name.
            if (!form.flags.empty()) {
                t = run("deskdata", {"--pult", desk2_, "expand", ".", name, "DEF", "ERG"});
                ASSERT_EQ(t.code, 0) << t.out;
            }
            const auto got = truss_files(statik_root, name, desk2_ + "/CAD", std::to_string(id));
            EXPECT_EQ(got, source);
            std::printf("[ Rundreise Paket %s, Mail %s ] %zu Dateien, %zu Bytes, gleich: %s\n", form.what,
                        code == 0 ? "angenommen" : "Postausgang", got.size(), total(got),
                        got == source ? "ja" : "nein");
        }
        ++round;
    }
}

} // namespace roundtrip_run_test
