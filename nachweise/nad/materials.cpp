// The steel (EN 1993), timber (EN 1995), masonry (EN 1996) and aluminium
// (EN 1999) sections, each with its body and version rules.
#include "nad.h"
#include "nad_int.h"

#include <cstring>

using nad::scan;

// ---- EN 1993 ---------------------------------------------------------------------
void Set_EC3_1_Defaults(EC3_1_PARAMS* p) {
    // The value-initialisation behind this check also clears f_modifies_chi_lt and f_given, which
    // get no value of their own below.
    if (!p) return;
    *p = EC3_1_PARAMS{};
    // The newest version, the same number that Write_EC3_1_Params puts into the file.
    p->version = 4;
    p->gamma_M0 = p->gamma_M1 = 1.0;
    p->gamma_M2 = 1.25;
    p->gamma_M0_acc = p->gamma_M1_acc = 1.0;
    p->gamma_M2_acc = 1.25;
    p->gamma_M_fi = 1.0;
    p->lambda_lt0 = 0.4;
    p->beta_lt = 0.75;
    p->f_factor = 1.0;
    p->kc_from_table = 1;
    p->k_c = 1.0;
}

void Set_EC3_8_Defaults(EC3_8_PARAMS* p) {
    if (!p) return;
    *p = EC3_8_PARAMS{};
    // Must stay in step with the number written by Write_EC3_8_Params and the highest version
    // Read_EC3_8_Params knows.
    p->version = 4;
    p->gamma_M3 = 1.25;
    p->gamma_M4 = p->gamma_M5 = p->gamma_M6_ser = 1.0;
    p->gamma_M7 = p->gamma_M3_ser = 1.1;
    p->shear_lag_note = 3;
    p->eta = 1.2;
    p->gamma_Mf[0] = 1.0;
    p->gamma_Mf[1] = p->gamma_Mf[2] = 1.15;
    p->gamma_Mf[3] = 1.35;
    p->gamma_M_ser = 1.0;
}

// Unlike the two part functions, this sets the section's members one by one; a member added to
// EC3_PARAMS itself needs its own line here.
void Init_EC3_Params(EC3_PARAMS* r) {
    if (!r) return;
    r->na_switch = 0;
    Set_EC3_1_Defaults(&r->part1);
    Set_EC3_8_Defaults(&r->part8);
}

// Answers 0 on success and 1 on failure, the reverse of the section readers. Versions build on one
// another: a version 2 file holds three factors, three accidental factors and the flag, while
// gamma_M_fi, lambda_lt0 and the rest keep the defaults set first.
int Read_EC3_1_Params(FILE* f, EC3_1_PARAMS* p) {
    if (!f || !p) return 1;
    Set_EC3_1_Defaults(p);
    // Replaces the default 4, so that a part whose version cannot be read does not pass for a
    // current one.
    p->version = 0;
    if (!scan(f, 1, "%d", &p->version)) return 1;
    if (!scan(f, 3, "%lf%lf%lf", &p->gamma_M0, &p->gamma_M1, &p->gamma_M2)) return 1;
    if (p->version >= 1 &&
        !scan(f, 3, "%lf%lf%lf", &p->gamma_M0_acc, &p->gamma_M1_acc, &p->gamma_M2_acc))
        return 1;
    if (p->version >= 2 && !scan(f, 1, "%d", &p->f_modifies_chi_lt)) return 1;
    if (p->version >= 3 && !scan(f, 1, "%lf", &p->gamma_M_fi)) return 1;
    // The flags f_given and kc_from_table sit between the doubles; the format, the argument list
    // and the writer must keep this same order.
    if (p->version >= 4 && !scan(f, 6, "%lf%lf%d%lf%d%lf", &p->lambda_lt0, &p->beta_lt, &p->f_given,
                                 &p->f_factor, &p->kc_from_table, &p->k_c))
        return 1;
    return 0;
}

int Write_EC3_1_Params(FILE* f, EC3_1_PARAMS* p) {
    if (!f || !p) return -1;
    // Writes the fixed number 4 and not p->version, because all values of version 4 follow, even
    // when the record came from an older file.
    std::fprintf(f, " %d", 4);
    for (double v :
         {p->gamma_M0, p->gamma_M1, p->gamma_M2, p->gamma_M0_acc, p->gamma_M1_acc, p->gamma_M2_acc})
        std::fprintf(f, " %f", v);
    std::fprintf(f, " %d", p->f_modifies_chi_lt);
    std::fprintf(f, " %f", p->gamma_M_fi);
    std::fprintf(f, "\n");
    return std::fprintf(f, " %f %f %d %f %d %f\n", p->lambda_lt0, p->beta_lt, p->f_given,
                        p->f_factor, p->kc_from_table, p->k_c);
}

// Like Read_EC3_1_Params, 0 means success. Version 1 adds nothing to version 0; both hold just the
// six factors, and the later groups keep their defaults.
int Read_EC3_8_Params(FILE* f, EC3_8_PARAMS* p) {
    if (!f || !p) return 1;
    Set_EC3_8_Defaults(p);
    p->version = 0;
    int v = 0;
    if (!scan(f, 1, "%d", &v)) return 1;
    if (!scan(f, 6, "%lf%lf%lf%lf%lf%lf", &p->gamma_M3, &p->gamma_M4, &p->gamma_M5,
              &p->gamma_M6_ser, &p->gamma_M7, &p->gamma_M3_ser))
        return 1;
    if (v >= 2 && !scan(f, 2, "%d%lf", &p->shear_lag_note, &p->eta)) return 1;
    if (v >= 3 && !scan(f, 4, "%lf%lf%lf%lf", &p->gamma_Mf[0], &p->gamma_Mf[1], &p->gamma_Mf[2],
                        &p->gamma_Mf[3]))
        return 1;
    if (v >= 4 && !scan(f, 1, "%lf", &p->gamma_M_ser)) return 1;
    // Stored after everything was read, so a part that breaks off keeps version 0, although the
    // values read up to then stay in the record.
    p->version = v;
    return 0;
}

int Write_EC3_8_Params(FILE* f, EC3_8_PARAMS* p) {
    if (!f || !p) return -1;
    std::fprintf(f, " %d", 4);
    for (double v :
         {p->gamma_M3, p->gamma_M4, p->gamma_M5, p->gamma_M6_ser, p->gamma_M7, p->gamma_M3_ser})
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    std::fprintf(f, " %d %f\n", p->shear_lag_note, p->eta);
    for (double v : p->gamma_Mf)
        std::fprintf(f, " %f", v);
    std::fprintf(f, "\n");
    return std::fprintf(f, " %f\n", p->gamma_M_ser);
}

// Answers 1 on success and 0 on failure. Mode 0 looks for the section heading and takes na_switch
// from it; any other mode starts at the " EC3-1 Parameter" heading and leaves na_switch at 0.
int Read_EC3_Section(FILE* f, EC3_PARAMS* r, int mode) {
    if (!f || !r) return 0;
    Init_EC3_Params(r);
    // Init_EC3_Params set both versions to 4. Zero shows that a part was not read from the file
    // and holds defaults.
    r->part1.version = r->part8.version = 0;
    if (mode == 0) {
        // "#NAD" opens the next entry, so stopping there keeps the search from taking that entry's
        // section. When the heading is not found the stream is back where it stood, and the search
        // for the older heading covers the same stretch.
        if (Seek_Section_Or_Stop(f, " EC3 Parameter", "#NAD", nullptr) == 1) {
            if (!scan(f, 1, "%d", &r->na_switch)) return 0;
        } else {
            // The oldest entries carried only the connection heading, with
            // the EN 1993-1-1 values and six connection factors behind it.
            if (Seek_Section_Or_Stop(f, " EC3-8 Parameter", "#NAD", nullptr) != 1) return 0;
            if (!scan(f, 1, "%d", &r->na_switch)) return 0;
            if (Read_EC3_1_Params(f, &r->part1) != 0) return 0;
            // The order is that of the file and equals the first six values of Read_EC3_8_Params.
            double* factors[6] = {&r->part8.gamma_M3, &r->part8.gamma_M4,
                                  &r->part8.gamma_M5, &r->part8.gamma_M6_ser,
                                  &r->part8.gamma_M7, &r->part8.gamma_M3_ser};
            // A failed conversion goes back, so that a heading behind
            // fewer factors keeps its leading blank.
            for (double* v : factors) {
                // Remembered before each number, since a failed conversion may already have
                // consumed the blanks in front of it.
                long at = std::ftell(f);
                if (!scan(f, 1, "%lf", v)) {
                    std::clearerr(f);
                    std::fseek(f, at, SEEK_SET);
                    break;
                }
            }
            // Fewer than six factors still count as success: with four in the file, gamma_M7 and
            // gamma_M3_ser keep 1.1. part8.version stays 0 on this path.
            return 1;
        }
    }
    if (Seek_Section_Or_Stop(f, " EC3-1 Parameter", "#NAD", nullptr) != 1) return 0;
    if (Read_EC3_1_Params(f, &r->part1) != 0) return 0;
    // The connection part is optional. Without its heading the section still counts as read, with
    // the part 8 defaults and version 0.
    if (Seek_Section_Or_Stop(f, " EC3-8 Parameter", "#NAD", nullptr) == 1)
        Read_EC3_8_Params(f, &r->part8);
    return 1;
}

// Writes the two parts with the headings the reader seeks, leading blank included. The " EC3
// Parameter" heading and na_switch are not written here; a stream meant for mode 0 needs them
// ahead of this output.
int Write_EC3_Section(FILE* f, EC3_PARAMS* r) {
    if (!f || !r) return -1;
    std::fprintf(f, " EC3-1 Parameter\n");
    Write_EC3_1_Params(f, &r->part1);
    std::fprintf(f, " EC3-8 Parameter\n");
    return Write_EC3_8_Params(f, &r->part8);
}

// ---- EN 1995 ---------------------------------------------------------------------
void Set_EC5_Defaults(EC5_PARAMS* r) {
    if (!r) return;
    *r = EC5_PARAMS{};
    // The version Write_EC5_Section writes. Members not named below, among them the na_ switches,
    // stay 0 from the value-initialisation.
    r->version = 17;
    r->gamma_M_lvl = 1.2;
    r->gamma_M_particle = r->gamma_M_hard_fibre = r->gamma_M_medium_fibre = 1.3;
    r->gamma_M_mdf = r->gamma_M_soft_fibre = r->gamma_M_connections = 1.3;
    r->gamma_M_plates = 1.25;
    r->gamma_M_steel = r->gamma_M_gypsum = 1.3;
    r->spare_int_3 = 1;
    r->gamma_M_solid = r->gamma_M_glulam = 1.3;
    r->gamma_M_accidental = r->gamma_M_fire = 1.0;
    const double kmod[5][3] = {
        {0.6, 0.6, 0.5}, {0.7, 0.7, 0.55}, {0.8, 0.8, 0.65}, {0.9, 0.9, 0.7}, {1.1, 1.1, 0.9}};
    // Rows are load-duration classes and columns service classes, as in the record; both arrays
    // are double[5][3], so the sizes agree.
    std::memcpy(r->kmod, kmod, sizeof kmod);
    r->kdef[0] = 0.6;
    r->kdef[1] = 0.8;
    r->kdef[2] = 2.0;
    const double w[3][2] = {{300, 150}, {200, 100}, {300, 150}};
    std::memcpy(r->w_limit, w, sizeof w);
    r->crack_factor_switch = 1;
    r->sls3_switch = 1;
    r->k_cr_solid = 0.67;
    r->k_cr_other = 1.0;
    r->k_shape_factor = 0.15;
    r->k_shape_max = 2.0;
    r->nci_633_factor = 1.0;
    r->gamma_M_clt = 1.3;
}

// In mode 0 it first seeks the heading; otherwise the stream must already stand at the version
// number. The groups below are cumulative and in file order, and what an older version lacks keeps
// the default set here. A failure returns 0 but leaves the values read so far.
int Read_EC5_Section(FILE* f, EC5_PARAMS* r, int mode) {
    if (!f || !r) return 0;
    Set_EC5_Defaults(r);
    if (mode == 0 && Seek_Section_Or_Stop(f, " EC5 Parameter", "#NAD", nullptr) != 1) return 0;
    int v;
    if (!scan(f, 1, "%d", &v) || !scan(f, 1, "%d", &r->na_switch)) return 0;
    r->version = v;
    double dropped;
    int idrop;
    // Version 0 carries a single number that is no longer used; reading it decides success, and
    // all parameters stay at their defaults.
    if (v == 0) return scan(f, 1, "%lf", &dropped);
    if (!scan(f, 1, "%d", &r->na_table_na1)) return 0;
    // These four places are skipped in all versions from 1 on. The writer fills them with 1 and
    // the k_cr values, but those are taken from the version 8 group further down.
    if (!scan(f, 4, "%d %lf %lf %lf", &idrop, &dropped, &dropped, &dropped)) return 0;
    if (v >= 2 && !scan(f, 1, "%d", &r->na_na11)) return 0;
    if (v >= 3) {
        // Solid and glued laminated timber and the accidental factor came
        // to their own line in version 7; these places are read and dropped.
        if (!scan(f, 6, "%lf %lf %lf %lf %lf %lf", &dropped, &dropped, &r->gamma_M_lvl,
                  &r->gamma_M_particle, &r->gamma_M_hard_fibre, &r->gamma_M_medium_fibre))
            return 0;
        if (!scan(f, 5, "%lf %lf %lf %lf %lf", &r->gamma_M_mdf, &r->gamma_M_soft_fibre,
                  &r->gamma_M_connections, &r->gamma_M_plates, &dropped))
            return 0;
        if (!scan(f, 2, "%lf %lf", &r->gamma_M_steel, &r->gamma_M_gypsum)) return 0;
        if (!scan(f, 1, "%d", &r->na_table_na4)) return 0;
    }
    if (v >= 4 && !scan(f, 1, "%d", &r->na_table_na15)) return 0;
    if (v >= 5 && !scan(f, 1, "%d", &r->na_threaded_rods)) return 0;
    if (v >= 6 && !scan(f, 2, "%d %d", &r->na_ltb_and_fasteners, &r->spare_int_1)) return 0;
    if (v >= 7) {
        if (!scan(f, 4, "%d %lf %lf %lf", &r->spare_int_2, &r->gamma_M_solid, &r->gamma_M_glulam,
                  &r->gamma_M_accidental))
            return 0;
        // The file holds kmod turned round: one line per service class with the five load-duration
        // classes. With the defaults the first line is 0.6 0.7 0.8 0.9 1.1 and the third 0.5 0.55
        // 0.65 0.7 0.9.
        for (int c = 0; c < 3; ++c)
            if (!scan(f, 5, "%lf %lf %lf %lf %lf", &r->kmod[0][c], &r->kmod[1][c], &r->kmod[2][c],
                      &r->kmod[3][c], &r->kmod[4][c]))
                return 0;
        if (!scan(f, 3, "%lf %lf %lf", &r->kdef[0], &r->kdef[1], &r->kdef[2])) return 0;
        // Also column by column: the three normal limits come first, then the three for
        // cantilevers, by default 300 200 300 and 150 100 150.
        for (int k = 0; k < 2; ++k)
            if (!scan(f, 3, "%lf %lf %lf", &r->w_limit[0][k], &r->w_limit[1][k], &r->w_limit[2][k]))
                return 0;
    }
    if (v >= 8 &&
        !scan(f, 3, "%d %lf %lf", &r->crack_factor_switch, &r->k_cr_solid, &r->k_cr_other))
        return 0;
    if (v >= 9 && !scan(f, 1, "%d", &r->sls3_switch)) return 0;
    if (v >= 10 && !scan(f, 2, "%d %lf", &r->spare_int_3, &r->gamma_M_fire)) return 0;
    // The file has the increase (version 11) before the reduction (version 12), while the record
    // declares them the other way round; follow the file order here and in the writer.
    if (v >= 11 && !scan(f, 1, "%d", &r->na_increase_9242)) return 0;
    if (v >= 12 && !scan(f, 1, "%d", &r->na_reduction_9242)) return 0;
    if (v >= 13 && !scan(f, 1, "%d", &r->na_tension_61)) return 0;
    if (v >= 14 && !scan(f, 1, "%d", &r->na_bolt_hole_86)) return 0;
    if (v >= 15 && !scan(f, 2, "%lf %lf", &r->k_shape_factor, &r->k_shape_max)) return 0;
    if (v >= 16 && !scan(f, 1, "%lf", &r->nci_633_factor)) return 0;
    if (v >= 17 && !scan(f, 1, "%lf", &r->gamma_M_clt)) return 0;
    return 1;
}

// Writes the whole of version 17 without a heading, so one must precede it when the text is to be
// read in mode 0. The numbers must follow the reader's sequence exactly, as nothing in the file
// names them.
int Write_EC5_Section(FILE* f, EC5_PARAMS* r) {
    if (!f || !r) return -1;
    std::fprintf(f, " %d\n", 17);
    std::fprintf(f, " %d\n", r->na_switch);
    std::fprintf(f, " %d\n", r->na_table_na1);
    // Fills the four places the reader drops; they must be there, or the numbers behind them would
    // shift.
    std::fprintf(f, " %d %f %f %f\n", 1, r->k_cr_solid, r->k_cr_solid, r->k_cr_other);
    std::fprintf(f, " %d\n", r->na_na11);
    // The solid and glulam factors here, and the accidental factor on the next line, fill places
    // the reader drops. The copies it takes follow further down, behind spare_int_2.
    std::fprintf(f, " %f %f %f %f %f %f\n", r->gamma_M_solid, r->gamma_M_glulam, r->gamma_M_lvl,
                 r->gamma_M_particle, r->gamma_M_hard_fibre, r->gamma_M_medium_fibre);
    std::fprintf(f, " %f %f %f %f %f\n", r->gamma_M_mdf, r->gamma_M_soft_fibre,
                 r->gamma_M_connections, r->gamma_M_plates, r->gamma_M_accidental);
    std::fprintf(f, " %f %f\n", r->gamma_M_steel, r->gamma_M_gypsum);
    std::fprintf(f, " %d\n", r->na_table_na4);
    std::fprintf(f, " %d\n", r->na_table_na15);
    std::fprintf(f, " %d\n", r->na_threaded_rods);
    std::fprintf(f, " %d %d\n", r->na_ltb_and_fasteners, r->spare_int_1);
    std::fprintf(f, " %d %.2f %.2f %.2f\n", r->spare_int_2, r->gamma_M_solid, r->gamma_M_glulam,
                 r->gamma_M_accidental);
    for (int c = 0; c < 3; ++c)
        std::fprintf(f, " %.2f %.2f %.2f %.2f %.2f\n", r->kmod[0][c], r->kmod[1][c], r->kmod[2][c],
                     r->kmod[3][c], r->kmod[4][c]);
    std::fprintf(f, " %.2f %.2f %.2f\n", r->kdef[0], r->kdef[1], r->kdef[2]);
    // No line end follows until gamma_M_fire: both limit groups, the crack factors, sls3_switch
    // and spare_int_3 share one line. The leading blank in each format keeps neighbouring numbers
    // apart.
    std::fprintf(f, " %.0f %.0f %.0f", r->w_limit[0][0], r->w_limit[1][0], r->w_limit[2][0]);
    std::fprintf(f, " %.0f %.0f %.0f", r->w_limit[0][1], r->w_limit[1][1], r->w_limit[2][1]);
    std::fprintf(f, " %d %.2f %.2f", r->crack_factor_switch, r->k_cr_solid, r->k_cr_other);
    std::fprintf(f, " %d", r->sls3_switch);
    std::fprintf(f, " %d %.2f\n", r->spare_int_3, r->gamma_M_fire);
    std::fprintf(f, " %d  \n", r->na_increase_9242);
    std::fprintf(f, " %d  \n", r->na_reduction_9242);
    std::fprintf(f, " %d  \n", r->na_tension_61);
    std::fprintf(f, " %d  \n", r->na_bolt_hole_86);
    // Puts the two values of version 15 and the one of version 16 on the same line; the reader
    // goes by order, not by lines.
    std::fprintf(f, " %f %f %f\n", r->k_shape_factor, r->k_shape_max, r->nci_633_factor);
    return std::fprintf(f, " %f \n", r->gamma_M_clt);
}

// ---- EN 1996 ---------------------------------------------------------------------
void Clear_EC6_Params(EC6_PARAMS* r) {
    // Sets the factors to 0 as well, which differs from the usable defaults of Set_EC6_Defaults.
    if (r) *r = EC6_PARAMS{};
}

// Only EN 1996-1-1 (code 22) is passed; every code gets its values.
void Set_EC6_Defaults(unsigned int, EC6_PARAMS* r) {
    if (!r) return;
    r->na_switch = 0;
    // The first three are the persistent, accidental and earthquake situations; serviceability
    // follows with 1.0.
    r->gamma_M[0] = r->gamma_M[1] = r->gamma_M[2] = 1.5;
    r->gamma_M[3] = 1.0;
}

void Reset_EC6_Defaults(EC6_PARAMS* r) {
    Set_EC6_Defaults(22, r);
}

// The stream must stand at the version number, as no heading is sought. The record starts cleared
// and not from the defaults, so a version 0 section succeeds with all four factors at 0. The
// version itself is not kept, since EC6_PARAMS has no member for it.
int Read_EC6_Section(FILE* f, EC6_PARAMS* r) {
    if (!f || !r) return 0;
    Clear_EC6_Params(r);
    int v;
    if (!scan(f, 1, "%d", &v) || !scan(f, 1, "%d", &r->na_switch)) return 0;
    if (v > 0)
        for (double& g : r->gamma_M)
            if (!scan(f, 1, "%lf", &g)) return 0;
    return 1;
}

int Write_EC6_Section(FILE* f, EC6_PARAMS* r) {
    if (!f || !r) return -1;
    // Any version above 0 makes the reader expect the four factors written below.
    std::fprintf(f, " %d\n", 1);
    std::fprintf(f, " %d\n", r->na_switch);
    return std::fprintf(f, " %f %f %f %f\n", r->gamma_M[0], r->gamma_M[1], r->gamma_M[2],
                        r->gamma_M[3]);
}

// ---- EN 1999 ---------------------------------------------------------------------
void Set_EC9_Defaults(EC9_PARAMS* r) {
    if (!r) return;
    *r = EC9_PARAMS{};
    // Keep this equal to the number in Write_EC9_Section, the highest version the reader knows.
    r->version = 3;
    r->gamma_M1 = 1.1;
    r->gamma_M2 = r->gamma_Mp = r->gamma_Mw = 1.25;
    r->gamma_Ms_ser = 1.1;
    r->gamma_Ms_ult = 1.25;
    r->gamma_Ma = 3.0;
    r->gamma_Mp_ser = 1.0;
    r->constant_C = 1.2;
}

// Not a plain zeroing: the version stays at 3 and constant_C becomes 1.0, while the partial
// factors are 0. Use Set_EC9_Defaults for a record with usable factors.
void Clear_EC9_Params(EC9_PARAMS* r) {
    if (!r) return;
    *r = EC9_PARAMS{};
    r->version = 3;
    r->constant_C = 1.0;
}

// Starts from the defaults, unlike the EC6 reader. A version 1 section gives gamma_M1, gamma_M2
// and gamma_Mp, and gamma_Mw then keeps 1.25 and constant_C 1.2. The stream must stand at the
// version number.
int Read_EC9_Section(FILE* f, EC9_PARAMS* r) {
    if (!f || !r) return 0;
    Set_EC9_Defaults(r);
    int v;
    if (!scan(f, 1, "%d", &v) || !scan(f, 1, "%d", &r->na_switch)) return 0;
    // Keeps the file's own number, so the caller can see which values came from the file and which
    // are defaults.
    r->version = v;
    if (v >= 1 && !scan(f, 3, "%lf%lf%lf", &r->gamma_M1, &r->gamma_M2, &r->gamma_Mp)) return 0;
    if (v >= 2 && !scan(f, 5, "%lf%lf%lf%lf%lf", &r->gamma_Mw, &r->gamma_Ms_ser, &r->gamma_Ms_ult,
                        &r->gamma_Ma, &r->gamma_Mp_ser))
        return 0;
    if (v >= 3 && !scan(f, 1, "%lf", &r->constant_C)) return 0;
    return 1;
}

int Write_EC9_Section(FILE* f, EC9_PARAMS* r) {
    if (!f || !r) return -1;
    std::fprintf(f, " %d\n", 3);
    std::fprintf(f, " %d\n", r->na_switch);
    // One line holds the three values of version 1 and the five of version 2, in the order the
    // reader takes them.
    std::fprintf(f, " %f %f %f %f %f %f %f %f\n", r->gamma_M1, r->gamma_M2, r->gamma_Mp,
                 r->gamma_Mw, r->gamma_Ms_ser, r->gamma_Ms_ult, r->gamma_Ma, r->gamma_Mp_ser);
    return std::fprintf(f, " %f\n", r->constant_C);
}
