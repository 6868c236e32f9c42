// The desktop's pictures: each drawing file registers its pictures here
// (by file name) with a static registration, so that subjects can add
// theirs without touching the others' files.
#pragma once
#include "../picgen/picgen.h"

#include <cstdint>
#include <vector>

using Desk_Picture_Drawer = std::vector<uint8_t> (*)();

struct Desk_Picture_Entry {
    const char* name; // file name in DATA
    Desk_Picture_Drawer draw;
};

// Adds a picture; returns a dummy value for a static initialiser.
int Register_Desk_Picture(const char* name, Desk_Picture_Drawer draw);
// All registered pictures, sorted by name.
const std::vector<Desk_Picture_Entry>& Desk_Pictures();
