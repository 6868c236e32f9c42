// Selection rules: clicks against the maximum, whole groups, clearing and
// removing duplicate selections, and the named-cut positions.
#include "kraftwahl.h"

#include <plat/text.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps the row selection of the tree under g_kw, where cuts hold groups, groups hold subgroups
// and subgroups hold rows. Each row has its own flag, and g_kw.selected_count and
// g_kw.last_selected must stay in step with those flags. A negative maximum means no limit. Named
// cuts are linked both ways, from the cut's identified_as and from the g_kw.named table.
const char* const KW_MAXIMUM_MESSAGE[3] = {
    CP850("maximal mögliche Anzahl von"), CP850("Schnittgrößenkombinationen"), CP850("ausgewählt")};

namespace {

template <class F> void for_each_row(F f) {
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (FORCE_ROW* row = sub->rows; row; row = row->next)
                    f(cut, row);
}

bool is_results_group(const SELECT_GROUP* group) {
    return group && std::strcmp(group->name, "Lastfallergebnisse") == 0;
}

// Counts only real changes, so marking a row twice is harmless. Selecting here leaves
// last_selected alone; only a click sets it.
void mark(FORCE_ROW* row, bool select) {
    if (select && !row->selected) {
        row->selected = 1;
        ++g_kw.selected_count;
    } else if (!select && row->selected) {
        row->selected = 0;
        --g_kw.selected_count;
        if (g_kw.last_selected == row) g_kw.last_selected = nullptr;
    }
}

// Selects or deselects a subgroup's rows, selecting only up to the maximum.
void mark_subgroup(SELECT_SUBGROUP* sub, bool select) {
    for (FORCE_ROW* row = sub->rows; row; row = row->next) {
        // Checked before each row, so a group may end up partly selected: with maximum 3 and two
        // rows selected, one more is taken.
        if (select && g_kw.args.maximum >= 0 && g_kw.selected_count >= g_kw.args.maximum) return;
        mark(row, select);
    }
}

bool duplicate(const FORCE_ROW* a, const FORCE_ROW* b) {
    // Only components whose mask bit is set count: mask 5 compares components 0 and 2, and mask 0
    // makes any two rows equal. The negated comparison treats NaN as different.
    for (int c = 0; c < KW_COMPONENTS; ++c)
        if ((g_kw.args.mask & (1 << c)) && !(std::fabs(static_cast<double>(a->forces[c]) -
                                                       static_cast<double>(b->forces[c])) < 0.01))
            return false;
    return true;
}

} // namespace

int Cut_Qualifies(const SELECT_CUT* cut) {
    return cut && (g_kw.args.object_kind == 2 || (cut->material_bit & g_kw.args.material_mask)) ? 1
                                                                                                : 0;
}

int Cut_Is_Listed(const SELECT_CUT* cut) {
    return cut && (g_kw.args.named_count == 0 || cut->identified_as > 0) ? 1 : 0;
}

int Row_Is_Selectable(const SELECT_GROUP* group, const SELECT_SUBGROUP* subgroup) {
    if (g_kw.args.no_load_cases && is_results_group(group)) return 0;
    if (g_kw.args.no_summaries && subgroup && subgroup->kind == KW_SUB_SUMMARY) return 0;
    return 1;
}

int Group_Buttons_Shown(const SELECT_GROUP* group, const SELECT_SUBGROUP* subgroup) {
    if (g_kw.args.maximum >= 0 && g_kw.args.maximum <= 1) return 0;
    return Row_Is_Selectable(group, subgroup);
}

int Click_Row(FORCE_ROW* row) {
    if (!row) return 0;
    // -1 never equals the count, so the test below then refuses nothing.
    int maximum = g_kw.args.maximum;
    // With room for one row a click moves the selection.
    if (g_kw.selected_count == 1 && maximum == 1 && g_kw.last_selected) {
        // Clicking the one selected row clears it here and selects it again below, so at maximum 1
        // it stays selected.
        g_kw.last_selected->selected = 0;
        g_kw.selected_count = 0;
        g_kw.last_selected = nullptr;
    }
    if (g_kw.selected_count != maximum || row->selected) {
        row->selected = !row->selected;
        g_kw.selected_count += row->selected ? 1 : -1;
        g_kw.last_selected = row->selected ? row : nullptr;
        return 1;
    }
    return 0;
}

void Select_Group_Rows(int32_t value) {
    // The sign carries the action, the magnitude the sequence number of a group or of a single
    // subgroup.
    int32_t n = std::abs(value);
    bool select = value > 0;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                if (group->sequence == n || sub->sequence == n) mark_subgroup(sub, select);
}

void Deselect_All_Rows() {
    for_each_row([](SELECT_CUT*, FORCE_ROW* row) { row->selected = 0; });
    g_kw.selected_count = 0;
    g_kw.last_selected = nullptr;
}

int Deselect_Duplicate_Rows() {
    int before = g_kw.selected_count;
    bool named = g_kw.args.named_count > 0;
    for_each_row([&](SELECT_CUT* cut_r, FORCE_ROW* r) {
        if (!r->selected) return;
        bool later = false;
        for_each_row([&](SELECT_CUT* cut_s, FORCE_ROW* s) {
            if (s == r) {
                later = true;
                return;
            }
            // The first row in list order survives. Rows are compared with survivors only: 0,
            // 0.008 and 0.016 leave 0 and 0.016. With named cuts, equal rows in different cuts
            // both stay.
            if (!later || !s->selected || (named && cut_s != cut_r)) return;
            if (duplicate(r, s)) mark(s, false);
        });
    });
    return g_kw.selected_count != before ? 1 : 0;
}

int Assign_Named_Cut(int position, int index) {
    SELECT_CUT* cut = Cut_At(index);
    if (!cut || position < 1 || position > g_kw.args.named_count) return 0;
    for (SELECT_CUT* other = g_kw.cuts; other; other = other->next)
        if (other != cut && other->identified_as == position) other->identified_as = 0;
    // Frees the cut's old position before the new one is written; the other way round, assigning
    // the same position again would empty its entry. Positions count from 1, and 0 means none.
    if (cut->identified_as > 0) g_kw.named[cut->identified_as - 1] = nullptr;
    cut->identified_as = position;
    g_kw.named[position - 1] = cut;
    return 1;
}
