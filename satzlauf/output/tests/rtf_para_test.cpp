// The RTF exporter's paragraphs (#SHOWPARA): the paragraph records of a
// raster (flags, indent, spaces where the paragraph's first and last line
// lie, place and height), tab stops, exact line spacing and the lines as
// runs; and a print list with paragraphs exported end to end.
#include "font_test_util.h"
#include "rtf_checker.h"
#include "rtf_run_harness.h"

#include "kvloutput/pararecord.h"
#include "kvloutput/rtfexport.h"

#include "file_bytes_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rtf_para_tests {

namespace fs = std::filesystem;

// The run's line store as the interpreter would have laid it out.
struct Line {
    std::string text;
    int top, bottom;
};
std::vector<Line> g_lines;
const char* line_text(int i) { return g_lines.at(size_t(i)).text.c_str(); }
int line_top(int i) { return g_lines.at(size_t(i)).top; }
int line_bottom(int i) { return g_lines.at(size_t(i)).bottom; }
const KVL_PARA_LINE_STORE kStore = {line_text, line_top, line_bottom};

KVL_RASTER* blank_part(int width, int height, KVL_PARA_RECORD*, int, KVL_PARA_RECORD*, int) {
    return Raster_Create_Page(width, height);
}
const KVL_CONTENT_EXPORTER kBlank = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, blank_part};

KVL_RTF_SETTINGS g_para_settings;
const KVL_RTF_SETTINGS* para_settings_source() { return &g_para_settings; }

struct Record {
    int flags, left, right, before, after, y, height;
    std::string rtf;
};

std::vector<Record> records_of(const KVL_RASTER* r) {
    std::string s;
    for (const KVL_STREAM_CHUNK* c = &r->first; c; c = c->next)
        if (c->used > 0 && c->data) s.append(reinterpret_cast<const char*>(c->data), size_t(c->used));
    std::vector<Record> out;
    size_t at = 0;
    while (at + 28 <= s.size()) {
        int v[7];
        for (int i = 0; i < 7; ++i) {
            uint32_t u = 0;
            for (int k = 0; k < 4; ++k) u |= uint32_t(static_cast<unsigned char>(s[at + 4 * size_t(i) + size_t(k)])) << (8 * k);
            v[i] = int32_t(u);
        }
        at += 28;
        size_t end = s.find('\0', at);
        EXPECT_NE(end, std::string::npos) << "record text without its 0 byte";
        if (end == std::string::npos) end = s.size();
        out.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], s.substr(at, end - at)});
        at = end + 1;
    }
    EXPECT_EQ(at, s.size());
    return out;
}

size_t count(const std::string& s, const std::string& w) {
    size_t n = 0;
    for (size_t at = 0; (at = s.find(w, at)) != std::string::npos; ++at) ++n;
    return n;
}

class RtfParagraphs : public GeneratedFonts {
protected:
    KVL_TAB_ENTRY stops[3] = {{0x21, 3.0}, {0x31, 12.0}, {0x0, 50}};
    KVL_TAB_ENTRY every[1] = {{0x1, 2.0}};
    KVL_PARA_RECORD p1{}, p2{}, p3{};
    fs::path dir;
    KVL_PAGE_RECORD page{};
    KVL_OUTPUT_DRIVER saved = KVL_RTF_DRIVER;

    void SetUp() override {
        use(300, 3);
        Load_Bit_Fonts();
        std::string t = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/rtfparaXXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        // Three paragraphs of 40-pixel lines as the layout leaves them: the
        // first indented, with spaces and three tab stops, the second with
        // a repeating interval, the third with spaces of its own.
        g_lines = {{"Feld\xCEtMitte\xCEtRechts", 30, 71}, {"zweite", 71, 152}, {"a\xCEtb\xCEtc", 152, 193},
                   {"eins", 243, 284},                   {"zwei", 284, 325},  {"drei", 325, 436}};
        p1 = {0, 4, 30, 40, 0, 60, 0, 0, 0, 1.0, 0, 3, stops, 2, 0, &p2};
        p2 = {0, 4, 0, 0, 0, 0, 0, 0, 0, 1.0, 0x2, 1, every, 1, 2, &p3};
        p3 = {0, 4, 50, 70, 0, 0, 0, 0, 0, 1.0, 0, 0, nullptr, 3, 3, nullptr};
        KVL_PARA_LINES = &kStore;
        KVL_DEFAULT_EXPORTER = &kBlank;
        g_para_settings = KVL_RTF_SETTINGS{1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 103, 120};
        KVL_RTF_SETTINGS_SOURCE = para_settings_source;
        page.paper_width = 210, page.paper_height = 297, page.left = 20, page.right = 15, page.top = 15,
        page.bottom = 15;
        KVL_RTF_DRIVER.page_records = &page;
        KVL_RTF_DRIVER.page_record_count = 1;
        KVL_CURRENT_DRIVER = &KVL_RTF_DRIVER;
    }
    void TearDown() override {
        KVL_RTF_DRIVER.abort_document();
        KVL_RTF_DRIVER = saved;
        KVL_CURRENT_DRIVER = nullptr;
        KVL_PARA_LINES = nullptr;
        KVL_DEFAULT_EXPORTER = nullptr;
        KVL_RTF_SETTINGS_SOURCE = nullptr;
        fs::remove_all(dir);
        GeneratedFonts::TearDown();
    }
    // Opens a document, so that the writer's settings hold.
    void open() {
        const std::string path = (dir / "p.rtf").string();
        Set_RTF_Export_Path(path.c_str());
        int w, h;
        ASSERT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 1);
    }
    std::vector<Record> part(KVL_PARA_RECORD* first, int first_index, KVL_PARA_RECORD* last, int last_index,
                             int height) {
        KVL_RASTER* r = Driver_Paragraph(1000, height, first, first_index, last, last_index);
        EXPECT_NE(r, nullptr);
        if (!r) return {};
        EXPECT_EQ(r->kind, KVL_RTF_PARAGRAPH_RASTER);
        EXPECT_EQ(r->width, 1000);
        std::vector<Record> out = records_of(r);
        Raster_Free(r);
        return out;
    }
};

TEST_F(RtfParagraphs, RecordsTileTheRasterWithSpacesWhereTheParagraphsBeginAndEnd) {
    open();
    struct Want {
        int flags, left, before, after, y, height;
        size_t lines;
    };
    struct Case {
        const char* what;
        KVL_PARA_RECORD *first, *last;
        int first_index, last_index, height;
        std::vector<Want> want;
    } cases[] = {
        {"the whole run", &p1, nullptr, 0, 0, 436,
         {{1, 60, 30, 40, 0, 152, 2}, {0, 0, 0, 0, 152, 41, 1}, {2, 0, 50, 70, 193, 243, 3}}},
        // The third paragraph cut by the page after its first line: its
        // space before on the first page, its space after on the next.
        {"page one", &p1, &p3, 0, 1, 300, {{1, 60, 30, 40, 0, 152, 2}, {0, 0, 0, 0, 152, 41, 1}, {2, 0, 50, 0, 193, 107, 1}}},
        {"page two", &p3, nullptr, 1, 0, 193, {{3, 0, 0, 70, 0, 193, 2}}},
        // A part ending at a paragraph's start leaves that paragraph out.
        {"up to the third", &p1, &p3, 0, 0, 193, {{1, 60, 30, 40, 0, 152, 2}, {2, 0, 0, 0, 152, 41, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> got = part(c.first, c.first_index, c.last, c.last_index, c.height);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const Want& w = c.want[i];
            EXPECT_EQ(got[i].flags, w.flags);
            EXPECT_EQ(got[i].left, w.left);
            EXPECT_EQ(got[i].right, 0);
            EXPECT_EQ(got[i].before, w.before);
            EXPECT_EQ(got[i].after, w.after);
            EXPECT_EQ(got[i].y, w.y);
            EXPECT_EQ(got[i].height, w.height);
            // One run in braces per line; the breaks between them only.
            EXPECT_EQ(count(got[i].rtf, "}\n"), w.lines);
            EXPECT_EQ(count(got[i].rtf, "\\line "), w.lines - 1);
        }
    }
}

TEST_F(RtfParagraphs, TabStopsAndExactLineSpacing) {
    open();
    std::vector<Record> got = part(&p1, 0, nullptr, 0, 436);
    ASSERT_EQ(got.size(), 3u);
    // 3 cm centred, 12 cm right and 50 pixels, measured from the margin.
    EXPECT_EQ(got[0].rtf.substr(0, got[0].rtf.find('{')), "\\tqc\\tx1700\n\\tqr\\tx6802\n\\tx240\n\\sl-196\n");
    EXPECT_NE(got[0].rtf.find("Feld\\tab Mitte\\tab Rechts\\line }"), std::string::npos) << got[0].rtf;
    // The interval of 2 cm repeats up to the raster's width.
    EXPECT_EQ(got[1].rtf.substr(0, got[1].rtf.find('{')), "\\tx1133\n\\tx2266\n\\tx3399\n\\tx4532\n\\sl-196\n");
    // Without stops of its own no tab words; the spacing of three lines
    // in 243 pixels less the spaces.
    EXPECT_EQ(got[2].rtf.substr(0, got[2].rtf.find('{')), "\\sl-196\n");
}

TEST_F(RtfParagraphs, AbsolutePositioningMeasuresStopsFromTheIndent) {
    g_para_settings.positioning = 2;
    open();
    std::vector<Record> got = part(&p1, 0, &p2, 0, 152);
    ASSERT_EQ(got.size(), 1u);
    // The stop at 50 pixels lies inside the 60-pixel indent: dropped.
    EXPECT_EQ(got[0].rtf.substr(0, got[0].rtf.find('{')), "\\tqc\\tx1412\n\\tqr\\tx6514\n\\sl-196\n");
}

// ---- A print list end to end ------------------------------------------------------------

std::string para_list() {
    std::string s = "#SHOWPARA\n";
    // Space before 30, indent 60, a centred and a right tab stop (cm),
    // two lines, space after 40.
    s += "0x70\n4\n1 30\n1 60 1 0\n0 2\n0x21 3.0 0x31 12.0\n2\n Feld\xCEtMitte\xCEtRechts\n zweite Zeile\n0x1004\n1 40\n";
    // A repeating interval of 2 cm.
    s += "0x40\n4\n0x2\n1 2.0\n1\n a\xCEtb\xCEtc\n4\n";
    // A paragraph longer than a page.
    s += "0x10\n4\n1 50\n150\n";
    for (int i = 1; i <= 150; ++i) s += " Zeile " + std::to_string(i) + "\n";
    s += "0x1000\n1 70\n";
    return s;
}

class RtfParagraphList : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string t = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/rtfparalisteXXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        std::ofstream(dir / "absatz.KVL", std::ios::binary) << para_list();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string run(int text_export) {
        RTF_LIST_RUN r;
        r.data = std::string(TROV_DATA_OUT) + "/DATA";
        r.settings.text_export = text_export;
        const std::string out = (dir / "Drucklisten.rtf").string();
        EXPECT_TRUE(r.run({(dir / "absatz.KVL").string()}, out)) << r.error;
        return file_bytes(out);
    }
};

TEST_F(RtfParagraphList, ParagraphsBecomeEditableParagraphs) {
    const std::string doc = run(1);
    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    EXPECT_TRUE(check.pictures.empty());
    for (const char* w : {"\\tqc\\tx1700", "\\tqr\\tx6802", "\\tx1133\r\n\\tx2266", "\\sl-", "\\li288", "\\sb144",
                          "\\sa192", "\\sb240", "\\sa336"})
        EXPECT_NE(doc.find(w), std::string::npos) << w;
    // The long paragraph goes on in a second frame on the next page.
    EXPECT_EQ(count(doc, "Zeile 150}"), 1u);
    EXPECT_NE(doc.find("\\pagebb"), std::string::npos);
    if (!Have_Unrtf()) GTEST_SKIP() << "unrtf fehlt (Paket unrtf)";
    const std::string text = Unrtf_Text(dir.string(), "Drucklisten.rtf");
    size_t at = 0;
    for (const char* want : {"Feld", "Mitte", "Rechts", "zweite Zeile", "a", "b", "c", "Zeile 1\n", "Zeile 80",
                             "Zeile 150"}) {
        const size_t f = text.find(want, at);
        EXPECT_NE(f, std::string::npos) << want << " nach " << at << " in:\n" << text;
        if (f != std::string::npos) at = f;
    }
}

TEST_F(RtfParagraphList, TextsAsPicturesGiveAPicture) {
    const std::string doc = run(2);
    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    ASSERT_FALSE(check.pictures.empty());
    EXPECT_EQ(doc.find("Zeile"), std::string::npos);
    EXPECT_EQ(doc.find("\\tx"), std::string::npos);
}

} // namespace rtf_para_tests
