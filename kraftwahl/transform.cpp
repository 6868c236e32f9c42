// Transformation rules of a cut: reversed bar direction, quarter turns
// about the bar axis and sign reversals, and the fixed turn of plate
// forces into the cut axes.
#include "kraftwahl.h"

#include <cstring>

namespace {

// Row-major matrix times vector, in place. The result is built in r because writing straight into
// v would feed new components into the remaining rows.
void multiply(const double m[9], double v[3]) {
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    std::memcpy(v, r, sizeof r);
}

} // namespace

// Must be called again after each change to the rules. The matrix is A times the transpose of B:
// with rotation 1 and no reversal, (1, 2, 3) becomes (1, -3, 2). A rotation outside 0..3 acts like
// 0.
void Build_Transformation(SELECT_CUT* cut) {
    if (!cut) return;
    double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (cut->reverse) a[0] = a[4] = -1;
    static const double kTurn[3][9] = {
        {1, 0, 0, 0, 0, 1, 0, -1, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0, 0, -1, 0, 1, 0}};
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (cut->rotation == 0) {
        std::memcpy(cut->transform, a, sizeof a);
    } else {
        const double* b =
            cut->rotation >= 1 && cut->rotation <= 3 ? kTurn[cut->rotation - 1] : kIdentity;
        // Each row of A becomes B times that row.
        for (int r = 0; r < 3; ++r) {
            double row[3] = {a[3 * r], a[3 * r + 1], a[3 * r + 2]};
            multiply(b, row);
            std::memcpy(cut->transform + 3 * r, row, sizeof row);
        }
    }
    for (int i = 0; i < KW_COMPONENTS; ++i)
        cut->sign[i] = cut->sign_reversal[i] ? -1.0 : 1.0;
}

// Turns the first and last three components separately by the same matrix. The signs come last, so
// a reversal applies to the component after the turn.
void Apply_Transformation(const SELECT_CUT* cut, double v[KW_COMPONENTS]) {
    if (!cut || !v || g_kw.args.object_kind == 2) return;
    multiply(cut->transform, v);
    multiply(cut->transform, v + 3);
    for (int i = 0; i < KW_COMPONENTS; ++i)
        v[i] *= cut->sign[i];
}

// With about_centre the turn is about (0.7, 0.7, 0): for the reversal matrix, (1, 0.5, 0) goes
// through (0.3, -0.2, 0) and (-0.3, 0.2, 0) to (0.4, 0.9, 0).
void Transform_Vector(const double matrix[9], double v[3], int about_centre) {
    static const double kCentre[3] = {0.7, 0.7, 0.0};
    if (!about_centre) {
        multiply(matrix, v);
        return;
    }
    for (int i = 0; i < 3; ++i)
        v[i] -= kCentre[i];
    multiply(matrix, v);
    for (int i = 0; i < 3; ++i)
        v[i] += kCentre[i];
}

void Rotate_Plate_Forces() {
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        const double* p = cut->plate_rotation;
        // The transpose is the inverse of a pure rotation, so the forces are turned the opposite
        // way to plate_rotation.
        const double transposed[9] = {p[0], p[3], p[6], p[1], p[4], p[7], p[2], p[5], p[8]};
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (FORCE_ROW* row = sub->rows; row; row = row->next) {
                    double v[KW_COMPONENTS];
                    for (int i = 0; i < KW_COMPONENTS; ++i)
                        v[i] = row->forces[i];
                    multiply(transposed, v);
                    multiply(transposed, v + 3);
                    for (int i = 0; i < KW_COMPONENTS; ++i)
                        row->forces[i] = static_cast<float>(v[i]);
                }
    }
}
