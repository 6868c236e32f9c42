// The picture descriptions as kraftwahl-probe writes them, byte for byte
// against reviewed goldens, and the identification's derived data (bar
// numbers of names, candidate cuts near an identified one).
#include "kw_test_util.h"

#include <filesystem>
#include <fstream>

namespace test_picture {

const std::string PICTURES = kFixtures + "pictures/";

// Runs the probe in `t`; the picture it left (empty when none).
std::string picture_of(const TempDir& t, const std::vector<std::string>& args,
                       const std::string& commands, std::string* out = nullptr) {
    std::filesystem::remove(t / "~~~~foto.inp");
    ToolRun r = run_probe(t, args, commands);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    if (out) *out = r.out;
    const std::string path = t / "~~~~foto.inp";
    return std::filesystem::exists(path) ? trov_read_file(path) : std::string();
}

// An export file copied into the test folder, with or without its bar file.
std::string copy_sample(const TempDir& t, const char* qxp, const std::string& xln) {
    const std::string target = t / qxp;
    std::filesystem::copy_file(kSamples + qxp, target,
                               std::filesystem::copy_options::overwrite_existing);
    std::string x = target.substr(0, target.size() - 3) + "XLN";
    std::filesystem::remove(x);
    if (!xln.empty()) trov_write_file(x, xln);
    return target;
}

TEST(KraftwahlPicture, DescriptionsMatchTheirGoldens) {
    TempDir t("kwpic");
    const std::string schnitte = kSamples + "SCHNITTE.QXP";
    struct Case {
        std::vector<std::string> args;
        std::string commands;
        const char* golden;
    };
    const std::string no_bars = copy_sample(t, "SCHNITTE.QXP", "");
    const Case cases[] = {
        {{schnitte, "-1", "63", "0", "255", "2", "Anfang", "Ende"},
         "name 1 1\nname 2 2\npicture overview\n",
         "overview.inp"},
        {{schnitte, "-1", "63", "0", "255"}, "picture 2\n", "cut.inp"},
        {{schnitte, "-1", "63", "0", "255"}, "rule 2 1 1 0 0 0 0 0 0\npicture 2\n",
         "cut_reversed.inp"},
        {{kSamples + "PLATTE.QXP", "-1", "63", "1", "4"}, "picture 1\n", "cut_plate.inp"},
        {{no_bars, "-1", "63", "0", "255"}, "picture 1\n", "cut_no_bars.inp"},
        {{schnitte, "-1", "63", "0", "255"}, "picture close\n", "close.inp"},
    };
    for (const Case& c : cases) {
        const std::string picture = picture_of(t, c.args, c.commands);
        const std::string golden = PICTURES + c.golden;
        if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
            trov_write_file(golden, picture);
        EXPECT_EQ(picture, trov_read_file(golden)) << c.golden;
    }
    // The complete file only: no temporary file is left in TEMP.
    for (const auto& e : std::filesystem::directory_iterator(t.path()))
        EXPECT_EQ(e.path().filename().string().find("~~~~foto."), e.path().filename() ==
                                                                         "~~~~foto.inp"
                                                                     ? 0u
                                                                     : std::string::npos)
            << e.path();
}

TEST(KraftwahlPicture, ReversedDirectionExchangesTheBarEndLabels) {
    TempDir t("kwpic");
    const std::vector<std::string> args = {kSamples + "SCHNITTE.QXP", "-1", "63", "0", "255"};
    auto label_positions = [](const std::string& picture) {
        // The position lines of the seven labels follow their rectangles.
        std::vector<std::string> lines;
        size_t at = 0;
        for (const char* rect : {"0 176 35 211 17 17\n", "0 213 35 248 17 17\n"}) {
            at = picture.find(rect);
            EXPECT_NE(at, std::string::npos);
            at += std::strlen(rect);
            lines.push_back(picture.substr(at, picture.find('\n', at) - at));
        }
        return lines;
    };
    const auto plain = label_positions(picture_of(t, args, "picture 1\n"));
    // Reverse alone turns the start label's place (-1.2, 0, 0) about the
    // centre (0.7, 0.7, 0) and then swaps it with the end label's.
    const auto reversed = label_positions(picture_of(t, args, "rule 1 1 0 0 0 0 0 0 0\npicture 1\n"));
    EXPECT_EQ(plain[0], "255 255 255 -1.200000 0.000000 0.000000");
    EXPECT_EQ(plain[1], "255 255 255 4.500000 0.000000 0.000000");
    EXPECT_EQ(reversed[0], "255 255 255 -3.100000 1.400000 0.000000");
    EXPECT_EQ(reversed[1], "255 255 255 2.600000 1.400000 0.000000");
}

TEST(KraftwahlPicture, WithoutBarsOrExtentNoBarRecords) {
    TempDir t("kwpic");
    // A bounding box of zero extent: neither bars nor markers; a bar file
    // with the box only: the cut picture asks for 600 x 600 and shows the
    // cut's marker.
    const struct {
        const char* xln;
        const char* size;
        bool marker;
    } cases[] = {{"0 1 1 1 1 1 1\n1 1 1 1 1 1 1\n", "InitialWinSize 600 900\n", false},
                 {"0 0 0 0 8 6 0\n", "InitialWinSize 600 600\n", true}};
    for (const auto& c : cases) {
        const std::string qxp = copy_sample(t, "SCHNITTE.QXP", c.xln);
        const std::string picture = picture_of(t, {qxp, "-1", "63", "0", "255"}, "picture 1\n");
        EXPECT_NE(picture.find(c.size), std::string::npos) << c.xln;
        EXPECT_EQ(picture.find("-12 "), std::string::npos) << c.xln;
        EXPECT_EQ(picture.find("0 251 8 259") != std::string::npos, c.marker) << c.xln;
    }
    // No bar file: no overview at all.
    const std::string qxp = copy_sample(t, "SCHNITTE.QXP", "");
    std::string out;
    EXPECT_EQ(picture_of(t, {qxp, "-1", "63", "0", "255", "1", "A"}, "name 1 1\npicture overview\n",
                         &out),
              "");
    EXPECT_NE(out.find("kein Bild"), std::string::npos);
}

TEST(KraftwahlPicture, UnwritableTempGivesNoPicture) {
    TempDir t("kwpic");
    ToolRun r = run_probe(t, {kSamples + "SCHNITTE.QXP", "-1", "63", "0", "255"},
                          "picture 1\n", false);
    // Without TEMP the probe ends at once; with a TEMP that is a file, the
    // writer reports no picture.
    EXPECT_EQ(r.out, "");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TEMP=", 5) != 0) env.push_back(*e);
    env.push_back("TEMP=" + (t / "nichtda"));
    std::string input = "picture 1\n";
    r = run_tool(t, "kraftwahl-probe", {kSamples + "SCHNITTE.QXP", "-1", "63", "0", "255"},
                 {&input, &env});
    EXPECT_EQ(r.out, "kein Bild\n");
}

TEST(KraftwahlPicture, NamesCandidatesAndBarNumbers) {
    KwState s({kSamples + "SCHNITTE.QXP", "-1", "63", "0", "255", "3", "A", "B", "C"});
    ASSERT_TRUE(s.parsed());
    ASSERT_EQ(Load_Component_Export(g_kw.args.export_path), 1);
    EXPECT_EQ(Bar_Number_Of_Name("Schnitt 1: Stab 12 bei s"), 12);
    EXPECT_EQ(Bar_Number_Of_Name("Knoten 3"), 0);
    EXPECT_EQ(Bar_Number_Of_Name("Stab x"), 0);
    SELECT_CUT* first = Cut_At(0);
    SELECT_CUT* second = Cut_At(1);
    ASSERT_TRUE(first && second);
    // A second cut placed next to the first becomes a candidate while names
    // are still open, and stops being one when all are given.
    second->origin[0] = first->origin[0] + 0.5;
    second->origin[1] = first->origin[1];
    second->origin[2] = first->origin[2];
    ASSERT_EQ(Assign_Named_Cut(2, 0), 1);
    Update_Identification();
    EXPECT_EQ(second->candidate, 1);
    EXPECT_EQ(Named_Bar_Number[1], Bar_Number_Of_Name(first->name));
    EXPECT_STREQ(Name_Of_Bar(Bar_Number_Of_Name(first->name)), "B");
    EXPECT_EQ(Bar_Is_Named(999), 0);
    second->origin[0] = first->origin[0] + 1.0;
    Update_Identification();
    EXPECT_EQ(second->candidate, 0);
    // Moving name 2 to the second cut unassigns the first.
    ASSERT_EQ(Assign_Named_Cut(2, 1), 1);
    EXPECT_EQ(first->identified_as, 0);
    EXPECT_EQ(Identified_Count(), 1);
    Clear_Identification(second);
    EXPECT_EQ(Identified_Count(), 0);
}

} // namespace test_picture
