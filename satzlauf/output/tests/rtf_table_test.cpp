// The RTF exporter's tables: the column analysis of a table's lines, the
// cutting of a line into cells, and the marked table rasters the writer
// turns into RTF rows.
#include "font_test_util.h"
#include "rtf_checker.h"

#include "druckhof/devices.h"
#include "kvltable.h"

#include "kvloutput/driver.h"
#include "kvloutput/rtf.h"
#include "kvloutput/rtfexport.h"
#include "kvloutput/rtfwriter.h"
#include "kvloutput/tablemetrics.h"
#include "kvlraster/state.h"

#include "file_bytes_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts as the table begin normalises them: per position the share of
// lines (of 100000) with a character there.
std::vector<int> counts_of(const std::vector<const char*>& lines, int width) {
    std::vector<int> marks(size_t(width), 0);
    int n = 0;
    for (const char* l : lines)
        if (!Measure_Line_Columns(l, marks, false)) ++n;
    for (int& m : marks) m = int(m * 100000.0 / n + 0.5);
    return marks;
}

class RtfColumns : public GeneratedFonts {
protected:
    void SetUp() override {
        use(300, 3);
        Load_Bit_Fonts();
    }
};

TEST_F(RtfColumns, RightAlignedNumbersGiveRightAlignedColumnsMeetingHalfWay) {
    std::vector<int> counts = counts_of({"  1   12.50", " 10    7.25", "100  100.00"}, 11);
    EXPECT_EQ(counts, (std::vector<int>{33333, 66667, 100000, 0, 0, 33333, 66667, 100000, 100000, 100000, 100000}));
    std::vector<RTF_TEXT_COLUMN> c;
    ASSERT_EQ(Find_Text_Columns(c, counts, nullptr, 0, 11), 2);
    EXPECT_EQ(c[0].align, 4);
    EXPECT_EQ(c[1].align, 4);
    EXPECT_EQ(c[0].first, 0);
    EXPECT_EQ(c[0].length, 3);
    EXPECT_EQ(c[1].first, 5);
    EXPECT_EQ(c[1].length, 6);
    // Two right-aligned neighbours share the blanks between them by at
    // most half a character.
    EXPECT_DOUBLE_EQ(c[0].start, 0);
    EXPECT_DOUBLE_EQ(c[0].width, 3.5);
    EXPECT_DOUBLE_EQ(c[0].blank_after, 0.5);
    EXPECT_DOUBLE_EQ(c[1].start, 3.5);
    EXPECT_DOUBLE_EQ(c[1].width, 7.5);
    EXPECT_DOUBLE_EQ(c[1].blank_before, 1.5);
}

TEST_F(RtfColumns, SeparatorsCloseColumnsAndMarkTheirBorders) {
    std::vector<int> counts = counts_of({"ab |  12", "c  |   7"}, 8);
    const float seps[] = {3.0f, 3.2f};
    std::vector<RTF_TEXT_COLUMN> c;
    ASSERT_EQ(Find_Text_Columns(c, counts, seps, 2, 8), 3);
    // The text "ab" (left: its last position is used less than its first),
    // widened to the separators' mean; the bar itself
    // (a character) makes a column of its own after it.
    EXPECT_EQ(c[0].align, 1);
    EXPECT_EQ(c[0].borders & 1, 1);
    EXPECT_NEAR(c[0].width, 3.1, 1e-6);
    EXPECT_EQ(c[2].align, 4);
    EXPECT_EQ(c[2].first, 6);
}

TEST_F(RtfColumns, LeftAlignedTextGetsTheBlanksUpToHalfACharacterBeforeTheNext) {
    std::vector<int> counts = counts_of({"Feld   Wert", "St     La"}, 11);
    std::vector<RTF_TEXT_COLUMN> c;
    ASSERT_EQ(Find_Text_Columns(c, counts, nullptr, 0, 11), 2);
    EXPECT_EQ(c[0].align, 1);
    EXPECT_EQ(c[1].align, 1);
    EXPECT_DOUBLE_EQ(c[1].start, 6.5); // t = 3: the boundary half a character before "Wert"
}

TEST_F(RtfColumns, ALineWithAMarkerBoxIsNotCounted) {
    std::vector<int> marks(6, 0);
    EXPECT_EQ(Measure_Line_Columns("a \xCEubc\xCEr", marks, false), 1);
    EXPECT_EQ(marks, std::vector<int>(6, 0));
    EXPECT_EQ(Measure_Line_Columns("a bc", marks, false), 0);
    EXPECT_EQ(marks, (std::vector<int>{1, 0, 1, 1, 0, 0}));
}

// ---- Cells ------------------------------------------------------------------------------

std::string visible(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) == 0xCE && i + 3 < s.size()) {
            out += "<" + s.substr(i + 1, 2) + ">";
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

TEST_F(RtfColumns, SplitLineWritesOneCellPerColumnWithItsAlignment) {
    std::vector<RTF_TEXT_COLUMN> c = {{0, 1.5, 1, 0, 0.5, 0, 1, 0, 1}, {1.5, 1.5, 1, 0.5, 0.5, 2, 1, 0, 1},
                                      {3, 5, 1, 3, 0, 6, 2, 0, 4}};
    std::string out;
    RTF_Write_Run(out, KVL_FONT_TABLE[0], nullptr, "a b   12", 8, 0x4000, 0, 0, &c, true);
    std::string v = visible(out);
    v = std::regex_replace(v, std::regex("\\\\f-?[0-9]+\\\\fs[0-9]+ "), "F ");
    // Leading blanks of the right-aligned cell are dropped; every cell has
    // its own font words.
    EXPECT_EQ(v, "<cb>\\ql \\nowrap\nF a<ce><cb>\\ql \\nowrap\nF b<ce><cb>\\qr \\nowrap\nF 12<ce>");
}

TEST_F(RtfColumns, BlankInsideACellIsANonBreakingSpace) {
    std::vector<RTF_TEXT_COLUMN> c = {{0, 6, 1, 0, 0, 0, 5, 0, 1}};
    std::string out;
    RTF_Write_Run(out, KVL_FONT_TABLE[0], nullptr, "ab {d", 5, 0x4000, 0, 0, &c, false);
    std::string v = std::regex_replace(visible(out), std::regex("\\\\f-?[0-9]+\\\\fs[0-9]+ "), "F ");
    EXPECT_EQ(v, "<cb>\\ql F ab\\~\\'7bd<ce>");
}

// ---- Table rasters through the writer --------------------------------------------

KVL_RTF_SETTINGS g_table_settings;
const KVL_RTF_SETTINGS* table_settings_source() { return &g_table_settings; }

KVL_RASTER* fake_head(KVL_TABLE* t) { return Raster_Create_Page(200, 30 * (t->head_count[0] + t->head_count[1])); }
KVL_RASTER* fake_rows(KVL_TABLE*, int, int count) { return Raster_Create_Page(200, 30 * count); }
const KVL_CONTENT_EXPORTER kFake = {nullptr, nullptr, nullptr, nullptr, nullptr, fake_head, fake_rows, nullptr, nullptr};

class RtfTables : public RtfColumns {
protected:
    fs::path dir;
    KVL_PAGE_RECORD page{};
    KVL_OUTPUT_DRIVER saved = KVL_RTF_DRIVER;
    int colour = 1;
    char h0[20] = " Nr   Moment", r0[20] = "  1    12.50", r1[20] = " 10     7.25", r2[20] = "\xCEu100   100.00\xCEr";
    char* heads[1] = {h0};
    char* rows[3] = {r0, r1, r2};
    KVL_TABLE table{};

    void SetUp() override {
        RtfColumns::SetUp();
        std::string t = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/rtftableXXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        g_table_settings = KVL_RTF_SETTINGS{1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 103, 120};
        KVL_RTF_SETTINGS_SOURCE = table_settings_source;
        KVL_DEFAULT_EXPORTER = &kFake;
        colour = KVL_COLOR_OUTPUT;
        KVL_COLOR_OUTPUT = 0;
        page.paper_width = 210, page.paper_height = 297, page.left = 20, page.right = 15, page.top = 15,
        page.bottom = 15;
        KVL_RTF_DRIVER.page_records = &page;
        KVL_RTF_DRIVER.page_record_count = 1;
        KVL_CURRENT_DRIVER = &KVL_RTF_DRIVER;
        table.head_count[0] = 1;
        table.head[0] = heads;
        table.rows = 3;
        table.row = rows;
        table.width = 12;
    }
    void TearDown() override {
        KVL_RTF_DRIVER.abort_document();
        KVL_RTF_DRIVER = saved;
        KVL_CURRENT_DRIVER = nullptr;
        KVL_DEFAULT_EXPORTER = nullptr;
        KVL_RTF_SETTINGS_SOURCE = nullptr;
        KVL_COLOR_OUTPUT = colour;
        fs::remove_all(dir);
        RtfColumns::TearDown();
    }
    // The table's head and rows written by the writer as the page does.
    std::string export_table() {
        std::string path = (dir / "t.rtf").string();
        Set_RTF_Export_Path(path.c_str());
        int w, h;
        EXPECT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 1);
        KVL_RTF_DRIVER.begin_page();
        EXPECT_EQ(Driver_Table_Begin(&table), 1);
        KVL_RASTER* head = Driver_Table_Head_Raster(&table);
        KVL_RASTER* body = Driver_Table_Rows_Raster(&table, 0, 3);
        Driver_Table_End(&table);
        EXPECT_EQ(head ? head->kind : 0, KVL_RTF_TABLE_RASTER);
        EXPECT_EQ(body ? body->kind : 0, KVL_RTF_TABLE_RASTER);
        if (head) KVL_RTF_DRIVER.put_page_bitmap(head, 0, 300, 300, 329, 300, 0, 2000);
        if (body) KVL_RTF_DRIVER.put_page_bitmap(body, 0, 330, 330, 419, 330, 0, 2000);
        Raster_Free(head);
        Raster_Free(body);
        EXPECT_EQ(KVL_RTF_DRIVER.end_document(), 1);
        return file_bytes(path);
    }
};

TEST_F(RtfTables, RightAlignedNumbersBecomeRightAlignedCellsWithRightPaddings) {
    std::string doc = export_table();
    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    auto count = [&](const std::string& w) {
        size_t n = 0;
        for (size_t at = 0; (at = doc.find(w, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    // Head and two split rows: two right-aligned cells each; the row with
    // the marker box stays one left-aligned cell.
    EXPECT_EQ(count("\\row}"), 4u);
    EXPECT_EQ(count("\\qr "), 6u);
    EXPECT_EQ(count("\\ql "), 1u);
    EXPECT_EQ(count("\\trhdr"), 1u);
    EXPECT_NE(doc.find("\\clpadr"), std::string::npos);
    EXPECT_NE(doc.find("\\clbrdrb\\brdrw15\\brdrs\r\n"), std::string::npos); // under the head
    if (!Have_Unrtf()) GTEST_SKIP() << "unrtf fehlt";
    std::string text = Unrtf_Text(dir.string(), "t.rtf");
    size_t at = 0;
    for (const char* want : {"Nr", "Moment", "1", "12.50", "10", "7.25", "100", "100.00"}) {
        size_t f = text.find(want, at);
        EXPECT_NE(f, std::string::npos) << want << "\n" << text;
        if (f != std::string::npos) at = f;
    }
}

std::string stream_of(const KVL_RASTER* r) {
    std::string s;
    for (const KVL_STREAM_CHUNK* c = r ? &r->first : nullptr; c; c = c->next)
        if (c->used > 0 && c->data) s.append(reinterpret_cast<const char*>(c->data), size_t(c->used));
    return s;
}

// Table metrics as the interpreter computes them for 32-pixel characters
// and 41-pixel rows, with 5 pixels above the body rows already.
struct Metrics {
    int32_t m[KVL_TABLE_METRIC_COUNT] = {};
    Metrics() {
        m[KVL_TL_ROW] = m[KVL_TL_HEAD2_ROW] = 41;
        m[KVL_TL_CHAR] = 32;
        m[KVL_TL_ABOVE0] = 5;
        m[KVL_TL_LEFT] = m[KVL_TL_RIGHT] = 9;
    }
};

TEST_F(RtfTables, TableBeginEnlargesTheMetricsByTheSettingsFactors) {
    struct Case {
        const char* what;
        int table_form;
        double row_width, row_height;
        int chr, spacing, row, above0, below0, above1, below1;
    } cases[] = {
        {"RTF table, defaults", 1, 103, 120, 33, 1, 49, 5 + 2, 6, 2, 6},
        {"RTF table, own factors", 1, 110, 150, 35, 3, 62, 5 + 6, 15, 6, 15},
        // Table as text: the settings' factors do not count.
        {"RTF text", 2, 110, 150, 33, 1, 45, 5 + 1, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_table_settings.table_form = c.table_form;
        g_table_settings.row_width = c.row_width;
        g_table_settings.row_height = c.row_height;
        std::string path = (dir / "m.rtf").string();
        Set_RTF_Export_Path(path.c_str());
        int w, h;
        ASSERT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 1);
        Metrics metrics;
        KVL_TABLE_METRICS = metrics.m;
        EXPECT_EQ(Driver_Table_Begin(&table), 1);
        const int32_t* m = metrics.m;
        EXPECT_EQ(m[KVL_TL_CHAR], c.chr);
        EXPECT_EQ(m[KVL_TL_SPACING0], c.spacing);
        EXPECT_EQ(m[KVL_TL_SPACING1], c.spacing);
        EXPECT_EQ(m[KVL_TL_ROW], c.row);
        EXPECT_EQ(m[KVL_TL_HEAD2_ROW], c.row);
        EXPECT_EQ(m[KVL_TL_ABOVE0], c.above0);
        EXPECT_EQ(m[KVL_TL_BELOW0], c.below0);
        EXPECT_EQ(m[KVL_TL_ABOVE1], c.above1);
        EXPECT_EQ(m[KVL_TL_BELOW1], c.below1);
        EXPECT_EQ(m[KVL_TL_LEFT], 9); // margins are not built on the character
        // The rows raster starts with the metrics as they were enlarged,
        // or, as text, with the spacing of the enlarged row.
        KVL_RASTER* rows = Driver_Table_Rows_Raster(&table, 0, 2);
        const std::string s = stream_of(rows);
        Raster_Free(rows);
        Driver_Table_End(&table);
        KVL_TABLE_METRICS = nullptr;
        if (c.table_form == 2) {
            EXPECT_EQ(s.substr(0, s.find('{')), "\\sl" + std::to_string(int(c.row * 4.8 + 0.9)) + "\n");
        } else {
            ASSERT_GE(s.size(), 4u + 80u);
            EXPECT_EQ(s.substr(0, 4), "\xCEtp\n");
            EXPECT_EQ(std::memcmp(s.data() + 4, m, 80), 0);
        }
        KVL_RTF_DRIVER.abort_document();
    }
}

TEST_F(RtfTables, RowsAndCellsFollowTheEnlargedMetrics) {
    Metrics metrics;
    KVL_TABLE_METRICS = metrics.m;
    std::string doc = export_table();
    KVL_TABLE_METRICS = nullptr;
    EXPECT_TRUE(Check_Rtf(doc).ok) << Check_Rtf(doc).why;
    // Rows of 49 pixels: 7 of them the cell's padding above, 42 the row
    // (202 twips); 158.4 twips a character: the first column of 3.5
    // characters ends at 554.
    EXPECT_NE(doc.find("\\trrh202\r\n"), std::string::npos);
    EXPECT_NE(doc.find("\\clpadt33\\clpadft3"), std::string::npos);
    EXPECT_NE(doc.find("\\cellx554\r\n"), std::string::npos);
}

TEST_F(RtfTables, LastHeadLineAsTextIsFilledToTheTablesRightEdge) {
    g_table_settings.table_form = 2;
    struct Case {
        int width;
        std::string fill; // the second run's text
    } cases[] = {{15, "   "}, {12, ""}, {9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::string path = (dir / "h.rtf").string();
        Set_RTF_Export_Path(path.c_str());
        int w, h;
        ASSERT_EQ(KVL_RTF_DRIVER.open(&w, &h, &KVL_RTF_DRIVER), 1);
        table.width = c.width;
        EXPECT_EQ(Driver_Table_Begin(&table), 1);
        KVL_RASTER* head = Driver_Table_Head_Raster(&table);
        std::string s = std::regex_replace(stream_of(head), std::regex("\\\\f-?[0-9]+\\\\fs[0-9]+ "), "F ");
        Raster_Free(head);
        Driver_Table_End(&table);
        // The head line without a break, then the blanks up to the edge
        // (none when the line reaches it) as a run of their own.
        EXPECT_EQ(s.substr(s.find('{')), "{F  Nr   Moment}\n{" + (c.fill.empty() ? "F " : "F " + c.fill) + "}\n");
        KVL_RTF_DRIVER.abort_document();
    }
}

TEST_F(RtfTables, TableAsTextIsLinesWithExactSpacingAndNoMarkers) {
    g_table_settings.table_form = 2;
    std::string doc = export_table();
    EXPECT_TRUE(Check_Rtf(doc).ok) << Check_Rtf(doc).why;
    EXPECT_EQ(doc.find("\\trowd"), std::string::npos);
    EXPECT_EQ(doc.find('\xCE'), std::string::npos);
    EXPECT_NE(doc.find("\\sl144\r\n"), std::string::npos);
    EXPECT_NE(doc.find("12.50\\line }"), std::string::npos);
}

} // namespace
