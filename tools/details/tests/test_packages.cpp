// Position packages without a screen: the package an export writes (plain
// and uuencoded, checked against sharutils' uudecode), the header judged
// for the preview, loading a package back as a new position, names and
// sizes from outside, cut packages, the export's folders and the mail.
#include "details_test_support.h"
#include "packages.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvepartlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

using namespace details_test;

namespace test_packages {

namespace fs = std::filesystem;

std::vector<std::string> shown_messages;
void record_message(const char* title, const char* const* lines) {
    std::string text = title ? title : "";
    for (; *lines; ++lines)
        text += std::string("|") + *lines;
    shown_messages.push_back(text);
}

bool any_message_has(const std::string& part) {
    for (const std::string& m : shown_messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

std::string fixture(const char* name) { return std::string(TROV_DETAILS_FIXTURES) + "/" + name; }

// A desk with the key ABCD, an installation of the program PROG (group 20,
// application 89, types 1 and 2) and the package service's settings.
class Packages : public ::testing::Test {
protected:
    TempDir dir{"details-pack"};
    std::string project = dir / "PROJ", temp = dir / "TEMP", home = dir / "home";
    EnvGuard exec_env{"EXEC", (dir / "EXEC").c_str()};
    EnvGuard temp_env{"TEMP", temp.c_str()};
    EnvGuard dram_env{"DRAM", (dir / "DRAM").c_str()};
    EnvGuard name_env{"NAME", "Statik 3"};
    EnvGuard obj_env{"TROVOBJ", (dir / "none.obj").c_str()};
    EnvGuard clock_env{"TROVCLOCK", "1780000000"}; // Do 28.05.2026 20:26 UTC
    EnvGuard tz_env{"TZ", "UTC"};
    EnvGuard reg_env{"TROVREGISTRY", (dir / "reg").c_str()};
    EnvGuard home_env{"HOME", home.c_str()};
    EnvGuard docs_env{"XDG_DOCUMENTS_DIR", (dir / "Dokumente").c_str()};
    EnvGuard desk_env{"XDG_DESKTOP_DIR", (dir / "Schreibtisch").c_str()};
    EnvGuard path_env{"PATH", "/nonexistent"};
    std::unique_ptr<CwdGuard> cwd;

    void SetUp() override {
        tzset();
        const std::string d = dir / "EXEC/PROG";
        put_file(d + "/APP0089.DEF", app_def(20));
        put_file(d + "/ICONS.DEF",
                 "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "Anschluss\xAF + 2 \xAE" "B\xAF \xAE" "B\xAF }");
        put_type(d, 1);
        put_type(d, 2);
        put_file(d + "/VERSION", "Version 4.2\r\nStand 05/2026\n");
        put_file(dir / "reg/user.ini", "[SOFTWARE\\trov-GmbH\\Paketdienst]\n\"Kennung\"=\"QVE-4711\"\n"
                                       "\"Organisation\"=\"Ingenieurb\xc3\xbcro Nord\"\n"
                                       "\"Adresse\"=\"paket@example.org\"\n");
        for (const std::string& f : {project, temp, home})
            fs::create_directories(f);
        cwd = std::make_unique<CwdGuard>(project);
        ASSERT_EQ(Scan_Verification_Types(), 1);
        Set_Component_Key("ABCD");
        shown_messages.clear();
        Details_Message_Hook = record_message;
    }
    void TearDown() override {
        Details_Message_Hook = nullptr;
        Forget_Position_Package();
        Free_Positions();
        Free_Verification_Types();
        Set_Component_Key("");
        cwd.reset();
        tzset();
    }

    // A position of type (20, 1) whose part holds an input file with both
    // line ends and a list.
    DETAIL_POSITION* stored_position() {
        DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 1), "12", "Stirnplatte Achse B", 1770000000);
        if (!p) return nullptr;
        trov_write_file("ABCD-.INP", "#WERTE\r\nM = 12.5\nV = 40\r\n");
        trov_write_file("ABCD-.KVL", "#CONTENTS Stirnplatte\n\xCE@ Nachweis\n");
        if (!Archive_Data_to_Lib(p)) return nullptr;
        Delete_Work_Files();
        return p;
    }

    // The files of the position's part, by name.
    std::map<std::string, std::string> part_files(DETAIL_POSITION* p) {
        std::map<std::string, std::string> files;
        Delete_Work_Files();
        if (!Extract_Data_from_Lib(p)) return files;
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename().string().rfind("ABCD-.", 0) == 0)
                files[e.path().filename().string()] = trov_read_file(e.path().string());
        Delete_Work_Files();
        return files;
    }

    static int run(const std::string& command) {
        const int st = std::system(("PATH=/usr/bin:/bin; " + command).c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    // The package as an export writes it (number, name, type of the
    // position), plain, in TEMP.
    std::string plain_package(DETAIL_POSITION* p) {
        EXPECT_EQ(Provide_Position_Files(p), 1);
        const std::string path = dir / "plain.ppd";
        EXPECT_EQ(Write_Position_Package(p->number, p->name, p->type, path.c_str()), 1);
        Delete_Work_Files();
        return path;
    }

    std::vector<std::string> project_files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(project))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// "nur Paketdatei erzeugen" into "Eigene Dateien": the name typed with an
// umlaut lands as UTF-8 on disk, the file is uuencoded, and sharutils'
// uudecode gives exactly the reviewed plain package; nothing stays behind.
TEST_F(Packages, ExportedFileDecodesToTheReviewedPackage) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    const std::string typed = Package_File_Name("Stirnplatte M\x81ller", 1);
    EXPECT_EQ(typed.size(), 99u);
    ASSERT_EQ(Export_Position_Package(p, 2, 2, typed.c_str(), ""), 1);
    const std::string ppd = dir / "Dokumente/Stirnplatte_M\xC3\xBCller.ppd";
    ASSERT_TRUE(fs::exists(ppd)) << testing::PrintToString(shown_messages);
    const std::string coded = trov_read_file(ppd);
    EXPECT_EQ(coded.rfind("\nbegin 666 QVE-Postpack\n", 0), 0u);
    EXPECT_NE(coded.find("\n`\nend\n"), std::string::npos);
    ASSERT_EQ(run("uudecode -o '" + (dir / "decoded.pck") + "' '" + ppd + "'"), 0);
    EXPECT_EQ(trov_read_file(dir / "decoded.pck"), trov_read_file(fixture("package_plain.pck")));
    // The work files and the working package are gone; the part is unchanged.
    EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
    EXPECT_FALSE(fs::exists(temp + "/DETLPACK.PCK"));
    EXPECT_TRUE(shown_messages.empty()) << testing::PrintToString(shown_messages);
}

// The package's header judged as the preview shows it.
TEST_F(Packages, HeaderIsJudgedForThePreview) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    const std::string good = trov_read_file(plain_package(p));
    auto with = [&](const std::string& from, const std::string& to) { return replace_all(good, from, to); };
    struct Case {
        const char* what;
        std::string content; // empty: no file
        int state;
    } cases[] = {
        {"no file", "", PACKAGE_UNREADABLE},
        {"no package", "Hallo\r\n", PACKAGE_FOREIGN},
        {"no SRV", with("SRV=DETAILS\r\n", ""), PACKAGE_NO_SERVICE},
        {"another SRV", with("SRV=DETAILS", "SRV=Annexpultor"), PACKAGE_OTHER_SERVICE},
        {"APP missing", with("APP=89\r\n", ""), PACKAGE_NO_TYPE_NUMBERS},
        {"INM no number", with("INM=1\r\n", "INM=x\r\n"), PACKAGE_NO_TYPE_NUMBERS},
        {"type not installed", with("INM=1\r\n", "INM=7\r\n"), PACKAGE_TYPE_MISSING},
        {"usable", good, PACKAGE_USABLE},
        // Application 96 is a member of 89's family.
        {"APP=96 for a type of 89", with("APP=89", "APP=96"), PACKAGE_USABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "case.ppd";
        fs::remove(path);
        if (!c.content.empty()) trov_write_file(path, c.content);
        const POSITION_PACKAGE_INFO info = Read_Position_Package_Info(path.c_str());
        EXPECT_EQ(info.state, c.state);
        if (c.state == PACKAGE_USABLE) {
            EXPECT_EQ(info.type, Find_Verification_Type(20, 1));
            EXPECT_EQ(info.num, "12   ");
            EXPECT_EQ(info.org, "Ingenieurb\x81ro Nord");
            EXPECT_EQ(info.id, "QVE-4711");
            EXPECT_EQ(info.dsk, "Statik 3");
            EXPECT_EQ(info.cvr_count, 2);
            EXPECT_EQ(info.cvr[1], "Stand 05/2026");
        }
    }
}

// A plain and a uuencoded package (and one of application 96) load as new
// positions of the package's type holding the package's files.
TEST_F(Packages, PlainAndUuencodedPackagesLoadAsNewPositions) {
    DETAIL_POSITION* source = stored_position();
    ASSERT_NE(source, nullptr);
    auto files = part_files(source);
    ASSERT_EQ(files.size(), 2u);
    const std::string plain = plain_package(source);
    // The package adds the project text.
    files["ABCD-.TXT"] = "12: Stirnplatte Achse B\r\n";
    trov_write_file(dir / "app96.ppd", replace_all(trov_read_file(plain), "APP=89", "APP=96"));
    ASSERT_EQ(run("cd '" + dir.path() + "' && uuencode plain.ppd QVE-Postpack > coded.txt"), 0);
    // uuencode writes "begin 644 QVE-Postpack"; the packages carry mode 666.
    trov_write_file(dir / "coded.ppd",
                    "Nachricht\r\n" + replace_all(trov_read_file(dir / "coded.txt"), "begin 644", "begin 666"));
    struct Case {
        const char* what;
        std::string path;
        int decoded;
    } cases[] = {{"plain", plain, 0}, {"uuencoded", dir / "coded.ppd", 1}, {"APP=96", dir / "app96.ppd", 0}};
    int made = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Decode_Details_Package(c.path.c_str()), c.decoded);
        const std::string shown = c.decoded ? temp + "/DETLPACK.PCK" : c.path;
        if (c.decoded) {
            EXPECT_EQ(trov_read_file(shown), trov_read_file(plain));
        }
        // The preview remembers the package (no area: slot -1 is ignored).
        ASSERT_EQ(Read_Position_Package(-1, shown.c_str()), PACKAGE_USABLE);
        EXPECT_EQ(Load_Package_Files(shown.c_str(), 1), 3);
        ++made;
        ASSERT_EQ(Count_Positions(), made);
        DETAIL_POSITION* p = Position_Tail;
        EXPECT_EQ(Selected_Position, p);
        EXPECT_EQ(p->type, Find_Verification_Type(20, 1));
        EXPECT_STREQ(p->number, "12   ");
        EXPECT_EQ(std::string(p->name), std::string(source->name));
        EXPECT_EQ(p->created, 1780000000);
        EXPECT_EQ(part_files(p), files);
        EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
    }
    EXPECT_TRUE(shown_messages.empty()) << testing::PrintToString(shown_messages);
    // Read again from the library: the new positions are there.
    ASSERT_EQ(Read_Positions_Library(), 4);
}

// Names and sizes come from outside: a name that would leave the project
// folder, a size beyond the file's end, a damaged block or a package cut
// before "***END***" load nothing at all, and create no position.
TEST_F(Packages, DamagedOrHostilePackagesCreateNothing) {
    DETAIL_POSITION* source = stored_position();
    ASSERT_NE(source, nullptr);
    const std::string good = trov_read_file(plain_package(source));
    const std::string first_block = "@----------\r\n-.INP 25\r\n@----------\r\n";
    ASSERT_NE(good.find(first_block), std::string::npos) << good;
    auto with = [&](const std::string& from, const std::string& to) { return replace_all(good, from, to); };
    const std::string end = "@----------\r\n***END***\r\n";
    struct Case {
        const char* what;
        std::string content;
        int result;
    } cases[] = {
        {"parent folders", with("-.INP 25", "-\\..\\..\\x 24"), PACKAGE_LOAD_BAD_NAME},
        {"slash", with("-.INP 25", "-/../x 24"), PACKAGE_LOAD_BAD_NAME},
        {"drive", with("-.INP 25", "-C:\\x 24"), PACKAGE_LOAD_BAD_NAME},
        {"no leading minus", with("-.INP 25", ".INP 24"), PACKAGE_LOAD_BAD_NAME},
        {"dots in the name", with("-.INP 25", "-..INP 24"), PACKAGE_LOAD_BAD_NAME},
        {"size beyond the end", with("-.INP 25", "-.INP 999999"), PACKAGE_LOAD_INCOMPLETE},
        {"negative size", with("-.INP 25", "-.INP -5"), PACKAGE_LOAD_INCOMPLETE},
        {"no size", with("-.INP 25", "-.INP"), PACKAGE_LOAD_INCOMPLETE},
        {"second line missing", with(first_block, "@----------\r\n-.INP 25\r\n"), PACKAGE_LOAD_INCOMPLETE},
        {"cut before the end", good.substr(0, good.size() - end.size()), PACKAGE_LOAD_INCOMPLETE},
        {"cut in a block", good.substr(0, good.find(first_block) + first_block.size() + 10), PACKAGE_LOAD_INCOMPLETE},
        {"no header end", with("END#\r\n", ""), PACKAGE_LOAD_INCOMPLETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown_messages.clear();
        const std::string path = dir / "bad.ppd";
        trov_write_file(path, c.content);
        ASSERT_EQ(Read_Position_Package(-1, path.c_str()), PACKAGE_USABLE);
        EXPECT_EQ(Load_Package_Files(path.c_str(), 1), c.result);
        EXPECT_EQ(Count_Positions(), 1);
        EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
        EXPECT_FALSE(fs::exists(dir / "x"));
        EXPECT_FALSE(fs::exists(dir / "PROJ/x"));
        // The working folder in TEMP is gone again.
        EXPECT_TRUE(fs::is_empty(temp));
        if (c.result == PACKAGE_LOAD_INCOMPLETE) EXPECT_TRUE(any_message_has("Die Paketdatei ist unvollst\x84ndig."));
        else EXPECT_TRUE(any_message_has("unzul\x84ssigen Dateinamen"));
    }
    // A package without file blocks creates no position either.
    const std::string header = good.substr(0, good.find("END#\r\n") + 6);
    trov_write_file(dir / "empty.ppd", header + end);
    ASSERT_EQ(Read_Position_Package(-1, (dir / "empty.ppd").c_str()), PACKAGE_USABLE);
    EXPECT_EQ(Load_Package_Files((dir / "empty.ppd").c_str(), 1), PACKAGE_LOAD_EMPTY);
    EXPECT_EQ(Count_Positions(), 1);
    // Old work files never join a loaded position.
    trov_write_file("ABCD-.ALT", "alt");
    trov_write_file(dir / "good.ppd", good);
    ASSERT_EQ(Read_Position_Package(-1, (dir / "good.ppd").c_str()), PACKAGE_USABLE);
    EXPECT_EQ(Load_Package_Files((dir / "good.ppd").c_str(), 1), 3);
    EXPECT_EQ(part_files(Position_Tail).count("ABCD-.ALT"), 0u);
}

TEST_F(Packages, PackageFileNamesFromOutside) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"-.INP", true},     {"-1.KVL", true},        {"-", true},           {"-M\x81ller.TXT", true},
                 {".INP", false},     {"", false},             {"-\\x", false},       {"-/x", false},
                 {"-C:x", false},     {"-..\\x", false},       {"-a..b", false},      {"-\x01x", false},
                 {"INP", false},      {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(Is_Package_File_Name(c.name), c.plain);
    }
}

// The export's places: a folder that does not exist leaves no file; the
// desktop folder is made when missing; a typed folder takes the file.
TEST_F(Packages, ExportPlaces) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    const std::string missing = dir / "fehlt";
    EXPECT_EQ(Export_Position_Package(p, 2, 3, "pos.ppd", (missing + "/").c_str()), 0);
    EXPECT_TRUE(any_message_has("Fehler|Das Verzeichnis|" + missing + "|existiert nicht!"))
        << testing::PrintToString(shown_messages);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(temp + "/DETLPACK.PCK"));
    EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
    shown_messages.clear();
    ASSERT_EQ(Export_Position_Package(p, 2, 1, "pos.ppd", ""), 1);
    EXPECT_TRUE(fs::exists(dir / "Schreibtisch/pos.ppd"));
    fs::create_directories(dir / "Ablage");
    ASSERT_EQ(Export_Position_Package(p, 2, 3, "pos*1.ppd", (dir / "Ablage\\").c_str()), 1);
    EXPECT_TRUE(fs::exists(dir / "Ablage/pos_1.ppd"));
    EXPECT_TRUE(shown_messages.empty()) << testing::PrintToString(shown_messages);
    // Names that are no file name are refused.
    for (const char* bad : {"", "   ", "..", "-x.ppd"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Export_Position_Package(p, 2, 3, bad, (dir / "Ablage").c_str()), 0);
    }
    EXPECT_EQ(fs::directory_iterator(dir / "Ablage") != fs::directory_iterator(), true);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Ablage"), fs::directory_iterator()), 1);
}

// Without a mail program the message lands in the outbox with the package
// attached and the subject "<program>-Position (<type>)".
TEST_F(Packages, MailWithoutAMailProgramLandsInTheOutbox) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(Export_Position_Package(p, 1, 1, Package_File_Name("Fu\xE1platte", 1).c_str(), ""), 1);
    EXPECT_EQ(std::string(Position_Mail_Subject()), "PROG-Position (Anschluss)");
    const std::string eml = trov_read_file(home + "/POSTAUSGANG/Paket-1.eml");
    ASSERT_FALSE(eml.empty()) << testing::PrintToString(shown_messages);
    EXPECT_NE(eml.find("Subject: PROG-Position (Anschluss)\r\n"), std::string::npos) << eml.substr(0, 400);
    EXPECT_NE(eml.find("paket@example.org"), std::string::npos);
    // The attachment is the uuencoded package under the typed name.
    EXPECT_NE(eml.find("Fu\xC3\x9F" "platte.ppd"), std::string::npos) << eml.substr(0, 800);
    EXPECT_TRUE(fs::exists(temp + "/Fu\xC3\x9F" "platte.ppd"));
    EXPECT_EQ(trov_read_file(temp + "/Fu\xC3\x9F" "platte.ppd").rfind("\nbegin 666 QVE-Postpack\n", 0), 0u);
    EXPECT_TRUE(any_message_has("POSTAUSGANG")) << testing::PrintToString(shown_messages);
}

// ---- Templates -------------------------------------------------------------------------

class Templates : public Packages {
protected:
    std::string store = dir / "DRAM/Templates/89/20_1";

    // The stand-in of the template chooser: records its arguments, names
    // the package it is given in %TEMP%\Template.89 and ends with the code.
    void chooser(const std::string& package, int code) {
        put_file(dir / "EXEC/Template.exe",
                 "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + (dir / "chooser.args") + "'\n" +
                     (package.empty() ? std::string() : "echo '" + package + "' > \"$TEMP/Template.89\"\n") +
                     "exit " + std::to_string(code) + "\n");
        fs::permissions(dir / "EXEC/Template.exe", fs::perms::owner_all);
    }
};

// The first template of a type gets number 1 and makes the folders; the
// package is plain, the type's icon lies beside it and the index record is
// the reviewed one.
TEST_F(Templates, FirstTemplateMakesTheStore) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    put_file(plat_native(std::string(p->type->data_directory) + "\\" + p->type->icon), "BM icon");
    ASSERT_FALSE(fs::exists(dir / "DRAM"));
    ASSERT_EQ(Save_Position_As_Template(p, "  Stirnplatte Vorlage  ", "Zeile eins\nZeile zwei"), 1);
    const std::string package = trov_read_file(store + "/1.ppd");
    EXPECT_EQ(package.rfind("QVE-PostPack V1\r\nSRV=DETAILS\r\n", 0), 0u);
    EXPECT_EQ(package.substr(package.find("END#")), trov_read_file(fixture("package_plain.pck")).substr(
                                                        trov_read_file(fixture("package_plain.pck")).find("END#")));
    EXPECT_EQ(trov_read_file(store + "/1.msk"), "BM icon");
    EXPECT_EQ(trov_read_file(store + "/index.89"), trov_read_file(fixture("template_index.89")));
    EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
    // The second appends its record and gets 2.
    ASSERT_EQ(Save_Position_As_Template(p, "Zweite", ""), 2);
    EXPECT_EQ(trov_read_file(store + "/index.89").rfind(trov_read_file(fixture("template_index.89")), 0), 0u);
    EXPECT_TRUE(fs::exists(store + "/2.ppd"));
}

// The next number: the first that no record names, searched again from the
// index's start after every hit.
TEST_F(Templates, NextNumberSkipsTheRecordedOnes) {
    struct Case {
        const char* what;
        std::vector<int> recorded; // empty and absent: no index at all
        bool index;
        int next;
    } cases[] = {
        {"no index", {}, false, 1}, {"1, 2, 4", {1, 2, 4}, true, 3}, {"only 2", {2}, true, 1},
        {"3, 2, 1 in that order", {3, 2, 1}, true, 4}, {"empty index", {}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "DRAM");
        if (c.index) {
            std::string index;
            for (int n : c.recorded)
                index += "\n" + std::to_string(n) + ".ppd\n\xAEV\xAF\nTXB1\n\xAEx\xAF\n";
            put_file(store + "/index.89", index);
        }
        EXPECT_EQ(Next_Template_Number(89, "20_1"), c.next);
        EXPECT_TRUE(fs::is_directory(store));
    }
    // A folder that cannot be made: 0, and nothing is saved.
    fs::remove_all(dir / "DRAM");
    put_file(dir / "DRAM/Templates/89", "a file in the way");
    EXPECT_EQ(Next_Template_Number(89, "20_1"), 0);
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Save_Position_As_Template(p, "V", "B"), 0);
    EXPECT_EQ(project_files(), (std::vector<std::string>{"ABCD#LIB"}));
    // An index that cannot be opened for appending: package without record.
    fs::remove_all(dir / "DRAM");
    fs::create_directories(store + "/index.89");
    EXPECT_EQ(Save_Position_As_Template(p, "V", "B"), 1);
    EXPECT_TRUE(fs::exists(store + "/1.ppd"));
    // Without DRAM nothing is saved.
    EnvGuard no_dram{"DRAM", nullptr};
    EXPECT_EQ(Next_Template_Number(89, "20_1"), 0);
}

// "Vorlage laden": the chooser gets the program path, application, program
// title, type path and "G_T"; the name comes from the chosen package's NAM=
// line, and the new position receives the template's files.
TEST_F(Templates, ChosenTemplateFillsTheNewPosition) {
    DETAIL_POSITION* p = stored_position();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(Save_Position_As_Template(p, "Vorlage", "Text"), 1);
    VERIFICATION_TYPE_NODE* type = p->type;
    char name[46];
    std::snprintf(name, sizeof name, "%-45s", "Anschluss");
    // The chooser ends with 0: nothing chosen, the name stays.
    chooser(store + "/1.ppd", 0);
    EXPECT_EQ(Template_Choice_For_Dialog(type, name), 0);
    EXPECT_EQ(std::string(name), std::string("Anschluss") + std::string(36, ' '));
    EXPECT_EQ(trov_read_file(dir / "chooser.args"), "89\n" + std::string(type->program_title) + "\nAnschluss\n20_1\n");
    // A choice, then the dialog is cancelled: the choice and its hand-off go.
    chooser(store + "/1.ppd", 1);
    ASSERT_EQ(Template_Choice_For_Dialog(type, name), 1);
    Forget_Template_Choice();
    EXPECT_FALSE(fs::exists(temp + "/Template.89"));
    EXPECT_EQ(Apply_Chosen_Template(p), 0);
    // A choice: the name from the package, the files into the new position.
    chooser(store + "/1.ppd", 1);
    ASSERT_EQ(Template_Choice_For_Dialog(type, name), 1);
    EXPECT_EQ(std::string(name), "Stirnplatte Achse B" + std::string(26, ' '));
    DETAIL_POSITION* made = Create_Position(type, "13", name, 1780000000);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(Apply_Chosen_Template(made), 1);
    EXPECT_FALSE(fs::exists(temp + "/Template.89"));
    auto want = part_files(p);
    want["ABCD-.TXT"] = "12: Stirnplatte Achse B\r\n";
    EXPECT_EQ(part_files(made), want);
    // Applied once only.
    EXPECT_EQ(Apply_Chosen_Template(made), 0);
    // A hand-off naming a template whose files would leave the folder.
    put_file(dir / "evil.ppd", replace_all(trov_read_file(store + "/1.ppd"), "-.INP 25", "-\\..\\x 25"));
    chooser(dir / "evil.ppd", 1);
    ASSERT_EQ(Template_Choice_For_Dialog(type, name), 1);
    DETAIL_POSITION* other = Create_Position(type, "14", name, 1780000000);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Apply_Chosen_Template(other), 0);
    EXPECT_TRUE(part_files(other).empty());
    EXPECT_FALSE(fs::exists(dir / "x"));
    // No hand-off file: the name stays.
    chooser("", 1);
    std::snprintf(name, sizeof name, "%-45s", "bleibt");
    EXPECT_EQ(Template_Choice_For_Dialog(type, name), 1);
    EXPECT_EQ(std::string(name), "bleibt" + std::string(39, ' '));
    EXPECT_EQ(Apply_Chosen_Template(other), 0);
}

} // namespace test_packages
