// The keyboard in the manner of a keyboard BIOS: typed keys are peeked and
// read as integer codes. A code below 256 is a code-page-850 character
// (Ctrl+letter 1..26); 256 + scan code for function, cursor and Alt keys
// (F1 315, Up 328, Alt+A 286). An extended key word carries the modifier
// mask (1 Shift, 2 Ctrl, 4 Alt) in its high 16 bits. Negative: no key.
#pragma once

int hitkey();
int hitExtendedKey(int* vk, int* mask);
int getkey();
int getExtendedKey(int* vk, int* mask);
int clearkeybuffer();
int getkeymask();
void dupkey();
void bufkey();

int IS_QVE_EXTENDED_KEY_CODE(int code);
int QVE_EXTENDED_KEY_CODE(int key, int mask);
int QVE_EXTENDED_CODE_KEY(int code);
int QVE_EXTENDED_CODE_MASK(int code);
