// The EN 1992 section: concrete parameters of buildings, fire and bridges,
// with the version from which each value of the body is read (0 to 18).
#include "nad.h"
#include "nad_int.h"

#include <cstdlib>
#include <cstring>

using nad::scan;

namespace {

// Written by Write_EC2_Section and equal to the highest step that read_versioned knows. A new
// value needs a new step there, a line at the end of the writer and a default.
constexpr int EC2_VERSION = 18;

// The token behind cot theta max: one word, read whole and cut.
bool read_token(FILE* f, char* buffer, int size) {
    // Skips leading white space, line ends included, so the word may stand on the next line.
    int c;
    while ((c = std::fgetc(f)) != EOF &&
           (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'))
        ;
    int n = 0;
    while (c != EOF &&
           !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) {
        // A word longer than the buffer is still consumed to its end, but only size - 1 characters
        // are kept: 63 for the 64 used by Read_EC2_Section. The next read therefore starts behind
        // the word.
        if (n < size - 1) buffer[n++] = char(c);
        c = std::fgetc(f);
    }
    // The separator goes back to the stream, so the following read finds it untouched.
    if (c != EOF) std::ungetc(c, f);
    buffer[n] = 0;
    return n > 0;
}

// Stops at the first value that cannot be read; those before it are already stored.
bool read_doubles(FILE* f, double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!scan(f, 1, "%lf", &v[i])) return false;
    return true;
}

// Lines 54 and later of the body; false when a read broke off.
bool read_versioned(FILE* f, EC2_PARAMS* r, int v) {
    // Version 12 has words where other versions have numbers: one behind nu1_l and two in the step
    // for version 7. "%*s" passes over them and is not counted, hence 2 instead of 3 and 6 instead
    // of 8 expected values.
    bool v12 = v == 12;
    // The steps add up: version 9 runs through the steps from 1 to 9 and leaves every later field
    // at its default. Version 0 reads nothing here. Versions 13 and 14 have no step of their own
    // and read up to the one for 12, in the ordinary number form.
    if (v >= 1) {
        if (v12 ? !scan(f, 2, "%d%lf%*s", &r->nu1_l_switch, &r->nu1_l)
                : !scan(f, 3, "%d%lf%lf", &r->nu1_l_switch, &r->nu1_l, &r->value_v1))
            return false;
    }
    if (v >= 2 && !scan(f, 4, "%d%lf%d%lf", &r->as_min_column_switch, &r->as_min_column,
                        &r->as_vmin_wall_switch, &r->as_vmin_wall))
        return false;
    if (v >= 3 && !scan(f, 3, "%d%lf%d", &r->fire_lambda_switch, &r->fire_lambda_factor,
                        &r->steel_class_fire))
        return false;
    if (v >= 4 && !read_doubles(f, r->K_system, 5)) return false;
    if (v >= 5 && !scan(f, 3, "%lf%lf%lf", &r->alpha_cc, &r->alpha_cc_pl, &r->alpha_ct_pl))
        return false;
    if (v >= 6 && !scan(f, 1, "%lf", &r->k_p)) return false;
    // The largest step: single values first, then the partial factors per situation, two mode
    // numbers, joint_nu and the two factors for lightweight concrete. The order is that of the
    // file and must not change.
    if (v >= 7) {
        if (v12 ? !scan(f, 6, "%lf%lf%lf%lf%*s%*s%lf%lf", &r->beta1, &r->nu_l_torsion,
                        &r->k1_bar_spacing, &r->beta2, &r->as_min_column_lower,
                        &r->as_min_beam_lower)
                : !scan(f, 8, "%lf%lf%lf%lf%lf%lf%lf%lf", &r->beta1, &r->nu_l_torsion,
                        &r->k1_bar_spacing, &r->beta2, &r->gamma_c_sls, &r->gamma_s_sls,
                        &r->as_min_column_lower, &r->as_min_beam_lower))
            return false;
        // Concrete and steel factors alternate, one pair per situation, so two separate array
        // reads would mix them up.
        for (int i = 0; i < 4; ++i)
            if (!scan(f, 2, "%lf%lf", &r->gamma_c[i], &r->gamma_s[i])) return false;
        if (!scan(f, 2, "%d%d", &r->mode_v7, &r->na_switch)) return false;
        if (!read_doubles(f, r->joint_nu, 4)) return false;
        if (!scan(f, 2, "%lf%lf", &r->alpha_lcc, &r->alpha_lct)) return false;
    }
    if (v >= 8 && !scan(f, 2, "%d%lf", &r->hsc_class, &r->k_fire_section)) return false;
    if (v >= 9 && !scan(f, 1, "%lf", &r->gamma_cE)) return false;
    if (v >= 10 && !scan(f, 1, "%lf", &r->k_m)) return false;
    if (v >= 11 && !scan(f, 2, "%d%lf", &r->lambda_lim_switch, &r->lambda_lim)) return false;
    if (v >= 12 && !scan(f, 1, "%lf", &r->value_v12)) return false;
    // Below version 15 the bridge fields keep their own defaults; they are not derived from the
    // building values that were read.
    if (v >= 15) {
        if (!scan(f, 12, "%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf", &r->alpha_cc_bridge,
                  &r->alpha_ct_bridge, &r->C_Rd_c_bridge, &r->v_min_bridge, &r->k1_shear_bridge,
                  &r->cot_theta_min_bridge, &r->cot_theta_max_bridge, &r->alpha_cw_bridge,
                  &r->nu1_bridge, &r->k1_fatigue_bridge, &r->as_min_column_bridge,
                  &r->as_min_column_lower_bridge))
            return false;
        // These three switches follow all the bridge values, whereas the switches of versions 1 to
        // 3 stand directly before their value.
        if (!scan(f, 3, "%d%d%d", &r->as_min_column_bridge_switch, &r->v_min_bridge_switch,
                  &r->nu1_bridge_switch))
            return false;
    }
    if (v >= 16 && !read_doubles(f, r->k_stress_bridge, 5)) return false;
    if (v >= 17) {
        for (int i = 0; i < 4; ++i)
            if (!scan(f, 2, "%lf%lf", &r->gamma_c_bridge[i], &r->gamma_s_bridge[i])) return false;
        // The upper factor comes before the lower one, first for pretensioned and then for
        // post-tensioned members.
        if (!scan(f, 2, "%lf%lf", &r->r_sup_pretensioned, &r->r_inf_pretensioned)) return false;
        if (!scan(f, 2, "%lf%lf", &r->r_sup_post, &r->r_inf_post)) return false;
    }
    if (v >= 18 && !scan(f, 1, "%lf", &r->theta0_denominator)) return false;
    return true;
}

// The literals are split after \x81 and \xe1 because a hex escape takes in every hex digit that
// follows, and the next letters, d and e, are such digits.
void set_names(EC2_PARAMS* r) {
    static const char* const exposure[12] = {"---", "X0 ", "XC1", "XC2", "XC3", "XC4",
                                             "XD1", "XD2", "XD3", "XS1", "XS2", "XS3"};
    static const char* const joints[4] = {"verzahnt", "rau", "glatt", "sehr glatt"};
    // Code page 850: ä 0x84, ß 0xE1.
    static const char* const situations[4] = {"st\x84ndig/ver\x84nderlich",
                                              "Erm\x81"
                                              "dung",
                                              "Erdbeben",
                                              "au\xe1"
                                              "ergew\x94hnlich"};
    // strcpy checks no sizes, so the arrays must hold the longest entry with its final zero: 4
    // characters for an exposure class, 11 for a joint ("sehr glatt") and 21 for a situation (the
    // first one).
    for (int i = 0; i < 12; ++i)
        std::strcpy(r->exposure_class_name[i], exposure[i]);
    for (int i = 0; i < 4; ++i)
        std::strcpy(r->joint_name[i], joints[i]);
    for (int i = 0; i < 4; ++i)
        std::strcpy(r->situation_name[i], situations[i]);
}

} // namespace

// Codes 4 (EN 1992-1-1) and 21 (EN 1992-2) share these values; the other
// codes of the standards table get them as well, nothing passes them.
void Set_EC2_Defaults(unsigned int, EC2_PARAMS* r) {
    if (!r) return;
    // Whatever is not set below stays 0, among others delta_c_dur_add, the delta_c_dur_gamma row,
    // value_token and na_switch.
    std::memset(r, 0, sizeof *r);
    r->version = 1;
    set_names(r);
    // Same index as the exposure class names: 0 belongs to "---", XC4 at index 5 gets 3 and XS1 at
    // index 9 gets 3.5. The lengths are in cm.
    const double c_min[12] = {0, 1, 1.5, 2.5, 2.5, 3, 3.5, 4, 4.5, 3.5, 4, 4.5};
    std::memcpy(r->c_min_dur, c_min, sizeof c_min);
    // Indexed like situation_name, so the 1.2 and 1 at index 3 belong to the accidental situation.
    // The EN 1990 section orders its situations differently, with accidental at 1 and earthquake
    // at 2; an index must not be carried from one to the other.
    const double gc[4] = {1.5, 1.5, 1.5, 1.2}, gs[4] = {1.15, 1.15, 1.15, 1};
    std::memcpy(r->gamma_c, gc, sizeof gc);
    std::memcpy(r->gamma_s, gs, sizeof gs);
    std::memcpy(r->gamma_c_bridge, gc, sizeof gc);
    std::memcpy(r->gamma_s_bridge, gs, sizeof gs);
    r->gamma_c_sls = 1;
    r->gamma_s_sls = 1;
    r->delta_c_dev = 1;
    r->delta_c_dur_st = 0.7;
    r->alpha_cc = 1;
    r->alpha_ct = 1;
    r->alpha_cc_pl = 0.8;
    r->alpha_ct_pl = 0.8;
    r->alpha_lcc = 0.85;
    r->alpha_lct = 0.85;
    r->gamma_cE = 1.2;
    r->as_min_beam = 0.26;
    r->as_min_column = 0.1;
    r->as_vmin_wall = 0.002;
    r->as_min_beam_lower = 0.0013;
    r->as_min_column_lower = 0.002;
    // Six coefficients that the section stores as three consecutive pairs.
    const double k[6] = {0.44, 1.25, 0.54, 1.25, 0.7, 0.8};
    std::memcpy(r->k_redistribution, k, sizeof k);
    r->C_Rd_c = 0.18;
    r->v_min = 0.0525;
    r->k1_shear = 0.15;
    r->nu_shear = 0.6;
    r->nu_torsion = 0.6;
    r->C_lRd_c = 0.15;
    r->v_l_min = 0.042;
    r->k_l1 = 0.15;
    r->nu_l_shear = 0.5;
    r->nu_l_torsion = 0.5;
    r->cot_theta_min = 1;
    r->cot_theta_max = 2.5;
    r->nu1 = 0.6;
    r->nu1_l = 0.5;
    r->alpha_cw = 1;
    r->k_flange = 0.4;
    // The three arrays share the index of joint_name: "verzahnt" at 0 has c = 0.5 and mu = 0.9,
    // "sehr glatt" at 3 has 0.05 and 0.5.
    const double jc[4] = {0.5, 0.4, 0.2, 0.05}, jm[4] = {0.9, 0.7, 0.6, 0.5},
                 jn[4] = {0.6, 0.6, 0.6, 0.6};
    std::memcpy(r->joint_c, jc, sizeof jc);
    std::memcpy(r->joint_mu, jm, sizeof jm);
    std::memcpy(r->joint_nu, jn, sizeof jn);
    r->rho_w_min = 0.08;
    r->cot_theta_f_tension = 1;
    r->cot_theta_f_compression = 1.2;
    r->k_p = 1.5;
    r->k3_crack = 3.4;
    r->k4_crack = 0.425;
    r->k1_fatigue = 0.85;
    r->gamma_F_fat = 1;
    const double K[5] = {1, 1.3, 1.5, 1.2, 0.4};
    std::memcpy(r->K_system, K, sizeof K);
    r->k1_bar_spacing = 1;
    r->beta1 = 0.15;
    r->beta2 = 0.25;
    r->theta0_denominator = 200;
    r->fire_lambda_factor = 0.5;
    r->k_fire_section = 1.1;
    r->k_m = 0.95;
    r->lambda_lim = 10.78;
    // Bridges have fields of their own, and the defaults can differ: alpha_cc is 1 for buildings
    // but 0.85 here. Changing a building value does not carry over.
    r->alpha_cc_bridge = 0.85;
    r->alpha_ct_bridge = 1;
    r->C_Rd_c_bridge = 0.18;
    r->v_min_bridge = 0.0525;
    r->k1_shear_bridge = 0.15;
    r->cot_theta_min_bridge = 1;
    r->cot_theta_max_bridge = 2.5;
    r->alpha_cw_bridge = 1;
    r->nu1_bridge = 0.6;
    r->k1_fatigue_bridge = 0.85;
    const double ks[5] = {0.6, 0.45, 0.8, 1, 0.65};
    std::memcpy(r->k_stress_bridge, ks, sizeof ks);
    r->as_min_column_bridge = 0.1;
    r->as_min_column_lower_bridge = 0.002;
    r->r_sup_pretensioned = 1.05;
    r->r_sup_post = 1.1;
    r->r_inf_pretensioned = 0.95;
    r->r_inf_post = 0.9;
    // All sixteen switches listed start at 2. A new switch that is left out of this list stays at
    // the 0 from the memset.
    for (int32_t* s :
         {&r->as_min_beam_switch, &r->as_min_column_switch, &r->as_vmin_wall_switch, &r->k2_switch,
          &r->k4_switch, &r->v_min_switch, &r->nu_switch, &r->v_l_min_switch, &r->nu_l_switch,
          &r->nu1_switch, &r->nu1_l_switch, &r->rho_w_min_switch, &r->lambda_lim_switch,
          &r->as_min_column_bridge_switch, &r->v_min_bridge_switch, &r->nu1_bridge_switch})
        *s = 2;
    r->fire_lambda_switch = 1;
    r->hsc_class = 1;
}

// Replaces the entire struct, names and version included, so values read or edited before are
// lost.
void Reset_EC2_Defaults(EC2_PARAMS* r) {
    Set_EC2_Defaults(4, r);
}

// Reads a fixed part of 74 values, then the version number, then the steps that version contains.
// Returns 0 as soon as something is missing; r then holds a mixture of defaults and values already
// read.
int Read_EC2_Section(FILE* f, EC2_PARAMS* r) {
    if (!f || !r) return 0;
    // The defaults must come first: they are what the fields of later versions keep when an older
    // section is read.
    Set_EC2_Defaults(4, r);
    // The number is known only after the fixed part, so a section that breaks off before it leaves
    // 0 here instead of the 1 from the defaults.
    r->version = 0;
    if (!scan(f, 2, "%d%d", &r->k2_switch, &r->k4_switch)) return 0;
    if (!scan(f, 2, "%d%d", &r->as_min_beam_switch, &r->v_min_switch)) return 0;
    if (!scan(f, 2, "%d%d", &r->nu_switch, &r->v_l_min_switch)) return 0;
    if (!scan(f, 2, "%d%d", &r->nu_l_switch, &r->nu1_switch)) return 0;
    if (!scan(f, 2, "%d%lf", &r->rho_w_min_switch, &r->delta_c_dev)) return 0;
    // Lists the addresses in file order, 24 values in 12 pairs. Write_EC2_Section writes the same
    // sequence, so a change here must be made there too.
    double* pairs[][2] = {{&r->delta_c_dur_st, &r->delta_c_dur_add},
                          {&r->gamma_F_fat, &r->alpha_ct},
                          {&r->as_min_beam, &r->rho_w_min},
                          {&r->cot_theta_f_tension, &r->cot_theta_f_compression},
                          {&r->k_redistribution[0], &r->k_redistribution[1]},
                          {&r->k_redistribution[2], &r->k_redistribution[3]},
                          {&r->k_redistribution[4], &r->k_redistribution[5]},
                          {&r->nu_torsion, &r->C_Rd_c},
                          {&r->v_min, &r->k1_shear},
                          {&r->nu_shear, &r->C_lRd_c},
                          {&r->v_l_min, &r->k_l1},
                          {&r->nu_l_shear, &r->cot_theta_min}};
    for (auto& p : pairs)
        if (!scan(f, 2, "%lf%lf", p[0], p[1])) return 0;
    // Kept as text at first, because whether it has to be a number depends on the version, which
    // stands 38 values further on.
    char token[64];
    if (!scan(f, 1, "%lf", &r->cot_theta_max) || !read_token(f, token, sizeof token)) return 0;
    // Another 14 values; the joint coefficients alternate between c and mu for each surface.
    double* more[][2] = {{&r->nu1, &r->alpha_cw},           {&r->k_flange, &r->k1_fatigue},
                         {&r->k3_crack, &r->k4_crack},      {&r->joint_c[0], &r->joint_mu[0]},
                         {&r->joint_c[1], &r->joint_mu[1]}, {&r->joint_c[2], &r->joint_mu[2]},
                         {&r->joint_c[3], &r->joint_mu[3]}};
    for (auto& p : more)
        if (!scan(f, 2, "%lf%lf", p[0], p[1])) return 0;
    if (!read_doubles(f, r->c_min_dur, 12) || !read_doubles(f, r->delta_c_dur_gamma, 12)) return 0;
    if (!scan(f, 1, "%d", &r->version)) return 0;
    // In version 12 the token may be any word, and value_token stays 0 from the defaults. In all
    // other versions it must begin with a number: strtod leaves end at the start when it finds
    // none, and the section is refused.
    if (r->version != 12) {
        char* end = nullptr;
        double value = std::strtod(token, &end);
        if (end == token) return 0;
        r->value_token = value;
    }
    if (!read_versioned(f, r, r->version)) return 0;
    // The German annex's fire rules take k = k_m = 1.
    if (r->na_switch) r->k_fire_section = r->k_m = 1.0;
    return 1;
}

// Writes the complete current layout, in exactly the order in which Read_EC2_Section and
// read_versioned take the values. "%f" keeps six decimals, so 0.0013 is stored as 0.001300 and
// anything under half a millionth becomes zero.
int Write_EC2_Section(FILE* f, EC2_PARAMS* r) {
    if (!f || !r) return -1;
    std::fprintf(f, " %d %d", r->k2_switch, r->k4_switch);
    std::fprintf(f, " %d %d", r->as_min_beam_switch, r->v_min_switch);
    std::fprintf(f, " %d %d", r->nu_switch, r->v_l_min_switch);
    std::fprintf(f, " %d %d", r->nu_l_switch, r->nu1_switch);
    std::fprintf(f, " %d %f", r->rho_w_min_switch, r->delta_c_dev);
    std::fprintf(f, " %f %f", r->delta_c_dur_st, r->delta_c_dur_add);
    std::fprintf(f, " %f %f\n", r->gamma_F_fat, r->alpha_ct);
    std::fprintf(f, " %f %f", r->as_min_beam, r->rho_w_min);
    std::fprintf(f, " %f %f", r->cot_theta_f_tension, r->cot_theta_f_compression);
    std::fprintf(f, " %f %f", r->k_redistribution[0], r->k_redistribution[1]);
    std::fprintf(f, " %f %f\n", r->k_redistribution[2], r->k_redistribution[3]);
    std::fprintf(f, " %f %f", r->k_redistribution[4], r->k_redistribution[5]);
    std::fprintf(f, " %f %f", r->nu_torsion, r->C_Rd_c);
    std::fprintf(f, " %f %f", r->v_min, r->k1_shear);
    std::fprintf(f, " %f %f", r->nu_shear, r->C_lRd_c);
    std::fprintf(f, " %f %f\n", r->v_l_min, r->k_l1);
    std::fprintf(f, " %f %f", r->nu_l_shear, r->cot_theta_min);
    // The token goes out as a number. A section read from version 12 therefore gets 0.000000 here,
    // which the reader accepts under the version written below.
    std::fprintf(f, " %f %f", r->cot_theta_max, r->value_token);
    std::fprintf(f, " %f %f", r->nu1, r->alpha_cw);
    std::fprintf(f, " %f %f", r->k_flange, r->k1_fatigue);
    std::fprintf(f, " %f %f\n", r->k3_crack, r->k4_crack);
    for (int i = 0; i < 4; ++i)
        std::fprintf(f, " %f %f", r->joint_c[i], r->joint_mu[i]);
    std::fprintf(f, "\n");
    for (double v : r->c_min_dur)
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    for (double v : r->delta_c_dur_gamma)
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    // The file gets the current version even if r was read from an older one; r->version itself is
    // not changed. All later steps must therefore follow in full.
    std::fprintf(f, " %d\n", EC2_VERSION);
    // The form with three numbers, since the version 12 layout with its skipped words is only
    // read, not written.
    std::fprintf(f, " %d %f %f\n", r->nu1_l_switch, r->nu1_l, r->value_v1);
    std::fprintf(f, " %d %f %d %f\n", r->as_min_column_switch, r->as_min_column,
                 r->as_vmin_wall_switch, r->as_vmin_wall);
    std::fprintf(f, " %d %f %d\n", r->fire_lambda_switch, r->fire_lambda_factor,
                 r->steel_class_fire);
    for (double v : r->K_system)
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    std::fprintf(f, " %f %f %f\n", r->alpha_cc, r->alpha_cc_pl, r->alpha_ct_pl);
    std::fprintf(f, " %f\n", r->k_p);
    // Eight values, with the two serviceability factors in fifth and sixth place, where a version
    // 12 file has the skipped words.
    std::fprintf(f, " %f %f %f %f %f %f %f %f\n", r->beta1, r->nu_l_torsion, r->k1_bar_spacing,
                 r->beta2, r->gamma_c_sls, r->gamma_s_sls, r->as_min_column_lower,
                 r->as_min_beam_lower);
    // Pairs per situation, starting 1.5 and 1.15 with the defaults, to match the paired scan of
    // the reader.
    for (int i = 0; i < 4; ++i)
        std::fprintf(f, " %f %f", r->gamma_c[i], r->gamma_s[i]);
    std::fprintf(f, "\n");
    std::fprintf(f, " %d %d\n", r->mode_v7, r->na_switch);
    // joint_nu came with version 7 and so stands here, apart from the c and mu of the same joints
    // in the fixed part.
    for (double v : r->joint_nu)
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    std::fprintf(f, " %f %f\n", r->alpha_lcc, r->alpha_lct);
    std::fprintf(f, " %d %f\n", r->hsc_class, r->k_fire_section);
    std::fprintf(f, " %f\n", r->gamma_cE);
    std::fprintf(f, " %f\n", r->k_m);
    std::fprintf(f, " %d %f\n", r->lambda_lim_switch, r->lambda_lim);
    std::fprintf(f, " %f\n", r->value_v12);
    std::fprintf(f, " %f %f %f %f %f %f %f %f %f %f %f %f\n", r->alpha_cc_bridge,
                 r->alpha_ct_bridge, r->C_Rd_c_bridge, r->v_min_bridge, r->k1_shear_bridge,
                 r->cot_theta_min_bridge, r->cot_theta_max_bridge, r->alpha_cw_bridge,
                 r->nu1_bridge, r->k1_fatigue_bridge, r->as_min_column_bridge,
                 r->as_min_column_lower_bridge);
    // The switches go behind the twelve bridge values, as the step for version 15 expects.
    std::fprintf(f, " %d %d %d\n", r->as_min_column_bridge_switch, r->v_min_bridge_switch,
                 r->nu1_bridge_switch);
    std::fprintf(f, " %f  %f  %f  %f %f\n", r->k_stress_bridge[0], r->k_stress_bridge[1],
                 r->k_stress_bridge[2], r->k_stress_bridge[3], r->k_stress_bridge[4]);
    for (int i = 0; i < 4; ++i)
        std::fprintf(f, " %f %f", r->gamma_c_bridge[i], r->gamma_s_bridge[i]);
    std::fprintf(f, "\n");
    // With the defaults this gives 1.05 0.95 and then 1.1 0.9: upper before lower, pretensioned
    // before post-tensioned.
    std::fprintf(f, " %f %f", r->r_sup_pretensioned, r->r_inf_pretensioned);
    std::fprintf(f, " %f %f", r->r_sup_post, r->r_inf_post);
    std::fprintf(f, "\n");
    // The result is that of this last fprintf: the number of characters in the final line, or a
    // negative value if that write failed.
    return std::fprintf(f, " %f\n", r->theta0_denominator);
}
