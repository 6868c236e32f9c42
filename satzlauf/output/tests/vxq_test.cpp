// The Vorlix writer: print lists exported in the process through the print
// manager's own print run (Print_Lists mode 3 on a "Vorlix" device), the
// VXQ file against a reviewed golden file, its pictures read back, the
// pictures of an earlier export, and failures that must keep an earlier
// document.
#include "app_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/convert.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/vxq.h"
#include "kvloutput/winfont.h"

#include "plat/metafile.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

const std::string FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/vxq";

// The user's messages, lines joined by "\n": the writer's own, or the
// print manager's when the print run routes the writer's there.
std::vector<std::string> MESSAGES;
void record_message(const char* text) { MESSAGES.push_back(text); }
// Joined into one string so that a message compares equal whichever of the two sinks it came
// through.
void record_lines(const char* const* lines, int count) {
    std::string m;
    for (int i = 0; i < count; ++i) m += std::string(i ? "\n" : "") + lines[i];
    MESSAGES.push_back(m);
}

// The pixels of every pixel raster the writer was handed, in order.
struct Picture {
    int w = 0, h = 0;
    // Row by row from the top, 0 for ink and 0xFFFFFF for white.
    std::vector<uint32_t> px; // 0x00RRGGBB
};
std::vector<Picture> HANDED;
// The driver's own function, kept so that the recorder can pass each call on and the fixture can
// put it back.
int (*forward_bitmap)(KVL_RASTER*, int, int, int, int, int, int, int) = nullptr;

// Stands in for the driver's put_page_bitmap. It copies the pixels before passing the raster on,
// and takes only one-bit pixel rasters with an area. Text rasters, whose kind is 2000, go through
// unrecorded.
int record_bitmap(KVL_RASTER* r, int x, int y, int first, int last, int previous, int left, int width) {
    if (r && r->kind == 0 && r->depth == 1 && r->width > 0 && r->height > 0) {
        Picture p;
        p.w = r->width, p.h = r->height;
        for (int row = 0; row < r->height; ++row)
            for (int col = 0; col < r->width; ++col) {
                // The highest bit is the leftmost pixel: column 10 is mask 0x20 of byte 1. The
                // product is taken in 64 bits so that large rasters do not overflow int.
                const bool ink = r->origin[(long long)row * r->stride + col / 8] & (0x80 >> (col % 8));
                p.px.push_back(ink ? 0 : 0xFFFFFFu);
            }
        HANDED.push_back(std::move(p));
    }
    return forward_bitmap(r, x, y, first, last, previous, left, width);
}

std::string replace_all(std::string s, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty.
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size()) s.replace(at, what.size(), with);
    return s;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

class VxqExport : public AppTest {
protected:
    KVL_DEVICE* device = nullptr;

    // Brings the print manager up without dialogs, sends both message sinks into MESSAGES and puts
    // the recorder in front of the driver.
    void SetUp() override {
        AppTest::SetUp();
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        fs::create_directory(dir / "out");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Clear_Print_List_Table();
        MESSAGES.clear();
        VXQ_Message_Sink = record_message;
        Druckhof_Message_Sink = record_lines;
        HANDED.clear();
        // Kept before the next line overwrites it; the other way round the recorder would call
        // itself.
        forward_bitmap = KVL_TEXT_PRODUCT_DRIVER.put_page_bitmap;
        KVL_TEXT_PRODUCT_DRIVER.put_page_bitmap = record_bitmap;
        device = add("Vorlix", KVL_KIND_VORLIX_FILE);
        device->settings.header_kind = KVL_HEADER_EMPTY;
        device->settings.graphics_on = 1;
        device->settings.tables_on = 1;
        device->settings.texts_on = 1;
    }
    // The driver table and the sinks are global, so they go back before the base class clears up,
    // and later tests meet the original driver.
    void TearDown() override {
        KVL_TEXT_PRODUCT_DRIVER.put_page_bitmap = forward_bitmap;
        VXQ_Message_Sink = nullptr;
        Druckhof_Message_Sink = nullptr;
        Set_VXQ_Export_Path(nullptr);
        AppTest::TearDown();
    }

    // Exports the lists into `path` as the export sheet does.
    int export_lists(const std::vector<std::string>& lists, const std::string& path) {
        // A test may export twice; without this the second run would print the first run's lists
        // as well.
        Clear_Print_List_Table();
        std::vector<const char*> names;
        // These pointers reach into the caller's strings, which stay alive until the run is over.
        for (const std::string& l : lists) names.push_back(l.c_str());
        Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
        // Set before the driver is selected, since the choice depends on the current device.
        KVL_CURRENT_DEVICE = device;
        // -1 keeps a missing driver apart from a failed run, which gives 0.
        if (!Select_Text_Product_Driver()) return -1;
        Set_VXQ_Export_Path(path.c_str());
        const int ok = Print_Lists(3);
        // The path holds for this one run only.
        Set_VXQ_Export_Path(nullptr);
        return ok;
    }

    // A list of n pages of text.
    std::string pages_list(const std::string& name, int n) {
        std::string t;
        for (int p = 1; p <= n; ++p) {
            // The page break goes between pages, so n pages have n - 1 of them.
            if (p > 1) t += "#NEWPAGE\n";
            t += "#SHOWTEXT\n Seite " + std::to_string(p) + "\n#END_OF_TEXT\n";
        }
        write_file(dir / name, t);
        return dir / name;
    }

    std::vector<std::string> files_in(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared. Folders are listed too.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(VxqExport, FixtureListGivesTheGoldenFileAndItsPictures) {
    const std::string out = dir / "out/Bericht.vxq";
    ASSERT_EQ(export_lists({FIXTURES + "/BERICHT.KVL"}, out), 1) << Print_Run_Error();
    EXPECT_TRUE(VXQ_Last_Error().empty()) << VXQ_Last_Error();
    EXPECT_TRUE(MESSAGES.empty());
    // The picture lines name the files by their full paths; the golden file
    // has "@DIR@" for the test's folder.
    const std::string got = replace_all(read_file(out), dir / "out", "@DIR@");
    const std::string golden = FIXTURES + "/bericht.vxq";
    // With this variable set the result itself becomes the golden file, and the comparison below
    // then passes in any case.
    if (std::getenv("TROV_UPDATE_GOLDEN")) write_file(golden, got);
    EXPECT_EQ(got, read_file(golden));
    // Every line ends in CR LF.
    EXPECT_EQ(count_of(got, "\n"), count_of(got, "\r\n"));

    // Each picture file holds the pixels of the block it stands for.
    ASSERT_FALSE(HANDED.empty());
    const int pictures = count_of(got, "<GRAFIK>");
    // One picture for each recorded raster, in the same order, so picture n belongs to HANDED[n -
    // 1].
    ASSERT_EQ(size_t(pictures), HANDED.size());
    for (int n = 1; n <= pictures; ++n) {
        SCOPED_TRACE(n);
        const std::string file = dir / ("out/Bericht_" + std::to_string(n) + ".emf");
        EXPECT_NE(got.find("<GRAFIK>@DIR@/Bericht_" + std::to_string(n) + ".emf<\\GRAFIK><NEWLINE>\r\n"),
                  std::string::npos);
        PLAT_METAFILE_INFO info;
        std::string why;
        ASSERT_EQ(plat_metafile_read_file(file.c_str(), &info, &why), 0) << why;
        EXPECT_EQ(info.kind, PLAT_METAFILE_EMF);
        // The length has to be given because the text contains zeros; without it the string would
        // end after "trov".
        EXPECT_EQ(info.description, std::u16string(u"trov\0..\0\0", 9));
        const Picture& want = HANDED[size_t(n - 1)];
        // One dot a logical unit at 300 dots per inch.
        EXPECT_EQ(info.window_ext[0], want.w);
        EXPECT_EQ(info.window_ext[1], want.h);
        // The frame counts hundredths of a millimetre, 2540 to the inch: 600 dots at 300 per inch
        // give 5080. The small addition keeps a product just below a whole number from being cut
        // down by one.
        EXPECT_EQ(info.frame[2], int(want.w / 300.0 * 2540 + 1e-6));
        ASSERT_EQ(info.bitmaps.size(), 1u);
        const PLAT_METAFILE_BITMAP& bm = info.bitmaps[0];
        // The metafile holds the drawn part: the block without its white
        // border, at its place.
        ASSERT_LE(bm.dest_x + bm.width, want.w);
        ASSERT_LE(bm.dest_y + bm.height, want.h);
        int wrong = 0, ink_outside = 0;
        for (int y = 0; y < want.h; ++y)
            for (int x = 0; x < want.w; ++x) {
                const bool inside = x >= bm.dest_x && x < bm.dest_x + bm.width && y >= bm.dest_y &&
                                    y < bm.dest_y + bm.height;
                const uint32_t w = want.px[size_t(y) * want.w + x];
                // Inside the stored part each pixel must match. Outside it the block must have
                // been white, or trimming the border would have lost ink.
                if (inside) wrong += bm.pixels[size_t(y - bm.dest_y) * bm.width + (x - bm.dest_x)] != w;
                else ink_outside += w == 0;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(ink_outside, 0);
    }
    // Nothing else lies beside the file: no temporary names left.
    std::vector<std::string> want_files = {"Bericht.vxq"};
    for (int n = 1; n <= pictures; ++n) want_files.push_back("Bericht_" + std::to_string(n) + ".emf");
    std::sort(want_files.begin(), want_files.end());
    // The exact list also shows that each picture number from 1 up is there.
    EXPECT_EQ(files_in(dir / "out"), want_files);
}

TEST_F(VxqExport, PagesAreSeparatedByPageElements) {
    struct Case {
        int pages, newpages;
    } cases[] = {{1, 0}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        const std::string out = dir / ("out/seiten" + std::to_string(c.pages) + ".vxq");
        ASSERT_EQ(export_lists({pages_list("SEITEN.KVL", c.pages)}, out), 1) << Print_Run_Error();
        const std::string text = read_file(out);
        // rfind from position 0 succeeds only if the file begins with this line.
        EXPECT_EQ(text.rfind("<?VXQ version=\"1.0\">\r\n", 0), 0u);
        EXPECT_EQ(count_of(text, "<NEWPAGE>\r\n"), c.newpages);
        // Counted again without the line end: equal numbers mean that each of these elements
        // closes its line.
        EXPECT_EQ(count_of(text, "<NEWPAGE>"), c.newpages);
        // The text of each page comes out as one picture.
        EXPECT_EQ(count_of(text, "<GRAFIK>"), c.pages);
    }
}

TEST_F(VxqExport, ASecondExportReplacesOnlyTheFirstExportsPictures) {
    const std::string out = dir / "out/Bericht.vxq";
    ASSERT_EQ(export_lists({pages_list("DREI.KVL", 3)}, out), 1);
    // Files of the user that share the prefix, and pictures an export in
    // the other format left.
    for (const char* f : {"Bericht_final.emf", "Bericht_1a.emf", "Bericht_.emf", "Bericht_2.emf.bak",
                          "Anderer_1.emf", "Bericht_7.WMF", "Bericht_12.wmf", "Bericht_5.emf"})
        write_file(dir / (std::string("out/") + f), "Benutzerdatei");
    // The first export left pictures 1 to 3. This one writes number 1 anew and removes 2, 3, 5, 7
    // and 12: digits alone between prefix and ending decide, in either format and either case,
    // whatever the files contain.
    ASSERT_EQ(export_lists({pages_list("EINS.KVL", 1)}, out), 1);
    EXPECT_EQ(files_in(dir / "out"),
              (std::vector<std::string>{"Anderer_1.emf", "Bericht.vxq", "Bericht_.emf", "Bericht_1.emf",
                                        "Bericht_1a.emf", "Bericht_2.emf.bak", "Bericht_final.emf"}));
    EXPECT_EQ(read_file(dir / "out/Bericht_final.emf"), "Benutzerdatei");
    PLAT_METAFILE_INFO info;
    EXPECT_EQ(plat_metafile_read_file((dir / "out/Bericht_1.emf").c_str(), &info), 0);
}

TEST_F(VxqExport, RemovingMatchingFilesTakesOnlyNumberedNames) {
    for (const char* f : {"b_1.emf", "B_22.EMF", "b_x.emf", "b_.emf", "b_1.emf~", "b_3.wmf", "c_1.emf", "b_01.emf"})
        write_file(dir / (std::string("out/") + f), "x");
    fs::create_directory(dir / "out/b_9.emf");
    // The three are b_1.emf, B_22.EMF and b_01.emf: case and leading zeros do not matter. The
    // folder b_9.emf matches by name but is left alone.
    EXPECT_EQ(Remove_Matching_Files((dir / "out/b_*.emf").c_str()), 3);
    EXPECT_EQ(files_in(dir / "out"),
              (std::vector<std::string>{"b_.emf", "b_1.emf~", "b_3.wmf", "b_9.emf", "b_x.emf", "c_1.emf"}));
    // Takes the path without number and ending and looks for both formats, so b_3.wmf goes now.
    EXPECT_EQ(Remove_Old_Pictures((dir / "out/b").c_str()), 1);
    // A folder that does not exist counts as nothing removed.
    EXPECT_EQ(Remove_Matching_Files((dir / "fehlt/b_*.emf").c_str()), 0);
    EXPECT_EQ(Remove_Matching_Files((dir / "out/b_1.emf").c_str()), 0) << "a pattern without *";
}

TEST_F(VxqExport, AFileThatCannotBeCreatedStopsTheRun) {
    // A missing folder, and a folder of the file's name.
    fs::create_directory(dir / "out/Ordner.vxq");
    for (const std::string& out : std::vector<std::string>{dir / "fehlt/Bericht.vxq", dir / "out/Ordner.vxq"}) {
        SCOPED_TRACE(out);
        MESSAGES.clear();
        HANDED.clear();
        EXPECT_EQ(export_lists({FIXTURES + "/BERICHT.KVL"}, out), 0);
        // The literal is split after \x94 because the following ff would be read as more hex
        // digits.
        EXPECT_EQ(MESSAGES, std::vector<std::string>{"Die Vorlix-Datei\n" + out + "\nkann nicht ge\x94" "ffnet werden."});
        EXPECT_EQ(VXQ_Last_Error(), MESSAGES.at(0));
        EXPECT_TRUE(HANDED.empty()) << "no list was run";
    }
    EXPECT_FALSE(fs::exists(dir / "fehlt"));
    EXPECT_EQ(files_in(dir / "out"), std::vector<std::string>{"Ordner.vxq"});
    // The folder in the way is neither removed nor filled.
    EXPECT_TRUE(fs::is_empty(dir / "out/Ordner.vxq"));
}

// The earlier document stays whole when an export is abandoned or cannot
// be written: its file and its pictures.
class VxqKeepsEarlierDocument : public VxqExport {
protected:
    std::string out;
    // File name to content, so a comparison finds changed bytes as well as files that were added
    // or lost.
    std::map<std::string, std::string> before;
    void SetUp() override {
        VxqExport::SetUp();
        out = dir / "out/Bericht.vxq";
        ASSERT_EQ(export_lists({pages_list("ZWEI.KVL", 2)}, out), 1);
        for (const std::string& f : files_in(dir / "out")) before[f] = read_file(dir / ("out/" + f));
        // The document and its two pictures, one for each page.
        ASSERT_EQ(before.size(), 3u);
    }
    void expect_unchanged() {
        std::map<std::string, std::string> now;
        for (const std::string& f : files_in(dir / "out")) now[f] = read_file(dir / ("out/" + f));
        EXPECT_EQ(now, before);
    }
};

TEST_F(VxqKeepsEarlierDocument, AnAbandonedExport) {
    // A run taken up to its pages and then abandoned through the driver.
    KVL_OUTPUT_DRIVER* d = &KVL_TEXT_PRODUCT_DRIVER;
    KVL_PAGE_RECORD page{};
    page.paper_width = 210, page.paper_height = 297;
    KVL_RESOLUTION_RECORD res{};
    // Opening the driver directly needs the page and resolution records that a print run would
    // otherwise supply. The driver reads the paper size from the first and writes its resolution
    // into the second.
    d->page_records = &page, d->resolution_records = &res;
    d->page_record_count = d->resolution_record_count = 1;
    d->page_record_index = d->resolution_record_index = 0;
    Set_VXQ_Export_Path(out.c_str());
    int w = 0, h = 0;
    ASSERT_EQ(d->open(&w, &h, d), 1);
    EXPECT_GT(w, 0);
    EXPECT_EQ(res.dpi_x, 300);
    ASSERT_EQ(d->begin_page(), 1);
    KVL_RASTER* r = Raster_Create_Page(64, 20);
    // Eight black pixels, so the block is not blank and there is a picture to write.
    r->origin[0] = 0xFF;
    // The 20 rows of the raster are placed on page rows 100 to 119.
    EXPECT_EQ(d->put_page_bitmap(r, 0, 100, 100, 119, 0, 0, 0), 1);
    Raster_Free(r);
    EXPECT_EQ(d->abort_document(), 1);
    // Since file names are compared too, nothing begun by the abandoned export may be left in the
    // folder.
    expect_unchanged();
}

TEST_F(VxqKeepsEarlierDocument, AFullDisk) {
    // Files may not grow past a few bytes: the file's lines and the
    // pictures cannot be written.
    const std::string list = pages_list("VIER.KVL", 4);
    // By default this signal ends the process when a file would grow past the limit. Ignored, the
    // write fails instead and the writer has an error to report.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again.
    rlimit small = old;
    // The first line takes 22 bytes and fits, so the failure comes while the file is being
    // written, not when it is opened.
    small.rlim_cur = 30;
    setrlimit(RLIMIT_FSIZE, &small);
    const int ok = export_lists({list}, out);
    // Lifted before the checks, so that they and their output can write files again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    // The run reports the failure, once, and names it.
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(MESSAGES, std::vector<std::string>{"Die Vorlix-Datei\n" + out +
                                                 "\nkonnte nicht vollst\x84ndig geschrieben werden."});
    EXPECT_EQ(VXQ_Last_Error(), MESSAGES.at(0));
    // The print run's own error has the same text as the writer's.
    EXPECT_EQ(Print_Run_Error(), MESSAGES.at(0));
    expect_unchanged();
}

// Captions and chapter titles become text elements with their fonts.
class VxqText : public ::testing::Test {
protected:
    // Resolution, folders and font class are set before loading, since they determine which fonts
    // are loaded. The page width is fixed because it limits the width of a converted title.
    void SetUp() override {
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        Set_Device_Resolution(300, 300);
        Set_Resolution_Folders(300, nullptr);
        KVL_FONT_CLASS = 3;
        Load_Bit_Fonts();
        KVL_PAGE_WIDTH = 2000;
    }
    void TearDown() override {
        Free_Bit_Fonts();
        KVL_FONT_CLASS = 0;
    }
    // The text lies in a chain of chunks, the first of them inside the raster. Each holds `used`
    // bytes without a closing zero, so they are joined by length.
    static std::string stream_of(const KVL_RASTER* r) {
        std::string s;
        for (const KVL_STREAM_CHUNK* c = &r->first; c; c = c->next)
            if (c->data) s.append(reinterpret_cast<const char*>(c->data), size_t(c->used));
        return s;
    }
    // Builds the expected element from the export mapping instead of fixed names. 0.05 is added
    // before the size is cut to a whole number, so 11.96 counts as 12.
    static std::string font_element(const BITFONT* f) {
        KVL_EXPORT_FONT e{};
        Get_Export_Font_Mapping(f, &e);
        return "<FONT>" + std::to_string(int(e.sizes[0] + 0.05)) + ",0," + e.names[0] + "<\\FONT>";
    }
};

TEST_F(VxqText, ACaptionOfTwoAndOneLinesIsOneTextElement) {
    // Arrays rather than literals because the caption takes pointers to writable text. The second
    // line carries brace commands that must not show up in the output.
    char l1[] = "Tabelle 1: Lastf\x84lle", l2[] = "nach \xCE{b}Norm\xCE{n}", l3[] = "Stand 2026";
    char* g1[] = {l1, l2};
    char* g3[] = {l3};
    KVL_CAPTION_LINES c{};
    // Group 0 is set in the Big font and group 2 in the Small one. Group 1 stays empty and must
    // leave neither a line nor a font element.
    c.count[0] = 2, c.lines[0] = g1;
    c.count[2] = 1, c.lines[2] = g3;
    KVL_RASTER* r = VXQ_Render_Caption(nullptr, &c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 2000);
    const std::string s = stream_of(r);
    EXPECT_EQ(s, "<TEXT>" + font_element(KVL_FONT_BIG) + "Tabelle 1: Lastf\x84lle\nnach Norm\n" +
                     font_element(KVL_FONT_SMALL) + "Stand 2026<\\TEXT>\n");
    EXPECT_EQ(count_of(s, "<FONT>"), 2);
    // The height is the sum of the bitmap font heights, line by line.
    EXPECT_EQ(r->height, 2 * KVL_FONT_BIG->height + KVL_FONT_SMALL->height);
    Raster_Free(r);
    // No lines: no raster.
    KVL_CAPTION_LINES none{};
    EXPECT_EQ(VXQ_Render_Caption(nullptr, &none), nullptr);
}

TEST_F(VxqText, AChapterTitleLosesItsEscapesAndOneLeadingBlank) {
    // Two blanks lead the text, and just one of them goes.
    KVL_RASTER* r = VXQ_Convert_Text("  LASTANNAHMEN \xCE{b}F\x9AR\xCE{n} DIE DECKE");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 2000);
    EXPECT_EQ(stream_of(r), "<TEXT>" + font_element(KVL_FONT_BIG) + " LASTANNAHMEN F\x9AR DIE DECKE<\\TEXT>\n");
    EXPECT_GT(r->width, 50);
    EXPECT_LE(r->width, KVL_PAGE_WIDTH + 50);
    Raster_Free(r);
    // At most 500 characters of the text.
    const std::string longer(700, 'X');
    r = VXQ_Convert_Text(longer.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(stream_of(r), "<TEXT>" + font_element(KVL_FONT_BIG) + std::string(500, 'X') + "<\\TEXT>\n");
    EXPECT_EQ(r->width, KVL_PAGE_WIDTH + 50);
    Raster_Free(r);
}

} // namespace
