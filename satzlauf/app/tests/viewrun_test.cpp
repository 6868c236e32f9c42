// The viewer run in the process: the lists of the table set into the
// viewer's control and data files, the viewer or checker started on them
// (a stand-in that keeps copies of what it got), and the files gone after.
#include "test_env_util.h"
#include "app_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/convert.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/viewrun.h"

#include "kvloutput/driver.h"
#include "kvloutput/viewer.h"

#include "viewer_test_util.h"
// The outline of the viewer's PDFs, read as the viewer's own tests do.
#include "pdf_outline_util.h"

#include "golden_png.h"
#include "plat/png.h"
#include "plat/text.h"

#include <sstream>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class ViewRunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        std::snprintf(KVL_EXEC_PATH, sizeof KVL_EXEC_PATH, "%s", (dir / "EXEC").c_str());
        std::filesystem::create_directory(dir / "got");
        // The stand-ins log their arguments and keep copies of the files.
        for (const char* program : {"Blattschau", "Blattprobe"})
            write_exec(dir / (std::string("EXEC/") + program),
                       std::string("#!/bin/sh\necho \"") + program + " $# $1\" >> " + dir / "got/log\n" +
                           "cp \"$1.CTR\" " + dir / "got/ctr\ncp \"$1.DAT\" " + dir / "got/dat\n");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Clear_Print_List_Table();
        viewer = add("Viewer", KVL_KIND_VIEWER, 1);
        viewer->width = 210, viewer->height = 297;
        viewer->settings.header_kind = KVL_HEADER_EMPTY;
        KVL_CURRENT_DEVICE = viewer;
    }
    void TearDown() override {
        Clear_Print_List_Table();
        KVL_EXEC_PATH[0] = 0;
        AppTest::TearDown();
    }
    void take_lists(const std::vector<std::string>& lists) {
        std::vector<const char*> names;
        for (const std::string& l : lists) names.push_back(l.c_str());
        Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
    }
    std::vector<std::string> temp_files() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / "TEMP")) out.push_back(e.path().filename());
        return out;
    }
    KVL_DEVICE* viewer = nullptr;
};

TEST_F(ViewRunTest, ListsBecomeTheViewersFiles) {
    std::string text = "#BOOKMARK\n16\n Kapitel\n#CONTENTS\n Stahltr\x84" "ger\n#SHOWTEXT\n";
    for (int i = 0; i < 12; ++i) text += " Zeile " + std::to_string(i) + "\n";
    text += "#END_OF_TEXT\n#NEWPAGE\n#BOOKMARK\n1\n Seite zwei\n#SHOWTEXT\n Noch eine Zeile\n#END_OF_TEXT\n"
            "#BOOKMARK\n17\n";
    write_file("L1.KVL", text);
    take_lists({"L1.KVL"});
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(KVL_VIEWER_FILE_MODE, 0);
    EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);

    // The viewer got its program path and the files' common name.
    const std::string base = dir / "TEMP/#KVL0000";
    EXPECT_EQ(read_file(dir / "got/log"), "Blattschau 1 " + base + "\n") << console_text();
    EXPECT_EQ(Viewer_Run_Base_Name(), base);
    EXPECT_TRUE(temp_files().empty()); // both files removed

    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_GE(lines.size(), 4u);
    std::istringstream geometry(lines[0]);
    std::string code;
    int w = 0, h = 0, l = -1, t = -1, r = -1, b = -1, d1 = -1, d2 = -1;
    geometry >> code >> w >> h >> l >> t >> r >> b >> d1 >> d2;
    EXPECT_EQ(code, "0:");
    EXPECT_GT(w, 2000);
    EXPECT_GT(h, 3000);
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    // The data of each page starts where its index line says.
    std::vector<ViewerPage> pages;
    const std::string data = read_file(dir / "got/dat");
    ASSERT_TRUE(Decode_Viewer_Data(data, &pages));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].offset, 0);
    EXPECT_GE(Viewer_Ink_Rows(pages[0]), 12 * 10);
    EXPECT_GT(Viewer_Ink_Rows(pages[1]), 5);
    EXPECT_LT(Viewer_Ink_Rows(pages[1]), Viewer_Ink_Rows(pages[0]));
    // Lines wait for the content they come with; a page's index line is
    // written when the page goes out, after the lines of its content.
    const std::vector<std::string> want = {" 5:",
                                           "20:Kapitel",
                                           " 1:Stahltr\x84" "ger",
                                           " 3: 1 0",
                                           "22:Seite zwei",
                                           " 3: 2 " + std::to_string(pages[1].offset),
                                           "21:",
                                           " 4: End of Dokument"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), want);
    for (const ViewerRow& row : pages[0].rows) EXPECT_LE(row.bytes.size(), size_t(w + 7) / 8);
}

TEST_F(ViewRunTest, CheckerRunAndARunWithoutLists) {
    take_lists({});
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(1), 1);
    EXPECT_EQ(KVL_CHECKER_RUN, 0);
    EXPECT_EQ(read_file(dir / "got/log"), "Blattprobe 1 " + dir / "TEMP/#KVL0000" + "\n");
    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 4), " 0: ");
    EXPECT_EQ(lines[1], " 4: End of Dokument");
    EXPECT_EQ(read_file(dir / "got/dat"), "");
}

TEST_F(ViewRunTest, PagesOutsideTheRangeAreNotIndexed) {
    std::string text;
    for (int p = 1; p <= 3; ++p) text += "#SHOWTEXT\n Seite " + std::to_string(p) + "\n#END_OF_TEXT\n#NEWPAGE\n";
    write_file("L.KVL", text);
    take_lists({"L.KVL"});
    viewer->settings.print_range = 2;
    std::snprintf(viewer->settings.page_ranges, sizeof viewer->settings.page_ranges, "2");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], " 5:");
    EXPECT_EQ(lines[2], " 3: 2 0");
    std::vector<ViewerPage> pages;
    ASSERT_TRUE(Decode_Viewer_Data(read_file(dir / "got/dat"), &pages));
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(ViewRunTest, FailuresAreToldAndStartNothing) {
    write_file("L.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    take_lists({"L.KVL"});
    // The files cannot be made: TEMP is gone.
    std::filesystem::remove_all(dir / "TEMP");
    EXPECT_EQ(Make_Viewer_Files(0), 0);
    EXPECT_NE(console_text().find("Die für den Viewer erforderlichen Dateien können nicht erzeugt werden!"),
              std::string::npos)
        << console_text();
    EXPECT_FALSE(std::filesystem::exists(dir / "got/log"));
    // The viewer program is missing: said so, the files still go.
    std::filesystem::create_directory(dir / "TEMP");
    std::filesystem::remove(dir / "EXEC/Blattschau");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 0);
    EXPECT_NE(console_text().find("Blattschau lässt sich nicht starten"), std::string::npos) << console_text();
    EXPECT_TRUE(temp_files().empty());
    // A number already taken is passed over.
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\necho \"$1\" > " + dir / "got/log\n");
    write_file(dir / "TEMP/#KVL0000.CTR", "alt");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(read_file(dir / "got/log"), dir / "TEMP/#KVL0001" + "\n");
    EXPECT_EQ(read_file(dir / "TEMP/#KVL0000.CTR"), "alt");
}

// What keeps the pages from the user is told with the file that holds them:
// the viewer made its PDF but no program opens it (its exit code 3), or it
// failed otherwise.
TEST_F(ViewRunTest, AViewerThatCannotShowThePagesIsToldOnTheScreen) {
    std::vector<std::string> told;
    static std::vector<std::string>* s_told;
    s_told = &told;
    Druckhof_Message_Sink = [](const char* const* lines, int count) {
        std::string m;
        for (int i = 0; i < count; ++i) m += std::string(i ? "|" : "") + lines[i];
        s_told->push_back(m);
    };
    struct Unsink {
        ~Unsink() { Druckhof_Message_Sink = nullptr; }
    } unsink;
    write_file("L.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    take_lists({"L.KVL"});
    const std::string base = dir / "TEMP/#KVL0000";
    // No program for PDF files: the PDF stays and is named.
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\necho pdf > \"$1.pdf\"\nexit 3\n");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    ASSERT_EQ(told.size(), 1u) << console_text();
    EXPECT_EQ(told[0], "Die Seiten wurden in die Datei|" + base + ".pdf|geschrieben, lassen sich aber mit keinem "
                       "Programm \x94" "ffnen.|Der Ordner wird beim n\x84" "chsten Start des Desktops geleert:|"
                       "kopieren Sie die Datei, wenn Sie sie behalten wollen.");
    EXPECT_TRUE(std::filesystem::exists(base + ".pdf"));
    std::filesystem::remove(base + ".pdf");
    // A viewer that fails otherwise.
    told.clear();
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\nexit 1\n");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(told, std::vector<std::string>{"Blattschau hat die Drucklisten nicht anzeigen k\x94nnen (Code 1)."});
    // A list that does not open (gone since it was chosen): the pages
    // before it are shown, and the list is named on the screen.
    told.clear();
    std::filesystem::remove(dir / "got/log");
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\necho \"$1\" > " + dir / "got/log\nexit 0\n");
    write_file("FEHLT.KVL", "#SHOWTEXT\n Weg\n#END_OF_TEXT\n");
    Clear_Print_List_Table();
    take_lists({"L.KVL", "FEHLT.KVL"});
    std::filesystem::remove("FEHLT.KVL");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(told, std::vector<std::string>{"Die Druckliste|FEHLT.KVL|l\x84sst sich nicht \x94"
                                             "ffnen und fehlt in der Anzeige."})
        << console_text();
    EXPECT_EQ(read_file(dir / "got/log"), base + "\n");
    Clear_Print_List_Table();
    take_lists({"L.KVL"});
    // The viewer shows the pages: nothing to tell.
    told.clear();
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_TRUE(told.empty());
}

// A device that cannot be prepared (no usable paper) starts nothing and
// leaves no file in TEMP.
TEST_F(ViewRunTest, ADeviceThatCannotBePreparedLeavesNothingInTemp) {
    write_file("L.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    take_lists({"L.KVL"});
    viewer->width = viewer->height = 0;
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 0);
    EXPECT_TRUE(temp_files().empty()) << temp_files().front();
    EXPECT_FALSE(std::filesystem::exists(dir / "got/log"));
    EXPECT_EQ(KVL_VIEWER_FILE_MODE, 0);
    EXPECT_EQ(KVL_CHECKER_RUN, 0);
    EXPECT_STREQ(Viewer_Run_Base_Name(), "");
    // The number is free again for the next run.
    viewer->width = 210, viewer->height = 297;
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(read_file(dir / "got/log"), "Blattschau 1 " + dir / "TEMP/#KVL0000" + "\n");
}

} // namespace

namespace {

const std::string kViewFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/viewrun/";

// Non-white pixels of a page picture: their bounding box.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Ink ink_of(const std::vector<uint32_t>& px, int w, int h) {
    Ink b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((px[size_t(y) * w + x] & 0xFFFFFF) != 0xFFFFFF)
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    return b;
}

// Two pictures of the same size.
::testing::AssertionResult same_size(const std::string& a_file, const std::string& b_file) {
    std::vector<uint32_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (plat_png_read(a_file.c_str(), a, &aw, &ah) != 0 || plat_png_read(b_file.c_str(), b, &bw, &bh) != 0)
        return ::testing::AssertionFailure() << "cannot read " << a_file << " or " << b_file;
    if (aw != bw || ah != bh)
        return ::testing::AssertionFailure() << "sizes " << aw << "x" << ah << " and " << bw << "x" << bh;
    return ::testing::AssertionSuccess();
}

// Two pictures of one page show the same: the same pixels at the same
// place on the sheet (sheets of the same paper may differ by a rounded
// pixel at the right and bottom edge).
::testing::AssertionResult same_page(const std::string& a_file, const std::string& b_file) {
    std::vector<uint32_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (plat_png_read(a_file.c_str(), a, &aw, &ah) != 0) return ::testing::AssertionFailure() << "cannot read " << a_file;
    if (plat_png_read(b_file.c_str(), b, &bw, &bh) != 0) return ::testing::AssertionFailure() << "cannot read " << b_file;
    if (std::abs(aw - bw) > 2 || std::abs(ah - bh) > 2)
        return ::testing::AssertionFailure() << "sheets " << aw << "x" << ah << " and " << bw << "x" << bh;
    const Ink ia = ink_of(a, aw, ah), ib = ink_of(b, bw, bh);
    if (ia.x0 != ib.x0 || ia.y0 != ib.y0 || ia.x1 != ib.x1 || ia.y1 != ib.y1)
        return ::testing::AssertionFailure() << "ink " << ia.x0 << "," << ia.y0 << "-" << ia.x1 << "," << ia.y1 << " and "
                                             << ib.x0 << "," << ib.y0 << "-" << ib.x1 << "," << ib.y1;
    if (ia.x1 < 0) return ::testing::AssertionFailure() << "blank pages";
    size_t diff = 0;
    for (int y = ia.y0; y <= ia.y1; ++y)
        for (int x = ia.x0; x <= ia.x1; ++x)
            if ((a[size_t(y) * aw + x] & 0xFFFFFF) != (b[size_t(y) * bw + x] & 0xFFFFFF)) ++diff;
    if (diff) return ::testing::AssertionFailure() << diff << " pixels differ";
    return ::testing::AssertionSuccess();
}

// The demo installation: its English printer views the demo list through
// the print manager, the viewer stand-in Blattschau turns the files into a
// PDF and hands it to the desktop's PDF program (a stand-in here).
class ViewDemoTest : public AppTest {
protected:
    std::string demo, desk, root, exec;
    std::vector<std::string> env;

    void SetUp() override {
        AppTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        demo = dir / "demo";
        desk = demo + "/TROV/USER.1";
        root = desk + "/ROOT";
        exec = demo + "/TROV/WIN/EXEC";
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name.rfind("XDG_", 0) == 0 || name == "DISPLAY" || name == "EXEC" ||
                name == "TEMP" || name == "DATA" || name == "DRAM" || name == "HOME")
                continue;
            env.push_back(e);
        }
        env.push_back("DISPLAY=:97");
        env.push_back("TROVDISPLAY=x11");
        // A desktop of the test's own: only what it registers is known.
        for (const char* d : {"home", "data/applications", "config", "sysdata", "sysconfig", "got"})
            std::filesystem::create_directories(dir / d);
        env.push_back("HOME=" + dir / "home");
        env.push_back("XDG_DATA_HOME=" + dir / "data");
        env.push_back("XDG_DATA_DIRS=" + dir / "sysdata");
        env.push_back("XDG_CONFIG_HOME=" + dir / "config");
        env.push_back("XDG_CONFIG_DIRS=" + dir / "sysconfig");
        std::string out;
        ASSERT_EQ(run_program({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, env, dir / "work",
                              dir / "demo.txt", &out),
                  0)
            << out;
        for (const std::string& e : demo_env_exports(demo)) env.push_back(e);
        env.push_back("TROVOBJ=" + desk + "/RAM/ABCD.OBJ");
        // The devices print no date (it would change the pages every day);
        // the one with the office's layout prints in English too.
        const std::string devices = desk + "/RAM/DEVICES.KVL";
        std::string list = read_file(devices);
        for (const char* name : {"\xAE" "Drucker englisch\xAF", "\xAE" "Drucker Layout\xAF"}) {
            const size_t device = list.find(name);
            const size_t dates = list.find("\n  1 1 1 0 0 1 1 1 1 999999 ", device);
            ASSERT_NE(dates, std::string::npos) << name;
            list[dates + 3] = '0';
        }
        const size_t layout = list.find("\xAE" "Drucker Layout\xAF");
        const size_t language = list.find("\n  1 1 1 0 1 1 1 1.00\n", layout);
        const size_t language_name = list.find("\n  \xAE" "deutsch\xAF\n", layout);
        ASSERT_NE(language, std::string::npos);
        ASSERT_NE(language_name, std::string::npos);
        list[language + 9] = '2';
        list.replace(language_name, 12, "\n  \xAE" "englisch\xAF");
        write_file(devices, list);
        // The demo list with bookmarks: a group, a chapter title and a
        // level-1 and a level-2 mark on the pages after it (the English
        // device translates them as the rest of the list).
        std::string kvl = read_file(root + "/ABCDKVL1");
        const size_t first = kvl.find("\n#SHOWTEXT\n"), second = kvl.find("\n#NEWPAGE\n");
        const size_t third = second == std::string::npos ? second : kvl.find("\n#NEWPAGE\n", second + 1);
        ASSERT_NE(third, std::string::npos);
        kvl.insert(third + 10, "#BOOKMARK\n2\n St\x81tze\n");
        kvl.insert(second + 10, "#BOOKMARK\n1\n Dachtr\x84ger\n");
        kvl.insert(first + 1, "#BOOKMARK\n16\n Nachweise\n#CONTENTS\n Statische Berechnung\n");
        write_file(root + "/ABCDKVL1", kvl + "#BOOKMARK\n17\n");
    }
    int run(const std::vector<std::string>& args, std::string* out, const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv = {exec + "/" + args[0]};
        argv.insert(argv.end(), args.begin() + 1, args.end());
        std::vector<std::string> e = env;
        e.insert(e.end(), more.begin(), more.end());
        return run_program(argv, e, root, dir / "run.txt", out);
    }
    int device_number(const std::string& name, std::string* out) {
        if (run({"kvlprint", "-l"}, out) != 0) return -1;
        const size_t at = out->find(": \"" + name + "\" ");
        const size_t number = at == std::string::npos ? at : out->find(" number ", at);
        return number == std::string::npos ? -1 : std::atoi(out->c_str() + number + 8);
    }
    // The desktop's program for PDF files: a stand-in that writes its
    // arguments.
    void pdf_program() {
        write_exec(dir / "bin/pdfansicht", "#!/bin/sh\necho \"$@\" >> '" + dir / "got/pdfansicht.log" + "'\n");
        write_file(dir / "data/applications/pdfansicht.desktop",
                   "[Desktop Entry]\nType=Application\nName=PDF-Ansicht\nExec=" + dir / "bin/pdfansicht" +
                       " %f\nMimeType=application/pdf;\n");
        write_file(dir / "config/mimeapps.list", "[Default Applications]\napplication/pdf=pdfansicht.desktop\n");
    }
    void view_as_printed(const std::string& name, int dpi, const std::string& golden);
    static std::vector<std::string> numbered(const std::string& prefix, const std::string& suffix) {
        std::vector<std::string> files;
        for (int n = 1; std::filesystem::exists(prefix + std::to_string(n) + suffix); ++n)
            files.push_back(prefix + std::to_string(n) + suffix);
        return files;
    }
};

// The device views the demo list as it prints it at that resolution; its
// control lines are the golden file's (when one is named).
void ViewDemoTest::view_as_printed(const std::string& name, int dpi, const std::string& golden) {
    write_file(demo + "/TROV/DRUCKER.DEF", "Buerodrucker A4 | " + std::to_string(dpi) +
                                               " | 210 | 297 | 4 | | standard=ja | ablage=" + desk + "/PDF\n");
    std::string out;
    const int id = device_number(name, &out);
    ASSERT_GT(id, 0) << out;
    // The pages on paper.
    ASSERT_EQ(run({"kvlprint", "-f", "0x1000", "-i", std::to_string(id), "Demo", "ABCDKVL1"}, &out,
                  {"TROVPRINTPNG=" + dir / "druck-%d.png"}),
              0)
        << out;
    const std::vector<std::string> printed = numbered(dir / "druck-", ".png");
    ASSERT_EQ(printed.size(), 4u) << out;

    // The same job viewed: the viewer keeps a copy of its files, then the
    // built Blattschau makes the PDF and opens it.
    pdf_program();
    std::filesystem::remove(exec + "/Blattschau");
    write_exec(exec + "/Blattschau", "#!/bin/sh\necho \"$@\" > '" + dir / "got/blattschau.log" + "'\ncp \"$1.CTR\" '" +
                                         dir / "got/pair.CTR" + "'\ncp \"$1.DAT\" '" + dir / "got/pair.DAT" +
                                         "'\nexec '" + TROV_BIN_DIR + "/Blattschau' \"$1\"\n");
    const std::string temp = desk + "/TMP";
    ASSERT_EQ(run({"kvlprint", "-f", "0x4000", "-i", std::to_string(id), "Demo", "ABCDKVL1"}, &out), 0) << out;
    const std::string base = temp + "/#KVL0000";
    EXPECT_EQ(read_file(dir / "got/blattschau.log"), base + "\n") << out;
    // The pair is gone; the PDF stays for the PDF program, which got it.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(temp)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"#KVL0000.pdf"}) << out;
    EXPECT_EQ(read_file(dir / "got/pdfansicht.log"), base + ".pdf\n") << out;

    // The viewer's pages are the printed ones; its control lines as kept.
    ASSERT_EQ(run({"kvlviewdump", dir / "got/pair", "--png", dir / "view-%d.png"}, &out), 0) << out;
    if (!golden.empty()) {
        if (!std::filesystem::exists(golden) && std::getenv("TROVWRITEGOLDEN")) write_file(golden, out);
        EXPECT_EQ(out, read_file(golden));
    }
    const std::vector<std::string> viewed = numbered(dir / "view-", ".png");
    ASSERT_EQ(viewed.size(), printed.size());
    for (size_t i = 0; i < viewed.size(); ++i) EXPECT_TRUE(same_page(viewed[i], printed[i])) << viewed[i];

    // The PDF: the same pages as pictures at the printer's resolution, the
    // bookmarks as its outline, each leading to its page.
    ASSERT_EQ(run_program({"/usr/bin/pdfimages", "-png", base + ".pdf", dir / "bild"}, {"PATH=/usr/bin:/bin"}, "/",
                          dir / "pdfimages.log", &out),
              0)
        << out;
    for (size_t i = 0; i < viewed.size(); ++i) {
        char picture[32];
        std::snprintf(picture, sizeof picture, "bild-%03d.png", int(i));
        EXPECT_TRUE(png_equals_golden(dir / picture, viewed[i])) << picture;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bild-004.png"));
    ASSERT_EQ(run_program({"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-png", base + ".pdf", dir / "pdf"},
                          {"PATH=/usr/bin:/bin"},
                          "/", dir / "pdftoppm.log", &out),
              0)
        << out;
    const std::vector<std::string> rastered = numbered(dir / "pdf-", ".png");
    ASSERT_EQ(rastered.size(), viewed.size());
    for (size_t i = 0; i < viewed.size(); ++i) EXPECT_TRUE(same_size(rastered[i], viewed[i])) << rastered[i];
    const std::vector<PDF_OUTLINE_ENTRY> want = {{"Nachweise", 0, 1},
                                                 {"Structural Analysis", 1, 1},
                                                 {"Roof beam", 1, 2},
                                                 {"Column", 2, 3}};
    EXPECT_EQ(Pdf_Outline(read_file(base + ".pdf")), want);
}

// The picture-information tool as the installation has it, run as the
// print guide (docs/print.md) shows it: a failed run leaves an output file and a link that were
// there before (as /dev/stdout is one), and a good run writes through the
// link it was given.
TEST_F(ViewDemoTest, BildkundeTakesBackOnlyWhatItMade) {
    const std::string out = dir / "info.txt", target = dir / "ziel.txt", link = dir / "ausgabe";
    write_file(out, "alt");
    write_file(target, "Ziel");
    std::filesystem::create_symlink(target, link);
    std::string said;
    for (const std::string& output : {out, link}) {
        EXPECT_EQ(run({"Bildkunde", "/nonexistent.bmp", output}, &said), 255) << said;
        EXPECT_EQ(run({"Bildkunde", demo + "/TROV/WIN/DATA", output}, &said), 255) << said;
    }
    EXPECT_EQ(read_file(out), "alt");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), "Ziel");
    // Nothing there before: nothing after a failure.
    EXPECT_EQ(run({"Bildkunde", "/nonexistent.bmp", dir / "neu.txt"}, &said), 255) << said;
    EXPECT_FALSE(std::filesystem::exists(dir / "neu.txt"));
    // A picture of the installation, its answer through the link.
    ASSERT_EQ(run({"Bildkunde", demo + "/TROV/WIN/DATA/OrdAuf.bmp", link}, &said), 0) << said;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target).rfind("KVL_GRAPHIC_Picture_Info\n\xAE" "OrdAuf.bmp\xAF\n", 0), 0u) << read_file(target);
}

TEST_F(ViewDemoTest, TheEnglishPrinterViewsTheDemoListAsItPrintsIt) {
    if (!std::filesystem::exists("/usr/bin/pdftoppm") || !std::filesystem::exists("/usr/bin/pdfimages"))
        GTEST_SKIP() << "pdftoppm oder pdfimages fehlt";
    view_as_printed("Drucker englisch", 180, kViewFixtures + "demo_englisch.txt");
}

// The header and footer of a user's layout come with the view as on paper.
// The layout shows today's date: the page offsets of the control lines
// change from day to day, so no golden file.
TEST_F(ViewDemoTest, TheLayoutPrinterViewsTheDemoListAsItPrintsIt) {
    if (!std::filesystem::exists("/usr/bin/pdftoppm") || !std::filesystem::exists("/usr/bin/pdfimages"))
        GTEST_SKIP() << "pdftoppm oder pdfimages fehlt";
    view_as_printed("Drucker Layout", 300, "");
}

} // namespace
