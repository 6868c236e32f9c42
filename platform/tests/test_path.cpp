// Path module: drive table, mapping of system paths onto a real tree with
// case-insensitive lookup, normalising, confinement of outside names.
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A temporary tree (unique per test, tests run in parallel) and the drive
// table pointed at it; the previous TROVDRIVES comes back afterwards.
class PathTree : public ::testing::Test {
protected:
    std::string root; // UTF-8, no trailing '/'
    std::string saved;
    bool had_saved = false;

    void SetUp() override {
        std::string tmpl = plat_env_str("TMPDIR", "/tmp");
        if (tmpl.empty()) tmpl = "/tmp";
        tmpl += "/trovpath-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(::realpath(tmpl.c_str(), real), nullptr);
        root = real;
        had_saved = plat_env_get("TROVDRIVES", saved);
        set_drives("C:=" + plat_utf8_to_cp850(root));
    }
    void TearDown() override {
        plat_env_set("TROVDRIVES", had_saved ? saved.c_str() : nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void set_drives(const std::string& cp850) {
        ASSERT_EQ(plat_env_set("TROVDRIVES", cp850.c_str()), 0);
    }
    // Creates a file (and its folders) below root; `rel` is UTF-8.
    void make_file(const std::string& rel, const std::string& content = "x") {
        fs::path p = fs::path(root) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << content;
    }
    void make_dir(const std::string& rel) { fs::create_directories(fs::path(root) / rel); }
    std::string read(const std::string& native) {
        std::ifstream in(native);
        std::string s;
        std::getline(in, s);
        return s;
    }
    std::string map(std::string_view sys) {
        std::string out, why;
        int rc = plat_path_to_native(sys, out, &why);
        EXPECT_EQ(rc, PLAT_PATH_OK) << sys << ": " << why;
        return out;
    }
};

TEST_F(PathTree, SystemPathsMapOntoTheRealSpelling) {
    make_file("trov/exec/font3.bff", "font");
    make_file("änderung/Liste.txt", "liste");
    make_dir("trov/Daten");

    struct Case {
        std::string sys; // CP850
        std::string want; // below root, UTF-8
    };
    const Case cases[] = {
        {"C:\\TROV\\EXEC\\FONT3.BFF", "/trov/exec/font3.bff"},
        {"c:/trov/Exec\\font3.BFF", "/trov/exec/font3.bff"},
        {"C:\\\\TROV//EXEC\\.\\FONT3.BFF", "/trov/exec/font3.bff"},
        {"C:\\TROV\\DATEN\\..\\EXEC\\FONT3.BFF", "/trov/exec/font3.bff"},
        {"C:TROV\\EXEC\\FONT3.BFF", "/trov/exec/font3.bff"},
        // ".." never climbs above the drive's root
        {"C:\\..\\..\\TROV\\EXEC\\FONT3.BFF", "/trov/exec/font3.bff"},
        {"C:..\\..\\TROV\\EXEC\\FONT3.BFF", "/trov/exec/font3.bff"},
        // CP850 names find UTF-8 names on disk, Latin-1 letters fold
        {CP850("C:\\ÄNDERUNG\\LISTE.TXT"), "/änderung/Liste.txt"},
        {CP850("C:\\änderung\\liste.txt"), "/änderung/Liste.txt"},
        // a new file keeps its spelling, in a folder found without case
        {"C:\\TROV\\EXEC\\NEU.DAT", "/trov/exec/NEU.DAT"},
        {"C:\\Trov\\daten\\Neu.Dat", "/trov/Daten/Neu.Dat"},
        // a missing middle folder and all after it stay as written
        {"C:\\TROV\\FEHLT\\EXEC\\FONT3.BFF", "/trov/FEHLT/EXEC/FONT3.BFF"},
        // the drive's root itself
        {"C:\\", ""},
        {"C:", ""},
    };
    for (const Case& c : cases) {
        std::string want = root + c.want;
        EXPECT_EQ(map(c.sys), want) << c.sys;
    }
    EXPECT_EQ(read(map("C:\\TROV\\EXEC\\FONT3.BFF")), "font");
    EXPECT_EQ(read(plat_native(CP850("C:\\ÄNDERUNG\\LISTE.TXT"))), "liste");

    // A Linux path from the root passes through, with the same lookup.
    EXPECT_EQ(map(plat_utf8_to_cp850(root) + "/TROV/EXEC/FONT3.BFF"),
              root + "/trov/exec/font3.bff");
}

TEST_F(PathTree, ExactNameWinsOverOtherSpellings) {
    make_file("Mix.txt", "upper");
    make_file("mix.txt", "lower");
    make_file("Dir/a.txt", "A");
    make_file("dir/b.txt", "B");

    EXPECT_EQ(map("C:\\Mix.txt"), root + "/Mix.txt");
    EXPECT_EQ(map("C:\\mix.txt"), root + "/mix.txt");
    // "MIX.TXT" matches both; the choice does not depend on directory order
    EXPECT_EQ(map("C:\\MIX.TXT"), root + "/Mix.txt");
    // each component prefers its exact spelling, then looks further
    EXPECT_EQ(map("C:\\dir\\B.TXT"), root + "/dir/b.txt");
    EXPECT_EQ(map("C:\\Dir\\A.TXT"), root + "/Dir/a.txt");
    // "DIR" matches both folders: the one holding the rest wins, and for a
    // new file the first spelling in byte order
    EXPECT_EQ(map("C:\\DIR\\B.TXT"), root + "/dir/b.txt");
    EXPECT_EQ(map("C:\\DIR\\A.TXT"), root + "/Dir/a.txt");
    EXPECT_EQ(map("C:\\DIR\\NEU.TXT"), root + "/Dir/NEU.TXT");
}

TEST_F(PathTree, RelativePathsStayRelative) {
    make_file("trov/exec/font3.bff");
    char old[PATH_MAX];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir((root + "/trov").c_str()), 0);
    std::string a = map("EXEC\\FONT3.BFF");
    std::string b = map("..\\TROV\\EXEC\\..\\EXEC\\FONT3.BFF");
    std::string c = map(".");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(a, "exec/font3.bff");
    EXPECT_EQ(b, "../trov/exec/font3.bff");
    EXPECT_EQ(c, ".");
}

TEST_F(PathTree, UnknownDriveIsAnErrorNamingTheLetter) {
    std::string out = "unchanged", why;
    EXPECT_EQ(plat_path_to_native("Q:\\TROV\\X.DAT", out, &why), PLAT_PATH_BAD_DRIVE);
    EXPECT_EQ(why, "Unbekanntes Laufwerk Q:");
    EXPECT_EQ(plat_path_to_native("q:x", out, &why), PLAT_PATH_BAD_DRIVE);
    EXPECT_EQ(why, "Unbekanntes Laufwerk Q:");
    EXPECT_EQ(plat_path_to_native("", out, &why), PLAT_PATH_EMPTY);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(out, "unchanged");
    // the convenience form falls back to the input, turned
    EXPECT_EQ(plat_native(CP850("Q:\\ÄRGER\\x")), "Q:/ÄRGER/x");
}

TEST_F(PathTree, DriveTableFromTheVariable) {
    make_file("änderung/Font.txt", "umlaut root");
    set_drives(CP850(" C:=/ ; N:=/srv/trov/,net,label=ÜBUNG;d:=") + plat_utf8_to_cp850(root) +
               CP850("/änderung;X:=;bad;Y=/y"));

    PLAT_DRIVE d;
    ASSERT_TRUE(plat_drive_lookup('n', &d));
    EXPECT_EQ(d.letter, 'N');
    EXPECT_EQ(d.root, "/srv/trov");
    EXPECT_TRUE(d.network);
    EXPECT_EQ(d.label, CP850("ÜBUNG"));
    ASSERT_TRUE(plat_drive_lookup('C', &d));
    EXPECT_EQ(d.root, "/");
    EXPECT_FALSE(d.network);
    EXPECT_TRUE(d.label.empty());
    // the root comes from CP850 in the variable and is UTF-8 on disk
    ASSERT_TRUE(plat_drive_lookup('D', &d));
    EXPECT_EQ(d.root, root + "/änderung");
    EXPECT_EQ(map("D:\\FONT.TXT"), root + "/änderung/Font.txt");
    // entries without a folder or without "L:=" do not count
    EXPECT_FALSE(plat_drive_lookup('X', &d));
    EXPECT_FALSE(plat_drive_lookup('Y', &d));
    EXPECT_FALSE(plat_drive_lookup('B', &d));

    // longest root wins, and only at a component boundary
    struct Case {
        const char* native;
        char drive; // 0: none
    };
    const Case owners[] = {
        {"/srv/trov/x/y", 'N'}, {"/srv/trov", 'N'},   {"/srv/trovx", 'C'},
        {"/home/a", 'C'},       {"/srv/trov/../x", 'C'}, {"relative/x", 0},
    };
    for (const Case& c : owners) {
        PLAT_DRIVE o{};
        bool found = plat_drive_of_native(c.native, &o);
        EXPECT_EQ(found, c.drive != 0) << c.native;
        if (found) {
            EXPECT_EQ(o.letter, c.drive) << c.native;
        }
    }

    // a later value of the variable takes effect at once; an empty one is
    // the default table
    set_drives("E:=/e");
    EXPECT_FALSE(plat_drive_lookup('C', &d));
    EXPECT_TRUE(plat_drive_lookup('E', &d));
    plat_env_unset("TROVDRIVES");
    ASSERT_TRUE(plat_drive_lookup('C', &d));
    EXPECT_EQ(d.root, "/");
    EXPECT_FALSE(plat_drive_lookup('E', &d));
    std::string out;
    EXPECT_EQ(plat_path_to_native("E:\\x", out), PLAT_PATH_BAD_DRIVE);
}

TEST_F(PathTree, FindNocaseAndBackToSystemPaths) {
    make_file("Größe/Wert.DAT");
    std::string out;
    EXPECT_FALSE(plat_path_find_nocase(root + "/GRÖSSE/wert.dat", out));
    EXPECT_TRUE(plat_path_find_nocase(root + "/gRÖßE/wert.dat", out));
    EXPECT_EQ(out, root + "/Größe/Wert.DAT");
    EXPECT_TRUE(plat_path_find_nocase(root + "/x/../GRÖßE/./WERT.dat", out));
    EXPECT_EQ(out, root + "/Größe/Wert.DAT");
    EXPECT_FALSE(plat_path_find_nocase(root + "/größe/fehlt/wert.dat", out));
    EXPECT_EQ(out, root + "/Größe/fehlt/wert.dat");

    // Linux path to system path and back
    std::string sys = plat_path_from_native(root + "/Größe/Wert.DAT");
    EXPECT_EQ(sys, plat_utf8_to_cp850(root) + CP850("/Größe/Wert.DAT"));
    EXPECT_EQ(map(sys), root + "/Größe/Wert.DAT");
}

TEST(PathNames, EqualWithoutCase) {
    struct Case {
        const char* a; // UTF-8
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"FONT3.BFF", "font3.bff", true},
        {"ÄNDERUNG", "änderung", true},
        {"ÀÉÎÕÜÝÞ", "àéîõüýþ", true},
        {"Größe", "GRÖßE", true},
        {"Straße", "STRASSE", false},
        {"×", "÷", false}, // U+D7 and U+F7 are no letter pair
        {"a", "ab", false},
        {"ab", "a", false},
        {"", "", true},
        {"[", "{", false}, // ASCII 0x5B/0x7B differ by 0x20 but are no letters
        {"\xC4", "\xE4", false}, // stray Latin-1 bytes compare exactly
        {"\xC4", "\xC4", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_name_equal_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(PathNormalize, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {".", "."},
        {"a", "a"},
        {"a\\b/c", "a/b/c"},
        {"a//b\\\\c/", "a/b/c"},
        {"./a/./b/.", "a/b"},
        {"a/../b", "b"},
        {"a/..", "."},
        {"a\\b\\..\\..\\..\\c", "../c"},
        {"../../a", "../../a"},
        {"..\\a\\..\\..\\b", "../../b"},
        {"/", "/"},
        {"\\", "/"},
        {"/..", "/"},
        {"/a/../../b", "/b"},
        {"\\\\server\\share\\x", "/server/share/x"},
        {"C:\\TROV\\EXEC\\", "C:/TROV/EXEC"},
        {"C:\\TROV\\..\\..\\X", "C:/X"},
        {"c:/", "c:/"},
        {"C:", "C:"},
        {"C:a\\..\\b", "C:b"},
        {"C:..\\b", "C:../b"},
        {"a:b", "a:b"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat_path_normalize(c.in), c.out) << c.in;

    EXPECT_TRUE(plat_path_is_absolute("C:\\X"));
    EXPECT_TRUE(plat_path_is_absolute("c:x"));
    EXPECT_TRUE(plat_path_is_absolute("/x"));
    EXPECT_TRUE(plat_path_is_absolute("\\x"));
    EXPECT_FALSE(plat_path_is_absolute("x\\y"));
    EXPECT_FALSE(plat_path_is_absolute(""));
    EXPECT_FALSE(plat_path_is_absolute("1:x"));
}

TEST(PathInside, NamesFromOutsideStayInTheirFolder) {
    struct Case {
        std::string name;
        bool inside;
    };
    const Case cases[] = {
        {"a.txt", true},
        {"a\\b\\c.txt", true},
        {"a/b\\c.txt", true},
        {"a\\..\\b", true},
        {"./a/./b", true},
        {"a/b/../../c", true},
        {"..\\x", false},
        {"../x", false},
        {"..", false},
        {"a\\..\\..\\x", false},
        {"a/b/../../../x", false},
        {"a/../../dir/x", false}, // climbs out and back in
        {"/etc/passwd", false},
        {"\\x", false},
        {"\\\\server\\share\\x", false},
        {"C:\\x", false},
        {"c:x", false},
        {"", false},
        {".", false},
        {"a/..", false},
        {std::string("a\0/../../x", 10), false},
    };
    const std::string folder = "/base/dir";
    for (const Case& c : cases) {
        EXPECT_EQ(plat_path_inside(folder, c.name), c.inside) << c.name;
        std::string out = "unchanged";
        int rc = plat_path_join_inside(folder, c.name, out);
        EXPECT_EQ(rc, c.inside ? PLAT_PATH_OK : PLAT_PATH_OUTSIDE) << c.name;
        if (c.inside) {
            EXPECT_EQ(out.rfind(folder + "/", 0), 0u) << out;
            EXPECT_EQ(out.find(".."), std::string::npos) << out;
            EXPECT_EQ(out.find('\\'), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "unchanged") << c.name;
        }
    }
    std::string out;
    ASSERT_EQ(plat_path_join_inside("/base/dir/", "a\\..\\b\\c.txt", out), PLAT_PATH_OK);
    EXPECT_EQ(out, "/base/dir/b/c.txt");
    ASSERT_EQ(plat_path_join_inside("C:\\TROV\\TEMP", "x\\y.dat", out), PLAT_PATH_OK);
    EXPECT_EQ(out, "C:/TROV/TEMP/x/y.dat");
    ASSERT_EQ(plat_path_join_inside("", "x/y", out), PLAT_PATH_OK);
    EXPECT_EQ(out, "x/y");
}

} // namespace
