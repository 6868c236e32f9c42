// Inside the menu module: the menus as the library shows them (built from
// the programs' records), shared by the building and the tracking code.
#pragma once
#include "qvemenu.h"

#include <vector>

struct MENU_ENTRY {
    const char* label; // in the menu's text pool, or "????"
    int id;            // command id (a sub-menu's holder has one but sends none)
    bool grey;
    int sub;           // index of the sub-menu in MENU_TREE::menus, -1 for none
};
struct MENU_TREE {
    std::vector<std::vector<MENU_ENTRY>> menus; // 0 is the top level
};
// Key words the menus are worked with (as the key ring holds them).
enum { MENU_K_ENTER = 13, MENU_K_ESC = 27, MENU_K_UP = 256 + 72, MENU_K_DOWN = 256 + 80,
       MENU_K_LEFT = 256 + 75, MENU_K_RIGHT = 256 + 77, MENU_K_HOME = 256 + 71, MENU_K_END = 256 + 79 };

// The next active entry from `from` in direction dir (+1/-1), wrapping;
// from -1 starts before the first entry (dir +1) or after the last (-1).
// -1 when every entry is grey.
int Next_Active_Entry(const std::vector<MENU_ENTRY>& entries, int from, int dir);

struct MENU_POOL {
    char* buf;
    int size;
    int used;
};
struct MENU_IDS {
    int first, limit, next;
    QVE_MENUE_ITEM** table; // limit - first entries, by id - first
};

// Builds the items of `menu` into tree.menus[0] (sub-menus after it),
// numbering from ids.next. Returns the number of ids used.
int Build_Menu(const QVE_MENUE* menu, MENU_TREE& tree, MENU_IDS& ids, MENU_POOL& pool, int activity);

// Shows the tree as a pop-up with its top-left corner next to (x, y) (back
// buffer coordinates) and tracks mouse and keys until an item is chosen or
// the menu is cancelled. A chosen item's id reaches the window procedure as
// a command. The background is given back before returning. Returns the id
// chosen, 0 for none. With `edge` the menu is a drop-down of the bar opened
// from the keyboard (its first entry hot): Left on it or Right where no
// sub-menu opens end it with *edge -1 or +1 (0 otherwise).
int Track_Popup_Menu(const MENU_TREE& tree, int x, int y, int* edge = nullptr);

// The bar as installed (null without one), for drawing and tracking it.
const MENU_TREE* Menu_Bar_Tree();
// After the bar came, went or changed: the window takes or gives back the
// strip's height (the client keeps its size) and the strip is painted.
void Menu_Bar_Changed(int old_height);
