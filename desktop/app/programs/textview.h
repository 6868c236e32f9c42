// The desk's viewer of text documents (a component's history, the messages
// of a program run): one sheet with the text in three sizes, a search with
// highlighting, the texts searched for earlier and a print button. The
// search history, the size and the fonts' measures outlive a call.
#pragma once
#include <cstdint>
#include <cstdio>

// The caller's print-list writer: the open text (it may move in it) and the
// print list's path.
typedef int (*TEXT_PRINT_LIST_WRITER)(FILE* text, const char* print_list);

// Shows the file until the user closes the sheet (modal).
void View_Text_Document(const char* path, const char* title, const char* help_key,
                        TEXT_PRINT_LIST_WRITER writer);
// Set by a caller around View_Text_Document: the file's first line is then
// neither shown nor found (it still counts in the content size).
extern int Text_Viewer_Error_List;

// The history of search texts: a ring of 12 texts of at most 15 characters.
void Remember_Search_Text(const char* text);
// The entries, newest first (0 .. count - 1); null outside.
int Search_History_Count();
const char* Search_History_Entry(int newest_first);
// Back to the state before the first call: the history set up anew on the
// next use, the size unset; for tests.
void Reset_Text_Viewer();

// The text area's draw callback.
int Draw_Text_Document_Area(int mode, int scroll_x, int scroll_y, int x0, int y0, int x1, int y1,
                            intptr_t data);

// ---- The open text, also without a sheet ------------------------------------------
// Opens and indexes the file (the start of every line kept, so no drawing
// or search reads from the beginning); with `hide_first` its first line is
// left out of the lines below. 0 when it cannot be opened.
int Open_Text_Document(const char* path, int hide_first);
void Close_Text_Document();
// Lines ended by a line feed (the hidden first line included) and the
// longest of them without its line end.
int Text_Document_Lines();
int Text_Document_Longest();
// Line k of those shown (0 the first after a hidden line), at most 499
// characters; false past the end.
bool Text_Document_Line(int k, char* out, int size);
// The open text's stream (the print-list writer's input), null when none.
FILE* Text_Document_Stream();

// The searches on the open text for the pattern (trailing blanks dropped)
// from the offsets (sx, sy) with character width cw and line height lh:
// 1 and the new offsets when found, 0 (offsets untouched) when not; -1 for
// a forward search whose first line lies past the end.
int Text_Search_Forward(const char* pattern, int cw, int lh, int* sx, int* sy);
int Text_Search_Backward(const char* pattern, int cw, int lh, int* sx, int* sy);
// The occurrences of the pattern in the line, without regard to case, left
// to right and without overlap: marks[i] = 1 under every matched character
// (marks holds the line's length); their number.
int Mark_Occurrences(const char* line, int length, const char* pattern, char* marks);
// A scroll offset after a change of the content size (rounded), so that
// the same part of the text stays in view.
int Text_View_Scaled_Offset(int offset, int old_size, int new_size);
