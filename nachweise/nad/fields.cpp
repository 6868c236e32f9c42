// Every numeric field of a document by name, for the tools that print and
// change documents and for the tests that walk all fields.
#include "nad.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A row for a double scalar. The name string and the offset come from the same two macro
// arguments, so they cannot drift apart: D(ec2, alpha_cc) gives the name "ec2.alpha_cc", type 'd'
// and the byte offset of that member. Three zero extents mark a scalar, which takes no index.
#define D(sec, m)                                                                                  \
    {                                                                                              \
#sec "." #m, 'd', offsetof(NAD_DOCUMENT, sec.m), {                                         \
            0, 0, 0                                                                                \
        }                                                                                          \
    }
// The same row for an int32_t scalar. The letter must agree with the member's type in nad.h,
// because the accessors below choose the pointer type, and with it the element size, from this
// letter alone.
#define I(sec, m)                                                                                  \
    {                                                                                              \
#sec "." #m, 'i', offsetof(NAD_DOCUMENT, sec.m), {                                         \
            0, 0, 0                                                                                \
        }                                                                                          \
    }
// A row for an array of doubles; the offset is that of its first element. The extents are typed by
// hand and must repeat the declaration in the same order, with zeros behind the last one used:
// kmod[5][3] becomes 5, 3, 0. A wrong extent compiles, but indices then reach the wrong element.
#define DA(sec, m, a, b, c)                                                                        \
    {                                                                                              \
#sec "." #m, 'd', offsetof(NAD_DOCUMENT, sec.m), {                                         \
            a, b, c                                                                                \
        }                                                                                          \
    }
// A double one level deeper, as in EC3 with its two parts: P(ec3, part1, gamma_M0) is addressed as
// "ec3.part1.gamma_M0".
#define P(sec, part, m)                                                                            \
    {                                                                                              \
#sec "." #part "." #m, 'd', offsetof(NAD_DOCUMENT, sec.part.m), {                          \
            0, 0, 0                                                                                \
        }                                                                                          \
    }
// The int32_t form of the nested row, used for the versions and switches of the EC3 parts.
#define PI(sec, part, m)                                                                           \
    {                                                                                              \
#sec "." #part "." #m, 'i', offsetof(NAD_DOCUMENT, sec.part.m), {                          \
            0, 0, 0                                                                                \
        }                                                                                          \
    }
// A nested array with a single extent, such as gamma_Mf with its four values.
#define PA(sec, part, m, a)                                                                        \
    {                                                                                              \
#sec "." #part "." #m, 'd', offsetof(NAD_DOCUMENT, sec.part.m), {                          \
            a, 0, 0                                                                                \
        }                                                                                          \
    }

// clang-format off
const NAD_FIELD FIELDS[] = {
    {"national_code", 'i', offsetof(NAD_DOCUMENT, national_code), {0, 0, 0}},
    {"user_flag", 'i', offsetof(NAD_DOCUMENT, user_flag), {0, 0, 0}},
    {"table_source", 'i', offsetof(NAD_DOCUMENT, table_source), {0, 0, 0}},
    I(ec0, version), DA(ec0, building_factors, 4, 7, 2), DA(ec0, building_psi, 12, 4, 0),
    DA(ec0, bridge_factors, 4, 15, 2), DA(ec0, bridge_psi, 53, 3, 0),
    I(ec2, na_switch), I(ec2, version), DA(ec2, c_min_dur, 12, 0, 0), DA(ec2, delta_c_dur_gamma, 12, 0, 0),
    DA(ec2, gamma_c, 4, 0, 0), DA(ec2, gamma_s, 4, 0, 0), DA(ec2, gamma_c_bridge, 4, 0, 0),
    DA(ec2, gamma_s_bridge, 4, 0, 0), D(ec2, gamma_c_sls), D(ec2, gamma_s_sls), D(ec2, delta_c_dev),
    D(ec2, delta_c_dur_st), D(ec2, delta_c_dur_add), D(ec2, alpha_cc), D(ec2, alpha_ct), D(ec2, alpha_cc_pl),
    D(ec2, alpha_ct_pl), D(ec2, alpha_lcc), D(ec2, alpha_lct), D(ec2, gamma_cE), D(ec2, as_min_beam),
    D(ec2, as_min_column), D(ec2, as_vmin_wall), D(ec2, as_min_beam_lower), D(ec2, as_min_column_lower),
    DA(ec2, k_redistribution, 6, 0, 0), D(ec2, value_v12), D(ec2, C_Rd_c), D(ec2, v_min), D(ec2, k1_shear),
    D(ec2, nu_shear), D(ec2, nu_torsion), D(ec2, C_lRd_c), D(ec2, v_l_min), D(ec2, k_l1), D(ec2, nu_l_shear),
    D(ec2, nu_l_torsion), D(ec2, cot_theta_min), D(ec2, cot_theta_max), D(ec2, nu1), D(ec2, nu1_l),
    D(ec2, alpha_cw), D(ec2, k_flange), DA(ec2, joint_c, 4, 0, 0), DA(ec2, joint_mu, 4, 0, 0),
    DA(ec2, joint_nu, 4, 0, 0), D(ec2, rho_w_min), D(ec2, cot_theta_f_tension), D(ec2, cot_theta_f_compression),
    D(ec2, k_p), D(ec2, k3_crack), D(ec2, k4_crack), D(ec2, k1_fatigue), D(ec2, gamma_F_fat),
    DA(ec2, K_system, 5, 0, 0), D(ec2, k1_bar_spacing), D(ec2, beta1), D(ec2, beta2), D(ec2, theta0_denominator),
    D(ec2, fire_lambda_factor), D(ec2, k_fire_section), D(ec2, k_m), D(ec2, lambda_lim), D(ec2, alpha_cc_bridge),
    D(ec2, alpha_ct_bridge), D(ec2, C_Rd_c_bridge), D(ec2, v_min_bridge), D(ec2, k1_shear_bridge),
    D(ec2, cot_theta_min_bridge), D(ec2, cot_theta_max_bridge), D(ec2, alpha_cw_bridge), D(ec2, nu1_bridge),
    D(ec2, k1_fatigue_bridge), DA(ec2, k_stress_bridge, 5, 0, 0), D(ec2, as_min_column_bridge),
    D(ec2, as_min_column_lower_bridge), D(ec2, r_sup_pretensioned), D(ec2, r_sup_post), D(ec2, r_inf_pretensioned),
    D(ec2, r_inf_post), I(ec2, as_min_beam_switch), I(ec2, as_min_column_switch), I(ec2, as_vmin_wall_switch),
    I(ec2, k2_switch), I(ec2, k4_switch), I(ec2, v_min_switch), I(ec2, nu_switch), I(ec2, v_l_min_switch),
    I(ec2, nu_l_switch), I(ec2, nu1_switch), I(ec2, nu1_l_switch), I(ec2, rho_w_min_switch),
    I(ec2, fire_lambda_switch), I(ec2, steel_class_fire), I(ec2, hsc_class), I(ec2, lambda_lim_switch),
    I(ec2, as_min_column_bridge_switch), I(ec2, v_min_bridge_switch), I(ec2, nu1_bridge_switch), D(ec2, value_v1),
    D(ec2, value_token), I(ec2, mode_v7),
    I(ec3, na_switch),
    PI(ec3, part1, version), P(ec3, part1, gamma_M0), P(ec3, part1, gamma_M1), P(ec3, part1, gamma_M2),
    P(ec3, part1, gamma_M0_acc), P(ec3, part1, gamma_M1_acc), P(ec3, part1, gamma_M2_acc),
    PI(ec3, part1, f_modifies_chi_lt), P(ec3, part1, gamma_M_fi), P(ec3, part1, lambda_lt0), P(ec3, part1, beta_lt),
    PI(ec3, part1, f_given), P(ec3, part1, f_factor), PI(ec3, part1, kc_from_table), P(ec3, part1, k_c),
    PI(ec3, part8, version), P(ec3, part8, gamma_M3), P(ec3, part8, gamma_M4), P(ec3, part8, gamma_M5),
    P(ec3, part8, gamma_M6_ser), P(ec3, part8, gamma_M7), P(ec3, part8, gamma_M3_ser),
    PI(ec3, part8, shear_lag_note), P(ec3, part8, eta), PA(ec3, part8, gamma_Mf, 4), P(ec3, part8, gamma_M_ser),
    I(ec5, na_switch), I(ec5, version), I(ec5, na_table_na1), I(ec5, na_na11), D(ec5, gamma_M_lvl),
    D(ec5, gamma_M_particle), D(ec5, gamma_M_hard_fibre), D(ec5, gamma_M_medium_fibre), D(ec5, gamma_M_mdf),
    D(ec5, gamma_M_soft_fibre), D(ec5, gamma_M_connections), D(ec5, gamma_M_plates), D(ec5, gamma_M_steel),
    D(ec5, gamma_M_gypsum), I(ec5, na_table_na4), I(ec5, na_table_na15), I(ec5, na_threaded_rods),
    I(ec5, na_ltb_and_fasteners), I(ec5, spare_int_1), I(ec5, spare_int_2), I(ec5, spare_int_3),
    D(ec5, gamma_M_solid), D(ec5, gamma_M_glulam), D(ec5, gamma_M_accidental), D(ec5, gamma_M_fire),
    DA(ec5, kmod, 5, 3, 0), DA(ec5, kdef, 3, 0, 0), DA(ec5, w_limit, 3, 2, 0), I(ec5, crack_factor_switch),
    I(ec5, sls3_switch), D(ec5, k_cr_solid), D(ec5, k_cr_other), I(ec5, na_reduction_9242),
    I(ec5, na_increase_9242), I(ec5, na_tension_61), I(ec5, na_bolt_hole_86), D(ec5, k_shape_factor),
    D(ec5, k_shape_max), D(ec5, nci_633_factor), D(ec5, gamma_M_clt),
    I(ec6, na_switch), DA(ec6, gamma_M, 4, 0, 0),
    I(ec9, na_switch), I(ec9, version), D(ec9, gamma_M1), D(ec9, gamma_M2), D(ec9, gamma_Mp), D(ec9, gamma_Mw),
    D(ec9, gamma_Ms_ser), D(ec9, gamma_Ms_ult), D(ec9, gamma_Ma), D(ec9, gamma_Mp_ser), D(ec9, constant_C),
};
// clang-format on

int elements(const NAD_FIELD& f) {
    // Starting from 1 makes a scalar count as one element; the extents multiply up, so {4, 7, 2}
    // gives 56 and {5, 3, 0} gives 15.
    int n = 1;
    for (int d : f.dims)
        if (d) n *= d;
    return n;
}

// The field and element a name addresses; the section is written in
// capitals by users ("EC2.alpha_cc") and in the table in small letters.
const NAD_FIELD* find(const char* name, int* element) {
    // A null name becomes the empty text, which matches no row and so ends in a null result.
    std::string text(name ? name : "");
    // Without a bracket find gives npos, and substr then takes the whole text as the base name.
    std::string base = text.substr(0, text.find('['));
    // Just the exact pair "EC" is turned into small letters; the rest of the name must match the
    // table letter by letter. The length stays the same, so base.size() still marks the first
    // bracket in text.
    if (base.compare(0, 2, "EC") == 0) base[0] = 'e', base[1] = 'c';
    for (const NAD_FIELD& f : FIELDS) {
        if (base != f.name) continue;
        int index = 0;
        // From here on, at is the place in text where the next "[" has to stand.
        size_t at = base.size();
        for (int d : f.dims) {
            // Extents are filled from the front, so the first zero ends the list.
            if (!d) break;
            // An array needs one index per extent: "EC5.kdef" alone or "EC5.kmod[2]" is refused.
            if (at >= text.size() || text[at] != '[') return nullptr;
            char* end;
            long i = std::strtol(text.c_str() + at + 1, &end, 10);
            // The number must run right up to its closing bracket and stay inside its own extent.
            // Checking each extent by itself keeps kmod[0][3] from passing as kmod[1][0], which
            // has the same flat position.
            if (*end != ']' || i < 0 || i >= d) return nullptr;
            // Builds the row-major position, the order in which C++ lays out the array. For
            // building_factors[1][2][1] with extents 4, 7, 2 it goes 1, then 1*7+2 = 9, then 9*2+1
            // = 19.
            index = index * d + int(i);
            // Steps behind the closing bracket, to the next index or the end of the text.
            at = size_t(end - text.c_str()) + 1;
        }
        // Anything left over is an error, such as an index on a scalar ("EC2.alpha_cc[0]") or one
        // index too many. The element is stored after this check, so a failed search leaves the
        // caller's variable untouched.
        if (at != text.size()) return nullptr;
        *element = index;
        return &f;
    }
    return nullptr;
}

} // namespace

// Hands out the table itself, not a copy. It has static storage, so the caller must not free it;
// count may be null.
const NAD_FIELD* Get_NAD_Fields(int* count) {
    if (count) *count = int(sizeof FIELDS / sizeof FIELDS[0]);
    return FIELDS;
}

// Changes the document in place and does no range check on the value. A null document or an
// unknown name gives 0 and writes nothing.
int Set_NAD_Field(NAD_DOCUMENT* d, const char* name, double value) {
    int element;
    const NAD_FIELD* f = d ? find(name, &element) : nullptr;
    if (!f) return 0;
    // Offsets count bytes, hence the char pointer; the element number is applied after the cast
    // and so counts whole doubles or integers.
    char* at = reinterpret_cast<char*>(d) + f->offset;
    if (f->type == 'd')
        reinterpret_cast<double*>(at)[element] = value;
    else
        reinterpret_cast<int32_t*>(at)[element] = int32_t(std::lround(value));
    // lround takes halves away from zero, so 2.5 is stored as 3 in an integer field.
    return 1;
}

// Finds the element just as Set_NAD_Field does. An int32 fits a double exactly, so integer fields
// come back without loss. On failure *value is left as it was.
int Get_NAD_Field(const NAD_DOCUMENT* d, const char* name, double* value) {
    int element;
    const NAD_FIELD* f = d ? find(name, &element) : nullptr;
    if (!f || !value) return 0;
    const char* at = reinterpret_cast<const char*>(d) + f->offset;
    *value = f->type == 'd' ? reinterpret_cast<const double*>(at)[element]
                            : double(reinterpret_cast<const int32_t*>(at)[element]);
    return 1;
}

// Walks the table in its own order and writes names that find accepts again, with capitals and
// full indices. The result is that of the last print call, or -1 when an argument is null.
int Print_NAD_Fields(FILE* out, const NAD_DOCUMENT* d) {
    if (!out || !d) return -1;
    int n = 0;
    for (const NAD_FIELD& f : FIELDS) {
        const char* at = reinterpret_cast<const char*>(d) + f.offset;
        std::string name = f.name;
        // The fields of the document header, such as national_code, do not start with "ec" and
        // keep their spelling.
        if (name.compare(0, 2, "ec") == 0) name[0] = 'E', name[1] = 'C';
        for (int e = 0; e < elements(f); ++e) {
            std::string index;
            int rest = e;
            // Undoes the row-major step of find, last extent first, putting each index in front of
            // those already found. For building_factors, element 19 gives 19%2 = 1 with 9 left,
            // 9%7 = 2 with 1 left, then 1, so "[1][2][1]".
            for (int k = 2; k >= 0; --k) {
                // Unused extents are skipped; this also avoids a division by zero, and a scalar
                // ends with an empty index text.
                if (!f.dims[k]) continue;
                index = "[" + std::to_string(rest % f.dims[k]) + "]" + index;
                rest /= f.dims[k];
            }
            if (f.type == 'd')
                n = std::fprintf(out, "%s%s = %g\n", name.c_str(), index.c_str(),
                                 reinterpret_cast<const double*>(at)[e]);
            else
                n = std::fprintf(out, "%s%s = %d\n", name.c_str(), index.c_str(),
                                 reinterpret_cast<const int32_t*>(at)[e]);
        }
    }
    return n;
}
