// Symbol files of the desktop (mask layers) drawn from text maps.
#pragma once
#include <cstdint>
#include <vector>

struct Desk_Mask_Layer {
    char ch;    // the map's character of this layer; 0 ends the list
    int colour; // the layer's colour number
};

struct Desk_Mask_Map {
    const char* name; // file name in DATA
    Desk_Mask_Layer layers[8];
    const char* rows; // 64 rows of 64 characters, each ended by a line feed
};

// The symbol file's text; empty when the map is not 64 x 64.
std::vector<uint8_t> Mask_File_From_Map(const Desk_Mask_Map& map);
