// sheet_gallery end to end on the headless display: the gallery as
// activated, with hidden and greyed members, with a comment box; each
// screenshot equals a reviewed golden picture pixel for pixel, and the
// printed steps are those of the input.
#include "demo_run_util.h"
#include "plat/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/sheet_gallery";
const std::string k_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/gallery";

// The input of the run: screenshots between digits that hide and grey
// members and a mouse that rests on the cancel picture.
std::string gallery_script(const std::string& dir) {
    return "+900 screenshot " + dir + "/aktiv.png\n"
           "+100 key 1 2 2 4 4 7 8 8 9 9 6 6 3\n"
           "+400 screenshot " + dir + "/grau.png\n"
           "+100 move 140 130\n"
           "+1200 screenshot " + dir + "/kommentar.png\n"
           "+100 move 700 500\n"
           "+900 key q\n";
}

const char* const k_printed = "Blatt Unten aktiviert\n"
                              "Blatt Galerie aktiviert\n"
                              "Verzierungen gezeichnet\n"
                              "Taste 1: Mitglied 1 Aktivitaet 0\n"
                              "Taste 2: Mitglied 16 Aktivitaet 0\n"
                              "Taste 2: Mitglied 16 Aktivitaet -1\n"
                              "Taste 4: Mitglied 33 Aktivitaet 0\n"
                              "Taste 4: Mitglied 33 Aktivitaet -1\n"
                              "Taste 7: Mitglied 31 Aktivitaet 0\n"
                              "Taste 8: Mitglied 7 Aktivitaet 0\n"
                              "Taste 8: Mitglied 7 Aktivitaet -1\n"
                              "Taste 9: Mitglied 27 Aktivitaet 0\n"
                              "Taste 9: Mitglied 27 Aktivitaet -1\n"
                              "Taste 6: Mitglied 29 Aktivitaet 0\n"
                              "Taste 6: Mitglied 29 Aktivitaet -1\n"
                              "Taste 3: Mitglied 21 Aktivitaet 0\n"
                              "Kommentar Mitglied 9\n"
                              "Ende\n";

// Pixels that differ between two PNG files (-1 when one cannot be read or
// the sizes differ); the first difference in *where.
long differences(const std::string& a, const std::string& b, std::string* where) {
    std::vector<uint32_t> pa, pb;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (plat_png_read(a.c_str(), pa, &aw, &ah) != 0 || plat_png_read(b.c_str(), pb, &bw, &bh) != 0)
        return -1;
    if (aw != bw || ah != bh) return -1;
    long n = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        if ((pa[i] & 0xFFFFFF) != (pb[i] & 0xFFFFFF) && n++ == 0)
            *where = std::to_string(i % size_t(aw)) + "," + std::to_string(i / size_t(aw));
    return n;
}

class SheetGallery : public DemoRunTest {
protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR);
    }
};

TEST_F(SheetGallery, StepsAndPicturesEqualTheGoldens) {
    int code = -1;
    std::string out = run(k_demo, gallery_script(dir), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, k_printed);
    for (const char* name : {"aktiv.png", "grau.png", "kommentar.png"}) {
        SCOPED_TRACE(name);
        std::string where;
        EXPECT_EQ(differences(dir + "/" + name, k_golden + "/" + name, &where), 0)
            << "first difference at " << where;
    }
}

} // namespace
