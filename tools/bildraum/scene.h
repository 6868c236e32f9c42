// The picture view's scene: faces, lines, pictures and labels placed in
// space, read from the scene file <key>foto.inp that another program writes
// into the project folder. Four singly linked lists in file order, the
// bounding box over every point read, and the header settings of the first
// file. Reading stays apart from the frame so that it can be tested alone.
#pragma once

#include <cstdio>

struct SCENE_VERTEX {
    int edge;        // 0 filled without line, 999 left out of both, else drawn
    int color[3];    // shaded colour of the edge starting here
    double p[3];     // position
    double h, v, depth;
    double n[3];     // vertex normal, unit length or zero
};

struct SCENE_FACE {
    int kind;        // 1: the subdivision may split it
    int count;       // vertices
    int material;    // 1 Stahl, 2 Beton, 3 Holz, else sonstige
    int color[3];
    double centre[3];
    double h, v, depth;
    double normal[3];
    int behind;      // a point at or behind the eye's plane: not drawn
    SCENE_VERTEX* vertices;
    SCENE_FACE* sub_faces;
    SCENE_FACE* next;
};

struct SCENE_LINE {
    int depth_cue;
    int color[3];
    double p0[3], p1[3];
    double h0, v0, d0, h1, v1, d1;
    int behind;
    SCENE_LINE* next;
};

struct SCENE_PICTURE {
    int src[4];      // left, top, right, bottom in the bitmap
    int anchor[2];   // placed on the projected point
    int transparent[3];
    double p[3];
    double h, v, depth;
    int behind;
    char* file;
    SCENE_PICTURE* next;
};

struct SCENE_LABEL {
    int font, bold;
    int color[3];
    double p[3];
    double h, v, depth;
    int behind;
    char* text;
    SCENE_LABEL* next;
};

struct SCENE {
    SCENE_FACE *faces, *faces_tail;
    SCENE_LINE *lines, *lines_tail;
    SCENE_PICTURE *pictures, *pictures_tail;
    SCENE_LABEL *labels, *labels_tail;
    int face_count;
    int box_set;
    double box_min[3], box_max[3];
};

// What the header of a file asked of the program (besides the settings it
// sets directly): set by every read, acted on by the program.
struct SCENE_REQUESTS {
    int close_window;   // "CloseWindow", obeyed on every read
    int window_top;     // "SetWindowTop"
    int window_w, window_h; // "InitialWinSize" (0: not given), at least 550 x 430
};

extern SCENE SCENE_DATA;
extern SCENE_REQUESTS SCENE_REQUEST;
// Cleared at the end of the first successful read of the records.
extern int SCENE_FIRST_READ;
// The component key given on the command line.
extern char COMPONENT_KEY[64];

// A face record with more vertices than this ends the records: no scene
// writer makes such faces, and the count would only allocate garbage.
constexpr int SCENE_MAX_VERTICES = 100000;

// Reads <key>foto.inp in the current directory (see Read_Scene_Path).
int Read_Scene_File();
// Reads a scene file into the lists: the records, the bounding box, the
// target and, on the first read, the header settings and the eye. The file
// is closed and deleted when it was a scene file. The number of faces read,
// 0 for a missing file or one that is not a scene file.
int Read_Scene_Path(const char* path);
void Free_Scene();
SCENE_FACE* Add_Face(int count, int material, int kind);
SCENE_LINE* Add_Line();
SCENE_PICTURE* Add_Picture(const char* file);
SCENE_LABEL* Add_Label(const char* text);
void Normalize_Vector(double* x, double* y, double* z);
// Eye from the bounding box as the first read computes it.
void Default_Eye(double eye[3]);

// The idle pass of the main sheet: reads the scene file when it exists and
// its size has not changed since the previous pass (a writer still writing
// grows it), then redraws. 1 when a file was taken.
int Poll_Scene_File();
// The redraw after a reload; set by the program (the frame is its own).
extern void (*SCENE_RELOADED)();
