// The pieces of the modal tree dialogs that stand apart from their search
// bar: the one-level check list a selection list shows and the marks it
// hands back, and where a dialog's sheet and its tree go for a wanted size.
#include "treeview_dialog_int.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Text and item are separate malloc blocks, so both are released with std::free, the text first
// because the item holds the pointer to it. Either both exist or the call returns null and nothing
// is left behind.
TREEVIEW_ITEM* owned_copy(const char* text, int32_t flags, int32_t id) {
    char* copy = strdup(text);
    if (!copy) return nullptr;
    auto* item = static_cast<TREEVIEW_ITEM*>(std::malloc(sizeof(TREEVIEW_ITEM)));
    if (!item) {
        std::free(copy);
        return nullptr;
    }
    *item = TREEVIEW_ITEM{copy, flags | TV_OWNED, id, 0};
    return item;
}

} // namespace

TREEVIEW* tv_new_selection_view(const char* heading, const char* const* texts, int count,
                                const int* marks) {
    if (!heading) return nullptr;
    TREEVIEW* v = newTreeView();
    if (!v) return nullptr;
    TREEVIEW_ITEM* head = owned_copy(heading, TV_OPEN, -1);
    TREEVIEW_ELEMENT* root = head ? addTreeViewItem(v, nullptr, head) : nullptr;
    if (!root) {
        if (head) std::free(head->text), std::free(head);
        deleteTreeView(v);
        return nullptr;
    }
    // A skipped text still uses up its index: with a null second entry of three, the leaves get
    // ids 0 and 2, so marks stay in step with texts.
    for (int i = 0; i < count && texts; ++i) {
        if (!texts[i]) continue;
        int32_t flags = TV_LEAF | (marks && marks[i] ? TV_CHECKED : 0);
        TREEVIEW_ITEM* item = owned_copy(texts[i], flags, i);
        // A text that cannot be copied ends the list where it got.
        if (!item) break;
        if (!addTreeViewItem(v, root, item)) {
            std::free(item->text);
            std::free(item);
            break;
        }
    }
    return v;
}

void tv_selection_marks(const TREEVIEW* view, int* marks, int count) {
    if (!view || !view->root || !marks) return;
    for (const TREEVIEW_ELEMENT* c = view->root->first_child; c; c = c->next_sibling) {
        int i = c->item->id;
        if (i >= 0 && i < count) marks[i] = (c->item->flags & TV_CHECKED) ? 1 : 0;
    }
}

void tv_dialog_wanted_area(const TREEVIEW_AREA* block, TREEVIEW_AREA* out) {
    *out = *block;
    out->x1 = block->x1 + 8;
    // The same insets as in tv_dialog_tree_area, so the tree is measured against the room that the
    // largest sheet would give it.
    out->y1 = block->y1 + TV_DIALOG_BAR_HEIGHT + 41;
    out->x2 = block->x2 - 8;
    out->y2 = block->y2 - 8;
}

void tv_dialog_sheet_rect(const TREEVIEW_AREA* block, int wanted_width, int wanted_height,
                          int screen_width, int screen_height, int rect[4]) {
    const int x1 = block->x1, y1 = block->y1, x2 = block->x2, y2 = block->y2;
    // The tree gets the width it wants, at least 495 and otherwise at most what the rectangle
    // holds, plus 8 on each side: a wanted 600 in x 0 to 799 gives 616, a wanted 300 gives 511.
    // The minimum wins even in a narrower rectangle.
    int width = std::max(TV_DIALOG_MIN_WIDTH, std::min(wanted_width, x2 - x1 - 15)) + 16;
    int right = std::min({block->centre_x + width / 2, x2, screen_width - 1});
    int left = right - width + 1;
    // The left limits are applied last, so a sheet too wide for its room sticks out on the right
    // and not on the left.
    if (left < 0) left = 0, right = width - 1;
    if (left < x1) left = x1, right = x1 + width - 1;
    // 84 pixels go to the bar and the margins, so a wanted 200 gives 284 when the rectangle allows
    // it.
    int height = TV_DIALOG_BAR_HEIGHT + 49 +
                 std::max(0, std::min(wanted_height, y2 - y1 - TV_DIALOG_BAR_HEIGHT - 48));
    int bottom = std::min({block->centre_y + height / 2, y2, screen_height - 1});
    int top = bottom - height + 1;
    if (top < 0) top = 0, bottom = height - 1;
    if (top < y1) top = y1, bottom = y1 + height - 1;
    rect[0] = left, rect[1] = top, rect[2] = right, rect[3] = bottom;
}

void tv_dialog_tree_area(const TREEVIEW_AREA* block, const int sheet[4], TREEVIEW_AREA* out) {
    *out = *block;
    out->x1 = sheet[0] + 8;
    out->y1 = sheet[1] + TV_DIALOG_BAR_HEIGHT + 41;
    out->x2 = sheet[2] - 8;
    out->y2 = sheet[3] - 8;
    out->centre_x = (out->x1 + out->x2) / 2;
    out->centre_y = (out->y1 + out->y2) / 2;
    out->button_base = TV_DIALOG_TREE_BASE;
    if (block->flags & TV_DIALOG_PLACE_MOUSE) {
        // The sheet may have changed size since the last pass, so the mouse is held inside the new
        // one.
        out->mouse_x = std::clamp(block->mouse_x, sheet[0], sheet[2]);
        out->mouse_y = std::clamp(block->mouse_y, sheet[1], sheet[3]);
    } else {
        out->mouse_x = out->centre_x;
        out->mouse_y = out->centre_y;
    }
}
