// The folder index of a project folder: #DESKTOP (one line per object, in
// list order), #LAYOUT (the layout size), the object descriptions
// <name>.QVE (one index line each), the title files <name>.TIT, the free
// object names, the shared folder symbol and the desk's id counter
// MAXOID.NUM. The open folder's list and its layout live in DESKV.
#pragma once
#include "deskobj.h"

#include <cstdio>

// One line of #DESKTOP or a .QVE file as read.
struct DESK_INDEX_LINE {
    int16_t kind, sub;
    uint16_t changed_mask, compressed_mask, state;
    int16_t x, y;
    long id;
    char name[13];         // at most 12 characters are taken
    char display_name[33]; // at most 32; the rest up to the closing mark is passed over
    int has_display;       // 1: the display name's marks were found
};

// Reads the next line's nine leading fields ("%hd%hd%hx%hx%hx%hd%hd%ld%s",
// a mask word of more digits gives its low 16 bits) and, for kinds 2 and
// below and 6 and 7, the display name between the bytes 0xAE and 0xAF.
// `pos` is advanced past what was read. 0 when the nine fields are not all
// there (nothing more can be read).
int Parse_Index_Line(const char* text, size_t length, size_t* pos, DESK_INDEX_LINE* out);
// The line of an object in the index format, "%d %d %04x %04x %04x %d %d
// %ld %s " 0xAE display name 0xAF and a newline, into `buffer`; the length
// written (the line is cut to the buffer; 160 bytes always suffice).
int Format_Index_Line(const DESKTOP_OBJECT* object, char* buffer, size_t size);
// The same written to a stream; 1 when written.
int Write_Index_Line(FILE* file, const DESKTOP_OBJECT* object);

// The line's kind, sub, masks, state, position and id into the object
// (name and display name stay: their callers take them each their way).
void Apply_Index_Line(const DESK_INDEX_LINE& line, DESKTOP_OBJECT* object);
// Binds a component to the program class of its sub; an unknown class is
// mapped (Map_Program_Class), and a mapped class also becomes its sub.
void Bind_Program_Class(DESKTOP_OBJECT* object);

// The whole file (native path) into `text`; false when it cannot be opened.
bool Desk_Read_Whole_File(const std::string& native, std::string& text);
// A folder's #LAYOUT (native path) as the desk reads it: its width and
// height in pixels (a unit flag counts 64-pixel units; a damaged file keeps
// what could be read; at most 32767), at least min_w and min_h; false, with
// the minimum, when there is no file.
bool Read_Layout_Size(const std::string& native, int min_w, int min_h, int* width, int* height);

// Loads the open folder from the current folder into DESKV (#LAYOUT,
// #DESKTOP, scroll offsets). The previous list must have been written and
// freed.
void Read_Desktop_Index();
// Writes the open folder's list to #DESKTOP of the current folder; with
// keep = 0 the objects are freed and the list emptied afterwards. 1 when
// written; 0 when the file cannot be created or written (the list is then
// left alone).
int Write_Desktop_Index(int keep);
// Write_Desktop_Index(0) without a result: before leaving a folder.
void Close_Desktop_Index();

// The first free four-letter name (AAAA, AAAB, ... ZZZZ) into `name`
// (5 bytes); a name is taken by an object of the open folder or by a file
// <name>.QVE in the current folder. The first name that only a .QVE file
// takes shows the lost-object warning once. 1 when found, 0 when all are
// taken.
int Find_Free_Object_Name(char* name);

// For the active object: its display name and the first four lines of its
// <name>.TIT, each cut or padded with blanks to exactly 32 characters (each
// buffer at least 33 bytes). Nothing happens without an active object.
void Read_Object_Titles(char* display, char* line1, char* line2, char* line3, char* line4);

// The shared folder symbol: AKTE.MSK of DATA (layers only) into
// DESKV.folder_symbol. Load_Folder_Symbol reads it (again); Ensure only
// when it is not loaded yet.
void Load_Folder_Symbol();
void Ensure_Folder_Symbol();

// Megabytes of the files <name>*.* of the current folder (10^-6 bytes).
double Object_Files_Size(const char* name);
// Every object of the open folder whose size is 0 sized in one scan of the
// current folder.
void Size_Folder_Objects();

// The id counter %HOME%\MAXOID.NUM: read into DESK.max_oid (0 when the
// file is missing or unreadable); written from it ("%ld" and a newline, 1
// when written); the next id given (DESK.max_oid + 1, written at once).
long Read_Max_Oid();
int Write_Max_Oid();
long Next_Object_Id();

// The desk of a command-line tool: with a desk folder `pult` (may be null
// or empty) HOME is it, ROOT and TEMP its ROOT and TMP; else the
// environment's, TEMP defaulting to HOME\TMP. Copied into DESK, the id
// counter read; 0 (nothing read) without HOME or ROOT.
int Set_Up_Tool_Desk(const char* pult);

// Opens a project folder for a command-line tool as the desktop does:
// `folder` lies below ROOT ("." or empty for ROOT itself, levels separated
// by "\" or "/"); it becomes the current directory, DESKV's path and
// depth, and its index is read. 0 when the folder cannot be entered.
int Enter_Tool_Folder(const char* folder);

// What the index reader asks of the desk around it. Each may be null.
struct DESK_INDEX_HOOKS {
    // After a read, when the desk's scrollable area exists: its extent and
    // sliders follow the layout size.
    void (*update_scrolling)();
    // On a desk that draws labels: how far an object reaches with its
    // label (Desk_Object_Reach), so that the layout reaches past a label
    // wider than the symbol's margin. Null: the symbols alone count.
    void (*object_reach)(const DESKTOP_OBJECT* object, int* right, int* bottom);
};
extern DESK_INDEX_HOOKS Desk_Index_Hooks;

