// The sheets of Blattwerk: the full-window main sheet (tool column and
// document view), the new-element sheet, the paragraph's text sheet, the
// picture properties sheet and the close question.
#include "blattwerk.h"

#include "qvefilesel.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolutil.h"
#include "qveviewarea.h"
#include "satzutil/comment.h"

#include "plat/env.h"
#include "plat/path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int FONT = 0x1000, BOLD = 0x11000;
// Edit_Prop_Sheet returns these codes to say which area was hit. They are separate from the action
// values that clicks store, so CLOSE_CODE and the edit tool can both be 2.
constexpr int TOOL_CODE = 21, VIEW_CODE = 22, SHEET_CODE = 23, CLOSE_CODE = 2;

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

// A drawn button: a raised face with its label, a tool tip, and a click
// that stores `value` in *target while active.
void draw_button(int area, int x, int y, int w, int h, const char* label, const char* tip, int value, int* target,
                 bool active) {
    const PX_COLOR face = rgb(208, 208, 208), light = rgb(255, 255, 255), dark = rgb(100, 100, 100);
    Add_Rect_to_View_Area(area, x, y, x + w, y + h, face);
    Add_Line_to_View_Area(area, x, y, x + w, y, light);
    Add_Line_to_View_Area(area, x, y, x, y + h, light);
    Add_Line_to_View_Area(area, x + w, y, x + w, y + h, dark);
    Add_Line_to_View_Area(area, x, y + h, x + w, y + h, dark);
    // The width call takes no font argument, so FONT has to be current while the label is
    // measured; Push_RFont ends that stretch.
    Pop_RFont(FONT);
    const int tw = Text_Width_in_Current_Font(label);
    Push_RFont();
    Add_Text_to_View_Area(area, x + (w - tw) / 2, y + h / 2 + 5, label, FONT,
                          active ? rgb(0, 0, 0) : rgb(150, 150, 150), 0);
    // An inactive button gets neither hot rectangle nor tip, so a click on it leaves *target as it
    // was.
    if (!active) return;
    Add_Hot_Rect_to_View_Area(area, x, y, x + w, y + h, value, target);
    if (tip) Set_Last_Hot_Rect_Tooltip(area, tip, FONT, rgb(0, 0, 0), 0);
}

// The strip of the tool buttons, the new-element sheet's buttons, the
// separator and the markers' icons (rows and places in the strip).
constexpr const char* STRIP = "Blattwerk.bmp";
// The twelve tool rows of 30 pixels end at 360, and the three sheet rows of 40 end at 480, where
// the separator of 4 begins. A changed row height shifts everything below it.
constexpr int SHEET_ROW = 360, SEPARATOR_ROW = 480, ICON_ROW = 486;

// A button of the strip: the row's four cells (disabled, normal, hover,
// pressed) on the strip's grey.
void strip_button(int area, int x, int y, int w, int h, int row, const char* tip, int value, int* target,
                  int* enable) {
    Add_Bitmap_Button_to_View_Area(area, x, y, w, h, STRIP, row, rgb(208, 208, 208), 0, tip, value, target,
                                   enable);
}

// A piece of the strip drawn where the area puts it; user: its place.
struct StripPiece {
    // sx and sy are the place in the strip. The colour matches the ground the piece is drawn on:
    // the strip's grey for the separator, the marker's fill for the icons. Change both together.
    int sx, sy, w, h, r, g, b;
};
// The lower right corner from the area is ignored and the piece's own size counts, so the item's
// rectangle has to match it: 4 to 43 is the separator's 40 pixels, 8 to 23 an icon's 16.
void draw_strip_piece(int x1, int y1, int, int, void* user) {
    const StripPiece* p = static_cast<const StripPiece*>(user);
    pxDrawPartialTransparentDIB(STRIP, p->sx, p->sy, p->w, p->h, x1, y1, x1 + p->w - 1, y1 + p->h - 1, 0xC9, -1,
                                p->r, p->g, p->b);
}
StripPiece SEPARATOR = {0, SEPARATOR_ROW, 40, 4, 208, 208, 208};
StripPiece PARAGRAPH_ICON = {0, ICON_ROW, 16, 16, 255, 251, 240};
StripPiece PICTURE_ICON = {16, ICON_ROW, 16, 16, 255, 251, 240};

// Both are -1 while the main sheet is not open; Document_Main_Sheet sets them before the first
// drawing.
int g_tool_area = -1, g_view_area = -1;
// Shared click target of the tool column and the document view: 1 to 12 is a tool, 100 + k the
// marker g_markers[k], 0 no click.
int g_action = 0;
// Number of entries of g_markers in use, counted afresh by each Draw_Document_View.
int g_marker = 0;
// Borrowed pointers in drawing order, good only until the element list changes; the view must be
// redrawn before the next click is looked up.
DOC_ELEMENT* g_markers[4096];

void help(const char* topic) { Hilfsblick(topic); }

} // namespace

void Draw_Tool_Column() {
    const int a = g_tool_area;
    Clear_View_Area(a);
    int h = 0, w = 0;
    Get_View_Area_Visible_Size(a, &w, &h);
    DOC_ELEMENT* c = DOCUMENT.current;
    // With a single element both are true, which disables all four order tools.
    const bool first = c && c == DOCUMENT.first, last = c && c == DOCUMENT.last;
    // The upper tools have fixed places, the lower five hang from the bottom edge. The code is
    // what the switch in Document_Main_Sheet acts on, so the two must agree.
    struct Tool {
        int y;
        int row; // in the strip
        const char* tip;
        int code;
        bool active;
    } tools[] = {
        {4, 0, "neues Element einf\x81gen", 1, true},
        {40, 30, "bearbeiten", 2, c != nullptr},
        {76, 60, "l\x94schen", 3, c != nullptr},
        {124, 90, "ganz nach oben", 4, c && !first},
        {160, 120, "eine Position h\x94her", 5, c && !first},
        {196, 150, "eine Position tiefer", 6, c && !last},
        {232, 180, "ganz nach unten", 7, c && !last},
        {h - 200, 210, "Druckvorschau", 11, true},
        {h - 160, 240, "drucken", 12, true},
        {h - 110, 270, "abbrechen", 8, true},
        {h - 75, 300, "Hilfe", 9, true},
        {h - 40, 330, "best\x84tigen", 10, true},
    };
    // The buttons' activity while the column is shown.
    static int active[12];
    // The separator between the element and the order tools.
    Add_User_Item_to_View_Area(a, 4, 114, 43, 117, &SEPARATOR, draw_strip_piece);
    // The 12 is also the size of active[]; a further tool needs the table, the array and this
    // bound changed together.
    for (int k = 0; k < 12; ++k) {
        const Tool& t = tools[k];
        // Set before the button receives the address. The array is static so that the address
        // stays good after this function has returned.
        active[k] = t.active ? 1 : 0;
        // In a low area the tools hung from the bottom can fall above the top edge and are left
        // out: with h = 180 the preview tool would stand at -20, while the print tool still fits
        // at 20.
        if (t.y > 0) strip_button(a, 2, t.y, 44, 30, t.row, t.tip, t.code, &g_action, &active[k]);
    }
    Update_View_Area(a);
}

void Draw_Document_View() {
    const int a = g_view_area;
    Clear_View_Area(a);
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(a, &w, &h);
    Add_Rect_to_View_Area(a, 0, 0, 80, std::max(h, 25 + 40 * DOCUMENT.count), rgb(232, 238, 244));
    Add_Line_to_View_Area(a, 80, 0, 80, std::max(h, 25 + 40 * DOCUMENT.count), rgb(189, 206, 225));
    int y = 25;
    g_marker = 0;
    const PX_COLOR ink = rgb(80, 80, 80), blue = rgb(0, 110, 215);
    for (DOC_ELEMENT* e = DOCUMENT.first; e; e = e->next) {
        const int top = y;
        // A picture element without a record counts as no picture, so r below is never null; it
        // gets the paragraph marker and no content.
        const bool picture = e->kind == ELEMENT_PICTURE && e->picture;
        // The marker with its word; the current one framed.
        Add_Rect_to_View_Area(a, 5, top, 75, top + 22, rgb(255, 251, 240));
        Add_User_Item_to_View_Area(a, 8, top + 3, 23, top + 18, picture ? &PICTURE_ICON : &PARAGRAPH_ICON,
                                   draw_strip_piece);
        Add_Text_to_View_Area(a, 27, top + 16, picture ? "Bild" : "Absatz", FONT, rgb(0, 0, 0), 0);
        if (e == DOCUMENT.current) {
            const PX_COLOR f = rgb(131, 163, 199);
            Add_Line_to_View_Area(a, 5, top, 75, top, f);
            Add_Line_to_View_Area(a, 5, top + 22, 75, top + 22, f);
            Add_Line_to_View_Area(a, 5, top, 5, top + 22, f);
            Add_Line_to_View_Area(a, 75, top, 75, top + 22, f);
        }
        // Elements beyond the table's size are still drawn, but their markers cannot be clicked.
        if (g_marker < int(sizeof g_markers / sizeof *g_markers)) {
            g_markers[g_marker] = e;
            // Marker actions start at 100 to stay clear of the tool codes; the fourth marker
            // stores 103.
            Add_Hot_Rect_to_View_Area(a, 5, top, 75, top + 22, 100 + g_marker, &g_action);
            ++g_marker;
        }
        if (picture) {
            const PICTURE_RECORD* r = e->picture;
            // For the document DOK and picture 1 this is DOK_PIC001v.bmp, the preview bitmap.
            const std::string v = Picture_File_Name(DOCUMENT.base_name, r->number, "v");
            // A record whose preview has no size yet shows only its words, which then start at 95
            // + 0 + 15 = 110.
            if (r->preview_width > 0 && r->preview_height > 0)
                Add_Bitmap_to_View_Area(a, v.c_str(), 95, top, 95 + r->preview_width - 1,
                                        top + r->preview_height - 1, -1);
            const int x = 95 + std::max(r->preview_width, 0) + 15;
            char line[64];
            Add_Text_to_View_Area(a, x, top + 14, "Bild im Dokument:", FONT, blue, 0);
            std::snprintf(line, sizeof line, "Breite: %.2f cm", r->width);
            Add_Text_to_View_Area(a, x, top + 32, line, FONT, blue, 0);
            std::snprintf(line, sizeof line, "H\x94he:   %.2f cm", r->height);
            Add_Text_to_View_Area(a, x, top + 50, line, FONT, blue, 0);
            const char* word = r->alignment == ALIGN_LEFT    ? "linksb\x81ndig"
                               : r->alignment == ALIGN_RIGHT ? "rechtsb\x81ndig"
                                                             : "zentriert";
            Add_Text_to_View_Area(a, x, top + 68, word, FONT, blue, 0);
            // The four lines of words need 72 pixels, so a low or absent preview still moves the
            // next marker down by 92; a preview 300 high moves it by 320.
            y = top + std::max(r->preview_height, 72) + 20;
        } else {
            int ty = top + 14;
            // The call gets the address of ty and moves it down past the wrapped lines; the wrap
            // width never drops below 40, however narrow the view.
            if (e->kind == ELEMENT_PARAGRAPH && e->has_text)
                Add_Wrapped_Text_Items(a, 95, std::max(40, w - 120), &ty, e->text.c_str(), FONT, ink, 18);
            // A paragraph without text keeps the marker's height: max(14, 22) + 20 puts the next
            // one 42 lower.
            y = std::max(ty, top + 22) + 20;
        }
    }
    Update_View_Area(a);
}

// Runs the main sheet until it ends, and returns 0 when Edit_Prop_Sheet gives a negative code. The
// sheet and both areas are taken down on every way out, so the function can be called again to
// build them at a new size.
int Document_Main_Sheet() {
    // Cleared first, so that only a size change during this run ends the loop with 2.
    Rebuild_Flag = 0;
    // Every place below derives from these two values, read once; that is why a changed frame
    // leaves the loop instead of being redrawn.
    const int W = NPIXEL_X, H = NPIXEL_Y;
    QVESetMinMaxSize(380, 320, 3000, 2000);
    Init_Mouse_Move_Restriction(0, 0, W - 1, H - 1);
    Set_Prop_Sheet_Screen_Base(2, 2, W - 10, H - 10);
    Set_NoFrameFlag_to_Next_PropSheet();
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, W - 1, H - 1);
    Define_Prop_Sheet(0, 0, W - 1, H - 1, 0, 0, "", 100, -2);
    // Each escape area covers the same rectangle as its view area; its code tells the loop which
    // area is to handle the event.
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(1, 1, 49, H - 2, 1, TOOL_CODE), 1);
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(52, 1, W - 2, H - 2, 1, VIEW_CODE), 1);
    g_tool_area = Create_View_Area(1, 1, 49, H - 2, 0, 0);
    Set_View_Area_Backcolour(g_tool_area, GetQVEColor(-1));
    Set_View_Area_Frameflag(g_tool_area, 0);
    g_view_area = Create_View_Area(52, 1, W - 2, H - 2, 0, 1);
    Set_View_Area_Backcolour(g_view_area, rgb(255, 255, 255));
    Activate_Prop_Sheet();
    Draw_Tool_Column();
    Draw_Document_View();
    pxFlsh();
    int result = 0; // 1 the program ends, 2 the frame's size changed
    while (!result) {
        const int code = Edit_Prop_Sheet();
        // Tested before the code, because a sheet laid out for the old size must not act on it.
        if (Rebuild_Flag) {
            result = 2;
            break;
        }
        if (code < 0) break;
        const int area = code == TOOL_CODE ? g_tool_area : code == VIEW_CODE ? g_view_area : -1;
        if (area < 0) continue;
        // Cleared before each event, or the previous click's action would run again.
        g_action = 0;
        if (!Handle_View_Area_Events(area)) continue;
        const int action = g_action;
        switch (action) {
        // This continues the while loop, so an event that hit no tool or marker skips the redraw.
        case 0: continue;
        case 1: {
            // The new-element sheet.
            extern int New_Element_Sheet();
            New_Element_Sheet();
            break;
        }
        case 2: Edit_Current_Element(); break;
        case 3: Delete_Current_Element(); break;
        // Codes 4 to 7 become 1 to 4: to the top, one up, one down, to the bottom.
        case 4: case 5: case 6: case 7: Move_Current_Element(action - 3); break;
        case 8: result = 1; break;
        case 9: help("BLATTWERK"); break;
        case 10:
            // The sheet ends only once the document is written; after a failure the message names
            // the path and editing goes on.
            if (Write_User_Document()) {
                result = 1;
            } else {
                const char* lines[] = {"Das Dokument", DOCUMENT.path.c_str(), "kann nicht gespeichert werden!"};
                Show_Titled_Message("Fehler", lines, 3);
            }
            break;
        case 11: Write_Document_Print_List(1); break;
        case 12: Write_Document_Print_List(2); break;
        default:
            // Checked against the number of markers in the last drawing, so an action can't reach
            // a leftover entry of the table.
            if (action >= 100 && action - 100 < g_marker) {
                DOC_ELEMENT* e = g_markers[action - 100];
                // A click chooses the element; a double click edits it too.
                const bool twice = DOUBLE_CLICK != 0;
                // Reset once read, so that the same double click does not count again in the sheet
                // opened next or at a later click.
                DOUBLE_CLICK = 0;
                DOCUMENT.current = e;
                if (twice) Edit_Current_Element();
            }
            break;
        }
        if (result) break;
        // The action may have changed the list or the current element, so the tools' activity and
        // g_markers are rebuilt before another click is taken.
        Draw_Tool_Column();
        Draw_Document_View();
        pxFlsh();
    }
    Remove_View_Area(g_tool_area);
    Remove_View_Area(g_view_area);
    Undefine_Prop_Sheet();
    g_tool_area = g_view_area = -1;
    return result;
}

namespace {

// A small sheet with one view area; the loop returns the action of the
// first click that set one, or 0 for the title bar's cancel.
struct SmallSheet {
    int area = -1;
    // Buttons hold this member's address, so the object must stay in place while its sheet is
    // open.
    int action = 0;
    // How far the user has dragged the sheet; close() leaves both values for the caller to read.
    int moved_x = 0, moved_y = 0;
    void open(int x1, int y1, int w, int h, const char* title) {
        Define_Prop_Sheet(x1, y1, x1 + w - 1, y1 + h - 1, 1, 0, title, 8, 1);
        Prop_Sheet_Displacement(&moved_x, &moved_y);
        Set_Windows_Break_Button(CLOSE_CODE);
        // Leaves 40 pixels at the top for the title bar and 6 at the other edges. The new-element
        // sheet of 162 x 114 at (39, 13) gets an area from (45, 53) to (194, 120).
        const int ax1 = x1 + 6, ay1 = y1 + 40, ax2 = x1 + w - 7, ay2 = y1 + h - 7;
        Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, SHEET_CODE), 1);
        area = Create_View_Area(ax1, ay1, ax2, ay2, 0, 0);
        Set_View_Area_Backcolour(area, GetQVEColor(-1));
        Set_View_Area_Frameflag(area, 0);
        Activate_Prop_Sheet();
    }
    // The next click's action (0 the sheet was closed).
    int next() {
        for (;;) {
            const int code = Edit_Prop_Sheet();
            if (code < 0 || code == CLOSE_CODE) return 0;
            if (code != SHEET_CODE) continue;
            // Cleared for each event, so that 0 after handling means something other than an
            // action button changed, reported as -1.
            action = 0;
            if (!Handle_View_Area_Events(area)) continue;
            return action ? action : -1; // -1: a change inside the area (fields, choices)
        }
    }
    void close() {
        Remove_View_Area(area);
        Undefine_Prop_Sheet();
    }
};

// Last place of the picture sheet, kept while the program runs; a negative x means it has not been
// shown yet.
int g_props_x = -1, g_props_y = -1;

} // namespace

// Returns the button's value, or 0 when the sheet was closed; 0 and 3 leave the document
// unchanged.
int New_Element_Sheet() {
    SmallSheet s;
    s.open(39, 13, 162, 114, "neues Element");
    strip_button(s.area, 4, 4, 44, 40, SHEET_ROW, "Absatz", 1, &s.action, nullptr);
    strip_button(s.area, 52, 4, 44, 40, SHEET_ROW + 40, "Bild", 2, &s.action, nullptr);
    strip_button(s.area, 100, 4, 44, 40, SHEET_ROW + 80, "abbrechen", 3, &s.action, nullptr);
    Update_View_Area(s.area);
    pxFlsh();
    int a;
    while ((a = s.next()) < 0) {
    }
    // Closed before the element's own sheet or the file dialog opens.
    s.close();
    if (a == 1) {
        Append_Element(ELEMENT_PARAGRAPH, "", nullptr);
        // Edit_Current_Element works on DOCUMENT.current, so the appended element must be made
        // current first.
        DOCUMENT.current = DOCUMENT.last;
        Edit_Current_Element();
    } else if (a == 2) {
        Append_Element(ELEMENT_PICTURE, nullptr, New_Picture_Record());
        DOCUMENT.current = DOCUMENT.last;
        // The element stays even when its sheet is cancelled.
        Edit_Current_Element();
    }
    return a;
}

void Edit_Current_Element() {
    DOC_ELEMENT* e = DOCUMENT.current;
    if (!e) return;
    if (e->kind == ELEMENT_PARAGRAPH) {
        char* old = strdup(e->has_text ? e->text.c_str() : "");
        char* now = Edit_Text_Sheet(old, "Inhalt des Absatzes");
        // Null leaves the paragraph untouched. An empty result is still taken and counts as text;
        // the buffer is copied into the element and then freed here.
        if (now) {
            e->text = now;
            e->has_text = true;
            std::free(now);
        }
    } else if (e->kind == ELEMENT_PICTURE && e->picture) {
        Picture_Properties_Sheet(e->picture);
    }
}

char* Edit_Text_Sheet(char* text, const char* title) {
    int w = 0, h = 0;
    Text_Sheet_Size(NPIXEL_X, NPIXEL_Y, &w, &h);
    return Edit_User_Comment_Sized(text, title, w, h);
}

int Choose_Picture_File(PICTURE_RECORD* record) {
    QVE_GET_FILE_NAME_EX request;
    // The filter holds pairs of name and pattern, each ended by a zero; the literal's own
    // terminator adds the second zero that closes the list.
    InitQVEGetFileNameEx(&request, 0x1001, "Grafikdateiname", "C:\\",
                         "Grafikdateien (bmp,jpg,tif,gif,png)\0*.bmp;*.png;*.jpg;*.gif;*.tif\0"
                         "alle Dateien (*.*)\0*.*\0",
                         nullptr, nullptr, 0, 260);
    // Any result but 0 means no file was chosen, and the record is left alone.
    if (QVEGetFileNameEx(&request) != 0) return 0;
    return Take_Picture_File(record, request.file_buffer);
}

// Returns 1 only after the confirm button. Each pass of the loop builds the sheet anew, because a
// typed size or another file changes what several of its items show.
int Picture_Properties_Sheet(PICTURE_RECORD* r) {
    // A source under five characters counts as none, since even a.bmp has five. If the dialog is
    // cancelled, the sheet opens all the same.
    if (r->source.size() < 5) Choose_Picture_File(r);
    const int w = 360, h = 250;
    // Centred the first time: a screen of 1024 x 768 gives (332, 259).
    if (g_props_x < 0) g_props_x = (NPIXEL_X - w) / 2, g_props_y = (NPIXEL_Y - h) / 2;
    int x1 = g_props_x, y1 = g_props_y;
    SmallSheet s;
    int result = 0;
    // The number fields edit these copies, so a typed value shows up as a difference from the
    // record.
    double width = r->width, height = r->height;
    int on = 1;
    for (;;) {
        int x2 = x1 + w - 1, y2 = y1 + h - 1;
        Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
        s.open(x1, y1, w, h, "Bildeigenschaften");
        const int a = s.area;
        const PX_COLOR black = rgb(0, 0, 0);
        draw_button(a, 4, 4, 180, 22, "(andere) Datei ausw\x84hlen", nullptr, 4, &s.action, true);
        Add_Text_to_View_Area(a, 4, 44, "Bilddatei", BOLD, black, 0);
        // The path shortened from the left to fit the sheet.
        std::string shown = r->source;
        if (Text_Extent_Width(shown.c_str(), int(shown.size())) > w - 100) {
            // Drops characters from the front until the rest fits into w - 100 = 260 pixels
            // together with the four characters of "... "; at least one character stays.
            while (shown.size() > 1 && Text_Extent_Width(("... " + shown).c_str(), int(shown.size()) + 4) > w - 100)
                shown.erase(0, 1);
            shown = "... " + shown;
        }
        Add_Text_to_View_Area(a, 80, 44, shown.c_str(), FONT, black, 0);
        char line[96];
        // The literal is split after \xE1 because the following e would otherwise be read as a
        // further hex digit.
        std::snprintf(line, sizeof line, "Bildgr\x94\xE1" "e in Datei: b = %d, h = %d [dots]", r->width_dots,
                      r->height_dots);
        Add_Text_to_View_Area(a, 4, 62, line, FONT, black, 0);
        Add_Text_to_View_Area(a, 4, 88, "Montage im Druckdokument", BOLD, black, 0);
        Add_Text_to_View_Area(a, 4, 110, "Bildbreite", FONT, black, 0);
        Add_Number_Field_to_View_Area(a, 90, 110, &width, "%5.2f", FONT, black, &on);
        Add_Text_to_View_Area(a, 150, 110, "cm", FONT, black, 0);
        Add_Text_to_View_Area(a, 4, 132, "Bildh\x94he", FONT, black, 0);
        Add_Number_Field_to_View_Area(a, 90, 132, &height, "%5.2f", FONT, black, &on);
        Add_Text_to_View_Area(a, 150, 132, "cm", FONT, black, 0);
        // The choice goes straight into the record, so it needs no new pass of the loop.
        Add_Radio_Button_to_View_Area(a, 200, 100, "linksb\x81ndig", FONT, black, ALIGN_LEFT, &r->alignment, &on);
        Add_Radio_Button_to_View_Area(a, 200, 120, "zentriert", FONT, black, ALIGN_CENTRE, &r->alignment, &on);
        Add_Radio_Button_to_View_Area(a, 200, 140, "rechtsb\x81ndig", FONT, black, ALIGN_RIGHT, &r->alignment, &on);
        // The comment sheet's buttons (the strip's rows 0, 36 and 72).
        const PX_COLOR grey = rgb(192, 192, 192);
        Add_Bitmap_Button_to_View_Area(a, 216, 160, 36, 36, "Davod3.bmp", 0, grey, 0, "abbrechen", 1, &s.action,
                                       nullptr);
        Add_Bitmap_Button_to_View_Area(a, 258, 160, 36, 36, "Davod3.bmp", 36, grey, 0, "Hilfe", 2, &s.action,
                                       nullptr);
        Add_Bitmap_Button_to_View_Area(a, 300, 160, 36, 36, "Davod3.bmp", 72, grey, 0, "best\x84tigen", 3,
                                       &s.action, nullptr);
        Update_View_Area(a);
        pxFlsh();
        int act;
        while ((act = s.next()) < 0) {
            // A changed size leaves the wait with act at -1, which matches no button below: the
            // sheet is closed, the size fitted and the sheet opened again.
            if (width != r->width || height != r->height) break;
        }
        s.close();
        // Added to the place so that the sheet reopens where it was dragged to, then zeroed so
        // that the shift is not added twice.
        x1 += s.moved_x, y1 += s.moved_y;
        s.moved_x = s.moved_y = 0;
        // The typed side leads and the other follows. On a page 19 cm wide, a picture of 2000 x
        // 1000 dots typed as 25 cm wide becomes 19 x 9.5.
        if (width != r->width) {
            r->width = width;
            Fit_Picture_Size(r, true, PAGE);
        } else if (height != r->height) {
            r->height = height;
            Fit_Picture_Size(r, false, PAGE);
        }
        // The fitted values go back into the copies; otherwise the next pass would take the
        // difference for new typing.
        width = r->width, height = r->height;
        if (act == 0 || act == 1) break;
        if (act == 2) help("BLATTWERK");
        if (act == 4) {
            Choose_Picture_File(r);
            // A newly taken file brings its own default size, which the fields must show.
            width = r->width, height = r->height;
        }
        if (act == 3) {
            // The bitmaps depend on the final size, so they are made on confirming and not at each
            // change.
            Make_Picture_Bitmaps(r);
            result = 1;
            break;
        }
    }
    // Where the user left it.
    g_props_x = x1, g_props_y = y1;
    return result;
}

int Ask_Quit_Without_Saving() {
    Init_Message();
    Fill_Message("Bearbeiten ohne");
    Fill_Message("Speichern beenden?");
    // Only an answer of exactly 1 quits; otherwise 0 is returned and the sheets stay as they are.
    if (Answer_is_Yes(0) != 1) return 0;
    // The sheets are taken down while graphics mode still exists, and 0x8000 is returned only
    // after both are gone.
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}
