// A component's history <name>.HIS: one dated line per thing that happened
// to it, oldest first, and the history document the desk's text viewer
// shows of it.
#pragma once
#include "deskobj.h"

#include <cstdint>
#include <cstdio>

// The clock of the history lines (seconds since 1970, read as local time);
// null: the system clock.
extern int64_t (*History_Clock)();

// Appends "Wd DD.MM.YYYY (HH:MM) - <text>" and a newline to
// <base path>.HIS (base path: the four-letter name, with the folder in
// front when the caller stands elsewhere); with `new_file` set the file is
// made anew. 1 when written, 0 when the file cannot be opened or written.
int Write_History_Entry(const char* base_path, const char* text, int new_file);

// Writes the history document (the viewer's markup: a one-column table of
// the history lines) from the open history file, read from its start.
// 1 when written, 0 when the document cannot be created.
int Write_History_Document(FILE* history, const char* document_path);

// What Show_History needs of the desk around it. Each may be null.
struct DESK_HISTORY_HOOKS {
    // The desk's text viewer: shows the document that `writer` makes of
    // `file`, under `title`, with the help key.
    void (*view_text_document)(const char* file, const char* title, const char* help_key,
                               int (*writer)(FILE* history, const char* document_path));
    // The object drawn anew (after it was deselected).
    void (*redraw_object)(DESKTOP_OBJECT* object);
};
extern DESK_HISTORY_HOOKS Desk_History_Hooks;

// Menu key "HISTORY": the active component's history in the text viewer
// (title "BAUTEIL-GESCHICHTE", help key "_HISTORY"); afterwards the object
// is deselected and drawn anew. Nothing without an active object.
void Show_History();
