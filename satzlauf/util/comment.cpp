// The user's comment: the sheet in which it is typed (a view area with the
// comment picture, three lines of explanation, three picture buttons and a
// multi-line edit field) and its lines as text items of a view area.
#include "satzutil/comment.h"

#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include "plat/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kEscape = 27;
// Sheet codes: the title bar's close button (and the sheet's Escape short
// key), a key, the mouse over the area.
constexpr int kCloseCode = 2, kKeyCode = 3, kAreaCode = 4;
// The picture buttons' values.
constexpr int kCancel = 1, kHelp = 2, kConfirm = 3;
// The sheet's frame around the area: the title bar above, a border round.
constexpr int kBorder = 6, kTitle = 40;

int centre_x = -1, centre_y = -1;

// The edit field's buffer: the text with room for 5000 characters (or four
// times its length when that is more), ending in the newline the field
// keeps at its end. Null without memory.
char* comment_buffer(const char* text, int* limit) {
    const int length = text ? int(std::strlen(text)) : 0;
    *limit = std::max(5000, 4 * length);
    char* buffer = Make_Edit_Buffer(text, *limit);
    if (buffer && (length == 0 || buffer[length - 1] != '\n')) buffer[length] = '\n';
    return buffer;
}

// The sheet's rectangle for an area of w x h centred on the remembered
// centre, kept on the screen.
void place_sheet(int w, int h, int* x1, int* y1, int* x2, int* y2) {
    *x1 = centre_x - w / 2 - kBorder;
    *y1 = centre_y - h / 2 - kTitle;
    *x2 = *x1 + w + 2 * kBorder - 1;
    *y2 = *y1 + kTitle + h + kBorder - 1;
    Check_Prop_Sheet_Frames(x1, y1, x2, y2);
}

} // namespace

void Add_Wrapped_Text_Items(int area, int x, int width, int* y, const char* text, int font,
                            PX_COLOR colour, int line_step) {
    if (!y || !text) return;
    for (const std::string& line :
         Wrap_Text_Lines_in_Font(text, width + 1, font, PRINT_LIST_WRAP)) {
        Add_View_Area_Text(area, x, *y, line.c_str(), font, colour, 0);
        *y += line_step;
    }
}

char* Edit_User_Comment(char* text, const char* title) {
    const int w = NPIXEL_X < 650 ? NPIXEL_X - 50 : 600;
    // A lower screen than the sheet needs gets a lower sheet.
    const int h = std::min(400, NPIXEL_Y - kTitle - 2 * kBorder - 10);
    return Edit_User_Comment_Sized(text, title, w, h);
}

char* Edit_User_Comment_Sized(char* text, const char* title, int w, int h) {
    // The buttons and the field need room; a smaller size is the caller's slip.
    w = std::max(w, 200);
    h = std::max(h, 120);
    if (centre_x < 0) centre_x = NPIXEL_X / 2, centre_y = NPIXEL_Y / 2;
    int limit = 0;
    char* buffer = comment_buffer(text, &limit);
    if (!buffer) return text;

    int x1, y1, x2, y2;
    place_sheet(w, h, &x1, &y1, &x2, &y2);
    centre_x = (x1 + x2 + 1) / 2;
    centre_y = y1 + kTitle + h / 2;
    Define_Prop_Sheet(x1, y1 - 10, x2, y2, 1, 0, title ? title : "Anmerkung", 8, 1);
    int moved_x = 0, moved_y = 0;
    Prop_Sheet_Displacement(&moved_x, &moved_y);
    Set_Windows_Break_Button(kCloseCode);
    Set_KeyboardBreakEvent_to_PS(kKeyCode);
    const int ax1 = x1 + kBorder, ay1 = y1 + kTitle;
    int escape = Add_Escape_Area_to_PS(ax1, ay1, ax1 + w - 1, ay1 + h - 1, 1, kAreaCode);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    int slot = Create_Scrollable_View_Area(ax1, ay1, ax1 + w - 1, ay1 + h - 1, 0, 0);

    int clicked = 0;
    const PX_COLOR ink = Nearest_RGB_Color(0, 0, 0), grey = Nearest_RGB_Color(192, 192, 192);
    Set_View_Area_Key_Break(slot, 1);
    Add_View_Area_Bitmap(slot, "UComment.bmp", 14, 5, 75, 70, grey);
    static const char* const explanation[3] = {"Geben Sie hier ihre Anmerkungen ein.",
                                               "Diese werden an geeigneter Stelle",
                                               "in der Druckliste ausgegeben."};
    for (int i = 0; i < 3; ++i)
        Add_View_Area_Text(slot, 85, 20 + 15 * i, explanation[i], 0x1003, ink, 0);
    Add_View_Area_Bitmap_Button(slot, w - 120, 15, 36, 36, "Davod3.bmp", 0, grey, 0, "abbrechen",
                                kCancel, &clicked, nullptr);
    Add_View_Area_Bitmap_Button(slot, w - 80, 15, 36, 36, "Davod3.bmp", 36, grey, 0, "Hilfe", kHelp,
                                &clicked, nullptr);
    Add_View_Area_Bitmap_Button(slot, w - 40, 15, 36, 36, "Davod3.bmp", 72, grey, 0,
                                CP850("bestätigen"), kConfirm, &clicked, nullptr);
    Add_View_Area_Edit_Field(slot, 5, 60, w - 5, h - 5, buffer, limit, ink,
                             Nearest_RGB_Color(255, 255, 255), 1, nullptr);
    Activate_Prop_Sheet();
    pxFlsh();

    // Escape ends the sheet also while the field is being edited.
    const int escape_ends = Set_Edit_Field_Escape_Ends(1);
    bool confirmed = false;
    for (bool open = true; open;) {
        const int code = Edit_Prop_Sheet();
        if (code == kCloseCode || code < 0) break;
        if (code == kAreaCode) {
            clicked = 0;
            if (Edit_Scrollable_View_Area(slot)) {
                if (clicked == kHelp) Hilfsblick("USER_COMMENT");
                if (clicked == kCancel) open = false;
                if (clicked == kConfirm) confirmed = true, open = false;
            }
        }
        // Escape cancels; other keys outside the field are not the sheet's.
        const int key = hitkey();
        if (key >= 0) getkey();
        if (key == kEscape) open = false;
        pxFlsh();
    }
    Set_Edit_Field_Escape_Ends(escape_ends);
    centre_x += moved_x;
    centre_y += moved_y;
    Delete_Scrollable_View_Area(slot);
    Undefine_Prop_Sheet();
    pxFlsh();

    if (!confirmed) {
        std::free(buffer);
        return text;
    }
    char* edited = static_cast<char*>(std::malloc(std::strlen(buffer) + 1));
    if (!edited) {
        std::free(buffer);
        return text;
    }
    std::strcpy(edited, buffer);
    std::free(buffer);
    std::free(text);
    return edited;
}
