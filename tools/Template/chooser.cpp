// The chooser's sheet "Vorlage laden": a list of the templates' names on
// the left (a click chooses), the chosen one's symbol, name and
// description on the right, "abbrechen" and "OK" below.
#include "chooser.h"

#include "deskobj.h"

#include "plat/path.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cstdio>
#include <string>

namespace {

// Lets the user pick one template from a list and returns its index. Choose_Template builds a
// sheet with two view areas: fill_list puts the rows and their click areas into the left one,
// fill_details the symbol, name and wrapped description into the right one. A click comes back
// through the int `clicked`, whose address the hot rectangles hold. A new choice clears both areas
// and fills them again.
constexpr int ROW_HEIGHT = 18;
constexpr int TEXT_FONT = 2;
constexpr int TEXT_X = 8;

enum { OK = 1, CANCEL = 2, LIST = 10 };

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

// The symbol of the chosen template: its layers in their colours, or
// nothing when the file is missing.
struct Symbol {
    MASK_LAYER* layers = nullptr;
    // Frees the former layers first, so one Symbol can serve the chosen templates in turn. After a
    // failed read the list is null and draw_symbol paints nothing.
    void load(const std::string& path) {
        Free_Mask_Layers(layers);
        layers = nullptr;
        int count = 0, bitmap = 0;
        if (!Read_Mask_File(path.c_str(), &layers, &count, &bitmap)) layers = nullptr;
    }
    ~Symbol() { Free_Mask_Layers(layers); }
};

void draw_symbol(int x1, int y1, int, int, void* user) {
    for (const MASK_LAYER* l = static_cast<const Symbol*>(user)->layers; l; l = l->next) {
        unsigned char bytes[512];
        // Each word is split low byte first: 0x1234 becomes 0x34, 0x12. The 256 words fill the 512
        // bytes, which are 64 rows of 8 bytes for the 64 x 64 mask.
        for (int i = 0; i < 256; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(l->words[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(l->words[i] >> 8);
        }
        pxFgc(l->colour);
        pxMask(x1, y1, x1 + 63, y1 + 63, bytes, 8);
    }
}

// Columns a text covers in the text font.
int text_width(const std::string& text) {
    if (text.empty()) return 0;
    Pop_RFont(TEXT_FONT);
    int ex, ey, xs[4], ys[4];
    // Both end columns count, so a box from 3 to 10 is 8 wide. A failed query gives 0, and wrapped
    // then leaves that line unbroken.
    const int w = pxQTxX(text.c_str(), int(text.size()), &ex, &ey, xs, ys) == 0 ? xs[1] - xs[0] + 1 : 0;
    Push_RFont();
    return w;
}

// The description's lines: its own line ends, and long lines broken at the
// last blank before they would pass `width` columns (or after the last
// character that fits, for a word longer than a line).
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t from = 0;
    // The `<=` gives an empty text, or one ending in a line feed, a last empty line, which the
    // loop at the end drops again. Without a further line feed `from` becomes size + 1 and the
    // loop ends.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (text_width(line) > width) {
            // Starting at 1 takes at least one character per round, even one wider than `width`,
            // so the rest always gets shorter.
            size_t fit = 1;
            while (fit < line.size() && text_width(line.substr(0, fit + 1)) <= width) ++fit;
            // The search includes the character just after the fitting part: for "roof beam" with
            // fit 4 the blank at index 4 is found, giving "roof" and "beam". A blank at index 0 is
            // not used, as it would yield an empty line.
            size_t cut = line.rfind(' ', fit);
            if (cut == std::string::npos || cut == 0) cut = fit;
            lines.push_back(line.substr(0, cut));
            line = line.substr(line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        from = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void fill_list(int view, const std::vector<TEMPLATE_ENTRY>& entries, int chosen, int* clicked) {
    const PX_COLOR black = rgb(0, 0, 0), white = rgb(255, 255, 255), mark = rgb(0, 0, 128);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int y = int(i) * ROW_HEIGHT;
        const bool on = int(i) == chosen;
        if (on) Add_View_Area_Rectangle(view, 0, y, 186, y + ROW_HEIGHT - 1, mark);
        char label[48];
        std::snprintf(label, sizeof label, "%d. %s", int(i) + 1, entries[i].name.c_str());
        Add_View_Area_Text(view, 6, y + 13, label, TEXT_FONT, on ? white : black, 0);
        // Rows report i + 1, which leaves 0 to mean that no row was hit. Row 1 covers y 18 to 35
        // and reports 2.
        Add_View_Area_Hot_Rect(view, 0, y, 186, y + ROW_HEIGHT - 1, int(i) + 1, clicked);
    }
}

// Expects an empty or cleared view. The painted item keeps the address of `symbol` for
// draw_symbol, so the Symbol must live as long as the area's contents.
void fill_details(int view, const TEMPLATE_ENTRY& e, Symbol* symbol, std::vector<std::string>* lines) {
    const PX_COLOR black = rgb(0, 0, 0);
    symbol->load(plat_native(e.symbol));
    Add_View_Area_Painted_Item(view, 8, 8, 71, 71, symbol, draw_symbol);
    Add_View_Area_Text(view, 84, 24, e.name.c_str(), TEXT_FONT | VA_BOLD, black, 0);
    char file[32];
    std::snprintf(file, sizeof file, "%d.ppd", e.number);
    Add_View_Area_Text(view, 84, 44, file, TEXT_FONT, black, 0);
    int w = 0, h = 0;
    Get_View_Area_Size(view, &w, &h);
    *lines = wrapped(e.description, w - 2 * TEXT_X);
    for (size_t i = 0; i < lines->size(); ++i)
        Add_View_Area_Text(view, TEXT_X, 96 + int(i) * 15, (*lines)[i].c_str(), TEXT_FONT, black, 0);
}

} // namespace

int Choose_Template(const std::vector<TEMPLATE_ENTRY>& entries, int class_no, const char* class_name) {
    // The first entry is shown at once and starts as the choice, so OK without a click returns 0;
    // an empty list has nothing to show.
    if (entries.empty()) return -1;
    const int w = 470, h = 320;
    // Centres the sheet: at 1024 x 768 it runs from (277, 224) to (746, 543).
    const int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    const PX_COLOR white = rgb(255, 255, 255);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Vorlage laden", 8, 1);
    Set_Windows_Break_Button(CANCEL);
    char heading[120];
    std::snprintf(heading, sizeof heading, "Problemklasse %d: %s", class_no, class_name);
    Draw_Funny_Text_to_PS(x1 + 12, y1 + 46, heading, TEXT_FONT, 2);
    Add_Escape_Area_to_PS(x1 + 10, y1 + 56, x1 + 200, y2 - 46, 1, LIST);
    const int list = Create_Scrollable_View_Area(x1 + 10, y1 + 56, x1 + 200, y2 - 46, 0, 1);
    Set_View_Area_Background(list, white);
    const int details = Create_Scrollable_View_Area(x1 + 222, y1 + 56, x2 - 10, y2 - 46, 0, 0);
    Set_View_Area_Background(details, white);
    int chosen = 0, clicked = 0;
    Symbol symbol;
    std::vector<std::string> lines;
    fill_list(list, entries, chosen, &clicked);
    Layout_Scrollable_View_Area(list);
    fill_details(details, entries[0], &symbol, &lines);
    Layout_Scrollable_View_Area(details);
    Add_Single_Button_to_PS(x1 + 20, y2 - 36, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x2 - 60, y2 - 36, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == OK || code == CANCEL || code < 0) break;
        if (code != LIST) continue;
        // Reset before each edit so that an earlier click is not taken for a new one. A click on
        // the row already chosen changes nothing and skips the refill.
        clicked = 0;
        if (!Edit_Scrollable_View_Area(list) || clicked < 1 || clicked - 1 == chosen) continue;
        chosen = clicked - 1;
        // The list is refilled to move the highlight; its scroll position is saved before the
        // clearing and put back afterwards, so the clicked row stays in view.
        double fx, fy;
        Get_View_Area_Scroll_Position(list, &fx, &fy);
        Clear_Scrollable_View_Area(list);
        fill_list(list, entries, chosen, &clicked);
        Layout_Scrollable_View_Area(list);
        Set_View_Area_Scroll_Position(list, fx, fy);
        Layout_Scrollable_View_Area(list);
        Clear_Scrollable_View_Area(details);
        fill_details(details, entries[size_t(chosen)], &symbol, &lines);
        Layout_Scrollable_View_Area(details);
        pxFlsh();
    }
    // The areas go before the return, while `clicked` and `symbol`, whose addresses they were
    // given, still exist.
    Delete_Scrollable_View_Area(list);
    Delete_Scrollable_View_Area(details);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == OK ? chosen : -1;
}
