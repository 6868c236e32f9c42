// The shared desk state and its list helpers.
#include "deskstate.h"

#include <cstdlib>

DESK_STATE DESK{};

DESK_ENTRY* Desk_List_Entry(int n) {
    if (n < 0) return nullptr;
    DESK_ENTRY* e = DESK.list;
    while (e && n-- > 0) e = e->next;
    return e;
}

void Free_Desk_List(DESK_ENTRY* head) {
    while (head) {
        DESK_ENTRY* next = head->next;
        std::free(head);
        head = next;
    }
}
