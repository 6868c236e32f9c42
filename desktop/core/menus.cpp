// Program menus and default entries of the application definition files:
// menu blocks become the window library's menu records, whose texts and
// help keys all live in one pool.
#include "progreg.h"

#include "desk_int.h"

#include "qveenv.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvetext.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

char Menu_Text_Pool[MENU_TEXT_POOL_SIZE];
int Menu_Text_Pool_Used = 0;
char* Batch_Menu_Items[BATCH_MENU_ITEMS_MAX];
int Batch_Menu_Item_Count = 0;
int Menu_Nesting_Count = 0;

// The four words of a menu record as this reader fills them.
enum { MENU_WIDTH = 0, MENU_LEVEL = 1, MENU_HAS_SUB = 2, MENU_FOURTH = 3 };

int32_t Menu_Width(const QVE_MENUE* m) {
    return m ? m->reserved[MENU_WIDTH] : 0;
}
int32_t Menu_Level(const QVE_MENUE* m) {
    return m ? m->reserved[MENU_LEVEL] : 0;
}
int32_t Menu_Has_Submenu(const QVE_MENUE* m) {
    return m ? m->reserved[MENU_HAS_SUB] : 0;
}

// The item's spare word holds the help key's offset in the pool plus one
// (0: no key), so that the record keeps the window library's layout.
const char* Menu_Item_Help_Key(const QVE_MENUE_ITEM* item) {
    if (!item || item->reserved <= 0 || item->reserved > MENU_TEXT_POOL_SIZE) return "";
    return Menu_Text_Pool + item->reserved - 1;
}

void Wait_Before_Fatal_Exit(int any_key) {
    std::fflush(stdout);
    // A key from the event script when one is given; else Enter on a
    // terminal. Without either no input can come: end at once.
    if (any_key && QVEGetEnv("TROVINPUT")) {
        getkey();
        return;
    }
    if (isatty(STDIN_FILENO)) {
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
}

namespace {

[[noreturn]] void menu_fatal(const char* message) {
    std::printf("%s\n", message);
    Wait_Before_Fatal_Exit(1);
    std::exit(1);
}

// Stores a text in the pool; its offset, or fatal when it does not fit
// (checked before the copy, so the pool is never overrun).
int pool_store(const char* text) {
    size_t need = std::strlen(text) + 1;
    if (need > static_cast<size_t>(MENU_TEXT_POOL_SIZE - Menu_Text_Pool_Used))
        menu_fatal("Character-Buffer-Overflow in ?.DEF");
    int at = Menu_Text_Pool_Used;
    std::memcpy(Menu_Text_Pool + at, text, need);
    Menu_Text_Pool_Used += static_cast<int>(need);
    return at;
}

int kind_of(int c) {
    switch (c) {
    case '#':
        return MENU_KIND_PROGRAM;
    case 'X':
        return MENU_KIND_SERVER;
    case 'S':
        return MENU_KIND_SIMPLE;
    case 'C':
        return MENU_KIND_WATCHED;
    case 'I':
        return MENU_KIND_INTERNAL;
    default:
        return MENU_KIND_NONE;
    }
}

// The mask text: its i-th character (first 16 only) sets bit i unless "0".
uint16_t mask_of(const char* text) {
    uint16_t mask = 0;
    for (int i = 0; i < 16 && text[i]; ++i)
        if (text[i] != '0') mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

} // namespace

int Register_Batch_Menu_Item(QVE_MENUE_ITEM* item) {
    int before = Batch_Menu_Item_Count;
    if (item && Batch_Menu_Item_Count < BATCH_MENU_ITEMS_MAX)
        Batch_Menu_Items[Batch_Menu_Item_Count++] = item->text;
    return before;
}

QVE_MENUE* Read_Menu_Definition(FILE* file) {
    if (Skip_Blanks(file) != '{') return nullptr;
    int declared;
    if (std::fscanf(file, "%d", &declared) != 1)
        menu_fatal("Formatfehler in ?.DEF: Anzahl der Menuepunkte fehlt");
    if (declared <= 0) menu_fatal("Formatfehler in ?.DEF: Anzahl der Menuepunkte <= 0");

    auto* menu = static_cast<QVE_MENUE*>(std::calloc(1, sizeof(QVE_MENUE)));
    auto* items = static_cast<QVE_MENUE_ITEM*>(
        std::calloc(static_cast<size_t>(declared), sizeof(QVE_MENUE_ITEM)));
    if (!menu || !items) menu_fatal("Character-Buffer-Overflow in ?.DEF");
    menu->items = items;
    menu->reserved[MENU_LEVEL] = ++Menu_Nesting_Count;
    menu->reserved[MENU_FOURTH] = 1;

    for (;;) {
        int kind_char = Skip_Blanks(file);
        if (kind_char == '}') break;
        int state = Skip_Blanks(file);
        if (menu->n >= declared) menu_fatal("Error in ?.DEF: falsche Anzahl der Menuepunkte");
        QVE_MENUE_ITEM* item = &items[menu->n];

        char text[112];
        if (Read_Marked_String(file, text) <= 0) menu_fatal("Error in ?.DEF: invalid Menuetext");
        if (state == 'B') std::strcat(text, "    ");
        item->text = Menu_Text_Pool + pool_store(text);
        ++menu->n;
        int width = static_cast<int>(std::strlen(text));
        if (width > menu->reserved[MENU_WIDTH]) menu->reserved[MENU_WIDTH] = width;

        char help[112];
        if (Read_Marked_String(file, help) <= 0) menu_fatal("Error in ?.DEF: invalid HelpText-Id");
        item->reserved = pool_store(help) + 1;

        auto* entry = static_cast<MENU_EXEC_ENTRY*>(std::calloc(1, sizeof(MENU_EXEC_ENTRY)));
        if (!entry) menu_fatal("Character-Buffer-Overflow in ?.DEF");
        entry->kind = static_cast<int16_t>(kind_of(kind_char));
        entry->batch = state == 'B' ? 1 : 0;
        char program[112];
        if (Read_Marked_String(file, program) <= 0)
            menu_fatal("Error in ?.DEF: invalid ExeFile-Name");
        Copy_Cut(entry->program, sizeof entry->program, program);
        char mask[112];
        Read_Marked_String(file, mask);
        entry->category_mask = mask_of(mask);

        item->sub = Read_Menu_Definition(file);
        if (item->sub) menu->reserved[MENU_HAS_SUB] = 1;
        item->active = state == '-' ? 0 : 1;
        item->data = entry;
        item->fct = Program_Registry_Hooks.menu_runner;
        if (state == 'B') Register_Batch_Menu_Item(item);
    }
    --Menu_Nesting_Count;
    return menu;
}

void Free_Menu_Definition(QVE_MENUE* menu) {
    if (!menu) return;
    for (int i = 0; i < menu->n; ++i) {
        Free_Menu_Definition(menu->items[i].sub);
        std::free(menu->items[i].data);
    }
    std::free(menu->items);
    std::free(menu);
}

MENU_EXEC_ENTRY* Read_Default_Entry(FILE* file) {
    int kind = kind_of(Skip_Blanks(file));
    if (kind == MENU_KIND_NONE) return nullptr;
    char program[112], mask[112];
    if (Read_Marked_String(file, program) <= 0) {
        std::printf("Error in ?.DEF: invalid ExeFile-Name in #DEFAULT...\n");
        return nullptr;
    }
    if (Read_Marked_String(file, mask) <= 0) {
        std::printf("Error in ?.DEF: invalid FileCatMask in #DEFAULT...\n");
        return nullptr;
    }
    auto* entry = static_cast<MENU_EXEC_ENTRY*>(std::calloc(1, sizeof(MENU_EXEC_ENTRY)));
    if (!entry) return nullptr;
    entry->kind = static_cast<int16_t>(kind);
    Copy_Cut(entry->program, sizeof entry->program, program);
    entry->category_mask = mask_of(mask);
    return entry;
}
