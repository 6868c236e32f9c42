// Header and footer layouts drawn with the layout editor "Kopfsatz": the
// public index (TROVTOP\Layout\HFIndex.def) and the desk's private one
// (HOME\Layout\HFIndex.def), the layout file KVL.def of a layout folder,
// and the two layout rasters copied onto every page with their variable
// fields.
#pragma once
#include "qveviewarea.h"

// Layout kinds of a device: 1 private (the desk's), anything else public.
enum { KVL_LAYOUT_PRIVATE = 1, KVL_LAYOUT_PUBLIC = 2 };

// Reads both indexes unless they were read since the start or since the
// layout editor last ran.
void Read_Layout_Indexes();
// Both indexes are read again at their next use.
void Forget_Layout_Indexes();
// The choices of an index (kind 1 private, else public) and their count.
const SELECTOR_ENTRY* Get_Layout_Choices(int kind, int* count);
// Position of the layout with `id` in the index, 0 when absent.
int Get_Layout_Position(int kind, int id);
// Id at a position, 0 past the end.
int Get_Layout_Id(int kind, int position);
// "folder\" and "folder\KVL.def" of a layout; null when the id is not in
// the index. Static buffers.
const char* Get_Layout_Folder(int kind, int id);
const char* Get_Layout_File(int kind, int id);
// Starts EXEC\Kopfsatz with "w;h;l;r;t;b" (millimetres, "%.2f") and waits;
// the indexes are read again at their next use. Nothing without EXEC.
// 1 when the editor ran, 0 when it could not be started.
// Where Start_Layout_Editor says that the editor cannot be started (the
// print manager sets its message box; null: standard error).
extern void (*KVL_LAYOUT_MESSAGE)(const char* text);
int Start_Layout_Editor(double width, double height, double left, double right, double top,
                        double bottom);

// The current device's layout into the two layout rasters (or the error
// picture); 1 when either is in place.
int Read_Header_Footer_Layout();
int Free_Layout_Rasters();
// Page header / footer raster := layout raster; its height, or 0.
int Copy_Layout_Header();
int Copy_Layout_Footer();
// On each page: the layout raster again, then every field with a text.
int Draw_Layout_Header_Fields();
int Draw_Layout_Footer_Fields();
