// Tests of the RTF export of a fixture print list run by the interpreter
// (a chapter title, a SHOWTEXT block with bold and underlined text, a table
// of right-aligned numbers with separators, a graphic block, a second
// page) over a table of export settings: each document equals a reviewed
// file byte for byte (TROV_UPDATE_GOLDEN=1 writes them anew), passes the
// RTF checker, its graphic decodes to a picture of ink, and unrtf reads
// the list's texts in order.
#include "rtf_checker.h"
#include "rtf_run_harness.h"

#include "file_bytes_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace rtf_list_tests {

namespace fs = std::filesystem;

struct ListCase {
    const char* golden;
    int positioning, reference, page_breaks, text_export, graphic_export, table_form, table_export;
};

inline const ListCase kListCases[] = {
    {"liste_dib.rtf", 1, 0, 1, 1, 1, 1, 1},          {"liste_wmf.rtf", 1, 0, 1, 1, 2, 1, 1},
    {"liste_emf.rtf", 1, 0, 1, 1, 3, 1, 1},          {"liste_absolut.rtf", 2, 0, 1, 1, 1, 1, 1},
    {"liste_tabelle_text.rtf", 1, 0, 1, 1, 1, 2, 1}, {"liste_ohne_umbruch.rtf", 1, 0, 0, 1, 1, 1, 1},
    {"liste_raster.rtf", 1, 0, 1, 2, 1, 1, 2},
};

class RtfListExport : public ::testing::TestWithParam<ListCase> {
protected:
    fs::path dir;
    void SetUp() override {
        std::string t = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/rtflisteXXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(RtfListExport, EqualsTheReviewedFileAndReadsInOrder) {
    const ListCase& c = GetParam();
    const fs::path fixtures = fs::path(TROV_TEST_SOURCE_DIR) / "fixtures" / "rtf";
    RTF_LIST_RUN run;
    run.data = std::string(TROV_DATA_OUT) + "/DATA";
    run.settings.positioning = c.positioning;
    run.settings.reference = c.reference;
    run.settings.page_breaks = c.page_breaks;
    run.settings.text_export = c.text_export;
    run.settings.graphic_export = c.graphic_export;
    run.settings.table_form = c.table_form;
    run.settings.table_export = c.table_export;
    const std::string out = (dir / "Drucklisten.rtf").string();
    ASSERT_TRUE(run.run({(fixtures / "liste.KVL").string()}, out)) << run.error;
    const std::string doc = file_bytes(out);
    const fs::path golden = fixtures / c.golden;
    if (const char* u = std::getenv("TROV_UPDATE_GOLDEN"); u && *u == '1')
        std::ofstream(golden, std::ios::binary) << doc;
    EXPECT_EQ(doc, file_bytes(golden.string())) << c.golden;

    RtfCheck check = Check_Rtf(doc);
    EXPECT_TRUE(check.ok) << check.why;
    ASSERT_FALSE(check.pictures.empty());
    bool ink = false;
    for (const RtfPicture& p : check.pictures) {
        EXPECT_EQ(p.pixels.size(), size_t(p.width) * size_t(p.height));
        for (uint32_t v : p.pixels) ink = ink || v != 0xFFFFFF;
    }
    EXPECT_TRUE(ink);
    if (c.text_export == 2) {
        EXPECT_EQ(doc.find("EIGENGEWICHT"), std::string::npos);
        return;
    }
    if (!Have_Unrtf()) GTEST_SKIP() << "unrtf fehlt (Paket unrtf)";
    const std::string text = Unrtf_Text(dir.string(), "Drucklisten.rtf");
    size_t at = 0;
    for (const char* want : {"LASTEN {EIGENGEWICHT}", "Pos. 1 Decke fett unterstrichen", "Moment M = 12,50 kNm", "Nachweis",
                             "Tabelle 1: Auflagerkr", "Nr", "[kN]", "12.50", "30.10", "6.60", "19.20",
                             "Seite 2: Auflager A und B"}) {
        const size_t f = text.find(want, at);
        EXPECT_NE(f, std::string::npos) << want << " nach " << at << " in:\n" << text;
        if (f != std::string::npos) at = f;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, RtfListExport, ::testing::ValuesIn(kListCases), [](const auto& info) {
    std::string n = info.param.golden;
    return std::regex_replace(n.substr(0, n.size() - 4), std::regex("[^A-Za-z0-9]"), "_");
});

} // namespace rtf_list_tests
