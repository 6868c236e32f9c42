// details headless as a user works it with packages and templates: the
// preview of the load sheet for each kind of file, loading a uuencoded
// package of application 96 into a type of 89, the template sheet cancelled
// and confirmed, and the export sheet writing into "Eigene Dateien".
#include "golden_png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_details_packages_program {

namespace fs = std::filesystem;

class PackageRun : public ::testing::Test {
protected:
    TempDir t{"details-packrun"};
    std::string exec = t / "exec", temp = t / "temp", work = t / "work";
    void SetUp() override {
        for (const std::string& d : {temp, work})
            fs::create_directories(d);
        fs::copy(TROV_DEMO_EXEC_DIR, exec, fs::copy_options::recursive);
        fs::copy(TROV_GEN_EXEC_DIR, exec, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(t / "reg");
        trov_write_file(t / "reg/user.ini", "[SOFTWARE\\trov-GmbH\\Paketdienst]\n\"Kennung\"=\"QVE-4711\"\n"
                                            "\"Organisation\"=\"Ingenieurb\xc3\xbcro Nord\"\n");
    }
    std::vector<std::string> env() const {
        return {"EXEC=" + exec,
                "TEMP=" + temp,
                "DATA=" + std::string(TROV_DATA_DIR),
                "DRAM=" + (t / "dram"),
                "HOME=" + t.path(),
                "XDG_DOCUMENTS_DIR=" + (t / "Dokumente"),
                "XDG_DESKTOP_DIR=" + (t / "Schreibtisch"),
                "TROVREGISTRY=" + (t / "reg"),
                "TROVDISPLAY=headless",
                "TROVCLOCK=1780000000",
                "TZ=UTC",
                "PATH=/usr/bin:/bin"};
    }
    int spawn(const std::vector<std::string>& argv, std::vector<std::string> e, std::string* out) {
        const std::string log = t / "out.txt";
        fs::remove(log); // the output file is appended to
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        o.cwd = work.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    int run(const std::string& script, std::string* out) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> e = env();
        e.push_back("TROVINPUT=" + (t / "in.txt"));
        return spawn({std::string(TROV_BIN_DIR) + "/details", "ABCD"}, e, out);
    }
    std::string list() {
        std::string out;
        spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "list", "ABCD"}, env(), &out);
        return out;
    }
    std::string shot(const char* name) const { return t / name; }
    static std::string golden(const char* name) { return std::string(TROV_DETAILS_FIXTURES) + "/" + name; }
};

std::string click(int x, int y) {
    return "+400 move " + std::to_string(x - 1) + " " + std::to_string(y - 1) + "\n+200 move " + std::to_string(x) +
           " " + std::to_string(y) + "\n+200 click left " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// Screen points (1024 x 768): "Paketdatei laden" (60, 20), "Position als
// Vorlage speichern" (251, 20), "Position in Paketdatei exportieren"
// (287, 20), "Ende" (1004, 20); the view choice (420, 23) with "alle
// Positionen" at (405, 70) and the first row of that list at (300, 90).
const std::string kEnd = click(1004, 20);
const std::string kFirstRowOfAll = click(420, 23) + click(405, 70) + click(300, 90);

// A package of the demo's steel program: application 96 for type 1, whose
// installed type has application 89.
std::string package(const std::string& header_change_from = "", const std::string& header_change_to = "") {
    std::string p = "QVE-PostPack V1\r\nSRV=DETAILS\r\nDAT=Mo 04.05.2026 (09:15)\r\n#ID=QVE-0815\r\n"
                    "ORG=Statikb\x81ro S\x81" "d\r\nDSK=Platz 2\r\nCLS=VSTAHLX\r\nCLN=Stirnplatte b\x81ndig\r\n"
                    "CVR=Version 7.1\r\nCVR=Stand 03/2026\r\nAPP=96\r\nINM=1\r\nNUM=7    \r\n"
                    "NAM=Stirnplatte Halle 3                           \r\nEND#\r\n"
                    "@----------\r\n-.INP 18\r\n@----------\r\nM = 21.5\r\nV = 12\r\n"
                    "@----------\r\n***END***\r\n";
    if (!header_change_from.empty()) {
        const size_t at = p.find(header_change_from);
        if (at != std::string::npos) p.replace(at, header_change_from.size(), header_change_to);
    }
    return p;
}

std::string replace_in(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string type_field(const std::string& name) {
    // The name is short enough for one line of the key ring.
    return click(281, 243) + "+200 text " + name + "\n+800 key Return\n";
}

std::string erase_field(int n) {
    std::string s = click(281, 243) + "+200 key End\n";
    for (int i = 0; i < n; ++i)
        s += "+40 key BackSpace\n";
    return s;
}

// Each kind of file previewed in the load sheet; the usable one is a
// uuencoded package, decoded into TEMP, and OK loads it as position 7 of
// the type "Stirnplatte bündig".
TEST_F(PackageRun, LoadSheetPreviewsAndLoads) {
    trov_write_file(work + "/p2.ppd", package("SRV=DETAILS\r\n", ""));
    trov_write_file(work + "/p3.ppd", package("SRV=DETAILS", "SRV=Werkgriff"));
    trov_write_file(work + "/p4.ppd", package("APP=96\r\n", ""));
    trov_write_file(work + "/p5.ppd", package("INM=1\r\n", "INM=9\r\n"));
    trov_write_file(t / "plain.ppd", package());
    ASSERT_EQ(std::system(("cd '" + t.path() + "' && uuencode plain.ppd QVE-Postpack | sed 's/^begin 644/begin 666/' > '" +
                           work + "/p6.ppd'")
                              .c_str()),
              0);
    struct Case {
        const char* file;
        const char* golden;
    } cases[] = {{"p1.ppd", "pkg_no_file.png"},     {"p2.ppd", "pkg_no_service.png"},
                 {"p3.ppd", "pkg_other_service.png"}, {"p4.ppd", "pkg_no_application.png"},
                 {"p5.ppd", "pkg_not_installed.png"}, {"p6.ppd", "pkg_usable.png"}};
    std::string script = click(60, 20);
    for (const Case& c : cases)
        script += (c.file[1] == '1' ? std::string() : erase_field(6)) + type_field(c.file) + "+800 move 600 700\n+300 screenshot " + shot(c.golden) + "\n";
    // OK of the sheet.
    script += click(741, 581) + "+800 move 600 600\n+300 screenshot " + shot("loaded.png") + "\n" + kEnd;
    std::string out;
    ASSERT_EQ(run(script, &out), 0) << out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(png_equals_new_golden(shot(c.golden), golden(c.golden)));
    }
    EXPECT_TRUE(png_equals_new_golden(shot("loaded.png"), golden("pkg_loaded.png")));
    EXPECT_NE(list().find("pair (20,1) number \"7    \" name \"Stirnplatte Halle 3"), std::string::npos) << list();
    EXPECT_TRUE(fs::exists(temp + "/DETLPACK.PCK"));
    // Nothing of the package stays beside the library.
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_NE(e.path().filename().string().rfind("ABCD-.", 0), 0u) << e.path();
}

// The template sheet: cancelled it saves nothing; confirmed, template 1
// lies in the store of application 89, type 20_1.
TEST_F(PackageRun, TemplateSheetCancelAndSave) {
    std::string out;
    ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "add", "ABCD", "1", "Stirnplatte", "20", "1"}, env(),
                    &out),
              0)
        << out;
    const std::string sheet = shot("template_sheet.png");
    ASSERT_EQ(run(kFirstRowOfAll + click(251, 20) + "+800 move 600 700\n+300 screenshot " + sheet + "\n" +
                      click(250, 518) + "+600 move 600 600\n" + click(251, 20) + click(300, 420) +
                      "+200 text Hallenstoss\n" + click(575, 518) + "+800 move 600 600\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(sheet, golden("template_sheet.png")));
    const std::string store = t / "dram/Templates/89/20_1";
    EXPECT_TRUE(fs::exists(store + "/1.ppd"));
    EXPECT_FALSE(fs::exists(store + "/2.ppd"));
    const std::string index = trov_read_file(store + "/index.89");
    EXPECT_EQ(index.rfind("\n1.ppd\n\xAEStirnplatte\xAF\nTXB", 0), 0u) << index;
    EXPECT_NE(index.find("Hallenstoss"), std::string::npos) << index;
}

// The export sheet: "nur Paketdatei erzeugen", "Eigene Dateien", OK.
TEST_F(PackageRun, ExportSheetWritesIntoTheDocuments) {
    std::string out;
    ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "add", "ABCD", "1", "Stirnplatte", "20", "1"}, env(),
                    &out),
              0)
        << out;
    const std::string sheet = shot("export_sheet.png");
    ASSERT_EQ(run(kFirstRowOfAll + click(287, 20) + click(378, 326) + click(378, 430) +
                      "+800 move 600 700\n+300 screenshot " + sheet + "\n" + click(640, 498) +
                      "+800 move 600 600\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(sheet, golden("export_sheet.png")));
    const std::string ppd = t / "Dokumente/Stirnplatte.ppd";
    ASSERT_TRUE(fs::exists(ppd)) << out;
    EXPECT_EQ(trov_read_file(ppd).rfind("\nbegin 666 QVE-Postpack\n", 0), 0u);
}

// "Vorlage laden" in the new-position dialog of "Fußplatte": the chooser
// (a stand-in) names a template package; its NAM= value fills the name
// field and OK makes the position with the template's files.
TEST_F(PackageRun, NewPositionFromAChosenTemplate) {
    const std::string chosen = t / "vorlage.ppd";
    trov_write_file(chosen, replace_in(replace_in(package(), "APP=96", "APP=89"), "INM=1\r\n", "INM=3\r\n"));
    trov_write_file(exec + "/Template.exe", "#!/bin/sh\necho \"$@\" > '" + (t / "chooser.args") + "'\necho '" +
                                                chosen + "' > \"$TEMP/Template.89\"\nexit 1\n");
    fs::permissions(exec + "/Template.exe", fs::perms::owner_all);
    const std::string dialog = shot("template_chosen.png");
    std::string out;
    ASSERT_EQ(run(click(202, 132) + click(202, 132) + click(24, 20) + click(560, 450) + "+800 move 600 700\n" +
                      "+300 screenshot " + dialog + "\n" + click(718, 450) + "+800 move 600 600\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(dialog, golden("template_chosen.png")));
    // The arguments in the system's code page, as every program of it reads them.
    EXPECT_EQ(trov_read_file(t / "chooser.args"), "89 STAHLDETAILS Fu\xE1platte 20_3\n");
    const std::string listed = list();
    EXPECT_NE(listed.find("pair (20,3) number \"1    \" name \"Stirnplatte Halle 3"), std::string::npos) << listed;
    std::string inp;
    ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/partlib", work + "/ABCD#LIB", "cat", "0", "INP"}, env(), &inp), 0)
        << inp;
    EXPECT_EQ(inp, "M = 21.5\r\nV = 12\r\n");
    EXPECT_FALSE(fs::exists(temp + "/Template.89"));
}

} // namespace test_details_packages_program
