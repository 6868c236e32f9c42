// The run information a component program leaves (<name>.RTI) and the
// object descriptions <name>.QVE.
#include "runinfo.h"

#include "desk_int.h"
#include "deskhist.h"
#include "deskindex.h"
#include "deskview.h"

#include "plat/fs.h"
#include "plat/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kLineMax = 154;

// A plain file name of the current folder: no separator, no drive.
bool plain_name(const char* name) {
    return name[0] && !std::strpbrk(name, "/\\:") && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// One line of at most 154 characters; a longer line's rest is passed over.
bool read_line(FILE* f, char* buf, size_t size) {
    if (!std::fgets(buf, int(size), f)) return false;
    const size_t len = std::strlen(buf);
    if (len == size - 1 && buf[len - 1] != '\n') {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

bool decimal(const char* text, long* out) {
    char* end;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    *out = v;
    return true;
}

// The new object takes the old one's place in its list, so that a
// storage-panel object stays in the panel and the index keeps its order.
void replace_in_list(DESKTOP_OBJECT* old_object, DESKTOP_OBJECT* new_object) {
    const bool storage = old_object->kind > DESK_KIND_STORAGE;
    DESKTOP_OBJECT*& head = storage ? DESKV.storage : DESKV.head;
    DESKTOP_OBJECT* before = head == old_object ? nullptr : Find_Object_Predecessor(old_object);
    if (head != old_object && !before) {
        // Not listed: the new object stands at the end of its list.
        if (storage) {
            DESKTOP_OBJECT** p = &DESKV.storage;
            while (*p)
                p = &(*p)->next;
            *p = new_object;
        } else {
            if (DESKV.tail) DESKV.tail->next = new_object;
            else DESKV.head = new_object;
            DESKV.tail = new_object;
        }
        return;
    }
    new_object->next = old_object->next;
    if (before) before->next = new_object;
    else head = new_object;
    if (!storage && DESKV.tail == old_object) DESKV.tail = new_object;
    old_object->next = nullptr;
}

} // namespace

void Read_Run_Info() {
    DESKTOP_OBJECT* old_object = Active_Desk_Object;
    if (!old_object) return;
    const int base_kind = old_object->kind > DESK_KIND_STORAGE ? old_object->kind - DESK_KIND_STORAGE
                                                                : old_object->kind;
    DESKTOP_OBJECT* o = New_Desk_Object(base_kind == DESK_KIND_FOLDER ? "!" : old_object->name);
    if (!o) return;
    Remove_Object_From_List(o); // New_Desk_Object appended it to the open folder
    Copy_Cut(o->name, sizeof o->name, old_object->name);
    o->x = old_object->x;
    o->y = old_object->y;
    o->width = old_object->width;
    o->height = old_object->height;
    o->kind = old_object->kind;
    o->sub = old_object->sub;
    o->id = old_object->id;
    o->changed_mask = old_object->changed_mask;
    o->compressed_mask = old_object->compressed_mask;
    o->state = old_object->state;
    o->class_entry = old_object->class_entry;
    o->extra = old_object->extra;
    std::memcpy(o->display_name, old_object->display_name, sizeof o->display_name);
    o->size = 0;
    replace_in_list(old_object, o);
    old_object->extra = nullptr;
    Free_Desk_Object(old_object);
    Active_Desk_Object = o;

    if (!plain_name(o->name)) return;
    const std::string rti = plat_native(std::string(o->name) + ".RTI");
    FILE* f = std::fopen(rti.c_str(), "rb");
    if (!f) return;
    o->state = 0;
    char line[kLineMax + 2];
    while (read_line(f, line, sizeof line)) {
        const char* argument = std::strlen(line) >= 5 ? line + 5 : "";
        long n;
        if (std::strncmp(line, "SAVE", 4) == 0) {
            if (decimal(argument, &n) && n >= 1 && n <= 16) o->changed_mask |= uint16_t(1u << (n - 1));
        } else if (std::strncmp(line, "STAT", 4) == 0) {
            if (decimal(argument, &n) && n > long(o->state) && n <= 0xFFFF) o->state = uint16_t(n);
        } else if (std::strncmp(line, "HIST", 4) == 0 && std::strlen(line) > 4) {
            // The line end goes, never a character of the text.
            std::string text = argument;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            Write_History_Entry(o->name, text.c_str(), 0);
        }
    }
    std::fclose(f);
    plat_fs_delete_file(rti.c_str());
}

int Write_Object_Description(const DESKTOP_OBJECT* object) {
    if (!object) return 0;
    const int k = object->kind;
    if (k != DESK_KIND_COMPONENT && k != DESK_KIND_FOLDER && k != DESK_KIND_EXTERNAL &&
        k != DESK_KIND_PRINT_LIST)
        return 0;
    if (!plain_name(object->name)) return 0;
    FILE* f = std::fopen(plat_native(std::string(object->name) + ".QVE").c_str(), "w");
    if (!f) return 0;
    const int written = Write_Index_Line(f, object);
    return (std::fclose(f) == 0 && written) ? 1 : 0;
}
