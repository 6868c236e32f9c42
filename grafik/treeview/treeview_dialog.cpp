// The modal tree dialogs: a tree view below a search bar in a sheet of its
// own, run in passes so that a change of font builds the sheet again at the
// same centre with the mouse where it was; and the one-level check list
// built from an array of texts.
#include "treeview_dialog_int.h"

#include "kvlsearch.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

namespace {

// Kept for the life of the process: the terms of one dialog are offered in
// the next, and the direction of the last search is the menu's.
EDIT_LIST* g_list = nullptr;
SEARCH_BUTTONS* g_bar = nullptr;
int g_search_flags = 0;
// The options a selection list shows with; the font choice carries over.
int32_t g_list_options = TV_SELECTION_LIST_OPTIONS;

// The running pass; a hook may open another dialog, whose passes save it
// and put it back.
struct PASS_STATE {
    TREEVIEW* view;
    const char* help_key;
    TREEVIEW_AREA* block;
    int result;
};
// The menu's callbacks take no arguments, so they reach the running pass through this. result
// stays 0 while the message loop runs; any bit set in it ends the loop.
PASS_STATE g_pass = {};

// Uses the direction kept in g_search_flags, which the two search buttons set first, so the menu
// entry repeats the search in the last direction.
void search_again() {
    if (!selectTreeViewString(g_list, g_pass.view, g_search_flags))
        SearchButtonsNotFoundMessage(g_bar);
}
void help() {
    if (g_pass.help_key) Hilfsblick(g_pass.help_key);
}
void end_pass() {
    g_pass.result |= TV_PASS_CLOSE;
}

char g_text_search[] = "suchen", g_text_help[] = "Hilfe", g_text_end[] = "Ende";
QVE_MENUE_ITEM g_items[3] = {
    {g_text_search, 1, nullptr, 0, nullptr, search_again},
    {g_text_help, 1, nullptr, 0, nullptr, help},
    {g_text_end, 1, nullptr, 0, nullptr, end_pass},
};
QVE_MENUE g_menu = {3, {0, 0, 0, 0}, g_items};

// One life of the sheet: measure, define, run the message loop, take down. What must outlast it,
// namely scroll position, centre, font option and mouse, is written into block, from which the
// next pass builds. Returns 0 when the bar or the tree cannot be measured.
int run_pass(const char* title, const char* help_key, TREEVIEW* view, TREEVIEW_AREA& block,
             const TREEVIEW_SHEET_HOOKS* hooks) {
    const int wheel = Get_MouseWheel_Activity();
    if (!g_list) g_list = newEditList(15, 10);
    if (g_list && !g_bar) g_bar = newSearchButtons(g_list, 15, 10);
    setSearchButtonsFont(g_bar, (block.flags & TVA_SMALL_FONT) ? 1 : 2);
    const bool checks = !(block.flags & TVA_NO_CHECKS);
    // The third font size has no tree font; OK means nothing without marks.
    const int32_t bar_options = 0x20 | (checks ? 0 : 0x4);

    // Both size queries come before g_pass, the drawing state or the sheet are touched, so their
    // early returns have nothing to undo.
    SEARCH_BUTTONS_AREA probe = {bar_options, block.x1, block.y1, help_key, 1};
    SEARCH_BUTTONS_INFO bar{};
    if (!getSearchButtonsInfo(g_bar, &probe, &bar)) return 0;
    TREEVIEW_AREA wanted;
    tv_dialog_wanted_area(&block, &wanted);
    int32_t need[3] = {};
    if (!getTreeViewInfo(view, &wanted, need)) return 0;

    const PASS_STATE saved = g_pass;
    g_pass = {view, help_key, &block, 0};
    g_items[1].active = help_key ? 1 : 0;
    // A pick left over from before would make the first click on the tree close this pass with OK.
    TreeViewElementPick = nullptr;
    if (checks) saveTreeViewElementState(view, TV_CHECKED | TV_PARTLY);

    int sheet[4];
    tv_dialog_sheet_rect(&block, need[1], need[2], NPIXEL_X, NPIXEL_Y, sheet);
    const int left = sheet[0], top = sheet[1], right = sheet[2], bottom = sheet[3];
    TREEVIEW_AREA area;
    tv_dialog_tree_area(&block, sheet, &area);

    int fg = 0, port[4];
    pxQFgc(&fg);
    pxQVwp(&port[0], &port[1], &port[2], &port[3]);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Define_Prop_Sheet(left, top, right, bottom, 1, 0, title, 30, 1);
    // Bar, line and tree share fixed offsets: with top at 100 the bar starts at 133, the line lies
    // at 168 and the tree begins at 100 + 35 + 41 = 176. Changing one means changing
    // tv_dialog_tree_area and tv_dialog_wanted_area as well.
    SEARCH_BUTTONS_AREA bar_area = {bar_options, left, top + 33, help_key, 1};
    activateSearchButtons(g_bar, &bar_area);
    Draw_Funny_Line_to_PS(1, left, top + 68, right, top + 68);
    activateTreeView(view, &area);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    QVE_MENUE* const previous_menu = PROP_SHEET_MENUE;
    PROP_SHEET_MENUE = &g_menu;

    if (hooks && hooks->start) hooks->start(view, hooks->start_data);
    if (block.flags & TV_DIALOG_PLACE_MOUSE)
        msStCu(area.mouse_x, area.mouse_y);
    else
        setSearchButtonsMouse(g_bar, 0);
    pxFlsh();

    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (g_pass.result == 0) {
        unsigned flags = QVE_LEFT_DOWN | QVE_RIGHT_DOWN | (wheel ? unsigned(QVE_WHEEL) : 0u);
        if (hooks && hooks->poll) {
            // A poll result other than 0 is taken as pass bits as it stands, and ends the loop at
            // its next test without waiting for a message.
            if (int r = hooks->poll(view, hooks->poll_data)) {
                g_pass.result |= r;
                continue;
            }
            // The hook is asked again when nothing happens for a while.
            rec.timeout = 50;
            flags |= QVE_TIMEOUT;
        }
        if (GetQVEMessage(flags, &rec) & QVE_LOOP_ENDED) {
            g_pass.result |= TV_PASS_CLOSE;
            break;
        }
        bool rest = true;
        if (rec.left) {
            // The press goes back into the queue so that Quick_Check_Prop_Sheet can find it and
            // name the member that was hit.
            UnGet_Mouse_Event();
            const int member = Quick_Check_Prop_Sheet();
            view->geo.origin_x = dx;
            view->geo.origin_y = dy;
            const int b = member >= 0 ? getSearchButtonsButton(g_bar, member) : -1;
            const int tb = member >= 0 ? getTreeViewButton(view, member) : -1;
            if (b >= 1) {
                rest = false;
                updateSearchButtons(g_bar, dx, dy, b);
                // Button numbers start at 1, hence the subtraction. Case 0 puts the marks back, 2
                // accepts them, 3 and 4 search down and up, 5 and 6 change the font; other buttons
                // need nothing beyond updateSearchButtons.
                switch (b - 1) {
                case 0:
                    g_pass.result |= TV_PASS_CLOSE;
                    if (checks) restoreTreeViewElementState(view, TV_CHECKED | TV_PARTLY);
                    break;
                case 2:
                    g_pass.result |= TV_PASS_CLOSE | TV_PASS_OK;
                    break;
                case 3:
                    g_search_flags &= ~SEARCH_UPWARDS;
                    search_again();
                    break;
                case 4:
                    g_search_flags |= SEARCH_UPWARDS;
                    search_again();
                    break;
                case 5:
                    // The tree's layout hangs on the font, so the button only changes the option
                    // and asks for a new pass, which lays out everything afresh.
                    g_pass.block->flags |= TVA_SMALL_FONT;
                    g_pass.result |= TV_PASS_AGAIN | TV_PASS_REDO;
                    break;
                case 6:
                    g_pass.block->flags &= ~TVA_SMALL_FONT;
                    g_pass.result |= TV_PASS_AGAIN | TV_PASS_REDO;
                    break;
                default:
                    break;
                }
            } else if (tb >= TV_DIALOG_TREE_BASE) {
                rest = false;
                updateTreeView(view, dx, dy, tb);
                // An element picked inside updateTreeView closes the dialog with OK. TV_PASS_REDO
                // alone brings no further pass, as run_dialog looks only at TV_PASS_AGAIN.
                if (TreeViewElementPick) g_pass.result |= TV_PASS_CLOSE | TV_PASS_REDO | TV_PASS_OK;
            }
        }
        if (!rest) continue;
        if (rec.right)
            Menue_Manager(PROP_SHEET_MENUE);
        else if (M_SCROLL || rec.wheel)
            Quick_Check_Prop_Sheet();
    }

    const int result = g_pass.result;
    // The scroll position is taken before the view is deactivated. The centre follows the
    // displacement: 400 with dx 30 becomes 430, where the next pass centres its sheet as far as
    // the limits allow.
    block.first_column = view->geo.first_column;
    block.first_line = view->geo.first_line;
    block.centre_x += dx;
    block.centre_y += dy;
    if (result & TV_PASS_AGAIN) {
        int mx = 0, my = 0;
        msStat(&mx, &my);
        block.mouse_x = mx;
        block.mouse_y = my;
        block.flags |= TV_DIALOG_PLACE_MOUSE;
    } else {
        block.flags &= ~TV_DIALOG_PLACE_MOUSE;
    }
    deactivateTreeView(view);
    deactivateSearchButtons(g_bar);
    if (hooks && hooks->end) hooks->end(view, hooks->end_data);
    PROP_SHEET_MENUE = previous_menu;
    Undefine_Prop_Sheet();
    pxView(port[0], port[1], port[2], port[3]);
    pxFgc(fg);
    pxFlsh();
    g_pass = saved;
    // All passes share the one menu, so the entry must follow the restored help key and not that
    // of the pass just ended.
    g_items[1].active = g_pass.help_key ? 1 : 0;
    return result;
}

// Passes on the block until one ends without asking for another; the last
// pass's result.
int run_dialog(const char* title, const char* help_key, TREEVIEW* view, TREEVIEW_AREA& block,
               const TREEVIEW_SHEET_HOOKS* hooks) {
    int result;
    do
        result = run_pass(title, help_key, view, block, hooks);
    while (result & TV_PASS_AGAIN);
    return result;
}

} // namespace

// The passes work on a copy, so the caller's rectangle and mouse words stay as they were; only the
// options, centre and scroll position go back. A cancelled pass, an ended loop and a failed set-up
// all give 0.
int TreeViewPropSheetEx(const char* title, const char* help_key, TREEVIEW* view,
                        TREEVIEW_AREA* block, const TREEVIEW_SHEET_HOOKS* hooks) {
    if (!view || !block) return 0;
    TREEVIEW_AREA copy = *block;
    const int result = run_dialog(title, help_key, view, copy, hooks);
    block->flags = copy.flags;
    block->centre_x = copy.centre_x;
    block->centre_y = copy.centre_y;
    block->first_line = copy.first_line;
    block->first_column = copy.first_column;
    return (result & TV_PASS_OK) ? 1 : 0;
}

int TreeViewPropSheet(const char* title, const char* help_key, TREEVIEW* view,
                      TREEVIEW_AREA* block) {
    return TreeViewPropSheetEx(title, help_key, view, block, nullptr);
}

// Runs a throwaway view over the texts. marks changes only on OK, but dx and dy are set after a
// cancel too: with x1 100 and x2 500 the centre starts at 300, and 340 at the end gives dx 40.
int TreeViewSelectionList(int x1, int y1, int x2, int y2, const char* title, const char* help_key,
                          const char* heading, const char* const* texts, int* marks, int count,
                          int* dx, int* dy) {
    TREEVIEW* view = tv_new_selection_view(heading, texts, count, marks);
    if (!view) return 0;
    TREEVIEW_AREA block{};
    block.flags = g_list_options;
    block.x1 = x1, block.y1 = y1, block.x2 = x2, block.y2 = y2;
    block.centre_x = (x1 + x2) / 2;
    block.centre_y = (y1 + y2) / 2;
    block.button_base = 1;
    const int result = run_dialog(title, help_key, view, block, nullptr);
    g_list_options = block.flags;
    if (dx) *dx = block.centre_x - (x1 + x2) / 2;
    if (dy) *dy = block.centre_y - (y1 + y2) / 2;
    const bool ok = result & TV_PASS_OK;
    if (ok) tv_selection_marks(view, marks, count);
    deleteTreeView(view);
    return ok ? 1 : 0;
}

EDIT_LIST* TreeViewSheetEditList() {
    return g_list;
}
SEARCH_BUTTONS* TreeViewSheetSearchButtons() {
    return g_bar;
}
