// nachweise-probe on the program's model: the texts of the fixture and of
// the demo's bridge against reviewed goldens, the model of the bridge, the
// definitions and tables as loaded, the errors, and the younger-version
// message as a sheet over the frame.
#include "demo_run_util.h"
#include "golden_png.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_nwprobe {

// The folders come in as macros from the build. Wrapping the first operand in std::string makes
// the + a string concatenation, and kGoldens ends in a slash, so a file name can be appended to it
// directly.
const std::string kGoldens = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string kArten = std::string(TROV_EXTR_FIXTURES) + "/beispiel-arten.qxp";
const std::string kBridge = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/BRUECKE.QXP";
const std::string kDef = TROV_NACHWEIS_DEF_DIR;

ToolRun probe(const TempDir& t, const std::vector<std::string>& args) {
    return run_tool(t, "nachweise-probe", args);
}

TEST(NwProbe, TextsEqualTheGoldens) {
    TempDir t("nwprobe");
    // The fixture's verification of kind 7 has no definition in the
    // shipped file: no property values; kind 0 neither.
    ToolRun arten = probe(t, {"texts", kArten, "--daten", kDef});
    EXPECT_EQ(arten.code, 0) << arten.err;
    EXPECT_EQ(arten.out, tool_run_slurp(kGoldens + "beispiel-arten.texts.txt"));
    ToolRun bridge = probe(t, {"texts", kBridge, "--daten", kDef});
    EXPECT_EQ(bridge.code, 0) << bridge.err;
    EXPECT_EQ(bridge.out, tool_run_slurp(kGoldens + "BRUECKE.texts.txt"));
}

TEST(NwProbe, ModelOfTheBridgeAndOfItsText) {
    TempDir t("nwprobe");
    ToolRun model = probe(t, {"model", kBridge, "--daten", kDef});
    EXPECT_EQ(model.code, 0) << model.err;
    EXPECT_EQ(model.out, tool_run_slurp(kGoldens + "BRUECKE.model.txt"));
    // The texts read as a text give the same model.
    trov_write_file(t / "BRUECKE.TXT", tool_run_slurp(kGoldens + "BRUECKE.texts.txt"));
    ToolRun text = probe(t, {"model", t / "BRUECKE.TXT", "--daten", kDef});
    EXPECT_EQ(text.code, 0) << text.err;
    // Comparing with the first run's output rather than with the golden again shows that the way
    // through the text loses nothing that the dump prints.
    EXPECT_EQ(text.out, model.out);
}

TEST(NwProbe, DefinitionsAndTablesAsLoaded) {
    TempDir t("nwprobe");
    ToolRun def = probe(t, {"def", "--daten", kDef});
    EXPECT_EQ(def.code, 0) << def.err;
    // The golden pins the whole dump, while the loop below tells which kind is gone. It searches
    // for the number with a blank behind it, so that kind 33 is not found in "Definition 331 ".
    EXPECT_EQ(def.out, tool_run_slurp(kGoldens + "nachweis.def.txt"));
    // One definition for each kind the rules name.
    for (int kind : {33,  43,  71,  72,  81,  82,  121, 122, 123, 124, 125, 214, 221, 222, 223, 224,
                     225, 1,   2,   3,   311, 301, 317, 312, 316, 321, 322, 323, 324, 999, 331, 336,
                     332, 337, 333, 338, 61,  64,  341, 361, 363, 541, 352, 371, 342, 63,  343, 543,
                     350, 351, 62,  353, 380, 372, 355, 362, 373, 364, 360, 531, 536, 532, 537, 533,
                     538, 91,  92,  551, 94,  550, 561, 562, 564, 542, 93,  571, 572})
        EXPECT_NE(def.out.find("Definition " + std::to_string(kind) + " "), std::string::npos)
            << kind;
    // Two overrides, one bad and one good: DIN1045_psi_0 gets 3 numbers where the table has 11,
    // Eurocode_psi_2 gets its full 11. The first has to be refused as a whole, so that the
    // built-in row appears and not 1 2 3 followed by old values; the second has to be taken. The
    // run still ends with 0.
    trov_write_file(t / "nachweis.val",
                    "DIN1045_psi_0: 1 2 3\nEurocode_psi_2: 1 1 1 1 1 1 0.5 1 1 1 1\n");
    ToolRun values = probe(t, {"values", "--daten", t / ""});
    EXPECT_EQ(values.code, 0) << values.err;
    EXPECT_NE(values.out.find("Formatfehler in NACHWEIS.VAL bei Steuerwort DIN1045_psi_0:\n"),
              std::string::npos);
    EXPECT_NE(values.out.find("\nDIN1045_psi_0: 0.7 0.7 1 0.7 0.7 0 0.5 0.6 0.6 1 0.8\n"),
              std::string::npos);
    EXPECT_NE(values.out.find("\nEurocode_psi_2: 1 1 1 1 1 1 0.5 1 1 1 1\n"), std::string::npos);
    EXPECT_NE(values.out.find("\nDIN18800_psi_H: 0.9 0.9"), std::string::npos);
}

TEST(NwProbe, Errors) {
    TempDir t("nwprobe");
    ToolRun missing = probe(t, {"texts", t / "FEHLT.qxp"});
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("FEHLT.qxp"), std::string::npos) << missing.err;
    trov_write_file(t / "KAPUTT.qxp", "#QXP_EINWNCHW\n1\n0x2 1\n");
    ToolRun broken = probe(t, {"model", t / "KAPUTT.qxp"});
    EXPECT_NE(broken.code, 0);
    EXPECT_NE(broken.err.find("nicht lesbar"), std::string::npos) << broken.err;
    // Without nachweis.def: the open failure names the path.
    ToolRun def = probe(t, {"def", "--daten", t / ""});
    EXPECT_NE(def.code, 0);
    EXPECT_NE(def.err.find("Dateieröffungsfehler:"), std::string::npos) << def.err;
    ToolRun usage = probe(t, {"texts"});
    // A wrong call has the exit code 3; for the failures above the test asks just for something
    // other than 0.
    EXPECT_EQ(usage.code, 3);
    EXPECT_NE(usage.err.find("Aufruf:"), std::string::npos);
}

TEST(NwProbe, ReadmeCommandsOnTheDemo) {
    // As docs/engineering.md shows them: the bridge of the demo with the
    // definitions installed in the private data path of TRAEGER.
    TempDir t("nwprobe");
    // The goldens are the ones used with kDef above, so this also shows that the definitions in
    // the installed data path give the same output as those in kDef.
    const std::string data = TROV_BUILT_TRAEGER_DATA;
    ToolRun texts = probe(t, {"texts", kBridge, "--daten", data});
    EXPECT_EQ(texts.code, 0) << texts.err;
    EXPECT_EQ(texts.out, tool_run_slurp(kGoldens + "BRUECKE.texts.txt"));
    ToolRun model = probe(t, {"model", kBridge, "--daten", data});
    EXPECT_EQ(model.code, 0) << model.err;
    EXPECT_EQ(model.out, tool_run_slurp(kGoldens + "BRUECKE.model.txt"));
    ToolRun def = probe(t, {"def", "--daten", data});
    EXPECT_EQ(def.code, 0) << def.err;
    EXPECT_EQ(def.out, tool_run_slurp(kGoldens + "nachweis.def.txt"));
}

// DemoRunTest supplies the folder dir and the environment env that the run with a window uses.
class NwProbeSheet : public DemoRunTest {};

TEST_F(NwProbeSheet, YoungerVersionIsASheetOverTheFrame) {
    env.push_back(std::string("DATA=") + TROV_DATA_DIR);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the probe reads it. It declares no actions, hence the expected "Einwirkungen: 0".
    std::ofstream(dir + "/JUNG.TXT", std::ios::binary)
        << "\nEINWIRK-2003 9\n 0 0 0 0 0 0 0 0\n -1\n -1\n -1\n -1\n -1\n";
    // The screenshot has to stand before the Return key: the key answers the sheet, after which
    // there would be nothing left to compare with jung.png.
    std::ofstream(dir + "/in.txt") << "~100 screenshot " << dir << "/jung.png\n+100 key Return\n";
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    int code = 0;
    std::string out = run_argv({std::string(TROV_BIN_DIR) + "/nachweise-probe", "model",
                                dir + "/JUNG.TXT", "--daten", kDef, "--fenster"},
                               e, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Einwirkungen: 0"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir + "/jung.png", kGoldens + "jung.png"));
}

} // namespace test_nwprobe
