// The categories of one component offered for a choice, and the small
// sheet in which the user ticks them. The figures come from the category
// walk through Fill_Data_Condition, so a compressed category is counted as
// its archive.
#include "offercat.h"

#include "deskdata.h"
#include "deskdelete.h"

#include "plat/text.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// The one table the choice passes through: Collect_Object_Categories fills it, the sheet's boxes
// write their ticks straight into it, and Choose_Component_Copy_Categories reads them back as
// bits. Each collection replaces the one before.
OFFERED_CATEGORIES Offered_Categories;
// The sheet's upper left corner, kept between showings; a negative value in either one has both
// worked out anew.
int Copy_Choice_X = -1, Copy_Choice_Y = -1;

// Keeps the class's order and leaves out empty categories. A null object gives an empty list,
// though Data_Condition has been refilled by then.
void Collect_Object_Categories(DESKTOP_OBJECT* obj) {
    Offered_Categories.count = 0;
    Fill_Data_Condition(&Data_Condition, obj);
    if (!obj) return;
    const PROGRAM_CLASS* cls = Data_Condition.class_entry;
    for (int i = 0; i < Data_Category_Count(&Data_Condition); ++i) {
        // Cleared before the size test, so a category skipped as empty keeps no earlier choice
        // either.
        Data_Condition.chosen[i] = 0;
        // A sum too large for the table (0x80000000) still holds data.
        if (Data_Condition.size[i] == 0) continue;
        if (Offered_Categories.count >= OFFERED_CATEGORY_MAX) break;
        OFFERED_CATEGORY& c = Offered_Categories.entries[Offered_Categories.count++];
        std::memset(&c, 0, sizeof c);
        std::snprintf(c.long_name, sizeof c.long_name, "%.32s", cls->categories[i].long_name);
        std::snprintf(c.short_name, sizeof c.short_name, "%.3s", cls->categories[i].short_name);
        c.chosen = 0;
        c.file_count = Data_Condition.file_count[i];
        // The bit follows the category's index in the class, not its place in the list: with data
        // only in categories 0 and 3, the second entry gets 8, not 2.
        c.bit = uint16_t(1u << i);
        c.bytes = Data_Condition.size[i];
    }
}

namespace {

// Held as UTF-8; each line is converted to code page 850 both for measuring and for drawing, so
// the two agree.
const char* const COPY_HINT[] = {
    "Nach Bestätigung des Eigenschafts-",  "blattes werden die hier ausgewählten",
    "Datenkategorien zum Kopieren markiert.", "Aktivieren Sie die Funktion \"einfügen\"",
    "in dem Projektordner, in dem die Kopie",  "eingeführt werden soll.",
};

// The width of a text in a raster font.
int text_width(const std::string& text, unsigned font) {
    // Returns before the font is switched, so Pop_RFont and Push_RFont stay paired.
    if (text.empty()) return 0;
    Pop_RFont(font);
    int ex, ey, xs[4], ys[4];
    // Eight pixels a character serve as the estimate when pxQTxX reports failure; otherwise the
    // span of the four corners replaces it.
    int w = int(text.size()) * 8;
    if (pxQTxX(text.c_str(), int(text.size()), &ex, &ey, xs, ys) == 0)
        w = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    Push_RFont();
    return w;
}

void grey_text(int x, int y, const std::string& text, unsigned font) {
    Pop_RFont(font);
    pxFgc(Nearest_RGB_Color(100, 100, 100));
    pxBTxt(x, y, x, y, text.c_str(), int(text.size()), 0);
    Push_RFont();
}

} // namespace

// Returns 1 for OK, 0 for cancel or a negative sheet code. The ticks stay in the table either way,
// so the result must be tested before they are read.
int Choose_Copy_Categories(const char* title) {
    const std::string name = title ? title : "";
    const bool copying = name == "Kopierauswahl";
    const int n = Offered_Categories.count;
    size_t longest = 0;
    for (int i = 0; i < n; ++i) longest = std::max(longest, std::strlen(Offered_Categories.entries[i].long_name));
    Pop_RFont(0);
    const int char_width = RFONT_WIDTH + RFONT_SPACE;
    Push_RFont();
    const int name_width = int(longest) * char_width;
    int w = std::max(name_width + 40, 208);
    // The copy hint stays inside the sheet, whatever the font's width.
    if (copying)
        for (const char* line : COPY_HINT) w = std::max(w, text_width(plat_utf8_to_cp850(line), 4102) + 20);
    // Three categories make 60 + 175 = 235 rows with the copy hint, 145 without; the hint's six
    // lines, 13 apart, fit into the extra 90.
    const int h = 20 * n + (copying ? 175 : 85);
    if (Copy_Choice_X < 0 || Copy_Choice_Y < 0) {
        Copy_Choice_X = NPIXEL_X / 2 - 130 - w / 2;
        Copy_Choice_Y = NPIXEL_Y / 2 - 100 - h / 2;
    }
    int x1 = Copy_Choice_X, y1 = Copy_Choice_Y, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    // The corner is stored as corrected by the frame check, so the displacement added at the end
    // starts from where the sheet really stood.
    Copy_Choice_X = x1, Copy_Choice_Y = y1;
    const std::string shown = plat_utf8_to_cp850(name.c_str());
    const int update = pxBuff(-1);
    // Room for the two buttons and the help, plus a box and its text for each category: 11 with
    // four categories.
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, shown.c_str(), 3 + 2 * n, 1);
    const int centre = (x1 + x2) / 2;
    Add_Single_Button_to_PS(x1 + 12, y2 - 28, 1, 1, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x2 - 38, y2 - 28, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(centre - 12, y2 - 28, 1, 0, nullptr, "_CATEGORY_CHOICE");
    Set_Windows_Break_Button(1);
    const int f = centre - name_width / 2 - 10;
    for (int i = 0; i < n; ++i) {
        // A reference, since the box keeps the address of this entry's flag and changes it while
        // the sheet runs.
        OFFERED_CATEGORY& c = Offered_Categories.entries[i];
        // The first category starts ticked; the others do so unless the title begins with K.
        // "Kopierauswahl" with three categories gives 1, 0, 0.
        c.chosen = i == 0 ? 1 : (name.compare(0, 1, "K") == 0 ? 0 : 1);
        const int box = Add_Logical_Button_to_PS(f - 4, y1 + 44 + 20 * i, 1, 3, &c.chosen, nullptr, nullptr,
                                                 &RADIO_BUTTON_LAYOUT, &RADIO_BUTTON_LAYOUT);
        Add_Connected_Text_to_Button_of_PS(box, f + 14, y1 + 55 + 20 * i, c.long_name, 4096, 0, BLACK_CI,
                                           PS_Sheet_Color(6));
    }
    if (copying) {
        int y = y1 + 20 * n + 60;
        for (const char* line : COPY_HINT) {
            grey_text(x1 + 10, y, plat_utf8_to_cp850(line), 4102);
            y += 13;
        }
    }
    // Puts the pointer on the OK button, whose corner is at x2 - 38, y2 - 28.
    msStCu(x2 - 22, y2 - 20);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    // The boxes (code 3) change their flags in place; only the buttons end
    // the sheet.
    do code = Edit_Prop_Sheet();
    while (code != 1 && code != 2 && code >= 0);
    Copy_Choice_X += dx, Copy_Choice_Y += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == 1 || code < 0 ? 0 : 1;
}

uint16_t Choose_Component_Copy_Categories(DESKTOP_OBJECT* obj) {
    Collect_Object_Categories(obj);
    if (Offered_Categories.count == 0) return 0;
    if (!Choose_Copy_Categories("Kopierauswahl")) return 0;
    // Bits 1 and 8 ticked give 9. OK with every box cleared gives 0, the same as a cancel.
    uint16_t bits = 0;
    for (int i = 0; i < Offered_Categories.count; ++i)
        if (Offered_Categories.entries[i].chosen) bits |= Offered_Categories.entries[i].bit;
    return bits;
}

void Install_Copy_Category_Choice() { Desk_Object_Hooks.choose_copy_categories = Choose_Component_Copy_Categories; }
