// Help viewer: name rules, map keys, the Qt and HTML help routes with
// logging stand-ins for the viewer programs, and the state file.
#include "qvedatapath.h"
#include "qvehelp.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <plat/env.h>
#include <plat/text.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/help/";

// Saves a variable and puts it back.
struct EnvGuard {
    std::string name, old;
    bool had;
    explicit EnvGuard(const char* n) : name(n) { had = plat_env_get(n, old); }
    ~EnvGuard() {
        if (had) plat_env_set(name.c_str(), old.c_str());
        else plat_env_unset(name.c_str());
    }
};

// A program that logs its arguments, one a line, into logs/<name>.log and
// ends with the given code.
void stand_in(const std::string& path, const std::string& logs, const std::string& name, int code = 0) {
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << logs << "/" << name
                        << ".tmp'\nmv '" << logs << "/" << name << ".tmp' '" << logs << "/" << name << ".log'\nexit "
                        << code << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// The start of a compiled HTML help file.
const char kHtmlHelpHead[] = "ITSF\x03\0\0\0";

// An installation tree (ZEDAZUR) and an EXEC folder with stand-ins for the
// viewer programs, and a desktop of its own: home and XDG folders in which
// only what a test registers is known (a text editor for plain text is
// always there, as on most machines).
struct HelpSite {
    std::string dir, root, exec, logs, apps, config, desktop_bin;
    EnvGuard g1{"ZEDAZUR"}, g2{"EXEC"}, g3{"LOCALAPPDATA"};
    std::vector<std::unique_ptr<EnvGuard>> desktop_env;
    std::vector<std::string> defaults; // lines of mimeapps.list's default group
    HelpSite() {
        char tmpl[] = "/tmp/trov-help-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        root = dir + "/root";
        exec = dir + "/exec";
        logs = dir + "/logs";
        apps = dir + "/data/applications";
        config = dir + "/config";
        desktop_bin = dir + "/desktop-bin";
        for (const std::string& d : {root + "/WINHELP", exec, logs, apps, config, desktop_bin, dir + "/sysdata",
                                     dir + "/sysconfig"})
            fs::create_directories(d);
        for (const char* prog : {"Hilfeleser", "Hilfsblick", "hh"}) stand_in(exec + "/" + prog, logs, prog);
        plat_env_set("ZEDAZUR", root.c_str());
        plat_env_set("EXEC", exec.c_str());
        plat_env_unset("LOCALAPPDATA");

        const std::pair<const char*, std::string> own[] = {
            {"HOME", dir},
            {"TROVUSERHOME", dir},
            {"XDG_DATA_HOME", dir + "/data"},
            {"XDG_DATA_DIRS", dir + "/sysdata"},
            {"XDG_CONFIG_HOME", config},
            {"XDG_CONFIG_DIRS", dir + "/sysconfig"},
        };
        for (const auto& [name, value] : own) {
            desktop_env.push_back(std::make_unique<EnvGuard>(name));
            plat_env_set(name, value.c_str());
        }
        // No desktop's own association lists.
        desktop_env.push_back(std::make_unique<EnvGuard>("XDG_CURRENT_DESKTOP"));
        plat_env_unset("XDG_CURRENT_DESKTOP");
        viewer("editor", "text/plain");
    }
    ~HelpSite() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    void help_set(const std::string& name, const char* ext, const std::string& map_fixture) {
        std::ofstream(root + "/WINHELP/" + name + ext, std::ios::binary)
            << (std::string(ext) == ".CHM" ? std::string(kHtmlHelpHead, sizeof kHtmlHelpHead - 1) : "")
            << "compiled help";
        if (!map_fixture.empty()) fs::copy_file(kFixtures + map_fixture, root + "/WINHELP/" + name + ".HH");
    }
    // A desktop viewer: a stand-in program named after it, its desktop
    // entry, and the entry as the default for the type.
    void viewer(const std::string& name, const std::string& mime, int code = 0, bool terminal = false) {
        const std::string prog = desktop_bin + "/" + name;
        stand_in(prog, logs, name, code);
        std::ofstream(apps + "/" + name + ".desktop") << "[Desktop Entry]\nType=Application\nName=" << name
                                                       << "\nExec=" << prog << " %f\nMimeType=" << mime << ";\n"
                                                       << (terminal ? "Terminal=true\n" : "");
        defaults.push_back(mime + "=" + name + ".desktop");
        std::ofstream list(config + "/mimeapps.list");
        list << "[Default Applications]\n";
        for (const std::string& d : defaults) list << d << "\n";
    }
    // The arguments a stand-in got; empty when it was not started within a
    // few seconds.
    std::vector<std::string> args_of(const std::string& prog) {
        std::string p = logs + "/" + prog + ".log";
        for (int i = 0; i < 500 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> out;
        std::ifstream f(p);
        std::string line;
        while (std::getline(f, line)) out.push_back(line);
        fs::remove(p);
        return out;
    }
    bool started(const std::string& prog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return fs::exists(logs + "/" + prog + ".log");
    }
};

TEST(HelpNames, DerivedNamesPerPath) {
    struct Case {
        const char* path;
        const char* winhelp;
        const char* prefixed;
        const char* qve;
    } cases[] = {
        {"C:\\TROV-WIN\\DATA\\QVE_EXEC.HLP", "EXEC\\QVE\\WINHELP\\QVE_EXEC", "QVE_QVE_EXEC", "QVE_QVE_EXEC"},
        {"C:\\trov-win\\data\\QVE_EXEC.HLP", "EXEC\\QVE\\WINHELP\\QVE_EXEC", "QVE_QVE_EXEC", "QVE_QVE_EXEC"},
        // Only the WinHelp layout lets a WINHELP folder defer.
        {"C:\\TROV\\WINHELP\\st-ab.hlp", "EXEC\\TROV\\WINHELP\\st-ab", "WINHELP_st_ab", "QVE_st_ab"},
        {"D:\\Progs\\Stat-1\\b.hlp", "EXEC\\Stat-1\\WINHELP\\b", "Stat_1_b", "QVE_b"},
        {"D:\\Progs\\Stat-1\\\\b.hlp", "EXEC\\Stat-1\\WINHELP\\b", "Stat_1_b", "QVE_b"},
        {"C:\\DATA\\a.hlp", "EXEC\\QVE\\WINHELP\\a", "QVE_a", "QVE_a"},
        {"x.hlp", "EXEC\\HLP\\WINHELP\\x", "HLP_x", "QVE_x"},
        {"C:/Bau/DATA/Dach-2.qch", "EXEC\\Bau\\WINHELP\\Dach-2", "Bau_Dach_2", "QVE_Dach_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Hilfsblick_Winhelp_Path(c.path), c.winhelp);
        EXPECT_EQ(Hilfsblick_Prefixed_Name(c.path), c.prefixed);
        EXPECT_EQ(Hilfsblick_QVE_Name(c.path), c.qve);
    }
}

TEST(HelpNames, MapKeys) {
    struct Case {
        const char* key;
        const char* want;
    } cases[] = {
        {nullptr, "B_INDEX"},
        {"", "B_INDEX"},
        {" Stuetze", "B_INDEX"},
        {"INDEX#", "B_INDEX"},
        {"INDEX#2", "INDEX_2"},
        {"index#", "index_"},
        {CP850("Träger/Stütze"), "Tr_ger_St_tze"},
        {"Platte 3/Rand", "Platte_3_Rand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        EXPECT_EQ(Hilfsblick_Map_Key(c.key, "B"), c.want);
    }
}

TEST(HelpFiles, ListHoldsAtMost31Files) {
    Init_Hilfsblick("C:\\A", "f0.HLP");
    for (int i = 1; i <= 40; ++i) Append_Helpfile(("C:\\A\\f" + std::to_string(i) + ".HLP").c_str());
    EXPECT_EQ(Hilfsblick_File_Count(), 31);
    EXPECT_EQ(Hilfsblick_State_File(30), "C:\\A\\f30.HLP");
    EXPECT_EQ(Hilfsblick_State_File(0), "C:\\A\\f0.HLP");
    // A new start replaces the list.
    Init_Hilfsblick("C:\\B", "g.HLP");
    EXPECT_EQ(Hilfsblick_File_Count(), 1);
    EXPECT_EQ(Hilfsblick_State_File(0), "C:\\B\\g.HLP");
}

TEST(HelpShow, QtPagesFromTheMap) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    s.help_set("QVE_x", ".qch", "QVE_x.HH");
    const std::string qch = s.root + "/WINHELP/QVE_x.qch";
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "x.HLP");
    struct Case {
        const char* key;
        std::vector<std::string> args; // after the program name
    } cases[] = {
        {CP850("Träger/Stütze"), {qch, "page.htm#Tr_ger_St_tze"}},
        {"tr\x84GER st\x81TZE", {qch, "page.htm#tr_GER_st_TZE"}}, // names compared without case
        {"INDEX#", {qch, "start.htm#QVE_x_INDEX"}},
        {nullptr, {qch, "start.htm#QVE_x_INDEX"}},
        {"Ganz", {qch, "kapitel/seite.htm#oben"}},
        {"Anderes", {s.root + "/other.qch", "andere.htm"}},
        {"Ohne", {qch, "einfach.htm"}},
        {"Nackt", {qch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        EXPECT_EQ(Hilfsblick(c.key), 1);
        EXPECT_EQ(s.args_of("Hilfeleser"), c.args);
    }
}

TEST(HelpShow, UnsafeTargetsAndUnknownKeysGiveTheStartPage) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    s.help_set("QVE_x", ".qch", "QVE_x.HH");
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "x.HLP");
    for (const char* key : {"Flucht", "Wurzel", "Laufwerk", "Unbekannt"}) {
        SCOPED_TRACE(key);
        testing::internal::CaptureStdout();
        Hilfsblick(key);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("Hilfsblick: \"") + key + "\" nicht gefunden !!!\n");
        EXPECT_EQ(s.args_of("Hilfeleser"), std::vector<std::string>{s.root + "/WINHELP/QVE_x.qch"});
    }
}

TEST(HelpShow, NothingWithoutRootExecOrCompiledHelp) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "x.HLP");
    // No compiled help of the first file: the others are not searched.
    s.help_set("Bau_y", ".qch", "QVE_y.HH");
    Append_Helpfile("C:\\Bau\\DATA\\y.HLP");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Hilfsblick("Stuetze"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hilfsblick: \"Stuetze\" nicht gefunden !!!\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Hilfsblick(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(s.started("Hilfeleser"));

    s.help_set("QVE_x", ".qch", "QVE_x.HH");
    plat_env_unset("EXEC");
    EXPECT_EQ(Hilfsblick("Nackt"), 0);
    plat_env_set("EXEC", s.exec.c_str());
    plat_env_unset("ZEDAZUR");
    EXPECT_EQ(Hilfsblick("Nackt"), 0);
    EXPECT_FALSE(s.started("Hilfeleser"));
}

TEST(HelpShow, LaterFilesAndThe32ndFile) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    s.help_set("QVE_x", ".qch", "QVE_x.HH");
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "x.HLP");
    for (int i = 1; i <= 31; ++i) Append_Helpfile(("C:\\A\\DATA\\f" + std::to_string(i) + ".HLP").c_str());
    // Files without compiled help after the first are passed over; the
    // 31st file is searched, the 32nd was never taken.
    for (int i : {30, 31}) {
        std::string n = "A_f" + std::to_string(i);
        std::ofstream(s.root + "/WINHELP/" + n + ".qch") << "x";
        std::ofstream(s.root + "/WINHELP/" + n + ".HH") << "#define k" << i << " 0 seite" << i << "\n";
    }
    EXPECT_EQ(Hilfsblick("k30"), 1);
    EXPECT_EQ(s.args_of("Hilfeleser"),
              (std::vector<std::string>{s.root + "/WINHELP/A_f30.qch", "seite30.htm#k30"}));
    testing::internal::CaptureStdout();
    Hilfsblick("k31");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hilfsblick: \"k31\" nicht gefunden !!!\n");
    EXPECT_EQ(s.args_of("Hilfeleser"), std::vector<std::string>{s.root + "/WINHELP/QVE_x.qch"});
}

// Without a desktop viewer for compiled HTML help our hh shows the page,
// also when the desktop has a program for what the file's contents look
// like.
TEST(HelpShow, HtmlHelpThroughHh) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    s.help_set("QVE_y", ".CHM", "QVE_y.HH");
    const std::string chm = s.root + "/WINHELP/QVE_y.CHM";
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "y.HLP");
    struct Case {
        const char* key;
        std::string param;
    } cases[] = {
        {"Stuetze", chm + "::/stuetze.htm#Stuetze"},
        {"Roh", chm + "::/a/b.htm"},
        {"Leer", chm + "::/Leer.htm"},
        {"INDEX#", chm + "::/start.htm#QVE_y_INDEX"},
        {"Fehlt", chm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Hilfsblick(c.key), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(s.args_of("hh"), std::vector<std::string>{c.param});
    }
    EXPECT_FALSE(s.started("Hilfeleser"));
    EXPECT_FALSE(s.started("editor"));
}

// A help set found under the program folder's layout, so that a map line
// may name another help file beside it.
struct ChmBeside {
    std::string folder, chm;
    explicit ChmBeside(HelpSite& s) {
        folder = s.root + "/EXEC/QVE/WINHELP";
        chm = folder + "/y.CHM";
        fs::create_directories(folder);
        // Plain text inside: the name alone makes it compiled help.
        std::ofstream(chm) << "x";
        std::ofstream(folder + "/y.HH") << "#define Stuetze 0 stuetze\n"
                                           "#define Buch 0x10000 Buch.dat::/kap.htm\n"
                                           "#define Notiz 0x10000 Notiz.txt::/n.htm\n";
        std::ofstream(folder + "/Buch.dat", std::ios::binary)
            << std::string(kHtmlHelpHead, sizeof kHtmlHelpHead - 1) << "compiled help";
        std::ofstream(folder + "/Notiz.txt") << "nur Text";
        Init_Hilfsblick("C:\\TROV-WIN\\DATA", "y.HLP");
    }
};

// The desktop viewer registered for compiled HTML help (under either of its
// type names) gets the file alone; the type comes from the file's name or
// its signature, never from what the desktop makes of its contents. A file
// with neither goes to hh.
TEST(HelpShow, HtmlHelpThroughTheDesktopViewer) {
    for (const char* type : {"application/vnd.ms-htmlhelp", "application/x-chm"}) {
        SCOPED_TRACE(type);
        HelpSite s;
        ASSERT_FALSE(s.dir.empty());
        s.viewer("chmsicht", type);
        ChmBeside b(s);
        struct Case {
            const char* key;
            const char* viewer; // the program that must show it
            std::vector<std::string> args;
            const char* out; // standard output
        } cases[] = {
            {"Stuetze", "chmsicht", {b.chm}, ""},
            {"Fehlt", "chmsicht", {b.chm}, "Hilfsblick: \"Fehlt\" nicht gefunden !!!\n"},
            {"Buch", "chmsicht", {b.folder + "/Buch.dat"}, ""},
            {"Notiz", "hh", {b.folder + "/Notiz.txt::/n.htm"}, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            EXPECT_EQ(Hilfsblick(c.key), 1);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(s.args_of(c.viewer), c.args);
        }
        EXPECT_FALSE(s.started("hh"));
        EXPECT_FALSE(s.started("editor"));
    }
}

// A registered viewer that cannot open the file leaves the page to hh; the
// user is told nothing, the log (standard error) one line.
TEST(HelpShow, HtmlHelpFallsBackToHhWhenTheViewerFails) {
    struct Case {
        const char* what;
        int code;
        bool terminal;
        bool started; // the viewer program itself ran
    } cases[] = {
        {"viewer fails", 1, false, true},
        {"viewer wants a terminal", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpSite s;
        ASSERT_FALSE(s.dir.empty());
        s.viewer("chmsicht", "application/vnd.ms-htmlhelp", c.code, c.terminal);
        ChmBeside b(s);
        for (const char* key : {"Stuetze", "Buch"}) {
            SCOPED_TRACE(key);
            const std::string shown = key == std::string("Buch") ? b.folder + "/Buch.dat" : b.chm;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            EXPECT_EQ(Hilfsblick(key), 1);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "Hilfsblick: der Hilfe-Betrachter des Desktops kann \"" + shown +
                          "\" nicht öffnen, hh zeigt die Hilfe\n");
            EXPECT_EQ(s.args_of("hh"), std::vector<std::string>{shown + (key == std::string("Buch")
                                                                              ? "::/kap.htm"
                                                                              : "::/stuetze.htm#Stuetze")});
            if (c.started) EXPECT_EQ(s.args_of("chmsicht"), std::vector<std::string>{shown});
            else EXPECT_FALSE(s.started("chmsicht"));
        }
        EXPECT_FALSE(s.started("editor"));
    }
}

TEST(HelpShow, CloseHelpAsksTheViewerProgram) {
    HelpSite s;
    ASSERT_FALSE(s.dir.empty());
    QVECloseHelp();
    EXPECT_EQ(s.args_of("Hilfsblick"), std::vector<std::string>{"-x"});
    plat_env_unset("EXEC");
    QVECloseHelp();
    EXPECT_FALSE(s.started("Hilfsblick"));
}

// State file tests share one temporary folder each.
struct StateDir {
    std::string dir;
    StateDir() {
        char tmpl[] = "/tmp/trov-helpstate-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~StateDir() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

void clear_pictures() {
    for (auto& p : HELP_MASK_PICTURE) p = nullptr;
}

const char kState[] =
    "C:\\D1;C:\\D2\n"
    "3\n"
    "C:\\TROV-WIN\\DATA\n"
    "x.HLP\n"
    "C:\\A\\DATA\\f1.HLP\n"
    "C:\\A\\DATA\\f2.HLP\n"
    "2\n"
    "3 12 2 2\n"
    " 0xff 0xf0\n"
    " 0x1 0x0\n"
    "7 90 1 12\n"
    " 0x0 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9\n"
    " 0xa 0xc0\n";

TEST(HelpState, WritesReadsAndRoundTrips) {
    StateDir d;
    ASSERT_FALSE(d.dir.empty());
    Set_QVE_Data_Path("C:\\D1;C:\\D2");
    Init_Hilfsblick("C:\\TROV-WIN\\DATA", "x.HLP");
    Append_Helpfile("C:\\A\\DATA\\f1.HLP");
    Append_Helpfile("C:\\A\\DATA\\f2.HLP");
    clear_pictures();
    // Rows with padding (4 bytes per row for 12 pixels): the padding is not
    // written. A picture without bytes or of width 0 is left out.
    unsigned char a[] = {0xff, 0xf0, 0xee, 0xee, 0x01, 0x00, 0xee, 0xee};
    unsigned char b[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xc0};
    QVE_HELP_PICTURE pa{12, 2, 4, a}, pb{90, 1, 12, b}, none{8, 8, 1, nullptr}, flat{0, 3, 1, a};
    HELP_MASK_PICTURE[3] = &pa;
    HELP_MASK_PICTURE[7] = &pb;
    HELP_MASK_PICTURE[9] = &none;
    HELP_MASK_PICTURE[11] = &flat;
    const std::string f1 = d.dir + "/state1.txt", f2 = d.dir + "/state2.txt";
    ASSERT_EQ(QVEWriteHilfsblickState(f1.c_str()), 1);
    EXPECT_EQ(trov_read_file(f1), kState);

    Set_QVE_Data_Path("C:\\X");
    Init_Hilfsblick("C:\\Y", "z.HLP");
    clear_pictures();
    ASSERT_EQ(QVEReadHilfsblickState(f1.c_str()), 1);
    EXPECT_EQ(Hilfsblick_File_Count(), 3);
    EXPECT_EQ(Hilfsblick_State_File(0), "C:\\TROV-WIN\\DATA\\x.HLP");
    ASSERT_NE(HELP_MASK_PICTURE[3], nullptr);
    EXPECT_EQ(HELP_MASK_PICTURE[3]->bytes_per_row, 2);
    EXPECT_EQ(HELP_MASK_PICTURE[3]->bits[2], 0x01);
    ASSERT_NE(HELP_MASK_PICTURE[7], nullptr);
    EXPECT_EQ(HELP_MASK_PICTURE[7]->bits[11], 0xc0);
    EXPECT_EQ(HELP_MASK_PICTURE[9], nullptr);
    ASSERT_EQ(QVEWriteHilfsblickState(f2.c_str()), 1);
    EXPECT_EQ(trov_read_file(f2), trov_read_file(f1));

    // No help files and no pictures round-trip as well.
    Hilfsblick_State_Clear();
    clear_pictures();
    ASSERT_EQ(QVEWriteHilfsblickState(f1.c_str()), 1);
    EXPECT_EQ(trov_read_file(f1), "C:\\D1;C:\\D2\n0\n0\n");
    Init_Hilfsblick("C:\\Y", "z.HLP");
    ASSERT_EQ(QVEReadHilfsblickState(f1.c_str()), 1);
    EXPECT_EQ(Hilfsblick_File_Count(), 0);

    EXPECT_EQ(QVEWriteHilfsblickState((d.dir + "/no/such/folder/s.txt").c_str()), 0);
    EXPECT_EQ(QVEReadHilfsblickState((d.dir + "/missing.txt").c_str()), 0);
}

TEST(HelpState, DamagedFilesChangeNothing) {
    StateDir d;
    ASSERT_FALSE(d.dir.empty());
    const std::string good(kState);
    const char* cases[] = {
        "",
        "C:\\D\n",
        "C:\\D\nzwei\n",
        "C:\\D\n3\nC:\\TROV-WIN\\DATA\nx.HLP\nC:\\A\\f1.HLP\n",   // a file line missing
        "C:\\D\n0\n",                                         // picture count missing
        "C:\\D\n0\n1\n",                                      // picture missing
        "C:\\D\n0\n1\n100 8 1 1\n 0x1\n",                     // index outside the table
        "C:\\D\n0\n1\n5 0 1 1\n 0x1\n",                       // width 0
        "C:\\D\n0\n1\n5 17 1 2\n 0x1 0x2\n",                  // row too short for the width
        "C:\\D\n0\n1\n5 8 2 1\n 0x1\n",                       // bytes missing
        "C:\\D\n0\n1\n5 8 1 1\n 0x100\n",                     // not a byte
        "C:\\D\n0\n1\n5 8 1 1\n zz\n",                        // not a number
        "C:\\D\n0\n1\n5 100000 100000 12500\n",               // far too large
        "C:\\D\n0\n101\n",                                    // more pictures than the table
    };
    std::string cut = good.substr(0, good.size() - 6); // last row cut short
    std::vector<std::string> all(std::begin(cases), std::end(cases));
    all.push_back(cut);
    for (const std::string& text : all) {
        SCOPED_TRACE(text);
        Set_QVE_Data_Path("C:\\KEEP");
        Init_Hilfsblick("C:\\Keep", "k.HLP");
        Append_Helpfile("C:\\Keep\\k2.HLP");
        clear_pictures();
        unsigned char bits[1] = {0x80};
        QVE_HELP_PICTURE keep{1, 1, 1, bits};
        HELP_MASK_PICTURE[4] = &keep;
        const std::string f = d.dir + "/bad.txt";
        std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(QVEReadHilfsblickState(f.c_str()), 0);
        char dp[64];
        ASSERT_EQ(Get_QVE_Data_Path(dp, sizeof dp), 0);
        EXPECT_STREQ(dp, "C:\\KEEP");
        EXPECT_EQ(Hilfsblick_File_Count(), 2);
        EXPECT_EQ(Hilfsblick_State_File(1), "C:\\Keep\\k2.HLP");
        EXPECT_EQ(HELP_MASK_PICTURE[4], &keep);
        EXPECT_EQ(HELP_MASK_PICTURE[5], nullptr);
        HELP_MASK_PICTURE[4] = nullptr;
    }
}

} // namespace
