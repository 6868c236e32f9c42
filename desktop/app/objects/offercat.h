// The data categories offered for a choice (copying a component, loading
// a backup, the multiple-choice save) and the small choice sheet.
#pragma once
#include "deskobj.h"

#include <cstdint>

struct OFFERED_CATEGORY {
    char long_name[33];  // "Eingabedaten"
    char short_name[7];  // "DEF"
    int chosen;          // bound to the sheet's check box
    int file_count;
    uint16_t bit;        // 1 << the category's index in its class
    int bytes;
};

enum { OFFERED_CATEGORY_MAX = 16 };
struct OFFERED_CATEGORIES {
    OFFERED_CATEGORY entries[OFFERED_CATEGORY_MAX];
    int count;
};
extern OFFERED_CATEGORIES Offered_Categories;

// Fills Data_Condition (every category of the class, nothing chosen) and
// Offered_Categories (the categories holding data, in class order) for a
// component of the open folder.
void Collect_Object_Categories(DESKTOP_OBJECT* obj);
// The choice sheet under the title: 0 cancelled, 1 confirmed; the chosen
// flags stay in Offered_Categories. "Kopierauswahl" presets the first
// category and shows the copy hint; other titles preset every category.
int Choose_Copy_Categories(const char* title);
// The sheet's kept top-left corner (-1, -1 until first use).
extern int Copy_Choice_X, Copy_Choice_Y;

// The categories of a component chosen for copying through the sheet
// "Kopierauswahl": their bits, 0 when cancelled or none was chosen.
uint16_t Choose_Component_Copy_Categories(DESKTOP_OBJECT* obj);
// Hands the choice to the desk's copy mark (Desk_Object_Hooks).
void Install_Copy_Category_Choice();
