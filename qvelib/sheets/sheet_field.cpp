// The idle look of text and float fields: the sunken (or greyed) box with
// its text, the marks that tell of more text beyond the visible part, and
// the length of a text without its trailing blanks.
#include "sheet_int.h"

#include "qvefont.h"
#include "qvemouse.h"

namespace {

// 8 x 7 hatched triangles.
unsigned char k_right_mark[7] = {0x40, 0x50, 0x54, 0x55, 0x54, 0x50, 0x40};
unsigned char k_left_mark[7] = {0x01, 0x05, 0x15, 0x55, 0x15, 0x05, 0x01};

// The colour is looked up once, at the first call, and later palette changes are not followed.
PX_COLOR mark_colour() {
    static PX_COLOR c = Nearest_Color_Index(255, 0, 0);
    return c;
}

} // namespace

// Blanks inside the text count, those at the end do not: "ab  c  " gives 5, or 2 when n is 4.
int Used_Text_Length(const char* text, int n) {
    if (!text || n <= 0) return 0;
    int used = 0;
    for (int i = 0; i < n && text[i]; ++i)
        if (text[i] != ' ') used = i + 1;
    return used;
}

// Bit 1 of which draws the left mark, bit 2 the right, 3 both. Each box first covers the text
// beneath its mark.
int Draw_Scroll_Marks(int x, int y, int X, int Y, int which) {
    (void)Y;
    PS_Keep_Fg keep;
    msHdCu();
    if (which & 1) {
        PS_Box(8, x + 2, y + 2, x + 14, y + PS_Char_Height + 6);
        pxFgc(mark_colour());
        pxMask(x + 4, y + 7, x + 11, y + 13, k_left_mark, 1);
    }
    if (which & 2) {
        PS_Box(8, X - 15, y + 2, X - 2, y + PS_Char_Height + 6);
        pxFgc(mark_colour());
        pxMask(X - 13, y + 7, X - 6, y + 13, k_right_mark, 1);
    }
    msShCu();
    return 0;
}

int Draw_Edit_Field(int x, int y, const char* text, int w, int activity) {
    int cw = PS_Char_Width, ch = PS_Char_Height;
    // Leaves 8 pixels on either side of the text: 10 characters of width 8 make the field 96
    // pixels from x to X.
    int X = x + w * cw + 16, Y = y + ch + 8;
    PS_Keep_Fg keep;
    msHdCu();
    Pop_RFont(0);
    if (activity > 0) {
        PS_Box(8, x, y, X, Y);
        PS_Line(6, x, y, X, y);
        PS_Line(6, x, y, x, Y);
        PS_Line(2, x, Y, X, Y);
        PS_Line(2, X, y, X, Y);
        PS_Line(3, x + 1, y + 1, X - 1, y + 1);
        PS_Line(3, x + 1, y + 1, x + 1, Y - 1);
        PS_Line(4, x + 1, Y - 1, X - 1, Y - 1);
        PS_Line(4, X - 1, y + 1, X - 1, Y - 1);
    } else {
        PS_Box(1, x, y, X, Y);
        PS_Line(6, x, y, X, y);
        PS_Line(6, x, y, x, Y);
        PS_Line(4, x, Y, X, Y);
        PS_Line(4, X, y, X, Y);
    }
    // Activity -3 leaves the box empty; -1 shows the text in colour 6, while 0 and -2 use 9 like
    // an active field.
    if (activity != -3 && text) {
        int len = 0;
        while (len < w && text[len]) ++len;
        PS_Fg(activity > 0 || activity == 0 || activity == -2 ? 9 : 6);
        pxText(x + 8, y + ch + 1, text, len);
        // The right mark appears only if non-blank text lies beyond the w visible characters. It
        // is drawn after the text, since it covers the end of it.
        if (PS_Text_Scroll_Mode > 0 && activity > 0 &&
            Used_Text_Length(text, PS_Text_Scroll_Mode) > w)
            Draw_Scroll_Marks(x, y, X, Y, 2);
    }
    Push_RFont();
    msShCu();
    return 0;
}
