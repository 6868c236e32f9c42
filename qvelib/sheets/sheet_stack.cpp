// The sheet system: the stack of sheets, the process-wide sheet values,
// opening and closing a sheet, fitting a sheet into the screen base, and
// the small setters of the system, the current sheet and its members.
#include "sheet_int.h"

#include "qvecalc.h"
#include "qvelayoutcheck.h"

#include "qvefont.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvereg.h"
#include "screen_int.h"

#include "plat/env.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// PS_Level is the index of the top sheet, -1 when none is open. Slots are reused, so a closed
// sheet's record stays readable until the next sheet opens at that level.
PROP_SHEET PS_Stack[PS_MAX_LEVELS];
int PS_Level = -1;
// Counts the members of the top sheet alone. Opening a sheet stores the count in the one below,
// and closing brings it back.
int PS_Member_Count = 0;
int PS_Char_Width = 0, PS_Char_Height = 0;
int PS_Base_X1 = 0, PS_Base_Y1 = 0, PS_Base_X2 = 0, PS_Base_Y2 = 0;
int PS_Shadow_Dx = 9, PS_Shadow_Dy = 9, PS_Shadow_Pattern = 28;
int PS_Text_Scroll_Mode = 0;
// The order is escape, enter, help, jump. Init_Prop_Sheets relies on it when it reads the user's
// settings.
int PS_Short_Keys[4] = {0, 0, 0, 0};
// Points into a sheet's member array, so opening and closing a sheet both clear it.
PS_MEMBER* PS_Forced_Next_Event = nullptr;

PX_COLOR PS_COLORS[15] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15};
PX_COLOR PS_OK_LABEL_CI = 0, PS_HELP_LABEL_CI = 0, PS_BREAK_LABEL_CI = 0,
         PS_LABEL_HIGHLIGHT_CI = 0;
int VALUES_CHANGED = 0;
int LAST_SHEET_EDIT_KEY = 0;
const char* LAST_MARKED_INFO = nullptr;
QVE_MENUE* PROP_SHEET_MENUE = nullptr;
int PROP_SHEET_STILL_MOVING = 0;
int PS_KEEP_ENTER_KEY = 0;

namespace {

char k_number_store[] = "Zahlenablage";
char k_calculator[] = "Taschenrechner";
void calculator_item() { Calculator(); }
QVE_MENUE_ITEM g_float_items[2] = {
    {k_number_store, 1, nullptr, 0, nullptr, Get_Number_from_Storage},
    {k_calculator, 1, nullptr, 0, nullptr, calculator_item},
};

// Works for one sheet: Define_Prop_Sheet reads and clears it, but not when it returns early with
// 1, so the request then waits for the next sheet.
int g_no_frame_next = 0;
const char* const k_full = "Add_?Member?_to_PS: maximale Anzahl Prop-Sheet-Members erreicht\n";

} // namespace

QVE_MENUE FLOAT_FIELD_MENUE = {2, {0, 0, 0, 0}, g_float_items};
QVE_MENUE* PS_Float_Menu = &FLOAT_FIELD_MENUE;

// ---- shared helpers ------------------------------------------------------------

int PS_Screen_Width() { return PXScreen.width; }
int PS_Screen_Height() { return PXScreen.height; }

PS_MEMBER* PS_Member_Below(int index, int limit) {
    PROP_SHEET* s = PS_Current();
    // The limit decides which slots count as present: PS_Member passes the capacity and so reaches
    // slots not filled yet, while PS_Added_Member stops at PS_Member_Count. The pointer is good
    // until the sheet is closed.
    if (!s || !s->members || index < 0 || index >= limit || index >= s->capacity) return nullptr;
    return &s->members[index];
}
PS_MEMBER* PS_Member(int index) {
    PROP_SHEET* s = PS_Current();
    return s ? PS_Member_Below(index, s->capacity) : nullptr;
}
PS_MEMBER* PS_Added_Member(int index) { return PS_Member_Below(index, PS_Member_Count); }

// The slot is handed out but not counted. The caller fills it and then raises PS_Member_Count;
// without that, the next call would return the same slot again. When the array is full, index
// stays untouched.
PS_MEMBER* PS_New_Slot(int* index) {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members || PS_Member_Count >= s->capacity) {
        std::fputs(k_full, stdout);
        return nullptr;
    }
    *index = PS_Member_Count;
    return &s->members[PS_Member_Count];
}

// ---- start ---------------------------------------------------------------------

void Set_Prop_Sheet_Short_Keys(int escape, int enter, int help, int jump) {
    PS_Short_Keys[0] = escape, PS_Short_Keys[1] = enter, PS_Short_Keys[2] = help, PS_Short_Keys[3] = jump;
}

int Init_Prop_Sheets() {
    Pop_RFont(0);
    // The font measures are read between the two font calls because they must belong to font 0,
    // not to the font the caller had selected.
    PS_Char_Height = RFONT_HEIGHT;
    PS_Char_Width = RFONT_SPACE + RFONT_WIDTH;
    Push_RFont();
    PS_Compute_Layer_Colors();
    PS_OK_LABEL_CI = Nearest_Color_Index(63, 127, 63);
    PS_HELP_LABEL_CI = Nearest_Color_Index(79, 112, 144);
    PS_BREAK_LABEL_CI = Nearest_Color_Index(159, 31, 63);
    PS_LABEL_HIGHLIGHT_CI = Nearest_Color_Index(240, 240, 240);
    static const char* const names[4] = {"UseSheetBreakShortKey", "UseSheetOkShortKey",
                                         "UseSheetHelpShortKey", "UseSheetJumpShortKey"};
    for (int k = 0; k < 4; ++k) {
        char buf[21] = "";
        int v = 0;
        // A setting that is missing or does not start with a number leaves the key as it was, so
        // values from Set_Prop_Sheet_Short_Keys survive.
        if (QVEGetUserString(names[k], buf, sizeof buf) && std::sscanf(buf, "%d", &v) == 1)
            PS_Short_Keys[k] = v;
    }
    PS_Level = -1;
    PS_Reset_Store();
    std::string report;
    // A layout check that is already running is not started again from the environment.
    if (!PS_Layout_Check_On() && plat_env_get("TROVLAYOUTCHECK", report) && !report.empty())
        PS_Layout_Check_Start(report.c_str());
    return 0;
}

int Set_Prop_Sheet_Colours() { return 0; }

// ---- opening and closing -------------------------------------------------------

int Define_Prop_Sheet(int x1, int y1, int x2, int y2, int title, int separator,
                      const char* title_text, int members, int mode) {
    // The last usable index is PS_MAX_LEVELS - 1. A return of 1 means that no sheet was opened, so
    // Undefine_Prop_Sheet must not be called for it; it would close the sheet below.
    if (PS_Level >= PS_MAX_LEVELS - 1) return 1;
    // The mode sets how much is done. Above 0 the sheet is drawn and a title bar member is added
    // if there is a title; 0 draws without that member; -1 saves the background but draws nothing;
    // anything lower does neither. A title on a drawn sheet moves the top edge down by 10.
    if (mode >= 0 && title) y1 += 10;
    // Two members with mode 1 give 2 + 1 + 1 = 4 slots. No members with mode 0 gives none, and the
    // sheet then has no array.
    int capacity = members;
    if (members > 0) ++capacity; // the window button's slot
    if (mode > 0) ++capacity;    // the title bar
    if (capacity < 0) capacity = 0;
    // Every word of every slot starts cleared; on failure the stack stays
    // as it was.
    PS_MEMBER* slots = nullptr;
    if (capacity > 0) {
        slots = static_cast<PS_MEMBER*>(std::calloc(size_t(capacity), sizeof(PS_MEMBER)));
        if (!slots) return 1;
    }
    // This must come before the level rises and the count restarts, as the lower sheet's count has
    // no other copy.
    if (PS_Level >= 0) PS_Stack[PS_Level].saved_member_count = PS_Member_Count;
    PS_Forced_Next_Event = nullptr;
    ++PS_Level;
    PS_Layout_Opened(PS_Level);
    if (PS_Level > 0 && PS_Stack[PS_Level - 1].title_state > 0) Draw_Title_Bar_of_PS(PS_Level - 1, 0);

    PROP_SHEET* s = &PS_Stack[PS_Level];
    // The slot may still hold an earlier sheet's return codes and callbacks. Clearing it is also
    // why the setters for the current sheet have to be called after this function.
    std::memset(s, 0, sizeof *s);
    s->capacity = capacity;
    s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
    s->framed = g_no_frame_next ? 0 : 1;
    g_no_frame_next = 0;
    // The caller's view is saved before the full screen is set, and Undefine_Prop_Sheet puts it
    // back.
    pxQVwp(&s->saved_view[0], &s->saved_view[1], &s->saved_view[2], &s->saved_view[3]);
    pxView(0, 0, PS_Screen_Width() - 1, PS_Screen_Height() - 1);
    s->saved_menu_activity = QVEMenuActivity(-1);
    s->members = slots;

    PS_Member_Count = 0;
    if (mode >= 1 && title) {
        // The title bar takes slot 0, so the first member added by the client then has index 1.
        PS_MEMBER* m = &slots[0];
        m->x1 = x1 + 4, m->y1 = y1 + 4, m->x2 = x2 - 22, m->y2 = y1 + 25;
        m->type = PS_TITLE_BAR;
        m->activity = m->initial_activity = 1;
        m->padded = 1;
        PS_Member_Count = 1;
    }

    msHdCu();
    if (mode >= -1) {
        // The picture is saved before anything is drawn and includes the strip that the shadow
        // covers, or closing would leave the shadow behind.
        if (s->framed) PS_Save_Rect(&s->background, x1, y1, x2 + PS_Shadow_Dx, y2 + PS_Shadow_Dy);
        if (mode == -1) {
            s->drawn = 0;
        } else {
            s->drawn = 1;
            if (s->framed) {
                Draw_Prop_Sheet_Box(x1, y1, x2, y2);
            } else {
                PS_Keep_Fg keep;
                PS_Box(1, x1, y1, x2, y2);
            }
            if (title) {
                s->title_state = 1;
                if (title_text) {
                    // Longer titles are cut to 199 characters. strncpy does not end such a text
                    // itself, so the last byte is set by hand.
                    std::strncpy(s->title, title_text, 199);
                    s->title[199] = 0;
                }
                Draw_Title_Bar_of_PS(PS_Level, 1);
            }
            if (separator) {
                PS_Keep_Fg keep;
                PS_Line(2, x1 + 2, y2 - 32, x2 - 2, y2 - 32);
                PS_Line(3, x1 + 2, y2 - 33, x2 - 2, y2 - 33);
            }
        }
    } else {
        // Marks a sheet without a saved background, so that closing it restores none.
        s->drawn = -2;
    }
    // The pointer's place is saved before the restriction and the jump to the sheet's middle
    // change it. If the restriction is refused, the flag stays 0 and closing does not undo it.
    Save_Mouse_Position();
    s->mouse_restricted = Pop_Mouse_Move_Restriction(x1, y1, x2, y2) == 0;
    msStCu((x1 + x2) / 2, (y1 + y2) / 2);
    msShCu();
    return 0;
}

// Buffers that a record owns are released before the record itself, which holds the pointers to
// them. The default case is for types whose record owns nothing further. As the record goes to
// std::free, it must come from malloc or calloc; the cleared pointer makes a second call harmless.
void PS_Free_Member_Data(PS_MEMBER* m) {
    if (!m->data) return;
    switch (m->type) {
    case PS_PUSH_BUTTON: {
        PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
        PS_Free_Snapshot(&b->face, &b->mask);
        break;
    }
    case PS_RADIO_BUTTON: {
        PS_ALTERNATIV_BUTTON* b = static_cast<PS_ALTERNATIV_BUTTON*>(m->data);
        PS_Free_Snapshot(&b->face, &b->mask);
        break;
    }
    case PS_HELP_BUTTON: {
        PS_HELP* b = static_cast<PS_HELP*>(m->data);
        PS_Free_Snapshot(&b->face, &b->mask);
        break;
    }
    case PS_LINK_BUTTON:
        std::free(static_cast<PS_HTMLSTYLE_BUTTON*>(m->data)->saved);
        break;
    case PS_STRING_LIST: {
        PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(m->data);
        std::free(l->texts);
        std::free(l->values);
        break;
    }
    case PS_SYMBOL_LIST:
        std::free(static_cast<PS_SYMBOLLIST*>(m->data)->entries);
        break;
    case PS_TAB:
        std::free(static_cast<PS_REGISTER_TAB*>(m->data)->saved);
        break;
    case PS_TABLE:
    case PS_TABLE_COLUMN:
        PS_Free_Tabel_Data(m);
        break;
    default:
        break;
    }
    std::free(m->data);
    m->data = nullptr;
}

int Undefine_Prop_Sheet() {
    if (PS_Level < 0) {
        std::printf("Undefine_Prop_Sheet: Kein Property-Sheet definiert\n");
        return 0;
    }
    PROP_SHEET* s = &PS_Stack[PS_Level];
    Free_All_SpecMouseLayout_Area_PS();
    // A sheet popped from the store leaves its members to the slot.
    if (s->members && !s->from_store) {
        // The loop runs over the capacity, not the count. Slots never filled are still zero from
        // calloc, and a null data pointer is skipped.
        for (int i = 0; i < s->capacity; ++i) PS_Free_Member_Data(&s->members[i]);
        std::free(s->members);
        PS_Free_Registers(s);
    }
    s->members = nullptr;
    s->from_store = 0;
    s->registers = nullptr; // a stored sheet's registers stay with its slot
    PS_Forced_Next_Event = nullptr;
    PS_Layout_Closed(PS_Level);
    // From here on s points to the popped slot. It is still read below, so no sheet may be opened
    // before this function ends.
    --PS_Level;
    if (PS_Level >= 0) {
        PROP_SHEET* below = &PS_Stack[PS_Level];
        // An activated sheet counts its full capacity; one still being built gets back the number
        // it had when the upper sheet opened.
        PS_Member_Count = below->activated ? below->capacity : below->saved_member_count;
    } else {
        PS_Member_Count = 0;
    }
    // The background goes back while the full-screen view is in force, as the saved view may be
    // smaller than the sheet.
    if (s->drawn >= 0 && s->framed) PS_Restore_Rect(&s->background);
    // The restriction is lifted before the pointer returns, because its old place may lie outside
    // the sheet.
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    Restore_Mouse_Position();
    pxView(s->saved_view[0], s->saved_view[1], s->saved_view[2], s->saved_view[3]);
    if (PS_Level >= 0 && PS_Stack[PS_Level].title_state > 0) Draw_Title_Bar_of_PS(PS_Level, 1);
    return QVEMenuActivity(s->saved_menu_activity);
}

// ---- fitting a sheet into the screen base -----------------------------------------

namespace {

// The shift that brings [a, b] inside [lo, hi - shadow].
int shift_into(int a, int b, int lo, int hi, int shadow) {
    // With lo 0, hi 200 and shadow 9 the far limit is 191: the span -5 to 100 shifts by 5, and 50
    // to 195 by -4. A span that sticks out at both ends is aligned to the far limit and may start
    // before lo.
    if (a < lo) return b > hi - shadow ? (hi - shadow) - b : lo - a;
    if (b > hi - shadow) return (hi - shadow) - b;
    return 0;
}

} // namespace

void PS_Correct_Screen_Base() {
    int w = PS_Screen_Width(), h = PS_Screen_Height();
    bool corrected = false;
    if (PS_Base_X1 < 0) PS_Base_X1 = 0, corrected = true;
    if (PS_Base_Y1 < 0) PS_Base_Y1 = 0, corrected = true;
    // Room for the shadow stays free at the right: a screen 1024 wide with a shadow of 9 allows
    // 1014 at most. The corrected value is stored, so the message is not repeated until the base,
    // the shadow or the screen changes.
    if (PS_Base_X2 >= w - PS_Shadow_Dx) PS_Base_X2 = w - PS_Shadow_Dx - 1, corrected = true;
    if (PS_Base_Y2 >= h - PS_Shadow_Dy) PS_Base_Y2 = h - PS_Shadow_Dy - 1, corrected = true;
    if (corrected) std::printf("SHEETS: ScreenBaseLimits korrigiert\n");
}

// Works on the caller's corners and is meant to run before Define_Prop_Sheet. A result of 1 means
// that the size was kept, though the position may have moved; 0 means that a side was cut to the
// base.
int Check_Prop_Sheet_Frames(int* x1, int* y1, int* x2, int* y2) {
    PS_Correct_Screen_Base();
    int fits = 1;
    // The shadow counts as part of the width. On a base from 0 to 1014 with a shadow of 9, a sheet
    // from 0 to 1010 needs 1019 and is reduced to the base.
    if (*x2 + PS_Shadow_Dx - *x1 > PS_Base_X2 - PS_Base_X1) {
        *x1 = PS_Base_X1, *x2 = PS_Base_X2;
        std::printf("Check_Prop_Sheet_Frames: PropertySheet zu breit\n");
        fits = 0;
    } else {
        int d = shift_into(*x1, *x2, PS_Base_X1, PS_Base_X2, PS_Shadow_Dx);
        *x1 += d, *x2 += d;
    }
    if (*y2 + PS_Shadow_Dy - *y1 > PS_Base_Y2 - PS_Base_Y1) {
        *y1 = PS_Base_Y1, *y2 = PS_Base_Y2;
        std::printf("Check_Prop_Sheet_Frames: PropertySheet zu hoch\n");
        fits = 0;
    }
    int d = shift_into(*y1, *y2, PS_Base_Y1, PS_Base_Y2, PS_Shadow_Dy);
    *y1 += d, *y2 += d;
    // A sheet as large as the base is shifted by the shadow: never off the
    // screen's top or left edge.
    if (*x1 < 0) *x2 -= *x1, *x1 = 0;
    // Too high on a base from 0 to 590 with a shadow of 9, the sheet becomes 0 to 590, is shifted
    // to -9 to 581 and comes back here to 0 to 590. The far edge is moved first, while the near
    // one still holds the overshoot.
    if (*y1 < 0) *y2 -= *y1, *y1 = 0;
    return fits;
}

// ---- settings of the sheet system --------------------------------------------------

int Set_Prop_Sheet_Screen_Base(int x1, int y1, int x2, int y2) {
    // The values are taken as given; PS_Correct_Screen_Base fits them to the screen at the next
    // frame check.
    PS_Base_X1 = x1, PS_Base_Y1 = y1, PS_Base_X2 = x2, PS_Base_Y2 = y2;
    return 0;
}
int Set_Prop_Sheet_Shadow(int dx, int dy, int, int pattern) {
    // The third argument has no effect.
    PS_Shadow_Dx = dx, PS_Shadow_Dy = dy, PS_Shadow_Pattern = pattern;
    return 0;
}
int Set_Prop_Sheet_Float_Menue(QVE_MENUE* menu) {
    // The pointer is kept, so the menu must live until another one is set or
    // ReSet_Prop_Sheet_Float_Menue brings back the built-in one.
    PS_Float_Menu = menu;
    return 0;
}
int ReSet_Prop_Sheet_Float_Menue() {
    PS_Float_Menu = &FLOAT_FIELD_MENUE;
    return 0;
}
int Set_NoFrameFlag_to_Next_PropSheet() {
    g_no_frame_next = 1;
    return 0;
}
int Set_Short_Edit_Text_Scrollmode(int mode) {
    PS_Text_Scroll_Mode = mode;
    return 1;
}

// ---- settings of the current sheet --------------------------------------------------
// Between Define_Prop_Sheet and the edit loop; without a sheet they do
// nothing.

#define PS_SHEET_SETTER(name, field)                                                           \
    int name(int code) {                                                                       \
        if (PROP_SHEET* s = PS_Current()) s->field = code;                                     \
        return 0;                                                                              \
    }
PS_SHEET_SETTER(Set_ShortKeyBreak_Returnvalue, esc_code)
PS_SHEET_SETTER(Set_ShortKeyOK_Returnvalue, enter_code)
PS_SHEET_SETTER(Set_ShortKeyHelp_Returnvalue, f1_code)
PS_SHEET_SETTER(Set_ClickOutsideEvent_to_PS, click_outside_code)
PS_SHEET_SETTER(Set_KeyboardBreakEvent_to_PS, keyboard_break_code)
PS_SHEET_SETTER(Set_ExtendedKeyboardBreakEvent_to_PS, extended_keyboard_break_code)
#undef PS_SHEET_SETTER

int Set_Prop_Sheet_Edit_Float_Auto_Mode() {
    if (PROP_SHEET* s = PS_Current()) s->float_auto_mode = 1;
    return 0;
}
int Set_Prop_Sheet_Break_by_Menue() {
    if (PROP_SHEET* s = PS_Current()) s->break_by_menu = 1;
    return 0;
}
int Set_Prop_Sheet_ReturnFlag(int* flag) {
    // The address is kept in the sheet, so the flag must stay valid while the sheet is open.
    if (PROP_SHEET* s = PS_Current()) s->return_flag = flag;
    return 0;
}
int Prop_Sheet_Displacement(int* dx, int* dy) {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    // The request is noted apart from the pointers, so it stands even if one or both are null.
    // Both values start at 0, which makes them offsets from the position at this call.
    s->displacement_registered = 1;
    s->displacement_x = dx;
    s->displacement_y = dy;
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    return 0;
}
int Connect_Menue_to_Property_Sheet(QVE_MENUE* menu) {
    if (PROP_SHEET* s = PS_Current()) s->menu = menu;
    return 0;
}
int Pass_Prop_Sheet_Doub_Click(void (*fct)(int, int)) {
    if (PROP_SHEET* s = PS_Current()) s->double_click = fct;
    return 0;
}
int Set_CallSometimesFunc_to_PS(void (*fct)()) {
    if (PROP_SHEET* s = PS_Current()) s->call_sometimes = fct;
    return 0;
}
void (*Get_CallSometimesFunc_of_PS())() {
    const PROP_SHEET* s = PS_Current();
    // Null can mean that no sheet is open or that none was set for it.
    return s ? s->call_sometimes : nullptr;
}
int Set_MouseWheelServerFunc_to_PS(int (*fct)(int)) {
    if (PROP_SHEET* s = PS_Current()) s->wheel = fct;
    return 0;
}
int Set_Forced_Next_Event_to_Prop_Sheet(int index) {
    // An index outside the sheet leaves an earlier forced event in place.
    if (PS_MEMBER* m = PS_Member(index)) PS_Forced_Next_Event = m;
    return 0;
}

// ---- member settings -----------------------------------------------------------------

int ActivState_of_Button_PS(int index) {
    PS_MEMBER* m = PS_Member(index);
    // A missing member gives 0, which the caller cannot tell from a member whose activity is 0.
    return m ? m->activity : 0;
}

int Change_Position_PS(int index, int x, int y) {
    PS_MEMBER* m = PS_Member(index);
    if (!m) return 0;
    // The far corner moves first, while the old near corner is still known: x1 10, x2 50 and a new
    // x of 30 give x2 = 70, so the size is kept. Nothing is redrawn here.
    m->x2 += x - m->x1;
    m->y2 += y - m->y1;
    m->x1 = x;
    m->y1 = y;
    return 0;
}

int Change_Action_State_PS(int index, int state) {
    PS_MEMBER* m = PS_Member(index);
    if (!m) return 0;
    // A negative state marks a member that has none to change, as the special character sheet does
    // for its mouse area.
    if (m->action_state < 0) {
        std::printf("illegal Change_Action_State\n");
        return 0;
    }
    m->action_state = state;
    return 0;
}

int Set_Float_Button_Color(int index, PX_COLOR color) {
    PS_MEMBER* m = PS_Member(index);
    // The type is tested before the cast, since data points to a different record for other member
    // types.
    if (!m || m->type != PS_FLOAT_FIELD || !m->data) {
        std::printf("illegal Call to Set_Float_Button_Color\n");
        return 0;
    }
    static_cast<PS_FLOAT*>(m->data)->background = color;
    return 0;
}

int Set_Comment_to_Button_PS(int index, const char* text) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m) return 0;
    // The text is not copied, so it must live as long as the member.
    m->comment = text;
    return 1;
}

int Set_TextStyle_of_Button_PS(int index, int highlight, int bold, PX_COLOR normal,
                               PX_COLOR pressed) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m) {
        std::printf("Set_TextStyle_of_Button_PS: wrong Member\n");
        return 0;
    }
    // The cast below holds for these four types because their records begin with the same style
    // words. A type added here must do so too.
    if ((m->type != PS_PUSH_BUTTON && m->type != PS_CHECK_BOX && m->type != PS_RADIO_BUTTON &&
         m->type != PS_HELP_BUTTON) ||
        !m->data) {
        std::printf("Set_TextStyle_of_Button_PS: wrong Typ of Member\n");
        return 0;
    }
    // The four style words open each of these records.
    PS_LABEL_STYLE* st = static_cast<PS_LABEL_STYLE*>(m->data);
    st->highlight = highlight;
    st->bold = bold;
    st->pressed = pressed;
    st->normal = normal;
    return 0;
}

int Show_Comment_of_Button_PS(int index) {
    PS_MEMBER* m = PS_Added_Member(index);
    // Comments are shown for active members and while the pointer is inside the rectangle, edges
    // included. Otherwise the result is 0, without any drawing.
    if (!m || !m->comment || m->activity <= 0) return 0;
    if (M_XPOS < m->x1 || M_XPOS > m->x2 || M_YPOS < m->y1 || M_YPOS > m->y2) return 0;
    return Show_Comment_Box(m);
}
