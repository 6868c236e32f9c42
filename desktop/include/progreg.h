// The program registry: one entry per program class, read from the
// application definition files APP%04d.DEF in the program folders below
// EXEC, with the classes' data categories, symbol layers, menus and default
// entries, and the alias list of DATA\ALIAS1.LST.
//
// The loader and the menu reader report a broken definition file on
// standard output and end the program with exit code 1.
#pragma once
#include <cstdint>
#include <cstdio>

struct QVE_MENUE;
struct QVE_MENUE_ITEM;

#define PROGRAM_CLASS_MAX 200
#define ALIAS_LIST_MAX 100
#define MENU_TEXT_POOL_SIZE 24000
#define BATCH_MENU_ITEMS_MAX 100

struct CATEGORY_PATTERN {
    char text[14];
    CATEGORY_PATTERN* next;
};

struct DATA_CATEGORY {
    int16_t pattern_count;
    char short_name[4];
    char long_name[34];
    CATEGORY_PATTERN* patterns;
};

struct SYMBOL_LAYER {
    int32_t colour;
    uint16_t words[256]; // 64 rows of four words, most significant bit left
    SYMBOL_LAYER* next;
};

// Kinds of a menu entry, from its kind character.
enum {
    MENU_KIND_NONE = 0,
    MENU_KIND_PROGRAM = 1,  // '#': component and TEMP as arguments
    MENU_KIND_SERVER = 2,   // 'X': through the program "server"
    MENU_KIND_SIMPLE = 3,   // 'S': component as argument
    MENU_KIND_WATCHED = 4,  // 'C': interactive, watched until it ends
    MENU_KIND_INTERNAL = 9, // 'I': internal pseudo-entry named by the program
};

struct MENU_EXEC_ENTRY {
    uint16_t category_mask;
    int16_t kind;
    int16_t batch;
    char program[34];
};

struct PROGRAM_CLASS {
    int16_t class_no;
    int16_t category_count;
    int16_t longest_long_name;
    int16_t group;         // +n first class of group n, -n the further ones, 0 none
    int16_t display_group; // 32000: never offered
    int32_t group_number2;
    int32_t os_mask;
    char class_name[33];
    char mask_file[35];
    SYMBOL_LAYER* layers;
    char default_name[33];
    char version[33];
    char folder[13];
    char program_name[33];
    char group_name[13];
    char group_description[45];
    MENU_EXEC_ENTRY* default_service;
    MENU_EXEC_ENTRY* default_print;
    DATA_CATEGORY* categories;
    QVE_MENUE* print_menu;
    QVE_MENUE* service_menu;
    QVE_MENUE* context_menu; // pseudo classes and the Auftakt class
};

extern PROGRAM_CLASS Program_Class_Table[PROGRAM_CLASS_MAX];
extern int Program_Class_Count;

struct ALIAS_LIST {
    int16_t classes[ALIAS_LIST_MAX];
    int count;
};
extern ALIAS_LIST Alias_List;

// Every menu text and help key of all classes, NUL-ended, in reading order.
extern char Menu_Text_Pool[MENU_TEXT_POOL_SIZE];
extern int Menu_Text_Pool_Used;
// The texts of batch-capable items (their last four characters are blanks
// that the batch list rewrites).
extern char* Batch_Menu_Items[BATCH_MENU_ITEMS_MAX];
extern int Batch_Menu_Item_Count;
extern int Menu_Nesting_Count;

// What the desktop fills in around the loader. Each may be null.
struct PROGRAM_REGISTRY_HOOKS {
    // The function every program menu item calls (MENUE_EXEC_DATA holds its
    // MENU_EXEC_ENTRY); set at the start of each load.
    void (*menu_runner)();
    // Entries 1 and 2 (the link and the notes class) stand ready from the
    // start; this is called right after they are built.
    void (*pseudo_classes_added)();
    // A class numbered 902: its context menu (Register_Auftakt_Menu).
    void (*auftakt_class)(int entry);
    // The class's #DRAWER section: the stream stands after the section line,
    // or at the end of the file when the section is missing.
    void (*drawer_tool)(FILE* file, int entry);
    // A class numbered 902 gets this menu as its service menu.
    QVE_MENUE* document_menu;
    // A program folder's help file, first load only (Append_Helpfile when
    // null).
    void (*help_file)(const char* path);
};
extern PROGRAM_REGISTRY_HOOKS Program_Registry_Hooks;

void Load_Program_Registry();
// <EXEC>\<folder>\DATA when it exists, else DATA; DATA for class 0 and for
// null. A buffer the next call overwrites.
const char* Program_Data_Path(const PROGRAM_CLASS* entry);
int Map_Program_Class(int class_no);
// The first entry of the class number, from entry 0 on; null when none.
PROGRAM_CLASS* Find_Program_Class(int class_no);

// Entries 1 and 2, the link to a Windows folder and the notes.
void Register_Pseudo_Classes();

// Menus (read while the definition file is open).
QVE_MENUE* Read_Menu_Definition(FILE* file);
// Frees a menu read above with its sub-menus and entries (the texts stay in
// the pool).
void Free_Menu_Definition(QVE_MENUE* menu);
MENU_EXEC_ENTRY* Read_Default_Entry(FILE* file);
int Register_Batch_Menu_Item(QVE_MENUE_ITEM* item);
// The parts of a menu record as this reader fills them.
int32_t Menu_Width(const QVE_MENUE* m);
int32_t Menu_Level(const QVE_MENUE* m);
int32_t Menu_Has_Submenu(const QVE_MENUE* m);
// The help key of an item read here (kept in the pool; "" for others).
const char* Menu_Item_Help_Key(const QVE_MENUE_ITEM* item);

// Waits for Enter (or a key) before a fatal exit, unless no input can come:
// no terminal on stdin and no event script.
void Wait_Before_Fatal_Exit(int any_key);
