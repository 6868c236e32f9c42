// Masks and macros a list loads before it uses them (into numbered slots
// or by name from library files), the keywords that change where the
// interpreter reads (INCLUDE, CONVERT) and the hooks of the translation
// into a print language.
#include "kvl/graphic.h"
#include "kvl/subst.h"

#include "cltn/namedlib.h"
#include "cltn/tree.h"
#include "kvlraster/raster.h"

#include "plat/path.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

KVL_MASK* KVL_MASK_SLOT[KVL_MASK_SLOTS];
KVL_MACRO* KVL_MACRO_SLOT[KVL_MASK_SLOTS];
char KVL_PROGRAM_FOLDER[KVL_PATH_MAX + 1];
int KVL_TRANSLATION_MODE = 0;
void (*KVL_START_TRANSLATION)(const char*, int) = nullptr;
void (*KVL_END_TRANSLATION)() = nullptr;

namespace {

char* copy_text(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

void skip_rest_of_line(FILE* f) {
    if (f && std::fscanf(f, "%*[^\n]") == EOF) return;
}

bool read_name(FILE* f, char* name) { return f && std::fscanf(f, " %100s", name) == 1; }

// The header " %f%f%f%f%f%f" with the box in order; null otherwise.
KVL_MACRO* read_macro_header(FILE* f, const char* path, long offset) {
    float v[6];
    for (float& x : v)
        if (std::fscanf(f, " %f", &x) != 1) return nullptr;
    if (v[2] > v[4] || v[3] > v[5]) return nullptr;
    KVL_MACRO* m = static_cast<KVL_MACRO*>(std::calloc(1, sizeof(KVL_MACRO)));
    if (!m) return nullptr;
    m->x0 = v[0], m->y0 = v[1], m->xmin = v[2], m->ymin = v[3], m->xmax = v[4], m->ymax = v[5];
    m->offset = offset;
    m->path = copy_text(path);
    if (!m->path) {
        std::free(m);
        return nullptr;
    }
    return m;
}

bool valid_slot(int n) { return n >= 0 && n < KVL_MASK_SLOTS; }

// " %d" slot 0..199 of a keyword; false ends the keyword.
bool keyword_slot(int* slot) {
    return KVL_CURRENT_FILE && std::fscanf(KVL_CURRENT_FILE, " %d", slot) == 1 && *slot >= 0 &&
           *slot < KVL_SCRATCH_SLOT;
}

// Opens a library for LIBMASK and LIBMACRO through the FONT alternatives.
FILE* open_library(char* path, int size) {
    char name[101];
    if (!read_name(KVL_CURRENT_FILE, name)) return nullptr;
    for (int alt = 0; alt <= 4; alt += KVL_FONT_FOLDER_STEP) {
        int more = 0;
        if (!Expand_KVL_Path(name, path, size, alt, &more)) return nullptr;
        if (FILE* f = std::fopen(plat_native(path).c_str(), "rb")) return f;
        if (!more) return nullptr;
    }
    return nullptr;
}

// The name of a library entry line "#name ..." (at most 199 characters).
bool entry_name(const char* line, char* name) {
    if (line[0] != '#') return false;
    return std::sscanf(line + 1, "%199s", name) == 1;
}

} // namespace

// ---- Masks -------------------------------------------------------------------------

KVL_MASK* Read_Mask(FILE* f, const char* path) {
    int ox, oy, w, h, bpr;
    if (!f || std::fscanf(f, " %d%d%d%d%d", &ox, &oy, &w, &h, &bpr) != 5) return nullptr;
    // The row length in 64 bits: a width near the int limit must not wrap
    // round to a short row that the drawing then reads past.
    if (w <= 0 || h <= 0 || bpr <= 0 || bpr < (w + 7LL) / 8) return nullptr;
    const long long bytes = 2LL * bpr * h;
    if (bytes > KVL_MASK_MAX_BYTES) return nullptr;
    unsigned char* planes = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!planes) return nullptr;
    for (long long i = 0; i < bytes; ++i) {
        unsigned int v;
        if (std::fscanf(f, " %x", &v) != 1) {
            std::free(planes);
            return nullptr;
        }
        planes[i] = static_cast<unsigned char>(v & 0xFF);
    }
    KVL_MASK* m = static_cast<KVL_MASK*>(std::calloc(1, sizeof(KVL_MASK)));
    char* name = copy_text(path ? path : "");
    if (!m || !name) {
        std::free(m);
        std::free(name);
        std::free(planes);
        return nullptr;
    }
    m->origin_x = ox, m->origin_y = oy, m->width = w, m->height = h, m->bytes_per_row = bpr;
    // The image plane draws the figure; the mask plane cuts its outline.
    m->draw = planes;
    m->erase = planes + size_t(bpr) * h;
    m->name = name;
    return m;
}

void Free_Mask(KVL_MASK* m) {
    if (!m) return;
    std::free(const_cast<unsigned char*>(m->draw));
    std::free(const_cast<char*>(m->name));
    std::free(m);
}

void Free_Macro(void* macro) {
    KVL_MACRO* m = static_cast<KVL_MACRO*>(macro);
    if (!m) return;
    std::free(m->path);
    std::free(m);
}

void Free_Mask_Slot(int slot) {
    if (!valid_slot(slot)) return;
    Free_Mask(KVL_MASK_SLOT[slot]);
    KVL_MASK_SLOT[slot] = nullptr;
}

void Free_Macro_Slot(int slot) {
    if (!valid_slot(slot)) return;
    Free_Macro(KVL_MACRO_SLOT[slot]);
    KVL_MACRO_SLOT[slot] = nullptr;
}

namespace {

void free_library(StrMap* map, void (*free_record)(void*)) {
    if (!map) return;
    std::vector<std::string> names;
    StrTranslation_For_Each(
        map,
        [](const char* key, void*, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(key);
            return 1;
        },
        &names);
    for (const std::string& n : names)
        if (void* record = StrTranslation_Remove(map, n.c_str())) free_record(record);
}

} // namespace

void Free_Mask_And_Macro_Libraries() {
    free_library(Lib_Mask_Map(), [](void* m) { Free_Mask(static_cast<KVL_MASK*>(m)); });
    free_library(Lib_Macro_Map(), [](void* m) { Free_Macro(static_cast<KVL_MACRO*>(m)); });
}

void Free_Mask_And_Macro_Slots() {
    for (int i = 0; i < KVL_MASK_SLOTS; ++i) Free_Mask_Slot(i), Free_Macro_Slot(i);
    Free_Mask_And_Macro_Libraries();
    Close_Macro_File_Cache();
}

namespace {

// A file a word of `source` names, read into a slot. The slot is emptied
// once the file is found; what does not read leaves it empty.
template <class T>
int load_slot(FILE* source, int slot, T** slots, void (*free_slot)(int), T* (*read)(FILE*, const char*)) {
    char name[101], path[KVL_PATH_MAX + 1];
    if (!read_name(source, name) || !Find_KVL_File(name, path, sizeof path)) {
        skip_rest_of_line(source);
        return 0;
    }
    if (!valid_slot(slot)) return 0;
    free_slot(slot);
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    T* record = f ? read(f, path) : nullptr;
    if (f) std::fclose(f);
    if (!record) {
        skip_rest_of_line(source);
        return 0;
    }
    slots[slot] = record;
    return 1;
}

KVL_MACRO* read_macro_file(FILE* f, const char* path) { return read_macro_header(f, path, 0); }

} // namespace

int Load_Mask_Slot_From(FILE* source, int slot) {
    return load_slot(source, slot, KVL_MASK_SLOT, Free_Mask_Slot, Read_Mask);
}

int Load_Macro_Slot_From(FILE* source, int slot) {
    return load_slot(source, slot, KVL_MACRO_SLOT, Free_Macro_Slot, read_macro_file);
}

int Load_Mask_Slot(int slot) { return Load_Mask_Slot_From(KVL_CURRENT_FILE, slot); }
int Load_Macro_Slot(int slot) { return Load_Macro_Slot_From(KVL_CURRENT_FILE, slot); }

void LOADMASK_Handler() {
    int slot;
    if (keyword_slot(&slot)) Load_Mask_Slot(slot);
}

void LOADMACRO_Handler() {
    int slot;
    if (keyword_slot(&slot)) Load_Macro_Slot(slot);
}

void UNLOADMASK_Handler() {
    int slot;
    if (keyword_slot(&slot)) Free_Mask_Slot(slot);
}

void UNLOADMACRO_Handler() {
    int slot;
    if (keyword_slot(&slot)) Free_Macro_Slot(slot);
}

void LIBMASK_Handler() {
    char path[KVL_PATH_MAX + 1];
    if (FILE* lib = open_library(path, sizeof path)) {
        char line[200], name[200];
        while (std::fgets(line, sizeof line, lib)) {
            if (!entry_name(line, name)) continue;
            KVL_MASK* m = Read_Mask(lib, path);
            if (!m) break;
            if (!Lib_Mask_Add(name, m)) Free_Mask(m);
        }
        std::fclose(lib);
    }
    skip_rest_of_line(KVL_CURRENT_FILE);
}

void LIBMACRO_Handler() {
    char path[KVL_PATH_MAX + 1];
    if (FILE* lib = open_library(path, sizeof path)) {
        char line[200], name[200];
        while (std::fgets(line, sizeof line, lib)) {
            if (!entry_name(line, name)) continue;
            // A name longer than the line buffer: the header starts after it.
            if (!std::strchr(line, '\n')) Skip_Line(lib);
            const long offset = std::ftell(lib);
            KVL_MACRO* m = read_macro_header(lib, path, offset);
            if (!m) break;
            if (!Lib_Macro_Add(name, m)) Free_Macro(m);
        }
        std::fclose(lib);
    }
    skip_rest_of_line(KVL_CURRENT_FILE);
}

void Ignore_Keyword_Handler() {}

// ---- Includes --------------------------------------------------------------------------

void INCLUDE_Handler() {
    char name[101], path[KVL_PATH_MAX + 1];
    if (!read_name(KVL_CURRENT_FILE, name) || !Find_KVL_File(name, path, sizeof path)) return;
    Open_KVL_File(path, "rb");
}

// ---- Conversion through substitution texts ----------------------------------------------

void CONVERT_Handler() {
    FILE* list = KVL_CURRENT_FILE;
    if (!list) return;
    const int escape = std::fgetc(list);
    if (escape == EOF) return;
    // Reading goes on after the directive when the conversion fails.
    Skip_Line(list);

    std::string subst_path = plat_native(KVL_PROGRAM_FOLDER);
    if (!subst_path.empty() && subst_path.back() != '/') subst_path += '/';
    subst_path += "KVLSUBST.TXT";
    const std::string list_path = KVL_CURRENT_PATH;
    if (!Rewrite_KVL_Markers(char(escape), list_path.c_str(), subst_path.c_str(), 0, nullptr)) return;

    // The rewritten list is read again from its start. A translated copy
    // keeps being removed when it is closed for good.
    const int temporary = KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH].temporary;
    KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH].temporary = 0;
    Close_KVL_File();
    if (!Open_KVL_File(list_path.c_str(), "rb") || !temporary) return;
    KVL_INCLUDE_ENTRY& top = KVL_INCLUDE_STACK[KVL_INCLUDE_DEPTH];
    if (std::strcmp(top.path, list_path.c_str()) == 0) top.temporary = 1;
    else std::remove(plat_native(list_path).c_str());
}

// ---- Translation -----------------------------------------------------------------------

void Start_Translation(const char* program) {
    if (KVL_TRANSLATION_MODE && KVL_START_TRANSLATION)
        KVL_START_TRANSLATION(program, KVL_TRANSLATION_MODE);
}

void End_Translation_If_Active() {
    if (KVL_TRANSLATION_MODE && KVL_END_TRANSLATION) KVL_END_TRANSLATION();
}
