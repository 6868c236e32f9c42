// The RTF driver: documents of hand-built pages (a chapter title, a
// SHOWTEXT block, a marked table of right-aligned numbers with separators,
// a paragraph with tab stops, a graphic block, a second page) laid out
// through the block tree as the page output does, over a table of export
// settings, compared with reviewed RTF files byte for byte
// (TROV_UPDATE_GOLDEN=1 writes them anew); every document passes the RTF
// checker and unrtf reads the texts in order. Then the edge cases of the
// writer and the run writer, and the temporary file that keeps an earlier
// document when an export fails.
#include "font_test_util.h"
#include "rtf_checker.h"

#include "druckhof/devices.h"

#include "kvloutput/blocktree.h"
#include "kvloutput/driver.h"
#include "kvloutput/metafile.h"
#include "kvloutput/rtf.h"
#include "kvloutput/rtfexport.h"
#include "kvloutput/rtfwriter.h"
#include "kvlraster/block.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include "file_bytes_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Ink (1 bits) into a box of a 1-bit raster, straight into its rows.
void ink_box(KVL_RASTER* r, int x1, int y1, int x2, int y2) {
    // Both corners are inclusive and clipped to the raster, so a box may lie partly outside it.
    // The leftmost pixel of a byte is its highest bit: x = 10 goes to byte 1 with mask 0x20. Bits
    // are only set, so overlapping boxes add up.
    for (int y = std::max(0, y1); y <= std::min(y2, r->height - 1); ++y)
        for (int x = std::max(0, x1); x <= std::min(x2, r->width - 1); ++x)
            r->origin[size_t(y) * size_t(r->stride) + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

// Shared by all tests here. SetUp puts the defaults back, and a test changes single fields before
// it opens the document. The source function hands out the address of this record, so such changes
// need no new registration.
KVL_RTF_SETTINGS g_writer_settings;
const KVL_RTF_SETTINGS* writer_settings_source() { return &g_writer_settings; }

// The braces zero every field first, so a setting not listed below starts at 0.
KVL_RTF_SETTINGS defaults() {
    KVL_RTF_SETTINGS s{};
    s.positioning = 1;
    s.reference = 0;
    s.page_breaks = 1;
    s.text_export = 1;
    s.graphic_export = 1;
    s.table_export = 1;
    s.table_form = 1;
    s.multi_column = 1;
    s.open_after_export = 0;
    s.nested_areas = 1;
    s.row_width = 103;
    s.row_height = 120;
    return s;
}

// The interpreter's pixels as the writer receives them: a 1-bit raster
// of 8 pixels a character and one character cell high, a stripe per
// character, so that every picture decodes to something recognisable.
KVL_RASTER* text_pixels(const char* text, int lines = 1) {
    // An empty text still gets one stripe, so the raster never shrinks to the margin alone. Three
    // characters on one line give 32 by 30 pixels with stripes at columns 2 to 5, 10 to 13 and 18
    // to 21.
    int n = std::max<int>(1, int(std::strlen(text)));
    KVL_RASTER* r = Raster_Create_Page(8 * n + 8, 30 * lines);
    if (!r) return nullptr;
    for (int i = 0; i < n; ++i) ink_box(r, 8 * i + 2, 4, 8 * i + 5, 30 * lines - 5);
    return r;
}
KVL_RASTER* fake_heading(const char* text) { return text_pixels(text); }
// Only the first line shapes the stripes, the count just sets the height; there must be at least
// one line, since lines[0] is read unchecked.
KVL_RASTER* fake_block(int count, char** lines) { return text_pixels(lines[0], count); }
// The first group needs at least one line, because its first line gives the width. The height
// counts the lines of all three groups: 2 + 1 + 0 lines make 90 pixels.
KVL_RASTER* fake_caption(const void*, const KVL_CAPTION_LINES* c) {
    return text_pixels(c->lines[0][0], c->count[0] + c->count[1] + c->count[2]);
}
const KVL_CONTENT_EXPORTER kFakeInterpreter = {fake_heading, fake_block, fake_caption, nullptr, nullptr,
                                               nullptr,      nullptr,    nullptr,      nullptr};

// Lowest byte first whatever the host's byte order: 960 (0x3C0) becomes C0 03 00 00. The cast to
// unsigned keeps the shift well defined for negative values.
void put32(std::string& s, int32_t v) {
    for (int k = 0; k < 4; ++k) s += char(uint32_t(v) >> (8 * k) & 0xFF);
}
// The tag brings its own line end, so with a two-letter tag a marker takes 4 bytes plus 4 for each
// value: "tb" with three values is 16 bytes long.
std::string marker(const char* tag, std::initializer_list<int32_t> v) {
    std::string s = "\xCE";
    s += tag;
    for (int32_t x : v) put32(s, x);
    return s;
}

// A marked table as the table exporter writes it: a head row and two rows
// of right-aligned numbers, separators between the columns.
KVL_RASTER* marked_table(int form) {
    KVL_RASTER* r = Raster_Create(KVL_RTF_TABLE_RASTER, 400, 120, 0, 0, 0);
    ink_box(r, 0, 0, 399, 1);
    ink_box(r, 200, 0, 201, 119);
    std::string s;
    // This form returns early with plain runs and the same cell texts, so the search for the
    // table's words in the document tests works for both forms.
    if (form == 2) {
        // RTF text: lines with exact spacing, no markers.
        s = "\\sl192\n{\\f0\\fs20 Feld    Moment M\\line }\n{\\f0\\fs20 1          12,50\\line }\n"
            "{\\f0\\fs20 2           7,25}\n";
        Raster_Append_Bytes(s.data(), int(s.size()), r);
        return r;
    }
    // Twenty values, 80 bytes after the tag, all zero but the one at index 11.
    int tp[20] = {};
    tp[11] = 3;
    s += "\xCEtp\n";
    for (int v : tp) put32(s, v);
    // Appends one complete row: the row marker, a cell definition for each of the two columns,
    // then each cell's text between its "cb" and "ce" markers, then "te". The first cell is
    // left-aligned, the second right-aligned. A header row adds 8 to the last value of each
    // definition, giving 9 and 10 instead of 1 and 2.
    auto row = [&](const char* a, const char* b, int header) {
        s += marker("tb\n", {0, 40, header});
        s += marker("cx\n", {0, 960, 48, 0, 14, 0, 1 | (header ? 8 : 0)});
        s += marker("cx\n", {0, 1920, 0, 0, 14, 48, 2 | (header ? 8 : 0)});
        s += marker("cb\n", {});
        s += "\\ql \\nowrap\n";
        s += a;
        s += marker("ce\n", {});
        s += marker("cb\n", {});
        s += "\\qr \\nowrap\n";
        s += b;
        s += marker("ce\n", {});
        s += marker("te\n", {1});
    };
    row("{\\f0\\fs20 Feld}", "{\\f0\\fs20 Moment\\~M}", 1);
    row("{\\f0\\fs20 1}", "{\\f0\\fs20 12,50}", 0);
    row("{\\f0\\fs20 2}", "{\\f0\\fs20 7,25}", 0);
    Raster_Append_Bytes(s.data(), int(s.size()), r);
    return r;
}

// A paragraph raster with one record: tab stops and exact line spacing.
KVL_RASTER* tab_paragraph() {
    KVL_RASTER* r = Raster_Create(KVL_RTF_PARAGRAPH_RASTER, 600, 60, 0, 0, 0);
    ink_box(r, 10, 10, 300, 20);
    std::string s;
    // The record is seven values, 28 bytes, and has to stand ahead of the RTF text in the stream.
    for (int v : {3, 20, 0, 6, 4, 0, 60}) put32(s, v);
    s += "\\tqr\\tx1440\n\\sl-240\n{\\f0\\fs20 Last\\tab 12,5\\line }{\\f0\\fs20 Summe\\tab 20,0}\n";
    // Appended as a character, the zero counts in s.size() and so reaches the raster's stream as
    // the end of the text.
    s += '\0';
    Raster_Append_Bytes(s.data(), int(s.size()), r);
    return r;
}

// A graphic block: a 1-bit raster with a frame and a diagonal.
KVL_RASTER* graphic(int w = 90, int h = 50) {
    // Only the top and bottom edges and the diagonal are inked, the sides stay open. The diagonal
    // stops at the shorter side, so at 17 by 3 the middle row holds a single pixel, at column 1.
    KVL_RASTER* r = Raster_Create_Page(w, h);
    ink_box(r, 0, 0, w - 1, 0);
    ink_box(r, 0, h - 1, w - 1, h - 1);
    for (int i = 0; i < std::min(w, h); ++i) ink_box(r, i, i, i, i);
    return r;
}

// Turns a 1-bit raster into the form in which the checker returns a decoded picture, row by row
// from the top with ink as 0 and paper as 0xFFFFFF, so that the two can be compared directly.
std::vector<uint32_t> pixels_of(const KVL_RASTER* r) {
    std::vector<uint32_t> px;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            const unsigned char* row = r->origin + size_t(y) * size_t(r->stride);
            px.push_back((row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFFFFFF);
        }
    return px;
}

// Collects the blocks of one page and sends them through the driver. A raster given to add()
// belongs to the page from then on and is freed by output(), so a caller that needs its pixels
// later must copy it first.
struct RtfPage {
    std::vector<KVL_PLACED_BLOCK> blocks;
    void add(KVL_RASTER* r, int x, int y) {
        KVL_PLACED_BLOCK b{};
        // Blocks are placed in steps of 8 pixels across: x = 96 becomes 12, and anything between
        // two steps is rounded down. The rows stay in pixels.
        b.x = x / 8;
        b.y = y;
        b.raster = r;
        b.number = int(blocks.size()) + 1;
        blocks.push_back(b);
    }
    // As the page output hands a page to a block driver.
    void output(int top, int bottom) {
        ASSERT_EQ(KVL_RTF_DRIVER.begin_page(), 1);
        // The links are made only now, because the vector may move its elements while blocks are
        // still being added, and a pointer taken in add() would then dangle. The last block keeps
        // the null it got when it was zeroed.
        for (size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i].next = &blocks[i + 1];
        int flags = KVL_RTF_DRIVER.query_flags();
        KVL_PLACED_BLOCK *head = nullptr, *tail = nullptr;
        // The corners of the area are inclusive, hence the - 1: a page from 180 to 3300 covers
        // rows 180 to 3299. The driver's own flags decide whether the tree is fitted and whether
        // it is limited to one level.
        KVL_BLOCK_NODE* tree = Build_Block_Tree(blocks.empty() ? nullptr : &blocks[0], 0, top,
                                                KVL_PAGE_WIDTH - 1, bottom - 1,
                                                (flags & KVL_DRV_TREE_FIT) ? KVL_TREE_FIT : 0,
                                                (flags & KVL_DRV_TREE_SHALLOW) ? 1 : -1, &head, &tail);
        // Without a tree the blocks go to the driver one at a time, in the order they were added,
        // with x turned back into pixels.
        if (tree) KVL_RTF_DRIVER.put_blocks(tree, top, top, bottom);
        else
            for (KVL_PLACED_BLOCK& b : blocks)
                KVL_RTF_DRIVER.put_page_bitmap(b.raster, 8 * b.x, b.y, b.y, b.y + b.raster->height - 1,
                                               b.y, 0, KVL_PAGE_WIDTH);
        // The tree was built over these blocks, so it is released before their rasters and before
        // the vector is emptied.
        Free_Block_Tree(tree);
        for (KVL_PLACED_BLOCK& b : blocks) Raster_Free(b.raster);
        blocks.clear();
    }
};

// Runs the one global RTF driver against a directory of its own. A test changes the settings,
// calls open(), sends its pages and ends or aborts the document, in that order. SetUp replaces
// global state of the output library, and TearDown has to put all of it back so that the next test
// starts afresh.
class RtfWriter : public GeneratedFonts {
protected:
    fs::path dir;
    KVL_PAGE_RECORD page{};
    // Copied when the fixture is constructed, before SetUp points the driver at the page record,
    // so restoring it also drops the pointer into this object.
    KVL_OUTPUT_DRIVER saved = KVL_RTF_DRIVER;
    int colour_output = 1;
    // Kept because open() overwrites the global page size with the printable area of the document.
    int page_width = KVL_PAGE_WIDTH, page_height = KVL_PAGE_HEIGHT;
    std::vector<KVL_RASTER*> pictures; // what the graphic blocks held, for the checker

    void SetUp() override {
        use(300, 3);
        Load_Bit_Fonts();
        char tmpl[] = "/tmp/rtfwriterXXXXXX";
        const char* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/rtfwriterXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer closed by a
        // zero.
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr) << tmpl;
        dir = buf.data();
        g_writer_settings = defaults();
        colour_output = KVL_COLOR_OUTPUT;
        KVL_COLOR_OUTPUT = 0;
        KVL_RTF_SETTINGS_SOURCE = writer_settings_source;
        KVL_DEFAULT_EXPORTER = &kFakeInterpreter;
        std::snprintf(page.name, sizeof page.name, "A4");
        // Millimetres: 210 by 297 less the margins leaves 175 by 267, which at 300 dpi is about
        // 2067 pixels across. That is why open() expects a width above 2000.
        page.paper_width = 210;
        page.paper_height = 297;
        page.left = 20;
        page.right = 15;
        page.top = 15;
        page.bottom = 15;
        KVL_RTF_DRIVER.page_records = &page;
        KVL_RTF_DRIVER.page_record_count = 1;
        KVL_RTF_DRIVER.page_record_index = 0;
        KVL_CURRENT_DRIVER = &KVL_RTF_DRIVER;
    }
    void TearDown() override {
        // Comes first, while the driver still has its page record and settings: some tests, such
        // as those for single runs, leave their document open. It also has to precede the removal
        // of the directory the document is written to.
        KVL_RTF_DRIVER.abort_document();
        KVL_RTF_DRIVER = saved;
        KVL_CURRENT_DRIVER = nullptr;
        KVL_DEFAULT_EXPORTER = nullptr;
        KVL_RTF_SETTINGS_SOURCE = nullptr;
        KVL_COLOR_OUTPUT = colour_output;
        KVL_PAGE_WIDTH = page_width;
        KVL_PAGE_HEIGHT = page_height;
        Set_RTF_Export_Path(nullptr);
        for (KVL_RASTER* r : pictures) Raster_Free(r);
        fs::remove_all(dir);
        GeneratedFonts::TearDown();
    }

    // Opens a document in the test directory and returns its path. The export path must be set
    // before the driver opens, since the driver takes it from there. The settings must be complete
    // by then too.
    std::string open(const std::string& name) {
        std::string path = (dir / name).string();
        Set_RTF_Export_Path(path.c_str());
        int w = 0, h = 0;
        EXPECT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 1) << RTF_Export_Failure();
        EXPECT_GT(w, 2000);
        // The page raster of the run is the printable area.
        KVL_PAGE_WIDTH = w;
        KVL_PAGE_HEIGHT = h;
        return path;
    }

    // The fixture document: two pages of the contents named above.
    std::string write_document(const std::string& name) {
        // Writes with whatever is in the shared settings at this moment; the table form is also
        // read below, to build the table to match.
        std::string path = open(name);
        RtfPage p;
        p.add(Driver_Convert_Text(" Kapitel 1 {Lasten} f\x84llt"), 0, 200);
        // The lines are arrays, not literals, because the block function takes pointers to
        // writable characters.
        char l1[] = "Pos. 1  Moment M = 12,50 kNm";
        char l2[] = "Pos. 2  \xCE_Querkraft\xCE" "r V = 7,25 kN";
        char l3[] = "Nachweis erf\x81llt";
        char* lines[] = {l1, l2, l3};
        p.add(Driver_Text_Block(3, lines), 0, 300);
        p.add(marked_table(g_writer_settings.table_form), 0, 420);
        p.add(tab_paragraph(), 0, 600);
        KVL_RASTER* g = graphic();
        // Copied before the page takes the graphic over, as output() frees the original. The copy
        // lets the test compare pixels afterwards, and TearDown frees it.
        pictures.push_back(Raster_Create_Page(g->width, g->height));
        Raster_Copy(g, pictures.back());
        p.add(g, 96, 700);
        p.output(180, 3300);
        RtfPage p2;
        char l4[] = "Seite 2: Auflager";
        char* more[] = {l4};
        p2.add(Driver_Text_Block(1, more), 0, 200);
        p2.output(180, 3300);
        // The file can be read only after this call, because until then the target path does not
        // hold the new document.
        EXPECT_EQ(KVL_RTF_DRIVER.end_document(), 1) << RTF_Export_Failure();
        return file_bytes(path);
    }

    void expect_golden(const std::string& doc, const std::string& name) {
        fs::path golden = fs::path(TROV_TEST_SOURCE_DIR) / "fixtures" / "rtf" / name;
        // Only a value that begins with 1 counts. The stream is a temporary and is closed at the
        // end of its statement, so the comparison below reads the file just written.
        if (const char* u = std::getenv("TROV_UPDATE_GOLDEN"); u && *u == '1') {
            fs::create_directories(golden.parent_path());
            std::ofstream(golden, std::ios::binary) << doc;
        }
        EXPECT_EQ(doc, file_bytes(golden.string())) << "golden " << name;
    }
};

// The fields follow the golden name in the order used by the table below, which fills them by
// position.
struct Case {
    const char* golden;
    int positioning, reference, page_breaks, text_export, graphic_export, table_form, table_export;
};
// The first row is the base; every other row departs from it in one or two settings, so a
// difference in one golden file points to the setting behind it.
const Case kCases[] = {
    {"relative_dib.rtf", 1, 0, 1, 1, 1, 1, 1},
    {"relative_wmf.rtf", 1, 0, 1, 1, 2, 1, 1},
    {"relative_emf.rtf", 1, 0, 1, 1, 3, 1, 1},
    {"absolute_margin.rtf", 2, 0, 1, 1, 1, 1, 1},
    {"absolute_page.rtf", 2, 1, 1, 1, 1, 1, 1},
    {"table_as_text.rtf", 1, 0, 1, 1, 1, 2, 1},
    {"no_page_breaks.rtf", 1, 0, 0, 1, 1, 1, 1},
    {"texts_as_pictures.rtf", 1, 0, 1, 2, 1, 1, 2},
};

class RtfDocuments : public RtfWriter, public ::testing::WithParamInterface<Case> {};

TEST_P(RtfDocuments, EqualTheReviewedFilePassTheCheckerAndReadInOrder) {
    const Case& c = GetParam();
    g_writer_settings.positioning = c.positioning;
    g_writer_settings.reference = c.reference;
    g_writer_settings.page_breaks = c.page_breaks;
    g_writer_settings.text_export = c.text_export;
    g_writer_settings.graphic_export = c.graphic_export;
    g_writer_settings.table_form = c.table_form;
    g_writer_settings.table_export = c.table_export;
    std::string doc = write_document("Drucklisten.rtf");
    expect_golden(doc, c.golden);

    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    // The graphic block, and with texts as pictures every text too.
    ASSERT_FALSE(check.pictures.empty());
    // Found by its size, 90 by 50, because with texts as pictures the document holds other
    // pictures as well.
    const RtfPicture* graphic_picture = nullptr;
    for (const RtfPicture& p : check.pictures)
        if (p.width == pictures[0]->width && p.height == pictures[0]->height) graphic_picture = &p;
    ASSERT_NE(graphic_picture, nullptr);
    EXPECT_EQ(graphic_picture->kind, c.graphic_export == 1 ? "dib" : c.graphic_export == 2 ? "wmf" : "emf");
    EXPECT_EQ(graphic_picture->pixels, pixels_of(pictures[0]));

    if (c.text_export == 2) {
        EXPECT_EQ(doc.find("Kapitel"), std::string::npos);
        // One picture for each block: title, text block, table, paragraph and graphic on the first
        // page, and the text block on the second.
        EXPECT_EQ(check.pictures.size(), 6u);
        return;
    }
    EXPECT_EQ(check.pictures.size(), 1u);
    // The golden comparison and the checker have already run here, so a machine without unrtf
    // skips just the reading order.
    if (!Have_Unrtf()) GTEST_SKIP() << "unrtf fehlt (Paket unrtf)";
    std::string text = Unrtf_Text(dir.string(), "Drucklisten.rtf");
    // Each search starts where the previous text was found, so the order counts: the "12,50"
    // wanted after "Feld" cannot be the one in "Pos. 1". Words are cut off before an umlaut, and
    // the double spaces of the source are expected as single ones.
    size_t at = 0;
    for (const char* want : {"Kapitel 1 {Lasten} f", "Pos. 1 Moment M = 12,50 kNm", "Querkraft",
                             "Nachweis erf", "Feld", "12,50", "7,25", "Last", "Summe", "Seite 2: Auflager"}) {
        size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << want << " nach Stelle " << at << " in:\n" << text;
        if (found != std::string::npos) at = found;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, RtfDocuments, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the ".rtf" goes: "relative_dib.rtf" becomes
                             // "relative_dib".
                             std::string n = info.param.golden;
                             return std::regex_replace(n.substr(0, n.size() - 4), std::regex("[^A-Za-z0-9]"), "_");
                         });

// ---- Edge cases of the writer ----------------------------------------------------------

TEST_F(RtfWriter, EmptyDocumentStillGetsItsTables) {
    for (int breaks : {1, 0}) {
        g_writer_settings.page_breaks = breaks;
        std::string path = open("leer.rtf");
        ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
        std::string doc = file_bytes(path);
        EXPECT_TRUE(Check_Rtf(doc).ok) << Check_Rtf(doc).why;
        EXPECT_NE(doc.find("{\\fonttbl\r\n{\\f0\\fcharset0\\fprq2 "), std::string::npos);
        EXPECT_NE(doc.find("{\\colortbl\r\n\\red0\\green0\\blue0;\r\n\\red255\\green255\\blue255;\r\n"
                           "\\red255\\green0\\blue0;}\r\n"),
                  std::string::npos);
        EXPECT_NE(doc.find("\\sectd\\sbknone\\colsx360\\pgncont\\ltrsect\r\n"), std::string::npos);
        // Millimetres in twips, cut off and not rounded: 210 mm * 1440 / 25.4 = 11905.5 gives
        // 11905, and the left margin of 20 mm, 1133.9, gives 1133.
        EXPECT_NE(doc.find("\\paperw11905\\paperh16837\\margt850\\margb850\\margl1133\\margr850\r\n"),
                  std::string::npos);
        // Without page breaks the document ends in an empty paragraph of its own; with them the
        // closing brace follows the section words directly.
        const std::string end = breaks ? "\\ltrsect\r\n}\r\n" : "\\ltrsect\r\n{\\pard\\plain\\f0\\fs24\\cf0\\par}}\r\n";
        EXPECT_EQ(doc.substr(doc.size() - end.size()), end);
    }
}

TEST_F(RtfWriter, PageBreakOnlyFromTheSecondPageAndOnlyWithPageBreaksOn) {
    for (int breaks : {1, 0}) {
        g_writer_settings.page_breaks = breaks;
        std::string path = open("seiten.rtf");
        for (int i = 0; i < 3; ++i) {
            RtfPage p;
            p.add(graphic(), 0, 300);
            p.add(graphic(), 0, 600);
            p.output(180, 3300);
        }
        ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
        std::string doc = file_bytes(path);
        size_t count = 0, first_pict = doc.find("{\\pict"), first_break = doc.find("\\pagebb");
        // Moving on by one after each hit keeps the search from finding the same place again.
        for (size_t at = 0; (at = doc.find("\\pagebb", at)) != std::string::npos; ++at) ++count;
        // Three pages have two boundaries between them.
        EXPECT_EQ(count, breaks ? 2u : 0u);
        if (breaks) {
            EXPECT_LT(first_pict, first_break); // not on the first page
        }
        // With several columns a page (the default) no page slices the tables.
        EXPECT_EQ(KVL_RTF_DRIVER.query_flags() & 0x3000, breaks ? 0 : 0x3000);
    }
}

TEST_F(RtfWriter, ThreeSideBySideBlocksBecomeOneRow) {
    std::string path = open("reihe.rtf");
    RtfPage p;
    // Same top row and height, and 600 free pixels between neighbours: 0 to 199, 800 to 999 and
    // 1600 to 1799.
    p.add(graphic(200, 60), 0, 300);
    p.add(graphic(200, 60), 800, 300);
    p.add(graphic(200, 60), 1600, 300);
    p.output(180, 3300);
    ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
    std::string doc = file_bytes(path);
    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    auto count = [&](const std::string& w) {
        size_t n = 0;
        for (size_t at = 0; (at = doc.find(w, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    // One row: opened once, defined before each cell again, closed once.
    EXPECT_EQ(count("\\row}"), 1u);
    // Once when the row opens and once more before each of the three cells. Every definition lists
    // all three cell edges, hence 4 * 3 = 12 in the next check.
    EXPECT_EQ(count("\\trowd"), 4u);
    EXPECT_EQ(count("\\cellx"), 12u);
    // The line end is part of the search, otherwise every \cellx would be counted too.
    EXPECT_EQ(count("\\cell\r\n"), 3u);
    EXPECT_EQ(check.pictures.size(), 3u);
    EXPECT_NE(doc.find("\\intbl\\itap1\r\n"), std::string::npos);
}

TEST_F(RtfWriter, AbsolutePositioningFormsNoRowsAndPlacesEveryFrameOnTheMargin) {
    g_writer_settings.positioning = 2;
    std::string path = open("absolut.rtf");
    RtfPage p;
    p.add(graphic(200, 60), 0, 300);
    p.add(graphic(200, 60), 800, 300);
    p.output(180, 3300);
    ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
    std::string doc = file_bytes(path);
    EXPECT_EQ(doc.find("\\trowd"), std::string::npos);
    // At 300 dpi a pixel is 1440 / 300 = 4.8 twips: row 300 is at 1440, the height of 60 gives
    // 288, and column 800 of the second frame gives 3840.
    EXPECT_NE(doc.find("{\\pard\\s128\r\n\\phmrg\\posx0\r\n\\pvmrg\\posy1440\r\n\\absh288\r\n"), std::string::npos);
    EXPECT_NE(doc.find("\\phmrg\\posx3840\r\n\\pvmrg\\posy1440\r\n"), std::string::npos);
}

TEST_F(RtfWriter, OneBitPictureHasTheColourTableWithWhiteFirst) {
    std::string path = open("bild.rtf");
    RtfPage p;
    p.add(graphic(17, 3), 0, 300);
    p.output(180, 3300);
    ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
    std::string doc = file_bytes(path);
    // The goal sizes are rounded up: 17 pixels * 4.8 = 81.6 gives 82, and 3 * 4.8 = 14.4 gives 15.
    // A row of 17 bits is padded to 4 bytes. The full top and bottom rows read ffff8000, and the
    // middle row has just pixel 1 of the diagonal, 40000000.
    EXPECT_NE(doc.find("{\\pict\\dibitmap0\\picw17\\pich3\\picwgoal82\\pichgoal15\r\n"
                       "\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes4\r\n"
                       "2800000011000000fdffffff0100010000000000000000000000000000000000"
                       "0000000000000000ffffff0000000000\r\n"
                       "ffff8000\r\n"
                       "40000000\r\n"
                       "ffff8000\r\n}\r\n"),
              std::string::npos)
        << doc;
}

// ---- The temporary file -----------------------------------------------------------------

TEST_F(RtfWriter, AbortKeepsTheEarlierDocumentAndLeavesNothingElse) {
    std::string path = (dir / "Bericht.rtf").string();
    // The temporary stream is closed at the end of the statement, so the earlier document is
    // complete on disk before the export begins.
    std::ofstream(path) << "frueher";
    open("Bericht.rtf");
    RtfPage p;
    p.add(graphic(), 0, 300);
    p.output(180, 3300);
    ASSERT_EQ(KVL_RTF_DRIVER.abort_document(), 1);
    EXPECT_EQ(file_bytes(path), "frueher");
    // A single entry means that the temporary file is gone as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(RtfWriter, WriteErrorIsAFailureInGermanAndKeepsTheEarlierDocument) {
    std::string path = (dir / "Bericht.rtf").string();
    std::ofstream(path) << "frueher";
    open("Bericht.rtf");
    // What a full disk does to the writes of the run.
    ASSERT_NE(RTF_Output(), nullptr);
    // Set by hand after a successful open, so the failure shows up only when the document is
    // ended.
    RTF_Output()->error = true;
    EXPECT_EQ(KVL_RTF_DRIVER.end_document(), 0);
    EXPECT_EQ(std::string(RTF_Export_Failure()),
              "Die Datei\n\"" + path + "\"\nkonnte nicht vollst\x84ndig geschrieben werden.");
    EXPECT_EQ(file_bytes(path), "frueher");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(RtfWriter, SuccessReplacesTheEarlierDocument) {
    std::string path = (dir / "Bericht.rtf").string();
    std::ofstream(path) << "frueher";
    open("Bericht.rtf");
    ASSERT_EQ(KVL_RTF_DRIVER.end_document(), 1);
    // A search from the back limited to position 0 succeeds only if the document begins with this
    // header.
    EXPECT_EQ(file_bytes(path).rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n", 0), 0u);
    EXPECT_EQ(std::string(RTF_Export_Failure()), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // Readable as any file the user creates, not only by the owner.
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // file must have the mode 0644.
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0666 & ~mask));
}

TEST_F(RtfWriter, FileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    std::string path = (dir / "fehlt" / "x.rtf").string();
    // The driver is opened directly, because the fixture's open() expects success.
    Set_RTF_Export_Path(path.c_str());
    int w = 0, h = 0;
    EXPECT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 0);
    EXPECT_EQ(std::string(RTF_Export_Failure()), "Die Datei\n\"" + path + "\"\nkann nicht erzeugt werden.");
    // The missing directory must not be created on the way.
    EXPECT_FALSE(fs::exists(dir / "fehlt"));
    // Without settings there is no document either.
    KVL_RTF_SETTINGS_SOURCE = nullptr;
    EXPECT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 0);
    EXPECT_EQ(std::string(RTF_Export_Failure()), "Es sind keine Einstellungen des RTF-Exports vorhanden!");
}

// ---- Runs ---------------------------------------------------------------------------------

struct RunCase {
    const char* name;
    const char* text;
    const char* expected; // the RTF between the font words and the closing brace
};

class RtfRuns : public RtfWriter, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RtfRuns, WriteTheCharactersAndAttributes) {
    open("lauf.rtf");
    // The run refers to a font by its number, so the tables are written first, as in a real
    // document.
    ASSERT_EQ(RTF_Write_Tables(), 1);
    std::string out;
    const RunCase& c = GetParam();
    RTF_Write_Run(out, KVL_FONT_NORMAL, KVL_FONT_SMALL, c.text, int(std::strlen(c.text)), 0, 0, 1);
    // The font words of the normal font come first.
    std::smatch m;
    // The font number and size are matched by pattern and cut off, so the expected texts do not
    // depend on the order of the font table.
    ASSERT_TRUE(std::regex_search(out, m, std::regex("^\\{\\\\f[0-9]+\\\\fs[0-9]+ "))) << out;
    EXPECT_EQ(out.substr(size_t(m.length())), c.expected);
}

// Braces in the text become \'7b and \'7d, so that only the writer's own braces form groups. Bytes
// change from the code page of the texts to that of the document: 0x84 becomes \'e4. An attribute
// still on at the end of the text gets its group closed before the run's own brace, as the last
// case shows.
const RunCase kRuns[] = {
    {"Braces", "a{b}c", "a\\'7bb\\'7dc}\n"},
    {"HighBytes", "f\x84llt", "f\\'e4llt}\n"},
    {"SubscriptUnderlined", "M\xCE(\xCE\\\xCE_y\xCE)x",
     "M{\\sub {\\ul y}}x}\n"},
    {"UnderlinedAtTheEnd", "x\xCE_y", "x{\\ul y}}\n"},
};
INSTANTIATE_TEST_SUITE_P(Texts, RtfRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfWriter, ShowtextLinesAreRunsInBracesWithLineBreaksButTheLast) {
    open("text.rtf");
    char a[] = "eins", b[] = "zwei", c[] = "drei";
    char* lines[] = {a, b, c};
    KVL_RASTER* r = RTF_Text_Block(3, lines);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, KVL_RTF_TEXT_RASTER);
    std::string s;
    // The stream is joined from its chunks first, because a run may be split between two of them.
    for (const KVL_STREAM_CHUNK* k = &r->first; k; k = k->next)
        s.append(reinterpret_cast<const char*>(k->data), size_t(k->used));
    Raster_Free(r);
    std::regex run("\\{\\\\f[0-9]+\\\\fs[0-9]+ ([a-z]+)(\\\\line )?\\}\n");
    std::vector<std::string> got;
    // A plus sign stands for a \line at the end of the run, so one list checks both the texts and
    // the breaks.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), run); it != std::sregex_iterator(); ++it)
        got.push_back((*it)[1].str() + ((*it)[2].matched ? "+" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"eins+", "zwei+", "drei"})) << s;
}

TEST_F(RtfWriter, CaptionOfTwoPlusOneLinesIsOneTextWithTwoFonts) {
    open("titel.rtf");
    char a[] = "Bild 1", b[] = "Lageplan", c[] = "Ma\xE1stab 1:100";
    char* g0[] = {a, b};
    char* g1[] = {c};
    // Two lines in the first group, one in the second; the third is empty and has no array.
    KVL_CAPTION_LINES cap{{2, 1, 0}, {g0, g1, nullptr}};
    KVL_RASTER* r = RTF_Render_Caption(nullptr, &cap);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, KVL_RTF_TEXT_RASTER);
    std::string s;
    for (const KVL_STREAM_CHUNK* k = &r->first; k; k = k->next)
        s.append(reinterpret_cast<const char*>(k->data), size_t(k->used));
    Raster_Free(r);
    // The text part takes as little as it can. A greedy one would swallow the \line as well, and
    // the third group would never match.
    std::regex run("\\{(\\\\f[0-9]+\\\\fs[0-9]+) ([^}]+?)(\\\\line )?\\}\n");
    std::vector<std::string> fonts, texts;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), run); it != std::sregex_iterator(); ++it) {
        fonts.push_back((*it)[1]);
        texts.push_back((*it)[2].str() + ((*it)[3].matched ? "+" : ""));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Bild 1+", "Lageplan+", "Ma\\'dfstab 1:100"})) << s;
    ASSERT_EQ(fonts.size(), 3u);
    // Lines of the same group share font and size, and the second group has to differ from the
    // first.
    EXPECT_EQ(fonts[0], fonts[1]);
    EXPECT_NE(fonts[1], fonts[2]);
}

} // namespace
