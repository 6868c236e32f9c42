// Menus described by the programs as plain records, shown by the library as
// a pop-up menu at the mouse (runs the chosen item at once) or kept as the
// frame's menu bar (the chosen command waits in MAIN_MENU_COMMAND until the
// program runs it with QVEExecMenu). Also a pause and the opening of a
// document with its registered program.
#pragma once
#include <cstdint>

struct QVE_MENUE;

struct QVE_MENUE_ITEM {
    char* text;        // CP850; NULL shows an empty text
    int32_t active;    // 0: grey, cannot be chosen
    QVE_MENUE* sub;    // sub-menu, NULL for a plain item
    int32_t reserved;
    void* data;        // handed over in MENUE_EXEC_DATA
    void (*fct)();     // run when chosen; NULL for none
};

struct QVE_MENUE {
    int32_t n;            // number of items
    int32_t reserved[4];
    QVE_MENUE_ITEM* items; // in display order
};

// Text and data of the item whose function is being run (left set after).
extern char* MENUE_EXEC_TEXT;
extern void* MENUE_EXEC_DATA;
extern QVE_MENUE* ACTIV_MENUE;

int Menue_Manager(QVE_MENUE* menu);
QVE_MENUE* QVESetMenu(QVE_MENUE* menu);
int QVEMenuActivity(int activity);
QVE_MENUE* QVEGetMenu();
int QVEGetMenuActivity();
int QVECheckMenu();
int QVEExecMenu();
int IsInsideQVEExecMenu();
int QVEResetMenu();

int Set_Menue_Colours(int c0, int c1, int c2, int c3, int c4, int c5);
int Set_Menue_Shadow(int s0, int s1, int s2, int s3);
int Set_Menue_Spaces(int s0, int s1, int s2, int s3, int s4);
int Set_Menue_Font(int font);
int ReSet_Menue_Call_Allways_Flag(int flag);
void Set_Menue_Click_Time(int time);

void QVESleep(int ms);
int QVEExecuteStandardApplication(const char* path);
