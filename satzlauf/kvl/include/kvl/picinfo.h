// The picture-info file: what the picture-information tool (Bildkunde)
// found out about a picture (name, pixel size, resolution, paper size), its
// writer (also used by the tool) and reader, and the question to the tool.
#pragma once
#include <cstdio>

struct KVL_PICTURE_INFO {
    char name[20];
    int width, height; // pixels
    int resolution;    // dots per inch
    double width_cm, height_cm;
};
extern const char* const KVL_PICTURE_INFO_TAG; // "KVL_GRAPHIC_Picture_Info"

void Default_Picture_Info(KVL_PICTURE_INFO* record);
// 1 written, 0 for a null file or a failed write (a null record writes the
// default).
int Write_Picture_Info(FILE* file, const KVL_PICTURE_INFO* record);
// 1 when everything was read; the fields not read keep their defaults.
int Read_Picture_Info(FILE* file, KVL_PICTURE_INFO* record);
// Runs EXEC/Bildkunde on the picture with a private answer file; 1 when
// the answer was read.
int Get_Picture_Info(const char* picture_path, KVL_PICTURE_INFO* record);
