// The desk object: one thing shown on a desk (component, project folder,
// link, tool icon, drawer entry), kept in singly linked lists, and its
// symbol: mask layers read from a symbol file, or a picture.
#pragma once
#include "progreg.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One single-colour layer of a symbol: 64 rows of four 16-bit words, the
// most significant bit of a word leftmost, 1 = pixel in the layer's colour.
// The same record as a program class's overlay layers, so that both are
// drawn alike; in memory the words lie little-endian, so the low byte of a
// word holds its left eight pixels.
using MASK_LAYER = SYMBOL_LAYER;

enum {
    DESK_KIND_TOOL = 0,      // tool icon of the tool row (COOKIES.DEF)
    DESK_KIND_COMPONENT = 1, // sub = program class (1, 2 pseudo, 902 Auftakt)
    DESK_KIND_FOLDER = 2,    // project folder, sub = colour
    DESK_KIND_TOOL3 = 3,     // tool icon or drawer entry of that kind
    DESK_KIND_TOOL4 = 4,
    DESK_KIND_DRAWER_PROGRAM = 5, // program tool of a drawer
    DESK_KIND_EXTERNAL = 6,  // link to an external component (XObject.msk)
    DESK_KIND_PRINT_LIST = 7, // link to a print list or document (<name>.msk picture)
    DESK_KIND_STORAGE = 10,  // kind + 10: the same object in the storage panel
};

struct DESKTOP_OBJECT {
    char name[13];         // four-letter name (A-Z), also the base name of its files; right after
                           // New_Desk_Object the symbol string until the caller stores the name
    char display_name[33]; // the user's name, at most 32; '|' splits the shown part from the rest
    int16_t x, y;          // folder objects: layout pixels before scrolling; tools, drawer
                           // entries: screen pixels; storage objects: relative to the panel
    int16_t width, height; // 64 x 64, the folder symbol 44 x 64
    int16_t picture;       // 1: drawn from a picture file (folder symbol, "BM" symbol file)
    int16_t kind;          // DESK_KIND_..., kind + 10 in the storage panel
    int16_t sub;           // component: class number; folder: colour (3 red, 4 yellow, 5 blue,
                           // 8 green, else white); pseudo 1, 2, Auftakt 902; tools -1
    int16_t layer_count;
    uint16_t changed_mask;    // bit n-1: data category n holds data (run information)
    uint16_t compressed_mask; // bit n-1: data category n is stored compressed
    uint16_t state;           // 0 nothing recorded; 1-4 results of a program run; 5 a started
                              // program works on it; 6 the program ended without a result
    double size;              // megabytes of the component's files, 0 = not yet computed
    int32_t id;               // from the desk's id counter MAXOID.NUM
    PROGRAM_CLASS* class_entry; // bound program class, null when none
    MASK_LAYER* layers;         // the symbol's first layer, or the shared folder symbol
    void* extra;                // the storage panel's block for its objects, else null
    DESKTOP_OBJECT* next;
};

// The object the current operation works on (none: null).
extern DESKTOP_OBJECT* Active_Desk_Object;

// Whether a running program started by the desktop works on the component
// (its path: the open folder's path and the name); with the sheet flag it
// tells the user so. Null: no program runs.
extern int (*Check_Object_In_Process)(const char* component_path, int sheet);

// Makes a desk object and appends it to the end of the open folder's list
// (DESKV). The symbol string: "!" the shared folder symbol; "<empty>" none;
// "*" the file named in DESKV.standard_symbol; any other the file
// <string>.MSK of the current folder, QUESTION.MSK of DATA when that cannot
// be opened. x = y = 50, 64 x 64 (44 wide with the folder symbol), all else
// 0; the name field holds the symbol string (cut to 12). Null only when out
// of memory.
DESKTOP_OBJECT* New_Desk_Object(const char* symbol);
// A display name as the desktop shows it (under the symbol, in its name
// fields, info box and sheets): the part before the first '|'. The rest
// (from the '|' on, e.g. "|Pos. 4") is kept in the stored name only.
std::string Desk_Shown_Name(const char* display_name);
// The rest of a display name from its first '|' on; empty without one.
std::string Desk_Name_Rest(const char* display_name);
// The display name to store when the user edited the shown part (`shown`,
// trailing blanks already cut): with a '|' of the user's own it is taken
// as it stands; else the old name's rest follows it, kept whole: the shown
// part is cut so that both fit the 32 characters.
std::string Desk_Edited_Name(const std::string& shown, const char* old_display_name);
// Frees an object and its layers (never the shared folder symbol). The
// object must be out of every list.
void Free_Desk_Object(DESKTOP_OBJECT* object);
// Frees a chain of layers (null is fine).
void Free_Mask_Layers(MASK_LAYER* layers);

// Mask layers from the text of a symbol file: per layer a decimal colour
// and 256 hexadecimal words, any white space between, until the first
// token where a colour is expected that is no number; a layer cut short is
// dropped. `count` gets the number of layers; `bitmap` (may be null) is set
// to 1 when there is no layer and the text begins with "BM".
MASK_LAYER* Parse_Mask_Layers(const char* text, size_t length, int* count, int* bitmap);
// The same from a file (system path); false when it cannot be opened (the
// outputs are then untouched).
bool Read_Mask_File(const char* path, MASK_LAYER** layers, int* count, int* bitmap);
// Replaces the object's symbol by the layers of <name>.MSK in the current
// folder when that file can be opened (a "BM" file marks a picture).
void Reload_Object_Symbol(DESKTOP_OBJECT* object);

// The object whose next pointer is `object`: in the open folder's list, or
// in the storage list for kinds above 10. Null when first or not listed.
DESKTOP_OBJECT* Find_Object_Predecessor(DESKTOP_OBJECT* object);
// Unlinks the object from the open folder's list (the storage list for
// kinds above 10) and mends the tail; the object is not freed.
void Remove_Object_From_List(DESKTOP_OBJECT* object);
