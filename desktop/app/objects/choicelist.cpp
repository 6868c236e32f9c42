// The objects chosen on the desk: a list of nodes in the order they were
// chosen, and the menus' flag that follows it.
#include "choicelist.h"

#include <new>

// Holds the chosen objects in a doubly linked list that owns its nodes but not the objects.
// Lookups compare addresses and walk from the head, and adding goes through the same lookup, so an
// object has at most one node.
CHOICE_LIST Choice_List{};
int Choice_Entries_Active = 0;

namespace {

CHOICE_NODE* node_of(const DESKTOP_OBJECT* o) {
    for (CHOICE_NODE* n = Choice_List.head; n; n = n->next)
        if (n->object == o) return n;
    return nullptr;
}

// On a side without a neighbour the list's own head or tail takes the link, so unlinking the only
// node leaves both null. Since n is freed here, callers must not read it afterwards.
void unlink(CHOICE_NODE* n) {
    (n->prev ? n->prev->next : Choice_List.head) = n->next;
    (n->next ? n->next->prev : Choice_List.tail) = n->prev;
    delete n;
    --Choice_List.count;
}

} // namespace

int Object_Is_Chosen(const DESKTOP_OBJECT* object) {
    return object && node_of(object) ? 1 : 0;
}

int Add_Object_To_Choice(DESKTOP_OBJECT* object) {
    if (!object) return 0;
    if (node_of(object)) return 1;
    CHOICE_NODE* n = new (std::nothrow) CHOICE_NODE{object, Choice_List.tail, nullptr};
    if (!n) return 0;
    (Choice_List.tail ? Choice_List.tail->next : Choice_List.head) = n;
    Choice_List.tail = n;
    ++Choice_List.count;
    return 1;
}

int Remove_Object_From_Choice(const DESKTOP_OBJECT* object) {
    CHOICE_NODE* n = node_of(object);
    if (!n) return 0;
    unlink(n);
    return 1;
}

void Empty_Choice_List() {
    while (Choice_List.head)
        unlink(Choice_List.head);
    Choice_List = CHOICE_LIST{};
    Update_Choice_Entries();
}

void Update_Choice_Entries() {
    Choice_Entries_Active = Choice_List.count > 0 ? 1 : 0;
}
