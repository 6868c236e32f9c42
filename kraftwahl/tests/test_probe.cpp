// kraftwahl-probe as a program: the trees of the samples against reviewed
// goldens, the selection commands, the result written and read back, and
// command lines the program refuses.
#include "kw_test_util.h"

#include <filesystem>

namespace {

std::string sample(const char* name) {
    return kSamples + name;
}

TEST(KraftwahlProbe, TreesOfTheSamples) {
    TempDir t("kwprobe");
    struct Case {
        std::vector<std::string> args;
        const char* golden;
    };
    const Case cases[] = {
        {{sample("SCHNITTE.QXP"), "-1", "63", "0", "6"}, "tree_schnitte.txt"},
        {{sample("PLATTE.QXP"), "-1", "63", "1", "4"}, "tree_platte.txt"},
        {{sample("STUETZEN.QXP"), "2", std::to_string(0x1000 | 7), "2", "0"}, "tree_stuetzen.txt"},
    };
    for (const Case& c : cases) {
        ToolRun r = run_probe(t, c.args, "tree\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, tool_run_slurp(kFixtures + c.golden)) << c.golden;
    }
}

TEST(KraftwahlProbe, BadAxesAreReportedAndKept) {
    TempDir t("kwprobe");
    ToolRun r = run_probe(t, {kFixtures + "SCHIEF.QXP", "-1", "63", "0", "255"}, "tree\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(
        r.out.substr(0, r.out.find("Schnitte:")),
        "l(m)=1.300000 ????\nn steht nicht senkrecht auf l und m ????\n"
        "l steht nicht senkrecht auf m und n ????\nm steht nicht senkrecht auf n und l ????\n");
    EXPECT_NE(r.out.find("Achsen 1.000 0.500 0.000 / 0.000 1.200 0.000 / 0.000 0.000 1.000"),
              std::string::npos)
        << r.out;
}

TEST(KraftwahlProbe, SelectionCommandsAndTheirErrors) {
    TempDir t("kwprobe");
    const std::string maximum =
        "maximal mögliche Anzahl von\nSchnittgrößenkombinationen\nausgewählt\n";
    // Maximum 1 with load-case results locked (rows 1 and 2 of the first cut).
    ToolRun r =
        run_probe(t, {sample("SCHNITTE.QXP"), "1", std::to_string(0x1000 | 63), "0", "6"},
                  "click 3\nclick 4\nclick 1\ngroup 4\nclick 99\nklick 3\nrule 1 2 0 0 0 0 0 0 0\n"
                  "rule 9 0 0 0 0 0 0 0 0\nname 1 1\nformulas x\n");
    EXPECT_EQ(plat_cp850_to_utf8(r.out), "ausgewählt: 1\nausgewählt: 1\n");
    // Messages reach stderr in UTF-8.
    EXPECT_EQ(r.err, "kraftwahl-probe: click: Zeile 1 ist nicht auswählbar\n"
                     "kraftwahl-probe: group: Gruppe 4 ist nicht auswählbar\n"
                     "kraftwahl-probe: click: unbekannte Zeile\n"
                     "kraftwahl-probe: unbekannter Befehl: klick\n"
                     "kraftwahl-probe: rule: erwartet Schnitt, umdrehen 0/1, Drehung 0..3 und "
                     "sechs Vorzeichen 0/1\n"
                     "kraftwahl-probe: rule: erwartet Schnitt, umdrehen 0/1, Drehung 0..3 und "
                     "sechs Vorzeichen 0/1\n"
                     "kraftwahl-probe: name: erwartet Position 1..0 und Schnitt\n"
                     "kraftwahl-probe: formulas: unbekannter Schnitt\n");
    // Maximum 0: every click gets the message; the concrete cut (material 4)
    // is locked by the material mask 2.
    r = run_probe(t, {sample("SCHNITTE.QXP"), "0", "63", "0", "2"}, "click 1\nclick 13\n");
    EXPECT_EQ(plat_cp850_to_utf8(r.out), "ausgewählt: 0\n");
    EXPECT_EQ(r.err, maximum + "kraftwahl-probe: click: Zeile 13 ist nicht auswählbar\n");
    // Group buttons, formulas and duplicates.
    r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "63", "0", "6"},
                  "group 1\nformulas 1\ndedup\ngroup -1\nclick 3\nclick 4\nformulas\napply "
                  "3\nEx:Lf1+Lf2\nX\n.\n"
                  "formulas 3\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        plat_cp850_to_utf8(r.out),
        "ausgewählt: 2\nEx:Lf1\nEx:Lf2\ndoppelte Zeilen: keine, ausgewählt: 2\nausgewählt: 0\n"
        "ausgewählt: 1\nausgewählt: 2\nEx:1.35*Lf1+1.5*Lf2\nLk[1]:LK 1\n"
        "angewandt: 1 Zeilen, ausgewählt: 1\nEx:Lf1+Lf2\n");
}

TEST(KraftwahlProbe, ResultWrittenAndReadBack) {
    TempDir t("kwprobe");
    std::ofstream(t / "Kraftwahl.res") << "alt";
    // The program's single-cut example: the same file as written in-process.
    ToolRun r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "5", "0", "255"},
                          "read\nrule 1 1 0 0 0 0 0 0 0\nclick 1\nclick 15\nwrite\nread\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tool_run_slurp(t / "Kraftwahl.res"), tool_run_slurp(kFixtures + "single.res"));
    EXPECT_EQ(r.out, tool_run_slurp(kFixtures + "single.read.txt"));
    // Mask 0: nothing written, and the probe says why.
    r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "0x3F", "0", "255"}, "click 1\nwrite\n");
    EXPECT_EQ(plat_cp850_to_utf8(r.out),
              "ausgewählt: 1\nEs ist keine Schnittgrößenkomponente angefordert "
              "(Komponentenmaske 0): nichts übergeben.\n");
    EXPECT_FALSE(std::filesystem::exists(t / "Kraftwahl.res"));
    // Named cuts: the multi-cut form.
    r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "63", "0", "255", "2", "links", "rechts"},
                  "click 3\nname 1 1\nname 2 2\nrule 1 1 0 0 0 0 0 0 0\nclick 3\nclick 11\nclick "
                  "15\nwrite\n");
    // Only the named cuts are listed for selection.
    EXPECT_EQ(r.err, "kraftwahl-probe: click: Zeile 3 ist nicht auswählbar\n"
                     "kraftwahl-probe: click: Zeile 15 ist nicht auswählbar\n");
    EXPECT_EQ(tool_run_slurp(t / "Kraftwahl.res"), tool_run_slurp(kFixtures + "multi.res"));
}

TEST(KraftwahlProbe, RefusedCommandLines) {
    TempDir t("kwprobe");
    std::ofstream(t / "Kraftwahl.res") << "alt";
    ToolRun r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "63", "0"}, "tree\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::vector<std::string> args = {sample("SCHNITTE.QXP"), "-1", "63", "0", "255", "11"};
    r = run_probe(t, args, "tree\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Kraftwahl: 11 benannte Schnitte angefordert, höchstens 10 möglich\n");
    // Without TEMP: nothing at all.
    r = run_probe(t, {sample("SCHNITTE.QXP"), "-1", "63", "0", "255"}, "tree\n", false);
    EXPECT_EQ(r.out, "");
    // An end caused by the command line keeps the old result.
    EXPECT_EQ(tool_run_slurp(t / "Kraftwahl.res"), "alt");
    // A missing export file: no cuts, but the old result goes.
    r = run_probe(t, {t / "FEHLT.QXP", "-1", "63", "0", "255"}, "tree\n");
    EXPECT_EQ(plat_cp850_to_utf8(r.out.substr(0, r.out.find('\n'))),
              "Schnitte: 0, Stäbe: 0, ausgewählt: 0");
    EXPECT_FALSE(std::filesystem::exists(t / "Kraftwahl.res"));
}

} // namespace
