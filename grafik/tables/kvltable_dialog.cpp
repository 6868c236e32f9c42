// The table dialog: a table below a search bar in a modal sheet of its own,
// run in passes so that a change of font builds the sheet again at the same
// place, scroll position and mouse position.
#include "kvlsearch.h"

#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>

namespace {

// Kept for the life of the process: the search terms of one dialog are
// offered in the next.
EDIT_LIST* g_list = nullptr;
SEARCH_BUTTONS* g_bar = nullptr;
// Outlives the pass, so a search from the menu goes in the direction last chosen with button 4 or
// 5.
int g_search_flags = 0;

// The state of the running pass; a hook may open another dialog, whose
// passes save it and put it back.
struct PASS_STATE {
    KVL_TABLE_AREA block;
    KVL_TABLE* table;
    // Zero while the pass runs. Reasons to stop are ORed in: bit 1 closes, bit 2 asks for another
    // pass, and any bit other than 1 makes run_pass write options and scroll position back.
    int result;
    const char* help_key;
};
PASS_STATE g_pass = {};

// Works on g_pass.table, so it may run only while a pass is on; the menu item and search buttons 4
// and 5 both end here.
void search_again() {
    if (!selectKVLTableString(g_list, g_pass.table, g_search_flags))
        SearchButtonsNotFoundMessage(g_bar);
}
void help() {
    if (g_pass.help_key) Hilfsblick(g_pass.help_key);
}
void end_pass() { g_pass.result |= 1; }

char g_text_search[] = "suchen", g_text_help[] = "Hilfe", g_text_end[] = "Ende";
// run_pass switches the help item on and off by its index 1, so the order of these entries
// matters.
QVE_MENUE_ITEM g_items[3] = {
    {g_text_search, 1, nullptr, 0, nullptr, search_again},
    {g_text_help, 1, nullptr, 0, nullptr, help},
    {g_text_end, 1, nullptr, 0, nullptr, end_pass},
};
QVE_MENUE g_menu = {3, {0, 0, 0, 0}, g_items};

// What the table and the bar need: the sheet's rectangle, the table's area.
struct PLACE {
    int left, top, right, bottom;
    KVL_TABLE_AREA table;
};

// Centres the sheet, then shifts it into the screen and the area. With b from 0 to 1000, centre
// 500, a bar of 300 and a table of 500 pixels, D is 500 and a wide enough screen gives the sheet
// 243 to 758; the table gets 251 to 750, exactly its 500 pixels.
PLACE place_sheet(const KVL_TABLE_AREA& b, const SEARCH_BUTTONS_INFO& bar,
                  const KVL_TABLE_INFO& table) {
    PLACE p;
    const int D = std::max(std::min(int(table.width), (b.x2 - b.x1) - 15), int(bar.width));
    const int width = D + 16;
    p.right = std::min({b.centre_x + width / 2, b.x2, NPIXEL_X - 1});
    p.left = p.right - width + 1;
    if (p.left < 0) p.left = 0, p.right = D + 15;
    // Tested last, so the left edge wins: a sheet wider than the area, as a wide bar can force,
    // sticks out on the right.
    if (p.left < b.x1) p.left = b.x1, p.right = b.x1 + D + 15;
    // The sheet needs 49 pixels besides bar and table: 33 above the bar, 8 between bar and table,
    // 8 below. (y2 - y1) - 48 is the area's height less those 49.
    int E = std::min(int(table.height), (b.y2 - b.y1) - bar.height - 48);
    if (E < 1) E = 0;
    const int height = bar.height + E + 49;
    p.bottom = std::min({b.centre_y + height / 2, b.y2, NPIXEL_Y - 1});
    p.top = p.bottom - height + 1;
    if (p.top < 0) p.top = 0, p.bottom = height - 1;
    if (p.top < b.y1) p.top = b.y1, p.bottom = b.y1 + height - 1;
    KVL_TABLE_AREA& a = p.table;
    a = b;
    a.x1 = p.left + 8;
    a.y1 = p.top + bar.height + 41;
    a.x2 = p.right - 8;
    a.y2 = p.bottom - 8;
    a.centre_x = (p.left + p.right) / 2;
    a.centre_y = (p.top + p.bottom + bar.height + 33) / 2;
    // The table's button numbers start above the bar's.
    a.button_base = bar.members + 1;
    // Bit 1 marks a mouse position carried over from the last pass; it is clamped because the
    // rebuilt sheet may be smaller.
    if (b.options & 1) {
        a.mouse_x = std::clamp(int(b.mouse_x), p.left, p.right);
        a.mouse_y = std::clamp(int(b.mouse_y), p.top, p.bottom);
    } else {
        a.mouse_x = (a.x1 + a.x2) / 2;
        a.mouse_y = (a.y1 + a.y2) / 2;
    }
    return p;
}

int run_pass(const char* title, const char* help_key, KVL_TABLE* table, KVL_TABLE_AREA& block,
             const KVL_TABLE_SHEET_HOOKS* hooks) {
    const int wheel = Get_MouseWheel_Activity();
    if (!g_list) g_list = newEditList(15, 10);
    if (g_list && !g_bar) g_bar = newSearchButtons(g_list, 15, 10);
    setSearchButtonsFont(g_bar, (block.options & KVL_TABLE_SMALL_FONT) ? 1 : 2);

    // Only for measuring: the sheet's place depends on the sizes of bar and table, so the real bar
    // area is made after place_sheet.
    SEARCH_BUTTONS_AREA probe = {36, block.x1, block.y1, help_key, 1};
    SEARCH_BUTTONS_INFO bar{};
    if (!getSearchButtonsInfo(g_bar, &probe, &bar)) return 0;
    KVL_TABLE_AREA wanted = block;
    // The same margins as in place_sheet, so that the table is measured for the room it can really
    // get.
    wanted.x1 = block.x1 + 8;
    wanted.y1 = block.y1 + bar.height + 41;
    wanted.x2 = block.x2 - 8;
    wanted.y2 = block.y2 - 8;
    KVL_TABLE_INFO need{};
    if (!getKVLTableInfo(table, &wanted, &need)) return 0;

    // Saved only after the early returns above, which therefore have nothing to put back.
    const PASS_STATE saved = g_pass;
    g_pass = {block, table, 0, help_key};
    g_items[1].active = help_key ? 1 : 0;
    const PLACE p = place_sheet(block, bar, need);

    int fg = 0, view[4];
    pxQFgc(&fg);
    pxQVwp(&view[0], &view[1], &view[2], &view[3]);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    // Room for the bar's members and the ten slots a table can use.
    Define_Prop_Sheet(p.left, p.top, p.right, p.bottom, 1, 0, title, bar.members + 10, 1);
    SEARCH_BUTTONS_AREA bar_area = {36, p.left, p.top + 33, help_key, 1};
    activateSearchButtons(g_bar, &bar_area);
    Draw_Funny_Line_to_PS(1, p.left, p.top + 33 + bar.height, p.right, p.top + 33 + bar.height);
    activateKVLTable(table, &p.table);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    QVE_MENUE* const previous_menu = PROP_SHEET_MENUE;
    PROP_SHEET_MENUE = &g_menu;

    if (hooks && hooks->start) hooks->start(table, hooks->start_data);
    if (block.options & 1) msStCu(p.table.mouse_x, p.table.mouse_y);
    else setSearchButtonsMouse(g_bar, 0);
    pxFlsh();

    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (g_pass.result == 0) {
        unsigned flags = QVE_LEFT_DOWN | QVE_RIGHT_DOWN | (wheel ? unsigned(QVE_WHEEL) : 0u);
        if (hooks && hooks->poll) {
            if (int r = hooks->poll(table, hooks->poll_data)) {
                // The hook's value goes into the result as it is: 1 closes, 2 builds the sheet
                // again. The loop test then ends the pass without waiting for a message.
                g_pass.result |= r;
                continue;
            }
            // The hook is asked again when nothing happens for a while.
            rec.timeout = 50;
            flags |= QVE_TIMEOUT;
        }
        if (GetQVEMessage(flags, &rec) & QVE_LOOP_ENDED) {
            g_pass.result |= 1;
            break;
        }
        bool rest = true;
        if (rec.left) {
            // The click goes back into the queue so that Quick_Check_Prop_Sheet can find the
            // member it hit.
            UnGet_Mouse_Event();
            const int member = Quick_Check_Prop_Sheet();
            // Set before any button acts, because drawKVLTableRow places a redrawn row by this
            // displacement.
            table->win.dx = dx;
            table->win.dy = dy;
            const int b = member >= 0 ? getSearchButtonsButton(g_bar, member) : -1;
            const int tb = member >= 0 ? getKVLTableButton(table, member) : -1;
            if (b >= 0) {
                rest = false;
                updateSearchButtons(g_bar, dx, dy, b);
                switch (b) {
                case 1: g_pass.result |= 1; break;
                case 4:
                    g_search_flags &= ~SEARCH_UPWARDS;
                    search_again();
                    break;
                case 5:
                    g_search_flags |= SEARCH_UPWARDS;
                    search_again();
                    break;
                case 6:
                    g_pass.block.options |= KVL_TABLE_SMALL_FONT;
                    // 6 contains bit 2, so KVLTablePropSheetEx runs another pass, and the font
                    // option changed in g_pass.block reaches the caller's block below.
                    g_pass.result |= 6;
                    break;
                case 7:
                    g_pass.block.options &= ~KVL_TABLE_SMALL_FONT;
                    g_pass.result |= 6;
                    break;
                default: break;
                }
            } else if (tb >= p.table.button_base) {
                rest = false;
                updateKVLTable(table, dx, dy, tb);
            }
        }
        if (!rest) continue;
        if (rec.right) Menue_Manager(PROP_SHEET_MENUE);
        else if (M_SCROLL || rec.wheel) Quick_Check_Prop_Sheet();
    }

    const int result = g_pass.result;
    if (result & ~1) {
        block.options = g_pass.block.options;
        block.first_column = table->win.column_drawn;
        block.top_row = table->win.top_drawn;
    }
    // The next sheet opens where the user left this one, since place_sheet starts from the centre.
    block.centre_x += dx;
    block.centre_y += dy;
    if (result & 2) {
        block.options |= 1;
        int mx = 0, my = 0;
        msStat(&mx, &my);
        block.mouse_x = mx;
        block.mouse_y = my;
    } else {
        block.options &= ~1;
    }
    deactivateKVLTable(table);
    deactivateSearchButtons(g_bar);
    if (hooks && hooks->end) hooks->end(table, hooks->end_data);
    PROP_SHEET_MENUE = previous_menu;
    Undefine_Prop_Sheet();
    pxView(view[0], view[1], view[2], view[3]);
    pxFgc(fg);
    pxFlsh();
    // g_pass comes back first, because the help item is then set from the outer pass's key.
    g_pass = saved;
    g_items[1].active = g_pass.help_key ? 1 : 0;
    return result;
}

} // namespace

int KVLTablePropSheetEx(const char* title, const char* help_key, KVL_TABLE* table,
                        KVL_TABLE_AREA* block, const KVL_TABLE_SHEET_HOOKS* hooks) {
    if (!table || !block) return 0;
    // The passes change a copy; only options, centre and scroll position go back, so the caller's
    // rectangle and mouse position stay untouched.
    KVL_TABLE_AREA copy = *block;
    while (run_pass(title, help_key, table, copy, hooks) & 2) {
    }
    block->options = copy.options;
    block->centre_x = copy.centre_x;
    block->centre_y = copy.centre_y;
    block->top_row = copy.top_row;
    block->first_column = copy.first_column;
    return copy.first_column;
}

int KVLTablePropSheet(const char* title, const char* help_key, KVL_TABLE* table,
                      KVL_TABLE_AREA* block) {
    return KVLTablePropSheetEx(title, help_key, table, block, nullptr);
}

// Null until a first pass has made it.
EDIT_LIST* KVLTableSheetEditList() { return g_list; }
SEARCH_BUTTONS* KVLTableSheetSearchButtons() { return g_bar; }
