// Menus: building the shown menus from the programs' records, the pop-up
// manager, the menu bar's commands and its activity; the pause and the
// opening of documents.
#include "frameint.h"
#include "menuint.h"
#include "qvemenu.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "plat/shellexec.h"

#include <cstring>
#include <string>

char* MENUE_EXEC_TEXT = nullptr;
void* MENUE_EXEC_DATA = nullptr;
QVE_MENUE* ACTIV_MENUE = nullptr;
// Read by the window procedure: bar commands 6001 .. 6000 + this.
int Main_Menu_Entries = 0;

namespace {

constexpr int POPUP_FIRST = 5000, POPUP_LIMIT = 6000, POPUP_POOL = 2000;
constexpr int BAR_FIRST = 6001, BAR_LIMIT = 7001, BAR_POOL = 5000;
constexpr int TEXT_MAX = 267;
// A menu that holds itself (directly or further down) would be built
// forever: deeper levels than this are left out.
constexpr int MAX_DEPTH = 16;

char g_bar_pool[BAR_POOL];
QVE_MENUE_ITEM* g_bar_table[BAR_LIMIT - BAR_FIRST];
MENU_TREE g_bar;
bool g_bar_installed = false;
QVE_MENUE* g_bar_menu = nullptr; // remembered, also while removed
int g_activity = 1;
int g_in_exec = 0;

int g_colours[6], g_shadow[4], g_spaces[5], g_font, g_call_always_flag;

const char* pool_text(MENU_POOL& pool, const char* text) {
    if (!text) text = "";
    size_t len = strnlen(text, TEXT_MAX);
    if (pool.used + (int)len + 1 > pool.size) return "????";
    char* p = pool.buf + pool.used;
    memcpy(p, text, len);
    p[len] = 0;
    pool.used += (int)len + 1;
    return p;
}

void build_level(const QVE_MENUE* menu, MENU_TREE& tree, int index, MENU_IDS& ids, MENU_POOL& pool,
                 int activity, int depth) {
    if (!menu || !menu->items || depth > MAX_DEPTH) return;
    for (int i = 0; i < menu->n && ids.next < ids.limit; ++i) {
        QVE_MENUE_ITEM* item = &menu->items[i];
        MENU_ENTRY e{};
        e.sub = -1;
        if (item->sub) {
            e.sub = (int)tree.menus.size();
            tree.menus.emplace_back();
            build_level(item->sub, tree, e.sub, ids, pool, activity, depth + 1);
        }
        e.label = pool_text(pool, item->text);
        e.grey = activity != 1 || item->active == 0;
        e.id = 0;
        if (ids.next < ids.limit) {
            e.id = ids.next;
            ids.table[ids.next - ids.first] = item;
            ++ids.next;
        }
        tree.menus[index].push_back(e);
    }
}

void remove_bar() {
    g_bar.menus.clear();
    g_bar_installed = false;
    Main_Menu_Entries = 0;
    memset(g_bar_table, 0, sizeof g_bar_table);
}

// Builds the bar from the remembered menu with the current activity.
bool build_bar() {
    remove_bar();
    if (!g_bar_menu) return false;
    MENU_POOL pool{g_bar_pool, BAR_POOL, 0};
    MENU_IDS ids{BAR_FIRST, BAR_LIMIT, BAR_FIRST, g_bar_table};
    Build_Menu(g_bar_menu, g_bar, ids, pool, g_activity);
    g_bar_installed = true;
    Main_Menu_Entries = ids.next - BAR_FIRST;
    return true;
}

bool window_layer_up() {
    DispatchPXMessage();
    return Frame_State >= 3;
}

void run_item(QVE_MENUE_ITEM* item) {
    MENUE_EXEC_TEXT = item->text;
    MENUE_EXEC_DATA = item->data;
    if (item->fct) item->fct();
}

} // namespace

const MENU_TREE* Menu_Bar_Tree() { return g_bar_installed && !g_bar.menus.empty() ? &g_bar : nullptr; }

int Build_Menu(const QVE_MENUE* menu, MENU_TREE& tree, MENU_IDS& ids, MENU_POOL& pool, int activity) {
    int start = ids.next;
    tree.menus.assign(1, {});
    build_level(menu, tree, 0, ids, pool, activity, 0);
    return ids.next - start;
}

int Menue_Manager(QVE_MENUE* menu) {
    if (!menu || !window_layer_up()) return 1;
    char pool_buf[POPUP_POOL];
    QVE_MENUE_ITEM* table[POPUP_LIMIT - POPUP_FIRST] = {};
    MENU_POOL pool{pool_buf, POPUP_POOL, 0};
    MENU_IDS ids{POPUP_FIRST, POPUP_LIMIT, POPUP_FIRST, table};
    MENU_TREE tree;
    Build_Menu(menu, tree, ids, pool, 1);

    Popup_Command = 0;
    Track_Popup_Menu(tree, Mouse_State.x, Mouse_State.y);
    // The click that closed the menu is not a press for the program.
    memset(Mouse_Counters, 0, sizeof Mouse_Counters);
    Mouse_State.buttons = 0;
    DispatchPXMessage();
    // Nor are the presses and releases the menu took: left in the queue,
    // the chosen item's first reader (an outline that follows the mouse
    // until a click, say) would take the menu's click for its own.
    Mouse_Queue.read = Mouse_Queue.write;
    Mouse_Queue.count = 0;

    int cmd = Popup_Command;
    Popup_Command = -1;
    if (cmd >= POPUP_FIRST && cmd < ids.next) {
        QVE_MENUE_ITEM* item = table[cmd - POPUP_FIRST];
        if (item && item->active && !item->sub) run_item(item);
    }
    return 0;
}

QVE_MENUE* QVESetMenu(QVE_MENUE* menu) {
    QVE_MENUE* prev = g_bar_menu;
    int old_height = Frame_Menu_Height();
    remove_bar();
    MAIN_MENU_COMMAND = -1;
    g_bar_menu = menu;
    if (menu && window_layer_up()) build_bar();
    Menu_Bar_Changed(old_height);
    return prev;
}

int QVEMenuActivity(int a) {
    int prev = g_activity;
    MAIN_MENU_COMMAND = -1;
    if (a == g_activity && a != 1) return prev;
    g_activity = (a == 1 || a == -1) ? a : 0;
    if (!g_bar_menu) return prev;
    int old_height = Frame_Menu_Height();
    if (g_activity != 0) build_bar();
    else remove_bar();
    Menu_Bar_Changed(old_height);
    return prev;
}

QVE_MENUE* QVEGetMenu() { return g_bar_menu; }
int QVEGetMenuActivity() { return g_activity; }

int QVECheckMenu() {
    if (!window_layer_up()) return 0;
    return (MAIN_MENU_COMMAND >= BAR_FIRST && MAIN_MENU_COMMAND < BAR_FIRST + Main_Menu_Entries) ? 1 : 0;
}

int QVEExecMenu() {
    window_layer_up();
    int cmd = MAIN_MENU_COMMAND;
    if (!g_bar_installed || cmd < BAR_FIRST || cmd >= BAR_FIRST + Main_Menu_Entries) return 0;
    MAIN_MENU_COMMAND = -1;
    QVE_MENUE_ITEM* item = g_bar_table[cmd - BAR_FIRST];
    // The bar's own greying counts as well as the item's flag: a command
    // that arrived while the bar was grey runs nothing.
    if (item && item->active && g_activity == 1 && !item->sub) {
        int was = g_in_exec;
        g_in_exec = 1;
        run_item(item);
        g_in_exec = was;
    }
    return 1;
}

int IsInsideQVEExecMenu() { return g_in_exec; }

int QVEResetMenu() {
    int cmd = MAIN_MENU_COMMAND;
    MAIN_MENU_COMMAND = -1;
    return cmd;
}

int Set_Menue_Colours(int c0, int c1, int c2, int c3, int c4, int c5) {
    int v[6] = {c0, c1, c2, c3, c4, c5};
    memcpy(g_colours, v, sizeof v);
    return c5;
}
int Set_Menue_Shadow(int s0, int s1, int s2, int s3) {
    int v[4] = {s0, s1, s2, s3};
    memcpy(g_shadow, v, sizeof v);
    return s3;
}
int Set_Menue_Spaces(int s0, int s1, int s2, int s3, int s4) {
    int v[5] = {s0, s1, s2, s3, s4};
    memcpy(g_spaces, v, sizeof v);
    return s4;
}
int Set_Menue_Font(int font) { return g_font = font; }
int ReSet_Menue_Call_Allways_Flag(int flag) { return g_call_always_flag = flag; }
void Set_Menue_Click_Time(int) {}

void QVESleep(int ms) {
    if (ms > 0) plat_sleep_ms((unsigned)ms);
}

int QVEExecuteStandardApplication(const char* path) {
    if (!path || !*path) return 0;
    std::string native;
    if (plat_path_to_native(path, native) != 0) return 0;
    return plat_shell_open(native.c_str()) == PLAT_SHELL_OPENED ? 1 : 0;
}
