// The five property tabs of the current device on the main sheet ("Gerät",
// "Layout", "Inhalt", "Druckbereich", "Kopfzeilen"), bound directly to the
// fields of the current KVL_DEVICE. Buttons in a tab leave a pending action
// that the next drawing of the tab carries out.
#pragma once
#include "kvloutput/winfont.h"

struct KVL_DEVICE_EXTENSION;

enum {
    KVL_TAB_DEVICE = 1,
    KVL_TAB_LAYOUT = 2,
    KVL_TAB_CONTENT = 3,
    KVL_TAB_RANGE = 4,
    KVL_TAB_HEADERS = 5,
};

// Clears the view area, runs the pending action, draws tab 1..5 of the
// current device and lays the area out. No current device: empty.
void Draw_Device_Tab(int area, int tab);
// Painters of the view area's user items.
void Paint_Symbol_Choice(int x1, int y1, int x2, int y2, void* user);
void Paint_Layout_Picture(int x1, int y1, int x2, int y2, void* user);
// The font dialog on a copy of the font; the copy is stored when the user
// confirms. 1 stored, 0 not.
int Choose_Font_Copy(KVL_WIN_FONT_FACE* font);
// The extension's dialog operation when it has one; its result, else 0.
int Call_Settings_Operation(KVL_DEVICE_EXTENSION* extension);
// The "Symbolauswahl" sheet for the current device: 1 when a symbol was
// chosen, 0 on cancel.
int Choose_Device_Symbol();
