// The tree of cuts, groups, subgroups and rows that the selection shows,
// built from the parameter links of a component's export file, and the
// bar-geometry file beside it.
#include "kraftwahl.h"
#include "kw_int.h"

#include "ptrarr.h"
#include "qvefont.h"
#include "qvetext.h"

#include <cmath>
#include <cstring>
#include <new>

// Keeps the one program state and fills its tree of linked lists from the export file.
// Build_Selection_Tree walks the parameter links in file order and calls the Add_ and Set_
// builders, which work on the current cut, group, subgroup and row in g_kw. Opening a level clears
// the current records below it, and a Set_ call without its current record does nothing. Names and
// labels are copied into the tree, but a cut's object pointer leads into the loaded export file,
// so that file must stay loaded as long as the pointer is used.
KW_STATE g_kw;

namespace {

const char kModule[] = "kw_model";
// Add_Group creates the load-case group under this text and KW_New_Group recognises it by an exact
// comparison, so both must go on using the same constant.
const char kResultsGroup[] = "Lastfallergebnisse";
// Stands on each new row until Set_Row_Label replaces it.
const char kDefaultLabel[] = "Lastfallergebnis (charakteristisch)";

bool starts_with(const char* text, const char* word) {
    return text && std::strncmp(text, word, std::strlen(word)) == 0;
}

// A null text is copied as an empty one, so the callers can take a null result as a failed
// allocation.
char* copy_text(const char* text) {
    return Strdup_With_Source(kModule, __LINE__, __func__, text ? text : "");
}

void free_text(char* text) {
    Free_With_Source(kModule, __LINE__, __func__, text);
}

// The zero fill stands in for a constructor: links, tails and texts start as null. It suits only
// plain records, so a member such as std::string must not be added to the tree's types.
template <class T> T* new_record() {
    auto* record = static_cast<T*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(T)));
    if (record) std::memset(static_cast<void*>(record), 0, sizeof(T));
    return record;
}

void identity(double m[9]) {
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, kIdentity, sizeof kIdentity);
}

void widen(int32_t& widest, int width) {
    if (width > widest) widest = width;
}

// Also used by KW_New_Row for a row not yet in a list; its zeroed next pointer ends the loop after
// that one row.
void free_rows(FORCE_ROW* row) {
    while (row) {
        FORCE_ROW* next = row->next;
        free_text(row->name);
        free_text(row->label);
        Free_With_Source(kModule, __LINE__, __func__, row);
        row = next;
    }
}

// A cut's results pointer needs no freeing of its own, because that group is also in the cut's
// group list.
void free_groups(SELECT_GROUP* group) {
    while (group) {
        SELECT_GROUP* next = group->next;
        for (SELECT_SUBGROUP* sub = group->subgroups; sub;) {
            SELECT_SUBGROUP* after = sub->next;
            free_rows(sub->rows);
            free_text(sub->name);
            Free_With_Source(kModule, __LINE__, __func__, sub);
            sub = after;
        }
        free_text(group->name);
        Free_With_Source(kModule, __LINE__, __func__, group);
        group = next;
    }
}

// Resets only the list heads and tails. Counts, current records and the named cuts still hold
// their old values until Free_Kraftwahl_State rebuilds the state.
void free_tree() {
    for (SELECT_CUT* cut = g_kw.cuts; cut;) {
        SELECT_CUT* next = cut->next;
        free_groups(cut->groups);
        free_text(cut->name);
        free_text(cut->comment);
        free_text(cut->description);
        Free_With_Source(kModule, __LINE__, __func__, cut);
        cut = next;
    }
    for (BAR_LINE* bar = g_kw.bars; bar;) {
        BAR_LINE* next = bar->next;
        Free_With_Source(kModule, __LINE__, __func__, bar);
        bar = next;
    }
    g_kw.cuts = g_kw.cuts_tail = nullptr;
    g_kw.bars = g_kw.bars_tail = nullptr;
}

// A new record holding a copy of the name; null when either fails.
template <class T> T* named_record(const char* name) {
    T* record = new_record<T>();
    if (!record) return nullptr;
    record->name = copy_text(name);
    if (!record->name) {
        Free_With_Source(kModule, __LINE__, __func__, record);
        return nullptr;
    }
    return record;
}

// Appends to a singly linked list with head and tail.
template <class T> void append_item(T*& head, T*& tail, T* item) {
    // An empty tail means an empty list. The item's next pointer must be null already, since it is
    // not set here and the item becomes the end of the list.
    if (tail)
        tail->next = item;
    else
        head = item;
    tail = item;
}

// Replaces an owned text by a copy of another.
void replace_text(char*& field, const char* text) {
    // The copy is made before the old text is freed, so a failed allocation keeps the old text and
    // the new text may even be the field's own.
    char* copy = copy_text(text);
    if (!copy) return;
    free_text(field);
    field = copy;
}

} // namespace

// ---- Groups, subgroups and rows made by the builders and the formulas ------------------

SELECT_GROUP* KW_New_Group(SELECT_CUT* cut, const char* name) {
    auto* group = named_record<SELECT_GROUP>(name);
    if (!group) return nullptr;
    // Only the load-case group can start closed, and only with the option no_load_cases; every
    // other group starts open.
    group->open = (g_kw.args.no_load_cases && std::strcmp(name, kResultsGroup) == 0) ? 0 : 1;
    // Groups and subgroups draw from the same counter, so a number occurs once across both; the
    // first one given is 1.
    group->sequence = ++g_kw.sequence;
    append_item(cut->groups, cut->groups_tail, group);
    return group;
}

SELECT_SUBGROUP* KW_New_Subgroup(SELECT_GROUP* group, const char* name) {
    auto* sub = named_record<SELECT_SUBGROUP>(name);
    if (!sub) return nullptr;
    sub->kind = Subgroup_Kind_Of(name);
    // The kind must be known before this line, as it decides together with no_summaries whether
    // the subgroup starts closed.
    sub->open = (sub->kind == KW_SUB_SUMMARY && g_kw.args.no_summaries) ? 0 : 1;
    sub->sequence = ++g_kw.sequence;
    append_item(group->subgroups, group->subgroups_tail, sub);
    return sub;
}

FORCE_ROW* KW_New_Row(SELECT_SUBGROUP* sub, int32_t kind, const char* name, const char* label) {
    auto* row = new_record<FORCE_ROW>();
    if (!row) return nullptr;
    row->kind = kind;
    row->name = copy_text(name);
    row->label = copy_text(label);
    // The row is linked only after both texts exist, so a failure leaves the subgroup as it was
    // and the list never holds a row without name or label.
    if (!row->name || !row->label) {
        free_rows(row);
        return nullptr;
    }
    append_item(sub->rows, sub->rows_tail, row);
    return row;
}

// ---- State ------------------------------------------------------------------------------------

void Free_Kraftwahl_State() {
    free_tree();
    if (g_kw.export_loaded) Free_QVEExportFile(&g_kw.export_file);
    Free_Kraftwahl_Command_Line(&g_kw.args);
    // Destroying and rebuilding in place sets all plain members back to zero and also releases the
    // prefix string, which a memset over the state would corrupt.
    g_kw.~KW_STATE();
    new (&g_kw) KW_STATE();
}

void Init_Kraftwahl_State(KW_COMMAND_LINE* line, const char* temp) {
    // This frees the state's own names first, so the line passed in must not be g_kw.args itself.
    Free_Kraftwahl_State();
    if (line) {
        // The structure copy takes over the name pointers. Clearing them in the caller's line
        // keeps a later Free_Kraftwahl_Command_Line on it from freeing the same names again.
        g_kw.args = *line;
        // The names now belong to the state.
        for (char*& name : line->names)
            name = nullptr;
        line->named_count = 0;
    }
    if (temp) {
        // strncpy writes no terminator when the text fills the space, hence the explicit zero; a
        // longer folder name is cut off.
        std::strncpy(g_kw.temp, temp, sizeof g_kw.temp - 1);
        g_kw.temp[sizeof g_kw.temp - 1] = 0;
    }
    Init_QVEExportFile(&g_kw.export_file, 0);
    Init_RFont();
}

SELECT_CUT* Cut_At(int index) {
    SELECT_CUT* cut = g_kw.cuts;
    for (int i = 0; cut && i < index; ++i)
        cut = cut->next;
    // The loop does not run for a negative index and would leave the first cut, so that case is
    // refused here. An index past the end has already run to null.
    return index < 0 ? nullptr : cut;
}

// ---- Builders -----------------------------------------------------------------------------------

int Subgroup_Kind_Of(const char* name) {
    // Only the beginning counts, with upper and lower case distinguished, so "Lastkollektive" is a
    // collective too. No word here begins another, so the order of the tests does not matter.
    if (starts_with(name, "Einwirkung")) return KW_SUB_ACTION;
    if (starts_with(name, "Extremierung")) return KW_SUB_EXTREME;
    if (starts_with(name, "Lastkollektiv")) return KW_SUB_COLLECTIVE;
    if (starts_with(name, "Generierung")) return KW_SUB_GENERATED;
    if (starts_with(name, "Satz")) return KW_SUB_FORMULA_SET;
    if (starts_with(name, "Zusammenfassung")) return KW_SUB_SUMMARY;
    return KW_SUB_OTHER;
}

int Component_Of_Label(const char* label) {
    // Both tables use the same component order, so a cut label and a point label at one index mean
    // the same slot: "T" and "AMr" both give 3. The comparison is of the whole label, so "V" alone
    // gives -1.
    static const char* const kCut[KW_COMPONENTS] = {"N", "V\xC1", "V\xD3", "T", "M\xC1", "M\xD3"};
    static const char* const kPoint[KW_COMPONENTS] = {"APr", "APs", "APt", "AMr", "AMs", "AMt"};
    if (!label) return -1;
    for (int c = 0; c < KW_COMPONENTS; ++c)
        if (std::strcmp(label, kCut[c]) == 0 || std::strcmp(label, kPoint[c]) == 0) return c;
    return -1;
}

void Add_Cut(const char* name) {
    auto* cut = named_record<SELECT_CUT>(name);
    if (!cut) return;
    // The zeroed record would make these factors and matrices wipe out whatever they multiply, so
    // they start as 1 and identity. A point, which gets no axes from the export file, keeps these
    // values.
    for (double& s : cut->sign)
        s = 1.0;
    identity(cut->transform);
    identity(cut->axes);
    identity(cut->plate_rotation);
    append_item(g_kw.cuts, g_kw.cuts_tail, cut);
    g_kw.cur_cut = cut;
    g_kw.cur_group = nullptr;
    g_kw.cur_subgroup = nullptr;
    g_kw.cur_row = nullptr;
    // The remembered prefix belongs to the cut before and must not hold back a subgroup of this
    // one.
    g_kw.prefix.clear();
    ++g_kw.cut_count;
    widen(g_kw.widest_cut_name, Text_Width_in_Font(cut->name, KW_FONT_CUT_NAME));
}

void Set_Cut_Comment(const char* comment) {
    if (g_kw.cur_cut && comment) replace_text(g_kw.cur_cut->comment, comment);
}

// Keeps the pointer without a copy; the object stays the property of the export file and free_tree
// does not free it.
void Set_Cut_Object(const QVEExportObject* object) {
    if (g_kw.cur_cut) g_kw.cur_cut->object = object;
}

void Set_Cut_Icon(int32_t icon) {
    if (g_kw.cur_cut) g_kw.cur_cut->icon = icon;
}

void Set_Cut_Rotation(const double matrix[9]) {
    if (g_kw.cur_cut)
        std::memcpy(g_kw.cur_cut->plate_rotation, matrix, sizeof g_kw.cur_cut->plate_rotation);
}

void Set_Cut_Origin(const double origin[3]) {
    if (g_kw.cur_cut) std::memcpy(g_kw.cur_cut->origin, origin, sizeof g_kw.cur_cut->origin);
}

void Set_Cut_Axes(const double axes[9]) {
    if (!g_kw.cur_cut) return;
    std::memcpy(g_kw.cur_cut->axes, axes, sizeof g_kw.cur_cut->axes);
    // Columns l, m, n of the matrix (row by row).
    static const char kName[3] = {'l', 'm', 'n'};
    double unit[3][3];
    for (int a = 0; a < 3; ++a) {
        // The matrix is stored row by row, so axis a is made of elements a, a+3 and a+6; m, for
        // example, is elements 1, 4 and 7.
        double v[3] = {axes[a], axes[3 + a], axes[6 + a]};
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length < 0.99 || length > 1.01) std::printf("l(%c)=%f ????\n", kName[a], length);
        // The direction check works on unit vectors, so a wrong length is not reported a second
        // time as a wrong angle. A zero vector is left as it is to avoid dividing by zero.
        for (int k = 0; k < 3; ++k)
            unit[a][k] = length > 0 ? v[k] / length : v[k];
    }
    static const char* const kMessage[3] = {"l steht nicht senkrecht auf m und n ????",
                                            "m steht nicht senkrecht auf n und l ????",
                                            "n steht nicht senkrecht auf l und m ????"};
    // n with l x m, l with m x n, m with n x l.
    for (int a : {2, 0, 1}) {
        const double* p = unit[(a + 1) % 3];
        const double* q = unit[(a + 2) % 3];
        double cross[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                           p[0] * q[1] - p[1] * q[0]};
        for (int k = 0; k < 3; ++k)
            if (std::fabs(unit[a][k] - cross[k]) > 0.01) {
                std::printf("%s\n", kMessage[a]);
                // One deviating coordinate is enough; leaving the loop keeps it to one message per
                // axis.
                break;
            }
    }
    std::fflush(stdout);
}

void Set_Cut_Material(int32_t bit, const char* text) {
    if (!g_kw.cur_cut) return;
    // The bit is stored even without a text; the description then stays as it was.
    g_kw.cur_cut->material_bit = bit;
    if (text) replace_text(g_kw.cur_cut->description, text);
}

void Add_Group(const char* owner) {
    SELECT_CUT* cut = g_kw.cur_cut;
    if (!cut || !owner) return;
    // An owner that is no action becomes a group of its own, and its subgroups come later from the
    // row texts.
    if (!starts_with(owner, "Einwirkung")) {
        SELECT_GROUP* group = KW_New_Group(cut, owner);
        if (!group) return;
        g_kw.cur_group = group;
        g_kw.cur_subgroup = nullptr;
        g_kw.cur_row = nullptr;
        return;
    }
    // Every action of a cut is a subgroup of its one load-case group.
    if (!cut->results) cut->results = KW_New_Group(cut, kResultsGroup);
    if (!cut->results) return;
    g_kw.cur_group = cut->results;
    g_kw.cur_subgroup = nullptr;
    g_kw.cur_row = nullptr;
    // The current group must be set before this call, because Add_Subgroup appends to it.
    Add_Subgroup(owner);
}

void Add_Subgroup(const char* name) {
    if (!g_kw.cur_group || !name) return;
    SELECT_SUBGROUP* sub = KW_New_Subgroup(g_kw.cur_group, name);
    if (!sub) return;
    g_kw.cur_subgroup = sub;
    g_kw.cur_row = nullptr;
}

namespace {

// Chooses the subgroup of a row by its text; may shorten the text of the
// first row of a new subgroup to its bracketed part.
void open_row_subgroup(std::string& item) {
    // These rows never open a subgroup; they go to the current one, for load cases usually the
    // action that Add_Group has just opened.
    if (starts_with(item.c_str(), "Lastfall") || starts_with(item.c_str(), "Zeile")) return;
    if (starts_with(item.c_str(), "Lastkollektiv") && g_kw.prefix == "Lastkollektive") return;
    size_t open = item.find('[');
    std::string prefix = item.substr(0, open);
    // The row stays when the remembered prefix begins with its own. The subgroup is tested as well
    // because Add_Group clears it but leaves the prefix. After "Extremierung 1 [max N]" the row
    // "Extremierung 1 [min N]" stays in the same subgroup and keeps its full text.
    if (g_kw.cur_subgroup && g_kw.prefix.compare(0, prefix.size(), prefix) == 0) return;
    g_kw.prefix = prefix;
    std::string name = item;
    if (open != std::string::npos) {
        size_t close = item.find(']', open);
        if (close != std::string::npos) {
            // The name is taken before the item is overwritten: "Extremierung 1 [max N]" gives the
            // subgroup "Extremierung 1 " and the row "max N". Without a closing bracket the whole
            // text serves as both.
            name = item.substr(0, open) + item.substr(close + 1);
            item = item.substr(open + 1, close - open - 1);
        }
    }
    // All collectives of a run share one subgroup. Storing this fixed word as the prefix lets the
    // test at the top catch the next one, since "Lastkollektiv 2" is not a beginning of
    // "Lastkollektive".
    if (starts_with(name.c_str(), "Lastkollektiv")) {
        name = "Lastkollektive";
        g_kw.prefix = name;
    }
    Add_Subgroup(name.c_str());
}

} // namespace

void Add_Row(const char* text) {
    if (!text) return;
    std::string item = text;
    open_row_subgroup(item);
    if (!g_kw.cur_subgroup) return;
    // Tested after open_row_subgroup, so a text shortened to its bracketed part decides the kind
    // of the row.
    bool load_case = starts_with(item.c_str(), "Lastfall");
    std::string name = item;
    if (load_case) {
        // The last pair of brackets names the load case: "Lastfall 3 [Wind]" becomes "Wind". With
        // empty or missing brackets the whole text stays.
        size_t open = item.rfind('['), close = item.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open + 1)
            name = item.substr(open + 1, close - open - 1);
    }
    FORCE_ROW* row = KW_New_Row(g_kw.cur_subgroup, load_case ? 2 : 4, name.c_str(), kDefaultLabel);
    if (!row) return;
    g_kw.cur_row = row;
    widen(g_kw.widest_row_name, Text_Width_in_Font(row->name, KW_FONT_ROW_NAME));
    widen(g_kw.widest_label, Text_Width_in_Font(row->label, KW_FONT_LABEL));
}

void Set_Row_Component(const char* label, double value) {
    int c = Component_Of_Label(label);
    // Labels that are not one of the six components are skipped, so the caller can pass every
    // symbol of a link.
    if (!g_kw.cur_row || c < 0) return;
    g_kw.cur_row->forces[c] = static_cast<float>(value);
    char text[64];
    // The width is taken from the stored float, so it matches the value kept; at 8 pixels a
    // character, -12.50 needs 48.
    int n = std::snprintf(text, sizeof text, "%.2f", static_cast<double>(g_kw.cur_row->forces[c]));
    widen(g_kw.widest_value[c], n * 8);
}

void Set_Row_Values(int32_t number, double value) {
    if (!g_kw.cur_row) return;
    g_kw.cur_row->number = number;
    g_kw.cur_row->value = static_cast<float>(value);
}

void Set_Row_Label(const char* label) {
    if (!g_kw.cur_row || !label) return;
    replace_text(g_kw.cur_row->label, label);
    // The widest value only grows; the width of the default label measured in Add_Row still counts
    // after its replacement.
    widen(g_kw.widest_label, Text_Width_in_Font(g_kw.cur_row->label, KW_FONT_LABEL));
}

// ---- From the export file ----------------------------------------------------------------------

void Build_Selection_Tree(const QVEExportFile* file) {
    const QVEExportObject* previous_object = nullptr;
    const void* previous_owner = nullptr;
    char text[200];
    for (int i = 0; i < Count_QVEExportFile_ParamLinks(file); ++i) {
        const QVEExportParamLink* link = Get_QVEExportFile_ParamLink(file, i);
        if (!link) continue;
        // A cut begins where the object pointer changes, so the links of one object must follow
        // each other; an object that returns later makes a second cut. A link without object
        // continues the current cut.
        if (link->object && link->object != previous_object) {
            previous_object = link->object;
            // The same buffer serves cut, owner and item texts in turn, which works because the
            // builders copy what they keep.
            Add_Cut(Get_QVEExportParam_Object_Text(link, text, sizeof text, 0));
            const char* comment = Get_QVEExportObject_Comment(link->object);
            if (comment && *comment) Set_Cut_Comment(comment);
            Set_Cut_Object(link->object);
            Set_Cut_Icon(Get_QVEExportObject_Int2(link->object));
            // Without this, a new cut whose first link has the same owner as the last one would
            // get no group.
            previous_owner = nullptr;
            if (link->object->name.type == QVEEXPORT_CUT) {
                double axes[12];
                Get_QVEExportObject_Axes(link->object, axes, 2, 0);
                // The first three numbers are the origin and the nine after them the matrix. The
                // rotation must be stored now, as the next call overwrites the buffer.
                Set_Cut_Rotation(axes + 3);
                Get_QVEExportObject_Axes(link->object, axes, 1, 0);
                Set_Cut_Origin(axes);
                Set_Cut_Axes(axes + 3);
                Describe_Cut_Material(link);
            }
        }
        if (link->owner && link->item) {
            if (link->owner != previous_owner) {
                Add_Group(Get_QVEExportParam_Owner_Text(link, text, sizeof text, 0));
                previous_owner = link->owner;
            }
            Add_Row(Get_QVEExportParam_Item_Text(link, text, sizeof text, 0));
        }
        if (link->kind) {
            // At most 13 values are read from a link, however many it announces.
            int n = link->values.n_double < 13 ? link->values.n_double : 13;
            for (int k = 0; k < n; ++k)
                Set_Row_Component(link->kind->rows[k].symbol, link->values.doubles[k]);
            Set_Row_Values(Get_QVEExportParam_Int0(link), Get_QVEExportParam_Double12(link));
        }
        // Comes after Add_Row, which gives a new row its default label; a link without a label
        // keeps what the row has.
        if (const char* label = Get_QVEExportParam_Label(link)) Set_Row_Label(label);
    }
    // Stray builder calls after loading then do nothing instead of changing the last cut.
    g_kw.cur_cut = nullptr;
    g_kw.cur_group = nullptr;
    g_kw.cur_subgroup = nullptr;
    g_kw.cur_row = nullptr;
}

int Load_Component_Export(const char* path) {
    if (g_kw.export_loaded) {
        Free_QVEExportFile(&g_kw.export_file);
        g_kw.export_loaded = 0;
    }
    int32_t pattern[QXP_KEY_WORDS] = {-1, -1, -1, -1, -1, -1, -1};
    // Only the object-type word of the key is set: 4 for object kind 2, the points, and 3 for both
    // kinds of cuts. The other words stay -1.
    pattern[QXP_KEY_OBJECT_TYPE] = g_kw.args.object_kind == 2 ? 4 : 3;
    if (!path || !Read_QVEExportFile(path, pattern, &g_kw.export_file, nullptr, nullptr)) return 0;
    // Set only after a successful read, so Free_Kraftwahl_State frees the export file only when
    // there is one.
    g_kw.export_loaded = 1;
    Build_Selection_Tree(&g_kw.export_file);
    return 1;
}

int Read_Bar_Geometry_File(const char* export_path) {
    if (!export_path) return 0;
    std::string path = export_path;
    if (path.size() < 3) return 0;
    // The last three characters are replaced whatever they are, so a name ending in "bau.abc"
    // becomes "bau.XLN". The length test above keeps the start position from wrapping below zero.
    path.replace(path.size() - 3, 3, "XLN");
    FILE* stream = std::fopen(path.c_str(), "r");
    if (!stream) return 0;
    BAR_LINE record{};
    // Reading stops at the end of the file or at the first record without seven numbers. The bars
    // read so far stay and the result is still 1, as it is for an empty file.
    while (std::fscanf(stream, "%d%f%f%f%f%f%f", &record.bar, &record.start[0], &record.start[1],
                       &record.start[2], &record.end[0], &record.end[1], &record.end[2]) == 7) {
        auto* bar = new_record<BAR_LINE>();
        if (!bar) break;
        *bar = record;
        bar->next = nullptr;
        append_item(g_kw.bars, g_kw.bars_tail, bar);
        ++g_kw.bar_count;
    }
    std::fclose(stream);
    return 1;
}
