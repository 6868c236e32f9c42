// Blattwerk as a user works it, headless (TROVINPUT, TROVSCREENSHOT): the
// main sheet with a paragraph and a picture, "abbrechen" ending without a
// question and without saving, a new paragraph typed and confirmed, the
// close question ("nein" keeps the editor, "ja" ends it unsaved).
#include "golden_png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_blattwerk_run {

namespace fs = std::filesystem;

// A 24-bit bitmap of w x h in one colour.
std::string blattwerk_solid_bmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    const int row = (w * 3 + 3) / 4 * 4;
    const unsigned size = 54 + unsigned(row * h);
    std::string s(size, '\0');
    auto put32 = [&s](int at, unsigned v) {
        for (int i = 0; i < 4; ++i) s[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B', s[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(w));
    put32(22, unsigned(h));
    s[26] = 1, s[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(54 + y * row + x * 3);
            s[at] = char(b), s[at + 1] = char(g), s[at + 2] = char(r);
        }
    return s;
}

// The document: a paragraph of two lines and a right-aligned picture.
const std::string kDocument = "USERDOC 1\n2\n1\nTXB43\n\xAE" "Die Halle wird als Rahmen berechnet.\x01Zweite\xAF\n"
                              "2\n 1 100 200 100 200 3 5.000 10.000\n \xAE" "C:\\Bilder\\Halle.png\xAF\n";

class BlattwerkRun : public ::testing::Test {
  protected:
    TempDir t{"blattwerk-run"};
    std::string exec = t / "exec", temp = t / "temp", dram = t / "dram", work = t / "work";
    void SetUp() override {
        for (const std::string& d : {exec, temp, dram, work}) fs::create_directories(d);
        // The file dialog's helper and the image converter; no print manager.
        for (const char* tool : {"trovdateiwahl", "nconvert"})
            fs::create_symlink(std::string(TROV_BIN_DIR) + "/" + tool, exec + "/" + tool);
        trov_write_file(work + "/NOTIZ.TXB", kDocument);
        trov_write_file(work + "/NOTIZ_PIC001v.bmp", blattwerk_solid_bmp(200, 100, 40, 120, 200));
    }
    std::string answer, monitors;
    int run(const std::string& script, std::string* out) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> env = {"EXEC=" + exec, "TEMP=" + temp, "DRAM=" + dram,
                                        "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + t.path(),
                                        "TROVINPUT=" + (t / "in.txt"), "TROVREGISTRY=" + (t / "reg"),
                                        "TROVDISPLAY=headless", "PATH=/usr/bin:/bin"};
        if (!answer.empty()) env.push_back("TROVANSWER=" + answer);
        if (!monitors.empty()) env.push_back("TROVMONITORS=" + monitors);
        const std::string log = t / "out.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        o.cwd = work.c_str();
        PLAT_PROC p;
        if (plat_spawn({std::string(TROV_BIN_DIR) + "/Blattwerk", "NOTIZ.TXB", "Notiz"}, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    std::string document() { return trov_read_file(work + "/NOTIZ.TXB"); }
};

// Screen points (1024 x 768): "Neu" (24, 19), "OK" (24, 743), "abbrechen"
// (24, 673); the new-element sheet's "Absatz" (70, 75); the text sheet's
// field (300, 300) and "bestätigen" (790, 215); the close question's
// "nein" (461, 420) and "ja" (555, 420).
const std::string kNewParagraph = "+300 move 24 19\n+200 click left 24 19\n"
                                  "+500 move 70 75\n+200 click left 70 75\n"
                                  "+500 move 300 300\n+200 click left 300 300\n+200 text Neuer Absatz\n"
                                  "+300 move 790 215\n+200 click left 790 215\n";

TEST_F(BlattwerkRun, MainSheetThenCancelWithoutSaving) {
    std::string out;
    const std::string shot = t / "main.png";
    ASSERT_EQ(run("+500 screenshot " + shot + "\n" + kNewParagraph + "+500 move 24 673\n+200 click left 24 673\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/main.png"));
    EXPECT_EQ(document(), kDocument);
    EXPECT_EQ(out.find("Speichern beenden"), std::string::npos) << out;
}

TEST_F(BlattwerkRun, NewParagraphConfirmedAndSaved) {
    std::string out;
    ASSERT_EQ(run(kNewParagraph + "+500 move 24 743\n+200 click left 24 743\n", &out), 0) << out;
    EXPECT_EQ(document(), "USERDOC 1\n3\n1\nTXB43\n\xAE" "Die Halle wird als Rahmen berechnet.\x01Zweite\xAF\n"
                          "2\n 1 100 200 100 200 3 5.000 10.000\n \xAE" "C:\\Bilder\\Halle.png\xAF\n"
                          "1\nTXB13\n\xAENeuer Absatz\x01\xAF\n");
}

TEST_F(BlattwerkRun, CloseQuestion) {
    std::string out;
    // "nein": the editor goes on and can still save.
    ASSERT_EQ(run("+500 close\n+500 move 461 420\n+200 click left 461 420\n" + kNewParagraph +
                      "+500 move 24 743\n+200 click left 24 743\n",
                  &out),
              0)
        << out;
    EXPECT_NE(document().find("Neuer Absatz"), std::string::npos);
    // "ja": ends without saving.
    trov_write_file(work + "/NOTIZ.TXB", kDocument);
    ASSERT_EQ(run(kNewParagraph + "+500 close\n+500 move 555 420\n+200 click left 555 420\n",
                  &out),
              0)
        << out;
    EXPECT_EQ(document(), kDocument);
}

// On a screen 800 x 600 the paragraph's text sheet "Inhalt des Absatzes"
// keeps its 600 x 400 pixels.
TEST_F(BlattwerkRun, TextSheetOnASmallScreen) {
    monitors = "800x600+0+0";
    std::string out;
    const std::string shot = t / "text600.png";
    ASSERT_EQ(run("+300 move 24 19\n+200 click left 24 19\n+500 move 70 75\n+200 click left 70 75\n"
                  "+800 screenshot " + shot + "\n+300 key Escape\n+500 move 24 505\n+200 click left 24 505\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/text600.png"));
    EXPECT_EQ(document(), kDocument);
}

// On a screen 400 pixels high the text sheet is 350 high: the whole sheet,
// its title bar and the field's lower edge stay on the screen.
TEST_F(BlattwerkRun, TextSheetOnALowScreen) {
    monitors = "800x400+0+0";
    std::string out;
    const std::string shot = t / "text350.png";
    ASSERT_EQ(run("+300 move 24 19\n+200 click left 24 19\n+500 move 70 75\n+200 click left 70 75\n"
                  "+800 screenshot " + shot + "\n+300 key Escape\n+500 move 24 305\n+200 click left 24 305\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/text350.png"));
    EXPECT_EQ(document(), kDocument);
}

// A click on a marker chooses its element; a second click on the chosen
// one does not edit it, a double click does: the paragraph's text sheet
// opens with its text, and what is typed there is saved.
TEST_F(BlattwerkRun, DoubleClickOnAMarkerEditsTheElement) {
    std::string out;
    // Two single clicks on the paragraph's marker, then "OK": no sheet
    // stands in the way, the document is written unchanged.
    ASSERT_EQ(run("+500 move 90 37\n+200 click left 90 37\n+800 click left 90 37\n"
                  "+800 move 24 743\n+200 click left 24 743\n",
                  &out),
              0)
        << out;
    EXPECT_EQ(document(), kDocument);
    // The double click: the text sheet, a word typed at the end, confirmed
    // and saved.
    const std::string shot = t / "dblclick.png";
    ASSERT_EQ(run("+500 move 90 37\n+200 dblclick left 90 37\n+800 screenshot " + shot +
                      "\n+300 move 400 269\n+200 click left 400 269\n+200 text  Ende\n+300 move 790 215\n+200 click left 790 215\n"
                      "+800 move 24 743\n+200 click left 24 743\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/dblclick.png"));
    const std::string doc = document();
    EXPECT_EQ(doc.substr(0, doc.find("2\n 1 100")), "USERDOC 1\n2\n1\nTXB49\n\xAE"
                                                     "Die Halle wird als Rahmen berechnet.\x01Zweite Ende\x01\xAF\n")
        << doc;
}

// "Blick" writes the print list into TEMP and hands it on; a document
// that cannot be written ("OK") is named in a message, the old file stays
// and the editor stays open until "abbrechen".
TEST_F(BlattwerkRun, PrintListAndADocumentThatCannotBeWritten) {
    std::string out;
    // The temporary file's place is taken by a folder.
    fs::create_directories(work + "/NOTIZ.TXB.neu/belegt");
    // A print manager that takes the job and keeps a copy of the list.
    trov_write_file(exec + "/Druckhof", "#!/bin/sh\nrm -f \"$TEMP/#PRINT.JOB\"\n"
                                        "cp \"$TEMP/Blattwerk.kvl\" \"$TEMP/gezeigt.kvl\" 2>/dev/null\nexit 0\n");
    fs::permissions(exec + "/Druckhof", fs::perms::owner_all);
    const std::string shot = t / "message.png";
    ASSERT_EQ(run("+500 move 24 581\n+200 click left 24 581\n+800 move 24 743\n+200 click left 24 743\n"
                  "+800 screenshot " + shot + "\n+300 key Return\n+800 move 24 673\n+200 click left 24 673\n",
                  &out),
              0)
        << out;
    EXPECT_NE(trov_read_file(temp + "/gezeigt.kvl").find("Die Halle wird als Rahmen"), std::string::npos);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/not_saved.png"));
    EXPECT_EQ(document(), kDocument);
}

// A new picture: the file dialog's answer (a bitmap of 300 x 100 dots) is
// taken, the properties sheet shows it, "bestätigen" makes the print and
// preview bitmaps (A4 at 300 dpi without a print manager: 2125 x 708 and
// 400 x 133), then "OK" saves the record with the default size 18 x 6 cm.
TEST_F(BlattwerkRun, NewPictureChosenAndSaved) {
    std::string bmp = blattwerk_solid_bmp(300, 100, 200, 60, 60);
    // A long fixed tail: the sheet shows the path's end only, never the
    // test folder's changing name.
    const std::string chosen = t / "Bilder_der_Baustelle_Nord/Aufnahme_Westseite.bmp";
    fs::create_directories(t / "Bilder_der_Baustelle_Nord");
    trov_write_file(chosen, bmp);
    answer = chosen;
    std::string out;
    const std::string shot = t / "props.png";
    ASSERT_EQ(run("+300 move 24 19\n+200 click left 24 19\n+500 move 118 75\n+200 click left 118 75\n"
                  "+800 screenshot " + shot + "\n+300 move 656 477\n+200 click left 656 477\n"
                  "+500 move 24 743\n+200 click left 24 743\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_BLATTWERK_FIXTURES) + "/props.png")) << out;
    const std::string doc = document();
    EXPECT_NE(doc.find("2\n 2 100 300 133 400 2 6.000 18.000\n \xAE" + t.path()), std::string::npos) << doc;
    EXPECT_TRUE(trov_read_file(work + "/NOTIZ_PIC002o.bmp") == bmp);
    int w = 0, h = 0;
    auto size_of = [&](const std::string& name) {
        const std::string b = trov_read_file(work + "/" + name);
        if (b.size() < 26) return std::string("missing");
        w = int(unsigned(b[18] & 0xFF) | unsigned(b[19] & 0xFF) << 8), h = int(unsigned(b[22] & 0xFF) | unsigned(b[23] & 0xFF) << 8);
        return std::to_string(w) + " x " + std::to_string(h);
    };
    EXPECT_EQ(size_of("NOTIZ_PIC002p.bmp"), "2125 x 708");
    EXPECT_EQ(size_of("NOTIZ_PIC002v.bmp"), "400 x 133");
}

} // namespace test_blattwerk_run
