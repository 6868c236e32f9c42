// The rule groups of an export file generate their load collectives on
// the first count, through the program's own model: once, for every rule
// group at once, with the timber parameter blocks and the flags of
// accidental and earthquake loads read back, and without a scratch file
// left behind.
#include "nachweis.h"
#include "nwdef.h"
#include "nwlists.h"
#include "nwlkgen.h"
#include "nwmodel.h"
#include "nwpayload.h"
#include "nwtexts.h"
#include "nad.h"
#include "qvecurob.h"
#include "qvetext.h"
#include "trov_test_dir.h"

#include <plat/env.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_buildlgrp {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

class BuildLgrp : public ::testing::Test {
  protected:
    TempDir t{"buildlgrp"};
    std::string old_temp, old_data, old_dram;
    bool had_temp = false, had_data = false, had_dram = false;
    std::string scratch, old_path;
    void SetUp() override {
        const char* path = CurOb_Privat_Datapath();
        old_path = path ? path : "";
        had_temp = plat_env_get("TEMP", old_temp);
        had_data = plat_env_get("DATA", old_data);
        had_dram = plat_env_get("DRAM", old_dram);
        scratch = t / "temp";
        std::filesystem::create_directories(scratch);
        std::filesystem::create_directories(t / "dram/NADS");
        plat_env_set("TEMP", scratch.c_str());
        plat_env_set("DATA", TROV_DATA_DIR);
        plat_env_set("DRAM", (t / "dram").c_str());
        Reset_Current_NAD();
        Free_Nachweis_Def();
        Set_CurOb_Privat_Datapath((kFixtures + "holz").c_str());
        FILE* f = std::fopen((kFixtures + "holz-sonderlast.qxp").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(Seek_Marker_Line(f, "#QXP_EINWNCHW", 0));
        ASSERT_EQ(Read_Export_Groups(f), 1);
        std::fclose(f);
    }
    void TearDown() override {
        Free_Export_Groups();
        Free_Verification_Model();
        Free_Action_Model();
        Free_Generation_Tables();
        Init_Einwirkung_Items(0);
        Init_Ordner_Items(0);
        Init_Lastfall_Items(0);
        Init_Imperfektion_Items(0);
        Free_Nachweis_Def();
        Set_CurOb_Privat_Datapath(old_path.c_str());
        plat_env_set("TEMP", had_temp ? old_temp.c_str() : nullptr);
        plat_env_set("DATA", had_data ? old_data.c_str() : nullptr);
        plat_env_set("DRAM", had_dram ? old_dram.c_str() : nullptr);
        Reset_Current_NAD();
    }
    LastkollektivGruppe* group(int verification, int index) {
        Nachweis* v = Get_NachweisGruppe_Nachweis(Export_Verifications(), verification);
        return Get_Nachweis_LastkollektivGruppe(v, index);
    }
    TROV_LGRP* rule(LastkollektivGruppe* g) { return static_cast<TROV_LGRP*>(g->payload); }
    bool scratch_empty() { return std::filesystem::is_empty(scratch); }
};

TEST_F(BuildLgrp, TheFirstCountGeneratesEveryRuleGroupOnce) {
    LastkollektivGruppe* special = group(1, 1);
    LastkollektivGruppe* quake = group(2, 0);
    LastkollektivGruppe* none = group(3, 0);
    ASSERT_EQ(special->table, &TROV_LGRP_FCT_0);
    EXPECT_EQ(rule(quake)->flags & 1, 0);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(special), 2);
    EXPECT_EQ(rule(special)->flags & 1, 1);
    EXPECT_EQ(rule(special)->n_generated, 2);
    // The others are done as well: the earthquake rule generated, the rule
    // without factors marked done with nothing.
    EXPECT_EQ(rule(quake)->flags & 1, 1);
    ASSERT_NE(rule(quake)->generated, nullptr);
    EXPECT_EQ(Count_PtrArray(&rule(quake)->generated->collectives), 2);
    EXPECT_EQ(rule(none)->flags & 1, 1);
    EXPECT_EQ(rule(none)->generated, nullptr);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(none), 0);
    // A second count answers from the list: nothing is generated again.
    CALC_LGRP* list = rule(special)->generated;
    rule(special)->n_generated = -77;
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(special), 2);
    EXPECT_EQ(rule(special)->generated, list);
    EXPECT_EQ(rule(special)->n_generated, -77);
    EXPECT_TRUE(scratch_empty());
}

TEST_F(BuildLgrp, CollectivesCarryTheirBlockAndFlags) {
    const EC5_PARAMS* ec5 = Get_Current_EC5_Params();
    Lastkollektiv* lc = Get_LastkollektivGruppe_Lastkollektiv(group(1, 1), 0);
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(lc->option & LGRP_OPTION_PARAM_BLOCK);
    EXPECT_TRUE(lc->name.type & LASTKOLLEKTIV_FLAG_1);
    EXPECT_FALSE(lc->name.type & LASTKOLLEKTIV_FLAG_2);
    ASSERT_GE(lc->param.n_double, 3);
    // Accidental: gamma_M of the accidental situation twice, around the
    // kmod of the very short special load.
    EXPECT_NEAR(lc->param.doubles[0], ec5->gamma_M_accidental, 1e-6);
    EXPECT_NEAR(lc->param.doubles[1], ec5->kmod[4][0], 1e-6);
    EXPECT_NEAR(lc->param.doubles[2], ec5->gamma_M_accidental, 1e-6);
    EXPECT_EQ(lc->group, group(1, 1));
    Lastkollektiv* q = Get_LastkollektivGruppe_Lastkollektiv(group(2, 0), 1);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->name.type & LASTKOLLEKTIV_FLAG_2);
    EXPECT_FALSE(q->name.type & LASTKOLLEKTIV_FLAG_1);
    EXPECT_NEAR(q->param.doubles[0], ec5->gamma_M_solid, 1e-6);
    EXPECT_NEAR(q->param.doubles[2], ec5->gamma_M_glulam, 1e-6);
    // Its elements point into the export file's load cases.
    ASSERT_EQ(Count_Lastkollektiv_Elemente(q), 3);
    const LastkollektivElement* e = Get_Lastkollektiv_Element(q, 2);
    EXPECT_EQ(static_cast<const TeilEinwirkung*>(e->target)->name.number, 4);
}

TEST_F(BuildLgrp, NoScratchFileRemainsAfterAFailure) {
    // A rule group whose verification the model does not keep fails, after
    // the others are done; the scratch file goes all the same.
    Nachweis* old_rules = Get_NachweisGruppe_Nachweis(Export_Verifications(), 3);
    old_rules->kind = 4711;
    LastkollektivGruppe* special = group(1, 1);
    EXPECT_EQ(Build_Load_Groups(special, rule(special), 1), 0);
    EXPECT_EQ(rule(special)->flags & 1, 1);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(special), 2);
    EXPECT_EQ(rule(group(3, 0))->flags & 1, 0);
    EXPECT_TRUE(scratch_empty());
    // No folder for the scratch file: nothing generated, nothing left.
    LastkollektivGruppe* quake = group(2, 0);
    rule(quake)->flags = 0;
    plat_env_set("TEMP", (t / "fehlt").c_str());
    EXPECT_EQ(Build_Load_Groups(quake, rule(quake), 0), 0);
    EXPECT_EQ(rule(quake)->generated, nullptr);
    EXPECT_FALSE(std::filesystem::exists(t / "fehlt"));
}

} // namespace test_buildlgrp
