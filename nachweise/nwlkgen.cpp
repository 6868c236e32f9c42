// The automatic generation of load collectives: a rule's selection state
// applied to the selection lists, its factor tables, the stepper over all
// combinations with the filters, the three procedures and the collecting
// verification that keeps the distinct collectives.
#include "nwlkgen.h"

#include "nwdef.h"
#include "nwlists.h"
#include "nwsituation.h"
#include "nwval.h"
#include "ptrarr.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "treecomp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Row i of each table belongs to item i of the matching selection list, so the lists must keep
// their order and length between Build_Factor_Tables and the use of the tables. A count stays 0
// when its table could not be allocated.
FACTOR_ROW* Load_Case_Factors = nullptr;
int N_Load_Case_Factors = 0;
FACTOR_ROW* Action_Factors = nullptr;
int N_Action_Factors = 0;
FACTOR_ROW* Imperfection_Factors = nullptr;
int N_Imperfection_Factors = 0;

// With 1 the factors come from Compute_Automatic_Factors; with another value they are the rows
// kept in the rule.
int Automatic_Factors = 1;
// With 1 a load case takes the row of its action, otherwise its own row in Load_Case_Factors.
int Factors_Per_Action = 1;
// 1 brings in the actions of type 99, 2 those of type 100. Restore_Rule_Factor_Rows sets it back
// to 0 when the list holds no such action.
int Design_Situation = 0;
int Has_Special_Action = 0;
int Has_Earthquake_Action = 0;

// Chooses the procedure: 2 generates per action, 3 plainly, any other value enumerates with each
// leading action in turn. It also determines the standard code and how the factor of a load case
// is chosen.
int Gen_Mode = 1;
int Gen_Limit_State = 0;
int Gen_Combination = 0;
int Gen_Allow_No_Imperfection = 0;
int Gen_Allow_Several_Imperfections = 0;
int Gen_Imperfection_Signs = 0;
int Gen_Leading_Unfavourable = 0;
int Gen_All_Variable_Together = 1;
int Gen_Verification_Index = 0;
int Gen_Uses_Imperfections = 0;

// Exists only while Do_Generate_Lkoms runs and finds duplicates among the collectives kept so far.
RB_TREE* LKOM_RBTree = nullptr;
int Use_RBTree = 1;
int N_GENERATED_LKOMS_EXIST = 0;
// Tested after a collective has been kept, so a run that passes the limit ends with one more than
// this: 3001 for 3000. Store_Generation_Rule recognises the passed limit by that.
int MAX_GENERATED_LKOMS = 3000;

int N_Alt_Groups = 0;
// Groups count from 1, hence the extra element; index 0 stands for "no group". Alt_Position is
// 1-based too and names the active member.
int Alt_Count[MAX_ALT_GROUPS + 1];
int Alt_Position[MAX_ALT_GROUPS + 1];
// Each list ends with an entry of kind 0. A null list is a group that could not be allocated, and
// the filters pass over it.
COUPLING_MEMBER* Coupling_Lists[N_COUPLING_GROUPS];
int Coupling_Constraint[N_COUPLING_GROUPS];

// Counts the combinations stepped through, before the filters, so it is normally far larger than
// the number of collectives.
long long Gen_Combinations_Visited = 0;
int Gen_Limit_Reached = 0;
int Gen_Interrupted = 0;
int Gen_Key_Poll_Interval = 1024;
int Gen_No_RBTree = 0;

namespace {

const char* const kModule = "nwlkgen";

// Owner of the generated collectives. It borrows kind and definition from the verification being
// generated for, so the definition must not be freed through it.
NACHWEIS_RECORD g_auto = {};
bool g_auto_ready = false;

// The members of each alternative group, load cases first and then
// folders (index into their list): the stepper moves the active member
// along this order.
struct ALT_MEMBER {
    int kind; // 2 load case, 1 folder
    int index;
};
std::vector<ALT_MEMBER> g_members[MAX_ALT_GROUPS + 1];

// Returns null for size 0 as well as for lack of memory, so a caller that must tell the two apart
// has to test the size first.
void* alloc_cleared(size_t size, const char* function) {
    if (size == 0) return nullptr;
    void* p = Alloc_With_Source(kModule, __LINE__, function, size);
    if (p) std::memset(p, 0, size);
    return p;
}

void release(void* p) {
    Free_With_Source(kModule, __LINE__, __func__, p);
}

// Follows the list for Gen_Verification_Index steps. An index past the end falls back to the first
// record: index 5 with three records gives the first one. Null comes back only for an empty list.
NACHWEIS_RECORD* current_verification() {
    NACHWEIS_RECORD* v = Model.first;
    for (int i = 0; v && i < Gen_Verification_Index; ++i)
        v = v->next;
    return v ? v : Model.first;
}

bool kind_uses_imperfections(const NACHWEIS_RECORD* v) {
    return v && v->definition && v->definition->values2[0] == 2;
}

// Maps the mode to the code used for the factors and in the settings of a collective: 0 gives 1, 2
// gives 4, 3 gives 8, and the rest, among them the default mode 1, give 2.
int standard_code(int mode) {
    switch (mode) {
    case 0:
        return 1;
    case 2:
        return 4;
    case 3:
        return 8;
    default:
        return 2;
    }
}

// Fills with blanks up to 30 characters and cuts longer text there; a smaller field cuts it
// earlier, still with a terminating zero.
void pad_name(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%-30.30s", text);
}

// Pointers and counts are cleared together, so that a rule without rows can be filled, stored or
// released again.
void free_rule_rows(LKOM_GEN_RULE* r) {
    release(r->load_case_rows);
    release(r->action_rows);
    release(r->imperfection_rows);
    r->load_case_rows = r->action_rows = r->imperfection_rows = nullptr;
    r->n_load_case_rows = r->n_action_rows = r->n_imperfection_rows = 0;
}

void set_state_of_member(const ALT_MEMBER& m, int state) {
    if (m.kind == 2)
        Lastfall_Items.items[m.index].state = state;
    else
        Ordner_Items.items[m.index].state = state;
}

// A group number outside 1 to N_Alt_Groups counts as no group, which keeps the indexes into
// Alt_Count and g_members in range. N_Alt_Groups must therefore be set before the states are
// reset.
int group_of_case(const LASTFALL_ITEM& lc) {
    return lc.group >= 1 && lc.group <= N_Alt_Groups ? lc.group : 0;
}

int group_of_folder(const ORDNER_ITEM& o) {
    return o.group >= 1 && o.group <= N_Alt_Groups ? o.group : 0;
}

// Every group's first member active, the others inactive; load cases and
// folders without a group active.
void reset_states() {
    // Rebuilds the member lists from nothing, so the lists of load cases and folders may have
    // changed since the last run. A group with two load cases and one folder gets Alt_Count 3,
    // with its first load case active.
    for (int g = 1; g <= N_Alt_Groups; ++g) {
        Alt_Count[g] = 0;
        Alt_Position[g] = 1;
        g_members[g].clear();
    }
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        int g = group_of_case(lc);
        if (g) {
            // The counter is raised first, so exactly the member that brings it to 1 starts
            // active.
            lc.state = ++Alt_Count[g] == 1 ? 1 : 0;
            g_members[g].push_back({2, i});
        } else {
            lc.state = 1;
        }
    }
    for (int i = 0; i < Ordner_Items.count; ++i) {
        ORDNER_ITEM& o = Ordner_Items.items[i];
        int g = group_of_folder(o);
        if (g) {
            o.state = ++Alt_Count[g] == 1 ? 1 : 0;
            g_members[g].push_back({1, i});
        } else {
            o.state = 1;
        }
    }
    // Must come last: it reads the folder states set just above and negates load case states,
    // which have to be fresh and not yet negated.
    Disable_Load_Cases_Of_Inactive_Folders();
}

// Back to the first member, for a group that has run through its members while the next group
// advances.
void reset_group(int g) {
    for (size_t m = 0; m < g_members[g].size(); ++m)
        set_state_of_member(g_members[g][m], m == 0 ? 1 : 0);
    Alt_Position[g] = 1;
}

// Fetches the key only when one is waiting, so the generation does not stop for input. Keys other
// than Escape (27) are taken and ignored.
bool key_escape_waiting() {
    if (hitkey() < 0) return false;
    return getkey() == 27;
}

// A combination tried: a new collective, kept or dropped; false when the
// generation must end (no memory, or the limit passed).
bool try_combination(int* n, int leading) {
    // The number is raised before the collective is made, because it goes into its name. A dropped
    // collective gives the number back, so the kept ones are numbered without gaps.
    ++*n;
    if (!Create_Auto_Lastkollektiv(*n, leading)) return false;
    if (!Keep_Generated_Lkom()) --*n;
    if (*n > MAX_GENERATED_LKOMS) {
        Gen_Limit_Reached = 1;
        return false;
    }
    return true;
}

// Preparing the record frees the collectives of the previous run and sets Gen_Uses_Imperfections,
// which the stepper and the filters read. It must therefore precede the first step.
void begin_mode(int* n) {
    setMouseCursor(6);
    Prepare_Lkom_Generation();
    *n = 0;
}

// Also reached after Escape or a passed limit, so the collectives found until then stay available
// and are counted.
void end_mode(int n) {
    setMouseCursor(0);
    N_GENERATED_LKOMS_EXIST = n;
}

// One pass over the combinations without a leading action. In mode 3 the combination factor is
// 1.0, so the leading value 0 passed on has no effect on the products.
void generate_plain() {
    int n;
    begin_mode(&n);
    for (int more = Next_Load_Case_Combination(1); more; more = Next_Load_Case_Combination(0)) {
        ++Gen_Combinations_Visited;
        // With -1 the coupling test covers the active load cases of all actions, not just those of
        // one leading action.
        if (Check_Imperfection_Count() && Check_Coupling_Groups(-1) && Check_State_Constraints())
            if (!try_combination(&n, 0)) break;
    }
    end_mode(n);
}

// An optional first pass uses the accompanying factors for all load cases; then each selected
// action gets a pass of its own with the leading factors. Here the last argument of
// try_combination is a flag, 0 or 1, and not the position of an action.
void generate_per_action() {
    int n;
    begin_mode(&n);
    bool go_on = true;
    if (Gen_All_Variable_Together == 1) {
        for (int more = Next_Load_Case_Combination(1); more && go_on;
             more = Next_Load_Case_Combination(0)) {
            ++Gen_Combinations_Visited;
            if (Check_Imperfection_Count() && Check_Coupling_Groups(-1) &&
                Check_State_Constraints())
                go_on = try_combination(&n, 0);
        }
    }
    for (int a = 0; go_on && a < Einwirkung_Items.count; ++a) {
        // Actions that are not selected get no pass as leading action, but their load cases are
        // still stepped in the passes of the others.
        if (!Einwirkung_Items.items[a].selected) continue;
        for (int more = Next_Load_Case_Combination(1); more && go_on;
             more = Next_Load_Case_Combination(0)) {
            ++Gen_Combinations_Visited;
            // Load cases of other actions with a type above 1 must be favourable in this pass, and
            // the coupling is compared just among those of action a and of type 1.
            if (Check_Imperfection_Count() && Check_State_Constraints() &&
                Check_Single_Leading_Action(a) && Check_Coupling_Groups(a))
                go_on = try_combination(&n, 1);
        }
    }
    end_mode(n);
}

// Steps through all combinations once for each possible leading action. Ten free load cases give
// 1024 combinations per action, so three leading actions mean 3072 steps before filtering. Equal
// collectives from different passes are removed by Keep_Generated_Lkom.
void generate_by_enumeration() {
    int n;
    begin_mode(&n);
    // Counts the selected actions that are not of type 1. If there are none, the passes below run
    // for every action in the list, so that loads of type 1 alone still give collectives.
    int v = 0;
    for (int a = 0; a < Einwirkung_Items.count; ++a)
        if (Einwirkung_Items.items[a].selected && Einwirkung_Items.items[a].type != 1) ++v;
    long long millions = 0, singles = 0;
    // An interval of 0 or less is taken as 1; otherwise the countdown would start at or below 0
    // and miss the test for 0.
    int poll = Gen_Key_Poll_Interval > 0 ? Gen_Key_Poll_Interval : 1;
    int until_poll = poll;
    bool go_on = true;
    for (int k = 0; go_on && k < Einwirkung_Items.count; ++k) {
        const EINWIRKUNG_ITEM& a = Einwirkung_Items.items[k];
        if (v > 0 && (a.type == 1 || !a.selected)) continue;
        for (int more = Next_Load_Case_Combination(1); more && go_on;
             more = Next_Load_Case_Combination(0)) {
            ++Gen_Combinations_Visited;
            // Steps are counted in millions, a bound on the length of the run that cannot overflow
            // the counters.
            if (++singles == 1000000) {
                singles = 0;
                if (++millions > 2000000000LL) go_on = false;
            }
            // The keyboard is looked at every few combinations: a look
            // pumps the window's events, which costs more than a step.
            if (--until_poll == 0) {
                until_poll = poll;
                // The break leaves the stepping at once and go_on ends the loop over the actions,
                // so no further collective is made after Escape.
                if (key_escape_waiting()) {
                    Gen_Interrupted = 1;
                    go_on = false;
                    break;
                }
            }
            if (Check_Imperfection_Count() && Check_Coupling_Groups(-1) &&
                Check_State_Constraints() && Check_Leading_Unfavourable(k))
                go_on = try_combination(&n, k);
        }
    }
    end_mode(n);
}

// Null when there is no usable row. With factors per action this includes a load case without an
// action; its factors then become 0 and it drops out of the collective.
const FACTOR_ROW* load_case_row(int index) {
    if (index < 0 || index >= N_Load_Case_Factors || index >= Lastfall_Items.count) return nullptr;
    if (Factors_Per_Action == 1) {
        const EINWIRKUNG_ITEM* a = Lastfall_Items.items[index].action;
        if (!a || a->index < 0 || a->index >= N_Action_Factors) return nullptr;
        return &Action_Factors[a->index];
    }
    return &Load_Case_Factors[index];
}

FACTOR_ROW* new_table(int n, const char* function) {
    return static_cast<FACTOR_ROW*>(alloc_cleared(sizeof(FACTOR_ROW) * size_t(n > 0 ? n : 0), function));
}

void clear_row(FACTOR_ROW& row) {
    row.valid = 0;
    row.lead = row.accompany = row.unfavourable = row.favourable = 0;
}

// Rows are matched by number and not by position, so a stored rule still fits after items were
// added or reordered. The first match counts; an item the rule does not know stays invalid with
// factors 0. The numbers must already be in the table.
void fill_from_rule(FACTOR_ROW* table, int n, const RULE_FACTOR_ROW* rows, int n_rows) {
    for (int i = 0; i < n; ++i) {
        clear_row(table[i]);
        for (int k = 0; k < n_rows; ++k)
            if (rows[k].number == table[i].number) {
                table[i].valid = rows[k].valid;
                table[i].lead = rows[k].lead;
                table[i].accompany = rows[k].accompany;
                table[i].unfavourable = rows[k].unfavourable;
                table[i].favourable = rows[k].favourable;
                break;
            }
    }
}

// The count is set only once the rows exist, so a null result goes with count 0. The rows belong
// to the caller; in a rule they are released by free_rule_rows.
RULE_FACTOR_ROW* rows_of_table(const FACTOR_ROW* table, int n, int* count) {
    *count = 0;
    if (n <= 0) return nullptr;
    auto* rows = static_cast<RULE_FACTOR_ROW*>(
        alloc_cleared(sizeof(RULE_FACTOR_ROW) * size_t(n), __func__));
    if (!rows) return nullptr;
    for (int i = 0; i < n; ++i)
        rows[i] = {table[i].number, table[i].valid, table[i].lead, table[i].accompany,
                   table[i].unfavourable, table[i].favourable};
    *count = n;
    return rows;
}

// The loop variable is a reference, so the array itself is cleared and a second call finds no
// stale pointers.
void free_coupling_lists() {
    for (COUPLING_MEMBER*& list : Coupling_Lists) {
        release(list);
        list = nullptr;
    }
}

} // namespace

// The record is static and must not be freed by the caller. Its collectives last until the next
// generation or Free_Generation_Tables.
NACHWEIS_RECORD* Auto_Lkom_Verification(void) {
    return &g_auto;
}

void Free_Generation_Tables(void) {
    release(Load_Case_Factors);
    release(Action_Factors);
    release(Imperfection_Factors);
    Load_Case_Factors = Action_Factors = Imperfection_Factors = nullptr;
    N_Load_Case_Factors = N_Action_Factors = N_Imperfection_Factors = 0;
    free_coupling_lists();
    // The loop relies on Free_Lastkollektiv_Record taking the record out of the list, which moves
    // lkom_first on until it is null. g_auto_ready stays set, so the next run reuses the record
    // with its name.
    if (g_auto_ready)
        while (g_auto.lkom_first)
            Free_Lastkollektiv_Record(g_auto.lkom_first);
    g_auto.n_lkom = 0;
    // Only the borrowed pointer is dropped; the definition belongs to the verification.
    g_auto.definition = nullptr;
    g_auto.kind = 0;
    // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
    for (std::vector<ALT_MEMBER>& m : g_members)
        std::vector<ALT_MEMBER>().swap(m);
    // The options and switches as at the start of the program.
    Automatic_Factors = Factors_Per_Action = 1;
    Design_Situation = Has_Special_Action = Has_Earthquake_Action = 0;
    Gen_Mode = 1;
    Gen_Limit_State = Gen_Combination = 0;
    Gen_Allow_No_Imperfection = Gen_Allow_Several_Imperfections = Gen_Imperfection_Signs = 0;
    Gen_Leading_Unfavourable = 0;
    Gen_All_Variable_Together = 1;
    Gen_Verification_Index = Gen_Uses_Imperfections = 0;
    N_GENERATED_LKOMS_EXIST = 0;
    N_Alt_Groups = 0;
    Gen_Combinations_Visited = 0;
    Gen_Limit_Reached = Gen_Interrupted = 0;
}

// ---- Rules -----------------------------------------------------------------------------

LKOM_GEN_RULE* Store_Generation_Rule(NACHWEIS_RECORD* v, LKOM_GEN_RULE* rule) {
    // Writes the present options, selection and factors into a rule. Without a rule a new one is
    // made and numbered after the highest of the verification; a given rule keeps its number and
    // name and has its contents replaced. Null means that memory ran out, and a rule created here
    // is then freed again.
    bool created = false;
    if (!rule) {
        rule = New_Generation_Rule(v);
        if (!rule) return nullptr;
        created = true;
        rule->number = 1 + Max_Rule_Number(v);
        char name[64];
        std::snprintf(name, sizeof name, "Generierungsvorschrift %d", rule->number);
        pad_name(rule->name, sizeof rule->name, name);
    } else {
        release(rule->entries);
        rule->entries = nullptr;
        rule->n_entries = 0;
    }
    // The sign tells whether the limit was passed: 3001 collectives with a limit of 3000 are
    // stored as -3001, while 3000 stay 3000.
    rule->n_generated = N_GENERATED_LKOMS_EXIST > MAX_GENERATED_LKOMS ? -N_GENERATED_LKOMS_EXIST
                                                                      : N_GENERATED_LKOMS_EXIST;
    rule->mode = Gen_Mode;
    rule->limit_state = Gen_Limit_State;
    rule->combination = Gen_Combination;
    rule->allow_no_imperfection = Gen_Allow_No_Imperfection;
    rule->allow_several_imperfections = Gen_Allow_Several_Imperfections;
    rule->leading_must_be_unfavourable = Gen_Leading_Unfavourable;
    rule->all_variable_together = Gen_All_Variable_Together;
    rule->imperfection_signs = Gen_Imperfection_Signs;
    rule->owner = v;
    int n = Einwirkung_Items.count + Lastfall_Items.count + Imperfektion_Items.count;
    if (n > 0) {
        auto* entries =
            static_cast<LKOM_RULE_ENTRY*>(alloc_cleared(sizeof(LKOM_RULE_ENTRY) * size_t(n), __func__));
        if (!entries) {
            if (created) Free_Generation_Rule(rule);
            return nullptr;
        }
        // Looks up the coupling group of a list item and returns it counted from 1, with 0 for
        // none. Should an item be in several groups, the first is stored.
        auto coupling_of = [](int kind, int index) {
            for (int k = 0; k < N_COUPLING_GROUPS; ++k)
                for (const COUPLING_MEMBER* m = Coupling_Lists[k]; m && m->kind; ++m)
                    if (m->kind == kind && m->index == index) return k + 1;
            return 0;
        };
        // Entries hold kind, number and two values: for actions (1) the selection, for load cases
        // (2) and imperfections (3) the constraint and the coupling group. Numbers are stored
        // instead of positions so that Apply_Generation_Rule can find the items again in a changed
        // list.
        int e = 0;
        for (int i = 0; i < Einwirkung_Items.count; ++i)
            entries[e++] = {1, Einwirkung_Items.items[i].number, Einwirkung_Items.items[i].selected, 0};
        for (int i = 0; i < Lastfall_Items.count; ++i)
            entries[e++] = {2, Lastfall_Items.items[i].number, Lastfall_Items.items[i].constraint,
                            coupling_of(2, i)};
        for (int i = 0; i < Imperfektion_Items.count; ++i)
            entries[e++] = {3, Imperfektion_Items.items[i].number,
                            Imperfektion_Items.items[i].constraint, coupling_of(3, i)};
        rule->entries = entries;
        rule->n_entries = n;
    }
    Store_Rule_Factor_Rows(rule);
    // Counted only after the entries are stored, and not when an existing rule is replaced.
    if (created && v) ++v->n_rules;
    return rule;
}

// Puts the selection lists into their default state and then lays the rule over it, so items the
// rule does not name keep the defaults. With a null rule just the defaults are set and the options
// stay as they are. The lists must be built beforehand.
void Apply_Generation_Rule(LKOM_GEN_RULE* rule) {
    free_coupling_lists();
    // Each list has room for all load cases and imperfections, plus one cleared entry as its end:
    // four load cases and two imperfections give 7 entries.
    int members = Lastfall_Items.count + Imperfektion_Items.count + 1;
    for (COUPLING_MEMBER*& list : Coupling_Lists)
        list = static_cast<COUPLING_MEMBER*>(
            alloc_cleared(sizeof(COUPLING_MEMBER) * size_t(members), __func__));
    // 3 means free: the filters demand a state only for 1 (favourable) and 2 (unfavourable, or
    // active for an imperfection).
    for (int& c : Coupling_Constraint)
        c = 3;
    for (int i = 0; i < Einwirkung_Items.count; ++i) {
        EINWIRKUNG_ITEM& a = Einwirkung_Items.items[i];
        // By default the actions of types 2 and 4 are selected.
        a.selected = a.type == 2 || a.type == 4;
    }
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        Lastfall_Items.items[i].coupling = 0;
        Lastfall_Items.items[i].constraint = 3;
    }
    for (int i = 0; i < Imperfektion_Items.count; ++i) {
        Imperfektion_Items.items[i].coupling = 0;
        Imperfektion_Items.items[i].constraint = 3;
    }
    if (rule) {
        for (int k = 0; k < rule->n_entries; ++k) {
            const LKOM_RULE_ENTRY& e = rule->entries[k];
            if (e.kind == 1) {
                // A number that is no longer in the list is passed over.
                if (EINWIRKUNG_ITEM* a = Find_Einwirkung_Item(e.number)) a->selected = e.value1;
            } else if (e.kind == 2) {
                if (LASTFALL_ITEM* lc = Find_Lastfall_Item(e.number)) {
                    lc->constraint = e.value1;
                    lc->coupling = e.value2;
                }
            } else if (e.kind == 3) {
                if (IMPERFEKTION_ITEM* im = Find_Imperfektion_Item(e.number)) {
                    im->constraint = e.value1;
                    im->coupling = e.value2;
                }
            }
        }
    }
    // Next free place in each list. The lists are filled from the items, load cases before
    // imperfections, and a coupling number out of range is ignored.
    int fill[N_COUPLING_GROUPS] = {};
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        int k = Lastfall_Items.items[i].coupling;
        if (k < 1 || k > N_COUPLING_GROUPS || !Coupling_Lists[k - 1]) continue;
        Coupling_Lists[k - 1][fill[k - 1]++] = {2, i};
        // The group takes over the constraint of its members; if they differ, the last one entered
        // counts.
        Coupling_Constraint[k - 1] = Lastfall_Items.items[i].constraint;
    }
    for (int i = 0; i < Imperfektion_Items.count; ++i) {
        int k = Imperfektion_Items.items[i].coupling;
        if (k < 1 || k > N_COUPLING_GROUPS || !Coupling_Lists[k - 1]) continue;
        Coupling_Lists[k - 1][fill[k - 1]++] = {3, i};
        Coupling_Constraint[k - 1] = Imperfektion_Items.items[i].constraint;
    }
    if (rule) {
        // A rule without an owner refers to the first verification.
        Gen_Verification_Index = rule->owner ? Index_of_Nachweis_Record(rule->owner) : 0;
        Gen_Mode = rule->mode;
        Gen_Limit_State = rule->limit_state;
        Gen_Combination = rule->combination;
        Gen_Allow_No_Imperfection = rule->allow_no_imperfection;
        Gen_Allow_Several_Imperfections = rule->allow_several_imperfections;
        Gen_Leading_Unfavourable = rule->leading_must_be_unfavourable;
        Gen_All_Variable_Together = rule->all_variable_together;
        Gen_Imperfection_Signs = rule->imperfection_signs;
    }
}

// Makes empty tables to match the present selection lists: numbers and names are filled in, all
// rows are invalid. Restore_Rule_Factor_Rows or Compute_Automatic_Factors supplies the values, so
// this must run before them and again whenever the lists change.
void Build_Factor_Tables(void) {
    release(Load_Case_Factors);
    release(Action_Factors);
    release(Imperfection_Factors);
    Load_Case_Factors = new_table(Lastfall_Items.count, __func__);
    N_Load_Case_Factors = Load_Case_Factors ? Lastfall_Items.count : 0;
    Action_Factors = new_table(Einwirkung_Items.count, __func__);
    N_Action_Factors = Action_Factors ? Einwirkung_Items.count : 0;
    Imperfection_Factors = new_table(Imperfektion_Items.count, __func__);
    N_Imperfection_Factors = Imperfection_Factors ? Imperfektion_Items.count : 0;
    for (int i = 0; i < N_Load_Case_Factors; ++i) {
        Load_Case_Factors[i].number = Lastfall_Items.items[i].number;
        // Copies a fixed 31 bytes, so both text fields must be at least that long.
        std::memcpy(Load_Case_Factors[i].name, Lastfall_Items.items[i].text, 31);
    }
    Has_Special_Action = Has_Earthquake_Action = 0;
    for (int i = 0; i < N_Action_Factors; ++i) {
        Action_Factors[i].number = Einwirkung_Items.items[i].number;
        std::memcpy(Action_Factors[i].name, Einwirkung_Items.items[i].text, 31);
    }
    // Goes over the list and not the table, so the two flags are right even if the table could not
    // be allocated.
    for (int i = 0; i < Einwirkung_Items.count; ++i) {
        if (Einwirkung_Items.items[i].type == 99) Has_Special_Action = 1;
        if (Einwirkung_Items.items[i].type == 100) Has_Earthquake_Action = 1;
    }
    for (int i = 0; i < N_Imperfection_Factors; ++i) {
        Imperfection_Factors[i].number = Imperfektion_Items.items[i].number;
        std::memcpy(Imperfection_Factors[i].name, Imperfektion_Items.items[i].text, 31);
    }
}

// Needs the tables and the two action flags from Build_Factor_Tables. For automatic factors the
// options from Apply_Generation_Rule must be set as well, since the values are computed from them.
void Restore_Rule_Factor_Rows(LKOM_GEN_RULE* rule) {
    if (!rule) return;
    Automatic_Factors = rule->automatic;
    // One field of the rule serves two purposes: the design situation for automatic factors,
    // otherwise the switch for factors per action.
    if (Automatic_Factors == 1) {
        Factors_Per_Action = 1;
        Design_Situation = rule->situation_or_per_action;
    } else {
        Factors_Per_Action = rule->situation_or_per_action;
        Design_Situation = 0;
    }
    // The list may have lost its action of type 99 or 100 since the rule was stored; situation 0
    // is then used.
    if ((Design_Situation == 1 && !Has_Special_Action) ||
        (Design_Situation == 2 && !Has_Earthquake_Action))
        Design_Situation = 0;
    if (Automatic_Factors == 1) {
        Compute_Automatic_Factors();
        return;
    }
    fill_from_rule(Load_Case_Factors, N_Load_Case_Factors, rule->load_case_rows,
                   rule->n_load_case_rows);
    fill_from_rule(Action_Factors, N_Action_Factors, rule->action_rows, rule->n_action_rows);
    fill_from_rule(Imperfection_Factors, N_Imperfection_Factors, rule->imperfection_rows,
                   rule->n_imperfection_rows);
}

void Store_Rule_Factor_Rows(LKOM_GEN_RULE* rule) {
    if (!rule) return;
    free_rule_rows(rule);
    rule->automatic = Automatic_Factors;
    rule->situation_or_per_action = Automatic_Factors == 1 ? Design_Situation : Factors_Per_Action;
    // Automatic factors are computed again on restoring, so the rule keeps no rows for them.
    if (Automatic_Factors == 1) return;
    rule->load_case_rows = rows_of_table(Load_Case_Factors, N_Load_Case_Factors, &rule->n_load_case_rows);
    rule->action_rows = rows_of_table(Action_Factors, N_Action_Factors, &rule->n_action_rows);
    rule->imperfection_rows =
        rows_of_table(Imperfection_Factors, N_Imperfection_Factors, &rule->n_imperfection_rows);
}

// Computes the factors of the actions for the current verification and copies them to the load
// cases. The selection flags of the actions are changed for the duration of the calculation and
// put back afterwards.
void Compute_Automatic_Factors(void) {
    NACHWEIS_RECORD* v = current_verification();
    int standard = standard_code(Gen_Mode);
    // The options 0, 1, 2 become the codes 1, 2, 4; the combination is converted likewise.
    int limit_state = Gen_Limit_State == 0 ? 1 : 2 * Gen_Limit_State;
    int combination = Gen_Combination == 0 ? 1 : 2 * Gen_Combination;
    int variant = Gen_Combination;
    // Extra multiplier for the unfavourable and favourable factors. It differs from 1.0 only in
    // mode 3, where it comes from the definition.
    double x = 1.0;
    if (standard == 8 && v && v->definition) x = v->definition->factor;
    int type_code = v ? v->kind : 0;
    bool drop_special = type_code == 71 || type_code == 72 || type_code == 81 || type_code == 82 ||
                        type_code == 124;
    for (int i = 0; i < N_Action_Factors && i < Einwirkung_Items.count; ++i) {
        EINWIRKUNG_ITEM& a = Einwirkung_Items.items[i];
        // The row's valid field holds the user's selection until it is restored below.
        Action_Factors[i].valid = a.selected;
        // Types below 99 take part in any case, 99 only in design situation 1, 100 only in
        // situation 2 and higher types not at all. In situation 1, an action of type 2 and one of
        // type 99 are chosen, one of type 100 is not.
        int chosen = a.type < 99                          ? 1
                     : a.type == 99                       ? Design_Situation == 1
                     : a.type == 100 ? Design_Situation == 2 : 0;
        if (drop_special && a.type >= 99) chosen = 0;
        a.selected = chosen;
    }
    int n = 0;
    FACTOR_RECORD* records = nullptr;
    if (v) {
        // The previous setting is put back instead of 0, so a caller that had already suppressed
        // the messages keeps them suppressed.
        int suppressed = Suppress_Situation_Messages;
        Suppress_Situation_Messages = 1;
        records = Compute_Situation_Factors(v, &n, standard, 0, limit_state, combination, variant);
        Suppress_Situation_Messages = suppressed;
    }
    // For kinds with imperfections, actions of type 4 take their unfavourable factor from a
    // separate table, or 1.5 if that table is not found. This must happen before the records are
    // copied into the rows.
    if (standard == 1 && limit_state == 1 && Design_Situation == 0 && kind_uses_imperfections(v)) {
        const double* nonlin = Nachweis_Val_Table("DIN1045_gamma_sup1_nonlin_norm:");
        double value = nonlin ? nonlin[3] : 1.5;
        for (int r = 0; r < n; ++r) {
            const EINWIRKUNG_ITEM* a = Find_Einwirkung_Item(records[r].number);
            if (a && a->type == 4) records[r].unfavourable = value;
        }
    }
    for (int i = 0; i < N_Action_Factors && i < Einwirkung_Items.count; ++i) {
        FACTOR_ROW& row = Action_Factors[i];
        // The selection must be read back before clear_row, which overwrites the field it was kept
        // in.
        Einwirkung_Items.items[i].selected = row.valid;
        clear_row(row);
        for (int r = 0; r < n; ++r)
            if (records[r].number == row.number) {
                row.valid = 1;
                row.lead = records[r].lead;
                row.accompany = records[r].accompany;
                // Only these two factors are scaled by x; lead and accompany are taken as
                // computed.
                row.unfavourable = records[r].unfavourable * x;
                row.favourable = records[r].favourable * x;
                break;
            }
    }
    Free_Factor_Records(records);
    for (int i = 0; i < N_Load_Case_Factors; ++i) {
        FACTOR_ROW& row = Load_Case_Factors[i];
        clear_row(row);
        const EINWIRKUNG_ITEM* a = Lastfall_Items.items[i].action;
        // A load case without an action stays invalid and therefore contributes nothing.
        if (!a || a->index < 0 || a->index >= N_Action_Factors) continue;
        const FACTOR_ROW& from = Action_Factors[a->index];
        row.valid = from.valid;
        row.lead = from.lead;
        row.accompany = from.accompany;
        row.unfavourable = from.unfavourable;
        row.favourable = from.favourable;
    }
    Factors_Per_Action = 1;
    // Imperfections act with the factor 1.0; their direction comes from the sign set by the
    // stepper.
    for (int i = 0; i < N_Imperfection_Factors; ++i) {
        FACTOR_ROW& row = Imperfection_Factors[i];
        row.valid = 1;
        row.lead = row.accompany = row.unfavourable = row.favourable = 1.0;
    }
}

// All four results are set in any case: without a valid row they are 0, which makes the product 0
// and keeps the load case out of the collective.
void Get_Load_Case_Factors(int index, double* lead, double* accompany, double* unfavourable,
                           double* favourable) {
    *lead = *accompany = *unfavourable = *favourable = 0;
    const FACTOR_ROW* row = load_case_row(index);
    if (!row || !row->valid) return;
    *lead = row->lead;
    *accompany = row->accompany;
    *unfavourable = row->unfavourable;
    *favourable = row->favourable;
}

// ---- Generation ------------------------------------------------------------------------

void Do_Generate_Lkoms(void) {
    // Runs the procedure of the chosen mode. The factor tables must be ready and the rule applied.
    // The result stays in the automatic record, with its count in N_GENERATED_LKOMS_EXIST.
    Use_RBTree = 1;
    RBTreeDestroy(LKOM_RBTree);
    LKOM_RBTree =
        Gen_No_RBTree ? nullptr : RBTreeCreate(Compare_Generated_Lkoms, nullptr, nullptr, 0);
    // Without a tree, by choice or for lack of memory, Keep_Generated_Lkom compares with each
    // collective instead: the result is found more slowly but by the same comparison.
    if (!LKOM_RBTree) Use_RBTree = 0;
    Gen_Combinations_Visited = 0;
    Gen_Limit_Reached = 0;
    Gen_Interrupted = 0;
    int allow_none = Gen_Allow_No_Imperfection;
    // With an empty list no imperfection can ever be active, and a kind that uses them would have
    // all combinations rejected. The option is therefore raised for this run and restored after
    // it.
    if (Imperfektion_Items.count == 0) Gen_Allow_No_Imperfection = 1;
    switch (Gen_Mode) {
    case 2:
        generate_per_action();
        break;
    case 3:
        generate_plain();
        break;
    default:
        generate_by_enumeration();
        break;
    }
    Gen_Allow_No_Imperfection = allow_none;
    // The user's selection is lost here. Callers that still need it use
    // Generate_Lkoms_Keeping_Selection.
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        Einwirkung_Items.items[i].selected = 1;
    // Each kept collective should have one node; a difference shows, for example, that an
    // insertion failed without a duplicate.
    if (LKOM_RBTree && LKOM_RBTree->n_nodes != N_GENERATED_LKOMS_EXIST) {
        std::printf("Do_Generate_Lkoms: LKOM_RBTree->n_nodes [%d] != N_GENERATED_LKOMS_EXIST [%d]\n",
                    LKOM_RBTree->n_nodes, N_GENERATED_LKOMS_EXIST);
        std::fflush(stdout);
    }
    RBTreeDestroy(LKOM_RBTree);
    LKOM_RBTree = nullptr;
}

// The flags are restored by position, which holds because the generation does not change the list
// of actions.
void Generate_Lkoms_Keeping_Selection(void) {
    // Every flag is kept: the rule stored afterwards must name the actions
    // that were chosen, however many there are.
    std::vector<int32_t> saved(size_t(Einwirkung_Items.count));
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        saved[size_t(i)] = Einwirkung_Items.items[i].selected;
    Do_Generate_Lkoms();
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        Einwirkung_Items.items[i].selected = saved[size_t(i)];
}

void Prepare_Lkom_Generation(void) {
    if (!g_auto_ready) {
        // On first use the record is cleared and named. Later calls keep it and free just its
        // collectives, so pointers to the record stay valid while pointers to collectives do not.
        std::memset(static_cast<void*>(&g_auto), 0, sizeof g_auto);
        std::snprintf(g_auto.name, sizeof g_auto.name, "%s", "<automatisch generiert>");
        g_auto_ready = true;
    } else {
        while (g_auto.lkom_first)
            Free_Lastkollektiv_Record(g_auto.lkom_first);
        g_auto.n_lkom = 0;
    }
    NACHWEIS_RECORD* v = current_verification();
    g_auto.definition = v ? v->definition : nullptr;
    g_auto.kind = v ? v->kind : 0;
    // Decides whether the stepper goes on to the imperfections and whether the filters look at
    // them.
    Gen_Uses_Imperfections = kind_uses_imperfections(v) ? 1 : 0;
}

// ---- Stepper ---------------------------------------------------------------------------

void Disable_Load_Cases_Of_Inactive_Folders(void) {
    // Negates the state of load cases that lie, at any depth, in an inactive alternative folder: 1
    // becomes -1, and 0 stays 0. The break after the first such folder matters, since a second
    // negation would switch the load case on again. For the same reason callers must first make
    // the states non-negative.
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        for (const ORDNER_ITEM* o = lc.folder; o; o = o->parent)
            if (o->group != 0 && o->state == 0) {
                lc.state = -lc.state;
                break;
            }
    }
}

// A counter with several wheels: load case states turn fastest, then the alternative groups, the
// signs and finally the set of active imperfections. For a load case 1 is favourable, 2
// unfavourable, 0 an inactive alternative, and negative means disabled by a folder. Call it with 1
// to set up the first combination and then with 0 until it returns 0.
int Next_Load_Case_Combination(int first) {
    LASTFALL_ITEM* cases = Lastfall_Items.items;
    const int n_cases = Lastfall_Items.count;
    if (first) {
        N_Alt_Groups = Alt_Group_Count < MAX_ALT_GROUPS ? Alt_Group_Count : MAX_ALT_GROUPS;
        if (N_Alt_Groups < 0) N_Alt_Groups = 0;
        for (int i = 0; i < Imperfektion_Items.count; ++i) {
            Imperfektion_Items.items[i].state = 1;
            Imperfektion_Items.items[i].sign = 1;
        }
        reset_states();
        return 1;
    }
    // 1. The base-2 counter over the taking-part load cases.
    for (int i = 0; i < n_cases; ++i) {
        // The first load case turns fastest: 1,1,1 is followed by 2,1,1, then 1,2,1, 2,2,1 and
        // 1,1,2, eight combinations in all. States of 0 or below are skipped and do not count as a
        // place.
        int s = cases[i].state;
        if (s == 1) {
            cases[i].state = 2;
            return 1;
        }
        if (s == 2) cases[i].state = 1;
    }
    // 2. Wrapped: every load case with a state back to favourable.
    for (int i = 0; i < n_cases; ++i)
        if (cases[i].state != 0) cases[i].state = 1;
    // 3. The next member of the first group not at its last one.
    for (int g = 1; g <= N_Alt_Groups; ++g) {
        // A carry as between digits: a group at its last member returns to the first and the next
        // group advances. Groups of two and three members give 6 choices, each with a full run of
        // the load case counter.
        if (Alt_Count[g] == 0) continue;
        if (Alt_Position[g] < Alt_Count[g]) {
            const std::vector<ALT_MEMBER>& m = g_members[g];
            // The position is 1-based and the vector 0-based, so the active member is at position
            // - 1 and its successor at position.
            set_state_of_member(m[size_t(Alt_Position[g] - 1)], 0);
            set_state_of_member(m[size_t(Alt_Position[g])], 1);
            ++Alt_Position[g];
            // The folder states have just changed and step 2 has made the negated load cases
            // positive, so the disabling is worked out anew.
            Disable_Load_Cases_Of_Inactive_Folders();
            return 1;
        }
        reset_group(g);
    }
    // 4. All groups wrapped.
    Disable_Load_Cases_Of_Inactive_Folders();
    // Kinds without imperfections end here, after one run over load cases and groups.
    if (!Gen_Uses_Imperfections) return 0;
    IMPERFEKTION_ITEM* imps = Imperfektion_Items.items;
    const int n_imps = Imperfektion_Items.count;
    // 5. The signs of the active imperfections.
    if (Gen_Imperfection_Signs == 1) {
        for (int i = 0; i < n_imps; ++i) {
            // Signs count like the states, but over active imperfections only. Two active ones go
            // through +,+ then -,+ then +,- then -,-. Each pattern restarts load cases and groups
            // from their first combination.
            if (imps[i].state != 2) continue;
            if (imps[i].sign == 1) {
                imps[i].sign = -1;
                reset_states();
                return 1;
            }
            imps[i].sign = 1;
        }
        // The next set of imperfections starts with positive signs.
        for (int i = 0; i < n_imps; ++i)
            imps[i].sign = 1;
    }
    // 6. The base-2 counter over the imperfections.
    for (int i = 0; i < n_imps; ++i) {
        // Turns on the first inactive imperfection and switches off those before it: 1,1 then 2,1
        // then 1,2 then 2,2. Two imperfections with signs give 1 + 2 + 2 + 4 = 9 runs over the
        // load cases.
        if (imps[i].state == 1) {
            imps[i].state = 2;
            imps[i].sign = 1;
            for (int k = 0; k < i; ++k)
                imps[k].state = 1;
            reset_states();
            return 1;
        }
    }
    return 0;
}

// ---- Filters ---------------------------------------------------------------------------

int Check_State_Constraints(void) {
    const LASTFALL_ITEM* cases = Lastfall_Items.items;
    for (int i = 0, n = Lastfall_Items.count; i < n; ++i) {
        int c = cases[i].constraint;
        // Only load cases that take part are tested, so a constraint on an inactive alternative
        // does not reject the combination.
        if (cases[i].state > 0 && (c == 1 || c == 2) && cases[i].state != c) return 0;
    }
    // Imperfections are stepped only for kinds that use them; for other
    // kinds their constraints cannot be met and do not apply.
    if (Gen_Uses_Imperfections)
        for (int i = 0; i < Imperfektion_Items.count; ++i) {
            int c = Imperfektion_Items.items[i].constraint;
            if ((c == 1 || c == 2) && Imperfektion_Items.items[i].state != c) return 0;
        }
    return 1;
}

// Members of a coupling group must share the same state. With leading at 0 or above, just the load
// cases of that action and of type 1 are compared, and those without an action are left out; -1
// compares all that take part.
int Check_Coupling_Groups(int leading) {
    for (const COUPLING_MEMBER* list : Coupling_Lists) {
        if (!list) continue;
        int shared = 0;
        for (const COUPLING_MEMBER* m = list; m->kind; ++m) {
            int state;
            if (m->kind == 2) {
                const LASTFALL_ITEM& lc = Lastfall_Items.items[m->index];
                if (lc.state <= 0) continue;
                if (leading >= 0 &&
                    !(lc.action && (lc.action->index == leading || lc.action->type == 1)))
                    continue;
                state = lc.state;
            } else {
                if (!Gen_Uses_Imperfections) continue;
                state = Imperfektion_Items.items[m->index].state;
            }
            // 0 means that no member has been seen yet, which is unambiguous because the states
            // reaching this line are 1 or 2. For 2, 2, 1 the third member rejects the combination.
            if (!shared)
                shared = state;
            else if (state != shared)
                return 0;
        }
    }
    return 1;
}

int Check_Imperfection_Count(void) {
    if (!Gen_Uses_Imperfections) return 1;
    int active = 0;
    // Counts the imperfections that would enter the collective, by the same test for a valid row
    // as in Create_Auto_Lastkollektiv.
    for (int i = 0; i < Imperfektion_Items.count; ++i)
        if (Imperfektion_Items.items[i].state == 2 && i < N_Imperfection_Factors &&
            Imperfection_Factors[i].valid)
            ++active;
    if (active == 0 && Gen_Allow_No_Imperfection == 0) return 0;
    if (active > 1 && Gen_Allow_Several_Imperfections == 0) return 0;
    return 1;
}

// Rejects a combination in which another action with a type above 1 has an unfavourable load case.
// Load cases of type 1 or without an action may be unfavourable.
int Check_Single_Leading_Action(int a) {
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        if (lc.state == 2 && lc.action && lc.action->index != a && lc.action->type > 1) return 0;
    }
    return 1;
}

int Check_Leading_Unfavourable(int a) {
    // Unless the option is 1, combinations in which the leading action has only favourable load
    // cases pass too.
    if (Gen_Leading_Unfavourable != 1) return 1;
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        if (lc.state == 2 && lc.action && lc.action->index == a) return 1;
    }
    return 0;
}

// ---- Collectives -----------------------------------------------------------------------

LKOM_RECORD* Create_Auto_Lastkollektiv(int n, int leading) {
    // Makes a collective from the present states and appends it to the automatic record. Null
    // means lack of memory and ends the generation; a collective without elements is returned
    // normally and is dropped by Keep_Generated_Lkom.
    if (!g_auto_ready) Prepare_Lkom_Generation();
    LKOM_RECORD* l = New_Lastkollektiv_Record(&g_auto);
    if (!l) return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "Lastkollektiv Auto #%d", n);
    pad_name(l->name, sizeof l->name, name);
    l->number = n;
    const NACHWEIS_DEFINITION* d = g_auto.definition;
    l->settings[0] = standard_code(Gen_Mode);
    l->settings[1] = Gen_Limit_State == 0 ? 1 : 2 * Gen_Limit_State;
    l->settings[2] = Gen_Combination == 0 ? 1 : 2 * Gen_Combination;
    l->settings[3] = Gen_Combination;
    l->settings[4] = d ? d->values[10] : 0;
    l->settings[5] = d ? d->values[6] : 0;
    l->settings[6] = d ? d->values[8] : 0;
    // Depends on the mode: the position of the leading action when enumerating, the flag 0 or 1
    // per action, and 0 in the plain procedure.
    l->settings[7] = leading;
    ++g_auto.n_lkom;
    // A load case disabled by an inactive alternative folder (negative
    // state) takes no part: it must not act beside its alternative.
    int candidates = 0;
    // An upper bound for the allocation; load cases with a product of 0 and imperfections without
    // a valid row are left out later.
    for (int i = 0; i < Lastfall_Items.count; ++i)
        if (Lastfall_Items.items[i].state > 0) ++candidates;
    if (Gen_Uses_Imperfections)
        for (int i = 0; i < Imperfektion_Items.count; ++i)
            if (Imperfektion_Items.items[i].state == 2) ++candidates;
    if (candidates == 0) return l;
    auto* elements = static_cast<LKOM_ELEMENT*>(
        alloc_cleared(sizeof(LKOM_ELEMENT) * size_t(candidates), __func__));
    if (!elements) {
        Free_Lastkollektiv_Record(l);
        return nullptr;
    }
    int kept = 0;
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        const LASTFALL_ITEM& lc = Lastfall_Items.items[i];
        if (lc.state <= 0) continue;
        double lead, accompany, unfavourable, favourable;
        Get_Load_Case_Factors(i, &lead, &accompany, &unfavourable, &favourable);
        double gamma = lc.state == 2 ? unfavourable : favourable;
        double factor;
        switch (Gen_Mode) {
        case 2:
            factor = leading != 0 ? lead : accompany;
            break;
        case 3:
            factor = 1.0;
            break;
        default:
            // With lead 1.0, accompany 0.7 and an unfavourable factor of 1.5, a load case of the
            // leading action gets 1.5 and one of another action 0.7 * 1.5 = 1.05.
            factor = lc.action && lc.action->index == leading ? lead : accompany;
            break;
        }
        double product = factor * gamma;
        // Leaving out loads without effect also makes combinations equal that differ only in them,
        // so the comparison can drop the repeats.
        if (product == 0) continue;
        elements[kept++] = {lc.number, 0, factor, gamma, product};
    }
    if (Gen_Uses_Imperfections)
        for (int i = 0; i < Imperfektion_Items.count; ++i) {
            const IMPERFEKTION_ITEM& im = Imperfektion_Items.items[i];
            if (im.state != 2 || i >= N_Imperfection_Factors || !Imperfection_Factors[i].valid)
                continue;
            double g = im.sign * Imperfection_Factors[i].unfavourable;
            // The negative number keeps an imperfection apart from a load case with the same
            // number. With sign -1 and factor 1.0 the product is -1.0, so the two directions give
            // distinct collectives.
            elements[kept++] = {-im.number, 0, 1.0, g, g};
        }
    if (kept == 0) {
        // The array does not belong to the collective yet, so it has to be released here; past
        // this point freeing the collective takes care of it.
        release(elements);
        return l;
    }
    l->elements = elements;
    l->n_elements = kept;
    return l;
}

// Judges the last collective of the record, so it must be called right after
// Create_Auto_Lastkollektiv. Returns 0 when the collective was empty or a repeat and has been
// freed; pointers to it are then invalid.
int Keep_Generated_Lkom(void) {
    LKOM_RECORD* l = g_auto.lkom_last;
    if (!l) return 0;
    if (l->n_elements == 0) {
        Free_Lastkollektiv_Record(l);
        return 0;
    }
    if (Use_RBTree == 1) {
        int duplicate = 0;
        // Only a reported duplicate is dropped. If the insertion fails for another reason, the
        // collective is kept, so that no distinct one is lost.
        if (!RBTreeInsert(LKOM_RBTree, l, nullptr, &duplicate) && duplicate) {
            Free_Lastkollektiv_Record(l);
            return 0;
        }
        return 1;
    }
    // The search stops before the new collective itself, which is already in the list.
    for (LKOM_RECORD* p = g_auto.lkom_first; p && p != l; p = p->next)
        if (Compare_Generated_Lkoms(p, l) == 0) {
            Free_Lastkollektiv_Record(l);
            return 0;
        }
    return 1;
}

// Orders by number of elements, then by element numbers, then by products. Comparing place by
// place works because the elements are entered in list order. Factor and gamma are not looked at
// separately: 1.0 * 1.5 and 0.5 * 3.0 are the same collective.
int Compare_Generated_Lkoms(const void* pa, const void* pb) {
    const auto* a = static_cast<const LKOM_RECORD*>(pa);
    const auto* b = static_cast<const LKOM_RECORD*>(pb);
    if (a->n_elements != b->n_elements) return a->n_elements - b->n_elements;
    for (int i = 0; i < a->n_elements; ++i)
        if (a->elements[i].number != b->elements[i].number)
            return a->elements[i].number - b->elements[i].number;
    for (int i = 0; i < a->n_elements; ++i) {
        // Products within 0.001 count as equal, so 1.3500 and 1.3505 do not make two collectives.
        double d = a->elements[i].product - b->elements[i].product;
        if (d < -0.001) return -1;
        if (d > 0.001) return 1;
    }
    return 0;
}
