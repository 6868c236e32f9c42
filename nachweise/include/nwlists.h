// The selection lists of the current verification: actions, folders, load
// cases and imperfections as flat arrays with their display texts and the
// working fields of the generation and the factor choice, filled from the
// program's model (Publish_Action_Model), with the numbering of the
// alternative groups and the lists of chosen numbers.
#pragma once
#include <cstdint>

struct EINWIRKUNG_ITEM {
    int32_t index;
    int32_t number;
    int32_t selected;
    char text[31];
    int32_t type; // 1 to 5; 99 special load; 100 earthquake
    int32_t psi_class;
    int32_t fatigue_flag;
    int32_t duration_class;
    int32_t duration_derived;
};

struct ORDNER_ITEM {
    int32_t type_code;
    int32_t group;
    int32_t number;
    int32_t state;
    char text[32];
    ORDNER_ITEM* parent;
    EINWIRKUNG_ITEM* action;
};

struct LASTFALL_ITEM {
    int32_t number;
    int32_t selected;
    int32_t unfavourable;
    int32_t constraint;
    int32_t state;
    int32_t coupling;
    char text[31];
    ORDNER_ITEM* folder;
    EINWIRKUNG_ITEM* action;
    int32_t group;
};

struct IMPERFEKTION_ITEM {
    int32_t number;
    int32_t selected;
    int32_t constraint;
    int32_t state;
    int32_t coupling;
    int32_t sign;
    char text[31];
};

template <class T> struct SELECTION_LIST {
    T* items;
    int32_t count;
    int32_t capacity;
};

extern SELECTION_LIST<EINWIRKUNG_ITEM> Einwirkung_Items;
extern SELECTION_LIST<ORDNER_ITEM> Ordner_Items;
extern SELECTION_LIST<LASTFALL_ITEM> Lastfall_Items;
extern SELECTION_LIST<IMPERFEKTION_ITEM> Imperfektion_Items;
extern int32_t Alt_Group_Count;

void Init_Einwirkung_Items(int capacity);
void Init_Ordner_Items(int capacity);
void Init_Lastfall_Items(int capacity);
void Init_Imperfektion_Items(int capacity);

void Add_Einwirkung_Item(int number, const char* name, int type, int psi_class, int fatigue_flag,
                         int duration_class, int duration_derived);
void Add_Ordner_Item(const char* name, int action_position, int parent_number, int type_code,
                     int folder_number);
void Add_Lastfall_Item(int number, const char* name, int action_position, int group);
void Add_Imperfektion_Item(int number, const char* name);

EINWIRKUNG_ITEM* Find_Einwirkung_Item(int number);
LASTFALL_ITEM* Find_Lastfall_Item(int number);
IMPERFEKTION_ITEM* Find_Imperfektion_Item(int number);

int Number_Alternative_Groups(void);
// Frees the list and answers the chosen numbers of the table (null: none).
int32_t* Rebuild_Chosen_Numbers(int32_t* list, int table_index);
