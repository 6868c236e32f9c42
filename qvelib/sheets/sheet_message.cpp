// Messages and questions: the one message under construction, shown as a
// modal "Hinweis" sheet, asked as a yes/no question, or drawn as a box
// that stays until the program takes it back (at most ten at a time).
#include "sheet_int.h"
#include "screen_int.h"

#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qverpc.h"

#include "plat/dialog.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Highest number of lines in one message; Fill_Message drops what comes after with a note on
// standard output.
constexpr int k_lines = 30;
constexpr int k_shown = 10;

// The lines, title and help key are only pointers to the caller's text, so that text must stay
// alive and unchanged until the message has been drawn.
struct SheetMessage {
    const char* lines[k_lines];
    int count;
    const char* title;
    // 0 means no symbol. Any other value widens the form, but draw_symbol paints only 1 to 7.
    int symbol;
    int extras[3];
    // Font 0 also makes Show_Message keep the blanks around each line; the modal forms cut them
    // with every font.
    int font;
    // While this is 0, x and y may hold values of an earlier message and are not read.
    int position_given;
    int x, y;
    const char* help;
};
SheetMessage g_msg = {{}, 0, nullptr, 0, {0, 0, 0}, 4096, 0, 0, 0, nullptr};

// The shown boxes, and what was saved under each.
int g_top = -1;
int g_x1[k_shown], g_y1[k_shown], g_x2[k_shown], g_y2[k_shown];
// Overlapping boxes contain pixels of the ones below them, so the saved areas must go back in
// reverse order, newest first.
PS_SAVED_RECT g_under[k_shown];

// Shared by all calls of line_text: a trimmed line is valid only until the next call, so measure
// and draw it before fetching another.
char g_work[256];

// A line as drawn: leading and trailing blanks cut (in the work area);
// with trim false the caller's line unchanged.
const char* line_text(int i, bool trim, int* len) {
    const char* line = g_msg.lines[i] ? g_msg.lines[i] : "";
    if (!trim) {
        *len = int(std::strlen(line));
        return line;
    }
    // At most 255 bytes are kept. strncpy writes no terminator when the line fills the whole
    // count, so the next statement sets one.
    std::strncpy(g_work, line, 255);
    g_work[255] = 0;
    const char* p = g_work;
    while (*p == ' ')
        ++p;
    int n = int(std::strlen(p));
    // For a line of blanks p already stands on the terminator and the length is 0: nothing is
    // drawn, but the line still takes up its row.
    while (n > 0 && p[n - 1] == ' ')
        --n;
    *len = n;
    return p;
}

// Takes the distance between the first two x values that pxQTxX returns for the text. Empty text
// and a failed query both count as 0, so they never widen a form.
int width_of(const char* text, int len) {
    if (len <= 0) return 0;
    int xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
    int ex = 0, ey = 0;
    if (pxQTxX(text, len, &ex, &ey, xs, ys) != 0) return 0;
    return xs[1] - xs[0];
}

// The start value is the lower limit: the modal forms pass 125, the shown boxes 16.
int widest(int start, bool trim) {
    int tw = start;
    for (int i = 0; i < g_msg.count; ++i) {
        int len = 0;
        const char* t = line_text(i, trim, &len);
        tw = std::max(tw, width_of(t, len));
    }
    return tw;
}

// Centres each line on cx. Row i lies at y1 + (PS_Char_Height + 2) * (i + 1) + below: with a
// character height of 16 and below 45, the first two lines come at y1 + 63 and y1 + 81. The sizes
// of the forms count on the same row step, so change both together.
void draw_lines(int cx, int y1, int below, bool trim) {
    PS_Fg(9);
    for (int i = 0; i < g_msg.count; ++i) {
        int len = 0;
        const char* t = line_text(i, trim, &len);
        if (len > 0)
            pxText(cx - width_of(t, len) / 2, y1 + (PS_Char_Height + 2) * (i + 1) + below, t, len);
    }
}

// ---- symbols ----

PX_COLOR g_red, g_blue, g_brown, g_dark_brown, g_near_black, g_light_brown, g_white, g_grey_beige,
    g_yellow, g_pale_green;
// The palette is searched at the first symbol only; later ones reuse the indexes found then.
bool g_symbol_colours = false;

void draw_symbol(int symbol, int x, int y) {
    if (symbol < 1 || symbol > 7) return;
    if (!g_symbol_colours) {
        g_red = Nearest_Color_Index(230, 0, 0);
        g_blue = Nearest_Color_Index(0, 0, 230);
        g_brown = Nearest_Color_Index(177, 139, 95);
        g_dark_brown = Nearest_Color_Index(97, 76, 52);
        g_near_black = Nearest_Color_Index(46, 36, 24);
        g_light_brown = Nearest_Color_Index(229, 175, 113);
        g_white = Nearest_Color_Index(255, 255, 255);
        g_grey_beige = Nearest_Color_Index(190, 190, 155);
        g_yellow = Nearest_Color_Index(255, 255, 0);
        g_pale_green = Nearest_Color_Index(235, 245, 225);
        g_symbol_colours = true;
    }
    const int none = -1;
    const char* name = nullptr;
    // Symbols 1 and 4 start 17 pixels from the left edge, the others 7.
    int dx = 7;
    switch (symbol) {
    case 1:
        name = "#TIP.RPC", dx = 17;
        Set_RPC_Color(none, g_brown, g_dark_brown, none, g_near_black, none, g_light_brown);
        break;
    case 2:
        name = "#WARNING.RPC";
        Set_RPC_Color(none, none, none, none, g_near_black, g_red, g_white);
        break;
    case 3:
        name = "#CHAOS.RPC";
        Set_RPC_Color(none, g_pale_green, none, none, g_near_black, none, g_white);
        break;
    case 4:
        name = "#SANDUHR.RPC", dx = 17;
        Set_RPC_Color(none, g_brown, g_near_black, none, g_near_black, g_white, g_yellow);
        break;
    case 5:
        name = "#KVLCALL.RPC";
        Set_RPC_Color(none, g_light_brown, g_brown, none, g_near_black, 1, g_grey_beige);
        break;
    case 6:
        name = "#EDICALL.RPC";
        Set_RPC_Color(none, PS_Sheet_Color(8), g_light_brown, g_near_black, g_near_black, none,
                      none);
        break;
    default:
        name = "#PLTCALL.RPC";
        Set_RPC_Color(none, g_light_brown, g_near_black, g_blue, 0, g_red, g_grey_beige);
        break;
    }
    Draw_RPC_File(name, x + dx, y + 37);
}

// Width and height of a modal form.
void modal_size(bool question, int* W, int* Hm) {
    // Without a symbol the smallest form is 125 + 30 = 155 wide. With a character height of 16,
    // two lines give a height of 2 * 18 + 93 = 129, which a symbol raises to 130.
    int tw = widest(125, true);
    if (g_msg.title) {
        int len = int(std::strlen(g_msg.title));
        int title = width_of(g_msg.title, len) + 40;
        // The title of a message gets two extra pixels per character, so ten characters add 20 to
        // the fixed 40; a question's title does not.
        if (!question) title += 2 * len;
        tw = std::max(tw, title);
    }
    *W = tw + (g_msg.symbol ? 100 : 30);
    *Hm = g_msg.count * (PS_Char_Height + 2) + 93;
    if (g_msg.symbol) *Hm = std::max(*Hm, 130);
}

// The corner of a modal form and its text centre.
void modal_place(int W, int Hm, int* x1, int* y1, int* cx) {
    if (g_msg.position_given) {
        *x1 = g_msg.x, *y1 = g_msg.y;
    } else {
        *x1 = (PS_Base_X1 + PS_Base_X2) / 2 - W / 2;
        *y1 = (PS_Base_Y1 + PS_Base_Y2) / 2 - Hm / 2;
    }
    // The check works on copies, so its changes count only when it reports success. Otherwise the
    // form is centred on the screen, even if the caller gave a position.
    int a = *x1, b = *y1, c = *x1 + W, d = *y1 + Hm;
    if (Check_Prop_Sheet_Frames(&a, &b, &c, &d)) {
        *x1 = a, *y1 = b;
        *cx = a + W / 2;
    } else {
        *cx = PS_Screen_Width() / 2;
        *x1 = *cx - W / 2;
        *y1 = PS_Screen_Height() / 2 - Hm / 2;
    }
}

// Opens the sheet of a modal form with the message font selected: its
// rectangle and text centre; the mouse cursor shape it replaced.
int open_modal(bool question, int* x1, int* y1, int* x2, int* y2, int* cx) {
    // The order matters: modal_place reads the corrected base, and modal_size measures text in the
    // font selected here. The caller calls Push_RFont once its lines are drawn, and sets the
    // returned cursor shape again at the end.
    PS_Correct_Screen_Base();
    Pop_RFont(unsigned(g_msg.font));
    int W = 0, Hm = 0;
    modal_size(question, &W, &Hm);
    modal_place(W, Hm, x1, y1, cx);
    *x2 = *x1 + W, *y2 = *y1 + Hm;
    int cursor = currentMouseCursor();
    setMouseCursor(0);
    const char* title = g_msg.title ? g_msg.title : question ? "Nachfrage" : "Hinweis";
    Define_Prop_Sheet(*x1, *y1, *x2, *y2, 1, 0, title, question ? 2 : 3, 1);
    return cursor;
}

// Draws a dotted rectangle, or covers one by drawing the same dots in sheet colour 1. Both calls
// need the same corners and pattern, or dots stay behind.
void focus_frame(int x1, int y1, int x2, int y2, bool draw) {
    PS_Keep_Fg keep;
    msHdCu();
    pxSULn(0x5555);
    if (draw)
        pxFgc(BLACK_CI);
    else
        PS_Fg(1);
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
    // Back to a solid line, since the pattern would otherwise apply to later lines too.
    pxSULn(0xFFFF);
    msShCu();
}

} // namespace

// Drawing a message does not clear it, so call this before building the next one; otherwise
// Fill_Message appends to the old lines. The old line pointers stay in the array, but with count 0
// no loop reaches them.
int Init_Message() {
    g_msg.count = 0;
    g_msg.position_given = 0;
    g_msg.symbol = 0;
    g_msg.help = nullptr;
    g_msg.font = 4096;
    g_msg.title = nullptr;
    return 0;
}

int Set_Message_Position(int x, int y) {
    g_msg.position_given = 1;
    g_msg.x = x, g_msg.y = y;
    return y;
}
const char* Set_Message_HelpCode(const char* key) {
    return g_msg.help = key;
}
const char* Set_Message_Title(const char* title) {
    return g_msg.title = title;
}
int Set_Message_Font(int font) {
    return g_msg.font = font;
}
void Set_Message_Symbol(int symbol, int a, int b, int c) {
    g_msg.symbol = symbol;
    g_msg.extras[0] = a, g_msg.extras[1] = b, g_msg.extras[2] = c;
}

void Fill_Message(const char* line) {
    if (g_msg.count >= k_lines) {
        std::printf("Fill_Message: mehr als %d Zeilen\n", k_lines);
        return;
    }
    g_msg.lines[g_msg.count++] = line;
}

void Draw_Message() {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx = 0;
    int cursor = open_modal(false, &x1, &y1, &x2, &y2, &cx);
    // Half the width of a button with ten characters, the length of its label, and 16 pixels of
    // margin: 48 at a character width of 8. With a help key, the confirm and help buttons start at
    // the left and near the right end of the same span.
    int half = (10 * PS_Char_Width + 16) / 2;
    if (g_msg.help) {
        Add_Single_Button_to_PS(cx - half, y2 - 33, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
        Add_Help_to_PS(cx + half - 23, y2 - 33, 1, 0, nullptr, g_msg.help);
    } else {
        Add_Single_Button_to_PS(cx - half, y2 - 33, 1, 1, CP850("bestätigen"), nullptr);
    }
    Set_Windows_OK_Button(1);
    Set_KeyboardBreakEvent_to_PS(2);
    if (g_msg.symbol) {
        draw_symbol(g_msg.symbol, x1, y1);
        // A symbol makes the form 70 pixels wider (100 instead of 30), so the text centre moves
        // right by half of that. The buttons were placed before and stay in the middle.
        cx += 35;
    }
    draw_lines(cx, y1, 45, true);
    Push_RFont();
    msStCu(cx, y2 - 20);
    Activate_Prop_Sheet();
    pxFlsh();
    // Lets the mouse button come up and drops waiting keys, so that the input which led here does
    // not close the message at once.
    PS_Wait_Left_Up();
    PS_Drop_Keys();
    // Result 2 is the keyboard event set above; any other result closes the sheet. Enter (13) and
    // Escape (27) close it too, while other keys are dropped and editing goes on.
    for (int r = Edit_Prop_Sheet(); r == 2; r = Edit_Prop_Sheet()) {
        if (hitkey() < 0) continue;
        int k = getkey();
        if (k == 13 || k == 27) break;
        PS_Drop_Keys();
    }
    Undefine_Prop_Sheet();
    setMouseCursor(cursor);
}

int Answer_is_Yes(int default_yes) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx = 0;
    int cursor = open_modal(true, &x1, &y1, &x2, &y2, &cx);
    int no = Add_Single_Button_to_PS(x1 + 15, y2 - 33, 1, 2, "nein", nullptr);
    int yes = Add_Single_Button_to_PS(x2 - 65, y2 - 33, 1, 1, " ja ", nullptr);
    Set_TextStyle_of_Button_PS(yes, 1, 1, PS_OK_LABEL_CI, PS_OK_LABEL_CI);
    Set_TextStyle_of_Button_PS(no, 1, 1, PS_BREAK_LABEL_CI, PS_BREAK_LABEL_CI);
    // Keys report 3 because the buttons already use 1 for yes and 2 for no.
    Set_KeyboardBreakEvent_to_PS(3);
    if (g_msg.symbol) {
        draw_symbol(g_msg.symbol, x1, y1);
        cx += 35;
    }
    draw_lines(cx, y1, 45, true);
    Push_RFont();
    // Reduced to 0 or 1, because the key handling compares f with exactly these and Enter returns
    // it as the answer.
    int f = default_yes ? 1 : 0;
    msStCu(f ? x2 - 50 : x1 + 30, y2 - 20);
    // Captures the corners by reference, so it follows when the loop moves them. The frame lies
    // two pixels outside the button: yes starts at x2 - 65, its frame at x2 - 67.
    auto frame = [&](bool on_yes, bool draw) {
        if (on_yes)
            focus_frame(x2 - 67, y2 - 35, x2 - 13, y2 - 9, draw);
        else
            focus_frame(x1 + 13, y2 - 35, x1 + 67, y2 - 9, draw);
    };
    frame(f == 1, true);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    const int sx1 = x1, sx2 = x2, sy2 = y2;
    pxFlsh();
    PS_Wait_Left_Up();
    PS_Drop_Keys();
    // Set while this loop handles Enter itself and answers with the framed button. Both ways out
    // are breaks, so the reset below is always reached.
    PS_KEEP_ENTER_KEY = 1;
    int answer = 0;
    for (;;) {
        int r = Edit_Prop_Sheet();
        if (r != 3) {
            answer = r == 1 ? 1 : 0;
            break;
        }
        if (hitkey() < 0) continue;
        int k = getkey();
        // Computed from the starting corners each time, so the displacement is not added twice: a
        // start of 100 and a displacement of 20 give 120 at every key.
        x1 = sx1 + dx, x2 = sx2 + dx, y2 = sy2 + dy;
        // 331 moves the frame to the left button, no, and 333 to the right one, yes; a key towards
        // the button already framed changes nothing.
        if (k == 331 && f == 1) {
            frame(true, false);
            frame(false, true);
            f = 0;
        } else if (k == 333 && f == 0) {
            frame(false, false);
            frame(true, true);
            f = 1;
        } else if (k == 13) {
            answer = f;
            break;
        }
        PS_Drop_Keys();
        pxFlsh();
    }
    PS_KEEP_ENTER_KEY = 0;
    Undefine_Prop_Sheet();
    setMouseCursor(cursor);
    return answer;
}

void Show_Message() {
    PS_Keep_Fg keep;
    PS_Correct_Screen_Base();
    Pop_RFont(unsigned(g_msg.font));
    bool trim = g_msg.font != 0;
    int tw = widest(16, trim);
    int W = tw + (g_msg.symbol ? 100 : 30);
    if (!g_msg.symbol) W = std::max(W, 115);
    int Hm = g_msg.count * (PS_Char_Height + 2) + 26;
    if (g_msg.symbol) Hm = std::max(Hm, 90);
    int x1 = g_msg.position_given ? g_msg.x : (PS_Base_X1 + PS_Base_X2) / 2 - W / 2;
    int y1 = g_msg.position_given ? g_msg.y : (PS_Base_Y1 + PS_Base_Y2) / 2 - Hm / 2;
    int x2 = x1 + W, y2 = y1 + Hm;
    // A box that crosses the right base edge moves left at full width: with the edge at 640, x1
    // 600 and W 100, it ends at 639 and starts at 539. The next line does the same for the bottom.
    if (PS_Base_X2 < x2) x2 = PS_Base_X2 - 1, x1 = x2 - W;
    if (PS_Base_Y2 < y2) y2 = PS_Base_Y2 - 1, y1 = y2 - Hm;
    // With ten boxes shown g_top is 9 and no slot is left. Nothing has been drawn yet, but the
    // font is already selected and must be put back.
    if (g_top > k_shown - 2) {
        std::printf("Quit_Message - Stack Overflow\n");
        Push_RFont();
        return;
    }
    ++g_top;
    g_x1[g_top] = x1, g_y1[g_top] = y1, g_x2[g_top] = x2, g_y2[g_top] = y2;
    msHdCu();
    // Must run before the box is drawn. The area includes the shadow, so that Quit_Message removes
    // that as well.
    PS_Save_Rect(&g_under[g_top], x1, y1, x2 + PS_Shadow_Dx, y2 + PS_Shadow_Dy);
    Draw_Prop_Sheet_Box(x1, y1, x2, y2);
    int cx = (x1 + x2) / 2;
    if (g_msg.symbol) {
        // draw_symbol adds 37 for forms with a title; taking off 30 leaves the picture 7 pixels
        // below the top of this box.
        draw_symbol(g_msg.symbol, x1, y1 - 30);
        cx += 35;
    }
    draw_lines(cx, y1, 13, trim);
    msShCu();
    Push_RFont();
    pxFlsh();
}

// Takes back the newest box only; each successful Show_Message needs one call.
void Quit_Message() {
    if (g_top < 0) {
        std::printf("Quit_Message - Stack Underflow\n");
        return;
    }
    msHdCu();
    PS_Restore_Rect(&g_under[g_top]);
    msShCu();
    --g_top;
    pxFlsh();
}

int Get_UserSelected_SpecialCharacter() {
    Run_SpecialCharacter_Sheet();
    return SPECIAL_CHARACTER_CHOICE;
}

void Show_Titled_Message(const char* title, const char* const* lines, int n) {
    if (PXScreen.win) {
        // Discards any message the program was building, since there is only one. Lines beyond the
        // limit are dropped here, whereas the system box below gets them all.
        Init_Message();
        if (title) Set_Message_Title(title);
        for (int i = 0; i < n; ++i) Fill_Message(lines[i] ? lines[i] : "");
        Draw_Message();
        return;
    }
    // No screen for a sheet that waits for a key: the box keeps the message.
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += '\n';
        text += lines[i] ? lines[i] : "";
    }
    plat_message_box(nullptr, title ? title : "QVE-Meldung", text.c_str(), PLAT_MB_OK, PLAT_MB_ICON_WARNING);
}
