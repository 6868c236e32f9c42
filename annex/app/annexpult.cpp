// Annexpult, the editor of national annex documents: start-up (single
// instance, environment, window library), the full-screen main screen with
// its toolbar, document list, chapter tabs and content area, and the action
// loop that dispatches to the document and package operations.
#include "annex.h"
#include "annex_print.h"

#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolutil.h"
#include "qveviewarea.h"

#include <cstdio>
#include <cstring>

namespace {

// Serves twice: main hands it to the window library among the client strings, and
// Activate_Running_Instance searches for a window by it. Both uses need the same text, or a second
// start would not find the first.
const char* const FRAME_TITLE = "Eurocode und die nationalen Anwendungsdokumente";

// Written by the toolbar buttons through the pointer given in Fill_Toolbar_Area. Zero means that
// no button is pending.
int Toolbar_Action = 0;
// Index into Annex_Chapters, -1 for none. It lives outside Run_Main_Screen so that the chosen tab
// survives a rebuild of the screen.
int Selected_Chapter = -1;

// strip_y is the button's first row in NAD\Buttons.bmp: the first picture takes 41 rows from 0,
// the second starts at 42. code is what the switch in Run_Main_Screen dispatches on.
struct TOOL_BUTTON {
    int x, y, width, height, strip_y;
    const char* label;
    int code;
};

// Ordered by place on the screen, not by code: the sixth button has code 12 and the ninth code 11.
// The labels hold code page 850 bytes. The last one is split after \xe1 because the following "e"
// is a hex digit and would be read as part of the escape.
const TOOL_BUTTON TOOL_BUTTONS[12] = {
    {10, 3, 34, 41, 0, "neues Dokument\nerstellen", 1},
    {53, 4, 34, 39, 42, "ausgew\x84hltes\nDokument\nduplizieren", 2},
    {96, 4, 34, 39, 82, "ausgew\x84hltes\nDokument\numbenennen", 3},
    {142, 2, 37, 44, 122, "ausgew\x84hltes\nDokument\nexportieren", 4},
    {190, 4, 42, 38, 168, "externes Dokument\nimportieren", 5},
    {238, 2, 38, 44, 526, "aktuellen Datenzustand sichern", 12},
    {285, 2, 38, 45, 207, "ausgew\x84hltes Dokument\ndrucken", 6},
    {331, 2, 37, 44, 253, "ausgew\x84hltes Dokument\nl\x94schen", 7},
    {376, 5, 43, 37, 481, "Ansicht filtern", 11},
    {422, 2, 39, 46, 298, "Hilfe", 8},
    {464, 4, 38, 42, 344, "Bearbeitung abbrechen\nohne Sicherung", 9},
    {502, 3, 37, 42, 387,
     "Bearbeitungszustand\nsichern und\n Fenster schlie\xe1"
     "en",
     10},
};

void Fill_Toolbar_Area(int area) {
    // Static because its address goes to the buttons, which are still in use after this function
    // has returned.
    static int always = 1;
    Clear_View_Area(area);
    const PX_COLOR background = Get_View_Area_Backcolour(area);
    for (const TOOL_BUTTON& b : TOOL_BUTTONS)
        Add_Bitmap_Button_to_View_Area(area, b.x, b.y, b.width, b.height, "NAD\\Buttons.bmp",
                                       b.strip_y, background, 5, b.label, b.code, &Toolbar_Action,
                                       &always);
    Update_View_Area(area);
}

void draw_relief(int x, int y, const char* text) {
    Draw_Funny_Text_to_PS(x, y, text, 4096, 2);
    Draw_Funny_Text_to_PS(x + 1, y, text, 4096, 2);
}

// The chapter title sits on the screen above the content area: its strip is
// cleared before the next title is drawn.
void draw_chapter_title(int chapter) {
    pxFgc(GetQVEColor(-1));
    pxRect(238, 88, NPIXEL_X - 12, 106);
    // With -1 the strip stays cleared and no title is read from the chapter table.
    if (chapter >= 0) draw_relief(241, 99, Annex_Chapters[chapter].title);
}

int Close_Annex_Editor() {
    // Closing the frame keeps no unsaved change: actions 9 and 10 choose.
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}

// 1 to leave the program, 0 to build the screen anew.
int Run_Main_Screen() {
    // One call builds the screen, runs the action loop and takes the screen down again. main
    // repeats it for as long as it returns 0, so a new window size or display filter needs no
    // redraw code of its own.
    const int X = NPIXEL_X, Y = NPIXEL_Y;
    Init_Mouse_Move_Restriction(0, 0, X - 1, Y - 1);
    Set_Prop_Sheet_Screen_Base(0, 0, X - 10, Y - 10);
    // Cleared before building; a request left over from the last pass would end this one at its
    // first toolbar action.
    Rebuild_Flag = 0;
    // On a rebuild this returns at once, as the documents are already loaded. A failure leaves
    // before a sheet is defined, so there is nothing to take down.
    if (!Load_All_Documents()) return 1;
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, X - 1, Y - 1, 0, 0, "", 100, -2);
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, X - 1, Y - 1);
    const int reg = Add_Register_to_PS(233, 60, X - 7, Y - 5, 85);
    // The display filter may have hidden the chosen chapter since the last pass. The selection is
    // then dropped and the loop below takes the first visible chapter.
    if (Selected_Chapter >= 0 && !(Annex_Chapters[Selected_Chapter].mask_bit & Chapter_Mask))
        Selected_Chapter = -1;
    int j = 0;
    // j counts visible tabs, k counts chapters. If 0, 1 and 3 are visible, chapter 3 becomes the
    // third tab at x 321 to 365 but still reports 1003, so hidden chapters leave gaps on neither
    // the screen nor in the meaning of the codes.
    for (int k = 0; k < 10; ++k) {
        ANNEX_CHAPTER& c = Annex_Chapters[k];
        c.tab_member = -1;
        if (!(c.mask_bit & Chapter_Mask)) continue;
        draw_relief(241 + 45 * j, 76, c.code);
        c.tab_member = Add_Member_to_Register(reg, 231 + 45 * j, 275 + 45 * j, 1, 1000 + k);
        if (Selected_Chapter < 0) Selected_Chapter = k;
        ++j;
    }
    if (Selected_Chapter >= 0)
        Set_Selected_Register_Member(Annex_Chapters[Selected_Chapter].tab_member);

    // The last argument of the escape areas is the code that Edit_Prop_Sheet returns for them: 1
    // toolbar, 2 document list, 3 chapter content.
    const int tool_escape = Add_Escape_Area_to_PS(8, 5, X - 9, 50, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(tool_escape, 1);
    const int toolbar = Create_View_Area(8, 5, X - 9, 50, 0, 0);
    Add_Escape_Area_to_PS(8, 60, 210, Y - 9, 1, 2);
    const int list = Create_View_Area(8, 60, 225, Y - 9, 0, 1);
    const int chapter_escape = Add_Escape_Area_to_PS(236, 108, X - 27, Y - 24, 1, 3);
    Set_Escape_Area_to_MouseMoveEvent(chapter_escape, 1);
    const int content = Create_View_Area(236, 108, X - 12, Y - 9, 1, 1);
    Activate_Prop_Sheet();
    Fill_Toolbar_Area(toolbar);
    Fill_Document_List_Area(list);
    // -2 differs from each chapter index and from -1, so the first pass fills the content area
    // even when no chapter is selected.
    int shown_chapter = -2;
    int leave = 0;
    for (;;) {
        // Reacts to a change of chapter only. Actions that change the current document must call
        // Show_Chapter_Sheet themselves.
        if (Selected_Chapter != shown_chapter) {
            Change_Activity_PS(chapter_escape, 1);
            Set_View_Area_Activity(content, 1);
            draw_chapter_title(Selected_Chapter);
            Show_Chapter_Sheet(content, Selected_Chapter);
            shown_chapter = Selected_Chapter;
        }
        pxFlsh();
        // The window may be resized only while the sheet waits for input. Afterwards minimum and
        // maximum are pinned to the present size, so that it holds while an action runs.
        QVESetMinMaxSize(660, 300, 2000, 3000);
        const int code = Edit_Prop_Sheet();
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        if (code < 0) {
            leave = 1;
            break;
        }
        // The tab's code gives the chapter, 1003 for chapter 3; the top of the loop then redraws
        // title and content.
        if (code >= 1000 && code <= 1009) {
            Selected_Chapter = code - 1000;
            continue;
        }
        // With Rebuild_Flag set the loop ends while leave is still 0, which makes main build the
        // screen again.
        if (code == 0) {
            if (Rebuild_Flag) break;
            continue;
        }
        if (code == 2 || code == 3) {
            if (code == 2 && Handle_View_Area_Events(list)) {
                int double_click = 0;
                // Null means the click hit no row, and nothing is redrawn. A double click first
                // switches the document like a single one, then opens the name sheet for it.
                if (Take_Document_List_Click(&double_click)) {
                    Fill_Document_List_Area(list);
                    Show_Chapter_Sheet(content, Selected_Chapter);
                    if (double_click && Edit_Document_Name_Sheet()) {
                        Make_Document_Names_Unique();
                        Fill_Document_List_Area(list);
                    }
                }
            }
            if (Handle_View_Area_Events(content)) Show_Chapter_Sheet(content, Selected_Chapter);
            continue;
        }
        if (code != 1) continue;
        if (!Handle_View_Area_Events(toolbar)) continue;
        // Copied and cleared before the action runs; otherwise a later toolbar event without a
        // button would repeat it.
        const int action = Toolbar_Action;
        Toolbar_Action = 0;
        // Names are settled before the list is filled, because the list shows them as they stand
        // at that moment.
        auto refresh = [&] {
            Make_Document_Names_Unique();
            Fill_Document_List_Area(list);
        };
        switch (action) {
        case 1:
        case 2:
            // Both calls make the new document current. The list and content are refreshed before
            // the name sheet opens, so cancelling that sheet keeps the document under its preset
            // name.
            if (action == 1 ? New_Default_Document() != nullptr
                            : Copy_Current_Document() != nullptr) {
                refresh();
                Show_Chapter_Sheet(content, Selected_Chapter);
                if (Edit_Document_Name_Sheet()) refresh();
            }
            break;
        case 3:
            if (Edit_Document_Name_Sheet()) refresh();
            break;
        case 4:
            // For a shipped document, or with no current one, the button does nothing.
            if (Annex_Document_List.current && Annex_Document_List.current->nad.user_flag)
                Run_Package_Export_Sheet(Annex_Document_List.current->nad.name);
            break;
        case 5:
            Run_Package_Load_Sheet();
            refresh();
            Show_Chapter_Sheet(content, Selected_Chapter);
            break;
        case 6:
            Print_NAD_Document();
            break;
        case 7:
            // The current document is now a neighbour of the deleted one, so the content area must
            // be bound to that one's data.
            if (Delete_Current_Document()) {
                Fill_Document_List_Area(list);
                Show_Chapter_Sheet(content, Selected_Chapter);
            }
            break;
        case 8:
            Hilfsblick("EuroNads");
            break;
        case 9:
            leave = 1;
            break;
        case 10:
            // A failed save has said which file; the editor stays.
            if (Save_All_User_Documents()) leave = 1;
            break;
        case 11:
            // Leaves the loop below with leave still 0, and the new pass lays out the tabs for the
            // changed filter.
            if (Run_Display_Options_Sheet()) Rebuild_Flag = 1;
            break;
        case 12:
            if (Save_All_User_Documents()) {
                const char* line = "Datenzustand gesichert!";
                Annex_Message(nullptr, &line, 1);
            }
            break;
        default:
            break;
        }
        if (leave || Rebuild_Flag) break;
    }
    Remove_View_Area(toolbar);
    Remove_View_Area(list);
    Remove_View_Area(content);
    Undefine_Prop_Sheet();
    return leave;
}

// Brings a running editor of this user forward and ends; returns only
// when there is none.
void Activate_Running_Instance() {
    if (QVE_HWND w = FindQVEWindow(FRAME_TITLE, int(std::strlen(FRAME_TITLE)))) {
        ShowQVEWindow(w, 4);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the first main screen, whose loading step compares this name with the
    // documents to choose the current one.
    Set_Start_Document_Name(argc > 1 ? argv[1] : "");
    static const char* strings[15] = {
        nullptr, "0",     FRAME_TITLE, nullptr, nullptr,
        nullptr, nullptr, "APL-ICON",  nullptr, nullptr,
        nullptr, nullptr, nullptr,     "0x5",   "AnnexpultWindowSize"};
    QVESetClientStrings(strings, 15);
    Activate_Running_Instance();
    // A missing variable ends the program before graphics start, so there is nothing to shut down.
    for (const char* v : {"EXEC", "DATA", "DRAM", "TEMP"})
        if (!QVEGetEnv(v)) return 0;
    WHITE_CI = Nearest_RGB_Color(255, 255, 255);
    if (Init_Grafik_Mode() != 0) return 0;
    Init_Window_Library_Link();
    Init_RFont();
    Init_Prop_Sheets();
    QVESetCloseFct(Close_Annex_Editor);
    QVESetSizeFct(Sheet_Resize_Callback);
    Init_Hilfsblick(QVEGetEnv("DATA"), "Werkzeuge.HLP");
    Safeguard_Proper_Version();
    Scan_Applications();
    // The documents stay in memory between passes, unsaved changes included; they are freed only
    // after the last one.
    while (!Run_Main_Screen()) {
    }
    Free_All_Documents();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
