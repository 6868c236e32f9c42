// Design situations and factor sets: the choice of the gamma and psi
// tables, the design-situation warnings, the factor records of the
// selected actions or load cases, and the records of bridge verifications
// by the action codes of the load cases' folders.
#include "nwsituation.h"

#include "nwdef.h"
#include "nwlists.h"
#include "nwmodel.h"
#include "nwmsg.h"
#include "nwcodes.h"
#include "nwrules.h"
#include "nwval.h"
#include "ptrarr.h"

#include <plat/text.h>

#include <cstring>
#include <vector>

// Turns the selected actions or load cases into an array of factor records, each holding two
// gammas and two psi values. The two Compute functions read the codes of a verification kind, pick
// four coefficient tables and pass them to one builder, while standards 16 and 32 go through the
// action codes of the load cases instead. The selection flags in the global item lists are shared
// state: one entry point respects the current selection, the other overwrites it. A null result
// always comes with a count of zero, and a returned array is released through Free_Factor_Records.
int Suppress_Situation_Messages = 0;
// This is a reference, so reading or writing it goes straight to the model's own field and no
// second copy can drift apart.
int& Snow_Psi_Variant = Model.globals.snow;
// Read only by Compute_Kind_Factors: 2 picks the nor1 tables, 3 the nor2 tables and any other
// value the norm tables. The variant argument of Compute_Situation_Factors counts from zero, so 2
// here matches 1 there.
int DIN1045_Variant = 1;
// Takes effect only when the factors are built per action; see count_special.
int Force_Special_Situation = 0;

namespace {

const char* const kModule = "nwsituation";

// Returns null for n of zero or less and when the allocation fails, so callers test the result
// before writing. The array is zeroed, and n may exceed the number of records finally stored.
FACTOR_RECORD* new_records(int n) {
    if (n <= 0) return nullptr;
    size_t size = sizeof(FACTOR_RECORD) * size_t(n);
    auto* r = static_cast<FACTOR_RECORD*>(Alloc_With_Source(kModule, __LINE__, __func__, size));
    if (r) std::memset(static_cast<void*>(r), 0, size);
    return r;
}

// The definition values a factor choice reads.
struct KIND_CODES {
    int type_code;
    int mask;        // value 3
    int limit_state; // value 7
    int combination; // value 9
    int standard;    // value 11
};

// Without a record all codes are zero. With a record but no definition only the type code is
// known, taken from the record's kind, and the remaining zeros then match no standard.
KIND_CODES kind_codes(const NACHWEIS_RECORD* v) {
    KIND_CODES k = {v ? v->kind : 0, 0, 0, 0, 0};
    if (v && v->definition) {
        const int32_t* d = v->definition->values;
        // The field comments count from one, the array from zero: value 3 is d[2], value 11 is
        // d[10].
        k = {d[0], d[2], d[6], d[8], d[10]};
    }
    return k;
}

const double* table(const char* word) {
    return Nachweis_Val_Table(word);
}

// A DIN1045 psi table (0, 1 or 2) with its snow form when chosen.
const double* din_psi(int n) {
    static const char* const plain[3] = {"DIN1045_psi_0:", "DIN1045_psi_1:", "DIN1045_psi_2:"};
    static const char* const snow[3] = {
        "DIN1045_psi_0snow:", "DIN1045_psi_1snow:", "DIN1045_psi_2snow:"};
    return table(Snow_Psi_Variant ? snow[n] : plain[n]);
}

// One complete choice of coefficients. The gamma tables are indexed by action type and the psi
// tables by psi class; the struct only borrows the pointers and frees nothing.
struct TABLES {
    const double* inf = nullptr;
    const double* sup = nullptr;
    const double* lead = nullptr;
    const double* accompany = nullptr;
    // Covers both a case with no matching branch and a table lookup that gave null, so callers
    // need one test before building records.
    bool chosen() const { return inf && sup && lead && accompany; }
};

// The gammas are given by name and looked up here, whereas the psi tables arrive already resolved
// because they may come from din_psi.
TABLES pair(const char* inf, const char* sup, const double* lead, const double* accompany) {
    TABLES t;
    t.inf = inf ? table(inf) : nullptr;
    t.sup = sup ? table(sup) : nullptr;
    t.lead = lead;
    t.accompany = accompany;
    return t;
}

// Same result as pair, for gamma tables that exist as arrays and need no lookup by name.
TABLES fixed_pair(const double* inf, const double* sup, const double* lead,
                  const double* accompany) {
    TABLES t;
    t.inf = inf;
    t.sup = sup;
    t.lead = lead;
    t.accompany = accompany;
    return t;
}

// The serviceability tables of a combination (1 rare, 2 frequent, 4
// quasi-permanent) with the DIN 1055-100 coefficients.
TABLES din_service(int combination) {
    const char* inf = "gamma_inf_gebrauch_allways:";
    const char* sup = "gamma_sup_gebrauch_allways:";
    switch (combination) {
    case 1:
        return pair(inf, sup, table("DIN1045_psi_X:"), din_psi(0));
    case 2:
        return pair(inf, sup, din_psi(1), din_psi(2));
    case 4:
        return pair(inf, sup, din_psi(2), din_psi(2));
    }
    return {};
}

// Follows the same pattern as din_service, but the gammas are fixed arrays and the psi tables have
// no snow form.
TABLES eurocode_service(int combination) {
    const double* inf = Eurocode_gamma_inf_service;
    const double* sup = Eurocode_gamma_sup_service;
    switch (combination) {
    case 1:
        return fixed_pair(inf, sup, table("Eurocode_psi_X:"), table("Eurocode_psi_0:"));
    case 2:
        return fixed_pair(inf, sup, table("Eurocode_psi_1:"), table("Eurocode_psi_2:"));
    case 4:
        return fixed_pair(inf, sup, table("Eurocode_psi_2:"), table("Eurocode_psi_2:"));
    }
    return {};
}

// Only the unfavourable gammas depend on the type code. Leading and accompanying actions share one
// psi table, so it makes no difference to the factors which action leads.
TABLES old_standard(int type_code) {
    const char* sup = type_code == 1   ? "gamma_altenorm_NCHW001_sup:"
                      : type_code == 2 ? "gamma_altenorm_NCHW002_sup:"
                                       : "gamma_altenorm_allways_sup:";
    return pair("gamma_altenorm_allways_inf:", sup, table("DIN1045_psi_X:"),
                table("DIN1045_psi_X:"));
}

// Compute_Kind_Factors also uses this test to choose the Eurocode spec tables, so a type code
// added here changes the tables there as well as the later alternative step.
bool with_alternatives(int type_code) {
    return type_code == 81 || type_code == 82 || type_code == 214 || type_code == 224;
}

// The fire situation may take psi2 for the leading action: the pair is
// (lead, accompany), the alternative (accompany, accompany); the partial
// factors stay.
void apply_alternatives(int per_load_case, FACTOR_RECORD* records, int count) {
    // The builder may have returned null with a count of zero, and callers pass that on without
    // testing it.
    if (!records || count <= 0) return;
    std::vector<EC0_ALTERNATIVE_ROW> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = {records[i].number,
                           {records[i].lead, records[i].accompany},
                           {records[i].accompany, records[i].accompany}};
    Apply_EC0_Alternatives(per_load_case, rows.data(), count);
    for (int i = 0; i < count; ++i) {
        // The result is read back from the row's first pair, so the call above has to leave the
        // chosen values there.
        records[i].lead = rows[size_t(i)].pair[0];
        records[i].accompany = rows[size_t(i)].pair[1];
    }
}

// The flag decides which list the number belongs to, so it must be the same flag the records were
// built with. A load case that is not found or has no action gives null.
const EINWIRKUNG_ITEM* action_of(int per_load_case, int number) {
    if (!per_load_case) return Find_Einwirkung_Item(number);
    const LASTFALL_ITEM* lc = Find_Lastfall_Item(number);
    return lc ? lc->action : nullptr;
}

// Fatigue: actions with the fatigue flag always take full coefficients.
void fatigue_coefficients(int per_load_case, FACTOR_RECORD* records, int count) {
    for (int i = 0; i < count; ++i) {
        const EINWIRKUNG_ITEM* a = action_of(per_load_case, records[i].number);
        if (a && a->fatigue_flag) records[i].lead = records[i].accompany = 1.0;
    }
}

void show(const char* title, const std::vector<const char*>& lines) {
    // Only the display is suppressed; the choice of situation and tables goes on unchanged.
    if (Suppress_Situation_Messages) return;
    Rule_Message(title, lines.data(), int(lines.size()));
}

// The six lines of the warning about several special or earthquake loads.
void add_warning(std::vector<const char*>& lines, const char* third, const char* fourth) {
    lines.push_back(" ");
    lines.push_back("------- WARNUNG: -------");
    lines.push_back(third);
    lines.push_back(fourth);
    lines.push_back(CP850("ausgewählt !?!"));
    lines.push_back("-----------------------------");
}

// The eurocode flag changes only the wording of the extra warning, which appears from two special
// loads upwards.
void message_special(int s, bool eurocode) {
    std::vector<const char*> lines = {CP850("Einwirkungen vom Typ \"Sonderlast\" bewirken"),
                                      CP850("eine \"außergewöhnliche Bemessungssituation\"!")};
    if (s > 1) {
        if (eurocode)
            add_warning(lines, "Es sind mehr als eine", "Sonderlasteinwirkung");
        else
            add_warning(lines, "Es sind mehrere", CP850("Sonderlastfälle"));
    }
    show(nullptr, lines);
}

void message_earthquake(int e) {
    std::vector<const char*> lines = {CP850("Einwirkungen vom Typ \"Erdbeben\" bewirken"),
                                      CP850("eine \"Erdbeben-Bemessungssituation\"!")};
    if (e > 1) add_warning(lines, "Es sind mehrere", CP850("Erdbebenlastfälle"));
    show(nullptr, lines);
}

void message_combination(int s) {
    std::vector<const char*> lines = {CP850("Einwirkungen vom Typ \"Sonderlast\" bewirken"),
                                      CP850("eine \"außergewöhnliche Kombination\"!")};
    if (s > 1) add_warning(lines, "Es sind mehrere", CP850("Sonderlastfälle"));
    show(nullptr, lines);
}

void message_service_special() {
    show("Warnung",
         {"Sonderlasten werden beim", "Gebrauchstauglichkeitsnachweis", "i.d.R. nicht angesetzt!"});
}

void message_fatigue() {
    show("Warnung", {"Sonder- und Erdbebenlasten werden", CP850("beim Ermüdungsnachweis"),
                     "i.d.R. nicht angesetzt!"});
}

void message_service() {
    show("Warnung", {"Sonder- und Erdbebenlasten werden", "beim Gebrauchstauglichkeitsnachweis",
                     "i.d.R. nicht angesetzt!"});
}

// Selected special loads (type 99) and earthquake loads (type 100).
void count_special(int per_load_case, int* s, int* e) {
    *s = *e = 0;
    if (per_load_case) {
        for (int i = 0; i < Lastfall_Items.count; ++i) {
            const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
            // A load case is classified by the type of its action, so one without an action cannot
            // count.
            if (!lc.selected || !lc.action) continue;
            if (lc.action->type == 99) ++*s;
            if (lc.action->type == 100) ++*e;
        }
    } else {
        for (int i = 0; i < Einwirkung_Items.count; ++i) {
            const EINWIRKUNG_ITEM& a = Einwirkung_Items.items[i];
            if (!a.selected) continue;
            if (a.type == 99) ++*s;
            if (a.type == 100) ++*e;
        }
        // Sets the count instead of adding to it. With no special load selected the special branch
        // is still taken; with three selected the count becomes 1 and the warning about several
        // loads is not shown.
        if (Force_Special_Situation) *s = 1;
    }
}

// Folder codes up to 100 are not treated as action codes: 100 gives 0, 101 stays 101. Callers read
// 0 as "no action code".
int action_code_of(const LASTFALL_ITEM& lc) {
    int code = lc.folder ? lc.folder->type_code : 0;
    return code > 100 ? code : 0;
}

// Common exit that keeps pointer and count consistent: null records report zero, and a caller may
// pass no count pointer.
FACTOR_RECORD* done(FACTOR_RECORD* records, int n, int* count) {
    if (count) *count = records ? n : 0;
    return records;
}

} // namespace

void Free_Factor_Records(FACTOR_RECORD* records) {
    Free_With_Source(kModule, __LINE__, __func__, records);
}

// Counts the selected items, allocates for that upper bound, then fills in only those with a
// usable type and psi class. Gamma tables need six entries and psi tables eleven. The result is
// null if a table is missing, nothing is selected, allocation fails or no record is kept.
FACTOR_RECORD* Build_Factor_Records(int per_load_case, const double* inf, const double* sup,
                                    const double* lead_psi, const double* accompany_psi, int* count,
                                    int keep_all) {
    if (count) *count = 0;
    if (!inf || !sup || !lead_psi || !accompany_psi) return nullptr;
    int n = 0;
    if (per_load_case) {
        for (int i = 0; i < Lastfall_Items.count; ++i)
            if (Lastfall_Items.items[i].selected) ++n;
    } else {
        for (int i = 0; i < Einwirkung_Items.count; ++i)
            if (Einwirkung_Items.items[i].selected) ++n;
    }
    if (n == 0) return nullptr;
    FACTOR_RECORD* records = new_records(n);
    if (!records) return nullptr;
    int kept = 0;
    int items = per_load_case ? Lastfall_Items.count : Einwirkung_Items.count;
    for (int i = 0; i < items; ++i) {
        int number;
        const EINWIRKUNG_ITEM* a;
        if (per_load_case) {
            const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
            if (!lc.selected) continue;
            number = lc.number;
            a = lc.action;
        } else {
            const EINWIRKUNG_ITEM& item = Einwirkung_Items.items[i];
            if (!item.selected) continue;
            number = item.number;
            a = &item;
        }
        // Only possible for load cases; without an action there is neither a type nor a psi class
        // to look up.
        if (!a) continue;
        // Types 1 to 5 use their own gamma column and everything from 99 up shares the sixth, so
        // type 100 reads sup[5]. Other types, such as 7, give 0 and are skipped even with
        // keep_all.
        int j = a->type >= 1 && a->type <= 5 ? a->type : a->type >= 99 ? 6 : 0;
        if (j == 0) continue;
        int c = a->psi_class;
        // Keeps the psi index within 0 to 10. The check comes before the type is considered, so it
        // also drops items whose psi would be 1.0 anyway.
        if (c < 0 || c > 10) continue;
        FACTOR_RECORD r;
        r.number = number;
        r.unfavourable = sup[j - 1];
        r.favourable = inf[j - 1];
        // Only types 2 and 4 are reduced by psi; the others enter with their full value.
        if (a->type == 2 || a->type == 4) {
            r.lead = lead_psi[c];
            r.accompany = accompany_psi[c];
        } else {
            r.lead = r.accompany = 1.0;
        }
        // A record needs a positive psi and a positive gamma to contribute. Lead 0, accompany 0.3,
        // unfavourable 1.5 and favourable 0 still acts, whereas two zero psi values never do.
        bool acts = (r.lead > 0 || r.accompany > 0) && (r.unfavourable > 0 || r.favourable > 0);
        if (keep_all || acts) records[kept++] = r;
    }
    // An empty array is freed here so that callers never receive a non-null pointer with a zero
    // count.
    if (kept == 0) {
        Free_Factor_Records(records);
        return nullptr;
    }
    return done(records, kept, count);
}

// Compares position by position and with exact equality, so the same records in another order
// count as different. Two empty arrays are equal, and their pointers are not read.
int Factor_Records_Differ(const FACTOR_RECORD* a, int count_a, const FACTOR_RECORD* b,
                          int count_b) {
    if (count_a != count_b) return 1;
    for (int i = 0; i < count_a; ++i) {
        if (a[i].number != b[i].number || a[i].lead != b[i].lead ||
            a[i].accompany != b[i].accompany || a[i].unfavourable != b[i].unfavourable ||
            a[i].favourable != b[i].favourable)
            return 1;
    }
    return 0;
}

// With report set, special and earthquake load cases stay selected, determine the situation and
// trigger a message. With report zero they are deselected in the global list, the counters stay
// zero and the situation becomes 0.
FACTOR_RECORD* Check_Special_And_Earthquake(NACHWEIS_RECORD* v, int* count, int report) {
    if (count) *count = 0;
    int special = 0, earthquake = 0, n = 0;
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        if (!lc.selected) continue;
        // A situation of 1 is counted as special and 2 as earthquake; any nonzero value is enough
        // for deselection.
        int situation = Situation_of_Action_Code(action_code_of(lc));
        if (situation != 0) {
            if (!report) {
                lc.selected = 0;
                continue;
            }
            if (situation == 1) ++special;
            if (situation == 2) ++earthquake;
        }
        ++n;
    }
    // Nothing left: no records, and a count that says so.
    if (n == 0) return nullptr;

    int situation = 0;
    if (special > 0 && earthquake > 0) {
        show("Warnung", {CP850("Die aktuelle Auswahl enthält sowohl Sonderlasten als"),
                         "auch Lasten vom Typ \"Erdbeben\". Diese Kombination",
                         "ist von der Norm nicht abgedeckt. Sie wird hier als",
                         CP850("außergewöhnliche Bemessungssituation behandelt!")});
        situation = 1;
    } else if (earthquake > 0) {
        show(nullptr,
             {"Die aktuelle Auswahl bewirkt eine ", "Bemessungssituation vom Typ \"Erdbeben\"."});
        situation = 2;
    } else if (special > 0) {
        show(nullptr, {"Die aktuelle Auswahl bewirkt eine ",
                       CP850("außergewöhnliche Bemessungssituation.")});
        situation = 1;
    }
    // Set before the records are allocated, so the new situation stands even if null is returned
    // below. The early return for an empty selection leaves the previous one in place.
    Set_Rule_Situation(situation);

    FACTOR_RECORD* records = new_records(n);
    if (!records) return nullptr;
    const int type_code = kind_codes(v).type_code;
    const int32_t* properties = v ? v->properties : nullptr;
    int kept = 0;
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        if (!lc.selected) continue;
        // Starts at zero because a reported load case without an action code is kept with exactly
        // these values, so the result has one record for each selected load case.
        FACTOR_RECORD r = {lc.number, 0, 0, 0, 0};
        int code = action_code_of(lc);
        if (code) {
            Choose_Action_Code_Factors(type_code, code, properties, &r.lead, &r.accompany,
                                       &r.unfavourable, &r.favourable);
            // The opposite of the acts test in Build_Factor_Records: no positive psi, or no
            // positive gamma.
            bool idle =
                (r.lead <= 0 && r.accompany <= 0) || (r.unfavourable <= 0 && r.favourable <= 0);
            if (!report && idle) continue;
        } else if (!report) {
            continue;
        }
        if (kept < n) records[kept++] = r;
    }
    if (kept == 0) {
        Free_Factor_Records(records);
        return nullptr;
    }
    return done(records, kept, count);
}

// Works on the current selection and does not change it. Standard, limit state and combination
// come from the arguments, while the type code comes from the verification's definition. Branch
// order matters, since selected special or earthquake loads can override the tables the type code
// would give.
FACTOR_RECORD* Compute_Situation_Factors(NACHWEIS_RECORD* v, int* count, int standard,
                                         int per_load_case, int limit_state, int combination,
                                         int variant) {
    if (count) *count = 0;
    const KIND_CODES kind = kind_codes(v);
    // This test uses the definition's own standard, not the argument. Records are then built per
    // load case whatever per_load_case says.
    if (kind.standard == 16 || kind.standard == 32)
        return Check_Special_And_Earthquake(v, count, 1);

    int s, e;
    count_special(per_load_case, &s, &e);
    const int type = kind.type_code;
    TABLES t;
    bool fatigue = false;
    if (standard == 1 && limit_state == 1) {
        // Special loads take precedence: if both kinds are selected, only their message appears
        // and the leading action gets psi 1 instead of psi 2.
        if (s > 0 || e > 0) {
            if (s > 0)
                message_special(s, false);
            else
                message_earthquake(e);
            const char* spec[3][2] = {
                {"DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:"},
                {"DIN1045_gamma_inf1_linear_spe1:", "DIN1045_gamma_sup1_linear_spe1:"},
                {"DIN1045_gamma_inf1_linear_spe2:", "DIN1045_gamma_sup1_linear_spe2:"}};
            // A variant outside 0 to 2 leaves the tables unset, so the function ends with null
            // instead of indexing past the name array.
            if (variant >= 0 && variant <= 2)
                t = s > 0 ? pair(spec[variant][0], spec[variant][1], din_psi(1), din_psi(2))
                          : pair(spec[variant][0], spec[variant][1], din_psi(2), din_psi(2));
        } else if (kind.combination == 1) {
            // The condition for this branch reads the combination from the definition, not the
            // combination argument.
            t = pair("DIN1045_gamma_inf1_linear_mued:", "DIN1045_gamma_sup1_linear_mued:",
                     table("DIN1045_psi_mued:"), table("DIN1045_psi_mued:"));
        } else if (type == 71 || type == 72 || type == 124) {
            t = pair("DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:",
                     din_psi(1), din_psi(2));
        } else if (type == 81 || type == 82) {
            t = pair("DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:",
                     din_psi(2), din_psi(2));
        } else {
            const char* norm[3][2] = {
                {"DIN1045_gamma_inf1_linear_norm:", "DIN1045_gamma_sup1_linear_norm:"},
                {"DIN1045_gamma_inf1_linear_nor1:", "DIN1045_gamma_sup1_linear_nor1:"},
                {"DIN1045_gamma_inf1_linear_nor2:", "DIN1045_gamma_sup1_linear_nor2:"}};
            if (variant >= 0 && variant <= 2)
                t = pair(norm[variant][0], norm[variant][1], table("DIN1045_psi_X:"), din_psi(0));
        }
    } else if (standard == 1 && limit_state == 2) {
        // Only a notice; the tables depend on the combination alone.
        if (s > 0) message_service_special();
        t = din_service(combination);
    } else if (standard == 2 && limit_state == 1) {
        // Fatigue is tested before the special and earthquake counts, so such loads cause a
        // message here but cannot switch the tables.
        if (type == 43) {
            if (s > 0 || e > 0) message_fatigue();
            t = fixed_pair(Eurocode_gamma_inf_service, Eurocode_gamma_sup_service,
                           table("Eurocode_psi_1:"), table("Eurocode_psi_2:"));
            fatigue = true;
        } else if (s > 0) {
            message_special(s, true);
            t = pair("Eurocode_gamma_inf1_spec:", "Eurocode_gamma_sup1_spec:",
                     table("Eurocode_psi_1:"), table("Eurocode_psi_2:"));
        } else if (e > 0) {
            message_earthquake(e);
            t = fixed_pair(Eurocode_gamma_inf_earthquake, Eurocode_gamma_sup_earthquake,
                           Eurocode_psi_earthquake, Eurocode_psi_earthquake);
        } else if (type == 71 || type == 72 || type == 81 || type == 82 || type == 124 ||
                   type == 214 || type == 224) {
            t = pair("Eurocode_gamma_inf1_spec:", "Eurocode_gamma_sup1_spec:",
                     table("Eurocode_psi_1:"), table("Eurocode_psi_2:"));
        } else {
            t = pair("Eurocode_gamma_inf1_norm:", "Eurocode_gamma_sup1_norm:",
                     table("Eurocode_psi_X:"), table("Eurocode_psi_0:"));
        }
    } else if (standard == 2 && limit_state == 2) {
        if (s > 0 || e > 0) message_service();
        t = eurocode_service(combination);
    } else if (standard == 4) {
        if (s > 0) {
            message_combination(s);
            t = pair("DIN18800_gamma_inf1_spec:", "DIN18800_gamma_sup1_spec:",
                     table("DIN18800_psi_H:"), table("DIN18800_psi_H:"));
        } else {
            t = pair("DIN18800_gamma_inf1_norm:", "DIN18800_gamma_sup1_norm:",
                     table("DIN18800_psi_N:"), table("DIN18800_psi_H:"));
        }
    } else if (standard == 8) {
        // Limit state, combination and special loads play no part for this standard.
        t = old_standard(type);
    }
    if (!t.chosen()) return nullptr;
    int n = 0;
    // keep_all is 1, so selected actions with zero coefficients remain in the result. The fatigue
    // step relies on this, because a record dropped for zero psi could no longer be raised to 1.0.
    FACTOR_RECORD* records =
        Build_Factor_Records(per_load_case, t.inf, t.sup, t.lead, t.accompany, &n, 1);
    if (fatigue) fatigue_coefficients(per_load_case, records, n);
    // Cannot coincide with the fatigue step, which belongs to type code 43.
    if (with_alternatives(type)) apply_alternatives(per_load_case, records, n);
    return done(records, n, count);
}

// Derives everything from the verification kind and chooses the selection itself, overwriting the
// flags in the global lists. Each output pointer may be null, and the codes are delivered even
// when no records result.
FACTOR_RECORD* Compute_Kind_Factors(NACHWEIS_RECORD* v, int* count, int* standard,
                                    int* by_action_code, int* limit_state, int* combination) {
    if (count) *count = 0;
    const KIND_CODES kind = kind_codes(v);
    if (standard) *standard = kind.standard;
    if (by_action_code) *by_action_code = 0;
    if (limit_state) *limit_state = kind.limit_state;
    if (combination) *combination = kind.combination;
    // Without the lowest mask bit the kind gets no factors, and the selection stays untouched.
    if (!(kind.mask & 1)) return nullptr;

    if (kind.standard == 16 || kind.standard == 32) {
        // Every load case is selected first; the call below, with report zero, then deselects
        // those whose action code means a special or earthquake situation.
        for (int i = 0; i < Lastfall_Items.count; ++i)
            Lastfall_Items.items[i].selected = 1;
        // Tells the caller that the record numbers are load case numbers, not action numbers.
        if (by_action_code) *by_action_code = 1;
        return Check_Special_And_Earthquake(v, count, 0);
    }

    const int type = kind.type_code;
    // Unless all is set, actions of type 99 and above are deselected, which keeps special and
    // earthquake loads out of the default factors.
    auto select_actions = [](bool all) {
        for (int i = 0; i < Einwirkung_Items.count; ++i)
            Einwirkung_Items.items[i].selected = all || Einwirkung_Items.items[i].type < 99;
    };
    TABLES t;
    if (kind.standard == 1 && kind.limit_state == 1) {
        if (type == 33) {
            t = pair("DIN1045_gamma_inf1_linear_mued:", "DIN1045_gamma_sup1_linear_mued:",
                     table("DIN1045_psi_mued:"), table("DIN1045_psi_mued:"));
        } else if (type == 71 || type == 72 || type == 124) {
            t = pair("DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:",
                     din_psi(1), din_psi(2));
        } else if (type == 81 || type == 82) {
            t = pair("DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:",
                     din_psi(2), din_psi(2));
        } else if (DIN1045_Variant == 2) {
            t = pair("DIN1045_gamma_inf1_linear_nor1:", "DIN1045_gamma_sup1_linear_nor1:",
                     table("DIN1045_psi_X:"), din_psi(0));
        } else if (DIN1045_Variant == 3) {
            t = pair("DIN1045_gamma_inf1_linear_nor2:", "DIN1045_gamma_sup1_linear_nor2:",
                     table("DIN1045_psi_X:"), din_psi(0));
        } else {
            t = pair("DIN1045_gamma_inf1_linear_norm:", "DIN1045_gamma_sup1_linear_norm:",
                     table("DIN1045_psi_X:"), din_psi(0));
        }
    } else if (kind.standard == 1 && kind.limit_state == 2) {
        t = din_service(kind.combination);
    } else if (kind.standard == 2) {
        if (type == 43) {
            select_actions(false);
            int n = 0;
            // Built with keep_all set, unlike the general call at the end, so that flagged actions
            // with zero psi survive until the fatigue step.
            FACTOR_RECORD* records =
                Build_Factor_Records(0, Eurocode_gamma_inf_service, Eurocode_gamma_sup_service,
                                     table("Eurocode_psi_1:"), table("Eurocode_psi_2:"), &n, 1);
            fatigue_coefficients(0, records, n);
            return done(records, n, count);
        }
        if (kind.limit_state == 1) {
            if (with_alternatives(type))
                t = pair("Eurocode_gamma_inf1_spec:", "Eurocode_gamma_sup1_spec:",
                         table("Eurocode_psi_1:"), table("Eurocode_psi_2:"));
            else
                t = pair("Eurocode_gamma_inf1_norm:", "Eurocode_gamma_sup1_norm:",
                         table("Eurocode_psi_X:"), table("Eurocode_psi_0:"));
        } else if (kind.limit_state == 2) {
            t = eurocode_service(kind.combination);
        }
    } else if (kind.standard == 4) {
        t = pair("DIN18800_gamma_inf1_norm:", "DIN18800_gamma_sup1_norm:", table("DIN18800_psi_N:"),
                 table("DIN18800_psi_H:"));
    } else if (kind.standard == 8) {
        t = old_standard(type);
    }
    if (!t.chosen()) return nullptr;
    // Done only once the tables are complete, so a kind without tables leaves the action selection
    // as it was. Standard 8 also includes types from 99 up.
    select_actions(kind.standard == 8);
    int n = 0;
    // keep_all is 0 here: actions whose factors cannot contribute get no record, although they
    // stay selected.
    FACTOR_RECORD* records = Build_Factor_Records(0, t.inf, t.sup, t.lead, t.accompany, &n, 0);
    if (with_alternatives(type)) apply_alternatives(0, records, n);
    return done(records, n, count);
}
