// The sheet "Ordnerstruktur": a tree of every project folder of the desk,
// read from the folders' descriptions below ROOT; a click on a name makes
// that folder the current one. Also the five small colour sets of the
// storage panel's list.
#pragma once
#include "qvepx.h"

#include <string>

struct TREE_NODE {
    int id;           // the folder's object id (0 for the root)
    int sub;          // the folder's sub-kind, picks its symbol (0 for the root)
    int depth;        // 0 for the root
    int expanded;     // children shown; every node starts expanded
    char display_name[64];
    std::string path; // the folder's directory (HOME\ROOT for the root)
    TREE_NODE* first_child;
    TREE_NODE* next;
    TREE_NODE* previous;
    TREE_NODE* parent;
};

// The sheet; 1 when a folder was chosen: DESKV.folder_path holds its path,
// DESKV.display_path the names from the top joined by " \x1A ", and
// DESKV.depth the number of its ancestors. 0 when cancelled or when HOME
// or NAME is unset.
int Choose_Folder_From_Tree();

// Adds the sub-folders of the node (recursively).
void Scan_Folder_Tree(TREE_NODE* node);
// Clears the view area and draws the whole tree.
void Draw_Folder_Tree(int view);
// Draws a list of siblings and, for expanded ones, their children; returns
// the y after the last row.
int Draw_Tree_Nodes(int view, TREE_NODE* first, int y);
// The desk colour scaled to the brightness v.
PX_COLOR Desk_Colour_Shade(int v);
// Frees a node list with all descendants.
void Free_Folder_Tree(TREE_NODE* node);

// The tree the sheet works on (for its callers' checks): the root, the
// number of nodes, the widest entry (pixels), the chosen node.
struct FOLDER_TREE_STATE {
    TREE_NODE* root;
    int node_count;
    int widest;
    TREE_NODE* chosen;
    TREE_NODE* marked;
};
extern FOLDER_TREE_STATE Folder_Tree;

// The list colour sets: dark, light grey, pale, medium, bright, white.
enum { COLOUR_SET_SIZE = 6 };
extern PX_COLOR Blue_Colour_Set[COLOUR_SET_SIZE];
extern PX_COLOR Red_Colour_Set[COLOUR_SET_SIZE];
extern PX_COLOR Yellow_Colour_Set[COLOUR_SET_SIZE];
extern PX_COLOR Green_Colour_Set[COLOUR_SET_SIZE];
extern PX_COLOR Grey_Colour_Set[COLOUR_SET_SIZE];
// Each fills its set once (Nearest_RGB_Color); later calls do nothing.
void Init_Blue_Colour_Set();
void Init_Red_Colour_Set();
void Init_Yellow_Colour_Set();
void Init_Green_Colour_Set();
void Init_Grey_Colour_Set();
// Forgets the looked-up colours (after a palette change).
void Reset_Colour_Sets();
