// The parameter blocks of timber verifications in the load-group text.
#include "nwblocks.h"

#include "nad.h"
#include "nwdef.h"
#include "nwlists.h"
#include "nwmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The EN 1995 section of the current annex, or its standard values when
// there is none (then the fire factor is 1.0, as the standard value is).
const EC5_PARAMS& ec5() {
    // Static because a reference to it is handed out. It is filled anew on each call that finds no
    // current annex.
    static EC5_PARAMS fallback;
    if (const EC5_PARAMS* p = Get_Current_EC5_Params()) return *p;
    Set_EC5_Defaults(&fallback);
    fallback.gamma_M_fire = 1.0;
    return fallback;
}

// The result is used as a column index into kmod and as the index into kdef, so anything outside 0
// to 2 falls back to 0.
int service_class() {
    int sc = Model.globals.holz_int[0];
    return sc >= 0 && sc <= 2 ? sc : 0;
}

// The old factors of the verification text: gamma_M persistent,
// earthquake, accidental, and kdef.
double old_gamma_persistent() {
    return Model.globals.holz[0];
}
double old_gamma_earthquake() {
    return Model.globals.holz[1];
}
double old_gamma_accidental() {
    return Model.globals.holz[2];
}
double old_kdef() {
    return Model.globals.holz[3];
}

// The first value of the definition goes before the record's own kind. A missing record gives 0,
// which matches no case in the two dispatchers at the end, so nothing is written for it.
int type_code(const NACHWEIS_RECORD* v) {
    if (!v) return 0;
    return v->definition ? v->definition->values[0] : v->kind;
}

// The result is null both for an unknown load case and for one whose action is null, so callers
// have to test it.
const EINWIRKUNG_ITEM* action_of_load_case(int number) {
    const LASTFALL_ITEM* lc = Find_Lastfall_Item(number);
    return lc ? lc->action : nullptr;
}

// An extremisation's element names a load case (setting 3 not 0) or an
// action.
const EINWIRKUNG_ITEM* action_of_element(const EXTR_RECORD* x, int number) {
    // settings counts from 0, so index 2 is setting 3. The same element number can therefore mean
    // two different things, and every look-up of an extremisation's element has to go through
    // here.
    return x->settings[2] ? action_of_load_case(number) : Find_Einwirkung_Item(number);
}

// The last number tells how the block goes on: 1 when a single set of factors follows, 2 when the
// next line gives a number of cases or parts.
void header(FILE* out, int n, int flags, int count, const char* name, int option) {
    std::fprintf(out, "    %d %d %d '%s' %d /\n", n, flags, count, name, option);
}

// Closes the parameter part. The callers write the plain element list after it, so the order
// header, parameters, end line, elements has to be kept.
void end_line(FILE* out) {
    std::fputs(" / #EOF\n", out);
}

void lkom_elements(FILE* out, const LKOM_RECORD* l) {
    for (int i = 0; i < l->n_elements; ++i)
        std::fprintf(out, "        %d %f %f /\n", l->elements[i].number, l->elements[i].factor,
                     l->elements[i].gamma);
}

void extr_elements(FILE* out, const EXTR_RECORD* x) {
    for (int i = 0; i < x->n_elements; ++i) {
        const double* w = x->elements[i].values;
        std::fprintf(out, "        %d %f %f %f %f /\n", x->elements[i].number, w[0], w[1], w[2], w[3]);
    }
}

void part_row(FILE* out, int number, double a, double b, double c, double d) {
    std::fprintf(out, "%4d   %5.2f %5.2f  %5.2f %5.2f\n", number, a, b, c, d);
}

// Returns the first match in element order. Elements whose action is not found are passed over,
// and a null extremisation gives null.
const EINWIRKUNG_ITEM* action_of_type(const EXTR_RECORD* x, int type) {
    if (!x) return nullptr;
    for (int i = 0; i < x->n_elements; ++i) {
        const EINWIRKUNG_ITEM* a = action_of_element(x, x->elements[i].number);
        if (a && a->type == type) return a;
    }
    return nullptr;
}

// The kmod cases of an extremisation outside the accidental and
// earthquake situations: case j holds every element whose kmod does not
// exceed the j-th smallest value.
void kmod_cases(FILE* out, const EXTR_RECORD* x, int flags, bool eurocode) {
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    std::vector<double> kmod(size_t(std::max(x->n_elements, 0)));
    for (int i = 0; i < x->n_elements; ++i) {
        const EINWIRKUNG_ITEM* a = action_of_element(x, x->elements[i].number);
        // An element without an action gets 0.01, below a usual kmod such as 0.6, so that it falls
        // into an early case and stays in the later ones.
        kmod[size_t(i)] = !a ? 0.01 : eurocode ? EC5_Kmod_Of_Action(a) : Old_Kmod(a->duration_class);
    }
    // Sorted as a copy: kmod itself has to stay in element order, since the groups below are found
    // by the element's index.
    std::vector<double> sorted = kmod;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> values;
    // Values closer than 0.0001 count as one: 0.6, 0.6, 0.8, 0.9 leaves 0.6, 0.8 and 0.9.
    for (double k : sorted)
        if (values.empty() || k - values.back() > 0.0001) values.push_back(k);
    // Keeps the six smallest values.
    if (values.size() > 6) values.resize(6);
    // The group of an element: 1 + the index of its value; beyond the
    // sixth value it belongs to no case.
    std::vector<int> group(kmod.size(), 7);
    // Uses the same tolerance as the merging above, so that an element finds the value it was
    // merged into.
    for (size_t i = 0; i < kmod.size(); ++i)
        for (size_t v = 0; v < values.size(); ++v)
            if (std::fabs(kmod[i] - values[v]) <= 0.0001) {
                group[i] = int(v) + 1;
                break;
            }
    const EC5_PARAMS& p = ec5();
    // This kind uses the accidental gamma_M for both factors, although no element has a special
    // action. It only affects the Eurocode lines, not the old ones.
    bool snow_plain = x->automatic_kind == 4;
    double g1 = snow_plain ? p.gamma_M_accidental : p.gamma_M_solid;
    double g3 = snow_plain ? p.gamma_M_accidental : p.gamma_M_glulam;
    header(out, x->number, flags, x->n_elements, x->name, 2);
    std::fprintf(out, "    %d / \n", int(values.size()));
    // The cases are cumulative. With kmod 0.6, 0.9, 0.6, 0.8 the groups are 1, 3, 1, 2, so case 1
    // has two elements, case 2 has three and case 3 has all four.
    for (int j = 1; j <= int(values.size()); ++j) {
        // The number of members stands in the case's own line, before its rows, so it has to be
        // counted in a pass of its own. It must use the same test as the row loop below.
        int members = 0;
        for (int g : group)
            if (g <= j) ++members;
        std::fprintf(out, "    %d %d %d 'Fall %d (kmod=%.2f)' 1 /\n", j, flags, members, j,
                     values[size_t(j - 1)]);
        // The second number gives how many factors follow: three with gamma, kmod, gamma here, two
        // with gamma and kmod in the old form.
        if (eurocode)
            std::fprintf(out, "    0 3 0 %f %f %f \n", g1, values[size_t(j - 1)], g3);
        else
            std::fprintf(out, "    0 2 0 %f %f \n", old_gamma_persistent(), values[size_t(j - 1)]);
        for (int i = 0; i < x->n_elements; ++i) {
            // Skips elements whose kmod is above that of this case. Group 7 is above every
            // possible j, so such an element is in no case but still in the list at the end.
            if (group[size_t(i)] > j) continue;
            const double* w = x->elements[i].values;
            part_row(out, x->elements[i].number, w[0], w[1], w[2], w[3]);
            std::fputs("\n", out);
        }
    }
    end_line(out);
    extr_elements(out, x);
}

// Splits into kmod cases only when there is neither a special nor an earthquake action. Otherwise
// one block is enough, and its kmod is that of the action found, not the largest of all elements.
void timber_cases(FILE* out, const EXTR_RECORD* x, int flags, bool eurocode) {
    const EINWIRKUNG_ITEM* earthquake = Find_Earthquake_Action_Of_Lkom(x);
    const EINWIRKUNG_ITEM* special = Find_Special_Action_Of_Lkom(x);
    // A special action goes before an earthquake when both are present.
    const EINWIRKUNG_ITEM* found = special ? special : earthquake;
    if (!found) {
        kmod_cases(out, x, flags, eurocode);
        return;
    }
    bool accidental = special != nullptr;
    header(out, x->number, flags, x->n_elements, x->name, 1);
    if (eurocode) {
        const EC5_PARAMS& p = ec5();
        // An earthquake keeps the normal gamma_M here; only a special action switches to the
        // accidental one. The old form below has a factor of its own for each of the two.
        double g1 = accidental ? p.gamma_M_accidental : p.gamma_M_solid;
        double g3 = accidental ? p.gamma_M_accidental : p.gamma_M_glulam;
        std::fprintf(out, "    0 3 0 %f %f %f\n", g1, EC5_Kmod_Of_Action(found), g3);
    } else {
        std::fprintf(out, "    0 2 0 %f %f \n",
                     accidental ? old_gamma_accidental() : old_gamma_earthquake(),
                     Old_Kmod(found->duration_class));
    }
    end_line(out);
    extr_elements(out, x);
}

} // namespace

// Unknown duration classes give 0.0, so they can never win where the largest value is sought.
double Old_Kmod(int duration_class) {
    static const double kOld[5] = {0.6, 0.7, 0.8, 0.9, 1.1};
    return duration_class >= 0 && duration_class <= 4 ? kOld[duration_class] : 0.0;
}

// The duration class picks the row of the annex's table and the service class the column. Wind
// that meets all four conditions below takes the mean of rows 3 and 4 instead: 0.9 and 1.1 would
// give 1.0. A missing action or a class outside 0 to 4 gives 0.0.
double EC5_Kmod_Of_Action(const EINWIRKUNG_ITEM* a) {
    if (!a || a->duration_class < 0 || a->duration_class > 4) return 0.0;
    const EC5_PARAMS& p = ec5();
    int sc = service_class();
    // The German annex puts a wind action between short and very short.
    if (a->duration_derived && p.na_table_na1 && a->type == 2 && a->psi_class == 7)
        return (p.kmod[3][sc] + p.kmod[4][sc]) * 0.5;
    return p.kmod[a->duration_class][sc];
}

// The action with the largest kmod decides for the whole combination. The element numbers are
// always load cases here. A null or empty combination gives 0, as does one whose actions are not
// found.
double Max_Kmod_Of_Lkom(const LKOM_RECORD* l) {
    double best = 0;
    for (int i = 0; l && i < l->n_elements; ++i)
        if (const EINWIRKUNG_ITEM* a = action_of_load_case(l->elements[i].number))
            best = std::max(best, EC5_Kmod_Of_Action(a));
    return best;
}

// Works like Max_Kmod_Of_Lkom but with the fixed old table, so neither the annex nor the service
// class has an influence.
double Max_Old_Kmod_Of_Lkom(const LKOM_RECORD* l) {
    double best = 0;
    for (int i = 0; l && i < l->n_elements; ++i)
        if (const EINWIRKUNG_ITEM* a = action_of_load_case(l->elements[i].number))
            best = std::max(best, Old_Kmod(a->duration_class));
    return best;
}

// Despite its name it searches an extremisation, whose elements may be load cases or actions. Type
// 100 is the earthquake action.
const EINWIRKUNG_ITEM* Find_Earthquake_Action_Of_Lkom(const EXTR_RECORD* x) {
    return action_of_type(x, 100);
}

// Type 99 is the special action; timber_cases treats it as the accidental situation.
const EINWIRKUNG_ITEM* Find_Special_Action_Of_Lkom(const EXTR_RECORD* x) {
    return action_of_type(x, 99);
}

// In fire, kmod is fixed at 1.00 and the same gamma_M is used in both places, so the load cases
// have no influence on the factors.
void Write_EC5_Fire_Block(FILE* out, const NACHWEIS_RECORD*, const LKOM_RECORD* l, int flags) {
    double fire = ec5().gamma_M_fire;
    header(out, l->number, flags, l->n_elements, l->name, 1);
    std::fprintf(out, "    0 3 0 %.2f 1.00 %.2f \n", fire, fire);
    end_line(out);
    lkom_elements(out, l);
}

// The same parameters as in Write_EC5_Fire_Block, but followed by the four-value rows of an
// extremisation.
void Write_EC5_Fire_Rows(FILE* out, const NACHWEIS_RECORD*, const EXTR_RECORD* x, int flags) {
    double fire = ec5().gamma_M_fire;
    header(out, x->number, flags, x->n_elements, x->name, 1);
    std::fprintf(out, "    0 3 0 %.2f 1.00 %.2f \n", fire, fire);
    end_line(out);
    extr_elements(out, x);
}

void Write_EC5_Timber_Block(FILE* out, const NACHWEIS_RECORD*, const LKOM_RECORD* l, int flags) {
    const EC5_PARAMS& p = ec5();
    bool accidental = Has_Accidental_Load_Case(l);
    double g1 = accidental ? p.gamma_M_accidental : p.gamma_M_solid;
    double g3 = accidental ? p.gamma_M_accidental : p.gamma_M_glulam;
    header(out, l->number, flags, l->n_elements, l->name, 1);
    // A combination has all its load cases acting together, so one line with the largest kmod is
    // enough; the split into cases is only needed for extremisations.
    std::fprintf(out, "    0 3 0 %f %f %f \n", g1, Max_Kmod_Of_Lkom(l), g3);
    end_line(out);
    lkom_elements(out, l);
}

void Write_Old_Timber_Block(FILE* out, const NACHWEIS_RECORD*, const LKOM_RECORD* l, int flags) {
    // The accidental test comes first, so a combination with both kinds of load case gets the
    // accidental factor.
    double gamma = Has_Accidental_Load_Case(l)    ? old_gamma_accidental()
                   : Has_Earthquake_Load_Case(l) ? old_gamma_earthquake()
                                                 : old_gamma_persistent();
    header(out, l->number, flags, l->n_elements, l->name, 1);
    std::fprintf(out, "    0 2 0 %f %f \n", gamma, Max_Old_Kmod_Of_Lkom(l));
    end_line(out);
    lkom_elements(out, l);
}

void Write_EC5_Timber_Cases(FILE* out, const NACHWEIS_RECORD*, const EXTR_RECORD* x, int flags) {
    timber_cases(out, x, flags, true);
}

void Write_Old_Timber_Cases(FILE* out, const NACHWEIS_RECORD*, const EXTR_RECORD* x, int flags) {
    timber_cases(out, x, flags, false);
}

// Writes up to three parts, chosen by the first three properties of the verification. The number
// of parts is written before them, so the flags are evaluated first.
void Write_EC5_Deflection_Block(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x,
                                int flags) {
    const EC5_PARAMS& p = ec5();
    double kdef = p.kdef[service_class()];
    // Without a verification record no part is chosen, and the block then says 0 parts.
    bool want[3] = {v && v->properties[0] != 0, v && v->properties[1] != 0,
                    v && v->properties[2] != 0};
    int parts = int(want[0]) + int(want[1]) + int(want[2]);
    int c = x->n_elements;
    header(out, x->number, flags, c, x->name, 2);
    std::fprintf(out, "    %d / \n", parts);
    // The parts are numbered in the order written, without gaps: with only A and C chosen, C
    // becomes part 2. The number in the line below each title stays fixed, 3 for C.
    int part = 0;
    if (want[0]) {
        std::fprintf(out, "    %d %d %d 'Teil A: winst' 1 /\n", ++part, flags, c);
        std::fputs("    1 0 0   1 \n", out);
        for (int i = 0; i < c; ++i) {
            const double* w = x->elements[i].values;
            part_row(out, x->elements[i].number, w[0], w[1], w[2], w[3]);
        }
    }
    // Part B: the final deflection with creep; part C the net final one.
    auto creep_row = [&](int i) {
        const double* w = x->elements[i].values;
        const EINWIRKUNG_ITEM* a = action_of_element(x, x->elements[i].number);
        // Type 1 creeps in full, without psi2: a kdef of 0.6 gives 1.60 in both of the first two
        // columns.
        if (a && a->type == 1) {
            part_row(out, x->elements[i].number, 1 + kdef, 1 + kdef, w[2], w[3]);
        } else {
            // For other actions only the share psi2 creeps: kdef 0.6 and psi2 0.3 add 0.18.
            double psi2 = Psi2_of_Action(a);
            part_row(out, x->elements[i].number, 1 + kdef * psi2, w[1] + kdef * psi2, w[2], w[3]);
        }
    };
    if (want[1]) {
        std::fprintf(out, "    %d %d %d 'Teil B: wfin' 1 /\n", ++part, flags, c);
        std::fputs("    1 0 0   2 \n", out);
        for (int i = 0; i < c; ++i)
            creep_row(i);
    }
    if (want[2]) {
        std::fprintf(out, "    %d %d %d 'Teil C: wnet,fin' 1 /\n", ++part, flags, c);
        std::fputs("    1 0 0   3 \n", out);
        for (int i = 0; i < c; ++i) {
            // With this switch set to 1, part C repeats the rows of part B under its own title and
            // number.
            if (p.sls3_switch == 1) {
                creep_row(i);
                continue;
            }
            const double* w = x->elements[i].values;
            double psi2 = Psi2_of_Action(action_of_element(x, x->elements[i].number));
            // Here the first two columns carry psi2 alone and the creep goes into the last two:
            // kdef 0.6 turns a 1.00 there into 1.60.
            part_row(out, x->elements[i].number, psi2, psi2, w[2] * (1 + kdef), w[3] * (1 + kdef));
        }
    }
    end_line(out);
    extr_elements(out, x);
}

// The old form always has both parts, so their number and order are fixed and no property is
// asked.
void Write_Old_Deflection_Block(FILE* out, const NACHWEIS_RECORD*, const EXTR_RECORD* x,
                                int flags) {
    int c = x->n_elements;
    header(out, x->number, flags, c, x->name, 2);
    std::fputs("    2 / \n", out);
    std::fprintf(out, "    1 %d %d 'Teil A: wQ,inst < wA,req' 1 /\n", flags, c);
    std::fputs("    1 0 0   1 \n", out);
    for (int i = 0; i < c; ++i) {
        const double* w = x->elements[i].values;
        const EINWIRKUNG_ITEM* a = action_of_element(x, x->elements[i].number);
        // Type 1 has no share in part A, but its row is still written with zeros, since the title
        // line announces all c elements.
        if (a && a->type == 1)
            part_row(out, x->elements[i].number, 0, 0, 0, 0);
        else
            part_row(out, x->elements[i].number, w[0], w[1], w[2], w[3]);
    }
    std::fprintf(out, "    2 %d %d 'Teil B: wfin - wG,inst < wB,req' 1 /\n", flags, c);
    std::fputs("    1 0 0   2 \n", out);
    for (int i = 0; i < c; ++i) {
        const double* w = x->elements[i].values;
        const EINWIRKUNG_ITEM* a = action_of_element(x, x->elements[i].number);
        // An element without an action counts with psi2 = 1, thus with the full kdef. With psi2
        // 0.2 and kdef 0.6, e is 0.12.
        double e = (a ? Psi2_of_Action_Snow(a) : 1.0) * old_kdef();
        // Part B is the final deflection less the instantaneous one of type 1, so type 1 brings in
        // only its creep e, while the others add e to their own factors: 1.00 becomes 1.12.
        if (a && a->type == 1)
            part_row(out, x->elements[i].number, e, e, w[2], w[3]);
        else
            part_row(out, x->elements[i].number, w[0] + e, w[1] + e, w[2], w[3]);
    }
    end_line(out);
    extr_elements(out, x);
}

// Writes a plain element list and no parameter block: the header line has no option number and
// there is no end line. Only the last two values of each element are scaled.
void Write_Creep_Scaled_Rows(FILE* out, const NACHWEIS_RECORD*, const EXTR_RECORD* x, int flags) {
    // A kdef of 0.6 gives 1.6, so a value of 1.5 is written as 2.4.
    double scale = 1 + old_kdef();
    std::fprintf(out, "    %d %d %d '%s' /\n", x->number, flags, x->n_elements, x->name);
    for (int i = 0; i < x->n_elements; ++i) {
        const double* w = x->elements[i].values;
        std::fprintf(out, "        %d %f %f %f %f /\n", x->elements[i].number, w[0], w[1],
                     w[2] * scale, w[3] * scale);
    }
}

// Returns 1 when the combination has been written in full, including its element list, and 0 when
// nothing has gone to the file. A new type needs its own case here and, if it allows
// extremisations, in Write_Extr_With_Block too.
int Write_Lkom_With_Block(FILE* out, const NACHWEIS_RECORD* v, const LKOM_RECORD* l, int flags) {
    switch (type_code(v)) {
    case 121:
    case 125:
        Write_Old_Timber_Block(out, v, l, flags);
        return 1;
    case 221:
    case 225:
        Write_EC5_Timber_Block(out, v, l, flags);
        return 1;
    case 224:
        Write_EC5_Fire_Block(out, v, l, flags);
        return 1;
    default:
        return 0;
    }
}

// The counterpart for extremisations, with the same return values. The sets of types differ: 122,
// 123 and 222 are handled only here, 125 and 225 only for combinations.
int Write_Extr_With_Block(FILE* out, const NACHWEIS_RECORD* v, const EXTR_RECORD* x, int flags) {
    switch (type_code(v)) {
    case 121:
        Write_Old_Timber_Cases(out, v, x, flags);
        return 1;
    case 122:
        Write_Old_Deflection_Block(out, v, x, flags);
        return 1;
    case 123:
        Write_Creep_Scaled_Rows(out, v, x, flags);
        return 1;
    case 221:
        Write_EC5_Timber_Cases(out, v, x, flags);
        return 1;
    case 222:
        Write_EC5_Deflection_Block(out, v, x, flags);
        return 1;
    case 224:
        Write_EC5_Fire_Rows(out, v, x, flags);
        return 1;
    default:
        return 0;
    }
}
