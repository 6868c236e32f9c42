// Rewriting a print list through its substitution file (#CONVERT): every
// marker name in the list is replaced by its text. Shared by the
// interpreter's keyword and the print manager's walk and text export.
#pragma once

// Three message lines (CP850) of a file that cannot be opened.
typedef void (*KVL_SUBST_MESSAGE)(const char* line1, const char* line2, const char* line3);

enum {
    // The blank that ends a name goes with the name (a line break that ends
    // it always stays, so no keyword line is joined onto the text).
    KVL_SUBST_CONSUME_BLANK = 0x1,
};

// Rewrites the list at `list_path` (any path form) with the entries of the
// substitution file `subst_path` (opened as given after conversion to the
// native form; shown in messages as given). The "#CONVERT" lines and their
// marker lines are dropped. The new text goes to an exclusive scratch file
// beside the list that is renamed over it; the list keeps its times and
// permissions. A name without entry is reported on KVL_CONSOLE as
// "<name> in SubFile nicht gefunden" and replaced by nothing. Returns 1 when
// the list was rewritten; 0 leaves it as it was (a file that cannot be
// opened is told through `message`, null: the print run's message).
int Rewrite_KVL_Markers(char marker, const char* list_path, const char* subst_path, int flags,
                        KVL_SUBST_MESSAGE message);
