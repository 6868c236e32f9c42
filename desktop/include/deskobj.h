// The desk object: one thing shown on a desk (component, project folder,
// link, tool icon, drawer entry), kept in singly linked lists. Only the
// record lives here; creating, drawing and the folder index belong to the
// desktop program.
#pragma once
#include <cstdint>

struct PROGRAM_CLASS;
struct MASK_LAYER;

struct DESKTOP_OBJECT {
    char name[13];         // four-letter file name (may carry a folder in front for the walk)
    char display_name[33]; // the user's name; '|' splits shown part and rest
    int16_t x, y;
    int16_t width, height;
    int16_t picture; // 1: drawn from a picture file
    int16_t kind;    // 1 component, 2 folder, 5 drawer tool, 6 external, 7 print list, +10 storage
    int16_t sub;     // class number of a component, colour of a folder, ...
    int16_t layer_count;
    uint16_t changed_mask;    // bit i: category i changed since its last backup
    uint16_t compressed_mask; // bit i: category i kept as its archive
    uint16_t state;           // 0 nothing, 2 messages unseen, 4 seen, 5 running, 6 cancelled
    double size;              // megabytes, 0 = not yet computed
    int32_t id;
    PROGRAM_CLASS* class_entry;
    MASK_LAYER* layers;
    void* extra;
    DESKTOP_OBJECT* next;
};

// The object the current operation works on (none: null).
extern DESKTOP_OBJECT* Active_Desk_Object;
