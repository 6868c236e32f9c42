// Desk objects: making one with its symbol, freeing it, the symbol files
// and the lists' small services.
#include "deskobj.h"

#include "desk_int.h"
#include "deskindex.h"
#include "deskview.h"

#include "plat/path.h"
#include "qveenv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

DESKTOP_OBJECT* Active_Desk_Object = nullptr;
int (*Check_Object_In_Process)(const char*, int) = nullptr;

namespace {

// Only overwrites the pointer, so a caller replacing a symbol must free the old layers first.
void set_symbol(DESKTOP_OBJECT* o, MASK_LAYER* layers, int count, int bitmap) {
    o->layers = layers;
    o->layer_count = int16_t(count);
    o->picture = bitmap ? 1 : 0;
}

// The folder symbol's layers belong to DESKV and are shared by the objects that show it. Code that
// frees an object's layers asks here first, or the other folders would be left with a dangling
// pointer.
bool is_folder_symbol(const MASK_LAYER* layers) {
    return layers && layers == DESKV.folder_symbol;
}

} // namespace

// A layer is one decimal colour followed by 256 hex words, and layers are chained in file order.
// Parsing ends at the first layer that cannot be read in full; that one is dropped and the
// complete ones before it are kept. The caller owns the returned list and releases it with
// Free_Mask_Layers.
MASK_LAYER* Parse_Mask_Layers(const char* text, size_t length, int* count, int* bitmap) {
    MASK_LAYER* head = nullptr;
    MASK_LAYER** tail = &head;
    int n = 0;
    size_t i = 0;
    long colour;
    while (Desk_Scan_Decimal(text, length, i, colour)) {
        auto* l = static_cast<MASK_LAYER*>(std::calloc(1, sizeof(MASK_LAYER)));
        if (!l) break;
        l->colour = int32_t(colour);
        int w = 0;
        for (; w < 256; ++w)
            if (!Desk_Scan_Hex_Word(text, length, i, l->words[w])) break;
        if (w < 256) {
            std::free(l);
            break;
        }
        *tail = l;
        tail = &l->next;
        ++n;
    }
    if (count) *count = n;
    // A text starting with "BM" fails the very first decimal scan, so n is still 0 here.
    if (bitmap) *bitmap = (n == 0 && length >= 2 && text[0] == 'B' && text[1] == 'M') ? 1 : 0;
    return head;
}

// True means the file could be read, not that it held layers: a bitmap gives true with a null list
// and count 0. On false the outputs are left untouched.
bool Read_Mask_File(const char* path, MASK_LAYER** layers, int* count, int* bitmap) {
    std::string text;
    if (!path || !*path || !Desk_Read_Whole_File(plat_native(path), text)) return false;
    int n = 0, bm = 0;
    MASK_LAYER* l = Parse_Mask_Layers(text.data(), text.size(), &n, &bm);
    if (layers) *layers = l;
    else Free_Mask_Layers(l);
    if (count) *count = n;
    if (bitmap) *bitmap = bm;
    return true;
}

void Free_Mask_Layers(MASK_LAYER* layers) {
    while (layers) {
        MASK_LAYER* next = layers->next;
        std::free(layers);
        layers = next;
    }
}

// The object is appended to the desk list even when no symbol file could be read; it then simply
// has no layers.
DESKTOP_OBJECT* New_Desk_Object(const char* symbol) {
    auto* o = static_cast<DESKTOP_OBJECT*>(std::calloc(1, sizeof(DESKTOP_OBJECT)));
    if (!o) return nullptr;
    if (!symbol) symbol = "<empty>";
    Copy_Cut(o->name, sizeof o->name, symbol);
    o->x = o->y = 50;
    o->width = o->height = 64;
    if (std::strcmp(symbol, "!") == 0) {
        // Must come first, because the next lines copy the pointer and count out of DESKV.
        Ensure_Folder_Symbol();
        o->layers = DESKV.folder_symbol;
        o->layer_count = int16_t(DESKV.folder_symbol_count);
        o->picture = 1;
        o->width = 44;
    } else if (std::strcmp(symbol, "<empty>") != 0) {
        MASK_LAYER* layers = nullptr;
        int count = 0, bitmap = 0;
        bool read;
        if (std::strcmp(symbol, "*") == 0) {
            read = Read_Mask_File(DESKV.standard_symbol, &layers, &count, &bitmap);
        } else {
            read = Read_Mask_File((std::string(symbol) + ".MSK").c_str(), &layers, &count, &bitmap);
            if (!read) {
                const char* data = QVEGetEnv("DATA");
                read = Read_Mask_File((std::string(data ? data : "") + "\\QUESTION.MSK").c_str(), &layers,
                                      &count, &bitmap);
            }
        }
        if (read) set_symbol(o, layers, count, bitmap);
    }
    if (DESKV.tail) DESKV.tail->next = o;
    else DESKV.head = o;
    DESKV.tail = o;
    return o;
}

std::string Desk_Shown_Name(const char* display_name) {
    if (!display_name) return {};
    return std::string(display_name, std::strcspn(display_name, "|"));
}

std::string Desk_Name_Rest(const char* display_name) {
    const char* bar = display_name ? std::strchr(display_name, '|') : nullptr;
    return bar ? std::string(bar) : std::string();
}

// The hidden part from the bar on survives an edit: "B" over the old "A|xy" gives "B|xy". If the
// result is too long, the shown part is shortened. A bar typed by the user replaces the old rest
// altogether.
std::string Desk_Edited_Name(const std::string& shown, const char* old_display_name) {
    constexpr size_t most = sizeof DESKTOP_OBJECT::display_name - 1;
    if (shown.find('|') != std::string::npos) return shown.substr(0, most);
    // Cutting the rest to `most` keeps the subtraction below from wrapping under zero.
    const std::string rest = Desk_Name_Rest(old_display_name).substr(0, most);
    return shown.substr(0, most - rest.size()) + rest;
}

// Does not unlink the object; a listed one must go through Remove_Object_From_List beforehand.
void Free_Desk_Object(DESKTOP_OBJECT* object) {
    if (!object) return;
    if (!is_folder_symbol(object->layers)) Free_Mask_Layers(object->layers);
    if (Active_Desk_Object == object) Active_Desk_Object = nullptr;
    std::free(object);
}

void Reload_Object_Symbol(DESKTOP_OBJECT* object) {
    if (!object) return;
    MASK_LAYER* layers = nullptr;
    int count = 0, bitmap = 0;
    if (!Read_Mask_File((std::string(object->name) + ".MSK").c_str(), &layers, &count, &bitmap)) return;
    // The old layers go only after the new file was read, so a failed read keeps the present
    // symbol.
    if (!is_folder_symbol(object->layers)) Free_Mask_Layers(object->layers);
    set_symbol(object, layers, count, bitmap);
}

// The kind decides which list is searched, so it must not change between the two lists while the
// object is linked. Null also comes back for the head, which has no predecessor.
DESKTOP_OBJECT* Find_Object_Predecessor(DESKTOP_OBJECT* object) {
    if (!object) return nullptr;
    DESKTOP_OBJECT* o = object->kind > DESK_KIND_STORAGE ? DESKV.storage : DESKV.head;
    for (; o; o = o->next)
        if (o->next == object) return o;
    return nullptr;
}

void Remove_Object_From_List(DESKTOP_OBJECT* object) {
    if (!object) return;
    const bool storage = object->kind > DESK_KIND_STORAGE;
    // A reference, so that assigning `head` below changes DESKV itself.
    DESKTOP_OBJECT*& head = storage ? DESKV.storage : DESKV.head;
    DESKTOP_OBJECT* before = nullptr;
    if (head != object) {
        before = Find_Object_Predecessor(object);
        if (!before) return; // not in the list
        before->next = object->next;
    } else {
        head = object->next;
    }
    // Only the desk list keeps a tail. Removing its sole object leaves `before` null, so head and
    // tail become null together, as New_Desk_Object expects.
    if (!storage && DESKV.tail == object) DESKV.tail = before;
    object->next = nullptr;
}
