// The desk view's way through the type tree: the stack of opened groups and
// the path text shown above the icons. Kept apart from the drawing so that
// its limits can be checked without a screen.
#include "details.h"

#include <cstring>
#include <vector>

void Clear_Desk_Path(DESK_PATH* path) { std::memset(path, 0, sizeof *path); }

int Push_Desk_Level(DESK_PATH* path, VERIFICATION_TYPE_NODE* group) {
    if (!group || path->depth >= DESK_MAX_LEVELS) return 0;
    size_t len = std::strlen(path->text);
    path->length[path->depth] = int(len);
    path->group[path->depth] = group;
    ++path->depth;
    // The separator goes between names only; whatever does not fit is cut.
    const char* parts[2] = {len ? " \x1A " : "", Type_Display_Path(group)};
    for (const char* part : parts)
        for (; *part && len < DESK_MAX_PATH; ++part)
            path->text[len++] = *part;
    path->text[len] = 0;
    return 1;
}

int Pop_Desk_Level(DESK_PATH* path) {
    if (path->depth <= 0) return 0;
    --path->depth;
    path->text[path->length[path->depth]] = 0;
    path->group[path->depth] = nullptr;
    return 1;
}

VERIFICATION_TYPE_NODE* Desk_Level(const DESK_PATH* path) {
    return path->depth > 0 ? path->group[path->depth - 1]->child : Verification_Types;
}

int Desk_Path_To(DESK_PATH* path, VERIFICATION_TYPE_NODE* node) {
    Clear_Desk_Path(path);
    if (!node) return 0;
    std::vector<VERIFICATION_TYPE_NODE*> chain;
    for (VERIFICATION_TYPE_NODE* g = node->type_number > 0 ? node->parent : node; g; g = g->parent)
        chain.push_back(g);
    // From the top down: the outermost groups first, as far as the stack goes.
    for (size_t i = chain.size(); i > 0 && Push_Desk_Level(path, chain[i - 1]); --i) {
    }
    return node->type_number > 0;
}
