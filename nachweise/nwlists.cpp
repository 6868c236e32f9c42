// The selection lists of the current verification and the numbering of
// their alternative groups.
#include "nwlists.h"

#include "nwcodes.h"
#include "ptrarr.h"
#include "qvetext.h"

#include <cstdio>
#include <cstring>

// Holds four selection lists in arrays of fixed capacity and numbers the alternative groups of
// folders and load cases. The arrays are sized by the Init functions and never grow, so the Add
// functions can store pointers from a load case to its folder and action. The lists must therefore
// be filled in the order actions, folders, load cases, and Number_Alternative_Groups runs once
// after that. An entry that finds its list full is dropped without a message.
SELECTION_LIST<EINWIRKUNG_ITEM> Einwirkung_Items = {};
SELECTION_LIST<ORDNER_ITEM> Ordner_Items = {};
SELECTION_LIST<LASTFALL_ITEM> Lastfall_Items = {};
SELECTION_LIST<IMPERFEKTION_ITEM> Imperfektion_Items = {};
int32_t Alt_Group_Count = 10;

namespace {

const char* const kModule = "nwlists";

// The old array is released in any case. With capacity 0, or when memory runs out, the list ends
// empty with capacity 0, so that next_item refuses each entry.
template <class T> void init_list(SELECTION_LIST<T>& list, int capacity) {
    Free_With_Source(kModule, __LINE__, __func__, list.items);
    list.items = nullptr;
    list.count = 0;
    list.capacity = 0;
    if (capacity <= 0) return;
    list.items = static_cast<T*>(
        Alloc_With_Source(kModule, __LINE__, __func__, sizeof(T) * size_t(capacity)));
    if (!list.items) return;
    std::memset(static_cast<void*>(list.items), 0, sizeof(T) * size_t(capacity));
    list.capacity = capacity;
}

template <class T> T* next_item(SELECTION_LIST<T>& list) {
    if (!list.items || list.count >= list.capacity) return nullptr;
    T* item = &list.items[list.count];
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
}

// "%d: %s" cut to the field.
template <size_t N> void number_text(char (&text)[N], int number, const char* name) {
    std::snprintf(text, N, "%d: %s", number, Trim_Text(name ? name : ""));
}

} // namespace

// Entries of the other lists point into the one made anew: those links
// would name freed entries, so they go.
void Init_Einwirkung_Items(int capacity) {
    for (int i = 0; i < Ordner_Items.count; ++i) Ordner_Items.items[i].action = nullptr;
    for (int i = 0; i < Lastfall_Items.count; ++i) Lastfall_Items.items[i].action = nullptr;
    init_list(Einwirkung_Items, capacity);
}
void Init_Ordner_Items(int capacity) {
    for (int i = 0; i < Lastfall_Items.count; ++i) Lastfall_Items.items[i].folder = nullptr;
    for (int i = 0; i < Ordner_Items.count; ++i) Ordner_Items.items[i].parent = nullptr;
    init_list(Ordner_Items, capacity);
}
void Init_Lastfall_Items(int capacity) {
    init_list(Lastfall_Items, capacity);
}
void Init_Imperfektion_Items(int capacity) {
    init_list(Imperfektion_Items, capacity);
}

void Add_Einwirkung_Item(int number, const char* name, int type, int psi_class, int fatigue_flag,
                         int duration_class, int duration_derived) {
    EINWIRKUNG_ITEM* item = next_item(Einwirkung_Items);
    if (!item) return;
    // count is still the old one here, so index is the zero-based position that Add_Ordner_Item
    // and Add_Lastfall_Item take as action_position.
    item->index = Einwirkung_Items.count;
    item->number = number;
    item->selected = 0;
    number_text(item->text, number, name);
    item->type = type;
    item->psi_class = psi_class;
    item->fatigue_flag = fatigue_flag;
    item->duration_class = duration_class;
    item->duration_derived = duration_derived;
    ++Einwirkung_Items.count;
}

void Add_Ordner_Item(const char* name, int action_position, int parent_number, int type_code,
                     int folder_number) {
    if (action_position < 0 || action_position >= Einwirkung_Items.count) return;
    ORDNER_ITEM* item = next_item(Ordner_Items);
    if (!item) return;
    item->type_code = type_code;
    item->group = 0;
    item->number = folder_number;
    // state holds the parent's folder number only until Number_Alternative_Groups turns it into a
    // link; a negative number means no parent.
    item->state = parent_number;
    std::snprintf(item->text, sizeof item->text, "%s", Trim_Text(name ? name : ""));
    item->parent = nullptr;
    item->action = &Einwirkung_Items.items[action_position];
    ++Ordner_Items.count;
}

void Add_Lastfall_Item(int number, const char* name, int action_position, int group) {
    if (action_position < 0 || action_position >= Einwirkung_Items.count) return;
    LASTFALL_ITEM* item = next_item(Lastfall_Items);
    if (!item) return;
    item->number = number;
    item->selected = 0;
    item->unfavourable = 1;
    item->constraint = 3;
    item->state = 0;
    item->coupling = 0;
    number_text(item->text, number, name);
    item->action = &Einwirkung_Items.items[action_position];
    item->folder = nullptr;
    item->group = group;
    if (group < 0) {
        // -(k + 1): in folder number k.
        int k = -group - 1;
        // Group -1 means folder 0 and -4 means folder 3. The folder has to be in the list already,
        // otherwise the load case stays without one and in group 0.
        for (int i = 0; i < Ordner_Items.count; ++i)
            if (Ordner_Items.items[i].number == k) {
                item->folder = &Ordner_Items.items[i];
                break;
            }
        item->group = 0;
    }
    ++Lastfall_Items.count;
}

void Add_Imperfektion_Item(int number, const char* name) {
    IMPERFEKTION_ITEM* item = next_item(Imperfektion_Items);
    if (!item) return;
    item->number = number;
    item->selected = 0;
    item->constraint = 3;
    item->state = 1;
    item->coupling = 0;
    item->sign = 1;
    // The number is shown negated, so imperfection 3 reads "-3: name", while
    // Find_Imperfektion_Item looks for 3.
    number_text(item->text, -number, name);
    ++Imperfektion_Items.count;
}

EINWIRKUNG_ITEM* Find_Einwirkung_Item(int number) {
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        if (Einwirkung_Items.items[i].number == number) return &Einwirkung_Items.items[i];
    return nullptr;
}

LASTFALL_ITEM* Find_Lastfall_Item(int number) {
    for (int i = 0; i < Lastfall_Items.count; ++i)
        if (Lastfall_Items.items[i].number == number) return &Lastfall_Items.items[i];
    return nullptr;
}

IMPERFEKTION_ITEM* Find_Imperfektion_Item(int number) {
    for (int i = 0; i < Imperfektion_Items.count; ++i)
        if (Imperfektion_Items.items[i].number == number) return &Imperfektion_Items.items[i];
    return nullptr;
}

// Gives each alternative folder its own number from 11 up, passes it to the load cases in that
// folder, and then sets every folder's group to its parent's number, or 0 without a parent. It
// needs freshly filled folders: state holds parent numbers before the run and group numbers after
// it.
int Number_Alternative_Groups(void) {
    int n_folders = Ordner_Items.count;
    ORDNER_ITEM* folders = Ordner_Items.items;
    for (int i = 0; i < n_folders; ++i) {
        folders[i].parent = nullptr;
        if (folders[i].state < 0) continue;
        for (int k = 0; k < n_folders; ++k)
            if (k != i && folders[k].number == folders[i].state) {
                folders[i].parent = &folders[k];
                break;
            }
    }
    // Folder A (type 1, no parent) gets 11 and folder B (type 119, parent A) gets 12. Load cases
    // in B get 12, then B's group becomes 11 and A's 0, and the result is 12.
    int n = 11;
    for (int i = 0; i < n_folders; ++i) {
        int code = folders[i].type_code;
        if (code == 1 || (code > 100 && Is_Alternative_Action_Code(code)))
            folders[i].group = n++;
        else
            folders[i].group = 0;
    }
    for (int i = 0; i < Lastfall_Items.count; ++i)
        if (Lastfall_Items.items[i].folder)
            Lastfall_Items.items[i].group = Lastfall_Items.items[i].folder->group;
    // This takes two passes because the parent's own number must still be in group while it is
    // copied; writing group directly would let a child pick up an already replaced value.
    for (int i = 0; i < n_folders; ++i)
        folders[i].state = folders[i].parent ? folders[i].parent->group : 0;
    for (int i = 0; i < n_folders; ++i)
        folders[i].group = folders[i].state;
    // The highest number given, or 10 when no folder is alternative, which is also the starting
    // value.
    Alt_Group_Count = n - 1;
    return Alt_Group_Count;
}

int32_t* Rebuild_Chosen_Numbers(int32_t* list, int table_index) {
    // The numbered tables of (number, flag) that the chosen numbers refer
    // to are never filled in this system: nothing is marked.
    (void)table_index;
    // The list passed in is given up here, so the caller has to put the returned null in place of
    // its pointer.
    Free_With_Source(kModule, __LINE__, __func__, list);
    return nullptr;
}
