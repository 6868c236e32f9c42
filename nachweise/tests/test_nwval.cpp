// nachweis.val: which lines replace a table and which leave it.
#include "nw_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_nwval {

// A word that names no table gives an empty vector, so a comparison with expected values fails
// instead of reading through null. The pointer carries no length, so n must not exceed the table's
// count.
std::vector<double> table(const char* word, int n) {
    const double* t = Nachweis_Val_Table(word);
    return t ? std::vector<double>(t, t + n) : std::vector<double>{};
}

// The built-in eleven values, expected both without a file and after a line that is refused.
const std::vector<double> kPsi0 = {0.7, 0.7, 1, 0.7, 0.7, 0, 0.5, 0.6, 0.6, 1, 0.8};

TEST(NwVal, LinesAndTheirEffect) {
    // val is the whole text of the file and word the table looked at, which may be another one
    // than val names. out is the exact text expected on stdout, so an empty string also demands
    // silence.
    struct CASE {
        const char* what;
        std::string val;
        const char* word;
        std::vector<double> want;
        const char* out;
    } cases[] = {
        {"ten numbers", "DIN1045_psi_0: 1 2 3 4 5 6 7 8 9 10\n", "DIN1045_psi_0:", kPsi0,
         "Formatfehler in NACHWEIS.VAL bei Steuerwort DIN1045_psi_0:\n"},
        {"leading blanks", "  DIN1045_psi_0: 1 2 3 4 5 6 7 8 9 10 11\n", "DIN1045_psi_0:", kPsi0,
         ""},
        {"twelve numbers",
         "DIN1045_psi_0: 1 2 3 4 5 6 7 8 9 10 11 12\n",
         "DIN1045_psi_0:",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         ""},
        {"the last line wins",
         "Eurocode_psi_2: 1 1 1 1 1 1 1 1 1 1 1\nEurocode_psi_2: 2 2 2 2 2 2 2 2 2 2 2\n",
         "Eurocode_psi_2:", std::vector<double>(11, 2.0), ""},
        {"linear is not nonlin",
         "DIN1045_gamma_sup1_linear_norm: 9 9 9 9 9 9\n",
         "DIN1045_gamma_sup1_nonlin_norm:",
         {1.35, 1.5, 1.35, 1.5, 1, 0},
         ""},
        {"nonlin is not linear",
         "DIN1045_gamma_sup1_nonlin_norm: 9 9 9 9 9 9\n",
         "DIN1045_gamma_sup1_linear_norm:",
         {1.35, 1.5, 1.35, 1, 1, 0},
         ""},
        {"nonlin takes its own", "DIN1045_gamma_sup1_nonlin_norm: 9 9 9 9 9 9\n",
         "DIN1045_gamma_sup1_nonlin_norm:", std::vector<double>(6, 9.0), ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t("nwval");
        Nw_Fresh(t, Nw_Test_Def(), &c.val);
        // Capturing starts after the set-up, so that the comparison sees the reader's own output.
        testing::internal::CaptureStdout();
        Read_Nachweis_Val();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        // The size of want decides how much is compared: 11 values for a psi table, 6 for a gamma
        // table. The twelfth number of "twelve numbers" must simply not disturb the first eleven.
        EXPECT_EQ(table(c.word, int(c.want.size())), c.want);
    }
}

TEST(NwVal, NoFileKeepsTheDefaults) {
    TempDir t("nwval");
    Nw_Fresh(t);
    Read_Nachweis_Val();
    EXPECT_EQ(table("DIN1045_psi_0:", 11), kPsi0);
    EXPECT_EQ(table("DIN18800_psi_H:", 11), std::vector<double>(11, 0.9));
    EXPECT_EQ(table("gamma_altenorm_NCHW001_sup:", 6),
              (std::vector<double>{1, 1, 1, 0.5714, 1, 1}));
    // And without a private data path at all.
    Set_CurOb_Privat_Datapath((t / "fehlt").c_str());
    Read_Nachweis_Val();
    EXPECT_EQ(table("DIN1045_psi_0:", 11), kPsi0);
}

TEST(NwVal, FortyFiveTablesInTheirOrder) {
    EXPECT_STREQ(Nachweis_Val_Tables[0].word, "gamma_sup_gebrauch_allways:");
    EXPECT_STREQ(Nachweis_Val_Tables[NACHWEIS_VAL_TABLES - 1].word, "DIN18800_psi_H:");
    int sixes = 0, elevens = 0;
    // A count other than 6 is tallied as eleven; the two sums together give the 45 tables.
    for (const NACHWEIS_VAL_TABLE& t : Nachweis_Val_Tables)
        (t.count == 6 ? sixes : elevens) += 1;
    EXPECT_EQ(sixes, 31);
    EXPECT_EQ(elevens, 14);
    // This array exists as a global but has no control word, so a line in the file cannot reach
    // it.
    EXPECT_EQ(Nachweis_Val_Table("Eurocode_psi_earthquake:"), nullptr);
    EXPECT_DOUBLE_EQ(Eurocode_psi_earthquake[6], 0.5);
    EXPECT_DOUBLE_EQ(Eurocode_gamma_sup_service[5], 0.0);
}

} // namespace test_nwval
