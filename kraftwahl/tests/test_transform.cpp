// Transformation rules of a cut and the fixed turn of plate forces.
#include "kw_test_util.h"

#include <cmath>

namespace {

TEST(KraftwahlTransformation, RulesActOnForcesAndMomentsAlike) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    Add_Cut("Schnitt 1");
    SELECT_CUT* cut = g_kw.cuts;
    struct Case {
        // rotation counts quarter turns. One turn makes (Vy, Vz) = (2, 3) into (-3, 2), and the
        // moments follow the same pattern: (5, 6) becomes (-6, 5).
        int reverse, rotation, sign[6];
        double expect[6];
    };
    // In: N 1, Vy 2, Vz 3, T 4, My 5, Mz 6.
    const Case cases[] = {
        {0, 0, {}, {1, 2, 3, 4, 5, 6}},
        {1, 0, {}, {-1, -2, 3, -4, -5, 6}},
        {0, 1, {}, {1, -3, 2, 4, -6, 5}},
        {0, 2, {}, {1, -2, -3, 4, -5, -6}},
        {0, 3, {}, {1, 3, -2, 4, 6, -5}},
        // Any other turn: no turn.
        {0, 7, {}, {1, 2, 3, 4, 5, 6}},
        // Signs act after the matrix.
        {0, 1, {1, 1, 0, 0, 0, 1}, {-1, 3, 2, 4, -6, -5}},
        {1, 1, {}, {-1, 3, 2, -4, 6, 5}},
    };
    for (const Case& c : cases) {
        cut->reverse = c.reverse;
        cut->rotation = c.rotation;
        for (int i = 0; i < 6; ++i)
            cut->sign_reversal[i] = c.sign[i];
        // The turn comes first, then the reversal. In the last case (1, 2, 3) turns into (1, -3,
        // 2), and the reversal negates the first two: (-1, 3, 2). The other order would give (-1,
        // -3, -2).
        Build_Transformation(cut);
        double v[6] = {1, 2, 3, 4, 5, 6};
        Apply_Transformation(cut, v);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.expect[i])
                << "reverse " << c.reverse << " rotation " << c.rotation << " i " << i;
    }
}

TEST(KraftwahlTransformation, PointsStayAsRead) {
    KwState state({"X.QXP", "-1", "63", "2", "255"});
    Add_Cut("Punkt 1");
    g_kw.cuts->reverse = 1;
    g_kw.cuts->sign_reversal[0] = 1;
    Build_Transformation(g_kw.cuts);
    double v[6] = {1, 2, 3, 4, 5, 6};
    Apply_Transformation(g_kw.cuts, v);
    EXPECT_EQ(v[0], 1);
    // Vy is the telling value: a reversal would make it -2. For N, reversal and sign reversal
    // together would cancel out to 1.
    EXPECT_EQ(v[1], 2);
}

TEST(KraftwahlTransformation, VectorsAboutThePictureCentre) {
    const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    double v[3] = {1, 0, 0};
    Transform_Vector(turn, v, 0);
    EXPECT_DOUBLE_EQ(v[0], 0);
    EXPECT_DOUBLE_EQ(v[1], 1);
    // A quarter turn moves each point of the plane except its centre. Coming back unchanged with
    // the last argument 1 shows that the centre lies at 0.7, 0.7; with 0 the turn is about the
    // origin.
    double w[3] = {0.7, 0.7, 0.0};
    Transform_Vector(turn, w, 1);
    EXPECT_DOUBLE_EQ(w[0], 0.7);
    EXPECT_DOUBLE_EQ(w[1], 0.7);
}

TEST(KraftwahlTransformation, PlateForcesTurnIntoTheCutAxes) {
    KwState state({(kSamples + "PLATTE.QXP"), "-1", "63", "1", "255"});
    ASSERT_EQ(Load_Component_Export(g_kw.args.export_path), 1);
    ASSERT_EQ(g_kw.cut_count, 1);
    const double* p = g_kw.cuts->plate_rotation;
    double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    EXPECT_NEAR(p[4], c, 1e-6);
    EXPECT_NEAR(p[5], s, 1e-6);
    EXPECT_NEAR(p[7], -s, 1e-6);
    // Loading leaves the forces as read; this separate step turns them in place in the rows.
    Rotate_Plate_Forces();
    std::vector<FORCE_ROW*> rows = kw_rows();
    ASSERT_EQ(rows.size(), 2u);
    // Load case 1: Vm 10, Mm 20 turned by 30 degrees; load case 2: Vn 4, Mn 8.
    EXPECT_FLOAT_EQ(rows[0]->forces[1], static_cast<float>(10 * c));
    EXPECT_FLOAT_EQ(rows[0]->forces[2], static_cast<float>(10 * s));
    EXPECT_FLOAT_EQ(rows[0]->forces[4], static_cast<float>(20 * c));
    EXPECT_FLOAT_EQ(rows[0]->forces[5], static_cast<float>(20 * s));
    // Vn stands across Vm, so the sine part turns negative: 4 becomes -2 and about 3.46, where Vm
    // 10 gave about 8.66 and 5.
    EXPECT_FLOAT_EQ(rows[1]->forces[1], static_cast<float>(-4 * s));
    EXPECT_FLOAT_EQ(rows[1]->forces[2], static_cast<float>(4 * c));
    EXPECT_EQ(rows[0]->forces[0], 0.0f);
}

} // namespace
