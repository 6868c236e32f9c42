// The picture view's settings: background, frame margins, material colours
// and the subdivision of long faces, kept in <key>foto.def in the project
// folder. Rotation increment and speed are the view's and are not stored.
#pragma once

struct PICTURE_SETTINGS {
    int background_mode;      // 0 Farbe, 1 Bild
    int background[3];
    int picture_number;
    double margin_left, margin_right, margin_top, margin_bottom;
    int dark_default[4][3], light_default[4][3];
    int dark[4][3], light[4][3];
    int subdivide;
    double max_length;
    int tab;                  // settings sheet's tab 1..4
    int material_choice;      // 0..3
};

extern PICTURE_SETTINGS PSET;

// The program's own defaults.
void Default_Settings(PICTURE_SETTINGS& s);
// Reads a settings file into s; a missing or short file leaves the values
// not read. 1 when the file was opened.
int Read_Settings_Path(const char* path, PICTURE_SETTINGS& s);
// Writes version 2; 1 on success.
int Write_Settings_Path(const char* path, const PICTURE_SETTINGS& s);
// <key>foto.def in the current directory.
int Read_Settings();
// Writes <key>foto.def and deletes the converted background picture.
int Write_Settings();
