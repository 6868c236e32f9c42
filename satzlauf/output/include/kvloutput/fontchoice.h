#pragma once
// The font dialog for one face of a Windows font set (the device settings'
// "Texte" and "Tabellen" buttons).
#include "kvloutput/winfont.h"

// Shows the font dialog for the face; 1 when the user confirmed (name,
// height, width, weight, italic and pitch of the face updated), 0 when
// cancelled or when the dialog could not be shown (the face unchanged).
int Choose_Windows_Font(KVL_WIN_FONT_FACE* face);
