// The program's model of actions and verifications: creation, freeing,
// look-ups, the derived action codes, the coefficient look-ups and the
// hand-over of the action model to the selection lists.
#include "nwmodel.h"

#include "nad.h"
#include "nwcodes.h"
#include "nwblocks.h"
#include "nwdef.h"
#include "nwlkgen.h"
#include "nwlists.h"
#include "nwmsg.h"
#include "nwpayload.h"
#include "nwsituation.h"
#include "nwval.h"
#include "ptrarr.h"

#include <plat/text.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Keeps the global model, linked lists of verifications, actions, folders, load cases and
// imperfections, and creates, frees, searches and recomputes them. The New_ functions link zeroed
// records into their list, the Free_ functions release them with what they own.
// Publish_Action_Model copies the action side into the item lists, and the verification side
// computes from those items, not from the records. So Derive_Action_Codes belongs before
// publishing, and publishing before Update_Verification_Model and the load-case look-ups. Rules
// are recomputed one at a time through the generator's shared state.
NACHWEIS_MODEL Model = {};

namespace {

const char* const kModule = "nwmodel";

// Returns null or a record filled with zeros. The list heads, owner pointers and counts of new
// records start out empty through this alone, so T has to be a plain struct for which all-zero
// bytes mean empty.
template <class T> T* alloc_record() {
    auto* p = static_cast<T*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(T)));
    if (p) std::memset(static_cast<void*>(p), 0, sizeof(T));
    return p;
}

void release(void* block) {
    Free_With_Source(kModule, __LINE__, __func__, block);
}

// Overwrites the record's links without looking at them, so the record must not be in a list
// already. In an empty list last is null and the record becomes both ends.
template <class T> void link_last(T*& first, T*& last, T* record) {
    record->previous = last;
    record->next = nullptr;
    if (last)
        last->next = record;
    else
        first = record;
    last = record;
}

template <class T> void link_first(T*& first, T*& last, T* record) {
    record->previous = nullptr;
    record->next = first;
    if (first)
        first->previous = record;
    else
        last = record;
    first = record;
}

// Moves an end of the list only if the record really is that end. A record that was never linked
// has null links and matches neither end, so the list stays as it is.
template <class T> void unlink(T*& first, T*& last, T* record) {
    if (record->previous)
        record->previous->next = record->next;
    else if (first == record)
        first = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else if (last == record)
        last = record->previous;
    record->previous = record->next = nullptr;
}

// Frees what a verification owns, but not the verification. Each loop moves the list head on
// before it releases the record, since next cannot be read afterwards. The counts n_extr, n_lkom
// and n_rules keep their values; the one caller releases the whole record right after.
void free_verification_contents(NACHWEIS_RECORD* v) {
    while (v->extr_first) {
        EXTR_RECORD* x = v->extr_first;
        v->extr_first = x->next;
        release(x->elements);
        release(x);
    }
    while (v->lkom_first) {
        LKOM_RECORD* l = v->lkom_first;
        v->lkom_first = l->next;
        release(l->elements);
        release(l);
    }
    while (v->rule_first) {
        LKOM_GEN_RULE* r = v->rule_first;
        v->rule_first = r->next;
        Free_Generation_Rule_Arrays(r);
        release(r);
    }
    v->extr_last = nullptr;
    v->lkom_last = nullptr;
    v->rule_last = nullptr;
    for (int32_t*& list : v->lists) {
        release(list);
        list = nullptr;
    }
    release(v->comment);
    v->comment = nullptr;
}

// The quasi-permanent coefficient of a subtype index; 1.0 where the
// coefficients do not apply.
double psi2(const EINWIRKUNG_ITEM* action, const double* table) {
    if (!action) return 1.0;
    int index = action->psi_class;
    // Type 2 has coefficients from index 0 on, type 4 only from index 8: with type 4, index 7
    // gives 1.0 and index 8 reads table[8].
    bool applies = action->type == 2 || (action->type == 4 && index > 7);
    // The table has to hold 11 values. An index outside 0 to 10 or a missing table gives 1.0,
    // which leaves a product unchanged.
    if (!applies || index < 0 || index >= 11 || !table) return 1.0;
    return table[index];
}

// Goes through the published load-case items, where Publish_Action_Model has turned record type 6
// into 99 and higher types into 100. Elements whose number has no item, or whose item has no
// action, are passed over.
bool load_case_of_type(const LKOM_RECORD* collective, int type) {
    if (!collective) return false;
    for (int i = 0; i < collective->n_elements; ++i) {
        const LASTFALL_ITEM* lc = Find_Lastfall_Item(collective->elements[i].number);
        if (lc && lc->action && lc->action->type == type) return true;
    }
    return false;
}

} // namespace

// Puts the global settings back to the group defaults. The snow setting feeds Derived_Action_Code,
// so codes already stored in the actions follow it only after Derive_Action_Codes has run again.
void Reset_Nachweis_Globals(void) {
    const TROV_NACHWEIS_GRUPPE_RECORD& d = TROV_NACHWEIS_GRUPPE_DEFAULT;
    NACHWEIS_GLOBALS& g = Model.globals;
    g.snow = d.snow;
    std::memcpy(g.para_int, d.para_int, sizeof g.para_int);
    std::memcpy(g.para, d.para, sizeof g.para);
    std::memcpy(g.holz_int, d.holz_int, sizeof g.holz_int);
    std::memcpy(g.holz, d.holz, sizeof g.holz);
    g.more_int = d.more_int;
    std::memcpy(g.more, d.more, sizeof g.more);
    g.rest = 0;
    g.rest_value = 0;
}

// ---- Creation -------------------------------------------------------------------------

NACHWEIS_RECORD* New_Nachweis_Record(void) {
    auto* v = alloc_record<NACHWEIS_RECORD>();
    if (!v) {
        Rule_Message2(nullptr, "Nachweis kann nicht erzeugt werden!", nullptr);
        return nullptr;
    }
    link_last(Model.first, Model.last, v);
    ++Model.n_verifications;
    return v;
}

// Serves both public variants, which differ only in the end of the list they use. Without an owner
// the record stays free-standing. n_extr is not raised here although Free_Extr lowers it, so the
// calling code has to keep that count.
static EXTR_RECORD* new_extr(NACHWEIS_RECORD* v, bool first) {
    auto* x = alloc_record<EXTR_RECORD>();
    if (!x) {
        Rule_Message2(nullptr, "Extremierung kann nicht erzeugt werden!", nullptr);
        return nullptr;
    }
    x->owner = v;
    if (v) {
        if (first)
            link_first(v->extr_first, v->extr_last, x);
        else
            link_last(v->extr_first, v->extr_last, x);
    }
    return x;
}

EXTR_RECORD* New_Extremierung_Record(NACHWEIS_RECORD* v) {
    return new_extr(v, false);
}

EXTR_RECORD* New_Extremierung_Record_First(NACHWEIS_RECORD* v) {
    return new_extr(v, true);
}

LKOM_RECORD* New_Lastkollektiv_Record(NACHWEIS_RECORD* v) {
    auto* l = alloc_record<LKOM_RECORD>();
    if (!l) {
        Rule_Message2(nullptr, "Lastkollektiv kann nicht erzeugt werden!", nullptr);
        return nullptr;
    }
    l->owner = v;
    if (v) link_last(v->lkom_first, v->lkom_last, l);
    return l;
}

LKOM_GEN_RULE* New_Generation_Rule(NACHWEIS_RECORD* v) {
    auto* r = alloc_record<LKOM_GEN_RULE>();
    if (!r) {
        Rule_Message2(nullptr, "Lastkollektiv-Generierungsvorschrift kann nicht erzeugt werden!",
                      nullptr);
        return nullptr;
    }
    r->automatic = 1;
    r->situation_or_per_action = 1;
    r->owner = v;
    if (v) link_last(v->rule_first, v->rule_last, r);
    return r;
}

EINWIRKUNG_RECORD* New_Einwirkung_Record(void) {
    auto* a = alloc_record<EINWIRKUNG_RECORD>();
    if (!a) {
        Rule_Message2(nullptr, "Sorry", "Einwirkung kann nicht erzeugt werden");
        return nullptr;
    }
    a->flag = 1;
    a->derive = 1;
    // Has to run before link_last: for the first action the list is still empty and the code is 0,
    // each later one starts with 2. Since derive is 1, Derive_Action_Codes replaces this start
    // value.
    a->code = Model.actions_first ? 2 : 0;
    link_last(Model.actions_first, Model.actions_last, a);
    ++Model.n_actions;
    return a;
}

ORDNER_RECORD* New_Ordner_Record(void) {
    auto* o = alloc_record<ORDNER_RECORD>();
    if (!o) {
        Rule_Message2(nullptr, "Sorry", "Ordner kann nicht erzeugt werden");
        return nullptr;
    }
    link_last(Model.folders_first, Model.folders_last, o);
    ++Model.n_folders;
    return o;
}

LASTFALL_RECORD* New_Lastfall_Record(void) {
    auto* l = alloc_record<LASTFALL_RECORD>();
    if (!l) {
        Rule_Message2(nullptr, "Sorry", "Lastfall kann nicht erzeugt werden");
        return nullptr;
    }
    link_last(Model.cases_first, Model.cases_last, l);
    ++Model.n_cases;
    return l;
}

IMPERFEKTION_RECORD* New_Imperfektion_Record(void) {
    auto* i = alloc_record<IMPERFEKTION_RECORD>();
    if (!i) {
        Rule_Message2(nullptr, "Sorry", "Imperfektion kann nicht erzeugt werden");
        return nullptr;
    }
    link_last(Model.imperfections_first, Model.imperfections_last, i);
    ++Model.n_imperfections;
    return i;
}

// ---- Freeing ---------------------------------------------------------------------------

void Free_Extr(EXTR_RECORD* x) {
    if (!x) return;
    release(x->elements);
    if (x->owner) {
        unlink(x->owner->extr_first, x->owner->extr_last, x);
        --x->owner->n_extr;
    } else {
        plat_message(stdout, "Free_Extr: keine Nachweiszuordnung\n");
        std::fflush(stdout);
    }
    release(x);
}

void Free_Lastkollektiv_Record(LKOM_RECORD* l) {
    if (!l) return;
    release(l->elements);
    if (l->owner) {
        unlink(l->owner->lkom_first, l->owner->lkom_last, l);
        --l->owner->n_lkom;
    }
    release(l);
}

void Free_Generation_Rule(LKOM_GEN_RULE* r) {
    if (!r) return;
    Free_Generation_Rule_Arrays(r);
    if (r->owner) {
        unlink(r->owner->rule_first, r->owner->rule_last, r);
        --r->owner->n_rules;
    }
    release(r);
}

// The record must be in the Model list, because the count drops without a check. The contents go
// first, while v can still be read.
void Free_Nachweis_Record(NACHWEIS_RECORD* v) {
    if (!v) return;
    free_verification_contents(v);
    unlink(Model.first, Model.last, v);
    --Model.n_verifications;
    release(v);
}

void Free_Verification_Model(void) {
    while (Model.first)
        Free_Nachweis_Record(Model.first);
    Model.n_verifications = 0;
}

// Empties the four action-side lists together with their counts, ID fields and alternative names.
// Verifications, globals and the hook stay. The published items are not touched either, so they
// show the old model until Publish_Action_Model runs again.
void Free_Action_Model(void) {
    while (EINWIRKUNG_RECORD* a = Model.actions_first) {
        Model.actions_first = a->next;
        release(a->comment);
        release(a);
    }
    while (ORDNER_RECORD* o = Model.folders_first) {
        Model.folders_first = o->next;
        release(o->comment);
        release(o);
    }
    while (LASTFALL_RECORD* l = Model.cases_first) {
        Model.cases_first = l->next;
        release(l->comment);
        release(l);
    }
    while (IMPERFEKTION_RECORD* i = Model.imperfections_first) {
        Model.imperfections_first = i->next;
        release(i->comment);
        release(i->rows);
        release(i);
    }
    Model.actions_last = nullptr;
    Model.folders_last = nullptr;
    Model.cases_last = nullptr;
    Model.imperfections_last = nullptr;
    Model.n_actions = Model.n_folders = Model.n_cases = Model.n_imperfections = 0;
    Model.action_ids = Model.case_ids = Model.imperfection_ids = 0;
    Model.reserved = 0;
    std::memset(Model.alt_names, 0, sizeof Model.alt_names);
}

// ---- Look-ups --------------------------------------------------------------------------

int Index_of_Nachweis_Record(const NACHWEIS_RECORD* v) {
    int i = 0;
    for (const NACHWEIS_RECORD* p = Model.first; p; p = p->next, ++i)
        if (p == v) return i;
    // An unknown record gives 0, the same as the first one; Index_of_Einwirkung_Record returns -1
    // instead.
    return 0;
}

int Max_Rule_Number(const NACHWEIS_RECORD* v) {
    int highest = 0;
    if (!v) return 0;
    for (const LKOM_GEN_RULE* r = v->rule_first; r; r = r->next)
        if (r->number > highest) highest = r->number;
    return highest;
}

// Counts from 0. A negative or too large index gives null, so the -1 that
// Index_of_Einwirkung_Record returns for an unknown action leads back to null.
EINWIRKUNG_RECORD* Get_Einwirkung_Record(int index) {
    if (index < 0) return nullptr;
    EINWIRKUNG_RECORD* a = Model.actions_first;
    while (a && index-- > 0)
        a = a->next;
    return a;
}

int Index_of_Einwirkung_Record(const EINWIRKUNG_RECORD* action) {
    int i = 0;
    for (const EINWIRKUNG_RECORD* a = Model.actions_first; a; a = a->next, ++i)
        if (a == action) return i;
    return -1;
}

ORDNER_RECORD* Get_Ordner_Record(int index) {
    if (index < 0) return nullptr;
    ORDNER_RECORD* o = Model.folders_first;
    while (o && index-- > 0)
        o = o->next;
    return o;
}

// Classes 0 and 1 are their own key, any other class gives value + 101. A value of 7 becomes 108,
// the key for which Choose_Action_Code_Factors counts load cases. No folder also gives 0, the key
// of class 0.
int Folder_Key(const ORDNER_RECORD* folder) {
    if (!folder) return 0;
    if (folder->folder_class == 0 || folder->folder_class == 1) return folder->folder_class;
    return folder->value + 101;
}

int Count_Lastfaelle_in_Folder_Key(int key) {
    int n = 0;
    // The test for a folder is needed because Folder_Key returns 0 for null: load cases without a
    // folder would otherwise count under key 0.
    for (const LASTFALL_RECORD* l = Model.cases_first; l; l = l->next)
        if (l->folder && Folder_Key(l->folder) == key) ++n;
    return n;
}

int Count_Folders_with_Key(int key) {
    int n = 0;
    for (const ORDNER_RECORD* o = Model.folders_first; o; o = o->next)
        if (Folder_Key(o) == key) ++n;
    return n;
}

double Psi2_of_Action(const EINWIRKUNG_ITEM* action) {
    return psi2(action, Nachweis_Val_Table("Eurocode_psi_2:"));
}

double Psi2_of_Action_Snow(const EINWIRKUNG_ITEM* action) {
    return psi2(action,
                Nachweis_Val_Table(Model.globals.snow ? "DIN1045_psi_2snow:" : "DIN1045_psi_2:"));
}

// Overwrites a row's pair with its alternative where the EC1 tables select index 2. The row
// numbers are load cases or actions, depending on by_load_case. Class 7 goes by the wind setting,
// the other classes by the variable one; rows of other action types or with unknown numbers keep
// their pair.
void Apply_EC0_Alternatives(int by_load_case, EC0_ALTERNATIVE_ROW* rows, int count) {
    if (!rows || count <= 0) return;
    const EC1_TABLES* tables = Get_Current_EC1_Tables();
    if (!tables) return;
    for (int i = 0; i < count; ++i) {
        const EINWIRKUNG_ITEM* action = nullptr;
        if (by_load_case) {
            const LASTFALL_ITEM* lc = Find_Lastfall_Item(rows[i].number);
            action = lc ? lc->action : nullptr;
        } else {
            action = Find_Einwirkung_Item(rows[i].number);
        }
        if (!action || (action->type != 2 && action->type != 4)) continue;
        bool wind = action->psi_class == 7;
        bool alternative =
            wind ? tables->fire_psi_index_wind == 2 : tables->fire_psi_index_variable == 2;
        if (alternative) {
            rows[i].pair[0] = rows[i].alternative[0];
            rows[i].pair[1] = rows[i].alternative[1];
        }
    }
}

int Has_Earthquake_Load_Case(const LKOM_RECORD* collective) {
    return load_case_of_type(collective, 100) ? 1 : 0;
}

int Has_Accidental_Load_Case(const LKOM_RECORD* collective) {
    return load_case_of_type(collective, 99) ? 1 : 0;
}

// ---- Model operations -----------------------------------------------------------------

int Derived_Action_Code(int type, int subtype) {
    switch (type) {
    case 1:
    case 3:
    case 5:
        return 0;
    case 2:
        if (subtype == 3) return 1;
        if (subtype == 6 || subtype == 8) return 3;
        // The one result that depends on the global snow setting: type 2, subtype 7 gives 2 with
        // it and 3 without.
        if (subtype == 7) return Model.globals.snow ? 2 : 3;
        if (subtype == 10) return 0;
        return 2;
    case 4:
        return subtype == 10 ? 0 : 2;
    case 6:
    case 7:
        return 4;
    default:
        return 2;
    }
}

void Derive_Action_Codes(void) {
    for (EINWIRKUNG_RECORD* a = Model.actions_first; a; a = a->next)
        if (a->derive) a->code = Derived_Action_Code(a->type, a->subtype);
}

// Rebuilds the four item lists from the records. Load cases without an action are left out, and
// with a nonzero flag also those whose hook value is 0. Without a hook, that test goes by the
// hook_value already in the record.
void Publish_Action_Model(int flag) {
    if (Model.hook)
        for (LASTFALL_RECORD* l = Model.cases_first; l; l = l->next)
            l->hook_value = Model.hook(l->ID);
    Init_Einwirkung_Items(Model.n_actions);
    Init_Ordner_Items(Model.n_folders);
    Init_Lastfall_Items(Model.n_cases);
    Init_Imperfektion_Items(Model.n_imperfections);
    for (const EINWIRKUNG_RECORD* a = Model.actions_first; a; a = a->next) {
        // Record type 6 becomes 99 and everything above it 100, the types load_case_of_type is
        // asked for. The subtype is lowered by one for the item, so subtype 8 is class 7.
        int type = a->type == 6 ? 99 : a->type > 6 ? 100 : a->type;
        Add_Einwirkung_Item(a->number, a->name, type, a->subtype - 1, a->flag, a->code, a->derive);
    }
    // Numbered in a pass of its own, because a folder's link may point further down the list, and
    // that position has to be known when the items are added.
    int position = 0;
    for (ORDNER_RECORD* o = Model.folders_first; o; o = o->next)
        o->position = ++position;
    for (const ORDNER_RECORD* o = Model.folders_first; o; o = o->next)
        Add_Ordner_Item(o->name, Index_of_Einwirkung_Record(o->action),
                        o->link ? o->link->position - 1 : -1, Folder_Key(o), o->position - 1);
    for (const LASTFALL_RECORD* l = Model.cases_first; l; l = l->next) {
        if (!l->action) continue;
        if (flag && l->hook_value == 0) continue;
        // One number carries three cases: the negative position for a folder, else the subclass
        // for lf_class 2, else 0. A load case in the third folder gets -3, whatever its class.
        int group = l->folder ? -l->folder->position : l->lf_class == 2 ? l->subclass : 0;
        Add_Lastfall_Item(l->number, l->name, Index_of_Einwirkung_Record(l->action), group);
    }
    for (const IMPERFEKTION_RECORD* i = Model.imperfections_first; i; i = i->next)
        Add_Imperfektion_Item(i->number, i->name);
    Number_Alternative_Groups();
}

// Renews the number lists of entries marked 2 in reserved, at most three for each verification,
// and returns 1 if the length of a list changed. Different numbers at the same length do not count
// as a change.
int Update_Chosen_Number_Lists(void) {
    if (Lastfall_Items.count == 0) return 0;
    int changed = 0;
    for (NACHWEIS_RECORD* v = Model.first; v; v = v->next) {
        const NACHWEIS_DEFINITION* d = v->definition;
        if (!d) continue;
        for (int e = 0; e < d->n_entries && e < 3; ++e) {
            if (v->reserved[e] != 2) continue;
            int32_t* old = v->lists[e];
            int old_count = old ? old[0] : 0;
            v->lists[e] = Rebuild_Chosen_Numbers(old, d->entry_code[e]);
            int new_count = v->lists[e] ? v->lists[e][0] : 0;
            if (old_count != new_count) changed = 1;
        }
    }
    return changed;
}

// The automatic extremisations take the factors of their verification's
// kind anew; 1 when one of them changed.
static int update_automatic_extremisations(NACHWEIS_RECORD* v) {
    int changed = 0;
    for (EXTR_RECORD* x = v->extr_first; x; x = x->next) {
        if (x->extr_class != 1) continue;
        // The texts carry no design situation for an extremisation: an
        // automatic one stands for the persistent and transient situation.
        if (x->automatic_kind == 0) x->automatic_kind = 1;
        int n = 0, standard, by_code, limit_state, combination;
        FACTOR_RECORD* records =
            Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
        std::vector<FACTOR_RECORD> old(static_cast<size_t>(x->n_elements > 0 ? x->n_elements : 0));
        for (size_t i = 0; i < old.size(); ++i)
            old[i] = {x->elements[i].number, x->elements[i].values[0], x->elements[i].values[1],
                      x->elements[i].values[2], x->elements[i].values[3]};
        if (Factor_Records_Differ(old.data(), int(old.size()), records, n)) changed = 1;
        EXTR_ELEMENT* elements = nullptr;
        // Zero records leave elements null, which empties the extremisation below. Otherwise the
        // new array is complete before the old one is released.
        if (n > 0) {
            elements = static_cast<EXTR_ELEMENT*>(Alloc_With_Source(
                kModule, __LINE__, __func__, sizeof(EXTR_ELEMENT) * static_cast<size_t>(n)));
            if (!elements) {
                // Out of memory: the old elements stay as they were.
                Free_Factor_Records(records);
                continue;
            }
            for (int i = 0; i < n; ++i)
                elements[i] = {records[i].number,
                               {records[i].lead, records[i].accompany, records[i].unfavourable,
                                records[i].favourable}};
        }
        Free_Factor_Records(records);
        release(x->elements);
        x->elements = elements;
        x->n_elements = n;
    }
    return changed;
}

// Every rule of the verification generates anew and keeps what it made
// (count, selection, factor rows); 1 when a count changed.
static int update_generation_rules(NACHWEIS_RECORD* v) {
    int changed = 0;
    for (LKOM_GEN_RULE* r = v->rule_first; r; r = r->next) {
        int before = r->n_generated;
        // Loads the rule into the shared generator. The tables are built first, then the rule's
        // own factor rows are put back over them, then the generator runs and the result is stored
        // in the same rule; the last call readies the generator for the next rule.
        Apply_Generation_Rule(r);
        Build_Factor_Tables();
        Restore_Rule_Factor_Rows(r);
        Generate_Lkoms_Keeping_Selection();
        Store_Generation_Rule(v, r);
        Prepare_Lkom_Generation();
        if (r->n_generated != before) changed = 1;
    }
    return changed;
}

int Update_Verification_Model(void) {
    // Without published load cases nothing is recomputed, so existing results stay instead of
    // being emptied.
    if (Lastfall_Items.count == 0) return 0;
    int changed = 0;
    for (NACHWEIS_RECORD* v = Model.first; v; v = v->next) {
        if (update_automatic_extremisations(v)) changed = 1;
        if (update_generation_rules(v)) changed = 1;
    }
    if (Update_Chosen_Number_Lists()) changed = 1;
    return changed;
}

// Both indexes count from 0. Generates the rule's collectives and prints their number followed by
// one block each, but does not store the result in the rule, unlike update_generation_rules.
// Returns the number of collectives, and 0 also for a missing stream or an index past the end.
int Write_Rule_Load_Groups(int verification_index, int rule_index, FILE* stream) {
    if (!stream || verification_index < 0 || rule_index < 0) return 0;
    NACHWEIS_RECORD* v = Model.first;
    for (int i = 0; v && i < verification_index; ++i)
        v = v->next;
    if (!v) return 0;
    LKOM_GEN_RULE* r = v->rule_first;
    for (int i = 0; r && i < rule_index; ++i)
        r = r->next;
    if (!r) return 0;
    Apply_Generation_Rule(r);
    Build_Factor_Tables();
    Restore_Rule_Factor_Rows(r);
    Do_Generate_Lkoms();
    NACHWEIS_RECORD* collected = Auto_Lkom_Verification();
    int count = 0;
    for (const LKOM_RECORD* l = collected->lkom_first; l; l = l->next)
        ++count;
    std::fprintf(stream, " %d /\n", count);
    for (const LKOM_RECORD* l = collected->lkom_first; l; l = l->next) {
        // Printed in decimal by the plain form: accidental alone gives 256, earthquake alone 512,
        // both 768.
        int flags = (Has_Accidental_Load_Case(l) ? 0x100 : 0) |
                    (Has_Earthquake_Load_Case(l) ? 0x200 : 0);
        if (Write_Lkom_With_Block(stream, v, l, flags)) continue;
        std::fprintf(stream, "    %d %d %d '%s' /\n", l->number, flags, l->n_elements, l->name);
        for (int k = 0; k < l->n_elements; ++k)
            std::fprintf(stream, "        %d %f %f /\n", l->elements[k].number,
                         l->elements[k].factor, l->elements[k].gamma);
    }
    Prepare_Lkom_Generation();
    return count;
}
