// The paragraph records of a formatted-paragraph run (#SHOWPARA) as the
// interpreter reads them and hands them to the content exporter's
// paragraph slot; the run's line texts and their places are reached through
// KVL_PARA_LINES (driver.h).
#pragma once
#include "kvloutput/textrun.h"

struct KVL_PARA_RECORD {
    int flags, font;                  // font: print-list font index
    int space_before, space_after, line_add;
    int indent_left, indent_second;   // the second: added for all lines after the first
    int keep_start, keep_end;
    double line_factor;
    int tab_flags, tab_count;         // tab_flags 0x2: the first stop repeats
    KVL_TAB_ENTRY* tabs;              // null: the page's tab stops hold
    int line_count;
    int first_line; // index of its first line in the run's line store
    KVL_PARA_RECORD* next;
};
enum {
    KVL_PARA_UPPER = 0x1,
    KVL_PARA_LOWER = 0x2,
    KVL_PARA_MONO = 0x8,
    KVL_PARA_KEEP = 0x80,
    KVL_PARA_WITH_NEXT = 0x100,
    KVL_PARA_TABS_INLINE = 0x20000000,
};
